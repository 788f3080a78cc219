#pragma once

#include "model/programme/domain/team_sheet_assignment.h"
#include "features/team_plan/presentation/team_sheet_drag.h"

#include <QPoint>
#include <QString>

#include <optional>

class QKeyEvent;
class QMenu;
class QMimeData;
class QWidget;

namespace pellorin {
struct MasterProgrammeProjectRow;
} // namespace pellorin

namespace pellorin::team_plan {

class TeamSheetController;

// What a planner places on a project, by drag or by menu: a person of the pool by member id, a
// person's row on a project, or a site manager's line with the project it leaves.
struct TeamSheetPlacement {
    std::optional<QString> memberId;
    std::optional<TeamSheetAssignment> assignment;
    std::optional<TeamSheetManagerDrag> manager;
    // The project it is on now, which a move leaves out; empty for a person of the pool.
    QString fromProjectId() const;
};

// What a drag carries, read as a placement; none for anything else.
std::optional<TeamSheetPlacement> teamSheetPlacementFrom(const QMimeData *data);

// Places `what` on `target` through the same controller operation whichever way it was asked: a
// person is added, a row moves, a manager's line moves from the project it names (when the week
// still has it). A person or project the page no longer knows places nothing.
void placeOnTeamSheetProject(TeamSheetController *sheet, const TeamSheetPlacement &what,
                             const MasterProgrammeProjectRow &target);

// The keyboard and menu way to do what a drop does: pops up, at `globalPos`, a menu holding
// "Place on a project" (a person of the pool) or "Move to another project" (a row), listing the
// week's projects other than the one it is on; choosing one places it there. The menu belongs to
// `source` and goes when it closes. None when the sheet may not be edited.
QMenu *popUpTeamSheetPlacementMenu(QWidget *source, TeamSheetController *sheet, const TeamSheetPlacement &what,
                                   QPoint globalPos);

// Whether a key press asks for a widget's context menu: the Menu key or Shift+F10.
bool isTeamSheetMenuKey(const QKeyEvent *event);

} // namespace pellorin::team_plan
