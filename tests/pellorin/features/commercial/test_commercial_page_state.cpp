// The statement page's state against a recording backend, a settings store in memory and a manual
// save clock: which stored copy opens, how edits become drafts and saves, what a refused or slow
// save leaves, when realtime changes are taken, and the last save when the page closes.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "fake_accounts_backend.h"
#include "fake_commercial_remote.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "model/projects/data/projects_repository.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QUrlQuery>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Part of the stored row, of the draft and cache keys and of the fixture's project, which must
// agree for a copy to be found.
const QString pageProject = QStringLiteral("p-1");

// Holds the backend's writes while `held` is set.
class StatementWriteGate : public QObject {
    Q_OBJECT

public:
    // Read by insert and update after they have counted themselves, so a held write is already
    // visible in the count.
    bool held = false;
    void open() {
        // Cleared before the signal goes out. A write begun by what the signal wakes would
        // otherwise wait for a signal that has already been sent.
        held = false;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// Guarded updates as the table does them: only the row still at the expected revision is written,
// and every write gets a new revision.
struct StatementRemote : FakeCommercialRemote {
    std::shared_ptr<StatementWriteGate> gate = std::make_shared<StatementWriteGate>();
    int revisions = 0;

    // The counter is padded to six digits as microseconds: the first revision ends in
    // ".000001+00:00", the second in ".000002+00:00". The day is later than that of the revisions
    // the tests put in by hand, so the two cannot be confused.
    QString nextRevision() {
        return QStringLiteral("2026-12-17T10:00:00.%1+00:00").arg(++revisions, 6, 10, QChar('0'));
    }

    QCoro::Task<Rows> insert(QJsonObject row, QString) override {
        ++writes;
        if (gate->held) {
            co_await qCoro(gate.get(), &StatementWriteGate::opened);
        }
        // The revision is given after the gate, at the moment the row is really written. The row
        // is answered with it, so that the page can send it as the expected revision of its next
        // save.
        row.insert("updated_at", nextRevision());
        rows.append(row);
        co_return pellorin::CommercialStatementRow::listFromJson(QJsonArray{row});
    }
    // Expects two filters in this order: the project id, then the revision the writer last read. A
    // call with fewer or in another order would compare the wrong values.
    QCoro::Task<Rows> update(QJsonObject values, QList<pellorin::RowFilter> filters, QString) override {
        ++writes;
        if (gate->held) {
            co_await qCoro(gate.get(), &StatementWriteGate::opened);
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows[i].toObject();
            // A row at "12:00" and a filter at "09:00" do not match, so a document saved by
            // someone else in between is left as it is.
            if (row["project_id"] == filters[0].value && row["updated_at"] == filters[1].value) {
                row.insert("statement_json", values["statement_json"]);
                row.insert("updated_at", nextRevision());
                // toObject() gave a copy of the row, so the changed copy has to be put back into
                // the array.
                rows[i] = row;
                co_return pellorin::CommercialStatementRow::listFromJson(QJsonArray{row});
            }
        }
        // No row at the expected revision. The empty answer is not an error here; the page has to
        // read it as a refusal.
        co_return Rows{};
    }
    // The review token procedures as the server keeps them: each token asked for is a new one and
    // ends the one before; a sharer may ask whether a token is still the live one.
    bool issuesTokens = false;
    // Counts the tokens made, whoever asked for them, so the number in "tok-2" tells that one had
    // been made before it.
    int issued = 0;
    QString liveToken;
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        // Without the switch the base fake answers the fixed value a test has set, such as no
        // token at all.
        if (!issuesTokens) {
            co_return co_await FakeCommercialRemote::rpc(std::move(name), std::move(params));
        }
        rpcs.append(name);
        if (name == QLatin1String("commercial_review_token")) {
            // Overwriting the live token is what ends the one before it: after "tok-2" is made,
            // asking about "tok-1" answers false.
            liveToken = QStringLiteral("tok-%1").arg(++issued);
            co_return QJsonValue(liveToken);
        }
        if (name == QLatin1String("commercial_review_token_is_live")) {
            // The check for an empty token keeps a question with a blank token from being answered
            // true before one has been made.
            co_return QJsonValue(!liveToken.isEmpty() && params["p_token"] == QJsonValue(liveToken));
        }
        co_return QJsonValue();
    }
    // Looks at the first row, which is enough because the tests keep one project's row. Without a
    // row it answers an empty object.
    QJsonObject storedDocument() const {
        return rows.isEmpty() ? QJsonObject() : rows[0].toObject()["statement_json"].toObject();
    }
    QString storedRevision() const { return rows.isEmpty() ? QString() : rows[0].toObject()["updated_at"].toString(); }
};

// A timer that does not run by itself. It notes what it was asked and the test decides when the
// pause has ended.
struct ManualSaveTimer : async::SaveTimer {
    // Kept apart from the timer and shared with the fixture. The page state owns the timer, and
    // the test can still read the clock after the state has been destroyed.
    struct Clock {
        QList<std::chrono::milliseconds> starts;
        // What runs when the pause ends, or empty when nothing is waiting.
        std::function<void()> pending;
    };
    std::shared_ptr<Clock> clock;
    explicit ManualSaveTimer(std::shared_ptr<Clock> c) : clock(std::move(c)) { }
    // A second start replaces the callback of the first, so several edits in a row leave one save
    // waiting, while the list of starts grows with each of them.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        clock->starts.append(delay);
        clock->pending = std::move(fire);
    }
    void cancel() override { clock->pending = nullptr; }
    bool isActive() const override { return bool(clock->pending); }
};

// Like the other fakes below, a free coroutine that takes its shared log by value. The coroutine's
// frame then owns what it uses and does not depend on the closure that called it or on the
// fixture.
QCoro::Task<> recordValuation(std::shared_ptr<QList<std::optional<double>>> written, std::optional<double> value) {
    written->append(value);
    co_return;
}

QCoro::Task<std::optional<QString>> noStoredDefaults() { co_return std::nullopt; }

// The co_return after the throw is not reached but makes this a coroutine. The error then comes
// out where the task is awaited, as from a real failing read, and not at the call.
QCoro::Task<std::optional<QString>> failingDefaults() {
    throw AppError(QStringLiteral("Title defaults unavailable"));
    co_return std::nullopt;
}

// What the outputs handed to the preview and the export log.
struct OutputLog {
    QList<QPair<QByteArray, QString>> previews;
    QList<PdfReportExport> exports;
};

// Stores bytes and name together, so a test can compare them with what was handed to the export
// log.
QCoro::Task<> fakePreview(std::shared_ptr<OutputLog> log, QByteArray bytes, QString name) {
    log->previews.append({bytes, name});
    co_return;
}

QCoro::Task<> fakeExportRecord(std::shared_ptr<OutputLog> log, PdfReportExport pdf) {
    log->exports.append(pdf);
    co_return;
}

// What the review link share was handed, and whether it reached the clipboard.
struct ShareLog {
    QList<QPair<QString, QString>> shared; // subject, text
    bool copied = true;
};

// Notes the text even when it answers that nothing was copied; the page words its message by that
// answer.
QCoro::Task<ExternalReviewLinkShareResult> fakeShare(std::shared_ptr<ShareLog> log, QString subject, QString text) {
    log->shared.append({subject, text});
    co_return ExternalReviewLinkShareResult{log->copied};
}

// The workbook commands' dialogs and files: what each answers, and what each was asked.
struct WorkbookDesk {
    // An empty optional in any of the four answers means that the user dismissed that dialog.
    // Everything starts out dismissed, so a test fills in the steps it wants to get through.
    std::optional<PickedFile> picked;
    std::optional<CommercialExcelSelection> excelChoice;
    std::optional<QString> importChoice; // a statement id
    std::optional<CommercialExcelImportTiming> timing;
    // False stands for a save panel that was dismissed.
    bool written = true;
    int excelDialogs = 0;
    QStringList importDialogs;        // the workbook's statement id each was shown with
    QList<QPair<int, int>> decisions; // matched and changed lines
    QList<QPair<QByteArray, QString>> downloads;
};

