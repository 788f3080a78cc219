/*
 * Reads and edits a stored programme state while keeping it as the JSON it came in, so keys that
 * nothing here touches survive to text(). Documents enter through fromText or
 * parseProgrammeStateText, and rows, segments and links are handed out as wrappers around their
 * own JSON objects. A row is addressed by its position in the stored list, counting entries that
 * aren't objects, and rowAt, setRowActual and moveRowDates expect that same number. The edits to
 * tasks go through psdEditTaskList, which takes the list out of the document and puts it back.
 */
#include "model/programme/domain/programme_state_document.h"

#include "core/values/tolerant_json.h"
#include "model/programme/domain/programme_display_text.h"
#include "model/programme/domain/programme_progress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pellorin {

namespace {

const QLatin1StringView psdTasksKey("tasks");
const QLatin1StringView psdMovementsKey("programmeMovements");
const QLatin1StringView psdStartDateKey("startDate");
const QLatin1StringView psdEndDateKey("endDate");
const QLatin1StringView psdSegmentsKey("segments");

// A missing key arrives as an undefined value and a stored null as null, so the two are still
// distinct when the wrapper is made.
ProgrammeStateValue psdMember(const QJsonObject &map, const char *key) {
    return ProgrammeStateValue(map.value(QLatin1StringView(key)));
}

// Anything but an array gives an empty list, and entries that aren't objects are dropped. An index
// into the result can therefore be lower than the index in the stored array.
template<typename Part>
QList<Part> psdMapEntries(const QJsonValue &value) {
    QList<Part> parts;
    if (!value.isArray()) {
        return parts;
    }
    const QJsonArray entries = value.toArray();
    parts.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (entry.isObject()) {
            parts.append(Part(entry.toObject()));
        }
    }
    return parts;
}

} // namespace

ProgrammeStateValue ProgrammeStateSegment::startDate() const { return psdMember(m_stored, "startDate"); }
ProgrammeStateValue ProgrammeStateSegment::endDate() const { return psdMember(m_stored, "endDate"); }
ProgrammeStateValue ProgrammeStateSegment::label() const { return psdMember(m_stored, "label"); }
// The snake_case spellings have accessors of their own. Neither spelling falls back to the other,
// so a caller that accepts both has to ask for both.
ProgrammeStateValue ProgrammeStateSegment::legacyStartDate() const { return psdMember(m_stored, "start_date"); }
ProgrammeStateValue ProgrammeStateSegment::legacyEndDate() const { return psdMember(m_stored, "end_date"); }

ProgrammeStateValue ProgrammeStateLink::predecessorId() const { return psdMember(m_stored, "predecessorId"); }
ProgrammeStateValue ProgrammeStateLink::type() const { return psdMember(m_stored, "type"); }
ProgrammeStateValue ProgrammeStateLink::lagDays() const { return psdMember(m_stored, "lagDays"); }
ProgrammeStateValue ProgrammeStateLink::predecessorSegmentIndex() const {
    return psdMember(m_stored, "predecessorSegmentIndex");
}
ProgrammeStateValue ProgrammeStateLink::successorSegmentIndex() const {
    return psdMember(m_stored, "successorSegmentIndex");
}
ProgrammeStateValue ProgrammeStateLink::legacyPredecessorId() const { return psdMember(m_stored, "predecessor_id"); }
ProgrammeStateValue ProgrammeStateLink::legacyLagDays() const { return psdMember(m_stored, "lag_days"); }

// Tests for the key alone, so an id stored as null still counts as having one.
bool ProgrammeStateRow::hasId() const { return m_stored.contains(QLatin1StringView("id")); }
ProgrammeStateValue ProgrammeStateRow::id() const { return psdMember(m_stored, "id"); }
ProgrammeStateValue ProgrammeStateRow::name() const { return psdMember(m_stored, "name"); }
ProgrammeStateValue ProgrammeStateRow::type() const { return psdMember(m_stored, "type"); }
ProgrammeStateValue ProgrammeStateRow::trade() const { return psdMember(m_stored, "trade"); }
ProgrammeStateValue ProgrammeStateRow::startDate() const { return psdMember(m_stored, "startDate"); }
ProgrammeStateValue ProgrammeStateRow::endDate() const { return psdMember(m_stored, "endDate"); }
ProgrammeStateValue ProgrammeStateRow::baselineStartDate() const { return psdMember(m_stored, "baselineStartDate"); }
ProgrammeStateValue ProgrammeStateRow::baselineEndDate() const { return psdMember(m_stored, "baselineEndDate"); }
ProgrammeStateValue ProgrammeStateRow::actual() const { return psdMember(m_stored, "actual"); }
ProgrammeStateValue ProgrammeStateRow::order() const { return psdMember(m_stored, "order"); }
ProgrammeStateValue ProgrammeStateRow::color() const { return psdMember(m_stored, "color"); }
ProgrammeStateValue ProgrammeStateRow::pattern() const { return psdMember(m_stored, "pattern"); }
ProgrammeStateValue ProgrammeStateRow::sectionId() const { return psdMember(m_stored, "sectionId"); }
ProgrammeStateValue ProgrammeStateRow::critical() const { return psdMember(m_stored, "critical"); }
ProgrammeStateValue ProgrammeStateRow::plannedOverride() const { return psdMember(m_stored, "plannedOverride"); }
ProgrammeStateValue ProgrammeStateRow::sectionName() const { return psdMember(m_stored, "sectionName"); }
ProgrammeStateValue ProgrammeStateRow::notes() const { return psdMember(m_stored, "notes"); }
ProgrammeStateValue ProgrammeStateRow::legacyType() const { return psdMember(m_stored, "task_type"); }
ProgrammeStateValue ProgrammeStateRow::legacyStartDate() const { return psdMember(m_stored, "start_date"); }
ProgrammeStateValue ProgrammeStateRow::legacyEndDate() const { return psdMember(m_stored, "end_date"); }

