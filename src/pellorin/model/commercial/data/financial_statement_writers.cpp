/*
 * Adds, replaces or removes a financial statement inside a project's commercial document. Each
 * writer loads the latest text, changes the parsed object and saves the result, so the read marker
 * carried in the text can guard the save. The two authorisation functions at the end work out the
 * statement or its id from the kind and hand over to these writers.
 */
#include "model/commercial/data/financial_statement_writers.h"

#include "core/errors/app_error.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/stored_commercial_document.h"

namespace pellorin {

namespace {

// The loaded document as a map; none when there is no document; a format error when the text is
// not a JSON object.
std::optional<QJsonObject> writerDocumentOf(const std::optional<QString> &text) {
    // A blank text counts as no document, not as a broken one.
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<StoredCommercialDocument> decoded = StoredCommercialDocument::read(text);
    if (!decoded) {
        throw CommercialFormatError(
            QStringLiteral("This Financial Statement could not be read: it is not a valid document."));
    }
    return decoded->json();
}

} // namespace

// Both read through the fresh read: a writer never bases a save on the device's copy when the
// server cannot be reached.
QCoro::Task<QString> upsertMasterProgrammeFinancialStatement(std::shared_ptr<CommercialStatementStorage> storage,
                                                             QString projectId, ProjectFinancialStatement statement) {
    const std::optional<QString> text = co_await storage->loadLatestCommercialStatementJson(projectId);
    // The new document stands in for an absent one alone: an unreadable text throws before
    // value_or is reached, so it is not overwritten.
    const QJsonObject document =
        withFinancialStatement(writerDocumentOf(text).value_or(newWriterCommercialDocument(true)), statement);
    co_return co_await storage->saveCommercialStatementJson(projectId,
                                                            StoredCommercialDocument::ofJson(document).text());
}

QCoro::Task<std::optional<QString>>
removeFinancialStatementFromProjectJson(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                        QString statementId) {
    const std::optional<QString> text = co_await storage->loadLatestCommercialStatementJson(projectId);
    std::optional<QJsonObject> document;
    try {
        // Unlike the upsert, which lets the format error through, a removal treats an unreadable
        // document as having nothing to remove.
        document = writerDocumentOf(text);
    } catch (const CommercialFormatError &) {
        co_return std::nullopt; // nothing that names a statement can be found in it
    }
    if (!document) {
        co_return std::nullopt;
    }
    const QJsonObject rewritten = withoutFinancialStatement(*document, statementId);
    // Skipping the save when nothing changed leaves the row's revision alone, so copies open
    // elsewhere do not run into a conflict for no reason.
    if (rewritten == *document) {
        co_return std::nullopt;
    }
    co_return co_await storage->saveCommercialStatementJson(projectId,
                                                            StoredCommercialDocument::ofJson(rewritten).text());
}

QCoro::Task<> recordAuthorisationStatement(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           AuthorisationKind kind, double value) {
    // Checked here because the writer below uses the pointer without a check. As this is a
    // coroutine, the error reaches the caller when the task is awaited.
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await upsertMasterProgrammeFinancialStatement(storage, projectId, authorisationStatement(kind, value));
}

QCoro::Task<> removeAuthorisationStatement(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           AuthorisationKind kind) {
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The id comes from the kind alone, so no value is needed. The answer is dropped, so a caller
    // cannot tell a removal from finding nothing to remove.
    co_await removeFinancialStatementFromProjectJson(storage, projectId, authorisationStatementId(kind));
}

} // namespace pellorin
