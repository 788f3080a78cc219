// The labour model's stored text, written straight from the records: each object's keys in the
// document's order (not the sorted order of a QJsonObject) and every amount that is a real in the
// document written as a real even when whole, so what is stored and cached reads as it was meant.

#include "model/labour/domain/project_labour_model.h"

#include "core/values/canonical_json.h"
#include "core/values/json_text_writer.h"

#include <QCborValue>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace pellorin {

namespace {

// A real as kindedJsonText() writes it, without its allocations, for the amounts a model holds:
// a whole or two-place value under 10^13 (pence, half hours). Such a value's shortest digits are its
// decimal's, as only it lies within a rounding step of the double; so the text is the integer part
// and the places without trailing zeros, or ".0". None for any other value.
std::optional<qsizetype> labourPlainReal(char *out, double value) {
    // The negated test also turns away NaN, which fails every comparison. Below 10^13 the
    // hundredfold stays under 10^15, where a double still holds each integer exactly and llround
    // cannot overflow. Zero goes to the general writer because the tests below could not tell -0.0
    // from 0.0.
    if (!(std::fabs(value) < 1e13) || value == 0) {
        return std::nullopt;
    }
    // The value passes only when its nearest hundredth divides back to the very same double. 12.35
    // gives 1235 and returns to 12.35; 0.125 gives 13, which returns 0.13, so it is refused before
    // anything is put in the buffer.
    const auto cents = std::llround(value * 100);
    if (double(cents) / 100 != value) {
        return std::nullopt;
    }
    char *at = out;
    if (value < 0) {
        *at++ = '-';
    }
    // Negating in unsigned arithmetic gives the magnitude without signed overflow: -7.5 has cents
    // -750 and magnitude 750, its sign being written already.
    const unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    at = std::to_chars(at, at + 24, magnitude / 100).ptr;
    // Traced: 750 writes "7", then places 50 gives "5" and drops the zero, so "7.5"; 800 gives
    // "8.0"; 5 gives "0.05", the zero before the 5 being kept.
    const unsigned places = unsigned(magnitude % 100);
    *at++ = '.';
    if (places == 0) {
        *at++ = '0';
    } else {
        *at++ = char('0' + places / 10);
        if (places % 10 != 0) {
            *at++ = char('0' + places % 10);
        }
    }
    return at - out;
}

// Compact JSON text written member by member into one buffer grown by doubling. Strings escape as
// everywhere else in the app (appendJsonString; plain ASCII is copied as it is); reals as the kinded
// writer writes them, so a whole real keeps its ".0".
class LabourTextWriter {
public:
    // Commas are placed by m_needComma alone: a value or a closing bracket sets it, a key or an
    // opening bracket clears it. A caller therefore writes keys and values in turn and never a
    // comma.
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // For fixed names only: the bytes are copied unescaped, so the name must be plain ASCII
    // without quotes or backslashes. The 4 extra bytes are the comma, two quotes and the colon.
    void key(QLatin1StringView name) {
        char *at = room(name.size() + 4);
        if (m_needComma) {
            *at++ = ',';
        }
        *at++ = '"';
        std::memcpy(at, name.data(), size_t(name.size()));
        at += name.size();
        *at++ = '"';
        *at++ = ':';
        m_at = at;
        m_needComma = false;
    }
    // For keys that come from data, such as statement ids; they are escaped like any string.
    void key(QStringView name) {
        quoted(name);
        *room(1) = ':';
        ++m_at;
        m_needComma = false;
    }
    void string(QStringView text) {
        quoted(text);
        m_needComma = true;
    }
    // The week key of the date's Monday, as string() would write labourWeekKey(date).
    void weekKey(const QDate &date) {
        const QDate monday = labourMondayOf(date);
        struct {
            int year = 0, month = 0, day = 0;
        } parts;
        monday.getDate(&parts.year, &parts.month, &parts.day);
        // The digits below suit four-digit years only, so an invalid date or a year outside 1 to
        // 9999 takes the text of labourWeekKey instead.
        if (!monday.isValid() || parts.year < 1 || parts.year > 9999) {
            string(labourWeekKey(date));
            return;
        }
        // A comma and the 12 bytes of the quoted key. Thursday 14 March 2024 is first moved to its
        // Monday and comes out as "2024-03-11".
        char *at = room(13);
        if (m_needComma) {
            *at++ = ',';
        }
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
        std::memcpy(at, text, sizeof text);
        m_at = at + sizeof text;
        m_needComma = true;
    }
    void integer(qint64 value) {
        // A comma and 24 digits' space; the longest qint64 takes 20 characters with its sign, so
        // to_chars cannot run out of room.
        char *at = room(25);
        if (m_needComma) {
            *at++ = ',';
        }
        m_at = std::to_chars(at, at + 24, value).ptr;
        m_needComma = true;
    }
    void boolean(bool value) {
        char *at = room(6);
        if (m_needComma) {
            *at++ = ',';
        }
        const QByteArrayView word = value ? QByteArrayView("true") : QByteArrayView("false");
        std::memcpy(at, word.data(), size_t(word.size()));
        m_at = at + word.size();
        m_needComma = true;
    }
    void kindedReal(double value) {
        char *at = room(48);
        if (m_needComma) {
            *at++ = ',';
        }
        // The fast path writes straight into the buffer. The 48 bytes cover a comma and its
        // longest text, 17 characters: sign, 13 digits, point and two places.
        if (const std::optional<qsizetype> written = labourPlainReal(at, value)) {
            m_at = at + *written;
        } else {
            // m_at must step past the comma first, since bytes() writes from m_at and would
            // otherwise overwrite it.
            m_at = at;
            bytes(kindedJsonText(QCborValue(value)));
        }
        m_needComma = true;
    }
    // Grows the buffer without moving m_at, so nothing is written.
    void reserve(qsizetype bytes) { room(bytes); }
    QByteArray take() {
        // The buffer is usually longer than the text, so it is cut to what was written. The
        // pointers are cleared because the bytes they point to leave with the result.
        m_buffer.resize(m_at ? m_at - m_buffer.data() : 0);
        m_at = m_end = nullptr;
        return std::move(m_buffer);
    }

private:
    // Room for `bytes` more at m_at (which a caller moves past what it writes).
    char *room(qsizetype bytes) {
        if (m_end - m_at < bytes) {
            // Resizing may move the bytes, so the position is kept as an offset and the pointers
            // are set again. A pointer got from an earlier room() is invalid after a call that
            // grows. With 250 of 256 bytes used, room(13) needs 263 and grows to 512.
            const qsizetype used = m_at ? m_at - m_buffer.data() : 0;
            m_buffer.resize(std::max({used + bytes, 2 * m_buffer.size(), qsizetype(256)}));
            m_at = m_buffer.data() + used;
            m_end = m_buffer.data() + m_buffer.size();
        }
        return m_at;
    }
    void bytes(QByteArrayView text) {
        std::memcpy(room(text.size()), text.data(), size_t(text.size()));
        m_at += text.size();
    }
    void separate() {
        if (m_needComma) {
            *room(1) = ',';
            ++m_at;
        }
    }
    void quoted(QStringView text) {
        separate();
        // One byte for each UTF-16 unit and two quotes is enough, because the loop copies only
        // units that stay a single byte.
        char *at = room(text.size() + 2);
        *at++ = '"';
        const char16_t *units = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = units[i];
            if (unit < 0x20 || unit >= 0x80 || unit == u'"' || unit == u'\\') {
                // Anything to escape or encode: the app's writer writes the whole text.
                QByteArray escaped;
                // m_at has not moved since the comma, so the escaped text overwrites the part
                // already copied. No quotes are added on this path; appendJsonString has to supply
                // them.
                appendJsonString(escaped, text);
                bytes(escaped);
                return;
            }
            *at++ = char(unit);
        }
        *at++ = '"';
        m_at = at;
    }
    void open(char bracket) {
        char *at = room(2);
        if (m_needComma) {
            *at++ = ',';
        }
        *at++ = bracket;
        m_at = at;
        m_needComma = false;
    }
    // No comma is written before the bracket, so an empty list or object comes out as [] or {}.
    void close(char bracket) {
        *room(1) = bracket;
        ++m_at;
        m_needComma = true;
    }

