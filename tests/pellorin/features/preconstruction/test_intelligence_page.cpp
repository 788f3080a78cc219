// The pipeline page: on demonstration data (its three registers, the section the address names,
// the lead search), and live over a stand-in for the stored records: the first load with the
// address's values, failed refreshes, journals and planning projects that fail, the refresh pulse,
// the access rule and a failed save.

#include "pipeline_fixtures.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "features/preconstruction/data/pipeline_records.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "model/records/data/design_providers.h"
#include "features/preconstruction/domain/pipeline_preview.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {

// Joins name, count and order into one comparison: the result follows the order in which the
// selector returns its buttons, and a text such as "Leads  3" carries two spaces before the count.
QStringList buttonTexts(const IntelligencePage &page) {
    QStringList texts;
    for (const PellorinButton *button : page.selector()->buttons())
        texts << button->text();
    return texts;
}

// Reads what a register shows through the object names of its labels. findChildren searches the
// whole tree below root and does not look at visibility, so a replaced row that is still a
// descendant, hidden or not, would add its name here. Callers that compare straight after a
// keystroke therefore also check that old rows have left the tree.
QStringList rowNames(const QWidget *root, const char *objectName) {
    QStringList names;
    for (const QLabel *label : root->findChildren<QLabel *>(QLatin1String(objectName)))
        names << label->text();
    return names;
}

