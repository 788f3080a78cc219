// The variation status editor and the pricing sheet over fake services: what opening fills in, the
// order and skips of a status save, the decision rules, removal and its refusals, and the pricing
// sheet's load, save and sharing.

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/variation_pricing.h"
#include "model/commercial/domain/variation_status_edit.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "features/site/presentation/variation_status_editor.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "composed_app.h"
#include "event_turns.h"
#include "fake_commercial_remote.h"
#include "json_text.h"
#include "site_fakes.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "test_registry.h"

namespace {
namespace variationeditortest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using site::MobileVariationStatus;

// What the fakes answer and what they were asked, in order.
struct EditorState {
    // One word or phrase per write or PDF build, in the order they happened. The tests compare the
    // whole list, so a skipped, repeated or reordered step shows up. Shares are kept apart, in
    // `shared`.
    QStringList calls;
    // Each record as it was sent, kept even when the update then fails.
    QList<ProjectActionItem> updates;
    // The arguments of each merge, those of refused ones included.
    QList<QJsonObject> merges;
    // What reading the statement answers. Null stands for a project that has no statement.
    QJsonValue document;
    // The marker of the saved revision. Null is how the merge reports that the statement changed
    // since it was read.
    QJsonValue mergeAnswer = QStringLiteral("rev-2");
    QString mergeRefusal; // a 42501 with this message, when set
    // Contains "+", "/" and "=", which must be percent-encoded in a link, so a token pasted in
    // unescaped would fail the link test.
    QJsonValue token = QStringLiteral("tok+/=");
    bool estimatesFail = false;
    QMap<QString, VariationResourceEstimate> estimates;
    QList<QJsonObject> upserts;
    QList<ProjectActionItem> records;
    bool recordsFail = false;
    // Empty means that no member is known, and nobody then counts as a pricer.
    std::optional<WorkspaceMember> member;
    // Links are kept as "subject|text", PDFs as their file name alone.
    QStringList shared;
    bool pdfFails = false;
};

// Answers the storage's remote calls from the shared state. As the state is shared and read at
// each call, a test can change it after the editor is built and the next call sees the change.
struct EditorRemote : FakeCommercialRemote {
    std::shared_ptr<EditorState> state;
    explicit EditorRemote(std::shared_ptr<EditorState> s) : state(std::move(s)) { }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args) override {
        if (name == QLatin1String("merge_commercial_statement_variations")) {
            // Recorded before the refusal is considered, so a test can still look at what a
            // refused merge asked for.
            state->calls << QStringLiteral("row");
            state->merges << args;
            if (!state->mergeRefusal.isEmpty()) {
                throw backend::PostgrestError(QStringLiteral("42501"), state->mergeRefusal, QString(), QString(), 403);
            }
            // Copies: co_return would move a member away.
            const QJsonValue revision = state->mergeAnswer;
            co_return revision;
        }
        // Calls other than the merge and the token are answered with the statement document.
        const QJsonValue answer = name == QLatin1String("commercial_review_token") ? state->token : state->document;
        co_return answer;
    }
};

QCoro::Task<ProjectActionItem> fakeUpdate(std::shared_ptr<EditorState> state, ProjectActionItem record) {
    // Logged before the failure below, so a failing update still counts as attempted.
    state->calls << QStringLiteral("record");
    state->updates << record;
    if (state->recordsFail) {
        throw std::runtime_error("records down");
    }
    co_return record;
}

QCoro::Task<QList<ProjectActionItem>> fakeList(std::shared_ptr<EditorState> state, QString) {
    const QList<ProjectActionItem> records = state->records;
    // All the records, whichever project is asked for. The local copy is what gets moved out,
    // leaving the shared state whole for the next read.
    co_return records;
}

QCoro::Task<QMap<QString, VariationResourceEstimate>> fakeEstimates(std::shared_ptr<EditorState> state, QString) {
    // Thrown inside a coroutine, so the error is held by the task and reaches whoever awaits it,
    // not the code that merely started it.
    if (state->estimatesFail) {
        throw std::runtime_error("estimates down");
    }
    const QMap<QString, VariationResourceEstimate> estimates = state->estimates;
    co_return estimates;
}

QCoro::Task<> fakeUpsert(std::shared_ptr<EditorState> state, QString by, QList<VariationResourceItem> items,
                         QString notes, QString key) {
    state->calls << QStringLiteral("upsert");
    // Items are kept only as a count; no test here looks into them.
    state->upserts << QJsonObject{{"by", by}, {"items", int(items.size())}, {"notes", notes}, {"key", key}};
    co_return;
}

QCoro::Task<> fakeRemoveEstimate(std::shared_ptr<EditorState> state) {
    state->calls << QStringLiteral("remove estimate");
    co_return;
}

QCoro::Task<std::optional<WorkspaceMember>> fakeMember(std::shared_ptr<EditorState> state) {
    const std::optional<WorkspaceMember> member = state->member; // g++ 12 would move the member away
    co_return member;
}

QCoro::Task<> fakeShareLink(std::shared_ptr<EditorState> state, QString subject, QString text) {
    state->shared << subject + QStringLiteral("|") + text;
    co_return;
}

// Thrown as an AppError, whose text the pricing sheet shows unchanged; the failed PDF case
// compares against this same string.
const QString pdfFailure = QStringLiteral("The statement's logo could not be read.");

