/*
 * Turns snag records into what the close-out views show: counts, grouped lists, detail text, row
 * accents, due text, pills and evidence pictures. The functions keep no state and work only from
 * the records passed in. Readiness, sign-off and completion photos are asked of the same records
 * helpers throughout, so the counts, the lists, the accents and the pills agree about a snag.
 * Overdue and due-soon are judged against a day the caller can set.
 */
#include "features/project_records/domain/snag_close_out.h"

#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"

#include <algorithm>

namespace pellorin::project_records {

DesktopSnagCounts desktopSnagCounts(const QList<ProjectActionItem> &snags) {
    DesktopSnagCounts counts;
    counts.total = int(snags.size());
    for (const ProjectActionItem &snag : snags) {
        if (records::desktopSnagReadyForSignOff(snag)) {
            ++counts.ready;
        }
        if (records::clientSignedOffSnag(snag)) {
            ++counts.signedOff;
        }
        if (!records::snagCompletionPhotos(snag).isEmpty()) {
            ++counts.withCompletionPhotos;
        }
    }
    // Open is found by subtraction, which holds only while no snag is both ready and signed off: 5
    // snags with 2 ready and 1 signed off leave 2 open. A snag in both groups would be taken off
    // twice.
    counts.open = counts.total - counts.ready - counts.signedOff;
    return counts;
}

DesktopSnagListParts desktopSnagListParts(const QList<ProjectActionItem> &snags) {
    DesktopSnagListParts parts;
    for (const ProjectActionItem &snag : snags) {
        if (records::desktopSnagReadyForSignOff(snag)) {
            parts.ready.append(snag);
        } else if (records::clientSignedOffSnag(snag)) {
            parts.signedOff.append(snag);
        } else {
            parts.rest.append(snag);
        }
    }
    // The stable sort keeps snags that compare equal in the order they were given. The loop goes
    // over pointers because a braced list of the lists themselves would hold copies, and `parts`
    // would stay unsorted.
    for (QList<ProjectActionItem> *part : {&parts.ready, &parts.signedOff, &parts.rest}) {
        std::stable_sort(part->begin(), part->end(), records::desktopSnagSortsBefore);
    }
    return parts;
}

std::optional<records::DesktopSnagListGroup> openSnagList(const QList<records::DesktopSnagListGroup> &groups,
                                                          const std::optional<QString> &key) {
    if (!key) {
        return std::nullopt;
    }
    const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                    [&key](const records::DesktopSnagListGroup &group) { return group.key == *key; });
    // The result is a copy of the group, so it outlives `groups`. If two groups shared a key, the
    // first would be taken.
    return found == groups.cend() ? std::nullopt : std::optional<records::DesktopSnagListGroup>(*found);
}

QString countedNoun(int count, const QString &singular) {
    // Only exactly 1 takes the singular, so 0 gives "0 snags". The plural just adds an "s", so
    // nouns with another plural form do not fit.
    return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

QString snagListDetailLine(const DesktopSnagCounts &counts) {
    return countedNoun(counts.total, QStringLiteral("snag")) + QStringLiteral(" | ") + QString::number(counts.ready) +
           QStringLiteral(" ready for sign-off | ") + QString::number(counts.signedOff) +
           QStringLiteral(" client signed off");
}

SnagRowAccent snagRowAccent(const ProjectActionItem &snag, const QDate &today) {
    // Sign-off and readiness are tested before the date, so a signed-off snag that is past its due
    // date is not shown as overdue.
    if (records::clientSignedOffSnag(snag)) {
        return SnagRowAccent::signedOff;
    }
    if (records::desktopSnagReadyForSignOff(snag)) {
        return SnagRowAccent::ready;
    }
    return snag.isOverdue(today) ? SnagRowAccent::overdue : SnagRowAccent::pending;
}

SnagDue snagDue(const ProjectActionItem &snag, const QString &datePattern, const QDate &today) {
    SnagDue due;
    ProjectActionItem dated = snag;
    dated.category = QStringLiteral("Snag"); // the date text of a snag never reads as a weather date
    due.text = records::actionRecordDateText(dated, datePattern);
    // Overdue is tested first, so a snag gets one state at most, and only this branch adds the
    // late suffix. A snag that is neither keeps the default, later.
    if (snag.isOverdue(today)) {
        due.state = SnagDueState::overdue;
        due.text += QStringLiteral(" (") + QString::number(snag.daysOverdue(today)) + QStringLiteral("d late)");
    } else if (snag.isDueSoon(today)) {
        due.state = SnagDueState::dueSoon;
    }
    return due;
}

QList<SnagPill> snagRowPills(const ProjectActionItem &snag) {
    QList<SnagPill> pills;
    pills.append({SnagPillRole::trade,
                  QStringLiteral("Trade: ") + records::fallbackText(snag.ownerName, QStringLiteral("Unassigned"))});
    pills.append({SnagPillRole::risk, QStringLiteral("Risk: ") + snag.riskAllocation});
    if (records::clientSignedOffSnag(snag)) {
        pills.append({SnagPillRole::signedOff, QStringLiteral("Client signed off")});
    } else if (records::desktopSnagReadyForSignOff(snag)) {
        pills.append({SnagPillRole::ready, QStringLiteral("Ready for sign-off")});
    }
    const int photos = int(records::snagCompletionPhotos(snag).size());
    if (photos > 0) {
        pills.append({SnagPillRole::completionPhotos, countedNoun(photos, QStringLiteral("completion photo"))});
    }
    return pills;
}

namespace {

std::optional<QByteArray> firstDecodedImage(const QStringList &photos) {
    for (const QString &photo : photos) {
        if (records::isInlineImage(photo)) {
            // An image that fails to decode does not end the search: if the first inline photo is
            // broken and the second decodes, the second is returned. Values that are not inline
            // images are passed over.
            if (std::optional<QByteArray> bytes = records::safeInlineImageBytes(photo)) {
                return bytes;
            }
        }
    }
    return std::nullopt;
}

} // namespace

SnagEvidence snagEvidence(const ProjectActionItem &snag) {
    SnagEvidence evidence;
    evidence.original = firstDecodedImage(snag.photoUrls);
    evidence.completion = firstDecodedImage(records::snagCompletionPhotos(snag));
    if (const std::optional<QString> sketch = records::snagMetaForAction(snag).sketchImage) {
        evidence.sketch = firstDecodedImage({*sketch});
    }
    return evidence;
}

bool snagShowsActivity(const ProjectActionItem &snag) {
    // Activity text settles the answer before photos are looked at. The checks below only ask
    // whether a value is an inline image and decode nothing, which keeps them cheaper than
    // snagEvidence().
    if (!records::formatActionJournal(snag).trimmed().isEmpty()) {
        return true;
    }
    const QStringList completion = records::snagCompletionPhotos(snag);
    const std::optional<QString> sketch = records::snagMetaForAction(snag).sketchImage;
    return std::any_of(snag.photoUrls.cbegin(), snag.photoUrls.cend(), records::isInlineImage) ||
           std::any_of(completion.cbegin(), completion.cend(), records::isInlineImage) ||
           (sketch && records::isInlineImage(*sketch));
}

} // namespace pellorin::project_records
