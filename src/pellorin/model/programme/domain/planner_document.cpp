/*
 * Turns a planner programme into its saved JSON text and back. Writing has two routes that must
 * agree: programmeStateToJson builds a CBOR map, while programmeStateText writes the text straight
 * out, and both take their words from the same name functions. decodeProgrammeState parses the
 * text and passes the members to tolerant readers, which drop unreadable list entries and leave
 * unreadable single values empty. The whole document is refused when it is not a map, has no
 * readable row or holds a boolean of the wrong kind. That last verdict gathers in one
 * PlannerDocumentReader shared by all the rows, so it is asked for only after everything has been
 * read.
 */
#include "model/programme/domain/planner_document.h"

#include "core/values/calendar.h"
#include "core/values/canonical_json.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_progress.h"

#include <QCborArray>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pellorin {

namespace {

// One pattern's words: `written` is the one that is saved, and `alsoRead` holds others accepted on
// reading. Slots left unfilled are null pointers.
struct PlannerPatternNames {
    BarPattern pattern;
    const char *written;
    std::array<const char *, 5> alsoRead;
};

// Rows must stand in the order of the BarPattern values, because patternName uses the value as an
// index. Synonyms must be lower case with underscores for spaces and hyphens, since
// patternFromName compares after making that change.
const std::array<PlannerPatternNames, 13> &plannerPatternTable() {
    static const std::array<PlannerPatternNames, 13> table{{
        {BarPattern::solid, "solid", {}},
        {BarPattern::hatched, "hatched", {"hatch", "diagonal", "diagonal_hatch"}},
        {BarPattern::crossHatched, "cross_hatched", {"crosshatch", "cross_hatch"}},
        {BarPattern::dotted, "dotted", {"dots"}},
        {BarPattern::checkered, "checkered", {"chequered", "checker", "checks"}},
        {BarPattern::brick, "brick", {"brickwork"}},
        {BarPattern::wood, "wood", {"wood_grain", "timber", "joinery"}},
        {BarPattern::tile, "tile", {"tiles", "tiling", "tile_grid"}},
        {BarPattern::water, "water", {"waves", "plumbing"}},
        {BarPattern::electric, "electric", {"electrical", "bolt", "m_e", "m&e"}},
        {BarPattern::ducting, "ducting", {"duct", "ductwork", "hvac", "ventilation"}},
        {BarPattern::vertical, "vertical", {"vertical_stripes"}},
        {BarPattern::horizontal, "horizontal", {"horizontal_stripes"}},
    }};
    return table;
}

// A name's place is its PlannerColumn value, for writing and reading alike, so a new column needs
// the same position here and in the enum. The words themselves are stored in documents, and a
// renamed one would no longer be recognised there.
const std::array<const char *, 10> plannerColumnNames{"type",     "summary", "task",     "trade",  "start",
                                                      "duration", "finish",  "progress", "status", "actions"};

// Reads a whole document; a boolean key of the wrong kind marks it broken.
class PlannerDocumentReader {
public:
    // Once set this is never cleared, so each document needs a reader of its own.
    bool broken = false;

    // A missing key and a null both mean "not given" and do no harm. A number such as 1 or a text
    // such as "true" is not converted; it marks the document broken.
    std::optional<bool> boolean(const QCborValue &value) {
        if (value.isBool()) {
            return value.toBool();
        }
        if (!value.isNull() && !value.isUndefined()) {
            broken = true;
        }
        return std::nullopt;
    }
};

// The empty case is a default QCborValue, which is CBOR's undefined and not its null; the text
// writer puts null for the same member.
QCborValue optionalStateInteger(const std::optional<qint64> &value) {
    return value ? QCborValue(*value) : QCborValue();
}

QCborArray plannerColumnArray(const QList<PlannerColumn> &columns) {
    QCborArray names;
    for (const PlannerColumn column : columns) {
        names.append(plannerColumnName(column));
    }
    return names;
}

// Unknown names are dropped, and a list with nothing left counts as not given instead of empty.
// From "task", "bogus", "task" the set form gives task once and the other form gives it twice.
std::optional<QList<PlannerColumn>> plannerColumnListFromState(const QCborValue &value, bool asSet) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<PlannerColumn> columns;
    for (const QCborValue &entry : value.toArray()) {
        const auto column = plannerColumnFromName(rows::textForm(entry).value_or(QString()));
        if (column && !(asSet && columns.contains(*column))) {
            columns << *column;
        }
    }
    if (columns.isEmpty()) {
        return std::nullopt;
    }
    return columns;
}

