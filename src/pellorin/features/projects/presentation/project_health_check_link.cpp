/*
 * Draws a clickable card that opens one project's health check page. The constructor stores the
 * project id and lays out icon, texts and chevron in a row; a left-button release then builds the
 * route from that id and pushes it onto the current navigation.
 */
#include "features/projects/presentation/project_health_check_link.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pellorin::projects {

// The pre-start stage: a project opened from its workspace is past its tender.
constexpr int healthLinkFirstStage = 4;

// The id goes into the path unescaped, so it must already be valid there; "p7" gives
// "/projects/p7/health-check?stage=4".
QString ProjectHealthCheckLink::locationFor(const QString &projectId) {
    return QStringLiteral("/projects/") + projectId + QStringLiteral("/health-check?stage=") +
           QString::number(healthLinkFirstStage);
}

ProjectHealthCheckLink::ProjectHealthCheckLink(QString projectId, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)) {
    setObjectName(QStringLiteral("projectHealthCheckLink"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the card surface would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    setAccessibleName(QStringLiteral("Project Health Check"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(QStringLiteral("checklist"), QStringLiteral("accent"), 36));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(roleLabel(QStringLiteral("Project Health Check"), QStringLiteral("title"), false));
    texts->addWidget(roleLabel(
        QStringLiteral("Track milestones, responsibilities and linked completion through tendering and delivery"),
        QStringLiteral("muted")));
    // The stretch of 1 gives the texts all spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    setCursor(Qt::PointingHandCursor);
    auto *chevron = new QLabel;
    chevron->setPixmap(materialPixmap(u"chevron_right", palette().color(QPalette::WindowText), 20));
    row->addWidget(chevron);
}

void ProjectHealthCheckLink::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // With no current navigation the click does nothing.
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->push(locationFor(m_projectId));
        }
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pellorin::projects
