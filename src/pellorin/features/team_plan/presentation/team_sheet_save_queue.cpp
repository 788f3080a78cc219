/*
 * Runs week uploads one after another. store() either joins the entry already waiting for the same
 * week and workspace or appends a new one, starts drain() if none is running, and then awaits its
 * own outcome. drain() takes entries from the front until none is left and gives every outcome of
 * an entry the same result.
 */
#include "features/team_plan/presentation/team_sheet_save_queue.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "model/programme/data/programme_logging.h"

#include <QCoroSignal>
#include <utility>

namespace pellorin::team_plan {

namespace detail {

void TeamSheetSaveOutcome::finish(std::optional<QString> failure) {
    m_failure = std::move(failure);
    m_done = true;
    Q_EMIT finishedNow();
}

// The flag covers an outcome that finished before it was awaited: its signal has gone by, and
// waiting for it would never end.
QCoro::Task<std::optional<QString>> TeamSheetSaveOutcome::finished() {
    if (!m_done) {
        co_await qCoro(this, &TeamSheetSaveOutcome::finishedNow);
    }
    co_return std::as_const(m_failure);
}

} // namespace detail

QCoro::Task<std::optional<QString>> TeamSheetSaveQueue::store(QList<TeamSheetAssignment> rows, QDate monday,
                                                              QString workspaceId) {
    const std::shared_ptr<TeamSheetSaveQueue> self = shared_from_this();
    auto outcome = std::make_shared<Outcome>();
    bool replaced = false;
    for (Waiting &waiting : m_waiting) {
        if (waiting.monday == monday && waiting.workspaceId == workspaceId) {
            // The entry keeps its place and its earlier callers, who now get the newer list's
            // result.
            waiting.rows = rows;
            waiting.outcomes << outcome;
            replaced = true;
        }
    }
    if (!replaced) {
        Waiting waiting;
        waiting.rows = std::move(rows);
        waiting.monday = monday;
        waiting.workspaceId = std::move(workspaceId);
        waiting.outcomes << outcome;
        m_waiting << waiting;
    }
    if (!m_running) {
        m_running = true;
        async::detach(drain(self), nullptr, lcProgramme);
    }
    co_return co_await outcome->finished();
}

QCoro::Task<> TeamSheetSaveQueue::drain(std::shared_ptr<TeamSheetSaveQueue> queue) {
    while (!queue->m_waiting.isEmpty()) {
        // Taken out before the upload starts, so a list stored meanwhile becomes a new entry.
        const Waiting next = queue->m_waiting.takeFirst();
        std::optional<QString> failure;
        try {
            QCoro::Task<> upload = queue->m_upload(next.rows, next.monday, next.workspaceId);
            co_await std::move(upload);
        } catch (...) {
            failure = failureMessage(std::current_exception());
        }
        for (const std::shared_ptr<Outcome> &outcome : next.outcomes) {
            outcome->finish(failure);
        }
    }
    queue->m_running = false;
}

} // namespace pellorin::team_plan
