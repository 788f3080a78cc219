// The CVR page's views over a page state with a record in memory: summary panels keep their
// fields with their lines and take up changes made elsewhere without overwriting typing, the
// money and accrual cells, the options menu, the wheel over the figures, the hero's selectors and
// layout, the metric grid, and the last save of a page that has gone.

#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"

#include "core/errors/app_error.h"
#include "core/theme/contrast.h"
#include "core/theme/pellorin_theme.h"
#include "shared/register/register_header.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// The one project id these tests use: it goes into the state's options and into the project handed
// to it, and the two have to agree.
const QString viewsProject = QStringLiteral("p-views");

// Stands in for the save delay: it keeps the callback and never runs it. No test here calls
// `fire`, so a save waiting on this timer does not happen by time passing, and a save that a test
// counts has to be set off by something else, such as disposing the state.
class ViewsClock : public async::SaveTimer {
public:
    std::function<void()> fire;
    // The delay is ignored, and a second start replaces the callback that was pending, so at most
    // one is held.
    void start(std::chrono::milliseconds, std::function<void()> callback) override { fire = std::move(callback); }
    void cancel() override { fire = nullptr; }
    // Whether a callback is held is the whole state, so start and cancel need no flag that could
    // disagree with it.
    bool isActive() const override { return bool(fire); }
};

// A feed that adds nothing to its base. With it a page state has something to hold as its watch,
// yet hears of no change made elsewhere.
class ViewsNoFeed : public CommercialRowsFeed { };

// A page state whose loads answer `record` (in statement "main") and whose saves fail while
// `failSaves` is set.
struct ViewsPage {
    // Fill this in before open(), which copies it into the payload. After that the page works on
    // its own record, reached through `state->record()` or line(), and edits made here no longer
    // show.
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    QStringList statements{QStringLiteral("main")};
    // Shared, because the save function holds its own copies of the flag and the counter. A test
    // can therefore switch failures on after open(), and both stay valid for a save that runs once
    // the state is gone.
    std::shared_ptr<bool> failSaves = std::make_shared<bool>(false);
    std::shared_ptr<int> saves = std::make_shared<int>(0);
    // Filled through a callback that captures `this`, so the ViewsPage must stay where it is and
    // outlive any save that may still report a failure.
    QStringList reported;
    // Declared last so that it is destroyed first, while the list its failure callback writes to
    // still exists.
    std::unique_ptr<CvrPageState> state;

    // Builds the state over in-memory functions and returns once the body is loaded, so callers
    // can use loadedBody() and record() straight away. Set `record` and `statements` first.
    void open() {
        QJsonArray statementList;
        for (const QString &id : statements) {
            // The name is the id in capitals, so "loi" appears as "LOI" and a test can tell a
            // shown name from an id.
            statementList.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        }
        CvrProjectPayload payload{
            StoredCommercialDocument::ofJson(QJsonObject{{"financial_statements", statementList}}), {record}};
        CvrPageStore store;
        // The captures of a coroutine lambda live in the lambda object, not in the coroutine's
        // frame. None of these bodies awaits anything, so they are done with their captures before
        // the call returns; adding a co_await would mean keeping the lambda alive until the task
        // ends.
        store.loadPayload = [payload](QString) -> QCoro::Task<CvrProjectPayload> { co_return payload; };
        store.saveRecord = [fail = failSaves, saves = saves](QString, CvrRecord &) -> QCoro::Task<> {
            // Counted before the failure is thrown, so `saves` is the number of attempts, not of
            // successes.
            ++*saves;
            if (*fail) {
                throw AppError(QStringLiteral("disk full"));
            }
            // With no other co_ keyword in the body, this statement is what makes the lambda a
            // coroutine.
            co_return;
        };
        store.closePeriod = [](QString, CvrRecord r, CvrPeriodSnapshot, QDate) -> QCoro::Task<CvrRecord> {
            co_return r;
        };
        store.loadProgrammeState = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        store.loadLabourModel = [](QString id) -> QCoro::Task<ProjectLabourModel> {
            ProjectLabourModel model;
            model.projectId = id;
            co_return model;
        };
        // The callback is dropped. Tests play a change made elsewhere by editing the state's
        // record themselves and refreshing the panel.
        store.watchDocument = [](QString, std::function<void(std::optional<QString>)>) {
            return std::unique_ptr<CommercialRowsFeed>(std::make_unique<ViewsNoFeed>());
        };
        CvrPageState::Options options;
        options.projectId = viewsProject;
        options.reportFinalFailure = [this](const QString &message) { reported.append(message); };
        state = std::make_unique<CvrPageState>(options, store, CvrPageDialogs(), std::make_unique<ViewsClock>());
        // Data holding no member, which is a finished answer, unlike a value still loading.
        state->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt));
        Project project;
        project.id = viewsProject;
        project.projectName = QStringLiteral("Harbour Works");
        state->setProject(pellorin::state::AsyncValue<Project>::data(project));
        // Runs the event loop until the load has come through; reading the record or the body
        // earlier would be too soon.
        QTRY_VERIFY(state->bodyKind() == CvrPageBodyKind::loaded);
    }
    // The id must exist in the loaded record, as the lookup is dereferenced unchecked. The
    // reference points into the record's list, so do not keep it across a reorder or an added
    // line. Writing through it tells no view: the caller has to refresh.
    CvrCostLine &line(const QString &id) { return *state->record()->lineById(id); }
};

