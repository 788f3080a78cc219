// A project's money figures and its labour model on the test backend: who reads them (the current
// valuation: every member who may view the project; the contract values and the labour model's
// rates: members with commercial access only), who writes them, and the refusal of figures that
// are not finite numbers.

#include "backend_http.h"

#include <QUuid>

#include "test_registry.h"

using namespace pellorin::testing;

namespace {

// initTestCase signs up two companies, creates one project with its figures and its labour model,
// and leaves the tokens and ids in the members that the later slots read. Readers are checked
// first, then writers, then refusals. Qt Test runs the slots in the order they are declared, and
// that order matters here: figuresReachTheirReaders compares the rows with the figures as created,
// while commercialMembersWriteTheFigures changes two of them and nonFiniteFiguresAreRefused later
// leaves 12.5 in the columns it tries.
class TestProjectFiguresLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Holds admin, outsider, viewer and commercial once initTestCase is done; the service key is
    // not stored here, who() takes it from the backend helper.
    QMap<QString, QByteArray> token; // by role name; "service" is the service key
    QString workspaceId, projectId, variationId, actionId, leadId, tenderId;

    // Serves both as the body that creates the project and as the list of columns that
    // figuresReachTheirReaders goes through, so a key added here becomes a test case too. The .5
    // and .25 are exact in binary, and a column that rounded to whole numbers would fail the
    // comparison.
    const QJsonObject figures{{"contract_value", 1250000.5},
                              {"original_tender_sum", 1190000},
                              {"purchase_order_value", 1175000.25},
                              {"current_valuation", 480000}};
    // A template: project_id is blank until a copy gets the real id through insert(), which
    // replaces the existing key. The 32.5 is the rate that labourRatesReachCommercialMembersOnly
    // looks for.
    const QJsonObject labourModel{
        {"project_id", ""},
        {"roles", QJsonArray{QJsonObject{
                      {"id", "role-1"},
                      {"name", "Joiner"},
                      {"costings", QJsonObject{{"main-works", QJsonObject{{"hourly_rate", 32.5},
                                                                          {"hours_per_day", 8},
                                                                          {"client_paid_value", 14000}}}}}}}}};

