// The notifications button and its inbox over a fixture of approvals, dashboard alerts and in-app
// notices: the count, the empty inbox, loading and failure, "Mark all as read" and its order, the
// team sheet opened for a notice and marked read only once that page is closed, alerts handed to
// the dashboard, the approval row that opens its review, and the header by window width.

#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "features/notifications/data/notifications_providers.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "features/notifications/presentation/bid_decision_review_dialog.h"
#include "model/preconstruction/data/bid_approval_providers.h"
#include "shared/kit/badges.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::notifications;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// One log of every write, so the order across the fakes shows.
struct InboxLog {
    QStringList lines;
    // Compared with the whole line, so "markRead a1" fails the marking of that one approval and
    // lets the others through.
    QString failOn; // a line that throws instead of being logged
    void write(const QString &line) {
        // Throwing comes before logging, so a failed write leaves no line behind. A test can then
        // read an empty log as nothing having been written.
        if (line == failOn) {
            throw AppError("Network down");
        }
        lines << line;
    }
};

// The writes as the repository makes them: each that lands tells the bid approvals' readers.
class InboxFakeWrites : public BidApprovalWrites {
public:
    // Only a reference to the log is kept, so the log has to outlive this object. The fixture
    // declares it first for that reason.
    explicit InboxFakeWrites(InboxLog &log) : m_log(log) { }
    // Replaced by the fixture with the notifier of `preconstructionChanged` when the writes
    // provider is built. Until then a notification reaches none of the readers that watch it.
    state::ChangeNotifier readers;
    QCoro::Task<> markRead(QString id) override {
        // The log comes first because it may throw. The readers are then not told, and the error
        // reaches whoever awaits the task, as with a write the server refused.
        m_log.write("markRead " + id);
        readers.notifyChanged();
        co_return;
    }
    QCoro::Task<> markAllRead(QString workspaceId) override {
        m_log.write("markAllRead " + workspaceId);
        readers.notifyChanged();
        co_return;
    }
    QCoro::Task<> respond(QString decision, QString notes, BidApprovalNotification n) override {
        m_log.write("respond " + n.id + " " + decision + " " + notes);
        readers.notifyChanged();
        co_return;
    }

private:
    InboxLog &m_log;
};

// Pages pushed until closed stay open until the test closes them.
struct InboxNavigation : testing::FakeNavigation {
    // Holds the callback of each pushed page in order. Calling one is how a test plays the user
    // leaving that page.
    QList<std::function<void()>> openPages;
    // The callback is stored and not called, which lets a test look at the state while the page is
    // still open.
    void pushUntilClosed(const QString &location, std::function<void()> closed) override {
        log << "push " + location;
        openPages << std::move(closed);
    }
};

BidApprovalNotification inboxApproval(const QString &id, const QString &role, bool read = false,
                                      std::optional<QString> outcome = std::nullopt) {
    BidApprovalNotification n;
    n.id = id;
    n.tenderId = "t-" + id;
    n.tenderName = "Tender " + id;
    n.clientName = "Acme";
    n.notificationRole = role;
    // Without an outcome the status is pending. With one, an approver's row takes the outcome
    // itself as its status, while a "cc" row becomes "outcome_available" and carries the decision
    // only in `decisionOutcome`. So "cc" with "no_bid" gives the status "outcome_available" and
    // the outcome "no_bid".
    n.status = outcome ? (role == "cc" ? "outcome_available" : *outcome) : "pending";
    n.decisionOutcome = outcome;
    n.sentAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // Read rows get a time one minute after sending, 09:31 here. Unread rows have no time at all.
    if (read) {
        n.readAt = n.sentAt.addSecs(60);
    }
    return n;
}

// The key goes into the title, so "k1" is listed as "Quay · k1". Everything else is fixed, which
// lets a test build the same alert again and compare the two as equal.
dashboard::DashboardAlertNotification inboxAlert(const QString &key) {
    return dashboard::DashboardAlertNotification{
        key, "Quay · " + key, "Client · Accepted", QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC), "Action tracker",
        true};
}

