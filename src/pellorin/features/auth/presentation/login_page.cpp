#include "features/auth/presentation/login_page.h"
#include "features/auth/data/auth_logging.h"
#include "async/detach.h"

#include "features/auth/domain/auth_failure_text.h"

#include "core/navigation/access_redirect.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/auth_page_services.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/outside_address.h"
#include "shared/kit/text_labels.h"
#include "core/session/current_member.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::auth {

namespace detail {

QString routeAfterAuth(bool platformAdmin, const std::optional<QString> &from) {
    if (platformAdmin) {
        return QStringLiteral("/admin");
    }
    // Only an address inside the app is followed: "//host" or "/\\host" would leave it.
    if (from && isInternalRoutePath(*from) && *from != QLatin1String("/login") && *from != QLatin1String("/sign-up")) {
        return *from;
    }
    return QStringLiteral("/dashboard");
}

QCoro::Task<QString> redirectAfterAuth(std::shared_ptr<WorkspaceRepository> workspaces, std::optional<QString> from) {
    bool admin = false;
    if (workspaces) {
        admin = co_await workspaces->isPlatformAdmin();
    }
    co_return routeAfterAuth(admin, from);
}

void refreshSessionScopedProviders(state::ProviderContainer &container) {
    state::setState(container, supportWorkspaceIdProvider, std::optional<QString>());
    container.invalidate(activeWorkspaceProvider);
    container.invalidate(currentWorkspaceMemberProvider);
}

} // namespace detail

LoginPage::LoginPage(std::optional<QString> from, bool siteMode, QWidget *parent)
    : QWidget(parent), m_from(std::move(from)), m_siteMode(siteMode) {
    AuthFrame::Options options;
    options.title = siteMode ? QStringLiteral("Pellorin Site Companion") : QStringLiteral("Welcome back");
    options.subtitle = siteMode ? QStringLiteral("Mobile access for an existing Pellorin Desktop workspace.")
                                : QStringLiteral("Open your Pellorin project dashboard.");
    options.compact = siteMode;
    options.form = buildForm();
    options.footer = buildFooter();
    options.initialFocus = m_email;
    m_frame = new AuthFrame(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_frame);
}

QWidget *LoginPage::buildSiteNotice() {
    auto *notice = new QFrame;
    notice->setObjectName(QStringLiteral("siteNotice"));
    setStyleRole(notice, "surface", QStringLiteral("infoNotice"));
    auto *layout = new QVBoxLayout(notice);
    layout->setContentsMargins(insets::panel);
    auto *heading = roleLabel(QStringLiteral("Companion to Pellorin Desktop"), QStringLiteral("title"));
    layout->addWidget(heading);
    layout->addWidget(wrappedLabel(QStringLiteral("This is not a standalone app. It extends Pellorin Desktop for site "
                                                  "teams and requires an existing Pellorin company workspace.")));
    layout->addWidget(
        wrappedLabel(QStringLiteral("New to Pellorin?\n1. Visit the Pellorin web site.\n2. Set up Pellorin "
                                    "Desktop for your company there.\n3. Come back and sign in here with "
                                    "the same account.")));
    auto *setUp = outlinedButton(QStringLiteral("Set up Pellorin Desktop"), QStringLiteral("open_in_new"));
    connect(setUp, &QPushButton::clicked, this, [this] { openMakerSite(); });
    layout->addWidget(setUp, 0, Qt::AlignLeft);
    return notice;
}

