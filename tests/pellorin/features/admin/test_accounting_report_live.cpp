// The accounting report function against the test backend: only platform administrators are
// answered, only for a period of two dates in order; without a sales ledger it says the payment
// records are not connected; with one the report is marked fictional, its sales follow the ledger
// and its cost side the platform accounting tables, supplier credits subtracting and unreviewed
// VAT holding back the reviewed input VAT. In the running app the portal loads a period from the
// ledger a local run ships and saves both exports.

#include "backend_http.h"
#include "live_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "features/admin/data/admin_accounting_report.h"
#include "features/admin/data/admin_dashboard_remote.h"
#include "features/admin/presentation/admin_accounting_panel.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "features/admin/presentation/admin_filing_deadlines_panel.h"
#include "model/members/data/auth_repository.h"

#include "async/wait_for.h"
#include "cluster.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "core/platform/file_download.h"
#include "gateway.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"

#include "test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// The withALedger test looks report rows up by this exact text, so the braces QUuid writes by
// default are left off.
QString reportRowId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The path is taken by value because a coroutine copies its parameters into its own frame; a
// reference could outlive the caller's temporary string.
QCoro::Task<std::optional<QString>> savedAt(QString path) { co_return path; }

// The review is a window of its own, not a child of the app's window, so it is looked for among
// the application's top-level widgets.
QWidget *shownPdfReview() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("pdfReviewPage") && top->isVisible()) {
            return top;
        }
    }
    // Null means not shown yet; the caller polls until a window comes back.
    return nullptr;
}

