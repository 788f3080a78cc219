#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::project_records {

// The desktop record editor works on a copy of the record's values (texts as typed, choices, dates)
// and builds one complete replacement record from it on save. Nothing here touches the backend.

// The choice lists of the editor, in menu order.
const QStringList &actionEditTypes();       // the ten record types
const QStringList &actionEditStatuses();    // the seven statuses
const QStringList &actionEditOwnerTypes();  // the seven owner types
const QStringList &actionEditRiskOptions(); // the seven risk allocations
// The types offered for a record: the ten, then its own category when it is none of them.
QStringList actionEditTypeOptionsFor(const QString &storedCategory);
// The risk allocations offered: the seven, then `current` when it is none of them.
QStringList actionEditRiskOptionsFor(const QString &current);

struct ActionEditState {
    QString title;
    QString details;
    QString ownerName;
    QString ownerCompany;
    QString raisedBy;
    QString category; // one of the ten, or the record's own category kept as it was
    QString status;
    QString priority;
    QString ownerType;
    QString risk;
    QDate raisedAt;
    std::optional<QDate> dueDate;
    std::optional<Instant> closedTime;
    bool clientResponse = false;
    std::optional<QString> programmeTaskId;
    QString programme;
    QString commercial;
    QString claimed;
    QString agreed;
    QString cost;
    QString evidence;
    QStringList photoEvidence; // the inline images among the photos, in order
    QString photos;            // the other photo values, one per line
    QString contractorResponse;
    // Attachments.
    QList<QCborMap> rfiEvidenceFiles;
    QString surveyReportTitle;
    QDate surveyReportDate;
    QString dimensions;
    std::optional<QString> surveyDrawingId;
    std::optional<QPointF> surveyLocation;
    std::optional<QString> surveySketch;
};

// The editing state a record opens with. A linked task is found by id, else by the name of the
// linked activity among `tasks`.
ActionEditState actionEditStateFor(const ProjectActionItem &record, const QList<ProgrammeTask> &tasks);

// What a record of the type shows in the editor.
bool actionEditShowsClientCard(const QString &type, const ProjectActionItem &stored);
inline bool isSiteSurveyType(const QString &type) { return type == QLatin1String("Site survey"); }

// Choosing a programme entry: the task id (trimmed, none for blank) and the name of that task
// (empty when it is not among `tasks`).
void chooseProgrammeTask(ActionEditState &state, const std::optional<QString> &taskId,
                         const QList<ProgrammeTask> &tasks);

// The first drawing whose id or display reference is `id`.
std::optional<ProjectActionItem> findActionDrawing(const QList<ProjectActionItem> &drawings,
                                                   const std::optional<QString> &id);

// A cost as typed: "," "GBP" and "£" removed, trimmed, read as a number; 0 when it is not one.
double costImpactFromText(const QString &text);
// Delay days as typed: the trimmed text read as a whole number; 0 when it is not one.
qint64 wholeDaysFromText(const QString &text);
// "Photo references / links": split at every run of newlines and commas, pieces trimmed, blanks
// dropped.
QStringList photoReferencesFromText(const QString &text);

// The content type stored for an evidence file, from the letters after its name's last ".".
QString rfiEvidenceContentType(const QString &fileName);
QCborMap rfiEvidenceEntry(const QString &fileName, const QString &storagePath, const QString &contentType,
                          const QDateTime &uploadedAtUtc, const QString &responder);
// Who an evidence upload is from: "Raised by", else the owner name, else "Contractor".
QString rfiEvidenceResponder(const ActionEditState &state);
// True when `path` is an evidence file of the record's own project: "<project>/action-..." with no
// empty, "." or ".." segment. Only such paths are opened or removed.
bool isOwnRecordEvidencePath(const QString &path, const QString &projectId);

// The one "site-survey-meta" entry the editor writes for a survey, with a plan crop around the
// location when the drawing holds an inline image.
QCborMap siteSurveyMetaEntry(const ActionEditState &state, const QList<ProjectActionItem> &drawings);

// The replacement record: columns from the state, journal entries for a contractor response, new
// photos and an RFI closing, evidence and survey entries by type. `now` is local time.
ProjectActionItem updatedActionItem(const ProjectActionItem &stored, const ActionEditState &state,
                                    const QList<ProjectActionItem> &drawings, const QDateTime &now);

} // namespace pellorin::project_records
