/*
 * Builds the list of open account deletion requests and carries a status change from a row's menu
 * to the repository. A row only emits statusChosen with its request and the picked value; the
 * panel receives it and starts changeStatus() as a detached coroutine. That coroutine asks for
 * confirmation, writes through the repository read from the provider container, and reports the
 * outcome on the window. It suspends twice, at the dialog and at the write, so it checks after
 * each wait that the widgets it needs still exist.
 */
#include "features/admin/presentation/admin_deletion_requests_panel.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/domain/deletion_workflow.h"
#include "features/admin/presentation/admin_panel_kit.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_theme.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace {

const QString completedWarning =
    QStringLiteral("Only mark this completed after the authentication account and applicable personal data have "
                   "actually been deleted, while retaining only records required by law or shared project "
                   "obligations.");

class RequestFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PortalTheme::divider(this), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1 px pen on whole pixels: in a 200 wide frame the line
        // runs from 0.5 to 199.5 and so covers the first and last pixel columns instead of being
        // half clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius::card, radius::card);
    }
};

// Shown in the machine's own time zone: 23:30 UTC on 1 July reads 00:30 on 2 July under UK summer
// time. A request without a time still gets a text, so the detail line never ends in a bare
// separator.
QString requestedText(const std::optional<QDateTime> &at) {
    return at ? formatDateTimePattern(at->toLocalTime(), u"dd MMM yyyy, HH:mm") : QStringLiteral("Date unavailable");
}

} // namespace

AdminDeletionRequestRow::AdminDeletionRequestRow(AdminDeletionRequest request, QWidget *parent)
    : QWidget(parent), m_request(std::move(request)) {
    // Built once and kept, so that detailText() returns the full string independently of how the
    // label displays it.
    m_detail = deletion_workflow::scopeLabel(m_request.requestScope) + QStringLiteral(" · ") +
               requestedText(m_request.requestedAt);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *frame = new RequestFrame;
    outer->addWidget(frame);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(insets::card);
    line->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(elidedLine(m_request.requesterEmail, 11, QFont::Bold, QStringLiteral("primary")));
    texts->addWidget(elidedLine(m_detail, 9, QFont::Normal, QStringLiteral("muted")));
    line->addLayout(texts, 1);

    m_chip = new QToolButton;
    m_chip->setText(deletion_workflow::labelOf(m_request.status));
    m_chip->setToolTip(QStringLiteral("Update deletion workflow"));
    m_chip->setPopupMode(QToolButton::InstantPopup);
    m_chip->setCursor(Qt::PointingHandCursor);
    const QColor red(adminpalette::red);
    m_chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: rgba(%2, %3, %4, 0.14); "
                                         "border: none; border-radius: 12px; padding: 4px 10px; font-weight: bold; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(red.name())
                              .arg(red.red())
                              .arg(red.green())
                              .arg(red.blue()));
    // setMenu() does not take ownership, so the chip is made the menu's parent and deletes it with
    // itself.
    auto *menu = new QMenu(m_chip);
    for (const deletion_workflow::Status &status : deletion_workflow::statuses()) {
        QAction *action = menu->addAction(status.label);
        action->setData(status.value);
        // The value is captured by copy because the loop's reference ends with the iteration,
        // while the action can fire for as long as the row lives.
        connect(action, &QAction::triggered, this,
                [this, value = status.value] { Q_EMIT statusChosen(m_request, value); });
    }
    m_chip->setMenu(menu);
    line->addWidget(m_chip, 0, Qt::AlignVCenter);
}

AdminDeletionRequestsPanel::AdminDeletionRequestsPanel(const AdminDashboardSummary &summary, QWidget *parent)
    : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    for (const AdminDeletionRequest &request : summary.deletionRequests) {
        // Closed requests are skipped before the limit is counted. With 12 requests of which 3 are
        // closed, 9 are open and the first 8 of those get a row, in the summary's order.
        if (!request.isOpen()) {
            continue;
        }
        auto *row = new AdminDeletionRequestRow(request);
        connect(row, &AdminDeletionRequestRow::statusChosen, this,
                [this](const AdminDeletionRequest &chosen, const QString &status) {
                    async::detach(changeStatus(chosen, status), this, lcAdmin);
                });
        m_rows.append(row);
        column->addWidget(row);
        if (m_rows.size() == mostShown) {
            break;
        }
    }
    // Also reached when the summary has requests but every one of them is closed.
    if (m_rows.isEmpty()) {
        column->addWidget(emptyLine(QStringLiteral("No open account deletion requests.")));
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new AdminPanel(QStringLiteral("person_off"), QStringLiteral("Account deletion requests"),
                                    QStringLiteral("Verify the requester, complete the deletion and record the outcome "
                                                   "within 30 days."),
                                    body, QColor(adminpalette::red)));
}

// The request and status are taken by value: the coroutine outlives the signal that started it,
// and references to the signal's arguments could dangle after the first wait.
QCoro::Task<> AdminDeletionRequestsPanel::changeStatus(AdminDeletionRequest request, QString status) {
    QPointer<AdminDeletionRequestsPanel> self(this);
    if (status == request.status) {
        co_return;
    }
    // Looked up before the first wait and held weakly, since the scope as well as the panel may go
    // while the dialog is open.
    QPointer<state::ProviderContainer> scope(state::providerContainerOf(this));
    // Completion gets its own title and the long warning; the other statuses share a short
    // question naming the new label.
    const bool completing = status == QLatin1String("completed");
    const QString title = completing ? QStringLiteral("Confirm deletion completed") : QStringLiteral("Update request");
    const QString text = completing ? completedWarning
                                    : QStringLiteral("Change this request to ") + deletion_workflow::labelOf(status) +
                                          QStringLiteral("?");
    QWidget *over = window();
    const bool confirmed = co_await confirmAction(over, title, text, QStringLiteral("Confirm"));
    if (!confirmed || !self || !scope) {
        co_return;
    }
    QWidget *messages = self->window();
    QPointer<QWidget> messageScreen(messages);
    try {
        std::shared_ptr<AdminDashboardRepository> repository = scope->read(adminDashboardRepositoryProvider);
        // Thrown inside the try so that a lacking backend is reported through the same message as
        // a failed write.
        if (!repository) {
            throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
        }
        co_await repository->updateAccountDeletionRequestStatus(request.id, status);
    } catch (...) {
        const QString message = QStringLiteral("Could not update request: ") + failureMessage(std::current_exception());
        if (self && messageScreen) {
            showTransientMessage(messageScreen, message);
        }
        co_return;
    }
    // The panel is rebuilt from the reloaded summary; the window keeps the notice.
    if (self && messageScreen) {
        showTransientMessage(messageScreen, QStringLiteral("Deletion request updated."));
    }
}

} // namespace pellorin::admin
