// The accountant exports of a year of a busy platform: 5,000 invoices, 1,000 credit notes, 20,000
// balance movements and 2,000 expenses. The workbook built in memory (target: under 1 s) and the PDF
// laid out and written on the calling thread (target: at least 30 pages per second, the
// pages_per_second counter). Wall time.

#include "features/admin/data/admin_accounting_exports.h"
#include "features/admin/domain/accounting_report.h"
#include "pdfkit/pdfkit.h"
#include "shared/kit/kit_views.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QJsonArray>

using namespace pellorin;

namespace {

// Times two exports of one large accounting report, a workbook and a PDF, both built in memory.
// busyYear() composes the report as JSON on its first call and keeps it, so both benchmarks read
// the same object and neither times its making. Dates come from a day index that wraps after 365
// days, which keeps each one between 6 April 2025 and 5 April 2026, the period the report
// declares: index 364 is the last day and 365 is the first again. main() hands the run to a shared
// helper with a callback that loads the PDF theme.
QString benchDay(int index) { return QDate(2025, 4, 6).addDays(index % 365).toString(Qt::ISODate); }

const admin::AdminAccountingReport &busyYear() {
    // A function-local static: the lambda runs on the first call only, and the reference handed
    // out stays valid until the program ends. Callers must take it before their timing loop, or
    // the first iteration would pay for building some 28,000 rows.
    static const admin::AdminAccountingReport report = [] {
        QJsonArray invoices, credits, activity, expenses;
        // Green stands twice on purpose of the modulo 4 below: half of the rows are green, a
        // quarter amber and a quarter red.
        const QStringList rags{"Green", "Green", "Amber", "Red"};
        for (int i = 0; i < 5000; ++i) {
            // The 5,000 invoices fall on 400 customers, 12 or 13 each, so names and addresses
            // repeat while the invoice numbers do not. The amounts agree with each other: 4900 net
            // and 980 VAT make 5880 gross, all paid and nothing outstanding. Every third invoice
            // is marked as not paid in the period.
            invoices.append(QJsonObject{{"customer", QStringLiteral("Harbourside Construction %1 Ltd").arg(i % 400)},
                                        {"customerEmail", QStringLiteral("accounts%1@builder.example").arg(i % 400)},
                                        {"number", QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0'))},
                                        {"issuedOn", benchDay(i)},
                                        {"paidOn", benchDay(i + 14)},
                                        {"dueOn", benchDay(i + 30)},
                                        {"status", "paid"},
                                        {"currency", "gbp"},
                                        {"net", 4900},
                                        {"vat", 980},
                                        {"gross", 5880},
                                        {"paid", 5880},
                                        {"outstanding", 0},
                                        {"issuedInPeriod", true},
                                        {"paidInPeriod", i % 3 != 0},
                                        {"paidOutsideStripe", false},
                                        {"rag", rags.at(i % 4)},
                                        {"ragReason", "Collected by card"},
                                        {"daysOverdue", i % 40}});
        }
        for (int i = 0; i < 1000; ++i) {
            // All credit notes belong to one customer, and 1000 net with 200 VAT makes 1200 gross.
            credits.append(QJsonObject{{"customer", "Quayside Builders Ltd"},
                                       {"number", QStringLiteral("CN-%1").arg(i)},
                                       {"invoice", QStringLiteral("INV-%1").arg(i)},
                                       {"date", benchDay(i)},
                                       {"currency", "gbp"},
                                       {"net", 1000},
                                       {"vat", 200},
                                       {"gross", 1200},
                                       {"type", "credit_note"}});
        }
        for (int i = 0; i < 20000; ++i) {
            // Net is gross less the fee, 5880 - 105 = 5775. With 20,000 rows this is by far the
            // longest list in the report.
            activity.append(QJsonObject{{"date", benchDay(i)},
                                        {"availableOn", benchDay(i + 2)},
                                        {"type", "charge"},
                                        {"category", "charge"},
                                        {"currency", "gbp"},
                                        {"gross", 5880},
                                        {"fee", 105},
                                        {"net", 5775},
                                        {"status", "available"},
                                        {"reference", QStringLiteral("txn_%1").arg(i)},
                                        {"description", "Subscription payment for the monthly plan"}});
        }
        for (int i = 0; i < 2000; ++i) {
            // Every tenth row is a supplier credit, 200 in all, and the rest are expenses. The
            // description is 120 letters without a space, so it offers no word break to a column
            // that is too narrow for it.
            expenses.append(QJsonObject{{"rag", rags.at(i % 4)},
                                        {"supplier", QStringLiteral("Supplier %1 Ltd").arg(i)},
                                        {"invoice_reference", QStringLiteral("PO-%1").arg(i)},
                                        {"entry_kind", i % 10 == 0 ? "supplier_credit" : "expense"},
                                        {"invoice_date", benchDay(i)},
                                        {"category", "Software"},
                                        {"net", 2500},
                                        {"vat", 500},
                                        {"gross", 3000},
                                        {"reviewedInputVat", 500},
                                        {"is_paid", true},
                                        {"invoiceInPeriod", true},
                                        {"paidInPeriod", true},
                                        {"paid_date", benchDay(i + 5)},
                                        {"description", QString(120, 'd')},
                                        {"notes", "Annual renewal"},
                                        {"original_currency", "GBP"}});
        }
        QJsonObject totals;
        // Filling whatever keys the report class lists means that a key added there is covered
        // here too. The value is one and the same for all of them and is not the sum of the rows
        // above.
        for (const QString &key : admin::AdminAccountingReport::totalsKeys()) {
            totals.insert(key, 123456789);
        }
        // The report goes through the same JSON reading as any other. Refunds and payouts are
        // present as empty lists, so those parts have no rows to write.
        return admin::AdminAccountingReport::fromJson(QJsonObject{{"mode", "live"},
                                                                  {"from", "2025-04-06"},
                                                                  {"to", "2026-04-05"},
                                                                  {"generatedAt", "2026-04-06T09:00:00Z"},
                                                                  {"invoices", invoices},
                                                                  {"credits", credits},
                                                                  {"refunds", QJsonArray()},
                                                                  {"activity", activity},
                                                                  {"payouts", QJsonArray()},
                                                                  {"expenses", expenses},
                                                                  {"totals", totals},
                                                                  {"notes", QJsonArray{"Year end"}}});
    }();
    return report;
}

void BM_AccountantWorkbook(benchmark::State &state) {
    const admin::AdminAccountingReport &report = busyYear();
    // Fetched before the loop, like the report, so that the time covers only the building of the
    // workbook.
    const QByteArray logo = PellorinLogo::reportPng();
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new workbook is built and freed in each iteration. Only its size outlives the loop, so
        // the counter shows that of the last one, in units of 1024 bytes.
        const QByteArray workbook = admin::buildAccountingWorkbook(report, 400, logo);
        bytes = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["workbook_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_AccountantWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AccountantPdf(benchmark::State &state) {
    const admin::AdminAccountingReport &report = busyYear();
    const QByteArray logo = PellorinLogo::reportPng();
    int pages = 0;
    for (auto _ : state) {
        // Composing the document and rendering it to bytes are timed together.
        const QByteArray pdf = pdfkit::renderPdf(admin::accountingPdfDocument(report, 400, logo));
        pages = bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pages"] = pages;
    // A rate counter is divided by the elapsed time, so the pages of all iterations go in, not
    // those of one. As an example, 300 pages in one iteration of 6 seconds give 50 per second.
    // UseRealTime() below makes that wall time.
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AccountantPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    // The callback wants only the effect of asking for the theme, so the result is discarded.
    return bench::runGuiBenchmarks<QApplication>(argc, argv, [] { (void)pdfkit::pdfTheme(); });
}
