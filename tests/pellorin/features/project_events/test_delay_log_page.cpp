// The delay log page in the app's composition with fake services: the frame while the project
// loads or fails, the workspace it shows, and each action the user presses: the potential-event
// dialog (one at a time), the deletions after their confirmation, a status change saved after the
// pause, and the way to the project.

#include "features/project_events/presentation/project_delay_log_page.h"

#include "features/project_events/presentation/delay_supporting_panels.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/text_labels.h"
#include "state/future_provider.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "composed_app.h"
#include "delay_log_fakes.h"
#include "delay_test_types.h"
#include "fake_navigation.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::delaytest;
using pellorin::testing::ComposedHost;
using pellorin::testing::FakeNavigation;

namespace {

// Only labels and buttons below the root count, never the root itself. Checks ask whether a text
// is in the list, so they do not depend on the order findChildren gives.
QStringList visibleTexts(const QWidget *root) {
    QStringList texts;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Asking for visibility relative to the window looks for an explicitly hidden widget on
        // the way up, not for pixels on a screen. A text on a hidden tab or in a closed section is
        // therefore left out even though its widget exists.
        if (!widget->isVisibleTo(root->window())) {
            continue;
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            texts << label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            texts << writtenText(button);
        }
    }
    return texts;
}

// Gives the first visible match, or null when every match is hidden or none exists. Rows repeat
// the same object name, so a test with several rows has to tell them apart by other means.
QAbstractButton *buttonNamed(const QWidget *root, const QString &objectName) {
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>(objectName)) {
        if (button->isVisibleTo(root->window())) {
            return button;
        }
    }
    return nullptr;
}

// The reference is the id in capitals, so "dr-1" gives "DR-1" and an empty id gives an empty
// reference. Category and status are left to the caller because they decide whether the page shows
// the record as pending or as logged.
ProjectActionItem pageRecord(const QString &id, const QString &category, const QString &status) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = QStringLiteral("p1");
    record.reference = id.toUpper();
    record.title = QStringLiteral("Record ") + id;
    record.category = category;
    record.status = status;
    return record;
}

// The id has to stay the "p1" that openPage puts in the options and pageRecord puts in each
// record; the navigation check expects it in the route as well.
Project pageProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.projectName = QStringLiteral("Harbourside Medical Centre");
    project.proposedHandoverDate = QDate(2026, 9, 1);
    return project;
}

// The potential-event dialog as a user would use it: it saves the record handed in, or a new one,
// and closes when the test says so.
struct FakeSheet {
    // Gets one entry per dialog really opened, so its size is how the tests prove that a second
    // press opened nothing.
    QList<EarlyWarningNoticeRequest> requests;
    QList<ProjectActionItem> saved;
    // Set by runFakeSheet and cleared by the test; the dialog's task cannot finish before it is
    // cleared.
    bool open = false;
    // False plays a user who closes the dialog without saving. It is read as the dialog opens, so
    // a test sets it before pressing the button.
    bool saves = true;
};

// Both parameters are taken by value because a coroutine keeps its own copies across each
// suspension. The sheet then outlives the call, even when the fixture has already moved on to
// another one.
QCoro::Task<> runFakeSheet(std::shared_ptr<FakeSheet> sheet, EarlyWarningNoticeRequest request) {
    sheet->requests << request;
    sheet->open = true;
    if (sheet->saves) {
        // Without an initial item the record starts with an empty id, and the tests expect it
        // among the backend's created records; one that came with an id is expected among the
        // updated ones.
        ProjectActionItem built = request.initialItem.value_or(pageRecord("", "Early warning", "Open"));
        built.title = QStringLiteral("Late steel delivery");
        sheet->saved << co_await request.save(built);
    }
    // The save above is already done when this wait starts, so a test can see the record written
    // while the dialog still counts as open. Clearing the flag ends the task at the next poll, at
    // most about 5 ms later.
    while (sheet->open) {
        co_await async::delay(std::chrono::milliseconds(5));
    }
}

