/*
 * Shows each subscriber's desktop and mobile usage over a chosen number of days, read from a
 * provider keyed by that number. The constructor builds the fixed frame and asks for the provider
 * scope; attach() then keeps the container, and follow() opens the subscription whose updates
 * reach render(). A new period goes through setDays(), which replaces the subscription, while the
 * subscriber list stays as constructed. render() empties and refills m_state on each update, so no
 * pointer to a widget inside it may be kept.
 */
#include "features/admin/presentation/admin_subscriber_usage_panel.h"

#include "features/admin/data/admin_providers.h"
#include "features/admin/presentation/admin_panel_kit.h"

#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace admin_subscriber_usage_panel {
namespace {

QString periodLabel(const QVariant &days) { return QStringLiteral("Last %1 days").arg(days.toInt()); }

// A missing group still gets its line: the empty optional goes on to deviceUsageText, which
// supplies the words for it.
QWidget *deviceLine(const QString &symbol, const QString &name, const std::optional<SubscriberUsageGroup> &group) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, PortalTheme::bodyText(line), 18, icon->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel *label = sizedLabel(name, 10, QFont::Bold, QStringLiteral("primary"), false);
    // The shared minimum makes the usage texts of the two lines start at the same x, as long as
    // neither name needs more than 120.
    label->setMinimumWidth(120);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(roleLabel(subscriber_usage::deviceUsageText(group), QStringLiteral("muted")), 1);
    return line;
}

// Looks up the company first and the group within it; a miss at either step gives nullopt. The
// result is a copy, so it doesn't depend on the index staying alive.
std::optional<SubscriberUsageGroup> groupOf(const QHash<QString, QHash<QString, SubscriberUsageGroup>> &index,
                                            const QString &workspaceId, const QString &group) {
    const auto company = index.constFind(workspaceId);
    if (company == index.constEnd()) {
        return std::nullopt;
    }
    const auto found = company->constFind(group);
    return found == company->constEnd() ? std::nullopt : std::optional<SubscriberUsageGroup>(*found);
}

// Handles widgets added directly to the layout, which is how render() fills it. A nested layout's
// widgets would be left on screen.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop because a refill may start inside one of these
            // widgets, such as the retry button's click. Until then the widget still exists, so it
            // is hidden to keep it from showing over the new content.
            widget->deleteLater();
            widget->hide();
        }
        // takeAt() hands the item over to the caller, and deleting a widget's item leaves the
        // widget itself alone.
        delete item;
    }
}

} // namespace
} // namespace admin_subscriber_usage_panel

AdminSubscriberUsagePanel::AdminSubscriberUsagePanel(QList<AdminSubscriberRow> subscribers, QWidget *parent)
    : QWidget(parent), m_subscribers(std::move(subscribers)) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *heading = new QHBoxLayout;
    heading->addWidget(sizedLabel(QStringLiteral("Subscriber usage"), 18, QFont::Black, QStringLiteral("primary")), 1);
    // Keeps the order of subscriber_usage::periods, because setDays() uses a position in that list
    // as the index in the box.
    QList<QVariant> periods;
    for (int days : subscriber_usage::periods) {
        periods.append(days);
    }
    m_periodChoice = new Dropdown(
        QVariant(m_days), periods, [this](const QVariant &days) { setDays(days.toInt()); },
        admin_subscriber_usage_panel::periodLabel);
    heading->addWidget(m_periodChoice);
    column->addLayout(heading);
    column->addWidget(roleLabel(
        QStringLiteral("Signed-in app activity by company. A member-day counts one member using Pellorin on one day in "
                       "that device group. A person who uses both groups can count in both. History builds from the "
                       "date recording starts."),
        QStringLiteral("muted")));
    m_state = new QVBoxLayout;
    m_state->setSpacing(space::items);
    column->addLayout(m_state);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content));
    // Comes last because an attached panel may render at once, and render() needs m_state to
    // exist.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

// The cast holds because the constructor stores a Dropdown in m_periodChoice and nothing else
// assigns it.
QComboBox *AdminSubscriberUsagePanel::periodBox() const { return static_cast<Dropdown *>(m_periodChoice)->box(); }

void AdminSubscriberUsagePanel::attach(state::ProviderContainer &container) {
    m_container = &container;
    follow();
}

// Serves both the dropdown's callback and direct calls. A number of days outside the offered
// periods is still followed, but the box keeps its old choice.
void AdminSubscriberUsagePanel::setDays(int days) {
    if (days == m_days) {
        return;
    }
    // Set before the box is moved: if the box reports that change back through the callback, the
    // nested call finds equal days and returns, so follow() runs once.
    m_days = days;
    const int index = int(subscriber_usage::periods.indexOf(days));
    if (index >= 0 && periodBox()->currentIndex() != index) {
        periodBox()->setCurrentIndex(index);
    }
    follow();
}

// The period's own provider; the one of the period left goes once nobody follows it.
void AdminSubscriberUsagePanel::follow() {
    // Before attachment setDays() just records the days; attach() then follows whichever period is
    // current.
    if (!m_container) {
        return;
    }
    // Closed before the new one opens, so a late update for the old period can't draw over the new
    // one.
    m_subscription.close();
    m_subscription = m_container->listen(
        adminSubscriberUsageProvider(m_days), this,
        [this](const state::AsyncValue<QList<SubscriberUsageGroup>> &usage) { render(usage); }, true);
}

void AdminSubscriberUsagePanel::render(const state::AsyncValue<QList<SubscriberUsageGroup>> &usage) {
    admin_subscriber_usage_panel::clearLayout(m_state);
    // Tested first, so a loading state shows the bar whatever else it carries.
    if (usage.isLoading()) {
        auto *bar = new QProgressBar;
        // An empty range turns the bar into a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_state->addWidget(bar);
        return;
    }
    if (usage.hasError() || !usage.hasValue()) {
        PellorinButton *retry =
            outlinedButton(QStringLiteral("Usage could not load. Retry"), QStringLiteral("refresh"));
        // m_days is read at the click, not when the button is made. The open subscription brings
        // the outcome back to render().
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_container) {
                m_container->invalidate(adminSubscriberUsageProvider(m_days));
            }
        });
        m_state->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (m_subscribers.isEmpty()) {
        m_state->addWidget(emptyLine(QStringLiteral("No subscribers to show.")));
        return;
    }
    // Indexed once for the whole list, so each card costs two lookups. Cards follow m_subscribers:
    // a company without usage keeps its card, and usage for a company outside the list isn't
    // shown.
    const auto index = subscriber_usage::indexed(usage.value());
    for (const AdminSubscriberRow &subscriber : std::as_const(m_subscribers)) {
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(space::none, space::tight, space::none, space::tight);
        column->setSpacing(space::tight);
        column->addWidget(sizedLabel(subscriber.companyName, 12, QFont::Black, QStringLiteral("primary")));
        column->addWidget(admin_subscriber_usage_panel::deviceLine(
            QStringLiteral("desktop_windows"), QStringLiteral("Desktop"),
            admin_subscriber_usage_panel::groupOf(index, subscriber.workspaceId, subscriber_usage::desktopGroup)));
        column->addWidget(admin_subscriber_usage_panel::deviceLine(
            QStringLiteral("devices"), QStringLiteral("Mobile & tablet"),
            admin_subscriber_usage_panel::groupOf(index, subscriber.workspaceId, subscriber_usage::mobileTabletGroup)));
        m_state->addWidget(card);
    }
}

} // namespace pellorin::admin
