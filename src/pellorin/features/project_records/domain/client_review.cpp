/*
 * Works out, from records already loaded, what a client or trade review shows and what it sends
 * back. The link's written type becomes a kind, and the kind picks the statuses, texts, filters
 * and figures. The visible records are then grouped and numbered for display, while the reader's
 * input, keyed by record id, is laid over them to make submission rows or a review copy. A trade
 * submission takes two steps: tradeUpdatedRecords makes the changed records and
 * tradeReviewUpdateRows turns those into rows. Apart from two constant status lists the functions
 * share no state, so their results follow from their arguments.
 */
#include "features/project_records/domain/client_review.h"
#include "model/records/domain/record_link_stamp.h"

#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"

#include <QCborArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace pellorin::project_records {

namespace {

QString loweredType(const std::optional<QString> &type) { return type.value_or(QString()).trimmed().toLower(); }

// Built on the first call and kept for the life of the program, which is why
// clientReviewStatusesFor can hand out a reference to it.
const QStringList &snagDecisions() {
    static const QStringList statuses{QStringLiteral("Further action required"), QStringLiteral("Signed off")};
    return statuses;
}

const QStringList &clientStatuses() {
    static const QStringList statuses{QStringLiteral("Pending"), QStringLiteral("Approved"), QStringLiteral("Rejected"),
                                      QStringLiteral("More information required"), QStringLiteral("Noted")};
    return statuses;
}

// No status, a blank one and "PENDING " all count as pending. clientReviewCopyRecords relies on
// this to leave such responses without a response time.
bool isPendingStatus(const std::optional<QString> &status) {
    const QString lowered = status.value_or(QString()).trimmed().toLower();
    return lowered.isEmpty() || lowered == QLatin1String("pending");
}

} // namespace

// The text must equal one of the listed spellings in full. " Snags " becomes "snags" and gives
// Snag, but "snag list" with a space matches nothing and falls through to Action.
ClientReviewKind clientReviewKind(const std::optional<QString> &type) {
    const QString lowered = loweredType(type);
    if (lowered == QLatin1String("rfi") || lowered == QLatin1String("rfis")) {
        return ClientReviewKind::Rfi;
    }
    if (lowered == QLatin1String("meeting-note") || lowered == QLatin1String("meeting-notes")) {
        return ClientReviewKind::MeetingNote;
    }
    if (lowered == QLatin1String("snag") || lowered == QLatin1String("snags") ||
        lowered == QLatin1String("snag-list")) {
        return ClientReviewKind::Snag;
    }
    if (lowered == QLatin1String("trade-snag") || lowered == QLatin1String("trade-snags") ||
        lowered == QLatin1String("trade-snag-list")) {
        return ClientReviewKind::TradeSnag;
    }
    return ClientReviewKind::Action;
}

bool isSnagReview(ClientReviewKind kind) {
    return kind == ClientReviewKind::Snag || kind == ClientReviewKind::TradeSnag;
}

bool isTradeSnagReview(ClientReviewKind kind) { return kind == ClientReviewKind::TradeSnag; }

// Tests for Snag itself and not isSnagReview, because a trade snag review takes the client
// statuses although it counts as a snag review for the filters.
const QStringList &clientReviewStatusesFor(ClientReviewKind kind) {
    return kind == ClientReviewKind::Snag ? snagDecisions() : clientStatuses();
}

// The match is case-sensitive. In a snag review "approved" is neither in the set nor equal to
// "Approved", so it becomes "Further action required"; in an RFI review "Signed off" is not in the
// set and becomes "Pending".
QString clientReviewStatusFor(const QString &status, ClientReviewKind kind) {
    const QString trimmed = status.trimmed();
    if (clientReviewStatusesFor(kind).contains(trimmed)) {
        return trimmed;
    }
    if (kind != ClientReviewKind::Snag) {
        return QStringLiteral("Pending");
    }
    return trimmed == QLatin1String("Approved") ? QStringLiteral("Signed off")
                                                : QStringLiteral("Further action required");
}

