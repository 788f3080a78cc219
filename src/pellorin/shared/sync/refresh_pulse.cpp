/*
 * Keeps one process-wide registry of refreshers and draft guards and runs the refreshers in
 * sequence. refresh() walks a snapshot of the owners but looks each one up again in the live
 * registry just before calling it. hasDrafts() is asked before each refresher, so a guard that
 * turns true midway ends the run.
 */
#include "shared/sync/refresh_pulse.h"

#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pellorin {

namespace {

struct Registry {
    // Refreshers sit behind shared pointers so that a running one can outlive its entry.
    std::vector<std::pair<const void *, std::shared_ptr<BackgroundSync::Refresher>>> refreshers;
    std::vector<std::pair<const void *, BackgroundSync::DraftTest>> drafts;
};

// Created on first use, so it is ready even for callers that run during static initialisation.
Registry &registry() {
    static Registry instance;
    return instance;
}

// Overwrites in place to keep the owner's position, which decides the running order; a new owner
// goes to the end.
template<typename List, typename Value>
void upsert(List &list, const void *owner, Value value) {
    for (auto &entry : list) {
        if (entry.first == owner) {
            entry.second = std::move(value);
            return;
        }
    }
    list.emplace_back(owner, std::move(value));
}

} // namespace

BackgroundSync::Refresher BackgroundSync::registerRefresher(const void *owner, Refresher refresher) {
    upsert(registry().refreshers, owner, std::make_shared<Refresher>(refresher));
    return refresher;
}

BackgroundSync::DraftTest BackgroundSync::protect(const void *owner, DraftTest test) {
    upsert(registry().drafts, owner, test);
    return test;
}

void BackgroundSync::remove(const void *owner) {
    auto &r = registry();
    std::erase_if(r.refreshers, [owner](const auto &entry) { return entry.first == owner; });
    std::erase_if(r.drafts, [owner](const auto &entry) { return entry.first == owner; });
}

bool BackgroundSync::hasDrafts() {
    // A copy: a test may register or remove guards while it is asked.
    const auto drafts = registry().drafts;
    for (const auto &[owner, test] : drafts) {
        // An empty test counts as no draft.
        if (test && test()) {
            return true;
        }
    }
    return false;
}

QCoro::Task<> BackgroundSync::refresh() {
    // The registry may change at each suspension, which would invalidate iterators into it. Owners
    // added after this copy first run with the next refresh.
    const auto entries = registry().refreshers;
    for (const auto &[owner, refresher] : entries) {
        // Asked again each time because an edit may have begun while the previous refresher was
        // awaited.
        if (hasDrafts()) {
            co_return;
        }
        // Removed since the run began: skipped. (A replacement registered meanwhile runs.)
        const auto &current = registry().refreshers;
        const auto still = std::find_if(current.begin(), current.end(),
                                        [owner = owner](const auto &entry) { return entry.first == owner; });
        if (still == current.end()) {
            continue;
        }
        // This copy of the shared pointer keeps the function and its captures alive across the
        // await, even if the owner is removed or replaced meanwhile.
        const auto function = still->second;
        try {
            if (function && *function) {
                auto task = (*function)();
                co_await std::move(task);
            }
        } catch (...) {
            // Retried with the next pulse.
            qCWarning(lcApp) << "A background refresher failed:" << failureMessage(std::current_exception());
        }
    }
}

} // namespace pellorin
