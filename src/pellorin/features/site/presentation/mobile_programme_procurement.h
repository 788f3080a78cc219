#pragma once

#include "features/site/domain/site_procurement.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// "Procurement": the project's packages as the quantity surveyor keeps them,
// with their site dates from the live programme and the trades planned on site
// today. It only reads, through the site schedule procedure (no values), so
// every site member may see it. The Programme & Resources screen embeds it and
// raises its counter each time the area is opened.
class MobileProcurementSchedule : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        int refreshToken = 0;
    };
    // Opens "tel:" and "mailto:" addresses: the platform's, unless a test puts
    // another.
    struct Services {
        std::function<QCoro::Task<bool>(QUrl)> openUrl;
    };

    MobileProcurementSchedule(Options options, Services services = {}, QWidget *parent = nullptr);

    QString projectId() const { return m_options.projectId; }
    // A different counter loads again.
    void setRefreshToken(int token);
    // Loads again unless a load is running (then it joins that one): at most 8 s,
    // the new data kept and the error cleared; a failure keeps the older data
    // beside the error.
    QCoro::Task<> refresh();
    bool refreshing() const { return m_refreshing; }
    const std::optional<site::MobileProcurementData> &data() const { return m_data; }
    std::optional<QString> errorMessage() const { return m_error; }
    void setSearchText(const QString &text);
    void setOrdersOutstandingOnly(bool only);
    // The rows the filters let through, in order.
    QList<ProcurementScheduleRow> shownRows() const;
    void togglePackage(const QString &rowId);
    QCoro::Task<> openContact(QUrl url);

private:
    void attach(state::ProviderContainer &container);
    void rebuild();
    void rebuildList();
    QWidget *todayCard() const;
    QWidget *figures() const;
    QWidget *packageCard(const ProcurementScheduleRow &row);
    QDate today() const;

    Options m_options;
    Services m_services;
    QPointer<state::ProviderContainer> m_container;
    std::optional<site::MobileProcurementData> m_data;
    std::optional<QString> m_error;
    bool m_refreshing = false;
    QString m_search;
    bool m_outstandingOnly = false;
    QSet<QString> m_expanded;
    QLabel *m_subtitle;
    QLabel *m_offline;
    QWidget *m_progress;
    QWidget *m_errorBox;
    QLabel *m_errorText;
    QVBoxLayout *m_head;
    QWidget *m_filters;
    QLineEdit *m_searchField;
    QToolButton *m_outstandingChip;
    QVBoxLayout *m_list;
};

} // namespace pellorin::site
