#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <chrono>

namespace pellorin {

// A short message floating at the foot of the window (a snack bar): white bold text on a rounded
// dark bar. It shows only while `screen` is shown and goes when `screen` is hidden or destroyed; a
// new message on the same window replaces the one showing.
class TransientMessage : public QLabel {
    Q_OBJECT

public:
    static TransientMessage *show(QWidget *screen, const QString &text,
                                  std::chrono::milliseconds duration = std::chrono::seconds(4));
    // The message currently showing over `screen`'s window, if any.
    static TransientMessage *current(const QWidget *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TransientMessage(QWidget *host, QWidget *screen, const QString &text);
    void place();

    QPointer<QWidget> m_screen;
};

inline void showTransientMessage(QWidget *screen, const QString &text,
                                 std::chrono::milliseconds duration = std::chrono::seconds(4)) {
    TransientMessage::show(screen, text, duration);
}

} // namespace pellorin
