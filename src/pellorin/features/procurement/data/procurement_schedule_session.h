#pragma once

#include "async/save_timer.h"
#include "model/commercial/domain/procurement_cvr.h"
#include "model/commercial/domain/procurement_schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
class CommercialStatementStorage;
class ProgrammeStateStorage;
} // namespace pellorin

namespace pellorin::procurement {

// The reads and the write the schedule needs: the project's commercial document and programme
// state, cached and from the server, and the guarded save of the document (answering the new
// revision).
struct ProcurementScheduleStore {
    std::function<std::optional<QString>(const QString &projectId)> readCachedDocument;
    std::function<std::optional<QString>(const QString &projectId)> readCachedProgramme;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadDocument;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadProgramme;
    std::function<QCoro::Task<QString>(QString projectId, QString text)> saveDocument;
};

ProcurementScheduleStore procurementScheduleStore(std::shared_ptr<CommercialStatementStorage> commercial,
                                                  std::shared_ptr<ProgrammeStateStorage> programme);

namespace procurement_schedule_session {
inline const QString saveFailed = QStringLiteral("Procurement schedule could not be saved: ");
inline const QString finalSaveFailed = QStringLiteral("Procurement schedule changes could not be saved: ");
} // namespace procurement_schedule_session

// What a deleted row needs to come back: the row as it was and whether its package was hidden.
struct ProcurementDeletion {
    ProcurementScheduleRow row;
    QString tradeKey;
    bool hidPackage = false;
    QString message;
};

namespace detail {
// The answer of a read or save that several waiters may await: a text (none for a missing
// document) or a failure message.
class ProcurementPendingText : public QObject {
    Q_OBJECT

public:
    bool isSettled() const { return m_settled; }
    bool succeeded() const { return m_settled && !m_failure; }
    const std::optional<QString> &value() const { return m_value; }
    const std::optional<QString> &failure() const { return m_failure; }
    void settle(std::optional<QString> value);
    void fail(QString message);
    // Resumes once the answer is in (at once when it is already).
    QCoro::Task<> settled();

Q_SIGNALS:
    void settledNow();

private:
    bool m_settled = false;
    std::optional<QString> m_value;
    std::optional<QString> m_failure;
};
} // namespace detail

// The procurement schedule of one project while its page is open and until its last save ends:
// the sources read at the start (cache first, then the server), the rows being edited, and the
// save protocol. Edits are saved 800 ms after the last one; rows the sources add to what is stored
// (a new programme trade, a tender's defaults) are saved at once when the sources are final. One
// save runs at a time, a request made meanwhile runs as soon as it ends; a save that saw an edit
// does not replace the rows on screen. Closing hands unsaved edits to a last save that outlives
// the page.
//
// Create it with create(); the page holds it and calls close() when it goes.
class ProcurementScheduleSession : public QObject, public std::enable_shared_from_this<ProcurementScheduleSession> {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{800};

    struct Options {
        QString projectId;
        std::optional<QString> tenderId;
        std::optional<QDateTime> returnAt;
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        // Where a failed save on close is reported, the page being gone by then.
        std::function<void(const QString &)> reportFinalFailure;
    };

    static std::shared_ptr<ProcurementScheduleSession> create(Options options, ProcurementScheduleStore store,
                                                              std::unique_ptr<async::SaveTimer> timer);
    ~ProcurementScheduleSession() override;

    const QString &projectId() const { return m_options.projectId; }
    bool isTender() const;
    std::optional<QDateTime> returnAt() const { return m_options.returnAt; }
    QDate today() const { return m_options.today(); }

    // Reads the caches and starts both server reads; once per session.
    void start();
    // Applies the first sources (the cached texts where there were any, else the server's), then
    // the server's when they differ and nothing changed meanwhile, and then saves the rows they
    // added to the stored schedule. Once per session.
    QCoro::Task<> ensureLoaded();

