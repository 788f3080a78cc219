// Rebasing local edits onto the newest server copy, and content equality.

#include "core/values/canonical_json.h"
#include "model/records/domain/action_merge.h"

#include <QCborArray>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Checks rebaseActionChanges and sameActionContent by growing two descendants from one base row: a
// newer server copy and a local edit that carries the base's time and, if asked, its field hashes.
// Each table row names the JSON laid over both sides, runs the rebase and compares one column as
// canonical text. The fixtures go through the kinded parser, so an integer and a real of equal
// value stay different from input to comparison.
QCborValue mergeJson(const char *json) { return parseKindedJson(QByteArray(json)).value(); }

// A record as the server sends it: the base row with `changes` laid over it.
ProjectActionItem serverCopy(const char *changes, const char *updatedAt = "2026-06-01T10:00:00.000001Z") {
    QCborMap row = mergeJson(R"({"id":"a-1","project_id":"p-1","workspace_id":"w-1","title":"Pour slab",
        "status":"Open","reference":"ACT-001","client_status":"Pending","photo_urls":["A","B"],"tags":["t1"],
        "client_journal":[{"type":"client","comment":"seen"},{"type":"snag-meta","trade":"Roofer","note":"old"}],
        "created_at":"2026-05-01T09:00:00Z"})")
                       .toMap();
    const QCborMap extra = mergeJson(changes).toMap();
    // Each overlay value replaces the whole top-level value, lists included. A case that adds a
    // photo must therefore repeat A and B, or it also tests their removal.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        row.insert(it.key(), it.value());
    }
    // Written after the overlay, so the argument wins over an updated_at inside `changes`.
    row.insert(QStringLiteral("updated_at"), QString::fromLatin1(updatedAt));
    return ProjectActionItem::fromJson(row);
}

// The local edit: the original server copy with `changes` applied as a user would.
ProjectActionItem localEdit(const char *changes, bool withBaseline = true) {
    // One hour older than serverCopy's default time, so the default server copy counts as the
    // newer one.
    const ProjectActionItem base = serverCopy("{}", "2026-06-01T09:00:00Z");
    QCborMap row = base.toRowWithIdentity();
    const QCborMap extra = mergeJson(changes).toMap();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        row.insert(it.key(), it.value());
    }
    // With a stored base time and no stored hashes, fromJson leaves baseFieldHashes unset instead
    // of capturing a baseline from the edited values. That is how withBaseline = false produces an
    // edit without a baseline.
    row.insert(QStringLiteral("_base_updated_at"), base.updatedAt.toIsoText());
    if (withBaseline) {
        QCborMap hashes;
        // The dereference relies on the base row carrying no stored baseline, which makes fromJson
        // capture one from the row itself. The hashes describe the values before the overlay, and
        // the merge needs that to see what the user changed.
        for (auto it = base.baseFieldHashes->constBegin(); it != base.baseFieldHashes->constEnd(); ++it) {
            hashes.insert(it.key(), it.value());
        }
        row.insert(QStringLiteral("_base_field_hashes"), hashes);
    }
    return ProjectActionItem::fromJson(row);
}

// Canonical text sorts object keys and keeps 0 apart from 0.0, so the expected strings below must
// list their keys in sorted order.
QString columnOf(const ProjectActionItem &item, const char *column) {
    return QString::fromUtf8(canonicalJson(item.toDatabaseJson().value(QString::fromLatin1(column))));
}

