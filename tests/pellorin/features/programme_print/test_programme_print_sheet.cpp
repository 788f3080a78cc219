// The programme print options sheet driven as a user drives it: what it opens with, what it prints
// with, the revision it suggests, and where a preview and a download go (a stand-in review page,
// save panel and export log), down to the planner's "Export PDF" that opens it.

#include "features/programme_print/presentation/programme_print_options_sheet.h"

#include "composed_app.h"
#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/domain/planner_document.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/programme_print/data/logo_file_picker_native.h"
#include "core/session/active_workspace.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_defaults_remote.h"
#include "print_test_types.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoroSignal>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::programme_print;

namespace {

// Holds the log's answer back until the test opens it.
class SuggestionGate : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // Emitting this resumes a suggestion that is already waiting. A signal keeps no state, so one
    // emitted before the question is asked would be lost and the answer would stay held.
    void opened();
};

// A log whose series holds `issuedLabel` already: it suggests the asked-for label unless that one is
// issued (or `answer` says otherwise), and refuses to record it.
class FakeExportLog : public ReportExportLog {
public:
    QList<PdfRevisionQuestion> questions;
    QList<PdfReportExport> records;
    // When set, this is the reply to any question, ahead of the check against issuedLabel.
    std::optional<QString> answer;
    std::optional<QString> issuedLabel;
    // Not owned. The gate has to outlive the waiting coroutine; null means the log answers at
    // once.
    SuggestionGate *gate = nullptr;

    // Takes the question by value, so the coroutine keeps its own copy while it waits at the gate.
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) override {
        // Noted before the gate, so a test can inspect the question while its answer is still held
        // back.
        questions << question;
        if (gate) {
            co_await qCoro(gate, &SuggestionGate::opened);
        }
        if (answer) {
            co_return *answer;
        }
        // An unset issuedLabel equals no string, so with nothing issued the preferred label comes
        // straight back. With "Draft 1" issued, a question about "Draft 1" gets "Draft 2", and the
        // changed label is how a caller learns that its own is taken.
        if (question.preferredRevision == issuedLabel) {
            co_return QStringLiteral("Draft 2");
        }
        co_return question.preferredRevision;
    }
    QCoro::Task<> record(PdfReportExport pdf) override {
        // Without the first test, two unset optionals would compare equal and an unnumbered export
        // would be refused as a duplicate. The throw comes before the append, so a refused export
        // never shows in records.
        if (issuedLabel && pdf.revisionReference == issuedLabel) {
            throw DuplicateReportRevisionException(*issuedLabel);
        }
        records << pdf;
        co_return;
    }
};

// Builds a row of project p1. Either date can be left out, since the tests for the range and for
// the start on site rely on incomplete rows.
ProgrammeTask sheetTask(const QString &id, const QString &name, const QString &section, std::optional<QDate> start,
                        std::optional<QDate> end, std::optional<int> order = std::nullopt) {
    ProgrammeTask task;
    task.id = id;
    task.projectId = QStringLiteral("p1");
    task.taskName = name;
    task.summarySection = section;
    task.sectionOrder = order;
    task.startDate = start;
    task.endDate = end;
    return task;
}

QDate march(int day) { return QDate(2026, 3, day); }

// The shared starting values, several of them awkward on purpose of the assertions: a blank
// revision, a page size with a trailing space, a blank title and contact details that are only
// placeholders. Tests change their own copy, so a change here shifts the expected values in many
// slots.
ProgrammePrintSheetInputs sheetInputs() {
    ProgrammePrintSheetInputs inputs;
    inputs.revision = QStringLiteral("  ");
    inputs.contentLabel = QStringLiteral("Joinery · All sections");
    inputs.titleDefaults.companyName = QStringLiteral("Northgate Build");
    inputs.titleDefaults.pageSize = QStringLiteral("a4 ");
    inputs.titleDefaults.orientation = QStringLiteral("Portrait");
    inputs.titleDefaults.projectManagerTitle = QStringLiteral("  ");
    inputs.titleDefaults.siteManagerTitle = QStringLiteral("Site Lead");
    inputs.titleDefaults.showProgrammeFocus = false;
    inputs.titleDefaults.showTradeKey = true;
    inputs.project.id = QStringLiteral("p1");
    inputs.project.workspaceId = QStringLiteral("ws1");
    inputs.project.projectName = QStringLiteral("Phase 2 / Block A");
    inputs.project.clientName = QStringLiteral("Harbour Trust");
    inputs.project.siteAddress = QStringLiteral("1 Quay Road");
    inputs.project.projectManagerName = QStringLiteral("TbC");
    inputs.project.projectManagerPhone = QStringLiteral("07700 900123");
    inputs.project.projectManagerEmail = QStringLiteral("to be confirmed");
    inputs.project.siteManagerName = QStringLiteral("Sam Site");
    // The print range comes from these rows: earliest start 2 March, latest end 30 June. "Frame"
    // starts on 9 March, before the row named "Start on Site" on the 16th, so a rule that merely
    // took the earliest construction row would give a different start on site.
    inputs.tasks = {sheetTask("t1", "Enabling works", "Pre-construction", march(2), march(13), 1),
                    sheetTask("t2", "Start on Site", "Enabling", march(16), march(16), 2),
                    sheetTask("t3", "Frame", "Construction Phase", march(9), QDate(2026, 6, 30), 3)};
    // Six differs from the five-day week a calendar falls back to, so the value seen in the print
    // options must have come from here.
    inputs.workingWeekDays = 6;
    return inputs;
}

