#pragma once

#include "core/theme/status_tones.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/record_journal.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::project_records {

// The review page a client or trade contractor opens from a tokenised link: which records it shows,
// what it offers and what it sends back. Everything here is a plain rule over loaded records.

enum class ClientReviewKind { Rfi, MeetingNote, Snag, TradeSnag, Action };

// The kind of a link's written type, trimmed and lower-cased; any other text or none is an action
// review.
ClientReviewKind clientReviewKind(const std::optional<QString> &type);
bool isSnagReview(ClientReviewKind kind);
bool isTradeSnagReview(ClientReviewKind kind);

// The statuses a reader may choose, in the order offered: the snag decisions for a client snag
// review, the client statuses for every other kind (a trade review offers none on screen).
const QStringList &clientReviewStatusesFor(ClientReviewKind kind);
// The status the page starts a record from: kept when it is in the kind's set as written (after
// trimming); otherwise "Pending", or in a snag review "Signed off" for "Approved" and "Further action
// required" for the rest.
QString clientReviewStatusFor(const QString &status, ClientReviewKind kind);

QString clientReviewPdfTitle(ClientReviewKind kind);
QString clientReviewFileSlug(ClientReviewKind kind);
// The review copy's file name: the project name's slug, "-", the kind's slug and ".pdf".
QString clientReviewFileName(const QString &projectName, ClientReviewKind kind);
// The text a review without records shows.
QString emptyClientReviewMessage(ClientReviewKind kind);
inline constexpr auto noSnagsForTradeMessage = "There are no snags allocated to this trade in this link.";

// The three filters of a review, applied in this order.
bool matchesClientReviewType(const ProjectActionItem &record, ClientReviewKind kind);
// In a snag review with a non-blank list key, the snags of that list (with or without its date).
bool matchesClientSnagListScope(const ProjectActionItem &record, ClientReviewKind kind, const QString &snagList);
// Snag reviews show closed snags too; the others only open records.
bool isVisibleInClientReview(const ProjectActionItem &record, ClientReviewKind kind);
QList<ProjectActionItem> clientReviewVisibleRecords(const QList<ProjectActionItem> &records, ClientReviewKind kind,
                                                    const QString &snagList);

// Trade snagging reviews filter by trade: the owner name, else the owner type, trimmed.
inline constexpr auto allTradesFilter = "__all_trades__";
QString tradeNameForItem(const ProjectActionItem &record);
// allTradesFilter, then the distinct non-blank trade names ordered by their lower-cased text.
QStringList tradeFilterOptions(const QList<ProjectActionItem> &records);
QList<ProjectActionItem> tradeFilteredItems(const QList<ProjectActionItem> &records, const QString &filter);

// Why a review could not be opened, as the page tells the reader.
enum class ReviewLoadFailure { BackendNotReady, LinkUnavailable, Other };
QString friendlyActionReviewError(ReviewLoadFailure failure);

// The four header figures over the visible records. The fourth counts RFIs in an RFI review, snags
// in a client snag review and actions in every other review.
struct ClientReviewFigures {
    int open = 0;
    int overdue = 0;
    int dueSoon = 0;
    int fourth = 0;
    QString fourthLabel;
    static ClientReviewFigures of(const QList<ProjectActionItem> &records, ClientReviewKind kind,
                                  const QDate &today = QDate::currentDate());
};
// The width of a figure tile in a row of `rowWidth`: 185, or below 620 half the row less 12, kept
// within 120..230.
int clientMetricTileWidth(int rowWidth);

// --- Responses -----------------------------------------------------------------------------------

// What the reader has entered for one record.
struct ClientRecordResponse {
    std::optional<QString> comment; // none when the record has no comment input
    std::optional<QString> status;  // none when no status is held
    std::optional<QStringList> tradePhotos;
};

// The rows of a client submission, one per visible record in order.
QJsonArray clientReviewUpdateRows(const QList<ProjectActionItem> &records,
                                  const QHash<QString, ClientRecordResponse> &responses);
