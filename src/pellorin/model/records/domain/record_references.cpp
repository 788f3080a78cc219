/*
 * Works out record references such as "RFI-004" purely from the records passed in, with no counter
 * kept between calls. A category picks its prefix from one static table, and the next number comes
 * from scanning the display references already in the list. Both renumbering functions go through
 * one template, which sorts a copy, numbers it by position and answers edited copies. The input
 * lists are not changed, so a new reference takes effect only once the caller stores the answered
 * writes.
 */
#include "model/records/domain/record_references.h"
#include "model/records/domain/record_link_stamp.h"
#include "model/records/domain/record_client_status.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace pellorin::records {

namespace {

struct CategoryNumbering {
    const char *prefix;
    const char *ownerType;
};

// Keys are matched exactly, case included. A category without a row gets "ACT" and "Contractor"
// from the two lookups below, so the "Client decision" row matters only for its owner type.
// "Project drawing" and "Snag drawing" share "DRG" and therefore one number sequence.
const QHash<QString, CategoryNumbering> &numberings() {
    static const QHash<QString, CategoryNumbering> table{
        {QStringLiteral("RFI"), {"RFI", "Client"}},
        {QStringLiteral("Delay risk"), {"DL", "TBC / under review"}},
        {QStringLiteral("Early warning"), {"EW", "Client"}},
        {QStringLiteral("Variation"), {"VAR", "Client"}},
        {QStringLiteral("Daily site diary"), {"DSD", "Contractor"}},
        {QStringLiteral("Weather"), {"WTH", "Contractor"}},
        {QStringLiteral("H&S"), {"HS", "Contractor"}},
        {QStringLiteral("Photo evidence"), {"PH", "Contractor"}},
        {QStringLiteral("Site survey"), {"SS", "Contractor"}},
        {QStringLiteral("Site survey drawing"), {"SSD", "Contractor"}},
        {QStringLiteral("Snag"), {"SG", "Contractor"}},
        {QStringLiteral("Project drawing"), {"DRG", "Contractor"}},
        {QStringLiteral("Snag drawing"), {"DRG", "Contractor"}},
        {QStringLiteral("Client decision"), {"ACT", "Client"}},
    };
    return table;
}

// Padding only widens: 7 gives "007", while 1000 stays "1000".
QString padded(qint64 number) { return QString::number(number).rightJustified(3, QLatin1Char('0')); }

bool isActionPrefix(const QString &prefix) { return prefix == QLatin1String("ACT"); }

// Sorts the records by `number` (equal numbers by creation time) and answers the writes that give
// each the reference `wanted` makes for its position (none: the record keeps its reference).
template<typename Number, typename Wanted>
QList<ProjectActionItem> renumberingWrites(const QList<ProjectActionItem> &records, const Instant &now, Number number,
                                           Wanted wanted) {
    QList<ProjectActionItem> sorted = records;
    // The sort is stable, so records with the same number and the same creation time keep the
    // order they were given in.
    std::stable_sort(sorted.begin(), sorted.end(), [&number](const ProjectActionItem &a, const ProjectActionItem &b) {
        const qint64 left = number(a);
        const qint64 right = number(b);
        if (left != right) {
            return left < right;
        }
        return a.createdAt < b.createdAt;
    });
    QList<ProjectActionItem> writes;
    qint64 position = 0;
    for (const ProjectActionItem &record : sorted) {
        // Counted before any test, so a record that gets no write still takes its place and the
        // ones after it do not move up.
        ++position;
        const std::optional<QString> reference = wanted(record, position);
        // The test reads the displayed reference, not the `reference` field: a record that already
        // shows the wanted text gives no write and keeps its old `updatedAt`.
        if (!reference || record.displayReference() == *reference) {
            continue;
        }
        ProjectActionItem changed = record.editedCopy();
        changed.reference = *reference;
        changed.updatedAt = now;
        writes.append(changed);
    }
    return writes;
}

} // namespace

QString prefixForCategory(const QString &category) {
    const auto found = numberings().constFind(category);
    return QString::fromUtf8(found == numberings().cend() ? "ACT" : found->prefix);
}

QString ownerTypeFor(const QString &category) {
    const auto found = numberings().constFind(category);
    return QString::fromUtf8(found == numberings().cend() ? "Contractor" : found->ownerType);
}

QString nextReferenceForPrefix(const QList<ProjectActionItem> &records, const QString &prefix) {
    // The prefix is escaped so that its characters match literally, and both ends are anchored:
    // for "SS", "SS-004" matches but "SSD-004" and "SS-004A" do not.
    const QRegularExpression exact(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                   QStringLiteral("-(\\d+)$"));
    qint64 count = 0;
    qint64 highest = 0;
    for (const ProjectActionItem &record : records) {
        const QString reference = record.displayReference();
        // This test is wider than the pattern, as no "-" is asked for. With SS-001, SSD-001 and
        // SSD-002, prefix "SS" counts three but has 1 as its highest number, so the next is
        // "SS-004".
        if (!reference.startsWith(prefix)) {
            continue;
        }
        ++count;
        // The pattern holds the prefix it is given: built once per call, not once for all calls.
        const QRegularExpressionMatch match = exact.match(reference); // clazy:exclude=use-static-qregularexpression
        // A run of digits too long for 64 bits leaves this false: the reference is still counted
        // but cannot raise the highest number.
        bool fits = false;
        const qint64 number = match.hasMatch() ? match.captured(1).toLongLong(&fits) : 0;
        if (fits) {
            highest = std::max(highest, number);
        }
    }
    // RFI-001 and RFI-005 give a count of 2 and a highest of 5, so the next is "RFI-006". An empty
    // list gives "RFI-001".
    return prefix + QLatin1Char('-') + padded(std::max(count, highest) + 1);
}

