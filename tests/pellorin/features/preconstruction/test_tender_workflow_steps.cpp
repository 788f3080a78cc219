// A held tender's workflow through the page's operations and dialogs: the stage button's step and
// its refusals, the submission dialog and what it stores, the return for revision and the client
// follow-up; what each save writes, says and changes on the page (the lead's stage), and that a
// refused entry or save writes and changes nothing.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "async/detach.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/tender_workflow_dialogs.h"
#include "features/preconstruction/presentation/tender_workflow_operations.h"
#include "shared/kit/form_fields.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace tenderworkflowtest {

// Ties the fixtures together: the tender row names this id as its `opportunity_id`, and
// leadStage() looks the same id up among the page's leads.
const QString linkedLead = QStringLiteral("lead-linked");

// A live page holding one tender, "Quay offices", of the given stored columns over a plain row.
struct WorkflowPage : LivePage {
    // Answers for the date picker the dialogs would open: a test sets `answer` before the click
    // and reads the dates asked for from `calls`.
    FakePicker picker;

    // `columns` holds what a test cares about; the rest of the row comes from the defaults below,
    // so a new test needs to name just the columns that differ.
    explicit WorkflowPage(const QJsonObject &columns = {}) : LivePage({}, true) {
        // The defaults describe a tender free to move on: gate at bid, a return 20 days ahead,
        // margin visible and a linked lead. The return is counted from now, so it stays in the
        // future whenever the suite runs.
        QJsonObject row{{"id", tenderA},
                        {"tender_name", "Quay offices"},
                        {"status", "estimating"},
                        {"bid_gate_status", "bid"},
                        {"client_name", "Harbour Estates"},
                        {"tender_value", 1500000},
                        {"tender_return_at", QDateTime::currentDateTimeUtc().addDays(20).toString(Qt::ISODate)},
                        {"opportunity_id", linkedLead},
                        {"planning_project_id", "4b8f0000-0000-4000-8000-0000000000c9"},
                        {"tender_margin", 6.4},
                        {"margin_visible", true}};
        // Inserting under an existing key replaces its value: {"status": "submitted"} overrides
        // "estimating", while a key the defaults lack, such as "follow_up_status", is added.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        // The register must hold the row, and the picker be installed, before `holdReads` is
        // cleared and the page settles; the tests take a tender from the page as soon as the
        // constructor returns.
        records->registers.tenders = {TenderRegisterRow::fromRow(row)};
        page->tenderWorkflow()->setDatePicker(picker.picker());
        records->holdReads = false;
        settle();
    }
    // Returns a copy of what the page holds at this moment, so a copy taken before an operation
    // can be compared with a later call. If the tender is not held, an empty record comes back
    // instead of a failure.
    TenderRecord tender() const {
        for (const TenderRecord &held : state().liveTenders) {
            if (held.id == tenderA)
                return held;
        }
        return {};
    }
    // A lead that is not held reads as `discovered`. The tests expect `submitted` or `tendering`,
    // so a missing lead fails them and cannot pass for a moved one.
    OpportunityStage leadStage() const {
        for (const IntelligenceOpportunity &lead : state().opportunities) {
            if (lead.id == linkedLead)
                return lead.stage;
        }
        return OpportunityStage::discovered;
    }
    // Runs an operation without waiting for it. An operation that opens a dialog stays suspended
    // until the dialog is answered, and the answer comes from the test body, which therefore has
    // to carry on.
    void start(QCoro::Task<> task) { async::detach(std::move(task), page, lcPreconstruction); }
};

// Gives columns as one comparable string. QJsonObject keeps its keys sorted, so expected texts
// must list them alphabetically: "progress" before "status".
QString workflowColumns(const QJsonObject &columns) {
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

} // namespace tenderworkflowtest
} // namespace

using namespace tenderworkflowtest;

// The tests share one course: build a WorkflowPage, start an operation, answer its dialog if it
// has one, poll until the expected message shows, then look at `records->updates`,
// `records->events` and the held tender. A page is built anew for each case, so the counts of
// updates start from nothing.
class TestTenderWorkflow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the directories under `m_dir`; the increment comes first, so the first case uses
    // "1".
    int m_case = 0;