// The calendar of the date picker showing now (earlier pickers may linger hidden until deleted).
QCalendarWidget *openDatePicker() {
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *calendar = qobject_cast<QCalendarWidget *>(widget);
        // Hidden pickers are skipped through their window's visibility. The object name ties this
        // search to the date picker: if the name changes there, no picker is ever found here.
        if (calendar && calendar->objectName() == QStringLiteral("datePickerCalendar") &&
            calendar->window()->isVisible()) {
            return calendar;
        }
    }
    return nullptr;
}

bool datePickerOpen() { return openDatePicker() != nullptr; }

// Picks `date` on the open date picker, or cancels it without one.
void answerDatePicker(std::optional<QDate> date) {
    // Looks the picker up afresh on each call, so callers first wait for datePickerOpen. A failed
    // QVERIFY leaves this helper only; the calling test carries on with its next line.
    QCalendarWidget *calendar = openDatePicker();
    QVERIFY(calendar);
    auto *dialog = qobject_cast<QDialog *>(calendar->window());
    QVERIFY(dialog);
    if (date) {
        // The date is set before accept, because accepting ends the dialog with whatever is
        // selected at that moment.
        calendar->setSelectedDate(*date);
        dialog->accept();
    } else {
        dialog->reject();
    }
}

// Gives empty text when no message is showing, so comparing with an empty string is how a test
// states that the user was told nothing.
QString shownMessage(QWidget *screen) {
    TransientMessage *message = TransientMessage::current(screen);
    return message ? message->text() : QString();
}

// The programme storage of one project, in memory.
class SheetPlannerStorage : public planner::PlannerStorage {
public:
    // One text serves any project id. Cached read, load, save and clear all work on it, so a save
    // is visible to the next read at once.
    std::optional<QString> stored;
    std::optional<QString> readCachedProgrammeStateJson(const QString &) override { return stored; }
    // Returned through a const view, so the caller gets a copy and the stored programme stays in
    // place for a later load.
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString) override { co_return std::as_const(stored); }
    QCoro::Task<> saveProgrammeStateJson(QString, QString text, std::optional<QString>) override {
        stored = text;
        co_return;
    }
    QCoro::Task<> clearProgrammeStateJson(QString) override {
        stored.reset();
        co_return;
    }
    // There is no trade template to load, and one that is saved is dropped; these tests need only
    // the programme itself.
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString) override { co_return std::nullopt; }
    QCoro::Task<> saveTradeTemplateJson(QString, QString) override { co_return; }
};

using SheetTasks = QList<ProgrammeTask>;

