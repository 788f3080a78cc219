#pragma once

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace pellorin {

// A short message floating at the foot of the window (a snack bar): white bold text on a rounded
// dark bar. It shows only while `screen` is shown and goes when `screen` is hidden or destroyed; a
// new message on the same window replaces the one showing.
class TransientMessage : public QLabel {
    Q_OBJECT

public:
    static TransientMessage *show(QWidget *screen, const QString &text,
                                  std::chrono::milliseconds duration = std::chrono::seconds(4));
    // A message with one action button (such as "UNDO") that stays until it is dismissed: by its
    // action, by its close button or by the next message. The action runs once, after the message
    // has gone.
    static TransientMessage *showWithAction(QWidget *screen, const QString &text, const QString &actionLabel,
                                            std::function<void()> action);
    // The message currently showing over `screen`'s window, if any.
    static TransientMessage *current(const QWidget *screen);
    // Hides the message showing over `screen`'s window, if any.
    static void hideCurrent(const QWidget *screen);

    // The action button and the close button of a message with an action; null otherwise.
    QPushButton *actionButton() const { return m_action; }
    QPushButton *dismissButton() const { return m_dismiss; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TransientMessage(QWidget *host, QWidget *screen, const QString &text);
    void place();
    void dismiss();

    QPointer<QWidget> m_screen;
    QPushButton *m_action = nullptr;
    QPushButton *m_dismiss = nullptr;
};

inline void showTransientMessage(QWidget *screen, const QString &text,
                                 std::chrono::milliseconds duration = std::chrono::seconds(4)) {
    TransientMessage::show(screen, text, duration);
}

} // namespace pellorin
