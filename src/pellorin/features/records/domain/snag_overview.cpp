/*
 * Summarises snags for the close-out view: it counts them, splits them into sorted parts, finds
 * the opened list by key and words the detail line. Counting and splitting use the same two tests
 * for ready and signed off, so their figures agree as long as no snag passes both.
 */
#include "features/records/domain/snag_overview.h"

#include <algorithm>

namespace pellorin::records {

DesktopSnagCounts desktopSnagCounts(const QList<ProjectActionItem> &snags) {
    DesktopSnagCounts counts;
    counts.total = int(snags.size());
    for (const ProjectActionItem &snag : snags) {
        if (desktopSnagReadyForSignOff(snag)) {
            ++counts.ready;
        }
        if (clientSignedOffSnag(snag)) {
            ++counts.signedOff;
        }
        if (!snagCompletionPhotos(snag).isEmpty()) {
            ++counts.withCompletionPhotos;
        }
    }
    // The remainder, which relies on ready and signed off not overlapping: 5 snags with 2 ready
    // and 1 signed off leave 2 open.
    counts.open = counts.total - counts.ready - counts.signedOff;
    return counts;
}

// Each snag lands in exactly one part, with ready tested first.
DesktopSnagListParts desktopSnagListParts(const QList<ProjectActionItem> &snags) {
    DesktopSnagListParts parts;
    for (const ProjectActionItem &snag : snags) {
        if (desktopSnagReadyForSignOff(snag)) {
            parts.ready.append(snag);
        } else if (clientSignedOffSnag(snag)) {
            parts.signedOff.append(snag);
        } else {
            parts.rest.append(snag);
        }
    }
    for (QList<ProjectActionItem> *part : {&parts.ready, &parts.signedOff, &parts.rest}) {
        // A stable sort keeps snags that compare equal in the order they were given.
        std::stable_sort(part->begin(), part->end(), desktopSnagSortsBefore);
    }
    return parts;
}

std::optional<DesktopSnagListGroup> openSnagList(const QList<DesktopSnagListGroup> &groups,
                                                 const std::optional<QString> &key) {
    if (!key) {
        return std::nullopt;
    }
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&key](const DesktopSnagListGroup &group) { return group.key == *key; });
    // The caller gets its own copy of the group, which stays valid after the list changes.
    return found == groups.cend() ? std::nullopt : std::optional<DesktopSnagListGroup>(*found);
}

QString countedNoun(int count, const QString &singular) {
    // Only a count of exactly 1 is singular, and the plural just adds "s", so irregular nouns do
    // not fit.
    return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

QString snagListDetailLine(const DesktopSnagCounts &counts) {
    return countedNoun(counts.total, QStringLiteral("snag")) + QStringLiteral(" | ") + QString::number(counts.ready) +
           QStringLiteral(" ready for sign-off | ") + QString::number(counts.signedOff) +
           QStringLiteral(" client signed off");
}

} // namespace pellorin::records
