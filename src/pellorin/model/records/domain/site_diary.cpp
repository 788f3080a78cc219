/*
 * Turns a filled-in mobile diary form into a record, and gathers saved records back into day
 * reports for cards, lists and printing. Saving puts the report title, date and answers into one
 * journal entry; dailyDiaryMetaFor reads that entry back, and the grouping, counts and merged
 * answers all rest on it. Report groups come newest day first with their records oldest first, and
 * merging answers and printing a range rely on that record order.
 */
#include "model/records/domain/site_diary.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/daily_diary.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/photo_log.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::site {

namespace {

// Marks the journal entry that holds the form. Writing and reading share it: an entry stored under
// another type would read back as a diary with no title, date or answers.
const QString diaryMetaEntryType = QStringLiteral("daily-site-diary-meta");

} // namespace

QCborMap MobileDailyDiaryMeta::toJson() const {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), diaryMetaEntryType);
    // Trimming only decides whether the title is blank; a title that is written keeps its
    // surrounding spaces.
    if (reportTitle && !reportTitle->trimmed().isEmpty()) {
        entry.insert(QStringLiteral("report_title"), *reportTitle);
    }
    if (reportDate) {
        entry.insert(QStringLiteral("report_date"), reportDate->toString(QStringLiteral("yyyy-MM-dd")));
    }
    const QMap<QString, QString> kept = trimmedDiaryAnswers(answers);
    QCborMap written;
    // QCborMap keeps insertion order, so the answers are stored in the order the form asks its
    // prompts, not in the key order of the QMap.
    for (const records::DailyDiaryPrompt &prompt : records::siteDailyDiaryPrompts()) {
        if (kept.contains(prompt.key)) {
            written.insert(prompt.key, kept.value(prompt.key));
        }
    }
    // Answers under keys that no prompt has follow in key order, so that saving does not drop
    // them.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (!written.contains(it.key())) {
            written.insert(it.key(), it.value());
        }
    }
    entry.insert(QStringLiteral("answers"), written);
    return entry;
}

// Without a diary entry in the journal the result is empty, and the title and date helpers below
// then fall back to the default title and the day the record was raised.
MobileDailyDiaryMeta dailyDiaryMetaFor(const ProjectActionItem &entry) {
    MobileDailyDiaryMeta meta;
    const std::optional<QCborMap> stored = records::lastJournalEntry(entry, diaryMetaEntryType);
    if (!stored) {
        return meta;
    }
    meta.reportTitle = records::journalEntryText(*stored, QStringLiteral("report_title"));
    meta.reportDate = records::siteDateFromValue(stored->value(QStringLiteral("report_date")));
    const QCborValue answers = stored->value(QStringLiteral("answers"));
    if (answers.isMap()) {
        const QCborMap map = answers.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            meta.answers.insert(jsonValueText(it.key()), jsonValueText(it.value()));
        }
    }
    return meta;
}

// Blank answers do not count: "Block A" under one key and "  " under another give 1.
int answeredPromptCount(const MobileDailyDiaryMeta &meta) { return int(trimmedDiaryAnswers(meta.answers).size()); }

QMap<QString, QString> trimmedDiaryAnswers(const QMap<QString, QString> &texts) {
    QMap<QString, QString> answers;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString answer = it.value().trimmed();
        if (!answer.isEmpty()) {
            answers.insert(it.key(), answer);
        }
    }
    return answers;
}

// Goes through the prompts, so an answer under a key no prompt has is left out here although
// toJson still stores it. Gives none, not an empty text, when nothing was answered.
std::optional<QString> dailyDiaryDetails(const QMap<QString, QString> &answers) {
    QStringList pieces;
    for (const records::DailyDiaryPrompt &prompt : records::siteDailyDiaryPrompts()) {
        const QString answer = answers.value(prompt.key).trimmed();
        if (!answer.isEmpty()) {
            pieces.append(prompt.question + QStringLiteral(": ") + answer);
        }
    }
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    return pieces.join(QStringLiteral("\n\n"));
}

