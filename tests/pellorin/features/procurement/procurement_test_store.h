/*
 * Puts time and storage answers in a test's hands, so that a procurement schedule session can be
 * driven step by step. SessionTimer writes its deadline into a SessionClock, and advancing the
 * clock runs what has come due. SessionStore::port() hands out functions over the store's own
 * fields, whose loads and saves stay suspended until their pending text is settled. Both work by
 * reference, so the clock and the store must outlive the timer and the port.
 */
#pragma once

// A manual clock for the procurement schedule's debounce timer and an in-memory store whose reads
// and saves answer when the test says so.

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/procurement/data/procurement_schedule_session.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "event_turns.h"

namespace pellorin::testing {

using pellorin::procurement::detail::ProcurementPendingText;

// A clock the test moves by hand; the session's debounce timer runs on it.
struct SessionClock {
    qint64 now = 0;
    // Empty while no timer is running; a single deadline is held, so starting again replaces the
    // earlier one.
    std::optional<qint64> deadline;
    std::function<void()> fire;
    QList<qint64> startedDelays;

    // Time jumps to its end before anything fires, so a timer restarted by the callback counts
    // from there: from 0, advance(500) leaves a 200 ms restart due at 700.
    void advance(qint64 ms) {
        now += ms;
        while (deadline && *deadline <= now) {
            deadline.reset();
            // Called through a copy because the callback may start the timer again, which assigns
            // `fire` while it would still be running.
            auto run = fire;
            run();
            pellorin::testing::runQueuedWork();
        }
    }
};

class SessionTimer : public async::SaveTimer {
public:
    explicit SessionTimer(SessionClock &clock) : m_clock(clock) { }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_clock.deadline = m_clock.now + delay.count();
        m_clock.fire = std::move(fire);
        m_clock.startedDelays.append(delay.count());
    }
    void cancel() override { m_clock.deadline.reset(); }
    bool isActive() const override { return m_clock.deadline.has_value(); }

private:
    SessionClock &m_clock;
};

// Reads and saves that answer when the test says so.
struct SessionStore {
    std::optional<QString> cachedDocument, cachedProgramme;
    std::shared_ptr<ProcurementPendingText> remoteDocument = std::make_shared<ProcurementPendingText>();
    std::shared_ptr<ProcurementPendingText> remoteProgramme = std::make_shared<ProcurementPendingText>();
    struct Save {
        QJsonObject document;
        std::shared_ptr<ProcurementPendingText> answer = std::make_shared<ProcurementPendingText>();
    };
    QList<Save> saves;

    procurement::ProcurementScheduleStore port() {
        procurement::ProcurementScheduleStore store;
        store.readCachedDocument = [this](const QString &) { return cachedDocument; };
        store.readCachedProgramme = [this](const QString &) { return cachedProgramme; };
        store.loadDocument = [this](QString) -> QCoro::Task<std::optional<QString>> {
            // Held locally, so a load that is waiting keeps its own answer even if the test puts a
            // new one in `remoteDocument`.
            auto pending = remoteDocument;
            co_await pending->settled();
            if (pending->failure()) {
                throw AppError(*pending->failure());
            }
            co_return pending->value();
        };
        store.loadProgramme = [this](QString) -> QCoro::Task<std::optional<QString>> {
            auto pending = remoteProgramme;
            co_await pending->settled();
            if (pending->failure()) {
                throw AppError(*pending->failure());
            }
            co_return pending->value();
        };
        store.saveDocument = [this](QString, QString text) -> QCoro::Task<QString> {
            saves.append({QJsonDocument::fromJson(text.toUtf8()).object()});
            // Taken out of the list before suspending, since a later save may move the list's
            // elements.
            auto answer = saves.last().answer;
            co_await answer->settled();
            if (answer->failure()) {
                // A failed save surfaces as a conflict, while failed loads surface as AppError.
                throw CommercialStatementConflict(*answer->failure());
            }
            co_return answer->value().value_or(QString());
        };
        return store;
    }
    // `index` counts saves in order of arrival from 0, and that save must already have been made.
    void answer(qsizetype index, const QString &revision) {
        saves[index].answer->settle(revision);
        pellorin::testing::runQueuedWork();
    }
};

inline QString sessionText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString sessionProgramme(const QStringList &tradesAndStarts) {
    QJsonArray tasks;
    for (const QString &entry : tradesAndStarts) {
        // "piling=2026-03-02" becomes trade "piling" starting "2026-03-02"; an entry without "="
        // gets an empty start date.
        tasks.append(QJsonObject{{"trade", entry.section(u'=', 0, 0)}, {"startDate", entry.section(u'=', 1)}});
    }
    return sessionText(QJsonObject{{"tasks", tasks}});
}

} // namespace pellorin::testing
