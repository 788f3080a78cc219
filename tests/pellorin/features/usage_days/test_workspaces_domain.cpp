/*
 * Checks the rules behind workspace choice and usage day reports on plain values, with no backend
 * and no event loop to wait for. Membership rows are first reduced to candidate ids, project rows
 * to the set of workspaces with live projects, and the choice then combines the two; each step is
 * tested by itself with small JSON texts. The throttle is given its situation and the time as
 * arguments, so the tests can jump ahead by minutes without waiting. It remembers its last report,
 * so the calls within one throttle test depend on their order.
 */
#include "core/errors/app_error.h"
#include "features/usage_days/domain/usage_day_throttle.h"
#include "core/session/workspace.h"

#include <QJsonDocument>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::usage_days;
using pellorin::testing::arr;
using pellorin::testing::obj;

namespace {

// The rows have no embedded workspace, since the choice needs nothing but the ids and their order.
QJsonArray membershipRows(const QStringList &ids) {
    QJsonArray rows;
    for (const QString &id : ids) {
        rows.append(QJsonObject{{"workspace_id", id}, {"status", "active"}});
    }
    return rows;
}

} // namespace

class TestWorkspacesDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The id must be present and be text: a missing one and the number 1 both throw. A date that
    // can't be read is milder and just leaves createdAt empty, so a bad date does not hide the
    // workspace.
    void workspaceRow() {
        const auto w = Workspace::fromJson(obj(R"({"id":"w","name":"Acme","created_at":"yesterday"})"));
        QCOMPARE(w.name, QStringLiteral("Acme"));
        QVERIFY(!w.createdAt);
        const auto dated =
            Workspace::fromJson(obj(R"({"id":"w","name":"A","created_at":"2026-03-01T10:00:00.123456+00:00"})"));
        QVERIFY(dated.createdAt);
        // The six fraction digits .123456 become 123 ms, as QDateTime holds no finer part.
        QCOMPARE(dated.createdAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
        QVERIFY_THROWS_EXCEPTION(RowTypeError, Workspace::fromJson(obj(R"({"name":"A"})")));
        QVERIFY_THROWS_EXCEPTION(RowTypeError, Workspace::fromJson(obj(R"({"id":1,"name":"A"})")));
    }

    void candidates_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QJsonArray() << QStringList{};
        QTest::newRow("only removed variants")
            << arr(R"([{"workspace_id":"a","status":"Removed "},{"workspace_id":"b","status":" REMOVED"}])")
            << QStringList{};
        // Of five rows three remain. Row 1 has no id and row 2 an empty one. A missing status
        // counts as a member, and so does "invited"; the second "a" is not merged with the first.
        QTest::newRow("missing and empty ids skipped, repeats kept")
            << arr(R"([{"status":"active"},{"workspace_id":"","status":"active"},{"workspace_id":"a"},
                       {"workspace_id":"b","status":"invited"},{"workspace_id":"a"}])")
            << QStringList{"a", "b", "a"};
    }
    void candidates() {
        QFETCH(QJsonArray, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(workspaces::membershipCandidates(rows), expected);
    }

    void choice_data() {
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only C live") << QStringList{"C"} << "C";
        QTest::newRow("none live") << QStringList{} << "A";
        QTest::newRow("B and C live") << QStringList{"C", "B"} << "B";
        // Z has live projects but is not one of the user's memberships, so it is ignored and the
        // first candidate A is used.
        QTest::newRow("live elsewhere") << QStringList{"Z"} << "A";
    }
    void choice() {
        QFETCH(QStringList, live);
        QFETCH(QString, expected);
        const auto candidates = workspaces::membershipCandidates(membershipRows({"A", "B", "C"}));
        // The live ids go in as a set, which has no order. That B wins over C can therefore come
        // from the order of the candidates only.
        QCOMPARE(workspaces::chooseCandidate(candidates, QSet<QString>(live.begin(), live.end())), expected);
    }

    void liveProjects() {
        // A is archived and drops out. B with a null archived_at and C without the key both count
        // as live, and the row with a null workspace adds nothing.
        const auto ids = workspaces::liveProjectWorkspaceIds(
            arr(R"([{"workspace_id":"A","archived_at":"2026-01-01T00:00:00Z"},{"workspace_id":"B","archived_at":null},
                    {"workspace_id":null},{"workspace_id":"C"}])"));
        QCOMPARE(ids, (QSet<QString>{"B", "C"}));
    }

    void embeddedRow_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("embedded matches")
            << arr(R"([{"workspace_id":"A","status":"active","workspaces":{"id":"A","name":"Acme"}}])") << true;
        QTest::newRow("embedded missing (hidden)") << arr(R"([{"workspace_id":"A","workspaces":null}])") << false;
        // The embedded row must have the id that was asked for; one with another id is treated as
        // missing.
        QTest::newRow("embedded other id")
            << arr(R"([{"workspace_id":"A","workspaces":{"id":"B","name":"x"}}])") << false;
        // The removed row comes first and carries a workspace X. The search must go on to the
        // second row and not stop at the first with a matching workspace_id.
        QTest::newRow("removed row skipped, next used")
            << arr(R"([{"workspace_id":"A","status":"removed","workspaces":{"id":"X","name":"x"}},
                       {"workspace_id":"A","workspaces":{"id":"A","name":"Acme"}}])")
            << true;
    }
    void embeddedRow() {
        QFETCH(QJsonArray, rows);
        QFETCH(bool, embedded);
        const auto row = workspaces::embeddedWorkspaceRow(rows, "A");
        QCOMPARE(row.has_value(), embedded);
        // Rows that expect no embedded workspace end here with an empty optional, which must not
        // be dereferenced.
        if (row) {
            QCOMPARE(Workspace::fromJson(*row).name, QStringLiteral("Acme"));
        }
    }

    void usageDayReportable_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("support");
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ordinary member") << "ann@x.com" << false << true << true;
        QTest::newRow("platform owner any case") << "Owner@Pellorin.Example" << false << true << false;
        QTest::newRow("support view") << "ann@x.com" << true << true << false;
        QTest::newRow("no workspace yet") << "ann@x.com" << false << false << false;
    }
    void usageDayReportable() {
        QFETCH(QString, email);
        QFETCH(bool, support);
        QFETCH(bool, hasWorkspace);
        QFETCH(bool, expected);
        UsageDayThrottle throttle("owner@pellorin.example");
        // The two leading flags are true in each row, so the three columns alone decide.
        UsageDaySituation s{true,          true,  support,
                            QString("u1"), email, hasWorkspace ? std::optional<QString>("w1") : std::nullopt};
        QCOMPARE(throttle.isReportable(s), expected);
        // The throttle is new and has reported nothing, so the interval can't block: an attempt
        // gives a workspace exactly when the situation is reportable.
        QCOMPARE(throttle.attempt(s, QDateTime::currentDateTime()).has_value(), expected);
    }

    void usageDayThrottle() {
        UsageDayThrottle throttle("owner@pellorin.example");
        const QDateTime t0(QDate(2026, 5, 1), QTime(9, 0));
        UsageDaySituation s{true, true, false, QString("u1"), QString("ann@x.com"), QString("w1")};
        QCOMPARE(throttle.attempt(s, t0), std::optional<QString>("w1"));
        QVERIFY(!throttle.attempt(s, t0.addSecs(60)));
        // The interval is 15 minutes, or 900 seconds, so 899 is the last second that is still too
        // early.
        QVERIFY(!throttle.attempt(s, t0.addSecs(899)));
        // A workspace change reports at once, even a minute later.
        s.workspaceId = "w2";
        QCOMPARE(throttle.attempt(s, t0.addSecs(900)), std::optional<QString>("w2"));
        // This is 1000 seconds after the first report but 100 after the one for w2, so the
        // interval runs from the latest report.
        QVERIFY(!throttle.attempt(s, t0.addSecs(1000)));
        // In the background nothing is reported, and the next foreground attempt after 15 minutes is.
        s.resumed = false;
        // 2100 seconds have passed since the report at 900, so one is due and only the background
        // state holds it back. The refused attempt must not restart the interval, or the next one,
        // at the same moment, would fail too.
        QVERIFY(!throttle.attempt(s, t0.addSecs(3000)));
        s.resumed = true;
        QCOMPARE(throttle.attempt(s, t0.addSecs(3000)), std::optional<QString>("w2"));
        // An unmounted scope never reports.
        s.mounted = false;
        // The last report was 6000 seconds ago, so the interval is long over and can't be the
        // cause of the refusal.
        QVERIFY(!throttle.attempt(s, t0.addSecs(9000)));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestWorkspacesDomain)
#include "test_workspaces_domain.moc"
