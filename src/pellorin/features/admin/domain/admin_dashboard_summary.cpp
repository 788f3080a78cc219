/*
 * Turns the raw rows of the portal's tables into one summary, joining them in memory. The side
 * tables are first gathered into hashes keyed by trimmed workspace id, then the workspaces are
 * walked once and each picks up its account, first-admin invitation and counts from them. Grouping
 * and counting read columns through the trimming helpers, while deletion requests keep their texts
 * as stored. The hashes of accounts and invitations hold pointers into the caller's lists, so
 * those lists must stay unchanged until the subscribers are built.
 */
#include "features/admin/domain/admin_dashboard_summary.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"

#include <QHash>

namespace pellorin::admin {

namespace {

std::optional<QString> textOf(const QJsonObject &row, const char *column) {
    return trimmedJsonText(row.value(QLatin1String(column)));
}

// A column's trimmed text ("" when missing or blank) the quick way for the columns every row is
// grouped or counted by: a text that needs no trimming is shared, not copied.
QString keyText(const QJsonObject &row, QLatin1StringView column) {
    // One lookup serves both the presence test and the read, since this runs for every member and
    // project row.
    const auto found = row.constFind(column);
    if (found == row.constEnd()) {
        return QString();
    }
    if (found->isString()) {
        QString text = found->toString();
        // The emptiness test must come first, as at(0) needs at least one character. Looking at
        // the two ends is enough, because trimming changes nothing else.
        if (!text.isEmpty() && (text.at(0).isSpace() || text.at(text.size() - 1).isSpace())) {
            text = text.trimmed();
        }
        return text;
    }
    // Values that are not strings, such as a numeric id, take the general conversion.
    return trimmedJsonText(found.value()).value_or(QString());
}

// The trimmed id has to match the workspace's own "id", which fromTables also trims; " w1 " and
// "w1" are one company.
QString workspaceKey(const QJsonObject &row) { return keyText(row, QLatin1StringView("workspace_id")); }

// The row's status, trimmed and compared as stored ("Suspended" is not "suspended"); `blank` when
// missing or blank.
QString statusOf(const QJsonObject &row, const QString &blank) {
    QString status = keyText(row, QLatin1StringView("status"));
    return status.isEmpty() ? blank : status;
}

// The untrimmed text of a column, or `missing` when there is none.
QString storedText(const QJsonObject &row, const char *column, const QString &missing) {
    // Only an absent or null column gives `missing`; a blank string is not replaced by it.
    const QJsonValue value = row.value(QLatin1String(column));
    return value.isNull() || value.isUndefined() ? missing : jsonScalarText(value);
}

} // namespace

// Compares the stored text exactly, so a value outside these three, even an unknown one, is not
// open. The list must agree with the non-final entries of deletion_workflow::statuses().
bool AdminDeletionRequest::isOpen() const {
    return status == QLatin1String("pending") || status == QLatin1String("identity_check") ||
           status == QLatin1String("scheduled");
}

AdminDeletionRequest AdminDeletionRequest::fromRow(const QJsonObject &row) {
    AdminDeletionRequest request;
    request.id = storedText(row, "id", QString());
    request.requesterEmail = storedText(row, "requester_email", QStringLiteral("Unknown requester"));
    request.requestScope = storedText(row, "request_scope", QStringLiteral("personal_account"));
    request.status = storedText(row, "status", QStringLiteral("pending"));
    // The time stays unset when the column has no text, so a request without one is still listed.
    if (const std::optional<QString> at = textOf(row, "requested_at")) {
        request.requestedAt = parseDateTime(*at);
    }
    return request;
}

// The totals are table sizes while the company counts need a workspace id: of three member rows,
// one without an id, totalMembers is 3 but the companies share only 2.
AdminDashboardSummary AdminDashboardSummary::fromTables(const AdminSummaryTables &tables,
                                                        WebsiteAnalyticsSummary analytics, QDateTime generatedAt) {
    const QString active = QStringLiteral("active");
    const QString pending = QStringLiteral("pending");

    QHash<QString, const QJsonObject *> accounts;
    for (const QJsonObject &row : tables.accounts) {
        const QString key = workspaceKey(row);
        if (!key.isEmpty()) {
            accounts.insert(key, &row); // the oldest, read last, wins
        }
    }
    QHash<QString, const QJsonObject *> firstAdmins;
    AdminDashboardSummary summary;
    for (const QJsonObject &row : tables.invitations) {
        // Counted before the id is looked at, so a pending invitation that names no company still
        // counts.
        if (statusOf(row, pending) == pending) {
            ++summary.pendingInvitations;
        }
        const QString key = workspaceKey(row);
        // The contains() test keeps the first match, the opposite of the accounts above, where
        // insert() replaces. The invitation's status plays no part here.
        if (!key.isEmpty() && textOf(row, "company_role") == QStringLiteral("company_admin") &&
            !firstAdmins.contains(key)) {
            firstAdmins.insert(key, &row);
        }
    }
    QHash<QString, int> memberCounts;
    memberCounts.reserve(tables.workspaces.size());
    for (const QJsonObject &row : tables.members) {
        const QString status = statusOf(row, active);
        // A status that is neither of the two still counts in the company's memberCount below.
        summary.activeMembers += status == active ? 1 : 0;
        summary.suspendedMembers += status == QLatin1String("suspended") ? 1 : 0;
        const QString key = workspaceKey(row);
        if (!key.isEmpty()) {
            ++memberCounts[key];
        }
    }
    QHash<QString, int> projectCounts;
    projectCounts.reserve(tables.workspaces.size());
    for (const QJsonObject &row : tables.projects) {
        const QString key = workspaceKey(row);
        if (!key.isEmpty()) {
            ++projectCounts[key];
        }
    }

    summary.subscribers.reserve(tables.workspaces.size());
    for (const QJsonObject &workspace : tables.workspaces) {
        AdminSubscriberRow row;
        row.workspaceId = textOf(workspace, "id").value_or(QString());
        const std::optional<QString> name = textOf(workspace, "name");
        // A name is used only with an id: a row named "Acme" without an id shows as "Unnamed
        // workspace". It is still appended, which keeps the list as long as totalWorkspaces.
        row.companyName = name && !row.workspaceId.isEmpty() ? *name : QStringLiteral("Unnamed workspace");
        if (!row.workspaceId.isEmpty()) {
            row.memberCount = memberCounts.value(row.workspaceId);
            row.projectCount = projectCounts.value(row.workspaceId);
            // value() gives a null pointer for a company without an account row, and the billing
            // fields then stay unset.
            if (const QJsonObject *account = accounts.value(row.workspaceId)) {
                row.billingContactName = textOf(*account, "billing_contact_name");
                row.billingContactEmail = textOf(*account, "billing_contact_email");
                row.billingContactPhone = textOf(*account, "billing_contact_phone");
                row.billingNotes = textOf(*account, "billing_notes");
            }
            // The billing contact is the starting point and stands when there is no invitation.
            // With one, name and email fall back separately, so the name may come from the
            // invitation and the email from the billing contact.
            row.firstAdminName = row.billingContactName;
            row.firstAdminEmail = row.billingContactEmail;
            if (const QJsonObject *invitation = firstAdmins.value(row.workspaceId)) {
                row.firstAdminName = textOf(*invitation, "display_name");
                row.firstAdminEmail = textOf(*invitation, "invited_email");
                row.firstAdminTitle = textOf(*invitation, "job_title");
                if (!row.firstAdminName) {
                    row.firstAdminName = row.billingContactName;
                }
                if (!row.firstAdminEmail) {
                    row.firstAdminEmail = row.billingContactEmail;
                }
            }
        }
        summary.subscribers.append(std::move(row));
    }

    // Set without a check here, so the caller must have settled the administrator's access before
    // building the summary.
    summary.hasAdminAccess = true;
    summary.generatedAt = std::move(generatedAt);
    summary.totalWorkspaces = int(tables.workspaces.size());
    summary.totalMembers = int(tables.members.size());
    summary.totalProjects = int(tables.projects.size());
    summary.platformAdmins = int(tables.platformAdmins.size());
    summary.websiteAnalytics = std::move(analytics);
    summary.deletionRequests.reserve(tables.deletionRequests.size());
    for (const QJsonObject &row : tables.deletionRequests) {
        summary.deletionRequests.append(AdminDeletionRequest::fromRow(row));
    }
    return summary;
}

} // namespace pellorin::admin
