// The accounting panel as the owner meets it, over the app's composition with a stand-in backend:
// the period and its pickers, the load with its busy state, figures and failures, a records change
// that drops the report, and the two exports with the summary kept at load time.

#include "admin_fakes.h"
#include "composed_app.h"

#include "features/admin/data/admin_accounting_exports.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/presentation/admin_accounting_panel.h"
#include "features/admin/presentation/admin_business_record_dialog.h"
#include "features/admin/presentation/admin_business_records_panel.h"

#include "archive/zip_archive.h"
#include "backend/backend_client.h"
#include "backend/session.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// The totals are filled from the report's own key list because the reader refuses an answer that
// lacks one of them. The period in the answer is fixed and differs from the one the panel asks
// for, so a test can tell whether a text comes from the answer or from the pickers.
QJsonObject panelAnswer(const QJsonArray &invoices, int nonGbp) {
    QJsonObject totals;
    for (const QString &key : AdminAccountingReport::totalsKeys()) {
        totals.insert(key, 0);
    }
    // Replaces the zero set above. Amounts are whole pence, so 123456 is what the loads test looks
    // for as £1,234.56.
    totals.insert("invoiceNet", 123456);
    return QJsonObject{{"mode", "live"},          {"from", "2025-04-06"},
                       {"to", "2026-04-05"},      {"generatedAt", "2026-04-05T09:30:00Z"},
                       {"invoices", invoices},    {"credits", QJsonArray()},
                       {"refunds", QJsonArray()}, {"activity", QJsonArray()},
                       {"payouts", QJsonArray()}, {"totals", totals},
                       {"notes", QJsonArray()},   {"nonGbpDocumentCount", nonGbp}};
}

// Numbers restart at zero for each flag: two red and one amber give Red0, Red1 and Amber0. The
// amounts agree with each other (net 1 plus VAT 0 is gross 1, with nothing paid and 1
// outstanding), so a test can break exactly one of them on purpose.
QJsonArray flaggedInvoices(int red, int amber, int green) {
    QJsonArray invoices;
    const auto add = [&invoices](int count, const QString &rag) {
        for (int i = 0; i < count; ++i) {
            invoices.append(QJsonObject{{"rag", rag},
                                        {"number", rag + QString::number(i)},
                                        {"net", 1},
                                        {"vat", 0},
                                        {"gross", 1},
                                        {"paid", 0},
                                        {"outstanding", 1}});
        }
    };
    add(red, "Red");
    add(amber, "Amber");
    add(green, "Green");
    return invoices;
}

// The target and the file name are taken by value, so the coroutine keeps its own copies for as
// long as it runs. The offered name goes out through the pointer, whose string must outlive the
// task.
QCoro::Task<std::optional<QString>> answerPanelSavePlace(QString *offered, QString target, QString fileName) {
    *offered = fileName;
    co_return std::optional<QString>(target);
}

// The picker opens in a window of its own, so the whole application is searched. The visibility
// check passes over a picker that was closed but still exists. Null means none is open yet, which
// lets callers poll.
QCalendarWidget *panelDatePicker() {
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *calendar = qobject_cast<QCalendarWidget *>(widget);
        if (calendar && calendar->objectName() == QStringLiteral("datePickerCalendar") &&
            calendar->window()->isVisible()) {
            return calendar;
        }
    }
    return nullptr;
}

// The panel over the app's composition, its report answered by the test.
struct AccountingHost {
    ComposedHost host;
    // Shared with the provider below, so a test can set the delay and read the requests sent while
    // the panel uses the same object.
    std::shared_ptr<FakeAdminRemote> remote = std::make_shared<FakeAdminRemote>();
    // Stays null until show() has run; shows() and loadNow() must not be called before that.
    AdminAccountingPanel *panel = nullptr;
    // Read afresh at every request, so a test may replace it before a load or between two loads.
    QJsonObject answer = panelAnswer(flaggedInvoices(2, 1, 5), 0);

