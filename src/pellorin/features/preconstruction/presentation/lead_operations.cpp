/*
 * Runs the lead actions of the pipeline page as coroutines: a typical flow asks in a dialog, saves
 * through the controller's records when there are any, stores the journal and owner maps, and
 * tells the controller. The page can be destroyed during any wait, so flows that go on to use
 * members hold a QPointer to this object and test it after each co_await. Leads are passed by
 * value so that a flow keeps its own copy while the register changes. The order of backend and
 * local writes differs by flow and decides what is left after a failure. The dossier dialog
 * reaches the same flows through the callbacks built in briefActions.
 */
#include "features/preconstruction/presentation/lead_operations.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/lead_capture.h"
#include "features/preconstruction/domain/lead_journal.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "core/platform/app_settings.h"
#include "core/platform/dialog_result.h"
#include "features/preconstruction/domain/lead_dossier.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/lead_workspace_dialog.h"
#include "shared/kit/transient_message.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "state/container.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace pellorin::preconstruction {

namespace lead_operations {
namespace {

QString dayOrNotRecorded(const std::optional<QDateTime> &moment) {
    return moment ? formatDateTimePattern(moment->toLocalTime(), u"d MMM yyyy") : QStringLiteral("Not recorded");
}

// Reverses rather than sorts, so the result is newest first only if the list came in oldest first.
// The list is taken by value, which leaves the caller's order alone.
QList<LeadActionJournalEntry> newestFirst(QList<LeadActionJournalEntry> entries) {
    std::reverse(entries.begin(), entries.end());
    return entries;
}

} // namespace
} // namespace lead_operations

using namespace lead_operations;

// The page is also the QObject parent, so this object is destroyed with it and the QPointers held
// by waiting flows turn null.
LeadOperations::LeadOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickDate(appLeadDatePicker()),
      m_openAddress([](QString address) { return openExternalUrl(std::move(address)); }) { }

// Asked before a dialog is opened and again after the wait, so that nothing appears over a page
// the user has left.
bool LeadOperations::shown() const { return m_page && m_page->isVisible(); }

// Starts from the controller's register but takes the journal from its provider, which
// storeJournal updates first. Without a container the journal in the register is used as it
// stands.
LeadRegisterState LeadOperations::currentLeads() const {
    LeadRegisterState leads = m_controller->state().leads;
    if (state::ProviderContainer *container = m_controller->container())
        leads.journal = container->read(leadActionJournalProvider);
    return leads;
}

// The provider is updated before the wait for the device, so currentLeads() already returns the
// new journal while the write is running. The map replaces the whole journal of all leads: callers
// must start from a fresh read and change only their own lead. No member is used after the wait,
// so no check of this object is needed here.
QCoro::Task<> LeadOperations::storeJournal(LeadJournalMap journal) {
    if (state::ProviderContainer *container = m_controller->container())
        state::notifierOf(*container, leadActionJournalProvider).replace(journal);
    co_await persistLeadActionJournal(journal);
}

// Works as storeJournal does, with the same whole-map rule: callers read the provider, change one
// lead and hand everything back.
QCoro::Task<> LeadOperations::storeOwners(LeadOwnerMap owners) {
    if (state::ProviderContainer *container = m_controller->container())
        state::notifierOf(*container, leadOwnerAssignmentsProvider).replace(owners);
    co_await persistLeadOwnerAssignments(owners);
}

// Looks the lead up by id in the controller's current list and does nothing when it is no longer
// there. The flows are detached, so this returns before they finish.
void LeadOperations::handleQuickAction(LeadQuickAction action, const QString &leadId) {
    std::optional<IntelligenceOpportunity> lead;
    for (const IntelligenceOpportunity &held : m_controller->state().opportunities) {
        if (held.id == leadId)
            lead = held;
    }
    if (!lead)
        return;
    switch (action) {
    case LeadQuickAction::assign: async::detach(assignLeadOwner(*lead), this, lcPreconstruction); break;
    case LeadQuickAction::note: async::detach(captureLeadUpdate(*lead, false), this, lcPreconstruction); break;
    case LeadQuickAction::contact: async::detach(captureLeadUpdate(*lead, true), this, lcPreconstruction); break;
    case LeadQuickAction::journal: async::detach(showLeadJournal(*lead), this, lcPreconstruction); break;
    case LeadQuickAction::receiveTender:
        // The tender intake is a callback set from outside; while it is unset the action has no
        // effect.
        if (m_receiveTender)
            m_receiveTender(*lead);
        break;
    case LeadQuickAction::dismiss: async::detach(dismissLead(*lead), this, lcPreconstruction); break;
    }
}