// Accepts integers, reals and numbers held as text, so 120, 120.5 and "120.5" all read. Infinities
// and NaN are refused on both the real and the text path.
std::optional<double> stateNumber(const QCborValue &value) {
    if (value.isInteger()) {
        return double(value.toInteger());
    }
    if (value.isDouble()) {
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    }
    const auto text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// A key of a CBOR map read by its text name.
QCborValue documentMember(const QCborMap &map, const char *key) { return map.value(QLatin1String(key)); }

// A row needs a readable id, start, end and colour; without one of them it is dropped. All else
// has a fallback, such as task for the type, 0 for the actual and the row's own id for its order.
std::optional<PlannerItem> readPlannerRow(const QCborValue &object, PlannerDocumentReader &reader) {
    if (!object.isMap()) {
        return std::nullopt;
    }
    const QCborMap map = object.toMap();
    const auto id = intFromState(documentMember(map, "id"));
    const auto start = dateFromState(documentMember(map, "startDate"));
    const auto end = dateFromState(documentMember(map, "endDate"));
    const auto color = colorFromState(documentMember(map, "color"));
    // Read before the check for missing members, so that a flag of the wrong kind breaks the
    // document even when its row would be dropped anyway.
    const std::optional<bool> critical = reader.boolean(documentMember(map, "critical"));
    if (!id || !start || !end || !color) {
        return std::nullopt;
    }
    PlannerItem row =
        PlannerItem::make(*id, rows::textForm(documentMember(map, "name")).value_or(QString()),
                          rows::textForm(documentMember(map, "trade")).value_or(QStringLiteral("Preliminaries")),
                          itemTypeFromName(rows::textForm(documentMember(map, "type")).value_or(QString())), *start,
                          *end, int(intFromState(documentMember(map, "actual")).value_or(0)),
                          intFromState(documentMember(map, "order")).value_or(*id), *color);
    // A baseline date replaces what PlannerItem::make set only when it can be read; otherwise that
    // value stays.
    if (const auto baselineStart = dateFromState(documentMember(map, "baselineStartDate"))) {
        row.baselineStartDate = *baselineStart;
    }
    if (const auto baselineEnd = dateFromState(documentMember(map, "baselineEndDate"))) {
        row.baselineEndDate = *baselineEnd;
    }
    row.pattern = patternFromName(rows::textForm(documentMember(map, "pattern")).value_or(QString()));
    row.sectionId = intFromState(documentMember(map, "sectionId"));
    row.critical = critical.value_or(false);
    // A stored 0 is a real override; only a missing or unreadable value leaves the field empty.
    if (const auto planned = intFromState(documentMember(map, "plannedOverride"))) {
        row.plannedOverride = int(*planned);
    }
    row.segments = taskSegmentsFromState(documentMember(map, "segments"));
    row.dependencies = taskDependenciesFromState(documentMember(map, "dependencies"));
    // Comes last because the bounds can only be brought into line with the segments once these are
    // in the row.
    return normalisePlannerItemSegmentBounds(row);
}

// Writes the document's JSON text directly, in the form the app's kinded writer gives the
// document's map (the test suite holds the two to the same text): encoding a large programme on
// every change must stay cheap.
class PlannerStateTextWriter {
public:
    // The UTF-8 text so far. Callers place the braces, brackets and some commas themselves, and
    // nothing here checks that they balance.
    QByteArray out;

    // Names are not escaped, so they have to be plain literals without quotes, backslashes or
    // control characters.
    void key(const char *name) {
        out += '"';
        out += name;
        out += "\":";
    }
    // A key after an earlier member of the same object.
    void nextKey(const char *name) {
        out += ',';
        key(name);
    }
    void text(const QString &value) {
        static const char hex[] = "0123456789abcdef";
        out += '"';
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            // Plain char may be signed, and then bytes from 0x80 up would be negative and fall
            // under the control character test below.
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0x0F];
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }
    void integer(qint64 value) { out += QByteArray::number(value); }
    void nullableInteger(const std::optional<qint64> &value) {
        if (value) {
            integer(*value);
        } else {
            out += "null";
        }
    }
    void boolean(bool value) { out += value ? "true" : "false"; }
    // A valid date is formatted here without building a QString: 6 January 2025 gives
    // "2025-01-06T00:00:00.000", the longer of the two forms that dateFromState reads by its short
    // path. With its quotes and the closing zero that takes 26 of the 32 bytes. An invalid date
    // goes through the shared text function instead.
    void date(const QDate &value) {
        if (!value.isValid()) {
            text(programmeStateDateText(value));
            return;
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02dT00:00:00.000\"", value.year(), value.month(),
                      value.day());
        out += buffer;
    }
    // The bytes go in as they are, so they must already be one complete JSON value.
    void raw(const QByteArray &json) { out += json; }
};

// Members stand in the same order as in plannerItemToJson. One that is added, renamed or moved
// here needs the same change there, and a new one also has to be read in readPlannerRow.
void writePlannerRow(PlannerStateTextWriter &w, const PlannerItem &row) {
    w.out += '{';
    w.key("id");
    w.integer(row.id);
    w.nextKey("name");
    w.text(row.name);
    w.nextKey("trade");
    w.text(row.trade);
    w.nextKey("type");
    w.text(itemTypeName(row.type));
    w.nextKey("startDate");
    w.date(row.startDate);
    w.nextKey("endDate");
    w.date(row.endDate);
    w.nextKey("baselineStartDate");
    w.date(row.baselineStartDate);
    w.nextKey("baselineEndDate");
    w.date(row.baselineEndDate);
    w.nextKey("actual");
    w.integer(row.actual);
    w.nextKey("order");
    w.integer(row.order);
    w.nextKey("color");
    w.integer(qint64(row.color));
    w.nextKey("pattern");
    w.text(patternName(row.pattern));
    w.nextKey("sectionId");
    w.nullableInteger(row.sectionId);
    w.nextKey("critical");
    w.boolean(row.critical);
    w.nextKey("plannedOverride");
    // An override of 0 is written as 0; null stands only for no override.
    w.nullableInteger(row.plannedOverride ? std::optional<qint64>(*row.plannedOverride) : std::nullopt);
    w.nextKey("segments");
    w.out += '[';
    for (qsizetype i = 0; i < row.segments.size(); ++i) {
        const TaskSegment &segment = row.segments.at(i);
        w.out += i == 0 ? "{" : ",{";
        w.key("startDate");
        w.date(segment.startDate);
        w.nextKey("endDate");
        w.date(segment.endDate);
        w.nextKey("label");
        w.text(segment.label);
        w.out += '}';
    }
    // The comma is part of this piece, so the next name uses key; nextKey would write a second
    // comma.
    w.out += "],";
    w.key("dependencies");
    w.out += '[';
    for (qsizetype i = 0; i < row.dependencies.size(); ++i) {
        const TaskDependency &link = row.dependencies.at(i);
        w.out += i == 0 ? "{" : ",{";
        w.key("predecessorId");
        w.integer(link.predecessorId);
        w.nextKey("type");
        w.text(dependencyTypeName(link.type));
        w.nextKey("lagDays");
        w.integer(link.lagDays);
        w.nextKey("predecessorSegmentIndex");
        w.nullableInteger(link.predecessorSegmentIndex ? std::optional<qint64>(*link.predecessorSegmentIndex)
                                                       : std::nullopt);
        w.nextKey("successorSegmentIndex");
        w.nullableInteger(link.successorSegmentIndex ? std::optional<qint64>(*link.successorSegmentIndex)
                                                     : std::nullopt);
        w.out += '}';
    }
    w.out += "]}";
}

