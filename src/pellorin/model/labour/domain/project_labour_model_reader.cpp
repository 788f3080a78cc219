// The labour model read from its stored text in one pass: each record's members are collected as
// they come and handed to the builders the parsed reader uses, so both read alike. What this pass
// does not settle by itself (a list or map of the wrong shape, a member named twice, text outside
// strict JSON) goes to Qt's parser and the parsed reader, which answer as they always have.

#include "model/labour/domain/project_labour_model.h"
#include "model/labour/domain/project_labour_model_members.h"

#include "core/values/date_key_text.h"
#include "jsonread/json_pull_reader.h"

#include <QJsonDocument>

#include <algorithm>
#include <iterator>

namespace pellorin {

namespace {

using jsonread::JsonPullReader;
using labourdetail::Member;
using LabourKind = JsonPullReader::Kind;

[[noreturn]] void labourHandOver() { throw jsonread::JsonReadError("left to the parsed reader"); }

// Qt keeps the last of a member named twice; the parsed reader then decides.
void labourMarkSeen(unsigned &seen, int bit) {
    if (seen & (1u << bit)) {
        labourHandOver();
    }
    seen |= 1u << bit;
}

void labourMarkSeenKey(QList<QByteArray> &seen, QByteArrayView key) {
    if (std::find(seen.cbegin(), seen.cend(), key) != seen.cend()) {
        labourHandOver();
    }
    seen.append(key.toByteArray());
}

Member labourReadMember(JsonPullReader &reader) {
    if (reader.peek() == LabourKind::String) {
        return Member::ofText(reader.readString());
    }
    return Member::of(reader.readValue());
}

// A list member: true once inside its array, false for null (no items); any other value is the
// parsed reader's error.
bool labourBeginList(JsonPullReader &reader) {
    switch (reader.peek()) {
    case LabourKind::Null: reader.skipValue(); return false;
    case LabourKind::Array: reader.beginArray(); return true;
    default: labourHandOver();
    }
}

// A week's day: its fixed-width key read from the bytes, any other value by the shared rule.
std::optional<QDate> labourReadWeekStart(JsonPullReader &reader) {
    if (reader.peek() != LabourKind::String) {
        return labourdetail::dateOf(labourReadMember(reader));
    }
    const QByteArrayView text = reader.readStringUtf8();
    if (const std::optional<QDate> day = dateOfDateKeyText(text)) {
        return day;
    }
    return labourdetail::dateOf(Member::ofText(QString::fromUtf8(text)));
}

// A number member: a plain integer read as it stands, anything else as a member.
Member labourReadNumberMember(JsonPullReader &reader) {
    if (const std::optional<qint64> number = reader.readInteger()) {
        return Member::of(QJsonValue(*number));
    }
    return labourReadMember(reader);
}

LabourWeekPlan labourReadWeek(JsonPullReader &reader) {
    std::optional<QDate> weekStart;
    Member quantity;
    std::optional<labourdetail::LabourDaySet> workingDays;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        if (key == "week_start") {
            labourMarkSeen(seen, 0);
            weekStart = labourReadWeekStart(reader);
        } else if (key == "quantity") {
            labourMarkSeen(seen, 1);
            quantity = labourReadNumberMember(reader);
        } else if (key == "working_days") {
            labourMarkSeen(seen, 2);
            if (reader.peek() != LabourKind::Array) {
                reader.skipValue();
                continue;
            }
            workingDays.emplace(0);
            reader.beginArray();
            while (reader.nextElement()) {
                // A weekday written as its number, as every writer writes it; else the shared rule.
                if (const std::optional<qint64> number = reader.readInteger()) {
                    if (*number >= 1 && *number <= 7) {
                        workingDays = labourdetail::labourDaySetWith(*workingDays, int(*number));
                    }
                } else if (const std::optional<int> day = labourdetail::workingDayOf(labourReadMember(reader))) {
                    workingDays = labourdetail::labourDaySetWith(*workingDays, *day);
                }
            }
        } else {
            reader.skipValue();
        }
    }
    return labourdetail::weekFrom(weekStart, quantity, workingDays);
}

// The items of a week list already begun: objects are weeks, anything else is skipped.
LabourWeekMap labourReadWeeks(JsonPullReader &reader) {
    LabourWeekMap weeks;
    while (reader.nextElement()) {
        if (reader.peek() == LabourKind::Object) {
            weeks.insert(labourReadWeek(reader));
        } else {
            reader.skipValue();
        }
    }
    return weeks;
}

// A map member whose values of `kind` are read with `read` under their keys. Lenient (`strict`
// false): anything but a map reads as none and a value of another kind is skipped. Strict: null
// reads as none, and any other shape, of the map or of a value, is the parsed reader's error.
template<typename Value, typename Read>
void labourReadMap(JsonPullReader &reader, LabourKind kind, bool strict, QMap<QString, Value> &out, Read read) {
    if (reader.peek() != LabourKind::Object) {
        if (strict && reader.peek() != LabourKind::Null) {
            labourHandOver();
        }
        reader.skipValue();
        return;
    }
    QList<QByteArray> seen;
    reader.beginObject();
    while (reader.nextKey()) {
        labourMarkSeenKey(seen, reader.key());
        if (reader.peek() != kind) {
            if (strict) {
                labourHandOver();
            }
            reader.skipValue();
            continue;
        }
        const QString key = reader.keyString();
        out.insert(key, read(reader));
    }
}

// A week list as a map's value.
LabourWeekMap labourReadWeekList(JsonPullReader &reader) {
    reader.beginArray();
    return labourReadWeeks(reader);
}

LabourRoleCosting labourReadCosting(JsonPullReader &reader) {
    Member members[3];
    constexpr QByteArrayView names[3] = {"hourly_rate", "hours_per_day", "client_paid_value"};
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        const auto at =
            std::find_if(std::begin(names), std::end(names), [&key](QByteArrayView name) { return key == name; });
        if (at == std::end(names)) {
            reader.skipValue();
            continue;
        }
        const int index = int(at - std::begin(names));
        labourMarkSeen(seen, index);
        members[index] = labourReadMember(reader);
    }
    return labourdetail::costingFrom(members[0], members[1], members[2]);
}

