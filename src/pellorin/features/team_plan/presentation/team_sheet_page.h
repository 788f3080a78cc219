#pragma once

#include "features/team_plan/presentation/team_sheet_controller.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace pellorin {
class DesktopPortalShell;
class PellorinButton;
class TransientMessage;
} // namespace pellorin

namespace pellorin::team_plan {

class TeamSheetLabourKey;
class TeamSheetOperativePool;
class TeamSheetPlanningPanels;
class TeamSheetProjectBoard;
class TeamSheetToPlacePanel;
class TeamSheetWeekHeader;

// The company's weekly team plan: one week of projects, the people placed on them by day and shift,
// and the header actions that publish the week and keep its site resources and standard hours.
class TeamSheetPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::optional<QString> week; // the address's `week`, read when the page opens
        std::optional<QString> from; // "dashboard" leads back there, else to the master programme
        TeamSheetController::Services services;
    };

    explicit TeamSheetPage(Options options, QWidget *parent = nullptr);

    TeamSheetController *controller() const { return m_controller; }
    DesktopPortalShell *shell() const { return m_shell; }
    // The "More" menu's items as offered now, by their values ("hours", "resources", "weekly", "programme").
    QStringList moreMenuValues() const;
    QString weekButtonText() const;
    PellorinButton *publishButton() const { return m_publish; }
    PellorinButton *downloadButton() const { return m_download; }
    TeamSheetProjectBoard *board() const { return m_board; }
    TeamSheetOperativePool *pool() const { return m_pool; }
    TeamSheetToPlacePanel *toPlace() const { return m_toPlace; }
    TeamSheetWeekHeader *weekHeader() const { return m_weekHeader; }
    TeamSheetLabourKey *labourKey() const { return m_labourKey; }
    TeamSheetPlanningPanels *panels() const { return m_panels; }
    // A short message at the foot of the window; messages show one after another.
    void showMessage(const QString &text);
    // Runs the "More" menu's item of that value, as choosing it does.
    void openMoreItem(const QString &value);

private:
    void refresh();
    void showNextMessage();
    QWidget *buildWeekHeader();
    QWidget *buildPlan();

    TeamSheetController *m_controller;
    DesktopPortalShell *m_shell = nullptr;
    QToolButton *m_more = nullptr;
    QMenu *m_moreMenu = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_failure = nullptr;
    QStringList m_messages;
    QPointer<TransientMessage> m_showing;
    PellorinButton *m_publish = nullptr;
    PellorinButton *m_download = nullptr;
    QAction *m_hoursItem = nullptr;
    QAction *m_resourcesItem = nullptr;
    TeamSheetWeekHeader *m_weekHeader = nullptr;
    TeamSheetLabourKey *m_labourKey = nullptr;
    TeamSheetPlanningPanels *m_panels = nullptr;
    bool m_bodyQueued = false;
    TeamSheetProjectBoard *m_board = nullptr;
    TeamSheetOperativePool *m_pool = nullptr;
    TeamSheetToPlacePanel *m_toPlace = nullptr;
};

} // namespace pellorin::team_plan
