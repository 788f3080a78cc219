/*
 * Reads and writes team-sheet assignments, operatives and hours settings as JSON, and supplies the
 * week keys, schedule ids and Mondays that go with them. List text goes through a pull reader
 * first; if that throws, Qt parses the whole text and the object readers take over. Both routes
 * fill the same plain field structs and pass them to the same builder functions, so trimming,
 * defaults and rejection are decided in one place. A record that cannot be built is left out of
 * its list while the others are kept. Writing goes through CBOR maps that are then turned into
 * JSON text.
 */
#include "model/programme/domain/team_sheet_assignment.h"

#include "core/values/calendar.h"
#include "core/values/canonical_json.h"
#include "core/values/date_key_text.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/resource_cover_periods.h"

#include "jsonread/json_pull_reader.h"

#include <QCborArray>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

#include <bit>
#include <iterator>
#include <cmath>

namespace pellorin {

namespace {

// The text of a JSON scalar as written: a whole number without a fraction; none for the rest.
QString sheetScalarText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // 42 and 42.0 both become "42", so an id stored as a number reads like one stored as text.
        // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow;
        // the finite test keeps infinities away from it.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 17);
    }
    default: return {};
    }
}

// The texts an assignment is read from (sheetScalarText of each member) and its day lists (none
// when the member is not a list): what a parsed object and the text reader both give, so that both
// read a row by the same rules below.
struct SheetAssignmentFields {
    QString weekStart;
    QString projectId;
    QString operativeId;
    QString operativeName;
    QString jobDescription;
    QString shift;
    QString workingHours;
    QString comments;
    // None and an empty set mean different things: none rejects the row, while an empty set can
    // still be accepted.
    std::optional<TeamSheetDaySet> days;
    std::optional<TeamSheetDaySet> nightDays;
};

// "yyyy-MM-dd", the form every writer stores, read by hand; anything else by the stored-date rule.
std::optional<QDate> sheetWeekStart(const QString &text) {
    if (const std::optional<QDate> date = dateOfDateKeyText(text)) {
        return date;
    }
    return coverCalendarDate(QJsonValue(text));
}

std::optional<TeamSheetAssignment> sheetAssignmentFrom(const SheetAssignmentFields &fields) {
    // A row that cannot be placed in a week is of no use, so the date is settled before anything
    // else.
    const std::optional<QDate> weekStart = sheetWeekStart(fields.weekStart);
    if (!weekStart) {
        return std::nullopt;
    }
    TeamSheetAssignment row;
    row.weekStart = *weekStart;
    row.projectId = fields.projectId.trimmed();
    row.operativeId = fields.operativeId.trimmed();
    row.operativeName = fields.operativeName.trimmed();
    // Checked after trimming, so a value of nothing but spaces counts as missing.
    if (row.projectId.isEmpty() || row.operativeId.isEmpty() || row.operativeName.isEmpty()) {
        return std::nullopt;
    }
    row.jobDescription = fields.jobDescription.trimmed();
    // A blank job description is filled in, not rejected as it is for an operative.
    if (row.jobDescription.isEmpty()) {
        row.jobDescription = QString::fromLatin1(team_plan::defaultJobDescription);
    }
    if (!fields.days) {
        return std::nullopt;
    }
    row.days = *fields.days;
    row.comments = fields.comments.trimmed();
    // Needs the operative id and comments to be set already. A manager row without days is kept
    // because teamPlanWithSiteManagers takes it as the stored row for that week; dropping it would
    // bring the generated row back.
    if (row.days.isEmpty() && !isSiteManagerSchedule(row) && row.comments.isEmpty()) {
        return std::nullopt;
    }
    const QString &shift = fields.shift;
    // An explicit night list wins over the shift, even when it is empty, and is cut to the days
    // worked: days 1 to 3 with night days 3 to 5 leave only 3. Without a list, a night shift marks
    // each worked day as a night.
    if (fields.nightDays) {
        row.nightDays = fields.nightDays->intersected(row.days);
    } else if (shift == QLatin1String("night")) {
        row.nightDays = row.days;
    }
    // The comparison is exact, so "Night" or a padded "night" is not recognised. Other texts leave
    // the member's default in place.
    if (shift == QLatin1String("night") || shift == QLatin1String("training") || shift == QLatin1String("sickLeave")) {
        row.shift = shift;
    }
    row.workingHours = fields.workingHours.trimmed();
    return row;
}

