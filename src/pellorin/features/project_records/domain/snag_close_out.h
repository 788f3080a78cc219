#pragma once

#include "model/records/domain/project_action_item.h"
#include "model/records/domain/snag_meta.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::project_records {

// What the desktop snag close-out counts and how it splits an open list.

// Over the snags given: ready for sign-off and signed off never overlap; open is every other snag
// (closed ones without completion photos included); completion counts snags with a completion
// photo, not photos.
struct DesktopSnagCounts {
    int total = 0;
    int ready = 0;
    int signedOff = 0;
    int open = 0;
    int withCompletionPhotos = 0;
};
DesktopSnagCounts desktopSnagCounts(const QList<ProjectActionItem> &snags);

// An open list's snags in three groups, each in due-date order.
struct DesktopSnagListParts {
    QList<ProjectActionItem> ready;
    QList<ProjectActionItem> signedOff;
    QList<ProjectActionItem> rest;
};
DesktopSnagListParts desktopSnagListParts(const QList<ProjectActionItem> &snags);

// The group whose key is `key`; none without a key or when no group has it any more.
std::optional<records::DesktopSnagListGroup> openSnagList(const QList<records::DesktopSnagListGroup> &groups,
                                                          const std::optional<QString> &key);

// "3 snags | 1 ready for sign-off | 0 client signed off".
QString snagListDetailLine(const DesktopSnagCounts &counts);
// "1 snag", "2 lists", "0 completion photos".
QString countedNoun(int count, const QString &singular);

// The row card of one snag.

// The accent of a snag's card, first that holds: signed off by the client, ready for sign-off,
// overdue, else still pending.
enum class SnagRowAccent { signedOff, ready, overdue, pending };
SnagRowAccent snagRowAccent(const ProjectActionItem &snag, const QDate &today = QDate::currentDate());

// The due block: the due date in `datePattern` (or "No due date"), with " (3d late)" when overdue.
enum class SnagDueState { overdue, dueSoon, later };
struct SnagDue {
    QString text;
    SnagDueState state = SnagDueState::later;
};
SnagDue snagDue(const ProjectActionItem &snag, const QString &datePattern, const QDate &today = QDate::currentDate());

// The pills under a snag's title, in their order: trade, risk, sign-off state (when signed off or
// ready), completion photo count (when there are any).
enum class SnagPillRole { trade, risk, signedOff, ready, completionPhotos };
struct SnagPill {
    SnagPillRole role;
    QString text;
};
QList<SnagPill> snagRowPills(const ProjectActionItem &snag);

// The pictures of a snag's evidence strip, each decoded from an inline image: the first of its
// photos, the first of its completion photos, its sketch. Storage links not yet loaded give none.
struct SnagEvidence {
    std::optional<QByteArray> original;
    std::optional<QByteArray> completion;
    std::optional<QByteArray> sketch;
    bool any() const { return original || completion || sketch; }
};
SnagEvidence snagEvidence(const ProjectActionItem &snag);
// Whether the card shows its activity box and evidence strip: the snag has activity text, or an
// inline picture among its photos, its completion photos or its sketch.
bool snagShowsActivity(const ProjectActionItem &snag);

} // namespace pellorin::project_records
