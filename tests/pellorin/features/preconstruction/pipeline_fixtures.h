/*
 * Runs the pipeline page on in-memory records: the fake answers reads from public fields that a
 * test sets, and logs what the page sends. Reads and writes are not connected, so a write never
 * changes what a later read answers; a test that expects the page to show one must edit registers,
 * journals, assignments or projectItems itself. Refusals are thrown inside the coroutines and so
 * reach whoever awaits them. LivePage fills the registers, overrides the container's providers and
 * only then builds the page, and flags changed through its records afterwards take effect at the
 * next call or poll.
 */
#pragma once

// The pipeline page's tests share these: a stand-in for the stored records that records what the
// page wrote and fails or waits when told, register rows and members, and a live page over them in
// a composed container.

#include "composed_app.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/session/current_member.h"
#include "features/preconstruction/data/pipeline_records.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QSet>
#include <QTest>

namespace pellorin::intelligence_testing {

using namespace pellorin::preconstruction;

// The last character of each id matters: planning project ids are made from it, so this tender
// gets "planning-a". A further tender ending in a, b or c would share a planning project id with
// one of these.
inline const QString tenderA = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
inline const QString tenderB = QStringLiteral("4b8f0000-0000-4000-8000-00000000000b");
inline const QString tenderLost = QStringLiteral("4b8f0000-0000-4000-8000-00000000000c");

// The stored records as the page reads them, with what a test makes fail or wait.
class FakeRecords : public preconstruction::PipelineRecords {
public:
    // Clearing this answers that no workspace is active. readRegisters ignores the workspace it is
    // asked for, so the registers are still answered whatever stands here.
    std::optional<QString> workspace = QStringLiteral("ws-1");
    preconstruction::PipelineRegisters registers;
    // The value becomes the code of the PostgrestError thrown; while empty, reads succeed.
    std::optional<QString> failReadsWithCode;
    bool holdReads = false;
    // A held read answers the registers as they stood when it began (one that raced a write).
    bool answerAsBegun = false;
    // Lead ids whose journal read throws. Failure is set per lead, so one journal can fail while
    // the others still answer.
    QSet<QString> failingJournals;
    QMap<QString, QList<LeadActionJournalEntry>> journals;
    bool failEnsure = false;
    bool failUpdate = false;
    int reads = 0;
    QStringList ensured;
    // updates, events and patches grow together, one entry per stored update, so the same index in
    // each describes the same call. A refused update adds to none of them.
    QList<QJsonObject> updates;
    QStringList events; // "event type|summary" of each stored update
    QList<std::optional<TenderWorkflowPatch>> patches;