// The callback must add exactly one JSON value per element, since the commas are placed around it
// here. An empty list gives "[]".
template<typename List, typename Write>
void writeStateList(PlannerStateTextWriter &w, const List &list, Write write) {
    w.out += '[';
    bool first = true;
    for (const auto &element : list) {
        if (!first) {
            w.out += ',';
        }
        first = false;
        write(element);
    }
    w.out += ']';
}

} // namespace

namespace detail {

// Reads a decimal or 0x integer with at most one sign, and answers nothing for any other text.
// "+7" gives 7, "-0x10" gives -16, and "0x" alone gives nothing.
std::optional<qint64> integerLiteral(const QString &text) {
    QString trimmed = text.trimmed();
    bool negative = false;
    if (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+'))) {
        negative = trimmed.startsWith(QLatin1Char('-'));
        trimmed = trimmed.mid(1);
    }
    // Qt's number parser skips leading spaces itself, so "- 5" would pass as -5 without this test.
    if (trimmed.isEmpty() || trimmed.front().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        if (digits.isEmpty() || digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')) {
            return std::nullopt;
        }
        // Parsed as unsigned so that all 64 bits can be written out: sixteen F digits give -1
        // instead of failing.
        value = qint64(digits.toULongLong(&ok, 16));
    } else {
        // The one allowed sign is already gone, so a second one, as in "--5", is refused here
        // before the parser could accept it.
        if (trimmed.front() == QLatin1Char('+') || trimmed.front() == QLatin1Char('-')) {
            return std::nullopt;
        }
        value = trimmed.toLongLong(&ok, 10);
    }
    // Also reached by decimal numbers too large for 64 bits, which are refused and not cut down.
    if (!ok) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace detail

// Type, summary, progress and status are left out of this list.
QList<PlannerColumn> PlannerProgramme::defaultColumns() {
    return {PlannerColumn::task,     PlannerColumn::trade,  PlannerColumn::start,
            PlannerColumn::duration, PlannerColumn::finish, PlannerColumn::actions};
}

// Builds a new calendar on each call from the programme's present settings, so one fetched earlier
// does not follow later changes. The list of extra dates becomes a set, in which repeats fall
// together.
ProgrammeWorkingCalendar PlannerProgramme::calendar() const {
    ProgrammeWorkingCalendar calendar;
    calendar.workingWeekDays = workingWeekDays;
    calendar.workBankHolidays = workBankHolidays;
    calendar.extraWorkingDates = QSet<QDate>(extraWorkingDates.cbegin(), extraWorkingDates.cend());
    calendar.nonWorkingPeriods = nonWorkingPeriods;
    return calendar;
}

QString patternName(BarPattern pattern) {
    return QString::fromLatin1(plannerPatternTable().at(static_cast<size_t>(pattern)).written);
}

QString itemTypeName(ItemType type) {
    // Without a default label, compilers can warn when a new type is not handled. Task leaves the
    // switch and shares the final return with values outside the enum.
    switch (type) {
    case ItemType::section: return QStringLiteral("section");
    case ItemType::milestone: return QStringLiteral("milestone");
    case ItemType::task: break;
    }
    return QStringLiteral("task");
}

QString dependencyTypeName(DependencyType type) {
    switch (type) {
    case DependencyType::startStart: return QStringLiteral("start_start");
    case DependencyType::finishFinish: return QStringLiteral("finish_finish");
    case DependencyType::startFinish: return QStringLiteral("start_finish");
    case DependencyType::finishStart: break;
    }
    return QStringLiteral("finish_start");
}

QString plannerModeName(PlannerMode mode) {
    return mode == PlannerMode::progress ? QStringLiteral("progress") : QStringLiteral("build");
}

QString plannerColumnName(PlannerColumn column) {
    return QString::fromLatin1(plannerColumnNames.at(static_cast<size_t>(column)));
}

// Case, hyphens and spaces do not matter: "Cross-Hatch" becomes "cross_hatch" and is found as a
// synonym of crossHatched. An unknown word gives solid and so never makes a row or trade
// unreadable.
BarPattern patternFromName(const QString &text) {
    QString key = text.trimmed().toLower();
    key.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    for (const PlannerPatternNames &entry : plannerPatternTable()) {
        if (key == QLatin1String(entry.written)) {
            return entry.pattern;
        }
        for (const char *synonym : entry.alsoRead) {
            // Unfilled synonym slots are null and have to be passed over before the comparison.
            if (synonym && key == QLatin1String(synonym)) {
                return entry.pattern;
            }
        }
    }
    return BarPattern::solid;
}

// "summary" is accepted for a section but never written, so a document that uses it holds
// "section" once it has been saved again.
ItemType itemTypeFromName(const QString &text) {
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("section") || key == QLatin1String("summary")) {
        return ItemType::section;
    }
    if (key == QLatin1String("milestone")) {
        return ItemType::milestone;
    }
    return ItemType::task;
}

// Takes the long names and the two-letter forms. Whatever is not recognised, "fs" included, ends
// as finishStart.
DependencyType dependencyTypeFromName(const QString &text) {
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("start_start") || key == QLatin1String("ss")) {
        return DependencyType::startStart;
    }
    if (key == QLatin1String("finish_finish") || key == QLatin1String("ff")) {
        return DependencyType::finishFinish;
    }
    if (key == QLatin1String("start_finish") || key == QLatin1String("sf")) {
        return DependencyType::startFinish;
    }
    return DependencyType::finishStart;
}

