#pragma once

#include "features/programme/domain/planner_apply.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"
#include "features/programme/domain/planner_sources.h"
#include "model/programme/domain/programme_movement.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

class ProgrammeStateStorage;
class TradeTemplateStorage;

// Where the planner keeps its programme and the company trade template.
class PlannerStorage {
public:
    virtual ~PlannerStorage() = default;
    virtual std::optional<QString> readCachedProgrammeStateJson(const QString &projectId) = 0;
    virtual QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString projectId) = 0;
    virtual QCoro::Task<> saveProgrammeStateJson(QString projectId, QString text, std::optional<QString> base) = 0;
    virtual QCoro::Task<> clearProgrammeStateJson(QString projectId) = 0;
    virtual QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString workspaceId) = 0;
    virtual QCoro::Task<> saveTradeTemplateJson(QString json, QString workspaceId) = 0;
};

// The programme storage of the app.
class ProgrammePlannerStorage : public PlannerStorage {
public:
    ProgrammePlannerStorage(std::shared_ptr<ProgrammeStateStorage> states,
                            std::shared_ptr<TradeTemplateStorage> trades);
    std::optional<QString> readCachedProgrammeStateJson(const QString &projectId) override;
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString projectId) override;
    QCoro::Task<> saveProgrammeStateJson(QString projectId, QString text, std::optional<QString> base) override;
    QCoro::Task<> clearProgrammeStateJson(QString projectId) override;
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString workspaceId) override;
    QCoro::Task<> saveTradeTemplateJson(QString json, QString workspaceId) override;

private:
    std::shared_ptr<ProgrammeStateStorage> m_states;
    std::shared_ptr<TradeTemplateStorage> m_trades;
};

// What the planner needs of the screen that shows it and of the project around it. The screen, the
// project register and the preconstruction records fill it in.
class PlannerHost {
public:
    virtual ~PlannerHost() = default;
    // The page is rebuilt from the session's programme.
    virtual void programmeChanged() { }
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
    // Whether keyboard focus is in a text field; a refresh then waits.
    virtual bool isTextFieldFocused() const { return false; }
    // Whether the planner's route is the current one (no dialog or page over it).
    virtual bool isRouteCurrent() const { return true; }
    virtual void navigate(const QString &location) { Q_UNUSED(location); }
    // The start-on-site anchor chooser, offered once after an imported or copied programme opened
    // without an anchor.
    virtual void offerAnchorChooser() { }
    // The reason dialog for a date change; none when cancelled.
    virtual QCoro::Task<std::optional<ProgrammeMovement>> askMovementReason(PlannerItem stored, PlannerItem edited) = 0;
    // Writes the programme's dates to the project; throws on failure.
    virtual QCoro::Task<> updateProjectProgrammeDates(QString projectId, QDate start, QDate finish) = 0;
    // The tender whose planning project this is, and its update; both may throw.
    virtual QCoro::Task<std::optional<QString>> findTenderIdForProject(QString projectId) = 0;
    virtual QCoro::Task<> updateTenderDates(QString tenderId, QString proposedStart, QString proposedHandover) = 0;
    // The active workspace, for the trade template when the project names none; may throw.
    virtual QCoro::Task<std::optional<QString>> activeWorkspaceId() = 0;
    // Providers that show the programme are read again: a refresh found it removed elsewhere (the
    // planner's own saves and clears tell them through the programme's store).
    virtual void invalidateProgrammeProviders(const QString &projectId) { Q_UNUSED(projectId); }
    // This project's programme PDF import draft is emptied.
    virtual QCoro::Task<> clearImportDraft(QString projectId) {
        Q_UNUSED(projectId);
        co_return;
    }
};

// The project whose programme a planner session edits.
struct PlannerSessionProject {
    QString id;
    QString workspaceId;
    QString name;
    std::optional<QString> siteAddress;
};

// One open planner: the programme in memory, kept in step with its stored document. Every change
// goes through update(), which records an undo step (at most 50) and schedules one save per turn of
// the event loop; a save's merged copy comes back without disturbing the user's view; refreshes pick
// up other people's changes only while nothing local is pending.
class ProgrammePlannerSession : public QObject {
    Q_OBJECT

public:
    static constexpr int undoLimit = 50;