    QCoro::Task<std::optional<QString>> activeWorkspaceId() override {
        const std::optional<QString> copy = workspace;
        co_return copy;
    }
    // The read is counted before any wait, so a test can watch reads to know that a held read has
    // begun, then change the registers or the flags and let it go.
    QCoro::Task<preconstruction::PipelineRegisters> readRegisters(QString, bool) override {
        ++reads;
        // Taken before the wait, as the registers may be edited while the read is held.
        const preconstruction::PipelineRegisters begun = registers;
        // Polls every 5 ms, so clearing holdReads releases every waiting read at its next look.
        // The event loop must keep running for that to happen.
        while (holdReads)
            co_await async::delay(std::chrono::milliseconds(5));
        // Looked at after the wait, so a code set while the read is held still makes that read
        // fail.
        if (failReadsWithCode)
            throw backend::PostgrestError(*failReadsWithCode, QStringLiteral("refused"), {}, {}, 400);
        // If a read begins with three leads and a fourth is added while it is held, it answers
        // four by default and three with answerAsBegun.
        const preconstruction::PipelineRegisters copy = answerAsBegun ? begun : registers;
        co_return copy;
    }
    QCoro::Task<QList<LeadActionJournalEntry>> leadJournal(QString leadId) override {
        if (failingJournals.contains(leadId))
            throw AppError(QStringLiteral("journal unavailable"));
        // A lead with no entry in the map answers an empty journal, not an error.
        const QList<LeadActionJournalEntry> copy = journals.value(leadId);
        co_return copy;
    }
    QCoro::Task<QString> ensurePlanningWorkspace(QString tenderId) override {
        // Logged before the refusal, so ensured also counts failed attempts.
        ensured << tenderId;
        if (failEnsure)
            throw AppError(QStringLiteral("planning project refused"));
        // Gives the same id that registerTender puts on a planned row: tenderB answers
        // "planning-b" either way. A tender registered with planned false therefore ends up with
        // the project id it would otherwise have started with.
        co_return QStringLiteral("planning-") + tenderId.right(1);
    }
    QCoro::Task<> updateTender(QString, QJsonObject fields, QString eventType, QString summary,
                               std::optional<TenderWorkflowPatch> workflow) override {
        // Refuses before anything is logged, unlike the other writes that log the attempt first.
        // An empty updates list can therefore mean a refused update as well as none sent.
        if (failUpdate)
            throw AppError(QStringLiteral("refused"));
        updates << fields;
        events << eventType + QLatin1Char('|') + summary;
        patches << workflow;
        co_return;
    }
    // The user is default-constructed; the member that the page sees as signed in comes from the
    // provider LivePage overrides, not from here.
    preconstruction::SignedInUser signedInUser() const override { return {}; }

    // The planning project's read-backs: what each answers, what was asked ("isv <project>",
    // "labour <project>", "programme <project>", "dates <project>") and a failure of them all.
    bool siteVisitFound = false;
    bool labourModelFound = false;
    bool programmeFound = false;
    preconstruction::PlanningDates projectDates;
    bool failChecks = false;
    QStringList checks;

    QCoro::Task<bool> hasInitialSiteVisit(QString projectId) override {
        co_return check(QStringLiteral("isv ") + projectId, siteVisitFound);
    }
    QCoro::Task<bool> hasLabourModel(QString projectId) override {
        co_return check(QStringLiteral("labour ") + projectId, labourModelFound);
    }
    QCoro::Task<bool> hasProgramme(QString projectId) override {
        co_return check(QStringLiteral("programme ") + projectId, programmeFound);
    }
    QCoro::Task<preconstruction::PlanningDates> planningProjectDates(QString projectId) override {
        // Called only for its log entry and its possible throw; the answer passed in is discarded.
        check(QStringLiteral("dates ") + projectId, true);
        const preconstruction::PlanningDates copy = projectDates;
        co_return copy;
    }

    // The tender journal: what it answers, how often it was read, and a failure.
    QList<PreconstructionTenderEvent> journal;
    bool failEvents = false;
    int eventReads = 0;
    QCoro::Task<QList<PreconstructionTenderEvent>> listTenderEvents(QString) override {
        ++eventReads;
        if (failEvents)
            throw AppError(QStringLiteral("journal refused"));
        const QList<PreconstructionTenderEvent> copy = journal;
        co_return copy;
    }
    // Shared by the four planning read-backs, so checks keeps their order across kinds. The
    // question is logged before the throw, which shows that it was asked even when failChecks is
    // set.
    bool check(const QString &asked, bool answer) {
        checks << asked;
        if (failChecks)
            throw AppError(QStringLiteral("read refused"));
        return answer;
    }

    // Lead writes: what was sent, in order ("create", "journal <lead>", "owner <lead> <member>",
    // "delete <lead>"), and what a test makes fail, wait or match nothing.
    QStringList leadWrites;
    QList<ManualLeadInput> createdLeads;
    QList<LeadActionJournalEntry> sentEntries;
    // Runs in step with sentEntries and keeps the time as the caller passed it, so an entry sent
    // without a time can be told from one sent with it.
    QList<std::optional<QDateTime>> sentRecordedAt;
    bool failCreate = false;
    bool failJournal = false;
    bool failOwner = false;
    bool failDelete = false;
    bool failPursue = false;
    bool failArchive = false;
    QStringList archived; // "status|note|tender id"
    bool deleteMatchesNothing = false;
    // Journal writes wait while set (each is let go by clearing it).
    bool holdJournal = false;
    // Holds the error code to refuse with, not a workspace or lead id.
    std::optional<QString> failHealthWorkspace;
    int journalCount = 0;

