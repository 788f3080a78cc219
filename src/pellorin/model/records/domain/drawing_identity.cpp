/*
 * Matches the drawing id held by a snag or survey item against drawing records. That id comes from
 * the link column or from the last meta entry in the client journal, and blank text counts as no
 * id in either place. A match by identity covers the drawing's id and its creation ids; the
 * display reference is a weaker match that a caller has to ask for.
 */
#include "model/records/domain/drawing_identity.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"

namespace pellorin::records {
namespace {

// Trimming serves only the blank test: " D1 " comes back with its spaces, and so does not name a
// drawing whose id is "D1".
std::optional<QString> nonBlankDrawingId(const QString &value) {
    if (value.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value;
}

// The drawing id of the record's last meta entry as stored.
std::optional<QString> metaDrawingId(const ProjectActionItem &record) {
    const QString type = isSnagItem(record) ? QStringLiteral("snag-meta") : QStringLiteral("site-survey-meta");
    const std::optional<QCborMap> entry = lastJournalEntry(record, type);
    if (!entry) {
        return std::nullopt;
    }
    return nonBlankDrawingId(jsonValueText(entry->value(QStringLiteral("drawing_id"))));
}

bool namedByIdentity(const ProjectActionItem &drawing, const QString &drawingId) {
    return drawing.id == drawingId || creationIdsOf(drawing).contains(drawingId);
}

} // namespace

bool drawingIdNames(const ProjectActionItem &drawing, const QString &drawingId, DrawingNaming naming) {
    if (drawingId.trimmed().isEmpty()) {
        return false;
    }
    if (namedByIdentity(drawing, drawingId)) {
        return true;
    }
    return naming == DrawingNaming::ByIdentityOrReference && drawing.displayReference() == drawingId;
}

std::optional<ProjectActionItem> drawingNamedBy(const QList<ProjectActionItem> &drawings, const QString &drawingId,
                                                DrawingNaming naming) {
    if (drawingId.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Identity is tried over the whole list before any reference. With drawing A (reference "D2")
    // ahead of drawing B (id "D2"), looking up "D2" gives B; a single combined loop would give A.
    for (const ProjectActionItem &drawing : drawings) {
        if (namedByIdentity(drawing, drawingId)) {
            return drawing;
        }
    }
    if (naming == DrawingNaming::ByIdentityOrReference) {
        for (const ProjectActionItem &drawing : drawings) {
            if (drawing.displayReference() == drawingId) {
                return drawing;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> heldDrawingId(const ProjectActionItem &record) {
    if (record.linkedCommercialReference) {
        if (const std::optional<QString> linked = nonBlankDrawingId(*record.linkedCommercialReference)) {
            return linked;
        }
    }
    return metaDrawingId(record);
}

// Each pointer is tested on its own, so a link that names another drawing does not stop the meta
// entry from matching. heldDrawingId differs: it settles on the first pointer that is not blank.
bool recordPinnedOnDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing) {
    if (record.linkedCommercialReference &&
        drawingIdNames(drawing, *record.linkedCommercialReference, DrawingNaming::ByIdentity)) {
        return true;
    }
    const std::optional<QString> fromMeta = metaDrawingId(record);
    return fromMeta && drawingIdNames(drawing, *fromMeta, DrawingNaming::ByIdentity);
}

} // namespace pellorin::records
