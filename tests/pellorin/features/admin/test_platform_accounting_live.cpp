// The owner's own records against the test backend: only platform administrators read or write
// the tables and the receipts; the store keeps receipts through edits, checks them after the row is
// saved and archives without deleting; and in the running app the records panel on the portal
// saves what its dialog was given.

#include "backend_http.h"
#include "composed_app.h"
#include "event_turns.h"
#include "live_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/data/platform_accounting_repository.h"
#include "features/admin/domain/platform_accounting.h"
#include "features/admin/presentation/admin_business_record_dialog.h"
#include "features/admin/presentation/admin_business_records_panel.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "model/members/data/auth_repository.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend/storage_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/platform/file_download.h"
#include "core/session/backend_client_provider.h"
#include "state/container.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// Braces are left off because the id goes bare into query filters and object paths, and is
// compared as text with the ids the backend returns.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The gross is left out on purpose: only net 10000 and VAT 2000 are sent, and savingExpenses
// expects 12000 to come back in gross_pence. An empty id is allowed too, in which case the save
// must come up with one. The late dates some tests pass keep their row near the top of a list that
// is cut at 200.
QJsonObject expenseRow(const QString &id, const QString &supplier, const QString &date = "2025-03-01") {
    return QJsonObject{{"id", id},
                       {"entry_kind", "expense"},
                       {"supplier", supplier},
                       {"category", "Other"},
                       {"invoice_date", date},
                       {"is_paid", false},
                       {"net_pence", 10000},
                       {"vat_pence", 2000},
                       {"original_currency", "GBP"}};
}

// The failure's text, or empty when the task did not fail.
template<typename Task>
QString failureOf(Task &&task) {
    // AppError is caught first because its message() is the text the tests compare word for word.
    // A failure with an empty what() becomes "failed", so that it can't be mistaken for success,
    // which is the empty string returned at the end.
    try {
        async::waitForTask(std::forward<Task>(task));
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what()).isEmpty() ? QStringLiteral("failed") : QString::fromUtf8(error.what());
    }
    return {};
}

// The save panel, answered with `target`; the name it offered kept in `offered`.
QCoro::Task<std::optional<QString>> answerSavePlace(QString *offered, QString target, QString fileName) {
    *offered = fileName;
    // The task writes through the offered pointer, so the string it points to must outlive the
    // task. The target and the file name are taken by value, and the coroutine keeps its own
    // copies.
    co_return std::optional<QString>(target);
}

// Whether a list read answered no rows or was refused.
bool readsNothing(QCoro::Task<QList<QJsonObject>> task) {
    // Both answers count because a backend may filter the rows away or refuse the request
    // outright. Only a BackendError passes as a refusal; another kind of exception leaves this
    // helper and fails the test.
    try {
        return async::waitForTask(std::move(task)).isEmpty();
    } catch (const backend::BackendError &) {
        return true;
    }
}

} // namespace

