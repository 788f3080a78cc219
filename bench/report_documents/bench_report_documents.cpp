// The close-out review of a large project (3,000 records, 500 variations, 1,500 programme rows and
// 400 site visits; target at least 40 pages a second) and a two-year weather report (730 days;
// target at least 60 pages a second), each laid out and written whole; and the Project Evidence
// Report of a multi-year project (3,000 records, 2,000 programme tasks, 1,500 weather days and 400
// log entries, every section; targets: built in under 8 s on the worker, no UI event loop stall over
// 50 ms meanwhile). Run with QT_QPA_PLATFORM=offscreen (the default here).

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "features/reports/data/evidence_report_pdf_service.h"
#include "features/reports/data/lessons_learned_pdf_service.h"
#include "features/reports/data/weather_report_pdf_service.h"
#include "pdfkit/pdfkit.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>

using namespace pellorin;

namespace {

// Passed in as the report's time instead of the clock, so that the documents get the same input on
// every run.
const QDateTime benchReportTime(QDate(2026, 6, 17), QTime(12, 0));

// The id must stay equal to the "p1" written into the rows of both large data sets. The forecast
// handover is 14 days after the proposed one, in line with the two weeks in the delay note.
Project benchProject() {
    Project p;
    p.id = "p1";
    p.projectName = "Riverside Campus";
    p.jobNumber = "J-2041";
    p.clientName = "Northshire Council";
    p.siteAddress = "1 River Lane, Leeds";
    p.projectStartDate = QDate(2024, 9, 2);
    p.proposedHandoverDate = QDate(2026, 5, 29);
    p.forecastHandoverDate = QDate(2026, 6, 12);
    p.delayNotes = "Steel frame delivery slipped two weeks.";
    return p;
}

reports::LessonsLearnedInputs largeProject() {
    reports::LessonsLearnedInputs in;
    const QStringList kinds{"RFI", "Action", "Snag", "Daily site diary", "Site note"};
    const QStringList parties{"Client", "Design team", "Supplier", "Site", "TBC / under review"};
    const QDateTime start(QDate(2024, 9, 2), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 3000; ++i) {
        ProjectActionItem r;
        r.id = QString::number(i);
        r.projectId = "p1";
        r.reference = QStringLiteral("R-%1").arg(i, 4, 10, QChar('0'));
        r.category = kinds.at(i % kinds.size());
        r.title = QStringLiteral("Record %1 about the east stair core and its finishes").arg(i);
        r.ownerName = QStringLiteral("Owner %1").arg(i % 20);
        // Kinds and parties both have five entries and share the index, so they move together: an
        // RFI is always the Client's and a Snag always the Supplier's. Changing the length of one
        // list would mix them.
        r.riskAllocation = parties.at(i % parties.size());
        // The remainder puts five records on each of 600 days. Record 603 is raised on day 3 and,
        // being divisible by 3, closed on day 8.
        r.raisedAt = Instant::fromDateTime(start.addDays(i % 600));
        if (i % 3 == 0) {
            r.closedAt = Instant::fromDateTime(start.addDays(i % 600 + 5));
            r.status = "Closed";
        }
        in.records << r;
    }
    for (int i = 0; i < 500; ++i) {
        VariationLog v;
        v.projectId = "p1";
        v.title = QStringLiteral("Variation %1").arg(i);
        v.reference = QStringLiteral("V-%1").arg(i);
        // Points at a record that exists: the highest is 499 * 5 = 2,495, under 3,000. The number
        // is padded to four digits as in the records' own references, so variation 7 gives R-0035.
        // A change to one format must be made to both.
        v.sourceReference = QStringLiteral("R-%1").arg(i * 5, 4, 10, QChar('0'));
        v.submittedDate = start.addDays(i + 10);
        v.approvalDate = start.addDays(i + 30);
        v.submittedAddValue = 1000 + i;
        in.variations << v;
    }
    for (int i = 0; i < 1500; ++i) {
        ProgrammeTask t;
        t.id = QString::number(i);
        t.projectId = "p1";
        t.taskName = QStringLiteral("Activity %1").arg(i);
        const QDate begins = QDate(2024, 9, 2).addDays(i % 500);
        t.startDate = begins;
        t.endDate = begins.addDays(20);
        t.plannedProgressPercentage = i % 100;
        // Multiplying by 7 makes progress run out of step with the plan, so there are tasks ahead
        // and behind: task 10 has 70 against 10 planned, task 15 has 5 against 15.
        t.progressPercentage = (i * 7) % 100;
        in.programmeRows << t;
    }
    for (int i = 0; i < 400; ++i) {
        SiteVisit v;
        v.jobId = "p1";
        v.visitDate = start.addDays(i);
        v.notes = QStringLiteral("Walked the site with the site manager; scaffolding adapted on the north elevation.");
        v.photos = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        in.siteVisits << v;
    }
    for (int i = 0; i < 60; ++i) {
        reports::DelayLog d;
        d.id = QString::number(i);
        d.projectId = "p1";
        d.issue = QStringLiteral("Delay %1").arg(i);
        d.responsibleParty = parties.at(i % parties.size());
        // One delay a week, the last of them 413 days after the start.
        d.createdAt = start.addDays(i * 7);
        in.delays << d;
    }
    return in;
}

void closeOutReviewPdf(benchmark::State &state) {
    // Finished before the loop, so that waiting for the theme is not part of the page rate.
    async::waitForTask(pellorinPdfTheme());
    // Each row carries "p1", site visits in jobId, the others in projectId. A row added with
    // another id would not belong to the project asked for here. The selection is made before
    // timing.
    const reports::LessonsLearnedInputs inputs = largeProject().keptFor("p1");
    const Project project = benchProject();
    const ProgrammeTitleDefaults defaults;
    int pages = 0;
    for (auto _ : state) {
        // Building the document and writing it are both timed, and so is the page count that
        // follows.
        const QByteArray pdf =
            pdfkit::renderPdf(reports::LessonsLearnedPdfService::document(defaults, project, inputs, benchReportTime));
        pages = bench::pdfPageCount(pdf);
    }
    state.counters["pages"] = pages;
    // The library divides a rate by the time of all iterations, so the pages of one document are
    // multiplied by their number: 3 runs of 400 pages in 24 seconds give 50 pages a second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void twoYearWeatherReportPdf(benchmark::State &state) {
    async::waitForTask(pellorinPdfTheme());
    reports::WeatherReportRequest request;
    request.from = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    request.to = QDateTime(QDate(2026, 5, 31), QTime(0, 0));
    request.thresholds = reports::WeatherThresholds{3, 5, 23};
    // Both end dates are included. From 1 June 2024 to 31 May 2026 there is no 29 February, which
    // makes exactly 730 days.
    for (QDate d = request.from.date(); d <= request.to.date(); d = d.addDays(1)) {
        reports::ProjectWeatherDay w;
        w.id = d.toString(Qt::ISODate);
        w.projectId = "p1";
        w.weatherDate = QDateTime(d, QTime(0, 0));
        // Gives 0.0 to 11.9 mm in tenths, from the day of the month alone: day 3 is 111 % 120, so
        // 11.1 mm, and day 13 is 481 % 120, so 0.1 mm.
        w.rainfallMm = (d.day() * 37 % 120) / 10.0;
        // November to March get lows of -2 to 3, the other months 8 to 12. The high below reads
        // this value back, so the low has to be set first.
        w.temperatureMinC = d.month() < 4 || d.month() > 10 ? -2 + d.day() % 6 : 8 + d.day() % 5;
        w.temperatureMaxC = *w.temperatureMinC + 7;
        w.windSpeedMph = 5 + d.day() % 15;
        // Stays above the wind speed on each day of the month; the gap is smallest, 2 mph, from
        // day 20 to day 29.
        w.windGustMph = 12 + d.day() % 20;
        // Not tied to the rainfall figure: day 3 has 11.1 mm and still reads as partially cloudy,
        // while days 9, 18 and 27 read as rain.
        w.conditions = d.day() % 9 == 0 ? QStringLiteral("Rain, Overcast") : QStringLiteral("Partially cloudy");
        w.stationName = QStringLiteral("Leeds Bradford");
        request.days << w;
    }
    const Project project = benchProject();
    const ProgrammeTitleDefaults defaults;
    int pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = pdfkit::renderPdf(
            reports::WeatherReportPdfService::document(request, defaults, project, QDate(2026, 6, 1)));
        pages = bench::pdfPageCount(pdf);
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

reports::EvidenceReportInputs largeEvidenceReport() {
    reports::EvidenceReportInputs in;
    in.project = benchProject();
    // Moves the start back to 1 March 2022, the day from which the rows below are counted. The
    // forecast handover and delay note stay as benchProject set them.
    in.project.projectStartDate = QDate(2022, 3, 1);
    in.project.proposedHandoverDate = QDate(2026, 5, 29);
    in.titleDefaults.companyName = QStringLiteral("Northshire Build Ltd");
    in.options.sections = reports::evidence_report_data::allKeys();
    const QStringList kinds{"RFI", "Action", "Snag", "Daily site diary", "Variation", "Early warning"};
    const QDateTime start(QDate(2022, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 3000; ++i) {
        ProjectActionItem r;
        r.id = QString::number(i);
        r.projectId = "p1";
        r.reference = QStringLiteral("R-%1").arg(i, 4, 10, QChar('0'));
        r.category = kinds.at(i % kinds.size());
        r.title = QStringLiteral("Record %1 about the east stair core and its finishes").arg(i);
        r.details = QStringLiteral("Checked on site with the site manager; the detail is to be confirmed by the "
                                   "design team before the next pour.");
        r.ownerName = QStringLiteral("Owner %1").arg(i % 20);
        // Spreads 3,000 records over 1,400 days, three a day for the first 200 days and two after
        // that. The closed ones close on day 9 against a due date on day 7, so each is two days
        // late.
        r.raisedAt = Instant::fromDateTime(start.addDays(i % 1400));
        r.dueAt = Instant::fromDateTime(start.addDays(i % 1400 + 7));
        // With six kinds, an index divisible by 3 is always an RFI or a Daily site diary. All
        // records of these two kinds are closed, and none of the other four.
        if (i % 3 == 0) {
            r.closedAt = Instant::fromDateTime(start.addDays(i % 1400 + 9));
            r.status = "Closed";
        }
        if (i % 4 == 0) {
            r.photoUrls = {QStringLiteral("a.jpg")};
        }
        in.records << r;
    }
    for (int i = 0; i < 2000; ++i) {
        ProgrammeTask t;
        t.id = QString::number(i);
        t.projectId = "p1";
        t.taskName = QStringLiteral("Activity %1").arg(i);
        // Integer division makes 20 blocks of 100 tasks. The order is kept as a number too, since
        // by text Block 10 would come before Block 2.
        t.summarySection = QStringLiteral("Block %1").arg(i / 100);
        t.sectionOrder = i / 100;
        const QDate begins = QDate(2022, 3, 1).addDays(i % 1400);
        t.startDate = begins;
        // Ends up to four days after its baseline. Task 1,403 begins on day 3 and runs 23 days
        // against 20 planned.
        t.endDate = begins.addDays(20 + i % 5);
        t.baselineStartDate = begins;
        t.baselineEndDate = begins.addDays(20);
        t.progressPercentage = (i * 7) % 100;
        in.programmeTasks << t;
    }
    for (int i = 0; i < 1500; ++i) {
        reports::ProjectWeatherDay w;
        w.id = QString::number(i);
        w.projectId = "p1";
        const QDate d = QDate(2022, 3, 1).addDays(i);
        w.weatherDate = QDateTime(d, QTime(0, 0));
        // The same day-of-month formulas as in the two-year report, but the gust and station name
        // are left unset here.
        w.rainfallMm = (d.day() * 37 % 120) / 10.0;
        w.temperatureMinC = d.month() < 4 || d.month() > 10 ? -2 + d.day() % 6 : 8 + d.day() % 5;
        w.temperatureMaxC = *w.temperatureMinC + 7;
        w.windSpeedMph = 5 + d.day() % 15;
        w.conditions = d.day() % 9 == 0 ? QStringLiteral("Rain, Overcast") : QStringLiteral("Partially cloudy");
        in.weatherDays << w;
    }
    for (int i = 0; i < 400; ++i) {
        ReportExportLogEntry e;
        e.id = QStringLiteral("pdf-%1").arg(i);
        e.projectId = "p1";
        e.reportType = i % 2 ? QStringLiteral("Progress Report") : QStringLiteral("Weather Report");
        e.title = e.reportType;
        // Each reference comes back ten times. As 40 is even, a reference keeps one report type:
        // REF-1 is always a Progress Report.
        e.reference = QStringLiteral("REF-%1").arg(i % 40);
        e.fileName = QStringLiteral("report-%1.pdf").arg(i);
        e.fileSizeBytes = 200000 + i;
        e.generatedAt = Instant::fromDateTime(start.addDays(i * 3));
        in.reportExportLog << e;
    }
    return in;
}

// Built as the app builds it, on the worker, while a UI timer measures the longest gap between its
// ticks.
void evidenceReportPdf(benchmark::State &state) {
    async::waitForTask(pellorinPdfTheme());
    const reports::EvidenceReportInputs inputs = largeEvidenceReport();
    int pages = 0;
    // Declared outside the loop, so it keeps the worst gap of all iterations.
    qint64 longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(5);
        // A timeout is delivered only when this thread's event loop turns, so work that holds the
        // thread delays the next tick. Ticks at 5, 10 and 62 ms record a gap of 52. An idle thread
        // still shows about the 5 ms interval, not zero.
        QObject::connect(&ticks, &QTimer::timeout,
                         [&sinceTick, &longestStall] { longestStall = std::max(longestStall, sinceTick.restart()); });
        // Must start before the timer, because the first tick already reads the time elapsed since
        // this point.
        sinceTick.start();
        ticks.start();
        const QByteArray pdf = async::waitForTask(reports::EvidenceReportPdfService::build(inputs, benchReportTime));
        // Stopped before the pages are counted, so that counting on this thread cannot appear as a
        // stall.
        ticks.stop();
        pages = bench::pdfPageCount(pdf);
    }
    state.counters["pages"] = pages;
    state.counters["longest_ui_stall_ms"] = double(longestStall);
}

} // namespace

BENCHMARK(closeOutReviewPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(twoYearWeatherReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
// Wall-clock time is needed because the build runs on a worker; by default the library goes by the
// CPU time of the benchmark's own thread, which would miss that work.
BENCHMARK(evidenceReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
