#pragma once

#include "model/programme/domain/resource_plan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin {

// The records the weekly resource plan PDF is drawn from: the same people and weeks as the screen,
// one cell per person and week.

struct ResourcePlanPdfCell {
    QString label;            // printed when the person is not on leave
    QStringList projectNames; // the week's projects, by start only
    bool onLeave = false;
    bool clash = false;     // a site-manager date clash
    QStringList coverNames; // who covers the week's own leave, distinct, first seen first
    bool operator==(const ResourcePlanPdfCell &) const = default;
};

struct ResourcePlanPdfRow {
    QString name;
    QList<ResourcePlanPdfCell> cells; // one per week, in week order
    bool operator==(const ResourcePlanPdfRow &) const = default;
};

// The label is the project count, or on leave "AL!" (projects and leave nobody covers), "AL - " and
// the count, or "AL" without projects.
QList<ResourcePlanPdfRow> resourcePlanPdfRows(const QList<ResourcePersonLoad> &loads, ResourceRole role);

} // namespace pellorin