QString clientReviewPdfTitle(ClientReviewKind kind) {
    // There is no default label, so a compiler that warns about unhandled enum values can point to
    // a new kind here. Action leaves the switch for the shared return below, which also keeps
    // every path returning a title.
    switch (kind) {
    case ClientReviewKind::Rfi: return QStringLiteral("RFI Schedule");
    case ClientReviewKind::MeetingNote: return QStringLiteral("Meeting Notes Client Review");
    case ClientReviewKind::Snag: return QStringLiteral("Snag List Client Sign-off");
    case ClientReviewKind::TradeSnag: return QStringLiteral("Trade Snagging");
    case ClientReviewKind::Action: break;
    }
    return QStringLiteral("Action Tracker");
}

QString clientReviewFileSlug(ClientReviewKind kind) {
    switch (kind) {
    case ClientReviewKind::Rfi: return QStringLiteral("rfi-schedule");
    case ClientReviewKind::MeetingNote: return QStringLiteral("meeting-notes-client-review");
    case ClientReviewKind::Snag: return QStringLiteral("snag-list-client-signoff");
    case ClientReviewKind::TradeSnag: return QStringLiteral("trade-snagging");
    case ClientReviewKind::Action: break;
    }
    return QStringLiteral("action-tracker");
}

QString clientReviewFileName(const QString &projectName, ClientReviewKind kind) {
    return records::slug(projectName) + QLatin1Char('-') + clientReviewFileSlug(kind) + QStringLiteral(".pdf");
}

QString emptyClientReviewMessage(ClientReviewKind kind) {
    switch (kind) {
    case ClientReviewKind::Rfi: return QStringLiteral("There are no open RFIs to review.");
    case ClientReviewKind::MeetingNote: return QStringLiteral("There are no open meeting notes to review.");
    case ClientReviewKind::Snag: return QStringLiteral("There are no open snags to review.");
    case ClientReviewKind::TradeSnag: return QStringLiteral("There are no snags in this trade completion link.");
    case ClientReviewKind::Action: break;
    }
    return QStringLiteral("There are no open actions to review.");
}

// Categories are compared exactly, case included. Both snag kinds accept the same records, so this
// test does not narrow a trade review to one trade; tradeFilteredItems does that.
bool matchesClientReviewType(const ProjectActionItem &record, ClientReviewKind kind) {
    switch (kind) {
    case ClientReviewKind::Rfi: return record.category == QLatin1String("RFI");
    case ClientReviewKind::MeetingNote: return record.category == QLatin1String("Site note");
    case ClientReviewKind::Snag:
    case ClientReviewKind::TradeSnag: return records::isSnagItem(record);
    case ClientReviewKind::Action: break;
    }
    return record.category == QLatin1String("Action");
}

// True here means "not excluded": the list key has no say in other kinds of review, and a blank
// key lets the snags of every list through.
bool matchesClientSnagListScope(const ProjectActionItem &record, ClientReviewKind kind, const QString &snagList) {
    const QString key = snagList.trimmed();
    if (!isSnagReview(kind) || key.isEmpty()) {
        return true;
    }
    return records::snagMatchesListKey(record, key);
}

bool isVisibleInClientReview(const ProjectActionItem &record, ClientReviewKind kind) {
    return isSnagReview(kind) || !record.isClosed();
}

QList<ProjectActionItem> clientReviewVisibleRecords(const QList<ProjectActionItem> &records, ClientReviewKind kind,
                                                    const QString &snagList) {
    QList<ProjectActionItem> visible;
    for (const ProjectActionItem &record : records) {
        // A record must pass all three tests. Those that do are copied in their incoming order, so
        // any sorting is left to the grouping functions.
        if (matchesClientReviewType(record, kind) && matchesClientSnagListScope(record, kind, snagList) &&
            isVisibleInClientReview(record, kind)) {
            visible.append(record);
        }
    }
    return visible;
}

// Both the filter options and the filtering take their names from here, so an option always equals
// the text it is later compared with. Trimming in one of those places alone would break that
// match.
QString tradeNameForItem(const ProjectActionItem &record) {
    return records::fallbackText(record.ownerName, record.ownerType).trimmed();
}