// Q_OBJECT inside a source file needs the .moc include at the end of the file, or the test slots
// have no meta-object code.
class TestActionMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rebasesColumnByColumn_data() {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server status survives local title")
            << QByteArray(R"({"status":"Closed"})") << QByteArray(R"({"title":"Pour"})") << true << "status"
            << R"("Closed")";
        QTest::newRow("local title survives server status")
            << QByteArray(R"({"status":"Closed"})") << QByteArray(R"({"title":"Pour"})") << true << "title"
            << R"("Pour")";
        QTest::newRow("both changed status: local wins")
            << QByteArray(R"({"status":"Closed"})") << QByteArray(R"({"status":"In review"})") << true << "status"
            << R"("In review")";
        // The server's order comes first and local additions follow: A, B, Y from the server, then
        // X.
        QTest::newRow("added on both sides") << QByteArray(R"({"photo_urls":["A","B","Y"]})")
                                             << QByteArray(R"({"photo_urls":["A","B","X"]})") << true << "photo_urls"
                                             << R"(["A","B","Y","X"])";
        // A is in the base and gone locally, so it is a local removal. Y is not in the base, so
        // its absence from the local list means nothing and it stays.
        QTest::newRow("local removal kept") << QByteArray(R"({"photo_urls":["A","B","Y"]})")
                                            << QByteArray(R"({"photo_urls":["B"]})") << true << "photo_urls"
                                            << R"(["B","Y"])";
        // The local list did change, by gaining X, so it is merged item by item. B is still in it
        // and returns although the server dropped it.
        QTest::newRow("server removal undone by kept item")
            << QByteArray(R"({"photo_urls":["A"]})") << QByteArray(R"({"photo_urls":["A","B","X"]})") << true
            << "photo_urls"
            << R"(["A","B","X"])";
        // Local reordering is ignored: A and B keep the server's order, and the doubled X is added
        // once.
        QTest::newRow("duplicates taken once")
            << QByteArray(R"({"photo_urls":["A","B"]})") << QByteArray(R"({"photo_urls":["B","X","X","A"]})") << true
            << "photo_urls"
            << R"(["A","B","X"])";
        QTest::newRow("tags added on both sides")
            << QByteArray(R"({"tags":["t1","t2"]})") << QByteArray(R"({"tags":["t1","t3"]})") << true << "tags"
            << R"(["t1","t2","t3"])";
        // Emptying the list removes just what the base held, t1. The server's new t2 survives.
        QTest::newRow("local tag removal kept")
            << QByteArray(R"({"tags":["t1","t2"]})") << QByteArray(R"({"tags":[]})") << true << "tags"
            << R"(["t2"])";
        // Without hashes the merge can't tell an edit from a stale value. The client status and
        // reference then come from the server, while the title is still taken from the local copy.
        QTest::newRow("no baseline: client status stays server's")
            << QByteArray(R"({"client_status":"Signed off"})") << QByteArray(R"({"client_status":"Rejected"})") << false
            << "client_status"
            << R"("Signed off")";
        QTest::newRow("no baseline: reference stays server's")
            << QByteArray("{}") << QByteArray(R"({"reference":"ACT-999"})") << false << "reference"
            << R"("ACT-001")";
        QTest::newRow("no baseline: title carried")
            << QByteArray("{}") << QByteArray(R"({"title":"Local"})") << false << "title"
            << R"("Local")";
        // The local real zero has to survive as an edit. Were it treated as equal to an integer
        // zero, the text would be 0.
        QTest::newRow("integer and real differ")
            << QByteArray("{}") << QByteArray(R"({"cost_impact":0.0})") << true << "cost_impact"
            << "0.0";
        // Journal entries other than the meta one are not removed by a local deletion, unlike
        // photos and tags: the server's entry stays.
        QTest::newRow("deleted plain entry comes back")
            << QByteArray("{}")
            << QByteArray(R"({"client_journal":[{"type":"snag-meta","trade":"Roofer","note":"old"}]})") << true
            << "client_journal"
            << R"([{"comment":"seen","type":"client"},{"note":"old","trade":"Roofer","type":"snag-meta"}])";
        // Entries are compared by content, so a different key order does not make a second copy.
        // The result follows the server's order: seen, then new.
        QTest::newRow("equal entry taken once")
            << QByteArray(
                   R"({"client_journal":[{"type":"client","comment":"seen"},{"type":"client","comment":"new"},{"type":"snag-meta","trade":"Roofer","note":"old"}]})")
            << QByteArray(
                   R"({"client_journal":[{"comment":"new","type":"client"},{"type":"client","comment":"seen"},{"type":"snag-meta","trade":"Roofer","note":"old"}]})")
            << true << "client_journal"
            << R"([{"comment":"seen","type":"client"},{"comment":"new","type":"client"},{"note":"old","trade":"Roofer","type":"snag-meta"}])";
        // Keys are merged one by one against the base of Roofer and old. Trade is unchanged
        // locally, so Plasterer wins; note was removed locally, so it goes although the server
        // edited it; extra is new and is added.
        QTest::newRow("meta keys merged")
            << QByteArray(
                   R"({"client_journal":[{"type":"client","comment":"seen"},{"type":"snag-meta","trade":"Plasterer","note":"server"}]})")
            << QByteArray(
                   R"({"client_journal":[{"type":"client","comment":"seen"},{"type":"snag-meta","trade":"Roofer","extra":1}]})")
            << true << "client_journal"
            << R"([{"comment":"seen","type":"client"},{"extra":1,"trade":"Plasterer","type":"snag-meta"}])";
        // The server dropped trade and the local side dropped the whole entry, which removes note.
        // With just the type left, the entry is not written.
        QTest::newRow("meta entry left without keys disappears")
            << QByteArray(
                   R"({"client_journal":[{"type":"client","comment":"seen"},{"type":"snag-meta","note":"old"}]})")
            << QByteArray(R"({"client_journal":[{"type":"client","comment":"seen"}]})") << true << "client_journal"
            << R"([{"comment":"seen","type":"client"}])";
    }
    void rebasesColumnByColumn() {
        QFETCH(QByteArray, server);
        QFETCH(QByteArray, local);
        QFETCH(bool, baseline);
        QFETCH(QString, column);
        const ProjectActionItem latest = serverCopy(server.constData());
        const ProjectActionItem merged = rebaseActionChanges(latest, localEdit(local.constData(), baseline));
        QTEST(columnOf(merged, column.toLatin1().constData()), "expected");
        // The merged record now counts as an edit of the latest copy: base time and hashes both
        // move on, so a later rebase does not measure from the old base again.
        QCOMPARE(merged.baseTime(), latest.updatedAt);
        QCOMPARE(*merged.baseFieldHashes, captureActionBaseline(latest.toDatabaseJson()));
    }

    void noLocalChangeGivesTheServerCopyAndRebasingIsStable() {
        // The server replaced A and B with Z. The local list still equals the base, so it is no
        // edit, and A and B must not be brought back.
        const ProjectActionItem latest = serverCopy(R"({"status":"Closed","photo_urls":["Z"]})");
        const ProjectActionItem merged = rebaseActionChanges(latest, localEdit("{}"));
        QVERIFY(sameActionContent(latest, merged));
        QCOMPARE(merged.baseUpdatedAt->utcMicroseconds(), latest.updatedAt.utcMicroseconds());
        QVERIFY(!merged.clientSubmissionReviewedAt);

        const ProjectActionItem edited = rebaseActionChanges(latest, localEdit(R"({"title":"Mine"})"));
        // A second rebase onto the same copy has to change nothing, or repeated syncing would keep
        // altering the record.
        QVERIFY(sameActionContent(rebaseActionChanges(latest, edited), edited));
    }

    void contentIgnoresIdentityButNotNumberKinds() {
        // The two records differ in journal key order, updated_at, id and baseline, none of which
        // counts as content.
        ProjectActionItem a = serverCopy(R"({"client_journal":[{"type":"client","a":1,"b":2}],"cost_impact":100})");
        ProjectActionItem b = serverCopy(R"({"client_journal":[{"b":2,"a":1,"type":"client"}],"cost_impact":100})",
                                         "2027-01-01T00:00:00Z");
        b.id = QStringLiteral("other");
        b.baseFieldHashes.reset();
        QVERIFY(sameActionContent(a, b));
        // Same amount, other number kind: 100 against 100.0 must count as a change.
        b.costImpact = QCborValue(100.0);
        QVERIFY(!sameActionContent(a, b));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestActionMerge)
#include "test_action_merge.moc"
