#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/rfi_client_link.h"

#include <QCborMap>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pellorin::site {

// What clients sent back through their review links, as the project hub lists
// it: record answers and commercial answers, grouped, keyed and marked reviewed
// (the live RFI link they answer through is in rfi_client_link.h).

inline constexpr auto reviewedClientSubmissionsKey = "pellorin.mobile.reviewed_client_submissions.v1";
// The name the reviewed list was kept under before its key carried a version.
inline constexpr auto formerReviewedClientSubmissionsKey = "pellorin.mobile.reviewed_client_submissions";

// How a snag's list is named (the site capture screens' names:
// records::snagListTitle and records::snagListDate).
struct SnagListNames {
    std::function<QString(const ProjectActionItem &)> title;
    std::function<QDate(const ProjectActionItem &)> date;
};

struct ClientSubmission {
    std::optional<ProjectActionItem> record; // record answers only
    QString title;
    Instant respondedAt;
    QString kindLabel;
    QString responder;
    QString status;
    bool isSnag = false;
    bool isCommercial = false;
    bool reviewedAtSource = false;
    QString icon;

    // "4 Mar 10:15"
    QString timeLabel() const;
};

// Kind label, title, response minute and responder joined with "|".
QString clientSubmissionGroupKey(const ClientSubmission &submission);
// Project id, group key and the response time in UTC joined with "|".
QString clientSubmissionReviewKey(const QString &projectId, const ClientSubmission &submission);

QString clientSubmissionTitle(const ProjectActionItem &record, const SnagListNames &snagNames);
// The answered records, newest first, one per group.
QList<ClientSubmission> clientSubmissionsForProject(const QList<ProjectActionItem> &records,
                                                    const SnagListNames &snagNames);

// A line's texts read as the inbox shows them: only text counts, trimmed.
QString commercialClientStatus(const StoredCommercialLine &line);
QString commercialLineTitle(const StoredCommercialLine &line);
QString commercialResponder(const StoredCommercialLine &line);
bool commercialLineMatchesSubmission(const StoredCommercialLine &line, const ClientSubmission &submission);
// The answered provisional sum and variation lines of a commercial document,
// grouped by response minute and responder, newest first; the same of a
// document's text, nothing for a missing text or one that holds no document.
QList<ClientSubmission> commercialClientSubmissionsOf(const StoredCommercialDocument &document);
QList<ClientSubmission> commercialClientSubmissions(const std::optional<QString> &documentText);
// Stamps the contractor's review time on every matching line of both lists;
// answers how many changed.
int markCommercialSubmissionReviewed(StoredCommercialDocument &document, const ClientSubmission &submission,
                                     const QString &reviewedAt);

// The device's reviewed keys from the stored text; empty when it is missing or
// damaged.
QSet<QString> reviewedClientSubmissionKeys(const std::optional<QString> &storedText);
// The keys as a JSON list in ascending order.
QString reviewedClientSubmissionKeysText(const QSet<QString> &keys);

// What the hub shows: newest first, not reviewed at source, one per group, not
// reviewed on this device; at most four.
QList<ClientSubmission> hubClientSubmissions(const QString &projectId, QList<ClientSubmission> submissions,
                                             const QSet<QString> &reviewed);

// ARGB of the status: green for signed, approved or accepted; red for rejected
// or disputed; amber when more is asked for; else cyan.
quint32 clientSubmissionStatusColor(const QString &status);

} // namespace pellorin::site