// Turns the outcome of a load into text that a data row can compare: the failure's message, or an
// empty string when the load succeeds. A load that wrongly succeeds therefore differs from the
// refusal expected.
QString reportLoadFailure(backend::BackendClient &client, const QString &from, const QString &to) {
    try {
        async::waitForTask(loadAdminAccountingReport(std::make_shared<ClientAdminDashboardRemote>(client), from, to));
    } catch (const std::exception &error) {
        // The pointer form of dynamic_cast gives null for another exception type instead of
        // throwing, so a failure outside the app's own errors is still reported through what().
        const auto *app = dynamic_cast<const AppError *>(&error);
        return app ? app->message() : QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// The accounts are made once in initTestCase and shared by the tests, while the running app
// belongs to a single test and is taken down in cleanup.
class TestAccountingReportLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    // Held as a member, not a local, so that cleanup can destroy the app before the process client
    // even when a failed check leaves the test early.
    std::unique_ptr<PellorinApp> m_app;
    // The emails sign in through the app's client; the admin token goes straight into the
    // hand-made request of reportFromOwnGateway.
    QString adminEmail, companyEmail;
    QByteArray adminToken, companyToken;

    // The report as a gateway of this process answers it, with the ledger at `ledger` (none: unset).
    localbase::HttpResponse reportFromOwnGateway(const QJsonObject &body, const QString &ledger) {
        // The same data directory as the running test backend, so rows posted through `b` are in
        // the database this gateway reads.
        const localbase::Cluster cluster(TestBackend::dataDir());
        QFile secretFile(TestBackend::dataDir() + "/jwt_secret");
        // The gateway must check tokens with the secret they were signed with, or the admin token
        // from signUp would not be accepted. Trimming drops a line end in the file, which would
        // otherwise count as part of the key.
        secretFile.open(QIODevice::ReadOnly);
        localbase::Gateway gw(localbase::Settings(), secretFile.readAll().trimmed(), cluster.conninfo("authenticator"),
                              cluster.conninfo("postgres"));
        // The request is built by hand and passed to the gateway directly, without a socket, so
        // the method, path, headers and peer that a connection would supply are filled in here.
        localbase::HttpRequest req;
        req.method = "POST";
        req.path = "/functions/v1/admin-accounting-report";
        req.headers.insert("apikey", b.anonKey);
        req.headers.insert("authorization", "Bearer " + adminToken);
        req.headers.insert("content-type", "application/json");
        req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        req.peer = "127.0.0.1";
        // The environment belongs to the whole process, so the ledger path is set just before the
        // request and cleared right after it. A null `ledger` becomes an empty value, and the end
        // of withALedger shows that this is answered as having no ledger.
        qputenv("LOCALBASE_SALES_LEDGER", ledger.toUtf8());
        localbase::HttpResponse response = gw.handle(req);
        qunsetenv("LOCALBASE_SALES_LEDGER");
        return response;
    }

private Q_SLOTS:
    void initTestCase() {
        prepareApplication();
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("report.admin");
        companyEmail = uniqueEmail("report.company");
        QString adminId;
        // signUp gives the token and the user id together; the id is needed below to enter the
        // user among the platform administrators.
        std::tie(adminToken, adminId) = b.signUp(adminEmail, {{"full_name", "Ada Admin"}});
        std::tie(companyToken, std::ignore) =
            b.signUp(companyEmail, {{"full_name", "Cal Company"}, {"business_name", "Report Co"}});
        // The service key makes the grant, since a signed-in client may not write this table. The
        // tests that expect the administrator to be answered depend on this row.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", adminId}}, b.serviceKey).status,
                 201);
    }

    void cleanup() {
        // The app goes first because it works through the process client, which is ended next. The
        // check is needed as cleanup runs after each test, including those that never start that
        // client.
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    // In the running app the accounting panel stands directly under the portal's header, the filing
    // deadlines after it; against a local run's backend (the shipped fictional ledger) it loads the
    // period, marked as test figures, and saves both accountant exports.
    void thePortalLoadsAPeriodAndSavesBothExports() {
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // Signing in comes before the app is built, so that it starts with a session and its
        // router can settle on /admin without a login form being filled in.
        async::waitForTask(auth.signIn(adminEmail, testPassword));
        // The app's platform data goes to a folder under the temporary directory, and this must be
        // set before initialiseAppPlatform runs.
        detail::resetAppPlatform(m_dir.filePath("report"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        QStringList offered;
        // Stands in for the save dialog: it notes the file name offered and answers with a path in
        // the temporary directory. The lambda is a plain function that calls the coroutine
        // savedAt, so its captures are used up before the coroutine can suspend.
        const auto saveInto = [this, &offered](QString, QString fileName) {
            offered << fileName;
            return savedAt(m_dir.filePath(fileName));
        };
        // Both exports get the same chooser, so `offered` lists their names in the order the
        // buttons are pressed.
        bindPort(m_app->container(), downloadSaveLocationPort, SaveLocationChooser(saveInto));
        bindPort(m_app->container(), pdfSaveLocationPort, SaveLocationChooser(saveInto));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/admin"), 15000);
        AdminDashboardContent *content = nullptr;
        // The search is repeated on each poll because the page's content may arrive after the
        // route has changed. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY_WITH_TIMEOUT((content = m_app->routerView()->currentPage()->findChild<AdminDashboardContent *>()),
                                 20000);
        // Index 0 is the header, so positions 1 and 2 pin the order of the two panels and not
        // merely their presence.
        QLayout *order = content->layout();
        QVERIFY(qobject_cast<AdminAccountingPanel *>(order->itemAt(1)->widget()));
        QVERIFY(qobject_cast<AdminFilingDeadlinesPanel *>(order->itemAt(2)->widget()));
        auto *panel = qobject_cast<AdminAccountingPanel *>(order->itemAt(1)->widget());
        // Nothing is loaded yet, so there is nothing to export; the same button is checked as
        // enabled once the report is in.
        QVERIFY(!panel->excelButton()->isEnabled());
        // The period it opens on: this year up to today.
        const QString name =
            QStringLiteral("Pellorin-Accountant-%1-to-%2.")
                .arg(panel->periodStart().toString(Qt::ISODate), panel->periodEnd().toString(Qt::ISODate));
        panel->loadButton()->click();
        // The wait ends on a report or on an error, so a refused load fails at the next line with
        // its own message and not with a bare timeout.
        QTRY_VERIFY_WITH_TIMEOUT(panel->report() || !panel->errorText().isEmpty(), 15000);
        QVERIFY2(panel->report(), qPrintable(panel->errorText()));
        QVERIFY(panel->report()->qaFixture);
        QVERIFY(!panel->report()->invoices.isEmpty());
        QVERIFY(panel->excelButton()->isEnabled() && panel->pdfButton()->isEnabled());

        panel->excelButton()->click();
        // Being idle is not enough, as the panel may not have become busy yet when first asked; a
        // name in `offered` proves that the export reached the chooser.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy() && !offered.isEmpty(), 20000);
        QCOMPARE(panel->errorText(), QString());
        QCOMPARE(offered, QStringList{name + "xlsx"});
        QFile workbook(m_dir.filePath(offered.last()));
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
        QVERIFY(workbook.read(2) == "PK");

        panel->pdfButton()->click();
        QWidget *review = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((review = shownPdfReview()), 30000);
        QAbstractButton *save = nullptr;
        // The button is found by its visible label, so a change to that wording has to be made
        // here too.
        for (QAbstractButton *button : review->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text() == QStringLiteral("Save PDF")) {
                save = button;
            }
        }
        QVERIFY(save);
        // The review may open before its document is ready, so the click waits until saving is
        // possible; clicking a disabled button does nothing.
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 20000);
        save->click();
        // The workbook's name is still the first entry, so the PDF's name makes two.
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 2, 20000);
        QCOMPARE(offered.last(), name + "pdf");
        QFile pdf(m_dir.filePath(offered.last()));
        // The name is offered before the file is written. The QFile is not open yet, so size()
        // asks the file system again on each poll.
        QTRY_VERIFY_WITH_TIMEOUT(pdf.size() > 0, 10000);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        // The PDF export is awaited to its end with the review closed, and the panel must then be
        // idle and show no error.
        review->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 20000);
        QCOMPARE(panel->errorText(), QString());
    }

    // Who is refused and with what, through the app's own load.
    void refusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("failure");
        const QString admins = "Only platform administrators can load the accounting report.";
        const QString period = "Choose a period as two yyyy-MM-dd dates, the first not after the last.";
        // The empty name stands for a visitor who is not signed in; refusals() turns it into an
        // empty email for liveClient.
        QTest::newRow("anonymous") << ""
                                   << "2025-04-06"
                                   << "2026-04-05" << admins;
        QTest::newRow("company administrator") << "company"
                                               << "2025-04-06"
                                               << "2026-04-05" << admins;
        // Both dates are valid here and only their order is wrong, while the next two rows each
        // break the first date.
        QTest::newRow("the end first") << "admin"
                                       << "2026-04-05"
                                       << "2025-04-06" << period;
        // The month lacks its leading zero, so a lenient parser would let it through.
        QTest::newRow("a short date") << "admin"
                                      << "2025-4-06"
                                      << "2026-04-05" << period;
        // This one has the right shape, but February has no 30th, so checking the pattern alone
        // would not refuse it.
        QTest::newRow("no such day") << "admin"
                                     << "2025-02-30"
                                     << "2026-04-05" << period;
    }
    void refusals() {
        QFETCH(QString, who);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, failure);
        auto client = liveClient(who == "admin" ? adminEmail : who == "company" ? companyEmail : QString());
        QCOMPARE(reportLoadFailure(*client, from, to), failure);
    }

    // With a ledger: the sales side as the ledger gives it, marked fictional; the cost side from the
    // tables for the period.
    void withALedger() {
        // Long past, so that these rows never stand among the latest the records panel lists.
        const int year = 1000 + int(QRandomGenerator::global()->bounded(900));
        // Dates follow from the random year, 1000 to 1899, which has four digits and so keeps the
        // yyyy-MM-dd form. The rows are not deleted afterwards, and the year sets one run's totals
        // apart from another's.
        const auto day = [year](int month, int dayOfMonth) {
            return QDate(year, month, dayOfMonth).toString(Qt::ISODate);
        };
        // Three ids are kept to find their rows in the report. The fourth row gets an id nobody
        // looks up, because it lies in the next year and shows its effect through the totals:
        // counted by mistake, it would add 99 to the net.
        const QString paid = reportRowId(), credit = reportRowId(), unreviewed = reportRowId();
        const QJsonArray rows{QJsonObject{{"id", paid},
                                          {"entry_kind", "expense"},
                                          {"supplier", "Paid Ltd"},
                                          {"invoice_date", day(2, 1)},
                                          {"is_paid", true},
                                          {"paid_date", day(2, 10)},
                                          {"net_pence", 10000},
                                          {"vat_pence", 2000},
                                          {"recoverable_vat_pence", 2000}},
                              QJsonObject{{"id", credit},
                                          {"entry_kind", "supplier_credit"},
                                          {"supplier", "Credit Ltd"},
                                          {"invoice_date", day(3, 1)},
                                          {"due_date", day(3, 31)},
                                          {"net_pence", 1000},
                                          {"vat_pence", 200},
                                          {"recoverable_vat_pence", 200}},
                              QJsonObject{{"id", unreviewed},
                                          {"entry_kind", "expense"},
                                          {"supplier", "Unreviewed Ltd"},
                                          {"invoice_date", day(4, 1)},
                                          {"net_pence", 3000},
                                          {"vat_pence", 500}},
                              QJsonObject{{"id", reportRowId()},
                                          {"entry_kind", "expense"},
                                          {"supplier", "Next Year Ltd"},
                                          {"invoice_date", QDate(year + 1, 1, 1).toString(Qt::ISODate)},
                                          {"is_paid", true},
                                          {"paid_date", QDate(year + 1, 1, 2).toString(Qt::ISODate)},
                                          {"net_pence", 99}}};
        for (const QJsonValue &row : rows) {
            QCOMPARE(b.send("POST", "/rest/v1/platform_accounting_expenses", row, b.serviceKey).status, 201);
        }

        QTemporaryDir dir;
        const QString ledgerPath = dir.filePath("ledger.json");
        QFile ledger(ledgerPath);
        QVERIFY(ledger.open(QIODevice::WriteOnly));
        // Gross is derived from net and VAT so the figures agree: INV-1 has 100000 + 20000 =
        // 120000. Each invoice is dated the first of its month and is wholly unpaid.
        const auto invoice = [&day](const char *number, const char *currency, int month, int net, int vat) {
            return QJsonObject{{"number", number},     {"customer", "Fixture Ltd"},
                               {"currency", currency}, {"issuedOn", day(month, 1)},
                               {"net", net},           {"vat", vat},
                               {"gross", net + vat},   {"paid", 0}};
        };
        ledger.write(QJsonDocument(QJsonObject{{"invoices", QJsonArray{invoice("INV-1", "GBP", 5, 100000, 20000),
                                                                       invoice("INV-2", "EUR", 6, 100, 0)}},
                                               {"notes", QJsonArray{"Fixture ledger"}},
                                               {"vatRegistrationDate", QJsonValue::Null}})
                         .toJson());
        // Closing writes out what is still buffered; the gateway opens the file by its path and
        // must find it complete.
        ledger.close();

        const QJsonObject period{{"from", day(1, 1)}, {"to", day(12, 31)}};
        localbase::HttpResponse response = reportFromOwnGateway(period, ledgerPath);
        QVERIFY2(response.status == 200, response.body.constData());
        const AdminAccountingReport report =
            AdminAccountingReport::fromJson(QJsonDocument::fromJson(response.body).object());
        QVERIFY(report.qaFixture);
        QCOMPARE(report.from, day(1, 1));
        // Both invoices are listed, but the euro one is kept out of the sterling sum: the gross
        // stays 120000, not 120100, and the document is counted separately as one not in GBP.
        QCOMPARE(report.invoices.size(), 2);
        QCOMPARE(report.amount("invoiceGross"), 120000);
        QCOMPARE(report.nonGbpDocumentCount, 1);
        QCOMPARE(report.notes, QStringList{"Fixture ledger"});
        QVERIFY(qAbs(report.generatedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);

        // Rows are found by id, so the check does not depend on the order in which the report
        // lists them.
        QHash<QString, QJsonObject> expenses;
        for (const QJsonObject &row : report.expenses) {
            expenses.insert(row.value("id").toString(), row);
        }
        QVERIFY(expenses.contains(paid) && expenses.contains(credit) && expenses.contains(unreviewed));
        // The three rows differ in payment and due date: the first is paid, the credit is unpaid
        // with a due date long gone, and the unreviewed one is unpaid with no due date.
        QCOMPARE(expenses.value(paid).value("rag").toString(), QStringLiteral("Green"));
        QCOMPARE(expenses.value(credit).value("rag").toString(), QStringLiteral("Red"));
        QCOMPARE(expenses.value(unreviewed).value("rag").toString(), QStringLiteral("Amber"));
        QCOMPARE(expenses.value(paid).value("gross").toInt(), 12000);
        QCOMPARE(expenses.value(paid).value("paidInPeriod").toBool(), true);
        QCOMPARE(expenses.value(credit).value("invoiceInPeriod").toBool(), true);
        // The row was posted without a recoverable amount, and that must stay null: a zero would
        // claim that someone had reviewed it and found nothing to recover.
        QVERIFY(expenses.value(unreviewed).value("reviewedInputVat").isNull());
        QCOMPARE(expenses.value(unreviewed).value("supplier").toString(), QStringLiteral("Unreviewed Ltd"));
        // The credit subtracts in each sum: net 10000 - 1000 + 3000 = 12000, VAT 2000 - 200 + 500
        // = 2300, gross 12000 - 1200 + 3500 = 14300.
        QCOMPARE(report.businessAmount("expenseNet"), std::optional<qint64>(12000));
        QCOMPARE(report.businessAmount("expenseVat"), std::optional<qint64>(2300));
        QCOMPARE(report.businessAmount("expenseGross"), std::optional<qint64>(14300));
        // Just the paid row's gross counts as cash, 10000 + 2000; the other two rows in the period
        // have no payment.
        QCOMPARE(report.businessAmount("expenseCashPaid"), std::optional<qint64>(12000));
        QCOMPARE(report.businessAmount("unreviewedVatEntries"), std::optional<qint64>(1));
        // An empty optional, not zero: one unreviewed entry withholds the whole total, although
        // the other two rows have reviewed amounts.
        QCOMPARE(report.businessAmount("reviewedInputVat"), std::optional<qint64>());

        // Filling in the missing amount completes the review, so the second report can give the
        // total: 2000 - 200 + 500 = 2300.
        QVERIFY(b.send("PATCH", "/rest/v1/platform_accounting_expenses?id=eq." + unreviewed,
                       QJsonObject{{"recoverable_vat_pence", 500}}, b.serviceKey)
                    .status < 300);
        response = reportFromOwnGateway(period, ledgerPath);
        const AdminAccountingReport reviewed =
            AdminAccountingReport::fromJson(QJsonDocument::fromJson(response.body).object());
        QCOMPARE(reviewed.businessAmount("unreviewedVatEntries"), std::optional<qint64>(0));
        QCOMPARE(reviewed.businessAmount("reviewedInputVat"), std::optional<qint64>(2300));

        // A ledger that does not read is an error, and says so.
        QFile::resize(ledgerPath, 5);
        // Five bytes are left of the file, which cuts the JSON off inside its first object.
        response = reportFromOwnGateway(period, ledgerPath);
        QCOMPARE(response.status, 500);
        QVERIFY(QJsonDocument::fromJson(response.body)
                    .object()
                    .value("error")
                    .toString()
                    .startsWith(QStringLiteral("The sales ledger is not JSON")));

        // Without a ledger there are no sales to report.
        response = reportFromOwnGateway(period, QString());
        // The missing ledger has a status of its own, 424, which sets it apart from the unreadable
        // one's 500.
        QCOMPARE(response.status, 424);
        QCOMPARE(QJsonDocument::fromJson(response.body).object().value("error").toString(),
                 QStringLiteral("Live payment records are not connected on this server."));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated meta-object code has to be
// included below, after the class.
PELLORIN_TEST_MAIN(TestAccountingReportLive)
#include "test_accounting_report_live.moc"