QCoro::Task<> LeadOperations::addManualLead() {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    const QList<WorkspaceMember> choices = m_controller->activeTeamMembers();
    const SignedInUser user = m_controller->signedInUser();
    auto dialog = showAddLeadDialog(m_page, choices, user, m_pickDate);
    const std::optional<NewLeadEntry> entry = co_await std::move(dialog);
    // A cancelled dialog, a destroyed page and a hidden page all end the flow here, before
    // anything has been written.
    if (!self || !entry || !shown())
        co_return;

    // One moment serves the preview row, the conversion of the row, the first status and its
    // journal, so they cannot drift apart while the backend is answering.
    const QDateTime now = QDateTime::currentDateTime();
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    ManualLeadRow row;
    // With records the lead is created in the backend and needs a workspace id; without them a row
    // is made up locally from the entry. Both paths fill the same row, so the steps below need not
    // know which was taken.
    if (records) {
        if (!workspaceId) {
            m_controller->showMessage(QStringLiteral("The company workspace is still loading. Please retry."));
            co_return;
        }
        ManualLeadInput input;
        input.workspaceId = *workspaceId;
        input.name = entry->name;
        input.clientName = entry->client;
        input.nextAction = entry->statusNote;
        input.estimatedValue = newLeadValue(entry->value);
        // The entry holds a day without a time; it is sent as the start of that day in local time.
        if (entry->expectedTender)
            input.expectedTenderAt = entry->expectedTender->startOfDay();
        input.address = entry->location;
        input.ownerMemberId = entry->ownerMemberId;
        // The entry supplies none of these five values, so each lead created through the records
        // starts with the same ones.
        input.projectType = QStringLiteral("To be confirmed");
        input.region = QStringLiteral("Unclassified");
        input.sector = QStringLiteral("Unclassified");
        input.procurementRoute = QStringLiteral("unconfirmed");
        input.contractorDesign = false;
        // Nothing has been stored locally yet, so a failed create needs no undoing. The pointer is
        // tested inside the handler too, because the failure may arrive after the page has gone.
        try {
            row = co_await records->createLead(input);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "lead not saved:" << error.what();
            if (self)
                self->m_controller->showMessage(QStringLiteral("The lead could not be saved. Please try again."));
            co_return;
        }
        if (!self)
            co_return;
    } else {
        row = previewLeadRow(*entry, now);
    }

    const ManualLead built = manualLeadFrom(row, now);
    const QString leadId = built.lead.id;
    const QDateTime statusAt = firstStatusTime(now);
    std::optional<LeadActionJournalEntry> stored;
    // The first status can be sent only now, since it needs the id of the created lead. The
    // workspace id is certain to be set here, as the branch above returned without one. If the
    // call throws, `stored` stays empty and firstLeadJournal works from the note and the two times
    // instead.
    if (records) {
        try {
            stored = co_await records->addJournalEntry(false, std::nullopt, leadId, entry->statusNote, *workspaceId,
                                                       std::nullopt, statusAt);
        } catch (const std::exception &error) {
            // The lead stands; its first status is kept on this device instead.
            qCWarning(lcPreconstruction) << "first lead status not saved:" << error.what();
        }
        // Placed after the handler so that it covers both a stored and a failed status.
        if (!self)
            co_return;
    }
    // Read after the backend waits, not before, so entries added to other leads in the meantime
    // are kept when the whole map is written back.
    LeadJournalMap journal = currentLeads().journal;
    journal.insert(leadId, firstLeadJournal(stored, entry->statusNote, statusAt, now));
    co_await storeJournal(journal);
    if (!self)
        co_return;

    // The name is looked up in the list that was given to the dialog. With no owner chosen, or no
    // matching member, it stays empty, and that empty name is what goes into the owner map.
    QString ownerName;
    for (const WorkspaceMember &member : choices) {
        if (entry->ownerMemberId && member.id == *entry->ownerMemberId)
            ownerName = leadOwnerDisplayName(member, user);
    }
    LeadOwnerMap owners =
        m_controller->container() ? m_controller->container()->read(leadOwnerAssignmentsProvider) : LeadOwnerMap();
    owners.insert(leadId, ownerName);
    co_await storeOwners(owners);
    if (!self)
        co_return;
    // Comes last, so the journal and owner are already in their providers when the controller
    // receives the lead.
    m_controller->addLead(built, statusAt, ownerName);
    if (shown())
        m_controller->showMessage(built.lead.canonicalName + QStringLiteral(" added to Potential leads."));
}

