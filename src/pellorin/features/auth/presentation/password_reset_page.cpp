#include "features/auth/presentation/password_reset_page.h"
#include "features/auth/data/auth_logging.h"
#include "async/detach.h"

#include "features/auth/domain/auth_failure_text.h"

#include "core/navigation/access_redirect.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/launch_address.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/auth_page_services.h"
#include "shared/kit/buttons.h"
#include "features/auth/presentation/sign_up_page.h"
#include "shared/kit/provider_attachment.h"
#include "state/provider_scope.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::auth {

namespace detail {

std::optional<QString> newPasswordValidationError(const QString &password, const QString &confirmation) {
    // The length is checked on the password exactly as typed: the backend counts every character.
    if (password.size() < minimumPasswordLength) {
        return QStringLiteral("Use at least 8 characters for the new password.");
    }
    if (password != confirmation) {
        return QStringLiteral("The two passwords do not match.");
    }
    return std::nullopt;
}

} // namespace detail

namespace {

// A hidden password field with its leading symbol and an eye button that shows or hides it.
QLineEdit *passwordField(const QString &hint, const QString &symbol, QAction **visibility) {
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    auth_page_services::fieldSymbol(edit, symbol, true);
    *visibility = auth_page_services::addVisibilityToggle(edit);
    return edit;
}

} // namespace

ResetPasswordPage::ResetPasswordPage(QWidget *parent) : QWidget(parent) {
    // One form shows at a time. A plain column (not a stacked widget) lets the shown form's wrapping
    // messages take the height their width needs.
    m_forms = new QWidget;
    auto *forms = new QVBoxLayout(m_forms);
    forms->setContentsMargins(insets::flush);
    m_requestForm = buildRequestForm();
    m_newPasswordForm = buildNewPasswordForm();
    m_expiredNotice = buildExpiredNotice();
    for (QWidget *form : {m_requestForm, m_newPasswordForm, m_expiredNotice}) {
        forms->addWidget(form);
    }

    AuthFrame::Options options;
    options.form = m_forms;
    options.footer = buildFooter();
    m_frame = new AuthFrame(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_frame);
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        followAuthState(container);
        rebuild();
    });
    rebuild();
}

QWidget *ResetPasswordPage::buildRequestForm() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    m_email = new QLineEdit;
    m_email->setPlaceholderText(QStringLiteral("Email address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    auth_page_services::fieldSymbol(m_email, QStringLiteral("mail"), true);
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy) {
            async::detach(sendResetEmail(), this, lcAuth);
        }
    });
    layout->addWidget(m_email);

    m_send = widePrimaryButton(QStringLiteral("Send reset link"), QStringLiteral("mail"));
    connect(m_send, &QPushButton::clicked, this, [this] { async::detach(sendResetEmail(), this, lcAuth); });
    layout->addWidget(m_send);

    m_requestMessage = new AuthInlineMessage;
    m_requestMessage->hide();
    layout->addWidget(m_requestMessage);
    layout->addStretch();
    return form;
}

QWidget *ResetPasswordPage::buildNewPasswordForm() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    m_newPassword = passwordField(QStringLiteral("New password"), QStringLiteral("lock"), &m_newVisibility);
    m_confirm =
        passwordField(QStringLiteral("Confirm new password"), QStringLiteral("lock_reset"), &m_confirmVisibility);
    connect(m_newPassword, &QLineEdit::returnPressed, m_confirm, [this] { m_confirm->setFocus(); });
    connect(m_confirm, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy) {
            async::detach(saveNewPassword(), this, lcAuth);
        }
    });
    layout->addWidget(m_newPassword);
    layout->addWidget(m_confirm);

    m_update = widePrimaryButton(QStringLiteral("Update password"), QStringLiteral("check"));
    connect(m_update, &QPushButton::clicked, this, [this] { async::detach(saveNewPassword(), this, lcAuth); });
    layout->addWidget(m_update);

    m_updateMessage = new AuthInlineMessage;
    m_updateMessage->hide();
    layout->addWidget(m_updateMessage);

    m_continue = textButton(QStringLiteral("Continue to dashboard"));
    m_continue->hide();
    connect(m_continue, &QPushButton::clicked, this, [] {
        if (auto *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/dashboard"));
        }
    });
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);
    layout->addStretch();
    return form;
}

QWidget *ResetPasswordPage::buildExpiredNotice() {
    return new AuthInlineMessage(
        QStringLiteral("This password link has already been used or has expired. Ask your Pellorin admin to send a "
                       "fresh invite, then open the newest Set password link on this laptop."),
        true);
}

QWidget *ResetPasswordPage::buildFooter() {
    auto *footer = new QWidget;
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(insets::flush);
    m_back = textButton(QStringLiteral("Back to sign in"));
    connect(m_back, &QPushButton::clicked, this, [this] { async::detach(backToSignIn(), this, lcAuth); });
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    return footer;
}

void ResetPasswordPage::followAuthState(state::ProviderContainer &container) {
    container.listen(
        authStateProvider, this,
        [this](const state::AsyncValue<backend::AuthState> &value) {
            // A stream error falls back to the repository's user, as before the first event.
            const backend::AuthState *state = value.hasError() ? nullptr : value.valuePtr();
            m_latestAuth = state ? std::optional<backend::AuthState>(*state) : std::nullopt;
            rebuild();
        },
        true);
    // A link's address can reach a running app after the page opened.
    container.listen(launchAddressProvider, this, [this](const QString &) { rebuild(); });
}

