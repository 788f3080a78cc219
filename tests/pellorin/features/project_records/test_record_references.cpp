// Record references: the next reference of a category, and which siblings are renumbered after a
// delete and how.

#include "model/records/domain/record_references.h"
#include "record_fixtures.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace referencestest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// Each id is the lower-cased reference, so RFI-003 gets the id rfi-003, which
// renumberingAfterDelete looks for in the write. Records with equal or blank references therefore
// share one id.
QList<ProjectActionItem> referencedRecords(const QString &category, const QStringList &references) {
    QList<ProjectActionItem> records;
    for (const QString &reference : references) {
        records.append(record(reference.toLower(), category, reference));
    }
    return records;
}

QStringList referencesOf(const QList<ProjectActionItem> &records) {
    QStringList references;
    for (const ProjectActionItem &item : records) {
        references << item.displayReference();
    }
    return references;
}

// Assigning tags and clientJournal replaces whatever the record held before. The list date is the
// same for each call, so two snags built here differ in their list by the title alone.
ProjectActionItem inSnagList(ProjectActionItem item, const QString &list) {
    item.tags = {QStringLiteral("snag-list")};
    item.clientJournal = {entry({{"type", "snag-meta"}, {"list_title", list}, {"list_date", "2026-03-05"}})};
    return item;
}

