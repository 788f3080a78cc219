// The client review page over a fake of what it reaches: loading and its failures, the choice before
// sending, the copy-downloaded flag, both submissions, the review copy, and what the screen shows
// (header, snag groups, cards, evidence, plans and completion photos).

#include "async/wait_for.h"
#include "backend/errors.h"
#include "event_turns.h"
#include "features/project_records/domain/client_review.h"
#include "features/project_records/presentation/client_review_page.h"
#include "features/project_records/presentation/client_review_views.h"
#include "record_fixtures.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/transient_message.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace clientreviewpagetest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;
using pellorin::testing::runQueuedWork;

// Builds a one-colour picture as inline data. Callers vary size or colour where a test must tell
// pictures apart, or needs certain proportions, as the 320 by 100 plan does in widthRules.
QString reviewPngUrl(int width = 40, int height = 30, QColor colour = Qt::darkCyan) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), colour));
}

// Labelled as a PNG, but no picture can be made from it. The panels must drop it: it gives no
// tile, no completion thumbnail and no plan.
const QString brokenUrl = QStringLiteral("data:image/png;base64,AAAA");

// One load's answer, held until the test opens it.
class ReviewLoadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the test, never by the gate itself. fakeLoad waits on it, so the test decides
    // when, and in which order, held loads answer.
    void opened();
};

// Everything the services read or record for one test. The page's services and the coroutines
// share it through a shared_ptr and read it when they run, so a test can change a field between
// two steps and the next call sees the new value.
struct FakeReview {
    QJsonObject payload;
    std::exception_ptr loadFailure;
    // Read twice in fakeLoad: once to decide whether to wait, and again after the gate opens to
    // rename the project after the token. Set it before the page is opened, and leave it set until
    // the held loads have answered.
    bool holdLoads = false;
    // Listed in the order the loads began. A gate is deleted soon after it opens, but its entry
    // stays here, so emit on each gate once only and use the list afterwards just for its size.
    QList<std::pair<QString, ReviewLoadGate *>> heldLoads; // token and its gate
    bool signedIn = false;
    std::optional<QString> storedDefaults;
    int storedDefaultAsks = 0;
    // One array for each submission that went through, so the size of the list counts submissions
    // and the size of an array counts records.
    QList<QJsonArray> clientRows;
    QList<QJsonArray> tradeRows;
    std::exception_ptr submitFailure;
    QStringList pickedPhotos;
    QList<ClientReviewCopyRequest> builds;
    std::exception_ptr buildFailure;
    // False plays the part of a save panel that the user cancels: the copy was built and its name
    // offered, but no file came of it.
    bool saveWritesFile = true;
    QStringList savedNames;
    QList<PdfReportExport> logged;
    // A fixed clock. It makes the dated log reference and the response time after a submission
    // exact values to compare with.
    Instant now = at(QStringLiteral("2026-03-10T09:00:00Z"));
};

// The fake and the token are taken by value because the coroutine may outlive its caller while it
// waits at the gate; references could dangle by the time it goes on. Waiting comes before the
// failure check, so a held load can first be seen loading and then fail.
QCoro::Task<ActionReviewPayload> fakeLoad(std::shared_ptr<FakeReview> fake, QString token) {
    if (fake->holdLoads) {
        auto *gate = new ReviewLoadGate;
        // Listed before the wait begins, since the test can only open a gate it finds here.
        fake->heldLoads.append({token, gate});
        co_await qCoro(gate, &ReviewLoadGate::opened);
        // Put off to the event loop because this code may be running inside the gate's own signal,
        // where deleting the sender at once would be an error.
        gate->deleteLater();
    }
    if (fake->loadFailure) {
        std::rethrow_exception(fake->loadFailure);
    }
    // A copy, so the renaming below touches one answer and not the payload that later loads start
    // from. With token "second" the answer's project is called "Site for second", which shows
    // whose load the page kept.
    QJsonObject payload = fake->payload;
    if (fake->holdLoads) {
        QJsonObject project = payload.value("project").toObject();
        project.insert("project_name", "Site for " + token);
        payload.insert("project", project);
    }
    // The second argument pairs a stored reference with the inline picture that stands in for it.
    // tradeSubmissionSendsEverySnag relies on this pair: its snag carries the same green 20 by 20
    // picture, and the reference is what must be sent back.
    co_return ActionReviewPayload::fromJson(
        payload, {{"storage://project-media/p-1/done.jpg", reviewPngUrl(20, 20, Qt::green)}});
}

QCoro::Task<std::optional<QString>> fakeStoredDefaults(std::shared_ptr<FakeReview> fake) {
    // Counted even when there is nothing stored, so a test can tell "not asked" from "asked and
    // found nothing".
    ++fake->storedDefaultAsks;
    co_return fake->storedDefaults;
}

// Serves both kinds of submission and files the rows by kind. The failure is thrown before
// anything is recorded, so a failed submission adds no rows and tests can count only those that
// went through.
QCoro::Task<> fakeSubmit(std::shared_ptr<FakeReview> fake, QJsonArray rows, bool trade) {
    if (fake->submitFailure) {
        std::rethrow_exception(fake->submitFailure);
    }
    (trade ? fake->tradeRows : fake->clientRows).append(rows);
    co_return;
}

QCoro::Task<QStringList> fakePick(std::shared_ptr<FakeReview> fake) { co_return fake->pickedPhotos; }

