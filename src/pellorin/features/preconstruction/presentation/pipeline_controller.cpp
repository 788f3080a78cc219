/*
 * Holds the pipeline page's state and announces each change of it with changed(). The constructor
 * fills the state with preview data or marks it as loading; attach() then joins it to the shared
 * providers and, with persistence, starts load() and listens for background pulses. load()
 * replaces the leads and tenders on the page, while the smaller methods put single changes into
 * the same state. Most of those raise m_storedWrites, by which load() notices that a read has been
 * overtaken. Code after a co_await checks a QPointer first, since the controller may be gone by
 * then.
 */
#include "features/preconstruction/presentation/pipeline_controller.h"

#include "core/errors/app_error.h"
#include "core/session/current_member.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/lead_capture.h"
#include "features/preconstruction/domain/load_failure_message.h"
#include "features/preconstruction/domain/pipeline_load.h"
#include "features/preconstruction/domain/pipeline_preview.h"
#include "features/preconstruction/domain/pipeline_sections.h"
#include "features/preconstruction/domain/tender_save.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "async/detach.h"

#include <QPointer>
#include <QTimer>

#include <typeinfo>
#include <vector>

namespace pellorin::preconstruction {

namespace {

const char *const saveFailedText = "The change could not be saved to the live pre-construction record. Please retry.";

} // namespace

// Persistence counts only together with live, which leaves three starts: not live shows preview
// leads and tenders, live without persistence shows preview tenders and no leads, and live with
// persistence starts empty and waits for load().
PipelineController::PipelineController(bool live, bool persistence, PipelineQuery query,
                                       std::function<bool()> isCurrent, QObject *parent)
    : QObject(parent), m_live(live), m_persistence(live && persistence), m_query(std::move(query)),
      m_isCurrent(std::move(isCurrent)) {
    if (!m_live)
        m_state.opportunities = previewLeads();
    if (!m_persistence) {
        m_state.liveTenders = previewTenders();
        const LeadRegisterState preview = previewLeadState();
        m_state.leads.metadata = preview.metadata;
        m_state.leads.owners = preview.owners;
        m_state.leads.status = preview.status;
        m_state.leads.statusAt = preview.statusAt;
        m_state.section = sectionFromQuery(m_query.section);
    } else {
        // Also holds back onPulse() until the first load has ended. The section asked for in the
        // query is applied by that load, not here.
        m_state.loading = true;
    }
}

// Has to run before load() can do anything: without persistence or m_records, load() returns at
// once.
void PipelineController::attach(state::ProviderContainer &container) {
    m_container = &container;
    // The owners recorded on this device, under the preview's own.
    const LeadOwnerMap stored = container.read(leadOwnerAssignmentsProvider);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!m_state.leads.owners.contains(it.key()))
            m_state.leads.owners.insert(it.key(), it.value());
    }
    // This listener is how a merged journal reaches the page: mergeJournals() replaces only the
    // shared journal, and the copy in m_state follows from here.
    m_journal = container.listen(
        leadActionJournalProvider, this,
        [this](const LeadJournalMap &journal) {
            m_state.leads.journal = journal;
            Q_EMIT changed();
        },
        true);

    if (!m_persistence) {
        // Without persistence "lead" is the one launch word acted on. The request waits for the
        // next turn of the event loop, so the page has already had changed() with the leads
        // section when it arrives.
        if (m_query.add == QLatin1String("lead")) {
            m_state.launchActionHandled = true;
            m_state.section = PreconstructionSection::leads;
            QPointer<PipelineController> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    Q_EMIT self->launchRequested(PipelineLaunch::newLead);
            });
        }
        Q_EMIT changed();
        return;
    }
    m_records = container.read(pipelineRecordsProvider);
    m_pulse = container.listen(
        backgroundSyncPulseProvider, this, [this](const int &) { onPulse(); }, false);
    async::detach(load(), this, lcPreconstruction);
}

void PipelineController::selectSection(PreconstructionSection section) {
    m_state.section = section;
    m_state.selectedTenderId.reset();
    Q_EMIT changed();
}