// A person's members, in the stored order, and the texts read from them.
constexpr int sheetOperativeKeyCount = 11;
// A key's position here is also its slot in SheetOperativeFields::texts, which sheetOperativeFrom
// reads by number, and its bit in the duplicate check. Reordering or inserting a key means
// changing those numbers as well.
constexpr QByteArrayView sheetOperativeKeys[sheetOperativeKeyCount] = {
    "id",           "name",       "jobDescription",    "homeLocation", "resourceType", "contactPhone",
    "contactEmail", "agencyName", "agencyContactName", "agencyPhone",  "agencyEmail"};
struct SheetOperativeFields {
    QString texts[sheetOperativeKeyCount];
};

// Makes a missing member, a blank text and a stored null the same: none.
std::optional<QString> sheetOptionalText(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<TeamSheetOperative> sheetOperativeFrom(const SheetOperativeFields &fields) {
    TeamSheetOperative person;
    person.id = fields.texts[0].trimmed();
    person.name = fields.texts[1].trimmed();
    person.jobDescription = fields.texts[2].trimmed();
    // The job description is required here, with no default to fall back on.
    if (person.id.isEmpty() || person.name.isEmpty() || person.jobDescription.isEmpty()) {
        return std::nullopt;
    }
    person.homeLocation = fields.texts[3].trimmed();
    const QString type = fields.texts[4].trimmed();
    // Only these two values are taken over; other texts leave the default resource type.
    if (type == QLatin1String("site_manager") || type == QLatin1String("agency_labour")) {
        person.resourceType = type;
    }
    person.contactPhone = sheetOptionalText(fields.texts[5]);
    person.contactEmail = sheetOptionalText(fields.texts[6]);
    person.agencyName = sheetOptionalText(fields.texts[7]);
    person.agencyContactName = sheetOptionalText(fields.texts[8]);
    person.agencyPhone = sheetOptionalText(fields.texts[9]);
    person.agencyEmail = sheetOptionalText(fields.texts[10]);
    return person;
}

// A blank text leaves the default of its own setting, so day and night hours fall back
// independently.
TeamSheetHoursSettings sheetHoursFrom(const QString &dayText, const QString &nightText) {
    TeamSheetHoursSettings hours;
    const QString day = dayText.trimmed();
    const QString night = nightText.trimmed();
    if (!day.isEmpty()) {
        hours.dayHours = day;
    }
    if (!night.isEmpty()) {
        hours.nightHours = night;
    }
    return hours;
}

// Elements that read as a whole number from 1 to 7; the rest are ignored.
TeamSheetDaySet sheetDaysFrom(const QJsonArray &array) {
    TeamSheetDaySet days;
    for (const QJsonValue &element : array) {
        bool ok = false;
        // Going through the text lets 3, 3.0 and "3" all give day 3, while 3.5 becomes "3.5" and
        // is refused by toInt. No range test is made at this point; the number goes to insert as
        // it is.
        const int day = sheetScalarText(element).trimmed().toInt(&ok);
        if (ok) {
            days.insert(day);
        }
    }
    return days;
}

QCborArray sheetDaysJson(const TeamSheetDaySet &days) {
    QCborArray array;
    for (int day : days) {
        array.append(day);
    }
    return array;
}

// Writes the key with a null value instead of leaving it out. On reading, null gives an empty text
// and so none again.
QCborValue sheetOptionalJson(const std::optional<QString> &value) {
    return value ? QCborValue(*value) : QCborValue(QCborValue::Null);
}

// Works for a record type whose toJson result can be appended to a QCborArray; list order is kept.
template<typename Record>
QString sheetListText(const QList<Record> &records) {
    QCborArray array;
    for (const Record &record : records) {
        array.append(record.toJson());
    }
    return QString::fromUtf8(kindedJsonText(array));
}

// The value a JSON text holds as Qt parses it; null when the text is not JSON.
QJsonValue sheetParsedValue(QByteArrayView text) {
    // QJsonDocument expects an array or object at the top level, so the brackets let a bare string
    // or number parse too.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    const QJsonArray array = QJsonDocument::fromJson(wrapped).array();
    // Exactly one element is required, because the brackets would also make "1, 2" parse, which is
    // not a single JSON value. Empty text gives an empty array and so null.
    return array.size() == 1 ? array.first() : QJsonValue(QJsonValue::Null);
}

} // namespace

