#pragma once

#include "core/ports/port.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin::planner {

// The records around an open planner's programme: the project whose dates follow the programme, the
// tender it is the planning project of, the workspace whose trade template applies, and the
// programme PDF import draft. The app's stores stand behind it; tests put fakes in.
class PlannerRecords {
public:
    virtual ~PlannerRecords() = default;
    // Writes the programme's dates to the project; throws on failure.
    virtual QCoro::Task<> updateProjectProgrammeDates(QString projectId, QDate start, QDate finish) = 0;
    // The tender whose planning project this is, and its proposed start and handover; both may throw.
    virtual QCoro::Task<std::optional<QString>> findTenderIdForProject(QString projectId) = 0;
    virtual QCoro::Task<> updateTenderDates(QString tenderId, QDate proposedStart, QDate proposedHandover) = 0;
    // The active workspace, for the trade template when the project names none; may throw.
    virtual QCoro::Task<std::optional<QString>> activeWorkspaceId() = 0;
    // This project's programme PDF import draft is emptied.
    virtual QCoro::Task<> clearImportDraft(QString projectId) = 0;
};

// The tender a project is the planning project of, and the update of that tender's proposed start and
// handover, which live with the preconstruction records. Both may throw.
struct ProgrammeTenderDates {
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> findTenderForProject;
    std::function<QCoro::Task<>(QString tenderId, QDate proposedStart, QDate proposedHandover)> updateTenderDates;
};
// The preconstruction records' binding (bound in the composition root).
inline const Port<ProgrammeTenderDates> programmeTenderDatesPort =
    declarePort<ProgrammeTenderDates>("programmeTenderDatesPort");

} // namespace pellorin::planner