QCoro::Task<> LeadOperations::assignLeadOwner(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    const QList<WorkspaceMember> choices = m_controller->activeTeamMembers();
    const SignedInUser user = m_controller->signedInUser();
    const LeadRegisterState leads = currentLeads();
    // Left unset when the lead has no entry in the owner map, which keeps "no owner recorded"
    // apart from a recorded name.
    std::optional<QString> current;
    if (leads.owners.contains(lead.id))
        current = leads.owners.value(lead.id);
    // No value means there is nobody to offer, so the flow stops before opening a dialog.
    // Otherwise it is the position in `choices` that the dialog starts on.
    const std::optional<qsizetype> preselected = preselectedOwner(choices, current, user);
    if (!preselected) {
        m_controller->showMessage(
            QStringLiteral("Add an active team member in Team Access before assigning a lead owner."));
        co_return;
    }
    auto dialog = showLeadOwnerDialog(m_page, choices, *preselected, user);
    const std::optional<qsizetype> chosen = co_await std::move(dialog);
    if (!self || !chosen || !shown())
        co_return;

    // The answer is a position in the list taken before the dialog opened: 1 means the second
    // member of that list, even if the team has changed since. Fetching the members again here
    // could pick someone else.
    const WorkspaceMember owner = choices.at(*chosen);
    const QString ownerName = leadOwnerDisplayName(owner, user);
    // The owner is set on the page and on this device before the backend is asked. A failed sync
    // therefore keeps the new owner locally, and the message says so.
    m_controller->setLeadOwner(lead.id, ownerName);
    LeadOwnerMap owners =
        m_controller->container() ? m_controller->container()->read(leadOwnerAssignmentsProvider) : LeadOwnerMap();
    owners.insert(lead.id, ownerName);
    co_await storeOwners(owners);
    if (!self)
        co_return;

    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    // Demonstration leads are never sent to the backend; for them the local change is the whole
    // result.
    if (records && !isDemonstrationLead(lead.id)) {
        try {
            co_await records->updateLeadOwner(lead.id, owner.id);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "lead owner not synced:" << error.what();
            if (self && self->shown())
                self->m_controller->showMessage(QStringLiteral("Owner saved locally, but could not sync: ") +
                                                failureMessage(error));
            co_return;
        }
        if (!self)
            co_return;
    }
    if (shown())
        m_controller->showMessage(ownerName + QStringLiteral(" now owns ") + lead.canonicalName + QStringLiteral("."));
}

