/*
 * Covers the parent's window with a frameless, translucent dialog and centres a panel on it whose
 * scrolling body comes from the builder function. Content changes go through rebuild(), which
 * replaces the body as a whole; size changes go through place().
 */
#include "features/preconstruction/presentation/lead_workspace_dialog.h"

#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::preconstruction {

LeadWorkspaceDialog::LeadWorkspaceDialog(QWidget *parent, bool offerHealthCheck, Builder build)
    : QDialog(parent, Qt::FramelessWindowHint), m_build(std::move(build)) {
    setObjectName(QStringLiteral("leadWorkspaceDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::WindowModal);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("leadWorkspacePanel"));
    m_panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(insets::panel);
    layout->setSpacing(space::items);
    auto *header = new QHBoxLayout;
    header->addWidget(headingLabel(QStringLiteral("Lead details")), 1);
    if (offerHealthCheck) {
        m_healthCheck = textButton(QStringLiteral("Project Health Check"), QStringLiteral("health_and_safety"));
        m_healthCheck->setObjectName(QStringLiteral("leadHealthCheck"));
        header->addWidget(m_healthCheck);
    }
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close lead details"));
    close->setObjectName(QStringLiteral("closeLeadDetails"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    // Comes last because rebuild() puts the body into m_scroll, which has to exist by then.
    rebuild();
}

void LeadWorkspaceDialog::setSection(DossierSection section) {
    m_section = section;
    rebuild();
}

void LeadWorkspaceDialog::rebuild() {
    QWidget *built = m_build ? m_build(m_section) : new QWidget;
    // takeWidget() gives the old body back instead of destroying it. deleteLater() then lets a
    // click handler inside that body finish when the click is what led to this rebuild.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_body = built;
    m_scroll->setWidget(built);
}

void LeadWorkspaceDialog::place() {
    if (QWidget *host = parentWidget())
        setGeometry(host->window()->geometry());
    // In a 1400 × 800 window the panel is min(1280, 1352) = 1280 wide and min(860, 752) = 752
    // high, at (60, 24). In a window narrower than 48 the width goes negative and is held at 0
    // below.
    const int width = std::min(maxWidth, this->width() - 2 * inset);
    const int height = std::min(maxHeight, this->height() - 2 * inset);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, std::max(width, 0),
                         std::max(height, 0));
}

void LeadWorkspaceDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    place();
}

void LeadWorkspaceDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    place();
}

void LeadWorkspaceDialog::mousePressEvent(QMouseEvent *event) {
    // A press that the panel's children leave unhandled travels up to the dialog, so the position
    // has to be tested before closing.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

} // namespace pellorin::preconstruction
