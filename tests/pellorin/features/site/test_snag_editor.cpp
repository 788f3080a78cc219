// The snag editor with its services faked: the state it opens with, the record each save writes,
// the refusals and failures of a save, the plan snapshot and the plan panel's place.

#include "features/site/presentation/snag_editor.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/snag_inputs.h"

#include "model/records/data/project_action_items_repository.h"

#include "../project_records/fake_action_records_remote.h"
#include "event_turns.h"
#include "site_notes_fake.h"
#include "snag_fixtures.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::snagfixtures;

namespace {

// Fixed local time that the fixture hands to the editor as its clock. Several expected values
// derive from it: the default due date of 10 March, the microsecond id of a new snag, the fallback
// title and the sign-off time. Moving it means moving those expectations too.
const QDateTime editorNow(QDate(2026, 3, 3), QTime(10, 0));

// What the fake services count and what they answer with. It is held by shared pointer because the
// service lambdas and the coroutines they start keep their own reference to it.
struct SnagEditorCalls {
    int snapshots = 0;
    QStringList picked{snagPhoto(Qt::green)};
    bool hangWrites = false;
};

// Counts the request, then runs the real snapshot code, so a test can check both how often a save
// asks for a snapshot and what the snapshot writes into the record. The arguments are taken by
// value so that they live in the coroutine frame.
QCoro::Task<std::optional<site::MobileSnagPlanSnapshot>> fakeEditorSnapshot(std::shared_ptr<SnagEditorCalls> calls,
                                                                            QString image, QPointF location) {
    ++calls->snapshots;
    co_return site::prepareMobileSnagPlanSnapshot(image, location);
}

QCoro::Task<QStringList> fakeEditorPick(std::shared_ptr<SnagEditorCalls> calls) { co_return calls->picked; }

// A write that answers only after `delay`.
QCoro::Task<> slowEditorWrite(std::chrono::milliseconds delay) { co_await async::delay(delay); }

// Stays suspended while the sheet is open and sets the flag after showMobileSnagEditor returns.
// The caller's flag and window must therefore outlive the sheet.
QCoro::Task<> openSnagEditorUntilClosed(QWidget *window, SiteSnagServices services, ProjectActionItem existing,
                                        site::MobileSnagListPreset preset, bool *closed) {
    // The list is a local of the coroutine, so it stays alive across the await for as long as the
    // sheet is shown.
    const QList<ProjectActionItem> records{existing};
    co_await showMobileSnagEditor(window, services, snagProject(), records, preset, existing);
    *closed = true;
}

QCoro::Task<> openNewSnagUntilClosed(QWidget *window, SiteSnagServices services, site::MobileSnagListPreset preset,
                                     bool *closed) {
    // A record given: the editor opens without reading the project's records.
    const QList<ProjectActionItem> records{snag({.id = "s00"})};
    co_await showMobileSnagEditor(window, services, snagProject(), records, preset);
    *closed = true;
}

// The editor of the sheet open now (a closed one may wait for its deletion).
MobileSnagEditorSheet *shownSnagEditor(QWidget *window) {
    for (MobileSnagEditorSheet *sheet : window->findChildren<MobileSnagEditorSheet *>()) {
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    // Null means that no sheet is visible yet, which lets callers poll with QTRY_VERIFY until the
    // editor has opened.
    return nullptr;
}

// Holds the fake state and the call counts that every editor built from one fixture shares. Counts
// therefore add up across several editors in a test, and what one editor wrote is still there
// after it has gone.
struct SnagEditorFixture {
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SnagEditorCalls> calls = std::make_shared<SnagEditorCalls>();
    site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"), QStringLiteral("Handover"),
                                      QDate(2026, 3, 3)};

    // Builds a new service set around the shared state on each call. A change made to one returned
    // set does not reach the next, and hangWrites is read here, so it must be set before editor()
    // or services() is called.
    SiteSnagServices services() {
        SiteSnagServices services;
        services.port = fakeSiteNotesPort(state);
        const auto seen = calls;
        services.planSnapshot = [seen](QString image, QPointF location) {
            return fakeEditorSnapshot(seen, image, location);
        };
        services.pickPhotos = [seen](QWidget *) { return fakeEditorPick(seen); };
        services.now = [] { return editorNow; };
        // Short enough to keep the timeout tests quick, and a tenth of the 2000 ms a hanging write
        // takes, so the limit is reached well before the write answers.
        services.saveLimit = std::chrono::milliseconds(200);
        // Replaces the create call alone; updates of an existing snag still go to the ordinary
        // fake port. A test that wants a slow write must therefore save a new snag.
        if (calls->hangWrites) {
            services.port->createWithoutResponse = [](ProjectActionItem) {
                return slowEditorWrite(std::chrono::milliseconds(2000));
            };
        }
        return services;
    }

    // Without arguments this is a new snag in a project that has no records. The widget is built
    // directly, with no surrounding sheet, so tests can call its methods without a window.
    std::unique_ptr<MobileSnagEditorSheet> editor(QList<ProjectActionItem> records = {},
                                                  std::optional<ProjectActionItem> existing = std::nullopt) {
        return std::make_unique<MobileSnagEditorSheet>(completedSnagServices(services(), nullptr), snagProject(),
                                                       records, preset, existing);
    }

    // Saves and answers the record written.
    ProjectActionItem save(MobileSnagEditorSheet &sheet) {
        // The writes are counted before and after the save, because a refused save leaves both
        // lists as they were. Without the comparison, last() would answer an earlier write or be
        // called on an empty list.
        const qsizetype before = state->created.size() + state->updated.size();
        async::waitForTask(sheet.save());
        if (state->created.size() + state->updated.size() == before) {
            return {};
        }
        // An existing snag goes out as an update and a new one as a create, so the editor's own
        // mode tells which list holds the record just written.
        return sheet.isExisting() ? state->updated.last() : state->created.last();
    }
};

// Gives the type of each journal entry in stored order, so tests can check both the number of
// entries of a kind and which one comes last. An entry without a type gives an empty string.
QStringList journalTypes(const ProjectActionItem &record) {
    QStringList types;
    for (const QCborMap &entry : record.clientJournal) {
        types << entry.value(QStringLiteral("type")).toString();
    }
    return types;
}

// Most tests build an editor through the fixture, change its fields, run save() to its end and
// then check the record that reached the fake port. The tests about scrolling, focus and closing
// open the real sheet in a window and poll, because there the work goes on in the event loop. The
// offline test puts a real repository and queue behind the port instead. A save needs a photo, so
// tests of new snags that expect a write pick one first.
class SnagEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEditorOpensOnTheSnagOrItsDefaults() {
        SnagEditorFixture fixture;
        // Listed in reverse title order on purpose: the default must be "Ground floor" although
        // "Upper floor" comes first in the list.
        const QList<ProjectActionItem> drawings{snagDrawing("d-2", "Upper floor"), snagDrawing("d-1", "Ground floor")};
        auto fresh = fixture.editor(drawings);
        // Seven days after the fixture's clock: 3 March gives 10 March.
        QCOMPARE(fresh->dueDate(), QDate(2026, 3, 10));
        QCOMPARE(fresh->selectedDrawingId(), std::optional<QString>(QStringLiteral("d-1"))); // first by title
        QVERIFY(!fresh->contractorComplete());
        // A new snag shows an empty owner although its save writes "TBC", as the next test checks.
        // A stored "TBC" is shown as it stands, as the second half of this test checks.
        QVERIFY(fresh->ownerField()->text().isEmpty());
        QVERIFY(!fresh->completionCommentField());
        QVERIFY(!fresh->deleteButton());