void ResetPasswordPage::rebuild() {
    auto *container = state::providerContainerOf(this);
    bool hasSession = false;
    if (m_latestAuth) {
        hasSession = m_latestAuth->session.has_value();
    } else if (container) {
        const auto repository = container->read(authRepositoryProvider);
        hasSession = repository && repository->currentUser().has_value();
    }
    const bool linkIntent = container && isRecoveryLaunch(container->read(launchAddressProvider));

    m_mode = hasSession ? Mode::NewPassword : linkIntent ? Mode::ExpiredLink : Mode::Request;
    switch (m_mode) {
    case Mode::NewPassword:
        m_frame->titleLabel()->setText(QStringLiteral("Create new password"));
        m_frame->subtitleLabel()->setText(QStringLiteral("Set a new Pellorin password for this account."));
        showForm(m_newPasswordForm);
        break;
    case Mode::ExpiredLink:
        m_frame->titleLabel()->setText(QStringLiteral("Password link expired"));
        m_frame->subtitleLabel()->setText(QStringLiteral(
            "This link has already been used or has expired. Ask your Pellorin admin to send a fresh invite."));
        showForm(m_expiredNotice);
        break;
    case Mode::Request:
        m_frame->titleLabel()->setText(QStringLiteral("Reset password"));
        m_frame->subtitleLabel()->setText(QStringLiteral("Send a secure Pellorin reset link to your email."));
        showForm(m_requestForm);
        break;
    }
}

QWidget *ResetPasswordPage::currentForm() const {
    for (QWidget *form : {m_requestForm, m_newPasswordForm, m_expiredNotice}) {
        if (!form->isHidden()) {
            return form;
        }
    }
    return nullptr;
}

void ResetPasswordPage::showForm(QWidget *shown) {
    for (QWidget *form : {m_requestForm, m_newPasswordForm, m_expiredNotice}) {
        form->setVisible(form == shown);
    }
}

void ResetPasswordPage::setBusy(bool busy) {
    m_busy = busy;
    m_send->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Sending...") : QStringLiteral("Send reset link"));
    m_update->setEnabled(!busy);
    m_update->setText(busy ? QStringLiteral("Updating...") : QStringLiteral("Update password"));
}

void ResetPasswordPage::setMessage(const std::optional<QString> &text, bool isError) {
    m_messageText = text;
    m_messageIsError = text ? isError : false;
    renderMessage();
}

void ResetPasswordPage::renderMessage() {
    // Both forms show the one message, so it stays across a change of mode.
    for (AuthInlineMessage *message : {m_requestMessage, m_updateMessage}) {
        if (m_messageText) {
            message->setMessage(*m_messageText, m_messageIsError);
            message->show();
        } else {
            message->hide();
        }
    }
    m_continue->setVisible(m_messageText && !m_messageIsError);
}

QCoro::Task<bool> ResetPasswordPage::runRequest(std::function<QCoro::Task<>(AuthRepository &)> request) {
    auto *container = state::providerContainerOf(this);
    const auto repository = container ? container->read(authRepositoryProvider) : nullptr;
    if (!repository) {
        setMessage(QString::fromLatin1(noBackendMessage), true);
        co_return false;
    }
    QPointer<ResetPasswordPage> guard(this);
    setBusy(true);
    setMessage(std::nullopt, false);
    std::optional<QString> failure;
    try {
        QCoro::Task<> sent = request(*repository);
        co_await std::move(sent);
    } catch (const std::exception &error) {
        failure = friendlyResetError(error);
    }
    if (!guard) {
        co_return false;
    }
    setBusy(false);
    if (failure) {
        setMessage(failure, true);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ResetPasswordPage::sendResetEmail() {
    if (m_busy) {
        co_return;
    }
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        setMessage(QStringLiteral("Enter your email address first."), true);
        co_return;
    }
    QCoro::Task<bool> request =
        runRequest([email](AuthRepository &repository) { return repository.resetPassword(email); });
    if (co_await request) {
        setMessage(QStringLiteral("Password reset email sent. Open the link to finish inside Pellorin."), false);
    }
}

QCoro::Task<> ResetPasswordPage::saveNewPassword() {
    if (m_busy) {
        co_return;
    }
    const QString password = m_newPassword->text();
    if (const auto refusal = detail::newPasswordValidationError(password, m_confirm->text())) {
        setMessage(refusal, true);
        co_return;
    }
    QCoro::Task<bool> request =
        runRequest([password](AuthRepository &repository) { return repository.updatePassword(password); });
    if (co_await request) {
        m_newPassword->clear();
        m_confirm->clear();
        // The link has done its work: it no longer leads back to this page.
        if (auto *container = state::providerContainerOf(this)) {
            spendLaunchLinkIntent(*container);
        }
        if (auto *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/dashboard"));
        }
    }
}

QCoro::Task<> ResetPasswordPage::backToSignIn() {
    QPointer<ResetPasswordPage> guard(this);
    co_await auth_page_services::signOutQuietly(this);
    if (!guard) {
        co_return;
    }
    // Whatever the link was, the way back to sign-in always leads there.
    if (auto *live = state::providerContainerOf(this)) {
        spendLaunchLinkIntent(*live);
    }
    if (auto *navigation = AppNavigation::current()) {
        navigation->go(QStringLiteral("/login"));
    }
}

} // namespace pellorin::auth
