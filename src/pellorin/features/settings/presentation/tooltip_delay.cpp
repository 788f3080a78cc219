/*
 * Delays a widget's tooltip beyond the platform's own wake-up time. An event filter swallows the
 * platform's tooltip request and starts a single-shot timer for the remaining time; the timer then
 * shows the text itself, unless the pointer has left, pressed a button or the widget was hidden.
 */
#include "features/settings/presentation/tooltip_delay.h"

#include <QCursor>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace pellorin::settings {

// The filter is a child of `widget` and dies with it. A second call adds another filter and does
// not replace the first.
void setToolTipDelay(QWidget *widget, int delayMs) { new detail::ToolTipDelay(widget, delayMs); }

namespace detail {

ToolTipDelay::ToolTipDelay(QWidget *widget, int delayMs)
    : QObject(widget), m_widget(widget), m_timer(new QTimer(this)), m_delayMs(delayMs) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const bool pointerOver = m_widget->rect().contains(m_widget->mapFromGlobal(QCursor::pos()));
        if (m_widget->isVisible() && pointerOver && !m_widget->toolTip().isEmpty()) {
            QToolTip::showText(QCursor::pos(), m_widget->toolTip(), m_widget);
        }
    });
    widget->installEventFilter(this);
}

bool ToolTipDelay::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_widget) {
        return false;
    }
    switch (event->type()) {
    case QEvent::ToolTip: {
        // The platform asks after its own wake-up time; wait out the rest of ours.
        const int platformDelay = m_widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_widget);
        // With a delay of 900 and a platform time of 700, the timer runs for 200 ms. At zero or
        // less the platform's tooltip opens at once.
        const int rest = m_delayMs - platformDelay;
        if (rest <= 0 || QToolTip::isVisible()) {
            return false;
        }
        m_timer->start(rest);
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide: m_timer->stop(); return false;
    default: return false;
    }
}

} // namespace detail

} // namespace pellorin::settings
