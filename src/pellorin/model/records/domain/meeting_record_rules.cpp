/*
 * Works out what a progress meeting PDF and its photos show, as plain functions that take records
 * and hand back new lists, text or bytes, leaving their input untouched. A few small tests (site
 * report, diary, meeting action, week number) are shared by the selecting, grouping and title
 * functions, so changing one of them moves records in several places at once. Lists are filtered
 * first and then stably sorted or grouped, so records that tie keep the order they came in. Photos
 * take a separate path: text to bytes, bytes to a decoded picture, then either the stored bytes or
 * a fresh JPEG. Days and times are worked out in the machine's local zone.
 */
#include "model/records/domain/meeting_record_rules.h"

#include "core/values/date_forms.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_annotations.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::recordpdf {

namespace {
// Kept in lower case because isMeetingAction lowers the category before looking it up; an entry
// with a capital letter would never match.
const QStringList &meetingActionKinds() {
    static const QStringList kinds{QStringLiteral("action"),        QStringLiteral("rfi"),
                                   QStringLiteral("variation"),     QStringLiteral("potential event"),
                                   QStringLiteral("early warning"), QStringLiteral("h&s")};
    return kinds;
}
bool isMeetingAction(const ProjectActionItem &record) {
    return meetingActionKinds().contains(record.category.toLower());
}
} // namespace

QDateTime recordLocalTime(const Instant &instant) { return instant.toUtc().toLocalTime(); }

// The day follows the local zone, so 23:30 UTC on 3 February is 4 February on a machine one hour
// ahead. Comparisons by day must go through here to agree with the dates that are printed.
QDate recordLocalDay(const Instant &instant) { return recordLocalTime(instant).date(); }

QString recordLocalTimeText(const Instant &instant) {
    return recordLocalTime(instant).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

std::optional<int> reportWeekNumber(const ProjectActionItem &record) {
    // The word boundaries keep "midweek 3" and "week 12b" out, while "Week12" without a space
    // matches. Leading zeros are skipped outside the captured digits, but "week 0" still gives 0
    // because at least one digit must be captured.
    static const QRegularExpression week(QStringLiteral("\\bweek\\s*0*(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The title is searched first, then the details, then the reference, and the first usable
    // number wins: "Week 12" in the title hides "week 11" in the details.
    for (const QString &text :
         {record.title, record.details.value_or(QString()), record.reference.value_or(QString())}) {
        const QRegularExpressionMatch match = week.match(text);
        if (match.hasMatch()) {
            bool ok = false;
            const int number = match.captured(1).toInt(&ok);
            // A run of digits too long for an int fails here, and the search goes on with the next
            // text.
            if (ok) {
                return number;
            }
        }
    }
    return std::nullopt;
}

bool isVisitSiteReport(const ProjectActionItem &record) {
    // Either sign is enough. The tag must match exactly, while the category may be in any letter
    // case.
    return record.tags.contains(QStringLiteral("site-report")) ||
           record.category.toLower() == QLatin1String("site meeting report");
}

std::optional<ProjectActionItem> latestSiteReport(const QList<ProjectActionItem> &records) {
    std::optional<ProjectActionItem> latest;
    for (const ProjectActionItem &record : records) {
        if (!isVisitSiteReport(record)) {
            continue;
        }
        if (!latest) {
            latest = record;
            continue;
        }
        const auto a = reportWeekNumber(record);
        const auto b = reportWeekNumber(*latest);
        // Week numbers decide only when both reports have one and they differ: week 12 beats week
        // 11 even if week 11 was raised later. Otherwise the raised time decides, and as the test
        // is strict, a tie keeps the report found first.
        const bool later = a && b && *a != *b ? *a > *b : record.raisedAt > latest->raisedAt;
        if (later) {
            latest = record;
        }
    }
    return latest;
}

bool isDiaryRecord(const ProjectActionItem &record) {
    // Any one of the three signs makes a diary record. Category and source are compared without
    // outer spaces or letter case; the tag must match exactly.
    return record.tags.contains(QStringLiteral("daily-site-diary")) ||
           record.category.trimmed().toLower() == QLatin1String("daily site diary") ||
           record.source.trimmed().toLower() == QLatin1String("daily site diary");
}

QList<ProjectActionItem> recordsForProgressMeetingPdf(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> kept;
    for (const ProjectActionItem &record : records) {
        if (!isDiaryRecord(record) && !isAutomaticProgrammeHistory(record)) {
            kept << record;
        }
    }
    return kept;
}

QList<ProjectActionItem> siteReportItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report) {
    const QString tag = QStringLiteral("site-report:") + report.id;
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records) {
        // The whole tag is compared, so a report with id "1" does not pick up records tagged
        // "site-report:12".
        if (record.tags.contains(tag)) {
            items << record;
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; });
    return items;
}

QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report) {
    const QString tag = QStringLiteral("site-report:") + report.id;
    const QDate reportDay = recordLocalDay(report.raisedAt);
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records) {
        // Records tagged to this report are skipped because siteReportItems lists them. The raised
        // date is compared by local day, not by time, so an open action raised at 16:00 still
        // counts for a report raised at 09:00 that day.
        if (record.id == report.id || record.tags.contains(tag) || isVisitSiteReport(record) || record.isClosed() ||
            !isMeetingAction(record) || recordLocalDay(record.raisedAt) > reportDay) {
            continue;
        }
        items << record;
    }
    std::stable_sort(items.begin(), items.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        // An action with no due date is placed by its creation time on the same scale as the due
        // dates: one created on 1 March comes before one due on 5 March.
        return a.dueAt.value_or(a.createdAt) < b.dueAt.value_or(b.createdAt);
    });
    return items;
}