// Repeated days collapse into one, and the order of the list is lost.
TeamSheetDaySet TeamSheetDaySet::fromList(const QList<int> &days) {
    TeamSheetDaySet set;
    for (int day : days) {
        set.insert(day);
    }
    return set;
}

// Membership is held as bits, so the number of set bits is the number of days. The cast is there
// because std::popcount accepts only unsigned types.
int TeamSheetDaySet::size() const { return std::popcount(static_cast<unsigned>(m_bits)); }

QList<int> TeamSheetDaySet::toList() const {
    QList<int> list;
    for (int day : *this) {
        list.append(day);
    }
    return list;
}

// Only collects the members; the acceptance rules are in sheetAssignmentFrom. A key read here has
// to be known to sheetAssignmentOf as well, or the two routes would give different rows for the
// same text.
std::optional<TeamSheetAssignment> TeamSheetAssignment::fromJson(const QJsonObject &json) {
    SheetAssignmentFields fields;
    fields.weekStart = sheetScalarText(json.value(QLatin1String("weekStart")));
    fields.projectId = sheetScalarText(json.value(QLatin1String("projectId")));
    fields.operativeId = sheetScalarText(json.value(QLatin1String("operativeId")));
    fields.operativeName = sheetScalarText(json.value(QLatin1String("operativeName")));
    fields.jobDescription = sheetScalarText(json.value(QLatin1String("jobDescription")));
    fields.shift = sheetScalarText(json.value(QLatin1String("shift")));
    fields.workingHours = sheetScalarText(json.value(QLatin1String("workingHours")));
    fields.comments = sheetScalarText(json.value(QLatin1String("comments")));
    const QJsonValue days = json.value(QLatin1String("days"));
    // A missing or non-list member leaves the days at none, for which the builder rejects the row.
    if (days.isArray()) {
        fields.days = sheetDaysFrom(days.toArray());
    }
    const QJsonValue nightDays = json.value(QLatin1String("nightDays"));
    if (nightDays.isArray()) {
        fields.nightDays = sheetDaysFrom(nightDays.toArray());
    }
    return sheetAssignmentFrom(fields);
}

QCborMap TeamSheetAssignment::toJson() const {
    // QCborMap keeps insertion order, whereas QJsonObject sorts its keys, so the order of these
    // statements is the order of the map.
    QCborMap map;
    map.insert(QStringLiteral("weekStart"), teamSheetWeekKey(weekStart));
    map.insert(QStringLiteral("projectId"), projectId);
    map.insert(QStringLiteral("operativeId"), operativeId);
    map.insert(QStringLiteral("operativeName"), operativeName);
    map.insert(QStringLiteral("jobDescription"), jobDescription);
    map.insert(QStringLiteral("days"), sheetDaysJson(days));
    map.insert(QStringLiteral("shift"), shift);
    // Cut to the worked days again because changed() can shorten `days` and leave `nightDays`
    // alone. With days 1 and 2 and night days 2 and 3, only 2 is written.
    map.insert(QStringLiteral("nightDays"), sheetDaysJson(nightDays.intersected(days)));
    map.insert(QStringLiteral("workingHours"), workingHours.trimmed());
    map.insert(QStringLiteral("comments"), comments.trimmed());
    return map;
}

// Only the members set in `changes` are replaced, so an empty text or day set clears a value while
// an unset one keeps it. Nothing is trimmed or matched up here; toJson does that for the night
// days, hours and comments when the row is written.
TeamSheetAssignment TeamSheetAssignment::changed(const Changes &changes) const {
    TeamSheetAssignment row = *this;
    if (changes.days) {
        row.days = *changes.days;
    }
    if (changes.shift) {
        row.shift = *changes.shift;
    }
    if (changes.nightDays) {
        row.nightDays = *changes.nightDays;
    }
    if (changes.workingHours) {
        row.workingHours = *changes.workingHours;
    }
    if (changes.comments) {
        row.comments = *changes.comments;
    }
    return row;
}

