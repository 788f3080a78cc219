#include "model/programme/domain/programme_state_values.h"

#include "core/errors/app_error.h"
#include "core/theme/gantt_palette.h"
#include "core/values/calendar.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"

#include <cmath>

namespace pellorin::programmestate {

std::optional<QDate> stateDate(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return parseDateOnly(jsonValueText(value));
}

QString hexColour(const QJsonValue &value) {
    const qint64 colour = rows::tolerantIntOrNull(value).value_or(qint64(ganttpalette::accent));
    return QLatin1Char('#') +
           QString::number(quint64(colour) & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

std::optional<ProgrammeTask> taskFromState(const Project &project, const QJsonObject &map) {
    const QJsonValue critical = map.value(QLatin1String("critical"));
    if (!critical.isUndefined() && !critical.isNull() && !critical.isBool()) {
        throw RowTypeError(QStringLiteral("critical is not a boolean"));
    }
    const std::optional<qint64> id = rows::tolerantIntOrNull(map.value(QLatin1String("id")));
    const std::optional<QDate> start = stateDate(map.value(QLatin1String("startDate")));
    const std::optional<QDate> end = stateDate(map.value(QLatin1String("endDate")));
    if (!id || !start || !end) {
        return std::nullopt;
    }
    ProgrammeTask task;
    task.id = QString::number(*id);
    task.projectId = project.id;
    task.workspaceId = project.workspaceId;
    task.startDate = start;
    task.endDate = end;
    QString type = trimmedJsonText(map.value(QLatin1String("type"))).value_or(QStringLiteral("task")).toLower();
    task.taskType = type == QLatin1String("summary") ? QStringLiteral("section") : type;
    task.taskName = trimmedJsonText(map.value(QLatin1String("name"))).value_or(QStringLiteral("Programme item"));
    const std::optional<qint64> planned = rows::tolerantIntOrNull(map.value(QLatin1String("plannedOverride")));
    task.plannedProgressPercentage = planned ? std::optional<int>(int(*planned)) : std::nullopt;
    task.summarySection = trimmedJsonText(map.value(QLatin1String("sectionName"))).value_or(QString());
    task.sectionOrder = int(rows::tolerantIntOrNull(map.value(QLatin1String("order"))).value_or(*id));
    task.trade = trimmedJsonText(map.value(QLatin1String("trade"))).value_or(QStringLiteral("Not set"));
    task.barColor = hexColour(map.value(QLatin1String("color")));
    task.barPattern = trimmedJsonText(map.value(QLatin1String("pattern"))).value_or(QStringLiteral("solid"));
    task.baselineStartDate = stateDate(map.value(QLatin1String("baselineStartDate"))).value_or(*start);
    task.baselineEndDate = stateDate(map.value(QLatin1String("baselineEndDate"))).value_or(*end);
    task.progressPercentage = int(rows::tolerantIntOrNull(map.value(QLatin1String("actual"))).value_or(0));
    task.isCritical = critical.toBool(false);
    task.status = task.progressPercentage >= 100 ? QStringLiteral("complete")
                  : task.progressPercentage < 1  ? QStringLiteral("not_started")
                                                 : QStringLiteral("in_progress");
    return task;
}

} // namespace pellorin::programmestate
