#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;

namespace pellorin {
class WorkspaceRepository;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::auth {

class AuthFrame;
class AuthInlineMessage;
namespace detail {
// The route after a successful sign-in: "/admin" for a platform administrator, else `from` when
// it is an address of the app other than the sign-in pages, else "/dashboard".
QString routeAfterAuth(bool platformAdmin, const std::optional<QString> &from);
QCoro::Task<QString> redirectAfterAuth(std::shared_ptr<WorkspaceRepository> workspaces, std::optional<QString> from);
// Forgets what belonged to the previous user so the new one reads their own workspace and member.
void refreshSessionScopedProviders(state::ProviderContainer &container);
} // namespace detail

// Signs a user in with e-mail address and password and sends them on to where they were going.
class LoginPage : public QWidget {
    Q_OBJECT

public:
    explicit LoginPage(std::optional<QString> from, bool siteMode, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    std::optional<QString> errorText() const;
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *signInButton() const { return m_signIn; }
    AuthFrame *frame() const { return m_frame; }
    QAction *clearEmailAction() const { return m_clearEmail; }
    QAction *clearPasswordAction() const { return m_clearPassword; }
    QAction *visibilityAction() const { return m_visibility; }

    // The sign-in action of the button and the password field's submit key.
    QCoro::Task<> login();

private:
    QWidget *buildForm();
    QWidget *buildFooter();
    QWidget *buildSiteNotice();
    void setBusy(bool busy);
    void setError(const std::optional<QString> &text);
    void openMakerSite();

    std::optional<QString> m_from;
    bool m_siteMode;
    bool m_busy = false;
    AuthFrame *m_frame = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_clearEmail = nullptr;
    QAction *m_clearPassword = nullptr;
    QAction *m_visibility = nullptr;
    QPushButton *m_signIn = nullptr;
    AuthInlineMessage *m_message = nullptr;
};

} // namespace pellorin::auth
