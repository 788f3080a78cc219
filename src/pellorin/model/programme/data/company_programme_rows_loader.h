#pragma once

#include "model/programme/domain/company_programme_rows.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace pellorin {

// What the company's programme rows are read from. Each reader is called once per load, with the
// workspace or the projects it needs; the providers bind them to the app's stores and repositories.
struct CompanyProgrammeSources {
    // The projects the member may see; a failure fails the load.
    std::function<QCoro::Task<QList<Project>>(QString workspaceId)> projects;
    // Read with `peopleLimit` each; a failure or a late answer reads as nobody.
    std::function<QCoro::Task<QList<ProjectAssignment>>(QString workspaceId)> assignments;
    std::function<QCoro::Task<QList<WorkspaceMember>>(QString workspaceId)> members;
    // The stores below fall back on their own copies and do not fail.
    std::function<QCoro::Task<QHash<QString, QList<SiteManagerCoverPeriod>>>(QString workspaceId)> cover;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> defectsWorkflow;
    std::function<QCoro::Task<QMap<QString, QString>>(QStringList projectIds)> defectsWorkflows;
    std::function<QCoro::Task<QMap<QString, QString>>(QStringList projectIds)> programmeStates;
    std::function<QCoro::Task<QHash<QString, MasterProgrammeReportSnapshot>>(QStringList projectIds)> reportSnapshots;
    std::function<QMap<QString, QString>(QString workspaceId)> tentativeManagers;
    // The programme rows of projects without a saved programme; a failure leaves them without tasks.
    std::function<QCoro::Task<QMap<QString, QList<ProgrammeTask>>>(QStringList projectIds)> programmeRows;

    std::chrono::milliseconds peopleLimit{8000};
};

// The master programme's rows of the workspace as of `now`. The people and the cover are asked for
// before the projects are awaited, every defects workflow at once, and the programme states with
// the report snapshots side by side.
QCoro::Task<QList<MasterProgrammeProjectRow>> loadCompanyMasterProgrammeRows(CompanyProgrammeSources sources,
                                                                             QString workspaceId, QDateTime now);
// The rows the team plan plans against, as of `now`.
QCoro::Task<QList<MasterProgrammeProjectRow>> loadCompanyTeamPlanRows(CompanyProgrammeSources sources,
                                                                      QString workspaceId, QDateTime now);

} // namespace pellorin
