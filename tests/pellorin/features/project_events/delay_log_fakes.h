/*
 * Every callback in the services bundle from fakeServices() works on one shared FakeDelayBackend,
 * which is both the script and the record of a test. A test sets answers and failure switches on
 * the backend, runs the page, then reads the lists that the coroutines filled. Most switches are
 * read while a call runs, so they can be flipped between calls; projectReadFails is read once,
 * when the bundle is made. A scripted failure is thrown as an AppError.
 */
#pragma once

// Fake services of the delay log page: a document store, reads that take a moment, the write
// right, the correspondence store and the project records; and a save clock moved by hand.

#include "features/project_events/presentation/delay_log_page_state.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <memory>

namespace pellorin::delaytest {

// A save clock the test moves by hand: it records each start and fires when told.
class ManualDelayClock : public async::SaveTimer {
public:
    // Replaces any callback still pending, so after two starts only the second can fire. The delay
    // is only noted in starts; no real time passes.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        starts << delay;
        m_fire = std::move(fire);
        m_active = true;
    }
    // Only the flag drops: starts keeps its entries, and a later fire() does nothing.
    void cancel() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void fire() {
        if (m_active) {
            // Cleared before the call, so isActive() already answers false inside the callback and
            // one start gives at most one firing.
            m_active = false;
            m_fire();
        }
    }
    QList<std::chrono::milliseconds> starts;

private:
    std::function<void()> m_fire;
    bool m_active = false;
};

// The report export log: what was recorded, in order, with the other steps of an export.
class FakeExportLog : public ReportExportLog {
public:
    // The list is borrowed, not owned, and must outlive every call to record().
    explicit FakeExportLog(QStringList *steps) : m_steps(steps) { }
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion) override { co_return QStringLiteral("A"); }
    // Writes into the same list as the build, save and preview steps, so a test can check where
    // logging falls among them.
    QCoro::Task<> record(PdfReportExport pdf) override {
        *m_steps << QStringLiteral("log ") + pdf.fileName;
        recorded << pdf;
        co_return;
    }
    QList<PdfReportExport> recorded;

private:
    QStringList *m_steps;
};

// Hold it through the shared_ptr and do not copy it: exportLog keeps the address of this object's
// steps, so a copy's log would still write to the original.
struct FakeDelayBackend {
    // Empty until a document is set or saved; fdbSave overwrites it, so a later load returns the
    // last saved text.
    std::optional<QString> stored;
    QStringList saves;
    QStringList reads; // "start x" and "end x" of each read, in order
    QList<project_events::LinkedCommercialEotItem> linked;
    QList<project_events::PotentialDelaySignal> found;
    bool signalsFail = false;
    bool recordsFail = false;
    bool mayWrite = true;
    bool rightFails = false;
    QStringList deletedFiles;
    bool filesFail = false;
    QList<ProjectActionItem> updated;
    QList<ProjectActionItem> created;
    QStringList deletedRecords;
    // While set, update, create and delete all throw this text and record nothing.
    std::optional<QString> recordFailure;
    int recordsChanged = 0; // the record writes that told the project's readers, as the store does

    // The exports.
    QStringList steps; // "build register", "save <file>", "log <file>", "preview <file>", in order
    std::shared_ptr<FakeExportLog> exportLog = std::make_shared<FakeExportLog>(&steps);
    QList<ProjectActionItem> listed;
    bool saveAnswer = true; // false: the save panel was cancelled
    bool saveFails = false; // the chosen file cannot be written
    // Set this before fakeServices() is called; a later change has no effect on a bundle already
    // made.
    bool projectReadFails = false;
    bool defaultsFail = false;
    bool holdBuilds = false; // builds wait until cleared
    std::optional<QString> buildFailure;
    QList<project_events::ProjectEventRegisterInput> registers;
    QStringList savedTexts;
};

// The short wait makes overlap visible. Reads run together log both starts before the first end;
// reads run one after another log start, end, start, end. The backend is taken by value so that
// the coroutine frame keeps it alive across the wait.
inline QCoro::Task<> fdbRead(std::shared_ptr<FakeDelayBackend> backend, QString what) {
    backend->reads << QStringLiteral("start ") + what;
    co_await async::delay(std::chrono::milliseconds(2));
    backend->reads << QStringLiteral("end ") + what;
}

inline QCoro::Task<std::optional<QString>> fdbLoad(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("document"));
    co_return std::optional<QString>(backend->stored); // a copy: co_return would move from it
}

