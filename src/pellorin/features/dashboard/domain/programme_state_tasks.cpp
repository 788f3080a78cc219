#include "features/dashboard/domain/programme_state_tasks.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/row_reader.h"
#include "features/dashboard/domain/json_text.h"
#include "features/programme/domain/programme_working_calendar.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <memory>

namespace pellorin::dashboardprogramme {

namespace {

QString stateValueText(const QJsonValue &value) { return rows::textForm(value).value_or(QString()); }

} // namespace

std::optional<qint64> stateInt(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<qint64>(std::llround(number)) : std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = stateValueText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

QString stateText(const QJsonValue &value, const QString &fallback) {
    const QString text = stateValueText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QDate> stateDate(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return parseDateOnly(stateValueText(value));
}

QString hexColour(const QJsonValue &value) {
    const std::optional<qint64> colour = stateInt(value);
    if (!colour) {
        return QStringLiteral("#6C63FF");
    }
    return QLatin1Char('#') +
           QString::number(quint64(*colour) & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

std::optional<ProgrammeTask> taskFromState(const Project &project, const QJsonObject &map,
                                           const ProgrammeWorkingDayTest &workingDay) {
    const QJsonValue critical = map.value(QLatin1String("critical"));
    if (!critical.isUndefined() && !critical.isNull() && !critical.isBool()) {
        throw RowTypeError(QStringLiteral("critical is not a boolean"));
    }
    const std::optional<qint64> id = stateInt(map.value(QLatin1String("id")));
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
    QString type = stateText(map.value(QLatin1String("type")), QStringLiteral("task")).toLower();
    task.taskType = type == QLatin1String("summary") ? QStringLiteral("section") : type;
    task.taskName = stateText(map.value(QLatin1String("name")), QStringLiteral("Programme item"));
    const std::optional<qint64> planned = stateInt(map.value(QLatin1String("plannedOverride")));
    task.plannedProgressPercentage = planned ? std::optional<int>(int(*planned)) : std::nullopt;
    task.summarySection = stateText(map.value(QLatin1String("sectionName")));
    task.sectionOrder = int(stateInt(map.value(QLatin1String("order"))).value_or(*id));
    task.trade = stateText(map.value(QLatin1String("trade")), QStringLiteral("Not set"));
    task.barColor = hexColour(map.value(QLatin1String("color")));
    task.barPattern = stateText(map.value(QLatin1String("pattern")), QStringLiteral("solid"));
    task.baselineStartDate = stateDate(map.value(QLatin1String("baselineStartDate"))).value_or(*start);
    task.baselineEndDate = stateDate(map.value(QLatin1String("baselineEndDate"))).value_or(*end);
    task.progressPercentage = int(stateInt(map.value(QLatin1String("actual"))).value_or(0));
    task.isCritical = critical.toBool(false);
    task.status = task.progressPercentage >= 100 ? QStringLiteral("complete")
                  : task.progressPercentage < 1  ? QStringLiteral("not_started")
                                                 : QStringLiteral("in_progress");
    task.workingCalendar = workingDay;
    return task;
}

QList<ProgrammeTask> tasksFromState(const Project &project, const std::optional<QString> &stateJson) {
    const std::optional<QJsonObject> document = dashboardjson::objectOf(stateJson.value_or(QString()));
    if (!document || !document->value(QLatin1String("tasks")).isArray()) {
        return {};
    }
    try {
        const auto calendar =
            std::make_shared<const ProgrammeWorkingCalendar>(ProgrammeWorkingCalendar::fromStateObject(*document));
        // Every task of the plan asks about the same few hundred days, most of them many times.
        auto known = std::make_shared<QHash<qint64, bool>>();
        const ProgrammeWorkingDayTest workingDay = [calendar, known](const QDate &date) {
            const qint64 day = date.toJulianDay();
            auto found = known->constFind(day);
            if (found == known->cend()) {
                found = known->insert(day, calendar->isWorkingDate(date));
            }
            return *found;
        };
        QList<ProgrammeTask> tasks;
        for (const QJsonValue &element : document->value(QLatin1String("tasks")).toArray()) {
            if (!element.isObject()) {
                continue;
            }
            if (std::optional<ProgrammeTask> task = taskFromState(project, element.toObject(), workingDay)) {
                tasks.append(std::move(*task));
            }
        }
        return tasks;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::dashboardprogramme
