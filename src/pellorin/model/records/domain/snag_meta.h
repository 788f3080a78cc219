#pragma once

#include "model/records/domain/inline_images.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace pellorin::records {

// What a snag carries beyond the record's columns, in the last "snag-meta" entry of its journal:
// its snag list, plan drawing and place on it, plan snapshots, sketch and completion evidence.
struct SnagMeta {
    std::optional<QString> sketchImage;
    std::optional<QString> listTitle;
    std::optional<QString> listType;
    std::optional<QDate> listDate;
    std::optional<QString> drawingId;
    std::optional<QString> drawingTitle;
    std::optional<QPointF> location;
    std::optional<QString> planImage;
    std::optional<QString> planFullImage;
    std::optional<QPointF> planMarker;
    std::optional<QString> completionComment;
};

// Overrides for snagMetaJson: a given value replaces the meta's.
struct SnagMetaOverrides {
    std::optional<QString> drawingId;
    std::optional<QString> drawingTitle;
    std::optional<QPointF> location;
    std::optional<QString> planImage;
    std::optional<QString> planFullImage;
    std::optional<QPointF> planMarker;
};

bool clientSignedOffSnag(const ProjectActionItem &record);
SnagMeta snagMetaForAction(const ProjectActionItem &record);
// A new meta entry in the stored key order. The completion photos are the given ones only; a blank
// comment keeps the meta's comment.
QCborMap snagMetaJson(const SnagMeta &meta, const std::optional<QString> &comment, const QStringList &completionPhotos,
                      const SnagMetaOverrides &overrides = {});
QStringList snagCompletionPhotos(const ProjectActionItem &record);
std::optional<QString> snagCompletionComment(const ProjectActionItem &record);
bool desktopSnagReadyForSignOff(const ProjectActionItem &record);

// The first run of digits in the display reference; 1 without one.
int snagDisplayNumber(const ProjectActionItem &record);

// Snag lists: a title and a date give the list's key ("level-2-pre-handover-2026-03-05").
QString desktopSnagListTitle(const ProjectActionItem &record);
QDate desktopSnagListDate(const ProjectActionItem &record);
std::optional<QString> snagListKeyForTitle(const std::optional<QString> &title);
QString snagListKeyForTitleAndDate(const std::optional<QString> &title, const QDate &date);
QString snagListKeyFor(const ProjectActionItem &record);
// The key names the record's list, with or without its date.
bool snagMatchesListKey(const ProjectActionItem &record, const QString &key);

struct DesktopSnagListGroup {
    QString key;
    QString title;
    QDate date;
    QList<ProjectActionItem> records;
};
// Snags gathered into their lists: newest date first, then title; each list in document order and
// titled after its last record in input order.
QList<DesktopSnagListGroup> desktopSnagListGroups(const QList<ProjectActionItem> &records);

// By due date (undated last), then display reference.
bool desktopSnagSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b);
// By snag display number, then display reference.
bool snagNumberSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b);
// The linked activity, else the text after "room", "area" or "zone" in the title and details (at
// most 36 characters), else "Unallocated area".
QString snagArea(const ProjectActionItem &record);

// The snag after a trade contractor's completion report: new completion photos and comment in a
// rewritten meta entry, a "trade" journal entry when something changed (and `addJournal`), and a
// closed snag reopened by new photos unless the client signed it off.
ProjectActionItem snagWithTradeCompletionUpdate(const ProjectActionItem &record, const std::optional<QString> &comment,
                                                const QStringList &photos, const Instant &at, const QString &responder,
                                                const QString &signature, bool addJournal = true);

// Snag and survey drawings, in input order.
QList<ProjectActionItem> snagSelectableDrawingItems(const QList<ProjectActionItem> &records);
// The project's drawings followed by one snapshot drawing per drawing that snags name but the list
// lacks, made from the first such snag's stored plan picture (the full plan before the inset), so
// every snag can be grouped under a drawing. Drawings are known by id and by display reference.
QList<ProjectActionItem> snagDrawingItemsWithSnapshots(const QList<ProjectActionItem> &drawings,
                                                       const QList<ProjectActionItem> &snags);

// Whether a plan inset goes into a document (its picture encoded) or is only shown on screen (a
// crop of a drawing then keeps where it is cut from and is copied out when drawn).
enum class PlanInsetUse { Encoded, Shown };

// The plan a snag's document entry shows: its stored plan snapshot, else a crop of its drawing
// around its location; none when neither can be made.
std::optional<SnagPlanInset> snagPlanInsetFor(const ProjectActionItem &record, const QList<ProjectActionItem> &records,
                                              std::optional<int> numberOverride = std::nullopt,
                                              PlanInsetUse use = PlanInsetUse::Encoded);

} // namespace pellorin::records
