#pragma once

#include "core/session/backend_client_provider.h"
#include "model/report_log/data/report_export_remote.h"
#include "state/container.h"
#include "state/provider.h"
#include "state/ref.h"

#include <memory>

namespace pellorin {

// The backend the report export log uploads to and reads from: the app's client (none when the app
// runs without a backend, and the log is then this computer's alone). Tests override it with a fake.
inline const state::Provider<std::shared_ptr<ReportExportRemote>> reportExportRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ReportExportRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientReportExportRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("reportExportRemoteProvider")};

// The remote of `container` for the log's calls; none without a container (the log is then this
// computer's alone).
inline std::shared_ptr<ReportExportRemote> reportExportRemoteOf(state::ProviderContainer *container) {
    return container ? container->read(reportExportRemoteProvider) : nullptr;
}

} // namespace pellorin