QCoro::Task<QByteArray> fakeBuild(std::shared_ptr<FakeReview> fake, ClientReviewCopyRequest request) {
    // Thrown before the request is recorded, so builds.last() is the last copy that could be
    // built, not the last one asked for.
    if (fake->buildFailure) {
        std::rethrow_exception(fake->buildFailure);
    }
    fake->builds.append(request);
    co_return QByteArray("%PDF-1.7 review");
}

QCoro::Task<bool> fakeSave(std::shared_ptr<FakeReview> fake, QString fileName) {
    // The name is recorded whether or not a file is written, so savedNames lists what was offered
    // and only the returned value tells whether it was saved.
    fake->savedNames.append(fileName);
    co_return fake->saveWritesFile;
}

QCoro::Task<> fakeLog(std::shared_ptr<FakeReview> fake, PdfReportExport pdf) {
    fake->logged.append(pdf);
    co_return;
}

// Each lambda holds its own shared_ptr, so the fake lives as long as a page or a running coroutine
// needs it. Most arguments are dropped; the token is kept because it tells loads apart.
// Classification is the real function, so the failure tests check the texts users would read.
ClientReviewServices servicesOf(const std::shared_ptr<FakeReview> &fake) {
    ClientReviewServices services;
    services.loadPayload = [fake](QString, QString token) { return fakeLoad(fake, token); };
    services.signedIn = [fake] { return fake->signedIn; };
    services.loadStoredDefaults = [fake](QString) { return fakeStoredDefaults(fake); };
    services.submitClient = [fake](QString, QString, QString, QString, QJsonArray rows) {
        return fakeSubmit(fake, rows, false);
    };
    services.submitTrade = [fake](QString, QString, QString, QString, QJsonArray rows) {
        return fakeSubmit(fake, rows, true);
    };
    services.pickPhotos = [fake](QWidget *) { return fakePick(fake); };
    services.buildPdf = [fake](ClientReviewCopyRequest request) { return fakeBuild(fake, request); };
    services.download = [fake](QByteArray, QString fileName) { return fakeSave(fake, fileName); };
    services.recordExport = [fake](PdfReportExport pdf) { return fakeLog(fake, pdf); };
    services.classify = classifyReviewLoadFailure;
    services.now = [fake] { return fake->now; };
    return services;
}

// The id and project id are set on top of the serialised record, replacing any value already
// there, so each row carries the ids by which tests later find its record.
QJsonObject rowOf(const ProjectActionItem &record) {
    QJsonObject row = record.toRowWithIdentity().toJsonObject();
    row.insert("id", record.id);
    row.insert("project_id", record.projectId);
    return row;
}

// The project values show up in later expectations: "Block A" becomes "block-a" in the file names,
// and the lack of an address gives the header its "No site address recorded" text. Records keep
// the order they are given in.
QJsonObject payloadOf(const QList<ProjectActionItem> &records, const QJsonObject &settings = {}) {
    QJsonArray actions;
    for (const ProjectActionItem &record : records) {
        actions.append(rowOf(record));
    }
    return QJsonObject{{"project", QJsonObject{{"id", "p-1"},
                                               {"workspace_id", "7d8f5a52-0000-4000-8000-000000000001"},
                                               {"project_name", "Block A"},
                                               {"client_name", "Acme Homes"}}},
                       {"settings", settings},
                       {"actions", actions}};
}

// The "snag-list" tag makes the record a snag for the review. The owner name serves as the trade,
// which is what setTradeFilter selects by; without an owner the fixture's own value stays.
ProjectActionItem snagItem(const QString &id, const QString &reference, const QString &owner = QString()) {
    ProjectActionItem snag = withTags(record(id, "Snag", reference), {"snag-list"});
    if (!owner.isEmpty()) {
        snag.ownerName = owner;
    }
    return snag;
}

QCborMap snagMetaEntry(std::initializer_list<std::pair<QString, QCborValue>> values) {
    QCborMap meta = entry(values);
    // Set after the caller's values, so the entry keeps this type whatever was passed in.
    // Completion photos and plan locations are given to the page in such entries of the client
    // journal.
    meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
    return meta;
}

// Gives an empty string while no error is shown, so QTRY_COMPARE can poll it during loading
// without a null check.
QString errorText(const ProjectActionsClientReviewPage &page) {
    auto *label = page.findChild<QLabel *>("client-review-error-text");
    return label ? label->text() : QString();
}