QWidget *LoginPage::buildForm() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    if (m_siteMode) {
        layout->addWidget(buildSiteNotice());
    }

    m_email = new QLineEdit;
    m_email->setPlaceholderText(QStringLiteral("Email address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    auth_page_services::fieldSymbol(m_email, QStringLiteral("alternate_email"), true);
    m_clearEmail = auth_page_services::fieldSymbol(m_email, QStringLiteral("close"), false);
    m_clearEmail->setToolTip(QStringLiteral("Clear email address"));
    m_clearEmail->setVisible(false);
    layout->addWidget(m_email);

    m_password = new QLineEdit;
    m_password->setPlaceholderText(QStringLiteral("Password"));
    auth_page_services::fieldSymbol(m_password, QStringLiteral("lock"), true);
    m_clearPassword = auth_page_services::fieldSymbol(m_password, QStringLiteral("close"), false);
    m_clearPassword->setToolTip(QStringLiteral("Clear password"));
    m_clearPassword->setVisible(false);
    m_visibility = auth_page_services::addVisibilityToggle(m_password);
    layout->addWidget(m_password);

    // The e-mail field's action moves on to the password.
    connect(m_email, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearEmail->setVisible(!text.isEmpty());
        setError(std::nullopt);
    });
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearPassword->setVisible(!text.isEmpty());
        setError(std::nullopt);
    });
    connect(m_clearEmail, &QAction::triggered, this, [this] { m_email->clear(); });
    connect(m_clearPassword, &QAction::triggered, this, [this] { m_password->clear(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy) {
            async::detach(login(), this, lcAuth);
        }
    });

    m_signIn = widePrimaryButton(QStringLiteral("Sign in"));
    connect(m_signIn, &QPushButton::clicked, this, [this] { async::detach(login(), this, lcAuth); });
    layout->addWidget(m_signIn);

    m_message = new AuthInlineMessage;
    m_message->hide();
    layout->addWidget(m_message);

    auto *forgot = textButton(QStringLiteral("Forgot Password?"));
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    connect(forgot, &QPushButton::clicked, this, [] {
        if (auto *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/reset-password"));
        }
    });
    layout->addWidget(forgot, 0, Qt::AlignHCenter);
    return form;
}

QWidget *LoginPage::buildFooter() {
    if (m_siteMode) {
        return auth_page_services::footerLine(QStringLiteral("Need to set up Pellorin first?"),
                                              QStringLiteral("Visit Pellorin"), [this] { openMakerSite(); });
    }
    return auth_page_services::footerLine(QStringLiteral("Don't have an account?"), QStringLiteral("Create Account"),
                                          [] {
                                              if (auto *navigation = AppNavigation::current()) {
                                                  navigation->go(QStringLiteral("/sign-up"));
                                              }
                                          });
}

std::optional<QString> LoginPage::errorText() const { return m_message->shownMessage(); }

void LoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_signIn->setEnabled(!busy);
    m_signIn->setText(busy ? QStringLiteral("Signing in...") : QStringLiteral("Sign in"));
}

void LoginPage::setError(const std::optional<QString> &text) { m_message->showMessage(text, true); }

void LoginPage::openMakerSite() {
    auto *container = state::providerContainerOf(this);
    const QString address = container ? container->read(makerSiteAddressProvider) : QString();
    async::detach(openOutsideAddress(this, address), this, lcAuth);
}

QCoro::Task<> LoginPage::login() {
    if (m_busy) {
        co_return;
    }
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    if (email.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("Enter your email address and password."));
        co_return;
    }
    QPointer<LoginPage> guard(this);
    QPointer<state::ProviderContainer> container = state::providerContainerOf(this);
    const auto repository = container ? container->read(authRepositoryProvider) : nullptr;
    if (!repository) {
        setError(QString::fromLatin1(noBackendMessage));
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await repository->signIn(email, password);
    } catch (const std::exception &error) {
        failure = friendlySignInError(error);
    }
    if (!failure && guard && container) {
        detail::refreshSessionScopedProviders(*container);
        auto workspaces = container->read(workspaceRepositoryProvider);
        const std::optional<QString> from = m_from;
        const QString route = co_await detail::redirectAfterAuth(workspaces, from);
        if (guard) {
            if (auto *navigation = AppNavigation::current()) {
                navigation->replace(route);
            }
        }
    }
    if (!guard) {
        co_return;
    }
    if (failure) {
        setError(failure);
    }
    setBusy(false);
}

} // namespace pellorin::auth
