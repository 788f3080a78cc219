#pragma once

#include "features/commercial/domain/commercial_document.h"
#include "features/report_log/data/report_export_log.h"
#include "features/projects/domain/project.h"
#include "features/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

class CommercialStatementStorage;
class CommercialRowsFeed;
class CommercialDraftWriter;

// The pause before a save; a test puts a manual clock in its place.
class CommercialSaveTimer {
public:
    virtual ~CommercialSaveTimer() = default;
    // Replaces any pending start.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};
std::unique_ptr<CommercialSaveTimer> makeCommercialSaveTimer();

namespace commercial_page_messages {
inline const QString saveFailed = QStringLiteral("Financial Statement could not be saved: ");
// Put before the storage's refusals, which are state errors.
inline const QString badState = QStringLiteral("Bad state: ");
inline const QString draftUnreadable =
    QStringLiteral("The unsaved Financial Statement draft on this computer could not be read, so the latest saved "
                   "version was opened.");
} // namespace commercial_page_messages

// What the statement page's state reaches outside itself. The composition binds the real ones;
// tests bind fakes.
struct CommercialPagePorts {
    std::shared_ptr<CommercialStatementStorage> storage;
    // Writes the project's current valuation (none clears it); fails after its own time limit.
    std::function<QCoro::Task<>(QString projectId, std::optional<double> value)> updateCurrentValuation;
    // The workspace's stored title defaults as JSON text, or none.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> workspaceId)> loadDefaultsJson;
    // After a save: every screen re-reads the project and its current valuation.
    std::function<void(const QString &projectId)> projectChanged;
    // The page's route is the current one and no dialog is open above it.
    std::function<bool()> isTopmost;
    // The keyboard focus is in an editable text field.
    std::function<bool()> userIsTyping;
    std::unique_ptr<CommercialSaveTimer> timer;
    // Writes a changed project record (a write queued while offline counts as written).
    std::function<QCoro::Task<>(ProjectActionItem record)> updateRecord;
    // After a record write: the project's records are read again.
    std::function<void(const QString &projectId)> recordsChanged;
    // Shows a built PDF in the preview with print and save; returns when it has closed.
    std::function<QCoro::Task<>(QByteArray bytes, QString name)> previewPdf;
    // Records an issued PDF in the project's report export log.
    std::function<QCoro::Task<>(PdfReportExport pdf)> recordPdfExport;
};

// The two registers of a statement: the allowances (provisional sums) and the change control
// register (variations). A line is addressed by its register and its id.
enum class CommercialSection { provisionalSums, variations };
// The row key text of a register: "provisionalSums" or "variations".
QString commercialSectionName(CommercialSection section);

// What the financial statement dialog answers: the deletion of the statement it was opened on, or
// the new or edited statement.
struct FinancialStatementDialogResult {
    bool deleted = false;
    std::optional<ProjectFinancialStatement> statement;
};

namespace detail {
// One save to the backend while it runs; a final save on closing waits for it and takes the
// revision it answered.
class CommercialSaveFlight : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    const std::optional<QString> &revision() const { return m_revision; }
    // Set when the page closed with edits beyond this save: the final save clears the draft.
    bool finalSaveQueued = false;
    void finish(std::optional<QString> revision);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::optional<QString> m_revision;
};
} // namespace detail

