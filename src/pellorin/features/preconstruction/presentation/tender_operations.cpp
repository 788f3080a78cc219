/*
 * Runs the tender actions of the pipeline page as coroutines that wait first for a dialog and
 * then, where needed, for the backend. Domain functions build the starting entry and check the
 * returned one, while PipelineController supplies the page state and takes the result. A null
 * records() selects the local path, in which a tender is built or changed on the page without a
 * backend call. The page can be closed during a wait, so each coroutine keeps a QPointer to this
 * object and tests it before it touches a member again.
 */
#include "features/preconstruction/presentation/tender_operations.h"

#include "core/navigation/app_navigation.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_handover.h"
#include "features/preconstruction/domain/tender_intake.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "features/preconstruction/presentation/tender_editing_dialogs.h"
#include "features/preconstruction/presentation/tender_intake_dialogs.h"
#include "features/preconstruction/presentation/tender_workflow_dialogs.h"

#include <QUrl>

#include <exception>

namespace pellorin::preconstruction {

namespace tender_operations {
namespace {

// Shared by the two operations that need a workspace id before they can store a new tender. It is
// kept as plain characters and converted with fromUtf8 where it is shown.
const char *const workspaceLoadingText = "The company workspace is still loading. Please retry.";

} // namespace
} // namespace tender_operations

using namespace tender_operations;

// The page is the QObject parent, so this object is deleted with it, possibly while one of its
// coroutines is waiting. The controller is only borrowed and has to stay valid as long as
// operations run.
TenderOperations::TenderOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickDate(appLeadDatePicker()) { }

// False once the page is destroyed, because the QPointer then reads as null, and false while the
// page or one of its parents is hidden.
bool TenderOperations::shown() const { return m_page && m_page->isVisible(); }

void TenderOperations::openTenderAddress(const QString &tenderId) {
    // The preview has no address of its own for a tender: it opened the tender in its own state.
    if (!m_controller->persistenceEnabled())
        return;
    // Without a current navigation the address stays as it is; the tender itself has already been
    // opened or added by the caller.
    if (AppNavigation *navigation = AppNavigation::current())
        navigation->go(QStringLiteral("/pre-construction?tender=") + tenderId);
}

// The lead comes by value because the coroutine still reads it after its waits, when a caller's
// reference might no longer be valid. The other operations take their tender by value for the same
// reason.
QCoro::Task<> TenderOperations::receiveTenderFromOpportunity(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    // Keeps a lead from being received twice on this page: a live tender whose opportunityId
    // equals the lead's id is opened instead, before a dialog appears or anything is stored.
    for (const TenderRecord &tender : m_controller->state().liveTenders) {
        if (tender.opportunityId == lead.id) {
            m_controller->openTender(tender.id);
            openTenderAddress(tender.id);
            co_return;
        }
    }
    // Must be taken before the first wait. Locals live on in the coroutine frame, but m_page,
    // m_controller and m_pickDate are gone once this object is deleted.
    QPointer<TenderOperations> self(this);
    const QDate today = QDate::currentDate();
    const ReceivedTenderEntry defaults =
        receivedTenderDefaults(lead, m_controller->state().leads, QDateTime::currentDateTime());
    auto dialog = showTenderReceivedDialog(m_page, defaults, {today, tenYearsAhead(today)}, m_pickDate);
    const std::optional<ReceivedTenderEntry> entry = co_await std::move(dialog);
    // The order matters: shown() reads m_page, so self has to be tested first. A cancelled dialog
    // gives no entry and ends the pass silently.
    if (!self || !entry || !shown())
        co_return;
    // The check gives either a message for the user or the accepted tender. The dialog has already
    // closed by now, so after a refusal the user starts again from defaults rebuilt from the lead.
    const std::variant<QString, ReceivedTender> checked = checkReceivedTender(*entry);
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    // A local copy, so that the reference accepted stays valid across the waits below. From here
    // on the code reads the checked entry and no longer the raw one.
    const ReceivedTender received = std::get<ReceivedTender>(checked);
    const ReceivedTenderEntry &accepted = received.entry;

    // The shared pointer is held here so that the records outlive the waits below even if the
    // controller lets go of them. Null means there is no backend, and the tender is built locally.
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (!records) {
        const TenderRecord tender = localReceivedTender(lead, received, QDateTime::currentDateTime());
        m_controller->addReceivedTender(tender, std::nullopt);
        openTenderAddress(tender.id);
        co_return;
    }
    // Live, a tender built on the page alone would be lost at the next load.
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    // Both inputs below need the workspace id. Stopping here means that neither a lead nor a
    // tender is stored without one.
    if (!workspaceId) {
        m_controller->showMessage(QString::fromUtf8(workspaceLoadingText));
        co_return;
    }

    TenderRecord tender;
    try {
        QString leadId = lead.id;
        if (!isStoredRecordId(leadId)) {
            // A lead the backend does not hold yet is stored first, so the tender can refer to it.
            std::optional<LeadMetadata> metadata;
            // The metadata stays empty for a lead that has none on the page. It is used only to
            // work out the anticipated tender date below.
            if (m_controller->state().leads.metadata.contains(lead.id))
                metadata = m_controller->state().leads.metadata.value(lead.id);
            // The new lead takes its details from the accepted entry, so corrections made in the
            // dialog reach the lead as well as the tender. Only the next action and the
            // anticipated tender date still come from the original lead.
            ManualLeadInput input;
            input.workspaceId = *workspaceId;
            input.origin = QStringLiteral("manual_other");
            input.name = accepted.name;
            input.clientName = accepted.client;
            input.contactName = accepted.contactName;
            input.contactPhone = accepted.contactPhone;
            input.contactEmail = accepted.contactEmail;
            input.nextAction = lead.summary;
            input.estimatedValue = received.value;
            input.expectedStart = accepted.start;
            const QDate anticipated = dossierForLead(lead, metadata).anticipatedTenderDate;
            // An invalid date leaves the field untouched. A valid one becomes a moment: 14 May
            // 2027 is stored as the start of that day in local time.
            if (anticipated.isValid())
                input.expectedTenderAt = anticipated.startOfDay();
            input.address = accepted.siteAddress;
            input.description = accepted.notes;
            input.projectType = accepted.projectType;
            input.region = accepted.region;
            input.sector = accepted.workstream;
            // The tender needs the id that the backend gives this lead, so the lead has to be
            // stored before the tender input is filled in.
            const ManualLeadRow stored = co_await records->createLead(input);
            // Only deletion stops the pass here. If the page is merely hidden, the tender is still
            // stored, because its lead already has been.
            if (!self)
                co_return;
            leadId = stored.id;
        }
        LeadTenderInput input;
        input.workspaceId = *workspaceId;
        input.leadId = leadId;
        input.name = accepted.name;
        input.clientName = accepted.client;
        // The amount comes from the result of the check, where it stands beside the entry; the
        // remaining details come from the entry itself.
        input.value = received.value;
        input.returnAt = accepted.returnAt;
        input.contactName = accepted.contactName;
        input.contactPhone = accepted.contactPhone;
        input.contactEmail = accepted.contactEmail;
        input.siteAddress = accepted.siteAddress;
        input.workstream = accepted.workstream;
        input.region = accepted.region;
        input.projectType = accepted.projectType;
        input.notes = accepted.notes;
        input.proposedStart = accepted.start;
        input.proposedHandover = accepted.handover;
        const TenderRegisterRow row = co_await records->receiveTender(input);
        // The page's tender is built from the row that came back, so it carries the backend's id
        // and values and not the dialog's.
        tender = TenderRecord::fromRegisterRow(row, QDateTime::currentDateTime());
    } catch (const std::exception &error) {
        // Logged before self is tested, as the log needs no member. The message needs both this
        // object and a visible page.
        qCWarning(lcPreconstruction) << "received tender not saved:" << error.what();
        if (self && shown())
            m_controller->showMessage(QStringLiteral("The tender information could not be saved. Please try again."));
        co_return;
    }
    if (!self || !shown())
        co_return;
    // Passes the id the page knows the lead by. It can differ from leadId when the lead was stored
    // just now, so the two must not be swapped.
    m_controller->addReceivedTender(tender, lead.id);
    openTenderAddress(tender.id);
}

QCoro::Task<> TenderOperations::addIndependentTender(TenderWorkStatus initialStatus) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    const QDate today = QDate::currentDate();
    ExternalTenderEntry defaults;
    defaults.stage = initialStatus;
    defaults.returnAt = defaultTenderReturn(QDateTime::currentDateTime());
    // The range opens on a fixed day here, whereas receiveTenderFromOpportunity opens it on the
    // current day. The last day is worked out again at each opening, since it depends on today.
    const TenderReturnDateTimeFields::Range range{QDate(2026, 8, 29), lastSelectableDay(QDate(2030, 1, 1), today)};
    auto dialog = showExternalTenderDialog(m_page, defaults, range, m_pickDate);
    const std::optional<ExternalTenderEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    const std::variant<QString, ExternalTender> checked = checkExternalTender(*entry);
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const ExternalTender external = std::get<ExternalTender>(checked);

