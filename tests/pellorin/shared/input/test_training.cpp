/*
 * Checks which training lessons a screen offers and follows a lesson from button or library to its
 * dialog, video link and opened address. Lesson choice is tested as plain data tables compared by
 * lesson number. The dialog tests run on a widget with a container attached, where a fake link
 * service and a recording address opener take the place of the real ones. Tests switch these fakes
 * between success and failure while a dialog is open, so the fakes read their settings anew on
 * each call.
 */
#include "async/wait_for.h"
#include "event_turns.h"

#include "shared/input/training_lessons.h"
#include "shared/input/training_video_help.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;

namespace {

// Reduces lessons to their numbers in the same order, so a comparison also catches a wrong order
// or a repeated lesson.
QList<int> numbersOf(const QList<TrainingLesson> &lessons) {
    QList<int> numbers;
    for (const auto &lesson : lessons) {
        numbers.append(lesson.number);
    }
    return numbers;
}

// Answers every signed-link request with `answer` and counts the requests.
class FakeTrainingLinks : public TrainingVideoLinks {
public:
    QUrl answer = QUrl(QStringLiteral("https://storage.example/sign/lesson.mp4?token=t"));
    bool refuse = false;
    QStringList asked;
    QList<int> seconds;
    QCoro::Task<QUrl> signedLink(QString videoFile, int validFor) override {
        // Recorded before the refusal, so refused requests count as well; lessonDialogStates
        // relies on this to count its retry.
        asked.append(videoFile);
        seconds.append(validFor);
        if (refuse) {
            throw std::runtime_error("Object not found");
        }
        co_return QUrl(answer); // a copy: the answer is given again on the next request
    }
};

// One object serves all the test functions, so init rebuilds the container, links and screen and
// resets the plain members by hand.
class TestTraining : public QObject {
    Q_OBJECT

    std::unique_ptr<state::ProviderContainer> m_container;
    std::shared_ptr<FakeTrainingLinks> m_links;
    std::unique_ptr<QWidget> m_screen;
    QList<QUrl> m_opened;
    // What the bound opener reports back. It is read at each call, so a test can make opening fail
    // halfway through.
    bool m_openerWorks = true;

    // The named dialog once it shows, or null when it does not.
    QDialog *openDialog(const char *name) {
        QDialog *dialog = nullptr;
        if (!waitFor(
                [&] {
                    // The search goes through all levels below the screen, so a dialog owned by a
                    // nested widget is found too. A dialog that exists but is not yet visible
                    // keeps the wait going.
                    dialog = m_screen->findChild<QDialog *>(QLatin1String(name));
                    return dialog && dialog->isVisible();
                },
                QStringLiteral("the dialog %1 to show").arg(QLatin1String(name)))) {
            return nullptr;
        }
        return dialog;
    }

private Q_SLOTS:
    void init() {
        m_container = std::make_unique<state::ProviderContainer>();
        m_links = std::make_shared<FakeTrainingLinks>();
        bindPort(*m_container, trainingVideoLinksPort, std::shared_ptr<TrainingVideoLinks>(m_links));
        bindPort(*m_container, trainingUrlOpenerPort, TrainingUrlOpener([this](const QUrl &url) {
            // The address is noted even when the opener reports failure, so a test can still see
            // what was attempted.
            m_opened.append(url);
            return m_openerWorks;
        }));
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(900, 640);
        state::attachProviderContainer(m_screen.get(), m_container.get());
        m_screen->show();
        m_opened.clear();
        m_openerWorks = true;
    }
    void cleanup() {
        // The screen goes before the container, as it holds a raw pointer to it.
        m_screen.reset();
        m_container.reset();
    }

