#include "features/dashboard/domain/programme_state_tasks.h"

#include "core/errors/app_error.h"
#include "core/theme/gantt_palette.h"
#include "core/values/calendar.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "features/programme/domain/programme_working_calendar.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pellorin::dashboardprogramme {

namespace {

// Every task of a plan asks about the same few hundred days, most of them many times: the days the
// plan's bars cover are looked up once, into a table that is only read afterwards. Days outside it
// (an as-of date beyond the plan) ask the calendar.
ProgrammeWorkingDayTest workingDayTable(const ProgrammeWorkingCalendar &calendar, const QDate &first,
                                        const QDate &last) {
    // A plan whose bars stretch over decades keeps a table of the first ten years only.
    constexpr qint64 longestTable = 3660;
    const qint64 from = first.toJulianDay();
    const qint64 days = std::min(from <= last.toJulianDay() ? last.toJulianDay() - from + 1 : 0, longestTable);
    auto worked = std::make_shared<std::vector<bool>>(std::size_t(days));
    for (qint64 i = 0; i < days; ++i) {
        (*worked)[std::size_t(i)] = calendar.isWorkingDate(QDate::fromJulianDay(from + i));
    }
    auto shared = std::make_shared<const ProgrammeWorkingCalendar>(calendar);
    return [shared, worked = std::shared_ptr<const std::vector<bool>>(std::move(worked)), from](const QDate &date) {
        const qint64 at = date.toJulianDay() - from;
        if (at >= 0 && at < qint64(worked->size())) {
            return bool((*worked)[std::size_t(at)]);
        }
        return shared->isWorkingDate(date);
    };
}

} // namespace

std::optional<qint64> stateInt(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<qint64>(std::llround(number)) : std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = jsonValueText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<QDate> stateDate(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return parseDateOnly(jsonValueText(value));
}

QString hexColour(const QJsonValue &value) {
    const qint64 colour = stateInt(value).value_or(qint64(ganttpalette::accent));
    return QLatin1Char('#') +
           QString::number(quint64(colour) & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

std::optional<ProgrammeTask> taskFromState(const Project &project, const QJsonObject &map) {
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
    QString type = trimmedJsonText(map.value(QLatin1String("type"))).value_or(QStringLiteral("task")).toLower();
    task.taskType = type == QLatin1String("summary") ? QStringLiteral("section") : type;
    task.taskName = trimmedJsonText(map.value(QLatin1String("name"))).value_or(QStringLiteral("Programme item"));
    const std::optional<qint64> planned = stateInt(map.value(QLatin1String("plannedOverride")));
    task.plannedProgressPercentage = planned ? std::optional<int>(int(*planned)) : std::nullopt;
    task.summarySection = trimmedJsonText(map.value(QLatin1String("sectionName"))).value_or(QString());
    task.sectionOrder = int(stateInt(map.value(QLatin1String("order"))).value_or(*id));
    task.trade = trimmedJsonText(map.value(QLatin1String("trade"))).value_or(QStringLiteral("Not set"));
    task.barColor = hexColour(map.value(QLatin1String("color")));
    task.barPattern = trimmedJsonText(map.value(QLatin1String("pattern"))).value_or(QStringLiteral("solid"));
    task.baselineStartDate = stateDate(map.value(QLatin1String("baselineStartDate"))).value_or(*start);
    task.baselineEndDate = stateDate(map.value(QLatin1String("baselineEndDate"))).value_or(*end);
    task.progressPercentage = int(stateInt(map.value(QLatin1String("actual"))).value_or(0));
    task.isCritical = critical.toBool(false);
    task.status = task.progressPercentage >= 100 ? QStringLiteral("complete")
                  : task.progressPercentage < 1  ? QStringLiteral("not_started")
                                                 : QStringLiteral("in_progress");
    return task;
}

QList<ProgrammeTask> tasksFromState(const Project &project, const std::optional<QString> &stateJson) {
    const std::optional<QJsonObject> document = parseJsonObject(stateJson.value_or(QString()));
    if (!document || !document->value(QLatin1String("tasks")).isArray()) {
        return {};
    }
    try {
        const ProgrammeWorkingCalendar calendar = ProgrammeWorkingCalendar::fromStateObject(*document);
        QList<ProgrammeTask> tasks;
        std::optional<QDate> first;
        std::optional<QDate> last;
        for (const QJsonValue &element : document->value(QLatin1String("tasks")).toArray()) {
            if (!element.isObject()) {
                continue;
            }
            if (std::optional<ProgrammeTask> task = taskFromState(project, element.toObject())) {
                first = first ? std::min(*first, *task->startDate) : *task->startDate;
                last = last ? std::max(*last, *task->endDate) : *task->endDate;
                tasks.append(std::move(*task));
            }
        }
        if (tasks.isEmpty()) {
            return tasks;
        }
        const ProgrammeWorkingDayTest workingDay = workingDayTable(calendar, *first, *last);
        for (ProgrammeTask &task : tasks) {
            task.workingCalendar = workingDay;
        }
        return tasks;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::dashboardprogramme
