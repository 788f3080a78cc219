// The bid decision review: the pack's facts as formatted from its snapshot, the sections with text,
// what an approver and a copied recipient see before and after the decision, the rationale check,
// and a save that succeeds or fails.

#include "features/notifications/presentation/bid_decision_review_dialog.h"
#include "model/preconstruction/data/bid_approval_providers.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "core/errors/app_error.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::notifications;

namespace {

// The writes as the repository makes them: each that lands tells the bid approvals' readers.
class ReviewFakeWrites : public BidApprovalWrites {
public:
    // Holds one entry per decision that landed, in the form "id|decision|notes". A respond() that
    // throws adds nothing, so an empty log means nothing was written.
    QStringList log;
    // When not empty, respond() fails with an AppError carrying this text.
    QString failWith;
    // A default notifier at first. Building the overridden writes provider in ReviewFixture
    // replaces it with the container's own, and from then on a notification reaches the providers
    // that watch preconstructionChanged.
    state::ChangeNotifier readers;
    QCoro::Task<> markRead(QString) override {
        readers.notifyChanged();
        co_return;
    }
    QCoro::Task<> markAllRead(QString) override {
        readers.notifyChanged();
        co_return;
    }
    // Throws inside the coroutine, so the failure reaches the caller when it awaits the task. The
    // check comes first, so that a refused decision neither enters the log nor makes the readers
    // load again.
    QCoro::Task<> respond(QString decision, QString notes, BidApprovalNotification n) override {
        if (!failWith.isEmpty()) {
            throw AppError(failWith);
        }
        log << n.id + "|" + decision + "|" + notes;
        readers.notifyChanged();
        co_return;
    }
};

// Builds the one notification the tests start from. Some snapshot values are awkward on purpose:
// the spaces round "Ada" have to be trimmed, and the blank key_risks has to count as no text at
// all.
BidApprovalNotification reviewNotification(const QString &role, std::optional<QString> outcome = std::nullopt) {
    BidApprovalNotification n;
    n.id = "n1";
    n.tenderName = "Mill Lane";
    n.clientName = "Acme";
    n.notificationRole = role;
    // The status follows from the outcome, so a test can't pair a recorded decision with a pending
    // status by mistake.
    n.status = outcome ? "outcome_available" : "pending";
    n.decisionOutcome = outcome;
    // The recommendation is spelled in camel case, while decisions and outcomes use snake case
    // such as "no_bid". Both spellings are expected to show as "No Bid".
    n.recommendation = "noBid";
    n.decisionSnapshot = QJsonObject{{"prepared_by", " Ada "},
                                     {"approver", "Dee"},
                                     {"executive_summary", "Strong fit"},
                                     {"key_risks", "  "},
                                     {"win_strategy", "Price"},
                                     {"project_snapshot", QJsonObject{{"tender_value", 1250000},
                                                                      {"tender_return_at", "2026-04-01T11:00:00Z"},
                                                                      {"proposed_margin", 12.5}}}};
    return n;
}

// Puts a dialog in a shown window over a container with fake writes and a counted loader. Members
// are destroyed in reverse order, so the window and the dialog it owns go before the container
// they use. The overrides capture this, so a fixture must stay where it was built.
struct ReviewFixture {
    testing::AppContainer container;
    std::shared_ptr<ReviewFakeWrites> writes = std::make_shared<ReviewFakeWrites>();
    // Goes up with each run of the overridden loader, so a test can tell a reload from the first
    // load.
    int approvalLoads = 0;
    QWidget window;
    // Turns null when the dialog is deleted, which is how the tests see that it has closed.
    QPointer<BidDecisionReviewDialog> dialog;

