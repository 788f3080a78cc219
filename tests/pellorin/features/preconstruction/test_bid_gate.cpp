// The bid / no-bid gate through its dialogs and the page's "Bid / no-bid" step: the director's
// checklist (edits, removals, duplicates, the company template, the pack's summary), the decision
// pack's checks before it closes and its copy recipients, and what the step sends, holds and says
// live over a stand-in for the stored records, refused or not, and on the demonstration page.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "async/detach.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/bid_gate_dialogs.h"
#include "features/preconstruction/presentation/tender_workflow_operations.h"
#include "shared/kit/form_fields.h"

#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace bidgatetest {

// Starts at awaitingApproval with no workspaceId, so tests of the response dialog use it as it
// stands. Tests of the pack set notRequested themselves, and those that need the template bar add
// a workspace.
TenderRecord reviewTender() {
    TenderRecord tender;
    tender.id = tenderA;
    tender.name = QStringLiteral("Quay offices");
    tender.client = QStringLiteral("Harbour Estates");
    tender.tenderValue = 1500000;
    // Counted from now, so the return date stays ahead whenever the suite runs.
    tender.returnDate = QDateTime::currentDateTime().addDays(20);
    tender.bidDecision = BidGateDecision::awaitingApproval;
    return tender;
}

// A response dialog shown over its own window, with a stand-in template bar that records the
// questions it was given.
struct ReviewFixture {
    // Owns the dialog as its parent window, so `dialog` stays a plain pointer that tests can still
    // read after the dialog has closed.
    QWidget window;
    // One element for each call of the second callback below, so last() is the list as the bar was
    // last told it.
    QList<QList<QJsonObject>> entriesGiven;
    BidGateDialog *dialog = nullptr;

    explicit ReviewFixture(const TenderRecord &tender) {
        window.show();
        // The first callback returns an empty widget and drops the apply function it is handed, so
        // tests apply a template by calling applyTemplate() on the dialog directly.
        BidChecklistTemplates templates{
            [](QString, std::function<QCoro::Task<>(QList<QJsonObject>)>) -> QWidget * { return new QWidget; },
            [this](QWidget *, QList<QJsonObject> entries) { entriesGiven << entries; }};
        dialog = new BidGateDialog(&window, tender, QDateTime::currentDateTime(), templates);
        // open() returns at once, unlike exec(), so the test body can go on to drive the dialog.
        dialog->open();
    }
    // Runs the question editor for `question` (none: a new one) and answers it with `text`, or
    // "Remove" when `remove`.
    BidQuestionDialog *openEditor(std::optional<QString> question) {
        // Detached and not awaited: editQuestion() finishes only when the editor is answered, and
        // the caller has to do that with the dialog returned here.
        async::detach(dialog->editQuestion(std::move(question)), dialog, lcPreconstruction);
        return awaitDialog<BidQuestionDialog>(QStringLiteral("bidQuestionDialog"));
    }
};

// Ids pair up by prefix: a member made with "m-2" appears in the dialogs and in issued packs as
// the user "user-m-2". The status stays as member() gives it.
WorkspaceMember activeMember(const QString &id, const QString &name) {
    WorkspaceMember m = member(id, name);
    m.jobTitle = QStringLiteral("Director");
    return m;
}

