// The company planning PDFs at scale, each built whole as the pages build it (layout, then writing
// on the worker): a master programme of 400 projects with 6 resource columns (80 pages), target
// under 2 s; a Team Plan of 40 projects of 25 people and 120 people to review, target under 1.5 s.
// Run with QT_QPA_PLATFORM=offscreen.

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "model/programme/data/print/company_planning_pdf_service.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

// Generates two planning documents and times MasterProgrammePdfService building each into PDF
// bytes. Every pass starts the service's task, blocks until it ends and counts the pages, so the
// count belongs to the measured time and also shows how large the document came out. The data is
// made before the loop and hangs on one fixed Monday, so it is the same on every run.
const QDate benchWindow(2026, 3, 2);

QList<MasterProgrammePdfRow> benchProgrammeRows(int count, const QStringList &columns) {
    QList<MasterProgrammePdfRow> rows;
    for (int i = 0; i < count; ++i) {
        MasterProgrammePdfRow row;
        row.projectName = QStringLiteral("Project %1 – Riverside School extension").arg(i + 1);
        row.jobNumber = QStringLiteral("J-%1").arg(1000 + i);
        row.poStatus = QStringLiteral("PO Received");
        row.accountManager = QStringLiteral("Alma Reyes");
        row.projectManager = QStringLiteral("Pete Marsh");
        row.quantitySurveyor = QStringLiteral("Quinn Hale");
        // Starts run from 20 days before the window to 49 after it, and lengths from 30 to 119
        // days. Even the shortest length leaves room for the second cover period, which begins on
        // day 21.
        row.startDate = benchWindow.addDays(i % 70 - 20);
        row.completionDate = row.startDate.addDays(30 + i % 90);
        row.coverPeriods = {{QStringLiteral("Manager %1").arg(i % 9), row.startDate, row.startDate.addDays(20)}};
        // Every fourth project gets a second manager up to its completion; in the others the days
        // after day 20 have no cover.
        if (i % 4 == 0) {
            row.coverPeriods.append(
                {QStringLiteral("Manager %1").arg((i + 1) % 9), row.startDate.addDays(21), row.completionDate});
        }
        row.plannedPercent = i % 100;
        row.actualPercent = (i * 7) % 100;
        // Values are keyed by column name, so the rows and the service must be given the same
        // list.
        for (const QString &column : columns) {
            row.resourceValues.insert(column, QStringLiteral("Value %1").arg(i % 5));
        }
        rows << row;
    }
    return rows;
}

TeamSheetPdfDocument benchTeamPlan(int projects, int people, int unplaced) {
    TeamSheetPdfDocument document;
    document.companyName = QStringLiteral("Acme Build");
    document.dayHours = QStringLiteral("07:30-17:00");
    document.nightHours = QStringLiteral("20:00-06:00");
    document.weekStart = benchWindow;
    for (int p = 0; p < projects; ++p) {
        TeamSheetPdfProject project;
        project.projectName = QStringLiteral("Project %1").arg(p + 1);
        project.jobNumber = QStringLiteral("J-%1").arg(p);
        project.siteAddress = QStringLiteral("%1 High Street").arg(p + 1);
        project.siteManagers << TeamSheetPdfOperative{
            QStringLiteral("Manager %1").arg(p), QStringLiteral("Site Manager"), TeamSheetDaySet::weekdays(), {}, {}};
        // Counts from 1 because the site manager is one of the people: 25 gives 24 operatives. Of
        // these, 5, 10, 15 and 20 get a filled fourth field and 7, 14 and 21 a filled fifth.
        for (int i = 1; i < people; ++i) {
            project.operatives << TeamSheetPdfOperative{QStringLiteral("Operative %1-%2").arg(p).arg(i),
                                                        QStringLiteral("Joiner"), TeamSheetDaySet::weekdays(),
                                                        i % 5 == 0 ? TeamSheetDaySet{1, 2} : TeamSheetDaySet{},
                                                        i % 7 == 0 ? QMap<int, int>{{2, 2}} : QMap<int, int>{}};
        }
        document.projects << project;
    }
    for (int i = 0; i < unplaced; ++i) {
        TeamSheetPdfUnplaced person;
        person.name = QStringLiteral("Available %1").arg(i);
        person.daysToPlace = {1, 2};
        // Training goes to every third person and leave to every fourth, so persons 0, 12 and 24
        // have both. Day 6, day 4 and the days to place are all different, so no day is claimed
        // twice.
        person.trainingDays = i % 3 == 0 ? TeamSheetDaySet{6} : TeamSheetDaySet{};
        person.leaveDays = i % 4 == 0 ? TeamSheetDaySet{4} : TeamSheetDaySet{};
        document.unplaced << person;
    }
    return document;
}

void masterProgrammePdf(benchmark::State &state) {
    QStringList columns;
    for (int i = 0; i < 6; ++i) {
        columns << QStringLiteral("Column %1").arg(i + 1);
    }
    const QList<MasterProgrammePdfRow> rows = benchProgrammeRows(int(state.range(0)), columns);
    const MasterProgrammePdfService service;
    int pages = 0;
    for (auto _ : state) {
        const QByteArray bytes = async::waitForTask(
            service.buildMasterProgramme(std::nullopt, QStringLiteral("Acme Build"), columns, rows, benchWindow));
        pages = pellorin::bench::pdfPageCount(bytes);
    }
    state.counters["pages"] = pages;
}

void teamPlanPdf(benchmark::State &state) {
    const TeamSheetPdfDocument document = benchTeamPlan(40, 25, 120);
    const MasterProgrammePdfService service;
    int pages = 0;
    for (auto _ : state) {
        const QByteArray bytes = async::waitForTask(service.buildTeamSheet(document));
        pages = pellorin::bench::pdfPageCount(bytes);
    }
    state.counters["pages"] = pages;
}

} // namespace

// Arg gives the number of projects; the team plan has its sizes written in its function.
BENCHMARK(masterProgrammePdf)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(teamPlanPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    // The wait for the theme is handed to the runner as a callback, as main itself has created no
    // Qt application at this point.
    return pellorin::bench::runGuiBenchmarks(argc, argv, [] { async::waitForTask(pellorinPdfTheme()); });
}
