#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::settings {

// What the user asked for in the deletion dialog.
struct AccountDeletionChoice {
    bool deleteWorkspace = false;
    QString note;
};

// "Request account deletion?": answers the choice when the user presses "Submit deletion request",
// none otherwise. The workspace checkbox is offered only when `mayDeleteWorkspace`.
QCoro::Task<std::optional<AccountDeletionChoice>> showAccountDeletionDialog(QWidget *parent, bool mayDeleteWorkspace);

// "Request received" (or "Request already received" when one was pending) with the support address.
QCoro::Task<> showAccountDeletionReceivedDialog(QWidget *parent, bool alreadyPending, QString supportEmail);

namespace detail {
QString deletionReceivedText(const QString &supportEmail);
}

} // namespace pellorin::settings