        ProjectActionItem stored = snag({.id = "s01",
                                         .status = "Completed",
                                         .clientStatus = "Signed off",
                                         .closed = true,
                                         .completionPhotos = {snagPhoto(Qt::blue)},
                                         .due = QDate(2026, 3, 20),
                                         .drawingId = QStringLiteral("d-2"),
                                         .location = QPointF(0.2, 0.3)});
        stored.ownerName = QStringLiteral("TBC");
        stored.ownerCompany = QStringLiteral("TBC");
        // The comment is added to the metadata read back from the record, so the photo, drawing
        // and pin set above are kept. The result then replaces the whole journal with a single
        // entry.
        records::MobileSnagMeta meta = records::snagMetaFor(stored);
        meta.completionComment = QStringLiteral("Filled and painted");
        stored.clientJournal = {meta.toJson()};
        auto existing = fixture.editor(drawings, stored);
        QCOMPARE(existing->ownerField()->text(), QStringLiteral("TBC"));
        QCOMPARE(existing->dueDate(), QDate(2026, 3, 20));
        QCOMPARE(existing->selectedDrawingId(), std::optional<QString>(QStringLiteral("d-2")));
        QCOMPARE(existing->location(), std::optional<QPointF>(QPointF(0.2, 0.3)));
        QVERIFY(existing->contractorComplete());
        QVERIFY(existing->clientSignedOff());
        QCOMPARE(existing->completionPhotos().size(), 1);
        QCOMPARE(existing->completionCommentField()->text(), QStringLiteral("Filled and painted"));
        // The text follows the contractor's switch and the completion photo. It stays "Ready for
        // sign-off" even though this client has already signed off.
        QCOMPARE(existing->contractorStatusText(), QStringLiteral("Ready for sign-off"));
        QVERIFY(existing->deleteButton());
    }

