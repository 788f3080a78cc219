#pragma once

#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

namespace pellorin::records {

// A record reference is the category's prefix, "-" and a number padded to three digits
// ("RFI-004", "SG-012", "RFI-1000"). Records whose prefix is "ACT" (actions, site notes and any
// category without a prefix of its own) are never renumbered.

QString prefixForCategory(const QString &category);
// The owner type a new record of the category starts with.
QString ownerTypeFor(const QString &category);

// The next reference for a new record of the category among `records`. It counts the references
// that begin with the prefix's letters and also looks past the highest number already issued in
// exactly that prefix's form, so a gap left by a delete is never filled with a reference the
// project still holds.
QString nextReference(const QList<ProjectActionItem> &records, const QString &category);

// The site app numbers with its own prefixes: "Potential event" is "PE" and "Site note" "SN"
// (site meeting reports and visits share the "SN" sequence), "Delay risk" has none; the rest are
// the register's. Its next reference follows the same rule as nextReference().
QString sitePrefixForCategory(const QString &category);
QString nextSiteReference(const QList<ProjectActionItem> &records, const QString &category);
// The next reference of `prefix`: one more than the larger of the number of display references
// that begin with the prefix's letters and the highest number among those written exactly as the
// prefix, "-" and digits; padded to three digits.
QString nextReferenceForPrefix(const QList<ProjectActionItem> &records, const QString &prefix);
// The run of digits that ends the text; 999999 when there is none.
qint64 trailingReferenceNumber(const QString &reference);
// The writes that give site items one unbroken sequence: sorted by the number that ends their
// display reference (equal numbers by creation time), each keeps the prefix of its current
// reference (the text before the first "-"; "ACT" for a blank one) and takes its position. Only
// records whose reference changes are answered, in write order, with `updatedAt` set to `now`.
QList<ProjectActionItem> renumberedSiteItems(const QList<ProjectActionItem> &records, const Instant &now);

// The first run of digits in the display reference; 999999 when there is none.
qint64 actionReferenceNumber(const ProjectActionItem &record);

// The records renumbered after `deleted` went: none for a drawing; for a snag the other snags of
// its snag list; for a survey item the others of its survey report; otherwise the other records
// of exactly its category, unless their prefix is "ACT".
QList<ProjectActionItem> renumberableSiblingsAfterDelete(const QList<ProjectActionItem> &records,
                                                         const ProjectActionItem &deleted);
// True when any record has gone to the client: a client comment, responder or response time, a
// client status other than "pending", or a journal entry whose status mentions the client or is
// "signed off".
bool hasIssuedClientRecord(const QList<ProjectActionItem> &records);

// The writes that give `records` consecutive references: sorted by reference number (equal numbers
// by creation time), each takes its position; "ACT" records keep theirs but use up a position.
// Only records whose reference changes are answered, in write order, each with its new reference
// and `updatedAt` set to `now`.
QList<ProjectActionItem> renumberedActionItems(const QList<ProjectActionItem> &records, const Instant &now);

} // namespace pellorin::records
