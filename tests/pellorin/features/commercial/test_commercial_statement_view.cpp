// The statement view over a document that its commands change, as the page does: figures and captions
// of the shown statement, the registers' rows kept while typing, the valuation schedule and the
// funding packages.

#include "async/wait_for.h"
#include "features/commercial/presentation/commercial_pending_variations.h"
#include "features/commercial/presentation/commercial_statement_figures.h"
#include "features/commercial/presentation/commercial_statement_grid.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "features/commercial/presentation/commercial_valuation_schedule.h"
#include "features/commercial/presentation/commercial_work_packages.h"
#include "shared/kit/buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;

namespace {

QCoro::Task<std::optional<QDate>> pickedDate(std::shared_ptr<QDate> openedOn, QDate initial, QDate answer) {
    *openedOn = initial;
    co_return answer;
}

// The view over a document; its commands edit the document and set the view again.
struct ViewHarness {
    Project project;
    CommercialDocument document;
    std::optional<QString> selected;
    QList<ProjectActionItem> records;
    bool recordsLoading = false;
    QStringList addedFromRecords;
    QStringList notRequired;
    QStringList opened; // the line dialogs the rows asked for
    std::unique_ptr<CommercialStatementView> view;
    CommercialStatementView *placed = nullptr;

    ViewHarness() {
        project.id = QStringLiteral("p-1");
        project.projectName = QStringLiteral("Quay");
        project.contractValue = 1000;
        document.provisionalSums.clear();
        document.variations.clear();
        CommercialStatementCommands commands;
        commands.selectStatement = [this](std::optional<QString> id) {
            selected = std::move(id);
            refresh();
        };
        commands.addLine = [this](CommercialSection section) {
            lines(section).append(CommercialLine::blank(QStringLiteral("1")));
            refresh();
        };
        commands.updateLine = [this](CommercialSection section, qint64 id, std::function<void(CommercialLine &)> f) {
            for (CommercialLine &line : lines(section)) {
                if (line.id == id) {
                    f(line);
                }
            }
            refresh();
        };
        commands.submitContractorReply = [](CommercialSection, qint64, QString) {};
        commands.deleteLine = [this](CommercialSection section, qint64 id) {
            lines(section).removeIf([id](const CommercialLine &line) { return line.id == id; });
            refresh();
        };
        commands.changeVatRate = [this](const QString &text) {
            document.vatRate = text;
            refresh();
        };
        commands.addValuationEntry = [] {};
        commands.updateValuationEntry = [this](qint64 id, std::function<void(CommercialValuationEntry &)> f) {
            for (CommercialValuationEntry &entry : document.valuationEntries) {
                if (entry.id == id) {
                    f(entry);
                }
            }
            refresh();
        };
        commands.removeValuationEntry = [this](qint64 id) {
            document.valuationEntries.removeIf([id](const CommercialValuationEntry &e) { return e.id == id; });
            refresh();
        };
        commands.addFinancialStatement = [] {};
        commands.editFinancialStatement = [](ProjectFinancialStatement) {};
        commands.addVariationFromAction = [this](const ProjectActionItem &record) { addedFromRecords << record.id; };
        commands.markVariationNotRequired = [this](const ProjectActionItem &record) { notRequired << record.id; };
        commands.openBreakdown = [this](CommercialSection section, qint64 id) {
            opened << QStringLiteral("breakdown:") + commercialSectionName(section) + u':' + QString::number(id);
        };
        commands.openEvidence = [this](CommercialSection, qint64 id) {
            opened << QStringLiteral("evidence:") + QString::number(id);
        };
        commands.openCvrAllocations = [this](qint64 id) {
            opened << QStringLiteral("allocations:") + QString::number(id);
        };
        commands.reviewEstimate = [this](CommercialSection, qint64 id) {
            opened << QStringLiteral("estimate:") + QString::number(id);
        };
        view = std::make_unique<CommercialStatementView>(std::move(commands));
        view->resize(1400, 900);
    }
    QList<CommercialLine> &lines(CommercialSection section) {
        return section == CommercialSection::provisionalSums ? document.provisionalSums : document.variations;
    }
    void refresh() { (view ? view.get() : placed)->setInput(project, document, selected, records, recordsLoading); }
    // Hands the view to a window that owns it from then on.
    CommercialStatementView *place() {
        placed = view.release();
        return placed;
    }
    CommercialLine &addVariation(const QString &statement = {}) {
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.financialStatementId = statement;
        document.variations.append(line);
        return document.variations.last();
    }
    CommercialGridRow *variationRow(qint64 id) const { return view->variations()->row(id); }
};

} // namespace

