#pragma once

#include "model/projects/domain/procurement_route.h"

#include <QJsonObject>
#include <QList>

namespace pellorin::health {

// The built-in suggested checklists a project's health check starts from, one per confirmed
// procurement route, built from fixed tables compiled into the app each time they are asked for.
// Both come from one shared list; the design-and-build one adds design-stage checks, rewords and
// re-stages part of the shared list and orders everything by a fixed key sequence. Entries are
// normalised check entries.

// The standard of a route: traditional entries grouped by stage in list order, design-and-build
// entries by stage and sequence; empty for the unconfirmed route.
QList<QJsonObject> healthStandard(ProcurementRoute route);

// The design-and-build conversion of the combined list: reworded and re-staged entries, the
// design-and-build additions, every entry given its sequence (-1 for a key outside the fixed
// order) and the list sorted by stage, then sequence.
QList<QJsonObject> designBuildHealthStandard(const QList<QJsonObject> &entries);

} // namespace pellorin::health