inline QCoro::Task<QList<project_events::LinkedCommercialEotItem>>
fdbLinked(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("linked"));
    co_return QList<project_events::LinkedCommercialEotItem>(backend->linked);
}

inline QCoro::Task<QList<project_events::PotentialDelaySignal>> fdbSignals(std::shared_ptr<FakeDelayBackend> backend) {
    co_await fdbRead(backend, QStringLiteral("signals"));
    // Checked after the wait, so a failed read still leaves both its start and end entries.
    if (backend->signalsFail) {
        throw AppError(QStringLiteral("The programme could not be read."));
    }
    co_return QList<project_events::PotentialDelaySignal>(backend->found);
}

inline QCoro::Task<> fdbSave(std::shared_ptr<FakeDelayBackend> backend, QString text) {
    backend->saves << text;
    backend->stored = text;
    co_return;
}

// Two different refusals: mayWrite false is a definite no, while rightFails means the question
// itself could not be answered.
inline QCoro::Task<bool> fdbRight(std::shared_ptr<FakeDelayBackend> backend) {
    if (backend->rightFails) {
        throw AppError(QStringLiteral("offline"));
    }
    co_return backend->mayWrite;
}

inline QCoro::Task<> fdbDeleteFiles(std::shared_ptr<FakeDelayBackend> backend, QStringList paths) {
    // Noted before the failure check, so the requested paths are there even when the delete
    // throws.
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
    ++backend->recordsChanged;
    co_return record;
}

inline QCoro::Task<ProjectActionItem> fdbCreate(std::shared_ptr<FakeDelayBackend> backend, ProjectActionItem record) {
    if (backend->recordFailure) {
        throw AppError(*backend->recordFailure);
    }
    // Replaces any id the caller gave. The number comes from the records created so far: the first
    // becomes stored-1, the second stored-2. Deleting a record does not shrink created, so numbers
    // are not reused.
    record.id = QStringLiteral("stored-") + QString::number(backend->created.size() + 1);
    backend->created << record;
    ++backend->recordsChanged;
    co_return record;
}

inline QCoro::Task<> fdbDeleteRecord(std::shared_ptr<FakeDelayBackend> backend, QString id) {
    if (backend->recordFailure) {
        throw AppError(*backend->recordFailure);
    }
    backend->deletedRecords << id;
    ++backend->recordsChanged;
    co_return;
}

// Succeeds with an empty list whatever was created or listed; fdbListed is the one that returns
// listed.
inline QCoro::Task<QList<ProjectActionItem>> fdbCurrentRecords(std::shared_ptr<FakeDelayBackend> backend) {
    if (backend->recordsFail) {
        throw AppError(QStringLiteral("The records are offline."));
    }
    co_return QList<ProjectActionItem>();
}

inline QCoro::Task<QByteArray> fdbBuild(std::shared_ptr<FakeDelayBackend> backend, QString what) {
    backend->steps << QStringLiteral("build ") + what;
    // The step is logged before this loop, so a test can see that a build has begun while it is
    // held. The flag is read again after each wait, and buildFailure only once the hold ends, so
    // it may be set meanwhile.
    while (backend->holdBuilds) {
        co_await async::delay(std::chrono::milliseconds(2));
    }
    if (backend->buildFailure) {
        throw AppError(*backend->buildFailure);
    }
    // The bytes name what was built, as in "%PDF-1.4 register"; they are a marker, not a full PDF.
    co_return QByteArrayLiteral("%PDF-1.4 ") + what.toUtf8();
}

inline QCoro::Task<bool> fdbSaveFile(std::shared_ptr<FakeDelayBackend> backend, QString fileName) {
    // Logged for every attempt, including a cancelled or failing one, so a save step alone does
    // not prove that a file was written.
    backend->steps << QStringLiteral("save ") + fileName;
    if (backend->saveFails) {
        throw AppError(QStringLiteral("The disk is full."));
    }
    co_return backend->saveAnswer;
}

inline QCoro::Task<> fdbPreview(std::shared_ptr<FakeDelayBackend> backend, QString fileName) {
    backend->steps << QStringLiteral("preview ") + fileName;
    co_return;
}

inline QCoro::Task<QList<ProjectActionItem>> fdbListed(std::shared_ptr<FakeDelayBackend> backend) {
    co_return QList<ProjectActionItem>(backend->listed);
}

