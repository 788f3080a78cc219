#pragma once

#include "core/session/access_records.h"
#include "model/commercial/domain/variation_lines_merge.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/commercial/domain/variation_pricing.h"
#include "model/commercial/domain/variation_status_edit.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

class CommercialStatementStorage;

// The site app's writes of a variation line: each goes through the variation lines' merge under
// the marker of a read, so a change made since that read fails as a conflict and nothing of the
// write is stored. The database's refusal of a member (42501) reaches the caller as an AppError
// carrying its message; what was written before it stays.

// Sends the merge's lines under `marker`; answers the new revision.
QCoro::Task<QString> mergeSiteVariationLines(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                             QJsonValue marker, VariationLinesMerge merge);

// The statement line of a status save: the latest lines are read, the listed line found again (by
// its site note, else by position and title) and its site-held keys written. Fails with an AppError
// when there is no document or the line cannot be found; a document without a list of lines is
// left alone.
// `now` is the save's one time.
QCoro::Task<> updateSiteVariationStatusRow(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           site::VariationStatusEdit edit, Instant now);

// The priced row of a pricing save merged under the marker of the sheet's load (by its id, or an
// id-less row by the position it was loaded from); answers the new revision.
QCoro::Task<QString> saveSiteVariationPricing(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                              QJsonValue marker, site::PricingSave save);
// The draft after its save was stored under `revision`: the saved document (with the new marker)
// and row, no revision pending, so saving again writes (and shares) once more.
void applySiteVariationPricingSaved(site::PricingDraft &draft, const site::PricingSave &save, const QString &revision);

// The project's records, and their update, as the records repository gives them (an update tells
// the records' readers).
struct SiteVariationRecords {
    std::function<QCoro::Task<QList<ProjectActionItem>>(QString projectId)> list;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> update;
    explicit operator bool() const { return list && update; }
};

// Takes a pending variation off its financial statement: the site note (when there is one) becomes
// a meeting note again, then the line is removed from the latest lines under their marker. Fails
// with an AppError for a member who may not price, a line that changed or one already decided or
// issued.
QCoro::Task<> removeSitePendingVariation(std::shared_ptr<CommercialStatementStorage> storage,
                                         SiteVariationRecords records, Project project,
                                         std::optional<WorkspaceMember> member, int rowIndex, QString sourceActionId,
                                         QString description);

} // namespace pellorin
