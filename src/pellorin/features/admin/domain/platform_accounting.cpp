/*
 * Holds the rules for the accounting entries: amounts, reserve pots, receipt types and dates.
 * Money is whole pence in a qint64, read from typed text by parseAccountingPence and written by
 * accountingMoney. Reserve pots stay JSON rows, and a figure missing from one is treated as
 * unknown, not as zero. The standard pots come from a fixed table, and reservePotsToList lays the
 * loaded rows over it.
 */
#include "features/admin/domain/platform_accounting.h"

#include "core/errors/app_error.h"

#include <QDate>
#include <QHash>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pellorin::admin {

// Works on the digits as text, so no rounding can creep in: " £1,234.5 " becomes "1234.5", splits
// into "1234" and "50", and gives 123450. Commas are dropped wherever they stand.
std::optional<qint64> parseAccountingPence(const QString &text, bool optional) {
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(',')).remove(QChar(0x00A3));
    // Tested after the removals, so a lone "£" counts as blank too. A blank that is not optional
    // fails the pattern below and throws.
    if (plain.isEmpty() && optional) {
        return std::nullopt;
    }
    // A minus sign does not match, and nine digits before the point cap the result at 99999999999
    // pence, far inside a qint64.
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(?:\\.\\d{1,2})?$"));
    if (!pattern.match(plain).hasMatch()) {
        throw AppError(QStringLiteral("Enter a positive amount with no more than two decimal places."));
    }
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    // Padding on the right makes ".5" fifty pence, while ".05" stays five.
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1).leftJustified(2, QLatin1Char('0'));
    return whole.toLongLong() * 100 + (fraction.isEmpty() ? 0 : fraction.toLongLong());
}

QString accountingMoney(qint64 pence) {
    // Splitting the magnitude keeps the minus sign out of the pence: -123456 gives 1234 and 56,
    // shown as "£-1,234.56".
    const qint64 magnitude = pence < 0 ? -pence : pence;
    QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The default options leave the thousands separators on.
    english.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString pounds = english.toString(magnitude / 100);
    // The pence are padded to two digits, so 5 reads "£0.05".
    return QStringLiteral("\u00A3%1%2.%3")
        .arg(pence < 0 ? QStringLiteral("-") : QString(), pounds)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// None for a missing, null or text value, which lets the callers tell an unknown figure from a
// recorded 0.
std::optional<qint64> penceColumn(const QJsonObject &row, const QString &key) {
    const QJsonValue value = row.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return static_cast<qint64>(value.toDouble());
}

} // namespace

// "Amber" means a figure is unknown, not that the pot is nearly full. A balance equal to the
// target is already "Green".
QString reserveFundingStatus(const QJsonObject &pot) {
    const auto target = penceColumn(pot, QStringLiteral("target_pence"));
    const auto balance = penceColumn(pot, QStringLiteral("recorded_balance_pence"));
    if (!target || !balance) {
        return QStringLiteral("Amber");
    }
    return *balance < *target ? QStringLiteral("Red") : QStringLiteral("Green");
}

std::optional<qint64> reserveShortfall(const QJsonObject &pot) {
    const auto target = penceColumn(pot, QStringLiteral("target_pence"));
    const auto balance = penceColumn(pot, QStringLiteral("recorded_balance_pence"));
    if (!target || !balance) {
        return std::nullopt;
    }
    // The shortfall stays between 0 and the target: for a target of 50000, a balance of 20000
    // gives 30000, 60000 gives 0 and -1000 gives 50000. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    return std::clamp(*target - *balance, qint64{0}, std::max(*target, qint64{0}));
}

// Ignores case and outer spaces, so " qa only test" matches too.
bool isQaAccountingLabel(const QString &text) { return text.trimmed().toUpper().startsWith(QLatin1String("QA ONLY")); }