    void aNewSnagIsWrittenWhole() {
        SnagEditorFixture fixture;
        ProjectActionItem earlier = snag({.id = "s01"});
        // Gives the new snag a number to continue from: SG-004 in the project leads to SG-005 on
        // the saved record.
        earlier.reference = QStringLiteral("SG-004");
        auto sheet = fixture.editor({earlier});
        sheet->titleField()->setText(QStringLiteral("Cracked tile"));
        sheet->noteField()->setText(QStringLiteral("  Replace the tile  "));
        async::waitForTask(sheet->pickPhotos());
        const ProjectActionItem saved = fixture.save(*sheet);
        const QDateTime local = editorNow;
        // The id is the prefix plus the clock's UTC microseconds, so with a fixed clock it can be
        // worked out here exactly.
        QCOMPARE(saved.id,
                 QStringLiteral("mobile-snag-") + QString::number(Instant::fromDateTime(local).utcMicroseconds()));
        QCOMPARE(saved.reference, std::optional<QString>(QStringLiteral("SG-005")));
        QCOMPARE(saved.status, QStringLiteral("Open"));
        QCOMPARE(saved.priority, QStringLiteral("Amber"));
        QCOMPARE(saved.riskAllocation, QStringLiteral("Contractor action"));
        QCOMPARE(saved.tags, (QStringList{"mobile", "snag-list"}));
        QCOMPARE(saved.details, std::optional<QString>(QStringLiteral("Replace the tile")));
        QCOMPARE(journalTypes(saved), QStringList{"snag-meta"});
        // The type is checked before the size because toArray() on a missing value is empty too.
        // Together the two lines show that the key is written as an array even when there are no
        // completion photos.
        QVERIFY(saved.clientJournal.first().value(QStringLiteral("completion_photos")).isArray());
        QCOMPARE(saved.clientJournal.first().value(QStringLiteral("completion_photos")).toArray().size(), 0);
        QCOMPARE(saved.ownerName, std::optional<QString>(QStringLiteral("TBC")));
        QCOMPARE(saved.ownerCompany, std::optional<QString>(QStringLiteral("TBC")));
        QCOMPARE(saved.dueAt->calendarDate(), QDate(2026, 3, 10));
        QCOMPARE(records::snagListTitle(saved), QStringLiteral("Handover snag list"));
        // One successful save asks for one refresh; a failed save asks for none, which
        // aFailedSaveKeepsEverything checks.
        QCOMPARE(fixture.state->refreshes, 1);
        QVERIFY(!sheet->saving());
    }

