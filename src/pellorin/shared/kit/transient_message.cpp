/*
 * Shows a label floating over a window's foot. A message is a direct child of the window and is
 * found again by object name alone, so at most one is meant to carry that name at a time. show()
 * and showWithAction() first retire the message that current() finds, then build, place and raise
 * the new one. The constructor's event filters tie it to two widgets: the screen hiding retires
 * it, the window resizing places it again.
 */
#include "shared/kit/transient_message.h"
#include "core/theme/kit_palette.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include "core/theme/metrics.h"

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
    // A destroyed screen sends no more events to the filter, so this connection covers that end.
    // With `this` as context it falls away if the message goes first.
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
    // Messages are children of the window itself, so a direct search is enough and does not return
    // one that belongs to a dialog nested under this window.
    return screen->window()->findChild<TransientMessage *>(kObjectName, Qt::FindDirectChildrenOnly);
}

void TransientMessage::hideCurrent(const QWidget *screen) {
    if (auto *previous = current(screen)) {
        previous->dismiss();
    }
}

// deleteLater() waits for the event loop, so the message stays a child of the window for a while.
// Without its name current() no longer finds it, and a message shown right after this call is the
// one returned.
void TransientMessage::dismiss() {
    hide();
    setObjectName(QString());
    deleteLater();
}

TransientMessage *TransientMessage::show(QWidget *screen, const QString &text, std::chrono::milliseconds duration) {
    // Only while the screen is still shown.
    if (!screen || !screen->isVisible()) {
        return nullptr;
    }
    QWidget *host = screen->window();
    hideCurrent(screen);
    auto *message = new TransientMessage(host, screen, text);
    message->place();
    // The static show() of this class hides QWidget::show(), so the base version has to be named.
    message->QLabel::show();
    message->raise();
    // The message is the timer's context: if it is deleted earlier, the timer does nothing.
    QTimer::singleShot(duration, message, [message] { message->deleteLater(); });
    return message;
}

TransientMessage *TransientMessage::showWithAction(QWidget *screen, const QString &text, const QString &actionLabel,
                                                   std::function<void()> action) {
    if (!screen || !screen->isVisible()) {
        return nullptr;
    }
    QWidget *host = screen->window();
    hideCurrent(screen);
    auto *message = new TransientMessage(host, screen, text);
    // The constructor lets clicks fall through to the screen, which would also keep them from the
    // child buttons.
    message->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *row = new QHBoxLayout(message);
    row->setContentsMargins(space::none, space::none, space::related, space::none);
    row->addStretch(1);
    message->m_action = new QPushButton(actionLabel, message);
    message->m_action->setObjectName(QStringLiteral("transientMessageAction"));
    setStyleRole(message->m_action, "variant", QStringLiteral("snackAction"));
    message->m_dismiss = new QPushButton(message);
    message->m_dismiss->setObjectName(QStringLiteral("transientMessageDismiss"));
    message->m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    message->m_dismiss->setIcon(materialIcon(u"close", QColor::fromRgba(kitRole::inkOnDark), 18));
    setStyleRole(message->m_dismiss, "variant", QStringLiteral("snackAction"));
    row->addWidget(message->m_action, 0, Qt::AlignVCenter);
    row->addWidget(message->m_dismiss, 0, Qt::AlignVCenter);
    // Room on the right for the two buttons beside the text.
    const int buttons = message->m_action->sizeHint().width() + message->m_dismiss->sizeHint().width() + 24;
    message->setContentsMargins(space::none, space::none, buttons, space::none);
    QObject::connect(message->m_action, &QPushButton::clicked, message, [message, action = std::move(action)] {
        // The copy belongs to this call, so running it does not depend on the message or its
        // connection. Dismissing first lets the action show a message of its own without finding
        // this one.
        const auto run = action;
        message->dismiss();
        if (run) {
            run();
        }
    });
    QObject::connect(message->m_dismiss, &QPushButton::clicked, message, [message] { message->dismiss(); });
    message->place();
    message->QLabel::show();
    message->raise();
    return message;
}

void TransientMessage::place() {
    QWidget *host = parentWidget();
    // A window 1000 wide gives 560, centred at x 220; one 400 wide gives 352, with 24 free on each
    // side. Below 248 the minimum of 200 wins. The width is fixed before adjustSize() so that the
    // height follows from the wrapped text.
    const int width = qMin(560, host->width() - 48);
    setFixedWidth(qMax(200, width));
    adjustSize();
    const QRect foot((host->width() - this->width()) / 2, host->height() - height() - 24, this->width(), height());
    // Over the window's actions (a dialog's Save at its foot) the message would hide what the user
    // does next: it rises above every button it would cover, as long as the window has room.
    QList<QRect> buttons;
    for (const QAbstractButton *button : host->findChildren<QAbstractButton *>()) {
        if (isAncestorOf(button) || !button->isVisible()) {
            continue;
        }
        // Just the part left after clipping counts: a button scrolled out of view has an empty
        // region and pushes nothing.
        const QRect shown = button->visibleRegion().boundingRect();
        if (!shown.isEmpty()) {
            buttons << shown.translated(button->mapTo(host, QPoint()));
        }
    }
    QRect place = foot;
    // Rising above one button can land the message on another that this pass has already checked,
    // so passes repeat until nothing moves or the top leaves the window.
    for (bool moved = true; moved && place.top() >= 0;) {
        moved = false;
        for (const QRect &button : std::as_const(buttons)) {
            if (place.intersects(button)) {
                place.moveBottom(button.top() - space::related);
                moved = true;
            }
        }
    }
    // With no free place below the window's top edge, the foot is used after all and covers the
    // buttons there.
    move((place.top() >= 0 ? place : foot).topLeft());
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
