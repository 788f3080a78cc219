/*
 * Loads the rows and the member list of the programme page as coroutines over repositories passed
 * in by shared pointer. The row loader starts three reads for one workspace, keeps each result or
 * failure, and gives the three lists to preconstructionProgrammeRows, which builds the rows. The
 * member loader makes a single read, then filters and sorts the result itself. A failed read
 * reaches the caller as an exception when it awaits the task.
 */
#include "features/preconstruction/data/preconstruction_programme_providers.h"

#include <algorithm>
#include <exception>

namespace pellorin::preconstruction::detail {

QCoro::Task<QList<PreconstructionProgrammeRow>>
loadPreconstructionProgramme(std::shared_ptr<PreconstructionRepository> tenders,
                             std::shared_ptr<PermissionsRepository> members, QString workspaceId) {
    // The three reads start before the first is awaited; each is awaited to its end so that none is
    // left running on a repository that goes with this frame.
    auto tenderRows = tenders->listTenders(workspaceId);
    auto memberRows = members->listWorkspaceMembers(workspaceId);
    auto assignmentRows = members->listWorkspaceProjectAssignments(workspaceId);
    std::exception_ptr failure;
    QList<TenderRegisterRow> tenderList;
    QList<WorkspaceMember> memberList;
    QList<ProjectAssignment> assignmentList;
    try {
        tenderList = co_await std::move(tenderRows);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        memberList = co_await std::move(memberRows);
    } catch (...) {
        // The earliest failure in await order wins: if tenders and members both fail, the tenders'
        // exception is kept and this one is dropped.
        failure = failure ? failure : std::current_exception();
    }
    try {
        assignmentList = co_await std::move(assignmentRows);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return preconstructionProgrammeRows(tenderList, memberList, assignmentList);
}

QCoro::Task<QList<WorkspaceMember>> loadProgrammeMembers(std::shared_ptr<PermissionsRepository> members,
                                                         QString workspaceId) {
    const QList<WorkspaceMember> all = co_await members->listWorkspaceMembers(workspaceId);
    QList<WorkspaceMember> active;
    for (const WorkspaceMember &member : all) {
        if (member.isActive()) {
            active.append(member);
        }
    }
    // A stable sort keeps members who share a display name in the order the repository returned
    // them.
    std::stable_sort(active.begin(), active.end(), [](const WorkspaceMember &a, const WorkspaceMember &b) {
        return a.displayName() < b.displayName();
    });
    co_return active;
}

} // namespace pellorin::preconstruction::detail
