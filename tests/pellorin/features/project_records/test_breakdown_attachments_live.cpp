// Breakdown attachments against the test backend: who may store and read files in which folder,
// that files are never replaced, deletes, links for members, and the evidence function that serves a
// file to a client holding a live review token of the project, and to nobody else.

#include "async/wait_for.h"
#include "backend/storage_client.h"
#include "backend_http.h"
#include "model/records/data/commercial_breakdown_attachments.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// One person's repository over their own client; no email means a client without an account.
struct LiveAttachmentsApp {
    // Declared before the repository because that is built over *client: members are initialised
    // in this order and destroyed in reverse, so the client outlives the repository.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<CommercialBreakdownAttachmentRepository> repository;

    explicit LiveAttachmentsApp(const QString &email) : client(liveClient(email)) {
        repository = std::make_unique<CommercialBreakdownAttachmentRepository>(
            std::make_shared<ClientCommercialAttachmentStorage>(*client, TestBackend::url().toString()));
    }
    // Gives direct access to the bucket, past the path building of the repository, so a test can
    // choose the exact object path and the upsert flag.
    backend::StorageBucket bucket() const {
        return client->storage().from(QString::fromLatin1(commercialAttachmentsBucket));
    }
};

// Runs the task to its end and tells only whether it threw; a result, such as a link or a path, is
// dropped. Only std::exception counts as a refusal, anything else thrown leaves the function.
template<typename T>
bool liveAttachmentRefused(QCoro::Task<T> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

class TestBreakdownAttachmentsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, workspaceId;
    QHash<QString, QString> emails; // who -> e-mail
    QString projectA, projectB;
    QString commercialTokenA, commercialTokenB, recordTokenA;
    // Object paths stored once in initTestCase and read by many tests, so a test must leave these
    // files in place. Tests that delete files upload their own.
    QString lineFileA, recordFileA, lineFileB, otherRfiFileA, snagFileA, strayRecordFileA;

    // Creates a project as the administrator and assigns the four members to it, each with at most
    // one right. The members must have joined the workspace first, because each is signed in here
    // to learn their user id. Returns an empty string when the project was not created, which
    // callers check.
    QString project(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, admin);
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        const QList<std::pair<QString, QString>> flags{{"commercial", "can_view_commercial"},
                                                       {"variations", "can_manage_variations"},
                                                       {"editor", "can_edit"},
                                                       {"viewer", QString()}};
        for (const auto &[who, flag] : flags) {
            const QByteArray token = b.signIn(emails[who], testPassword).first;
            const QString userId = b.get("/auth/v1/user", token).object()["id"].toString();
            QJsonObject row{{"project_id", id}, {"workspace_id", workspaceId}, {"user_id", userId}};
            // The viewer has no flag but still gets an assignment row, so refusals for that member
            // come from missing rights, not from being a stranger to the project.
            if (!flag.isEmpty()) {
                row.insert(flag, true);
            }
            if (b.send("POST", "/rest/v1/project_assignments", row, admin).status != 201) {
                qWarning() << "assignment failed for" << who;
            }
        }
        return id;
    }
    // Stores a statement for the project first, then asks for its review token. Neither answer is
    // checked here; initTestCase checks the length of what comes back.
    QString commercialTokenOf(const QString &projectId) {
        b.send("POST", "/rest/v1/commercial_statements",
               QJsonObject{{"project_id", projectId}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}}, admin);
        // The stored token cannot be read back: the link to share is a new one.
        return b.rpc("commercial_review_token", {{"p_project_id", projectId}}, admin).json().toString();
    }
    // A record of project A as an administrator writes it; false when it was not stored.
    bool record(const QString &id, const QString &category, const QString &status) {
        const QJsonObject row{
            {"id", id},    {"project_id", projectA}, {"workspace_id", workspaceId}, {"category", category},
            {"title", id}, {"status", status}};
        return b.send("POST", "/rest/v1/project_action_items", row, admin).status == 201;
    }
    // Signs as the administrator, so a test can look at a stored file whatever the member under
    // test may do.
    QString signedLinkOf(const QString &path) {
        LiveAttachmentsApp app(emails["admin"]);
        return async::waitForTask(app.repository->createReviewUrl(path));
    }

