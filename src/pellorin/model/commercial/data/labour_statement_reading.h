#pragma once

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/labour/data/labour_statement_source.h"

#include <memory>
#include <optional>

namespace pellorin {

// The statements of a commercial document text as the labour model keys its commercial side: the
// document's financial statements (one for the whole project when it names none), none at all for
// a text that holds no document.
QList<LabourStatement> labourStatementsOf(const Project &project, const std::optional<QString> &documentJson);

// The labour model page's reader of the project's commercial document, over `storage`; without
// storage (no backend) there is neither a copy nor a document.
LabourStatementSource labourStatementSourceOver(std::shared_ptr<CommercialStatementStorage> storage);

} // namespace pellorin
