#pragma once

#include "model/preconstruction/domain/bid_approval_notification.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

class QButtonGroup;
class QPlainTextEdit;

namespace pellorin::notifications {

namespace bid_review {
// A time of the pack in local time, "d MMM yyyy · HH:mm"; "Not recorded" when missing or unreadable.
QString dateText(const QJsonValue &value);
// A number, or text holding one, as "GBP 1,250,000"; "Not recorded" otherwise.
QString moneyText(const QJsonValue &value);
// "Not recorded" without a value; else its text followed by "%".
QString marginText(const QJsonValue &value);
} // namespace bid_review

// One issued bid / no-bid decision pack as its notification holds it. The approver of a pack still
// waiting for its decision records it here; a copied recipient reads the pack and, once decided,
// the outcome. Shown as the notification was when it was opened; not refreshed while open.
class BidDecisionReviewDialog : public DialogFrame {
    Q_OBJECT

public:
    BidDecisionReviewDialog(QWidget *parent, QString workspaceId, BidApprovalNotification notification);

    QString decision() const { return m_decision; }
    bool saving() const { return m_saving; }
    // Checks the rationale, records the decision, reloads the approvals and tenders and closes; a
    // failure keeps the dialog open with its choice and comments and says why.
    QCoro::Task<> save();

private:
    QWidget *decisionControls();
    void setSaving(bool saving);

    QString m_workspaceId;
    BidApprovalNotification m_notification;
    QString m_decision = QStringLiteral("bid");
    bool m_saving = false;
    QButtonGroup *m_choices = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_record = nullptr;
};

// Opens the review over `parent` and completes when it closes.
QCoro::Task<> showBidDecisionReviewDialog(QWidget *parent, QString workspaceId, BidApprovalNotification notification);

} // namespace pellorin::notifications
