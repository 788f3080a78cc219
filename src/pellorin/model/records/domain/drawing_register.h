#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::records {

// The register keeps two shelves of plan drawings: floor plans that snags are placed on, and
// baseline survey plans that site survey items are placed on. Both are ordinary records whose one
// photo is the plan image.
enum class DrawingShelf { snag, siteSurvey };

// The shelf's fixed texts, as the register shows them.
struct DrawingShelfTexts {
    QString title;         // "Plan drawings"
    QString panelSuffix;   // after the count on the panel
    QString dialogText;    // under the dialog's title
    QString empty;         // the dialog without drawings
    QString renameTitle;   // the rename dialog
    QString deleteTitle;   // the delete question
    QString userNoun;      // "snag" / "survey record"
    QString shelfName;     // "Project drawings" / "Site Survey drawings"
    QString addedSuffix;   // after the file name when added
    QString deletedSuffix; // after the title when deleted
    QString uploadFailedPrefix;
};
DrawingShelfTexts drawingShelfTexts(DrawingShelf shelf);

// The drawings of the shelf among the records, in record order.
QList<ProjectActionItem> shelfDrawings(DrawingShelf shelf, const QList<ProjectActionItem> &records);

// Whether the record (a snag, or a site survey item) is placed on the drawing: its link column or
// its meta's drawing id names the drawing by its id or an id it was created under offline, or the
// record's own display reference equals one of those ids.
bool recordUsesDrawing(DrawingShelf shelf, const ProjectActionItem &record, const ProjectActionItem &drawing);
// The records placed on the drawing, in list order.
QList<ProjectActionItem> drawingUsers(DrawingShelf shelf, const QList<ProjectActionItem> &records,
                                      const ProjectActionItem &drawing);

// The record's client journal without its entries whose type is `type`, the others in order.
QList<QCborMap> journalWithoutType(const ProjectActionItem &record, const QString &type);

// A snag taken off its drawing keeps its list, sketch and completion values but loses its place and
// plan snapshot; a survey item loses only its drawing id (it keeps its place, snapshot and drawing
// title). Both lose their link column; the meta entry goes when nothing but its type is left.
ProjectActionItem snagWithoutDrawing(const ProjectActionItem &snag, const Instant &now);
ProjectActionItem siteSurveyWithoutDrawing(const ProjectActionItem &record, const Instant &now);
ProjectActionItem recordWithoutDrawing(DrawingShelf shelf, const ProjectActionItem &record, const Instant &now);

// The question asked before a drawing is deleted, with the number of records placed on it.
QString drawingDeleteText(DrawingShelf shelf, const QString &displayReference, int users);

// The new title of a rename: the entered text trimmed, none when it is blank or unchanged.
std::optional<QString> renamedDrawingTitle(const QString &current, const std::optional<QString> &entered);

// Whether a chosen file is read as a PDF (its name ends ".pdf", any letter case).
bool isPdfDrawingName(const QString &fileName);
// An image file as a data URL, its bytes unchanged: the type follows the name ("image/jpeg" for .jpg
// and .jpeg, "image/webp" for .webp, else "image/png").
QString imageFileDataUrl(const QString &fileName, const QByteArray &bytes);

// The record a chosen drawing is saved as, with the next reference of its category among `records`.
ProjectActionItem newShelfDrawing(DrawingShelf shelf, const Project &project, const QString &name,
                                  const QString &dataUrl, const QList<ProjectActionItem> &records, const Instant &now);

// One survey report: the survey items sharing a report key, oldest raised first.
struct SiteSurveyReportGroup {
    QString key;
    QString title;
    QDate date;
    QList<ProjectActionItem> records;
};
// Survey items gathered into reports, titled and dated after the last item of each key in input
// order; newest date first, then title in code-unit order.
QList<SiteSurveyReportGroup> siteSurveyReportGroups(const QList<ProjectActionItem> &records);
// "Title - dd.MM.yyyy".
QString siteSurveyReportDisplayLabel(const SiteSurveyReportGroup &group);
// The report with the key, none when no group has it.
std::optional<SiteSurveyReportGroup> openSiteSurveyReport(const QList<SiteSurveyReportGroup> &groups,
                                                          const std::optional<QString> &key);

struct SiteSurveyCounts {
    int records = 0;
    int dimensions = 0;
    int locations = 0;
    int pictures = 0; // inline photos plus sketches
};
SiteSurveyCounts siteSurveyCounts(const QList<ProjectActionItem> &records);

} // namespace pellorin::records
