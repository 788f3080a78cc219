/*
 * Reads one JSON row into a value, leaving texts and the route to shared parsers.
 */
#include "model/records/domain/preconstruction_route_row.h"

#include "core/values/json_value_text.h"

namespace pellorin {

PreconstructionRouteRow PreconstructionRouteRow::fromRow(const QJsonObject &row) {
    PreconstructionRouteRow read;
    read.id = jsonValueText(row.value(QLatin1String("id")));
    read.route = procurementroute::fromJson(row.value(QLatin1String("procurement_route")));
    // Only a JSON true counts; a missing key, a number or the text "true" reads as false.
    read.contractorDesign = row.value(QLatin1String("contractor_design")).toBool(false);
    read.planningProjectId = trimmedJsonText(row.value(QLatin1String("planning_project_id")));
    read.status = trimmedJsonText(row.value(QLatin1String("status")));
    return read;
}

} // namespace pellorin