// A live page holding "Quay offices" at the given gate, over members who can receive the pack.
struct GatePage : LivePage {
    explicit GatePage(const QString &gate, const QString &packText = {}) : LivePage({}, true) {
        // Written as a stored row and converted by fromRow(), so the column names are exercised
        // too. Several values are there to be checked later: the lead and the 9.5 margin must
        // reach the issued pack, and the 0.12 progress must drop to 0 after an objection.
        QJsonObject row{{"id", tenderA},
                        {"tender_name", "Quay offices"},
                        {"status", "received"},
                        {"bid_gate_status", gate},
                        {"approver_name", "Dee Director"},
                        {"client_name", "Harbour Estates"},
                        {"tender_value", 1500000},
                        {"progress", 0.12},
                        {"tender_return_at", QDateTime::currentDateTimeUtc().addDays(20).toString(Qt::ISODate)},
                        {"opportunity_id", "lead-linked"},
                        {"tender_margin", 9.5},
                        {"margin_visible", true}};
        // The pack is held as JSON text inside the map, not as a nested object. Without a pack the
        // column is left out altogether.
        if (!packText.isEmpty())
            row.insert("workflow_exceptions", QJsonObject{{"bid_decision_pack", packText}});
        records->registers.tenders = {TenderRegisterRow::fromRow(row)};
        // The order matters: the viewer comes first, so Dee Director is index 1 of the three
        // approvers that theStepIssuesThePack chooses from.
        records->registers.members = {*viewer, activeMember(QStringLiteral("m-2"), QStringLiteral("Dee Director")),
                                      activeMember(QStringLiteral("m-3"), QStringLiteral("Cy Copy"))};
        // Released only once both registers are filled; a read let through earlier would find
        // neither the tender nor the members.
        records->holdReads = false;
        settle();
    }
    // Returns a copy of what the page holds at this moment, so a record taken before a step can be
    // compared with a second call after it. If the tender is gone, an empty record comes back and
    // the comparison fails.
    TenderRecord tender() const {
        for (const TenderRecord &held : state().liveTenders) {
            if (held.id == tenderA)
                return held;
        }
        return {};
    }
    // Leaves the step running while the test answers the dialogs it opens; awaiting it here would
    // block on an answer that only the test can give.
    void start(QCoro::Task<> task) { async::detach(std::move(task), page, lcPreconstruction); }
};

// Readable but with most sections missing, which is enough for the response dialog to show its
// summary.
const char *const storedPack = R"({"recommendation":"bid","key_risks":"Thin"})";

// The declarations ticked, and the preparer and scope (which a tender without estimator,
// workstream or site leaves empty) written.
void completeDeclarations(BidDecisionPackDialog *dialog) {
    for (QCheckBox *box : dialog->declarations())
        box->setChecked(true);
    // Only these two need writing, because the dialog fills the other sections from the tender;
    // the pack then closes on the first press of the issue button.
    dialog->field(BidDecisionPackDialog::preparedBy)->setText(QStringLiteral("Eli, estimator"));
    dialog->field(BidDecisionPackDialog::scopeAndProcurement)->setText(QStringLiteral("Fit-out · Quay"));
}

} // namespace bidgatetest
} // namespace

using namespace bidgatetest;

