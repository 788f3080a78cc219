// The dashboard of a submitted tender on the pipeline page: its journal (kept types, newest first,
// loaded again when the follow-up changes, kept when a load fails, empty in preview), the panels
// side by side from 1000 wide, the record rows and the controls that open the tender dialogs or call
// the workflow's actions.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "fake_navigation.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/submitted_tender_dashboard.h"
#include "shared/kit/kit_views.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QLabel>

#include <ctime>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace submitteddashboardtest {

// Times are stored as UTC. London keeps UTC in January, so an event made here is shown at 09:30 on
// the same day, as the expected texts below assume.
PreconstructionTenderEvent submittedEvent(const QString &type, const QString &summary, int day) {
    return PreconstructionTenderEvent{type, summary, QDateTime(QDate(2027, 1, day), QTime(9, 30), Qt::UTC)};
}

// A live page showing tender B (submitted) with a journal of four events, one of a type the
// journal leaves out.
struct SubmittedPage : LivePage {
    testing::FakeNavigation navigation;

    // The journal is filled before reads are released, so a load that was held back finds these
    // events. The middle one has a type the journal leaves out, so two of the three are shown.
    SubmittedPage() : LivePage({}, true) {
        records->journal = {submittedEvent("submitted_tender_follow_up", "Client asked for a call", 9),
                            submittedEvent("workflow_stage_changed", "Moved to submitted", 8),
                            submittedEvent("tender_submitted", "Tender submitted on time", 7)};
        AppNavigation::setCurrent(&navigation);
        records->holdReads = false;
        settle();
    }
    // Clears the global pointer while the navigation member still exists: a destructor's body runs
    // before its members and the base page are destroyed, so nothing that runs during that
    // teardown can reach a dead object.
    ~SubmittedPage() { AppNavigation::setCurrent(nullptr); }

    // Opens tender B and returns its dashboard once the first journal load has ended, or null if
    // that takes more than three seconds. The condition also assigns the pointer, and the null
    // check comes first, so loadingEvents() is not called before the dashboard exists.
    SubmittedTenderDashboard *open() {
        page->controller()->openTender(tenderB);
        SubmittedTenderDashboard *dashboard = nullptr;
        if (!waitFor([&] { return (dashboard = page->submittedDashboard()) && !dashboard->loadingEvents(); },
                     "the submitted tender's dashboard to load", 3000)) {
            return nullptr;
        }
        return dashboard;
    }
    // Returns a copy of tender B as the page's state holds it now, or a default record if it is
    // absent. Basing each change on this copy carries earlier changes along, so a step differs
    // from the last only in what it sets.
    TenderRecord held() const {
        for (const TenderRecord &tender : state().liveTenders) {
            if (tender.id == tenderB)
                return tender;
        }
        return {};
    }
};

// Reads the journal from the widgets themselves, one "summary | when" text per row in child order,
// so comparing the whole list checks the order of the rows as well as their wording.
QStringList shownEvents(QWidget *dashboard) {
    QStringList shown;
    for (auto *row : dashboard->findChildren<QWidget *>(QStringLiteral("journalEvent"))) {
        shown << row->findChild<QLabel *>(QStringLiteral("journalSummary"))->text() + QStringLiteral(" | ") +
                     row->findChild<QLabel *>(QStringLiteral("journalWhen"))->text();
    }
    return shown;
}

// Clicks a record row by its key. The row is looked up again on each poll and must be visible with
// a real width, because the click lands at a fixed point inside it, 24 pixels from the left and
// halfway down, which means nothing before layout.
void tapRecord(QWidget *dashboard, const QString &key) {
    design::TenderWorkflowRow *row = nullptr;
    PELLORIN_WAIT_FOR(
        [&] {
            row = dashboard->findChild<design::TenderWorkflowRow *>(QStringLiteral("submittedRecord:") + key);
            return row && row->row() && row->row()->isVisible() && row->row()->width() > 10;
        },
        QStringLiteral("the dashboard's record %1 to show").arg(key), 3000);
    QTest::mouseClick(row->row(), Qt::LeftButton, {}, QPoint(24, row->row()->height() / 2));
}

} // namespace submitteddashboardtest
} // namespace

using namespace submitteddashboardtest;

