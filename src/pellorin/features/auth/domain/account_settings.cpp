#include "features/auth/domain/account_settings.h"

namespace pellorin {

AccountSettings AccountSettings::built() {
    AccountSettings s;
    s.legal.termsUrl = QStringLiteral("https://pellorin.app/legal/terms");
    s.legal.privacyUrl = QStringLiteral("https://pellorin.app/legal/privacy");
    // The digest of the published terms document of the version sent with sign-ups; set it with
    // the document when it is published.
    s.legal.termsDocumentSha256 = QString();
    s.webAppAddress = QStringLiteral("https://app.pellorin.app");
    s.inviteRedirect = QString();
    s.platformOwnerEmail = QStringLiteral("owner@pellorin.app");
    return s;
}

} // namespace pellorin
