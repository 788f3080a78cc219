/*
 * Drives the desktop shell's menu commands, history, find, update and about dialogs against an
 * in-memory host. The fake host and the app each hold one end of a connected messenger pair: a
 * command sent from the host's end runs the app's handler, and what the app sends back is recorded
 * as text in the host's call list. Most tests build a fixture that joins this host to a router and
 * a command scope, act through the host or the router, then compare the location, the history and
 * the recorded calls. The host messenger and the draft protection are process-wide, so both are
 * taken back when a test ends.
 */
#include "app/desktop_commands_scope.h"
#include "app/desktop_update_dialog.h"
#include "async/wait_for.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "core/platform/host_channels.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The host's end of the desktop channel: records what the app tells it and answers window actions.
struct FakeDesktopHost {
    channels::BinaryMessenger hostSide;
    channels::BinaryMessenger appSide;
    QStringList calls; // "navigationState back forward" or the method name

    // The handler keeps a pointer to this object, so the host must stay where it was built. The
    // channel itself is a local; the handler goes on answering after the constructor returns.
    FakeDesktopHost() {
        channels::connectMessengers(hostSide, appSide);
        channels::MethodChannel desktop(QString::fromLatin1(desktopChannelName), &hostSide);
        desktop.setMethodCallHandler([this](channels::MethodCall call) -> QCoro::Task<QVariant> {
            // The two flags become digits: back false and forward true are recorded as
            // "navigationState 0 1".
            if (call.method == QLatin1String("navigationState")) {
                const QVariantMap state = call.arguments.toMap();
                calls << QStringLiteral("navigationState %1 %2")
                             .arg(state.value("back").toBool())
                             .arg(state.value("forward").toBool());
            } else {
                calls << call.method;
            }
            // Thrown only after the call was recorded, so a test still sees "minimize" in the list
            // although the app gets an error for it.
            if (call.method == QLatin1String("minimize")) {
                throw channels::MethodNotImplemented(call.method);
            }
            // The version carries its build as a suffix on purpose of two readers: the update
            // dialog shows "1.4.2", the about dialog the whole "1.4.2+7".
            if (call.method == QLatin1String("appInfo")) {
                co_return QVariantMap{{"version", "1.4.2+7"}, {"build", "7"}};
            }
            co_return QVariant();
        });
        // Set last, when the handler is in place, so the app's first message already finds someone
        // to answer it.
        setHostMessenger(&appSide);
    }
    // Runs before the members are destroyed, so the app is not left with a pointer to a messenger
    // that is gone.
    ~FakeDesktopHost() { setHostMessenger(nullptr); }
    // Calls the app's handler the way the host's menus do.
    void command(const QString &name) {
        // Blocks until the app has answered, which is why tests can compare the outcome straight
        // after a command without polling.
        async::waitForTask(
            channels::MethodChannel(QString::fromLatin1(desktopChannelName), &hostSide).invokeMethod(name));
    }
};

routing::Route labelPage(const QString &path) {
    return routing::Route::page(path, [path](const routing::RouteState &) {
        // The text is what the find test searches for: the page at "/a" reads "Page /a".
        auto *page = new QLabel("Page " + path);
        return page;
    });
}

// Member order matters, as destruction runs backwards: the scope goes first, since its view uses
// the router by plain pointer, then the router, and the host last, so it can still take messages
// while the others close.
struct DesktopFixture {
    FakeDesktopHost host;
    std::unique_ptr<routing::Router> router;
    std::unique_ptr<DesktopCommandsScope> scope;

    DesktopFixture() {
        routing::RouterConfig config;
        config.routes = {labelPage("/a"),
                         labelPage("/b"),
                         labelPage("/c"),
                         labelPage("/d"),
                         labelPage("/settings"),
                         labelPage("/pre-construction/leads"),
                         labelPage("/portfolio-performance"),
                         routing::Route::page("/form", [](const routing::RouteState &) {
                             auto *page = new QWidget;
                             auto *layout = new QVBoxLayout(page);
                             auto *field = new QLineEdit;
                             field->setObjectName("formField");
                             layout->addWidget(field);
                             return page;
                         })};
        config.initialLocation = "/a";
        router = std::make_unique<routing::Router>(config);
        scope = std::make_unique<DesktopCommandsScope>(new routing::RouterView(router.get()));
        scope->resize(900, 640);
        scope->show();
        // Joining the router starts the history at the initial location "/a". Tests rely on
        // exactly one "navigationState 0 0" having reached the host by the time the fixture is
        // built.
        scope->setRouter(router.get());
    }
};

