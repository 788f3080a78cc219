// A financial statement workbook of 2,000 lines (half provisional sums, half variations) with a
// company logo: writing it, and reading the client's answers back. Targets: write under 200 ms,
// read under 300 ms.

#include "features/commercial/data/commercial_statement_workbook.h"
#include "features/commercial/data/commercial_statement_workbook_reader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Used both to build the statement and to check what is read back, so the two cannot drift apart.
// An even number splits equally between the two sections.
constexpr int lineCount = 2000;

// Encodes a plain image as PNG in memory. The buffer writes straight into bytes, which is declared
// first and so outlives it.
QByteArray benchLogo() {
    QImage image(600, 120, QImage::Format_ARGB32);
    image.fill(QColor(15, 118, 110));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

CommercialFinancialXlsxData benchStatement() {
    static const char *const statuses[] = {
        "Pending", "Approved", "Disputed", "Rejected", "Needs clarification", "Breakdown requested"};
    CommercialFinancialXlsxData data;
    data.projectId = "8c1b6a3e-0f55-4f0b-9a43-2f2b5e9d7c10";
    data.statementId = "main-works";
    data.companyName = "Quillmoor Build Ltd";
    data.projectName = "Harbour View";
    data.statementName = "Main works";
    data.clientName = "Harbour Estates";
    data.jobNumber = "HV-204";
    data.issueDate = "31/03/2025";
    data.contractSum = 2450000;
    data.vatRate = 20;
    data.logoBytes = benchLogo();
    for (int i = 0; i < lineCount; ++i) {
        CommercialXlsxLine line;
        line.id = QString::number(1700000000000000LL + i);
        line.item = QStringLiteral("%1.%2").arg(i / 100 + 1).arg(i % 100);
        // The ampersand here, the line break in the contractor's comments and the angle brackets
        // in the client's comments make the writer and reader handle characters that XML treats
        // specially.
        line.description = QStringLiteral("Supply and fix item %1 to the second floor & stair core").arg(i);
        line.bqRef = QStringLiteral("BQ-%1").arg(i);
        line.quantity = 1 + i % 12;
        line.unit = "m2";
        line.rate = 42.5 + i % 17;
        line.omit = i % 5 == 0 ? 125.75 : 0;
        line.add = line.quantity * line.rate;
        line.status = "Submitted";
        line.contractorComments = QStringLiteral("Priced from quote %1.\nIssued with the breakdown.").arg(i);
        // No line is left without an answer, which is what lets the read benchmark expect
        // lineCount responses. The date and comment are left out on some lines.
        line.clientApprovalStatus = statuses[i % 6];
        line.clientResponseDate = i % 3 == 0 ? QStringLiteral("%1/03/2025").arg(1 + i % 28) : QString();
        line.clientComments = i % 4 == 0 ? QStringLiteral("Agreed subject to <measure> on site") : QString();
        (i % 2 ? data.variations : data.provisionalSums).append(line);
    }
    for (int i = 0; i < 24; ++i) {
        data.valuations.append({QStringLiteral("Valuation %1").arg(i + 1), "28/02/2025", 85000.0 + i});
    }
    return data;
}

// The statement and its logo are made before the loop, so only the writing is timed.
void BM_WriteStatementWorkbook(benchmark::State &state) {
    const CommercialFinancialXlsxData data = benchStatement();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray workbook = buildCommercialFinancialStatementXlsx(data);
        size = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_WriteStatementWorkbook)->Unit(benchmark::kMillisecond);

void BM_ReadStatementWorkbook(benchmark::State &state) {
    // Written once before the loop, so the timing covers the reading alone.
    const QByteArray workbook = buildCommercialFinancialStatementXlsx(benchStatement());
    qsizetype answers = 0;
    for (auto _ : state) {
        const CommercialFinancialXlsxImport read = parseCommercialFinancialStatementXlsx(workbook);
        answers = read.responses.size();
        benchmark::DoNotOptimize(read.responses.constData());
    }
    // A reader that dropped lines would look faster than it is, so a wrong count from the last
    // pass is reported as an error in place of a figure.
    if (answers != lineCount) {
        state.SkipWithError("the workbook did not read back one answer per line");
    }
}
BENCHMARK(BM_ReadStatementWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
