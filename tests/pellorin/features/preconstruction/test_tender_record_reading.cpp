// How a stored tender row becomes the record the pipeline holds: status and bid gate texts, the
// effective return date, the reopened-for-revision progress, the award programme choice, the
// workflow map, the estimator check against the workspace, copies and replacement in the held list.

#include "features/preconstruction/domain/tender_record.h"

#include "test_registry.h"

#include <QJsonArray>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// A fixed clock keeps the date fallback repeatable. 20 March 2026 falls nine days before London's
// clocks go forward, so a date counted 28 days on from here crosses that change.
const QDateTime readingNow(QDate(2026, 3, 20), QTime(9, 15));

// Builds the JSON row a case reads: an id, then the case's own fields. Insert replaces an existing
// key, so a case could also override the id.
QJsonObject tenderRow(const QJsonObject &extra) {
    // fallbacksFromTheLead expects this exact id inside the record's opportunityId, so the two
    // must change together.
    QJsonObject row{{"id", "4b8f0000-0000-4000-8000-000000000001"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The record the page holds for a stored row, read as the register read gives it.
TenderRecord held(const QJsonObject &row, const QDateTime &now = readingNow) {
    // Reading takes two steps: the JSON becomes a typed register row, then the row becomes a
    // record. The time is passed in rather than taken from the system clock, and it decides the
    // return date when the row gives none.
    return TenderRecord::fromRegisterRow(TenderRegisterRow::fromRow(row), now);
}

// Qt Test runs a slot once per row of the _data slot that shares its name, so a pair must be
// renamed together. Enum values travel through the columns as int and are cast on both sides of
// the comparison.
class TestTenderRecordReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other slots. The expected values are built as local times, so cases with UTC
    // input hold only in a fixed zone; tzset makes the C library pick up the changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void statusTexts_data() {
        // The column holds a QJsonValue rather than a string so that a JSON null can be a case
        // too.
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("status");
        QTest::newRow("withdrawn is lost") << QJsonValue("withdrawn") << int(TenderWorkStatus::lost);
        QTest::newRow("lost") << QJsonValue("lost") << int(TenderWorkStatus::lost);
        // Text that matches no status is not an error: it falls back to approvedToContact, as a
        // null does in the next row.
        QTest::newRow("unknown text") << QJsonValue("on_hold") << int(TenderWorkStatus::approvedToContact);
        QTest::newRow("none") << QJsonValue() << int(TenderWorkStatus::approvedToContact);
        QTest::newRow("internal review") << QJsonValue("internal_review") << int(TenderWorkStatus::internalReview);
        // Saving this status loses information: the text written for decisionRequired reads back
        // as approvedToContact. The stored text is taken from the writing function, so the case
        // covers the round trip rather than one spelling.
        QTest::newRow("decision required saved reads back as approved")
            << QJsonValue(tenderStatusDatabaseValue(TenderWorkStatus::decisionRequired))
            << int(TenderWorkStatus::approvedToContact);
    }
    void statusTexts() {
        QFETCH(QJsonValue, stored);
        QFETCH(int, status);
        const auto tender = held(tenderRow({{"status", stored}}), readingNow);
        QCOMPARE(int(tender.status), status);
    }

    // The decision depends on up to three fields together: a "bid" text counts for an external
    // tender when an approver is named, while the tender's own origin lifts that condition.
    void bidGate_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<int>("decision");
        // An approver of two spaces counts as none, so the stored "bid" is not believed and the
        // gate reads as not requested.
        QTest::newRow("external bid without approver is not requested")
            << QJsonObject{{"origin", "external"}, {"bid_gate_status", "bid"}, {"approver_name", "  "}}
            << int(BidGateDecision::notRequested);
        QTest::newRow("external bid with approver")
            << QJsonObject{{"origin", "external"}, {"bid_gate_status", "bid"}, {"approver_name", "R. Hale"}}
            << int(BidGateDecision::bid);
        QTest::newRow("own tender's bid needs no approver")
            << QJsonObject{{"origin", "pellorin"}, {"bid_gate_status", "bid"}} << int(BidGateDecision::bid);
        QTest::newRow("awaiting") << QJsonObject{{"bid_gate_status", "awaiting_approval"}}
                                  << int(BidGateDecision::awaitingApproval);
        // Unrecognised gate text falls back to notRequested, so it can't pass for a decision.
        QTest::newRow("unknown") << QJsonObject{{"bid_gate_status", "maybe"}} << int(BidGateDecision::notRequested);
    }
    void bidGate() {
        QFETCH(QJsonObject, row);
        QFETCH(int, decision);
        QCOMPARE(int(held(tenderRow(row), readingNow).bidDecision), decision);
    }

    // R = tender_return_at, L = the lead's tender_date.
    void effectiveReturnDate_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QDateTime>("expected");
        const QJsonObject lead{{"tender_date", "2026-03-12"}};
        // R and the submission both fall on 10 March, and L is 12 March, so L wins. L has no time
        // of day and becomes local midnight.
        QTest::newRow("submitted on R's day, L another day: L")
            << QJsonObject{{"status", "submitted"},
                           {"tender_return_at", "2026-03-10T12:00:00Z"},
                           {"submitted_at", "2026-03-10T09:30:00Z"},
                           {"intelligence_opportunities", lead}}
            << QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        // The embedded lead may arrive as an object or as a list holding it; both shapes must give
        // the same date.
        QTest::newRow("won, embedded lead as a list") << QJsonObject{{"status", "won"},
                                                                     {"tender_return_at", "2026-03-10T12:00:00Z"},
                                                                     {"submitted_at", "2026-03-10T09:30:00Z"},
                                                                     {"intelligence_opportunities", QJsonArray{lead}}}
                                                      << QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        // The dates are those of the first case and the status alone differs, so R stays. In March
        // before the change London is on GMT, so 12:00Z is also 12:00 local.
        QTest::newRow("being prepared keeps R") << QJsonObject{{"status", "estimating"},
                                                               {"tender_return_at", "2026-03-10T12:00:00Z"},
                                                               {"submitted_at", "2026-03-10T09:30:00Z"},
                                                               {"intelligence_opportunities", lead}}
                                                << QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        // Submitted on 9 March against an R of 10 March: the days differ, so L is ignored even
        // though the status is submitted.
        QTest::newRow("submitted another day keeps R") << QJsonObject{{"status", "submitted"},
                                                                      {"tender_return_at", "2026-03-10T12:00:00Z"},
                                                                      {"submitted_at", "2026-03-09T09:30:00Z"},
                                                                      {"intelligence_opportunities", lead}}
                                                       << QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        // July is on summer time, one hour ahead of UTC, so 11:00Z must read as 12:00 local.
        QTest::newRow("R read to local time (summer)")
            << QJsonObject{{"tender_return_at", "2026-07-01T11:00:00Z"}} << QDateTime(QDate(2026, 7, 1), QTime(12, 0));
        QTest::newRow("no R: L") << QJsonObject{{"intelligence_opportunities", lead}}
                                 << QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        // Unreadable text counts as no date. From 20 March 09:15, 28 calendar days give 17 April
        // 09:15; adding 28 times 24 hours would give 10:15, because the clocks go forward in
        // between.
        QTest::newRow("none: 28 calendar days later at the same clock time, across the spring change")
            << QJsonObject{{"tender_return_at", "not a date"}} << QDateTime(QDate(2026, 4, 17), QTime(9, 15));
    }
    void effectiveReturnDate() {
        QFETCH(QJsonObject, row);
        QFETCH(QDateTime, expected);
        QCOMPARE(held(tenderRow(row), readingNow).returnDate, expected);
    }

    // Two unrelated readings share these rows to save cases: progress depends on the status and
    // follow-up text, the choice on award_programme_source alone.
    void progressAndChoices_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("choice");
        // The follow-up text is recognised with more words after "Reopened for revision", and 0.25
        // is lifted to 0.9.
        QTest::newRow("reopened while estimating is raised")
            << QJsonObject{{"status", "estimating"},
                           {"progress", 0.25},
                           {"follow_up_status", "Reopened for revision: client comments"},
                           {"award_programme_source", "blank"}}
            << 0.9 << QStringLiteral("Start blank");
        // The same follow-up has no effect once the tender is submitted, so 0.25 stays.
        QTest::newRow("reopened but submitted keeps its progress")
            << QJsonObject{{"status", "submitted"},
                           {"progress", 0.25},
                           {"follow_up_status", "Reopened for revision"},
                           {"award_programme_source", "duplicate"}}
            << 0.25 << QStringLiteral("Duplicate previous project");
        // 0.9 is a floor, not a fixed value: 0.95 is already above it and must not be lowered.
        QTest::newRow("reopened above 0.9 kept") << QJsonObject{{"status", "internal_review"},
                                                                {"progress", 0.95},
                                                                {"follow_up_status", "Reopened for revision"},
                                                                {"award_programme_source", "import"}}
                                                 << 0.95 << QStringLiteral("Import programme");
        // An ordinary follow-up leaves progress alone, and the unrecognised source "template"
        // falls back to the tender programme.
        QTest::newRow("other follow-up, unknown source") << QJsonObject{{"status", "estimating"},
                                                                        {"progress", 0.25},
                                                                        {"follow_up_status", "Client called"},
                                                                        {"award_programme_source", "template"}}
                                                         << 0.25 << QStringLiteral("Use tender programme");
    }
    void progressAndChoices() {
        QFETCH(QJsonObject, row);
        QFETCH(double, progress);
        QFETCH(QString, choice);
        const auto tender = held(tenderRow(row), readingNow);
        // QCOMPARE on doubles allows a tiny relative difference, so 0.9 and 0.95 need not match
        // bit for bit.
        QCOMPARE(tender.progress, progress);
        QCOMPARE(tender.projectProgrammeChoice, choice);
    }

    void fallbacksFromTheLead() {
        // With nothing but an id in the row, the record gets its placeholder texts, and an
        // opportunityId made from "external-" and the tender's id.
        const auto bare = held(tenderRow({}), readingNow);
        QCOMPARE(bare.opportunityId, QStringLiteral("external-4b8f0000-0000-4000-8000-000000000001"));
        QCOMPARE(bare.name, QStringLiteral("Untitled tender"));
        QCOMPARE(bare.client, QStringLiteral("Client not recorded"));
        QCOMPARE(bare.tenderValue, 0.0);
        QCOMPARE(bare.masterProgrammeStatus, QStringLiteral("excluded"));
        QVERIFY(!bare.marginVisible);

        const QJsonObject lead{{"canonical_name", "Quay Offices"}, {"estimated_value", 640000},
                               {"address", "1 Quay St"},           {"sector", "Commercial"},
                               {"region", "North West"},           {"expected_start", "2026-09-01"}};
        // The name is a single space, which counts as missing, so the lead's canonical_name is
        // used. The value, address, sector, region and start date are absent from the row and come
        // from the lead as well.
        const auto fromLead = held(tenderRow({{"tender_name", " "},
                                              {"intelligence_opportunities", lead},
                                              {"margin_visible", true},
                                              {"tender_margin", 7.5},
                                              {"master_programme_probability", 62.6},
                                              {"won_project_id", "p1"}}),
                                   readingNow);
        QCOMPARE(fromLead.name, QStringLiteral("Quay Offices"));
        QCOMPARE(fromLead.tenderValue, 640000.0);
        QCOMPARE(fromLead.siteAddress, QStringLiteral("1 Quay St"));
        QCOMPARE(fromLead.workstream, QStringLiteral("Commercial"));
        QCOMPARE(fromLead.region, QStringLiteral("North West"));
        QCOMPARE(fromLead.proposedStartDate, QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
        QVERIFY(fromLead.marginVisible);
        QCOMPARE(fromLead.tenderMargin, 7.5);
        // The stored 62.6 is rounded to the nearest whole percent; cutting off the fraction would
        // give 62.
        QCOMPARE(fromLead.masterProgrammeProbability, 63);
        // A stored won_project_id is enough to mark the planned project as created, although this
        // row has no status.
        QVERIFY(fromLead.plannedProjectCreated);
        // A tender can belong to the tenders section and yet count as neither being tendered nor
        // submitted, so the section can't be worked out from those two checks.
        QCOMPARE(sectionForTender(fromLead), PreconstructionSection::tenders);
        QVERIFY(!isTenderingRecord(fromLead));
        QVERIFY(!isSubmittedRecord(fromLead));
    }

    void workflowMap_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QStringList>("entries");
        // A value of the wrong JSON type gives an empty map instead of failing the whole read.
        QTest::newRow("a list is not a map") << QJsonValue(QJsonArray{"isv"}) << QStringList{};
        QTest::newRow("a number is not a map") << QJsonValue(3) << QStringList{};
        // Numbers become text (3 gives "3") and a null keeps its key with an empty value. A key of
        // blanks alone is dropped. The expected entries are in ascending key order, the order in
        // which the loop must meet them.
        QTest::newRow("blank key dropped, values as text")
            << QJsonValue(QJsonObject{{" ", "x"}, {"step:isv:status", "na"}, {"count", 3}, {"empty", QJsonValue()}})
            << QStringList{"count=3", "empty=", "step:isv:status=na"};
    }
    void workflowMap() {
        QFETCH(QJsonValue, stored);
        QFETCH(QStringList, entries);
        const auto map = held(tenderRow({{"workflow_exceptions", stored}})).workflowExceptions;
        QStringList read;
        for (auto it = map.begin(); it != map.end(); ++it)
            read << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(read, entries);
    }

    // A module is not required if its bare key is present, even with an empty value, or if its
    // step status is "na". An "open" status or no entry at all leaves it required.
    void moduleNotRequired() {
        TenderRecord tender;
        tender.workflowExceptions = {{"isv", ""}, {"step:programme:status", "na"}, {"step:team:status", "open"}};
        QVERIFY(tender.moduleNotRequired("isv"));
        QVERIFY(tender.moduleNotRequired("programme"));
        QVERIFY(!tender.moduleNotRequired("team"));
        QVERIFY(!tender.moduleNotRequired("labour_model"));
    }

    // The check tries the member id from the workflow map first, then the stored name, and clears
    // the estimator if neither leads to an active one.
    void estimatorCheck_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("estimator");
        QTest::newRow("stored name of no active estimator is cleared")
            << QJsonObject{{"lead_estimator_name", "Old Name"}} << QString();
        QTest::newRow("stored active estimator kept")
            << QJsonObject{{"lead_estimator_name", "Dana Reid"}} << QStringLiteral("Dana Reid");
        // m-1 is in the active map, so its name replaces the outdated stored one.
        QTest::newRow("member id of an active estimator names them")
            << QJsonObject{{"lead_estimator_name", "Old Name"},
                           {"workflow_exceptions", QJsonObject{{"lead_estimator_member_id", "m-1"}}}}
            << QStringLiteral("Dana Reid");
        // m-9 is not in the active map, so the stored name is checked instead; that is not active
        // either, and the result is empty.
        QTest::newRow("member id of someone else falls back to the name check")
            << QJsonObject{{"lead_estimator_name", "Old Name"},
                           {"workflow_exceptions", QJsonObject{{"lead_estimator_member_id", "m-9"}}}}
            << QString();
    }
    void estimatorCheck() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, estimator);
        const QMap<QString, QString> active{{"m-1", "Dana Reid"}};
        const auto tender = withCheckedEstimator(held(tenderRow(row), readingNow), active);
        // A cleared estimator is compared as an empty string, which is how the rows express it.
        QCOMPARE(tender.estimator.value_or(QString()), estimator);
    }

    void copiesAndReplacement() {
        TenderRecord tender;
        tender.id = "t-1";
        tender.estimator = "Dana Reid";
        tender.proposedStartDate = QDateTime(QDate(2026, 9, 1), QTime(0, 0));
        // Both a new value and its clear flag are set, to fix which wins: the flag does, so the
        // copy has no start date or estimator. Fields without a change, such as the id, carry
        // over.
        TenderChanges changes;
        changes.proposedStartDate = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
        changes.clearProposedStartDate = true;
        changes.estimator = QStringLiteral("Sam Cole");
        changes.clearEstimator = true;
        changes.status = TenderWorkStatus::estimating;
        const auto copy = copyWith(tender, changes);
        QVERIFY(!copy.proposedStartDate);
        QVERIFY(!copy.estimator);
        QCOMPARE(copy.status, TenderWorkStatus::estimating);
        QCOMPARE(copy.id, tender.id);

        TenderRecord other;
        other.id = "t-2";
        // This local list hides the held() helper for the rest of the method.
        const QList<TenderRecord> held{tender, other};
        // The replacement is matched by id and keeps its place in the list. The extra parentheses
        // stop the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(replaceTender(held, copy), (QList<TenderRecord>{copy, other}));
        TenderRecord unknown = copy;
        unknown.id = "t-9";
        // A tender whose id is not in the list is not appended; the list comes back unchanged.
        QCOMPARE(replaceTender(held, unknown), held);
    }

    void databaseDateUsesTheValuesOwnFields() {
        QCOMPARE(databaseDate(QDateTime(QDate(2026, 3, 29), QTime(0, 30))), QStringLiteral("2026-03-29"));
        // Years below 1000 are padded to four digits, so 812 gives "0812" and the text keeps its
        // fixed width.
        QCOMPARE(databaseDate(QDateTime(QDate(812, 1, 2), QTime(0, 0))), QStringLiteral("0812-01-02"));
    }
};

} // namespace

// The moc include has to follow, because a Q_OBJECT class declared in a .cpp file needs its
// generated code compiled in that same file.
PELLORIN_TEST_MAIN(TestTenderRecordReading)
#include "test_tender_record_reading.moc"
