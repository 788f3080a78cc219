// The records register page over an in-memory records table: where it opens, its back control,
// switching sections, the workflow filter, a status change, and a delete that renumbers the
// deleted record's siblings.

#include "fake_action_records_remote.h"

#include "register_page_harness.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "async/wait_for.h"
#include "model/projects/data/projects_providers.h"
#include "core/errors/app_error.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "test_registry.h"

#include <algorithm>

namespace {
namespace actionspagetest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

// Drives the records page from outside over a fake table: a test seeds the rows, opens the page,
// clicks or sends a refresh pulse, then checks both the widgets and the stored rows. The fake's
// `before` hook receives the name of a call, so a test can count calls or throw to make one fail.
// Loading and redrawing go on through the event loop, which is why results are waited for with the
// QTRY macros. The usual order is to seed, open, wait for the register list, and expand the days
// before looking for a row.
QJsonObject registerRow(const QString &id, const QString &category, const QString &reference, const QDate &due,
                        const QString &status = QStringLiteral("Open")) {
    return QJsonObject{{"id", id},
                       {"project_id", "p-1"},
                       {"workspace_id", "w-1"},
                       {"category", category},
                       {"reference", reference},
                       {"title", category + " " + reference},
                       {"status", status},
                       {"raised_at", "2026-01-05"},
                       {"due_at", due.toString(Qt::ISODate)},
                       {"client_status", "Pending"},
                       {"created_at", "2026-01-05T09:00:00.000000Z"},
                       {"updated_at", "2026-01-05T09:00:00.000000Z"}};
}

// The page over an in-memory records table.
struct PageHarness : RegisterPageHarness {
    // The same fake that the base harness was given, kept under its own type so tests can reach
    // its rows, hooks and counters.
    std::shared_ptr<FakeActionRecordsRemote> remote;

    // Delegates so that a single fake is made and handed to both the base and this struct.
    PageHarness() : PageHarness(std::make_shared<FakeActionRecordsRemote>()) { }
    // The base is initialised before the members, so it gets its copy of the pointer before the
    // argument is moved from.
    explicit PageHarness(std::shared_ptr<FakeActionRecordsRemote> fake)
        : RegisterPageHarness(fake), remote(std::move(fake)) { }
    // Looked up afresh for each check. Null means the row is gone, which the delete test uses.
    QJsonObject *stored(const QString &id) { return remote->row(id); }
};

class TestActionsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnItsSection_data() {
        QTest::addColumn<QString>("initial");
        // Tells a page opened without a section apart from one opened with some text.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("section");
        QTest::newRow("none") << "" << false << "All";
        QTest::newRow("RFIs") << "RFIs" << true << "RFIs";
        // Section names must match exactly. "rfis" is treated like an unknown name and opens All
        // instead of failing.
        QTest::newRow("case counts") << "rfis" << true << "All";
        QTest::newRow("unknown") << "Nonsense" << true << "All";
        QTest::newRow("snag list") << "Snag List" << true << "Snag List";
    }
    void opensOnItsSection() {
        QFETCH(QString, initial);
        QFETCH(bool, given);
        QFETCH(QString, section);
        PageHarness harness;
        harness.open(given ? std::optional<QString>(initial) : std::nullopt);
        QCOMPARE(harness.page->sectionLabel(), section);
    }

