/*
 * The fakes share one backend struct: a test sets its answers and failure flags, lets the page
 * act, then reads what was recorded. The lambdas of fakeServices pass calls on to the fdb
 * coroutines, which take the shared pointer by value, so the struct outlives a suspended read even
 * if the test lets go of it. The document, linked and signal loads go through fdbRead and pause
 * there; the other calls finish without waiting. A save replaces the stored text, so the next load
 * returns it.
 */
#pragma once

// Fake services of the delay log page: a document store, reads that take a moment, the write
// right, the correspondence store and the project records; and a save clock moved by hand.

#include "features/delay_logs/presentation/delay_log_page_state.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <memory>

namespace pellorin::delaytest {

// A save clock the test moves by hand: it records each start and fires when told.
class ManualDelayClock : public DelayLogSaveTimer {
public:
    // A start while one is pending replaces the callback, but both delays stay in the list. Two
    // starts and one fire leave two entries in starts and run only the second callback.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        starts << delay;
        m_fire = std::move(fire);
        m_active = true;
    }
    void cancel() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void fire() {
        if (m_active) {
            // The clock already reads as inactive while the callback runs, and a second fire
            // without a new start does nothing.
            m_active = false;
            m_fire();
        }
    }
    QList<std::chrono::milliseconds> starts;

private:
    std::function<void()> m_fire;
    bool m_active = false;
};

struct FakeDelayBackend {
    // Empty optional means no document exists, which differs from a document with empty text.
    std::optional<QString> stored;
    QStringList saves;
    // Two loads started together list both starts before either end; run one after the other, the
    // first end comes before the second start.
    QStringList reads; // "start x" and "end x" of each read, in order
    QList<LinkedCommercialEotItem> linked;
    QList<PotentialDelaySignal> found;
    bool signalsFail = false;
    bool recordsFail = false;
    // A refusal is mayWrite set to false; rightFails makes the question itself throw, so no answer
    // arrives.
    bool mayWrite = true;
    bool rightFails = false;
    QStringList deletedFiles;
    bool filesFail = false;
    QList<ProjectActionItem> updated;
    QList<ProjectActionItem> created;
    QStringList deletedRecords;
    // While set, updating, creating and deleting a record throw this text and record nothing. It
    // stays in force until the test clears it.
    std::optional<QString> recordFailure;
    int recordsChanged = 0;
};

inline QCoro::Task<> fdbRead(std::shared_ptr<FakeDelayBackend> backend, QString what) {
    backend->reads << QStringLiteral("start ") + what;
    co_await async::delay(std::chrono::milliseconds(2));
    backend->reads << QStringLiteral("end ") + what;
}

inline QCoro::Task<std::optional<QString>> fdbLoad(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("document"));
    co_return std::optional<QString>(backend->stored); // a copy: co_return would move from it
}

inline QCoro::Task<QList<LinkedCommercialEotItem>> fdbLinked(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("linked"));
    co_return QList<LinkedCommercialEotItem>(backend->linked);
}

inline QCoro::Task<QList<PotentialDelaySignal>> fdbSignals(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("signals"));
    // Thrown after the pause, so reads holds "end signals" for a failed load too.
    if (backend->signalsFail) {
        throw AppError(QStringLiteral("The programme could not be read."));
    }
    co_return QList<PotentialDelaySignal>(backend->found);
}

inline QCoro::Task<> fdbSave(std::shared_ptr<FakeDelayBackend> backend, QString text) {
    backend->saves << text;
    backend->stored = text;
    // The body awaits nothing, so this co_return is what makes the function a coroutine; without
    // it no task would be returned.
    co_return;
}

inline QCoro::Task<bool> fdbRight(std::shared_ptr<FakeDelayBackend> backend) {
    if (backend->rightFails) {
        throw AppError(QStringLiteral("offline"));
    }
    co_return backend->mayWrite;
}

