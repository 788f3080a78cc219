#pragma once

#include "core/navigation/app_navigation.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>
#include <QWidget>

#include <functional>
#include <memory>

namespace pellorin {

namespace backend {
class BackendClient;
}
namespace routing {
class Router;
class RouterView;
} // namespace routing
namespace state {
class ProviderContainer;
}
namespace notifications {
class AppNotificationBadgeScope;
}
class BackgroundSyncScope;
class DesktopCommandsScope;
class PdfOutputPreviewScope;
class ProjectDataSyncScope;
namespace usage_days {
class UsageDayRecorder;
}

// The full application: its own provider container, the router from appRouterProvider shown inside
// the root scopes, and the router installed as the app's navigation. A new router (after a sign-in,
// a sign-out or a change of the supported workspace) replaces the old one at the same address.
class PellorinApp : public QWidget {
    Q_OBJECT

public:
    // The container is bound by the composition root (composeApp); `prepare` may then bind fakes over
    // chosen ports and providers before the first router is built (tests).
    explicit PellorinApp(const QString &launchAddress, QWidget *parent = nullptr,
                         std::function<void(state::ProviderContainer &)> prepare = {});
    ~PellorinApp() override;

    state::ProviderContainer &container() const { return *m_container; }
    routing::Router *router() const { return m_router.get(); }
    routing::RouterView *routerView() const { return m_view; }
    BackgroundSyncScope *syncScope() const { return m_scope; }
    DesktopCommandsScope *desktopCommands() const { return m_desktop; }

    // A later launch's address (a mailed link opened while the app runs): takes over the sign-in it
    // carries and lets the route table follow it, as a first launch with it would.
    QCoro::Task<> openLaunchAddress(QString address);

    // The question asked before a link opened in the running app replaces the signed-in account.
    static QString accountSwitchText(const QString &current, const QString &linked);

    // The transient message that says where a saved file went: "Saved to " and its path.
    static QString savedFileMessage(const QString &path);

private:
    class Navigation;
    void showRouter(std::shared_ptr<routing::Router> router);
    // The router of the current sign-in state and launch address, shown at once if it is new.
    routing::Router *currentRouter();
    void followSignIn();
    // Usage days: the recorder follows the signed-in user, the active workspace and the support view.
    void recordUsageDays();
    QCoro::Task<> askPlatformAdmin(std::optional<QString> userId);
    // Whether a link that opens a session may replace the signed-in one: yes when nobody is signed
    // in or the link is for the same account, otherwise the user's answer to a plain question.
    QCoro::Task<bool> mayReplaceSession(backend::BackendClient *client, QUrl url);

    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<Navigation> m_navigation;
    std::shared_ptr<routing::Router> m_router;
    BackgroundSyncScope *m_scope = nullptr;
    usage_days::UsageDayRecorder *m_usage = nullptr;
    notifications::AppNotificationBadgeScope *m_badge = nullptr;
    ProjectDataSyncScope *m_projectSync = nullptr;
    DesktopCommandsScope *m_desktop = nullptr;
    PdfOutputPreviewScope *m_pdfPreview = nullptr;
    routing::RouterView *m_view = nullptr;
    // Where the first router goes: the screen the launch address names, if any.
    std::optional<QString> m_openingLocation;
};

} // namespace pellorin
