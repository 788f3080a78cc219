#pragma once

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/authorisation_statements.h"
#include "model/commercial/domain/financial_statements.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace pellorin {

// The master programme's writes to a project's financial statements, each one read of the latest
// document and one save under its revision; load, format and save failures (a conflict included)
// reach the caller.

// Records the authorised statement (a new document when the project has none); answers the
// document's new revision.
QCoro::Task<QString> upsertMasterProgrammeFinancialStatement(std::shared_ptr<CommercialStatementStorage> storage,
                                                             QString projectId, ProjectFinancialStatement statement);

// Takes the statement out and moves what named it to the first remaining statement; answers the
// new revision, or none when the project has no document or nothing changed (nothing is saved).
QCoro::Task<std::optional<QString>>
removeFinancialStatementFromProjectJson(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                        QString statementId);

// An authorisation's statement recorded at its value, or taken out. Without storage (no backend)
// they throw the app's no-backend error.
QCoro::Task<> recordAuthorisationStatement(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           AuthorisationKind kind, double value);
QCoro::Task<> removeAuthorisationStatement(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           AuthorisationKind kind);

} // namespace pellorin
