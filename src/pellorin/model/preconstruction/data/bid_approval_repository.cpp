// The bid approval operations of the preconstruction repository.

#include "backend/backend_client.h"
#include "core/values/instant.h"
#include "model/preconstruction/data/preconstruction_repository.h"

namespace pellorin {

namespace {

// These two texts are shared by the bid approval reads below. The last item embeds the tender's
// name and client from the related table, so one request carries what a notification row needs.
const char *const bidApprovalColumns =
    "id, tender_id, notification_role, status, recommendation, decision_outcome, response_notes, "
    "decision_snapshot, sent_at, read_at, intelligence_tenders(tender_name, client_name)";
// Unread rows that were not withdrawn, and the approver rows still waiting for their decision.
const char *const outstandingBidApprovals =
    "and(read_at.is.null,status.neq.withdrawn),and(notification_role.eq.approver,status.eq.pending)";

// The read time comes from this machine's clock in UTC, as ISO text, and not from the database.
QString bidApprovalReadTime() { return formatUtcIso(QDateTime::currentDateTimeUtc()); }

} // namespace

// A row is listed when either group of the filter matches. An approver row that was read but is
// still pending fails the first group and passes the second, so it stays listed until it is
// decided. A withdrawn row matches neither, read or unread.
QCoro::Task<QList<BidApprovalNotification>>
PreconstructionRepository::listMyBidApprovalNotifications(QString workspaceId) {
    // Without a signed-in user the answer is an empty list and no request goes out.
    const std::optional<QString> user = currentUserId();
    if (!user) {
        co_return QList<BidApprovalNotification>();
    }
    backend::RestQuery query = table("intelligence_bid_approval_notifications");
    // The final order by id breaks ties between equal sent_at values; allRows reads in pages and
    // needs that fixed order to neither skip nor repeat a row.
    query.select(bidApprovalColumns)
        .eq("workspace_id", workspaceId)
        .eq("recipient_user_id", *user)
        .or_(outstandingBidApprovals)
        .order("sent_at", backend::OrderOptions{.ascending = false, .nullsFirst = false})
        .order("id");
    const QJsonArray rows = co_await allRows(query);
    QList<BidApprovalNotification> notifications;
    notifications.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        notifications.append(BidApprovalNotification::fromJson(row.toObject()));
    }
    co_return notifications;
}

QCoro::Task<QMap<QString, QString>> PreconstructionRepository::issueBidDecisionPack(BidApprovalIssue issue,
                                                                                    QString summary) {
    // With no copied recipients this stays an empty array, so p_cc is sent as a list in either
    // case.
    QJsonArray copies;
    for (const auto &[userId, name] : issue.copiedRecipients) {
        copies.append(QJsonObject{{"user_id", userId}, {"name", name}});
    }
    const QJsonObject params{{"p_tender_id", issue.tenderId},
                             {"p_pack", issue.decisionSnapshot},
                             {"p_approver_user_id", issue.approverUserId},
                             {"p_approver_name", issue.approverName},
                             {"p_cc", copies},
                             {"p_recommendation", issue.recommendation},
                             {"p_summary", summary}};
    const QJsonValue stored = co_await call(QStringLiteral("issue_bid_decision_pack"), params);
    // The notice comes after the awaited call, so a call that throws leaves the readers as they
    // were.
    m_changes.notifyChanged();
    co_return tenderWorkflowEntries(stored);
}

QCoro::Task<BidDirectorResponse> PreconstructionRepository::recordBidDirectorResponse(QString tenderId,
                                                                                      QString decision, QString notes) {
    const QJsonObject params{{"p_tender_id", tenderId}, {"p_decision", decision}, {"p_notes", notes}};
    const QJsonValue reply = co_await call(QStringLiteral("record_bid_director_response"), params);
    // A reply that is not a JSON object turns into an empty one here, which gives an empty status
    // and a progress of 0 instead of an exception.
    const QJsonObject answered = reply.toObject();
    BidDirectorResponse response;
    response.status = answered.value(QLatin1String("status")).toString();
    response.progress = answered.value(QLatin1String("progress")).toDouble();
    response.workflow = tenderWorkflowEntries(answered.value(QLatin1String("workflow_exceptions")));
    m_changes.notifyChanged();
    co_return response;
}

QCoro::Task<> PreconstructionRepository::respondToBidApproval(QString decision, QString notes,
                                                              BidApprovalNotification notification) {
    // Of the whole notification just the id is sent; the other fields the caller holds have no
    // effect on the response.
    const QJsonObject params{{"p_notification_id", notification.id}, {"p_decision", decision}, {"p_notes", notes}};
    co_await call(QStringLiteral("respond_bid_approval"), params);
    m_changes.notifyChanged();
}

QCoro::Task<> PreconstructionRepository::markBidApprovalNotificationRead(QString id) {
    backend::RestQuery update = table("intelligence_bid_approval_notifications");
    update.update(QJsonObject{{"read_at", bidApprovalReadTime()}}).eq("id", id);
    co_await update.execute();
    m_changes.notifyChanged();
}

QCoro::Task<> PreconstructionRepository::markAllBidApprovalNotificationsRead(QString workspaceId) {
    const std::optional<QString> user = currentUserId();
    // This return comes before the notice, because nothing was written and no reader has to load
    // again.
    if (!user) {
        co_return;
    }
    backend::RestQuery update = table("intelligence_bid_approval_notifications");
    // The null filter limits the update to unread rows, so rows read earlier keep their first read
    // time. Approver rows still pending get a read time too but remain in the outstanding list.
    update.update(QJsonObject{{"read_at", bidApprovalReadTime()}})
        .eq("workspace_id", workspaceId)
        .eq("recipient_user_id", *user)
        .is("read_at", QJsonValue());
    co_await update.execute();
    m_changes.notifyChanged();
}

} // namespace pellorin
