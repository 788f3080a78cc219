#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace pellorin::project_events {

// A provisional-sum or variation row of the commercial document that asks for or was granted
// extension-of-time days, shown read-only beside the delay events and counted in the delay totals.
struct LinkedCommercialEotItem {
    QString reference; // "PS-" or "VAR-" and the row's item, else its 1-based place in its list
    QString section;   // "Provisional Sums" or "Variations"
    QString description;
    QString bqRef;
    QString requestedBy;
    std::optional<QDate> requestedDate;
    QString status;
    qint64 requestedDays = 0; // working days
    qint64 agreedDays = 0;
    double movement = 0; // pounds added minus omitted; 0 when rejected or withdrawn
    QString comments;

    // Substring tests on the lower-cased status.
    bool isRejected() const; // "rejected" or "withdrawn"
    bool isApproved() const; // not rejected; "approved" or "agreed"
    bool isPending() const;  // not rejected; "pending", "review" or "disputed"

    bool operator==(const LinkedCommercialEotItem &) const = default;
};

// The linked items of a commercial document text: provisional sums, then variations, ordered by
// request date with undated rows last (rows of equal date keep their order). A missing, blank,
// malformed or non-object document gives none; nothing is ever written back.
QList<LinkedCommercialEotItem> linkedCommercialEotItems(const std::optional<QString> &documentText);
// The items of one section's lines as stored (StoredCommercialDocument::variationsAsStored and
// provisionalSumsAsStored). Entries that were not objects are counted for the numbering and skipped;
// rows with no time give no item. Each text is read trimmed.
QList<LinkedCommercialEotItem> linkedCommercialItemsFromSection(const QString &sectionLabel,
                                                                const QList<std::optional<CommercialLine>> &lines);

// The client's answer when there is one (see linkedStatusFromClient), else the row's own status,
// else "Pending".
QString linkedCommercialStatus(const CommercialLine &row);
// The client status in the delay log's words, by exact match; "Pending" for anything unknown.
QString linkedStatusFromClient(const QString &clientStatus);
bool linkedStatusIsApproved(const QString &status);
bool linkedStatusIsRejected(const QString &status);

// Working days from a free text: every number with its unit ("2 weeks", "1 week 3 days", "2.5w"),
// a week being five days and a bare number days, each rounded half away from zero and added up.
// A unit counts only as a whole word ("10 working days" is ten), and two numbers joined by a hyphen
// or en dash are a range counting its upper figure ("5-10 days" is ten). When that sums to 0, the
// number the whole text holds, rounded.
qint64 parseLinkedEotDays(const QJsonValue &value);
// "dd/MM/yy", "d/M/yy", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd" in turn (two-digit years in
// 2000-2099), then an ISO date or date-time; none when nothing reads.
std::optional<QDate> readCommercialDate(const QJsonValue &value);
// "Contractor: " and the comments, "Client: " and the client comment, then one line per journal
// entry with a status or comment (responder or "Client", status, comment, joined with " | ");
// "-" when there is no line.
QString linkedCommercialComments(const CommercialLine &row);
// Green when approved or agreed, red when rejected or withdrawn, orange when disputed, blue in
// review, amber otherwise.
QRgb linkedCommercialStatusColour(const QString &status);

} // namespace pellorin::project_events