QList<RecordGroup> ownerActionGroups(const QList<ProjectActionItem> &records) {
    QMap<QString, QList<ProjectActionItem>> byOwner; // QString order is code-unit order
    for (const ProjectActionItem &record : records) {
        if (!isMeetingAction(record)) {
            continue;
        }
        // Falls through name, company and type until one is not blank. Each is trimmed first, so a
        // field of spaces counts as missing and owners that differ only in outer spaces share a
        // group.
        QString owner = record.ownerName.value_or(QString()).trimmed();
        if (owner.isEmpty()) {
            owner = record.ownerCompany.value_or(QString()).trimmed();
        }
        if (owner.isEmpty()) {
            owner = record.ownerType.trimmed();
        }
        if (owner.isEmpty()) {
            owner = QStringLiteral("Unassigned");
        }
        // The first record of an owner creates the list; later ones are added in input order.
        byOwner[owner] << record;
    }
    QList<RecordGroup> groups;
    for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it) {
        groups.append(RecordGroup{it.key(), std::nullopt, it.value()});
    }
    return groups;
}

QList<RecordGroup> meetingRecordGroups(const QList<ProjectActionItem> &records) {
    QList<RecordGroup> groups;
    // Holds each kind's position in the groups list. Positions stay valid when the list grows and
    // moves its elements, which pointers to the groups would not.
    QHash<QString, qsizetype> index;
    for (const ProjectActionItem &record : records) {
        if (isVisitSiteReport(record)) {
            continue;
        }
        QString kind = record.category.trimmed();
        if (kind.isEmpty()) {
            kind = QStringLiteral("Site Notes");
        }
        auto found = index.constFind(kind);
        if (found == index.cend()) {
            // The position is taken before the group is appended, so it is the index the new group
            // is about to get: 0 for the first kind, 1 for the second.
            found = index.insert(kind, groups.size());
            groups.append(RecordGroup{kind, std::nullopt, {}});
        }
        groups[*found].records << record;
    }
    return groups;
}

QString progressMeetingTitle(const std::optional<ProjectActionItem> &report) {
    if (!report) {
        return QStringLiteral("Progress meeting");
    }
    const QString date = formatDateNumericFull(recordLocalDay(report->raisedAt));
    // Tests whether a number was found, not its value, so a report titled "week 0" still prints
    // its week.
    if (const auto week = reportWeekNumber(*report)) {
        return QStringLiteral("Progress meeting\nWeek %1 - %2").arg(*week).arg(date);
    }
    return QStringLiteral("Progress meeting\n") + date;
}

QStringList meetingRecordMetadata(const ProjectActionItem &record) {
    QStringList parts;
    QStringList owners;
    for (const QString &value : {record.ownerName.value_or(QString()).trimmed(),
                                 record.ownerCompany.value_or(QString()).trimmed(), record.ownerType.trimmed()}) {
        // The same text in two fields is printed once: company "Contractor" and type "Contractor"
        // give "Owner: Contractor".
        if (!value.isEmpty() && !owners.contains(value)) {
            owners << value;
        }
    }
    if (!owners.isEmpty()) {
        parts << QStringLiteral("Owner: ") + owners.join(QStringLiteral(" / "));
    }
    // Adds a labelled part only when the value has text after trimming, so no label is printed
    // with nothing behind it.
    auto add = [&parts](const QString &label, const std::optional<QString> &value) {
        const QString text = value.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            parts << label + text;
        }
    };
    add(QStringLiteral("Raised by: "), record.raisedBy);
    parts << QStringLiteral("Raised: ") + formatDateDotted(recordLocalDay(record.raisedAt));
    if (record.dueAt) {
        parts << QStringLiteral("Due: ") + formatDateDotted(recordLocalDay(*record.dueAt));
    }
    add(QStringLiteral("Source: "), record.source);
    add(QStringLiteral("Priority: "), record.priority);
    add(QStringLiteral("Risk: "), record.riskAllocation);
    add(QStringLiteral("Programme: "), record.linkedProgrammeActivity);
    add(QStringLiteral("Commercial: "), record.linkedCommercialReference);
    // One non-zero figure is enough to print both, so 5 days claimed with none agreed reads
    // "Delay: 5d claimed / 0d agreed".
    if (record.delayDaysClaimed != 0 || record.delayDaysAgreed != 0) {
        parts << QStringLiteral("Delay: %1d claimed / %2d agreed")
                     .arg(record.delayDaysClaimed)
                     .arg(record.delayDaysAgreed);
    }
    if (const double cost = costImpactOf(record); cost != 0) {
        parts << QStringLiteral("Cost impact: ") + moneyText(cost);
    }
    return parts;
}

