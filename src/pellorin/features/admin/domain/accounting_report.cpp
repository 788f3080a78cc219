/*
 * Turns the JSON answer of the report function into an AdminAccountingReport and answers questions
 * about its totals. fromJson checks field by field through small readers that throw AppError at
 * the first problem, so a report is returned only when everything passed. Rows are checked only
 * for being objects; the amounts inside them are left to the code that uses them. The amount
 * accessors truncate to whole pence, and registrationDescription builds on them.
 */
#include "features/admin/domain/accounting_report.h"

#include "core/errors/app_error.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace pellorin::admin {

namespace accounting_report {
namespace {

// Being noreturn lets the readers call this without a return after it. `what` is a clause without
// a full stop, e.g. "notes is missing or not a list".
[[noreturn]] void unreadable(const QString &what) {
    throw AppError(QStringLiteral("The accounting report could not be read: ") + what + QLatin1Char('.'));
}

// With `required` false only an absent key gives an empty list; a null or any other non-list still
// throws. One bad row refuses the whole list, so no row is dropped silently.
QList<QJsonObject> rowsOf(const QJsonObject &json, const QString &key, bool required) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() && !required) {
        return {};
    }
    if (!value.isArray()) {
        unreadable(key + QStringLiteral(" is missing or not a list"));
    }
    QList<QJsonObject> rows;
    const QJsonArray array = value.toArray();
    rows.reserve(array.size());
    for (const QJsonValue &row : array) {
        if (!row.isObject()) {
            unreadable(key + QStringLiteral(" holds a row that is not an object"));
        }
        rows.append(row.toObject());
    }
    return rows;
}

QString dayOf(const QJsonObject &json, const QString &key) {
    const QString text = json.value(key).toString();
    // A value that is not a string reads as empty and fails the length test, as does a timestamp
    // such as "2024-02-28T00:00:00Z". "2024-02-30" has ten characters but is no calendar day, so
    // the date check refuses it.
    if (text.size() != 10 || !QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid()) {
        unreadable(key + QStringLiteral(" is not a yyyy-MM-dd date"));
    }
    return text;
}

// An absent key and a null both mean none, while an empty string is returned as a value.
std::optional<QString> textOrNull(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        unreadable(key + QStringLiteral(" is not a text"));
    }
    return value.toString();
}

} // namespace
} // namespace accounting_report

// fromJson requires each of these, and the summary sheet reads the same keys through amount(),
// which gives 0 for an unknown key. A sales line added there needs its key here as well, or a
// missing total would show as zero.
const QStringList &AdminAccountingReport::totalsKeys() {
    static const QStringList keys{QStringLiteral("invoiceNet"),
                                  QStringLiteral("invoiceVat"),
                                  QStringLiteral("invoiceGross"),
                                  QStringLiteral("invoicePayments"),
                                  QStringLiteral("creditNet"),
                                  QStringLiteral("creditVat"),
                                  QStringLiteral("creditGross"),
                                  QStringLiteral("refundGross"),
                                  QStringLiteral("salesTaxAfterCredits"),
                                  QStringLiteral("outstandingOnPeriodInvoices"),
                                  QStringLiteral("currentOutstandingAllInvoices"),
                                  QStringLiteral("stripeGrossReceipts"),
                                  QStringLiteral("stripeProcessingFees"),
                                  QStringLiteral("otherStripeCharges"),
                                  QStringLiteral("stripeRefundDebits"),
                                  QStringLiteral("paidPayouts")};
    return keys;
}