ProjectActionItem mobileDailyDiaryEntryForSave(const MobileDailyDiaryEntryInput &input, const Instant &now) {
    const std::optional<ProjectActionItem> &kept = input.existing;
    const Project &project = input.project;
    ProjectActionItem entry;
    // A new id is made from the clock alone, so two new entries need different instants to get
    // different ids. An edited entry keeps its own.
    entry.id = kept ? kept->id : QStringLiteral("mobile-daily-diary-") + QString::number(now.utcMicroseconds());
    entry.projectId = kept && !kept->projectId.isEmpty() ? kept->projectId : project.id;
    entry.workspaceId = kept && kept->workspaceId ? kept->workspaceId : project.workspaceId;
    entry.reference =
        kept && records::hasText(kept->reference) ? kept->reference : std::optional<QString>(input.reference);
    entry.title = QStringLiteral("Diary entry");
    entry.category = QStringLiteral("Daily site diary");
    entry.status = QStringLiteral("Closed");
    entry.priority = QStringLiteral("Green");
    entry.riskAllocation = QStringLiteral("Record only");
    entry.ownerType = QStringLiteral("Contractor");
    entry.ownerName = records::hasText(project.siteManagerName) ? project.siteManagerName : project.projectManagerName;
    entry.raisedBy = entry.ownerName;
    entry.ownerCompany.reset();
    entry.source = QStringLiteral("Daily Site Diary");
    entry.details = dailyDiaryDetails(input.answers);
    // An edit keeps the raised time even if the preset names another day. The chosen day goes into
    // the journal entry below, and that is the date reports are grouped by.
    entry.raisedAt = kept ? kept->raisedAt : records::dateWithCurrentTime(input.preset.date, now);
    entry.dueAt.reset();
    // Moves to the latest save on every edit, unlike the raised and created times.
    entry.closedAt = now;
    entry.linkedProgrammeTaskId.reset();
    entry.linkedProgrammeActivity.reset();
    entry.linkedCommercialReference.reset();
    entry.delayDaysClaimed = 0;
    entry.delayDaysAgreed = 0;
    entry.costImpact = QCborValue(qint64(0));
    entry.requiresClientResponse = false;
    entry.evidenceNote.reset();
    entry.photoUrls = input.photos;
    entry.clientStatus =
        kept && !kept->clientStatus.trimmed().isEmpty() ? kept->clientStatus : QStringLiteral("Pending");
    // Must come before the new journal entry is appended, so that the fresh answers stand last,
    // where dailyDiaryMetaFor looks for them.
    if (kept) {
        records::keepSiteEditorFields(*kept, entry, diaryMetaEntryType);
    }
    MobileDailyDiaryMeta meta;
    meta.reportTitle = input.preset.title;
    meta.reportDate = input.preset.date;
    meta.answers = input.answers;
    entry.clientJournal.append(meta.toJson());
    // Set after the existing record's fields were carried over, so exactly these two tags remain.
    entry.tags = {QStringLiteral("mobile"), QStringLiteral("daily-site-diary")};
    entry.createdAt = kept ? kept->createdAt : now;
    entry.updatedAt = now;
    return entry;
}

// Titles that differ only in case, spacing or punctuation share a report: "Level 2 / East" and
// "level 2 - east" on 5 March 2024 both give "level-2-east-2024-03-05".
QString mobileDailyDiaryReportKey(const QString &title, const QDate &date) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString key = title.trimmed().toLower();
    key.replace(others, QStringLiteral("-"));
    return key + QLatin1Char('-') + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dailyDiaryReportTitleOf(const MobileDailyDiaryMeta &meta) {
    return records::fallbackText(meta.reportTitle, QString::fromUtf8(dailyDiaryDefaultTitle));
}

QDate dailyDiaryReportDateOf(const ProjectActionItem &entry, const MobileDailyDiaryMeta &meta) {
    return meta.reportDate.value_or(entry.raisedAt.calendarDate());
}

QList<CaptureReportGroup> mobileDailyDiaryReportGroups(const QList<ProjectActionItem> &entries) {
    QList<CaptureReportGroup> groups = groupCaptureRecords(entries, [](const ProjectActionItem &entry) {
        const MobileDailyDiaryMeta meta = dailyDiaryMetaFor(entry);
        const QString title = dailyDiaryReportTitleOf(meta);
        const QDate date = dailyDiaryReportDateOf(entry, meta);
        return CaptureReportGroup{mobileDailyDiaryReportKey(title, date), title, date, {}};
    });
    for (CaptureReportGroup &group : groups) {
        // Oldest first, because mergedDailyDiaryAnswers lets a later record overwrite an earlier
        // one.
        std::stable_sort(
            group.records.begin(), group.records.end(),
            [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt < b.raisedAt; });
    }
    // The stable sort leaves reports of the same day in the order the grouping gave them.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CaptureReportGroup &a, const CaptureReportGroup &b) { return a.date > b.date; });
    return groups;
}