// Takes the first spelling whose value isn't absent and returns it in its stored form. This
// differs from displayName, which moves on to the next spelling when the display text is empty, so
// the two can pick different keys for the same row.
ProgrammeStateValue ProgrammeStateRow::nameValue() const {
    for (const char *key : {"name", "task_name", "taskName"}) {
        const ProgrammeStateValue value = psdMember(m_stored, key);
        if (!value.isAbsent()) {
            return value;
        }
    }
    return ProgrammeStateValue();
}

QString ProgrammeStateRow::displayName() const {
    for (const char *key : {"name", "task_name", "taskName"}) {
        const QString name = psdMember(m_stored, key).displayText();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QString();
}

QList<ProgrammeStateSegment> ProgrammeStateRow::segments() const {
    return psdMapEntries<ProgrammeStateSegment>(m_stored.value(psdSegmentsKey));
}

QList<ProgrammeStateLink> ProgrammeStateRow::dependencies() const {
    return psdMapEntries<ProgrammeStateLink>(m_stored.value(QLatin1StringView("dependencies")));
}

int ProgrammeStateRow::plannedProgressAsOf(const QDate &asOf, const ProgrammeWorkingDayTest &isWorkingDay) const {
    return programmePlannedProgressFromStateRow(m_stored, asOf, isWorkingDay);
}

// No text, blank text and text that doesn't parse to an object all give none.
// parseProgrammeStateText is the one to use when the parser's message is needed.
std::optional<ProgrammeStateDocument> ProgrammeStateDocument::fromText(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    std::optional<QJsonObject> parsed = parseJsonObject(*text);
    if (!parsed) {
        return std::nullopt;
    }
    return ProgrammeStateDocument(std::move(*parsed));
}

// Tells an empty list from a missing or malformed one, which rows() can't do because it returns no
// rows in each case.
bool ProgrammeStateDocument::hasTaskList() const { return m_stored.value(psdTasksKey).isArray(); }

QList<ProgrammeStateRow> ProgrammeStateDocument::rows() const {
    QList<ProgrammeStateRow> rows;
    const QJsonValue tasks = m_stored.value(psdTasksKey);
    if (!tasks.isArray()) {
        return rows;
    }
    const QJsonArray entries = tasks.toArray();
    rows.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        if (entry.isObject()) {
            // Stores the index in the document, not in the result. For a list of null followed by
            // one object, the only row returned has position 1, and 1 is what the edit methods
            // need to find it.
            rows.append(ProgrammeStateRow(entry.toObject(), i));
        }
    }
    return rows;
}

// None for a position outside the list and for an entry that isn't an object.
std::optional<ProgrammeStateRow> ProgrammeStateDocument::rowAt(qsizetype position) const {
    const QJsonValue tasks = m_stored.value(psdTasksKey);
    if (!tasks.isArray() || position < 0 || position >= tasks.toArray().size()) {
        return std::nullopt;
    }
    const QJsonValue entry = tasks.toArray().at(position);
    if (!entry.isObject()) {
        return std::nullopt;
    }
    return ProgrammeStateRow(entry.toObject(), position);
}

ProgrammeWorkingCalendar ProgrammeStateDocument::calendar() const {
    return ProgrammeWorkingCalendar::fromStateObject(m_stored);
}

QStringList ProgrammeStateDocument::movementIds() const {
    QStringList ids;
    for (const auto array = m_stored.value(psdMovementsKey).toArray(); const QJsonValue &entry : array) {
        if (entry.isObject()) {
            // A movement without a readable id still adds an empty string, so the result has one
            // entry for each stored movement object.
            ids << psdMember(entry.toObject(), "id").text().value_or(QString());
        }
    }
    return ids;
}

