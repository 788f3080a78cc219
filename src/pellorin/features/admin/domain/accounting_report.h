#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::admin {

// The platform company's accounting report for a period, as the backend's report function answered
// it: the sales side (invoices, credit notes, refunds, balance movements, payouts and their totals)
// and the cost side (expenses, reserve pots and their totals). Money is in whole pence of GBP. The
// rows stay the answer's own objects.
struct AdminAccountingReport {
    bool qaFixture = false;
    QString from; // "yyyy-MM-dd"
    QString to;   // "yyyy-MM-dd", the last day included
    QDateTime generatedAt;
    // Whether `generatedAt` carried a zone or an offset (then it is an instant, else a local time).
    bool generatedAtHasZone = false;
    QList<QJsonObject> invoices;
    QList<QJsonObject> credits;
    QList<QJsonObject> refunds;
    QList<QJsonObject> activity;
    QList<QJsonObject> payouts;
    QList<QJsonObject> expenses;
    QList<QJsonObject> reservePots;
    QJsonObject totals;
    QJsonObject businessTotals;
    QStringList notes;
    std::optional<QString> vatRegistrationDate;
    std::optional<QString> vatNumber;
    int nonGbpDocumentCount = 0;

    // The sales totals' keys, each required to be a number.
    static const QStringList &totalsKeys();

    // Reads the answer whole or not at all: throws AppError naming what is wrong when a required key
    // is missing or of the wrong type, `generatedAt` does not read, `from` or `to` is not a date, a
    // sales total is missing or not a number, or the report is not of live payments ("Test payments
    // cannot be used in an accounting report.").
    static AdminAccountingReport fromJson(const QJsonObject &json);

    // A sales total in whole pence (truncated); 0 for a key that is not there (fromJson refuses such
    // a report).
    qint64 amount(const QString &key) const;
    // A cost total in whole pence (truncated); none when it is missing or null: not verified.
    std::optional<qint64> businessAmount(const QString &key) const;
    // The VAT registration sentence of the summary.
    QString registrationDescription() const;
};

} // namespace pellorin::admin
