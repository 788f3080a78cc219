/*
 * Puts a lock notice above a given panel and switches the pair between a locked and an editable
 * state. setEditable does the whole switch: it shows or hides the notice, enables or disables the
 * panel and adds or drops the dimming. The wrapper starts locked and stays so until a caller
 * unlocks it.
 */
#include "features/settings/presentation/admin_managed_panel.h"

#include "shared/kit/panel_header.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

AdminManagedPanel::AdminManagedPanel(QWidget *panel, QWidget *parent) : QWidget(parent), m_panel(panel) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_notice = new QWidget;
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(space::tight, space::none, space::tight, space::none);
    auto *lock = new IconTile(QStringLiteral("lock"), QStringLiteral("warning"), 28);
    lock->setObjectName(QStringLiteral("lockIcon"));
    noticeRow->addWidget(lock, 0, Qt::AlignTop);
    auto *text = new QLabel(
        QStringLiteral("Managed by your company administrator and applied automatically to every team member."));
    text->setObjectName(QStringLiteral("adminManagedNotice"));
    text->setWordWrap(true);
    noticeRow->addWidget(text, 1);
    column->addWidget(m_notice);
    column->addWidget(m_panel);
    // Comes after both widgets are in the column: the notice has a parent by then, so showing it
    // does not open a window of its own.
    setEditable(false);
}

void AdminManagedPanel::setEditable(bool editable) {
    m_editable = editable;
    m_notice->setVisible(!editable);
    // Disabled, the panel ignores the mouse and the keyboard alike.
    m_panel->setEnabled(editable);
    if (editable) {
        // Qt deletes the installed effect here, so the next lock has to make a new one.
        m_panel->setGraphicsEffect(nullptr);
    } else if (!m_panel->graphicsEffect()) {
        auto *dim = new QGraphicsOpacityEffect(m_panel);
        dim->setOpacity(0.78);
        m_panel->setGraphicsEffect(dim);
    }
}

} // namespace pellorin::settings