// A row as the backend sends it, not yet parsed. The week is a JSON value so that a test can pass
// null, and the null `read_at` makes the notice unread.
QJsonObject noticeRow(const QString &id, const QJsonValue &week) {
    return QJsonObject{{"id", id},           {"title", "Week plan " + id},           {"body", "Published"},
                       {"week_start", week}, {"created_at", "2026-03-03T09:30:00Z"}, {"read_at", QJsonValue()}};
}

struct InboxFixture {
    // Declared first and so destroyed last, after the window whose widgets look up their providers
    // through it.
    testing::AppContainer container;
    InboxLog log;
    std::shared_ptr<InboxFakeWrites> writes = std::make_shared<InboxFakeWrites>(log);
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    // This and the fields after it are what the fakes answer from. A change to the approvals, the
    // notices or their count is seen the next time they are read, so a test sets it before the
    // step that causes a reload.
    QList<BidApprovalNotification> approvals;
    bool approvalsHeld = false;
    QString approvalsFailure;
    QJsonArray notices;
    // The unread count is answered separately from the rows, so a test that needs both the badge
    // and the list has to set both.
    qint64 unreadNotices = 0;
    QList<dashboard::DashboardAlertNotification> alerts;
    QList<dashboard::DashboardAlertNotification> opened;
    QString openFailure;
    InboxNavigation navigation;
    QWidget window;
    BidApprovalNotificationButton *button = nullptr;

