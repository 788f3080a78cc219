// The live period's risks and opportunities panel and cost reconciliation panel: their figures,
// summary lines, tiles and posting histories, what their controls call, and the risk dialog with the
// page state's edit of an entry.

#include "async/wait_for.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"
#include "features/cvr/presentation/cvr_page/cvr_panel_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_risk_dialog.h"
#include "features/cvr/presentation/cvr_page/cvr_summary_panels.h"
#include "features/cvr/presentation/cvr_page/cvr_transfer_dialogs.h"

#include "test_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Ids are passed in so that tests can name lines in postings. The section is fixed, which is why
// the posting dialog lists these lines as "Materials · Bricks". Budgets stay at their defaults.
CvrCostLine panelLine(const QString &id, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = CvrSection::materials;
    line.description = description;
    return line;
}

// The value is passed as a positive amount for both types; the sign shown in the panel comes from
// the type. No id is set here, so tests read it from the entry when they need to refer to it.
CvrRiskOpportunity panelEntry(CvrRiskOpportunityType type, double value, const QString &notes = QString()) {
    CvrRiskOpportunity entry;
    entry.type = type;
    entry.description = type == CvrRiskOpportunityType::risk ? QStringLiteral("Delay") : QStringLiteral("Saving");
    entry.value = value;
    entry.notes = notes;
    return entry;
}

// The day in March 2026 decides the order in newest-first lists. Noon keeps the posting well away
// from midnight, so the calendar day read back is the one given.
CvrTransfer panelTransfer(const QString &from, const QString &to, double amount, const QString &note, int day) {
    CvrTransfer transfer;
    transfer.fromLineId = from;
    transfer.toLineId = to;
    transfer.amount = amount;
    transfer.note = note;
    transfer.createdAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(12, 0)));
    return transfer;
}

// Joins label and amount for each box in order, so that one list comparison checks wording,
// figures and sequence together.
QStringList boxTexts(const QList<CvrTotalBox> &boxes) {
    QStringList texts;
    for (const CvrTotalBox &box : boxes) {
        texts << box.label + QStringLiteral(" ") + box.text;
    }
    return texts;
}

// Drops the callback it is given and never reports itself active, so no delayed save runs during a
// test and edits stay in the page state's memory.
class PanelsClock : public async::SaveTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()>) override { }
    void cancel() override { }
    bool isActive() const override { return false; }
};

// Adds nothing to the base feed; the store below has to return some feed object when the page
// state starts watching its document.
class PanelsNoFeed : public CommercialRowsFeed { };

// A loaded page state over `record` whose risk dialog answers `answer` and records what it was asked.
struct PanelsPage {
    // Set this before open(), which copies it into the payload. Later edits are made in the page
    // state, so read state->record() afterwards and not this member.
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    // Read each time the dialog is asked, so a test may change it between two edits. Left empty,
    // it acts as a cancelled dialog.
    std::optional<CvrRiskOpportunityForm> answer;
    // One element per ask, in order; an empty one means the dialog was opened for a new entry.
    QList<std::optional<CvrRiskOpportunity>> asked;
    // What the posting dialog answers, from the form it was given; none cancels.
    std::function<std::optional<CvrPostingForm>(const CvrPostingForm &)> posting;
    QStringList messages;
    // Declared last so that it is destroyed first: the dialogs and the message connection given to
    // it point back at this struct. For the same reason the struct must stay where it is once
    // open() has run.
    std::unique_ptr<CvrPageState> state;

    // Builds the store, the dialogs and the page state, hands over member and project, and returns
    // once the page is loaded. Every store call answers from memory, so nothing is read from or
    // written to a real service.
    void open() {
        CvrProjectPayload payload{
            StoredCommercialDocument::ofJson(
                QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main"}}}}}),
            {record}};
        CvrPageStore store;
        // The payload is captured by value, so a load that runs after this function has returned
        // does not refer to a dead local.
        store.loadPayload = [payload](QString) -> QCoro::Task<CvrProjectPayload> { co_return payload; };
        // Succeeds without keeping anything. Tests therefore judge edits by the state's record and
        // its revision, not by what was saved.
        store.saveRecord = [](QString, CvrRecord &) -> QCoro::Task<> { co_return; };
        store.closePeriod = [](QString, CvrRecord r, CvrPeriodSnapshot, QDate) -> QCoro::Task<CvrRecord> {
            co_return r;
        };
        store.loadProgrammeState = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        store.loadLabourModel = [](QString id) -> QCoro::Task<ProjectLabourModel> {
            ProjectLabourModel model;
            model.projectId = id;
            co_return model;
        };
        // The change callback is ignored, so no outside change can replace the record in the
        // middle of a test.
        store.watchDocument = [](QString, std::function<void(std::optional<QString>)>) {
            return std::unique_ptr<CommercialRowsFeed>(std::make_unique<PanelsNoFeed>());
        };
        CvrPageDialogs dialogs;
        // The entry is noted before the answer is given, so an ask is recorded even when it is
        // then cancelled. The suggested type is not recorded.
        dialogs.riskOpportunity = [this](std::optional<CvrRiskOpportunity> existing,
                                         CvrRiskOpportunityType) -> QCoro::Task<std::optional<CvrRiskOpportunityForm>> {
            asked.append(existing);
            // Returning it as const makes a copy, so the same answer is still there for the next
            // ask.
            co_return std::as_const(answer);
        };
        dialogs.posting = [this](CvrPostingKind, CvrRecord, CvrPostingForm form,
                                 bool) -> QCoro::Task<std::optional<CvrPostingForm>> {
            // Calling an empty std::function throws, so a test that sets no posting gets a cancel
            // instead.
            co_return posting ? posting(form) : std::nullopt;
        };
        CvrPageState::Options options;
        options.projectId = QStringLiteral("p-panels");
        state = std::make_unique<CvrPageState>(options, store, dialogs, std::make_unique<PanelsClock>());
        // The member arrives as finished loading with nobody in it; the project follows below in
        // the same finished form.
        state->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt));
        Project project;
        project.id = QStringLiteral("p-panels");
        project.projectName = QStringLiteral("Quay");
        state->setProject(pellorin::state::AsyncValue<Project>::data(project));
        // Loading goes through coroutines, so the body kind is polled while events run. Tests may
        // read state->record() after this point.
        QTRY_VERIFY(state->bodyKind() == CvrPageBodyKind::loaded);
        // Connected only after loading, so messages shown while the page loads are not collected.
        // The state is also the context object, which ends the connection along with it.
        QObject::connect(state.get(), &CvrPageState::messageShown, state.get(),
                         [this](const QString &message) { messages.append(message); });
    }
};

