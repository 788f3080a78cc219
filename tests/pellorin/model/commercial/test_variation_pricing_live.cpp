// Pricing and deciding variations against the test backend: a quantity surveyor without the
// project's commercial access reads the client review token, prices and shares a line and removes
// a pending one; a member with only the variations flag gets no token, records a decision on the
// site note and the line, and is refused a removal with the database's message.

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/site_variation_writes.h"
#include "model/commercial/domain/variation_pricing.h"
#include "model/commercial/domain/variation_status_edit.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "fake_commercial_remote.h"
#include "live_backend.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// One member's storage over their own signed-in client.
struct PricingMemberApp {
    // Members are destroyed in reverse order, so the storage goes before the memory store and the
    // client it was built over. Keep the client declared first: the storage's remote is made from
    // a reference to it.
    std::unique_ptr<backend::BackendClient> client;
    CommercialMemoryStore memory;
    std::shared_ptr<CommercialStatementStorage> storage;

    // Each test builds its own instance, so its memory store starts fresh and the reads depend on
    // what this member's session may see.
    explicit PricingMemberApp(const QString &email) : client(liveClient(email)) {
        storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
    }
};

// Runs the task to its end and returns the failure as text, so a test can compare it with the
// exact message a user would get. A successful result is discarded.
template<typename T>
QString pricingLiveFailure(QCoro::Task<T> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const std::exception &error) {
        return failureMessage(error);
    }
    // A task that unexpectedly succeeds returns this text, so the comparison with an expected
    // message fails and says why.
    return QStringLiteral("no failure");
}

// JSON numbers pass through doubles, which hold whole numbers exactly up to about 9.007e15. These
// ids are about 1.7e12, so they come back unchanged and can be compared exactly.
constexpr qint64 doorLine = 1700000000000101LL;
constexpr qint64 hatchLine = 1700000000000102LL;

class TestVariationPricingLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // These hold access tokens, not names. The admin token sets up the data, while the other two
    // act as the members under test.
    QByteArray admin, qs, variations;
    QString adminId, workspaceId, qsEmail, variationsEmail;
    // Built by hand in initTestCase and not loaded from the backend. They feed the app's own role
    // checks, while the database judges by the token.
    WorkspaceMember qsMember, variationsMember;

    // Sets up a fresh project for one test, with both members assigned and a document of two
    // lines, and returns its id. The tests rely on the order of the lines: "Extra door" at index 0
    // and "Hatch" at index 1.
    QString projectWithDocument(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, admin);
        // A failed insert gives an empty id, which then shows up as failures in the calling test.
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        // The surveyor's flag is empty, so that assignment grants nothing extra. What the surveyor
        // can do in these tests therefore comes from the role and not from the project.
        for (const auto &[token, flag] :
             {std::pair{qs, QString()}, std::pair{variations, QStringLiteral("can_manage_variations")}}) {
            // The user id is read back with the member's own token, so the assignment belongs to
            // the same account that later signs in.
            QJsonObject row{{"project_id", id},
                            {"workspace_id", workspaceId},
                            {"user_id", b.get("/auth/v1/user", token).object()["id"].toString()}};
            if (!flag.isEmpty()) {
                // A site team member: edits the project's records and manages its variations.
                row.insert(flag, true);
                row.insert(QStringLiteral("can_edit"), true);
            }
            // This prints a warning because QVERIFY expands to a bare return, which does not
            // compile in a function that returns a QString.
            if (b.send("POST", "/rest/v1/project_assignments", row, admin).status != 201) {
                qWarning() << "assignment failed";
            }
        }
        // The door line names a source note and a statement, while the hatch line has neither.
        // That leaves the hatch as a plain pending line that can be removed without touching a
        // site note.
        const QJsonObject document{
            {"financial_statements", QJsonArray{QJsonObject{{"id", "loi-works"}, {"name", "LOI"}}}},
            {"variations",
             QJsonArray{QJsonObject{{"id", doorLine},
                                    {"description", "Extra door"},
                                    {"source_action_id", "note-door"},
                                    {"status", "Pending"},
                                    {"client_status", "Pending"},
                                    {"financial_statement_id", "loi-works"}},
                        QJsonObject{{"id", hatchLine}, {"description", "Hatch"}, {"status", "Pending"}}}}};
        if (b.send("POST", "/rest/v1/commercial_statements",
                   QJsonObject{{"project_id", id}, {"statement_json", document}}, admin)
                .status != 201) {
            qWarning() << "document failed";
        }
        return id;
    }
    // Reads the row with the service key and not with a member's token, so the checks see what is
    // stored and not what a member is allowed to see. A project without a document gives an empty
    // array.
    QJsonArray storedLines(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows();
        return rows.isEmpty() ? QJsonArray() : rows.first()["statement_json"]["variations"].toArray();
    }
    Project projectOf(const QString &id) const {
        Project project;
        project.id = id;
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Quay Street");
        return project;
    }

