/*
 * Converts project rows between JSON and the Project record, and derives client profiles and
 * presentable team values from them. Project::fromJson gathers the named columns in one pass and
 * then picks each by an index fixed at compile time. Dates and timestamps try a strict quick
 * reader first and go to the general parser only when that declines. Project::toCacheJson writes
 * the same column names, so its output can be fed back to fromJson.
 * ProjectClientProfile::fromProjects merges projects by a reduced form of the client's name,
 * letting newer projects win and older ones fill the gaps.
 */
#include "model/projects/domain/project.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/json_number.h"
#include "core/values/plain_numbers.h"
#include "core/values/row_columns.h"
#include "core/values/row_reader.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <string_view>
#include <cmath>
#include <limits>

namespace pellorin {

namespace projectrows {

// Separates absent from wrong: a missing or null column gives none, while a number, boolean, array
// or object throws. An empty string is returned as it is, not as none. The key serves only to name
// the column in the error.
std::optional<QString> text(const QJsonValue &value, const char *key) {
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw RowTypeError(QStringLiteral("projects.%1 is not text").arg(QLatin1String(key)));
    }
    return value.toString();
}

namespace {

// "yyyy-MM-dd", the form date columns arrive in, read without the general parser.
std::optional<QDate> plainDate(const QString &text) {
    // The length is tested first, so the fixed positions read here and in the loop are always
    // inside the text.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) {
        return std::nullopt;
    }
    // Year, month and day build up digit by digit, and each dash moves on to the next part:
    // "2026-03-07" gives 2026, 3 and 7.
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    // The shape alone does not make a date: "2026-02-30" gets this far and is rejected by QDate.
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// "yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:MM|-HH:MM|+HH)", the form timestamps arrive in, read
// without the general parser; none for anything else.
std::optional<QDateTime> plainTimestamp(const QString &text) {
    // Twenty characters is the shortest accepted form: nineteen up to the seconds, then "Z". The
    // check also guarantees that the character at position 19, read below, exists.
    if (text.size() < 20 || (text[10] != QLatin1Char('T') && text[10] != QLatin1Char(' ')) ||
        text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':')) {
        return std::nullopt;
    }
    const auto day = plainDate(text.left(10));
    const int hour = decimalDigitsAt(text, 11, 2);
    const int minute = decimalDigitsAt(text, 14, 2);
    const int second = decimalDigitsAt(text, 17, 2);
    // A negative number from decimalDigitsAt is treated as a failed read, so it must be caught
    // before the parts are put together.
    if (!day || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }
    // Position 19 is just after the seconds, where either a fraction or the zone begins.
    qsizetype at = 19;
    int millis = 0;
    if (text[at] == QLatin1Char('.')) {
        ++at;
        int digits = 0;
        // Only the first three digits count, but the rest are still stepped over so that the zone
        // can be found: ".123456" gives 123 milliseconds, cut rather than rounded.
        while (at < text.size() && text[at].isDigit()) {
            if (digits < 3) {
                millis = millis * 10 + (text[at].unicode() - u'0');
            }
            ++digits;
            ++at;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        // Short fractions are scaled up to milliseconds, so ".5" becomes 5, then 50, then 500.
        for (; digits < 3; ++digits) {
            millis *= 10;
        }
    }
    int offsetSeconds = 0;
    // What remains must be exactly the zone. With nothing left no branch matches and the result is
    // none, so a time without a zone is not taken here as UTC.
    const qsizetype rest = text.size() - at;
    if (rest == 1 && text[at] == QLatin1Char('Z')) {
        offsetSeconds = 0;
    } else if ((rest == 3 || (rest == 6 && text[at + 3] == QLatin1Char(':'))) &&
               (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        const int hours = decimalDigitsAt(text, at + 1, 2);
        const int minutes = rest == 6 ? decimalDigitsAt(text, at + 4, 2) : 0;
        if (hours < 0 || minutes < 0) {
            return std::nullopt;
        }
        // The sign covers hours and minutes together: "+01:30" gives 5400 seconds and "-05" gives
        // -18000.
        offsetSeconds = (hours * 3600 + minutes * 60) * (text[at] == QLatin1Char('-') ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Range errors such as hour 24 or second 60 show up here, since the digit reads above check no
    // upper limits.
    const QTime time(hour, minute, second, millis);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // The clock reading is first taken as if it were UTC, then the offset is subtracted: 10:00 at
    // +01:00 becomes 09:00 UTC. Adding it would move the instant the wrong way.
    return QDateTime(*day, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

// A none from the quick reader means only that the text is not in the plain form, so the general
// parser still gets its turn, as it does for values that are not strings.
std::optional<QDate> date(const QJsonValue &value) {
    if (value.isString()) {
        if (const auto plain = plainDate(value.toString())) {
            return plain;
        }
    }
    const auto form = rows::textForm(value);
    return form ? parseDateOnly(*form) : std::nullopt;
}

// Follows the same two steps as date. The quick path returns UTC times with millisecond precision.
std::optional<QDateTime> dateTime(const QJsonValue &value) {
    if (value.isString()) {
        if (const auto plain = plainTimestamp(value.toString())) {
            return plain;
        }
    }
    return rows::lenientDateTime(value);
}

// Blank text is stored as null, so a field the user has emptied or filled with spaces clears its
// column.
QJsonValue trimmedTextColumn(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    return value->trimmed();
}

QJsonValue dateColumn(const std::optional<QDate> &value) {
    return value ? QJsonValue(dateOnlyText(*value)) : QJsonValue(QJsonValue::Null);
}

// Only an absent number becomes null; zero is kept as a real value.
QJsonValue numberColumn(const std::optional<double> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace projectrows

namespace {

// The columns a record reads, read together (the register reads thousands of rows at a time).
constexpr std::array<std::string_view, 48> projectColumnNames{"procurement_route",
                                                              "contractor_design",
                                                              "design_stage",
                                                              "design_approach",
                                                              "id",
                                                              "workspace_id",
                                                              "project_visibility",
                                                              "project_name",
                                                              "job_number",
                                                              "client_name",
                                                              "client_contact_name",
                                                              "client_phone",
                                                              "client_email",
                                                              "client_address",
                                                              "site_address",
                                                              "project_start_date",
                                                              "proposed_handover_date",
                                                              "forecast_handover_date",
                                                              "defects_start_date",
                                                              "defects_end_date",
                                                              "defects_inspection_date",
                                                              "defects_liability_months",
                                                              "handover_status",
                                                              "delay_notes",
                                                              "status",
                                                              "created_at",
                                                              "created_by",
                                                              "contract_value",
                                                              "original_tender_sum",
                                                              "purchase_order_value",
                                                              "letter_of_intent_value",
                                                              "purchase_order_reference",
                                                              "current_valuation",
                                                              "retention_percentage",
                                                              "certified_percentage",
                                                              "project_manager_name",
                                                              "project_manager_phone",
                                                              "project_manager_email",
                                                              "site_manager_name",
                                                              "site_manager_phone",
                                                              "site_manager_email",
                                                              "quantity_surveyor_name",
                                                              "quantity_surveyor_phone",
                                                              "quantity_surveyor_email",
                                                              "archived_at",
                                                              "archived_by",
                                                              "status_changed_at",
                                                              "updated_at"};

// Runs only at compile time, so looking a column up by name costs nothing per row. A misspelt name
// reaches the throw, which is not allowed in a constant expression, and the build stops there.
consteval std::size_t projectColumn(std::string_view name) {
    for (std::size_t i = 0; i < projectColumnNames.size(); ++i) {
        if (projectColumnNames[i] == name) {
            return i;
        }
    }
    throw "not a column of the record";
}

// Holds one row's values in the order of projectColumnNames, which is what makes the index from
// projectColumn valid for them.
struct ProjectRow {
    rows::ColumnSet::Values values;

    explicit ProjectRow(const QJsonObject &row) {
        // Built on the first row and shared by later ones, so the column names are prepared once
        // however many projects are read. The span stays valid because the array has static
        // storage.
        static const rows::ColumnSet columns{std::span<const std::string_view>(projectColumnNames)};
        values = columns.read(row);
    }
};

// Only a missing or null column counts as absent here; an empty string passes.
QString requiredProjectText(const QJsonValue &column, const char *key) {
    const auto value = projectrows::text(column, key);
    if (!value) {
        throw RowTypeError(QStringLiteral("projects.%1 is missing").arg(QLatin1String(key)));
    }
    return *value;
}

// Reads one text column of `r`.
#define PROJECT_TEXT(r, name) projectrows::text((r).values[projectColumn(name)], name)
// Gives the raw JSON value with no type check. It is a macro because projectColumn needs its name
// as a constant, which a function parameter is not.
#define PROJECT_VALUE(r, name) ((r).values[projectColumn(name)])

// The cacheValue overloads write none as null and keep everything else, including empty text and
// zero, so a record read back can still tell the two apart.
QJsonValue cacheValue(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue cacheValue(const std::optional<double> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue cacheValue(const std::optional<int> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue cacheValue(const std::optional<QDate> &value) {
    return value ? QJsonValue(dateOnlyText(*value)) : QJsonValue(QJsonValue::Null);
}
// A UTC time is written with milliseconds and a closing "Z", as in "2026-03-07T09:00:00.000Z", a
// form plainTimestamp accepts. Anything finer than a millisecond is not kept.
QJsonValue cacheValue(const std::optional<QDateTime> &value) {
    return value ? QJsonValue(value->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

// Treats blank text as absent, so the client profiles never hold a contact detail made only of
// spaces.
std::optional<QString> trimmedOrNone(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value->trimmed();
}

} // namespace

// Throws RowTypeError when the id or project name is absent, or when a column read through
// PROJECT_TEXT holds something other than text. Nothing is returned in that case, so a caller
// reading many rows has to decide what one bad row means for the rest.
Project Project::fromJson(const QJsonObject &row) {
    const ProjectRow r(row);
    Project p;
    // Read without the text check: toString gives an empty string for a value that is not text,
    // which parses as unconfirmed instead of throwing.
    p.procurementRoute = procurementroute::parse(PROJECT_VALUE(r, "procurement_route").toString());
    // Only a JSON true counts; null, a missing column, the number 1 or the text "true" all give
    // false.
    p.contractorDesign = PROJECT_VALUE(r, "contractor_design") == QJsonValue(true);
    // A null or missing column leaves the default that Project gives the member; an empty string
    // replaces it.
    p.designStage = PROJECT_TEXT(r, "design_stage").value_or(p.designStage);
    p.designApproach = PROJECT_TEXT(r, "design_approach").value_or(p.designApproach);
    p.id = requiredProjectText(PROJECT_VALUE(r, "id"), "id");
    p.workspaceId = PROJECT_TEXT(r, "workspace_id");
    p.isTenderWorkspace = PROJECT_VALUE(r, "project_visibility") == QJsonValue(QStringLiteral("tender_workspace"));
    p.projectName = requiredProjectText(PROJECT_VALUE(r, "project_name"), "project_name");
    p.jobNumber = PROJECT_TEXT(r, "job_number");
    p.clientName = PROJECT_TEXT(r, "client_name");
    p.clientContactName = PROJECT_TEXT(r, "client_contact_name");
    p.clientPhone = PROJECT_TEXT(r, "client_phone");
    p.clientEmail = PROJECT_TEXT(r, "client_email");
    p.clientAddress = PROJECT_TEXT(r, "client_address");
    p.siteAddress = PROJECT_TEXT(r, "site_address");
    p.projectStartDate = projectrows::date(PROJECT_VALUE(r, "project_start_date"));
    p.proposedHandoverDate = projectrows::date(PROJECT_VALUE(r, "proposed_handover_date"));
    p.forecastHandoverDate = projectrows::date(PROJECT_VALUE(r, "forecast_handover_date"));
    p.defectsStartDate = projectrows::date(PROJECT_VALUE(r, "defects_start_date"));
    p.defectsEndDate = projectrows::date(PROJECT_VALUE(r, "defects_end_date"));
    p.defectsInspectionDate = projectrows::date(PROJECT_VALUE(r, "defects_inspection_date"));
    p.defectsLiabilityMonths =
        intRange(jsonWhole(PROJECT_VALUE(r, "defects_liability_months"), Fraction::truncated, NumberText::whole));
    p.handoverStatus = PROJECT_TEXT(r, "handover_status");
    p.delayNotes = PROJECT_TEXT(r, "delay_notes");
    const auto statusText = PROJECT_TEXT(r, "status");
    p.status = projectstatus::fromDatabase(statusText);
    // The status has to be judged after the defects columns above have been read. With no status
    // text, any defects date or liability period turns planned into defectsPeriod; a period of 0
    // months is enough, because only its presence is tested. A row whose text actually says it is
    // planned keeps that status whatever its dates.
    const bool statusBlank = !statusText || statusText->trimmed().isEmpty();
    if (statusBlank && p.status == ProjectStatus::planned &&
        (p.defectsStartDate || p.defectsEndDate || p.defectsInspectionDate || p.defectsLiabilityMonths)) {
        p.status = ProjectStatus::defectsPeriod;
    }
    p.createdAt = projectrows::dateTime(PROJECT_VALUE(r, "created_at"));
    p.createdBy = PROJECT_TEXT(r, "created_by");
    p.contractValue = jsonReal(PROJECT_VALUE(r, "contract_value"), NumberText::amount);
    p.originalTenderSum = jsonReal(PROJECT_VALUE(r, "original_tender_sum"), NumberText::amount);
    p.purchaseOrderValue = jsonReal(PROJECT_VALUE(r, "purchase_order_value"), NumberText::amount);
    p.letterOfIntentValue = jsonReal(PROJECT_VALUE(r, "letter_of_intent_value"), NumberText::amount);
    p.purchaseOrderReference = PROJECT_TEXT(r, "purchase_order_reference");
    p.currentValuation = jsonReal(PROJECT_VALUE(r, "current_valuation"), NumberText::amount);
    p.retentionPercentage = jsonReal(PROJECT_VALUE(r, "retention_percentage"), NumberText::amount);
    p.certifiedPercentage = jsonReal(PROJECT_VALUE(r, "certified_percentage"), NumberText::amount);
    p.projectManagerName = PROJECT_TEXT(r, "project_manager_name");
    p.projectManagerPhone = PROJECT_TEXT(r, "project_manager_phone");
    p.projectManagerEmail = PROJECT_TEXT(r, "project_manager_email");
    p.siteManagerName = PROJECT_TEXT(r, "site_manager_name");
    p.siteManagerPhone = PROJECT_TEXT(r, "site_manager_phone");
    p.siteManagerEmail = PROJECT_TEXT(r, "site_manager_email");
    p.quantitySurveyorName = PROJECT_TEXT(r, "quantity_surveyor_name");
    p.quantitySurveyorPhone = PROJECT_TEXT(r, "quantity_surveyor_phone");
    p.quantitySurveyorEmail = PROJECT_TEXT(r, "quantity_surveyor_email");
    p.archivedAt = projectrows::dateTime(PROJECT_VALUE(r, "archived_at"));
    p.archivedBy = PROJECT_TEXT(r, "archived_by");
    p.statusChangedAt = projectrows::dateTime(PROJECT_VALUE(r, "status_changed_at"));
    // Kept as the text received, not parsed, because parsing would cut a fraction such as
    // ".123456" to ".123". A value that is not text leaves the member unset and does not throw.
    const QJsonValue updated = PROJECT_VALUE(r, "updated_at");
    if (updated.isString()) {
        p.updatedAt = updated.toString();
    }
    return p;
}

#undef PROJECT_TEXT
#undef PROJECT_VALUE

// Writes every column listed in projectColumnNames. A column added to that list also needs a line
// here and one in fromJson, otherwise its value is lost on the way through the cache.
QJsonObject Project::toCacheJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("procurement_route"), procurementroute::name(procurementRoute));
    o.insert(QStringLiteral("contractor_design"), contractorDesign);
    o.insert(QStringLiteral("design_stage"), designStage);
    o.insert(QStringLiteral("design_approach"), designApproach);
    o.insert(QStringLiteral("workspace_id"), cacheValue(workspaceId));
    // The record keeps only whether this is a tender workspace, so any other visibility the row
    // had is written as "delivery". It reads back to the same flag, though not necessarily to the
    // original text.
    o.insert(QStringLiteral("project_visibility"),
             isTenderWorkspace ? QStringLiteral("tender_workspace") : QStringLiteral("delivery"));
    o.insert(QStringLiteral("project_name"), projectName);
    o.insert(QStringLiteral("job_number"), cacheValue(jobNumber));
    o.insert(QStringLiteral("client_name"), cacheValue(clientName));
    o.insert(QStringLiteral("client_contact_name"), cacheValue(clientContactName));
    o.insert(QStringLiteral("client_phone"), cacheValue(clientPhone));
    o.insert(QStringLiteral("client_email"), cacheValue(clientEmail));
    o.insert(QStringLiteral("client_address"), cacheValue(clientAddress));
    o.insert(QStringLiteral("site_address"), cacheValue(siteAddress));
    o.insert(QStringLiteral("project_start_date"), cacheValue(projectStartDate));
    o.insert(QStringLiteral("proposed_handover_date"), cacheValue(proposedHandoverDate));
    o.insert(QStringLiteral("forecast_handover_date"), cacheValue(forecastHandoverDate));
    o.insert(QStringLiteral("defects_start_date"), cacheValue(defectsStartDate));
    o.insert(QStringLiteral("defects_end_date"), cacheValue(defectsEndDate));
    o.insert(QStringLiteral("defects_inspection_date"), cacheValue(defectsInspectionDate));
    o.insert(QStringLiteral("defects_liability_months"), cacheValue(defectsLiabilityMonths));
    o.insert(QStringLiteral("handover_status"), cacheValue(handoverStatus));
    o.insert(QStringLiteral("delay_notes"), cacheValue(delayNotes));
    // The label is written, so projectstatus::fromDatabase must accept label text for the status
    // to survive. A defectsPeriod inferred from dates becomes explicit here and no longer depends
    // on them when read back.
    o.insert(QStringLiteral("status"), projectstatus::label(status));
    o.insert(QStringLiteral("created_at"), cacheValue(createdAt));
    o.insert(QStringLiteral("created_by"), cacheValue(createdBy));
    o.insert(QStringLiteral("contract_value"), cacheValue(contractValue));
    o.insert(QStringLiteral("original_tender_sum"), cacheValue(originalTenderSum));
    o.insert(QStringLiteral("purchase_order_value"), cacheValue(purchaseOrderValue));
    o.insert(QStringLiteral("letter_of_intent_value"), cacheValue(letterOfIntentValue));
    o.insert(QStringLiteral("purchase_order_reference"), cacheValue(purchaseOrderReference));
    o.insert(QStringLiteral("current_valuation"), cacheValue(currentValuation));
    o.insert(QStringLiteral("retention_percentage"), cacheValue(retentionPercentage));
    o.insert(QStringLiteral("certified_percentage"), cacheValue(certifiedPercentage));
    o.insert(QStringLiteral("project_manager_name"), cacheValue(projectManagerName));
    o.insert(QStringLiteral("project_manager_phone"), cacheValue(projectManagerPhone));
    o.insert(QStringLiteral("project_manager_email"), cacheValue(projectManagerEmail));
    o.insert(QStringLiteral("site_manager_name"), cacheValue(siteManagerName));
    o.insert(QStringLiteral("site_manager_phone"), cacheValue(siteManagerPhone));
    o.insert(QStringLiteral("site_manager_email"), cacheValue(siteManagerEmail));
    o.insert(QStringLiteral("quantity_surveyor_name"), cacheValue(quantitySurveyorName));
    o.insert(QStringLiteral("quantity_surveyor_phone"), cacheValue(quantitySurveyorPhone));
    o.insert(QStringLiteral("quantity_surveyor_email"), cacheValue(quantitySurveyorEmail));
    o.insert(QStringLiteral("archived_at"), cacheValue(archivedAt));
    o.insert(QStringLiteral("archived_by"), cacheValue(archivedBy));
    o.insert(QStringLiteral("status_changed_at"), cacheValue(statusChangedAt));
    o.insert(QStringLiteral("updated_at"), cacheValue(updatedAt));
    return o;
}

// The whole trimmed text must match, in any letter case: " TBC " is unconfirmed, but "TBC by
// client" counts as a real value.
bool isUnconfirmedProjectTeamValue(const QString &text) {
    const QString value = text.trimmed().toLower();
    return value == QLatin1String("tbc") || value == QLatin1String("to be confirmed");
}

// Absent, blank and placeholder values all come back as empty text, so the caller has one case to
// test before showing a team detail.
QString externalProjectTeamValue(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty() || isUnconfirmedProjectTeamValue(*value)) {
        return {};
    }
    return value->trimmed();
}

// The same rule for callers that need none in place of empty text.
std::optional<QString> externalProjectTeamNullable(const std::optional<QString> &value) {
    const QString text = externalProjectTeamValue(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Keeps only a to z and 0 to 9 after lower-casing, so "A & B Ltd." and "A&B LTD" share the key
// "abltd". Accented letters are dropped, not converted, and a name without any basic Latin letter
// or digit gives an empty key.
QString normaliseProjectClientName(const QString &text) {
    QString key;
    for (const auto chars = text.toLower(); const QChar c : chars) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            key.append(c);
        }
    }
    return key;
}

// Fills gaps only and never replaces a detail already held, so the order in which projects are
// offered decides which one wins. The profile's name is left alone.
void ProjectClientProfile::fillMissingFrom(const Project &project) {
    const auto keep = [](std::optional<QString> &field, const std::optional<QString> &candidate) {
        // Trimming comes first so that a field holding only spaces counts as missing and can be
        // filled.
        field = trimmedOrNone(field);
        if (!field) {
            field = trimmedOrNone(candidate);
        }
    };
    keep(contactName, project.clientContactName);
    keep(phone, project.clientPhone);
    keep(email, project.clientEmail);
    keep(address, project.clientAddress);
}

// Each field is settled separately: if the newest project has only a phone number and an older one
// has a phone number and an email, the profile takes the newer phone and the older email.
QList<ProjectClientProfile> ProjectClientProfile::fromProjects(const QList<Project> &projects) {
    // Sorts a copy, which leaves the caller's list in its own order.
    QList<Project> newestFirst = projects;
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [&](const Project &a, const Project &b) {
        // A project without a creation time is treated as created at the start of 1970, which puts
        // it behind any later one. Equal times keep their incoming order because the sort is
        // stable.
        return a.createdAt.value_or(epoch) > b.createdAt.value_or(epoch);
    });
    QList<ProjectClientProfile> profiles;
    // Maps a key to a position in profiles, not to a pointer, because appending may move the
    // elements. The positions hold only while the list is unsorted, so the final sort must stay
    // after the loop.
    QHash<QString, qsizetype> byKey;
    for (const Project &project : newestFirst) {
        const QString name = project.clientName.value_or(QString()).trimmed();
        const QString key = normaliseProjectClientName(name);
        // Projects with no client name, or one that leaves no key, are passed over; otherwise they
        // would all merge into one profile.
        if (key.isEmpty()) {
            continue;
        }
        if (const auto found = byKey.constFind(key); found != byKey.constEnd()) {
            profiles[*found].fillMissingFrom(project);
            continue;
        }
        // The size before the append is the position the new profile will take, so these two
        // statements must keep their order. The newest project also settles how the name is spelt.
        byKey.insert(key, profiles.size());
        profiles.append(ProjectClientProfile{name, trimmedOrNone(project.clientContactName),
                                             trimmedOrNone(project.clientPhone), trimmedOrNone(project.clientEmail),
                                             trimmedOrNone(project.clientAddress)});
    }
    // Compares lower-cased text by character code, not by the user's language, so an initial
    // accented letter sorts after "z". Two profiles cannot tie, since equal lower-cased names
    // would have shared a key.
    std::sort(profiles.begin(), profiles.end(), [](const ProjectClientProfile &a, const ProjectClientProfile &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return profiles;
}

} // namespace pellorin