// The preview cases build the page directly in a composed host and check it at once. The live
// cases go through LivePage, whose load is asynchronous, so they settle it or wait for the task
// before reading state. What cases share is the temporary directory and the case counter.
class TestIntelligencePage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before it is used, so the first run gets directory "1". Qt Test calls init() again
    // for each data row, so a case with three rows uses up three numbers.
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        // Fixes local time for the process, so that expected texts with a clock time do not depend
        // on the machine's zone. tzset() has to follow, because changing the variable alone does
        // not make the C library read it again.
        qputenv("TZ", "Europe/London");
        tzset();
    }
    // Each case starts from empty local copies of the lead journal and owners.
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    // Moves the platform off the last case's directory while that directory still exists; m_dir
    // removes it only when the test object is destroyed.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // One walk through the page: each click on the selector sets up the checks after it, so the
    // blocks cannot be reordered. The empty query leaves the page on its default section, leads.
    void previewShowsTheDemonstrationRegisters() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        QCOMPARE(buttonTexts(*page), (QStringList{"Leads  3", "Tenders  2", "Tender Submitted  1"}));
        QCOMPARE(page->shownBody(), QStringLiteral("sections"));
        // isHidden() asks about the button's own state, whatever its parents do. The button is
        // hidden for leads, shown for tenders and hidden again once a tender is open.
        QVERIFY(page->masterProgrammeButton()->isHidden());
        // Dated leads, earliest expected tender first.
        QCOMPARE(rowNames(page->leadRegister(), "leadName"),
                 (QStringList{"Broad Street offices refurbishment", "King Street store fit out",
                              "Dockside hotel refurbishment"}));

        // Selector positions are 0 for leads, 1 for tenders and 2 for submitted.
        page->selector()->buttons().at(1)->click();
        QVERIFY(!page->masterProgrammeButton()->isHidden());
        QCOMPARE(rowNames(page->tenderRows(), "tenderName"),
                 (QStringList{"Park Row office refurbishment", "Piccadilly hotel conversion"}));
        // Preview tenders have no stored workflow map: their own flags decide; only the site
        // address is recorded.
        for (const QLabel *readiness : page->tenderRows()->findChildren<QLabel *>("readiness"))
            QCOMPARE(readiness->text(), QStringLiteral("1 of 4 records ready"));

        page->selector()->buttons().at(2)->click();
        QCOMPARE(rowNames(page->tenderRows(), "tenderName"), QStringList{"Bold Street store refits"});
        const auto *timing = page->tenderRows()->findChild<QLabel *>("timing");
        // QVERIFY returns from the test function on failure, so a missing label is reported here
        // and the next line never dereferences null.
        QVERIFY(timing);
        // Counted in calendar days, 46 days after 5 September is 21 October: 25 days to the end of
        // September and 21 more.
        QCOMPARE(timing->text(), QStringLiteral("Submitted 5 Sep 2026 · 09:30 · 46 days early"));
        // No add button in the submitted register.
        QVERIFY(!page->findChild<PellorinButton *>("addExternalTender"));

        // Opening a tender puts it in the header; the back button returns to its register.
        auto *row = page->tenderRows()->findChild<TenderListRow *>();
        QVERIFY(row);
        // The click swaps the register for the tender's own view, so the row pointer is not used
        // after this line.
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(page->title(), QStringLiteral("Bold Street store refits"));
        QCOMPARE(page->backButton()->text(), QStringLiteral("All pre-construction"));
        QVERIFY(page->masterProgrammeButton()->isHidden());
        page->backButton()->click();
        QCOMPARE(page->shownBody(), QStringLiteral("sections"));
        // Opening the tender must leave the section alone; otherwise the back button would land on
        // leads instead of the submitted register.
        QCOMPARE(page->controller()->state().section, PreconstructionSection::submitted);
    }

    // The section travels as an int so that one number can serve both as the expected enum value
    // and as a button position.
    void previewSectionFromTheAddress_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("section");
        QTest::newRow("submitted") << "submitted" << int(PreconstructionSection::submitted);
        QTest::newRow("tenders") << "tenders" << int(PreconstructionSection::tenders);
        QTest::newRow("unknown means leads") << "archive" << int(PreconstructionSection::leads);
    }
    // Nothing is awaited between building the page and checking it: on demonstration data the
    // section from the address must already be set when the constructor returns.
    void previewSectionFromTheAddress() {
        QFETCH(QString, query);
        QFETCH(int, section);
        testing::ComposedHost host;
        PipelineQuery values;
        values.section = query;
        auto *page = new IntelligencePage(false, true, values, host.window());
        QCOMPARE(int(page->controller()->state().section), section);
        // Holds only while the enum values run in the same order as the selector's buttons. A
        // section inserted in one of them but not in the other breaks this line.
        QVERIFY(page->selector()->buttons().at(section)->isChecked());
    }

    void searchNarrowsTheLeads() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        QLineEdit *search = page->leadRegister()->searchField();
        // Mixed case, outer spaces and a run of inner spaces must not matter. Neither word occurs
        // in the name of the lead that is found, so the search has to cover more than the name.
        search->setText(QStringLiteral("  LIVERPOOL   claire "));
        QCOMPARE(rowNames(page->leadRegister(), "leadName"), QStringList{"Dockside hotel refurbishment"});
        QCOMPARE(page->leadRegister()->searchField(), search); // typing keeps the field
        search->setText(QStringLiteral("nothing like this"));
        QVERIFY(rowNames(page->leadRegister(), "leadName").isEmpty());
        const auto *empty = page->leadRegister()->findChild<PanelHeader *>("leadsEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("No leads match your search"));
        // Spaces alone count as no search: all three leads return instead of the empty message.
        search->setText(QStringLiteral("   "));
        QCOMPARE(rowNames(page->leadRegister(), "leadName").size(), 3);
        // The count is of every lead without a tender, before the search.
        QCOMPARE(page->selector()->buttons().at(0)->text(), QStringLiteral("Leads  3"));
    }

    // Takes the limits from the views' own constants, so changing a breakpoint needs no edit here.
    // The limit itself belongs to the wide side: were it 600, the rows would be 599 (narrow) and
    // 600 (wide).
    void widthBreakpoints_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        const QList<std::pair<const char *, int>> breakpoints{{"selector", SectionSelector::besideWidth},
                                                              {"register header", LeadRegisterView::searchBesideWidth},
                                                              {"action context", LeadActionContext::oneLineWidth},
                                                              {"lead row", LeadRow::oneLineWidth}};
        for (const auto &[view, at] : breakpoints) {
            QTest::addRow("%s %d", view, at - 1) << QString::fromLatin1(view) << at - 1 << false;
            QTest::addRow("%s %d", view, at) << QString::fromLatin1(view) << at << true;
        }
    }
    void widthBreakpoints() {
        QFETCH(QString, view);
        QFETCH(int, width);
        QFETCH(bool, wide);
        const IntelligenceOpportunity lead = previewLeads().first();
        // Owns the widget under test, which has no parent. The isWide function captures the same
        // widget as a raw pointer, so it may be called only while this pointer still holds it.
        std::unique_ptr<QWidget> shown;
        std::function<bool()> isWide;
        if (view == QLatin1String("selector")) {
            auto *selector = new SectionSelector;
            isWide = [selector] { return selector->headingBeside(); };
            shown.reset(selector);
        } else if (view == QLatin1String("register header")) {
            auto *leads = new LeadRegisterView;
            isWide = [leads] { return leads->searchBeside(); };
            shown.reset(leads);
        } else if (view == QLatin1String("action context")) {
            auto *context = new LeadActionContext("Client meeting arranged", "Unassigned", "Not contacted",
                                                  "Not scheduled", "Contact not recorded · Quay Trust");
            isWide = [context] { return context->oneLine(); };
            shown.reset(context);
        } else {
            // Any name the branches above do not know ends up here, so a further view in the data
            // function needs its own branch or it would silently be tested as a lead row.
            auto *row = new LeadRow(lead, previewLeadState(), LeadJournalView(), QDateTime::currentDateTime());
            isWide = [row] { return row->oneLine(); };
            shown.reset(row);
        }
        // Clears a minimum width the view may have set itself, which could stop the resize short
        // of the narrow widths.
        shown->setMinimumWidth(0);
        shown->resize(width, 400);
        shown->show();
        // Proves that the requested width was really reached. A widget held wider by its content
        // would otherwise be tested on the wrong side of the limit.
        QCOMPARE(shown->width(), width);
        // Polled, because the layout may switch only once the resize has been handled by the event
        // loop.
        QTRY_COMPARE(isWide(), wide);
        // Crossing back switches back.
        shown->resize(wide ? width - 1 : width + 1, 400);
        // One pixel across the limit is enough in either direction, so the switch has no dead
        // zone: a row that starts at the limit goes to limit - 1, and the other way round.
        QTRY_COMPARE(isWide(), !wide);
    }

    // The fixture holds three tenders, but the two tender registers count only one each, because
    // the lost one stays in the state without being listed.
    void liveLoadFillsTheRegisters() {
        LivePage live;
        live.settle();
        QCOMPARE(live.page->shownBody(), QStringLiteral("sections"));
        // A lead any held tender names (the lost one included) shows only as that tender; the lost
        // tender is in no register.
        QCOMPARE(buttonTexts(*live.page), (QStringList{"Leads  1", "Tenders  1", "Tender Submitted  1"}));
        QCOMPARE(live.state().workspaceId, std::optional<QString>(QStringLiteral("ws-1")));
        // The lead's owner comes from the members and is kept in the shared owner copy.
        QCOMPARE(live.state().leads.owners.value("lead-1"), QStringLiteral("Mia Manager"));
        // Polled because the shared copy lives in a provider outside the page's state and need not
        // be filled at the moment the load settles.
        QTRY_COMPARE(live.host.container().read(leadOwnerAssignmentsProvider).value("lead-1"),
                     QStringLiteral("Mia Manager"));
    }

    // A keystroke keeps the rows of leads that show just as before; a lead that changed (here by a
    // fresh load) is drawn anew, and the search then reads what the leads hold now.
    void searchKeepsUnchangedRowsAndRedrawsChangedOnes() {
        LivePage live;
        live.settle();
        live.records->registers.leads << registerLead("lead-2", "Canal wharf", "m-1");
        // Runs the reload to its end before going on, so the second lead is in the state before
        // the search starts.
        async::waitForTask(live.page->controller()->load(true));
        // Finds a row by lead id rather than by position, so the lookup still works when the
        // search or a reload changes which rows are there.
        const auto row = [&live](const QString &id) {
            return live.page->leadRegister()->findChild<LeadRow *>(QStringLiteral("leadRow:") + id);
        };
        QLineEdit *search = live.page->leadRegister()->searchField();
        search->setText(QStringLiteral("canal"));
        QCOMPARE(rowNames(live.page->leadRegister(), "leadName"), (QStringList{"Canal flats", "Canal wharf"}));
        // A QPointer turns null when its widget is destroyed. That lets the test tell a kept row
        // from a replaced one without ever touching a dead pointer.
        const QPointer<LeadRow> flats = row("lead-1");
        QVERIFY(flats);
        // "cana" still matches both leads, so the result is the same as for "canal" and the row
        // must be the very same object, not an equal new one.
        search->setText(QStringLiteral("cana"));
        QCOMPARE(row("lead-1"), flats.data());
        QCOMPARE(rowNames(live.page->leadRegister(), "leadName"), (QStringList{"Canal flats", "Canal wharf"}));

        // The search still reads "cana" during this reload. Lead-1 keeps matching under its new
        // name, while lead-2 no longer does and has to drop out without a keystroke.
        live.records->registers.leads[0] = registerLead("lead-1", "Canal flats phase two", "m-1");
        live.records->registers.leads.last() = registerLead("lead-2", "Dock offices", "m-1");
        async::waitForTask(live.page->controller()->load(true));
        QCOMPARE(rowNames(live.page->leadRegister(), "leadName"), QStringList{"Canal flats phase two"});
        // Polled, since the old row may be destroyed only on a later turn of the event loop.
        QTRY_VERIFY(!flats);
        // Finds lead-2 by a name it got after the search began, which fails if the search text of
        // a lead is kept from before the reload.
        search->setText(QStringLiteral("dock"));
        QCOMPARE(rowNames(live.page->leadRegister(), "leadName"), QStringList{"Dock offices"});
    }

    void addressValuesAfterTheFirstLoad_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<int>("expectedSection");
        QTest::addColumn<QString>("expectedTender");
        // Tender A sits in the tenders register, so the page must go there although the address
        // says submitted.
        QTest::newRow("tender wins over section")
            << "submitted" << tenderA << int(PreconstructionSection::tenders) << tenderA;
        // A tender id that no loaded record has is dropped without an error, and the section from
        // the address then applies.
        QTest::newRow("unknown tender keeps the section")
            << "submitted"
            << "4b8f0000-0000-4000-8000-0000000000ff" << int(PreconstructionSection::submitted) << QString();
        QTest::newRow("unknown tender, no section: leads")
            << QString() << "4b8f0000-0000-4000-8000-0000000000ff" << int(PreconstructionSection::leads) << QString();
        QTest::newRow("submitted tender selects its register")
            << QString() << tenderB << int(PreconstructionSection::submitted) << tenderB;
    }
    void addressValuesAfterTheFirstLoad() {
        QFETCH(QString, section);
        QFETCH(QString, tender);
        QFETCH(int, expectedSection);
        QFETCH(QString, expectedTender);
        PipelineQuery query;
        query.section = section;
        query.tender = tender;
        LivePage live(query);
        live.settle();
        QCOMPARE(int(live.state().section), expectedSection);
        // No selection and an empty expected id compare as equal, so one line covers the rows with
        // and without a tender.
        QCOMPARE(live.state().selectedTenderId.value_or(QString()), expectedTender);
        QCOMPARE(live.page->shownBody(),
                 expectedTender.isEmpty() ? QStringLiteral("sections") : QStringLiteral("tender"));
    }

    void addActsOnce() {
        PipelineQuery query;
        query.add = QStringLiteral("submitted");
        LivePage live(query);
        QList<PipelineLaunch> launches;
        // Connected before settle(), because the launch comes out of the first load and a later
        // listener could miss it.
        QObject::connect(live.page->controller(), &PipelineController::launchRequested, live.page,
                         [&launches](PipelineLaunch launch) { launches << launch; });
        live.settle();
        QTRY_COMPARE(launches.size(), 1);
        QCOMPARE(launches.first(), PipelineLaunch::tenderSubmitted);
        QCOMPARE(live.state().section, PreconstructionSection::submitted);
        // Leaves the section the add value chose and loads again. If that value were applied on a
        // second load, another launch would arrive or the section would jump back to submitted.
        live.page->controller()->selectSection(PreconstructionSection::leads);
        async::waitForTask(live.page->controller()->load());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(launches.size(), 1);
        QCOMPARE(live.state().section, PreconstructionSection::leads);
    }

    void failedRefreshOfTheSameWorkspaceKeepsTheRecords() {
        PipelineQuery query;
        query.tender = tenderA;
        LivePage live(query);
        live.settle();
        QCOMPARE(live.page->subtitle(), QStringLiteral("Harbour Estates · Estimating · £1.5m"));
        live.records->failReadsWithCode = QStringLiteral("PGRST205");
        async::waitForTask(live.page->controller()->load(true));
        // All three held tenders survive the failed read, including the lost one that no register
        // lists.
        QCOMPARE(live.state().liveTenders.size(), 3);
        QCOMPARE(live.page->shownBody(), QStringLiteral("tender"));
        // The open tender stays on screen, and the failure shows only as a notice added to the end
        // of the subtitle.
        QCOMPARE(live.page->subtitle(),
                 QStringLiteral("Harbour Estates · Estimating · £1.5m · Refresh unavailable — showing saved records"));
    }

    // PGRST205 has a message of its own; 42501 stands in for any other code, which gets the
    // general text.
    void failureBeforeTheWorkspaceIsKnownDropsTheRecords_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("schema still applying")
            << "PGRST205"
            << "The Pre-construction database update has not finished applying. Retry in a moment.";
        QTest::newRow("anything else")
            << "42501"
            << "Pre-construction records could not be loaded. Check the connection and retry.";
    }
    void failureBeforeTheWorkspaceIsKnownDropsTheRecords() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Starts with reads held back, so that the failure code is in place before the first read
        // can finish. Clearing holdReads then lets the load run on.
        LivePage live(PipelineQuery(), true);
        live.records->failReadsWithCode = code;
        live.records->holdReads = false;
        live.settle();
        QTRY_COMPARE(live.page->shownBody(), QStringLiteral("error"));
        QCOMPARE(live.page->errorText()->text(), message);
        // Another workspace failing drops what an earlier one brought.
        live.records->failReadsWithCode.reset();
        live.page->retryButton()->click();
        QTRY_COMPARE(live.page->shownBody(), QStringLiteral("sections"));
        // The same failing read as for an unchanged workspace, with the opposite outcome: records
        // brought by ws-1 must not remain on screen under ws-2, so the error body replaces them.
        live.records->workspace = QStringLiteral("ws-2");
        live.records->failReadsWithCode = code;
        async::waitForTask(live.page->controller()->load(true));
        QVERIFY(live.state().liveTenders.isEmpty());
        QVERIFY(live.state().opportunities.isEmpty());
        QCOMPARE(live.page->shownBody(), QStringLiteral("error"));
    }

    void aFailingJournalGivesThatLeadAnEmptyOne() {
        LivePage live(PipelineQuery(), true);
        LeadActionJournalEntry called;
        called.id = QStringLiteral("j-1");
        called.summary = QStringLiteral("Called the client");
        called.recordedAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        // This flag is what the checks at the end rest on: the entry counts as a contact, so its
        // time becomes the last contact and its history line begins with "Contacted".
        called.contacted = true;
        live.records->registers.leads << registerLead("lead-2", "Mill yard");
        live.records->journals.insert("lead-2", {called});
        live.records->failingJournals.insert("lead-1");
        live.records->holdReads = false;
        live.settle();
        // Waits for the journal that works, so that the absence of the other is not checked before
        // journals have been read at all.
        QTRY_VERIFY(live.state().leads.journal.contains("lead-2"));
        QVERIFY(!live.state().leads.journal.contains("lead-1"));
        // One unreadable journal is no failure of the whole load, so it must not raise the page's
        // error.
        QVERIFY(!live.state().persistenceError);
        const LeadJournalView view = leadJournalView(live.state().leads, live.state().leadHistory);
        QCOMPARE(view.lastContactAt.value("lead-2"), called.recordedAt);
        QCOMPARE(view.history.value("lead-2"), QStringList{"Contacted · 1 Dec 2026 · 10:00 · Called the client"});
    }

    void missingPlanningProjectsAreEnsured_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("ensured") << false;
        QTest::newRow("refused: merges skipped, records kept") << true;
    }
    void missingPlanningProjectsAreEnsured() {
        QFETCH(bool, fail);
        LivePage live(PipelineQuery(), true);
        live.records->registers.tenders << registerTender(QStringLiteral("4b8f0000-0000-4000-8000-00000000000d"),
                                                          "New depot", "received", {}, false);
        live.records->failEnsure = fail;
        live.records->holdReads = false;
        live.settle();
        // Only the added depot is sent, not the three tenders of the fixture. The request is
        // recorded in the refused row too, so this wait works for both.
        QTRY_COMPARE(live.records->ensured, QStringList{"4b8f0000-0000-4000-8000-00000000000d"});
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(20);
        const auto &tenders = live.state().liveTenders;
        const auto depot = std::find_if(tenders.cbegin(), tenders.cend(),
                                        [](const TenderRecord &t) { return t.name == QLatin1String("New depot"); });
        // Guards the dereference below: find_if returns the end iterator when the depot is absent.
        QVERIFY(depot != tenders.cend());
        QCOMPARE(depot->planningProjectId, fail ? std::nullopt : std::optional<QString>(QStringLiteral("planning-d")));
        QCOMPARE(live.state().persistenceError.has_value(), fail);
        // Three tenders from the fixture and the depot make four, in both rows: a refusal costs
        // the planning project id, not the records.
        QCOMPARE(live.state().liveTenders.size(), 4);
        // The owner merge waits for the whole load.
        QCOMPARE(live.host.container().read(leadOwnerAssignmentsProvider).contains("lead-1"), !fail);
    }

    // Follows the number of reads: it stays at 1 while the first load runs, goes to 2 with the
    // first free pulse, stays there during that load and while the page is hidden, and reaches 3
    // once it is shown again.
    void thePulseLoadsOnlyWhenNothingElseRuns() {
        LivePage live(PipelineQuery(), true);
        live.pulse(); // the first load is still running
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(live.records->reads, 1);
        live.records->holdReads = false;
        live.settle();

        // Holds the next read open, so the background load is certain to be still in flight when
        // the second pulse comes.
        live.records->holdReads = true;
        live.pulse();
        QTRY_COMPARE(live.records->reads, 2);
        QVERIFY(live.state().backgroundRefreshRunning);
        live.pulse(); // a background load is in flight
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(live.records->reads, 2);
        live.records->holdReads = false;
        // The load must have ended before the page is hidden. Otherwise the next pulse could be
        // ignored because of the running load, and the check on hidden pages would prove nothing.
        QTRY_VERIFY(!live.state().backgroundRefreshRunning);

        live.page->hide(); // another page covers it
        live.pulse();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(live.records->reads, 2);
        live.page->show();
        live.pulse();
        QTRY_COMPARE(live.records->reads, 3);
    }

    // A tender row shows the tender's own workflow map until its stored map arrives, then that.
    void tenderRowsFollowTheirStoredWorkflow() {
        // Shared between the test and the provider's function, which keeps its own reference, so
        // the flag stays valid for as long as that function exists.
        auto release = std::make_shared<bool>(false);
        // The held reads give time to install the override before any tender row can ask for its
        // stored workflow.
        LivePage live(PipelineQuery(), true);
        live.host.container().overrideFamily(
            tenderWorkflowProvider, state::FutureProviderFamily<TenderWorkflow, QString>(
                                        [release](state::Ref &, QString) -> QCoro::Task<TenderWorkflow> {
                                            // Each pause hands control back to the event loop, so
                                            // the page goes on working and first shows the rows
                                            // without a stored workflow.
                                            while (!*release)
                                                co_await async::delay(std::chrono::milliseconds(5));
                                            // One step is completed and another does not apply;
                                            // both count as ready, which takes the text from 0 to
                                            // 2 of 4.
                                            co_return TenderWorkflow::fromJson(QJsonObject{
                                                {"step:isv:status", "completed"}, {"step:programme:status", "na"}});
                                        },
                                        state::Lifetime::AutoDispose));
        live.records->holdReads = false;
        live.settle();
        live.page->selector()->buttons().at(1)->click();
        const auto *readiness = live.page->tenderRows()->findChild<QLabel *>("readiness");
        QVERIFY(readiness);
        QCOMPARE(readiness->text(), QStringLiteral("0 of 4 records ready"));
        *release = true;
        // Polls the label found earlier instead of looking it up again, so the arriving workflow
        // has to update the existing row in place.
        QTRY_COMPARE(readiness->text(), QStringLiteral("2 of 4 records ready"));
    }

    void membersWithoutTheRightAreRefused() {
        LivePage live;
        live.viewer = member(QStringLiteral("m-2"), QStringLiteral("Sid Site"), CompanyRole::user);
        // Changing the viewer alone is not noticed; invalidating the provider makes it read the
        // member again, and the page must then refuse access although it is already open.
        live.host.container().invalidate(currentWorkspaceMemberProvider);
        QTRY_COMPARE(live.page->shownBody(), QStringLiteral("refused"));
        QCOMPARE(live.page->returnToDashboardButton()->text(), QStringLiteral("Return to dashboard"));
        const auto titles = live.page->findChildren<QLabel *>("portalTitle");
        // More than one title label may exist in the page, so it is enough that one visible label
        // has the refusal text. isVisible() also requires its parents to be shown.
        QVERIFY(std::any_of(titles.cbegin(), titles.cend(), [](const QLabel *label) {
            return label->isVisible() && label->text() == QLatin1String("Preconstruction access required");
        }));
    }

    void aFailedSaveKeepsTheHeldTender() {
        LivePage live;
        live.settle();
        TenderRecord held = live.state().liveTenders.first();
        // Differs from the held record in its status alone, so the checks below can tell the old
        // record from the new one.
        TenderRecord changed = copyWith(held, TenderChanges{.status = TenderWorkStatus::internalReview});
        live.records->failUpdate = true;
        QStringList messages;
        QObject::connect(live.page->controller(), &PipelineController::message, live.page,
                         [&messages](const QString &text) { messages << text; });
        // A refused save is reported as false together with a message, not as an exception out of
        // the task.
        QCOMPARE(async::waitForTask(live.page->controller()->saveTenderUpdate(
                     changed, QJsonObject{{"status", "internal_review"}}, "workflow_stage_changed", "Moved")),
                 false);
        // Compares the whole record, so no part of the change may remain after the failure.
        QCOMPARE(live.state().liveTenders.first(), held);
        QCOMPARE(messages,
                 QStringList{"The change could not be saved to the live pre-construction record. Please retry."});

        live.records->failUpdate = false;
        // The same call with the same arguments now succeeds: the earlier failure must leave
        // nothing behind that blocks a retry.
        QVERIFY(async::waitForTask(live.page->controller()->saveTenderUpdate(
            changed, QJsonObject{{"status", "internal_review"}}, "workflow_stage_changed", "Moved")));
        QCOMPARE(live.state().liveTenders.first().status, TenderWorkStatus::internalReview);
        // The stored update holds exactly the fields passed in, not the whole changed record.
        QCOMPARE(live.records->updates.last(), (QJsonObject{{"status", "internal_review"}}));
    }
};

} // namespace

// The test class is declared in this source file, so the generated meta-object code has to be
// included after it; without that include the Q_OBJECT class would not link.
PELLORIN_TEST_MAIN(TestIntelligencePage)
#include "test_intelligence_page.moc"