// Opens no dialog and does not require a visible page. The decision shows at once, and only
// `pursue` may go on to the backend; the others are recorded with the controller alone.
QCoro::Task<> LeadOperations::recordDecision(IntelligenceOpportunity lead, OpportunityDecision decision) {
    QPointer<LeadOperations> self(this);
    m_controller->recordLeadDecision(lead.id, decision);
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    // Preview leads and a page without its workspace keep the decision on the page alone.
    if (decision == OpportunityDecision::pursue && records && m_controller->state().workspaceId &&
        !lead.id.startsWith(QLatin1String("preview-"))) {
        try {
            co_await records->pursueLead(lead.id);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "pursuit decision not saved:" << error.what();
            if (self) {
                // Takes back the decision recorded above and passes the stage from this call's
                // copy of the lead, which that step did not touch. This runs even when the page is
                // hidden, since the state must be put right whether or not anyone is looking.
                self->m_controller->withdrawLeadDecision(lead.id, lead.stage);
                self->m_controller->showMessage(
                    QStringLiteral("Could not save the pursuit decision. Please try again."));
            }
            co_return;
        }
    }
    if (self && self->shown())
        self->m_controller->showMessage(lead.canonicalName + QStringLiteral(": ") + opportunityDecisionLabel(decision) +
                                        QStringLiteral(" decision recorded."));
}

QCoro::Task<> LeadOperations::recordOutcome(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    auto dialog = showLeadOutcomeDialog(m_page, lead.canonicalName);
    const std::optional<LeadOutcomeChoice> choice = co_await std::move(dialog);
    if (!self || !choice || !shown())
        co_return;
    // The outcome goes to the controller only; the text and the stage both derive from the same
    // choice, so they agree.
    m_controller->recordLeadOutcome(lead.id, leadOutcomeText(*choice), leadOutcomeStage(choice->outcome));
}

// Deletes in the backend first and clears local data only after that succeeded, so a refused
// delete leaves the lead with its journal and owner intact.
QCoro::Task<> LeadOperations::dismissLead(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    auto dialog = confirmLeadDeletion(m_page, lead.canonicalName);
    const bool confirmed = co_await std::move(dialog);
    if (!self || !confirmed || !shown())
        co_return;

    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    if (records && workspaceId && !isDemonstrationLead(lead.id)) {
        // A delete that removed no row (the lead moved on, or the database refused) is a failure:
        // the lead would come back at the next load.
        bool deleted = false;
        // A thrown error leaves `deleted` false, so it takes the same path below as a delete that
        // removed nothing.
        try {
            deleted = co_await records->deleteLead(lead.id, *workspaceId);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "lead not deleted:" << error.what();
        }
        if (!self)
            co_return;
        if (!deleted) {
            if (shown())
                m_controller->showMessage(QStringLiteral("The lead could not be deleted. Please try again."));
            co_return;
        }
    }

    // Reached after a confirmed delete, or directly when there are no records, no workspace or
    // only a demonstration lead. The journal and owner go before the lead itself, so no entry for
    // its id stays behind in either map.
    LeadJournalMap journal = currentLeads().journal;
    journal.remove(lead.id);
    co_await storeJournal(journal);
    if (!self)
        co_return;
    LeadOwnerMap owners =
        m_controller->container() ? m_controller->container()->read(leadOwnerAssignmentsProvider) : LeadOwnerMap();
    owners.remove(lead.id);
    co_await storeOwners(owners);
    if (!self)
        co_return;
    m_controller->removeLead(lead.id);
    if (shown())
        m_controller->showMessage(lead.canonicalName + QStringLiteral(" deleted from Leads."));
}

// The sheet shows the history as it was on opening. Choosing an update or a contact continues into
// the capture flow, which makes its own check that the page is visible; any other choice ends
// here.
QCoro::Task<> LeadOperations::showLeadJournal(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    auto sheet = showLeadJournalSheet(m_page, lead.canonicalName, newestFirst(datedLeadHistory(lead, currentLeads())));
    const LeadJournalChoice choice = co_await std::move(sheet);
    if (!self)
        co_return;
    if (choice == LeadJournalChoice::updateStatus)
        co_await captureLeadUpdate(lead, false);
    else if (choice == LeadJournalChoice::recordContact)
        co_await captureLeadUpdate(lead, true);
}

