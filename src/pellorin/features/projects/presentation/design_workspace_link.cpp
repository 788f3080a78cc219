/*
 * A clickable card that leads from a project to its design workspace. The project decides the
 * title and subtitle once, at construction, and a left-button release passes the same stored
 * project to the opener.
 */
#include "features/projects/presentation/design_workspace_link.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

namespace {

// Contractor design is enough by itself: a traditional project with that flag gets the register
// wording, not the route wording.
bool managesDesign(const Project &project) {
    return project.procurementRoute == ProcurementRoute::designBuild || project.contractorDesign;
}

QString routeLabel(ProcurementRoute route) {
    switch (route) {
    case ProcurementRoute::traditional: return QStringLiteral("Traditional");
    case ProcurementRoute::designBuild: return QStringLiteral("Design & Build");
    case ProcurementRoute::unconfirmed: break;
    }
    return QStringLiteral("Not yet confirmed");
}

} // namespace

// An unconfirmed project without contractor design reads "Procurement route: Not yet confirmed".
QString DesignWorkspaceLink::titleFor(const Project &project) {
    return managesDesign(project) ? QStringLiteral("Design Management Register")
                                  : QStringLiteral("Procurement route: ") + routeLabel(project.procurementRoute);
}

QString DesignWorkspaceLink::subtitleFor(const Project &project) {
    return managesDesign(project) ? QStringLiteral("Design team, deliverables, meetings and approvals")
                                  : QStringLiteral("Review route and any retained design records");
}

// The texts are computed from `m_project` because `project` has been moved from by then.
// `m_project` must therefore stay declared before `m_title` and `m_subtitle`, as members are
// initialised in declaration order.
DesignWorkspaceLink::DesignWorkspaceLink(Project project, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_title(titleFor(m_project)), m_subtitle(subtitleFor(m_project)) {
    setObjectName(QStringLiteral("designWorkspaceLink"));
    // Qt does not paint a style sheet background on a plain QWidget subclass without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(QStringLiteral("architecture"), QStringLiteral("accent"), 36));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(roleLabel(m_title, QStringLiteral("title"), false));
    texts->addWidget(roleLabel(m_subtitle, QStringLiteral("muted")));
    // The stretch gives the texts all the spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    setCursor(Qt::PointingHandCursor);
    auto *chevron = new QLabel;
    chevron->setPixmap(materialPixmap(u"chevron_right", palette().color(QPalette::WindowText), 20));
    row->addWidget(chevron);
}

void DesignWorkspaceLink::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // The opener is looked up at the time of the click, not in the constructor. The link is
        // still used after the call, so an opener must not delete it before returning.
        const Opener open = portOf(this, designWorkspaceOpenerPort);
        open(this, m_project);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pellorin::projects