// An unknown word gives nothing here instead of a default, so the caller can tell that no usable
// mode was stored.
std::optional<PlannerMode> plannerModeFromName(const QString &text) {
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("build")) {
        return PlannerMode::build;
    }
    if (key == QLatin1String("progress")) {
        return PlannerMode::progress;
    }
    return std::nullopt;
}

std::optional<PlannerColumn> plannerColumnFromName(const QString &text) {
    const QString key = text.trimmed().toLower();
    for (size_t i = 0; i < plannerColumnNames.size(); ++i) {
        if (key == QLatin1String(plannerColumnNames.at(i))) {
            return static_cast<PlannerColumn>(i);
        }
    }
    return std::nullopt;
}

// Reals are rounded with halves going away from zero, so 2.5 gives 3 and -2.5 gives -3. Text has
// to be a whole integer literal, which means "2.5" gives nothing.
std::optional<qint64> intFromState(const QCborValue &value) {
    if (value.isInteger()) {
        return value.toInteger();
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The limit lies a little under the largest qint64, about 9.22e18, so the conversion below
        // cannot overflow.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18) {
            return std::nullopt;
        }
        return qint64(std::round(number));
    }
    const auto text = rows::textForm(value);
    return text ? detail::integerLiteral(*text) : std::nullopt;
}

namespace {

// The readable entries of a stored list, each once, in their first order.
template<typename T>
QList<T> distinctFromState(const QCborValue &value, std::optional<T> (*read)(const QCborValue &)) {
    QList<T> values;
    if (!value.isArray()) {
        return values;
    }
    for (const QCborValue &entry : value.toArray()) {
        const std::optional<T> entryValue = read(entry);
        // Entries are compared after reading, so 3 and 3.0 in a list of integers count as one.
        // Each check walks the whole result, which makes the cost grow with the square of the
        // number of distinct entries.
        if (entryValue && !values.contains(*entryValue)) {
            values << *entryValue;
        }
    }
    return values;
}

} // namespace

QList<qint64> intSetFromState(const QCborValue &value) { return distinctFromState<qint64>(value, intFromState); }

std::optional<QDate> dateFromState(const QCborValue &value) {
    if (value.isString()) {
        // The form the planner writes, read without the general parser: large programmes hold
        // tens of thousands of dates.
        const QString text = value.toString();
        // The length test also guards the at() calls that follow, which reach up to index 9. The
        // longer form has 23 characters: ten for the date and thirteen for a midnight time.
        const bool plain = text.size() == 10 || (text.size() == 23 && text.mid(10) == QLatin1String("T00:00:00.000"));
        const auto digitsAt = [&text](std::initializer_list<int> positions) {
            return std::all_of(positions.begin(), positions.end(), [&text](int i) {
                return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
            });
        };
        if (plain && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-') &&
            digitsAt({0, 1, 2, 3, 5, 6, 8, 9})) {
            const QDate date(QStringView(text).mid(0, 4).toInt(), QStringView(text).mid(5, 2).toInt(),
                             QStringView(text).mid(8, 2).toInt());
            // Digits in the right places are not yet a date: 2025-02-30 fails here and goes on to
            // the general parser.
            if (date.isValid()) {
                return date;
            }
        }
    }
    const auto text = rows::textForm(value);
    return text ? parseDateOnly(*text) : std::nullopt;
}

QList<QDate> dateSetFromState(const QCborValue &value) { return distinctFromState<QDate>(value, dateFromState); }

