#include "app/pellorin_app.h"
#include "async/detach.h"

#include "app/app_composition.h"
#include "app/desktop_commands_scope.h"
#include "app/launch_mode.h"
#include "app/router/app_routes.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "core/platform/saved_files.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/transient_message.h"
#include "core/session/active_workspace.h"
#include "core/session/auth_state.h"
#include "model/members/domain/account_settings.h"
#include "features/notifications/presentation/app_notifications.h"
#include "features/report_log/presentation/report_export_sync_scope.h"
#include "features/usage_days/data/usage_day_recorder.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/pdf/pdf_review_page.h"
#include "shared/sync/background_sync.h"
#include "shared/sync/project_data_sync.h"
#include "state/container.h"
#include "state/provider.h"
#include "state/provider_scope.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

class PellorinApp::Navigation : public AppNavigation {
public:
    explicit Navigation(PellorinApp *app) : m_app(app) { }
    QString location() const override { return m_app->m_router ? m_app->m_router->currentLocation() : QString(); }
    // Every move goes through the router of the current state: a sign-out or a spent link changes
    // the router only after this event-loop turn, and a move made meanwhile must already obey it.
    void go(const QString &location) override {
        if (auto *r = m_app->currentRouter()) {
            r->go(location);
        }
    }
    void replace(const QString &location) override {
        if (auto *r = m_app->currentRouter()) {
            r->replace(location);
        }
    }
    void push(const QString &location) override {
        if (auto *r = m_app->currentRouter()) {
            r->push(location);
        }
    }
    void replaceKeepingPage(const QString &location) override {
        if (auto *r = m_app->currentRouter()) {
            r->replaceKeepingPage(location);
        }
    }
    void pushWith(const QString &location, const QVariant &extra) override {
        if (auto *r = m_app->currentRouter()) {
            r->push(location, extra);
        }
    }
    void pushUntilClosed(const QString &location, std::function<void()> closed) override {
        auto *r = m_app->currentRouter();
        if (!r) {
            if (closed) {
                closed();
            }
            return;
        }
        r->push(location, {}, [closed = std::move(closed)](const QVariant &) {
            if (closed) {
                closed();
            }
        });
    }
    void pushWithUntilClosed(const QString &location, const QVariant &extra, std::function<void()> closed) override {
        auto *r = m_app->currentRouter();
        if (!r) {
            if (closed) {
                closed();
            }
            return;
        }
        r->push(location, extra, [closed = std::move(closed)](const QVariant &) {
            if (closed) {
                closed();
            }
        });
    }
    void replaceWith(const QString &location, const QVariant &extra) override {
        if (auto *r = m_app->currentRouter()) {
            r->replace(location, extra);
        }
    }
    bool canPop() const override { return m_app->m_router && m_app->m_router->canPop(); }
    void pop() override {
        if (auto *r = m_app->currentRouter()) {
            r->pop();
        }
    }

private:
    PellorinApp *m_app;
};

