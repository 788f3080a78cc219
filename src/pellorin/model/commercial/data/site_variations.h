#pragma once

#include "model/commercial/domain/financial_statements.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/commercial/domain/variation_statuses.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

class CommercialStatementStorage;

namespace state {
class Ref;
}

// The site app's reads of a project's commercial document go through the variation lines' read
// (which members who only manage variations may make) with its time limit; a failed read, and a
// missing connection, reach the caller.

// The document as the read answers it, with its read marker; a fresh document (no marker) when the
// project has none.
QCoro::Task<StoredCommercialDocument> loadSiteCommercialDocument(std::shared_ptr<CommercialStatementStorage> storage,
                                                                 QString projectId);

// The listed variations of the document's lines, in line order.
QCoro::Task<QList<site::MobileVariationStatus>>
loadSiteVariationStatuses(std::shared_ptr<CommercialStatementStorage> storage, QString projectId);

// The project's financial statements (never empty).
QCoro::Task<QList<ProjectFinancialStatement>>
loadSiteFinancialStatements(std::shared_ptr<CommercialStatementStorage> storage, Project project);

// Puts a Variation note's pending line into the statement (the given one, else the project's first)
// and answers the line's name ("Variation item 4"). A note already there writes nothing and answers
// the existing line's name. The line is merged alone under the read's marker: every other entry of
// the document stays, and a change made since the read fails as a conflict.
QCoro::Task<QString> appendSitePendingVariation(std::shared_ptr<CommercialStatementStorage> storage, Project project,
                                                ProjectActionItem note, std::optional<QString> statementId);

using PendingVariationAppender =
    std::function<QCoro::Task<QString>(Project, ProjectActionItem note, std::optional<QString> statementId)>;

// The append over the container's commercial storage (the pending variation step of the site note
// capture); without a backend every call fails with the no-backend message.
PendingVariationAppender pendingVariationAppenderOf(state::Ref &ref);

} // namespace pellorin