    bool isLoading() const { return m_loading; }
    // Raised each time loaded sources replace the rows, so a view rebuilds its fields.
    int sourcesGeneration() const { return m_sourcesGeneration; }
    bool sourcesApplied() const { return m_applied; }
    // Why the stored schedule could not be read; the page shows it in place of the table.
    const std::optional<QString> &loadFailure() const { return m_loadFailure; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    bool canSave() const { return m_applied && !m_saving; }
    // "Saving", "Saved" or "Save".
    QString saveLabel() const;

    const StoredCommercialDocument &document() const { return m_document; }
    const QList<ProcurementScheduleRow> &rows() const { return m_rows; }
    ProcurementScheduleRow *row(const QString &id);
    const QSet<QString> &excludedTrades() const { return m_excluded; }
    const ProcurementTradeStarts &programmeTradeStarts() const { return m_starts; }
    QSet<QString> programmeTradeKeys() const;
    std::optional<QDate> programmeStartOf(const QString &trade) const;
    // The quote deadline of a new row: the tender's return day, none outside a tender.
    std::optional<QDate> tenderQuoteDue() const;

    // Every edit: raises the edit revision and schedules a save.
    void changed();
    // Saves at once (the Save button); a save asked for during another runs after it.
    void save();

    // The new document and rows a save writes: the rows reconciled, the excluded trades sorted and
    // the placed orders applied to the open CVR periods.
    struct Snapshot {
        StoredCommercialDocument document;
        QList<ProcurementScheduleRow> rows;
    };
    Snapshot buildSaveSnapshot() const;

    // Package actions; each ends with changed().
    void addSupplier(const QString &trade);
    ProcurementDeletion deleteSupplier(const QString &rowId);
    void undoDeletion(const ProcurementDeletion &deletion);
    void addCustomPackage(const QString &name);
    void restorePackage(const QString &tradeKey);
    // Any status but order placed (which goes through placeOrder).
    void changeStatus(const QString &rowId, ProcurementQuoteStatus status);
    void placeOrder(const QString &rowId, const ProcurementCvrDestination &destination);

    // The page is going: no further screen updates; unsaved edits go to a last save.
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void stateChanged();
    // A failed save ("Procurement schedule could not be saved: " and the reason) or a stored
    // schedule that cannot be read.
    void failureReported(const QString &message);

private:
    ProcurementScheduleSession(Options options, ProcurementScheduleStore store,
                               std::unique_ptr<async::SaveTimer> timer);
    void applySources(const std::optional<QString> &documentText, const std::optional<QString> &programmeText);
    QCoro::Task<> refreshSources(std::optional<QString> firstDocument, std::optional<QString> firstProgramme);
    void saveReconciledRows();
    QCoro::Task<> runSave();
    void scheduleSave(std::chrono::milliseconds delay = saveDelay);
    static QCoro::Task<> saveFinalSnapshot(std::shared_ptr<ProcurementScheduleSession> self,
                                           std::shared_ptr<detail::ProcurementPendingText> inFlight,
                                           StoredCommercialDocument document);

    Options m_options;
    ProcurementScheduleStore m_store;
    std::unique_ptr<async::SaveTimer> m_timer;

    StoredCommercialDocument m_document;
    QList<ProcurementScheduleRow> m_rows;
    QSet<QString> m_excluded;
    ProcurementTradeStarts m_starts;

    bool m_started = false;
    bool m_loadRequested = false;
    bool m_loading = true;
    bool m_applied = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_saveAgain = false;
    bool m_closed = false;
    quint64 m_editRevision = 0;
    int m_sourcesGeneration = 0;
    std::optional<QString> m_loadFailure;

    std::optional<QString> m_cachedDocument;
    std::optional<QString> m_cachedProgramme;
    std::shared_ptr<detail::ProcurementPendingText> m_remoteDocument;
    std::shared_ptr<detail::ProcurementPendingText> m_remoteProgramme;
    std::shared_ptr<detail::ProcurementPendingText> m_inFlight;
};

} // namespace pellorin::procurement