// The tests share two accounts made once in initTestCase, and the backend keeps its rows from one
// run to the next. Each test therefore works on ids it has just made, and checks rows by those ids
// rather than by counting what the tables hold.
class TestPlatformAccountingLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    QString ownerEmail, companyEmail;
    QByteArray ownerToken, companyToken;
    // Held as a member and not as a local, so that cleanup takes the app down in the right order
    // even when a failed check returns from the test early.
    std::unique_ptr<PellorinApp> m_app;

    // Reads with the service key instead of through the repository under test, so a check of a
    // stored row doesn't rest on the code being checked. The query has no condition on
    // archived_at, so archived rows are found as well.
    QJsonObject storedExpense(const QString &id) {
        const QJsonArray rows =
            b.get("/rest/v1/platform_accounting_expenses?select=*&id=eq." + id, b.serviceKey).rows();
        // A missing row gives an empty object, whose values are Undefined and not Null. A check
        // such as value("archived_at").isNull() therefore fails for a missing row too: it proves
        // that the row exists and that the column is null.
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        prepareApplication();
        PELLORIN_NEED_TEST_BACKEND();
        ownerEmail = uniqueEmail("books.owner");
        companyEmail = uniqueEmail("books.company");
        QString ownerId;
        std::tie(ownerToken, ownerId) = b.signUp(ownerEmail, {{"full_name", "Olive Owner"}});
        std::tie(companyToken, std::ignore) =
            b.signUp(companyEmail, {{"full_name", "Cal Company"}, {"business_name", "Books Co"}});
        // A failed sign-up shows as an empty token. Stopping here keeps the later tests from
        // failing for a reason that has nothing to do with accounting.
        QVERIFY(!ownerToken.isEmpty() && !companyToken.isEmpty());
        // Signing up alone gives no rights over the platform's records. This row, written with the
        // service key, is what sets the owner apart from the company account; 201 is HTTP's
        // Created.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", ownerId}}, b.serviceKey).status,
                 201);
    }
    // Runs after every test, failed ones included. The app goes first because it works through the
    // process client that is ended next. Tests that made no process client skip the second step.
    void cleanup() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
    }
    // The portal test gave the platform a path inside m_dir. It is replaced here while that
    // directory still exists, since m_dir is removed with the test object.
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    // A company administrator and an anonymous caller read nothing and write nothing: not the
    // tables, not the receipts.
    void othersGetNothing_data() {
        QTest::addColumn<bool>("anonymous");
        QTest::newRow("company administrator") << false;
        QTest::newRow("anonymous") << true;
    }
    void othersGetNothing() {
        QFETCH(bool, anonymous);
        // The owner first stores an expense with a receipt, and a pot. With rows known to exist,
        // an empty answer to the other caller means they are hidden from it and not that the
        // tables are empty.
        auto owner = liveClient(ownerEmail);
        auto ownerStore = std::make_shared<PlatformAccountingRepository>(*owner);
        const QString id = newId();
        const QString receipt =
            async::waitForTask(ownerStore->saveExpense(expenseRow(id, "Rights Ltd"), QByteArray("%PDF-1.4"), "r.pdf"));
        // Despite the variable's name, a save answers with the expense's id, also when a receipt
        // went with it. The receipt's path has to be read from the stored row, as the next lines
        // do.
        QCOMPARE(receipt, id);
        async::waitForTask(ownerStore->savePot(QJsonObject{{"pot_key", "custom_" + id}, {"label", "Rights pot"}}));
        const QString receiptPath = storedExpense(id).value("receipt_path").toString();
        QVERIFY(!receiptPath.isEmpty());

        auto other = anonymous ? liveClient() : liveClient(companyEmail);
        auto store = std::make_shared<PlatformAccountingRepository>(*other);
        QVERIFY(readsNothing(store->expenses()));
        QVERIFY(readsNothing(store->pots()));
        QVERIFY(!failureOf(store->saveExpense(expenseRow(newId(), "Intruder Ltd"))).isEmpty());
        // Aims at the fixed key "vat" and not at a fresh custom_ key, so it tries to overwrite a
        // shared pot as well as to write one. The label is looked up again further down.
        QVERIFY(!failureOf(store->savePot(QJsonObject{{"pot_key", "vat"}, {"label", "Taken over"}})).isEmpty());
        QVERIFY(!failureOf(store->archiveExpense(id)).isEmpty());
        QVERIFY(!failureOf(store->receipt(receiptPath)).isEmpty());
        // Goes to the bucket directly, past the repository's own checks. The path lies under an
        // expense that exists, so the refusal must come from who is calling; savingExpenses tests
        // the opposite case, the right caller with an unknown expense.
        backend::StorageBucket bucket = other->storage().from("platform-accounting-receipts");
        QVERIFY(!failureOf(bucket.upload(id + "/" + newId() + ".pdf", "%PDF", "application/pdf")).isEmpty());
        // An error alone doesn't prove that nothing changed, so the row is read again: it must
        // still be there and still be unarchived.
        QVERIFY(storedExpense(id).value("archived_at").isNull());
        const QJsonArray vat =
            b.get("/rest/v1/platform_accounting_reserve_pots?select=label&pot_key=eq.vat", b.serviceKey).rows();
        // The vat pot may not exist on this backend, so an empty answer passes. What must not
        // appear is the label the other caller tried to write.
        QVERIFY(vat.isEmpty() || vat.first().toObject().value("label").toString() != QLatin1String("Taken over"));
        // Nothing is deleted, not even by a platform administrator.
        b.send("DELETE", "/rest/v1/platform_accounting_expenses?id=eq." + id, QJsonValue::Undefined, ownerToken);
        // The status of the DELETE is not looked at, because a REST delete that matches no
        // permitted row can still answer with success. The row still being there is what counts.
        QVERIFY(!storedExpense(id).isEmpty());
    }

    // Test entries by their supplier; an edit without a receipt keeps the stored one; a receipt is
    // checked after the row is saved.
    void savingExpenses() {
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<PlatformAccountingRepository>(*owner);
        // The leading spaces and lower case are deliberate: the entry still counts as a test
        // entry. "Supplies QA ONLY" below does not, so the words have to open the supplier's name.
        const QString qa = async::waitForTask(store->saveExpense(expenseRow(QString(), "  qa only Test Ltd")));
        // The row was sent with an empty id. Random is UUID version 4; text that is no UUID parses
        // to a null one, which has no such version, so this also checks that a well-formed id came
        // back.
        QVERIFY(QUuid::fromString(qa).version() == QUuid::Random);
        QCOMPARE(storedExpense(qa).value("is_qa").toBool(), true);
        // 10000 net and 2000 VAT give 12000, a figure the test never sent.
        QCOMPARE(storedExpense(qa).value("gross_pence").toInt(), 12000);
        const QString later = async::waitForTask(store->saveExpense(expenseRow(newId(), "Supplies QA ONLY")));
        QCOMPARE(storedExpense(later).value("is_qa").toBool(), false);

        const QString id = newId();
        // Exactly the limit must pass; one byte more is refused below. The bytes are plain x
        // characters and no real PDF, so the kind of receipt is taken from its file name and not
        // from its content.
        async::waitForTask(
            store->saveExpense(expenseRow(id, "Receipts Ltd"), QByteArray(accountingReceiptLimit, 'x'), "Receipt.PDF"));
        const QJsonObject first = storedExpense(id);
        QVERIFY(first.value("receipt_path").toString().startsWith(id + "/"));
        // The name was given as "Receipt.PDF": the stored object gets the ending in lower case,
        // while receipt_filename keeps the name as the user wrote it.
        QVERIFY(first.value("receipt_path").toString().endsWith(".pdf"));
        QCOMPARE(first.value("receipt_filename").toString(), QStringLiteral("Receipt.PDF"));
        QCOMPARE(async::waitForTask(store->receipt(first.value("receipt_path").toString())).size(),
                 accountingReceiptLimit);

        // This row carries no receipt columns at all. If a save turned their absence into null,
        // the path compared below would be lost and the stored receipt could no longer be found
        // from its expense.
        QJsonObject edited = expenseRow(id, "Receipts Ltd (renamed)");
        async::waitForTask(store->saveExpense(edited));
        QCOMPARE(storedExpense(id).value("supplier").toString(), QStringLiteral("Receipts Ltd (renamed)"));
        QCOMPARE(storedExpense(id).value("receipt_path"), first.value("receipt_path"));

        struct Refused {
            QByteArray bytes;
            QString name;
            QString message;
        };
        // One receipt is a single byte over the limit, one has a name without an ending, and one
        // has an ending that is not accepted. Each message must also tell the user that the
        // expense was saved, so that nobody enters it a second time.
        const QList<Refused> refusals{
            {QByteArray(accountingReceiptLimit + 1, 'x'), "big.pdf",
             "The receipt must be 20 MB or smaller. The expense itself has been saved."},
            {QByteArray("x"), "receipt", "Use a PDF, PNG, JPEG or WebP receipt. The expense itself has been saved."},
            {QByteArray("x"), "photo.heic", "Use a PDF, PNG, JPEG or WebP receipt. The expense itself has been saved."},
        };
        for (const Refused &refused : refusals) {
            // A fresh id for each case, so the row found afterwards can only come from the save
            // that was refused.
            const QString fresh = newId();
            QCOMPARE(failureOf(
                         store->saveExpense(expenseRow(fresh, "Refused " + refused.name), refused.bytes, refused.name)),
                     refused.message);
            // The task failed, yet the row is there with its supplier and a null receipt path: the
            // row is written before the receipt is judged, and a refused receipt doesn't undo it.
            QCOMPARE(storedExpense(fresh).value("supplier").toString(), "Refused " + refused.name);
            QVERIFY(storedExpense(fresh).value("receipt_path").isNull());
        }
        // A receipt's object name must lie under an expense that exists.
        backend::StorageBucket bucket = owner->storage().from("platform-accounting-receipts");
        // The caller is a platform administrator here, and both ids are new, so what gets refused
        // is the path itself.
        QVERIFY(!failureOf(bucket.upload(newId() + "/" + newId() + ".pdf", "%PDF", "application/pdf")).isEmpty());
    }

    // Archived entries leave the list, keep their row and their receipt.
    void archiving() {
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<PlatformAccountingRepository>(*owner);
        const QString id = newId();
        // The 2098 date keeps this row among the 200 latest however many ordinary expenses the
        // backend has gathered. With an early date it could drop off the list without being
        // archived.
        async::waitForTask(
            store->saveExpense(expenseRow(id, "Archive Ltd", "2098-01-01"), QByteArray("%PDF"), "a.pdf"));
        // Reads the list from the backend on every call, so the same check can be used before and
        // after the archiving.
        const auto listed = [&store, &id] {
            for (const QJsonObject &row : async::waitForTask(store->expenses())) {
                if (row.value("id").toString() == id) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(listed());
        async::waitForTask(store->archiveExpense(id));
        QVERIFY(!listed());
        const QJsonObject kept = storedExpense(id);
        QVERIFY(!kept.value("archived_at").isNull());
        QCOMPARE(async::waitForTask(store->receipt(kept.value("receipt_path").toString())), QByteArray("%PDF"));
    }

    // A write through the container's repository reaches the expense and pot lists without anybody
    // invalidating them, once per stored step; an archive that matched no row reads nothing again.
    void aWriteReadsTheListsAgain_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("told");
        QTest::newRow("an expense saved") << "expense" << 1;
        // The row and its receipt are stored in two steps and each one tells the lists, so the
        // reader below goes from 1 to 3.
        QTest::newRow("an expense with its receipt") << "receipt" << 2;
        QTest::newRow("a pot saved") << "pot" << 1;
        QTest::newRow("an expense archived") << "archive" << 1;
        QTest::newRow("refused: an unknown expense archived") << "archive unknown" << 0;
    }
    void aWriteReadsTheListsAgain() {
        QFETCH(QString, write);
        QFETCH(int, told);
        // Declared before the container so that it is destroyed after it: the container's
        // repository works through this client to the end.
        auto owner = liveClient(ownerEmail);
        backend::BackendClient *client = owner.get();
        state::ProviderContainer container;
        // The override has to be in place before the repository is first read, because the
        // repository is built from whatever client the provider gives at that moment.
        container.overrideProvider(backendClientProvider, state::Provider<backend::BackendClient *>(
                                                              [client](state::Ref &) { return client; }));
        const std::shared_ptr<PlatformAccountingRepository> store =
            container.read(platformAccountingRepositoryProvider);
        QVERIFY(store);
        const QString id = newId();
        const QString key = QStringLiteral("custom_") + id;
        // The expense to be archived is stored before anybody listens, so that its own save
        // doesn't add to the count.
        if (write == QLatin1String("archive")) {
            async::waitForTask(store->saveExpense(expenseRow(id, "Reread Ltd", "2099-01-01")));
        }
        // A reader like the lists: it counts what it heard.
        auto heard = std::make_shared<int>(0);
        // Watching platformAccountsChanged makes this provider run again on each change. Its first
        // run counts too, which is why the comparisons expect 1 + told and not told alone.
        const state::FutureProvider<int> counted([heard](state::Ref &ref) -> QCoro::Task<int> {
            platformAccountsChanged.watch(ref);
            co_return ++*heard;
        });
        // The three handles are kept to the end of the test, so the counter and both lists have a
        // listener while the write happens.
        auto listening = container.listen(counted, [](const auto &) {});
        auto listeningExpenses = container.listen(platformExpensesProvider, [](const auto &) {});
        auto listeningPots = container.listen(platformReservePotsProvider, [](const auto &) {});
        QCOMPARE(async::waitForTask(container.future(counted)), 1);
        // Rows count only when the read has settled; a list still loading answers false. One check
        // serves both lists: a column that a row lacks reads as empty text, which equals neither
        // the id nor the key.
        const auto holds = [&container, &id, &key](const auto &provider) {
            const auto rows = container.read(provider);
            if (!rows.hasValue() || rows.isLoading()) {
                return false;
            }
            for (const QJsonObject &row : rows.value()) {
                if (row.value("id").toString() == id || row.value("pot_key").toString() == key) {
                    return true;
                }
            }
            return false;
        };
        // Needs at least one unarchived expense. The archive case has just stored its own; the
        // other cases rely on rows left by tests that ran before.
        QCOMPARE(async::waitForTask(container.future(platformExpensesProvider)).isEmpty(), false);
        QCOMPARE(holds(platformExpensesProvider), write == QLatin1String("archive"));

        if (write == QLatin1String("expense")) {
            async::waitForTask(store->saveExpense(expenseRow(id, "Reread Ltd", "2099-01-01")));
        } else if (write == QLatin1String("receipt")) {
            async::waitForTask(
                store->saveExpense(expenseRow(id, "Reread Ltd", "2099-01-01"), QByteArray("%PDF"), "r.pdf"));
        } else if (write == QLatin1String("pot")) {
            async::waitForTask(store->savePot(QJsonObject{{"pot_key", key}, {"label", "Reread pot"}}));
        } else if (write == QLatin1String("archive")) {
            async::waitForTask(store->archiveExpense(id));
        } else {
            // Uses yet another new id that matches no row. The archive has to fail and, with told
            // at 0, leave the reader at its first count.
            QVERIFY(!failureOf(store->archiveExpense(newId())).isEmpty());
        }

        if (write == QLatin1String("pot")) {
            QTRY_VERIFY(holds(platformReservePotsProvider));
        } else if (write != QLatin1String("archive unknown")) {
            QTRY_COMPARE(holds(platformExpensesProvider), write != QLatin1String("archive"));
        }
        QTRY_COMPARE(*heard, 1 + told);
        // The count has already reached its target here. Running the queued work and comparing
        // again catches one notification too many, which the waiting comparison above would miss.
        testing::runQueuedWork();
        QCOMPARE(*heard, 1 + told);
        // Both lists settled before the container goes.
        async::waitForTask(container.future(platformExpensesProvider));
        async::waitForTask(container.future(platformReservePotsProvider));
    }

    // In the running app: the portal's records panel adds an expense and a pot through its dialog,
    // and lists both after.
    void thePortalRecordsAnExpenseAndAPot() {
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // The sign-in happens on the process client before the app is built, so the app starts
        // with a session and opens on /admin without passing through a login form.
        async::waitForTask(auth.signIn(ownerEmail, testPassword));
        detail::resetAppPlatform(m_dir.filePath("books"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/admin"), 15000);
        AdminBusinessRecordsPanel *panel = nullptr;
        // The macro evaluates its expression again on each try, so the assignment inside it
        // repeats the search until the page has built the panel, and leaves the pointer set for
        // the lines that follow.
        QTRY_VERIFY_WITH_TIMEOUT((panel = m_app->routerView()->currentPage()->findChild<AdminBusinessRecordsPanel *>()),
                                 20000);
        panel->expensesSection()->toggle()->click();
        QTRY_VERIFY(panel->addExpenseButton()->isVisible());
        panel->addExpenseButton()->click();
        BusinessRecordDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_app->findChild<BusinessRecordDialog *>()), 5000);
        const QString supplier = "Portal Supplies " + newId().left(8);
        // The dialog pointer is captured by reference because the same helper types into the pot's
        // dialog later, after the pointer has been set anew. It works for columns edited in a
        // QLineEdit; for another editor the cast would give null.
        const auto type = [&dialog](const QString &column, const QString &text) {
            qobject_cast<QLineEdit *>(dialog->field(column)->editor())->setText(text);
        };
        type("supplier", supplier);
        // Amounts are typed in pounds, with a thousands comma, and stored in pence: "1,000.50"
        // becomes 100050. Together with 200.10 of VAT that makes the 1,200.60 expected in the
        // list.
        type("net_pence", "1,000.50");
        type("vat_pence", "200.10");
        type("original_currency", "usd");
        // Read before saving, because the dialog is gone once the save succeeds. The id is fixed
        // when the dialog opens, so it can be used to find the stored row.
        const QString expenseId = dialog->recordId();
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<BusinessRecordDialog *>(), 15000);
        const QJsonObject saved = storedExpense(expenseId);
        QCOMPARE(saved.value("net_pence").toInt(), 100050);
        QCOMPARE(saved.value("original_currency").toString(), QStringLiteral("USD"));
        // No payment was entered, so the date must be stored as null and not as empty text.
        QVERIFY(saved.value("paid_date").isNull());
        const QString line = supplier + QStringLiteral(" \u00B7 \u00A31,200.60");
        // Looks at visible labels only, so a line inside a folded section doesn't count as shown.
        const auto shows = [panel](const QString &text) {
            for (const QLabel *label : panel->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == text) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shows(line), 15000);

        panel->potsSection()->toggle()->click();
        QTRY_VERIFY(panel->addPotButton()->isVisible());
        panel->addPotButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_app->findChild<BusinessRecordDialog *>()), 5000);
        const QString label = "Rainy day " + newId().left(8);
        type("label", label);
        type("target_pence", "500");
        type("recorded_balance_pence", "200");
        const QString potKey = dialog->potKey();
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<BusinessRecordDialog *>(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QWidget *>("pot:" + potKey), 15000);
        // The test typed a label and two amounts only, so the word "company" in the line comes
        // from a value the dialog filled in by itself.
        QTRY_VERIFY_WITH_TIMEOUT(shows(label + QStringLiteral(" \u00B7 company")), 5000);
    }

    // On the records panel, an expense's dialog saves its stored receipt where the user chose, then
    // archives the expense once asked; the list loses it and the row stays.
    void theRecordDialogDownloadsAndArchives() {
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<PlatformAccountingRepository>(*owner);
        const QString id = newId();
        const QString supplier = "Download Ltd " + id.left(8);
        async::waitForTask(
            store->saveExpense(expenseRow(id, supplier, "2100-06-01"), QByteArray("%PDF-1.4 receipt"), "bill.pdf"));

        ComposedHost host;
        // The panel's store, telling the panel's lists as the app's does.
        store =
            std::make_shared<PlatformAccountingRepository>(*owner, platformAccountsChanged.notifier(host.container()));
        // The provider captures the store by reference. Both the store and its client are declared
        // before the host, so they outlive the container that uses them.
        host.container().overrideProvider(
            platformAccountingRepositoryProvider,
            state::Provider<std::shared_ptr<PlatformAccountingRepository>>([&store](state::Ref &) { return store; }));
        const QString target = m_dir.filePath("saved-" + id.left(8) + ".pdf");
        QString offeredName;
        // Stands in for the system's save panel, which would wait for a person. It answers with
        // the target and keeps the name that was offered, to be compared after the download.
        host.bind(downloadSaveLocationPort, SaveLocationChooser([&offeredName, target](QString, QString fileName) {
                      return answerSavePlace(&offeredName, target, std::move(fileName));
                  }));
        auto *panel = new AdminBusinessRecordsPanel({}, host.window());
        host.window()->resize(900, 1400);
        panel->resize(900, 1400);
        host.window()->show();
        panel->expensesSection()->setExpanded(true);
        // Finds the row by the start of its text, because an amount follows the supplier, then
        // goes through the label's parent to that row's button. Part of the id in the supplier's
        // name keeps other rows from matching. It gives null once the row has left the list, which
        // the last check waits for.
        const auto editButtonOf = [panel, &supplier]() -> QToolButton * {
            for (QLabel *label : panel->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text().startsWith(supplier)) {
                    return label->parentWidget()->findChild<QToolButton *>("Edit expense");
                }
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(editButtonOf(), 15000);
        editButtonOf()->click();
        BusinessRecordDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = host.window()->findChild<BusinessRecordDialog *>()), 5000);
        dialog->downloadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 15000);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 receipt"));
        // The user is offered the name the receipt was uploaded with, not the generated name it is
        // stored under.
        QCOMPARE(offeredName, QStringLiteral("bill.pdf"));
        QCOMPARE(dialog->errorText(), QString());

        dialog->archiveButton()->click();
        DialogFrame *confirm = nullptr;
        // The archive button only opens a question; the expense is archived after the button with
        // the text "Archive" in that question has been clicked.
        QTRY_VERIFY((confirm = dialog->findChild<DialogFrame *>("confirmActionDialog")));
        for (PellorinButton *button : confirm->findChildren<PellorinButton *>()) {
            if (writtenText(button) == QLatin1String("Archive")) {
                button->click();
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!host.window()->findChild<BusinessRecordDialog *>(), 15000);
        QVERIFY(!storedExpense(id).value("archived_at").isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!editButtonOf(), 15000);
    }

    // Only the 200 latest are listed.
    void theListStopsAtTwoHundred() {
        QJsonArray rows;
        QStringList ids;
        // The rows are dated one day apart from 2099-01-01 to 2099-07-20, so exactly one has to
        // fall off. No other unarchived expense may have a later date: the 2100 one is archived by
        // the test before, and those dated 2099-01-01 tie only with the row that drops out.
        for (int i = 0; i < 201; ++i) {
            const QString id = newId();
            ids << id;
            rows.append(
                expenseRow(id, "Bulk " + QString::number(i), QDate(2099, 1, 1).addDays(i).toString(Qt::ISODate)));
        }
        // This 201 is HTTP's Created and not the number of rows, which happens to be the same. One
        // request with the service key stores them all, without 201 separate saves.
        QCOMPARE(b.send("POST", "/rest/v1/platform_accounting_expenses", rows, b.serviceKey).status, 201);
        auto owner = liveClient(ownerEmail);
        auto store = std::make_shared<PlatformAccountingRepository>(*owner);
        const QList<QJsonObject> listed = async::waitForTask(store->expenses());
        QCOMPARE(listed.size(), 200);
        // The newest comes first. The last row listed is the second one made, so the one cut is
        // ids.at(0), the oldest.
        QCOMPARE(listed.first().value("id").toString(), ids.last());
        QCOMPARE(listed.last().value("id").toString(), ids.at(1));
        // Out of the way of later runs.
        QVERIFY(b.send("PATCH", "/rest/v1/platform_accounting_expenses?supplier=like.Bulk*",
                       QJsonObject{{"archived_at", "2026-01-01T00:00:00Z"}}, b.serviceKey)
                    .status < 300);
    }
};

PELLORIN_TEST_MAIN(TestPlatformAccountingLive)
#include "test_platform_accounting_live.moc"