// Qt Test runs the private slots as tests, with init before and cleanup after each one and each
// data row. A test prepares the backend first, then opens the page and waits for its state to
// finish loading before it presses anything.
class TestDelayLogPage : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposedHost> host;
    // Shared with the service factory given to the page, so what a test sets here is what the page
    // meets, and what the page writes can be read back here.
    std::shared_ptr<FakeDelayBackend> backend;
    std::shared_ptr<FakeSheet> sheet;
    // Points into the timer the page owns. It is set when the page asks for its timer and may be
    // used only while that page lives.
    ManualDelayClock *clock = nullptr;
    // One entry per question asked, as "title / button label", whatever the answer was.
    QStringList confirmations;
    bool confirmAnswer = true;
    FakeNavigation navigation;

    // Builds the app around a page whose project is already known. The stored document, the
    // signals and the write right must be set on the backend before this call, since the page
    // reads them as it opens. The caller does not own the page returned: the host's window is its
    // parent.
    ProjectDelayLogPage *openPage(std::optional<Project> project, QList<ProjectActionItem> records) {
        host = std::make_unique<ComposedHost>();
        // The override has to be in place before the page exists, or the page would read the real
        // provider. It gives the same list at each read, so a record deleted through the backend
        // keeps its row here, and tests check the backend's lists instead.
        host->container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
                state::Lifetime::AutoDispose));
        // A local copy lets the lambda share ownership of the sheet without reaching through the
        // fixture.
        std::shared_ptr<FakeSheet> fake = sheet;
        host->bind(earlyWarningNoticeSheetPort,
                   EarlyWarningNoticeSheet(
                       [fake](QWidget *, EarlyWarningNoticeRequest request) { return runFakeSheet(fake, request); }));
        ProjectDelayLogPage::Options options;
        options.projectId = QStringLiteral("p1");
        options.project = project;
        ProjectDelayLogPage::Services services;
        std::shared_ptr<FakeDelayBackend> store = backend;
        services.services = [store](state::ProviderContainer &) { return fakeServices(store); };
        // The page gets a clock that the test fires by hand, so no test waits out the real pause
        // before a save.
        services.timer = [this] {
            auto timer = std::make_unique<ManualDelayClock>();
            // The pointer must be taken before the move; afterwards the local unique_ptr is null.
            clock = timer.get();
            return std::unique_ptr<async::SaveTimer>(std::move(timer));
        };
        // The explanatory text is ignored. Title and button label are enough to tell the two kinds
        // of deletion apart, as in "Delete potential event? / Delete event".
        services.confirm = [this](QWidget *, QString title, QString, QString label) {
            confirmations << title + QStringLiteral(" / ") + label;
            return answerConfirmation(confirmAnswer);
        };
        auto *page = new ProjectDelayLogPage(options, services, host->window());
        host->window()->resize(1280, 900);
        page->resize(1280, 900);
        host->window()->show();
        page->show();
        return page;
    }

    // A coroutine of its own, as the confirm lambda is a plain function that has to return a task.
    // The answer is copied when the question is asked, so changing confirmAnswer later affects
    // only the next question.
    static QCoro::Task<bool> answerConfirmation(bool answer) { co_return answer; }

