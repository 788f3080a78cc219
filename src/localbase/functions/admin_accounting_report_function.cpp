// admin-accounting-report: the platform company's accounting report for a period of whole days,
// for platform administrators only. The cost side comes from the platform accounting tables, read
// as the caller. The sales side would come from the payment service, which this server is not
// connected to: it reads the period's sales from a sales ledger file named by
// LOCALBASE_SALES_LEDGER instead (sales_ledger.h), and marks the report as fictional. Without a
// ledger it says that live payment records are not connected.

#include "functions.h"
#include "sales_ledger.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimeZone>

namespace localbase {

namespace {

// Answers one request with a single JSON report that joins period sales read from a ledger file to
// costs computed in SQL. The handler runs a chain of gates, each of which ends the request with
// its own status: caller, administrator check, dates, ledger setting, ledger contents. The cost
// query runs only once the ledger has been accepted, so a refused ledger costs no accounting read.
// Both database reads run as the caller. The cost figures are computed inside the SQL text, and
// the C++ only copies three of its keys into the reply.
Q_LOGGING_CATEGORY(lcAccountingReport, "localbase.accounting_report")

FunctionReply accountingRefusal(int status, const char *message) {
    // The text is decoded as UTF-8, so messages passed here must be UTF-8 literals.
    return FunctionReply{status, QJsonObject{{QStringLiteral("error"), QString::fromUtf8(message)}}};
}

// A value that is not a string reads as empty text and fails the length test, so a missing key, a
// number and null all end as no date. The length test demands the zero-padded form: "2024-3-1" has
// 8 characters and is refused. An impossible day such as 2023-02-29 passes the length test but
// parses as an invalid date, which also gives no date.
std::optional<QDate> reportDate(const QJsonValue &value) {
    const QString text = value.toString();
    if (text.size() != 10) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The live expenses that bear on the period (invoiced or paid in it, or unpaid by its end) with the
// figures the report adds to each, the live pots with their funding status, and the cost totals, in
// which supplier credits subtract. Test entries only in a test report ($3).
const QByteArray costSideSql = R"sql(
with p as (
  select $1::date as f, $2::date as t, $3::boolean as qa, (now() at time zone 'Europe/London')::date as today
), e as (
  select x as stored, x.id, x.invoice_date, x.is_paid, x.net_pence, x.vat_pence, x.gross_pence,
         x.recoverable_vat_pence, x.due_date,
         x.invoice_date between p.f and p.t as in_period,
         coalesce(x.is_paid and x.paid_date between p.f and p.t, false) as paid_in_period,
         case when x.entry_kind = 'supplier_credit' then -1 else 1 end as sign,
         p.today, p.t
    from public.platform_accounting_expenses x, p
   where x.archived_at is null and (not x.is_qa or p.qa)
), totals as (
  select coalesce(sum(sign * net_pence) filter (where in_period), 0) as net,
         coalesce(sum(sign * vat_pence) filter (where in_period), 0) as vat,
         coalesce(sum(sign * gross_pence) filter (where in_period), 0) as gross,
         coalesce(sum(sign * gross_pence) filter (where paid_in_period), 0) as cash,
         coalesce(sum(sign * gross_pence) filter (where not is_paid), 0) as unpaid,
         count(*) filter (where in_period and vat_pence > 0 and recoverable_vat_pence is null) as unreviewed,
         coalesce(sum(sign * coalesce(recoverable_vat_pence, 0)) filter (where in_period), 0) as reviewed
    from e
), pots as (
  select x as stored, x.label, x.target_pence as target, x.recorded_balance_pence as balance
    from public.platform_accounting_reserve_pots x, p
   where x.archived_at is null and (not x.is_qa or p.qa)
)
select jsonb_build_object(
  'expenses', coalesce((
    select jsonb_agg(to_jsonb(e.stored) || jsonb_build_object(
             'net', e.net_pence, 'vat', e.vat_pence, 'gross', e.gross_pence,
             'reviewedInputVat', e.recoverable_vat_pence,
             'invoiceInPeriod', e.in_period, 'paidInPeriod', e.paid_in_period,
             'rag', case when e.is_paid then 'Green' when e.due_date < e.today then 'Red' else 'Amber' end)
           order by e.invoice_date, e.id)
      from e where e.in_period or e.paid_in_period or (not e.is_paid and e.invoice_date <= e.t)), '[]'::jsonb),
  'reservePots', coalesce((
    select jsonb_agg(to_jsonb(pots.stored) || jsonb_build_object(
             'rag', case when pots.target is null or pots.balance is null then 'Amber'
                         when pots.balance < pots.target then 'Red' else 'Green' end,
             'shortfall', case when pots.target is null or pots.balance is null then null
                               else greatest(0, least(pots.target, pots.target - pots.balance)) end)
           order by pots.label desc)
      from pots), '[]'::jsonb),
  'businessTotals', (
    select jsonb_build_object('expenseNet', net, 'expenseVat', vat, 'expenseGross', gross,
                              'expenseCashPaid', cash, 'unpaidExpenseGross', unpaid,
                              'unreviewedVatEntries', unreviewed)
           || case when unreviewed = 0 then jsonb_build_object('reviewedInputVat', reviewed) else '{}'::jsonb end
      from totals)
)::text
)sql";

FunctionReply adminAccountingReport(FunctionCall &call) {
    // Checked before any database work, so a request without a signed-in user never reaches the
    // administrator query.
    if (call.caller.role != QLatin1String("authenticated") || call.caller.userId().isEmpty()) {
        return accountingRefusal(403, "Only platform administrators can load the accounting report.");
    }
    const PgResult admin = call.gateway.queryAsCaller(call.caller, "select public.is_platform_admin()", {}, true);
    // PostgreSQL writes a true boolean as "t" in text form. False, null or an unexpected number of
    // rows all fall to the refusal, so access needs a positive answer.
    if (admin.rows() != 1 || admin.value(0, 0) != "t") {
        return accountingRefusal(403, "Only platform administrators can load the accounting report.");
    }
    const QJsonObject body = call.body.toObject();
    const std::optional<QDate> from = reportDate(body.value(QLatin1String("from")));
    const std::optional<QDate> to = reportDate(body.value(QLatin1String("to")));
    // The two presence tests must come first, because the comparison dereferences both dates.
    // Equal dates pass and make a report of one day.
    if (!from || !to || *to < *from) {
        return accountingRefusal(400, "Choose a period as two yyyy-MM-dd dates, the first not after the last.");
    }

    // Read on each request. A value of spaces only is trimmed to empty and counts as no ledger,
    // which gives 424 rather than the 500 of a ledger that was named but refused.
    const QString ledgerPath = qEnvironmentVariable("LOCALBASE_SALES_LEDGER").trimmed();
    if (ledgerPath.isEmpty()) {
        return accountingRefusal(424, "Live payment records are not connected on this server.");
    }
    // The ledger's "today" is the London calendar day, as it is in the cost SQL. In summer the two
    // clocks disagree late in the evening: 23:30 UTC on 30 June is already 1 July in London. UTC
    // stands in only when the system has no data for the zone. The zone object is built once and
    // kept between requests.
    static const QTimeZone uk(QByteArrayLiteral("Europe/London"));
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(uk.isValid() ? uk : QTimeZone::utc()).date();
    const SalesLedgerReading ledger = readSalesLedgerFile(ledgerPath, SalesLedgerPeriod{*from, *to, today});
    // The sales must be tested before the merge below dereferences them. The refusal text goes
    // both to the log and to the administrator who asked.
    if (!ledger.sales) {
        qCWarning(lcAccountingReport).noquote() << "the sales ledger was refused:" << ledger.refusal;
        return FunctionReply{500, QJsonObject{{QStringLiteral("error"), ledger.refusal}}};
    }

    // The values bind in order to $1, $2 and $3. The "true" lets entries marked as test data count
    // beside the others, in line with the qaFixture mark on the reply. Credits subtract in the
    // totals: an expense of 10000 pence net and a supplier credit of 2000 in the period give
    // expenseNet 8000.
    const PgResult costs = call.gateway.queryAsCaller(
        call.caller, costSideSql,
        {from->toString(Qt::ISODate).toUtf8(), to->toString(Qt::ISODate).toUtf8(), QByteArrayLiteral("true")}, true);
    const QJsonObject costSide = QJsonDocument::fromJson(costs.value(0, 0)).object();

    QJsonObject out{{QStringLiteral("qaFixture"), true},
                    {QStringLiteral("mode"), QStringLiteral("live")},
                    {QStringLiteral("from"), from->toString(Qt::ISODate)},
                    {QStringLiteral("to"), to->toString(Qt::ISODate)},
                    {QStringLiteral("generatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Inserting replaces an existing key, so order decides precedence: ledger keys override the
    // heading fields above, and the cost keys below override the ledger's.
    for (auto it = ledger.sales->constBegin(); it != ledger.sales->constEnd(); ++it) {
        out.insert(it.key(), it.value());
    }
    // businessTotals carries reviewedInputVat only when no expense in the period still has
    // unreviewed VAT, so readers must allow for its absence. A pot's shortfall stays between 0 and
    // its target: target 50000 with balance 20000 gives 30000, and a balance of -5000 gives 50000,
    // not 55000.
    for (const QString &key :
         {QStringLiteral("expenses"), QStringLiteral("reservePots"), QStringLiteral("businessTotals")}) {
        out.insert(key, costSide.value(key));
    }
    return FunctionReply{200, out};
}

} // namespace

// Uses the ordinary registration, not the LOCALBASE_OPEN_FUNCTION of the endpoints opened as plain
// links. The handler still checks the caller itself.
LOCALBASE_FUNCTION("admin-accounting-report", adminAccountingReport);

} // namespace localbase
