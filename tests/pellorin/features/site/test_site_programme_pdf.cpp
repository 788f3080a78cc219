// The site app's programme PDF over a capturing print: the rows it prints (live, a report's
// snapshot or none), their edited percentages, the week, page and calendar it is given, its name
// and log entry; and one real build read back.

#include "features/site/data/report_pack_service.h"
#include "features/site/data/site_notes_port.h"
#include "features/site/data/site_programme_pdf.h"
#include "model/records/domain/programme_snapshots.h"
#include "features/site/domain/site_programme_print.h"
#include "model/records/domain/site_reports.h"
#include "model/programme/data/print/programme_pdf_service.h"

#include "async/wait_for.h"
#include "shared/kit/transient_message.h"

#include "composed_app.h"
#include "pdf_readback.h"

#include <QCborArray>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"

namespace {
namespace siteprogrammepdftest {

using namespace pellorin;
using namespace pellorin::site;

// What the print was asked for, and what it previewed.
struct PrintCapture {
    // The programme state's JSON text that loadState answers with. Left empty, it stands for a
    // project with no saved programme state, which theLivePrintTakesTheEditsAndTheProjectsCalendar
    // uses to reach the default calendar.
    std::optional<QString> state;
    ProgrammeTitleDefaults defaults;
    // Counts the calls of spdBuild, the real ones included. Zero shows that the print stopped
    // before it laid anything out.
    int builds = 0;
    // This and the three fields after it are overwritten by each build, so they hold the latest
    // print's arguments. The orientation and size start as landscape A4, and a test that expects
    // one of those values needs something else to show that a build ran.
    ProgrammeReportOptions options;
    ProgrammePageOrientation orientation = ProgrammePageOrientation::landscape;
    ProgrammePageSize size = ProgrammePageSize::a4;
    QList<ProgrammeTask> rows;
    QStringList previews;
    // When set, spdBuild records its arguments as usual and then runs the real PDF service instead
    // of answering with the short fake bytes.
    bool realBuild = false;
};

// The capture is taken by value so that the coroutine's own frame holds a share of it. The lambdas
// in spdServices are plain functions that call these coroutines, so no suspended coroutine depends
// on a lambda's captures staying alive.
QCoro::Task<std::optional<QString>> spdLoad(std::shared_ptr<PrintCapture> capture) {
    co_return std::optional<QString>(capture->state);
}

QCoro::Task<ProgrammeTitleDefaults> spdDefaults(std::shared_ptr<PrintCapture> capture) {
    co_return ProgrammeTitleDefaults(capture->defaults);
}

// Records what it was given before it chooses between the fake and the real build, so the captured
// values can be checked in both modes. The arguments come by value because the coroutine may
// suspend in the real build and must own them until it resumes.
QCoro::Task<QByteArray> spdBuild(std::shared_ptr<PrintCapture> capture, ProgrammeReportOptions options,
                                 ProgrammePageOrientation orientation, ProgrammePageSize size, Project project,
                                 QList<ProgrammeTask> rows) {
    ++capture->builds;
    capture->options = options;
    capture->orientation = orientation;
    capture->size = size;
    capture->rows = rows;
    if (capture->realBuild) {
        // The service is a local of the coroutine frame, so it lives until the awaited build has
        // finished.
        const ProgrammePdfService printer;
        co_return co_await printer.build(options, orientation, size, project, rows);
    }
    // The tests that use the fake build look at whether bytes came back, not at what they hold, so
    // a short marker is enough.
    co_return QByteArray("%PDF-fake");
}

// Keeps the file name alone. An entry here means the print went as far as its preview, which the
// last bool passed to printMobileProgrammeReport turns on.
QCoro::Task<> spdPreview(std::shared_ptr<PrintCapture> capture, QString name) {
    capture->previews << name;
    co_return;
}

// Each lambda that records or reads something copies the shared pointer, so the services may
// outlive the caller's handle and still write to the capture that the test reads.
SiteProgrammePrintServices spdServices(const std::shared_ptr<PrintCapture> &capture) {
    SiteProgrammePrintServices services;
    services.loadState = [capture](QString) { return spdLoad(capture); };
    // Nothing is cached, so a live state can reach the print through loadState alone.
    services.cachedState = [](QString) { return std::optional<QString>(); };
    services.reportDefaults = [capture](std::optional<QString>) { return spdDefaults(capture); };
    services.build = [capture](ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                               ProgrammePageSize size, Project project, QList<ProgrammeTask> rows) {
        return spdBuild(capture, std::move(options), orientation, size, std::move(project), std::move(rows));
    };
    services.preview = [capture](QByteArray, QString name, Project, pdfkit::PageFormat) {
        return spdPreview(capture, std::move(name));
    };
    // A fixed Wednesday inside the first task's dates, 2 to 6 March 2026, so that the outcome does
    // not depend on the day the tests run.
    services.today = [] { return QDate(2026, 3, 4); };
    return services;
}

// The name holds spaces and an ampersand to exercise the file name, and the manager and start date
// are expected again in the print's options.
Project spdProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.projectName = QStringLiteral("Unit 4 & 5");
    project.siteManagerName = QStringLiteral("Sam Site");
    project.projectStartDate = QDate(2026, 3, 2);
    return project;
}

// The calendar differs from the default on purpose: six working days instead of five, bank
// holidays worked, one extra Sunday and one shutdown. A print that ignored the state would
// therefore show. The first task is stored at 20 percent, so an edit to 100 can be told from the
// stored figure.
const char *spdLive = R"({"workingWeekDays":6,"workBankHolidays":true,
  "extraWorkingDates":["2026-03-08"],"nonWorkingPeriods":[{"startDate":"2026-03-20","endDate":"2026-03-22","reason":"Shutdown"}],
  "tasks":[{"id":"1","name":"Dig","startDate":"2026-03-02","endDate":"2026-03-06","actual":20,"plannedOverride":60},
           {"id":"2","name":"Pour","startDate":"2026-03-09","endDate":"2026-03-13","actual":0}]})";

