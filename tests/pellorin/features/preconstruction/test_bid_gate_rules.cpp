// The bid / no-bid gate as rules: what the "Bid / no-bid" step opens, when the director may support
// the bid and the notes a response is written with, what a recorded response does to the tender's
// status and progress; the decision pack's pre-filled text, its stored text and key order, its copy
// list and summary, and the tolerant reading of a stored pack.

#include "features/preconstruction/domain/bid_decision_pack.h"
#include "features/preconstruction/domain/bid_gate.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <QJsonDocument>

#include <ctime>

// Test columns travel through QVariant, so an enum used in addColumn and QFETCH has to be a
// declared metatype. The macro specialises a Qt template and must stand at global scope, which is
// why the names are written out in full here.
Q_DECLARE_METATYPE(pellorin::preconstruction::BidApprovalRoute)
Q_DECLARE_METATYPE(pellorin::preconstruction::BidPackRecommendation)

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace bidgaterules {

// Estimator, programme, labour model, margin and proposed dates are left unset on purpose of the
// "nothing recorded" row and draftDays(), which both expect text about what is missing. The return
// date has no zone, so it is local time.
TenderRecord gateTender() {
    TenderRecord tender;
    tender.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
    tender.name = QStringLiteral("Quay offices");
    tender.client = QStringLiteral("Harbour Estates");
    tender.tenderValue = 1250000;
    tender.returnDate = QDateTime(QDate(2026, 11, 20), QTime(12, 0));
    return tender;
}

} // namespace bidgaterules
} // namespace

using namespace bidgaterules;