    ReviewFixture() {
        container.overrideProvider(bidApprovalWritesProvider,
                                   state::Provider<std::shared_ptr<BidApprovalWrites>>(
                                       [this](state::Ref &ref) -> std::shared_ptr<BidApprovalWrites> {
                                           // Connects the fake to this container; without it
                                           // respond() would notify a notifier that the loader
                                           // below does not watch.
                                           writes->readers = preconstructionChanged.notifier(ref);
                                           return writes;
                                       }));
        container.overrideFamily(myBidApprovalNotificationsProvider,
                                 state::FutureProviderFamily<QList<BidApprovalNotification>, QString>(
                                     [this](state::Ref &ref, QString) -> QCoro::Task<QList<BidApprovalNotification>> {
                                         preconstructionChanged.watch(ref); // as the real reader does
                                         // Counted after the watch, so a rerun caused by
                                         // notifyChanged() raises the number in the same way as a
                                         // first load.
                                         ++approvalLoads;
                                         co_return QList<BidApprovalNotification>();
                                     },
                                     state::Lifetime::AutoDispose));
        state::attachProviderContainer(&window, &container);
        window.resize(1280, 800);
        window.show();
    }
    // Shows the dialog without blocking, so the test can go on to click in it. The delete-on-close
    // attribute makes closing destroy the dialog and clear the pointer kept here.
    BidDecisionReviewDialog *open(const BidApprovalNotification &n) {
        dialog = new BidDecisionReviewDialog(&window, "w1", n);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    // Finds a value by its accessible name, since the value labels share one object name. An
    // absent fact gives "(missing)", which can't be confused with the "Not recorded" of a fact
    // that is present but has no value.
    QString fact(const QString &label) const {
        for (QLabel *value : dialog->findChildren<QLabel *>("bidFactValue")) {
            if (value->accessibleName() == label) {
                return value->text();
            }
        }
        return "(missing)";
    }
};

class TestBidDecisionReview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the time zone before a date is formatted, so the expected times hold on a machine set
    // to another zone. tzset() makes the C library take up the changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Each row gives one raw value to all three formatters, so it also pins down what a formatter
    // does with a value of the wrong kind.
    void snapshotValues_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("margin");
        // Undefined is what QJsonObject gives for a key that is not there.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Not recorded"
                                 << "Not recorded"
                                 << "Not recorded";
        // A bare number is not taken as a date, while the margin is the number as it stands,
        // without grouping.
        QTest::newRow("number") << QJsonValue(1250000) << "GBP 1,250,000"
                                << "Not recorded"
                                << "1250000%";
        QTest::newRow("number text") << QJsonValue("1250000") << "GBP 1,250,000"
                                     << "Not recorded"
                                     << "1250000%";
        // Rounding to whole pounds comes before grouping: 999.5 becomes 1000 and is then written
        // as 1,000.
        QTest::newRow("pence rounded") << QJsonValue(999.5) << "GBP 1,000"
                                       << "Not recorded"
                                       << "999.5%";
        // This row settles how halves round: 12.5 gives 13, where rounding to the even neighbour
        // would give 12. The 999.5 above would be 1,000 under both rules. The margin keeps its
        // fraction.
        QTest::newRow("margin 12.5") << QJsonValue(12.5) << "GBP 13"
                                     << "Not recorded"
                                     << "12.5%";
        // The money formatter gives up on text that is not a number, whereas the margin formatter
        // keeps the text and adds the percent sign.
        QTest::newRow("not a number") << QJsonValue("about a million") << "Not recorded"
                                      << "Not recorded"
                                      << "about a million%";
        // London is an hour ahead of UTC in July, so 11:05Z shows as 12:05. The January row below
        // has no offset and keeps 09:00.
        QTest::newRow("summer time") << QJsonValue("2026-07-01T11:05:00Z") << "Not recorded"
                                     << "1 Jul 2026 · 12:05"
                                     << "2026-07-01T11:05:00Z%";
        QTest::newRow("winter time") << QJsonValue("2026-01-15T09:00:00Z") << "Not recorded"
                                     << "15 Jan 2026 · 09:00"
                                     << "2026-01-15T09:00:00Z%";
    }
    // QTEST looks up the expected value by column name in the current row, so only the input needs
    // fetching.
    void snapshotValues() {
        QFETCH(QJsonValue, value);
        QTEST(notifications::bid_review::moneyText(value), "money");
        QTEST(notifications::bid_review::dateText(value), "date");
        QTEST(notifications::bid_review::marginText(value), "margin");
    }

