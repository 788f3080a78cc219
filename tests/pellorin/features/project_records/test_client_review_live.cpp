// Review links of snag lists against the test backend: which snags a list key names (the same table
// as the app's rule), the drawings a snag scope carries, the title defaults with the logo, the
// client's sign-off, and a trade update merged into the stored journal.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/records/data/action_review_calls.h"
#include "live_backend.h"
#include "snag_list_key_cases.h"

#include <QJsonDocument>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {
namespace clientreviewlivetest {

// An image as a data URL. The drawings carry it whole as their photo, while the title defaults
// test takes only the base64 part after the comma as the logo.
const QString dataPhoto =
    QStringLiteral("data:image/png;base64,"
                   "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// Keeps the order of the payload, so a caller that expects several ids has to sort both sides or
// test for containment.
QStringList idsIn(const ActionReviewPayload &payload) {
    QStringList ids;
    for (const ProjectActionItem &action : payload.actions) {
        ids << action.id;
    }
    return ids;
}

// All tests work in the one workspace and project that initTestCase creates, and none removes its
// rows. A new test therefore needs its own list title, or must check only for its own ids, because
// snags left by earlier tests can fall into the same scope.
class TestClientReviewLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, workspaceId, projectId;
    // The two sides of a review link: the signed-in client creates the tokens, and the anonymous
    // one reads payloads and submits answers with nothing but the token.
    std::unique_ptr<backend::BackendClient> signedIn;
    std::unique_ptr<backend::BackendClient> anonymous;

    QString newId(const QString &prefix) { return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // Takes the row by value so it can fill in an id when there is none and set the shared project
    // and workspace, replacing any the caller gave. An insert not answered with 201 returns an
    // empty id, so callers check for that before relying on the row.
    QString insert(QJsonObject row) {
        if (!row.contains("id")) {
            row.insert("id", newId("rv-"));
        }
        row.insert("project_id", projectId);
        row.insert("workspace_id", workspaceId);
        const Reply reply = b.send("POST", "/rest/v1/project_action_items", row, admin);
        return reply.status == 201 ? reply.rows().first()["id"].toString() : QString();
    }
    // No token comes back as an empty text, which a test can check before it opens the link. The
    // list key matters for the snag types; the other types here pass an empty one.
    QString token(const QString &type, const QString &snagList) {
        const auto made = async::waitForTask(
            getProjectActionReviewToken(ActionReviewBackend::of(*signedIn), projectId, type, snagList));
        return made.value_or(QString());
    }
    // Errors are not caught here: a refused link reaches the test as an exception, which the
    // revocation test relies on.
    ActionReviewPayload payload(const QString &linkToken) {
        return async::waitForTask(
            loadProjectActionReviewPayload(ActionReviewBackend::of(*anonymous), projectId, linkToken));
    }
    // The review function's own answer, before the app reads it.
    QJsonObject rawPayload(const QString &linkToken) {
        const ActionReviewBackend review = ActionReviewBackend::of(*anonymous);
        return async::waitForTask(review.invoke(QStringLiteral("action-review-payload"),
                                                QJsonObject{{"projectId", projectId}, {"token", linkToken}}))
            .toObject();
    }
    // Turns the outcome into a text: "ok" when the call went through, otherwise the error's
    // message, so a refusal is checked as anything other than "ok". Only AppError is caught;
    // another exception ends the test. The trade flag picks the call and the company name sent
    // with it.
    QString submit(const QString &linkToken, const QJsonArray &rows, bool trade) {
        const ActionReviewBackend review = ActionReviewBackend::of(*anonymous);
        try {
            if (trade) {
                async::waitForTask(
                    submitProjectTradeSnagReview(review, projectId, "Sparks Ltd", "Sam", linkToken, rows));
            } else {
                async::waitForTask(submitProjectActionReview(review, projectId, "Client Ltd", "Cy", linkToken, rows));
            }
            return QStringLiteral("ok");
        } catch (const AppError &error) {
            return error.message();
        }
    }
    // Reads the row with the admin's token straight from the table, so the tests see what was
    // really saved and not what a review link shows of it.
    QJsonObject stored(const QString &id) {
        return b.get("/rest/v1/project_action_items?select=*&id=eq." + id, admin).rows().first().toObject();
    }

private Q_SLOTS:
    // The order matters: the workspace is looked up with the new account's token, the project
    // needs the workspace id, and the signed-in client uses the same email so that it acts for the
    // account that owns the project.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("review.admin");
        std::tie(admin, adminId) = b.signUp(email, {{"full_name", "Rae Admin"}, {"business_name", "Review Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        const Reply project = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Block A"}, {"status", "Planned"}}, admin);
        QCOMPARE(project.status, 201);
        projectId = project.rows().first()["id"].toString();
        signedIn = liveClient(email);
        anonymous = liveClient();
    }

    // The same table the app's rule is tested with: each case's snag is in its key's scope exactly
    // when the app would show it.
    void listKeysNameTheSameSnags_data() {
        // The column holds only the position in the shared table, so the case type itself needs no
        // metatype.
        QTest::addColumn<int>("index");
        const auto &cases = snaglistcases::snagListKeyCases();
        for (int i = 0; i < cases.size(); ++i) {
            QTest::newRow(cases.at(i).name) << i;
        }
    }
    void listKeysNameTheSameSnags() {
        QFETCH(int, index);
        const snaglistcases::SnagListKeyCase &c = snaglistcases::snagListKeyCases().at(index);
        const QString id = insert(snaglistcases::snagListCaseRow(c));
        QVERIFY(!id.isEmpty());
        const QString linkToken = token("snag", QString::fromUtf8(c.key));
        QVERIFY(!linkToken.isEmpty());
        // Tests for this one id and not for the whole list, because the snags of earlier cases
        // stay in the project and may match the same key.
        QCOMPARE(idsIn(payload(linkToken)).contains(id), c.matches);
    }

    void snagListScopeCarriesItsDrawings() {
        const auto drawing = [&](const QString &reference, const QStringList &tags) {
            QJsonArray tagList;
            for (const QString &tag : tags) {
                tagList.append(tag);
            }
            return insert(QJsonObject{{"category", "Project drawing"},
                                      {"title", "Drawing " + reference},
                                      {"reference", reference},
                                      {"tags", tagList},
                                      {"photo_urls", QJsonArray{dataPhoto}}});
        };
        // Five drawings for five situations: linked by row id, by the local id in a creation tag,
        // by reference, linked only from another list, and linked from nowhere. The first three
        // belong in the scope.
        const QString byId = drawing("DRG-101", {"project-drawing"});
        // This id is never a row's own id. It appears only inside the "offline-write:create:" tag
        // of DRG-102, so the snag that names it finds its drawing through that tag alone.
        const QString localId = newId("mobile-project-drawing-");
        const QString byCreation = drawing("DRG-102", {"project-drawing", "offline-write:create:" + localId});
        const QString byReference = drawing("DRG-103", {"project-drawing"});
        const QString otherList = drawing("DRG-104", {"project-drawing"});
        const QString unused = drawing("DRG-105", {"project-drawing"});
        QVERIFY(!byId.isEmpty() && !byCreation.isEmpty() && !byReference.isEmpty());

        // A snag can name its drawing in two places, the linked reference column or drawing_id in
        // its meta entry; an empty argument leaves that place out. The cost and delay values are
        // set so that the check for hidden fields has something to find if they leak.
        const auto snag = [&](const QString &list, const QString &linked, const QString &metaDrawing) {
            QJsonObject meta{{"type", "snag-meta"}, {"list_title", list}, {"list_date", "2026-04-01"}};
            if (!metaDrawing.isEmpty()) {
                meta.insert("drawing_id", metaDrawing);
            }
            QJsonObject row{{"category", "Snag"}, {"title", "Chipped tile"}, {"tags", QJsonArray{"snag-list"}},
                            {"cost_impact", 250}, {"delay_days_claimed", 3}, {"client_journal", QJsonArray{meta}}};
            if (!linked.isEmpty()) {
                row.insert("linked_commercial_reference", linked);
            }
            return insert(row);
        };
        const QString first = snag("Level 4", byId, {});
        const QString second = snag("Level 4", {}, localId);
        const QString third = snag("Level 4", "DRG-103", {});
        const QString elsewhere = snag("Level 5", otherList, {});
        Q_UNUSED(unused);

        // The key is the list title in lower case with hyphens, followed by the list date: "Level
        // 4" of 2026-04-01 gives "level-4-2026-04-01".
        const QString linkToken = token("snag", "level-4-2026-04-01");
        QStringList ids = idsIn(payload(linkToken));
        ids.sort();
        QStringList expected{first, second, third, byId, byCreation, byReference};
        expected.sort();
        // Both sides are sorted because the order of the payload is not under test. The full
        // comparison also proves that DRG-104, DRG-105 and the Level 5 snag stay out.
        QCOMPARE(ids, expected);
        QVERIFY(!ids.contains(elsewhere));
        // Looks at the function's raw answer, since a field the app does not read would go
        // unnoticed in the parsed payload.
        for (const auto array = rawPayload(linkToken)["actions"].toArray(); const QJsonValue &row : array) {
            for (const char *hidden : {"cost_impact", "delay_days_claimed", "delay_days_agreed", "risk_allocation"}) {
                QVERIFY2(!row.toObject().contains(QLatin1String(hidden)), hidden);
            }
            if (row["id"].toString() == first) {
                QCOMPARE(row["linked_commercial_reference"].toString(), byId);
            }
        }

        // The client signs one snag off; a status outside the snag decisions and a snag of another
        // list are refused, and nothing of a refused call lands.
        const QJsonArray signOff{
            QJsonObject{{"id", first}, {"client_status", "Signed off"}, {"client_comment", " Looks good "}}};
        QVERIFY(submit(linkToken, QJsonArray{QJsonObject{{"id", first}, {"client_status", "Approved"}}}, false) !=
                "ok");
        QVERIFY(submit(linkToken, QJsonArray{QJsonObject{{"id", elsewhere}, {"client_status", "Signed off"}}}, false) !=
                "ok");
        // The drawing is part of what the link shows, yet it cannot be signed off: being visible
        // in the scope is not enough to be answered.
        QVERIFY(submit(linkToken, QJsonArray{QJsonObject{{"id", byId}, {"client_status", "Signed off"}}}, false) !=
                "ok");
        // The row was inserted without a client status, so "Pending" is the value it started with
        // and shows that the three refused calls changed nothing.
        QCOMPARE(stored(first)["client_status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(submit(linkToken, signOff, false), QStringLiteral("ok"));
        const QJsonObject signedOff = stored(first);
        QCOMPARE(signedOff["client_status"].toString(), QStringLiteral("Signed off"));
        // The comment was sent as " Looks good ", so the surrounding spaces are trimmed on the way
        // in.
        QCOMPARE(signedOff["client_comment"].toString(), QStringLiteral("Looks good"));
        const QJsonArray journal = signedOff["client_journal"].toArray();
        // The meta entry was there from the start, and the sign-off adds one client entry after
        // it. The meta entry has to survive, as it holds the list title and date that place the
        // snag in its list.
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.first()["type"].toString(), QStringLiteral("snag-meta"));
        QCOMPARE(journal.last()["type"].toString(), QStringLiteral("client"));
    }

    void tradeUpdateMergesIntoTheStoredJournal() {
        const QJsonObject contractor{{"type", "contractor"}, {"comment", "Raised on walkround"}};
        const QJsonObject meta{
            {"type", "snag-meta"}, {"list_title", "Trade walk"}, {"list_date", "2026-04-02"}, {"drawing_id", "DRG-1"}};
        const QString id = insert(QJsonObject{{"category", "Snag"},
                                              {"title", "Socket loose"},
                                              {"status", "Closed"},
                                              {"owner_name", "Electrical"},
                                              {"tags", QJsonArray{"snag-list"}},
                                              {"client_journal", QJsonArray{contractor, meta}}});
        QVERIFY(!id.isEmpty());
        // The list has a date, but the key gives only the title: "trade-walk" still finds the snag
        // of "Trade walk".
        const QString linkToken = token("trade-snag", "trade-walk");
        QCOMPARE(idsIn(payload(linkToken)), QStringList{id});

        // The page sends the journal as it holds it (here without the contractor entry) with the
        // trade entry and a new meta entry; a photo from another project's folder is refused.
        const auto rows = [&](const QString &photo) {
            // The responder here is deliberately wrong; the stored entry must carry the company
            // name passed with the submission instead.
            const QJsonObject trade{{"type", "trade"},
                                    {"status", "Completion update"},
                                    {"comment", "Refixed"},
                                    {"responder", "Someone else"}};
            // Mixes the completion fields a trade may set with a changed list title, and leaves
            // drawing_id out, so the merge has to take the former and keep the stored values of
            // the latter two.
            const QJsonObject sentMeta{{"type", "snag-meta"},
                                       {"list_title", "Renamed"},
                                       {"completion_photos", QJsonArray{photo}},
                                       {"completion_comment", "Refixed"}};
            return QJsonArray{
                QJsonObject{{"id", id}, {"status", "Open"}, {"client_journal", QJsonArray{trade, sentMeta}}}};
        };
        // A well-formed media path whose folder is a random id, so it belongs to a project other
        // than this one.
        const QString foreign =
            "storage://project-media/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "/a.jpg";
        QVERIFY(submit(linkToken, rows(foreign), true) != "ok");
        // This path starts with the project's own folder but leaves it again through "..", so
        // comparing the beginning of the path is not enough to refuse it.
        QVERIFY(submit(linkToken, rows("storage://project-media/" + projectId + "/../x/a.jpg"), true) != "ok");
        // Each refused call also asked for "Open"; the status still being "Closed" shows that the
        // refusal covers the whole row and not just the photo.
        QCOMPARE(stored(id)["status"].toString(), QStringLiteral("Closed"));

        const QString own = "storage://project-media/" + projectId + "/completion.jpg";
        QCOMPARE(submit(linkToken, rows(own), true), QStringLiteral("ok"));
        const QJsonObject after = stored(id);
        QCOMPARE(after["status"].toString(), QStringLiteral("Open"));
        const QJsonArray journal = after["client_journal"].toArray();
        // Two stored entries plus the new trade entry. The contractor entry stays first although
        // the page did not send it, so leaving an entry out does not delete it.
        QCOMPARE(journal.size(), 3);
        QCOMPARE(journal.at(0).toObject(), contractor);
        QCOMPARE(journal.at(1)["list_title"].toString(), QStringLiteral("Trade walk")); // only completion keys taken
        QCOMPARE(journal.at(1)["drawing_id"].toString(), QStringLiteral("DRG-1"));
        QCOMPARE(journal.at(1)["completion_photos"].toArray(), QJsonArray{own});
        QCOMPARE(journal.at(2)["type"].toString(), QStringLiteral("trade"));
        QCOMPARE(journal.at(2)["responder"].toString(), QStringLiteral("Sparks Ltd"));

        // Sent again unchanged, the trade entry is not added twice.
        QCOMPARE(submit(linkToken,
                        QJsonArray{
                            QJsonObject{{"id", id}, {"status", "Open"}, {"client_journal", QJsonArray{journal.at(2)}}}},
                        true),
                 QStringLiteral("ok"));
        // This call sent only the trade entry, as it was stored. The count staying at 3 shows both
        // that the repeat was recognised and that the two entries left out were kept.
        QCOMPARE(stored(id)["client_journal"].toArray().size(), 3);
    }

    void payloadCarriesTheTitleDefaultsWithTheLogo() {
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Review Build Ltd");
        // Everything after the first comma of the data URL is the image; decoding and encoding it
        // again leaves plain base64 without the prefix.
        defaults.companyLogoBase64 =
            QString::fromLatin1(QByteArray::fromBase64(dataPhoto.section(',', 1).toLatin1()).toBase64());
        // Saves one row per workspace: with on_conflict and merge-duplicates, a row that already
        // exists is updated instead of the insert failing, so both 201 and 200 count as saved.
        const Reply saved = b.send("POST", "/rest/v1/workspace_branding?on_conflict=workspace_id",
                                   QJsonObject{{"workspace_id", workspaceId}, {"settings", defaults.toJson()}}, admin,
                                   "return=representation,resolution=merge-duplicates");
        QVERIFY2(saved.status == 201 || saved.status == 200, saved.body.constData());
        // The settings belong to the workspace and not to a snag list, so they are read here
        // through a link of another type with no list key.
        const std::optional<ProgrammeTitleDefaults> stored = payload(token("rfi", {})).settings;
        QVERIFY(stored);
        const ProgrammeTitleDefaults read = *stored;
        QCOMPARE(read.companyName, defaults.companyName);
        QVERIFY(read.hasCompanyLogo());
    }

    void aRevokedLinkIsNoLongerAvailable() {
        const QString linkToken = token("action", {});
        // Opening the link once before revoking it shows that it worked, so the refusal below
        // comes from the revocation.
        QVERIFY(payload(linkToken).project);
        // The call names the project and the review type, not the token, so the link is withdrawn
        // without its text being sent.
        QCOMPARE(b.rpc("revoke_project_action_review_token", {{"p_project_id", projectId}, {"p_review_type", "action"}},
                       admin)
                     .status,
                 200);
        // Only the refusal type is caught. A different error, such as a failed connection, leaves
        // the test as an exception and cannot pass for a refused link.
        try {
            payload(linkToken);
            QFAIL("a revoked link opened");
        } catch (const ReviewLinkRefusedError &error) {
            QVERIFY(error.message().contains("no longer available"));
        }
    }
};

} // namespace clientreviewlivetest
using clientreviewlivetest::TestClientReviewLive;
} // namespace

PELLORIN_TEST_MAIN(TestClientReviewLive)
#include "test_client_review_live.moc"
