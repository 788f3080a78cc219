// Project records against the test backend: who may read and write records and their photos, the
// revision guard with re-basing, the removal of a deleted record's photos, and review links
// (scope, hidden commercial fields, refused and accepted anonymous answers, revocation).

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_repository.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// One small image serves as the raw upload body and, through livePngDataUrl, as a record's photo.
const QByteArray livePng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// The cases use this text both as input and as the expected result, so a photo that went through
// storage must come back byte for byte the same.
QString livePngDataUrl() { return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(livePng.toBase64()); }

// One person's app: a signed-in client behind the records port, and a repository over it.
struct LiveRecordsApp {
    // Declared before the remote and the repository, which are built on it. Members are destroyed
    // in reverse order, so the client is the last to go.
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientActionRecordsRemote> remote;
    std::shared_ptr<ProjectActionItemsRepository> repository;
    // The repository's change callback adds to this through a captured this pointer, so the object
    // must stay where it was built while the repository can still call back.
    int changes = 0;

    // Wires one app together from the bottom up: client, remote, offline queue, repository. Apps
    // given the same folder open the same queue database, so writes left pending by one case could
    // be met by the next.
    LiveRecordsApp(const QString &email, const QString &queueFolder) {
        client = liveClient(email);
        remote = std::make_shared<ClientActionRecordsRemote>(*client);
        // The database is opened by a callback the queue runs when it needs it. The folder is
        // captured by value because that can be after the constructor has returned and its
        // argument is gone.
        auto queue = std::make_shared<OfflineActionQueue>(
            [queueFolder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                co_return store::DatabaseFactory(queueFolder).open(QStringLiteral("live-queue.db"), 1);
            });
        repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [this] { ++changes; }, [](bool) {});
    }
};

ProjectActionItem liveRecord(const QString &projectId, const QString &category, const QString &title) {
    ProjectActionItem record;
    // The microsecond clock keeps ids from clashing with each other and with rows left on the
    // backend by earlier runs.
    record.id = QStringLiteral("live-") + QString::number(Instant::now().utcMicroseconds());
    record.projectId = projectId;
    record.category = category;
    record.title = title;
    // Set on every record so that the review case has a commercial figure that must be missing
    // from the link's answer.
    record.costImpact = QCborValue(qint64(5000));
    return record;
}

