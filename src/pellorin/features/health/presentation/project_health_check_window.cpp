/*
 * Builds a health check page with the given phase as its default stage and hands it, without a
 * parent, to showPageWindow, finishing when that call does.
 */
#include "features/health/presentation/project_health_check_window.h"

#include "features/health/presentation/project_health_check_page.h"
#include "shared/kit/page_window.h"

#include <utility>

namespace pellorin::health {

QCoro::Task<> openProjectHealthCheckWindow(QWidget *context, QString projectId, int phase) {
    co_await showPageWindow(context, new ProjectHealthCheckPage(std::move(projectId), phase),
                            QStringLiteral("projectHealthCheckWindow"), QStringLiteral("Project Health Check"));
}

} // namespace pellorin::health
