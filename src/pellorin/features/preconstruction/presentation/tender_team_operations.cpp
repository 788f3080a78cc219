/*
 * Runs the team step for one tender from the first read to the final message. It gathers the
 * planning project, members, assignments and stored plans, lets the dialog edit a copy, then
 * writes new plans and team access in that order. Control is one long coroutine on the UI thread,
 * so the page or this object can vanish at any wait, and members may be used again only after the
 * self pointer is checked. The tender shown by the page is replaced last, after the team write has
 * succeeded.
 */
#include "features/preconstruction/presentation/tender_team_operations.h"

#include "core/session/current_member.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/data/tender_ga_intake.h"
#include "features/preconstruction/domain/tender_ga_drawings.h"
#include "features/preconstruction/domain/tender_team.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "features/preconstruction/presentation/tender_team_dialog.h"
#include "state/container.h"

#include <exception>

namespace pellorin::preconstruction {

namespace tender_team_operations {
namespace {

const char *const unavailable = "Team allocation is available on the connected company workspace.";
const char *const failed = "Team access could not be updated. Please try again.";
const char *const unnamedPlan = "Add a floor or plan name to every GA drawing.";

QCoro::Task<QList<PendingGaDrawing>> pickAndReadPlans(QWidget *parent) {
    QList<PickedFile> files = co_await pickGaDrawingFiles(parent);
    co_return co_await gaDrawingsFromFiles(std::move(files));
}

} // namespace
} // namespace tender_team_operations

using namespace tender_team_operations;

// Being a child of the page, this object dies with it; the separate guarded pointer lets shown()
// cope with a page that is already gone.
TenderTeamOperations::TenderTeamOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickPlans(pickAndReadPlans) { }

bool TenderTeamOperations::shown() const { return m_page && m_page->isVisible(); }

QCoro::Task<> TenderTeamOperations::managePreconstructionTeam(TenderRecord tender) {
    // Cleared by Qt when this object is destroyed. Without the checks after each wait,
    // m_controller or m_page would be read from freed memory.
    QPointer<TenderTeamOperations> self(this);
    // The shared pointer lives in the coroutine frame, so the records outlast the page while a
    // read or a confirmed save is still running.
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    const std::optional<QString> workspaceId = m_controller->state().workspaceId;
    if (!records || !workspaceId) {
        m_controller->showMessage(QString::fromUtf8(unavailable));
        co_return;
    }

    QString projectId;
    QList<WorkspaceMember> candidates;
    QList<ProjectAssignment> assignments;
    QList<ProjectActionItem> storedPlans;
    bool loaded = false;
    try {
        // A known planning project is reused without a call. Otherwise the id obtained here stays
        // local, and the page's tender learns of it only after a successful save, so cancelling
        // the dialog leaves that tender as it was.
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
        if (!self)
            co_return;
        const QList<ProjectActionItem> projectRecords = co_await records->projectRecords(projectId);
        storedPlans = gaDrawingRecords(projectRecords);
        loaded = true;
    } catch (const std::exception &error) {
        // This object may be gone when the exception arrives, so the handler uses no member. The
        // message waits until the check below has passed.
        qCWarning(lcPreconstruction) << "tender team not loaded:" << error.what();
    }
    // A hidden page ends the run silently, for failed loads too, so no dialog opens over whatever
    // the user moved on to.
    if (!self || !shown())
        co_return;
    if (!loaded) {
        m_controller->showMessage(QString::fromUtf8(failed));
        co_return;
    }

    QStringList planTitles;
    for (const ProjectActionItem &plan : storedPlans)
        planTitles << plan.title;
    const std::optional<TenderTeamEntry> chosen = co_await showTenderTeamDialog(
        m_page, tender.name, candidates, initialTeamSelection(assignments), planTitles, m_pickPlans);
    if (!self || !chosen)
        co_return;
    // Checked before the first write: with three plans and one blank name, no plan is stored and
    // the team is not saved either.
    if (anyBlankPlanName(chosen->drawings)) {
        m_controller->showMessage(QString::fromUtf8(unnamedPlan));
        co_return;
    }

    // Stays empty when there is no container, the provider holds no value yet, or it holds a value
    // without a member. The write is still built in each case.
    std::optional<QString> signedInMemberId;
    if (state::ProviderContainer *container = m_controller->container()) {
        const auto current = container->read(currentWorkspaceMemberProvider);
        if (const std::optional<WorkspaceMember> *member = current.valuePtr(); member && *member)
            signedInMemberId = (*member)->id;
    }
    const TenderTeamWrite write =
        tenderTeamWrite(candidates, assignments, chosen->selection, projectId, *workspaceId, signedInMemberId);
    const int drawingCount = int(chosen->drawings.size());
    bool saved = false;
    try {
        if (drawingCount > 0) {
            const Instant now = Instant::now();
            // Counted once, before the loop. With 3 stored plans and 2 new ones the calls get
            // index 0 and 1, both with an existing count of 3.
            const int existing = int(storedPlans.size());
            for (int index = 0; index < drawingCount; ++index) {
                // The writes of a confirmed save go on even once the page has gone.
                co_await records->createRecord(
                    gaDrawingRecord(chosen->drawings.at(index), index, existing, projectId, *workspaceId, now));
            }
        }
        // Reached only when each plan was stored, since an exception above skips the remaining
        // plans and this write.
        co_await records->saveTenderTeam(tender.id, write, tenderTeamSummary(write.memberCount, drawingCount));
        saved = true;
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender team not saved:" << error.what();
    }
    if (!self)
        co_return;
    if (!saved) {
        m_controller->showMessage(QString::fromUtf8(failed));
        co_return;
    }
    // Only a visible page takes the new tender, whereas the success message is sent either way. A
    // member count of 0 is a valid save and marks the team as not allocated.
    if (shown()) {
        TenderChanges changes;
        changes.planningProjectId = projectId;
        changes.teamAllocated = write.memberCount > 0;
        changes.teamMemberCount = write.memberCount;
        m_controller->holdStoredTender(copyWith(tender, changes));
    }
    m_controller->showMessage(tenderTeamSavedMessage(drawingCount));
}

} // namespace pellorin::preconstruction
