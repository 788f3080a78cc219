// The delay workspace as drawn from the page's values: the tab bar, the register's states and
// tiles with their pills, the status pill, the hand-over figures and the potential events tab.

#include "features/project_events/presentation/delay_supporting_panels.h"
#include "features/project_events/presentation/delay_workspace.h"

#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// The figures here are expected values elsewhere: 4 and 12 days give the two later hand-over dates
// in handoverValues, and 15250.5 is the amount in its last box and on the tile. Changing one means
// changing those texts too.
DelayEotEvent tileEvent(const QString &id, const QString &status) {
    DelayEotEvent event;
    event.id = id;
    event.reference = id.toUpper();
    event.title = QStringLiteral("Late steel");
    event.status = status;
    event.daysClaimed = 12;
    event.daysAgreed = 4;
    event.potentialCost = 15250.5;
    return event;
}

// Reference and title both derive from the id, so "ewn-2" can be looked for as "EWN-2" or as
// "Record ewn-2". Category and status decide which section the record lands in.
ProjectActionItem potential(const QString &id, const QString &category, const QString &status) {
    ProjectActionItem record;
    record.id = id;
    record.reference = id.toUpper();
    record.title = QStringLiteral("Record ") + id;
    record.category = category;
    record.status = status;
    return record;
}

// Joins label and value so that one string checks both. Hidden pills are included, unlike in the
// helpers for buttons and labels.
QStringList pillTexts(const QWidget *root) {
    QStringList texts;
    for (const DelayMiniPill *pill : root->findChildren<DelayMiniPill *>()) {
        texts << pill->label() + QStringLiteral(": ") + pill->value();
    }
    return texts;
}

// Declared ahead because buttonTexts uses it before its definition.
bool shownWithin(const QWidget *widget, const QWidget *root);

// Marks disabled buttons with " (off)", so a test can tell a button that is greyed out from one
// that works. Hidden buttons are left out.
QStringList buttonTexts(const QWidget *root) {
    QStringList texts;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (shownWithin(button, root)) {
            texts << writtenText(button) + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
    }
    return texts;
}

// Not hidden, nor any of its parents up to the root.
bool shownWithin(const QWidget *widget, const QWidget *root) {
    // Asks isHidden and not isVisible, because most of these workspaces are not put on screen and
    // isVisible would then be false throughout. The walk stops short of the root, since a
    // top-level widget that has not been shown reports itself as hidden.
    for (const QWidget *at = widget; at && at != root; at = at->parentWidget()) {
        if (at->isHidden()) {
            return false;
        }
    }
    return true;
}

// Compares the whole text of a label exactly; part of a longer label does not count, nor does text
// drawn by other widgets.
bool showsText(const QWidget *root, const QString &text) {
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text && shownWithin(label, root)) {
            return true;
        }
    }
    return false;
}

// The bodies a new input replaced go.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Everything has arrived: the document is no longer loading and the records are an empty,
// successful result. A test then changes the one value it is about.
DelayWorkspaceInput loadedInput(QList<DelayEotEvent> events) {
    DelayWorkspaceInput input;
    input.document.events = std::move(events);
    input.loading = false;
    input.records = state::AsyncValue<QList<ProjectActionItem>>::data({});
    return input;
}

