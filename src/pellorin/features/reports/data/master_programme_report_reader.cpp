/*
 * Supplies the master programme with the last issued report position of the projects it asks for.
 * The reader holds the backend in its load function; a call opens a draft storage over it, awaits
 * one bulk read and converts the snapshots one by one. Projects without a snapshot are absent from
 * the answer.
 */
#include "features/reports/data/master_programme_report_reader.h"

#include "features/reports/data/progress_report_draft_storage_shared.h"

namespace pellorin::reports {

namespace {

QCoro::Task<QHash<QString, MasterProgrammeReportSnapshot>>
readMasterProgrammeReportSnapshots(std::shared_ptr<AccountsBackend> backend, QStringList projectIds) {
    QHash<QString, MasterProgrammeReportSnapshot> result;
    if (!backend) {
        co_return result;
    }
    // Lives in this coroutine's frame, so it outlasts the awaited read that works on its members.
    ProgressReportDraftStorage storage(backend);
    const QHash<QString, ProgressReportSnapshot> snapshots = co_await storage.loadProgressReportSnapshots(projectIds);
    for (auto snapshot = snapshots.cbegin(); snapshot != snapshots.cend(); ++snapshot) {
        result.insert(snapshot.key(), masterProgrammeReportSnapshot(snapshot.value()));
    }
    co_return result;
}

} // namespace

MasterProgrammeReportSnapshot masterProgrammeReportSnapshot(const ProgressReportSnapshot &snapshot) {
    MasterProgrammeReportSnapshot row;
    row.plannedPercent = snapshot.plannedProgress;
    row.actualPercent = snapshot.actualProgress;
    if (snapshot.reportedAt.isValid()) {
        row.reportedAt = snapshot.reportedAt;
    }
    return row;
}

MasterProgrammeReportReader progressReportSnapshotReader(std::shared_ptr<AccountsBackend> backend) {
    MasterProgrammeReportReader reader;
    // Captured by value, so the reader keeps the backend alive for as long as it exists itself.
    reader.load = [backend](QStringList projectIds) {
        return readMasterProgrammeReportSnapshots(backend, std::move(projectIds));
    };
    return reader;
}

} // namespace pellorin::reports
