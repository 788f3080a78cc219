#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace pellorin::site {

// The project's plan drawings are ordinary records whose only photo is the drawing image. Floor
// plans carry snags; site survey drawings carry survey items; either kind can be chosen for both.
enum class DrawingLibraryKind { FloorPlans, SiteSurvey };

// One drawing the picker produced: its display name and image data URL.
struct PickedDrawing {
    QString name;
    QString imageDataUrl;
    bool operator==(const PickedDrawing &) const = default;
};

// A drawing as the choice lists and libraries show it.
struct MobileSnagDrawing {
    ProjectActionItem record;
    // The first photo of the record; empty when it has none.
    QString image() const { return record.photoUrls.isEmpty() ? QString() : record.photoUrls.first(); }
};

// A file name as a drawing title: "ground_floor-plan.PDF" → "ground floor plan"; "Plan drawing"
// when nothing is left.
QString cleanMobileDrawingName(const QString &fileName);
// "image/jpeg" for .jpg and .jpeg, "image/webp" for .webp, else "image/png" (any letter case).
QString imageMimeFromName(const QString &fileName);
// The raster resolution of a PDF page (size in points): at most 144 dpi and at most 3,200 pixels on
// the longer side.
double drawingPageDpi(const QSizeF &pagePoints);
// The title of a page picked from a pack: the name alone for a one-page pack, else
// "<name> - Page <n>" with the 1-based page number.
QString drawingPageName(const QString &name, int pageIndex, int pageCount);

// Choice lists: drawings with at least one photo, by title in character-code order.
QList<MobileSnagDrawing> mobileSnagDrawings(const QList<ProjectActionItem> &records);
QList<MobileSnagDrawing> mobileSiteSurveyDrawings(const QList<ProjectActionItem> &records);
QList<MobileSnagDrawing> mobileSelectableSnagDrawings(const QList<ProjectActionItem> &records);
QList<MobileSnagDrawing> mobileSelectableSiteSurveyDrawings(const QList<ProjectActionItem> &records);
void sortDrawingsByTitle(QList<MobileSnagDrawing> &drawings);

// The next drawing reference ("DRG-004", "SSD-002") among the records: the count of references with
// the prefix plus one, or one more than the highest number written exactly as the prefix, "-" and
// digits, whichever is larger; so a deleted drawing's reference is never handed out again.
QString nextDrawingReference(const QList<ProjectActionItem> &records, DrawingLibraryKind kind);
// The record a picked drawing is saved as; `now` serves for the local id and its three times.
ProjectActionItem newDrawingRecord(DrawingLibraryKind kind, const Project &project, const PickedDrawing &picked,
                                   const QString &reference, const Instant &now);

// Whether a snag (a site survey item) is placed on the drawing: its link or its meta's drawing id
// names the drawing by identity, including the id it was created under offline.
bool snagUsesDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing);
bool mobileSiteSurveyUsesDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing);
// How many of the records a library tile counts as linked to the drawing.
int linkedDrawingCount(DrawingLibraryKind kind, const ProjectActionItem &drawing,
                       const QList<ProjectActionItem> &records);

// A snag taken off its drawing keeps only its list, sketch and completion values; a survey item
// loses only its drawing id (it keeps its place and snapshot). Both lose their link.
ProjectActionItem snagWithoutDrawing(const ProjectActionItem &snag, const Instant &now);
ProjectActionItem mobileSiteSurveyWithoutDrawing(const ProjectActionItem &item, const Instant &now);

// The library's texts.
QString drawingLibraryTitle(DrawingLibraryKind kind);
QString drawingDeleteTitle(DrawingLibraryKind kind);
QString drawingDeleteText(DrawingLibraryKind kind, int linkedCount);

} // namespace pellorin::site
