// Change Control offscreen: the list built from the statement lines and the site notes, its totals,
// statement filter, search and groups, the reading of the lines again, and the ways a user gets
// there (the hub's card, a commercial client submission).

#include "features/site/domain/change_control.h"
#include "features/site/presentation/change_control_screen.h"
#include "features/site/presentation/site_pages.h"
#include "features/site/presentation/site_project_hub.h"
#include "features/site/presentation/site_screens.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "core/session/current_member.h"
#include "site_fakes.h"

#include "async/wait_for.h"
#include "core/theme/site_palette.h"
#include "shared/kit/form_fields.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "event_turns.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"

namespace {
namespace changecontroltest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using site::ChangeControlView;
using site::MobileVariationStatus;

// What the fake read answers: the statuses of `document`, or a failure; each read is counted.
struct LinesState {
    // Looked at on each read, so a test can swap it between two reads to play a change made
    // elsewhere.
    QJsonObject document;
    bool fail = false;
    int reads = 0;
    // The titles of the variations the editor was asked to open, in order.
    QList<QString> opened;
    // What the editor reports on closing; true stands for a saved change.
    bool editorAnswer = false;
};

QCoro::Task<QList<MobileVariationStatus>> fakeRead(std::shared_ptr<LinesState> state) {
    // Counted before the failure check, so a failed read counts as well.
    ++state->reads;
    if (state->fail) {
        throw std::runtime_error("no connection");
    }
    // Goes through the program's own conversion of a stored document, so these tests cover how the
    // lines are read as well as how they are shown.
    co_return site::variationStatusesOfDocument(StoredCommercialDocument::ofJson(state->document));
}

// Opens no window and answers at once, so a test can follow a row click to its end without a
// dialog.
QCoro::Task<bool> fakeEditor(std::shared_ptr<LinesState> state, MobileVariationStatus status) {
    state->opened.append(status.title);
    co_return state->editorAnswer;
}

// Text that does not parse gives an empty object and no error, so a slip in a test's JSON shows up
// as missing variations.
QJsonObject documentOf(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A record as the site notes hold it: id "n1" gets the reference "SN-n1".
ProjectActionItem siteVariation(const QString &id, const QString &title, const QString &statement) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = QStringLiteral("p1");
    record.category = QStringLiteral("Variation");
    record.title = title;
    record.reference = QStringLiteral("SN-") + id;
    record.raisedBy = QStringLiteral("Rita Requester");
    // The statement travels as a tag, for example "financial-statement:loi-works"; an empty
    // argument leaves the record without a statement tag.
    if (!statement.isEmpty()) {
        record.tags = {QStringLiteral("financial-statement:") + statement};
    }
    return record;
}

// Members are destroyed in reverse order, so the window, and the screen it owns, goes before the
// container it is attached to. Keep the container declared first.
struct ScreenFixture {
    AppContainer container;
    QWidget window;
    std::shared_ptr<LinesState> state = std::make_shared<LinesState>();
    // Set by open() and owned by the window through its layout; the helpers below use it without a
    // check, so open() has to come first.
    MobileVariationStatusScreen *screen = nullptr;