    void factsAndSections() {
        ReviewFixture f;
        f.open(reviewNotification("approver"));
        QCOMPARE(f.fact("Client"), QString("Acme"));
        QCOMPARE(f.fact("Tender value"), QString("GBP 1,250,000"));
        // The snapshot holds 11:00Z. Summer time has already begun in London on 1 April 2026,
        // hence 12:00.
        QCOMPARE(f.fact("Return date"), QString("1 Apr 2026 · 12:00"));
        QCOMPARE(f.fact("Proposed margin"), QString("12.5%"));
        QCOMPARE(f.fact("Recommendation"), QString("No Bid"));
        QCOMPARE(f.fact("Approver"), QString("Dee"));
        // The name is stored as " Ada ", so this also checks the trimming.
        QCOMPARE(f.dialog->findChild<QLabel *>("bidPackPreparedBy")->text(), QString("Acme · Prepared by Ada"));
        // Only the sections with text, in their order.
        QStringList sections;
        for (QWidget *section : f.dialog->findChildren<QWidget *>("bidPackSection")) {
            // Relies on the heading being the first label inside its section.
            sections << section->findChildren<QLabel *>().first()->text();
        }
        // key_risks is in the snapshot but holds nothing except spaces, so it must not get a
        // heading.
        QCOMPARE(sections, QStringList({"EXECUTIVE SUMMARY", "WIN STRATEGY"}));
    }

    void packWithoutItsProjectOrNames() {
        ReviewFixture f;
        BidApprovalNotification n = reviewNotification("approver");
        // The project is a string where an object is expected, and the other keys are absent. The
        // dialog must still open and fall back to "Not recorded" for each fact it would have taken
        // from them.
        n.decisionSnapshot = QJsonObject{{"project_snapshot", "not an object"}};
        n.recommendation = "conditionalBid";
        f.open(n);
        for (const QString &label : {QStringLiteral("Tender value"), QStringLiteral("Return date"),
                                     QStringLiteral("Proposed margin"), QStringLiteral("Approver")}) {
            QCOMPARE(f.fact(label), QString("Not recorded"));
        }
        QCOMPARE(f.fact("Recommendation"), QString("Conditional Bid"));
        // The client comes from the notification itself, not from the snapshot, so it survives the
        // loss of the pack's contents.
        QCOMPARE(f.dialog->findChild<QLabel *>("bidPackPreparedBy")->text(),
                 QString("Acme · Prepared by Not recorded"));
        QVERIFY(f.dialog->findChildren<QWidget *>("bidPackSection").isEmpty());
    }

