// The planner screen driven as a user drives it, over the real planner session and a storage that
// keeps the programme in memory: grid edits, bar drags, links drawn on the chart, split bars, the
// trade key and the calendar dialogs, each ending in the stored programme.

#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/planner_status_strip.h"
#include "features/planner/presentation/planner_toolbar.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "features/planner/presentation/programme_calendar_dialog.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "core/theme/pellorin_theme.h"
#include "features/planner/domain/planner_trades.h"

#include "event_turns.h"
#include "planner_page_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolTip>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;
using namespace pellorin::planner::page_fixture;

namespace {

// Runs the real planner page over a storage kept in memory and checks that what a user does
// reaches the stored programme. A typical test opens a programme on a chosen "today", waits until
// the grid, chart or panel has been built, acts by mouse, key or page call, answers the dialog
// that appears and then compares rows, messages, undo steps or saves. Much of the page's work is
// queued, so expected results are awaited, while checks that nothing happened first let the queued
// work run. The fixture is local to each test and gone before cleanup(), which clears the dialogs
// still open. Ids 1 to 4 stand for Fit-out, Frames, Doors and Boards.
class TestPlannerPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when one stopped at a
    // failed check. A dialog left open could otherwise be found by the next test's search for an
    // open dialog. Deletion is deferred and then carried out by running the queued work, so a
    // dialog is not destroyed while it is still handling its close.
    void cleanup() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget)) {
                widget->close();
                widget->deleteLater();
            }
        }
        testing::runQueuedWork();
    }

    void startDateEditedInTheGridKeepsTheWorkingDays() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        // The page builds its grid and chart after opening, so a click position is usable only
        // once the cell has a valid rectangle. The tests that click cells or bars wait like this
        // first.
        QTRY_VERIFY(fixture.grid()->cellRect(3, PlannerColumn::start).isValid());
        QTest::mouseClick(fixture.grid()->viewport(), Qt::LeftButton, {}, fixture.cellCentre(3, PlannerColumn::start));
        QDialog *picker = nullptr;
        QTRY_VERIFY((picker = openDialog<QDialog>()) != nullptr);
        QCOMPARE(picker->objectName(), QStringLiteral("pellorinDatePicker"));
        // The choice lands on a day that is not worked, so the row is expected to begin on Monday
        // 20 July and, keeping its five working days, to end on Friday the 24th.
        picker->findChild<QCalendarWidget *>()->setSelectedDate(pageDay(7, 18)); // a Saturday
        picker->accept();
        // Five working days from the Monday after.
        QTRY_COMPARE(fixture.row(3).startDate, pageDay(7, 20));
        QCOMPARE(fixture.row(3).endDate, pageDay(7, 24));
        // The stored text is awaited separately from the row in memory, because saving follows the
        // change later.
        QTRY_VERIFY(fixture.storage->stored->contains(QStringLiteral("2026-07-20")));
        QCOMPARE(fixture.page->programme().programmeMovements.size(), 0); // before the start on site
    }

    // With today on 8 July the work on site has begun, so a change of dates is held back until a
    // reason is given. The row changes when the reason is saved and stays as it was when the
    // dialog is rejected.
    void dateChangeAfterTheStartOnSiteNeedsAReason() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(7, 8));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->setDuration(2, 7); // Frames now ends Tuesday 14 July
        ProgrammeMovementReasonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<ProgrammeMovementReasonDialog>()) != nullptr);
        // The delay counts calendar days: the finish goes from Friday 10 to Tuesday 14 July, four
        // days later, although only two working days were added. The start does not move, so the
        // dialog has no line for it.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("movementText"))->text(),
                 QStringLiteral("Delayed by 4 days"));
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("movementStart")));
        dialog->reasonField()->setPlainText(QStringLiteral(" \n "));
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Calling save() directly goes past the disabled button, which shows that the dialog
        // itself refuses a reason made of blanks and stays open.
        dialog->save();
        QVERIFY(dialog->isVisible());
        dialog->reasonField()->setPlainText(QStringLiteral("  Late frames  "));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(fixture.row(2).endDate, pageDay(7, 14));
        const ProgrammeMovement movement = fixture.page->programme().programmeMovements.first();
        // The reason was typed with spaces around it and is kept without them.
        QCOMPARE(movement.reason, QStringLiteral("Late frames"));
        QCOMPARE(movement.finishDeltaDays, 4);

        // A cancelled reason leaves the row as it was.
        fixture.page->setDuration(2, 3);
        QTRY_VERIFY((dialog = openDialog<ProgrammeMovementReasonDialog>()) != nullptr);
        dialog->reject();
        QTRY_COMPARE(fixture.page->shownMessages().last(), QStringLiteral("Programme date change cancelled."));
        QCOMPARE(fixture.row(2).endDate, pageDay(7, 14));
    }

    void milestoneLeavesOnlyItsStartEditable() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.visibleColumns << PlannerColumn::type;
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(3, PlannerColumn::type).isValid());
        PlannerGridModel *model = fixture.grid()->gridModel();
        const QModelIndex type = model->index(model->rowOf(3), model->columnIndex(PlannerColumn::type));
        fixture.grid()->edit(type);
        auto *box = fixture.grid()->findChild<QComboBox *>(QStringLiteral("programme-type-3"));
        QVERIFY(box);
        // Setting the index from code does not make a QComboBox send activated, which stands for a
        // user's choice, so the signal is sent by hand on the next line. Without it the row would
        // keep its type.
        box->setCurrentIndex(1);
        Q_EMIT box->activated(1);
        QTRY_COMPARE(fixture.row(3).type, ItemType::milestone);
        // Becoming a milestone pulls the finish back onto the start: Doors ran 13 to 17 July and
        // now both dates are the 13th.
        QCOMPARE(fixture.row(3).endDate, pageDay(7, 13));
        QTRY_VERIFY(!(model->flags(model->index(model->rowOf(3), model->columnIndex(PlannerColumn::duration))) &
                      Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(model->rowOf(2), model->columnIndex(PlannerColumn::duration))) &
                Qt::ItemIsEditable);
        // The finish cell opens no picker; the start cell still does.
        QTest::mouseClick(fixture.grid()->viewport(), Qt::LeftButton, {}, fixture.cellCentre(3, PlannerColumn::finish));
        QVERIFY(!openDialog<QDialog>());
        // The picker is looked for straight after this click, without waiting. That it is there at
        // once gives weight to the check above, which also did not wait before finding no picker
        // for the finish.
        QTest::mouseClick(fixture.grid()->viewport(), Qt::LeftButton, {}, fixture.cellCentre(3, PlannerColumn::start));
        QVERIFY(openDialog<QDialog>());
    }

    void durationTypedInTheGrid() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        // The unit typed below depends on this setting: 2w is twice the working week, so twelve
        // days here. With a five-day week it would be ten and the row would end on Friday 17 July.
        programme.workingWeekDays = 6;
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(2, PlannerColumn::duration).isValid());
        PlannerGridModel *model = fixture.grid()->gridModel();
        const QModelIndex duration = model->index(model->rowOf(2), model->columnIndex(PlannerColumn::duration));
        fixture.grid()->edit(duration);
        // The editor's object name ends in the row's id, which is how the right field is found
        // among the grid's children.
        auto *field = fixture.grid()->findChild<QLineEdit *>(QStringLiteral("duration-2"));
        QVERIFY(field);
        field->clear();
        QTest::keyClicks(field, QStringLiteral("2w"));
        QTest::keyClick(field, Qt::Key_Return);
        // Twelve working days of a six-day week from Monday 6 July.
        QTRY_COMPARE(fixture.row(2).endDate, pageDay(7, 18));
    }

    void barDraggedOnTheChartMovesOnRelease() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.compactTimeline = false; // 28 a day
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.chart()->barRect(2).isValid());
        const QPoint press = fixture.chart()->barRect(2).center().toPoint();
        QTest::mousePress(fixture.chart(), Qt::LeftButton, {}, press);
        // The move is built by hand with the left button among the held buttons, so the chart
        // takes it for a drag and not for a pointer passing over. At 28 a day, 80 to the right is
        // about 2.9 days, which lands on three.
        QMouseEvent move(QEvent::MouseMove, press + QPoint(80, 0), fixture.chart()->mapToGlobal(press + QPoint(80, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(fixture.chart(), &move);
        QCOMPARE(fixture.row(2).startDate, pageDay(7, 6)); // nothing stored while dragging
        QTest::mouseRelease(fixture.chart(), Qt::LeftButton, {}, press + QPoint(80, 0));
        QTRY_COMPARE(fixture.row(2).startDate, pageDay(7, 9));
        // From Thursday 9 July the five working days are the 9th, 10th, 13th, 14th and 15th: the
        // bar keeps its working days, not its calendar length.
        QCOMPARE(fixture.row(2).endDate, pageDay(7, 15));
        // The whole drag counts as a single undo step, recorded on release.
        QCOMPARE(fixture.page->session().undoHistory().size(), 1);
    }

    // A bar's menu pops up without an event loop of its own (the right click returns at once) and,
    // belonging to the chart, goes with it when the planner closes while the menu is open.
    void barMenuPopsUpAndGoesWithTheChart() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.chart()->barRect(2).isValid());
        const QPoint at = fixture.chart()->barRect(2).center().toPoint();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, fixture.chart()->mapToGlobal(at));
        // sendEvent returns once the chart has handled the click. A menu run with its own event
        // loop would hold the test here until somebody closed it.
        QApplication::sendEvent(fixture.chart(), &click);
        // A QPointer turns null when its object is destroyed, so the last check can tell that the
        // menu went with the chart without touching freed memory.
        QPointer<QMenu> menu = fixture.chart()->findChild<QMenu *>(QStringLiteral("programme-bar-menu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 2);
        fixture.page.reset();
        QVERIFY(!menu);
    }

    // Follows one link from the first handle to the stored dependency: link mode on, two handle
    // clicks, the lag dialog, then the dates worked out again. The second half counts how often
    // the chart routes its arrows, because routing is meant to follow the rows and not each
    // repaint.
    void linkDrawnBetweenHandlesAsksForTheLag() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.showCritical = false;
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.chart()->barRect(4).isValid());
        fixture.page->startDependencyLinking(2);
        // The programme was opened with this switched off. Starting to link turns it on, since
        // linkHandlesFadeAndArrowsAreNamed shows that the arrow layer is hidden without it.
        QVERIFY(fixture.page->programme().showCritical);
        QTRY_VERIFY(fixture.chart()->content().linking);
        QCOMPARE(fixture.page->ganttPanel()->bannerText(),
                 QStringLiteral("1. Select the start or finish handle on the predecessor bar."));
        // Boards' start first, then Frames' finish: the earlier end still leads.
        const QRectF boards = fixture.chart()->barRect(4);
        const QRectF frames = fixture.chart()->barRect(2);
        // The points are measured from the bar's edges and lie on its end handles: just inside the
        // left edge for the start and just past the right edge for the finish. Changing the size
        // or place of the handles means changing these offsets.
        QTest::mouseClick(fixture.chart(), Qt::LeftButton, {}, QPoint(int(boards.left() + 2), int(boards.top() + 12)));
        QTRY_COMPARE(fixture.page->pendingLinkPoint(),
                     std::optional<DependencyLinkPoint>(DependencyLinkPoint{4, DependencyEndpoint::start, {}}));
        QTRY_VERIFY(fixture.page->ganttPanel()->bannerText().startsWith(QStringLiteral("2. Boards start selected.")));
        QTest::mouseClick(fixture.chart(), Qt::LeftButton, {}, QPoint(int(frames.right() + 2), int(frames.top() + 12)));
        DependencyTimingDialog *timing = nullptr;
        QTRY_VERIFY((timing = openDialog<DependencyTimingDialog>()) != nullptr);
        timing->lagInput()->clear();
        // The letter is refused while sign and digits pass, so the text becomes +20; the Backspace
        // after it leaves +2, and the value is 2.
        QTest::keyClicks(timing->lagInput(), QStringLiteral("+2x0"));
        QCOMPARE(timing->lagInput()->text(), QStringLiteral("+20"));
        QTest::keyClick(timing->lagInput(), Qt::Key_Backspace);
        QCOMPARE(timing->value(), std::optional<int>(2));
        // Frames ends Friday 10 July: two working days' gap puts Boards on Wednesday 15 July, its five
        // working days running to the Tuesday after.
        QCOMPARE(timing->previewText(), QStringLiteral("SUCCESSOR DATES  15/07/26  →  21/07/26"));
        QTest::mouseClick(timing->createButton(), Qt::LeftButton);
        QTRY_COMPARE(fixture.row(4).dependencies.size(), 1);
        QCOMPARE(fixture.row(4).dependencies.first().lagDays, 2);
        QCOMPARE(fixture.row(4).startDate, pageDay(7, 15));
        QCOMPARE(fixture.page->shownMessages().last(),
                 QStringLiteral("Frames linked to Boards (FS, +2 working days)."));
        // Creating the link ends link mode, so the next click on a handle does not begin another
        // one.
        QVERIFY(!fixture.page->dependencyLinking());

        // The arrows are routed again only when rows, dates or links change.
        QTRY_COMPARE(findPlannerItem(fixture.chart()->content().rows, 4)->dependencies.size(), 1);
        fixture.chart()->repaint();
        // repaint() paints before it returns, so the counter is up to date when read. Without the
        // repaint before it, a routing still due would be charged to the selection that follows.
        const int routings = fixture.chart()->arrowRoutings();
        fixture.page->selectItem(3);
        QTRY_COMPARE(fixture.chart()->content().selectedItemId, std::optional<qint64>(3));
        fixture.chart()->repaint();
        QCOMPARE(fixture.chart()->arrowRoutings(), routings);
        // Frames now ends on Monday 13 July. The gap of two working days takes the 14th and 15th,
        // so the linked Boards moves to Thursday the 16th. One change of dates is expected to cost
        // exactly one more routing, although two rows moved.
        fixture.page->setDuration(2, 6);
        QTRY_COMPARE(findPlannerItem(fixture.chart()->content().rows, 4)->startDate, pageDay(7, 16));
        fixture.chart()->repaint();
        QCOMPARE(fixture.chart()->arrowRoutings(), routings + 1);
    }

    // Works on the dialog alone, without a page. The function passed in stands for the page's
    // calculation of the successor's dates and takes the lag as its argument.
    void lagInputStaysInItsBounds() {
        DependencyTimingDialog dialog(QStringLiteral("A"), QStringLiteral("B"), DependencyType::finishStart,
                                      [](int lag) { return qMakePair(pageDay(7, 6).addDays(lag), pageDay(7, 7)); });
        dialog.lagInput()->clear();
        // The fourth digit would take the lag past 999 and is refused as it is typed, so 100 is
        // left and not a value cut down to the limit.
        QTest::keyClicks(dialog.lagInput(), QStringLiteral("1000"));
        QCOMPARE(dialog.lagInput()->text(), QStringLiteral("100"));
        dialog.lagInput()->clear();
        // A sign without digits is allowed as a step in typing, but it has no value yet: the link
        // cannot be created and the description gives the bounds instead. The plus button then
        // counts from zero and arrives at 1.
        QTest::keyClicks(dialog.lagInput(), QStringLiteral("-"));
        QVERIFY(!dialog.createButton()->isEnabled());
        QCOMPARE(dialog.description(), QStringLiteral("Enter an offset from −999 to +999."));
        dialog.findChild<QToolButton *>(QStringLiteral("dependency-lag-plus"))->click();
        QCOMPARE(dialog.value(), std::optional<int>(1));
        // Stepping is held to the same limit as typing: from 999 the plus button changes nothing.
        dialog.set(999);
        dialog.findChild<QToolButton *>(QStringLiteral("dependency-lag-plus"))->click();
        QCOMPARE(dialog.value(), std::optional<int>(999));
    }

    void splitBarsSavedThroughTheDialog() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->splitTask(3);
        SplitTaskDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<SplitTaskDialog>()) != nullptr);
        // The button that goes back to one bar is offered only for a row that is already split;
        // the dialog opened a second time below does have it.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("use-continuous-bar")));
        // Bars are numbered from 0 here and from 1 in the dialog's texts. Two days make the first
        // bar 13 to 14 July, so the bar added next is proposed for the 15th, the following working
        // day.
        dialog->typeDuration(0, QStringLiteral("2"));
        dialog->findChild<QPushButton *>(QStringLiteral("add-another-split-bar"))->click();
        QCOMPARE(dialog->drafts()[1].start, pageDay(7, 15));
        dialog->setLabel(1, QStringLiteral(" Commission "));
        dialog->pickStart(1, pageDay(7, 14)); // now on bar 1's finish
        QCOMPARE(dialog->validation(),
                 std::optional<QString>(QStringLiteral("Bar 2 overlaps Bar 1. Change its dates or use Sort by date.")));
        // With an overlap still reported, save() leaves the dialog open, so nothing reaches the
        // row before the second bar has been moved to 20 July.
        dialog->save();
        QVERIFY(dialog->isVisible());
        dialog->pickStart(1, pageDay(7, 20));
        QVERIFY(!dialog->validation());
        dialog->save();
        QTRY_COMPARE(fixture.row(3).segments.size(), 2);
        QCOMPARE(fixture.row(3).segments[1].label, QStringLiteral("Commission"));
        // The row's own dates follow its bars: the start of the first, 13 July, and the end of the
        // last, which begins on the 20th and lasts two days.
        QCOMPARE(fixture.row(3).startDate, pageDay(7, 13));
        QCOMPARE(fixture.row(3).endDate, pageDay(7, 21));

        // Back to one bar over the same span.
        fixture.page->splitTask(3);
        QTRY_VERIFY((dialog = openDialog<SplitTaskDialog>()) != nullptr);
        // Dropping the bars keeps the outer dates, so the row now also covers the days that lay
        // between them.
        dialog->findChild<QPushButton *>(QStringLiteral("use-continuous-bar"))->click();
        QTRY_VERIFY(fixture.row(3).segments.isEmpty());
        QCOMPARE(fixture.row(3).endDate, pageDay(7, 21));
    }

    // Takes one trade through its whole life in the key: added, refused as a duplicate, renamed,
    // removed, and at last the key replaced by the company's. After each step the rows, the filter
    // or the messages must agree with the key, because rows and filter refer to a trade by its
    // name.
    void tradeKeyEditsReachRowsAndFilters() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.selectedTrade = QStringLiteral("Joinery");
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->setShowTradeKey(true);
        QTRY_VERIFY(fixture.page->tradePanel()->isVisible());
        QLineEdit *name = fixture.page->tradePanel()->nameField();
        QTest::keyClicks(name, QStringLiteral("Glazing"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(fixture.page->programme().trades.last().name, QStringLiteral("Glazing"));
        QVERIFY(name->text().isEmpty());
        // Names are compared without regard to case, so this counts as the trade just added. The
        // key does not grow, and the text stays in the field, whereas an accepted name clears it.
        QTest::keyClicks(name, QStringLiteral("glazing"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(fixture.page->programme().trades.size(), defaultTradeKey().size() + 1);
        QCOMPARE(name->text(), QStringLiteral("glazing"));

        fixture.page->updateTrade(QStringLiteral("Joinery"),
                                  TradeEdit{QStringLiteral("Carpentry"), 0xFF123456, BarPattern::wood, false});
        // Frames held the old name and the filter was set to it; both follow the rename. Otherwise
        // the row would point to a trade missing from the key and the filter would match nothing.
        QTRY_COMPARE(fixture.row(2).trade, QStringLiteral("Carpentry"));
        QCOMPARE(fixture.page->newTradeColor(), 0xFF123456u);
        QTRY_COMPARE(fixture.page->toolbar()->tradeFilter()->currentText(), QStringLiteral("Carpentry"));

        // The last value of the edit asks for removal. Frames and Doors are the two rows of this
        // trade, which gives the count in the message, and the filter falls back to all trades
        // because its choice is gone.
        fixture.page->updateTrade(QStringLiteral("Carpentry"), TradeEdit{QStringLiteral("Carpentry"), 0, {}, true});
        QTRY_COMPARE(fixture.page->toolbar()->tradeFilter()->currentText(), QStringLiteral("All trades"));
        QCOMPARE(fixture.page->shownMessages().last(),
                 QStringLiteral("Carpentry removed from this programme. 2 programme rows are now unassigned and shown "
                                "in grey."));
        QVERIFY(fixture.page->toolbar()->tradeFilter()->findText(QStringLiteral("Carpentry")) < 0);
        QCOMPARE(fixture.row(3).color, unknownTradeColor);
        // An unassigned row's trade cell shows the first trade from A to Z.
        PlannerGridModel *model = fixture.grid()->gridModel();
        QTRY_COMPARE(model->index(model->rowOf(3), model->columnIndex(PlannerColumn::trade)).data().toString(),
                     QStringLiteral("Brickwork"));

        // The company standard replaces the key; rows of a trade it lacks keep their looks.
        fixture.storage->tradeTemplate =
            QStringLiteral(R"({"version":2,"trades":[{"name":"Drylining","color":4278190335,"pattern":"dotted"}]})");
        fixture.page->loadStandardTradeTemplate();
        QTRY_COMPARE(fixture.page->programme().trades.size(), 1);
        // The template writes its colour as a decimal number: 4278190335 is 0xFF0000FF, opaque
        // blue. Boards belongs to Drylining, the one trade in the template, and so takes that
        // colour.
        QCOMPARE(fixture.row(4).color, 0xFF0000FFu);
        QCOMPARE(fixture.page->shownMessages().last(),
                 QStringLiteral("This programme is now using the company standard trade key."));
    }

    void workedDatesInsideAShutdownAreDroppedOnSave() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.nonWorkingPeriods = {NonWorkingPeriod{pageDay(7, 20), pageDay(7, 24), QStringLiteral("Shutdown")}};
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->manageExtraWorkingDates();
        ExtraWorkingDatesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<ExtraWorkingDatesDialog>()) != nullptr);
        // Wednesday 22 July lies within the shutdown of 20 to 24 July, Saturday the 11th does not.
        // Both are accepted in the dialog, and the first is dropped when the dates are saved.
        dialog->addDate(pageDay(7, 22));
        dialog->addDate(pageDay(7, 11));
        buttonIn(dialog, QStringLiteral("Save working dates"))->click();
        QTRY_COMPARE(fixture.page->programme().extraWorkingDates, (QList<QDate>{pageDay(7, 11)}));

        // Clearing the shutdowns says so; the calendar change is one undo step.
        fixture.page->manageNonWorkingDays();
        NonWorkingDaysDialog *periods = nullptr;
        QTRY_VERIFY((periods = openDialog<NonWorkingDaysDialog>()) != nullptr);
        periods->removePeriod(0);
        buttonIn(periods, QStringLiteral("Save calendar"))->click();
        QTRY_COMPARE(fixture.page->shownMessages().last(), QStringLiteral("No-working periods cleared."));
        QVERIFY(fixture.page->programme().nonWorkingPeriods.isEmpty());
        // One undo must bring the shutdown back; had the save recorded several steps, the list
        // could still be empty after the first.
        fixture.page->undo();
        QCOMPARE(fixture.page->programme().nonWorkingPeriods.size(), 1);
    }

    void columnsSizedFromTheHeader() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        QHeaderView *header = fixture.grid()->horizontalHeader();
        PlannerGridModel *model = fixture.grid()->gridModel();
        // The width asked for is far over the column's limit, so 420 is what gets stored. The
        // stored width is compared, since that is what the programme keeps for the next opening.
        header->resizeSection(model->columnIndex(PlannerColumn::task), 1000);
        QTRY_COMPARE(storedColumnWidth(fixture.page->programme(), PlannerColumn::task), 420.0);

        // Progress mode shows its own columns, which the header can neither size nor reorder.
        fixture.page->change(
            [](PlannerProgramme &p, std::optional<qint64> &) { p.plannerMode = PlannerMode::progress; });
        // Waiting for the column at position 2 makes sure that the header has taken on progress
        // mode before its resize mode and ordering are read.
        QTRY_COMPARE(model->columnAt(2), PlannerColumn::progress);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!fixture.grid()->gridHeader()->reorderable());
    }

    void chartDatesToggleWorkedDaysAndJumpToToday() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(7, 20));
        QTRY_VERIFY(fixture.page->ganttPanel());
        PlannerGanttChart *chart = fixture.chart();
        // With today on 20 July the chart's window opens two weeks earlier, on the 6th. The day
        // positions, and the 14 days in the scroll sum below, rest on this.
        QTRY_VERIFY(chart->content().window.start == pageDay(7, 6));
        // Gives a point a little inside the day's left edge and near the bottom of the chart's
        // header, where the dates can be clicked. The x is asked for again at each call, so it
        // follows the chart's present scale.
        const auto dayCell = [chart](const QDate &date) {
            return QPoint(int(chart->xForDate(date) + 5), PlannerGanttChart::headerHeight - 10);
        };
        QTest::mouseClick(chart, Qt::LeftButton, {}, dayCell(pageDay(7, 11))); // a Saturday
        QTRY_COMPARE(fixture.page->programme().extraWorkingDates, (QList<QDate>{pageDay(7, 11)}));
        QTest::mouseClick(chart, Qt::LeftButton, {}, dayCell(pageDay(7, 8))); // a working Wednesday
        // A click on a day that is worked anyway must change nothing, and there is no event to
        // wait for. The queued work is run first, so a late change would still be seen.
        testing::runQueuedWork();
        QCOMPARE(fixture.page->programme().extraWorkingDates, (QList<QDate>{pageDay(7, 11)}));
        // The same click that added the Saturday takes it away again.
        QTest::mouseClick(chart, Qt::LeftButton, {}, dayCell(pageDay(7, 11)));
        QTRY_VERIFY(fixture.page->programme().extraWorkingDates.isEmpty());

        GanttHorizontalScrollbar *across = fixture.page->ganttPanel()->horizontalBar();
        // The dates' scrollbar runs under the chart, from the grid's edge to the chart's.
        QCOMPARE(across->mapTo(fixture.page.get(), QPoint(0, 0)).x(),
                 chart->mapTo(fixture.page.get(), QPoint(0, 0)).x());
        QCOMPARE(across->width(), chart->width());
        fixture.page->ganttPanel()->jumpToToday(false);
        // Today lies 14 days of 22 each into the window, 308 along, and is to stand a third of the
        // chart's width from the left. For a chart 600 wide that is 308 - 200 = 108. The clamp
        // keeps the sum within the scrollbar, so a wide chart gives 0 and not a negative position.
        const int expected = std::clamp(int(std::lround(14 * 22 - chart->width() / 3.0)), 0, across->maximum());
        QCOMPARE(across->value(), expected);
    }

    // "Set SOS row": the chooser offers the summary and its activities with the date each gives, and
    // moves the programme so that the chosen row starts on the chosen date.
    void startOnSiteChooserMovesTheProgrammeToTheChosenRowAndDate_data() {
        QTest::addColumn<bool>("fromMasterProgramme");
        QTest::newRow("date from the Master Programme") << true;
        QTest::newRow("no project start date") << false;
    }
    void startOnSiteChooserMovesTheProgrammeToTheChosenRowAndDate() {
        QFETCH(bool, fromMasterProgramme);
        PlannerPageFixture fixture;
        if (fromMasterProgramme) {
            // Set before the page opens. Without it the chooser shows the same Start on Site date,
            // but not the note that the date was brought through from elsewhere.
            fixture.projectStart = pageDay(7, 6);
        }
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        QPushButton *setRow = buttonIn(fixture.page.get(), QStringLiteral("Set SOS row"));
        QVERIFY(setRow);
        setRow->click();
        StartOnSiteAnchorDialog *chooser = nullptr;
        QTRY_VERIFY((chooser = openDialog<StartOnSiteAnchorDialog>()) != nullptr);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Choose the Start on Site row"));
        // The section is chosen at first, although the test has picked nothing;
        // anchorChooserMovesTheProgrammeOntoTheChosenRow shows the programme already anchored to
        // row 1.
        QCOMPARE(chooser->chosenRow(), 1);
        QCOMPARE(chooser->dateButton()->text(), QStringLiteral("Start on Site: 06/07/26"));
        QStringList lines;
        // findChildren follows the order in which the buttons were added, so this list checks
        // their order in the chooser as well as their words.
        for (QRadioButton *mark : chooser->findChildren<QRadioButton *>()) {
            lines << mark->text();
        }
        QCOMPARE(
            lines,
            (QStringList{QStringLiteral("Fit-out\nSummary · 06/07/26"), QStringLiteral("Frames\nActivity · 06/07/26"),
                         QStringLiteral("Doors\nActivity · 13/07/26"), QStringLiteral("Boards\nActivity · 13/07/26")}));
        bool broughtThrough = false;
        for (QLabel *label : chooser->findChildren<QLabel *>()) {
            broughtThrough = broughtThrough || label->text().startsWith(QStringLiteral("This date has been brought"));
        }
        QCOMPARE(broughtThrough, fromMasterProgramme);

        // The date from the picker, as the user picks it.
        chooser->dateButton()->click();
        // The chooser is a QDialog too and stays open underneath, so a plain search for an open
        // dialog could return it. This one skips the chooser and finds the date picker on top of
        // it.
        const auto picker = [chooser]() -> QDialog * {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (dialog && dialog != chooser && dialog->isVisible()) {
                    return dialog;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(picker());
        // Closing the picker without a choice must leave the date as it was. The new date is then
        // handed straight to the chooser.
        picker()->reject();
        QTRY_COMPARE(chooser->dateButton()->text(), QStringLiteral("Start on Site: 06/07/26"));
        chooser->chooseDate(pageDay(7, 20));
        chooser->findChild<QRadioButton *>(QStringLiteral("startOnSiteRow-3"))->click();
        QCOMPARE(chooser->chosenRow(), 3);
        chooser->useButton()->click();

        // Doors (13 July) now starts on 20 July, and every row moved with it.
        QTRY_COMPARE(fixture.page->programme().startOnSiteAnchorItemId, std::optional<qint64>(3));
        QTRY_COMPARE(fixture.row(3).startDate, pageDay(7, 20));
        // The shift is seven days for all rows: Frames goes from the 6th to the 13th, and Boards,
        // which ended on the 17th, ends on the 24th.
        QCOMPARE(fixture.row(2).startDate, pageDay(7, 13));
        QCOMPARE(fixture.row(4).endDate, pageDay(7, 24));
    }

    // Asks twice, because both answers matter: keeping the programme must leave storage and place
    // untouched, while restarting deletes the stored programme and goes to the project's programme
    // address.
    void restartAsksThenLeavesForSetUp() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->restartProgramme();
        QDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<QDialog>()) != nullptr);
        buttonIn(confirm, QStringLiteral("Keep current programme"))->click();
        // Nothing visible follows from keeping the programme, so the queued work is run before
        // checking that no deletion and no navigation came of it.
        testing::runQueuedWork();
        QVERIFY(fixture.storage->stored);
        QVERIFY(fixture.navigations.isEmpty());

        fixture.page->restartProgramme();
        QTRY_VERIFY((confirm = openDialog<QDialog>()) != nullptr);
        buttonIn(confirm, QStringLiteral("Restart programme"))->click();
        QTRY_COMPARE(fixture.navigations, QStringList{QStringLiteral("/projects/p1/programme")});
        QVERIFY(!fixture.storage->stored);
    }

    void printPreviewHandsOverTheFilteredProgramme() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.selectedTrade = QStringLiteral("Joinery");
        programme.projectName = QStringLiteral("Riverside Phase 2");
        // The section is closed on screen. The request must still contain its rows, since printing
        // follows the trade filter and not what the grid happens to hide.
        programme.collapsedSummaryIds << 1;
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->showPrintPreview();
        QTRY_COMPARE(fixture.print->requests.size(), 1);
        const ProgrammePrintRequest request = fixture.print->requests.first();
        QCOMPARE(request.contentLabel, QStringLiteral("Joinery · All sections"));
        // Fit-out, Frames and Doors are handed over; Boards belongs to Drylining and is left out
        // by the filter.
        QCOMPARE(request.tasks.size(), 3); // the roll-up and both Joinery rows, though collapsed
        QCOMPARE(request.project.projectName, QStringLiteral("Riverside Phase 2"));
        QCOMPARE(request.project.clientName, std::optional<QString>(QStringLiteral("Harbour Trust")));
        QCOMPARE(request.revision, QStringLiteral("Draft 1"));
    }

    void siteFocusListsTodaysWork() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.tasks[3].actual = 100; // Boards finished: never listed
        fixture.open(programme, pageDay(7, 10));
        QTRY_VERIFY(fixture.page->ganttPanel());
        // The site focus panel comes into view together with the trade key, so this switch has to
        // be on before the panel is looked for.
        fixture.page->setShowTradeKey(true);
        SiteFocusPanel *focus = nullptr;
        QTRY_VERIFY((focus = fixture.page->findChild<SiteFocusPanel *>()) && focus->isVisible());
        QCOMPARE(focus->columnLines(QStringLiteral("Past due")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("No overdue tasks")}));
        // Today is Friday 10 July, Frames' last day: fully planned, nothing done, yet still live,
        // since a row is past due only after its finish. Doors starts on Monday the 13th, within
        // seven days. Boards has the same dates but is finished, so the count there stays at 1.
        QCOMPARE(focus->columnLines(QStringLiteral("Live now")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("Frames  0/100%")}));
        QCOMPARE(focus->columnLines(QStringLiteral("Next 7 days")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("Doors  0/0%")}));
    }

    void gridRowActions() {
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(1, PlannerColumn::actions).isValid());
        PlannerGridModel *model = fixture.grid()->gridModel();
        // The place of the control is worked out again at each press, because rows move, come and
        // go between presses. Row 1 is the summary, and its tools are laid out differently from a
        // task's, hence the id == 1 argument.
        const auto press = [&fixture](qint64 id, PlannerCellControl control) {
            const QRect cell = fixture.grid()->cellRect(id, PlannerColumn::actions);
            const QRect target = PlannerGridDelegate::controlRect(PlannerColumn::actions, id == 1, control, cell);
            QTest::mouseClick(fixture.grid()->viewport(), Qt::LeftButton, {}, target.center());
        };
        press(1, PlannerCellControl::collapse);
        QTRY_COMPARE(model->rowCount(), 1);
        press(1, PlannerCellControl::collapse);
        QTRY_COMPARE(model->rowCount(), 4);

        press(3, PlannerCellControl::addBelow);
        QTRY_COMPARE(model->rowCount(), 5);
        // The new row becomes the selected one, which is how the test learns its id. It must stand
        // right below Doors, at position 3, and start on Monday 20 July, the working day after
        // Doors' finish on Friday the 17th.
        const qint64 added = *fixture.page->selectedItemId();
        QCOMPARE(model->rowAt(3).id, added);
        QCOMPARE(fixture.row(added).startDate, pageDay(7, 20));
        QTRY_VERIFY(fixture.grid()->cellRect(added, PlannerColumn::actions).isValid());
        press(added, PlannerCellControl::remove);
        QTRY_COMPARE(model->rowCount(), 4);

        // The drag handle, held, moves Frames two rows down, below Boards.
        const QRect handle =
            PlannerGridDelegate::controlRect(PlannerColumn::actions, false, PlannerCellControl::dragHandle,
                                             fixture.grid()->cellRect(2, PlannerColumn::actions));
        QTest::mousePress(fixture.grid()->viewport(), Qt::LeftButton, {}, handle.center());
        // The row is carried only after the handle has been held for a while. Releasing before
        // this point would be an ordinary click and leave the order alone.
        QTRY_VERIFY(fixture.grid()->carriedRow());
        QTest::mouseRelease(fixture.grid()->viewport(), Qt::LeftButton, {}, handle.center() + QPoint(0, 112));
        QTRY_COMPARE(model->rowAt(3).id, qint64(2));

        press(3, PlannerCellControl::link);
        QTRY_VERIFY(fixture.page->dependencyLinking());
        // The same tool turns link mode on and off again, and the second press must give the
        // message that the mode was cancelled.
        press(3, PlannerCellControl::link);
        QTRY_VERIFY(!fixture.page->dependencyLinking());
        QCOMPARE(fixture.page->shownMessages().last(), QStringLiteral("Dependency link mode cancelled."));
    }

    // Every tool of a row says what it does, as its tooltip and in what the grid reads out for the
    // row's tools cell; the words follow the row's state.
    void rowToolsAreNamed_data() {
        // The state columns say what is done to the page before the tool is read: link mode is
        // started or the summary closed. Doors (3) has both a link and two bars, Frames (2)
        // neither, and row 5 is a milestone, so one programme serves all the wordings.
        QTest::addColumn<qint64>("row");
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<bool>("linking");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QString>("name");
        using C = PlannerCellControl;
        QTest::newRow("task handle") << qint64(2) << int(C::dragHandle) << false << false
                                     << QStringLiteral("Hold and drag to move row");
        QTest::newRow("task add") << qint64(2) << int(C::addBelow) << false << false << QStringLiteral("Add row below");
        QTest::newRow("task delete") << qint64(2) << int(C::remove) << false << false << QStringLiteral("Delete row");
        QTest::newRow("task without links") << qint64(2) << int(C::link) << false << false
                                            << QStringLiteral("Create a dependency by selecting two Gantt bar handles");
        QTest::newRow("task with links") << qint64(3) << int(C::link) << false << false
                                         << QStringLiteral("Edit or delete dependency links");
        QTest::newRow("link mode on") << qint64(3) << int(C::link) << true << false
                                      << QStringLiteral("Cancel dependency link mode");
        QTest::newRow("one bar") << qint64(2) << int(C::split) << false << false << QStringLiteral("Split Gantt bar");
        QTest::newRow("split bar") << qint64(3) << int(C::split) << false << false << QStringLiteral("Edit split bar");
        // A tool that cannot be used on this kind of row still has a name, and the name gives the
        // reason.
        QTest::newRow("milestone split") << qint64(5) << int(C::split) << false << false
                                         << QStringLiteral("Split bars are only available on task rows");
        QTest::newRow("summary handle") << qint64(1) << int(C::dragHandle) << false << false
                                        << QStringLiteral("Hold and drag to move row");
        QTest::newRow("summary add") << qint64(1) << int(C::addBelow) << false << false
                                     << QStringLiteral("Add row to summary");
        QTest::newRow("summary delete") << qint64(1) << int(C::remove) << false << false
                                        << QStringLiteral("Delete summary");
        QTest::newRow("summary open") << qint64(1) << int(C::collapse) << false << false
                                      << QStringLiteral("Hide summary rows");
        QTest::newRow("summary closed") << qint64(1) << int(C::collapse) << false << true
                                        << QStringLiteral("Show summary rows");
    }
    void rowToolsAreNamed() {
        QFETCH(qint64, row);
        QFETCH(int, controlValue);
        const auto control = PlannerCellControl(controlValue);
        QFETCH(bool, linking);
        QFETCH(bool, collapsed);
        QFETCH(QString, name);
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.tasks[2].segments = {TaskSegment{pageDay(7, 13), pageDay(7, 14), {}},
                                       TaskSegment{pageDay(7, 16), pageDay(7, 17), {}}};
        // The link runs from Frames to Doors, which makes Doors the row with links. Frames, being
        // the predecessor, still counts as having none and keeps the wording for creating one.
        programme.tasks[2].dependencies = {TaskDependency{2, DependencyType::finishStart, 0, {}, {}}};
        programme.tasks.append(pageRow(5, QStringLiteral("Handover"), QStringLiteral("Joinery"), pageDay(7, 20),
                                       pageDay(7, 20), 4, 1, ItemType::milestone));
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(row, PlannerColumn::actions).isValid());
        if (linking) {
            fixture.page->startDependencyLinking(2);
            QTRY_VERIFY(fixture.page->dependencyLinking());
            testing::runQueuedWork(); // the grid shows link mode once the page has drawn it
        }
        if (collapsed) {
            fixture.page->toggleSummaryCollapsed(1);
            QTRY_COMPARE(fixture.grid()->gridModel()->rowCount(), 1);
        }
        // Waited for a second time, since link mode or the collapse may have laid the grid out
        // again after the first wait; the rectangle taken next has to match what is on screen now.
        QTRY_VERIFY(fixture.grid()->cellRect(row, PlannerColumn::actions).isValid());
        const QRect cell = fixture.grid()->cellRect(row, PlannerColumn::actions);
        const QRect target = PlannerGridDelegate::controlRect(PlannerColumn::actions, row == 1, control, cell);
        QWidget *viewport = fixture.grid()->viewport();
        // The tooltip is asked for directly with a help event, which avoids waiting for the hover
        // delay.
        QHelpEvent help(QEvent::ToolTip, target.center(), viewport->mapToGlobal(target.center()));
        QApplication::sendEvent(viewport, &help);
        QTRY_COMPARE(QToolTip::text(), name);

        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(fixture.grid());
        QVERIFY(grid && grid->tableInterface());
        PlannerGridModel *model = fixture.grid()->gridModel();
        QAccessibleInterface *tools =
            grid->tableInterface()->cellAt(model->rowOf(row), model->columnIndex(PlannerColumn::actions));
        QVERIFY(tools);
        // The cell's accessible name joins its tools with commas. It is split and compared piece
        // by piece, so a wording that is merely part of a longer one does not count as found.
        QVERIFY2(tools->text(QAccessible::Name).split(QStringLiteral(", ")).contains(name),
                 qPrintable(tools->text(QAccessible::Name)));
        // Tooltips are shared by the whole application; one left showing could satisfy the next
        // data row's check with an old text.
        QToolTip::hideText();
    }

    // A summary row's colour swatch says what it is.
    void summaryColourSwatchIsNamed() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.plannerMode = PlannerMode::build;
        // The summary column is not among those a programme of this fixture shows by itself, so
        // the full set is switched on to bring the colour swatch into the grid.
        programme.visibleColumns = allPlannerColumns();
        programme.columnOrder = allPlannerColumns();
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(1, PlannerColumn::summary).isValid());
        const QRect cell = fixture.grid()->cellRect(1, PlannerColumn::summary);
        const QRect swatch =
            PlannerGridDelegate::controlRect(PlannerColumn::summary, true, PlannerCellControl::colour, cell);
        // An empty rectangle would still yield a centre point, and the help event would then ask
        // about some other place in the cell.
        QVERIFY(!swatch.isEmpty());
        QWidget *viewport = fixture.grid()->viewport();
        QHelpEvent help(QEvent::ToolTip, swatch.center(), viewport->mapToGlobal(swatch.center()));
        QApplication::sendEvent(viewport, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Summary colour"));
        QToolTip::hideText();
    }

    // A row moves by its handle only once the handle was held: a press that moves on at once, as a
    // stray press does, leaves the order alone; a held drag moves by the whole rows travelled.
    void rowMovesOnlyAfterTheHandleIsHeld_data() {
        // The last column is the row's position after the release, counted from 0 with the section
        // at 0. Frames starts at 1 and Boards at 3: 80 down moves Frames by one row, 27 down is
        // too little for a move, and 90 up takes Boards two rows to 1.
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("landsAt");
        QTest::newRow("pressed and moved at once") << qint64(2) << false << 112 << 1;
        QTest::newRow("held, 80 down") << qint64(2) << true << 80 << 2;
        QTest::newRow("held, 27 down") << qint64(2) << true << 27 << 1;
        QTest::newRow("held, 90 up") << qint64(4) << true << -90 << 1;
    }
    void rowMovesOnlyAfterTheHandleIsHeld() {
        QFETCH(qint64, row);
        QFETCH(bool, held);
        QFETCH(int, dy);
        QFETCH(int, landsAt);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.grid()->cellRect(row, PlannerColumn::actions).isValid());
        PlannerGrid *grid = fixture.grid();
        QWidget *viewport = grid->viewport();
        const QPoint press =
            PlannerGridDelegate::controlRect(PlannerColumn::actions, false, PlannerCellControl::dragHandle,
                                             grid->cellRect(row, PlannerColumn::actions))
                .center();
        const QPoint end = press + QPoint(0, dy);
        QTest::mousePress(viewport, Qt::LeftButton, {}, press);
        if (held) {
            QTRY_COMPARE(grid->carriedRow(), std::optional<qint64>(row));
            QVERIFY(grid->rowDragChip()->isVisible());
        }
        // Sent by hand with the left button held, so the grid sees a drag. In the case that is not
        // held it arrives straight after the press, before the hold time has run out, and must
        // call the hold off.
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        if (held) {
            // The chip that stands for the carried row has to follow the pointer, so its rectangle
            // must contain the point just reached.
            QVERIFY(grid->rowDragChip()->geometry().contains(end));
        } else {
            // The hold is over by now, and still nothing is carried.
            QTest::qWait(PlannerGrid::rowHoldMs + 60);
            QVERIFY(!grid->carriedRow());
            QVERIFY(!grid->rowDragChip()->isVisible());
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        QVERIFY(!grid->rowDragChip()->isVisible());
        testing::runQueuedWork();
        QCOMPARE(grid->gridModel()->rowOf(row), landsAt);
        // Undo must be empty exactly when the row stayed where it was. Landing at 1 means that for
        // Frames, which began there, but not for Boards, which came from 3; hence the second
        // condition.
        QCOMPARE(fixture.page->session().undoHistory().isEmpty(), landsAt == 1 && row == 2);
    }

    // A task bar's right-click menu edits its links or its split; milestones and summaries have none.
    void barMenuOpensLinksAndSplit_data() {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("one bar") << qint64(2)
                                 << QStringList{QStringLiteral("Edit links, type or lag"),
                                                QStringLiteral("Split / label bar")};
        QTest::newRow("split bar") << qint64(3)
                                   << QStringList{QStringLiteral("Edit links, type or lag"),
                                                  QStringLiteral("Edit split / labels")};
        // An empty list stands for no menu at all, not for a menu without entries; the test checks
        // that and returns early.
        QTest::newRow("milestone") << qint64(5) << QStringList{};
        QTest::newRow("summary") << qint64(1) << QStringList{};
    }
    void barMenuOpensLinksAndSplit() {
        QFETCH(qint64, row);
        QFETCH(QStringList, choices);
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.tasks[2].segments = {TaskSegment{pageDay(7, 13), pageDay(7, 14), {}},
                                       TaskSegment{pageDay(7, 16), pageDay(7, 17), {}}};
        programme.tasks.append(pageRow(5, QStringLiteral("Handover"), QStringLiteral("Joinery"), pageDay(7, 20),
                                       pageDay(7, 20), 4, 1, ItemType::milestone));
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.chart()->barRect(row).isValid());
        const QPoint at = fixture.chart()->barRect(row).center().toPoint();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, fixture.chart()->mapToGlobal(at));
        QApplication::sendEvent(fixture.chart(), &click);
        QMenu *menu = fixture.chart()->findChild<QMenu *>(QStringLiteral("programme-bar-menu"));
        // The menu is looked for right after the click was handled, with no wait, as it is created
        // while the click is being handled. The task rows rely on the same timing just below, so a
        // missing menu here is a real result.
        if (choices.isEmpty()) {
            QVERIFY(!menu);
            return;
        }
        QVERIFY(menu);
        QStringList shown;
        for (QAction *action : menu->actions()) {
            shown << action->text();
        }
        QCOMPARE(shown, choices);
        // The second entry, splitting or editing the split, is tried first. The entry is triggered
        // directly and the menu then closed by hand, as no mouse click does it.
        menu->actions().at(1)->trigger();
        menu->close();
        QTRY_VERIFY(openDialog<SplitTaskDialog>() != nullptr);
        openDialog<SplitTaskDialog>()->close();
        // Runs what closing the menu and the dialog has queued before the bar is clicked again, so
        // that the second search does not meet remains of the first round.
        testing::runQueuedWork();

        QContextMenuEvent again(QContextMenuEvent::Mouse, at, fixture.chart()->mapToGlobal(at));
        QApplication::sendEvent(fixture.chart(), &again);
        QTRY_VERIFY((menu = fixture.chart()->findChild<QMenu *>(QStringLiteral("programme-bar-menu"))) != nullptr);
        menu->actions().at(0)->trigger();
        menu->close();
        QTRY_VERIFY(openDialog<TaskDependenciesDialog>() != nullptr);
    }

    // Holding a task's bar opens its split bars; a press that moves on drags the bar instead, and a
    // milestone is never split.
    void longPressOnATaskBarSplitsIt_data() {
        // The middle column says whether the pointer moves away during the press, the last whether
        // the split dialog should open. The milestone shows that holding alone is not enough.
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("movedAtOnce");
        QTest::addColumn<bool>("splits");
        QTest::newRow("task held") << qint64(2) << false << true;
        QTest::newRow("task pressed and moved") << qint64(2) << true << false;
        QTest::newRow("milestone held") << qint64(5) << false << false;
    }
    void longPressOnATaskBarSplitsIt() {
        QFETCH(qint64, row);
        QFETCH(bool, movedAtOnce);
        QFETCH(bool, splits);
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.tasks.append(pageRow(5, QStringLiteral("Handover"), QStringLiteral("Joinery"), pageDay(7, 20),
                                       pageDay(7, 20), 4, 1, ItemType::milestone));
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.chart()->barRect(row).isValid());
        const QPoint press = fixture.chart()->barRect(row).center().toPoint();
        QTest::mousePress(fixture.chart(), Qt::LeftButton, {}, press);
        // The move comes straight after the press, so the chart takes it as the start of a drag
        // and the hold no longer counts.
        if (movedAtOnce) {
            const QPoint to = press + QPoint(40, 0);
            QMouseEvent move(QEvent::MouseMove, to, fixture.chart()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(fixture.chart(), &move);
        }
        // Held past the press-and-hold time: time itself is under test.
        QTest::qWait(700);
        // The dialog is looked for while the button is still down: holding opens it, not letting
        // go.
        QCOMPARE(openDialog<SplitTaskDialog>() != nullptr, splits);
        // The release is back at the point of the press, so the dragged bar ends where it began.
        QTest::mouseRelease(fixture.chart(), Qt::LeftButton, {}, press);
    }

    // "Save trade key" asks where the key applies: this programme only saves the programme, the
    // standard for future projects writes the company's key, and cancelling writes nothing.
    void saveTradeKeyAsksWhereItApplies_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("programmeSaved");
        QTest::addColumn<bool>("standardSaved");
        QTest::addColumn<QString>("message");
        QTest::newRow("this project only")
            << QStringLiteral("This project only") << true << false
            << QStringLiteral("Trade key saved for this project only. The company standard is unchanged.");
        QTest::newRow("standard for future projects")
            << QStringLiteral("Standard for future projects") << false << true
            << QStringLiteral("Company standard trade key saved. It will apply to future programmes; existing "
                              "programmes are unchanged.");
        // An empty message stands for no message at all, which the test checks by count after
        // giving one time to appear.
        QTest::newRow("cancel") << QStringLiteral("Cancel") << false << false << QString();
    }
    void saveTradeKeyAsksWhereItApplies() {
        QFETCH(QString, choice);
        QFETCH(bool, programmeSaved);
        QFETCH(bool, standardSaved);
        QFETCH(QString, message);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->setShowTradeKey(true);
        QTRY_VERIFY(fixture.page->tradePanel()->isVisible());
        // Opening the page and the key may still have saves or messages under way. They are let
        // through before the counts are taken, so what is added afterwards comes from the button.
        testing::runQueuedWork();
        const qsizetype savesBefore = fixture.storage->saves.size();
        const qsizetype messagesBefore = fixture.page->shownMessages().size();
        fixture.page->tradePanel()->findChild<QPushButton *>(QStringLiteral("saveTradeKey"))->click();
        // Looks the question up by its object name among the visible windows, so that no other
        // window that happens to be open is answered by mistake.
        const auto scopeDialog = []() -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QStringLiteral("tradeKeySaveScope") && top->isVisible()) {
                    return top;
                }
            }
            return nullptr;
        };
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = scopeDialog()) != nullptr);
        QPushButton *button = buttonIn(dialog, choice);
        QVERIFY(button);
        button->click();
        if (!message.isEmpty()) {
            QTRY_COMPARE(fixture.page->shownMessages().size(), messagesBefore + 1);
            QCOMPARE(fixture.page->shownMessages().last(), message);
        }
        if (programmeSaved) {
            // The programme's save follows the choice after a delay, so it is waited for and not
            // compared at once.
            QTRY_VERIFY_WITH_TIMEOUT(fixture.storage->saves.size() > savesBefore, 5000);
        }
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        testing::runQueuedWork();
        // The storage starts without a company key, so having one afterwards means that it was
        // written, which only the standard choice may do.
        QCOMPARE(fixture.storage->tradeTemplate.has_value(), standardSaved);
        if (standardSaved) {
            QVERIFY(fixture.storage->tradeTemplate->contains(QStringLiteral("Joinery")));
        }
        if (message.isEmpty()) {
            QCOMPARE(fixture.page->shownMessages().size(), messagesBefore);
        }
    }

    void dependenciesEditedRowByRow() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        // Boards begins linked to Frames. The dialog swaps that for a link to Doors, which shows
        // that one save both adds and removes links.
        programme.tasks[3].dependencies = {TaskDependency{2, DependencyType::finishStart, 0, {}, {}}};
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        fixture.page->editDependencies(4);
        TaskDependenciesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<TaskDependenciesDialog>()) != nullptr);
        // A row that is not ticked already shows a lag of zero. Two steps down from it make -2,
        // stored with the link once the row has been ticked.
        QCOMPARE(dialog->lagText(3), QStringLiteral("0d"));
        dialog->setTicked(3, true);
        dialog->stepLag(3, -1);
        dialog->stepLag(3, -1);
        QCOMPARE(dialog->lagText(3), QStringLiteral("-2d"));
        dialog->setTicked(2, false);
        buttonIn(dialog, QStringLiteral("Save links"))->click();
        QTRY_COMPARE(fixture.row(4).dependencies,
                     (QList<TaskDependency>{TaskDependency{3, DependencyType::finishStart, -2, {}, {}}}));
        // Two days' overlap with Doors, which ends Friday 17 July.
        QCOMPARE(fixture.row(4).startDate, pageDay(7, 16));
    }

    void statusStripFollowsTheFilters() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        // Frames is finished ahead of its plan, and Doors is shortened to end on 14 July, within
        // seven days of today, the 8th. That leaves one row for the due figure: Frames is done and
        // Boards ends later, on the 17th.
        programme.tasks[1].actual = 100;
        programme.tasks[2].endDate = pageDay(7, 14);
        fixture.open(programme, pageDay(7, 8));
        QTRY_VERIFY(fixture.page->statusStrip());
        PlannerStatusStrip *strip = fixture.page->statusStrip();
        // Frames: planned 60, actual 100; Doors (ending 14 July) and Boards not started.
        QTRY_COMPARE(strip->metricText(QStringLiteral("Planned")), QStringLiteral("20.0%"));
        // The figures are averages over the three activities: planned (60 + 0 + 0) / 3 = 20.0,
        // actual (100 + 0 + 0) / 3 = 33.3, and the variance is the second less the first, +13.3.
        QCOMPARE(strip->metricText(QStringLiteral("Actual")), QStringLiteral("33.3%"));
        QCOMPARE(strip->metricText(QStringLiteral("Variance")), QStringLiteral("+13.3%"));
        QCOMPARE(strip->metricText(QStringLiteral("Activities")), QStringLiteral("3"));
        QCOMPARE(strip->metricText(QStringLiteral("Due / 7d")), QStringLiteral("1"));
        QVERIFY(!fixture.page->toolbar()->button(QStringLiteral("Undo"))->isEnabled());
        fixture.page->change(
            [](PlannerProgramme &p, std::optional<qint64> &) { p.selectedTrade = QStringLiteral("Drylining"); });
        // With the filter on Drylining only Boards is left for the due figure, and it is not due
        // within the week. The number of activities still counts the whole programme.
        QTRY_COMPARE(strip->metricText(QStringLiteral("Due / 7d")), QStringLiteral("0"));
        QCOMPARE(strip->metricText(QStringLiteral("Activities")), QStringLiteral("3"));
        QVERIFY(fixture.page->toolbar()->button(QStringLiteral("Undo"))->isEnabled());
    }

    // "Set SOS row" offers each section with its named rows, then the rows outside sections; the
    // chosen row becomes the anchor and the programme moves so that it starts on the Start on Site.
    void anchorChooserMovesTheProgrammeOntoTheChosenRow() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        // Two rows are added to test the offer: Handover has no section and must come last, and
        // row 6, inside the section, has a name of blanks and must not be offered.
        programme.tasks << pageRow(5, QStringLiteral("Handover"), QStringLiteral("Client"), pageDay(7, 20),
                                   pageDay(7, 20), 4)
                        << pageRow(6, QStringLiteral("  "), QStringLiteral("Joinery"), pageDay(7, 13), pageDay(7, 14),
                                   5, 1);
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->toolbar() && fixture.page->toolbar()->button(QStringLiteral("Set SOS row")));
        fixture.page->toolbar()->button(QStringLiteral("Set SOS row"))->click();
        StartOnSiteAnchorDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<StartOnSiteAnchorDialog>()) != nullptr);
        QStringList offered;
        for (QRadioButton *mark : dialog->findChildren<QRadioButton *>()) {
            // A button's text holds the name on its first line and the kind and date below; only
            // the name is compared here.
            offered << mark->text().section(QLatin1Char('\n'), 0, 0);
        }
        // Named rows only: sections with their rows, then the loose ones.
        QCOMPARE(offered, (QStringList{QStringLiteral("Fit-out"), QStringLiteral("Frames"), QStringLiteral("Doors"),
                                       QStringLiteral("Boards"), QStringLiteral("Handover")}));
        QCOMPARE(dialog->chosenRow(), 1);
        buttonIn(dialog, QStringLiteral("Cancel"))->click();
        // Cancelling changes nothing that could be waited for, so the queued work is run before
        // checking that the anchor is still row 1 and Doors still starts on 13 July.
        testing::runQueuedWork();
        QCOMPARE(fixture.page->programme().startOnSiteAnchorItemId, std::optional<qint64>(1));
        QCOMPARE(fixture.row(3).startDate, pageDay(7, 13));

        fixture.page->toolbar()->button(QStringLiteral("Set SOS row"))->click();
        QTRY_VERIFY((dialog = openDialog<StartOnSiteAnchorDialog>()) != nullptr);
        dialog->findChild<QRadioButton *>(QStringLiteral("startOnSiteRow-3"))->click();
        dialog->useButton()->click();
        QTRY_COMPARE(fixture.page->programme().startOnSiteAnchorItemId, std::optional<qint64>(3));
        // Start on Site stays on 6 July: Doors moves there and everything else a week earlier.
        QTRY_COMPARE(fixture.row(3).startDate, pageDay(7, 6));
        // Doors moves from the 13th to the 6th, seven days back, and the other rows follow: Frames
        // from 6 July to 29 June and Handover from the 20th to the 13th, although it lies outside
        // the section.
        QCOMPARE(fixture.row(2).startDate, pageDay(6, 29));
        QCOMPARE(fixture.row(5).startDate, pageDay(7, 13));
        QCOMPARE(fixture.page->shownMessages().last(), QStringLiteral("Start on Site is anchored to “Doors”."));
    }

    // In the app the planner sits in the page's view, which can show less than the page is wide (by
    // its own vertical scroll bar, say): the today legend ends inside what the view shows.
    void todayLegendEndsInsideThePageView_data() {
        // The overhang is how much wider the page is made than the view that shows it, the part
        // that lies out of sight on the right.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("overhang");
        QTest::newRow("1600 wide, page under the scroll bar") << 1600 << 12;
        QTest::newRow("1280 wide, page under the scroll bar") << 1280 << 12;
        QTest::newRow("1600 wide, page fits") << 1600 << 0;
    }
    void todayLegendEndsInsideThePageView() {
        QFETCH(int, windowWidth);
        QFETCH(int, overhang);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(7, 8));
        QTRY_VERIFY(fixture.page->ganttPanel());
        QScrollArea view;
        view.setWidgetResizable(true);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Without a sideways scrollbar the part of the page beyond the view cannot be reached, so
        // a legend placed there would be lost to the user.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(windowWidth, 1000);
        // The scroll area deletes its widget, so the fixture has to give the page up or it would
        // be deleted twice. The view is declared after the fixture and destroyed before it, so the
        // page goes while the fixture's storage is still there.
        ProgrammePlannerPage *page = fixture.page.release(); // the view owns it from here
        view.setWidget(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The scroll area would fit the page to its view; the minimum width forces the page past
        // it by the overhang. It is set after the window is shown, as the view's width is settled
        // only then.
        page->setMinimumWidth(view.viewport()->width() + overhang);
        testing::runQueuedWork();
        QTRY_COMPARE(page->width(), view.viewport()->width() + overhang);
        QPushButton *legend = page->ganttPanel()->todayLegend();
        // The legend's right edge is converted to the view's coordinates, since its place within
        // the page says nothing about what can be seen.
        QTRY_VERIFY2(legend->mapTo(view.viewport(), QPoint(legend->width(), 0)).x() <= view.viewport()->width(),
                     qPrintable(QStringLiteral("legend ends at %1 in a view %2 wide")
                                    .arg(legend->mapTo(view.viewport(), QPoint(legend->width(), 0)).x())
                                    .arg(view.viewport()->width())));
        // The legend keeps its whole width rather than being squeezed to fit.
        QVERIFY(legend->width() >= legend->minimumSizeHint().width());
    }

    // The panel header is one line from a 600-wide window up; below that titles, pill and the today
    // legend stand under each other.
    void panelHeaderStacksInANarrowWindow_data() {
        // The two widths lie on either side of the limit, so moving it by a single pixel fails one
        // of them.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("599 wide") << 599 << true;
        QTest::newRow("600 wide") << 600 << false;
    }
    void panelHeaderStacksInANarrowWindow() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(7, 8));
        QTRY_VERIFY(fixture.page->ganttPanel());
        // The page keeps a minimum width of its own; a narrower window scrolls it sideways.
        QScrollArea window;
        window.setWidgetResizable(true);
        window.setWidget(fixture.page.get());
        window.resize(width, 900);
        window.show();
        // The scroll area takes ownership of the page while the fixture still holds it, so the
        // page must be taken out before the window is destroyed. The guard is declared after the
        // window and so runs first, also when a check fails and the test returns early.
        const auto giveBack = qScopeGuard([&window] { window.takeWidget(); });
        PlannerGanttPanel *panel = fixture.page->ganttPanel();
        QTRY_COMPARE(panel->headerStacked(), stacked);
        QCOMPARE(panel->todayLegend()->text(), QStringLiteral("Today 8 Jul"));
        testing::runQueuedWork();
        const QRect pill = panel->modePill()->geometry();
        const QRect legend = panel->todayLegend()->geometry();
        if (stacked) {
            // Stacked means below the pill and lined up with its left edge. In one line the legend
            // stands to the right of it, with centres at most 2 apart, since the two may differ in
            // height.
            QVERIFY(legend.top() >= pill.bottom());
            QCOMPARE(legend.left(), pill.left());
        } else {
            QVERIFY(legend.left() > pill.right());
            QVERIFY(std::abs(legend.center().y() - pill.center().y()) <= 2);
        }
    }

    // A handle turns to its chosen look over a short fade, and the one chosen before fades back; the
    // arrow layer names every link for a screen reader and goes with the arrows.
    void linkHandlesFadeAndArrowsAreNamed() {
        PlannerPageFixture fixture;
        PlannerProgramme programme = fitOut();
        programme.tasks[2].segments = {TaskSegment{pageDay(7, 13), pageDay(7, 14), {}},
                                       TaskSegment{pageDay(7, 16), pageDay(7, 17), {}}};
        programme.tasks[2].dependencies = {TaskDependency{2, DependencyType::finishStart, 0, {}, {}}};
        // The link starts from bar 1 of Doors, counted from 0, which the spoken name gives as
        // split 2.
        programme.tasks[3].dependencies = {TaskDependency{3, DependencyType::startStart, 0, 1, {}}};
        fixture.open(programme, pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        PlannerGanttChart *chart = fixture.chart();
        QTRY_COMPARE(chart->arrowLayer()->accessibleName(),
                     QStringLiteral("Dependency from Frames to Doors, Dependency from Doors split 2 to Boards"));
        QVERIFY(chart->arrowLayer()->isVisible());
        fixture.page->change([](PlannerProgramme &p, std::optional<qint64> &) { p.showCritical = false; });
        QTRY_VERIFY(!chart->arrowLayer()->isVisible());
        // The chart's content is set by hand from here on. An update still queued by the page
        // could overwrite it, so the queue is emptied first.
        testing::runQueuedWork();

        const DependencyLinkPoint first{2, DependencyEndpoint::finish, {}};
        const DependencyLinkPoint second{3, DependencyEndpoint::start, 1};
        // Starts from a copy of what the chart shows and changes only link mode and the chosen
        // handle, so rows and dates stay as they are and nothing but the handles has cause to
        // change.
        PlannerChartContent content = chart->content();
        content.linking = true;
        content.pendingLinkPoint = first;
        chart->setContent(content);
        QCOMPARE(chart->handleSelection(first), 0.0); // the fade has only begun
        QTRY_COMPARE(chart->handleSelection(first), 1.0);
        content.pendingLinkPoint = second;
        chart->setContent(content);
        // Right after the choice moves, both handles still have their old looks, 1 for the former
        // and 0 for the new. Sudden switching would fail here, and the values swap once the fade
        // is over.
        QCOMPARE(chart->handleSelection(first), 1.0);
        QCOMPARE(chart->handleSelection(second), 0.0);
        QTRY_COMPARE(chart->handleSelection(second), 1.0);
        QCOMPARE(chart->handleSelection(first), 0.0);
    }

    // A column title held for half a second is carried as a chip (as wide as its column, at most
    // 170) and dropped before the title it is let go on.
    void columnCarriedByItsTitleChip_data() {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("chipCapped");
        QTest::addColumn<QStringList>("titles");
        // The titles begin as Task / summary, Trade, Start, Dur, Finish, Tools. A column dropped
        // on a title goes before it, so Finish comes first in this case, and in the next one the
        // task column ends up just before Tools.
        QTest::newRow("finish onto task") << int(PlannerColumn::finish) << int(PlannerColumn::task) << false
                                          << QStringList{"Finish", "Task / summary", "Trade", "Start", "Dur", "Tools"};
        QTest::newRow("task onto tools") << int(PlannerColumn::task) << int(PlannerColumn::actions) << true
                                         << QStringList{"Trade", "Start", "Dur", "Finish", "Task / summary", "Tools"};
    }
    void columnCarriedByItsTitleChip() {
        QFETCH(int, moved);
        QFETCH(int, target);
        QFETCH(bool, chipCapped);
        QFETCH(QStringList, titles);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        QTRY_VERIFY(fixture.page->ganttPanel());
        PlannerGridModel *model = fixture.grid()->gridModel();
        PlannerGridHeader *header = fixture.grid()->gridHeader();
        const int from = model->columnIndex(PlannerColumn(moved));
        const int onto = model->columnIndex(PlannerColumn(target));
        // Pressing in the middle of the title keeps clear of the section's edges, where a header
        // starts resizing the column instead.
        const QPoint press(header->sectionViewportPosition(from) + header->sectionSize(from) / 2, 37);
        const QPoint drop(header->sectionViewportPosition(onto) + header->sectionSize(onto) / 2, 37);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, press);
        // The column is carried only once the title has been held long enough, so the test waits
        // for that before moving the pointer.
        QTRY_COMPARE(header->carriedSection(), from);
        QVERIFY(header->dragChip()->isVisible());
        QCOMPARE(header->dragChip()->width(), chipCapped ? PlannerGridHeader::chipMaxWidth : header->sectionSize(from));
        // Confirms what the case assumes: the task column really is wider than the chip's limit
        // and the finish column is not. Should the default widths change, this tells a wrong table
        // from a wrong chip.
        QCOMPARE(header->sectionSize(from) > PlannerGridHeader::chipMaxWidth, chipCapped);
        QTest::mouseMove(header->viewport(), drop);
        QCOMPARE(header->dropTarget(), onto);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, drop);
        QVERIFY(!header->dragChip()->isVisible());
        const auto shownTitles = [model]() {
            QStringList shown;
            // Reads the titles from left to right as the model gives them, so the order checked is
            // that of the rebuilt columns and not merely a shuffled header.
            for (int column = 0; column < model->columnCount(); ++column) {
                shown << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            }
            return shown;
        };
        QTRY_COMPARE(shownTitles(), titles);
        QCOMPARE(fixture.page->session().undoHistory().size(), 1);
    }

    // A small window opens with the tools folded into one bar, so its first screen shows the chart;
    // opened, the ribbon keeps to the width that is seen and shows its secondary controls by their
    // symbols, every control in view and whole. A wide window shows the tools, each by its name.
    void ribbonFitsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("compact");
        QTest::newRow("900x640") << QSize(900, 640) << true;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << false;
    }
    void ribbonFitsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(bool, compact);
        // Control sizes depend on the style and font in use, so the app's own theme is applied
        // before anything is measured.
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        fixture.page->resize(window);
        QTRY_VERIFY(fixture.page->toolbar() && fixture.page->ganttPanel());
        testing::runQueuedWork();
        QTRY_COMPARE(fixture.page->showTools(), !compact);
        testing::runQueuedWork();
        PlannerToolbar *toolbar = fixture.page->toolbar();
        QWidget *viewport = toolbar->parentWidget();
        // Climbs from the toolbar to the widget whose parent is the scroll area. That widget is
        // the view's visible part, and the positions below are measured against it.
        while (viewport && !qobject_cast<QScrollArea *>(viewport->parentWidget())) {
            viewport = viewport->parentWidget();
        }
        QVERIFY(viewport);
        const QRect seen = viewport->rect();
        // The chart's first rows are on the first screen, below the tools.
        const QWidget *chart = fixture.chart();
        const int chartTop = chart->mapTo(viewport, QPoint(0, 0)).y();
        // At least 120 of the chart must lie within the first screen. In the small window this is
        // measured while the tools are still folded, before they are opened below.
        QVERIFY2(chartTop + 120 <= seen.height(),
                 qPrintable(QStringLiteral("the chart starts at %1 of %2").arg(chartTop).arg(seen.height())));

        if (compact) {
            auto *show = fixture.page->findChild<QPushButton *>(QStringLiteral("programme-show-tools"));
            QVERIFY(show && show->isVisible());
            show->click();
            QTRY_VERIFY(toolbar->isVisible());
            testing::runQueuedWork();
        }
        // After opening, the small window needs more than one line for the top controls. This is
        // waited for because the ribbon lays itself out again for its width.
        QTRY_COMPARE(toolbar->isTopLineWrapped(), compact);
        testing::runQueuedWork();
        QStringList outOfView;
        QStringList unnamed;
        for (QPushButton *button : toolbar->findChildren<QPushButton *>()) {
            if (!button->isVisible()) {
                continue;
            }
            const QRect place(button->mapTo(viewport, QPoint(0, 0)), button->size());
            // A button fails when it reaches past the right edge of the view or has been squeezed
            // below its least size, since a clipped control is no more use than a hidden one.
            if (place.right() > seen.right() || button->width() < button->minimumSizeHint().width()) {
                outOfView << button->objectName();
            }
            // A button shown by its symbol alone needs both an accessible name and a tooltip;
            // otherwise a screen reader or a user with a mouse could not tell what it does.
            if (button->text().isEmpty() && (button->accessibleName().isEmpty() || button->toolTip().isEmpty())) {
                unnamed << button->objectName();
            }
        }
        QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView.join(QStringLiteral(", "))));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // The ribbon remade for its width leaves its former controls to go: take the one shown.
        const QPushButton *hide = nullptr;
        for (QPushButton *button : toolbar->findChildren<QPushButton *>(QStringLiteral("programme-hide-tools"))) {
            hide = button->isVisible() ? button : hide;
        }
        QVERIFY(hide);
        QCOMPARE(hide->text(), QStringLiteral("Hide tools"));
        const QPushButton *sort = toolbar->button(QStringLiteral("Sort dates"));
        QVERIFY(sort);
        // One secondary control stands for the rest: a symbol without text in the small window,
        // its full name in the wide one. Its name is still used to find it when the text is
        // hidden.
        QCOMPARE(sort->text().isEmpty(), compact);
    }

    // However narrow the window, the chart keeps its least width beside the grid (180 under 1140 of
    // room, else 320) at the end of the page, which scrolls sideways to it.
    void chartStaysInReach_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("leastChart");
        QTest::newRow("900x640") << QSize(900, 640) << 180;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << 320;
    }
    void chartStaysInReach() {
        QFETCH(QSize, window);
        QFETCH(int, leastChart);
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        fixture.page->resize(window);
        QTRY_VERIFY(fixture.page->ganttPanel());
        testing::runQueuedWork();
        const QWidget *chart = fixture.chart();
        QWidget *viewport = chart->parentWidget();
        // Finds the visible part of the page's scroll area, as in ribbonFitsTheWindow, this time
        // starting from the chart.
        while (viewport && !qobject_cast<QScrollArea *>(viewport->parentWidget())) {
            viewport = viewport->parentWidget();
        }
        QVERIFY(viewport);
        // The cast needs no check of its own: the loop stopped at a widget whose parent is a
        // QScrollArea, and the line above has ruled out that it ran past the top.
        auto *page = static_cast<QScrollArea *>(viewport->parentWidget());
        // Waited for once and then checked again after the queued work, so a width that is reached
        // only for a moment during layout does not pass.
        QTRY_VERIFY(chart->width() >= leastChart);
        testing::runQueuedWork();
        QVERIFY2(chart->width() >= leastChart, qPrintable(QString::number(chart->width())));
        // The page's sideways scroll reaches the chart's right end.
        const int chartRight = chart->mapTo(page->widget(), QPoint(chart->width(), 0)).x();
        // The view's width plus the furthest scroll position is the last x that can be brought
        // into sight: a view 900 wide that scrolls by 300 reaches 1200. A chart ending beyond that
        // would be cut off for good.
        QVERIFY2(chartRight <= viewport->width() + page->horizontalScrollBar()->maximum(),
                 qPrintable(QStringLiteral("the chart ends at %1, the page shows %2 and scrolls %3")
                                .arg(chartRight)
                                .arg(viewport->width())
                                .arg(page->horizontalScrollBar()->maximum())));
    }

    // The ribbon's hover help waits longer than the app's other tips and stays five seconds. Last:
    // it puts the app's own style in place.
    void toolbarHelpWaitsThenStays() {
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        PlannerPageFixture fixture;
        fixture.open(fitOut(), pageDay(6, 1));
        // The ribbon lays itself out again once the page has its size: take the button that stays.
        testing::runQueuedWork();
        QPushButton *sort = nullptr;
        QTRY_VERIFY(fixture.page->toolbar() && (sort = fixture.page->toolbar()->button(QStringLiteral("Sort dates"))) &&
                    sort->isVisible());
        QTest::mouseMove(sort);
        // The pointer has to be on the button before help is asked for, and the move takes effect
        // only once its event has been handled.
        QTRY_VERIFY(sort->underMouse());
        QElapsedTimer clock;
        clock.start();
        // The help event is sent directly, so the usual hover delay is skipped and the clock
        // measures just the ribbon's own extra wait. The tip must not be there straight after it.
        QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), sort->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(sort, &ask);
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY(QToolTip::isVisible());
        // The platform's 350 ms have passed before the tip is asked for; the rest of 900 is waited out.
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QToolTip::text(), QStringLiteral("Sort activities by start date when you choose. Manual row order "
                                                  "is otherwise preserved."));
        clock.restart();
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 7500);
        // The clock restarts only after the tip was noticed, so a little of its five seconds may
        // already be gone; the lower limit of 4000 allows for that, and the timeout of 7500 for a
        // slow machine.
        QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerPage)

#include "test_planner_page.moc"
