#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace pellorin::settings {

// How long the pointer rests on a settings control before its tooltip opens.
inline constexpr int settingsToolTipDelayMs = 900;

// Makes the tooltips of `widget` open `delayMs` after the pointer comes to rest on it instead of
// after the platform's usual wake-up time.
void setToolTipDelay(QWidget *widget, int delayMs);

namespace detail {
class ToolTipDelay : public QObject {
    Q_OBJECT

public:
    ToolTipDelay(QWidget *widget, int delayMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    QTimer *m_timer;
    int m_delayMs;
};
} // namespace detail

} // namespace pellorin::settings