void PipelineController::openTender(const QString &tenderId) {
    // An id that is not held changes nothing and sends no signal.
    for (const TenderRecord &tender : m_state.liveTenders) {
        if (tender.id == tenderId) {
            m_state.selectedTenderId = tenderId;
            m_state.section = sectionForTender(tender);
            Q_EMIT changed();
            return;
        }
    }
}

void PipelineController::closeTender() {
    // The section is worked out again from the tender as it is now, since an edit may have moved
    // it while it was open. This has to come before the selection is reset, because it needs the
    // selected tender.
    if (const TenderRecord *tender = m_state.selectedTender())
        m_state.section = sectionForTender(*tender);
    m_state.selectedTenderId.reset();
    Q_EMIT changed();
}

void PipelineController::setLeadSearch(const QString &text) {
    m_state.leadSearch = text;
    // The flag is true only while changed() is being delivered, so a directly connected slot can
    // tell a search edit from other changes; a queued slot would already find it false.
    m_changingSearchOnly = true;
    Q_EMIT changed();
    m_changingSearchOnly = false;
}

void PipelineController::onPulse() {
    // A pulse that comes during a load or a refresh is dropped, not kept for later. With no
    // m_isCurrent function the page counts as current.
    if (!m_persistence || m_state.loading || m_state.backgroundRefreshRunning)
        return;
    if (m_isCurrent && !m_isCurrent())
        return;
    async::detach(backgroundLoad(), this, lcPreconstruction);
}

QCoro::Task<> PipelineController::backgroundLoad() {
    QPointer<PipelineController> self(this);
    m_state.backgroundRefreshRunning = true;
    // load() turns its failures into page state instead of passing them on, so the flag below is
    // cleared after a failed refresh too.
    co_await load(true);
    if (self)
        self->m_state.backgroundRefreshRunning = false;
}

