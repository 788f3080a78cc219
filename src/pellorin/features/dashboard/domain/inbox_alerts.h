#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/feature_rows.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// One candidate for the notifications inbox: a client or trade reply, a commercial review
// response, a recent record or programme update, or a CVR forecast update.
struct DashboardClientSubmission {
    QString projectId;
    QString projectName;
    QDateTime createdAt;
    QString submittedBy; // "Pellorin automation" for what the system produced
    QString sourceLabel;
    QString title;
    QString status;
    QString route;

    // Project, source, title, the time cut to the minute (from its own fields, no zone) and sender,
    // joined with "|". Two items with the same key are the same alert.
    QString groupKey() const;

    // The submission of a record that has a client or trade reply (see latestExternalReply).
    static DashboardClientSubmission action(const ProjectActionItem &record, const Project &project);
};

// One row of the notifications inbox.
struct DashboardAlertNotification {
    QString key;
    QString title;
    QString message;
    QDateTime createdAt;
    QString sourceLabel;
    bool unread = true;

    bool operator==(const DashboardAlertNotification &) const = default;
};

// An inbox alert and the route that opens it.
struct DashboardInboxAlert {
    DashboardAlertNotification notification;
    QString route;

    bool operator==(const DashboardInboxAlert &) const = default;
};

inline constexpr int maximumAlerts = 20;
inline constexpr qint64 linkedUpdateWindowSeconds = 30 * 24 * 60 * 60;
inline constexpr const char *automationSender = "Pellorin automation";

// The newest journal entry of type "client" or "trade" (an unreadable time counts as 1970); else,
// when the record has a client response time, an entry built from the record's client fields.
std::optional<QJsonObject> latestExternalReply(const ProjectActionItem &record);
// The snag list the record belongs to, from its last "snag-meta" journal entry.
std::optional<QString> snagListLabel(const ProjectActionItem &record);

// A project's records with an external reply, in record order.
QList<DashboardClientSubmission> clientSubmissions(const DashboardFeatureProjectRow &row);
// Every row's client submissions, newest first, one per group key.
QList<DashboardClientSubmission> clientSubmissions(const DashboardFeatureSummary &summary);
// A project's action, RFI, snag and diary records and programme rows updated in the 30 days before
// `now` (local time).
QList<DashboardClientSubmission> linkedUpdates(const DashboardFeatureProjectRow &row, const QDateTime &now);

// The inbox alerts, newest first, at most 20: client submissions, commercial review responses,
// linked updates and CVR forecast updates, one per group key, leaving out the reviewed keys. A
// missing summary contributes nothing.
QList<DashboardInboxAlert> inboxAlerts(const std::optional<CommercialPortfolioSummary> &commercialSummary,
                                       const std::optional<DashboardFeatureSummary> &featureSummary,
                                       const QList<Project> &projects, const QSet<QString> &reviewedKeys,
                                       const QDateTime &now = QDateTime::currentDateTime());

} // namespace pellorin::dashboard