QStringList tradeFilterOptions(const QList<ProjectActionItem> &records) {
    QStringList names;
    QSet<QString> seen;
    for (const ProjectActionItem &record : records) {
        const QString name = tradeNameForItem(record);
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    // Names are told apart with case but sorted without it. Records for "Tiler", "joiner" and
    // "Joiner" give joiner, Joiner, Tiler: the two spellings stay separate options, and the stable
    // sort keeps them in the order first seen.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
    });
    // Added after the sort, since sorting it with the names would not keep it at the front.
    names.prepend(QString::fromLatin1(allTradesFilter));
    return names;
}

// The filter is compared as given, without trimming or case folding, so pass an entry of
// tradeFilterOptions unchanged. An empty filter does not mean all trades: it picks the records
// that have no trade name.
QList<ProjectActionItem> tradeFilteredItems(const QList<ProjectActionItem> &records, const QString &filter) {
    if (filter == QLatin1String(allTradesFilter)) {
        return records;
    }
    QList<ProjectActionItem> chosen;
    for (const ProjectActionItem &record : records) {
        if (tradeNameForItem(record) == filter) {
            chosen.append(record);
        }
    }
    return chosen;
}

QString friendlyActionReviewError(ReviewLoadFailure failure) {
    switch (failure) {
    case ReviewLoadFailure::BackendNotReady:
        return QStringLiteral("The action review link backend is not ready yet. Please run the action review Supabase "
                              "update, then copy the link again.");
    case ReviewLoadFailure::LinkUnavailable:
        return QStringLiteral("This action review link is invalid or no longer available. Please ask the contractor "
                              "to issue a fresh link.");
    case ReviewLoadFailure::Other: break;
    }
    return QStringLiteral(
        "This action review link could not be opened. Please ask the contractor to issue a fresh link.");
}

ClientReviewFigures ClientReviewFigures::of(const QList<ProjectActionItem> &records, ClientReviewKind kind,
                                            const QDate &today) {
    ClientReviewFigures figures;
    figures.fourthLabel = kind == ClientReviewKind::Rfi    ? QStringLiteral("RFIs")
                          : kind == ClientReviewKind::Snag ? QStringLiteral("Snags")
                                                           : QStringLiteral("Actions");
    // The figures are counted independently, so one record can add to several of them. The fourth
    // looks at what the record is and not at whether it is closed, so in a snag review it can be
    // larger than the open figure.
    for (const ProjectActionItem &record : records) {
        figures.open += record.isClosed() ? 0 : 1;
        figures.overdue += record.isOverdue(today) ? 1 : 0;
        figures.dueSoon += record.isDueSoon(today) ? 1 : 0;
        const bool counted = kind == ClientReviewKind::Rfi    ? record.category == QLatin1String("RFI")
                             : kind == ClientReviewKind::Snag ? records::isSnagItem(record)
                                                              : record.category == QLatin1String("Action");
        figures.fourth += counted ? 1 : 0;
    }
    return figures;
}

// The width does not grow steadily: a row of 619 gives (619 - 12) / 2 = 303, held to 230, while a
// row of 620 gives 185. A row of 300 gives 144, and one of 200 gives 94, raised to 120.
int clientMetricTileWidth(int rowWidth) {
    if (rowWidth >= 620) {
        return 185;
    }
    return std::clamp((rowWidth - 12) / 2, 120, 230);
}

// --- Responses -----------------------------------------------------------------------------------

QJsonArray clientReviewUpdateRows(const QList<ProjectActionItem> &records,
                                  const QHash<QString, ClientRecordResponse> &responses) {
    QJsonArray rows;
    for (const ProjectActionItem &record : records) {
        // An id without a response yields a default one with nothing set, so the record still gets
        // a row, with "Pending" and an empty comment.
        const ClientRecordResponse response = responses.value(record.id);
        rows.append(QJsonObject{{QStringLiteral("id"), record.id},
                                {QStringLiteral("client_status"), response.status.value_or(QStringLiteral("Pending"))},
                                {QStringLiteral("client_comment"), response.comment.value_or(QString()).trimmed()}});
    }
    return rows;
}