// A foreground load clears the last error first and applies the query's tender and section; a
// background one leaves the selection and section as they are. Both store the registers first,
// show them, and only then wait for journals and planning projects.
QCoro::Task<> PipelineController::load(bool background) {
    if (!m_persistence || !m_records)
        co_return;
    QPointer<PipelineController> self(this);
    // This copy of the pointer keeps the records object alive across the waits, even if the
    // controller is destroyed meanwhile.
    const std::shared_ptr<PipelineRecords> records = m_records;
    if (!background) {
        // The loading state is shown only when there is nothing to look at; a reload with tenders
        // or leads on screen keeps them there.
        m_state.loading = m_state.liveTenders.isEmpty() && m_state.opportunities.isEmpty();
        m_state.persistenceError.reset();
        Q_EMIT changed();
    }
    // Stays empty until the workspace is known, which lets the catch block tell a failed refresh
    // of the held workspace from any other failure.
    std::optional<QString> loadedWorkspace;
    try {
        const std::optional<QString> workspaceId = co_await records->activeWorkspaceId();
        if (!self)
            co_return;
        if (!workspaceId)
            throw AppError(QStringLiteral("No active company workspace is available."));
        loadedWorkspace = workspaceId;
        // False only for a foreground load before any workspace has been stored; reloads,
        // background loads and repeated reads pass true.
        bool fresh = background || m_state.workspaceId.has_value();
        PipelineRegisters registers;
        // A write the page took in while the registers were being read may have landed after the
        // read began: what came back predates it, and holding it would undo the write on screen (a
        // deleted lead back until the next load). Such a read is asked again.
        while (true) {
            // If the count is 4 here and removeLead() makes it 5 during the wait, the two differ,
            // the result is dropped and the registers are read again. The loop ends with the first
            // read that no counted write has crossed.
            const quint64 writesBefore = m_storedWrites;
            registers = co_await records->readRegisters(*workspaceId, fresh);
            if (!self)
                co_return;
            // From here until the records are stored in m_state there is no co_await, so no change
            // by the page can slip in between this check and the store. Keep it that way when
            // adding steps.
            if (m_storedWrites == writesBefore)
                break;
            fresh = true;
        }

        const SignedInUser user = records->signedInUser();
        const LoadedPipeline loaded =
            readPipeline(registers.leads, registers.tenders, registers.members, user, QDateTime::currentDateTime());

        // The journals and the missing planning projects are asked for now and awaited once the
        // records are on screen.
        std::vector<QCoro::Task<QList<LeadActionJournalEntry>>> journalReads;
        // Runs in step with journalReads: the entry at index i names the lead whose journal is
        // read at i. The same holds for ensuredTenders and ensures.
        QStringList journalLeads;
        for (const IntelligenceOpportunity &lead : loaded.leads) {
            journalLeads.append(lead.id);
            journalReads.push_back(records->leadJournal(lead.id));
        }
        std::vector<QCoro::Task<QString>> ensures;
        QStringList ensuredTenders;
        for (const TenderRegisterRow &row : registers.tenders) {
            // An id of nothing but spaces counts as missing, the same as no id.
            if (!row.planningProjectId || row.planningProjectId->trimmed().isEmpty()) {
                ensuredTenders.append(row.id);
                ensures.push_back(records->ensurePlanningWorkspace(row.id));
            }
        }

        m_state.workspaceId = workspaceId;
        m_state.persistenceError.reset();
        m_state.liveTenders = loaded.tenders;
        m_state.workspaceMembers = registers.members;
        // The lead maps are added to, not replaced: a loaded value wins for its lead, while
        // entries for leads the load does not mention stay, such as owners recorded on this
        // device. The tender and lead lists are replaced whole.
        for (auto it = loaded.ownerNames.cbegin(); it != loaded.ownerNames.cend(); ++it)
            m_state.leads.owners.insert(it.key(), it.value());
        for (auto it = loaded.metadata.cbegin(); it != loaded.metadata.cend(); ++it)
            m_state.leads.metadata.insert(it.key(), it.value());
        for (auto it = loaded.status.cbegin(); it != loaded.status.cend(); ++it)
            m_state.leads.status.insert(it.key(), it.value());
        for (auto it = loaded.statusAt.cbegin(); it != loaded.statusAt.cend(); ++it)
            m_state.leads.statusAt.insert(it.key(), it.value());
        m_state.opportunities = loaded.leads;
        if (!background) {
            bool opened = false;
            // A tender named in the query comes before the section named there, because its own
            // section is the one to show. If that tender is not among those loaded, the section
            // decides.
            if (m_query.tender) {
                for (const TenderRecord &tender : m_state.liveTenders) {
                    if (tender.id == *m_query.tender) {
                        m_state.selectedTenderId = tender.id;
                        m_state.section = sectionForTender(tender);
                        opened = true;
                        break;
                    }
                }
            }
            const PreconstructionSection asked = sectionFromQuery(m_query.section);
            // Leads as the answer leaves the section unchanged, so a foreground reload does not
            // pull the page back to the leads.
            if (!opened && asked != PreconstructionSection::leads)
                m_state.section = asked;
        }
        m_state.loading = false;
        Q_EMIT changed();

        QMap<QString, QList<LeadActionJournalEntry>> journals;
        for (size_t i = 0; i < journalReads.size(); ++i) {
            QList<LeadActionJournalEntry> entries;
            try {
                entries = co_await std::move(journalReads[i]);
            } catch (const std::exception &error) {
                qCWarning(lcPreconstruction) << "lead journal not read:" << error.what();
            }
            if (!self)
                co_return;
            if (!entries.isEmpty())
                journals.insert(journalLeads.at(qsizetype(i)), entries);
        }
        QMap<QString, QString> planning;
        // Only the first failure is kept, and the remaining tasks are still awaited. Rethrowing it
        // afterwards skips the merges and the launch action and sets the error, but the records
        // stay on screen because the workspace was stored above.
        std::exception_ptr ensureFailure;
        for (size_t i = 0; i < ensures.size(); ++i) {
            try {
                const QString planningId = co_await std::move(ensures[i]);
                planning.insert(ensuredTenders.at(qsizetype(i)), planningId);
            } catch (...) {
                if (!ensureFailure)
                    ensureFailure = std::current_exception();
            }
            if (!self)
                co_return;
        }
        if (ensureFailure)
            std::rethrow_exception(ensureFailure);

        if (!planning.isEmpty()) {
            // Works on the tenders as the page holds them now, not on loaded.tenders, so edits
            // made during the waits above are kept.
            for (TenderRecord &tender : m_state.liveTenders) {
                if (planning.contains(tender.id))
                    tender = copyWith(tender, TenderChanges{.planningProjectId = planning.value(tender.id)});
            }
            Q_EMIT changed();
        }
        mergeJournals(journals);
        mergeOwners(loaded.ownerNames);
        applyLaunchAction();
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction).nospace()
            << "Pre-construction refresh failed (" << typeid(error).name() << "): " << error.what();
        if (!self)
            co_return;
        m_state.loading = false;
        m_state.persistenceError = loadFailureMessage(error);
        // With workspace A held, a failed refresh of A keeps its records beside the error. If the
        // active workspace has become B and reading B fails, A's records are cleared so that they
        // do not stand under B. A failure before the workspace is known clears them as well.
        const bool sameWorkspace = loadedWorkspace && m_state.workspaceId == loadedWorkspace;
        if (!sameWorkspace) {
            m_state.liveTenders.clear();
            m_state.opportunities.clear();
            m_state.selectedTenderId.reset();
        }
        Q_EMIT changed();
    }
}

