#pragma once

#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QDate>
#include <QPointF>
#include <QString>

#include <optional>

namespace pellorin::records {

// A site survey item's own values, kept in the last "site-survey-meta" entry of its journal, as the
// site app reads and writes them. Unlike the desktop reader (siteSurveyMetaForAction), the drawing
// and picture texts stay as stored; the report title and dimensions are trimmed, and both points
// are clamped to 0..1.
struct MobileSiteSurveyMeta {
    std::optional<QString> reportTitle;
    std::optional<QDate> reportDate;
    std::optional<QString> dimensions;
    std::optional<QString> drawingId;
    std::optional<QString> drawingTitle;
    std::optional<QPointF> location;
    std::optional<QString> planImage;
    std::optional<QPointF> planMarker;
    std::optional<QString> sketchImage;

    // The "site-survey-meta" entry; blank texts and unset points are left out.
    QCborMap toJson() const;
};

MobileSiteSurveyMeta siteSurveyMetaFor(const ProjectActionItem &record);

// The survey report an item belongs to: the slug of the title ("site-survey" when nothing is
// left), "-", the date as "yyyy-MM-dd". Titles differing only in case or punctuation share a report.
QString mobileSiteSurveyReportKey(const QString &title, const QDate &date);
// The item's report title ("Site Survey" without one) and report date (its raised day without one).
QString mobileSiteSurveyReportKeyFor(const ProjectActionItem &record);

// What the site survey editor saves: the item rebuilt whole from the form. An edited item keeps its
// id, reference, raised and created times, client response and edit baseline; everything else is
// replaced, so values only another editor sets are cleared.
struct MobileSiteSurveyItemInput {
    std::optional<ProjectActionItem> existing;
    QString projectId;
    std::optional<QString> workspaceId;
    std::optional<QString> siteManagerName;
    std::optional<QString> projectManagerName;
    QString reference; // for a new item: the next "SS" reference among the project's records
    QString title;
    QString notes;
    QString area;
    std::optional<QString> drawingId;
    std::optional<QString> photo;
    MobileSiteSurveyMeta meta;
};
ProjectActionItem mobileSiteSurveyItemForSave(const MobileSiteSurveyItemInput &input, const Instant &now);

} // namespace pellorin::records
