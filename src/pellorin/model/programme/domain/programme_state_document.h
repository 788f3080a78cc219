#pragma once

#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_state_values.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin {

// A saved programme state document as every reader outside the planner sees it: the one place that
// knows its keys. The planner writes it (programmeStateText) and reads it strictly
// (decodeProgrammeState); peers, older copies and imports write it loosely, and each screen that
// reads it has always read it in its own forgiving way. So the document and its parts here are
// views of what is stored: each part is named, each value comes as a ProgrammeStateValue read by
// the rule its reader has always used, and nothing is dropped, so that an edit writes back every
// key it does not change as it was (peers and older copies read the same text).
//
// The keys some writers use instead of the planner's ("task_name", "start_date", ...) are read
// through the `legacy` accessors; a missing key reads as a missing value.

// One split bar of a row: a map entry of the row's "segments".
class ProgrammeStateSegment {
public:
    ProgrammeStateSegment() = default;
    explicit ProgrammeStateSegment(QJsonObject stored) : m_stored(std::move(stored)) { }

    ProgrammeStateValue startDate() const;
    ProgrammeStateValue endDate() const;
    ProgrammeStateValue label() const;
    // "start_date" and "end_date", as the programme task rows name them.
    ProgrammeStateValue legacyStartDate() const;
    ProgrammeStateValue legacyEndDate() const;

    const QJsonObject &stored() const { return m_stored; }

private:
    QJsonObject m_stored;
};

// One link to a predecessor: a map entry of the row's "dependencies".
class ProgrammeStateLink {
public:
    ProgrammeStateLink() = default;
    explicit ProgrammeStateLink(QJsonObject stored) : m_stored(std::move(stored)) { }

    ProgrammeStateValue predecessorId() const;
    ProgrammeStateValue type() const;
    ProgrammeStateValue lagDays() const;
    ProgrammeStateValue predecessorSegmentIndex() const;
    ProgrammeStateValue successorSegmentIndex() const;
    // "predecessor_id" and "lag_days", as the programme task rows name them.
    ProgrammeStateValue legacyPredecessorId() const;
    ProgrammeStateValue legacyLagDays() const;

    const QJsonObject &stored() const { return m_stored; }

private:
    QJsonObject m_stored;
};

// One row of the programme (a section, task or milestone): a map entry of the document's "tasks".
class ProgrammeStateRow {
public:
    ProgrammeStateRow() = default;
    ProgrammeStateRow(QJsonObject stored, qsizetype position) : m_stored(std::move(stored)), m_position(position) { }

    // Its place in "tasks", entries that are not maps counted.
    qsizetype position() const { return m_position; }

    // Whether the row has an "id" key at all (null counts).
    bool hasId() const;
    ProgrammeStateValue id() const;
    ProgrammeStateValue name() const;
    ProgrammeStateValue type() const;
    ProgrammeStateValue trade() const;
    ProgrammeStateValue startDate() const;
    ProgrammeStateValue endDate() const;
    ProgrammeStateValue baselineStartDate() const;
    ProgrammeStateValue baselineEndDate() const;
    ProgrammeStateValue actual() const; // percent complete
    ProgrammeStateValue order() const;
    ProgrammeStateValue color() const;
    ProgrammeStateValue pattern() const;
    ProgrammeStateValue sectionId() const;
    ProgrammeStateValue critical() const;
    ProgrammeStateValue plannedOverride() const;
    // Not written by the planner: some copies name a row's section or carry notes.
    ProgrammeStateValue sectionName() const;
    ProgrammeStateValue notes() const;
    // "task_type", "start_date" and "end_date", as the programme task rows name them.
    ProgrammeStateValue legacyType() const;
    ProgrammeStateValue legacyStartDate() const;
    ProgrammeStateValue legacyEndDate() const;

    // The first of "name", "task_name" and "taskName" that holds a value (neither missing nor
    // null); a missing value when none does.
    ProgrammeStateValue nameValue() const;
    // The first of those whose display text is not empty; empty when none is.
    QString displayName() const;

    // The map entries of "segments" and of "dependencies" in stored order; none when the key holds
    // no list.
    QList<ProgrammeStateSegment> segments() const;
    QList<ProgrammeStateLink> dependencies() const;

    // The planned percentage as of the day (programmePlannedProgressFromStateRow).
    int plannedProgressAsOf(const QDate &asOf, const ProgrammeWorkingDayTest &isWorkingDay) const;

    const QJsonObject &stored() const { return m_stored; }

private:
    QJsonObject m_stored;
    qsizetype m_position = 0;
};

// The whole document. Reading never fails; the edits change only what they name.
class ProgrammeStateDocument {
public:
    ProgrammeStateDocument() = default;
    explicit ProgrammeStateDocument(QJsonObject stored) : m_stored(std::move(stored)) { }

    // The document a stored text holds; none for no text, blank text, text that is not JSON and
    // JSON that is not a map.
    static std::optional<ProgrammeStateDocument> fromText(const std::optional<QString> &text);

    // Whether "tasks" holds a list. Most readers take a document without one for no programme.
    bool hasTaskList() const;
    // The map entries of "tasks" in stored order; none without a list.
    QList<ProgrammeStateRow> rows() const;
    // The current map entry at a place of "tasks"; none when there is none.
    std::optional<ProgrammeStateRow> rowAt(qsizetype position) const;
    // The working calendar ("workingWeekDays", "workBankHolidays", "extraWorkingDates",
    // "nonWorkingPeriods"; ProgrammeWorkingCalendar::fromStateObject).
    ProgrammeWorkingCalendar calendar() const;
    // The text of the "id" of each map entry of "programmeMovements" ("" without one), in order.
    QStringList movementIds() const;

    // The row's "actual"; nothing happens when no map row is at the place.
    void setRowActual(qsizetype position, int actual);
    // The row moved to new dates, its split bars with its start (moveProgrammeStateRowDates).
    // Throws AppError, changing nothing, when a split row's two ends would move differently.
    void moveRowDates(qsizetype position, const QDate &start, const QDate &end);
    // "programmeMovements" becomes its map entries (anything else in it is dropped, and a key
    // holding no list starts empty) followed by the movements.
    void appendMovements(const QList<ProgrammeMovement> &movements);
    // Each task date (a row's "startDate", "endDate", "baselineStartDate" and "baselineEndDate", and
    // each split bar's "startDate" and "endDate") replaced by the text `rewrite` gives for it; a
    // date it gives none for stays as it is.
    void rewriteTaskDates(const std::function<std::optional<QString>(const ProgrammeStateValue &)> &rewrite);

    // Compact JSON text of the document, keys in the order Qt's JSON writer sorts them: what the
    // app writes back after an edit.
    QString text() const;
    const QJsonObject &stored() const { return m_stored; }

private:
    QJsonObject m_stored;
};

// What a stored text holds where text that is not JSON is an error to report: the document, or
// none when the JSON is not a map, or the JSON parser's message.
struct ProgrammeStateParse {
    std::optional<ProgrammeStateDocument> document;
    std::optional<QString> jsonError;
};
ProgrammeStateParse parseProgrammeStateText(const QString &text);

} // namespace pellorin
