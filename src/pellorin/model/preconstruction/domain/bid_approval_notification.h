#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace pellorin {

// One bid / no-bid decision pack addressed to the signed-in user: the approver's row or a copy.
// Built only from a row of the user's listing, with the tender's name and client embedded.
struct BidApprovalNotification {
    QString id;
    QString tenderId;
    QString tenderName = QStringLiteral("Tender opportunity");
    QString clientName = QStringLiteral("Client not recorded");
    QString notificationRole = QStringLiteral("cc");
    QString status = QStringLiteral("pending");
    QString recommendation = QStringLiteral("conditionalBid");
    std::optional<QString> decisionOutcome;
    std::optional<QString> responseNotes;
    QJsonObject decisionSnapshot;
    QDateTime sentAt;
    std::optional<QDateTime> readAt;

    // Texts are trimmed (blank reads as missing); an unreadable sent time reads as now.
    static BidApprovalNotification fromJson(const QJsonObject &row);

    bool isPending() const { return status == QLatin1String("pending"); }
    bool requiresDecision() const { return notificationRole == QLatin1String("approver") && isPending(); }
    bool isUnread() const { return !readAt && status != QLatin1String("withdrawn"); }
    // What the inbox counts and lists.
    bool isOutstanding() const { return isUnread() || requiresDecision(); }
};

// What the pipeline screen sends when it issues a pack: the approver, the copied recipients
// (user id and name, in the order given) and the pack itself.
struct BidApprovalIssue {
    QString workspaceId;
    QString tenderId;
    std::optional<QString> opportunityId;
    QString approverUserId;
    QString approverName;
    QList<QPair<QString, QString>> copiedRecipients;
    QString recommendation; // "bid", "conditionalBid" or "noBid"
    QJsonObject decisionSnapshot;
};

// A tender's director response as recorded: its status as stored, its progress and its workflow map.
struct BidDirectorResponse {
    QString status;
    double progress = 0;
    QMap<QString, QString> workflow;
};

namespace bidapproval {
inline constexpr const char *decisions[] = {"bid", "conditional_bid", "no_bid"};

// "No Bid" for "no_bid", "Conditional Bid" for "conditional_bid", else "Bid".
QString decisionLabel(const QString &decision);
// The pack's recommendation in either spelling ("noBid" or "no_bid" and so on), else "Bid".
QString recommendationLabel(const QString &recommendation);
} // namespace bidapproval

} // namespace pellorin
