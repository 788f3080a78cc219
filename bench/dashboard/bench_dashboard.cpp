// The dashboard's figures over a 500-project portfolio already fetched: each project with 150
// records, a 300-task programme document, 10 delays, 20 site visits and 20 issued reports, and a
// commercial document with variations and CVR records. Targets: the project-control summary, totals
// and every figure the panels read from the loaded rows under 200 ms; the commercial portfolio summary with its
// reporting-period rows under 100 ms; decoding the copies of 500 projects and 2,000 tenders under
// 50 ms.

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/dashboard_copies.h"
#include "features/dashboard/domain/feature_rows.h"
#include "features/dashboard/domain/programme_state_tasks.h"
#include "features/dashboard/domain/reporting_period_rows.h"
#include "features/site/domain/site_projects.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;

namespace {

// Builds a whole portfolio in memory and times what the dashboard does with it: summing rows,
// parsing programme documents, making commercial summaries with period rows, and decoding stored
// copies. benchProjects and fetched each build their data once, on first use, and hand out
// references, so the benchmarks share one fixture and must not change it. Programmes are kept both
// as JSON text and as parsed tasks, which lets parsing and summing be timed apart. Each benchmark
// reports a result as a counter, so a change in the figures shows up beside a change in time.
constexpr int projectCount = 500;
constexpr int tenderCount = 2000;

// QJsonDocument holds only an array or an object, so the value is sorted into one of the two. A
// plain string or number would come out as an empty object, because toObject gives that for other
// types.
QString compactText(const QJsonValue &value) {
    return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

Project benchProject(int i) {
    Project project;
    project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Project %1").arg(i);
    project.jobNumber = QStringLiteral("J-%1").arg(i);
    project.clientName = QStringLiteral("Client %1").arg(i % 40);
    project.status = allProjectStatuses[std::size_t(i % 5)];
    project.projectStartDate = QDate(2025, 1, 1).addDays(i % 300);
    // Reads the start date set just above, so the order matters. Project 0 starts on 1 January
    // 2025 and hands over 200 days later, on 20 July.
    project.proposedHandoverDate = project.projectStartDate->addDays(200 + i % 200);
    // Ranges from 2 May to 30 June 2026, on both sides of the 10 June 2026 that
    // projectControlFigures takes as now.
    project.defectsEndDate = QDate(2026, 6, 1).addDays(i % 60 - 30);
    project.contractValue = 250000 + i * 1000;
    return project;
}

QString programmeText(int project) {
    QJsonArray tasks;
    for (int i = 0; i < 300; ++i) {
        // Starts spread over 300 days from 5 January 2026 and shift by one day per project, so at
        // 10 June some tasks are over, some are running and some have yet to start. Task 0 of
        // project 3 starts on 8 January.
        const QDate start = QDate(2026, 1, 5).addDays((i * 3 + project) % 300);
        // Progress runs through the whole range 0 to 100, because 7 and 101 share no factor: task
        // 14 has 98, task 15 has 4. The colour is too large for a signed 32-bit int and is written
        // as a double, which holds it exactly.
        tasks.append(QJsonObject{{"id", i + 1},
                                 {"name", QStringLiteral("Activity %1").arg(i)},
                                 {"type", i % 30 == 0 ? "summary" : "task"},
                                 {"trade", QStringLiteral("Trade %1").arg(i % 25)},
                                 {"actual", (i * 7) % 101},
                                 {"critical", i % 11 == 0},
                                 {"color", 4281908728.0},
                                 {"startDate", start.toString(Qt::ISODate)},
                                 {"endDate", start.addDays(10 + i % 30).toString(Qt::ISODate)}});
    }
    return compactText(QJsonObject{{"workingWeekDays", 5}, {"tasks", tasks}});
}

QList<ProjectActionItem> benchRecords(const QString &projectId) {
    static const char *categories[] = {
        "Action", "RFI", "Snag", "Daily site diary", "Site survey", "H&S", "Site meeting report", "Site note"};
    QList<ProjectActionItem> records;
    for (int i = 0; i < 150; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("%1-r%2").arg(projectId).arg(i);
        record.projectId = projectId;
        record.category = QString::fromLatin1(categories[i % 8]);
        record.title = QStringLiteral("Record %1 about the east elevation").arg(i);
        record.reference = QStringLiteral("REF-%1").arg(i);
        record.status = i % 4 == 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
        // Due dates run from 1 May to 29 June 2026 at 09:00 local time, so at 10 June part of the
        // records are past due and part are not.
        record.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 5, 1).addDays(i % 60), QTime(9, 0)));
        // The tag follows its own cycle, apart from the category. Record 9 is an RFI and still has
        // the snag-list tag, so code that looks for snags by category and by tag meets both cases.
        if (i % 9 == 0) {
            record.tags = {QStringLiteral("snag-list")};
        }
        records << record;
    }
    return records;
}

