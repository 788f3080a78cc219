/*
 * Holds the rules for the two drawing shelves and for gathering site survey items into reports. A
 * chosen file becomes a record through newShelfDrawing, shelfDrawings finds it again by its kind,
 * drawingUsers lists the items placed on it, and recordWithoutDrawing builds a copy of such an
 * item with its link removed. The functions work on the values passed in and return new ones, so
 * saving a result is up to the caller. The shelf argument picks the kind tests, the meta reader
 * and the wording, so one drawing needs the same shelf at each step.
 */
#include "model/records/domain/drawing_register.h"

#include "core/values/date_forms.h"
#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/snag_meta.h"

#include <QCborValue>
#include <QHash>

#include <algorithm>

namespace pellorin::records {

namespace {

bool onShelf(DrawingShelf shelf, const ProjectActionItem &record) {
    return shelf == DrawingShelf::snag ? isSnagDrawingItem(record) : isSiteSurveyDrawingItem(record);
}

// Adds a plain "s" for any count but 1: "0 snags", "1 snag", "3 survey records". The noun must
// therefore be one that forms its plural that way.
QString shelfCountNoun(int count, const QString &noun) {
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// Only a string "type" that equals `type` exactly drops an entry; one with a missing or non-string
// type is kept. All matching entries go, not just the newest, because readers take the last entry
// of a type: an older one left behind would become the last and bring its drawing id back.
QList<QCborMap> journalWithoutType(const ProjectActionItem &record, const QString &type) {
    QList<QCborMap> kept;
    for (const QCborMap &entry : record.clientJournal) {
        const QCborValue value = entry.value(QStringLiteral("type"));
        if (!(value.isString() && value.toString() == type)) {
            kept.append(entry);
        }
    }
    return kept;
}

// Both branches fill the same eleven fields; a field set in one branch only would be empty text on
// the other shelf. The suffixes start with a space because they are joined straight onto a count,
// file name or title, and the upload prefix ends with one for the same reason.
DrawingShelfTexts drawingShelfTexts(DrawingShelf shelf) {
    DrawingShelfTexts texts;
    if (shelf == DrawingShelf::snag) {
        texts.title = QStringLiteral("Plan drawings");
        texts.panelSuffix = QStringLiteral(" uploaded - floor plan locations live inside this section.");
        texts.dialogText = QStringLiteral("Upload and manage floor plans used for snag locations.");
        texts.empty = QStringLiteral("No project drawings have been uploaded yet.");
        texts.renameTitle = QStringLiteral("Rename plan drawing");
        texts.deleteTitle = QStringLiteral("Delete project drawing?");
        texts.userNoun = QStringLiteral("snag");
        texts.shelfName = QStringLiteral("Project drawings");
        texts.addedSuffix = QStringLiteral(" added to Project drawings.");
        texts.deletedSuffix = QStringLiteral(" deleted from Project drawings.");
        texts.uploadFailedPrefix = QStringLiteral("Drawing upload failed: ");
    } else {
        texts.title = QStringLiteral("Site Survey drawings");
        texts.panelSuffix = QStringLiteral(" uploaded - survey plan locations live inside this section.");
        texts.dialogText = QStringLiteral("Upload and manage baseline survey plans used for survey locations.");
        texts.empty = QStringLiteral("No Site Survey drawings have been uploaded yet.");
        texts.renameTitle = QStringLiteral("Rename survey drawing");
        texts.deleteTitle = QStringLiteral("Delete site survey drawing?");
        texts.userNoun = QStringLiteral("survey record");
        texts.shelfName = QStringLiteral("Site Survey drawings");
        texts.addedSuffix = QStringLiteral(" added to Site Survey drawings.");
        texts.deletedSuffix = QStringLiteral(" deleted from Site Survey.");
        texts.uploadFailedPrefix = QStringLiteral("Survey drawing upload failed: ");
    }
    return texts;
}

QList<ProjectActionItem> shelfDrawings(DrawingShelf shelf, const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> drawings;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(drawings),
                 [shelf](const ProjectActionItem &record) { return onShelf(shelf, record); });
    return drawings;
}

// A record that is not of the shelf's kind is refused before its pointers are read, even when its
// link column holds the drawing's id. For the right kind, one matching pointer out of three is
// enough, so a link to some other drawing does not hide a match in the meta entry. An unset or
// blank pointer matches nothing.
bool recordUsesDrawing(DrawingShelf shelf, const ProjectActionItem &record, const ProjectActionItem &drawing) {
    const bool kind = shelf == DrawingShelf::snag ? isSnagItem(record) : isSiteSurveyItem(record);
    if (!kind) {
        return false;
    }
    const std::optional<QString> metaId =
        shelf == DrawingShelf::snag ? snagMetaForAction(record).drawingId : siteSurveyMetaForAction(record).drawingId;
    const auto names = [&drawing](const std::optional<QString> &id) {
        return id && drawingIdNames(drawing, *id, DrawingNaming::ByIdentity);
    };
    return names(record.linkedCommercialReference) || names(metaId) || names(record.displayReference());
}

QList<ProjectActionItem> drawingUsers(DrawingShelf shelf, const QList<ProjectActionItem> &records,
                                      const ProjectActionItem &drawing) {
    QList<ProjectActionItem> users;
    std::copy_if(
        records.cbegin(), records.cend(), std::back_inserter(users),
        [shelf, &drawing](const ProjectActionItem &record) { return recordUsesDrawing(shelf, record, drawing); });
    return users;
}

// Rebuilds the meta entry instead of editing it in place: the values are read first, the six that
// tie the snag to its plan are cleared, the old entries are dropped, and one new entry goes to the
// end of the journal. The completion comment and photos are read from the snag separately and
// handed to snagMetaJson, so leaving them out here would lose them on unlinking.
ProjectActionItem snagWithoutDrawing(const ProjectActionItem &snag, const Instant &now) {
    SnagMeta meta = snagMetaForAction(snag);
    meta.drawingId.reset();
    meta.drawingTitle.reset();
    meta.location.reset();
    meta.planImage.reset();
    meta.planFullImage.reset();
    meta.planMarker.reset();
    QList<QCborMap> journal = journalWithoutType(snag, QStringLiteral("snag-meta"));
    const QCborMap entry = snagMetaJson(meta, snagCompletionComment(snag), snagCompletionPhotos(snag));
    // The size includes the "type" key, so 1 means that nothing else is left. A snag whose meta
    // held only its place on the plan ends up with no "snag-meta" entry at all.
    if (entry.size() > 1) {
        journal.append(entry);
    }
    ProjectActionItem unlinked = snag.editedCopy();
    unlinked.clientJournal = journal;
    unlinked.linkedCommercialReference.reset();
    unlinked.updatedAt = now;
    return unlinked;
}

// Copies eight values one by one into the type that is written as JSON and leaves the drawing id
// unset. A value added to the survey meta has to be copied here too, or taking an item off its
// drawing would drop it.
ProjectActionItem siteSurveyWithoutDrawing(const ProjectActionItem &record, const Instant &now) {
    const SiteSurveyMeta read = siteSurveyMetaForAction(record);
    MobileSiteSurveyMeta meta;
    meta.reportTitle = read.reportTitle;
    meta.reportDate = read.reportDate;
    meta.dimensions = read.dimensions;
    meta.drawingTitle = read.drawingTitle;
    meta.location = read.location;
    meta.planImage = read.planImage;
    meta.planMarker = read.planMarker;
    meta.sketchImage = read.sketchImage;
    QList<QCborMap> journal = journalWithoutType(record, QStringLiteral("site-survey-meta"));
    const QCborMap entry = meta.toJson();
    if (entry.size() > 1) {
        journal.append(entry);
    }
    ProjectActionItem unlinked = record.editedCopy();
    unlinked.clientJournal = journal;
    unlinked.linkedCommercialReference.reset();
    unlinked.updatedAt = now;
    return unlinked;
}

ProjectActionItem recordWithoutDrawing(DrawingShelf shelf, const ProjectActionItem &record, const Instant &now) {
    return shelf == DrawingShelf::snag ? snagWithoutDrawing(record, now) : siteSurveyWithoutDrawing(record, now);
}

// With 2 users on the snag shelf the text reads "This removes PD-1 and unlinks it from 2 snags.";
// with none it reads "This removes PD-1 from Project drawings."
QString drawingDeleteText(DrawingShelf shelf, const QString &displayReference, int users) {
    const DrawingShelfTexts texts = drawingShelfTexts(shelf);
    if (users > 0) {
        return QStringLiteral("This removes ") + displayReference + QStringLiteral(" and unlinks it from ") +
               shelfCountNoun(users, texts.userNoun) + QLatin1Char('.');
    }
    return QStringLiteral("This removes ") + displayReference + QStringLiteral(" from ") +
           (shelf == DrawingShelf::snag ? QStringLiteral("Project drawings") : QStringLiteral("Site Survey drawings")) +
           QLatin1Char('.');
}

// No result means there is nothing to save. The trimmed text is compared with the current title as
// stored, so if that title is "Plan " and "Plan " is entered again, the result is "Plan", not
// none.
std::optional<QString> renamedDrawingTitle(const QString &current, const std::optional<QString> &entered) {
    if (!entered) {
        return std::nullopt;
    }
    const QString title = entered->trimmed();
    if (title.isEmpty() || title == current) {
        return std::nullopt;
    }
    return title;
}

bool isPdfDrawingName(const QString &fileName) { return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

// The name alone decides the type; the bytes are not looked at. The name is lowered first, so
// "PLAN.JPG" gives a URL that starts "data:image/jpeg;base64,". Base64 is plain ASCII, so reading
// it as Latin-1 loses nothing.
QString imageFileDataUrl(const QString &fileName, const QByteArray &bytes) {
    const QString lower = fileName.toLower();
    const QString mime = lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
                             ? QStringLiteral("image/jpeg")
                         : lower.endsWith(QLatin1String(".webp")) ? QStringLiteral("image/webp")
                                                                  : QStringLiteral("image/png");
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// The new record is closed from the start: the status and closedAt are set together, and the
// raised, created, updated and closed times are all the same `now`. The image is the single entry
// in photoUrls.
ProjectActionItem newShelfDrawing(DrawingShelf shelf, const Project &project, const QString &name,
                                  const QString &dataUrl, const QList<ProjectActionItem> &records, const Instant &now) {
    const bool snag = shelf == DrawingShelf::snag;
    ProjectActionItem record;
    // The id is the shelf's prefix and the time in microseconds, so two drawings made on one shelf
    // with the same `now` would share an id. A caller that adds several files needs a different
    // instant for each.
    record.id = (snag ? QStringLiteral("desktop-project-drawing-") : QStringLiteral("desktop-site-survey-drawing-")) +
                QString::number(now.utcMicroseconds());
    record.projectId = project.id;
    record.workspaceId = project.workspaceId;
    record.category = snag ? QStringLiteral("Project drawing") : QStringLiteral("Site survey drawing");
    // Needs the category set on the line above. `records` should include drawings added a moment
    // ago, since the next number is worked out from that list.
    record.reference = nextReference(records, record.category);
    record.title = name;
    record.status = QStringLiteral("Closed");
    record.priority = QStringLiteral("Green");
    record.riskAllocation = snag ? QStringLiteral("No programme risk") : QStringLiteral("Record only");
    record.ownerType = QStringLiteral("Contractor");
    record.source = snag ? QStringLiteral("Project drawings") : QStringLiteral("Site survey drawings");
    record.details = snag ? QStringLiteral("Project plan drawing used for location markers.")
                          : QStringLiteral("Baseline survey drawing used for site survey photo locations.");
    record.raisedAt = now;
    record.createdAt = now;
    record.updatedAt = now;
    record.closedAt = now;
    record.delayDaysClaimed = 0;
    record.delayDaysAgreed = 0;
    record.costImpact = QCborValue(qint64(0));
    record.requiresClientResponse = false;
    record.photoUrls = {dataUrl};
    record.clientStatus = QStringLiteral("Pending");
    record.clientJournal = {};
    record.tags =
        snag ? QStringList{QStringLiteral("desktop"), QStringLiteral("project-drawing"), QStringLiteral("snag-drawing")}
             : QStringList{QStringLiteral("desktop"), QStringLiteral("site-survey-drawing")};
    return record;
}

// Gathers the items by key in one pass, then sorts inside each group and finally sorts the groups.
// An item without a report title falls under "Site Survey", and one without a report date uses the
// day it was raised.
QList<SiteSurveyReportGroup> siteSurveyReportGroups(const QList<ProjectActionItem> &records) {
    QStringList order;
    QHash<QString, QList<ProjectActionItem>> members;
    QHash<QString, std::pair<QString, QDate>> labels;
    for (const ProjectActionItem &record : records) {
        const SiteSurveyMeta meta = siteSurveyMetaForAction(record);
        const QString title = meta.reportTitle.value_or(QStringLiteral("Site Survey"));
        const QDate date = meta.reportDate.value_or(record.raisedAt.calendarDate());
        const QString key = siteSurveyReportKeyFor(record);
        if (!members.contains(key)) {
            order.append(key);
        }
        members[key].append(record);
        // Overwritten by each item of the key, so the last one in input order names and dates the
        // report, whatever its raised time.
        labels[key] = {title, date};
    }
    QList<SiteSurveyReportGroup> groups;
    // Walks the keys in the order they were first met, because a QHash has no fixed iteration
    // order. With the stable sorts, reports of equal date and title, and items raised at the same
    // instant, keep their input order.
    for (const QString &key : order) {
        SiteSurveyReportGroup group{key, labels[key].first, labels[key].second, members[key]};
        std::stable_sort(
            group.records.begin(), group.records.end(),
            [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt < b.raisedAt; });
        groups.append(std::move(group));
    }
    // Reports "B" of 3 May, "C" of 1 May and "A" of 3 May come out as A, B, C.
    std::stable_sort(groups.begin(), groups.end(), [](const SiteSurveyReportGroup &a, const SiteSurveyReportGroup &b) {
        if (a.date != b.date) {
            return a.date > b.date;
        }
        return a.title < b.title;
    });
    return groups;
}

QString siteSurveyReportDisplayLabel(const SiteSurveyReportGroup &group) {
    return group.title + QStringLiteral(" - ") + formatDateDotted(group.date);
}

// The result is a copy of the group, so it does not follow later changes to the list.
std::optional<SiteSurveyReportGroup> openSiteSurveyReport(const QList<SiteSurveyReportGroup> &groups,
                                                          const std::optional<QString> &key) {
    if (!key) {
        return std::nullopt;
    }
    for (const SiteSurveyReportGroup &group : groups) {
        if (group.key == *key) {
            return group;
        }
    }
    return std::nullopt;
}

// Makes no kind test: each record passed in is counted, so the list should hold survey items only.
SiteSurveyCounts siteSurveyCounts(const QList<ProjectActionItem> &records) {
    SiteSurveyCounts counts;
    for (const ProjectActionItem &record : records) {
        const SiteSurveyMeta meta = siteSurveyMetaForAction(record);
        ++counts.records;
        counts.dimensions += meta.dimensions ? 1 : 0;
        counts.locations += meta.location ? 1 : 0;
        // Only inline images among the photo entries count. A record with two inline photos, one
        // entry of another form and a sketch that is not blank adds 3 pictures.
        counts.pictures += int(std::count_if(record.photoUrls.cbegin(), record.photoUrls.cend(), isInlineImage));
        counts.pictures += meta.sketchImage && !meta.sketchImage->trimmed().isEmpty() ? 1 : 0;
    }
    return counts;
}

} // namespace pellorin::records
