#pragma once

#include "state/provider.h"

#include <QCoroTask>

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

} // namespace pellorin
