#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin::admin {

// What the set-up form enters for a new customer company, as typed.
struct SubscriberCompanyDraft {
    QString companyName;
    QString adminName;
    QString adminEmail;
    QString adminTitle;
    QString adminPhone;
    QString notes;
    bool operator==(const SubscriberCompanyDraft &) const = default;
};

// What the company editor saves, as typed.
struct SubscriberCompanyEdit {
    QString companyName;
    QString adminName;
    QString adminEmail;
    QString adminTitle;
    QString billingName;
    QString billingEmail;
    QString billingPhone;
    QString notes;
    bool operator==(const SubscriberCompanyEdit &) const = default;
};

// A call refused before anything was sent because one argument is not allowed; `name()` says which.
class AdminArgumentError : public std::invalid_argument {
public:
    AdminArgumentError(const QString &name, const QString &message)
        : std::invalid_argument((name + QStringLiteral(": ") + message).toStdString()), m_name(name) { }
    QString name() const { return m_name; }

private:
    QString m_name;
};

namespace subscriber_company {

inline const QString defaultAdminTitle = QStringLiteral("Company Admin");

// The value trimmed, none when it is blank.
std::optional<QString> enteredText(const std::optional<QString> &value);

// The request body of the first administrator's set-up e-mail for a row whose first-admin e-mail
// is not blank; `redirect` is added, trimmed, only when it holds text.
QJsonObject setupInviteBody(const AdminSubscriberRow &row, const QString &redirect);

// What a set-up e-mail reply means: none when it was sent (a reply without a status counts as
// sent), else the message to show.
std::optional<QString> setupInviteFailure(std::optional<int> status, const QJsonValue &body);

// The editor's first values for a row: its fields, empty where missing, the title "Company Admin".
SubscriberCompanyEdit editFromRow(const AdminSubscriberRow &row);

} // namespace subscriber_company

} // namespace pellorin::admin
