#pragma once

#include "model/labour/data/labour_statement_source.h"
#include "model/labour/data/project_labour_model_storage_shared.h"
#include "features/labour/domain/labour_programme_calendar.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pellorin::labour {

namespace model_session {
inline const QString saved = QStringLiteral("Labour model saved.");
inline const QString saveFailed = QStringLiteral("The labour model could not be saved. ");
} // namespace model_session

// The "project-statement" id the commercial side is keyed by while no financial statement exists.
inline const QString labourProjectStatementId = QStringLiteral("project-statement");

// What the labour model page reads beside the model: the commercial document (its statements), the
// programme state (its calendar) and the workspace's team sheet. The cached reads are immediate;
// each load keeps its own limits and fallbacks. A source left empty reads as nothing.
struct LabourModelSources {
    LabourStatementSource statements;
    std::function<std::optional<QString>(const QString &projectId)> cachedProgrammeJson;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> programmeJson;
    // The active workspace's id, for a project that names none.
    std::function<QCoro::Task<std::optional<QString>>()> activeWorkspaceId;
    std::function<QCoro::Task<TeamSheetWorkspaceState>(QString workspaceId)> teamSheet;
};

// The working copy of one project's labour model behind its page: the load with its cached start,
// and the debounced saves, one at a time. Edits change `model()` in place and then call changed().
//
// The page holds it and calls close() when it goes: unsaved edits then go to one silent last save,
// made after the save still running, while the session keeps itself alive for it.
class LabourModelSession : public QObject, public std::enable_shared_from_this<LabourModelSession> {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        bool commercial = false;
        std::chrono::milliseconds saveDelay{700};
        // Run after every save that reached the store, so that other readers load the model again.
        std::function<void()> afterSave;
        // Today, for the team sheet's weeks; the system date when not given.
        std::function<QDate()> today;
        LabourModelSources sources;
    };

    static std::shared_ptr<LabourModelSession> create(Options options,
                                                      std::shared_ptr<ProjectLabourModelStorage> storage);
    ~LabourModelSession() override;

    // Takes the local copy as a read-only working model and starts the load of the model, the
    // statements, the programme and the team sheet together; again only after a failed load was
    // retried. The operations view lays the model on the programme's weeks; the commercial view
    // ensures the statement's plan and books the team sheet's assignments as actual labour. A load
    // that changed the model leaves it unsaved and saves it after the pause.
    void ensureLoaded(const Project &project);
    // Clears the load error; over a cached copy the copy goes too, so the load starts afresh.
    void retry();

    bool hasModel() const { return m_model.has_value(); }
    ProjectLabourModel &model() { return *m_model; }
    const ProjectLabourModel &model() const { return *m_model; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    // The load said the reader may not see the commercial figures (commercial view only).
    bool commercialDenied() const { return m_commercialDenied; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    // Whether the body takes input: not while loading nor with a load error.
    bool isEditable() const { return m_model && !m_loading && !m_loadError; }
    QString selectedStatementId() const { return m_statementId; }
    const QList<LabourStatement> &statements() const { return m_statements; }
    const LabourProgrammeCalendar &calendar() const { return m_calendar; }
    const TeamSheetWorkspaceState &teamSheet() const { return m_teamSheet; }
    bool isCommercial() const { return m_options.commercial; }
    QDate today() const;
    // Goes up whenever the working model is replaced by another (a cached start, a load).
    quint64 shapeRevision() const { return m_shapeRevision; }

    // Works on another statement: ensures its commercial plan and books the Team Plan's assignments
    // up to this week as its actual labour, then selects it. Saves after the pause when that changed
    // the model; true then. Nothing without a model or for an empty id.
    bool selectStatement(const QString &statementId);

    // After every edit of model(): one save 700 ms after the last of a burst.
    void changed();
    // Saves now, or once more after the running save; `announce` confirms a save that saw no later edit.
    void save(bool announce);
    // save(false), then waits for that save to end (a save already running only takes the edits
    // into its follow-up, and nothing is awaited). A failure is reported as by every save and not
    // raised. Hold the session across the wait.
    QCoro::Task<> saveAndWait();
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void stateChanged();
    void messageReported(const QString &text, std::chrono::milliseconds duration);
    // After every save of the page ends, written or not.
    void saveEnded();

private:
    LabourModelSession(Options options, std::shared_ptr<ProjectLabourModelStorage> storage);
    // What the four reads answered.
    struct Loaded {
        LoadedProjectLabourModel model;
        std::optional<QString> statementJson;
        std::optional<QString> programmeJson;
        TeamSheetWorkspaceState teamSheet;
    };
    static QCoro::Task<> load(std::weak_ptr<LabourModelSession> self,
                              std::shared_ptr<ProjectLabourModelStorage> storage, LabourModelSources sources,
                              Project project);
    static QCoro::Task<TeamSheetWorkspaceState> loadTeamSheet(LabourModelSources sources, Project project);
    static QCoro::Task<> runSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot,
                                 quint64 revision, bool announce);
    static QCoro::Task<> runFinalSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot);
    void applyLoaded(Loaded loaded);
    QList<LabourStatement> readStatements(const Project &project, const std::optional<QString> &statementJson) const;
    void selectStatements(QList<LabourStatement> statements);
    void failLoad(const QString &message);
    ProjectLabourModel snapshot() const;
    void startFollowUp();

    Options m_options;
    std::shared_ptr<ProjectLabourModelStorage> m_storage;
    std::optional<ProjectLabourModel> m_model;
    QString m_statementId = labourProjectStatementId;
    std::optional<Project> m_project;
    QList<LabourStatement> m_statements;
    LabourProgrammeCalendar m_calendar;
    TeamSheetWorkspaceState m_teamSheet;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_commercialDenied = false;
    bool m_saving = false;
    bool m_resaveRequested = false;
    bool m_saved = true;
    quint64 m_revision = 0;
    quint64 m_savesEnded = 0;
    quint64 m_shapeRevision = 0;
    // The snapshot to write once the running save ends, the page having closed meanwhile.
    std::optional<ProjectLabourModel> m_finalSnapshot;
    QTimer *m_timer = nullptr;
    bool m_closed = false;
};

} // namespace pellorin::labour
