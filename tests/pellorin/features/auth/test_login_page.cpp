/*
 * Drives the sign-in page as live widgets while a fake accounts backend and a fake navigation
 * record what the page asks of them. Most tests build a LoginFixture, act through the fields,
 * buttons and actions the page exposes, and then compare the page's state, the backend's calls and
 * the navigation log. A sign-in ends through the event loop, so a test waits for the page to stop
 * being busy, or for a logged result, before it judges the outcome. The layout tests build an
 * AuthFrame on its own, and the routing table checks a free function without widgets.
 */
#include "core/errors/app_error.h"
#include "async/wait_for.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "features/auth/presentation/auth_frame.h"
#include "features/auth/presentation/auth_page_services.h"
#include "features/auth/presentation/login_page.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>

#include <QApplication>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::auth;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::FakeNavigation;

namespace {

// A page inside a host that carries the provider container, with a fake backend and navigation.
struct LoginFixture {
    // Declared first so that it is destroyed last: the host keeps a pointer to this container, and
    // members go in reverse order of declaration.
    testing::AppContainer container;
    // Shared with the provider, so a test can change answers, delays and failures, or read the
    // calls, on the same object the page talks to.
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    FakeNavigation navigation;
    QWidget host;
    // A QPointer because a test may delete the page itself. It then reads as null, which signIn()
    // checks for and which makes the delete in the destructor do nothing.
    QPointer<LoginPage> page;