    QCoro::Task<ManualLeadRow> createLead(ManualLeadInput lead) override {
        leadWrites << QStringLiteral("create");
        createdLeads << lead;
        if (failCreate)
            throw AppError(QStringLiteral("insert refused"));
        // Goes through fromRow like a stored row, so the keys must be the ones it reads. The id is
        // fixed, so two leads created in one test come back with the same id.
        QJsonObject row{{"id", "4b8f0000-0000-4000-8000-0000000000f1"},
                        {"canonical_name", lead.name},
                        {"stage", "qualified"},
                        {"client_name", lead.clientName},
                        {"address", lead.address},
                        {"sector", lead.sector},
                        {"project_type", lead.projectType},
                        {"region", lead.region},
                        {"next_action", lead.nextAction}};
        // An unset value or owner leaves its key out of the row altogether, rather than storing a
        // zero or an empty string.
        if (lead.estimatedValue)
            row.insert("estimated_value", *lead.estimatedValue);
        if (lead.ownerMemberId)
            row.insert("owner_member_id", *lead.ownerMemberId);
        co_return ManualLeadRow::fromRow(row);
    }
    QCoro::Task<LeadActionJournalEntry> addJournalEntry(bool contacted, std::optional<QDateTime> nextFollowUp,
                                                        QString leadId, QString summary, QString,
                                                        std::optional<QString> contactName,
                                                        std::optional<QDateTime> recordedAt) override {
        // Logged before the wait, while sentEntries is filled only after it. A held write thus
        // shows in leadWrites alone, and a refused one never reaches sentEntries.
        leadWrites << QStringLiteral("journal ") + leadId;
        while (holdJournal)
            co_await async::delay(std::chrono::milliseconds(5));
        // Checked once the hold is released, so a test can hold a write, set failJournal and then
        // let it go to fail.
        if (failJournal)
            throw backend::PostgrestError(QStringLiteral("42501"),
                                          QStringLiteral("Only the lead's team may add entries."),
                                          QStringLiteral("secret detail"), QStringLiteral("a hint"), 403);
        LeadActionJournalEntry entry;
        // The count rises only for stored entries: if the first write is refused, the next one
        // still becomes "stored-1".
        entry.id = QStringLiteral("stored-") + QString::number(++journalCount);
        entry.summary = summary;
        // Falls back to the present moment when no time is given, so a test cannot compare this
        // value exactly in that case.
        entry.recordedAt = recordedAt.value_or(QDateTime::currentDateTime());
        entry.nextFollowUpAt = nextFollowUp;
        entry.contacted = contacted;
        entry.contactName = contactName;
        sentEntries << entry;
        sentRecordedAt << recordedAt;
        co_return entry;
    }
    QCoro::Task<> updateLeadOwner(QString leadId, QString memberId) override {
        leadWrites << QStringLiteral("owner ") + leadId + QLatin1Char(' ') + memberId;
        if (failOwner)
            throw backend::PostgrestError(QStringLiteral("23514"), QStringLiteral("The owner must be a member."),
                                          QStringLiteral("secret detail"), {}, 400);
        co_return;
    }
    QCoro::Task<> archiveTender(QString status, QString note, QString tenderId) override {
        archived << status + QLatin1Char('|') + note + QLatin1Char('|') + tenderId;
        if (failArchive)
            throw AppError(QStringLiteral("archive refused"));
        co_return;
    }
    QCoro::Task<> pursueLead(QString leadId) override {
        leadWrites << QStringLiteral("pursue ") + leadId;
        if (failPursue)
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("refused"), {}, {}, 403);
        co_return;
    }
    QCoro::Task<bool> deleteLead(QString leadId, QString) override {
        leadWrites << QStringLiteral("delete ") + leadId;
        if (failDelete)
            throw AppError(QStringLiteral("delete refused"));
        // False stands for a delete that ran but matched no row, which the caller sees as a normal
        // answer; failDelete throws instead.
        co_return !deleteMatchesNothing;
    }
    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override {
        leadWrites << QStringLiteral("health ") + leadId;
        if (failHealthWorkspace)
            throw backend::PostgrestError(*failHealthWorkspace, QStringLiteral("refused"), {}, {}, 403);
        co_return QStringLiteral("project-of-") + leadId;
    }

