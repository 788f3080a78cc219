/*
 * Turns records, journal entries and weather days into the short texts that fill the cells of
 * evidence reports. Small formatters for dates, money, labels and day counts sit at the bottom,
 * and the functions for actions, snags, variations and weather build on them. Longer cells gather
 * optional pieces in a fixed order and hand them to evidence_report_data::join. Nothing here keeps
 * state between calls or reads the clock: functions that depend on the current day take it as an
 * argument.
 */
#include "features/reports/domain/evidence_report_cells.h"

#include "core/values/calendar.h"
#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "model/records/domain/record_text_tidy.h"

#include <QCborArray>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::reports::evidence_report_cells {

namespace {

const QString dash = QStringLiteral("-");

// Journal values are loosely typed, so numbers and booleans are turned into text too: 3 gives "3"
// and true gives "true". A missing key, a null, a list or a map gives an empty text, which callers
// treat as not recorded.
QString journalEntryText(const QCborMap &entry, const char *key) {
    const QCborValue value = entry.value(QLatin1String(key));
    if (value.isString()) {
        return value.toString().trimmed();
    }
    if (value.isInteger()) {
        return QString::number(value.toInteger());
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// Keeps a label from appearing without its value: "By: " with a blank responder gives none, not a
// bare "By: ".
std::optional<QString> prefixedUnlessBlank(const QString &prefix, const QString &text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return prefix + text.trimmed();
}

// The calendar day a time carries in the zone it is held in.
QDate heldDay(const QDateTime &time) { return time.date(); }

// Whole calendar days from one day to another, none below zero.
qint64 daysFrom(const QDate &from, const QDate &to) { return std::max<qint64>(0, calendarDaysBetween(from, to)); }

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }
QString noDecimals(double value) { return QString::number(value, 'f', 0); }

} // namespace

// The result, dots included, never exceeds cellLimit, counted in UTF-16 units and not in visible
// characters. The limit has to be at least 4, or there would be no character before the cut to
// look at.
QString cellText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return dash;
    }
    if (trimmed.size() <= cellLimit) {
        return trimmed;
    }
    qsizetype cut = cellLimit - 3;
    // A character outside the basic plane takes two units. If the cut falls between them, it moves
    // back by one so that no half character is left; the text is then one unit under the limit.
    if (trimmed.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return trimmed.left(cut) + QStringLiteral("...");
}

QString date(const std::optional<QDate> &day) {
    return day && day->isValid() ? day->toString(QStringLiteral("dd.MM.yyyy")) : dash;
}

QString date(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return dash;
    }
    // The day shown is the local one, which can differ from the day the time is held in. For
    // example, 23:30 UTC on 30 June shows as 01.07 under British summer time. The day counts below
    // use the held day instead.
    return time->toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString date(const std::optional<Instant> &time) {
    if (!time || !time->isValid()) {
        return dash;
    }
    return date(std::optional<QDateTime>(time->toDateTime()));
}

QString money(double amount) { return formatPence(penceOf(amount), QStringLiteral("GBP ")); }

// Makes stored codes readable: "in_progress" becomes "In progress" and "PART-APPROVED" becomes
// "Part approved".
QString statusLabel(const QString &text) {
    QString label = text.trimmed();
    if (label.isEmpty()) {
        return QStringLiteral("Not recorded");
    }
    label.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    // simplified also closes up double spaces left by the replacements. A text of only underscores
    // and hyphens is empty after this and is returned empty.
    label = label.simplified().toLower();
    if (label.isEmpty()) {
        return label;
    }
    return label.left(1).toUpper() + label.mid(1);
}

QString signedDays(qint64 days) {
    if (days == 0) {
        return QStringLiteral("0d");
    }
    // Only the plus needs adding, as a negative number brings its own minus: 3 gives "+3d" and -2
    // gives "-2d".
    return (days > 0 ? QStringLiteral("+") : QString()) + QString::number(days) + QLatin1Char('d');
}

QString actionOwner(const ProjectActionItem &record) {
    return evidence_report_data::joinText({record.ownerName, record.ownerCompany, record.ownerType, record.raisedBy});
}

