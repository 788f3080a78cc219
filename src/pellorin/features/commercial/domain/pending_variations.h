#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

namespace pellorin::commercial {

// Tags the statement reads on project records.
namespace variation_tags {
// Set by the site app when a pending variation was removed from the statement there.
inline const QString removed = QStringLiteral("qs-removed-variation");
inline const QString notRequired = QStringLiteral("qs-not-required");
inline const QString breakdownRequested = QStringLiteral("qs-resource-breakdown-requested");
inline const QString breakdownSupplied = QStringLiteral("qs-resource-breakdown-supplied");
} // namespace variation_tags

// The record's tags with `tag` after them, each tag kept once at its first place.
QStringList tagsWithOnce(const QStringList &tags, const QString &tag);

// Trimmed, lower-cased, every run of white space one space: how a record's title is matched to a
// line's description.
QString normaliseVariationMatchText(const QString &text);

// A record that may become a variation line: never one the site app removed from the statement;
// otherwise category "variation" or "commercial" (trimmed, any case) or a display reference that
// starts with "var" (any case).
bool isVariationAction(const ProjectActionItem &record);

// The owner's name, company and type, trimmed, those not empty and not "none" (any case) joined
// with " / "; can be empty.
QString actionOwnerLabel(const ProjectActionItem &record);

// The variation records not yet in the statement, oldest raised first: open, not linked to a
// commercial reference, not the source of a line, and neither their display reference (against
// the lines' item numbers and B/Q references, any case) nor their title (against the lines'
// descriptions, as normalised above) matching a line.
QList<ProjectActionItem> pendingVariationActions(const QList<ProjectActionItem> &records,
                                                 const QList<CommercialLine> &variationLines);

// The variation line a record becomes, numbered `itemNumber`: its title, owner, raised day, display
// reference and cost impact (a negative impact is an omission, a positive one an addition, the rate
// its magnitude), the client's answer and journal as handed over, and the statement of its first
// "financial-statement:" tag.
CommercialLine commercialLineFromAction(const ProjectActionItem &record, const QString &itemNumber);

// Who answers "not required" on the project's behalf: its quantity surveyor, else its project
// manager (names trimmed, blank ones skipped), else "Quantity Surveyor".
QString notRequiredResponder(const std::optional<QString> &quantitySurveyor,
                             const std::optional<QString> &projectManager);

// The record closed as not required with the QS comment at `now`: status "Closed", the client's
// answer "Not required" with the comment and responder, a client journal entry of the same, and
// the tag "qs-not-required" (tags de-duplicated, each kept at its first place).
ProjectActionItem notRequiredRecord(const ProjectActionItem &record, const QString &comment, const QString &responder,
                                    const Instant &now);

} // namespace pellorin::commercial
