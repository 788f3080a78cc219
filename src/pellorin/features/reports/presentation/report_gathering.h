#pragma once

#include "core/errors/app_error.h"
#include "core/ports/port.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "features/reports/presentation/project_reports_sources.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

// What the reports page's openers share while they gather a report's data.
namespace pellorin::reports::report_gathering {

// A source whose failure leaves the report without it: an empty list.
template<typename T>
QCoro::Task<QList<T>> safeList(ProjectReportSources::Read<QList<T>> read, QString projectId) {
    bool failed = false;
    QList<T> list;
    try {
        if (read) {
            list = co_await read(projectId);
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        co_return QList<T>();
    }
    co_return list;
}

// The same for a single value: none.
template<typename T>
QCoro::Task<std::optional<T>> safeValue(ProjectReportSources::Read<std::optional<T>> read, QString projectId) {
    std::optional<T> value;
    try {
        if (read) {
            value = co_await read(projectId);
        }
    } catch (const std::exception &) {
        value.reset();
    }
    co_return value;
}

// The text of a failure as the user reads it.
QString openerFailure(std::exception_ptr failure);

// The report's programme rows: the saved programme's when it gives any, else the backend's.
QCoro::Task<QList<ProgrammeTask>> loadProgrammeTasksForReport(ProjectReportSources sources, Project project);

} // namespace pellorin::reports::report_gathering