QString commercialText(int project) {
    QJsonArray variations;
    for (int i = 0; i < 60; ++i) {
        // Amounts are text with a thousands separator, so reading them means parsing, not just
        // taking a number. Each variation nets 2,500.00 - 125.25 = 2,374.75, and 40 of the 60 are
        // approved.
        variations.append(QJsonObject{{"id", i},
                                      {"description", QStringLiteral("Variation %1").arg(i)},
                                      {"status", i % 3 ? "Approved" : "Submitted"},
                                      {"add", "2,500.00"},
                                      {"omit", "125.25"}});
    }
    QJsonArray valuations;
    for (int i = 0; i < 12; ++i) {
        // Monthly dates from 28 January to 28 December 2026. Day 28 exists in every month, so
        // addMonths never has to shorten a date, and each month holds exactly one valuation.
        valuations.append(
            QJsonObject{{"date", QDate(2026, 1, 28).addMonths(i).toString(Qt::ISODate)}, {"value", "45,000.00"}});
    }
    QJsonArray lines;
    for (int i = 0; i < 40; ++i) {
        // The CVR amounts are JSON numbers, unlike the text amounts of variations and valuations
        // above, so both forms occur in one document. The two sections get 20 lines each.
        lines.append(QJsonObject{{"section", i % 2 ? "Preliminaries" : "Groundworks"},
                                 {"committed_cost", 1000 + i},
                                 {"actual_cost", 500 + i},
                                 {"forecast_to_complete", 300}});
    }
    const QJsonArray records{QJsonObject{{"updated_at", "2026-05-01T09:00:00Z"}, {"lines", lines}}};
    return compactText(QJsonObject{{"project_id", QStringLiteral("p-%1").arg(project)},
                                   {"variations", variations},
                                   {"valuations", valuations},
                                   {"cvr_records", records}});
}

// Built on the first call and kept until the program ends, so references into the list stay valid.
// The position in the list is the number i that the project was made from.
const QList<Project> &benchProjects() {
    static const QList<Project> projects = [] {
        QList<Project> list;
        for (int i = 0; i < projectCount; ++i) {
            list << benchProject(i);
        }
        return list;
    }();
    return projects;
}

// What the loader holds once every read has answered: the rows' fetched parts and the documents.
struct FetchedPortfolio {
    QList<dashboard::DashboardFeatureProjectRow> rows;
    // Both maps hold JSON text under the project id, while rows keep the order of benchProjects.
    QHash<QString, QString> programmes;
    QHash<QString, QString> commercial;
};

// The first benchmark to call this pays for building 75,000 records and 150,000 tasks, and does so
// before its timed loop. Inside the lambda, the name fetched means the local portfolio and not
// this function.
const FetchedPortfolio &fetched() {
    static const FetchedPortfolio portfolio = [] {
        FetchedPortfolio fetched;
        for (int i = 0; i < projectCount; ++i) {
            const Project &project = benchProjects().at(i);
            dashboard::DashboardFeatureProjectRow row;
            row.project = project;
            row.records = benchRecords(project.id);
            for (int d = 0; d < 10; ++d) {
                // Delays 0, 3, 6 and 9 are resolved, which leaves six open for each project.
                row.delays << reports::DelayLog::fromJson(
                    {{"id", QStringLiteral("d%1").arg(d)}, {"status", d % 3 ? "Open" : "Resolved"}});
            }
            for (int v = 0; v < 20; ++v) {
                SiteVisit visit;
                visit.jobId = project.id;
                // Every fourth visit reports an issue, five of the 20; the others leave the text
                // empty.
                visit.risksIssues = v % 4 ? QString() : QStringLiteral("Scaffold tie missing");
                row.visits << visit;
            }
            for (int r = 0; r < 20; ++r) {
                row.reports << dashboard::DashboardReportExportRow{QStringLiteral("e%1").arg(r), {}};
            }
            // The text has to be stored first, because the next line reads it back to get the
            // row's tasks.
            fetched.programmes.insert(project.id, programmeText(i));
            row.tasks = dashboard::tasksFromState(project, fetched.programmes.value(project.id));
            fetched.rows << row;
            fetched.commercial.insert(project.id, commercialText(i));
        }
        return fetched;
    }();
    return portfolio;
}