class TestProgrammePrintSheet : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run. Files written by one test or data row are still there for the
    // next, so names must differ where existence is checked.
    QTemporaryDir m_dir;
    // Shared with the sheet, so a test can set the log's answers and read its records while the
    // sheet is using it.
    std::shared_ptr<FakeExportLog> m_log;
    // The app's composition; a test binds the save place and the logo dialog it drives.
    std::unique_ptr<state::ProviderContainer> m_app;

    // The caller owns the sheet. As a local of the test it is destroyed before init replaces the
    // composition, to which the sheet holds just a plain pointer. The date is fixed at 20 March
    // 2026, so results don't depend on the day of the run.
    std::unique_ptr<ProgrammePrintOptionsSheet> openSheet(ProgrammePrintSheetInputs inputs = sheetInputs()) {
        ProgrammePrintSheetServices services;
        services.log = m_log;
        services.today = [] { return march(20); };
        auto sheet = std::make_unique<ProgrammePrintOptionsSheet>(nullptr, std::move(inputs), services);
        // Attached before the sheet is shown. Ports may still be bound afterwards, as several
        // tests do, provided that happens before the click that uses them.
        state::attachProviderContainer(sheet.get(), m_app.get());
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    // Runs once, before the first init, and names a settings folder inside the temporary one.
    void initTestCase() { pellorin::detail::resetAppPlatform(m_dir.filePath("settings")); }
    void init() {
        m_log = std::make_shared<FakeExportLog>();
        m_app = testing::composedContainer();
    }
    void cleanup() {
        // Runs after tests that registered no preview as well. The registered callback captures
        // locals of its test by reference and must not be called once that test has returned.
        PdfOutput::unregisterPreview(this);
        // Closes dialogs a test left open, for example after a failed check. Sheets held by a
        // test's own pointer are already gone by now.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget)) {
                widget->close();
                widget->deleteLater();
            }
        }
        // deleteLater only queues the deletion, so queued work is run here rather than in the
        // middle of the next test.
        testing::runQueuedWork();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void opensOnTheCompanyDefaultsAndTheProject() {
        const auto sheet = openSheet();
        QVERIFY(sheet->pageSizeChoice(ProgrammePageSize::a4)->isChecked());
        QVERIFY(sheet->orientationChoice(ProgrammePageOrientation::portrait)->isChecked());
        // The two ends come from different rows: 2 March from "Enabling works" and 30 June from
        // "Frame".
        QCOMPARE(sheet->fromButton()->text(), QStringLiteral("From 02/03/26"));
        QCOMPARE(sheet->toButton()->text(), QStringLiteral("To 30/06/26"));
        QCOMPARE(sheet->revisionField()->text(), QStringLiteral("Draft 1"));
        QCOMPARE(sheet->projectAddressField()->text(), QStringLiteral("1 Quay Road"));
        QCOMPARE(sheet->companyLogoLine()->text(), QStringLiteral("No company logo saved — header will be blank"));
        QCOMPARE(sheet->clientLogoLine()->text(), QStringLiteral("No client logo selected"));
        // isHidden reports whether the button itself was hidden, whatever the state of the widgets
        // around it.
        QVERIFY(sheet->removeLogoButton()->isHidden());
        // TBC and "to be confirmed" are placeholders: shown empty, printed as nothing.
        QCOMPARE(sheet->projectManagerField(0)->text(), QString());
        QCOMPARE(sheet->projectManagerField(0)->placeholderText(), QStringLiteral("Not assigned in Master Programme"));
        QVERIFY(sheet->projectManagerField(0)->isReadOnly());

        const ProgrammeReportOptions options = sheet->reportOptions();
        QCOMPARE(options.projectName, QStringLiteral("Phase 2 / Block A"));
        // The stored title is blank, so the standard wording is used. The site manager's stored
        // title below has text and is kept.
        QCOMPARE(options.projectManagerTitle, QStringLiteral("Project Manager"));
        QCOMPARE(options.projectManagerName, std::nullopt);
        // Each contact detail is judged by itself: the phone number is still printed although the
        // name beside it is a placeholder.
        QCOMPARE(options.projectManagerPhone, std::optional<QString>("07700 900123"));
        QCOMPARE(options.projectManagerEmail, std::nullopt);
        QCOMPARE(options.siteManagerTitle, QStringLiteral("Site Lead"));
        QCOMPARE(options.siteManagerName, std::optional<QString>("Sam Site"));
        QCOMPARE(options.printStartDate, std::optional<QDate>(march(2)));
        QCOMPARE(options.printEndDate, std::optional<QDate>(QDate(2026, 6, 30)));
        QCOMPARE(options.workingWeekDays, 6);
        QVERIFY(options.showProgressPanel);
        QVERIFY(!options.showProgrammeFocus);
        QVERIFY(options.showTradeKey);
        QVERIFY(!options.hideCompletedTasks);
        QVERIFY(!options.companyLogoBytes);
    }

    // Clicks toggle, so the expected values depend on the defaults: hiding completed rows starts
    // off, while the progress panel and the columns start on. The three columns left alone must
    // stay on, which shows that each box is tied to its own column.
    void choicesReachThePrint() {
        const auto sheet = openSheet();
        sheet->optionSwitch("Hide completed task rows")->click();
        sheet->optionSwitch("Show header progress panel")->click();
        sheet->columnBox("Duration")->click();
        sheet->columnBox("Actual progress")->click();
        sheet->pageSizeChoice(ProgrammePageSize::a1)->click();
        sheet->orientationChoice(ProgrammePageOrientation::landscape)->click();
        sheet->weekNumberField()->setText(QStringLiteral("12"));
        const ProgrammeReportOptions options = sheet->reportOptions();
        QVERIFY(options.hideCompletedTasks);
        QVERIFY(!options.showProgressPanel);
        QVERIFY(!options.showDurationColumn && !options.showActualColumn);
        QVERIFY(options.showStartColumn && options.showFinishColumn && options.showPlannedColumn);
        QCOMPARE(options.weekNumber, std::optional<QString>("12"));
        QCOMPARE(sheet->pageSetup(), (ProgrammePageSetup{ProgrammePageSize::a1, ProgrammePageOrientation::landscape}));
    }

    // The rows follow the order of preference: a dated row whose name marks the start, then the
    // earliest row of the Construction Phase, then the earliest dated row of any section, and last
    // the print start the user chose.
    void startOnSite_data() {
        QTest::addColumn<SheetTasks>("tasks");
        QTest::addColumn<std::optional<QDate>>("pickedFrom");
        QTest::addColumn<std::optional<QDate>>("startOnSite");
        // The named row wins with 16 March although "Frame", in the Construction Phase, starts on
        // the 9th, and although its own section is "Enabling".
        QTest::newRow("start-named row outside the construction sections")
            << sheetInputs().tasks << std::optional<QDate>() << std::optional<QDate>(march(16));
        // The section name matches in either letter case, so "Frame" on 9 March beats "Roof" on
        // the 20th. "Enabling works" is earlier still but in another section.
        QTest::newRow("no start-named row: earliest of the Construction Phase")
            << SheetTasks{sheetTask("a", "Enabling works", "Pre-construction", march(2), march(13)),
                          sheetTask("b", "Roof", "Construction Phase", march(20), march(27)),
                          sheetTask("c", "Frame", "construction phase", march(9), march(19))}
            << std::optional<QDate>() << std::optional<QDate>(march(9));
        // A start alone is enough here: "Design" has no end and still wins with 2 February. The
        // print range is stricter and counts only rows with both dates.
        QTest::newRow("neither: the earliest dated row")
            << SheetTasks{sheetTask("a", "Enabling works", "Pre-construction", march(4), march(13)),
                          sheetTask("b", "Design", "Design", QDate(2026, 2, 2), std::nullopt)}
            << std::optional<QDate>() << std::optional<QDate>(QDate(2026, 2, 2));
        // The name fits, but the row has no start to offer, and neither has any other. What
        // remains is the date picked on the sheet.
        QTest::newRow("no dated row: the chosen print start")
            << SheetTasks{sheetTask("a", "Start on site", "Enabling", std::nullopt, march(13))}
            << std::optional<QDate>(march(23)) << std::optional<QDate>(march(23));
    }
    void startOnSite() {
        QFETCH(SheetTasks, tasks);
        QFETCH(std::optional<QDate>, pickedFrom);
        QFETCH(std::optional<QDate>, startOnSite);
        ProgrammePrintSheetInputs inputs = sheetInputs();
        inputs.tasks = tasks;
        const auto sheet = openSheet(inputs);
        if (pickedFrom) {
            sheet->fromButton()->click();
            // The picker opens some time after the click, so the test waits for it before
            // answering, and then waits again for the answer to reach the sheet's range.
            QTRY_VERIFY(datePickerOpen());
            answerDatePicker(pickedFrom);
            QTRY_COMPARE(sheet->printRange().from, pickedFrom);
        }
        QCOMPARE(sheet->reportOptions().startOnSiteDate, startOnSite);
    }

    void rangeChosenOnTheDatePicker() {
        ProgrammePrintSheetInputs inputs = sheetInputs();
        // A row with a start but no end gives no range, so both buttons begin as not set.
        inputs.tasks = {sheetTask("a", "Frame", "Construction", march(2), std::nullopt)};
        const auto sheet = openSheet(inputs);
        QCOMPARE(sheet->fromButton()->text(), QStringLiteral("From Not set"));
        QCOMPARE(sheet->toButton()->text(), QStringLiteral("To Not set"));

        sheet->toButton()->click();
        QTRY_VERIFY(datePickerOpen());
        // Cancelling the picker must leave the range untouched, in this case still unset.
        answerDatePicker(std::nullopt);
        QTRY_VERIFY(!datePickerOpen());
        QCOMPARE(sheet->toButton()->text(), QStringLiteral("To Not set"));

        sheet->fromButton()->click();
        QTRY_VERIFY(datePickerOpen());
        answerDatePicker(march(3));
        QTRY_COMPARE(sheet->fromButton()->text(), QStringLiteral("From 03/03/26"));
        sheet->toButton()->click();
        QTRY_VERIFY(datePickerOpen());
        // Picking 2 March as the end after 3 March as the start is accepted by the picker and
        // shown on the button. The order of the dates is judged only when a PDF is asked for.
        answerDatePicker(march(2));
        QTRY_COMPARE(sheet->toButton()->text(), QStringLiteral("To 02/03/26"));

        // An end before the start is refused before anything is built, saved or logged.
        int saves = 0;
        // Counts its calls, so the test can show that the save panel was never reached.
        bindPort(*m_app, pdfSaveLocationPort,
                 SaveLocationChooser([&saves](QString, QString) -> QCoro::Task<std::optional<QString>> {
                     ++saves;
                     co_return std::nullopt;
                 }));
        sheet->downloadButton()->click();
        // Read straight after the click with no waiting: the refusal happens within the click
        // itself.
        QCOMPARE(shownMessage(sheet.get()), QStringLiteral("Print end date must be after start date"));
        QVERIFY(!sheet->isBuilding());
        QCOMPARE(saves, 0);
        QVERIFY(m_log->records.isEmpty());
    }

    void suggestedRevision_data() {
        QTest::addColumn<bool>("typedFirst");
        QTest::newRow("field untouched takes the suggestion") << false;
        QTest::newRow("typing first keeps the typed text") << true;
    }
    // Holds the log's answer at the gate, so the user can be seen typing between question and
    // answer. A late suggestion must not overwrite that text.
    void suggestedRevision() {
        QFETCH(bool, typedFirst);
        SuggestionGate gate;
        // The gate is declared before the sheet, so it is destroyed after it. The log keeps a
        // plain pointer to it.
        m_log->gate = &gate;
        m_log->answer = QStringLiteral("Draft 3");
        const auto sheet = openSheet();
        sheet->loadSuggestedRevision();
        // Exactly one question after the explicit call, so opening the sheet asks nothing by
        // itself. It is there at once, since the fake notes a question before it waits.
        QCOMPARE(m_log->questions.size(), 1);
        const PdfRevisionQuestion question = m_log->questions.first();
        // The stored revision is blank, so the question already carries the fallback "Draft 1" and
        // not the empty text.
        QCOMPARE(question.preferredRevision, QStringLiteral("Draft 1"));
        QCOMPARE(question.projectId, QStringLiteral("p1"));
        QCOMPARE(question.reportType, QStringLiteral("Programme"));
        QCOMPARE(question.reference, QStringLiteral("Programme"));
        QCOMPARE(question.periodStart, std::optional<QDate>(march(2)));
        QCOMPARE(question.periodEnd, std::optional<QDate>(QDate(2026, 6, 30)));
        if (typedFirst) {
            // setText emits textChanged but not textEdited, so the sheet has to recognise this
            // change without the latter.
            sheet->revisionField()->setText(QStringLiteral("Rev A"));
        }
        // Resumes the waiting suggestion. The queued work is run next, so the sheet has dealt with
        // the answer before the field is read.
        Q_EMIT gate.opened();
        testing::runQueuedWork();
        QCOMPARE(sheet->revisionField()->text(), typedFirst ? QStringLiteral("Rev A") : QStringLiteral("Draft 3"));
    }

    void previewShowsThePdfAndLogsNothing() {
        const auto sheet = openSheet();
        std::optional<PdfPreviewRequest> shown;
        bool buildingWhileShown = false;
        // Takes the place of the review page and is registered under this test object, the key
        // that cleanup uses to remove it.
        PdfOutput::registerPreview(this, [&](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
            shown = request;
            // Read while the preview is still being handled: both buttons must stay disabled until
            // the review page is finished, not just until the bytes exist.
            buildingWhileShown = !sheet->previewButton()->isEnabled() && !sheet->downloadButton()->isEnabled() &&
                                 sheet->previewButton()->text() == QStringLiteral("Building PDF...");
            co_return false;
        });
        sheet->previewButton()->click();
        // A real PDF is built here, so the wait is 20 seconds instead of the macro's shorter
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 20000);
        QVERIFY(shown->bytes.startsWith("%PDF-"));
        // Portrait A4 comes from the company defaults, which shows that the page setup reaches the
        // preview request too.
        QCOMPARE(shown->format,
                 ProgrammePdfService::pageFormat(ProgrammePageOrientation::portrait, ProgrammePageSize::a4));
        QVERIFY(buildingWhileShown);
        QTRY_VERIFY(!sheet->isBuilding());
        QCOMPARE(sheet->previewButton()->text(), QStringLiteral("Preview PDF"));
        QVERIFY(sheet->previewButton()->isEnabled());
        QVERIFY(m_log->records.isEmpty());
    }

    // Follows a download through to its record: choose a place, write the file, then log the same
    // bytes with the details of the project and its range.
    void downloadSavesThenLogs() {
        const auto sheet = openSheet();
        sheet->revisionField()->setText(QStringLiteral(" Rev B "));
        const QString target = m_dir.filePath("chosen.pdf");
        QString offered;
        bindPort(*m_app, pdfSaveLocationPort,
                 SaveLocationChooser([&](QString title, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     // Joins title and file name into one string, so a single comparison covers
                     // both.
                     offered = title + ":" + fileName;
                     co_return target;
                 }));
        sheet->downloadButton()->click();
        // The building state is set within the click. The wait that follows would otherwise pass
        // at once, before any work had begun.
        QVERIFY(sheet->isBuilding());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isBuilding(), 20000);
        // No message means no step reported a failure; checking it first makes a failed save
        // easier to recognise than a wrong record count.
        QCOMPARE(shownMessage(sheet.get()), QString());
        QCOMPARE(offered, QStringLiteral("Save PDF:programme-Phase-2-Block-A.pdf"));
        QCOMPARE(m_log->records.size(), 1);
        const PdfReportExport logged = m_log->records.first();
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file must hold exactly the bytes that were logged, so the record stands for what was
        // really issued.
        QCOMPARE(saved.readAll(), logged.bytes);
        QVERIFY(logged.bytes.startsWith("%PDF-"));
        QCOMPARE(logged.fileName, QStringLiteral("programme-Phase-2-Block-A.pdf"));
        QCOMPARE(logged.issuedTo, std::optional<QString>("Harbour Trust"));
        QCOMPARE(logged.projectId, QStringLiteral("p1"));
        QCOMPARE(logged.workspaceId, std::optional<QString>("ws1"));
        // The typed " Rev B " is trimmed and serves as the reference as well as the revision
        // below.
        QCOMPARE(logged.reference, QStringLiteral("Rev B"));
        QCOMPARE(logged.reportType, QStringLiteral("Programme"));
        QCOMPARE(logged.title, QStringLiteral("Programme PDF"));
        QCOMPARE(logged.issuedBy, std::optional<QString>("Northgate Build"));
        QCOMPARE(logged.revisionReference, std::optional<QString>("Rev B"));
        QCOMPARE(logged.periodStart, std::optional<QDate>(march(2)));
        QCOMPARE(logged.periodEnd, std::optional<QDate>(QDate(2026, 6, 30)));
    }

    // An issued revision is refused before anything is built or saved; a blank one is left for the
    // log to number.
    void downloadOutcomes_data() {
        // Each row gives the number of questions and records expected, so the table shows how far
        // a download got before it stopped.
        QTest::addColumn<QString>("revision");
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("logged");
        QTest::addColumn<QString>("message");
        // "Draft 3" is not taken, so the one question lets the download go on to the panel.
        // Cancelling there is no error: nothing is logged and no message appears.
        QTest::newRow("save panel cancelled: nothing issued") << "Draft 3" << false << 1 << 0 << QString();
        // Asked about "Draft 1", the fake answers "Draft 2". The differing answer stops the
        // download before the save panel is shown.
        QTest::newRow("refused before building: no file, nothing logged")
            << "Draft 1" << true << 1 << 0
            << "PDF download could not start. Revision \"Draft 1\" has already been issued for this report.";
        // Two spaces count as blank, so no question is asked and the export is logged without a
        // revision.
        QTest::newRow("blank revision: not checked, numbered by the log") << "  " << true << 0 << 1 << QString();
    }
    void downloadOutcomes() {
        QFETCH(QString, revision);
        QFETCH(bool, saveChosen);
        QFETCH(int, questions);
        QFETCH(int, logged);
        QFETCH(QString, message);
        m_log->issuedLabel = QStringLiteral("Draft 1");
        // The row's name goes into the file name, because the folder is shared and a file from
        // another row would spoil the existence check.
        const QString target = m_dir.filePath(QStringLiteral("outcome-%1.pdf").arg(QTest::currentDataTag()));
        bool panelShown = false;
        bindPort(*m_app, pdfSaveLocationPort,
                 SaveLocationChooser([&](QString, QString) -> QCoro::Task<std::optional<QString>> {
                     panelShown = true;
                     co_return saveChosen ? std::optional<QString>(target) : std::nullopt;
                 }));
        const auto sheet = openSheet();
        sheet->revisionField()->setText(revision);
        sheet->downloadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isBuilding(), 20000);
        QCOMPARE(m_log->questions.size(), questions);
        QCOMPARE(m_log->records.size(), logged);
        // The panel and a refusal exclude each other: a row with a message must never have shown
        // the panel.
        QCOMPARE(panelShown, message.isEmpty());
        QCOMPARE(QFile::exists(target), saveChosen && message.isEmpty());
        // Only the blank row logs anything, so its record must carry no revision at all, not an
        // empty text.
        if (logged) {
            QCOMPARE(m_log->records.first().revisionReference, std::nullopt);
        }
        QCOMPARE(shownMessage(sheet.get()), message);
        // Whatever the outcome, the sheet must be ready for another attempt.
        QVERIFY(sheet->downloadButton()->isEnabled());
    }

    void clientLogo() {
        std::optional<PickedLogoFile> next = PickedLogoFile{QStringLiteral("/tmp/client.png"), QByteArray("PNGDATA")};
        bindPort(
            *m_app, logoFileDialogPort,
            LogoFileDialog([&next](QStringList) -> QCoro::Task<std::optional<PickedLogoFile>> { co_return next; }));
        const auto sheet = openSheet();
        sheet->chooseLogoButton()->click();
        QTRY_COMPARE(sheet->clientLogoLine()->text(), QStringLiteral("Client logo selected"));
        QVERIFY(!sheet->removeLogoButton()->isHidden());
        QCOMPARE(sheet->removeLogoButton()->toolTip(), QStringLiteral("Remove client logo"));
        QCOMPARE(sheet->reportOptions().clientLogoBytes, std::optional<QByteArray>("PNGDATA"));

        // Cancelling, and a file that cannot be read, leave the chosen logo as it is.
        next.reset();
        sheet->chooseLogoButton()->click();
        // A cancelled choice changes nothing that could be waited for. Running the queued work
        // lets it finish before the next assignment; otherwise that click might return the second
        // file.
        testing::runQueuedWork();
        // A file of zero bytes counts as unreadable. The message shows that the failure was
        // handled, and the check after it that the first logo survived.
        next = PickedLogoFile{QStringLiteral("/tmp/empty.png"), QByteArray()};
        sheet->chooseLogoButton()->click();
        QTRY_COMPARE(shownMessage(sheet.get()),
                     QStringLiteral("The selected logo could not be read. Choose a PNG or JPEG image."));
        QCOMPARE(sheet->reportOptions().clientLogoBytes, std::optional<QByteArray>("PNGDATA"));

        sheet->removeLogoButton()->click();
        QCOMPARE(sheet->clientLogoLine()->text(), QStringLiteral("No client logo selected"));
        QVERIFY(sheet->removeLogoButton()->isHidden());
        QVERIFY(!sheet->reportOptions().clientLogoBytes);
    }

    void savedCompanyLogoGoesInTheHeader() {
        ProgrammePrintSheetInputs inputs = sheetInputs();
        // Stored as Base64 and decoded for the print, so the options must hold the plain bytes.
        inputs.titleDefaults.companyLogoBase64 = QStringLiteral("UE5HREFUQQ=="); // "PNGDATA"
        const auto sheet = openSheet(inputs);
        QCOMPARE(sheet->companyLogoLine()->text(), QStringLiteral("Using saved company branding"));
        QCOMPARE(sheet->reportOptions().companyLogoBytes, std::optional<QByteArray>("PNGDATA"));
    }

    // The planner's "Export PDF" opens the sheet on the active workspace's stored title-block defaults.
    void plannerExportPdfOpensTheSheet() {
        ProgrammeTitleDefaults stored = ProgrammeTitleDefaults::builtIn();
        stored.pageSize = QStringLiteral("A1");
        stored.orientation = QStringLiteral("Portrait");
        stored.companyLogoBase64 = QStringLiteral("UE5HREFUQQ==");
        // The key ends in "w1", the id of the workspace given to the container below; the two must
        // agree or other defaults are read. The write is awaited, so it is finished before the
        // planner opens.
        async::waitForTask(writeAppSetting(QStringLiteral("pellorin.programmeTitleDefaults.v1.w1"),
                                           QString::fromUtf8(QJsonDocument(stored.toJson()).toJson())));
        // The app's own composition binds the planner's print to the sheet.
        const std::unique_ptr<state::ProviderContainer> app = testing::composedContainer();
        // This test uses a composition of its own instead of m_app. It is declared before the host
        // widget, so it outlives the page that looks things up in it.
        state::ProviderContainer &container = *app;
        const std::shared_ptr<ProgrammeDefaultsStorage> defaultsStorage =
            ProgrammeDefaultsStorage::create(std::make_shared<testing::FakeDefaultsRemote>());
        // The storage works over a fake remote, and the lambda holds a shared pointer, so the
        // storage lasts as long as the provider does.
        container.overrideProvider(programmeDefaultsStorageProvider,
                                   state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>(
                                       [defaultsStorage](state::Ref &) { return defaultsStorage; }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                co_return Workspace{"w1", "Northgate", {}, {}};
            }));
        QWidget host;
        state::attachProviderContainer(&host, &container);

        auto storage = std::make_shared<SheetPlannerStorage>();
        PlannerProgramme programme;
        programme.projectName = QStringLiteral("Riverside");
        // The programme is written with the planner's own text function, so the page loads it in
        // the form it would have saved.
        storage->stored = programmeStateText(programme);
        planner::ProgrammePlannerInputs inputs;
        inputs.project.id = QStringLiteral("p1");
        inputs.project.projectName = QStringLiteral("Riverside");
        inputs.loadSavedProgramme = true;
        planner::ProgrammePlannerServices services;
        services.storage = storage;
        services.today = [] { return march(2); };
        // Owned by the host widget, which deletes it. No separate clean-up is needed.
        auto *page = new planner::ProgrammePlannerPage(inputs, services, &host);
        host.resize(1400, 900);
        page->resize(1400, 900);
        host.show();
        QPushButton *exportPdf = nullptr;
        // The button is searched for again on each try, since the page may still be loading. The
        // assignment inside the condition keeps the pointer that the last try found.
        QTRY_VERIFY((exportPdf = [page]() -> QPushButton * {
            for (QPushButton *button : page->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Export PDF") && button->isVisible()) {
                    return button;
                }
            }
            return nullptr;
        }()));
        exportPdf->click();
        ProgrammePrintOptionsSheet *sheet = nullptr;
        // The sheet is a child of the page and appears after the click, so existence and
        // visibility are awaited together. The null result is tested first, which keeps isVisible
        // from being called on nothing.
        QTRY_VERIFY((sheet = page->findChild<ProgrammePrintOptionsSheet *>()) && sheet->isVisible());
        QCOMPARE(sheet->projectNameField()->text(), QStringLiteral("Riverside"));
        // Compares only the 13 characters of the fixed prefix; the rest depends on what the
        // planner shows.
        QCOMPARE(sheet->findChild<QLabel *>("contentBanner")->text().left(13), QStringLiteral("PDF content: "));
        // A1 with portrait is what was stored above. The fallback for unreadable defaults is A3
        // landscape, so neither value could come from there.
        QCOMPARE(sheet->pageSetup(), (ProgrammePageSetup{ProgrammePageSize::a1, ProgrammePageOrientation::portrait}));
        QCOMPARE(sheet->companyLogoLine()->text(), QStringLiteral("Using saved company branding"));
        // Closed here, while the page that owns it still exists.
        sheet->close();
    }
};

} // namespace

// Both the gate and the test class carry Q_OBJECT in this source file, so the moc output for the
// pair is included after them.
PELLORIN_TEST_MAIN(TestProgrammePrintSheet)
#include "test_programme_print_sheet.moc"
