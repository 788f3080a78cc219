/*
 * Packs what is being dragged on the team sheet into MIME data, reads it back at the drop target,
 * and runs the drag itself. Each kind of drag has its own format holding a compact JSON object,
 * and the readers return nothing when the format is absent or its content is unusable. The kind is
 * found by trying those same readers, so a kind other than none means the matching reader gives a
 * value for that data.
 */
#include "features/team_plan/presentation/team_sheet_drag.h"

#include "features/team_plan/presentation/team_sheet_planning_panels.h"

#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace pellorin::team_plan {

namespace {

constexpr auto memberMime = "application/x-pellorin-team-sheet-member";
constexpr auto assignmentMime = "application/x-pellorin-team-sheet-assignment";
constexpr auto managerMime = "application/x-pellorin-team-sheet-manager";

// Missing data, another format, broken JSON and JSON that is not an object all give an empty
// object, so the readers need only one test for failure.
QJsonObject dragObject(const QMimeData *data, const char *mime) {
    if (!data || !data->hasFormat(QLatin1String(mime))) {
        return {};
    }
    return QJsonDocument::fromJson(data->data(QLatin1String(mime))).object();
}

// The caller owns the result until it hands it to a drag.
QMimeData *dragOf(const char *mime, const QJsonObject &object) {
    auto *data = new QMimeData;
    data->setData(QLatin1String(mime), QJsonDocument(object).toJson(QJsonDocument::Compact));
    return data;
}

} // namespace

QMimeData *teamSheetMemberDrag(const QString &memberId) {
    return dragOf(memberMime, QJsonObject{{QStringLiteral("id"), memberId}});
}

QMimeData *teamSheetAssignmentDrag(const TeamSheetAssignment &assignment) {
    return dragOf(assignmentMime, assignment.toJson().toJsonObject());
}

QMimeData *teamSheetManagerDrag(const TeamSheetManagerDrag &manager) {
    return dragOf(managerMime, QJsonObject{{QStringLiteral("name"), manager.managerName},
                                           {QStringLiteral("from"), manager.fromProjectId}});
}

TeamSheetDragKind teamSheetDragKind(const QMimeData *data) {
    if (draggedTeamSheetMember(data)) {
        return TeamSheetDragKind::member;
    }
    if (draggedTeamSheetAssignment(data)) {
        return TeamSheetDragKind::assignment;
    }
    if (draggedTeamSheetManager(data)) {
        return TeamSheetDragKind::manager;
    }
    return TeamSheetDragKind::none;
}

std::optional<QString> draggedTeamSheetMember(const QMimeData *data) {
    // An id that is missing or not a string also becomes an empty string here, and so counts as no
    // member.
    const QString id = dragObject(data, memberMime).value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<TeamSheetAssignment> draggedTeamSheetAssignment(const QMimeData *data) {
    const QJsonObject object = dragObject(data, assignmentMime);
    if (object.isEmpty()) {
        return std::nullopt;
    }
    return TeamSheetAssignment::fromJson(object);
}

std::optional<TeamSheetManagerDrag> draggedTeamSheetManager(const QMimeData *data) {
    const QJsonObject object = dragObject(data, managerMime);
    TeamSheetManagerDrag manager{object.value(QStringLiteral("name")).toString(),
                                 object.value(QStringLiteral("from")).toString()};
    // Both parts are required: a manager's name without the project being left does not make a
    // manager drag.
    if (manager.managerName.isEmpty() || manager.fromProjectId.isEmpty()) {
        return std::nullopt;
    }
    return manager;
}

// The source must exist when this is called, and the drag takes over the data.
void runTeamSheetDrag(QWidget *source, QMimeData *data, QPoint grabbedAt, int imageWidth, qreal opacity) {
    QPointer<QWidget> guard(source);
    // The panels are looked up before the drag starts, because afterwards the source may no longer
    // be there to search from.
    QPointer<TeamSheetPlanningPanels> panels = TeamSheetPlanningPanels::around(source);
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    const QRect shown(0, 0, qMin(source->width(), imageWidth), source->height());
    // The picture is taken before the fade is applied, otherwise the dragged image would be faded
    // too.
    drag->setPixmap(source->grab(shown));
    // The grab point is kept inside the cropped picture. With a source 900 wide and an image width
    // of 320, a grab at x 700 is held at x 319.
    drag->setHotSpot(QPoint(qBound(0, grabbedAt.x(), shown.width() - 1), qBound(0, grabbedAt.y(), shown.height() - 1)));
    // The widget takes ownership of the effect, and clearing it after the drag both deletes it and
    // brings back full opacity.
    auto *faded = new QGraphicsOpacityEffect(source);
    faded->setOpacity(opacity);
    source->setGraphicsEffect(faded);
    // This call returns only when the drag has ended, but events are still handled meanwhile,
    // which is why the widgets used afterwards are held by guarded pointers.
    drag->exec(Qt::MoveAction);
    // The drop may have rebuilt the board and retired the source meanwhile.
    if (guard) {
        guard->setGraphicsEffect(nullptr);
    }
    if (panels) {
        panels->stopDragScroll();
    }
}

} // namespace pellorin::team_plan
