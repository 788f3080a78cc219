// Client report packs against the test backend: a member who may send client links stores a pack
// that a client without an account opens by its token alone; everyone else is refused the pack, its
// files and its objects; a failure half-way leaves nothing behind; and the pack link leads to the
// viewer and may be mailed by those who may share it.

#include "features/reports/data/client_report_pack_repository.h"

#include "app/launch_mode.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "features/site/domain/report_pack.h"
#include "live_backend.h"

#include <QRegularExpression>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The tag goes into each file name and body, so a test can find its own rows by file name and know
// its own bytes in a shared project. The order matters, because the tests expect the titles and
// the selected report keys back in this order. The long third key, with digits, hyphens and an
// underscore, makes each pack stored from this list prove that such a key is accepted.
QList<ClientReportPackFile> packFiles(const QString &tag) {
    return {{QStringLiteral("site-notes"), QStringLiteral("Site notes PDF"), tag + QStringLiteral("-notes.pdf"),
             "%PDF-notes-" + tag.toUtf8()},
            {QStringLiteral("programme"), QStringLiteral("Programme PDF"), tag + QStringLiteral("-programme.pdf"),
             "%PDF-programme-" + tag.toUtf8()},
            {QStringLiteral("diary-2026-03-02_wk-10-a-rather-long-slug-of-the-visit-that-has-no-cap"),
             QStringLiteral("Live Daily Site Diary PDF"), tag + QStringLiteral("-diary.pdf"),
             "%PDF-diary-" + tag.toUtf8()}};
}