// Most tests reach the dashboard through a live page. The panel test builds one by itself, so that
// its width is set directly, and the preview test uses a page in a host window.
class TestSubmittedTenderDashboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the tests, so the local times in the expected texts don't depend on the
    // machine's zone. The C library takes up the new TZ value at tzset().
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void theJournalKeepsTheSubmissionEvents() {
        SubmittedPage live;
        SubmittedTenderDashboard *dashboard = live.open();
        QVERIFY(dashboard);
        QVERIFY(!live.page->planningDashboard());
        QTRY_COMPARE(shownEvents(dashboard),
                     (QStringList{"Client asked for a call | 9 Jan 2027 · 09:30 · Client follow-up",
                                  "Tender submitted on time | 7 Jan 2027 · 09:30 · Tender submitted"}));
        QCOMPARE(dashboard->recordRows().size(), 9);
        QCOMPARE(child<QLabel>(dashboard, "clientPosition")->text(),
                 QStringLiteral("Tender submitted · awaiting decision"));
        // The line stays "Not set" although the journal holds a tender_submitted event of 7
        // January: the submission date is not taken from the journal.
        QCOMPARE(child<QLabel>(dashboard, "submittedLine")->text(),
                 QStringLiteral("Actual tender submission · Not set"));
    }

    // The journal loads again when the follow-up changes, not for other changes; a failed load keeps it.
    void theJournalFollowsTheFollowUp() {
        SubmittedPage live;
        SubmittedTenderDashboard *dashboard = live.open();
        QTRY_COMPARE(shownEvents(dashboard).size(), 2);
        // Opening the dashboard has already read the journal, so later reads are counted from this
        // number and not from zero.
        const int reads = live.records->eventReads;

        TenderChanges value;
        value.tenderValue = 1600000;
        live.page->controller()->holdStoredTender(copyWith(live.held(), value));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QCOMPARE(live.records->eventReads, reads);
        // The same pointer means the page updated its dashboard in place. The steps below rely on
        // that, as they go on using this pointer.
        QCOMPARE(live.page->submittedDashboard(), dashboard); // the same dashboard, kept

        // The new event is the latest, so it goes first in the list. Its type is one the journal
        // keeps, so a rise from two rows to three shows that the new list was loaded.
        live.records->journal.prepend(submittedEvent("tender_reopened_for_revision", "Client wants a revision", 10));
        TenderChanges followUp;
        followUp.followUpStatus = QStringLiteral("Client reviewing submitted tender");
        live.page->controller()->holdStoredTender(copyWith(live.held(), followUp));
        QTRY_COMPARE(live.records->eventReads, reads + 1);
        QTRY_COMPARE(shownEvents(dashboard).size(), 3);
        QCOMPARE(child<QLabel>(dashboard, "clientPosition")->text(),
                 QStringLiteral("Client reviewing submitted tender"));

        // Set before the tender changes, so that the load this change starts is the one that
        // fails. The status set earlier is still in followUp, which leaves the next follow-up time
        // as the only difference.
        live.records->failEvents = true;
        followUp.nextFollowUpAt = QDateTime(QDate(2027, 1, 15), QTime(10, 0));
        live.page->controller()->holdStoredTender(copyWith(live.held(), followUp));
        // The order of these checks matters: first the read has started, then loading has ended.
        // Counting rows sooner would pass before the failure had arrived and prove nothing.
        QTRY_COMPARE(live.records->eventReads, reads + 2);
        QTRY_VERIFY(!dashboard->loadingEvents());
        QCOMPARE(shownEvents(dashboard).size(), 3);
    }

    void thePreviewLoadsNoJournal() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->resize(1280, 900);
        page->resize(1280, 900);
        host.window()->show();
        page->controller()->openTender(QStringLiteral("tender-preview-liverpool"));
        QTRY_VERIFY(page->submittedDashboard());
        QVERIFY(child<QLabel>(page->submittedDashboard(), "journalEmpty"));
        // The client position is filled in even with an empty journal, so it does not depend on
        // loaded events.
        QCOMPARE(child<QLabel>(page->submittedDashboard(), "clientPosition")->text(),
                 QStringLiteral("Client reviewing submitted tender"));
    }

    // The two widths sit on either side of the limit, so moving it by one pixel fails a row.
    void panelsSideBySideFrom1000_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("999 stacks") << 999 << false;
        QTest::newRow("1000 side by side") << 1000 << true;
    }
    void panelsSideBySideFrom1000() {
        QFETCH(int, width);
        QFETCH(bool, side);
        SubmittedPage live;
        // Adds two more kept types. Of the five events the stage change is dropped, which leaves
        // the four rows awaited below.
        live.records->journal << submittedEvent("tender_won", "Secured", 11)
                              << submittedEvent("tender_archived", "Noted", 12);
        // Built without a parent, so no page layout alters the width and the test has to delete it
        // itself, while the records it was given still exist.
        auto *dashboard = new SubmittedTenderDashboard(live.held(), live.records, {}, {});
        dashboard->resize(width, 900);
        dashboard->show();
        QTRY_VERIFY(!dashboard->loadingEvents());
        QTRY_COMPARE(shownEvents(dashboard).size(), 4);
        QCOMPARE(dashboard->panelsSideBySide(), side);
        QWidget *status = dashboard->statusPanel();
        QWidget *journal = dashboard->journalPanel();
        QTRY_VERIFY(status->width() > 0);
        if (side) {
            // Side by side, the status panel has a fixed size and the journal takes the same
            // height, so its events sit in a scroll area. Stacked, there is no such scroll area.
            QCOMPARE(status->size(), QSize(430, 360));
            QCOMPARE(journal->height(), 360);
            // Positions are polled because the layout may place the panels only after the window
            // is shown.
            QTRY_COMPARE(status->y(), journal->y());
            QTRY_VERIFY(journal->x() > status->x() + 430);
            QVERIFY(dashboard->findChild<QWidget *>(QStringLiteral("journalScroll")));
        } else {
            QTRY_VERIFY(journal->y() >= status->y() + status->height());
            QVERIFY(!dashboard->findChild<QWidget *>(QStringLiteral("journalScroll")));
        }
        delete dashboard;
    }

    // The controls this dashboard owns open the tender dialogs.
    void ownedControlsOpenTheirDialogs_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("submitted tender information") << "record:tender_submitted"
                                                      << "tenderControlsDialog";
        QTest::newRow("project & client information") << "record:project_information"
                                                      << "projectInformationDialog";
        QTest::newRow("ISV") << "record:isv"
                             << "initialSiteVisitDialog";
        QTest::newRow("lost / archive") << "submittedArchive"
                                        << "archiveTenderDialog";
        QTest::newRow("secured") << "submittedSecured"
                                 << "handoverDialog";
    }
    void ownedControlsOpenTheirDialogs() {
        QFETCH(QString, control);
        QFETCH(QString, dialog);
        SubmittedPage live;
        SubmittedTenderDashboard *dashboard = live.open();
        // The prefix tells a record row from a plain button. It is seven characters long, so
        // "record:isv" becomes the row key "isv".
        if (control.startsWith(QLatin1String("record:")))
            tapRecord(dashboard, control.mid(7));
        else
            press(dashboard, control);
        auto *shown = awaitDialog(dialog);
        QVERIFY(shown);
        // Leaving a dialog by reject must store nothing, which the empty list of updates confirms
        // after a short wait.
        shown->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(live.records->updates.isEmpty());
    }

    // The workflow's controls, which the page binds, call the page's actions with the tender.
    void workflowControlsCallTheirActions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::newRow("return to tendering") << "submittedReturn"
                                             << "return";
        QTest::newRow("client chase") << "submittedFollowUp"
                                      << "follow-up";
    }
    void workflowControlsCallTheirActions() {
        QFETCH(QString, control);
        QFETCH(QString, action);
        SubmittedPage live;
        QVERIFY(child<PellorinButton>(live.open(), control));
        QStringList called;
        // Starts from the page's own actions and replaces just two, so the other controls stay
        // bound as they were.
        TenderDashboardActions actions = live.page->dashboardActions();
        actions.returnToTendering = [&called](const TenderRecord &tender) { called << "return " + tender.id; };
        actions.updateFollowUp = [&called](const TenderRecord &tender) { called << "follow-up " + tender.id; };
        live.page->setDashboardActions(actions);
        // The dashboard is asked for again after the actions change, so the press goes to the one
        // the page shows now.
        QTRY_VERIFY(live.page->submittedDashboard());
        press(live.page->submittedDashboard(), control);
        // Comparing the whole list proves one call, to the right action and with tender B: a
        // second call or the other action would fail it.
        QCOMPARE(called, QStringList{action + QLatin1Char(' ') + tenderB});
    }

    // A record row's planning operation: the procurement schedule of the held planning project.
    void aRecordRowRunsItsOperation() {
        SubmittedPage live;
        tapRecord(live.open(), "tender_procurement_schedule");
        QTRY_COMPARE(live.navigation.log.size(), 1);
        // Checks only the start of the route, so further query parameters may follow the tender's
        // id.
        QVERIFY(
            live.navigation.log.first().startsWith("push /projects/planning-b/procurement-schedule?tender=" + tenderB));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots and meta-object to be built.
PELLORIN_TEST_MAIN(TestSubmittedTenderDashboard)
#include "test_submitted_tender_dashboard.moc"