QString meetingClientResponse(const ProjectActionItem &record) {
    const QString status = record.clientStatus.trimmed();
    const QString comment = record.clientComment.value_or(QString()).trimmed();
    const QString responder = record.clientResponder.value_or(QString()).trimmed();
    // Nothing is printed only when all five conditions hold. Any trace of an answer, such as a
    // comment or a response time, brings the line back even if no response was required.
    if (!record.requiresClientResponse && status.toLower() == QLatin1String("pending") && comment.isEmpty() &&
        responder.isEmpty() && !record.clientRespondedAt) {
        return QString();
    }
    QStringList parts{QStringLiteral("Client response: ") + (status.isEmpty() ? QStringLiteral("Pending") : status)};
    if (!responder.isEmpty()) {
        parts << QStringLiteral("by ") + responder;
    }
    if (record.clientRespondedAt) {
        parts << QStringLiteral("on ") + recordLocalTimeText(*record.clientRespondedAt);
    }
    if (!comment.isEmpty()) {
        parts << QStringLiteral("- ") + comment;
    }
    return parts.join(QLatin1Char(' '));
}

QString recordSiteAddress(const Project &project) {
    // The first address with text after trimming wins, so a site address of spaces falls through
    // to the client address.
    for (const auto &value : {project.siteAddress, project.clientAddress}) {
        const QString text = value.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QStringLiteral("Site address not recorded");
}

QString recordPhotoNote(const ProjectActionItem &record, qsizetype photoNumber) {
    return photoNoteForIndex(record.evidenceNote, photoNumber, true).trimmed();
}

PhotoProfileLimits photoProfileLimits(PhotoProfile profile) {
    // The byte limits are 55 and 500 times 1024. They are followed by the longest side in pixels
    // and the JPEG quality.
    return profile == PhotoProfile::Compact ? PhotoProfileLimits{56320, 900, 52} : PhotoProfileLimits{512000, 1100, 62};
}

std::optional<QByteArray> recordPhotoBytes(const QString &source, PhotoProfile profile) {
    const QString trimmedSource = source.trimmed();
    if (trimmedSource.isEmpty()) {
        return std::nullopt;
    }
    QString data = trimmedSource;
    // Everything up to the first comma of a data URL is dropped, the declared picture type
    // included; the decoded bytes decide the format later. Without a comma there is no data to
    // read.
    if (trimmedSource.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = trimmedSource.indexOf(QLatin1Char(','));
        if (comma < 0) {
            return std::nullopt;
        }
        data = trimmedSource.mid(comma + 1);
    }
    // Decoding stops at the first character that is not base64. The default mode would skip it and
    // could hand on damaged bytes.
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty()) {
        return std::nullopt;
    }
    const PhotoProfileLimits limits = photoProfileLimits(profile);
    // Every photo is decoded, small ones too: bytes that are no picture, or a picture the PDF
    // cannot embed as stored (GIF, WEBP, BMP), would otherwise fail the whole document, and the
    // page draws stored pixels as they lie, so a photo tagged to be turned is re-encoded upright.
    QImage image = records::decodeUprightImage(result.decoded);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    if (result.decoded.size() <= limits.byteLimit) {
        QBuffer stored;
        // The data must be set before the buffer is opened, as QBuffer ignores setData while it is
        // open.
        stored.setData(result.decoded);
        stored.open(QIODevice::ReadOnly);
        QImageReader reader(&stored);
        const QByteArray format = reader.format();
        // The stored bytes are kept as they are, which spares a JPEG a second lossy compression.
        // Only the byte count opens this path, so a picture light enough in bytes keeps its pixel
        // size even beyond the side limit.
        if ((format == "jpeg" || format == "png") && reader.transformation() == QImageIOHandler::TransformationNone) {
            return result.decoded;
        }
    }
    // The longer side is brought to the limit and the other follows in proportion: with a limit of
    // 900, 4000 by 3000 becomes 900 by 675. Smaller pictures are never enlarged, only encoded
    // again below.
    if (std::max(image.width(), image.height()) > limits.sideLimit) {
        image = image.width() < image.height() ? image.scaledToHeight(limits.sideLimit, Qt::SmoothTransformation)
                                               : image.scaledToWidth(limits.sideLimit, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", limits.quality)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace pellorin::recordpdf
