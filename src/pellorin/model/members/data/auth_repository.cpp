/*
 * Passes sign-in, sign-up, password and account deletion requests to the accounts backend, adding
 * what each one needs. Sign-up gains legal metadata, a password reset gains a return address, and
 * a deletion reply is reduced to a yes or no. The backend pointer is used unchecked throughout, so
 * the repository must be built with one.
 */
#include "model/members/data/auth_repository.h"

#include <QDateTime>

namespace pellorin {

AuthRepository::AuthRepository(std::shared_ptr<AccountsBackend> backend, accounts::LegalSettings legal,
                               QString webAppAddress)
    : m_backend(std::move(backend)), m_legal(std::move(legal)), m_webAppAddress(std::move(webAppAddress)) { }

std::optional<SignedInUser> AuthRepository::currentUser() const { return m_backend->currentUser(); }

QCoro::Task<> AuthRepository::signIn(QString email, QString password) { co_await m_backend->signIn(email, password); }

QCoro::Task<> AuthRepository::signOut() { co_await m_backend->signOut(); }

QCoro::Task<> AuthRepository::signUp(bool acceptedLegal, QString companyName, QString email, QString fullName,
                                     QString password, QString contactPhone) {
    // Must stay ahead of the backend call: a refusal thrown here ends the coroutine before any
    // account data leaves.
    accounts::requireLegalAcceptance(acceptedLegal);
    const accounts::SignUpDetails details{fullName, companyName, contactPhone};
    // The time is taken in UTC, so the metadata does not depend on the machine's time zone.
    QJsonObject metadata = accounts::signUpMetadata(details, m_legal, QDateTime::currentDateTimeUtc());
    co_await m_backend->signUp(email, password, metadata);
}

QString AuthRepository::recoveryRedirect() const {
    QString base = m_webAppAddress;
    // Drops every trailing slash, so a base ending in "app//" becomes "app" and the joined path
    // has exactly one slash.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/reset-password?auth=reset-password");
}

QCoro::Task<> AuthRepository::resetPassword(QString email) {
    QString redirect = recoveryRedirect();
    co_await m_backend->resetPasswordForEmail(email, redirect);
}

QCoro::Task<> AuthRepository::updatePassword(QString newPassword) { co_await m_backend->updatePassword(newPassword); }

QCoro::Task<bool> AuthRepository::requestAccountDeletion(std::optional<QString> workspaceId, bool deleteWorkspace,
                                                         std::optional<QString> note) {
    QJsonObject body = accounts::accountDeletionBody(workspaceId, deleteWorkspace, note);
    QString function = QStringLiteral("account-deletion");
    // Declared outside the try block so that returned and raised replies reach the same check
    // below.
    FunctionReply reply;
    try {
        reply = co_await m_backend->invoke(function, body);
    } catch (const FunctionInvokeError &error) {
        // A refusal the function client raised instead of returning: judged like a failed reply.
        reply = FunctionReply{error.clientFailure() ? 500 : 400, error.details()};
    }
    co_return accounts::deletionReplyAlreadyPending(reply.status, reply.data);
}

} // namespace pellorin