    // Gives an empty string for an empty row list, and also for an id that is not a JSON string,
    // because toString() does not convert numbers. initTestCase checks the ids it gets from here
    // for emptiness instead of looking at the reply's status.
    QString firstId(const Reply &r) {
        return r.rows().isEmpty() ? QString() : r.rows().first().toObject().value("id").toString();
    }
    // A role missing from the map gives an empty token, not a failure, so the role names in the
    // data tables must match the keys filled in by initTestCase.
    QByteArray who(const QString &role) { return role == "service" ? b.serviceKey : token.value(role); }
    // A colleague of the administrator's company whose only way to the project is an assignment
    // carrying the given flags.
    void assignedColleague(const QString &role, const QString &adminId, const QJsonObject &flags) {
        // The first value of the pair is the colleague's token; the second identifies them for
        // memberRowOf below. The role is part of the address, which keeps the two colleagues
        // apart.
        const auto joined = b.join(adminId, workspaceId, uniqueEmail("figures." + role), role + " Person", "user");
        QVERIFY2(!joined.first.isEmpty(), qPrintable(role));
        token[role] = joined.first;
        // The flags are copied before the fixed fields are added. With {} the viewer ends up with
        // can_view and nothing else, which is what makes that role the plain reader in later
        // tests.
        QJsonObject assignment = flags;
        assignment.insert("project_id", projectId);
        assignment.insert("workspace_id", workspaceId);
        // An assignment refers to the member row in the workspace, so the value from join has to
        // be looked up first.
        assignment.insert("member_id", b.memberRowOf(joined.second));
        assignment.insert("can_view", true);
        // Sent with the administrator's token and not the service key, so the assignment is made
        // the way a member makes it.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments", assignment, token["admin"]).status, 201);
    }

private Q_SLOTS:
    // The steps depend on one another: the workspace comes from the administrator's token, the
    // project needs the workspace, and the assignments and the labour model need the project.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        QString adminId;
        // std::tie unpacks the pair into the map entry and adminId; assignedColleague needs that
        // id later to bring colleagues into the same company.
        std::tie(token["admin"], adminId) =
            b.signUp(uniqueEmail("figures.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Figure Build"}});
        // A separate sign-up with its own business name, so this user has no membership or
        // assignment that leads to the project.
        token["outsider"] =
            b.signUp(uniqueEmail("figures.outsider"), {{"full_name", "Oli Out"}, {"business_name", "Rival Build"}})
                .first;
        QVERIFY(!token["admin"].isEmpty() && !token["outsider"].isEmpty());
        workspaceId = b.workspaceOf(token["admin"]);

        // The figures go in with the insert itself, made by the administrator, so the reading
        // tests compare against values a member wrote.
        QJsonObject project = figures;
        project.insert("workspace_id", workspaceId);
        project.insert("project_name", "Mill Lane");
        // Only the id is asked back: a member's request for the whole row is answered with 403, as
        // figuresReachTheirReaders checks.
        projectId = firstId(b.send("POST", "/rest/v1/projects?select=id", project, token["admin"]));
        QVERIFY(!projectId.isEmpty());

        // The two colleagues differ in their flags alone, so a difference in what they are served
        // comes from can_edit and can_view_commercial.
        assignedColleague("viewer", adminId, {});
        assignedColleague("commercial", adminId, {{"can_edit", true}, {"can_view_commercial", true}});

        // The project id goes into the document as well as into the call's own parameter,
        // replacing the blank one of the template.
        QJsonObject model = labourModel;
        model.insert("project_id", projectId);
        QCOMPARE(b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                        QJsonObject{{"p_project_id", projectId}, {"p_model_json", model}}, token["admin"])
                     .status,
                 200);

        // From here on one row is made in each further table that nonFiniteFiguresAreRefused
        // patches. The service key creates them, and that test uses the same key to change them.
        variationId = firstId(
            b.send("POST", "/rest/v1/variation_logs?select=id",
                   QJsonObject{{"project_id", projectId}, {"workspace_id", workspaceId}, {"title", "Extra doors"}},
                   b.serviceKey));
        // The caller supplies this table's id as text, so the status is checked instead of a
        // returned id. The UUID keeps repeated runs on one backend from colliding.
        actionId = "figures-action-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(b.send("POST", "/rest/v1/project_action_items",
                        QJsonObject{{"id", actionId}, {"project_id", projectId}, {"workspace_id", workspaceId}},
                        b.serviceKey)
                     .status,
                 201);
        // The opportunity and the tender belong to the workspace and carry no project id.
        leadId = firstId(b.send("POST", "/rest/v1/intelligence_opportunities?select=id",
                                QJsonObject{{"workspace_id", workspaceId}, {"canonical_name", "Quay Street"}},
                                b.serviceKey));
        tenderId =
            firstId(b.send("POST", "/rest/v1/intelligence_tenders?select=id",
                           QJsonObject{{"workspace_id", workspaceId}, {"tender_name", "Quay Street"}}, b.serviceKey));
        // Stops here if a row was not created; otherwise the later filters would end in "id=eq."
        // with nothing to match.
        QVERIFY(!variationId.isEmpty() && !leadId.isEmpty() && !tenderId.isEmpty());
    }

    // The current valuation is in the row for every viewer; the contract values are no column any
    // member reads (nor a whole row, which holds them), and reach the commercial member alone
    // through project_commercial_values.
    void figuresReachTheirReaders_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("served");
        // Four columns by three roles give twelve cases, five of them served: the valuation to
        // both colleagues and each of the three contract values to the commercial one.
        for (const QString &column : figures.keys()) {
            const bool commercialOnly = column != QLatin1String("current_valuation");
            for (const auto &[role, viewing] :
                 {std::pair{"viewer", true}, std::pair{"commercial", true}, std::pair{"outsider", false}}) {
                // For contract_value by viewer, viewing is true but commercialOnly is true as well
                // and the role is not "commercial", so served is false. For current_valuation the
                // second half holds for any role and viewing alone decides.
                const bool served = viewing && (!commercialOnly || QLatin1String(role) == QLatin1String("commercial"));
                QTest::addRow("%s by %s", qPrintable(column), role) << column << QString(role) << served;
            }
        }
    }
    void figuresReachTheirReaders() {
        QFETCH(QString, column);
        QFETCH(QString, role);
        QFETCH(bool, served);
        const Reply r = b.get("/rest/v1/projects?select=" + column + "&id=eq." + projectId, who(role));
        QJsonArray rows = r.rows();
        if (column == QLatin1String("current_valuation")) {
            // The outsider gets 200 too: a row that may not be seen is left out of the answer, so
            // the row count further down is what tells the roles apart.
            QCOMPARE(r.status, 200);
        } else {
            // The direct read of a contract value must fail for the commercial member as well;
            // that member gets it from the function called next.
            QVERIFY2(r.status == 401 || r.status == 403, r.body.constData());
            const Reply values =
                b.rpc("project_commercial_values", {{"p_project_ids", QJsonArray{projectId}}}, who(role));
            // The function answers 200 with an empty list to those without access, so both
            // branches can share the row count check.
            QCOMPARE(values.status, 200);
            rows = values.rows();
        }
        // One check for both ways of reading: rows holds the table's answer for the valuation and
        // the function's answer for the contract values.
        QCOMPARE(rows.size(), served ? 1 : 0);
        if (served) {
            QCOMPARE(rows.first()[column].toDouble(), figures[column].toDouble());
        }
        // Never the whole row: it holds the contract values.
        QCOMPARE(b.get("/rest/v1/projects?select=*&id=eq." + projectId, who(role)).status, 403);
    }

    // The rates travel only to members allowed the commercial figures workspace-wide (here the
    // administrator); a project flag alone opens nothing, and an outsider is refused.
    void labourRatesReachCommercialMembersOnly_data() {
        // Status and rates are separate columns because a member without commercial access still
        // gets 200, with the model stripped of its rates.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rates");
        QTest::newRow("viewer") << "viewer" << 200 << false;
        QTest::newRow("commercial flag on the project") << "commercial" << 200 << false;
        QTest::newRow("administrator") << "admin" << 200 << true;
        QTest::newRow("outsider") << "outsider" << 403 << false;
    }
    void labourRatesReachCommercialMembersOnly() {
        QFETCH(QString, role);
        QFETCH(int, status);
        QFETCH(bool, rates);
        const Reply r =
            b.send("POST", "/rest/v1/rpc/project_labour_model", QJsonObject{{"p_project_id", projectId}}, who(role));
        QCOMPARE(r.status, status);
        if (status == 200) {
            QCOMPARE(r.object()["commercial"].toBool(), rates);
            const QJsonObject answer = r.object();
            // Indexing a missing key or element gives an undefined value and then an empty object,
            // so a wrong shape shows up as a failed comparison below and not as a crash.
            const QJsonObject firstRole = answer.value("model_json")["roles"][0].toObject();
            // The role's name is served even when its rates are not.
            QCOMPARE(firstRole["name"].toString(), QStringLiteral("Joiner"));
            // A missing rate reads as 0.0, the same as a stored zero, so the contains() check that
            // follows is needed to show that the whole costings object was left out.
            QCOMPARE(firstRole.value("costings")["main-works"]["hourly_rate"].toDouble(), rates ? 32.5 : 0.0);
            QCOMPARE(firstRole.contains("costings"), rates);
        }
        // The document never comes straight from the table.
        QVERIFY(
            b.get("/rest/v1/project_labour_models?select=model_json&project_id=eq." + projectId, who(role)).status !=
            200);
    }

    // Relies on the project flags given in initTestCase, and leaves contract_value at 1300000,
    // which the last check of this slot depends on.
    void commercialMembersWriteTheFigures() {
        // The body changes two columns but the answer asks for the valuation alone, since
        // contract_value cannot be read back from the table by a member.
        const Reply project =
            b.send("PATCH", "/rest/v1/projects?select=current_valuation&id=eq." + projectId,
                   QJsonObject{{"contract_value", 1300000}, {"current_valuation", 520000.75}}, token["commercial"]);
        QCOMPARE(project.status, 200);
        // An update whose filter reaches no row can also answer 200, with an empty list; the count
        // proves that the row was changed.
        QCOMPARE(project.rows().size(), 1);
        QCOMPARE(project.rows().first()["current_valuation"].toDouble(), 520000.75);
        const Reply values =
            b.rpc("project_commercial_values", {{"p_project_ids", QJsonArray{projectId}}}, token["commercial"]);
        QCOMPARE(values.rows().first()["contract_value"].toDouble(), 1300000.0);

        // Saving is allowed with the project's edit and commercial flags, yet the answer says
        // commercial false: the rates are opened by workspace-wide access, as in the reading test
        // above.
        QJsonObject model = labourModel;
        model.insert("project_id", projectId);
        const Reply labour =
            b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                   QJsonObject{{"p_project_id", projectId}, {"p_model_json", model}}, token["commercial"]);
        QCOMPARE(labour.status, 200);
        QCOMPARE(labour.object()["commercial"].toBool(), false);

        // A viewer without the edit flag changes nothing.
        const Reply viewer = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                                    QJsonObject{{"contract_value", 1}}, token["viewer"]);
        // The row count is checked and not the status, and the stored value is then read to prove
        // that nothing changed.
        QCOMPARE(viewer.rows().size(), 0);
        // Read with the service key because no member token may select this column. 1300000 is the
        // commercial member's figure from above; a viewer's write that got through would show 1.
        QCOMPARE(b.get("/rest/v1/projects?select=contract_value&id=eq." + projectId, b.serviceKey)
                     .rows()
                     .first()["contract_value"]
                     .toDouble(),
                 1300000.0);
    }

    // The values are text because JSON has no literal for NaN or infinity, while PostgreSQL
    // accepts these words as numbers when it converts a string.
    void nonFiniteFiguresAreRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("role");
        // The amounts and the two percentages are all written with the commercial colleague's
        // token, which may edit the project.
        const QStringList projectColumns{"contract_value",         "original_tender_sum", "purchase_order_value",
                                         "letter_of_intent_value", "current_valuation",   "retention_percentage",
                                         "certified_percentage"};
        for (const QString &column : projectColumns) {
            QTest::addRow("projects %s", qPrintable(column)) << "projects" << column << "NaN"
                                                             << "commercial";
        }
        // Both infinities are tried on one project column; the loop above covers NaN for all
        // seven.
        for (const QString &value : {QStringLiteral("Infinity"), QStringLiteral("-Infinity")}) {
            QTest::addRow("projects contract_value %s", qPrintable(value)) << "projects"
                                                                           << "contract_value" << value << "commercial";
        }
        // Written with the service key, so these cases show that the refusal does not depend on a
        // member's rights.
        for (const char *column : {"submitted_add_value", "submitted_omit_value", "approved_add_value",
                                   "approved_omit_value", "provisional_allowance"}) {
            QTest::addRow("variation_logs %s", column) << "variation_logs" << column << "NaN"
                                                       << "service";
        }
        QTest::newRow("project_action_items cost_impact") << "project_action_items"
                                                          << "cost_impact"
                                                          << "Infinity"
                                                          << "service";
        QTest::newRow("intelligence_opportunities estimated_value") << "intelligence_opportunities"
                                                                    << "estimated_value"
                                                                    << "NaN"
                                                                    << "service";
        QTest::newRow("intelligence_tenders tender_value") << "intelligence_tenders"
                                                           << "tender_value"
                                                           << "-Infinity"
                                                           << "service";
        QTest::newRow("intelligence_tenders tender_margin") << "intelligence_tenders"
                                                            << "tender_margin"
                                                            << "NaN"
                                                            << "service";
    }
    void nonFiniteFiguresAreRefused() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, role);
        // Built inside the test and not in the data function, which keeps the table rows free of
        // ids that exist only once initTestCase has run.
        const QMap<QString, QString> rowOf{{"projects", projectId},
                                           {"variation_logs", variationId},
                                           {"project_action_items", actionId},
                                           {"intelligence_opportunities", leadId},
                                           {"intelligence_tenders", tenderId}};
        const QString path = "/rest/v1/" + table + "?select=id&id=eq." + rowOf[table];
        const Reply refused = b.send("PATCH", path, QJsonObject{{column, value}}, who(role));
        // The status alone could also mean a malformed request. 23514 is PostgreSQL's code for a
        // violated check constraint, which ties the refusal to the value.
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.code(), QStringLiteral("23514"));
        // The same write with a finite figure is served, so the refusal is the figure's.
        QCOMPARE(b.send("PATCH", path, QJsonObject{{column, "12.5"}}, who(role)).status, 200);
    }

    // The update cases start from a row that already exists; this one covers a new row, which must
    // be refused in the same way.
    void nonFiniteFiguresAreRefusedOnInsert() {
        const Reply r = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Quay Street"},
                                           {"original_tender_sum", "Infinity"}},
                               token["admin"]);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), QStringLiteral("23514"));
    }
};

} // namespace

// A class with Q_OBJECT defined in a .cpp file needs its generated moc code included at the end of
// that file, or the program does not link.
PELLORIN_TEST_GUILESS_MAIN(TestProjectFiguresLive)
#include "test_project_figures_live.moc"
