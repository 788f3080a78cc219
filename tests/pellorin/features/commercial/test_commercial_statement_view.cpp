// The statement view over a document that its commands change, as the page does: figures and captions
// of the shown statement, the registers' rows kept while typing, the valuation schedule and the
// funding packages.

#include "async/wait_for.h"
#include "features/commercial/presentation/commercial_pending_variations.h"
#include "features/commercial/presentation/commercial_requested_by_dialog.h"
#include "features/commercial/presentation/commercial_statement_figures.h"
#include "features/commercial/presentation/commercial_section_panel.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "features/commercial/presentation/commercial_valuation_schedule.h"
#include "features/commercial/presentation/commercial_work_packages.h"
#include "shared/kit/buttons.h"
#include "shared/register/register_roles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Stands in for the date picker: it notes the date the picker was asked to open on and answers
// with a fixed date. The arguments are taken by value, so they live in the coroutine's own frame;
// a lambda written as a coroutine would leave its captures in the closure object, which can be
// gone before the body ends.
QCoro::Task<std::optional<QDate>> pickedDate(std::shared_ptr<QDate> openedOn, QDate initial, QDate answer) {
    *openedOn = initial;
    co_return answer;
}

// Takes the next answer off the shared queue, where nullopt means the prompt was cancelled.
// takeFirst needs a list that is not empty, so a test must queue one answer for each time it opens
// the prompt.
QCoro::Task<std::optional<QString>> typedAnswer(std::shared_ptr<QList<std::optional<QString>>> answers) {
    co_return answers->takeFirst();
}

// The view over a document; its commands edit the document and set the view again.
struct ViewHarness {
    // The fields are the input of the view and the log of what it asked for. Tests change them
    // directly and then call refresh(); until then the view still has the earlier input. The
    // commands hold this harness by address, so it must not be moved once built.
    Project project;
    CommercialDocument document;
    // No value means the combined project, with the financial statements shown together; an id
    // means one statement. The id need not exist in the document, as the funding package test
    // shows with "z".
    std::optional<QString> selected;
    QList<ProjectActionItem> records;
    bool recordsLoading = false;
    QStringList addedFromRecords;
    QStringList notRequired;
    QStringList opened; // the line dialogs the rows asked for
    QStringList replies;
    // Owned here until place() hands the view over, after which this is null and placed points to
    // it. Declared after the data, it is destroyed first, so the commands inside the view do not
    // outlive the fields they write to.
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
        // The path of a keystroke: the view passes the line's id and a function that makes the
        // change, the stored line is edited in place, and the view is given the whole document
        // again. The editor is still open during that refresh, which is what the caret test relies
        // on. An unknown id changes nothing but still refreshes.
        commands.updateLine = [this](CommercialSection section, qint64 id, std::function<void(CommercialLine &)> f) {
            for (CommercialLine &line : lines(section)) {
                if (line.id == id) {
                    f(line);
                }
            }
            refresh();
        };
        commands.submitContractorReply = [this](CommercialSection, qint64, QString text) { replies << text; };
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
        // This command and the next note the record's id and leave the document and the records
        // alone, so a pending row is still there after one button was pressed and the test can
        // press the other.
        commands.addVariationFromAction = [this](const ProjectActionItem &record) { addedFromRecords << record.id; };
        commands.markVariationNotRequired = [this](const ProjectActionItem &record) { notRequired << record.id; };
        // The breakdown entry carries the section's name as well as the id, because both registers
        // have that button; the other dialogs log just their kind and the id.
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
        // Built last, since the finished commands are moved into the view. No input is set here,
        // so a test must call refresh() before it reads anything. The fixed size gives two
        // harnesses the same width, which the row height comparison needs.
        view = std::make_unique<CommercialStatementView>(std::move(commands));
        view->resize(1400, 900);
    }
    QList<CommercialLine> &lines(CommercialSection section) {
        return section == CommercialSection::provisionalSums ? document.provisionalSums : document.variations;
    }
    // Works before and after place(), because one of the two pointers is set once the constructor
    // is done. The full state is passed each time, which leaves the view to work out what changed;
    // the signal and row tests examine that.
    void refresh() { (view ? view.get() : placed)->setInput(project, document, selected, records, recordsLoading); }
    // Hands the view to a window that owns it from then on.
    CommercialStatementView *place() {
        // The window deletes the view from now on. It must be declared after the harness, so that
        // it goes first and takes the view with it while the document still exists. h.view is null
        // after this; use the returned pointer.
        placed = view.release();
        return placed;
    }
    // Appends a line without refreshing, so a test can fill in the fields first. The reference
    // points into the list: another append may move the storage, so finish with one line, or keep
    // its id, before adding the next.
    CommercialLine &addVariation(const QString &statement = {}) {
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.financialStatementId = statement;
        document.variations.append(line);
        return document.variations.last();
    }
    CommercialLineRegister *grid() const { return (view ? view.get() : placed)->variations()->grid(); }
    QVariant cell(qint64 id, int column, int role = Qt::DisplayRole) const {
        return grid()->cellOf(id, column).data(role);
    }
    // An index past the last button gives an empty map, whose "enabled" reads as false and whose
    // "text" is empty.
    QVariantMap button(qint64 id, int column, int at) const {
        return cell(id, column, registerrole::actions).toList().value(at).toMap();
    }
    // Opens the editor of a variation's cell from the keyboard: the editor then has the keyboard.
    QWidget *openEditor(qint64 id, int column) const {
        // F2 goes through the grid's own edit trigger, and the editor is then found as the widget
        // with the focus. That needs a window on screen, so callers show the view and wait for it
        // first; otherwise the result can be null or some other widget.
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->cellOf(id, column));
        QTest::keyClick(grid(), Qt::Key_F2);
        return QApplication::focusWidget();
    }
};

} // namespace

