/*
 * Completes the set of services the snag screens work through, so a caller can supply some entries
 * and take the app's own for the rest. The set is taken by value, its unset entries are filled in,
 * and the completed copy is returned. Small coroutines adapt link sharing, PDF preview and plan
 * snapshots to the form those entries need. The port is settled first, since later defaults
 * capture it.
 */
#include "features/site/presentation/snag_services.h"

#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_photo_markup.h"
#include "features/site/presentation/snag_location_sheet.h"
#include "model/members/domain/account_settings.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/snag_lists.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/review_link_share.h"
#include "state/container.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace pellorin::site {

namespace {

// Reduces the share result to one flag: whether the text went to the clipboard. If the widget is
// already gone, the share call gets a null context.
QCoro::Task<bool> shareSnagLink(QPointer<QWidget> context, QString subject, QString text) {
    const ExternalReviewLinkShareResult result = co_await shareExternalReviewLink(context.data(), subject, text);
    co_return result.copiedToClipboard;
}

// Takes its arguments by value, so the coroutine keeps its own copies while it is suspended.
QCoro::Task<> previewSnagListPdf(std::shared_ptr<SiteNotesPort> port, QByteArray bytes, QString fileName,
                                 Project project, QString title) {
    const pdfkit::PageFormat format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape);
    auto previewing = previewSitePdf(port, bytes, fileName, project, title, title, format);
    co_await std::move(previewing);
}

} // namespace

// The job gets copies of both arguments, and awaiting its future leaves the calling thread free.
// An empty result is passed on unchanged.
QCoro::Task<std::optional<site::MobileSnagPlanSnapshot>> snagPlanSnapshotOnWorker(QString imageText, QPointF location) {
    QFuture<std::optional<site::MobileSnagPlanSnapshot>> working =
        QtConcurrent::run(site::prepareMobileSnagPlanSnapshot, imageText, location);
    co_return co_await working;
}

SiteSnagServices completedSnagServices(SiteSnagServices services, state::ProviderContainer *container) {
    // Has to come before the previewPdf and addDrawings defaults, which copy the port. A port from
    // the caller wins; with neither port nor container it stays null.
    if (!services.port && container) {
        services.port = containerSiteNotesPort(*container);
    }
    if (!services.buildPdf && container) {
        services.buildPdf = container->read(snagListPdfBuilderPort);
    }
    if (!services.previewPdf) {
        const std::shared_ptr<SiteNotesPort> port = services.port;
        services.previewPdf = [port](QByteArray bytes, QString fileName, Project project, QString title) {
            return previewSnagListPdf(port, std::move(bytes), std::move(fileName), std::move(project),
                                      std::move(title));
        };
    }
    if (!services.reviewToken) {
        // The stored function can be called long after this one returns, so it holds a guarded
        // pointer, which turns null if the container is destroyed.
        QPointer<state::ProviderContainer> at(container);
        services.reviewToken = [at](QString projectId, QString reviewType, QString listKey) {
            return containerSnagReviewToken(at, std::move(projectId), std::move(reviewType), std::move(listKey));
        };
    }
    if (!services.shareLink) {
        services.shareLink = [](QWidget *context, QString subject, QString text) {
            return shareSnagLink(QPointer<QWidget>(context), std::move(subject), std::move(text));
        };
    }
    if (services.webAppAddress.isEmpty()) {
        services.webAppAddress = QUrl(AccountSettings::built().webAppAddress);
    }
    if (!services.pickPhotos) {
        services.pickPhotos = [](QWidget *context) { return pickSitePhotoDataUrls(context, true); };
    }
    if (!services.markUp) {
        services.markUp = [](QWidget *context, QString image, QString title) {
            return showMobilePhotoMarkupSheet(context, std::move(image), std::move(title));
        };
    }
    if (!services.markLocation) {
        services.markLocation = [](QWidget *context, ProjectActionItem drawing, std::optional<QPointF> location) {
            return showMobileSnagLocationSheet(context, std::move(drawing), location);
        };
    }
    if (!services.addDrawings) {
        // Capturing the shared pointer keeps the port alive for as long as this function is held.
        const std::shared_ptr<SiteNotesPort> port = services.port;
        services.addDrawings = [port](QWidget *context, Project project, QList<ProjectActionItem> records) {
            return addMobileDrawings(context, port, std::move(project), std::move(records),
                                     site::DrawingLibraryKind::FloorPlans);
        };
    }
    if (!services.planSnapshot) {
        services.planSnapshot = snagPlanSnapshotOnWorker;
    }
    // Kept as a function so that the time is read at each call, and a caller can put in a fixed
    // clock.
    if (!services.now) {
        services.now = [] { return QDateTime::currentDateTime(); };
    }
    return services;
}

} // namespace pellorin::site
