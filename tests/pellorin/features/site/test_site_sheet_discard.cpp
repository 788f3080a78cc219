// Closing a site sheet never throws away what the user entered without asking: with input its close
// button (or Escape) asks "Discard changes?" ("Cancel" keeps the sheet and the input, "Discard"
// closes), whatever kind of field took it (text, number, date, choice); untouched, or holding only
// what it opened with, it closes at once.

#include "async/detach.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/snag_editor.h"
#include "shared/kit/form_fields.h"

#include "composed_app.h"
#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"
#include "snag_fixtures.h"

#include <algorithm>

#include <QComboBox>
#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {
namespace sheetdiscardtest {

// Takes the task by value, so this coroutine's frame owns it while the sheet is open. The flag is
// shared because the test body and this detached coroutine both hold it. It turns true only when
// the sheet's task ends normally; an exception from the task skips the line that sets it.
QCoro::Task<> runSheetUntilClosed(QCoro::Task<> opening, std::shared_ptr<bool> closed) {
    co_await std::move(opening);
    *closed = true;
}

// Opens the named sheet over `context`; answers the field a user types into.
QCoro::Task<> openSheet(const QString &kind, QWidget *context, std::shared_ptr<SiteNotesPort> port,
                        std::optional<ProjectActionItem> existing) {
    // The only kind that passes `existing` on; the others open the same with or without it. A kind
    // none of the checks names falls through to the daily diary.
    if (kind == QLatin1String("snag editor")) {
        SiteSnagServices services;
        services.port = port;
        const site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"), QStringLiteral("Handover"),
                                                QDate(2026, 3, 3)};
        return showMobileSnagEditor(context, services, snagfixtures::snagProject(), {snagfixtures::snag({.id = "s00"})},
                                    preset, existing);
    }
    if (kind == QLatin1String("site note")) {
        return showSiteMeetingNotesSheet(context, port, sitefixtures::siteNotesProject(), {}, QStringLiteral("r1"));
    }
    if (kind == QLatin1String("report setup")) {
        return showSiteReportSetupSheet(context, port, sitefixtures::siteNotesProject(), {});
    }
    const site::MobileDailyDiaryReportPreset preset{QStringLiteral("Daily Site Diary"), QDate(2026, 3, 3)};
    return showMobileDailyDiaryEditor(context, completedCaptureServices({}), port, sitefixtures::siteNotesProject(), {},
                                      preset);
}

// Serves the kinds whose text box gets typed into. "report setup" has no branch here, so the test
// that uses it looks its field up itself. The snag and diary branches call into the child they
// find, so the sheet must already hold that editor; the note branch can answer null, which is why
// a caller checks the result.
QWidget *typedField(const QString &kind, QWidget *sheet) {
    if (kind == QLatin1String("snag editor")) {
        return sheet->findChild<MobileSnagEditorSheet *>()->titleField();
    }
    if (kind == QLatin1String("site note")) {
        return sheet->findChild<TextField *>(QStringLiteral("siteNoteTitle"));
    }
    return sheet->findChild<MobileDailyDiaryEditorSheet *>()->answerField(QStringLiteral("work_carried_out"));
}

// Types into a kit text box as the user does: at the end of what it holds.
void typeInto(QWidget *field, const QString &text) {
    // The cast is unchecked, so `field` must be a TextField. The keys go to its inner editor, the
    // widget that takes typing. Pressing End first puts the text after the existing content, which
    // lets a test take it off again with Backspace alone.
    QWidget *editor = static_cast<TextField *>(field)->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, text);
}

// Answers null while no sheet is visible, so it can be polled until one opens. Hidden shells still
// in the widget tree are passed over.
MobileBottomSheetShell *shownSheet(QWidget *window) {
    for (MobileBottomSheetShell *sheet : window->findChildren<MobileBottomSheetShell *>()) {
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

} // namespace sheetdiscardtest
} // namespace

using namespace sheetdiscardtest;