// Apart from the prompt test, each test builds its own ViewHarness, fills the document, refreshes,
// and reads the view back through its text accessors or the model's roles. Actions go the other
// way: a press, a key or a setData call runs a command, the command changes the harness or its
// log, and a change to the document sets the view again. So both the stored document and the shown
// result can be checked.
class TestCommercialStatementView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Texts that follow the default locale, such as month names, would
    // otherwise vary with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Statement a has 500 authorised, an approved 200 and a rejected 999; the pending 50 belongs
    // to b. So the agreed value of a is 500 + 200 = 700, nothing is pending, and the forecast is
    // 700 as well.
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
        // Without a valuation entry the figures read "Not set" rather than GBP 0.00, which would
        // look like a known amount of nothing.
        QCOMPARE(h.view->grandTotals()->figure("Net valued / invoiced"), QStringLiteral("Not set"));
        QCOMPARE(h.view->grandTotals()->figure("Agreed outstanding \u00B7 net"), QStringLiteral("Not set"));
        QVERIFY(h.view->provisionalSums()->addButton()->isEnabled());

        // Combined: every statement, combined captions, adding off, no selection to add to.
        h.selected.reset();
        h.refresh();
        // The 800 is 500 + 300 from the statements; the project's own contract value of 1000 is
        // not used here.
        QCOMPARE(h.view->metrics()->shownFigures().first(),
                 QStringLiteral("Authorised value|GBP 800.00|All financial statements combined"));
        QCOMPARE(h.view->variations()->rowKeys().size(), 3);
        QVERIFY(!h.view->provisionalSums()->addButton()->isEnabled());
        QVERIFY(!h.view->variations()->addButton()->isEnabled());
        QVERIFY(!h.view->grandTotals()->schedule()->addButton()->isEnabled());

        // Invoiced beyond the approved final account: outstanding is zero, never negative.
        h.selected = QStringLiteral("a");
        // 5,000 invoiced against an approved 700 would leave -4,300, which is shown as GBP 0.00;
        // the invoiced figure itself is not capped.
        h.document.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "5000", "a")};
        h.refresh();
        QCOMPARE(h.view->grandTotals()->figure("Net valued / invoiced"), QStringLiteral("GBP 5,000.00"));
        QCOMPARE(h.view->grandTotals()->figure("Agreed outstanding \u00B7 net"), QStringLiteral("GBP 0.00"));
    }

    // Of the three records, r2 is dropped because its title matches the description of an existing
    // line once case and repeated blanks are ignored, and r3 because its tag names statement b.
    // That leaves r1 and the pill "Pending 1".
    void pendingVariationsFromActions() {
        ViewHarness h;
        h.document.financialStatements = {ProjectFinancialStatement{"a", "A", 500},
                                          ProjectFinancialStatement{"b", "B", 300}};
        h.addVariation("a").description = QStringLiteral("extra door frame");
        // The tag ties a record to a financial statement by id. At 09:00 UTC the calendar day is 2
        // March from nine hours behind UTC to fourteen ahead, so the expected raised date holds
        // across those zones.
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
        // The markup in this title must come back as literal text in the row, not as formatting.
        h.records = {record("r1", "VAR-1", "<b>New window</b>", "financial-statement:a"),
                     record("r2", "VAR-2", "Extra  Door Frame", "financial-statement:a"),
                     record("r3", "VAR-3", "Roof", "financial-statement:b")};
        h.selected = QStringLiteral("a");
        h.refresh();
        // The pointer is used across the refreshes below, so the view must keep one panel and show
        // or hide it, not build a new one.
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
        // Loading separates "no records yet" from "no records": with the same empty list the panel
        // stays visible while loading and goes once that is done.
        h.recordsLoading = true;
        h.refresh();
        QVERIFY(h.view->pendingVariationsShown());
        QCOMPARE(panel->pillText(), QStringLiteral("Checking ..."));
        QCOMPARE(panel->rows(), QStringList{"Checking action register for pending variations..."});
        h.recordsLoading = false;
        h.refresh();
        QVERIFY(!h.view->pendingVariationsShown());
    }

    // Both limits are tested on either side. The metrics need more than 1180 for four columns,
    // while the totals are already side by side at exactly 1100, so one limit is exclusive and the
    // other inclusive. placeFor takes the width directly, so no window has to be shown.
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
        QVERIFY(QTest::qWaitForWindowExposed(h.view.get()));
        auto *description = qobject_cast<QLineEdit *>(h.openEditor(id, CommercialRegisterModel::description));
        QVERIFY(description);
        QCOMPARE(description->placeholderText(), QStringLiteral("Variation description"));
        // With the caret at 5, just after "Hello", two typed letters must leave it at 5 + 2 = 7.
        // Each key sends the document round and back; if a refresh set the editor's text again,
        // the caret would jump to the end after X, and Y would land there, as in "HelloX worldY".
        description->setCursorPosition(5);
        QTest::keyClicks(description, QStringLiteral("XY"));
        QCOMPARE(h.document.variations.first().description, QStringLiteral("HelloXY world"));
        QCOMPARE(description->cursorPosition(), 7);
        // A reply elsewhere empties the comments: the cell follows and reads as its hint.
        h.document.variations.first().comments.clear();
        h.refresh();
        // The edit role gives the stored empty text and the display role the hint, so the hint
        // does not pass for content.
        QCOMPARE(h.cell(id, CommercialRegisterModel::comments, Qt::EditRole).toString(), QString());
        QCOMPARE(h.cell(id, CommercialRegisterModel::comments).toString(),
                 QStringLiteral("Contractor response / commercial note"));
        QCOMPARE(description->text(), QStringLiteral("HelloXY world"));
    }

    // Over a long register an edit signals the cells of its own line only, and a change from
    // elsewhere reaches just that line's cells; no widget is made per row.
    void anEditTouchesItsOwnLineOnly() {
        ViewHarness h;
        QList<qint64> ids;
        for (int i = 0; i < 200; ++i) {
            ids.append(h.addVariation().id);
        }
        h.refresh();
        CommercialLineRegister *grid = h.grid();
        QCOMPARE(grid->lines()->rowCount(), 200);
        // Set up after the first refresh, so the signals of filling the register are not counted.
        QSignalSpy changed(grid->lines(), &QAbstractItemModel::dataChanged);
        // setData runs the updateLine command, which refreshes with a document that already holds
        // "Z". One signal in all means the edit and that refresh together announce the cell once.
        QVERIFY(grid->lines()->setData(grid->cellOf(ids.last(), CommercialRegisterModel::description), "Z"));
        QCOMPARE(h.document.variations.last().description, QStringLiteral("Z"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 199);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 199);
        // Changed in the document without a command, so the refresh itself has to find the one
        // line that differs among 200.
        h.document.variations[198].description = QStringLiteral("from elsewhere");
        h.refresh();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 198);
        QCOMPARE(h.cell(ids[198], CommercialRegisterModel::description).toString(), QStringLiteral("from elsewhere"));
        QCOMPARE(h.view->variations()->rowKeys().size(), 200);
        // A widget for each row would give at least 200 children; the limit leaves room for a few
        // that do not grow with the rows.
        QVERIFY(grid->viewport()->findChildren<QWidget *>().size() < 5);
    }

    // The register in a page that scrolls only up and down, as the app's frame holds it: its columns
    // share its width by their units, the header is the grid's own, and a page too narrow for the
    // columns scrolls the grid across inside its panel; the page never gets wider than its window
    // and the grid shows all its rows.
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
        line.rate = QStringLiteral("1234567.89");
        h.addVariation();
        h.refresh();
        QScrollArea window;
        // A resizable scroll area gives the view the viewport's width, but not less than the
        // view's minimum. With the horizontal bar off, a minimum that grew with the columns would
        // push the view past the edge and out of reach; the width check below guards against that.
        window.setWidgetResizable(true);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.resize(windowWidth, 900);
        CommercialStatementView *view = h.place();
        window.setWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QVERIFY2(view->width() <= window.viewport()->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(window.viewport()->width())));
        CommercialLineRegister *grid = view->variations()->grid();
        // The layout can still be settling in the event loop, so the scroll range is polled
        // instead of read once.
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum() > 0, scrollsAcross);
        // No vertical range: the grid is as tall as its rows and leaves scrolling down to the
        // page.
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        QCOMPARE(grid->height(), grid->contentHeight());
        int total = 0;
        for (int c = 0; c < CommercialRegisterModel::columnCount; ++c) {
            total += grid->columnWidth(c);
        }
        QVERIFY(total >= grid->viewport()->width());
        // Each column its units' share, to the pixel but for the last, which takes the rounding.
        for (int c = 0; c + 1 < CommercialRegisterModel::columnCount; ++c) {
            // Integer division drops the fraction. With a total of 1000, a column of 10 units
            // would get 10000 / 110 = 90, not 90.9; the last column picks up what is left, so the
            // loop stops before it.
            QCOMPARE(grid->columnWidth(c), total * CommercialRegisterModel::units[c] / 110);
        }
        QCOMPARE(view->variations()->totalsRow().size(), 3);
    }

    void calculatedValueAndItsCopies() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.omit = QStringLiteral("7");
        const qint64 id = line.id;
        h.refresh();
        h.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.view.get()));
        // The quantity is stored as typed, "2*3", and worked out for the value: 6 times 10 is GBP
        // 60.00. The focus widget is asked for again after each Tab, since the keyboard has moved
        // to another cell's editor by then.
        QTest::keyClicks(h.openEditor(id, CommercialRegisterModel::quantity), QStringLiteral("2*3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // on to the unit, then the rate
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
        QCOMPARE(h.document.variations.first().quantity, QStringLiteral("2*3"));
        QCOMPARE(h.document.variations.first().rate, QStringLiteral("10"));
        QCOMPARE(h.cell(id, CommercialRegisterModel::value).toString(), QStringLiteral("GBP 60.00"));

        h.document.variations.first().quantity = QStringLiteral("1");
        h.document.variations.first().rate = QStringLiteral("1234.5");
        h.refresh();
        QVERIFY(h.button(id, CommercialRegisterModel::value, 0).value("enabled").toBool());
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::copyValue));
        QVERIFY(h.grid()->copyMenu());
        const QList<QAction *> actions = h.grid()->copyMenu()->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[1]->text(), QStringLiteral("Copy to add"));
        actions[1]->trigger();
        // The copy is written as a plain decimal, without symbol or grouping, and the omit amount
        // set at the start stays as it was.
        QCOMPARE(h.document.variations.first().add, QStringLiteral("1234.50"));
        QCOMPARE(h.document.variations.first().omit, QStringLiteral("7"));

        h.document.variations.first().rate.clear();
        h.refresh();
        const QVariantMap copy = h.button(id, CommercialRegisterModel::value, 0);
        QVERIFY(!copy.value("enabled").toBool());
        QCOMPARE(copy.value("name").toString(), QStringLiteral("Enter quantity and rate to calculate a value."));
        // The first menu could still be found by copyMenu() and hide whether the second press made
        // one, so it is deleted before that press.
        delete h.grid()->copyMenu();
        // press() answers true because the row has the button, even though a disabled one does
        // nothing. A button the row does not have gives false, as evidence does on a provisional
        // sum.
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::copyValue));
        QVERIFY(!h.grid()->copyMenu()); // disabled: no menu
    }

    // A row's dialog buttons: the breakdown's tooltip follows its state, the evidence badge counts both
    // lists (none at zero), the allocation button names its shares, and the estimate button shows
    // only for a variation whose source record has an estimate that is not empty. Provisional sums
    // have only the breakdown and delete.
    void rowActionsAndTheirLabels() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.sourceActionId = QStringLiteral("rec-1");
        line.costTrade = QStringLiteral("Joinery");
        const qint64 id = line.id;
        h.document.provisionalSums.append(CommercialLine::blank(QStringLiteral("1")));
        const qint64 sumId = h.document.provisionalSums.first().id;
        h.refresh();
        // Writes each button as symbol=badge, so one list comparison covers which buttons there
        // are, their order and their counts. Nothing after the equals sign means no badge.
        const auto actionNames = [&h](CommercialLineRegister *grid, qint64 line) {
            QStringList names;
            for (const QVariant &button :
                 grid->cellOf(line, CommercialRegisterModel::actions).data(registerrole::actions).toList()) {
                names << button.toMap().value("symbol").toString() + u'=' + button.toMap().value("badge").toString();
            }
            return names;
        };
        CommercialLineRegister *variations = h.grid();
        CommercialLineRegister *sums = h.view->provisionalSums()->grid();
        QCOMPARE(h.button(id, CommercialRegisterModel::actions, 0).value("name").toString(),
                 QStringLiteral("Prepare a cost breakdown for client review."));
        QCOMPARE(actionNames(variations, id), (QStringList{"calculate=", "folder=", "delete="}));
        // Index 2 is the allocation button; index 0 is the requester. With no shares yet it offers
        // to allocate and shows the line's trade.
        QCOMPARE(h.button(id, CommercialRegisterModel::description, 2).value("text").toString(),
                 QStringLiteral("Allocate to CVR \u00B7 Joinery"));
        QCOMPARE(actionNames(sums, sumId), (QStringList{"calculate=", "delete="}));

        CommercialAttachment file;
        file.storagePath = QStringLiteral("p-1/1/a.pdf");
        CommercialLine &changed = h.document.variations.first();
        // Two external breakdowns and one piece of evidence give the badge 2 + 1 = 3; the same
        // file listed twice counts twice.
        changed.externalBreakdownAttachments = {file, file};
        changed.approvalEvidenceAttachments = {file};
        changed.breakdownNotes = QStringLiteral("Quoted");
        CommercialCvrAllocation share;
        share.amount = QStringLiteral("125.50");
        changed.cvrAllocations = {share};
        h.refresh();
        QCOMPARE(actionNames(variations, id), (QStringList{"calculate=", "folder=3", "delete="}));
        QCOMPARE(h.button(id, CommercialRegisterModel::actions, 0).value("name").toString(),
                 QStringLiteral("Continue the draft cost breakdown."));
        QCOMPARE(h.button(id, CommercialRegisterModel::description, 2).value("text").toString(),
                 QStringLiteral("1 CVR allocation \u00B7 GBP 125.50"));
        // Two shares of 125.50 make 251.00, and the label turns plural. The breakdown notes from
        // before are still set, so this also shows that an issue time outranks a draft.
        h.document.variations.first().cvrAllocations = {share, share};
        h.document.variations.first().breakdownIssuedAt = QStringLiteral("2026-03-02T09:00:00.000Z");
        h.refresh();
        QCOMPARE(h.button(id, CommercialRegisterModel::description, 2).value("text").toString(),
                 QStringLiteral("2 CVR allocations \u00B7 GBP 251.00"));
        QCOMPARE(h.button(id, CommercialRegisterModel::actions, 0).value("name").toString(),
                 QStringLiteral("Open the issued cost breakdown."));
        QCOMPARE(actionNames(variations, id).first(), QStringLiteral("receipt_long="));

        VariationResourceEstimate notes;
        notes.sourceActionKey = QStringLiteral("rec-1");
        // Estimates reach the view by their own call, keyed by the source record's id that the
        // line holds in sourceActionId, and take effect without refresh().
        h.view->setEstimates({{QStringLiteral("rec-1"), notes}});
        QCOMPARE(actionNames(variations, id).size(), 3); // empty: no items, no notes
        VariationResourceEstimate estimate = notes;
        estimate.items = {VariationResourceItem{}, VariationResourceItem{}};
        h.view->setEstimates({{QStringLiteral("rec-1"), estimate}});
        QCOMPARE(actionNames(variations, id), (QStringList{"receipt_long=", "engineering=2", "folder=3", "delete="}));

        using Button = CommercialRegisterModel::Button;
        // The log compared below must list these presses in order, and the refused evidence press
        // on the sum must add nothing to it.
        for (const Button button : {Button::breakdown, Button::evidence, Button::allocate, Button::estimate}) {
            QVERIFY(variations->press(id, button));
        }
        QVERIFY(sums->press(sumId, Button::breakdown));
        QVERIFY(!sums->press(sumId, Button::evidence));
        const QString n = QString::number(id);
        QCOMPARE(h.opened, (QStringList{"breakdown:variations:" + n, "evidence:" + n, "allocations:" + n,
                                        "estimate:" + n, "breakdown:provisionalSums:" + QString::number(sumId)}));
    }

    // The journal's latest entries as cards under the comment, and "Add reply" only for a comment
    // that is not blank.
    void journalCardsAndTheReply() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.comments = QStringLiteral("   ");
        CommercialJournalEntry entry;
        entry.role = QStringLiteral("contractor");
        entry.status = QStringLiteral("Contractor comment");
        entry.comment = QStringLiteral("Quote attached");
        entry.createdAt = QStringLiteral("2026-05-01T10:00:00Z");
        CommercialJournalEntry later = entry;
        later.comment = QStringLiteral("Revised quote");
        later.createdAt = QStringLiteral("2026-05-02T10:00:00Z");
        line.communicationJournal = {entry, later};
        const qint64 id = line.id;
        h.refresh();
        const QModelIndex comments = h.grid()->cellOf(id, CommercialRegisterModel::comments);
        QCOMPARE(comments.data(registerrole::cards).toList().size(), 2);
        QCOMPARE(comments.data(registerrole::cardFill).value<QColor>(), QColor(0xFF, 0xFB, 0xEB));
        QCOMPARE(comments.data(registerrole::cardStrongPrefix).toString(), QStringLiteral("Comment:"));
        QVERIFY(!comments.data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(h.grid()->rowHeight(0) > 96); // the cards make the row taller
        QVERIFY(!h.button(id, CommercialRegisterModel::comments, 0).value("enabled").toBool());
        // The press is accepted because the button exists, but no reply may come of it while the
        // comment is blank.
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::reply));
        QVERIFY(h.replies.isEmpty());
        h.document.variations.first().comments = QStringLiteral("Agreed");
        h.refresh();
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::reply));
        QCOMPARE(h.replies, QStringList{"Agreed"});
    }

    // However the register's model lays the new lines over its rows (inserting them, moving them,
    // resetting to them, or taking a line away and bringing it back), every row is as high as the
    // same lines shown in a register of their own: a row's height goes with its line, never with the
    // place a line stood in before (a reset keeps the heights of the places), and a line's row that
    // went is sized again when it comes back.
    void rowsAreSizedHoweverTheLinesChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("signal"); // how the model is expected to say it
        QTest::newRow("most lines replaced, the kept ones a place on") << "replace" << QByteArray(SIGNAL(modelReset()));
        QTest::newRow("a block moved to the end")
            << "move" << QByteArray(SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)));
        QTest::newRow("an edited line taken away and brought back")
            << "back" << QByteArray(SIGNAL(rowsInserted(QModelIndex, int, int)));
    }
    void rowsAreSizedHoweverTheLinesChange() {
        QFETCH(QString, change);
        QFETCH(QByteArray, signal);
        CommercialJournalEntry entry;
        entry.role = QStringLiteral("contractor");
        entry.status = QStringLiteral("Contractor comment");
        entry.comment = QStringLiteral("Quote attached");
        entry.createdAt = QStringLiteral("2026-05-01T10:00:00Z");
        // Fifty lines, every fifth with a journal (its row taller than the others).
        QList<CommercialLine> lines;
        // Tall rows stand at 0, 5, 10 and so on up to 45. The replace and move cases shift them,
        // so a height left behind with a place shows up as a mismatch.
        for (int i = 0; i < 50; ++i) {
            lines.append(CommercialLine::blank(QStringLiteral("1")));
            if (i % 5 == 0) {
                lines.last().communicationJournal = {entry, entry, entry};
            }
        }
        ViewHarness h;
        h.document.variations = lines;
        h.refresh();
        if (change == QStringLiteral("replace")) {
            QList<CommercialLine> next;
            for (int i = 0; i < lines.size(); ++i) {
                // Rows 1, 6, 11 and so on take the journal lines from 0, 5, 10; the other 40 are
                // new. If a reset kept heights by place, row 0 would stay tall for a line without
                // cards and row 1 short for one with them.
                next.append(i % 5 == 1 ? lines.at(i - 1) : CommercialLine::blank(QStringLiteral("1")));
            }
            lines = next;
        } else if (change == QStringLiteral("move")) {
            lines = lines.mid(12) + lines.first(12);
        } else if (change == QStringLiteral("back")) {
            // An edit sizes the line's row to its cards; the row is then taken away.
            lines.first().description = QStringLiteral("Revised drainage");
            h.document.variations = lines;
            h.refresh();
            // Removed from the document but kept in the local list, so the final refresh brings
            // the same line, with the same id, back to the top.
            h.document.variations.removeFirst();
            h.refresh();
        }
        // The spy starts after the preparation, so it hears just the last change and not, in the
        // "back" case, the edit and removal before it.
        QSignalSpy said(h.grid()->lines(), signal.constData());
        h.document.variations = lines;
        h.refresh();
        // Guards the case itself: if the model brought in the lines another way, the heights might
        // still agree, but the path named in the table would not have been tested.
        QVERIFY(!said.isEmpty());
        // A second harness shows the same lines for the first time, at the same size, and so gives
        // the heights to expect without any pixel figure in the test.
        ViewHarness fresh;
        fresh.document.variations = lines;
        fresh.refresh();
        QCOMPARE(h.grid()->lines()->rowCount(), int(lines.size()));
        for (int row = 0; row < int(lines.size()); ++row) {
            QVERIFY2(h.grid()->rowHeight(row) == fresh.grid()->rowHeight(row),
                     qPrintable(QStringLiteral("row %1: %2, shown afresh %3")
                                    .arg(row)
                                    .arg(h.grid()->rowHeight(row))
                                    .arg(fresh.grid()->rowHeight(row))));
        }
        QCOMPARE(h.grid()->height(), fresh.grid()->height()); // the register as high as its rows
    }

    void statusList_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colour");
        // The stored text is not one of the list's choices, so the cell reads Pending, while the
        // colour still comes from the stored words: green, not the amber of Pending.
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
        const qint64 id = h.document.variations.first().id;
        QCOMPARE(h.cell(id, CommercialRegisterModel::status).toString(), shown);
        QCOMPARE(h.cell(id, CommercialRegisterModel::status, registerrole::tileBorder).value<QColor>().name(), colour);
        QColor fill = QColor(colour);
        fill.setAlphaF(0.10);
        QCOMPARE(h.cell(id, CommercialRegisterModel::status, registerrole::tileFill).value<QColor>(), fill);
        // Chosen from the list, the status is stored as chosen; an empty choice is not.
        QVERIFY(h.grid()->lines()->setData(h.grid()->cellOf(id, CommercialRegisterModel::status), "Approved"));
        QCOMPARE(h.document.variations.first().status, QStringLiteral("Approved"));
        // setData returns false for an empty choice and the stored status stays, so a choice of
        // nothing cannot blank it.
        QVERIFY(!h.grid()->lines()->setData(h.grid()->cellOf(id, CommercialRegisterModel::status), QString()));
        QCOMPARE(h.document.variations.first().status, QStringLiteral("Approved"));
    }

    void rowsComeAndGoWithTheirLines() {
        ViewHarness h;
        CommercialLine provisional = CommercialLine::blank(QStringLiteral("1"));
        h.document.provisionalSums = {provisional};
        const qint64 first = h.addVariation().id;
        const qint64 second = h.addVariation().id;
        h.refresh();
        // A provisional sum asks for no requester and offers no allocation: its date alone.
        const QVariantList sumButtons = h.view->provisionalSums()
                                            ->grid()
                                            ->cellOf(provisional.id, CommercialRegisterModel::description)
                                            .data(registerrole::actions)
                                            .toList();
        QCOMPARE(sumButtons.size(), 1);
        QCOMPARE(sumButtons.first().toMap().value("text").toString(), QStringLiteral("Date"));
        QCOMPARE(h.button(first, CommercialRegisterModel::description, 0).value("text").toString(),
                 QStringLiteral("Requested by"));
        QVERIFY(h.grid()->press(first, CommercialRegisterModel::Button::remove));
        QCOMPARE(h.view->variations()->rowKeys(), QStringList{"variations-" + QString::number(second)});
    }

    // Who asked and when, through their buttons: the date from the picker as "dd/MM/yy", the
    // requester from its prompt; a cancelled one changes nothing.
    void requestedByAndDate() {
        ViewHarness h;
        CommercialLine &line = h.addVariation();
        line.requestedDate = QStringLiteral("03/02/19"); // before the picker's first day
        const qint64 id = line.id;
        h.refresh();
        auto openedOn = std::make_shared<QDate>();
        h.grid()->setDatePicker([openedOn](QWidget *, QDate initial, QDate, QDate) {
            return pickedDate(openedOn, initial, QDate(2026, 4, 9));
        });
        auto answers = std::make_shared<QList<std::optional<QString>>>(
            QList<std::optional<QString>>{std::nullopt, QStringLiteral("Site manager")});
        h.grid()->setTextPrompt([answers](QWidget *, QString) { return typedAnswer(answers); });
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::requestedDate));
        QTRY_COMPARE(h.document.variations.first().requestedDate, QStringLiteral("09/04/26"));
        QCOMPARE(*openedOn, QDate(2020, 1, 1));
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::requestedBy));
        // Lets the cancelled prompt finish first; without this the check could pass merely because
        // the answer had not been handled yet.
        QCoreApplication::processEvents();
        QCOMPARE(h.document.variations.first().requestedBy, QString());
        QVERIFY(h.grid()->press(id, CommercialRegisterModel::Button::requestedBy));
        QTRY_COMPARE(h.document.variations.first().requestedBy, QStringLiteral("Site manager"));
        QCOMPARE(h.button(id, CommercialRegisterModel::description, 0).value("text").toString(),
                 QStringLiteral("Requested by: Site manager"));
    }

    // The requester's prompt answers what was typed, even nothing (to clear it), and none when
    // cancelled.
    void requestedByPromptAnswersWhatWasTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        // An empty optional means cancelled, while an optional holding an empty text means the
        // name was cleared. The two must stay distinct, or cancelling would wipe the requester.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("typed and saved") << "Client PM" << true << std::optional<QString>(QStringLiteral("Client PM"));
        QTest::newRow("cleared and saved") << "" << true << std::optional<QString>(QString());
        QTest::newRow("cancelled") << "Client PM" << false << std::optional<QString>();
    }
    void requestedByPromptAnswersWhatWasTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(std::optional<QString>, answer);
        QWidget window;
        window.show();
        // The call starts the prompt and returns a task that is kept while the test works the
        // dialog and awaited at the end. The polling below runs the event loop until the dialog is
        // on screen.
        QCoro::Task<std::optional<QString>> task = showRequestedByDialog(&window, QStringLiteral("Site"));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QDialog *>(QStringLiteral("requestedByDialog"))) && dialog->isVisible());
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("requestedBy"));
        QCOMPARE(field->text(), QStringLiteral("Site"));
        field->setText(typed);
        if (saved) {
            dialog->findChild<QAbstractButton *>(QStringLiteral("saveRequestedBy"))->click();
        } else {
            dialog->reject();
        }
        QCOMPARE(async::waitForTask(std::move(task)), answer);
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
        // An entry with no value is still an entry, so the total turns from "Not set" into GBP
        // 0.00.
        QCOMPARE(schedule->totalText(), QStringLiteral("GBP 0.00"));
        // This row is used through the refreshes that follow the date and the typed value, so the
        // schedule must keep a row while its entry stays. Once the remove button is clicked the
        // pointer must not be used again.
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

        // The letters are turned away while the comma and point are kept: "1,250.5" is stored as
        // typed, and the total reads it as 1250.50.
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
        // The second entry and the orphan line belong to a statement that is not in the document.
        // They show on no single package but still count in the combined card.
        h.document.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "150", "a"),
                                       CommercialValuationEntry::blank("Valuation 2", "40", "gone")};
        CommercialLine &orphan = h.addVariation("gone");
        orphan.add = QStringLiteral("10");
        orphan.status = QStringLiteral("Approved");
        // No statement has this id, so the subtitle falls back to the general words "Funding
        // package".
        h.selected = QStringLiteral("z");
        h.refresh();
        QCOMPARE(panel->subtitle(), QStringLiteral("Selected: Funding package \u00B7 3 funding packages"));
        // Package A has 150 invoiced against 100, so its remainder is held at 0. Combined, the
        // stray entry and line count too: 150 + 40 = 190 invoiced, and 600 + 10 - 190 = 420 left.
        // The cards' own remainders add up to 500 instead, because A's excess of 50 and the stray
        // amounts enter only in the combined card.
        QCOMPARE(panel->cards(), QStringList({"A|GBP 100.00|GBP 150.00|GBP 0.00|#f59e0b|0",
                                              "B|GBP 200.00|GBP 0.00|GBP 200.00|#0ea5e9|0",
                                              "C|GBP 300.00|GBP 0.00|GBP 300.00|#f59e0b|0",
                                              "Combined project|GBP 600.00|GBP 190.00|GBP 420.00|#22c55e|0"}));
        // A card selects its package.
        panel->setExpanded(true);
        // The click is a simulated mouse press on the card, so the panel is opened and the view
        // shown first. Cards count from 0, so card 1 is B, and its id replaces the unknown "z"
        // through the selectStatement command.
        h.view->show();
        QTest::mouseClick(panel->card(1), Qt::LeftButton);
        QCOMPARE(h.selected, std::optional<QString>(QStringLiteral("b")));
    }
};

// As this Q_OBJECT class is declared in a .cpp, the .moc include that follows must stay after it,
// or its meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestCommercialStatementView)
#include "test_commercial_statement_view.moc"