PellorinApp::PellorinApp(const QString &launchAddress, QWidget *parent,
                         std::function<void(state::ProviderContainer &)> prepare)
    : QWidget(parent), m_container(std::make_unique<state::ProviderContainer>()),
      m_navigation(std::make_unique<Navigation>(this)), m_openingLocation(launchLocation(launchAddress)) {
    setWindowTitle(QStringLiteral("Pellorin"));
    state::attachProviderContainer(this, m_container.get());
    composeApp(*m_container);
    state::setState(*m_container, launchAddressProvider, launchAddress);
    if (prepare) {
        prepare(*m_container);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    // Root scopes around every routed page, outermost first.
    m_scope = new BackgroundSyncScope(nullptr, this);
    m_badge = new notifications::AppNotificationBadgeScope;
    m_scope->setChild(m_badge);
    m_projectSync = new ProjectDataSyncScope;
    m_badge->setChild(m_projectSync);
    m_desktop = new DesktopCommandsScope;
    m_projectSync->setChild(new report_log::ReportExportSyncScope(m_desktop));
    m_pdfPreview = new PdfOutputPreviewScope;
    m_desktop->setChild(m_pdfPreview);
    layout->addWidget(m_scope);
    AppNavigation::setCurrent(m_navigation.get());
    followSignIn();
    recordUsageDays();
    showRouter(m_container->read(appRouterProvider));
    m_container->listen(appRouterProvider, this,
                        [this](const std::shared_ptr<routing::Router> &router) { showRouter(router); });
    // Every file saved where the user chose is named, with its folder, for a few seconds.
    connect(&SavedFiles::instance(), &SavedFiles::saved, this, [this](const QString &path) {
        if (m_view) {
            showTransientMessage(m_view, savedFileMessage(path));
        }
    });
}

QString PellorinApp::savedFileMessage(const QString &path) {
    return QStringLiteral("Saved to ") + QDir::toNativeSeparators(path);
}

PellorinApp::~PellorinApp() {
    if (AppNavigation::current() == m_navigation.get()) {
        AppNavigation::setCurrent(nullptr);
    }
    // Pages go before the router and the container they read from.
    delete m_scope;
    m_scope = nullptr;
}

void PellorinApp::followSignIn() {
    // Who is signed in follows the backend client's authentication events (token refreshes keep
    // the same id, so they do not rebuild the router).
    if (backend::BackendClient *client = m_container->read(backendClientProvider)) {
        auto &auth = client->auth();
        if (const auto session = auth.currentSession()) {
            state::setState(*m_container, signedInUserIdProvider, std::optional<QString>(session->user.id));
        }
        auth.onAuthStateChange(this, [this](const backend::AuthState &state) {
            const auto id = state.session ? std::optional<QString>(state.session->user.id) : std::nullopt;
            state::setState(*m_container, signedInUserIdProvider, id);
        });
    }
    // The administrator answer is fetched whenever the user changes and held beside the router.
    m_container->listen(
        signedInUserIdProvider, this,
        [this](const std::optional<QString> &userId) { async::detach(askPlatformAdmin(userId), this, lcApp); }, true);
}

QCoro::Task<> PellorinApp::askPlatformAdmin(std::optional<QString> userId) {
    QPointer<PellorinApp> guard(this);
    state::setState(*m_container, platformAdminAnswerProvider, false);
    const auto repository = m_container->read(workspaceRepositoryProvider);
    if (!userId || !repository) {
        co_return;
    }
    bool admin = false;
    try {
        auto ask = repository->isPlatformAdmin();
        admin = co_await std::move(ask);
    } catch (...) {
        admin = false; // any failure answers "not an administrator"
    }
    if (guard && guard->m_container->read(signedInUserIdProvider) == userId) {
        state::setState(*guard->m_container, platformAdminAnswerProvider, admin);
    }
}

void PellorinApp::recordUsageDays() {
    const auto backend = m_container->read(accountsBackendProvider);
    if (!backend) {
        return;
    }
    m_usage = new usage_days::UsageDayRecorder(backend, AccountSettings::built().platformOwnerEmail, this);
    m_usage->watchApplication();
    const auto update = [this, backend] {
        m_usage->setUser(backend->currentUser());
        const auto workspace = m_container->read(activeWorkspaceProvider);
        const auto *active = workspace.valuePtr();
        m_usage->setActiveWorkspaceId(active && *active ? std::optional<QString>((*active)->id) : std::nullopt);
        m_usage->setSupportWorkspaceSet(m_container->read(supportWorkspaceIdProvider).has_value());
        m_usage->rebuilt();
    };
    m_container->listen(signedInUserIdProvider, this, [update](const std::optional<QString> &) { update(); });
    m_container->listen(supportWorkspaceIdProvider, this, [update](const std::optional<QString> &) { update(); });
    m_container->listen(
        activeWorkspaceProvider, this, [update](const state::AsyncValue<std::optional<Workspace>> &) { update(); },
        true);
}

routing::Router *PellorinApp::currentRouter() {
    // The router's inputs first: a sign-in event of this turn reaches them before it reaches the
    // router, and a move made now must already follow it.
    m_container->read(signedInUserIdProvider);
    showRouter(m_container->read(appRouterProvider));
    return m_router.get();
}

QCoro::Task<> PellorinApp::openLaunchAddress(QString address) {
    QPointer<PellorinApp> guard(this);
    const QUrl url(address);
    backend::BackendClient *client = m_container->read(backendClientProvider);
    if (client && backend::AuthClient::urlCarriesSession(url)) {
        // Someone else's link never signs the present user out without asking.
        auto asking = mayReplaceSession(client, url);
        const bool replace = co_await std::move(asking);
        if (!guard || !replace) {
            co_return;
        }
        try {
            auto exchange = client->auth().getSessionFromUrl(url);
            co_await std::move(exchange);
        } catch (const std::exception &error) {
            // A used or expired link opens no session; the password page says so.
            qCInfo(lcApp) << "The launch link opened no session:" << failureMessage(error);
        }
    }
    if (!guard) {
        co_return;
    }
    state::setState(*m_container, launchAddressProvider, address);
    // The address names a screen ("/site", a project of the site app): the app goes there, through
    // the access redirect like any other move.
    if (auto *router = currentRouter(); router && launchLocation(address)) {
        router->go(*launchLocation(address));
    }
}

namespace {

// The access token a sign-in link carries in its query or fragment, empty when it carries none.
QString linkAccessToken(const QUrl &url) {
    const QString query = QUrlQuery(url).queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    if (!query.isEmpty()) {
        return query;
    }
    return QUrlQuery(url.fragment(QUrl::FullyEncoded))
        .queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
}

bool linkOpensSession(const QUrl &url) {
    const QUrlQuery query(url);
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    return query.hasQueryItem(QStringLiteral("code")) || !linkAccessToken(url).isEmpty() ||
           fragment.hasQueryItem(QStringLiteral("code"));
}

} // namespace

QString PellorinApp::accountSwitchText(const QString &current, const QString &linked) {
    return QStringLiteral("You are signed in as %1. Open this link as %2 instead? That signs %1 out of Pellorin on "
                          "this computer.")
        .arg(current, linked);
}

QCoro::Task<bool> PellorinApp::mayReplaceSession(backend::BackendClient *client, QUrl url) {
    QPointer<PellorinApp> guard(this);
    const std::optional<backend::Session> current = client->auth().currentSession();
    if (!current || !linkOpensSession(url)) {
        co_return true;
    }
    std::optional<backend::User> linked;
    if (const QString token = linkAccessToken(url); !token.isEmpty()) {
        try {
            auto reading = client->auth().getUser(token);
            linked = co_await std::move(reading);
        } catch (const std::exception &error) {
            // An expired link says so on the password page; the question names the account generally.
            qCInfo(lcApp) << "The link's account could not be read:" << failureMessage(error);
        }
    }
    if (!guard) {
        co_return false;
    }
    if (linked && linked->id == current->user.id) {
        co_return true; // the same account: nothing is replaced
    }
    const QString currentName = current->user.email.isEmpty() ? QStringLiteral("your account") : current->user.email;
    const QString linkedName =
        linked && !linked->email.isEmpty() ? linked->email : QStringLiteral("the account the link was sent to");
    QPointer<DialogFrame> dialog = new DialogFrame(this, QStringLiteral("Switch account?"), 480);
    dialog->setObjectName(QStringLiteral("accountSwitchQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *text = new QLabel(accountSwitchText(currentName, linkedName));
    text->setObjectName(QStringLiteral("accountSwitchText"));
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Stay signed in"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Switch account"));
    DialogResult answered(dialog);
    dialog->open();
    const int answer = co_await answered;
    co_return guard &&answer == QDialog::Accepted;
}

void PellorinApp::showRouter(std::shared_ptr<routing::Router> router) {
    if (!router || router == m_router) {
        return;
    }
    const QString previous = m_router ? m_router->currentLocation() : QString();
    auto old = std::exchange(m_router, router);
    if (!previous.isEmpty()) {
        // The new router's first navigation runs the redirect like any other.
        m_router->go(previous);
    } else if (m_openingLocation) {
        // The first router opens the screen the launch address names.
        m_router->go(*std::exchange(m_openingLocation, std::nullopt));
    }
    // Made in its place: a page built by its first navigation is not moved up once more.
    m_view = new routing::RouterView(m_router.get(), m_pdfPreview);
    m_pdfPreview->setChild(m_view);
    m_desktop->setRouter(m_router.get());
    Q_UNUSED(old); // the old router goes once its view has been replaced
}

} // namespace pellorin