// Qt Test runs each private slot as a case, and a slot with a `_data` partner once for each row.
// Cases share only the temporary directory and the counter, so they do not depend on their order.
class TestBidGate : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before every case and every data row, so each gets its own folder ("1", "2" and so
    // on) and nothing stored by one is found by the next.
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        // Fixes local time whatever the machine's own zone is. tzset() makes the C library read
        // the variable again, so it has to follow qputenv().
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // An edit unticks its question; a blank save keeps the editor open; "Remove" drops the row; a
    // question already listed is not added twice; the template bar is given the questions as they change.
    void editingTheChecklist() {
        TenderRecord tender = reviewTender();
        // The template bar exists only for a tender of a workspace, and the check on entriesGiven
        // below needs the bar.
        tender.workspaceId = QStringLiteral("ws-1");
        ReviewFixture f(tender);
        const QStringList defaults = defaultBidGateQuestions();
        // Ticked first so that the edit below has a tick to clear. With five default questions the
        // button then counts 1 of 5.
        f.dialog->questionBoxes().at(0)->setChecked(true);
        QCOMPARE(writtenText(f.dialog->supportButton()), QStringLiteral("Support bid · 1/5 checks"));

        // The row's own edit button opens the editor on its question.
        f.dialog->findChildren<QToolButton *>(QStringLiteral("editBidQuestion")).first()->click();
        BidQuestionDialog *editor = awaitDialog<BidQuestionDialog>(QStringLiteral("bidQuestionDialog"));
        QVERIFY(editor);
        QCOMPARE(editor->textField()->text(), defaults.at(0));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit company question"));
        // The spaces around the text are there to be trimmed: the list must hold "Scope reviewed"
        // without them.
        editor->textField()->setText(QStringLiteral(" Scope reviewed "));
        editor->saveButton()->click();
        // The row changes only when the waiting coroutine resumes after the save, so this has to
        // be polled.
        QTRY_COMPARE(f.dialog->questions().first(), QStringLiteral("Scope reviewed"));
        // A tick answers the wording it was given for, so it must not carry over to the new
        // wording.
        QVERIFY(f.dialog->ticked().isEmpty());
        QCOMPARE(f.entriesGiven.last().first().value("title").toString(), QStringLiteral("Scope reviewed"));

        editor = f.openEditor(defaults.at(1));
        QVERIFY(editor);
        // Three spaces trim to nothing, so the save is turned down and the same editor is still
        // there for "Remove", which takes the list from 5 questions to 4.
        editor->textField()->setText(QStringLiteral("   "));
        editor->saveButton()->click();
        QVERIFY(editor->isVisible());
        editor->removeButton()->click();
        QTRY_COMPARE(f.dialog->questions().size(), 4);
        QVERIFY(!f.dialog->questions().contains(defaults.at(1)));

        editor = f.openEditor(std::nullopt);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add company question"));
        QVERIFY(!editor->removeButton());
        // The third default is still listed at this point: the first was reworded and the second
        // removed. Saving it as a new question is therefore a duplicate, and the count must stay
        // at 4.
        editor->textField()->setText(defaults.at(2));
        editor->saveButton()->click();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(f.dialog->questions().size(), 4);
    }

    // A template replaces the questions (each title once) and clears every tick; with no question
    // left support counts 0 of 0 and stays off, while the objection still closes.
    void applyingATemplateAndObjecting() {
        ReviewFixture f(reviewTender());
        f.dialog->questionBoxes().at(0)->setChecked(true);
        // "A" comes twice, so three entries give two questions, in the order of their first
        // appearance.
        async::detach(f.dialog->applyTemplate(
                          {QJsonObject{{"title", "A"}}, QJsonObject{{"title", "B"}}, QJsonObject{{"title", "A"}}}),
                      f.dialog, lcPreconstruction);
        QTRY_COMPARE(f.dialog->questions(), (QStringList{"A", "B"}));
        QVERIFY(f.dialog->ticked().isEmpty());
        // An empty template is a valid one and leaves the checklist with no rows.
        async::detach(f.dialog->applyTemplate({}), f.dialog, lcPreconstruction);
        QTRY_VERIFY(f.dialog->questions().isEmpty());
        QCOMPARE(writtenText(f.dialog->supportButton()), QStringLiteral("Support bid · 0/0 checks"));
        // Zero ticked of zero would pass a plain "all ticked" comparison, so the empty list needs
        // its own condition to keep support off.
        QVERIFY(!f.dialog->supportButton()->isEnabled());
        f.dialog->objectionButton()->click();
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.dialog->response());
        QCOMPARE(f.dialog->response()->decision, BidGateDecision::noBid);
        // With no notes written and nothing ticked, only the heading is left. Written notes go on
        // the line before it, as theDirectorsResponse shows.
        QCOMPARE(f.dialog->response()->notes, QStringLiteral("Checklist reviewed:"));
    }

    // The pack's summary shows only for a readable pack, a blank section as "Not recorded"; the
    // template bar only for a tender of a workspace.
    void whatTheResponseShows_data() {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<QString>("commercial"); // the line shown, or "" for no summary
        // The commercial position here is two spaces, which must count as blank. The three rows
        // also mix workspace and pack, so the bar and the summary are seen to depend on different
        // things.
        QTest::newRow("a pack with a blank section")
            << R"({"recommendation":"noBid","executive_summary":"Go","commercial_position":"  "})" << true
            << "Not recorded";
        QTest::newRow("a pack") << R"({"commercial_position":"Fair"})" << false << "Fair";
        QTest::newRow("unreadable") << "{pack" << true << "";
    }
    void whatTheResponseShows() {
        QFETCH(QString, pack);
        QFETCH(bool, workspace);
        QFETCH(QString, commercial);
        TenderRecord tender = reviewTender();
        tender.workflowExceptions.insert(QStringLiteral("bid_decision_pack"), pack);
        if (workspace)
            tender.workspaceId = QStringLiteral("ws-1");
        ReviewFixture f(tender);
        QCOMPARE(f.dialog->templateBar() != nullptr, workspace);
        QCOMPARE(f.dialog->packSummary() != nullptr, !commercial.isEmpty());
        // Without a summary there is no line to look up, and the lookup below would go through a
        // null pointer.
        if (commercial.isEmpty())
            return;
        QWidget *line =
            f.dialog->packSummary()->findChild<QWidget *>(QStringLiteral("bidPackLine:Commercial position"));
        QVERIFY(line);
        QCOMPARE(line->findChild<QLabel *>(QStringLiteral("bidPackValue"))->text(), commercial);
    }

    // The pack closes only once every section is filled in and all three declarations ticked; the
    // approver chosen loses their copy and their chip.
    void issuingThePack() {
        QWidget window;
        window.show();
        // The first member becomes the approver by default, so Ann starts without a copy chip
        // while Ben and Cy have theirs.
        const QList<WorkspaceMember> members{activeMember("m-1", "Ann Approver"), activeMember("m-2", "Ben Board"),
                                             activeMember("m-3", "Cy Copy")};
        TenderRecord tender = reviewTender();
        tender.bidDecision = BidGateDecision::notRequested;
        auto *dialog = new BidDecisionPackDialog(&window, tender, members, QDateTime::currentDateTime());
        dialog->open();
        QCOMPARE(dialog->approverChoice()->currentText(), QStringLiteral("Ann Approver"));
        // isHidden() reports whether the chip itself was hidden, whereas isVisible() would also be
        // false when a parent is not shown.
        QVERIFY(dialog->copyChip("user-m-1")->isHidden());
        QVERIFY(!dialog->declarationWarning()->isHidden());
        dialog->copyChip("user-m-2")->click();
        dialog->copyChip("user-m-3")->click();
        // Ben was just chosen for a copy and now becomes the approver. His chip must be unticked
        // as well as hidden, or he would still be among the recipients; Ann's chip comes back
        // unticked, which leaves Cy alone in the pack.
        dialog->approverChoice()->setCurrentIndex(1);
        QVERIFY(dialog->copyChip("user-m-2")->isHidden());
        QVERIFY(!dialog->copyChip("user-m-2")->isChecked());
        QVERIFY(!dialog->copyChip("user-m-1")->isHidden());

        completeDeclarations(dialog);
        // Overwrites the preparer that completeDeclarations() wrote. The declarations are all
        // ticked here, so the blank section is the only thing that can stop the issue.
        dialog->field(BidDecisionPackDialog::preparedBy)->setText(QStringLiteral("  "));
        QVERIFY(dialog->declarationWarning()->isHidden());
        dialog->issueButton()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fieldProblem(BidDecisionPackDialog::preparedBy),
                 QStringLiteral("Complete this section before issuing the pack."));
        QCOMPARE(dialog->fieldProblem(BidDecisionPackDialog::executiveSummary), QString());
        // Emptied after the first refusal, so the next press meets a blank scope and an unticked
        // declaration together, and both must be reported.
        dialog->field(BidDecisionPackDialog::scopeAndProcurement)->setText(QString());

        dialog->field(BidDecisionPackDialog::preparedBy)->setText(QStringLiteral(" Eli, estimator "));
        dialog->declarations().at(1)->setChecked(false);
        dialog->issueButton()->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->declarationWarning()->isHidden());

        QCOMPARE(dialog->fieldProblem(BidDecisionPackDialog::scopeAndProcurement),
                 QStringLiteral("Complete this section before issuing the pack."));
        dialog->declarations().at(1)->setChecked(true);
        dialog->field(BidDecisionPackDialog::scopeAndProcurement)->setText(QStringLiteral("Fit-out"));
        // The first button is the plain bid. When no button is pressed the pack goes out as
        // "conditionalBid", as theStepIssuesThePack checks.
        dialog->recommendationButtons().at(0)->click();
        dialog->issueButton()->click();
        QVERIFY(!dialog->isVisible());
        // Read after closing: the dialog object is still alive and holds the pack with its text
        // trimmed, so " Eli, estimator " comes back without its outer spaces.
        const std::optional<BidDecisionPack> pack = dialog->pack();
        QVERIFY(pack);
        QCOMPARE(pack->approver, QStringLiteral("Ben Board"));
        QCOMPARE(pack->approverUserId, QStringLiteral("user-m-2"));
        QCOMPARE(pack->ccRecipients, (QList<BidPackRecipient>{{"user-m-3", "Cy Copy"}}));
        QCOMPARE(pack->preparedBy, QStringLiteral("Eli, estimator"));
        QCOMPARE(pack->recommendation, BidPackRecommendation::bid);
        QVERIFY(pack->executiveSummary.startsWith(QStringLiteral("Quay offices for Harbour Estates.")));
    }

    // A refused issue brings the first section or declaration at fault into view and into the
    // focus, in the form's order, wherever the form was scrolled.
    void aRefusedIssueShowsTheFirstFault_data() {
        QTest::addColumn<int>("blankField"); // -1 for none
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("fromTheFoot");
        QTest::addColumn<QString>("shown"); // the object name of what takes the focus
        QTest::newRow("declarations at the foot") << -1 << false << false << "bidPackDeclaration";
        // The cast matters: the column is declared as int, and Qt Test stops on a row value of
        // another type. Nothing is ticked in this row either, so it also shows that a blank
        // section is taken before the declarations.
        QTest::newRow("last section") << int(BidDecisionPackDialog::assumptions) << false << false
                                      << "bidPackAssumptions";
        QTest::newRow("preparer, from the foot")
            << int(BidDecisionPackDialog::preparedBy) << true << true << "bidPackPreparedBy";
    }
    void aRefusedIssueShowsTheFirstFault() {
        QFETCH(int, blankField);
        QFETCH(bool, ticked);
        QFETCH(bool, fromTheFoot);
        QFETCH(QString, shown);
        QWidget window;
        // Low enough that the form is taller than its viewport; without something to scroll, the
        // test could not tell whether the fault was brought into view.
        window.resize(1200, 700);
        window.show();
        TenderRecord tender = reviewTender();
        tender.bidDecision = BidGateDecision::notRequested;
        auto *dialog = new BidDecisionPackDialog(&window, tender, {activeMember("m-1", "Ann Approver")},
                                                 QDateTime::currentDateTime());
        dialog->open();
        // Relies on the sections being consecutive enum values from preparedBy to assumptions. A
        // section added outside that range would keep whatever the dialog put there and might
        // become the first fault instead.
        for (int i = BidDecisionPackDialog::preparedBy; i <= BidDecisionPackDialog::assumptions; ++i)
            dialog->field(BidDecisionPackDialog::Field(i))->setText(QStringLiteral("Written"));
        if (blankField >= 0)
            dialog->field(BidDecisionPackDialog::Field(blankField))->setText(QString());
        for (QCheckBox *box : dialog->declarations())
            box->setChecked(ticked);
        QScrollArea *body = dialog->scrollArea();
        // The scroll range is known only after the dialog has been laid out, so wait for it before
        // setting a position.
        QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
        // Starts at the end away from the expected fault: at the top for the faults near the foot,
        // at the foot for the preparer.
        body->verticalScrollBar()->setValue(fromTheFoot ? body->verticalScrollBar()->maximum() : 0);
        // The cast gives both branches the common type QWidget, since a section's field and a
        // check box are different classes.
        QWidget *field = blankField >= 0
                             ? static_cast<QWidget *>(dialog->field(BidDecisionPackDialog::Field(blankField)))
                             : dialog->declarations().first();
        QCOMPARE(field->objectName(), shown);
        const auto inView = [&] {
            // Tests only the widget's top left corner, so a tall section counts as in view once
            // its beginning is.
            return body->viewport()->rect().contains(field->mapTo(body->viewport(), QPoint(0, 0)));
        };
        // Guards the test itself: were the field in view already, the check after the press would
        // prove nothing.
        QVERIFY(!inView());

        dialog->issueButton()->click();
        QVERIFY(dialog->isVisible());
        QVERIFY2(inView(), qPrintable(shown + " is out of view"));
        // Asks the dialog which of its children holds the focus, which works even when the window
        // is not the active one on the test machine.
        QWidget *focused = dialog->focusWidget();
        // A field may pass the focus on to an editor inside it, so a descendant counts as well.
        QVERIFY2(focused && (focused == field || field->isAncestorOf(focused)), qPrintable(shown + " has no focus"));
    }

    // Live: the pack goes out in one call with its copies, lead and summary; the tender is held
    // awaiting the approver with the stored map. A refused issue changes nothing.
    void theStepIssuesThePack_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("issued") << false;
        QTest::newRow("refused") << true;
    }
    void theStepIssuesThePack() {
        QFETCH(bool, fails);
        GatePage live(QStringLiteral("not_requested"));
        if (fails)
            live.records->failIssueWithCode = QStringLiteral("55000");
        // A copy taken before the step, for the refused row to compare the whole record with.
        const TenderRecord before = live.tender();
        live.start(live.page->tenderWorkflow()->advanceTender(before));
        auto *dialog = awaitDialog<BidDecisionPackDialog>(QStringLiteral("bidDecisionPackDialog"));
        QVERIFY(dialog);
        // The viewer, Dee and Cy: index 1 below is Dee.
        QCOMPARE(dialog->approverChoice()->count(), 3);
        dialog->approverChoice()->setCurrentIndex(1);
        dialog->copyChip("user-m-3")->click();
        completeDeclarations(dialog);
        dialog->issueButton()->click();
        QTRY_COMPARE(live.records->issuedPacks.size(), 1);
        const auto &[issue, summary] = live.records->issuedPacks.first();
        QCOMPARE(issue.workspaceId, QStringLiteral("ws-1"));
        QCOMPARE(issue.approverUserId, QStringLiteral("user-m-2"));
        QCOMPARE(issue.copiedRecipients, (QList<QPair<QString, QString>>{{"user-m-3", "Cy Copy"}}));
        QCOMPARE(issue.opportunityId, std::optional<QString>(QStringLiteral("lead-linked")));
        QCOMPARE(issue.recommendation, QStringLiteral("conditionalBid"));
        // The margin comes from the row's `tender_margin` and must be carried into the snapshot
        // stored with the decision.
        QCOMPARE(issue.decisionSnapshot["project_snapshot"].toObject().value("proposed_margin").toDouble(), 9.5);
        QCOMPARE(summary,
                 QStringLiteral("Formal Bid/No-Bid decision pack issued to Dee Director and copied to Cy Copy."));
        // The issue must not be accompanied by a separate update of the tender: one call carries
        // everything, so it is stored as a whole or not at all.
        QVERIFY(live.records->updates.isEmpty());
        if (fails) {
            // The refusal's code is not shown; the page gives its general message, unlike a
            // refused response, where the stored side's own words appear.
            QTRY_COMPARE(shownMessage(live.page),
                         QStringLiteral("The change could not be saved to the live pre-construction record. Please "
                                        "retry."));
            QCOMPARE(live.tender(), before);
            return;
        }
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Formal Bid/No-Bid pack issued to Dee Director."));
        QCOMPARE(live.tender().bidDecision, BidGateDecision::awaitingApproval);
        QCOMPARE(live.tender().status, TenderWorkStatus::received);
        QCOMPARE(live.tender().workflowExceptions.value("bid_decision_pack"), QStringLiteral("{\"stored\":true}"));
    }

    // What stops the step before the pack opens.
    void theStepStopsBeforeThePack_data() {
        QTest::addColumn<bool>("failMembers");
        QTest::addColumn<QString>("message");
        QTest::newRow("members not loaded") << true << "The approval recipients could not be loaded.";
        QTest::newRow("nobody active") << false
                                       << "Add an active team member in Team Access before issuing this decision pack.";
    }
    void theStepStopsBeforeThePack() {
        QFETCH(bool, failMembers);
        QFETCH(QString, message);
        GatePage live(QStringLiteral("not_requested"));
        if (failMembers)
            live.records->failMembersWith = QStringLiteral("members refused");
        // Done for both rows and after the page has settled. The step must therefore see the
        // members as they are when it runs, and a failed read must be reported as such and not as
        // an empty team.
        for (WorkspaceMember &m : live.records->registers.members)
            m.status = QStringLiteral("removed");
        live.start(live.page->tenderWorkflow()->handleBidApproval(live.tender()));
        QTRY_COMPARE(shownMessage(live.page), message);
        // A message alone is not enough: the pack must not open behind it.
        QVERIFY(!shownDialog<BidDecisionPackDialog>(QStringLiteral("bidDecisionPackDialog")));
    }

    // The response is recorded by the gate's procedure; its refusal shows the database's word and
    // keeps the tender; an approved tender only says so.
    void theDirectorsResponse_data() {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("an objection") << "awaiting_approval" << false << "Quay offices: No bid recorded.";
        QTest::newRow("not the approver")
            << "no_bid" << true
            << "Only the named approver or a company administrator can record the director's response.";
        QTest::newRow("already approved") << "bid" << false << "Quay offices already has approval to Bid.";
    }
    void theDirectorsResponse() {
        QFETCH(QString, gate);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        GatePage live(gate, QString::fromUtf8(storedPack));
        if (refused)
            live.records->refuseResponseWith = message;
        const TenderRecord before = live.tender();
        live.start(live.page->tenderWorkflow()->handleBidApproval(before));
        // An approved tender opens no dialog, so waiting for one here would fail the case.
        if (gate != QLatin1String("bid")) {
            auto *dialog = awaitDialog<BidGateDialog>(QStringLiteral("bidGateDialog"));
            QVERIFY(dialog);
            QVERIFY(dialog->packSummary());
            dialog->notesField()->setText(QStringLiteral("Too thin"));
            dialog->objectionButton()->click();
        }
        QTRY_COMPARE(shownMessage(live.page), message);
        QVERIFY(live.records->updates.isEmpty());
        if (gate == QLatin1String("bid") || refused) {
            QCOMPARE(live.tender(), before);
            // A refused response was still sent once, while an approved tender sends nothing at
            // all.
            QCOMPARE(live.records->responses.size(), gate == QLatin1String("bid") ? 0 : 1);
            return;
        }
        QCOMPARE(live.records->responses.size(), 1);
        QVERIFY(live.records->responses.first().startsWith(tenderA +
                                                           QStringLiteral("|no_bid|Too thin\nChecklist reviewed:")));
        QCOMPARE(live.tender().bidDecision, BidGateDecision::noBid);
        // An objection also moves the tender's work: from received to decisionRequired, and its
        // progress from 0.12 back to 0.
        QCOMPARE(live.tender().status, TenderWorkStatus::decisionRequired);
        QCOMPARE(live.tender().progress, 0.0);
        QCOMPARE(live.tender().workflowExceptions.value("bid_director_response"), QStringLiteral("stored"));
    }

    // The demonstration tenders belong to no workspace: the pack is not offered.
    void previewHasNoWorkspaceForThePack() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        TenderRecord tender = page->controller()->state().liveTenders.first();
        // Changes only this copy. At notRequested the step heads for the pack and so reaches the
        // workspace check, where it stops with a message.
        tender.bidDecision = BidGateDecision::notRequested;
        async::detach(page->tenderWorkflow()->handleBidApproval(tender), page, lcPreconstruction);
        QTRY_COMPARE(shownMessage(page), QStringLiteral("The company workspace is still loading. Please retry."));
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header; without it the class's meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestBidGate)
#include "test_bid_gate.moc"