// Replaces the whole list of each lead in `journals` and leaves the other leads' lists alone. The
// merged map goes to the shared provider first and is then stored without waiting for it.
void PipelineController::mergeJournals(const QMap<QString, QList<LeadActionJournalEntry>> &journals) {
    if (journals.isEmpty() || !m_container)
        return;
    LeadJournalMap merged = m_container->read(leadActionJournalProvider);
    for (auto it = journals.cbegin(); it != journals.cend(); ++it)
        merged.insert(it.key(), it.value());
    state::notifierOf(*m_container, leadActionJournalProvider).replace(merged);
    async::detach(persistLeadActionJournal(merged), this, lcPreconstruction);
}

// Only the shared assignments are brought up to date here; load() has already put the same names
// into the page's own state.
void PipelineController::mergeOwners(const QMap<QString, QString> &owners) {
    if (owners.isEmpty() || !m_container)
        return;
    LeadOwnerMap merged = m_container->read(leadOwnerAssignmentsProvider);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        merged.insert(it.key(), it.value());
    state::notifierOf(*m_container, leadOwnerAssignmentsProvider).replace(merged);
    async::detach(persistLeadOwnerAssignments(merged), this, lcPreconstruction);
}

void PipelineController::applyLaunchAction() {
    // load() comes here after background refreshes too, so the handled flag is what keeps a launch
    // from being repeated. A word that matches none of the three leaves the flag unset and has no
    // effect.
    if (m_state.launchActionHandled || !m_query.add)
        return;
    std::optional<PipelineLaunch> launch;
    if (*m_query.add == QLatin1String("lead")) {
        launch = PipelineLaunch::newLead;
        m_state.section = PreconstructionSection::leads;
    } else if (*m_query.add == QLatin1String("tendering")) {
        launch = PipelineLaunch::tenderReceived;
        m_state.section = PreconstructionSection::tenders;
    } else if (*m_query.add == QLatin1String("submitted")) {
        launch = PipelineLaunch::tenderSubmitted;
        m_state.section = PreconstructionSection::submitted;
    }
    if (!launch)
        return;
    // Set before any signal goes out, so nothing that reacts to changed() can start the launch a
    // second time.
    m_state.launchActionHandled = true;
    m_state.selectedTenderId.reset();
    Q_EMIT changed();
    QPointer<PipelineController> self(this);
    const PipelineLaunch chosen = *launch;
    QTimer::singleShot(0, this, [self, chosen] {
        if (self)
            Q_EMIT self->launchRequested(chosen);
    });
}

