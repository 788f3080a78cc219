/*
 * Turns amounts, typed dates, names and document text into the plain forms that are shown, stored
 * or compared. Both amount writers round through `penceOf` first, so they agree to the penny, and
 * both JSON overloads end in the same canonical form.
 */
#include "model/commercial/domain/commercial_statement_text.h"

#include "core/values/canonical_json.h"
#include "core/values/en_gb_format.h"
#include "core/values/money.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace pellorin::commercial {

namespace {

const QString statementReadMarker = QStringLiteral("__pellorin_read_revision");

} // namespace

QString moneyText(double amount) { return formatPence(penceOf(amount), QStringLiteral("GBP ")); }

QString decimalText(double amount) {
    const qint64 pence = penceOf(amount);
    // Adding 1 before negating keeps the most negative qint64 from overflowing: -1200 becomes
    // 1199, then 1200.
    const quint64 magnitude = pence < 0 ? quint64(-(pence + 1)) + 1 : quint64(pence);
    // The sign is written separately because -50 pence has 0 whole pounds, which alone would lose
    // the minus of "-0.50".
    return (pence < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseStatementDate(const QString &text) {
    static const QRegularExpression typed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch match = typed.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int year = match.captured(3).toInt();
    if (match.capturedLength(3) == 2) {
        // 69 becomes 2069 and 70 becomes 1970.
        year += year < 70 ? 2000 : 1900;
    }
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString fileSafe(const QString &text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // Lower-casing comes first, since the pattern would otherwise replace capitals too.
    QString safe = text.trimmed().toLower().replace(others, QStringLiteral("-"));
    while (safe.startsWith(u'-')) {
        safe.remove(0, 1);
    }
    while (safe.endsWith(u'-')) {
        safe.chop(1);
    }
    return safe.isEmpty() ? QStringLiteral("pellorin") : safe;
}

QByteArray normalisedStatementJson(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return bytes;
    }
    return normalisedStatementJson(document.object());
}

QByteArray normalisedStatementJson(QJsonObject document) {
    // The object was passed by value, so the caller's document keeps its marker.
    document.remove(statementReadMarker);
    return canonicalJson(document);
}

} // namespace pellorin::commercial
