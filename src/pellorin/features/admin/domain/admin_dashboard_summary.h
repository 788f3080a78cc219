#pragma once

#include "features/admin/domain/website_analytics.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin {

// One customer company of the platform, as the owner portal lists it.
struct AdminSubscriberRow {
    QString workspaceId; // "" when the row had none
    QString companyName; // "Unnamed workspace" when blank
    int memberCount = 0;
    int projectCount = 0;
    std::optional<QString> billingContactName;
    std::optional<QString> billingContactEmail;
    std::optional<QString> billingContactPhone;
    std::optional<QString> firstAdminName; // the first-admin invitation's, else the billing contact's
    std::optional<QString> firstAdminEmail;
    std::optional<QString> firstAdminTitle;
    std::optional<QString> billingNotes;
    bool operator==(const AdminSubscriberRow &) const = default;
};

// One request to delete an account or a company workspace. Texts are kept as they were stored.
struct AdminDeletionRequest {
    QString id;
    QString requesterEmail; // "Unknown requester" when missing
    QString requestScope;   // "personal_account" when missing
    QString status;         // "pending" when missing
    std::optional<QDateTime> requestedAt;
    bool operator==(const AdminDeletionRequest &) const = default;

    bool isOpen() const;
    static AdminDeletionRequest fromRow(const QJsonObject &row);
};

// The rows the summary is built from, each table in its read order (newest first). A table that
// could not be read is empty.
struct AdminSummaryTables {
    QList<QJsonObject> workspaces;
    QList<QJsonObject> members;
    QList<QJsonObject> projects;
    QList<QJsonObject> accounts; // subscription_accounts
    QList<QJsonObject> invitations;
    QList<QJsonObject> platformAdmins;
    QList<QJsonObject> deletionRequests;
};

// Everything the owner portal shows of the platform, built once per load. The default value is
// the empty summary: no access, no load time, every count 0 and every list empty.
struct AdminDashboardSummary {
    bool hasAdminAccess = false;
    std::optional<QDateTime> generatedAt;
    QList<AdminSubscriberRow> subscribers;
    int totalWorkspaces = 0;
    int totalMembers = 0;
    int activeMembers = 0;
    int totalProjects = 0;
    int platformAdmins = 0;
    int pendingInvitations = 0;
    int suspendedMembers = 0;
    WebsiteAnalyticsSummary websiteAnalytics;
    QList<AdminDeletionRequest> deletionRequests;
    bool operator==(const AdminDashboardSummary &) const = default;

    // The summary of a platform administrator's load. Rows group by their trimmed workspace id
    // (rows without one count for no company); a missing or blank status is "active" for members
    // and "pending" for invitations, and statuses compare exactly ("Suspended" counts as neither
    // active nor suspended). A company's account row is the
    // last (oldest) of its rows; its first-admin invitation is the first (newest) whose trimmed
    // company role is exactly "company_admin".
    static AdminDashboardSummary fromTables(const AdminSummaryTables &tables, WebsiteAnalyticsSummary analytics,
                                            QDateTime generatedAt);
};

} // namespace pellorin::admin