    // Without a handed-over project the page reads it and shows its loading and failure frames.
    void projectFrames_data() {
        QTest::addColumn<int>("state"); // 0 loading, 1 failed, 2 loaded
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("loading") << 0 << "Loading project notes and actions.";
        QTest::newRow("failed") << 1 << "This project could not be loaded.";
        QTest::newRow("loaded") << 2 << "Mill Lane / Daily Site Diary, meeting notes, RFIs and actions";
    }
    void projectFrames() {
        QFETCH(int, state);
        QFETCH(QString, subtitle);
        PageHarness harness;
        // Replaced before the page opens, so its first read already gets the chosen state and no
        // real project is loaded.
        harness.container.overrideFamily(projectScreenProvider,
                                         state::ProviderFamily<state::AsyncValue<Project>, QString>{
                                             [state](state::Ref &, QString id) {
                                                 if (state == 0) {
                                                     return state::AsyncValue<Project>::loading();
                                                 }
                                                 if (state == 1) {
                                                     return state::AsyncValue<Project>::error(
                                                         std::make_exception_ptr(AppError(QStringLiteral("gone"))));
                                                 }
                                                 Project project;
                                                 project.id = id;
                                                 project.projectName = QStringLiteral("Mill Lane");
                                                 return state::AsyncValue<Project>::data(project);
                                             },
                                             state::Lifetime::AutoDispose, QStringLiteral("projectScreenProvider")});
        // The last argument withholds the project, so the page has to ask the provider. The
        // loading and failure frames depend on that.
        harness.open(std::nullopt, QStringLiteral("p-1"), QStringLiteral("w-1"), false);
        // Visible labels alone count, so text in a hidden frame cannot satisfy the check.
        const auto shows = [&harness](const QString &text) {
            for (const QLabel *label : harness.page->findChildren<QLabel *>()) {
                if (label->text() == text && label->isVisible()) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY(shows(subtitle));
        // Checked in both directions: the advice must show for the failed state and must be absent
        // while loading and once loaded.
        QCOMPARE(shows(QStringLiteral("Unable to open this project. Please go back to the dashboard and reopen it.")),
                 state == 1);
        // The back button belongs to the loaded page; the loading and failure frames have none in
        // the top bar.
        QCOMPARE(harness.page->topBarButton(QStringLiteral("records-back")) != nullptr, state == 2);
    }

    void failedLoadOffersRetry() {
        PageHarness harness;
        harness.remote->rows = {registerRow("r1", "RFI", "RFI-001", QDate::currentDate())};
        // Installed before opening, so the very first select fails and the page has no earlier
        // records to fall back on.
        harness.remote->before = [](const QString &call) {
            if (call == QLatin1String("select")) {
                throw AppError(QStringLiteral("The records service is down."));
            }
        };
        harness.open(std::nullopt);
        QTRY_VERIFY(harness.find<QLabel>(QStringLiteral("actions-error-message")));
        QCOMPARE(harness.find<QLabel>(QStringLiteral("actions-error-message"))->text(),
                 QStringLiteral("The records service is down."));
        // Without records the export and link buttons stay disabled.
        for (const char *name : {"records-pdf", "records-collated-diary", "records-rfi-link", "records-csv"}) {
            QVERIFY(!harness.page->topBarButton(QString::fromUtf8(name))->isEnabled());
        }
        // Cleared before the retry, or the next select would throw again.
        harness.remote->before = {};
        harness.find<QPushButton>(QStringLiteral("actions-retry"))->click();
        // The register list appearing shows that the retry read the records again, and the export
        // button must come back with it.
        QTRY_VERIFY(harness.registerList());
        QVERIFY(harness.page->topBarButton(QStringLiteral("records-csv"))->isEnabled());
    }

    void backControls_data() {
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<QString>("returnPath");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("frameLabel");
        QTest::newRow("notifications") << true << ""
                                       << "All"
                                       << "Notifications" << 180 << "Back to Notifications";
        // The return path carries a query, and the control must still recognise the page it leads
        // to.
        QTest::newRow("pipeline") << false << "/pre-construction?tender=t1"
                                  << "Site Survey"
                                  << "Pre-construction" << 200 << "Back to Pre-construction";
        // This case and the next share label and width; just the frame label tells the snag list
        // from the other actions.
        QTest::newRow("snag breakdown") << false << "/dashboard?breakdown=snags"
                                        << "Snag List"
                                        << "Overview" << 156 << "Back to snag list breakdown";
        QTest::newRow("actions breakdown") << false << "/dashboard"
                                           << "RFIs"
                                           << "Overview" << 156 << "Back to actions breakdown";
        // With no path the control still leads to Overview, but has no frame label.
        QTest::newRow("no return path") << false << ""
                                        << "All"
                                        << "Overview" << 156 << "";
    }
    void backControls() {
        QFETCH(bool, notifications);
        QFETCH(QString, returnPath);
        QFETCH(QString, section);
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(QString, frameLabel);
        // Called without a page, since the control depends on these three arguments alone. The
        // table's blank path is turned into a missing one here.
        const auto control = ProjectActionsPage::backControlFor(
            notifications, returnPath.isEmpty() ? std::nullopt : std::optional<QString>(returnPath), section);
        QCOMPARE(control.label, label);
        QCOMPARE(control.width, width);
        // A missing frame label is compared as blank text, as the table has no way to hold a
        // missing value.
        QCOMPARE(control.frameLabel.value_or(QString()), frameLabel);
    }

    void refusedStatusChangeSaysWhy() {
        PageHarness harness;
        harness.remote->rows = {registerRow("r1", "RFI", "RFI-001", QDate::currentDate())};
        harness.open(QStringLiteral("RFIs"));
        QTRY_VERIFY(harness.page->findChild<RecordDateGroupSection *>());
        // Days start closed, so the row is looked for after they have been opened.
        harness.expandDays();
        QTRY_VERIFY(harness.row("r1"));
        // Installed once the page has loaded, and limited to updates, so reading still works and
        // the refusal can come from nothing but the status change.
        harness.remote->before = [](const QString &call) {
            if (call == QLatin1String("update")) {
                throw AppError(QStringLiteral("You do not have access to change this record."));
            }
        };
        harness.chooseStatus("r1", "Closed");
        QTRY_VERIFY(TransientMessage::current(harness.page));
        // The service's own words must reach the user, not a general failure text.
        QCOMPARE(TransientMessage::current(harness.page)->text(),
                 QStringLiteral("You do not have access to change this record."));
        // The refused change must leave the stored record as it was.
        QCOMPARE(harness.stored("r1")->value("status").toString(), QStringLiteral("Open"));
    }

    void checklistAppliedTwiceCreatesOnce() {
        PageHarness harness;
        harness.open(QStringLiteral("Actions"));
        QTRY_VERIFY(harness.registerList());
        // The entries are told apart by their keys, k1 and k2. The second has another type than
        // the open section and must still be created.
        const QList<project_records::ChecklistEntry> entries{{"k1", "Check scaffold tags", QStringLiteral("Action")},
                                                             {"k2", "Roof survey", QStringLiteral("Site survey")}};
        // Waits for the whole import, so the counts below are not read while inserts are still
        // running.
        async::waitForTask(harness.page->importChecklistEntries(entries));
        QCOMPARE(harness.remote->rows.size(), 2);
        async::waitForTask(harness.page->importChecklistEntries(entries));
        QCOMPARE(harness.remote->rows.size(), 2);
        // The row count alone would also be 2 if the rows were deleted and made again. Two inserts
        // in total show that the second run wrote no new ones.
        QCOMPARE(harness.remote->inserts, 2);
    }

    // One control per sheet key, kept while the page redraws and told the section's entries again.
    void checklistControlFollowsTheSection() {
        PageHarness harness;
        harness.remote->rows = {registerRow("r1", "RFI", "RFI-001", QDate::currentDate()),
                                registerRow("a1", "Action", "ACT-001", QDate::currentDate())};
        QStringList created;
        QList<int> entryCounts;
        // Starts from the standard services and replaces just the two checklist callbacks, so the
        // rest of the page works as usual.
        ProjectActionsPage::Services services = ProjectActionsPage::Services::standard();
        services.checklistControl.create = [&created, &entryCounts](ChecklistControlRequest request) -> QWidget * {
            created << request.sheetKey;
            // Creation and later updates write to one list, so its last element is what the
            // control was told most recently, whichever way it came.
            entryCounts << int(request.currentEntries.size());
            return new QWidget;
        };
        services.checklistControl.setEntries = [&entryCounts](QWidget *,
                                                              QList<project_records::ChecklistEntry> entries) {
            entryCounts << int(entries.size());
        };
        harness.openWith(QStringLiteral("RFIs"), std::move(services));
        QTRY_VERIFY(harness.registerList());
        QCOMPARE(created, QStringList{"records:RFIs"});
        harness.page->setWorkflowFilter(QStringLiteral("Closed"));
        // The filter redraws the page but the sheet key is unchanged, so no second control may be
        // made.
        QCOMPARE(created, QStringList{"records:RFIs"});
        // The one RFI is open and the filter asks for Closed, yet the control is still told of one
        // entry: its entries are taken before the workflow filter.
        QCOMPARE(entryCounts.last(), 1);
        harness.page->selectSection(QStringLiteral("All"));
        // Another section means another sheet key, so here a new control is right.
        QCOMPARE(created, (QStringList{"records:RFIs", "records:All"}));
        // All covers both the RFI and the action.
        QCOMPARE(entryCounts.last(), 2);
    }

    // The refresh pulse reads the records again every few seconds; when they come back unchanged the
    // register stays as it is: the same rows and tabs, the scroll position, the open day and the
    // focused control. When records change, come or go, only their rows change: the rest of the
    // register, its scroll position and the focus stay.
    void refreshWithTheSameRecordsKeepsTheRegister() {
        PageHarness harness;
        const QDate today = QDate::currentDate();
        // Thirty rows on one day make the page taller than its view, so there is a scroll position
        // to lose.
        for (int i = 1; i <= 30; ++i) {
            // Padded to three digits, so 3 gives ACT-003.
            const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            harness.remote->rows.append(registerRow("a" + QString::number(i), "Action", "ACT-" + number, today));
        }
        int selects = 0;
        // Counts the reads without disturbing them: the comparison adds 1 for a select and 0 for
        // other calls.
        harness.remote->before = [&selects](const QString &call) { selects += call == QLatin1String("select"); };
        harness.open(std::nullopt);
        QTRY_VERIFY(harness.registerList());
        harness.expandDays();
        QTRY_VERIFY(harness.row("a20"));
        QScrollBar *bar = harness.page->shell()->scrollArea()->verticalScrollBar();
        // Makes sure that half the range is a real scroll. With a short range the position could
        // stay the same by chance.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // A QPointer turns null when its widget is destroyed. The later checks of the form `row &&
        // row == ...` thus prove that the same widget lived on, even if a new one took the old
        // address.
        const QPointer<QWidget> row = harness.row("a20");
        const QPointer<QWidget> tabs = harness.page->findChild<RecordSectionTabs *>();
        const QPointer<QWidget> shell = harness.page->shell();
        auto *status = row->findChild<ActionStatusSelectField *>(QStringLiteral("record-status"));
        status->setFocus();
        // Asks for the focus widget inside the host window, which does not depend on that window
        // being the active one.
        QCOMPARE(harness.host.focusWidget(), status);

        const auto pulse = [&harness, &selects] {
            // The order of the waits matters. The provider may still hold the old data just after
            // the pulse, so isData alone could pass too soon; a new select has to be seen first.
            // The last step lets the page handle its pending events before the checks.
            const int before = selects;
            state::updateState(harness.container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
            QTRY_VERIFY(selects > before);
            QTRY_VERIFY(harness.container.read(projectActionItemsProvider(QStringLiteral("p-1"))).isData());
            QCoreApplication::processEvents();
        };
        // First pulse: nothing in the table has changed, so widgets, open day, scroll position and
        // focus must all be the same afterwards.
        pulse();
        QVERIFY(shell && shell == harness.page->shell());
        QVERIFY(row && row == harness.row("a20"));
        QVERIFY(tabs && tabs == harness.page->findChild<RecordSectionTabs *>());
        QVERIFY(harness.page->findChild<RecordDateGroupSection *>()->expanded());
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(harness.host.focusWidget(), status);

        const QPointer<QWidget> untouched = harness.row("a2");
        // One change, one arrival and one removal come back in a single refresh, so the page has
        // to handle all three at once.
        harness.remote->otherSave("a3", QJsonObject{{"title", "Scaffold tie moved"}});
        harness.remote->rows.append(registerRow("r1", "RFI", "RFI-001", today));
        harness.remote->rows.removeIf([](const QJsonObject &stored) { return stored.value("id") == "a30"; });
        pulse();
        // A row that is not there gives an empty label list and so false, which lets the wait
        // below go on instead of crashing.
        const auto shows = [&harness](const QString &id, const QString &text) {
            const QWidget *changed = harness.row(id);
            const QList<QLabel *> labels = changed ? changed->findChildren<QLabel *>() : QList<QLabel *>();
            return std::any_of(labels.cbegin(), labels.cend(),
                               [&text](const QLabel *label) { return label->text().contains(text); });
        };
        QTRY_VERIFY(shows("a3", QStringLiteral("Scaffold tie moved")));
        QTRY_VERIFY(harness.row("r1"));
        QVERIFY(!harness.row("a30"));
        QVERIFY(shell && shell == harness.page->shell());
        // The focused row and the untouched a2 must be the same widgets. Rebuilding the list would
        // show the right text but lose the focus.
        QVERIFY(row && row == harness.row("a20"));
        QVERIFY(untouched && untouched == harness.row("a2"));
        QVERIFY(tabs && tabs == harness.page->findChild<RecordSectionTabs *>());
        // The tab bar was kept, so its count must have been updated in place: the new r1 is the
        // one RFI.
        QCOMPARE(tabs->findChild<QPushButton *>("record-tab-RFIs")->findChild<RecordPill *>("record-tab-count")->text(),
                 QStringLiteral("1"));
        // Thirty at the start, plus r1, minus a30, is 30 again.
        QCOMPARE(harness.registerList()->headerCounts().first(), QStringLiteral("30 total"));
        QVERIFY(harness.page->findChild<RecordDateGroupSection *>()->expanded());
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(harness.host.focusWidget(), status);
    }

    void tabsFilterStatusAndDelete() {
        PageHarness harness;
        // Read once, so the due dates keep their distances from each other.
        const QDate today = QDate::currentDate();
        // Around today the RFIs are three days late, due in two days and due in twenty, so just r1
        // is overdue among them. The late action a1 must not leak into the RFI counts.
        harness.remote->rows = {registerRow("r1", "RFI", "RFI-001", today.addDays(-3)),
                                registerRow("r2", "RFI", "RFI-002", today.addDays(2)),
                                registerRow("r3", "RFI", "RFI-003", today.addDays(20)),
                                registerRow("a1", "Action", "ACT-001", today.addDays(-1)),
                                registerRow("v1", "Variation", "VAR-001", today)};
        harness.open(std::nullopt);
        QTRY_VERIFY(harness.registerList());
        QVERIFY(harness.page->topBarButton(QStringLiteral("records-csv"))->isEnabled());
        // Five rows are stored but four are counted: the All section takes the three RFIs and the
        // action and leaves out the variation.
        QCOMPARE(harness.registerList()->headerCounts(), QStringList{"4 total"});

        harness.find<QPushButton>(QStringLiteral("record-tab-RFIs"))->click();
        QTRY_COMPARE(harness.page->sectionLabel(), QStringLiteral("RFIs"));
        QTRY_VERIFY(harness.find<QPushButton>(QStringLiteral("workflow-filter-Overdue")));
        harness.find<QPushButton>(QStringLiteral("workflow-filter-Overdue"))->click();
        QTRY_COMPARE(harness.page->workflowFilter(), QStringLiteral("Overdue"));
        // Of the three RFIs the filter leaves r1, which is the overdue one, and the header counts
        // what is left.
        QTRY_COMPARE(harness.registerList()->headerCounts(), (QStringList{"1 total", "1 overdue"}));
        // The tab counts are taken before the filter.
        const auto *rfiTab = harness.find<QPushButton>(QStringLiteral("record-tab-RFIs"));
        QCOMPARE(rfiTab->findChild<RecordPill *>(QStringLiteral("record-tab-count"))->text(), QStringLiteral("3"));
        // The filter stays when the section changes.
        harness.find<QPushButton>(QStringLiteral("record-tab-Actions"))->click();
        QTRY_COMPARE(harness.page->sectionLabel(), QStringLiteral("Actions"));
        QCOMPARE(harness.page->workflowFilter(), QStringLiteral("Overdue"));
        harness.find<QPushButton>(QStringLiteral("record-tab-RFIs"))->click();
        QTRY_COMPARE(harness.page->sectionLabel(), QStringLiteral("RFIs"));
        // The filter has to go before the next steps: under Overdue, r2 and r3 have no rows, and
        // r1 would drop out once closed.
        harness.page->setWorkflowFilter(QStringLiteral("All"));

        // Close RFI-001 from its row.
        QTRY_VERIFY(harness.page->findChild<RecordDateGroupSection *>());
        // A day starts closed, so its rows are asked for after expandDays.
        QVERIFY(!harness.page->findChild<RecordDateGroupSection *>()->expanded());
        harness.expandDays();
        QTRY_VERIFY(harness.row("r1"));
        harness.chooseStatus("r1", "Closed");
        QTRY_COMPARE(harness.stored("r1")->value("status").toString(), QStringLiteral("Closed"));
        // Closing from the row also stores a closing date, not the status alone.
        QVERIFY(!harness.stored("r1")->value("closed_at").toString().isEmpty());

        // Delete RFI-002: RFI-003 takes its number, RFI-001 is not written again. The day stays open
        // across the page's redraws.
        QTRY_VERIFY(harness.row("r2"));
        // Taken after the status change has been stored, so the difference below belongs to the
        // delete alone.
        const int updatesBefore = harness.remote->updates;
        harness.deleteRow("r2");
        QTRY_VERIFY(!harness.stored("r2"));
        // Renumbering follows the delete as a separate update, so it is waited for before the
        // updates are counted.
        QTRY_COMPARE(harness.stored("r3")->value("reference").toString(), QStringLiteral("RFI-002"));
        QCOMPARE(harness.stored("r1")->value("reference").toString(), QStringLiteral("RFI-001"));
        // One update means just r3 was written. Rewriting r1 with the number it already has would
        // make it two.
        QCOMPARE(harness.remote->updates, updatesBefore + 1);
        // r1 and r3 are left. r1 is past its due date but closed, and r3 is due in twenty days, so
        // none is overdue.
        QTRY_COMPARE(harness.registerList()->headerCounts(), (QStringList{"2 total", "0 overdue"}));
    }
};

} // namespace actionspagetest

using actionspagetest::TestActionsPage;

} // namespace

PELLORIN_TEST_MAIN(TestActionsPage)
#include "test_actions_page.moc"
