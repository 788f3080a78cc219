/*
 * Cuts a JPEG out of a drawing around a snag's location and stores it with its marker in the
 * snag's journal, so the snag carries its own plan picture. mobileSnagWithPlanSnapshot finds the
 * drawing, mobileSnagPlanSnapshot picks its picture and prepareMobileSnagPlanSnapshot crops it;
 * when no snapshot results, the snag comes back unchanged. prepareLocationPlan stands apart and
 * reads a picture's bytes and aspect ratio.
 */
#include "model/records/domain/snag_plan_snapshot.h"

#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_values.h"

#include <QBuffer>
#include <QImageReader>

namespace pellorin::site {
namespace {

// The crop is stored as base64 text inside the snag, which adds a third to its size: 30,000 bytes
// become 40,000 characters. Higher quality or larger sides make the records grow accordingly.
records::PlanCropSettings siteSnapshotSettings() {
    records::PlanCropSettings settings;
    settings.windowFraction = 0.42;
    settings.minimumWidth = 180;
    settings.minimumHeight = 160;
    settings.maximumSide = 720;
    settings.jpegQuality = 68;
    settings.linearResize = true;
    return settings;
}

std::optional<QString> firstInlinePicture(const ProjectActionItem &drawing) {
    for (const QString &photo : drawing.photoUrls) {
        if (photo.trimmed().startsWith(QLatin1String("data:image/"))) {
            return photo;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<MobileSnagPlanSnapshot> prepareMobileSnagPlanSnapshot(const QString &imageText, const QPointF &location) {
    const std::optional<QByteArray> bytes = bytesFromImageSource(imageText);
    if (!bytes) {
        return std::nullopt;
    }
    const QImage image = records::decodeUprightImage(*bytes);
    const std::optional<records::SnagPlanInset> cut = records::cutPlanCrop(image, location, siteSnapshotSettings());
    if (!cut) {
        return std::nullopt;
    }
    // The marker is taken from the cut, because `location` refers to the whole drawing and not to
    // the crop.
    return MobileSnagPlanSnapshot{
        QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(cut->imageBytes.toBase64()), cut->marker};
}

std::optional<MobileSnagPlanSnapshot> mobileSnagPlanSnapshot(const std::optional<ProjectActionItem> &drawing,
                                                             const std::optional<QPointF> &location) {
    if (!drawing || !location) {
        return std::nullopt;
    }
    const std::optional<QString> picture = firstInlinePicture(*drawing);
    if (!picture) {
        return std::nullopt;
    }
    return prepareMobileSnagPlanSnapshot(*picture, *location);
}

ProjectActionItem mobileSnagWithPlanSnapshot(const ProjectActionItem &snag, const QList<ProjectActionItem> &records,
                                             const Instant &now) {
    const records::MobileSnagMeta meta = records::snagMetaFor(snag);
    // A snag that already has picture and marker is returned as it is, so a second call neither
    // cuts again nor moves updatedAt.
    if (meta.planImage && meta.planMarker) {
        return snag;
    }
    const std::optional<QString> drawingId = records::heldDrawingId(snag);
    if (!drawingId || !meta.location) {
        return snag;
    }
    QList<ProjectActionItem> drawings;
    for (const ProjectActionItem &record : records) {
        if (records::isDrawingItem(record)) {
            drawings.append(record);
        }
    }
    const std::optional<ProjectActionItem> drawing =
        records::drawingNamedBy(drawings, *drawingId, records::DrawingNaming::ByIdentityOrReference);
    const std::optional<MobileSnagPlanSnapshot> snapshot = mobileSnagPlanSnapshot(drawing, meta.location);
    // A snapshot exists only if a drawing was found, which the use of drawing->title below relies
    // on.
    if (!snapshot) {
        return snag;
    }
    // Old meta entries are left out and the rebuilt one goes in last, so the journal ends with a
    // single meta entry.
    QList<QCborMap> journal;
    for (const QCborMap &entry : snag.clientJournal) {
        const QCborValue type = entry.value(QStringLiteral("type"));
        if (!(type.isString() && type.toString() == QLatin1String("snag-meta"))) {
            journal.append(entry);
        }
    }
    records::MobileSnagMeta rebuilt = meta;
    rebuilt.drawingId = drawingId;
    rebuilt.drawingTitle = records::fallbackText(meta.drawingTitle, drawing->title);
    rebuilt.planImage = snapshot->planImage;
    rebuilt.planMarker = snapshot->marker;
    journal.append(rebuilt.toJson());
    ProjectActionItem updated = snag.editedCopy();
    updated.clientJournal = journal;
    updated.updatedAt = now;
    return updated;
}

LocationPlan prepareLocationPlan(const QString &imageText) {
    LocationPlan plan;
    plan.bytes = bytesFromImageSource(imageText);
    if (!plan.bytes) {
        return plan;
    }
    QBuffer buffer;
    buffer.setData(*plan.bytes);
    QImageReader reader(&buffer);
    // Must be set before read(), so that a picture stored as 4000 x 3000 with a quarter-turn flag
    // is measured upright, as 3000 x 4000.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull() && image.height() > 0) {
        // The cast avoids integer division: 3000 / 4000 gives 0.75 and not 0. If the picture can't
        // be decoded, the bytes are still returned and the ratio keeps its initial value.
        plan.aspectRatio = double(image.width()) / image.height();
    }
    return plan;
}

} // namespace pellorin::site