// Collects what is known about an action in a fixed order, from its details to its uploaded files.
// Pieces with nothing to say are left out or passed on as none.
QString actionNotes(const ProjectActionItem &record) {
    QList<std::optional<QString>> pieces;
    pieces << tidyProjectRecordBlock(record.details);
    if (const std::optional<QString> evidence = tidyProjectRecordBlock(record.evidenceNote)) {
        pieces << QStringLiteral("Evidence: ") + *evidence;
    }
    if (record.linkedProgrammeActivity) {
        pieces << prefixedUnlessBlank(QStringLiteral("Linked activity: "), *record.linkedProgrammeActivity);
    }
    // The client status is shown only along with a comment; a status on its own adds no piece.
    if (record.clientComment && !record.clientComment->trimmed().isEmpty()) {
        pieces << QStringLiteral("Client response (") + record.clientStatus + QStringLiteral("): ") +
                      record.clientComment->trimmed();
    }
    // Claimed and agreed days are separate pieces, each shown from one day up, so a claim with
    // nothing agreed shows the claim alone.
    if (record.delayDaysClaimed >= 1) {
        pieces << QStringLiteral("Delay claimed: ") + QString::number(record.delayDaysClaimed) + QLatin1Char('d');
    }
    if (record.delayDaysAgreed >= 1) {
        pieces << QStringLiteral("Delay agreed: ") + QString::number(record.delayDaysAgreed) + QLatin1Char('d');
    }
    if (!record.photoUrls.isEmpty()) {
        pieces << QString::number(record.photoUrls.size()) + QStringLiteral(" photo(s)");
    }
    const auto uploads =
        std::count_if(record.clientJournal.cbegin(), record.clientJournal.cend(), [](const QCborMap &entry) {
            return entry.value(QStringLiteral("type")).toString() == QLatin1String("rfi-evidence");
        });
    if (uploads > 0) {
        pieces << QString::number(uploads) + QStringLiteral(" uploaded RFI evidence file(s)");
    }
    return evidence_report_data::join(pieces);
}

QString orDash(const std::optional<QString> &text) { return text ? orDash(*text) : dash; }

// Unlike cellText this does not shorten the text, so long values pass through whole.
QString orDash(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? dash : trimmed;
}

