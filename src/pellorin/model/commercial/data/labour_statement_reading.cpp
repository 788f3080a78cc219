/*
 * Reads labour statements out of a commercial document's text and packages the storage behind a
 * LabourStatementSource. The source's two readers fetch the document text, one from the cached
 * copy and one by an asynchronous load, and its third function turns such a text into id and name
 * pairs through labourStatementsOf.
 */
#include "model/commercial/data/labour_statement_reading.h"

#include "model/commercial/domain/stored_commercial_document.h"

namespace pellorin {

namespace {

QCoro::Task<std::optional<QString>> noLabourCommercialDocument() { co_return std::nullopt; }

} // namespace

QList<LabourStatement> labourStatementsOf(const Project &project, const std::optional<QString> &documentJson) {
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(documentJson);
    QList<LabourStatement> statements;
    if (!document) {
        return statements;
    }
    for (const ProjectFinancialStatement &statement : document->financialStatements(project)) {
        statements.append({statement.id, statement.name});
    }
    return statements;
}

LabourStatementSource labourStatementSourceOver(std::shared_ptr<CommercialStatementStorage> storage) {
    LabourStatementSource source;
    // Each closure holds its own shared pointer, so the storage lives as long as the source does,
    // and a null storage is checked on each call.
    source.cachedDocumentJson = [storage](const QString &projectId) -> std::optional<QString> {
        return storage ? storage->readCachedCommercialStatementJson(projectId) : std::nullopt;
    };
    source.documentJson = [storage](QString projectId) {
        return storage ? storage->loadCommercialStatementJson(std::move(projectId)) : noLabourCommercialDocument();
    };
    source.statements = labourStatementsOf;
    return source;
}

} // namespace pellorin
