#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/preconstruction_programme.h"
#include "core/session/workspace.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace pellorin {
class DesktopPortalShell;
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::preconstruction {

class EstimatorWorkloadTable;
class ProgrammeSummaryTiles;
class ProgrammeTableView;
// The company's live tenders on a ten-week timeline ("/pre-construction/master-programme"): the
// pipeline figures, each estimator's weekly load, and one card and bar per tender, with the add,
// edit, archive and PDF actions. The search narrows only the cards.
class PreconstructionMasterProgrammePage : public QWidget {
    Q_OBJECT

public:
    explicit PreconstructionMasterProgrammePage(QWidget *parent = nullptr);

    // The page's actions; none throws, each ends in a message.
    QCoro::Task<> addTender(QString workspaceId);
    QCoro::Task<> editRow(QList<WorkspaceMember> members, PreconstructionProgrammeRow row, QString workspaceId);
    QCoro::Task<> archiveTender(PreconstructionProgrammeRow row, QString workspaceId);
    QCoro::Task<> previewPdf(QString workspaceId);

    QDateTime windowStart() const { return m_windowStart; }
    void setWindowStart(const QDateTime &start);
    void moveWindow(int weeks);
    QCoro::Task<> chooseWindowStart();

    // What the page shows (tests).
    DesktopPortalShell *shell() const { return m_shell; }
    PellorinButton *addButton() const { return m_add; }
    PellorinButton *teamAccessButton() const { return m_teamAccess; }
    PellorinButton *pdfButton() const { return m_pdf; }
    PellorinButton *refreshButton() const { return m_refresh; }
    PellorinButton *fromButton() const { return m_from; }
    QLineEdit *searchField() const { return m_search; }
    ProgrammeSummaryTiles *summary() const { return m_summary; }
    EstimatorWorkloadTable *workload() const { return m_workload; }
    ProgrammeTableView *table() const { return m_table; }
    // The notice shown when no row matches; null while hidden.
    QLabel *emptyNotice() const;
    QLabel *failureNotice() const { return m_failure; }
    bool showsLoading() const;
    bool isBuildingPdf() const { return m_busy; }

private:
    void attach(state::ProviderContainer &container);
    void followWorkspace();
    void render();
    void renderContent();
    std::optional<QString> workspaceId() const;
    QList<PreconstructionProgrammeRow> allRows() const;
    QList<WorkspaceMember> members() const;
    void refresh();
    void setBusy(bool busy);
    void showMessage(const QString &text);
    // Invalidates the rows and the tender lists, then waits for the rows (a failure reaches the caller).
    QCoro::Task<> reload(QString workspaceId);

    state::ProviderContainer *m_container = nullptr;
    state::AsyncValue<std::optional<Workspace>> m_workspace;
    state::AsyncValue<QList<PreconstructionProgrammeRow>> m_rows;
    state::AsyncValue<QList<WorkspaceMember>> m_members;
    std::optional<QString> m_followed;
    state::Subscription m_rowsSubscription;
    state::Subscription m_membersSubscription;

    QDateTime m_windowStart;
    QString m_searchText;
    bool m_busy = false;

    DesktopPortalShell *m_shell = nullptr;
    PellorinButton *m_add = nullptr;
    PellorinButton *m_teamAccess = nullptr;
    PellorinButton *m_pdf = nullptr;
    PellorinButton *m_refresh = nullptr;
    PellorinButton *m_from = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_failure = nullptr;
    QWidget *m_content = nullptr;
    ProgrammeSummaryTiles *m_summary = nullptr;
    EstimatorWorkloadTable *m_workload = nullptr;
    QScrollArea *m_workloadScroll = nullptr;
    ProgrammeTableView *m_table = nullptr;
    QWidget *m_tablePanel = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QWidget *m_failurePanel = nullptr;
};

} // namespace pellorin::preconstruction