// Amounts and notes keep their defaults; a test sets the ones it needs.
CvrCostLine viewsLine(const QString &id, CvrSection section, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = description;
    return line;
}

// The first panel model of the loaded body for `sectionId`.
CvrSectionPanelModel panelModel(CvrPageState &state, const QString &sectionId) {
    for (const CvrSectionPanelModel &model : state.loadedBody().sections) {
        if (model.section.id == sectionId) {
            return model;
        }
    }
    // An id that no summary has gives a default model rather than a failure at this point.
    return {};
}

// The text a panel's grid shows in `column` of the line `lineId`, in `role`.
QString viewsCell(const CvrSectionPanel &panel, const QString &lineId, int column, int role = Qt::DisplayRole) {
    // Looked up by line id, not row number, so a check stays on its line after the rows are
    // reordered.
    return panel.grid()->lines()->indexOf(lineId, column).data(role).toString();
}

// Makes the cell of `lineId` in `column` current and opens its editor with F2, as a user does by
// keys; the editor, or null.
QLineEdit *viewsEdit(CvrSectionPanel &panel, const QString &lineId, int column) {
    // The editor is found as the application's focus widget, so the window must be shown and
    // active first; that is why the tests call setActiveWindow before using this. If the focus
    // lands on anything but a line edit, the cast gives null.
    CvrSectionGrid *grid = panel.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->lines()->indexOf(lineId, column));
    QTest::keyClick(grid, Qt::Key_F2);
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

} // namespace