    // Each row pins one path and, where several rules could fit, which of them wins. An empty list
    // means that the screen offers no lesson.
    void lessonsForRoute_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("lessons");
        QTest::newRow("project register") << "/projects" << QList<int>{4};
        // One more path segment changes the answer: the register gives lesson 4, a single project
        // gives 2, and an unlisted page below a project gives none.
        QTest::newRow("a project's own page") << "/projects/p-42" << QList<int>{2};
        QTest::newRow("a project's programme") << "/projects/p-42/programme" << QList<int>{6};
        QTest::newRow("bare programme path") << "/programme" << QList<int>{6};
        QTest::newRow("programme builder") << "/projects/p-42/programme/builder" << QList<int>{6};
        QTest::newRow("labour model offers two") << "/projects/p-42/labour-model" << QList<int>{6, 12};
        // This path also contains the labour model part that gives 6 and 12, and ends like the
        // commercial page that gives 11. The narrower rule must therefore be tried before both.
        QTest::newRow("commercial labour, ahead of commercial")
            << "/projects/p-42/labour-model/commercial" << QList<int>{12};
        QTest::newRow("commercial") << "/projects/p-42/commercial" << QList<int>{11};
        QTest::newRow("dashboard offers two") << "/dashboard" << QList<int>{2, 17};
        // The ending alone would suggest lesson 14, as for /reports, but the evidence part
        // decides.
        QTest::newRow("evidence wins over later rules") << "/projects/p-42/evidence/reports" << QList<int>{16};
        QTest::newRow("master programme team sheet") << "/master-programme/team-sheet" << QList<int>{5};
        QTest::newRow("team sheet") << "/team-sheet" << QList<int>{6};
        QTest::newRow("pre-construction before master programme")
            << "/pre-construction/master-programme" << QList<int>{3};
        QTest::newRow("procurement schedule before pre-construction")
            << "/pre-construction/procurement-schedule" << QList<int>{7};
        QTest::newRow("settings") << "/settings" << QList<int>{1};
        // The settings rule takes the exact path only, so pages below it get nothing.
        QTest::newRow("settings below is not settings") << "/settings/branding" << QList<int>{};
        QTest::newRow("delay log") << "/projects/p-42/delay-log" << QList<int>{9};
        QTest::newRow("reports") << "/reports" << QList<int>{14};
        QTest::newRow("project below a project page") << "/projects/p-42/site-diary" << QList<int>{};
        QTest::newRow("no rule") << "/notifications" << QList<int>{};
    }
    void lessonsForRoute() {
        QFETCH(QString, path);
        QFETCH(QList<int>, lessons);
        QCOMPARE(numbersOf(trainingLessonsForRoute(path)), lessons);
    }

    void offeredLessons_data() {
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<bool>("siteOnly");
        QTest::addColumn<QList<int>>("offered");
        QTest::newRow("desktop keeps all") << QList<int>{2, 17} << false << QList<int>{2, 17};
        // The filter keeps the given order and does not sort: 2, 17, 9 becomes 17, 9.
        QTest::newRow("site keeps site lessons") << QList<int>{2, 17, 9} << true << QList<int>{17, 9};
        // Neither 2 nor 4 is a site lesson, so the filter leaves nothing and lesson 8 steps in.
        // Without the site restriction an empty list stays empty, as the next row shows.
        QTest::newRow("site falls back to lesson 8") << QList<int>{2, 4} << true << QList<int>{8};
        QTest::newRow("nothing on the desktop") << QList<int>{} << false << QList<int>{};
    }
    void offeredLessons() {
        QFETCH(QList<int>, given);
        QFETCH(bool, siteOnly);
        QFETCH(QList<int>, offered);
        QList<TrainingLesson> lessons;
        for (int number : given) {
            lessons.append(trainingLesson(number));
        }
        QCOMPARE(numbersOf(offeredTrainingLessons(lessons, siteOnly)), offered);
        // Only the fourth option, the site restriction, varies here. The button must arrive at the
        // same lessons as the free function.
        TrainingVideoHelpButton button(lessons, {false, false, false, siteOnly});
        QCOMPARE(numbersOf(button.offered()), offered);
        // With nothing to offer, the button asks a layout for no space.
        QCOMPARE(button.sizeHint().isEmpty(), offered.isEmpty());
    }