namespace {

// Edits the list of rows in place: taken out of the document first, so that it is not copied.
template<typename Edit>
void psdEditTaskList(QJsonObject &document, Edit edit) {
    // Taking removes the key, so a value that isn't a list is put back unchanged below, and a key
    // that was missing stays missing.
    QJsonValue taken = document.take(psdTasksKey);
    if (!taken.isArray()) {
        if (!taken.isUndefined()) {
            document.insert(psdTasksKey, taken);
        }
        return;
    }
    QJsonArray tasks = taken.toArray();
    // Drops the second reference to the shared array data. While it existed, the first change made
    // by the edit would copy the array, which taking it out was meant to avoid.
    taken = QJsonValue();
    // The document has no task list until this returns. An edit must work on the array it is
    // given, not on the document's rows, and must not throw, because the list would then not be
    // put back.
    edit(tasks);
    document.insert(psdTasksKey, tasks);
}

} // namespace

void ProgrammeStateDocument::setRowActual(qsizetype position, int actual) {
    psdEditTaskList(m_stored, [&](QJsonArray &tasks) {
        // A position that doesn't lead to an object leaves the list as it was.
        if (position < 0 || position >= tasks.size() || !tasks.at(position).isObject()) {
            return;
        }
        // This is a copy of the entry, so the changed row has to be written back with replace.
        QJsonObject row = tasks.at(position).toObject();
        row.insert(QLatin1StringView("actual"), actual);
        tasks.replace(position, row);
    });
}

void ProgrammeStateDocument::moveRowDates(qsizetype position, const QDate &start, const QDate &end) {
    const std::optional<ProgrammeStateRow> current = rowAt(position);
    if (!current) {
        return;
    }
    // Moved apart from the document, so that a refused move leaves it as it was.
    QJsonObject moved = current->stored();
    moveProgrammeStateRowDates(moved, start, end);
    // The position needs no second check: rowAt found an object there, and the document hasn't
    // changed since.
    psdEditTaskList(m_stored, [&](QJsonArray &tasks) { tasks.replace(position, moved); });
}

// Rebuilds the list with the stored movements first and the new ones after them. Stored entries
// that aren't objects are lost on the way: an object followed by the number 3, plus one new
// movement, gives two entries. The key is written even when there is nothing to add, so a missing
// list becomes an empty one.
void ProgrammeStateDocument::appendMovements(const QList<ProgrammeMovement> &movements) {
    QJsonArray kept;
    for (const auto array = m_stored.value(psdMovementsKey).toArray(); const QJsonValue &entry : array) {
        if (entry.isObject()) {
            kept.append(entry);
        }
    }
    for (const ProgrammeMovement &movement : movements) {
        kept.append(movement.toJson());
    }
    m_stored.insert(psdMovementsKey, kept);
}

// Calls rewrite for the four dates of each task and the two of each segment, in their camelCase
// spelling only. No result leaves the value as it is. A missing date is passed on as an undefined
// value, so a callback that returns text for it adds the key.
void ProgrammeStateDocument::rewriteTaskDates(
    const std::function<std::optional<QString>(const ProgrammeStateValue &)> &rewrite) {
    const auto rewriteIn = [&rewrite](QJsonObject &object, std::initializer_list<QLatin1StringView> keys) {
        for (const QLatin1StringView key : keys) {
            if (const std::optional<QString> written = rewrite(ProgrammeStateValue(object.value(key)))) {
                object.insert(key, *written);
            }
        }
    };
    psdEditTaskList(m_stored, [&](QJsonArray &tasks) {
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (!tasks.at(i).isObject()) {
                // Entries that aren't objects are passed over but stay in the list, so the
                // positions of the other rows don't shift.
                continue;
            }
            QJsonObject task = tasks.at(i).toObject();
            rewriteIn(task, {psdStartDateKey, psdEndDateKey, QLatin1StringView("baselineStartDate"),
                             QLatin1StringView("baselineEndDate")});
            const QJsonValue segmentsValue = task.value(psdSegmentsKey);
            if (segmentsValue.isArray()) {
                // The array, like each object inside it, is a copy. Changes therefore have to be
                // written back from the inside out: segment into segments, segments into task,
                // task into the list.
                QJsonArray segments = segmentsValue.toArray();
                for (qsizetype j = 0; j < segments.size(); ++j) {
                    if (!segments.at(j).isObject()) {
                        continue;
                    }
                    QJsonObject segment = segments.at(j).toObject();
                    rewriteIn(segment, {psdStartDateKey, psdEndDateKey});
                    segments.replace(j, segment);
                }
                task.insert(psdSegmentsKey, segments);
            }
            tasks.replace(i, task);
        }
    });
}

// Compact form, so the spacing of the text that was read isn't kept.
QString ProgrammeStateDocument::text() const {
    return QString::fromUtf8(QJsonDocument(m_stored).toJson(QJsonDocument::Compact));
}

// There are three outcomes: a document, a parser message, or neither. The last is for valid JSON
// that isn't an object, such as a list, so a caller can't take a missing message as success and
// has to check the document itself.
ProgrammeStateParse parseProgrammeStateText(const QString &text) {
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return {std::nullopt, error.errorString()};
    }
    if (!parsed.isObject()) {
        return {std::nullopt, std::nullopt};
    }
    return {ProgrammeStateDocument(parsed.object()), std::nullopt};
}

} // namespace pellorin