// Qt Test runs these slots in the order they are declared, and feeds a slot from the one of the
// same name ending in `_data`. Order matters at the end: the last test changes the look of the
// whole application, so add new tests above it.
class TestCvrPageViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After a change made elsewhere, the cells show it; an editor open on a cell keeps what is typed.
    void cellsTakeUpChangesMadeElsewhere_data() {
        QTest::addColumn<int>("editing"); // the column with an open editor, -1 for none
        QTest::newRow("none editing") << -1;
        QTest::newRow("description editing") << int(CvrGridModel::description);
        QTest::newRow("notes editing") << int(CvrGridModel::notes);
        QTest::newRow("client income editing") << int(CvrGridModel::clientIncome);
    }
    void cellsTakeUpChangesMadeElsewhere() {
        QFETCH(int, editing);
        ViewsPage page;
        CvrCostLine line = viewsLine("l1", CvrSection::preliminaries, "Welfare");
        line.notes = "Weekly";
        line.clientValue = 100;
        page.record.lines = {line};
        page.open();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *panel = new CvrSectionPanel(page.state.get(), {}, 80);
        column->addWidget(panel);
        panel->refresh(panelModel(*page.state, "preliminaries"), 180);
        window.resize(1400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QLineEdit *typing = editing < 0 ? nullptr : viewsEdit(*panel, "l1", editing);
        if (typing) {
            // Set before the record is changed below, so even if this text were written through to
            // the line, the assignments that follow would replace it.
            typing->setText(QStringLiteral("typed"));
        }
        // Changed straight in the record, without going through the panel or changed(), so the
        // refresh below is the panel's one chance to pick the values up.
        page.line("l1").description = "Welfare cabins";
        page.line("l1").notes = "Daily";
        page.line("l1").clientValue = 250;
        panel->refresh(panelModel(*page.state, "preliminaries"), 180);
        // The column being edited is checked too: the model behind it must give the new value
        // while the open field still says "typed". These are edit-role texts, so the income reads
        // "250.00" with no pound sign.
        const QList<std::pair<int, QString>> expected{{CvrGridModel::description, "Welfare cabins"},
                                                      {CvrGridModel::notes, "Daily"},
                                                      {CvrGridModel::clientIncome, "250.00"}};
        for (const auto &[cell, text] : expected) {
            QCOMPARE(viewsCell(*panel, "l1", cell, Qt::EditRole), text);
        }
        if (typing) {
            QCOMPARE(typing->text(), QStringLiteral("typed"));
        }
    }

    void rowsStayWithTheirLinesAndFigureCellsFollowEdits() {
        ViewsPage page;
        page.record.lines = {viewsLine("a", CvrSection::materials, "Bricks"),
                             viewsLine("b", CvrSection::materials, "New materials item")};
        page.open();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *panel = new CvrSectionPanel(page.state.get(), {}, 80);
        column->addWidget(panel);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        window.resize(1400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        // A description that is still the stock "New materials item" counts as not filled in: the
        // cell displays it, but its editor starts empty.
        QCOMPARE(viewsCell(*panel, "b", CvrGridModel::description, Qt::EditRole), QString());
        QCOMPARE(viewsCell(*panel, "b", CvrGridModel::description), QStringLiteral("New materials item"));

        // Typing a budget writes through on each key and keeps the typed text while the page refreshes.
        CvrSectionGrid *grid = panel->grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->lines()->indexOf("a", CvrGridModel::baselineBudget));
        QTest::keyClick(grid, Qt::Key_1); // typing on the cell opens its editor with the key
        auto *budget = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(budget);
        // The key that opened the editor is also its first character, and it is already in the
        // line before any commit.
        QCOMPARE(page.line("a").originalBudget, 1.0);
        // "250" goes after the "1" already in the field, giving 1250.
        QTest::keyClicks(budget, "250");
        QCOMPARE(page.line("a").originalBudget, 1250.0);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        // Still the bare typed text: a refresh that put the formatted amount into the open field
        // would disturb the typing.
        QCOMPARE(budget->text(), QStringLiteral("1250"));
        // This cell can carry a second line under its amount, so just the first is compared. With
        // no transfers the revised budget equals the original, 1250.
        QCOMPARE(viewsCell(*panel, "a", CvrGridModel::revisedBudget).section(u'\n', 0, 0), cvrMoney(1250));
        QTest::keyClick(budget, Qt::Key_Return);
        // Waits for the editor to go, as Qt may delete it only when the event loop next runs. The
        // next check needs the closed cell, which shows the formatted amount.
        QTRY_VERIFY(!grid->indexWidget(grid->lines()->indexOf("a", CvrGridModel::baselineBudget)));
        QCOMPARE(page.line("a").originalBudget, 1250.0);
        page.line("a").originalBudget = 1234.5;
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(viewsCell(*panel, "a", CvrGridModel::baselineBudget), QStringLiteral("£ 1,234.50"));

        // Reordering moves rows; an open editor stays with its line.
        QLineEdit *notes = viewsEdit(*panel, "a", CvrGridModel::notes);
        QVERIFY(notes);
        QTest::keyClicks(notes, "Pallets");
        // Swaps the lines in the record itself, so "a" goes from row 0 to row 1 while its notes
        // editor is open.
        std::swap(page.state->record()->lines[0], page.state->record()->lines[1]);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(grid->lines()->rowOf("a"), 1);
        // The same widget, not a new one at the new row: recreating the editor would lose the
        // caret and any text not yet written.
        QCOMPARE(grid->indexWidget(grid->lines()->indexOf("a", CvrGridModel::notes)), notes);
        QCOMPARE(page.line("a").notes, QStringLiteral("Pallets"));
    }

    // The same -250 shown in two ways. Automatic, it is a size with a minus sign before the pound
    // sign, and the editor offers "250.00"; as an override it is the signed number as entered,
    // "-250.00", in both the cell and the editor.
    void accrualCellShowsAutomaticValuesAsSizesAndTypingMakesAnOverride_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("automatic") << false << QStringLiteral("\u2212£ 250.00") << QStringLiteral("250.00");
        QTest::newRow("manual") << true << QStringLiteral("£ -250.00") << QStringLiteral("-250.00");
    }
    void accrualCellShowsAutomaticValuesAsSizesAndTypingMakesAnOverride() {
        QFETCH(bool, manual);
        CvrCostLine working = viewsLine("s", CvrSection::subcontractors, "Groundworks");
        working.actualCost = 250; // nothing earned yet: the automatic accrual is -250
        working.accruedCost = -250;
        working.accrualManualOverride = manual;
        int changes = 0;
        CvrGridEdits edits;
        // The grid runs here without a page state: whatever id it asks for, it gets `working`.
        // That line and the counter are declared before the grid and so outlive it.
        edits.line = [&working](const QString &) { return &working; };
        edits.changed = [&changes] { ++changes; };
        CvrSectionGrid grid(edits, {}, 80);
        CvrLineContext context;
        // A progress of 0 makes the accrual follow the programme; no progress at all goes with the
        // manual case.
        context.progress = manual ? std::optional<double>() : std::optional<double>(0);
        grid.lines()->setRecords({cvrGridRow(working, context, QString())});
        grid.resize(1400, grid.contentHeight());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QApplication::setActiveWindow(&grid);
        const QModelIndex accrual = grid.lines()->index(0, CvrGridModel::accrual);
        QTEST(accrual.data().toString(), "shown");
        // The restore button shows only while the accrual follows programme progress.
        QCOMPARE(accrual.data(registerrole::actions).toList().isEmpty(), manual);

        grid.setFocus();
        grid.setCurrentIndex(accrual);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        QTEST(field->text(), "text");
        // Selected first so that "100" replaces the offered text instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, "100");
        // The typed 100 is stored as a plain positive amount, even where the cell had shown the
        // size of a negative one.
        QCOMPARE(working.accruedCost, 100.0);
        QVERIFY(working.accrualManualOverride);
        // Writing through on each key may notify several times, so the exact number is left open.
        QVERIFY(changes > 0);
    }

    void optionsMenuOffersOnlyTheMovesThatExist_data() {
        QTest::addColumn<int>("place"); // 0 first, 1 last, 2 the only summary
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("first") << 0 << false << true;
        QTest::newRow("last") << 1 << true << false;
        QTest::newRow("the only one") << 2 << false << false;
    }
    void optionsMenuOffersOnlyTheMovesThatExist() {
        QFETCH(int, place);
        ViewsPage page;
        page.open();
        const QList<CvrSectionPanelModel> models = page.state->loadedBody().sections;
        // The record has no lines, yet its summaries are still there. Two are needed for the first
        // and the last to be different ones.
        QVERIFY(models.size() >= 2);
        CvrSectionPanelModel model = place == 1 ? models.last() : models.first();
        if (place == 2) {
            // Same summary and same page state as the "first" case, with the rest of the model
            // left empty. The moves must therefore come from the model, not from the state, which
            // still holds the other summaries.
            model = CvrSectionPanelModel{models.first().section, {}};
        }
        CvrSectionPanel panel(page.state.get(), {}, 80);
        panel.refresh(model, 180);
        const QList<QAction *> actions = panel.optionsMenu()->actions();
        // The actions are found by position: moving up comes first, moving down second.
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Move summary up"));
        QTEST(actions.at(0)->isEnabled(), "up");
        QTEST(actions.at(1)->isEnabled(), "down");
    }

    void aVerticalWheelOverTheFiguresScrollsThePage() {
        ViewsPage page;
        // Twelve rows of at least 80 pixels come to 960, more than the 500 pixel window, so the
        // page has something to scroll.
        for (int i = 0; i < 12; ++i) {
            page.record.lines.append(viewsLine(QStringLiteral("w%1").arg(i), CvrSection::materials, "Item"));
        }
        page.open();
        QScrollArea outer;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *panel = new CvrSectionPanel(page.state.get(), {}, 80);
        column->addWidget(panel);
        outer.setWidget(content);
        outer.setWidgetResizable(true);
        outer.resize(900, 500);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));
        QScrollBar *page_ = outer.verticalScrollBar();
        QScrollBar *sideways = panel->grid()->horizontalScrollBar();
        // Both bars need room to move; otherwise an unmoved sideways bar would prove nothing.
        QTRY_VERIFY(page_->maximum() > 0 && sideways->maximum() > 0);
        // Away from zero, so a shift in either direction would be noticed.
        sideways->setValue(40);
        QWidget *viewport = panel->grid()->viewport();
        const QPointF at(400, 200);
        // One wheel notch down: 120 units on the vertical axis and nothing sideways.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(page_->value() > 0);
        QCOMPARE(sideways->value(), 40);
    }

    // A long summary's grid is as tall as all its rows, so the page scrolls and the grid never
    // does; a line changed elsewhere shows in its row on the next refresh.
    void aLongSummaryIsAsTallAsItsRows() {
        // 60 rows of 80 pixels make 4800 besides the header, eight times the height of the window,
        // so a grid that shrank to fit would fail the height check.
        constexpr int lineCount = 60;
        ViewsPage page;
        for (int i = 0; i < lineCount; ++i) {
            page.record.lines.append(viewsLine(QStringLiteral("v%1").arg(i), CvrSection::materials, "Item"));
        }
        page.open();
        QScrollArea outer;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *panel = new CvrSectionPanel(page.state.get(), {}, 80);
        column->addWidget(panel);
        outer.setWidget(content);
        outer.setWidgetResizable(true);
        outer.resize(1400, 600);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));
        QCOMPARE(panel->grid()->lines()->rowCount(), lineCount);
        QVERIFY(panel->grid()->height() >= cvrTableHeaderHeight + lineCount * 80);
        QCOMPARE(panel->grid()->height(), panel->grid()->contentHeight());
        // Row 30 starts about 2400 pixels down, well below the 600 pixel window, so the refresh
        // has to reach rows that are out of sight.
        page.line("v30").originalBudget = 75;
        page.state->changed();
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(viewsCell(*panel, "v30", CvrGridModel::baselineBudget), QStringLiteral("£ 75.00"));
    }

    // A row whose own line is unchanged still follows what it shows of other lines.
    void rowsFollowWhatOtherLinesChange_data() {
        QTest::addColumn<bool>("renamed"); // else another transfer is posted
        QTest::addColumn<QString>("detail");
        QTest::newRow("the line it took from is renamed") << true << QStringLiteral("+£100.00 \u2190 Roof");
        // The newest transfer is the one spelled out and the earlier ones are counted: after 100
        // and then 25, the cell shows the 25 and "+1 more".
        QTest::newRow("another transfer is posted") << false << QStringLiteral("+£25.00 \u2190 Roofing \u00B7 +1 more");
    }
    void rowsFollowWhatOtherLinesChange() {
        QFETCH(bool, renamed);
        ViewsPage page;
        page.record.lines = {viewsLine("a", CvrSection::materials, "Roofing"),
                             viewsLine("b", CvrSection::materials, "Drainage"),
                             viewsLine("c", CvrSection::materials, "Fencing")};
        // Posted to the harness's record before it is loaded. The later transfer has to go to the
        // state's own record instead, as the two are separate by then.
        postCvrBudgetTransfer(page.record, "a", "b", 100, "move");
        page.open();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *panel = new CvrSectionPanel(page.state.get(), {}, 80);
        column->addWidget(panel);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        window.resize(1400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Searches the columns for a second text line with the arrow, so the test does not depend
        // on which column shows it. An empty string means the line has received nothing.
        const auto transferDetail = [panel](const QString &lineId) {
            for (int cell = 0; cell < CvrGridModel::columnCount; ++cell) {
                const QStringList lines = viewsCell(*panel, lineId, cell).split(u'\n');
                if (lines.size() > 1 && lines.at(1).contains(QStringLiteral("\u2190"))) {
                    return lines.at(1);
                }
            }
            return QString();
        };
        QCOMPARE(transferDetail("b"), QStringLiteral("+£100.00 \u2190 Roofing"));
        if (renamed) {
            page.line("a").description = "Roof";
        } else {
            postCvrBudgetTransfer(*page.state->record(), "a", "b", 25, "more");
        }
        page.state->changed();
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QTEST(transferDetail("b"), "detail");
        // "c" took part in no transfer, so a detail here would mean that one row's text had leaked
        // into another.
        QCOMPARE(transferDetail("c"), QString());
    }

    void heroSelectorsAndLayout_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("one statement") << QStringList{"main"} << QStringList{"MAIN"};
        // "Combined project" is offered once there is more than one statement to combine.
        QTest::newRow("two statements") << QStringList{"main", "loi"} << QStringList{"MAIN", "LOI", "Combined project"};
    }
    void heroSelectorsAndLayout() {
        QFETCH(QStringList, statements);
        ViewsPage page;
        page.statements = statements;
        page.open();
        CvrHero hero{CvrHeroActions{}};
        const CvrLoadedBody body = page.state->loadedBody();
        Project project;
        project.projectName = QStringLiteral("Harbour Works");
        hero.refresh(project, body.statements, body.statementId, *page.state->record(),
                     page.state->periodRecordsForSelectedStatement());
        QStringList items;
        for (int i = 0; i < hero.scopeSelector()->count(); ++i) {
            items << hero.scopeSelector()->itemText(i);
        }
        QTEST(items, "items");
        QVERIFY(hero.periodSelector()->itemText(0).startsWith(QStringLiteral("LIVE \u00B7 ")));
        // The hero is not on screen yet, so isVisible() would be false whatever the mode;
        // isVisibleTo() tells whether the button would show along with the hero.
        QVERIFY(hero.findChild<QToolButton *>("cvrPickPeriod")->isVisibleTo(&hero));

        // 1249 and 1250 are the two sides of the width at which the layout changes. The layout may
        // follow a resize later, hence the waiting checks.
        hero.resize(1249, 300);
        hero.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hero));
        QTRY_VERIFY(!hero.isSideBySide());
        hero.resize(1250, 300);
        QTRY_VERIFY(hero.isSideBySide());

        // A copy given a closing time, handed to the hero alone; the page's own record stays live.
        // The same hero must switch over, hiding the period picker and the close button it showed
        // before.
        CvrRecord closed = *page.state->record();
        closed.closedAt = Instant::now();
        hero.refresh(project, body.statements, body.statementId, closed, {closed});
        QVERIFY(!hero.findChild<QToolButton *>("cvrPickPeriod")->isVisibleTo(&hero));
        QVERIFY(!hero.findChild<QWidget *>("cvrClosePeriod")->isVisibleTo(&hero));
        QVERIFY(hero.periodSelector()->itemText(0).startsWith(QStringLiteral("CLOSED \u00B7 ")));
    }

    void metricGridTilesFollowWidthAndTextScale() {
        ViewsPage page;
        page.open();
        CvrMetricGrid grid;
        grid.resize(679, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setMetrics(page.state->loadedBody().metrics, 2.5);
        QCOMPARE(grid.tiles().size(), 8);
        QCOMPARE(grid.tileHeight(), 192);
        // The height follows from the width: at 679 the eight tiles stand in one column, so 8
        // times 192, which is 1536, plus seven gaps.
        grid.resize(679, grid.heightForWidth(679));
        QCOMPARE(grid.columns(), 1);
        QCOMPARE(grid.heightForWidth(679), 8 * 192 + 7 * cvrGridSpacing);
        grid.resize(1500, grid.heightForWidth(1500));
        QCOMPARE(grid.columns(), 8);
        // The eighth tile starts at the top edge, so all eight share a single row.
        QCOMPARE(grid.tiles().at(7)->geometry().top(), 0);
    }

    void closedBannerAndReview() {
        CvrRecord record = CvrRecord::blank("main");
        record.periodEnding = QDate(2026, 11, 30);
        CvrClosedBanner banner;
        banner.refresh(record);
        QCOMPARE(banner.periodText(), QStringLiteral("Closed CVR period \u00B7 30 November 2026"));
        // No closing time is set on this record, so the banner has no closing date to give and
        // falls back to this text.
        QCOMPARE(banner.closedText(), QStringLiteral("Read-only snapshot"));

        CvrClosedReview review;
        review.refresh(record);
        QVERIFY(review.findChild<QLabel *>("cvrReviewEmpty"));
        record.lines = {viewsLine("a", CvrSection::plant, "Crane"), viewsLine("b", CvrSection::labour, "Gang"),
                        viewsLine("c", CvrSection::labour, "Foreman"), viewsLine("d", CvrSection::labour, "Labourer")};
        review.refresh(record);
        QStringList counts;
        for (QLabel *count : review.findChildren<QLabel *>("cvrReviewCount")) {
            counts << count->text();
        }
        // Sorted so that the order of the sections does not matter. Two counts for four lines also
        // shows that sections without lines get no count of their own.
        counts.sort();
        QCOMPARE(counts, (QStringList{"1 line", "3 lines"}));
        // findChild also finds hidden widgets and ones merely waiting for deletion, so the empty
        // note has to be really gone when refresh returns.
        QVERIFY(!review.findChild<QLabel *>("cvrReviewEmpty"));
    }

    // The last save of a page that has gone reports its failure where the user still looks.
    void aFailingFinalSaveIsReportedAfterThePageHasGone() {
        ViewsPage page;
        page.record.lines = {viewsLine("a", CvrSection::materials, "Bricks")};
        page.open();
        *page.failSaves = true;
        page.line("a").notes = QStringLiteral("unsaved");
        // This can schedule a save, but the test clock never fires it, so the attempt counted
        // below comes from the page's going away.
        page.state->changed();
        page.state->dispose();
        // The state is destroyed before the failure is looked for, so the message must reach
        // `reported` without it.
        page.state.reset();
        QTRY_COMPARE(page.reported, QStringList{QStringLiteral("CVR could not be saved: disk full")});
        // One attempt: the failed save is not tried again.
        QCOMPARE(*page.saves, 1);
    }

    // The marks of the page's figures and headers show, in ink that reads in the app's dark look:
    // each headline figure its own symbol, and the column headers' marks the headers' ink (the
    // fields' black text colour was lost on the page). Last: it gives the application its look.
    void marksShowInTheLooksInk() {
        // Applied before the widgets are built, so they are created in the dark look.
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        ViewsPage page;
        page.record.lines = {viewsLine("l1", CvrSection::preliminaries, "Welfare")};
        page.open();
        CvrMetricGrid grid;
        grid.setMetrics(page.state->loadedBody().metrics, 1.0);
        QCOMPARE(grid.tiles().size(), 8);
        for (CvrMetricTile *tile : grid.tiles()) {
            const auto *icon = tile->findChild<QLabel *>(QStringLiteral("cvrMetricIcon"));
            QVERIFY(icon);
            QVERIFY2(!icon->pixmap().isNull(), qPrintable(tile->valueText()));
        }
        // The grid's header titles and marks read on its band; the description carries its mark, the
        // figures their groups' bands and, where the guide explains them, their help marks.
        CvrSectionPanel panel(page.state.get(), {}, 80);
        panel.refresh(panelModel(*page.state, "preliminaries"), 180);
        const auto *header = qobject_cast<const RegisterHeader *>(panel.grid()->horizontalHeader());
        QVERIFY(header);
        // Both inks are held to at least 3 to 1 against the header's band, so the muted one cannot
        // fade into it.
        for (const QColor &ink : {header->look().ink, header->look().mutedInk}) {
            QVERIFY2(contrast::ratio(ink, header->look().band) >= 3.0, qPrintable(ink.name()));
        }
        const CvrGridModel *lines = panel.grid()->lines();
        QCOMPARE(lines->headerData(CvrGridModel::description, Qt::Horizontal, registerheaderrole::symbol).toString(),
                 QStringLiteral("view_column"));
        QStringList groups;
        QStringList helped;
        for (int column = CvrGridModel::clientIncome; column <= CvrGridModel::notes; ++column) {
            const QString group = lines->headerData(column, Qt::Horizontal, registerheaderrole::group).toString();
            // A group is noted when it differs from the one before, going from left to right. A
            // group split by another would be listed twice and fail the comparison, so this checks
            // that the bands are unbroken as well as their names.
            if (groups.isEmpty() || groups.last() != group) {
                groups.append(group);
            }
            if (!lines->headerData(column, Qt::Horizontal, registerheaderrole::help).toString().isEmpty()) {
                helped.append(lines->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
            }
        }
        QCOMPARE(groups, (QStringList{"Income", "Outgoings", "Profitability", "Record"}));
        QCOMPARE(helped.size(), 12);
        QVERIFY(!helped.contains(QStringLiteral("Margin")) && !helped.contains(QStringLiteral("Notes")));
        // The header must give the guide's own text for the column, and the guide must have an
        // entry under that title, since the result is dereferenced.
        QCOMPARE(lines->headerData(CvrGridModel::costToDate, Qt::Horizontal, registerheaderrole::help).toString(),
                 *cvrColumnHelp(QStringLiteral("Costs to date")));
    }
};

PELLORIN_TEST_MAIN(TestCvrPageViews)
#include "test_cvr_page_views.moc"
