#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/capture_reports.h"
#include "model/records/domain/site_drawings.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::site {

// Site survey reports: the survey items that share a report key, and the drawings they are pinned on.

inline constexpr auto surveyDefaultTitle = "Site Survey";
inline constexpr auto surveyNeedsPictureMessage = "Add a survey photo or sketch first.";
inline constexpr auto surveySaveFailedMessage = "The survey item could not be saved. Try again.";
inline constexpr auto surveySaveTimedOutInline =
    "Saving took too long. Your note is still here. Check your connection before retrying.";
inline constexpr auto surveySaveFailedInlinePrefix = "The note could not be saved. Your entries are still here. ";
inline constexpr auto surveyDeleteFailedMessage =
    "The survey item could not be deleted. Check your connection and try again.";
inline constexpr auto surveyRenumberFailedMessage =
    "The survey item was deleted, but the report could not be renumbered. Check your connection and try again.";
inline constexpr auto surveyNoReportsMessage = "No site survey reports have been started yet.";

// The report a new item joins.
struct MobileSiteSurveyReportPreset {
    QString title;
    QDate date;
};

// The records in reports: one per report key, titled and dated as the key's last record in the given
// order, its items oldest created first; reports newest first, then by title (code-unit order).
QList<CaptureReportGroup> mobileSiteSurveyReportGroups(const QList<ProjectActionItem> &surveyRecords);
// "Site Survey - 03.05.24".
QString mobileSiteSurveyReportTitle(const CaptureReportGroup &group);

// A report's items under the drawing each is pinned on.
struct MobileSiteSurveyLocationPlanGroup {
    QString key; // the drawing's id, "archived-" and a slug of a removed drawing's title, or "no-location-plan"
    QString title;
    QList<ProjectActionItem> items;
    bool hasPlan = true;
};
inline constexpr auto noLocationPlanKey = "no-location-plan";
// Pinned (a drawing among the choices, named by id, creation id or reference, and a location) under
// that drawing; else under a kept plan image's drawing title; else "No location plan", last.
QList<MobileSiteSurveyLocationPlanGroup> mobileSiteSurveyItemsByLocationPlan(const QList<ProjectActionItem> &items,
                                                                             const QList<MobileSnagDrawing> &drawings);
// The heading of a group: its title, "Location not assigned" for the group without a plan.
QString locationPlanHeading(const MobileSiteSurveyLocationPlanGroup &group);

// The four counts of a report card: "2 records", "1 measurement", "3 photos" (inline images only),
// "1 sketch".
QStringList surveyReportCounts(const CaptureReportGroup &group);
// The inline-image photos of one item.
int surveyPhotoCount(const ProjectActionItem &item);
// "3 items" / "1 item".
QString surveyItemCountText(qsizetype count);

// The siblings a deletion renumbers: the other survey records of the deleted item's report. None
// when any of them has been issued to a client.
QList<ProjectActionItem> surveySiblingsToRenumber(const QList<ProjectActionItem> &records,
                                                  const ProjectActionItem &deleted);

} // namespace pellorin::site