// Serves both kinds of entry: `contacted` selects a client contact or a plain status update, and
// reaches the dialog, the stored entry and the closing message alike.
QCoro::Task<> LeadOperations::captureLeadUpdate(IntelligenceOpportunity lead, bool contacted) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    const LeadRegisterState leads = currentLeads();
    QString contactName;
    if (const auto meta = leads.metadata.constFind(lead.id); meta != leads.metadata.cend())
        contactName = meta->contactName.value_or(QString());
    std::optional<QDate> followUp;
    // The stored moment is turned into local time before the day is taken; otherwise one close to
    // midnight could prefill the neighbouring day.
    if (const auto due = leads.nextFollowUpAt.constFind(lead.id); due != leads.nextFollowUpAt.cend())
        followUp = due->toLocalTime().date();
    auto dialog = showLeadCaptureDialog(m_page, contacted, contactName, followUp, m_pickDate);
    const std::optional<LeadCapture> capture = co_await std::move(dialog);
    // An empty summary is treated like a cancelled dialog: nothing is stored and no message
    // appears.
    if (!self || !capture || capture->summary.isEmpty() || !shown())
        co_return;

    // Taken before the backend is called, so a slow save does not move the contact time noted on
    // the page.
    const QDateTime capturedAt = QDateTime::currentDateTime();
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    LeadActionJournalEntry entry;
    // All three conditions are needed for the backend path. A lead that fails one gets an entry
    // built on this device, and both paths then meet at storeJournal.
    if (records && workspaceId && !isDemonstrationLead(lead.id)) {
        // The backend first: an entry it refused never reaches the journal on this device.
        try {
            entry = co_await records->addJournalEntry(
                contacted, followUpMoment(capture->nextFollowUp), lead.id, capture->summary, *workspaceId,
                recordedContactName(contacted, capture->contactName), std::nullopt);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "lead journal entry not saved:" << error.what();
            if (self && self->shown())
                self->m_controller->showMessage(QStringLiteral("The lead update could not be saved: ") +
                                                failureMessage(error));
            co_return;
        }
        if (!self)
            co_return;
    } else {
        entry = localJournalEntry(contacted, *capture, capturedAt);
    }
    // Read again now: another capture may have been appended while this one was being stored.
    co_await storeJournal(withJournalEntry(currentLeads().journal, lead.id, entry));
    if (!self)
        co_return;
    // Only a client contact carries a contact time; a status update passes none.
    std::optional<QDateTime> contactedAt;
    if (contacted)
        contactedAt = capturedAt;
    // The follow-up comes from the same captured day that was sent with the entry, so the register
    // and the journal agree on it.
    m_controller->noteLeadCapture(lead.id, contactedAt, followUpMoment(capture->nextFollowUp));
    if (shown())
        m_controller->showMessage(leadCaptureTexts(contacted).savedKind + QStringLiteral(" saved against ") +
                                  lead.canonicalName + QStringLiteral("."));
}

QCoro::Task<> LeadOperations::openLeadWorkspace(IntelligenceOpportunity lead) {
    // Manual leads are recognised by their source label alone, in any letter case: "Manual entry"
    // opens the details sheet, while a label without "manual" opens the full dossier.
    if (lead.sourceLabel.contains(QLatin1String("manual"), Qt::CaseInsensitive)) {
        co_await openManualLeadDetails(lead);
        co_return;
    }
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    const bool healthCheck = m_controller->live() && m_controller->persistenceEnabled();
    // Created before its builder is set, because the builder hands a pointer to this dialog to the
    // button actions.
    QPointer<LeadWorkspaceDialog> dialog = new LeadWorkspaceDialog(m_page, healthCheck, {});
    const QPointer<QWidget> shownDialog(dialog.data());
    // The builder runs again for each rebuild or change of section and reads the register afresh,
    // so a newly assigned owner appears. The lead itself stays the copy taken on opening.
    dialog->setBuilderAndRebuild([this, lead, shownDialog](DossierSection section) {
        return intelligenceBrief(briefInputs(lead, section), briefActions(lead, shownDialog));
    });
    if (PellorinButton *button = dialog->healthCheckButton()) {
        // With this object as context, the connection ends when it is destroyed, which is what
        // lets the handler use `this`.
        connect(button, &QPushButton::clicked, this, [this, lead, shownDialog] {
            async::detach(openLeadHealthCheck(lead, shownDialog), this, lcPreconstruction);
        });
    }
    // Destroyed with the page while open, it is left alone.
    const auto gone = std::make_shared<bool>(false);
    // The flag is shared with the handler instead of being a local captured by reference, because
    // the dialog can be destroyed after this coroutine has ended: deleteLater below does exactly
    // that.
    connect(dialog, &QObject::destroyed, [gone] { *gone = true; });
    // Set up before open(), so the wait is in place by the time the dialog can finish.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // Deletion is left to the event loop, since the dialog may still be in the middle of its own
    // finishing signal when the wait resumes.
    if (!*gone)
        dialog->deleteLater();
}

