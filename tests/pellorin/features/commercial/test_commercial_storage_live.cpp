// The commercial document against the test backend: who may read and write it, the revision guard
// of whole-document saves, the variations-only road, the client review link and the live stream.

#include "async/wait_for.h"
#include "backend_http.h"
#include "fake_commercial_remote.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/financial_statement_writers.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "core/backend/client_accounts_backend.h"
#include "model/projects/data/projects_repository.h"
#include "live_backend.h"

#include "backend/realtime.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;

namespace {

// One person's storage over their own signed-in client, with a settings store in memory.
struct LiveCommercialApp {
    // Declared before the storage because the storage's remote holds a reference to this client.
    // Members are destroyed in reverse order, so the storage goes first and its reference stays
    // valid for as long as it exists.
    std::unique_ptr<backend::BackendClient> client;
    CommercialMemoryStore memory;
    std::shared_ptr<CommercialStatementStorage> storage;

    // The storage is built in the body, once both the client and the memory store exist. Tests
    // that need a second device for the same person make another storage over the same memory, as
    // the offline test does.
    explicit LiveCommercialApp(const QString &email) : client(liveClient(email)) {
        storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
    }
};

// A computer that cannot reach the server while its user stays signed in from before.
struct SignedInOfflineRemote : ClientCommercialStatementsRemote {
    // Left open to change so that a test can switch or clear the user after the storage has been
    // built over this remote.
    std::optional<QString> user;
    SignedInOfflineRemote(backend::BackendClient &client, std::optional<QString> signedIn)
        : ClientCommercialStatementsRemote(client), user(std::move(signedIn)) { }
    // The one answer that is replaced. Every other call still goes through the client passed in,
    // so pairing it with an unreachable client gives a known user whose requests fail.
    std::optional<QString> signedInUserId() const override { return user; }
};

// Text that is not a JSON object gives an empty object, so a bad document shows up as missing keys
// in the comparisons that follow rather than as a parse error.
QJsonObject liveDocumentOf(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
QString liveTextOf(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The failure message of a task that must fail, and whether it was a conflict.
template<typename T>
QPair<QString, bool> liveFailureOf(QCoro::Task<T> task) {
    // The wait throws again whatever the task threw. The conflict is caught first, ahead of the
    // general handler, so that it keeps its flag; a caller checks the flag to tell a lost race
    // from a plain refusal or a network failure.
    try {
        async::waitForTask(std::move(task));
    } catch (const CommercialStatementConflict &conflict) {
        return {conflict.message(), true};
    } catch (const std::exception &error) {
        return {failureMessage(error), false};
    }
    // A task that succeeds gives an empty message and false, so a caller expecting a particular
    // message fails its comparison.
    return {};
}

// The page's pause is never waited for here: saves are asked for directly.
struct LiveUnusedTimer : async::SaveTimer {
    // The callback is dropped, so no save can come from a pause in typing and each save in the
    // page test is one the test made itself.
    void start(std::chrono::milliseconds, std::function<void()>) override { }
    void cancel() override { }
    bool isActive() const override { return false; }
};

// The repository and the id are taken by value, so the coroutine's frame owns them across its
// suspension. Being a free function also matters: a lambda that was itself a coroutine would find
// its captures in the lambda object, which may be gone when it resumes.
QCoro::Task<> liveValuationWrite(std::shared_ptr<ProjectsRepository> repository, QString projectId,
                                 std::optional<double> value) {
    co_await repository->updateCurrentValuation(projectId, value);
}

QCoro::Task<std::optional<QString>> liveNoDefaults() { co_return std::nullopt; }

// Each test makes its own projects, so documents and revisions do not leak from one test into
// another. What the tests share is the accounts from initTestCase, which differ in their workspace
// and project flags and are not changed afterwards.
class TestCommercialStorageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Access tokens for raw HTTP calls, one for each kind of caller. They reach the backend
    // without the storage classes, which proves that a refusal comes from the server and not from
    // a check in the app.
    QByteArray admin, plain, variations, commercial, projectFlagOnly, outsider;
    QString adminId, workspaceId;
    // Kept for the accounts that also sign in through a BackendClient; the two without an address
    // here are used by token alone.
    QString adminEmail, variationsEmail, commercialEmail, outsiderEmail;

    // Creates the project as the administrator and then assigns the four colleagues to it. The
    // outsider gets no assignment. Failures are reported through the returned id and a warning
    // because the QTest check macros return without a value and so cannot be used in a function
    // that returns a string.
    QString project(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", name},
                                           {"client_name", "Cleo Client"},
                                           {"contract_value", 125000},
                                           {"site_manager_phone", "07000 000000"}},
                               admin);
        // An empty id stands for a failed creation; the assignments below then fail too and log
        // the server's answer.
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        // Every colleague holds the project; only their flags differ.
        for (const auto &[token, flag] :
             {std::pair{plain, QString()}, std::pair{variations, QStringLiteral("can_manage_variations")},
              std::pair{commercial, QStringLiteral("can_view_commercial")},
              std::pair{projectFlagOnly, QStringLiteral("can_view_commercial")}}) {
            // The tests keep tokens rather than user ids for these members, so the id is asked for
            // with the member's own token.
            const QString userId = b.get("/auth/v1/user", token).object()["id"].toString();
            QJsonObject row{{"project_id", id}, {"workspace_id", workspaceId}, {"user_id", userId}};
            // The member without a flag gets a row that leaves the flag columns out, so the
            // database defaults apply to them.
            if (!flag.isEmpty()) {
                row.insert(flag, true);
            }
            const Reply assigned = b.send("POST", "/rest/v1/project_assignments", row, admin);
            if (assigned.status != 201) {
                qWarning() << "assignment failed" << assigned.body;
            }
        }
        return id;
    }
    // Reads with the service key instead of a member's token, so the result shows what is stored
    // whoever the test is acting as. No row gives an empty object, which callers test with
    // isEmpty().
    QJsonObject storedRow(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/commercial_statements?select=*&project_id=eq." + projectId, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("cs.admin");
        variationsEmail = uniqueEmail("cs.variations");
        commercialEmail = uniqueEmail("cs.commercial");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Cas Admin"}, {"business_name", "Cost Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        plain = b.join(adminId, workspaceId, uniqueEmail("cs.plain"), "Pip Plain", "user").first;
        variations = b.join(adminId, workspaceId, variationsEmail, "Vic Variations", "user").first;
        QString commercialId;
        std::tie(commercial, commercialId) = b.join(adminId, workspaceId, commercialEmail, "Cam Commercial", "user");
        // Commercial documents open to members allowed commercial figures, not to a project flag alone.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(commercialId),
                        QJsonObject{{"can_view_commercial", true}}, b.serviceKey)
                     .status,
                 200);
        // Joined in the same way as the plain member. Their commercial flag comes from the
        // assignment row in project() and not from the workspace membership, which is the whole
        // difference between this account and the commercial one.
        projectFlagOnly = b.join(adminId, workspaceId, uniqueEmail("cs.projectflag"), "Pru Project", "user").first;
        // Signs up with a business of their own and is not joined to the workspace, so they stand
        // for a signed-in user of another company.
        outsiderEmail = uniqueEmail("cs.outsider");
        outsider = b.signUp(outsiderEmail, {{"full_name", "Oz Out"}, {"business_name", "Other Ltd"}}).first;
        // Checked here because a missing token would be refused everywhere, and the tests that
        // expect a refusal would then pass for the wrong reason.
        QVERIFY(!plain.isEmpty() && !variations.isEmpty() && !commercial.isEmpty() && !projectFlagOnly.isEmpty() &&
                !outsider.isEmpty());
    }

    // Follows one document through a first save, a read, an edit and two refused saves. The marker
    // carried inside the JSON text is what ties a save to the read it came from, so the steps
    // depend on their order.
    void savesAreGuardedByTheRevisionTheyWereReadWith() {
        const QString projectId = project("Guarded Yard");
        LiveCommercialApp app(commercialEmail);
        QCOMPARE(async::waitForTask(app.storage->loadCommercialStatementJson(projectId)), std::nullopt);

        // No row and no marker: the save inserts, and the backend's clock is the revision.
        const QString first = async::waitForTask(
            app.storage->saveCommercialStatementJson(projectId, R"({"vat_rate":"20","variations":[]})"));
        QVERIFY(!first.isEmpty());
        const QJsonObject row = storedRow(projectId);
        // The marker travels in the text handed to the app but is taken out before the document is
        // stored.
        QVERIFY(!row["statement_json"].toObject().contains(commercialReadMarkerKey));
        QVERIFY(!row.contains("client_review_token")); // kept only as its hash, away from the row

        const auto read = async::waitForTask(app.storage->loadCommercialStatementJson(projectId));
        QVERIFY(read);
        // The revision returned by the save and the marker given by the next read are the same
        // value, so either can guard the next save.
        QCOMPARE(liveDocumentOf(*read)[commercialReadMarkerKey].toString(), first);
        // The device's copy includes the marker too, which is why a document read from that copy
        // can still be saved later.
        QCOMPARE(app.storage->readCachedCommercialStatementJson(projectId), read);

        // The edited document keeps the marker of the first revision, and the test does not
        // refresh it after the save below.
        QJsonObject edited = liveDocumentOf(*read);
        edited.insert("vat_rate", "5");
        const QString second =
            async::waitForTask(app.storage->saveCommercialStatementJson(projectId, liveTextOf(edited)));
        QVERIFY(second != first);
        // The edited text still carries the first revision, yet the cached copy carries the
        // second. The storage must stamp its copy with the new revision after a save, or the next
        // save from that copy would be refused as stale.
        QCOMPARE(liveDocumentOf(*app.storage->readCachedCommercialStatementJson(projectId))[commercialReadMarkerKey]
                     .toString(),
                 second);

        // The same read saved twice: the second is refused and changes nothing.
        edited.insert("vat_rate", "0");
        // The text names the first revision while the row is at the second, so the guard finds no
        // match and reports a conflict.
        const auto stale = liveFailureOf(app.storage->saveCommercialStatementJson(projectId, liveTextOf(edited)));
        QCOMPARE(stale.first, commercial_messages::changedSinceOpened);
        QVERIFY(stale.second);
        // A document never read from the server may not replace the row.
        const auto unread =
            liveFailureOf(app.storage->saveCommercialStatementJson(projectId, R"({"vat_rate":"17.5"})"));
        QCOMPARE(unread.first, commercial_messages::openLatestFirst);
        // The value is still 5 from the accepted save: neither the stale 0 nor the unread 17.5
        // reached the row.
        QCOMPARE(storedRow(projectId)["statement_json"].toObject()["vat_rate"].toString(), QStringLiteral("5"));

        // A client's own revision or review columns are not taken.
        const Reply forged = b.send(
            "PATCH", "/rest/v1/commercial_statements?project_id=eq." + projectId,
            QJsonObject{{"updated_at", "2000-01-01T00:00:00Z"}, {"last_client_review_at", "2000-01-01T00:00:00Z"}},
            commercial);
        // One row comes back, so the update itself was accepted. The two columns are overruled by
        // the server rather than causing an error, which is why the stored row has to be looked at
        // next.
        QCOMPARE(forged.rows().size(), 1);
        const QJsonObject after = storedRow(projectId);
        QVERIFY(after["last_client_review_at"].isNull());
        QVERIFY(!after["updated_at"].toString().startsWith("2000"));
    }

    // The same text is saved twice with an explicit null marker. The first finds no row and
    // inserts; the second finds the row that the first made, just as a second device would, and
    // must fail as a conflict instead of overwriting it.
    void aNullMarkerInsertsUnlessAnotherDeviceMadeTheRowFirst() {
        const QString projectId = project("Raced Yard");
        LiveCommercialApp app(commercialEmail);
        const QString fresh = QStringLiteral(R"({"__pellorin_read_revision":null,"vat_rate":"20"})");
        QVERIFY(!async::waitForTask(app.storage->saveCommercialStatementJson(projectId, fresh)).isEmpty());
        const auto raced = liveFailureOf(app.storage->saveCommercialStatementJson(projectId, fresh));
        QVERIFY(raced.second);
        // The message is the fixed opening, some detail and a closing bracket. With an opening of
        // n characters, the opening and the bracket alone make n + 1, so requiring more than that
        // proves there is detail between them.
        QVERIFY2(raced.first.startsWith(commercial_messages::createdElsewhere) && raced.first.endsWith(")") &&
                     raced.first.size() > commercial_messages::createdElsewhere.size() + 1,
                 qPrintable(raced.first));
    }

    void theRowIsOnlyForThoseWhoSeeCommercialFigures_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("commercial flag") << "commercial" << true;
        // Paired with the row above it: both accounts have the flag on the project, and they
        // differ in the flag on the workspace membership.
        QTest::newRow("project's commercial flag only") << "projectFlagOnly" << false;
        QTest::newRow("variations flag only") << "variations" << false;
        QTest::newRow("neither flag") << "plain" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    void theRowIsOnlyForThoseWhoSeeCommercialFigures() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        // The names match the data rows. The last branch takes anything that is left, so a new
        // data row needs its own branch here or it would be run as the outsider.
        const QByteArray token = who == "admin"             ? admin
                                 : who == "commercial"      ? commercial
                                 : who == "variations"      ? variations
                                 : who == "projectFlagOnly" ? projectFlagOnly
                                 : who == "plain"           ? plain
                                                            : outsider;
        // The administrator writes this row, so the read, update and delete attempts have
        // something to act on whichever caller is being tested.
        const QString withRow = project("Seen Yard");
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", withRow}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}},
                        admin)
                     .status,
                 201);
        // A second project without a document, so an insert that fails was refused for its caller
        // and not because a row was already there.
        const QString withoutRow = project("Empty Yard");

        const Reply read = b.get("/rest/v1/commercial_statements?select=*&project_id=eq." + withRow, token);
        // A refused read is an empty list, not an error, so the number of rows is what tells the
        // two cases apart.
        QCOMPARE(read.rows().size(), allowed ? 1 : 0);
        const Reply insert = b.send("POST", "/rest/v1/commercial_statements",
                                    QJsonObject{{"project_id", withoutRow}, {"statement_json", QJsonObject{}}}, token);
        QCOMPARE(insert.status == 201, allowed);
        const Reply update = b.send("PATCH", "/rest/v1/commercial_statements?project_id=eq." + withRow,
                                    QJsonObject{{"statement_json", QJsonObject{{"vat_rate", "0"}}}}, token);
        // An update that may not touch the row also answers with no rows; a status check alone
        // would not show the difference.
        QCOMPARE(update.rows().size(), allowed ? 1 : 0);
        // Nobody deletes a document.
        b.send("DELETE", "/rest/v1/commercial_statements?project_id=eq." + withRow, QJsonValue::Undefined, token);
        // The reply to the deletion is not examined, since the outcome is what counts: the row
        // must still exist after every caller's attempt, the administrator's included.
        QVERIFY(!storedRow(withRow).isEmpty());
    }

    void variationManagersReachOnlyTheLines_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("variations flag") << "variations" << true;
        QTest::newRow("neither flag") << "plain" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    void variationManagersReachOnlyTheLines() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        const QByteArray token = who == "variations" ? variations : who == "plain" ? plain : outsider;
        const QString projectId = project("Lines Yard");
        // Holds what a variations manager works with beside a cost record they must not receive.
        // The long ids do not fit in 32 bits, hence the LL suffix, but they are below 2^53 and so
        // survive as JSON numbers without rounding.
        const QJsonObject stored{
            {"vat_rate", "20"},
            {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}, {"order_value", "90000"}}}},
            {"variations", QJsonArray{QJsonObject{{"id", 1700000000000001LL},
                                                  {"description", "Extra door"},
                                                  {"add", "450"},
                                                  {"contractor_reviewed_at", "2026-12-01T10:00:00Z"}}}},
            {"provisional_sums", QJsonArray{QJsonObject{{"id", 5}, {"item", "1"}}}}};
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", projectId}, {"statement_json", stored}}, admin)
                     .status,
                 201);
        const Reply lines = b.rpc("commercial_statement_variations", {{"p_project_id", projectId}}, token);
        // 42501 is the PostgreSQL code for insufficient privilege. Both procedures must give it,
        // so a caller without the flag can neither read the lines nor write them, and the test
        // ends here for such a caller.
        if (!allowed) {
            QCOMPARE(lines.code(), QStringLiteral("42501"));
            const Reply merge = b.rpc(
                "merge_commercial_statement_variations",
                {{"p_project_id", projectId}, {"p_read_revision", QJsonValue::Null}, {"p_variations", QJsonArray{}}},
                token);
            QCOMPARE(merge.code(), QStringLiteral("42501"));
            return;
        }
        const QJsonObject answer = lines.object();
        // The whole key list is compared, so any further part of the document in the answer would
        // fail the test. The keys come back sorted, which fixes the order of the expected list.
        // The financial statements appear although the stored document has none.
        QCOMPARE(answer.keys(),
                 (QStringList{commercialReadMarkerKey, "financial_statements", "provisional_sums", "variations"}));
        const QString marker = answer[commercialReadMarkerKey].toString();

        // The first entry names a stored line and gives just its new status; the second has an id
        // that is not stored yet. One call therefore covers both changing a line and adding one.
        const QJsonArray change{QJsonObject{{"id", 1700000000000001LL}, {"status", "Approved"}},
                                QJsonObject{{"id", 1700000000000002LL}, {"description", "New hatch"}}};
        const Reply merged =
            b.rpc("merge_commercial_statement_variations",
                  {{"p_project_id", projectId}, {"p_read_revision", marker}, {"p_variations", change}}, token);
        QVERIFY2(merged.status == 200, merged.body.constData());
        const QJsonObject document = storedRow(projectId)["statement_json"].toObject();
        const QJsonArray saved = document["variations"].toArray();
        // Lines are matched by id and merged field by field. The first line takes the status
        // Approved and keeps its price of 450, its description and its review time, none of which
        // were sent; the second id is appended, which makes two lines.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0]["status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(saved[0]["add"].toString(), QStringLiteral("450"));
        QCOMPARE(saved[0]["description"].toString(), QStringLiteral("Extra door"));
        QCOMPARE(saved[0]["contractor_reviewed_at"].toString(), QStringLiteral("2026-12-01T10:00:00Z"));
        QCOMPARE(saved[1]["description"].toString(), QStringLiteral("New hatch"));
        // The cost records were not visible to the caller, so the merge has to carry them over
        // from the stored document unchanged.
        QCOMPARE(document["cvr_records"], stored["cvr_records"]);

        // The same marker again: the row has moved on.
        LiveCommercialApp app(variationsEmail);
        // The marker dates from before the merge above, which gave the row a new revision. The
        // storage has to turn the server's answer into the same conflict that a whole-document
        // save gives.
        const auto stale = liveFailureOf(app.storage->mergeCommercialVariations(projectId, marker, change));
        QCOMPARE(stale.first, commercial_messages::changedSinceOpened);
        QVERIFY(stale.second);
        // Reading the lines again brings the current marker, and the same change is then accepted.
        // This is the way out of a conflict: reload, then send again.
        const auto fresh = async::waitForTask(app.storage->loadCommercialVariations(projectId));
        QVERIFY(fresh);
        QVERIFY(!async::waitForTask(
                     app.storage->mergeCommercialVariations(projectId, fresh->value(commercialReadMarkerKey), change))
                     .isEmpty());
        // The whole document stays closed to them.
        QCOMPARE(async::waitForTask(app.storage->loadCommercialStatementJson(projectId)), std::nullopt);
    }

    // Runs the whole exchange on one project: the contractor saves and shares, a client without an
    // account reads and answers, and the contractor's live stream sees the answer arrive. Later
    // checks compare against the document saved first, so that document is kept unchanged
    // throughout.
    void aReviewLinkShowsAndAcceptsOnlyTheClientsPart() {
        const QString projectId = project("Review Yard");
        LiveCommercialApp app(commercialEmail);
        const QJsonObject journalEntry{{"role", "contractor"}, {"comment", "Priced as agreed"}};
        const QJsonObject document{
            {"vat_rate", "20"},
            {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}}}},
            {"procurement_schedule", QJsonArray{QJsonObject{{"trade", "roofing"}}}},
            {"procurement_excluded_trades", QJsonArray{"groundworks"}},
            {"financial_issue_log", QJsonArray{QJsonObject{{"id", "2026-12-01T09:00:00Z"}, {"issued_by", "Quinn"}}}},
            {"variations",
             QJsonArray{
                 QJsonObject{{"id", 11},
                             {"add", "100"},
                             {"status", "Client review"},
                             {"communication_journal", QJsonArray{journalEntry}},
                             {"cvr_allocations", QJsonArray{QJsonObject{{"cvr_line_id", "l1"}, {"amount", "60"}}}},
                             {"breakdown_issued_at", " "},
                             {"breakdown_items", QJsonArray{QJsonObject{{"description", "Draft labour"}}}},
                             {"breakdown_notes", "margin 30 %"},
                             {"breakdown_materials", "40"},
                             {"breakdown_labour", "20"},
                             {"breakdown_plant", "1"},
                             {"breakdown_subcontractors", "2"},
                             {"breakdown_overheads_profit", "3"},
                             {"breakdown_other", "4"},
                             {"breakdown_attachments", QJsonArray{QJsonObject{{"storage_path", "x/11/draft.pdf"}}}}},
                 QJsonObject{
                     {"id", 13},
                     {"add", "50"},
                     {"cvr_allocations", QJsonArray{QJsonObject{{"cvr_line_id", "l2"}}}},
                     {"breakdown_issued_at", "2026-12-02T09:00:00Z"},
                     {"breakdown_items", QJsonArray{QJsonObject{{"description", "Issued labour"}}}},
                     {"breakdown_notes", "as agreed"},
                     {"breakdown_attachments", QJsonArray{QJsonObject{{"storage_path", "x/13/issued.pdf"}}}}}}}};
        async::waitForTask(app.storage->saveCommercialStatementJson(projectId, liveTextOf(document)));
        const auto token = async::waitForTask(app.storage->getCommercialReviewToken(projectId));
        QVERIFY(token && token->size() >= 32);
        // Shared again, the same link: the one the client may already hold keeps working.
        QCOMPARE(async::waitForTask(app.storage->getCommercialReviewToken(projectId)), token);
        // A variations manager gets no link and no exception either: the answer is simply empty.
        // The temporary app lives until the end of the full expression, so it outlasts the wait.
        QCOMPARE(async::waitForTask(LiveCommercialApp(variationsEmail).storage->getCommercialReviewToken(projectId)),
                 std::nullopt);

        // The stream's callbacks write to these two by reference. They are declared before the
        // feed and so are destroyed after it.
        QString streamed;
        QString streamError;
        auto feed = app.storage->watchCommercialStatementJson(
            projectId, [&](const QString &text) { streamed = text; },
            [&](const AppError &error) { streamError = error.message(); });
        // The stream delivers on its own time, so the test waits for the first text. That text
        // must have arrived before the answer is sent, or the later comparison with it would prove
        // nothing.
        QTRY_VERIFY(!streamed.isEmpty());
        QCOMPARE(streamError, QString());
        const QString before = streamed;

        // The client has no account: a client of the public key only.
        CommercialMemoryStore clientMemory;
        // Has to outlive the storage built over it, because the remote holds a reference to this
        // client.
        auto anonymous = liveClient();
        const auto client = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*anonymous), clientMemory.store());
        // The token is passed with a space on either side, as a pasted link might bring it, and
        // must still be accepted.
        const CommercialReviewPayload payload =
            async::waitForTask(client->loadCommercialReviewPayload(projectId, " " + *token + " "));
        QCOMPARE(payload.project.id, projectId);
        const QJsonObject shown = payload.statement;
        QVERIFY(!shown.contains("cvr_records") && !shown.contains("procurement_schedule") &&
                !shown.contains("procurement_excluded_trades") && !shown.contains("financial_issue_log"));
        // A draft breakdown and every allocation stay the contractor's; an issued breakdown is shown.
        QJsonObject draft = document["variations"][0].toObject();
        // The expected draft line is the stored one with its breakdown fields and allocations
        // taken out. The blank issue time itself is not removed, so the client's copy still has
        // it.
        for (const char *key : {"cvr_allocations", "breakdown_items", "breakdown_notes", "breakdown_materials",
                                "breakdown_labour", "breakdown_plant", "breakdown_subcontractors",
                                "breakdown_overheads_profit", "breakdown_other", "breakdown_attachments"}) {
            draft.remove(QLatin1String(key));
        }
        QJsonObject issued = document["variations"][1].toObject();
        issued.remove("cvr_allocations");
        // Compares whole lines instead of single fields, so a private field that slipped through
        // would fail the test even if nobody had thought to name it here.
        QCOMPARE(shown["variations"], (QJsonArray{draft, issued}));
        // The procedure hands out the client-facing columns of the project only.
        const Reply raw =
            b.rpc("commercial_statement_for_review", {{"p_project_id", projectId}, {"p_token", *token}}, b.anonKey);
        // Taken from the procedure's raw answer, since the payload type could hide an extra
        // column. The site manager's phone number, which project() stores, is not in the expected
        // list and so must not be handed out.
        QStringList columns = raw.object()["project"].toObject().keys();
        columns.sort();
        QCOMPARE(columns,
                 (QStringList{"client_address", "client_contact_name", "client_email", "client_name", "client_phone",
                              "contract_value", "id", "job_number", "letter_of_intent_value", "original_tender_sum",
                              "project_name", "purchase_order_value", "site_address", "status", "workspace_id"}));

        // The answer tries to change a price and a cost record too; only the client's part lands.
        QJsonObject answer = shown;
        const QJsonObject clientEntry{{"role", "client"}, {"status", "Approved"}, {"comment", "Go ahead"}};
        answer["variations"] = QJsonArray{
            QJsonObject{{"id", 11},
                        {"add", "999"},
                        {"status", "Approved"},
                        {"client_status", "Approved"},
                        {"client_responder", "Cleo"},
                        {"client_responded_at", "2026-12-16T10:00:00Z"},
                        {"communication_journal",
                         QJsonArray{QJsonObject{{"role", "contractor"}, {"comment", "forged"}}, clientEntry}}},
            QJsonObject{{"id", 12}, {"add", "5000"}}};
        answer["cvr_records"] = QJsonArray{};
        async::waitForTask(client->saveCommercialReviewResponse(projectId, *token, liveTextOf(answer)));

        const QJsonObject row = storedRow(projectId);
        const QJsonObject stored = row["statement_json"].toObject();
        QCOMPARE(stored["cvr_records"], document["cvr_records"]);
        const QJsonArray lines = stored["variations"].toArray();
        QCOMPARE(lines.size(), 2);
        // The stored price of 100 stands and the 999 sent by the client is ignored.
        QCOMPARE(lines[0]["add"].toString(), QStringLiteral("100"));
        // What the payload left out is still there.
        QCOMPARE(stored["financial_issue_log"], document["financial_issue_log"]);
        QCOMPARE(lines[0]["cvr_allocations"], document["variations"][0]["cvr_allocations"]);
        QCOMPARE(lines[0]["breakdown_items"], document["variations"][0]["breakdown_items"]);
        // The client saw this line without its allocations and did not send it back, yet it equals
        // the original in full. The server merges into its own document and does not store the
        // client's reduced copy.
        QCOMPARE(lines[1], document["variations"][1]);
        QCOMPARE(lines[0]["status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(lines[0]["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(lines[0]["client_responder"].toString(), QStringLiteral("Cleo"));
        // The stored contractor entry comes first and the client's entry is added after it. The
        // forged entry is gone, so an answer can add to the journal in the client's name but
        // cannot rewrite the contractor's side.
        QCOMPARE(lines[0]["communication_journal"].toArray(), (QJsonArray{journalEntry, clientEntry}));
        // Set by the server as part of taking the answer. The revision test shows that a member's
        // own update cannot set this column.
        QVERIFY(!row["last_client_review_at"].isNull());
        // The change reaches the stream some time after the save has returned, so this waits for a
        // text that differs from the one noted before the answer.
        QTRY_VERIFY(streamed != before);
        QCOMPARE(liveDocumentOf(streamed)["variations"].toArray(), lines);

        // A wrong token sees and changes nothing.
        const QString wrong = QString(*token).replace(0, 1, token->startsWith('0') ? "1" : "0");
        // The wrong token has the right length and differs from the real one in its first
        // character, so the refusal must come from comparing the value and not from its shape.
        QCOMPARE(liveFailureOf(client->loadCommercialReviewPayload(projectId, wrong)).first,
                 commercial_messages::invalidReviewLink);
        QCOMPARE(liveFailureOf(client->saveCommercialReviewResponse(projectId, wrong, liveTextOf(answer))).first,
                 commercial_messages::invalidReviewLink);

        // The stream gives an empty text once the row is gone.
        QCOMPARE(b.send("DELETE", "/rest/v1/commercial_statements?project_id=eq." + projectId, QJsonValue::Undefined,
                        b.serviceKey)
                         .status /
                     100,
                 2);
        // Empty text means the row is gone. The wait works because the stream was last seen
        // holding a document, so an empty value here is a new delivery and not the initial state.
        QTRY_VERIFY(streamed.isEmpty());
    }

    // Checks the writers that change one financial statement inside the document while other
    // screens edit the same document. Each writer call has to start from the current row, or it
    // would fail on the revision or lose the variation added in between.
    void theMasterProgrammeRecordsAndRemovesStatements() {
        const QString projectId = project("Statement Yard");
        LiveCommercialApp app(commercialEmail);
        const ProjectFinancialStatement loi{"loi-works", "LOI works", 5000, "loi"};
        const ProjectFinancialStatement po{"main-works", "Main works", 180000, "po"};
        // The project has no document yet, so this first call has to create one around the
        // statement.
        async::waitForTask(upsertMasterProgrammeFinancialStatement(app.storage, projectId, loi));

        // The statement screen puts a variation on the LOI works in the meantime.
        QJsonObject document = liveDocumentOf(*async::waitForTask(app.storage->loadCommercialStatementJson(projectId)));
        // The loaded document still has its marker, so the save below counts as an edit of the
        // latest revision.
        document["variations"] = QJsonArray{QJsonObject{{"id", 1}, {"financial_statement_id", "loi-works"}}};
        async::waitForTask(app.storage->saveCommercialStatementJson(projectId, liveTextOf(document)));

        async::waitForTask(upsertMasterProgrammeFinancialStatement(app.storage, projectId, po));
        // Removing a statement must not leave variations pointing at it. The variation on
        // loi-works is expected to move to main-works, the statement that is left.
        QVERIFY(async::waitForTask(removeFinancialStatementFromProjectJson(app.storage, projectId, "loi-works")));
        const QJsonObject stored = storedRow(projectId)["statement_json"].toObject();
        QCOMPARE(stored["financial_statements"].toArray(), QJsonArray{po.toJson()});
        QCOMPARE(stored["variations"].toArray(),
                 (QJsonArray{QJsonObject{{"id", 1}, {"financial_statement_id", "main-works"}}}));
        QCOMPARE(stored["valuation_invoice_entries"].toArray(), QJsonArray{});

        // A member who may not see the figures neither reads the document nor overwrites it.
        LiveCommercialApp site(variationsEmail);
        // This member's read comes back empty, which looks the same as a project without a
        // document. The write must still fail; treating the empty read as a new document would
        // replace the real one.
        QVERIFY(!liveFailureOf(upsertMasterProgrammeFinancialStatement(site.storage, projectId, loi)).first.isEmpty());
        QCOMPARE(storedRow(projectId)["statement_json"].toObject(), stored);
    }

    // A statement's deletion goes out with its project id, so it reaches only those who could read
    // the statement: not a colleague without commercial figures, nor another company.
    void aDeletedStatementReachesOnlyThoseWhoReadIt() {
        const QString projectId = project("Going Yard");
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", projectId}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}},
                        admin)
                     .status,
                 201);
        // The first three fields are set when a listener is made; the last two are filled in by
        // its channel callbacks while the test waits.
        struct Listener {
            QString who;
            bool told;
            std::unique_ptr<backend::BackendClient> client;
            bool subscribed = false;
            QList<QJsonObject> deleted;
        };
        // Held by pointer because the callbacks keep the address of their listener. Moving the
        // pointer into the vector, or the vector growing, leaves the listener itself where it is.
        std::vector<std::unique_ptr<Listener>> listeners;
        for (const auto &[who, email, told] :
             {std::tuple{QStringLiteral("commercial member"), commercialEmail, true},
              std::tuple{QStringLiteral("member without commercial figures"), variationsEmail, false},
              std::tuple{QStringLiteral("another company"), outsiderEmail, false}}) {
            auto listener = std::make_unique<Listener>(Listener{who, told, liveClient(email)});
            Listener *l = listener.get();
            backend::RealtimeChannel *channel = l->client->realtime().channel("statements");
            // No filter is given, so all three ask for every deletion in the table and whatever is
            // withheld is withheld by the server. The old record is kept because a deleted row has
            // no new one.
            channel->onPostgresChanges(backend::PostgresChangeEvent::Delete, "public", "commercial_statements", {},
                                       [l](const backend::PostgresChange &change) { l->deleted << change.oldRecord; });
            channel->subscribe([l](backend::ChannelStatus status, const QString &) {
                // Latched: once a channel has been subscribed it stays marked, even if a later
                // status differs.
                l->subscribed = l->subscribed || status == backend::ChannelStatus::Subscribed;
            });
            listeners.push_back(std::move(listener));
        }
        // All three must be listening before the row is deleted. A listener that joined late would
        // miss the event and pass the check for having received nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(listeners.begin(), listeners.end(), [](const auto &l) { return l->subscribed; }), 10000);

        // Integer division by 100 accepts any success status, for example 204 / 100 = 2, so the
        // test does not depend on whether the server sends a body.
        QCOMPARE(b.send("DELETE", "/rest/v1/commercial_statements?project_id=eq." + projectId, QJsonValue::Undefined,
                        b.serviceKey)
                         .status /
                     100,
                 2);
        // The service sends a change to every channel at once: once the reader has it, the others
        // would have theirs a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(listeners.front()->deleted.size(), 1, 10000);
        // The event carries the project id and nothing else, so the contents of the deleted
        // statement do not go out with it.
        QCOMPARE(listeners.front()->deleted.first(), QJsonObject({{"project_id", projectId}}));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(500);
        for (const auto &l : listeners) {
            // The reader must have exactly one event, so a repeated delivery fails as well; the
            // others must have none.
            QVERIFY2(l->deleted.size() == (l->told ? 1 : 0), qPrintable(l->who));
        }
    }

    // The online save and load fill the memory store, and a second storage over the same store
    // then plays the device after it has lost its connection.
    void offlineReadsGiveTheDevicesCopy() {
        const QString projectId = project("Offline Yard");
        LiveCommercialApp app(commercialEmail);
        async::waitForTask(app.storage->saveCommercialStatementJson(projectId, R"({"vat_rate":"20"})"));
        const auto online = async::waitForTask(app.storage->loadCommercialStatementJson(projectId));
        QVERIFY(online);

        // An address on this machine where no backend is expected to answer, so requests fail at
        // the connection and the storage has to fall back on its copy.
        auto unreachable = std::make_unique<backend::BackendClient>(QUrl("http://127.0.0.1:9"), TestBackend::anonKey(),
                                                                    liveClientOptions());
        const auto user = app.client->auth().currentUser();
        QVERIFY(user);
        // Reports the id of the user who made the copy. The test keeps its own pointer to the
        // remote so that it can change that user later, while the storage goes on using the same
        // object.
        auto remote = std::make_shared<SignedInOfflineRemote>(*unreachable, user->id);
        const auto offline = std::make_shared<CommercialStatementStorage>(remote, app.memory.store());
        QCOMPARE(async::waitForTask(offline->loadCommercialStatementJson(projectId)), online);
        // A blank id and an id without a copy are left out of the result and do not fail the
        // batch, so the one project with a copy is still returned.
        const auto batch = async::waitForTask(offline->loadCommercialStatementsJson({projectId, " ", "missing"}));
        QCOMPARE(batch.keys(), QStringList{projectId});
        QCOMPARE(batch.value(projectId), *online);
        // Another user of the computer, or nobody, gets no copy.
        remote->user = QStringLiteral("someone-else");
        QCOMPARE(async::waitForTask(offline->loadCommercialStatementJson(projectId)), std::nullopt);
        // With nobody signed in the batch read comes back empty instead of failing, even though
        // the copy is still in the store.
        remote->user.reset();
        QVERIFY(async::waitForTask(offline->loadCommercialStatementsJson({projectId})).isEmpty());
        // The copy's old marker still saves while nobody changed the row.
        QVERIFY(!async::waitForTask(app.storage->saveCommercialStatementJson(projectId, *online)).isEmpty());
    }

    // The statement screen's valuation write: commercial members without the project's edit flag
    // may make it; members who may not read the commercial document are refused, not ignored.
    void theCurrentValuationFollowsTheCommercialChecks_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("commercial member without the edit flag") << "commercial" << true;
        QTest::newRow("variations flag only") << "variations" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    void theCurrentValuationFollowsTheCommercialChecks() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        const QString email = who == "admin"        ? adminEmail
                              : who == "commercial" ? commercialEmail
                              : who == "variations" ? variationsEmail
                                                    : outsiderEmail;
        const QString projectId = project("Valued Yard");
        // A value, not a reference into the reply's temporary object.
        const auto valuation = [&]() -> QJsonValue {
            // Read with the service key, so the value is visible even when the caller under test
            // may not see the project.
            return b.get("/rest/v1/projects?select=current_valuation&id=eq." + projectId, b.serviceKey)
                .rows()
                .first()
                .toObject()
                .value("current_valuation");
        };
        if (who == "commercial") {
            // The plain update this member's saves once made: no row matches, nothing is said.
            b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId, QJsonObject{{"current_valuation", 1}},
                   commercial);
            // The plain update changed nothing and raised no error. That silence is why the
            // repository's write has to answer with a real refusal, which the rest of the test
            // checks.
            QVERIFY(valuation().isNull());
        }
        const auto client = liveClient(email);
        const auto repository = std::make_shared<ProjectsRepository>(std::make_shared<ClientAccountsBackend>(*client));
        QString refusal;
        // An empty code means that no exception was thrown. Only the backend's own error type is
        // caught, so a failure of another kind ends the test instead of passing for a refusal.
        try {
            async::waitForTask(repository->updateCurrentValuation(projectId, 12500.5));
        } catch (const backend::PostgrestError &error) {
            refusal = error.code();
        }
        QCOMPARE(refusal, allowed ? QString() : QStringLiteral("42501"));
        if (!allowed) {
            QVERIFY(valuation().isNull());
            return;
        }
        QCOMPARE(valuation().toDouble(), 12500.5);
        // No value clears the column back to null, which is different from storing a valuation of
        // zero.
        async::waitForTask(repository->updateCurrentValuation(projectId, std::nullopt));
        QVERIFY(valuation().isNull());
    }

    // The statement page's own saves: the first inserts the row, and a save over a row another
    // device changed is refused with the storage's reason until the latest is reloaded.
    void theStatementPageSavesUnderItsRevision() {
        const QString projectId = project("Screen Yard");
        LiveCommercialApp app(commercialEmail);
        const auto repository =
            std::make_shared<ProjectsRepository>(std::make_shared<ClientAccountsBackend>(*app.client));
        // The page state reaches the outside through these ports. Storage and valuation go to the
        // real backend, while defaults, focus, typing and the timer are fixed so that nothing but
        // the test's own calls triggers a save.
        CommercialPagePorts ports;
        ports.storage = app.storage;
        // The lambda holds its own share of the repository and passes copies on to the coroutine,
        // so the write does not depend on local variables of this test.
        ports.updateCurrentValuation = [repository](QString id, std::optional<double> value) {
            return liveValuationWrite(repository, id, value);
        };
        ports.loadDefaultsJson = [](std::optional<QString>) { return liveNoDefaults(); };
        ports.isTopmost = [] { return true; };
        // Typing throughout: the other device's change is not followed live, so the save meets it.
        ports.userIsTyping = [] { return true; };
        ports.timer = std::make_unique<LiveUnusedTimer>();
        // The ports are moved into the state, so they must be complete by now and may not be used
        // afterwards.
        CommercialPageState state(std::move(ports));
        QStringList messages;
        QObject::connect(&state, &CommercialPageState::transientMessage,
                         [&](const QString &text) { messages.append(text); });
        Project opened;
        opened.id = projectId;
        opened.workspaceId = workspaceId;
        opened.projectName = QStringLiteral("Screen Yard");
        async::waitForTask(state.ensureLoaded(opened));
        // Nothing is stored for the project yet, so a freshly opened page counts as not saved.
        QVERIFY(!state.isSaved());
        state.statement().vatRate = QStringLiteral("5");
        // The amount is typed text with a thousands separator. Saving has to read "2,500" as 2500,
        // which is checked below in the project's own column.
        state.statement().valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "2,500")};
        QVERIFY(async::waitForTask(state.saveNow()));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(storedRow(projectId)["statement_json"].toObject()["vat_rate"].toString(), QStringLiteral("5"));
        // One save of the page writes two places: the statement document and the project's current
        // valuation, the latter through the port set above.
        QCOMPARE(b.get("/rest/v1/projects?select=current_valuation&id=eq." + projectId, b.serviceKey)
                     .rows()
                     .first()
                     .toObject()["current_valuation"]
                     .toDouble(),
                 2500.0);

        // The administrator acts as the other device. Their load brings the current marker, so
        // their save is accepted and moves the row past the revision this page holds.
        LiveCommercialApp other(adminEmail);
        QJsonObject theirs = liveDocumentOf(*async::waitForTask(other.storage->loadCommercialStatementJson(projectId)));
        theirs.insert("vat_rate", "9");
        async::waitForTask(other.storage->saveCommercialStatementJson(projectId, liveTextOf(theirs)));

        state.statement().vatRate = QStringLiteral("6");
        // The page still holds the revision of its own first save, so the storage refuses and the
        // save returns false. The 9 written by the other device must not be overwritten by the 6
        // typed here.
        QVERIFY(!async::waitForTask(state.saveNow()));
        // Exactly one message over the whole test: the page's two prefixes followed by the
        // storage's own reason, so the user learns why the save failed.
        QCOMPARE(messages,
                 QStringList{page_state::saveFailed + page_state::badState + commercial_messages::changedSinceOpened});
        QVERIFY(state.isChangedElsewhere());
        // Reloading gives up the local 6 and takes the stored 9 together with its revision. The
        // page then counts as saved, since it shows what the server has.
        async::waitForTask(state.reloadLatest());
        QCOMPARE(state.statement().vatRate, QStringLiteral("9"));
        QVERIFY(state.isSaved());
        state.close();
    }
};

} // namespace

// The test class is declared in this source file with Q_OBJECT, so its moc file has to be included
// below, after the class definition; without it the meta-object that lets QTest find the slots
// would not be defined.
PELLORIN_TEST_MAIN(TestCommercialStorageLive)
#include "test_commercial_storage_live.moc"