// Answers whether the change was stored; without persistence it is only held on the page and the
// answer is true. The arguments are taken by value because they must outlive the caller's
// statement while the coroutine waits.
QCoro::Task<bool> PipelineController::saveTenderUpdate(TenderRecord changed, QJsonObject columns, QString eventType,
                                                       QString summary) {
    QPointer<PipelineController> self(this);
    if (m_persistence) {
        // Points into m_state.liveTenders, which a load may replace during a wait, so it is used
        // only before the co_await. When the tender is not held, `changed` is compared with
        // itself.
        const TenderRecord *held = nullptr;
        for (const TenderRecord &tender : m_state.liveTenders) {
            if (tender.id == changed.id)
                held = &tender;
        }
        const TenderSave save = tenderSave(held ? *held : changed, changed, columns);
        try {
            // Thrown inside the try so that having no backend ends in the same message and the
            // same false as a failed store.
            if (!m_records)
                throw AppError(QString::fromUtf8(noBackendMessage));
            const std::shared_ptr<PipelineRecords> records = m_records;
            co_await records->updateTender(changed.id, save.fields, eventType, summary, save.workflow);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "tender not saved:" << error.what();
            if (self)
                Q_EMIT self->message(QString::fromUtf8(saveFailedText));
            co_return false;
        }
        // The write went through even though the page is gone, hence true.
        if (!self)
            co_return true;
    }
    // Raised once the page takes the change in, so a register read still under way is asked again
    // instead of putting the older tender back.
    ++m_storedWrites;
    m_state.liveTenders = preconstruction::replaceTender(m_state.liveTenders, changed);
    // The parameter `changed` hides the signal of that name, so the signal needs `this->`.
    Q_EMIT this->changed();
    co_return true;
}

// Changes the page's state alone and sends nothing to the backend. A lead built without a status
// gets no entry in the status map, though its time is still recorded.
void PipelineController::addLead(const ManualLead &built, const QDateTime &statusAt, const QString &ownerName) {
    ++m_storedWrites;
    const QString id = built.lead.id;
    m_state.opportunities.append(built.lead);
    m_state.leads.metadata.insert(id, built.metadata);
    if (built.status)
        m_state.leads.status.insert(id, *built.status);
    m_state.leads.statusAt.insert(id, statusAt);
    m_state.leads.owners.insert(id, ownerName);
    Q_EMIT changed();
}

// Opens the new tender at once. When it came from a lead, that lead leaves the list in the same
// change, so the page never shows the two side by side.
void PipelineController::addReceivedTender(const TenderRecord &tender, const std::optional<QString> &replacedLeadId) {
    ++m_storedWrites;
    m_state.liveTenders.append(tender);
    m_state.selectedTenderId = tender.id;
    m_state.section = sectionForTender(tender);
    if (replacedLeadId) {
        m_state.opportunities.removeIf(
            [&replacedLeadId](const IntelligenceOpportunity &lead) { return lead.id == *replacedLeadId; });
    }
    Q_EMIT changed();
}

void PipelineController::addExternalTender(const TenderRecord &tender) {
    ++m_storedWrites;
    m_state.liveTenders.append(tender);
    // The tender is added but not opened; only submitted work goes to the submitted section, every
    // other status to tenders.
    m_state.section = tender.status == TenderWorkStatus::submitted ? PreconstructionSection::submitted
                                                                   : PreconstructionSection::tenders;
    Q_EMIT changed();
}

void PipelineController::holdWonTender(const TenderRecord &won) {
    ++m_storedWrites;
    m_state.liveTenders = preconstruction::replaceTender(m_state.liveTenders, won);
    for (IntelligenceOpportunity &lead : m_state.opportunities) {
        if (lead.id == won.opportunityId)
            lead.stage = OpportunityStage::won;
    }
    Q_EMIT changed();
}

void PipelineController::setLeadOwner(const QString &leadId, const QString &ownerName) {
    ++m_storedWrites;
    m_state.leads.owners.insert(leadId, ownerName);
    Q_EMIT changed();
}

void PipelineController::dropTender(const QString &tenderId) {
    ++m_storedWrites;
    m_state.liveTenders.removeIf([&tenderId](const TenderRecord &tender) { return tender.id == tenderId; });
    m_state.selectedTenderId.reset();
    Q_EMIT changed();
}