class TestCommercialStatementView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void figuresOfTheShownStatement() {
        ViewHarness h;
        h.document.financialStatements = {ProjectFinancialStatement{"a", "CAPEX", 500},
                                          ProjectFinancialStatement{"b", "OPEX", 300}};
        CommercialLine &approved = h.addVariation("a");
        approved.add = QStringLiteral("200");
        approved.status = QStringLiteral("Approved");
        CommercialLine &rejected = h.addVariation("a");
        rejected.add = QStringLiteral("999");
        rejected.status = QStringLiteral("Rejected");
        CommercialLine &pending = h.addVariation("b");
        pending.add = QStringLiteral("50");
        h.selected = QStringLiteral("a");
        h.refresh();
        QCOMPARE(h.view->metrics()->shownFigures(),
                 QStringList({"Authorised value|GBP 500.00|CAPEX authorised value",
                              "Current agreed value|GBP 700.00|Contract plus approved movement",
                              "Pending change value|GBP 0.00|Open movement not yet agreed",
                              "Forecast final value|GBP 700.00|If all open items are approved"}));
        // The rejected line is listed but adds nothing.
        QCOMPARE(h.view->variations()->rowKeys().size(), 2);
        QCOMPARE(h.view->variations()->pill("Add"), QStringLiteral("GBP 200.00"));
        QCOMPARE(h.view->grandTotals()->figure("Net valued / invoiced"), QStringLiteral("Not set"));
        QCOMPARE(h.view->grandTotals()->figure("Agreed outstanding \u00B7 net"), QStringLiteral("Not set"));
        QVERIFY(h.view->provisionalSums()->addButton()->isEnabled());

        // Combined: every statement, combined captions, adding off, no selection to add to.
        h.selected.reset();
        h.refresh();
        QCOMPARE(h.view->metrics()->shownFigures().first(),
                 QStringLiteral("Authorised value|GBP 800.00|All financial statements combined"));
        QCOMPARE(h.view->variations()->rowKeys().size(), 3);
        QVERIFY(!h.view->provisionalSums()->addButton()->isEnabled());
        QVERIFY(!h.view->variations()->addButton()->isEnabled());
        QVERIFY(!h.view->grandTotals()->schedule()->addButton()->isEnabled());

