// The CVR page's views over a page state with a record in memory: summary panels keep their
// fields with their lines and take up changes made elsewhere without overwriting typing, the
// money and accrual cells, the options menu, the wheel over the figures, the hero's selectors and
// layout, the metric grid, and the last save of a page that has gone.

#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_line_row.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"

#include "core/errors/app_error.h"
#include "core/theme/contrast.h"
#include "core/theme/pellorin_theme.h"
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

namespace {

const QString viewsProject = QStringLiteral("p-views");

class ViewsClock : public async::SaveTimer {
public:
    std::function<void()> fire;
    void start(std::chrono::milliseconds, std::function<void()> callback) override { fire = std::move(callback); }
    void cancel() override { fire = nullptr; }
    bool isActive() const override { return bool(fire); }
};

class ViewsNoFeed : public CommercialRowsFeed { };

// A page state whose loads answer `record` (in statement "main") and whose saves fail while
// `failSaves` is set.
struct ViewsPage {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    QStringList statements{QStringLiteral("main")};
    std::shared_ptr<bool> failSaves = std::make_shared<bool>(false);
    std::shared_ptr<int> saves = std::make_shared<int>(0);
    QStringList reported;
    std::unique_ptr<CvrPageState> state;

    void open() {
        QJsonArray statementList;
        for (const QString &id : statements) {
            statementList.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        }
        CvrProjectPayload payload{
            StoredCommercialDocument::ofJson(QJsonObject{{"financial_statements", statementList}}), {record}};
        CvrPageStore store;
        store.loadPayload = [payload](QString) -> QCoro::Task<CvrProjectPayload> { co_return payload; };
        store.saveRecord = [fail = failSaves, saves = saves](QString, CvrRecord &) -> QCoro::Task<> {
            ++*saves;
            if (*fail) {
                throw AppError(QStringLiteral("disk full"));
            }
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
        store.watchDocument = [](QString, std::function<void(std::optional<QString>)>) {
            return std::unique_ptr<CommercialRowsFeed>(std::make_unique<ViewsNoFeed>());
        };
        CvrPageState::Options options;
        options.projectId = viewsProject;
        options.reportFinalFailure = [this](const QString &message) { reported.append(message); };
        state = std::make_unique<CvrPageState>(options, store, CvrPageDialogs(), std::make_unique<ViewsClock>());
        state->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt));
        Project project;
        project.id = viewsProject;
        project.projectName = QStringLiteral("Harbour Works");
        state->setProject(pellorin::state::AsyncValue<Project>::data(project));
        QTRY_VERIFY(state->bodyKind() == CvrPageBodyKind::loaded);
    }
    CvrCostLine &line(const QString &id) { return *state->record()->lineById(id); }
};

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
    return {};
}

} // namespace

class TestCvrPageViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After a change made elsewhere, unfocused fields show it from its start; a focused field keeps
    // what is typed.
    void fieldsTakeUpChangesMadeElsewhere_data() {
        QTest::addColumn<QString>("focused"); // the field with focus, empty for none
        QTest::newRow("none focused") << QString();
        QTest::newRow("description focused") << QStringLiteral("description-l1");
        QTest::newRow("notes focused") << QStringLiteral("notes-l1");
        QTest::newRow("client income focused") << QStringLiteral("client-income-l1");
    }
    void fieldsTakeUpChangesMadeElsewhere() {
        QFETCH(QString, focused);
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
        QLineEdit *typing = focused.isEmpty() ? nullptr : window.findChild<QLineEdit *>(focused);
        if (typing) {
            QApplication::setActiveWindow(&window);
            typing->setFocus();
            QTRY_VERIFY(typing->hasFocus());
            typing->setText(QStringLiteral("typed"));
        }
        page.line("l1").description = "Welfare cabins";
        page.line("l1").notes = "Daily";
        page.line("l1").clientValue = 250;
        panel->refresh(panelModel(*page.state, "preliminaries"), 180);
        const QList<std::pair<QString, QString>> expected{
            {"description-l1", "Welfare cabins"}, {"notes-l1", "Daily"}, {"client-income-l1", "250.00"}};
        for (const auto &[name, text] : expected) {
            QLineEdit *field = window.findChild<QLineEdit *>(name);
            QVERIFY2(field, qPrintable(name));
            QCOMPARE(field->text(), name == focused ? QStringLiteral("typed") : text);
            if (name != focused) {
                // A text longer than its field reads from its start, not scrolled to its end.
                QCOMPARE(field->cursorPosition(), 0);
            }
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
        CvrLineRow *rowA = panel->rowOf("a");
        QLineEdit *placeholder = window.findChild<QLineEdit *>("description-b");
        QCOMPARE(placeholder->text(), QString());
        QCOMPARE(placeholder->placeholderText(), QStringLiteral("New materials item"));

        // Typing a budget keeps the typed text while the page refreshes after each key.
        QLineEdit *budget = window.findChild<QLineEdit *>("budget-a");
        QApplication::setActiveWindow(&window);
        budget->setFocus();
        QTRY_VERIFY(budget->hasFocus());
        budget->selectAll();
        QTest::keyClicks(budget, "1250");
        QCOMPARE(page.line("a").originalBudget, 1250.0);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(budget->text(), QStringLiteral("1250"));
        placeholder->setFocus();
        QTRY_VERIFY(!budget->hasFocus());
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(budget->text(), QStringLiteral("1250"));
        page.line("a").originalBudget = 1234.5;
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(budget->text(), QStringLiteral("1,234.50"));

        // Reordering moves rows; the same row widget stays with its line.
        std::swap(page.state->record()->lines[0], page.state->record()->lines[1]);
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QCOMPARE(panel->rowOf("a"), rowA);
        QCOMPARE(window.findChild<QLineEdit *>("budget-a"), budget);
    }

    void accrualCellShowsAutomaticValuesAsSizesAndTypingMakesAnOverride_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::newRow("automatic") << false << QStringLiteral("\u2212£ ") << QStringLiteral("250.00");
        QTest::newRow("manual") << true << QStringLiteral("£ ") << QStringLiteral("-250.00");
    }
    void accrualCellShowsAutomaticValuesAsSizesAndTypingMakesAnOverride() {
        QFETCH(bool, manual);
        ViewsPage page;
        CvrCostLine line = viewsLine("s", CvrSection::subcontractors, "Groundworks");
        line.actualCost = 250; // nothing earned yet: the automatic accrual is -250
        line.accruedCost = -250;
        line.accrualManualOverride = manual;
        page.record.lines = {line};
        page.open();
        CvrLineRowActions actions;
        actions.line = [&page]() { return &page.line("s"); };
        int changes = 0;
        actions.changed = [&changes] { ++changes; };
        CvrLineRow row(page.line("s"), 80, actions);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        CvrLineRowInputs inputs;
        inputs.line = &page.line("s");
        inputs.context.progress = manual ? std::optional<double>() : std::optional<double>(0);
        row.refresh(inputs);
        auto *field = row.findChild<QLineEdit *>("accrual-s");
        QTEST(field->text(), "text");
        QLabel *prefix = nullptr;
        for (QLabel *label : field->findChildren<QLabel *>()) {
            prefix = label;
        }
        QVERIFY(prefix);
        QTEST(prefix->text(), "prefix");
        QCOMPARE(row.findChild<QToolButton *>("accrual-restore-s")->isVisibleTo(&row), !manual);

        field->setText(QString());
        QTest::keyClicks(field, "100");
        QCOMPARE(page.line("s").accruedCost, 100.0);
        QVERIFY(page.line("s").accrualManualOverride);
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
        QVERIFY(models.size() >= 2);
        CvrSectionPanelModel model = place == 1 ? models.last() : models.first();
        if (place == 2) {
            model = CvrSectionPanelModel{models.first().section, {}};
        }
        CvrSectionPanel panel(page.state.get(), {}, 80);
        panel.refresh(model, 180);
        const QList<QAction *> actions = panel.optionsMenu()->actions();
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Move summary up"));
        QTEST(actions.at(0)->isEnabled(), "up");
        QTEST(actions.at(1)->isEnabled(), "down");
    }

    void aVerticalWheelOverTheFiguresScrollsThePage() {
        ViewsPage page;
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
        QScrollBar *sideways = panel->figuresArea()->horizontalScrollBar();
        QTRY_VERIFY(page_->maximum() > 0 && sideways->maximum() > 0);
        sideways->setValue(40);
        QWidget *viewport = panel->figuresArea()->viewport();
        const QPointF at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(page_->value() > 0);
        QCOMPARE(sideways->value(), 40);
    }

    // A long summary builds only the rows near the view; placeholders hold the others' places, so
    // the page is as tall as it will be, and scrolling builds the rows that come into view.
    void rowsAreBuiltAsTheyComeIntoView() {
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
        QCOMPARE(panel->figuresArea()->widget()->height(), cvrTableHeaderHeight + lineCount * 80);
        QTRY_VERIFY(outer.findChild<QLineEdit *>("budget-v0"));
        QVERIFY(panel->builtRowCount() < lineCount / 2);
        QVERIFY(!outer.findChild<QLineEdit *>(QStringLiteral("budget-v%1").arg(lineCount - 1)));

        outer.verticalScrollBar()->setValue(outer.verticalScrollBar()->maximum());
        QTRY_VERIFY(outer.findChild<QLineEdit *>(QStringLiteral("budget-v%1").arg(lineCount - 1)));
        QVERIFY(panel->builtRowCount() < lineCount);
        QCOMPARE(panel->figuresArea()->widget()->height(), cvrTableHeaderHeight + lineCount * 80);
        // A row asked for by its line is built at once, with its line's figures.
        page.line("v30").originalBudget = 75;
        page.state->changed();
        panel->refresh(panelModel(*page.state, "materials"), 180);
        QVERIFY(panel->rowOf("v30"));
        QCOMPARE(outer.findChild<QLineEdit *>("budget-v30")->text(), QStringLiteral("75.00"));
    }

    // A row whose own line is unchanged still follows what it shows of other lines.
    void rowsFollowWhatOtherLinesChange_data() {
        QTest::addColumn<bool>("renamed"); // else another transfer is posted
        QTest::addColumn<QString>("detail");
        QTest::newRow("the line it took from is renamed") << true << QStringLiteral("+£100.00 \u2190 Roof");
        QTest::newRow("another transfer is posted") << false << QStringLiteral("+£25.00 \u2190 Roofing \u00B7 +1 more");
    }
    void rowsFollowWhatOtherLinesChange() {
        QFETCH(bool, renamed);
        ViewsPage page;
        page.record.lines = {viewsLine("a", CvrSection::materials, "Roofing"),
                             viewsLine("b", CvrSection::materials, "Drainage"),
                             viewsLine("c", CvrSection::materials, "Fencing")};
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
        const auto transferDetail = [panel](const QString &lineId) {
            for (const CvrFigureCell *cell : panel->rowOf(lineId)->findChildren<CvrFigureCell *>()) {
                if (cell->subtitle().contains(QStringLiteral("\u2190"))) {
                    return cell->subtitle();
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
        QCOMPARE(transferDetail("c"), QString());
    }

    void heroSelectorsAndLayout_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("one statement") << QStringList{"main"} << QStringList{"MAIN"};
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
        QVERIFY(hero.findChild<QToolButton *>("cvrPickPeriod")->isVisibleTo(&hero));

        hero.resize(1249, 300);
        hero.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hero));
        QTRY_VERIFY(!hero.isSideBySide());
        hero.resize(1250, 300);
        QTRY_VERIFY(hero.isSideBySide());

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
        grid.resize(679, grid.heightForWidth(679));
        QCOMPARE(grid.columns(), 1);
        QCOMPARE(grid.heightForWidth(679), 8 * 192 + 7 * cvrGridSpacing);
        grid.resize(1500, grid.heightForWidth(1500));
        QCOMPARE(grid.columns(), 8);
        QCOMPARE(grid.tiles().at(7)->geometry().top(), 0);
    }

    void closedBannerAndReview() {
        CvrRecord record = CvrRecord::blank("main");
        record.periodEnding = QDate(2026, 11, 30);
        CvrClosedBanner banner;
        banner.refresh(record);
        QCOMPARE(banner.periodText(), QStringLiteral("Closed CVR period \u00B7 30 November 2026"));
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
        counts.sort();
        QCOMPARE(counts, (QStringList{"1 line", "3 lines"}));
        QVERIFY(!review.findChild<QLabel *>("cvrReviewEmpty"));
    }

    // The last save of a page that has gone reports its failure where the user still looks.
    void aFailingFinalSaveIsReportedAfterThePageHasGone() {
        ViewsPage page;
        page.record.lines = {viewsLine("a", CvrSection::materials, "Bricks")};
        page.open();
        *page.failSaves = true;
        page.line("a").notes = QStringLiteral("unsaved");
        page.state->changed();
        page.state->dispose();
        page.state.reset();
        QTRY_COMPARE(page.reported, QStringList{QStringLiteral("CVR could not be saved: disk full")});
        QCOMPARE(*page.saves, 1);
    }

    // The marks of the page's figures and headers show, in ink that reads in the app's dark look:
    // each headline figure its own symbol, and the column headers' marks the headers' ink (the
    // fields' black text colour was lost on the page). Last: it gives the application its look.
    void marksShowInTheLooksInk() {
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
        CvrSectionPanel panel(page.state.get(), {}, 80);
        panel.refresh(panelModel(*page.state, "preliminaries"), 180);
        QList<QLabel *> marks = panel.findChildren<QLabel *>(QStringLiteral("cvrHeaderHelp"));
        QVERIFY(!marks.isEmpty());
        marks << panel.findChild<QLabel *>(QStringLiteral("cvrDescriptionMark"));
        QVERIFY(marks.last());
        for (const QLabel *mark : marks) {
            // The mark's ink: its most opaque pixel.
            const QImage image = mark->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            QRgb ink = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > qAlpha(ink)) {
                        ink = image.pixel(x, y);
                    }
                }
            }
            QVERIFY(qAlpha(ink) > 0);
            const QColor seen = QColor::fromRgb(ink);
            QVERIFY2(contrast::ratio(seen, PellorinTheme::dark().pageBackground) >= 3.0, qPrintable(seen.name()));
        }
    }
};

PELLORIN_TEST_MAIN(TestCvrPageViews)
#include "test_cvr_page_views.moc"
