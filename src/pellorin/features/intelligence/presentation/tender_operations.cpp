/*
 * Turns an opportunity, or an enquiry with no lead behind it, into a tender on the pipeline page.
 * Both flows are coroutines that show a dialog, check the entry, then either build the tender
 * locally when the controller has no records object, or send it to the records and rebuild it from
 * the returned row. The controller receives the tender last, so a refused entry or a failed save
 * leaves its state without one. Because the page may close or be hidden while a flow is suspended,
 * the flows test for that again after waiting.
 */
#include "features/intelligence/presentation/tender_operations.h"

#include "core/navigation/app_navigation.h"
#include "features/intelligence/data/intelligence_logging.h"
#include "features/intelligence/domain/tender_intake.h"
#include "features/intelligence/presentation/pipeline_controller.h"
#include "features/intelligence/presentation/tender_intake_dialogs.h"

#include <exception>

namespace pellorin::intelligence {

namespace {
namespace tenderoperations {

const char *const workspaceLoadingText = "The company workspace is still loading. Please retry.";

} // namespace tenderoperations
} // namespace

using namespace tenderoperations;

// The page is also the QObject parent, so destroying the page destroys this object, even while one
// of its coroutines is suspended. That is why the flows below watch themselves through a QPointer.
TenderOperations::TenderOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickDate(appLeadDatePicker()) { }

// False as well when the page still exists but is hidden, for example behind another page of a
// stack. The flows treat this like a closed page and show nothing more.
bool TenderOperations::shown() const { return m_page && m_page->isVisible(); }

// Puts the tender in the application address so that the address matches what is open. Without a
// current navigation object the call does nothing.
void TenderOperations::openTenderAddress(const QString &tenderId) {
    // The preview has no address of its own for a tender: it opened the tender in its own state.
    if (!m_controller->persistenceEnabled())
        return;
    if (AppNavigation *navigation = AppNavigation::current())
        navigation->go(QStringLiteral("/pre-construction?tender=") + tenderId);
}

// The lead is taken by value, so the coroutine keeps its own copy while the dialog is open and the
// list it came from may change. The steps are: reuse an existing tender, ask for the details,
// check them, then store or build the tender.
QCoro::Task<> TenderOperations::receiveTenderFromOpportunity(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    // One lead gives one live tender. If a tender already carries this lead's id, it is opened and
    // the flow ends before a dialog appears, so repeating the action does not create a duplicate.
    for (const TenderRecord &tender : m_controller->state().liveTenders) {
        if (tender.opportunityId == lead.id) {
            m_controller->openTender(tender.id);
            openTenderAddress(tender.id);
            co_return;
        }
    }
    QPointer<TenderOperations> self(this);
    // Read once, so both ends of the selectable range are counted from the same day even if
    // midnight passes between the calls.
    const QDate today = QDate::currentDate();
    const ReceivedTenderEntry defaults =
        receivedTenderDefaults(lead, m_controller->state().leads, QDateTime::currentDateTime());
    auto dialog = showTenderReceivedDialog(m_page, defaults, {today, tenYearsAhead(today)}, m_pickDate);
    const std::optional<ReceivedTenderEntry> entry = co_await std::move(dialog);
    // The order matters: shown() reads a member, so it may run only after self has proved that
    // this object still exists. An empty entry means that the dialog gave no answer.
    if (!self || !entry || !shown())
        co_return;
    // The check answers with either a message for the user or the accepted tender. A message ends
    // the flow, so what was typed is not kept here.
    const std::variant<QString, ReceivedTender> checked = checkReceivedTender(*entry);
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const ReceivedTender received = std::get<ReceivedTender>(checked);
    // A reference into received, which lives in the coroutine frame, so it stays valid across the
    // waits below.
    const ReceivedTenderEntry &accepted = received.entry;

    // Fetched after the dialog, so the choice between local and stored follows the state at the
    // moment of saving. The shared pointer also keeps the records object alive while the requests
    // run.
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (!records) {
        const TenderRecord tender = localReceivedTender(lead, received, QDateTime::currentDateTime());
        m_controller->addReceivedTender(tender, std::nullopt);
        openTenderAddress(tender.id);
        co_return;
    }
    // Live, a tender built on the page alone would be lost at the next load.
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    if (!workspaceId) {
        m_controller->showMessage(QString::fromUtf8(workspaceLoadingText));
        co_return;
    }

    // Declared outside the try block because the steps after it use the result. It is filled only
    // when the whole exchange with the records succeeded.
    TenderRecord tender;
    try {
        // Ends up as the id the stored tender refers to. A lead with a stored id keeps it and
        // skips the block below; otherwise the id of the newly created row replaces it. If
        // creating the lead throws, receiveTender is not reached, so no tender is sent with an id
        // the backend lacks.
        QString leadId = lead.id;
        if (!isStoredRecordId(leadId)) {
            // A lead the backend does not hold yet is stored first, so the tender can refer to it.
            std::optional<LeadMetadata> metadata;
            // The contains test keeps "no metadata" apart from default metadata: value() alone
            // would return a default object for an unknown lead, and the optional would no longer
            // be empty.
            if (m_controller->state().leads.metadata.contains(lead.id))
                metadata = m_controller->state().leads.metadata.value(lead.id);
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
            // The expected tender date comes from the lead's dossier, not from the dialog. It is
            // set only when valid, and becomes the first moment of that day in local time: 3 March
            // gives 3 March 00:00 where no clock change falls on midnight.
            const QDate anticipated = dossierForLead(lead, metadata).anticipatedTenderDate;
            if (anticipated.isValid())
                input.expectedTenderAt = anticipated.startOfDay();
            input.address = accepted.siteAddress;
            input.description = accepted.notes;
            input.projectType = accepted.projectType;
            input.region = accepted.region;
            input.sector = accepted.workstream;
            const ManualLeadRow stored = co_await records->createLead(input);
            if (!self)
                co_return;
            leadId = stored.id;
        }
        LeadTenderInput input;
        input.workspaceId = *workspaceId;
        input.leadId = leadId;
        input.name = accepted.name;
        input.clientName = accepted.client;
        // The value comes from the checked result, while the neighbouring fields come from the
        // accepted entry.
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
        tender = TenderRecord::fromRegisterRow(row, QDateTime::currentDateTime());
    } catch (const std::exception &error) {
        qCWarning(lcIntelligence) << "received tender not saved:" << error.what();
        if (self && shown())
            m_controller->showMessage(QStringLiteral("The tender information could not be saved. Please try again."));
        co_return;
    }
    if (!self || !shown())
        co_return;
    // The controller gets the id the lead has on the page, which also keys its metadata, and not
    // the stored id that may have replaced it in leadId.
    m_controller->addReceivedTender(tender, lead.id);
    records->tendersChanged(false);
    records->leadsChanged();
    openTenderAddress(tender.id);
}

// The given status only prefills the dialog. What is stored is the stage in the checked entry,
// which may differ if the user changed it.
QCoro::Task<> TenderOperations::addIndependentTender(TenderWorkStatus initialStatus) {
    if (!shown())
        co_return;
    QPointer<TenderOperations> self(this);
    const QDate today = QDate::currentDate();
    ExternalTenderEntry defaults;
    defaults.stage = initialStatus;
    defaults.returnAt = defaultTenderReturn(QDateTime::currentDateTime());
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

    // Filled by one of the two branches below, so the closing steps are the same for a stored and
    // a local tender.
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
        // Status and progress are both derived from the same stage, so they cannot disagree in the
        // stored row.
        input.status = tenderStatusDatabaseValue(external.entry.stage);
        input.progress = externalTenderProgress(external.entry.stage);
        input.proposedStart = external.entry.start;
        input.proposedHandover = external.entry.handover;
        try {
            const TenderRegisterRow row = co_await records->createExternalTender(input);
            tender = TenderRecord::fromRegisterRow(row, QDateTime::currentDateTime());
        } catch (const std::exception &error) {
            qCWarning(lcIntelligence) << "external tender not saved:" << error.what();
            if (self && shown())
                m_controller->showMessage(QStringLiteral("The tender could not be saved. Please try again."));
            co_return;
        }
        // Needed on this branch because the request suspended the coroutine. The local branch does
        // not wait after the dialog, so the earlier test still holds there.
        if (!self || !shown())
            co_return;
        records->tendersChanged(false);
    } else {
        tender = localExternalTender(external, QDateTime::currentDateTime());
    }
    m_controller->addExternalTender(tender);
    m_controller->showMessage(tender.name + QStringLiteral(" added to the central tender programme."));
}

} // namespace pellorin::intelligence