    ScreenFixture() {
        // Before `::` only namespaces and types are looked up, so `state::` is the namespace here
        // even though the fixture has a member called state.
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(390, 844);
    }
    // Shows the screen over the fake read, then hands it the records. Set up `state` before
    // calling this, because the first read takes place in here.
    MobileVariationStatusScreen *open(const QList<ProjectActionItem> &records = {}) {
        ChangeControlServices services;
        // Captures the shared pointer and not the fixture, so a read that finishes late still has
        // its LinesState.
        services.loadStatuses = [s = state](QString) { return fakeRead(s); };
        services.openEditor = [s = state](QWidget *, Project, MobileVariationStatus status) {
            return fakeEditor(s, std::move(status));
        };
        SiteScreenContext context;
        context.project.id = QStringLiteral("p1");
        context.project.projectName = QStringLiteral("Clinic");
        screen = new MobileVariationStatusScreen(context, services);
        window.layout()->addWidget(screen);
        window.show();
        // Lets the screen's first read run before the records come, so the statement lines and the
        // site notes arrive one after the other.
        runQueuedWork();
        // Given as loaded data: the default empty list means that there are no site notes, not
        // that they are still on their way.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        return screen;
    }
    // Widgets a layout gains while it is shown appear on the next turn of the event loop.
    QStringList shownTexts(const QString &name) const {
        runQueuedWork();
        QStringList texts;
        for (const QLabel *label : screen->findChildren<QLabel *>(name)) {
            // Asks whether the label or a parent below the screen is hidden, so text left in a
            // hidden part does not count as shown.
            if (label->isVisibleTo(screen)) {
                texts << label->text();
            }
        }
        return texts;
    }
    // Answers the first visible match or nullptr, so the tests use it to check that something is
    // absent as well as that it is there.
    QWidget *shown(const QString &name) const {
        runQueuedWork();
        for (QWidget *widget : screen->findChildren<QWidget *>(name)) {
            if (widget->isVisibleTo(screen)) {
                return widget;
            }
        }
        return nullptr;
    }
    // Gives the row titles in the order found. The list is empty both for a group that is not
    // shown and for one without rows; use shown() to tell these apart.
    QStringList titlesIn(const QString &group) const {
        QStringList titles;
        if (QWidget *card = shown(QStringLiteral("variationGroup-") + group)) {
            for (const QLabel *label : card->findChildren<QLabel *>(QStringLiteral("variationRowTitle"))) {
                titles << label->text();
            }
        }
        return titles;
    }
    // The order is total, approved, pending, not required; the expected lists in the tests follow
    // it.
    QList<int> counts() const {
        return {screen->view().total, screen->view().approved, screen->view().pending, screen->view().notRequired};
    }
};

// Three lines that land in three different groups. Door is approved, Gate has only a client
// status, which is a rejection, and Ramp is not required. Door and Gate belong to loi-works and
// Ramp to main-works, so the whole list counts 3, 1, 1, 1 and main-works alone 1, 0, 0, 1.
const char *twoStatements = R"({
    "financial_statements":[{"id":"loi-works","name":"Letter works"},{"id":"main-works","name":"Main works"}],
    "variations":[
      {"description":"Door","bq_ref":"VAR-2","status":"Approved","financial_statement_id":"loi-works",
       "client_comment":"Priced by Cleo"},
      {"description":"Gate","bq_ref":"VAR-10","client_status":"Rejected","financial_statement_id":"loi-works",
       "requested_by":"Bob Builder"},
      {"description":"Ramp","status":"Not required","financial_statement_id":"main-works"}]})";

// Tests on the fake read build their own fixture, so counts such as `reads` start from zero in
// each of them.
class TestChangeControlScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingRecordedShowsTheMessageAndZeros() {
        ScreenFixture fixture;
        fixture.open();
        // Checked first, so that the zeros below are the result of a finished read and not the
        // state before it.
        QVERIFY(!fixture.screen->reading());
        QCOMPARE(fixture.counts(), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(fixture.shownTexts(QStringLiteral("changeControlMessageText")),
                 QStringList{"No variations are currently recorded. Add a variation through Site Notes and it will "
                             "appear here for approval review."});
        QVERIFY(!fixture.shown(QStringLiteral("statementFilter")));
    }

    void linesAndNotesAreGroupedAndCounted() {
        ScreenFixture fixture;
        fixture.state->document = documentOf(twoStatements);
        // The note joins the three lines, making 4: Door approved, Kerb and Gate pending, Ramp not
        // required.
        fixture.open({siteVariation(QStringLiteral("n1"), QStringLiteral("Kerb"), QStringLiteral("loi-works"))});
        // A rejection waits under review and counts as pending.
        QCOMPARE(fixture.counts(), (QList<int>{4, 1, 2, 1}));
        QCOMPARE(fixture.titlesIn(QStringLiteral("Approved")), QStringList{"Door"});
        // The order is checked too: Kerb, from the site notes, stands ahead of Gate, from the
        // statement lines.
        QCOMPARE(fixture.titlesIn(QStringLiteral("Pending / review")), (QStringList{"Kerb", "Gate"}));
        QCOMPARE(fixture.titlesIn(QStringLiteral("Not required / do not proceed")), QStringList{"Ramp"});
        QCOMPARE(fixture.shownTexts(QStringLiteral("variationRowComment")), QStringList{"QS comment: Priced by Cleo"});
        QVERIFY(fixture.shown(QStringLiteral("statementFilter")));
        QStringList chips;
        for (const QPushButton *chip : fixture.screen->findChildren<QPushButton *>(QStringLiteral("statementChip"))) {
            // A star marks the checked chip, so one comparison covers the names, their order and
            // the choice; "All*" means that nothing is filtered at the start.
            chips << chip->text() + (chip->isChecked() ? QStringLiteral("*") : QString());
        }
        QCOMPARE(chips, (QStringList{"All*", "Letter works", "Main works"}));
    }

