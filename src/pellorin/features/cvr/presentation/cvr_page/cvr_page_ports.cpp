/*
 * Wires the page's store to the storages behind it. The functions built here hold their storage by
 * shared pointer, so it lives as long as a copy of the store does. A missing storage is answered
 * in each function's own way: reading, saving and closing the CVR throw, programme state falls
 * back to the local copy, the watch gives no feed and the document read gives an empty result.
 * Store members not set here stay empty, and the page tests for them before calling.
 */
#include "features/cvr/presentation/cvr_page/cvr_page_ports.h"

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "features/cvr/data/cvr_logging.h"
#include "model/programme/data/programme_state_storage.h"

namespace pellorin::cvr {

namespace {

const QString cvrNoBackend = QStringLiteral("The CVR cannot be reached without a connection to the server.");

} // namespace

CvrPageStore cvrPageStore(std::shared_ptr<CvrStorage> cvr, std::shared_ptr<CommercialStatementStorage> commercial,
                          std::shared_ptr<ProgrammeStateStorage> programme,
                          std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> loadLabourModel) {
    CvrPageStore store;
    store.loadPayload = [cvr](QString projectId) -> QCoro::Task<CvrProjectPayload> {
        if (!cvr) {
            // Thrown inside a coroutine, so the caller meets it at its co_await and not at the
            // call itself.
            throw AppError(cvrNoBackend);
        }
        co_return co_await cvr->loadCvrProjectPayload(projectId);
    };
    store.saveRecord = [cvr](QString projectId, CvrRecord &record) -> QCoro::Task<> {
        if (!cvr) {
            throw AppError(cvrNoBackend);
        }
        co_await cvr->saveCvrRecord(projectId, record);
    };
    store.closePeriod = [cvr](QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                              QDate next) -> QCoro::Task<CvrRecord> {
        if (!cvr) {
            throw AppError(cvrNoBackend);
        }
        co_return co_await cvr->closeCvrPeriod(projectId, std::move(record), std::move(snapshot), next);
    };
    store.loadProgrammeState = [programme](QString projectId) -> QCoro::Task<std::optional<QString>> {
        if (!programme) {
            // Nothing to ask: the local copy stands, as it does when a read fails.
            co_return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
        }
        co_return co_await programme->loadProgrammeStateJson(projectId);
    };
    store.loadLabourModel = std::move(loadLabourModel);
    store.watchDocument =
        [commercial](QString projectId,
                     std::function<void(std::optional<QString>)> onChange) -> std::unique_ptr<CommercialRowsFeed> {
        if (!commercial) {
            // The page keeps the null pointer as its subscription and goes on without live
            // updates.
            return nullptr;
        }
        return commercial->watchCommercialStatementJson(
            projectId,
            [onChange](const QString &text) {
                // Text that cannot be read as a document reports no revision, just like a document
                // that carries none.
                const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(text);
                onChange(document ? document->readRevision() : std::nullopt);
            },
            // The feed reads the rows again and carries on; the page keeps what it shows meanwhile.
            [](const AppError &error) { qCWarning(lcCvr).noquote() << error.message(); });
    };
    store.loadDocuments = [commercial](QStringList projectIds) -> QCoro::Task<QHash<QString, QString>> {
        // With no ids there is nothing to ask for, so no read is made.
        if (!commercial || projectIds.isEmpty()) {
            co_return QHash<QString, QString>();
        }
        co_return co_await commercial->loadCommercialStatementsJson(std::move(projectIds));
    };
    return store;
}

} // namespace pellorin::cvr
