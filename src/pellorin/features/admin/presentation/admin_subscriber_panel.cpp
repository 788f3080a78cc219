#include "features/admin/presentation/admin_subscriber_panel.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/domain/subscriber_list.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/dashboard/data/dashboard_page_data.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_theme.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace {

// Notices go on the window: the panel is rebuilt when the summary reloads, the window stays.
void notify(QWidget *panel, const QString &text) {
    if (panel && panel->isVisible()) {
        showTransientMessage(panel->window(), text);
    }
}

void reloadSummary(QWidget *panel) {
    if (state::ProviderContainer *container = state::providerContainerOf(panel)) {
        container->invalidate(adminDashboardSummaryProvider);
    }
}

class RowFrame : public QWidget {
public:
    RowFrame() { setAttribute(Qt::WA_StyledBackground, true); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PortalTheme::divider(this), 1));
        painter.setBrush(PortalTheme::softSurface(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius::card, radius::card);
    }
};

} // namespace

AdminSubscriberRowActions::AdminSubscriberRowActions(AdminSubscriberRow row, AppNavigation *navigation, QWidget *parent)
    : QWidget(parent), m_row(std::move(row)), m_navigation(navigation) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    const bool hasEmail = !m_row.firstAdminEmail.value_or(QString()).trimmed().isEmpty();
    m_view = symbolButton(QStringLiteral("visibility"), QStringLiteral("View dashboard"));
    m_email = symbolButton(QStringLiteral("mail"),
                           hasEmail ? QStringLiteral("Send secure setup email")
                                    : QStringLiteral("Add the first admin email before sending setup"));
    m_email->setEnabled(hasEmail);
    m_manage = symbolButton(QStringLiteral("edit"), QStringLiteral("Manage company"));
    m_delete = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete company"));
    for (QToolButton *button : {m_view, m_email, m_manage, m_delete}) {
        layout->addWidget(button);
    }
    connect(m_view, &QToolButton::clicked, this, [this] { viewDashboard(); });
    connect(m_email, &QToolButton::clicked, this, [this] { async::detach(sendSetupEmail(), this, lcAdmin); });
    connect(m_manage, &QToolButton::clicked, this, [this] { async::detach(manageCompany(), this, lcAdmin); });
    connect(m_delete, &QToolButton::clicked, this, [this] { async::detach(deleteCompany(), this, lcAdmin); });
}

AppNavigation *AdminSubscriberRowActions::navigation() const {
    return m_navigation ? m_navigation : AppNavigation::current();
}

void AdminSubscriberRowActions::viewDashboard() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    AppNavigation *nav = navigation();
    if (!container || !nav) {
        return;
    }
    // The id first: the route table lets a platform administrator leave the portal only in support view.
    enterDashboardSupportView(*container, m_row.workspaceId);
    nav->go(QStringLiteral("/dashboard"));
}

QCoro::Task<> AdminSubscriberRowActions::sendSetupEmail() {
    QPointer<AdminSubscriberRowActions> self(this);
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope(container);
    const AdminSubscriberRow row = m_row;
    try {
        std::shared_ptr<AdminDashboardRepository> repository = container->read(adminDashboardRepositoryProvider);
        if (!repository) {
            throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
        }
        co_await repository->sendSubscriberAdminInvite(row);
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        notify(self,
               QStringLiteral("Setup email sent to ") + row.firstAdminEmail.value_or(QString()) + QStringLiteral("."));
    }
    if (scope) {
        scope->invalidate(adminDashboardSummaryProvider);
    }
}

