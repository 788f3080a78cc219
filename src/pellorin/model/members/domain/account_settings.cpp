#include "model/members/domain/account_settings.h"

#include "pellorin_build_config.h"

namespace pellorin {

namespace {
QString setting(const char *value) { return QString::fromUtf8(value).trimmed(); }
} // namespace

AccountSettings AccountSettings::built() {
    AccountSettings s;
    s.legal.termsUrl = setting(PELLORIN_BUILD_TERMS_URL);
    s.legal.privacyUrl = setting(PELLORIN_BUILD_PRIVACY_URL);
    // The digest of the published terms document of the version sent with sign-ups; set it with
    // the document when it is published.
    s.legal.termsDocumentSha256 = setting(PELLORIN_BUILD_TERMS_SHA256);
    s.websiteAddress = setting(PELLORIN_BUILD_WEBSITE_URL);
    s.webAppAddress = setting(PELLORIN_BUILD_WEB_APP_URL);
    s.inviteRedirect = setting(PELLORIN_BUILD_INVITE_REDIRECT);
    s.supportEmail = setting(PELLORIN_BUILD_SUPPORT_EMAIL);
    s.platformOwnerEmail = setting(PELLORIN_BUILD_PLATFORM_OWNER_EMAIL);
    return s;
}

QString AccountSettings::websitePage(const QString &path) const {
    QString base = websiteAddress;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return path.startsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

} // namespace pellorin