// Qt Test runs each private slot as a case, and one with a partner of the same name ending in
// _data once per row of that partner. The names and types given to QFETCH must match the addColumn
// calls, or the case aborts.
class TestBidGateRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first case. Dates built without a zone are read on the local clock, so the
    // zone is fixed here, and tzset makes the C library take up the new value. The October clock
    // change row needs a zone that changes on 25 October 2026.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // An objection leads back to the director's review, just as a pending request does, so a
    // No-bid does not close the gate. Only a recorded bid gives the already approved route.
    void routing_data() {
        QTest::addColumn<BidGateDecision>("gate");
        QTest::addColumn<BidApprovalRoute>("route");
        QTest::newRow("not asked") << BidGateDecision::notRequested << BidApprovalRoute::issuePack;
        QTest::newRow("awaiting") << BidGateDecision::awaitingApproval << BidApprovalRoute::directorReview;
        QTest::newRow("objection") << BidGateDecision::noBid << BidApprovalRoute::directorReview;
        QTest::newRow("approved") << BidGateDecision::bid << BidApprovalRoute::alreadyApproved;
    }
    void routing() {
        QFETCH(BidGateDecision, gate);
        QFETCH(BidApprovalRoute, route);
        QCOMPARE(bidApprovalRoute(gate), route);
    }

    // The rows hold both sides of the threshold: two of five stays shut and three of five opens,
    // while a list of two needs both. Zero of zero stays shut, so comparing ticked with questions
    // for equality would not be enough.
    void support_data() {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none of five") << 0 << 5 << false;
        QTest::newRow("two of five") << 2 << 5 << false;
        QTest::newRow("three of five") << 3 << 5 << true;
        QTest::newRow("one of two") << 1 << 2 << false;
        QTest::newRow("both of two") << 2 << 2 << true;
        QTest::newRow("no questions") << 0 << 0 << false;
    }
    void support() {
        QFETCH(int, ticked);
        QFETCH(int, questions);
        QFETCH(bool, enabled);
        QCOMPARE(bidSupportEnabled(ticked, questions), enabled);
        // The label is checked on the disabled rows too, so the count shows whether or not support
        // is open: "Support bid · 0/0 checks" for an empty list.
        QCOMPARE(bidSupportText(ticked, questions),
                 QStringLiteral("Support bid · %1/%2 checks").arg(ticked).arg(questions));
    }

    // The expected text reads q[0] to q[4], so it relies on exactly five default questions. A
    // shorter list would be read out of range, and a longer one would leave lines out of the
    // expected checklist.
    void responseNotes_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("composed");
        const QStringList q = defaultBidGateQuestions();
        // Only the first question is passed as ticked in responseNotes(), hence one [Yes] and four
        // [Not confirmed], in question order and with no line break at the end.
        const QString checklist = QStringLiteral("Checklist reviewed:\n[Yes] ") + q[0] + "\n[Not confirmed] " + q[1] +
                                  "\n[Not confirmed] " + q[2] + "\n[Not confirmed] " + q[3] + "\n[Not confirmed] " +
                                  q[4];
        // Notes made only of spaces count as none, so the text opens with the checklist heading
        // and not with a blank line.
        QTest::newRow("empty notes start with the checklist") << "   " << checklist;
        QTest::newRow("notes first, trimmed") << " Subject to scope "
                                              << "Subject to scope\n" + checklist;
    }
    void responseNotes() {
        QFETCH(QString, notes);
        QFETCH(QString, composed);
        const QStringList questions = defaultBidGateQuestions();
        // The ticked questions are handed over by their text and not by position, so two questions
        // with the same wording could not be ticked apart.
        QCOMPARE(bidResponseNotes(notes, questions, {questions.first()}), composed);
    }

    // A repeated title keeps its first place: the second "A" is dropped and "C" follows "B".
    void templateTitlesOnce() { QCOMPARE(questionsFromTemplate({"A", "B", "A", "C"}), (QStringList{"A", "B", "C"})); }

    // A bid keeps the status (a tender still at the decision is approved to contact) with at least
    // 0.05 progress; a No-bid goes back to the decision with none.
    void response_data() {
        QTest::addColumn<TenderWorkStatus>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<BidGateDecision>("decision");
        QTest::addColumn<TenderWorkStatus>("newStatus");
        QTest::addColumn<double>("newProgress");
        // The status on the record and the text in the update's columns are checked apart because
        // they can differ, as the "no bid" row shows.
        QTest::addColumn<QString>("storedStatus");
        // Progress 0.0 lies under the floor and is raised to 0.05; in the next row 0.25 is above
        // it and stays.
        QTest::newRow("bid at the decision") << TenderWorkStatus::decisionRequired << 0.0 << BidGateDecision::bid
                                             << TenderWorkStatus::approvedToContact << 0.05 << "approved_to_contact";
        QTest::newRow("bid while estimating") << TenderWorkStatus::estimating << 0.25 << BidGateDecision::bid
                                              << TenderWorkStatus::estimating << 0.25 << "estimating";
        // The record goes back to decisionRequired while the column gets "approved_to_contact",
        // the same text as for a bid at the decision. The status column alone therefore cannot
        // tell these two outcomes apart; the bid decision has to be read with it.
        QTest::newRow("no bid") << TenderWorkStatus::estimating << 0.25 << BidGateDecision::noBid
                                << TenderWorkStatus::decisionRequired << 0.0 << "approved_to_contact";
    }
    void response() {
        QFETCH(TenderWorkStatus, status);
        QFETCH(double, progress);
        QFETCH(BidGateDecision, decision);
        QFETCH(TenderWorkStatus, newStatus);
        QFETCH(double, newProgress);
        QFETCH(QString, storedStatus);
        TenderRecord tender = gateTender();
        tender.status = status;
        tender.progress = progress;
        // Starting from awaitingApproval, which no row expects as its result, means the decision
        // check below passes only if the update really set it.
        tender.bidDecision = BidGateDecision::awaitingApproval;
        const QDateTime at(QDate(2026, 11, 3), QTime(9, 30), Qt::UTC);
        const TenderUpdate update = bidResponseUpdate(tender, BidGateResponse{decision, QStringLiteral("Go")}, at);
        QCOMPARE(update.tender.status, newStatus);
        QCOMPARE(update.tender.progress, newProgress);
        QCOMPARE(update.tender.bidDecision, decision);
        QCOMPARE(update.columns.value("status").toString(), storedStatus);
        QCOMPARE(update.eventType, QStringLiteral("bid_decision_recorded"));
        QCOMPARE(update.summary, bidGateLabel(decision) + QStringLiteral(" recorded. Go"));
        // The response is kept as JSON text under one key of the workflow exceptions. Comparing
        // the whole string fixes the key order, the absence of spaces and the UTC time with six
        // fractional digits.
        QCOMPARE(update.tender.workflowExceptions.value("bid_director_response"),
                 QStringLiteral("{\"decision\":\"") + bidGateDatabaseValue(decision) +
                     QStringLiteral("\",\"notes\":\"Go\",\"recorded_at\":\"2026-11-03T09:30:00.000000Z\"}"));
    }

    // The pre-filled sections follow what the tender holds.
    void draftGaps_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("risks");
        QTest::addColumn<QString>("delivery");
        // Each missing item adds its own sentence to the risks, and the tender return closes the
        // text. With everything recorded, one joint sentence replaces them.
        QTest::newRow("nothing recorded")
            << false
            << "System review: The opportunity is retained on the Pre-construction Master Programme, but proposed "
               "delivery dates are not yet confirmed. Lead estimator is not allocated. Tender programme is not yet "
               "prepared. Operational labour model is not yet prepared. Proposed margin is not recorded. Tender "
               "return is 20 Nov 2026 · 12:00."
            << "Pre-construction programme dates and operational capacity impact remain to be confirmed. The project "
               "will move to the main Master Programme only if secured.";
        QTest::newRow("all recorded")
            << true
            << "System review: The opportunity is retained on the Pre-construction Master Programme from 1 Mar 2027 "
               "to 30 Nov 2027. Estimator, programme, labour model and proposed margin are recorded; director review "
               "of contract, scope and delivery risk remains required. Tender return is 20 Nov 2026 · 12:00."
            << "Pre-construction capacity is shown from 1 Mar 2027 to 30 Nov 2027. The project will move to the main "
               "Master Programme only if secured.";
    }
    void draftGaps() {
        QFETCH(bool, complete);
        QFETCH(QString, risks);
        QFETCH(QString, delivery);
        TenderRecord tender = gateTender();
        // All gaps are filled together, so the rows cover the two ends and no mixture of recorded
        // and missing items.
        if (complete) {
            tender.estimator = QStringLiteral("Eli Estimator");
            tender.programmePrepared = true;
            tender.labourModelPrepared = true;
            // Shown with one decimal, so 12.34 reads as 12.3% both in the commercial position and
            // in proposedMarginText().
            tender.tenderMargin = 12.34;
            tender.proposedStartDate = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
            tender.proposedHandoverDate = QDateTime(QDate(2027, 11, 30), QTime(0, 0));
        }
        const BidPackDraft draft = bidPackDraft(tender, QDateTime(QDate(2026, 11, 3), QTime(9, 30)));
        QCOMPARE(draft.keyRisks, risks);
        QCOMPARE(draft.deliveryCapacity, delivery);
        // 1,250,000 is 1.25 million and reads as £1.3m. Without a margin the sentence ends after
        // the value instead of naming a margin of zero.
        QCOMPARE(draft.commercialPosition,
                 complete ? QStringLiteral("Current tender value £1.3m with a proposed margin of 12.3%.")
                          : QStringLiteral("Current tender value £1.3m."));
        // The estimator's name pre-fills who prepared the pack; with no estimator it stays empty.
        QCOMPARE(draft.preparedBy, complete ? QStringLiteral("Eli Estimator") : QString());
        QCOMPARE(proposedMarginText(tender.tenderMargin),
                 complete ? QStringLiteral("12.3%") : QStringLiteral("Not yet confirmed"));
    }

    // Whole days on the local calendar and clock, across the October clock change too.
    void draftDays_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("returnAt");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("one day") << QDateTime(QDate(2026, 11, 3), QTime(9, 0))
                                 << QDateTime(QDate(2026, 11, 4), QTime(9, 0))
                                 << "1 calendar day remain until the tender return.";
        // Two hours past the return is still less than a whole day, so the count is 0 and the "has
        // passed" sentence is not used yet. Rounding down to minus one would break this row.
        QTest::newRow("less than a day past")
            << QDateTime(QDate(2026, 11, 3), QTime(11, 0)) << QDateTime(QDate(2026, 11, 3), QTime(9, 0))
            << "0 calendar days remain until the tender return.";
        // Twenty-five hours past makes one whole day, which is where the wording changes.
        QTest::newRow("a day past") << QDateTime(QDate(2026, 11, 4), QTime(10, 0))
                                    << QDateTime(QDate(2026, 11, 3), QTime(9, 0))
                                    << "The recorded tender return date has passed and must be reviewed.";
        // The clock goes back on 25 October, so 49 hours pass between these two noons, yet the
        // calendar count is 2.
        QTest::newRow("across the clock change")
            << QDateTime(QDate(2026, 10, 24), QTime(12, 0)) << QDateTime(QDate(2026, 10, 26), QTime(12, 0))
            << "2 calendar days remain until the tender return.";
    }
    void draftDays() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, returnAt);
        QFETCH(QString, sentence);
        TenderRecord tender = gateTender();
        tender.returnDate = returnAt;
        const QString text = bidPackDraft(tender, now).tenderingCapacity;
        QCOMPARE(text, QStringLiteral("System review: No lead estimator is currently allocated. ") + sentence +
                           QStringLiteral(" Outstanding tender deliverables and internal review time must be "
                                          "confirmed before approval."));
    }

    // Copies as issued: the approver never, each user once at their first place with the last name;
    // the summary names them only when there are any.
    void copiesAndSummary() {
        BidDecisionPack pack;
        pack.approver = QStringLiteral("Dee Director");
        pack.approverUserId = QStringLiteral("u-dee");
        QCOMPARE(bidNoticeSummary(pack), QStringLiteral("Formal Bid/No-Bid decision pack issued to Dee Director."));
        // Traced through: u-dee is the approver and drops out by user id, although the name
        // differs from "Dee Director". The second u-cy adds no entry but renames the first, giving
        // Cy Copy, then Al.
        pack.ccRecipients = {{"u-cy", "Cy"}, {"u-dee", "Dee"}, {"u-al", "Al"}, {"u-cy", "Cy Copy"}};
        QCOMPARE(issuedCopies(pack), (QList<BidPackRecipient>{{"u-cy", "Cy Copy"}, {"u-al", "Al"}}));
        // The names come from the reduced list and not from ccRecipients as entered, so the
        // summary agrees with issuedCopies().
        QCOMPARE(bidNoticeSummary(pack),
                 QStringLiteral("Formal Bid/No-Bid decision pack issued to Dee Director and copied to Cy Copy, Al."));
    }

    // The stored text keeps the pack's key order; the tender's copy leaves the margin null; reading
    // it back gives the pack again.
    void storedTextRoundTrip() {
        TenderRecord tender = gateTender();
        tender.tenderMargin = 12.5;
        BidDecisionPack pack;
        pack.approver = QStringLiteral("Dee Director");
        pack.approverUserId = QStringLiteral("u-dee");
        pack.ccRecipients = {{"u-cy", "Cy Copy"}};
        pack.preparedBy = QStringLiteral("Eli");
        pack.recommendation = BidPackRecommendation::noBid;
        pack.executiveSummary = QStringLiteral("Summary");
        pack.keyRisks = QStringLiteral("Risks");
        // The pack holds its issue time as local time, while the stored text below gives it in
        // UTC.
        pack.issuedAt = QDateTime(QDate(2026, 11, 3), QTime(9, 30), Qt::UTC).toLocalTime();
        const QJsonObject object = bidDecisionPackObject(pack, tender);
        const QString text = bidDecisionPackText(object);
        // QJsonObject keeps its keys sorted, which would put "approver" before "version". The
        // order expected here therefore has to come from bidDecisionPackText(), and only a check
        // on the raw text can notice its loss.
        QVERIFY2(text.startsWith(QStringLiteral("{\"version\":1,\"issued_at\":\"2026-11-03T09:30:00.000000Z\","
                                                "\"approver\":\"Dee Director\",\"approver_user_id\":\"u-dee\","
                                                "\"cc_recipients\":[{\"user_id\":\"u-cy\",\"name\":\"Cy Copy\"}],"
                                                "\"prepared_by\":\"Eli\",\"recommendation\":\"noBid\","
                                                "\"executive_summary\":\"Summary\",")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\"project_snapshot\":{\"tender_name\":\"Quay offices\",\"client\":")));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), object);
        // The pack has no margin set; the figure in the snapshot comes from the tender passed
        // alongside it.
        QCOMPARE(object.value("project_snapshot").toObject().value("proposed_margin").toDouble(), 12.5);
        const QString kept = bidDecisionPackWorkflowText(object);
        const QJsonObject keptSnapshot =
            QJsonDocument::fromJson(kept.toUtf8()).object().value("project_snapshot").toObject();
        // The key must stay in the tender's copy with a null value, not vanish from it.
        QVERIFY(keptSnapshot.contains("proposed_margin") && keptSnapshot.value("proposed_margin").isNull());

        TenderRecord stored = tender;
        stored.workflowExceptions.insert(QStringLiteral("bid_decision_pack"), kept);
        // The second argument is the issue time used when the stored one is missing or unreadable.
        // Passing the current time here means the equality below holds only if the stored time is
        // used.
        const std::optional<BidDecisionPack> read = BidDecisionPack::fromTender(stored, QDateTime::currentDateTime());
        QVERIFY(read);
        QCOMPARE(*read, pack);
    }

    void readingStoredPacks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("read");
        QTest::addColumn<BidPackRecommendation>("recommendation");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<bool>("issuedNow");
        // Rows that are not read still need a value in every column; there R is only a filler,
        // because readingStoredPacks() returns before comparing it.
        const auto R = BidPackRecommendation::conditionalBid;
        // A null string means the key is never inserted, whereas the "blank" row inserts a value
        // made of spaces. Both must read as no pack.
        QTest::newRow("missing") << QString() << false << R << 0 << "" << false;
        QTest::newRow("blank") << "  " << false << R << 0 << "" << false;
        QTest::newRow("not JSON") << "{pack" << false << R << 0 << "" << false;
        QTest::newRow("not an object") << "[1]" << false << R << 0 << "" << false;
        // The underscore spelling is accepted beside the "noBid" that the writer produces. No
        // approver is stored, so the tender's own approver fills in.
        QTest::newRow("no_bid") << R"({"recommendation":"no_bid","issued_at":"2026-11-03T09:30:00Z"})" << true
                                << BidPackRecommendation::noBid << 0 << "Held Approver" << false;
        QTest::newRow("noBid") << R"({"recommendation":"noBid","approver":"Dee"})" << true
                               << BidPackRecommendation::noBid << 0 << "Dee" << true;
        // An issue time that cannot be parsed does not reject the pack; it falls back to the
        // current moment, as a missing one does.
        QTest::newRow("conditional_bid reads conditional")
            << R"({"recommendation":"conditional_bid","issued_at":"soon"})" << true << R << 0 << "Held Approver"
            << true;
        // Of three entries, the one without a user id and the bare number 3 are skipped, leaving
        // one copy. A bad entry does not cost the rest of the pack.
        QTest::newRow("bid, a copy without its user dropped")
            << R"({"recommendation":"bid","cc_recipients":[{"name":"No Id"},{"user_id":"u-1","name":"Al"},3]})" << true
            << BidPackRecommendation::bid << 1 << "Held Approver" << true;
    }
    void readingStoredPacks() {
        QFETCH(QString, stored);
        QFETCH(bool, read);
        QFETCH(BidPackRecommendation, recommendation);
        QFETCH(int, copies);
        QFETCH(QString, approver);
        QFETCH(bool, issuedNow);
        TenderRecord tender = gateTender();
        tender.approver = QStringLiteral("Held Approver");
        if (!stored.isNull())
            tender.workflowExceptions.insert(QStringLiteral("bid_decision_pack"), stored);
        // Differs from every issue time in the rows, so comparing issuedAt with it tells a
        // fallback from a stored time.
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 0));
        const std::optional<BidDecisionPack> pack = BidDecisionPack::fromTender(tender, now);
        QCOMPARE(pack.has_value(), read);
        if (!pack)
            return;
        QCOMPARE(pack->recommendation, recommendation);
        QCOMPARE(pack->ccRecipients.size(), copies);
        QCOMPARE(pack->approver, approver);
        QCOMPARE(pack->issuedAt == now, issuedNow);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it;
// without that its meta-object would be undefined at link time.
PELLORIN_TEST_MAIN(TestBidGateRules)
#include "test_bid_gate_rules.moc"