    void theNotRequiredGroupShowsOnlyWithMembers() {
        ScreenFixture fixture;
        fixture.state->document = documentOf(R"({"variations":[{"description":"Door","status":"Approved"}]})");
        fixture.open();
        QVERIFY(fixture.shown(QStringLiteral("variationGroup-Approved")));
        // The pending group has no members here and is shown all the same, with a message in place
        // of rows; only the not required group hides when empty.
        QVERIFY(fixture.shown(QStringLiteral("variationGroup-Pending / review")));
        QVERIFY(!fixture.shown(QStringLiteral("variationGroup-Not required / do not proceed")));
        QCOMPARE(fixture.shownTexts(QString()).contains(QStringLiteral("No pending variations found.")), true);
    }

    void oneStatementShowsNoFilter() {
        ScreenFixture fixture;
        fixture.state->document =
            documentOf(R"({"variations":[{"description":"Door","financial_statement_id":"loi-works"},
                                                               {"description":"Gate","financial_statement_id":"loi-works"}]})");
        fixture.open();
        QVERIFY(!fixture.shown(QStringLiteral("statementFilter")));
    }

    void aChosenStatementStaysAcrossRefreshes() {
        ScreenFixture fixture;
        fixture.state->document = documentOf(twoStatements);
        fixture.open();
        fixture.screen->selectStatement(QStringLiteral("main-works"));
        // Choosing a statement narrows the totals as well, unlike a search: of the three lines
        // only Ramp is left.
        QCOMPARE(fixture.counts(), (QList<int>{1, 0, 0, 1}));
        // Main works' line goes; the refreshed list names one statement, so the filter hides.
        fixture.state->document =
            documentOf(R"({"variations":[{"description":"Door","financial_statement_id":"loi-works"}]})");
        // Waits for the read to end, so the checks below see the new document.
        async::waitForTask(fixture.screen->refresh());
        runQueuedWork();
        // One read from opening and one from the refresh; choosing a statement reads nothing.
        QCOMPARE(fixture.state->reads, 2);
        QCOMPARE(fixture.screen->selectedStatement(), std::optional<QString>(QStringLiteral("main-works")));
        QVERIFY(!fixture.shown(QStringLiteral("statementFilter")));
        // Door is in the new document but belongs to loi-works. The choice does not fall back to
        // all statements, so the list is empty and says why.
        QCOMPARE(fixture.screen->view().body, ChangeControlView::Body::noStatementVariations);
        QCOMPARE(fixture.shownTexts(QStringLiteral("changeControlMessageText")),
                 QStringList{"No variations are currently assigned to this financial statement."});
    }

    // Each row searches the three lines of twoStatements and names the titles that should remain.
    void theSearchLooksAtListedFieldsAndTheRequester_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // The spaces around the text and the difference in case from "Bob Builder" must not
        // matter.
        QTest::newRow("requester") << " bob builder " << QStringList{"Gate"};
        // Finds VAR-2 alone; Gate's VAR-10 does not contain the text.
        QTest::newRow("reference") << "var-2" << QStringList{"Door"};
        QTest::newRow("status") << "not required" << QStringList{"Ramp"};
        // This text and "cleo" both stand in the document, as a statement's name and in Door's
        // client comment, yet must find nothing.
        QTest::newRow("statement name is not searched") << "letter works" << QStringList{};
        QTest::newRow("comment is not searched") << "cleo" << QStringList{};
    }
    void theSearchLooksAtListedFieldsAndTheRequester() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        ScreenFixture fixture;
        fixture.state->document = documentOf(twoStatements);
        fixture.open();
        // No turn of the event loop comes between setting the text and reading the view, so the
        // view has to follow the field at once.
        fixture.screen->searchField()->setText(query);
        const ChangeControlView &view = fixture.screen->view();
        QStringList titles;
        // Gathers what is left in all three groups; as each query finds one line at most, the
        // order of the groups does not affect the comparison.
        for (const QList<MobileVariationStatus> *group :
             {&view.approvedGroup, &view.pendingGroup, &view.notRequiredGroup}) {
            for (const MobileVariationStatus &status : *group) {
                titles << status.title;
            }
        }
        QCOMPARE(titles, found);
        // The totals are those before the search.
        QCOMPARE(fixture.counts(), (QList<int>{3, 1, 1, 1}));
        if (found.isEmpty()) {
            QCOMPARE(fixture.shownTexts(QStringLiteral("changeControlMessageText")),
                     QStringList{"No variations match that search."});
        }
        QVERIFY(fixture.shown(QStringLiteral("variationSearchClear")));
        qobject_cast<QAbstractButton *>(fixture.shown(QStringLiteral("variationSearchClear")))->click();
        QCOMPARE(fixture.screen->searchField()->text(), QString());
        // Gate is back in the pending group, which shows that clearing the field also undid the
        // filtering.
        QCOMPARE(fixture.screen->view().pendingGroup.size(), 1);
    }

    void aFailedReadListsTheSiteNotes() {
        ScreenFixture fixture;
        fixture.state->document = documentOf(twoStatements);
        // The document still holds three lines, so the total of 1 below shows that none of them
        // got through and that the note is listed without them.
        fixture.state->fail = true;
        fixture.open({siteVariation(QStringLiteral("n1"), QStringLiteral("Kerb"), QString())});
        QCOMPARE(fixture.counts(), (QList<int>{1, 0, 1, 0}));
        QCOMPARE(fixture.titlesIn(QStringLiteral("Pending / review")), QStringList{"Kerb"});
    }

    void anEditorThatSavedReadsTheLinesAgain_data() {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("reads");
        // Opening the screen reads once; a saved change adds a second read, while an editor closed
        // unchanged leaves it at one.
        QTest::newRow("saved") << true << 2;
        QTest::newRow("closed unchanged") << false << 1;
    }
    void anEditorThatSavedReadsTheLinesAgain() {
        QFETCH(bool, saved);
        QFETCH(int, reads);
        ScreenFixture fixture;
        fixture.state->document = documentOf(twoStatements);
        fixture.state->editorAnswer = saved;
        fixture.open();
        // The first row found is Door, as the approved group comes first; the title recorded below
        // relies on that.
        QWidget *row = fixture.shown(QStringLiteral("variationRow"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
        // The editor's answer, and the read that may follow it, come after the click has returned,
        // so the counts are checked only after this.
        runQueuedWork();
        QCOMPARE(fixture.state->opened, QList<QString>{"Door"});
        QCOMPARE(fixture.state->reads, reads);
    }

    // Covers the choice of colour role by status text alone, with no screen.
    void statusColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("role");
        QTest::newRow("approved") << "Approved" << siteRole::success;
        QTest::newRow("not required") << "Not required" << siteRole::urgent;
        // Shares the colour of a line that is not required, although the list counts a rejection
        // as pending.
        QTest::newRow("rejected") << "Rejected" << siteRole::urgent;
        QTest::newRow("breakdown") << "Breakdown requested" << siteRole::pending;
        QTest::newRow("information") << "More information" << siteRole::pending;
        QTest::newRow("pending") << "Pending" << siteRole::pending;
        // A status that none of the other rows name gets the information role.
        QTest::newRow("other") << "Withdrawn" << siteRole::information;
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(QRgb, role);
        QCOMPARE(site::variationStatusColourRole(status), role);
    }

    // The hub's "Change Control" card and a commercial client submission both open the screen.
    void theHubCardOpensChangeControl() {
        registerSitePages();
        AppContainer container;
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        std::optional<site::SiteScreen> opened;
        SiteHubContext hub;
        hub.project.id = QStringLiteral("p1");
        hub.project.projectName = QStringLiteral("Clinic");
        // The hub only reports which screen was chosen; the test builds that screen itself further
        // down.
        hub.onOpen = [&opened](site::SiteScreen screen) { opened = screen; };
        QWidget *hubWidget = buildSiteProjectHub(hub);
        layout->addWidget(hubWidget);
        window.resize(390, 844);
        window.show();
        runQueuedWork();
        auto *card = hubWidget->findChild<QAbstractButton *>(QStringLiteral("mobile-workflow-Change Control"));
        QVERIFY(card);
        card->click();
        // Still empty if the card reported nothing. QCOMPARE leaves the test on a mismatch, so
        // `*opened` below has a value.
        QCOMPARE(opened, std::optional<site::SiteScreen>(site::SiteScreen::variations));

        SiteScreenContext context;
        context.project = hub.project;
        QWidget *screen = buildSiteScreen(*opened, context);
        layout->addWidget(screen);
        runQueuedWork();
        QVERIFY(qobject_cast<MobileVariationStatusScreen *>(screen));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("siteScreenStandIn")));
    }

    // Through the app's composition: a row opens the status editor, whose pricer buttons open the
    // pricing sheet and the removal question.
    void aRowOpensTheEditorAndItsPricerActions() {
        registerSitePages();
        AppContainer container;
        // Replaces the signed-in member with one in workspace w1, the same as the project's below,
        // and with the qs role.
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.workspaceId = QStringLiteral("w1");
                                           member.accessRole = AccessRole::qs;
                                           co_return member;
                                       },
                                       state::Lifetime::AutoDispose));
        // Declared after the container, so it is destroyed first, as in the fixture.
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        SiteScreenContext context;
        context.project.id = QStringLiteral("p1");
        context.project.workspaceId = QStringLiteral("w1");
        context.project.projectName = QStringLiteral("Clinic");
        QWidget *built = buildSiteScreen(site::SiteScreen::variations, context);
        layout->addWidget(built);
        window.resize(390, 844);
        window.show();
        auto *screen = qobject_cast<MobileVariationStatusScreen *>(built);
        QVERIFY(screen);
        // This screen has the services of the app's composition and not the fake read, so the test
        // waits for the read to end instead of running a fixed number of turns.
        QTRY_VERIFY(!screen->reading());
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(
            {siteVariation(QStringLiteral("n1"), QStringLiteral("Kerb"), QString())}));
        runQueuedWork();
        QWidget *row = screen->findChild<QWidget *>(QStringLiteral("variationRow"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
        // The editor opens after the click has returned, so the test waits for the dialog to show
        // up among the top-level windows.
        QTRY_VERIFY(openDialog(QStringLiteral("variationStatusSheet")));
        QDialog *sheet = openDialog(QStringLiteral("variationStatusSheet"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("mobileSheetTitle"))->text(),
                 QStringLiteral("Variation Status"));
        // Waited for as well, since the button need not be there yet when the sheet first shows.
        QTRY_VERIFY(sheet->findChild<QAbstractButton *>(QStringLiteral("variationDeleteButton")));
        sheet->findChild<QAbstractButton *>(QStringLiteral("variationDeleteButton"))->click();
        QTRY_VERIFY(openDialog(QStringLiteral("deleteVariationQuestion")));
        // Cancelling keeps the variation and leaves the editor open, which the pricing step below
        // needs.
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("deleteVariationQuestion")), QStringLiteral("Cancel")));
        runQueuedWork();
        sheet->findChild<QAbstractButton *>(QStringLiteral("variationPriceButton"))->click();
        QTRY_VERIFY(openDialog(QStringLiteral("variationPricing")));
        QDialog *pricing = openDialog(QStringLiteral("variationPricing"));
        auto *pricingSheet = pricing->findChild<MobileVariationPricingSheet *>();
        // The sheet has to finish its own work before it is closed; rejecting it earlier would
        // test a different path.
        QTRY_VERIFY(!pricingSheet->busy());
        pricing->reject();
        // The pricing sheet closed: the editor closes answering true, and the lines are read again.
        QTRY_VERIFY(!openDialog(QStringLiteral("variationStatusSheet")));
        // Lets the work queued by the closing editor run while the window and container still
        // exist.
        runQueuedWork();
    }
};

} // namespace changecontroltest

using changecontroltest::TestChangeControlScreen;

} // namespace

// The class carries Q_OBJECT and is declared in a .cpp, so the moc output has to be included
// below; without it the class has no meta-object and the program does not link.
PELLORIN_TEST_MAIN(TestChangeControlScreen)
#include "test_change_control_screen.moc"