std::optional<QString> receiptContentType(const QString &fileName) {
    // Only the text after the last dot decides, in any case: "scan.v2.PDF" is a PDF. The file's
    // contents are not looked at.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    static const QHash<QString, QString> types{{QStringLiteral("pdf"), QStringLiteral("application/pdf")},
                                               {QStringLiteral("png"), QStringLiteral("image/png")},
                                               {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
                                               {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
                                               {QStringLiteral("webp"), QStringLiteral("image/webp")}};
    const auto found = types.constFind(extension);
    if (found == types.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

const QList<StandardReservePot> &standardReservePots() {
    // The keys are matched against the stored "pot_key", and the order here is the order shown.
    static const QList<StandardReservePot> pots{
        {QStringLiteral("vat"), QStringLiteral("VAT"), QStringLiteral("company"),
         QStringLiteral("Confirm registration, accounting scheme and input VAT with your accountant. Do not reserve "
                        "VAT on sales that did not include VAT.")},
        {QStringLiteral("corporation_tax"), QStringLiteral("Corporation tax"), QStringLiteral("company"),
         QStringLiteral("Accountant estimate based on taxable profit and the accounting period, rather than a "
                        "percentage of turnover.")},
        {QStringLiteral("payroll"), QStringLiteral("PAYE & National Insurance"), QStringLiteral("company"),
         QStringLiteral("Use the payroll calculation if you pay salaries.")},
        {QStringLiteral("operating"), QStringLiteral("Operating bills"), QStringLiteral("company"),
         QStringLiteral("Planned business costs and a working cash buffer.")},
        {QStringLiteral("renewals"), QStringLiteral("Annual renewals"), QStringLiteral("company"),
         QStringLiteral("Software, insurance and other annual commitments.")},
        {QStringLiteral("refunds"), QStringLiteral("Refunds & contingencies"), QStringLiteral("company"),
         QStringLiteral("A buffer for customer refunds and unexpected business costs.")},
        {QStringLiteral("dividend_tax"), QStringLiteral("Personal dividend tax"), QStringLiteral("personal"),
         QStringLiteral("Personal reserve after dividends are paid. Confirm with your accountant using your other "
                        "income. This is not a company expense.")},
    };
    return pots;
}

// Carries no target or balance, so reserveFundingStatus gives "Amber" and reserveShortfall none
// until figures are recorded.
QJsonObject defaultReservePotRow(const StandardReservePot &pot) {
    return QJsonObject{{QStringLiteral("pot_key"), pot.key},
                       {QStringLiteral("label"), pot.label},
                       {QStringLiteral("scope"), pot.scope},
                       {QStringLiteral("basis_note"), pot.guidance}};
}

QList<QJsonObject> reservePotsToList(const QList<QJsonObject> &loaded) {
    QHash<QString, QJsonObject> byKey;
    QStringList order;
    for (const QJsonObject &row : loaded) {
        const QString key = row.value(QStringLiteral("pot_key")).toString();
        // `order` remembers where a key first appeared, while the insert below keeps its last row:
        // for a, b, a the second a is used, in first place.
        if (!byKey.contains(key)) {
            order.append(key);
        }
        byKey.insert(key, row);
    }
    QList<QJsonObject> shown;
    QSet<QString> standard;
    for (const StandardReservePot &pot : standardReservePots()) {
        standard.insert(pot.key);
        // A loaded row replaces the default whole; missing columns are not filled in from it.
        shown.append(byKey.value(pot.key, defaultReservePotRow(pot)));
    }
    // Pots outside the standard table follow it in the order they were loaded.
    for (const QString &key : order) {
        if (!standard.contains(key)) {
            shown.append(byKey.value(key));
        }
    }
    return shown;
}

} // namespace pellorin::admin

namespace pellorin::admin {

// Returns the message to show, or none when the text is a real date in exactly the stored form.
// Nothing is trimmed, so a leading space is a problem too.
std::optional<QString> accountingDateProblem(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const int month = match.hasMatch() ? match.captured(2).toInt() : 0;
    const int day = match.hasMatch() ? match.captured(3).toInt() : 0;
    if (!match.hasMatch() || month < 1 || month > 12 || day < 1) {
        return QStringLiteral("Enter a valid date as YYYY-MM-DD");
    }
    // Counting days on from the first lets an impossible day roll over instead of failing:
    // "2025-02-30" becomes 2 March. Validity therefore fails only through the year, as QDate has
    // no year 0.
    const QDate read = QDate(match.captured(1).toInt(), month, 1).addDays(day - 1);
    if (!read.isValid()) {
        return QStringLiteral("Enter a valid date as YYYY-MM-DD");
    }
    // Writing the date back catches both a rolled-over day and missing zeros: "2025-1-7" comes
    // back as "2025-01-07" and differs.
    if (read.toString(QStringLiteral("yyyy-MM-dd")) != text) {
        return QStringLiteral("Use YYYY-MM-DD");
    }
    return std::nullopt;
}

} // namespace pellorin::admin