    QByteArray m_buffer;
    // Next byte to write, and below it the end of the buffer; both are null until the first
    // room().
    char *m_at = nullptr;
    char *m_end = nullptr;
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

// With onlyStaffed, weeks of quantity 0 are left out, and the working days they held go with them.
void writeLabourWeeks(LabourTextWriter &w, const LabourWeekMap &weeks, bool onlyStaffed) {
    w.beginArray();
    for (const LabourWeekPlan &plan : weeks) {
        if (!onlyStaffed || plan.quantity >= 1) {
            writeLabourWeek(w, plan);
        }
    }
    w.endArray();
}

// A statement without weeks is still written, with []. The reader turns that into an empty entry,
// which commercialPlan() treats differently from no entry at all: without one it falls back to the
// operational weeks.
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
    // Only the operational plan drops its zero weeks; the two statement maps below keep theirs.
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
    // A date that is not a Monday is written as the Monday of its week.
    w.weekKey(item.weekStart);
    w.key(QLatin1StringView("trade_name"));
    w.string(item.tradeName);
}

// The keys both end with: the role when set, agency and notes.
template<typename Item>
void writeLabourItemTail(LabourTextWriter &w, const Item &item) {
    // When unset the key is missing rather than null; a set but empty id is still written, as "".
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
    // Written after the shared tail, so it comes last in the object when present.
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

// Uses the same function as the whole document, so a role's text here equals its part of the
// model's text.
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
    qsizetype weeks = planningWeeks.size();
    for (const LabourRolePlan &role : roles) {
        weeks += role.weeks.size();
        for (const LabourWeekMap &plan : role.commercialWeeks) {
            weeks += plan.size();
        }
        for (const LabourWeekMap &plan : role.commercialExtensionWeeks) {
            weeks += plan.size();
        }
    }
    // A week such as quantity 3 on Monday to Friday takes 68 bytes with its comma, near the 70
    // allowed. 520 weeks and 1000 entries reserve 4096 + 36400 + 260000 = 300496 bytes. A low
    // estimate does no harm, as room() still grows the buffer.
    w.reserve(4096 + 70 * weeks +
              260 * (actualEntries.size() + archivedActualEntries.size() + forecastOverrides.size()));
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
    // Without updatedAt the text depends on `now`, so a caller comparing two texts has to pass the
    // same time to both.
    w.string(Instant::fromUtcMicroseconds(updatedAt.value_or(now).utcMicroseconds()).toIsoText());
    w.key(QLatin1StringView("roles"));
    // With no roles this writes [], which the reader answers with the roles of blank().
    writeLabourList(w, roles, writeLabourRole);
    w.key(QLatin1StringView("planning_weeks"));
    w.beginArray();
    // Written in list order without sorting; the reader sorts the weeks and drops repeats.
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
    // A QSet has no fixed order, so without the sort equal sets could give different texts.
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