// Gives a 32-bit colour with alpha in the top byte. Integers are taken bit for bit, while text is
// tried as hex first and then as an integer literal, and gets full alpha when it has none.
std::optional<quint32> colorFromState(const QCborValue &value) {
    if (value.isInteger()) {
        // Going through unsigned keeps the low 32 bits of a negative number, so -1 gives
        // 0xFFFFFFFF.
        return quint32(quint64(value.toInteger()) & 0xFFFFFFFFu);
    }
    if (value.isDouble()) {
        return std::nullopt; // a real is no colour, not even a whole one
    }
    const QString text = rows::textForm(value).value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString hex = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    std::optional<quint64> parsed;
    bool ok = false;
    // Hex comes first, so "112233" means 0x112233 even without the "#" and though all its
    // characters are decimal digits.
    const quint64 fromHex = hex.toULongLong(&ok, 16);
    // A leading sign rules out the hex reading, and the text then goes to integerLiteral: "+255"
    // is decimal 255 and ends as 0xFF0000FF.
    if (ok && !hex.isEmpty() && hex.front().isLetterOrNumber()) {
        parsed = fromHex;
    } else if (const auto literal = detail::integerLiteral(text)) {
        parsed = quint64(*literal);
    }
    if (!parsed) {
        return std::nullopt;
    }
    // Values of up to six hex digits carry no alpha and are made opaque: "#1E88E5" gives
    // 0xFF1E88E5. A larger value such as "801E88E5" keeps its own top byte.
    if (*parsed <= 0xFFFFFFu) {
        return quint32(0xFF000000u | *parsed);
    }
    return quint32(*parsed & 0xFFFFFFFFu);
}

// A segment needs both dates and is dropped without them, while a missing label becomes empty
// text. The stored order is kept, and nothing here compares the start with the end.
QList<TaskSegment> taskSegmentsFromState(const QCborValue &value) {
    QList<TaskSegment> segments;
    if (!value.isArray()) {
        return segments;
    }
    for (const QCborValue &entry : value.toArray()) {
        if (!entry.isMap()) {
            continue;
        }
        const QCborMap map = entry.toMap();
        const auto start = dateFromState(documentMember(map, "startDate"));
        const auto end = dateFromState(documentMember(map, "endDate"));
        if (start && end) {
            segments << TaskSegment{*start, *end, rows::textForm(documentMember(map, "label")).value_or(QString())};
        }
    }
    return segments;
}

// Only the predecessor id is required. A link without type or lag reads as finish to start with 0
// days, and a missing segment index stays empty instead of becoming 0.
QList<TaskDependency> taskDependenciesFromState(const QCborValue &value) {
    QList<TaskDependency> links;
    if (!value.isArray()) {
        return links;
    }
    for (const QCborValue &entry : value.toArray()) {
        if (!entry.isMap()) {
            continue;
        }
        const QCborMap map = entry.toMap();
        const auto predecessor = intFromState(documentMember(map, "predecessorId"));
        if (!predecessor) {
            continue;
        }
        TaskDependency link;
        link.predecessorId = *predecessor;
        link.type = dependencyTypeFromName(rows::textForm(documentMember(map, "type")).value_or(QString()));
        link.lagDays = int(intFromState(documentMember(map, "lagDays")).value_or(0));
        if (const auto index = intFromState(documentMember(map, "predecessorSegmentIndex"))) {
            link.predecessorSegmentIndex = int(*index);
        }
        if (const auto index = intFromState(documentMember(map, "successorSegmentIndex"))) {
            link.successorSegmentIndex = int(*index);
        }
        links << link;
    }
    return links;
}

std::optional<NonWorkingPeriod> nonWorkingPeriodFromJson(const QCborValue &object) {
    if (!object.isMap()) {
        return std::nullopt;
    }
    const QCborMap map = object.toMap();
    const auto start = dateFromState(documentMember(map, "startDate"));
    const auto end = dateFromState(documentMember(map, "endDate"));
    const QString reason = rows::textForm(documentMember(map, "reason")).value_or(QString()).trimmed();
    // A period may start and end on the same day but not end before it starts. The reason has been
    // trimmed by now, so one made of spaces is refused as well.
    if (!start || !end || *end < *start || reason.isEmpty()) {
        return std::nullopt;
    }
    return NonWorkingPeriod{*start, *end, reason};
}

QList<NonWorkingPeriod> nonWorkingPeriodsFromState(const QCborValue &value) {
    QList<NonWorkingPeriod> periods;
    if (!value.isArray()) {
        return periods;
    }
    for (const QCborValue &entry : value.toArray()) {
        if (const auto period = nonWorkingPeriodFromJson(entry)) {
            periods << *period;
        }
    }
    return periods;
}

// Name and colour are required, and the name is kept trimmed. An unknown or missing pattern
// becomes solid and does not cost the trade its place.
std::optional<TradeStyle> tradeStyleFromStateJson(const QCborValue &object) {
    if (!object.isMap()) {
        return std::nullopt;
    }
    const QCborMap map = object.toMap();
    const QString name = rows::textForm(documentMember(map, "name")).value_or(QString()).trimmed();
    const auto color = colorFromState(documentMember(map, "color"));
    if (name.isEmpty() || !color) {
        return std::nullopt;
    }
    return TradeStyle{name, *color,
                      patternFromName(rows::textForm(documentMember(map, "pattern")).value_or(QString()))};
}

QList<ProgrammeMovement> programmeMovementsFromState(const QCborValue &value) {
    QList<ProgrammeMovement> movements;
    if (!value.isArray()) {
        return movements;
    }
    for (const QCborValue &entry : value.toArray()) {
        if (!entry.isMap()) {
            continue;
        }
        // ProgrammeMovement reads QJsonObject and not CBOR, hence the conversion; entries it
        // cannot read are left out.
        if (const auto movement = ProgrammeMovement::fromJson(entry.toMap().toJsonObject())) {
            movements << *movement;
        }
    }
    return movements;
}