    // Declared ahead of the branches because both fill it, and the lines that add it to the page
    // are shared.
    TenderRecord tender;
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records) {
        const std::optional<QString> workspaceId = m_controller->state().workspaceId;
        if (!workspaceId) {
            m_controller->showMessage(QString::fromUtf8(workspaceLoadingText));
            co_return;
        }
        ExternalTenderInput input;
        input.workspaceId = *workspaceId;
        input.name = external.entry.name;
        input.clientName = external.entry.client;
        input.value = external.value;
        input.returnAt = external.entry.returnAt;
        // Status and progress are both derived from the same stage, so the stored pair agrees.
        // Changing one line without the other would break that.
        input.status = tenderStatusDatabaseValue(external.entry.stage);
        input.progress = externalTenderProgress(external.entry.stage);
        input.proposedStart = external.entry.start;
        input.proposedHandover = external.entry.handover;
        try {
            const TenderRegisterRow row = co_await records->createExternalTender(input);
            tender = TenderRecord::fromRegisterRow(row, QDateTime::currentDateTime());
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "external tender not saved:" << error.what();
            if (self && shown())
                m_controller->showMessage(QStringLiteral("The tender could not be saved. Please try again."));
            co_return;
        }
        // Only the backend branch needs this second test; the local branch has not waited since
        // the last one.
        if (!self || !shown())
            co_return;
    } else {
        tender = localExternalTender(external, QDateTime::currentDateTime());
    }
    m_controller->addExternalTender(tender);
    m_controller->showMessage(tender.name + QStringLiteral(" added to the central tender programme."));
}

