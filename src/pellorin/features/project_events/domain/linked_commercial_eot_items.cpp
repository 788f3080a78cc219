/*
 * Turns the provisional sums and variations of a stored commercial document into one date-ordered
 * list of items that carry time claims. Each line has its status settled first, because the status
 * decides whether missing agreed days are filled in and whether agreed days and money are cleared.
 * Lines without any days are dropped, and the two sections are then merged and sorted. The status
 * tests search for lower-case words inside the status text and are shared by the item methods, the
 * list building and the colour choice.
 */
#include "features/project_events/domain/linked_commercial_eot_items.h"

#include "core/theme/delay_palette.h"
#include "core/values/calendar.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace pellorin::project_events {

namespace {

bool containsAny(const QString &status, std::initializer_list<QLatin1StringView> words) {
    const QString lowered = status.toLower();
    return std::any_of(words.begin(), words.end(),
                       [&lowered](QLatin1StringView word) { return lowered.contains(word); });
}

// The limit keeps the value well inside the 64-bit range, since converting one beyond it has no
// defined result; such values, infinities and not-a-number become 0. Halves round away from zero:
// 2.5 gives 3 and -2.5 gives -3.
qint64 roundedDays(double value) {
    if (!std::isfinite(value) || std::abs(value) >= 9.0e15) {
        return 0;
    }
    return qint64(std::llround(value));
}

// A stored text trimmed, else `fallback` (detail::string over the text as stored).
QString linkedText(const QString &text, const QString &fallback = QString()) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

bool LinkedCommercialEotItem::isRejected() const { return linkedStatusIsRejected(status); }

// Rejection takes precedence, so a status that mentions both an agreement and a withdrawal is not
// approved.
bool LinkedCommercialEotItem::isApproved() const { return !isRejected() && linkedStatusIsApproved(status); }

// The states don't cover every status: "Submitted" is neither rejected, approved nor pending.
// Approved and pending can both hold, as for "Agreed, pending review".
bool LinkedCommercialEotItem::isPending() const {
    return !isRejected() && containsAny(status, {QLatin1StringView("pending"), QLatin1StringView("review"),
                                                 QLatin1StringView("disputed")});
}

bool linkedStatusIsApproved(const QString &status) {
    return containsAny(status, {QLatin1StringView("approved"), QLatin1StringView("agreed")});
}

bool linkedStatusIsRejected(const QString &status) {
    return containsAny(status, {QLatin1StringView("rejected"), QLatin1StringView("withdrawn")});
}

QString linkedStatusFromClient(const QString &clientStatus) {
    const QString status = clientStatus.trimmed();
    // These names must match exactly after trimming, letter case included; "approved" ends up as
    // "Pending".
    if (status == u"Approved" || status == u"Agreed" || status == u"Disputed" || status == u"Rejected") {
        return status;
    }
    if (status == u"Needs clarification" || status == u"Breakdown requested") {
        return QStringLiteral("Client review");
    }
    return QStringLiteral("Pending");
}

QString linkedCommercialStatus(const CommercialLine &row) {
    const QString client = linkedText(row.clientStatus);
    // Once the client status has any text, the line's own status is ignored, even when the
    // client's wording is unknown and maps to "Pending".
    if (!client.isEmpty()) {
        return linkedStatusFromClient(client);
    }
    return linkedText(row.status, QStringLiteral("Pending"));
}

qint64 parseLinkedEotDays(const QJsonValue &value) {
    const QString text = detail::string(value).toLower();
    if (text.isEmpty()) {
        return 0;
    }
    // A number, optionally the upper end of a range, then optionally a unit standing as a word.
    static const QRegularExpression amount(QStringLiteral(
        "(-?\\d+(?:\\.\\d+)?)(?:\\s*[-\\x{2013}]\\s*(\\d+(?:\\.\\d+)?))?(?:\\s*(weeks?|w|days?|d)(?!\\p{L}))?"));
    qint64 sum = 0;
    // Each amount found is added up, so "2 weeks + 3 days" gives 10 + 3 = 13.
    for (auto it = amount.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // For a range the upper end counts: "5-10 days" gives 10, and "1-2 weeks" gives 2 * 5 =
        // 10.
        const QString figure = match.hasCaptured(2) ? match.captured(2) : match.captured(1);
        double number = figure.toDouble();
        // A week counts as five days. The text was lower-cased above, so "W" works too, and an
        // amount without a unit is taken as days.
        if (match.captured(3).startsWith(u'w')) {
            number *= 5;
        }
        // Rounding happens per amount, before adding: "0.5 weeks + 0.5 weeks" gives 3 + 3 = 6.
        sum += roundedDays(number);
    }
    // A sum of zero also arises when nothing matched or the amounts cancel out; the whole text is
    // then read as a single number.
    if (sum != 0) {
        return sum;
    }
    return roundedDays(detail::doubleValue(QJsonValue(text)));
}

std::optional<QDate> readCommercialDate(const QJsonValue &value) {
    const QString text = detail::string(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The day-first patterns differ only in how many digits each part has, so one reading in
    // their order serves them all.
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const QRegularExpressionMatch match = dayFirst.match(text); match.hasMatch()) {
        int year = match.captured(3).toInt();
        // Two-digit years belong to 2000 to 2099, so "3/2/25" is 3 February 2025.
        if (match.captured(3).size() == 2) {
            year += 2000;
        }
        const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
        // An impossible date such as 31/02/2025 is not returned here but falls through to the
        // general parser at the end.
        if (date.isValid()) {
            return date;
        }
    }
    if (const QRegularExpressionMatch match = yearFirst.match(text); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (date.isValid()) {
            return date;
        }
    }
    return parseDateOnly(text);
}

QString linkedCommercialComments(const CommercialLine &row) {
    QStringList lines;
    const QString comments = linkedText(row.comments);
    if (!comments.isEmpty()) {
        lines << QStringLiteral("Contractor: ") + comments;
    }
    const QString clientComment = linkedText(row.clientComment);
    if (!clientComment.isEmpty()) {
        lines << QStringLiteral("Client: ") + clientComment;
    }
    for (const CommercialJournalEntry &entry : row.communicationJournal) {
        const QString status = linkedText(entry.status);
        const QString comment = linkedText(entry.comment);
        // An entry that names just a responder says nothing and is skipped. Otherwise the present
        // parts are joined, as in "Client | Agreed | 5 days accepted", in the order of the
        // journal.
        if (status.isEmpty() && comment.isEmpty()) {
            continue;
        }
        QStringList parts{linkedText(entry.responder, QStringLiteral("Client"))};
        if (!status.isEmpty()) {
            parts << status;
        }
        if (!comment.isEmpty()) {
            parts << comment;
        }
        lines << parts.join(QStringLiteral(" | "));
    }
    return lines.isEmpty() ? QStringLiteral("-") : lines.join(u'\n');
}

QRgb linkedCommercialStatusColour(const QString &status) {
    if (linkedStatusIsApproved(status)) {
        return delaypalette::linkedApproved;
    }
    if (linkedStatusIsRejected(status)) {
        return delaypalette::linkedRejected;
    }
    // The first match decides, so "Disputed - under review" gets the disputed colour, not the
    // review colour.
    if (containsAny(status, {QLatin1StringView("disputed")})) {
        return delaypalette::linkedDisputed;
    }
    if (containsAny(status, {QLatin1StringView("review")})) {
        return delaypalette::linkedReview;
    }
    return delaypalette::linkedPending;
}

QList<LinkedCommercialEotItem> linkedCommercialItemsFromSection(const QString &sectionLabel,
                                                                const QList<std::optional<CommercialLine>> &lines) {
    QList<LinkedCommercialEotItem> items;
    // Any label other than exactly "Provisional Sums" gets the variation prefix.
    const QString prefix = sectionLabel == u"Provisional Sums" ? QStringLiteral("PS") : QStringLiteral("VAR");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A skipped entry still counts towards the position, so a third line without an item
        // number is "VAR-3" even if the second is empty.
        if (!lines.at(i)) {
            continue;
        }
        const CommercialLine &row = *lines.at(i);
        LinkedCommercialEotItem item;
        item.status = linkedCommercialStatus(row);
        item.requestedDays = parseLinkedEotDays(QJsonValue(row.eotRequestedDays));
        item.agreedDays = parseLinkedEotDays(QJsonValue(row.eotAgreedDays));
        // An approval without agreed days is taken as agreement to the full request: 10 requested
        // and 0 agreed becomes 10 agreed.
        if (linkedStatusIsApproved(item.status) && item.agreedDays == 0) {
            item.agreedDays = item.requestedDays;
        }
        if (item.requestedDays == 0 && item.agreedDays == 0) {
            continue;
        }
        item.reference = prefix + u'-' + linkedText(row.item, QString::number(i + 1));
        item.section = sectionLabel;
        item.description = linkedText(row.description, QStringLiteral("Commercial item"));
        item.bqRef = linkedText(row.bqRef);
        item.requestedBy = linkedText(row.requestedBy);
        item.requestedDate = readCommercialDate(QJsonValue(row.requestedDate));
        // This comes after the zero-day filter, so a rejected line stays listed with its requested
        // days while its agreed days and money no longer count.
        if (linkedStatusIsRejected(item.status)) {
            item.agreedDays = 0;
            item.movement = 0;
        } else {
            // The net change in money: 500 added and 200 omitted gives 300. It is negative when
            // more is omitted than added.
            item.movement = detail::doubleValue(QJsonValue(row.add)) - detail::doubleValue(QJsonValue(row.omit));
        }
        item.comments = linkedCommercialComments(row);
        items.append(std::move(item));
    }
    return items;
}

QList<LinkedCommercialEotItem> linkedCommercialEotItems(const std::optional<QString> &documentText) {
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(documentText);
    if (!document) {
        return {};
    }
    // A standard exception from either section discards the whole list, so a caller gets no
    // half-filled result.
    try {
        QList<LinkedCommercialEotItem> items =
            linkedCommercialItemsFromSection(QStringLiteral("Provisional Sums"), document->provisionalSumsAsStored());
        items << linkedCommercialItemsFromSection(QStringLiteral("Variations"), document->variationsAsStored());
        std::stable_sort(items.begin(), items.end(),
                         [](const LinkedCommercialEotItem &a, const LinkedCommercialEotItem &b) {
                             // Dated items come before undated ones, and two undated items compare
                             // as equal, which keeps the ordering valid for the sort. Being
                             // stable, the sort leaves equal dates in document order, provisional
                             // sums before variations.
                             if (!a.requestedDate || !b.requestedDate) {
                                 return a.requestedDate.has_value() && !b.requestedDate.has_value();
                             }
                             return *a.requestedDate < *b.requestedDate;
                         });
        return items;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::project_events
