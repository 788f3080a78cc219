#pragma once

#include "core/ports/port.h"
#include "features/site/domain/site_projects.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

namespace pellorin::site {

class SiteOfflineFlushPort;

// Signs the member out of the site app. With updates of theirs still queued it
// first asks ("Updates waiting to sync"; only "Log out" goes on); the queued
// updates stay on the device for the next sign-in. Then "/login"; a refused
// sign-out says "Could not log out. Please try again.". `queue` defaults to the
// container's.
QCoro::Task<> mobileSignOut(QWidget *context, std::shared_ptr<SiteOfflineFlushPort> queue = nullptr);

// Asks, then files a deletion request for the member's personal account (with
// the active workspace's id), and shows the receipt: "Request received", or
// "Request already received" when one was pending. A failure is said with its
// own text.
QCoro::Task<> showMobileAccountDeletion(QWidget *context);

namespace detail {
QString mobileDeletionQuestion();
QString mobileDeletionReceipt(const QString &supportEmail);
} // namespace detail

// One stage tile of the header: a bar in the colour, the label and the count
// below it. Its object name is "mobile-category-" and the label in lower case.
class MobileDashboardStat : public QPushButton {
    Q_OBJECT

public:
    MobileDashboardStat(QString label, QString value, QColor colour, std::function<void()> onTap,
                        QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    QColor m_colour;
};

// The header of the site app's home: the member's tools (notifications,
// training help, the account menu and, for those allowed, "Add Project"),
// "Welcome to Pellorin" and the Planned, Active and Defects tiles, each of
// which filters the list.
class MobileDashboardHeader : public QWidget {
    Q_OBJECT

public:
    // The notification bell (notificationsButtonPort) and the team plan notice of
    // a tapped notification (teamPlanNoticePort) come from other parts of the
    // app, through the container the header is placed in.
    using NotificationsButton = std::function<QWidget *(std::function<void(QDate)> openTeamPlan)>;
    using TeamPlanNotice = std::function<QCoro::Task<>(QWidget *context, QDate weekStart)>;

    MobileDashboardHeader(std::function<void()> onAddProject, int activeCount, int defectsCount, int plannedCount,
                          std::function<void(site::SiteProjectFilter)> onFilter, QWidget *parent = nullptr);

    QToolButton *addProjectButton() const { return m_add; }
    QList<MobileDashboardStat *> stats() const { return m_stats; }
    // Runs an account menu entry: "privacy", "terms", "delete" or "signout".
    void chooseAccountEntry(const QString &entry);

private:
    QToolButton *m_add = nullptr;
    QList<MobileDashboardStat *> m_stats;
};

// A question with two answers over `context`; true only for the confirming one
// pressed while the dialog lived (closing it answers false).
QCoro::Task<bool> askMobileQuestion(QWidget *context, QString title, QString text, QString keep, QString confirm,
                                    bool destructive, QString objectName);

// The site home's notification bell; it calls its argument with a tapped
// notification's week start.
inline const Port<MobileDashboardHeader::NotificationsButton> siteNotificationsButtonPort =
    declarePort<MobileDashboardHeader::NotificationsButton>("siteNotificationsButtonPort");
// The team plan notice of a week (owned by the site programme data), opened for
// a tapped notification.
inline const Port<MobileDashboardHeader::TeamPlanNotice> teamPlanNoticePort =
    declarePort<MobileDashboardHeader::TeamPlanNotice>("teamPlanNoticePort");

} // namespace pellorin::site