// Every record goes through the trade completion rule, including one without a response. The
// result has the same order and length as the input, and the input records stay unchanged.
QList<ProjectActionItem> tradeUpdatedRecords(const QList<ProjectActionItem> &records,
                                             const QHash<QString, ClientRecordResponse> &responses, const Instant &at,
                                             const QString &responder, const QString &signature, bool addJournal) {
    QList<ProjectActionItem> updated;
    updated.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        const ClientRecordResponse response = responses.value(record.id);
        // Left unset when the reader had no comment, so that the completion rule can tell this
        // from a comment that was entered and is empty after trimming.
        std::optional<QString> comment;
        if (response.comment) {
            comment = response.comment->trimmed();
        }
        // Only an absent photo list falls back to the stored photos. A list that is present but
        // empty is passed on as it is, so a reader who has removed every photo does not get the
        // stored ones back.
        const QStringList photos = response.tradePhotos.value_or(records::snagCompletionPhotos(record));
        updated.append(records::snagWithTradeCompletionUpdate(record, comment, photos, at, responder.trimmed(),
                                                              signature.trimmed(), addJournal));
    }
    return updated;
}

namespace {

// Walks the value recursively and builds a new one, swapping strings and leaving object keys,
// numbers, booleans and nulls alone. A string must equal the inlined data in full: with "data A"
// standing for "ref 1", ["data A", "see data A"] becomes ["ref 1", "see data A"].
QJsonValue referencesRestored(const QJsonValue &value, const QHash<QString, QString> &referenceOf) {
    if (value.isString()) {
        const auto found = referenceOf.constFind(value.toString());
        return found == referenceOf.constEnd() ? value : QJsonValue(*found);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const auto items = value.toArray(); const QJsonValue &item : items) {
            out.append(referencesRestored(item, referenceOf));
        }
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject out;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            out.insert(it.key(), referencesRestored(it.value(), referenceOf));
        }
        return out;
    }
    return value;
}

} // namespace

QJsonArray tradeReviewUpdateRows(const QList<ProjectActionItem> &updated, const QHash<QString, QString> &inlined) {
    // The map is turned round because the journal holds the data and the lookup needs the
    // reference. If two references have identical data, one entry remains for both, and which
    // reference it holds depends on the hash's iteration order.
    QHash<QString, QString> referenceOf;
    for (auto it = inlined.constBegin(); it != inlined.constEnd(); ++it) {
        referenceOf.insert(it.value(), it.key());
    }
    QJsonArray rows;
    for (const ProjectActionItem &record : updated) {
        QJsonArray journal;
        for (const QCborMap &entry : record.clientJournal) {
            journal.append(referencesRestored(entry.toJsonObject(), referenceOf));
        }
        // Just these three values travel. A change the completion rule makes to any other field of
        // the record is not part of the submission unless it also shows in the status or the
        // journal.
        rows.append(QJsonObject{{QStringLiteral("id"), record.id},
                                {QStringLiteral("status"), record.status},
                                {QStringLiteral("client_journal"), journal}});
    }
    return rows;
}

QList<ProjectActionItem> clientReviewCopyRecords(const QList<ProjectActionItem> &records,
                                                 const QHash<QString, ClientRecordResponse> &responses,
                                                 const QString &responder, const QString &signature, bool submitted,
                                                 const Instant &now) {
    QList<ProjectActionItem> copies;
    copies.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        const ClientRecordResponse response = responses.value(record.id);
        ProjectActionItem copy = record;
        // Status and comment treat a missing response differently: the status falls back to the
        // record's own, while the comment on the copy is cleared.
        copy.clientStatus = response.status.value_or(record.clientStatus);
        copy.clientComment = response.comment ? std::optional<QString>(response.comment->trimmed()) : std::nullopt;
        copy.clientResponder = responder.trimmed();
        copy.clientSignature = signature.trimmed();
        // Looks at the status in the response, not the one now on the copy. A record that was
        // already "Approved" and has no status in its response therefore gets no time, and a time
        // already on the record is kept.
        if (submitted && !record.clientRespondedAt && !isPendingStatus(response.status)) {
            copy.clientRespondedAt = now;
        }
        copies.append(copy);
    }
    return copies;
}

// --- Cards and snag groups -----------------------------------------------------------------------

bool snagReadyForClientSignOff(const ProjectActionItem &record) {
    return !records::clientSignedOffSnag(record) && !records::snagCompletionPhotos(record).isEmpty();
}

