// The labour model's stored text, written straight from the records: each object's keys in the
// document's order (not the sorted order of a QJsonObject) and every amount that is a real in the
// document written as a real even when whole, so what is stored and cached reads as it was meant.

#include "model/labour/domain/project_labour_model.h"

#include "core/values/canonical_json.h"
#include "core/values/json_text_writer.h"

#include <QCborValue>

#include <algorithm>
#include <charconv>

namespace pellorin {

namespace {

// Compact JSON text written member by member. Strings escape as everywhere else in the app
// (appendJsonString); reals go through the kinded writer, so a whole real keeps its ".0".
class LabourTextWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(QLatin1StringView name) {
        separate();
        m_out.append('"');
        m_out.append(name.data(), name.size());
        m_out.append("\":", 2);
        m_needComma = false;
    }
    void key(QStringView name) {
        separate();
        appendJsonString(m_out, name);
        m_out.append(':');
        m_needComma = false;
    }
    void string(QStringView text) {
        separate();
        appendJsonString(m_out, text);
        m_needComma = true;
    }
    // The week key of the date's Monday, as string() would write labourWeekKey(date).
    void weekKey(const QDate &date) {
        const QDate monday = labourMondayOf(date);
        struct {
            int year = 0, month = 0, day = 0;
        } parts;
        monday.getDate(&parts.year, &parts.month, &parts.day);
        if (!monday.isValid() || parts.year < 1 || parts.year > 9999) {
            string(labourWeekKey(date));
            return;
        }
        separate();
        const char text[12] = {'"',
                               char('0' + parts.year / 1000),
                               char('0' + parts.year / 100 % 10),
                               char('0' + parts.year / 10 % 10),
                               char('0' + parts.year % 10),
                               '-',
                               char('0' + parts.month / 10),
                               char('0' + parts.month % 10),
                               '-',
                               char('0' + parts.day / 10),
                               char('0' + parts.day % 10),
                               '"'};
        m_out.append(text, sizeof text);
        m_needComma = true;
    }
    void integer(qint64 value) {
        separate();
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        m_out.append(digits, written.ptr - digits);
        m_needComma = true;
    }
    void boolean(bool value) {
        separate();
        m_out.append(value ? "true" : "false");
        m_needComma = true;
    }
    void kindedReal(double value) {
        separate();
        m_out.append(kindedJsonText(QCborValue(value)));
        m_needComma = true;
    }
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }
    QByteArray take() { return std::move(m_out); }

private:
    void separate() {
        if (m_needComma) {
            m_out.append(',');
        }
    }
    void open(char bracket) {
        separate();
        m_out.append(bracket);
        m_needComma = false;
    }
    void close(char bracket) {
        m_out.append(bracket);
        m_needComma = true;
    }

    QByteArray m_out;
    bool m_needComma = false;
};

void writeLabourWeek(LabourTextWriter &w, const LabourWeekPlan &plan) {
    w.beginObject();
    w.key(QLatin1StringView("week_start"));
    w.weekKey(plan.weekStart);
    w.key(QLatin1StringView("quantity"));
    w.integer(plan.quantity);
    w.key(QLatin1StringView("working_days"));
    w.beginArray();
    for (const int day : plan.workingDays) {
        w.integer(day);
    }
    w.endArray();
    w.endObject();
}

void writeLabourWeeks(LabourTextWriter &w, const LabourWeekMap &weeks, bool onlyStaffed) {
    w.beginArray();
    for (const LabourWeekPlan &plan : weeks) {
        if (!onlyStaffed || plan.quantity >= 1) {
            writeLabourWeek(w, plan);
        }
    }
    w.endArray();
}

void writeLabourStatementWeeks(LabourTextWriter &w, const QMap<QString, LabourWeekMap> &byStatement) {
    w.beginObject();
    for (auto it = byStatement.begin(); it != byStatement.end(); ++it) {
        w.key(it.key());
        writeLabourWeeks(w, it.value(), false);
    }
    w.endObject();
}

void writeLabourCosting(LabourTextWriter &w, const LabourRoleCosting &costing) {
    w.beginObject();
    w.key(QLatin1StringView("hourly_rate"));
    w.kindedReal(costing.hourlyRate);
    w.key(QLatin1StringView("hours_per_day"));
    w.kindedReal(costing.hoursPerDay);
    w.key(QLatin1StringView("client_paid_value"));
    w.kindedReal(costing.clientPaidValue);
    w.endObject();
}

void writeLabourRole(LabourTextWriter &w, const LabourRolePlan &role) {
    w.beginObject();
    w.key(QLatin1StringView("id"));
    w.string(role.id);
    w.key(QLatin1StringView("name"));
    w.string(role.name);
    w.key(QLatin1StringView("weeks"));
    writeLabourWeeks(w, role.weeks, true);
    w.key(QLatin1StringView("commercial_extension_weeks"));
    writeLabourStatementWeeks(w, role.commercialExtensionWeeks);
    w.key(QLatin1StringView("commercial_weeks"));
    writeLabourStatementWeeks(w, role.commercialWeeks);
    w.key(QLatin1StringView("costings"));
    w.beginObject();
    for (auto it = role.costings.begin(); it != role.costings.end(); ++it) {
        w.key(it.key());
        writeLabourCosting(w, it.value());
    }
    w.endObject();
    w.endObject();
}

