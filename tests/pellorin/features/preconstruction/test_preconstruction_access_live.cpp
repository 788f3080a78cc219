// Who may read and write leads, their journal, tenders, tender events and award baselines on the
// test backend, the tender margin kept to commercial access, the database's attribution and
// workspace links, and the procedures over a tender's planning project.

#include "backend_http.h"

#include "test_registry.h"

using namespace pellorin::testing;

namespace {

// initTestCase signs up one person per role and stores the shared lead, tender and planning
// project; the tests then send the same requests with different tokens. The records are shared, so
// a test that changes them has to leave what other tests expect, such as the margin of 12.5.
class TestPreconstructionAccessLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QMap<QString, QByteArray> token;  // by role name; "anonymous" has none
    QMap<QString, QString> userId;    // by role name
    QMap<QString, QString> memberRow; // by role name
    QString workspaceId, outsiderWorkspaceId;
    QString leadId, tenderId, planningId, outsiderLeadId, outsiderTenderId;

    // Gives an empty string when the reply has no rows or the field is missing or null, so a
    // refused insert shows up as an empty id.
    QString first(const Reply &r, const char *key = "id") {
        return r.rows().isEmpty() ? QString() : r.rows().first().toObject().value(key).toString();
    }
    // Inserts a lead as the given user and returns its id, or an empty string when the insert gave
    // no row. The workspace argument overrides one given in fields, while a name in fields is
    // kept.
    QString lead(const QByteArray &who, const QString &workspace, QJsonObject fields = {}) {
        fields.insert("workspace_id", workspace);
        if (!fields.contains("canonical_name")) {
            fields.insert("canonical_name", "Mill Lane");
        }
        return first(b.send("POST", "/rest/v1/intelligence_opportunities?select=id", fields, who));
    }
    // Returns the whole reply, because callers check the status, the error code or a column. The
    // select names its columns and leaves out tender_margin, which tenderMarginIsCommercial
    // expects to be refused when read from the table.
    Reply tender(const QByteArray &who, const QString &workspace, QJsonObject fields = {}) {
        fields.insert("workspace_id", workspace);
        return b.send("POST", "/rest/v1/intelligence_tenders?select=id,planning_project_id,created_by", fields, who);
    }
    // A colleague of the administrator's company with the given membership columns.
    void colleague(const QString &role, const QString &companyRole, const QJsonObject &membership) {
        // Needs the administrator's id and the workspace id, so it can be called only after those
        // are known. An empty membership leaves the row as join made it, which is what the plain
        // user is.
        const QString email = uniqueEmail("pc." + role);
        const auto joined = b.join(userId["admin"], workspaceId, email, role + " Person", companyRole);
        QVERIFY2(!joined.first.isEmpty(), qPrintable(role));
        token[role] = joined.first;
        userId[role] = joined.second;
        memberRow[role] = b.memberRowOf(joined.second);
        if (!membership.isEmpty()) {
            QCOMPARE(
                b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRow[role], membership, b.serviceKey).status,
                200);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(token["admin"], userId["admin"]) =
            b.signUp(uniqueEmail("pc.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Precon Build"}});
        std::tie(token["outsider"], userId["outsider"]) =
            b.signUp(uniqueEmail("pc.outsider"), {{"full_name", "Oli Out"}, {"business_name", "Rival Build"}});
        std::tie(token["platform"], userId["platform"]) = b.signUp(uniqueEmail("pc.platform"), {});
        QVERIFY(!token["admin"].isEmpty() && !token["outsider"].isEmpty() && !token["platform"].isEmpty());
        // The platform administrator gets that standing from a row in platform_admins, not from
        // membership of the administrator's company.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", userId["platform"]}}, b.serviceKey)
                     .status,
                 201);
        workspaceId = b.workspaceOf(token["admin"]);
        outsiderWorkspaceId = b.workspaceOf(token["outsider"]);
        memberRow["admin"] = b.memberRowOf(userId["admin"]);

        // These people differ in few columns at a time, so a failing row points to the rule behind
        // it: precon and estimator have a title, manager a company role and the commercial flag,
        // commercial the flag alone.
        colleague("manager", "manager", {{"can_view_commercial", true}});
        colleague("estimator", "user", {{"job_title", "Senior Estimator"}});
        colleague("precon", "user", {{"job_title", "Pre-Construction Lead"}});
        colleague("plain", "user", {});
        // The title would give access by itself, so a refusal here can come from the suspended
        // status alone.
        colleague("inactive", "user", {{"job_title", "Estimator"}, {"status", "suspended"}});
        colleague("commercial", "user", {{"can_view_commercial", true}});
        colleague("qs", "user", {{"job_title", "Quantity Surveyor"}});

        // Made by the estimator, not the administrator, so the setup already depends on a title
        // being enough to add a lead.
        leadId = lead(token["estimator"], workspaceId, {{"origin", "manual_client"}, {"stage", "qualified"}});
        outsiderLeadId = lead(token["outsider"], outsiderWorkspaceId, {{"origin", "manual_client"}});
        QVERIFY(!leadId.isEmpty() && !outsiderLeadId.isEmpty());
        // The margin of 12.5 is set by the administrator here and is the value the margin test
        // looks for.
        const Reply made = tender(token["admin"], workspaceId,
                                  {{"opportunity_id", leadId}, {"tender_name", "Mill Lane"}, {"tender_margin", 12.5}});
        QCOMPARE(made.status, 201);
        tenderId = first(made);
        planningId = first(made, "planning_project_id");
        QVERIFY(!planningId.isEmpty());
        outsiderTenderId = first(tender(token["outsider"], outsiderWorkspaceId, {{"tender_name", "Rival"}}));
        QVERIFY(!outsiderTenderId.isEmpty());
        // One journal row and one event are stored up front, so that an empty reply in the role
        // test means the reader was kept out, not that there was nothing to read.
        QCOMPARE(b.send("POST", "/rest/v1/intelligence_pursuit_activities?select=id",
                        QJsonObject{{"workspace_id", workspaceId}, {"opportunity_id", leadId}, {"summary", "Called"}},
                        token["admin"])
                     .status,
                 201);
        QCOMPARE(b.send("POST", "/rest/v1/intelligence_tender_events?select=id",
                        QJsonObject{{"workspace_id", workspaceId}, {"tender_id", tenderId}, {"event_type", "update"}},
                        token["admin"])
                     .status,
                 201);
        // The tender team's quantity surveyor: a live assignment to the planning project with its
        // commercial flag.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments?select=id",
                        QJsonObject{{"project_id", planningId},
                                    {"workspace_id", workspaceId},
                                    {"member_id", memberRow["qs"]},
                                    {"assignment_role", "qs"},
                                    {"can_view_commercial", true}},
                        token["admin"])
                     .status,
                 201);
    }

    // reads covers the lead, its journal and the tender's events; readsTender covers the tender
    // row itself, because the two differ for the quantity surveyor.
    void recordsByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("readsTender");
        QTest::newRow("administrator") << "admin" << true << true << true;
        QTest::newRow("manager") << "manager" << true << true << true;
        QTest::newRow("estimator by job title") << "estimator" << true << true << true;
        QTest::newRow("pre-construction by job title") << "precon" << true << true << true;
        QTest::newRow("plain user") << "plain" << false << false << false;
        QTest::newRow("inactive estimator") << "inactive" << false << false << false;
        QTest::newRow("commercial flag, no project") << "commercial" << false << false << false;
        QTest::newRow("tender team quantity surveyor") << "qs" << false << false << true;
        QTest::newRow("another company") << "outsider" << false << false << false;
        QTest::newRow("platform administrator") << "platform" << true << false << true;
        QTest::newRow("anonymous") << "anonymous" << false << false << false;
    }
    void recordsByRole() {
        QFETCH(QString, role);
        QFETCH(bool, reads);
        QFETCH(bool, writes);
        QFETCH(bool, readsTender);
        const QByteArray who = token.value(role);
        // -1 when refused outright, else whether any row shows.
        const auto count = [&](const QString &path) {
            // The size is capped at 1 because roles that may write add journal entries and events
            // for the same lead and tender: after the administrator's row there are two
            // activities, and the result must still be 1.
            const Reply r = b.get(path, who);
            return r.status == 200 ? std::min<qsizetype>(r.rows().size(), 1) : -1;
        };
        // A signed-in user without access gets status 200 and no rows, so 0; a request without a
        // token is refused outright, so -1.
        const int expected = reads ? 1 : (role == "anonymous" ? -1 : 0);
        QCOMPARE(count("/rest/v1/intelligence_opportunities?select=id&id=eq." + leadId), expected);
        QCOMPARE(count("/rest/v1/intelligence_pursuit_activities?select=id&opportunity_id=eq." + leadId), expected);
        QCOMPARE(count("/rest/v1/intelligence_tender_events?select=id&tender_id=eq." + tenderId), expected);
        QCOMPARE(count("/rest/v1/intelligence_tenders?select=id&id=eq." + tenderId),
                 readsTender ? 1 : (role == "anonymous" ? -1 : 0));

        const auto created = [](const Reply &r) { return r.status == 201; };
        QCOMPARE(created(b.send("POST", "/rest/v1/intelligence_opportunities",
                                QJsonObject{{"workspace_id", workspaceId}, {"canonical_name", "By " + role}}, who, "")),
                 writes);
        QCOMPARE(created(b.send("POST", "/rest/v1/intelligence_pursuit_activities",
                                QJsonObject{{"workspace_id", workspaceId}, {"opportunity_id", leadId}}, who, "")),
                 writes);
        QCOMPARE(created(b.send("POST", "/rest/v1/intelligence_tender_events",
                                QJsonObject{{"workspace_id", workspaceId}, {"tender_id", tenderId}}, who, "")),
                 writes);
        QCOMPARE(created(tender(who, workspaceId, {{"tender_name", "By " + role}})), writes);
        // Rows the caller may not update are filtered out, which can leave status 200 with an
        // empty list. The status alone would therefore not tell a refused change from a made one.
        const Reply patched = b.send("PATCH", "/rest/v1/intelligence_tenders?select=id&id=eq." + tenderId,
                                     QJsonObject{{"follow_up_status", "Seen by " + role}}, who);
        QCOMPARE(patched.status == 200 && patched.rows().size() == 1, writes);
        // Nobody deletes a tender or rewrites the journals.
        QVERIFY(b.send("DELETE", "/rest/v1/intelligence_tenders?id=eq." + tenderId, {}, who).rows().isEmpty());
        // An empty list is accepted for a refusal and for a request that matched nothing. The
        // shared tender and its entries must survive, as later rows and tests read them.
        QVERIFY(b.send("PATCH", "/rest/v1/intelligence_tender_events?tender_id=eq." + tenderId,
                       QJsonObject{{"summary", "rewritten"}}, who)
                    .rows()
                    .isEmpty());
        QVERIFY(b.send("DELETE", "/rest/v1/intelligence_pursuit_activities?opportunity_id=eq." + leadId, {}, who)
                    .rows()
                    .isEmpty());
        // The planning project is open to preconstruction members as a tender workspace.
        QCOMPARE(count("/rest/v1/projects?select=id&id=eq." + planningId) == 1,
                 writes || readsTender || role == "platform");
    }

    // Being able to read tenders is not enough: the estimator and the platform administrator read
    // the tender row in the role test but get no margin, and the commercial flag without the
    // tender gets none either.
    void tenderMarginIsCommercial_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("seesMargin");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("manager with commercial flag") << "manager" << true;
        QTest::newRow("tender team quantity surveyor") << "qs" << true;
        QTest::newRow("estimator") << "estimator" << false;
        QTest::newRow("commercial flag without the tender") << "commercial" << false;
        QTest::newRow("platform administrator") << "platform" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    void tenderMarginIsCommercial() {
        QFETCH(QString, role);
        QFETCH(bool, seesMargin);
        const QByteArray who = token.value(role);
        // Naming the column, or every column, is refused for everyone.
        QCOMPARE(b.get("/rest/v1/intelligence_tenders?select=id,tender_margin&id=eq." + tenderId, who).code(),
                 QStringLiteral("42501"));
        QCOMPARE(b.get("/rest/v1/intelligence_tenders?select=*&id=eq." + tenderId, who).code(),
                 QStringLiteral("42501"));
        // Both companies' tenders are asked for in one call. Tenders whose margin the caller may
        // not see are left out of the answer instead of failing it, so the status is 200 for every
        // row here.
        const Reply margins = b.rpc("tender_margins", {{"p_tender_ids", QJsonArray{tenderId, outsiderTenderId}}}, who);
        QCOMPARE(margins.status, 200);
        QJsonArray ours;
        // The answer to the outsider can include its own tender, so only rows for the shared
        // tender are counted.
        for (const auto list = margins.rows(); const QJsonValue &row : list) {
            if (row["tender_id"].toString() == tenderId) {
                ours.append(row);
            }
        }
        QCOMPARE(ours.size(), seesMargin ? 1 : 0);
        if (seesMargin) {
            QCOMPARE(ours.first()["tender_margin"].toDouble(), 12.5);
        }
    }

    void baselinesForRetainedRecordReaders_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("reads");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("tender team quantity surveyor") << "qs" << true;
        QTest::newRow("estimator") << "estimator" << false;
        QTest::newRow("commercial flag without the project") << "commercial" << false;
        QTest::newRow("platform administrator") << "platform" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    // The estimator captures the baseline before each row, so the call is repeated up to seven
    // times on one tender; readers must still find exactly one row. The estimator may take the
    // baseline and yet not read it.
    void baselinesForRetainedRecordReaders() {
        QFETCH(QString, role);
        QFETCH(bool, reads);
        QCOMPARE(b.rpc("capture_tender_award_baseline", {{"p_tender_id", tenderId}}, token["estimator"]).status, 204);
        const Reply r =
            b.get("/rest/v1/intelligence_tender_award_baselines?select=tender_id,captured_by&tender_id=eq." + tenderId,
                  token[role]);
        QCOMPARE(r.rows().size(), reads ? 1 : 0);
        if (reads) {
            QCOMPARE(r.rows().first()["captured_by"].toString(), userId["estimator"]);
        }
    }

    void marginChangesNeedCommercialAccess() {
        const Reply refused = b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId,
                                     QJsonObject{{"tender_margin", 3}}, token["estimator"], "");
        QCOMPARE(refused.code(), QStringLiteral("42501"));
        QCOMPARE(refused.message(), QStringLiteral("Only members with commercial access can change a tender margin."));
        // The same rule has to hold on insert, or an estimator could make a tender with a margin
        // already set.
        QCOMPARE(tender(token["estimator"], workspaceId, {{"tender_margin", 4}}).code(), QStringLiteral("42501"));
        // The same estimator may change every other column, and the manager the margin.
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId, QJsonObject{{"progress", 0.4}},
                        token["estimator"], "")
                     .status,
                 204);
        // The manager writes back 12.5, the value from the setup, so the margin test finds the
        // same number whichever of the two runs first.
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId,
                        QJsonObject{{"tender_margin", 12.5}}, token["manager"], "")
                     .status,
                 204);
    }

    void attributionIsTheDatabases() {
        // A real user of the same company is named, so the result shows that the value was
        // replaced, not that an unknown id was turned down.
        const QString someoneElse = userId["admin"];
        const Reply l =
            b.send("POST", "/rest/v1/intelligence_opportunities?select=id,created_by",
                   QJsonObject{{"workspace_id", workspaceId}, {"created_by", someoneElse}}, token["estimator"]);
        QCOMPARE(first(l, "created_by"), userId["estimator"]);
        // The journal keeps a sent created_at but not a sent created_by. Tender events below are
        // stricter: their recorded_at is replaced as well.
        const Reply j = b.send("POST", "/rest/v1/intelligence_pursuit_activities?select=created_by,created_at",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"opportunity_id", leadId},
                                           {"created_by", someoneElse},
                                           {"created_at", "2024-03-01T10:00:00Z"}},
                               token["estimator"]);
        QCOMPARE(first(j, "created_by"), userId["estimator"]);
        QVERIFY(first(j, "created_at").startsWith("2024-03-01")); // a writer may date the action
        const Reply t = tender(token["estimator"], workspaceId, {{"created_by", someoneElse}});
        QCOMPARE(first(t, "created_by"), userId["estimator"]);
        // The workspace sent does not match the tender's. The event is still accepted, with 201,
        // and filed under the tender's workspace, whereas a pursuit activity with such a mismatch
        // is expected to fail with 42501.
        const Reply e =
            b.send("POST", "/rest/v1/intelligence_tender_events?select=recorded_by,recorded_at,workspace_id",
                   QJsonObject{{"workspace_id", outsiderWorkspaceId},
                               {"tender_id", tenderId},
                               {"recorded_by", someoneElse},
                               {"recorded_at", "2001-01-01T00:00:00Z"}},
                   token["estimator"]);
        QCOMPARE(e.status, 201);
        QCOMPARE(first(e, "recorded_by"), userId["estimator"]);
        QVERIFY(!first(e, "recorded_at").startsWith("2001"));
        QCOMPARE(first(e, "workspace_id"), workspaceId); // the tender's workspace, whatever was sent
    }

    // Capital words in the bodies stand for ids that exist only at run time; the test puts them in
    // before sending. The keys are lower case, so they are not touched.
    void workspaceLinksAreChecked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("journal row for another workspace's lead")
            << "intelligence_pursuit_activities"
            << R"({"workspace_id":"WS","opportunity_id":"OUTLEAD"})"
            << "42501";
        QTest::newRow("journal row filed under another workspace")
            << "intelligence_pursuit_activities"
            << R"({"workspace_id":"OUTWS","opportunity_id":"LEAD"})"
            << "42501";
        QTest::newRow("tender on another workspace's lead") << "intelligence_tenders"
                                                            << R"({"workspace_id":"WS","opportunity_id":"OUTLEAD"})"
                                                            << "42501";
        QTest::newRow("event on another workspace's tender") << "intelligence_tender_events"
                                                             << R"({"workspace_id":"WS","tender_id":"OUTTENDER"})"
                                                             << "42501";
        // 23514 is PostgreSQL's check_violation, against 42501, insufficient_privilege: the writer
        // may add leads here, but the owner has to be an active member of the company.
        QTest::newRow("lead owned by another company's member")
            << "intelligence_opportunities"
            << R"({"workspace_id":"WS","owner_member_id":"OUTMEMBER"})"
            << "23514";
        QTest::newRow("lead owned by an inactive member") << "intelligence_opportunities"
                                                          << R"({"workspace_id":"WS","owner_member_id":"INACTIVE"})"
                                                          << "23514";
        // The project is a real one of the same workspace, so it is the naming itself that is
        // refused; the database chooses the link.
        QTest::newRow("tender naming its planning project")
            << "intelligence_tenders"
            << R"({"workspace_id":"WS","planning_project_id":"PLANNING"})"
            << "42501";
        // Baselines come from capture_tender_award_baseline; even the administrator cannot insert
        // one directly.
        QTest::newRow("baseline written by a client") << "intelligence_tender_award_baselines"
                                                      << R"({"workspace_id":"WS","tender_id":"TENDER"})"
                                                      << "42501";
    }
    void workspaceLinksAreChecked() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, code);
        // Longer placeholders go before the shorter ones they contain: with WS first, OUTWS would
        // become OUT followed by our workspace id, and the same goes for OUTLEAD and LEAD,
        // OUTTENDER and TENDER.
        body.replace("OUTWS", outsiderWorkspaceId)
            .replace("WS", workspaceId)
            .replace("OUTLEAD", outsiderLeadId)
            .replace("LEAD", leadId)
            .replace("OUTTENDER", outsiderTenderId)
            .replace("TENDER", tenderId)
            .replace("OUTMEMBER", b.memberRowOf(userId["outsider"]))
            .replace("INACTIVE", memberRow["inactive"])
            .replace("PLANNING", planningId);
        // The administrator may otherwise write leads, their journal, tenders and events, so a
        // refusal of those comes from the link, not the role.
        const Reply r =
            b.send("POST", "/rest/v1/" + path, QJsonDocument::fromJson(body.toUtf8()).object(), token["admin"], "");
        QCOMPARE(r.code(), code);
    }

    void tenderLinksAreFixedAfterInsert_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("planning project") << "planning_project_id"
                                          << "OTHERPROJECT";
        QTest::newRow("won project") << "won_project_id"
                                     << "OTHERPROJECT";
        QTest::newRow("workspace") << "workspace_id"
                                   << "OUTWS";
        QTest::newRow("creator") << "created_by"
                                 << "OUTSIDER";
    }
    void tenderLinksAreFixedAfterInsert() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        // A second tender is made to get a planning project that exists and lies in the same
        // workspace, so the refusal cannot be blamed on an unknown id or another company.
        const QString other =
            first(tender(token["admin"], workspaceId, {{"tender_name", "Other"}}), "planning_project_id");
        value.replace("OTHERPROJECT", other)
            .replace("OUTWS", outsiderWorkspaceId)
            .replace("OUTSIDER", userId["outsider"]);
        // The administrator can change other columns of this tender, as the role test shows with
        // follow_up_status; these four stay as the insert left them.
        const Reply r = b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId, QJsonObject{{column, value}},
                               token["admin"], "");
        QCOMPARE(r.code(), QStringLiteral("42501"));
    }

    void insertedTenderHasItsPlanningProject() {
        const Reply made = tender(token["precon"], workspaceId,
                                  {{"tender_name", "Canal Wharf"},
                                   {"client_name", "Wharf Trust"},
                                   {"site_address", "1 Canal St"},
                                   {"proposed_start_date", "2030-04-01"},
                                   {"proposed_handover_date", "2031-01-31"}});
        QCOMPARE(made.status, 201);
        const QString planning = first(made, "planning_project_id");
        // Read with the service key, so the check does not depend on what the maker may see.
        const QJsonObject project =
            b.get("/rest/v1/projects?select=project_name,client_name,site_address,project_start_date,"
                  "proposed_handover_date,project_visibility,status&id=eq." +
                      planning,
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        // The two objects are compared whole, so each selected column must match. The tender's
        // proposed start becomes project_start_date, while the visibility and status were not sent
        // and come from the database.
        QCOMPARE(project, (QJsonObject{{"project_name", "Canal Wharf"},
                                       {"client_name", "Wharf Trust"},
                                       {"site_address", "1 Canal St"},
                                       {"project_start_date", "2030-04-01"},
                                       {"proposed_handover_date", "2031-01-31"},
                                       {"project_visibility", "tender_workspace"},
                                       {"status", "Planned"}}));
        // Ensuring again answers the same project.
        QCOMPARE(b.rpc("ensure_tender_planning_workspace", {{"p_tender_id", first(made)}}, token["precon"]).json(),
                 QJsonValue(planning));
        // Making a tender does not open its margin to its maker.
        QCOMPARE(b.rpc("tender_margins", {{"p_tender_ids", QJsonArray{first(made)}}}, token["precon"]).rows().size(),
                 0);
    }

    void concurrentEnsuresAnswerOneProject() {
        // The name is used for no other tender here, because the last check counts projects by it.
        const QString id = first(tender(token["admin"], workspaceId, {{"tender_name", "Race Yard"}}));
        const QString planning =
            b.get("/rest/v1/intelligence_tenders?select=planning_project_id&id=eq." + id, token["admin"])
                .rows()
                .first()["planning_project_id"]
                .toString();
        // Lose the planning project, then ask for it twice at once.
        QCOMPARE(b.send("DELETE", "/rest/v1/projects?id=eq." + planning, {}, b.serviceKey, "").status, 204);
        // The requests are posted directly rather than through b.rpc, which answers with a
        // finished reply, so that both are under way before either is waited for. The manager owns
        // its replies and must live until they have been read.
        QNetworkAccessManager nam;
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 2; ++i) {
            QNetworkRequest req(QUrl(b.url + "/rest/v1/rpc/ensure_tender_planning_workspace"));
            req.setRawHeader("apikey", b.anonKey);
            req.setRawHeader("Authorization", "Bearer " + token["estimator"]);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            replies.append(nam.post(req, QJsonDocument(QJsonObject{{"p_tender_id", id}}).toJson()));
        }
        QStringList answers;
        for (QNetworkReply *reply : replies) {
            // While the loop waits for the first reply, the second may finish as well. Waiting for
            // its finished signal after that would never end, so a finished reply is read at once.
            if (!reply->isFinished()) {
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            // The body is a bare JSON string, while QJsonDocument is given an array or an object
            // at the top. Brackets turn "id" into ["id"]; an error object instead gives an empty
            // string, which the checks below catch.
            answers.append(QJsonDocument::fromJson("[" + reply->readAll() + "]").array().first().toString());
            reply->deleteLater();
        }
        QVERIFY(!answers.first().isEmpty());
        QCOMPARE(answers.last(), answers.first());
        // The deleted project's id must not come back, which would mean the tender still points at
        // a project that is gone.
        QVERIFY(answers.first() != planning);
        // Equal answers do not rule out a second project made and then left unused, so the
        // projects with this name are counted; %20 is the space in it.
        QCOMPARE(b.get("/rest/v1/projects?select=id&project_name=eq.Race%20Yard&workspace_id=eq." + workspaceId,
                       b.serviceKey)
                     .rows()
                     .size(),
                 1);
    }

    void planningProceduresRefuseOutsiders_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("role");
        // Four functions by four roles give 16 rows, named for example
        // "sync_tender_planning_workspace by qs".
        for (const char *function : {"ensure_tender_planning_workspace", "sync_tender_planning_workspace",
                                     "promote_tender_planning_workspace", "capture_tender_award_baseline"}) {
            // The quantity surveyor and the platform administrator can read the tender, so for
            // them this shows that reading does not extend to these procedures.
            for (const char *role : {"plain", "qs", "outsider", "platform"}) {
                QTest::addRow("%s by %s", function, role) << function << role;
            }
        }
    }
    void planningProceduresRefuseOutsiders() {
        QFETCH(QString, function);
        QFETCH(QString, role);
        QCOMPARE(b.rpc(function, {{"p_tender_id", tenderId}}, token[role]).code(), QStringLiteral("42501"));
    }

    // The helpers read the caller's own job title as the app does.
    void jobTitlesDecideTheHelpers_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("preconstruction");
        QTest::addColumn<bool>("retainedRecord");
        // Case, hyphens and extra spaces make no difference in the rows expected to match, as with
        // "Head of  Estimating" and its two spaces.
        QTest::newRow("pre-construction") << "Pre-Construction Manager" << true << false;
        QTest::newRow("preconstruction in one word") << "preconstruction lead" << true << false;
        QTest::newRow("pre construction with a space") << "Head of Pre construction" << true << false;
        QTest::newRow("estimator") << "Senior Estimator" << true << false;
        QTest::newRow("estimating manager") << "Estimating-Manager" << true << false;
        QTest::newRow("head of estimating") << "Head of  Estimating" << true << false;
        QTest::newRow("senior quantity surveyor") << "Senior Quantity Surveyor" << false << true;
        // Spaces around QS are ignored, but it has to be the whole title: QS Lead gives neither
        // right.
        QTest::newRow("qs") << " QS " << false << true;
        QTest::newRow("qs lead") << "QS Lead" << false << false;
        QTest::newRow("site manager") << "Site Manager" << false << false;
    }
    // Each row rewrites the plain user's title, and the same token then gets the new answers, so
    // the helpers must look the title up at each call. The last title left standing is Site
    // Manager, on which the deletion test relies when it expects the plain user to have no
    // preconstruction rights; keep a row without them last.
    void jobTitlesDecideTheHelpers() {
        QFETCH(QString, title);
        QFETCH(bool, preconstruction);
        QFETCH(bool, retainedRecord);
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRow["plain"],
                        QJsonObject{{"job_title", title}}, b.serviceKey)
                     .status,
                 200);
        const QByteArray who = token["plain"];
        // Compared as JSON booleans, so an error reply does not pass for false.
        QCOMPARE(b.rpc("is_intelligence_workspace_member", {{"p_workspace_id", workspaceId}}, who).json(),
                 QJsonValue(preconstruction));
        QCOMPARE(b.rpc("can_manage_preconstruction", {{"p_workspace_id", workspaceId}}, who).json(),
                 QJsonValue(preconstruction));
        QCOMPARE(b.rpc("can_view_retained_tender_record", {{"p_workspace_id", workspaceId}}, who).json(),
                 QJsonValue(retainedRecord));
        // Nobody answers for another workspace.
        QCOMPARE(b.rpc("is_intelligence_workspace_member", {{"p_workspace_id", outsiderWorkspaceId}}, who).json(),
                 QJsonValue(false));
    }
    // Qt Test runs this after all the tests, wherever it is declared, and also when initTestCase
    // failed or was skipped. The check keeps it from patching without a member row.
    void cleanupTestCase() {
        if (memberRow.contains("plain")) {
            b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRow["plain"],
                   QJsonObject{{"job_title", QJsonValue::Null}}, b.serviceKey);
        }
    }

    // In these rows the lead has to be manual or imported and not yet tendering, and the caller
    // has to hold preconstruction rights and name the lead's own workspace.
    void leadDeletionNeedsAnOpenManualLead_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("inOwnWorkspace");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("manual client, qualified") << "manual_client"
                                                  << "qualified"
                                                  << "estimator" << true << true;
        QTest::newRow("manual other, pursuing") << "manual_other"
                                                << "pursuing"
                                                << "estimator" << true << true;
        QTest::newRow("imported, discovered") << "imported"
                                              << "discovered"
                                              << "estimator" << true << true;
        // An empty origin is not sent at all, so the lead keeps the column's default.
        QTest::newRow("found elsewhere") << ""
                                         << "qualified"
                                         << "estimator" << true << false;
        QTest::newRow("moved on to tendering") << "manual_client"
                                               << "tendering"
                                               << "estimator" << true << false;
        // The id is right but the workspace filter is not, so the request matches no row.
        QTest::newRow("asked under another workspace") << "manual_client"
                                                       << "qualified"
                                                       << "estimator" << false << false;
        QTest::newRow("member without preconstruction") << "manual_client"
                                                        << "qualified"
                                                        << "plain" << true << false;
        QTest::newRow("platform administrator") << "manual_client"
                                                << "qualified"
                                                << "platform" << true << false;
    }
    void leadDeletionNeedsAnOpenManualLead() {
        QFETCH(QString, origin);
        QFETCH(QString, stage);
        QFETCH(QString, role);
        QFETCH(bool, inOwnWorkspace);
        QFETCH(bool, deleted);
        QJsonObject fields{{"stage", stage}};
        if (!origin.isEmpty()) {
            fields.insert("origin", origin);
        }
        // The administrator makes a fresh lead for each row, so the role under test acts only as
        // the one deleting.
        const QString id = lead(token["admin"], workspaceId, fields);
        QVERIFY(!id.isEmpty());
        // The reply is not checked, because a DELETE that matches nothing is no error; whether the
        // lead is gone is read back below as the administrator, who can see it if it is still
        // there.
        b.send("DELETE",
               "/rest/v1/intelligence_opportunities?id=eq." + id + "&workspace_id=eq." +
                   (inOwnWorkspace ? workspaceId : outsiderWorkspaceId),
               {}, token[role], "");
        QCOMPARE(b.get("/rest/v1/intelligence_opportunities?select=id&id=eq." + id, token["admin"]).rows().isEmpty(),
                 deleted);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestPreconstructionAccessLive)
#include "test_preconstruction_access_live.moc"
