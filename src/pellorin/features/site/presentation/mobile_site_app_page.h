#pragma once

#include "features/site/domain/site_projects.h"
#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

class MobileOfflineSyncBanner;
class MobileTwoPaneLayout;
class SiteFlushClock;
class SiteOfflineFlush;
class SiteOfflineFlushPort;

// The site app for phones and tablets at "/site", "/mobile" and
// "/mobile/projects/:id": the member's site projects, one screen of the chosen
// project at a time (its hub or a feature screen) and, from 720 wide, the
// navigation pane beside it. Always dark. While open it flushes the offline
// queue (2 s after opening, every 10 s, on a reported connection and on return
// to the foreground) and counts what still waits. Every choice of a project
// moves the address to "/mobile/projects/" + id.
class MobileSiteAppPage : public QWidget {
    Q_OBJECT

public:
    // What the page works with outside itself; tests put stand-ins in their
    // place.
    struct Services {
        std::function<std::shared_ptr<SiteOfflineFlushPort>(state::ProviderContainer &)> queue;
        std::function<std::unique_ptr<SiteFlushClock>()> clock;
        static Services standard();
    };

    enum class View { loading, error, empty, projects };

    explicit MobileSiteAppPage(std::optional<QString> id, QWidget *parent = nullptr);
    MobileSiteAppPage(std::optional<QString> id, Services services, QWidget *parent = nullptr);
    ~MobileSiteAppPage() override;

    View view() const { return m_view; }
    std::optional<QString> selectedProjectId() const { return m_selectedProjectId; }
    std::optional<QString> selectedItemId() const { return m_selectedItemId; }
    site::SiteScreen currentScreen() const { return m_currentScreen; }
    bool projectListOpen() const { return m_projectListOpen; }
    site::SiteProjectFilter projectFilter() const { return m_filter; }
    bool topBarShown() const;
    bool startupDone() const;
    SiteOfflineFlush *flush() const { return m_flush; }
    MobileTwoPaneLayout *panes() const { return m_panes; }
    QLineEdit *searchField() const { return m_search; }
    QString countLine() const;

    // The page's operations, as its controls run them.
    void selectProject(const QString &projectId); // from the tablet list or the
                                                  // simple navigation
    void pickProject(const QString &projectId);   // from the picker
    void changeProject();                         // the hub's way back to the project choice
    void openScreen(site::SiteScreen screen);
    void selectItem(const QString &itemId);
    void clearItem();
    void setProjectFilter(site::SiteProjectFilter filter);
    void setProjectListOpen(bool open);
    void showAllProjects();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void attach(state::ProviderContainer &container);
    void render();
    void renderNavigation(const QList<Project> &projects);
    QWidget *buildProjectContent(const QList<Project> &projects, bool wide);
    void buildSimpleNavigation(QVBoxLayout *top, QVBoxLayout *bottom, const QList<Project> &navigation);
    void buildTabletNavigation(QVBoxLayout *top, QVBoxLayout *bottom, const QList<Project> &navigation);
    void warmSelectedProjectAfterPaint(const QString &projectId);
    void goTo(const QString &location);
    void signOut();
    void askAgainForAnUnknownProject();

    std::optional<QString> m_selectedProjectId;
    std::optional<QString> m_selectedItemId;
    site::SiteScreen m_currentScreen = site::SiteScreen::projectHub;
    bool m_projectListOpen = false;
    site::SiteProjectFilter m_filter = site::SiteProjectFilter::all;
    QSet<QString> m_warmedProjectIds;
    std::optional<QString> m_askedAgainFor; // the handed project the list was read again for

    Services m_services;
    state::AsyncValue<QList<Project>> m_projects;
    View m_view = View::loading;
    std::shared_ptr<SiteOfflineFlushPort> m_queue;
    SiteOfflineFlush *m_flush = nullptr;
    QPointer<state::ProviderContainer> m_container;

    QWidget *m_topBar;
    QPushButton *m_backButton;
    QWidget *m_photoBanner;
    MobileOfflineSyncBanner *m_offlineBanner = nullptr;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    MobileTwoPaneLayout *m_panes = nullptr;
    QWidget *m_navigation = nullptr;
    QWidget *m_navTop = nullptr;
    QWidget *m_navBottom = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_countLine = nullptr;
    QString m_contentSignature;
};

} // namespace pellorin::site
