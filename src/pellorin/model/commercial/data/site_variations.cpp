/*
 * Reads a project's variation lines for the site app and appends a pending line for a site note.
 * The loaders fetch the same stored answer and turn it into a document, a status list or the
 * financial statements. The append builds on loadSiteCommercialDocument: it looks for an existing
 * line, picks the statement and item number, then merges one line under that read's marker.
 */
#include "model/commercial/data/site_variations.h"

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/pending_variation_rows.h"
#include "state/container.h"

namespace pellorin {

namespace {

void requireStorage(const std::shared_ptr<CommercialStatementStorage> &storage) {
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
}

} // namespace

QCoro::Task<StoredCommercialDocument> loadSiteCommercialDocument(std::shared_ptr<CommercialStatementStorage> storage,
                                                                 QString projectId) {
    requireStorage(storage);
    const std::optional<QJsonObject> answer = co_await storage->loadCommercialVariations(projectId);
    if (!answer) {
        co_return StoredCommercialDocument::fresh();
    }
    co_return StoredCommercialDocument::ofJson(*answer);
}

QCoro::Task<QList<site::MobileVariationStatus>>
loadSiteVariationStatuses(std::shared_ptr<CommercialStatementStorage> storage, QString projectId) {
    requireStorage(storage);
    const std::optional<QJsonObject> answer = co_await storage->loadCommercialVariations(projectId);
    // A project without a document has no variations to list, so the answer is an empty list and
    // not an error.
    if (!answer) {
        co_return QList<site::MobileVariationStatus>();
    }
    co_return site::variationStatusesOfDocument(StoredCommercialDocument::ofJson(*answer));
}

QCoro::Task<QList<ProjectFinancialStatement>>
loadSiteFinancialStatements(std::shared_ptr<CommercialStatementStorage> storage, Project project) {
    requireStorage(storage);
    const std::optional<QJsonObject> answer = co_await storage->loadCommercialVariations(project.id);
    // A missing document is read as an empty object, so that financialStatements can still supply
    // the project's default statement.
    co_return StoredCommercialDocument::ofJson(answer.value_or(QJsonObject())).financialStatements(project);
}

QCoro::Task<QString> appendSitePendingVariation(std::shared_ptr<CommercialStatementStorage> storage, Project project,
                                                ProjectActionItem note, std::optional<QString> statementId) {
    // This call also checks the storage, which is why it is used below without a check of its own.
    const StoredCommercialDocument document = co_await loadSiteCommercialDocument(storage, project.id);
    const QList<std::optional<StoredCommercialLine>> lines = document.lines(CommercialLineList::variations);
    // The note's id decides whether its line is already there, so repeating the append for one
    // note returns the first line's name and adds no second line.
    if (const std::optional<QString> existing = site::existingPendingVariationName(lines, note.id)) {
        co_return *existing;
    }
    QString statement = statementId.value_or(QString()).trimmed();
    if (statement.isEmpty()) {
        // A blank or whitespace statement id counts as none given. Taking the first statement
        // relies on the list holding at least one.
        statement = document.financialStatements(project).constFirst().id;
    }
    const int item = site::nextVariationItemNumber(lines, statement);
    // One instant supplies both time arguments of the row, so they cannot disagree.
    const Instant now = Instant::now();
    VariationLinesMerge appended;
    appended.put(site::pendingVariationRow(note, statement, item, now.utcMicroseconds(), now));
    co_await storage->mergeCommercialVariations(project.id, document.readMarker(), std::move(appended));
    co_return site::pendingVariationName(item);
}

PendingVariationAppender pendingVariationAppenderOf(state::Ref &ref) {
    // The storage is taken once, here, and the returned function keeps that one for its later
    // calls.
    std::shared_ptr<CommercialStatementStorage> storage = ref.watch(commercialStatementStorageProvider);
    return [storage](Project project, ProjectActionItem note, std::optional<QString> statementId) {
        return appendSitePendingVariation(storage, std::move(project), std::move(note), std::move(statementId));
    };
}

} // namespace pellorin
