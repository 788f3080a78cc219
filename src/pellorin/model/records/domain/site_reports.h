#pragma once

#include "core/values/instant.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// Site meeting reports and visits: how they are numbered by week, ordered, linked to their notes,
// which open items each one carries forward, and the records the set-up sheets write.

// "Week 3", "week03" and "WEEK 3 - ..." give 3; "Week 3a" and "Weekly" give none.
std::optional<qint64> weekNumberFromText(const std::optional<QString> &text);
// "SN-012" gives 12.
std::optional<qint64> siteNoteNumberFromText(const std::optional<QString> &text);
// The week of the title, else of the details, else of the reference, else the reference's site-note
// number.
std::optional<qint64> siteReportWeekNumber(const ProjectActionItem &report);
// Higher week first; a report with a week before one without; then the later raised day, then the
// later creation time. Negative when a goes first.
int compareSiteReports(const ProjectActionItem &a, const ProjectActionItem &b);
// The site reports among the records, in that order.
QList<ProjectActionItem> orderedSiteReports(const QList<ProjectActionItem> &records);
// The tag that links a record to a report.
QString siteReportTag(const QString &reportId);
// Whether the record is linked to the report: by its id, or, for a report created offline and not
// yet stored, by the creation id in its "offline-write:create:" tag.
bool isLinkedToReport(const ProjectActionItem &record, const ProjectActionItem &report);
// The report's notes, oldest first, automatic programme history left out.
QList<ProjectActionItem> siteReportItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report);

// The meeting card's heading ("Week 4", else the title) and sub-line (the title without its week
// part, else the raised day as "dd.MM.yyyy").
QString siteReportHeading(const ProjectActionItem &report);
QString siteReportSubline(const ProjectActionItem &report);
// "3 notes", "1 note".
QString noteCountText(int count);

// Carried-forward items: open actions, RFIs, variations, potential events, early warnings and H&S
// items raised on or before the meeting day that are not the meeting's own; by due date (created
// time without one), earliest first.
QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report);
bool isResolvedForCarryForward(const ProjectActionItem &record);
// The latest raised time of the other reports raised before this one.
std::optional<Instant> previousSiteReportDate(const QList<ProjectActionItem> &records, const ProjectActionItem &report);
// "2 carried-forward items for this meeting."
QString carriedForwardLine(int count);

// The programme snapshot entry a new report carries, found by the caller (none when there is none).
using ProgrammeSnapshotEntry = std::optional<QCborMap>;

// What the "New meeting report" sheet holds when it saves.
struct SiteReportSetup {
    QString weekText;
    QString client;
    QString author;
    QString notes;
    QDate reportDate;
};
// The week number of the sheet: of "Week " and the week text.
std::optional<qint64> setupWeekNumber(const SiteReportSetup &setup);
// "Week 3 - Progress meeting - 15/12/2026"; without a week text "Progress meeting - 15/12/2026".
QString siteReportTitle(const SiteReportSetup &setup);
// The ids of the photo-log records of the report day that belong to a new meeting: not linked to a
// report, raised or created that day, created by `now` and after the latest earlier report of that
// day (by creation time).
QStringList meetingPhotoIds(const QList<ProjectActionItem> &records, const QDate &reportDate, const Instant &now);
ProjectActionItem siteMeetingReportRecord(const Project &project, const QList<ProjectActionItem> &records,
                                          const SiteReportSetup &setup, const Instant &now,
                                          const ProgrammeSnapshotEntry &snapshot);
// The id a new report gets: "mobile-site-report-" and the microseconds of `now`.
QString newSiteReportId(const Instant &now);

// The quick site visit of the photo log.
QString siteVisitTitle(const QString &name, const QDate &visitDate);
ProjectActionItem siteVisitRecord(const Project &project, const QList<ProjectActionItem> &records, const QString &name,
                                  const QDate &visitDate, const Instant &now, const ProgrammeSnapshotEntry &snapshot);
// "Week " and one more than the highest week among the titles of the site reports and photo-log
// records ("Week 1" without any).
QString suggestedVisitName(const QList<ProjectActionItem> &records);

// The unsaved record a progress report is drafted on: "progress-draft-" and the microseconds of `now`,
// raised by the site lead (empty without one), with an unchanged copy of the programme snapshot that
// belongs to today's report when there is one.
ProjectActionItem progressReportDraft(const Project &project, const QList<ProjectActionItem> &records,
                                      const Instant &now);
} // namespace pellorin::site
