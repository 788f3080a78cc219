#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/records/domain/project_action_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace pellorin::site {

// The five statuses a listed variation can hold, in the order the status editor offers them.
namespace variation_status {
inline const QString pending = QStringLiteral("Pending");
inline const QString breakdownRequested = QStringLiteral("Breakdown requested");
inline const QString approved = QStringLiteral("Approved");
inline const QString rejected = QStringLiteral("Rejected");
inline const QString notRequired = QStringLiteral("Not required");
} // namespace variation_status

// One variation as change control lists it: a line of the project's commercial document, a
// Variation site note, or the two joined.
struct MobileVariationStatus {
    int index =
        -1; // the line's position among the variation lines (entries that are not lines counted); -1 for a note only
    QString title;
    QString reference;
    QString requestedBy;
    QString requestedDate;
    QString status; // one of variation_status
    QStringList photoUrls;
    QString financialStatementId;
    QString financialStatementName;
    QString sourceActionId;
    std::shared_ptr<const ProjectActionItem> sourceAction; // the site note, when it is one
    QString clientResponder;
    QString comment;
    std::optional<Instant> clientRespondedAt;
};

// Free status text mapped onto the five statuses by the words it holds. An approving word
// ("approv", "accept", "signed off") directly after "not ", "un", "dis" or "non" does not approve:
// such a text reads "Rejected" unless another word of it approves.
QString normaliseVariationStatus(QStringView text);

// The client's answer against the internal status: an approval on either side wins; a pending
// client answer leaves the internal one.
QString resolvedVariationStatus(QStringView clientStatus, QStringView status);

// "approved" (and "not required") anywhere in the status, any case.
bool isApprovedVariation(QStringView status);
bool isNotRequiredVariation(QStringView status);

// The status of a Variation site note: not required when tagged so by the QS or when its client
// journal says so; otherwise its client status resolved against its status.
QString variationActionStatus(const ProjectActionItem &record);

// A readable name of a statement id ("loi-works" -> "LOI works", "phase_2-works" -> "Phase 2 Works").
QString financialStatementDisplayName(QStringView statementId);

// A requester or client name with the form's placeholders and repeated parts taken out; possibly
// empty.
QString cleanVariationRequestedBy(const std::optional<QString> &text);

// One listed variation of a line of the document; `position` counts from 1; `names` maps statement
// id to name.
MobileVariationStatus variationStatusFromRow(const StoredCommercialLine &row, int position,
                                             const QHash<QString, QString> &names);

// The variations of a document's lines, in line order; empty when it has no list of lines.
QList<MobileVariationStatus> variationStatusesOfDocument(const StoredCommercialDocument &document);

// The variations of the project's Variation site notes, in the order given; notes taken off the
// statement by the QS are left out.
QList<MobileVariationStatus> suppliedVariationStatuses(const QList<ProjectActionItem> &records);

// What makes two listed variations one: the site note's id, else the statement and the title (or
// the reference when the title is blank).
QString variationIdentity(const MobileVariationStatus &status);

// The document's lines and the site notes as one list: a line and the note it names (or, when not
// both carry a note id, the note of the same title in the same statement) become one variation
// with the line's data; a line whose match is not required is not listed, and the note stays.
QList<MobileVariationStatus> mergeVariationStatuses(const QList<MobileVariationStatus> &statementStatuses,
                                                    const QList<MobileVariationStatus> &suppliedStatuses);

// By reference, then title, by character codes (so "VAR-10" before "VAR-2"); negative, zero or
// positive.
int compareVariationForSite(const MobileVariationStatus &a, const MobileVariationStatus &b);

} // namespace pellorin::site