private Q_SLOTS:
    // Runs once, and its order matters: accounts first, because project() signs the members in;
    // then the projects and their tokens; then the records; and last the files, which are uploaded
    // by the members whose rights allow it.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        emails["admin"] = uniqueEmail("att.admin");
        std::tie(admin, adminId) =
            b.signUp(emails["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Attach Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        for (const char *name : {"commercial", "variations", "editor", "viewer"}) {
            const QString who = QString::fromLatin1(name);
            emails[who] = uniqueEmail("att." + who);
            QVERIFY(!b.join(adminId, workspaceId, emails[who], "Member " + who, "user").first.isEmpty());
        }
        // Signs up with a business of their own and is left out of the joins above, so this
        // account has no place in the administrator's workspace or in either project.
        emails["outsider"] = uniqueEmail("att.outsider");
        QVERIFY(
            !b.signUp(emails["outsider"], {{"full_name", "Oz Out"}, {"business_name", "Else Ltd"}}).first.isEmpty());

        projectA = project("Attach Yard");
        projectB = project("Other Yard");
        QVERIFY(!projectA.isEmpty() && !projectB.isEmpty());
        commercialTokenA = commercialTokenOf(projectA);
        commercialTokenB = commercialTokenOf(projectB);
        // Made for project A and the "rfi" kind only, which is why the evidence of a snag lies
        // outside its scope in the function tests.
        const Reply recordToken =
            b.rpc("ensure_project_action_review_token", {{"p_project_id", projectA}, {"p_review_type", "rfi"}}, admin);
        recordTokenA = recordToken.json().toString();
        // An empty token would make the rows that expect a refusal pass without testing anything,
        // so short or empty ones stop the run here.
        QVERIFY(commercialTokenA.size() >= 32 && commercialTokenB.size() >= 32 && recordTokenA.size() >= 32);

        LiveAttachmentsApp commercial(emails["commercial"]);
        LiveAttachmentsApp editor(emails["editor"]);
        // The 5 becomes the folder below the project, so this file lies under "<projectA>/5/" and
        // the next one under "<projectB>/5/".
        lineFileA = async::waitForTask(
            commercial.repository->upload("line evidence A", "application/pdf", "Quote A.pdf", 5, projectA));
        lineFileB = async::waitForTask(
            commercial.repository->upload("line evidence B", "application/pdf", "Quote B.pdf", 5, projectB));
        // One open RFI, one closed RFI and one open snag: next to the RFI token, the second
        // differs from the first only in status and the third only in kind. The closed one also
        // has a space in its id, so its folder is not spelt like the id.
        QVERIFY(record("RFI-1", "RFI", "Open") && record("RFI 2.closed", "RFI", "Closed") &&
                record("SNAG-1", "Snag", "Open"));
        recordFileA = async::waitForTask(
            editor.repository->uploadRecordEvidence("record evidence A", "image/png", "gate.png", projectA, "RFI-1"));
        otherRfiFileA = async::waitForTask(editor.repository->uploadRecordEvidence(
            "closed rfi evidence", "image/png", "door.png", projectA, "RFI 2.closed"));
        snagFileA = async::waitForTask(
            editor.repository->uploadRecordEvidence("snag evidence A", "image/png", "socket.png", projectA, "SNAG-1"));
        // A folder no record of the project is named after.
        strayRecordFileA = async::waitForTask(
            editor.repository->uploadRecordEvidence("stray evidence", "image/png", "x.png", projectA, "RFI-404"));
    }

    // The two folder kinds follow different rights: the commercial and variations flags open a
    // line's folder, the editor flag opens the record folders, and the administrator has both.
    // Each flag is also tried, or stands for its kind, against the folder it does not open.
    void filesFollowTheFolderRights_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("recordEvidence");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("line: administrator") << "admin" << false << true;
        QTest::newRow("line: commercial flag") << "commercial" << false << true;
        QTest::newRow("line: variations flag") << "variations" << false << true;
        QTest::newRow("line: records editor only") << "editor" << false << false;
        QTest::newRow("line: no flags") << "viewer" << false << false;
        QTest::newRow("line: another company") << "outsider" << false << false;
        QTest::newRow("record: administrator") << "admin" << true << true;
        QTest::newRow("record: records editor") << "editor" << true << true;
        QTest::newRow("record: commercial flag only") << "commercial" << true << false;
        QTest::newRow("record: no flags") << "viewer" << true << false;
        QTest::newRow("record: another company") << "outsider" << true << false;
    }
    void filesFollowTheFolderRights() {
        QFETCH(QString, who);
        QFETCH(bool, recordEvidence);
        QFETCH(bool, allowed);
        LiveAttachmentsApp app(emails[who]);
        // The content names the member, so the comparison at the end shows that the link serves
        // this upload and not another file of the folder.
        const QByteArray bytes = "evidence of " + who.toUtf8();
        const QString existing = recordEvidence ? recordFileA : lineFileA;

        // Reading what a colleague stored: a link only for those who may store there too.
        QCOMPARE(!liveAttachmentRefused(app.repository->createReviewUrl(existing)), allowed);
        // The refused upload uses a file name of its own in the same folder, so it cannot fail
        // merely because an object of that path already exists.
        if (!allowed) {
            QVERIFY(liveAttachmentRefused(
                recordEvidence ? app.repository->uploadRecordEvidence(bytes, "text/plain", "n.txt", projectA, "RFI-1")
                               : app.repository->upload(bytes, "text/plain", "n.txt", 5, projectA)));
            return;
        }
        const QString path = async::waitForTask(
            recordEvidence ? app.repository->uploadRecordEvidence(bytes, "text/plain", "n.txt", projectA, "RFI-1")
                           : app.repository->upload(bytes, "text/plain", "n.txt", 5, projectA));
        // Checks the folder that the rights were tested on: "/action-RFI-1/" for the record's
        // evidence, "/5/" for the line's.
        QVERIFY(path.startsWith(projectA + (recordEvidence ? "/action-RFI-1/" : "/5/")));
        const Reply opened = b.openLink(async::waitForTask(app.repository->createReviewUrl(path)));
        QCOMPARE(opened.status, 200);
        QCOMPARE(opened.body, bytes);
    }

    // Everything here is tried as the administrator, who may write to both kinds of folder in the
    // project, so the refusals come from the existing object or the shape of the path and not from
    // a missing right.
    void filesAreNeverReplacedNorStoredOutsideAProjectFolder() {
        LiveAttachmentsApp app(emails["admin"]);
        const backend::StorageBucket bucket = app.bucket();
        // Without upsert the upload meets an existing object; with it the client asks outright to
        // overwrite. Both have to fail.
        for (const bool upsert : {false, true}) {
            QVERIFY(liveAttachmentRefused(bucket.upload(lineFileA, "replaced", "application/pdf", upsert)));
        }
        // A refusal alone does not prove that the old content survived, so the file is read back.
        QCOMPARE(b.openLink(signedLinkOf(lineFileA)).body, QByteArray("line evidence A"));
        // Each path breaks the layout in one place: "loose" is no project id, "notes" is neither a
        // number nor an action folder, "5x" is not all digits, and "action-a.b" has a dot, which
        // the folder names made by the repository do not contain.
        for (const QString &path : {QStringLiteral("loose/5/file.pdf"), projectA + "/notes/file.pdf",
                                    projectA + "/5x/file.pdf", projectA + "/action-a.b/file.pdf"}) {
            QVERIFY2(liveAttachmentRefused(bucket.upload(path, "x", "application/pdf")), qPrintable(path));
        }
    }

    // The statement's line dialogs take files off storage once the statement without them is stored,
    // as the member who edits it: everyone the document admits may remove a line's files, nobody else.
    void deletesRemoveOnlyWhatTheMemberMayChange_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("commercial flag") << "commercial" << true;
        QTest::newRow("variations flag") << "variations" << true;
        QTest::newRow("records editor only") << "editor" << false;
        QTest::newRow("no flags") << "viewer" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    // Each row uploads two files of its own as the commercial member and lets the member under
    // test delete them in one call. Whether they are gone is then asked through the commercial
    // member again, who may read that folder, so a refused link means a missing file and not a
    // missing right.
    void deletesRemoveOnlyWhatTheMemberMayChange() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        LiveAttachmentsApp commercial(emails["commercial"]);
        LiveAttachmentsApp member(emails[who]);
        const QString first =
            async::waitForTask(commercial.repository->upload("1", "text/plain", "a.txt", 9, projectA));
        const QString second =
            async::waitForTask(commercial.repository->upload("2", "text/plain", "a.txt", 9, projectA));
        // Same folder and same name, so only the number in front of the name keeps the two uploads
        // apart. Equal paths would leave a single file to delete.
        QVERIFY(first != second);

        try {
            // The blank entry between the two paths must not keep the second one from being
            // deleted.
            async::waitForTask(member.repository->deleteFiles({first, "   ", second}));
        } catch (const std::exception &) {
            // A refusal may be an error or an answer that removed nothing; the files tell.
        }
        // Refused and allowed are equal on purpose: after a permitted delete no link can be made
        // any more, and after a forbidden one the link still works.
        QCOMPARE(liveAttachmentRefused(commercial.repository->createReviewUrl(first)), allowed);
        QCOMPARE(liveAttachmentRefused(commercial.repository->createReviewUrl(second)), allowed);
        // For a member without the right, the first file must still be served in full. Both are
        // then removed, so no row leaves files behind in project A.
        if (!allowed) {
            QCOMPARE(b.openLink(signedLinkOf(first)).status, 200);
            async::waitForTask(commercial.repository->deleteFiles({first, second}));
        }
    }

    // The token is valid for this file, so the function link would work too; the signed link shows
    // that the account takes precedence.
    void signedInMembersGetSignedLinksEvenWithAToken() {
        LiveAttachmentsApp commercial(emails["commercial"]);
        const QString link =
            async::waitForTask(commercial.repository->createReviewUrl(lineFileA, projectA, commercialTokenA));
        QVERIFY2(link.contains("/storage/v1/object/sign/"), qPrintable(link));
        QCOMPARE(b.openLink(link).body, QByteArray("line evidence A"));
    }

    // Texts in braces stand for ids, tokens and paths that exist only after initTestCase; the test
    // fills them in. An empty "served" means the function has to refuse, otherwise it is the exact
    // content expected.
    void theEvidenceFunctionNeedsALiveTokenOfTheProject_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("served");
        const QByteArray lineA("line evidence A");
        QTest::newRow("commercial token, line file") << "{A}"
                                                     << "{tokenA}"
                                                     << "{lineA}" << lineA;
        QTest::newRow("record token, record evidence") << "{A}"
                                                       << "{recordTokenA}"
                                                       << "{recordA}" << QByteArray("record evidence A");
        // Each token reaches only its own scope: the commercial token the statement lines' files, a
        // record token the evidence of the live records of its kind.
        QTest::newRow("record token, line file") << "{A}"
                                                 << "{recordTokenA}"
                                                 << "{lineA}" << QByteArray();
        // The record is of the token's own kind and project; only its Closed status puts its
        // evidence out of reach.
        QTest::newRow("record token, a closed record's evidence") << "{A}"
                                                                  << "{recordTokenA}"
                                                                  << "{otherRfiA}" << QByteArray();
        QTest::newRow("record token, another kind's evidence") << "{A}"
                                                               << "{recordTokenA}"
                                                               << "{snagA}" << QByteArray();
        // The file exists and its folder has the right form, but project A has no record RFI-404,
        // so there is nothing live for the token to cover.
        QTest::newRow("record token, a folder of no record") << "{A}"
                                                             << "{recordTokenA}"
                                                             << "{strayA}" << QByteArray();
        QTest::newRow("commercial token, record evidence") << "{A}"
                                                           << "{tokenA}"
                                                           << "{recordA}" << QByteArray();
        // The spaces are taken off while the link is built, so the function receives the bare id
        // and token and serves the file.
        QTest::newRow("token spaces trimmed") << " {A} "
                                              << " {tokenA} "
                                              << "{lineA}" << lineA;
        QTest::newRow("a wrong token") << "{A}"
                                       << "not-a-token"
                                       << "{lineA}" << QByteArray();
        // This row and the next two each break one tie between project, token and path: B's token
        // for A, B's path with A's token, and finally project and path of B with a token of A. All
        // three have to agree.
        QTest::newRow("another project's token") << "{A}"
                                                 << "{tokenB}"
                                                 << "{lineA}" << QByteArray();
        QTest::newRow("another project's path") << "{A}"
                                                << "{tokenA}"
                                                << "{lineB}" << QByteArray();
        QTest::newRow("that project, the wrong token") << "{B}"
                                                       << "{tokenA}"
                                                       << "{lineB}" << QByteArray();
        // The text starts with project A's id, yet "<A>/5/../../<B>/5/..." resolves to project B's
        // file. Comparing only the beginning of the path would let it through.
        QTest::newRow("climbing out with ..") << "{A}"
                                              << "{tokenA}"
                                              << "{A}/5/../../{lineB}" << QByteArray();
        // Without the dot segment this would be the very file that the first row is served with
        // the same token.
        QTest::newRow("a . segment") << "{A}"
                                     << "{tokenA}"
                                     << "{A}/./{lineA}" << QByteArray();
        QTest::newRow("an empty segment") << "{A}"
                                          << "{tokenA}"
                                          << "{A}//5/x.pdf" << QByteArray();
        // Project, token and folder are all right and only the object is absent; the answer must
        // still look like the other refusals.
        QTest::newRow("a missing object") << "{A}"
                                          << "{tokenA}"
                                          << "{A}/5/0-missing.pdf" << QByteArray();
    }
    void theEvidenceFunctionNeedsALiveTokenOfTheProject() {
        QFETCH(QString, project);
        QFETCH(QString, token);
        QFETCH(QString, path);
        QFETCH(QByteArray, served);
        // The first replacement has to come before the one for {lineA}. It swaps the whole
        // "{A}/./{lineA}" for the id, the dot segment and the file path without its first part,
        // giving "<A>/./5/...". Otherwise the id would appear twice and the path would no longer
        // lead to the line's file.
        auto resolve = [&](QString text) {
            // Paths go in before the bare project ids, which they begin with.
            return text.replace("{A}/./{lineA}", projectA + "/./" + lineFileA.section('/', 1))
                .replace("{lineA}", lineFileA)
                .replace("{lineB}", lineFileB)
                .replace("{recordA}", recordFileA)
                .replace("{otherRfiA}", otherRfiFileA)
                .replace("{snagA}", snagFileA)
                .replace("{strayA}", strayRecordFileA)
                .replace("{A}", projectA)
                .replace("{B}", projectB)
                .replace("{tokenA}", commercialTokenA)
                .replace("{tokenB}", commercialTokenB)
                .replace("{recordTokenA}", recordTokenA);
        };
        // No email means no account, and with a project and a token given, that makes
        // createReviewUrl build a link to the function.
        LiveAttachmentsApp client({});
        const QString link =
            async::waitForTask(client.repository->createReviewUrl(resolve(path), resolve(project), resolve(token)));
        // Checked before opening, because a signed link would bypass the function and the row
        // would test something else.
        QVERIFY2(link.startsWith(TestBackend::url().toString() + "/functions/v1/project-evidence-file?"),
                 qPrintable(link));
        const Reply opened = b.openLink(link);
        if (!served.isEmpty()) {
            QCOMPARE(opened.status, 200);
            QCOMPARE(opened.body, served);
            return;
        }
        // Every refusal alike: nothing tells which check failed.
        QCOMPARE(opened.status, 404);
        QCOMPARE(opened.object(), QJsonObject({{"error", "File not found"}}));
    }

    // The links are put together by hand, since createReviewUrl falls back to a signed link when
    // the project or the token is missing and so cannot produce these requests.
    void theEvidenceFunctionRefusesWhatNoLinkOfTheAppWouldAsk() {
        const QString function = TestBackend::url().toString() + "/functions/v1/project-evidence-file";
        // Encoded as the repository does it for a query value, slashes included, so the path
        // itself is no reason for a refusal.
        const QString path = QString::fromLatin1(QUrl::toPercentEncoding(lineFileA));
        // Each link has a single flaw and is otherwise valid for the line's file: no project, no
        // token, a project id that is not a UUID, and no path.
        const QStringList forged{function + "?token=" + commercialTokenA + "&path=" + path,
                                 function + "?projectId=" + projectA + "&path=" + path,
                                 function + "?projectId=not-a-uuid&token=" + commercialTokenA + "&path=" + path,
                                 function + "?projectId=" + projectA + "&token=" + commercialTokenA};
        for (const QString &link : forged) {
            const Reply opened = b.openLink(link);
            QCOMPARE(opened.status, 404);
            QCOMPARE(opened.object(), QJsonObject({{"error", "File not found"}}));
        }
    }

    // Deleting a project removes its object rows, and their files follow them off the disk.
    void aDeletedProjectTakesItsFilesOffTheDisk() {
        // A project of its own, because the shared ones are needed by the other tests. project()
        // also assigns the commercial member, who can then upload into it.
        const QString projectId = project("Short-lived Yard");
        QVERIFY(!projectId.isEmpty());
        LiveAttachmentsApp commercial(emails["commercial"]);
        const QString lineFile = async::waitForTask(
            commercial.repository->upload("line evidence", "application/pdf", "Quote.pdf", 7, projectId));
        // Looks at the backend's data directory directly, where an object lies under its bucket
        // and its full path. The test process therefore needs access to the file system of the
        // backend.
        const QString onDisk = TestBackend::dataDir() + "/storage/" + commercialAttachmentsBucket + "/" + lineFile;
        // Proves that the location is right; with a wrong one, the later checks for a missing file
        // would pass at once.
        QVERIFY2(QFile::exists(onDisk), qPrintable(onDisk));
        const Reply deleted = b.rpc("delete_project", {{"p_project_id", projectId}}, admin);
        QVERIFY2(deleted.status == 200, deleted.body.constData());
        // The call may answer before the files are gone, so the disk is polled for up to five
        // seconds instead of being looked at once.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(onDisk), 5000);
        // The project's folder has to go as well, not only the file in it.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFileInfo::exists(TestBackend::dataDir() + "/storage/" + commercialAttachmentsBucket + "/" + projectId),
            5000);
        // The other projects' files stay.
        QVERIFY(QFile::exists(TestBackend::dataDir() + "/storage/" + commercialAttachmentsBucket + "/" + lineFileA));
    }

    // The token is of the "snag" kind, so revoking it names a different kind than recordTokenA,
    // which the function tests rely on whatever the order of the tests.
    void aRevokedRecordTokenNoLongerServes() {
        const QString token =
            b.rpc("ensure_project_action_review_token", {{"p_project_id", projectA}, {"p_review_type", "snag"}}, admin)
                .json()
                .toString();
        LiveAttachmentsApp client({});
        // The same link is opened before and after the revocation. It serves the file first and
        // answers 404 afterwards, so the token is checked on each opening and not just when the
        // link is made.
        const QString link = async::waitForTask(client.repository->createReviewUrl(snagFileA, projectA, token));
        QCOMPARE(b.openLink(link).status, 200);
        // The answer 1 shows that the call did revoke a token, so the refusal below has that as
        // its cause; the file itself is still stored.
        QCOMPARE(
            b.rpc("revoke_project_action_review_token", {{"p_project_id", projectA}, {"p_review_type", "snag"}}, admin)
                .json()
                .toInt(),
            1);
        QCOMPARE(b.openLink(link).status, 404);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestBreakdownAttachmentsLive)
#include "test_breakdown_attachments_live.moc"
