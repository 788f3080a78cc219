/*
 * Builds the account sign-up page and carries one submission from the typed fields to the next
 * screen. The constructor builds form and footer and hands both to an AuthFrame. The create button
 * and Enter in the confirmation field both start create(), which checks the form, sends it through
 * the repository and then shows a message or navigates on. m_busy keeps submissions from
 * overlapping, and one inline message below the button carries refusals, failures and the mailbox
 * notice.
 */
#include "features/auth/presentation/sign_up_page.h"
#include "features/auth/data/auth_logging.h"
#include "async/detach.h"

#include "features/auth/domain/auth_failure_text.h"

#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "model/members/domain/account_settings.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/auth_page_services.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/outside_address.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::auth {

namespace detail {

// The checks run in a fixed order and the first that fails decides the text. On an untouched form
// both passwords are empty and so equal, which makes the missing address and password the reason
// given, not a mismatch. Full name and company are not checked.
std::optional<QString> signUpValidationError(const SignUpForm &form) {
    if (form.password != form.confirmation) {
        return QStringLiteral("Passwords do not match.");
    }
    // The address is judged trimmed because create() sends it trimmed. The password is judged and
    // sent exactly as typed, so spaces in it count.
    if (form.email.trimmed().isEmpty() || form.password.isEmpty()) {
        return QStringLiteral("Enter an email address and password.");
    }
    // The backend refuses shorter passwords; say so before sending anything.
    if (form.password.size() < minimumPasswordLength) {
        // The number is written out in the text, so it has to change together with
        // minimumPasswordLength.
        return QStringLiteral("Use at least 8 characters for the password.");
    }
    if (form.phone.trimmed().isEmpty()) {
        return QStringLiteral("Enter a contact phone number.");
    }
    if (!form.accepted) {
        return QStringLiteral(
            "Accept the Pellorin Terms and Conditions and the Privacy Notice to create your account.");
    }
    return std::nullopt;
}

} // namespace detail

