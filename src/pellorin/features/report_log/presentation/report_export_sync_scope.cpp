#include "features/report_log/presentation/report_export_sync_scope.h"

#include "async/detach.h"
#include "core/session/active_workspace.h"
#include "core/theme/metrics.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_log_logging.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/kit/scope_child.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace pellorin::report_log {

ReportExportSyncScope::ReportExportSyncScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    setChild(child);
    BackgroundSync::registerRefresher(this, [this] { return refresh(); });
}

ReportExportSyncScope::~ReportExportSyncScope() { BackgroundSync::remove(this); }

void ReportExportSyncScope::setChild(QWidget *child) { replaceScopeChild(this, m_child, child); }

QCoro::Task<> ReportExportSyncScope::refresh() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    // Read once, not followed: a workspace chosen later is served by the next refresh.
    const auto workspace = container->read(activeWorkspaceProvider);
    const auto *value = workspace.valuePtr();
    if (!value || !*value || (*value)->id.isEmpty()) {
        co_return;
    }
    // Not waited for: the other refreshers go on at once, and a run's failure ends only that run.
    async::detach(syncPendingPdfReportExports(container->read(reportExportRemoteProvider), (*value)->id),
                  QCoreApplication::instance(), lcReportLog);
}

} // namespace pellorin::report_log
