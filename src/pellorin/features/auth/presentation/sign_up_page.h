/*
 * Declares the sign-up page together with the plain form data and the check that decides whether
 * it may be sent. The check takes no widgets, so it can be run without a page. The page's create()
 * copies its fields into that data, runs the check and then sends the request.
 */
#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellorin::auth {

class AuthFrame;
class AuthInlineMessage;

namespace detail {
// The fields of the sign-up form as typed.
struct SignUpForm {
    // create() fills this struct by position, so reordering the members means changing the call
    // there too.
    QString fullName;
    QString companyName;
    QString email;
    QString phone;
    QString password;
    QString confirmation;
    bool accepted = false;
};
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// counts as two.
inline constexpr int minimumPasswordLength = 8;
// The first reason the form may not be sent, none when it may.
std::optional<QString> signUpValidationError(const SignUpForm &form);
} // namespace detail

// Creates a new account and moves on to the settings page.
class SignUpPage : public QWidget {
    Q_OBJECT

public:
    explicit SignUpPage(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    std::optional<QString> errorText() const;
    QLineEdit *fullNameField() const { return m_fullName; }
    QLineEdit *companyField() const { return m_company; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *confirmField() const { return m_confirm; }
    QCheckBox *acceptBox() const { return m_accept; }
    QLabel *acceptText() const { return m_acceptText; }
    QPushButton *createButton() const { return m_create; }
    AuthFrame *frame() const { return m_frame; }

    // Returns at once while an earlier call is running. The page may be destroyed while the
    // request is under way.
    QCoro::Task<> create();

private:
    QWidget *buildForm();
    QWidget *buildFooter();
    void setBusy(bool busy);
    void setError(const std::optional<QString> &text);
    void openLegalPage(bool terms);

    bool m_busy = false;
    AuthFrame *m_frame = nullptr;
    // The widgets from here on are null until buildForm() runs in the constructor.
    QLineEdit *m_fullName = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QCheckBox *m_accept = nullptr;
    QLabel *m_acceptText = nullptr;
    QPushButton *m_create = nullptr;
    AuthInlineMessage *m_message = nullptr;
};

} // namespace pellorin::auth
