#pragma once

#include "model/records/domain/pending_action_write.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// What one flush pass of the site app works with: the signed-in user's queued
// record writes, the repository that sends them and the record lists that show
// them. The app's binds to the provider container; tests put a recording fake
// in its place.
class SiteOfflineFlushPort {
public:
    virtual ~SiteOfflineFlushPort() = default;
    // Completes when the queue has loaded its stored writes.
    virtual QCoro::Task<> initialiseQueue() = 0;
    // The signed-in user's queued writes, oldest first.
    virtual QList<PendingActionWrite> pendingWrites() const = 0;
    // Whether a flush is sending writes now.
    virtual bool isSyncing() const = 0;
    // Calls `callback` after every change of the queue while `context` lives.
    virtual void onChanged(QObject *context, std::function<void()> callback) = 0;
    // The projects of the signed-in user's queued writes.
    QSet<QString> pendingProjectIds() const;
    bool hasPendingWrites() const { return !pendingWrites().isEmpty(); }
    // Sends at most four queued writes (even without a detected network route
    // when forced); answers how many left the queue. The records store tells the
    // record lists when any did.
    virtual QCoro::Task<int> flush(bool force) = 0;
};

// Through the provider container's queue, records repository and record
// providers.
std::shared_ptr<SiteOfflineFlushPort> containerFlushPort(state::ProviderContainer &container);

// Runs callbacks after a delay or periodically; the site page's timers, a fake
// clock in tests. What it holds is dropped with it.
class SiteFlushClock {
public:
    virtual ~SiteFlushClock() = default;
    virtual void after(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    virtual void every(std::chrono::milliseconds period, std::function<void()> callback) = 0;
};
std::unique_ptr<SiteFlushClock> timerFlushClock();

// The site app's own flush of the offline queue while its page is open: 2 s
// after start (which also ends the start-up phase), every 10 s from the start,
// on a reported connection and on return to the foreground (both only after
// start-up), and 2 s after a pass that sent writes while some remain. Each pass
// sends at most four writes; overlapping passes end at once in the repository.
class SiteOfflineFlush : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds startupDelay{2000};
    static constexpr std::chrono::milliseconds period{10000};
    static constexpr std::chrono::milliseconds followUpDelay{2000};

    SiteOfflineFlush(std::shared_ptr<SiteOfflineFlushPort> port, std::unique_ptr<SiteFlushClock> clock,
                     QObject *parent = nullptr);
    ~SiteOfflineFlush() override;

    // Arms the start-up pass and the periodic one.
    void start();
    bool startupDone() const { return m_startupDone; }

    // A connectivity report: a pass when it differs from the last report, says
    // connected and start-up is over.
    void connectivityReported(bool connected);
    // The application came back to the foreground.
    void resumed();

    // One pass: load the queue, send, refresh the projects whose writes were
    // sent, and schedule the follow-up. Failures end the pass quietly; the next
    // trigger tries again.
    QCoro::Task<> runPass();

Q_SIGNALS:
    void startupFinished();
    void passFinished(int sent);

private:
    void trigger();

    std::shared_ptr<SiteOfflineFlushPort> m_port;
    std::unique_ptr<SiteFlushClock> m_clock;
    bool m_startupDone = false;
    std::optional<bool> m_lastConnectivity;
};

} // namespace pellorin::site
