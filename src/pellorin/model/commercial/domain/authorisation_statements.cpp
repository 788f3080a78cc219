/*
 * Maps each kind of authorisation to the fixed id, name and source of its financial statement.
 * authorisationStatement takes its id from authorisationStatementId, so a lookup by kind finds the
 * statement recorded for it; a kind other than the letter of intent gets the main works values.
 */
#include "model/commercial/domain/authorisation_statements.h"

namespace pellorin {

QString authorisationStatementId(AuthorisationKind kind) {
    return kind == AuthorisationKind::letterOfIntent ? financial_statement_ids::loiWorks
                                                     : financial_statement_ids::mainWorks;
}

ProjectFinancialStatement authorisationStatement(AuthorisationKind kind, double value) {
    const bool letter = kind == AuthorisationKind::letterOfIntent;
    ProjectFinancialStatement statement;
    statement.id = authorisationStatementId(kind);
    statement.name = letter ? QStringLiteral("LOI works") : QStringLiteral("Main works");
    statement.authorisedValue = value;
    statement.source = letter ? QStringLiteral("loi") : QStringLiteral("po");
    return statement;
}

} // namespace pellorin