    void whatEachRecipientSees_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("outcome"); // empty: none yet
        QTest::addColumn<bool>("controls");
        QTest::addColumn<QString>("heading"); // of the outcome panel; empty: none
        QTest::newRow("approver, undecided") << "approver"
                                             << "" << true << "";
        QTest::newRow("copy, undecided") << "cc"
                                         << "" << false << "";
        // The outcome is stored as "no_bid" and shown as its label, followed by the fixed words.
        QTest::newRow("copy, decided") << "cc"
                                       << "no_bid" << false << "No Bid DECISION RECORDED";
    }
    void whatEachRecipientSees() {
        QFETCH(QString, role);
        QFETCH(QString, outcome);
        QFETCH(bool, controls);
        QFETCH(QString, heading);
        ReviewFixture f;
        // An empty column becomes no outcome at all, which also leaves the status at "pending" in
        // reviewNotification().
        BidApprovalNotification n =
            reviewNotification(role, outcome.isEmpty() ? std::nullopt : std::optional<QString>(outcome));
        n.responseNotes = outcome.isEmpty() ? std::nullopt : std::optional<QString>("Too busy");
        f.open(n);
        // Compares whether the widgets exist, not whether they are visible: a recipient who can't
        // decide must not have them even hidden or disabled.
        QCOMPARE(f.dialog->findChild<QWidget *>("bidDecisionArea") != nullptr, controls);
        QCOMPARE(f.dialog->findChild<QPushButton *>("recordDecision") != nullptr, controls);
        QLabel *outcomeHeading = f.dialog->findChild<QLabel *>("bidOutcomeHeading");
        // With no panel there is no label, and the empty string stands in for it to match the
        // empty column.
        QCOMPARE(outcomeHeading ? outcomeHeading->text() : QString(), heading);
        if (!heading.isEmpty()) {
            QCOMPARE(f.dialog->findChild<QLabel *>("bidOutcomeNotes")->text(), QString("Too busy"));
        }
    }

    void rationaleIsRequiredUnlessBid_data() {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("written"); // empty: nothing written
        // Spaces alone do not count as a rationale.
        QTest::newRow("no bid without comments") << "no_bid"
                                                 << "   "
                                                 << "";
        QTest::newRow("conditional without comments") << "conditional_bid"
                                                      << ""
                                                      << "";
        // The comments are trimmed before they are written, so the outer space and the line break
        // are gone from the log entry.
        QTest::newRow("conditional with comments") << "conditional_bid"
                                                   << " Bond needed \n"
                                                   << "n1|conditional_bid|Bond needed";
        // A plain bid needs no reason. Its entry ends in a bar because the notes are empty.
        QTest::newRow("bid without comments") << "bid"
                                              << ""
                                              << "n1|bid|";
    }
    void rationaleIsRequiredUnlessBid() {
        QFETCH(QString, decision);
        QFETCH(QString, comments);
        QFETCH(QString, written);
        ReviewFixture f;
        f.open(reviewNotification("approver"));
        // A fresh dialog starts on "bid", so in the "bid" row the click below leaves the choice as
        // it was.
        QCOMPARE(f.dialog->decision(), QString("bid"));
        f.dialog->findChild<QPushButton *>("decision_" + decision)->click();
        QCOMPARE(f.dialog->decision(), decision);
        f.dialog->findChild<QPlainTextEdit *>("directorComments")->setPlainText(comments);
        // Keeps the auto-disposed provider in use for the rest of the test. Without a listener,
        // the decision would have nothing to reload and the count could not reach 2.
        auto watching = f.container.listen(myBidApprovalNotificationsProvider("w1"), [](const auto &) {});
        // The first load has to be over before the click, so that a second one can be put down to
        // the decision.
        QTRY_COMPARE(f.approvalLoads, 1);
        f.dialog->findChild<QPushButton *>("recordDecision")->click();
        if (written.isEmpty()) {
            QVERIFY(TransientMessage::current(f.dialog));
            QCOMPARE(TransientMessage::current(f.dialog)->text(),
                     QString("Add the director rationale or conditions first."));
            QVERIFY(f.writes->log.isEmpty());
            QVERIFY(f.dialog && f.dialog->isVisible());
            return;
        }
        // The deletion after closing is deferred to the event loop, hence the wait. From here on
        // the dialog must not be touched.
        QTRY_VERIFY(!f.dialog);
        QCOMPARE(f.writes->log, QStringList({written}));
        QTRY_COMPARE(f.approvalLoads, 2); // loaded again after the decision
    }

    // The rationale is filled in so that the click gets past the dialog's own check and reaches
    // respond(), which then throws.
    void aFailingSaveKeepsTheDialog() {
        ReviewFixture f;
        f.writes->failWith = "Only the approver of this decision pack can record its decision.";
        f.open(reviewNotification("approver"));
        f.dialog->findChild<QPushButton *>("decision_no_bid")->click();
        f.dialog->findChild<QPlainTextEdit *>("directorComments")->setPlainText("Too busy");
        f.dialog->findChild<QPushButton *>("recordDecision")->click();
        QTRY_VERIFY(TransientMessage::current(f.dialog));
        // The message joins a fixed first sentence to the text carried by the AppError.
        QCOMPARE(TransientMessage::current(f.dialog)->text(),
                 QString("The director decision could not be recorded. Only the approver of this decision pack can "
                         "record its decision."));
        QVERIFY(f.dialog->isVisible());
        // After a failure the saving state has ended, the button works again, and the choice and
        // comments are still there, so the approver can retry without typing anything twice.
        QVERIFY(!f.dialog->saving());
        QVERIFY(f.dialog->findChild<QPushButton *>("recordDecision")->isEnabled());
        QCOMPARE(f.dialog->decision(), QString("no_bid"));
        QCOMPARE(f.dialog->findChild<QPlainTextEdit *>("directorComments")->toPlainText(), QString("Too busy"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestBidDecisionReview)
#include "test_bid_decision_review.moc"
