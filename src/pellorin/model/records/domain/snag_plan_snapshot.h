#pragma once

#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace pellorin::site {

// A small JPEG of the drawing around a snag's pin, kept in its "snag-meta" entry so readers need
// not decode the whole drawing: 42 % of each side (at least 180 × 160 pixels or the whole side),
// the longer side at most 720 pixels, JPEG quality 68.
struct MobileSnagPlanSnapshot {
    QString planImage; // "data:image/jpeg;base64,..."
    QPointF marker;    // the pin inside the snapshot, 0..1
};

// The snapshot of the drawing's first inline picture around `location`; none without a drawing, a
// location or a picture that decodes.
std::optional<MobileSnagPlanSnapshot> mobileSnagPlanSnapshot(const std::optional<ProjectActionItem> &drawing,
                                                             const std::optional<QPointF> &location);
// The same from the picture's text alone, for a worker thread: it touches no shared cache.
std::optional<MobileSnagPlanSnapshot> prepareMobileSnagPlanSnapshot(const QString &imageText, const QPointF &location);

// The snag with a snapshot embedded in a rewritten "snag-meta" entry, or the snag unchanged when it
// already has one, has no drawing or pin, or its drawing (found among the records by id, creation
// id or display reference) gives no snapshot.
ProjectActionItem mobileSnagWithPlanSnapshot(const ProjectActionItem &snag, const QList<ProjectActionItem> &records,
                                             const Instant &now = Instant::now());

// What the pin sheet shows: the picture's bytes (none when the text is not base64) and its aspect
// ratio (1.6 when the bytes are not a picture).
struct LocationPlan {
    std::optional<QByteArray> bytes;
    double aspectRatio = 1.6;
};
LocationPlan prepareLocationPlan(const QString &imageText);

} // namespace pellorin::site