    void titlesFromTheNote_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        const QString hundred = QString(100, QLatin1Char('n'));
        const QString seventyTwo = QString(72, QLatin1Char('s'));
        QTest::newRow("given title") << "Cracked tile" << hundred << "Cracked tile";
        // A generated title is at most 72 characters long, dots included: a note of 100 is cut to
        // 69 plus "...". The next row sits on the limit, so its 72 characters are kept whole. Its
        // title is a single space, which counts as no title.
        QTest::newRow("note of 100") << "" << hundred << hundred.left(69) + QStringLiteral("...");
        QTest::newRow("note of 72") << " " << seventyTwo << seventyTwo;
        // With a blank title and a blank note the title falls back to the clock, written as day,
        // month, year and time.
        QTest::newRow("nothing") << ""
                                 << "   "
                                 << "Snag - 03.03.2026 10:00";
    }
    void titlesFromTheNote() {
        QFETCH(QString, title);
        QFETCH(QString, note);
        SnagEditorFixture fixture;
        auto sheet = fixture.editor();
        sheet->titleField()->setText(title);
        sheet->noteField()->setText(note);
        // The photo is there to let the save through; it plays no part in the title.
        async::waitForTask(sheet->pickPhotos());
        QTEST(fixture.save(*sheet).title, "expected");
    }

    void theSwitchesDecideTheStatus_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("signOff");
        QTest::addColumn<bool>("completionPhoto");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<QString>("switchText");
        QTest::newRow("open") << false << false << false << "Open"
                              << "Pending"
                              << "Open";
        // The switch alone does not complete a snag: without a completion photo the record stays
        // "Open" and the text says what is missing.
        QTest::newRow("complete without a photo") << true << false << false << "Open"
                                                  << "Pending"
                                                  << "Complete - photo needed";
        QTest::newRow("complete with a photo") << true << false << true << "Completed"
                                               << "Pending"
                                               << "Ready for sign-off";
        // The client's sign-off completes the snag even without a photo. It also turns on the
        // contractor's switch, which is why the text reads "Complete - photo needed" although the
        // complete column is false.
        QTest::newRow("signed off without a photo") << false << true << false << "Completed"
                                                    << "Signed off"
                                                    << "Complete - photo needed";
    }
    void theSwitchesDecideTheStatus() {
        QFETCH(bool, complete);
        QFETCH(bool, signOff);
        QFETCH(bool, completionPhoto);
        SnagEditorFixture fixture;
        const ProjectActionItem stored = snag({.id = "s01"});
        auto sheet = fixture.editor({stored}, stored);
        // Set before the sign-off, since signing off turns this switch on. In the "signed off" row
        // complete is false, and setting it afterwards would put the contractor's switch back to
        // off.
        sheet->setContractorComplete(complete);
        if (signOff) {
            sheet->setClientSignedOff(true);
        }
        if (completionPhoto) {
            async::waitForTask(sheet->pickCompletionPhotos());
        }
        QTEST(sheet->contractorStatusText(), "switchText");
        const ProjectActionItem saved = fixture.save(*sheet);
        QTEST(saved.status, "status");
        QTEST(saved.clientStatus, "clientStatus");
        // The closed time is present exactly when the saved status is "Completed", so a snag left
        // open must be written without one.
        QCOMPARE(saved.closedAt.has_value(), saved.status == QLatin1String("Completed"));
        if (signOff) {
            QCOMPARE(saved.clientRespondedAt, std::optional<Instant>(Instant::fromDateTime(editorNow)));
        }
    }

    void laterSavesKeepTheFirstClosedTimeAndSignOffCanBeWithdrawn() {
        SnagEditorFixture fixture;
        ProjectActionItem stored = snag({.id = "s01",
                                         .status = "Completed",
                                         .clientStatus = "Signed off",
                                         .closed = true,
                                         .completionPhotos = {snagPhoto()}});
        // A day later than the editor's clock, so a save that stamped the current time over the
        // stored one would show up in the comparison below.
        stored.clientRespondedAt = *Instant::parse(QStringLiteral("2026-03-04T11:00:00Z"));
        auto sheet = fixture.editor({stored}, stored);
        // Withdrawing the sign-off puts the client status back to "Pending" and nothing else: the
        // response time, the closed time and the completed status all stay.
        sheet->setClientSignedOff(false);
        QVERIFY(sheet->contractorComplete()); // switching off leaves the contractor's switch
        const ProjectActionItem saved = fixture.save(*sheet);
        QCOMPARE(saved.clientStatus, QStringLiteral("Pending"));
        QCOMPARE(saved.clientRespondedAt, stored.clientRespondedAt);
        QCOMPARE(saved.closedAt, stored.closedAt);
        QCOMPARE(saved.status, QStringLiteral("Completed"));
    }

    void completionCommentsAddOneEntryPerChange() {
        SnagEditorFixture fixture;
        ProjectActionItem current = snag({.id = "s01"});
        // Each call opens a new editor on the record the previous call saved, so the journal grows
        // as it would over several visits. It answers the number of contractor entries after the
        // save.
        const auto saveWith = [&](const QString &comment) {
            auto sheet = fixture.editor({current}, current);
            sheet->completionCommentField()->setText(comment);
            current = fixture.save(*sheet);
            return journalTypes(current).count(QStringLiteral("contractor"));
        };
        QCOMPARE(saveWith(QStringLiteral("Waiting for tiles")), 1);
        // The contractor's switch is off here, so the comment is filed as "Completion not
        // achieved". The entry comes first because the metadata is written after it.
        QCOMPARE(current.clientJournal.first().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Completion not achieved"));
        QCOMPARE(current.clientJournal.first().value(QStringLiteral("responder")).toString(),
                 QStringLiteral("Sam Site"));
        // Comments are compared without surrounding spaces, so the trailing space is no change and
        // the count stays at 1. New words raise it to 2, and a blank comment adds nothing.
        QCOMPARE(saveWith(QStringLiteral("Waiting for tiles ")), 1);
        QCOMPARE(saveWith(QStringLiteral("Tiles fitted")), 2);
        QCOMPARE(saveWith(QStringLiteral("  ")), 2);
        QCOMPARE(journalTypes(current).last(), QStringLiteral("snag-meta"));
        // Four saves still leave a single metadata entry: it is replaced on each save and put at
        // the end, not appended once more.
        QCOMPARE(journalTypes(current).count(QStringLiteral("snag-meta")), 1);
    }

    void drawingChoicesAndThePin() {
        SnagEditorFixture fixture;
        // This local shares its name with the records namespace. Lookup before :: ignores
        // variables, so records::snagMetaFor below still resolves.
        const QList<ProjectActionItem> records{snagDrawing("d-1", "Ground floor"), snagDrawing("d-2", "Upper floor")};
        ProjectActionItem stored =
            snag({.id = "s01", .drawingId = QStringLiteral("d-1"), .location = QPointF(0.4, 0.6)});
        records::MobileSnagMeta meta = records::snagMetaFor(stored);
        // The extra key is put into the raw map, beside what the metadata writes itself. The save
        // must drop it, which the check on plan_full_image below confirms.
        QCborMap withFullImage = meta.toJson();
        withFullImage.insert(QStringLiteral("plan_full_image"), snagPhoto());
        stored.clientJournal = {withFullImage};
        // Old values the save must tidy: the programme link is cleared, and the three tags become
        // the fixed pair "mobile" and "snag-list", in that order.
        stored.linkedProgrammeTaskId = QStringLiteral("task-9");
        stored.tags = {QStringLiteral("snag-list"), QStringLiteral("handover"), QStringLiteral("mobile")};

        auto pinned = fixture.editor(records, stored);
        // Nothing is edited before this save. The stored pin and drawing are enough to have the
        // snapshot made and the plan image, marker and drawing title filled in.
        const ProjectActionItem withSnapshot = fixture.save(*pinned);
        QCOMPARE(fixture.calls->snapshots, 1);
        const records::MobileSnagMeta saved = records::snagMetaFor(withSnapshot);
        QVERIFY(saved.planImage);
        QVERIFY(saved.planMarker);
        QCOMPARE(saved.drawingTitle, std::optional<QString>(QStringLiteral("Ground floor")));
        QVERIFY(!withSnapshot.clientJournal.last().contains(QStringLiteral("plan_full_image")));
        QVERIFY(!withSnapshot.linkedProgrammeTaskId);
        QCOMPARE(withSnapshot.tags, (QStringList{"mobile", "snag-list"}));

        // Starts again from the stored record, not from the one just saved, so the pin is back at
        // (0.4, 0.6) on "d-1".
        auto moved = fixture.editor(records, stored);
        // A pin is a place on one particular drawing, so choosing another drawing clears it. The
        // save must then leave out the location, the plan image and the marker as well, or the old
        // drawing's picture would stay with the new one.
        moved->selectDrawing(QStringLiteral("d-2"));
        QVERIFY(!moved->location());
        const ProjectActionItem unpinned = fixture.save(*moved);
        QCOMPARE(fixture.calls->snapshots, 1); // no pin, no snapshot
        const records::MobileSnagMeta bare = records::snagMetaFor(unpinned);
        QCOMPARE(bare.drawingId, std::optional<QString>(QStringLiteral("d-2")));
        // The chosen drawing is written in two places, the metadata and this link, and both must
        // name the same one.
        QCOMPARE(unpinned.linkedCommercialReference, std::optional<QString>(QStringLiteral("d-2")));
        QVERIFY(!bare.location);
        QVERIFY(!bare.planImage);
        QVERIFY(!bare.planMarker);
    }

    void withoutDrawingsThePlanPanelOnlyUploads() {
        SnagEditorFixture fixture;
        auto sheet = fixture.editor();
        // With no drawing to choose, the panel sits after the details and offers an upload only. A
        // single drawing is enough to move it, shorten the button to "Add", and bring in the chips
        // and the mark button.
        QVERIFY(sheet->planPanelAfterDetails());
        const auto *panel = sheet->findChild<MobileSnagDrawingCompactPanel *>();
        QVERIFY(panel);
        QCOMPARE(panel->addButton()->text(), QStringLiteral("Add plan"));
        QVERIFY(panel->chips().isEmpty());
        QVERIFY(!panel->markButton());
        auto withDrawing = fixture.editor({snagDrawing("d-1")});
        QVERIFY(!withDrawing->planPanelAfterDetails());
        const auto *offered = withDrawing->findChild<MobileSnagDrawingCompactPanel *>();
        QCOMPARE(offered->addButton()->text(), QStringLiteral("Add"));
        QCOMPARE(offered->markButton()->text(), QStringLiteral("Mark location"));
        // The only drawing is selected from the start, so its chip is already checked without a
        // press.
        QVERIFY(offered->chips().first()->isChecked());
    }

    void aSnagNeedsAPhoto() {
        SnagEditorFixture fixture;
        auto sheet = fixture.editor();
        sheet->titleField()->setText(QStringLiteral("Cracked tile"));
        async::waitForTask(sheet->save());
        QCOMPARE(sheet->message(), QStringLiteral("Add the required snag photo before saving."));
        // The refusal comes before the port is used at all, not from a failed write.
        QVERIFY(fixture.state->calls.isEmpty());
        async::waitForTask(sheet->pickPhotos());
        QVERIFY(sheet->message().isEmpty());
    }

    void aSaveWithoutThePhotoPointsAtThePhotoField() {
        // The user has scrolled down to the details; "Save Snag" without a photo says why where the
        // photo goes, scrolls the photo field back into view and puts the focus on its "Add".
        SnagEditorFixture fixture;
        QWidget window;
        new QVBoxLayout(&window);
        // Low enough that the form does not fit and has to scroll; the test depends on that.
        window.resize(390, 520);
        window.show();
        bool closed = false;
        QCoro::Task<> running = openNewSnagUntilClosed(&window, fixture.services(), fixture.preset, &closed);
        QTRY_VERIFY(shownSnagEditor(&window));
        MobileSnagEditorSheet *editor = shownSnagEditor(&window);
        // A widget reports hasFocus() only in the active window, so the focus check further down
        // needs the window activated first.
        editor->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        auto *area = editor->window()->findChild<QScrollArea *>(QStringLiteral("mobileSheetScroll"));
        QVERIFY(area);
        // The scroll range is zero until the layout has run. Scrolling to the maximum before that
        // would leave the photo field in view.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        editor->titleField()->setText(QStringLiteral("Cracked tile"));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // True only when the whole widget lies within the viewport; a partly scrolled one does not
        // count.
        const auto inView = [area](const QWidget *widget) {
            const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            return area->viewport()->rect().contains(shown);
        };
        // Makes sure the field really is out of view, since otherwise the scroll back after the
        // save would prove nothing.
        QVERIFY(!inView(editor->photoField()));

        // A click does not wait for the save it starts, so the results are polled from here on.
        editor->saveButton()->click();
        QTRY_COMPARE(editor->message(), QStringLiteral("Add the required snag photo before saving."));
        QVERIFY(fixture.state->calls.isEmpty());
        QVERIFY(!closed);
        QTRY_VERIFY(inView(editor->photoField()));
        QTRY_VERIFY(editor->photoField()->addButton()->hasFocus());
        // The refusal stands once, under the photo field, in view with it.
        const auto shownMessages = [editor] {
            QList<const QLabel *> said;
            for (const QLabel *label : editor->findChildren<QLabel *>()) {
                if (label->isVisibleTo(editor) && label->text() == editor->message()) {
                    said << label;
                }
            }
            return said;
        };
        QTRY_COMPARE(shownMessages().size(), 1);
        const QLabel *said = shownMessages().first();
        QVERIFY(inView(said));
        // Both positions are taken in the editor's coordinates, so the comparison holds however
        // far the area is scrolled.
        QVERIFY(said->mapTo(editor, QPoint(0, 0)).y() > editor->photoField()->mapTo(editor, QPoint(0, 0)).y());

        // A photo clears the refusal, and the save goes through.
        editor->photoField()->addButton()->click();
        QTRY_COMPARE(editor->photos().size(), 1);
        QVERIFY(editor->message().isEmpty());
        editor->saveButton()->click();
        // The flag is set once showMobileSnagEditor returns, so this shows that the sheet closed
        // by itself after the save.
        QTRY_VERIFY(closed);
        QCOMPARE(fixture.state->created.size(), 1);
    }

    void aFailedSaveKeepsEverything_data() {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("message");
        QTest::newRow("too slow") << true
                                  << "Saving took too long. Your entries are still here. Check your connection before "
                                     "trying again.";
        QTest::newRow("refused") << false << "The snag could not be saved. Check your connection and try again.";
    }
    void aFailedSaveKeepsEverything() {
        QFETCH(bool, hang);
        SnagEditorFixture fixture;
        // Exactly one of the two failures is set in each row. Both are set before editor() is
        // called, because the hanging write is chosen while the services are built.
        fixture.calls->hangWrites = hang;
        fixture.state->failCreate = !hang;
        auto sheet = fixture.editor();
        sheet->titleField()->setText(QStringLiteral("Cracked tile"));
        async::waitForTask(sheet->pickPhotos());
        bool finished = false;
        // Listens for the signal that a completed save sends, as the offline test shows. It must
        // not come after a failure, so that the entries stay open for another try.
        connect(sheet.get(), &MobileSnagEditorSheet::finished, this, [&finished] { finished = true; });
        async::waitForTask(sheet->save());
        QTEST(sheet->message(), "message");
        QVERIFY(!sheet->saving());
        QVERIFY(!finished);
        QCOMPARE(sheet->titleField()->text(), QStringLiteral("Cracked tile"));
        QCOMPARE(sheet->photos().size(), 1);
        QCOMPARE(fixture.state->refreshes, 0);
    }

    void anOfflineSaveIsQueuedAndCountsAsSaved() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        // Leaves the remote without a route, so the real repository has to put the write into the
        // queue.
        remote->route = false;
        const std::shared_ptr<OfflineActionQueue> queue = offlineQueueIn(dir.path());
        auto repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [] {}, [](bool) {});
        SnagEditorFixture fixture;
        SiteSnagServices services = fixture.services();
        services.port->createWithoutResponse = [repository](ProjectActionItem record) {
            return repository->createWithoutResponse(std::move(record));
        };
        // Built by hand because fixture.editor() would call services() again and lose the port
        // replaced above.
        MobileSnagEditorSheet sheet(completedSnagServices(services, nullptr), snagProject(), {}, fixture.preset,
                                    std::nullopt);
        async::waitForTask(sheet.pickPhotos());
        bool finished = false;
        connect(&sheet, &MobileSnagEditorSheet::finished, this, [&finished] { finished = true; });
        async::waitForTask(sheet.save());
        QVERIFY(finished);
        QVERIFY(sheet.message().isEmpty());
        // One write is waiting and none reached the remote, yet the sheet finished without a
        // message: a queued write counts as a save.
        QCOMPARE(queue->pendingCount(), 1);
        QCOMPARE(remote->inserts, 0);
        QCOMPARE(queue->pendingWrites().first().item.category, QStringLiteral("Snag"));
    }

    void theOpenedSheetClosesOnSaveAndOnDelete() {
        SnagEditorFixture fixture;
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(390, 844);
        window.show();
        const ProjectActionItem stored = snag({.id = "s01"});
        bool closed = false;
        // The returned task is dropped on purpose. A QCoro task starts at once and runs on without
        // its handle, and the closed flag reports its end.
        openSnagEditorUntilClosed(&window, fixture.services(), stored, fixture.preset, &closed);
        QTRY_VERIFY(shownSnagEditor(&window));
        async::waitForTask(shownSnagEditor(&window)->save());
        QTRY_VERIFY(closed);
        QCOMPARE(fixture.state->updated.size(), 1);

        closed = false;
        openSnagEditorUntilClosed(&window, fixture.services(), stored, fixture.preset, &closed);
        QTRY_VERIFY(shownSnagEditor(&window));
        // Arranged before the delete starts, because deleteSnag() does not finish until its
        // confirmation dialog has been answered.
        answerDialogLater(QStringLiteral("confirmDeleteRecords"), QStringLiteral("Delete record"));
        async::waitForTask(shownSnagEditor(&window)->deleteSnag());
        QTRY_VERIFY(closed);
        QCOMPARE(fixture.state->deleted, QStringList{"s01"});
    }

    void aSecondPressWhileSavingIsIgnored() {
        SnagEditorFixture fixture;
        // Keeps the first save in flight long enough for a second press to meet it.
        fixture.calls->hangWrites = true;
        auto sheet = fixture.editor();
        async::waitForTask(sheet->pickPhotos());
        // The task runs up to its first suspension right away, so saving() and the button have
        // already changed when the next lines look.
        QCoro::Task<> first = sheet->save();
        QVERIFY(sheet->saving());
        QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Saving..."));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // The second call returns while the first is still waiting, so saving() must still be true
        // afterwards. A second call that reset the flag would fail the next check.
        async::waitForTask(sheet->save());
        QVERIFY(sheet->saving());
        // Waits for the first save while the sheet still exists. It ends at the 200 ms limit, not
        // with the 2000 ms write.
        async::waitForTask(std::move(first));
        QVERIFY(!sheet->saving());
    }
};

} // namespace

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here, after the class.
PELLORIN_TEST_MAIN(SnagEditorTest)
#include "test_snag_editor.moc"