// initTestCase signs up three people and creates three projects, and the other slots work on those
// shared accounts. Writes go through a LiveRecordsApp as a user's would, while the plain HTTP
// helper looks at the rows behind it, acts as another person or tries what must be refused. The
// slots run in the order they are declared, and records made by one can still be there for the
// next.
class TestRecordsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Holds the app settings and the queue databases; the folder is deleted with the test object.
    QTemporaryDir dir;
    // Access tokens: admin owns the workspace, member belongs to it but is given no project, and
    // outsider has a separate company.
    QByteArray admin, member, outsider;
    QString adminId, adminEmail, memberEmail, workspaceId, projectId, otherProjectId, outsiderProjectId;

    // Posts the image straight to storage with the given person's token, going round the
    // repository, so that the storage rules themselves are tested.
    Reply upload(const QString &path, const QByteArray &token) {
        QNetworkRequest req(QUrl(b.url + "/storage/v1/object/project-media/" + path));
        req.setRawHeader("apikey", b.anonKey);
        req.setRawHeader("Authorization", "Bearer " + token);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.post(req, livePng);
        // Waits in a local event loop until the reply has finished, which lets the callers read as
        // plain steps.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Without an HTTP answer the status reads as 0. The refusal checks ask for 400 or more, so
        // a lost connection does not pass as a refusal.
        Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return out;
    }
    int download(const QString &path, const QByteArray &token) {
        return b.get("/storage/v1/object/project-media/" + path, token).status;
    }
    // Creates a project as the token's owner and returns its id, or an empty string if the backend
    // did not answer 201; initTestCase checks for that.
    QString project(const QByteArray &token, const QString &workspace, const QString &name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspace}, {"project_name", name}, {"status", "Planned"}}, token);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // The access comes from the client that is passed in; callers hand over one that was opened
    // without an e-mail address.
    ActionReviewBackend anonymousReview(backend::BackendClient &client) { return ActionReviewBackend::of(client); }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Points the app's platform settings at the temporary folder for the run; cleanupTestCase
        // sets them back.
        detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("rec.admin");
        memberEmail = uniqueEmail("rec.member");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ann Admin"}, {"business_name", "Rec Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // Joins the admin's workspace as an ordinary user without being added to a project, which
        // makes this the colleague who must see nothing.
        member = b.join(adminId, workspaceId, memberEmail, "Mo Member", "user").first;
        QVERIFY(!member.isEmpty());
        const auto outsiderAccount =
            b.signUp(uniqueEmail("rec.outsider"), {{"full_name", "Oz Out"}, {"business_name", "Elsewhere Ltd"}});
        outsider = outsiderAccount.first;
        projectId = project(admin, workspaceId, "Rec Yard");
        otherProjectId = project(admin, workspaceId, "Rec Other");
        // Created with the outsider's own token and workspace, so there is a project folder the
        // outsider may upload to.
        outsiderProjectId = project(outsider, b.workspaceOf(outsider), "Outside Yard");
        // Empty ids would make the later refusals meaningless. A failure here stops Qt Test from
        // running the other slots.
        QVERIFY(!projectId.isEmpty() && !otherProjectId.isEmpty() && !outsiderProjectId.isEmpty());
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void recordsAndPhotosFollowProjectAccess() {
        LiveRecordsApp app(adminEmail, dir.path());
        ProjectActionItem record = liveRecord(projectId, "Action", "check the gate");
        // The photo goes in as a data URL. The repository uploads it, the row keeps a storage
        // reference, and reading through the repository gives the data URL back.
        record.photoUrls = {livePngDataUrl()};
        const ProjectActionItem stored = async::waitForTask(app.repository->create(record));
        // The title was typed as "check the gate", so creating a record tidies its texts on the
        // way.
        QCOMPARE(stored.title, QStringLiteral("Check the gate"));
        QCOMPARE(stored.photoUrls, QStringList{livePngDataUrl()});
        // The tag ties the row to the write that created it, and it is there even when the write
        // went straight through.
        QVERIFY(stored.tags.contains(QStringLiteral("offline-write:create:") + record.id));
        // Reads the row without the repository, which would turn the reference back into an image.
        const QJsonArray raw =
            b.get("/rest/v1/project_action_items?select=photo_urls,workspace_id&id=eq." + record.id, admin).rows();
        const QString reference = raw.first()["photo_urls"].toArray().first().toString();
        QVERIFY2(reference.startsWith("storage://project-media/" + projectId + "/mobile-evidence/"),
                 qPrintable(reference));
        QCOMPARE(raw.first()["workspace_id"].toString(), workspaceId);
        const QString path = reference.mid(24);

        const QList<ProjectActionItem> listed = async::waitForTask(app.repository->listForProject(projectId));
        // Exactly one record, which holds because this slot runs first and deletes its record at
        // the end. The next slot leaves a record in the same project, so moving this one behind it
        // would break the count.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().photoUrls, QStringList{livePngDataUrl()});

        // A colleague without the project and another company see and change nothing.
        for (const QByteArray &refused : {member, outsider}) {
            // Refusals take different forms. A read gives no rows and no error, an insert fails
            // with 42501, the PostgreSQL code for insufficient privilege, and a patch succeeds but
            // matches no row.
            QCOMPARE(b.get("/rest/v1/project_action_items?select=id&project_id=eq." + projectId, refused).rows().size(),
                     0);
            const Reply insert = b.send(
                "POST", "/rest/v1/project_action_items",
                QJsonObject{{"id", "sneak-" + QString::number(refused.size())}, {"project_id", projectId}}, refused);
            QCOMPARE(insert.code(), QStringLiteral("42501"));
            const Reply patch = b.send("PATCH", "/rest/v1/project_action_items?id=eq." + record.id,
                                       QJsonObject{{"title", "changed"}}, refused);
            QCOMPARE(patch.rows().size(), 0);
            // Photos are checked apart from the rows, because storage has its own access rules.
            QVERIFY(download(path, refused) >= 400);
            QVERIFY(upload(projectId + "/mobile-evidence/sneak.png", refused).status >= 400);
        }
        QVERIFY(
            b.rpc("can_edit_project_feature", {{"target_project_id", projectId}, {"target_feature", "actions"}}, member)
                .body.trimmed() == "false");
        // The same question as above with another token, so the answer must depend on who is
        // asking and not on the project or feature.
        QVERIFY(
            b.rpc("can_edit_project_feature", {{"target_project_id", projectId}, {"target_feature", "actions"}}, admin)
                .body.trimmed() == "true");
        // Objects live under a project's folder: the company's own project, never another's or none.
        QCOMPARE(upload(outsiderProjectId + "/mobile-evidence/own.png", outsider).status, 200);
        QVERIFY(upload("loose/evidence.png", admin).status >= 400);
        // Shows that the photo can be read just before the delete; otherwise the 404 afterwards
        // would prove nothing.
        QCOMPARE(download(path, admin), 200);

        // Deleting the record removes its photos.
        async::waitForTask(app.repository->deleteForProject(record.id, projectId));
        QCOMPARE(download(path, admin), 404);
    }

    void aLostRaceIsRebasedOntoTheNewerRow() {
        LiveRecordsApp app(adminEmail, dir.path());
        // This copy remembers the revision it was read at. The direct patch that follows moves the
        // row on without the app knowing.
        const ProjectActionItem stored =
            async::waitForTask(app.repository->create(liveRecord(projectId, "Action", "Pour")));
        const Reply other = b.send("PATCH", "/rest/v1/project_action_items?id=eq." + stored.id,
                                   QJsonObject{{"status", "In review"}}, admin);
        // If the patch had missed the row there would be no race, and the rest would pass without
        // testing anything.
        QCOMPARE(other.rows().size(), 1);
        ProjectActionItem edit = stored.editedCopy();
        // The edit touches the title and the other writer touched the status, so the two changes
        // can be merged field by field.
        edit.title = QStringLiteral("Pour slab two");
        // The row is newer than the edit's base, so the edit is laid over the newer row: the title
        // comes from the edit and the status from the other writer. A plain overwrite would have
        // put the old status back.
        const ProjectActionItem saved = async::waitForTask(app.repository->update(edit));
        QCOMPARE(saved.title, QStringLiteral("Pour slab two"));
        QCOMPARE(saved.status, QStringLiteral("In review"));
        QVERIFY(saved.updatedAt > stored.updatedAt);
        // The clash was settled during the call, so nothing may be left waiting in the offline
        // queue.
        QCOMPARE(app.repository->queue()->pendingCount(), 0);
    }

    void reviewLinksShowAndAcceptOnlyTheirScope() {
        // Making a link needs rights on the project; belonging to the workspace is not enough.
        const Reply refusedToken = b.rpc("ensure_project_action_review_token", {{"p_project_id", projectId}}, member);
        QCOMPARE(refusedToken.code(), QStringLiteral("42501"));

        LiveRecordsApp app(adminEmail, dir.path());
        ActionReviewBackend signedIn = ActionReviewBackend::of(*app.client);
        const auto rfiToken = async::waitForTask(getProjectActionReviewToken(signedIn, projectId, "rfis"));
        QVERIFY(rfiToken && rfiToken->size() >= 32);
        // "rfi" and "rfis" name the same kind of review, and asking again returns the existing
        // link instead of making a new one.
        QCOMPARE(async::waitForTask(getProjectActionReviewToken(signedIn, projectId, "rfi")), rfiToken);
        const auto actionToken = async::waitForTask(getProjectActionReviewToken(signedIn, projectId));
        const auto tradeToken = async::waitForTask(getProjectActionReviewToken(signedIn, projectId, "trade-snag"));
        QVERIFY(actionToken && tradeToken && *actionToken != *rfiToken);

        ProjectActionItem rfi = liveRecord(projectId, "RFI", "Which lintel");
        // The photo, the commercial reference and the earlier journal entry are there for the
        // checks below: the first must reach the anonymous reader, the second must not, and the
        // third must survive the client's answer.
        rfi.photoUrls = {livePngDataUrl()};
        rfi.linkedCommercialReference = QStringLiteral("VO-7");
        QCborMap earlier;
        earlier.insert(QStringLiteral("type"), QStringLiteral("contractor"));
        earlier.insert(QStringLiteral("comment"), QStringLiteral("Asked the engineer"));
        rfi.clientJournal = {earlier};
        rfi = async::waitForTask(app.repository->create(rfi));
        // In the link's scope by category but closed, so it must be neither shown nor answerable.
        // The action below is open but of the wrong category.
        ProjectActionItem closedRfi = liveRecord(projectId, "RFI", "Old question");
        closedRfi.status = QStringLiteral("Closed");
        closedRfi = async::waitForTask(app.repository->create(closedRfi));
        const ProjectActionItem action =
            async::waitForTask(app.repository->create(liveRecord(projectId, "Action", "Tidy")));
        // Starts closed so that the trade link can reopen it later.
        ProjectActionItem snag = liveRecord(projectId, "Snag", "Chipped tile");
        snag.status = QStringLiteral("Closed");
        snag = async::waitForTask(app.repository->create(snag));

        // Opened without an e-mail address, so from here the token is the only thing that grants
        // access.
        auto anonymous = liveClient();
        const ActionReviewBackend review = anonymousReview(*anonymous);
        const ActionReviewPayload payload =
            async::waitForTask(loadProjectActionReviewPayload(review, projectId, *rfiToken));
        // One of the four records just created: the action and the snag fall outside the scope,
        // and the closed RFI is left out.
        QCOMPARE(payload.actions.size(), 1);
        QCOMPARE(payload.actions.first().id, rfi.id);
        // The anonymous reader gets the image itself, since the storage reference would be of no
        // use without an account. value(0) gives an empty string for an empty list, so a missing
        // photo fails the check and does not crash.
        QCOMPARE(payload.actions.first().photoUrls.value(0), livePngDataUrl());
        QVERIFY(payload.project);
        QCOMPARE(payload.project->id, projectId);
        // The function's own answer leaves the contractor's columns out.
        const QJsonValue raw = async::waitForTask(review.invoke(
            QStringLiteral("action-review-payload"), QJsonObject{{"projectId", projectId}, {"token", *rfiToken}}));
        const QJsonArray rows = raw["actions"].toArray();
        QCOMPARE(rows.size(), 1);
        // Looks for the key itself, so a column sent as null would fail too. The message names the
        // column that was found.
        for (const char *hidden : {"cost_impact", "linked_commercial_reference", "delay_days_claimed"}) {
            QVERIFY2(!rows.first().toObject().contains(QLatin1String(hidden)), hidden);
        }

        // Turns the outcome into text: the error message, or "opened" if the load went through,
        // which then fails the comparison.
        const auto refusedLoad = [&](const QString &project, const QString &token) {
            try {
                async::waitForTask(loadProjectActionReviewPayload(review, project, token));
                return QStringLiteral("opened");
            } catch (const AppError &error) {
                return error.message();
            }
        };
        // A made-up token and a real token used for another project give the same message, so the
        // answer does not reveal which part was wrong.
        const QString invalid = QStringLiteral("This action review link is invalid or no longer available.");
        QCOMPARE(refusedLoad(projectId, "not-a-token"), invalid);
        QCOMPARE(refusedLoad(otherProjectId, *rfiToken), invalid);
        // Spaces count as no token, and that has a message of its own.
        QCOMPARE(refusedLoad(projectId, "   "), QStringLiteral("This review link is missing its secure token."));

        // Sends an answer by the client or the trade procedure and returns "ok" or the error's
        // message. Errors of other types are not caught here and end the case.
        const auto submit = [&](const QString &token, const QJsonArray &updates, bool trade = false) {
            try {
                if (trade) {
                    async::waitForTask(
                        submitProjectTradeSnagReview(review, projectId, "Tiler Co", "Tia", token, updates));
                } else {
                    // The company name has spaces around it on purpose; the stored responder is
                    // checked below without them.
                    async::waitForTask(
                        submitProjectActionReview(review, projectId, " Client Ltd ", "Cy", token, updates));
                }
                return QStringLiteral("ok");
            } catch (const AppError &error) {
                return error.message();
            }
        };
        const auto answer = [](const QString &id, const QString &status) {
            return QJsonArray{QJsonObject{{"id", id}, {"client_status", status}, {"client_comment", " Agreed "}}};
        };
        QVERIFY(submit(*rfiToken, answer(rfi.id, "Signed off")) != "ok");     // not a status of this review
        QVERIFY(submit(*rfiToken, answer(action.id, "Approved")) != "ok");    // not in the link's scope
        QVERIFY(submit(*rfiToken, answer(closedRfi.id, "Approved")) != "ok"); // closed records are not offered
        // Sent after the refused attempts with the same token, so those did not use up or block
        // the link.
        QCOMPARE(submit(*rfiToken, answer(rfi.id, "Approved")), QStringLiteral("ok"));
        const QJsonObject answered =
            b.get("/rest/v1/project_action_items?select=client_status,client_comment,client_responder,client_journal,"
                  "status&id=eq." +
                      rfi.id,
                  admin)
                .rows()
                .first()
                .toObject();
        QCOMPARE(answered["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(answered["client_comment"].toString(), QStringLiteral("Agreed"));
        QCOMPARE(answered["client_responder"].toString(), QStringLiteral("Client Ltd"));
        const QJsonArray journal = answered["client_journal"].toArray();
        // The contractor's earlier entry plus one from the client. A larger count would mean that
        // a refused attempt had left a trace, a smaller one that the history was overwritten.
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.first()["comment"].toString(), QStringLiteral("Asked the engineer"));
        QCOMPARE(journal.last()["type"].toString(), QStringLiteral("client"));

        // The trade link answers only through the trade procedure, may not close a snag, and never
        // touches the client's sign-off; the client link cannot be used as a trade link.
        const QJsonArray closeIt{QJsonObject{{"id", snag.id}, {"status", "Closed"}, {"client_journal", QJsonArray()}}};
        QVERIFY(submit(*actionToken, closeIt, true) != "ok");
        // The token is the right kind here, so it is the status that is refused: signing off is
        // not for the trade to do.
        QVERIFY(submit(*tradeToken, QJsonArray{QJsonObject{{"id", snag.id}, {"status", "Signed off"}}}, true) != "ok");
        // An allowed status together with a client_status the trade may not set. The call is
        // accepted as a whole and that one value is left out.
        const QJsonArray reopen{QJsonObject{
            {"id", snag.id},
            {"status", "Open"},
            {"client_status", "Signed off"},
            {"client_journal", QJsonArray{QJsonObject{{"type", "trade"}, {"comment", "Replaced"}},
                                          QJsonObject{{"type", "snag-meta"}, {"completion_comment", "Done"}}}}}};
        QCOMPARE(submit(*tradeToken, reopen, true), QStringLiteral("ok"));
        const QJsonObject traded =
            b.get("/rest/v1/project_action_items?select=status,client_status,client_journal&id=eq." + snag.id, admin)
                .rows()
                .first()
                .toObject();
        QCOMPARE(traded["status"].toString(), QStringLiteral("Open"));
        // Still Pending although the answer carried "Signed off".
        QCOMPARE(traded["client_status"].toString(), QStringLiteral("Pending"));
        // The snag began without a journal, so both entries came from this answer.
        QCOMPARE(traded["client_journal"].toArray().size(), 2);

        // A revoked link opens nothing; the next share makes a new one.
        QCOMPARE(
            b.rpc("revoke_project_action_review_token", {{"p_project_id", projectId}, {"p_review_type", "rfi"}}, admin)
                .body.trimmed(),
            QByteArray("1"));
        // A revoked token gets the same message as one that never existed.
        QCOMPARE(refusedLoad(projectId, *rfiToken), invalid);
        QVERIFY(async::waitForTask(getProjectActionReviewToken(signedIn, projectId, "rfi")) != rfiToken);
    }
};

} // namespace

// As the class is defined in this source file, its moc output is included below it so that the
// slots are known to Qt.
PELLORIN_TEST_MAIN(TestRecordsLive)
#include "test_records_live.moc"