// Empty texts become absent fields rather than present but empty ones. The fixed id r1 is what the
// snapshot entries below are linked to.
ProjectActionItem spdReport(const QString &title, const QString &reference, const QString &details) {
    ProjectActionItem report;
    report.id = QStringLiteral("r1");
    report.category = QStringLiteral("Site meeting report");
    report.title = title;
    report.reference = reference.isEmpty() ? std::nullopt : std::optional<QString>(reference);
    report.details = details.isEmpty() ? std::nullopt : std::optional<QString>(details);
    return report;
}

class TestSiteProgrammePdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty week column stands for no number found.
    void theWeekNumberComesFromTheReportsTexts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("week");
        // The leading zero goes, so 07 becomes 7, and the digits of the date behind it are not
        // mistaken for the week.
        QTest::newRow("title") << "Week 07 - 03/03/2026 - Progress meeting"
                               << ""
                               << "7";
        // With no week in the title the number is taken from an SN reference, again without its
        // zeros. The REF-1 row shows that other references with digits do not count.
        QTest::newRow("site note reference") << "Progress meeting"
                                             << "SN-004"
                                             << "4";
        QTest::newRow("neither") << "Progress meeting"
                                 << "REF-1"
                                 << "";
        QTest::newRow("no space after week") << "week7"
                                             << ""
                                             << "";
    }
    void theWeekNumberComesFromTheReportsTexts() {
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, week);
        const std::optional<QString> found = site::programmePdfWeekNumber(spdReport(title, reference, QString()));
        // A missing number is folded into the empty text so that it can be compared with the empty
        // rows above.
        QCOMPARE(found.value_or(QString()), week);
        if (title == QLatin1String("week7")) {
            // The site reports' own reader is looser.
            QCOMPARE(site::weekNumberFromText(title), std::optional<qint64>(7));
        }
        // Without a report there is no week, which is what a live print relies on.
        QVERIFY(!site::programmePdfWeekNumber(std::nullopt));
    }

    // The enum values travel as int, so the comparison is between plain numbers. Every row expects
    // a size or an orientation other than the capture's initial A4 landscape, so no row can pass
    // if the build never ran.
    void thePageComesFromTheDefaults_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<int>("printedSize");
        QTest::addColumn<int>("printedOrientation");
        // Surrounding spaces and letter case are ignored in the size.
        QTest::newRow("a1 with spaces") << " a1 "
                                        << "Landscape" << int(ProgrammePageSize::a1)
                                        << int(ProgrammePageOrientation::landscape);
        // A size that is not recognised falls back to A3, not to the A4 that the capture starts
        // with.
        QTest::newRow("letter") << "Letter"
                                << "Landscape" << int(ProgrammePageSize::a3)
                                << int(ProgrammePageOrientation::landscape);
        QTest::newRow("portrait in capitals")
            << "A4"
            << "PORTRAIT" << int(ProgrammePageSize::a4) << int(ProgrammePageOrientation::portrait);
    }
    void thePageComesFromTheDefaults() {
        QFETCH(QString, size);
        QFETCH(QString, orientation);
        QFETCH(int, printedSize);
        QFETCH(int, printedOrientation);
        auto capture = std::make_shared<PrintCapture>();
        capture->state = QString::fromUtf8(spdLive);
        capture->defaults.pageSize = size;
        capture->defaults.orientation = orientation;
        // No view, no edits and no preview: the page choice needs nothing beyond the defaults and
        // the state.
        async::waitForTask(printMobileProgrammeReport(spdServices(capture), nullptr, spdProject(), {}, false));
        QCOMPARE(int(capture->size), printedSize);
        QCOMPARE(int(capture->orientation), printedOrientation);
    }

    // The live programme with an edited row: the defaults' and project's values, the project's own
    // calendar, the file name and the log entry.
    void theLivePrintTakesTheEditsAndTheProjectsCalendar() {
        auto capture = std::make_shared<PrintCapture>();
        capture->state = QString::fromUtf8(spdLive);
        capture->defaults.subtitle = QStringLiteral("Site programme");
        capture->defaults.showTradeKey = false;
        // The edits are keyed by task id, so this raises task 1 from its stored 20 percent to 100.
        // The closing true asks for the preview, whose name is checked below.
        const std::optional<QByteArray> bytes = async::waitForTask(printMobileProgrammeReport(
            spdServices(capture), nullptr, spdProject(), QMap<QString, int>{{QStringLiteral("1"), 100}}, true));
        QVERIFY(bytes);
        // The task without an edit is still printed.
        QCOMPARE(capture->rows.size(), 2);
        QCOMPARE(capture->rows.first().progressPercentage, 100);
        // The status follows the edited percentage; the row is not just given a new number.
        QCOMPARE(capture->rows.first().status, QStringLiteral("complete"));
        QCOMPARE(capture->options.subtitle, std::optional<QString>(QStringLiteral("Site programme")));
        QVERIFY(!capture->options.showTradeKey);
        QCOMPARE(capture->options.siteManagerName, std::optional<QString>(QStringLiteral("Sam Site")));
        QCOMPARE(capture->options.startOnSiteDate, std::optional<QDate>(QDate(2026, 3, 2)));
        // No report was passed, so there is no week to print.
        QVERIFY(!capture->options.weekNumber);
        QCOMPARE(capture->options.workingWeekDays, 6);
        QVERIFY(capture->options.workBankHolidays);
        QCOMPARE(capture->options.extraWorkingDates, QList<QDate>{QDate(2026, 3, 8)});
        QCOMPARE(capture->options.nonWorkingPeriods.size(), 1);
        // The name is put in lower case and the run of space, ampersand and space becomes a single
        // hyphen: Unit 4 & 5 gives unit-4-5. The list comparison also shows that there was exactly
        // one preview.
        QCOMPARE(capture->previews, QStringList{QStringLiteral("unit-4-5-programme.pdf")});

        // Without a programme state the calendar is the default one.
        capture->state.reset();
        // The same capture is used again, so the options checked next are those of this second
        // print. The print still goes through without a state; it does not refuse.
        async::waitForTask(printMobileProgrammeReport(spdServices(capture), nullptr, spdProject(), {}, false));
        QCOMPARE(capture->options.workingWeekDays, 5);
        QVERIFY(!capture->options.workBankHolidays);
        QVERIFY(capture->options.nonWorkingPeriods.isEmpty());
    }

    // A report prints its snapshot with the live calendar; without one it says so over the view and
    // builds, previews and logs nothing.
    void aReportPrintsItsSnapshotOrNothing() {
        auto capture = std::make_shared<PrintCapture>();
        capture->state = QString::fromUtf8(spdLive);
        QWidget view;
        view.resize(390, 700);
        view.show();
        const ProjectActionItem report = spdReport(QStringLiteral("Week 07 - Progress meeting"), QString(), QString());
        // The preview is asked for here, so the empty preview list below comes from the missing
        // snapshot and not from a switched-off preview. The live state is present too, which shows
        // that live tasks are not used in place of a report's snapshot.
        const std::optional<QByteArray> none = async::waitForTask(
            printMobileProgrammeReport(spdServices(capture), &view, spdProject(), {}, true, report, std::nullopt));
        QVERIFY(!none);
        QCOMPARE(capture->builds, 0);
        QVERIFY(capture->previews.isEmpty());
        // Checked first because the next line reads the message's text through this pointer.
        QVERIFY(TransientMessage::current(&view));
        QCOMPARE(TransientMessage::current(&view)->text(),
                 QStringLiteral("No saved programme snapshot exists for this visit yet."));

        ProjectActionItem update;
        update.id = QStringLiteral("mobile-programme-1");
        // The frozen task has a name that the live state lacks, and there is one of it instead of
        // two, so the printed rows reveal where they came from.
        const QList<ProgrammeTask> frozen = site::programmeStateSnapshotTasks(
            spdProject(), QStringLiteral(R"({"tasks":[{"id":"9","name":"Frozen"}]})"), QDate(2026, 3, 1));
        // The entry carries the report's id, which ties this update's snapshot to that report, and
        // the week number 7.
        update.clientJournal = {site::programmeSnapshotJournalEntry(QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                                                                    report.id, frozen, std::nullopt, 7)};
        const std::optional<QByteArray> printed = async::waitForTask(
            printMobileProgrammeReport(spdServices(capture), &view, spdProject(), {}, false, report, update));
        QVERIFY(printed);
        // One row named Frozen: the tasks are the snapshot's, while the six working days below can
        // only be the live state's.
        QCOMPARE(capture->rows.size(), 1);
        QCOMPARE(capture->rows.first().taskName, QStringLiteral("Frozen"));
        QCOMPARE(capture->options.weekNumber, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(capture->options.workingWeekDays, 6);
        // This print was made with the preview off and the earlier one stopped before it, so the
        // shared list is still empty.
        QVERIFY(capture->previews.isEmpty());
    }

    // The report pack's "programme" option of the app's binding prints the visit's snapshot.
    void theReportPackPrintsTheVisitsProgramme() {
        testing::AppContainer container;
        auto notes = std::make_shared<SiteNotesPort>();
        // Every call gets a fresh capture and so untouched default titles. The temporary may go at
        // once, since the coroutine holds its own share.
        notes->reportDefaults = [](std::optional<QString>) { return spdDefaults(std::make_shared<PrintCapture>()); };
        const std::shared_ptr<ReportPackServices> services = containerReportPackServices(container, notes);
        ReportPackSubject subject;
        subject.project = spdProject();
        subject.visit = spdReport(QStringLiteral("Week 07 - Progress meeting"), QString(), QString());
        subject.visit.tags = {QStringLiteral("site-report")};
        // The snapshot is made from the live text, so the task name Dig can be looked for in the
        // finished PDF.
        const QList<ProgrammeTask> frozen =
            site::programmeStateSnapshotTasks(spdProject(), QString::fromUtf8(spdLive), QDate(2026, 3, 1));
        // Here the snapshot sits in the visit's own journal, so the entry names no report id. The
        // report tests above keep it in a separate update record instead.
        subject.visit.clientJournal = {
            site::programmeSnapshotJournalEntry(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), {}, frozen, {}, 7)};
        subject.records = {subject.visit};
        const QList<ReportPackOption> options =
            async::waitForTask(reportPackOptions(services, nullptr, subject, [] { return std::nullopt; }));
        const auto programme = std::find_if(options.cbegin(), options.cend(), [](const ReportPackOption &option) {
            return option.info.key == QLatin1String("programme");
        });
        // The iterator is dereferenced on the next line, so the option must have been found first.
        QVERIFY(programme != options.cend());
        QVERIFY(programme->info.enabled);
        // Options are only descriptions until their build is called. This runs the binding's own
        // print, whose bytes are read back below.
        const QByteArray bytes = async::waitForTask(programme->build({}));
        const QStringList pages = testing::pdfPageTexts(bytes);
        QVERIFY(!pages.isEmpty());
        // On failure the start of the page's text is printed, which tells a wrong heading from a
        // page that could not be read.
        QVERIFY2(pages.first().contains(QStringLiteral(" | Week 7")), qPrintable(pages.first().left(300)));
        QVERIFY(pages.first().contains(QStringLiteral("Dig")));
    }

    // The real print carries the week after the subtitle.
    void aRealPrintShowsTheWeek() {
        auto capture = std::make_shared<PrintCapture>();
        capture->state = QString::fromUtf8(spdLive);
        // The one test here that sends spdBuild to the real service; the other checks need just
        // the arguments.
        capture->realBuild = true;
        const ProjectActionItem report = spdReport(QStringLiteral("Week 07 - Progress meeting"), QString(), QString());
        ProjectActionItem update;
        update.id = QStringLiteral("mobile-programme-1");
        // The rows need dates and names for a real layout, so the snapshot is taken from the full
        // live text and not from a bare named task.
        const QList<ProgrammeTask> frozen =
            site::programmeStateSnapshotTasks(spdProject(), QString::fromUtf8(spdLive), QDate(2026, 3, 1));
        update.clientJournal = {
            site::programmeSnapshotJournalEntry(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), report.id, frozen, {}, 7)};
        const std::optional<QByteArray> bytes = async::waitForTask(
            printMobileProgrammeReport(spdServices(capture), nullptr, spdProject(), {}, false, report, update));
        QVERIFY(bytes);
        const QStringList pages = testing::pdfPageTexts(*bytes);
        QVERIFY(!pages.isEmpty());
        // The report's title says Week 07, but the page must show the number without its zero,
        // behind the separator.
        QVERIFY2(pages.first().contains(QStringLiteral(" | Week 7")), qPrintable(pages.first().left(300)));
    }
};

} // namespace siteprogrammepdftest

using siteprogrammepdftest::TestSiteProgrammePdf;

} // namespace

// One test shows a QWidget, so this file uses the main macro that is not the GUI-less one. The
// class is declared with Q_OBJECT in a source file, which is why the generated moc file is
// included after it.
PELLORIN_TEST_MAIN(TestSiteProgrammePdf)
#include "test_site_programme_pdf.moc"
