#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::commercial {

// The view of one financial statement that the screen and every output read: the document itself
// when no statement id is given, when the document holds at most one financial statement, or when
// none has that id. Otherwise a new document sharing the document's VAT rate, issue log, CVR
// records, procurement schedule, excluded trades and title defaults, holding only that statement,
// its valuation entries (by work package) and its provisional sums and variations (by financial
// statement id), in stored order, without a read revision. For reading and output only.
CommercialDocument financialStatementView(const CommercialDocument &document,
                                          const std::optional<QString> &statementId);

// The description of the next valuation entry: "Valuation " and one more than the largest number of
// the descriptions that read "Valuation <digits>" (any case, any spaces between, trimmed); entries of
// another form are ignored; "Valuation 1" when none matches.
QString nextValuationDescription(const QList<CommercialValuationEntry> &entries);

// The financial statement a project record belongs to: the id after its first tag that starts with
// "financial-statement:", or none for a record without one (it then belongs to the first statement).
std::optional<QString> taggedFinancialStatement(const QStringList &tags);

// Whether a record with `tags` counts towards statement `statementId` of a document whose first
// financial statement is `firstStatementId`.
bool recordBelongsToStatement(const QStringList &tags, const QString &statementId,
                              const std::optional<QString> &firstStatementId);

// The financial statement new lines and entries go to: the selected one, else the document's first,
// else `fallback`.
QString targetStatementId(const CommercialDocument &document, const std::optional<QString> &selected,
                          const QString &fallback);

} // namespace pellorin::commercial
