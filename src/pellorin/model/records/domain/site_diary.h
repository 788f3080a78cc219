#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/capture_reports.h"

#include <QCborMap>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// The daily site diary as the site app keeps it: one entry per report, its answers in the entry's
// last "daily-site-diary-meta" journal entry and, as readable text, in its details. Reports are the
// entries that share a title and a day.

inline constexpr auto dailyDiaryNothingToSaveMessage = "Answer at least one prompt or add evidence.";
inline constexpr auto dailyDiarySaveFailedMessage = "The diary entry could not be saved. Try again.";
inline constexpr auto dailyDiaryDeleteFailedMessage =
    "The diary entry could not be deleted. Check your connection and try again.";
inline constexpr auto dailyDiaryEmptyRangeMessage = "No diary entries exist in that period.";
inline constexpr auto dailyDiaryDefaultTitle = "Daily Site Diary";

// The report an entry belongs to.
struct MobileDailyDiaryReportPreset {
    QString title;
    QDate date;
};

struct MobileDailyDiaryMeta {
    std::optional<QString> reportTitle;
    std::optional<QDate> reportDate;
    QMap<QString, QString> answers; // prompt key -> answer, as stored

    // The journal entry: "type", "report_title" (unless blank), "report_date" (when set) and
    // "answers" with the non-blank answers, trimmed, in prompt order (other keys after, by key).
    QCborMap toJson() const;
};

// The entry's last "daily-site-diary-meta" entry: every answer key and value as text (a missing
// value empty; no answers when "answers" is not an object), the title trimmed (none when blank),
// the date read as the site app reads stored dates. The empty meta without such an entry.
MobileDailyDiaryMeta dailyDiaryMetaFor(const ProjectActionItem &entry);
// The answers whose trimmed text is not empty.
int answeredPromptCount(const MobileDailyDiaryMeta &meta);

// The editor's field texts (by prompt key) trimmed, the blank ones dropped.
QMap<QString, QString> trimmedDiaryAnswers(const QMap<QString, QString> &texts);
// For each answered prompt in order its label, ": " and the answer, joined by a blank line; none
// without answers.
std::optional<QString> dailyDiaryDetails(const QMap<QString, QString> &answers);

// What a save writes: the entry rebuilt whole. An edited entry keeps its id, reference, raised and
// created times, client response and edit baseline; everything else is replaced.
struct MobileDailyDiaryEntryInput {
    std::optional<ProjectActionItem> existing;
    Project project;
    QString reference; // for a new entry (or one without a reference): the next "DSD" reference
    MobileDailyDiaryReportPreset preset;
    QMap<QString, QString> answers; // trimmed, none blank
    QStringList photos;
};
ProjectActionItem mobileDailyDiaryEntryForSave(const MobileDailyDiaryEntryInput &input, const Instant &now);

// The report key: the trimmed title in lower case, every run of characters other than a-z and 0-9
// one "-" (edge dashes kept), "-" and the date as "yyyy-MM-dd".
QString mobileDailyDiaryReportKey(const QString &title, const QDate &date);
// The title ("Daily Site Diary" when the meta has none) and the day (the raised day without one).
QString dailyDiaryReportTitleOf(const MobileDailyDiaryMeta &meta);
QDate dailyDiaryReportDateOf(const ProjectActionItem &entry, const MobileDailyDiaryMeta &meta);

// The entries in reports: one per key (title and date of the key's last entry in the given order),
// its entries oldest raised first; reports newest first.
QList<CaptureReportGroup> mobileDailyDiaryReportGroups(const QList<ProjectActionItem> &entries);
// "Daily Site Diary - 31.01.25".
QString mobileDailyDiaryReportTitle(const CaptureReportGroup &group);

// The report's answers merged over its entries in order (a later non-blank answer wins), trimmed.
QMap<QString, QString> mergedDailyDiaryAnswers(const CaptureReportGroup &group);
// What a report card shows: the summary (work carried out, else progress), the areas, and
// "n sections recorded · m photos".
struct DailyDiaryCardText {
    std::optional<QString> summary;
    std::optional<QString> areas;
    QString counts;
};
DailyDiaryCardText dailyDiaryCardText(const CaptureReportGroup &group);
// The entry card's line: "DSD-001 · 2 sections recorded\n1 photo".
QString dailyDiaryEntryLine(const ProjectActionItem &entry);

// The range print: the span the picker offers (the earliest and latest report days), and what a
// chosen range prints: the entries of the reports inside it, oldest report first, under
// "Daily Site Diary - 01.01.25 to 31.01.25" (one date when the range is one day).
struct DailyDiaryRangeSpan {
    QDate first;
    QDate last;
};
std::optional<DailyDiaryRangeSpan> dailyDiaryRangeSpan(const QList<CaptureReportGroup> &groups);
struct DailyDiaryRangePrint {
    QList<ProjectActionItem> entries;
    QString title;
};
DailyDiaryRangePrint dailyDiaryRangePrint(const QList<CaptureReportGroup> &groups, const QDate &start,
                                          const QDate &end);

// The report already started on `day`, whatever its title.
std::optional<CaptureReportGroup> dailyDiaryReportOn(const QList<CaptureReportGroup> &groups, const QDate &day);

} // namespace pellorin::site
