// The log page over stand-in providers: the access gate in both modes, the counts and cards, a
// search on a project's name, switching older completed rows (a fresh load, owner and project
// filters cleared), and the empty view with its disabled export.

#include "action_log_fixtures.h"

#include "core/platform/file_download.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/presentation/global_design_action_log_page.h"
#include "features/design/presentation/design_workspace_page.h"
#include "model/records/data/design_providers.h"
#include "state/container.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// Due dates count from today, so a row stays overdue or upcoming whatever day the test runs: -1 is
// yesterday, 60 is two months ahead. All rows share the owner "Sam" and the kind deliverable, so
// tests tell them apart by id, project, title and due date.
DesignRecord pageRow(const QString &id, const QString &projectId, const QString &title, int dueInDays) {
    DesignRecord row;
    row.id = id;
    row.projectId = projectId;
    row.title = title;
    row.kind = DesignRecordKind::deliverable;
    row.owner = QStringLiteral("Sam");
    row.dueDate = QDate::currentDate().addDays(dueInDays);
    return row;
}

// The page under test in a window of its own, with the log's providers replaced by loaders that
// answer from these fields. The loaders capture `this` and read the fields when they run, so a
// test sets `access`, `projectKnown` or `groups` before open(), or changes them later and
// invalidates the provider. `window` is declared after `container` and so is destroyed first,
// taking the page with it while the container still exists.
struct LogPageFixture {
    testing::AppContainer container;
    QWidget window;
    bool access = true;
    bool projectKnown = true;
    QList<bool> portfolioLoads; // the older-completed flag of each portfolio load
    QStringList projectLoads;
    QList<DesignActionGroup> groups;