QString nextReference(const QList<ProjectActionItem> &records, const QString &category) {
    return nextReferenceForPrefix(records, prefixForCategory(category));
}

QString sitePrefixForCategory(const QString &category) {
    if (category == QLatin1String("Potential event")) {
        return QStringLiteral("PE");
    }
    if (category == QLatin1String("Site note")) {
        return QStringLiteral("SN");
    }
    // This overrides the register's "DL", so the same category is numbered differently by
    // nextSiteReference() and nextReference().
    if (category == QLatin1String("Delay risk")) {
        return QStringLiteral("ACT");
    }
    return prefixForCategory(category);
}

QString nextSiteReference(const QList<ProjectActionItem> &records, const QString &category) {
    return nextReferenceForPrefix(records, sitePrefixForCategory(category));
}

// Only digits at the very end count: "P2-014" gives 14, and "SG-012A" gives 999999. That value
// sorts such records behind the ordinary numbers when site items are renumbered.
qint64 trailingReferenceNumber(const QString &reference) {
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch match = digits.match(reference);
    if (!match.hasMatch()) {
        return 999999;
    }
    bool fits = false;
    const qint64 number = match.captured(1).toLongLong(&fits);
    return fits ? number : 999999;
}

QList<ProjectActionItem> renumberedSiteItems(const QList<ProjectActionItem> &records, const Instant &now) {
    return renumberingWrites(
        records, now,
        [](const ProjectActionItem &record) { return trailingReferenceNumber(record.displayReference()); },
        [](const ProjectActionItem &record, qint64 position) -> std::optional<QString> {
            // Positions run across prefixes: PE-002 and SN-005 become PE-001 and SN-002. A
            // reference without "-" is kept whole as the prefix.
            return record.displayReference().section(QLatin1Char('-'), 0, 0) + QLatin1Char('-') + padded(position);
        });
}

// Takes the first digits wherever they stand, unlike trailingReferenceNumber(): "P2-014" gives 2
// here. No digits, or too many for 64 bits, gives 999999.
qint64 actionReferenceNumber(const ProjectActionItem &record) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(record.displayReference());
    if (!match.hasMatch()) {
        return 999999;
    }
    bool fits = false;
    const qint64 number = match.captured(0).toLongLong(&fits);
    return fits ? number : 999999;
}

// The kinds are tested before the plain category, so a snag or survey item is matched by its list
// or report key and not by its category. The deleted record is skipped by id, so `records` may
// still hold it. The answer keeps the order of `records`.
QList<ProjectActionItem> renumberableSiblingsAfterDelete(const QList<ProjectActionItem> &records,
                                                         const ProjectActionItem &deleted) {
    QList<ProjectActionItem> siblings;
    if (isDrawingItem(deleted)) {
        return siblings;
    }
    if (isSnagItem(deleted)) {
        const QString key = snagListKeyFor(deleted);
        for (const ProjectActionItem &record : records) {
            if (record.id != deleted.id && isSnagItem(record) && snagListKeyFor(record) == key) {
                siblings.append(record);
            }
        }
        return siblings;
    }
    if (isSiteSurveyItem(deleted)) {
        const QString key = siteSurveyReportKeyFor(deleted);
        for (const ProjectActionItem &record : records) {
            if (record.id != deleted.id && isSiteSurveyItem(record) && siteSurveyReportKeyFor(record) == key) {
                siblings.append(record);
            }
        }
        return siblings;
    }
    for (const ProjectActionItem &record : records) {
        if (record.id != deleted.id && record.category == deleted.category &&
            !isActionPrefix(prefixForCategory(record.category))) {
            siblings.append(record);
        }
    }
    return siblings;
}

bool hasIssuedClientRecord(const QList<ProjectActionItem> &records) {
    for (const ProjectActionItem &record : records) {
        if (hasText(record.clientComment) || hasText(record.clientResponder) || record.clientRespondedAt) {
            return true;
        }
        // Case and outer spaces are ignored, so " Pending " does not count as issued. A blank
        // status is not "pending" and does count.
        if (record.clientStatus.trimmed().toLower() != QLatin1String("pending")) {
            return true;
        }
        // The journal is read even when the current status is pending, so a record with an earlier
        // client link or sign-off in it still counts as issued.
        for (const QCborMap &entry : record.clientJournal) {
            const QString status = jsonValueText(entry.value(QStringLiteral("status")));
            if (parseRecordLinkStamp(status) == RecordLinkStamp::clientLinkIssued ||
                parseRecordClientStatus(status) == RecordClientStatus::signedOff) {
                return true;
            }
        }
    }
    return false;
}

// Sorted by the first digits of each reference. RFI-002, an action ACT-003 and RFI-007 take
// positions 1, 2 and 3, which gives RFI-001, an untouched ACT-003 and RFI-003. The prefix is taken
// from the category, so a record whose old reference had another prefix changes to its category's
// own.
QList<ProjectActionItem> renumberedActionItems(const QList<ProjectActionItem> &records, const Instant &now) {
    return renumberingWrites(records, now, actionReferenceNumber,
                             [](const ProjectActionItem &record, qint64 position) -> std::optional<QString> {
                                 const QString prefix = prefixForCategory(record.category);
                                 if (isActionPrefix(prefix)) {
                                     return std::nullopt;
                                 }
                                 return prefix + QLatin1Char('-') + padded(position);
                             });
}

} // namespace pellorin::records
