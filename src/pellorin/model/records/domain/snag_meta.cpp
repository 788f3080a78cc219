/*
 * Reads a snag's journal into typed metadata and writes it back, and derives list titles, keys,
 * groups, sort orders, completion updates and plan pictures from it. The last "snag-meta" journal
 * entry is the shared state: snagMetaForAction and the completion readers take it apart,
 * snagMetaJson builds a fresh one, and snagWithTradeCompletionUpdate reads the old entry before it
 * replaces it. List keys come from title and date, so grouping and matching both rest on the
 * fallbacks in desktopSnagListTitle and desktopSnagListDate. Changes are returned in new records
 * and the input stays as it was.
 */
#include "model/records/domain/snag_meta.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_snag_record.h"

#include <QCborArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pellorin::records {

namespace {

// Tags the entry both when it is looked up and when it is written. Stored journals carry this
// text, so a changed value would leave their entries unread.
const QString snagMetaType = QStringLiteral("snag-meta");

// Serves the stored list date and the date part of list keys, so a changed format would alter
// both. 5 March 2026 gives "2026-03-05"; an invalid date gives empty text.
QString dateKey(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Compact JSON keeps the bounds between strings, so two lists give the same text only with the
// same strings in the same order: ["a","b"] stays apart from ["a,b"].
QString codeUnitText(const QStringList &values) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

} // namespace

bool clientSignedOffSnag(const ProjectActionItem &record) { return mobileSnagClientSignedOff(record); }

// A record without a meta entry gives an empty SnagMeta. Completion photos aren't part of the
// result: snagCompletionPhotos reads them separately, and code that rewrites the entry must pass
// them on itself.
SnagMeta snagMetaForAction(const ProjectActionItem &record) {
    SnagMeta meta;
    const std::optional<QCborMap> entry = lastJournalEntry(record, snagMetaType);
    if (!entry) {
        return meta;
    }
    // A location is either a nested map with x and y or the flat pair location_x and location_y; a
    // nested map wins. snagMetaJson writes only the flat pair, so a rewrite turns the first form
    // into the second.
    const QCborValue location = entry->value(QStringLiteral("location"));
    if (location.isMap()) {
        const QCborMap point = location.toMap();
        meta.location = offsetFromXY(point.value(QStringLiteral("x")), point.value(QStringLiteral("y")));
    } else {
        meta.location =
            offsetFromXY(entry->value(QStringLiteral("location_x")), entry->value(QStringLiteral("location_y")));
    }
    meta.planMarker =
        offsetFromXY(entry->value(QStringLiteral("plan_marker_x")), entry->value(QStringLiteral("plan_marker_y")));
    meta.listTitle = journalEntryText(*entry, QStringLiteral("list_title"));
    meta.listType = journalEntryText(*entry, QStringLiteral("list_type"));
    meta.drawingId = journalEntryText(*entry, QStringLiteral("drawing_id"));
    meta.drawingTitle = journalEntryText(*entry, QStringLiteral("drawing_title"));
    meta.planImage = journalEntryText(*entry, QStringLiteral("plan_image"));
    meta.planFullImage = journalEntryText(*entry, QStringLiteral("plan_full_image"));
    meta.completionComment = journalEntryText(*entry, QStringLiteral("completion_comment"));
    meta.sketchImage = journalEntryText(*entry, QStringLiteral("sketch_image"));
    meta.listDate = dateOnlyFromValue(entry->value(QStringLiteral("list_date")));
    return meta;
}

// Builds the entry from scratch: an absent value gets no key, and keys of an older entry that
// SnagMeta doesn't hold are not carried over. A new field must be read in snagMetaForAction and
// written here, or the next rewrite drops it. QCborMap keeps insertion order, so the order of
// these calls matters.
QCborMap snagMetaJson(const SnagMeta &meta, const std::optional<QString> &comment, const QStringList &completionPhotos,
                      const SnagMetaOverrides &overrides) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), snagMetaType);
    // Blank text counts as absent, but text that is kept goes in untrimmed.
    const auto putText = [&entry](const char *key, const std::optional<QString> &value) {
        if (value && !value->trimmed().isEmpty()) {
            entry.insert(QString::fromUtf8(key), *value);
        }
    };
    const auto putPoint = [&entry](const char *xKey, const char *yKey, const std::optional<QPointF> &point) {
        if (point) {
            entry.insert(QString::fromUtf8(xKey), point->x());
            entry.insert(QString::fromUtf8(yKey), point->y());
        }
    };
    if (meta.sketchImage) {
        entry.insert(QStringLiteral("sketch_image"), *meta.sketchImage);
    }
    putText("list_title", meta.listTitle);
    putText("list_type", meta.listType);
    if (meta.listDate) {
        entry.insert(QStringLiteral("list_date"), dateKey(*meta.listDate));
    }
    // The override is chosen before putText looks for blanks, so an override of " " doesn't fall
    // back to the meta's drawing id but leaves drawing_id out.
    putText("drawing_id", overrides.drawingId ? overrides.drawingId : meta.drawingId);
    putText("drawing_title", overrides.drawingTitle ? overrides.drawingTitle : meta.drawingTitle);
    putPoint("location_x", "location_y", overrides.location ? overrides.location : meta.location);
    putText("plan_image", overrides.planImage ? overrides.planImage : meta.planImage);
    putText("plan_full_image", overrides.planFullImage ? overrides.planFullImage : meta.planFullImage);
    putPoint("plan_marker_x", "plan_marker_y", overrides.planMarker ? overrides.planMarker : meta.planMarker);
    if (!completionPhotos.isEmpty()) {
        entry.insert(QStringLiteral("completion_photos"), QCborArray::fromStringList(completionPhotos));
    }
    if (const std::optional<QString> kept = text(comment) ? text(comment) : meta.completionComment) {
        entry.insert(QStringLiteral("completion_comment"), *kept);
    }
    return entry;
}