// A journal time may be a CBOR date or a text, and both are accepted. An unreadable or invalid one
// gives none, so callers need not check validity again.
std::optional<QDateTime> journalDate(const QCborValue &value) {
    if (value.isDateTime()) {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    std::optional<QDateTime> read = parseDateTime(value.toString().trimmed());
    return read && read->isValid() ? read : std::nullopt;
}

// Finds when the requested information arrived: the latest dated client or contractor entry in the
// journal, else the client's response time, else the closing time. The order of the fallbacks
// matters, since a record may be closed well after the answer came.
std::optional<QDateTime> informationSuppliedAt(const ProjectActionItem &record) {
    std::optional<QDateTime> latest;
    for (const QCborMap &entry : record.clientJournal) {
        const QString type = journalEntryText(entry, "type").toLower();
        if (type != QLatin1String("client") && type != QLatin1String("contractor")) {
            continue;
        }
        // Issuing a link is logged under the same types but supplies no information, so it must
        // not count as the arrival.
        if (journalEntryText(entry, "status").toLower().contains(QLatin1String("link issued"))) {
            continue;
        }
        const std::optional<QDateTime> at = journalDate(entry.value(QStringLiteral("created_at")));
        // Entries are compared by time and not by position, so the journal need not be in date
        // order. Those without a readable time are passed over.
        if (at && (!latest || *at > *latest)) {
            latest = at;
        }
    }
    if (latest) {
        return latest;
    }
    if (record.clientRespondedAt && record.clientRespondedAt->isValid()) {
        return record.clientRespondedAt->toDateTime();
    }
    if (record.closedAt && record.closedAt->isValid()) {
        return record.closedAt->toDateTime();
    }
    return std::nullopt;
}

// Counts from the due day to the day of supply, or to `today` when nothing was supplied. Due 1
// March and supplied 4 March gives "3 d"; still open on 4 March gives "3 d outstanding". On or
// before the due day it gives "0d", and without a valid due date a dash. `closed` affects the
// wording, not the count.
QString daysLate(const std::optional<Instant> &due, bool closed, const std::optional<QDateTime> &supplied,
                 const QDate &today) {
    if (!due || !due->isValid()) {
        return dash;
    }
    const QDate until = supplied ? heldDay(*supplied) : today;
    const qint64 days = calendarDaysBetween(due->calendarDate(), until);
    if (days < 1) {
        return QStringLiteral("0d");
    }
    return QString::number(days) + (supplied || closed ? QStringLiteral(" d") : QStringLiteral(" d outstanding"));
}

// Gives one block per journal entry, in journal order. Types are compared in lower case, and one
// that is not known is still listed, as "Review update".
QString journalSummary(const ProjectActionItem &record) {
    QStringList blocks;
    for (const QCborMap &entry : record.clientJournal) {
        const QString type = journalEntryText(entry, "type").toLower();
        QString kind = QStringLiteral("Review update");
        if (type == QLatin1String("contractor")) {
            kind = QStringLiteral("Contractor update");
        } else if (type == QLatin1String("client")) {
            kind = QStringLiteral("Client response");
        } else if (type == QLatin1String("rfi-evidence")) {
            kind = QStringLiteral("Uploaded RFI evidence");
        }
        const QCborValue created = entry.value(QStringLiteral("created_at"));
        // The upload time is used only when created_at is absent or null. A created_at that is
        // present but unreadable does not fall back to it.
        const std::optional<QDateTime> at = journalDate(
            created.isUndefined() || created.isNull() ? entry.value(QStringLiteral("uploaded_at")) : created);
        QList<std::optional<QString>> lines{
            evidence_report_data::dateTime(at) + QStringLiteral(" - ") + kind,
            prefixedUnlessBlank(QStringLiteral("Status: "), journalEntryText(entry, "status")),
            prefixedUnlessBlank(QStringLiteral("By: "), journalEntryText(entry, "responder")),
            prefixedUnlessBlank(QStringLiteral("Comment: "), journalEntryText(entry, "comment"))};
        // The file's name may be under either of two keys; file_name is preferred and "name" is
        // read only when that is blank. The content type is added in brackets when known.
        QString file = journalEntryText(entry, "file_name");
        if (file.isEmpty()) {
            file = journalEntryText(entry, "name");
        }
        if (!file.isEmpty()) {
            const QString contentType = journalEntryText(entry, "content_type");
            lines << QStringLiteral("File: ") + file +
                         (contentType.isEmpty() ? QString() : QStringLiteral(" (") + contentType + QLatin1Char(')'));
        }
        blocks << evidence_report_data::join(lines);
    }
    // The comment held on the record itself is used only when the journal is empty, so a response
    // already in the journal is not listed twice.
    if (record.clientJournal.isEmpty() && record.clientComment && !record.clientComment->trimmed().isEmpty()) {
        const std::optional<QDateTime> responded =
            record.clientRespondedAt ? std::optional<QDateTime>(record.clientRespondedAt->toDateTime()) : std::nullopt;
        blocks << evidence_report_data::join(
            {evidence_report_data::dateTime(responded) + QStringLiteral(" - Client response"),
             QStringLiteral("Status: ") + record.clientStatus,
             record.clientResponder ? prefixedUnlessBlank(QStringLiteral("By: "), *record.clientResponder)
                                    : std::nullopt,
             QStringLiteral("Comment: ") + record.clientComment->trimmed()});
    }
    return blocks.isEmpty() ? dash : blocks.join(QLatin1Char('\n'));
}

// Positive means later than the baseline: a baseline end of 10 May and an end of 13 May gives
// "+3d", while an end of 8 May gives "-2d". Both dates must be valid, otherwise the cell is a
// dash.
QString taskSlip(const ProgrammeTask &task) {
    if (!task.baselineEndDate || !task.endDate || !task.baselineEndDate->isValid() || !task.endDate->isValid()) {
        return dash;
    }
    return signedDays(calendarDaysBetween(*task.baselineEndDate, *task.endDate));
}

QStringList snagCompletionPhotos(const ProjectActionItem &record) {
    std::optional<QCborMap> meta;
    for (const QCborMap &entry : record.clientJournal) {
        // The loop does not stop at the first hit, so the last snag-meta entry counts. If that one
        // has no photo list, an earlier entry's list is not used.
        if (entry.value(QStringLiteral("type")).toString() == QLatin1String("snag-meta")) {
            meta = entry;
        }
    }
    QStringList photos;
    if (!meta) {
        return photos;
    }
    const QCborValue list = meta->value(QStringLiteral("completion_photos"));
    if (!list.isArray()) {
        return photos;
    }
    for (const QCborValue &element : list.toArray()) {
        // Elements that are not text, or are blank, are skipped; the rest are returned as stored,
        // without trimming.
        const QString text = element.isString() ? element.toString() : QString();
        if (!text.trimmed().isEmpty()) {
            photos << text;
        }
    }
    return photos;
}

// Keeps the photos of the defect apart from those showing it put right: the first count comes from
// the record's own list, the second from its journal.
QString snagCompletionEvidence(const ProjectActionItem &record) {
    const QStringList completion = snagCompletionPhotos(record);
    QList<std::optional<QString>> pieces;
    if (!record.photoUrls.isEmpty()) {
        pieces << QString::number(record.photoUrls.size()) + QStringLiteral(" original snag photo(s)");
    }
    if (!completion.isEmpty()) {
        pieces << QString::number(completion.size()) + QStringLiteral(" completion photo(s)");
    }
    if (record.closedAt && record.closedAt->isValid()) {
        pieces << QStringLiteral("Closed: ") + evidence_report_data::dateTime(record.closedAt->toDateTime());
    }
    return evidence_report_data::join(pieces);
}

// Weighs the target date against the closing day for a closed snag and against `today` for an open
// one. With a target of 3 June, closing on 5 June gives "Completed 2 days late"; still open on 4
// June gives "Outstanding and overdue by 1 day".
QString snagCompletionPosition(const ProjectActionItem &record, const QDate &today) {
    const bool closed = record.isClosed();
    if (!record.dueAt || !record.dueAt->isValid()) {
        return closed ? QStringLiteral("Completed - no target date recorded")
                      : QStringLiteral("Open - no target date recorded");
    }
    const QDate due = record.dueAt->calendarDate();
    const auto dayWord = [](qint64 n) { return n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"); };
    if (closed) {
        // A closed snag without a valid closing time is measured by its last update instead.
        const Instant end = record.closedAt && record.closedAt->isValid() ? *record.closedAt : record.updatedAt;
        const qint64 n = daysFrom(due, end.calendarDate());
        // daysFrom does not go below zero, so finishing early and finishing on the day both land
        // here.
        if (n < 1) {
            return QStringLiteral("Completed within target date");
        }
        return QStringLiteral("Completed ") + QString::number(n) + dayWord(n) + QStringLiteral(" late");
    }
    const qint64 n = daysFrom(due, today);
    if (n < 1) {
        return QStringLiteral("Outstanding - still within target date");
    }
    return QStringLiteral("Outstanding and overdue by ") + QString::number(n) + dayWord(n);
}

// Both a handover date and a submitted date are needed, even for an approved variation; without
// them the cell is a dash. Submitted 1 April and approved 11 April gives "Approved after 10d".
QString variationOutstandingToHandover(const VariationLog &log, const std::optional<QDate> &handover) {
    if (!handover || !handover->isValid() || !log.submittedDate || !log.submittedDate->isValid()) {
        return dash;
    }
    // A valid approval date ends the count, otherwise the handover does. The wording below is
    // chosen separately, by the approval status and not by whether there is a date.
    const QDate end = log.approvalDate && log.approvalDate->isValid() ? heldDay(*log.approvalDate) : *handover;
    const qint64 days = daysFrom(heldDay(*log.submittedDate), end);
    const bool approved = log.approvalStatus == VariationApprovalStatus::approved ||
                          log.approvalStatus == VariationApprovalStatus::partApproved;
    return approved ? QStringLiteral("Approved after ") + QString::number(days) + QLatin1Char('d')
                    : QStringLiteral("Outstanding ") + QString::number(days) + QStringLiteral("d to handover");
}

// A record matches by either of the log's two references or by its title, ignoring case and outer
// spaces, and several records can match. None means that nothing matched, which lets callers tell
// that apart from a match whose evidence fields are blank.
std::optional<QString> matchingVariationEvidence(const VariationLog &log,
                                                 const QList<AdjudicationVariationEvidence> &evidence) {
    QStringList keys;
    for (const std::optional<QString> &key : {log.reference, log.sourceReference}) {
        if (key) {
            keys << key->trimmed().toLower();
        }
    }
    const QString titleKey = log.title.trimmed().toLower();
    QList<std::optional<QString>> lines;
    bool matched = false;
    for (const AdjudicationVariationEvidence &record : evidence) {
        const QString reference = record.reference.trimmed().toLower();
        // The blank checks here and for the title matter: without them a log and a record that
        // both lack a reference or a title would count as a match.
        const bool byReference = !reference.isEmpty() && keys.contains(reference);
        const bool byTitle = !titleKey.isEmpty() && record.description.trimmed().toLower() == titleKey;
        if (!byReference && !byTitle) {
            continue;
        }
        matched = true;
        lines << prefixedUnlessBlank(QStringLiteral("Breakdown evidence: "), record.breakdownEvidence)
              << prefixedUnlessBlank(QStringLiteral("Approval evidence: "), record.approvalEvidence)
              << prefixedUnlessBlank(QStringLiteral("Supporting evidence: "), record.otherEvidence);
    }
    if (!matched) {
        return std::nullopt;
    }
    return evidence_report_data::join(lines);
}

bool isRainDay(const ProjectWeatherDay &day, double rainfallMm) {
    return project_weather_day::isAtOrAbove(day.rainfallMm, rainfallMm);
}

bool isWindDay(const ProjectWeatherDay &day, double windMph) {
    return project_weather_day::isWindReached(day.windSpeedMph, day.windGustMph, windMph);
}

// A non-working day is reported as such whatever the weather, before any threshold is tested.
// Otherwise every threshold reached is named, in a fixed order, as in "Rain, Wind".
QString weatherStatus(const ProjectWeatherDay &day, bool nonWorking, double coldC, double rainfallMm, double windMph) {
    if (nonWorking) {
        return QStringLiteral("Non-working day");
    }
    QStringList reached;
    if (isRainDay(day, rainfallMm)) {
        reached << QStringLiteral("Rain");
    }
    if (isWindDay(day, windMph)) {
        reached << QStringLiteral("Wind");
    }
    if (project_weather_day::isColdWeatherThresholdReached(day, coldC)) {
        reached << QStringLiteral("Cold/frost");
    }
    return reached.isEmpty() ? QStringLiteral("Below thresholds") : reached.join(QStringLiteral(", "));
}

// Shows speed, then gust, in whole miles per hour: 12.4 and 27.8 give "12 / 28 mph". If just one
// is missing its place holds a dash, as in "12 / - mph", so the other keeps its position.
QString weatherWind(const ProjectWeatherDay &day) {
    if (!day.windSpeedMph && !day.windGustMph) {
        return dash;
    }
    const auto part = [](const std::optional<double> &value) { return value ? noDecimals(*value) : dash; };
    return part(day.windSpeedMph) + QStringLiteral(" / ") + part(day.windGustMph) + QStringLiteral(" mph");
}

// A single reading is labelled, as in "Max 9.5 C", so that it is not taken for the whole range.
// With both, 2 and 9.5 give "2.0-9.5 C".
QString weatherTemperature(const ProjectWeatherDay &day) {
    const std::optional<double> &low = day.temperatureMinC;
    const std::optional<double> &high = day.temperatureMaxC;
    if (!low && !high) {
        return dash;
    }
    if (!low) {
        return QStringLiteral("Max ") + oneDecimal(*high) + QStringLiteral(" C");
    }
    if (!high) {
        return QStringLiteral("Min ") + oneDecimal(*low) + QStringLiteral(" C");
    }
    return oneDecimal(*low) + QLatin1Char('-') + oneDecimal(*high) + QStringLiteral(" C");
}

} // namespace pellorin::reports::evidence_report_cells
