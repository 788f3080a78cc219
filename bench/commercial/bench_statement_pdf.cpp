// The financial statement PDF of a large statement: 500 provisional sums and 500 variations with
// journals, 100 issued breakdowns of six items, 50 variations with evidence and 40 valuation
// entries. The editor's copy (target: under 3 s) and the client copy with its 2,000 fillable fields
// (target: under 4 s), each laid out, written and, for the client copy, given its fields.

#include "model/commercial/data/commercial_statement_pdf.h"

#include "pdfkit/document.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

CommercialLine benchLine(qint64 id, int i, bool variation) {
    static const char *const statuses[] = {"Pending", "Approved", "Client review", "Disputed", "Rejected"};
    CommercialLine line = CommercialLine::blank(QString::number(i + 1));
    line.id = id;
    line.description = QStringLiteral("Supply and fix item %1 to the second floor and stair core").arg(i);
    line.bqRef = QStringLiteral("BQ-%1").arg(i);
    line.quantity = QString::number(1 + i % 12);
    line.unit = QStringLiteral("nr");
    line.rate = QStringLiteral("%1.50").arg(40 + i % 90);
    line.add = QStringLiteral("%1").arg(250 + i * 3);
    line.omit = i % 4 == 0 ? QStringLiteral("120") : QString();
    line.status = QString::fromLatin1(statuses[i % 5]);
    line.requestedBy = variation ? QStringLiteral("Site manager") : QString();
    line.requestedDate = QStringLiteral("12/03/26");
    line.comments =
        i % 3 == 0 ? QStringLiteral("Priced from the revised drawings, awaiting client sign-off") : QString();
    if (i % 2 == 0) {
        line.clientStatus = QStringLiteral("Approved");
        line.clientComment = QStringLiteral("Agreed at the progress meeting");
        line.clientRespondedAt = QStringLiteral("2026-04-%1T10:15:00.000Z").arg(1 + i % 28, 2, 10, QChar('0'));
        CommercialJournalEntry entry;
        entry.status = line.clientStatus;
        entry.comment = line.clientComment;
        entry.responder = QStringLiteral("Cleo Client");
        entry.createdAt = line.clientRespondedAt;
        line.communicationJournal << entry;
    }
    // One line in ten gives 50 in each section of 500, so 100 breakdowns of six items in the whole
    // statement.
    if (i % 10 == 0) {
        line.breakdownIssuedAt = QStringLiteral("2026-04-02T09:00:00.000Z");
        line.breakdownNotes = QStringLiteral("Rates from the framework schedule");
        for (int k = 0; k < 6; ++k) {
            CommercialBreakdownItem item = CommercialBreakdownItem::blank();
            item.category = k % 2 ? QStringLiteral("Materials") : QStringLiteral("Labour");
            item.description = QStringLiteral("Component %1").arg(k);
            item.quantity = QString::number(k + 1);
            item.rate = QStringLiteral("35");
            line.breakdownItems << item;
        }
    }
    // A remainder of 5 picks 50 of the 500 variations. Those are odd lines, so evidence never
    // falls on a line with a client answer or a breakdown.
    if (variation && i % 10 == 5) {
        CommercialAttachment file;
        file.fileName = QStringLiteral("client-approval-%1.pdf").arg(i);
        file.uploadedAt = QStringLiteral("2026-04-03T08:00:00.000Z");
        line.approvalEvidenceAttachments << file;
        line.externalBreakdownAttachments << file;
    }
    return line;
}

CommercialStatementPdfRequest benchRequest(bool forClient) {
    CommercialStatementPdfRequest request;
    request.forClientReview = forClient;
    request.project.id = QStringLiteral("p-bench");
    request.project.projectName = QStringLiteral("Harbour View");
    request.project.clientName = QStringLiteral("Harbour Estates");
    request.project.projectStartDate = QDate(2026, 1, 5);
    // A fixed time, so that what is laid out does not depend on the day the benchmark runs.
    request.now = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
    CommercialDocument &statement = request.statement;
    // Cleared first so that the counts are exactly 500 each, whatever lines a new document starts
    // with.
    statement.provisionalSums.clear();
    statement.variations.clear();
    statement.financialStatements << ProjectFinancialStatement{QStringLiteral("main-works"),
                                                               QStringLiteral("Main works"), 2450000};
    for (int i = 0; i < 500; ++i) {
        // The two id ranges, 1000 to 1499 and 5000 to 5499, stay apart, so an id names one line in
        // the whole statement.
        statement.provisionalSums << benchLine(1000 + i, i, false);
        statement.variations << benchLine(5000 + i, i, true);
    }
    for (int i = 0; i < 40; ++i) {
        statement.valuationEntries << CommercialValuationEntry::blank(
            QStringLiteral("Valuation %1").arg(i + 1), QStringLiteral("25,000"), QStringLiteral("main-works"));
    }
    return request;
}

// The request is built once, outside the timing. Each pass lays out and writes the PDF afresh, and
// counting its pages is part of the timed work.
void statementPdf(benchmark::State &state) {
    const CommercialStatementPdfRequest request = benchRequest(state.range(0) != 0);
    qint64 pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = pdfkit::renderPdf(commercialstatementpdf::document(request));
        pages = pellorin::bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
}

} // namespace

// 0: the editor's PDF; 1: the client copy with its fields.
BENCHMARK(statementPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