// Answers the update check as a test scripts it, without the network.
struct ScriptedUpdates : AppUpdateService {
    // Must be set before a check runs, as calling an empty std::function throws. It may throw
    // itself, and the exception then reaches whoever awaits the check.
    std::function<UpdateCheck(const InstalledAppVersion &)> answer;
    QList<InstalledAppVersion> asked;
    QCoro::Task<UpdateCheck> check(InstalledAppVersion installed, QString) override {
        // Noted before the answer is asked for, so a check whose answer throws is counted too.
        asked << installed;
        co_return answer(installed);
    }
};

// Without a published version the release stays empty. With one it is filled in even when it
// equals the installed build, so telling newer from same is left to the code that reads the
// result.
UpdateCheck releaseCheck(const InstalledAppVersion &installed, std::optional<InstalledAppVersion> published) {
    UpdateCheck check{installed, std::nullopt, QDateTime(QDate(2026, 12, 16), QTime(14, 5))};
    if (published) {
        check.release = AppRelease{*published, QUrl("https://pellorin.app/download/"), "Faster programmes."};
    }
    return check;
}

class TestDesktopCommands : public QObject {
    Q_OBJECT

    int m_draftOwner = 0;

private Q_SLOTS:
    // Runs after every test and data row, failed ones included. A protection left behind would
    // make the next test's commands be refused. Only the address of m_draftOwner matters, as the
    // key it was registered under.
    void cleanup() { BackgroundSync::remove(&m_draftOwner); }

