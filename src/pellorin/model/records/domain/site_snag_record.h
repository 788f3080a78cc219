#pragma once

#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::records {

// A snag as the site app keeps it: what its columns cannot hold travels in the last "snag-meta"
// entry of its client journal. The site app reads that entry more literally than the desktop
// register (snagMetaForAction): list, drawing and plan texts stay as stored, the pin on the whole
// drawing is not clamped (only the marker inside the snapshot is), and completion photos are part
// of the meta.
struct MobileSnagMeta {
    std::optional<QString> listTitle;
    std::optional<QString> listType;
    std::optional<QDate> listDate;
    std::optional<QString> drawingId;
    std::optional<QString> drawingTitle;
    std::optional<QPointF> location;
    std::optional<QString> planImage;
    std::optional<QPointF> planMarker;
    std::optional<QString> sketchImage;
    QStringList completionPhotos;
    std::optional<QString> completionComment;

    // The "snag-meta" entry: a value whose condition fails is left out; values are written as held;
    // "completion_photos" is always there.
    QCborMap toJson() const;
};

MobileSnagMeta snagMetaFor(const ProjectActionItem &record);

// A number as itself, else its text read as a real number; none when it does not read.
std::optional<double> doubleOrNull(const QCborValue &value);

// "Contractor update" entry the snag editor adds with a completion comment: "Completion update" with
// completion photos, else "Completion not achieved"; signed by the project's site manager, else its
// project manager (placeholders such as "TBC" count as none), else the trade or owner text, else
// "Site team".
QCborMap snagCompletionEntry(const QString &comment, bool hasCompletionPhotos,
                             const std::optional<QString> &siteManagerName,
                             const std::optional<QString> &projectManagerName, const QString &ownerText,
                             const QDateTime &savedAt);

// Owner label: name, company and type split on "/", repeated pieces (any letter case) once, and
// "Contractor" left out unless it is all there is, joined with " / ".
QString cleanSnagOwnerLabel(const std::optional<QString> &name, const std::optional<QString> &company,
                            const std::optional<QString> &type, const QString &fallback);
QString snagOwner(const ProjectActionItem &record, const QString &fallback = QStringLiteral("Unassigned"));

// The title a snag is saved with: the title, else the note on one line (at most 72 characters:
// longer ones are cut to 69 and "..."), else "Snag - " and `now` as "dd.MM.yyyy HH:mm".
QString snagTitleFromInput(const QString &title, const QString &note,
                           const QDateTime &now = QDateTime::currentDateTime());

// Snag lists are not stored: a list is the snags that share a title and a date.
QString normaliseSnagListType(const std::optional<QString> &value); // "Handover", "Defects", "Pre-handover", "Internal"
QString defaultSnagListTitleForType(const QString &type);
QString snagListTitle(const ProjectActionItem &snag);
QDate snagListDate(const ProjectActionItem &snag);
// Slug of the title ("snag-list" when none is left), "-", the date as "yyyy-MM-dd".
QString mobileSnagListKey(const QString &title, const QDate &date);

struct MobileSnagListGroup {
    QString key;
    QString title;
    QString type;
    QDate date;
    QList<ProjectActionItem> snags; // newest created first
};
// The lists the snags fall into: the last snag of a list in the given order decides its title and
// type; newest date first, then title by character code.
QList<MobileSnagListGroup> mobileSnagListGroups(const QList<ProjectActionItem> &snags);
// "Handover snag list - 31.01.25".
QString mobileSnagReportTitle(const MobileSnagListGroup &group);

// Snag status tests shared by the site app, the register, the dashboard and the record documents.
bool mobileSnagClientSignedOff(const ProjectActionItem &snag);
// Closed by the contractor with completion photos, and not yet signed off by the client.
bool mobileSnagReadyForSignOff(const ProjectActionItem &snag);
bool mobileSnagOpen(const ProjectActionItem &snag);
bool mobileSnagContractorComplete(const ProjectActionItem &snag);
// What the client is shown: a status the contractor closed reads "Open" until the client signs off.
QString mobileSnagStatusForClientReview(const QString &status);

// What the snag editor saves: the snag rebuilt whole. An edited snag keeps its id, reference,
// raised and created times, client response fields, evidence note and edit baseline; the rest is
// replaced. "Closed" means completed by the contractor with a completion photo, or signed off.
struct MobileSnagSaveInput {
    std::optional<ProjectActionItem> existing;
    QString projectId;
    std::optional<QString> workspaceId;
    std::optional<QString> siteManagerName;
    std::optional<QString> projectManagerName;
    QString reference; // for a new snag: the next "SG" reference among the project's records
    QString title;
    QString note;
    QString ownerText; // "Trade / owner"
    QString area;      // "Room / area"
    std::optional<Instant> dueAt;
    std::optional<QString> drawingId; // the selected drawing's record id
    QStringList photos;
    bool contractorComplete = false;
    bool clientSignedOff = false;
    std::optional<QCborMap> completionEntry; // added before the meta entry when one is due
    MobileSnagMeta meta;                     // written as the last journal entry
};
ProjectActionItem mobileSnagRecordForSave(const MobileSnagSaveInput &input, const QDateTime &now);

} // namespace pellorin::records
