#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin::accounts {

inline constexpr const char *termsVersion = "2026-08-17";
inline constexpr const char *privacyVersion = "2026-08-17";

// Build-time legal settings sent with every sign-up.
struct LegalSettings {
    QString termsUrl;
    QString termsDocumentSha256;
    QString privacyUrl;
};

struct SignUpDetails {
    QString fullName;
    QString businessName;
    QString phoneNumber;
};

// The user metadata of a sign-up, with the acceptance time `now` written in UTC.
QJsonObject signUpMetadata(const SignUpDetails &details, const LegalSettings &legal, const QDateTime &now);

// Throws AppError with the acceptance message when the terms were not accepted.
void requireLegalAcceptance(bool accepted);

// The `account-deletion` request body.
QJsonObject accountDeletionBody(const std::optional<QString> &workspaceId, bool deleteWorkspace,
                                const std::optional<QString> &note);

// Whether a recorded deletion request was already pending; throws AppError with the reply's
// `error` or the fixed message when the request was not recorded.
bool deletionReplyAlreadyPending(std::optional<int> status, const QJsonValue &data);

} // namespace pellorin::accounts
