/*
 * Checks how the password reset page picks its form and what each form sends, shows and keeps. The
 * mode depends on the launch address in the container, on the authentication events, which the
 * fixture lets a test deliver by hand, and on the fake backend's user when no event has come. A
 * typical test delivers an event to reach the form it needs, types and submits, waits until the
 * page is idle, and compares the message, the backend log and the navigation log. The message and
 * the busy state belong to the page rather than to one form, so several tests switch forms or look
 * at a hidden one to check them.
 */
#include "app/router/app_routes.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "core/session/auth_state.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/password_reset_page.h"
#include "state/provider_scope.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::auth;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::FakeNavigation;
using Mode = ResetPasswordPage::Mode;

// Lets the enum serve as a column type in modes_data(). The macro specialises a Qt template, so it
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(ResetPasswordPage::Mode)

namespace {

// Expected for two different codes in updateFailures_data(), one raised in the client and one by
// the service, so the text is kept in one place.
const QString sessionMissingText =
    "Open the latest password reset link from your email, then set your new password here.";
const QString linkInvalidText =
    "This reset link has expired or is no longer valid. Send a new reset email and try again.";
// Expected both when sending the e-mail and when saving the password: a rejected key gets the same
// explanation in either form.
const QString apiKeyText = "Pellorin is using an invalid Supabase anon key. Please restart the desktop preview with "
                           "the latest anon/public key from Supabase.";

// A session arriving through a recovery event. The invitation rows use it as well, since what they
// need is that a session exists. The user matches the one the fixture gives the repository.
backend::AuthState signedInState() {
    backend::Session session;
    session.accessToken = "access";
    session.refreshToken = "refresh";
    session.user.id = "u1";
    session.user.email = "ann@lee.co";
    return backend::AuthState{backend::AuthChangeEvent::PasswordRecovery, session};
}

// An event that carries no session. This is not the same as no event at all, for which the page
// turns to the repository's user.
backend::AuthState signedOutState() { return backend::AuthState{backend::AuthChangeEvent::SignedOut, std::nullopt}; }

// A page over the fake backend, with the authentication events in the test's hands.
struct ResetFixture {
    // Declared before the host, which keeps a pointer to it, so that it is destroyed after the
    // host.
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    FakeNavigation navigation;
    QWidget host;
    // Empty until something listens to the authentication stream, because the sink is handed over
    // only when the provider's function runs. deliver() checks for that first.
    std::optional<state::StreamSink<backend::AuthState>> events;
    QPointer<ResetPasswordPage> page;

    // Without arguments the page starts with no link, no user and no event. Setting repositoryUser
    // makes a user known to the backend only; no event announces it.
    explicit ResetFixture(const QString &launchAddress = {}, bool repositoryUser = false) {
        backend->user.reset();
        if (repositoryUser) {
            backend->user = SignedInUser{"u1", "ann@lee.co"};
        }
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::setState(container, launchAddressProvider, launchAddress);
        // Replaces the authentication stream with one that emits nothing by itself and just hands
        // its sink to the fixture. Until deliver() is called the page is therefore in the "no
        // event yet" state that some rows of modes_data() rely on.
        container.overrideProvider(
            authStateProvider,
            state::StreamProvider<backend::AuthState>(
                [this](state::Ref &, state::StreamSink<backend::AuthState> sink) { events = sink; }));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // Built last, after the providers and the navigation are set, so the page never sees
        // anything but the test's versions of them.
        page = new ResetPasswordPage(&host);
    }
    ~ResetFixture() {
        // Deleted before the navigation pointer is cleared and before the members it uses are
        // destroyed. If the test has already deleted the page, the pointer is null and this does
        // nothing.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    void deliver(const backend::AuthState &state) {
        // A failed QVERIFY returns from this helper only. The test is marked as failed but carries
        // on in its caller, with no event delivered.
        QVERIFY(events);
        events->add(state);
        // Runs what the event has queued, so callers can check the page's new mode straight after
        // deliver().
        QCoreApplication::processEvents();
    }
    void enterPasswords(const QString &password, const QString &confirmation) {
        page->newPasswordField()->setText(password);
        page->confirmField()->setText(confirmation);
    }
    // Lets the page's request run to its end; false when it does not end.
    [[nodiscard]] bool waitIdle() {
        // A page deleted in the meantime counts as idle, and so does one whose request failed or
        // was never sent. Callers have to read the message or the log to learn which it was.
        return QTest::qWaitFor([this] { return !page || !page->isBusy(); });
    }
};

} // namespace

class TestPasswordResetPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The mode comes from the latest event when there is one, else from the repository's user;
    // without a session, only a link's parameters lead to the expired-link notice.
    void modes_data() {
        QTest::addColumn<QString>("launch");
        QTest::addColumn<bool>("repositoryUser");
        QTest::addColumn<QString>("event"); // "", "in" or "out"
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const QString expiredSub =
            "This link has already been used or has expired. Ask your Pellorin admin to send a fresh invite.";
        const QString requestSub = "Send a secure Pellorin reset link to your email.";
        const QString newSub = "Set a new Pellorin password for this account.";
        QTest::newRow("signed out, no link") << "" << false << "out" << Mode::Request << "Reset password" << requestSub;
        QTest::newRow("no event yet, no user") << "" << false << "" << Mode::Request << "Reset password" << requestSub;
        // Both parameters are present, but neither value belongs to a password link, so the page
        // offers the plain request form instead of the expired-link notice.
        QTest::newRow("unrelated query") << "pellorin://open?auth=login&type=signup" << false << "out" << Mode::Request
                                         << "Reset password" << requestSub;
        QTest::newRow("used recovery link") << "pellorin://open?type=recovery" << false << "out" << Mode::ExpiredLink
                                            << "Password link expired" << expiredSub;
        QTest::newRow("used invitation link") << "https://app.example/reset-password?type=invite" << false << "out"
                                              << Mode::ExpiredLink << "Password link expired" << expiredSub;
        // No event is delivered in this row: with no user in the repository either, the link's
        // parameter alone is enough for the notice.
        QTest::newRow("auth=reset-password") << "pellorin://open?auth=reset-password" << false << ""
                                             << Mode::ExpiredLink << "Password link expired" << expiredSub;
        QTest::newRow("auth=invite") << "pellorin://open?auth=invite" << false << "out" << Mode::ExpiredLink
                                     << "Password link expired" << expiredSub;
        QTest::newRow("recovery link opened a session")
            << "pellorin://open?type=recovery" << false << "in" << Mode::NewPassword << "Create new password" << newSub;
        QTest::newRow("invitation link opened a session")
            << "pellorin://open?auth=invite" << false << "in" << Mode::NewPassword << "Create new password" << newSub;
        QTest::newRow("no event yet, repository user")
            << "" << true << "" << Mode::NewPassword << "Create new password" << newSub;
        // The repository still has a user, which on its own would give the new-password form. The
        // sign-out event counts first, so there is no session, and type=recovery then leads to the
        // notice.
        QTest::newRow("sign-out event outranks the repository")
            << "pellorin://open?type=recovery" << true << "out" << Mode::ExpiredLink << "Password link expired"
            << expiredSub;
    }
    void modes() {
        QFETCH(QString, launch);
        QFETCH(bool, repositoryUser);
        QFETCH(QString, event);
        QFETCH(Mode, mode);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        ResetFixture f(launch, repositoryUser);
        // An empty event column delivers nothing, which leaves the page to decide from the
        // repository's user.
        if (event == "in")
            f.deliver(signedInState());
        if (event == "out")
            f.deliver(signedOutState());
        QCOMPARE(f.page->mode(), mode);
        QCOMPARE(f.page->frame()->titleLabel()->text(), title);
        QCOMPARE(f.page->frame()->subtitleLabel()->text(), subtitle);
        // Only the mode's own form is shown; the expired link offers no form at all.
        QCOMPARE(f.page->emailField()->isVisibleTo(&f.host), mode == Mode::Request);
        // Visibility is asked relative to the host because the host is never shown in this test;
        // isVisible() would be false for every field in every mode.
        QCOMPARE(f.page->newPasswordField()->isVisibleTo(&f.host), mode == Mode::NewPassword);
        // The cast gives null when the current form is anything but a notice, so the pointer
        // itself answers whether the expired-link mode is on screen.
        const auto *notice = qobject_cast<AuthInlineMessage *>(f.page->currentForm());
        QCOMPARE(notice != nullptr, mode == Mode::ExpiredLink);
        if (notice) {
            QVERIFY(notice->isError());
            QVERIFY(notice->message().startsWith("This password link has already been used or has expired."));
        }
    }

    // A session arriving while the page is open switches to the new-password form; the message
    // shown before stays, and typed text survives.
    void followsTheSessionAndKeepsTheMessage() {
        ResetFixture f;
        f.deliver(signedOutState());
        // Spaces serve two purposes: they count as no address, which brings up the message without
        // a backend call, and they are text whose survival can be checked after the forms have
        // switched twice.
        QTest::keyClicks(f.page->emailField(), "   ");
        QTest::keyClick(f.page->emailField(), Qt::Key_Return);
        QCOMPARE(f.page->messageText(), std::optional<QString>("Enter your email address first."));
        f.deliver(signedInState());
        QCOMPARE(f.page->mode(), Mode::NewPassword);
        // Searched for inside the form now current, so this finds the message as the new-password
        // form shows it, not the one left in the hidden request form.
        const auto *shown = f.page->currentForm()->findChild<AuthInlineMessage *>();
        QVERIFY(shown && shown->isVisibleTo(&f.host));
        QCOMPARE(shown->message(), QString("Enter your email address first."));
        QVERIFY(!f.page->continueButton()->isVisibleTo(&f.host)); // only after a non-error message
        f.deliver(signedOutState());
        QCOMPARE(f.page->mode(), Mode::Request);
        QCOMPARE(f.page->emailField()->text(), QString("   "));
        // A used link's address reaching the running app turns the page to the notice.
        state::setState(f.container, launchAddressProvider, QString("pellorin://open?type=recovery"));
        // The address is set directly in the container, without the event processing that
        // deliver() adds, so the check has to wait for the page to react. The last event was a
        // sign-out, which is why the link's parameter counts now.
        QTRY_COMPARE(f.page->mode(), Mode::ExpiredLink);
        QVERIFY(f.backend->calls.isEmpty());
    }

    void sendsResetEmail_data() {
        QTest::addColumn<QString>("typed");
        // Read only when the failure text is not empty; the 0 in the other rows is a filler.
        QTest::addColumn<int>("failureStatus");
        QTest::addColumn<QString>("failureCode");
        QTest::addColumn<QString>("failure"); // the refusal's message, none when empty
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isError");
        QTest::newRow("trimmed address") << "  ann@lee.co " << 0 << ""
                                         << "" << QStringList{"reset ann@lee.co"}
                                         << "Password reset email sent. Open the link to finish inside Pellorin."
                                         << false;
        QTest::newRow("spaces only") << "    " << 0 << ""
                                     << "" << QStringList{} << "Enter your email address first." << true;
        QTest::newRow("empty") << "" << 0 << ""
                               << "" << QStringList{} << "Enter your email address first." << true;
        // The service's wording is passed on for this refusal, whereas the next row's wording is
        // replaced by the page's own explanation.
        QTest::newRow("rate limit shown as is")
            << "ann@lee.co" << 429 << "over_email_send_rate_limit"
            << "Email rate limit exceeded" << QStringList{"reset ann@lee.co"} << "Email rate limit exceeded" << true;
        QTest::newRow("bad key") << "ann@lee.co" << 401 << ""
                                 << "Invalid API key" << QStringList{"reset ann@lee.co"} << apiKeyText << true;
    }
    void sendsResetEmail() {
        QFETCH(QString, typed);
        QFETCH(int, failureStatus);
        QFETCH(QString, failureCode);
        QFETCH(QString, failure);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QFETCH(bool, isError);
        ResetFixture f;
        f.deliver(signedOutState());
        if (!failure.isEmpty()) {
            f.backend->failWith = testing::authRefusal(failureStatus, failureCode, failure);
        }
        // Typed through key events rather than setText(). For the empty row this sends no keys, so
        // the Return below submits an untouched field.
        QTest::keyClicks(f.page->emailField(), typed);
        QTest::keyClick(f.page->emailField(), Qt::Key_Return);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.backend->log(), calls);
        QCOMPARE(f.page->messageText(), std::optional<QString>(message));
        QCOMPARE(f.page->messageIsError(), isError);
        QCOMPARE(f.page->emailField()->text(), typed);
        QVERIFY(f.navigation.log.isEmpty());
        QVERIFY(f.page->sendButton()->isEnabled());
        QCOMPARE(f.page->sendButton()->text(), QString("Send reset link"));
    }

    // The rules are checked in order before anything is sent; the password counts as typed.
    void newPasswordRules_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString tooShort = "Use at least 8 characters for the new password.";
        const QString mismatch = "The two passwords do not match.";
        // Breaks both rules at once, 7 characters and a different confirmation. The message about
        // length is expected, so length is checked before the match.
        QTest::newRow("7 characters, confirmation differs") << "abcdefg"
                                                            << "zzz" << tooShort;
        QTest::newRow("both empty") << ""
                                    << "" << tooShort;
        // One space and seven letters make 8 characters, so the password is accepted. Were it
        // trimmed first, 7 would remain and the row would fail as too short. The empty message
        // marks success.
        QTest::newRow("leading space counts toward 8") << " abcdefg"
                                                       << " abcdefg" << QString();
        QTest::newRow("7 characters matching") << "abcdefg"
                                               << "abcdefg" << tooShort;
        QTest::newRow("8 characters, confirmation differs") << "abcdefgh"
                                                            << "abcdefgx" << mismatch;
        // Long enough at 8 characters, but the confirmation has 9, so the trailing space is not
        // forgiven.
        QTest::newRow("trailing space in confirmation") << "abcdefgh"
                                                        << "abcdefgh " << mismatch;
    }
    void newPasswordRules() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        ResetFixture f;
        f.deliver(signedInState());
        f.enterPasswords(password, confirmation);
        QTest::keyClick(f.page->confirmField(), Qt::Key_Return);
        QVERIFY(f.waitIdle());
        // An empty message column means the password must be accepted, and it has to reach the
        // backend exactly as typed, leading space included. The checks after this block are for
        // refused passwords only.
        if (message.isEmpty()) {
            QCOMPARE(f.backend->log(), QStringList{"password"});
            QCOMPARE(f.backend->calls.first().values.value("$password").toString(), password);
            return;
        }
        QCOMPARE(f.page->messageText(), std::optional<QString>(message));
        QVERIFY(f.page->messageIsError());
        QVERIFY(f.backend->calls.isEmpty());
        QCOMPARE(f.page->newPasswordField()->text(), password);
        QCOMPARE(f.page->confirmField()->text(), confirmation);
    }

    void updatesPasswordAndGoesToDashboard() {
        ResetFixture f;
        f.deliver(signedInState());
        // Contains spaces inside, so the comparison with the sent value also shows that these are
        // kept.
        f.enterPasswords("new pass 1", "new pass 1");
        QTest::mouseClick(f.page->updateButton(), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.backend->log(), QStringList{"password"});
        QCOMPARE(f.backend->calls.first().values.value("$password").toString(), QString("new pass 1"));
        QCOMPARE(f.navigation.log, QStringList{"go /dashboard"});
        // Both fields are emptied after a success, in contrast to updateFailures(), where the
        // typed password has to stay for another try.
        QVERIFY(f.page->newPasswordField()->text().isEmpty());
        QVERIFY(f.page->confirmField()->text().isEmpty());
    }

    // The texts follow the refusal's code; its wording does not count.
    void updateFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no session in the client") << 401 << "session_missing"
                                                  << "Auth session missing!" << sessionMissingText;
        QTest::newRow("no session at the service") << 401 << "no_authorization"
                                                   << "Auth session missing!" << sessionMissingText;
        QTest::newRow("link expired") << 403 << "otp_expired"
                                      << "Email link is invalid or has expired" << linkInvalidText;
        // This code, otp_expired and session_not_found arrive with three different wordings and
        // still share one text, because each leaves the user needing a new link.
        QTest::newRow("session token spent") << 403 << "bad_jwt"
                                             << "invalid JWT" << linkInvalidText;
        QTest::newRow("session ended elsewhere") << 403 << "session_not_found"
                                                 << "Session does not exist" << linkInvalidText;
        QTest::newRow("bad key") << 401 << ""
                                 << "Invalid API key" << apiKeyText;
        // The wording mentions "expired", which might suggest the expired-link text. The code
        // belongs to a different refusal, so the message has to be shown unchanged.
        QTest::newRow("wording of another refusal") << 422 << "same_password"
                                                    << "New password should be different: the old one has expired"
                                                    << "New password should be different: the old one has expired";
    }
    void updateFailures() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        ResetFixture f;
        f.deliver(signedInState());
        f.backend->failWith = testing::authRefusal(status, code, error);
        // Passes both of the form's own rules, so the request is sent and the refusal set above is
        // what the page reports.
        f.enterPasswords("abcdefgh", "abcdefgh");
        QTest::mouseClick(f.page->updateButton(), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.page->messageText(), std::optional<QString>(shown));
        QVERIFY(f.page->messageIsError());
        QVERIFY(f.navigation.log.isEmpty());
        QCOMPARE(f.page->newPasswordField()->text(), QString("abcdefgh"));
        QVERIFY(f.page->updateButton()->isEnabled());
        QCOMPARE(f.page->updateButton()->text(), QString("Update password"));
        // The message in this form is an error, so the way on to the dashboard must not be
        // offered.
        QVERIFY(!f.page->continueButton()->isVisibleTo(&f.host));
    }

    // A success message in the new-password form offers the way on to the dashboard.
    void continueFollowsASuccessMessage() {
        ResetFixture f;
        f.deliver(signedOutState());
        // The success message is produced in the request form first. The session delivered
        // afterwards switches to the new-password form, which takes the message over, and because
        // it is not an error the continue button appears.
        QTest::keyClicks(f.page->emailField(), "ann@lee.co");
        QTest::mouseClick(f.page->sendButton(), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QVERIFY(!f.page->messageIsError());
        f.deliver(signedInState());
        QVERIFY(f.page->continueButton()->isVisibleTo(&f.host));
        QTest::mouseClick(f.page->continueButton(), Qt::LeftButton);
        QCOMPARE(f.navigation.log, QStringList{"go /dashboard"});
    }

    void busyAndLeavingDuringRequest() {
        ResetFixture f;
        f.deliver(signedOutState());
        f.backend->delays["reset"] = 30;
        // Only the reset request is sent in this test. The delay for the password call has no
        // effect as long as the busy page sends nothing else.
        f.backend->delays["password"] = 30;
        QTest::keyClicks(f.page->emailField(), "ann@lee.co");
        QTest::keyClick(f.page->emailField(), Qt::Key_Return);
        QCOMPARE(f.page->sendButton()->text(), QString("Sending..."));
        QVERIFY(!f.page->sendButton()->isEnabled());
        QTest::keyClick(f.page->emailField(), Qt::Key_Return); // ignored while busy
        // The busy state belongs to the whole page: the update button changes its text too,
        // although a reset e-mail is being sent and its form is not the current one.
        QCOMPARE(f.page->updateButton()->text(), QString("Updating..."));
        // Leaves while the request is still open. The fixture's pointer turns null, so its
        // destructor does not delete the page a second time.
        delete f.page;
        // Waits until the fake has answered, so the late result had its chance to touch the
        // deleted page or to navigate before the logs are read.
        QTRY_COMPARE(f.backend->answered, 1); // the request has ended
        QCOMPARE(f.backend->log(), QStringList{"reset ann@lee.co"});
        QVERIFY(f.navigation.log.isEmpty());
    }

    void passwordFieldsAndEyes() {
        ResetFixture f;
        f.deliver(signedInState());
        QLineEdit *fresh = f.page->newPasswordField();
        QLineEdit *confirm = f.page->confirmField();
        QCOMPARE(fresh->placeholderText(), QString("New password"));
        QCOMPARE(confirm->placeholderText(), QString("Confirm new password"));
        QCOMPARE(fresh->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);
        f.page->newVisibilityAction()->trigger();
        QCOMPARE(fresh->echoMode(), QLineEdit::Normal);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password); // each eye has its own field
        // After this click and the next, the two fields have swapped states: the first was shown
        // and is hidden again, the second is shown. A toggle shared by both fields could not
        // produce that.
        f.page->confirmVisibilityAction()->trigger();
        f.page->newVisibilityAction()->trigger();
        QCOMPARE(fresh->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Normal);
        // Enter in the first field moves on without saving.
        f.host.show();
        // Keyboard focus can be observed only in an active window, so the host is shown and
        // activated for this last part alone; the echo mode checks above did not need it.
        f.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        fresh->setFocus();
        QTest::keyClick(fresh, Qt::Key_Return);
        // Return in the first field must not submit the form. In the confirmation field it does,
        // as newPasswordRules() shows.
        QVERIFY(f.backend->calls.isEmpty());
        QTRY_VERIFY(confirm->hasFocus());
    }

    // Leaving signs out first, also when nobody is signed in.
    void backToSignIn_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("nobody signed in") << false;
        QTest::newRow("recovery session") << true;
    }
    void backToSignIn() {
        QFETCH(bool, signedIn);
        // The first argument is an empty launch address. The flag gives the backend a user without
        // delivering an event, so signing out is checked from the repository's state alone.
        ResetFixture f({}, signedIn);
        QTest::mouseClick(f.page->backButton(), Qt::LeftButton);
        // Waits for the navigation, which is the last step. By then the sign-out must already be
        // in the log, so the following lines can compare without waiting.
        QTRY_COMPARE(f.navigation.log, QStringList{"go /login"});
        QCOMPARE(f.backend->log(), QStringList{"signOut"});
        // The fake no longer holds a user, so the row that started with one really ended signed
        // out.
        QVERIFY(!f.backend->user);
    }
};

PELLORIN_TEST_MAIN(TestPasswordResetPage)
#include "test_password_reset_page.moc"
