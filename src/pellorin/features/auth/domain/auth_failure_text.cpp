/*
 * Turns a failed account request into the text a page shows. authFailureKind sorts the exception
 * by error code and status; the three friendly functions then give fixed wording to the kinds they
 * have a case for and hand the rest to failureMessage. A new kind therefore changes nothing on
 * screen until a case for it is added to the functions whose pages can meet it.
 */
#include "features/auth/domain/auth_failure_text.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"

#include <QSet>

namespace pellorin::auth {

namespace {

// These texts are read with fromLatin1, so a character outside Latin-1 would show up wrongly.
const char *const wrongCredentialsText =
    "Email or password is incorrect. If this is a new email, create an account first.";
const char *const emailNotConfirmedText = "Please confirm your email address first, then log in again.";
const char *const alreadyRegisteredText = "That email is already registered. Please log in instead.";
const char *const publishableKeyText = "Pellorin is using an invalid Supabase anon key. Please restart the desktop "
                                       "preview with the latest anon/public key from Supabase.";
const char *const sessionMissingText =
    "Open the latest password reset link from your email, then set your new password here.";
const char *const linkNoLongerValidText =
    "This reset link has expired or is no longer valid. Send a new reset email and try again.";

// Codes the auth service gives when the link or session a password change rests on has run out.
const QSet<QString> &spentLinkCodes() {
    // Built on first use and kept until the process ends, so the returned reference stays valid.
    static const QSet<QString> codes{
        QStringLiteral("otp_expired"),
        QStringLiteral("bad_jwt"),
        QStringLiteral("session_not_found"),
        QStringLiteral("session_expired"),
        QStringLiteral("refresh_token_not_found"),
        QStringLiteral("refresh_token_already_used"),
        QStringLiteral("flow_state_expired"),
        QStringLiteral("flow_state_not_found"),
        QStringLiteral("bad_code_verifier"),
    };
    return codes;
}

} // namespace

// The first matching test decides. A 401 with code otp_expired is a spent link, a 401 with an
// empty code is a refused key, and a 401 with an unlisted code ends as other. An exception that is
// not a backend::AuthError, such as a plain std::runtime_error, is other straight away.
AuthFailureKind authFailureKind(const std::exception &error) {
    const auto *refusal = dynamic_cast<const backend::AuthError *>(&error);
    if (!refusal) {
        return AuthFailureKind::other;
    }
    const QString code = refusal->code();
    if (code == QLatin1String("invalid_credentials")) {
        return AuthFailureKind::wrongCredentials;
    }
    if (code == QLatin1String("email_not_confirmed")) {
        return AuthFailureKind::emailNotConfirmed;
    }
    if (code == QLatin1String("user_already_exists") || code == QLatin1String("email_exists")) {
        return AuthFailureKind::alreadyRegistered;
    }
    // The client's own refusal to change a password without a session, and the service's.
    if (code == QLatin1String("session_missing") || code == QLatin1String("no_authorization")) {
        return AuthFailureKind::sessionMissing;
    }
    if (spentLinkCodes().contains(code)) {
        return AuthFailureKind::linkNoLongerValid;
    }
    // The gateway refuses an unknown publishable key before the auth service sees the request: a 401
    // that carries no auth error code.
    if (code.isEmpty() && refusal->status() == 401) {
        return AuthFailureKind::invalidPublishableKey;
    }
    return AuthFailureKind::other;
}

QString friendlySignInError(const std::exception &error) {
    switch (authFailureKind(error)) {
    case AuthFailureKind::wrongCredentials: return QString::fromLatin1(wrongCredentialsText);
    case AuthFailureKind::emailNotConfirmed: return QString::fromLatin1(emailNotConfirmedText);
    case AuthFailureKind::invalidPublishableKey: return QString::fromLatin1(publishableKeyText);
    default: return failureMessage(error);
    }
}

// A kind without a case here, such as emailNotConfirmed, falls to the default and shows the
// failure's own message, although the sign-in function has fixed words for it.
QString friendlySignUpError(const std::exception &error) {
    switch (authFailureKind(error)) {
    case AuthFailureKind::alreadyRegistered: return QString::fromLatin1(alreadyRegisteredText);
    case AuthFailureKind::invalidPublishableKey: return QString::fromLatin1(publishableKeyText);
    default: return failureMessage(error);
    }
}

// A missing session and a spent link get different advice: the first sends the user to the latest
// link, the second to a new reset email.
QString friendlyResetError(const std::exception &error) {
    switch (authFailureKind(error)) {
    case AuthFailureKind::invalidPublishableKey: return QString::fromLatin1(publishableKeyText);
    case AuthFailureKind::sessionMissing: return QString::fromLatin1(sessionMissingText);
    case AuthFailureKind::linkNoLongerValid: return QString::fromLatin1(linkNoLongerValidText);
    default: return failureMessage(error);
    }
}

} // namespace pellorin::auth
