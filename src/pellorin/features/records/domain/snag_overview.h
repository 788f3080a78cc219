#pragma once

#include "features/records/domain/project_action_item.h"
#include "features/records/domain/snag_meta.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::records {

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
std::optional<DesktopSnagListGroup> openSnagList(const QList<DesktopSnagListGroup> &groups,
                                                 const std::optional<QString> &key);

// "3 snags | 1 ready for sign-off | 0 client signed off".
QString snagListDetailLine(const DesktopSnagCounts &counts);
// "1 snag", "2 lists", "0 completion photos".
QString countedNoun(int count, const QString &singular);

} // namespace pellorin::records
