#pragma once

#include "core/backend/accounts_backend.h"
#include "model/members/domain/account_requests.h"

#include <memory>

namespace pellorin {

// The application's gateway to e-mail and password authentication. Stateless apart from the
// backend it is given.
class AuthRepository {
public:
    AuthRepository(std::shared_ptr<AccountsBackend> backend, accounts::LegalSettings legal, QString webAppAddress);

    std::optional<SignedInUser> currentUser() const;
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signOut();
    // Fails at once, sending nothing, when the terms were not accepted.
    QCoro::Task<> signUp(bool acceptedLegal, QString companyName, QString email, QString fullName, QString password,
                         QString contactPhone);
    QCoro::Task<> resetPassword(QString email);
    QCoro::Task<> updatePassword(QString newPassword);
    // True when a deletion request was already pending, false when a new one was recorded.
    QCoro::Task<bool> requestAccountDeletion(std::optional<QString> workspaceId, bool deleteWorkspace = false,
                                             std::optional<QString> note = std::nullopt);

    QString recoveryRedirect() const;

private:
    std::shared_ptr<AccountsBackend> m_backend;
    accounts::LegalSettings m_legal;
    QString m_webAppAddress;
};

} // namespace pellorin
