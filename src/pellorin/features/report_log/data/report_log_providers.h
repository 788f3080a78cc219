#pragma once

#include "core/ports/port.h"
#include "features/report_log/data/report_export_remote.h"

#include <memory>

namespace pellorin {

// The backend the report export log uploads to and reads from: the app's client, bound in the
// composition root (none when the app runs without a backend); tests bind a fake.
inline const Port<std::shared_ptr<ReportExportRemote>> reportExportRemotePort =
    declarePort<std::shared_ptr<ReportExportRemote>>("reportExportRemotePort");

} // namespace pellorin
