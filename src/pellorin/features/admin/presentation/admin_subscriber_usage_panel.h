#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/subscriber_usage.h"

#include "state/async_value.h"
#include "state/subscription.h"

#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::admin {

// How much each customer company used the app on the desktop and on phones and tablets over the
// chosen period (30 days at first), one card per company in the order of the portal's list.
class AdminSubscriberUsagePanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminSubscriberUsagePanel(QList<AdminSubscriberRow> subscribers, QWidget *parent = nullptr);
    int days() const { return m_days; }
    void setDays(int days);
    QComboBox *periodBox() const;

private:
    void attach(state::ProviderContainer &container);
    void follow();
    void render(const state::AsyncValue<QList<SubscriberUsageGroup>> &usage);

    QList<AdminSubscriberRow> m_subscribers;
    int m_days = 30;
    state::ProviderContainer *m_container = nullptr;
    state::Subscription m_subscription;
    QWidget *m_periodChoice = nullptr;
    QVBoxLayout *m_state = nullptr;
};

} // namespace pellorin::admin
