#pragma once

#include "features/records/domain/project_action_item.h"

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