    InboxFixture() {
        container.overrideFamily(myBidApprovalNotificationsProvider,
                                 state::FutureProviderFamily<QList<BidApprovalNotification>, QString>(
                                     [this](state::Ref &ref, QString) -> QCoro::Task<QList<BidApprovalNotification>> {
                                         preconstructionChanged.watch(ref); // as the real reader does
                                         if (approvalsHeld) {
                                             // An hour is far longer than the test waits, so this
                                             // run stays in the loading state. Clearing the flag
                                             // does not wake it: the provider has to be
                                             // invalidated to start a new run.
                                             co_await async::delay(std::chrono::hours(1));
                                         }
                                         if (!approvalsFailure.isEmpty()) {
                                             throw AppError(approvalsFailure);
                                         }
                                         const QList<BidApprovalNotification> copy = approvals;
                                         co_return copy;
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideProvider(bidApprovalWritesProvider,
                                   state::Provider<std::shared_ptr<BidApprovalWrites>>(
                                       [this](state::Ref &ref) -> std::shared_ptr<BidApprovalWrites> {
                                           // Ties the fake writes to the change that the approvals
                                           // override watches. A mark-read therefore reloads the
                                           // list without the test asking for it.
                                           writes->readers = preconstructionChanged.notifier(ref);
                                           return writes;
                                       }));
        // One function stands in for the whole backend and goes by the kind of call. Each select
        // gets the notices and each count the unread number, whichever table was asked for.
        backend->answer = [this](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                return notices;
            }
            if (call.kind == "count") {
                return double(unreadNotices);
            }
            if (call.kind == "rpc") {
                // Only the names of the arguments are logged. Marking one notice reads "rpc
                // read_user_notification p_id", while marking them all has no arguments and leaves
                // the line ending in a space.
                log.write("rpc " + call.target + " " + QStringList(call.values.keys()).join(","));
            }
            return QJsonValue(1);
        };
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        // The button and its dialogs find their providers through the window, so the container is
        // attached before any of them is created.
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
        // The current navigation is global and points into this fixture, which is why the
        // destructor clears it again.
        AppNavigation::setCurrent(&navigation);
    }
    ~InboxFixture() {
        AppNavigation::setCurrent(nullptr);
        // The destructor body runs before the members are destroyed, so the button goes while the
        // window, the container and the log it uses still exist. Deleting it also takes it out of
        // the window, which then does not delete it a second time.
        delete button;
    }

    BidApprovalNotificationButton *show() {
        // The alerts are handed over once, here, so a test fills them before calling this or
        // `openInbox()`. The approvals and notices come through providers and can change later.
        button = new BidApprovalNotificationButton(
            "w1", alerts,
            [this](dashboard::DashboardAlertNotification alert) -> QCoro::Task<> {
                // Recorded before the possible failure, so an alert whose handler throws is still
                // counted as handed over.
                opened << alert;
                if (!openFailure.isEmpty()) {
                    throw AppError(openFailure);
                }
                co_return;
            },
            [this] { log.write("dashboard marks all reviewed"); });
        window.layout()->addWidget(button);
        window.show();
        return button;
    }
    BidApprovalInboxDialog *inbox() const {
        // A closed dialog can remain a child of the window until it is deleted, so only a visible
        // one counts as the inbox.
        for (auto *dialog : window.findChildren<BidApprovalInboxDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Opens the inbox and waits for it.
    BidApprovalInboxDialog *openInbox() {
        if (!button) {
            show();
        }
        button->button()->click();
        // The dialog need not be there as soon as the click returns. If none appears within three
        // seconds the result is null.
        return QTest::qWaitFor([this] { return inbox() != nullptr; }, 3000) ? inbox() : nullptr;
    }
    // Goes through `shown`, so rows of a page that has just been replaced are not listed twice
    // during a reload.
    static QStringList rowTitles(const QWidget *inbox, const char *kind) {
        QStringList titles;
        for (const QPushButton *row : shown<QPushButton>(inbox, kind)) {
            titles << row->findChild<QLabel *>("rowTitle")->text();
        }
        return titles;
    }
    // What the inbox shows now (a page it replaced stays hidden until it is deleted).
    template<typename T>
    static QList<T *> shown(const QWidget *inbox, const QString &name) {
        QList<T *> widgets;
        for (T *widget : inbox->findChildren<T *>(name)) {
            // `isVisibleTo` takes hidden parents below the inbox into account, so a widget on a
            // hidden page is left out even if it was not hidden itself.
            if (widget->isVisibleTo(inbox)) {
                widgets << widget;
            }
        }
        return widgets;
    }
    // Returns null when nothing is shown under that name, so tests use it both to reach a widget
    // and to check that it is absent.
    template<typename T>
    static T *one(const QWidget *inbox, const QString &name) {
        const QList<T *> widgets = shown<T>(inbox, name);
        return widgets.isEmpty() ? nullptr : widgets.first();
    }
};

class TestBidApprovalInbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyInbox() {
        InboxFixture f;
        f.show();
        QTRY_COMPARE(f.button->badge()->count(), 0);
        QVERIFY(!f.button->badge()->badgeShown());
        BidApprovalInboxDialog *inbox = f.openInbox();
        QVERIFY(inbox);
        QTRY_VERIFY(InboxFixture::one<QWidget>(inbox, "emptyInbox"));
        // With nothing to mark, the button is not offered. It is looked up among the shown
        // widgets, so one that exists but is hidden would also pass.
        QVERIFY(!InboxFixture::one<QPushButton>(inbox, "markAllRead"));
        InboxFixture::one<QToolButton>(inbox, "closeInbox")->click();
        QTRY_VERIFY(!f.inbox());
        QVERIFY(f.opened.isEmpty());
    }

    void badgeCount_data() {
        QTest::addColumn<int>("pending");  // approver rows awaiting a decision, already read
        QTest::addColumn<int>("finished"); // read rows without anything outstanding
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QString>("state"); // of the approvals: loaded, loading, failed
        QTest::addColumn<QString>("text");
        // The two pending approvals count although they have been read, because a decision is
        // still due. The three finished ones do not, so 2 + 1 + 4 gives 7.
        QTest::newRow("every source") << 2 << 3 << 1 << 4 << "loaded"
                                      << "7";
        // 100 + 30 + 20 is 150, and the badge shows a number that large as "99+".
        QTest::newRow("150 in all") << 100 << 0 << 30 << 20 << "loaded"
                                    << "99+";
        // Approvals that are not loaded add nothing, but they do not hold back the other sources:
        // the one alert is shown at once.
        QTest::newRow("approvals loading") << 2 << 0 << 1 << 0 << "loading"
                                           << "1";
        // A failure is treated like loading. The two approvals are left out and the three notices
        // still count.
        QTest::newRow("approvals failed") << 2 << 0 << 0 << 3 << "failed"
                                          << "3";
        // Two read rows with nothing due leave an empty text, and the badge is then hidden rather
        // than showing a zero.
        QTest::newRow("nothing") << 0 << 2 << 0 << 0 << "loaded"
                                 << "";
    }
    void badgeCount() {
        QFETCH(int, pending);
        QFETCH(int, finished);
        QFETCH(int, alerts);
        QFETCH(int, notices);
        QFETCH(QString, state);
        QFETCH(QString, text);
        InboxFixture f;
        for (int n = 0; n < pending; ++n) {
            // Marked as read on purpose, to show that reading alone does not take a pending
            // approval off the count.
            f.approvals << inboxApproval(QString("a%1").arg(n), "approver", true);
        }
        for (int n = 0; n < finished; ++n) {
            f.approvals << inboxApproval(QString("c%1").arg(n), "cc", true);
        }
        for (int n = 0; n < alerts; ++n) {
            f.alerts << inboxAlert(QString("k%1").arg(n));
        }
        f.unreadNotices = notices;
        f.approvalsHeld = state == "loading";
        f.approvalsFailure = state == "failed" ? "offline" : "";
        f.show();
        QTRY_COMPARE(f.button->badge()->countText(), text);
        QCOMPARE(f.button->badge()->badgeShown(), !text.isEmpty());
    }

    void loadingAndFailure() {
        InboxFixture f;
        f.approvalsHeld = true;
        f.alerts << inboxAlert("k1");
        BidApprovalInboxDialog *inbox = f.openInbox();
        QVERIFY(inbox);
        // Alerts wait for the approvals; "Mark all as read" is offered already.
        QVERIFY(InboxFixture::one<QWidget>(inbox, "inboxLoading"));
        QVERIFY(InboxFixture::one<QPushButton>(inbox, "markAllRead"));
        QVERIFY(f.rowTitles(inbox, "alertRow").isEmpty());
        // The first run is still in its long wait. Invalidating starts another one, which finds
        // the flag cleared and throws the failure.
        f.approvalsHeld = false;
        f.approvalsFailure = "Permission denied";
        f.container.invalidate(myBidApprovalNotificationsProvider("w1"));
        QTRY_VERIFY(InboxFixture::one<QLabel>(inbox, "inboxFailure"));
        QCOMPARE(InboxFixture::one<QLabel>(inbox, "inboxFailure")->text(),
                 QString("Notifications could not be loaded.\nPermission denied"));
        // The same dialog recovers: the next successful run replaces the failure, and the alert
        // that had been waiting is listed.
        f.approvalsFailure.clear();
        f.container.invalidate(myBidApprovalNotificationsProvider("w1"));
        QTRY_COMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Quay · k1"}));
    }

    void markAllRead() {
        InboxFixture f;
        f.approvals = {inboxApproval("a1", "approver"), inboxApproval("c1", "cc")};
        f.alerts = {inboxAlert("k1"), inboxAlert("k2")};
        f.notices = {noticeRow("n1", "2026-03-02")};
        f.unreadNotices = 1;
        f.show();
        // Two approvals, two alerts and one notice make 5. The "cc" row counts here because it is
        // unread.
        QTRY_COMPARE(f.button->badge()->countText(), QString("5"));
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_COMPARE(f.rowTitles(inbox, "approvalRow"), QStringList({"Approval required", "Copied for information"}));
        // Notices share the row kind of the dashboard alerts and are listed after them.
        QCOMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Quay · k1", "Quay · k2", "Week plan n1"}));

        // After marking, the backend lists the approver row (read, still pending) alone.
        f.approvals = {inboxApproval("a1", "approver", true)};
        // The new answers are set before the click, because marking makes the inbox reload while
        // the writes are still going on.
        f.notices = {};
        f.unreadNotices = 0;
        InboxFixture::one<QPushButton>(inbox, "markAllRead")->click();
        QTRY_COMPARE(f.rowTitles(inbox, "approvalRow"), QStringList({"Approval required"}));
        // The fixture's alerts are unchanged, so their rows disappear because the inbox drops them
        // after marking. The notice is gone because the backend no longer lists it.
        QTRY_VERIFY(f.rowTitles(inbox, "alertRow").isEmpty());
        // The order is fixed: approvals, then notices, then the dashboard. The second line ends in
        // a space because the call has no arguments, which means that it marks every notice and
        // not just one.
        QCOMPARE(f.log.lines,
                 QStringList({"markAllRead w1", "rpc read_user_notification ", "dashboard marks all reviewed"}));
        QVERIFY(f.inbox() == inbox);                                    // still open
        QVERIFY(!InboxFixture::one<QPushButton>(inbox, "markAllRead")); // nothing unread is left
    }

    void markAllReadStopsAtAFailure() {
        InboxFixture f;
        f.approvals = {inboxApproval("c1", "cc")};
        f.alerts = {inboxAlert("k1")};
        // Fails the first of the three writes, so the two after it must not be reached.
        f.log.failOn = "markAllRead w1";
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_VERIFY(InboxFixture::one<QPushButton>(inbox, "markAllRead"));
        QTRY_COMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Quay · k1"}));
        InboxFixture::one<QPushButton>(inbox, "markAllRead")->click();
        // The message appears in the inbox, which stays open, and its text is that of the error
        // thrown by the write.
        QTRY_VERIFY(TransientMessage::current(inbox));
        QCOMPARE(TransientMessage::current(inbox)->text(), QString("Network down"));
        QVERIFY(f.log.lines.isEmpty()); // neither the notices nor the dashboard were asked
        QCOMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Quay · k1"}));
    }

    void noticeOpensTheTeamSheetOfItsWeek_data() {
        QTest::addColumn<QJsonValue>("week");
        QTest::addColumn<QString>("location");
        QTest::newRow("with a week") << QJsonValue("2026-03-02")
                                     << "/master-programme/team-sheet?from=dashboard&week=2026-03-02";
        // A notice with a null week still opens the team sheet, with the week parameter present
        // but blank.
        QTest::newRow("without a week") << QJsonValue() << "/master-programme/team-sheet?from=dashboard&week=";
    }
    void noticeOpensTheTeamSheetOfItsWeek() {
        QFETCH(QJsonValue, week);
        QFETCH(QString, location);
        InboxFixture f;
        f.notices = {noticeRow("n1", week)};
        f.unreadNotices = 1;
        f.show();
        QTRY_COMPARE(f.button->badge()->countText(), QString("1"));
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_COMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Week plan n1"}));
        // Becomes null when the dialog is deleted, so the check below can wait for that. A plain
        // pointer would be left dangling.
        QPointer<BidApprovalInboxDialog> first(inbox);
        InboxFixture::one<QPushButton>(inbox, "alertRow")->click();
        QTRY_COMPARE(f.navigation.log, QStringList({"push " + location}));
        QTRY_VERIFY(!first);
        QVERIFY(!f.inbox());
        QVERIFY(f.log.lines.isEmpty()); // not read while the team sheet is open
        // Plays the user leaving the team sheet. The callback is taken out of the list and then
        // called, and only this may mark the notice as read.
        f.navigation.openPages.takeFirst()();
        QTRY_COMPARE(f.log.lines, QStringList({"rpc read_user_notification p_id"}));
        // The log shows only the argument's name, so the id itself is read from the recorded call.
        QCOMPARE(f.backend->last("rpc read_user_notification")->values.value("p_id").toString(), QString("n1"));
        QTRY_VERIFY(f.inbox()); // and the inbox opens again
        // Notices are listed among the alerts but are not passed to the dashboard's handler.
        QVERIFY(f.opened.isEmpty());
    }

    void alertsGoToTheDashboardThenTheInboxReturns() {
        InboxFixture f;
        f.alerts = {inboxAlert("k1")};
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_COMPARE(f.rowTitles(inbox, "alertRow"), QStringList({"Quay · k1"}));
        QPointer<BidApprovalInboxDialog> first(inbox);
        InboxFixture::one<QPushButton>(inbox, "alertRow")->click();
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first(), inboxAlert("k1"));
        // The inbox that returns is a new dialog, so being visible is not enough and it must also
        // differ from the first. If the first has been deleted its pointer is null, and the
        // comparison still holds.
        QTRY_VERIFY(f.inbox() && f.inbox() != first.data());

        // A failing handler ends the loop with its message.
        f.openFailure = "Page unavailable";
        QTRY_COMPARE(f.rowTitles(f.inbox(), "alertRow"), QStringList({"Quay · k1"}));
        InboxFixture::one<QPushButton>(f.inbox(), "alertRow")->click();
        // The inbox closed before the handler ran, so the message is shown on the button. The
        // inbox does not open again after a failure.
        QTRY_VERIFY(TransientMessage::current(f.button));
        QCOMPARE(TransientMessage::current(f.button)->text(), QString("Page unavailable"));
        QVERIFY(!f.inbox());
    }

    void approvalRowMarksReadThenOpensTheReview_data() {
        QTest::addColumn<QString>("failOn");
        QTest::newRow("opens") << "";
        // Marking comes before the review, so a failure there has to keep the review closed.
        QTest::newRow("mark-read fails") << "markRead a1";
    }
    void approvalRowMarksReadThenOpensTheReview() {
        QFETCH(QString, failOn);
        InboxFixture f;
        f.approvals = {inboxApproval("a1", "approver")};
        f.log.failOn = failOn;
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_COMPARE(f.rowTitles(inbox, "approvalRow"), QStringList({"Approval required"}));
        QVERIFY(InboxFixture::one<QPushButton>(inbox, "approvalRow")->findChild<QLabel *>("unreadDot"));
        InboxFixture::one<QPushButton>(inbox, "approvalRow")->click();
        if (!failOn.isEmpty()) {
            // The inbox is still open at this point, so it shows the message itself. The rest of
            // the test needs an open review and is skipped for this row.
            QTRY_VERIFY(TransientMessage::current(inbox));
            QCOMPARE(TransientMessage::current(inbox)->text(), QString("Network down"));
            QVERIFY(!inbox->findChild<BidDecisionReviewDialog *>());
            return;
        }
        QTRY_VERIFY(inbox->findChild<BidDecisionReviewDialog *>());
        QCOMPARE(f.log.lines, QStringList({"markRead a1"}));
        // Closing the review reloads the approvals.
        f.approvals = {inboxApproval("a1", "approver", true)};
        // The changed list above reaches the inbox only when the approvals are read again, so the
        // dot disappearing is the sign of a reload.
        inbox->findChild<BidDecisionReviewDialog *>()->reject();
        // The row can be missing for a moment while the list is rebuilt, so it is checked before
        // its dot is looked up.
        QTRY_VERIFY(InboxFixture::one<QPushButton>(inbox, "approvalRow") &&
                    !InboxFixture::one<QPushButton>(inbox, "approvalRow")->findChild<QLabel *>("unreadDot"));
        QVERIFY(f.inbox() == inbox);
    }

    void rowTitlesByState() {
        InboxFixture f;
        // The first two rows have no outcome and are titled by role. The last two have the same
        // role and status, so their titles can only come from the outcome: "no_bid" gives "No Bid
        // decision recorded".
        f.approvals = {inboxApproval("a1", "approver"), inboxApproval("c1", "cc"),
                       inboxApproval("c2", "cc", false, "no_bid"), inboxApproval("c3", "cc", false, "conditional_bid")};
        BidApprovalInboxDialog *inbox = f.openInbox();
        QTRY_COMPARE(f.rowTitles(inbox, "approvalRow"),
                     QStringList({"Approval required", "Copied for information", "No Bid decision recorded",
                                  "Conditional Bid decision recorded"}));
    }

    void headerByWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("closeTip");
        // 599 and 600 lie on either side of the limit, so 600 is the first width with the wide
        // header.
        QTest::newRow("narrow") << 599 << "narrowInboxHeader"
                                << "Close actions";
        QTest::newRow("wide") << 600 << "wideInboxHeader"
                              << "Close notifications";
    }
    void headerByWindowWidth() {
        QFETCH(int, width);
        QFETCH(QString, closeTip);
        InboxFixture f;
        // Resized before the inbox is opened, since it is the window's width that decides and not
        // the dialog's.
        f.window.resize(width, 700);
        BidApprovalInboxDialog *inbox = f.openInbox();
        QVERIFY(inbox);
        QFETCH(QString, header);
        QTRY_VERIFY(InboxFixture::one<QWidget>(inbox, header));
        // Both headers use the same name for their close button, so the tip shows that the button
        // belongs to the expected header.
        QCOMPARE(InboxFixture::one<QToolButton>(inbox, "closeInbox")->toolTip(), closeTip);
    }
};

} // namespace

// The test class is in the unnamed namespace, so the main macro and the generated code included
// after it have to be in this same source file to reach it.
PELLORIN_TEST_MAIN(TestBidApprovalInbox)
#include "test_bid_approval_inbox.moc"
