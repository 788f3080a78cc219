// The progress report sheet driven as a user drives it, over fake draft storage, export log, PDF
// builder and save panel: its opening defaults, what a saved draft restores, the reference and
// period rules, and how a preview and a download issue, log and keep the choices.

#include "features/reports/presentation/progress_report_options_sheet.h"

#include "core/errors/app_error.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"
#include "picture_data.h"

#include <QCborMap>
#include <QCoroSignal>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The sheet runs for real, while its services are small coroutines that note each call in one
// ProgressCalls object and return what the test put there. A test sets the scripted answers, acts
// on the sheet, lets queued work run, and then checks both the sheet and the notes. Gates stop a
// load, a suggestion or a build halfway, so a test can type, press again or close the sheet in
// between. The ProgressCalls object has to outlive the sheet, because a held coroutine still uses
// it after the sheet has closed.
class ProgressGate : public QObject {
    Q_OBJECT
public:
    bool open = true;
    void hold() { open = false; }
    // The flag is set before the signal, so work resumed by it finds the gate open if it passes
    // again.
    void release() {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// An open gate lets the caller straight through. A held one suspends it until the opened signal,
// so the gate must stay alive while anything waits on it.
QCoro::Task<> throughProgressGate(ProgressGate *gate) {
    if (!gate->open) {
        co_await qCoro(gate, &ProgressGate::opened);
    }
}

// This holds both the script a test writes and the record it reads back. The steps keep a plain
// pointer to it, so it must not move or be replaced while one of them is waiting.
struct ProgressCalls {
    // Left empty, this means the project has no saved draft.
    std::optional<QString> draft;
    ProgressGate draftGate;
    QSet<QString> issued; // labels the log already holds
    ProgressGate suggestGate;
    int suggestions = 0;
    ProgressGate buildGate;
    // When set, both a preview and a download's build fail with this text.
    std::optional<QString> buildFailure;
    int builds = 0;
    int previews = 0;
    bool saveAnswer = true;
    // Names are added as the steps start, so a step held at a gate is already listed.
    QStringList order;
    QList<PdfReportExport> logged;
    QStringList savedDrafts;
    QList<QPair<int, int>> snapshots;
    QList<QDateTime> snapshotTimes;
    std::optional<ProgressReportPack> previewed;
    std::optional<QDate> picked;
};

class ProgressLog : public ReportExportLog {
public:
    explicit ProgressLog(ProgressCalls *calls) : m_calls(calls) { }
    // The call is counted before the gate, so a held suggestion shows up as asked. The labels are
    // looked up only after release and so include anything issued in the meantime.
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) override {
        ++m_calls->suggestions;
        m_calls->order << QStringLiteral("suggest");
        co_await throughProgressGate(&m_calls->suggestGate);
        QString label = question.preferredRevision;
        int next = 2;
        const QString base = label;
        // The first free label wins, and numbers are always added to the original text. With
        // "Draft" issued the answer is "Draft 2"; with "Draft 2" issued as well it is "Draft 3",
        // not "Draft 2 2".
        while (m_calls->issued.contains(label)) {
            label = base + QLatin1Char(' ') + QString::number(next++);
        }
        co_return label;
    }
    QCoro::Task<> record(PdfReportExport pdf) override {
        m_calls->order << QStringLiteral("log");
        const QString label = pdf.revisionReference.value_or(QString());
        if (m_calls->issued.contains(label)) {
            // The throw comes before the label and the export are stored, so a refused record
            // leaves the log as it was, apart from the attempt noted in the order.
            throw DuplicateReportRevisionException(label);
        }
        m_calls->issued.insert(label);
        m_calls->logged << pdf;
        co_return;
    }

private:
    ProgressCalls *m_calls;
};

// The draft is read after the gate, so what counts is its value at release, not at the time of the
// call.
QCoro::Task<std::optional<QString>> progressDraftStep(ProgressCalls *calls) {
    co_await throughProgressGate(&calls->draftGate);
    co_return std::optional<QString>(calls->draft);
}

// Previews and downloads share one gate and one failure but have separate counters. The count goes
// up before the gate, which lets a test see that a second press started nothing while the first is
// still held.
QCoro::Task<QByteArray> progressBuildStep(ProgressCalls *calls, bool preview) {
    calls->order << (preview ? QStringLiteral("preview") : QStringLiteral("build"));
    ++(preview ? calls->previews : calls->builds);
    co_await throughProgressGate(&calls->buildGate);
    if (calls->buildFailure) {
        throw AppError(*calls->buildFailure);
    }
    co_return QByteArray("%PDF-progress");
}

// False stands for a cancelled save panel, which is an answer and not an error.
QCoro::Task<bool> progressSaveStep(ProgressCalls *calls) {
    calls->order << QStringLiteral("save");
    co_return calls->saveAnswer;
}

QCoro::Task<> progressDraftSaveStep(ProgressCalls *calls, QString json) {
    calls->order << QStringLiteral("draft");
    calls->savedDrafts << json;
    co_return;
}

// The pair keeps the order of the arguments, actual first and planned second.
QCoro::Task<> progressSnapshotStep(ProgressCalls *calls, int actual, int planned, QDateTime at) {
    calls->order << QStringLiteral("snapshot");
    calls->snapshots << qMakePair(actual, planned);
    calls->snapshotTimes << at;
    co_return;
}

QCoro::Task<std::optional<QDate>> progressPickStep(ProgressCalls *calls) {
    co_return std::optional<QDate>(calls->picked);
}

// The lambdas are ordinary functions that pass the pointer on to a named coroutine. Were they
// coroutines themselves, their capture would live in the lambda object and be gone once the
// sheet's services were destroyed, while a held step still needed it.
ProgressReportSheetServices progressServices(ProgressCalls *calls) {
    ProgressReportSheetServices services;
    // The pack is kept before the build step starts. Only previews keep it; a download's pack is
    // dropped.
    services.previewPdf = [calls](ProgressReportPack pack) {
        calls->previewed = std::move(pack);
        return progressBuildStep(calls, true);
    };
    services.buildPdf = [calls](ProgressReportPack) { return progressBuildStep(calls, false); };
    services.saveFile = [calls](QByteArray, QString) { return progressSaveStep(calls); };
    services.loadDraft = [calls](QString) { return progressDraftStep(calls); };
    services.saveDraft = [calls](QString, QString json) { return progressDraftSaveStep(calls, std::move(json)); };
    services.saveSnapshot = [calls](int actual, int planned, QString, QDateTime at) {
        return progressSnapshotStep(calls, actual, planned, std::move(at));
    };
    services.log = std::make_shared<ProgressLog>(calls);
    // The dates the sheet offers to the picker are ignored, so a test can return any day,
    // including one that crosses the other end of the period.
    services.pickDate = [calls](QWidget *, QDate, QDate, QDate) { return progressPickStep(calls); };
    // The fixed clock makes the default period 14 to 20 June 2026: seven days, with both ends
    // counted.
    services.now = [] { return QDateTime(QDate(2026, 6, 20), QTime(10, 0)); };
    return services;
}

QDate june(int day) { return QDate(2026, 6, day); }

// Raised on 16 June, the record falls inside the default period and drops out once From moves to
// 17 June.
ProjectActionItem healthSafetyRecord() {
    ProjectActionItem record;
    record.id = QStringLiteral("hs1");
    record.category = QStringLiteral("Health and Safety");
    record.reference = QStringLiteral("HS-1");
    record.title = QStringLiteral("Weekly inspection");
    record.details = QStringLiteral("no incidents");
    record.raisedAt = Instant::fromDateTime(QDateTime(june(16), QTime(9, 0)));
    // The score sits in a journal entry marked by its type, not in a field of the record. It
    // supplies the "95%" in the sheet's default health and safety text.
    QCborMap meta;
    meta.insert(QStringLiteral("type"), QStringLiteral("health-safety-meta"));
    meta.insert(QStringLiteral("score"), 95);
    record.clientJournal << meta;
    return record;
}

ProgressReportInputs progressInputs() {
    ProgressReportInputs inputs;
    inputs.project.id = QStringLiteral("p1");
    inputs.project.workspaceId = QStringLiteral("w1");
    inputs.project.projectName = QStringLiteral("Mill Lane");
    inputs.project.clientName = QStringLiteral("Harbour Trust");
    inputs.project.projectManagerName = QStringLiteral("Sam Reed");
    inputs.project.projectStartDate = QDate(2026, 5, 4);
    // The sheet does not open with this label: openingDefaults expects "Draft" as the issue
    // status.
    inputs.revisionReference = QStringLiteral("Draft 1");
    inputs.records << healthSafetyRecord();
    return inputs;
}

// No message is given as empty text, so a test can check for silence and for wording in the same
// way.
QString progressMessage(QWidget *sheet) {
    const TransientMessage *message = TransientMessage::current(sheet);
    return message ? message->text() : QString();
}

// An empty object means that nothing was saved, or that the saved text was not a JSON object.
QJsonObject lastDraft(const ProgressCalls &calls) {
    return calls.savedDrafts.isEmpty() ? QJsonObject()
                                       : QJsonDocument::fromJson(calls.savedDrafts.last().toUtf8()).object();
}

} // namespace

class TestProgressReportOptionsSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgressCalls> m_calls;

    // With loadDraft false the sheet is shown but its load is not started, so a test can start it
    // by hand and close the sheet before it finishes. Otherwise the draft and the suggestion that
    // follows it have been handled on return, unless their gates are held.
    std::unique_ptr<ProgressReportOptionsSheetDialog> openSheet(std::optional<QDate> initialEnd = std::nullopt,
                                                                bool loadDraft = true) {
        auto sheet = std::make_unique<ProgressReportOptionsSheetDialog>(nullptr, progressInputs(), initialEnd,
                                                                        progressServices(m_calls.get()));
        sheet->show();
        if (loadDraft) {
            sheet->loadSavedDraft();
            testing::runQueuedWork();
        }
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    // A new record for each test resets gates, issued labels and counters. Sheets are local to a
    // test, so none is left holding the old pointer.
    void init() { m_calls = std::make_unique<ProgressCalls>(); }

    // The values come from three places: the clock gives the period and the reference, the project
    // gives the preparer, and the record gives the health and safety line, which joins its date,
    // score, title and details.
    void openingDefaults() {
        const auto sheet = openSheet();
        QCOMPARE(sheet->choices().period.start, june(14));
        QCOMPARE(sheet->choices().period.end, june(20));
        QCOMPARE(sheet->referenceField()->text(), QStringLiteral("PR - 20/06/2026"));
        QCOMPARE(sheet->issueStatusField()->text(), QStringLiteral("Draft"));
        QCOMPARE(sheet->preparedByField()->text(), QStringLiteral("Sam Reed"));
        QCOMPARE(sheet->healthSafetyField()->toPlainText(),
                 QStringLiteral("16/06/2026 - 95% - Weekly inspection - no incidents"));
        QCOMPARE(sheet->fromButton()->text(), QStringLiteral("From 14/06/26"));
        QCOMPARE(sheet->toButton()->text(), QStringLiteral("To 20/06/26"));
        QVERIFY(sheet->summaryField()->toPlainText().startsWith(QStringLiteral("The current programme position is")));
        QVERIFY(sheet->choices().includeWeather);
        QVERIFY(!sheet->choices().photoLogSuppliedSeparately);
    }

    void draftRestore_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QDate>("initialEnd");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("weather");
        QTest::addColumn<bool>("rfis");
        // The new period starts the day after the last report and runs seven days: an end of 14
        // June gives 15 to 21 June, and the reference takes the new end date.
        QTest::newRow("follows the last report")
            << R"({"lastReportEndDate":"2026-06-14T00:00:00.000"})" << QDate() << june(15) << "PR - 21/06/2026"
            << "Draft" << true << true;
        // An end date given by the caller beats the draft's last report, so the period is 4 to 10
        // June. The other saved choices are still restored, as "Rev B" shows.
        QTest::newRow("a requested end keeps its period")
            << R"({"lastReportEndDate":"2026-06-14T00:00:00.000","issueStatus":"Rev B"})" << june(10) << june(4)
            << "PR - 10/06/2026"
            << "Rev B" << true << true;
        QTest::newRow("older revision key") << R"({"revision":"Issue 3"})" << QDate() << june(14) << "PR - 20/06/2026"
                                            << "Issue 3" << true << true;
        // A flag counts only when it is a real boolean. The text "no" leaves weather at its
        // default of true, while the boolean false does switch RFIs off.
        QTest::newRow("a text flag is ignored")
            << R"({"includeWeather":"no","includeRfis":false})" << QDate() << june(14) << "PR - 20/06/2026"
            << "Draft" << true << false;
        // A draft that cannot be read leaves the opening defaults in place, and the issue status
        // suggestion must still be asked for.
        QTest::newRow("corrupt") << "{not json" << QDate() << june(14) << "PR - 20/06/2026"
                                 << "Draft" << true << true;
        QTest::newRow("not an object") << "[1, 2]" << QDate() << june(14) << "PR - 20/06/2026"
                                       << "Draft" << true << true;
    }
    void draftRestore() {
        QFETCH(QString, draft);
        QFETCH(QDate, initialEnd);
        QFETCH(QDate, start);
        QFETCH(QString, reference);
        QFETCH(QString, status);
        QFETCH(bool, weather);
        QFETCH(bool, rfis);
        m_calls->draft = draft;
        // The column holds a plain date, so an invalid one stands for no requested end.
        const auto sheet = openSheet(initialEnd.isValid() ? std::optional<QDate>(initialEnd) : std::nullopt);
        QCOMPARE(sheet->choices().period.start, start);
        QCOMPARE(sheet->choices().period.end, start.addDays(6));
        QCOMPARE(sheet->referenceField()->text(), reference);
        QCOMPARE(sheet->issueStatusField()->text(), status);
        QCOMPARE(sheet->choices().includeWeather, weather);
        QCOMPARE(sheet->choices().includeRfis, rfis);
        QCOMPARE(m_calls->suggestions, 1); // the suggestion follows the draft, applied or not
    }

    // The load is still waiting at the gate when the sheet is destroyed. On release it must stop
    // without touching the sheet, and the missing suggestion shows that it went no further.
    void draftAfterCloseChangesNothing() {
        m_calls->draft = QStringLiteral(R"({"lastReportEndDate":"2026-06-14T00:00:00.000"})");
        m_calls->draftGate.hold();
        auto sheet = openSheet(std::nullopt, false);
        sheet->loadSavedDraft();
        sheet.reset();
        m_calls->draftGate.release();
        testing::runQueuedWork();
        QCOMPARE(m_calls->suggestions, 0);
    }

    // The reference follows the end date until the user types in it or only focuses it.
    void referenceRule_data() {
        QTest::addColumn<QString>("touch");
        QTest::addColumn<QString>("reference");
        QTest::newRow("untouched follows") << ""
                                           << "PR - 25/06/2026";
        QTest::newRow("typed stays") << "typed"
                                     << "PR - 20/06/2026 A";
        QTest::newRow("focused stays") << "focused"
                                       << "PR - 20/06/2026";
    }
    void referenceRule() {
        QFETCH(QString, touch);
        QFETCH(QString, reference);
        const auto sheet = openSheet();
        m_calls->picked = june(1);
        sheet->pickDate(true); // a start pick never changes it
        testing::runQueuedWork();
        QCOMPARE(sheet->referenceField()->text(), QStringLiteral("PR - 20/06/2026"));
        if (touch == QStringLiteral("typed")) {
            // The cursor moves to the end without selecting, because insert replaces a selection
            // and would otherwise lose the text already there.
            sheet->referenceField()->end(false);
            sheet->referenceField()->insert(QStringLiteral(" A"));
        } else if (touch == QStringLiteral("focused")) {
            // The focus event is sent straight to the field, so the test does not depend on the
            // window being active on the screen.
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(sheet->referenceField(), &focus);
            testing::runQueuedWork();
        }
        m_calls->picked = june(25);
        sheet->pickDate(false);
        testing::runQueuedWork();
        QCOMPARE(sheet->referenceField()->text(), reference);
    }

    void datePicks_data() {
        QTest::addColumn<bool>("from");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // A pick beyond the other end drags that end along, so the period shrinks to one day and
        // never runs backwards: From 25 June against To 20 June gives 25 to 25.
        QTest::newRow("From after To moves To") << true << june(25) << june(25) << june(25);
        QTest::newRow("To before From moves From") << false << june(10) << june(10) << june(10);
        QTest::newRow("inside the period") << true << june(16) << june(16) << june(20);
    }
    void datePicks() {
        QFETCH(bool, from);
        QFETCH(QDate, picked);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const auto sheet = openSheet();
        m_calls->picked = picked;
        sheet->pickDate(from);
        testing::runQueuedWork();
        QCOMPARE(sheet->choices().period.start, start);
        QCOMPARE(sheet->choices().period.end, end);
        // The pack must have been rebuilt for the new period, with one weather entry per day and
        // both ends counted: 16 to 20 June gives 5, a single day gives 1.
        QCOMPARE(sheet->pack().weatherDays.size(), start.daysTo(end) + 1);
    }

    void healthSafetyFollowsUntouchedDefault_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // With nothing typed, the default is worked out again for the new period. No inspection is
        // left in it, so the field becomes empty rather than keeping the old line.
        QTest::newRow("untouched default replaced") << ""
                                                    << "";
        QTest::newRow("typed text kept") << "17/06/2026 - 90%"
                                         << "17/06/2026 - 90%";
    }
    void healthSafetyFollowsUntouchedDefault() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        const auto sheet = openSheet();
        if (!typed.isEmpty()) {
            sheet->healthSafetyField()->setPlainText(typed);
        }
        m_calls->picked = june(17); // the period no longer holds the 16 June inspection
        sheet->pickDate(true);
        testing::runQueuedWork();
        QCOMPARE(sheet->healthSafetyField()->toPlainText(), after);
    }

    void summaryRewrittenByPeriodAndRefreshOnly() {
        const auto sheet = openSheet();
        sheet->summaryField()->setPlainText(QStringLiteral("edited"));
        // Switching a content chip changes the choices but must not overwrite a summary the user
        // has edited.
        sheet->chip(QStringLiteral("Photos"))->click();
        QVERIFY(!sheet->choices().includePhotos);
        QCOMPARE(sheet->summaryField()->toPlainText(), QStringLiteral("edited"));
        // A refresh is an explicit request for new text, so here the edit is meant to be lost. The
        // pick of 18 June further down loses it too, because the old text described another
        // period.
        sheet->refreshDraftButton()->click();
        QVERIFY(sheet->summaryField()->toPlainText() != QStringLiteral("edited"));
        sheet->summaryField()->setPlainText(QStringLiteral("edited"));
        m_calls->picked = june(18);
        sheet->pickDate(false);
        testing::runQueuedWork();
        QVERIFY(sheet->summaryField()->toPlainText() != QStringLiteral("edited"));
    }

    // The autumn clock change falls on 25 October 2026.
    void periodAcrossClockChange() {
        // An end of 27 October gives a start of 21 October, with a 25-hour day in between. Adding
        // 24 hours to midnight on the 25th lands at 23:00 the same day, so days counted by hours
        // would repeat one; the seven entries must follow calendar dates.
        const auto sheet = openSheet(QDate(2026, 10, 27));
        const ProgressReportPack &pack = sheet->pack();
        QCOMPARE(pack.reportStartDate, QDate(2026, 10, 21));
        QCOMPARE(pack.weatherDays.size(), 7);
        QCOMPARE(pack.weatherDays.first().date, QDate(2026, 10, 21));
        QCOMPARE(pack.weatherDays.last().date, QDate(2026, 10, 27));
    }

    void downloadIssuesLogsThenKeepsDraftAndSnapshot() {
        const auto sheet = openSheet();
        sheet->clientField()->setText(QStringLiteral("  Harbour Trust PM "));
        // Opening the sheet has already noted its own suggestion, which would otherwise come first
        // in the order checked below.
        m_calls->order.clear();
        sheet->download();
        testing::runQueuedWork();
        // The order carries the rules. The label is checked before the costly build, nothing is
        // logged until the file is saved, and the draft and snapshot follow only once the log has
        // accepted the issue.
        QCOMPARE(m_calls->order, QStringList({"suggest", "build", "save", "log", "draft", "snapshot"}));
        QCOMPARE(m_calls->logged.size(), 1);
        const PdfReportExport &issued = m_calls->logged.first();
        // The reference is made fit for a file name: "PR - 20/06/2026" becomes "PR-20-06-2026".
        QCOMPARE(issued.fileName, QStringLiteral("progress-report-PR-20-06-2026.pdf"));
        QCOMPARE(issued.reportType, QStringLiteral("Progress Report"));
        QCOMPARE(issued.title, QStringLiteral("Progress Report"));
        QCOMPARE(issued.reference, QStringLiteral("PR - 20/06/2026"));
        QCOMPARE(issued.revisionReference, std::optional<QString>(QStringLiteral("Draft")));
        // The spaces typed around the client name are trimmed for the log, and for the saved draft
        // as well.
        QCOMPARE(issued.issuedTo, std::optional<QString>(QStringLiteral("Harbour Trust PM")));
        QCOMPARE(issued.issuedBy, std::optional<QString>(QStringLiteral("Sam Reed")));
        QCOMPARE(issued.workspaceId, std::optional<QString>(QStringLiteral("w1")));
        QCOMPARE(issued.periodStart, std::optional<QDate>(june(14)));
        QCOMPARE(issued.periodEnd, std::optional<QDate>(june(20)));
        const QJsonObject draft = lastDraft(*m_calls);
        QCOMPARE(draft.value(QStringLiteral("lastReportEndDate")).toString(),
                 QStringLiteral("2026-06-20T00:00:00.000"));
        QCOMPARE(draft.value(QStringLiteral("clientName")).toString(), QStringLiteral("Harbour Trust PM"));
        QCOMPARE(draft.value(QStringLiteral("includeCommercial")), QJsonValue(false));
        // The reference is not kept in the draft; the next opening forms one from its own end
        // date.
        QVERIFY(!draft.contains(QStringLiteral("reportReference")));
        // The snapshot is dated at the local start of the period's last day, not at the clock's
        // 10:00.
        QCOMPARE(m_calls->snapshotTimes, QList<QDateTime>{june(20).startOfDay()});
        // The open sheet takes the new end date too, without loading the draft again.
        QCOMPARE(sheet->lastReportEndDate(), std::optional<QDate>(june(20)));
        QVERIFY(!sheet->isBusy());
    }

    // Neither a preview nor a cancelled save panel issues anything: the period does not move.
    void previewAndCancelledSaveIssueNothing_data() {
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview") << true;
        QTest::newRow("save panel cancelled") << false;
    }
    void previewAndCancelledSaveIssueNothing() {
        QFETCH(bool, preview);
        // With 7 June as the last report the sheet opens on 8 to 14 June, so a wrongly recorded
        // issue would show up as 14 June in the checks below.
        m_calls->draft = QStringLiteral(R"({"lastReportEndDate":"2026-06-07T00:00:00.000"})");
        m_calls->saveAnswer = false;
        const auto sheet = openSheet();
        if (preview) {
            sheet->preview();
        } else {
            sheet->download();
        }
        testing::runQueuedWork();
        QVERIFY(m_calls->logged.isEmpty());
        QVERIFY(m_calls->snapshots.isEmpty());
        // The choices are still saved once in both cases; only the last report date has to stay as
        // it was.
        QCOMPARE(m_calls->savedDrafts.size(), 1);
        QCOMPARE(lastDraft(*m_calls).value(QStringLiteral("lastReportEndDate")).toString(),
                 QStringLiteral("2026-06-07T00:00:00.000"));
        QCOMPARE(sheet->lastReportEndDate(), std::optional<QDate>(june(7)));
        QVERIFY(progressMessage(sheet.get()).isEmpty());
    }

    // The previewed report lists the period's early warnings, issued to the client typed on the sheet,
    // and its meeting notes.
    void previewCarriesEarlyWarningsAndMeetingNotes() {
        ProgressReportInputs inputs = progressInputs();
        ProjectActionItem warning;
        warning.id = QStringLiteral("ew1");
        warning.reference = QStringLiteral("EW-1");
        warning.category = QStringLiteral("Early warning");
        // The warning names no owner of its own, so the pack fills in the client. That is the
        // trimmed text typed on the sheet, not the project's "Harbour Trust".
        warning.ownerType = QString();
        warning.raisedAt = Instant::fromDateTime(QDateTime(june(15), QTime(9, 0)));
        ProjectActionItem note;
        note.id = QStringLiteral("sn1");
        note.reference = QStringLiteral("SN-1");
        note.category = QStringLiteral("Site note");
        note.details = QStringLiteral("Scaffold inspected");
        note.raisedAt = Instant::fromDateTime(QDateTime(june(16), QTime(9, 0)));
        inputs.records << warning << note;
        ProgressReportOptionsSheetDialog sheet(nullptr, inputs, std::nullopt, progressServices(m_calls.get()));
        sheet.show();
        sheet.clientField()->setText(QStringLiteral(" Harbour Trust PM "));
        sheet.preview();
        testing::runQueuedWork();
        // This stops the test before the optional is read if the preview never reached the
        // builder.
        QVERIFY(m_calls->previewed);
        QCOMPARE(m_calls->previewed->earlyWarningItems.size(), 1);
        QCOMPARE(m_calls->previewed->earlyWarningItems.first().owner,
                 std::optional<QString>(QStringLiteral("Harbour Trust PM")));
        QCOMPARE(m_calls->previewed->siteNoteItems.size(), 1);
        QCOMPARE(m_calls->previewed->siteNoteItems.first().notes,
                 std::optional<QString>(QStringLiteral("Scaffold inspected")));
    }

    // Every chip or period change builds the pack again; the embedded photos are read from their
    // base64 once for the sheet, and the pack carries the same bytes each time.
    void embeddedPhotosAreReadOncePerSheet() {
        ProgressReportInputs inputs = progressInputs();
        ProjectActionItem photos;
        photos.id = QStringLiteral("ph1");
        photos.category = QStringLiteral("Photo evidence");
        photos.title = QStringLiteral("Slab pour");
        photos.raisedAt = Instant::fromDateTime(QDateTime(june(15), QTime(9, 0)));
        const QByteArray picture = testing::pictureBytes(QSize(32, 24), Qt::darkCyan);
        // The three entries are a readable embedded picture, an embedded one with broken base64,
        // and a storage path. Only the first can give bytes.
        photos.photoUrls = {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64()),
                            QStringLiteral("data:image/png;base64,@@@"), QStringLiteral("p1/ph1/site.jpg")};
        inputs.records << photos;
        ProgressReportOptionsSheetDialog sheet(nullptr, inputs, std::nullopt, progressServices(m_calls.get()));
        sheet.show();
        // The pack is fetched anew on each call, because the sheet rebuilds it after a change and
        // an earlier copy would prove nothing.
        const auto carried = [&sheet] {
            QList<std::optional<QByteArray>> bytes;
            for (const ProgressReportPhoto &photo : sheet.pack().progressPhotos) {
                bytes << photo.bytes;
            }
            return bytes;
        };
        // Photos without bytes keep their place in the list, so the order still matches the
        // record's entries.
        const QList<std::optional<QByteArray>> expected{picture, std::nullopt, std::nullopt};
        QCOMPARE(carried(), expected);
        // Each chip is switched once and not back, so the pack is built repeatedly with different
        // choices before the period changes as well.
        for (const ProgressReportChip &chip : progressReportContentChips) {
            sheet.toggle(QString::fromUtf8(chip.label));
        }
        m_calls->picked = june(22);
        sheet.pickDate(false);
        testing::runQueuedWork();
        QCOMPARE(sheet.choices().period.end, june(22));
        QCOMPARE(carried(), expected);
        // The two embedded entries, each once; the storage path is never decoded.
        QCOMPARE(sheet.decodedPhotos(), 2);
    }

    void issuedLabelRefusedBeforeBuilding() {
        m_calls->issued.insert(QStringLiteral("Draft"));
        const auto sheet = openSheet();
        QCOMPARE(sheet->issueStatusField()->text(), QStringLiteral("Draft 2")); // the next opening's suggestion
        // Typing the used label back in gets past the suggestion made at opening, so the check
        // made by the download itself has to catch it.
        sheet->issueStatusField()->setText(QStringLiteral("Draft"));
        sheet->download();
        testing::runQueuedWork();
        QCOMPARE(m_calls->builds, 0);
        QVERIFY(m_calls->logged.isEmpty());
        QVERIFY(m_calls->savedDrafts.isEmpty());
        // The message joins the sheet's own opening words to the text of the error, as the failed
        // preview further down also shows.
        QCOMPARE(progressMessage(sheet.get()),
                 QStringLiteral("Progress report PDF could not open. Revision \"Draft\" has already been issued for "
                                "this report."));
        QVERIFY(!sheet->isBusy());
    }

    // The suggestion is held while the user types, and its answer would be "Draft 2". Arriving
    // late, it must not replace "Rev C".
    void suggestionKeepsAFieldChangedMeanwhile() {
        m_calls->issued.insert(QStringLiteral("Draft"));
        m_calls->suggestGate.hold();
        const auto sheet = openSheet();
        sheet->issueStatusField()->setText(QStringLiteral("Rev C"));
        m_calls->suggestGate.release();
        testing::runQueuedWork();
        QCOMPARE(sheet->issueStatusField()->text(), QStringLiteral("Rev C"));
    }

    void busyBlocksASecondPressAndClearsAfterFailure() {
        const auto sheet = openSheet();
        // The gate is held only after opening, so the preview stops inside the build with the
        // sheet busy. The failure is thrown once the gate is released.
        m_calls->buildGate.hold();
        m_calls->buildFailure = QStringLiteral("The fonts could not be loaded.");
        sheet->previewButton()->click();
        testing::runQueuedWork();
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->downloadButton()->isEnabled());
        QCOMPARE(sheet->previewButton()->text(), QStringLiteral("Building report..."));
        // The method is called directly, not through the disabled button, so the busy check inside
        // it is what blocks the second run.
        sheet->download();
        testing::runQueuedWork();
        QCOMPARE(m_calls->previews + m_calls->builds, 1);
        m_calls->buildGate.release();
        testing::runQueuedWork();
        QVERIFY(!sheet->isBusy());
        QCOMPARE(sheet->previewButton()->text(), QStringLiteral("Preview PDF"));
        QCOMPARE(progressMessage(sheet.get()),
                 QStringLiteral("Progress report PDF could not open. The fonts could not be loaded."));
        QVERIFY(m_calls->savedDrafts.isEmpty()); // a failed preview keeps no draft
    }

    // An issue started before the sheet closed finishes its log, draft and snapshot without it.
    void closingDoesNotCancelAnIssue() {
        auto sheet = openSheet();
        m_calls->buildGate.hold();
        sheet->download();
        testing::runQueuedWork();
        // The sheet goes while the build is waiting, so the rest of the issue must run on what it
        // holds itself and not on the sheet's fields or services.
        sheet.reset();
        m_calls->buildGate.release();
        testing::runQueuedWork();
        QCOMPARE(m_calls->logged.size(), 1);
        QCOMPARE(m_calls->snapshots.size(), 1);
    }
};

PELLORIN_TEST_MAIN(TestProgressReportOptionsSheet)
#include "test_progress_report_options_sheet.moc"
