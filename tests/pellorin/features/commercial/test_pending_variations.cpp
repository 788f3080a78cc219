// Which project records the statement offers as pending variations, and the line a record becomes.

#include "features/commercial/domain/pending_variations.h"

#include <QCborMap>

#include "test_registry.h"

// ProjectActionItem is used as a test column in pendingList_data, which needs it known to the
// meta-type system. The declaration must come before that use and outside any namespace.
Q_DECLARE_METATYPE(pellorin::ProjectActionItem)

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// Every record gets the same raised date, 2 March 2026. Two tests lean on it: the ordering test,
// where it is the earlier date, and the line test, which expects it as 02/03/26.
ProjectActionItem pvRecord(const QString &id, const QString &category, const std::optional<QString> &reference,
                           const QString &title) {
    ProjectActionItem record;
    record.id = id;
    record.category = category;
    record.reference = reference;
    record.title = title;
    record.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    return record;
}

// Sets just the fields by which a record can be matched to a line already on the statement: item,
// B/Q reference, description and source record.
CommercialLine pvLine(const QString &item, const QString &bqRef, const QString &description,
                      const QString &source = {}) {
    CommercialLine line = CommercialLine::blank(item);
    line.bqRef = bqRef;
    line.description = description;
    line.sourceActionId = source;
    return line;
}

} // namespace