// Corrects the controls of a tender the page already holds. The update is worked out against the
// copy passed in, so that copy should be current when the dialog opens.
QCoro::Task<> TenderOperations::editTender(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    const TenderReturnDateTimeFields::Range range{QDate(2026, 8, 29),
                                                  lastSelectableDay(QDate(2028, 1, 1), QDate::currentDate())};
    auto dialog = showTenderControlsDialog(m_page, tender, tenderControlsDefaults(tender), range, m_pickDate);
    const std::optional<TenderControlsEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    // An unreadable value ends the edit without a word.
    const std::optional<TenderUpdate> update = tenderControlsUpdate(tender, *entry);
    if (!update)
        co_return;
    // Live and local mode are not told apart here; saveTenderUpdate gets the updated record
    // together with its columns, event type and summary. A false result ends the edit with no
    // message from this method.
    const bool saved =
        co_await m_controller->saveTenderUpdate(update->tender, update->columns, update->eventType, update->summary);
    // The message uses the name from the copy passed in, not from the updated record.
    if (self && saved && shown())
        m_controller->showMessage(tender.name + QStringLiteral(" tender controls updated."));
}

QCoro::Task<> TenderOperations::archiveTender(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    auto dialog = showArchiveTenderDialog(m_page, tender.name);
    const std::optional<ArchiveEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records) {
        try {
            // The outcome is used twice: once for the stored status and once, together with the
            // typed note, for the note.
            co_await records->archiveTender(archiveStatusValue(entry->outcome),
                                            archiveNote(entry->note, entry->outcome), tender.id);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "tender not archived:" << error.what();
            if (self && self->shown())
                self->m_controller->showMessage(QStringLiteral("The tender could not be archived. Please try again."));
            co_return;
        }
        // A hidden page does not stop the pass here: the backend has archived the tender, so it
        // must still leave the page's state.
        if (!self)
            co_return;
    }
    // Reached directly when there are no records, and otherwise only after the backend call
    // succeeded, so a failed call leaves the tender on the page. Only the message depends on the
    // page being visible.
    m_controller->dropTender(tender.id);
    if (shown())
        m_controller->showMessage(archivedMessage(tender));
}