private Q_SLOTS:
    // The order matters: the admin's sign-up yields the token and id, the token yields the
    // workspace, and both members join that workspace before any project can assign them.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("vp.admin"), {{"full_name", "Val Admin"}, {"business_name", "Pricing Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        qsEmail = uniqueEmail("vp.qs");
        qs = b.join(adminId, workspaceId, qsEmail, "Quin Surveyor", "user", "qs").first;
        variationsEmail = uniqueEmail("vp.variations");
        variations = b.join(adminId, workspaceId, variationsEmail, "Vi Variations", "user").first;
        QVERIFY(!qs.isEmpty() && !variations.isEmpty());
        qsMember.workspaceId = workspaceId;
        qsMember.accessRole = AccessRole::qs;
        qsMember.storedDisplayName = QStringLiteral("Quin Surveyor");
        // No access role is set, in contrast to the surveyor above. That difference is what the
        // app's removal check has to notice.
        variationsMember.workspaceId = workspaceId;
    }

    void aSurveyorWithoutCommercialAccessPricesSharesAndRemoves() {
        const QString projectId = projectWithDocument("Pricing Yard");
        PricingMemberApp app(qsEmail);
        // The token is optional because a member may be refused one, as the other test shows. It
        // is checked for presence before its length, since the next step dereferences it.
        const std::optional<QString> token = async::waitForTask(app.storage->getCommercialReviewToken(projectId));
        QVERIFY(token && token->size() >= 32);
        // The token is the row's: the client's review opens with it.
        QCOMPARE(async::waitForTask(app.storage->loadCommercialReviewPayload(projectId, *token)).project.id, projectId);

        // The loaded document also carries a read marker, which the save below must hand back to
        // show which version the price was based on.
        const std::optional<QJsonObject> document =
            async::waitForTask(app.storage->loadCommercialVariations(projectId));
        QVERIFY(document);
        // Index, description and source id all describe the same stored line. They have to agree
        // with the door line of projectWithDocument.
        site::PricingInputs inputs;
        inputs.projectId = projectId;
        inputs.projectWorkspaceId = workspaceId;
        inputs.rowIndex = 0;
        inputs.rowDescription = QStringLiteral("Extra door");
        inputs.sourceActionId = QStringLiteral("note-door");
        site::PricingDraft draft;
        draft.variationDescription = QStringLiteral("Extra door and frame");
        const StoredCommercialDocument read = StoredCommercialDocument::ofJson(*document);
        // The load has to come before the edits below, as they write into the first price row of
        // the loaded draft.
        site::applyPricingLoad(draft, read, site::pricingRowOf(read, inputs, false, 1), std::nullopt);
        draft.priceRows[0].description = QStringLiteral("Joiner");
        draft.priceRows[0].quantity = QStringLiteral("2");
        draft.priceRows[0].rate = QStringLiteral("150");
        // Two at 150 make 300, and 10 percent on labour adds 30, which gives the 330.00 checked in
        // the stored line.
        draft.markupChanged(QStringLiteral("Labour"), QStringLiteral("10"));
        // The refusal is empty when the save is allowed, so the negation reads as "may save".
        QVERIFY(!site::pricingSaveRefusal(draft, qsMember, workspaceId));
        // The last argument asks for the line to be shared with the client, which is why the
        // stored status becomes "Client review" and does not stay Pending.
        const site::PricingSave save = site::buildPricingSave(draft, QStringLiteral("Quin"), Instant::now(), true);
        QVERIFY(!save.refusal);
        // This first save uses up the marker it was given. Repeating it with the same marker is
        // refused below, which stops one surveyor from overwriting another's later change.
        const QString revision = async::waitForTask(
            saveSiteVariationPricing(app.storage, projectId, document->value(commercialReadMarkerKey), save));
        QVERIFY(!revision.isEmpty());
        QJsonArray lines = storedLines(projectId);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0)["add"].toString(), QStringLiteral("330.00"));
        QCOMPARE(lines.at(0)["status"].toString(), QStringLiteral("Client review"));
        QCOMPARE(lines.at(0)["breakdown_items"].toArray().size(), 2);
        // The same marker a second time: refused, nothing stored.
        QCOMPARE(pricingLiveFailure(
                     saveSiteVariationPricing(app.storage, projectId, document->value(commercialReadMarkerKey), save)),
                 commercial_messages::changedSinceOpened);

        const QUrl link = site::clientApprovalLink(QUrl(QStringLiteral("https://app.example.com")), projectId, *token,
                                                   QStringLiteral("loi-works"));
        // The token is read back fully decoded, so characters escaped in the link still have to
        // give the exact original.
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), *token);

        // Index 1 and the title "Hatch" name the line together. The source id is empty and the
        // records are default-built because no site note belongs to it.
        async::waitForTask(removeSitePendingVariation(app.storage, SiteVariationRecords(), projectOf(projectId),
                                                      qsMember, 1, QString(), QStringLiteral("Hatch")));
        lines = storedLines(projectId);
        QCOMPARE(lines.size(), 1);
        // Checking the id and not just the count proves that the right line went and that the
        // priced one stayed.
        QCOMPARE(lines.at(0)["id"].toDouble(), double(doorLine));
    }

    void aVariationsMemberDecidesButGetsNoTokenAndCannotRemove() {
        const QString projectId = projectWithDocument("Decision Yard");
        // The note's id includes the project id, so repeated runs do not collide. It differs from
        // the line's source id "note-door", so the note and the line are written separately below.
        const Reply note = b.send("POST", "/rest/v1/project_action_items",
                                  QJsonObject{{"id", QStringLiteral("note-") + projectId},
                                              {"project_id", projectId},
                                              {"workspace_id", workspaceId},
                                              {"title", "Extra door"},
                                              {"category", "Variation"}},
                                  admin);
        QVERIFY2(note.status == 201, note.body.constData());
        const QString noteId = note.rows().first()["id"].toString();
        PricingMemberApp app(variationsEmail);
        // Having no right to the token is an ordinary empty answer here, not an exception, so
        // callers must handle the missing value.
        QCOMPARE(async::waitForTask(app.storage->getCommercialReviewToken(projectId)), std::nullopt);

        // The note's decision, written with the member's own session, then the line's.
        site::VariationStatusEdit edit;
        // Index, listed title and source key all match the stored door line, so the edit points at
        // the same line by place and by content.
        edit.index = 0;
        edit.listedTitle = QStringLiteral("Extra door");
        edit.sourceKey = QStringLiteral("note-door");
        edit.description = QStringLiteral("Extra door");
        edit.status = QStringLiteral("Approved");
        edit.clientName = QStringLiteral("Cleo Client");
        edit.decisionTime = Instant::parse(QStringLiteral("2026-05-01T09:30:00Z"));
        ProjectActionItem record;
        record.id = noteId;
        record.projectId = projectId;
        // Works out the note's new fields from the edit without any request. The record needs just
        // its id and project because the request below sends the four decision fields alone.
        const ProjectActionItem decided = site::statusEditedRecord(record, edit, Instant::now());
        const Reply saved = b.send("PATCH", "/rest/v1/project_action_items?id=eq." + noteId,
                                   QJsonObject{{"client_status", decided.clientStatus},
                                               {"status", decided.status},
                                               {"client_responder", decided.clientResponder.value_or(QString())},
                                               {"client_responded_at", decided.clientRespondedAt->toIsoUtc()}},
                                   variations);
        // The row count matters as much as the status: an update that row-level rules filter out
        // can still answer 200, with no rows changed.
        QVERIFY2(saved.status == 200 && saved.rows().size() == 1, saved.body.constData());
        // The note's update does not reach the document, so the line needs this second write. It
        // goes through the app's storage under the member's own session.
        async::waitForTask(updateSiteVariationStatusRow(app.storage, projectId, edit, Instant::now()));
        const QJsonArray lines = storedLines(projectId);
        QCOMPARE(lines.at(0)["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(lines.at(0)["client_responder"].toString(), QStringLiteral("Cleo Client"));
        // Both sides are written in the same UTC form, so comparing the text compares the exact
        // time the client decided.
        QCOMPARE(lines.at(0)["client_responded_at"].toString(), edit.decisionTime->toIsoUtc());
        const QJsonArray stored =
            b.get("/rest/v1/project_action_items?select=client_status,client_responder&id=eq." + noteId, b.serviceKey)
                .rows();
        QCOMPARE(stored.first()["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(stored.first()["client_responder"].toString(), QStringLiteral("Cleo Client"));

        // Only pricers remove: the database says so even when the app's own test is passed over.
        WorkspaceMember pretending = variationsMember;
        // The role changes on this local copy alone, while the app still holds the variations
        // member's session. The app's check lets the call through and the database has to refuse
        // it.
        pretending.accessRole = AccessRole::qs;
        QCOMPARE(
            pricingLiveFailure(removeSitePendingVariation(app.storage, SiteVariationRecords(), projectOf(projectId),
                                                          pretending, 1, QString(), QStringLiteral("Hatch"))),
            site::removal_messages::notPricer);
        // The unaltered member gets the same message, so the user sees one wording whichever side
        // refuses.
        QCOMPARE(
            pricingLiveFailure(removeSitePendingVariation(app.storage, SiteVariationRecords(), projectOf(projectId),
                                                          variationsMember, 1, QString(), QStringLiteral("Hatch"))),
            site::removal_messages::notPricer);
        // Both lines are still there, so neither refused removal changed the document before it
        // failed.
        QCOMPARE(storedLines(projectId).size(), 2);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestVariationPricingLive)
#include "test_variation_pricing_live.moc"
