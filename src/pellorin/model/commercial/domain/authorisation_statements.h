#pragma once

#include "model/commercial/domain/financial_statements.h"

#include <QString>

namespace pellorin {

// A project's authorisations to proceed: a letter of intent (LOI) and later a purchase order (PO).
// The commercial document keeps each as a financial statement of its own.
enum class AuthorisationKind { letterOfIntent, purchaseOrder };

// The statement the commercial document keeps for it: "loi-works" or "main-works".
QString authorisationStatementId(AuthorisationKind kind);

// The statement recorded for an authorised value (pounds, net of VAT): the LOI's is "LOI works" from
// source "loi", the PO's is "Main works" from source "po".
ProjectFinancialStatement authorisationStatement(AuthorisationKind kind, double value);

} // namespace pellorin