    // Tender intake and award: what was sent, and what a test makes fail.
    QList<LeadTenderInput> receivedTenders;
    QList<ExternalTenderInput> externalTenders;
    QList<std::pair<QString, TenderAward>> awards;
    bool failReceive = false;
    bool failExternal = false;
    bool failAward = false;
    QString awardedProject = QStringLiteral("4b8f0000-0000-4000-8000-0000000000p1");

    QCoro::Task<TenderRegisterRow> receiveTender(LeadTenderInput tender) override {
        receivedTenders << tender;
        if (failReceive)
            throw AppError(QStringLiteral("receive refused"));
        // Keeps the link to the lead through opportunity_id and already carries a planning
        // project. Status and progress are fixed, whatever the input holds.
        QJsonObject row{{"id", "4b8f0000-0000-4000-8000-0000000000e1"},
                        {"opportunity_id", tender.leadId},
                        {"tender_name", tender.name},
                        {"client_name", tender.clientName},
                        {"tender_value", tender.value},
                        {"status", "received"},
                        {"progress", 0.12},
                        {"planning_project_id", "planning-received"}};
        co_return TenderRegisterRow::fromRow(row);
    }
    QCoro::Task<TenderRegisterRow> createExternalTender(ExternalTenderInput tender) override {
        externalTenders << tender;
        if (failExternal)
            throw AppError(QStringLiteral("insert refused"));
        // Has no opportunity_id, so the row is tied to no lead. Here status and progress are taken
        // from the input, unlike in receiveTender.
        QJsonObject row{{"id", "4b8f0000-0000-4000-8000-0000000000e2"},
                        {"tender_name", tender.name},
                        {"client_name", tender.clientName},
                        {"tender_value", tender.value},
                        {"status", tender.status},
                        {"progress", tender.progress},
                        {"planning_project_id", "planning-external"}};
        co_return TenderRegisterRow::fromRow(row);
    }
    QCoro::Task<QString> promoteToPlanned(QString tenderId, TenderAward award) override {
        awards << std::pair(tenderId, award);
        if (failAward)
            throw AppError(QStringLiteral("award refused"));
        const QString project = awardedProject;
        co_return project;
    }
    // The bid gate: what was sent, and what a test makes fail.
    QList<std::pair<BidApprovalIssue, QString>> issuedPacks;
    QStringList responses; // "tender id|decision|notes"
    std::optional<QString> failMembersWith;
    std::optional<QString> failIssueWithCode;
    std::optional<QString> refuseResponseWith; // the refusal's message, code 42501
    QCoro::Task<QList<WorkspaceMember>> workspaceMembers(QString) override {
        if (failMembersWith)
            throw AppError(*failMembersWith);
        // The same list that readRegisters carries, so editing registers.members changes both
        // answers.
        const QList<WorkspaceMember> copy = registers.members;
        co_return copy;
    }
    QCoro::Task<QMap<QString, QString>> issueBidDecisionPack(BidApprovalIssue issue, QString summary) override {
        issuedPacks << std::pair(issue, summary);
        if (failIssueWithCode)
            throw backend::PostgrestError(*failIssueWithCode, QStringLiteral("refused"), {}, {}, 400);
        // A fixed marker, not built from the pack sent, so a caller that keeps the stored answer
        // can be told from one that keeps its own copy.
        QMap<QString, QString> stored{{QStringLiteral("bid_decision_pack"), QStringLiteral("{\"stored\":true}")}};
        co_return stored;
    }
    QCoro::Task<BidDirectorResponse> recordBidDirectorResponse(QString tenderId, QString decision,
                                                               QString notes) override {
        responses << tenderId + QLatin1Char('|') + decision + QLatin1Char('|') + notes;
        if (refuseResponseWith)
            throw backend::PostgrestError(QStringLiteral("42501"), *refuseResponseWith, {}, {}, 403);
        BidDirectorResponse recorded;
        // Only the exact text "bid" moves the tender to estimating at 0.25; any other decision,
        // even a misspelt one, answers approved_to_contact at 0.
        recorded.status =
            decision == QLatin1String("bid") ? QStringLiteral("estimating") : QStringLiteral("approved_to_contact");
        recorded.progress = decision == QLatin1String("bid") ? 0.25 : 0;
        recorded.workflow.insert(QStringLiteral("bid_director_response"), QStringLiteral("stored"));
        co_return recorded;
    }