// The order of the tests decides the tone when several apply. A signed-off snag stays Success
// after its due date, and one ready for sign-off shows Info even when it is overdue.
StatusTone clientSnagStatusTone(const ProjectActionItem &record, const QDate &today) {
    if (records::clientSignedOffSnag(record)) {
        return StatusTone::Success;
    }
    if (records::desktopSnagReadyForSignOff(record)) {
        return StatusTone::Info;
    }
    if (record.isOverdue(today)) {
        return StatusTone::Danger;
    }
    return StatusTone::Warning;
}

// Used as a sort predicate, so it must return false for two equal snags. Due dates are compared by
// calendar date, so two times on the same day tie and the reference decides. References compare as
// text, which puts "S10" before "S9"; two undated snags also go straight to the reference.
bool clientSnagPrioritySortsBefore(const ProjectActionItem &a, const ProjectActionItem &b) {
    const bool readyA = snagReadyForClientSignOff(a);
    const bool readyB = snagReadyForClientSignOff(b);
    if (readyA != readyB) {
        return readyA;
    }
    if (a.dueAt && b.dueAt) {
        const QDate dueA = a.dueAt->calendarDate();
        const QDate dueB = b.dueAt->calendarDate();
        if (dueA != dueB) {
            return dueA < dueB;
        }
    } else if (a.dueAt || b.dueAt) {
        return a.dueAt.has_value();
    }
    return QString::compare(a.displayReference(), b.displayReference(), Qt::CaseSensitive) < 0;
}

QList<SnagAreaGroup> snagAreaGroups(const QList<ProjectActionItem> &records) {
    QList<SnagAreaGroup> groups;
    // Maps an area to its index in groups. An index stays valid when append moves the list's
    // storage, where a pointer to a group might not; it stops being valid once the groups are
    // sorted below.
    QHash<QString, qsizetype> byArea;
    for (const ProjectActionItem &record : records) {
        const QString area = records::snagArea(record);
        const int number = records::snagDisplayNumber(record);
        auto found = byArea.constFind(area);
        if (found == byArea.constEnd()) {
            // The index is taken before the append, when the size equals the position the new
            // group will have. Swapping the two lines would point one past it.
            found = byArea.insert(area, groups.size());
            // Starts from this snag's number and not the field's default of 0, which std::min
            // would otherwise keep for any positive number. With Hall 4, Lobby 2 and Hall 1, Hall
            // ends at 1 and sorts before Lobby.
            groups.append(SnagAreaGroup{area, number, {}});
        }
        SnagAreaGroup &group = groups[*found];
        group.smallestNumber = std::min(group.smallestNumber, number);
        group.snags.append(record);
    }
    for (SnagAreaGroup &group : groups) {
        std::stable_sort(group.snags.begin(), group.snags.end(), clientSnagPrioritySortsBefore);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const SnagAreaGroup &a, const SnagAreaGroup &b) {
        if (a.smallestNumber != b.smallestNumber) {
            return a.smallestNumber < b.smallestNumber;
        }
        return QString::compare(a.area, b.area, Qt::CaseSensitive) < 0;
    });
    return groups;
}

// Ready excludes signed-off snags, so no snag is counted in both. One without completion photos
// that is not signed off is in neither, so the two can add up to less than the total, as in "4
// snags | 1 ready | 2 signed off".
QString snagGroupSummary(const QList<ProjectActionItem> &snags) {
    int ready = 0;
    int signedOff = 0;
    for (const ProjectActionItem &snag : snags) {
        ready += snagReadyForClientSignOff(snag) ? 1 : 0;
        signedOff += records::clientSignedOffSnag(snag) ? 1 : 0;
    }
    const qsizetype count = snags.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" snag") : QStringLiteral(" snags")) +
           QStringLiteral(" | ") + QString::number(ready) + QStringLiteral(" ready | ") + QString::number(signedOff) +
           QStringLiteral(" signed off");
}

// The number is the snag's position in this list, not its stored number, so gaps close up: the
// first three in order get 1, 2 and 3 whatever their own numbers are. The map therefore fits only
// the list it was made from. If an id occurs twice, the later position replaces the earlier.
QHash<QString, int> snagNumberMap(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), records::snagNumberSortsBefore);
    QHash<QString, int> numbers;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        numbers.insert(sorted.at(i).id, int(i + 1));
    }
    return numbers;
}

