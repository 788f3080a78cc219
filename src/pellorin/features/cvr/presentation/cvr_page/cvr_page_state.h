#pragma once

#include "core/session/access_records.h"
#include "model/commercial/domain/financial_statements.h"
#include "features/cvr/presentation/cvr_page/cvr_derived_figures.h"
#include "features/cvr/presentation/cvr_page/cvr_page_ports.h"
#include "features/cvr/presentation/cvr_page/cvr_save_button.h"
#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::cvr {

namespace cvr_page_state {
inline const QString saveFailed = QStringLiteral("CVR could not be saved: ");
inline const QString changedElsewhere =
    QStringLiteral("The Financial Statement or CVR changed elsewhere. Save or reload before continuing.");
inline const QString updatedLive = QStringLiteral("CVR updated live.");
inline const QString periodAlreadyClosed = QStringLiteral("That reporting period has already been closed.");
inline const QString periodClosed = QStringLiteral(" closed. The next live CVR is ready.");
inline const QString closeFailed = QStringLiteral("CVR period could not be closed: ");
inline const QString allTradesPresent = QStringLiteral("The CVR already contains all available programme trades.");
inline const QString loadingProject = QStringLiteral("Opening the project CVR");
inline const QString checkingAccess = QStringLiteral("Checking commercial access");
inline const QString reconciling = QStringLiteral("Reconciling the live CVR");
inline const QString reconcilingDetail =
    QStringLiteral("Loading Financial Statement, programme and labour information.");
} // namespace cvr_page_state

namespace detail {
// The outcome of one save operation, which several callers may await.
class CvrSaveRun : public QObject {
    Q_OBJECT

public:
    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_succeeded; }
    void finish(bool succeeded);
    // Resumes once the run has finished (at once when it has); answers whether it stored everything.
    QCoro::Task<bool> finished();

Q_SIGNALS:
    void finishedNow();

private:
    bool m_finished = false;
    bool m_succeeded = false;
};
} // namespace detail

// What the page body is while it is not the loaded CVR.
enum class CvrPageBodyKind { projectLoading, projectError, memberLoading, accessDenied, loading, loadFailed, loaded };

// The frame around every body: its titles, path and header actions, in order.
struct CvrPageFrame {
    QString title;
    QString subtitle;
    QString currentPath;
    QString backRoute;
    // The header actions exist only with a project.
    bool hasActions = false;
    bool excelEnabled = false;
    bool duplicateEnabled = false;
    // "Duplicate CVR" is busy while the records to copy from load.
    bool duplicateBusy = false;
    CvrSaveButton saveButton;
};

// A summary panel of the live period: its lines and the commands its row offers (a command is
// empty where the panel must not offer it).
struct CvrSectionPanelModel {
    CvrSectionDefinition section;
    QStringList lineIds;
    std::function<void()> moveUp;
    std::function<void()> moveDown;
    std::function<void()> rename;
    std::function<void()> remove;
    std::function<void()> transfers;
    std::function<void()> addLine;
    std::function<void()> checkProgrammeTrades;
    std::function<void()> copyPreviousPrelims;
};

// The loaded page body, top to bottom: the blocks in order and what each is given. It holds no
// state of its own; the views render it and call back into the page state.
struct CvrLoadedBody {
    enum class Block {
        hero,
        metrics,
        marginTarget,
        risksAndOpportunities,
        costSummary,
        summariesHeading,
        sectionPanels,
        columnGuide,
        closedBanner,
        closedReview
    };
    QList<Block> blocks;
    QList<ProjectFinancialStatement> statements;
    QString statementId;
    bool open = false;
    QList<CvrMetric> metrics;
    // The proposed margin field starts afresh whenever this key changes.
    QString proposedMarginKey;
    QString proposedMarginText;
    QString forecastMarginText; // "Forecast margin: 12.3%"
    CvrMarginGap marginGap;
    // "Transfers" and the cost summary's transfers and contra-charges need two lines.
    bool transfersEnabled = false;
    QList<CvrSectionPanelModel> sections;
};