// The records after a trade contractor's update: the comment and the held photos (else the stored
// completion photos) through the trade completion rule.
QList<ProjectActionItem> tradeUpdatedRecords(const QList<ProjectActionItem> &records,
                                             const QHash<QString, ClientRecordResponse> &responses, const Instant &at,
                                             const QString &responder, const QString &signature, bool addJournal);
// The rows of a trade submission. Photo values that were loaded from stored references go back as
// those references (`inlined`: reference to the data sent to the page), so only new photos travel.
QJsonArray tradeReviewUpdateRows(const QList<ProjectActionItem> &updated, const QHash<QString, QString> &inlined);
// The records of the review copy of a client review: the responses laid over each record. A response
// time is stamped only after a submission, on records without one whose status is not pending.
QList<ProjectActionItem> clientReviewCopyRecords(const QList<ProjectActionItem> &records,
                                                 const QHash<QString, ClientRecordResponse> &responses,
                                                 const QString &responder, const QString &signature, bool submitted,
                                                 const Instant &now);

// --- Cards and snag groups -----------------------------------------------------------------------

// Not signed off and with completion photos, closed or not.
bool snagReadyForClientSignOff(const ProjectActionItem &record);
// Success signed off, info ready (closed with completion photos), danger overdue, else warning.
StatusTone clientSnagStatusTone(const ProjectActionItem &record, const QDate &today = QDate::currentDate());
// Ready first, then due date (undated last), then display reference by character codes.
bool clientSnagPrioritySortsBefore(const ProjectActionItem &a, const ProjectActionItem &b);

struct SnagAreaGroup {
    QString area;
    int smallestNumber = 0;
    QList<ProjectActionItem> snags;
};
// The snags by area: areas by their smallest snag number, then name; each area in priority order.
QList<SnagAreaGroup> snagAreaGroups(const QList<ProjectActionItem> &records);
// "3 snags | 1 ready | 2 signed off".
QString snagGroupSummary(const QList<ProjectActionItem> &snags);
// Record id to its number from 1 in snag number order.
QHash<QString, int> snagNumberMap(const QList<ProjectActionItem> &records);
int snagNumberIn(const QHash<QString, int> &numbers, const ProjectActionItem &record);

// The snags of a review by the drawing they are pinned on: groups with a drawing by title, then the
// group without one ("No drawing selected"); each group's snags in priority order.
struct ClientSnagDrawingGroup {
    std::optional<ProjectActionItem> drawing;
    QString title;
    QList<ProjectActionItem> snags;
};
QList<ClientSnagDrawingGroup> clientSnagDrawingGroups(const QList<ProjectActionItem> &snags,
                                                      const QList<ProjectActionItem> &allRecords);
// Whether the group's full plan is shown: it has a drawing and a snag with a plan location.
bool showsFullPlan(const ClientSnagDrawingGroup &group);

// The response history a review card shows: every display entry, trade entries included, except the
// "Client link issued" notes.
QList<records::ActionJournalDisplayEntry> clientVisibleActionJournalEntries(const ProjectActionItem &record);
// A record's photos: each trimmed, empty ones dropped.
QStringList clientRecordPhotos(const ProjectActionItem &record);

// --- Plan geometry -------------------------------------------------------------------------------

// The height of a plan inset's cut-out of width `width`: a third of it (0.34), within 190..330.
int clientPlanInsetHeight(int width);

// A picture covering a box: its drawn rectangle (in box coordinates) and the marker's point. The
// picture is scaled to cover and centred; when the marker's point on it (`marker`, fractions of the
// picture) would fall outside the box, the picture is shifted, never past its own edges, to bring the
// point into view. `marker` of none gives the centred picture and no point.
struct CoverPlacement {
    QRectF picture;
    std::optional<QPointF> point;
};
CoverPlacement planInsetCoverPlacement(const QSizeF &box, const QSizeF &picture, const std::optional<QPointF> &marker);

// A picture fitted inside a box (contain): centred, the whole picture shown. An empty picture size
// counts as 16:9.
QRectF planContainRect(const QSizeF &box, const QSizeF &picture);

} // namespace pellorin::project_records
