/*
 * Drives the real sign-up page by key presses and clicks against a fake accounts backend and a
 * recording navigation. SignUpFixture wires those fakes in before the page exists; a test then
 * fills the form, submits it and reads the outcome from the page's error text, the backend's call
 * log and the navigation log. A refused form must leave both logs empty, while a finished sign-up
 * leaves one "signUp" entry and a move to /settings. Data-driven slots build a fresh fixture per
 * row, so nothing typed or logged carries over.
 */
#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/auth_page_services.h"
#include "features/auth/presentation/sign_up_page.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QSet>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::auth;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::FakeNavigation;

namespace {

// Shared by the validation rows as an exact expected text, so a change to the page's wording has
// to be made here too.
const QString acceptMessage = "Accept the Pellorin Terms and Conditions and the Privacy Notice to create your account.";

// Member order matters at teardown. Members die in reverse order, so host goes before navigation,
// backend and container, and the container attached to host outlives it.
struct SignUpFixture {
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    FakeNavigation navigation;
    QWidget host;
    // A QPointer turns null when a test deletes the page itself, as busyAndLeavingDuringRequest
    // does. The destructor's delete then acts on null, which does nothing.
    QPointer<SignUpPage> page;

    SignUpFixture() {
        backend->user.reset(); // nobody signed in yet
        // The container and the fixture share one backend object, so settings a test changes
        // through f.backend reach the page's calls, and those calls show up in f.backend.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // Built last, once the fake backend, the container on its parent and the navigation are in
        // place.
        page = new SignUpPage(&host);
    }
    ~SignUpFixture() {
        // The page goes while the fake navigation is still current; the global pointer is cleared
        // afterwards so it does not outlive this fixture's navigation object.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // Types into the fields key by key, which adds to text already there, so call it on blank
    // fields. An empty string sends no keys and leaves its field untouched. The box is set
    // directly rather than clicked.
    void fill(const auth::detail::SignUpForm &form) {
        QTest::keyClicks(page->fullNameField(), form.fullName);
        QTest::keyClicks(page->companyField(), form.companyName);
        QTest::keyClicks(page->emailField(), form.email);
        QTest::keyClicks(page->phoneField(), form.phone);
        QTest::keyClicks(page->passwordField(), form.password);
        QTest::keyClicks(page->confirmField(), form.confirmation);
        page->acceptBox()->setChecked(form.accepted);
    }
    // Clicks "Create Account" and lets the request run to its end; false when it does not end.
    [[nodiscard]] bool submit() {
        QTest::mouseClick(page->createButton(), Qt::LeftButton);
        // qWaitFor returns at once when the condition already holds, so a form refused before a
        // request costs no waiting. The check for a null page comes first because the page may be
        // deleted while events run.
        return QTest::qWaitFor([this] { return !page || !page->isBusy(); });
    }
};

// A form that passes validation. The spaces around the first four values make trimming visible in
// what the backend receives, and the 9-character password clears the 8-character minimum. Tests
// copy it and spoil single fields.
auth::detail::SignUpForm complete() {
    return {" Ann Lee ", " Lee Build ", " ann@lee.co ", " 0161 555 ", "password1", "password1", true};
}

} // namespace

class TestSignUpPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Typing starts in the first field; Tab walks only controls that are on screen, through the
    // whole form; Enter in the confirmation creates the account, as in the other account pages.
    void keyboardFlow_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("narrow") << QSize(900, 640);
        QTest::newRow("wide") << QSize(1600, 1000);
    }
    void keyboardFlow() {
        QFETCH(QSize, window);
        SignUpFixture f;
        auto *layout = new QVBoxLayout(&f.host);
        layout->addWidget(f.page);
        f.host.resize(window);
        f.host.show();
        // Focus checks need an active window: QApplication::focusWidget() is null while the
        // application has none.
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        QTRY_COMPARE(QApplication::focusWidget(), f.page->fullNameField());

        QSet<QWidget *> reached;
        // The walk takes a fixed 24 steps and does not stop at the last control. Focus wraps round
        // to the start, and the set ignores controls met twice.
        for (int step = 0; step < 24; ++step) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(focused->isVisible(), focused->metaObject()->className());
            // Recorded before Tab is pressed, so the starting field counts as reached.
            reached << focused;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Membership is checked, not order: a control left out of the tab chain fails here, a
        // reordered one does not.
        for (QWidget *control : QList<QWidget *>{f.page->emailField(), f.page->confirmField(), f.page->acceptBox(),
                                                 f.page->createButton()}) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        }

        auth::detail::SignUpForm form = complete();
        // With the confirmation cleared, fill() leaves that field blank. It is typed separately
        // below, so Return follows straight after its last character.
        form.confirmation.clear();
        f.fill(form);
        f.page->confirmField()->setFocus();
        QTest::keyClicks(f.page->confirmField(), "password1");
        QTest::keyClick(f.page->confirmField(), Qt::Key_Return);
        QTRY_VERIFY(f.backend->log().contains("signUp ann@lee.co"));
        QCOMPARE(f.backend->last("signUp ann@lee.co")->values.value("$password").toString(), QString("password1"));
    }

    // Each row breaks one rule of a complete form; the first broken rule is the one reported.
    void validationOrder_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // "password1 " against "password1" must differ, so the comparison works on untrimmed text.
        QTest::newRow("confirmation differs by a trailing space") << "confirm=password1 "
                                                                  << "Passwords do not match.";
        // Two rules are broken at once here, and the mismatch is the one reported.
        QTest::newRow("mismatch before empty email") << "email=|confirm=x"
                                                     << "Passwords do not match.";
        QTest::newRow("spaces-only email") << "email=   "
                                           << "Enter an email address and password.";
        // Two empty passwords match each other, so the mismatch rule passes. They are also shorter
        // than 8 characters, which places the empty check before the length check.
        QTest::newRow("both passwords empty") << "password=|confirm="
                                              << "Enter an email address and password.";
        QTest::newRow("7-character password") << "password=pass123|confirm=pass123"
                                              << "Use at least 8 characters for the password.";
        // Spaces alone count as no phone number, and this is reported ahead of the unticked box.
        QTest::newRow("spaces-only phone before the box") << "phone=   |accepted=0"
                                                          << "Enter a contact phone number.";
        QTest::newRow("box unticked") << "accepted=0" << acceptMessage;
    }
    void validationOrder() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        auth::detail::SignUpForm form = complete();
        // "email=|confirm=x" splits into "email=" and "confirm=x", giving an empty email and the
        // confirmation "x". A key not listed below is ignored and leaves the form complete.
        for (const QString &part : change.split('|')) {
            const QString key = part.section('=', 0, 0);
            // Takes everything after the first "=", so a value may hold further "=" signs or
            // trailing spaces.
            const QString value = part.section('=', 1);
            if (key == "email")
                form.email = value;
            if (key == "password")
                form.password = value;
            if (key == "confirm")
                form.confirmation = value;
            if (key == "phone")
                form.phone = value;
            if (key == "accepted")
                form.accepted = value == "1";
        }
        SignUpFixture f;
        f.fill(form);
        QVERIFY(f.submit());
        QCOMPARE(f.page->errorText(), std::optional<QString>(message));
        // No call of any kind may have been made, which puts validation ahead of the request.
        QVERIFY(f.backend->calls.isEmpty());
        QVERIFY(f.navigation.log.isEmpty());
        // The typed values stay for correction.
        QCOMPARE(f.page->emailField()->text(), form.email);
    }

    void createsAccountWithTrimmedDetails() {
        SignUpFixture f;
        f.fill(complete());
        QVERIFY(f.submit());
        // filter() keeps entries containing "signUp", so other backend calls would not fail this
        // line, but a second sign-up would.
        QCOMPARE(f.backend->log().filter("signUp"), QStringList{"signUp ann@lee.co"});
        const QJsonObject metadata = f.backend->last("signUp ann@lee.co")->values;
        QCOMPARE(metadata.value("$password").toString(), QString("password1"));
        QCOMPARE(metadata.value("full_name").toString(), QString("Ann Lee"));
        QCOMPARE(metadata.value("business_name").toString(), QString("Lee Build"));
        QCOMPARE(metadata.value("phone_number").toString(), QString("0161 555"));
        QCOMPARE(f.navigation.log, QStringList{"go /settings"});
    }

    // Without a session the next step is in the mailbox, not the app.
    void signUpWithoutSessionSendsUserToTheirMailbox() {
        SignUpFixture f;
        f.backend->signUpWithoutSession = true;
        f.fill(complete());
        QVERIFY(f.submit());
        QCOMPARE(f.backend->log().filter("signUp"), QStringList{"signUp ann@lee.co"});
        // The mailbox notice appears in the same place as errors, so errorText() being set does
        // not by itself mean that the sign-up failed.
        QCOMPARE(f.page->errorText(),
                 std::optional<QString>("Check your email to finish creating your account, then log in."));
        QVERIFY(f.navigation.log.isEmpty());
    }

    void passwordSentAsTyped() {
        SignUpFixture f;
        auth::detail::SignUpForm form = complete();
        // Unlike the other details, the password keeps its outer spaces: trimming it would store
        // something the user did not type.
        form.password = form.confirmation = " pass word ";
        form.fullName = form.companyName = "";
        f.fill(form);
        QVERIFY(f.submit());
        // The whole log is compared here, without a filter, so blank names must neither block the
        // sign-up nor lead to another call.
        QCOMPARE(f.backend->log(), QStringList{"signUp ann@lee.co"});
        QCOMPARE(f.backend->calls.first().values.value("$password").toString(), QString(" pass word "));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        // This code and "email_exists" below lead to the same advice to log in.
        QTest::newRow("already a user") << 422 << "user_already_exists"
                                        << "User already registered"
                                        << "That email is already registered. Please log in instead.";
        QTest::newRow("address taken") << 422 << "email_exists"
                                       << "A user with this email address exists"
                                       << "That email is already registered. Please log in instead.";
        // The code is empty, so the page has the status and the wording to recognise this refusal
        // by.
        QTest::newRow("api key")
            << 401 << ""
            << "Invalid API key"
            << "Pellorin is using an invalid Supabase anon key. Please restart the desktop preview "
               "with the latest anon/public key from Supabase.";
        // The text contains "already registered" but the code is weak_password, so the backend's
        // own words must come through unchanged.
        QTest::newRow("wording alone does not count") << 422 << "weak_password"
                                                      << "Password already registered elsewhere"
                                                      << "Password already registered elsewhere";
        QTest::newRow("other unchanged") << 422 << "signup_disabled"
                                         << "Signups not allowed for this instance"
                                         << "Signups not allowed for this instance";
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        SignUpFixture f;
        f.backend->failWith = testing::authRefusal(status, code, error);
        f.fill(complete());
        QVERIFY(f.submit());
        QCOMPARE(f.page->errorText(), std::optional<QString>(shown));
        QVERIFY(f.navigation.log.isEmpty());
        // A refusal must give the button back, enabled and with its idle text, or the user could
        // not try again.
        QVERIFY(f.page->createButton()->isEnabled());
        QCOMPARE(f.page->createButton()->text(), QString("Create Account"));
    }

    void busyAndLeavingDuringRequest() {
        SignUpFixture f;
        // The delay keeps the request open long enough to look at the busy state and then remove
        // the page.
        f.backend->delays["signUp"] = 30;
        f.fill(complete());
        QTest::mouseClick(f.page->createButton(), Qt::LeftButton);
        // Checked with no event loop turn after the click, so the busy state has to be set within
        // the click handler itself.
        QCOMPARE(f.page->createButton()->text(), QString("Creating..."));
        QVERIFY(!f.page->createButton()->isEnabled());
        // Leaves while the sign-up is pending; whatever runs after the answer must cope with the
        // page being gone.
        delete f.page;
        // Waiting for the answer gives late code its chance to run. Without it, the empty
        // navigation log below would prove nothing.
        QTRY_COMPARE(f.backend->answered, 1); // the sign-up has ended
        QCOMPARE(f.backend->calls.size(), 1);
        QVERIFY(f.navigation.log.isEmpty());
    }

    void formAndLinks() {
        SignUpFixture f;
        QCOMPARE(f.page->frame()->titleLabel()->text(), QString("Create your account"));
        QCOMPARE(f.page->frame()->subtitleLabel()->text(), QString("Set up the desktop dashboard and site app."));
        QCOMPARE(f.page->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(f.page->confirmField()->echoMode(), QLineEdit::Password);
        QCOMPARE(f.page->confirmField()->placeholderText(), QString("Confirm password"));
        // The text ticks and clears the box as the box does.
        QVERIFY(!f.page->acceptBox()->isChecked());
        QTest::mouseClick(f.page->acceptText(), Qt::LeftButton);
        QVERIFY(f.page->acceptBox()->isChecked());
        // The second click shows that the text toggles the box; one click alone would also pass if
        // the text could just tick it.
        QTest::mouseClick(f.page->acceptText(), Qt::LeftButton);
        QVERIFY(!f.page->acceptBox()->isChecked());
        QTest::mouseClick(f.page->findChild<QPushButton *>("footerLink"), Qt::LeftButton);
        QCOMPARE(f.navigation.log, QStringList{"go /login"});
    }
};

PELLORIN_TEST_MAIN(TestSignUpPage)
#include "test_sign_up_page.moc"