inline QCoro::Task<> fdbDeleteFiles(std::shared_ptr<FakeDelayBackend> backend, QStringList paths) {
    // Noted before the failure check, so a failed delete still shows which paths were asked for.
    // The record functions check first and leave no trace.
    backend->deletedFiles << paths;
    if (backend->filesFail) {
        throw AppError(QStringLiteral("Storage is unavailable."));
    }
    co_return;
}

inline QCoro::Task<ProjectActionItem> fdbUpdate(std::shared_ptr<FakeDelayBackend> backend, ProjectActionItem record) {
    if (backend->recordFailure) {
        throw AppError(*backend->recordFailure);
    }
    backend->updated << record;
    co_return record;
}

inline QCoro::Task<ProjectActionItem> fdbCreate(std::shared_ptr<FakeDelayBackend> backend, ProjectActionItem record) {
    if (backend->recordFailure) {
        throw AppError(*backend->recordFailure);
    }
    // Replaces whatever id came in. The number is taken before the append: the first record
    // becomes stored-1, the second stored-2.
    record.id = QStringLiteral("stored-") + QString::number(backend->created.size() + 1);
    backend->created << record;
    co_return record;
}

inline QCoro::Task<> fdbDeleteRecord(std::shared_ptr<FakeDelayBackend> backend, QString id) {
    if (backend->recordFailure) {
        throw AppError(*backend->recordFailure);
    }
    backend->deletedRecords << id;
    co_return;
}

inline QCoro::Task<QList<ProjectActionItem>> fdbCurrentRecords(std::shared_ptr<FakeDelayBackend> backend) {
    if (backend->recordsFail) {
        throw AppError(QStringLiteral("The records are offline."));
    }
    // Records created or updated earlier are not given back here: a successful read is an empty
    // list.
    co_return QList<ProjectActionItem>();
}

// The project ids passed in are dropped, so different projects would see the same backend.
inline DelayLogServices fakeServices(const std::shared_ptr<FakeDelayBackend> &backend) {
    DelayLogServices services;
    services.loadDocument = [backend](QString) { return fdbLoad(backend); };
    services.saveDocument = [backend](QString, QString text) { return fdbSave(backend, text); };
    services.loadLinkedItems = [backend](QString) { return fdbLinked(backend); };
    services.loadSignals = [backend](QString) { return fdbSignals(backend); };
    services.canWriteDocument = [backend](QString) { return fdbRight(backend); };
    services.deleteFiles = [backend](QStringList paths, QString) { return fdbDeleteFiles(backend, paths); };
    services.updateRecord = [backend](ProjectActionItem record) { return fdbUpdate(backend, record); };
    services.createRecord = [backend](ProjectActionItem record) { return fdbCreate(backend, record); };
    services.deleteRecord = [backend](QString id) { return fdbDeleteRecord(backend, id); };
    services.recordsChanged = [backend](QString) { ++backend->recordsChanged; };
    services.currentRecords = [backend](QString) { return fdbCurrentRecords(backend); };
    // A fixed instant keeps results that depend on the time repeatable.
    services.now = [] { return *Instant::parse("2026-06-10T09:00:00Z"); };
    return services;
}

inline QString documentWith(const QStringList &references) {
    DelayEotState state;
    for (const QString &reference : references) {
        DelayEotEvent event;
        event.id = QStringLiteral("id-") + reference;
        event.reference = reference;
        // Only this reference brings attachments, two of them, so a test that needs files to
        // delete must include it; other events carry none.
        if (reference == u"PE-002") {
            ProjectEventAttachment letter;
            letter.storagePath = QStringLiteral("p/delay/1-letter.pdf");
            ProjectEventAttachment reply;
            reply.storagePath = QStringLiteral("p/delay/2-reply.pdf");
            event.attachments = {letter, reply};
        }
        state.events << event;
    }
    return state.toJsonText();
}

} // namespace pellorin::delaytest
