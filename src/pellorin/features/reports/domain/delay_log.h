#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::reports {

// A delay record's state: a stored "Resolved", exactly, is resolved; anything else is open.
enum class DelayStatus { open, resolved };
QString delayStatusLabel(DelayStatus status); // "Open", "Resolved"

// One row of the legacy delay register (`delay_logs`), as the dashboard and the close-out review read
// it. Dates that do not parse read as none.
struct DelayLog {
    QString id;
    QString projectId;
    std::optional<QString> issue;
    std::optional<QString> responsibleParty;
    std::optional<QString> impact;
    std::optional<QString> createdBy;
    std::optional<QDate> dueDate;
    std::optional<QDateTime> createdAt;
    DelayStatus status = DelayStatus::open;

    static DelayLog fromJson(const QJsonObject &row);
    bool isOpen() const { return status == DelayStatus::open; }
};

} // namespace pellorin::reports
