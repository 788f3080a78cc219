#include "features/reports/domain/site_visit_selection.h"

#include "features/records/domain/record_annotations.h"

#include <QCborArray>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pellorin::sitevisits {

namespace {

QString normalised(const QString &text) { return text.trimmed().toLower(); }

bool hasNormalisedTag(const ProjectActionItem &record, const QString &tag) {
    return std::any_of(record.tags.cbegin(), record.tags.cend(),
                       [&tag](const QString &each) { return normalised(each) == tag; });
}

QDateTime endOfDay(const QDate &day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

QDateTime localTime(const Instant &instant) { return instant.toDateTime().toLocalTime(); }

bool createdEarlier(const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; }

QString snapshotSiteReportId(const QCborMap &entry) {
    const QCborValue value = entry.value(QStringLiteral("site_report_id"));
    return value.isString() ? value.toString().trimmed() : QString();
}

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
    if (!instant.isValid()) {
        return localTime(instant).date();
    }
    const auto known = days.constFind(instant.utcMicroseconds());
    if (known != days.constEnd()) {
        return *known;
    }
    if (days.size() > 200000) {
        days.clear();
    }
    const QDate day = localTime(instant).date();
    days.insert(instant.utcMicroseconds(), day);
    return day;
}

QString linkTag(const ProjectActionItem &visit) { return QStringLiteral("site-report:") + visit.id; }

std::optional<int> weekNumberFromText(const QString &text) {
    static const QRegularExpression week(QStringLiteral("\\bweek\\s*(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression siteNote(QStringLiteral("\\bSN-?0*(\\d+)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const QRegularExpression *pattern : {&week, &siteNote}) {
        const QRegularExpressionMatch match = pattern->match(trimmed);
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok) {
            return number;
        }
    }
    return std::nullopt;
}

std::optional<int> weekNumber(const ProjectActionItem &record) {
    for (const QString &text :
         {record.title, record.reference.value_or(QString()), record.details.value_or(QString())}) {
        if (const std::optional<int> week = weekNumberFromText(text)) {
            return week;
        }
    }
    return std::nullopt;
}

bool isSiteReport(const ProjectActionItem &record) {
    const QString source = normalised(record.source);
    return hasNormalisedTag(record, QStringLiteral("site-report")) ||
           (hasNormalisedTag(record, QStringLiteral("mobile")) && source.contains(QStringLiteral("site"))) ||
           normalised(record.category) == QStringLiteral("site meeting report") ||
           source == QStringLiteral("mobile site meeting report");
}

std::optional<QSet<QString>> photoSnapshotIds(const ProjectActionItem &visit) {
    for (auto entry = visit.clientJournal.crbegin(); entry != visit.clientJournal.crend(); ++entry) {
        if (entry->value(QStringLiteral("type")).toString() != QStringLiteral("site-report-photo-snapshot")) {
            continue;
        }
        QSet<QString> ids;
        const QCborValue list = entry->value(QStringLiteral("photo_record_ids"));
        if (list.isArray()) {
            for (const QCborValue &id : list.toArray()) {
                const QString text = id.isString() ? id.toString().trimmed() : id.toVariant().toString().trimmed();
                if (!text.isEmpty()) {
                    ids.insert(text);
                }
            }
        }
        return ids;
    }
    return std::nullopt;
}

QList<DesktopPhotoLogEntry> photoEntriesForVisit(const ProjectActionItem &visit,
                                                 const QList<DesktopPhotoLogEntry> &entries,
                                                 const QList<ProjectActionItem> &records) {
    const QString tag = linkTag(visit);
    const std::optional<QSet<QString>> snapshot = photoSnapshotIds(visit);
    const QDate visitDay = localDay(visit.raisedAt);
    // Visits of the same day created before this one take the photos taken before it was started.
    std::optional<Instant> earlierVisitCreated;
    for (const ProjectActionItem &record : records) {
        if (record.id != visit.id && isSiteReport(record) && localDay(record.raisedAt) == visitDay &&
            record.createdAt < visit.createdAt) {
            earlierVisitCreated = std::max(earlierVisitCreated.value_or(record.createdAt), record.createdAt);
        }
    }
    QList<DesktopPhotoLogEntry> kept;
    for (const DesktopPhotoLogEntry &entry : entries) {
        const ProjectActionItem &record = entry.record;
        bool keep = false;
        if (record.tags.contains(tag)) {
            keep = true;
        } else if (std::any_of(record.tags.cbegin(), record.tags.cend(),
                               [](const QString &each) { return each.startsWith(QStringLiteral("site-report:")); })) {
            keep = false;
        } else if (snapshot) {
            keep = snapshot->contains(record.id);
        } else {
            keep = (localDay(record.raisedAt) == visitDay || localDay(record.createdAt) == visitDay) &&
                   record.createdAt <= visit.createdAt &&
                   (!earlierVisitCreated || record.createdAt > *earlierVisitCreated);
        }
        if (keep) {
            kept.append(entry);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const DesktopPhotoLogEntry &a, const DesktopPhotoLogEntry &b) {
        return a.record.createdAt < b.record.createdAt;
    });
    return kept;
}

VisitPhotoLogRecords photoLogRecordsForVisit(const ProjectActionItem &visit,
                                             const QList<DesktopPhotoLogEntry> &visitEntries) {
    VisitPhotoLogRecords result;
    result.all.append(visit);
    for (const DesktopPhotoLogEntry &entry : visitEntries) {
        result.all.append(entry.record);
    }
    result.printed = desktopphotolog::recordsOf(visitEntries);
    return result;
}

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
    static const QSet<QString> categories{QStringLiteral("action"), QStringLiteral("rfi"), QStringLiteral("variation"),
                                          QStringLiteral("early warning"), QStringLiteral("h&s")};
    return categories.contains(record.category.toLower()) && !record.isClosed() && !isSiteReport(record) &&
           !desktopphotolog::isPhotoLogRecord(record);
}