// Qt Test runs a slot once per row of the slot with the same name plus _data, and calls the others
// once. The slots build their own records and share no state, so their order does not matter.
class TestRecordReferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected numbers are one above the larger of two values: how many records count toward
    // the prefix, and the highest number among references of the exact form prefix, dash, digits.
    void nextReferences_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // Three records count although the highest SS number is 2, so the next is 4. Without
        // SSD-001 it would be SS-003.
        QTest::newRow("SSD counts toward SS")
            << "Site survey" << QStringList{"SS-001", "SS-002", "SSD-001"} << "SS-004";
        QTest::newRow("first") << "RFI" << QStringList{} << "RFI-001";
        // A delete left RFI-003 unrenumbered: the count says 3 but RFI-003 is taken.
        QTest::newRow("gap after delete") << "RFI" << QStringList{"RFI-001", "RFI-003"} << "RFI-004";
        // One record would give VAR-002 by count, but the number 10 is higher, so the next is 11.
        QTest::newRow("highest beyond count") << "Variation" << QStringList{"VAR-010"} << "VAR-011";
        // Neither text raises the highest number, or SG-050x would lead to SG-051. Both records
        // still count, which gives 2 + 1 = 3.
        QTest::newRow("only exact form raises") << "Snag" << QStringList{"SG-1b", "SG-050x"} << "SG-003";
        QTest::newRow("blank references are ACT") << "Action" << QStringList{"", ""} << "ACT-003";
        // A category without a prefix of its own falls back to ACT. The one record has an RFI
        // reference and does not count toward ACT, so the series starts at 1.
        QTest::newRow("unknown category") << "Widget" << QStringList{"RFI-001"} << "ACT-001";
    }
    void nextReferences() {
        QFETCH(QString, category);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QList<ProjectActionItem> records = referencedRecords(category, existing);
        QCOMPARE(nextReference(records, category), expected);
    }

    // Three digits are a minimum width, not a limit: after 999 the number grows to four digits and
    // is neither cut nor wrapped.
    void nextReferencePastNineNinetyNine() {
        QList<ProjectActionItem> records;
        for (int i = 1; i <= 999; ++i) {
            // The arguments after i are field width, base and fill character, so 7 becomes RFI-007
            // and 999 stays as it is.
            records.append(record(QString::number(i), "RFI", QStringLiteral("RFI-%1").arg(i, 3, 10, QLatin1Char('0'))));
        }
        QCOMPARE(nextReference(records, QStringLiteral("RFI")), QStringLiteral("RFI-1000"));
    }

    // The number may stand anywhere in the text, so "Item 12b" gives 12, looser than the exact
    // form nextReference asks for. A text without digits gives 999999 instead of zero or an error.
    void referenceNumbers_data() {
        QTest::addColumn<QString>("reference");
        // The values streamed into a row must have exactly the column's type, which is why the
        // rows wrap their numbers in qint64.
        QTest::addColumn<qint64>("number");
        QTest::newRow("embedded") << "Item 12b" << qint64(12);
        QTest::newRow("none") << "TBC" << qint64(999999);
        QTest::newRow("blank") << "" << qint64(999999);
        QTest::newRow("padded") << "RFI-007" << qint64(7);
    }
    void referenceNumbers() {
        QFETCH(QString, reference);
        QFETCH(qint64, number);
        QCOMPARE(actionReferenceNumber(record("x", "RFI", reference)), number);
    }

    // Walks through the delete of RFI-002. RFI-001 and RFI-003 remain and take positions 1 and 2;
    // the first already fits and gives no write, the second becomes RFI-002.
    void renumberingAfterDelete() {
        const QList<ProjectActionItem> rfis = referencedRecords("RFI", {"RFI-001", "RFI-002", "RFI-003"});
        // The action record is there to show that a record of another category does not end up
        // among the siblings.
        const QList<ProjectActionItem> all = rfis + QList<ProjectActionItem>{record("act", "Action", "ACT-002")};
        const QList<ProjectActionItem> siblings = renumberableSiblingsAfterDelete(all, rfis[1]);
        // The extra parentheses are needed because the preprocessor would take the commas inside
        // the braces as separators of macro arguments.
        QCOMPARE(referencesOf(siblings), (QStringList{"RFI-001", "RFI-003"}));
        QVERIFY(!hasIssuedClientRecord(siblings));
        const Instant now = at(QStringLiteral("2026-02-01T10:00:00Z"));
        const QList<ProjectActionItem> writes = renumberedActionItems(siblings, now);
        // The size is compared first because a failed QCOMPARE leaves the function, so writes[0]
        // is not read from an empty list.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes[0].id, QStringLiteral("rfi-003"));
        QCOMPARE(writes[0].displayReference(), QStringLiteral("RFI-002"));
        QCOMPARE(writes[0].updatedAt, now);
        // The write keeps the time its edit started from, for the revision check.
        QCOMPARE(writes[0].baseTime(), rfis[2].updatedAt);
    }

    // Each row sets one sign of client contact and leaves the other two alone, which shows that
    // any one of them is enough to mark the record as issued.
    void issuedSiblingStopsRenumbering_data() {
        QTest::addColumn<ProjectActionItem>("sibling");
        ProjectActionItem approved = record("rfi-003", "RFI", "RFI-003");
        approved.clientStatus = QStringLiteral("Approved");
        QTest::newRow("client status") << approved;
        ProjectActionItem linked = withJournal(record("rfi-003", "RFI", "RFI-003"),
                                               {entry({{"type", "contractor"}, {"status", "Client link issued"}})});
        QTest::newRow("link issued") << linked;
        ProjectActionItem answered = record("rfi-003", "RFI", "RFI-003");
        answered.clientResponder = QStringLiteral("Acme");
        QTest::newRow("responder") << answered;
    }
    void issuedSiblingStopsRenumbering() {
        QFETCH(ProjectActionItem, sibling);
        const QList<ProjectActionItem> remaining{record("rfi-001", "RFI", "RFI-001"), sibling};
        // One issued record marks the whole list, even though RFI-001 carries no such sign.
        QVERIFY(hasIssuedClientRecord(remaining));
        // Nothing is renumbered, and the next RFI does not repeat RFI-003.
        QCOMPARE(nextReference(remaining, QStringLiteral("RFI")), QStringLiteral("RFI-004"));
    }

    // Only a journal entry's exact words tell that a link went out or the client signed off.
    void journalStatusIssues_data() {
        // The text is compared whole after trimming and ignoring case: " client LINK issued "
        // passes, while "Client link issued twice" fails for its extra word.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("issued");
        QTest::newRow("client link, other case and spaces") << " client LINK issued " << true;
        QTest::newRow("signed off") << "Signed Off" << true;
        QTest::newRow("trade link") << "Trade link issued" << false;
        QTest::newRow("longer text holding client") << "Client link issued twice" << false;
        // The same word does count as issued when it stands in clientStatus, as the previous test
        // shows; in a journal entry's status it does not.
        QTest::newRow("client answer other than sign-off") << "Approved" << false;
    }
    void journalStatusIssues() {
        QFETCH(QString, status);
        QFETCH(bool, issued);
        const ProjectActionItem sibling =
            withJournal(record("rfi-003", "RFI", "RFI-003"), {entry({{"type", "contractor"}, {"status", status}})});
        QCOMPARE(hasIssuedClientRecord({record("rfi-001", "RFI", "RFI-001"), sibling}), issued);
    }

    // What counts as a sibling depends on the kind of record: actions and drawings have none,
    // snags go by their list and surveys by their report.
    void siblingsByKind() {
        const ProjectActionItem action = record("a1", "Action", "ACT-001");
        const QList<ProjectActionItem> all{action, record("a2", "Action", "ACT-002"),
                                           record("d", "Snag drawing", "DRG-001"),
                                           record("d2", "Project drawing", "DRG-002")};
        // ACT-002 has the same category as the deleted action, yet the result is empty, so actions
        // keep their numbers after a delete.
        QVERIFY(renumberableSiblingsAfterDelete(all, action).isEmpty());
        QVERIFY(renumberableSiblingsAfterDelete(all, all[2]).isEmpty());

        // List titles are compared loosely: "Level 1" and "level-1!" are one list. Deleting s3
        // therefore leaves s1 and s4 as siblings, and s2 on Level 2 stays out.
        const QList<ProjectActionItem> snags{inSnagList(record("s1", "Snag", "SG-001"), "Level 1"),
                                             inSnagList(record("s2", "Snag", "SG-002"), "Level 2"),
                                             inSnagList(record("s3", "Snag", "SG-003"), "Level 1"),
                                             inSnagList(record("s4", "Snag", "SG-004"), "level-1!")};
        QCOMPARE(referencesOf(renumberableSiblingsAfterDelete(snags, snags[2])), (QStringList{"SG-001", "SG-004"}));

        // surveyB is a copy, so it shares everything but id and reference with surveyA and belongs
        // to the same report, here one without a title. The title "Roof" puts the third survey in
        // another report.
        ProjectActionItem surveyA = withTags(record("v1", "Site survey", "SS-001"), {"site-survey"});
        ProjectActionItem surveyB = surveyA;
        surveyB.id = QStringLiteral("v2");
        surveyB.reference = QStringLiteral("SS-002");
        ProjectActionItem otherReport =
            withJournal(surveyA, {entry({{"type", "site-survey-meta"}, {"report_title", "Roof"}})});
        otherReport.id = QStringLiteral("v3");
        QCOMPARE(referencesOf(renumberableSiblingsAfterDelete({surveyA, surveyB, otherReport}, surveyA)),
                 QStringList{"SS-002"});
    }

    void actionRecordsKeepTheirPlace() {
        // A record without a prefix of its own keeps its reference but uses up its position.
        const QList<ProjectActionItem> list{inSnagList(record("s1", "Snag", "SG-004"), "L"),
                                            inSnagList(record("odd", "Defect", "ACT-5"), "L"),
                                            inSnagList(record("s3", "Snag", "SG-009"), "L")};
        // Positions run 1, 2, 3 over the list: SG-004 becomes SG-001, ACT-5 takes position 2
        // without a write, and SG-009 becomes SG-003, not SG-002.
        const QList<ProjectActionItem> writes = renumberedActionItems(list, Instant::now());
        QCOMPARE(referencesOf(writes), (QStringList{"SG-001", "SG-003"}));
    }

    // "Site note" gets ACT just like the unknown category in nextReferences. "Snag drawing" gets
    // DRG although its name begins with a category that has the prefix SG.
    void prefixesAndOwners() {
        QCOMPARE(prefixForCategory(QStringLiteral("Site note")), QStringLiteral("ACT"));
        QCOMPARE(prefixForCategory(QStringLiteral("Snag drawing")), QStringLiteral("DRG"));
        QCOMPARE(ownerTypeFor(QStringLiteral("Client decision")), QStringLiteral("Client"));
        QCOMPARE(ownerTypeFor(QStringLiteral("Delay risk")), QStringLiteral("TBC / under review"));
        QCOMPARE(ownerTypeFor(QStringLiteral("Action")), QStringLiteral("Contractor"));
    }
};

} // namespace referencestest

using referencestest::TestRecordReferences;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordReferences)
#include "test_record_references.moc"
