/*
 * Reads a project's rows from the legacy delay table under a time limit and turns them into
 * DelayLog values. The provider wraps that read and repeats it on refresh pulses, using a shared
 * flag to tell whether a read is still running.
 */
#include "features/project_events/data/legacy_delay_logs.h"

#include "async/timeout.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_repository.h"

#include <chrono>

namespace pellorin::project_events {

QCoro::Task<QList<reports::DelayLog>> readLegacyDelayLogs(state::Ref &ref, QString projectId) {
    const std::shared_ptr<ProjectDataRemote> remote = projectsdetail::requireRemote(ref);
    ProjectRowsRead read;
    read.table = QStringLiteral("delay_logs");
    read.filters = {RowFilter{QStringLiteral("project_id"), RowFilter::Op::eq, QJsonValue(projectId)}};
    read.newestFirstBy = QStringLiteral("created_at");
    QJsonArray rows;
    try {
        auto selecting = remote->select(std::move(read));
        auto limited = async::withTimeout(std::move(selecting), std::chrono::seconds(12),
                                          QStringLiteral("Loading the delay log timed out."));
        rows = co_await std::move(limited);
    } catch (const std::exception &error) {
        // For a missing table the rows stay empty and the code below yields an empty register.
        // Anything else, the time-out included, is rethrown with its original type.
        if (!projectsdata::isMissingTable(error)) {
            throw;
        }
    }
    QList<reports::DelayLog> delays;
    delays.reserve(rows.size());
    for (const QJsonValue &row : std::as_const(rows)) {
        delays << reports::DelayLog::fromJson(row.toObject());
    }
    co_return delays;
}

const state::FutureProviderFamily<QList<reports::DelayLog>, QString> delayLogsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<reports::DelayLog>> {
        // Starts as true because the first read follows at once; a pulse arriving before it ends
        // must find it under way. The pulse handler and whileReading share this one flag, so it is
        // held by shared pointer.
        auto reading = std::make_shared<bool>(true);
        projectsdetail::rereadOnPulse(ref, delayLogsProvider(projectId), reading);
        auto read = readLegacyDelayLogs(ref, projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("delayLogsProvider")};

} // namespace pellorin::project_events
