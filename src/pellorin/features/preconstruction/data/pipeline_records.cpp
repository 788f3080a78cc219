/*
 * Carries out the pipeline's reads and writes by looking up the repository it needs in the
 * provider container on each call. Private helpers turn a vanished container or an absent
 * repository into an AppError before any request is made. Many methods then forward a single call.
 * More happens in readRegisters, which runs three reads side by side, in tender intake, which
 * stores and then reads back, and in createLead, which puts its row together locally. The object
 * holds no records itself, just a guarded pointer to the container.
 */
#include "features/preconstruction/data/pipeline_records.h"

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/design_repository.h"
#include "model/members/data/permissions_providers.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/container.h"

#include <QPointer>

#include <exception>

namespace pellorin::preconstruction {

namespace {

// The task-returning methods are coroutines, so an AppError thrown by a helper is held in the task
// and reaches the caller when it is awaited. They take their arguments by value because those must
// survive suspension; a reference could outlive what it refers to.
class LivePipelineRecords final : public PipelineRecords {
public:
    // The container is borrowed, not owned. It may be destroyed before this object, and the
    // pointer then reads as null.
    explicit LivePipelineRecords(state::ProviderContainer &container) : m_container(&container) { }

    QCoro::Task<std::optional<QString>> activeWorkspaceId() override {
        state::ProviderContainer &container = held();
        // The container is not touched after this await. It could be gone by then, and the plain
        // reference would not show it.
        const std::optional<Workspace> workspace = co_await container.future(activeWorkspaceProvider);
        if (!workspace) {
            co_return std::nullopt;
        }
        co_return std::optional<QString>(workspace->id);
    }

    QCoro::Task<PipelineRegisters> readRegisters(QString workspaceId, bool fresh) override {
        state::ProviderContainer &container = held();
        // Invalidation has to come before the futures are requested, or they could hand back the
        // lists it is meant to drop. The members are not invalidated, so even a fresh read may
        // return the member list already held.
        if (fresh) {
            container.invalidate(preconstructionRegisterTendersProvider(workspaceId));
            container.invalidate(preconstructionRegisterLeadsProvider(workspaceId));
        }
        // All three start before any is awaited; every one is awaited before a failure is passed on.
        QCoro::Task<QList<TenderRegisterRow>> tenders =
            container.future(preconstructionRegisterTendersProvider(workspaceId));
        QCoro::Task<QList<WorkspaceMember>> members = container.future(workspaceMembersProvider(workspaceId));
        QCoro::Task<QList<ManualLeadRow>> leads = container.future(preconstructionRegisterLeadsProvider(workspaceId));
        PipelineRegisters registers;
        // The failure is carried out of the handlers because co_await is not allowed inside a
        // catch block, and the remaining tasks still have to be awaited.
        std::exception_ptr failure;
        try {
            registers.tenders = co_await std::move(tenders);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            registers.members = co_await std::move(members);
        } catch (...) {
            // The first failure in await order is kept, not the first in time. If members and
            // leads both fail, the caller sees the members' error and the leads' error is dropped.
            if (!failure) {
                failure = std::current_exception();
            }
        }
        try {
            registers.leads = co_await std::move(leads);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        // Lists that did arrive are discarded here, so the caller gets all three registers or an
        // exception, not a partly filled result.
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return registers;
    }

    QCoro::Task<QList<LeadActionJournalEntry>> leadJournal(QString leadId) override {
        // The local shared_ptr keeps the repository alive while the coroutine is suspended, even
        // if the container lets go of it meanwhile. The other methods that hold one locally rely
        // on the same thing.
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->listLeadActionJournal(leadId);
    }

    QCoro::Task<QString> ensurePlanningWorkspace(QString tenderId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->ensurePlanningWorkspace(tenderId);
    }

    QCoro::Task<> updateTender(QString tenderId, QJsonObject fields, QString eventType, QString summary,
                               std::optional<TenderWorkflowPatch> workflow) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // A save without a journal entry names none: an empty type would be recorded as an event.
        const auto named = [](const QString &text) {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        co_await repository->updateTender(tenderId, fields, named(eventType), named(summary), workflow);
    }

    QCoro::Task<TenderRegisterRow> receiveTender(LeadTenderInput tender) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // The store answers with a summary only, so the tender is read again by its id to get the
        // full register row. If that second read fails, the caller sees the error although the
        // tender is already stored.
        const PreconstructionTenderSummary received = co_await repository->receiveTenderFromLead(tender);
        co_return co_await repository->readTender(received.id);
    }

