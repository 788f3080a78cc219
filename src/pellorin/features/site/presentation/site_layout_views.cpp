/*
 * The code decides from a width whether the site screens take the narrow or the wide form, and
 * tells the widgets below. MobileTwoPaneLayout::arrange() runs on every resize and show: it shows
 * or hides the navigation and sets the flag of the workspace around the content. A screen finds
 * that workspace by walking up its parents, and falls back on its window's size when there is
 * none. MobilePageFrame uses the same lookup to limit and centre its content.
 */
#include "features/site/presentation/site_layout_views.h"

#include "features/site/domain/site_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include <algorithm>
#include <cmath>

namespace pellorin::site {

MobileWorkspaceSize::MobileWorkspaceSize(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobileWorkspaceSize"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::none);
}

void MobileWorkspaceSize::setWide(bool wide) {
    if (wide == m_wide) {
        return;
    }
    // Stored before the signal, so a slot that asks isWide() already gets the new form.
    m_wide = wide;
    Q_EMIT wideChanged(wide);
}

MobileWorkspaceSize *MobileWorkspaceSize::of(const QWidget *widget) {
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *workspace = qobject_cast<MobileWorkspaceSize *>(const_cast<QWidget *>(at))) {
            return workspace;
        }
        // A dialog can have a parent inside the pane yet be a window of its own, so the walk ends
        // there and the dialog is measured by its own window.
        if (at->isWindow()) {
            break;
        }
    }
    return nullptr;
}

MobileTwoPaneLayout::MobileTwoPaneLayout(int navigationWidth, QWidget *navigation, QWidget *content, QWidget *parent)
    : QWidget(parent), m_navigationWidth(navigationWidth), m_navigation(navigation), m_divider(new QFrame),
      m_workspace(new MobileWorkspaceSize), m_content(content) {
    setObjectName(QStringLiteral("mobileTwoPaneLayout"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::none);
    m_divider->setFrameShape(QFrame::VLine);
    setStyleRole(m_divider, "surface", QStringLiteral("divider"));
    m_divider->setFixedWidth(1);
    m_divider->setObjectName(QStringLiteral("mobilePaneDivider"));
    m_navigation->setFixedWidth(m_navigationWidth);
    row->addWidget(m_navigation);
    row->addWidget(m_divider);
    row->addWidget(m_workspace, 1);
    m_workspace->layout()->addWidget(m_content);
    // The width is not yet the one a parent layout will give; resizeEvent() and showEvent()
    // arrange again with the real one.
    arrange(width());
}

void MobileTwoPaneLayout::setNavigationWidth(int width) {
    m_navigationWidth = width;
    m_navigation->setFixedWidth(width);
}

void MobileTwoPaneLayout::setContent(QWidget *content) {
    if (content == m_content) {
        return;
    }
    if (m_content) {
        // deleteLater() waits for the event loop, so a call that came from the old content can
        // still return into it. Hidden now, it takes no room beside the new one meanwhile.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_workspace->layout()->addWidget(content);
}

bool MobileTwoPaneLayout::isWideOf(const QWidget *context) {
    if (const MobileWorkspaceSize *workspace = MobileWorkspaceSize::of(context)) {
        return workspace->isWide();
    }
    return site::displayIsWide(mobileDisplaySize(context));
}

void MobileTwoPaneLayout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void MobileTwoPaneLayout::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    arrange(width());
}

void MobileTwoPaneLayout::arrange(int width) {
    m_twoPanes = site::showsTwoPanes(width);
    m_navigation->setVisible(m_twoPanes);
    m_divider->setVisible(m_twoPanes);
    // Both tests take this widget's whole width, navigation included. By the limits in the header,
    // 900 wide in a 900 by 500 window shows two panes but is not wide.
    const QSize display = window() ? window()->size() : size();
    m_workspace->setWide(site::contentIsWide(width, display));
}

QSize mobileDisplaySize(const QWidget *context) {
    if (!context) {
        return {};
    }
    if (const MobileWorkspaceSize *workspace = MobileWorkspaceSize::of(context)) {
        return workspace->size();
    }
    return context->window()->size();
}

QMargins mobilePagePadding(const QWidget *context) {
    return site::pagePadding(MobileTwoPaneLayout::isWideOf(context), mobileDisplaySize(context).width());
}

bool mobileIsCompactPhone(const QWidget *context) {
    return site::isCompactPhoneWidth(mobileDisplaySize(context).width());
}

MobilePageFrame::MobilePageFrame(QWidget *content, double maxWidth, QWidget *parent)
    : QWidget(parent), m_content(content), m_maxWidth(maxWidth) {
    content->setParent(this);
    content->installEventFilter(this);
}

bool MobilePageFrame::eventFilter(QObject *watched, QEvent *event) {
    // The frame has no layout of its own, so it must notice the content's request itself. The
    // filter runs before the content handles the event, hence the placing on the next turn of the
    // event loop.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        QTimer::singleShot(0, this, &MobilePageFrame::place);
    }
    return QWidget::eventFilter(watched, event);
}

int MobilePageFrame::contentMaximumWidth() const {
    const double limit = site::frameMaximumWidth(m_maxWidth, MobileTwoPaneLayout::isWideOf(this));
    return std::isinf(limit) ? QWIDGETSIZE_MAX : int(limit);
}

void MobilePageFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void MobilePageFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    place();
}

void MobilePageFrame::place() {
    const int contentWidth = std::min(width(), contentMaximumWidth());
    // heightForWidth() is -1 for content whose height does not depend on its width; the hints then
    // decide.
    const int height = std::max({m_content->heightForWidth(contentWidth), m_content->sizeHint().height(),
                                 m_content->minimumSizeHint().height()});
    // setMinimumHeight() can resize the frame and so call place() again; the test ends that at the
    // second call.
    if (minimumHeight() != height) {
        setMinimumHeight(height);
    }
    m_content->setGeometry((width() - contentWidth) / 2, 0, contentWidth, std::max(height, this->height()));
}

} // namespace pellorin::site
