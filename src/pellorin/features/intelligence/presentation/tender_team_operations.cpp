/*
 * Runs the allocation of a tender's team from start to end: it finds the planning project, loads
 * members and assignments, lets the user edit them in the team dialog and saves the difference as
 * one write. Loading and saving each set a flag on success, and a flag left false leads to the
 * same failure message. Nothing is written before the dialog has given a choice, although a
 * planning project may already have been requested for a tender without one.
 */
#include "features/intelligence/presentation/tender_team_operations.h"

#include "core/session/current_member.h"
#include "features/intelligence/data/intelligence_logging.h"
#include "features/intelligence/domain/tender_team.h"
#include "features/intelligence/presentation/pipeline_controller.h"
#include "features/intelligence/presentation/tender_team_dialog.h"
#include "state/container.h"

#include <exception>

namespace pellorin::intelligence {

namespace {
namespace tenderteamoperations {

const char *const unavailable = "Team allocation is available on the connected company workspace.";
const char *const failed = "Team access could not be updated. Please try again.";

} // namespace tenderteamoperations
} // namespace

using namespace tenderteamoperations;

TenderTeamOperations::TenderTeamOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller) { }

bool TenderTeamOperations::shown() const { return m_page && m_page->isVisible(); }

// The tender is taken by value, since it is used again after several waits. Without records or a
// workspace id there is nothing to load from, so the user is told and no dialog opens.
QCoro::Task<> TenderTeamOperations::managePreconstructionTeam(TenderRecord tender) {
    QPointer<TenderTeamOperations> self(this);
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    if (!records || !workspaceId) {
        m_controller->showMessage(QString::fromUtf8(unavailable));
        co_return;
    }

    QString projectId;
    QList<WorkspaceMember> candidates;
    QList<ProjectAssignment> assignments;
    bool loaded = false;
    try {
        // A tender that already names its planning project keeps it. Otherwise the id comes from
        // the records, and it is written into the page's tender only after a successful save.
        if (tender.planningProjectId)
            projectId = *tender.planningProjectId;
        else
            projectId = co_await records->ensurePlanningWorkspace(tender.id);
        if (!self)
            co_return;
        const QList<WorkspaceMember> members = co_await records->workspaceMembers(*workspaceId);
        if (!self)
            co_return;
        candidates = tenderTeamCandidates(members);
        assignments = co_await records->projectAssignments(projectId);
        // Reached only if none of the requests threw, so a partly loaded team does not get as far
        // as the dialog.
        loaded = true;
    } catch (const std::exception &error) {
        qCWarning(lcIntelligence) << "tender team not loaded:" << error.what();
    }
    if (!self || !shown())
        co_return;
    if (!loaded) {
        m_controller->showMessage(QString::fromUtf8(failed));
        co_return;
    }

    // Candidates and assignments are passed on without being moved, because the write below is
    // worked out from them together with the new choice.
    const std::optional<TenderTeamSelection> chosen =
        co_await showTenderTeamDialog(m_page, tender.name, candidates, initialTeamSelection(assignments));
    // Visibility is not tested here: a confirmed choice is still saved if the page was hidden in
    // the meantime.
    if (!self || !chosen)
        co_return;

    // Stays empty when there is no container, when the provider has no value yet, or when its
    // value holds no member. The pointer and the optional inside it are tested in turn for the
    // last two cases.
    std::optional<QString> signedInMemberId;
    if (state::ProviderContainer *container = m_controller->container()) {
        const auto current = container->read(currentWorkspaceMemberProvider);
        if (const std::optional<WorkspaceMember> *member = current.valuePtr(); member && *member)
            signedInMemberId = (*member)->id;
    }
    const TenderTeamWrite write =
        tenderTeamWrite(candidates, assignments, *chosen, projectId, *workspaceId, signedInMemberId);
    bool saved = false;
    try {
        co_await records->saveTenderTeam(tender.id, write, tenderTeamSummary(write.memberCount, 0));
        saved = true;
    } catch (const std::exception &error) {
        qCWarning(lcIntelligence) << "tender team not saved:" << error.what();
    }
    if (!self)
        co_return;
    if (!saved) {
        m_controller->showMessage(QString::fromUtf8(failed));
        co_return;
    }
    // Only a visible page has its tender updated; the assignment notice and the message below
    // follow in either case. A write with 3 members sets allocated to true and the count to 3,
    // while one with 0 members sets false and 0.
    if (shown()) {
        TenderChanges changes;
        changes.planningProjectId = projectId;
        changes.teamAllocated = write.memberCount > 0;
        changes.teamMemberCount = write.memberCount;
        m_controller->holdStoredTender(copyWith(tender, changes));
    }
    records->assignmentsChanged(projectId);
    m_controller->showMessage(tenderTeamSavedMessage(0));
}

} // namespace pellorin::intelligence