    // The tender team: the planning project's assignments, the saves sent ("tender id|summary" and
    // the write), and a failure of the read or the save.
    QList<ProjectAssignment> assignments;
    bool failAssignments = false;
    bool failTeamSave = false;
    QStringList teamSaves;
    QList<preconstruction::TenderTeamWrite> teamWrites;
    QStringList assignmentReads;
    QCoro::Task<QList<ProjectAssignment>> projectAssignments(QString projectId) override {
        assignmentReads << projectId;
        if (failAssignments)
            throw AppError(QStringLiteral("assignments refused"));
        const QList<ProjectAssignment> copy = assignments;
        co_return copy;
    }
    // Stays -1 until a save is tried. After that, 0 means the team was saved before any record and
    // 2 means two records went first; a refused save sets it too.
    int recordsWhenTeamSaved = -1; // how many records had been written when the team was saved
    QCoro::Task<> saveTenderTeam(QString tenderId, preconstruction::TenderTeamWrite write, QString summary) override {
        recordsWhenTeamSaved = int(createdRecords.size());
        teamSaves << tenderId + QLatin1Char('|') + summary;
        teamWrites << write;
        if (failTeamSave)
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("refused"), {}, {}, 403);
        co_return;
    }
    // The planning project's records: what they hold, what was written (in order) and a failure
    // of the n-th write (from 1).
    QList<ProjectActionItem> projectItems;
    QList<ProjectActionItem> createdRecords;
    int failRecordWrite = 0;
    QCoro::Task<QList<ProjectActionItem>> projectRecords(QString) override {
        const QList<ProjectActionItem> copy = projectItems;
        co_return copy;
    }
    QCoro::Task<> createRecord(ProjectActionItem record) override {
        // A refused write is not added, so the count stands still: with 2, the first write is
        // stored, and the second and every retry throw until the field is changed. Zero never
        // matches, as the sum is at least 1.
        if (failRecordWrite == createdRecords.size() + 1)
            throw AppError(QStringLiteral("record refused"));
        createdRecords << record;
        co_return;
    }
};

inline TenderRegisterRow registerTender(const QString &id, const QString &name, const QString &status,
                                        const QString &leadId = {}, bool planned = true) {
    QJsonObject row{{"id", id},
                    {"tender_name", name},
                    {"status", status},
                    {"client_name", "Harbour Estates"},
                    {"tender_value", 1500000},
                    {"tender_return_at", "2027-01-20T12:00:00Z"}};
    if (!leadId.isEmpty())
        row.insert("opportunity_id", leadId);
    // With planned false the key is missing, which gives a tender that has no planning project
    // yet.
    if (planned)
        row.insert("planning_project_id", QStringLiteral("planning-") + id.right(1));
    return TenderRegisterRow::fromRow(row);
}

