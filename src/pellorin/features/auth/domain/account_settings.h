#pragma once

#include "features/auth/domain/account_requests.h"

#include <QString>

namespace pellorin {

// The build-time settings of accounts: the legal pages and the terms digest sent with every
// sign-up, the web application that recovery and invitation links lead to, the invitation
// redirect override (blank by default) and the platform owner's own account, which is never
// counted in usage days.
struct AccountSettings {
    accounts::LegalSettings legal;
    QString webAppAddress;
    QString inviteRedirect;
    QString platformOwnerEmail;

    static AccountSettings built();
};

} // namespace pellorin
