/*
 * Loads the workspace's report defaults, reduces the photo entries to their records and passes
 * both to a PDF builder, awaiting its bytes.
 */
#include "features/site/data/photo_log_pdf.h"

#include "model/company/domain/programme_title_defaults.h"

namespace pellorin::site {

QCoro::Task<QByteArray> buildPhotoLogPdfOfEntries(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  QList<site::PhotoLogEntry> entries,
                                                  std::optional<ProjectActionItem> report, PhotoLogPdfBuilder builder) {
    auto reading = port->reportDefaults(project.workspaceId);
    const ProgrammeTitleDefaults defaults = co_await std::move(reading);
    const QList<ProjectActionItem> photoRecords = site::photoRecordsOfEntries(entries);
    const QList<ProjectActionItem> handed = site::photoLogPdfRecords(report, photoRecords);
    // An empty std::function tests false, so leaving the argument out selects the shared builder.
    // Both routes get the same four arguments, and an exception from either reaches the caller.
    if (builder) {
        auto building = builder(handed, defaults, project, photoRecords);
        co_return co_await std::move(building);
    }
    auto building = buildSharedPhotoLogPdf(handed, defaults, project, photoRecords);
    co_return co_await std::move(building);
}

} // namespace pellorin::site
