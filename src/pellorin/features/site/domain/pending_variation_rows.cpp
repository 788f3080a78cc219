/*
 * Turns a site record into the JSON row of a pending variation in a commercial document, and
 * answers the questions asked around that step. A caller can look for a row already made from the
 * record, take the next free item number of a statement, and then build the row with that number.
 * The row carries the record's id and the statement's id, and the two searches match on these same
 * fields. Amounts, day counts and item numbers are stored as text. The functions keep no state and
 * leave the lists passed in unchanged.
 */
#include "features/site/domain/pending_variation_rows.h"

#include "core/values/json_value_text.h"
#include "core/values/money.h"

#include <QStringList>

#include <cstdlib>

namespace pellorin::site {

namespace {

// Drops the sign, so the caller must carry it by the choice of column: -1250 gives "12.50" and 5
// gives "0.05", the pence padded to two digits.
QString twoDecimals(qint64 pence) {
    const qint64 size = std::llabs(pence);
    return QStringLiteral("%1.%2").arg(size / 100).arg(size % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// The rate is filled for any amount but zero, and the sign picks one further column: -1250 pence
// gives rate and omit "12.50" with add left empty. Zero leaves all three empty.
PendingVariationValues pendingVariationValues(const QCborValue &costImpact) {
    const qint64 pence = costImpact.isInteger() ? penceOf(costImpact.toInteger()) : penceOf(costImpact.toDouble());
    PendingVariationValues values;
    if (pence != 0) {
        values.rate = twoDecimals(pence);
    }
    if (pence < 0) {
        values.omit = twoDecimals(pence);
    }
    if (pence > 0) {
        values.add = twoDecimals(pence);
    }
    return values;
}

// Takes name, company and type in that order, skipping blanks, "none" in any case, and exact
// repeats after trimming. "Site team", " Site team ", "client" becomes "Site team / client".
QString pendingVariationRequester(const ProjectActionItem &note) {
    QStringList parts;
    for (const QString &part :
         {note.ownerName.value_or(QString()), note.ownerCompany.value_or(QString()), note.ownerType}) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty() || trimmed.compare(QLatin1StringView("none"), Qt::CaseInsensitive) == 0 ||
            parts.contains(trimmed)) {
            continue;
        }
        parts.append(trimmed);
    }
    return parts.join(QStringLiteral(" / "));
}

QString pendingVariationDays(qint64 days) { return days >= 1 ? QString::number(days) : QString(); }

// One above the largest whole number used in this statement, so gaps are not refilled: items 1, 3
// and "4a" give 4. Starting from 0 makes the first item 1 and ignores negative numbers.
int nextVariationItemNumber(const QJsonArray &lines, const QString &statementId) {
    qint64 largest = 0;
    for (const QJsonValue &entry : lines) {
        const QJsonObject line = entry.toObject();
        if (!entry.isObject() ||
            jsonScalarText(line.value(QLatin1StringView("financial_statement_id"))) != statementId) {
            continue;
        }
        bool whole = false;
        const qint64 item = jsonScalarText(line.value(QLatin1StringView("item"))).trimmed().toLongLong(&whole);
        if (whole && item > largest) {
            largest = item;
        }
    }
    return int(largest + 1);
}

// The first row made from this record decides the name, and no value means that none exists yet. A
// row with a blank item still counts as found, under the plain name.
std::optional<QString> existingPendingVariationName(const QJsonArray &lines, const QString &noteId) {
    for (const QJsonValue &entry : lines) {
        const QJsonObject line = entry.toObject();
        if (!entry.isObject() || jsonScalarText(line.value(QLatin1StringView("source_action_id"))) != noteId) {
            continue;
        }
        const QString item = jsonScalarText(line.value(QLatin1StringView("item"))).trimmed();
        return item.isEmpty() ? QStringLiteral("Variation") : QStringLiteral("Variation item ") + item;
    }
    return std::nullopt;
}

QString pendingVariationName(int item) { return QStringLiteral("Variation item %1").arg(item); }

// The id and item number are written as given, without a check for duplicates.
QJsonObject pendingVariationRow(const ProjectActionItem &note, const QString &statementId, int item, qint64 id,
                                const Instant &now) {
    const PendingVariationValues values = pendingVariationValues(note.costImpact);
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("item"), QString::number(item));
    row.insert(QStringLiteral("description"), note.title);
    row.insert(QStringLiteral("requested_by"), pendingVariationRequester(note));
    row.insert(QStringLiteral("requested_date"),
               note.raisedAt.toDateTime().date().toString(QStringLiteral("dd/MM/yy")));
    row.insert(QStringLiteral("bq_ref"), note.displayReference());
    // With a quantity of one, the rate is also the whole amount shown under omit or add.
    row.insert(QStringLiteral("quantity"), QStringLiteral("1"));
    row.insert(QStringLiteral("unit"), QStringLiteral("item"));
    row.insert(QStringLiteral("rate"), values.rate);
    row.insert(QStringLiteral("omit"), values.omit);
    row.insert(QStringLiteral("add"), values.add);
    row.insert(QStringLiteral("comments"), QString());
    row.insert(QStringLiteral("status"), QStringLiteral("Pending"));
    row.insert(QStringLiteral("client_status"), QStringLiteral("Pending"));
    row.insert(QStringLiteral("eot_requested_days"), pendingVariationDays(note.delayDaysClaimed));
    row.insert(QStringLiteral("eot_agreed_days"), pendingVariationDays(note.delayDaysAgreed));
    row.insert(QStringLiteral("photo_urls"), QJsonArray());
    row.insert(QStringLiteral("financial_statement_id"), statementId);
    row.insert(QStringLiteral("source_action_id"), note.id);
    row.insert(QStringLiteral("contractor_updated_at"), now.toIsoUtc());
    return row;
}

QJsonObject newSiteCommercialDocument() {
    QJsonObject document;
    document.insert(QStringLiteral("vat_rate"), QStringLiteral("20"));
    document.insert(QStringLiteral("provisional_sums"), QJsonArray());
    document.insert(QStringLiteral("variations"), QJsonArray());
    document.insert(QStringLiteral("financial_issue_log"), QJsonArray());
    return document;
}

} // namespace pellorin::site
