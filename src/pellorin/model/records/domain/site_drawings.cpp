/*
 * Picks out the drawing records of a project, names and sizes freshly picked drawings, builds the
 * record each is saved as, and takes snags and survey items off a drawing that is going away. A
 * drawing is an ordinary record, so its tie to a snag or survey item lives on that item, in two
 * places: the commercial reference link and the drawing id in its journal meta. Counting and
 * unlinking have to respect both. Nothing here stores anything: the functions return new values,
 * and the caller saves them.
 */
#include "model/records/domain/site_drawings.h"

#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/drawing_register.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_survey_record.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::site {
namespace {

using records::isSiteSurveyDrawingItem;
using records::isSnagDrawingItem;

// One pass with one test per record, so a record that matches both kinds is still listed once, and
// asking for both kinds gives a single list sorted together. Records without a photo are left out,
// which means image() is never called here on a drawing that has none.
QList<MobileSnagDrawing> drawingChoices(const QList<ProjectActionItem> &records, bool snagDrawings,
                                        bool surveyDrawings) {
    QList<MobileSnagDrawing> drawings;
    for (const ProjectActionItem &record : records) {
        const bool kept =
            (snagDrawings && isSnagDrawingItem(record)) || (surveyDrawings && isSiteSurveyDrawingItem(record));
        if (kept && !record.photoUrls.isEmpty()) {
            drawings.append(MobileSnagDrawing{record});
        }
    }
    sortDrawingsByTitle(drawings);
    return drawings;
}

} // namespace

