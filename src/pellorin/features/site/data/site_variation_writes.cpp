/*
 * Writes site changes to a project's commercial variations as line merges, not as whole documents.
 * Status edits and removals load the document first, find the row again in that fresh list, and
 * send only that line together with the read marker that came with it. Pricing saves use the
 * marker and row the caller already holds. All three go through mergeSiteVariationLines, which
 * handles missing storage and backend errors in one place.
 */
#include "features/site/data/site_variation_writes.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/site/domain/variation_pricing.h"

#include <algorithm>

namespace pellorin {

namespace {

void requireLinesStorage(const std::shared_ptr<CommercialStatementStorage> &storage) {
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
}

// The merge's way of naming a stored line: its id, or (a line stored without one) its position.
QJsonObject addressedLine(const QJsonObject &stored, int position, QJsonObject changes) {
    // Only an absent id falls back to the position. An id stored as null is still defined, so it
    // is sent as the id. For example, a line without an id at index 2 is addressed by position 2.
    const QJsonValue id = stored.value(QLatin1StringView("id"));
    if (id.isUndefined()) {
        changes.insert(QString(commercialLinePositionKey), position);
    } else {
        changes.insert(QStringLiteral("id"), id);
    }
    return changes;
}

// Follows the same choice as addressedLine, but a line with an id is named by the bare id value,
// while one without is named by an object holding its position.
QJsonValue removedLine(const QJsonObject &stored, int position) {
    const QJsonValue id = stored.value(QLatin1StringView("id"));
    if (id.isUndefined()) {
        return QJsonObject{{QString(commercialLinePositionKey), position}};
    }
    return id;
}

} // namespace

QCoro::Task<QString> mergeSiteVariationLines(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                             QJsonValue marker, QJsonArray lines, QJsonArray removed) {
    requireLinesStorage(storage);
    try {
        co_return co_await storage->mergeCommercialVariations(projectId, marker, lines, QJsonArray(), removed);
    } catch (const backend::PostgrestError &error) {
        // For this code the backend's own message is wrapped as an AppError. Other backend errors
        // travel on unchanged, so callers can still inspect them.
        if (error.code() == QLatin1String("42501")) {
            throw AppError(error.message());
        }
        throw;
    }
}

QCoro::Task<> updateSiteVariationStatusRow(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                           site::VariationStatusEdit edit, Instant now) {
    requireLinesStorage(storage);
    const std::optional<QJsonObject> document = co_await storage->loadCommercialVariations(projectId);
    if (!document) {
        throw AppError(site::status_editor_messages::statementUnavailable);
    }
    const QJsonValue list = document->value(QLatin1StringView("variations"));
    // A document without a variations array ends the edit quietly: nothing is written and no error
    // is raised.
    if (!list.isArray()) {
        co_return;
    }
    const QJsonArray variations = list.toArray();
    // The listed index may be out of date by now, so the row is looked up again using its title
    // and source key as well. The result is an index into the list just read, which is what a
    // position address must refer to.
    const int found = site::mobileVariationRowIndex(variations, edit.index, edit.listedTitle, edit.sourceKey);
    if (found < 0) {
        throw AppError(site::status_editor_messages::rowChanged);
    }
    QJsonArray lines;
    lines.append(addressedLine(variations.at(found).toObject(), found, site::statusRowChanges(edit, now)));
    // The marker must come from the same read as the position, since the position has meaning only
    // in that state of the list.
    co_await mergeSiteVariationLines(storage, projectId, document->value(commercialReadMarkerKey), lines);
}

QCoro::Task<QString> saveSiteVariationPricing(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                              QJsonValue marker, site::PricingSave save) {
    QJsonObject line = save.row;
    // The position is added to a copy of the row, so save.row stays free of this addressing key
    // when it later becomes the draft's row.
    if (save.linePosition) {
        line.insert(QString(commercialLinePositionKey), *save.linePosition);
    }
    QJsonArray lines;
    lines.append(line);
    co_return co_await mergeSiteVariationLines(storage, projectId, marker, lines);
}

// Brings the draft in line with a finished save. The new revision replaces the read marker, so the
// next save from this draft starts from the state just written. Call it only once the merge has
// returned that revision.
void applySiteVariationPricingSaved(site::PricingDraft &draft, const site::PricingSave &save, const QString &revision) {
    QJsonObject document = draft.document.value_or(QJsonObject());
    document.insert(QStringLiteral("variations"), save.variations);
    document.insert(QString(commercialReadMarkerKey), revision);
    draft.document = document;
    draft.row = save.row;
    draft.rowPosition = save.position;
    draft.revising = false;
}

QCoro::Task<> removeSitePendingVariation(std::shared_ptr<CommercialStatementStorage> storage,
                                         SiteVariationRecords records, Project project,
                                         std::optional<WorkspaceMember> member, int rowIndex, QString sourceActionId,
                                         QString description) {
    if (!site::mayPriceProject(member, project.workspaceId.value_or(QString()))) {
        throw AppError(site::removal_messages::notPricer);
    }
    requireLinesStorage(storage);
    const std::optional<QJsonObject> document = co_await storage->loadCommercialVariations(project.id);
    const QJsonObject read = document.value_or(QJsonObject());
    const QJsonArray variations = read.value(QLatin1StringView("variations")).toArray();
    const int found = site::mobileVariationRowIndex(variations, rowIndex, description, sourceActionId);
    // A negative rowIndex means the caller had no listed row, so finding none is accepted and only
    // the source note is updated. A row that was listed but is no longer found stops the removal.
    if (found < 0 && rowIndex >= 0) {
        throw AppError(site::removal_messages::changed);
    }
    if (found >= 0) {
        // The refusal is checked before the first write, so a refused removal changes neither the
        // note nor the line.
        if (const std::optional<QString> refusal = site::pendingRemovalRefusal(variations.at(found).toObject())) {
            throw AppError(*refusal);
        }
    }
    // The note is updated before the line is removed. If that update throws, the line is still in
    // place and the removal can be tried again.
    if (!sourceActionId.isEmpty() && records) {
        const QList<ProjectActionItem> listed = co_await records.list(project.id);
        const auto note = std::find_if(listed.cbegin(), listed.cend(), [&sourceActionId](const ProjectActionItem &r) {
            return r.id == sourceActionId;
        });
        // A note that is no longer listed is skipped, and the line is still removed.
        if (note != listed.cend()) {
            const ProjectActionItem removed = site::removedVariationNote(*note, member->displayName(), Instant::now());
            co_await records.update(removed);
        }
    }
    if (found >= 0) {
        QJsonArray removed;
        removed.append(removedLine(variations.at(found).toObject(), found));
        co_await mergeSiteVariationLines(storage, project.id, read.value(commercialReadMarkerKey), QJsonArray(),
                                         removed);
    }
}

} // namespace pellorin