// The download is noted whatever is answered, so a test can tell a file that was offered and
// dismissed from one that was not offered at all.
QCoro::Task<bool> fakeDownload(std::shared_ptr<WorkbookDesk> desk, QByteArray bytes, QString name) {
    desk->downloads.append({bytes, name});
    co_return desk->written;
}
QCoro::Task<std::optional<PickedFile>> fakePick(std::shared_ptr<WorkbookDesk> desk) {
    co_return std::optional<PickedFile>(desk->picked); // a copy: QCoro moves from what it returns
}
QCoro::Task<std::optional<CommercialExcelSelection>> fakeExcelChoice(std::shared_ptr<WorkbookDesk> desk) {
    ++desk->excelDialogs;
    co_return std::optional<CommercialExcelSelection>(desk->excelChoice);
}
QCoro::Task<std::optional<ProjectFinancialStatement>>
fakeImportChoice(std::shared_ptr<WorkbookDesk> desk, QList<ProjectFinancialStatement> statements, QString workbookId) {
    desk->importDialogs.append(workbookId);
    // Picks from the statements the dialog was really given. An id that is not among them ends
    // like a dismissed dialog, so the fake cannot choose something the user would not see.
    for (const ProjectFinancialStatement &statement : statements) {
        if (desk->importChoice && statement.id == *desk->importChoice) {
            co_return statement;
        }
    }
    co_return std::nullopt;
}
QCoro::Task<std::optional<CommercialExcelImportTiming>> fakeDecision(std::shared_ptr<WorkbookDesk> desk, int matched,
                                                                     int changed) {
    // Noted before the answer, so a cancelled decision still shows which counts it was asked with.
    desk->decisions.append({matched, changed});
    co_return std::optional<CommercialExcelImportTiming>(desk->timing);
}

// Goes through the real repository with a limit of 50 ms, so a slow backend runs into the
// repository's own timeout without holding the test up.
QCoro::Task<> repositoryValuation(std::shared_ptr<ProjectsRepository> repository, QString projectId,
                                  std::optional<double> value) {
    co_await repository->updateCurrentValuation(projectId, value, std::chrono::milliseconds(50));
}

// The rate as a string. Text that cannot be parsed, or a rate stored as a number, gives an empty
// string, so neither can pass for a stored rate.
QString vatOf(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object()["vat_rate"].toString(); }

// A device copy as the page keeps it: the statement's fields and, beside them, the revision they
// were read at. The page does not accept a cached copy without that marker.
QString markedText(const QString &vat, const QString &revision) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"__pellorin_read_revision", revision}, {"vat_rate", vat}})
                                 .toJson(QJsonDocument::Compact));
}

// The failure text is shared and read at the time of the write, so a test can switch it on after
// the page has been built. A refused write leaves the list as it was.
QCoro::Task<> fakeRecordWrite(std::shared_ptr<QList<ProjectActionItem>> writes, std::shared_ptr<QString> failure,
                              ProjectActionItem record) {
    if (!failure->isEmpty()) {
        throw AppError(*failure);
    }
    writes->append(std::move(record));
    co_return;
}

// One page over the fakes, with its switches.
struct PageFixture {
    std::shared_ptr<StatementRemote> remote = std::make_shared<StatementRemote>();
    // The settings store in memory. Its texts can be read and filled directly, which lets a test
    // plant a draft before the page loads.
    CommercialMemoryStore memory;
    std::shared_ptr<int> draftWrites = std::make_shared<int>(0);
    std::shared_ptr<ManualSaveTimer::Clock> clock = std::make_shared<ManualSaveTimer::Clock>();
    std::shared_ptr<QList<std::optional<double>>> valuations = std::make_shared<QList<std::optional<double>>>();
    // Switches such as this one are shared pointers because the ports are built once and ask again
    // at each call. A test changes the value and the page meets it at its next question.
    std::shared_ptr<bool> typing = std::make_shared<bool>(false);
    std::shared_ptr<bool> topmost = std::make_shared<bool>(true);
    std::shared_ptr<CommercialStatementStorage> storage;
    // Held by pointer so that a test can destroy the page's state while the fakes live on, as
    // happens when the page closes with a save running.
    std::unique_ptr<CommercialPageState> state;
    QStringList messages;
    std::shared_ptr<QList<ProjectActionItem>> recordWrites = std::make_shared<QList<ProjectActionItem>>();
    std::shared_ptr<QString> recordWriteFailure = std::make_shared<QString>();
    std::shared_ptr<OutputLog> outputs = std::make_shared<OutputLog>();
    std::shared_ptr<bool> defaultsFail = std::make_shared<bool>(false);
    std::shared_ptr<WorkbookDesk> desk = std::make_shared<WorkbookDesk>();
    std::shared_ptr<ShareLog> shares = std::make_shared<ShareLog>();
    Project project;

    // A test can bring its own valuation write; without one the values are just recorded.
    explicit PageFixture(std::function<QCoro::Task<>(QString, std::optional<double>)> valuation = {}) {
        LocalTextStore store = memory.store();
        // The original function is taken out before it is replaced. The wrapper calls this copy;
        // calling store.write instead would end in the wrapper itself.
        const auto write = store.write;
        store.write = [write, counter = draftWrites](QString key, QString text) {
            // Counts draft writes and leaves out the cached copy, which goes through the same
            // function under another key.
            if (key == CommercialStatementStorage::draftKey(fakeCommercialUser, pageProject)) {
                ++*counter;
            }
            return write(key, text);
        };
        storage = std::make_shared<CommercialStatementStorage>(remote, store);
        CommercialPagePorts ports;
        ports.storage = storage;
        // Chosen once, when the ports are built. The default drops the project id and keeps the
        // value, where an empty optional means that the valuation was cleared.
        ports.updateCurrentValuation = valuation ? valuation : [v = valuations](QString, std::optional<double> value) {
            return recordValuation(v, value);
        };
        ports.loadDefaultsJson = [f = defaultsFail](std::optional<QString>) {
            return *f ? failingDefaults() : noStoredDefaults();
        };
        ports.previewPdf = [o = outputs](QByteArray bytes, QString name) {
            return fakePreview(o, std::move(bytes), std::move(name));
        };
        ports.recordPdfExport = [o = outputs](PdfReportExport pdf) { return fakeExportRecord(o, std::move(pdf)); };
        ports.downloadFile = [d = desk](QByteArray bytes, QString name, QString) {
            return fakeDownload(d, std::move(bytes), std::move(name));
        };
        ports.pickWorkbook = [d = desk] { return fakePick(d); };
        ports.chooseExcelStatement = [d = desk](QList<ProjectFinancialStatement>) { return fakeExcelChoice(d); };
        ports.chooseImportStatement = [d = desk](QList<ProjectFinancialStatement> statements, QString workbookId) {
            return fakeImportChoice(d, std::move(statements), std::move(workbookId));
        };
        ports.importDecisionTime = [d = desk](QString, int matched, int changed) {
            return fakeDecision(d, matched, changed);
        };
        // The address has a path on purpose: the links expected further down carry their query at
        // the root, so the path must be dropped.
        ports.webAppAddress = QUrl(QStringLiteral("https://app.example.org/home"));
        ports.shareReviewLink = [l = shares](QString subject, QString text) {
            return fakeShare(l, std::move(subject), std::move(text));
        };
        ports.isTopmost = [t = topmost] { return *t; };
        ports.userIsTyping = [t = typing] { return *t; };
        // Takes the place of a real timer, so no save starts by the passing of time. The clock
        // stays with the fixture.
        ports.timer = std::make_unique<ManualSaveTimer>(clock);
        ports.updateRecord = [w = recordWrites, f = recordWriteFailure](ProjectActionItem record) {
            return fakeRecordWrite(w, f, std::move(record));
        };
        state = std::make_unique<CommercialPageState>(std::move(ports));
        // The closure keeps this fixture's address, so the fixture has to stay where it was built.
        // The state is also the context object, so the connection ends with it.
        QObject::connect(state.get(), &CommercialPageState::transientMessage, state.get(),
                         [this](const QString &text) { messages.append(text); });
        project.id = pageProject;
        project.projectName = QStringLiteral("Quay");
        project.contractValue = 10000;
    }
    void serverHolds(const QString &vat, const QString &revision = QStringLiteral("2026-12-16T09:00:00.000001+00:00")) {
        // Replaces the rows directly, without counting a write or sending a realtime change.
        // Called after load() it therefore plays another user whose save the page has not heard
        // of.
        remote->rows = {QJsonObject{
            {"project_id", pageProject}, {"statement_json", QJsonObject{{"vat_rate", vat}}}, {"updated_at", revision}}};
    }
    void load() { async::waitForTask(state->ensureLoaded(project)); }
    // Changes the document in place and then reports it, in the order the page's own edits need:
    // scheduleSave() works from the document as it is at that moment.
    void edit(const QString &vat) {
        state->statement().vatRate = vat;
        state->scheduleSave();
    }
    // Waits until every draft handed to the writer has been stored or dropped.
    void settleDrafts() { QTRY_COMPARE(state->pendingDraftWrites(), 0); }
    void fire() {
        QVERIFY(clock->pending);
        // Takes the callback out before running it. If the save schedules another, that one stays
        // pending and is not wiped afterwards.
        std::exchange(clock->pending, nullptr)();
        // Lets steps that were queued on the event loop run, so that an unheld save has finished
        // by the time this returns.
        QCoreApplication::processEvents();
    }
    // An empty optional when no draft is stored, which the tests keep apart from a draft with some
    // text in it.
    std::optional<QString> draft() const {
        return memory.texts->contains(CommercialStatementStorage::draftKey(fakeCommercialUser, pageProject))
                   ? std::optional<QString>(
                         memory.texts->value(CommercialStatementStorage::draftKey(fakeCommercialUser, pageProject)))
                   : std::nullopt;
    }
};

