/*
 * Reads and writes the recorded date changes of programme rows and words them for display. Reading
 * goes from the document text to its movement list and then entry by entry through the JSON
 * reader, whose keys must stay the same as the writer's. The labels and the type rest on the two
 * day shifts held in the movement, not on its dates, so those shifts have to be filled in before
 * either is asked for.
 */
#include "model/programme/domain/programme_movement.h"

#include "core/values/calendar.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/programme_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace pellorin {

namespace {

std::optional<QDate> movementDate(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return parseDateOnly(rows::textForm(value).value_or(QString()));
}

} // namespace

std::optional<ProgrammeMovement> ProgrammeMovement::fromJson(const QJsonObject &json) {
    const auto id = trimmedJsonText(json.value(QStringLiteral("id")));
    const auto taskId = jsonWhole(json.value(QStringLiteral("taskId")), Fraction::rounded, NumberText::whole);
    const auto taskName = trimmedJsonText(json.value(QStringLiteral("taskName")));
    const auto oldStart = movementDate(json.value(QStringLiteral("oldStartDate")));
    const auto oldEnd = movementDate(json.value(QStringLiteral("oldEndDate")));
    const auto newStart = movementDate(json.value(QStringLiteral("newStartDate")));
    const auto newEnd = movementDate(json.value(QStringLiteral("newEndDate")));
    const QJsonValue changedValue = json.value(QStringLiteral("changedAt"));
    std::optional<Instant> changedAt;
    if (!changedValue.isUndefined() && !changedValue.isNull()) {
        changedAt = Instant::parse(rows::textForm(changedValue).value_or(QString()));
    }
    // One missing or unreadable required value rejects the whole movement, so nothing is built
    // with half its dates. Trade and reason are not tested here and fall back to empty text below.
    if (!id || id->isEmpty() || !taskId || !taskName || taskName->isEmpty() || !oldStart || !oldEnd || !newStart ||
        !newEnd || !changedAt) {
        return std::nullopt;
    }
    ProgrammeMovement movement;
    movement.id = *id;
    movement.taskId = *taskId;
    movement.taskName = *taskName;
    movement.trade = trimmedJsonText(json.value(QStringLiteral("trade"))).value_or(QString());
    movement.oldStartDate = *oldStart;
    movement.oldEndDate = *oldEnd;
    movement.newStartDate = *newStart;
    movement.newEndDate = *newEnd;
    // A stored shift wins over the dates. Only when it can't be read is it worked out as new minus
    // old: a start moved from 4 March to 7 March gives 3, and the reverse gives -3.
    movement.startDeltaDays =
        jsonWhole(json.value(QStringLiteral("startDeltaDays")), Fraction::rounded, NumberText::whole)
            .value_or(programmeCalendarDayDifference(*newStart, *oldStart));
    movement.finishDeltaDays =
        jsonWhole(json.value(QStringLiteral("finishDeltaDays")), Fraction::rounded, NumberText::whole)
            .value_or(programmeCalendarDayDifference(*newEnd, *oldEnd));
    movement.reason = trimmedJsonText(json.value(QStringLiteral("reason"))).value_or(QString());
    movement.changedAt = *changedAt;
    return movement;
}

QJsonObject ProgrammeMovement::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("taskId"), taskId);
    json.insert(QStringLiteral("taskName"), taskName);
    json.insert(QStringLiteral("trade"), trade);
    json.insert(QStringLiteral("oldStartDate"), programmeStateDateText(oldStartDate));
    json.insert(QStringLiteral("oldEndDate"), programmeStateDateText(oldEndDate));
    json.insert(QStringLiteral("newStartDate"), programmeStateDateText(newStartDate));
    json.insert(QStringLiteral("newEndDate"), programmeStateDateText(newEndDate));
    json.insert(QStringLiteral("startDeltaDays"), startDeltaDays);
    json.insert(QStringLiteral("finishDeltaDays"), finishDeltaDays);
    json.insert(QStringLiteral("reason"), reason);
    // Rebuilt from its UTC microseconds, so the text names the same moment in UTC whatever form
    // the time was held in.
    json.insert(QStringLiteral("changedAt"), Instant::fromUtcMicroseconds(changedAt.utcMicroseconds()).toIsoText());
    return json;
}

QString ProgrammeMovement::movementType() const {
    // Neither end may move earlier and at least one must move later, so a start shift of 0 with a
    // finish shift of 3 counts as delayed. Ends that move in opposite directions, such as -2 and
    // 3, match neither test and end as "Date adjusted", as do two zeros.
    if (startDeltaDays >= 0 && finishDeltaDays >= 0 && (startDeltaDays > 0 || finishDeltaDays > 0)) {
        return QStringLiteral("Delayed");
    }
    if (startDeltaDays <= 0 && finishDeltaDays <= 0 && (startDeltaDays < 0 || finishDeltaDays < 0)) {
        return QStringLiteral("Brought forward");
    }
    return QStringLiteral("Date adjusted");
}

QString ProgrammeMovement::movementLabel() const {
    // The finish shift gives the size, and the start shift stands in when the finish did not move.
    // Shifts of -2 and 3 read "Date adjusted by 3 days"; 2 and 0 read "Delayed by 2 days". The
    // size is 0 only when both are 0, and then the type stands alone.
    const qint64 days = std::abs(finishDeltaDays != 0 ? finishDeltaDays : startDeltaDays);
    if (days == 0) {
        return movementType();
    }
    return QStringLiteral("%1 by %2 day%3").arg(movementType()).arg(days).arg(days == 1 ? "" : "s");
}

bool ProgrammeMovement::changedWithin(const QDate &from, const QDate &to) const {
    const QDate day = changedAt.calendarDate();
    // Compares whole days, so the time of day plays no part. A `from` later than `to` matches
    // nothing.
    return day >= from && day <= to;
}

QList<ProgrammeMovement> programmeMovementsFromStateJson(const std::optional<QString> &stateJson) {
    QList<ProgrammeMovement> movements;
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return movements;
    }
    const std::optional<QJsonObject> document = parseJsonObject(*stateJson);
    if (!document) {
        return movements;
    }
    const QJsonValue list = document->value(QStringLiteral("programmeMovements"));
    if (!list.isArray()) {
        return movements;
    }
    for (const auto entries = list.toArray(); const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        // An entry that can't be read is dropped by itself; the ones after it are still read and
        // keep their order.
        if (auto movement = ProgrammeMovement::fromJson(entry.toObject())) {
            movements << *movement;
        }
    }
    return movements;
}

} // namespace pellorin