// A record outside the map falls back to its own display number, which may equal the position
// given to another snag.
int snagNumberIn(const QHash<QString, int> &numbers, const ProjectActionItem &record) {
    const auto found = numbers.constFind(record.id);
    return found == numbers.constEnd() ? records::snagDisplayNumber(record) : *found;
}

namespace {

// The drawing a snag's group is under: the id it holds (its drawing link, else its meta entry's
// drawing id), naming a drawing by id, creation id or display reference.
std::optional<ProjectActionItem> groupDrawingFor(const QList<ProjectActionItem> &drawings,
                                                 const ProjectActionItem &snag) {
    const std::optional<QString> held = records::heldDrawingId(snag);
    if (!held) {
        return std::nullopt;
    }
    return records::drawingNamedBy(drawings, held->trimmed(), records::DrawingNaming::ByIdentityOrReference);
}

} // namespace

QList<ClientSnagDrawingGroup> clientSnagDrawingGroups(const QList<ProjectActionItem> &snags,
                                                      const QList<ProjectActionItem> &allRecords) {
    const QList<ProjectActionItem> drawings =
        records::snagDrawingItemsWithSnapshots(records::snagSelectableDrawingItems(allRecords), snags);
    QList<ClientSnagDrawingGroup> groups;
    QHash<QString, qsizetype> byDrawing;
    // A lone line break serves as the key for snags without a drawing. It keeps them in one group
    // of their own, apart even from a drawing whose id is empty.
    const QString noDrawing = QStringLiteral("\n");
    for (const ProjectActionItem &snag : snags) {
        // Groups are keyed by the id of the drawing found, not by the text the snag holds, so a
        // snag naming a drawing by id and another naming it by reference share a group. Groups
        // come from the snags alone, so a drawing without snags does not appear.
        const std::optional<ProjectActionItem> drawing = groupDrawingFor(drawings, snag);
        const QString groupKey = drawing ? drawing->id : noDrawing;
        auto found = byDrawing.constFind(groupKey);
        if (found == byDrawing.constEnd()) {
            found = byDrawing.insert(groupKey, groups.size());
            groups.append(
                ClientSnagDrawingGroup{drawing, drawing ? drawing->title : QStringLiteral("No drawing selected"), {}});
        }
        groups[*found].snags.append(snag);
    }
    for (ClientSnagDrawingGroup &group : groups) {
        std::stable_sort(group.snags.begin(), group.snags.end(), clientSnagPrioritySortsBefore);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ClientSnagDrawingGroup &a, const ClientSnagDrawingGroup &b) {
                         // This test comes before the titles so that "No drawing selected" is not
                         // sorted in among drawing titles. Groups with equal titles keep the order
                         // in which their first snags came.
                         if (a.drawing.has_value() != b.drawing.has_value()) {
                             return a.drawing.has_value();
                         }
                         return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
                     });
    return groups;
}

// The drawing is checked first, so a snag with a stored location does not bring up a plan in the
// group that has none to show.
bool showsFullPlan(const ClientSnagDrawingGroup &group) {
    if (!group.drawing) {
        return false;
    }
    return std::any_of(group.snags.cbegin(), group.snags.cend(), [](const ProjectActionItem &snag) {
        return records::snagMetaForAction(snag).location.has_value();
    });
}

QList<records::ActionJournalDisplayEntry> clientVisibleActionJournalEntries(const ProjectActionItem &record) {
    QList<records::ActionJournalDisplayEntry> entries;
    for (const records::ActionJournalDisplayEntry &entry : records::actionJournalDisplayEntries(record, true)) {
        if (records::parseRecordLinkStamp(entry.status) != records::RecordLinkStamp::clientLinkIssued) {
            entries.append(entry);
        }
    }
    return entries;
}

// Order and duplicates are kept. Once a blank is dropped, later photos move up, so an index into
// this list need not be the index into photoUrls.
QStringList clientRecordPhotos(const ProjectActionItem &record) {
    QStringList photos;
    for (const QString &photo : record.photoUrls) {
        const QString trimmed = photo.trimmed();
        if (!trimmed.isEmpty()) {
            photos.append(trimmed);
        }
    }
    return photos;
}

