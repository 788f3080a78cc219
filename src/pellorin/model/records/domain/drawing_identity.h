#pragma once

#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::records {

// How a snag or a site survey item names the drawing it is pinned on. The drawing id it holds was
// taken when the pin was placed, perhaps while the drawing existed only on this device: the stored
// row then has the id the backend gave it and keeps the id it was created under in its
// "offline-write:create:" tag. Some readers also accept the drawing's display reference, which
// desktop uploads and older records hold instead of an id.
enum class DrawingNaming {
    ByIdentity,            // the drawing's id or one of its creation ids
    ByIdentityOrReference, // those, or its display reference
};

// Whether `drawingId` names `drawing`. Texts are compared exactly; a blank id names nothing.
bool drawingIdNames(const ProjectActionItem &drawing, const QString &drawingId, DrawingNaming naming);

// The drawing among `drawings` that `drawingId` names: the first named by identity, else (when
// accepted) the first named by display reference, so a reference that happens to equal another
// drawing's id never wins over that drawing.
std::optional<ProjectActionItem> drawingNamedBy(const QList<ProjectActionItem> &drawings, const QString &drawingId,
                                                DrawingNaming naming);

// The drawing id a snag or survey item holds: its linked_commercial_reference when not blank, else
// the drawing id of its last "snag-meta" (a snag) or "site-survey-meta" (anything else) entry, as
// stored; none when neither holds one.
std::optional<QString> heldDrawingId(const ProjectActionItem &record);

// Whether either of the record's drawing pointers (linked_commercial_reference, or the drawing id of
// its last meta entry) names the drawing by identity.
bool recordPinnedOnDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing);

} // namespace pellorin::records
