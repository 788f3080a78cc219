#include "features/reports/data/report_programme_rows.h"

#include "core/values/json_value_text.h"
#include "core/values/tolerant_json.h"
#include "model/programme/domain/programme_state_values.h"

namespace pellorin::reportprogramme {

using programmestate::stateDate;

namespace {

bool isSectionType(const QJsonValue &type) {
    const QString name = jsonValueText(type).trimmed().toLower();
    return name == QLatin1String("section") || name == QLatin1String("summary");
}

QString trimmedOr(const QJsonValue &value, const QString &fallback) {
    return trimmedJsonText(value).value_or(fallback);
}

} // namespace

QList<ProgrammeTaskSegment> stateSegments(const QJsonValue &value) {
    QList<ProgrammeTaskSegment> segments;
    if (!value.isArray()) {
        return segments;
    }
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject map = element.toObject();
        const std::optional<QDate> start = stateDate(map.value(QLatin1String("startDate")));
        const std::optional<QDate> end = stateDate(map.value(QLatin1String("endDate")));
        if (!start || !end) {
            continue;
        }
        segments.append(ProgrammeTaskSegment{*start, *end, trimmedOr(map.value(QLatin1String("label")), QString())});
    }
    return segments;
}

QList<ProgrammeTaskDependency> stateDependencies(const QJsonValue &value) {
    QList<ProgrammeTaskDependency> links;
    if (!value.isArray()) {
        return links;
    }
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject map = element.toObject();
        const std::optional<qint64> predecessor = rows::tolerantIntOrNull(map.value(QLatin1String("predecessorId")));
        if (!predecessor) {
            continue;
        }
        ProgrammeTaskDependency link;
        link.predecessorId = QString::number(*predecessor);
        link.type = trimmedOr(map.value(QLatin1String("type")), QStringLiteral("finish_start"));
        link.lagDays = int(rows::tolerantIntOrNull(map.value(QLatin1String("lagDays"))).value_or(0));
        links.append(link);
    }
    return links;
}

QHash<qint64, QString> sectionNames(const QJsonArray &rows) {
    QHash<qint64, QString> names;
    for (const QJsonValue &element : rows) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject row = element.toObject();
        const std::optional<qint64> id = rows::tolerantIntOrNull(row.value(QLatin1String("id")));
        if (id && isSectionType(row.value(QLatin1String("type")))) {
            names.insert(*id, trimmedOr(row.value(QLatin1String("name")), QString()));
        }
    }
    return names;
}

std::optional<ProgrammeTask> taskFromStateRow(const Project &project, const QJsonObject &row,
                                              const QHash<qint64, QString> &sections,
                                              const ProgrammeWorkingCalendar &calendar) {
    std::optional<ProgrammeTask> task = programmestate::taskFromState(project, row);
    if (!task) {
        return task;
    }
    if (isSectionType(row.value(QLatin1String("type")))) {
        task->summarySection = trimmedOr(row.value(QLatin1String("name")), QString());
    } else {
        const std::optional<qint64> section = rows::tolerantIntOrNull(row.value(QLatin1String("sectionId")));
        task->summarySection =
            section && sections.contains(*section) ? std::optional<QString>(sections.value(*section)) : std::nullopt;
    }
    task->segments = stateSegments(row.value(QLatin1String("segments")));
    task->dependencies = stateDependencies(row.value(QLatin1String("dependencies")));
    task->predecessorIds.clear();
    for (const ProgrammeTaskDependency &link : std::as_const(task->dependencies)) {
        task->predecessorIds.append(link.predecessorId);
    }
    task->workingCalendar = calendar.workingDayTest();
    return task;
}

QList<ProgrammeTask> tasksFromSavedState(const Project &project, const std::optional<QString> &stateJson) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> document = parseJsonObject(*stateJson);
    if (!document || !document->value(QLatin1String("tasks")).isArray()) {
        return {};
    }
    try {
        const ProgrammeWorkingCalendar calendar = ProgrammeWorkingCalendar::fromStateObject(*document);
        const QJsonArray rows = document->value(QLatin1String("tasks")).toArray();
        const QHash<qint64, QString> sections = sectionNames(rows);
        QList<ProgrammeTask> tasks;
        for (const QJsonValue &element : rows) {
            if (!element.isObject()) {
                continue;
            }
            if (std::optional<ProgrammeTask> task = taskFromStateRow(project, element.toObject(), sections, calendar)) {
                tasks.append(std::move(*task));
            }
        }
        return tasks;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::reportprogramme