    LogPageFixture() {
        DesignActionGroup alpha;
        alpha.project = projectWith("p-a", "Alpha Court");
        alpha.records = {pageRow("a-1", "p-a", "Fire strategy", -1), pageRow("a-2", "p-a", "Roof drainage", 3)};
        DesignActionGroup bravo;
        bravo.project = projectWith("p-b", "Bravo Works");
        // The second row carries "Alpha" and "grid" in its title but is due in 60 days. It would
        // match both searches in countsCardsAndSearch by its text, and only the default date
        // window keeps it out of their counts.
        bravo.records = {pageRow("b-1", "p-b", "Lift pit survey", -2), pageRow("b-2", "p-b", "Alpha grid check", 60)};
        // Bravo comes first on purpose: the page has to order the cards by name itself. Tests also
        // rely on the positions, groups[0] being Bravo Works and groups[1] Alpha Court.
        groups = {bravo, alpha};
        container.overrideProvider(
            projectActionLogAccessProvider,
            state::FutureProvider<bool>([this](state::Ref &) -> QCoro::Task<bool> { co_return bool(access); },
                                        state::Lifetime::AutoDispose));
        container.overrideFamily(globalDesignActionsProvider,
                                 state::FutureProviderFamily<QList<DesignActionGroup>, bool>(
                                     [this](state::Ref &, bool older) -> QCoro::Task<QList<DesignActionGroup>> {
                                         // Noted at the start of each run, before any result
                                         // exists, so the list's size counts loads begun and its
                                         // values tell which flag each one asked for. The flag
                                         // does not change the answer: both values return the same
                                         // groups.
                                         portfolioLoads << older;
                                         // A copy: co_return of a member would move it out.
                                         const QList<DesignActionGroup> loaded = groups;
                                         co_return loaded;
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideFamily(
            projectDesignActionsProvider,
            state::FutureProviderFamily<QList<DesignActionGroup>, QPair<QString, bool>>(
                [this](state::Ref &, QPair<QString, bool> key) -> QCoro::Task<QList<DesignActionGroup>> {
                    // Only the project id is noted; the older-completed half of the key is ignored
                    // here. An id that matches no group gives an empty list, not an error.
                    projectLoads << key.first;
                    QList<DesignActionGroup> one;
                    for (const DesignActionGroup &group : groups) {
                        if (group.project.id == key.first) {
                            one << group;
                        }
                    }
                    co_return one;
                },
                state::Lifetime::AutoDispose));
        container.overrideFamily(actionLogProjectProvider,
                                 state::FutureProviderFamily<Project, QString>(
                                     [this](state::Ref &, QString id) -> QCoro::Task<Project> {
                                         // Stands for a project the log may not review: the lookup
                                         // fails by exception, and accessGate expects the page to
                                         // answer that with the same text as missing access.
                                         if (!projectKnown) {
                                             throw std::runtime_error("Project review is unavailable");
                                         }
                                         co_return projectWith(id, QStringLiteral("Reviewed"));
                                     },
                                     state::Lifetime::AutoDispose));
        // The container is attached to the window, and open() later places the page inside that
        // window, which is how the page comes to run on the overrides above. A test can still add
        // overrides of its own between building the fixture and calling open().
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
    }

    // Without an id the page shows the whole portfolio, with one it shows that project. The layout
    // makes the page a child of `window`, which then owns it, so the returned pointer is good for
    // as long as the fixture and must not be deleted by the test.
    GlobalDesignActionLogPage *open(std::optional<QString> projectId = std::nullopt) {
        auto *page = new GlobalDesignActionLogPage(std::move(projectId));
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
};

// True only for a label whose whole text equals `text` and which no hidden parent below the window
// conceals, so rows inside a closed panel do not count. Text on buttons is not looked at.
bool showsText(const QWidget *page, const QString &text) {
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisibleTo(page->window()) && label->text() == text) {
            return true;
        }
    }
    return false;
}

QPushButton *pageButton(const QWidget *page, const QString &text) {
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        // Qt reads a single & in a button's text as a shortcut mark, so a literal one is stored
        // doubled. "Filters && export" is turned back into "Filters & export" before the
        // comparison, and callers pass the text as a person sees it. Hidden buttons are found too,
        // so visibility has to be checked separately.
        if (QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) {
            return button;
        }
    }
    return nullptr;
}

// No message on show gives an empty string, which is what the export rows without an expected
// message compare with.
QString shownMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

const QString deniedText = QStringLiteral("Portfolio Review & Actions is available to company admins and managers.");

// Each test builds its own fixture, so loads, groups and filters never carry over from one to the
// next. The page fills in through coroutines and the event loop, which is why its first content is
// awaited with QTRY_ macros; plain QVERIFY follows once that content has arrived.
class TestActionLogPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessGate_data() {
        QTest::addColumn<bool>("projectMode");
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("known");
        QTest::newRow("portfolio, no access") << false << false << true;
        QTest::newRow("project, no access") << true << false << true;
        // Access is granted here and the project lookup throws, so this row reaches the refusal by
        // a different path from the two above.
        QTest::newRow("project the log may not review") << true << true << false;
    }
    void accessGate() {
        QFETCH(bool, projectMode);
        QFETCH(bool, access);
        QFETCH(bool, known);
        LogPageFixture f;
        f.access = access;
        f.projectKnown = known;
        auto *page = f.open(projectMode ? std::optional<QString>("p-a") : std::nullopt);
        QTRY_VERIFY(showsText(page, deniedText));
        QVERIFY(!showsText(page, QStringLiteral("Portfolio overview")));
        // Holds for all three rows: the first is refused before loading, and the other two are in
        // project mode, which does not use the portfolio loader.
        QVERIFY(f.portfolioLoads.isEmpty());
        // With access granted but the project unknown, the test leaves open whether the project's
        // actions were requested before the lookup failed.
        if (!access) {
            QVERIFY(f.projectLoads.isEmpty());
        }
    }

