// The planner's own controls on their own: the chart's scrollbar, the split bars dialog's editors
// and scrolling, and the planner dialog frame's logo.

#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_look.h"
#include "shared/kit/kit_views.h"

#include "event_turns.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// A five-day task in bars of two and three days each week, from Monday 6 July.
PlannerItem splitTask(int bars) {
    PlannerItem task = PlannerItem::make(7, QStringLiteral("Second fix"), QStringLiteral("Electrical"), ItemType::task,
                                         QDate(2026, 7, 6), QDate(2026, 7, 6), 0, 0, 0xFFFACC15);
    // The task's end moves along with its last bar. Five bars put the fifth Monday at 3 August, so
    // the task ends on Tuesday 4 August.
    for (int week = 0; week < bars; ++week) {
        const QDate monday = QDate(2026, 7, 6).addDays(7 * week);
        task.segments << TaskSegment{monday, monday.addDays(1), QString()};
        task.endDate = monday.addDays(1);
    }
    return task;
}

// QTest runs the private slots as tests. A slot ending in _data fills the table, and its namesake
// then runs once per row, reading the columns with QFETCH.
class TestPlannerScreenControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thumbFollowsTheShareInView_data() {
        QTest::addColumn<double>("track");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("maxOffset");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        QTest::newRow("all dates in view") << 400.0 << 400.0 << 0.0 << 0.0 << 0.0 << 400.0;
        // The dates are as long as viewport plus maxOffset, here 800. Half of them is in view, so
        // the thumb takes 200 of the 400 track; an offset of 200 out of 400 puts it half way along
        // the 200 left over, at 100.
        QTest::newRow("half in view, half way") << 400.0 << 400.0 << 400.0 << 200.0 << 100.0 << 200.0;
        // A plain share would be 400 * 100 / 10000 = 4, too thin to grab, so the width is held at
        // a minimum of 56 and the travel shrinks to 344.
        QTest::newRow("a sliver in view, at the end") << 400.0 << 100.0 << 9900.0 << 9900.0 << 344.0 << 56.0;
        // The offset counts as 400, its maximum, so the thumb stops at the track's end instead of
        // leaving it.
        QTest::newRow("offset beyond the end") << 400.0 << 400.0 << 400.0 << 800.0 << 200.0 << 200.0;
    }
    void thumbFollowsTheShareInView() {
        QFETCH(double, track);
        QFETCH(double, viewport);
        QFETCH(double, maxOffset);
        QFETCH(double, offset);
        QFETCH(double, left);
        QFETCH(double, width);
        // A pair is compared with ==, without the tolerance QCOMPARE gives to plain doubles, so a
        // row's numbers must come out exactly.
        QCOMPARE(GanttHorizontalScrollbar::thumbSpan(track, viewport, maxOffset, offset), qMakePair(left, width));
    }

    // A press centres the thumb on the pointer and a drag moves the dates by the thumb's travel;
    // with nothing to scroll the thumb fills the track, pale, and ignores the pointer.
    void scrollbarPressAndDrag() {
        GanttHorizontalScrollbar bar;
        bar.resize(400, GanttHorizontalScrollbar::barHeight);
        // Range plus page makes 1600 of dates, of which 400 are in view: the thumb is 100 wide and
        // has 300 pixels of travel for the 1200 values.
        bar.setRange(0, 1200);
        bar.setPageStep(400);
        bar.show();
        QCOMPARE(bar.thumbRect().width(), 100.0);
        QCOMPARE(bar.thumbColour(), QColor::fromRgba(look::scrollThumb));
        QCOMPARE(bar.cursor().shape(), Qt::SizeHorCursor);
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(200, 9));
        QCOMPARE(bar.value(), 600); // (200 - 50) / 300 of the way
        QTest::mouseMove(&bar, QPoint(230, 9));
        QCOMPARE(bar.value(), 720); // 30 of 300 pixels of travel
        // The pointer is now far outside the 400 wide bar; the drag goes on, but the value stops
        // at the end of the range.
        QTest::mouseMove(&bar, QPoint(900, 9));
        QCOMPARE(bar.value(), 1200);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(900, 9));

        // The drag left the value at 1200, so emptying the range has to bring it back to 0 as
        // well.
        bar.setRange(0, 0);
        QCOMPARE(bar.thumbRect().width(), 400.0);
        QCOMPARE(bar.thumbColour(), QColor::fromRgba(look::paleThumb));
        QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(300, 9));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(300, 9));
        QCOMPARE(bar.value(), 0);
    }

    // Narrower than 700 a bar's editor stacks its controls; from 700 they share one line.
    void splitEditorStacksWhenNarrow_data() {
        QTest::addColumn<int>("editorWidth");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void splitEditorStacksWhenNarrow() {
        QFETCH(int, editorWidth);
        QFETCH(bool, stacked);
        QWidget window;
        window.resize(1500, 900);
        window.show();
        SplitTaskDialog dialog(splitTask(1), PlannerCalendar(), &window);
        dialog.show();
        testing::runQueuedWork();
        auto *editor = dialog.findChild<QWidget *>(QStringLiteral("split-bar-editor-0"));
        QVERIFY(editor);
        // The limit of 700 applies to the editor, not the dialog. Adding the width around the
        // editor to the dialog's fixed width gives the editor exactly 699 or 700.
        const int chrome = dialog.width() - editor->width();
        dialog.setFixedWidth(editorWidth + chrome);
        QTRY_COMPARE(editor->width(), editorWidth);
        testing::runQueuedWork();
        // A widget's geometry is relative to its parent, so comparing these two rectangles needs
        // both controls to sit in the same parent.
        const QRect start = dialog.findChild<QPushButton *>(QStringLiteral("split-bar-0-start"))->geometry();
        const QRect label = dialog.findChild<QLineEdit *>(QStringLiteral("split-bar-0-label"))->geometry();
        if (stacked) {
            QVERIFY(label.top() > start.bottom());
        } else {
            // Centres are compared, with some slack, because a button and a line edit on one line
            // need not be equally tall.
            QVERIFY(std::abs(label.center().y() - start.center().y()) <= 4);
            QVERIFY(label.left() > start.right());
        }
    }

    // A bar added below the fold is brought into view.
    void addedBarIsScrolledIntoView() {
        QWidget window;
        window.resize(900, 400);
        window.show();
        SplitTaskDialog dialog(splitTask(5), PlannerCalendar(), &window);
        dialog.show();
        QScrollBar *scroll = dialog.scrollArea()->verticalScrollBar();
        // The scroll range is known only once the five editors are laid out in the low window, so
        // the test waits for it before taking the starting position.
        QTRY_VERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), 0);
        dialog.findChild<QPushButton *>(QStringLiteral("add-another-split-bar"))->click();
        QCOMPARE(dialog.drafts().size(), 6);
        // The sixth editor makes the range longer when it is laid out. Waiting for the value to
        // equal the maximum at that moment rules out a scroll that stopped at the old end.
        QTRY_VERIFY(scroll->value() > 0 && scroll->value() == scroll->maximum());
    }

    // The planner dialogs keep 20 of the window free each side and show the logo over windows
    // wider than 650.
    void dialogFrameFitsItsWindow_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<int>("dialogWidth");
        // With 20 free each side 610 would fit, so 580 is the dialog's own width. In the 500 wide
        // window the margins decide: 500 - 40 = 460.
        QTest::newRow("650 wide") << 650 << false << 580;
        QTest::newRow("651 wide") << 651 << true << 580;
        QTest::newRow("500 wide") << 500 << false << 460;
    }
    void dialogFrameFitsItsWindow() {
        QFETCH(int, windowWidth);
        QFETCH(bool, logo);
        QFETCH(int, dialogWidth);
        QWidget window;
        window.resize(windowWidth, 700);
        // The window already has its size here, since the checks follow construction directly with
        // neither widget shown. The callback gives the same dates for any number, as only the
        // frame matters.
        DependencyTimingDialog dialog(
            QStringLiteral("Frames"), QStringLiteral("Doors"), DependencyType::finishStart,
            [](int) { return qMakePair(QDate(2026, 7, 6), QDate(2026, 7, 10)); }, &window);
        QCOMPARE(dialog.showsLogo(), logo);
        // Looks for the widget itself, so a logo that was created and then hidden would fail the
        // narrow rows.
        QCOMPARE(dialog.findChild<PellorinLogo *>() != nullptr, logo);
        QCOMPARE(dialog.width(), dialogWidth);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerScreenControls)

#include "test_planner_screen_controls.moc"
