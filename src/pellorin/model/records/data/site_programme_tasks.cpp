/*
 * Turns a project's programme state text into rows for the site programme and its PDF. Both
 * functions get the text through the caller's reader and leave the parsing to the domain
 * functions. The PDF path tries a saved snapshot first and reads the live state only when that
 * gives no rows.
 */
#include "model/records/data/site_programme_tasks.h"

#include "model/records/domain/programme_snapshots.h"

namespace pellorin::site {

QCoro::Task<QList<MobileProgrammeTask>> loadMobileProgrammeTasks(ProgrammeStateReader read, QString projectId,
                                                                 QDate today) {
    const std::optional<QString> text = co_await read(projectId);
    co_return mobileProgrammeTasksFromState(text, today);
}

QCoro::Task<QList<ProgrammeTask>> loadMobileProgrammePdfTasks(ProgrammeStateReader read, Project project, QDate asOf,
                                                              std::optional<ProjectActionItem> snapshotSource,
                                                              bool useLiveProgrammeFallback) {
    QList<ProgrammeTask> saved = programmeTasksFromSnapshot(project, snapshotSource);
    // With the fallback switched off, an empty list is returned as it is and the reader is not
    // called.
    if (!saved.isEmpty() || !useLiveProgrammeFallback) {
        co_return saved;
    }
    const std::optional<QString> text = co_await read(project.id);
    co_return programmeStateSnapshotTasks(project, text, asOf);
}

} // namespace pellorin::site
