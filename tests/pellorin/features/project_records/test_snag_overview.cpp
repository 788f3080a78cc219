// The Snag List section's close-out view: its counts, the list cards and their commands, an open
// list's three groups, a stale key falling back to the chooser, and the page handing a list's link
// to the register's exports; the snag row card; the rows model and its cards across refreshes.

#include "features/project_records/presentation/snag_overview.h"
#include "features/project_records/presentation/snag_row_card.h"
#include "features/project_records/presentation/snag_rows.h"

#include "fake_action_records_remote.h"
#include "features/project_records/domain/snag_close_out.h"
#include "record_fixtures.h"
#include "register_page_harness.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "shared/portal/desktop_portal_shell.h"

#include "test_registry.h"
#include "picture_data.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;
using namespace pellorin::testing;

namespace {

// Builds a snag whose place in a list is held in a journal entry of type snag-meta. The date is
// fixed at 2024-03-05, and the tests below rebuild the same list key from the title and
// QDate(2024, 3, 5), so a change to either side breaks their lookups.
ProjectActionItem overviewSnag(const QString &id, const QString &list, const QString &status,
                               const QString &clientStatus, int completionPhotos = 0) {
    ProjectActionItem snag = withTags(record(id, QStringLiteral("Snag")), {QStringLiteral("snag-list")});
    snag.status = status;
    snag.clientStatus = clientStatus;
    QCborMap meta = entry({{QStringLiteral("type"), QStringLiteral("snag-meta")},
                           {QStringLiteral("list_title"), list},
                           {QStringLiteral("list_date"), QStringLiteral("2024-03-05")}});
    // With no photos the completion_photos key is left out altogether, so a count of 0 stands for
    // an absent key and not an empty array.
    if (completionPhotos > 0) {
        QCborArray photos;
        for (int i = 0; i < completionPhotos; ++i) {
            photos.append(QStringLiteral("data:image/png;base64,AA=="));
        }
        meta.insert(QStringLiteral("completion_photos"), photos);
    }
    // The journal holds this one entry, which lets later code take clientJournal.last() as the
    // snag-meta entry, amend it and put it back.
    snag.clientJournal = {meta};
    return snag;
}

// The search is recursive and keeps the order of the child widgets, so callers that compare the
// whole list also check the order of the pills. Passing one card keeps the pills of other cards
// out.
QStringList pillTexts(QWidget *within) {
    QStringList texts;
    for (RecordPill *pill : within->findChildren<RecordPill *>()) {
        texts << pill->text();
    }
    return texts;
}

QString snagPictureUrl(QColor colour) { return testing::imageDataUrl(testing::pictureBytes(QSize(24, 16), colour)); }

// Puts each snag in list L. overviewSnag is called without a photo count because the photos are
// added here as real pictures. With std::nullopt, dueAt stays as the fixture left it, which the
// data rows below expect to read as "No due date".
ProjectActionItem dueSnag(const QString &id, const QString &status, const QString &clientStatus,
                          std::optional<QDate> due, int completionPhotos = 0) {
    ProjectActionItem snag = overviewSnag(id, QStringLiteral("L"), status, clientStatus);
    if (completionPhotos > 0) {
        QCborArray photos;
        for (int i = 0; i < completionPhotos; ++i) {
            photos.append(snagPictureUrl(Qt::green));
        }
        // QCborMap is a value, so this is a copy: the photos reach the snag only once the amended
        // map is written back to the journal.
        QCborMap meta = snag.clientJournal.last();
        meta.insert(QStringLiteral("completion_photos"), photos);
        snag.clientJournal = {meta};
    }
    if (due) {
        // The due day is stored as midnight in local time, so it reads back as the same calendar
        // day when compared with a plain QDate.
        snag.dueAt = Instant::fromDateTime(QDateTime(*due, QTime(0, 0)));
    }
    return snag;
}

// Each slot builds its own data, so none relies on another having run. The early ones call the
// domain functions or build a widget directly; the two that use RegisterPageHarness go through the
// whole page with a fake remote behind it.
class TestSnagOverview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each snag falls into exactly one of three states. Here a is closed without photos and counts
    // as open, b is closed with photos and is ready, c is signed off and d is open, so 1 + 1 + 2
    // makes the total of 4.
    void countsKeepReadySignedOffAndOpenApart() {
        const QList<ProjectActionItem> snags{
            overviewSnag(QStringLiteral("a"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending")),
            overviewSnag(QStringLiteral("b"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending"),
                         2),
            overviewSnag(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("Closed"),
                         QStringLiteral("Signed off"), 1),
            overviewSnag(QStringLiteral("d"), QStringLiteral("L"), QStringLiteral("Open"), QStringLiteral("Pending"))};
        const project_records::DesktopSnagCounts counts = project_records::desktopSnagCounts(snags);
        QCOMPARE(counts.total, 4);
        QCOMPARE(counts.ready, 1);
        QCOMPARE(counts.signedOff, 1);
        QCOMPARE(counts.open, 2); // the closed snag without photos is still open
        // Counts snags that have photos, not the photos themselves: b has two and c has one, three
        // pictures in all, yet the result is 2. It cuts across the three states, so it is no part
        // of the total.
        QCOMPARE(counts.withCompletionPhotos, 2);
        const project_records::DesktopSnagListParts parts = project_records::desktopSnagListParts(snags);
        QCOMPARE(parts.ready.size(), 1);
        QCOMPARE(parts.signedOff.first().id, QStringLiteral("c"));
        // The rest part matches the open count: it holds a and d.
        QCOMPARE(parts.rest.size(), 2);
        // Only d is passed, which checks the singular "1 snag"; the open list test below covers
        // the plural with "2 snags".
        QCOMPARE(project_records::snagListDetailLine(project_records::desktopSnagCounts({snags.last()})),
                 QStringLiteral("1 snag | 0 ready for sign-off | 0 client signed off"));
    }

    void cardsCarryTheirListsCommands() {
        const ProjectActionItem withPhotos = overviewSnag(QStringLiteral("a"), QStringLiteral("Level 2"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending"), 2);
        const QList<ProjectActionItem> snags{withPhotos,
                                             overviewSnag(QStringLiteral("b"), QStringLiteral("Level 2"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending")),
                                             overviewSnag(QStringLiteral("c"), QStringLiteral("Roof"),
                                                          QStringLiteral("Open"), QStringLiteral("Pending"))};
        // The callbacks capture this list by reference, so it is declared before the overview and
        // outlives it.
        QStringList called;
        DesktopSnagOverview::Inputs inputs;
        inputs.snags = snags;
        inputs.selectedKey = QStringLiteral("a-list-that-is-gone");
        inputs.clientLink = [&called](const records::DesktopSnagListGroup &group) {
            called << "client " + group.title;
        };
        inputs.tradeLink = [&called](const records::DesktopSnagListGroup &group) { called << "trade " + group.title; };
        inputs.pdf = [&called](const records::DesktopSnagListGroup &group) { called << "pdf " + group.title; };
        inputs.openList = [&called](const QString &key) { called << "open " + key; };
        DesktopSnagOverview overview(inputs);
        QVERIFY(!overview.openGroup()); // a stale key shows the chooser
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-list-chooser")));
        // The key is the suffix of the card's object name, so the lookup finds the Level 2 card
        // and leaves out the one for Roof, which has the same date but another title.
        const QString key = records::snagListKeyForTitleAndDate(QStringLiteral("Level 2"), QDate(2024, 3, 5));
        auto *card = overview.findChild<QWidget *>(QStringLiteral("snag-list-card-") + key);
        QVERIFY(card);
        // Level 2 holds a and b, hence 2 total. Both are still Open, so the two photos on a do not
        // make it ready, and the last pill says 1 because one snag has photos.
        QCOMPARE(pillTexts(card), QStringList({"2 total", "0 ready", "0 client signed off", "1 completion photo"}));
        card->findChild<QPushButton *>(QStringLiteral("snag-list-client-link"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-trade-link"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-pdf"))->click();
        card->findChild<QPushButton *>(QStringLiteral("snag-list-open"))->click();
        // The clicks run their callbacks directly, so the list is complete without waiting and its
        // order is the order of the clicks. The first three commands receive the whole group,
        // while opening a list receives just its key.
        QCOMPARE(called, QStringList({"client Level 2", "trade Level 2", "pdf Level 2", "open " + key}));
    }

    // Of the two snags, a is closed without photos and goes to the rest, and c goes to the signed
    // off group, which leaves the ready group empty.
    void anOpenListShowsItsGroups() {
        const QList<ProjectActionItem> snags{
            overviewSnag(QStringLiteral("a"), QStringLiteral("L"), QStringLiteral("Closed"), QStringLiteral("Pending")),
            overviewSnag(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("Closed"),
                         QStringLiteral("Signed off"), 1)};
        DesktopSnagOverview::Inputs inputs;
        inputs.snags = snags;
        inputs.selectedKey = records::snagListKeyForTitleAndDate(QStringLiteral("L"), QDate(2024, 3, 5));
        DesktopSnagOverview overview(inputs);
        QVERIFY(overview.openGroup());
        QCOMPARE(overview.findChild<QLabel *>(QStringLiteral("snag-list-detail-line"))->text(),
                 QStringLiteral("2 snags | 0 ready for sign-off | 1 client signed off"));
        // A group without snags gets no widget at all, so this lookup has to come back null.
        QVERIFY(!overview.findChild<QWidget *>(QStringLiteral("snag-group-ready")));
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-group-signed-off")));
        QVERIFY(overview.findChild<QWidget *>(QStringLiteral("snag-group-rest")));

        // Default inputs have no snags, no key and no callbacks. The view must still build, and it
        // shows its empty label.
        DesktopSnagOverview::Inputs none;
        DesktopSnagOverview empty(none);
        QVERIFY(empty.findChild<QLabel *>(QStringLiteral("snag-overview-empty")));
    }

    // Supplies the rows for the test slot of the same name. The two enums travel as int, matching
    // the casts in the checks.
    void aSnagRowShowsItsStateDueDateAndPills_data() {
        QTest::addColumn<ProjectActionItem>("snag");
        QTest::addColumn<int>("accent");
        QTest::addColumn<QString>("dueText");
        QTest::addColumn<int>("dueState");
        QTest::addColumn<QStringList>("pills");
        // A fixed day keeps the results the same whenever the tests run. It must stay equal to the
        // date in the test slot, since the due dates are offsets from this one and the lateness is
        // worked out from that one.
        const QDate today(2026, 3, 10);
        using project_records::SnagDueState;
        using project_records::SnagRowAccent;
        // With no owner and no risk set, the trade and risk pills show their fallback texts. They
        // lead the list in each row, and any sign-off and photo pills come after them.
        QTest::newRow("open and undated")
            << dueSnag("a", "Open", "Pending", std::nullopt) << int(SnagRowAccent::pending) << "No due date"
            << int(SnagDueState::later) << QStringList{"Trade: Unassigned", "Risk: TBC / under review"};
        // 10 March less three days is 7 March, and the same difference gives the "3d late" in the
        // text. Lateness changes the accent, the text and the due state, but not the pills.
        QTest::newRow("three days late") << dueSnag("a", "Open", "Pending", today.addDays(-3))
                                         << int(SnagRowAccent::overdue) << "07 Mar 2026 (3d late)"
                                         << int(SnagDueState::overdue)
                                         << QStringList{"Trade: Unassigned", "Risk: TBC / under review"};
        // A due date exactly seven days ahead still counts as due soon. That shows in the due
        // state alone: the accent stays pending and the text has no suffix.
        QTest::newRow("due in a week") << dueSnag("a", "Open", "Pending", today.addDays(7))
                                       << int(SnagRowAccent::pending) << "17 Mar 2026" << int(SnagDueState::dueSoon)
                                       << QStringList{"Trade: Unassigned", "Risk: TBC / under review"};
        // Ready wins over late: the contractor has done the work and shown it.
        QTest::newRow("ready though late") << dueSnag("a", "Closed", "Pending", today.addDays(-3), 2)
                                           << int(SnagRowAccent::ready) << "07 Mar 2026" << int(SnagDueState::later)
                                           << QStringList{"Trade: Unassigned", "Risk: TBC / under review",
                                                          "Ready for sign-off", "2 completion photos"};
        // The padded " Signed Off " differs from the "Signed off" used elsewhere in spaces and in
        // case, so this row holds only while the status is matched without regard to either.
        QTest::newRow("signed off") << dueSnag("a", "Closed", " Signed Off ", std::nullopt, 1)
                                    << int(SnagRowAccent::signedOff) << "No due date" << int(SnagDueState::later)
                                    << QStringList{"Trade: Unassigned", "Risk: TBC / under review", "Client signed off",
                                                   "1 completion photo"};
        // Closed without photos is neither ready nor signed off, and no longer late.
        QTest::newRow("closed without photos")
            << dueSnag("a", "Closed", "Pending", today.addDays(-3)) << int(SnagRowAccent::pending) << "07 Mar 2026"
            << int(SnagDueState::later) << QStringList{"Trade: Unassigned", "Risk: TBC / under review"};
    }

    void aSnagRowShowsItsStateDueDateAndPills() {
        QFETCH(ProjectActionItem, snag);
        QFETCH(int, accent);
        QFETCH(QString, dueText);
        QFETCH(int, dueState);
        QFETCH(QStringList, pills);
        const QDate today(2026, 3, 10);
        // The day is passed in and not read from the clock, which is what makes the late and due
        // soon rows repeatable.
        QCOMPARE(int(project_records::snagRowAccent(snag, today)), accent);
        const project_records::SnagDue due = project_records::snagDue(snag, QStringLiteral("dd MMM yyyy"), today);
        QCOMPARE(due.text, dueText);
        QCOMPARE(int(due.state), dueState);
        QStringList texts;
        for (const project_records::SnagPill &pill : project_records::snagRowPills(snag)) {
            texts << pill.text;
        }
        // Compares the full list, so an extra, missing or reordered pill fails as well as a wrong
        // text.
        QCOMPARE(texts, pills);
    }

    void theCardShowsEvidenceOnlyFromPicturesItCanDraw() {
        // Storage links not yet loaded and no activity: no activity log and no evidence.
        ProjectActionItem linked = dueSnag("a", "Open", "Pending", std::nullopt);
        linked.photoUrls = {QStringLiteral("storage://project-media/p-1/a.jpg")};
        linked.ownerName = QStringLiteral("Kite Electrical");
        // This also removes the snag-meta entry. The sketched snag below keeps its entry, and its
        // card does show an activity section.
        linked.clientJournal.clear(); // nothing to tell in its activity log
        DesktopSnagRowCard plain(linked, QStringLiteral("dd MMM yyyy"), {});
        QVERIFY(!plain.findChild<QWidget *>(QStringLiteral("snag-activity")));
        QVERIFY(!plain.findChild<QWidget *>(QStringLiteral("snag-evidence")));
        // The owner's name takes the place of "Unassigned" in the trade pill.
        QVERIFY(pillTexts(&plain).contains(QStringLiteral("Trade: Kite Electrical")));

        // A sketch alone: both photo thumbnails say so, the sketch is drawn.
        ProjectActionItem sketched = dueSnag("b", "Open", "Pending", std::nullopt);
        QCborMap meta = sketched.clientJournal.last();
        meta.insert(QStringLiteral("sketch_image"), snagPictureUrl(Qt::blue));
        sketched.clientJournal = {meta};
        DesktopSnagRowCard card(sketched, QStringLiteral("dd MMM yyyy"), {});
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("snag-activity")));
        // The object name ends in the thumbnail's caption, space included, so rewording the
        // caption breaks this lookup.
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("snag-evidence-Snagging sketch")));
        for (const QString &empty : {QStringLiteral("Original"), QStringLiteral("Completion")}) {
            auto *thumb = card.findChild<QWidget *>(QStringLiteral("snag-evidence-") + empty);
            QVERIFY(thumb);
            // Once there is one picture to draw, the other two thumbnails are laid out as well,
            // each with a label that stands in for its missing picture.
            QVERIFY(thumb->findChild<QLabel *>(QStringLiteral("snag-evidence-none")));
        }
    }

    // The threshold applies to the width of the content, not of the card, so the 12 on each side
    // is added back. If the constant is 780, as the slot's name says, the card is stacked at 803
    // and side by side at 804.
    void theActivityAndEvidenceStandSideBySideFrom780() {
        ProjectActionItem snag = dueSnag("a", "Open", "Pending", std::nullopt);
        snag.photoUrls = {snagPictureUrl(Qt::red)};
        DesktopSnagRowCard card(snag, QStringLiteral("dd MMM yyyy"), {});
        // Qt holds back resize events for a hidden widget, so the card is shown first; otherwise
        // the layout would not have followed the new width when it is checked.
        card.show();
        // The card's content sits 12 inside its border on each side.
        card.resize(DesktopSnagRowCard::sideBySideWidth + 2 * 12 - 1, 400);
        QVERIFY(!card.activitySideBySide());
        card.resize(DesktopSnagRowCard::sideBySideWidth + 2 * 12, 400);
        QVERIFY(card.activitySideBySide());
    }

    void theRowsModelTouchesOnlyTheRowsThatChange() {
        const QList<ProjectActionItem> first{dueSnag("a", "Open", "Pending", std::nullopt),
                                             dueSnag("b", "Open", "Pending", std::nullopt),
                                             dueSnag("c", "Open", "Pending", std::nullopt)};
        SnagRowsModel model;
        // The model is filled before the spies exist, so they count only what the later calls to
        // setSnags do.
        model.setSnags(first);
        SnagRowsView view(&model, QStringLiteral("dd MMM yyyy"));
        // A QPointer turns null when its card is deleted, so the comparisons below fail if a card
        // was destroyed and made again.
        const QPointer<DesktopSnagRowCard> a = view.card(0);
        const QPointer<DesktopSnagRowCard> c = view.card(2);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.setSnags(first); // a refresh with the same snags
        // An equal list must raise no signal of any kind; one signal would be enough to make the
        // view touch its cards for nothing.
        QCOMPARE(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size(), 0);

        // Rows are matched by record id. From a, b, c the model has to reach c, a, d: b is
        // removed, c ends up ahead of a, d is inserted, and a keeps its id but gets a new title,
        // which makes it a data change and not a new row.
        QList<ProjectActionItem> second{first.at(2), first.at(0), dueSnag("d", "Open", "Pending", std::nullopt)};
        second[1].title = QStringLiteral("a, retitled");
        model.setSnags(second); // c moves up, a changes, b goes, d comes
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        // A reset would also lead to the right rows, but it tells the view nothing about which
        // card belongs to which snag, so cards could not be kept.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(view.cardCount(), 3);
        QCOMPARE(view.card(0), c.data()); // moved, not made again
        QCOMPARE(view.card(1), a.data()); // redrawn in place
        QCOMPARE(view.card(1)->record().title, QStringLiteral("a, retitled"));
        QCOMPARE(view.card(2)->record().id, QStringLiteral("d"));
        // Checks the model's own order as well, since the checks above look at the view's cards.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(model.data(model.index(row), SnagRowsModel::RecordIdRole).toString(), second.at(row).id);
        }
    }

    void aRefreshKeepsTheOpenListsScrollSelectionAndFocus() {
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        // Eight snags make the list taller than the 700 high host, which gives the scroll bar the
        // range this test needs.
        for (int i = 0; i < 8; ++i) {
            ProjectActionItem snag = dueSnag(QStringLiteral("s%1").arg(i), "Open", "Pending", std::nullopt);
            snag.reference = QStringLiteral("SN-%1").arg(i + 1);
            snag.details = QStringLiteral("Touch up the paint on the corridor wall beside the riser cupboard.");
            remote->rows.append(snag.toRowWithIdentity().toJsonObject());
        }
        // Counts the reads made of the remote. A refresh that brings back the same records leaves
        // nothing to see on the page, so this count is the sign that it took place.
        auto selects = std::make_shared<int>(0);
        remote->before = [selects](const QString &call) {
            if (call == QLatin1String("select")) {
                ++*selects;
            }
        };
        RegisterPageHarness harness(remote);
        harness.host.resize(1000, 700);
        harness.open(QStringLiteral("Snag List"));
        const QString key = records::snagListKeyForTitleAndDate(QStringLiteral("L"), QDate(2024, 3, 5));
        // The page loads its records asynchronously, so widgets that depend on them are waited for
        // with QTRY checks.
        QTRY_VERIFY(harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key));
        // The section shows its overview alone: no register command bar or site notes tabs.
        QVERIFY(!harness.page->findChild<QWidget *>(QStringLiteral("record-command-bar")));
        QVERIFY(!harness.page->findChild<RecordSectionTabs *>());
        harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key)
            ->findChild<QPushButton *>(QStringLiteral("snag-list-open"))
            ->click();
        // The snags are all Open, so they land in the rest group, and its rows view exists only
        // once the list has been opened.
        QTRY_VERIFY(harness.page->findChild<DesktopSnagOverview *>() &&
                    harness.page->findChild<DesktopSnagOverview *>()->rowsView(QStringLiteral("rest")));
        SnagRowsView *rows = harness.page->findChild<DesktopSnagOverview *>()->rowsView(QStringLiteral("rest"));
        QTRY_COMPARE(rows->cardCount(), 8);
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(50);

        const QPointer<DesktopSnagRowCard> chosen = rows->card(5);
        // The click lands 4 from the top right corner. The content starts 12 inside the border, so
        // it hits the card itself and none of its controls.
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(chosen->width() - 4, 4));
        QCOMPARE(rows->selectionModel()->currentIndex().row(), 5);
        auto *status = chosen->findChild<ActionStatusSelectField *>(QStringLiteral("record-status"));
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated first and the focus is then waited for. It comes after the click,
        // which could move the focus.
        harness.host.activateWindow();
        status->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), status);
        QScrollBar *scroll = harness.page->shell()->scrollArea()->verticalScrollBar();
        // A scroll bar clamps values beyond its maximum, so without this range setValue(200) would
        // stop short and the last check would fail for the wrong reason.
        QTRY_VERIFY(scroll->maximum() > 200);
        scroll->setValue(200);

        // The same records read again, then a change to another snag.
        const int before = *selects;
        // The first refresh reads unchanged records, and waiting for the select count to rise
        // proves that the remote was really asked again.
        harness.container.invalidate(projectActionItemsProvider(QStringLiteral("p-1")));
        QTRY_VERIFY(*selects > before);
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(100);
        // The row is altered in the fake remote itself, so the page learns of it only through the
        // invalidate that follows.
        remote->row(QStringLiteral("s1"))->insert(QStringLiteral("title"), QStringLiteral("Paint touch-up, level 2"));
        harness.container.invalidate(projectActionItemsProvider(QStringLiteral("p-1")));
        // The labels are looked up afresh on each try, because a redraw may replace them. Once the
        // new title is seen, the second refresh has reached the cards and the checks below look at
        // the state after it.
        const auto retitled = [rows] {
            const QList<QLabel *> labels = rows->findChildren<QLabel *>();
            return std::any_of(labels.cbegin(), labels.cend(),
                               [](QLabel *label) { return label->text() == QLatin1String("Paint touch-up, level 2"); });
        };
        QTRY_VERIFY(retitled());

        QVERIFY(chosen);
        // The same rows view must survive too: a rebuilt one would lose its selection and cards
        // even if it looked alike.
        QCOMPARE(harness.page->findChild<DesktopSnagOverview *>()->rowsView(QStringLiteral("rest")), rows);
        QCOMPARE(rows->card(5), chosen.data());
        QCOMPARE(rows->selectionModel()->currentIndex().row(), 5);
        // The selection is held in two places, the view's selection model and the card's own flag,
        // and both have to outlast the refresh.
        QVERIFY(chosen->isSelected());
        QCOMPARE(QApplication::focusWidget(), status);
        QCOMPARE(scroll->value(), 200);
    }

    void thePageSendsAListsLinkToTheExports() {
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        ProjectActionItem snag = overviewSnag(QStringLiteral("s1"), QStringLiteral("Level 2"), QStringLiteral("Open"),
                                              QStringLiteral("Pending"));
        remote->rows.append(snag.toRowWithIdentity().toJsonObject());
        RegisterPageHarness harness(remote);
        auto requests = std::make_shared<QList<RegisterExportRequest>>();
        // Keeps the standard services and swaps runExport alone, so the page works as usual but
        // its export requests are recorded and not carried out.
        ProjectActionsPage::Services services = ProjectActionsPage::Services::standard();
        // The request is taken by value, so the coroutine owns its copy. The list is shared
        // through the captured pointer, which keeps it alive for as long as the page holds the
        // callback.
        services.runExport = [requests](QWidget *, RegisterExportRequest request) -> QCoro::Task<> {
            requests->append(request);
            co_return;
        };
        harness.openWith(QStringLiteral("Snag List"), services);
        const QString key = records::snagListKeyForTitleAndDate(QStringLiteral("Level 2"), QDate(2024, 3, 5));
        QTRY_VERIFY(harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key));
        harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key)
            ->findChild<QPushButton *>(QStringLiteral("snag-list-client-link"))
            ->click();
        QTRY_COMPARE(requests->size(), 1);
        QCOMPARE(int(requests->first().kind), int(RegisterExportRequest::Kind::snagClientLink));
        // The request carries the list itself, so the export can tell which one was clicked
        // without a list having been opened.
        QCOMPARE(requests->first().snagList->key, key);
        QCOMPARE(requests->first().sectionLabel, QStringLiteral("Snag List"));

        harness.page->findChild<QWidget *>(QStringLiteral("snag-list-card-") + key)
            ->findChild<QPushButton *>(QStringLiteral("snag-list-open"))
            ->click();
        QTRY_COMPARE(harness.page->selectedSnagList(), std::optional<QString>(key));
        // Waits for the open list before the PDF button is looked up from the page, so that the
        // click is made on the detail and not on the card in the chooser.
        QTRY_VERIFY(harness.page->findChild<QWidget *>(QStringLiteral("snag-list-detail")));
        harness.page->findChild<QPushButton *>(QStringLiteral("snag-list-pdf"))->click();
        QTRY_COMPARE(requests->size(), 2);
        // The title joins the list's title and its date in day, month, year order: 2024-03-05
        // becomes 05.03.2024. The file name uses the key as its suffix instead.
        QCOMPARE(requests->last().title, QStringLiteral("Level 2 - 05.03.2024"));
        QCOMPARE(requests->last().fileNameSuffix, key);
    }
};

} // namespace

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included here
// after it, or its meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestSnagOverview)
#include "test_snag_overview.moc"
