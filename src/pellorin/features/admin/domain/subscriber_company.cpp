/*
 * Prepares the texts that go into and come out of a customer company's set-up and editing. A
 * dashboard row becomes either the invite's request body or the editor's first values, and the
 * invite's reply becomes an error message or none. The functions keep no state and send nothing
 * themselves.
 */
#include "features/admin/domain/subscriber_company.h"

namespace pellorin::admin::subscriber_company {

std::optional<QString> enteredText(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QJsonObject setupInviteBody(const AdminSubscriberRow &row, const QString &redirect) {
    QJsonObject body;
    body.insert(QStringLiteral("workspaceId"), row.workspaceId);
    // The address is trimmed but not checked; a blank one would go out as empty text, so the
    // caller must rule it out.
    body.insert(QStringLiteral("email"), row.firstAdminEmail.value_or(QString()).trimmed());
    const std::optional<QString> name = enteredText(row.firstAdminName);
    // The key is present even without a name, then holding null, whereas a blank title below is
    // replaced by the default.
    body.insert(QStringLiteral("displayName"), name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("jobTitle"), enteredText(row.firstAdminTitle).value_or(defaultAdminTitle));
    body.insert(QStringLiteral("companyRole"), QStringLiteral("company_admin"));
    body.insert(QStringLiteral("accessRole"), QStringLiteral("director"));
    if (!redirect.trimmed().isEmpty()) {
        body.insert(QStringLiteral("redirectTo"), redirect.trimmed());
    }
    return body;
}

std::optional<QString> setupInviteFailure(std::optional<int> status, const QJsonValue &body) {
    // Statuses up to 399 count as sent, whatever the body holds.
    if (status.value_or(200) < 400) {
        return std::nullopt;
    }
    const QJsonValue error = body.isObject() ? body.toObject().value(QLatin1String("error")) : QJsonValue();
    if (error.isString()) {
        return error.toString();
    }
    // An error that is no string is shown as its text, so the number 42 reads "42".
    if (!error.isNull() && !error.isUndefined()) {
        return error.toVariant().toString();
    }
    return QStringLiteral("The setup email could not be sent.");
}

SubscriberCompanyEdit editFromRow(const AdminSubscriberRow &row) {
    SubscriberCompanyEdit edit;
    edit.companyName = row.companyName;
    edit.adminName = row.firstAdminName.value_or(QString());
    edit.adminEmail = row.firstAdminEmail.value_or(QString());
    // Only a missing title is replaced; a blank stored one stays blank, unlike in setupInviteBody.
    edit.adminTitle = row.firstAdminTitle.value_or(defaultAdminTitle);
    edit.billingName = row.billingContactName.value_or(QString());
    edit.billingEmail = row.billingContactEmail.value_or(QString());
    edit.billingPhone = row.billingContactPhone.value_or(QString());
    edit.notes = row.billingNotes.value_or(QString());
    return edit;
}

} // namespace pellorin::admin::subscriber_company