class TestPendingVariations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A record counts as a variation by its category or, failing that, by its reference, and a
    // removal tag overrules both. Case and outer spaces in the category make no difference.
    void variationRecords_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("variation");
        QTest::newRow("category with spaces around") << " Variation "
                                                     << "" << QStringList() << true;
        QTest::newRow("commercial, any case") << "COMMERCIAL"
                                              << "C-1" << QStringList() << true;
        // The category alone would not qualify. The VAR reference does, while the next case, with
        // an RFI reference, stays out.
        QTest::newRow("RFI with a variation reference") << "RFI"
                                                        << "VAR-012" << QStringList() << true;
        QTest::newRow("RFI with its own reference") << "RFI"
                                                    << "RFI-003" << QStringList() << false;
        // Category and reference both say variation here, so only the tag can keep the record out.
        QTest::newRow("removed in the site app") << "Variation"
                                                 << "VAR-1" << QStringList{"qs-removed-variation"} << false;
        QTest::newRow("an action") << "Action"
                                   << "" << QStringList() << false;
    }
    void variationRecords() {
        QFETCH(QString, category);
        QFETCH(QString, reference);
        QFETCH(QStringList, tags);
        QFETCH(bool, variation);
        ProjectActionItem record = pvRecord("r", category, reference, "Door");
        record.tags = tags;
        QCOMPARE(commercial::isVariationAction(record), variation);
    }

    // Each record is held against the two lines built in pendingList. The records that should drop
    // out are made to fail for one reason at a time, with a title or reference that matches
    // nothing else, so a broken rule shows up under its own name.
    void pendingList_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<bool>("pending");
        QTest::newRow("unmatched") << pvRecord("a", "Variation", "VAR-1", "New window") << true;
        QTest::newRow("reference is a line's item, any case")
            << pvRecord("a", "Variation", "var-7", "New window") << false;
        // Both sides are trimmed and compared without case: " BQ-9 " meets the line's "bq-9".
        QTest::newRow("reference is a line's B/Q reference")
            << pvRecord("a", "Variation", " BQ-9 ", "New window") << false;
        // A record without a reference is treated as if it had "ACT", and the second line in
        // pendingList has "act" as its B/Q reference for this case alone.
        QTest::newRow("no reference reads ACT, matched by act")
            << pvRecord("a", "Variation", std::nullopt, "New window") << false;
        // Runs of spaces are folded to one and case is ignored, so "Extra  Door   Frame" equals
        // "extra door frame".
        QTest::newRow("title with runs of spaces matches the description")
            << pvRecord("a", "Variation", "VAR-2", "Extra  Door   Frame") << false;
        // The match is on the record's own id, which the first line holds as its source. Neither
        // VAR-2 nor the title is on a line.
        QTest::newRow("source of a line") << pvRecord("source-1", "Variation", "VAR-2", "New window") << false;
        ProjectActionItem linked = pvRecord("a", "Variation", "VAR-2", "New window");
        linked.linkedCommercialReference = QStringLiteral("Variation item 4");
        QTest::newRow("linked to a commercial reference") << linked << false;
        // Copied from the linked record so that the link text is the only difference between the
        // two cases.
        ProjectActionItem blankLink = linked;
        blankLink.linkedCommercialReference = QStringLiteral("  ");
        QTest::newRow("a blank link counts as none") << blankLink << true;
        ProjectActionItem closed = pvRecord("a", "Variation", "VAR-2", "New window");
        closed.status = QStringLiteral("Closed");
        QTest::newRow("closed") << closed << false;
        QTest::newRow("not a variation") << pvRecord("a", "RFI", "RFI-3", "New window") << false;
    }
    void pendingList() {
        QFETCH(ProjectActionItem, record);
        QFETCH(bool, pending);
        const QList<CommercialLine> lines{pvLine("VAR-7", "bq-9", "extra door frame", "source-1"),
                                          pvLine("2", "act", "")};
        // One record goes in, so the size of the result says whether it was kept.
        QCOMPARE(commercial::pendingVariationActions({record}, lines).size(), pending ? 1 : 0);
    }

    // The records are passed newest first and there are no lines to match, so the result can be in
    // the right order only if it is sorted by the raised date.
    void pendingListIsOldestFirst() {
        ProjectActionItem later = pvRecord("later", "Variation", "VAR-2", "B");
        later.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC));
        ProjectActionItem earlier = pvRecord("earlier", "Variation", "VAR-1", "A");
        QStringList ids;
        for (const ProjectActionItem &record : commercial::pendingVariationActions({later, earlier}, {})) {
            ids << record.id;
        }
        QCOMPARE(ids, QStringList({"earlier", "later"}));
    }

    // The cost's sign decides which column it lands in, and the client's answer decides the status
    // of the line. The expected list is in the order in which lineFromRecord gathers the fields.
    void lineFromRecord_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<QStringList>("expected"); // rate, omit, add, status, client status, EOT asked
        // A cost of -1250 is an omission: rate and omit both read 1250.00 without the sign, and
        // add stays blank. The client's "agreed" is turned into Approved for both statuses, and
        // zero days claimed leaves the EOT field blank instead of showing 0.
        QTest::newRow("omission, agreed by the client")
            << -1250.0 << "Open"
            << "agreed" << qint64(0) << QStringList{"1250.00", "1250.00", "", "Approved", "Approved", ""};
        // A cost of zero gives blank money fields, not 0.00, while the three days claimed still
        // come across.
        QTest::newRow("no cost, open") << 0.0 << "Open"
                                       << "" << qint64(3) << QStringList{"", "", "", "Pending", "Pending", "3"};
        // The two statuses part here: the line goes to Client review while the client status keeps
        // the client's own answer.
        QTest::newRow("addition, clarification asked")
            << 800.0 << "Open"
            << "Needs clarification" << qint64(1)
            << QStringList{"800.00", "", "800.00", "Client review", "Needs clarification", "1"};
    }
    void lineFromRecord() {
        QFETCH(double, cost);
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(qint64, claimed);
        QFETCH(QStringList, expected);
        ProjectActionItem record = pvRecord("rec-1", "Variation", "VAR-3", "Extra door");
        // The record holds its cost as a CBOR value, so the figure is wrapped before it is set.
        record.costImpact = QCborValue(cost);
        record.status = status;
        record.clientStatus = clientStatus;
        record.delayDaysClaimed = claimed;
        const CommercialLine line = commercial::commercialLineFromAction(record, QStringLiteral("4"));
        QCOMPARE(QStringList({line.rate, line.omit, line.add, line.status, line.clientStatus, line.eotRequestedDays}),
                 expected);
        // With a quantity of one item the rate is the whole value of the line, which is why rate
        // and amount agree in the cases above.
        QCOMPARE(line.quantity, QStringLiteral("1"));
        QCOMPARE(line.unit, QStringLiteral("item"));
    }

    // Follows the fields that tell where a line came from. The inputs are untidy on purpose of the
    // checks below: outer spaces, a placeholder company, two statement tags and journal entries
    // with parts left out.
    void lineFromRecordCarriesWhoWhenAndTheJournal() {
        ProjectActionItem record = pvRecord("rec-9", "Variation", std::nullopt, "Extra door");
        record.ownerName = QStringLiteral(" Sam ");
        // "none" counts as no company, so the owner type takes its place and the line reads "Sam /
        // Subcontractor".
        record.ownerCompany = QStringLiteral("none");
        record.ownerType = QStringLiteral("Subcontractor");
        record.evidenceNote = QStringLiteral("  photos attached ");
        // Two statement tags are present and the first one decides, so the line goes to capex.
        record.tags = {QStringLiteral("site"), QStringLiteral("financial-statement:capex"),
                       QStringLiteral("financial-statement:opex")};
        QCborMap contractor;
        // The type is trimmed and compared without case before it is turned into a role.
        contractor.insert(QStringLiteral("type"), QStringLiteral(" Contractor "));
        contractor.insert(QStringLiteral("status"), QStringLiteral("Contractor comment"));
        contractor.insert(QStringLiteral("comment"), QStringLiteral("Priced"));
        contractor.insert(QStringLiteral("created_at"), QStringLiteral("2026-03-03T10:00:00Z"));
        QCborMap client;
        // A type other than contractor, here "site", ends up with the client role.
        client.insert(QStringLiteral("type"), QStringLiteral("site"));
        client.insert(QStringLiteral("responder"), QStringLiteral("Client QS"));
        record.clientJournal = {contractor, client};
        const CommercialLine line = commercial::commercialLineFromAction(record, QStringLiteral("1"));
        // The item number is the one passed by the caller. The missing reference affects only the
        // B/Q reference, which reads "ACT".
        QCOMPARE(line.item, QStringLiteral("1"));
        QCOMPARE(line.requestedBy, QStringLiteral("Sam / Subcontractor"));
        QCOMPARE(line.requestedDate, QStringLiteral("02/03/26"));
        QCOMPARE(line.bqRef, QStringLiteral("ACT"));
        QCOMPARE(line.sourceActionId, QStringLiteral("rec-9"));
        QCOMPARE(line.comments, QStringLiteral("photos attached"));
        QCOMPARE(line.financialStatementId, QStringLiteral("capex"));
        QCOMPARE(line.communicationJournal.size(), 2);
        QCOMPARE(line.communicationJournal[0].role, QStringLiteral("contractor"));
        QCOMPARE(line.communicationJournal[0].comment, QStringLiteral("Priced"));
        QCOMPARE(line.communicationJournal[0].createdAt, QStringLiteral("2026-03-03T10:00:00Z"));
        QCOMPARE(line.communicationJournal[1].role, QStringLiteral("client"));
        QCOMPARE(line.communicationJournal[1].responder, QStringLiteral("Client QS"));
        // The second entry has no status at all, and that must come through as an empty text
        // without the entry being dropped.
        QCOMPARE(line.communicationJournal[1].status, QString());
    }

    // Names the person who answers: the surveyor if there is one, then the manager, then the job
    // title. Names are trimmed first, so one made of spaces is passed over.
    void notRequiredResponder_data() {
        QTest::addColumn<QString>("surveyor");
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("responder");
        QTest::newRow("the quantity surveyor") << " Quinn "
                                               << "Max"
                                               << "Quinn";
        QTest::newRow("a blank surveyor: the manager") << "  "
                                                       << " Max "
                                                       << "Max";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Quantity Surveyor";
    }
    void notRequiredResponder() {
        QFETCH(QString, surveyor);
        QFETCH(QString, manager);
        QFETCH(QString, responder);
        QCOMPARE(commercial::notRequiredResponder(surveyor, manager), responder);
    }

    // Marking a record as not required closes it and writes the answer in two places, the client
    // fields and a new journal entry. Both are checked, since each could be changed without the
    // other.
    void notRequiredRecordIsClosedWithTheAnswer() {
        ProjectActionItem record = pvRecord("rec-1", "Variation", "VAR-1", "Extra door");
        // The record already carries the not-required tag and has "site" twice. Tags are expected
        // once each, in the order they first appear, with the statement tag kept.
        record.tags = {QStringLiteral("site"), QStringLiteral("qs-not-required"), QStringLiteral("site"),
                       QStringLiteral("financial-statement:a")};
        QCborMap earlier;
        earlier.insert(QStringLiteral("type"), QStringLiteral("contractor"));
        // An earlier entry is put in so the test can tell adding to the journal from replacing it:
        // two entries are expected, with the answer last.
        record.clientJournal = {earlier};
        const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(12, 30), Qt::UTC));
        const ProjectActionItem closed =
            commercial::notRequiredRecord(record, QStringLiteral("Covered by VAR-2"), QStringLiteral("Quinn"), now);
        // Checks the record's own idea of being closed as well as the status text, since the
        // pending list leaves closed records out.
        QVERIFY(closed.isClosed());
        QCOMPARE(closed.status, QStringLiteral("Closed"));
        QCOMPARE(closed.clientStatus, QStringLiteral("Not required"));
        QCOMPARE(closed.clientComment, std::optional<QString>(QStringLiteral("Covered by VAR-2")));
        QCOMPARE(closed.clientResponder, std::optional<QString>(QStringLiteral("Quinn")));
        QCOMPARE(closed.tags, QStringList({"site", "qs-not-required", "financial-statement:a"}));
        QCOMPARE(closed.clientJournal.size(), 2);
        const QCborMap added = closed.clientJournal.last();
        QCOMPARE(added.value(QStringLiteral("type")).toString(), QStringLiteral("client"));
        QCOMPARE(added.value(QStringLiteral("status")).toString(), QStringLiteral("Not required"));
        QCOMPARE(added.value(QStringLiteral("comment")).toString(), QStringLiteral("Covered by VAR-2"));
        QCOMPARE(added.value(QStringLiteral("responder")).toString(), QStringLiteral("Quinn"));
        QCOMPARE(added.value(QStringLiteral("created_at")).toString(), now.toIsoUtc());
        QCOMPARE(closed.title, record.title); // the rest unchanged
    }
};

PELLORIN_TEST_MAIN(TestPendingVariations)
#include "test_pending_variations.moc"
