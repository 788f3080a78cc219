#pragma once

#include "core/errors/app_error.h"
#include "core/ports/port.h"
#include "model/commercial/domain/financial_statements.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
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

// What the site notes, meeting and report screens write and read outside
// themselves. The app binds it to the provider container
// (containerSiteNotesPort); tests put a recording fake in its place. Every
// member answers a task of a plain coroutine, so nothing it captured is read
// after it returns. The records store behind the writes tells the project's
// record lists itself; a stand-in keeps the same promise.
struct SiteNotesPort {
    // The project's records (writes as the records repository makes them: queued
    // offline when there is no network route or on a passing failure).
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> create;
    std::function<QCoro::Task<>(ProjectActionItem)> createWithoutResponse;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> update;
    std::function<QCoro::Task<>(ProjectActionItem)> updateWithoutResponse;
    // Online only: throws without a connection.
    std::function<QCoro::Task<>(QString id)> deleteRecord;
    std::function<QCoro::Task<>(QString id, QString projectId)> deleteForProject;
    // A report's or list's records of the project together: all of them or, on
    // any failure, none.
    std::function<QCoro::Task<>(QString projectId, QList<ProjectActionItem> records)> deleteRecordGroup;
    std::function<QCoro::Task<bool>()> hasNetworkRoute;

    // A Variation's commercial steps.
    std::function<QCoro::Task<QList<ProjectFinancialStatement>>(Project)> financialStatements;
    std::function<QCoro::Task<>(QString createdByName, QList<VariationResourceItem> items, QString notes,
                                QString projectId, QString sourceActionKey, QString workspaceId)>
        upsertEstimate;
    std::function<QCoro::Task<>(QString projectId, QString sourceActionKey)> deleteEstimate;
    // Adds the note's pending variation to the project's financial statement and
    // answers its item text ("Variation item 4"). Owned by change control
    // (sitePendingVariationPort); empty while the container does not bind it, and
    // a Variation is then refused before anything is written.
    std::function<QCoro::Task<QString>(Project, ProjectActionItem note, std::optional<QString> statementId)>
        appendPendingVariation;

    // The workspace's title block and report defaults (the built-in ones when
    // none are stored).
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> reportDefaults;
    // The meeting records report: carried-forward records, defaults, meeting
    // records, project, report. Owned by the site visit reports
    // (siteVisitNotesPdfPort); empty while the container does not bind it.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> carried, ProgrammeTitleDefaults defaults,
                                          QList<ProjectActionItem> meeting, Project project, ProjectActionItem report)>
        buildSiteVisitNotesPdf;
    // Records an issued PDF in the project's report export log: bytes, file name,
    // client name, project id, reference, report type, title, workspace id (the
    // app's report export log).
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName, std::optional<QString> clientName,
                                QString projectId, QString reference, QString reportType, QString title,
                                std::optional<QString> workspaceId)>
        recordPdfReportExport;
    // Opens the report pack builder on a visit or progress report draft with the
    // project's records and the visit's photos; `onReady` runs just before its
    // sheet opens.
    std::function<QCoro::Task<>(QWidget *context, QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos,
                                Project project, ProjectActionItem visit, std::function<void()> onReady)>
        openReportPack;
    // Sends the project's live RFI link to the client and stamps the open RFIs.
    std::function<QCoro::Task<>(QWidget *context, QList<ProjectActionItem> records, Project project)>
        shareRfiClientLink;
};

// The members owned elsewhere, bound in the composition root: the pending
// variation step of change control, the site visit notes PDF, and the report
// pack builder and live RFI link of the site presentation (which owns their
// sheets).
inline const Port<decltype(SiteNotesPort::appendPendingVariation)> sitePendingVariationPort =
    declarePort<decltype(SiteNotesPort::appendPendingVariation)>("sitePendingVariationPort");
inline const Port<decltype(SiteNotesPort::buildSiteVisitNotesPdf)> siteVisitNotesPdfPort =
    declarePort<decltype(SiteNotesPort::buildSiteVisitNotesPdf)>("siteVisitNotesPdfPort");
inline const Port<decltype(SiteNotesPort::openReportPack)> siteReportPackOpenerPort =
    declarePort<decltype(SiteNotesPort::openReportPack)>("siteReportPackOpenerPort");
inline const Port<decltype(SiteNotesPort::shareRfiClientLink)> siteRfiLinkSharerPort =
    declarePort<decltype(SiteNotesPort::shareRfiClientLink)>("siteRfiLinkSharerPort");

// The app's binding: records repository and providers, resource estimates,
// commercial storage, programme defaults and the report export log of
// `container`, and the ports above as it binds them.
std::shared_ptr<SiteNotesPort> containerSiteNotesPort(state::ProviderContainer &container);

// The fixed messages of the site note save.
inline constexpr auto siteNoteSaveFailedMessage =
    "The site note could not be saved. Check your connection and try again.";
inline constexpr auto variationNeedsConnectionMessage =
    "Variations need a connection to reach the financial statement. Try again "
    "when you are online.";

// A Variation refused before writing because there is no network route.
class VariationNeedsConnection : public AppError {
public:
    VariationNeedsConnection() : AppError(QString::fromUtf8(variationNeedsConnectionMessage)) { }
};

// What a Variation adds to its note: the statement it goes to and its internal
// resource estimate.
struct SiteVariationExtras {
    std::optional<QString> statementId;
    QList<VariationResourceItem> resources; // lines with a description only
    QString resourceNotes;
};

// Writes a site note. Any category but a Variation is created without reading
// it back (queued when offline). A Variation is created online, then its
// estimate and pending variation are written; when either fails the note (and
// after a statement failure the estimate) is deleted again and the error
// rethrown; a failed link-back is only logged. Before anything is written a
// Variation is refused with UnboundPortError when the port has no pending
// variation step, and with variationNeedsConnectionMessage without a network
// route.
QCoro::Task<> writeSiteNote(std::shared_ptr<SiteNotesPort> port, Project project, ProjectActionItem note,
                            std::optional<SiteVariationExtras> variation);

// Gives the records one unbroken reference sequence (see
// records::renumberedSiteItems), saving each changed record in turn; a failed
// save ends the run with its error, the records saved before it keep their new
// references.
QCoro::Task<> renumberSiteItems(std::shared_ptr<SiteNotesPort> port, QList<ProjectActionItem> records);

// Builds the meeting records report and answers it; its preview and logging are
// the caller's. Throws UnboundPortError when the port has no site visit notes
// PDF.
QCoro::Task<QByteArray> buildSiteRecordsReport(std::shared_ptr<SiteNotesPort> port, Project project,
                                               QList<ProjectActionItem> meeting, QList<ProjectActionItem> carried,
                                               ProjectActionItem report);

} // namespace pellorin::site