BriefInputs LeadOperations::briefInputs(const IntelligenceOpportunity &lead, DossierSection section) const {
    const IntelligencePageState &state = m_controller->state();
    const LeadRegisterState leads = currentLeads();
    BriefInputs inputs;
    inputs.lead = lead;
    const auto metaIt = leads.metadata.constFind(lead.id);
    inputs.dossier =
        dossierForLead(lead, metaIt == leads.metadata.cend() ? std::nullopt : std::optional<LeadMetadata>(*metaIt));
    inputs.section = section;
    // A decision recorded on the page wins. Without one, a lead whose stage is `pursuing` is shown
    // as decided to pursue, and at any other stage the decision stays unset.
    if (state.leadDecisions.contains(lead.id))
        inputs.decision = state.leadDecisions.value(lead.id);
    else if (lead.stage == OpportunityStage::pursuing)
        inputs.decision = OpportunityDecision::pursue;
    if (state.leadOutcomes.contains(lead.id))
        inputs.outcome = state.leadOutcomes.value(lead.id);
    if (leads.owners.contains(lead.id))
        inputs.ownerName = leads.owners.value(lead.id);
    // The follow-up held by the register is handed over beside the journal, and stays unset when
    // there is none. A lead without a journal passes an empty one.
    std::optional<QDateTime> pageFollowUp;
    if (leads.nextFollowUpAt.contains(lead.id))
        pageFollowUp = leads.nextFollowUpAt.value(lead.id);
    inputs.journal = dossierJournal(leads.journal.value(lead.id), pageFollowUp);
    return inputs;
}

// Rebuilds the dialog once the flow has ended, also when the user cancelled it. A dialog closed in
// the meantime makes the pointer null and the cast yields null, so nothing happens. No member is
// used after the wait, so it may finish after this object is gone.
QCoro::Task<> LeadOperations::thenRebuild(QCoro::Task<> flow, QPointer<QWidget> dialog) {
    co_await std::move(flow);
    if (auto *workspace = qobject_cast<LeadWorkspaceDialog *>(dialog.data()))
        workspace->rebuild();
}