    ProgrammePlannerSession(PlannerSessionProject project, std::shared_ptr<PlannerStorage> storage, PlannerHost *host,
                            QObject *parent = nullptr);
    ~ProgrammePlannerSession() override;

    // Opening: the programme to start from and whether the stored one is to be loaded.
    void open(PlannerProgramme programme, bool loadStored, bool rowsFromPdfImport);
    // Opens with the outcome of the opening sequence and carries out its last steps: loading the
    // stored programme, or the company trade template and a first save; the alignment message, or
    // the anchor chooser.
    void start(PlannerOpening opening, bool rowsFromPdfImport);
    // The page has gone: nothing more is applied and nothing is shown.
    void close();
    bool isOpen() const { return !m_closed; }

    const PlannerProgramme &programme() const { return m_programme; }
    std::optional<qint64> selectedRowId() const { return m_selectedRowId; }
    void selectRow(std::optional<qint64> id) { m_selectedRowId = id; }
    QStringList undoHistory() const { return m_undoHistory; }
    bool isLoading() const { return m_loading; }
    bool isSaveScheduled() const { return m_saveScheduled; }
    bool isRefreshing() const { return m_refreshing; }
    bool isRemoved() const { return m_removed; }
    std::optional<QString> pendingText() const { return m_pendingText; }
    std::optional<QString> baseText() const { return m_baseText; }
    std::optional<QString> lastLoadedText() const { return m_lastLoadedText; }

    // One change of the programme. Recorded for undo and saved when it changed the document, unless
    // the programme is loading, an undo is being applied or an edit session is open.
    void update(const std::function<void(PlannerProgramme &)> &change);
    // Typing into one field is one change: updates made until the session ends are applied at once
    // but recorded and saved once, when it ends.
    void beginEditSession();
    void endEditSession();
    bool isEditSessionOpen() const { return m_editSessionBefore.has_value(); }
    void undoLastProgrammeChange();

    void scheduleProgrammeStateSave();
    QCoro::Task<> flushProgrammeStateSaves();
    QCoro::Task<> syncProjectDatesFromProgramme();
    QCoro::Task<> loadExistingProgramme();
    QCoro::Task<> refreshSharedProgramme();
    // Removes the stored programme and leaves for the project's programme page.
    QCoro::Task<> restartProgramme();

    // Row edits: restyled, aligned and, after the start on site, applied only with a reason.
    QCoro::Task<> updateTask(PlannerItem row);
    // The dependency editor's saved links for a row.
    QCoro::Task<> saveDependencies(qint64 rowId, QList<TaskDependency> links);
    // A link drawn on the chart: it replaces any link between the same two rows, and any chain by
    // which the predecessor already follows the row is cut first.
    QCoro::Task<> addDependency(qint64 rowId, TaskDependency link);
    void shiftProgrammeStart(const QDate &date);
    // The anchor chooser's result.
    void chooseStartOnSiteAnchor(qint64 rowId, const QDate &date);
    void sortProgrammeByDate();

    QCoro::Task<> loadTradeTemplate();
    QCoro::Task<> saveTradeTemplate(bool showMessage = true);

    // The planner's "today"; tests fix it.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

Q_SIGNALS:
    void savesFlushed();

private:
    QString encode() const;
    PlannerPageProject page() const;
    void record(const QString &before);
    void queueFlush();
    QCoro::Task<> applyTaskUpdateWithReason(PlannerItem stored, PlannerItem candidate, QList<TaskDependency> cut);
    QCoro::Task<std::optional<QString>> tradeTemplateWorkspaceId();

    PlannerSessionProject m_project;
    std::shared_ptr<PlannerStorage> m_storage;
    PlannerHost *m_host;
    PlannerProgramme m_programme;
    std::optional<qint64> m_selectedRowId;
    bool m_rowsFromPdfImport = false;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_saveScheduled = false;
    bool m_removed = false;
    bool m_restoring = false;
    bool m_closed = false;
    std::optional<QString> m_pendingText;
    std::optional<QString> m_baseText;
    std::optional<QString> m_lastLoadedText;
    std::optional<QString> m_editSessionBefore;
    mutable std::optional<QString> m_encoded;
    QStringList m_undoHistory;
    std::optional<QDate> m_lastPushedStart;
    std::optional<QDate> m_lastPushedFinish;
    QDate m_today;
};

} // namespace pellorin
