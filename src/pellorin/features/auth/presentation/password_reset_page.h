#pragma once

#include "backend/auth_client.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;

namespace pellorin {
class AuthRepository;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::auth {

class AuthFrame;
class AuthInlineMessage;

namespace detail {
// The first reason a new password may not be saved, none when it may.
std::optional<QString> newPasswordValidationError(const QString &password, const QString &confirmation);
} // namespace detail

// One address for three situations: asking for a reset e-mail, setting a new password from a
// recovery or invitation link (which opened a session), and a link that was used or has expired.
class ResetPasswordPage : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Request, NewPassword, ExpiredLink };

    explicit ResetPasswordPage(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> messageText() const { return m_messageText; }
    bool messageIsError() const { return m_messageIsError; }
    AuthFrame *frame() const { return m_frame; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *newPasswordField() const { return m_newPassword; }
    QLineEdit *confirmField() const { return m_confirm; }
    QAction *newVisibilityAction() const { return m_newVisibility; }
    QAction *confirmVisibilityAction() const { return m_confirmVisibility; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *backButton() const { return m_back; }
    QWidget *currentForm() const;

    QCoro::Task<> sendResetEmail();
    QCoro::Task<> saveNewPassword();
    QCoro::Task<> backToSignIn();

private:
    QWidget *buildRequestForm();
    QWidget *buildNewPasswordForm();
    QWidget *buildExpiredNotice();
    QWidget *buildFooter();
    void followAuthState(state::ProviderContainer &container);
    void rebuild();
    void showForm(QWidget *shown);
    void setBusy(bool busy);
    void setMessage(const std::optional<QString> &text, bool isError);
    // Sends one request of the page with the busy state shown; a failure shows its message. True
    // when it succeeded and the page is still shown.
    QCoro::Task<bool> runRequest(std::function<QCoro::Task<>(AuthRepository &)> request);
    void renderMessage();

    Mode m_mode = Mode::Request;
    bool m_busy = false;
    std::optional<QString> m_messageText;
    bool m_messageIsError = false;
    // The latest authentication event, none before the first (or after a stream error).
    std::optional<backend::AuthState> m_latestAuth;

    AuthFrame *m_frame = nullptr;
    QWidget *m_forms = nullptr;
    QWidget *m_requestForm = nullptr;
    QWidget *m_newPasswordForm = nullptr;
    QWidget *m_expiredNotice = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirm = nullptr;
    QAction *m_newVisibility = nullptr;
    QAction *m_confirmVisibility = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_back = nullptr;
    AuthInlineMessage *m_requestMessage = nullptr;
    AuthInlineMessage *m_updateMessage = nullptr;
};

} // namespace pellorin::auth