LabourRolePlan labourReadRole(JsonPullReader &reader) {
    Member id;
    Member name;
    LabourWeekMap weeks;
    QMap<QString, LabourWeekMap> extension;
    QMap<QString, LabourWeekMap> commercial;
    QMap<QString, LabourRoleCosting> costings;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        if (key == "id") {
            labourMarkSeen(seen, 0);
            id = labourReadMember(reader);
        } else if (key == "name") {
            labourMarkSeen(seen, 1);
            name = labourReadMember(reader);
        } else if (key == "weeks") {
            labourMarkSeen(seen, 2);
            if (labourBeginList(reader)) {
                weeks = labourReadWeeks(reader);
            }
        } else if (key == "commercial_extension_weeks") {
            labourMarkSeen(seen, 3);
            // null for none, else a map of week lists; any other shape is an error
            labourReadMap(reader, LabourKind::Array, true, extension, labourReadWeekList);
        } else if (key == "commercial_weeks") {
            labourMarkSeen(seen, 4);
            // the week lists kept and other entries skipped; not a map, none
            labourReadMap(reader, LabourKind::Array, false, commercial, labourReadWeekList);
        } else if (key == "costings") {
            labourMarkSeen(seen, 5);
            labourReadMap(reader, LabourKind::Object, false, costings, labourReadCosting);
        } else {
            reader.skipValue();
        }
    }
    LabourRolePlan role = labourdetail::roleFrom(id, name);
    role.weeks = std::move(weeks);
    role.commercialExtensionWeeks = std::move(extension);
    role.commercialWeeks = std::move(commercial);
    role.costings = std::move(costings);
    return role;
}

struct LabourEntryMember {
    QByteArrayView name;
    Member labourdetail::EntryMembers::*member;
};
constexpr LabourEntryMember labourTextEntryMembers[] = {
    {"id", &labourdetail::EntryMembers::id},
    {"statement_id", &labourdetail::EntryMembers::statementId},
    {"week_start", &labourdetail::EntryMembers::weekStart},
    {"trade_name", &labourdetail::EntryMembers::tradeName},
    {"operative_name", &labourdetail::EntryMembers::operativeName},
    {"hours", &labourdetail::EntryMembers::hours},
    {"hourly_rate", &labourdetail::EntryMembers::hourlyRate},
    {"source_role_id", &labourdetail::EntryMembers::sourceRoleId},
    {"is_agency", &labourdetail::EntryMembers::isAgency},
    {"agency_name", &labourdetail::EntryMembers::agencyName},
    {"notes", &labourdetail::EntryMembers::notes},
    {"team_sheet_source_key", &labourdetail::EntryMembers::teamSheetSourceKey},
    {"quantity", &labourdetail::EntryMembers::quantity},
    {"hours_per_person", &labourdetail::EntryMembers::hoursPerPerson},
};

labourdetail::EntryMembers labourReadEntryMembers(JsonPullReader &reader) {
    labourdetail::EntryMembers members;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        const auto at = std::find_if(std::begin(labourTextEntryMembers), std::end(labourTextEntryMembers),
                                     [&key](const LabourEntryMember &entry) { return key == entry.name; });
        if (at == std::end(labourTextEntryMembers)) {
            reader.skipValue();
            continue;
        }
        labourMarkSeen(seen, int(at - std::begin(labourTextEntryMembers)));
        members.*(at->member) = labourReadMember(reader);
    }
    return members;
}

