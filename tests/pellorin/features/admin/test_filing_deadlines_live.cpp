// Filing deadlines against the test backend: only platform administrators read or write them; a
// new deadline's retry writes the same row; the list's order; the reminders, each once, to every
// platform administrator and by mail, again after a new due date, never for a completed deadline
// and only in the daytime; and in the running app the portal adds a deadline and completes it.

#include "backend_http.h"
#include "live_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "features/admin/data/admin_filing_deadlines.h"
#include "features/admin/presentation/admin_filing_deadlines_panel.h"
#include "model/members/data/auth_repository.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "cluster.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "functions/sales_ledger.h"
#include "gateway.h"
#include "model/members/domain/account_settings.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"

#include "test_registry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// Without braces, because the id goes as it is into JSON bodies and URL filters; QUuid's default
// text form would add them.
QString deadlineId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The failure's text, or empty when the task did not fail.
template<typename Task>
QString deadlineFailure(Task &&task) {
    try {
        async::waitForTask(std::forward<Task>(task));
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what()).isEmpty() ? QStringLiteral("failed") : QString::fromUtf8(error.what());
    }
    return {};
}

// The day in London, whatever zone the machine runs in. At 23:30 UTC on 30 June it is already
// 00:30 on 1 July there, and a date taken from UTC would put each offset below one day out.
QDate ukToday() { return QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/London")).date(); }

// A whole hour of today's London clock, summer time included, to hand to the reminder run in place
// of the current time.
QDateTime ukTime(int hour) { return QDateTime(ukToday(), QTime(hour, 0), QTimeZone("Europe/London")); }

// The outbox mails of a gateway's own data folder that name `text`.
QStringList mailsNaming(const QString &dataDir, const QString &text) {
    // Returns whole mails, headers included, in file name order. A folder without an outbox lists
    // no files, so "nothing was sent" comes back as an empty list and not as an error.
    QStringList found;
    const QDir outbox(dataDir + QStringLiteral("/outbox"));
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QString mail = QString::fromUtf8(file.readAll());
            if (mail.contains(text)) {
                found << mail;
            }
        }
    }
    return found;
}

// The calendar of the date picker showing now (earlier pickers may linger hidden until deleted).
QCalendarWidget *shownDatePicker() {
    // Goes through all widgets, not just top-level ones, because the calendar is a child of the
    // picker's window. Visibility is asked of that window.
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *calendar = qobject_cast<QCalendarWidget *>(widget);
        if (calendar && calendar->objectName() == QStringLiteral("datePickerCalendar") &&
            calendar->window()->isVisible()) {
            return calendar;
        }
    }
    return nullptr;
}

} // namespace

class TestFilingDeadlinesLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    QString ownerEmail, secondEmail, companyEmail;
    QString ownerId, secondId;
    std::unique_ptr<PellorinApp> m_app;

    // Reads with the service key, so the tests see what the database holds and not what the
    // account under test may see. An unknown id gives an empty object; a value missing from it is
    // undefined, which isNull does not accept, so the isNull checks on reminded_at also prove that
    // the row was found.
    QJsonObject stored(const QString &id) {
        const QJsonArray rows = b.get("/rest/v1/platform_filing_deadlines?select=*&id=eq." + id, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The recipients of the reminders titled `title`, one entry per notification.
    QStringList remindedUsers(const QString &title) {
        // Repeats are kept on purpose: counting one user's id in the result tells how many times
        // that user was reminded. The title is percent-encoded because it holds spaces.
        QStringList users;
        const QJsonArray rows = b.get("/rest/v1/user_notifications?select=recipient_id,kind,body&title=eq." +
                                          QUrl::toPercentEncoding(title),
                                      b.serviceKey)
                                    .rows();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value("kind").toString() == QLatin1String("filing_deadline")) {
                users << row.toObject().value("recipient_id").toString();
            }
        }
        users.sort();
        return users;
    }
    void addDeadline(const QString &title, const QDate &due, bool complete = false) {
        // Writes the row over HTTP with the service key, without the repository, so a deadline can
        // begin as completed in a single step. The id is not returned; a test that needs it looks
        // the row up by title.
        const QJsonObject row{{"id", deadlineId()},
                              {"kind", "other"},
                              {"title", title},
                              {"due_on", due.toString(Qt::ISODate)},
                              {"is_complete", complete}};
        QCOMPARE(b.send("POST", "/rest/v1/platform_filing_deadlines", row, b.serviceKey).status, 201);
    }