QStringList snagCompletionPhotos(const ProjectActionItem &record) {
    QStringList photos;
    const std::optional<QCborMap> entry = lastJournalEntry(record, snagMetaType);
    if (!entry) {
        return photos;
    }
    const QCborValue list = entry->value(QStringLiteral("completion_photos"));
    if (!list.isArray()) {
        return photos;
    }
    for (const QCborValue &value : list.toArray()) {
        const QString photo = jsonValueText(value);
        if (!photo.trimmed().isEmpty()) {
            photos.append(photo);
        }
    }
    return photos;
}

std::optional<QString> snagCompletionComment(const ProjectActionItem &record) {
    const std::optional<QCborMap> entry = lastJournalEntry(record, snagMetaType);
    return entry ? journalEntryText(*entry, QStringLiteral("completion_comment")) : std::nullopt;
}

bool desktopSnagReadyForSignOff(const ProjectActionItem &record) { return mobileSnagReadyForSignOff(record); }

// `fits` tells whether the digits fit an int: "S-012" gives 12, while "S-99999999999" overflows
// and gives 1, as a reference without digits does.
int snagDisplayNumber(const ProjectActionItem &record) {
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(record.displayReference());
    bool fits = false;
    const int number = match.hasMatch() ? match.captured(0).toInt(&fits) : 0;
    return fits ? number : 1;
}

// Falls back from the meta's list title to the record's source, then to a fixed name. The source
// "mobile snag list" is passed over in whatever case or padding, so " Mobile Snag List " ends as
// "Handover snag list".
QString desktopSnagListTitle(const ProjectActionItem &record) {
    if (const std::optional<QString> title = snagMetaForAction(record).listTitle) {
        return *title;
    }
    const QString source = record.source.trimmed();
    if (!source.isEmpty() && source.toLower() != QLatin1String("mobile snag list")) {
        return source;
    }
    return QStringLiteral("Handover snag list");
}

// Without a stored list date the day the snag was raised is used, so snags of one title raised on
// two days fall into two lists.
QDate desktopSnagListDate(const ProjectActionItem &record) {
    if (const std::optional<QDate> date = snagMetaForAction(record).listDate) {
        return *date;
    }
    return recordRaisedDay(record);
}