// Uses a reader of its own, so a wrong kind of boolean costs just this row, whereas in
// decodeProgrammeState it costs the whole document.
std::optional<PlannerItem> plannerItemFromStateJson(const QCborValue &object) {
    PlannerDocumentReader reader;
    auto row = readPlannerRow(object, reader);
    if (reader.broken) {
        return std::nullopt;
    }
    return row;
}

std::optional<QList<PlannerColumn>> plannerColumnsFromState(const QCborValue &value) {
    return plannerColumnListFromState(value, true);
}

// Repeats are kept, so callers cannot count on each column appearing once.
std::optional<QList<PlannerColumn>> plannerColumnOrderFromState(const QCborValue &value) {
    return plannerColumnListFromState(value, false);
}

// Two keys can name one column, such as "Task" and "task", because names are read without regard
// to case. The later width then replaces the earlier one, but the entry keeps its first place.
QList<QPair<PlannerColumn, double>> plannerColumnWidthsFromState(const QCborValue &value) {
    QList<QPair<PlannerColumn, double>> widths;
    if (!value.isMap()) {
        return widths;
    }
    const QCborMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto column = plannerColumnFromName(rows::textForm(it.key()).value_or(QString()));
        const auto width = stateNumber(it.value());
        if (!column || !width) {
            continue;
        }
        bool replaced = false;
        for (auto &entry : widths) {
            if (entry.first == *column) {
                entry.second = *width;
                replaced = true;
            }
        }
        if (!replaced) {
            widths << qMakePair(*column, *width);
        }
    }
    return widths;
}

QCborMap tradeStyleToJson(const TradeStyle &style) {
    QCborMap map;
    map.insert(QStringLiteral("name"), style.name);
    // Widened so that the stored number is positive: 0xFF1E88E5 is written as 4280191205, and
    // colorFromState takes the same 32 bits back.
    map.insert(QStringLiteral("color"), qint64(style.color));
    map.insert(QStringLiteral("pattern"), patternName(style.pattern));
    return map;
}

QCborMap nonWorkingPeriodToJson(const NonWorkingPeriod &period) {
    QCborMap map;
    map.insert(QStringLiteral("startDate"), programmeStateDateText(period.startDate));
    map.insert(QStringLiteral("endDate"), programmeStateDateText(period.endDate));
    map.insert(QStringLiteral("reason"), period.reason);
    return map;
}

// Every member is put in, even when it has no value, so rows keep the same shape. Enums are stored
// as words, not numbers, which leaves their values free to change without touching saved rows.
QCborMap plannerItemToJson(const PlannerItem &row) {
    QCborMap map;
    map.insert(QStringLiteral("id"), row.id);
    map.insert(QStringLiteral("name"), row.name);
    map.insert(QStringLiteral("trade"), row.trade);
    map.insert(QStringLiteral("type"), itemTypeName(row.type));
    map.insert(QStringLiteral("startDate"), programmeStateDateText(row.startDate));
    map.insert(QStringLiteral("endDate"), programmeStateDateText(row.endDate));
    map.insert(QStringLiteral("baselineStartDate"), programmeStateDateText(row.baselineStartDate));
    map.insert(QStringLiteral("baselineEndDate"), programmeStateDateText(row.baselineEndDate));
    map.insert(QStringLiteral("actual"), row.actual);
    map.insert(QStringLiteral("order"), row.order);
    map.insert(QStringLiteral("color"), qint64(row.color));
    map.insert(QStringLiteral("pattern"), patternName(row.pattern));
    map.insert(QStringLiteral("sectionId"), optionalStateInteger(row.sectionId));
    map.insert(QStringLiteral("critical"), row.critical);
    map.insert(QStringLiteral("plannedOverride"),
               row.plannedOverride ? QCborValue(qint64(*row.plannedOverride)) : QCborValue());
    QCborArray segments;
    for (const TaskSegment &segment : row.segments) {
        QCborMap entry;
        entry.insert(QStringLiteral("startDate"), programmeStateDateText(segment.startDate));
        entry.insert(QStringLiteral("endDate"), programmeStateDateText(segment.endDate));
        entry.insert(QStringLiteral("label"), segment.label);
        segments.append(entry);
    }
    map.insert(QStringLiteral("segments"), segments);
    QCborArray links;
    for (const TaskDependency &link : row.dependencies) {
        QCborMap entry;
        entry.insert(QStringLiteral("predecessorId"), link.predecessorId);
        entry.insert(QStringLiteral("type"), dependencyTypeName(link.type));
        entry.insert(QStringLiteral("lagDays"), link.lagDays);
        entry.insert(QStringLiteral("predecessorSegmentIndex"),
                     link.predecessorSegmentIndex ? QCborValue(*link.predecessorSegmentIndex) : QCborValue());
        entry.insert(QStringLiteral("successorSegmentIndex"),
                     link.successorSegmentIndex ? QCborValue(*link.successorSegmentIndex) : QCborValue());
        links.append(entry);
    }
    map.insert(QStringLiteral("dependencies"), links);
    return map;
}

