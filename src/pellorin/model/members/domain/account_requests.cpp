/*
 * Builds the JSON sent for a sign-up and for an account deletion, and reads the reply to the
 * deletion request. The functions share no state and make no calls themselves. Refusals leave as
 * an AppError carrying the message, so a normal return means the step was accepted.
 */
#include "model/members/domain/account_requests.h"

#include "core/errors/app_error.h"
#include "core/values/row_reader.h"

namespace pellorin::accounts {

QJsonObject signUpMetadata(const SignUpDetails &details, const LegalSettings &legal, const QDateTime &now) {
    return QJsonObject{
        // The sign-up page trims these; they are sent as given.
        {QStringLiteral("full_name"), details.fullName},
        {QStringLiteral("business_name"), details.businessName},
        {QStringLiteral("phone_number"), details.phoneNumber},
        {QStringLiteral("terms_url"), legal.termsUrl},
        {QStringLiteral("terms_version"), QLatin1String(termsVersion)},
        {QStringLiteral("terms_document_sha256"), legal.termsDocumentSha256},
        {QStringLiteral("privacy_url"), legal.privacyUrl},
        {QStringLiteral("privacy_version"), QLatin1String(privacyVersion)},
        {QStringLiteral("legal_acceptance_client_recorded_at"), now.toUTC().toString(Qt::ISODateWithMs)},
    };
}

void requireLegalAcceptance(bool accepted) {
    if (!accepted) {
        throw AppError(QStringLiteral("Accept the Pellorin Terms and Conditions before creating an account."));
    }
}

QJsonObject accountDeletionBody(const std::optional<QString> &workspaceId, bool deleteWorkspace,
                                const std::optional<QString> &note) {
    QJsonObject body{
        {QStringLiteral("action"), QStringLiteral("request")},
        {QStringLiteral("scope"),
         deleteWorkspace ? QStringLiteral("company_workspace") : QStringLiteral("personal_account")},
    };
    // Without a workspace id the key is left out, not sent as null. The scope depends on
    // `deleteWorkspace` alone, so a personal request may still carry an id.
    if (workspaceId) {
        body.insert(QStringLiteral("workspaceId"), *workspaceId);
    }
    if (note && !note->trimmed().isEmpty()) {
        body.insert(QStringLiteral("note"), note->trimmed());
    }
    return body;
}

// A missing status counts as 200, which leaves the body to decide. `ok` must be the JSON boolean
// true; a number or a string does not match and ends in a throw.
bool deletionReplyAlreadyPending(std::optional<int> status, const QJsonValue &data) {
    const QJsonObject reply = data.toObject();
    if (status.value_or(200) < 400 && data.isObject() && reply.value(QLatin1String("ok")) == QJsonValue(true)) {
        return reply.value(QLatin1String("alreadyPending")) == QJsonValue(true);
    }
    // Also reached with a status below 400: a 200 whose `ok` is false throws its own `error` text.
    if (data.isObject()) {
        if (auto error = rows::textForm(reply.value(QLatin1String("error")))) {
            throw AppError(*error);
        }
    }
    throw AppError(QStringLiteral("The account deletion request could not be saved."));
}

} // namespace pellorin::accounts