// And for this visit: not the visit nor one of its own, raised on or before its day.
bool carriedToVisit(const ProjectActionItem &record, const ProjectActionItem &visit, const QString &tag,
                    const QDate &visitDay) {
    return record.id != visit.id && localDay(record.raisedAt) <= visitDay && !record.tags.contains(tag);
}

bool carriedTo(const ProjectActionItem &record, const ProjectActionItem &visit, const QString &tag,
               const QDate &visitDay) {
    return carriedToVisit(record, visit, tag, visitDay) && carriedCandidate(record);
}

// The count over records that all pass carriedCandidate.
qsizetype carriedCountAmongCandidates(const QList<ProjectActionItem> &candidates, const ProjectActionItem &visit) {
    const QString tag = linkTag(visit);
    const QDate visitDay = localDay(visit.raisedAt);
    return std::count_if(candidates.cbegin(), candidates.cend(),
                         [&](const ProjectActionItem &record) { return carriedToVisit(record, visit, tag, visitDay); });
}

} // namespace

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

std::optional<QCborMap> latestProgrammeSnapshot(const ProjectActionItem &record) {
    for (auto entry = record.clientJournal.crbegin(); entry != record.clientJournal.crend(); ++entry) {
        if (normalised(entry->value(QStringLiteral("type")).toString()) == QStringLiteral("programme_snapshot")) {
            return *entry;
        }
    }
    return std::nullopt;
}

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
    return weekNumberFromText(value.toString());
}

std::optional<ProjectActionItem> programmeSnapshotSource(const ProjectActionItem &visit,
                                                         const QList<ProjectActionItem> &records) {
    if (hasProgrammeSnapshot(visit)) {
        return visit;
    }
    return programmeSnapshotSourceFor(records, localTime(visit.raisedAt), visit.id, weekNumber(visit));
}

std::optional<ProjectActionItem> programmeSnapshotSourceFor(const QList<ProjectActionItem> &records,
                                                            const QDateTime &visitTime, const QString &visitId,
                                                            std::optional<int> week) {
    // Pointers into `records`: the records are large to move while sorting.
    struct Candidate {
        const ProjectActionItem *record;
        QCborMap snapshot;
    };
    QList<Candidate> candidates;
    for (const ProjectActionItem &record : records) {
        if (!record.tags.contains(QStringLiteral("programme-update"))) {
            continue;
        }
        if (std::optional<QCborMap> snapshot = latestProgrammeSnapshot(record)) {
            candidates.append(Candidate{&record, *snapshot});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.record->createdAt > b.record->createdAt; });
    if (!visitId.isEmpty()) {
        const QString tag = QStringLiteral("site-report:") + visitId;
        for (const Candidate &candidate : candidates) {
            if (candidate.record->tags.contains(tag) || snapshotSiteReportId(candidate.snapshot) == visitId) {
                return *candidate.record;
            }
        }
    }
    if (week) {
        for (const Candidate &candidate : candidates) {
            if (snapshotWeekNumber(candidate.snapshot) == week) {
                return *candidate.record;
            }
        }
        return std::nullopt;
    }
    const QDate day = visitTime.date();
    for (const Candidate &candidate : candidates) {
        const QDateTime date = snapshotVisitDate(candidate.snapshot).value_or(localTime(candidate.record->raisedAt));
        if (date.date() == day) {
            return *candidate.record;
        }
    }
    for (const Candidate &candidate : candidates) {
        const QDateTime date = snapshotVisitDate(candidate.snapshot).value_or(localTime(candidate.record->createdAt));
        if (date <= endOfDay(day)) {
            return *candidate.record;
        }
    }
    return std::nullopt;
}

QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project,
                                                const std::optional<ProjectActionItem> &source) {
    const std::optional<QCborMap> snapshot = source ? latestProgrammeSnapshot(*source) : std::nullopt;
    const QCborValue tasks = snapshot ? snapshot->value(QStringLiteral("tasks")) : QCborValue();
    if (!tasks.isArray()) {
        return {};
    }
    const auto textOr = [](const QJsonValue &value, const QString &fallback) {
        return value.isString() ? value.toString() : fallback;
    };
    QList<ProgrammeTask> rows;
    for (const QCborValue &element : tasks.toArray()) {
        if (!element.isMap()) {
            continue;
        }
        QJsonObject row = element.toMap().toJsonObject();
        row.insert(QStringLiteral("project_id"), textOr(row.value(QStringLiteral("project_id")), project.id));
        row.insert(QStringLiteral("workspace_id"),
                   textOr(row.value(QStringLiteral("workspace_id")), project.workspaceId.value_or(QString())));
        row.insert(QStringLiteral("id"), textOr(row.value(QStringLiteral("id")), QString()));
        const QString name = textOr(row.value(QStringLiteral("task_name")), QString()).trimmed();
        row.insert(QStringLiteral("task_name"), name.isEmpty() ? QStringLiteral("Unnamed programme row") : name);
        ProgrammeTask task = ProgrammeTask::fromJson(row);
        if (!task.id.isEmpty()) {
            rows.append(task);
        }
    }
    const QDate last(9999, 1, 1);
    std::stable_sort(rows.begin(), rows.end(), [&last](const ProgrammeTask &a, const ProgrammeTask &b) {
        const auto key = [&last](const ProgrammeTask &task) {
            return std::make_tuple(task.sectionOrder.value_or(0), task.startDate.value_or(last),
                                   task.endDate.value_or(last));
        };
        if (key(a) != key(b)) {
            return key(a) < key(b);
        }
        return a.taskName < b.taskName;
    });
    return rows;
}

QString titleWithoutWeek(const ProjectActionItem &visit) {
    static const QRegularExpression leadingWeek(QStringLiteral("^week\\s*\\d+\\s*-\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString title = visit.title.trimmed().remove(leadingWeek).trimmed();
    return title.isEmpty() ? QStringLiteral("Site visit") : title;
}

QString historyTitle(const ProjectActionItem &visit) {
    const std::optional<int> week = weekNumber(visit);
    if (!week) {
        return visit.title;
    }
    return QStringLiteral("Week %1 - ").arg(*week) + titleWithoutWeek(visit);
}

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
    QList<ProjectActionItem> projectRecords;
    QList<ProjectActionItem> siteReports;
    QList<ProjectActionItem> programmeUpdates;
    QList<ProjectActionItem> carriedPool;
    QHash<QString, QList<ProjectActionItem>> taggedWith;
    const QString prefix = QStringLiteral("site-report:");
    for (const ProjectActionItem &record : records) {
        if (record.projectId != projectId) {
            continue;
        }
        projectRecords.append(record);
        const bool siteReport = isSiteReport(record);
        if (siteReport) {
            siteReports.append(record);
        }
        if (record.tags.contains(QStringLiteral("programme-update")) && hasProgrammeSnapshot(record)) {
            programmeUpdates.append(record);
        }
        if (!siteReport && carriedCandidate(record)) {
            carriedPool.append(record);
        }
        for (const QString &tag : record.tags) {
            if (tag.startsWith(prefix)) {
                taggedWith[tag.mid(prefix.size())].append(record);
            }
        }
    }
    QList<ProjectActionItem> listed;
    for (const ProjectActionItem &record : std::as_const(siteReports)) {
        const QList<ProjectActionItem> linking = taggedWith.value(record.id);
        const bool linkedByOther =
            std::any_of(linking.cbegin(), linking.cend(),
                        [&record](const ProjectActionItem &other) { return other.id != record.id; });
        if (hasProgrammeSnapshot(record) || linkedByOther) {
            listed.append(record);
        }
    }
    std::stable_sort(listed.begin(), listed.end(), listedBefore);
    const QList<DesktopPhotoLogEntry> entries = desktopphotolog::entries(projectRecords);
    QList<HistoryRow> rows;
    rows.reserve(listed.size());
    for (const ProjectActionItem &visit : std::as_const(listed)) {
        HistoryRow row;
        row.visit = visit;
        row.title = historyTitle(visit);
        row.hasSnapshotSource = programmeSnapshotSource(visit, programmeUpdates).has_value();
        row.notes = visitItems(taggedWith.value(visit.id), visit).size();
        row.photos = photoEntriesForVisit(visit, entries, siteReports).size();
        row.carried = carriedCountAmongCandidates(carriedPool, visit);
        rows.append(row);
    }
    return rows;
}

} // namespace pellorin::sitevisits
