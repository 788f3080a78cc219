#pragma once

#include "core/backend/accounts_backend.h"
#include "model/programme/domain/master_programme_team.h"

#include "state/change_notice.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin {

// The master programme's delivery-team writes: the project's named person in a role and the
// project access changes that follow, saved in one database procedure, so that a refusal or a
// failure part-way leaves the project and its access as they were. A saved team tells the readers of
// the project rows (`projects`, by the project's id) and of the members' access (`members`).
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class MasterProgrammeTeamRepository : public std::enable_shared_from_this<MasterProgrammeTeamRepository> {
public:
    static constexpr std::chrono::milliseconds writeLimit{15000};

    explicit MasterProgrammeTeamRepository(std::shared_ptr<AccountsBackend> backend,
                                           state::ChangeNotifier projects = {}, state::ChangeNotifier members = {});

    // Nothing to write (no contact, no change) makes no call.
    QCoro::Task<> saveTeam(QString projectId, std::optional<TeamContactChange> contact,
                           QList<TeamAccessChange> changes);

private:
    std::shared_ptr<AccountsBackend> m_backend;
    state::ChangeNotifier m_projects;
    state::ChangeNotifier m_members;
};

} // namespace pellorin