// A list member whose object items become records; other items are skipped.
template<typename Record, typename Build>
void labourReadRecords(JsonPullReader &reader, QList<Record> &out, Build build) {
    if (!labourBeginList(reader)) {
        return;
    }
    while (reader.nextElement()) {
        if (reader.peek() == LabourKind::Object) {
            out.append(build(labourReadEntryMembers(reader)));
        } else {
            reader.skipValue();
        }
    }
}

// "commercial_baseline_ends" and "extension_reviews": null for none, else a map of texts.
QMap<QString, QString> labourReadTextMap(JsonPullReader &reader) {
    QMap<QString, QString> out;
    labourReadMap(reader, LabourKind::String, true, out, [](JsonPullReader &values) { return values.readString(); });
    return out;
}

ProjectLabourModel labourReadModel(JsonPullReader &reader) {
    ProjectLabourModel model;
    Member projectId;
    Member allowance;
    Member updatedAt;
    QList<QDate> planningWeeks;
    bool hasRoles = false;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        if (key == "roles") {
            labourMarkSeen(seen, 0);
            if (!labourBeginList(reader)) {
                continue;
            }
            while (reader.nextElement()) {
                if (reader.peek() == LabourKind::Object) {
                    model.roles.append(labourReadRole(reader));
                    hasRoles = true;
                } else {
                    reader.skipValue();
                }
            }
        } else if (key == "actual_entries") {
            labourMarkSeen(seen, 1);
            labourReadRecords(reader, model.actualEntries, labourdetail::entryFrom);
        } else if (key == "archived_actual_entries") {
            labourMarkSeen(seen, 2);
            labourReadRecords(reader, model.archivedActualEntries, labourdetail::entryFrom);
        } else if (key == "forecast_overrides") {
            labourMarkSeen(seen, 3);
            labourReadRecords(reader, model.forecastOverrides, labourdetail::overrideFrom);
        } else if (key == "planning_weeks") {
            labourMarkSeen(seen, 4);
            if (!labourBeginList(reader)) {
                continue;
            }
            while (reader.nextElement()) {
                if (const std::optional<QDate> day = labourdetail::dateOf(labourReadMember(reader))) {
                    const QDate monday = labourMondayOf(*day);
                    if (!planningWeeks.contains(monday)) {
                        planningWeeks.append(monday);
                    }
                }
            }
        } else if (key == "excluded_team_sheet_source_keys") {
            labourMarkSeen(seen, 5);
            if (!labourBeginList(reader)) {
                continue;
            }
            while (reader.nextElement()) {
                const QString sourceKey = labourdetail::sourceKeyOf(labourReadMember(reader));
                if (!sourceKey.isEmpty()) {
                    model.excludedTeamSheetSourceKeys.insert(sourceKey);
                }
            }
        } else if (key == "commercial_baseline_ends") {
            labourMarkSeen(seen, 6);
            model.commercialBaselineEnds = labourReadTextMap(reader);
        } else if (key == "extension_reviews") {
            labourMarkSeen(seen, 7);
            model.extensionReviews = labourReadTextMap(reader);
        } else if (key == "project_id") {
            labourMarkSeen(seen, 8);
            projectId = labourReadMember(reader);
        } else if (key == "commercial_allowance_statement_id") {
            labourMarkSeen(seen, 9);
            allowance = labourReadMember(reader);
        } else if (key == "updated_at") {
            labourMarkSeen(seen, 10);
            updatedAt = labourReadMember(reader);
        } else {
            reader.skipValue();
        }
    }
    model.projectId = labourdetail::textFormOf(projectId).value_or(QString());
    model.commercialAllowanceStatementId = labourdetail::textFormOf(allowance);
    if (const std::optional<QString> stamp = labourdetail::textFormOf(updatedAt)) {
        model.updatedAt = Instant::parse(stamp->trimmed());
    }
    if (!hasRoles) {
        model.roles = ProjectLabourModel::blank(model.projectId).roles;
    }
    std::sort(planningWeeks.begin(), planningWeeks.end());
    model.planningWeeks = std::move(planningWeeks);
    return model;
}

} // namespace

ProjectLabourModel ProjectLabourModel::fromJsonText(QByteArrayView text) {
    try {
        JsonPullReader reader(text);
        if (reader.peek() != LabourKind::Object) {
            reader.skipValue();
            reader.finish();
            return fromJson(QJsonObject());
        }
        ProjectLabourModel model = labourReadModel(reader);
        reader.finish();
        return model;
    } catch (const jsonread::JsonReadError &) {
        return fromJson(QJsonDocument::fromJson(text.toByteArray()).object());
    }
}

} // namespace pellorin
