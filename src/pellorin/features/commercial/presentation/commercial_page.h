#pragma once

#include "features/commercial/presentation/commercial_page_state.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "core/session/access_records.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
class PellorinButton;
} // namespace pellorin

namespace pellorin::commercial {

// The financial statement screen of one project ("/projects/:id/commercial"): the page frame with
// its header actions, and as body the project's loading or failure, the statement's loading or read
// failure, or the statement view over the page state's working copy. The frame is rebuilt only when
// the body changes kind; an edit updates the view and the Save button in place.
class CommercialPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        // The dashboard address to return to, shown as the frame's back link.
        std::optional<QString> returnPath;
    };
    // What the page reaches outside itself; a test puts its own in place. Empty members take the app's.
    struct Services {
        std::function<CommercialPagePorts(state::ProviderContainer &, const QString &routePath)> ports;
        // The financial statement dialog: none when cancelled.
        std::function<QCoro::Task<std::optional<FinancialStatementDialogResult>>(
            QWidget *, std::optional<ProjectFinancialStatement>)>
            statementDialog;
        // The QS comment that closes a pending variation as not required: none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, ProjectActionItem)> notRequiredDialog;
        // Asks before the latest saved version replaces the edits on this computer.
        std::function<QCoro::Task<bool>(QWidget *)> confirmReload;
        // Asks before a new review link ends the one shared before.
        std::function<QCoro::Task<bool>(QWidget *)> confirmNewReviewLink;
        // The line dialogs; none when cancelled (the estimate review: whether to copy it).
        std::function<QCoro::Task<std::optional<CommercialBreakdownResult>>(QWidget *, Project, CommercialLine,
                                                                            CommercialLineFileServices)>
            breakdownDialog;
        std::function<QCoro::Task<std::optional<VariationEvidenceResult>>(QWidget *, Project, CommercialLine,
                                                                          CommercialLineFileServices)>
            evidenceDialog;
        std::function<QCoro::Task<std::optional<QList<CommercialCvrAllocation>>>(QWidget *, CvrAllocationDialogInput)>
            cvrAllocationDialog;
        std::function<QCoro::Task<bool>(QWidget *, VariationResourceEstimate)> estimateDialog;
        std::function<QCoro::Task<std::optional<QString>>(QWidget *, ProjectActionItem)> resourceRequestDialog;
    };

    explicit CommercialPage(Options options, QWidget *parent = nullptr);
    CommercialPage(Options options, Services services, QWidget *parent = nullptr);
    ~CommercialPage() override;

    CommercialPageState *pageState() const { return m_state; }
    CommercialStatementView *statementView() const { return m_view; }

    // The page's commands that open a dialog first.
    QCoro::Task<> addFinancialStatement();
    QCoro::Task<> editFinancialStatement(ProjectFinancialStatement statement);
    QCoro::Task<> reloadLatest();
    QCoro::Task<> makeNewReviewLink();
    QCoro::Task<> markVariationNotRequired(ProjectActionItem record);
    QCoro::Task<> requestVariationResourceBreakdown(ProjectActionItem record);
    // A line's cost breakdown (either register), a variation's evidence and CVR allocations: the
    // dialog on a copy of the line, its result applied and saved at once. A line that is gone opens
    // nothing.
    QCoro::Task<> openBreakdown(CommercialSection section, qint64 lineId);
    QCoro::Task<> openVariationEvidence(CommercialSection section, qint64 lineId);
    QCoro::Task<> openCvrAllocations(qint64 lineId);
    // A variation's internal site estimate; copying it replaces the line's earlier copy in its
    // breakdown rows, then opens the breakdown to price them.
    QCoro::Task<> reviewInternalEstimate(CommercialSection section, qint64 lineId);

private:
    enum class Phase {
        projectLoading,
        projectFailed,
        accessLoading,
        accessRefused,
        statementLoading,
        statementFailed,
        statement
    };
    void attach(state::ProviderContainer &container);
    Phase phase() const;
    // Whether the member may read the document; none while that is not known yet.
    std::optional<bool> access() const;
    void startLoadWhenAllowed();
    void onStateChanged();
    void rebuild();
    void refreshInPlace();
    QWidget *shell(QWidget *body, Phase phase);
    QWidget *failurePanel(const QString &text);
    QWidget *accessPanel();
    QWidget *statementBody();
    QString routePath() const;

    Options m_options;
    Services m_services;
    QPointer<CommercialPageState> m_state;
    state::AsyncValue<Project> m_project;
    std::optional<Project> m_shownProject;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    QMap<QString, VariationResourceEstimate> m_estimates;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;
    state::AsyncValue<QList<ProjectAssignment>> m_assignments;
    bool m_loadStarted = false;
    std::optional<QString> m_unavailable; // why the document cannot be opened at all

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<PellorinButton> m_save;
    QPointer<QWidget> m_notice;
    QPointer<CommercialStatementView> m_view;
    std::optional<Phase> m_shownPhase;
    QString m_shownTitle;
};

} // namespace pellorin::commercial
