#pragma once

#include "core/backend/accounts_backend.h"
#include "features/reports/data/progress_report_snapshot.h"
#include "model/programme/data/company_programme_providers.h"

#include <memory>

namespace pellorin::reports {

// The programme position of a report as the master programme shows it (an unset report time is
// left out).
MasterProgrammeReportSnapshot masterProgrammeReportSnapshot(const ProgressReportSnapshot &snapshot);

// The master programme's reader of each project's last issued progress report, over the report
// drafts of `backend`; without a backend it reads nothing.
MasterProgrammeReportReader progressReportSnapshotReader(std::shared_ptr<AccountsBackend> backend);

} // namespace pellorin::reports