    // The order matters: the backend override, the container on the host and the current
    // navigation are all in place before the page is built, so nothing the page looks up can miss
    // the fakes.
    explicit LoginFixture(std::optional<QString> from = std::nullopt, bool siteMode = false) {
        backend->user.reset(); // nobody signed in yet
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        page = new LoginPage(std::move(from), siteMode, &host);
    }
    // The page goes first, while the container and the navigation it may still use are alive. The
    // global navigation pointer is cleared next, because it would otherwise point at a destroyed
    // member when the following test starts.
    ~LoginFixture() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // setText() replaces the content without key events, so QLineEdit reports textChanged but not
    // textEdited. Tests about what typing does use QTest::keyClicks instead.
    void fill(const QString &email, const QString &password) {
        page->emailField()->setText(email);
        page->passwordField()->setText(password);
    }
    // Clicks "Sign in" and lets the sign-in run to its end; false when it does not end.
    [[nodiscard]] bool signIn() {
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        // The condition is tested before any waiting, so a form that refuses its input at once
        // returns true here as well. True means only that the page is idle or gone; whether the
        // sign-in worked has to be read from the error text or the logs.
        return QTest::qWaitFor([this] { return !page || !page->isBusy(); });
    }
};

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sign-in page is where the app opens: typing starts in its e-mail field.
    void emailFieldHasTheFocusWhenShown() {
        LoginFixture f;
        f.host.resize(900, 640);
        // The fixture puts no layout on the host, so the page does not follow the host's size and
        // is resized by hand.
        f.page->resize(f.host.size());
        f.host.show();
        // QApplication::focusWidget() is null while no window of the application is active, so
        // activation has to come before the focus check.
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.page->emailField()));
    }

    // The rows sit on both sides of each limit: 1199 and 1200 for the wide layout, 1439 and 1440
    // for its padding. A compact frame stays narrow even at 1600. The padding of 0 in narrow rows
    // is a filler, since the test reads that column only when the layout is wide.
    void frameLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("padding");
        QTest::newRow("1199 narrow") << 1199 << false << false << 0;
        QTest::newRow("1200 wide, 22") << 1200 << false << true << 22;
        QTest::newRow("1439 wide, 22") << 1439 << false << true << 22;
        QTest::newRow("1440 wide, 28") << 1440 << false << true << 28;
        QTest::newRow("compact at 1600") << 1600 << true << false << 0;
    }
    void frameLayout() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(bool, wide);
        QFETCH(int, padding);
        // Created without a parent. The frame places it inside its card, as the checks below
        // confirm, and from then on the widget tree owns it.
        auto *form = new QLabel("form");
        AuthFrame frame({"Title", "Subtitle", form, nullptr, compact});
        frame.resize(width, 900);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.isWideLayout(), wide);
        // The card's place tells the two layouts apart: it lies inside the card's scroll area when
        // wide and outside it when narrow. The padding is defined by the rows for the wide case
        // alone.
        if (wide) {
            QCOMPARE(frame.widePadding(), padding);
            QVERIFY(frame.cardScroll()->isAncestorOf(frame.card()));
        } else {
            QVERIFY(!frame.cardScroll()->isAncestorOf(frame.card()));
        }
        QVERIFY(form->isVisible());
        // Switching back and forth keeps the one card with the page's form.
        frame.resize(wide ? 900 : 1500, 900);
        // Crosses the limit in the other direction. The 1200 row shrinks to 900 and must turn
        // narrow, the 1199 row grows to 1500 and must turn wide, and the compact row goes to 1500
        // but must stay narrow.
        QTRY_COMPARE(frame.isWideLayout(), !wide && !compact);
        QVERIFY(frame.card()->isAncestorOf(form));
        QVERIFY(form->isVisible());
    }

    void lowWindowScrollsBrandPanel() {
        AuthFrame frame({"Title", "Subtitle", new QLabel("form"), nullptr, false});
        // 1300 is wide enough for the brand panel to exist, while 600 is too low for it, so the
        // panel has to keep its minimum height and scroll rather than be squeezed.
        frame.resize(1300, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.isWideLayout());
        QVERIFY(frame.brandScroll()->widget()->height() >= AuthFrame::brandPanelMinimumHeight);
        QVERIFY(frame.brandScroll()->verticalScrollBar()->maximum() > 0);
    }

    // The card keeps its place when its error appears and when it goes: a click aimed at the password
    // field must not land in the e-mail field because the card re-centred under the pointer.
    void errorKeepsTheFieldsInPlace_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide, card beside the brand panel") << QSize(1600, 900);
        QTest::newRow("narrow, card under the statement") << QSize(900, 640);
    }
    void errorKeepsTheFieldsInPlace() {
        QFETCH(QSize, window);
        LoginFixture f;
        f.host.resize(window);
        f.page->resize(window);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        const auto places = [&f] {
            // Each layout that settles asks its parent's again: let the request climb to the window.
            for (int level = 0; level < 12; ++level) {
                // Only layout requests are delivered, for all receivers. Timers and other queued
                // events do not run, so nothing but the layout can change between two
                // measurements.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            QList<QRect> rects;
            for (QWidget *w :
                 {static_cast<QWidget *>(f.page->emailField()), static_cast<QWidget *>(f.page->passwordField()),
                  static_cast<QWidget *>(f.page->signInButton())}) {
                // Positions are taken in the host's coordinates. Relative to its own parent a
                // field would seem to stay put even if the whole card had moved.
                rects << QRect(w->mapTo(&f.host, QPoint()), w->size());
            }
            return rects;
        };
        const QList<QRect> before = places();
        QVERIFY(f.signIn()); // empty fields: the form's own error
        QVERIFY(f.page->errorText());
        QCOMPARE(places(), before);
        // One typed character clears the error, so the third measurement shows the card after the
        // message has gone.
        QTest::keyClicks(f.page->emailField(), "a");
        QCOMPARE(f.page->errorText(), std::nullopt);
        QCOMPARE(places(), before);
    }

    // The brand panel's example position gives the programme one figure, in its bar and its tile.
    void previewShowsOneProgrammeFigure() {
        LoginFixture f;
        f.host.resize(1600, 900);
        f.page->resize(1600, 900);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        // The set merges equal figures while the counter does not: a bar and a tile with the same
        // percentage give two places and one figure, and differing percentages give two figures.
        QSet<QString> figures;
        int places = 0;
        for (QLabel *label : f.page->findChildren<QLabel *>()) {
            // Labels that are not on screen are skipped, so a hidden part of the page can neither
            // add a figure nor raise the count.
            if (label->text() != "Programme" || !label->isVisible()) {
                continue;
            }
            // Only direct children of the label's parent are searched, which ties a percentage to
            // the caption it stands beside and leaves out figures nested deeper.
            for (QLabel *beside : label->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (beside->text().endsWith('%')) {
                    figures << beside->text();
                    ++places;
                }
            }
        }
        // Without this check a single remaining figure would pass the next comparison too, as a
        // set made from one place also has size 1.
        QVERIFY2(places >= 2, "the preview shows the programme in a bar and a tile");
        QCOMPARE(figures.size(), 1);
    }

    void routeAfterAuth_data() {
        QTest::addColumn<bool>("admin");
        // A QVariant, because the table needs both "no address at all", an invalid variant, and an
        // address that is an empty string.
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QString>("route");
        QTest::newRow("no from") << false << QVariant() << "/dashboard";
        QTest::newRow("programme route") << false << QVariant("/projects/p1/programme") << "/projects/p1/programme";
        QTest::newRow("login") << false << QVariant("/login") << "/dashboard";
        QTest::newRow("sign-up") << false << QVariant("/sign-up") << "/dashboard";
        QTest::newRow("empty") << false << QVariant("") << "/dashboard";
        QTest::newRow("not an app address") << false << QVariant("https://evil.example/x") << "/dashboard";
        // This address and the next begin with a slash just as app routes do, yet both must lead
        // to the dashboard: a leading slash alone does not make an address one to follow.
        QTest::newRow("protocol-relative address") << false << QVariant("//evil.example/x") << "/dashboard";
        QTest::newRow("backslash address") << false << QVariant("/\\evil.example") << "/dashboard";
        // The same address is followed for a member in the second row, so this row shows that the
        // administrator's route is decided before the address counts.
        QTest::newRow("admin ignores from") << true << QVariant("/projects/p1/programme") << "/admin";
    }
    void routeAfterAuth() {
        QFETCH(bool, admin);
        QFETCH(QVariant, from);
        QFETCH(QString, route);
        const std::optional<QString> f = from.isValid() ? std::optional<QString>(from.toString()) : std::nullopt;
        QCOMPARE(auth::detail::routeAfterAuth(admin, f), route);
    }

    void validation_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("call"); // empty when nothing may be sent
        QTest::newRow("empty email") << ""
                                     << "secret12"
                                     << "";
        QTest::newRow("spaces-only email") << "   "
                                           << "secret12"
                                           << "";
        QTest::newRow("empty password") << "a@b.co"
                                        << ""
                                        << "";
        QTest::newRow("spaces-only password is sent as typed") << " a@b.co "
                                                               << "   "
                                                               << "signIn a@b.co|   ";
        QTest::newRow("email trimmed, password as typed") << "  a@b.co\t"
                                                          << " pw "
                                                          << "signIn a@b.co| pw ";
    }
    void validation() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, call);
        LoginFixture f;
        f.fill(email, password);
        QVERIFY(f.signIn());
        if (call.isEmpty()) {
            QCOMPARE(f.page->errorText(), std::optional<QString>("Enter your email address and password."));
            QVERIFY(f.backend->calls.isEmpty());
            QVERIFY(f.navigation.log.isEmpty());
        } else {
            // value(0) yields an empty default when no call was made, so a missing request fails
            // the comparison instead of reading past the end of the list. The password is taken
            // from the call's values because the log line does not carry it.
            QCOMPARE(f.backend->log().value(0) + "|" + f.backend->calls.value(0).values["$password"].toString(), call);
            QCOMPARE(f.navigation.log, QStringList{"replace /dashboard"});
        }
    }

    void successResetsSessionAndFollowsFrom_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("route");
        QTest::newRow("member follows from") << false << "replace /projects/p1/programme";
        QTest::newRow("platform administrator") << true << "replace /admin";
    }
    void successResetsSessionAndFollowsFrom() {
        QFETCH(bool, admin);
        QFETCH(QString, route);
        LoginFixture f(QString("/projects/p1/programme"));
        // Answers true only to the administrator question, and only in the administrator row; any
        // other call that consults this function gets false.
        f.backend->answer = [admin](const BackendCall &c) {
            return QJsonValue(c.target == "is_platform_admin" && admin);
        };
        // Stands for a customer workspace still selected from before. A successful sign-in must
        // clear it, or the new session would start inside that workspace.
        state::setState(f.container, supportWorkspaceIdProvider, std::optional<QString>("customer-ws"));
        f.fill("me@firm.co", "password1");
        QVERIFY(f.signIn());
        QCOMPARE(f.navigation.log, QStringList{route});
        QVERIFY(f.backend->log().contains("rpc is_platform_admin"));
        QCOMPARE(f.container.read(supportWorkspaceIdProvider), std::nullopt);
        // The fake navigation only records the route, so the page outlives its own success and can
        // be checked for having left the busy state.
        QVERIFY(!f.page->isBusy());
        QVERIFY(f.page->signInButton()->isEnabled());
    }

    void failureShowsFriendlyTextUntilTyping() {
        LoginFixture f;
        // The refusal's own wording differs from the sentence expected below, so the test can tell
        // that the page shows its own text.
        f.backend->failWith = testing::authRefusal(400, "invalid_credentials", "Invalid login credentials");
        f.fill("me@firm.co", "wrong");
        QVERIFY(f.signIn());
        QCOMPARE(
            f.page->errorText(),
            std::optional<QString>("Email or password is incorrect. If this is a new email, create an account first."));
        QVERIFY(f.navigation.log.isEmpty());
        QCOMPARE(f.page->signInButton()->text(), QString("Sign in"));
        QVERIFY(f.page->signInButton()->isEnabled());
        QCOMPARE(f.page->emailField()->text(), QString("me@firm.co"));
        QTest::keyClicks(f.page->passwordField(), "x");
        QCOMPARE(f.page->errorText(), std::nullopt);

        // The e-mail field and the clear buttons remove the notice too.
        f.backend->failWith = std::make_exception_ptr(AppError("Something else broke"));
        // Both fields still hold text at this point, so the form's own check passes and the second
        // failure really comes from the backend. This error is not an authentication refusal, and
        // its message is shown unchanged.
        QVERIFY(f.signIn());
        QCOMPARE(f.page->errorText(), std::optional<QString>("Something else broke"));
        f.page->clearEmailAction()->trigger();
        QCOMPARE(f.page->emailField()->text(), QString());
        QCOMPARE(f.page->errorText(), std::nullopt);
    }

    void busyWhileSigningInAndOneAtATime() {
        LoginFixture f;
        // Holds the answer back for 50 ms so that the busy state lasts long enough to be looked
        // at.
        f.backend->delays["signIn"] = 50;
        f.fill("me@firm.co", "password1");
        // A bare click rather than signIn(), which would wait until the busy state was over.
        QTest::mouseClick(f.page->signInButton(), Qt::LeftButton);
        QVERIFY(f.page->isBusy());
        QCOMPARE(f.page->signInButton()->text(), QString("Signing in..."));
        QVERIFY(!f.page->signInButton()->isEnabled());
        QTest::keyClick(f.page->passwordField(), Qt::Key_Return); // ignored while busy
        QTRY_VERIFY(!f.page->isBusy());
        // Filtered by name because a successful sign-in makes further calls, such as the
        // administrator question, that also land in the log.
        QCOMPARE(f.backend->log().filter("signIn").size(), 1);
        QCOMPARE(f.navigation.log, QStringList{"replace /dashboard"});
    }

    void submitKeyStartsSignIn() {
        LoginFixture f;
        f.fill("me@firm.co", "password1");
        QTest::keyClick(f.page->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(f.navigation.log, QStringList{"replace /dashboard"});
    }

    void leavingDuringSignInChangesNothing() {
        LoginFixture f;
        f.backend->delays["signIn"] = 30;
        f.fill("me@firm.co", "password1");
        QTest::mouseClick(f.page->signInButton(), Qt::LeftButton);
        delete f.page;
        // The late answer has to arrive before the logs are read. Checked any earlier, an empty
        // navigation log would prove nothing, since the sign-in would still be pending.
        QTRY_COMPARE(f.backend->answered, 1); // the sign-in has ended
        QCOMPARE(f.backend->log().filter("signIn").size(), 1);
        QVERIFY(f.navigation.log.isEmpty());
    }

    void passwordFieldControls() {
        LoginFixture f;
        QLineEdit *password = f.page->passwordField();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(f.page->visibilityAction()->toolTip(), QString("Show password"));
        // Visibility here is the QAction's own flag, so it can be checked although the host is
        // never shown. The clear action follows the text: absent when empty, present after typing,
        // absent again once triggered.
        QVERIFY(!f.page->clearPasswordAction()->isVisible());
        QTest::keyClicks(password, "abc");
        QVERIFY(f.page->clearPasswordAction()->isVisible());
        f.page->visibilityAction()->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(f.page->visibilityAction()->toolTip(), QString("Hide password"));
        f.page->visibilityAction()->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        f.page->clearPasswordAction()->trigger();
        QCOMPARE(password->text(), QString());
        QVERIFY(!f.page->clearPasswordAction()->isVisible());
    }

    void linksAndModes() {
        {
            // Each variant lives in its own block, because a fixture sets the global navigation
            // when built and clears it when destroyed. The first is gone before the second
            // installs its own.
            LoginFixture f;
            QCOMPARE(f.page->frame()->titleLabel()->text(), QString("Welcome back"));
            QCOMPARE(f.page->frame()->subtitleLabel()->text(), QString("Open your Pellorin project dashboard."));
            QTest::mouseClick(f.page->findChild<QPushButton *>("footerLink"), Qt::LeftButton);
            QTest::mouseClick(f.page->findChild<QPushButton *>("forgotPassword"), Qt::LeftButton);
            // The links log "go", whereas a completed sign-in logs "replace", so the two ways of
            // moving on are told apart here.
            QCOMPARE(f.navigation.log, (QStringList{"go /sign-up", "go /reset-password"}));
        }
        {
            LoginFixture f(std::nullopt, true);
            f.host.resize(1600, 900);
            f.page->resize(1600, 900);
            f.host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.host));
            // At 1600 an ordinary frame would be wide, as the frameLayout rows show; in site mode
            // the page must stay narrow at that width.
            QVERIFY(!f.page->frame()->isWideLayout());
            QCOMPARE(f.page->frame()->titleLabel()->text(), QString("Pellorin Site Companion"));
            QCOMPARE(f.page->frame()->subtitleLabel()->text(),
                     QString("Mobile access for an existing Pellorin Desktop workspace."));
            QVERIFY(f.page->findChild<QFrame *>("siteNotice"));
        }
    }
};

PELLORIN_TEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
