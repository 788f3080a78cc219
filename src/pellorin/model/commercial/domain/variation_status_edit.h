#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/stored_commercial_line.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "model/projects/domain/variation_resources.h"

#include <QCborMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace pellorin::site {

namespace status_editor_messages {
inline const QString clientNameNeeded =
    QStringLiteral("Enter the client name before approving or rejecting this variation.");
inline const QString saveFailed = QStringLiteral("Could not save the variation. Your entries are still here.");
inline const QString statementUnavailable =
    QStringLiteral("The Financial Statement is unavailable. Please reopen this variation.");
inline const QString rowChanged = QStringLiteral("This variation has changed. Reopen it before saving.");
inline const QString defaultResourceRequest =
    QStringLiteral("Please add the expected labour, materials and plant breakdown.");
inline const QString defaultNotRequired = QStringLiteral("This variation has been reviewed and marked not required.");
} // namespace status_editor_messages

// "Approved" and "Rejected", exactly: the statuses a client decides.
bool isMobileVariationDecisionStatus(QStringView status);

// What a status save writes, as the editor holds it when saved.
struct VariationStatusEdit {
    int index = -1;                      // the listed line's position; -1 for a site note only
    QString listedTitle;                 // the title it was listed under
    QString sourceKey;                   // the site note's id, possibly empty
    QString description;                 // trimmed
    QString requester;                   // cleaned
    QString requestedDate;               // as typed
    QString status;                      // the selected status
    QString clientName;                  // trimmed
    std::optional<Instant> decisionTime; // only with a decision status
    QStringList photos;
};

// The record's client journal with a decision entry added when the status is a decision with a
// time and the record does not already hold that decision by that client.
QList<QCborMap> variationDecisionJournal(const ProjectActionItem &record, const std::optional<Instant> &decisionTime,
                                         const QString &clientName, const QString &status);

// The site note with the edit applied (title, requester, statuses, decision, photos, journal).
ProjectActionItem statusEditedRecord(const ProjectActionItem &record, const VariationStatusEdit &edit,
                                     const Instant &now);

// The saved note marked as having supplied a resource breakdown. With a decision selected only
// the two breakdown tags change, so the decision just saved stays; otherwise it goes back to QS
// review ("Open", client status "Pending", no responder).
ProjectActionItem breakdownSuppliedRecord(const ProjectActionItem &saved, const VariationStatusEdit &edit,
                                          const Instant &now);

// The keys a status save sets on the statement line.
StoredCommercialLine statusRowChanges(const VariationStatusEdit &edit, const Instant &now);

// The editor's line lists and notes seeded from a stored estimate (numbers as typed: whole ones
// without decimals).
MobileVariationResourceLists resourceListsOf(const VariationResourceEstimate &estimate);

} // namespace pellorin::site
