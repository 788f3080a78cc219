#pragma once

#include "core/session/backend_client_provider.h"
#include "features/reports/data/progress_report_draft_storage_shared.h"
#include "state/provider.h"
#include "state/ref.h"

#include <memory>

namespace pellorin::reports {

// The progress report drafts over the current backend client; none without one.
inline const state::Provider<std::shared_ptr<ProgressReportDraftStorage>> progressReportDraftStorageProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<ProgressReportDraftStorage>(backend)
                       : std::shared_ptr<ProgressReportDraftStorage>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("progressReportDraftStorageProvider")};

} // namespace pellorin::reports