// The workspace tests share one order: set the input, call settle, then look for widgets. Bodies
// replaced by a new input are deleted later, and without settle findChildren could still return
// widgets of the old one.
class TestDelayWorkspace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two widths one pixel apart pin the limit: 720 is the first at which the tabs stand side by
    // side.
    void tabBarStacksWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("719") << 719 << true;
        QTest::newRow("720") << 720 << false;
    }
    void tabBarStacksWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        DelayTabBar bar;
        bar.resize(width, 120);
        bar.show();
        QCoreApplication::processEvents();
        // Forces pending layout work to be done now, so the geometries read below belong to the
        // requested width.
        bar.layout()->activate();
        // Makes sure the window really got the requested width; otherwise the test could be
        // checking the wrong side of the limit.
        QCOMPARE(bar.width(), width);
        QCOMPARE(bar.isStacked(), stacked);
        const QRect first = bar.button(DelayTabBar::Tab::potentialEvents)->geometry();
        const QRect second = bar.button(DelayTabBar::Tab::formalSubmissions)->geometry();
        // Stacked means that the second button begins below the first, side by side that it begins
        // to the right of it. Each pair of checks also rules out the other arrangement.
        QCOMPARE(second.top() > first.bottom(), stacked);
        QCOMPARE(second.left() > first.right(), !stacked);
        if (!stacked) {
            QCOMPARE(first.width(), second.width());
        }
    }

    // The tab chosen survives every new input; it starts on the potential events.
    void theTabSurvivesNewInput() {
        DelayWorkspace workspace;
        QCOMPARE(workspace.currentTab(), DelayTabBar::Tab::potentialEvents);
        // Goes through the button as a user would, so the connection from the tab bar to the
        // workspace is tested too.
        workspace.tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
        QCOMPARE(workspace.currentTab(), DelayTabBar::Tab::formalSubmissions);
        workspace.setInput(loadedInput({tileEvent("pe-1", "Draft")}));
        settle();
        QCOMPARE(workspace.currentTab(), DelayTabBar::Tab::formalSubmissions);
        // Finding a tile shows that the submissions were drawn from the new input, beyond the tab
        // marker staying where it was.
        QVERIFY(workspace.findChild<DelayEventTile *>());
    }

    // The loading text is for a register with nothing to show yet. Once an event is there its tile
    // is shown, even while loading goes on.
    void registerStates_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("tiles");
        QTest::newRow("loading without events") << true << 0 << "Opening formal submissions" << 0;
        QTest::newRow("empty") << false << 0 << "No formal submissions yet" << 0;
        QTest::newRow("one event while loading") << true << 1 << "Late steel" << 1;
    }
    void registerStates() {
        QFETCH(bool, loading);
        QFETCH(int, events);
        QFETCH(QString, shown);
        QFETCH(int, tiles);
        DelayWorkspace workspace;
        // The workspace starts on the potential events, so the register has to be chosen before
        // its texts can be found as shown.
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input =
            loadedInput(events ? QList<DelayEotEvent>{tileEvent("pe-1", "Draft")} : QList<DelayEotEvent>());
        input.loading = loading;
        workspace.setInput(input);
        settle();
        QVERIFY(showsText(&workspace, shown));
        QCOMPARE(workspace.findChildren<DelayEventTile *>().size(), tiles);
        // Checked in both directions: in each row the wrong placeholder must be absent, not merely
        // the right one present.
        QCOMPARE(showsText(&workspace, QStringLiteral("No formal submissions yet")), !loading && events == 0);
        QCOMPARE(showsText(&workspace, QStringLiteral("Opening formal submissions")), loading && events == 0);
    }

    // The two submissions share a response date in the past and differ in status, so the overdue
    // pill can be traced to the status.
    void tilePillsAndSelection() {
        DelayEotEvent overdue = tileEvent("pe-2", "Submitted");
        // Yesterday by the machine's clock, as this test gives the workspace no date of its own to
        // compare with.
        overdue.responseDueDate = QDate::currentDate().addDays(-1);
        overdue.timeUnit = QStringLiteral("Calendar days");
        DelayEotEvent answered = tileEvent("pe-1", "Rejected");
        answered.responseDueDate = QDate::currentDate().addDays(-1);
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input = loadedInput({overdue, answered});
        input.selectedEventId = QStringLiteral("pe-1");
        workspace.setInput(input);
        settle();
        const QList<DelayEventTile *> tiles = workspace.findChildren<DelayEventTile *>();
        QCOMPARE(tiles.size(), 2);
        // Sorted out by id, so the test does not lean on the order in which findChildren returns
        // the tiles.
        DelayEventTile *first = tiles.at(0)->eventId() == u"pe-2" ? tiles.at(0) : tiles.at(1);
        DelayEventTile *second = first == tiles.at(0) ? tiles.at(1) : tiles.at(0);
        // Owner and risk were not set and show their default texts. The overdue notice is a second
        // pill labelled "Risk", at the end of the row.
        QCOMPARE(pillTexts(first), (QStringList{"Owner: Client", "Risk: TBC / under review",
                                                "Time claimed: 12 Calendar days", "Time agreed: 4 Calendar days",
                                                "Amount claimed: GBP 15,250.50", "Risk: Response overdue"}));
        // An answered submission is not overdue.
        QVERIFY(!pillTexts(second).contains(QStringLiteral("Risk: Response overdue")));
        QVERIFY(!first->isSelected());
        QVERIFY(second->isSelected());
        // The tile's tint follows the selection, drawn by the tile itself.
        second->resize(400, 120);
        // grab draws the widget into a picture without putting it on screen, so the painted
        // colours can be read directly.
        const QImage drawn = second->grab().toImage();
        const QRgb bar = QColor::fromRgb(0x6C63FF).rgb();
        // Two pixels in from the left lies within the selection bar, and 60 is half the height,
        // away from the corners.
        QCOMPARE(QColor(drawn.pixel(2, 60)).rgb(), bar);
        // The bar takes its width out of the selected tile's inset.
        const int inset = first->layout()->contentsMargins().left();
        // The selected tile's left inset is smaller by the width of the bar, which keeps its
        // contents in line with those of the other tiles. With insets of 16 and 12, for example,
        // the bar would cover pixels 0 to 3.
        const int barWidth = inset - second->layout()->contentsMargins().left();
        QVERIFY(barWidth > 0);
        QCOMPARE(QColor(drawn.pixel(barWidth - 1, 60)).rgb(), bar);
        // Together with the check before it this finds the bar's exact edge: its last pixel has
        // the bar colour and the next one does not.
        QVERIFY(QColor(drawn.pixel(barWidth, 60)).rgb() != bar);
    }

    void aMissingSelectionFallsToTheFirstTile() {
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input = loadedInput({tileEvent("pe-2", "Draft"), tileEvent("pe-1", "Draft")});
        // An id that no event has, as when the selected submission is gone from the register.
        input.selectedEventId = QStringLiteral("gone");
        workspace.setInput(input);
        settle();
        for (const DelayEventTile *tile : workspace.findChildren<DelayEventTile *>()) {
            // Covers both tiles at once: the first must be selected and the other must not.
            QCOMPARE(tile->isSelected(), tile->eventId() == u"pe-2");
        }
    }

    // The pill shows a status outside its choices as the first choice, and changes nothing by it.
    void statusPillChoices() {
        // Declared before the pill, whose callback holds a reference to it, so that the list
        // outlives the pill.
        QStringList chosen;
        DelayStatusPill pill(QStringLiteral("On hold"), delayEotSubmissionStatuses(),
                             [&chosen](QString status) { chosen << status; });
        QCOMPARE(pill.shownStatus(), QStringLiteral("Draft"));
        QCOMPARE(pill.colour().rgba(), 0xFF6C63FFu);
        // Draft is already shown in place of the unknown status, so picking it reports nothing and
        // "On hold" is left alone.
        pill.choose(QStringLiteral("Draft"));
        QVERIFY(chosen.isEmpty());
        pill.choose(QStringLiteral("Submitted"));
        QCOMPARE(chosen, QStringList{"Submitted"});
        QVERIFY(pill.isEditable());
        // Counts the menu's entries, so adding or removing a submission status means updating this
        // number.
        QCOMPARE(pill.menuButton()->menu()->actions().size(), 11);

        // Without a callback the pill has nothing to report a choice to and turns read-only; its
        // colour still follows the status.
        DelayStatusPill readOnly(QStringLiteral("Rejected"), delayEotSubmissionStatuses(), {});
        QVERIFY(!readOnly.isEditable());
        QCOMPARE(readOnly.colour().rgba(), 0xFFFF4D4Fu);
    }

    void aTileStatusChangeReachesThePage() {
        QStringList changes;
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        // A status that is not among the choices by this name; the pill shows it as "Under
        // review".
        DelayWorkspaceInput input = loadedInput({tileEvent("pe-1", "Client review")});
        input.setSubmissionStatus = [&changes](QString id, QString status) { changes << id + u'=' + status; };
        workspace.setInput(input);
        settle();
        auto *pill = workspace.findChild<DelayStatusPill *>();
        QCOMPARE(pill->shownStatus(), QStringLiteral("Under review"));
        // Same as the text shown, so nothing is reported, although the stored status is worded
        // differently.
        pill->choose(QStringLiteral("Under review"));
        QVERIFY(changes.isEmpty());
        pill->choose(QStringLiteral("Agreed")); // not a choice
        pill->choose(QStringLiteral("Withdrawn"));
        // Just one change came through: the repeated status and the one outside the choices were
        // both ignored.
        QCOMPARE(changes, QStringList{"pe-1=Withdrawn"});
    }

    void readOnlyTilesOfferNoChange() {
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input = loadedInput({tileEvent("pe-1", "Draft")});
        // The notice is the one thing added here. The input holds no callbacks for changing or
        // deleting, so the pill is fixed and the delete button is absent.
        input.documentNotice = QStringLiteral("You can view this register.");
        workspace.setInput(input);
        settle();
        QVERIFY(!workspace.findChild<DelayStatusPill *>()->isEditable());
        QVERIFY(!workspace.findChild<QToolButton *>(QStringLiteral("deleteSubmission")));
        QVERIFY(showsText(&workspace, QStringLiteral("You can view this register.")));
    }

    // The app around it is dark; the workspace is light, so its icon buttons draw in dark ink.
    void iconButtonsDrawInDarkInk() {
        // Without the icon font there are no glyph pixels to measure, so the test is skipped and
        // not failed.
        if (!materialSymbolsAvailable()) {
            QSKIP("the icon font is not installed");
        }
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input = loadedInput({tileEvent("pe-1", "Draft")});
        // The callback does nothing, but setting it is what makes the delete button appear; the
        // read-only test shows the tile without it. The signal and its dismiss callback serve the
        // second button.
        input.deleteSubmission = [](QString) {};
        PotentialDelaySignal signal;
        signal.source = QStringLiteral("Site visit");
        signal.reference = QStringLiteral("VIS-001");
        signal.title = QStringLiteral("Crane down");
        input.visibleSignals = {signal};
        input.dismissSignal = [](PotentialDelaySignal) {};
        workspace.setInput(input);
        settle();
        for (const char *name : {"deleteSubmission", "dismissSignal"}) {
            const QToolButton *button = workspace.findChild<QToolButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QImage glyph = button->icon().pixmap(button->iconSize()).toImage();
            // Starts fully transparent and takes the most opaque pixel found. Softened edge pixels
            // are partly transparent and would give a less certain reading of the ink.
            QRgb ink = 0;
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    if (qAlpha(glyph.pixel(x, y)) > qAlpha(ink)) {
                        ink = glyph.pixel(x, y);
                    }
                }
            }
            // The first condition catches an empty icon, the second asks for the darker half of
            // the grey scale from 0 to 255.
            QVERIFY2(qAlpha(ink) > 0 && qGray(ink) < 128, name);
        }
    }

    // Both later dates count from the baseline of 1 September: 4 agreed days give the 5th and 12
    // claimed days the 13th. They are not added together, which would give the 17th. Without a
    // baseline the dates read "Not set", but the amount stays.
    void handoverValues_data() {
        QTest::addColumn<std::optional<QDate>>("baseline");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("baseline") << std::optional<QDate>(QDate(2026, 9, 1))
                                  << QStringList{"01 Sep 2026", "05 Sep 2026", "13 Sep 2026", "GBP 15,250.50"};
        QTest::newRow("no baseline") << std::optional<QDate>()
                                     << QStringList{"Not set", "Not set", "Not set", "GBP 15,250.50"};
    }
    void handoverValues() {
        QFETCH(std::optional<QDate>, baseline);
        QFETCH(QStringList, values);
        Project project;
        project.proposedHandoverDate = baseline;
        DelayWorkspace workspace;
        workspace.setCurrentTab(DelayTabBar::Tab::formalSubmissions);
        DelayWorkspaceInput input = loadedInput({tileEvent("pe-1", "Draft")});
        input.project = project;
        workspace.setInput(input);
        settle();
        auto *grid = workspace.findChild<DelayImpactGrid *>();
        QVERIFY(grid);
        // Collected in the order of the grid's boxes, so the comparison also checks which figure
        // stands where.
        QStringList shown;
        for (const DelayImpactBox *box : grid->boxes()) {
            shown << box->value();
        }
        QCOMPARE(shown, values);
    }

    // At 900 the four boxes fit in one row; one pixel less and they form two rows of two.
    void handoverBoxesShareTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("900") << 900 << 1;
    }
    void handoverBoxesShareTheWidth() {
        QFETCH(int, width);
        QFETCH(int, rows);
        QList<DelayImpactBox *> boxes;
        for (int i = 0; i < 4; ++i) {
            boxes << new DelayImpactBox(QStringLiteral("Box"), QString::number(i), i == 3);
        }
        DelayImpactGrid grid(boxes);
        grid.resize(width, 300);
        grid.show();
        QCoreApplication::processEvents();
        grid.layout()->activate();
        // Boxes in one row share the same top, so the number of different tops is the number of
        // rows.
        QSet<int> tops;
        for (const DelayImpactBox *box : boxes) {
            tops.insert(box->geometry().top());
        }
        QCOMPARE(int(tops.size()), rows);
        const int perRow = 4 / rows;
        // The 12 is the gap between boxes: at 900 four boxes share 900 - 36, or 216 each; at 899
        // two share 887, about 443 each. One pixel of tolerance allows for the remainder of the
        // division.
        QVERIFY(qAbs(boxes.at(0)->width() - (width - (perRow - 1) * 12) / perRow) <= 1);
    }

    // Eleven signals against a limit of eight cards. The three left over are announced in a line
    // of text, and the pill still counts all eleven.
    void signalQueueShowsEightCards() {
        QList<PotentialDelaySignal> found;
        for (int i = 1; i <= 11; ++i) {
            PotentialDelaySignal signal;
            signal.source = QStringLiteral("Site visit");
            signal.reference = QStringLiteral("VIS-%1").arg(i);
            signal.title = QStringLiteral("Crane down %1").arg(i);
            signal.status = QStringLiteral("Open");
            // Only the first signal claims days, which lets the card with a time pill be compared
            // with one that has none.
            signal.daysClaimed = i == 1 ? 3 : 0;
            found << signal;
        }
        DelaySignalQueuePanel::Input input;
        input.signals = found;
        input.add = [](PotentialDelaySignal) {};
        input.dismiss = [](PotentialDelaySignal) {};
        DelaySignalQueuePanel panel(input);
        const QList<DelaySignalCard *> cards = panel.findChildren<DelaySignalCard *>();
        QCOMPARE(cards.size(), 8);
        QVERIFY(showsText(&panel, QStringLiteral("+ 3 further items waiting for review.")));
        QVERIFY(pillTexts(&panel).contains(QStringLiteral("Review: 11")));
        // Figures of 0 show no pill.
        QCOMPARE(pillTexts(cards.at(0)), (QStringList{"Status: Open", "Time claimed: 3d"}));
        QCOMPARE(pillTexts(cards.at(1)), QStringList{"Status: Open"});
        // No programme movements were given, so there is nothing to show or hide and the toggle is
        // left out.
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("toggleProgrammeSignals")));

        DelaySignalQueuePanel::Input none;
        // Movements exist but are switched off: the queue is empty, and the toggle still appears
        // so that they can be brought back.
        none.programmeMovementCount = 2;
        none.showProgrammeChanges = false;
        none.toggleProgrammeChanges = [] {};
        DelaySignalQueuePanel empty(none);
        QVERIFY(showsText(&empty, QStringLiteral("No potential contract events are waiting for review.")));
        QCOMPARE(writtenText(empty.findChild<QAbstractButton *>(QStringLiteral("toggleProgrammeSignals"))),
                 QStringLiteral("Show programme"));
    }

    // The second column begins at 980, one pixel above the last width with a single column.
    void signalCardsShareTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("979") << 979 << 1;
        QTest::newRow("980") << 980 << 2;
    }
    void signalCardsShareTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<DelaySignalCard *> cards;
        for (int i = 1; i <= 3; ++i) {
            PotentialDelaySignal signal;
            signal.source = QStringLiteral("Site visit");
            signal.reference = QStringLiteral("VIS-%1").arg(i);
            // A long title must not widen its column.
            signal.title = i == 1 ? QStringLiteral("Crane down ").repeated(30) : QStringLiteral("Storm");
            cards << new DelaySignalCard(signal, {}, {});
        }
        DelaySignalCardGrid grid(cards);
        grid.resize(width, 900);
        grid.show();
        QCoreApplication::processEvents();
        grid.layout()->activate();
        QCOMPARE(grid.columns(), columns);
        // Uses the grid's own gap, so the expected width follows if that constant changes. The
        // division drops a remainder, hence the tolerance of one pixel below.
        const int cardWidth = (width - (columns - 1) * DelaySignalCardGrid::gap) / columns;
        for (const DelaySignalCard *card : cards) {
            QVERIFY2(qAbs(card->width() - cardWidth) <= 1, qPrintable(QString::number(card->width())));
        }
        QCOMPARE(cards.at(1)->y() == cards.at(0)->y(), columns == 2);
        // The first card of the second row: index 1 with a single column, index 2 with two.
        const DelaySignalCard *below = cards.at(columns);
        QCOMPARE(below->x(), 0);
        // QRect::bottom is the last pixel inside the card, so one is added to reach its true edge
        // before the gap.
        QCOMPARE(below->y(), cards.at(0)->geometry().bottom() + 1 + DelaySignalCardGrid::gap);
    }

    // One row with its fields filled in and one with several left at their defaults, to show which
    // parts of the text line disappear and which pills stay.
    void linkedItemsPanel() {
        LinkedCommercialEotItem approved;
        approved.reference = QStringLiteral("VAR-4");
        approved.section = QStringLiteral("Variations");
        approved.description = QStringLiteral("Additional steel to level 2");
        approved.bqRef = QStringLiteral("B/12");
        approved.requestedBy = QStringLiteral("Client");
        approved.requestedDate = QDate(2025, 3, 5);
        approved.status = QStringLiteral("Approved");
        approved.requestedDays = 5;
        approved.agreedDays = 5;
        approved.movement = 1000.5;
        LinkedCommercialEotItem rejected;
        rejected.reference = QStringLiteral("PS-3");
        rejected.section = QStringLiteral("Provisional Sums");
        rejected.description = QStringLiteral("Drainage");
        rejected.status = QStringLiteral("Rejected");
        rejected.requestedDays = 5;
        // The panel comes back without a parent here, so the unique_ptr takes charge of deleting
        // it and the rows inside.
        const std::unique_ptr<QWidget> panel(linkedCommercialEotPanel({approved, rejected}));
        QVERIFY(pillTexts(panel.get()).contains(QStringLiteral("Linked rows: 2")));
        const QList<DelayLinkedItemRow *> rows = panel->findChildren<DelayLinkedItemRow *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->accessibleName(), approved.description);
        QVERIFY(showsText(rows.at(0), QStringLiteral("Variations | B/Q B/12 | Requested by Client | 05 Mar 2025")));
        QCOMPARE(pillTexts(rows.at(0)),
                 (QStringList{"Status: Approved", "Requested: 5d", "Agreed: 5d", "Movement: GBP 1,000.50"}));
        QCOMPARE(rows.at(0)->barColour(), QColor(0xFF22C55E));
        // With no bill reference, requester or date the line shrinks to the section name, with no
        // separators left over.
        QVERIFY(showsText(rows.at(1), QStringLiteral("Provisional Sums")));
        // Zero figures keep their pills in these rows, unlike on the signal cards, where a claim
        // of 0 days shows none.
        QCOMPARE(pillTexts(rows.at(1)),
                 (QStringList{"Status: Rejected", "Requested: 5d", "Agreed: 0d", "Movement: GBP 0.00"}));
        QCOMPARE(rows.at(1)->barColour(), QColor(0xFFFF4D4F));

        const std::unique_ptr<QWidget> empty(linkedCommercialEotPanel({}));
        QVERIFY(showsText(empty.get(),
                          QStringLiteral("No commercial statement rows currently include requested or agreed time.")));
        QCOMPARE(pillTexts(empty.get()), QStringList{"Linked rows: 0"});
        QVERIFY(empty->findChildren<DelayLinkedItemRow *>().isEmpty());
    }

    // One pending and one logged record, with journal entries that differ in whether they point to
    // a stored file.
    void potentialEventsTab() {
        ProjectActionItem risk = potential("dr-1", "Delay risk", "Open");
        ProjectActionItem issued = potential("ewn-2", "Early warning", "Notice issued");
        QCborMap uploaded;
        uploaded.insert(QStringLiteral("type"), QStringLiteral("project-event-correspondence"));
        uploaded.insert(QStringLiteral("storage_path"), QStringLiteral("p/ewn/1.pdf"));
        QCborMap blank = uploaded;
        // A copy whose path is a single space. It must not be counted, so the logged record with
        // both entries shows one PDF, and the pending record, which has just this entry, offers no
        // PDF button.
        blank.insert(QStringLiteral("storage_path"), QStringLiteral(" "));
        issued.clientJournal = {uploaded, blank};
        risk.clientJournal = {blank};
        DelayWorkspaceInput input = loadedInput({});
        input.records = state::AsyncValue<QList<ProjectActionItem>>::data({risk, issued});
        QStringList statuses;
        input.setPotentialEventStatus = [&statuses](ProjectActionItem record, QString status) {
            statuses << record.id + u'=' + status;
        };
        input.openPotentialEvent = [](ProjectActionItem) {};
        input.newPotentialEvent = [] {};
        input.openPotentialEventPdfs = [](ProjectActionItem) {};
        input.deletePotentialEvent = [](ProjectActionItem) {};
        DelayWorkspace workspace;
        workspace.setInput(input);
        settle();

        QWidget *pending = workspace.findChild<QWidget *>(QStringLiteral("pendingPotentialEvent"));
        QWidget *logged = workspace.findChild<QWidget *>(QStringLiteral("loggedPotentialEvent"));
        // Stops the test here if a card is missing, before the pointers are used.
        QVERIFY(pending && logged);
        QCOMPARE(pending->accessibleName(), QStringLiteral("Record dr-1"));
        // The stored status is "Open", which the pill presents under one of its own names for
        // potential events.
        QCOMPARE(pending->findChild<DelayStatusPill *>()->shownStatus(), QStringLiteral("Logged only"));
        QVERIFY(!buttonTexts(pending).join(u'|').contains(QStringLiteral("PDFs")));
        QVERIFY(buttonTexts(logged).contains(QStringLiteral("Source PDFs (1)")));
        QVERIFY(pillTexts(&workspace).contains(QStringLiteral("Pending: 1")));
        QVERIFY(pillTexts(&workspace).contains(QStringLiteral("Logged: 1")));
        QVERIFY(pillTexts(logged).contains(QStringLiteral("Event: EWN-2")));

        auto *pill = logged->findChild<DelayStatusPill *>();
        // "Notice issued" is shown as "Sent to client". Choosing that again is no change, so the
        // callback first runs for "Closed".
        QCOMPARE(pill->shownStatus(), QStringLiteral("Sent to client"));
        pill->choose(QStringLiteral("Sent to client"));
        QVERIFY(statuses.isEmpty());
        pill->choose(QStringLiteral("Closed"));
        QCOMPARE(statuses, QStringList{"ewn-2=Closed"});
    }

    // An ordinary action is not a candidate for a potential event. The pending section then
    // disappears with its heading, while the logged section stays and says that it is empty.
    void withoutCandidatesOnlyTheLoggedSection() {
        DelayWorkspaceInput input = loadedInput({});
        input.records = state::AsyncValue<QList<ProjectActionItem>>::data({potential("a-1", "Action", "Open")});
        DelayWorkspace workspace;
        workspace.setInput(input);
        settle();
        QVERIFY(!workspace.findChild<QWidget *>(QStringLiteral("pendingPotentialEvent")));
        QVERIFY(!showsText(&workspace, QStringLiteral("Potential events requiring review")));
        QVERIFY(showsText(&workspace, QStringLiteral("Logged potential events")));
        // Compares the complete list, so a pending pill with a count of 0 would fail here.
        QCOMPARE(pillTexts(&workspace), QStringList{"Logged: 0"});
        QVERIFY(showsText(&workspace, QStringLiteral("No potential events have been logged yet.")));
    }

    // The page shows a fixed sentence for each state; the message of the error itself, "down", is
    // not what the user is expected to read.
    void recordStates_data() {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading") << false << "Loading potential events...";
        QTest::newRow("failed") << true << "Potential events could not be loaded.";
    }
    void recordStates() {
        QFETCH(bool, failed);
        QFETCH(QString, shown);
        DelayWorkspaceInput input = loadedInput({});
        // Both states come without records, so the text shown has to come from the state and
        // cannot be mistaken for an empty list.
        input.records = failed ? state::AsyncValue<QList<ProjectActionItem>>::error(
                                     std::make_exception_ptr(std::runtime_error("down")), QStringLiteral("down"))
                               : state::AsyncValue<QList<ProjectActionItem>>::loading();
        DelayWorkspace workspace;
        workspace.setInput(input);
        settle();
        QVERIFY(showsText(&workspace, shown));
    }

    // While the dialog is being prepared the ways to open it read "Opening..."; Edit stays.
    void openingMarksTheOpeningButtons() {
        DelayWorkspaceInput input = loadedInput({});
        // Two pending records and one logged, so the buttons of both sections can be told apart by
        // their number.
        input.records = state::AsyncValue<QList<ProjectActionItem>>::data(
            {potential("dr-1", "Delay risk", "Open"), potential("dr-2", "Delay risk", "Open"),
             potential("ewn-3", "Early warning", "Notice issued")});
        input.openPotentialEvent = [](ProjectActionItem) {};
        input.newPotentialEvent = [] {};
        input.openingPotentialEvent = true;
        DelayWorkspace workspace;
        workspace.setInput(input);
        settle();
        const QStringList texts = buttonTexts(&workspace);
        // Three buttons are switched off: the one for logging a new event and one for each of the
        // two pending records.
        QCOMPARE(texts.count(QStringLiteral("Opening... (off)")), 3);
        QVERIFY(!texts.contains(QStringLiteral("Log potential event")));
        // The logged record's button keeps its text and carries no "(off)", so it is still enabled
        // during the wait.
        QVERIFY(texts.contains(QStringLiteral("Edit")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayWorkspace)
#include "test_delay_workspace.moc"