// Each test builds its own fixture, plants what server and device hold, loads the page and then
// plays one course of events against it.
class TestCommercialPageState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whichCopyOpens_data() {
        // The three copies carry different rates, 1 in the draft, 2 in the cache and 3 on the
        // server, so the rate shown tells which was opened. 20 is the rate of a blank document.
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("serverReads");
        // A draft holds edits that no server has, so it opens as unsaved and the server is not
        // even read. Taking a newer copy here would lose those edits.
        QTest::newRow("the draft wins over newer copies") << true << true << true << "1" << false << 0;
        QTest::newRow("the cached copy, then the server's") << false << true << true << "3" << true << 1;
        QTest::newRow("the server's") << false << false << true << "3" << true << 1;
        QTest::newRow("nothing anywhere: a blank unsaved document") << false << false << false << "20" << false << 1;
    }
    void whichCopyOpens() {
        QFETCH(bool, draft);
        QFETCH(bool, cached);
        QFETCH(bool, server);
        QFETCH(QString, shown);
        QFETCH(bool, saved);
        QFETCH(int, serverReads);
        PageFixture page;
        if (draft) {
            page.memory.texts->insert(CommercialStatementStorage::draftKey(fakeCommercialUser, pageProject),
                                      markedText("1", "r0"));
        }
        if (cached) {
            page.memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, pageProject),
                                      markedText("2", "r0"));
        }
        if (server) {
            page.serverHolds("3");
        }
        QStringList seen;
        // Connected before loading, so that the first copy shown is caught too. Changes sent while
        // the page is still loading are left out, because nothing is on show then.
        QObject::connect(page.state.get(), &CommercialPageState::changed, [&] {
            if (!page.state->isLoading()) {
                seen.append(page.state->statement().vatRate);
            }
        });
        page.load();
        QCOMPARE(page.state->statement().vatRate, shown);
        QCOMPARE(page.state->isSaved(), saved);
        QCOMPARE(page.remote->selects.size(), serverReads);
        if (cached && !draft) {
            QCOMPARE(seen, (QStringList{"2", "3"})); // shown from the device first
        }
        if (!draft && !cached && !server) {
            // A blank document is not quite empty: it has one provisional sum to fill in and one
            // statement with a fixed id.
            QCOMPARE(page.state->statement().provisionalSums.size(), 1);
            QCOMPARE(page.state->statement().financialStatements.first().id, QStringLiteral("project-statement"));
        }
    }

    void aServerCopyDifferingOnlyInRevisionMovesOnlyTheRevision() {
        PageFixture page;
        // Same content as the server's row and an older revision, so the revision is the one thing
        // the server read can change.
        page.memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, pageProject),
                                  markedText("20", "2026-12-16T09:00:00.000001+00:00"));
        page.serverHolds("20", "2026-12-16T11:00:00.000009+00:00");
        int rebuilds = 0;
        QObject::connect(page.state.get(), &CommercialPageState::changed, [&] { ++rebuilds; });
        page.load();
        QCOMPARE(rebuilds, 2); // loading, then loaded from the cache; the server read changes nothing shown
        // If the page kept the cached revision, its next save would name a revision the server has
        // already left and would be refused.
        QCOMPARE(page.state->statement().readRevision.toString(), QStringLiteral("2026-12-16T11:00:00.000009+00:00"));
    }

    void editsBecomeDraftsAndOneSave() {
        PageFixture page;
        page.serverHolds("20");
        page.load();
        page.edit("5");
        page.edit("10");
        page.edit("15");
        // Drafts are written in the background, so they are given time to land before they are
        // counted and read.
        page.settleDrafts();
        QCOMPARE(*page.draftWrites, 3);
        QCOMPARE(vatOf(*page.draft()), QStringLiteral("15"));
        // Each edit starts the pause again with the full delay, which is why three edits lead to
        // one save after the last.
        QCOMPARE(page.clock->starts, QList<std::chrono::milliseconds>(3, CommercialPageState::saveDelay));
        // Until the pause ends the edits live in the draft alone.
        QCOMPARE(page.remote->writes, 0);
        QVERIFY(!page.state->isSaved());
        page.fire();
        QCOMPARE(page.remote->writes, 1);
        QCOMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("15"));
        QVERIFY(page.state->isSaved() && !page.state->isSaving());
        // The draft goes once the server has the edits. If it stayed, the next opening would
        // prefer it to the server's copy.
        QVERIFY(!page.draft());
        // The page takes over the revision its own save produced; otherwise its next save would
        // look like one made on an old copy.
        QCOMPARE(page.state->statement().readRevision.toString(), page.remote->storedRevision());
        // The project has no valuation entries: its current valuation is cleared.
        QCOMPARE(page.valuations->size(), 1);
        QVERIFY(!page.valuations->first().has_value());
    }

    void anEditDuringASaveIsSavedAfterIt() {
        PageFixture page;
        page.serverHolds("20");
        page.load();
        page.edit("5");
        // Closed before the pause ends, so that the save starts and then waits in the backend.
        page.remote->gate->held = true;
        page.fire();
        QVERIFY(page.state->isSaving());
        // Arrives after the running save has taken its content, so that save cannot contain it. It
        // also starts a new pause, which is used below.
        page.edit("7");
        QVERIFY(!async::waitForTask(page.state->saveNow())); // Save during a save does nothing
        // One write, held at the gate: neither the edit nor the refused Save has sent a second.
        QCOMPARE(page.remote->writes, 1);
        page.remote->gate->open();
        QCoreApplication::processEvents();
        // The first save has finished and stored 5, but the document says 7, so it may not count
        // as saved.
        QVERIFY(!page.state->isSaving() && !page.state->isSaved());
        page.settleDrafts();
        QCOMPARE(vatOf(*page.draft()), QStringLiteral("7")); // kept until the second save
        // Ends the pause that the edit to 7 began while the first save was running.
        page.fire();
        QCOMPARE(page.remote->writes, 2);
        QCOMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("7"));
        page.settleDrafts();
        QVERIFY(page.state->isSaved() && !page.draft()); // no draft on its way lands after the clear
    }

    void aRefusedSaveKeepsTheEditsUntilTheLatestIsReloaded() {
        PageFixture page;
        page.serverHolds("20");
        page.load();
        // The page still holds the revision it loaded, 09:00, while the row is now at 12:00.
        page.serverHolds("9", "2026-12-16T12:00:00.000000+00:00"); // another writer saved meanwhile
        page.edit("5");
        // The guarded update finds no row at 09:00 and writes nothing, so the other writer's 9 is
        // kept.
        QVERIFY(!async::waitForTask(page.state->saveNow()));
        QCOMPARE(page.messages,
                 QStringList{page_state::saveFailed + page_state::badState + commercial_messages::changedSinceOpened});
        QCOMPARE(page.state->statement().vatRate, QStringLiteral("5"));
        // The refused edits are still in the draft, so they would survive even if the page were
        // closed now.
        QCOMPARE(vatOf(*page.draft()), QStringLiteral("5"));
        QVERIFY(page.state->isChangedElsewhere() && !page.state->isSaved());

        // Reloading is the step that gives the edits up: the server's copy replaces them and the
        // draft is removed with them.
        async::waitForTask(page.state->reloadLatest());
        QCOMPARE(page.state->statement().vatRate, QStringLiteral("9"));
        QVERIFY(!page.draft());
        QVERIFY(!page.state->isChangedElsewhere() && page.state->isSaved());
        page.edit("6");
        // The reload also brought the new revision, so saving works again without reopening the
        // page.
        QVERIFY(async::waitForTask(page.state->saveNow()));
        QCOMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("6"));
    }

    void realtimeChangesAreTakenOnlyWhenClean_data() {
        // The rate shown tells whose copy won: 20 is the one loaded, 5 the user's own edit and 9
        // the change that comes in.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("shown");
        QTest::newRow("clean and idle") << ""
                                        << "9";
        QTest::newRow("typing") << "typing"
                                << "20";
        QTest::newRow("a dialog above the page") << "modal"
                                                 << "20";
        QTest::newRow("unsaved edits") << "dirty"
                                       << "5";
        QTest::newRow("a save running") << "saving"
                                        << "5";
    }
    void realtimeChangesAreTakenOnlyWhenClean() {
        QFETCH(QString, condition);
        QFETCH(QString, shown);
        PageFixture page;
        page.serverHolds("20");
        page.load();
        *page.typing = condition == "typing";
        *page.topmost = condition != "modal";
        // A running save needs an edit as well, so both conditions begin with one.
        if (condition == "dirty" || condition == "saving") {
            page.edit("5");
        }
        if (condition == "saving") {
            // Held so that the change arrives while the save is still on its way.
            page.remote->gate->held = true;
            page.fire();
        }
        // The page sets this handler when it subscribes, so an empty one would mean that it does
        // not listen at all.
        QVERIFY(page.remote->onRows);
        // Calls the handler with the changed row, as the realtime channel does. The revision is
        // later than the one loaded, so age is no reason to turn it down.
        page.remote->onRows(QJsonArray{QJsonObject{{"project_id", pageProject},
                                                   {"statement_json", QJsonObject{{"vat_rate", "9"}}},
                                                   {"updated_at", "2026-12-16T13:00:00.000000+00:00"}}});
        QCoreApplication::processEvents();
        QCOMPARE(page.state->statement().vatRate, shown);
        // Lets a held save run to its end; with nothing held it has no effect.
        page.remote->gate->open();
    }

    void closingSavesOnceMoreAfterTheSaveInFlight() {
        PageFixture page;
        page.serverHolds("20");
        page.load();
        page.edit("5");
        // The first save, with rate 5, waits in the backend while the page is edited once more and
        // closed.
        page.remote->gate->held = true;
        page.fire();
        page.edit("7"); // within the pause after the save began
        page.state->close();
        // The state is destroyed with one save in flight and another owed. Whatever finishes them
        // cannot rely on the state any more.
        page.state.reset();
        page.remote->gate->open();
        // The final save has to wait for the first. Sent at once it would name the revision from
        // before that save and be refused.
        QTRY_COMPARE(page.remote->writes, 2);
        // The draft goes when the last edit has been stored, not already after the first save.
        QTRY_VERIFY(!page.draft());
        // The final save went under the revision the first save answered.
        QCOMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("7"));
        // Both saves write the project's current valuation after the document, the one that
        // outlives the page included.
        QCOMPARE(page.valuations->size(), 2);
    }

    void leavingWithinThePauseStillSaves() {
        PageFixture page;
        page.serverHolds("20");
        page.load();
        page.edit("5");
        // Destroyed without a call to close(). The manual clock is not fired in this test, so the
        // save that follows comes from the destruction itself.
        page.state.reset(); // closed by its owner before the pause ended
        QTRY_COMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("5"));
        QTRY_VERIFY(!page.draft());
    }

    void unreadableStoredCopiesAreSetAside_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("cached");
        QTest::addColumn<QStringList>("messages");
        // The user is told about a lost draft, because it held edits that exist nowhere else. A
        // lost cached copy costs nothing, so those rows expect no message.
        const QStringList draftLost{page_state::draftUnreadable};
        QTest::newRow("a draft that is not JSON") << "{not json"
                                                  << "" << draftLost;
        // Valid JSON, but the rate is a number where the reader wants a string.
        QTest::newRow("a draft the reader refuses") << R"({"vat_rate":20})"
                                                    << "" << draftLost;
        // The content is readable, but without the revision there is nothing to name as the
        // expected one when saving, so the copy is not used.
        QTest::newRow("a cached copy without the marker") << ""
                                                          << R"({"vat_rate":"2"})" << QStringList();
        // Has the marker, so it gets as far as the reader, which refuses the line for its id.
        QTest::newRow("a cached copy the reader refuses")
            << ""
            << R"({"__pellorin_read_revision":"r","variations":[{"id":"x"}]})" << QStringList();
    }
    void unreadableStoredCopiesAreSetAside() {
        QFETCH(QString, draft);
        QFETCH(QString, cached);
        QFETCH(QStringList, messages);
        PageFixture page;
        if (!draft.isEmpty()) {
            page.memory.texts->insert(CommercialStatementStorage::draftKey(fakeCommercialUser, pageProject), draft);
        }
        if (!cached.isEmpty()) {
            page.memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, pageProject), cached);
        }
        page.serverHolds("3");
        page.load();
        QCOMPARE(page.state->statement().vatRate, QStringLiteral("3"));
        QVERIFY(page.state->isSaved());
        // The unreadable draft is removed as well. Left in place it would fail again at each
        // opening.
        QVERIFY(!page.draft());
        // The server's copy has taken the place of the cached one, so the next opening finds a
        // copy it can read.
        QCOMPARE(vatOf(page.memory.texts->value(CommercialStatementStorage::cacheKey(fakeCommercialUser, pageProject))),
                 QStringLiteral("3"));
        QCOMPARE(page.messages, messages);
    }

    void aServerCopyTheReaderRefusesIsAReadFailure() {
        PageFixture page;
        // The rate is a number here too, but this time in the row on the server, so there is no
        // further copy to fall back on.
        page.remote->rows = {QJsonObject{{"project_id", pageProject},
                                         {"statement_json", QJsonObject{{"vat_rate", 20}}},
                                         {"updated_at", "2026-12-16T09:00:00.000001+00:00"}}};
        page.load();
        QVERIFY(page.state->readFailure());
        QVERIFY(!page.state->isLoading());
        // After a failed read the page has no real document. Saving what it holds would put a
        // blank one over the server's, so neither way of saving may write.
        page.state->scheduleSave();
        QVERIFY(!async::waitForTask(page.state->saveNow()));
        QCOMPARE(page.remote->writes, 0);
    }

    void aHungValuationWriteEndsTheSaveAtItsLimit() {
        const auto backend = std::make_shared<testing::FakeAccountsBackend>();
        // Two seconds against the 50 ms that the fixture's valuation write allows, so the limit is
        // reached long before the backend answers.
        backend->delays.insert("rpc set_project_current_valuation", 2000);
        const auto repository = std::make_shared<ProjectsRepository>(backend);
        // The closure is not a coroutine itself; it hands a copy of the shared repository to one,
        // which keeps it alive while the write hangs.
        PageFixture page([repository](QString projectId, std::optional<double> value) {
            return repositoryValuation(repository, projectId, value);
        });
        page.serverHolds("20");
        page.load();
        // The value is written with a thousands separator. It is to reach the backend as the
        // number 1250.5.
        page.state->statement().valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "1,250.50")};
        page.edit("5");
        QVERIFY(async::waitForTask(page.state->saveNow())); // the document itself was stored
        QCOMPARE(page.messages, QStringList{page_state::saveFailed +
                                            QStringLiteral("Updating the project's current valuation timed out.")});
        // The save is over, so the page is not stuck, but it does not count as saved while the
        // project's valuation has not been written.
        QVERIFY(!page.state->isSaving() && !page.state->isSaved());
        QCOMPARE(backend->last("rpc set_project_current_valuation")->values["p_value"].toDouble(), 1250.5);
        page.edit("6");
        async::waitForTask(page.state->saveNow());
        // Two writes and the new rate stored: had the page kept its old revision after the
        // timeout, the second update would have matched no row.
        QCOMPARE(page.remote->writes, 2); // not refused: the copy took the first save's revision
        QCOMPARE(page.remote->storedDocument()["vat_rate"].toString(), QStringLiteral("6"));
    }

    // The statement view's commands: numbering, where new lines and entries go, what schedules a save.
    void newLinesAreNumberedByTheirStatementsCount() {
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        // A reference to the page's live document, so what the commands do below is visible
        // through it.
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("A"), 100},
                                        ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("B"), 200}};
        // Clears the sum that the document was opened with, so that the numbering starts from
        // nothing.
        document.provisionalSums.clear();
        page.state->setSelectedStatementId(QStringLiteral("a"));
        for (int i = 0; i < 3; ++i) {
            page.state->addLine(CommercialSection::provisionalSums);
        }
        // Removes item 2 of statement A, which leaves 1 and 3, a count of two.
        page.state->deleteLine(CommercialSection::provisionalSums, document.provisionalSums[1].id);
        page.state->addLine(CommercialSection::provisionalSums);
        page.state->setSelectedStatementId(QStringLiteral("b"));
        page.state->addLine(CommercialSection::provisionalSums);
        QStringList numbered;
        for (const CommercialLine &line : document.provisionalSums) {
            numbered << line.financialStatementId + line.item;
        }
        // The next number is the count plus one: two lines left give 3, although a 3 exists
        // already. Numbers are not closed up or kept unique after a deletion. B has a count of its
        // own and starts at 1.
        QCOMPARE(numbered, QStringList({"a1", "a3", "a3", "b1"}));
        QVERIFY(!page.state->isSaved() && page.clock->pending);
    }

    void aPendingRecordBecomesAVariationLine_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("numbered"); // statement and item of the new line
        QTest::addColumn<QString>("message");
        // The tag names statement B, which has two variations, so the new line is number 3 there
        // although A is on show.
        QTest::newRow("tagged for B: B's count") << "financial-statement:b"
                                                 << ""
                                                 << "b3"
                                                 << "Variation item 3 added to commercial variations.";
        // Without a tag the line goes to the statement on show, A, whose three lines make it
        // number 4.
        QTest::newRow("untagged: the shown statement") << ""
                                                       << ""
                                                       << "a4"
                                                       << "Variation item 4 added to commercial variations.";
        // The line is added and saved before the record is linked, so a failed link leaves the
        // line in place and changes the message.
        QTest::newRow("the link write fails: the line stays") << "financial-statement:b"
                                                              << "offline"
                                                              << "b3"
                                                              << "Variation added, but link update failed: offline";
    }
    void aPendingRecordBecomesAVariationLine() {
        QFETCH(QString, tag);
        QFETCH(QString, failure);
        QFETCH(QString, numbered);
        QFETCH(QString, message);
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("A"), 100},
                                        ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("B"), 200}};
        document.variations.clear();
        page.state->setSelectedStatementId(QStringLiteral("a"));
        for (int i = 0; i < 3; ++i) {
            page.state->addLine(CommercialSection::variations);
        }
        page.state->setSelectedStatementId(QStringLiteral("b"));
        for (int i = 0; i < 2; ++i) {
            page.state->addLine(CommercialSection::variations);
        }
        // Back to A, so that the tagged rows prove that the tag outweighs the selection.
        page.state->setSelectedStatementId(QStringLiteral("a"));
        *page.recordWriteFailure = failure;
        ProjectActionItem record;
        record.id = QStringLiteral("rec-1");
        record.category = QStringLiteral("Variation");
        record.title = QStringLiteral("Extra door");
        if (!tag.isEmpty()) {
            record.tags = {tag};
        }
        async::waitForTask(page.state->addVariationFromAction(record));

        // Three lines of A, two of B and the new one.
        QCOMPARE(document.variations.size(), 6);
        const CommercialLine &line = document.variations.last();
        QCOMPARE(line.financialStatementId + line.item, numbered);
        // The line keeps the record's id, so the link exists from this side even when the record
        // could not be written.
        QCOMPARE(line.sourceActionId, QStringLiteral("rec-1"));
        QCOMPARE(page.messages.last(), message);
        QVERIFY(page.state->isSaved()); // saved at once, not after the pause
        if (failure.isEmpty()) {
            QCOMPARE(page.recordWrites->size(), 1);
            // The record is given the line's number in words, "Variation item 3" for the tagged
            // row, so both sides point at each other.
            QCOMPARE(page.recordWrites->first().linkedCommercialReference,
                     std::optional<QString>(QStringLiteral("Variation item ") + line.item));
        } else {
            QVERIFY(page.recordWrites->isEmpty());
        }
    }

    void notRequiredWritesTheRecordOnly_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << ""
                                 << "Variation removed from the pending queue and the site team notified.";
        QTest::newRow("refused") << "offline"
                                 << "The variation could not be updated. offline";
    }
    void notRequiredWritesTheRecordOnly() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        PageFixture page;
        // A name of spaces counts as no name, so the responder falls to the project manager. Set
        // before load(), which hands the project to the page.
        page.project.quantitySurveyorName = QStringLiteral(" ");
        page.project.projectManagerName = QStringLiteral("Max");
        page.serverHolds(QStringLiteral("20"));
        page.load();
        const int lines = page.state->statement().variations.size();
        *page.recordWriteFailure = failure;
        ProjectActionItem record;
        record.id = QStringLiteral("rec-1");
        record.category = QStringLiteral("Variation");
        async::waitForTask(page.state->markVariationNotRequired(record, QStringLiteral("  Not needed ")));
        QCOMPARE(page.messages.last(), message);
        QCOMPARE(page.state->statement().variations.size(), lines);
        // The statement itself was not changed, so no save may be scheduled.
        QVERIFY(!page.clock->pending); // nothing to save
        if (failure.isEmpty()) {
            QCOMPARE(page.recordWrites->size(), 1);
            // The reason is trimmed before it is stored on the record.
            QCOMPARE(page.recordWrites->first().clientComment, std::optional<QString>(QStringLiteral("Not needed")));
            QCOMPARE(page.recordWrites->first().clientResponder, std::optional<QString>(QStringLiteral("Max")));
        } else {
            QVERIFY(page.recordWrites->isEmpty());
        }
    }

    void newValuationEntriesGoToTheShownStatement_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("workPackage");
        QTest::newRow("the selected one") << QStringList{"a", "b"} << "b"
                                          << "b";
        QTest::newRow("none selected: the first") << QStringList{"a", "b"} << ""
                                                  << "a";
        // Without statements the entry gets the id that a blank document gives its single
        // statement, so it does not end up without a work package.
        QTest::newRow("no statements") << QStringList{} << ""
                                       << "project-statement";
    }
    void newValuationEntriesGoToTheShownStatement() {
        QFETCH(QStringList, statements);
        QFETCH(QString, selected);
        QFETCH(QString, workPackage);
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements.clear();
        for (const QString &id : statements) {
            document.financialStatements.append(ProjectFinancialStatement{id, id.toUpper(), 100});
        }
        // One entry named "Valuation 4". The next is called "Valuation 5", so the number follows
        // the existing name; a count of entries would give 2.
        document.valuationEntries = {CommercialValuationEntry::blank(QStringLiteral("Valuation 4"))};
        page.state->setSelectedStatementId(selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
        page.state->addValuationEntry();
        QCOMPARE(document.valuationEntries.size(), 2);
        QCOMPARE(document.valuationEntries.last().workPackage, workPackage);
        QCOMPARE(document.valuationEntries.last().description, QStringLiteral("Valuation 5"));
        QVERIFY(page.clock->pending);
    }

    void commandsThatFindNothing() {
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        page.state->statement().variations = {CommercialLine::blank(QStringLiteral("1"))};
        QVERIFY(page.state->isSaved());
        // A change of a missing valuation entry schedules nothing.
        page.state->updateValuationEntry(404, [](CommercialValuationEntry &entry) { entry.value = "1"; });
        // The change found no entry, and unlike the missing line below this leaves the document
        // saved.
        QVERIFY(page.state->isSaved() && !page.clock->pending);
        // A missing line, or a reply of spaces, changes nothing but still schedules the save.
        page.state->updateLine(CommercialSection::variations, 404, [](CommercialLine &line) { line.add = "9"; });
        QVERIFY(!page.state->isSaved() && page.clock->pending);
        // Commands detach the lists the drafts share: read the line afresh after each.
        const auto line = [&page]() -> const CommercialLine & { return page.state->statement().variations.first(); };
        // Copied before the commands run, since a reference into the list may no longer be good
        // after one of them.
        const qint64 id = line().id;
        page.state->statement().variations.first().comments = QStringLiteral("   ");
        // Empties the clock by hand, so that the next check shows a save scheduled by the reply
        // and not the one left over from before.
        page.clock->pending = nullptr;
        page.state->submitContractorReply(CommercialSection::variations, id, QStringLiteral("   "));
        QVERIFY(line().communicationJournal.isEmpty());
        // The spaces are still there: a reply that is blank after trimming leaves the comments
        // alone.
        QCOMPARE(line().comments, QStringLiteral("   "));
        QVERIFY(page.clock->pending);
        // A real reply goes to the journal and empties the comments.
        page.state->submitContractorReply(CommercialSection::variations, id, QStringLiteral(" Agreed on site "));
        // The blank reply before it added nothing, so the journal has this one entry, stored
        // without its outer spaces.
        QCOMPARE(line().communicationJournal.size(), 1);
        QCOMPARE(line().communicationJournal.first().comment, QStringLiteral("Agreed on site"));
        QVERIFY(line().comments.isEmpty() && !line().contractorUpdatedAt.isEmpty());
    }

    void deletingTheSelectedStatementTakesItsLinesAndEntries() {
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("A"), 100},
                                        ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("B"), 200},
                                        ProjectFinancialStatement{QStringLiteral("c"), QStringLiteral("C"), 300}};
        document.provisionalSums.clear();
        document.variations.clear();
        // Gives A and B a provisional sum, a variation and a valuation entry each. The loop ends
        // with B selected, which is the statement deleted next.
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")}) {
            page.state->setSelectedStatementId(id);
            page.state->addLine(CommercialSection::provisionalSums);
            page.state->addLine(CommercialSection::variations);
            page.state->addValuationEntry();
        }
        // The first field asks for the deletion; the statement in the second is then of no
        // account.
        page.state->applyFinancialStatementResult(QStringLiteral("b"), FinancialStatementDialogResult{true, {}});
        // The selected statement is gone, so the selection moves to the first one left and does
        // not stay on a missing id.
        QCOMPARE(page.state->selectedStatementId(), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(document.financialStatements.size(), 2);
        // What belonged to B has gone with it. Left behind, such lines would belong to no
        // statement on the page.
        QCOMPARE(document.provisionalSums.size(), 1);
        QCOMPARE(document.variations.size(), 1);
        QCOMPARE(document.valuationEntries.size(), 1);
        QCOMPARE(document.valuationEntries.first().workPackage, QStringLiteral("a"));
        // An edit replaces the statement of its id; the selection stays.
        page.state->applyFinancialStatementResult(
            QStringLiteral("c"), FinancialStatementDialogResult{
                                     false, ProjectFinancialStatement{QStringLiteral("c"), QStringLiteral("Cx"), 5}});
        // C was replaced where it stood, at the end of the list, and was not added a second time.
        QCOMPARE(document.financialStatements.last().name, QStringLiteral("Cx"));
        QCOMPARE(page.state->selectedStatementId(), std::optional<QString>(QStringLiteral("a")));
    }

    void outputsPreviewThenRecord_data() {
        QTest::addColumn<bool>("linksSent");
        QTest::addColumn<bool>("withLinks");
        QTest::newRow("PDF report") << false << true;
        QTest::newRow("commercial links sent") << true << true;
        QTest::newRow("no links sent yet") << true << false;
    }
    void outputsPreviewThenRecord() {
        QFETCH(bool, linksSent);
        QFETCH(bool, withLinks);
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.project.clientName = QStringLiteral("Acme Homes");
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {
            ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("Main works"), 100}};
        // The log is built out of order and with a date that cannot be read, so the start of the
        // period has to be searched for and cannot be taken from the first entry.
        CommercialIssueLogEntry later;
        later.issuedAt = QStringLiteral("2026-05-04T09:00:00.000Z");
        CommercialIssueLogEntry earlier;
        earlier.issuedAt = QStringLiteral("2026-03-01T09:00:00.000Z");
        CommercialIssueLogEntry unreadable;
        unreadable.issuedAt = QStringLiteral("someday");
        document.financialIssueLog = {later, unreadable, earlier};
        if (!withLinks) {
            document.financialIssueLog.clear();
        }
        page.state->setSelectedStatementId(QStringLiteral("a"));
        async::waitForTask(linksSent ? page.state->previewIssueLog() : page.state->previewPdf());
        // The reference carries the day on which the report is made, with slashes, while the file
        // name has no date.
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(page.outputs->previews.size(), 1);
        QVERIFY(page.outputs->previews.first().first.startsWith("%PDF-"));
        QCOMPARE(page.outputs->exports.size(), 1);
        const PdfReportExport &pdf = page.outputs->exports.first();
        // The export log gets the very bytes that were previewed, so the record matches what the
        // user saw.
        QCOMPARE(pdf.bytes, page.outputs->previews.first().first);
        QCOMPARE(pdf.fileName, page.outputs->previews.first().second);
        QCOMPARE(pdf.issuedTo, std::optional<QString>(QStringLiteral("Acme Homes")));
        QCOMPARE(pdf.projectId, page.project.id);
        QCOMPARE(pdf.reportType, QStringLiteral("Commercial"));
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(QDate::currentDate()));
        if (linksSent) {
            QCOMPARE(pdf.fileName, QStringLiteral("quay-commercial-links-sent.pdf"));
            QCOMPARE(pdf.reference, QStringLiteral("Commercial links sent - ") + today);
            QCOMPARE(pdf.title, QStringLiteral("Commercial Links Sent"));
            // The earliest readable date, 1 March: the one in May is later and "someday" is
            // skipped. Without entries the period has no start, but it still ends today.
            QCOMPARE(pdf.periodStart, withLinks ? std::optional<QDate>(QDate(2026, 3, 1)) : std::nullopt);
        } else {
            QCOMPARE(pdf.fileName, QStringLiteral("quay-main-works-financial-statement.pdf"));
            QCOMPARE(pdf.reference, QStringLiteral("Main works - Financial statement - ") + today);
            QCOMPARE(pdf.title, QStringLiteral("Commercial Financial Statement"));
            // The statement is a picture of one day, so its period starts and ends today.
            QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate::currentDate()));
        }
        QVERIFY(page.messages.isEmpty());
    }

    void outputFailuresAreShownAndNothingIsRecorded() {
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        *page.defaultsFail = true;
        // The title defaults are read before the PDF is previewed, so their failure stops both
        // outputs before anything is shown or recorded.
        async::waitForTask(page.state->previewPdf());
        async::waitForTask(page.state->previewIssueLog());
        QVERIFY(page.outputs->previews.isEmpty());
        QVERIFY(page.outputs->exports.isEmpty());
        // One message for each of the two outputs. The error does not leave the command, so the
        // second could still be tried.
        QCOMPARE(page.messages.count(QStringLiteral("Export failed: Title defaults unavailable")), 2);
    }

    void liveReviewLink_data() {
        QTest::addColumn<QString>("token"); // blank: the backend gave none
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("loggedItems");
        // The combined view names no statement in its link and logs the variations of both, hence
        // two items.
        QTest::newRow("combined view") << "tok-1" << false << true << "clientReview=p-1&token=tok-1" << 2;
        // Spaces in the token and in the statement id become plus signs in the query: "tok 2"
        // gives "tok+2" and "a b" gives "a+b". Just the line of that statement is logged.
        QTest::newRow("one statement selected, its lines only, not copied")
            << "tok 2" << true << false << "clientReview=p-1&token=tok+2&financialStatement=a+b" << 1;
        // A token of spaces stands for none; the test turns it into a null answer of the backend.
        QTest::newRow("no token") << "  " << false << true << "" << 0;
    }
    void liveReviewLink() {
        QFETCH(QString, token);
        QFETCH(bool, selected);
        QFETCH(bool, copied);
        QFETCH(QString, query);
        QFETCH(int, loggedItems);
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.project.clientName = QString(); // stored empty: kept empty
        // "TBC" is a placeholder and is passed over like a missing name, so the link is issued in
        // the project manager's name, trimmed.
        page.project.quantitySurveyorName = QStringLiteral("TBC");
        page.project.projectManagerName = QStringLiteral(" Pat Lee ");
        page.load();
        page.remote->rpcAnswer = token.trimmed().isEmpty() ? QJsonValue() : QJsonValue(token);
        page.shares->copied = copied;
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a b"), QStringLiteral("Main"), 100},
                                        ProjectFinancialStatement{QStringLiteral("c"), QStringLiteral("Extra"), 0}};
        CommercialLine inMain;
        inMain.id = 1;
        inMain.financialStatementId = QStringLiteral("a b");
        inMain.description = QStringLiteral("Extra steel");
        // A copy of the first line with another id and statement, so the two differ in nothing but
        // where they belong.
        CommercialLine inExtra = inMain;
        inExtra.id = 2;
        inExtra.financialStatementId = QStringLiteral("c");
        document.variations = {inMain, inExtra};
        // An entry from before, which shows that sharing adds to the log and does not replace it.
        CommercialIssueLogEntry earlier;
        earlier.id = QStringLiteral("earlier");
        document.financialIssueLog = {earlier};
        page.state->setSelectedStatementId(selected ? std::optional<QString>(QStringLiteral("a b")) : std::nullopt);
        page.state->scheduleSave();
        async::waitForTask(page.state->copyClientReviewLink());

        const QString label = QStringLiteral("Quay - Financial Statement - ") +
                              QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        // Read from the server's row and not from the page, so the counts below prove what was
        // really saved.
        const QJsonArray log = page.remote->storedDocument()["financial_issue_log"].toArray();
        if (query.isEmpty()) {
            QVERIFY(page.shares->shared.isEmpty());
            // The row started without a log, so finding the earlier entry there shows that the
            // statement was saved before the token was asked for. No entry is added for a link
            // that was not made.
            QCOMPARE(log.size(), 1);
            QCOMPARE(page.messages, QStringList{QStringLiteral("Export failed: Bad state: The client review link "
                                                               "could not be created. Save the statement and try "
                                                               "again.")});
            return;
        }
        QCOMPARE(page.shares->shared.size(), 1);
        QCOMPARE(page.shares->shared.first().first, label);
        // The text is the label, a line break and the link, so it can be sent as it is.
        QCOMPARE(page.shares->shared.first().second, label + "\nhttps://app.example.org/?" + query);
        // The whole document's log grows, stored by the second save.
        QCOMPARE(log.size(), 2);
        const QJsonObject entry = log[1].toObject();
        QCOMPARE(entry["link_label"].toString(), label);
        // The time of issue serves as the entry's id as well.
        QCOMPARE(entry["id"], entry["issued_at"]);
        QVERIFY(QDateTime::fromString(entry["issued_at"].toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(entry["issued_by"].toString(), QStringLiteral("Pat Lee"));
        // The client's name was stored empty and stays so, without a placeholder in its place.
        QCOMPARE(entry["issued_to"].toString(), QString());
        QCOMPARE(entry["items"].toArray().size(), loggedItems);
        QVERIFY(page.state->isSaved());
        // The message tells of the clipboard only if the text got there; the link is shared and
        // logged either way.
        QCOMPARE(page.messages,
                 QStringList{label + (copied ? QStringLiteral(" is ready to send and has also been copied.")
                                             : QStringLiteral(" is ready to send."))});
    }

    // A link shared once is shared again while it is the project's live one, so the link the client
    // already has keeps working; a link replaced since (from another computer) or another user of
    // this computer gets a new one.
    void reviewLinkIsSharedAgainWhileLive_data() {
        QTest::addColumn<QString>("between"); // what happens between the two shares
        QTest::addColumn<QString>("second");  // the token the second share hands out
        QTest::addColumn<QStringList>("calls");
        const QString make = QStringLiteral("commercial_review_token");
        const QString check = QStringLiteral("commercial_review_token_is_live");
        // The second share asks whether the kept token is still live, is told that it is and makes
        // no new one.
        QTest::newRow("nothing: the same link") << ""
                                                << "tok-1" << QStringList{make, check};
        // The other computer's link takes "tok-2", so the page's new one is "tok-3": it asks,
        // hears that its token has ended and makes another.
        QTest::newRow("replaced elsewhere: a new link") << "replaced"
                                                        << "tok-3" << QStringList{make, check, make};
        // No question in between: nothing is kept for this user, so there is no token to ask
        // about.
        QTest::newRow("another user: their own link") << "user"
                                                      << "tok-2" << QStringList{make, make};
    }
    void reviewLinkIsSharedAgainWhileLive() {
        QFETCH(QString, between);
        QFETCH(QString, second);
        QFETCH(QStringList, calls);
        PageFixture page;
        // Set before the page shares, so the backend hands out and remembers tokens in place of
        // one fixed answer.
        page.remote->issuesTokens = true;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        async::waitForTask(page.state->copyClientReviewLink());
        QCOMPARE(page.shares->shared.size(), 1);
        // The token the link of a share carries.
        auto tokenShared = [&page](qsizetype share) {
            // The link is what follows the first line break; the label stands before it.
            const QUrl link(page.shares->shared.at(share).second.section(QLatin1Char('\n'), 1));
            return QUrlQuery(link).queryItemValue(QStringLiteral("token"));
        };
        QCOMPARE(tokenShared(0), QStringLiteral("tok-1"));
        if (between == QLatin1String("replaced")) {
            // Another computer's new link: it ends "tok-1" at the server, while this device still
            // remembers that token. The call is then taken off the list again, so that the calls
            // compared are the page's own.
            async::waitForTask(page.remote->rpc(QStringLiteral("commercial_review_token"), {}));
            page.remote->rpcs.removeLast();
        } else if (between == QLatin1String("user")) {
            // The same device and settings under another account. The kept token belongs to the
            // first user and may not be found.
            page.remote->user = QStringLiteral("user-b");
        }
        async::waitForTask(page.state->copyClientReviewLink());
        QCOMPARE(page.shares->shared.size(), 2);
        QCOMPARE(tokenShared(1), second);
        QCOMPARE(page.remote->rpcs, calls);
        // Kept per user and project, as it was last made.
        QCOMPARE(page.memory.texts->value(CommercialStatementStorage::reviewLinkKey(*page.remote->user, pageProject)),
                 second);
    }

    void excelExport_data() {
        QTest::addColumn<int>("statements");
        QTest::addColumn<bool>("combined"); // the dialog's answer; with "cancelled" none
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("fileName"); // empty: nothing downloaded
        QTest::addColumn<QString>("message");
        // Without a statement there is nothing to export, so neither the dialog nor a message
        // appears.
        QTest::newRow("no statements") << 0 << false << false << true << false << ""
                                       << "";
        QTest::newRow("one statement, no dialog")
            << 1 << false << false << true << false << "quay-main-works-financial-statement.xlsx"
            << "Main works Excel statement downloaded.";
        QTest::newRow("several, the combined project")
            << 2 << true << false << true << true << "quay-combined-project-financial-statement.xlsx"
            << "Combined project Excel statement downloaded.";
        QTest::newRow("several, cancelled") << 2 << false << true << true << true << ""
                                            << "";
        // The workbook was made and offered, but the user dismissed the save panel. That is no
        // failure, and no download may be claimed.
        QTest::newRow("save panel dismissed")
            << 1 << false << false << false << false << "quay-main-works-financial-statement.xlsx"
            << "";
    }
    void excelExport() {
        QFETCH(int, statements);
        QFETCH(bool, combined);
        QFETCH(bool, cancelled);
        QFETCH(bool, written);
        QFETCH(bool, asked);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        PageFixture page;
        page.serverHolds(QStringLiteral("20"));
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements.clear();
        for (int i = 0; i < statements; ++i) {
            // The first statement is s0, "Main works", and a second one would be s1, "Fit out".
            document.financialStatements << ProjectFinancialStatement{
                QStringLiteral("s%1").arg(i), i ? QStringLiteral("Fit out") : QStringLiteral("Main works"), 100};
        }
        // Set for the rows without a dialog too; there the count of dialogs proves that it was not
        // asked for.
        if (!cancelled) {
            page.desk->excelChoice = CommercialExcelSelection{std::nullopt, combined};
        }
        page.desk->written = written;
        async::waitForTask(page.state->downloadExcel());
        QCOMPARE(page.desk->excelDialogs, asked ? 1 : 0);
        QCOMPARE(page.desk->downloads.size(), fileName.isEmpty() ? 0 : 1);
        if (!fileName.isEmpty()) {
            QCOMPARE(page.desk->downloads.first().second, fileName);
            const CommercialFinancialXlsxImport back =
                parseCommercialFinancialStatementXlsx(page.desk->downloads.first().first);
            // Reads the file back: it has to name this project, because the import turns away
            // workbooks of another one.
            QCOMPARE(back.projectId, page.project.id);
        }
        QCOMPARE(page.messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A returned workbook of this project: statement "a" holds provisional sum 1 and variation 2,
    // statement "b" variation 3; the client approves variation 2 with a comment.
    void importFixture(PageFixture &page, const QString &workbookProject, QList<qint64> answeredIds) {
        // Qt Test runs slots without parameters, so this one, which takes three, is left to the
        // tests that call it.
        page.serverHolds(QStringLiteral("20"));
        page.load();
        CommercialDocument &document = page.state->statement();
        document.financialStatements = {
            ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("Main works"), 100},
            ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("Fit out"), 50}};
        const auto lineOf = [](qint64 id, const QString &statement) {
            CommercialLine line = CommercialLine::blank(QStringLiteral("L%1").arg(id));
            // Overwrites the id that blank() gave with a fixed one, since the answers are matched
            // by line id.
            line.id = id;
            line.financialStatementId = statement;
            return line;
        };
        document.provisionalSums = {lineOf(1, QStringLiteral("a"))};
        document.variations = {lineOf(2, QStringLiteral("a")), lineOf(3, QStringLiteral("b"))};
        // The same project under the id asked for, so that a workbook of another project differs
        // in that alone.
        Project owner = page.project;
        owner.id = workbookProject;
        // The workbook is made from the page's own document, as an export of the combined project
        // would be, and then filled in as a client would.
        CommercialFinancialXlsxData data = workbook_exchange::workbookData(CommercialExcelSelection{std::nullopt, true},
                                                                           document, owner, {}, QDate(2026, 5, 1));
        // Lines that are not asked for are taken out, so the workbook can hold fewer lines than
        // the document.
        data.variations.removeIf(
            [&](const CommercialXlsxLine &line) { return !answeredIds.contains(line.id.toLongLong()); });
        data.provisionalSums.removeIf(
            [&](const CommercialXlsxLine &line) { return !answeredIds.contains(line.id.toLongLong()); });
        for (CommercialXlsxLine &line : data.variations) {
            // Variations are answered and provisional sums are not. A sum left in the workbook
            // therefore matches a line without changing it.
            line.clientApprovalStatus = QStringLiteral("Approved");
            // The outer spaces are there to be trimmed by the import.
            line.clientComments = QStringLiteral("  Go ahead  ");
        }
        page.desk->picked = PickedFile{QStringLiteral("returned.xlsx"), buildCommercialFinancialStatementXlsx(data)};
    }

    void importFailures_data() {
        QTest::addColumn<QString>("failure");
        // The message is also the key of the row: the test picks what to prepare by words found in
        // it.
        QTest::newRow("empty file") << "The selected Excel file could not be read.";
        QTest::newRow("not a workbook") << "The Excel workbook could not be read.";
        QTest::newRow("another project's workbook") << "This workbook belongs to a different Pellorin project.";
        QTest::newRow("no matching line") << "No matching Pellorin financial lines were found in this workbook.";
    }
    void importFailures() {
        QFETCH(QString, failure);
        PageFixture page;
        const bool otherProject = failure.contains(QStringLiteral("different"));
        const bool noMatch = failure.startsWith(QStringLiteral("No matching"));
        importFixture(page, otherProject ? QStringLiteral("elsewhere") : page.project.id,
                      noMatch ? QList<qint64>{3} : QList<qint64>{2});
        // Tested first, because "could not be read" stands in both of the first two messages and
        // would catch the empty file as well.
        if (failure.contains(QStringLiteral("selected"))) {
            page.desk->picked->bytes.clear();
        } else if (failure.contains(QStringLiteral("could not be read"))) {
            // Starts like a zip archive, which an Excel workbook is, and then breaks off.
            page.desk->picked->bytes = "PK\x03\x04 not really";
        }
        // Both later answers are given, so a failure cannot be mistaken for a dismissed dialog.
        page.desk->importChoice = QStringLiteral("a");
        page.desk->timing = CommercialExcelImportTiming{QDate(2026, 5, 3), std::nullopt};
        // Normalised text, so the comparison is about content and not about the order of fields.
        const QByteArray before = commercial::normalisedStatementJson(page.state->statement().toJson());
        async::waitForTask(page.state->importClientExcel());
        QCOMPARE(page.messages, QStringList{QStringLiteral("Import failed: ") + failure});
        // The file is turned down before the user is asked when the client decided.
        QVERIFY(page.desk->decisions.isEmpty());
        QCOMPARE(commercial::normalisedStatementJson(page.state->statement().toJson()), before);
    }

    void importCancelsChangeNothing_data() {
        QTest::addColumn<int>("step"); // 0 the picker, 1 the statement choice, 2 the decision time
        QTest::newRow("file picker") << 0;
        QTest::newRow("statement choice") << 1;
        QTest::newRow("decision time") << 2;
    }
    void importCancelsChangeNothing() {
        QFETCH(int, step);
        PageFixture page;
        importFixture(page, page.project.id, {2});
        if (step == 0) {
            page.desk->picked.reset();
        }
        // Left out at step 1, so the statement choice ends as dismissed. The decision time is not
        // set in any row, which is what stops step 2.
        if (step != 1) {
            page.desk->importChoice = QStringLiteral("a");
        }
        const QByteArray before = commercial::normalisedStatementJson(page.state->statement().toJson());
        const std::optional<QString> selected = page.state->selectedStatementId();
        async::waitForTask(page.state->importClientExcel());
        QVERIFY(page.messages.isEmpty());
        // The decision is asked for at the last step alone; the two earlier cancels end the import
        // before it.
        QCOMPARE(page.desk->decisions.size(), step == 2 ? 1 : 0);
        QCOMPARE(commercial::normalisedStatementJson(page.state->statement().toJson()), before);
        // At step 2 a statement had been chosen already, but the page turns to it when the import
        // goes through and not before.
        QCOMPARE(page.state->selectedStatementId(), selected);
    }

    void importWithOneStatementAsksNoChoice() {
        PageFixture page;
        importFixture(page, page.project.id, {2, 3});
        CommercialDocument &document = page.state->statement();
        document.financialStatements.removeLast();
        page.desk->timing = CommercialExcelImportTiming{QDate(2026, 5, 3), std::nullopt};
        async::waitForTask(page.state->importClientExcel());
        // The combined workbook meets the one statement there is: every line of the document is its.
        QVERIFY(page.desk->importDialogs.isEmpty());
        QCOMPARE(page.desk->decisions, (QList<QPair<int, int>>{{2, 2}}));
        QCOMPARE(page.messages, QStringList{QStringLiteral("2 client responses imported into Main works.")});
        // No time was given, so the answer is dated by the day alone.
        QCOMPARE(document.variations[1].clientRespondedAt, QStringLiteral("2026-05-03"));
    }

    void importAppliesChangedAnswers() {
        PageFixture page;
        importFixture(page, page.project.id, {1, 2, 3});
        page.desk->importChoice = QStringLiteral("a");
        // Day and time together become "2026-05-03T14:05:00" on the line and in its journal.
        page.desk->timing = CommercialExcelImportTiming{QDate(2026, 5, 3), QTime(14, 5)};
        // B is on show while the answers are for A, so the page has to change its selection.
        page.state->setSelectedStatementId(QStringLiteral("b"));
        async::waitForTask(page.state->importClientExcel());
        // The combined workbook: the dialog is shown it, and only statement "a"'s lines match.
        QCOMPARE(page.desk->importDialogs, QStringList{QStringLiteral("combined-project")});
        // Two lines of A match, provisional sum 1 and variation 2. Just the variation has an
        // answer that differs from the document, so one is changed.
        QCOMPARE(page.desk->decisions, (QList<QPair<int, int>>{{2, 1}}));
        QCOMPARE(page.messages, QStringList{QStringLiteral("1 client response imported into Main works.")});
        QCOMPARE(page.state->selectedStatementId(), std::optional<QString>(QStringLiteral("a")));
        QVERIFY(page.state->isSaved());
        const CommercialLine &answered = page.state->statement().variations[0];
        QCOMPARE(answered.clientStatus, QStringLiteral("Approved"));
        // The client's answer also moves the line's own status, not just the field that keeps what
        // the client said.
        QCOMPARE(answered.status, QStringLiteral("Approved"));
        QCOMPARE(answered.clientComment, QStringLiteral("Go ahead"));
        QCOMPARE(answered.clientRespondedAt, QStringLiteral("2026-05-03T14:05:00"));
        QCOMPARE(answered.communicationJournal.size(), 1);
        // The journal names the import as the source, since the workbook does not tell who filled
        // it in.
        QCOMPARE(answered.communicationJournal.first().responder, QStringLiteral("Client Excel import"));
        QCOMPARE(answered.communicationJournal.first().createdAt, QStringLiteral("2026-05-03T14:05:00"));
        // Statement "b"'s variation and the unanswered provisional sum stay as they were.
        QVERIFY(page.state->statement().variations[1].clientStatus.isEmpty());
        // The sum was in the workbook but without an answer, and a match alone must not leave a
        // journal entry.
        QVERIFY(page.state->statement().provisionalSums[0].communicationJournal.isEmpty());

        // The same answers again: nothing differs, and the import still reports its count.
        page.messages.clear();
        async::waitForTask(page.state->importClientExcel());
        QCOMPARE(page.messages, QStringList{QStringLiteral("0 client responses imported into Main works.")});
        // Importing the same file twice may not repeat the journal entry, since nothing on the
        // line differs any more.
        QCOMPARE(page.state->statement().variations[0].communicationJournal.size(), 1);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialPageState)
#include "test_commercial_page_state.moc"