// Callbacks that depend on an unset handler are left empty, so their buttons are not offered. The
// lambdas hold copies of the lead and guarded pointers instead of `this`, since they are called
// long after this method returns.
BriefActions LeadOperations::briefActions(const IntelligenceOpportunity &lead, QPointer<QWidget> dialog) {
    BriefActions actions;
    // The dossier's buttons may outlive the page only as far as the dialog does; each checks.
    const QPointer<LeadOperations> self(this);
    auto rebuild = [dialog] {
        if (auto *workspace = qobject_cast<LeadWorkspaceDialog *>(dialog.data()))
            workspace->rebuild();
    };
    actions.sectionChanged = [dialog](DossierSection section) {
        if (auto *workspace = qobject_cast<LeadWorkspaceDialog *>(dialog.data()))
            workspace->setSection(section);
    };
    if (m_recordDecision) {
        const auto record = m_recordDecision;
        // Rebuilds as soon as the handler returns, without waiting for any saving it may have
        // started.
        actions.pursue = [record, lead, rebuild] {
            record(lead, OpportunityDecision::pursue);
            rebuild();
        };
    }
    // The flow is wrapped in thenRebuild so that the dossier shows the new owner when the
    // assignment ends; the contact, update and outcome actions follow the same pattern.
    actions.assignOwner = [self, lead, dialog] {
        if (self)
            async::detach(self->thenRebuild(self->assignLeadOwner(lead), dialog), self, lcPreconstruction);
    };
    actions.recordContact = [self, lead, dialog] {
        if (self)
            async::detach(self->thenRebuild(self->captureLeadUpdate(lead, true), dialog), self, lcPreconstruction);
    };
    actions.addUpdate = [self, lead, dialog] {
        if (self)
            async::detach(self->thenRebuild(self->captureLeadUpdate(lead, false), dialog), self, lcPreconstruction);
    };
    actions.viewJournal = [self, lead] {
        if (self)
            async::detach(self->showLeadJournal(lead), self, lcPreconstruction);
    };
    if (m_recordOutcome) {
        const auto record = m_recordOutcome;
        actions.recordOutcome = [self, record, lead, dialog] {
            if (self)
                async::detach(self->thenRebuild(record(lead), dialog), self, lcPreconstruction);
        };
    }
    if (m_receiveTender) {
        const auto receive = m_receiveTender;
        actions.tenderReceived = [self, receive, lead, dialog] {
            // The dialog is gone before the intake starts.
            if (auto *workspace = qobject_cast<QDialog *>(dialog.data()))
                workspace->reject();
            // The zero timer starts the intake on a later pass of the event loop, once reject()
            // has returned. With `self` as context it is dropped if this object is destroyed
            // first.
            if (self)
                QTimer::singleShot(0, self, [receive, lead] { receive(lead); });
        };
    }
    actions.findContact = [self, dialog](const IntelligenceContact &contact) {
        if (self)
            async::detach(
                self->openNetworkSearch(dialog, QString::fromLatin1(peopleSearchPath), peopleSearchKeywords(contact)),
                self, lcPreconstruction);
    };
    actions.findPractices = [self, dialog](QString organisation, QString label, QString sector, QString location) {
        if (self)
            async::detach(self->openNetworkSearch(dialog, QString::fromLatin1(companySearchPath),
                                                  companySearchKeywords(organisation, label, sector, location)),
                          self, lcPreconstruction);
    };
    return actions;
}

// First makes sure the lead has a project to check, then asks the page's port to open it over the
// dialog. Messages use `context`, the dialog in front, rather than the page behind it.
QCoro::Task<> LeadOperations::openLeadHealthCheck(IntelligenceOpportunity lead, QPointer<QWidget> context) {
    QPointer<LeadOperations> self(this);
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    QString projectId;
    try {
        // Thrown instead of handled apart, so missing records and a failed call share one log line
        // and one message.
        if (!records)
            throw AppError(QString::fromUtf8(noBackendMessage));
        projectId = co_await records->ensureLeadHealthWorkspace(lead.id);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "lead health check not opened:" << error.what();
        if (context)
            showTransientMessage(
                context, QStringLiteral("Could not open the health check. Check your project access and retry."),
                std::chrono::seconds(4));
        co_return;
    }
    // Both are needed below: this object to reach the page, and the dialog to open the health
    // check over it.
    if (!self || !context)
        co_return;
    IntelligencePagePorts ports;
    // portOf may throw when the page has no such port. The ports then stay empty, and the test
    // below ends the flow without a message.
    try {
        ports = portOf(m_page, intelligencePagePort);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "health check page not offered:" << error.what();
    }
    if (!ports.openHealthCheck)
        co_return;
    auto opening = ports.openHealthCheck(context, projectId, 1);
    co_await std::move(opening);
}

QCoro::Task<> LeadOperations::openNetworkSearch(QPointer<QWidget> context, QString path, QString keywords) {
    // A missing setting and a blank one both fall back to the default host.
    QString host = readAppSetting(QString::fromLatin1(professionalNetworkHostSettingKey)).value_or(QString()).trimmed();
    if (host.isEmpty())
        host = QString::fromLatin1(defaultProfessionalNetworkHost);
    const std::optional<QUrl> address = professionalNetworkAddress(host, path, keywords);
    bool opened = false;
    if (address) {
        // Copied into the coroutine so that the opener outlives the wait even if this object is
        // destroyed meanwhile. Nothing after the wait touches a member, which is why there is no
        // check of `this`.
        const OutsideAddressOpener open = m_openAddress;
        auto opening = open(address->toString(QUrl::FullyEncoded));
        opened = co_await std::move(opening);
    } else {
        qCWarning(lcPreconstruction) << "professional network host setting is not a host name";
    }
    // A host that gives no address and an opener that reports failure both arrive here with
    // `opened` false and show the same message, provided the dialog is still visible.
    if (!opened && context && context->isVisible())
        showTransientMessage(context, QStringLiteral("LinkedIn could not be opened."), std::chrono::seconds(4));
}