std::optional<TeamSheetOperative> TeamSheetOperative::fromJson(const QJsonObject &json) {
    SheetOperativeFields fields;
    for (int i = 0; i < sheetOperativeKeyCount; ++i) {
        // A missing key yields an undefined value, whose text is empty, so the builder treats it
        // like a blank one.
        fields.texts[i] = sheetScalarText(json.value(QLatin1StringView(sheetOperativeKeys[i])));
    }
    return sheetOperativeFrom(fields);
}

QCborMap TeamSheetOperative::toJson() const {
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("jobDescription"), jobDescription);
    map.insert(QStringLiteral("homeLocation"), homeLocation);
    map.insert(QStringLiteral("resourceType"), resourceType);
    map.insert(QStringLiteral("contactPhone"), sheetOptionalJson(contactPhone));
    map.insert(QStringLiteral("contactEmail"), sheetOptionalJson(contactEmail));
    map.insert(QStringLiteral("agencyName"), sheetOptionalJson(agencyName));
    map.insert(QStringLiteral("agencyContactName"), sheetOptionalJson(agencyContactName));
    map.insert(QStringLiteral("agencyPhone"), sheetOptionalJson(agencyPhone));
    map.insert(QStringLiteral("agencyEmail"), sheetOptionalJson(agencyEmail));
    return map;
}

TeamSheetHoursSettings TeamSheetHoursSettings::fromJson(const QJsonObject &json) {
    return sheetHoursFrom(sheetScalarText(json.value(QLatin1String("dayHours"))),
                          sheetScalarText(json.value(QLatin1String("nightHours"))));
}

QCborMap TeamSheetHoursSettings::toJson() const {
    QCborMap map;
    map.insert(QStringLiteral("dayHours"), dayHours);
    map.insert(QStringLiteral("nightHours"), nightHours);
    return map;
}

QList<TeamSheetAssignment> teamSheetAssignmentsFromJson(const QJsonValue &value) {
    QList<TeamSheetAssignment> rows;
    // A value that is not an array gives an empty one here, hence no rows. Holding the array in
    // the loop's own variable keeps it alive while its elements are visited.
    for (const auto elements = value.toArray(); const QJsonValue &element : elements) {
        // Elements that are not objects are passed over, so a bad entry costs only itself.
        if (element.isObject()) {
            if (auto row = TeamSheetAssignment::fromJson(element.toObject())) {
                rows.append(std::move(*row));
            }
        }
    }
    return rows;
}

QList<TeamSheetOperative> teamSheetOperativesFromJson(const QJsonValue &value) {
    QList<TeamSheetOperative> people;
    // Same tolerance as for assignments: a non-array gives no people, and an unusable entry is
    // skipped.
    for (const auto elements = value.toArray(); const QJsonValue &element : elements) {
        if (element.isObject()) {
            if (auto person = TeamSheetOperative::fromJson(element.toObject())) {
                people.append(std::move(*person));
            }
        }
    }
    return people;
}