QCoro::Task<> AdminSubscriberRowActions::manageCompany() {
    QPointer<AdminSubscriberRowActions> self(this);
    QPointer<state::ProviderContainer> scope(state::providerContainerOf(this));
    std::optional<bool> saved;
    try {
        saved = co_await showEditSubscriberDialog(this, m_row);
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (saved == std::optional<bool>(true) && scope) {
        scope->invalidate(adminDashboardSummaryProvider);
    }
}

QCoro::Task<> AdminSubscriberRowActions::deleteCompany() {
    QPointer<AdminSubscriberRowActions> self(this);
    QPointer<state::ProviderContainer> scope(state::providerContainerOf(this));
    const QString text = QStringLiteral("This will remove ") + m_row.companyName +
                         QStringLiteral(" and its linked projects, team and records. Use this only for test or "
                                        "wrongly-created companies.");
    const bool confirmed =
        co_await confirmAction(window(), QStringLiteral("Delete company?"), text, QStringLiteral("Delete"), true);
    if (!confirmed || !self || !scope) {
        co_return;
    }
    const QString workspaceId = m_row.workspaceId;
    try {
        std::shared_ptr<AdminDashboardRepository> repository = scope->read(adminDashboardRepositoryProvider);
        if (!repository) {
            throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
        }
        co_await repository->deleteSubscriberCompany(workspaceId);
    } catch (...) {
        if (self) {
            notify(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (scope) {
        scope->invalidate(adminDashboardSummaryProvider);
    }
}

AdminSubscriberRowTile::AdminSubscriberRowTile(const AdminSubscriberRow &row, AppNavigation *navigation,
                                               QWidget *parent)
    : QWidget(parent), m_workspaceId(row.workspaceId) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *frame = new RowFrame;
    outer->addWidget(frame);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(insets::card);
    line->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(elidedLine(row.companyName, 11, QFont::Bold, QStringLiteral("primary")));
    texts->addWidget(elidedLine(QString::number(row.memberCount) + QStringLiteral(" users · ") +
                                    QString::number(row.projectCount) + QStringLiteral(" projects"),
                                10, QFont::Normal, QStringLiteral("muted")));
    const QString contact = subscriberlist::billingContactSummary(row);
    if (!contact.isEmpty()) {
        m_contact = elidedLine(contact, 10, QFont::Normal, QStringLiteral("muted"));
        texts->addWidget(m_contact);
    }
    line->addLayout(texts, 1);
    m_actions = new AdminSubscriberRowActions(row, navigation);
    line->addWidget(m_actions, 0, Qt::AlignVCenter);
}

AdminSubscriberPanel::AdminSubscriberPanel(QList<AdminSubscriberRow> subscribers,
                                           std::shared_ptr<AdminSubscriberListState> state, AppNavigation *navigation,
                                           QWidget *parent)
    : QWidget(parent), m_subscribers(std::move(subscribers)),
      m_state(state ? std::move(state) : std::make_shared<AdminSubscriberListState>()), m_navigation(navigation) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    m_search = new AdminTextField(QStringLiteral("Search company, contact email or phone"), QStringLiteral("search"));
    m_search->setText(m_state->search);
    column->addWidget(m_search);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(insets::flush);
    m_rows->setSpacing(space::related);
    column->addWidget(rows);
    auto *panel = new AdminPanel(QStringLiteral("business"), QStringLiteral("Subscribers"), QString(), body,
                                 QColor(adminpalette::violet));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(panel);
    if (auto *edit = qobject_cast<QLineEdit *>(m_search->field()->editor())) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_state->search = text;
            rebuild();
        });
    }
    rebuild();
}

QString AdminSubscriberPanel::subtitle() const {
    const auto *panel = findChild<AdminPanel *>(QString(), Qt::FindDirectChildrenOnly);
    return panel ? panel->subtitle() : QString();
}

void AdminSubscriberPanel::rebuild() {
    const QList<AdminSubscriberRow> matches = subscriberlist::matching(m_subscribers, m_state->search);
    if (auto *panel = findChild<AdminPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
        panel->setSubtitle(QString::number(matches.size()) + QStringLiteral(" shown from ") +
                           QString::number(m_subscribers.size()) + QStringLiteral(" subscriber companies."));
    }
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_tiles.clear();
    m_hidden = nullptr;
    m_showMore = nullptr;
    m_showAll = nullptr;
    if (matches.isEmpty()) {
        m_rows->addWidget(emptyLine(QStringLiteral("No subscriber companies match this view.")));
        return;
    }
    const int shown = std::min<int>(matches.size(), m_state->limit);
    for (int i = 0; i < shown; ++i) {
        auto *tile = new AdminSubscriberRowTile(matches[i], m_navigation);
        m_tiles.append(tile);
        m_rows->addWidget(tile);
    }
    if (shown == matches.size()) {
        return;
    }
    auto *footer = new QWidget;
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);
    m_hidden =
        roleLabel(QString::number(matches.size() - shown) + QStringLiteral(" more hidden"), QStringLiteral("muted"));
    line->addWidget(m_hidden, 1);
    m_showMore = outlinedButton(QStringLiteral("Show more"), QStringLiteral("expand_more"));
    m_showAll = textButton(QStringLiteral("Show all"));
    line->addWidget(m_showMore);
    line->addWidget(m_showAll);
    const int all = matches.size();
    connect(m_showMore, &QPushButton::clicked, this, [this] {
        m_state->limit += subscriberlist::limitStep;
        rebuild();
    });
    connect(m_showAll, &QPushButton::clicked, this, [this, all] {
        m_state->limit = std::max(m_state->limit, all);
        rebuild();
    });
    m_rows->addWidget(footer);
}

} // namespace pellorin
