#pragma once

// Stand-ins for the Programme & Resources screen: a programme state and records kept in memory, a
// timer the test fires by hand, and the screen opened over them in a phone-sized window.

#include "async/save_timer.h"
#include "core/errors/app_error.h"
#include "model/records/data/programme_update_save.h"
#include "features/site/presentation/mobile_programme_screen.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::testing {

// The programme state document, its writes and the filed records; each member can be made to fail.
struct ProgrammeBackend {
    std::optional<QString> state;
    bool failLoad = false;
    bool slowLoads = false; // a read answers on a later turn of the event loop
    bool failSave = false;
    int failCreates = 0; // the next so many filings fail
    int loads = 0;
    QStringList saves;
    QList<ProjectActionItem> records;
    QList<ProjectActionItem> created;
    QDateTime now = QDateTime(QDate(2026, 3, 3), QTime(14, 5));

    QJsonObject document() const { return QJsonDocument::fromJson(state.value_or(QString()).toUtf8()).object(); }
};

inline QCoro::Task<std::optional<QString>> programmeBackendLoad(std::shared_ptr<ProgrammeBackend> backend) {
    ++backend->loads;
    if (backend->slowLoads) {
        QTimer later;
        later.setSingleShot(true);
        later.start(20);
        co_await later;
    }
    if (backend->failLoad) {
        throw AppError(QStringLiteral("offline"));
    }
    co_return std::optional<QString>(backend->state); // a copy: QCoro moves from what it returns
}

inline QCoro::Task<> programmeBackendSave(std::shared_ptr<ProgrammeBackend> backend, QString text) {
    if (backend->failSave) {
        throw AppError(QStringLiteral("offline"));
    }
    backend->saves << text;
    backend->state = text;
    co_return;
}

inline QCoro::Task<QList<ProjectActionItem>> programmeBackendRecords(std::shared_ptr<ProgrammeBackend> backend) {
    co_return QList<ProjectActionItem>(backend->records);
}

inline QCoro::Task<ProjectActionItem> programmeBackendCreate(std::shared_ptr<ProgrammeBackend> backend,
                                                             ProjectActionItem record) {
    if (backend->failCreates > 0) {
        --backend->failCreates;
        throw AppError(QStringLiteral("offline"));
    }
    backend->created << record;
    co_return record;
}

inline site::ProgrammeUpdateStore programmeBackendStore(std::shared_ptr<ProgrammeBackend> backend) {
    site::ProgrammeUpdateStore store;
    store.loadState = [backend](QString) { return programmeBackendLoad(backend); };
    store.saveState = [backend](QString, QString text) { return programmeBackendSave(backend, std::move(text)); };
    store.listRecords = [backend](QString) { return programmeBackendRecords(backend); };
    store.createRecord = [backend](ProjectActionItem record) {
        return programmeBackendCreate(backend, std::move(record));
    };
    store.now = [backend] { return backend->now; };
    return store;
}

// A timer the test fires by hand; shared so the test keeps it after the screen took its own.
struct HandTimerState {
    std::optional<std::chrono::milliseconds> pending;
    std::function<void()> fire;
    int starts = 0;
    void elapse() {
        if (pending) {
            pending.reset();
            auto callback = fire;
            callback();
        }
    }
};

class HandSaveTimer : public async::SaveTimer {
public:
    explicit HandSaveTimer(std::shared_ptr<HandTimerState> state) : m_state(std::move(state)) { }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_state->pending = delay;
        m_state->fire = std::move(fire);
        ++m_state->starts;
    }
    void cancel() override { m_state->pending.reset(); }
    bool isActive() const override { return m_state->pending.has_value(); }

private:
    std::shared_ptr<HandTimerState> m_state;
};

} // namespace pellorin::testing
