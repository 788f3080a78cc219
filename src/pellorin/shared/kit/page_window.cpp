/*
 * Wraps a page in a dialog that takes over the provider container found at the context, then waits
 * until that dialog finishes. Without a context, the dialog has no parent, container or preset
 * geometry.
 */
#include "shared/kit/page_window.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "state/provider_scope.h"

#include <QDialog>
#include <QVBoxLayout>

#include <utility>

namespace pellorin {

QCoro::Task<> showPageWindow(QWidget *context, QWidget *page, QString objectName, QString title) {
    QWidget *top = context ? context->window() : nullptr;
    auto *frame = new QDialog(top);
    frame->setObjectName(std::move(objectName));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(std::move(title));
    if (state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr) {
        state::attachProviderContainer(frame, container);
    }
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(insets::flush);
    // The layout reparents the page to the dialog, so deleting the dialog on close deletes the
    // page too.
    layout->addWidget(page);
    if (top) {
        frame->setGeometry(top->geometry());
    }
    DialogResult finished(frame);
    frame->open();
    co_await finished;
}

} // namespace pellorin
