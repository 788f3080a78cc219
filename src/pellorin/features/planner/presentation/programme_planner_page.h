#pragma once

#include "core/ports/port.h"
#include "core/theme/gantt_palette.h"
#include "features/planner/domain/planner_commands.h"
#include "features/planner/domain/planner_view.h"
#include "features/planner/presentation/planner_session.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin::planner {

class PlannerGanttPanel;
class PlannerStatusStrip;
class PlannerToolbar;
class PlannerTradePanel;
class SiteFocusPanel;

// What the print preview hands to the programme print sheet.
struct ProgrammePrintRequest {
    Project project; // as the title block should show it
    QList<ProgrammeTask> tasks;
    int workingWeekDays = 5;
    bool workBankHolidays = false;
    QList<QDate> extraWorkingDates;
    QList<NonWorkingPeriod> nonWorkingPeriods;
    QString revision;
    QString contentLabel;
};

// The programme print sheet and PDF, which live outside the planner.
class ProgrammePrintService {
public:
    virtual ~ProgrammePrintService() = default;
    virtual QCoro::Task<> showPrintOptions(QWidget *context, ProgrammePrintRequest request) = 0;
};
// The app's print sheet (the report options feature's, bound in the composition root).
inline const Port<std::shared_ptr<ProgrammePrintService>> programmePrintServicePort =
    declarePort<std::shared_ptr<ProgrammePrintService>>("programmePrintServicePort");

// The programme tasks the printed programme shows: the filtered rows with section roll-ups, collapsed
// sections' rows included.
QList<ProgrammeTask> programmeTasksForPdf(const PlannerProgramme &programme, const QString &projectId,
                                          const QDate &today);
// The project as the printed title block shows it: the planner's name and address over the record.
Project previewProjectFrom(const Project &project, const QString &projectName, const QString &projectAddress);

// What the planner page is opened with.
struct ProgrammePlannerInputs {
    Project project;
    QList<ProgrammeTask> programmeTasks;
    std::optional<QString> sourceStateJson;
    bool blankProgramme = false;
    bool loadSavedProgramme = false;
    bool fromExistingProgramme = false;
    bool hasImportedDraft = false;
    std::optional<QString> backLocation;
    std::optional<QString> backLabel;
    std::function<void()> onBack;
};

// What the page reaches outside itself; the route page fills it from the app, tests with fakes.
struct ProgrammePlannerServices {
    std::shared_ptr<PlannerStorage> storage;
    std::function<QCoro::Task<>(QString projectId, QDate start, QDate finish)> updateProjectDates;
    std::function<QCoro::Task<std::optional<QString>>()> activeWorkspaceId;
    std::function<QCoro::Task<Project>(QString projectId)> latestProject;
    std::function<void(QString location)> navigate;
    std::function<void(QString projectId)> clearImportDraft;
    std::shared_ptr<ProgrammePrintService> print;
    // The tender lookup and update; the app's port when not set.
    std::optional<ProgrammeTenderDates> tenderDates;
    // The planner's "today"; the clock's date when not set.
    std::function<QDate()> today;
};

// The desktop Gantt programme builder of one project: status strip, toolbar, the optional site focus
// and trade key panels, and the Gantt panel with the row grid beside the chart. It owns the planner
// session and the view switches that are not stored; every stored change goes through the session,
// one undo step each. It is the session's host (what the screen answers) and, over its services, the
// records the session writes.
class ProgrammePlannerPage : public QWidget, public PlannerHost, public PlannerRecords {
    Q_OBJECT

public:
    ProgrammePlannerPage(ProgrammePlannerInputs inputs, ProgrammePlannerServices services, QWidget *parent = nullptr);
    ~ProgrammePlannerPage() override;

    ProgrammePlannerSession &session() { return *m_session; }
    const PlannerProgramme &programme() const { return m_session->programme(); }
    const ProgrammePlannerInputs &inputs() const { return m_inputs; }
    QDate today() const;
    QString projectId() const { return m_inputs.project.id; }

    // View switches (not stored).
    // Until the user shows or hides them, the tools are shown in a wide window and folded into one bar
    // in a small one, whose first screen is the grid and the chart's.
    bool showTools() const { return m_showTools.value_or(!isNarrow()); }
    // Until the user opens or closes them, the programme settings show in a wide ribbon only: a small
    // window keeps its first screen for the grid and the chart.
    bool showProgrammeSettings() const;
    bool showTradeKey() const { return m_showTradeKey; }
    bool dependencyLinking() const { return m_dependencyLinking; }
    std::optional<DependencyLinkPoint> pendingLinkPoint() const { return m_pendingLinkPoint; }
    quint32 newTradeColor() const { return m_newTradeColor; }
    BarPattern newTradePattern() const { return m_newTradePattern; }
    void setShowTools(bool shown);
    void setShowProgrammeSettings(bool shown);
    void setShowTradeKey(bool shown);
    void setNewTradeStyle(quint32 color, BarPattern pattern);
    void openTradeKey();

