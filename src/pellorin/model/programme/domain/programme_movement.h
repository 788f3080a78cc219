#pragma once

#include "core/values/instant.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// A recorded change of one programme row's dates: by how many calendar days its start and finish
// moved, why, and when. Kept in the programme state document under "programmeMovements".
struct ProgrammeMovement {
    QString id;
    qint64 taskId = 0;
    QString taskName;
    QString trade;
    QDate oldStartDate;
    QDate oldEndDate;
    QDate newStartDate;
    QDate newEndDate;
    qint64 startDeltaDays = 0;  // positive: later
    qint64 finishDeltaDays = 0; // positive: later
    QString reason;
    Instant changedAt;

    // None unless the map holds an id, a task id, a task name, four dates and the time of change.
    static std::optional<ProgrammeMovement> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // "Delayed", "Brought forward" or "Date adjusted".
    QString movementType() const;
    // The type with the size of the move: "Delayed by 5 days", "Brought forward by 1 day".
    QString movementLabel() const;
    // Whether the calendar day of `changedAt` lies from `from` to `to`, both included. A time read
    // from its stored UTC text gives its UTC day.
    bool changedWithin(const QDate &from, const QDate &to) const;

    bool operator==(const ProgrammeMovement &) const = default;
};

// The movements of a programme state document in stored order; invalid entries and broken
// documents give none.
QList<ProgrammeMovement> programmeMovementsFromStateJson(const std::optional<QString> &stateJson);

} // namespace pellorin