private Q_SLOTS:
    void initTestCase() {
        prepareApplication();
        PELLORIN_NEED_TEST_BACKEND();
        // Fresh addresses for each run, so signing up does not collide with accounts already in
        // the database.
        ownerEmail = uniqueEmail("filing.owner");
        secondEmail = uniqueEmail("filing.second");
        companyEmail = uniqueEmail("filing.company");
        QByteArray token;
        std::tie(token, ownerId) = b.signUp(ownerEmail, {{"full_name", "Olive Owner"}});
        std::tie(token, secondId) = b.signUp(secondEmail, {{"full_name", "Sam Second"}});
        std::tie(token, std::ignore) =
            b.signUp(companyEmail, {{"full_name", "Cal Company"}, {"business_name", "Filing Co"}});
        // Two platform administrators, so that a reminder sent to just one of them would show. The
        // company account gets no such row and stands for an ordinary signed-in user.
        for (const QString &admin : {ownerId, secondId}) {
            QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", admin}}, b.serviceKey).status,
                     201);
        }
    }
    // Runs after each test function, including one that stopped at a failed check. The app goes
    // first because it works on the process client that is ended next; tests that started no such
    // client skip that step.
    void cleanup() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
    }
    // Undoes the settings location that the portal test sets.
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    // A company administrator and an anonymous caller read nothing and change nothing.
    void othersGetNothing_data() {
        QTest::addColumn<bool>("anonymous");
        QTest::newRow("company administrator") << false;
        QTest::newRow("anonymous") << true;
    }
    void othersGetNothing() {
        QFETCH(bool, anonymous);
        auto owner = liveClient(ownerEmail);
        auto ownerStore = std::make_shared<AdminFilingDeadlineRepository>(owner.get());
        const QString id = deadlineId();
        // The row the other caller will try to read and change; being written by a real
        // administrator, it also shows that the same calls do work with the right account.
        async::waitForTask(ownerStore->save(QDate(2090, 1, 31), id, true, "vat_return", "Kept VAT return"));

        auto other = anonymous ? liveClient() : liveClient(companyEmail);
        auto store = std::make_shared<AdminFilingDeadlineRepository>(other.get());
        bool readNothing = false;
        try {
            // The backend may answer with an empty list or refuse outright, and both mean that
            // nothing was read. Another kind of error is not caught and fails the test.
            readNothing = async::waitForTask(store->load()).isEmpty();
        } catch (const backend::BackendError &) {
            readNothing = true;
        }
        QVERIFY(readNothing);
        QVERIFY(!deadlineFailure(store->save(QDate(2090, 2, 1), deadlineId(), true, "other", "Intruder")).isEmpty());
        // Changing a row the caller cannot see must be reported as a failure and not pass silently
        // as an update of no rows. The stored title and flag are then read back to make sure.
        QVERIFY(!deadlineFailure(store->save(QDate(2090, 2, 1), id, false, "other", "Taken over")).isEmpty());
        QVERIFY(!deadlineFailure(store->setComplete(id, true)).isEmpty());
        QCOMPARE(stored(id).value("title").toString(), QStringLiteral("Kept VAT return"));
        QCOMPARE(stored(id).value("is_complete").toBool(), false);
        // Only the service may send reminders.
        const QByteArray token = anonymous ? b.anonKey : b.signIn(companyEmail, testPassword).first;
        // The deadline is due on 31 January 2090, so its reminder date is 17 January, and the time
        // given is noon on the 20th. Had the call been let through, this row would have been ready
        // for a reminder, which is what gives the empty stamp below its meaning.
        QVERIFY(b.rpc("app_send_filing_deadline_reminders", {{"p_now", "2090-01-20T12:00:00Z"}}, token).status >= 400);
        QVERIFY(stored(id).value("reminded_at").isNull());
    }

    // A new deadline's save that is tried again writes the same row; an existing one must be there;
    // the reminder stamp is the database's own.
    void saving() {
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<AdminFilingDeadlineRepository>(owner.get());
        const QString id = deadlineId();
        // No editor is involved here, so the outer spaces must be taken off somewhere below it.
        async::waitForTask(store->save(QDate(2091, 3, 31), id, true, "vat_payment", "  VAT Q1  "));
        QJsonObject row = stored(id);
        QCOMPARE(row.value("title").toString(), QStringLiteral("VAT Q1"));
        QCOMPARE(row.value("kind").toString(), QStringLiteral("vat_payment"));
        QCOMPARE(row.value("is_complete").toBool(), false);
        // The same id, again marked as new, with another title and date: the second write replaces
        // the first and does not fail as a duplicate.
        async::waitForTask(store->save(QDate(2091, 4, 7), id, true, "vat_payment", "VAT Q1 (again)"));
        row = stored(id);
        QCOMPARE(row.value("title").toString(), QStringLiteral("VAT Q1 (again)"));
        QCOMPARE(row.value("due_on").toString(), QStringLiteral("2091-04-07"));

        // The opposite case: saving or completing an id that does not exist must fail, so an edit
        // of a vanished deadline can never create one.
        QVERIFY(!deadlineFailure(store->save(QDate(2091, 1, 1), deadlineId(), false, "other", "Nowhere")).isEmpty());
        QVERIFY(!deadlineFailure(store->setComplete(deadlineId(), true)).isEmpty());
        // One character more than the editor's field accepts, sent past the editor, so it is the
        // backend that must refuse it.
        QVERIFY(
            !deadlineFailure(store->save(QDate(2091, 1, 1), deadlineId(), true, "other", QString(121, 'x'))).isEmpty());
        const QByteArray ownerToken = b.signIn(ownerEmail, testPassword).first;
        // Uses the administrator's own token, not the service key: even an account that may edit
        // the deadline may not set its reminder stamp.
        QVERIFY(b.send("PATCH", "/rest/v1/platform_filing_deadlines?id=eq." + id,
                       QJsonObject{{"reminded_at", "2000-01-01T00:00:00Z"}}, ownerToken)
                    .status >= 400);
        QVERIFY(stored(id).value("reminded_at").isNull());
    }

    // Open deadlines first, each group by due date.
    void order() {
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<AdminFilingDeadlineRepository>(owner.get());
        const QString later = deadlineId(), sooner = deadlineId(), done = deadlineId();
        // Saved out of order on purpose. "Later" goes in before "Sooner", and "Done" has the
        // earliest date of the three, so neither the order of insertion nor the date alone would
        // give the expected result.
        async::waitForTask(store->save(QDate(2092, 5, 1), later, true, "other", "Later"));
        async::waitForTask(store->save(QDate(2092, 1, 1), sooner, true, "other", "Sooner"));
        async::waitForTask(store->save(QDate(2091, 12, 1), done, true, "other", "Done"));
        async::waitForTask(store->setComplete(done, true));
        QStringList ids;
        for (const FilingDeadline &deadline : async::waitForTask(store->load())) {
            // The database also holds deadlines from the other tests, so only the relative order
            // of these three is compared.
            if (deadline.id == later || deadline.id == sooner || deadline.id == done) {
                ids << deadline.id;
            }
        }
        QCOMPARE(ids, (QStringList{sooner, later, done}));
    }

    // In the daytime each deadline due a reminder reaches every platform administrator and the owner's
    // mailbox once; a new due date reminds again; a completed one never; a night run sends nothing.
    void reminders() {
        QTemporaryDir data;
        localbase::Settings settings;
        settings.dataDir = data.path();
        // The gateway has its own data folder, and with it an outbox no other test writes to, but
        // connects to the test backend's cluster. What it sends can therefore be read back over
        // HTTP.
        const localbase::Cluster cluster(TestBackend::dataDir());
        localbase::Gateway gw(settings, QByteArray(64, 's'), cluster.conninfo("authenticator"),
                              cluster.conninfo("postgres"));
        const QString owner = QStringLiteral("owner@pellorin.test");
        // Marks this run's titles, since notifications and mails are found by title and earlier
        // runs may have left theirs behind.
        const QString tag = deadlineId().left(8);
        const QString due = "Reminded " + tag, done = "Completed " + tag, night = "Night " + tag,
                      far = "Far off " + tag;
        // With the reminder 14 days ahead, a deadline in 10 days has been ready for 4 days. The
        // one in 5 days would be ready too but is completed, and the one in 15 days only becomes
        // ready tomorrow.
        addDeadline(due, ukToday().addDays(10));
        addDeadline(done, ukToday().addDays(5), true);
        addDeadline(far, ukToday().addDays(15));

        // Held only to at least 1, as the shared database may have more to remind about; exact
        // numbers are taken from this run's own titles below.
        QVERIFY(localbase::sendFilingDeadlineReminders(gw, ukTime(12), owner) >= 1);
        QStringList reminded = remindedUsers(due);
        QCOMPARE(reminded.count(ownerId), 1);
        QCOMPARE(reminded.count(secondId), 1);
        const QJsonArray admins = b.get("/rest/v1/platform_admins?select=user_id", b.serviceKey).rows();
        // Other runs may have left administrators too, so the total is not fixed. With each of the
        // two counted once, it still must not exceed the number of administrators there are.
        QVERIFY(reminded.size() <= admins.size());
        const QStringList mails = mailsNaming(data.path(), due);
        // One mail although at least two people were notified: the mail goes to the owner address
        // passed in, not to each administrator.
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails.first().startsWith("To: " + owner + "\n"));
        QVERIFY(mails.first().contains(filingDate(ukToday().addDays(10))));
        const QJsonArray bodies = b.get("/rest/v1/user_notifications?select=body&recipient_id=eq." + ownerId +
                                            "&title=eq." + QUrl::toPercentEncoding(due),
                                        b.serviceKey)
                                      .rows();
        QCOMPARE(bodies.first().toObject().value("body").toString(), "Due " + filingDate(ukToday().addDays(10)));
        QVERIFY(remindedUsers(done).isEmpty());
        QVERIFY(remindedUsers(far).isEmpty());

        // An hour later on the same day nothing about the deadline has changed, so neither the
        // notification nor the mail may be repeated.
        localbase::sendFilingDeadlineReminders(gw, ukTime(13), owner);
        QCOMPARE(remindedUsers(due).count(ownerId), 1);
        QCOMPARE(mailsNaming(data.path(), due).size(), 1);

        // A new due date is reminded again.
        const QJsonArray row =
            b.get("/rest/v1/platform_filing_deadlines?select=id&title=eq." + QUrl::toPercentEncoding(due), b.serviceKey)
                .rows();
        auto client = liveClient(ownerEmail);
        auto store = std::make_shared<AdminFilingDeadlineRepository>(client.get());
        // Moved from 10 days ahead to 11, which is still inside the 14 days, so the next run
        // should remind at once. Both counts then go from 1 to 2.
        async::waitForTask(
            store->save(ukToday().addDays(11), row.first().toObject().value("id").toString(), false, "other", due));
        localbase::sendFilingDeadlineReminders(gw, ukTime(14), owner);
        QCOMPARE(remindedUsers(due).count(secondId), 2);
        QCOMPARE(mailsNaming(data.path(), due).size(), 2);
        QVERIFY(remindedUsers(done).isEmpty());

        // At night nothing goes; the next daytime check sends it.
        addDeadline(night, ukToday().addDays(2));
        // Ready for 12 days already, so only the hour can hold it back. Together with the run at 8
        // this fixes the edges: 8:00 is inside the daytime and 18:00 is already outside. The run
        // goes by the time it is given, so these calls need not follow the clock.
        QCOMPARE(localbase::sendFilingDeadlineReminders(gw, ukTime(3), owner), 0);
        QCOMPARE(localbase::sendFilingDeadlineReminders(gw, ukTime(18), owner), 0);
        QVERIFY(remindedUsers(night).isEmpty());
        QVERIFY(mailsNaming(data.path(), night).isEmpty());
        // The night runs must not have marked the deadline as reminded, or this one would pass it
        // over.
        QVERIFY(localbase::sendFilingDeadlineReminders(gw, ukTime(8), owner) >= 1);
        QCOMPARE(remindedUsers(night).count(ownerId), 1);
        QCOMPARE(mailsNaming(data.path(), night).size(), 1);
        QVERIFY(remindedUsers(done).isEmpty());
    }

    // A local run's backend serves with the settings scripts/run gives it: the reminders go to the
    // platform owner address the app is built with, so they land in the outbox, and the accounting
    // report reads the ledger shipped for it.
    void aLocalRunMailsRemindersToTheAppsOwnerAddress() {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both variables are taken out of the inherited environment, so the values printed below
        // come from the script and not from the shell that started the tests.
        environment.remove(QStringLiteral("LOCALBASE_SALES_LEDGER"));
        environment.remove(QStringLiteral("LOCALBASE_PLATFORM_OWNER_EMAIL"));
        shell.setProcessEnvironment(environment);
        shell.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral(". \"$1/scripts/lib/local-backend.sh\" && local_backend_environment \"$2\" && "
                            "printf '%s\\n%s\\n' \"$LOCALBASE_PLATFORM_OWNER_EMAIL\" \"$LOCALBASE_SALES_LEDGER\""),
             QStringLiteral("settings"), QStringLiteral(PELLORIN_SOURCE_DIR), QStringLiteral(PELLORIN_BUILD_DIR)});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        const QStringList settings = QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Two lines, each with its own line end, split into three parts of which the last is
        // empty. Stray output from the script would change the number.
        QCOMPARE(settings.size(), 3);
        const QString owner = settings.at(0);
        QCOMPARE(owner, AccountSettings::built().platformOwnerEmail);
        // Needed beside the comparison above, which two empty addresses would also pass.
        QVERIFY(!owner.isEmpty());
        QVERIFY(
            localbase::readSalesLedgerFile(settings.at(1), {QDate(2026, 1, 1), QDate(2026, 12, 31), ukToday()}).sales);

        QTemporaryDir data;
        localbase::Settings gatewaySettings;
        gatewaySettings.dataDir = data.path();
        const localbase::Cluster cluster(TestBackend::dataDir());
        localbase::Gateway gw(gatewaySettings, QByteArray(64, 's'), cluster.conninfo("authenticator"),
                              cluster.conninfo("postgres"));
        const QString title = "Local run " + deadlineId().left(8);
        // Due in 4 days, so its reminder date was 10 days ago and the run below has to send it.
        addDeadline(title, ukToday().addDays(4));
        QVERIFY(localbase::sendFilingDeadlineReminders(gw, ukTime(11), owner) >= 1);
        const QStringList mails = mailsNaming(data.path(), title);
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails.first().startsWith("To: " + owner + "\n"));
    }

    // In the running app: the portal's deadlines panel adds a deadline through its editor and the date
    // picker, lists it, and marks it complete from its menu.
    void thePortalAddsAndCompletesADeadline() {
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // Signing in on the process client comes before the app is built, so the app starts with a
        // session and finds its own way to the administrator's page.
        async::waitForTask(auth.signIn(ownerEmail, testPassword));
        // Puts the app's settings in this test's temporary folder; it has to come before the
        // platform is initialised.
        detail::resetAppPlatform(m_dir.filePath("filing"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/admin"), 15000);
        AdminFilingDeadlinesPanel *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = m_app->routerView()->currentPage()->findChild<AdminFilingDeadlinesPanel *>()),
                                 20000);
        panel->addButton()->click();
        FilingDeadlineEditor *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_app->findChild<FilingDeadlineEditor *>()), 5000);
        editor->kindChoice()->setCurrentIndex(editor->kindChoice()->findData("confirmation_statement"));
        const QString name = "Statement " + deadlineId().left(8);
        qobject_cast<QLineEdit *>(editor->nameField()->editor())->setText(name);
        editor->dueDateButton()->click();
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = shownDatePicker()));
        calendar->setSelectedDate(QDate(2093, 6, 30));
        // Accepts the picker's dialog as its confirming button would. Selecting a day in the
        // calendar is not enough; the wait below shows that the date reached the editor, as 30
        // June less 14 days is 16 June.
        qobject_cast<QDialog *>(calendar->window())->accept();
        QTRY_COMPARE(editor->reminderText(), QStringLiteral("Reminder date 16 Jun 2093"));
        // A new deadline has no id until it is saved.
        QVERIFY(editor->deadlineId().isEmpty());
        editor->saveButton()->click();
        // Waits until the editor is gone from the app's object tree, not merely hidden, with extra
        // time for a real backend.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<FilingDeadlineEditor *>(), 15000);
        // Looks the row up by name on each call, because a reload may replace the row widgets and
        // a kept pointer could then be left dangling. It gives null while the row is not listed.
        const auto rowOf = [panel, &name]() -> FilingDeadlineRow * {
            for (FilingDeadlineRow *row : panel->rows()) {
                if (row->deadline().title == name) {
                    return row;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(), 15000);
        QCOMPARE(rowOf()->deadline().kind, QStringLiteral("confirmation_statement"));
        QCOMPARE(rowOf()->line(), QStringLiteral("Due 30 Jun 2093 \u2022 Reminder date 16 Jun 2093"));
        for (QAction *action : rowOf()->actionsMenu()->actions()) {
            if (action->text() == QLatin1String("Mark complete")) {
                action->trigger();
            }
        }
        // The null check comes first because the row can be missing for a moment while the list
        // loads again.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf() && rowOf()->deadline().isComplete, 15000);
        QCOMPARE(rowOf()->line(), QStringLiteral("Due 30 Jun 2093 \u2022 Completed"));
        // Read from the database as well, so the panel cannot pass by changing only what it shows.
        QCOMPARE(stored(rowOf()->deadline().id).value("is_complete").toBool(), true);
    }
};

PELLORIN_TEST_MAIN(TestFilingDeadlinesLive)
#include "test_filing_deadlines_live.moc"