private Q_SLOTS:
    // The dialogs deal in local calendar days while the rows store UTC instants, so the zone is
    // pinned before any page is built. Otherwise a day could differ from one machine to the next.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        // Makes the C library read the changed TZ; setting the variable alone need not reach
        // conversions already initialised.
        tzset();
    }
    // Qt Test calls this before each test function and again for each data row, so no two rows
    // share a platform directory.
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // The stage button saves the next status and says so; a standing objection or a refused save
    // leaves the held tender as it was, each with its own message.
    void advancing_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<bool>("fails");
        // Compact JSON of the one expected update. Empty means that nothing may be written, in
        // which case `event` is not looked at.
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("message");
        QTest::newRow("estimating to internal review")
            << "estimating"
            << "bid" << false << R"({"progress":0.85,"status":"internal_review"})"
            << "workflow_stage_changed|Tender moved to Internal review."
            << "Quay offices moved to Internal review.";
        // A gate still awaiting approval lets the step through, in contrast to `no_bid` in the
        // next row. The step also sets progress: 0.25 on reaching estimating, 0.85 on reaching
        // internal review.
        QTest::newRow("awaiting approval does not hold the ladder")
            << "received"
            << "awaiting_approval" << false << R"({"progress":0.25,"status":"estimating"})"
            << "workflow_stage_changed|Tender moved to Estimating."
            << "Quay offices moved to Estimating.";
        QTest::newRow("no-bid objection")
            << "estimating"
            << "no_bid" << false << ""
            << ""
            << "This pursuit has a director No-bid objection. Resolve or override the dispute before progressing.";
        // The gate is at bid, so the step itself is allowed and the failing save is the one thing
        // that can stop it.
        QTest::newRow("refused save") << "estimating"
                                      << "bid" << true << ""
                                      << ""
                                      << "The change could not be saved to the live pre-construction record. "
                                         "Please retry.";
    }
    void advancing() {
        QFETCH(QString, status);
        QFETCH(QString, gate);
        QFETCH(bool, fails);
        QFETCH(QString, columns);
        QFETCH(QString, event);
        QFETCH(QString, message);
        WorkflowPage live(QJsonObject{{"status", status}, {"bid_gate_status", gate}});
        // Set after the page has loaded and before the step starts, so the failure meets the
        // step's own save.
        live.records->failUpdate = fails;
        const TenderRecord before = live.tender();
        live.start(live.page->tenderWorkflow()->advanceTender(before));
        // The operation runs detached, so its message is polled for; the checks that follow rely
        // on it having reached that point.
        QTRY_COMPARE(shownMessage(live.page), message);
        if (columns.isEmpty()) {
            QVERIFY(live.records->updates.isEmpty());
            // Compares the whole record, not just its status, so a partly applied change would
            // show as well.
            QCOMPARE(live.tender(), before);
            return;
        }
        QCOMPARE(live.records->updates.size(), 1);
        QCOMPARE(workflowColumns(live.records->updates.first()), columns);
        // The fake writes an event as "type|text", which lets one string check both.
        QCOMPARE(live.records->events, QStringList{event});
        // The held status is turned back into its database value, so the page and the stored row
        // are compared in the same terms.
        QCOMPARE(tenderStatusDatabaseValue(live.tender().status),
                 live.records->updates.first().value("status").toString());
    }

    // At internal review the stage button opens the submission even before the gate was asked.
    void internalReviewOpensTheSubmission() {
        // Both columns matter: the status leads to the dialog, and `not_requested` shows that an
        // unasked gate does not stand in its way.
        WorkflowPage live(QJsonObject{{"status", "internal_review"}, {"bid_gate_status", "not_requested"}});
        live.start(live.page->tenderWorkflow()->advanceTender(live.tender()));
        auto *dialog = awaitDialog<SubmissionDialog>(QStringLiteral("submissionDialog"));
        QVERIFY(dialog);
        // Closing the dialog without saving ends the submission, which must leave no update
        // behind.
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QVERIFY(live.records->updates.isEmpty());
    }

    // "£1,250,000" and "12.5 %" are stored as numbers with the submission; the lead follows on the
    // page. The deadline is shown, not changed, and the actual submission date runs to today.
    void submitting() {
        WorkflowPage live;
        // Opens the submission directly from estimating; the tender does not have to pass internal
        // review first.
        live.start(live.page->tenderWorkflow()->openTenderSubmission(live.tender()));
        auto *dialog = awaitDialog<SubmissionDialog>(QStringLiteral("submissionDialog"));
        QVERIFY(dialog);
        // The fields start from the tender's stored value and margin, written as plain numbers
        // without a currency or percent sign.
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("1500000"));
        QCOMPARE(dialog->marginField()->text(), QStringLiteral("6.4"));
        QCOMPARE(dialog->noteField()->text(), QStringLiteral("Tender submitted · awaiting client decision"));
        // Just the start of the line is compared, since the date after it moves with the day of
        // the run.
        QVERIFY(dialog->deadlineLine()->text().startsWith(QStringLiteral("Tender return deadline · ")));
        QCOMPARE(dialog->submittedFields()->range().first, QDate(2020, 1, 1));
        QCOMPARE(dialog->submittedFields()->range().last, QDate::currentDate());
        // Typed the way a person would write it: the pound sign, the commas, the space and the
        // percent sign have to be gone by the time the number is stored.
        dialog->valueField()->setText(QStringLiteral("£1,250,000"));
        dialog->marginField()->setText(QStringLiteral("12.5 %"));
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page),
                     QStringLiteral("Quay offices marked as submitted and moved to Tender Submitted."));
        QCOMPARE(live.records->updates.size(), 1);
        const QJsonObject stored = live.records->updates.first();
        QCOMPARE(stored.value("tender_value").toDouble(), 1250000.0);
        QCOMPARE(stored.value("tender_margin").toDouble(), 12.5);
        QCOMPARE(stored.value("status").toString(), QStringLiteral("submitted"));
        // The note was left as the dialog filled it in, so the default text is what the event
        // carries.
        QCOMPARE(live.records->events,
                 QStringList{QStringLiteral("tender_submitted|Tender submitted · awaiting client decision")});
        QCOMPARE(live.tender().status, TenderWorkStatus::submitted);
        QCOMPARE(live.tender().tenderMargin, std::optional<double>(12.5));
        // The tender's `opportunity_id` is what links it to this lead; the page moves the lead
        // along with the submission without a reload by the test.
        QCOMPARE(live.leadStage(), OpportunityStage::submitted);
    }

    // A refused entry ends with its message and nothing written; without margin access the margin
    // is not offered; a standing objection refuses the step before any dialog.
    void submissionRefusals_data() {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        // Value and note share one message, so each refused row breaks just one of them: here the
        // note "Sent" is fine and the zero is at fault.
        QTest::newRow("zero") << "bid"
                              << "0"
                              << "Sent"
                              << "Enter a valid submitted value and current status.";
        QTest::newRow("text") << "bid"
                              << "a lot"
                              << "Sent"
                              << "Enter a valid submitted value and current status.";
        // The value is valid, so the two spaces alone cause the refusal: a note of blanks counts
        // as empty.
        QTest::newRow("empty note") << "bid"
                                    << "900000"
                                    << "  "
                                    << "Enter a valid submitted value and current status.";
        // Value and note stay empty because no dialog opens to type them into.
        QTest::newRow("objection") << "no_bid"
                                   << ""
                                   << ""
                                   << "This pursuit has a director No-bid objection. Resolve or override the "
                                      "dispute before submitting.";
    }
    void submissionRefusals() {
        QFETCH(QString, gate);
        QFETCH(QString, value);
        QFETCH(QString, note);
        QFETCH(QString, message);
        // Overrides the default `margin_visible`, so the dialog has no margin field and
        // marginField() is null; code that reads it must check first.
        WorkflowPage live(QJsonObject{{"bid_gate_status", gate}, {"margin_visible", false}});
        live.start(live.page->tenderWorkflow()->openTenderSubmission(live.tender()));
        // With a standing objection the operation stops before its dialog, so waiting for one here
        // would fail the row.
        if (gate != QLatin1String("no_bid")) {
            auto *dialog = awaitDialog<SubmissionDialog>(QStringLiteral("submissionDialog"));
            QVERIFY(dialog);
            QVERIFY(!dialog->marginField());
            dialog->valueField()->setText(value);
            dialog->noteField()->setText(note);
            dialog->saveButton()->click();
        }
        QTRY_COMPARE(shownMessage(live.page), message);
        QVERIFY(live.records->updates.isEmpty());
        // The fixture starts at estimating, so this shows that the refusal did not move the
        // tender.
        QCOMPARE(live.tender().status, TenderWorkStatus::estimating);
    }

    // A past return opens the resubmission a week ahead; the reason is required; the return keeps the
    // original return in its text and takes the tender back to estimating with its lead tendering.
    void returningForRevision() {
        // Noon keeps the calendar day at 20 January when the instant is turned into London time,
        // which the text checked below depends on.
        const QDateTime pastReturn(QDate(2026, 1, 20), QTime(12, 0), Qt::UTC);
        WorkflowPage live(QJsonObject{{"status", "submitted"}, {"tender_return_at", pastReturn.toString(Qt::ISODate)}});
        // The page's lead is put at `submitted` first, to match the tender. The `tendering` stage
        // checked at the end can then come just from the return.
        live.page->controller()->moveHeldLead(linkedLead, OpportunityStage::submitted);
        live.start(live.page->tenderWorkflow()->returnToTendering(live.tender()));
        auto *dialog = awaitDialog<RevisionDialog>(QStringLiteral("revisionDialog"));
        QVERIFY(dialog);
        // With the stored return in the past, the dialog proposes today plus seven days, while
        // today itself is still the earliest day allowed.
        const QDate weekAhead = QDate::currentDate().addDays(7);
        QCOMPARE(dialog->resubmissionFields()->value(), weekAhead.startOfDay());
        QCOMPARE(dialog->resubmissionFields()->range().first, QDate::currentDate());
        // Clicked with the reason still empty, which ends the operation with a message instead of
        // keeping the dialog open.
        dialog->returnButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Record why the client requested a revised tender."));
        QVERIFY(live.records->updates.isEmpty());

        // The refused attempt is over, so the operation is started again and a fresh dialog
        // awaited; the old pointer must not be used any further.
        live.start(live.page->tenderWorkflow()->returnToTendering(live.tender()));
        dialog = awaitDialog<RevisionDialog>(QStringLiteral("revisionDialog"));
        QVERIFY(dialog);
        // The surrounding spaces are deliberate: the expected text has the reason trimmed to "VE
        // exercise".
        dialog->reasonField()->setText(QStringLiteral(" VE exercise "));
        dialog->returnButton()->click();
        QTRY_COMPARE(shownMessage(live.page),
                     QStringLiteral("Quay offices returned to Tendering for revision. The original submission "
                                    "remains in its history."));
        QCOMPARE(live.records->updates.size(), 1);
        // One sentence is built from the reason, the new date and the old one, and serves as both
        // the follow-up status and the event text. The date is formatted in English whatever the
        // machine's locale.
        const QString text = QStringLiteral("Reopened for revision · VE exercise · Tender resubmission date ") +
                             QLocale(QLocale::English).toString(weekAhead, QStringLiteral("d MMM yyyy")) +
                             QStringLiteral(" · Original return 20 Jan 2026");
        QCOMPARE(live.records->updates.first().value("follow_up_status").toString(), text);
        QCOMPARE(live.records->updates.first().value("progress").toDouble(), 0.9);
        QCOMPARE(live.records->events, QStringList{QStringLiteral("tender_reopened_for_revision|") + text});
        QCOMPARE(live.tender().status, TenderWorkStatus::estimating);
        QCOMPARE(live.leadStage(), OpportunityStage::tendering);
    }

    // What the follow-up stores from what was typed and picked; an empty update does nothing.
    void followingUp_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("likelihood");
        QTest::addColumn<bool>("pickNext");
        QTest::addColumn<QString>("probability"); // the stored value as JSON, or "" for none written
        QTest::addColumn<QString>("message");
        // The percent sign is dropped before the number is read: "50%" is stored as 50.
        QTest::newRow("percent sign read") << "Chased"
                                           << "50%" << true << "50"
                                           << "Client follow-up added to Quay offices.";
        // Here "null" expects a written JSON null, which clears the earlier likelihood of 30; an
        // empty string in this column expects no write at all.
        QTest::newRow("emptied likelihood, no next date") << "Chased"
                                                          << "" << false << "null"
                                                          << "Client follow-up added to Quay offices.";
        // 101 and -1 sit just outside the allowed range of 0 to 100.
        QTest::newRow("above 100") << "Chased"
                                   << "101" << false << ""
                                   << "Enter a likelihood between 0% and 100%.";
        QTest::newRow("below 0") << "Chased"
                                 << "-1" << false << ""
                                 << "Enter a likelihood between 0% and 100%.";
        // Likelihood and date are both good, so the blank update alone keeps the save from
        // happening, and no message is expected.
        QTest::newRow("empty update") << "  "
                                      << "40" << true << ""
                                      << "";
    }
    void followingUp() {
        QFETCH(QString, update);
        QFETCH(QString, likelihood);
        QFETCH(bool, pickNext);
        QFETCH(QString, probability);
        QFETCH(QString, message);
        // The stored 30 differs from the likelihoods typed, so an unchanged and a changed value
        // can be told apart afterwards.
        WorkflowPage live(QJsonObject{{"status", "submitted"}, {"master_programme_probability", 30}});
        live.start(live.page->tenderWorkflow()->updateFollowUp(live.tender()));
        auto *dialog = awaitDialog<FollowUpDialog>(QStringLiteral("followUpDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->likelihoodField()->text(), QStringLiteral("30"));
        QCOMPARE(writtenText(dialog->nextButton()), QStringLiteral("Set next follow-up"));
        const QDate next = QDate::currentDate().addDays(3);
        if (pickNext) {
            // The answer has to be in place before the click, since the click is what asks the
            // picker.
            live.picker.answer = next;
            dialog->nextButton()->click();
            // The picked date reaches the button some turns later. Saving before its text has
            // changed could store the follow-up without the date.
            QTRY_COMPARE(writtenText(dialog->nextButton()),
                         QStringLiteral("Next follow-up · ") +
                             QLocale(QLocale::English).toString(next, QStringLiteral("d MMM yyyy")));
        }
        dialog->updateField()->setText(update);
        dialog->likelihoodField()->setText(likelihood);
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), message);
        if (probability.isEmpty()) {
            QVERIFY(live.records->updates.isEmpty());
            QCOMPARE(live.tender().masterProgrammeProbability, std::optional<int>(30));
            return;
        }
        QCOMPARE(live.records->updates.size(), 1);
        const QJsonObject stored = live.records->updates.first();
        // The value is wrapped in an object because a JSON document needs an object or an array at
        // its root. A column left out would give "{}", so an absent likelihood is not mistaken for
        // a null one.
        QCOMPARE(QString::fromUtf8(QJsonDocument(QJsonObject{{"v", stored.value("master_programme_probability")}})
                                       .toJson(QJsonDocument::Compact)),
                 QStringLiteral("{\"v\":") + probability + QLatin1Char('}'));
        // isNull() is false for a missing key, so without a picked date the column must be present
        // and null.
        QCOMPARE(stored.value("next_follow_up_at").isNull(), !pickNext);
        QCOMPARE(live.records->events, QStringList{QStringLiteral("submitted_tender_follow_up|Chased")});
        QCOMPARE(live.tender().masterProgrammeProbability,
                 probability == QLatin1String("null") ? std::nullopt : std::optional<int>(probability.toInt()));
    }

    // The latest status shows only when one is recorded; a next follow-up already past opens its
    // picker on today, the first day offered.
    void followUpDialogShowsWhatIsRecorded() {
        // Five days back, so the recorded date cannot be offered and the picker has to fall back
        // to today.
        const QDateTime pastNext = QDateTime::currentDateTimeUtc().addDays(-5);
        WorkflowPage live(QJsonObject{{"status", "submitted"},
                                      {"follow_up_status", "Awaiting board"},
                                      {"next_follow_up_at", pastNext.toString(Qt::ISODate)}});
        live.start(live.page->tenderWorkflow()->updateFollowUp(live.tender()));
        auto *dialog = awaitDialog<FollowUpDialog>(QStringLiteral("followUpDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->latestStatusLine());
        QCOMPARE(dialog->latestStatusLine()->text(), QStringLiteral("Latest recorded status: Awaiting board"));
        dialog->nextButton()->click();
        QTRY_COMPARE(live.picker.calls.size(), 1);
        const QDate today = QDate::currentDate();
        // The last day offered is the later of 1 January 2035 and 1 January ten years on: a run in
        // 2026 expects 2036, while one in 2024 would expect 2035.
        QCOMPARE(live.picker.calls.first(),
                 (QList<QDate>{today, today, std::max(QDate(2035, 1, 1), QDate(today.year() + 10, 1, 1))}));
        // Closed before the second page opens a dialog under the same object name, so that the
        // next wait finds the new one.
        dialog->reject();

        WorkflowPage plain(QJsonObject{{"status", "submitted"}});
        plain.start(plain.page->tenderWorkflow()->updateFollowUp(plain.tender()));
        dialog = awaitDialog<FollowUpDialog>(QStringLiteral("followUpDialog"));
        QVERIFY(dialog);
        // Without a recorded status the line is not built at all, and the accessor returns null
        // instead of an empty label.
        QVERIFY(!dialog->latestStatusLine());
        dialog->reject();
    }
};

PELLORIN_TEST_MAIN(TestTenderWorkflow)
#include "test_tender_workflow_steps.moc"
