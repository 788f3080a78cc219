/*
 * Turns a timer, a return to the foreground, the refresh shortcuts and outside requests into runs
 * of BackgroundSync::refresh(). Automatic triggers go through tick(), which gives up quietly when
 * the moment is wrong, and deliberate ones through manualRefresh(), which tells the user when
 * drafts block it. Both set m_busy before they advance the pulse counters and clear it after the
 * refreshers have finished. A request that arrives in between is dropped, not queued.
 */
#include "shared/sync/background_sync.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "shared/kit/scope_child.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>
#include "core/theme/metrics.h"

namespace pellorin {

// Without a container the counter stays as it is, but the caller still goes on to run the
// refreshers.
void BackgroundSyncScope::advance(const state::StateProvider<int> &pulse) {
    // The pulse lives in the container of the view this scope wraps.
    if (auto *container = state::providerContainerOf(this)) {
        state::updateState(*container, pulse, [](int value) { return value + 1; });
    }
}

BackgroundSyncScope::BackgroundSyncScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    setChild(child);
    // No pulse at creation: the first comes one full period later.
    m_timer.setInterval(period());
    connect(&m_timer, &QTimer::timeout, this, [this] { async::detach(tick(), this, lcApp); });
    m_timer.start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setForeground(state == Qt::ApplicationActive); });
#if !defined(Q_OS_ANDROID) && !defined(Q_OS_IOS)
    // Qt's Ctrl is the Command key on macOS and Meta its Control key: both refresh there.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::META | Qt::Key_R), QKeySequence(Qt::Key_F5)}) {
        auto *shortcut = new QShortcut(keys, this);
        // With this context the keys work only while the focus is on this scope or a widget inside
        // it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Holding the key down fires repeatedly; m_busy in manualRefresh() drops the repeats while
        // a refresh is running.
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this] { async::detach(manualRefresh(), this, lcApp); });
    }
#endif
}

BackgroundSyncScope::~BackgroundSyncScope() = default;

void BackgroundSyncScope::setChild(QWidget *child) { replaceScopeChild(this, m_child, child); }

std::chrono::milliseconds BackgroundSyncScope::period() const {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return std::chrono::seconds(30);
#else
    return std::chrono::seconds(60);
#endif
}

// The timer keeps running in the background, where tick() returns early on m_foreground. Any state
// other than active counts as background, so an inactive window pauses the pulse too.
void BackgroundSyncScope::setForeground(bool foreground) {
    m_foreground = foreground;
    if (foreground) {
        async::detach(tick(), this, lcApp);
    }
}

bool BackgroundSyncScope::userIsTyping() {
    // Climbs from the focused widget because the focus may sit on an inner part of an editor. A
    // read-only field does not end the search, since an editable one may enclose it.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly()) {
            return true;
        }
        if (auto *text = qobject_cast<QTextEdit *>(w); text && !text->isReadOnly()) {
            return true;
        }
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->isReadOnly()) {
            return true;
        }
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && !spin->isReadOnly()) {
            return true;
        }
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable()) {
            return true;
        }
    }
    return false;
}

QCoro::Task<> BackgroundSyncScope::tick() {
    // A skipped pulse is not made up later: the next attempt is the next timeout or return to the
    // foreground.
    if (!m_foreground || m_busy || !isVisible()) {
        co_return;
    }
    if (userIsTyping() || BackgroundSync::hasDrafts()) {
        co_return;
    }
    // The scope may be destroyed while the refresh is suspended, so m_busy is reached through the
    // guard afterwards.
    QPointer<BackgroundSyncScope> guard(this);
    m_busy = true;
    advance(backgroundSyncPulseProvider);
    auto run = BackgroundSync::refresh();
    co_await std::move(run);
    if (guard) {
        guard->m_busy = false;
    }
}

QCoro::Task<> BackgroundSyncScope::manualRefresh() {
    // Asked before m_busy, so the user learns about unsaved changes even during a running refresh.
    // Typing, visibility and foreground are not checked, because this refresh was asked for.
    if (BackgroundSync::hasDrafts()) {
        showTransientMessage(this, QStringLiteral("Save or cancel your changes before refreshing."),
                             std::chrono::seconds(4));
        co_return;
    }
    if (m_busy) {
        co_return;
    }
    QPointer<BackgroundSyncScope> guard(this);
    m_busy = true;
    showTransientMessage(this, QStringLiteral("Refreshing data\u2026"), std::chrono::seconds(2));
    advance(manualRefreshPulseProvider);
    advance(backgroundSyncPulseProvider);
    auto run = BackgroundSync::refresh();
    co_await std::move(run);
    if (guard) {
        guard->m_busy = false;
    }
}

void requestAppDataRefresh(QWidget *origin) {
    // The search starts at the origin itself, so a scope may be passed directly; a null origin
    // ends it at once.
    for (QWidget *w = origin; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<BackgroundSyncScope *>(w)) {
            async::detach(scope->manualRefresh(), scope, lcApp);
            return;
        }
    }
}

} // namespace pellorin