// Three lines "a", "b" and "c" with a budget of 1000 each: the first two fill a new posting, and
// the third lets a posting be moved to another pair. Forecasts are not set here, so a figure found
// there later comes from a posting.
CvrRecord panelPostingRecord() {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    record.lines = {panelLine("a", "Bricks"), panelLine("b", "Blocks"), panelLine("c", "Roof")};
    for (CvrCostLine &line : record.lines) {
        line.originalBudget = 1000;
    }
    return record;
}

// Searches all descendants for an exact caption and returns the first match. It gives null when
// there is none, which some tests use to check that a button has gone.
QPushButton *panelButton(QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// Figures, histories and form reading are tested on plain records and functions. Panels are
// refreshed by hand with a record and callbacks, then searched by object name and clicked. Dialogs
// are started as tasks, operated while they wait, and awaited at the end. Tests that need the page
// state go through PanelsPage, where the revision shows whether an edit was recorded.
class TestCvrPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void riskTotalsAgainstTheForecast_data() {
        QTest::addColumn<QList<double>>("risks");
        QTest::addColumn<QList<double>>("opportunities");
        QTest::addColumn<double>("forecastProfit");
        QTest::addColumn<double>("agreedValue");
        // Listed in box order; the test relies on net difference at index 3, potential profit at 4
        // and potential margin at 5.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("netColour");       // CvrTotalBox::Colour
        QTest::addColumn<int>("potentialColour"); // both emphasised boxes
        const int good = int(CvrTotalBox::Colour::good);
        const int bad = int(CvrTotalBox::Colour::bad);
        // 10,000 less 3,000 plus 1,000 leaves 8,000, which is 8.0% of 100,000. The net of -2,000
        // is red while the potential profit stays green, so the two colours are decided
        // separately.
        QTest::newRow("risks outweigh opportunities")
            << QList<double>{2000, 1000} << QList<double>{1000} << 10000.0 << 100000.0
            << QStringList{"Forecast profit £10,000.00", "Less risks -£3,000.00",      "Add opportunities +£1,000.00",
                           "Net difference -£2,000.00",  "Potential profit £8,000.00", "Potential margin 8.0%"}
            << bad << good;
        // With nothing registered the net is written "+£0.00" and is green: zero counts as the
        // good side.
        QTest::newRow("nothing registered")
            << QList<double>{} << QList<double>{} << 500.0 << 1000.0
            << QStringList{"Forecast profit £500.00", "Less risks -£0.00",        "Add opportunities +£0.00",
                           "Net difference +£0.00",   "Potential profit £500.00", "Potential margin 50.0%"}
            << good << good;
        // An agreed value of zero would make the margin a division by zero; 0.0% is expected
        // instead, even with a profit of 250.
        QTest::newRow("no agreed value gives no margin")
            << QList<double>{} << QList<double>{250} << 0.0 << 0.0
            << QStringList{"Forecast profit £0.00",   "Less risks -£0.00",        "Add opportunities +£250.00",
                           "Net difference +£250.00", "Potential profit £250.00", "Potential margin 0.0%"}
            << good << good;
        // The boundary for the potential colour: 400 less 400 is exactly zero and still good,
        // although the net of -400 is bad.
        QTest::newRow("potential profit of exactly zero stays green")
            << QList<double>{400} << QList<double>{} << 400.0 << 1000.0
            << QStringList{"Forecast profit £400.00", "Less risks -£400.00",    "Add opportunities +£0.00",
                           "Net difference -£400.00", "Potential profit £0.00", "Potential margin 0.0%"}
            << bad << good;
        // One penny past the boundary. The margin is -0.01 of 1,000, or -0.001%, which rounds to
        // one decimal but keeps its sign as "-0.0%".
        QTest::newRow("negative potential profit is red")
            << QList<double>{400.01} << QList<double>{} << 400.0 << 1000.0
            << QStringList{"Forecast profit £400.00", "Less risks -£400.01",     "Add opportunities +£0.00",
                           "Net difference -£400.01", "Potential profit -£0.01", "Potential margin -0.0%"}
            << bad << bad;
    }
    void riskTotalsAgainstTheForecast() {
        QFETCH(QList<double>, risks);
        QFETCH(QList<double>, opportunities);
        QFETCH(double, forecastProfit);
        QFETCH(double, agreedValue);
        QFETCH(QStringList, texts);
        QFETCH(int, netColour);
        QFETCH(int, potentialColour);
        CvrRecord record;
        for (double value : risks) {
            record.risksAndOpportunities.append(panelEntry(CvrRiskOpportunityType::risk, value));
        }
        for (double value : opportunities) {
            record.risksAndOpportunities.append(panelEntry(CvrRiskOpportunityType::opportunity, value));
        }
        // Totals are worked out from the record first and turned into boxes second, so a wrong
        // text can come from either step.
        const QList<CvrTotalBox> boxes = cvrRiskTotalBoxes(cvrRiskTotals(record, forecastProfit, agreedValue));
        QCOMPARE(boxTexts(boxes), texts);
        QCOMPARE(int(boxes.at(3).colour), netColour);
        QCOMPARE(int(boxes.at(4).colour), potentialColour);
        QCOMPARE(int(boxes.at(5).colour), potentialColour);
        // Emphasis belongs to the two potential boxes and must not spread to the net difference
        // before them.
        QVERIFY(boxes.at(4).emphasised && boxes.at(5).emphasised && !boxes.at(3).emphasised);
    }

    // Collapsed, the panel reads its count and totals; expanded, its rows, empty text and controls.
    void riskPanelShowsAndCallsBack() {
        CvrRecord record;
        int toggles = 0;
        QStringList edited;
        QStringList removed;
        CvrRiskPanelActions actions;
        // The callbacks write to locals by reference, so these are declared before the panel and
        // outlive it.
        actions.toggle = [&] { ++toggles; };
        actions.edit = [&](const QString &id) { edited << id; };
        actions.remove = [&](const QString &id) { removed << id; };
        CvrRiskOpportunityPanel panel(actions);
        panel.resize(1200, 600);
        panel.refresh(record, 0, 0, false);
        QCOMPARE(panel.summaryText(), QStringLiteral("0 items · risk £0.00 · opportunity £0.00"));
        // A collapsed panel has no body widget at all, as opposed to a hidden one.
        QVERIFY(!panel.findChild<QWidget *>("cvrRisksBody"));
        record.risksAndOpportunities.append(panelEntry(CvrRiskOpportunityType::risk, 1234.5));
        panel.refresh(record, 0, 0, false);
        // One entry reads "1 item", while none and two use the plural. The collapsed line shows
        // plain totals, without the signs used in the rows.
        QCOMPARE(panel.summaryText(), QStringLiteral("1 item · risk £1,234.50 · opportunity £0.00"));
        record.risksAndOpportunities.append(panelEntry(CvrRiskOpportunityType::opportunity, 10, "Early order"));
        panel.refresh(record, 0, 0, false);
        QCOMPARE(panel.summaryText(), QStringLiteral("2 items · risk £1,234.50 · opportunity £10.00"));

        panel.refresh(record, 100, 1000, true);
        QVERIFY(panelButton(&panel, "Add risk"));
        QVERIFY(panelButton(&panel, "Collapse"));
        QStringList impacts;
        for (QLabel *label : panel.findChildren<QLabel *>("cvrRiskImpact")) {
            impacts << label->text();
        }
        // Both entries hold positive values; the risk is shown as a deduction and the opportunity
        // as an addition.
        QCOMPARE(impacts, (QStringList{"-£1,234.50", "+£10.00"}));
        QStringList notes;
        for (QLabel *label : panel.findChildren<QLabel *>("cvrRiskNotes")) {
            notes << label->text();
        }
        // Empty notes are shown as a dash, so the label exists for every row and the two lists
        // stay in step.
        QCOMPARE(notes, (QStringList{"—", "Early order"}));
        QCOMPARE(panel.totalBoxes().size(), 6);
        // Edit is pressed on the second row and delete on the first, so a button bound to the
        // wrong row would report the wrong id.
        panel.findChildren<QToolButton *>("cvrEditRisk").at(1)->click();
        panel.findChildren<QToolButton *>("cvrDeleteRisk").at(0)->click();
        panelButton(&panel, "Collapse")->click();
        QCOMPARE(edited, QStringList{record.risksAndOpportunities.at(1).id});
        QCOMPARE(removed, QStringList{record.risksAndOpportunities.at(0).id});
        QCOMPARE(toggles, 1);

        record.risksAndOpportunities.clear();
        panel.refresh(record, 100, 1000, true);
        // Polled rather than checked once, so that the refreshed body may settle while events run.
        QTRY_VERIFY(panel.findChild<QLabel *>("cvrRisksEmpty"));
        QCOMPARE(panel.findChild<QLabel *>("cvrRisksEmpty")->text(),
                 QStringLiteral("No risks or opportunities have been added."));
        // The earlier rows must be gone, not left standing beside the empty text.
        QVERIFY(panel.findChildren<QLabel *>("cvrRiskImpact").isEmpty());
    }

    // Each change of layout is tested from both sides: 699 and 700, 899 and 900, 1449 and 1450.
    // The lower bound belongs to the wider layout.
    void costTilesPerRowFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::newRow("699") << 699 << 1;
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("899") << 899 << 3;
        QTest::newRow("900") << 900 << 4;
        QTest::newRow("1449") << 1449 << 4;
        QTest::newRow("1450") << 1450 << 6;
    }
    void costTilesPerRowFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, perRow);
        QCOMPARE(cvrCostTilesPerRow(width), perRow);
        // The tiles and their gaps fill the row.
        QCOMPARE(cvrCostTileWidth(width) * perRow + (perRow - 1) * cvrCostTileGap, double(width));
    }

    // Shown in a panel of each width, every tile lies whole inside the grid, side by side and apart,
    // whether the width is just above or below where a row takes more tiles.
    void costTilesFitThePanel_data() {
        QTest::addColumn<int>("panelWidth");
        for (const int width : {640, 760, 960, 1000, 1100, 1200, 1400, 1500, 1520, 1700}) {
            // The row name is built in a temporary string; newRow copies it, so it need not live
            // beyond this statement.
            QTest::newRow(qPrintable(QString::number(width))) << width;
        }
    }
    void costTilesFitThePanel() {
        QFETCH(int, panelWidth);
        CvrCostSummary summary;
        summary.resize(panelWidth, 700);
        // Empty actions are enough, since only the geometry of the tiles is looked at.
        summary.refresh(panelPostingRecord(), true, CvrCostSummaryActions());
        summary.show();
        // Tile positions are settled when the widget is laid out for showing. Read earlier, the
        // geometry could still hold default values.
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        QApplication::processEvents();
        const QList<CvrCostTileView *> tiles = summary.tiles();
        QCOMPARE(tiles.size(), 6);
        // A widget's geometry is relative to its parent, so the tiles can be compared directly
        // with the grid's own rectangle and with one another.
        const QWidget *grid = tiles.first()->parentWidget();
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const QRect tile = tiles.at(i)->geometry();
            QVERIFY2(grid->rect().contains(tile), qPrintable(QStringLiteral("%1 at %2..%3 in a grid %4 wide")
                                                                 .arg(tiles.at(i)->tile().label)
                                                                 .arg(tile.left())
                                                                 .arg(tile.right())
                                                                 .arg(grid->width())));
            // Tiles must also stay wide enough to read; fitting the row by shrinking them below
            // 150 is a failure.
            QVERIFY(tile.width() >= 150);
            // Starting at i + 1 compares each pair once, 15 pairs for the six tiles.
            for (qsizetype j = i + 1; j < tiles.size(); ++j) {
                QVERIFY(!tile.intersects(tiles.at(j)->geometry()));
            }
        }
    }

    void costTilesAndVarianceColour_data() {
        QTest::addColumn<double>("forecast");
        QTest::addColumn<QString>("variance");
        QTest::addColumn<int>("accent");
        // Budget minus forecast: 1,000 against 1,000 gives a variance of zero, which counts as
        // good. The next row is over by the smallest amount that shows, and is bad.
        QTest::newRow("forecast on budget is green") << 1000.0 << "£0.00" << int(CvrCostTile::Accent::good);
        QTest::newRow("a penny over is red") << 1000.01 << "-£0.01" << int(CvrCostTile::Accent::bad);
    }
    void costTilesAndVarianceColour() {
        QFETCH(double, forecast);
        QFETCH(QString, variance);
        QFETCH(int, accent);
        CvrRecord record;
        CvrCostLine line = panelLine("a", "Bricks");
        line.originalBudget = 900;
        line.approvedChanges = 100;
        line.actualCost = 250;
        line.accruedCost = 50;
        // Costs of 250 and accruals of 50 make 300, so this remainder brings the total forecast to
        // the row's figure. For 1,000.01 it is 700.01, against a revised budget of 900 + 100.
        line.forecastToComplete = forecast - 300;
        record.lines = {line};
        const QList<CvrCostTile> tiles = cvrCostTiles(record);
        QStringList shown;
        for (const CvrCostTile &tile : tiles) {
            shown << tile.label + QStringLiteral(" ") + cvrMoney(tile.amount);
        }
        QCOMPARE(shown, (QStringList{"Baseline cost budget £900.00", "Revised cost budget £1,000.00",
                                     "Costs entered £250.00", "Accruals £50.00",
                                     "Cost to complete " + cvrMoney(forecast - 300), "Cost variance " + variance}));
        // The variance is the last tile, and its accent is the one that depends on the row.
        QCOMPARE(int(tiles.last().accent), accent);
        QCOMPARE(cvrCostSummaryLine(record), QStringLiteral("Budget £1,000.00 · costs £250.00 · forecast ") +
                                                 cvrMoney(forecast) + QStringLiteral(" · variance ") + variance);
    }

    // Histories list the newest six, newest first, naming lines that have gone "Removed line".
    void postingHistories() {
        CvrRecord record;
        record.lines = {panelLine("a", "Bricks"), panelLine("b", "Blocks")};
        // Amounts equal the day, so a row's amount tells which transfer it is. Day 7 goes to a
        // line that does not exist and day 6 has a note; the others are plain.
        for (int day = 1; day <= 7; ++day) {
            record.transfers.append(
                panelTransfer("a", day == 7 ? "gone" : "b", day, day == 6 ? "Re-measure" : "", day));
        }
        const QList<CvrPostingRow> rows = cvrBudgetTransferHistory(record);
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.first().text, QStringLiteral("Bricks → Removed line"));
        QCOMPARE(rows.first().posted, QDate(2026, 3, 7));
        QCOMPARE(rows.at(1).text, QStringLiteral("Bricks → Blocks · Re-measure"));
        QCOMPARE(rows.at(2).text, QStringLiteral("Bricks → Blocks"));
        // Seven were posted and six are kept, days 7 down to 2, so the oldest, with an amount of
        // 1, drops out.
        QCOMPARE(rows.last().amount, 2.0);

        CvrContraCharge charge;
        charge.responsibleLineId = "b";
        charge.affectedLineId = "a";
        charge.amount = 75;
        record.contraCharges = {charge};
        // The responsible line is named first and the affected one second. The charge was given no
        // status, so this also fixes pending as the default.
        QCOMPARE(cvrContraChargeHistory(record).first().text, QStringLiteral("Blocks pays Bricks · pending"));
        QVERIFY(cvrContraChargeHistory(record).first().pending);
        // The status is changed directly on the record, which affects the wording only; no line
        // amounts are involved in this check.
        record.contraCharges.first().status = CvrContraChargeStatus::agreed;
        record.contraCharges.first().note = "Damage";
        QCOMPARE(cvrContraChargeHistory(record).first().text, QStringLiteral("Blocks pays Bricks · agreed · Damage"));
        QVERIFY(!cvrContraChargeHistory(record).first().pending);
        // Transfers and contra-charges are present in the record, so an empty result shows that
        // the income history does not pick them up.
        QVERIFY(cvrIncomeTransferHistory(record).isEmpty());
    }

    // The panel: a pending charge offers "Mark agreed" in amber; agreed, it turns green and the action
    // goes. Agreeing through the page state records an edit once.
    void contraChargesAreAgreedFromTheCostSummary() {
        PanelsPage page;
        page.record.lines = {panelLine("a", "Bricks"), panelLine("b", "Blocks")};
        CvrContraCharge charge;
        charge.responsibleLineId = "b";
        charge.affectedLineId = "a";
        charge.amount = 75;
        page.record.contraCharges = {charge};
        page.open();
        CvrPageState *state = page.state.get();
        CvrCostSummary summary;
        summary.resize(1200, 800);
        CvrCostSummaryActions actions;
        // Captures the raw state pointer, which stays valid because the page is declared before
        // the summary and so outlives it.
        actions.agreeContraCharge = [state](const QString &id) { state->agreeContraCharge(id); };
        summary.refresh(*state->record(), false, actions);
        QVERIFY(summary.summaryText().startsWith("Budget £0.00"));
        QVERIFY(!summary.findChild<QWidget *>("cvrCostBody"));
        summary.refresh(*state->record(), true, actions);
        QCOMPARE(summary.tiles().size(), 6);
        auto *row = summary.findChild<QWidget *>("cvrPostingRow");
        QVERIFY(row);
        // The colour is read from the row's "tint" property and compared with the theme's own
        // tone, so a changed palette does not break the test.
        QCOMPARE(row->property("tint").value<QColor>(),
                 PellorinTheme::of(&summary).tone(QStringLiteral("warning")).ink);
        const int revision = state->revision();
        panelButton(&summary, "Mark agreed")->click();
        QCOMPARE(state->revision(), revision + 1);
        // Line "b" is the responsible one: agreeing the charge takes 75 from it. While the charge
        // was pending, no movement had been applied.
        QCOMPARE(state->record()->lines.at(1).contraChargeAdjustment, -75.0);
        // The summary here does not follow the page state by itself; it has to be given the
        // changed record.
        summary.refresh(*state->record(), true, actions);
        QTRY_VERIFY(!panelButton(&summary, "Mark agreed"));
        // Looked up again, because the refresh may have replaced the row and the earlier pointer
        // must not be relied on.
        row = summary.findChild<QWidget *>("cvrPostingRow");
        QCOMPARE(row->property("tint").value<QColor>(),
                 PellorinTheme::of(&summary).tone(QStringLiteral("success")).ink);
        QCOMPARE(row->findChild<QLabel *>("cvrPostingText")->text(), QStringLiteral("Blocks pays Bricks · agreed"));
        // Agreeing an agreed charge records no edit.
        state->agreeContraCharge(charge.id);
        QCOMPARE(state->revision(), revision + 1);
    }

    void riskDialogReadsTheForm_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("value");
        // An empty optional means the form was refused. The refused rows each have one fault,
        // either in the value or in the description, so each rule is tested alone.
        QTest::addColumn<std::optional<CvrRiskOpportunityForm>>("form");
        using T = CvrRiskOpportunityType;
        QTest::newRow("empty value") << "Delay"
                                     << "" << std::optional<CvrRiskOpportunityForm>();
        QTest::newRow("zero") << "Delay"
                              << "0" << std::optional<CvrRiskOpportunityForm>();
        QTest::newRow("minus sign") << "Delay"
                                    << "-5" << std::optional<CvrRiskOpportunityForm>();
        QTest::newRow("blank description") << "   "
                                           << "5" << std::optional<CvrRiskOpportunityForm>();
        // The thousands comma is accepted, and 1,000.005 becomes 1000.01. The spaces around the
        // description and the notes are removed.
        QTest::newRow("half a penny rounds up, texts trimmed")
            << "  Remeasure "
            << "1,000.005"
            << std::optional<CvrRiskOpportunityForm>(CvrRiskOpportunityForm{T::opportunity, "Remeasure", 1000.01, "n"});
    }
    void riskDialogReadsTheForm() {
        QFETCH(QString, description);
        QFETCH(QString, value);
        QFETCH(std::optional<CvrRiskOpportunityForm>, form);
        QCOMPARE(readCvrRiskOpportunityForm(CvrRiskOpportunityType::opportunity, description, value, " n "), form);
    }

    // The dialog stays open with its message on a refused form and answers the form once it reads.
    void riskDialogRefusesThenAnswers() {
        QWidget parent;
        CvrRiskOpportunity existing = panelEntry(CvrRiskOpportunityType::risk, 1500, "Watch");
        // The task starts showing the dialog and then waits for an answer. It is kept so that the
        // test can operate the dialog first and collect the result at the end.
        QCoro::Task<std::optional<CvrRiskOpportunityForm>> asking =
            showCvrRiskOpportunityDialog(&parent, existing, CvrRiskOpportunityType::risk);
        QCoreApplication::processEvents();
        auto *dialog = parent.findChild<QDialog *>("cvrRiskDialog");
        QVERIFY(dialog);
        // An existing entry gives the "Edit" title, and the button that accepts the form reads
        // "Save changes".
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit risk or opportunity"));
        auto *value = dialog->findChild<QLineEdit *>("cvrRiskValue");
        // The stored value is filled in with two decimals and no thousands comma, although a typed
        // comma is accepted further down.
        QCOMPARE(value->text(), QStringLiteral("1500.00"));
        value->setText("0");
        panelButton(dialog, "Save changes")->click();
        auto *message = dialog->findChild<QLabel *>("cvrRiskMessage");
        QCOMPARE(message->text(), cvrRiskOpportunityRefusal);
        QVERIFY(!message->isHidden());
        QVERIFY(dialog->isVisible());
        value->setText("2,000");
        auto *type = dialog->findChild<QComboBox *>("cvrRiskType");
        // Index 1 is the opportunity, as the answer below confirms; the existing entry was a risk.
        type->setCurrentIndex(1);
        panelButton(dialog, "Save changes")->click();
        const std::optional<CvrRiskOpportunityForm> answer = async::waitForTask(std::move(asking));
        QVERIFY(answer);
        // Description and notes were not touched in the dialog, so they must come back from the
        // existing entry unchanged.
        QCOMPARE(*answer, (CvrRiskOpportunityForm{CvrRiskOpportunityType::opportunity, "Delay", 2000, "Watch"}));
    }

    // The page state appends a new entry, rewrites an edited one in place and does nothing on cancel.
    void pageStateAppliesTheRiskDialog() {
        PanelsPage page;
        CvrRiskOpportunity first = panelEntry(CvrRiskOpportunityType::risk, 100);
        CvrRiskOpportunity second = panelEntry(CvrRiskOpportunityType::risk, 200);
        page.record.risksAndOpportunities = {first, second};
        page.open();
        CvrPageState &state = *page.state;
        const int revision = state.revision();
        // No answer has been set yet, so this is the cancel: neither the revision nor the number
        // of entries may move.
        async::waitForTask(state.editRiskOpportunity(std::nullopt, CvrRiskOpportunityType::risk));
        QCOMPARE(state.revision(), revision);
        QCOMPARE(state.record()->risksAndOpportunities.size(), 2);

        page.answer = CvrRiskOpportunityForm{CvrRiskOpportunityType::opportunity, "Saving", 50, ""};
        // The suggested type is risk but the form answers opportunity; the form's choice is the
        // one expected in the entry.
        async::waitForTask(state.editRiskOpportunity(first.id, CvrRiskOpportunityType::risk));
        QCOMPARE(page.asked.last(), std::optional<CvrRiskOpportunity>(first));
        const QList<CvrRiskOpportunity> &entries = state.record()->risksAndOpportunities;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first().id, first.id);
        QCOMPARE(entries.first().type, CvrRiskOpportunityType::opportunity);
        // The first risk of 100 has become an opportunity of 50, so only the second risk of 200
        // remains in the risk total.
        QCOMPARE(state.record()->riskValue(), 200.0);
        QCOMPARE(state.record()->opportunityValue(), 50.0);
        QCOMPARE(state.revision(), revision + 1);

        page.answer = CvrRiskOpportunityForm{CvrRiskOpportunityType::risk, "New", 7, "n"};
        async::waitForTask(state.editRiskOpportunity(std::nullopt, CvrRiskOpportunityType::risk));
        QCOMPARE(state.record()->risksAndOpportunities.size(), 3);
        QCOMPARE(state.record()->risksAndOpportunities.last().description, QStringLiteral("New"));
        // A new entry must get an id of its own; sharing one would make a later edit by id
        // ambiguous.
        QVERIFY(state.record()->risksAndOpportunities.last().id != first.id);
        QCOMPARE(state.revision(), revision + 2);
    }

    // A posting the model refuses stores nothing and says why, in each dialog's words.
    void refusedPostingsStoreNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        // Budget transfers speak of "cost lines", while income transfers and contra-charges share
        // the shorter wording.
        const QString costLines = "Choose two different cost lines and enter an amount above zero.";
        const QString lines = "Choose two different lines and an amount above zero.";
        const struct {
            CvrPostingKind kind;
            const char *name;
            QString message;
        } kinds[] = {{CvrPostingKind::budget, "budget", costLines},
                     {CvrPostingKind::income, "income", lines},
                     {CvrPostingKind::contra, "contra", lines}};
        // Three kinds with three refusals each make nine rows. "Same line" works by naming "a" as
        // the second line, since a new form already starts with "a" as the first.
        for (const auto &kind : kinds) {
            QTest::addRow("%s, same line", kind.name) << int(kind.kind) << "a" << 10.0 << kind.message;
            QTest::addRow("%s, no amount", kind.name) << int(kind.kind) << "b" << 0.0 << kind.message;
            QTest::addRow("%s, negative amount", kind.name) << int(kind.kind) << "b" << -10.0 << kind.message;
        }
    }
    void refusedPostingsStoreNothing() {
        QFETCH(int, kind);
        QFETCH(QString, second);
        QFETCH(double, amount);
        QFETCH(QString, message);
        PanelsPage page;
        page.record = panelPostingRecord();
        page.posting = [&](const CvrPostingForm &initial) {
            CvrPostingForm form = initial;
            form.secondLineId = second;
            form.amount = amount;
            // An agreed contra-charge would move the lines at once if it were let through, so a
            // missed refusal would show in the record comparison as well.
            form.status = CvrContraChargeStatus::agreed;
            return std::optional<CvrPostingForm>(form);
        };
        page.open();
        // A copy, not a reference, so that it keeps the state from before the posting.
        const CvrRecord before = *page.state->record();
        const int revision = page.state->revision();
        async::waitForTask(page.state->postTransfer(CvrPostingKind(kind), std::nullopt));
        QCOMPARE(page.messages, QStringList{message});
        // Comparing the whole record covers both the posting lists and the adjustments on the
        // lines.
        QVERIFY(*page.state->record() == before);
        QCOMPARE(page.state->revision(), revision);
    }

    // A new posting dialog starts on the first two lines and reads the amount to whole pence.
    void postingDialogStartsOnTheFirstTwoLines() {
        QWidget parent;
        const CvrRecord record = panelPostingRecord();
        // A new form is returned as an optional; it can be dereferenced here because the record
        // has the two lines that such a form starts from.
        QCoro::Task<std::optional<CvrPostingForm>> asking =
            showCvrContraChargeDialog(&parent, record, *cvrNewPostingForm(record), false);
        QCoreApplication::processEvents();
        auto *dialog = parent.findChild<QDialog *>("cvrPostingDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Post a contractor contra-charge"));
        QCOMPARE(dialog->findChild<QComboBox *>("cvrPostingFirst")->currentText(),
                 QStringLiteral("Materials · Bricks"));
        QCOMPARE(dialog->findChild<QComboBox *>("cvrPostingSecond")->currentText(),
                 QStringLiteral("Materials · Blocks"));
        auto *amount = dialog->findChild<QLineEdit *>("cvrPostingAmount");
        // A new posting leaves the amount empty instead of showing a zero.
        QVERIFY(amount->text().isEmpty());
        // Typed key by key, so the text passes through the field's input checks, which setText
        // would bypass.
        QTest::keyClicks(amount, "1,234.565");
        panelButton(dialog, "Post contra-charge")->click();
        const std::optional<CvrPostingForm> form = async::waitForTask(std::move(asking));
        QVERIFY(form);
        // 1,234.565 is read as 1234.57: the comma is dropped and the half penny goes up.
        QCOMPARE(form->amount, 1234.57);
        QCOMPARE(form->firstLineId, QStringLiteral("a"));
        QCOMPARE(form->secondLineId, QStringLiteral("b"));
        QCOMPARE(form->status, CvrContraChargeStatus::pending);
    }

    // Amending keeps the entry's id and creation; a contra-charge's status change takes its movement
    // back or applies it; a budget transfer moved to another pair refreshes only the new pair's forecasts.
    void amendingPostings() {
        CvrRecord record = panelPostingRecord();
        // The form's first line is the responsible one and its second the affected one, so an
        // agreed charge of 100 appears as +100 on line "b".
        QVERIFY(applyCvrPosting(record, CvrPostingKind::contra, std::nullopt,
                                CvrPostingForm{"a", "b", 100, "Damage", CvrContraChargeStatus::agreed}));
        const CvrContraCharge charge = record.contraCharges.first();
        QCOMPARE(record.lines.at(1).contraChargeAdjustment, 100.0);
        // Going back to pending must undo the movement on both lines, while the entry itself stays
        // in the record.
        QVERIFY(applyCvrPosting(record, CvrPostingKind::contra, charge.id,
                                CvrPostingForm{"a", "b", 100, "Damage", CvrContraChargeStatus::pending}));
        QCOMPARE(record.lines.at(0).contraChargeAdjustment, 0.0);
        QCOMPARE(record.lines.at(1).contraChargeAdjustment, 0.0);
        QCOMPARE(record.contraCharges.first().id, charge.id);
        QCOMPARE(record.contraCharges.first().createdAt, charge.createdAt);
        QVERIFY(applyCvrPosting(record, CvrPostingKind::contra, charge.id,
                                CvrPostingForm{"a", "b", 40, "Damage", CvrContraChargeStatus::agreed}));
        // The new amount stands alone: 40, not 140, because the earlier 100 had been taken back.
        QCOMPARE(record.lines.at(1).contraChargeAdjustment, 40.0);

        CvrRecord budget = panelPostingRecord();
        QVERIFY(applyCvrPosting(budget, CvrPostingKind::budget, std::nullopt, CvrPostingForm{"a", "b", 200, ""}));
        // Moving 200 from "a" to "b" changes the budgets to 800 and 1,200, and the forecasts to
        // complete follow, as no costs have been entered.
        QCOMPARE(budget.lines.at(0).forecastToComplete, 800.0);
        QCOMPARE(budget.lines.at(1).forecastToComplete, 1200.0);
        // A manual forecast on line "c" must survive the amendment, so it is set to a figure that
        // no calculation here would give.
        budget.lines[2].forecastManualOverride = true;
        budget.lines[2].forecastToComplete = 5;
        const QString id = budget.transfers.first().id;
        // Both the pair and the amount change, from 200 for "a" to "b" into 300 for "b" to "c".
        // The old movement has to be reversed before the new one counts: "a" returns to 1,000, "b"
        // ends at 700 and "c" at 1,300.
        QVERIFY(applyCvrPosting(budget, CvrPostingKind::budget, id, CvrPostingForm{"b", "c", 300, ""}));
        QCOMPARE(budget.lines.at(0).revisedBudget(), 1000.0);
        QCOMPARE(budget.lines.at(0).forecastToComplete, 800.0); // the old pair is left as it was
        QCOMPARE(budget.lines.at(1).forecastToComplete, 700.0);
        QCOMPARE(budget.lines.at(2).forecastToComplete, 5.0); // overridden
        QCOMPARE(budget.lines.at(2).revisedBudget(), 1300.0);
        QCOMPARE(budget.transfers.first().id, id);
    }

    // The menu counts every posting; choosing an entry answers it.
    void transfersMenuCountsAndChooses() {
        QWidget parent;
        // The count is passed in by the caller; the menu only displays it in its review entry.
        QCoro::Task<std::optional<QString>> asking = showCvrTransfersMenu(&parent, 1);
        QCoreApplication::processEvents();
        auto *dialog = parent.findChild<QDialog *>("cvrTransfersMenuDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("What would you like to transfer?"));
        QStringList choices;
        for (QPushButton *choice : dialog->findChildren<QPushButton *>("cvrTransfersChoice")) {
            choices << choice->text();
        }
        QCOMPARE(choices.first(), QStringLiteral("Review existing transfers\n1 existing entries"));
        QCOMPARE(choices.size(), 4);
        // The third entry answers "budget". The answer is a key, separate from the caption on the
        // button.
        dialog->findChildren<QPushButton *>("cvrTransfersChoice").at(2)->click();
        QCOMPARE(async::waitForTask(std::move(asking)), std::optional<QString>("budget"));
    }

    // The register lists client value, budget and contra entries newest first; an entry whose line has
    // gone cannot be deleted; deleting the last entry leaves the open register empty.
    void transferRegister() {
        CvrRecord record = panelPostingRecord();
        // Given oldest first, so the newest-first order in the result has to come from sorting.
        record.transfers = {panelTransfer("a", "b", 1, "", 1), panelTransfer("a", "c", 2, "", 2)};
        // Points at a line that is not in the record: the register writes "Removed row" for it,
        // where the histories write "Removed line", and the entry is kept from deletion.
        record.incomeTransfers = {panelTransfer("b", "gone", 3, "Re-measure", 5)};
        CvrContraCharge charge;
        charge.responsibleLineId = "c";
        charge.affectedLineId = "a";
        charge.amount = 4;
        charge.createdAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        record.contraCharges = {charge};
        QStringList titles;
        for (const CvrRegisterRow &row : cvrTransferRegisterRows(record)) {
            titles << row.title + " | " + row.subtitle + (row.deletable ? "" : " | kept");
        }
        // Grouping comes before date: the contra-charge of 5 March stands after the budget
        // transfers of 1 and 2 March. Within the budget group the newer transfer leads.
        QCOMPARE(titles, (QStringList{"Client value · Blocks → Removed row | 05 Mar 2026 · Re-measure | kept",
                                      "Cost budget · Bricks → Roof | 02 Mar 2026",
                                      "Cost budget · Bricks → Blocks | 01 Mar 2026",
                                      "Contra-charge · Roof → Bricks | pending · 05 Mar 2026"}));
        QCOMPARE(cvrDeleteTransferText("This contra-charge"),
                 QStringLiteral("This contra-charge will be removed and both affected CVR rows will be reversed "
                                "automatically."));

        CvrRecord live = panelPostingRecord();
        // Posted through the model and not placed in the list by hand, so the lines carry the
        // movement that the deletion must reverse.
        QVERIFY(applyCvrPosting(live, CvrPostingKind::budget, std::nullopt, CvrPostingForm{"a", "b", 50, ""}));
        int removals = 0;
        CvrRegisterAccess access;
        // The register asks for the record through this function, so after a removal it can read
        // the changed one.
        access.record = [&live]() -> const CvrRecord * { return &live; };
        // Counts the calls as well as performing them, so the test can tell one removal from a
        // repeated one.
        access.remove = [&](CvrPostingKind kind, const QString &id) {
            ++removals;
            return removeCvrPosting(live, kind, id);
        };
        QWidget parent;
        QCoro::Task<std::optional<CvrRegisterEdit>> asking = showCvrTransferRegister(&parent, access);
        QCoreApplication::processEvents();
        auto *dialog = parent.findChild<QDialog *>("cvrTransferRegister");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChildren<QWidget *>("cvrRegisterRow").size(), 1);
        dialog->findChild<QToolButton *>("cvrRegisterDelete")->click();
        QDialog *confirm = nullptr;
        // The assignment inside the condition keeps the dialog found by the last poll. The
        // confirmation is a child of the register, so it is searched for there.
        QTRY_VERIFY((confirm = dialog->findChild<QDialog *>("cvrDeleteTransferDialog")));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete transfer?"));
        // The removal depends on this second button; the delete control in the row only opened the
        // question.
        panelButton(confirm, "Delete transfer")->click();
        QTRY_VERIFY(dialog->findChild<QLabel *>("cvrRegisterEmpty"));
        QCOMPARE(dialog->findChild<QLabel *>("cvrRegisterEmpty")->text(),
                 QStringLiteral("No transfers or contra-charges have been posted yet."));
        QVERIFY(dialog->findChildren<QWidget *>("cvrRegisterRow").isEmpty());
        QCOMPARE(removals, 1);
        QVERIFY(live.transfers.isEmpty());
        // The 50 moved from "a" to "b" has been reversed, not merely dropped from the list.
        QCOMPARE(live.lines.at(0).budgetTransfer, 0.0);
        QVERIFY(dialog->isVisible());
        panelButton(dialog, "Close")->click();
        // Closing answers an empty optional, since no entry was chosen for editing.
        QCOMPARE(async::waitForTask(std::move(asking)), std::optional<CvrRegisterEdit>());
    }

    // The cost summary's menu needs the postings, which the page gives only with two lines.
    void transfersMenuFollowsThePostingsGiven() {
        CvrRecord record = panelPostingRecord();
        CvrCostSummary summary;
        summary.resize(1000, 600);
        // The record has three lines, yet the button is disabled: what counts is whether the
        // posting callbacks were given, not the lines themselves.
        summary.refresh(record, true, CvrCostSummaryActions());
        QVERIFY(!summary.transfersButton()->isEnabled());
        QStringList called;
        CvrCostSummaryActions actions;
        actions.budgetTransfer = [&] { called << "budget"; };
        actions.incomeTransfer = [&] { called << "income"; };
        actions.contraCharge = [&] { called << "contra"; };
        summary.refresh(record, true, actions);
        QVERIFY(summary.transfersButton()->isEnabled());
        QCOMPARE(summary.transfersButton()->toolTip(), QStringLiteral("Local transfers and contra-charges"));
        // The entries are triggered without opening the menu; the order of the calls also fixes
        // the order of the entries.
        for (QAction *action : summary.transfersMenu()->actions()) {
            action->trigger();
        }
        QCOMPARE(called, (QStringList{"budget", "income", "contra"}));
    }
};

// The moc file is included after the class because Q_OBJECT is used in a source file and not in a
// header.
PELLORIN_TEST_MAIN(TestCvrPanels)
#include "test_cvr_panels.moc"