    void countsCardsAndSearch() {
        LogPageFixture f;
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects with actions · 2 projects reviewed")));
        // Bravo's row due in 60 days is outside the default window.
        QVERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        // The first card (Alpha, by name) opens by itself; Bravo's rows are not built.
        QTRY_VERIFY(showsText(page, QStringLiteral("Fire strategy")));
        QVERIFY(!showsText(page, QStringLiteral("Lift pit survey")));
        // A search on Alpha's name keeps all of Alpha's rows and only Bravo's row that mentions it.
        page->findChild<QLineEdit *>()->setText(QStringLiteral("alpha"));
        // Alpha's two rows match through the project's name. Bravo's "Alpha grid check" matches by
        // title but lies outside the date window, so Bravo has nothing left to show and drops out
        // of the project count as well.
        QTRY_VERIFY(showsText(page, QStringLiteral("1 project · 2 actions")));
        page->findChild<QLineEdit *>()->setText(QStringLiteral("grid"));
        QTRY_VERIFY(showsText(page, QStringLiteral("0 projects · 0 actions")));
        QVERIFY(showsText(page, QStringLiteral("No matching actions.")));
        QVERIFY(!pageButton(page, QStringLiteral("Export this view"))->isEnabled());
    }

    // Reading the log again with the same answer (the refresh pulse) rebuilds no card: the cards,
    // their rows and the focus stay; an answer that changed shows the change.
    void refreshWithTheSameLogKeepsTheCards() {
        LogPageFixture f;
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("Fire strategy")));
        QVERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        const QList<QFrame *> cards = page->findChildren<QFrame *>(QStringLiteral("actionProjectCard"));
        QVERIFY(!cards.isEmpty());
        // A QPointer turns null when its widget is deleted. Comparing raw addresses alone could
        // pass for a rebuilt card that happened to be allocated in the same place.
        const QPointer<QFrame> card = cards.first();
        auto *search = page->findChild<QLineEdit *>();
        search->setFocus();
        // Asked of the window and not of the application, so the check does not depend on the test
        // window being the active one on the desktop.
        QCOMPARE(f.window.focusWidget(), search);

        const qsizetype loads = f.portfolioLoads.size();
        f.container.invalidate(globalDesignActionsProvider(false));
        // The count rises when the load starts, not when it ends. The next two lines therefore
        // wait for the result and then let the page handle it; without them the checks on the
        // cards could pass before the page had seen the new answer.
        QTRY_COMPARE(f.portfolioLoads.size(), loads + 1);
        QTRY_VERIFY(f.container.read(globalDesignActionsProvider(false)).isData());
        QCoreApplication::processEvents();
        QVERIFY(card && page->isAncestorOf(card));
        QCOMPARE(page->findChildren<QFrame *>(QStringLiteral("actionProjectCard")), cards);
        QCOMPARE(f.window.focusWidget(), search);

        // Due in 5 days, the new row falls inside the default window, so the count goes from 3
        // actions to 4. The loader copies `groups` on each run, so the change reaches the page
        // only through the invalidate that follows.
        f.groups[1].records.append(pageRow("a-3", "p-a", "Stair core check", 5));
        f.container.invalidate(globalDesignActionsProvider(false));
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 4 actions")));
    }

    // Typing a search refills no filter drop-down: their choices stay the same.
    void typingRefillsNoFilterDropDown() {
        LogPageFixture f;
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        const QList<QComboBox *> boxes = page->findChildren<QComboBox *>();
        // Guards against an empty pass: with no drop-downs found, `refills` would stay 0 whatever
        // the page did.
        QVERIFY(boxes.size() >= 5);
        int refills = 0;
        // The page goes with the fixture, after `refills`: the counting ends first, with this object.
        QObject counting;
        for (QComboBox *box : boxes) {
            // Clearing a filled combo box removes its model's rows, so a clear-and-fill is counted
            // even when the same choices are put back.
            connect(box->model(), &QAbstractItemModel::rowsRemoved, &counting,
                    [&refills] { ++refills; }); // clazy:exclude=lambda-in-connect
        }
        // Typed key by key, giving five separate text changes where setText would give one, so a
        // refill on any keystroke is caught.
        QTest::keyClicks(page->findChild<QLineEdit *>(), QStringLiteral("alpha"));
        QTRY_VERIFY(showsText(page, QStringLiteral("1 project · 2 actions")));
        QCOMPARE(refills, 0);
    }

    // A tender's group opens its design register over the log, in its section mode, and its records
    // are read again once the register closes; a delivery project's group opens no register.
    void openProjectOfATenderOpensItsDesignRegister() {
        LogPageFixture f;
        f.groups[0].preconstruction = true; // Bravo Works is a tender
        int designReads = 0;
        f.container.overrideFamily(designRecordsProvider,
                                   state::FutureProviderFamily<QList<DesignRecord>, QString>(
                                       [&designReads](state::Ref &, QString id) -> QCoro::Task<QList<DesignRecord>> {
                                           if (id == QLatin1String("p-b")) {
                                               ++designReads;
                                           }
                                           co_return QList<DesignRecord>();
                                       },
                                       state::Lifetime::AutoDispose));
        // Another screen watching the tender's records.
        QObject watcher;
        // This listener keeps the auto-disposed records in use after the register has closed, so
        // that a fresh read at that moment runs the loader and shows in `designReads`.
        const state::Subscription watching = f.container.listen(
            designRecordsProvider(QStringLiteral("p-b")), &watcher, [](const auto &) {}, true);
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        const auto designWindow = [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // Visibility matters as well as the name: a closed window may remain among the
                // top-level widgets until it is deleted.
                if (top->objectName() == QStringLiteral("designWorkspaceWindow") && top->isVisible()) {
                    return top;
                }
            }
            // The cast gives both returns the type QWidget *, which the lambda needs to deduce a
            // single return type.
            return static_cast<QWidget *>(nullptr);
        };
        // The "Open project" button on the card that names the project.
        const auto openProjectOf = [page](const QString &name) -> QPushButton * {
            for (QPushButton *button : page->findChildren<QPushButton *>()) {
                if (button->text() != QStringLiteral("Open project")) {
                    continue;
                }
                // Every card's button has the same text, so the card is recognised by what else
                // sits under the button's parent. The project's name may be on a button or on a
                // label, possibly with other text around it, hence both searches and contains().
                for (const QAbstractButton *sibling : button->parentWidget()->findChildren<QAbstractButton *>()) {
                    if (sibling->text().contains(name)) {
                        return button;
                    }
                }
                for (const QLabel *sibling : button->parentWidget()->findChildren<QLabel *>()) {
                    if (sibling->text().contains(name)) {
                        return button;
                    }
                }
            }
            return nullptr;
        };
        QVERIFY(openProjectOf(QStringLiteral("Alpha Court")));
        QVERIFY(openProjectOf(QStringLiteral("Bravo Works")));
        // If the buttons' parent held more than one card, both lookups would return the same first
        // button and the clicks below would prove nothing.
        QVERIFY(openProjectOf(QStringLiteral("Alpha Court")) != openProjectOf(QStringLiteral("Bravo Works")));
        openProjectOf(QStringLiteral("Alpha Court"))->click();
        QCoreApplication::processEvents();
        QVERIFY(!designWindow());
        openProjectOf(QStringLiteral("Bravo Works"))->click();
        QTRY_VERIFY(designWindow());
        auto *register_ = designWindow()->findChild<design::DesignWorkspacePage *>();
        QVERIFY(register_);
        QVERIFY2(!register_->teamRegister(), "opened in its section mode");
        QTRY_VERIFY(designReads >= 1);
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(50);
        // Taken after the pause, so that reads caused by opening the register are not mistaken for
        // the one expected after closing it.
        const int readsWhileOpen = designReads;
        designWindow()->close();
        QTRY_VERIFY(!designWindow());
        QTRY_COMPARE(designReads, readsWhileOpen + 1);
    }

    void olderCompletedLoadsAfreshAndClearsFilters() {
        LogPageFixture f;
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        // Refers to the page's own filters, so the values are set without going through the
        // drop-downs. Both fit the loaded data, "Sam" owning every row and p-b being Bravo Works,
        // so they are not cleared for naming something that is absent.
        ActionLogFilters &filters = const_cast<ActionLogFilters &>(page->filters());
        filters.owner = QStringLiteral("Sam");
        filters.project = QStringLiteral("p-b");
        QCheckBox *older = nullptr;
        for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("Include older completed")) {
                older = box;
            }
        }
        QVERIFY(older);
        older->setChecked(true);
        // The flag is the family's key, so switching it starts a load under `true` and leaves the
        // one under `false` as it was.
        QTRY_COMPARE(f.portfolioLoads, (QList<bool>{false, true}));
        QVERIFY(!page->filters().owner);
        QVERIFY(!page->filters().project);
        // Also shows that the cleared filters took effect: with p-b still chosen, only Bravo's one
        // row inside the window would be counted.
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
    }

    // The export as a user runs it: the panel opened, the button clicked, a place chosen.
    void exportThisView_data() {
        QTest::addColumn<QString>("choice"); // "" cancels the panel; relative to a fresh folder
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << "review.pdf" << true << "";
        QTest::newRow("cancelled panel") << "" << false << "";
        QTest::newRow("folder missing") << "missing/review.pdf" << false << "Could not export this view. Please retry.";
    }
    void exportThisView() {
        QFETCH(QString, choice);
        QFETCH(bool, written);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString target = choice.isEmpty() ? QString() : folder.filePath(choice);
        QString suggested;
        // Declared after `target` and `suggested`, which the chooser bound below holds by
        // reference, so the fixture and its container are destroyed before them.
        LogPageFixture f;
        bindPort(f.container, downloadSaveLocationPort,
                 SaveLocationChooser([&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     // Noted before the answer is given, so the suggested name can be checked for
                     // the cancelled panel too.
                     suggested = fileName;
                     co_return target.isEmpty() ? std::nullopt : std::optional<QString>(target);
                 }));
        auto *page = f.open();
        QTRY_VERIFY(showsText(page, QStringLiteral("2 projects · 3 actions")));
        QTest::mouseClick(pageButton(page, QStringLiteral("Filters & export")), Qt::LeftButton);
        QPushButton *exportButton = pageButton(page, QStringLiteral("Export this view"));
        QVERIFY(exportButton->isVisible() && exportButton->isEnabled());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!suggested.isEmpty(), 20000);
        QTRY_VERIFY(pageButton(page, QStringLiteral("Export this view")));
        QTRY_COMPARE(shownMessage(page), message);
        QVERIFY(suggested.startsWith("Pellorin-portfolio-review-") && suggested.endsWith(".pdf"));
        // For the cancelled panel `target` is empty, and QFile::exists is false for an empty name,
        // which agrees with `written`.
        QCOMPARE(QFile::exists(target), written);
        if (written) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("%PDF"));
        }
        // Ready for another export whatever the outcome.
        QVERIFY(pageButton(page, QStringLiteral("Export this view"))->isEnabled());
    }

    void projectModeShowsOneProject() {
        LogPageFixture f;
        auto *page = f.open(QStringLiteral("p-b"));
        // Bravo has two rows, due at -2 and 60 days, and the default window applies in project
        // mode as well, so one action is counted.
        QTRY_VERIFY(showsText(page, QStringLiteral("1 project · 1 action")));
        QTRY_VERIFY(showsText(page, QStringLiteral("Lift pit survey")));
        QVERIFY(f.portfolioLoads.isEmpty());
    }
};

} // namespace

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
PELLORIN_TEST_MAIN(TestActionLogPage)
#include "test_action_log_page.moc"