namespace {

QLineEdit *field(const QString &hint) {
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    return edit;
}

QLineEdit *hiddenField(const QString &hint) {
    auto *edit = field(hint);
    edit->setEchoMode(QLineEdit::Password);
    // This replaces the whole set of hints rather than adding to it, so each hint the field needs
    // has to be listed here.
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    return edit;
}

// The legal acceptance text: ticks its box when clicked, like the box's own label.
class AcceptanceText : public QLabel {
public:
    AcceptanceText(const QString &text, QCheckBox *box) : QLabel(text), m_box(box) {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        // A buddy only gives a label's mnemonic a target and passes no clicks on, which is why the
        // mouse release is handled below.
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // toggle() would change even a disabled box, so the enabled state is tested first. Other
        // buttons keep the normal QLabel handling.
        if (event->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->toggle();
            event->accept();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    // Not owned: buildForm() places the box and this label under the same parent widget, which
    // deletes both.
    QCheckBox *m_box;
};

} // namespace

SignUpPage::SignUpPage(QWidget *parent) : QWidget(parent) {
    AuthFrame::Options options;
    options.title = QStringLiteral("Create your account");
    options.subtitle = QStringLiteral("Set up the desktop dashboard and site app.");
    // Has to run before initialFocus is set below, because m_fullName is null until buildForm()
    // creates it.
    options.form = buildForm();
    options.footer = buildFooter();
    options.initialFocus = m_fullName;
    m_frame = new AuthFrame(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_frame);
}

QWidget *SignUpPage::buildForm() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    m_fullName = field(QStringLiteral("Full name"));
    m_company = field(QStringLiteral("Your company name"));
    m_email = field(QStringLiteral("Email address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_phone = field(QStringLiteral("Contact phone number"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_password = hiddenField(QStringLiteral("Password"));
    m_confirm = hiddenField(QStringLiteral("Confirm password"));
    for (QLineEdit *edit : {m_fullName, m_company, m_email, m_phone, m_password, m_confirm}) {
        layout->addWidget(edit);
    }
    // Enter moves on through the fields; in the confirmation it creates the account.
    const QList<QLineEdit *> order{m_fullName, m_company, m_email, m_phone, m_password};
    // The confirmation field is left out of the list and serves as the last target: with five
    // entries, i = 4 finds no order[5] and moves on to m_confirm. The tab focus reason makes a
    // line edit select its text, as the Tab key does.
    for (int i = 0; i < order.size(); ++i) {
        QLineEdit *next = i + 1 < order.size() ? order[i + 1] : m_confirm;
        connect(order[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
    }
    // Disabling the create button does not stop Enter in this field, so the busy state is tested
    // here as well.
    connect(m_confirm, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy) {
            async::detach(create(), this, lcAuth);
        }
    });

    // The acceptance box, ticked by the box or by its text.
    auto *legal = new QWidget;
    auto *legalRow = new QHBoxLayout(legal);
    legalRow->setContentsMargins(space::none, space::tight, space::none, space::none);
    legalRow->setSpacing(space::related);
    m_accept = new QCheckBox;
    // The box has no text of its own, so a screen reader depends on this name.
    m_accept->setAccessibleName(QStringLiteral("Accept the Terms and Conditions and the Privacy Notice"));
    // Top alignment keeps the box level with the first line when the acceptance text wraps.
    legalRow->addWidget(m_accept, 0, Qt::AlignTop);
    auto *legalColumn = new QVBoxLayout;
    legalColumn->setSpacing(space::hairline);
    m_acceptText = new AcceptanceText(
        QStringLiteral("I agree to the Pellorin Terms and Conditions and acknowledge the Privacy Notice."), m_accept);
    legalColumn->addWidget(m_acceptText);
    auto *linkBox = new QWidget;
    auto *links = new FlowLayout(linkBox, space::tight);
    links->setContentsMargins(insets::flush);
    auto *terms = textButton(QStringLiteral("Read Terms"), QStringLiteral("open_in_new"));
    auto *privacy = textButton(QStringLiteral("Read Privacy Notice"), QStringLiteral("open_in_new"));
    connect(terms, &QPushButton::clicked, this, [this] { openLegalPage(true); });
    connect(privacy, &QPushButton::clicked, this, [this] { openLegalPage(false); });
    links->addWidget(terms);
    links->addWidget(privacy);
    legalColumn->addWidget(linkBox);
    legalRow->addLayout(legalColumn, 1);
    layout->addWidget(legal);

    m_create = widePrimaryButton(QStringLiteral("Create Account"));
    connect(m_create, &QPushButton::clicked, this, [this] { async::detach(create(), this, lcAuth); });
    layout->addWidget(m_create);

    m_message = new AuthInlineMessage;
    m_message->hide();
    layout->addWidget(m_message);
    return form;
}

QWidget *SignUpPage::buildFooter() {
    return auth_page_services::footerLine(QStringLiteral("Already have an account?"), QStringLiteral("Login"), [] {
        // Looked up at the time of the click; without a current navigation the click does nothing.
        if (auto *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/login"));
        }
    });
}

void SignUpPage::openLegalPage(bool terms) {
    const accounts::LegalSettings legal = AccountSettings::built().legal;
    async::detach(openOutsideAddress(this, terms ? legal.termsUrl : legal.privacyUrl), this, lcAuth);
}

// create() also puts its notice about checking the mailbox into this widget, not just errors.
std::optional<QString> SignUpPage::errorText() const { return m_message->shownMessage(); }

void SignUpPage::setBusy(bool busy) {
    m_busy = busy;
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Creating...") : QStringLiteral("Create Account"));
}

void SignUpPage::setError(const std::optional<QString> &text) { m_message->showMessage(text, true); }

// Widgets are read only before the request is sent. After the await the page may be gone, so
// members are touched again only once the guard has been tested.
QCoro::Task<> SignUpPage::create() {
    if (m_busy) {
        co_return;
    }
    // The values are matched to SignUpForm by position. Six of them are strings, so a swapped pair
    // would still compile. Later edits in the fields do not affect this copy.
    const detail::SignUpForm form{m_fullName->text(), m_company->text(), m_email->text(),      m_phone->text(),
                                  m_password->text(), m_confirm->text(), m_accept->isChecked()};
    if (const auto refusal = detail::signUpValidationError(form)) {
        setError(refusal);
        co_return;
    }
    QPointer<SignUpPage> guard(this);
    auto *container = state::providerContainerOf(this);
    const auto repository = container ? container->read(authRepositoryProvider) : nullptr;
    // Covers both a page without a provider container and a container that yields no repository.
    // The page is not busy yet, so returning here leaves the button usable.
    if (!repository) {
        setError(QString::fromLatin1(noBackendMessage));
        co_return;
    }
    // Nothing is awaited between the busy test at the top and this line, so a second call on the
    // same thread cannot slip in between.
    setBusy(true);
    setError(std::nullopt);
    const bool accepted = form.accepted;
    const QString company = form.companyName.trimmed();
    const QString email = form.email.trimmed();
    const QString fullName = form.fullName.trimmed();
    const QString password = form.password;
    const QString phone = form.phone.trimmed();
    std::optional<QString> failure;
    try {
        // The argument order differs from the field order of SignUpForm, and five of the arguments
        // are strings, so the compiler will not notice a mix-up.
        co_await repository->signUp(accepted, company, email, fullName, password, phone);
    } catch (const std::exception &error) {
        failure = friendlySignUpError(error);
    }
    // The repository and the failure text are locals of the coroutine and outlive the page; the
    // widgets do not.
    if (!guard) {
        co_return;
    }
    if (failure) {
        setError(failure);
    } else if (!repository->currentUser()) {
        // No session: the address needs confirming, or already has an account (the backend answers
        // both alike and mails the owner). Either way the next step is in the mailbox.
        m_message->showMessage(QStringLiteral("Check your email to finish creating your account, then log in."), false);
    } else if (auto *navigation = AppNavigation::current()) {
        navigation->go(QStringLiteral("/settings"));
    }
    // Navigating away may already have destroyed the page, so the guard is tested a second time.
    // After a failure or the mailbox notice, this makes the button usable again.
    if (guard) {
        setBusy(false);
    }
}

} // namespace pellorin::auth