// The state of the CVR page of one project: the access check, the first load, the working record
// (one CVR period of one statement, changed in place by every editing path, which then calls
// changed()), the debounced save that repeats while edits arrive, the live watch of the commercial
// document and the period, summary and line operations. Views keep no working copy of the record:
// each stateChanged() is one whole refresh, with the derived figures already worked out (the
// commercial document's part of them read once per document delivered).
class CvrPageState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{900};

    struct Options {
        QString projectId;
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        // Where the last save of a page that has gone reports its failure (the text to show): the
        // page is no longer there to say it. Also written to the debug log.
        std::function<void(const QString &message)> reportFinalFailure;
    };

    CvrPageState(Options options, CvrPageStore store, CvrPageDialogs dialogs, std::unique_ptr<async::SaveTimer> timer,
                 QObject *parent = nullptr);
    ~CvrPageState() override;

    const QString &projectId() const { return m_options.projectId; }

    // The watched values the access check reads; the first load starts once both allow it.
    void setProject(const state::AsyncValue<Project> &project);
    void setMember(const state::AsyncValue<std::optional<WorkspaceMember>> &member);

    CvrPageBodyKind bodyKind() const;
    // The project's or the load's error text for the error bodies.
    QString errorText() const;
    // A first load that failed outright runs again.
    void retryLoad();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    int revision() const { return m_revision; }
    bool risksExpanded() const { return m_risksExpanded; }
    bool costSummaryExpanded() const { return m_costSummaryExpanded; }
    const std::optional<CvrProjectPayload> &payload() const { return m_payload; }
    CvrRecord *record() { return m_record ? &*m_record : nullptr; }
    const CvrRecord *record() const { return m_record ? &*m_record : nullptr; }
    const std::optional<QString> &statementId() const { return m_statementId; }
    const std::optional<CvrDerivedFigures> &figures() const { return m_figures; }
    CvrSaveButton saveButton() const;
    CvrPageFrame frame() const;
    CvrLoadedBody loadedBody();

    // Every editing path changes the working record in place, then calls this: a closed record is
    // left alone; otherwise the edit counter rises and a save follows 900 ms after the last change.
    void changed();
    // Saves now, or joins the save in flight; answers whether the working record was stored.
    QCoro::Task<bool> save();

    // Records of the working record's statement for the period picker: open first, then by period
    // ending, latest first; the working record stands for the live period.
    QList<CvrRecord> periodRecordsForSelectedStatement() const;

    QCoro::Task<> selectStatement(QString statementId);
    QCoro::Task<> selectPeriod(QString periodKey);
    QCoro::Task<> pickPeriod();
    QCoro::Task<> closeCurrentPeriod();

    void toggleRisks();
    void toggleCostSummary();
    void setProposedMarginText(const QString &text);
    void renameLine(const QString &lineId, const QString &description);
    // Asks for a new entry of `initialType` (no `entryId`) or for the changes to that entry; an answer
    // is appended, or rewritten in place keeping the entry's id and place. A cancel changes nothing.
    QCoro::Task<> editRiskOpportunity(std::optional<QString> entryId, CvrRiskOpportunityType initialType);
    void removeRiskOpportunity(const QString &entryId);
    // "What would you like to transfer?", then the register or a new posting.
    QCoro::Task<> showTransfersMenu();
    // A new posting (no `entryId`, and only with two lines) or the amendment of that entry; a posting
    // the model refuses changes nothing and says why.
    QCoro::Task<> postTransfer(CvrPostingKind kind, std::optional<QString> entryId);
    // The register of postings; an entry chosen there to amend opens its posting dialog.
    QCoro::Task<> showTransferRegister();
    // A line's client variations, budget adjustments or costs; each edit made there is recorded.
    QCoro::Task<> showLineHistory(CvrLineHistory which, QString lineId);
    void agreeContraCharge(const QString &chargeId);
    void refreshProgrammeTrades();
    // The line's automatic accrual and forecast from the page's programme (after a history edit).
    void refreshSuggestedAccrual(const QString &lineId);
    // The first visit's set-up: copy another project's structure, or store the default record now.
    QCoro::Task<> showInitialSetup();
    // Offers the open records of the member's other projects and copies the one chosen: with
    // `prelimsOnly` its preliminaries heading and manual lines into the working record, else its
    // whole structure as the new live record of the statement (also while a closed period is shown).
    // Costs and postings are never copied.
    QCoro::Task<> duplicate(bool prelimsOnly);
    bool isFindingCopies() const { return m_findingCopies; }
    // Stores an open period first, then offers the workbook of the period on screen to save.
    QCoro::Task<> downloadExcel();
    QCoro::Task<> addSection();
    QCoro::Task<> renameSection(QString sectionId);
    void moveSection(const QString &sectionId, int delta);
    QCoro::Task<> removeSection(QString sectionId);
    void addLine(const QString &sectionId);
    QCoro::Task<> removeLine(QString lineId);

    // The page is going: no timer, no watch and no further refresh; unsaved edits of an open record
    // go to one last save after the one in flight, which outlives the page.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void stateChanged();
    // A transient message (shown for 4 seconds).
    void messageShown(const QString &message);
    // No open record of the statement is stored: the first-visit set-up is offered, once per visit.
    void initialSetupRequested();

private:
    bool accessAllowsLoad() const;
    void maybeStartLoad();
    QCoro::Task<> ensureLoaded();
    void watchRemoteStatement();
    QCoro::Task<> onRemoteChange(std::optional<QString> revision);
    QCoro::Task<> performSave(std::shared_ptr<detail::CvrSaveRun> run);
    void refresh();
    std::optional<CvrRecord> openRecordOf(const CvrProjectPayload &payload, const QString &statementId) const;
    void syncFully(CvrRecord &record, const QString &statementId, const StoredCommercialDocument &document) const;
    StoredCommercialDocument document() const;
    void setPayload(CvrProjectPayload payload);

    Options m_options;
    CvrPageStore m_store;
    CvrPageDialogs m_dialogs;
    std::unique_ptr<async::SaveTimer> m_timer;

    state::AsyncValue<Project> m_project;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;

    std::optional<CvrProjectPayload> m_payload;
    std::optional<CvrRecord> m_record;
    std::optional<QString> m_programmeStateJson;
    // Read once from the programme state, which the page loads once.
    QMap<QString, double> m_progressByTrade;
    std::optional<ProjectLabourModel> m_labourModel;
    std::optional<QString> m_statementId;
    std::optional<CvrDocumentFigures> m_documentFigures; // of m_payload's document
    std::optional<CvrDerivedFigures> m_figures;
    std::optional<QString> m_loadError;
    bool m_loading = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_risksExpanded = false;
    bool m_costSummaryExpanded = false;
    bool m_setupPrompted = false;
    bool m_findingCopies = false;
    bool m_disposed = false;
    int m_revision = 0;
    std::shared_ptr<detail::CvrSaveRun> m_saveRun;
    std::unique_ptr<CommercialRowsFeed> m_remoteSubscription;
    bool m_watching = false;
    bool m_remoteDelivered = false; // the feed has delivered once
};

} // namespace pellorin::cvr