    // The overrides are in place before show() builds the panel. Two of the functions here hold
    // this object's address, so it must stay where it was built and not be copied or moved.
    AccountingHost() {
        host.container().overrideProvider(adminDashboardRemoteProvider,
                                          state::Provider<std::shared_ptr<AdminDashboardRemote>>([this](state::Ref &) {
                                              return std::shared_ptr<AdminDashboardRemote>(remote);
                                          }));
        // Expenses and reserve pots are answered with empty lists, so the records part of the
        // panel has something to show without a backend.
        host.container().overrideProvider(platformExpensesProvider,
                                          state::FutureProvider<QList<QJsonObject>>(
                                              [](state::Ref &) -> QCoro::Task<QList<QJsonObject>> { co_return {}; }));
        host.container().overrideProvider(platformReservePotsProvider,
                                          state::FutureProvider<QList<QJsonObject>>(
                                              [](state::Ref &) -> QCoro::Task<QList<QJsonObject>> { co_return {}; }));
        // The status is 200 whatever the answer holds, so a failing load is made by putting an
        // error text in the answer.
        remote->functions.insert("admin-accounting-report", [this](const QJsonObject &) {
            return AdminFunctionReply{200, answer};
        });
    }
    // Today is passed in as 15 December 2025, which keeps the expected periods independent of the
    // clock. Tests with overrides or bindings of their own make them before this call.
    void show(int workspaces = 5) {
        AdminDashboardSummary summary;
        summary.totalWorkspaces = workspaces;
        panel = new AdminAccountingPanel(summary, QDate(2025, 12, 15), host.window());
        host.window()->resize(900, 1200);
        panel->resize(900, 1200);
        host.window()->show();
    }
    bool shows(const QString &text) const { return panel->shownTexts().contains(text); }
    // Waits for either outcome, so it serves failing loads too. When the panel still holds an
    // earlier report the wait can end at once; a test that loads twice must also wait for busy()
    // to clear.
    void loadNow() {
        panel->loadButton()->click();
        QTRY_VERIFY(panel->report().has_value() || !panel->errorText().isEmpty());
    }
};

} // namespace

class TestAccountingPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function, including one that stopped at a failed check, so
    // the preview that exports() registers is not carried into the next test.
    void cleanup() { PdfOutput::unregisterPreview(this); }

    // The first period runs from 1 January to today, and the panel asks for a load.
    void firstPeriod() {
        AccountingHost accounting;
        accounting.show();
        QCOMPARE(writtenText(accounting.panel->periodButton()), QStringLiteral("01 Jan 2025 to 15 Dec 2025"));
        QVERIFY(accounting.shows("Load live records to verify income and VAT. No accounting totals are assumed from "
                                 "the subscription prices."));
        QVERIFY(!accounting.panel->pdfButton()->isEnabled());
        QVERIFY(!accounting.panel->excelButton()->isEnabled());
    }

    // While loading every button is off and the sentence hidden; then the figures and the flags.
    void loads_data() {
        QTest::addColumn<int>("nonGbp");
        // This row checks that the sentence on other currencies stays away, the next one that it
        // appears with its count.
        QTest::newRow("all in pounds") << 0;
        QTest::newRow("three in other currencies") << 3;
    }
    void loads() {
        QFETCH(int, nonGbp);
        AccountingHost accounting;
        accounting.answer = panelAnswer(flaggedInvoices(2, 1, 5), nonGbp);
        // Holds the answer back long enough to look at the busy state; it has to be set before the
        // click.
        accounting.remote->delayMs = 300;
        accounting.show();
        accounting.panel->loadButton()->click();
        // Nothing here waits between the click and the checks, so the panel must turn busy within
        // the click itself.
        QCOMPARE(writtenText(accounting.panel->loadButton()), QStringLiteral("Checking live records..."));
        for (PellorinButton *button : {accounting.panel->periodButton(), accounting.panel->loadButton(),
                                       accounting.panel->pdfButton(), accounting.panel->excelButton()}) {
            QVERIFY(!button->isEnabled());
        }
        QVERIFY(!accounting.shows("Load live records to verify income and VAT. No accounting totals are assumed from "
                                  "the subscription prices."));
        QTRY_VERIFY(accounting.panel->report().has_value());
        // The request carries the period of the pickers, not the one written in the answer.
        QCOMPARE(accounting.remote->sent.last(), (QJsonObject{{"from", "2025-01-01"}, {"to", "2025-12-15"}}));
        QVERIFY(accounting.panel->excelButton()->isEnabled());
        // Of the eight invoices only the two red and the one amber are counted; the five green
        // ones are left out of the sentence.
        QVERIFY(accounting.shows("Payment flags: 2 red / 1 amber. Export the payment actions sheet for details."));
        QVERIFY(accounting.shows("\u00A31,234.56"));
        // Compares two truths: with 0 documents both sides are false, with 3 both are true.
        QCOMPARE(accounting.shows("3 non-GBP documents are listed separately and excluded from GBP totals."),
                 nonGbp == 3);
    }

    void loadFails() {
        AccountingHost accounting;
        // The answer holds nothing but an error text. The panel puts its own sentence in front of
        // that text.
        accounting.answer = QJsonObject{{"error", "Live payment records are not connected on this server."}};
        accounting.show();
        accounting.loadNow();
        QCOMPARE(accounting.panel->errorText(),
                 QStringLiteral("Accounting records could not be verified. Live payment records are not connected on "
                                "this server."));
        QVERIFY(accounting.shows(accounting.panel->errorText()));
        // Loading stays possible after a failure, so the owner can try again, while exporting
        // still needs a report.
        QVERIFY(accounting.panel->loadButton()->isEnabled());
        QVERIFY(!accounting.panel->excelButton()->isEnabled());
    }

    // The end picker starts at a start chosen after the old end, and cannot go before it.
    void choosesAPeriod() {
        AccountingHost accounting;
        accounting.show();
        accounting.loadNow();
        accounting.panel->periodButton()->click();
        QCalendarWidget *calendar = nullptr;
        // The picker does not have to be open when click() returns, so the search is repeated
        // until it finds one. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((calendar = panelDatePicker()));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 1, 1));
        // Lies after the old end of 15 December 2025, which would leave the period running
        // backwards if the end were kept.
        calendar->setSelectedDate(QDate(2026, 2, 1));
        qobject_cast<QDialog *>(calendar->window())->accept();
        // The minimum date tells the end picker from the start picker, which may still be found
        // for a moment after it is accepted.
        QTRY_VERIFY((calendar = panelDatePicker()) && calendar->minimumDate() == QDate(2026, 2, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2026, 2, 1));
        calendar->setSelectedDate(QDate(2026, 3, 31));
        qobject_cast<QDialog *>(calendar->window())->accept();
        QTRY_COMPARE(writtenText(accounting.panel->periodButton()), QStringLiteral("01 Feb 2026 to 31 Mar 2026"));
        // The loaded figures belong to the old period, so a new period drops them and the exports
        // go off until the next load.
        QVERIFY(!accounting.panel->report());
        QVERIFY(!accounting.panel->excelButton()->isEnabled());
    }

    // A dialog of the records panel, even one cancelled, drops the report.
    void recordsChangeDropsTheReport() {
        AccountingHost accounting;
        backend::BackendClientOptions options;
        // Sessions are kept in memory, so the test neither reads nor leaves a stored one.
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        backend::BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("key"), options);
        // The function refers to the local client, so the client must still exist when the
        // provider is first read.
        accounting.host.container().overrideProvider(
            platformAccountingRepositoryProvider,
            state::Provider<std::shared_ptr<PlatformAccountingRepository>>(
                [&client](state::Ref &) { return std::make_shared<PlatformAccountingRepository>(client); }));
        accounting.show();
        accounting.loadNow();
        // Shows that the export was on before the dialog, so that the later check proves a change.
        QVERIFY(accounting.panel->pdfButton()->isEnabled());
        accounting.panel->records()->expensesSection()->setExpanded(true);
        accounting.panel->records()->addExpenseButton()->click();
        BusinessRecordDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = accounting.host.window()->findChild<BusinessRecordDialog *>()));
        dialog->cancelButton()->click();
        QTRY_VERIFY(!accounting.panel->report());
        QVERIFY(!accounting.panel->pdfButton()->isEnabled());
        QVERIFY(!accounting.panel->excelButton()->isEnabled());
        QVERIFY(!accounting.shows("Payment flags: 2 red / 1 amber. Export the payment actions sheet for details."));
    }

    // The workbook is offered under the period's name with the summary kept when the report loaded;
    // the PDF goes to the preview; a report whose sheets cannot be built says the export failed.
    void exports() {
        // Declared first and so destroyed last: the folder is removed only after the panel and its
        // host are gone.
        QTemporaryDir dir;
        AccountingHost accounting;
        QString offered;
        const QString target = dir.filePath("books.xlsx");
        // Takes the place of the save dialog. The function is no coroutine itself; it hands its
        // captures on as arguments, so the task does not depend on the function object.
        accounting.host.bind(downloadSaveLocationPort,
                             SaveLocationChooser([&offered, target](QString, QString fileName) {
                                 return answerPanelSavePlace(&offered, target, std::move(fileName));
                             }));
        QStringList previews;
        PdfOutput::registerPreview(this, [&previews](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
            // Joins the first five bytes of the document to its name, so one comparison checks
            // both that a PDF was made and what it is called.
            previews << QString::fromLatin1(request.bytes.left(5)) + request.name;
            co_return false;
        });
        accounting.show(5);
        accounting.loadNow();
        AdminDashboardSummary later;
        later.totalWorkspaces = 99;
        // The summary now says 99 workspaces, but the report was loaded at 5. The workbook must
        // still say 5, which the check of cell B29 proves.
        accounting.panel->setSummary(later);
        accounting.panel->excelButton()->click();
        QTRY_VERIFY(QFile::exists(target));
        // The file may exist before it is completely written, so its content is read only once the
        // panel is idle.
        QTRY_VERIFY(!accounting.panel->busy());
        QCOMPARE(offered, QStringLiteral("Pellorin-Accountant-2025-04-06-to-2026-04-05.xlsx"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A workbook is a zip archive, so the sheet is read as plain XML. An entry that cannot be
        // read becomes empty text and fails the check below.
        const QString summary = QString::fromUtf8(
            archive::ZipReader(file.readAll()).read("xl/worksheets/sheet1.xml", 1 << 24).value_or(QByteArray()));
        QVERIFY(summary.contains(R"(<c r="B29" s="7"><v>5</v></c>)"));

        // Making the PDF may take longer than the usual wait of five seconds, hence the longer
        // limit.
        accounting.panel->pdfButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(previews, QStringList{"%PDF-Pellorin-Accountant-2025-04-06-to-2026-04-05.pdf"},
                                  20000);
        QTRY_VERIFY(!accounting.panel->busy());
        // The preview answered false, and the panel must not report that as a failed export.
        QCOMPARE(accounting.panel->errorText(), QString());

        QJsonArray broken = flaggedInvoices(1, 0, 0);
        QJsonObject invoice = broken.first().toObject();
        // An amount written as text gets through the load but stops the sheets from being built,
        // so the failure falls in the export. The changed invoice is a copy and has to be put back
        // into the list.
        invoice.insert("net", "12.00");
        broken.replace(0, invoice);
        accounting.answer = panelAnswer(broken, 0);
        accounting.loadNow();
        // The earlier report can satisfy loadNow() at once. Without this wait the click could meet
        // a button that is still off and do nothing.
        QTRY_VERIFY(!accounting.panel->busy());
        accounting.panel->excelButton()->click();
        QTRY_COMPARE(accounting.panel->errorText(),
                     QStringLiteral("The accountant report could not be exported. Please try again."));
        // A failed export leaves the report in place, so it can be tried again without a new load.
        QVERIFY(accounting.panel->report().has_value());
    }
};

PELLORIN_TEST_MAIN(TestAccountingPanel)
#include "test_accounting_panel.moc"