QString mobileDailyDiaryReportTitle(const CaptureReportGroup &group) {
    return captureReportTitle(group.title, group.date);
}

// For each prompt the last record that answered it wins. Blank answers are removed before merging,
// so they cannot wipe an earlier one: "Slab poured" in the morning survives a "  " in the
// afternoon.
QMap<QString, QString> mergedDailyDiaryAnswers(const CaptureReportGroup &group) {
    QMap<QString, QString> merged;
    for (const ProjectActionItem &entry : group.records) {
        merged.insert(trimmedDiaryAnswers(dailyDiaryMetaFor(entry).answers));
    }
    return merged;
}

DailyDiaryCardText dailyDiaryCardText(const CaptureReportGroup &group) {
    const QMap<QString, QString> merged = mergedDailyDiaryAnswers(group);
    DailyDiaryCardText card;
    // A key in the merged answers always has text, so its presence is test enough. The work
    // carried out is preferred to the progress answer; with neither, the summary keeps its initial
    // value.
    if (merged.contains(QStringLiteral("work_carried_out"))) {
        card.summary = merged.value(QStringLiteral("work_carried_out"));
    } else if (merged.contains(QStringLiteral("progress"))) {
        card.summary = merged.value(QStringLiteral("progress"));
    }
    if (merged.contains(QStringLiteral("areas"))) {
        card.areas = merged.value(QStringLiteral("areas"));
    }
    qsizetype photos = 0;
    for (const ProjectActionItem &entry : group.records) {
        photos += entry.photoUrls.size();
    }
    // Counts each prompt once however many records answered it, whereas photos are added up over
    // all records.
    card.counts =
        QString::number(merged.size()) + QStringLiteral(" sections recorded \u00b7 ") + photoCountText(int(photos));
    return card;
}

// Counts this record's own answers before any merging, so the lines of a report can add up to more
// than its card shows.
QString dailyDiaryEntryLine(const ProjectActionItem &entry) {
    return entry.displayReference() + QStringLiteral(" \u00b7 ") +
           QString::number(answeredPromptCount(dailyDiaryMetaFor(entry))) + QStringLiteral(" sections recorded\n") +
           photoCountText(int(entry.photoUrls.size()));
}

std::optional<DailyDiaryRangeSpan> dailyDiaryRangeSpan(const QList<CaptureReportGroup> &groups) {
    if (groups.isEmpty()) {
        return std::nullopt;
    }
    // Starts from the first group and checks them all, so the span does not depend on how the
    // groups are sorted.
    DailyDiaryRangeSpan span{groups.first().date, groups.first().date};
    for (const CaptureReportGroup &group : groups) {
        span.first = std::min(span.first, group.date);
        span.last = std::max(span.last, group.date);
    }
    return span;
}

// Both end days are included. When no report falls inside, the entries are empty but the title is
// still made.
DailyDiaryRangePrint dailyDiaryRangePrint(const QList<CaptureReportGroup> &groups, const QDate &start,
                                          const QDate &end) {
    QList<CaptureReportGroup> inside;
    for (const CaptureReportGroup &group : groups) {
        if (group.date >= start && group.date <= end) {
            inside.append(group);
        }
    }
    // Turns the newest-first groups round so that the print runs forward in time; within a group
    // the records already do.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const CaptureReportGroup &a, const CaptureReportGroup &b) { return a.date < b.date; });
    DailyDiaryRangePrint print;
    for (const CaptureReportGroup &group : inside) {
        print.entries.append(group.records);
    }
    const QString format = QStringLiteral("dd.MM.yy");
    print.title = QString::fromUtf8(dailyDiaryDefaultTitle) + QStringLiteral(" - ") + start.toString(format);
    // A single day is named once; 3 to 5 March 2024 ends the title with "03.03.24 to 05.03.24".
    if (start != end) {
        print.title += QStringLiteral(" to ") + end.toString(format);
    }
    return print;
}

// When several reports share the day, the first in the given order is returned.
std::optional<CaptureReportGroup> dailyDiaryReportOn(const QList<CaptureReportGroup> &groups, const QDate &day) {
    for (const CaptureReportGroup &group : groups) {
        if (group.date == day) {
            return group;
        }
    }
    return std::nullopt;
}

} // namespace pellorin::site
