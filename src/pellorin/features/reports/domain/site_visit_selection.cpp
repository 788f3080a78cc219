/*
 * Works out which records belong to a site visit and builds the project's visit history from them.
 * One set of functions answers for a single visit: its photos, notes, carried-forward items,
 * programme snapshot and titles. historyRows gives the same kind of answers for a whole project,
 * indexing the records once and then counting per visit through PhotoCounter and CarriedCounter,
 * so a rule changed in one path must be changed in the other. Days are compared in local time
 * through localDay, whose per-thread memo is the one state kept between calls. The helper structs
 * hold pointers into the caller's lists, which must stay alive and unmoved while they are used.
 */
#include "features/reports/domain/site_visit_selection.h"

#include "model/programme/domain/programme_snapshot_rows.h"
#include "model/records/domain/record_annotations.h"

#include <QCborArray>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pellorin::reports::site_visit_selection {

namespace {

// Used wherever case and outer spaces must not matter. Link tags and record ids are compared
// without it, so those must match exactly.
QString normalised(const QString &text) { return text.trimmed().toLower(); }

// Only the record's tags are normalised here; the tag passed in must already be trimmed and lower
// case or it can never match.
bool hasNormalisedTag(const ProjectActionItem &record, const QString &tag) {
    return std::any_of(record.tags.cbegin(), record.tags.cend(),
                       [&tag](const QString &each) { return normalised(each) == tag; });
}

// The last millisecond of the day, so that a "not later than" test takes in any time on that day.
QDateTime endOfDay(const QDate &day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

QDateTime localTime(const Instant &instant) { return instant.toDateTime().toLocalTime(); }

// Strict comparison, so under a stable sort records created at the same instant keep their
// incoming order.
bool createdEarlier(const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; }

// Gives an empty string when the value is missing or not text, which is why callers must not
// compare it with an empty visit id.
QString snapshotSiteReportId(const QCborMap &entry) {
    const QCborValue value = entry.value(QStringLiteral("site_report_id"));
    return value.isString() ? value.toString().trimmed() : QString();
}

// Missing, blank and unparsable dates all give no value, which lets the caller fall back to one of
// the record's own times.
std::optional<QDateTime> snapshotVisitDate(const QCborMap &entry) {
    const QCborValue value = entry.value(QStringLiteral("visit_date"));
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Instant> parsed = Instant::parse(value.toString().trimmed());
    if (!parsed) {
        return std::nullopt;
    }
    return localTime(*parsed);
}

} // namespace

QDate localDay(const Instant &instant) {
    // Turning a time into local time is the dearest step of these rules, asked for the same record
    // times visit after visit: remember the answers (a bounded memo per thread).
    thread_local QHash<qint64, QDate> days;
    // An invalid instant skips the memo, so its microsecond value never becomes a key that a valid
    // instant could share.
    if (!instant.isValid()) {
        return localTime(instant).date();
    }
    const auto known = days.constFind(instant.utcMicroseconds());
    if (known != days.constEnd()) {
        return *known;
    }
    // The memo is emptied as a whole once it holds more than 200000 days; later calls simply fill
    // it again.
    if (days.size() > 200000) {
        days.clear();
    }
    const QDate day = localTime(instant).date();
    days.insert(instant.utcMicroseconds(), day);
    return day;
}

// The exact text that ties a record to a visit: for id "a1" it is "site-report:a1". The same
// prefix is spelled out in photoRecord, snapshotSourceAmong and historyRows, so all of them have
// to change together.
QString linkTag(const ProjectActionItem &visit) { return QStringLiteral("site-report:") + visit.id; }

// Reads "Week 07" as 7 and "SN-012" as 12. In the second pattern the zeros are skipped before the
// capture, but at least one digit is left, so "SN-000" still gives 0.
std::optional<int> weekNumberFromText(const QString &text) {
    static const QRegularExpression week(QStringLiteral("\\bweek\\s*(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression siteNote(QStringLiteral("\\bSN-?0*(\\d+)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The week pattern is tried first, so "SN-4 week 9" gives 9 although the note number comes
    // earlier in the text.
    for (const QRegularExpression *pattern : {&week, &siteNote}) {
        const QRegularExpressionMatch match = pattern->match(trimmed);
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        // A number too large for an int fails the conversion and counts as no match, so the next
        // pattern still gets its turn.
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

// The title outranks the reference, and the reference outranks the details: the first text that
// yields a number decides, even if a later one names another week.
std::optional<int> weekNumber(const ProjectActionItem &record) {
    for (const QString &text :
         {record.title, record.reference.value_or(QString()), record.details.value_or(QString())}) {
        if (const std::optional<int> week = weekNumberFromText(text)) {
            return week;
        }
    }
    return std::nullopt;
}

// Any one of four signs is enough. The "mobile" tag alone is not: the source must also contain
// "site", so other records tagged as mobile are not taken for visits.
bool isSiteReport(const ProjectActionItem &record) {
    const QString source = normalised(record.source);
    return hasNormalisedTag(record, QStringLiteral("site-report")) ||
           (hasNormalisedTag(record, QStringLiteral("mobile")) && source.contains(QStringLiteral("site"))) ||
           normalised(record.category) == QStringLiteral("site meeting report") ||
           source == QStringLiteral("mobile site meeting report");
}

// Reads the journal from its end, so the last snapshot entry wins. No value means the visit has no
// snapshot and the day rule applies, whereas an empty set means that there is one and it names no
// photos.
std::optional<QSet<QString>> photoSnapshotIds(const ProjectActionItem &visit) {
    for (auto entry = visit.clientJournal.crbegin(); entry != visit.clientJournal.crend(); ++entry) {
        if (entry->value(QStringLiteral("type")).toString() != QStringLiteral("site-report-photo-snapshot")) {
            continue;
        }
        QSet<QString> ids;
        const QCborValue list = entry->value(QStringLiteral("photo_record_ids"));
        if (list.isArray()) {
            for (const QCborValue &id : list.toArray()) {
                // Ids stored as something other than text are converted, so a numeric 42 matches
                // the record id "42".
                const QString text = id.isString() ? id.toString().trimmed() : id.toVariant().toString().trimmed();
                if (!text.isEmpty()) {
                    ids.insert(text);
                }
            }
        }
        // Returned even when the list was missing or not an array; the empty set then keeps every
        // unlinked photo out of the visit.
        return ids;
    }
    return std::nullopt;
}

namespace {

// What the photo rule asks of one visit, worked out once for all the photos.
struct PhotoVisit {
    const ProjectActionItem *visit;
    std::optional<QSet<QString>> snapshot;
    // Local day the visit was raised, not the day its record was created.
    QDate day;
    // Visits of the same day created before this one take the photos taken before it was started.
    std::optional<Instant> earlierVisitCreated;
};

// `siteReportDays` holds each site report of `records` with its local raised day.
PhotoVisit photoVisit(const ProjectActionItem &visit,
                      const QList<std::pair<const ProjectActionItem *, QDate>> &siteReportDays) {
    // The visit is held by address, so it must outlive the returned facts.
    PhotoVisit facts{&visit, photoSnapshotIds(visit), localDay(visit.raisedAt), std::nullopt};
    for (const auto &[record, day] : siteReportDays) {
        // The id test keeps the visit from competing with itself when it is also among the
        // records. Reports created at the same instant do not count as earlier.
        if (record->id != visit.id && day == facts.day && record->createdAt < visit.createdAt) {
            // Keeps the latest of the earlier visits. With visits created at 09:00, 11:00 and
            // 14:00 on one day, the 14:00 visit gets 11:00 here and the 11:00 visit gets 09:00.
            facts.earlierVisitCreated =
                std::max(facts.earlierVisitCreated.value_or(record->createdAt), record->createdAt);
        }
    }
    return facts;
}

QList<std::pair<const ProjectActionItem *, QDate>> siteReportDays(const QList<ProjectActionItem> &records) {
    QList<std::pair<const ProjectActionItem *, QDate>> days;
    for (const ProjectActionItem &record : records) {
        if (isSiteReport(record)) {
            days.append({&record, localDay(record.raisedAt)});
        }
    }
    return days;
}

// What the photo rule asks of one photo's record whatever the visit.
struct PhotoRecord {
    const ProjectActionItem *record;
    // The ids its "site-report:" tags name.
    QStringList linkedVisits;
    // Both days are kept because an unlinked photo may match a visit by either of them.
    QDate raisedDay;
    QDate createdDay;
    // The photo log's entries it stands for: one per photo.
    qsizetype photos = 1;
};

// Keeps a pointer to the record, so the record must outlive the result. The photos argument is a
// weight: one for a single log entry, or the number of photo URLs when historyRows counts a record
// once.
PhotoRecord photoRecord(const ProjectActionItem &record, qsizetype photos = 1) {
    PhotoRecord facts{&record, {}, localDay(record.raisedAt), localDay(record.createdAt), photos};
    const QString prefix = QStringLiteral("site-report:");
    for (const QString &tag : record.tags) {
        if (tag.startsWith(prefix)) {
            facts.linkedVisits.append(tag.mid(prefix.size()));
        }
    }
    return facts;
}

// A visit's link tag keeps the photo, another visit's drops it, a photo snapshot decides by id, and
// otherwise the day and creation times do.
bool photoOfVisit(const PhotoRecord &photo, const PhotoVisit &visit) {
    const ProjectActionItem &record = *photo.record;
    if (photo.linkedVisits.contains(visit.visit->id)) {
        return true;
    }
    // Being linked elsewhere beats the snapshot: a photo tagged for another visit is dropped even
    // if this visit's snapshot lists its id.
    if (!photo.linkedVisits.isEmpty()) {
        return false;
    }
    // Once a snapshot exists the days and times are not looked at, so photos added later stay out
    // unless they carry the visit's tag.
    if (visit.snapshot) {
        return visit.snapshot->contains(record.id);
    }
    // The time window is open at its start and closed at its end. For a visit created at 14:00
    // after one created at 11:00 the same day, a photo created at 11:00 stays with the earlier
    // visit, while one created at 11:01 or exactly 14:00 belongs to this one.
    return (photo.raisedDay == visit.day || photo.createdDay == visit.day) &&
           record.createdAt <= visit.visit->createdAt &&
           (!visit.earlierVisitCreated || record.createdAt > *visit.earlierVisitCreated);
}

// The photo count of each visit by the rule above, over photos grouped once: by the visits their
// tags link, by record id, and by the local days of the rest.
class PhotoCounter {
public:
    // Each photo record goes either into the linked index or into the two unlinked ones, never
    // both, so the sums in count cannot take it twice.
    explicit PhotoCounter(const QList<PhotoRecord> &photos) : m_photos(photos) {
        for (qsizetype i = 0; i < m_photos.size(); ++i) {
            const PhotoRecord &photo = m_photos.at(i);
            if (!photo.linkedVisits.isEmpty()) {
                // The set removes repeated tags, so a record tagged twice for the same visit adds
                // its photos once. A record linked to two visits counts in full for both.
                for (const auto array = QSet<QString>(photo.linkedVisits.cbegin(), photo.linkedVisits.cend());
                     const QString &id : array) {
                    m_linked[id] += photo.photos;
                }
                continue;
            }
            m_unlinkedById[photo.record->id] += photo.photos;
            m_unlinkedByDay[photo.raisedDay].append(i);
            // Filed under its second day only when that differs, otherwise one visit would count
            // the record twice.
            if (photo.createdDay != photo.raisedDay) {
                m_unlinkedByDay[photo.createdDay].append(i);
            }
        }
    }

    // Must agree with photoOfVisit: linked photos count first, then either the snapshot's ids or
    // the day rule adds the unlinked ones.
    qsizetype count(const PhotoVisit &visit) const {
        qsizetype count = m_linked.value(visit.visit->id);
        if (visit.snapshot) {
            for (const QString &id : *visit.snapshot) {
                count += m_unlinkedById.value(id);
            }
            return count;
        }
        // The day index only narrows the search; photoOfVisit still applies the creation-time
        // window to each record found.
        for (const qsizetype i : m_unlinkedByDay.value(visit.day)) {
            count += photoOfVisit(m_photos.at(i), visit) ? m_photos.at(i).photos : 0;
        }
        return count;
    }

private:
    // A reference, not a copy: the list given to the constructor has to outlive the counter, and
    // m_unlinkedByDay stores positions in it, so it must not change either.
    const QList<PhotoRecord> &m_photos;
    QHash<QString, qsizetype> m_linked;
    QHash<QString, qsizetype> m_unlinkedById;
    QHash<QDate, QList<qsizetype>> m_unlinkedByDay;
};

} // namespace

// The visit's facts are worked out once, and each entry is then tested on its own. The records
// serve only to find other site reports of the same day, so they should include the visits that
// may share that day.
QList<DesktopPhotoLogEntry> photoEntriesForVisit(const ProjectActionItem &visit,
                                                 const QList<DesktopPhotoLogEntry> &entries,
                                                 const QList<ProjectActionItem> &records) {
    const PhotoVisit facts = photoVisit(visit, siteReportDays(records));
    QList<DesktopPhotoLogEntry> kept;
    for (const DesktopPhotoLogEntry &entry : entries) {
        if (photoOfVisit(photoRecord(entry.record), facts)) {
            kept.append(entry);
        }
    }
    // Oldest first; the stable sort keeps several photos of one record in the order the entries
    // came in.
    std::stable_sort(kept.begin(), kept.end(), [](const DesktopPhotoLogEntry &a, const DesktopPhotoLogEntry &b) {
        return a.record.createdAt < b.record.createdAt;
    });
    return kept;
}

// Does no selecting of its own: it expects the entries already chosen by photoEntriesForVisit. The
// visit comes first in the full list, followed by one record per entry, so a record with three
// entries appears there three times.
VisitPhotoLogRecords photoLogRecordsForVisit(const ProjectActionItem &visit,
                                             const QList<DesktopPhotoLogEntry> &visitEntries) {
    VisitPhotoLogRecords result;
    result.all.append(visit);
    for (const DesktopPhotoLogEntry &entry : visitEntries) {
        result.all.append(entry.record);
    }
    result.printed = desktop_photo_log::recordsOf(visitEntries);
    return result;
}

// Membership rests on the link tag alone, matched exactly, whatever the record's category or day.
// The result runs from oldest to newest.
QList<ProjectActionItem> visitItems(const QList<ProjectActionItem> &records, const ProjectActionItem &visit) {
    const QString tag = linkTag(visit);
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records) {
        if (record.tags.contains(tag) && !isAutomaticProgrammeHistory(record)) {
            items.append(record);
        }
    }
    std::stable_sort(items.begin(), items.end(), createdEarlier);
    return items;
}

namespace {

// What makes a record a carried-forward item whatever the visit: an open action, RFI, variation,
// early warning or H&S item that is neither a site report nor a photo-log record.
bool carriedCandidate(const ProjectActionItem &record) {
    // Lower-case names, since the record's category is lower-cased before the lookup; it is not
    // trimmed, so a category with outer spaces does not match.
    static const QSet<QString> categories{QStringLiteral("action"), QStringLiteral("rfi"), QStringLiteral("variation"),
                                          QStringLiteral("early warning"), QStringLiteral("h&s")};
    return categories.contains(record.category.toLower()) && !record.isClosed() && !isSiteReport(record) &&
           !desktop_photo_log::isPhotoLogRecord(record);
}

// And for this visit: not the visit nor one of its own, raised on or before its day.
bool carriedToVisit(const ProjectActionItem &record, const ProjectActionItem &visit, const QString &tag,
                    const QDate &visitDay) {
    // Days are compared, not times, so an item raised later on the visit's own day is still
    // carried.
    return record.id != visit.id && localDay(record.raisedAt) <= visitDay && !record.tags.contains(tag);
}

bool carriedTo(const ProjectActionItem &record, const ProjectActionItem &visit, const QString &tag,
               const QDate &visitDay) {
    return carriedToVisit(record, visit, tag, visitDay) && carriedCandidate(record);
}

// A carried-forward candidate with its local raised day, worked out once for every visit.
struct CarriedCandidate {
    const ProjectActionItem *record;
    QDate raisedDay;
};

// The carried-forward count of each visit over the candidates, without testing every candidate
// for every visit: the candidates raised on or before the visit's day, less those that are the visit's
// own (its id, or its link tag).
class CarriedCounter {
public:
    // The candidates are copied into the indexes, so the list itself may go away afterwards, but
    // the records they point to may not.
    explicit CarriedCounter(const QList<CarriedCandidate> &candidates) {
        for (const CarriedCandidate &candidate : candidates) {
            m_days.append(candidate.raisedDay);
            m_byId[candidate.record->id].append(candidate);
            for (const QString &tag : candidate.record->tags) {
                m_byTag[tag].append(candidate);
            }
        }
        // The binary search in count needs the days in ascending order.
        std::sort(m_days.begin(), m_days.end());
    }

    qsizetype count(const ProjectActionItem &visit) const {
        const QDate visitDay = localDay(visit.raisedAt);
        const QString tag = linkTag(visit);
        // Counts the days up to and including the visit's. With candidates raised on 1, 3, 3 and 7
        // May and a visit on 3 May this gives 3; if one of those is the visit's own, the result is
        // 2.
        qsizetype count = std::upper_bound(m_days.cbegin(), m_days.cend(), visitDay) - m_days.cbegin();
        // A candidate may turn up under both the id and the tag, or twice under a repeated tag.
        // Remembering its address makes sure it is subtracted once.
        QSet<const ProjectActionItem *> own;
        for (const QList<CarriedCandidate> &list : {m_byId.value(visit.id), m_byTag.value(tag)}) {
            for (const CarriedCandidate &candidate : list) {
                // Candidates raised after the visit's day were not in the count above, so taking
                // them off would make it too low.
                if (candidate.raisedDay <= visitDay && !own.contains(candidate.record)) {
                    own.insert(candidate.record);
                    --count;
                }
            }
        }
        return count;
    }

private:
    QList<QDate> m_days;
    QHash<QString, QList<CarriedCandidate>> m_byId;
    QHash<QString, QList<CarriedCandidate>> m_byTag;
};

} // namespace

// Applies the same rule that CarriedCounter counts by, but returns the records themselves. The
// caller passes the records to choose from; the project is not tested here.
QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &visit) {
    const QString tag = linkTag(visit);
    const QDate visitDay = localDay(visit.raisedAt);
    // Sorted as pointers: the records are large to move.
    QList<const ProjectActionItem *> carried;
    for (const ProjectActionItem &record : records) {
        if (carriedTo(record, visit, tag, visitDay)) {
            carried.append(&record);
        }
    }
    std::stable_sort(carried.begin(), carried.end(), [](const ProjectActionItem *a, const ProjectActionItem *b) {
        // Items without a due date take their place by creation time, so they mix with the dated
        // ones instead of gathering at either end.
        return a->dueAt.value_or(a->createdAt) < b->dueAt.value_or(b->createdAt);
    });
    QList<ProjectActionItem> result;
    result.reserve(carried.size());
    for (const ProjectActionItem *record : std::as_const(carried)) {
        result.append(*record);
    }
    return result;
}

bool hasProgrammeSnapshot(const ProjectActionItem &record) { return latestProgrammeSnapshot(record).has_value(); }

// Searches the journal from its end, so the last snapshot stored is the one used. The entry's type
// is compared without regard to case or outer spaces.
std::optional<QCborMap> latestProgrammeSnapshot(const ProjectActionItem &record) {
    for (auto entry = record.clientJournal.crbegin(); entry != record.clientJournal.crend(); ++entry) {
        if (normalised(entry->value(QStringLiteral("type")).toString()) == QStringLiteral("programme_snapshot")) {
            return *entry;
        }
    }
    return std::nullopt;
}

// Accepts the week as a whole number, a decimal or text. 2.6 rounds to 3, while "12" and "Week 12"
// both give 12; infinite, blank or unreadable values give none.
std::optional<int> snapshotWeekNumber(const QCborMap &entry) {
    const QCborValue value = entry.value(QStringLiteral("week_number"));
    if (value.isInteger()) {
        return int(value.toInteger());
    }
    if (value.isDouble()) {
        return std::isfinite(value.toDouble()) ? std::optional<int>(int(std::lround(value.toDouble()))) : std::nullopt;
    }
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (ok) {
        return number;
    }
    // Reached when the text is not a bare number; the patterns then look for a week or site note
    // number inside it.
    return weekNumberFromText(value.toString());
}

// A snapshot in the visit's own journal beats any programme update, even a newer one. The search
// through the other records starts only when there is none.
std::optional<ProjectActionItem> programmeSnapshotSource(const ProjectActionItem &visit,
                                                         const QList<ProjectActionItem> &records) {
    if (hasProgrammeSnapshot(visit)) {
        return visit;
    }
    return programmeSnapshotSourceFor(records, localTime(visit.raisedAt), visit.id, weekNumber(visit));
}

namespace {

// A programme update holding a snapshot; pointers into the records, which are large to move.
struct SnapshotCandidate {
    const ProjectActionItem *record;
    QCborMap snapshot;
};

// The candidates among `records`, newest first.
QList<SnapshotCandidate> snapshotCandidates(const QList<const ProjectActionItem *> &records) {
    QList<SnapshotCandidate> candidates;
    for (const ProjectActionItem *record : records) {
        if (!record->tags.contains(QStringLiteral("programme-update"))) {
            continue;
        }
        if (std::optional<QCborMap> snapshot = latestProgrammeSnapshot(*record)) {
            candidates.append(SnapshotCandidate{record, *snapshot});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const SnapshotCandidate &a, const SnapshotCandidate &b) {
        return a.record->createdAt > b.record->createdAt;
    });
    return candidates;
}

// Tries the explicit link, then the week number, then the dates, and returns null when nothing
// fits. The visit time must be local, because its date is compared with local dates.
const ProjectActionItem *snapshotSourceAmong(const QList<SnapshotCandidate> &candidates, const QDateTime &visitTime,
                                             const QString &visitId, std::optional<int> week) {
    // Without this test an empty visit id would equal the empty report id of every snapshot that
    // names no visit.
    if (!visitId.isEmpty()) {
        const QString tag = QStringLiteral("site-report:") + visitId;
        for (const SnapshotCandidate &candidate : candidates) {
            if (candidate.record->tags.contains(tag) || snapshotSiteReportId(candidate.snapshot) == visitId) {
                return candidate.record;
            }
        }
    }
    if (week) {
        for (const SnapshotCandidate &candidate : candidates) {
            if (snapshotWeekNumber(candidate.snapshot) == week) {
                return candidate.record;
            }
        }
        // A known week settles the matter: if no snapshot carries it, the dates are not tried, so
        // a visit in week 5 never borrows the snapshot of week 4 by this route.
        return nullptr;
    }
    const QDate day = visitTime.date();
    for (const SnapshotCandidate &candidate : candidates) {
        // For the same-day match an undated snapshot stands at its record's raised time; the
        // looser search below uses the creation time instead.
        const QDateTime date = snapshotVisitDate(candidate.snapshot).value_or(localTime(candidate.record->raisedAt));
        if (date.date() == day) {
            return candidate.record;
        }
    }
    // The last resort takes the most recently created update dated no later than the visit's day.
    // That need not be the one whose date lies closest to the visit.
    for (const SnapshotCandidate &candidate : candidates) {
        const QDateTime date = snapshotVisitDate(candidate.snapshot).value_or(localTime(candidate.record->createdAt));
        if (date <= endOfDay(day)) {
            return candidate.record;
        }
    }
    return nullptr;
}

QList<const ProjectActionItem *> pointersTo(const QList<ProjectActionItem> &records) {
    QList<const ProjectActionItem *> pointers;
    pointers.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        pointers.append(&record);
    }
    return pointers;
}

} // namespace

// Searches by pointer and copies only the record found, so the result does not depend on the
// caller's list.
std::optional<ProjectActionItem> programmeSnapshotSourceFor(const QList<ProjectActionItem> &records,
                                                            const QDateTime &visitTime, const QString &visitId,
                                                            std::optional<int> week) {
    const ProjectActionItem *source =
        snapshotSourceAmong(snapshotCandidates(pointersTo(records)), visitTime, visitId, week);
    return source ? std::optional<ProjectActionItem>(*source) : std::nullopt;
}

// Gives an empty list when there is no source, no snapshot in it, or no rows to be had from the
// snapshot. Rows that end up without an id are dropped.
QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project,
                                                const std::optional<ProjectActionItem> &source) {
    const std::optional<QCborMap> snapshot = source ? latestProgrammeSnapshot(*source) : std::nullopt;
    const std::optional<QList<QJsonObject>> stored = snapshot ? programmeSnapshotRows(*snapshot) : std::nullopt;
    if (!stored) {
        return {};
    }
    // Only text counts as a row's own ids and name; a project without a workspace gives "".
    const ProgrammeSnapshotRowDefaults defaults{project.id, project.workspaceId.value_or(QString())};
    QList<ProgrammeTask> rows;
    for (const QJsonObject &row : *stored) {
        ProgrammeTask task = programmeTaskFromSnapshotRow(row, defaults, ProgrammeSnapshotRowTexts::textOnly);
        if (!task.id.isEmpty()) {
            rows.append(task);
        }
    }
    // Stands in for missing dates so that undated tasks come last within their section. A task
    // without a section order counts as section 0.
    const QDate last(9999, 1, 1);
    std::stable_sort(rows.begin(), rows.end(), [&last](const ProgrammeTask &a, const ProgrammeTask &b) {
        const auto key = [&last](const ProgrammeTask &task) {
            return std::make_tuple(task.sectionOrder.value_or(0), task.startDate.value_or(last),
                                   task.endDate.value_or(last));
        };
        if (key(a) != key(b)) {
            return key(a) < key(b);
        }
        // The name decides only between tasks with equal section and dates, and the comparison is
        // case-sensitive.
        return a.taskName < b.taskName;
    });
    return rows;
}

// "Week 3 - Roof check" becomes "Roof check", and "Week 3 -" becomes "Site visit". The dash is
// required, so a title that merely starts with a week number is left alone.
QString titleWithoutWeek(const ProjectActionItem &visit) {
    static const QRegularExpression leadingWeek(QStringLiteral("^week\\s*\\d+\\s*-\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString title = visit.title.trimmed().remove(leadingWeek).trimmed();
    return title.isEmpty() ? QStringLiteral("Site visit") : title;
}

// The week may come from the reference or details: the title "Roof check" with reference "SN-012"
// gives "Week 12 - Roof check". Removing an existing week prefix first keeps it from appearing
// twice.
QString historyTitle(const ProjectActionItem &visit) {
    const std::optional<int> week = weekNumber(visit);
    if (!week) {
        return visit.title;
    }
    return QStringLiteral("Week %1 - ").arg(*week) + titleWithoutWeek(visit);
}

// A site report without a snapshot counts only once another record of the same project links to
// it, so an empty visit stays out of the history. historyRows repeats this test over its index.
bool isHistoryEntry(const ProjectActionItem &record, const QList<ProjectActionItem> &projectRecords) {
    if (!isSiteReport(record)) {
        return false;
    }
    if (hasProgrammeSnapshot(record)) {
        return true;
    }
    const QString tag = linkTag(record);
    return std::any_of(projectRecords.cbegin(), projectRecords.cend(), [&](const ProjectActionItem &other) {
        return other.id != record.id && other.projectId == record.projectId && other.tags.contains(tag);
    });
}

// Higher weeks come first, visits without a week go after all those with one, and ties fall to the
// later raised and then the later created. The sort in historyRows spells out the same order and
// has to stay in step.
bool listedBefore(const ProjectActionItem &a, const ProjectActionItem &b) {
    const std::optional<int> weekA = weekNumber(a);
    const std::optional<int> weekB = weekNumber(b);
    if (weekA && weekB && *weekA != *weekB) {
        return *weekA > *weekB;
    }
    if (weekA.has_value() != weekB.has_value()) {
        return weekA.has_value();
    }
    if (a.raisedAt != b.raisedAt) {
        return a.raisedAt > b.raisedAt;
    }
    return a.createdAt > b.createdAt;
}

QList<HistoryRow> historyRows(const QString &projectId, const QList<ProjectActionItem> &records) {
    // Each rule below is given only the records its visit-independent tests let through, worked out
    // once: the same answers as over all the records, without testing every record for every visit.
    // The lists hold pointers into `records`: copying thousands of records costs more than the rules.
    QList<const ProjectActionItem *> siteReports;
    QList<const ProjectActionItem *> programmeUpdates;
    QList<CarriedCandidate> carried;
    QHash<QString, QList<const ProjectActionItem *>> taggedWith;
    const QString prefix = QStringLiteral("site-report:");
    for (const ProjectActionItem &record : records) {
        if (record.projectId != projectId) {
            continue;
        }
        const bool siteReport = isSiteReport(record);
        if (siteReport) {
            siteReports.append(&record);
        }
        if (record.tags.contains(QStringLiteral("programme-update"))) {
            programmeUpdates.append(&record);
        }
        if (!siteReport && carriedCandidate(record)) {
            carried.append({&record, localDay(record.raisedAt)});
        }
        for (const QString &tag : record.tags) {
            if (tag.startsWith(prefix)) {
                QList<const ProjectActionItem *> &linked = taggedWith[tag.mid(prefix.size())];
                // A record may repeat a tag; adding it once keeps the notes count right.
                if (!linked.contains(&record)) {
                    linked.append(&record);
                }
            }
        }
    }
    // The listed visits with their week numbers, read once rather than at every comparison.
    struct Listed {
        const ProjectActionItem *visit;
        std::optional<int> week;
    };
    QList<Listed> listed;
    for (const ProjectActionItem *record : std::as_const(siteReports)) {
        const QList<const ProjectActionItem *> linking = taggedWith.value(record->id);
        // Ids are compared rather than addresses, so a visit carrying its own link tag does not
        // get itself listed.
        const bool linkedByOther =
            std::any_of(linking.cbegin(), linking.cend(),
                        [record](const ProjectActionItem *other) { return other->id != record->id; });
        if (hasProgrammeSnapshot(*record) || linkedByOther) {
            listed.append({record, weekNumber(*record)});
        }
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.week && b.week && *a.week != *b.week) {
            return *a.week > *b.week;
        }
        if (a.week.has_value() != b.week.has_value()) {
            return a.week.has_value();
        }
        if (a.visit->raisedAt != b.visit->raisedAt) {
            return a.visit->raisedAt > b.visit->raisedAt;
        }
        return a.visit->createdAt > b.visit->createdAt;
    });

    // The photo log's entries are one per photo of each photo-log record; counting needs each
    // record once, weighed by its photos.
    QList<PhotoRecord> photos;
    for (const ProjectActionItem &record : records) {
        // Records without photo URLs yield no log entries, so they are left out here. Other
        // projects' photos are too, since the day rule alone would let them match.
        if (record.projectId == projectId && !record.photoUrls.isEmpty() &&
            desktop_photo_log::isPhotoLogRecord(record)) {
            photos.append(photoRecord(record, record.photoUrls.size()));
        }
    }
    QList<std::pair<const ProjectActionItem *, QDate>> reportDays;
    for (const ProjectActionItem *report : std::as_const(siteReports)) {
        reportDays.append({report, localDay(report->raisedAt)});
    }
    const QList<SnapshotCandidate> snapshots = snapshotCandidates(programmeUpdates);
    // Both counters are built once before the loop; photos must stay unchanged from here on
    // because the counter refers to it.
    const PhotoCounter photoCounter(photos);
    const CarriedCounter carriedCounter(carried);

    QList<HistoryRow> rows;
    rows.reserve(listed.size());
    for (const Listed &entry : std::as_const(listed)) {
        const ProjectActionItem &visit = *entry.visit;
        HistoryRow row;
        row.visit = visit;
        row.title = historyTitle(visit);
        // Follows the order of programmeSnapshotSource: the visit's own snapshot first, then the
        // updates. Only whether a source exists is kept, not which record it is.
        row.hasSnapshotSource = hasProgrammeSnapshot(visit) ||
                                snapshotSourceAmong(snapshots, localTime(visit.raisedAt), visit.id, entry.week);
        const QString tag = linkTag(visit);
        const QList<const ProjectActionItem *> linked = taggedWith.value(visit.id);
        // Counts what visitItems would return for this visit, so automatic programme history is
        // left out here as well, although it did help to get the visit listed.
        row.notes = std::count_if(linked.cbegin(), linked.cend(), [&tag](const ProjectActionItem *record) {
            return record->tags.contains(tag) && !isAutomaticProgrammeHistory(*record);
        });
        row.photos = photoCounter.count(photoVisit(visit, reportDays));
        row.carried = carriedCounter.count(visit);
        rows.append(row);
    }
    return rows;
}

} // namespace pellorin::reports::site_visit_selection