AdminAccountingReport AdminAccountingReport::fromJson(const QJsonObject &json) {
    AdminAccountingReport report;
    // Only a JSON true counts; an absent key or the text "true" leaves it false.
    report.qaFixture = json.value(QStringLiteral("qaFixture")) == QJsonValue(true);
    report.from = accounting_report::dayOf(json, QStringLiteral("from"));
    report.to = accounting_report::dayOf(json, QStringLiteral("to"));
    const QJsonValue generated = json.value(QStringLiteral("generatedAt"));
    report.generatedAt = QDateTime::fromString(generated.toString(), Qt::ISODateWithMs);
    if (!generated.isString() || !report.generatedAt.isValid()) {
        accounting_report::unreadable(QStringLiteral("generatedAt is not a date and time"));
    }
    // "2024-05-01T10:00:00Z" reads as UTC and sets this; without the Z Qt takes it as local time
    // and it stays false.
    report.generatedAtHasZone = report.generatedAt.timeSpec() != Qt::LocalTime;
    report.invoices = accounting_report::rowsOf(json, QStringLiteral("invoices"), true);
    report.credits = accounting_report::rowsOf(json, QStringLiteral("credits"), true);
    report.refunds = accounting_report::rowsOf(json, QStringLiteral("refunds"), true);
    report.activity = accounting_report::rowsOf(json, QStringLiteral("activity"), true);
    report.payouts = accounting_report::rowsOf(json, QStringLiteral("payouts"), true);
    report.expenses = accounting_report::rowsOf(json, QStringLiteral("expenses"), false);
    report.reservePots = accounting_report::rowsOf(json, QStringLiteral("reservePots"), false);

    const QJsonValue totals = json.value(QStringLiteral("totals"));
    if (!totals.isObject()) {
        accounting_report::unreadable(QStringLiteral("totals is missing"));
    }
    report.totals = totals.toObject();
    for (const QString &key : totalsKeys()) {
        if (!report.totals.value(key).isDouble()) {
            accounting_report::unreadable(QStringLiteral("the total ") + key +
                                          QStringLiteral(" is missing or not a number"));
        }
    }
    const QJsonValue business = json.value(QStringLiteral("businessTotals"));
    if (!business.isUndefined() && !business.isNull() && !business.isObject()) {
        accounting_report::unreadable(QStringLiteral("businessTotals is not an object"));
    }
    // An absent or null value becomes an empty object, so every businessAmount call then gives
    // none rather than 0.
    report.businessTotals = business.toObject();

    const QJsonValue notes = json.value(QStringLiteral("notes"));
    if (!notes.isArray()) {
        accounting_report::unreadable(QStringLiteral("notes is missing or not a list"));
    }
    for (const auto notesList = notes.toArray(); const QJsonValue &note : notesList) {
        if (!note.isString()) {
            accounting_report::unreadable(QStringLiteral("notes holds a note that is not a text"));
        }
        report.notes.append(note.toString());
    }
    report.vatRegistrationDate = accounting_report::textOrNull(json, QStringLiteral("vatRegistrationDate"));
    report.vatNumber = accounting_report::textOrNull(json, QStringLiteral("vatNumber"));
    const QJsonValue count = json.value(QStringLiteral("nonGbpDocumentCount"));
    if (count.isDouble()) {
        // A count of 2.9 is cut to 2; an absent or null count keeps the default 0.
        report.nonGbpDocumentCount = static_cast<int>(std::trunc(count.toDouble()));
    } else if (!count.isUndefined() && !count.isNull()) {
        accounting_report::unreadable(QStringLiteral("nonGbpDocumentCount is not a number"));
    }
    // Checked last, so a test report that is also malformed is refused for the malformed field
    // first. An absent mode is refused as well.
    if (json.value(QStringLiteral("mode")).toString() != QLatin1String("live")) {
        throw AppError(QStringLiteral("Test payments cannot be used in an accounting report."));
    }
    return report;
}

qint64 AdminAccountingReport::amount(const QString &key) const {
    return static_cast<qint64>(std::trunc(totals.value(key).toDouble()));
}

// None and 0 stay apart: a missing total must not look like a verified zero.
std::optional<qint64> AdminAccountingReport::businessAmount(const QString &key) const {
    const QJsonValue value = businessTotals.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

QString AdminAccountingReport::registrationDescription() const {
    if (!vatRegistrationDate) {
        // The test works on truncated pence, for both invoices and credits, so the sentence below
        // that no VAT is recorded is reached only when both are 0.
        if (amount(QStringLiteral("invoiceVat")) != 0 || amount(QStringLiteral("creditVat")) != 0) {
            return QStringLiteral("VAT registration is not configured, but Stripe records contain sales tax. Review "
                                  "the tax treatment with your accountant.");
        }
        return QStringLiteral("Pellorin is not currently VAT registered. No VAT is recorded on the selected GBP "
                              "invoices. Registration must be configured before VAT collection starts.");
    }
    return QStringLiteral("VAT registration effective ") + *vatRegistrationDate + QStringLiteral(". VAT number: ") +
           vatNumber.value_or(QStringLiteral("not recorded")) + QLatin1Char('.');
}

} // namespace pellorin::admin
