/*
 * Sends queued site writes in passes started by timers, connectivity reports and a return to the
 * foreground. Each trigger leads to runPass(), which loads the queue through the port, looks for
 * writes of the signed-in user, flushes them and may arm a follow-up on the clock. start() must
 * come first: until its start-up delay has passed, reports and resumes start no pass. A pass can
 * outlive the object, so it holds its own reference to the port and checks a QPointer after
 * waiting.
 */
#include "features/site/data/site_offline_flush.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "features/site/data/site_logging.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/container.h"

#include <QPointer>
#include <QTimer>

namespace pellorin::site {

namespace {

class ContainerFlushPort : public SiteOfflineFlushPort {
public:
    explicit ContainerFlushPort(state::ProviderContainer &container) : m_container(&container) { }

    QCoro::Task<> initialiseQueue() override {
        // The shared pointer stays in the coroutine frame and keeps the queue alive while it
        // loads. Without a queue this completes at once and the pass then finds nothing pending.
        if (const auto queue = this->queue()) {
            co_await queue->initialise();
        }
    }

    QList<PendingActionWrite> pendingWrites() const override { return userWrites(); }

    bool isSyncing() const override {
        const auto queue = this->queue();
        return queue && queue->isSyncing();
    }

    void onChanged(QObject *context, std::function<void()> callback) override {
        if (const auto queue = this->queue()) {
            QObject::connect(queue.get(), &OfflineActionQueue::changed, context, std::move(callback));
        }
    }

    QCoro::Task<int> flush(bool force) override {
        const auto repository = m_container ? m_container->read(projectActionItemsRepositoryProvider) : nullptr;
        if (!repository) {
            co_return 0;
        }
        co_return co_await repository->flushPendingWrites(force);
    }

private:
    std::shared_ptr<OfflineActionQueue> queue() const {
        return m_container ? m_container->read(offlineActionQueueProvider) : nullptr;
    }
    QList<PendingActionWrite> userWrites() const {
        const auto queue = this->queue();
        if (!queue) {
            return {};
        }
        // A queue was found, so m_container is not null here. With nobody signed in the list is
        // empty, whatever the queue holds.
        const std::optional<QString> userId = m_container->read(signedInUserIdProvider);
        return userId ? queue->pendingWritesOf(*userId) : QList<PendingActionWrite>();
    }

    QPointer<state::ProviderContainer> m_container;
};

class TimerFlushClock : public SiteFlushClock {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> callback) override {
        QTimer::singleShot(delay, &m_context, std::move(callback));
    }
    void every(std::chrono::milliseconds period, std::function<void()> callback) override {
        auto *timer = new QTimer(&m_context);
        timer->setInterval(period);
        QObject::connect(timer, &QTimer::timeout, &m_context, std::move(callback));
        timer->start();
    }

private:
    // Context of the single shots and parent of the repeating timers, so destroying the clock
    // cancels both.
    QObject m_context;
};

} // namespace

QSet<QString> SiteOfflineFlushPort::pendingProjectIds() const {
    QSet<QString> ids;
    for (const PendingActionWrite &write : pendingWrites()) {
        ids.insert(write.item.projectId);
    }
    return ids;
}

std::shared_ptr<SiteOfflineFlushPort> containerFlushPort(state::ProviderContainer &container) {
    return std::make_shared<ContainerFlushPort>(container);
}

std::unique_ptr<SiteFlushClock> timerFlushClock() { return std::make_unique<TimerFlushClock>(); }

SiteOfflineFlush::SiteOfflineFlush(std::shared_ptr<SiteOfflineFlushPort> port, std::unique_ptr<SiteFlushClock> clock,
                                   QObject *parent)
    : QObject(parent), m_port(std::move(port)), m_clock(std::move(clock)) { }

SiteOfflineFlush::~SiteOfflineFlush() = default;

void SiteOfflineFlush::start() {
    QPointer<SiteOfflineFlush> self(this);
    m_clock->after(startupDelay, [self] {
        if (!self) {
            return;
        }
        // Set before the signal, so slots of startupFinished() already see startupDone() as true.
        self->m_startupDone = true;
        Q_EMIT self->startupFinished();
        self->trigger();
    });
    m_clock->every(period, [self] {
        if (self) {
            self->trigger();
        }
    });
}

void SiteOfflineFlush::connectivityReported(bool connected) {
    // The first report never counts as repeated, because the optional is still empty. A report
    // during start-up is stored without a pass: connected at 1 s and again at 5 s starts none
    // here, as the start-up pass at 2 s covers it.
    const bool repeated = m_lastConnectivity == connected;
    m_lastConnectivity = connected;
    if (repeated || !connected || !m_startupDone) {
        return;
    }
    trigger();
}

void SiteOfflineFlush::resumed() {
    if (m_startupDone) {
        trigger();
    }
}

void SiteOfflineFlush::trigger() { async::detach(runPass(), this, lcSite); }

QCoro::Task<> SiteOfflineFlush::runPass() {
    QPointer<SiteOfflineFlush> self(this);
    const std::shared_ptr<SiteOfflineFlushPort> port = m_port;
    int sent = 0;
    try {
        co_await port->initialiseQueue();
        if (!self) {
            co_return;
        }
        if (port->pendingProjectIds().isEmpty()) {
            co_return;
        }
        sent = co_await port->flush(false);
        // A pass that sent nothing arms no follow-up, so a stuck queue waits for the next ordinary
        // trigger instead of being retried every 2 s.
        if (!self || sent == 0) {
            co_return;
        }
        // With nine writes queued and four sent per pass, five remain, then one, so two follow-ups
        // empty the queue.
        if (port->hasPendingWrites()) {
            m_clock->after(followUpDelay, [self] {
                if (self) {
                    self->trigger();
                }
            });
        }
    } catch (const std::exception &error) {
        // The next trigger tries again; a write that failed keeps its error in the
        // queue.
        qCWarning(lcSite) << "Sending the offline site writes failed:" << failureMessage(error);
    }
    // Also reached after a failure, with 0 if the flush threw. The early returns above skip the
    // signal, so it does not mark the end of every pass.
    if (self) {
        Q_EMIT passFinished(sent);
    }
}

} // namespace pellorin::site
