/*
 * Turns a stored exception into display text and picks a report's programme rows, trying the saved
 * state before the backend.
 */
#include "features/reports/presentation/report_gathering.h"

#include "features/reports/data/report_programme_rows.h"

namespace pellorin::reports::report_gathering {

QString openerFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

QCoro::Task<QList<ProgrammeTask>> loadProgrammeTasksForReport(ProjectReportSources sources, Project project) {
    // A failure of this read reaches the caller, whereas a failing fallback read below yields an
    // empty list.
    const std::optional<QString> state = co_await sources.loadProgrammeStateJson(project.id);
    QList<ProgrammeTask> tasks = report_programme_rows::tasksFromSavedState(project, state);
    if (!tasks.isEmpty()) {
        co_return tasks;
    }
    co_return co_await safeList(sources.programmeTasks, project.id);
}

} // namespace pellorin::reports::report_gathering
