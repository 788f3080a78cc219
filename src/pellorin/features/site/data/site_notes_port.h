#pragma once

#include "core/errors/app_error.h"
#include "features/commercial/domain/financial_statements.h"
#include "features/programme/domain/programme_title_defaults.h"
#include "features/projects/domain/project.h"
#include "features/projects/domain/variations.h"
#include "features/records/domain/project_action_item.h"
#include "features/site/domain/photo_log.h"

#include <QByteArray>
#include <QWidget>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

namespace state {
class ProviderContainer;
}

// What the site notes, meeting and report screens write and read outside themselves. The app binds
// it to the provider container (containerSiteNotesPort); tests put a recording fake in its place.
// Every member answers a task of a plain coroutine, so nothing it captured is read after it returns.
struct SiteNotesPort {
    // The project's records (writes as the records repository makes them: queued offline when there
    // is no network route or on a passing failure).
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> create;
    std::function<QCoro::Task<>(ProjectActionItem)> createWithoutResponse;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> update;
    std::function<QCoro::Task<>(ProjectActionItem)> updateWithoutResponse;
    // Online only: throws without a connection.
    std::function<QCoro::Task<>(QString id)> deleteRecord;
    std::function<QCoro::Task<>(QString id, QString projectId)> deleteForProject;
    std::function<QCoro::Task<bool>()> hasNetworkRoute;
    // The project's record lists read again.
    std::function<void(QString projectId)> recordsChanged;

    // A Variation's commercial steps.
    std::function<QCoro::Task<QList<ProjectFinancialStatement>>(Project)> financialStatements;
    std::function<QCoro::Task<>(QString createdByName, QList<VariationResourceItem> items, QString notes,
                                QString projectId, QString sourceActionKey, QString workspaceId)>
        upsertEstimate;
    std::function<QCoro::Task<>(QString projectId, QString sourceActionKey)> deleteEstimate;
    // Adds the note's pending variation to the project's financial statement and answers its item
    // text ("Variation item 4"). Owned by the site programme screens; unbound until they land.
    std::function<QCoro::Task<QString>(Project, ProjectActionItem note, std::optional<QString> statementId)>
        appendPendingVariation;

    // The workspace's title block and report defaults (the built-in ones when none are stored).
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> reportDefaults;
    // The meeting records report: carried-forward records, defaults, meeting records, project, report.
    // Owned by the project reports screen; unbound until it lands.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> carried, ProgrammeTitleDefaults defaults,
                                          QList<ProjectActionItem> meeting, Project project, ProjectActionItem report)>
        buildSiteVisitNotesPdf;
    // Records an issued PDF in the project's report export log: bytes, file name, client name,
    // project id, reference, report type, title, workspace id (the app's log unless bound otherwise).
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName, std::optional<QString> clientName,
                                QString projectId, QString reference, QString reportType, QString title,
                                std::optional<QString> workspaceId)>
        recordPdfReportExport;
    // Opens the report pack builder on a visit or progress report draft with the project's records and
    // the visit's photos; `onReady` runs just before its sheet opens.
    std::function<QCoro::Task<>(QWidget *context, QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos,
                                Project project, ProjectActionItem visit, std::function<void()> onReady)>
        openReportPack;
    // Sends the project's live RFI link to the client and stamps the open RFIs.
    std::function<QCoro::Task<>(QWidget *context, QList<ProjectActionItem> records, Project project)>
        shareRfiClientLink;
};

// The app's binding: records repository and providers, resource estimates, commercial storage,
// programme defaults and the report export log of `container`; what other features own comes from
// setSiteNotesExternalPorts.
std::shared_ptr<SiteNotesPort> containerSiteNotesPort(state::ProviderContainer &container);

// The members owned by other features, bound by the app at start-up.
struct SiteNotesExternalPorts {
    decltype(SiteNotesPort::appendPendingVariation) appendPendingVariation;
    decltype(SiteNotesPort::buildSiteVisitNotesPdf) buildSiteVisitNotesPdf;
    decltype(SiteNotesPort::recordPdfReportExport) recordPdfReportExport;
    decltype(SiteNotesPort::openReportPack) openReportPack;
};
void setSiteNotesExternalPorts(SiteNotesExternalPorts ports);
// The report pack builder the app's port opens unless the external ports name another (bound by the
// site presentation, which owns the builder's sheet).
void setSiteReportPackOpener(decltype(SiteNotesPort::openReportPack) opener);
// The same for the live RFI link.
void setSiteRfiLinkSharer(decltype(SiteNotesPort::shareRfiClientLink) sharer);

// The fixed messages of the site note save.
inline constexpr auto siteNoteSaveFailedMessage =
    "The site note could not be saved. Check your connection and try again.";
inline constexpr auto variationNeedsConnectionMessage =
    "Variations need a connection to reach the financial statement. Try again when you are online.";

// A Variation refused before writing because there is no network route.
class VariationNeedsConnection : public AppError {
public:
    VariationNeedsConnection() : AppError(QString::fromUtf8(variationNeedsConnectionMessage)) { }
};

// What a Variation adds to its note: the statement it goes to and its internal resource estimate.
struct SiteVariationExtras {
    std::optional<QString> statementId;
    QList<VariationResourceItem> resources; // lines with a description only
    QString resourceNotes;
};

// Writes a site note. Any category but a Variation is created without reading it back (queued when
// offline). A Variation is created online, then its estimate and pending variation are written; when
// either fails the note (and after a statement failure the estimate) is deleted again and the error
// rethrown; a failed link-back is only logged. Without a network route a Variation is refused with
// variationNeedsConnectionMessage before anything is written.
QCoro::Task<> writeSiteNote(std::shared_ptr<SiteNotesPort> port, Project project, ProjectActionItem note,
                            std::optional<SiteVariationExtras> variation);

// Gives the records one unbroken reference sequence (see records::renumberedSiteItems), saving each
// changed record in turn; a failed save ends the run with its error, the records saved before it keep
// their new references.
QCoro::Task<> renumberSiteItems(std::shared_ptr<SiteNotesPort> port, QList<ProjectActionItem> records);

// Builds the meeting records report and answers it; its preview and logging are the caller's.
QCoro::Task<QByteArray> buildSiteRecordsReport(std::shared_ptr<SiteNotesPort> port, Project project,
                                               QList<ProjectActionItem> meeting, QList<ProjectActionItem> carried,
                                               ProjectActionItem report);

} // namespace pellorin