// Lower-cases the title and turns each run of characters outside a-z and 0-9 into one hyphen:
// "(Level 2) Pre-Handover" becomes "-level-2-pre-handover", and the loops below strip the outer
// hyphen. A title of punctuation alone ends empty and gives no key.
std::optional<QString> snagListKeyForTitle(const std::optional<QString> &title) {
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    if (!title) {
        return std::nullopt;
    }
    QString key = title->trimmed().toLower();
    key.replace(separators, QStringLiteral("-"));
    while (key.startsWith(QLatin1Char('-'))) {
        key.remove(0, 1);
    }
    while (key.endsWith(QLatin1Char('-'))) {
        key.chop(1);
    }
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

// A title that gives no key is replaced by "snag-list", so "!!" on 5 March 2026 gives
// "snag-list-2026-03-05".
QString snagListKeyForTitleAndDate(const std::optional<QString> &title, const QDate &date) {
    return snagListKeyForTitle(title).value_or(QStringLiteral("snag-list")) + QLatin1Char('-') + dateKey(date);
}

QString snagListKeyFor(const ProjectActionItem &record) {
    return snagListKeyForTitleAndDate(desktopSnagListTitle(record), desktopSnagListDate(record));
}

// The dated key is tried first. A key without a date then matches by title alone, so
// "handover-snag-list" matches snags of that title whatever their list date.
bool snagMatchesListKey(const ProjectActionItem &record, const QString &key) {
    if (key == snagListKeyFor(record)) {
        return true;
    }
    const std::optional<QString> titleKey = snagListKeyForTitle(desktopSnagListTitle(record));
    return titleKey && *titleKey == key;
}

// Gathers by key and not by title, so "Level 2" and "level-2" on one date share a group.
QList<DesktopSnagListGroup> desktopSnagListGroups(const QList<ProjectActionItem> &records) {
    QList<DesktopSnagListGroup> groups;
    // Holds positions in `groups` rather than pointers, since an append can move the elements.
    QHash<QString, qsizetype> byKey;
    for (const ProjectActionItem &record : records) {
        const QString title = desktopSnagListTitle(record);
        const QDate date = desktopSnagListDate(record);
        const QString key = snagListKeyForTitleAndDate(title, date);
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            found = byKey.insert(key, groups.size());
            groups.append(DesktopSnagListGroup{key, title, date, {}});
        }
        DesktopSnagListGroup &group = groups[*found];
        // Spellings can differ under one key, so the record read last decides the title, which the
        // sort of the groups below then uses.
        group.title = title;
        group.date = date;
        group.records.append(record);
    }
    for (DesktopSnagListGroup &group : groups) {
        std::stable_sort(group.records.begin(), group.records.end(), actionPdfSortsBefore);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const DesktopSnagListGroup &a, const DesktopSnagListGroup &b) {
        if (a.date != b.date) {
            return a.date > b.date;
        }
        return a.title < b.title;
    });
    return groups;
}

// A due date that is set but invalid counts as undated. Settling dated against undated first means
// both dates exist once they are compared. References compare as text, so "S-10" comes before
// "S-2".
bool desktopSnagSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b) {
    const bool aDated = a.dueAt && a.dueAt->isValid();
    const bool bDated = b.dueAt && b.dueAt->isValid();
    if (aDated != bDated) {
        return aDated;
    }
    if (aDated && *a.dueAt != *b.dueAt) {
        return *a.dueAt < *b.dueAt;
    }
    return a.displayReference() < b.displayReference();
}

// Compares the numbers, so "S-2" comes before "S-10"; references without digits count as 1.
bool snagNumberSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b) {
    const int left = snagDisplayNumber(a);
    const int right = snagDisplayNumber(b);
    if (left != right) {
        return left < right;
    }
    return a.displayReference() < b.displayReference();
}