    // The help dialog offers the training lessons of the page shown, and nothing more.
    void helpOffersTheLessonsOfThePage_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QList<int>>("lessons");
        // Lesson numbers count from 1, so 3 stands for trainingLessons().at(2).
        QTest::newRow("preconstruction") << "/pre-construction/leads" << QList<int>{3};
        QTest::newRow("portfolio") << "/portfolio-performance" << QList<int>{13};
        QTest::newRow("no lesson") << "/a" << QList<int>{};
    }
    void helpOffersTheLessonsOfThePage() {
        QFETCH(QString, route);
        QFETCH(QList<int>, lessons);
        DesktopFixture f;
        f.router->go(route);
        f.host.command("help");
        QDialog *dialog = nullptr;
        // The assignment inside the check is repeated until the dialog exists, leaving the pointer
        // filled for the lines below.
        QTRY_VERIFY((dialog = f.scope->window()->findChild<QDialog *>("helpDialog")));
        QStringList offered;
        // Any button other than Close counts as an offered lesson, so an extra button fails the
        // comparison, as does a different order.
        for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() != QLatin1String("Close")) {
                offered << button->text();
            }
        }
        QStringList expected;
        for (int number : lessons) {
            expected << trainingLessons().at(number - 1).title;
        }
        QCOMPARE(offered, expected);
        dialog->close();
    }

    void historyStepsAndHostIsTold() {
        DesktopFixture f;
        QCOMPARE(f.host.calls, QStringList({"navigationState 0 0"}));
        f.router->go("/b");
        f.router->go("/c");
        f.router->go("/c"); // the same location again adds nothing
        QCOMPARE(f.scope->history().entries(), QStringList({"/a", "/b", "/c"}));
        // From index 2 of /a, /b, /c, two steps back reach index 0: nothing behind, two entries
        // ahead, hence "0 1".
        f.host.command("back");
        f.host.command("back");
        QCOMPARE(f.router->currentLocation(), QString("/a"));
        QCOMPARE(f.host.calls.last(), QString("navigationState 0 1"));
        // Going somewhere new from the middle of the history drops what was ahead: /b and /c go,
        // and /d becomes index 1.
        f.router->go("/d");
        QCOMPARE(f.scope->history().entries(), QStringList({"/a", "/d"}));
        QCOMPARE(f.scope->history().index(), 1);
        QCOMPARE(f.host.calls.last(), QString("navigationState 1 0"));
        f.host.command("forward"); // nothing ahead
        QCOMPARE(f.router->currentLocation(), QString("/d"));
    }

    void backPopsAPushedPage() {
        DesktopFixture f;
        f.router->go("/b");
        f.router->push("/c");
        QVERIFY(f.router->canPop());
        // The pushed page is closed and /b shows again at index 1 of /a, /b. A step through the
        // history on top of that would end at /a with index 0.
        async::waitForTask(f.scope->runCommand("back"));
        QCOMPARE(f.router->currentLocation(), QString("/b"));
        QCOMPARE(f.scope->history().index(), 1);
    }

    void unsavedDraftRefusesLeaving_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("back") << "back";
        QTest::newRow("forward") << "forward";
        QTest::newRow("settings") << "settings";
        QTest::newRow("close") << "close";
    }
    void unsavedDraftRefusesLeaving() {
        QFETCH(QString, command);
        DesktopFixture f;
        f.router->go("/b");
        // Leaves /a at index 0 with /b ahead, so forward has somewhere to go and only the draft
        // holds it back. This step must come before the protection, or it would be refused itself.
        f.host.command("back");
        BackgroundSync::protect(&m_draftOwner, [] { return true; });
        // An unchanged list afterwards proves that neither a new navigation state nor "close" was
        // sent.
        const QStringList before = f.host.calls;
        f.host.command(command);
        QCOMPARE(f.router->currentLocation(), QString("/a"));
        QCOMPARE(f.scope->history().index(), 0);
        QCOMPARE(f.host.calls, before); // nor was the host asked to close
        auto *message = TransientMessage::current(f.scope.get());
        QVERIFY(message);
        QCOMPARE(message->text(), DesktopCommandsScope::refusal);
        // Find is not guarded.
        f.host.command("find");
        auto *dialog = f.scope->window()->findChild<QDialog *>("findOnScreenDialog");
        QVERIFY(dialog);
        dialog->reject();
    }

    // Back and forward answer the platform's keys and Alt+Left/Right anywhere in the window, also
    // while no field has focus.
    void backAndForwardKeysWithoutFocus_data() {
        QTest::addColumn<QKeySequence>("backKey");
        QTest::addColumn<QKeySequence>("forwardKey");
        QTest::newRow("Alt+arrows") << QKeySequence(Qt::ALT | Qt::Key_Left) << QKeySequence(Qt::ALT | Qt::Key_Right);
        // Takes the first key the platform binds to each action, so it needs at least one binding
        // for both.
        QTest::newRow("platform keys") << QKeySequence::keyBindings(QKeySequence::Back).first()
                                       << QKeySequence::keyBindings(QKeySequence::Forward).first();
    }
    void backAndForwardKeysWithoutFocus() {
        QFETCH(QKeySequence, backKey);
        QFETCH(QKeySequence, forwardKey);
        DesktopFixture f;
        f.scope->activateWindow();
        // Shortcuts reach only the active window, so the keys wait for it.
        QVERIFY(QTest::qWaitForWindowActive(f.scope.get()));
        f.router->go("/b");
        f.router->go("/c");
        if (QWidget *focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QTest::keySequence(f.scope->window(), backKey);
        // A key press gives no task to wait for, unlike a host command, so the location is polled.
        QTRY_COMPARE(f.router->currentLocation(), QString("/b"));
        QTest::keySequence(f.scope->window(), forwardKey);
        QTRY_COMPARE(f.router->currentLocation(), QString("/c"));
    }

    // Undo, redo, cut, copy and paste from the Edit menu act on the focused field; a focused field
    // takes its own undo key once, not twice.
    void editCommandsActOnTheFocusedField() {
        DesktopFixture f;
        f.scope->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.scope.get()));
        f.router->go("/form");
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = f.scope->findChild<QLineEdit *>("formField")));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Typed key by key because setText() would clear the field's undo history and leave
        // nothing to undo.
        QTest::keyClicks(field, "Level 2");
        f.host.command("undo");
        QCOMPARE(field->text(), QString());
        f.host.command("redo");
        QCOMPARE(field->text(), QString("Level 2"));
        field->selectAll();
        // Copying keeps the selection, so the cut that follows still has the whole text to remove.
        f.host.command("copy");
        f.host.command("cut");
        QCOMPARE(field->text(), QString());
        f.host.command("paste");
        f.host.command("paste");
        QCOMPARE(field->text(), QString("Level 2Level 2"));
        field->clear();
        QTest::keyClicks(field, "slab");
        // One undo removes "slab" and leaves the field empty. A second would also undo the clear()
        // and bring "Level 2Level 2" back.
        QTest::keySequence(field, QKeySequence::Undo);
        QCOMPARE(field->text(), QString());
        QCOMPARE(f.router->currentLocation(), QString("/form"));
    }

    void windowActionsGoToTheHost() {
        DesktopFixture f;
        f.host.command("close");
        f.host.command("minimize"); // the host does not implement it: ignored
        // The first entry is the navigation state sent while the fixture was built, so it is
        // skipped.
        QCOMPARE(f.host.calls.mid(1), QStringList({"close", "minimize"}));
    }

    void findLooksOnlyAtTheShownPage() {
        auto *root = new QWidget;
        auto *layout = new QVBoxLayout(root);
        layout->addWidget(new QLabel("Programme builder"));
        auto *stack = new QStackedWidget;
        stack->addWidget(new QLabel("Current page: Weekly programme"));
        // A stacked widget shows one page at a time, and the first added is current, so this label
        // must not be found despite containing the word.
        stack->addWidget(new QLabel("Older page: programme archive"));
        layout->addWidget(stack);
        auto *hidden = new QLabel("Hidden programme note");
        hidden->hide();
        layout->addWidget(hidden);
        layout->addWidget(new QLabel("   "));
        DesktopCommandsScope scope(root);
        // Shown before the search, since no child of an unshown window is visible to Qt.
        scope.show();
        const QList<FindCandidate> candidates = findCandidates(root);
        QStringList texts;
        for (const FindCandidate &candidate : candidates) {
            texts << candidate.text;
        }
        QCOMPARE(texts, QStringList({"Programme builder", "Current page: Weekly programme"}));
        QCOMPARE(findMatches(candidates, "PROGRAMME").size(), 2);
        QCOMPARE(findMatches(candidates, "weekly").size(), 1);
        // A blank query matches nothing rather than everything.
        QCOMPARE(findMatches(candidates, "   ").size(), 0);
    }

    void findCounts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("text");
        // A blank query gives the prompt instead of a count; otherwise only exactly 1 takes the
        // singular, so 0 reads "0 matches".
        QTest::newRow("blank") << "  " << 0 << "Enter text to find.";
        QTest::newRow("one") << "week" << 1 << "1 match";
        QTest::newRow("none") << "zzz" << 0 << "0 matches";
        QTest::newRow("several") << "e" << 3 << "3 matches";
    }
    void findCounts() {
        QFETCH(QString, query);
        QFETCH(int, matches);
        QFETCH(QString, text);
        QCOMPARE(findCountText(query, matches), text);
    }

    void findDialogListsMatches() {
        DesktopFixture f;
        f.host.command("find");
        auto *dialog = f.scope->window()->findChild<QDialog *>("findOnScreenDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>("findQuery");
        auto *count = dialog->findChild<QLabel *>("findCount");
        auto *list = dialog->findChild<QListWidget *>("findMatches");
        QCOMPARE(count->text(), QString("Enter text to find."));
        field->setText("page /a");
        QCOMPARE(count->text(), QString("1 match"));
        QCOMPARE(list->count(), 1);
        field->setText("nothing like it");
        QCOMPARE(list->count(), 0);
        QCOMPARE(dialog->findChild<QLabel *>("findEmpty")->text(),
                 QString("No results on this page. Try another word."));
        dialog->reject();
    }

    void updateDialogShowsTheCheck_data() {
        QTest::addColumn<std::optional<InstalledAppVersion>>("published");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("download");
        // The version text equals the installed one, so build 8 against 7 alone makes this an
        // update.
        QTest::newRow("newer build") << std::optional<InstalledAppVersion>(InstalledAppVersion{"1.4.2", 8})
                                     << "A new Pellorin update is ready" << true;
        QTest::newRow("same version") << std::optional<InstalledAppVersion>(InstalledAppVersion{"1.4.2", 7})
                                      << "You’re using the latest available version" << false;
        QTest::newRow("nothing published")
            << std::optional<InstalledAppVersion>() << "No desktop release is published for this channel yet" << false;
    }
    void updateDialogShowsTheCheck() {
        QFETCH(std::optional<InstalledAppVersion>, published);
        QFETCH(QString, headline);
        QFETCH(bool, download);
        FakeDesktopHost host;
        auto service = std::make_unique<ScriptedUpdates>();
        // The dialog takes over the service below; this plain pointer lets the test change the
        // answer later and is valid while the dialog lives.
        ScriptedUpdates *updates = service.get();
        updates->answer = [published](const InstalledAppVersion &installed) {
            return releaseCheck(installed, published);
        };
        QWidget window;
        window.show();
        DesktopUpdateDialog dialog(&window, std::move(service));
        async::waitForTask(dialog.check());
        QCOMPARE(updates->asked.first().version, QString("1.4.2")); // the host's "+7" is cut
        QCOMPARE(dialog.headline(), headline);
        QCOMPARE(dialog.findChild<QLabel *>("updateInstalled")->text(), QString("Installed: 1.4.2 · Build 7"));
        bool downloadShown = false;
        for (auto *button : dialog.findChildren<QPushButton *>()) {
            // isHidden() asks about the button itself. isVisible() would also be false merely
            // because the test does not show the dialog.
            if (button->text() == "Download update") {
                downloadShown = !button->isHidden();
            }
        }
        QCOMPARE(downloadShown, download);

        // A failed check shows only the fixed message; the installed version is not asked again.
        updates->answer = [](const InstalledAppVersion &) -> UpdateCheck {
            throw UpdateFormatError("Invalid release");
        };
        async::waitForTask(dialog.check());
        // The headline of the earlier successful check must be gone, not left standing beside the
        // failure.
        QCOMPARE(dialog.headline(), QString());
        QCOMPARE(dialog.findChild<QLabel *>("updateStatus")->text(), DesktopUpdateDialog::failureText);
        QCOMPARE(host.calls.count("appInfo"), 1);
    }

    // A build without an update feed says so; it does not report a failed check or offer to retry.
    void updateDialogWithoutAFeed() {
        FakeDesktopHost host;
        QWidget window;
        window.show();
        DesktopUpdateDialog dialog(&window, std::make_unique<AppUpdateService>(UpdateFeedSettings{}));
        async::waitForTask(dialog.check());
        QVERIFY(!dialog.loading());
        QCOMPARE(dialog.findChild<QLabel *>("updateStatus")->text(), DesktopUpdateDialog::noFeedText);
        QCOMPARE(dialog.headline(), QString());
        for (auto *button : dialog.findChildren<QPushButton *>()) {
            // Other buttons may show; only a visible retry or download fails, and the message
            // names it.
            QVERIFY2(button->isHidden() || (button->text() != "Check again" && button->text() != "Download update"),
                     qPrintable(button->text()));
        }
    }

    void aboutNamesTheHostsVersion() {
        // Optional so that the host can be removed halfway through the test; emplace() builds it
        // in place, as its handler requires.
        std::optional<FakeDesktopHost> host;
        host.emplace();
        QWidget window;
        window.show();
        auto *scope = new DesktopCommandsScope(nullptr, &window);
        scope->setOffline(true);
        async::waitForTask(scope->runCommand("about"));
        auto *about = window.findChild<QDialog *>("aboutDialog");
        QVERIFY(about);
        QCOMPARE(about->findChild<QLabel *>("aboutVersion")->text(), QString("Version 1.4.2+7 · Build 7"));
        bool offlineLine = false;
        for (auto *label : about->findChildren<QLabel *>()) {
            offlineLine = offlineLine || label->text() == "You are currently offline.";
        }
        QVERIFY(offlineLine);
        // Deleted at once so the second lookup by the same name cannot return this first dialog.
        delete about;

        host.reset(); // no host: the plain line
        async::waitForTask(scope->runCommand("about"));
        about = window.findChild<QDialog *>("aboutDialog");
        QVERIFY(about);
        QCOMPARE(about->findChild<QLabel *>("aboutVersion")->text(), QString("Pellorin desktop"));
    }

    void offlineShowsTheBanner() {
        DesktopFixture f;
        // Looked up once while still online: the same label is shown and hidden as the state
        // changes.
        auto *banner = f.scope->findChild<QLabel *>("offlineBanner");
        f.scope->setOffline(true);
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), DesktopCommandsScope::offlineText);
        f.scope->setOffline(false);
        QVERIFY(!banner->isVisible());
    }
};

} // namespace

// The moc include after this is needed because the Q_OBJECT class is declared in a source file,
// not a header.
PELLORIN_TEST_MAIN(TestDesktopCommands)
#include "test_desktop_commands.moc"
