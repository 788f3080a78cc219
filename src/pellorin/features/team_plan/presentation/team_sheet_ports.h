#pragma once

#include "core/ports/port.h"
#include "model/programme/domain/team_sheet_pdf_records.h"

#include <QCoroTask>
#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace pellorin::team_plan {

// Saves the Team Plan PDF of a week (the document built elsewhere from these records).
using TeamSheetPdfSharer = std::function<QCoro::Task<bool>(TeamSheetPdfDocument)>;
inline const Port<TeamSheetPdfSharer> teamSheetPdfPort = declarePort<TeamSheetPdfSharer>("teamSheetPdfPort");

// A project's labour allowance (trade -> people) in the week of a Monday, read from its labour model.
using TeamSheetAllowanceReader = std::function<QMap<QString, int>(QDate)>;
// Follows the labour model of a project for `owner`: `onChange` gets a reader at once (the blank
// model's until the model has loaded) and a new one whenever the model changes.
using TeamSheetLabourAllowances =
    std::function<state::Subscription(state::ProviderContainer &, QObject *owner, QString projectId,
                                      std::function<void(TeamSheetAllowanceReader)> onChange)>;
inline const Port<TeamSheetLabourAllowances> teamSheetLabourAllowancesPort =
    declarePort<TeamSheetLabourAllowances>("teamSheetLabourAllowancesPort");

} // namespace pellorin::team_plan
