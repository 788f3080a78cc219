/*
 * Turns a drag's data or a chosen menu entry into a placement and carries it out through the sheet
 * controller. Placements read from a drag and those given to the menu are the same type, and
 * placeOnTeamSheetProject() carries out either, looking up the person or the manager's old project
 * by id before it starts an operation. Nothing is kept here between calls, and the right to edit
 * is asked both when the menu opens and when the placement is made.
 */
#include "features/team_plan/presentation/team_sheet_placement_menu.h"

#include "async/detach.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/master_programme_row.h"
#include "features/team_plan/presentation/team_sheet_controller.h"
#include "shared/kit/text_labels.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace pellorin::team_plan {

// An assignment is asked before a manager's line. A pool person gives the empty string, which the
// menu reads as "Place" rather than "Move".
QString TeamSheetPlacement::fromProjectId() const {
    if (assignment) {
        return assignment->projectId;
    }
    if (manager) {
        return manager->fromProjectId;
    }
    return {};
}

std::optional<TeamSheetPlacement> teamSheetPlacementFrom(const QMimeData *data) {
    TeamSheetPlacement what;
    what.memberId = draggedTeamSheetMember(data);
    what.assignment = draggedTeamSheetAssignment(data);
    what.manager = draggedTeamSheetManager(data);
    if (!what.memberId && !what.assignment && !what.manager) {
        return std::nullopt;
    }
    return what;
}

void placeOnTeamSheetProject(TeamSheetController *sheet, const TeamSheetPlacement &what,
                             const MasterProgrammeProjectRow &target) {
    // Asked again although the menu asked on opening: the sheet, or the right to edit it, may have
    // gone while the menu stood open.
    if (!sheet || !sheet->canEdit()) {
        return;
    }
    if (what.memberId) {
        // The pool offers the available people; the member as the page knows them now is placed.
        for (const QList<WorkspaceMember> *people : {&sheet->availableOperatives(), &sheet->allMembers()}) {
            for (const WorkspaceMember &member : *people) {
                if (member.id == *what.memberId) {
                    // The return ends both loops, so a person found in both lists is added once.
                    async::detach(sheet->addOperative(member, target), sheet, lcProgramme);
                    return;
                }
            }
        }
    } else if (what.assignment) {
        async::detach(sheet->moveAssignmentToProject(*what.assignment, target), sheet, lcProgramme);
    } else if (what.manager) {
        for (const MasterProgrammeProjectRow &from : sheet->weekProjects()) {
            if (from.project.id == what.manager->fromProjectId) {
                async::detach(sheet->moveSiteManagerToProject(what.manager->managerName, from, target), sheet,
                              lcProgramme);
                return;
            }
        }
    }
}

QMenu *popUpTeamSheetPlacementMenu(QWidget *source, TeamSheetController *sheet, const TeamSheetPlacement &what,
                                   QPoint globalPos) {
    if (!source || !sheet || !sheet->canEdit()) {
        return nullptr;
    }
    auto *menu = new QMenu(source);
    menu->setObjectName(QStringLiteral("teamSheetPlacementMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString from = what.fromProjectId();
    QMenu *projects = menu->addMenu(from.isEmpty() ? QStringLiteral("Place on a project")
                                                   : QStringLiteral("Move to another project"));
    projects->setObjectName(QStringLiteral("teamSheetPlacementProjects"));
    const QPointer<TeamSheetController> guard(sheet);
    for (const MasterProgrammeProjectRow &project : sheet->weekProjects()) {
        if (project.project.id == from) {
            continue;
        }
        // The entry keeps its own copies of the placement and the project, as the week's list may
        // change before one is chosen.
        projects->addAction(literalText(project.project.projectName), sheet,
                            [guard, what, project] { placeOnTeamSheetProject(guard, what, project); });
    }
    // With nowhere else to go the entry stays, greyed, so the menu still says what it would do.
    projects->menuAction()->setEnabled(!projects->isEmpty());
    menu->popup(globalPos);
    return menu;
}

bool isTeamSheetMenuKey(const QKeyEvent *event) {
    // Shift+F10 counts with the keypad flag set or not, but not with a further modifier such as
    // Ctrl.
    return event->key() == Qt::Key_Menu ||
           (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

} // namespace pellorin::team_plan