// Sends no signal and does not raise the write count; each caller does what its own change needs
// and emits once. An id that is not held is ignored.
void PipelineController::setHeldLeadStage(const QString &leadId, OpportunityStage stage) {
    for (IntelligenceOpportunity &lead : m_state.opportunities) {
        if (lead.id == leadId)
            lead.stage = stage;
    }
}

void PipelineController::holdStoredTender(const TenderRecord &tender) {
    ++m_storedWrites;
    m_state.liveTenders = preconstruction::replaceTender(m_state.liveTenders, tender);
    Q_EMIT changed();
}

// The write count is not raised, so a load under way is not repeated, and the stage it brings
// replaces this one.
void PipelineController::moveHeldLead(const QString &leadId, OpportunityStage stage) {
    setHeldLeadStage(leadId, stage);
    Q_EMIT changed();
}

void PipelineController::recordLeadDecision(const QString &leadId, OpportunityDecision decision) {
    ++m_storedWrites;
    m_state.leadDecisions.insert(leadId, decision);
    // Only pursue moves the lead's stage; any other decision is recorded and the stage stays.
    if (decision == OpportunityDecision::pursue)
        setHeldLeadStage(leadId, OpportunityStage::pursuing);
    Q_EMIT changed();
}

// The caller has to pass the stage to return to, because recordLeadDecision() overwrites the old
// one without keeping it.
void PipelineController::withdrawLeadDecision(const QString &leadId, OpportunityStage stage) {
    m_state.leadDecisions.remove(leadId);
    setHeldLeadStage(leadId, stage);
    Q_EMIT changed();
}

void PipelineController::recordLeadOutcome(const QString &leadId, const QString &outcome, OpportunityStage stage) {
    // load() does not touch leadOutcomes, so the text outlasts a refresh, while the stage set here
    // lasts until the next load replaces the leads.
    m_state.leadOutcomes.insert(leadId, outcome);
    setHeldLeadStage(leadId, stage);
    Q_EMIT changed();
}

void PipelineController::removeLead(const QString &leadId) {
    ++m_storedWrites;
    m_state.opportunities.removeIf([&leadId](const IntelligenceOpportunity &lead) { return lead.id == leadId; });
    m_state.leads = withoutLead(m_state.leads, leadId);
    m_state.leadHistory.remove(leadId);
    Q_EMIT changed();
}

// An argument without a value leaves the earlier time in place; it does not clear it.
void PipelineController::noteLeadCapture(const QString &leadId, std::optional<QDateTime> contactedAt,
                                         std::optional<QDateTime> nextFollowUp) {
    ++m_storedWrites;
    if (contactedAt)
        m_state.leads.lastContactAt.insert(leadId, *contactedAt);
    if (nextFollowUp)
        m_state.leads.nextFollowUpAt.insert(leadId, *nextFollowUp);
    Q_EMIT changed();
}

SignedInUser PipelineController::signedInUser() const {
    return m_persistence && m_records ? m_records->signedInUser() : SignedInUser();
}

QList<WorkspaceMember> PipelineController::activeTeamMembers() const {
    std::optional<WorkspaceMember> signedIn;
    if (m_persistence && m_container) {
        const auto current = m_container->read(currentWorkspaceMemberProvider);
        // There are two levels here: a null pointer means the provider has no value at present,
        // and an empty optional means it has one but no member. Either way signedIn stays empty.
        if (const std::optional<WorkspaceMember> *member = current.valuePtr())
            signedIn = *member;
    }
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    return preconstruction::activeTeamMembers(m_state.workspaceMembers, signedIn, signedInUser());
}

QList<WorkspaceMember> PipelineController::activeEstimatorMembers() const {
    return preconstruction::activeEstimatorMembers(activeTeamMembers());
}

QStringList PipelineController::projectManagerNames() const {
    return preconstruction::projectManagerNames(activeTeamMembers());
}

} // namespace pellorin::preconstruction