// The rows as loaded (programme rows already read), summed, stored, and every figure the panels
// read: the totals many times over, and per project the counts and percentages of the breakdowns.
void projectControlFigures(benchmark::State &state) {
    const FetchedPortfolio &portfolio = fetched();
    // A fixed moment, not the clock, so overdue counts and planned progress are the same whenever
    // the benchmark runs.
    const QDateTime now(QDate(2026, 6, 10), QTime(12, 0));
    qint64 checksum = 0;
    // The row list is built from iterators, which copies each row. A plain copy of the QList would
    // only share storage with the fixture. The copying is part of the time.
    for (auto _ : state) {
        // Copies start without the records' kinds, as freshly loaded rows do.
        const dashboard::DashboardFeatureSummary summary(
            QList<dashboard::DashboardFeatureProjectRow>(portfolio.rows.cbegin(), portfolio.rows.cend()));
        const dashboard::DashboardFeatureTotals totals = summary.figures(now);
        const QString stored = totals.toJsonText();
        // A plain assignment, so the sum starts afresh on each pass and the counter doesn't grow
        // with the number of passes.
        checksum = totals.openActions + totals.plannedProgress + stored.size();
        const QDate today = now.date();
        for (const dashboard::DashboardFeatureProjectRow &row : summary.rows()) {
            // Due dates are checked against the day, planned progress against the exact moment.
            // Adding every result to the checksum means none of these calls can be dropped as
            // unused.
            checksum += row.openActions() + row.overdueActions(today) + row.rfiItems() + row.openEventRecords() +
                        row.siteReportCount() + row.dailyDiaryRecords() + row.siteSurveyRecords() +
                        row.healthSafetyRecords() + row.outstandingSnags() + row.overdueSnags(today) +
                        row.overdueProgrammeTasks(today) + row.plannedProgress(now) + row.actualProgress();
        }
        // Asks for the totals 50 more times with the same moment, as several panels would. If
        // figures did the full sum on each call, the 500 rows would be gone through 50 times more.
        for (int read = 0; read < 50; ++read) {
            checksum += summary.figures(now).liveProgrammeTasks;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = double(checksum);
}

// Reading the 500 programme state documents into programme rows, which the loader does before the
// figures (no target of its own).
void programmeDocuments(benchmark::State &state) {
    const FetchedPortfolio &portfolio = fetched();
    qsizetype tasks = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter gives the tasks of one reading of the portfolio.
        tasks = 0;
        for (const Project &project : benchProjects()) {
            tasks += dashboard::tasksFromState(project, portfolio.programmes.value(project.id)).size();
        }
        benchmark::DoNotOptimize(tasks);
    }
    state.counters["tasks"] = double(tasks);
}

// The portfolio summary from the documents' texts, each project's period row for March and the
// period's CVR lines.
void commercialPortfolioWithPeriodRows(benchmark::State &state) {
    const FetchedPortfolio &portfolio = fetched();
    const dashboard::DashboardReportingPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    double total = 0;
    for (auto _ : state) {
        const dashboard::CommercialPortfolioSummary summary =
            dashboard::portfolioFromDocuments(benchProjects(), portfolio.commercial);
        QList<dashboard::PeriodCommercialRow> rows;
        rows.reserve(summary.summaries.size());
        for (qsizetype i = 0; i < summary.summaries.size(); ++i) {
            // Project and summary are paired by position, so this relies on portfolioFromDocuments
            // giving one summary per project in the order of the list it was handed.
            rows << dashboard::periodCommercialRow(benchProjects().at(i), summary.summaries.at(i), march);
        }
        const QList<dashboard::PeriodCvrSectionTotal> sections = dashboard::periodCvrSections(rows);
        // first() must not be called on an empty list, hence the check. The counter named contract
        // therefore holds the contract sum plus the forecast of the first section, if there is
        // one.
        total = summary.contractSum() + (sections.isEmpty() ? 0 : sections.first().forecast);
        benchmark::DoNotOptimize(total);
    }
    state.counters["contract"] = total;
}

// The offline copies a start reads: the project list and the tender list.
void decodeCopies(benchmark::State &state) {
    // Both texts are made before the loop by the encoders that match the decoders under test, so
    // only decoding is timed and a change of format needs no new test data.
    const QString projectsText = site::encodeSiteProjectCopy(benchProjects());
    QList<PreconstructionTenderSummary> tenders;
    for (int i = 0; i < tenderCount; ++i) {
        PreconstructionTenderSummary tender;
        tender.id = QStringLiteral("t-%1").arg(i);
        tender.name = QStringLiteral("Tender %1").arg(i);
        tender.client = QStringLiteral("Client %1").arg(i % 90);
        tender.value = 100000 + i;
        tender.status = QStringLiteral("estimating");
        tender.returnDate = QDateTime(QDate(2026, 7, 1).addDays(i % 90), QTime(12, 0), Qt::UTC);
        tender.opportunityId = QStringLiteral("l-%1").arg(i);
        tenders << tender;
    }
    const QString tendersText = dashboard::encodeTenders(tenders);
    qsizetype read = 0;
    for (auto _ : state) {
        // The arrow assumes that both texts decode, so encoder and decoder have to agree on the
        // format. If no item is lost, the sum is 500 + 2,000 = 2,500.
        read = site::decodeSiteProjectCopy(projectsText)->size() + dashboard::decodeTenders(tendersText)->size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["items"] = double(read);
}

} // namespace

// A fixed number of passes keeps the library from calling the function again and again to find a
// suitable count, which keeps the run short for passes this heavy.
BENCHMARK(projectControlFigures)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(programmeDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(commercialPortfolioWithPeriodRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(decodeCopies)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv) {
    // No widgets are used, so the core application object is enough. It is created before the
    // benchmarks run and outlives them. Initialize then takes the library's own flags out of argv,
    // which has to happen before any benchmark is chosen and run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
