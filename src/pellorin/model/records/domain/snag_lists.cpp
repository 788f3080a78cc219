#include "model/records/domain/snag_lists.h"
#include "model/records/domain/record_link_stamp.h"
#include "core/theme/site_palette.h"

#include "core/values/date_forms.h"
#include "core/values/canonical_json.h"
#include "core/values/en_gb_format.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_pdf_names.h"

#include <QUrlQuery>

#include <algorithm>

namespace pellorin::site {

namespace {

// A form value: percent-encoded with a space as "+" (what a browser sends and the review page reads).
QString snagFormValue(const QString &value) {
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString snagCountNoun(int count, const char *singular) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(singular) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QList<ProjectActionItem> projectSnags(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> snags;
    for (const ProjectActionItem &record : records) {
        if (records::isSnagItem(record)) {
            snags.append(record);
        }
    }
    std::stable_sort(snags.begin(), snags.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
    return snags;
}

QList<CaptureReportGroup> snagListReportGroups(const QList<ProjectActionItem> &items) {
    QList<CaptureReportGroup> groups;
    for (const records::MobileSnagListGroup &list : records::mobileSnagListGroups(projectSnags(items))) {
        groups << CaptureReportGroup{list.key, list.title, list.date, list.snags};
    }
    return groups;
}

SnagCounts snagCounts(const QList<ProjectActionItem> &snags) {
    SnagCounts counts;
    counts.total = int(snags.size());
    for (const ProjectActionItem &snag : snags) {
        if (records::mobileSnagReadyForSignOff(snag)) {
            ++counts.ready;
        }
        if (records::mobileSnagClientSignedOff(snag)) {
            ++counts.signedOff;
        }
        if (records::mobileSnagOpen(snag)) {
            ++counts.open;
        }
    }
    return counts;
}

QStringList snagCountPillTexts(const SnagCounts &counts) {
    return {QString::number(counts.total) + QStringLiteral(" total"),
            QString::number(counts.ready) + QStringLiteral(" ready"),
            QString::number(counts.signedOff) + QStringLiteral(" signed off"),
            QString::number(counts.open) + QStringLiteral(" open")};
}

SnagTileStatus snagTileStatus(const ProjectActionItem &snag, const QDate &today) {
    if (records::mobileSnagClientSignedOff(snag)) {
        return {QStringLiteral("Client signed off"), siteColour(siteRole::success)};
    }
    if (records::mobileSnagReadyForSignOff(snag)) {
        return {QStringLiteral("Ready for sign-off"), siteColour(siteRole::readyForSignOff)};
    }
    if (snag.isOverdue(today)) {
        return {QStringLiteral("Overdue"), siteColour(siteRole::urgent)};
    }
    return {QStringLiteral("Open"), siteColour(siteRole::pending)};
}

QString snagTileDetail(const ProjectActionItem &snag) {
    QStringList parts{snag.displayReference(), records::snagOwner(snag)};
    if (snag.dueAt) {
        parts << QStringLiteral("Due ") + formatDatePattern(snag.dueAt->calendarDate(), u"dd MMM");
    }
    const int completionPhotos = int(records::snagMetaFor(snag).completionPhotos.size());
    if (completionPhotos > 0) {
        parts << snagCountNoun(completionPhotos, "completion photo");
    }
    return parts.join(QStringLiteral(" - "));
}

std::optional<records::MobileSnagListGroup> selectedSnagList(const QList<records::MobileSnagListGroup> &lists,
                                                             const std::optional<QString> &key) {
    if (!key) {
        return std::nullopt;
    }
    for (const records::MobileSnagListGroup &list : lists) {
        if (list.key == *key) {
            return list;
        }
    }
    return std::nullopt;
}

MobileSnagListPreset snagListPreset(const records::MobileSnagListGroup &group) {
    return {group.title, group.type, group.date};
}

QString initialSnagListType(const Project &project) {
    return project.status == ProjectStatus::defectsPeriod ? QStringLiteral("Defects") : QStringLiteral("Handover");
}

MobileSnagListPreset startedSnagListPreset(const QString &type, const QDateTime &listDate) {
    return {records::defaultSnagListTitleForType(type), type, listDate.date()};
}

QString snagListPdfFileName(const Project &project, const QString &reportTitle) {
    return sitePdfSlug(project.projectName) + QLatin1Char('-') + sitePdfSlug(reportTitle) + QStringLiteral(".pdf");
}

QUrl snagReviewLink(const QUrl &webAppAddress, SnagLinkKind kind, const QString &projectId, const QString &token,
                    const QString &listKey) {
    const QString first =
        kind == SnagLinkKind::trade ? QStringLiteral("tradeSnagList") : QStringLiteral("clientActionsReview");
    const QList<std::pair<QString, QString>> items{{first, projectId},
                                                   {QStringLiteral("token"), token},
                                                   {QStringLiteral("type"), snagReviewType(kind)},
                                                   {QStringLiteral("snagList"), listKey}};
    QStringList pairs;
    for (const auto &[key, value] : items) {
        pairs << key + QLatin1Char('=') + snagFormValue(value);
    }
    QUrl link = webAppAddress;
    link.setPath(QStringLiteral("/"));
    link.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    link.setFragment(QString());
    return link;
}

QString snagReviewType(SnagLinkKind kind) {
    return kind == SnagLinkKind::trade ? QStringLiteral("trade-snag") : QStringLiteral("snag");
}

QString snagLinkSubject(const Project &project, const records::MobileSnagListGroup &group) {
    return project.projectName + QStringLiteral(" - Snag List - ") + formatDateMediumPadded(group.date);
}

QString snagLinkText(SnagLinkKind kind, const QString &subject, const QUrl &link) {
    return subject + QLatin1Char('\n') +
           (kind == SnagLinkKind::trade ? QStringLiteral("Trade snagging") : QStringLiteral("Client sign-off")) +
           QLatin1Char('\n') + link.toString(QUrl::FullyEncoded);
}

QCborMap snagLinkIssuedEntry(SnagLinkKind kind, const QString &reportTitle, const QString &responder,
                             const Instant &at) {
    const bool trade = kind == SnagLinkKind::trade;
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"),
                 records::recordLinkStampText(trade ? records::RecordLinkStamp::tradeLinkIssued
                                                    : records::RecordLinkStamp::clientLinkIssued));
    entry.insert(QStringLiteral("comment"), (trade ? QStringLiteral("Trade snagging link issued for ")
                                                   : QStringLiteral("Sign-off link issued to the client for ")) +
                                                reportTitle + QLatin1Char('.'));
    entry.insert(QStringLiteral("responder"), responder);
    entry.insert(QStringLiteral("created_at"), at.toIsoUtc());
    return entry;
}

QList<ProjectActionItem> snagsStampedByLink(SnagLinkKind kind, const QList<ProjectActionItem> &snags) {
    if (kind == SnagLinkKind::trade) {
        return snags;
    }
    QList<ProjectActionItem> stamped;
    for (const ProjectActionItem &snag : snags) {
        if (!records::mobileSnagClientSignedOff(snag)) {
            stamped.append(snag);
        }
    }
    return stamped;
}

ProjectActionItem stampedSnag(SnagLinkKind kind, const ProjectActionItem &snag, const QCborMap &entry,
                              const Instant &at) {
    ProjectActionItem stamped = snag.editedCopy();
    stamped.clientJournal.append(entry);
    stamped.updatedAt = at;
    if (kind == SnagLinkKind::client) {
        stamped.status = records::mobileSnagStatusForClientReview(snag.status);
    }
    return stamped;
}

QString snagLinkReadyMessage(SnagLinkKind kind, const QString &reportTitle, bool copied) {
    const QString which = kind == SnagLinkKind::trade ? QStringLiteral(" trade") : QStringLiteral(" client");
    return reportTitle + which +
           (copied ? QStringLiteral(" link is ready to send and has also been copied.")
                   : QStringLiteral(" link is ready to send."));
}

QString snagLinkTokenMissingMessage(SnagLinkKind kind) {
    return kind == SnagLinkKind::trade ? QStringLiteral("The trade snagging link could not be created yet.")
                                       : QStringLiteral("The client snag link could not be created yet.");
}

QString snagLinkFailedPrefix(SnagLinkKind kind) {
    return kind == SnagLinkKind::trade ? QStringLiteral("Trade link failed: ") : QStringLiteral("Client link failed: ");
}

bool sameClientJournal(const ProjectActionItem &a, const ProjectActionItem &b) {
    if (a.clientJournal.size() != b.clientJournal.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.clientJournal.size(); ++i) {
        if (canonicalJson(QCborValue(a.clientJournal.at(i))) != canonicalJson(QCborValue(b.clientJournal.at(i)))) {
            return false;
        }
    }
    return true;
}

} // namespace pellorin::site
