#pragma once

#include "state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace pellorin {

// The registry behind the refresh pulse: refreshers that run with every pulse and draft guards that
// hold refreshes back while an editor has unsaved input. Both are keyed by their owner (compared by
// identity) and kept in the order owners first registered.
class BackgroundSync {
public:
    using Refresher = std::function<QCoro::Task<>()>;
    using DraftTest = std::function<bool()>;

    // Adds the owner's refresher, or replaces it keeping the owner's place.
    static Refresher registerRefresher(const void *owner, Refresher refresher);
    // Adds or replaces the owner's draft guard the same way.
    static DraftTest protect(const void *owner, DraftTest test);
    // Drops the owner's guard and refresher; owners call it when they go away.
    static void remove(const void *owner);
    static bool hasDrafts();
    // Runs the refreshers one after another. Stops before the next one as soon as a draft guard
    // answers true; skips owners removed meanwhile; a refresher's failure is swallowed.
    static QCoro::Task<> refresh();
};

// The refresh pulse counters that data providers watch: every refresh that runs advances the
// background pulse; a manual refresh also advances the manual one.
inline const state::StateProvider<int> backgroundSyncPulseProvider{
    [](state::Ref &) { return 0; }, state::Lifetime::KeepAlive, QStringLiteral("backgroundSyncPulse")};
inline const state::StateProvider<int> manualRefreshPulseProvider{
    [](state::Ref &) { return 0; }, state::Lifetime::KeepAlive, QStringLiteral("manualRefreshPulse")};

// The outermost scope around every routed page: a periodic pulse (every minute on desktops, every half
// minute on phones and tablets), a pulse on return to the foreground, and the manual refresh on
// Ctrl+R, Cmd+R and F5. Refreshes of one scope never overlap.
class BackgroundSyncScope : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundSyncScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~BackgroundSyncScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool busy() const { return m_busy; }
    bool foreground() const { return m_foreground; }
    std::chrono::milliseconds period() const;

    // The periodic (and on-resume) pulse; it checks its own conditions.
    QCoro::Task<> tick();
    // The manual refresh of the refresh shortcuts, the refresh button and the refresh command.
    QCoro::Task<> manualRefresh();

    // Whether the keyboard focus is in an editable text field (or inside one).
    static bool userIsTyping();

    void setForeground(bool foreground); // as a life-cycle change would

private:
    void advance(const state::StateProvider<int> &pulse);

    QWidget *m_child = nullptr;
    QTimer m_timer;
    bool m_busy = false;
    bool m_foreground = true;
};

// Asks the nearest refresh scope above `origin` for a manual refresh; nothing when there is none.
void requestAppDataRefresh(QWidget *origin);

} // namespace pellorin