        // Invoiced beyond the approved final account: outstanding is zero, never negative.
        h.selected = QStringLiteral("a");
        h.document.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "5000", "a")};
        h.refresh();
        QCOMPARE(h.view->grandTotals()->figure("Net valued / invoiced"), QStringLiteral("GBP 5,000.00"));
        QCOMPARE(h.view->grandTotals()->figure("Agreed outstanding \u00B7 net"), QStringLiteral("GBP 0.00"));
    }

    void pendingVariationsFromActions() {
        ViewHarness h;
        h.document.financialStatements = {ProjectFinancialStatement{"a", "A", 500},
                                          ProjectFinancialStatement{"b", "B", 300}};
        h.addVariation("a").description = QStringLiteral("extra door frame");
        const auto record = [](const QString &id, const QString &reference, const QString &title, const QString &tag) {
            ProjectActionItem item;
            item.id = id;
            item.category = QStringLiteral("Variation");
            item.reference = reference;
            item.title = title;
            item.ownerName = QStringLiteral("Sam");
            item.costImpact = QCborValue(800.0);
            item.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
            item.tags = {tag};
            return item;
        };
        h.records = {record("r1", "VAR-1", "<b>New window</b>", "financial-statement:a"),
                     record("r2", "VAR-2", "Extra  Door Frame", "financial-statement:a"),
                     record("r3", "VAR-3", "Roof", "financial-statement:b")};
        h.selected = QStringLiteral("a");
        h.refresh();
        CommercialPendingVariationsPanel *panel = h.view->pendingVariations();
        QVERIFY(h.view->pendingVariationsShown());
        QCOMPARE(panel->pillText(), QStringLiteral("Pending 1"));
        QCOMPARE(
            panel->rows(),
            QStringList{
                "VAR-1|<b>New window</b>|Raised 02/03/26 | Requested by Sam / TBC / under review | Value GBP 800.00"});
        panel->addButton("r1")->click();
        QCOMPARE(h.addedFromRecords, QStringList{"r1"});
        panel->notRequiredButton("r1")->click();
        QCOMPARE(h.notRequired, QStringList{"r1"});

        // The combined view offers nothing.
        h.selected.reset();
        h.refresh();
        QVERIFY(!h.view->pendingVariationsShown());

        // Records still loading: the panel says it is checking; loaded with none pending: absent.
        h.selected = QStringLiteral("b");
        h.records.clear();
        h.recordsLoading = true;
        h.refresh();
        QVERIFY(h.view->pendingVariationsShown());
        QCOMPARE(panel->pillText(), QStringLiteral("Checking ..."));
        QCOMPARE(panel->rows(), QStringList{"Checking action register for pending variations..."});
        h.recordsLoading = false;
        h.refresh();
        QVERIFY(!h.view->pendingVariationsShown());
    }

    void layoutThresholds() {
        ViewHarness h;
        h.refresh();
        CommercialMetricsGrid *metrics = h.view->metrics();
        metrics->placeFor(1180);
        QCOMPARE(metrics->columns(), 2);
        metrics->placeFor(1181);
        QCOMPARE(metrics->columns(), 4);
        CommercialGrandTotalsPanel *totals = h.view->grandTotals();
        totals->placeFor(1100);
        QVERIFY(totals->groupsSideBySide());
        totals->placeFor(1099);
        QVERIFY(!totals->groupsSideBySide());
    }

    void typingKeepsTheCaretAndOutsideChangesShow() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.description = QStringLiteral("Hello world");
        line.comments = QStringLiteral("Draft note");
        const qint64 id = line.id;
        h.refresh();
        h.view->show();
        CommercialGridRow *row = h.variationRow(id);
        QVERIFY(row);
        QLineEdit *description = row->field("description");
        description->setFocus();
        description->setCursorPosition(5);
        QTest::keyClicks(description, QStringLiteral("XY"));
        QCOMPARE(h.document.variations.first().description, QStringLiteral("HelloXY world"));
        QCOMPARE(description->cursorPosition(), 7);
        QCOMPARE(h.variationRow(id), row); // the same row, updated in place
        // A reply elsewhere empties the comments: the field follows.
        h.document.variations.first().comments.clear();
        h.refresh();
        QCOMPARE(row->field("comments")->text(), QString());
    }

    void rowsAreBuiltAsTheyComeIntoView() {
        ViewHarness h;
        QList<qint64> ids;
        for (int i = 0; i < 200; ++i) {
            ids.append(h.addVariation().id);
        }
        h.refresh();
        QScrollArea window;
        window.setWidgetResizable(true);
        window.resize(1400, 900);
        CommercialStatementView *view = h.place();
        window.setWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommercialSectionPanel *register_ = view->variations();
        QTRY_VERIFY(register_->builtRowCount() > 0);
        QCoreApplication::processEvents();
        const int firstBuilt = register_->builtRowCount();
        QVERIFY2(firstBuilt < 40, qPrintable(QString::number(firstBuilt)));
        QCOMPARE(register_->rowKeys().size(), 200);

        // Scrolled to the end, the last lines get their rows without being asked for.
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        QTRY_VERIFY(register_->builtRowCount() > firstBuilt);
        QCoreApplication::processEvents();
        QVERIFY(register_->builtRowCount() < 120);
        const int before = register_->builtRowCount();
        CommercialGridRow *last = register_->row(ids.last());
        QCOMPARE(register_->builtRowCount(), before); // it was built already

        // An edit sets its own row only: another row's field is not written again.
        CommercialGridRow *other = register_->row(ids[198]);
        other->field("description")->setText(QStringLiteral("left alone"));
        QTest::keyClicks(last->field("description"), QStringLiteral("Z"));
        QCOMPARE(h.document.variations.last().description, QStringLiteral("Z"));
        QCOMPARE(other->field("description")->text(), QStringLiteral("left alone"));
        // A change of that line from elsewhere does reach it.
        h.document.variations[198].description = QStringLiteral("from elsewhere");
        h.refresh();
        QCOMPARE(other->field("description")->text(), QStringLiteral("from elsewhere"));
    }

    // The grid's columns share its width by their units, but a column whose share is less than its
    // cells need takes what they need; the description takes what the others leave at their needs, up
    // to its own share, and past that the others share the rest: worked by hand, with the rounding
    // going to the last column.
    void columnWidths_data() {
        QTest::addColumn<QList<int>>("needs");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("every share enough: the units' proportions")
            << QList<int>(12, 0) << 1100 << QList<int>{50, 220, 70, 60, 60, 80, 100, 80, 80, 170, 90, 40};
        QTest::newRow("the status needs more than its 90: the description keeps its 220, the rest share 740")
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 140, 0} << 1100
            << QList<int>{46, 220, 65, 56, 56, 74, 93, 74, 74, 159, 140, 43};
        QTest::newRow("the value's need leaves the status short of its own")
            << QList<int>{0, 0, 0, 0, 0, 0, 150, 0, 0, 0, 90, 0} << 1100
            << QList<int>{46, 220, 64, 55, 55, 74, 150, 74, 74, 157, 90, 41};
        // A change control register at 1600 wide in the app's frame: its grid has 1212 and the
        // columns need 1200, so the twelve px over go to the description, not to the comments.
        QTest::newRow("just wider than the needs: the description takes what the others leave")
            << QList<int>{60, 201, 80, 60, 60, 86, 135, 104, 97, 140, 131, 46} << 1212
            << QList<int>{60, 213, 80, 60, 60, 86, 135, 104, 97, 140, 131, 46};
        // The allowances there: a description that needs little still takes all the others leave.
        QTest::newRow("a description needing little still takes the rest")
            << QList<int>{60, 120, 80, 60, 60, 86, 135, 104, 100, 140, 131, 46} << 1212
            << QList<int>{60, 210, 80, 60, 60, 86, 135, 104, 100, 140, 131, 46};
        QTest::newRow("the rest reaches the description's share: the others widen past their needs")
            << QList<int>{60, 120, 80, 60, 60, 86, 135, 104, 100, 140, 131, 46} << 1400
            << QList<int>{61, 280, 85, 73, 73, 98, 135, 104, 100, 208, 131, 52};
        QTest::newRow("narrower than the needs: each column its need")
            << QList<int>{60, 100, 70, 60, 60, 90, 150, 90, 90, 160, 150, 50} << 1000
            << QList<int>{60, 100, 70, 60, 60, 90, 150, 90, 90, 160, 150, 50};
    }
    void columnWidths() {
        QFETCH(QList<int>, needs);
        QFETCH(int, width);
        QFETCH(QList<int>, widths);
        QCOMPARE(commercialColumnWidths(needs, width), widths);
    }

    // The register's grid in a page that scrolls only up and down, as the app's frame holds it: at
    // any width the header, data and totals rows share their columns and no cell is narrower than
    // what it shows needs; when the page is too narrow for that the grid scrolls across inside its
    // panel, and the page itself never gets wider than its window.
    void gridScrollsAcrossRatherThanCutting_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("scrollsAcross");
        QTest::newRow("narrow window") << 700 << true;
        QTest::newRow("wide window") << 2600 << false;
    }
    void gridScrollsAcrossRatherThanCutting() {
        QFETCH(int, windowWidth);
        QFETCH(bool, scrollsAcross);
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.quantity = QStringLiteral("1");
        line.rate = QStringLiteral("1234567.89");
        line.omit = QStringLiteral("7654321");
        line.add = QStringLiteral("1234567");
        line.status = QStringLiteral("Client review");
        h.refresh();
        QScrollArea window;
        window.setWidgetResizable(true);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.resize(windowWidth, 900);
        CommercialStatementView *view = h.place();
        window.setWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommercialSectionPanel *register_ = view->variations();
        QTRY_COMPARE(register_->builtRowCount(), 1);
        QCoreApplication::processEvents();
        QVERIFY2(view->width() <= window.viewport()->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(window.viewport()->width())));

        QStringList cut;
        const auto cellsOf = [&cut](const QWidget *row) {
            QList<QRect> cells;
            const QLayout *layout = row->layout();
            for (int i = 0; i < layout->count(); ++i) {
                if (const QWidget *cell = layout->itemAt(i)->widget()) {
                    if (cell->width() + 1 < cell->minimumSizeHint().width()) {
                        cut << QStringLiteral("%1 cell %2 is %3 wide, needs %4")
                                   .arg(row->objectName())
                                   .arg(i)
                                   .arg(cell->width())
                                   .arg(cell->minimumSizeHint().width());
                    }
                    cells << cell->geometry();
                }
            }
            return cells;
        };
        const QList<QRect> header = cellsOf(register_->findChild<QWidget *>(QStringLiteral("gridHeaderRow")));
        const QList<QRect> data = cellsOf(register_->row(line.id));
        const QList<QRect> totals = cellsOf(register_->findChild<QWidget *>(QStringLiteral("gridTotalsRow")));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QCOMPARE(header.size(), 12);
        QCOMPARE(data.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QVERIFY2(qAbs(header[i].left() - data[i].left()) <= 1, qPrintable(QString::number(i)));
        }
        // The totals' omit and add stand under the data's omit and add.
        QCOMPARE(totals.size(), 5);
        QVERIFY(qAbs(totals[2].left() - data[7].left()) <= 1);
        QVERIFY(qAbs(totals[3].left() - data[8].left()) <= 1);

        auto *across = register_->findChild<QScrollArea *>(QStringLiteral("gridScroll"));
        QVERIFY(across);
        QCOMPARE(across->horizontalScrollBar()->maximum() > 0, scrollsAcross);
        // Only the page scrolls down: the grid shows all its rows.
        QCOMPARE(across->verticalScrollBar()->maximum(), 0);
    }

    // An empty comment says what it is for only by its hint: in the column's share of the grid it
    // wraps onto the field's two lines and shows to its last word.
    void commentHintShowsWhole_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("page beside the sidebar") << 1250;
        QTest::newRow("desktop page") << 1300;
        QTest::newRow("wide page") << 1600;
    }
    void commentHintShowsWhole() {
        QFETCH(int, windowWidth);
        ViewHarness h;
        const qint64 id = h.addVariation().id;
        h.refresh();
        QScrollArea window;
        window.setWidgetResizable(true);
        window.resize(windowWidth, 900);
        CommercialStatementView *view = h.place();
        window.setWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommercialSectionPanel *register_ = view->variations();
        QTRY_COMPARE(register_->builtRowCount(), 1);
        QCoreApplication::processEvents();
        QLineEdit *comment = register_->row(id)->field(QStringLiteral("comments"));
        QVERIFY(comment->text().isEmpty());
        const QString hint = QStringLiteral("Contractor response / commercial note");
        QCOMPARE(comment->placeholderText(), hint);
        const auto shortfall = [comment, &hint]() {
            QStyleOptionFrame frame;
            frame.initFrom(comment);
            const QRect room = comment->style()->subElementRect(QStyle::SE_LineEditContents, &frame, comment);
            const QRect inset = room.adjusted(2, 2, -2, 0);
            const QRect needed =
                comment->fontMetrics().boundingRect(inset, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
            return inset.contains(needed) ? QString()
                                          : QStringLiteral("the hint needs %1x%2 in %3x%4")
                                                .arg(needed.width())
                                                .arg(needed.height())
                                                .arg(inset.width())
                                                .arg(inset.height());
        };
        QTRY_VERIFY2(shortfall().isEmpty(), qPrintable(shortfall()));
        // Typed text replaces the hint and reaches the line as before.
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("Agreed"));
        QCOMPARE(h.document.variations.first().comments, QStringLiteral("Agreed"));
    }

    void calculatedValueAndItsCopies() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.omit = QStringLiteral("7");
        const qint64 id = line.id;
        h.refresh();
        CommercialGridRow *row = h.variationRow(id);
        row->field("quantity")->clear();
        QTest::keyClicks(row->field("quantity"), QStringLiteral("2*3"));
        QTest::keyClicks(row->field("rate"), QStringLiteral("10"));
        QCOMPARE(h.document.variations.first().quantity, QStringLiteral("2*3"));
        QCOMPARE(row->valueLabel()->text(), QStringLiteral("GBP 60.00"));

        h.document.variations.first().quantity = QStringLiteral("1");
        h.document.variations.first().rate = QStringLiteral("1234.5");
        h.refresh();
        QVERIFY(row->copyMenuButton()->isEnabled());
        const QList<QAction *> actions = row->copyMenuButton()->menu()->actions();
        QCOMPARE(actions.size(), 2);
        actions[1]->trigger(); // "Copy to add"
        QCOMPARE(h.document.variations.first().add, QStringLiteral("1234.50"));
        QCOMPARE(h.document.variations.first().omit, QStringLiteral("7"));

        h.document.variations.first().rate.clear();
        h.refresh();
        QVERIFY(!row->copyMenuButton()->isEnabled());
        QCOMPARE(row->copyMenuButton()->toolTip(), QStringLiteral("Enter quantity and rate to calculate a value."));
    }

    // A row's dialog buttons: the breakdown's tooltip follows its state, the evidence badge counts both
    // lists (hidden at none), the allocation button names its shares, and the estimate button shows
    // only for a variation whose source record has an estimate that is not empty. Provisional sums
    // have only the breakdown.
    void rowActionsAndTheirLabels() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.sourceActionId = QStringLiteral("rec-1");
        line.costTrade = QStringLiteral("Joinery");
        const qint64 id = line.id;
        h.document.provisionalSums.append(CommercialLine::blank(QStringLiteral("1")));
        const qint64 sumId = h.document.provisionalSums.first().id;
        h.refresh();
        h.view->provisionalSums()->row(sumId);
        CommercialGridRow *row = h.variationRow(id);
        QCOMPARE(row->breakdownButton()->toolTip(), QStringLiteral("Prepare a cost breakdown for client review."));
        QCOMPARE(row->evidenceButton()->text(), QString());
        QCOMPARE(row->allocationButton()->text(), QStringLiteral("Allocate to CVR \u00B7 Joinery"));
        QVERIFY(row->estimateButton()->isHidden());
        CommercialGridRow *sum = h.view->provisionalSums()->row(sumId);
        QVERIFY(!sum->evidenceButton() && !sum->estimateButton() && !sum->allocationButton());

        CommercialAttachment file;
        file.storagePath = QStringLiteral("p-1/1/a.pdf");
        CommercialLine &changed = h.document.variations.first();
        changed.externalBreakdownAttachments = {file, file};
        changed.approvalEvidenceAttachments = {file};
        changed.breakdownNotes = QStringLiteral("Quoted");
        CommercialCvrAllocation share;
        share.amount = QStringLiteral("125.50");
        changed.cvrAllocations = {share};
        h.refresh();
        QCOMPARE(row->evidenceButton()->text(), QStringLiteral("3"));
        QCOMPARE(row->breakdownButton()->toolTip(), QStringLiteral("Continue the draft cost breakdown."));
        QCOMPARE(row->allocationButton()->text(), QStringLiteral("1 CVR allocation \u00B7 GBP 125.50"));
        h.document.variations.first().cvrAllocations = {share, share};
        h.document.variations.first().breakdownIssuedAt = QStringLiteral("2026-03-02T09:00:00.000Z");
        h.refresh();
        QCOMPARE(row->allocationButton()->text(), QStringLiteral("2 CVR allocations \u00B7 GBP 251.00"));
        QCOMPARE(row->breakdownButton()->toolTip(), QStringLiteral("Open the issued cost breakdown."));

        VariationResourceEstimate notes;
        notes.sourceActionKey = QStringLiteral("rec-1");
        h.view->setEstimates({{QStringLiteral("rec-1"), notes}});
        QVERIFY(row->estimateButton()->isHidden()); // empty: no items, no notes
        VariationResourceEstimate estimate = notes;
        estimate.items = {VariationResourceItem{}, VariationResourceItem{}};
        h.view->setEstimates({{QStringLiteral("rec-1"), estimate}});
        QVERIFY(!row->estimateButton()->isHidden());
        QCOMPARE(row->estimateButton()->text(), QStringLiteral("2"));

        row->breakdownButton()->click();
        row->evidenceButton()->click();
        row->allocationButton()->click();
        row->estimateButton()->click();
        sum->breakdownButton()->click();
        const QString n = QString::number(id);
        QCOMPARE(h.opened, (QStringList{"breakdown:variations:" + n, "evidence:" + n, "allocations:" + n,
                                        "estimate:" + n, "breakdown:provisionalSums:" + QString::number(sumId)}));
    }

    void statusList_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colour");
        QTest::newRow("outside the list, coloured by its text") << "Approved by client"
                                                                << "Pending"
                                                                << "#22c55e";
        QTest::newRow("disputed") << "Disputed"
                                  << "Disputed"
                                  << "#f97316";
        QTest::newRow("withdrawn") << "Withdrawn"
                                   << "Withdrawn"
                                   << "#ef4444";
        QTest::newRow("client review") << "Client review"
                                       << "Client review"
                                       << "#0ea5e9";
        QTest::newRow("pending") << "Pending"
                                 << "Pending"
                                 << "#f59e0b";
    }
    void statusList() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, colour);
        ViewHarness h;
        h.addVariation().status = stored;
        h.refresh();
        QComboBox *status = h.variationRow(h.document.variations.first().id)->statusList();
        QCOMPARE(status->count(), 6);
        QCOMPARE(status->currentText(), shown);
        QCOMPARE(status->property("statusColour").toString(), colour);
    }

    void rowsComeAndGoWithTheirLines() {
        ViewHarness h;
        CommercialLine provisional = CommercialLine::blank(QStringLiteral("1"));
        h.document.provisionalSums = {provisional};
        const qint64 first = h.addVariation().id;
        const qint64 second = h.addVariation().id;
        h.refresh();
        // A provisional sum asks for no requester.
        QVERIFY(!h.view->provisionalSums()->row(provisional.id)->field("requestedBy"));
        QVERIFY(h.variationRow(first)->field("requestedBy"));
        CommercialGridRow *kept = h.variationRow(second);
        h.variationRow(first)->deleteButton()->click();
        QCOMPARE(h.view->variations()->rowKeys(), QStringList{"variations-" + QString::number(second)});
        QCOMPARE(h.variationRow(second), kept);
    }

    void valuationSchedule() {
        ViewHarness h;
        h.document.financialStatements = {ProjectFinancialStatement{"a", "A", 100}};
        h.selected = QStringLiteral("a");
        h.refresh();
        CommercialValuationSchedule *schedule = h.view->grandTotals()->schedule();
        QCOMPARE(schedule->totalText(), QStringLiteral("Not set"));
        CommercialValuationEntry entry = CommercialValuationEntry::blank("Valuation 1", QString(), "a");
        entry.date = QStringLiteral("2026-03-05");
        h.document.valuationEntries = {entry};
        h.refresh();
        QCOMPARE(schedule->totalText(), QStringLiteral("GBP 0.00"));
        CommercialValuationRow *row = schedule->row(entry.id);
        QCOMPARE(row->dateButton()->text(), QStringLiteral("05 Mar 2026"));

        // The ISO date is not the picker's: it opens on today; the pick is stored as dd/MM/yyyy.
        auto openedOn = std::make_shared<QDate>();
        schedule->setDatePicker([openedOn](QWidget *, QDate initial, QDate, QDate) {
            return pickedDate(openedOn, initial, QDate(2026, 4, 1));
        });
        async::waitForTask(row->chooseDate());
        QCOMPARE(*openedOn, QDate::currentDate());
        QCOMPARE(h.document.valuationEntries.first().date, QStringLiteral("01/04/2026"));

        QTest::keyClicks(row->valueField(), QStringLiteral("1a,2b50.5"));
        QCOMPARE(h.document.valuationEntries.first().value, QStringLiteral("1,250.5"));
        QCOMPARE(schedule->totalText(), QStringLiteral("GBP 1,250.50"));

        row->removeButton()->click();
        QVERIFY(h.document.valuationEntries.isEmpty());
        QCOMPARE(schedule->rowCount(), 0);
    }

    void fundingPackages() {
        ViewHarness h;
        h.document.financialStatements = {ProjectFinancialStatement{"a", "A", 100}};
        h.refresh();
        CommercialWorkPackagePanel *panel = h.view->workPackages();
        QVERIFY(!panel->isExpanded());
        QCOMPARE(panel->subtitle(), QStringLiteral("Selected: Combined project \u00B7 1 funding package"));

        h.document.financialStatements.append(ProjectFinancialStatement{"b", "B", 200});
        h.document.financialStatements.append(ProjectFinancialStatement{"c", "C", 300});
        h.document.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "150", "a"),
                                       CommercialValuationEntry::blank("Valuation 2", "40", "gone")};
        CommercialLine &orphan = h.addVariation("gone");
        orphan.add = QStringLiteral("10");
        orphan.status = QStringLiteral("Approved");
        h.selected = QStringLiteral("z");
        h.refresh();
        QCOMPARE(panel->subtitle(), QStringLiteral("Selected: Funding package \u00B7 3 funding packages"));
        QCOMPARE(panel->cards(), QStringList({"A|GBP 100.00|GBP 150.00|GBP 0.00|#f59e0b|0",
                                              "B|GBP 200.00|GBP 0.00|GBP 200.00|#0ea5e9|0",
                                              "C|GBP 300.00|GBP 0.00|GBP 300.00|#f59e0b|0",
                                              "Combined project|GBP 600.00|GBP 190.00|GBP 420.00|#22c55e|0"}));
        // A card selects its package.
        panel->setExpanded(true);
        h.view->show();
        QTest::mouseClick(panel->card(1), Qt::LeftButton);
        QCOMPARE(h.selected, std::optional<QString>(QStringLiteral("b")));
    }
};

PELLORIN_TEST_MAIN(TestCommercialStatementView)
#include "test_commercial_statement_view.moc"
