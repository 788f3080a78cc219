/*
 * Checks how notification rows are parsed, how the list and the unread count are loaded, what
 * badge counts reach the host, and what opening a row marks as read. Each test gets a fresh
 * container over a fake backend, which answers from the fixture's members and records the calls
 * made to it. The tests read providers from that container, then compare both the values and the
 * recorded calls. A member changed after a provider has loaded shows up once that provider is
 * invalidated and asks again. For the badge, two connected messengers carry the app's calls to a
 * handler that stands in for the host.
 */
#include "async/wait_for.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "core/errors/app_error.h"
#include "core/platform/host_channels.h"
#include "fake_accounts_backend.h"
#include "features/notifications/data/notifications_providers.h"
#include "features/notifications/presentation/app_notifications.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::notifications;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Leaving kind out gives a row without that key, while passing a null value gives a row whose kind
// is null. The parser has to cope with both. An unread row has a null read_at.
QJsonObject notificationRow(const QString &id, const QJsonValue &kind = QJsonValue::Undefined, bool read = false) {
    QJsonObject row{{"id", id},
                    {"title", "Week plan " + id},
                    {"body", "Published"},
                    {"week_start", "2026-12-14"},
                    {"created_at", "2026-12-16T09:30:00.123456+00:00"},
                    {"read_at", read ? QJsonValue("2026-12-16T10:00:00+00:00") : QJsonValue()}};
    if (!kind.isUndefined()) {
        row.insert("kind", kind);
    }
    return row;
}

// The host's desktop channel, keeping the badge counts it is sent.
struct BadgeHost {
    channels::BinaryMessenger hostSide;
    channels::BinaryMessenger appSide;
    QList<int> badges;
    // The handler and the host messenger setting both point into this object, so it must stay in
    // place and outlive whatever sends badges through it.
    BadgeHost() {
        channels::connectMessengers(hostSide, appSide);
        // The handler is kept by the messenger; the channel object only names it.
        channels::MethodChannel channel(QString::fromLatin1(desktopChannelName), &hostSide);
        channel.setMethodCallHandler([this](channels::MethodCall call) -> QCoro::Task<QVariant> {
            if (call.method == QLatin1String("setNotificationBadge")) {
                // The count is kept before the throw below, so a test sees what was sent even
                // though the call is answered as not implemented.
                badges << call.arguments.toMap().value("count").toInt();
            }
            throw channels::MethodNotImplemented(call.method); // as this system's host answers
            // Never reached, but the co_return makes the lambda a coroutine, so that the throw
            // above ends up in the returned task instead of leaving the call directly.
            co_return QVariant();
        });
        setHostMessenger(&appSide);
    }
    // Clears the host messenger, which would otherwise point at a destroyed appSide in the tests
    // that follow.
    ~BadgeHost() { setHostMessenger(nullptr); }
};

class TestNotifications : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAccountsBackend> m_backend;
    std::unique_ptr<state::ProviderContainer> m_container;
    QJsonArray m_rows;
    // Differs on purpose from the single unread row in m_rows, so a result of 7 must come from the
    // count and a result of 1 from the list.
    qint64 m_unread = 0;
    bool m_countFails = false;

    // Whether the provider has finished loading (within 3 s).
    template<typename T>
    bool settles(const state::FutureProvider<T> &provider) {
        // Reading the provider starts its load, and the wait keeps the event loop running
        // meanwhile. It checks nothing but isLoading(), so the caller still has to look at the
        // value or the error.
        return QTest::qWaitFor([&] { return !m_container->read(provider).isLoading(); }, 3000);
    }