QCoro::Task<> LeadOperations::openManualLeadDetails(IntelligenceOpportunity lead) {
    if (!shown())
        co_return;
    QPointer<LeadOperations> self(this);
    const LeadRegisterState leads = currentLeads();
    const auto metaIt = leads.metadata.constFind(lead.id);
    const std::optional<LeadMetadata> meta =
        metaIt == leads.metadata.cend() ? std::nullopt : std::optional<LeadMetadata>(*metaIt);

    LeadDetailsContent content;
    content.name = lead.canonicalName;
    QStringList contact;
    if (meta) {
        // Blank parts are dropped before joining, so a name and an email without a phone number
        // give two parts with one separator and no gap between them.
        for (const auto &part : {meta->contactName, meta->contactPhone, meta->contactEmail}) {
            if (part && !part->trimmed().isEmpty())
                contact << part->trimmed();
        }
    }
    // The lines appear in this order. "Unassigned" stands in only when the lead has no entry in
    // the owner map, and metadata that is absent gives "Not recorded" for the start date and empty
    // notes.
    content.lines = {
        {QStringLiteral("Client / organisation"), leadClient(lead, leads)},
        {QStringLiteral("Location / site"), lead.address},
        {QStringLiteral("Workstream / sector"), lead.sector},
        {QStringLiteral("Project type"), lead.projectType},
        {QStringLiteral("Expected tender"), dayOrNotRecorded(leadTenderReceiptDate(lead, leads))},
        {QStringLiteral("Expected start"), dayOrNotRecorded(meta ? meta->expectedStartDate : std::nullopt)},
        {QStringLiteral("Potential value"), pipelineMoney(lead.estimatedValue)},
        {QStringLiteral("Lead owner"), leads.owners.value(lead.id, QStringLiteral("Unassigned"))},
        {QStringLiteral("Current status"), leadCurrentStatus(lead, leads)},
        {QStringLiteral("Contact"), contact.join(QStringLiteral(" · "))},
        {QStringLiteral("Additional notes"), meta ? meta->notes.value_or(QString()) : QString()}};
    content.newestFirst = newestFirst(datedLeadHistory(lead, leads));
    // The tender choice is offered only while an intake handler is set; the switch below tests the
    // handler again before calling it.
    content.offerTender = bool(m_receiveTender);
    // The design card is an extra: if the port is missing or throws, it is left out and the sheet
    // still opens.
    if (m_controller->persistenceEnabled()) {
        try {
            const IntelligencePagePorts ports = portOf(m_page, intelligencePagePort);
            if (ports.leadDesignCard)
                content.designCard = ports.leadDesignCard(lead.id);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "lead design card not offered:" << error.what();
        }
    }
    auto sheet = showManualLeadDetails(m_page, content);
    const LeadDetailsChoice choice = co_await std::move(sheet);
    if (!self)
        co_return;
    // The follow-on flows are awaited, so this one ends only when they do. Each makes its own
    // check that the page is visible before opening its dialog.
    switch (choice) {
    case LeadDetailsChoice::close: break;
    case LeadDetailsChoice::updateStatus: co_await captureLeadUpdate(lead, false); break;
    case LeadDetailsChoice::viewJournal: co_await showLeadJournal(lead); break;
    case LeadDetailsChoice::assignOwner: co_await assignLeadOwner(lead); break;
    case LeadDetailsChoice::addTender:
        if (m_receiveTender)
            m_receiveTender(lead);
        break;
    }
}

} // namespace pellorin::preconstruction
