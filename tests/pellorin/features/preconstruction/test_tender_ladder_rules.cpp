// A tender's steps after intake, as pure rules: one step up the status ladder (the no-bid
// objection first, then internal review's submission, then the bid gate), its exact columns and
// journal entry; the submission's reading of what was typed, its refusals and its columns; the
// return for revision, the client follow-up and the archive note.

#include "core/values/instant.h"
#include "features/preconstruction/domain/tender_workflow_steps.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <QJsonDocument>

#include <ctime>

// Feeds hand-built tender records and a fixed clock to the step rules and compares what they hand
// back, without a backend or a dialog. Most cases start from ladderTender, change a few fields,
// and check both halves of an accepted result: the JSON columns to be written and the tender copy
// that should agree with them. Rules that can refuse return a variant, so a case first settles
// which alternative it expects. Slots ending in _data fill the table for the slot of the same
// name. The declaration here lets AdvanceRoute be a column of such a table, and the macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(pellorin::preconstruction::AdvanceRoute)

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace tenderladderrules {

// Local time. Once initTestCase has set London, November has no offset from UTC, so 09:30 here
// appears as 09:30Z in the expected columns.
const QDateTime now(QDate(2026, 11, 3), QTime(9, 30));

// The common starting record. It sets no region, submission time or follow-up, so cases that need
// one add it themselves.
TenderRecord ladderTender(TenderWorkStatus status, BidGateDecision bid) {
    TenderRecord tender;
    tender.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
    tender.opportunityId = QStringLiteral("lead-1");
    tender.name = QStringLiteral("Quay offices");
    // The 0.4 is there for submissionDefaults, which must offer the whole number 1500000.
    tender.tenderValue = 1500000.4;
    tender.returnDate = QDateTime(QDate(2026, 11, 20), QTime(12, 0));
    tender.workstream = QStringLiteral("Fit-out");
    tender.tenderMargin = 6.4;
    tender.status = status;
    tender.bidDecision = bid;
    // None of the ladder's own steps writes 0.5, so finding it in a result means the held progress
    // was carried over.
    tender.progress = 0.5;
    return tender;
}

// QJsonObject keeps its keys sorted, so the text does not depend on the order in which a rule
// inserts columns, and expected literals must list keys alphabetically. A null column and an
// absent one give different text, which several cases rely on.
QString compact(const QJsonObject &columns) {
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

} // namespace tenderladderrules
} // namespace

using namespace tenderladderrules;

