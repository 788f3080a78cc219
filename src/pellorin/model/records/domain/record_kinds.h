#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QPointF>
#include <QString>

#include <optional>

namespace pellorin::records {

// The kind of a record is not a column: it follows from its tags and category. These tests are the
// one place that tells the kinds apart, for the desktop register, the site app, the dashboard and
// the record documents alike. A tag must match exactly; a category is compared in lower case
// without trimming.

bool hasTag(const ProjectActionItem &record, const QString &tag);
bool isSnagItem(const ProjectActionItem &record);
// A plan drawing that snags are placed on ("project drawing" or "snag drawing").
bool isSnagDrawingItem(const ProjectActionItem &record);
bool isSiteSurveyItem(const ProjectActionItem &record);
bool isSiteSurveyDrawingItem(const ProjectActionItem &record);
bool isDailyDiaryItem(const ProjectActionItem &record);
// Any of the two drawing kinds.
bool isDrawingItem(const ProjectActionItem &record);
// A site meeting report or site visit: tag "site-report" or category "site meeting report".
bool isSiteReportItem(const ProjectActionItem &record);
// A record with at least one photo that is not a drawing or a site survey item.
bool isPhotoLogItem(const ProjectActionItem &record);
// A request for information wherever it was raised: "rfi" anywhere in the category, reference,
// source, title or tags (letter case ignored), or a display reference that starts with "rfi".
bool isRfiSubmission(const ProjectActionItem &record);

// The kinds a register tells its records apart by.
enum class RecordKind {
    siteNote,
    rfi,
    action,
    healthSafety,
    variation,
    earlyWarning,
    dailyDiary,
    snag,
    siteSurvey,
    siteReport,
    photoEvidence,
    other, // a category the register has no section of its own for
};
// Reads a stored record's kind once, as the register does: a snag, site survey item, diary entry or
// site report by the tests above (tags first), any other record by its category's exact words
// ("RFI", "Early warning"); any other category is `other`.
RecordKind recordKindOf(const ProjectActionItem &record);
// The register's word for the record's kind ("Snag", "Daily site diary"); for `other` the record's
// own category.
QString recordKindText(const ProjectActionItem &record);

// The ids a stored record was created under: the texts after "offline-write:create:" in its tags.
QStringList creationIdsOf(const ProjectActionItem &record);

// The score of the last "health-safety-meta" journal entry: whole numbers as they are, other numbers
// rounded, texts read as whole numbers; none without such an entry or a readable score.
std::optional<qint64> healthSafetyScore(const ProjectActionItem &record);

// Local time with the calendar day of `date` and the time of day of `now` (to the microsecond):
// what a snag, survey item or diary entry takes as its first raised time.
Instant dateWithCurrentTime(const QDate &date, const Instant &now);
// What a site editor keeps when it rebuilds an edited record: the client response fields, the
// journal without entries of `metaType` (in order), and the edit baseline (the base update time, or
// the update time without one, and the field hashes).
void keepSiteEditorFields(const ProjectActionItem &kept, ProjectActionItem &rebuilt, const QString &metaType);

// A point 0..1 from two loosely written coordinates (numbers or number texts), each clamped to
// 0..1; none unless both read as numbers.
std::optional<QPointF> offsetFromXY(const QCborValue &x, const QCborValue &y);

// What a site survey item carries in its last "site-survey-meta" journal entry. Texts are trimmed
// and blank texts read as none.
struct SiteSurveyMeta {
    std::optional<QString> reportTitle;
    std::optional<QDate> reportDate;
    std::optional<QString> dimensions;
    std::optional<QString> drawingId;
    std::optional<QString> drawingTitle;
    std::optional<QPointF> location;
    std::optional<QString> planImage;
    std::optional<QPointF> planMarker;
    std::optional<QString> sketchImage;
};
SiteSurveyMeta siteSurveyMetaForAction(const ProjectActionItem &record);

// The survey report a survey item belongs to: its report date as "yyyy-MM-dd", "-", and the slug
// of its report title ("Site Survey" without one). Without a report date the item's raised day
// serves, as the value holds it.
QString siteSurveyReportKeyFor(const ProjectActionItem &record);

} // namespace pellorin::records