// What a refused call says: its code or status, for either kind of refusal.
QString refusalOf(const std::function<void()> &call) {
    try {
        // The call is expected to wait for its own task, so that a failure is thrown here, inside
        // the try, and can be turned into text.
        call();
    } catch (const backend::PostgrestError &error) {
        // The prefix tells which half of the backend refused. Tests match on it: "rest " means
        // that a row was turned down, "storage " that an object was. A storage status of 409
        // therefore reads "storage 409", and a check for "storage 4" accepts any status from 400
        // to 499.
        return QStringLiteral("rest ") + error.code();
    } catch (const backend::StorageError &error) {
        return QStringLiteral("storage ") + QString::number(error.statusCode());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    // Empty text means that nothing was thrown, which is how the callers recognise success.
    return QString();
}

// The tests share one project and three accounts, set up once in initTestCase. Packs stored by one
// test stay for the next, so a new check must filter by its own token, title or file name, or
// compare counts taken before and after.
class TestClientReportPacksLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, otherWorkspaceId, projectId, adminId, adminEmail, viewerEmail, outsiderEmail;
    // The tokens are for raw HTTP requests through b, and the clients below are for the repository
    // and remote classes. Both belong to the same three accounts, so a right can be tested from
    // either side.
    QByteArray adminToken, viewerToken, outsiderToken;
    std::unique_ptr<backend::BackendClient> adminClient, viewerClient, outsiderClient;

    // Stores the pack as the admin, the member with the right to do so, and waits for the result.
    // The visit id and the week label are fixed here, and aStoredPackOpensByItsTokenAlone expects
    // exactly these values back.
    ClientReportPackResult storePack(const QString &title, QList<ClientReportPackFile> files) {
        ClientReportPackRepository store(*adminClient);
        return waitForTask(store.createPack(std::move(files), projectId, QStringLiteral("visit-7"), title,
                                            QStringLiteral("Week 10"), workspaceId));
    }
    // Reads with the service key, so the rows show what is stored and not what one member may see.
    // An empty answer here is proof that the row does not exist.
    QJsonArray serviceRows(const QString &path) { return b.get(path, b.serviceKey).rows(); }
    // The objects of every pack of the project, as the service sees them.
    int projectObjectCount() {
        // Counts in two steps, since objects lie at project id / pack token / file: the first
        // listing gives the pack folders, the second the objects in each. Each listing asks for at
        // most 1000 entries, so the count holds while the project and each of its packs stay below
        // that.
        int count = 0;
        const auto list = [&](const QString &prefix) {
            return b
                .send("POST", "/storage/v1/object/list/client-report-packs",
                      QJsonObject{{"prefix", prefix}, {"limit", 1000}}, b.serviceKey, {})
                .rows();
        };
        // The array is held in the loop's init statement so that it outlives the iteration. The
        // elements are references into it.
        for (const auto folders = list(projectId); const QJsonValue &folder : folders) {
            count += int(list(projectId + "/" + folder["name"].toString()).size());
        }
        return count;
    }
    // Asks with no bearer token, as a client without an account does. The answer is JSON null when
    // the token opens nothing, so callers test it with isNull.
    QJsonValue packForToken(const QString &token) {
        return b.rpc("client_report_pack_for_token", {{"p_token", token}}, {}).json();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("crp.admin");
        viewerEmail = uniqueEmail("crp.viewer");
        outsiderEmail = uniqueEmail("crp.outsider");
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Pack Build"}});
        workspaceId = b.workspaceOf(adminToken);
        // The pair holds the viewer's token and then the user id. The id is needed further down to
        // find the member row for the project assignment.
        const auto viewer = b.join(adminId, workspaceId, viewerEmail, "Vic Viewer", "user");
        viewerToken = viewer.first;
        // An empty token is what the tests send for an anonymous caller. Without this check the
        // viewer cases could pass while testing the anonymous one.
        QVERIFY(!viewerToken.isEmpty());
        outsiderToken =
            b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}}).first;
        // A second real workspace, used later to try a pack whose project and workspace do not
        // belong together.
        otherWorkspaceId = b.workspaceOf(outsiderToken);
        const Reply project = b.send("POST", "/rest/v1/projects",
                                     QJsonObject{{"workspace_id", workspaceId},
                                                 {"project_name", "Harbour Yard"},
                                                 {"site_address", "2 Quay Street, Bristol"},
                                                 {"client_name", "Harbour Trust"}},
                                     b.serviceKey);
        QCOMPARE(project.status, 201);
        projectId = project.rows().first()["id"].toString();
        // The viewer sees the project but may not send client links.
        const QJsonObject assignment{{"project_id", projectId},
                                     {"workspace_id", workspaceId},
                                     {"member_id", b.memberRowOf(viewer.second)},
                                     {"can_view", true}};
        // With the assignment in place, a refusal of the viewer in later tests comes from the lack
        // of the right to send links, not from a project that is out of sight.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments", assignment, adminToken).status, 201);
        // The clients are made by e-mail address, so this has to follow the sign-ups and the join
        // above.
        adminClient = liveClient(adminEmail);
        viewerClient = liveClient(viewerEmail);
        outsiderClient = liveClient(outsiderEmail);
    }

    void aStoredPackOpensByItsTokenAlone() {
        const QString token = storePack(QStringLiteral("Visit 7"), packFiles("open")).shareToken;
        // The token is the whole key to the pack, so its form is fixed: 64 lower-case hexadecimal
        // digits, which is 256 bits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        const QJsonArray packs = serviceRows("/rest/v1/client_report_packs?select=*&share_token=eq." + token);
        QCOMPARE(packs.size(), 1);
        const QJsonObject pack = packs.first().toObject();
        QCOMPARE(pack["created_by"].toString(), adminId);
        QCOMPARE(pack["workspace_id"].toString(), workspaceId);
        QCOMPARE(pack["site_report_id"].toString(), QStringLiteral("visit-7"));
        // The selected reports keep the order in which the files were given, so the first key is
        // that of the first file.
        QCOMPARE(pack["selected_reports"].toArray().first().toString(), QStringLiteral("site-notes"));

        const QJsonObject opened = packForToken(token).toObject();
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the full
        // list makes the test fail when the answer gains a field, so nothing such as the workspace
        // or the creator can reach the client unnoticed.
        QCOMPARE(QStringList(opened.keys()),
                 QStringList({"created_at", "files", "project_name", "site_address", "week_label"}));
        QCOMPARE(opened["project_name"].toString(), QStringLiteral("Harbour Yard"));
        QCOMPARE(opened["site_address"].toString(), QStringLiteral("2 Quay Street, Bristol"));
        QCOMPARE(opened["week_label"].toString(), QStringLiteral("Week 10"));
        QVERIFY(QDateTime::fromString(opened["created_at"].toString(), Qt::ISODateWithMs).isValid());
        const QJsonArray files = opened["files"].toArray();
        QCOMPARE(files.size(), 3);
        QStringList titles;
        for (const QJsonValue &file : files) {
            titles << file["title"].toString();
            // The same exact comparison is made for each file, which leaves no room for row ids or
            // report keys in the answer.
            QCOMPARE(file.toObject().keys(), QStringList({"file_name", "storage_path", "title"}));
        }
        // This is the order of packFiles, not an alphabetical one: "Site notes PDF" stands before
        // "Programme PDF".
        QCOMPARE(titles, QStringList({"Site notes PDF", "Programme PDF", "Live Daily Site Diary PDF"}));
        const QString notesPath = files[0]["storage_path"].toString();
        // The object is named after the report key and not after the file name: the file
        // "open-notes.pdf" with the key "site-notes" is stored as "site-notes.pdf" in the folder
        // of the pack's token.
        QCOMPARE(notesPath, projectId + "/" + token + "/site-notes.pdf");

        // The client downloads the object by its public address, without keys.
        const QUrl address = ClientReportPackRepository(*adminClient).downloadUrl(notesPath);
        const Reply download = b.openLink(address.toString(QUrl::FullyEncoded));
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, QByteArray("%PDF-notes-open"));
    }

    void nobodyElseReadsOrListsPacks_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("anonymous") << "anon";
        QTest::newRow("a member without the right") << "viewer";
        QTest::newRow("another company") << "outsider";
    }
    void nobodyElseReadsOrListsPacks() {
        QFETCH(QString, who);
        // A pack is stored first, so an empty answer below means that it was hidden and not that
        // there was nothing to find.
        const QString token = storePack(QStringLiteral("Unlisted"), packFiles("unlisted")).shareToken;
        // An empty bearer stands for the anonymous caller.
        const QByteArray bearer = who == "viewer" ? viewerToken : who == "outsider" ? outsiderToken : QByteArray();
        for (const QString &table :
             {QStringLiteral("client_report_packs"), QStringLiteral("client_report_pack_files")}) {
            const Reply read = b.get("/rest/v1/" + table + "?select=*", bearer);
            // Both forms of refusal count. A table may answer with an error, or with success and
            // no rows when row rules filter them out.
            QVERIFY2(read.status >= 400 || read.rows().isEmpty(), qPrintable(table + ": " + read.body));
        }
        // The listing is tried from the root of the bucket, from the project folder and from the
        // pack's own folder, because a rule could hide one level and still show another.
        for (const QString &prefix : {QString(), projectId, projectId + "/" + token}) {
            const Reply listed = b.send("POST", "/storage/v1/object/list/client-report-packs",
                                        QJsonObject{{"prefix", prefix}}, bearer, {});
            QVERIFY2(listed.status >= 400 || listed.rows().isEmpty(), qPrintable(prefix + ": " + listed.body));
        }
    }

    void tokensThatOpenNothingAnswerNull_data() {
        QTest::addColumn<QString>("token");
        // This token has the right length and alphabet, so it can fail only because no pack has
        // it.
        QTest::newRow("an unknown token") << QString(64, u'a');
        QTest::newRow("blank") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("not a token") << "' or true --";
        // A lone percent sign matches any text in an SQL LIKE, so it would open a pack if the
        // token were compared as a pattern and not for equality.
        QTest::newRow("a pattern") << "%";
    }
    void tokensThatOpenNothingAnswerNull() {
        QFETCH(QString, token);
        // There has to be a pack in the table that a loose comparison could wrongly find.
        storePack(QStringLiteral("Beside"), packFiles("beside"));
        const Reply opened = b.rpc("client_report_pack_for_token", {{"p_token", token}}, {});
        // A token without a pack is an ordinary answer and not an error: the status is 200 and the
        // body is JSON null.
        QCOMPARE(opened.status, 200);
        QVERIFY2(opened.json().isNull(), opened.body.constData());
    }

    void aTokenOfAnotherKindOpensNothing() {
        // This is a genuine token of the same project, but issued for reviewing actions. It shows
        // that the pack lookup does not accept tokens from elsewhere in the project.
        const QString review = b.rpc("ensure_project_action_review_token",
                                     {{"p_project_id", projectId}, {"p_review_type", "action"}}, adminToken)
                                   .json()
                                   .toString();
        QVERIFY(!review.isEmpty());
        QVERIFY(packForToken(review).isNull());
        const QString token = storePack(QStringLiteral("Padded"), packFiles("padded")).shareToken;
        // The token is compared exactly. Neither a change of case nor a trailing space is forgiven
        // on the server.
        QVERIFY(packForToken(token.toUpper()).isNull());
        QVERIFY(packForToken(token + " ").isNull());
    }

    void othersAreRefusedThePackAndItsObjects_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("a member without the right") << "viewer";
        QTest::newRow("another company") << "outsider";
    }
    void othersAreRefusedThePackAndItsObjects() {
        QFETCH(QString, who);
        backend::BackendClient &client = who == "viewer" ? *viewerClient : *outsiderClient;
        ClientReportPackRepository store(client);
        const QString refused = refusalOf([&] {
            waitForTask(store.createPack(packFiles("refused"), projectId, QStringLiteral("visit-7"),
                                         QStringLiteral("Refused"), QStringLiteral("Week 10"), workspaceId));
        });
        // The prefix "rest " shows that the refusal came from a row. Had the row been accepted and
        // an upload refused, the text would begin with "storage ".
        QVERIFY2(refused.startsWith(QStringLiteral("rest ")), qPrintable(refused));
        QVERIFY(serviceRows("/rest/v1/client_report_packs?select=id&title=eq.Refused").isEmpty());

        // Nor may they add an object to an existing pack's folder, nor remove one from it.
        const QString token = storePack(QStringLiteral("Guarded"), packFiles("guarded")).shareToken;
        // The bucket is used directly, past the repository, so these checks meet the storage rules
        // themselves.
        const backend::StorageBucket bucket = client.storage().from(QStringLiteral("client-report-packs"));
        const QString upload = refusalOf([&] {
            waitForTask(
                bucket.upload(projectId + "/" + token + "/extra.pdf", "%PDF-x", QStringLiteral("application/pdf")));
        });
        QVERIFY2(upload.startsWith(QStringLiteral("storage 4")), qPrintable(upload));
        // The removal is not wrapped in refusalOf, because it is not expected to report a failure.
        // What counts is the state afterwards: the object must still download from its public
        // address.
        waitForTask(bucket.remove({projectId + "/" + token + "/programme.pdf"}));
        const QUrl kept =
            ClientReportPackRepository(*adminClient).downloadUrl(projectId + "/" + token + "/programme.pdf");
        QCOMPARE(b.openLink(kept.toString(QUrl::FullyEncoded)).status, 200);
    }

    void thePacksRowsAndObjectsKeepTheirForm_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a file row in another pack's folder") << "foreign folder";
        QTest::newRow("a file row named for another key") << "other key";
        QTest::newRow("a file row one folder deeper") << "deeper";
        QTest::newRow("a report key in capitals") << "capitals";
        QTest::newRow("a pack of another workspace") << "workspace";
        QTest::newRow("a pack naming its own token") << "token";
        QTest::newRow("an object that is not a PDF") << "not pdf";
        QTest::newRow("an object replacing another") << "replace";
    }
    // Uses the remote, which exposes the single steps of storing a pack, so that each case can
    // send one malformed row or object. Each case should break one rule and keep the others, or it
    // is unclear which rule refused it.
    void thePacksRowsAndObjectsKeepTheirForm() {
        QFETCH(QString, what);
        ClientBackendReportPackRemote remote(*adminClient);
        QJsonObject packRow{{"project_id", projectId},
                            {"workspace_id", workspaceId},
                            {"title", "Form " + what},
                            {"selected_reports", QJsonArray({"programme"})}};
        if (what == "workspace") {
            // The workspace exists, but the project belongs to a different one.
            packRow["workspace_id"] = otherWorkspaceId;
        } else if (what == "token") {
            packRow["share_token"] = QString(64, u'b');
        }
        QString failure;
        ClientReportPackRemote::NewPack pack;
        // The pack is assigned from inside the lambda, because refusalOf returns only the text of
        // a failure. The id and token it receives are needed by the cases further down.
        failure = refusalOf([&] { pack = waitForTask(remote.insertPack(packRow)); });
        // These two cases have to fail at the pack row itself. The others need that row to exist
        // and go on with its folder.
        if (what == "workspace" || what == "token") {
            QVERIFY2(failure.startsWith(QStringLiteral("rest ")), qPrintable(failure));
            return;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString folder = projectId + "/" + pack.shareToken + "/";
        if (what == "not pdf" || what == "replace") {
            const backend::StorageBucket bucket = adminClient->storage().from(QStringLiteral("client-report-packs"));
            // The first upload must succeed, so that the second one meets an object already at
            // that path. In the "not pdf" case the path stays free, and only the content type is
            // wrong.
            if (what == "replace") {
                waitForTask(remote.uploadPdf(folder + "programme.pdf", "%PDF-1"));
            }
            failure = refusalOf([&] {
                waitForTask(
                    bucket.upload(folder + "programme.pdf", "%PDF-2",
                                  what == "replace" ? QStringLiteral("application/pdf") : QStringLiteral("text/html"),
                                  what == "replace"));
            });
            QVERIFY2(failure.startsWith(QStringLiteral("storage 4")), qPrintable(failure));
            return;
        }
        // Key and path start as a valid pair, and the branches below each spoil it in one respect.
        QString key = QStringLiteral("programme");
        QString path = folder + "programme.pdf";
        if (what == "foreign folder") {
            // The other folder belongs to a real pack of the same project, so the mismatch with
            // pack_id is what is wrong with this row.
            const QString other = storePack(QStringLiteral("Foreign"), packFiles("foreign")).shareToken;
            path = projectId + "/" + other + "/programme.pdf";
        } else if (what == "other key") {
            path = folder + "site-notes.pdf";
        } else if (what == "deeper") {
            path = folder + "more/programme.pdf";
        } else if (what == "capitals") {
            // Key and path are both changed so that they still agree with each other. What is left
            // to refuse is the capital letter.
            key = QStringLiteral("Programme");
            path = folder + "Programme.pdf";
        }
        failure = refusalOf([&] {
            waitForTask(remote.insertFile(QJsonObject{{"pack_id", pack.id},
                                                      {"report_key", key},
                                                      {"title", "Programme PDF"},
                                                      {"file_name", "p.pdf"},
                                                      {"storage_path", path}}));
        });
        QVERIFY2(failure.startsWith(QStringLiteral("rest ")), qPrintable(failure));
    }

    void twoFilesOfOneKeyRollTheWholePackBack() {
        // Earlier tests have left objects in the project, so the count is compared with this
        // starting value and not with zero.
        const int objectsBefore = projectObjectCount();
        QList<ClientReportPackFile> files = packFiles("twice");
        // The first and third files now share the path ending in "site-notes.pdf". Two uploads
        // succeed and the third collides, which gives the status 409 below and leaves two objects
        // to be taken back.
        files[2].reportKey = files[0].reportKey;
        ClientReportPackRepository store(*adminClient);
        const QString failure = refusalOf([&] {
            waitForTask(store.createPack(files, projectId, QStringLiteral("visit-7"), QStringLiteral("Twice"),
                                         QStringLiteral("Week 10"), workspaceId));
        });
        QCOMPARE(failure, QStringLiteral("storage 409"));
        QVERIFY(serviceRows("/rest/v1/client_report_packs?select=id&title=eq.Twice").isEmpty());
        QVERIFY(serviceRows("/rest/v1/client_report_pack_files?select=id&file_name=eq.twice-notes.pdf").isEmpty());
        // The two objects uploaded before the refusal went with the pack.
        QCOMPARE(projectObjectCount(), objectsBefore);
    }

    void deletingAPackDeletesItsFileRows() {
        const QString token = storePack(QStringLiteral("Withdrawn"), packFiles("withdrawn")).shareToken;
        const QString packId =
            serviceRows("/rest/v1/client_report_packs?select=id&share_token=eq." + token).first()["id"].toString();
        // The three rows are confirmed first, so the empty result after the deletion cannot come
        // from a wrong filter.
        QCOMPARE(serviceRows("/rest/v1/client_report_pack_files?select=id&pack_id=eq." + packId).size(), 3);
        ClientBackendReportPackRemote remote(*adminClient);
        // Only the pack's id is handed over, so its file rows have to go as a consequence of
        // deleting the pack.
        waitForTask(remote.deletePack(packId));
        QVERIFY(serviceRows("/rest/v1/client_report_pack_files?select=id&pack_id=eq." + packId).isEmpty());
        QVERIFY(packForToken(token).isNull());
    }

    void theLinkLeadsToTheViewerWithTheTokenEncoded_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("a pack's token") << QString(64, u'c');
        // Unencoded, & would start another parameter, # would cut the rest off as a fragment, +
        // could be read as a space and % would begin an escape. The token has to arrive unchanged
        // all the same.
        QTest::newRow("characters that end a value") << "a b&c=d#e+f%g/?";
        QTest::newRow("none") << "";
    }
    void theLinkLeadsToTheViewerWithTheTokenEncoded() {
        QFETCH(QString, token);
        const QUrl link = site::clientReportPackLink(QUrl(b.url), token);
        QNetworkAccessManager nam;
        QNetworkRequest request(link);
        // The redirect itself is under test, so it must not be followed. Otherwise the reply would
        // be that of the viewer's address and the 302 would be lost.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 20 seconds. The status attribute is then unset and reads as 0, so
        // the comparison below fails where the test would otherwise hang.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        const QString location = QString::fromUtf8(reply->rawHeader("Location"));
        reply->deleteLater();
        QVERIFY2(location.startsWith(QStringLiteral("http://localhost:3000")), qPrintable(location));
        const QUrlQuery query(QUrl(location, QUrl::StrictMode));
        QCOMPARE(query.allQueryItemValues(QStringLiteral("clientReportPack"), QUrl::FullyDecoded),
                 QStringList({token}));
        // A single parameter shows that no character of the token split off a second one.
        QCOMPARE(query.queryItems().size(), 1);
        // A blank token still travels through the redirect but selects no pack, so the launch mode
        // is checked for the other rows only.
        if (!token.trimmed().isEmpty()) {
            // Feeds the redirect's target to the application's own start-up choice, which ties the
            // server's parameter name to the one that the viewer reads.
            const LaunchChoice choice = chooseLaunchMode(location);
            QCOMPARE(choice.mode, LaunchMode::ClientReportPack);
            QCOMPARE(choice.reportPackToken, token.trimmed());
        }
    }

    void aPackLinkIsMailedByThoseWhoMayShareIt() {
        const QString token = storePack(QStringLiteral("Mailed"), packFiles("mailed")).shareToken;
        const QString link = site::clientReportPackLink(QUrl(b.url), token).toString(QUrl::FullyEncoded);
        const QJsonObject request{{"email", "sam@client.co.uk"}, {"url", link}};
        const Reply sent = b.send("POST", "/functions/v1/send-action-review-link", request, adminToken, {});
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.object().value("ok").toBool(), true);
        // The viewer and the outsider send the very link that the admin could mail, so the 403
        // concerns the sender and not the link.
        QCOMPARE(b.send("POST", "/functions/v1/send-action-review-link", request, viewerToken, {}).status, 403);
        QCOMPARE(b.send("POST", "/functions/v1/send-action-review-link", request, outsiderToken, {}).status, 403);
        // The same path at another address, or a token that names no pack, is no pack link of ours.
        QJsonObject elsewhere = request;
        // Host and port are exchanged while the path and the valid token stay, so the address
        // alone leads to the 400.
        elsewhere["url"] = QString(link).replace(QUrl(b.url).authority(), QStringLiteral("evil.example"));
        QCOMPARE(b.send("POST", "/functions/v1/send-action-review-link", elsewhere, adminToken, {}).status, 400);
        QJsonObject unknown = request;
        // Here the address is right and the token well formed, but no pack has it. The answer is
        // 403, the same as for a sender without the right.
        unknown["url"] = site::clientReportPackLink(QUrl(b.url), QString(64, u'd')).toString(QUrl::FullyEncoded);
        QCOMPARE(b.send("POST", "/functions/v1/send-action-review-link", unknown, adminToken, {}).status, 403);
    }
};

} // namespace

// The .moc include that follows is needed because the class with Q_OBJECT is declared in a .cpp,
// and it has to come after the class.
PELLORIN_TEST_MAIN(TestClientReportPacksLive)
#include "test_client_report_packs_live.moc"
