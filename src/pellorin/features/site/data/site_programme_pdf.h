#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/data/site_programme_tasks.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/page_format.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

struct SiteNotesPort;

// What the site app's programme PDF reads and hands on: the programme state
// (live, and the device's copy when the live read gives nothing), the
// workspace's title defaults, the programme print, and the preview that opens
// and logs a previewed print.
struct SiteProgrammePrintServices {
    site::ProgrammeStateReader loadState;
    std::function<std::optional<QString>(QString projectId)> cachedState;
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> reportDefaults;
    std::function<QCoro::Task<QByteArray>(ProgrammeReportOptions, ProgrammePageOrientation, ProgrammePageSize, Project,
                                          QList<ProgrammeTask>)>
        build;
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName, Project project, pdfkit::PageFormat format)>
        preview;
    std::function<QDate()> today;
};

// The services of `container` with the site notes port's defaults; the preview
// is the caller's.
SiteProgrammePrintServices containerSiteProgrammePrintServices(state::ProviderContainer &container,
                                                               std::shared_ptr<SiteNotesPort> notes);

inline constexpr auto noSavedProgrammeSnapshotMessage = "No saved programme snapshot exists for this visit yet.";

// The programme as a Gantt PDF: a report's snapshot (else none, saying so over
// `parent` while it is shown), else `snapshotSource`'s, else the live
// programme; the rows in `actualByTaskId` printed at those percentages; on the
// workspace's page size and orientation with the project's calendar. With
// `preview` it is opened as "<project>-programme.pdf" and logged as "Adjusted
// Programme".
QCoro::Task<std::optional<QByteArray>>
printMobileProgrammeReport(SiteProgrammePrintServices services, QPointer<QWidget> parent, Project project,
                           QMap<QString, int> actualByTaskId, bool preview = true,
                           std::optional<ProjectActionItem> report = std::nullopt,
                           std::optional<ProjectActionItem> snapshotSource = std::nullopt);

} // namespace pellorin::site
