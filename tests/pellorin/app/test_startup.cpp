#include "app/pellorin_app.h"
#include "app/startup_view.h"
#include "async/timeout.h"
#include "async/wait_for.h"
#include "event_turns.h"
#include "routing/router.h"

#include <QLabel>
#include <QSignalSpy>

#include "test_registry.h"

using namespace pellorin;

namespace {

const AppConfig kConfig{"http://127.0.0.1:9", "anon-key"};

// Empty when there is no content or no error label, so a view that shows no error fails a
// comparison instead of crashing the test.
QString errorText(const StartupView &view) {
    auto *label = view.content() ? view.content()->findChild<QLabel *>("startupErrorText") : nullptr;
    return label ? label->text() : QString();
}

// Suspends again and again without finishing, so only the view's own time limit can end Loading.
QCoro::Task<> never(AppConfig) {
    while (true) {
        co_await async::delay(std::chrono::milliseconds(20));
    }
}

QCoro::Task<> succeed(AppConfig) { co_await async::delay(std::chrono::milliseconds(5)); }

// Shared by the tests and not reset between them, so a test compares it with a value read
// beforehand.
int failures = 0; // initialisations failWith has ended

QCoro::Task<> failWith(AppConfig) {
    co_await async::delay(std::chrono::milliseconds(5));
    // Counted before the throw, because nothing after the throw runs.
    ++failures;
    throw std::runtime_error("AuthException: bad key");
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingConfigShowsTheSetupErrorWithoutCallingTheBackend() {
        bool called = false;
        // The URL is two spaces, not empty: a blank setting has to count as missing too.
        StartupView view(AppConfig{"  ", "key"}, QString(), [&](AppConfig) -> QCoro::Task<> {
            called = true;
            co_return;
        });
        QCOMPARE(view.state(), StartupView::State::Failed);
        QCOMPARE(view.content()->findChild<QLabel *>("startupErrorHeading")->text(), QString("Pellorin setup needed"));
        // The missing settings are named once: the paragraph asks for them, the error says what is missing.
        QCOMPARE(errorText(view), QString("Missing Supabase URL or anon key."));
        QString shown;
        for (const QLabel *label : view.content()->findChildren<QLabel *>()) {
            shown += label->text() + "\n";
        }
        QCOMPARE(shown.count("build-time definitions"), 1);
        QCOMPARE(shown.count("PELLORIN_BACKEND_URL"), 1);
        // Runs whatever the view may have queued, so an initialiser started late would also be
        // caught by the check below.
        pellorin::testing::runQueuedWork();
        QVERIFY(!called);
    }

    void failuresOfTheInitialisationAreShown_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("error");
        QTest::newRow("time-out") << 0 << "Exception: " + StartupView::timeoutMessage();
        QTest::newRow("failure") << 1 << "AuthException: bad key";
    }
    void failuresOfTheInitialisationAreShown() {
        QFETCH(int, which);
        QFETCH(QString, error);
        // With a 60 ms limit, failWith ends first at about 5 ms and its own error shows, while
        // never outlasts the limit and gives the time-out message.
        StartupView view(kConfig, QString(), which == 0 ? BackendInitialiser(never) : BackendInitialiser(failWith),
                         nullptr, std::chrono::milliseconds(60));
        QCOMPARE(view.state(), StartupView::State::Loading);
        QTRY_COMPARE(view.state(), StartupView::State::Failed);
        QCOMPARE(view.error(), std::optional<QString>(error));
        QCOMPARE(errorText(view), error);
    }

    void aViewGoneBeforeTheBackendAnswersIsLeftAlone() {
        const int before = failures;
        auto *view = new StartupView(kConfig, QString(), failWith);
        // failWith is still in its 5 ms delay here, so its exception comes after the view has
        // gone.
        delete view;
        QTRY_COMPARE(failures, before + 1); // the late failure must not touch the deleted view
    }

    void launchAddressChoosesTheView() {
        StartupView full(kConfig, QString(), succeed);
        QTRY_COMPARE(full.state(), StartupView::State::Initialised);
        QCOMPARE(full.launchChoice()->mode, LaunchMode::FullApp);
        auto *app = qobject_cast<PellorinApp *>(full.content());
        QVERIFY(app);
        // Signed out, the router sends the first address to the sign-in page.
        QCOMPARE(app->router()->currentLocation(), QString("/login?from=%2F"));

        const QString link = "https://app.example/client-snag-list/P1?token=T";
        StartupView unregistered(kConfig, link, succeed);
        QTRY_VERIFY(unregistered.launchChoice().has_value());
        QCOMPARE(unregistered.launchChoice()->mode, LaunchMode::ClientActionReview);
        QCOMPARE(unregistered.launchChoice()->review->type, std::optional<QString>("snag"));
        // No view is registered for this launch mode yet, so the link is understood but an error
        // is shown in place of a page.
        QVERIFY(!errorText(unregistered).isEmpty());

        registerClientView(LaunchMode::ClientActionReview,
                           [](const LaunchChoice &choice) { return new QLabel("review " + choice.review->projectId); });
        StartupView registered(kConfig, link, succeed);
        QTRY_COMPARE(registered.state(), StartupView::State::Initialised);
        QCOMPARE(qobject_cast<QLabel *>(registered.content())->text(), QString("review P1"));
        // The registration is not tied to the view that used it, so it is taken back before
        // another test can meet it.
        unregisterClientView(LaunchMode::ClientActionReview);
    }
};

PELLORIN_TEST_MAIN(TestStartup)
#include "test_startup.moc"
