#pragma once

#include "model/projects/domain/procurement_route.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// The procurement route of a lead or tender as the design card shows it, read once from its row. A
// lead has no planning project nor tender status: both are none for it.
struct PreconstructionRouteRow {
    QString id;
    ProcurementRoute route = ProcurementRoute::unconfirmed;
    bool contractorDesign = false;
    std::optional<QString> planningProjectId;
    std::optional<QString> status;

    // From a row with "id", "procurement_route" (a lead's workflow route under that name),
    // "contractor_design" and for a tender "planning_project_id" and "status"; blank texts are none
    // and an unknown route reads unconfirmed.
    static PreconstructionRouteRow fromRow(const QJsonObject &row);

    bool operator==(const PreconstructionRouteRow &) const = default;
};

} // namespace pellorin
