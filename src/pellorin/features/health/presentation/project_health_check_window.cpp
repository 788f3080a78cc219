#include "features/health/presentation/project_health_check_window.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/health/presentation/project_health_check_page.h"

#include <QDialog>
#include <QVBoxLayout>

namespace pellorin::health {

QCoro::Task<> openProjectHealthCheckWindow(QWidget *context, QString projectId, int phase) {
    QWidget *top = context ? context->window() : nullptr;
    auto *frame = new QDialog(top);
    frame->setObjectName(QStringLiteral("projectHealthCheckWindow"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(QStringLiteral("Project Health Check"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new ProjectHealthCheckPage(std::move(projectId), phase));
    if (top) {
        frame->setGeometry(top->geometry());
    }
    DialogResult finished(frame);
    frame->open();
    co_await finished;
}

} // namespace pellorin::health
