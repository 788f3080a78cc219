/*
 * Turns a project action item into a pending variation line, and works out the item number and
 * display name that go with it. A caller can ask existingPendingVariationName whether the note
 * already has a line and take the number from nextVariationItemNumber. pendingVariationRow makes
 * neither check itself: it uses the item, id and time it is given and returns the row without
 * storing it.
 */
#include "model/commercial/domain/pending_variation_rows.h"

#include "core/values/json_value_text.h"
#include "core/values/money.h"

#include <QJsonArray>
#include <QStringList>

#include <cstdlib>

namespace pellorin::site {

namespace {

// The sign is dropped and the pence are padded to two digits: -1205 gives 12 and 5, so "12.05".
QString twoDecimals(qint64 pence) {
    const qint64 size = std::llabs(pence);
    return QStringLiteral("%1.%2").arg(size / 100).arg(size % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

PendingVariationValues pendingVariationValues(const QCborValue &costImpact) {
    // Whole numbers are converted without passing through a double. A value that is not a number
    // reads as 0 and leaves all three texts empty.
    const qint64 pence = costImpact.isInteger() ? penceOf(costImpact.toInteger()) : penceOf(costImpact.toDouble());
    PendingVariationValues values;
    // The sign is tested on the rounded pence, so 0.004 fills nothing. An impact of -250.5 becomes
    // -25050 pence, giving rate and omit "250.50" and an empty add.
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

QString pendingVariationRequester(const ProjectActionItem &note) {
    QStringList parts;
    for (const QString &part :
         {note.ownerName.value_or(QString()), note.ownerCompany.value_or(QString()), note.ownerType}) {
        const QString trimmed = part.trimmed();
        // "None" is matched in any case but repeats only exactly: "Client", " Client " and "None"
        // give "Client", while "Client" and "CLIENT" both stay.
        if (trimmed.isEmpty() || trimmed.compare(QLatin1StringView("none"), Qt::CaseInsensitive) == 0 ||
            parts.contains(trimmed)) {
            continue;
        }
        parts.append(trimmed);
    }
    return parts.join(QStringLiteral(" / "));
}

QString pendingVariationDays(qint64 days) { return days >= 1 ? QString::number(days) : QString(); }

int nextVariationItemNumber(const QList<std::optional<StoredCommercialLine>> &lines, const QString &statementId) {
    qint64 largest = 0;
    for (const std::optional<StoredCommercialLine> &line : lines) {
        if (!line || jsonScalarText(line->value(LineKey::statementId)) != statementId) {
            continue;
        }
        bool whole = false;
        const qint64 item = jsonScalarText(line->value(LineKey::item)).trimmed().toLongLong(&whole);
        // Blank items and ones like "3a" fail the conversion and do not count, and gaps are not
        // filled: items 1, 7 and "3a" lead to 8.
        if (whole && item > largest) {
            largest = item;
        }
    }
    return int(largest + 1);
}

std::optional<QString> existingPendingVariationName(const QList<std::optional<StoredCommercialLine>> &lines,
                                                    const QString &noteId) {
    for (const std::optional<StoredCommercialLine> &line : lines) {
        // The search covers the lines of every statement passed in, and the first line made from
        // the note decides the name.
        if (!line || jsonScalarText(line->value(LineKey::sourceRecord)) != noteId) {
            continue;
        }
        const QString item = jsonScalarText(line->value(LineKey::item)).trimmed();
        return item.isEmpty() ? QStringLiteral("Variation") : QStringLiteral("Variation item ") + item;
    }
    return std::nullopt;
}

QString pendingVariationName(int item) { return QStringLiteral("Variation item %1").arg(item); }

StoredCommercialLine pendingVariationRow(const ProjectActionItem &note, const QString &statementId, int item, qint64 id,
                                         const Instant &now) {
    const PendingVariationValues values = pendingVariationValues(note.costImpact);
    StoredCommercialLine row;
    row.set(LineKey::id, id);
    row.set(LineKey::item, QString::number(item));
    row.set(LineKey::description, note.title);
    row.set(LineKey::requestedBy, pendingVariationRequester(note));
    row.set(LineKey::requestedDate, note.raisedAt.toDateTime().date().toString(QStringLiteral("dd/MM/yy")));
    row.set(LineKey::bqRef, note.displayReference());
    // A quantity of one "item" makes the rate the whole size of the impact; its direction shows
    // only in omit or add.
    row.set(LineKey::quantity, QStringLiteral("1"));
    row.set(LineKey::unit, QStringLiteral("item"));
    row.set(LineKey::rate, values.rate);
    row.set(LineKey::omit, values.omit);
    row.set(LineKey::add, values.add);
    row.set(LineKey::comments, QString());
    row.set(LineKey::status, QStringLiteral("Pending"));
    row.set(LineKey::clientStatus, QStringLiteral("Pending"));
    row.set(LineKey::eotRequestedDays, pendingVariationDays(note.delayDaysClaimed));
    row.set(LineKey::eotAgreedDays, pendingVariationDays(note.delayDaysAgreed));
    row.set(LineKey::photoUrls, QJsonArray());
    row.set(LineKey::statementId, statementId);
    // This is the link existingPendingVariationName searches by; without it the note would appear
    // to have no line yet.
    row.set(LineKey::sourceRecord, note.id);
    row.set(LineKey::contractorUpdatedAt, now.toIsoUtc());
    return row;
}

} // namespace pellorin::site
