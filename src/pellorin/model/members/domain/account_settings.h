#pragma once

#include "model/members/domain/account_requests.h"

#include <QString>

namespace pellorin {

// The build-time settings of accounts (CMake cache values PELLORIN_*): the legal pages and the
// terms digest sent with every sign-up, the product web site, the web application that recovery
// and invitation links lead to, the invitation redirect override (blank by default), the support
// mailbox and the platform owner's own account, which is never counted in usage days.
struct AccountSettings {
    accounts::LegalSettings legal;
    QString websiteAddress;
    QString webAppAddress;
    QString inviteRedirect;
    QString supportEmail;
    QString platformOwnerEmail;

    static AccountSettings built();

    // A page of the product web site, e.g. websitePage("/privacy/").
    QString websitePage(const QString &path) const;
};

} // namespace pellorin