// Members are inserted in the order in which programmeStateText writes them. A new member belongs
// in both functions, and in decodeProgrammeState if it is to be read back.
QCborMap programmeStateToJson(const PlannerProgramme &programme) {
    QCborMap map;
    // Always 1, here and in the text form; decodeProgrammeState does not look at it.
    map.insert(QStringLiteral("version"), 1);
    map.insert(QStringLiteral("projectName"), programme.projectName);
    map.insert(QStringLiteral("projectAddress"), programme.projectAddress);
    map.insert(QStringLiteral("revision"), programme.revision);
    map.insert(QStringLiteral("selectedTrade"), programme.selectedTrade);
    map.insert(QStringLiteral("workingWeekDays"), programme.workingWeekDays);
    map.insert(QStringLiteral("workBankHolidays"), programme.workBankHolidays);
    map.insert(QStringLiteral("showCritical"), programme.showCritical);
    map.insert(QStringLiteral("showBaseline"), programme.showBaseline);
    map.insert(QStringLiteral("plannerMode"), plannerModeName(programme.plannerMode));
    map.insert(QStringLiteral("compactTimeline"), programme.compactTimeline);
    map.insert(QStringLiteral("selectedSummaryId"), optionalStateInteger(programme.selectedSummaryId));
    map.insert(QStringLiteral("selectedSummaryFilterId"), optionalStateInteger(programme.selectedSummaryFilterId));
    map.insert(QStringLiteral("startOnSiteAnchorItemId"), optionalStateInteger(programme.startOnSiteAnchorItemId));
    map.insert(QStringLiteral("visibleColumns"), plannerColumnArray(programme.visibleColumns));
    map.insert(QStringLiteral("columnOrder"), plannerColumnArray(programme.columnOrder));
    QCborMap widths;
    for (const auto &[column, width] : programme.columnWidths) {
        widths.insert(plannerColumnName(column), QCborValue(width));
    }
    map.insert(QStringLiteral("columnWidths"), widths);
    QCborArray collapsed;
    for (const qint64 id : programme.collapsedSummaryIds) {
        collapsed.append(id);
    }
    map.insert(QStringLiteral("collapsedSummaryIds"), collapsed);
    QCborArray extraDates;
    for (const QDate &date : programme.extraWorkingDates) {
        extraDates.append(programmeStateDateText(date));
    }
    map.insert(QStringLiteral("extraWorkingDates"), extraDates);
    QCborArray periods;
    for (const NonWorkingPeriod &period : programme.nonWorkingPeriods) {
        periods.append(nonWorkingPeriodToJson(period));
    }
    map.insert(QStringLiteral("nonWorkingPeriods"), periods);
    QCborArray trades;
    for (const TradeStyle &style : programme.trades) {
        trades.append(tradeStyleToJson(style));
    }
    map.insert(QStringLiteral("trades"), trades);
    QCborArray tasks;
    for (const PlannerItem &row : programme.tasks) {
        tasks.append(plannerItemToJson(row));
    }
    map.insert(QStringLiteral("tasks"), tasks);
    QCborArray movements;
    for (const ProgrammeMovement &movement : programme.programmeMovements) {
        // Movements make their own JSON, which is converted to CBOR here so that the whole
        // document is one kind of value.
        movements.append(QCborValue::fromJsonValue(movement.toJson()));
    }
    map.insert(QStringLiteral("programmeMovements"), movements);
    map.insert(QStringLiteral("nextId"), programme.nextId);
    return map;
}

// Writes the same document as programmeStateToJson without building a map for each row. Periods,
// trades, widths and movements still go through small maps and kindedJsonText.
QString programmeStateText(const PlannerProgramme &programme) {
    PlannerStateTextWriter w;
    // An estimate of 420 bytes a row plus 1024 for the rest, so 100 rows reserve 43,024 bytes. It
    // only saves regrowing the buffer; longer text still fits.
    w.out.reserve(1024 + programme.tasks.size() * 420);
    w.out += '{';
    w.key("version");
    w.integer(1);
    w.nextKey("projectName");
    w.text(programme.projectName);
    w.nextKey("projectAddress");
    w.text(programme.projectAddress);
    w.nextKey("revision");
    w.text(programme.revision);
    w.nextKey("selectedTrade");
    w.text(programme.selectedTrade);
    w.nextKey("workingWeekDays");
    w.integer(programme.workingWeekDays);
    w.nextKey("workBankHolidays");
    w.boolean(programme.workBankHolidays);
    w.nextKey("showCritical");
    w.boolean(programme.showCritical);
    w.nextKey("showBaseline");
    w.boolean(programme.showBaseline);
    w.nextKey("plannerMode");
    w.text(plannerModeName(programme.plannerMode));
    w.nextKey("compactTimeline");
    w.boolean(programme.compactTimeline);
    w.nextKey("selectedSummaryId");
    w.nullableInteger(programme.selectedSummaryId);
    w.nextKey("selectedSummaryFilterId");
    w.nullableInteger(programme.selectedSummaryFilterId);
    w.nextKey("startOnSiteAnchorItemId");
    w.nullableInteger(programme.startOnSiteAnchorItemId);
    // This comma parts the anchor id from the columns, which is why the next name is written with
    // key.
    w.out += ',';
    const auto columnName = [&w](PlannerColumn column) { w.text(plannerColumnName(column)); };
    w.key("visibleColumns");
    writeStateList(w, programme.visibleColumns, columnName);
    w.nextKey("columnOrder");
    writeStateList(w, programme.columnOrder, columnName);
    w.nextKey("columnWidths");
    QCborMap widths;
    for (const auto &[column, width] : programme.columnWidths) {
        widths.insert(plannerColumnName(column), QCborValue(width));
    }
    // Widths are reals, and handing them to the kinded writer gives their digits the same form as
    // on the map route.
    w.raw(kindedJsonText(widths));
    w.nextKey("collapsedSummaryIds");
    writeStateList(w, programme.collapsedSummaryIds, [&w](qint64 id) { w.integer(id); });
    w.nextKey("extraWorkingDates");
    writeStateList(w, programme.extraWorkingDates, [&w](const QDate &date) { w.date(date); });
    w.nextKey("nonWorkingPeriods");
    writeStateList(w, programme.nonWorkingPeriods,
                   [&w](const NonWorkingPeriod &period) { w.raw(kindedJsonText(nonWorkingPeriodToJson(period))); });
    w.nextKey("trades");
    writeStateList(w, programme.trades,
                   [&w](const TradeStyle &style) { w.raw(kindedJsonText(tradeStyleToJson(style))); });
    w.nextKey("tasks");
    writeStateList(w, programme.tasks, [&w](const PlannerItem &row) { writePlannerRow(w, row); });
    w.nextKey("programmeMovements");
    writeStateList(w, programme.programmeMovements, [&w](const ProgrammeMovement &movement) {
        w.raw(kindedJsonText(QCborValue::fromJsonValue(movement.toJson())));
    });
    w.nextKey("nextId");
    w.integer(programme.nextId);
    w.out += '}';
    return QString::fromUtf8(w.out);
}