    // Rows the grid and chart list, and the whole programme's figures.
    QList<PlannerItem> visibleItems() const;
    std::optional<qint64> selectedItemId() const { return m_session->selectedRowId(); }
    int plannedProgressOf(const PlannerItem &row) const;
    double dayWidth() const;

    // Commands of the toolbar, grid and chart. Each stored change is one undo step.
    void change(const std::function<void(PlannerProgramme &, std::optional<qint64> &)> &edit);
    QCoro::Task<> updateTask(PlannerItem row);
    void addTask();
    void addSection();
    void addTaskBelow(qint64 anchorId);
    void deleteRow(qint64 rowId);
    void moveRowBy(qint64 rowId, int delta);
    QCoro::Task<> moveTaskDays(qint64 rowId, int days);
    void selectItem(qint64 rowId);
    void selectSummary(std::optional<qint64> sectionId);
    void toggleSummaryCollapsed(qint64 sectionId);
    void setStartDate(qint64 rowId, const QDate &picked);
    void setFinishDate(qint64 rowId, const QDate &picked);
    void setDuration(qint64 rowId, int days);
    void setWorkingWeekDays(int days);
    void setWorkBankHolidays(bool worked);
    void toggleExtraWorkingDate(const QDate &date);
    QCoro::Task<> manageNonWorkingDays();
    QCoro::Task<> manageExtraWorkingDates();
    QCoro::Task<> restartProgramme();
    QCoro::Task<> showPrintPreview();
    QCoro::Task<> chooseStartOnSiteAnchor();
    void undo();

    // Links.
    void startDependencyLinking(qint64 rowId);
    void cancelDependencyLinking();
    QCoro::Task<> selectDependencyLinkPoint(DependencyLinkPoint point);
    QCoro::Task<> editDependencies(qint64 rowId);
    QCoro::Task<> splitTask(qint64 rowId);

    // Trades.
    void addTrade(const QString &name);
    void updateTrade(const QString &oldName, const TradeEdit &edit);
    QCoro::Task<> chooseTradeKeySaveScope();
    QCoro::Task<> loadStandardTradeTemplate();

    // Messages shown, oldest first (the last few), for those who check what the page said.
    QStringList shownMessages() const { return m_messages; }

    PlannerToolbar *toolbar() const { return m_toolbar; }
    PlannerGanttPanel *ganttPanel() const { return m_gantt; }
    PlannerTradePanel *tradePanel() const { return m_tradePanel; }
    PlannerStatusStrip *statusStrip() const { return m_statusStrip; }
    bool isShowingLoadingPanel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the page above the chart, top to bottom.
    QList<QWidget *> aboveChart() const;

public:
    // PlannerHost.
    void programmeChanged() override;
    void showMessage(const QString &text) override;
    bool isTextFieldFocused() const override;
    bool isRouteCurrent() const override;
    void navigate(const QString &location) override;
    void offerAnchorChooser() override;
    QCoro::Task<std::optional<ProgrammeMovement>> askMovementReason(PlannerItem stored, PlannerItem edited) override;
    // PlannerRecords.
    QCoro::Task<> updateProjectProgrammeDates(QString projectId, QDate start, QDate finish) override;
    QCoro::Task<std::optional<QString>> findTenderIdForProject(QString projectId) override;
    QCoro::Task<> updateTenderDates(QString tenderId, QDate proposedStart, QDate proposedHandover) override;
    QCoro::Task<std::optional<QString>> activeWorkspaceId() override;
    QCoro::Task<> clearImportDraft(QString projectId) override;

Q_SIGNALS:
    // After every re-render of the page.
    void rendered();

private:
    void render();
    void scheduleRender();
    ProgrammeTenderDates tenderDates() const;
    QWidget *frame(QWidget *body, bool scrollable = true);
    QWidget *loadingBody();
    QWidget *collapsedToolsBar();

    ProgrammePlannerInputs m_inputs;
    ProgrammePlannerServices m_services;
    std::unique_ptr<ProgrammePlannerSession> m_session;
    std::optional<bool> m_showTools; // unset: follows the window's width
    bool m_narrow = false;           // the page's visible width is under the ribbon's compact width
    bool isNarrow() const { return m_narrow; }
    std::optional<bool> m_showProgrammeSettings; // unset: follows the ribbon's width
    bool m_showTradeKey = false;
    bool m_dependencyLinking = false;
    std::optional<DependencyLinkPoint> m_pendingLinkPoint;
    quint32 m_newTradeColor = ganttpalette::accent;
    BarPattern m_newTradePattern = BarPattern::solid;
    bool m_renderQueued = false;
    bool m_anchorChooserOffered = false;
    QStringList m_messages;

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_frame;
    bool m_frameIsLoading = false;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_scrollViewport;
    PlannerStatusStrip *m_statusStrip = nullptr;
    PlannerToolbar *m_toolbar = nullptr;
    QWidget *m_toolsBar = nullptr;
    SiteFocusPanel *m_siteFocus = nullptr;
    PlannerTradePanel *m_tradePanel = nullptr;
    PlannerGanttPanel *m_gantt = nullptr;
};

} // namespace pellorin::planner