QCoro::Task<> TenderOperations::editPreconstructionInformation(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    // One list serves both the defaults and the choices offered, so the preselected manager is
    // picked from the same names the user sees.
    const QStringList managers = m_controller->projectManagerNames();
    auto dialog = showProjectInformationDialog(m_page, tender, projectInformationDefaults(tender, managers), managers,
                                               m_pickDate);
    const std::optional<ProjectInformationEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    const std::variant<QString, TenderUpdate> checked = projectInformationUpdate(tender, *entry);
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const TenderUpdate update = std::get<TenderUpdate>(checked);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (self && saved && shown())
        m_controller->showMessage(tender.name + QStringLiteral(": pre-construction information saved."));
}

// Hands a won tender over in three stages: the handover dialog, the backend promotion when there
// is one, and a summary that may lead on to another page.
QCoro::Task<> TenderOperations::convertWonTender(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    const QStringList managers = m_controller->projectManagerNames();
    HandoverEntry initial;
    initial.projectManager = listedProjectManager(tender, managers);
    initial.programmeChoice = initialProgrammeChoice(tender.programmePrepared);
    // Converted to local time before the day is taken. A start held as 14 June 23:00 UTC is 15
    // June for a user one hour ahead, and that is the day the dialog should open with. An absent
    // date leaves the default.
    if (tender.proposedStartDate)
        initial.start = tender.proposedStartDate->toLocalTime().date();
    if (tender.proposedHandoverDate)
        initial.handover = tender.proposedHandoverDate->toLocalTime().date();
    // The callback captures its own guarded pointer to the controller and not this object, so it
    // does nothing if it runs after the controller is gone.
    QPointer<PipelineController> controller(m_controller);
    auto dialog = showHandoverDialog(m_page, tender, initial, managers, m_pickDate, [controller] {
        if (controller)
            controller->showMessage(
                QStringLiteral("Choose the replacement programme file in the live project workspace."));
    });
    const std::optional<HandoverEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    if (const std::optional<QString> problem = anticipatedDatesProblem(entry->start, entry->handover)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    // Starts as the id the tender already carries. Local mode keeps it; in live mode the result of
    // the promotion replaces it.
    std::optional<QString> planningProjectId = tender.planningProjectId;
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records) {
        TenderAward award;
        award.proposedStart = entry->start;
        award.proposedHandover = entry->handover;
        award.projectManager = entry->projectManager;
        award.programmeSource = programmeChoiceDatabaseValue(entry->programmeChoice);
        award.note = handoverNote(entry->reason);
        try {
            planningProjectId = co_await records->promoteToPlanned(tender.id, award);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "hand-over not saved:" << error.what();
            if (self && shown())
                m_controller->showMessage(
                    QStringLiteral("The Pre-start handover could not be saved. Nothing was lost; please retry."));
            co_return;
        }
        // The promotion is stored by now, so a hidden page must still have its state updated; only
        // the summary below is skipped.
        if (!self)
            co_return;
    }
    m_controller->holdWonTender(wonTender(tender, *entry, planningProjectId));
    if (!shown())
        co_return;
    // A missing id and an empty one both mean there is no workspace to open, so the summary does
    // not offer it.
    const bool offerWorkspace = planningProjectId && !planningProjectId->isEmpty();
    auto summary = showHandoverSummary(m_page, handoverSummary(tender, *entry), offerWorkspace);
    const HandoverSummaryChoice choice = co_await std::move(summary);
    // Visibility is not tested, because what follows only navigates and no longer changes the
    // page.
    if (!self)
        co_return;
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation)
        co_return;
    // Testing offerWorkspace again guarantees that the id is present before it is dereferenced.
    // Percent-encoding keeps it one path segment: an id "A/7" becomes "A%2F7". Any other choice
    // leaves the user where they are.
    if (choice == HandoverSummaryChoice::masterProgramme)
        navigation->go(QStringLiteral("/master-programme"));
    else if (choice == HandoverSummaryChoice::projectWorkspace && offerWorkspace)
        navigation->go(QStringLiteral("/projects/") + QString::fromUtf8(QUrl::toPercentEncoding(*planningProjectId)));
}

} // namespace pellorin::preconstruction
