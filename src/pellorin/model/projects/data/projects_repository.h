#pragma once

#include "core/backend/accounts_backend.h"
#include "core/errors/app_error.h"
#include "model/projects/domain/completion_signoff.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/project_register.h"
#include "model/projects/domain/project_update.h"

#include "state/change_notice.h"

#include <QJsonObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin {

// The backend refused to complete a project; the message is the backend's own reason.
class ProjectCompletionException : public AppError {
public:
    using AppError::AppError;
};

// What a new project is created with: the record's values (id and creation fields are the
// backend's). `requestId` is made once by the form that creates the project; every attempt of that
// form sends the same id, so a retry finds the row an earlier attempt may have written instead of
// adding a second project.
struct ProjectDraft {
    QString requestId;
    Project values;
};

// Where the stored project detail overrides live: the app settings store, or a test's map.
struct DetailOverrideStore {
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<void(const QString &key, const QString &text)> write;
    static DetailOverrideStore appSettings();
};

// The one access path to `projects`: the register, one project, status changes, creation, archive,
// deletion and the verbal completion sign-off. Reads lay the stored detail overrides over each row
// and align the status with the start date. Every write that succeeds tells the readers of the
// project rows (`changes`, by the project's id), so its callers re-read nothing by hand; the
// automatic status write-backs of a read tell nobody (they align what the read already shows).
// Held by a shared pointer: each public coroutine keeps the repository alive until it answers.
class ProjectsRepository : public std::enable_shared_from_this<ProjectsRepository> {
public:
    static constexpr std::chrono::milliseconds readLimit{12000};

    explicit ProjectsRepository(
        std::shared_ptr<AccountsBackend> backend, DetailOverrideStore overrides = DetailOverrideStore::appSettings(),
        std::function<QDate()> today = [] { return QDate::currentDate(); }, state::ChangeNotifier changes = {});

    // The workspace's register: no tender planning or archived projects, aligned statuses (each
    // project and status written back at most once per run), register order.
    QCoro::Task<QList<Project>> listProjects(QString workspaceId);
    QCoro::Task<Project> getProject(QString projectId);
    QCoro::Task<> updateStatus(QString projectId, ProjectStatus status);
    // Writes the project's details; a backend without the optional columns gets the reduced update,
    // and the stored overrides keep what it could not take.
    QCoro::Task<> updateProject(Project project, ProjectUpdate update);
    QCoro::Task<Project> updateProgrammeDates(Project project, std::optional<QDate> start,
                                              std::optional<QDate> proposedHandover,
                                              std::optional<QDate> forecastHandover);
    // Moves the project's schedule by `days` in one transaction on the server: its start, both
    // hand-over dates and status, every programme task row and every site-manager cover period.
    // Refused (40001) when the project's start is no longer `project.projectStartDate`, so two
    // editors moving it at once cannot move it twice. The stored detail overrides take the dates and
    // the status. Answers the moved project.
    QCoro::Task<Project> shiftSchedule(Project project, int days, QDate newStart, QDate newCompletion,
                                       ProjectStatus status);
    enum class TeamRole { siteManager, projectManager, quantitySurveyor };
    QCoro::Task<Project> updateTeamContact(Project project, TeamRole role, std::optional<QString> name,
                                           std::optional<QString> phone, std::optional<QString> email);
    static constexpr std::chrono::milliseconds valuationLimit{12000};
    // Writes the project's current valuation (none clears it) for a member who may read its
    // commercial document; refused (42501) for anyone else. Fails after `limit`.
    QCoro::Task<> updateCurrentValuation(QString projectId, std::optional<double> value,
                                         std::chrono::milliseconds limit = valuationLimit);
    QCoro::Task<QList<Project>> listPreconstructionProjects(QString workspaceId);
    QCoro::Task<std::optional<QString>> firstVisibleProjectWorkspaceId();
    QCoro::Task<Project> createProject(ProjectDraft draft);
    // Failures throw AppError carrying the reason.
    QCoro::Task<> archiveProject(QString projectId);
    QCoro::Task<> deleteProject(QString projectId);
    QCoro::Task<> completeWithVerbalClientSignoff(QString clientName, QString clientComment, QString projectId,
                                                  QString requestId);
    QCoro::Task<QList<CompletionSignoff>> listCompletionSignoffs(QString projectId);

private:
    Project withStoredDetails(const Project &project, const QJsonObject &row) const;

    std::shared_ptr<AccountsBackend> m_backend;
    DetailOverrideStore m_overrides;
    std::function<QDate()> m_today;
    state::ChangeNotifier m_changes;
};

namespace projectsdata {

inline const char *const statusNotSaved = "The project status was not saved. Please refresh and try again.";
inline const char *const projectNotSaved =
    "The project was not saved. It may no longer exist, or you may not have access to change it.";

// The register's column list.
QString registerColumns();

// The insert payload of a new project: in full, or reduced to the columns every schema has.
QJsonObject projectPayload(const ProjectDraft &draft, bool full);

// The code of a refusal of the table interface ("23514", "PGRST205", ...), none for other failures.
std::optional<QString> refusalCode(const std::exception &error);
// A table or view this backend does not have; a refused access is not one.
bool isMissingTable(const std::exception &error);
// Throws ProjectCompletionException with the backend's message for a refusal with code 23514.
void rethrowCompletionRefusal(const std::exception &error);

// The keys of automatic status write-backs started in this process and not failed.
QSet<QString> &automaticStatusUpdatesInFlight();

} // namespace projectsdata
} // namespace pellorin