private Q_SLOTS:
    // Fresh fakes for each test keep the counts exact: a check such as one save or one request
    // would fail if entries carried over.
    void init() {
        backend = std::make_shared<FakeDelayBackend>();
        sheet = std::make_shared<FakeSheet>();
        confirmations.clear();
        confirmAnswer = true;
        navigation.log.clear();
        // The app now holds a pointer to a member of this fixture, which cleanup takes back.
        AppNavigation::setCurrent(&navigation);
    }
    // Also runs after a failed check. The flag is cleared first so that a dialog left open ends at
    // its next poll, and the page goes before the navigation does, so it never outlives the fake
    // it may call.
    void cleanup() {
        if (sheet) {
            sheet->open = false;
        }
        host.reset();
        AppNavigation::setCurrent(nullptr);
    }

    // An empty panel text means the row has no panel to check, which is the case while loading.
    void projectStates_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("panel");
        QTest::newRow("loading") << false << "Loading project event records." << QString();
        QTest::newRow("failed") << true << "This project could not be loaded."
                                << "Unable to load this project. Please go back to the dashboard and reopen it.";
    }
    void projectStates() {
        QFETCH(bool, fails);
        QFETCH(QString, subtitle);
        QFETCH(QString, panel);
        // Does not go through openPage, because here the page must be given no project and has to
        // load it through the overridden provider.
        host = std::make_unique<ComposedHost>();
        host->container().overrideFamily(projectProvider,
                                         state::FutureProviderFamily<Project, QString>(
                                             [fails](state::Ref &, QString) -> QCoro::Task<Project> {
                                                 // An exception thrown in a coroutine is kept in its
                                                 // task and reaches whoever awaits it, so the page
                                                 // meets it as a failed load.
                                                 if (fails) {
                                                     throw AppError(QStringLiteral("The project is gone."));
                                                 }
                                                 // Far longer than the few seconds QTRY_VERIFY waits,
                                                 // so the project is still loading at each check of
                                                 // that row.
                                                 co_await async::delay(std::chrono::minutes(5));
                                                 co_return Project();
                                             },
                                             state::Lifetime::AutoDispose));
        ProjectDelayLogPage::Options options;
        options.projectId = QStringLiteral("p1");
        ProjectDelayLogPage::Services services;
        std::shared_ptr<FakeDelayBackend> store = backend;
        services.services = [store](state::ProviderContainer &) { return fakeServices(store); };
        auto *page = new ProjectDelayLogPage(options, services, host->window());
        host->window()->show();
        page->show();
        QTRY_VERIFY(visibleTexts(page).contains(subtitle));
        // Checked without waiting: the panel must be there as soon as the subtitle is.
        if (!panel.isEmpty()) {
            QVERIFY(visibleTexts(page).contains(panel));
        }
        // Neither the way to the project nor the workspace may appear before there is a project,
        // whether it is still loading or has failed.
        QVERIFY(!buttonNamed(page, QStringLiteral("delayLogProjectOverview")));
        QVERIFY(!page->workspace());
    }

    void theFrameLeadsToTheProject() {
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        // The state object may not exist at first, so the wait covers both its creation and its
        // loading. The other tests rely on the same condition.
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QVERIFY(visibleTexts(page).contains(
            QStringLiteral("Harbourside Medical Centre / Potential events, formal submissions and supporting "
                           "correspondence")));
        QAbstractButton *overview = buttonNamed(page, QStringLiteral("delayLogProjectOverview"));
        QVERIFY(overview);
        overview->click();
        // Comparing the whole log proves that one press led to exactly one navigation.
        QCOMPARE(navigation.log, QStringList{"go /projects/p1"});
        QCOMPARE(page->workspace()->currentTab(), DelayTabBar::Tab::potentialEvents);
    }

    // One dialog at a time; the header opens a new record, a pending row opens its record, and
    // each save goes through the records.
    void potentialEventDialog() {
        // This category and status make a pending row, while "Early warning" with "Notice issued"
        // in theLoggedRowsEditAndDelete makes a logged one with edit and delete buttons.
        const ProjectActionItem pending = pageRecord("dr-1", "Delay risk", "Open");
        ProjectDelayLogPage *page = openPage(pageProject(), {pending});
        QTRY_VERIFY(buttonNamed(page, QStringLiteral("logPendingPotentialEvent")));
        buttonNamed(page, QStringLiteral("logPotentialEvent"))->click();
        QTRY_COMPARE(sheet->requests.size(), 1);
        QVERIFY(!sheet->requests.first().initialItem);
        QCOMPARE(sheet->requests.first().project.id, QStringLiteral("p1"));
        QTRY_COMPARE(backend->created.size(), 1);
        // While it is open the ways to open it wait, and pressing one again opens nothing.
        QAbstractButton *header = nullptr;
        // The lookup sits inside the polled condition, so each try finds the button afresh, even
        // if the header was rebuilt meanwhile.
        QTRY_VERIFY((header = buttonNamed(page, QStringLiteral("logPotentialEvent"))) && !header->isEnabled());
        QCOMPARE(writtenText(buttonNamed(page, QStringLiteral("logPotentialEvent"))), QStringLiteral("Opening..."));
        QCOMPARE(writtenText(buttonNamed(page, QStringLiteral("logPendingPotentialEvent"))),
                 QStringLiteral("Opening..."));
        // Called directly, since a disabled button ignores click(). The first dialog is still
        // open, so this wait can end only if the second call gives up at once rather than queueing
        // behind it.
        async::waitForTask(page->openPotentialEvent(pending));
        QCOMPARE(sheet->requests.size(), 1);

        sheet->open = false;
        QTRY_VERIFY((header = buttonNamed(page, QStringLiteral("logPotentialEvent"))) && header->isEnabled());
        QCOMPARE(writtenText(buttonNamed(page, QStringLiteral("logPotentialEvent"))),
                 QStringLiteral("Log potential event"));
        buttonNamed(page, QStringLiteral("logPendingPotentialEvent"))->click();
        QTRY_COMPARE(sheet->requests.size(), 2);
        QCOMPARE(sheet->requests.last().initialItem->id, QStringLiteral("dr-1"));
        // The row's record has an id, so its save is an update, and the created count below stays
        // at the one from the header.
        QTRY_COMPARE(backend->updated.size(), 1);
        QCOMPARE(backend->updated.first().title, QStringLiteral("Late steel delivery"));
        QCOMPARE(backend->created.size(), 1);
        sheet->open = false;
    }

    // Closing the dialog without saving writes nothing, so nothing tells the records' readers.
    void aDismissedDialogChangesNothing() {
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        sheet->saves = false;
        QAbstractButton *header = nullptr;
        QTRY_VERIFY((header = buttonNamed(page, QStringLiteral("logPotentialEvent"))));
        header->click();
        QTRY_COMPARE(sheet->requests.size(), 1);
        sheet->open = false;
        // The flag drops only after the dialog's task has ended, so whatever closing could have
        // written would be visible to the checks below.
        QTRY_VERIFY(!page->pageState()->isOpeningPotentialEvent());
        QVERIFY(backend->created.isEmpty());
        QVERIFY(backend->updated.isEmpty());
        QCOMPARE(backend->recordsChanged, 0);
        QVERIFY(backend->saves.isEmpty());
        // Potential events are not part of the stored document, so opening and closing the dialog
        // must not start the pause before a save either.
        QVERIFY(!clock->isActive());
    }

    void aSheetThatCannotBePreparedSaysSo() {
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QSignalSpy reported(page->pageState(), &DelayLogPageState::failureReported);
        // Switched on only after loading, so that the page itself opens normally and just the
        // preparation of the dialog fails.
        backend->recordsFail = true;
        async::waitForTask(page->openPotentialEvent(std::nullopt));
        QVERIFY(sheet->requests.isEmpty());
        QCOMPARE(reported.size(), 1);
        // The page's own sentence comes first and the failure's text follows it, so the user
        // learns both what did not happen and why.
        QCOMPARE(reported.first().first().toString(),
                 QStringLiteral("The potential event could not be opened. The records are offline."));
        // The opening flag must be released on failure too, or the buttons would stay at
        // "Opening..." and no dialog could be opened again.
        QVERIFY(!page->pageState()->isOpeningPotentialEvent());
    }

    void theLoggedRowsEditAndDelete() {
        const ProjectActionItem logged = pageRecord("ewn-1", "Early warning", "Notice issued");
        ProjectDelayLogPage *page = openPage(pageProject(), {logged});
        QTRY_VERIFY(buttonNamed(page, QStringLiteral("editPotentialEvent")));
        buttonNamed(page, QStringLiteral("editPotentialEvent"))->click();
        QTRY_COMPARE(sheet->requests.size(), 1);
        QCOMPARE(sheet->requests.first().initialItem->id, QStringLiteral("ewn-1"));
        sheet->open = false;
        QTRY_VERIFY(!page->pageState()->isOpeningPotentialEvent());

        // First the refusal, then the same button with consent: the pair shows that the answer,
        // and not the press, causes the deletion.
        confirmAnswer = false;
        buttonNamed(page, QStringLiteral("deletePotentialEvent"))->click();
        QTRY_COMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations.first(), QStringLiteral("Delete potential event? / Delete event"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(10);
        QVERIFY(backend->deletedRecords.isEmpty());
        confirmAnswer = true;
        buttonNamed(page, QStringLiteral("deletePotentialEvent"))->click();
        QTRY_COMPARE(backend->deletedRecords, QStringList{"ewn-1"});
    }

    // A submission's status change is saved after the pause; its deletion takes its files.
    void submissionsChangeAndGo() {
        // Set before the page opens, because the document is read while loading.
        backend->stored = documentWith({"PE-002", "PE-001"});
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QTRY_COMPARE(page->workspace()->findChildren<DelayEventTile *>().size(), 2);
        DelayStatusPill *pill = page->workspace()->findChildren<DelayStatusPill *>().first();
        pill->choose(QStringLiteral("Submitted"));
        // The change only starts the pause. Firing the clock then stands for its end, and the save
        // that follows is awaited because it is asynchronous.
        QVERIFY(clock->isActive());
        QCOMPARE(page->workspace()->currentTab(), DelayTabBar::Tab::formalSubmissions);
        clock->fire();
        QTRY_COMPARE(backend->saves.size(), 1);

        confirmAnswer = false;
        buttonNamed(page->workspace(), QStringLiteral("deleteSubmission"))->click();
        QTRY_COMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations.first(), QStringLiteral("Delete formal submission? / Delete submission"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(10);
        QCOMPARE(page->pageState()->document().events.size(), 2);
        // Firing used up the pause, so an active clock here would mean that the refused deletion
        // had changed the document.
        QVERIFY(!clock->isActive());

        confirmAnswer = true;
        // The second tile holds the two letters.
        const QList<QAbstractButton *> removes =
            page->workspace()->findChildren<QAbstractButton *>(QStringLiteral("deleteSubmission"));
        QCOMPARE(removes.size(), 2);
        for (QAbstractButton *remove : removes) {
            // Each tile has a button of the same name, so the right one is found by the accessible
            // name of the widget two levels up, which is the submission's reference.
            if (remove->parentWidget()->parentWidget()->accessibleName() == u"PE-002") {
                remove->click();
            }
        }
        QTRY_COMPARE(page->pageState()->document().events.size(), 1);
        // The files are already gone here although the clock has not fired: their removal does not
        // wait for the pause, while saving the shortened document does.
        QCOMPARE(backend->deletedFiles, (QStringList{"p/delay/1-letter.pdf", "p/delay/2-reply.pdf"}));
        QVERIFY(clock->isActive());
    }

    // A signal becomes the first submission, or goes for good, from the review queue.
    void theReviewQueueAddsAndDismisses() {
        backend->stored = documentWith({"PE-001"});
        PotentialDelaySignal crane;
        crane.source = QStringLiteral("Site visit");
        crane.reference = QStringLiteral("VIS-1");
        crane.title = QStringLiteral("Crane down");
        // Copied from the first signal, so both share the source and differ in reference and
        // title.
        PotentialDelaySignal storm = crane;
        storm.reference = QStringLiteral("VIS-2");
        storm.title = QStringLiteral("Storm damage");
        backend->found = {crane, storm};
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QAbstractButton *toggle = nullptr;
        QTRY_VERIFY((toggle = buttonNamed(page, QStringLiteral("delaySupportingToggle"))));
        toggle->click();
        // Counts cards whether visible or not; cardOf below is what tells whether the user can see
        // one.
        QTRY_COMPARE(page->workspace()->findChildren<DelaySignalCard *>().size(), 2);
        // Looks the card up anew on each call and gives null once it is gone or hidden, so the
        // same helper serves to wait for a card to appear and to disappear.
        const auto cardOf = [page](const QString &title) -> DelaySignalCard * {
            for (DelaySignalCard *card : page->workspace()->findChildren<DelaySignalCard *>()) {
                if (card->accessibleName() == title && card->isVisibleTo(page->window())) {
                    return card;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(cardOf("Crane down"));
        cardOf("Crane down")->findChild<QAbstractButton *>(QStringLiteral("addSignal"))->click();
        QTRY_COMPARE(page->pageState()->document().events.size(), 2);
        // The new submission goes to the front and takes the next reference: with PE-001 stored it
        // becomes PE-002. It is also selected, as the next check shows.
        QCOMPARE(page->pageState()->document().events.first().reference, QStringLiteral("PE-002"));
        QCOMPARE(page->pageState()->selectedEvent()->id, page->pageState()->document().events.first().id);
        QTRY_VERIFY(!cardOf("Crane down"));
        // The section stays open through the change.
        QTRY_VERIFY(cardOf("Storm damage"));
        cardOf("Storm damage")->findChild<QAbstractButton *>(QStringLiteral("dismissSignal"))->click();
        QTRY_VERIFY(!cardOf("Storm damage"));
        // Only the dismissed signal's key is kept. The one that became a submission also left the
        // queue, but is not recorded as dismissed.
        QCOMPARE(page->pageState()->document().dismissedSignalKeys, QStringList{delaySignalKey(storm)});
        // Adding and dismissing happened within one pause, so a single firing saves both in one
        // write.
        clock->fire();
        QTRY_COMPARE(backend->saves.size(), 1);
    }

    // Programme changes leave the queue and its count while hidden; the way to show them again stays
    // as long as any was loaded, even once all of them are dismissed.
    void programmeChangesHideAndShow() {
        PotentialDelaySignal moved;
        // The source is what puts this signal among the programme changes; the site visit must
        // stay in the queue throughout.
        moved.source = QStringLiteral("Programme changes");
        moved.reference = QStringLiteral("PRG-001");
        moved.title = QStringLiteral("Programme moved later");
        PotentialDelaySignal visit;
        visit.source = QStringLiteral("Site visit");
        visit.reference = QStringLiteral("VIS-1");
        visit.title = QStringLiteral("Crane down");
        backend->found = {moved, visit};
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QAbstractButton *supporting = nullptr;
        QTRY_VERIFY((supporting = buttonNamed(page, QStringLiteral("delaySupportingToggle"))));
        supporting->click();
        // Reads the number the user sees and gives an empty string when no such pill is visible,
        // so a missing pill fails the comparison instead of crashing. The count should run 2, 1
        // when hidden, 2 when shown again and 1 after the dismissal.
        const auto reviewCount = [page]() -> QString {
            for (const DelayMiniPill *pill : page->workspace()->findChildren<DelayMiniPill *>()) {
                if (pill->label() == QStringLiteral("Review") && pill->isVisibleTo(page->window())) {
                    return pill->value();
                }
            }
            return {};
        };
        // An absent button gives an empty text, which matches neither caption, so comparing the
        // caption also proves that the button is there.
        const auto toggleText = [page]() -> QString {
            QAbstractButton *toggle = buttonNamed(page, QStringLiteral("toggleProgrammeSignals"));
            return toggle ? writtenText(toggle) : QString();
        };
        QTRY_COMPARE(reviewCount(), QStringLiteral("2"));
        QCOMPARE(toggleText(), QStringLiteral("Hide programme"));
        buttonNamed(page, QStringLiteral("toggleProgrammeSignals"))->click();
        QTRY_COMPARE(reviewCount(), QStringLiteral("1"));
        QCOMPARE(toggleText(), QStringLiteral("Show programme"));
        QVERIFY(!visibleTexts(page).contains(QStringLiteral("Programme moved later")));
        buttonNamed(page, QStringLiteral("toggleProgrammeSignals"))->click();
        QTRY_COMPARE(reviewCount(), QStringLiteral("2"));

        DelaySignalCard *movedCard = nullptr;
        for (DelaySignalCard *card : page->workspace()->findChildren<DelaySignalCard *>()) {
            if (card->accessibleName() == moved.title && card->isVisibleTo(page->window())) {
                movedCard = card;
            }
        }
        QVERIFY(movedCard);
        movedCard->findChild<QAbstractButton *>(QStringLiteral("dismissSignal"))->click();
        // Only the site visit is left to count. The caption checked next still offers to hide,
        // because dismissing a signal does not change the choice to show programme changes.
        QTRY_COMPARE(reviewCount(), QStringLiteral("1"));
        QCOMPARE(toggleText(), QStringLiteral("Hide programme"));
    }

    void anUnreadableRegisterOffersNoChange() {
        // JSON cut off in the middle, so the document cannot be parsed. Loading still has to
        // finish, with a message in place of the submissions.
        backend->stored = QStringLiteral("{\"events\": 3, ");
        ProjectDelayLogPage *page = openPage(pageProject(), {pageRecord("ewn-1", "Early warning", "Notice issued")});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QVERIFY(visibleTexts(page).contains(delay_log_messages::unreadable));
        // Potential events are records of their own and stay usable.
        QVERIFY(buttonNamed(page, QStringLiteral("deletePotentialEvent")));
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QVERIFY(visibleTexts(page).contains(QStringLiteral("No formal submissions yet")));
        // Closing the page is part of the check: leaving must not write an empty document over the
        // stored text that could not be read. The wait below lets the deferred deletion run.
        page->deleteLater();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QVERIFY(backend->saves.isEmpty());
    }

    // The submission still shows its status, but the pill cannot be edited and no delete button is
    // offered. This differs from the unreadable case, where no submissions are listed at all.
    void withoutTheRightTheRegisterIsReadOnly() {
        backend->stored = documentWith({"PE-001"});
        backend->mayWrite = false;
        ProjectDelayLogPage *page = openPage(pageProject(), {});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QVERIFY(visibleTexts(page).contains(delay_log_messages::readOnly));
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QTRY_VERIFY(page->workspace()->findChild<DelayStatusPill *>());
        QVERIFY(!page->workspace()->findChild<DelayStatusPill *>()->isEditable());
        QVERIFY(!buttonNamed(page, QStringLiteral("deleteSubmission")));
    }
};

} // namespace

// The class declares Q_OBJECT inside a .cpp file, so moc's output has to be included below it,
// where the class is already defined.
PELLORIN_TEST_MAIN(TestDelayLogPage)
#include "test_delay_log_page.moc"