private Q_SLOTS:
    void init() {
        m_rows = QJsonArray{notificationRow("n1"), notificationRow("n2", "filing_deadline", true)};
        m_unread = 7;
        m_countFails = false;
        m_backend = std::make_shared<FakeAccountsBackend>();
        // Looks at the members when a call arrives, not when the function is set, so a test can
        // change the answers later on.
        m_backend->answer = [this](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                return m_rows;
            }
            if (call.kind == "count") {
                if (m_countFails) {
                    throw std::runtime_error("offline");
                }
                return double(m_unread);
            }
            return QJsonValue(1);
        };
        m_container = std::make_unique<testing::AppContainer>();
        state::setState(*m_container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(m_backend));
        state::setState(*m_container, signedInUserIdProvider, std::optional<QString>("u1"));
    }
    // Drops the container after each test function, when the widgets a test made on its stack are
    // already gone.
    void cleanup() { m_container.reset(); }

    void rowsAreRead_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("hasWeek");
        QTest::newRow("no kind: a team plan") << notificationRow("a") << "team_plan" << false << true;
        QTest::newRow("null kind: a team plan") << notificationRow("a", QJsonValue()) << "team_plan" << false << true;
        QTest::newRow("filing deadline, read")
            << notificationRow("a", "filing_deadline", true) << "filing_deadline" << true << true;
        // An unreadable week leaves weekStart empty and the row usable, unlike an unreadable
        // created_at, which rowsAreRead() expects to throw.
        QJsonObject noWeek = notificationRow("a");
        noWeek.insert("week_start", "soon");
        QTest::newRow("unreadable week") << noWeek << "team_plan" << false << false;
    }
    void rowsAreRead() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, kind);
        QFETCH(bool, read);
        QFETCH(bool, hasWeek);
        const AppNotification n = AppNotification::fromJson(row);
        QCOMPARE(n.kind, kind);
        QCOMPARE(n.read, read);
        QCOMPARE(n.weekStart.has_value(), hasWeek);
        // The row's time has microseconds, and the parsed one keeps milliseconds: .123456 becomes
        // 123.
        QCOMPARE(n.createdAt, QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 123), Qt::UTC));
        QJsonObject bad = row;
        bad.insert("created_at", "yesterday");
        QVERIFY_THROWS_EXCEPTION(RowTypeError, AppNotification::fromJson(bad));
    }

    void listAndCountAreTheUsersOwn() {
        QVERIFY(settles(appNotificationsProvider));
        QCOMPARE(m_container->read(appNotificationsProvider).value().size(), 2);
        const BackendCall *select = m_backend->last("select user_notifications");
        QVERIFY(select);
        QCOMPARE(FakeAccountsBackend::filterValue(*select, "recipient_id"), QJsonValue("u1"));
        QCOMPARE(select->query.limit, std::optional<int>(200));
        QCOMPARE(select->query.orderBy, std::optional<QString>("created_at"));
        // With a limit in place the direction matters: descending order makes the 200 rows the
        // newest ones.
        QVERIFY(select->query.descending);
        // The badge counts over all of them, not only the 200 listed.
        QVERIFY(settles(notificationUnreadCountProvider));
        QCOMPARE(m_container->read(notificationUnreadCountProvider).value(), qint64(7));
        QCOMPARE(m_container->read(unreadAppNotificationsProvider), qint64(7));
        const BackendCall *count = m_backend->last("count user_notifications");
        QCOMPARE(FakeAccountsBackend::filterValue(*count, "read_at"), QJsonValue("is null"));
    }

    void failedCountFallsBackToTheList() {
        // Set before the first read, so the count never succeeds and there is no earlier value to
        // fall back on.
        m_countFails = true;
        QVERIFY(settles(appNotificationsProvider));
        QTRY_VERIFY(m_container->read(notificationUnreadCountProvider).hasError());
        QCOMPARE(m_container->read(unreadAppNotificationsProvider), qint64(1)); // n1 is unread
    }

    void signedOutIsEmptyAndBadgeIsSentOnlyOnChange() {
        // Has to exist before the scope, or the first badge would have no host to go to.
        BadgeHost host;
        state::setState(*m_container, signedInUserIdProvider, std::optional<QString>());
        QWidget root;
        state::attachProviderContainer(&root, m_container.get());
        auto *scope = new AppNotificationBadgeScope(nullptr, &root);
        root.show();
        QTRY_COMPARE(host.badges, QList<int>({0}));
        // Signed out, the zero is known without asking the backend.
        QCOMPARE(m_backend->calls.size(), 0);

        state::setState(*m_container, signedInUserIdProvider, std::optional<QString>("u1"));
        QTRY_COMPARE(host.badges, QList<int>({0, 7}));
        m_container->invalidate(appNotificationsProvider); // the same count again: nothing sent
        // Waits until the second count has been asked for before m_unread changes; otherwise that
        // request might already answer 3 and the repeated 7 would go untested.
        QTRY_COMPARE(m_backend->log().count("count user_notifications"), 2);
        m_unread = 3;
        m_container->invalidate(appNotificationsProvider);
        // Comparing the whole list also proves that the repeated 7 was not sent a second time.
        QTRY_COMPARE(host.badges, QList<int>({0, 7, 3}));
        QCOMPARE(scope->lastSent(), std::optional<qint64>(3));
    }

    void openingARowMarksItRead() {
        // Loads the list once up front, so the select counts at the end have a known start.
        QVERIFY(settles(appNotificationsProvider));
        const AppNotification teamPlan = AppNotification::fromJson(notificationRow("t1"));
        const AppNotification deadline = AppNotification::fromJson(notificationRow("f1", "filing_deadline"));

        // A team plan without a way to open it: nothing happens, it stays unread.
        async::waitForTask(openAppNotification(*m_container, teamPlan, {}));
        QVERIFY(!m_backend->last("rpc read_user_notification"));

        std::optional<QDate> opened;
        OpenTeamPlan open = [&opened](std::optional<QDate> week) -> QCoro::Task<> {
            opened = week;
            co_return;
        };
        async::waitForTask(openAppNotification(*m_container, teamPlan, open));
        QCOMPARE(opened, std::optional<QDate>(QDate(2026, 12, 14)));
        QCOMPARE(m_backend->last("rpc read_user_notification")->values, QJsonObject({{"p_id", "t1"}}));

        // Cleared so that a week left over from the team plan can't be taken for one opened by the
        // deadline.
        opened.reset();
        async::waitForTask(openAppNotification(*m_container, deadline, open));
        QVERIFY(!opened); // a deadline is marked read at once
        QCOMPARE(m_backend->last("rpc read_user_notification")->values, QJsonObject({{"p_id", "f1"}}));

        async::waitForTask(markAllAppNotificationsRead(*m_container));
        // Marking all uses the same call without p_id.
        QCOMPARE(m_backend->last("rpc read_user_notification")->values, QJsonObject());
        // The markings dropped the cached list: the next read fetches it again.
        QCOMPARE(m_backend->log().count("select user_notifications"), 1);
        // Dropping the list did not fetch it by itself: the log still shows one select, and this
        // read causes the second.
        QVERIFY(settles(appNotificationsProvider));
        QCOMPARE(m_backend->log().count("select user_notifications"), 2);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestNotifications)
#include "test_notifications.moc"
