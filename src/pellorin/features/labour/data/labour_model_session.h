#pragma once

#include "features/labour/data/project_labour_model_storage_shared.h"
#include "features/labour/domain/project_labour_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pellorin {

namespace labour_messages {
inline const QString saved = QStringLiteral("Labour model saved.");
inline const QString saveFailed = QStringLiteral("The labour model could not be saved. ");
} // namespace labour_messages

// The "project-statement" id the commercial side is keyed by while no financial statement exists.
inline const QString labourProjectStatementId = QStringLiteral("project-statement");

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
        std::function<QDate()> today;
    };

    static std::shared_ptr<LabourModelSession> create(Options options,
                                                      std::shared_ptr<ProjectLabourModelStorage> storage);
    ~LabourModelSession() override;

    // Takes the local copy as a read-only working model and starts the load; again only after a
    // failed load was retried.
    void ensureLoaded();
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
    // Goes up whenever the working model is replaced by another (a cached start, a load).
    quint64 shapeRevision() const { return m_shapeRevision; }

    // After every edit of model(): one save 700 ms after the last of a burst.
    void changed();
    // Saves now, or once more after the running save; `announce` confirms a save that saw no later edit.
    void save(bool announce);
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void stateChanged();
    void messageReported(const QString &text, std::chrono::milliseconds duration);

private:
    LabourModelSession(Options options, std::shared_ptr<ProjectLabourModelStorage> storage);
    static QCoro::Task<> load(std::weak_ptr<LabourModelSession> self,
                              std::shared_ptr<ProjectLabourModelStorage> storage, QString projectId);
    static QCoro::Task<> runSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot,
                                 quint64 revision, bool announce);
    static QCoro::Task<> runFinalSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot);
    void applyLoaded(LoadedProjectLabourModel loaded);
    void failLoad(const QString &message);
    ProjectLabourModel snapshot() const;
    void startFollowUp();

    Options m_options;
    std::shared_ptr<ProjectLabourModelStorage> m_storage;
    std::optional<ProjectLabourModel> m_model;
    QString m_statementId = labourProjectStatementId;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    bool m_commercialDenied = false;
    bool m_saving = false;
    bool m_resaveRequested = false;
    bool m_saved = true;
    quint64 m_revision = 0;
    quint64 m_shapeRevision = 0;
    // The snapshot to write once the running save ends, the page having closed meanwhile.
    std::optional<ProjectLabourModel> m_finalSnapshot;
    QTimer *m_timer = nullptr;
    bool m_closed = false;
};

} // namespace pellorin