    void lessonTexts() {
        QCOMPARE(trainingLessons().size(), 17);
        // These five are the lessons that the site filter lets through, and the site library lists
        // as many rows.
        QCOMPARE(numbersOf(siteTrainingLessons()), (QList<int>{8, 9, 10, 14, 17}));
        QCOMPARE(trainingLesson(2).videoFile, QStringLiteral("05-dashboard-workspace.mp4"));
        QCOMPARE(trainingLesson(1).menuText(), QStringLiteral("01 \u00B7 Company and team setup"));
        QCOMPARE(trainingLesson(13).tooltip(), QStringLiteral("Open the guided portfolio performance lesson."));
        // Two slashes at the end or none both come out as exactly one.
        QCOMPARE(detail::trainingWebsiteUri("https://pellorin.app/training//"), QUrl("https://pellorin.app/training/"));
        QCOMPARE(detail::trainingWebsiteUri("https://pellorin.app/training"), QUrl("https://pellorin.app/training/"));
    }

    // Two lessons for the screen lead to a menu with a general tooltip. A single lesson gives the
    // button that lesson's own tooltip and opens its dialog on click, with no menu between.
    void helpButtonMenuOrSingleLesson() {
        TrainingVideoHelpButton several(trainingLessonsForRoute("/dashboard"));
        QCOMPARE(several.toolTip(), QStringLiteral("Choose a guided training lesson for this screen."));
        // The built menu belongs to the caller, so it is held here and freed at the end of the
        // test.
        std::unique_ptr<QMenu> menu(several.buildMenu());
        QStringList entries;
        for (QAction *action : menu->actions()) {
            entries << action->text();
        }
        QCOMPARE(entries, (QStringList{"02 \u00B7 Dashboard and Project Workspace",
                                       "17 \u00B7 Defects, Retention and Close-out"}));

        // Placed under the screen, which carries the container and is where openDialog searches;
        // the screen also deletes it in cleanup.
        auto *single = new TrainingVideoHelpButton(trainingLessonsForRoute("/projects"), {}, m_screen.get());
        QCOMPARE(single->toolTip(), QStringLiteral("Open the guided project setup lesson."));
        single->click();
        QDialog *dialog = openDialog("trainingLessonDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Creating your first project"));
        dialog->reject();
    }

    void signedLinkMustBeHttps_data() {
        QTest::addColumn<QUrl>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << QUrl("https://storage.example/sign/a.mp4?token=t") << true;
        QTest::newRow("http") << QUrl("http://storage.example/sign/a.mp4?token=t") << false;
        QTest::newRow("no scheme") << QUrl("storage.example/a.mp4") << false;
        QTest::newRow("http to a local backend") << QUrl("http://127.0.0.1:24321/storage/v1/a.mp4?token=t") << true;
        QTest::newRow("http to localhost") << QUrl("http://localhost:24321/storage/v1/a.mp4?token=t") << true;
        QTest::newRow("http to ::1") << QUrl("http://[::1]:24321/storage/v1/a.mp4?token=t") << true;
        QTest::newRow("http to a name that starts like localhost")
            << QUrl("http://localhost.example/a.mp4?token=t") << false;
        QTest::newRow("http to a private address") << QUrl("http://192.168.1.10/a.mp4?token=t") << false;
        QTest::newRow("file") << QUrl("file:///tmp/a.mp4") << false;
    }
    void signedLinkMustBeHttps() {
        QFETCH(QUrl, answer);
        QFETCH(bool, accepted);
        m_links->answer = answer;
        // Both outcomes end in a check: a returned link must have been expected, and an exception
        // must belong to a refused row and carry the one fixed text.
        try {
            const QUrl link =
                async::waitForTask(m_container->future(trainingVideoUrlProvider("06-programme-builder.mp4")));
            QVERIFY(accepted);
            QCOMPARE(link, answer);
        } catch (const std::exception &error) {
            QVERIFY2(!accepted, error.what());
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Training requires a secure video URL."));
        }
        // Exactly one request is made in both cases, because a link can be judged only once it has
        // arrived. A refused one is not asked for again.
        QCOMPARE(m_links->asked, QStringList{"06-programme-builder.mp4"});
        QCOMPARE(m_links->seconds, QList<int>{3600});
    }

    // The dialog prepares the link, plays it, retries after a failure and lets the link go on close.
    void lessonDialogStates() {
        // Set before opening, because the dialog asks for its link without any click.
        m_links->refuse = true;
        openTrainingLesson(m_screen.get(), trainingLesson(6));
        QDialog *dialog = openDialog("trainingLessonDialog");
        QVERIFY(dialog);
        auto *state = dialog->findChild<QStackedWidget *>("trainingLessonState");
        // Looks inside the current page and not the whole stack, since that tells which state is
        // on show.
        QTRY_COMPARE(state->currentWidget()->findChild<QLabel *>("trainingFailedText") != nullptr, true);

        m_links->refuse = false;
        dialog->findChild<QPushButton *>("trainingRetry")->click();
        QTRY_VERIFY(state->currentWidget()->findChild<QPushButton *>("trainingPlay"));
        // One refused request and one from the retry: the earlier failure was not reused as the
        // answer.
        QCOMPARE(m_links->asked.size(), 2);

        dialog->findChild<QPushButton *>("trainingPlay")->click();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first(), m_links->answer);
        QVERIFY(!TransientMessage::current(dialog));

        // From here on the opener reports failure. The website address is still recorded, the
        // message appears over the dialog, and the dialog stays open for another attempt.
        m_openerWorks = false;
        dialog->findChild<QPushButton *>("trainingAcademy")->click();
        QCOMPARE(m_opened.last(), trainingLesson(6).websiteUri());
        QVERIFY(TransientMessage::current(dialog));
        QCOMPARE(TransientMessage::current(dialog)->text(),
                 QStringLiteral("The video player could not be opened. Please try the Training Academy link."));
        QVERIFY(dialog->isVisible());

        // Built again from the same file name, this must find the entry the dialog uses in the
        // container. While the dialog is open, that entry is kept.
        const auto provider = trainingVideoUrlProvider(trainingLesson(6).videoFile);
        QVERIFY(m_container->contains(provider));
        dialog->reject();
        // The entry may go a little after the dialog closes, so this waits for it.
        QTRY_VERIFY(!m_container->contains(provider));
    }

    void libraryLeadsToLesson() {
        showTrainingLibrary(m_screen.get(), true);
        QDialog *library = openDialog("trainingLibrary");
        QVERIFY(library);
        QStringList rows;
        for (auto *row : library->findChildren<QPushButton *>("trainingLibraryRow")) {
            rows << row->text().trimmed();
        }
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first(), QStringLiteral("Mobile Site Workflow"));
        // The rows follow the site lessons 8, 9, 10, 14, 17, so index 1 is lesson 9.
        library->findChildren<QPushButton *>("trainingLibraryRow").at(1)->click();
        QDialog *lesson = openDialog("trainingLessonDialog");
        QVERIFY(lesson);
        QCOMPARE(lesson->windowTitle(), trainingLesson(9).title);
        QCOMPARE(lesson->findChild<QPushButton *>("trainingAllLessons")->text().trimmed(),
                 QStringLiteral("All site lessons"));
        lesson->reject();
    }

    void libraryChoiceAfterScreenClosedOpensNothing() {
        // A nested screen can be hidden on its own, while m_screen stays up and can still be
        // searched for dialogs.
        auto *screen = new QWidget(m_screen.get());
        screen->show();
        showTrainingLibrary(screen, false);
        QDialog *library = m_screen->findChild<QDialog *>("trainingLibrary");
        QVERIFY(library);
        QPushButton *row = library->findChildren<QPushButton *>("trainingLibraryRow").first();
        // Hiding stands for the screen having closed. The library still exists and its row can
        // still be clicked, but the choice must lead nowhere.
        screen->hide();
        row->click();
        // An absence cannot be waited for, so pending work is run first; a lesson opened late
        // would then show up in the checks below.
        testing::runQueuedWork();
        QVERIFY(!m_screen->findChild<QDialog *>("trainingLessonDialog"));
        QVERIFY(m_links->asked.isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestTraining)
#include "test_training.moc"
