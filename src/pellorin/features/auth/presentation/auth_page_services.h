#pragma once

#include "features/auth/data/account_providers.h"
#include "features/auth/data/auth_repository.h"
#include "state/provider_container.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class QWidget;

namespace pellorin {

// Build-time addresses the sign-in pages open or send: the legal pages accepted at sign-up, the
// web app address recovery links return to, and the maker's web site (site-mode sign-in).
struct AuthPageLinks {
    accounts::LegalSettings legal;
    QString webAppAddress;
    QString makerSiteAddress;
};

// Set once by start-up from the build settings.
inline const state::StateProvider<AuthPageLinks> authPageLinksProvider{
    [](state::Ref &) { return AuthPageLinks{}; }, state::Lifetime::KeepAlive, QStringLiteral("authPageLinksProvider")};

// The authentication repository over the accounts backend; empty without a configured backend.
inline const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        const AuthPageLinks links = ref.watch(authPageLinksProvider);
        return backend ? std::make_shared<AuthRepository>(backend, links.legal, links.webAppAddress)
                       : std::shared_ptr<AuthRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("authRepositoryProvider")};

namespace authpages {

// Shown when a page needs the backend and none is configured.
inline const char *const noBackendMessage = "Pellorin is not connected to a backend. Check the app's configuration.";

// The text of a failure as the pages match and show it.
QString errorText(const std::exception &error);

// A small icon drawn from one character, for the fields' leading and trailing marks.
QIcon glyphIcon(const QString &glyph, const QColor &colour);

} // namespace authpages

} // namespace pellorin
