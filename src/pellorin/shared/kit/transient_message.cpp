#include "shared/kit/transient_message.h"

#include "core/theme/pellorin_theme.h"

#include <QEvent>
#include <QTimer>

namespace pellorin {

namespace {
constexpr auto kObjectName = "pellorinTransientMessage";
}

TransientMessage::TransientMessage(QWidget *host, QWidget *screen, const QString &text)
    : QLabel(text, host), m_screen(screen) {
    setObjectName(kObjectName);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleRole(this, "notice", QStringLiteral("snack"));
    setProperty("overlay", true); // floats over the screen, on purpose
    setAttribute(Qt::WA_TransparentForMouseEvents);
    screen->installEventFilter(this);
    host->installEventFilter(this);
    connect(screen, &QObject::destroyed, this, [this] {
        hide();
        setObjectName(QString());
        deleteLater();
    });
}

TransientMessage *TransientMessage::current(const QWidget *screen) {
    if (!screen) {
        return nullptr;
    }
    return screen->window()->findChild<TransientMessage *>(kObjectName, Qt::FindDirectChildrenOnly);
}

TransientMessage *TransientMessage::show(QWidget *screen, const QString &text, std::chrono::milliseconds duration) {
    // Only while the screen is still shown.
    if (!screen || !screen->isVisible()) {
        return nullptr;
    }
    QWidget *host = screen->window();
    if (auto *previous = current(screen)) {
        previous->hide();
        previous->deleteLater();
        previous->setObjectName(QString());
    }
    auto *message = new TransientMessage(host, screen, text);
    message->place();
    message->QLabel::show();
    message->raise();
    QTimer::singleShot(duration, message, [message] { message->deleteLater(); });
    return message;
}

void TransientMessage::place() {
    QWidget *host = parentWidget();
    const int width = qMin(560, host->width() - 48);
    setFixedWidth(qMax(200, width));
    adjustSize();
    move((host->width() - this->width()) / 2, host->height() - height() - 24);
}

bool TransientMessage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_screen && event->type() == QEvent::Hide) {
        hide();
        setObjectName(QString());
        deleteLater();
    } else if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace pellorin
