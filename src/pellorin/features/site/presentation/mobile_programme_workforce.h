#pragma once

#include "features/site/domain/site_workforce.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// "Labour & Team": the project's team from the company team sheet for this
// week, next week and earlier weeks, and per trade the allocated person-days
// against the labour model's allowance. It only reads. The Programme &
// Resources screen embeds it (no margins or background of its own) and raises
// its counter each time the area is opened; the team plan notice shows it alone
// in a sheet, on the published week.
class MobileProgrammeWorkforce : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        std::optional<QString> workspaceId; // when the project record has none
        std::optional<QDate> initialWeek;   // any date of the week to open on
        int refreshToken = 0;
        bool embedded = true;
    };
    // Opens "tel:" and "mailto:" addresses: the platform's, unless a test puts
    // another.
    struct Services {
        std::function<QCoro::Task<bool>(QUrl)> openUrl;
    };
    enum Tab { thisWeek = 0, nextWeek = 1, history = 2 };

    MobileProgrammeWorkforce(Options options, Services services = {}, QWidget *parent = nullptr);

    // A different counter reloads the team and the labour model.
    void setRefreshToken(int token);
    QString projectId() const { return m_options.projectId; }
    bool embedded() const { return m_options.embedded; }
    int selectedWeek() const { return m_tab; }
    bool showCumulative() const { return m_cumulative; }
    void selectWeek(int tab);
    void setShowCumulative(bool cumulative);
    // Dials a member's number: only digits and + * # , ; are kept; nothing left,
    // nothing happens; a refusal says "This device could not open the phone
    // app.".
    QCoro::Task<> callMember(QString phone);
    // The expanded state of a card ("current-<tab>" or "history-<week key>").
    bool cardExpanded(const QString &identity) const { return m_expanded.value(identity, false); }
    void toggleCard(const QString &identity);

private:
    void attach(state::ProviderContainer &container);
    void watchLabourModel();
    void openOnInitialWeek(const QDate &today);
    void rebuild();
    void buildTeamPlan(QVBoxLayout *layout);
    void buildCumulative(QVBoxLayout *layout);
    QWidget *weekCard(const QString &identity, const QString &title, const QDate &weekStart,
                      const QList<site::MobileTeamMember> &members);
    QWidget *memberRow(const site::MobileTeamMember &member);
    QDate today() const;

    Options m_options;
    Services m_services;
    QPointer<state::ProviderContainer> m_container;
    state::Subscription m_dataSubscription;
    state::Subscription m_labourSubscription;
    state::AsyncValue<site::MobileWorkforceData> m_data;
    state::AsyncValue<ProjectLabourModel> m_labour;
    int m_tab = thisWeek;
    bool m_cumulative = false;
    QHash<QString, bool> m_expanded;
    QButtonGroup *m_modes;
    QButtonGroup *m_weeks;
    QWidget *m_weekSwitch;
    QVBoxLayout *m_content;
};

// The team plan notice's second sheet: the view alone, 90 % of the window high,
// on `weekStart`.
QCoro::Task<> showMobileWorkforceSheet(QWidget *context, QString projectId, std::optional<QString> workspaceId,
                                       QDate weekStart);

} // namespace pellorin::site
