/*
 * Writes the site app's changes to variation lines: a status edit, a saved price and the removal
 * of a pending line. Each builds a VariationLinesMerge and hands it to mergeSiteVariationLines,
 * which sends it under the marker it is given. The status edit and the removal read the latest
 * lines first and use that read's marker, while pricing uses the marker its caller passes in.
 */
#include "model/commercial/data/site_variation_writes.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/variation_pricing.h"

#include <algorithm>

namespace pellorin {

namespace {

void requireLinesStorage(const std::shared_ptr<CommercialStatementStorage> &storage) {
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
}

} // namespace

QCoro::Task<QString> mergeSiteVariationLines(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                             QJsonValue marker, VariationLinesMerge merge) {
    requireLinesStorage(storage);
    try {
        co_return co_await storage->mergeCommercialVariations(projectId, marker, std::move(merge));
    } catch (const backend::PostgrestError &error) {
        // Only this code is turned into an AppError; other backend errors, a conflict among them,
        // go on unchanged so that callers can still tell them apart.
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
    const StoredCommercialDocument read = StoredCommercialDocument::ofJson(*document);
    if (!read.holdsLines(CommercialLineList::variations)) {
        co_return;
    }
    const QList<std::optional<StoredCommercialLine>> variations = read.lines(CommercialLineList::variations);
    // The edit's index comes from the list the user saw, so the line is looked up again in the
    // lines just read. The position found is the one the merge must use.
    const int found = site::mobileVariationRowIndex(variations, edit.index, edit.listedTitle, edit.sourceKey);
    if (found < 0) {
        throw AppError(site::status_editor_messages::rowChanged);
    }
    VariationLinesMerge merge;
    merge.change(*variations.at(found), found, site::statusRowChanges(edit, now));
    co_await mergeSiteVariationLines(storage, projectId, read.readMarker(), std::move(merge));
}

QCoro::Task<QString> saveSiteVariationPricing(std::shared_ptr<CommercialStatementStorage> storage, QString projectId,
                                              QJsonValue marker, site::PricingSave save) {
    VariationLinesMerge merge;
    // A save without a linePosition is put by the row alone; with one, the row goes back to the
    // position it was read from.
    if (save.linePosition) {
        merge.putAtReadPosition(save.row, *save.linePosition);
    } else {
        merge.put(save.row);
    }
    co_return co_await mergeSiteVariationLines(storage, projectId, marker, std::move(merge));
}

void applySiteVariationPricingSaved(site::PricingDraft &draft, const site::PricingSave &save, const QString &revision) {
    // A draft that was opened without a document starts from an empty one. Only the variation
    // lines are taken over from the save, and the new revision must be set with them, since the
    // next save is checked against it.
    StoredCommercialDocument document = draft.document.value_or(StoredCommercialDocument());
    document.setLinesAsIn(CommercialLineList::variations, save.document);
    document.setReadRevision(revision);
    draft.document = document;
    draft.row = save.row;
    draft.rowPosition = save.position;
    draft.revising = false;
}

QCoro::Task<> removeSitePendingVariation(std::shared_ptr<CommercialStatementStorage> storage,
                                         SiteVariationRecords records, Project project,
                                         std::optional<WorkspaceMember> member, int rowIndex, QString sourceActionId,
                                         QString description) {
    // The permission check comes first, so a member who may not price causes no read and no write.
    if (!site::mayPriceProject(member, project.workspaceId.value_or(QString()))) {
        throw AppError(site::removal_messages::notPricer);
    }
    requireLinesStorage(storage);
    const std::optional<QJsonObject> document = co_await storage->loadCommercialVariations(project.id);
    const StoredCommercialDocument read = StoredCommercialDocument::ofJson(document.value_or(QJsonObject()));
    const QList<std::optional<StoredCommercialLine>> variations = read.lines(CommercialLineList::variations);
    const int found = site::mobileVariationRowIndex(variations, rowIndex, description, sourceActionId);
    // A negative rowIndex means that the caller names no line, so finding none is no error then:
    // the note is still changed back and the removal step is skipped.
    if (found < 0 && rowIndex >= 0) {
        throw AppError(site::removal_messages::changed);
    }
    if (found >= 0) {
        // The refusal is checked before the note is touched, so a refused line leaves both the
        // note and the statement as they were.
        if (const std::optional<QString> refusal = site::pendingRemovalRefusal(*variations.at(found))) {
            throw AppError(*refusal);
        }
    }
    if (!sourceActionId.isEmpty() && records) {
        const QList<ProjectActionItem> listed = co_await records.list(project.id);
        const auto note = std::find_if(listed.cbegin(), listed.cend(), [&sourceActionId](const ProjectActionItem &r) {
            return r.id == sourceActionId;
        });
        // A note that is no longer listed is passed over, and the line is still removed.
        if (note != listed.cend()) {
            const ProjectActionItem removed = site::removedVariationNote(*note, member->displayName(), Instant::now());
            co_await records.update(removed);
        }
    }
    if (found >= 0) {
        VariationLinesMerge removal;
        removal.remove(*variations.at(found), found);
        // The marker is the one from the read above, so a change made to the lines while the note
        // was being updated is still caught as a conflict.
        co_await mergeSiteVariationLines(storage, project.id, read.readMarker(), std::move(removal));
    }
}

} // namespace pellorin