// --- Plan geometry -------------------------------------------------------------------------------

int clientPlanInsetHeight(int width) { return std::clamp(int(width * 0.34), 190, 330); }

namespace {

// The offset along one side that brings `point` (in the drawn picture) within [margin, box - margin]
// without uncovering the box.
qreal shiftedOffset(qreal box, qreal drawn, qreal offset, qreal fraction, qreal margin) {
    const qreal at = offset + fraction * drawn;
    // In a box narrower than twice the margin the two limits would cross, so each stops at the
    // middle: a box of 20 with a margin of 15 gives 10 for both, and the point is centred.
    const qreal low = std::min(margin, box / 2);
    const qreal high = std::max(box - margin, box / 2);
    if (at < low) {
        offset += low - at;
    } else if (at > high) {
        offset -= at - high;
    }
    // Covering the box takes priority over the margin. With box 100, drawn 200, offset -50 and
    // margin 15, fraction 0.9 lies at 130 and moves to 85 with offset -95. Fraction 1 would need
    // -115, is held at -100, and so ends on the box edge. The clamp requires drawn to be no
    // smaller than box, which scaling to cover provides for.
    return std::clamp(offset, box - drawn, 0.0);
}

} // namespace

CoverPlacement planInsetCoverPlacement(const QSizeF &box, const QSizeF &picture, const std::optional<QPointF> &marker) {
    // Used as the margin on both axes, so a marker inside the box but nearer than 15 to an edge
    // also shifts the picture.
    constexpr qreal markerRadius = 15;
    CoverPlacement placement;
    // Without a usable size there is no ratio to scale by, and the division below could be by
    // zero. The picture then takes the box itself, and the marker's fractions are applied to the
    // box.
    if (box.isEmpty() || picture.isEmpty()) {
        placement.picture = QRectF(QPointF(0, 0), box);
        if (marker) {
            placement.point = QPointF(marker->x() * box.width(), marker->y() * box.height());
        }
        return placement;
    }
    // The larger ratio fills both sides and lets the other overflow. A 1000 x 1000 picture in a
    // 400 x 200 box gets 0.4, is drawn 400 x 400 and starts with top at -100. A marker at y 0.9
    // lies at 260, so top moves to -175 and the point ends at 185.
    const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const qreal drawnWidth = picture.width() * scale;
    const qreal drawnHeight = picture.height() * scale;
    qreal left = (box.width() - drawnWidth) / 2;
    qreal top = (box.height() - drawnHeight) / 2;
    if (marker) {
        left = shiftedOffset(box.width(), drawnWidth, left, marker->x(), markerRadius);
        top = shiftedOffset(box.height(), drawnHeight, top, marker->y(), markerRadius);
        // Worked out after the shift, so the point matches the picture's final position.
        placement.point = QPointF(left + marker->x() * drawnWidth, top + marker->y() * drawnHeight);
    }
    placement.picture = QRectF(left, top, drawnWidth, drawnHeight);
    return placement;
}

QRectF planContainRect(const QSizeF &box, const QSizeF &picture) {
    const qreal aspect = picture.height() > 0 && picture.width() > 0 ? picture.width() / picture.height() : 16.0 / 9.0;
    const qreal width = box.width();
    const qreal height = box.height();
    // Must come before the comparison below, which divides by the height.
    if (height <= 0 || width <= 0) {
        return QRectF(0, 0, 0, 0);
    }
    QSizeF drawn;
    // A picture wider in shape than the box is limited by width, any other by height. In a 400 x
    // 300 box, a 1600 x 800 picture is drawn 400 x 200 with 50 above and below, and a 500 x 1000
    // picture 150 x 300 with 125 on either side.
    if (aspect > width / height) {
        drawn = QSizeF(width, width / aspect);
    } else {
        drawn = QSizeF(height * aspect, height);
    }
    return QRectF((width - drawn.width()) / 2, (height - drawn.height()) / 2, drawn.width(), drawn.height());
}

} // namespace pellorin::project_records