// The keys an entry and an override begin with, in their order.
template<typename Item>
void writeLabourItemHead(LabourTextWriter &w, const Item &item) {
    w.key(QLatin1StringView("id"));
    w.string(item.id);
    w.key(QLatin1StringView("statement_id"));
    w.string(item.statementId);
    w.key(QLatin1StringView("week_start"));
    w.weekKey(item.weekStart);
    w.key(QLatin1StringView("trade_name"));
    w.string(item.tradeName);
}

// The keys both end with: the role when set, agency and notes.
template<typename Item>
void writeLabourItemTail(LabourTextWriter &w, const Item &item) {
    if (item.sourceRoleId) {
        w.key(QLatin1StringView("source_role_id"));
        w.string(*item.sourceRoleId);
    }
    w.key(QLatin1StringView("is_agency"));
    w.boolean(item.isAgency);
    w.key(QLatin1StringView("agency_name"));
    w.string(item.agencyName);
    w.key(QLatin1StringView("notes"));
    w.string(item.notes);
}

void writeLabourEntry(LabourTextWriter &w, const LabourActualEntry &entry) {
    w.beginObject();
    writeLabourItemHead(w, entry);
    w.key(QLatin1StringView("operative_name"));
    w.string(entry.operativeName);
    w.key(QLatin1StringView("hours"));
    w.kindedReal(entry.hours);
    w.key(QLatin1StringView("hourly_rate"));
    w.kindedReal(entry.hourlyRate);
    writeLabourItemTail(w, entry);
    if (entry.teamSheetSourceKey) {
        w.key(QLatin1StringView("team_sheet_source_key"));
        w.string(*entry.teamSheetSourceKey);
    }
    w.endObject();
}

void writeLabourOverride(LabourTextWriter &w, const LabourForecastOverride &item) {
    w.beginObject();
    writeLabourItemHead(w, item);
    w.key(QLatin1StringView("quantity"));
    w.integer(item.quantity);
    w.key(QLatin1StringView("hours_per_person"));
    w.kindedReal(item.hoursPerPerson);
    w.key(QLatin1StringView("hourly_rate"));
    w.kindedReal(item.hourlyRate);
    writeLabourItemTail(w, item);
    w.endObject();
}

void writeLabourTextMap(LabourTextWriter &w, const QMap<QString, QString> &map) {
    w.beginObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        w.key(it.key());
        w.string(it.value());
    }
    w.endObject();
}

template<typename Item, typename Write>
void writeLabourList(LabourTextWriter &w, const QList<Item> &items, Write write) {
    w.beginArray();
    for (const Item &item : items) {
        write(w, item);
    }
    w.endArray();
}

} // namespace

QByteArray LabourWeekPlan::toJsonText() const {
    LabourTextWriter w;
    writeLabourWeek(w, *this);
    return w.take();
}

QByteArray LabourRoleCosting::toJsonText() const {
    LabourTextWriter w;
    writeLabourCosting(w, *this);
    return w.take();
}

QByteArray LabourRolePlan::toJsonText() const {
    LabourTextWriter w;
    writeLabourRole(w, *this);
    return w.take();
}

QByteArray LabourActualEntry::toJsonText() const {
    LabourTextWriter w;
    writeLabourEntry(w, *this);
    return w.take();
}

QByteArray LabourForecastOverride::toJsonText() const {
    LabourTextWriter w;
    writeLabourOverride(w, *this);
    return w.take();
}

QByteArray ProjectLabourModel::toJsonText(const Instant &now) const {
    LabourTextWriter w;
    // Roughly what a large model takes, so the text is not copied over and over while it grows.
    w.reserve(4096 + 220 * (actualEntries.size() + archivedActualEntries.size() + forecastOverrides.size()));
    w.beginObject();
    w.key(QLatin1StringView("commercial_baseline_ends"));
    writeLabourTextMap(w, commercialBaselineEnds);
    w.key(QLatin1StringView("extension_reviews"));
    writeLabourTextMap(w, extensionReviews);
    w.key(QLatin1StringView("project_id"));
    w.string(projectId);
    if (commercialAllowanceStatementId) {
        w.key(QLatin1StringView("commercial_allowance_statement_id"));
        w.string(*commercialAllowanceStatementId);
    }
    w.key(QLatin1StringView("updated_at"));
    w.string(Instant::fromUtcMicroseconds(updatedAt.value_or(now).utcMicroseconds()).toIsoText());
    w.key(QLatin1StringView("roles"));
    writeLabourList(w, roles, writeLabourRole);
    w.key(QLatin1StringView("planning_weeks"));
    w.beginArray();
    for (const QDate &week : planningWeeks) {
        w.weekKey(week);
    }
    w.endArray();
    w.key(QLatin1StringView("actual_entries"));
    writeLabourList(w, actualEntries, writeLabourEntry);
    w.key(QLatin1StringView("archived_actual_entries"));
    writeLabourList(w, archivedActualEntries, writeLabourEntry);
    w.key(QLatin1StringView("forecast_overrides"));
    writeLabourList(w, forecastOverrides, writeLabourOverride);
    w.key(QLatin1StringView("excluded_team_sheet_source_keys"));
    QStringList excluded(excludedTeamSheetSourceKeys.begin(), excludedTeamSheetSourceKeys.end());
    std::sort(excluded.begin(), excluded.end());
    w.beginArray();
    for (const QString &key : excluded) {
        w.string(key);
    }
    w.endArray();
    w.endObject();
    return w.take();
}

} // namespace pellorin