namespace {

using jsonread::JsonPullReader;

// The member's text as sheetScalarText gives it: a string as it is, a number or flag in its text
// form, anything else empty.
QString sheetScalarTextOf(JsonPullReader &reader) {
    switch (reader.peek()) {
    case JsonPullReader::Kind::String: return reader.readString();
    // The nested value contributes no text but still has to be consumed, so that the reader stands
    // at the next member afterwards.
    case JsonPullReader::Kind::Object:
    case JsonPullReader::Kind::Array: reader.skipValue(); return {};
    default: return sheetScalarText(reader.readValue());
    }
}

// A day list, or none when the member is not a list.
std::optional<TeamSheetDaySet> sheetDaysOf(JsonPullReader &reader) {
    // The text route's counterpart of the isArray test: none tells the builder that there was no
    // list.
    if (reader.peek() != JsonPullReader::Kind::Array) {
        reader.skipValue();
        return std::nullopt;
    }
    TeamSheetDaySet days;
    reader.beginArray();
    while (reader.nextElement()) {
        if (reader.peek() == JsonPullReader::Kind::Number) {
            const QJsonValue number = reader.readValue();
            // Whole numbers of 1..7 are the stored form; others go through the text rule.
            const qint64 whole = number.toInteger(-1);
            // toInteger gives -1 for a number that is not whole, so 3.5 misses this range and is
            // then refused by the text rule. The shortcut only saves building a text; a 9 still
            // reaches insert just as it does in sheetDaysFrom.
            if (whole >= 1 && whole <= 7) {
                days.insert(int(whole));
                continue;
            }
            bool ok = false;
            const int day = sheetScalarText(number).trimmed().toInt(&ok);
            if (ok) {
                days.insert(day);
            }
            continue;
        }
        bool ok = false;
        const int day = sheetScalarTextOf(reader).trimmed().toInt(&ok);
        if (ok) {
            days.insert(day);
        }
    }
    return days;
}

// A member named twice: Qt keeps the last, so the whole text is read by Qt instead.
void sheetMarkSeen(unsigned &seen, int bit) {
    // `seen` has one bit per known member of the object being read. The throw ends up in
    // sheetListFromText, which gives up the records read so far and starts again with Qt.
    if (seen & (1u << bit)) {
        throw jsonread::JsonReadError("a member named twice");
    }
    seen |= 1u << bit;
}

// An assignment's text members and where they go.
struct SheetTextMember {
    QByteArrayView name;
    QString SheetAssignmentFields::*field;
};
// A text member added here also needs a line in TeamSheetAssignment::fromJson, which names its
// keys one by one. The index in this table is the member's bit in `seen`.
constexpr SheetTextMember sheetAssignmentTexts[] = {
    {"weekStart", &SheetAssignmentFields::weekStart},
    {"projectId", &SheetAssignmentFields::projectId},
    {"operativeId", &SheetAssignmentFields::operativeId},
    {"operativeName", &SheetAssignmentFields::operativeName},
    {"jobDescription", &SheetAssignmentFields::jobDescription},
    {"shift", &SheetAssignmentFields::shift},
    {"workingHours", &SheetAssignmentFields::workingHours},
    {"comments", &SheetAssignmentFields::comments},
};
constexpr int sheetAssignmentTextCount = int(std::size(sheetAssignmentTexts));

std::optional<TeamSheetAssignment> sheetAssignmentOf(JsonPullReader &reader) {
    SheetAssignmentFields fields;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        if (key == "days") {
            // The eight text members use bits 0 to 7, so "days" takes bit 8 and "nightDays" bit 9.
            // Deriving them from the count keeps them clear of the texts when the table grows.
            sheetMarkSeen(seen, sheetAssignmentTextCount);
            fields.days = sheetDaysOf(reader);
            continue;
        }
        if (key == "nightDays") {
            sheetMarkSeen(seen, sheetAssignmentTextCount + 1);
            fields.nightDays = sheetDaysOf(reader);
            continue;
        }
        int index = 0;
        while (index < sheetAssignmentTextCount && key != sheetAssignmentTexts[index].name) {
            ++index;
        }
        // Unknown members are skipped without being marked, so a repeated unknown name does not
        // force the fallback.
        if (index == sheetAssignmentTextCount) {
            reader.skipValue();
            continue;
        }
        sheetMarkSeen(seen, index);
        fields.*(sheetAssignmentTexts[index].field) = sheetScalarTextOf(reader);
    }
    return sheetAssignmentFrom(fields);
}

std::optional<TeamSheetOperative> sheetOperativeOf(JsonPullReader &reader) {
    SheetOperativeFields fields;
    unsigned seen = 0;
    reader.beginObject();
    while (reader.nextKey()) {
        const QByteArrayView key = reader.key();
        // The index found serves twice, as the text slot and as the bit in `seen`. With 11 keys
        // the bits run from 0 to 10.
        int index = 0;
        while (index < sheetOperativeKeyCount && key != sheetOperativeKeys[index]) {
            ++index;
        }
        if (index == sheetOperativeKeyCount) {
            reader.skipValue();
            continue;
        }
        sheetMarkSeen(seen, index);
        fields.texts[index] = sheetScalarTextOf(reader);
    }
    return sheetOperativeFrom(fields);
}