// Each slot builds its own records, so apart from initTestCase running first, no case depends on
// another.
class TestTenderLadderRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the zone because startOfDay and the local QDateTime values follow it. In a zone one
    // hour ahead of UTC, midnight on 10 November would be written as 2026-11-09T23:00Z and the
    // expected columns would not match.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        // Makes the C library read TZ again; changing the variable alone need not affect a zone
        // that is already loaded.
        tzset();
    }

    // The columns text is empty for each route that does not save, and advance() stops before
    // reading it.
    void advance_data() {
        QTest::addColumn<TenderWorkStatus>("status");
        QTest::addColumn<BidGateDecision>("bid");
        QTest::addColumn<AdvanceRoute>("route");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("message");
        using S = TenderWorkStatus;
        using B = BidGateDecision;
        using R = AdvanceRoute;
        // Ends in "before progressing", while the refusal for a submission ends in "before
        // submitting"; the two texts are checked separately.
        const QString noBid = QStringLiteral(
            "This pursuit has a director No-bid objection. Resolve or override the dispute before progressing.");
        // Both this status and approvedToContact go straight to tender_requested at 0.08, so
        // neither leads to the other.
        QTest::newRow("decision required")
            << S::decisionRequired << B::bid << R::save << R"({"progress":0.08,"status":"tender_requested"})"
            << "Quay offices moved to Tender requested.";
        // A bid still awaiting approval passes the gate; among these rows it is notRequested that
        // stops a received tender.
        QTest::newRow("approved to contact, awaiting approval")
            << S::approvedToContact << B::awaitingApproval << R::save
            << R"({"progress":0.08,"status":"tender_requested"})"
            << "Quay offices moved to Tender requested.";
        // The one step here with a third column: received_at takes the time passed in, written in
        // UTC with six decimals.
        QTest::newRow("requested stamps received")
            << S::tenderRequested << B::bid << R::save
            << R"({"progress":0.12,"received_at":"2026-11-03T09:30:00.000000Z","status":"received"})"
            << "Quay offices moved to Tender received.";
        QTest::newRow("received") << S::received << B::bid << R::save << R"({"progress":0.25,"status":"estimating"})"
                                  << "Quay offices moved to Estimating.";
        QTest::newRow("estimating") << S::estimating << B::awaitingApproval << R::save
                                    << R"({"progress":0.85,"status":"internal_review"})"
                                    << "Quay offices moved to Internal review.";
        // A won tender has no further step, yet the route is still save: status and progress are
        // written back as held, 0.5 from ladderTender.
        QTest::newRow("handed over keeps its status")
            << S::won << B::bid << R::save << R"({"progress":0.5,"status":"won"})"
            << "Quay offices moved to Won.";
        // With the same notRequested decision a received tender is sent for approval, so this row
        // fails if the gate is looked at before the internal review status.
        QTest::newRow("internal review submits before the gate")
            << S::internalReview << B::notRequested << R::submit << ""
            << "";
        // The counterpart of the "received" row above, where a bid decision moves the same status
        // on to estimating.
        QTest::newRow("gate not asked holds the status")
            << S::received << B::notRequested << R::requestBidApproval << ""
            << "";
        QTest::newRow("no bid refused") << S::estimating << B::noBid << R::refused << "" << noBid;
        // Shows that the objection outranks submission: the status alone would have given the
        // submit route.
        QTest::newRow("no bid refused at internal review")
            << S::internalReview << B::noBid << R::refused << "" << noBid;
    }
    // Route and message are compared for each row. What follows needs an update, which must be
    // there for the save route and absent for the others.
    void advance() {
        QFETCH(TenderWorkStatus, status);
        QFETCH(BidGateDecision, bid);
        QFETCH(AdvanceRoute, route);
        QFETCH(QString, columns);
        QFETCH(QString, message);
        const TenderRecord tender = ladderTender(status, bid);
        const TenderAdvance advance = advanceTender(tender, now);
        QCOMPARE(advance.route, route);
        QCOMPARE(advance.message, message);
        QCOMPARE(advance.update.has_value(), route == AdvanceRoute::save);
        if (!advance.update)
            return;
        // The whole object is compared, so an additional column fails the case as surely as a
        // wrong value.
        QCOMPARE(compact(advance.update->columns), columns);
        QCOMPARE(advance.update->eventType, QStringLiteral("workflow_stage_changed"));
        // The label comes from the updated copy, not the original tender. A rule that changed the
        // status column but left the copy behind would give a summary that does not match.
        const QString label = tenderStatusLabel(advance.update->tender.status);
        QCOMPARE(advance.update->summary, QStringLiteral("Tender moved to ") + label + QLatin1Char('.'));
        // Ties the copy to the written column; for a received tender both must read 0.25.
        QCOMPARE(advance.update->tender.progress, advance.update->columns.value("progress").toDouble());
        QCOMPARE(advance.update->tender.bidDecision, bid);
    }

    // The tender is at estimating in both checks, so the answer turns on the bid decision and not
    // on having reached internal review.
    void submissionRefusedWhileNoBid() {
        QVERIFY(!submissionRefusal(ladderTender(TenderWorkStatus::estimating, BidGateDecision::awaitingApproval)));
        QCOMPARE(submissionRefusal(ladderTender(TenderWorkStatus::estimating, BidGateDecision::noBid)),
                 QStringLiteral("This pursuit has a director No-bid objection. Resolve or override the dispute "
                                "before submitting."));
    }

    // An empty optional means the text could not be read as a percentage. The number is kept as
    // typed, so "50%" reads as 50 and not 0.5.
    void percentText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("plain") << "12.5" << std::optional<double>(12.5);
        // Blanks are allowed at both ends and between the number and its sign.
        QTest::newRow("percent with a blank") << " 12.5 % " << std::optional<double>(12.5);
        QTest::newRow("percent") << "50%" << std::optional<double>(50);
        // One sign is accepted after the number; a second one, or one in front, makes the text
        // unreadable.
        QTest::newRow("two percent signs") << "50%%" << std::optional<double>();
        QTest::newRow("percent first") << "%50" << std::optional<double>();
        QTest::newRow("empty") << "  " << std::optional<double>();
        QTest::newRow("text") << "about half" << std::optional<double>();
    }
    void percentText() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(readPercentText(text), expected);
    }

    // Checks what the dialog is filled with: first for a tender never submitted, then for one that
    // carries a submission time.
    void submissionDefaults() {
        TenderRecord tender = ladderTender(TenderWorkStatus::internalReview, BidGateDecision::bid);
        tender.tenderMargin = 12;
        // The namespace is spelled out because this slot has the same name and would otherwise
        // hide the free function.
        const SubmissionEntry fresh = preconstruction::submissionDefaults(tender, now);
        QCOMPARE(fresh.value, QStringLiteral("1500000"));
        QCOMPARE(fresh.margin, QStringLiteral("12.0"));
        QCOMPARE(fresh.region, QString());
        QCOMPARE(fresh.note, QStringLiteral("Tender submitted · awaiting client decision"));
        QCOMPARE(fresh.submittedAt, now);
        // The stored time, 1 November 09:30, wins over now, so submitting again does not move the
        // date by default.
        tender.submittedAt = now.addDays(-2);
        // Without a stored margin the field is empty text, not "0.0".
        tender.tenderMargin.reset();
        const SubmissionEntry again = preconstruction::submissionDefaults(tender, now);
        QCOMPARE(again.submittedAt, now.addDays(-2));
        QCOMPARE(again.margin, QString());
    }

    // An empty refusal marks a row that must be accepted. In refused rows storedValue and
    // storedMargin are fillers, since submission() returns before comparing them.
    void submission_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("storedValue");
        QTest::addColumn<std::optional<double>>("storedMargin");
        // One text covers an unusable value and a blank note alike.
        const QString invalid = QStringLiteral("Enter a valid submitted value and current status.");
        const QString future = QStringLiteral("The actual submission time cannot be in the future.");
        QTest::newRow("pounds and separators") << "£1,250,000"
                                               << "6.4"
                                               << "Submitted" << 0 << "" << 1250000.0 << std::optional<double>(6.4);
        QTest::newRow("margin with a percent sign")
            << "900000"
            << "12.5 %"
            << "Submitted" << 0 << "" << 900000.0 << std::optional<double>(12.5);
        // The default entry would have offered "6.4", so this row is a user clearing the field:
        // the submission is accepted and the margin is stored as null.
        QTest::newRow("emptied margin") << "900000"
                                        << ""
                                        << "Submitted" << 0 << "" << 900000.0 << std::optional<double>();
        // Together with the next row this brackets the tolerance for a clock running ahead: 30
        // seconds passes and 120 does not. The exact limit is not fixed here.
        QTest::newRow("thirty seconds ahead accepted")
            << "900000"
            << ""
            << "Submitted" << 30 << "" << 900000.0 << std::optional<double>();
        QTest::newRow("two minutes ahead refused") << "900000"
                                                   << ""
                                                   << "Submitted" << 120 << future << 0.0 << std::optional<double>();
        // The value must be above zero, so 0 is refused with the same text as -5.
        QTest::newRow("zero") << "0"
                              << ""
                              << "Submitted" << 0 << invalid << 0.0 << std::optional<double>();
        QTest::newRow("negative") << "-5"
                                  << ""
                                  << "Submitted" << 0 << invalid << 0.0 << std::optional<double>();
        QTest::newRow("text") << "a lot"
                              << ""
                              << "Submitted" << 0 << invalid << 0.0 << std::optional<double>();
        // The note counts as blank once trimmed; the value in this row is a good one, so the
        // refusal can come from the note alone.
        QTest::newRow("blank note") << "900000"
                                    << ""
                                    << "   " << 0 << invalid << 0.0 << std::optional<double>();
    }
    // Starts from the dialog's defaults and overwrites value, margin, note, region and time, as a
    // user would. The padded region shows that it is trimmed before storing.
    void submission() {
        QFETCH(QString, value);
        QFETCH(QString, margin);
        QFETCH(QString, note);
        QFETCH(int, secondsAhead);
        QFETCH(QString, refusal);
        QFETCH(double, storedValue);
        QFETCH(std::optional<double>, storedMargin);
        const TenderRecord tender = ladderTender(TenderWorkStatus::internalReview, BidGateDecision::bid);
        SubmissionEntry entry = preconstruction::submissionDefaults(tender, now);
        entry.value = value;
        entry.margin = margin;
        entry.note = note;
        entry.region = QStringLiteral("  North West ");
        entry.submittedAt = now.addSecs(secondsAhead);
        const std::variant<QString, TenderUpdate> result = submissionUpdate(tender, entry, now);
        if (!refusal.isEmpty()) {
            // std::get throws when the variant holds the other alternative, so an entry accepted
            // by mistake fails here too.
            QCOMPARE(std::get<QString>(result), refusal);
            return;
        }
        const TenderUpdate &update = std::get<TenderUpdate>(result);
        QCOMPARE(update.tender.tenderValue, storedValue);
        QCOMPARE(update.tender.tenderMargin, storedMargin);
        QCOMPARE(update.tender.status, TenderWorkStatus::submitted);
        QCOMPARE(update.tender.progress, 1.0);
        QCOMPARE(update.tender.region, std::optional<QString>(QStringLiteral("North West")));
        // This is the time typed in the entry, whereas the follow-up below takes now. In the
        // "thirty seconds ahead" row they differ: 09:30:30 against 09:30:00.
        QCOMPARE(update.tender.submittedAt, std::optional<QDateTime>(entry.submittedAt));
        QCOMPARE(update.tender.followUpStatus, std::optional<QString>(note));
        QCOMPARE(update.tender.lastFollowUpAt, std::optional<QDateTime>(now));
        // The margin key is present even when the margin was emptied, because a default QJsonValue
        // is null. The workstream is written too, with the value the tender already held.
        QJsonObject expected{{"tender_value", storedValue},
                             {"workstream", "Fit-out"},
                             {"region", "North West"},
                             {"status", "submitted"},
                             {"progress", 1},
                             {"submitted_at", formatUtcIso(entry.submittedAt.toUTC())},
                             {"follow_up_status", note},
                             {"last_follow_up_at", "2026-11-03T09:30:00.000000Z"},
                             {"tender_margin", storedMargin ? QJsonValue(*storedMargin) : QJsonValue()}};
        QCOMPARE(compact(update.columns), compact(expected));
        QCOMPARE(update.eventType, QStringLiteral("tender_submitted"));
        QCOMPARE(update.summary, note);
        // Takes the tender as it was before the update; the text names it and the new status.
        QCOMPARE(submittedMessage(tender), QStringLiteral("Quay offices marked as submitted and moved to Tender "
                                                          "Submitted."));
    }

    // A member who may not see the margin keeps it as stored: no column, the held value unchanged.
    void aHiddenMarginIsLeftAlone() {
        TenderRecord tender = ladderTender(TenderWorkStatus::internalReview, BidGateDecision::bid);
        tender.marginVisible = false;
        SubmissionEntry entry = preconstruction::submissionDefaults(tender, now);
        // Differs from the stored 6.4, so a rule that used the typed figure would be caught.
        entry.margin = QStringLiteral("20");
        const TenderUpdate update = std::get<TenderUpdate>(submissionUpdate(tender, entry, now));
        // The column has to be absent, not null: null is what an emptied margin writes, and it
        // would erase the stored figure.
        QVERIFY(!update.columns.contains("tender_margin"));
        QCOMPARE(update.tender.tenderMargin, std::optional<double>(6.4));
    }

    // The rule gets today's date without a time, so "past" is decided by the day.
    void revisionDefaults_data() {
        QTest::addColumn<QDateTime>("storedReturn");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime later(QDate(2026, 11, 20), QTime(12, 0));
        QTest::newRow("a return still ahead") << later << later;
        // 08:00 is already behind the 09:30 clock, but the day is still today, so the stored time
        // stands.
        QTest::newRow("earlier today is kept")
            << QDateTime(now.date(), QTime(8, 0)) << QDateTime(now.date(), QTime(8, 0));
        // Falls back to seven days from today, 3 to 10 November, at the start of the day; the old
        // 12:00 is not carried over.
        QTest::newRow("a past return") << QDateTime(QDate(2026, 10, 1), QTime(12, 0))
                                       << QDate(2026, 11, 10).startOfDay();
    }
    void revisionDefaults() {
        QFETCH(QDateTime, storedReturn);
        QFETCH(QDateTime, expected);
        TenderRecord tender = ladderTender(TenderWorkStatus::submitted, BidGateDecision::bid);
        tender.returnDate = storedReturn;
        QCOMPARE(preconstruction::revisionDefaults(tender, now.date()).resubmission, expected);
    }

    // One entry is tried twice, first with a blank reason and then with a real one, so the reason
    // alone decides between refusal and update.
    void revision() {
        TenderRecord tender = ladderTender(TenderWorkStatus::submitted, BidGateDecision::bid);
        // A past return makes the defaults propose 10 November, the date expected in the text and
        // the columns below.
        tender.returnDate = QDateTime(QDate(2026, 10, 1), QTime(12, 0));
        tender.submittedAt = QDateTime(QDate(2026, 9, 30), QTime(16, 0));
        RevisionEntry entry = preconstruction::revisionDefaults(tender, now.date());
        entry.reason = QStringLiteral("  ");
        QCOMPARE(std::get<QString>(revisionUpdate(tender, entry, now)),
                 QStringLiteral("Record why the client requested a revised tender."));
        entry.reason = QStringLiteral(" Client requested VE exercise ");
        const TenderUpdate update = std::get<TenderUpdate>(revisionUpdate(tender, entry, now));
        // The reason is trimmed, and the original return comes from the tender before its date is
        // replaced. The same text serves as journal summary and follow-up status.
        const QString text = QStringLiteral("Reopened for revision · Client requested VE exercise · Tender "
                                            "resubmission date 10 Nov 2026 · Original return 1 Oct 2026");
        QCOMPARE(update.summary, text);
        QCOMPARE(update.eventType, QStringLiteral("tender_reopened_for_revision"));
        // There is no submitted_at among the columns, so the stored one is not written. Progress
        // is 0.9 here although the ladder enters estimating at 0.25, so it cannot be derived from
        // the status alone.
        QCOMPARE(compact(update.columns), compact(QJsonObject{{"status", "estimating"},
                                                              {"progress", 0.9},
                                                              {"tender_return_at", "2026-11-10T00:00:00.000000Z"},
                                                              {"follow_up_status", text},
                                                              {"last_follow_up_at", "2026-11-03T09:30:00.000000Z"}}));
        QCOMPARE(update.tender.status, TenderWorkStatus::estimating);
        QCOMPARE(update.tender.progress, 0.9);
        QCOMPARE(update.tender.returnDate, QDate(2026, 11, 10).startOfDay());
        // The first submission time stays for the next submission dialog.
        QCOMPARE(update.tender.submittedAt, tender.submittedAt);
        QCOMPARE(revisedMessage(tender), QStringLiteral("Quay offices returned to Tendering for revision. The "
                                                        "original submission remains in its history."));
    }

    // Both expected days are 1 January ten calendar years on: 2026 gives 2036 and 2040 gives 2050.
    // The second row starts in June, so today's month and day play no part.
    void lastPickerDays_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("before the fixed day") << QDate(2026, 11, 3) << QDate(2036, 1, 1);
        QTest::newRow("long after it") << QDate(2040, 6, 1) << QDate(2050, 1, 1);
    }
    // The resubmission and follow-up pickers must end on the same day, hence one table for both
    // functions.
    void lastPickerDays() {
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(lastResubmissionDay(today), expected);
        QCOMPARE(lastFollowUpPickerDay(today), expected);
    }

    // Likelihoods are stored on a scale of 0 to 100 with both ends allowed. The contact time in
    // the columns is the tender's held one, 2 November 10:00, not the test's clock.
    void followUp_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("likelihood");
        QTest::addColumn<bool>("withNext");
        QTest::addColumn<QString>("refusal"); // "nothing" for an update that is ignored
        QTest::addColumn<QString>("columns");
        const QString range = QStringLiteral("Enter a likelihood between 0% and 100%.");
        QTest::newRow("percent sign")
            << "Chased"
            << "50%" << true << ""
            << R"({"follow_up_status":"Chased","last_follow_up_at":"2026-11-02T10:00:00.000000Z",)"
               R"("master_programme_probability":50,"next_follow_up_at":"2026-11-10T00:00:00.000000Z"})";
        // An empty likelihood writes null over the 40 the tender held, and a next date left out is
        // also written as null instead of being omitted.
        QTest::newRow("no likelihood, no next date")
            << " Chased "
            << "" << false << ""
            << R"({"follow_up_status":"Chased","last_follow_up_at":"2026-11-02T10:00:00.000000Z",)"
               R"("master_programme_probability":null,"next_follow_up_at":null})";
        QTest::newRow("upper bound kept")
            << "Chased"
            << "100" << false << ""
            << R"({"follow_up_status":"Chased","last_follow_up_at":"2026-11-02T10:00:00.000000Z",)"
               R"("master_programme_probability":100,"next_follow_up_at":null})";
        // Zero is a real answer and must be stored as 0, not turned into null.
        QTest::newRow("lower bound kept")
            << "Chased"
            << "0%" << false << ""
            << R"({"follow_up_status":"Chased","last_follow_up_at":"2026-11-02T10:00:00.000000Z",)"
               R"("master_programme_probability":0,"next_follow_up_at":null})";
        QTest::newRow("above 100") << "Chased"
                                   << "101" << false << range << "";
        QTest::newRow("below 0") << "Chased"
                                 << "-1" << false << range << "";
        // The likelihood of 101 would be refused by itself, so this row shows that a blank update
        // is dropped before the range is checked.
        QTest::newRow("empty update") << "   "
                                      << "101" << false << "nothing"
                                      << "";
    }
    // Covers the three possible results: ignored, refused with a text, or an update to save.
    void followUp() {
        QFETCH(QString, update);
        QFETCH(QString, likelihood);
        QFETCH(bool, withNext);
        QFETCH(QString, refusal);
        QFETCH(QString, columns);
        TenderRecord tender = ladderTender(TenderWorkStatus::submitted, BidGateDecision::bid);
        tender.masterProgrammeProbability = 40;
        tender.lastFollowUpAt = QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC);
        // The entry takes its likelihood and contact time from the tender. followUpUpdate gets no
        // clock, so the time it writes is the one in the entry.
        FollowUpEntry entry = followUpDefaults(tender, now);
        QCOMPARE(entry.likelihood, QStringLiteral("40"));
        QCOMPARE(entry.contactedAt, *tender.lastFollowUpAt);
        entry.update = update;
        entry.likelihood = likelihood;
        // Otherwise the entry keeps its default, which the rows without a next date show to be
        // empty for this tender.
        if (withNext)
            entry.nextFollowUpAt = QDate(2026, 11, 10).startOfDay();
        const auto result = followUpUpdate(tender, entry);
        if (refusal == QLatin1String("nothing")) {
            QVERIFY(std::holds_alternative<NoFollowUp>(result));
            return;
        }
        if (!refusal.isEmpty()) {
            QCOMPARE(std::get<QString>(result), refusal);
            return;
        }
        // Reports the refusal text, or "ignored", before std::get could throw and hide the reason.
        QVERIFY2(std::holds_alternative<TenderUpdate>(result),
                 std::holds_alternative<QString>(result) ? qPrintable(std::get<QString>(result)) : "ignored");
        const TenderUpdate &saved = std::get<TenderUpdate>(result);
        QCOMPARE(compact(saved.columns), columns);
        QCOMPARE(saved.eventType, QStringLiteral("submitted_tender_follow_up"));
        QCOMPARE(saved.summary, QStringLiteral("Chased"));
        // The expected side uses the same reader as the rule may; the actual numbers are fixed by
        // the columns text above.
        QCOMPARE(saved.tender.masterProgrammeProbability, readLikelihood(likelihood));
        QCOMPARE(saved.tender.followUpStatus, std::optional<QString>(QStringLiteral("Chased")));
    }

    // A note that is blank after trimming is replaced by a sentence for the outcome; otherwise the
    // trimmed note is used whatever the outcome.
    void archiveNotes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lost, empty") << "  " << false << "Tender recorded as lost.";
        QTest::newRow("withdrawn, empty") << "" << true << "Tender withdrawn.";
        QTest::newRow("a note") << " Awarded elsewhere " << true << "Awarded elsewhere";
    }
    void archiveNotes() {
        QFETCH(QString, note);
        QFETCH(bool, withdrawn);
        QFETCH(QString, expected);
        const ArchiveOutcome outcome = withdrawn ? ArchiveOutcome::withdrawn : ArchiveOutcome::lost;
        QCOMPARE(archiveNote(note, outcome), expected);
        QCOMPARE(archiveStatusValue(outcome), withdrawn ? QStringLiteral("withdrawn") : QStringLiteral("lost"));
    }
};

// The .moc include below is needed because a Q_OBJECT class declared in a .cpp has its meta-object
// code compiled into that same source.
PELLORIN_TEST_MAIN(TestTenderLadderRules)
#include "test_tender_ladder_rules.moc"