QCoro::Task<QByteArray> fakePdf(std::shared_ptr<EditorState> state, std::optional<QString> statement, bool breakdown) {
    // Unlike the record update, a failed build is not logged: the check comes before the call is
    // noted.
    if (state->pdfFails) {
        throw AppError(pdfFailure);
    }
    // Reads "pdf loi" for the statement loi, "pdf -" when no statement is named, with " with
    // breakdown" added when one is asked for.
    state->calls << QStringLiteral("pdf ") + statement.value_or(QStringLiteral("-")) +
                        (breakdown ? QStringLiteral(" with breakdown") : QString());
    co_return QByteArray("%PDF-1.4");
}

QCoro::Task<bool> fakeSharePdf(std::shared_ptr<EditorState> state, QString fileName) {
    state->shared << fileName;
    co_return true;
}

// The fixture's default member. The role qs is one that may price and remove variations, so the
// refusal tests have to take this member away.
WorkspaceMember surveyor() {
    WorkspaceMember member;
    member.workspaceId = QStringLiteral("w1");
    member.accessRole = AccessRole::qs;
    member.storedDisplayName = QStringLiteral("Quin Surveyor");
    return member;
}

Project editorProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Quay Street");
    return project;
}

ProjectActionItem editorVariationNote() {
    ProjectActionItem note;
    note.id = QStringLiteral("n1");
    note.projectId = QStringLiteral("p1");
    note.category = QStringLiteral("Variation");
    note.title = QStringLiteral("Extra kerb");
    // The first tag asks for a breakdown and is replaced once one is supplied; the second names
    // the statement and has to survive that swap.
    note.tags = {QStringLiteral("qs-resource-breakdown-requested"), QStringLiteral("financial-statement:loi")};
    return note;
}

// A listed line at `index` joined to the note (when `withNote`).
MobileVariationStatus listed(int index, bool withNote) {
    // An index of 0 or more is the line's place in the statement, and -1 means the variation is
    // known from its note alone. The requester is given as "Bob / bob" so that opening and saving
    // have something to reduce to the name alone.
    MobileVariationStatus status;
    status.index = index;
    status.title = QStringLiteral("Extra kerb");
    status.reference = QStringLiteral("VAR-1");
    status.requestedBy = QStringLiteral("Bob / bob");
    status.requestedDate = QStringLiteral("04/03/26");
    status.status = QStringLiteral("Pending");
    status.financialStatementId = QStringLiteral("loi");
    status.clientResponder = QStringLiteral("Cleo");
    if (withNote) {
        status.sourceActionId = QStringLiteral("n1");
        status.sourceAction = std::make_shared<ProjectActionItem>(editorVariationNote());
    }
    return status;
}

// Holds a whole editor set-up whose defaults make every step succeed; a test changes only what it
// is about. The window owns the editor, and the QPointer turns null if the editor is deleted
// first.
struct EditorFixture {
    std::shared_ptr<EditorState> state = std::make_shared<EditorState>();
    QWidget window;
    VariationEditorServices services;
    QPointer<MobileVariationStatusEditor> editor;

    EditorFixture() {
        state->document = obj(R"({"__pellorin_read_revision":"rev-1","variations":[
            {"id":7,"description":"Extra kerb","source_action_id":"n1","status":"Pending"}]})");
        state->member = surveyor();
        state->records = {editorVariationNote()};
        services.storage = std::make_shared<CommercialStatementStorage>(std::make_shared<EditorRemote>(state),
                                                                        CommercialMemoryStore().store());
        // The services capture this shared pointer by value and not the fixture, so a service
        // still held by an editor or a task keeps the state alive.
        auto s = state;
        services.records.list = [s](QString projectId) { return fakeList(s, std::move(projectId)); };
        services.records.update = [s](ProjectActionItem record) { return fakeUpdate(s, std::move(record)); };
        services.listEstimates = [s](QString projectId) { return fakeEstimates(s, std::move(projectId)); };
        // The unnamed arguments are dropped here; who saved, the items, the notes and the key go
        // on to the fake.
        services.upsertEstimate = [s](QString by, QList<VariationResourceItem> items, QString notes, QString,
                                      QString key, QString) {
            return fakeUpsert(s, std::move(by), std::move(items), std::move(notes), std::move(key));
        };
        services.removeEstimate = [s](QString, QString) { return fakeRemoveEstimate(s); };
        services.readMember = [s] { return fakeMember(s); };
        services.watchMember = [s](QObject *, std::function<void(std::optional<WorkspaceMember>)> told) {
            // Tells the member once, at once, and never again. A later change to state->member is
            // therefore seen by readMember but not by an editor already built, and the refusal
            // test for deletion depends on that difference.
            told(s->member);
        };
        services.buildStatementPdf = [s](std::optional<QString> statement, bool breakdown, Project, QJsonObject) {
            return fakePdf(s, std::move(statement), breakdown);
        };
        services.sharePdf = [s](QWidget *, QByteArray, QString fileName) { return fakeSharePdf(s, fileName); };
        services.shareLink = [s](QWidget *, QString subject, QString text) {
            return fakeShareLink(s, std::move(subject), std::move(text));
        };
        services.webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
        window.resize(390, 844);
        window.show();
    }
    // Tests that replace a service or the web address do so before calling this, since the editor
    // is built from the services as they then stand.
    MobileVariationStatusEditor *make(const MobileVariationStatus &status,
                                      std::optional<VariationResourceEstimate> estimate = std::nullopt) {
        editor = new MobileVariationStatusEditor(services, editorProject(), status, std::move(estimate), &window);
        editor->show();
        return editor;
    }
    // Saves and answers whether the editor finished.
    bool save() {
        // The spy is connected before the save starts. A save that fails leaves it empty, and the
        // reason is then in the editor's lastMessage().
        QSignalSpy finished(editor, &MobileVariationStatusEditor::finished);
        async::waitForTask(editor->save());
        return !finished.isEmpty();
    }
};

class TestVariationStatusEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, so work still queued by one
    // case is run before the next begins.
    void cleanup() { runQueuedWork(); }

    void openingFillsTheFieldsFromTheVariationAndItsEstimate() {
        EditorFixture fixture;
        VariationResourceEstimate estimate;
        estimate.sourceActionKey = QStringLiteral("n1");
        estimate.notes = QStringLiteral("Night work");
        estimate.items = {
            VariationResourceItem{VariationResourceType::labour, QStringLiteral("Tiler"), 2, 7.5, {}, {}},
            VariationResourceItem{
                VariationResourceType::material, QStringLiteral("Tiles"), 20, 0, QStringLiteral("m2"), {}}};
        // Filed under the note's id, the key by which the opening finds the variation's estimate.
        fixture.state->estimates.insert(QStringLiteral("n1"), estimate);
        // The task stays unfinished while the dialog is open, so it is kept and awaited only after
        // the dialog closes.
        QCoro::Task<std::optional<bool>> opening =
            showMobileVariationStatusEditor(&fixture.window, fixture.services, editorProject(), listed(0, true));
        runQueuedWork();
        QDialog *sheet = openDialog(QStringLiteral("variationStatusSheet"));
        QVERIFY(sheet);
        auto *editor = sheet->findChild<MobileVariationStatusEditor *>();
        QVERIFY(editor);
        QCOMPARE(editor->descriptionField()->text(), QStringLiteral("Extra kerb"));
        QCOMPARE(editor->requestedByField()->text(), QStringLiteral("Bob"));
        QCOMPARE(editor->resourceLists().labour.size(), 1);
        // Stored numbers return as the text a person would type: 2 as "2", not "2.0", and 7.5 as
        // "7.5".
        QCOMPARE(editor->resourceLists().labour[0].quantity, QStringLiteral("2"));
        QCOMPARE(editor->resourceLists().labour[0].hoursPerPerson, QStringLiteral("7.5"));
        QCOMPARE(editor->resourceLists().materials[0].unit, QStringLiteral("m2"));
        QCOMPARE(editor->resourceLists().notes, QStringLiteral("Night work"));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("variationPriceButton")));
        sheet->reject();
        // Closing without saving answers nullopt, which is different from answering false.
        QCOMPARE(async::waitForTask(std::move(opening)), std::nullopt);

        // A failed estimate read opens the editor without one.
        fixture.state->estimatesFail = true;
        opening = showMobileVariationStatusEditor(&fixture.window, fixture.services, editorProject(), listed(0, true));
        runQueuedWork();
        sheet = openDialog(QStringLiteral("variationStatusSheet"));
        QVERIFY(sheet);
        // The estimate is still in the state, so no lines here means that the failed read was
        // passed over and did not stop the opening.
        QCOMPARE(sheet->findChild<MobileVariationStatusEditor *>()->resourceLists().lineCount(), 0);
        sheet->reject();
        async::waitForTask(std::move(opening));
    }

    void aDecisionNeedsItsClientAndShowsItsTime() {
        EditorFixture fixture;
        MobileVariationStatusEditor *editor = fixture.make(listed(0, true));
        auto *time = editor->findChild<QLabel *>(QStringLiteral("variationDecisionTime"));
        // A pending variation has no decision, hence no time to show.
        QVERIFY(!time->isVisibleTo(editor));
        editor->selectStatus(QStringLiteral("Approved"));
        QVERIFY(time->isVisibleTo(editor));
        QVERIFY(time->text().startsWith(QStringLiteral("Decision time: ")));
        // Overwrites the name filled in from the listed responder with spaces, which count as no
        // name.
        editor->clientNameField()->setText(QStringLiteral("  "));
        QVERIFY(!fixture.save());
        QCOMPARE(editor->lastMessage(), site::status_editor_messages::clientNameNeeded);
        // The name is checked before the first write, so a refused save leaves note, statement and
        // estimate alone.
        QVERIFY(fixture.state->calls.isEmpty());
    }

    // A full save updates the note, merges the statement line, stores the estimate and then
    // updates the note again to mark the breakdown as supplied. The other rows each take away one
    // condition: a described line, a place in the statement, or a note.
    void aSaveWritesInOrderAndSkipsWhatTheVariationLacks_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("describedLine");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("line, note and estimate")
            << 0 << true << true << QStringList{"record", "row", "upsert", "record"};
        // A line with a blank description counts as no line. The stored estimate is removed and
        // the note is not marked a second time.
        QTest::newRow("blank lines remove the estimate")
            << 0 << true << false << QStringList{"record", "row", "remove estimate"};
        QTest::newRow("note only") << -1 << true << true << QStringList{"record", "upsert", "record"};
        // The estimate is filed under the note, so without one even a described line is not
        // stored.
        QTest::newRow("line without a note") << 0 << false << true << QStringList{"row"};
    }
    void aSaveWritesInOrderAndSkipsWhatTheVariationLacks() {
        QFETCH(int, index);
        QFETCH(bool, withNote);
        QFETCH(bool, describedLine);
        QFETCH(QStringList, calls);
        EditorFixture fixture;
        if (!withNote) {
            // The document has to lose its link to the note as well, so that it agrees with the
            // listed variation.
            fixture.state->document =
                obj(R"({"__pellorin_read_revision":"rev-1","variations":[{"id":7,"description":"Extra kerb"}]})");
        }
        MobileVariationStatusEditor *editor = fixture.make(listed(index, withNote));
        site::MobileVariationResourceDraft line(VariationResourceType::labour);
        line.description = describedLine ? QStringLiteral("Tiler") : QStringLiteral("  ");
        editor->resourceLists().labour.append(line);
        QVERIFY(fixture.save());
        QCOMPARE(fixture.state->calls, calls);
        // Without a place in the statement nothing is merged, and merges.first() would have no
        // element to read.
        if (index >= 0) {
            const QJsonObject merged = fixture.state->merges.first();
            // The marker read with the document goes back with the merge; it is how the database
            // can tell that someone else saved in between.
            QCOMPARE(merged["p_read_revision"].toString(), QStringLiteral("rev-1"));
            const QJsonObject sent = merged["p_variations"][0].toObject();
            QCOMPARE(sent["id"].toInt(), 7);
            QCOMPARE(sent["requested_by"].toString(), QStringLiteral("Bob"));
            QCOMPARE(sent["client_status"].toString(), QStringLiteral("Pending"));
        }
        if (withNote && describedLine) {
            // The last update is the marking, not the first save: the request tag is gone, the
            // statement tag is kept and the supplied tag is added.
            const ProjectActionItem marked = fixture.state->updates.last();
            QCOMPARE(marked.tags, (QStringList{"financial-statement:loi", "qs-resource-breakdown-supplied"}));
            QCOMPARE(marked.clientComment.value_or(QString()),
                     QStringLiteral("Resource breakdown supplied for QS review."));
        }
    }

    void backToPendingStoresNoDecision() {
        EditorFixture fixture;
        MobileVariationStatus status = listed(0, true);
        status.status = QStringLiteral("Approved");
        status.clientRespondedAt = Instant::parse(QStringLiteral("2026-04-01T10:00:00Z"));
        MobileVariationStatusEditor *editor = fixture.make(status);
        editor->selectStatus(QStringLiteral("Pending"));
        QVERIFY(fixture.save());
        const ProjectActionItem record = fixture.state->updates.first();
        // The fallback "-" tells an empty responder from an unset one: the note must carry an
        // empty name, which clears the stored one, and not simply omit it.
        QCOMPARE(record.clientResponder.value_or(QStringLiteral("-")), QString());
        QVERIFY(!record.clientRespondedAt);
        const QJsonObject sent = fixture.state->merges.first()["p_variations"][0].toObject();
        // Note and statement line differ here. Both lose the decision time, but the line keeps the
        // client's name while the note's is emptied.
        QVERIFY(sent["client_responded_at"].isNull());
        QCOMPARE(sent["client_responder"].toString(), QStringLiteral("Cleo"));
    }

    // With a decision chosen the breakdown marking swaps the tags and keeps the decision just saved.
    void anApprovalIsJournalledOnceAndKeptByTheMarking() {
        EditorFixture fixture;
        MobileVariationStatusEditor *editor = fixture.make(listed(0, true));
        editor->selectStatus(QStringLiteral("Approved"));
        // Padded with spaces to show that the journal and the note both store the trimmed name.
        editor->clientNameField()->setText(QStringLiteral(" Cleo "));
        site::MobileVariationResourceDraft line(VariationResourceType::plant);
        line.description = QStringLiteral("Lift");
        editor->resourceLists().plant.append(line);
        QVERIFY(fixture.save());
        // The first update holds the decision and its journal entry; the last one, read further
        // down, is the breakdown marking made on top of it.
        const ProjectActionItem saved = fixture.state->updates.first();
        QCOMPARE(saved.clientJournal.size(), 1);
        QCOMPARE(saved.clientJournal[0].value(QStringLiteral("client_name")).toString(), QStringLiteral("Cleo"));
        const ProjectActionItem marked = fixture.state->updates.last();
        // The marking must start from the record just saved. Started from the note as it was
        // opened, it would write the variation back without its approval.
        QCOMPARE(marked.clientStatus, QStringLiteral("Approved"));
        QCOMPARE(marked.clientResponder.value_or(QString()), QStringLiteral("Cleo"));
        QVERIFY(marked.clientRespondedAt);
        QVERIFY(marked.tags.contains(QStringLiteral("qs-resource-breakdown-supplied")));

        // Saved again with the same decision by the same client: no second entry.
        QCOMPARE(site::variationDecisionJournal(saved, saved.clientRespondedAt, QStringLiteral("Cleo"),
                                                QStringLiteral("Approved"))
                     .size(),
                 1);
    }

    void aNotRequiredVariationIsReadOnlyButPriceable() {
        EditorFixture fixture;
        MobileVariationStatus status = listed(0, true);
        status.status = QStringLiteral("Not required");
        MobileVariationStatusEditor *editor = fixture.make(status);
        QVERIFY(!editor->statusBox()->isEnabled());
        // There is no save button at all, rather than a disabled one, and the same holds for
        // delete. Pricing stays available.
        QVERIFY(!editor->saveButton());
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("variationDeleteButton")));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("variationPriceButton")));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("variationNotRequiredBlock")));
    }

    void nobodyPricesUntilTheMemberIsLoaded() {
        EditorFixture fixture;
        // A watcher that never reports, which leaves the editor as it is while the member is still
        // loading. Replaced before the editor is made, as the default one would report the
        // surveyor at once.
        fixture.services.watchMember = [](QObject *, std::function<void(std::optional<WorkspaceMember>)>) {};
        MobileVariationStatusEditor *editor = fixture.make(listed(0, true));
        QVERIFY(!editor->isPricer());
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("variationPriceButton")));
        editor->setMember(surveyor());
        // The buttons are looked for after queued work has run, so a rebuild put off to the event
        // loop has happened by then.
        runQueuedWork();
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("variationPriceButton")));
    }

    // Each row breaks a different step of the save, and each must give its own message. A refusal
    // is shown in the database's words, while an unforeseen error gets the general one.
    void failuresShowTheirMessages_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("conflict") << "conflict" << commercial_messages::changedSinceOpened;
        QTest::newRow("refusal") << "refusal"
                                 << "You do not have permission to manage this project's variations.";
        QTest::newRow("line gone") << "gone" << site::status_editor_messages::rowChanged;
        QTest::newRow("no document") << "none" << site::status_editor_messages::statementUnavailable;
        QTest::newRow("other") << "other" << site::status_editor_messages::saveFailed;
    }
    void failuresShowTheirMessages() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        EditorFixture fixture;
        if (fault == QLatin1String("conflict")) {
            // A null answer to the merge means that the read marker no longer matches.
            fixture.state->mergeAnswer = QJsonValue::Null;
        } else if (fault == QLatin1String("refusal")) {
            fixture.state->mergeRefusal = message;
        } else if (fault == QLatin1String("gone")) {
            fixture.state->document = obj(R"({"__pellorin_read_revision":"r","variations":[]})");
        } else if (fault == QLatin1String("none")) {
            fixture.state->document = QJsonValue::Null;
        } else {
            // A plain runtime_error, not an AppError or a database refusal, so nothing in it is
            // meant for the user and the general message is used.
            fixture.state->recordsFail = true;
        }
        MobileVariationStatusEditor *editor = fixture.make(listed(0, true));
        QVERIFY(!fixture.save());
        QCOMPARE(editor->lastMessage(), message);
    }

    // Expects either a removal with no message or a message with no writes.
    void deleteAsksThenRemoves_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("pricer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        const char *pending = R"({"__pellorin_read_revision":"rev-1","variations":[
            {"id":7,"description":"Extra kerb","source_action_id":"n1","status":"Pending"}]})";
        QTest::newRow("removed") << pending << true << "" << QStringList{"record", "row"};
        // The editor is opened on a pending variation, but the document already holds a decision.
        // The freshly read statement decides, not what the list showed when the editor opened.
        QTest::newRow("decided") << R"({"variations":[{"id":7,"source_action_id":"n1","client_status":"Rejected"}]})"
                                 << true << site::removal_messages::decided << QStringList{};
        QTest::newRow("not a pricer") << pending << false << site::removal_messages::notPricer << QStringList{};
    }
    void deleteAsksThenRemoves() {
        QFETCH(QString, document);
        QFETCH(bool, pricer);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        EditorFixture fixture;
        fixture.state->document = obj(document.toUtf8().constData());
        MobileVariationStatusEditor *editor = fixture.make(listed(0, true));
        if (!pricer) {
            // Taken away after the editor was built, so the editor was told of a surveyor while
            // readMember now answers nobody. Only a deletion that asks again notices.
            fixture.state->member.reset();
        }
        QSignalSpy finished(editor, &MobileVariationStatusEditor::finished);
        // Started but not awaited: the task stops at the question, and waiting for it here would
        // never end because nobody has pressed a button yet.
        QCoro::Task<> deleting = editor->deleteVariation();
        runQueuedWork();
        QDialog *question = openDialog(QStringLiteral("deleteVariationQuestion"));
        QVERIFY(question);
        QStringList texts;
        for (const QLabel *label : question->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY(
            texts.contains(QStringLiteral("Remove this pending variation from mobile and the desktop Financial "
                                          "Statement? The original site note will remain in the project history.")));
        QVERIFY(pressDialogButton(question, QStringLiteral("Delete")));
        async::waitForTask(std::move(deleting));
        // The editor finishes exactly when there is no message; a refused deletion leaves it open.
        QCOMPARE(!finished.isEmpty(), message.isEmpty());
        QCOMPARE(editor->lastMessage(), message);
        QCOMPARE(fixture.state->calls, calls);
        if (message.isEmpty()) {
            // A line with an id is named by that id alone.
            QCOMPARE(fixture.state->merges.first()["p_removed_variations"].toArray(), (QJsonArray{7}));
            // The note is not deleted. It changes category, so it stays in the project's history
            // without being a variation.
            QCOMPARE(fixture.state->updates.first().category, QStringLiteral("Meeting note"));
        }
    }

    void aRefusedRemovalShowsTheDatabasesMessage() {
        EditorFixture fixture;
        fixture.state->mergeRefusal =
            QStringLiteral("Only QS, Admin and Manager members can remove pending variations.");
        MobileVariationStatusEditor *editor = fixture.make(listed(0, false));
        // Replaced after the editor is made, which is early enough because the deletion reads the
        // statement itself. The line has no id, so it has to be named some other way.
        fixture.state->document =
            obj(R"({"__pellorin_read_revision":"r","variations":[{"description":"Extra kerb","status":"Pending"}]})");
        QCoro::Task<> deleting = editor->deleteVariation();
        runQueuedWork();
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("deleteVariationQuestion")), QStringLiteral("Delete")));
        async::waitForTask(std::move(deleting));
        // The code 42501 marks a refusal of permission, and its text is shown unchanged.
        QCOMPARE(editor->lastMessage(), fixture.state->mergeRefusal);
        // The id-less line is named by its position.
        QCOMPARE(fixture.state->merges.first()["p_removed_variations"].toArray(),
                 (QJsonArray{QJsonObject{{"__pellorin_position", 0}}}));
    }

    // The app's services build the real client copy of the statement.
    void theAppsServicesBuildTheClientStatement() {
        // Uses the app's own services instead of the fakes. The container is declared first, so it
        // outlives the services and the awaited build.
        AppContainer container;
        const VariationEditorServices services = variationEditorServicesOf(container);
        QVERIFY(services.buildStatementPdf);
        const QJsonObject document = obj(R"({"vat_rate":"20","financial_statements":[{"id":"loi","name":"LOI"}],
            "variations":[{"id":7,"description":"Extra kerb","add":"115.00","status":"Client review",
                           "financial_statement_id":"loi"}]})");
        const QByteArray bytes =
            async::waitForTask(services.buildStatementPdf(QStringLiteral("loi"), false, editorProject(), document));
        // Checks the file signature only: that a PDF came out, not what is printed on it.
        QVERIFY(bytes.startsWith("%PDF-"));
    }

    // ---- the pricing sheet ------------------------------------------------------------------

    void theSheetSaysWhyItCannotLoad_data() {
        QTest::addColumn<QJsonValue>("document");
        QTest::addColumn<QString>("message");
        QTest::newRow("no document") << QJsonValue(QJsonValue::Null) << site::pricing_messages::noDocument;
        // The line found by position and description is already approved, which stops pricing from
        // starting.
        QTest::newRow("decided") << QJsonValue(
                                        obj(R"({"variations":[{"description":"Extra kerb","status":"Approved"}]})"))
                                 << site::pricing_messages::decided;
    }
    void theSheetSaysWhyItCannotLoad() {
        QFETCH(QJsonValue, document);
        QFETCH(QString, message);
        EditorFixture fixture;
        fixture.state->document = document;
        site::PricingInputs inputs;
        inputs.projectId = QStringLiteral("p1");
        inputs.projectWorkspaceId = QStringLiteral("w1");
        inputs.rowIndex = 0;
        inputs.rowDescription = QStringLiteral("Extra kerb");
        MobileVariationPricingSheet sheet(fixture.services, editorProject(), inputs);
        // The load is called directly and the sheet is never shown. isVisibleTo(&sheet) still
        // works, as it asks whether the footer would be visible if the sheet were.
        async::waitForTask(sheet.load());
        QCOMPARE(sheet.error(), std::optional<QString>(message));
        QVERIFY(!sheet.busy());
        QVERIFY(!sheet.footer()->isVisibleTo(&sheet));
    }

    // The expected text has %1 where today's date goes. In the link the token's "+", "/" and "="
    // appear as %2B, %2F and %3D. The amount is the labour cost of 100 with 15% added, 115.00.
    void pricingFromTheEditorSavesSharesAndRenamesTheNote_data() {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("webApp");
        QTest::addColumn<QString>("shared");
        QTest::newRow("link") << false << "https://app.example.com"
                              << "Quay Street - Financial Statement - %1|Quay Street - Financial Statement - %1\nKerb "
                                 "works\n£115.00\nhttps://app.example.com/?clientReview=p1&token=tok%2B%2F%3D&"
                                 "financialStatement=loi";
        // A local run's web front, on this machine.
        QTest::newRow("link to this machine over http")
            << false << "http://localhost:3000"
            << "Quay Street - Financial Statement - %1|Quay Street - Financial Statement - %1\nKerb "
               "works\n£115.00\nhttp://localhost:3000/?clientReview=p1&token=tok%2B%2F%3D&"
               "financialStatement=loi";
        QTest::newRow("pdf") << true << "https://app.example.com"
                             << "Quay Street - Financial Statement - %1.pdf";
    }
    void pricingFromTheEditorSavesSharesAndRenamesTheNote() {
        QFETCH(bool, pdf);
        QFETCH(QString, webApp);
        QFETCH(QString, shared);
        EditorFixture fixture;
        fixture.services.webAppAddress = QUrl(webApp);
        // Known only from its note: the line is appended.
        fixture.state->document = obj(R"({"__pellorin_read_revision":"rev-1","variations":[{"id":3,"item":"4"}]})");
        MobileVariationStatusEditor *editor = fixture.make(listed(-1, true));
        // Not saved yet: the pricing sheet has to take the description from the editor's field and
        // not from the stored note.
        editor->descriptionField()->setText(QStringLiteral("Kerb works"));
        QCoro::Task<> pricing = editor->openPricing();
        runQueuedWork();
        QDialog *dialog = openDialog(QStringLiteral("variationPricing"));
        QVERIFY(dialog);
        auto *sheet = dialog->findChild<MobileVariationPricingSheet *>();
        // The fields are filled by the sheet's load, so they are read only once it is no longer
        // busy.
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(sheet->descriptionField()->text(), QStringLiteral("Kerb works"));
        sheet->rowField(0, QStringLiteral("description"))->setText(QStringLiteral("Fitter"));
        // The currency sign is accepted in a typed rate and ignored in the sum.
        sheet->rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("£100"));
        sheet->markupField(QStringLiteral("Labour"))->setText(QStringLiteral("15"));
        // Setting the labour markup filled this one in too, although only labour was typed.
        QCOMPARE(sheet->markupField(QStringLiteral("Prelims"))->text(), QStringLiteral("15"));
        // The quantity is left as the sheet set it: 1 × 100 is 100.00, and the 15% markup makes
        // 115.00.
        QCOMPARE(sheet->figureText(QStringLiteral("client")), QStringLiteral("115.00"));
        QSignalSpy finished(editor, &MobileVariationStatusEditor::finished);
        async::waitForTask(sheet->save(true, pdf));
        // The editor's task ends once the sheet has saved and shared, and the editor then finishes
        // as well.
        async::waitForTask(std::move(pricing));
        QVERIFY(!finished.isEmpty());
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        // arg() replaces only the lowest numbered marker, %1, at both its places. The %2B, %2F and
        // %3D of the encoded token also look like markers but are left alone, because a single
        // argument is given.
        QCOMPARE(fixture.state->shared, QStringList{shared.arg(today)});
        const QJsonObject line = fixture.state->merges.first()["p_variations"][0].toObject();
        // The appended line is given a numeric id, so later saves can name it by that instead of
        // by position.
        QVERIFY(line["id"].isDouble());
        // Sharing with the client is what moves the line to this status.
        QCOMPARE(line["status"].toString(), QStringLiteral("Client review"));
        QCOMPARE(line["add"].toString(), QStringLiteral("115.00"));
        // The note follows the price: it takes the new title and a reference to the statement
        // line.
        const ProjectActionItem note = fixture.state->updates.first();
        QCOMPARE(note.title, QStringLiteral("Kerb works"));
        QCOMPARE(note.linkedCommercialReference.value_or(QString()), QStringLiteral("Variation item VAR-1"));
        if (pdf) {
            // Matches the whole entry, so it also proves that the client's PDF was built without
            // the breakdown.
            QVERIFY(fixture.state->calls.contains(QStringLiteral("pdf loi")));
        }
    }

    void aDecidedVariationIsRevisedThenSavedWithItsHistory() {
        EditorFixture fixture;
        // An approved line priced at 90.00 from one labour row, which the revision starts from.
        fixture.state->document = obj(R"({"__pellorin_read_revision":"rev-1","variations":[{"id":7,
            "description":"Extra kerb","client_status":"Approved","client_responder":"Cleo","add":"90.00",
            "breakdown_items":[{"id":"r1","category":"Labour","description":"Fitter","quantity":"1","rate":"90"}]}]})");
        site::PricingInputs inputs;
        inputs.projectId = QStringLiteral("p1");
        inputs.projectWorkspaceId = QStringLiteral("w1");
        inputs.rowIndex = 0;
        inputs.rowDescription = QStringLiteral("Extra kerb");
        inputs.initialDescription = QStringLiteral("Extra kerb");
        MobileVariationPricingSheet sheet(fixture.services, editorProject(), inputs);
        async::waitForTask(sheet.load());
        QVERIFY(sheet.decisionLocked());
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("pricingRevise")));
        // Unlocks the decided line for editing in the sheet. Nothing about the old decision is
        // lost, as the journal below shows.
        async::waitForTask(sheet.revise());
        QCOMPARE(sheet.error(), std::nullopt);
        QVERIFY(sheet.draft().revising);
        // Revising keeps the priced rows, so only the figure that changes has to be typed again.
        QCOMPARE(sheet.rowField(0, QStringLiteral("rate"))->text(), QStringLiteral("90"));
        sheet.rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("120"));
        async::waitForTask(sheet.save(false));
        QCOMPARE(sheet.error(), std::nullopt);
        const QJsonObject line = fixture.state->merges.first()["p_variations"][0].toObject();
        // One row of quantity 1 at the new rate gives 120.00.
        QCOMPARE(line["add"].toString(), QStringLiteral("120.00"));
        // The old approval does not cover the new price, so the client's status is cleared.
        QCOMPARE(line["client_status"].toString(), QString());
        const QJsonArray journal = line["communication_journal"].toArray();
        QCOMPARE(journal.size(), 2);
        // The first entry keeps the line as it was decided, the client's name included; the second
        // records that it is pending again.
        QCOMPARE(journal[0]["previous_revision"]["client_responder"].toString(), QStringLiteral("Cleo"));
        QCOMPARE(journal[1]["status"].toString(), QStringLiteral("Pending"));
        // The save ends the revision, so the draft no longer counts as revising.
        QVERIFY(!sheet.draft().revising);
    }

    // The price is saved before anything is shared. A failure in sharing must therefore show its
    // message without undoing or repeating the merge.
    void whatFailsAfterTheSaveLeavesThePriceSaved_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no token") << "token" << site::pricing_messages::noClientLink;
        QTest::newRow("a web app over plain http elsewhere") << "address" << site::pricing_messages::noClientLink;
        QTest::newRow("statement PDF failed") << "pdf" << pdfFailure;
    }
    void whatFailsAfterTheSaveLeavesThePriceSaved() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        EditorFixture fixture;
        if (fault == QLatin1String("address")) {
            // The token is good in this case; the address alone prevents the link.
            fixture.services.webAppAddress = QUrl(QStringLiteral("http://app.example.com"));
        } else {
            // Also set in the PDF case, which never gets as far as the token: its expected message
            // is the PDF's own.
            fixture.state->token = QJsonValue::Null;
        }
        // Harmless to the link cases, as they do not build a PDF.
        fixture.state->pdfFails = true;
        site::PricingInputs inputs;
        inputs.projectId = QStringLiteral("p1");
        inputs.projectWorkspaceId = QStringLiteral("w1");
        inputs.rowIndex = 0;
        inputs.rowDescription = QStringLiteral("Extra kerb");
        inputs.initialDescription = QStringLiteral("Extra kerb");
        inputs.sourceActionId = QStringLiteral("n1");
        MobileVariationPricingSheet sheet(fixture.services, editorProject(), inputs);
        async::waitForTask(sheet.load());
        sheet.rowField(0, QStringLiteral("description"))->setText(QStringLiteral("Fitter"));
        sheet.rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("10"));
        bool saved = false;
        QObject::connect(&sheet, &MobileVariationPricingSheet::saved, &sheet, [&saved] { saved = true; });
        async::waitForTask(sheet.save(true, fault == QLatin1String("pdf")));
        // The signal stays silent although the merge went through, since it would tell the opener
        // that everything asked for was done.
        QVERIFY(!saved);
        QCOMPARE(sheet.error(), std::optional<QString>(message));
        QCOMPARE(fixture.state->merges.size(), 1);
        // The sheet now holds the saved revision: saving again saves once more.
        QCOMPARE(sheet.draft().document->readMarker().toString(), QStringLiteral("rev-2"));
    }

    void aSecondSaveOnTheSameMarkerIsRefused() {
        EditorFixture fixture;
        // The merge answers null, as it does when the statement was saved elsewhere after this
        // sheet read it.
        fixture.state->mergeAnswer = QJsonValue::Null;
        site::PricingInputs inputs;
        inputs.projectId = QStringLiteral("p1");
        inputs.projectWorkspaceId = QStringLiteral("w1");
        inputs.rowIndex = 0;
        inputs.rowDescription = QStringLiteral("Extra kerb");
        inputs.initialDescription = QStringLiteral("Extra kerb");
        MobileVariationPricingSheet sheet(fixture.services, editorProject(), inputs);
        async::waitForTask(sheet.load());
        sheet.rowField(0, QStringLiteral("description"))->setText(QStringLiteral("Fitter"));
        sheet.rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("10"));
        async::waitForTask(sheet.save(false));
        QCOMPARE(sheet.error(), std::optional<QString>(commercial_messages::changedSinceOpened));
        // A refused merge is followed by no change to any note.
        QVERIFY(fixture.state->updates.isEmpty());
        // The draft keeps its old marker. Taking a newer one without reloading would let the next
        // save overwrite the other person's change.
        QCOMPARE(sheet.draft().document->readMarker().toString(), QStringLiteral("rev-1"));
    }

    // A line stored without an id is written back at its own place, not onto the first id-less one.
    void anIdlessLineIsMergedAtItsPosition() {
        EditorFixture fixture;
        fixture.state->document = obj(R"({"__pellorin_read_revision":"rev-1","variations":[
            {"description":"Door"},{"description":"Extra kerb"}]})");
        site::PricingInputs inputs;
        inputs.projectId = QStringLiteral("p1");
        inputs.projectWorkspaceId = QStringLiteral("w1");
        // The second line, not the first: toInt() gives 0 for an absent key, so a position of 1
        // cannot pass by accident.
        inputs.rowIndex = 1;
        inputs.rowDescription = QStringLiteral("Extra kerb");
        inputs.initialDescription = QStringLiteral("Extra kerb");
        MobileVariationPricingSheet sheet(fixture.services, editorProject(), inputs);
        async::waitForTask(sheet.load());
        sheet.rowField(0, QStringLiteral("description"))->setText(QStringLiteral("Fitter"));
        sheet.rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("10"));
        async::waitForTask(sheet.save(false));
        QCOMPARE(sheet.error(), std::nullopt);
        const QJsonObject line = fixture.state->merges.first()["p_variations"][0].toObject();
        // No id is made up for a line that already exists; the position alone says where it goes.
        QVERIFY(!line.contains("id"));
        QCOMPARE(line["__pellorin_position"].toInt(), 1);
        QCOMPARE(line["description"].toString(), QStringLiteral("Extra kerb"));
    }
};

} // namespace variationeditortest

using variationeditortest::TestVariationStatusEditor;

} // namespace

PELLORIN_TEST_MAIN(TestVariationStatusEditor)
#include "test_variation_status_editor.moc"
