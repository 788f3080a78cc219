// The CVR workbook of a large period: 800 lines with 6,000 dated cost entries, 300 budget transfers,
// a 40-role labour model with 5,000 actual entries, and a company logo. Targets: under 300 ms per
// workbook and under 100 MB peak resident memory (the "peak_rss_mb" counter).

#include "features/cvr/data/cvr_xlsx.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

#include <sys/resource.h>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Times buildCvrXlsx on one large input that is put together before the timed loop, so only the
// making of the workbook counts towards the time. benchData fills the cost record first, then the
// labour model, which is filed under the record's statement id, and last the logo. All values come
// from loop indexes and fixed dates, so every run gets the same input. The logo is a single-colour
// image encoded to PNG in memory, which spares the benchmark a file on disk. Workbook size and
// peak memory are reported as counters once the loop has ended.
QByteArray benchLogo() {
    QImage image(600, 120, QImage::Format_ARGB32);
    image.fill(QColor(11, 22, 53));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Role costings and actual entries are both filed under the given statement, so the caller has to
// pass the id of the record that goes into the same workbook.
ProjectLabourModel benchLabourModel(const QString &statement, const QDate &today) {
    ProjectLabourModel model;
    model.projectId = QStringLiteral("p1");
    // Steps back to Monday, then 40 weeks more. For Wednesday 29 January 2025 that is 27 January,
    // then 22 April 2024. With 60 planned weeks, 40 lie before the current week and 20 run from it
    // onwards.
    const QDate firstWeek = today.addDays(1 - today.dayOfWeek()).addDays(-7 * 40);
    for (int r = 0; r < 40; ++r) {
        LabourRolePlan role;
        role.id = QStringLiteral("role-%1").arg(r);
        role.name = QStringLiteral("Trade %1").arg(r);
        role.costings.insert(statement, {18.5 + r % 9, 8, 0});
        for (int w = 0; w < 60; ++w) {
            role.weeks.insert({firstWeek.addDays(7 * w), 1 + (r + w) % 4, {1, 2, 3, 4, 5}});
        }
        model.roles.append(role);
    }
    for (int e = 0; e < 5000; ++e) {
        LabourActualEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(e);
        entry.statementId = statement;
        // The same e % 40 picks week and trade, so the 125 entries of Trade 7 all fall in week 7.
        // Weeks stop at 39, the last one before the current week.
        entry.weekStart = firstWeek.addDays(7 * (e % 40));
        entry.tradeName = QStringLiteral("Trade %1").arg(e % 40);
        entry.operativeName = QStringLiteral("Operative %1").arg(e % 300);
        entry.hours = 8 + e % 32;
        entry.hourlyRate = 18.5 + e % 9;
        // Every third entry points at its role by id; the others have only a trade name, which
        // still equals a planned role's name. Entry 3 gets role-3, entry 4 gets Trade 4 and no id.
        entry.sourceRoleId = e % 3 == 0 ? std::optional<QString>(QStringLiteral("role-%1").arg(e % 40)) : std::nullopt;
        model.actualEntries.append(entry);
    }
    return model;
}

CvrXlsxData benchData() {
    CvrXlsxData data;
    data.companyName = QStringLiteral("Quillmoor Build Ltd");
    data.projectName = QStringLiteral("Harbour View");
    data.statementName = QStringLiteral("Main works");
    data.clientName = QStringLiteral("Harbour Estates");
    data.jobNumber = QStringLiteral("HV-204");
    data.generatedAt = QStringLiteral("31/01/2025 09:30");
    data.today = QDate(2025, 1, 29);
    data.record = CvrRecord::blank(QStringLiteral("main-works"));
    data.record.periodEnding = QDate(2025, 1, 31);
    const QList<CvrSection> sections = allCvrSections();
    for (int i = 0; i < 800; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("line-%1").arg(i);
        line.section = sections.at(i % sections.size());
        // The ampersand has to be escaped in the workbook's XML, so each line puts that path to
        // work.
        line.description = QStringLiteral("Package %1 second floor & stair core").arg(i);
        line.clientValue = 25000 + i * 13.25;
        line.originalBudget = 21000 + i * 11.5;
        line.forecastToComplete = 9000 - i * 3.5;
        line.notes = i % 4 == 0 ? QStringLiteral("Checked against the order") : QString();
        for (int e = 0; e < 8 && i * 8 + e < 6000; ++e) {
            CvrCostEntry entry;
            entry.id = QStringLiteral("cost-%1-%2").arg(i).arg(e);
            // Offsets stay within 0 to 239 days, so the dates run from 1 June 2024 to 26 January
            // 2025, all before the report's today.
            entry.date = QDate(2024, 6, 1).addDays((i + e * 17) % 240);
            entry.amount = 150.25 + e * 31.5;
            entry.supplier = QStringLiteral("Supplier %1").arg((i + e) % 60);
            entry.reference = QStringLiteral("INV-%1").arg(i * 8 + e);
            line.addCostEntry(entry);
        }
        data.record.lines.append(line);
    }
    for (int t = 0; t < 300; ++t) {
        CvrTransfer transfer;
        transfer.fromLineId = QStringLiteral("line-%1").arg(t * 2 % 800);
        // The two ids are never equal: 2t and 7t + 3 would have to match modulo 800, and 5t + 3 is
        // never a multiple of 5. Both stay below 800, so each transfer names existing lines.
        transfer.toLineId = QStringLiteral("line-%1").arg((t * 7 + 3) % 800);
        transfer.amount = 100 + t;
        transfer.note = QStringLiteral("Reallocation %1").arg(t);
        data.record.transfers.append(transfer);
    }
    data.position.currentAgreedValue = 24000000;
    data.labourModel = benchLabourModel(data.record.financialStatementId, data.today);
    data.logoBytes = benchLogo();
    return data;
}

double peakResidentMegabytes() {
    // Zeroed first, so a failed getrusage would give 0 and not a random figure. The peak covers
    // the whole life of the process, building the input included, and never goes down.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

void BM_BuildCvrWorkbook(benchmark::State &state) {
    const CvrXlsxData data = benchData();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray workbook = buildCvrXlsx(data);
        size = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["bytes"] = double(size);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(BM_BuildCvrWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