// The order of the steps matters. Trimming comes first because the extension is only recognised at
// the very end of the name, and the dollar number becomes a dot before the extension is removed,
// so "plan$1pdf" turns into "plan.pdf" and then "plan".
QString cleanMobileDrawingName(const QString &fileName) {
    static const QRegularExpression dollarNumber(QStringLiteral("\\$\\d+\\s*"));
    static const QRegularExpression extension(QStringLiteral("\\.(pdf|png|jpg|jpeg|webp)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dashes(QStringLiteral("[_-]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString name = fileName.trimmed();
    name.replace(dollarNumber, QStringLiteral("."));
    name.remove(extension);
    name.replace(dashes, QStringLiteral(" "));
    name.replace(spaces, QStringLiteral(" "));
    // Separators at the edges have become spaces by now: "_plan_.png" is " plan " here and needs
    // this second trim. A name of separators only, such as "__.pdf", ends up empty and takes the
    // default title.
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Plan drawing") : name;
}

// Judges by the name alone and never looks at the image bytes. An unknown or missing extension,
// such as "plan.tiff", falls through to PNG.
QString imageMimeFromName(const QString &fileName) {
    const QString lowered = fileName.toLower();
    if (lowered.endsWith(QLatin1String(".jpg")) || lowered.endsWith(QLatin1String(".jpeg"))) {
        return QStringLiteral("image/jpeg");
    }
    if (lowered.endsWith(QLatin1String(".webp"))) {
        return QStringLiteral("image/webp");
    }
    return QStringLiteral("image/png");
}

// A point is 1/72 inch, so 3,200 pixels on the longer side means 3200 × 72 / longer = 230400 /
// longer dpi. The 144 dpi cap holds up to 1,600 points; a side of 3,200 points gets 72 dpi.
double drawingPageDpi(const QSizeF &pagePoints) {
    const double longer = std::max(pagePoints.width(), pagePoints.height());
    // Written as a negation so that a longer side that is not a number takes this branch too,
    // along with zero and negative sizes, and the division below never sees zero.
    if (!(longer > 0)) {
        return 144;
    }
    return std::min(144.0, 230400.0 / longer);
}

// pageIndex counts from zero: index 2 of a five-page pack gives "<name> - Page 3".
QString drawingPageName(const QString &name, int pageIndex, int pageCount) {
    if (pageCount == 1) {
        return name;
    }
    return name + QStringLiteral(" - Page ") + QString::number(pageIndex + 1);
}

QList<MobileSnagDrawing> mobileSnagDrawings(const QList<ProjectActionItem> &records) {
    return drawingChoices(records, true, false);
}

QList<MobileSnagDrawing> mobileSiteSurveyDrawings(const QList<ProjectActionItem> &records) {
    return drawingChoices(records, false, true);
}

// Same choice as mobileSelectableSiteSurveyDrawings: a snag may be placed on a survey drawing and
// a survey item on a floor plan, so both pickers offer both kinds.
QList<MobileSnagDrawing> mobileSelectableSnagDrawings(const QList<ProjectActionItem> &records) {
    return drawingChoices(records, true, true);
}

QList<MobileSnagDrawing> mobileSelectableSiteSurveyDrawings(const QList<ProjectActionItem> &records) {
    return drawingChoices(records, true, true);
}

// Compares character codes, so "Zone" comes before "annex". The sort is stable: drawings with
// equal titles keep the order they had in the records.
void sortDrawingsByTitle(QList<MobileSnagDrawing> &drawings) {
    std::stable_sort(drawings.begin(), drawings.end(), [](const MobileSnagDrawing &a, const MobileSnagDrawing &b) {
        return QString::compare(a.record.title, b.record.title, Qt::CaseSensitive) < 0;
    });
}

QString nextDrawingReference(const QList<ProjectActionItem> &records, DrawingLibraryKind kind) {
    return records::nextReferenceForPrefix(records, kind == DrawingLibraryKind::FloorPlans ? QStringLiteral("DRG")
                                                                                           : QStringLiteral("SSD"));
}

// The id is the kind's prefix plus the microseconds of now, so drawings of one kind saved in a
// batch need a different now each, or they would share an id. The reference is taken as given;
// nextDrawingReference supplies one.
ProjectActionItem newDrawingRecord(DrawingLibraryKind kind, const Project &project, const PickedDrawing &picked,
                                   const QString &reference, const Instant &now) {
    const bool floorPlan = kind == DrawingLibraryKind::FloorPlans;
    ProjectActionItem record;
    record.id =
        (floorPlan ? QStringLiteral("mobile-project-drawing-") : QStringLiteral("mobile-site-survey-drawing-")) +
        QString::number(now.utcMicroseconds());
    record.projectId = project.id;
    record.workspaceId = project.workspaceId;
    record.reference = reference;
    record.category = floorPlan ? QStringLiteral("Project drawing") : QStringLiteral("Site survey drawing");
    record.source =
        floorPlan ? QStringLiteral("Mobile project drawings") : QStringLiteral("Mobile site survey drawings");
    record.title = picked.name;
    record.details = floorPlan ? QStringLiteral("Project plan drawing used for mobile location markers.")
                               : QStringLiteral("Baseline survey drawing used for site survey markers.");
    record.tags = floorPlan ? QStringList{QStringLiteral("mobile"), QStringLiteral("project-drawing"),
                                          QStringLiteral("snag-drawing")}
                            : QStringList{QStringLiteral("mobile"), QStringLiteral("site-survey-drawing")};
    record.status = QStringLiteral("Closed");
    record.priority = QStringLiteral("Green");
    record.riskAllocation = QStringLiteral("Record only");
    record.ownerType = QStringLiteral("Contractor");
    record.raisedAt = now;
    record.createdAt = now;
    record.updatedAt = now;
    record.delayDaysClaimed = 0;
    record.delayDaysAgreed = 0;
    record.costImpact = QCborValue(qint64(0));
    record.requiresClientResponse = false;
    // Exactly one photo: drawingChoices drops records without any, and MobileSnagDrawing::image()
    // shows the first.
    record.photoUrls = {picked.imageDataUrl};
    record.clientStatus = QStringLiteral("Pending");
    record.clientJournal = {};
    return record;
}

bool snagUsesDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing) {
    return records::isSnagItem(record) && records::recordPinnedOnDrawing(record, drawing);
}

bool mobileSiteSurveyUsesDrawing(const ProjectActionItem &record, const ProjectActionItem &drawing) {
    return records::isSiteSurveyItem(record) && records::recordPinnedOnDrawing(record, drawing);
}

// The two libraries count by different rules. Survey items count when mobileSiteSurveyUsesDrawing
// accepts them; for floor plans only the single id that heldDrawingId returns is compared, so a
// record whose link and meta name different drawings counts for one of them, not both.
int linkedDrawingCount(DrawingLibraryKind kind, const ProjectActionItem &drawing,
                       const QList<ProjectActionItem> &records) {
    int count = 0;
    for (const ProjectActionItem &record : records) {
        if (kind == DrawingLibraryKind::SiteSurvey) {
            count += mobileSiteSurveyUsesDrawing(record, drawing) ? 1 : 0;
            continue;
        }
        // A snag counts for the drawing its first pointer names: the link, else the meta's id.
        const std::optional<QString> held = records::heldDrawingId(record);
        if (held && records::drawingIdNames(drawing, *held, records::DrawingNaming::ByIdentity)) {
            ++count;
        }
    }
    return count;
}

// Copies the values to keep into a fresh meta instead of clearing the unwanted ones, so a field
// added to MobileSnagMeta is lost on unlinking unless it is added both to the condition and to the
// copies below.
ProjectActionItem snagWithoutDrawing(const ProjectActionItem &snag, const Instant &now) {
    const records::MobileSnagMeta meta = records::snagMetaFor(snag);
    QList<QCborMap> journal = records::journalWithoutType(snag, QStringLiteral("snag-meta"));
    if (meta.listTitle || meta.listType || meta.listDate || meta.sketchImage || !meta.completionPhotos.isEmpty() ||
        meta.completionComment) {
        records::MobileSnagMeta kept;
        kept.listTitle = meta.listTitle;
        kept.listType = meta.listType;
        kept.listDate = meta.listDate;
        kept.sketchImage = meta.sketchImage;
        kept.completionPhotos = meta.completionPhotos;
        kept.completionComment = meta.completionComment;
        journal.append(kept.toJson());
    }
    ProjectActionItem unlinked = snag.editedCopy();
    unlinked.clientJournal = journal;
    // The link is the second pointer to the drawing. Dropping only the meta's id would leave the
    // snag still naming it.
    unlinked.linkedCommercialReference.reset();
    unlinked.updatedAt = now;
    return unlinked;
}

// Works the other way round from snagWithoutDrawing: the whole meta is read, only the drawing id
// is cleared, and the rest is written back, so new meta fields survive by themselves.
ProjectActionItem mobileSiteSurveyWithoutDrawing(const ProjectActionItem &item, const Instant &now) {
    records::MobileSiteSurveyMeta meta = records::siteSurveyMetaFor(item);
    meta.drawingId.reset();
    QList<QCborMap> journal = records::journalWithoutType(item, QStringLiteral("site-survey-meta"));
    const QCborMap entry = meta.toJson();
    // An entry with a single key is not written back, so the journal then ends up without a
    // "site-survey-meta" entry.
    if (entry.size() > 1) {
        journal.append(entry);
    }
    ProjectActionItem unlinked = item.editedCopy();
    unlinked.clientJournal = journal;
    unlinked.linkedCommercialReference.reset();
    unlinked.updatedAt = now;
    return unlinked;
}

QString drawingLibraryTitle(DrawingLibraryKind kind) {
    return kind == DrawingLibraryKind::FloorPlans ? QStringLiteral("Floor Plans")
                                                  : QStringLiteral("Site Survey drawings");
}

QString drawingDeleteTitle(DrawingLibraryKind kind) {
    return kind == DrawingLibraryKind::FloorPlans ? QStringLiteral("Delete plan drawing?")
                                                  : QStringLiteral("Delete survey drawing?");
}

// Zero or less gives the plain removal text. Otherwise the count decides the plural: 1 gives "from
// 1 linked snag.", 3 gives "from 3 linked snags."
QString drawingDeleteText(DrawingLibraryKind kind, int linkedCount) {
    const bool floorPlans = kind == DrawingLibraryKind::FloorPlans;
    if (linkedCount <= 0) {
        return floorPlans ? QStringLiteral("This removes the drawing from Project Floor Plans.")
                          : QStringLiteral("This removes the drawing from Site Survey drawings.");
    }
    return QStringLiteral("This removes the drawing and unlinks it from ") + QString::number(linkedCount) +
           (floorPlans ? QStringLiteral(" linked snag") : QStringLiteral(" survey record")) +
           (linkedCount == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('.');
}

} // namespace pellorin::site