// The financial statement screen's state: the working copy of the project's commercial document,
// where it came from (a local draft wins over the device's copy, which wins over the server's),
// the realtime follow while the copy is clean, and the saving: every edit writes the whole
// document as the draft at once and saves it 650 ms after the last edit, one save at a time.
//
// The page owns it, calls the editing commands, rebuilds on `changed` and shows
// `transientMessage`. Closing with unsaved edits saves them once more after the save in flight,
// with the revision that save answered, even after the page is gone.
class CommercialPageState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{650};

    explicit CommercialPageState(CommercialPagePorts ports, QObject *parent = nullptr);
    ~CommercialPageState() override;

    // The working copy; commands edit it in place and then call scheduleSave().
    CommercialDocument &statement() { return m_statement; }
    const CommercialDocument &statement() const { return m_statement; }
    const std::optional<Project> &project() const { return m_project; }
    const std::optional<QString> &selectedStatementId() const { return m_selectedStatementId; }
    void setSelectedStatementId(std::optional<QString> id);

    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    bool hasUnsavedChanges() const { return m_saving || !m_saved; }
    // A save was refused because the stored document changed; reloadLatest() recovers.
    bool isChangedElsewhere() const { return m_changedElsewhere; }
    // The stored document the server gave cannot be read; shown instead of a document that could
    // never be saved. Saving is off meanwhile.
    const std::optional<QString> &readFailure() const { return m_readFailure; }

    // Loads the project's document (foreground: once per project; background: only while a
    // refresh is allowed). `remoteSource` is a text the realtime feed delivered.
    QCoro::Task<> ensureLoaded(Project project, bool background = false,
                               std::optional<QString> remoteSource = std::nullopt);
    // Clean, not saving, the user not typing and the page topmost.
    bool canRefreshStatement() const;
    // After an edit: the copy is unsaved, the draft is written at once and the save restarts its pause.
    void scheduleSave();
    // Saves now; answers whether the document was stored. Returns at once (false) while a save runs.
    QCoro::Task<bool> saveNow();
    // Drops the draft and the edits and opens the server's latest document.
    QCoro::Task<> reloadLatest();
    // The page is going: no more updates; unsaved edits go to one last save.
    void close();
    bool isClosed() const { return m_closed; }
    // Drafts handed to the writer and not yet stored.
    int pendingDraftWrites() const;

    // Editing commands of the statement view. Each changes the working copy in place and schedules
    // the save; a command that finds no line changes nothing but still schedules, except a valuation
    // entry change that finds no entry.
    //
    // A blank line in the shown statement (the selected one, else the first), numbered by the count
    // of that statement's lines in the register plus one.
    void addLine(CommercialSection section);
    // Applies `change` to the first line with that id and stamps its contractor update time.
    void updateLine(CommercialSection section, qint64 lineId, const std::function<void(CommercialLine &)> &change);
    void deleteLine(CommercialSection section, qint64 lineId);
    // A non-blank reply (trimmed) goes to the line's journal and empties its comments.
    void submitContractorReply(CommercialSection section, qint64 lineId, const QString &text);
    void changeVatRate(const QString &text);
    // Appends the next numbered valuation to the shown statement (else "project-statement").
    void addValuationEntry();
    void updateValuationEntry(qint64 entryId, const std::function<void(CommercialValuationEntry &)> &change);
    void removeValuationEntry(qint64 entryId);
    // A statement the dialog made: appended and selected.
    void addFinancialStatement(const ProjectFinancialStatement &statement);
    // The dialog's answer for `statementId`: deletion takes the statement's lines and entries with it
    // (the selection moves to the first remaining statement); an edit replaces the statement.
    void applyFinancialStatementResult(const QString &statementId, const FinancialStatementDialogResult &result);
    // A pending variation record becomes a line of its tagged statement (else the shown one), numbered
    // by that statement's variation count plus one; the copy is saved, then the record is linked to
    // "Variation item <n>". A failing link write is reported and the line stays.
    QCoro::Task<> addVariationFromAction(ProjectActionItem record);
    // Closes a pending variation record as not required with the QS comment (the project's QS, else
    // its manager, answers); the document is not touched.
    QCoro::Task<> markVariationNotRequired(ProjectActionItem record, QString comment);
    // The working copy narrowed to the selected financial statement, for outputs.
    CommercialDocument statementForSelectedFinancialStatement() const;

    // Outputs. Each saves first (a failed save reports itself and the output goes on with the copy
    // as shown) and reports its own failure as "Export failed: " and the error.
    //
    // "PDF report": the selected statement's PDF in the preview, then recorded in the export log.
    QCoro::Task<> previewPdf();
    // "Commercial links sent": the register of the whole document's review links in the preview,
    // then recorded, its period running from the earliest link to now.
    QCoro::Task<> previewIssueLog();

Q_SIGNALS:
    void changed();
    void transientMessage(const QString &text);

private:
    QCoro::Task<ProgrammeTitleDefaults> loadCommercialDefaults();
    void showExportError(const std::exception &error);
    struct Source {
        std::optional<QString> text;
        std::optional<CommercialDocument> document;
        std::optional<QJsonObject> map;
    };
    void apply(const Project &project, const Source &source, bool fromDraft);
    void watchRemoteStatement(const Project &project);
    void onRemoteText(const Project &project, const QString &text);
    void registerWithBackgroundSync(const Project &project);
    void discardPendingDrafts();
    QList<CommercialLine> &lines(CommercialSection section);
    static QCoro::Task<> backgroundRefresh(QPointer<CommercialPageState> state, Project project);
    static QCoro::Task<> finalSave(std::shared_ptr<CommercialStatementStorage> storage,
                                   std::function<QCoro::Task<>(QString, std::optional<double>)> updateCurrentValuation,
                                   std::function<void(const QString &)> projectChanged, QString projectId, QString text,
                                   std::optional<double> valuation,
                                   std::shared_ptr<detail::CommercialSaveFlight> flight);

    CommercialPagePorts m_ports;
    CommercialDocument m_statement = CommercialDocument::blank();
    std::optional<Project> m_project;
    std::optional<QString> m_loadedProjectId;
    std::optional<QString> m_selectedStatementId;
    std::optional<QByteArray> m_lastLoadedJson;
    std::optional<QString> m_readFailure;
    std::unique_ptr<CommercialRowsFeed> m_feed;
    CommercialDraftWriter *m_draftWriter = nullptr; // a child, made with the first edit
    std::shared_ptr<detail::CommercialSaveFlight> m_flight;
    std::optional<QByteArray> m_flightJson; // what the save in flight stores, once it knows
    quint64 m_edits = 0;                    // edits scheduled so far; a save compares the count it started from
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_changedElsewhere = false;
    bool m_closed = false;
};

} // namespace pellorin
