#pragma once

#include "features/planner/data/planner_records.h"
#include "features/planner/data/planner_storage.h"
#include "features/planner/domain/planner_apply.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/presentation/planner_host.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::planner {

// The project whose programme a planner session edits.
struct PlannerSessionProject {
    QString id;
    QString workspaceId;
    QString name;
    std::optional<QString> siteAddress;
};

// One open planner, the controller of the page that shows it: the programme in memory, kept in step
// with its stored document. Every change goes through update(), which records an undo step (at most
// 50) and schedules one save per turn of the event loop; a save's merged copy comes back without
// disturbing the user's view; refreshes pick up other people's changes only while nothing local is
// pending and the user is not typing or looking at something over the planner. It writes through
// the storage and the records, and asks the screen (the host) for the rest.
class ProgrammePlannerSession : public QObject {
    Q_OBJECT

public:
    static constexpr int undoLimit = 50;

    ProgrammePlannerSession(PlannerSessionProject project, std::shared_ptr<PlannerStorage> storage,
                            PlannerRecords *records, PlannerHost *host, QObject *parent = nullptr);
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
    PlannerRecords *m_records;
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

} // namespace pellorin::planner
