#pragma once

#include <QString>

#include <exception>

namespace pellorin::auth {

// What went wrong with an account request, read from the auth service's error code (and, for a
// refused publishable key, from the gateway's bare 401), never from the wording of its message.
enum class AuthFailureKind {
    wrongCredentials,
    emailNotConfirmed,
    alreadyRegistered,
    invalidPublishableKey,
    sessionMissing,
    linkNoLongerValid,
    other,
};

AuthFailureKind authFailureKind(const std::exception &error);

// The texts the sign-in, sign-up and password pages show for a failure: a known kind has its own
// words, anything else shows the failure's own message.
QString friendlySignInError(const std::exception &error);
QString friendlySignUpError(const std::exception &error);
QString friendlyResetError(const std::exception &error);

} // namespace pellorin::auth
