#pragma once

#include "features/admin/domain/accounting_report.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace pellorin::admin {

class AdminDashboardRemote;

inline constexpr std::chrono::milliseconds accountingReportLimit{35000};

// Asks the backend's report function for the period (two "yyyy-MM-dd" days, both included) and reads
// its answer. Fails with the answer's `error` text when it carries one (a refusal's included), with
// the backend's error when no answer came within 35 s, and as AdminAccountingReport::fromJson does
// when the answer does not read.
QCoro::Task<AdminAccountingReport> loadAdminAccountingReport(std::shared_ptr<AdminDashboardRemote> remote, QString from,
                                                             QString to);

} // namespace pellorin::admin
