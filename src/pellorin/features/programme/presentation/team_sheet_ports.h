#pragma once

#include "core/ports/port.h"
#include "features/programme/domain/team_sheet_pdf_records.h"

#include <QCoroTask>

#include <functional>

namespace pellorin {

// Saves the Team Plan PDF of a week (the document built elsewhere from these records).
using TeamSheetPdfSharer = std::function<QCoro::Task<>(TeamSheetPdfDocument)>;
inline const Port<TeamSheetPdfSharer> teamSheetPdfPort = declarePort<TeamSheetPdfSharer>("teamSheetPdfPort");

// Told after a Team Plan publication, which sends notices: the notices the app holds are read again.
using TeamPlanPublishedHook = std::function<void(state::ProviderContainer &)>;
inline const Port<TeamPlanPublishedHook> teamPlanPublishedPort =
    declarePort<TeamPlanPublishedHook>("teamPlanPublishedPort");

} // namespace pellorin