// The list's records: what the parsed reader gives for the same text. Anything the pull reader
// does not take is parsed by Qt and read by it.
template<typename Record, typename ReadOne, typename ReadParsed>
QList<Record> sheetListFromText(QByteArrayView text, ReadOne readOne, ReadParsed readParsed) {
    try {
        JsonPullReader reader(text);
        QList<Record> records;
        // A text whose value is not a list gives an empty list, matching what toArray yields on
        // the parsed route. The value is still read through, so an error inside it is noticed.
        if (reader.peek() != JsonPullReader::Kind::Array) {
            reader.skipValue();
        } else {
            reader.beginArray();
            while (reader.nextElement()) {
                if (reader.peek() != JsonPullReader::Kind::Object) {
                    reader.skipValue();
                } else if (auto record = readOne(reader)) {
                    records.append(std::move(*record));
                }
            }
        }
        // Called before the records are returned, so an error raised at this point still leads to
        // the Qt route and no partly checked list gets out.
        reader.finish();
        return records;
    } catch (const jsonread::JsonReadError &) {
        // Starts from the full text, not from where the pull reader stopped. The records gathered
        // in the try block are gone by now, so none can appear twice.
        return readParsed(sheetParsedValue(text));
    }
}

} // namespace

QList<TeamSheetAssignment> teamSheetAssignmentsFromJsonText(QByteArrayView text) {
    // The two readers passed in must agree on what they accept, since the text alone decides which
    // of them produces the result.
    return sheetListFromText<TeamSheetAssignment>(text, sheetAssignmentOf, teamSheetAssignmentsFromJson);
}

QList<TeamSheetOperative> teamSheetOperativesFromJsonText(QByteArrayView text) {
    return sheetListFromText<TeamSheetOperative>(text, sheetOperativeOf, teamSheetOperativesFromJson);
}

TeamSheetHoursSettings teamSheetHoursFromJsonText(QByteArrayView text) {
    // A single small object is parsed by Qt directly, without the pull reader. Text that is not
    // JSON, or not an object, gives the default hours.
    const QJsonValue value = sheetParsedValue(text);
    return value.isObject() ? TeamSheetHoursSettings::fromJson(value.toObject()) : TeamSheetHoursSettings();
}

QString teamSheetAssignmentsJsonText(const QList<TeamSheetAssignment> &assignments) {
    return sheetListText(assignments);
}

QString teamSheetOperativesJsonText(const QList<TeamSheetOperative> &operatives) { return sheetListText(operatives); }

QString teamSheetHoursJsonText(const TeamSheetHoursSettings &hours) {
    return QString::fromUtf8(kindedJsonText(hours.toJson()));
}

QString teamSheetWeekKey(const QDate &date) {
    // An invalid date gives an empty key, so two invalid dates compare as the same week.
    if (!date.isValid()) {
        return {};
    }
    if (date.year() >= 1 && date.year() <= 9999) {
        return dateOnlyText(date); // the same text, without a format parser
    }
    // Years outside 1 to 9999 are formatted by hand: at least four digits, more when needed, so
    // the year 12000 gives a key starting "12000-".
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

// The id is made from the prefix, the project id, ":" and a slug of the name, so the same manager
// gets the same id in each week of a project. Case and outer spaces make no difference.
QString siteManagerScheduleId(const QString &projectId, const QString &managerName) {
    const QString name = managerName.trimmed().toLower();
    QString slug;
    slug.reserve(name.size());
    bool inRun = false;
    for (const QChar c : name) {
        const bool kept =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            slug.append(c);
            // Ends the current run, so the next other character writes a new dash. A run gives one
            // dash however long it is: "Site  Lead 2" becomes "site-lead-2". Letters outside a to
            // z count as other characters too, and a run at either end leaves its dash, so "(A)"
            // becomes "-a-".
            inRun = false;
        } else if (!inRun) {
            slug.append(QLatin1Char('-'));
            inRun = true;
        }
    }
    return QLatin1String(team_plan::siteManagerSchedulePrefix) + projectId + QLatin1Char(':') + slug;
}

bool isSiteManagerSchedule(const TeamSheetAssignment &assignment) {
    // Relies on siteManagerScheduleId putting the same prefix first. Stored rows carry it in their
    // ids, so changing the prefix would stop them from being recognised.
    return assignment.operativeId.startsWith(QLatin1String(team_plan::siteManagerSchedulePrefix));
}

namespace team_plan {

QDate mondayOf(const QDate &date) {
    if (!date.isValid()) {
        return {};
    }
    // Qt numbers the days from Monday as 1 to Sunday as 7, so a Monday stays where it is and a
    // Sunday goes back six days.
    return addProgrammeCalendarDays(date, -(date.dayOfWeek() - 1));
}

} // namespace team_plan

} // namespace pellorin