QString snagArea(const ProjectActionItem &record) {
    if (const std::optional<QString> activity = text(record.linkedProgrammeActivity)) {
        return *activity;
    }
    // The capture stops at the first character outside letters, digits, space, dot, underscore and
    // hyphen: "Crack in Room 12, north wall" gives "12". The word boundary keeps "Bathroom 2" from
    // matching.
    static const QRegularExpression area(QStringLiteral("\\b(?:room|area|zone)\\s*[:#-]?\\s*([a-z0-9 ._-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString haystack = record.title + QLatin1Char('\n') + record.details.value_or(QString());
    const QRegularExpressionMatch match = area.match(haystack);
    const QString found = match.hasMatch() ? match.captured(1).trimmed() : QString();
    // A match can hold nothing but a space, as in "Area / lobby", and then counts as no area.
    if (found.isEmpty()) {
        return QStringLiteral("Unallocated area");
    }
    return found.size() <= 36 ? found : found.left(36).trimmed();
}

// `photos` must be the whole set to keep: the new meta holds these alone, so an empty list removes
// the stored ones.
ProjectActionItem snagWithTradeCompletionUpdate(const ProjectActionItem &record, const std::optional<QString> &comment,
                                                const QStringList &photos, const Instant &at, const QString &responder,
                                                const QString &signature, bool addJournal) {
    const SnagMeta meta = snagMetaForAction(record);
    QStringList newPhotos;
    for (const QString &photo : photos) {
        const QString trimmed = photo.trimmed();
        if (!trimmed.isEmpty()) {
            newPhotos.append(trimmed);
        }
    }
    const std::optional<QString> newComment = text(comment);
    // Both comparisons read the stored entry from `record`, which stays unchanged while the new
    // journal is built beside it.
    const bool photosChanged = codeUnitText(snagCompletionPhotos(record)) != codeUnitText(newPhotos);
    const bool commentChanged = newComment != snagCompletionComment(record);

    QList<QCborMap> journal;
    // Drops every earlier meta entry, so the one appended at the end is the only one. Entries of
    // other types keep their order.
    for (const QCborMap &entry : record.clientJournal) {
        if (jsonValueText(entry.value(QStringLiteral("type"))) != snagMetaType) {
            journal.append(entry);
        }
    }
    // A change alone isn't enough: removing the photos without giving a comment changes the meta
    // but adds no trade entry.
    if (addJournal && (photosChanged || commentChanged) && (!newPhotos.isEmpty() || newComment)) {
        QCborMap trade;
        trade.insert(QStringLiteral("type"), QStringLiteral("trade"));
        trade.insert(QStringLiteral("status"),
                     newPhotos.isEmpty() ? QStringLiteral("Trade update") : QStringLiteral("Completion update"));
        // The stock comment is reached only with photos, since the condition above demands photos
        // or a comment.
        trade.insert(QStringLiteral("comment"), newComment.value_or(QStringLiteral("Completion photos uploaded.")));
        trade.insert(QStringLiteral("responder"), responder);
        trade.insert(QStringLiteral("signature"), signature);
        trade.insert(QStringLiteral("created_at"), at.toIsoUtc());
        journal.append(trade);
    }
    journal.append(snagMetaJson(meta, newComment, newPhotos));

    ProjectActionItem updated = record.editedCopy();
    // A "Completed" snag that gets a photo goes back to "Open"; with a comment alone it keeps its
    // status.
    if (!newPhotos.isEmpty() && !clientSignedOffSnag(record)) {
        const QString status = record.status.trimmed().toLower();
        if (status == QLatin1String("closed") || status == QLatin1String("complete") ||
            status == QLatin1String("completed") || status == QLatin1String("no action required")) {
            updated.status = QStringLiteral("Open");
        }
    }
    updated.clientJournal = journal;
    updated.updatedAt = Instant::now();
    return updated;
}

QList<ProjectActionItem> snagSelectableDrawingItems(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> drawings;
    for (const ProjectActionItem &record : records) {
        if (isSnagDrawingItem(record) || isSiteSurveyDrawingItem(record)) {
            drawings.append(record);
        }
    }
    return drawings;
}

// Tries the stored picture first, as it needs no drawing from `records`, and goes on to the crop
// when the picture, its marker or its bytes are missing.
std::optional<SnagPlanInset> snagPlanInsetFor(const ProjectActionItem &record, const QList<ProjectActionItem> &records,
                                              std::optional<int> numberOverride, PlanInsetUse use) {
    const SnagMeta meta = snagMetaForAction(record);
    const int number = numberOverride.value_or(snagDisplayNumber(record));
    if (meta.planImage && meta.planMarker) {
        if (const std::optional<QByteArray> bytes = pdfReadyInlineImageBytes(*meta.planImage, 900, 900, 82)) {
            return SnagPlanInset{*bytes, *meta.planMarker,
                                 fallbackText(meta.drawingTitle, QStringLiteral("Plan location")), number};
        }
    }
    // The linked commercial reference takes precedence over the meta's drawing id, the same order
    // as in snagDrawingItemsWithSnapshots.
    const std::optional<QString> drawingKey =
        text(record.linkedCommercialReference) ? text(record.linkedCommercialReference) : meta.drawingId;
    if (!drawingKey || !meta.location) {
        return std::nullopt;
    }
    if (const std::optional<ProjectActionItem> found =
            drawingNamedBy(snagSelectableDrawingItems(records), *drawingKey, DrawingNaming::ByIdentityOrReference)) {
        const ProjectActionItem &drawing = *found;
        // Only the first inline picture is tried: if its bytes can't be had the result is none,
        // even when the drawing holds others.
        const auto image = std::find_if(drawing.photoUrls.cbegin(), drawing.photoUrls.cend(), isInlineImage);
        if (image == drawing.photoUrls.cend()) {
            return std::nullopt;
        }
        const std::optional<QByteArray> bytes = inlineImageBytes(*image);
        if (!bytes) {
            return std::nullopt;
        }
        std::optional<SnagPlanInset> crop = use == PlanInsetUse::Shown ? snagPlanCropForShowing(*bytes, *meta.location)
                                                                       : snagPlanCrop(*bytes, *meta.location);
        if (!crop) {
            return std::nullopt;
        }
        crop->title = fallbackText(meta.drawingTitle, drawing.title);
        crop->number = number;
        return crop;
    }
    return std::nullopt;
}

// Say three snags name a missing "D-7" and the first has no picture. It is skipped without marking
// the key as known, the second supplies the snapshot, and the third finds the key known.
QList<ProjectActionItem> snagDrawingItemsWithSnapshots(const QList<ProjectActionItem> &drawings,
                                                       const QList<ProjectActionItem> &snags) {
    QList<ProjectActionItem> result = drawings;
    QSet<QString> known;
    for (const ProjectActionItem &drawing : drawings) {
        known.insert(drawing.id);
        known.insert(drawing.displayReference());
        for (const QString &creationId : creationIdsOf(drawing)) {
            known.insert(creationId);
        }
    }
    for (const ProjectActionItem &snag : snags) {
        const SnagMeta meta = snagMetaForAction(snag);
        const std::optional<QString> key = text(snag.linkedCommercialReference).has_value()
                                               ? text(snag.linkedCommercialReference)
                                               : text(meta.drawingId);
        if (!key || known.contains(*key)) {
            continue;
        }
        const std::optional<QString> picture =
            text(meta.planFullImage) ? text(meta.planFullImage) : text(meta.planImage);
        if (!picture) {
            continue;
        }
        ProjectActionItem snapshot;
        // Id and reference both take the key the snags use, so a lookup by either finds the
        // snapshot.
        snapshot.id = *key;
        snapshot.reference = *key;
        snapshot.projectId = snag.projectId;
        snapshot.workspaceId = snag.workspaceId;
        snapshot.category = QStringLiteral("Project drawing");
        snapshot.title = fallbackText(meta.drawingTitle, QStringLiteral("Location plan"));
        snapshot.source = QStringLiteral("Client link plan snapshot");
        snapshot.details = QStringLiteral("Stored location plan snapshot for this snag list.");
        snapshot.ownerType = QStringLiteral("Contractor");
        snapshot.status = QStringLiteral("Closed");
        snapshot.priority = QStringLiteral("Green");
        snapshot.riskAllocation = QStringLiteral("No programme risk");
        snapshot.raisedAt = snag.raisedAt;
        snapshot.createdAt = snag.createdAt;
        snapshot.updatedAt = snag.updatedAt;
        // The snapshot's status is "Closed", so it gets a closing time even when the snag has
        // none: the snag's last update.
        snapshot.closedAt = snag.closedAt ? snag.closedAt : std::optional<Instant>(snag.updatedAt);
        snapshot.delayDaysClaimed = 0;
        snapshot.delayDaysAgreed = 0;
        snapshot.costImpact = QCborValue(qint64(0));
        snapshot.requiresClientResponse = false;
        snapshot.photoUrls = {*picture};
        snapshot.clientStatus = QStringLiteral("Pending");
        snapshot.tags = {QStringLiteral("project-drawing"), QStringLiteral("snag-drawing"),
                         QStringLiteral("client-plan-snapshot")};
        result.append(snapshot);
        known.insert(*key);
    }
    return result;
}

} // namespace pellorin::records
