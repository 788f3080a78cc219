#pragma once

#include "features/site/data/site_notes_port.h"
#include "model/projects/domain/project.h"
#include "model/records/data/snag_list_ports.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/snag_plan_snapshot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointF>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// What the snag lists screen, the snag editor and the snag review links reach
// outside themselves. completedSnagServices fills every member a caller leaves
// empty with the app's; tests put fakes in.
struct SiteSnagServices {
    // Record writes (queued offline by the repository), deletions and the record
    // lists read again.
    std::shared_ptr<SiteNotesPort> port;
    SnagListPdfBuilder buildPdf;
    // Previews a finished list PDF and logs it (file name, project, report
    // title).
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName, Project project, QString title)> previewPdf;
    // The review token of one snag list's link ("snag" or "trade-snag", the list
    // key).
    std::function<QCoro::Task<std::optional<QString>>(QString projectId, QString reviewType, QString listKey)>
        reviewToken;
    // Shares a review link; answers whether the text reached the clipboard.
    std::function<QCoro::Task<bool>(QWidget *context, QString subject, QString text)> shareLink;
    QUrl webAppAddress;
    std::function<QCoro::Task<QStringList>(QWidget *context)> pickPhotos;
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString image, QString title)> markUp;
    std::function<QCoro::Task<std::optional<QPointF>>(QWidget *context, ProjectActionItem drawing,
                                                      std::optional<QPointF> location)>
        markLocation;
    // Picks and saves new drawings; the stored drawing records.
    std::function<QCoro::Task<QList<ProjectActionItem>>(QWidget *context, Project project,
                                                        QList<ProjectActionItem> records)>
        addDrawings;
    // The plan snapshot around a pin, worked out off the UI thread.
    std::function<QCoro::Task<std::optional<site::MobileSnagPlanSnapshot>>(QString imageText, QPointF location)>
        planSnapshot;
    std::function<QDateTime()> now;
    std::chrono::milliseconds saveLimit{30000};
};

SiteSnagServices completedSnagServices(SiteSnagServices services, state::ProviderContainer *container);

// The snapshot computed on a worker thread.
QCoro::Task<std::optional<site::MobileSnagPlanSnapshot>> snagPlanSnapshotOnWorker(QString imageText, QPointF location);

} // namespace pellorin::site
