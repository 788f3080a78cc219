/*
 * Packs a team edit into one JSON parameter object and sends it as a single remote procedure call.
 * saveTeam turns each access change into a request through changeRequest, adds the contact when
 * there is one, and awaits the call under the write limit. The two notifiers fire after that
 * await, so a timeout or a failed call throws past them and readers are not told of a save that
 * did not complete.
 */
#include "model/programme/data/master_programme_team_repository.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/session/roles.h"

#include <QJsonArray>
#include <QJsonObject>

namespace pellorin {

namespace {

// Keeps a missing text apart from an empty one: no value becomes JSON null, an empty string stays
// a string.
QJsonValue textOrNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString contactRoleValue(ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager: return QStringLiteral("project_manager");
    case ProjectStaffRole::quantitySurveyor: return QStringLiteral("quantity_surveyor");
    case ProjectStaffRole::siteManager: return QStringLiteral("site_manager");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can still point out a role added later.
    return QStringLiteral("site_manager");
}

QJsonObject changeRequest(const TeamAccessChange &change) {
    const bool revoke = change.kind == TeamAccessChange::Kind::revoke;
    // Each kind keeps its id in a different field. A save whose draft has no id sends null.
    const std::optional<QString> id = revoke ? std::optional<QString>(change.revokedId) : change.draft.id;
    QJsonObject request{
        {QStringLiteral("kind"), revoke ? QStringLiteral("revoke") : QStringLiteral("save")},
        {QStringLiteral("id"), textOrNull(id)},
        {QStringLiteral("audit"),
         QJsonObject{{QStringLiteral("action"), change.audit.action},
                     {QStringLiteral("assignment_scope"), roles::databaseValue(change.audit.scope)},
                     {QStringLiteral("member_id"), textOrNull(change.audit.memberId)},
                     {QStringLiteral("user_id"), textOrNull(change.audit.userId)},
                     {QStringLiteral("notes"), textOrNull(change.audit.notes)}}},
    };
    // A revoke request has no "assignment" key at all, rather than a null one.
    if (!revoke) {
        request.insert(QStringLiteral("assignment"), members::assignmentRow(change.draft));
    }
    return request;
}

} // namespace

MasterProgrammeTeamRepository::MasterProgrammeTeamRepository(std::shared_ptr<AccountsBackend> backend,
                                                             state::ChangeNotifier projects,
                                                             state::ChangeNotifier members)
    : m_backend(std::move(backend)), m_projects(std::move(projects)), m_members(std::move(members)) { }

QCoro::Task<> MasterProgrammeTeamRepository::saveTeam(QString projectId, std::optional<TeamContactChange> contact,
                                                      QList<TeamAccessChange> changes) {
    // The coroutine uses the notifiers after it resumes, so it holds its own reference.
    // shared_from_this throws if no shared_ptr owns the repository.
    const auto self = shared_from_this();
    // Tested before the backend, so an empty save succeeds even without one.
    if (!contact && changes.isEmpty()) {
        co_return;
    }
    if (!m_backend) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    QJsonArray requests;
    for (const TeamAccessChange &change : changes) {
        requests.append(changeRequest(change));
    }
    // p_contact starts as null so that the procedure receives the same three parameters each time;
    // the insert below replaces it.
    QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                       {QStringLiteral("p_contact"), QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("p_changes"), requests}};
    if (contact) {
        params.insert(QStringLiteral("p_contact"),
                      QJsonObject{{QStringLiteral("role"), contactRoleValue(contact->role)},
                                  {QStringLiteral("name"), contact->name},
                                  {QStringLiteral("phone"), textOrNull(contact->phone)},
                                  {QStringLiteral("email"), textOrNull(contact->email)}});
    }
    auto write = m_backend->rpc(QStringLiteral("save_master_programme_team"), params);
    co_await async::withTimeout(std::move(write), writeLimit, QStringLiteral("Saving the project team timed out."));
    m_projects.notifyChanged(projectId);
    m_members.notifyChanged();
}

} // namespace pellorin
