/*
 * Saves a programme update in two stages: percentages and date changes are merged into the
 * project's stored programme state, then a record with a snapshot of the tasks is filed. The store
 * passed around is a bundle of callbacks, and those that load or save look their service up in the
 * container when they are called. saveProgrammeUpdate holds the caller's mutex throughout and
 * writes the state before it reads the tasks, so the snapshot is built after the new figures have
 * gone in.
 */
#include "model/records/data/programme_update_save.h"

#include "core/errors/app_error.h"
#include "model/programme/data/programme_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/programme_snapshots.h"
#include "state/container.h"

#include <QPointer>

namespace pellorin::site {

namespace {

using StoreContainer = QPointer<state::ProviderContainer>;

// A container that has been destroyed and a provider that yields null end in the same AppError,
// because the QPointer reads as null once its object is gone.
std::shared_ptr<ProgrammeStateStorage> pusStorage(const StoreContainer &container) {
    std::shared_ptr<ProgrammeStateStorage> storage =
        container ? container->read(programmeStateStorageProvider) : nullptr;
    if (!storage) {
        throw AppError(QStringLiteral("The programme is not available without a connection to the server."));
    }
    return storage;
}

std::shared_ptr<ProjectActionItemsRepository> pusRecords(const StoreContainer &container) {
    std::shared_ptr<ProjectActionItemsRepository> records =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!records) {
        throw AppError(QStringLiteral("The project's records are not available without a connection to the server."));
    }
    return records;
}

// The parameters are taken by value because the coroutine frame must own them across the
// suspension; the local shared_ptr likewise keeps the storage alive until the load has ended.
QCoro::Task<std::optional<QString>> pusLoad(StoreContainer container, QString projectId) {
    const std::shared_ptr<ProgrammeStateStorage> storage = pusStorage(container);
    co_return co_await storage->loadProgrammeStateJson(projectId);
}

QCoro::Task<> pusSave(StoreContainer container, QString projectId, QString text) {
    const std::shared_ptr<ProgrammeStateStorage> storage = pusStorage(container);
    co_await storage->saveProgrammeStateJson(projectId, text, std::nullopt);
}

QCoro::Task<QList<ProjectActionItem>> pusList(StoreContainer container, QString projectId) {
    const std::shared_ptr<ProjectActionItemsRepository> records = pusRecords(container);
    co_return co_await records->listForProject(projectId);
}

QCoro::Task<ProjectActionItem> pusCreate(StoreContainer container, ProjectActionItem record) {
    const std::shared_ptr<ProjectActionItemsRepository> records = pusRecords(container);
    co_return co_await records->create(std::move(record));
}

} // namespace

ProgrammeUpdateStore containerProgrammeUpdateStore(state::ProviderContainer &container) {
    // The callbacks capture this weak pointer, not the reference, so the store can be copied and
    // kept for longer than the container. A load or save made after that fails with an AppError.
    StoreContainer at(&container);
    ProgrammeUpdateStore store;
    store.loadState = [at](QString projectId) { return pusLoad(at, std::move(projectId)); };
    store.saveState = [at](QString projectId, QString text) {
        return pusSave(at, std::move(projectId), std::move(text));
    };
    store.listRecords = [at](QString projectId) { return pusList(at, std::move(projectId)); };
    store.createRecord = [at](ProjectActionItem record) { return pusCreate(at, std::move(record)); };
    store.now = [] { return QDateTime::currentDateTime(); };
    return store;
}

QCoro::Task<> updateProgrammeActuals(ProgrammeUpdateStore store, QString projectId, QMap<QString, int> percentages,
                                     QList<MobileProgrammeDateAdjustment> adjustments) {
    if (percentages.isEmpty() && adjustments.isEmpty()) {
        co_return;
    }
    const std::optional<QString> current = co_await store.loadState(projectId);
    const std::optional<QString> written = programmeStateWithActuals(current, percentages, adjustments);
    if (!written) {
        co_return;
    }
    co_await store.saveState(projectId, *written);
}

QCoro::Task<> saveProgrammeUpdate(ProgrammeUpdateStore store, std::shared_ptr<async::AsyncMutex> writes,
                                  ProgrammeUpdateInputs inputs) {
    // The locker lives until the coroutine ends, so the state write and the filing of the record
    // happen under one hold of the mutex.
    auto locker = co_await writes->lock();
    const QMap<QString, int> touched = touchedProgrammeValues(inputs);
    const QString projectId = inputs.project.id;
    if (!programmeUpdateFilesRecord(inputs)) {
        // The empty list keeps direct date changes out of this write; only the touched percentages
        // go in.
        co_await updateProgrammeActuals(store, projectId, touched, {});
        co_return;
    }
    co_await updateProgrammeActuals(store, projectId, touched, inputs.direct.list());
    // One reading of the clock serves the report lookup, the snapshot's date and the record, so a
    // save that runs over midnight stays on one day.
    const QDateTime savedAt = store.now();
    const QList<ProjectActionItem> records = co_await store.listRecords(projectId);
    const std::optional<ProjectActionItem> report = programmeReportForProgrammeUpdate(savedAt, records);
    auto reading = loadMobileProgrammePdfTasks(store.loadState, inputs.project, savedAt.date(), std::nullopt, true);
    const QList<ProgrammeTask> snapshot = co_await std::move(reading);
    const ProjectActionItem record = programmeUpdateRecord(inputs, savedAt, report, snapshot);
    co_await store.createRecord(record);
}

} // namespace pellorin::site