// The tests follow one pattern: the sheet is opened in a detached task, the body finds it and
// drives it with keys and clicks, and the shared `closed` flag tells whether the task has ended.
// The fake port's state is kept beside it, so a test can also check that closing created no
// record.
class TestSiteSheetDiscard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, so work a row left queued is run before the next one
    // starts.
    void cleanup() { runQueuedWork(); }

    void closingAsksOnlyOverTypedInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer"); // the button pressed when asked
        QTest::addColumn<bool>("closes");
        for (const QString &kind :
             {QStringLiteral("snag editor"), QStringLiteral("site note"), QStringLiteral("diary")}) {
            // newRow copies the tag it is given, so the joined temporary need only live to the end
            // of its statement.
            const QByteArray name = kind.toUtf8();
            QTest::newRow(name + ": typed, kept") << kind << true << QStringLiteral("Cancel") << false;
            QTest::newRow(name + ": typed, discarded") << kind << true << QStringLiteral("Discard") << true;
            // No answer is given because an untouched sheet must not ask: `typed` false takes the
            // branch that presses no button.
            QTest::newRow(name + ": untouched") << kind << false << QString() << true;
        }
    }
    void closingAsksOnlyOverTypedInput() {
        QFETCH(QString, kind);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        // Detached rather than waited for: the task lasts as long as the sheet is open, so waiting
        // here would stop the test before it could type or close anything.
        async::detach(runSheetUntilClosed(openSheet(kind, screen, fakeSiteNotesPort(state), std::nullopt), closed),
                      screen, lcSite);
        // The sheet shows only after some turns of the event loop, so it is polled for. The macro
        // yields no value, hence the second lookup below.
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        QWidget *field = typedField(kind, sheet);
        QVERIFY(field);
        const QString text = QStringLiteral("Cracked tile by the lift");
        if (typed) {
            typeInto(field, text);
        }

        sheet->closeButton()->click();
        if (typed) {
            // The question is also opened by a coroutine's work, so it is polled for rather than
            // expected straight after the click.
            QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
            QDialog *asked = openDialog(QStringLiteral("confirmActionDialog"));
            QCOMPARE(asked->windowTitle(), QStringLiteral("Discard changes?"));
            // A second close while asking opens no second question.
            sheet->closeButton()->click();
            QVERIFY(pressDialogButton(asked, answer));
        } else {
            // The queued work runs first, so that a question merely waiting to open would show by
            // now. Checked straight after the click, its absence would prove little.
            runQueuedWork();
            QVERIFY(!openDialog(QStringLiteral("confirmActionDialog")));
        }
        // For the "Cancel" rows this passes at once, since the flag starts false. The block below
        // therefore runs the queued work and looks at the flag again.
        QTRY_COMPARE(*closed, closes);
        if (!closes) {
            runQueuedWork();
            QVERIFY(!*closed);
            QVERIFY(sheet->isVisible());
            // The field is looked up afresh, so the check is on what the sheet holds now.
            // Comparing with the typed text alone works because these fields open empty in a new
            // record.
            QCOMPARE(static_cast<TextField *>(typedField(kind, sheet))->text(), text);
            // Asked once and kept: a later close asks again.
            sheet->closeButton()->click();
            QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
            QVERIFY(pressDialogButton(openDialog(QStringLiteral("confirmActionDialog")), QStringLiteral("Discard")));
            QTRY_VERIFY(*closed);
        }
        // Neither a discarded sheet nor an untouched one may hand a record to the port.
        QVERIFY(state->created.isEmpty());
    }

    // Every kind of field a sheet holds counts, not only text: a sheet whose only change is a number,
    // a date chosen in its picker or a choice from a drop-down asks as a typed one does, closed by
    // its close button or by Escape.
    void closingAsksOverAnyKindOfField_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("way");
        for (const char *way : {"close button", "Escape"}) {
            // The columns are QString; Qt Test's overload of << for const char* turns these
            // literals into QString values.
            QTest::newRow(QByteArray("number, ") + way) << "report setup"
                                                        << "number" << way;
            QTest::newRow(QByteArray("date, ") + way) << "report setup"
                                                      << "date" << way;
            // The drop-down is the priority box of the site note, so this row opens another sheet
            // than the number and date rows.
            QTest::newRow(QByteArray("choice, ") + way) << "site note"
                                                        << "choice" << way;
            // The snag editor makes its date box again once a date is chosen.
            QTest::newRow(QByteArray("snag due date, ") + way) << "snag editor"
                                                               << "date" << way;
        }
    }
    void closingAsksOverAnyKindOfField() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, way);
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        async::detach(runSheetUntilClosed(openSheet(kind, screen, fakeSiteNotesPort(state), std::nullopt), closed),
                      screen, lcSite);
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        // Checked before any change: a sheet that counted as changed from the start would make the
        // later check pass without the field having any part in it.
        QVERIFY(!sheet->hasUnsavedInput());
        if (field == QLatin1String("number")) {
            typeInto(sheet->findChild<TextField *>(QStringLiteral("siteSetupWeek")), QStringLiteral("12"));
        } else if (field == QLatin1String("date")) {
            auto *date = sheet->findChild<DateSelect *>();
            QVERIFY(date);
            // Three days before the date shown, or before today when the box is empty, so the pick
            // always differs from what was there: a box on 3 March 2026 would get 28 February.
            const QDate chosen = date->date().value_or(QDate::currentDate()).addDays(-3);
            // Replaces the picker with one that answers without showing anything. It never
            // suspends, so the captured date is read while the lambda holding it is still alive.
            date->setPicker(
                [chosen](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return chosen; });
            QTest::mouseClick(date, Qt::LeftButton);
            // Searches the sheet's date boxes anew at each poll instead of asking `date`: a sheet
            // that makes its box again on a choice leaves that pointer to the old one.
            const auto shows = [sheet, chosen] {
                const QList<DateSelect *> boxes = sheet->findChildren<DateSelect *>();
                return std::any_of(boxes.cbegin(), boxes.cend(), [chosen](const DateSelect *box) {
                    return box->date() == std::optional<QDate>(chosen);
                });
            };
            QTRY_VERIFY(shows());
        } else {
            QComboBox *choice = sheet->findChild<Dropdown *>(QStringLiteral("siteNotePriority"))->box();
            const QString before = choice->currentText();
            // On a closed combo box the Down key moves to the next entry, which changes the choice
            // without opening the list.
            choice->setFocus();
            QTest::keyClick(choice, Qt::Key_Down);
            // Stops here if the key moved nothing, for instance with the last entry already
            // chosen, rather than at the less telling check below.
            QVERIFY(choice->currentText() != before);
        }
        QVERIFY(sheet->hasUnsavedInput());

        if (way == QLatin1String("Escape")) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            sheet->closeButton()->click();
        }
        QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
        QDialog *asked = openDialog(QStringLiteral("confirmActionDialog"));
        QCOMPARE(asked->windowTitle(), QStringLiteral("Discard changes?"));
        // "Cancel" comes first, so one row covers both ends: the sheet survives the first
        // question, and the second close must ask again before "Discard" lets it go.
        QVERIFY(pressDialogButton(asked, QStringLiteral("Cancel")));
        runQueuedWork();
        QVERIFY(!*closed);
        QVERIFY(sheet->isVisible());
        sheet->closeButton()->click();
        QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("confirmActionDialog")), QStringLiteral("Discard")));
        QTRY_VERIFY(*closed);
        QVERIFY(state->created.isEmpty());
    }

    // Code closing a sheet (after a save, on a route change) is never held up by the question.
    void codeClosingNeverAsks() {
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        async::detach(
            runSheetUntilClosed(openSheet(QStringLiteral("site note"), screen, fakeSiteNotesPort(state), std::nullopt),
                                closed),
            screen, lcSite);
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        typeInto(typedField(QStringLiteral("site note"), sheet), QStringLiteral("Scaffold tie missing"));
        // Input must be pending at this point, or a close without a question would be no different
        // from closing an untouched sheet.
        QVERIFY(sheet->hasUnsavedInput());
        // QDialog's own handling of Escape calls reject() too. The question therefore belongs to
        // the user's ways of closing, ahead of reject(): asked inside it, this test would wait for
        // an answer nobody gives.
        sheet->reject();
        QTRY_VERIFY(*closed);
        QVERIFY(!openDialog(QStringLiteral("confirmActionDialog")));
    }

    void whatTheSheetOpenedWithIsNoChange() {
        // An existing snag opens with its title and note filled in: closing it untouched asks nothing,
        // and editing back to what it opened with is no change either.
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        const ProjectActionItem stored = snagfixtures::snag({.id = "s01"});
        async::detach(runSheetUntilClosed(
                          openSheet(QStringLiteral("snag editor"), screen, fakeSiteNotesPort(state), stored), closed),
                      screen, lcSite);
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        auto *editor = sheet->findChild<MobileSnagEditorSheet *>();
        // The opening title must not be empty, or the return to it below would only show that an
        // empty field counts as unchanged.
        QVERIFY(!editor->titleField()->text().isEmpty());
        const QString opened = editor->titleField()->text();
        const QString moved = QStringLiteral(" (moved)");
        typeInto(editor->titleField(), moved);
        QVERIFY(sheet->hasUnsavedInput());
        // One Backspace for each character added: " (moved)" has eight, so eight presses leave
        // just the opening title.
        for (qsizetype i = 0; i < moved.size(); ++i) {
            QTest::keyClick(editor->titleField()->editor(), Qt::Key_Backspace);
        }
        QCOMPARE(editor->titleField()->text(), opened);
        // Unsaved input is judged against the opening values, not by whether a key was ever
        // pressed. A mark that was set on the first edit and stayed set would fail here.
        QVERIFY(!sheet->hasUnsavedInput());
        // The close button is used, not reject(), because only a user's way of closing could bring
        // up the question.
        sheet->closeButton()->click();
        QTRY_VERIFY(*closed);
        QVERIFY(!openDialog(QStringLiteral("confirmActionDialog")));
    }
};

PELLORIN_TEST_MAIN(TestSiteSheetDiscard)
#include "test_site_sheet_discard.moc"