QPushButton *buttonLabelled(QWidget *parent, const QString &text) {
    // Compares the whole text, so the wording of the dialog's buttons is part of what the tests
    // hold fixed. The first match wins, and null means no button has that text.
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QString shownMessage(QWidget *page) {
    TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Each test function, and each row of a data-driven one, gets a fresh fake from init, so nothing
// recorded or set in one run reaches the next.
class TestClientReviewPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeReview> fake;

    // Returns without waiting for the load, so callers first wait until isLoading is false, or
    // look at the loading state while a gate holds it. An empty snag list is passed as no value at
    // all, not as an empty name.
    std::unique_ptr<ProjectActionsClientReviewPage> open(const QString &type, const QString &snagList = QString()) {
        auto page = std::make_unique<ProjectActionsClientReviewPage>(
            ProjectActionsClientReviewPage::Arguments{"p-1", "tok", type,
                                                      snagList.isEmpty() ? std::nullopt : std::optional(snagList)},
            servicesOf(fake));
        page->resize(1280, 900);
        page->show();
        return page;
    }
    // Call it before downloadPdf: a change to either name makes the downloaded copy stale, and the
    // next submission would then stop to ask about the PDF.
    static void fill(ProjectActionsClientReviewPage &page, const QString &organisation, const QString &signatory) {
        page.organisationInput()->setText(organisation);
        page.signatoryInput()->setText(signatory);
    }
    // Null before the dialog has been made. Callers also ask isVisible, because a dialog that has
    // been answered may still be found for a while.
    static DialogFrame *choiceDialog(ProjectActionsClientReviewPage &page) {
        return page.findChild<DialogFrame *>("client-submit-pdf-choice");
    }

private Q_SLOTS:
    void init() { fake = std::make_shared<FakeReview>(); }

    // Only a refused link and a missing function get a text of their own. An ordinary AppError,
    // such as the missing token or the unavailable photo, has its message replaced by the general
    // text, so what the page shows differs from what was thrown.
    void loadFailures_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("message");
        const QString other =
            "This action review link could not be opened. Please ask the contractor to issue a fresh link.";
        QTest::newRow("project not a map") << 0 << other;
        QTest::newRow("missing token") << 1 << other;
        QTest::newRow("refused link") << 2
                                      << "This action review link is invalid or no longer available. Please ask the "
                                         "contractor to issue a fresh link.";
        QTest::newRow("function missing") << 3
                                          << "The action review link backend is not ready yet. Please run the "
                                             "action review Supabase update, then copy the link again.";
        QTest::newRow("photo unavailable") << 4 << other;
    }
    void loadFailures() {
        QFETCH(int, shape);
        QFETCH(QString, message);
        fake->payload = payloadOf({record("a1", "Action")});
        switch (shape) {
        case 0: fake->payload.insert("project", "Block A"); break;
        case 1:
            fake->loadFailure = std::make_exception_ptr(AppError("This review link is missing its secure token."));
            break;
        case 2:
            fake->loadFailure = std::make_exception_ptr(
                ReviewLinkRefusedError("This action review link is invalid or no longer available."));
            break;
        case 3: fake->loadFailure = std::make_exception_ptr(backend::FunctionError(404, QJsonValue())); break;
        default:
            fake->loadFailure = std::make_exception_ptr(
                AppError("A snag photo is unavailable. Please reopen the link or contact the project team."));
        }
        // Holding the load lets the test check the loading state before the failure arrives.
        // Without the gate the page could have failed already when open returns.
        fake->holdLoads = true;
        auto page = open("action");
        QTRY_COMPARE(fake->heldLoads.size(), 1);
        QVERIFY(page->isLoading());
        QVERIFY(page->findChild<QWidget *>("client-review-loading"));
        QVERIFY(!page->findChild<QWidget *>("client-review-header"));
        // Lets fakeLoad run on to its failure. After that the page must have neither header nor
        // submit button, so a failed link offers nothing to answer.
        Q_EMIT fake->heldLoads.first().second->opened();
        QTRY_COMPARE(errorText(*page), message);
        QVERIFY(!page->isLoading());
        QVERIFY(!page->findChild<QWidget *>("client-review-header"));
        QVERIFY(!page->submitButton());
    }

    void titleDefaultsAndRecords() {
        QJsonObject settings{{"companyName", "Payload Build"}};
        fake->payload = payloadOf({record("a1", "Action")}, settings);
        QJsonArray actions = fake->payload["actions"].toArray();
        // A string and a number among the records must be skipped without failing the load: of
        // three entries, one record is left.
        actions.append("not a record");
        actions.append(42);
        fake->payload.insert("actions", actions);

        // Signed out, the stored defaults are not asked.
        auto signedOut = open("action");
        QTRY_VERIFY(!signedOut->isLoading());
        QCOMPARE(fake->storedDefaultAsks, 0);
        QCOMPARE(signedOut->titleDefaults().companyName, QStringLiteral("Payload Build"));
        QCOMPARE(signedOut->allRecords().size(), 1);

        // Signed in, stored defaults that do not read leave the payload's.
        fake->signedIn = true;
        // Text that does not parse still counts as one ask. The page must fall back to the
        // payload's company name and open as usual, without an error.
        fake->storedDefaults = QStringLiteral("{not json");
        auto invalid = open("action");
        QTRY_VERIFY(!invalid->isLoading());
        QCOMPARE(fake->storedDefaultAsks, 1);
        QCOMPARE(invalid->titleDefaults().companyName, QStringLiteral("Payload Build"));

        // Stored defaults that read replace them, logo or not.
        fake->storedDefaults = QStringLiteral(R"({"companyName": "Stored Build"})");
        auto stored = open("action");
        QTRY_VERIFY(!stored->isLoading());
        QCOMPARE(stored->titleDefaults().companyName, QStringLiteral("Stored Build"));

        // No "actions" at all: the kind's empty text.
        fake->payload.remove("actions");
        // The plural form of the type is accepted as well as "rfi", which other tests use.
        auto empty = open("rfis");
        QTRY_VERIFY(!empty->isLoading());
        auto *text = empty->findChild<QLabel *>("client-review-empty-text");
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("There are no open RFIs to review."));
    }

    void anArgumentChangeDropsTheOvertakenLoad() {
        ProjectActionItem snag = snagItem("s1", "SG-001", "Electrical");
        fake->payload = payloadOf({snag});
        fake->holdLoads = true;
        auto page = open("trade-snag");
        QTRY_COMPARE(fake->heldLoads.size(), 1);
        page->setArguments({"p-1", "second", QString("trade-snag"), std::nullopt});
        // Checked at once, without polling: setArguments must start the new load before it
        // returns, even though the first is still waiting.
        QCOMPARE(fake->heldLoads.size(), 2);
        // The newer load answers first, then the overtaken one: the page keeps the newer.
        Q_EMIT fake->heldLoads.at(1).second->opened();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->project()->projectName, QStringLiteral("Site for second"));
        Q_EMIT fake->heldLoads.at(0).second->opened();
        // Gives the overtaken load time to finish. Without this the name would still be right
        // simply because the old answer had not yet arrived.
        runQueuedWork();
        QCOMPARE(page->project()->projectName, QStringLiteral("Site for second"));

        // Per-record state of the old link goes with a change of arguments.
        page->setTradeFilter("Electrical");
        // The snag has no completion photos, but even a removal that takes nothing away starts an
        // edited photo list for the record. That gives the page some per-record state, which the
        // change of arguments below must drop.
        page->removeTradeCompletionPhoto("s1", 0);
        QVERIFY(page->tradePhotosFor("s1"));
        page->setArguments({"p-1", "third", QString("trade-snag"), std::nullopt});
        // This load is held and never opened, so what follows shows the page cleared at the change
        // itself and not when a new answer arrives.
        QVERIFY(page->isLoading());
        QVERIFY(!page->tradePhotosFor("s1"));
        QVERIFY(!page->statusFor("s1"));
        QCOMPARE(page->tradeFilter(), QString(allTradesFilter));
        QVERIFY(page->visibleRecords().isEmpty());
        // Unchanged arguments start nothing.
        page->setArguments({"p-1", "third", QString("trade-snag"), std::nullopt});
        QCOMPARE(fake->heldLoads.size(), 3);
    }

    // A change to something the client or trade fills in makes the downloaded copy stale, so the
    // flag goes. The trade filter only changes which snags are on screen, and the flag stays.
    void staleCopyFlag_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("organisation") << 0 << true;
        QTest::newRow("signatory") << 1 << true;
        QTest::newRow("comment") << 2 << true;
        QTest::newRow("photo added") << 3 << true;
        QTest::newRow("photo removed") << 4 << true;
        QTest::newRow("removal past the end") << 5 << true;
        QTest::newRow("trade filter") << 6 << false;
    }
    void staleCopyFlag() {
        QFETCH(int, change);
        QFETCH(bool, cleared);
        ProjectActionItem snag = snagItem("s1", "SG-001", "Electrical");
        // One stored photo, so there is something to remove at position 0, while position 7 lies
        // past the end.
        snag.clientJournal = {snagMetaEntry({{"completion_photos", QCborArray{reviewPngUrl()}}})};
        fake->payload = payloadOf({snag});
        fake->pickedPhotos = {reviewPngUrl(10, 10)};
        auto page = open("trade-snag");
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(async::waitForTask(page->downloadPdf()));
        QVERIFY(page->copyDownloaded());
        switch (change) {
        // A real key press, so the change takes the same path as a user's typing.
        case 0: QTest::keyClick(page->organisationInput(), Qt::Key_A); break;
        case 1: QTest::keyClick(page->signatoryInput(), Qt::Key_A); break;
        case 2: page->commentInput("s1")->insertPlainText("x"); break;
        case 3: async::waitForTask(page->pickTradeCompletionPhotos("s1")); break;
        case 4: page->removeTradeCompletionPhoto("s1", 0); break;
        case 5: page->removeTradeCompletionPhoto("s1", 7); break;
        default: page->setTradeFilter("Electrical");
        }
        QCOMPARE(page->copyDownloaded(), !cleared);
        // The list still holds its one photo, yet the flag was cleared: a removal counts as a
        // change even when it removes nothing.
        if (change == 5) {
            QCOMPARE(page->tradePhotosFor("s1")->size(), 1);
        }
    }

    // The last four columns go together. A submission follows "Submit without PDF", or a download
    // that really wrote a file; the flag and the log entry need the written file, so a cancelled
    // save panel leaves sent, flag and log as a cancelled dialog does.
    void choiceBeforeSending_data() {
        QTest::addColumn<QString>("answer"); // "" dismisses the dialog
        QTest::addColumn<bool>("saveWritesFile");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("logged");
        QTest::newRow("dismissed") << "" << true << false << false << 0;
        QTest::newRow("cancel") << "Cancel" << true << false << false << 0;
        QTest::newRow("without pdf") << "Submit without PDF" << true << true << false << 0;
        QTest::newRow("download first") << "Download PDF first" << true << true << true << 1;
        QTest::newRow("save panel cancelled") << "Download PDF first" << false << false << false << 0;
    }
    void choiceBeforeSending() {
        QFETCH(QString, answer);
        QFETCH(bool, saveWritesFile);
        QFETCH(bool, sent);
        QFETCH(bool, flag);
        QFETCH(int, logged);
        fake->payload = payloadOf({record("r1", "RFI")});
        fake->saveWritesFile = saveWritesFile;
        auto page = open("rfi");
        QTRY_VERIFY(!page->isLoading());
        fill(*page, "Acme Homes", "Ann");
        // The task is not waited for here, because it cannot end until the dialog is answered
        // further down.
        page->submitReview();
        QTRY_VERIFY(choiceDialog(*page));
        DialogFrame *dialog = choiceDialog(*page);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Download PDF before submitting?"));
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            buttonLabelled(dialog, answer)->click();
        }
        QTRY_VERIFY(!choiceDialog(*page) || !choiceDialog(*page)->isVisible());
        // The submission goes on after the dialog has closed, so queued work must run before the
        // rows are counted; otherwise a row that expects no submission could pass too early.
        runQueuedWork();
        QCOMPARE(fake->clientRows.size(), sent ? 1 : 0);
        QCOMPARE(page->copyDownloaded(), flag);
        QCOMPARE(fake->logged.size(), logged);
        QVERIFY(!page->isSubmitting());

        // After a copy the next submission goes at once; without one the question comes again.
        page->submitReview();
        if (flag) {
            // Two in all: the first submission came after the download, and the second went out
            // without a question because the copy still matches the answers.
            QTRY_COMPARE(fake->clientRows.size(), 2);
            QVERIFY(!choiceDialog(*page) || !choiceDialog(*page)->isVisible());
        } else {
            QTRY_VERIFY(choiceDialog(*page) && choiceDialog(*page)->isVisible());
            // Answers the open question, so the waiting submission does not outlive the test with
            // its dialog still up.
            choiceDialog(*page)->reject();
        }
    }

    void missingRespondentsOpenNoDialog_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("client") << "rfi"
                                << "Please add the client organisation and client signatory name.";
        QTest::newRow("trade") << "trade-snag"
                               << "Please add the trade/company and the person completing the update.";
    }
    void missingRespondentsOpenNoDialog() {
        QFETCH(QString, type);
        QFETCH(QString, message);
        // One record of each kind, so both types of page have something to submit and only the
        // missing name can stop them.
        fake->payload = payloadOf({record("r1", "RFI"), snagItem("s1", "SG-001")});
        auto page = open(type);
        QTRY_VERIFY(!page->isLoading());
        // Spaces alone count as missing. The second name is filled in, which shows that one blank
        // field is enough to stop the submission before the dialog.
        fill(*page, "   ", "Ann");
        page->submitReview();
        runQueuedWork();
        QCOMPARE(shownMessage(page.get()), message);
        QVERIFY(!choiceDialog(*page));
        QVERIFY(fake->clientRows.isEmpty() && fake->tradeRows.isEmpty());
    }

    // On a snag page the stored "Approved" goes out as "Signed off". The second snag, for which no
    // status is chosen, goes out as "Further action required", and its comment loses the spaces
    // around it.
    void clientSubmissionAndButtonLabels() {
        ProjectActionItem approved = snagItem("s1", "SG-001");
        approved.clientStatus = QStringLiteral("Approved");
        fake->payload = payloadOf({approved, snagItem("s2", "SG-002")});
        auto page = open("snag");
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->submitButton()->text(), QStringLiteral("Submit responses"));
        fill(*page, "Acme Homes", "Ann");
        page->commentInput("s2")->setPlainText("  Gap at skirting  ");
        // Downloading first means submitReview has no question to ask. Otherwise waiting for its
        // task would hang on a dialog nobody answers. Other tests that wait for submitReview
        // prepare it in the same way.
        QVERIFY(async::waitForTask(page->downloadPdf()));
        async::waitForTask(page->submitReview());
        QCOMPARE(fake->clientRows.size(), 1);
        const QJsonArray rows = fake->clientRows.first();
        QCOMPARE(rows.at(0).toObject(),
                 (QJsonObject{{"id", "s1"}, {"client_status", "Signed off"}, {"client_comment", ""}}));
        QCOMPARE(rows.at(1).toObject(), (QJsonObject{{"id", "s2"},
                                                     {"client_status", "Further action required"},
                                                     {"client_comment", "Gap at skirting"}}));
        QCOMPARE(page->submitButton()->text(), QStringLiteral("Submitted"));
        QCOMPARE(shownMessage(page.get()), QStringLiteral("Responses submitted to Pellorin."));

        // A failure keeps "Submitted" and says why; the button stays usable.
        fake->submitFailure = std::make_exception_ptr(AppError("Some records are no longer part of this review."));
        // Goes straight out, as the copy downloaded above still counts: a submission does not
        // clear the flag.
        async::waitForTask(page->submitReview());
        QCOMPARE(page->submitButton()->text(), QStringLiteral("Submitted"));
        QVERIFY(page->submitButton()->isEnabled());
        QCOMPARE(shownMessage(page.get()),
                 QStringLiteral("Submit failed: Some records are no longer part of this review."));
    }

    void tradeSubmissionSendsEverySnag() {
        ProjectActionItem sparks = snagItem("s1", "SG-001", "Electrical");
        // The trade's update reopens the snag: it is loaded as "Closed" and must be sent, and
        // afterwards shown, as "Open".
        sparks.status = QStringLiteral("Closed");
        sparks.clientJournal = {snagMetaEntry({{"completion_photos", QCborArray{reviewPngUrl(20, 20, Qt::green)}}})};
        fake->payload = payloadOf({sparks, snagItem("s2", "SG-002", "Drylining")});
        // The stored photo came inline from a stored reference.
        const QString inlined = reviewPngUrl(20, 20, Qt::green);
        auto page = open("trade-snag");
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->submitButton()->text(), QStringLiteral("Submit trade update"));
        page->setTradeFilter("Electrical");
        fake->pickedPhotos = {reviewPngUrl(12, 12, Qt::red)};
        // The picked photo joins the stored one, giving two. Picking and filling in the names come
        // before the download, because both would make the copy stale; the filter could be set at
        // any point.
        async::waitForTask(page->pickTradeCompletionPhotos("s1"));
        fill(*page, "Sparks Ltd", "Sam");
        QVERIFY(async::waitForTask(page->downloadPdf()));
        async::waitForTask(page->submitReview());
        QCOMPARE(fake->tradeRows.size(), 1);
        const QJsonArray rows = fake->tradeRows.first();
        QCOMPARE(rows.size(), 2); // the filter shows one trade; every snag is sent
        const QJsonArray journal = rows.at(0)["client_journal"].toArray();
        // The journal's first entry is the trade's update, and its last holds the photos. The
        // stored photo must go back as its storage reference and not as the inline picture the
        // page displayed.
        QCOMPARE(journal.first()["type"].toString(), QStringLiteral("trade"));
        QCOMPARE(journal.last()["completion_photos"].toArray().first().toString(),
                 QStringLiteral("storage://project-media/p-1/done.jpg"));
        QCOMPARE(journal.last()["completion_photos"].toArray().size(), 2);
        QCOMPARE(rows.at(0)["status"].toString(), QStringLiteral("Open"));
        QVERIFY(inlined.startsWith("data:image/png"));
        // The page shows the records as sent.
        QCOMPARE(page->visibleRecords().first().status, QStringLiteral("Open"));
        QCOMPARE(shownMessage(page.get()), QStringLiteral("Trade update submitted to Pellorin."));
    }

    void reviewCopy() {
        ProjectActionItem rfi = record("r1", "RFI");
        fake->payload = payloadOf({rfi});
        auto page = open("rfi");
        QTRY_VERIFY(!page->isLoading());
        fill(*page, "Acme Homes", "Ann");
        page->chooseStatus("r1", "Approved");
        QVERIFY(async::waitForTask(page->downloadPdf()));
        // Made from the project name and the schedule's title: "Block A" and "RFI Schedule" give
        // "block-a-rfi-schedule.pdf".
        QCOMPARE(fake->savedNames, QStringList{"block-a-rfi-schedule.pdf"});
        // Before any submission the copy must carry no response time. After the submission below,
        // the same record carries the time of the fake clock.
        QVERIFY(!fake->builds.last().records.first().clientRespondedAt);
        QCOMPARE(fake->builds.last().title, QStringLiteral("RFI Schedule"));
        // Signed out, the log entry stays on this computer.
        QCOMPARE(fake->logged.last().workspaceId, std::nullopt);
        QCOMPARE(fake->logged.last().issuedTo, std::optional<QString>("Acme Homes"));
        // The date is the fake clock's day, 2026-03-10, written day first.
        QCOMPARE(fake->logged.last().reference, QStringLiteral("RFI Schedule - 10/03/2026"));

        async::waitForTask(page->submitReview());
        fake->signedIn = true;
        QVERIFY(async::waitForTask(page->downloadPdf()));
        QCOMPARE(fake->builds.last().records.first().clientRespondedAt, std::optional<Instant>(fake->now));
        QVERIFY(fake->logged.last().workspaceId.has_value());

        // A copy that cannot be built says so, and "Download PDF first" then sends nothing.
        fake->buildFailure = std::make_exception_ptr(AppError("Some photos are still loading."));
        // A new status makes the earlier copy stale, so the next submission asks again. Without
        // this line it would go out at once and the dialog would never appear.
        page->chooseStatus("r1", "Noted");
        const int sentBefore = int(fake->clientRows.size());
        page->submitReview();
        QTRY_VERIFY(choiceDialog(*page) && choiceDialog(*page)->isVisible());
        buttonLabelled(choiceDialog(*page), "Download PDF first")->click();
        QTRY_COMPARE(shownMessage(page.get()),
                     QStringLiteral("The review PDF could not be created: Some photos are still loading."));
        // Lets a wrongly continued submission reach the fake before the count is compared with the
        // one taken earlier.
        runQueuedWork();
        QCOMPARE(int(fake->clientRows.size()), sentBefore);
        QVERIFY(!page->copyDownloaded());
    }

    // The plural type gets the trade title, and the file name follows it. No names are filled in,
    // so a copy can be downloaded before the respondent is known.
    void tradeCopyFileName() {
        fake->payload = payloadOf({snagItem("s1", "SG-001")});
        auto page = open("trade-snags");
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(async::waitForTask(page->downloadPdf()));
        QCOMPARE(fake->savedNames, QStringList{"block-a-trade-snagging.pdf"});
        QCOMPARE(fake->builds.last().title, QStringLiteral("Trade Snagging"));
    }

    void header() {
        QList<ProjectActionItem> snags{snagItem("s1", "SG-001", "Electrical"), snagItem("s2", "SG-002", "Drylining")};
        snags.append(withTags(record("a1", "Action"), {"snag-list"})); // a snag record of category Action
        fake->payload = payloadOf(snags);
        auto page = open("trade-snag");
        QTRY_VERIFY(!page->isLoading());
        // Reads label and value of each tile in the order they are found, so the comparison fixes
        // the order of the tiles as well as their figures.
        const auto figures = [&page] {
            QStringList shown;
            for (QWidget *tile : page->findChildren<QWidget *>("client-metric")) {
                shown << tile->property("metricLabel").toString() + "=" + tile->property("metricValue").toString();
            }
            return shown;
        };
        const QStringList all{"Open=3", "Overdue=0", "Due next 7 days=0", "Actions=1"};
        QCOMPARE(figures(), all);
        // The figures cover the whole link: with "Drylining" chosen one snag is left on screen,
        // yet "Open" stays at 3.
        page->setTradeFilter("Drylining");
        QCOMPARE(figures(), all);
        QCOMPARE(page->findChild<QLabel *>("client-review-address")->text(),
                 QStringLiteral("No site address recorded"));
        QWidget *logo = page->findChild<QWidget *>("client-logo");
        // The logo area keeps its size without a logo, so the header is laid out the same either
        // way.
        QCOMPARE(logo->size(), QSize(210, 74));
        QVERIFY(!logo->findChild<QLabel *>("client-logo-picture"));
        auto *filter = page->findChild<QComboBox *>("trade-snag-filter-choice");
        QCOMPARE(filter->currentText(), QStringLiteral("Drylining"));
        QCOMPARE(filter->itemText(0), QStringLiteral("All trades"));

        // A chosen trade without snags has its own text.
        page->setTradeFilter("Roofing");
        QCOMPARE(page->findChild<QLabel *>("client-review-empty-text")->text(), QString(noSnagsForTradeMessage));
    }

    // Snags find their drawing by its id ("d-a") or by its reference ("DRG-2"). The payload starts
    // with a snag on "Level 1", but the groups are expected by title, with the snags that have no
    // drawing at the end.
    void snagGroupsAndNumbers() {
        ProjectActionItem drawingA = withTags(record("d-a", "Project drawing", "DRG-1"), {"project-drawing"});
        drawingA.title = QStringLiteral("Level 1");
        drawingA.photoUrls = {reviewPngUrl(320, 180)};
        ProjectActionItem drawingB = withTags(record("d-b", "Project drawing", "DRG-2"), {"project-drawing"});
        drawingB.title = QStringLiteral("Basement");
        drawingB.photoUrls = {reviewPngUrl(320, 180)};
        const auto pinned = [](const QString &id, const QString &reference, const QString &drawing, bool located) {
            ProjectActionItem snag = snagItem(id, reference);
            snag.linkedCommercialReference = drawing;
            if (located) {
                // A location is given as fractions of the drawing's width and height, so this one
                // is a quarter across and halfway down.
                snag.clientJournal = {snagMetaEntry({{"location", QCborMap{{"x", 0.25}, {"y", 0.5}}}})};
            }
            return snag;
        };
        fake->payload = payloadOf({pinned("s3", "SG-003", "d-a", true), pinned("s1", "SG-001", "DRG-2", false),
                                   snagItem("s9", "SG-009"), pinned("s2", "SG-002", "d-a", false), drawingA, drawingB});
        auto page = open("snag");
        QTRY_VERIFY(!page->isLoading());
        QStringList titles;
        for (QWidget *group : page->findChildren<QWidget *>("client-snag-group")) {
            titles << group->property("groupTitle").toString();
        }
        QCOMPARE(titles, (QStringList{"Basement", "Level 1", "No drawing selected"}));
        const QList<ClientSnagFullPlan *> plans = page->findChildren<ClientSnagFullPlan *>();
        QCOMPARE(plans.size(), 1); // the basement's snag has no location
        // Cards number every snag of the link; the plan numbers its own group's snags.
        QStringList cardNumbers;
        for (QWidget *card : page->findChildren<QWidget *>("client-record-card")) {
            cardNumbers << card->property("recordId").toString() + "=" +
                               card->findChild<QLabel *>("client-ref-label")->text();
        }
        QVERIFY(cardNumbers.contains("s3=3"));
        QVERIFY(cardNumbers.contains("s2=2"));
        // In "Level 1" the snags are SG-002 and SG-003, so the plan calls them 1 and 2, while
        // their cards say 2 and 3. Only s3 has a location, so there is one marker, and it carries
        // the plan's number 2.
        QCOMPARE(plans.first()->keyRows(), (QStringList{"Item 1 s2", "Item 2 s3"}));
        QCOMPARE(plans.first()->markerCentres().size(), 1);
        QCOMPARE(plans.first()->markerCentres().first().first, 2);
    }

    // Priority "high" in small letters must still show as red. The contractor's note that a link
    // was issued is no response, so the card has no history, and a record without details gets the
    // placeholder note.
    void actionCards() {
        ProjectActionItem action = record("a1", "Action", "ACT-004");
        action.priority = QStringLiteral("high");
        action.clientJournal = {entry({{"type", "contractor"}, {"status", "Client link issued"}})};
        fake->payload = payloadOf({action});
        auto page = open("actions");
        QTRY_VERIFY(!page->isLoading());
        QStringList chips;
        for (QLabel *chip : page->findChildren<QLabel *>("client-meta-chip-text")) {
            chips << chip->text();
        }
        QVERIFY(chips.contains("RAG: Red"));
        QVERIFY(chips.contains("Type: Action"));
        QVERIFY(!page->findChild<QWidget *>("client-response-history"));
        QStringList notes;
        for (QLabel *note : page->findChildren<QLabel *>("client-note-text")) {
            notes << note->text();
        }
        QCOMPARE(notes, QStringList{"No additional request details were recorded."});
    }

    // An entry is one of three things: a picture, which gets a tile; a reference, which is listed
    // as a numbered line; or inline data that is no picture, which is dropped. With references
    // alone the summary counts "0 photos", while "No photo evidence attached" is kept for when
    // nothing can be shown.
    void evidenceSummaries_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("two references") << QStringList{"storage://project-media/p/a.jpg", "https://x.example/b.jpg"}
                                        << "0 photos attached" << 0
                                        << QStringList{"1. storage://project-media/p/a.jpg",
                                                       "2. https://x.example/b.jpg"};
        QTest::newRow("undecodable photo")
            << QStringList{brokenUrl} << "No photo evidence attached" << 0 << QStringList();
        QTest::newRow("one photo") << QStringList{reviewPngUrl(), brokenUrl} << "1 photo attached" << 1
                                   << QStringList();
    }
    void evidenceSummaries() {
        QFETCH(QStringList, entries);
        QFETCH(QString, summary);
        QFETCH(int, tiles);
        QFETCH(QStringList, references);
        ClientEvidencePanel panel(entries);
        QCOMPARE(panel.summary(), summary);
        QCOMPARE(panel.findChildren<ClientPhotoTile *>().size(), tiles);
        QStringList lines;
        for (QLabel *line : panel.findChildren<QLabel *>("client-evidence-reference")) {
            lines << line->text();
        }
        QCOMPARE(lines, references);
        // The condition fits these three rows and is not a general rule: only the row with a
        // single undecodable entry shows the empty box. Two references also give no tiles, but
        // their lines are shown in its place.
        QCOMPARE(bool(panel.findChild<QWidget *>("client-evidence-empty")), entries.size() == 1 && tiles == 0);
    }

    // Each limit is checked on both sides: the evidence grid stacks at 979 and not at 980, the
    // full plan at 899 and not at 900.
    void widthRules() {
        ProjectActionItem snag = snagItem("s1", "SG-001");
        // The inset takes raw picture bytes, so the part of the data URL after the comma is
        // decoded first. The point is 5% down from the top, close enough to the edge to test how
        // the picture is placed in the band.
        const SnagPlanInset inset{QByteArray::fromBase64(reviewPngUrl(300, 300).section(',', 1).toLatin1()),
                                  QPointF(0.5, 0.05), "Level 1", 1};
        ClientSnagReviewEvidenceGrid grid(snag, inset, {}, {}, false);
        grid.resize(979, 600);
        grid.show();
        QVERIFY(grid.isStacked());
        grid.resize(980, 600);
        QVERIFY(!grid.isStacked());

        ClientSnagPlanInset view(inset, Qt::red);
        view.resize(424, 300);
        view.show();
        // Polled because the layout may settle only after show. The cut-out is 24 narrower than
        // the view and 190 high.
        QTRY_COMPARE(view.cutOut()->width(), 400);
        QTRY_COMPARE(view.cutOut()->height(), 190);
        // A point near the top of the picture is drawn on it, inside the band.
        const QRectF picture = view.pictureRect();
        QCOMPARE(view.markerCentre().y(), picture.top() + 0.05 * picture.height());
        QVERIFY(view.markerCentre().y() >= 0 && view.markerCentre().y() <= 190);

        ProjectActionItem drawing = withTags(record("d", "Project drawing"), {"project-drawing"});
        drawing.photoUrls = {reviewPngUrl(320, 100)};
        ProjectActionItem located = snagItem("s2", "SG-002");
        // The location may also be given as two separate values, as here, in place of the nested
        // map used in snagGroupsAndNumbers. The point (1, 0) is the top right corner, which the
        // marker must hit exactly.
        located.clientJournal = {snagMetaEntry({{"location_x", 1.0}, {"location_y", 0.0}})};
        ClientSnagFullPlan plan(drawing, {located, snagItem("s3", "SG-003")});
        plan.resize(899, 700);
        plan.show();
        QVERIFY(plan.isStacked());
        // Both snags are in the key, but only the one with a location gets a marker.
        QCOMPARE(plan.keyRows().size(), 2);
        QCOMPARE(plan.markerCentres().size(), 1);
        const QRectF shown = plan.planPictureRect();
        QCOMPARE(shown.width() / shown.height(), 3.2); // the whole picture, its own proportions
        QCOMPARE(plan.markerCentres().first().second, shown.topRight());
        plan.resize(900, 700);
        QVERIFY(!plan.isStacked());

        ProjectActionItem blank = withTags(record("e", "Project drawing"), {"project-drawing"});
        blank.photoUrls = {brokenUrl};
        // A located snag is not enough: without a usable picture of the drawing there is no plan
        // to put it on.
        QVERIFY(!ClientSnagFullPlan(blank, {located}).hasPlan());
    }

    // The title counts the thumbnails shown, while a removal reports the place in the full list.
    // With an unusable photo first, the only thumbnail is number 0 and titled "Completion photo
    // 1", yet removing it must report 1; reporting 0 would take out the wrong photo.
    void completionThumbnails_data() {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<int>("thumbnail");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("removed");
        QTest::newRow("second of three") << QStringList{reviewPngUrl(), reviewPngUrl(), reviewPngUrl()} << 1
                                         << "Completion photo 2" << 1;
        QTest::newRow("first unusable") << QStringList{brokenUrl, reviewPngUrl()} << 0 << "Completion photo 1" << 1;
    }
    void completionThumbnails() {
        QFETCH(QStringList, photos);
        QFETCH(int, thumbnail);
        QFETCH(QString, title);
        QFETCH(int, removed);
        QList<int> removals;
        // The panel reports a removal through this callback, which here only notes the position.
        TradeCompletionUploadPanel panel(photos, {}, [&removals](int position) { removals << position; });
        panel.show();
        panel.previewThumbnail(thumbnail);
        QDialog *preview = nullptr;
        // The assignment inside the check is intended: the search is repeated until the preview
        // has opened, and the pointer found is kept for the lines below. The extra brackets mark
        // it as deliberate.
        QTRY_VERIFY((preview = panel.findChild<QDialog *>("action-image-preview")));
        QCOMPARE(preview->windowTitle(), title);
        preview->reject();
        QList<QToolButton *> closes = panel.findChildren<QToolButton *>("trade-completion-remove");
        // Unusable photos have no close button either, so the index of a thumbnail is also the
        // index of its button.
        QCOMPARE(closes.size(), panel.thumbnailCount());
        closes.at(thumbnail)->click();
        QCOMPARE(removals, QList<int>{removed});
    }
};

} // namespace clientreviewpagetest
using clientreviewpagetest::TestClientReviewPage;
} // namespace

// The using declaration above lets the macro name the class without its inner namespace. The moc
// file is included because this source file declares Q_OBJECT classes itself; without it, the body
// of ReviewLoadGate's signal and the list of test slots would be missing.
PELLORIN_TEST_MAIN(TestClientReviewPage)
#include "test_client_review_page.moc"