inline QCoro::Task<ProgrammeTitleDefaults> fdbDefaults(std::shared_ptr<FakeDelayBackend> backend) {
    if (backend->defaultsFail) {
        throw AppError(QStringLiteral("The defaults are unreadable."));
    }
    ProgrammeTitleDefaults defaults;
    defaults.companyName = QStringLiteral("Northgate Build");
    co_return defaults;
}

// Each lambda that uses the backend holds its own shared_ptr to it, so the backend lives at least
// as long as the bundle. The lambdas pass it on as an argument, so a running task does not depend
// on the lambda's captures.
inline project_events::DelayLogServices fakeServices(const std::shared_ptr<FakeDelayBackend> &backend) {
    project_events::DelayLogServices services;
    services.loadDocument = [backend](QString) { return fdbLoad(backend); };
    services.saveDocument = [backend](QString, QString text) { return fdbSave(backend, text); };
    services.loadLinkedItems = [backend](QString) { return fdbLinked(backend); };
    services.loadSignals = [backend](QString) { return fdbSignals(backend); };
    services.canWriteDocument = [backend](QString) { return fdbRight(backend); };
    services.deleteFiles = [backend](QStringList paths, QString) { return fdbDeleteFiles(backend, paths); };
    services.updateRecord = [backend](ProjectActionItem record) { return fdbUpdate(backend, record); };
    services.createRecord = [backend](ProjectActionItem record) { return fdbCreate(backend, record); };
    services.deleteRecord = [backend](QString id) { return fdbDeleteRecord(backend, id); };
    services.currentRecords = [backend](QString) { return fdbCurrentRecords(backend); };
    // Both clocks stand still, which keeps times and dates in results repeatable.
    services.now = [] { return *Instant::parse("2026-06-10T09:00:00Z"); };
    services.localNow = [] { return QDateTime(QDate(2026, 6, 10), QTime(9, 5)); };
    services.loadTitleDefaults = [backend](QString) { return fdbDefaults(backend); };
    if (backend->projectReadFails) {
        services.latestProject = [](QString) -> QCoro::Task<Project> {
            throw AppError(QStringLiteral("The project is offline."));
            // Never reached, but a co_return makes the lambda a coroutine: the error then travels
            // in the task and surfaces when it is awaited, not at the call.
            co_return Project();
        };
    }
    services.listRecords = [backend](QString) { return fdbListed(backend); };
    services.buildRegister = [backend](project_events::ProjectEventRegisterInput input) {
        // Kept before the build starts, so the input can be checked even if the build is held or
        // fails.
        backend->registers << input;
        return fdbBuild(backend, QStringLiteral("register"));
    };
    services.buildFormalSubmissionRecord = [backend](ProgrammeTitleDefaults, Project,
                                                     reports::ProjectFormalSubmissionRecord) {
        return fdbBuild(backend, QStringLiteral("submission record"));
    };
    services.buildPotentialEventRecord = [backend](ProgrammeTitleDefaults, ProjectActionItem, Project) {
        return fdbBuild(backend, QStringLiteral("potential record"));
    };
    services.reportLog = backend->exportLog;
    services.previewPdf = [backend](QByteArray, QString fileName) { return fdbPreview(backend, fileName); };
    services.saveFile = [backend](QByteArray, QString fileName, QString) { return fdbSaveFile(backend, fileName); };
    services.saveText = [backend](QString text, QString fileName) {
        // Kept before the save is answered, so the text is there even when the panel is cancelled
        // or the write fails.
        backend->savedTexts << text;
        return fdbSaveFile(backend, fileName);
    };
    return services;
}

// Gives document text that can be put in stored. For PE-001 and PE-002 it holds events id-PE-001,
// without files, and id-PE-002, with two.
inline QString documentWith(const QStringList &references) {
    project_events::DelayEotState state;
    for (const QString &reference : references) {
        project_events::DelayEotEvent event;
        event.id = QStringLiteral("id-") + reference;
        event.reference = reference;
        // Only this reference carries attachments; tests that need stored files must include it.
        if (reference == u"PE-002") {
            project_events::ProjectEventAttachment letter;
            letter.storagePath = QStringLiteral("p/delay/1-letter.pdf");
            project_events::ProjectEventAttachment reply;
            reply.storagePath = QStringLiteral("p/delay/2-reply.pdf");
            event.attachments = {letter, reply};
        }
        state.events << event;
    }
    return state.toJsonText();
}

} // namespace pellorin::delaytest