    QCoro::Task<TenderRegisterRow> createExternalTender(ExternalTenderInput tender) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // Works in the same two steps as receiveTender: store, then read the row back by the new
        // id.
        const PreconstructionTenderSummary created = co_await repository->createExternalTender(tender);
        co_return co_await repository->readTender(created.id);
    }

    QCoro::Task<QString> promoteToPlanned(QString tenderId, TenderAward award) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->promoteToPlanned(tenderId, award);
    }

    // Read from the store itself: the recipients must be current, and the members the register
    // holds are the register's to refresh.
    QCoro::Task<QList<WorkspaceMember>> workspaceMembers(QString workspaceId) override {
        // The temporary shared_ptr lives until the end of the full expression, which includes the
        // await, so no local is needed here.
        co_return co_await requirePermissions()->listWorkspaceMembers(workspaceId);
    }

    QCoro::Task<QMap<QString, QString>> issueBidDecisionPack(BidApprovalIssue issue, QString summary) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->issueBidDecisionPack(issue, summary);
    }

    QCoro::Task<BidDirectorResponse> recordBidDirectorResponse(QString tenderId, QString decision,
                                                               QString notes) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->recordBidDirectorResponse(tenderId, decision, notes);
    }

    QCoro::Task<bool> hasInitialSiteVisit(QString projectId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->hasInitialSiteVisit(projectId);
    }
    QCoro::Task<bool> hasLabourModel(QString projectId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->hasLabourModel(projectId);
    }
    QCoro::Task<bool> hasProgramme(QString projectId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->hasProgramme(projectId);
    }
    QCoro::Task<PlanningDates> planningProjectDates(QString projectId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        const PlanningProjectDates dates = co_await repository->planningProjectDates(projectId);
        // Only the start and hand-over are carried across. The braces fill PlanningDates by
        // position, so this order must follow the order of its fields.
        co_return PlanningDates{dates.start, dates.handover};
    }
    QCoro::Task<QList<PreconstructionTenderEvent>> listTenderEvents(QString tenderId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->listTenderEvents(tenderId);
    }
    QCoro::Task<QList<ProjectAssignment>> projectAssignments(QString projectId) override {
        co_return co_await requirePermissions()->listProjectAssignments(projectId);
    }
    QCoro::Task<> saveTenderTeam(QString tenderId, TenderTeamWrite write, QString summary) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // The whole team change goes out in one repository call. Splitting it up would let the
        // revocations succeed without the new assignments.
        co_await repository->saveTenderTeam(tenderId, write.revokedIds, write.saved, write.memberCount, summary);
    }
    QCoro::Task<QList<ProjectActionItem>> projectRecords(QString projectId) override {
        const std::shared_ptr<ProjectActionItemsRepository> repository = recordsRepository();
        co_return co_await repository->listForProject(projectId);
    }
    QCoro::Task<> createRecord(ProjectActionItem record) override {
        const std::shared_ptr<ProjectActionItemsRepository> repository = recordsRepository();
        // The record is this coroutine's own copy and is not used again, so it can be moved on.
        co_await repository->create(std::move(record));
    }
    // Answers at once rather than through a task, and does not throw: without a container or
    // repository it returns a default SignedInUser. It therefore tests both itself instead of
    // calling requireRepository(), and callers must be ready for a user without details.
    SignedInUser signedInUser() const override {
        if (!m_container) {
            return {};
        }
        const std::shared_ptr<PreconstructionRepository> repository =
            m_container->read(preconstructionRepositoryProvider);
        if (!repository) {
            return {};
        }
        return SignedInUser{repository->currentUserId(), repository->currentUserEmail()};
    }

    QCoro::Task<> archiveTender(QString status, QString note, QString tenderId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // All three arguments are strings, so the compiler would not notice if their order were
        // changed.
        co_await repository->archiveTender(status, note, tenderId);
    }

    // The new row is not read back from the store. It is made from the input and the stored answer
    // and stamped with this machine's UTC clock, so its updatedAt can differ from the time a later
    // register read gives.
    QCoro::Task<ManualLeadRow> createLead(ManualLeadInput lead) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        const StoredLead stored = co_await repository->createManualLead(lead);
        co_return registerRowOf(lead, stored, QDateTime::currentDateTimeUtc());
    }

    QCoro::Task<LeadActionJournalEntry> addJournalEntry(bool contacted, std::optional<QDateTime> nextFollowUp,
                                                        QString leadId, QString summary, QString workspaceId,
                                                        std::optional<QString> contactName,
                                                        std::optional<QDateTime> recordedAt) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // Lead id, summary and workspace id are neighbouring strings here as well; their order has
        // to be kept by hand.
        co_return co_await repository->addLeadActionJournalEntry(contacted, nextFollowUp, leadId, summary, workspaceId,
                                                                 contactName, recordedAt);
    }

    QCoro::Task<> updateLeadOwner(QString leadId, QString memberId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_await repository->updatePotentialLeadOwner(leadId, memberId);
    }

    QCoro::Task<> pursueLead(QString leadId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        // The stage is fixed here, so callers cannot use this method to move a lead to another
        // stage.
        co_await repository->updatePotentialLeadStage(leadId, QStringLiteral("pursuing"));
    }

    QCoro::Task<bool> deleteLead(QString leadId, QString workspaceId) override {
        const std::shared_ptr<PreconstructionRepository> repository = requireRepository();
        co_return co_await repository->deleteManualLead(leadId, workspaceId);
    }

    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override {
        state::ProviderContainer &container = held();
        // This is the one method that needs the design repository, so the null test the other
        // repositories get from a helper is written out here.
        const std::shared_ptr<DesignRepository> repository = container.read(designRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_return co_await repository->ensureLeadHealthWorkspace(leadId);
    }

private:
    // The register's row of a lead just stored: what was sent, with what the database settled.
    static ManualLeadRow registerRowOf(const ManualLeadInput &lead, const StoredLead &stored, const QDateTime &now) {
        // Trims the text and turns a blank one into no value: "  North " becomes "North", while "
        // " becomes nullopt. The row can then tell an absent field from a filled one without
        // further tests.
        auto text = [](const QString &value) -> std::optional<QString> {
            const QString trimmed = value.trimmed();
            return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        };
        ManualLeadRow row;
        row.id = stored.id;
        // The stored name wins, and the sent one is used only when the stored one is empty. That
        // test comes before trimming, so a stored name of spaces still wins and leaves the row
        // without a name.
        row.name = text(stored.name.isEmpty() ? lead.name : stored.name);
        row.description = text(lead.description);
        row.sector = text(lead.sector);
        row.projectType = text(lead.projectType);
        row.address = text(lead.address);
        row.region = text(lead.region);
        row.estimatedValue = lead.estimatedValue;
        row.expectedStart = lead.expectedStart;
        // The stage comes from the stored lead alone; there is no fallback to the input.
        row.stage = stored.stage;
        row.origin = lead.origin;
        row.clientName = text(lead.clientName);
        row.contactName = text(lead.contactName);
        row.contactPhone = text(lead.contactPhone);
        row.contactEmail = text(lead.contactEmail);
        row.expectedTenderAt = lead.expectedTenderAt;
        row.nextAction = text(lead.nextAction);
        row.notes = text(lead.description);
        // The owner the store settled on takes precedence, and the one sent is used when the store
        // names none. If neither is set, the row has no owner.
        row.ownerMemberId = stored.ownerMemberId ? stored.ownerMemberId : lead.ownerMemberId;
        row.updatedAt = Instant::fromDateTime(now);
        return row;
    }

    // Gives the container, or throws when it has been destroyed. The reference should be used
    // before the next suspension and not kept, since it cannot tell when the container goes.
    state::ProviderContainer &held() const {
        if (!m_container) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return *m_container;
    }

    // The result is not null, so callers may use it without a test. Nothing is kept between calls:
    // the container is asked each time, and a provider that yields no repository ends in the same
    // AppError as a missing container.
    std::shared_ptr<PreconstructionRepository> requireRepository() const {
        std::shared_ptr<PreconstructionRepository> repository = held().read(preconstructionRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return repository;
    }
    // The same guarantee for the permissions repository, on which workspaceMembers and
    // projectAssignments depend.
    std::shared_ptr<PermissionsRepository> requirePermissions() const {
        std::shared_ptr<PermissionsRepository> repository = held().read(permissionsRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return repository;
    }
    // The same guarantee for the action items repository, which serves projectRecords and
    // createRecord.
    std::shared_ptr<ProjectActionItemsRepository> recordsRepository() const {
        std::shared_ptr<ProjectActionItemsRepository> repository = held().read(projectActionItemsRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return repository;
    }

    // Becomes null by itself when the container is destroyed, which is what held() and
    // signedInUser() test for.
    QPointer<state::ProviderContainer> m_container;
};

} // namespace

// The class is private to this source file, so callers get it through the interface here. The
// result does not keep the container alive: once that is gone, its tasks fail with an AppError and
// signedInUser() returns a default user.
std::shared_ptr<PipelineRecords> livePipelineRecords(state::ProviderContainer &container) {
    return std::make_shared<LivePipelineRecords>(container);
}

} // namespace pellorin::preconstruction
