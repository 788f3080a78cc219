#pragma once

#include "model/programme/domain/team_sheet_assignment.h"

#include <QPoint>
#include <QString>

#include <optional>

class QMimeData;
class QWidget;

namespace pellorin::team_plan {

// What a team sheet drag carries, as private MIME types: a member of the pool by id, a person's row
// on a project as its JSON, or a site manager's line by name with the project it leaves. A drop
// target resolves them against the page's current state; anything else is not a team sheet drag.
enum class TeamSheetDragKind { none, member, assignment, manager };

struct TeamSheetManagerDrag {
    QString managerName;
    QString fromProjectId;
    bool operator==(const TeamSheetManagerDrag &) const = default;
};

QMimeData *teamSheetMemberDrag(const QString &memberId);
QMimeData *teamSheetAssignmentDrag(const TeamSheetAssignment &assignment);
QMimeData *teamSheetManagerDrag(const TeamSheetManagerDrag &manager);

TeamSheetDragKind teamSheetDragKind(const QMimeData *data);
std::optional<QString> draggedTeamSheetMember(const QMimeData *data);
std::optional<TeamSheetAssignment> draggedTeamSheetAssignment(const QMimeData *data);
std::optional<TeamSheetManagerDrag> draggedTeamSheetManager(const QMimeData *data);

// Drags `source` with `data`: the image is the source at most `imageWidth` wide, held where it was
// grabbed, and the source stays at `opacity` until the drag ends, dropped or cancelled, when the
// planning panels around it stop scrolling. The source may be gone by then.
void runTeamSheetDrag(QWidget *source, QMimeData *data, QPoint grabbedAt, int imageWidth, qreal opacity);

} // namespace pellorin::team_plan