inline ManualLeadRow registerLead(const QString &id, const QString &name, const QString &ownerId = {}) {
    QJsonObject row{{"id", id}, {"canonical_name", name}, {"stage", "qualified"}, {"client_name", "Quay Trust"}};
    if (!ownerId.isEmpty())
        row.insert("owner_member_id", ownerId);
    return ManualLeadRow::fromRow(row);
}

inline WorkspaceMember member(const QString &id, const QString &name, CompanyRole role = CompanyRole::manager) {
    WorkspaceMember m;
    m.id = id;
    // Matches the default workspace of FakeRecords; change both together.
    m.workspaceId = QStringLiteral("ws-1");
    m.userId = QStringLiteral("user-") + id;
    m.companyRole = role;
    m.storedDisplayName = name;
    return m;
}

// A composed container with the stored records and the signed-in member played by stand-ins, and
// a live page over them.
struct LivePage {
    // Declared first so that it is destroyed last, after the other members.
    testing::ComposedHost host;
    std::shared_ptr<FakeRecords> records = std::make_shared<FakeRecords>();
    // Read when the member provider runs, so a change made later shows only once that provider
    // runs again. The constructor has already put this member in the registers, and clearing
    // viewer does not remove it.
    std::optional<WorkspaceMember> viewer = member(QStringLiteral("m-1"), QStringLiteral("Mia Manager"));
    preconstruction::IntelligencePage *page = nullptr;

    explicit LivePage(preconstruction::PipelineQuery query = {}, bool holdFirstLoad = false) {
        // One tender linked to a lead, one with no lead and one lost with its lead. Only lead-1
        // has no tender, and it is owned by the viewer, m-1.
        records->registers.tenders = {registerTender(tenderA, "Quay offices", "estimating", "lead-linked"),
                                      registerTender(tenderB, "Dock hotel", "submitted"),
                                      registerTender(tenderLost, "Old mill", "lost", "lead-lost")};
        records->registers.leads = {registerLead("lead-1", "Canal flats", "m-1"),
                                    registerLead("lead-linked", "Quay offices"), registerLead("lead-lost", "Old mill")};
        records->registers.members = {*viewer};
        // Must be set before the page is built, or its first load could finish before a test can
        // hold it.
        records->holdReads = holdFirstLoad;
        state::ProviderContainer &c = host.container();
        // The provider shares ownership of the same object that records points to, so a test's
        // changes reach the page without another override.
        const std::shared_ptr<preconstruction::PipelineRecords> shared = records;
        c.overrideProvider(preconstruction::pipelineRecordsProvider,
                           state::Provider<std::shared_ptr<preconstruction::PipelineRecords>>(
                               [shared](state::Ref &) { return shared; }));
        c.overrideProvider(currentWorkspaceMemberProvider,
                           state::FutureProvider<std::optional<WorkspaceMember>>(
                               [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                   // Reads viewer through this, so a LivePage must stay where it
                                   // was built and not be copied or moved.
                                   const std::optional<WorkspaceMember> copy = viewer;
                                   co_return copy;
                               }));
        host.window()->resize(1280, 900);
        page = new preconstruction::IntelligencePage(true, true, std::move(query), host.window());
        page->resize(1280, 900);
        host.window()->show();
    }
    const preconstruction::IntelligencePageState &state() const { return page->controller()->state(); }
    // With holdFirstLoad this times out unless records->holdReads is cleared first. By default a
    // timeout fails the test but returns only from settle, so the calling test carries on.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!state().loading, 5000); }
    void pulse() {
        // Adds one so that each pulse gives a value different from the last, which is what counts
        // as a change.
        state::updateState(host.container(), backgroundSyncPulseProvider, [](int value) { return value + 1; });
    }
};

} // namespace pellorin::intelligence_testing
