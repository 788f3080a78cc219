#pragma once

#include "model/records/domain/capture_reports.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/site_snag_record.h"

#include <QCborMap>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

namespace pellorin::site {

// How the snag lists screen and the snag review links read a project's snags.

// The project's snags (tagged "snag-list" or of category "snag"), newest created first.
QList<ProjectActionItem> projectSnags(const QList<ProjectActionItem> &records);

// The project's snag lists as a visit's report pack offers them: grouped as the Snag List screen
// groups them (newest list first), each list's snags newest created first.
QList<CaptureReportGroup> snagListReportGroups(const QList<ProjectActionItem> &items);

// Ready, signed off and open never overlap and add up to the total.
struct SnagCounts {
    int total = 0;
    int ready = 0;
    int signedOff = 0;
    int open = 0;
};
SnagCounts snagCounts(const QList<ProjectActionItem> &snags);

// The pills of a count: "3 total", "1 ready", "0 signed off", "2 open".
QStringList snagCountPillTexts(const SnagCounts &counts);

// A tile's status line: signed off, ready for sign-off, overdue (never for a closed snag) or open.
struct SnagTileStatus {
    QString text;
    QColor colour;
};
SnagTileStatus snagTileStatus(const ProjectActionItem &snag, const QDate &today = QDate::currentDate());

// The line under a tile's title: reference, owner, "Due 05 Mar", "2 completion photos", joined by " - ".
QString snagTileDetail(const ProjectActionItem &snag);

// The first list whose key is `key`; none without a key or a match.
std::optional<records::MobileSnagListGroup> selectedSnagList(const QList<records::MobileSnagListGroup> &lists,
                                                             const std::optional<QString> &key);

// The preset the snag editor gets for a list: its title, type and date.
struct MobileSnagListPreset {
    QString title;
    QString type;
    QDate date;
};
MobileSnagListPreset snagListPreset(const records::MobileSnagListGroup &group);
// The start sheet's first choice: "Defects" for a project in its defects period, else "Handover".
QString initialSnagListType(const Project &project);
// What "Add first snag" closes the start sheet with.
MobileSnagListPreset startedSnagListPreset(const QString &type, const QDateTime &listDate);

// "oak-court-handover-snag-list-31-01-25.pdf".
QString snagListPdfFileName(const Project &project, const QString &reportTitle);

// ---- review links ---------------------------------------------------------------------------

enum class SnagLinkKind { trade, client };

// The web app's address with "/" and the query keys in their fixed order, each value encoded as a
// form value (a space as "+").
QUrl snagReviewLink(const QUrl &webAppAddress, SnagLinkKind kind, const QString &projectId, const QString &token,
                    const QString &listKey);
// The review type the link carries and its token is asked for: "trade-snag" or "snag".
QString snagReviewType(SnagLinkKind kind);
// "Oak Court - Snag List - 03 Mar 2026".
QString snagLinkSubject(const Project &project, const records::MobileSnagListGroup &group);
// The subject, "Trade snagging" or "Client sign-off", and the link, one to a line.
QString snagLinkText(SnagLinkKind kind, const QString &subject, const QUrl &link);
// The entry each snag concerned gets once the link is shared; `at` is written in UTC.
QCborMap snagLinkIssuedEntry(SnagLinkKind kind, const QString &reportTitle, const QString &responder,
                             const Instant &at);
// The snags a shared link stamps: every snag for the trade, those not signed off for the client.
QList<ProjectActionItem> snagsStampedByLink(SnagLinkKind kind, const QList<ProjectActionItem> &snags);
// A snag stamped with the entry (and, for the client, its status as the client is shown it).
ProjectActionItem stampedSnag(SnagLinkKind kind, const ProjectActionItem &snag, const QCborMap &entry,
                              const Instant &at);
// "Handover snag list - 03.03.26 trade link is ready to send and has also been copied." and the
// other three forms.
QString snagLinkReadyMessage(SnagLinkKind kind, const QString &reportTitle, bool copied);
QString snagLinkTokenMissingMessage(SnagLinkKind kind);
QString snagLinkFailedPrefix(SnagLinkKind kind);

inline constexpr auto emptySnagListMessage = "No snags are in this list yet.";

// Whether the client journals of two records are the same, entry by entry, in canonical form.
bool sameClientJournal(const ProjectActionItem &a, const ProjectActionItem &b);

} // namespace pellorin::site
