#pragma once

// Stand-ins for the site app's flush: a clock the test moves by hand and a queue port that records
// what a pass asked of it.

#include "model/records/domain/pending_action_write.h"
#include "model/projects/domain/project_status.h"
#include "features/site/data/site_offline_flush.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

namespace pellorin::testing {

struct FakeFlushClock : site::SiteFlushClock {
    struct Timer {
        qint64 due;
        qint64 period; // 0: once
        std::function<void()> callback;
    };
    struct State {
        qint64 now = 0;
        std::vector<Timer> timers;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void after(std::chrono::milliseconds delay, std::function<void()> callback) override {
        state->timers.push_back({state->now + delay.count(), 0, std::move(callback)});
    }
    void every(std::chrono::milliseconds period, std::function<void()> callback) override {
        state->timers.push_back({state->now + period.count(), period.count(), std::move(callback)});
    }
};

// Moves the clock to `to`, firing every timer due on the way in time order.
inline void advanceFlushClock(const std::shared_ptr<FakeFlushClock::State> &state, qint64 to) {
    while (true) {
        auto next = std::min_element(state->timers.begin(), state->timers.end(),
                                     [](const auto &a, const auto &b) { return a.due < b.due; });
        if (next == state->timers.end() || next->due > to) {
            break;
        }
        state->now = next->due;
        auto callback = next->callback;
        if (next->period > 0) {
            next->due += next->period;
        } else {
            state->timers.erase(next);
        }
        callback();
    }
    state->now = to;
}

inline PendingActionWrite queuedWrite(const QString &id, const QString &projectId, const QString &title = {}) {
    PendingActionWrite write;
    write.queueId = QStringLiteral("update:") + id;
    write.type = OfflineActionWriteType::update;
    write.item.id = id;
    write.item.projectId = projectId;
    write.item.title = title.isEmpty() ? QStringLiteral("Record ") + id : title;
    write.userId = QStringLiteral("u1");
    return write;
}

struct FakeQueuePort : site::SiteOfflineFlushPort {
    QList<PendingActionWrite> writes;
    bool syncing = false;
    bool sends = true; // false: nothing leaves (no network)
    bool flushFails = false;
    QList<qint64> flushTimes; // when each flush was asked, by the test clock
    QList<bool> forced;
    QList<int> sentCounts;
    std::shared_ptr<FakeFlushClock::State> clock;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    QCoro::Task<> initialiseQueue() override { co_return; }
    QList<PendingActionWrite> pendingWrites() const override { return writes; }
    bool isSyncing() const override { return syncing; }
    void onChanged(QObject *context, std::function<void()> callback) override {
        listeners.emplace_back(context, std::move(callback));
    }
    QCoro::Task<int> flush(bool force) override {
        flushTimes << (clock ? clock->now : -1);
        forced << force;
        if (flushFails) {
            throw std::runtime_error("offline");
        }
        const int sent = sends ? int(std::min<qsizetype>(4, writes.size())) : 0;
        writes.remove(0, sent);
        sentCounts << sent;
        if (sent > 0) {
            changed();
        }
        co_return sent;
    }

    void changed() {
        for (auto &[context, callback] : listeners) {
            if (context) {
                callback();
            }
        }
    }
};

// The open dialog (or sheet) with this object name, if any.
inline QDialog *openDialog(const QString &objectName) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == objectName) {
            return dialog;
        }
    }
    return nullptr;
}

// Clicks the dialog's button with this text; false when it has none.
inline bool pressDialogButton(QDialog *dialog, const QString &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace pellorin::testing

// Statuses as columns of test tables.
Q_DECLARE_METATYPE(pellorin::ProjectStatus)