// Answers nothing for absent, blank or unusable text. In the result a single value that was
// missing or unreadable is empty, which lets the caller choose its own default.
std::optional<SavedProgrammeState> decodeProgrammeState(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const auto parsed = parseKindedJson(text->toUtf8());
    if (!parsed || !parsed->isMap()) {
        return std::nullopt;
    }
    const QCborMap document = parsed->toMap();
    PlannerDocumentReader reader;
    SavedProgrammeState saved;
    const QCborValue tasks = documentMember(document, "tasks");
    // A document without a task array is refused before the other members are read.
    if (!tasks.isArray()) {
        return std::nullopt;
    }
    for (const QCborValue &entry : tasks.toArray()) {
        if (auto row = readPlannerRow(entry, reader)) {
            saved.tasks << *row;
        }
    }
    // One readable row is enough to keep the document, and bad rows beside it are dropped. If none
    // can be read, the document counts as unusable and not as an empty programme.
    if (saved.tasks.isEmpty()) {
        return std::nullopt;
    }
    const QCborValue trades = documentMember(document, "trades");
    if (trades.isArray()) {
        for (const QCborValue &entry : trades.toArray()) {
            if (const auto style = tradeStyleFromStateJson(entry)) {
                saved.trades << *style;
            }
        }
    }
    saved.projectName = rows::textForm(documentMember(document, "projectName"));
    saved.projectAddress = rows::textForm(documentMember(document, "projectAddress"));
    saved.revision = rows::textForm(documentMember(document, "revision"));
    saved.selectedTrade = rows::textForm(documentMember(document, "selectedTrade"));
    saved.workingWeekDays = intFromState(documentMember(document, "workingWeekDays"));
    saved.workBankHolidays = reader.boolean(documentMember(document, "workBankHolidays"));
    saved.showCritical = reader.boolean(documentMember(document, "showCritical"));
    saved.showBaseline = reader.boolean(documentMember(document, "showBaseline"));
    saved.plannerMode =
        plannerModeFromName(rows::textForm(documentMember(document, "plannerMode")).value_or(QString()));
    saved.compactTimeline = reader.boolean(documentMember(document, "compactTimeline"));
    saved.selectedSummaryId = intFromState(documentMember(document, "selectedSummaryId"));
    saved.selectedSummaryFilterId = intFromState(documentMember(document, "selectedSummaryFilterId"));
    saved.startOnSiteAnchorItemId = intFromState(documentMember(document, "startOnSiteAnchorItemId"));
    // Both column lists are empty optionals when no name is recognised, unlike the lists below,
    // which simply come back without entries.
    saved.visibleColumns = plannerColumnsFromState(documentMember(document, "visibleColumns"));
    saved.columnOrder = plannerColumnOrderFromState(documentMember(document, "columnOrder"));
    saved.columnWidths = plannerColumnWidthsFromState(documentMember(document, "columnWidths"));
    saved.collapsedSummaryIds = intSetFromState(documentMember(document, "collapsedSummaryIds"));
    saved.extraWorkingDates = dateSetFromState(documentMember(document, "extraWorkingDates"));
    saved.nonWorkingPeriods = nonWorkingPeriodsFromState(documentMember(document, "nonWorkingPeriods"));
    saved.programmeMovements = programmeMovementsFromState(documentMember(document, "programmeMovements"));
    saved.nextId = intFromState(documentMember(document, "nextId"));
    // Tested at the very end, because the flag may have been set by a row's critical member or by
    // one of the switches above.
    if (reader.broken) {
        return std::nullopt;
    }
    return saved;
}

// Equal texts, or two absent ones, are the same without parsing. Otherwise both must parse, and
// their canonical forms are compared, so texts written differently can still match.
bool sameProgrammeJson(const std::optional<QString> &a, const std::optional<QString> &b) {
    if (a == b) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    const auto left = parseKindedJson(a->toUtf8());
    const auto right = parseKindedJson(b->toUtf8());
    // Text that cannot be parsed equals only an identical text, which was already caught at the
    // top.
    if (!left || !right) {
        return false;
    }
    return canonicalJson(*left) == canonicalJson(*right);
}

} // namespace pellorin
