// The owner's own records without a backend: the money and date rules, the pots' funding status
// and listing order, the record dialog's checks that stop a save before anything is written, and
// the records panel drawing lists it is handed.

#include "composed_app.h"
#include "event_turns.h"

#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/domain/platform_accounting.h"
#include "features/admin/presentation/admin_business_record_dialog.h"
#include "features/admin/presentation/admin_business_records_panel.h"

#include "backend/backend_client.h"
#include "backend/session.h"
#include "core/errors/app_error.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

// QTest's data tables carry column values as QVariant, so the optional amount has to be known to
// the meta-type system before pence_data() adds its column. The macro specialises a Qt template
// and therefore stands at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using Rows = QList<QJsonObject>;

// Puts text straight into the editor behind a column. QLineEdit::setText bypasses validators, so
// malformed values such as "12.345" reach the dialog's own checks. The column must name a field
// edited by a QLineEdit or a QPlainTextEdit; the second cast is used without a check.
void typeInto(BusinessRecordDialog &dialog, const QString &column, const QString &text) {
    QWidget *editor = dialog.field(column)->editor();
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
    } else {
        qobject_cast<QPlainTextEdit *>(editor)->setPlainText(text);
    }
}

// Collects the non-empty texts of the labels below root. isVisibleTo() asks whether a label would
// show once the window does, so labels inside anything explicitly hidden are left out without
// depending on the window being on screen. Root's own text is not included, since findChildren()
// looks only at descendants.
QStringList shownTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// Builds a stored pot row. The two amounts are QJsonValue rather than integers so that a test can
// pass null for "not recorded", which the funding rules treat differently from zero. Amounts are
// in pence.
QJsonObject pot(const QString &key, const QString &label, QJsonValue target, QJsonValue balance) {
    return QJsonObject{{"id", "p-" + key},   {"pot_key", key},         {"label", label},
                       {"scope", "company"}, {"target_pence", target}, {"recorded_balance_pence", balance}};
}

// The panel in the app's composition, its two lists answered by the test.
struct RecordsHost {
    // The provider and change callbacks set up in show() capture this struct's address, so a
    // RecordsHost has to stay where it was created and outlive the loads it answers.
    ComposedHost host;
    Rows expenses;
    Rows pots;
    // Runs of the expenses loader, counted so that a test can tell a fresh read from a redraw of
    // rows already held.
    int expenseLoads = 0;
    // Calls of the callback handed to the panel, which is how the panel tells its host that a
    // dialog has closed.
    int changes = 0;
    AdminBusinessRecordsPanel *panel = nullptr;

    // Installs the overrides before building the panel, so that its first read is already answered
    // from the lists here. Fill expenses and pots before calling this. Both sections are expanded
    // because shownTexts() and potOrder() skip whatever is hidden.
    void show() {
        host.container().overrideProvider(platformExpensesProvider,
                                          state::FutureProvider<Rows>([this](state::Ref &) -> QCoro::Task<Rows> {
                                              // Counted inside the coroutine body, so every run of
                                              // the loader adds one, including a run caused by
                                              // invalidating the provider.
                                              ++expenseLoads;
                                              // Hands over a copy: a test may change expenses
                                              // afterwards without touching the rows already
                                              // delivered, and the change is seen only when the
                                              // loader runs again.
                                              co_return Rows(expenses);
                                          }));
        host.container().overrideProvider(
            platformReservePotsProvider,
            state::FutureProvider<Rows>([this](state::Ref &) -> QCoro::Task<Rows> { co_return Rows(pots); }));
        panel = new AdminBusinessRecordsPanel([this] { ++changes; }, host.window());
        host.window()->resize(900, 1400);
        host.window()->show();
        panel->resize(900, 1400);
        panel->show();
        panel->expensesSection()->setExpanded(true);
        panel->potsSection()->setExpanded(true);
    }
    // Finds a pot's line by its object name, "pot:" followed by the pot key; the result is null
    // while no such line exists.
    QWidget *potLine(const QString &key) const { return panel->findChild<QWidget *>("pot:" + key); }
    // Lists the pot keys in the order findChildren() walks the widget tree, which is the order of
    // the child lists and not a measurement of screen positions. mid(4) removes the four
    // characters of "pot:", so "pot:vat" gives "vat".
    QStringList potOrder() const {
        QStringList keys;
        for (const QWidget *line : panel->findChildren<QWidget *>()) {
            if (line->objectName().startsWith("pot:") && line->isVisibleTo(panel)) {
                keys << line->objectName().mid(4);
            }
        }
        return keys;
    }
};

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. Column names and types must match the QFETCH lines
// exactly. The early tests call plain functions, the dialog tests mostly pass a null repository,
// and the panel tests go through RecordsHost and wait for its loads.
class TestPlatformAccounting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows with fails set leave pence empty, and that value is never compared because the parser
    // is expected to throw. An empty result without a failure is expected only for blank text when
    // the amount is optional.
    void pence_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("optional");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<qint64>>("pence");
        QTest::newRow("one decimal") << "125.5" << false << false << std::optional<qint64>(12550);
        QTest::newRow("pound sign and grouping") << "\u00A31,250" << false << false << std::optional<qint64>(125000);
        QTest::newRow("pennies") << "0.05" << false << false << std::optional<qint64>(5);
        // Commas are dropped wherever they stand, not checked as thousands separators: "1,2,3"
        // becomes 123 pounds, which is 12300 pence.
        QTest::newRow("commas anywhere") << "1,2,3" << false << false << std::optional<qint64>(12300);
        // The largest amount accepted, nine whole digits. In pence it is 99,999,999,999, far
        // beyond a 32-bit integer, which is why amounts are held as qint64. The ten-digit row
        // below is refused.
        QTest::newRow("nine digits") << "999999999.99" << false << false << std::optional<qint64>(99999999999);
        QTest::newRow("spaces around") << "  7.10 " << false << false << std::optional<qint64>(710);
        QTest::newRow("no whole part") << ".5" << false << true << std::optional<qint64>();
        QTest::newRow("negative") << "-3" << false << true << std::optional<qint64>();
        QTest::newRow("three decimals") << "1.234" << false << true << std::optional<qint64>();
        QTest::newRow("ten digits") << "1234567890" << false << true << std::optional<qint64>();
        QTest::newRow("blank optional") << "  " << true << false << std::optional<qint64>();
        QTest::newRow("blank required") << "" << false << true << std::optional<qint64>();
        QTest::newRow("trailing point") << "5." << false << true << std::optional<qint64>();
    }
    void pence() {
        QFETCH(QString, text);
        QFETCH(bool, optional);
        QFETCH(bool, fails);
        QFETCH(std::optional<qint64>, pence);
        // Both outcomes are checked. A text that should fail but is read stops at the first
        // QVERIFY2; one that should be read but throws stops in the handler, with the parser's
        // message in the report. Every refusal carries the same sentence, even the one for a
        // required amount left blank.
        try {
            const std::optional<qint64> read = parseAccountingPence(text, optional);
            QVERIFY2(!fails, "the text was read");
            QCOMPARE(read, pence);
        } catch (const AppError &error) {
            QVERIFY2(fails, qPrintable(error.message()));
            QCOMPARE(error.message(), QStringLiteral("Enter a positive amount with no more than two decimal places."));
        }
    }

    // The minus sign comes after the pound sign, so -1250 pence is written as £-12.50. Pence
    // always take two digits and the pounds are grouped in threes: 1234567 becomes £12,345.67.
    void money_data() {
        QTest::addColumn<qint64>("pence");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "\u00A30.00";
        QTest::newRow("grouped") << qint64(1234567) << "\u00A312,345.67";
        QTest::newRow("negative") << qint64(-1250) << "\u00A3-12.50";
        QTest::newRow("millions") << qint64(100000000) << "\u00A31,000,000.00";
    }
    void money() {
        QFETCH(qint64, pence);
        QFETCH(QString, text);
        QCOMPARE(accountingMoney(pence), text);
    }

    // A null on either side gives Amber and no shortfall at all, while a zero counts as a recorded
    // figure: zero against zero is Green. A target of 50000 with 20000 held is short by 30000
    // pence, £300.00. A surplus gives £0.00, not a negative gap.
    void funding_data() {
        QTest::addColumn<QJsonValue>("target");
        QTest::addColumn<QJsonValue>("balance");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shortfall");
        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("both zero") << QJsonValue(0) << QJsonValue(0) << "Green"
                                   << "\u00A30.00";
        QTest::newRow("target without balance") << QJsonValue(5000) << none << "Amber"
                                                << "none";
        QTest::newRow("balance without target") << none << QJsonValue(5000) << "Amber"
                                                << "none";
        QTest::newRow("below target") << QJsonValue(50000) << QJsonValue(20000) << "Red"
                                      << "\u00A3300.00";
        QTest::newRow("above target") << QJsonValue(50000) << QJsonValue(90000) << "Green"
                                      << "\u00A30.00";
    }
    void funding() {
        QFETCH(QJsonValue, target);
        QFETCH(QJsonValue, balance);
        QFETCH(QString, status);
        QFETCH(QString, shortfall);
        const QJsonObject row = pot("vat", "VAT", target, balance);
        QCOMPARE(reserveFundingStatus(row), status);
        const std::optional<qint64> gap = reserveShortfall(row);
        // The word "none" stands for an empty optional, which keeps an unknown shortfall distinct
        // from a known one of £0.00.
        QCOMPARE(gap ? accountingMoney(*gap) : QStringLiteral("none"), shortfall);
    }

    // Two different messages are expected. Text that can be taken for a date but is not its exact
    // written form, such as "2025-1-05" or 30 February, is asked for the format. Text that gives
    // no date, including month 13 and day 0, is called invalid. The leap day passes because 2024
    // is a leap year.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "2025-01-05"
                               << "";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "";
        QTest::newRow("one-digit month") << "2025-1-05"
                                         << "Use YYYY-MM-DD";
        QTest::newRow("rolls into March") << "2025-02-30"
                                          << "Use YYYY-MM-DD";
        QTest::newRow("not a date") << "5 Jan 2025"
                                    << "Enter a valid date as YYYY-MM-DD";
        QTest::newRow("month thirteen") << "2025-13-01"
                                        << "Enter a valid date as YYYY-MM-DD";
        QTest::newRow("day zero") << "2025-01-00"
                                  << "Enter a valid date as YYYY-MM-DD";
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // No problem is an empty optional, turned here into an empty string so that it can be
        // compared with the "" of the accepted rows.
        QCOMPARE(accountingDateProblem(text).value_or(QString()), problem);
    }

    // The type follows from the last suffix, whatever its case: "scan.final.jpeg" counts as a
    // jpeg. A name without a suffix and one with an unsupported suffix both give no type, written
    // as "" in the table.
    void receiptTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case pdf") << "Receipt.PDF"
                                        << "application/pdf";
        QTest::newRow("jpeg") << "scan.final.jpeg"
                              << "image/jpeg";
        QTest::newRow("no point") << "receipt"
                                  << "";
        QTest::newRow("heic") << "photo.heic"
                              << "";
    }
    void receiptTypes() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(receiptContentType(name).value_or(QString()), type);
    }

    // The marker counts only at the start of the label, after leading spaces are skipped and case
    // is ignored. "Supplies QA ONLY" contains the words but is an ordinary entry.
    void qaEntries_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("qa");
        QTest::newRow("leading spaces, any case") << "  qa only test supplier" << true;
        QTest::newRow("later in the name") << "Supplies QA ONLY" << false;
        QTest::newRow("plain") << "Screwfix" << false;
    }
    void qaEntries() {
        QFETCH(QString, label);
        QFETCH(bool, qa);
        QCOMPARE(isQaAccountingLabel(label), qa);
    }

    // The standard seven come first in their own order whatever is stored, then the others as loaded.
    void potsListed() {
        // The custom pots are given in an order that is neither alphabetical by key nor by label,
        // so any sorting of them would change the expected tail of custom_b, custom_a. Payroll
        // sits between them to show that a stored standard pot is moved to its fixed place.
        const Rows loaded{pot("custom_b", "Zebra fund", 1, 1), pot("payroll", "Payroll (mine)", 1, 1),
                          pot("custom_a", "Alpha fund", 1, 1)};
        QStringList keys;
        for (const QJsonObject &row : reservePotsToList(loaded)) {
            keys << row.value("pot_key").toString();
        }
        QCOMPARE(keys, (QStringList{"vat", "corporation_tax", "payroll", "operating", "renewals", "refunds",
                                    "dividend_tax", "custom_b", "custom_a"}));
        // Payroll is third in the standard order, hence index 2. The stored row has to take the
        // place of the default one there, keeping the owner's label.
        QCOMPARE(reservePotsToList(loaded).at(2).value("label").toString(), QStringLiteral("Payroll (mine)"));
    }

    // Each check stops the save before the (absent) repository is reached, naming what is wrong.
    void dialogRefusesBeforeWriting_data() {
        // Each row spoils one column. Problems of a single field are expected beside that field,
        // with the general error empty; the VAT comparison and the currency code are reported in
        // the general error, with the field's own error empty.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("error");
        QTest::newRow("no supplier") << "supplier"
                                     << ""
                                     << "Please enter Supplier"
                                     << "";
        QTest::newRow("bad amount") << "net_pence"
                                    << "12.345"
                                    << "Use pounds and pence, for example 125.50"
                                    << "";
        QTest::newRow("short date") << "invoice_date"
                                    << "2025-1-05"
                                    << "Use YYYY-MM-DD"
                                    << "";
        QTest::newRow("no date") << "due_date"
                                 << "soon"
                                 << "Enter a valid date as YYYY-MM-DD"
                                 << "";
        // The test enters an invoice VAT of 20.00, which is 2000 pence, so 20.01 exceeds it by the
        // smallest possible step.
        QTest::newRow("reviewed VAT a penny over") << "recoverable_vat_pence"
                                                   << "20.01"
                                                   << ""
                                                   << "Could not finish saving. Reviewed recoverable VAT cannot "
                                                      "exceed invoice VAT.";
        QTest::newRow("two-letter currency") << "original_currency"
                                             << "US"
                                             << ""
                                             << "Could not finish saving. Use a three-letter currency code, "
                                                "for example GBP or USD.";
    }
    void dialogRefusesBeforeWriting() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, fieldError);
        QFETCH(QString, error);
        // The arguments are the repository, whether the record is a pot, the stored row if there
        // is one, and the parent. With no repository, a save that got past the checks would have
        // nothing to write to.
        BusinessRecordDialog dialog(nullptr, false, std::nullopt, nullptr);
        typeInto(dialog, "supplier", "Screwfix");
        typeInto(dialog, "net_pence", "100");
        typeInto(dialog, "vat_pence", "20.00");
        // Typed last so that it replaces the good value when the row's column is one of the three
        // filled above.
        typeInto(dialog, column, text);
        // save() is a coroutine; waitFor() runs an event loop until it has finished, so the checks
        // below see its final state.
        QCoro::waitFor(dialog.save());
        QCOMPARE(dialog.fieldError(column), fieldError);
        QCOMPARE(dialog.errorText(), error);
        QVERIFY(!dialog.saving());
        // Rejected is also a QDialog's result before it has closed, so this shows that the refused
        // save did not accept the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A hidden payment date is neither checked nor saved; a shown one is required.
    void dialogPaymentDateFollowsTheSwitch() {
        BusinessRecordDialog dialog(nullptr, false, std::nullopt, nullptr);
        typeInto(dialog, "supplier", "Screwfix");
        typeInto(dialog, "net_pence", "100");
        // A deliberately bad currency. Once the payment date is hidden nothing else would stop the
        // second save, and it would go on to the null repository; the two-letter code still halts
        // it.
        typeInto(dialog, "original_currency", "US");
        dialog.paidSwitch()->setChecked(true);
        QCoro::waitFor(dialog.save());
        QCOMPARE(dialog.fieldError("paid_date"), QStringLiteral("Please enter Payment / settlement date"));
        // Index 1 is the supplier credit, whose switch has its own wording. The entry kind changes
        // while the switch is on, before it is turned off for the second save.
        dialog.entryKindChoice()->setCurrentIndex(1);
        QCOMPARE(dialog.paidSwitch()->text(), QStringLiteral("Credit settled / refunded"));
        dialog.paidSwitch()->setChecked(false);
        QCoro::waitFor(dialog.save());
        // The earlier message must be gone as well: the second save has to clear the error left by
        // the first, not merely skip the check.
        QCOMPARE(dialog.fieldError("paid_date"), QString());
    }

    // A saved row shows its amounts with two decimals; a new pot gets a custom key of its own id; the
    // dividend tax pot's scope is fixed.
    void dialogStartsFromTheRow() {
        const QJsonObject expense{{"id", "e1"},
                                  {"supplier", "Screwfix"},
                                  {"net_pence", 12550},
                                  {"vat_pence", 2510},
                                  {"invoice_date", "2025-03-01"},
                                  {"receipt_path", "e1/r.pdf"},
                                  {"receipt_filename", "r.pdf"}};
        // The stored row is what brings the archive button, and its receipt path goes with a
        // download button. Stored pence are turned back into editable pounds: 12550 shows as
        // 125.50.
        BusinessRecordDialog edit(nullptr, false, expense, nullptr);
        QCOMPARE(edit.field("net_pence")->text(), QStringLiteral("125.50"));
        QCOMPARE(edit.field("vat_pence")->text(), QStringLiteral("25.10"));
        QVERIFY(edit.archiveButton());
        QVERIFY(edit.downloadButton());
        QCOMPARE(writtenText(edit.downloadButton()), QStringLiteral("Download saved receipt: r.pdf"));

        BusinessRecordDialog fresh(nullptr, false, std::nullopt, nullptr);
        QVERIFY(!fresh.archiveButton());
        QCOMPARE(fresh.field("vat_pence")->text(), QStringLiteral("0.00"));
        QCOMPARE(fresh.field("category")->text(), QStringLiteral("Other"));
        QCOMPARE(fresh.field("original_currency")->text(), QStringLiteral("GBP"));

        BusinessRecordDialog custom(nullptr, true, std::nullopt, nullptr);
        // The record's id exists before anything is saved, and the pot key is derived from it. The
        // version check below requires a random UUID; a malformed id would parse as a null UUID
        // and fail it too.
        QCOMPARE(custom.potKey(), "custom_" + custom.recordId());
        QVERIFY(QUuid::fromString(custom.recordId()).version() == QUuid::Random);
        QVERIFY(custom.scopeChoice()->isEnabled());

        // Relies on dividend tax being the last of the standard pots, the position that
        // potsListed() also expects. Its scope is locked to personal, whereas a custom pot's scope
        // can be chosen.
        const QJsonObject dividend = defaultReservePotRow(standardReservePots().last());
        BusinessRecordDialog standard(nullptr, true, dividend, nullptr);
        QCOMPARE(standard.potKey(), QStringLiteral("dividend_tax"));
        QVERIFY(!standard.scopeChoice()->isEnabled());
        QCOMPARE(standard.scopeChoice()->currentData().toString(), QStringLiteral("personal"));
    }

    // A receipt over 20 MB is refused and the earlier choice kept.
    void dialogReceiptChoice() {
        QTemporaryDir dir;
        // resize() gives the file its length without writing any content, so a file at the limit
        // costs little to make. The QFile closes when the lambda returns, before the dialog reads
        // the path. The directory and its files go away with dir.
        const auto write = [&dir](const QString &name, qint64 size) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.resize(size);
            return file.fileName();
        };
        BusinessRecordDialog dialog(nullptr, false, std::nullopt, nullptr);
        dialog.takeReceiptFile(write("first.pdf", 10));
        QCOMPARE(dialog.chosenReceiptName(), std::optional<QString>("first.pdf"));
        // One byte over the limit is refused, while the file of exactly the limit further down is
        // accepted, so the bound is inclusive. The later success also has to clear the error shown
        // here.
        dialog.takeReceiptFile(write("huge.pdf", accountingReceiptLimit + 1));
        QCOMPARE(dialog.errorText(), QStringLiteral("Choose a readable PDF or image of 20 MB or less."));
        QCOMPARE(dialog.chosenReceiptName(), std::optional<QString>("first.pdf"));
        QCOMPARE(writtenText(dialog.receiptButton()), QStringLiteral("first.pdf"));
        dialog.takeReceiptFile(write("exact.png", accountingReceiptLimit));
        QCOMPARE(dialog.chosenReceiptName(), std::optional<QString>("exact.png"));
        QCOMPARE(dialog.errorText(), QString());
    }

    // With no stored pots the seven standard ones show as unknown, amber, with their guidance.
    void panelStandardPots() {
        RecordsHost records;
        records.show();
        // The lists arrive through coroutines, so the lines may not exist right after show();
        // QTRY_COMPARE keeps the event loop running until they do. The checks that follow depend
        // on this wait.
        QTRY_COMPARE(records.potOrder().size(), 7);
        for (const StandardReservePot &standard : standardReservePots()) {
            QWidget *line = records.potLine(standard.key);
            QVERIFY(line);
            const QStringList texts = shownTexts(line);
            // Figures and guidance share one label, separated by a line break, so the whole text
            // has to match. Missing amounts are put into words here, never shown as £0.00.
            QVERIFY2(texts.contains("Target: Not configured \u00B7 Recorded balance: Not recorded \u00B7 Shortfall: "
                                    "Unknown\n" +
                                    standard.guidance),
                     qPrintable(texts.join(" | ")));
            QCOMPARE(line->findChild<ReserveStatusMark *>()->colour(),
                     AdminBusinessRecordsPanel::statusColour("Amber"));
        }
        QVERIFY(shownTexts(records.panel).contains("No expenses recorded"));
    }

    void panelPotFigures_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("balance");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shortfall");
        QTest::newRow("both zero") << 0 << 0 << "Green"
                                   << "\u00A30.00";
        QTest::newRow("above target") << 10000 << 20000 << "Green"
                                      << "\u00A30.00";
        QTest::newRow("short") << 50000 << 20000 << "Red"
                               << "\u00A3300.00";
    }
    void panelPotFigures() {
        QFETCH(int, target);
        QFETCH(int, balance);
        QFETCH(QString, status);
        QFETCH(QString, shortfall);
        RecordsHost records;
        // VAT is stored second but must be drawn first, and the custom pots keep their loaded
        // order. The five other standard pots have no row here and still get a line.
        records.pots = {pot("custom_b", "Beta", 1, 1), pot("vat", "VAT", target, balance),
                        pot("custom_a", "Alpha", 1, 1)};
        records.show();
        QTRY_COMPARE(records.potOrder(), (QStringList{"vat", "corporation_tax", "payroll", "operating", "renewals",
                                                      "refunds", "dividend_tax", "custom_b", "custom_a"}));
        QWidget *vat = records.potLine("vat");
        QCOMPARE(vat->findChild<ReserveStatusMark *>()->status(), status);
        // The shortfall is only part of a longer label, so the texts are joined and searched for
        // the phrase rather than compared whole.
        QVERIFY(shownTexts(vat).join('\n').contains("Shortfall: " + shortfall));
    }

    void panelExpenseLines() {
        RecordsHost records;
        QJsonObject credit{{"id", "e1"},
                           {"supplier", "Screwfix"},
                           {"gross_pence", 1234567},
                           {"entry_kind", "supplier_credit"},
                           {"invoice_date", "2025-03-01"},
                           {"category", "Tools"},
                           {"is_paid", true},
                           {"is_qa", true}};
        // Exactly 200 rows, the count at which the panel says it shows only the latest entries.
        // The same row is repeated, so the panel must cope with equal ids.
        for (int i = 0; i < 200; ++i) {
            records.expenses << credit;
        }
        records.show();
        QTRY_VERIFY(shownTexts(records.panel).contains("Screwfix \u00B7 \u00A312,345.67 credit"));
        const QStringList texts = shownTexts(records.panel);
        QVERIFY(texts.contains(
            "2025-03-01 \u00B7 Tools \u00B7 Paid / settled \u00B7 QA ONLY \u2014 excluded from accounts"));
        QVERIFY(texts.contains("Showing the latest 200 entries. Accounting exports include all matching entries."));
        // Leaves 199 rows, one below the count that brings the notice. The panel holds a copy, so
        // the provider has to be invalidated for the loader to run again and deliver the shorter
        // list.
        records.expenses.removeLast();
        records.host.container().invalidate(platformExpensesProvider);
        QTRY_VERIFY(!shownTexts(records.panel)
                         .contains("Showing the latest 200 entries. Accounting exports include all matching entries."));
    }

    // A receipt that cannot be fetched and an archive that does not go through each say so in the
    // dialog, which stays open; an archive declined at its question sends nothing.
    void dialogDownloadAndArchiveFailures_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("error");
        QTest::newRow("download") << "download"
                                  << "The receipt could not be downloaded.";
        QTest::newRow("archive declined") << "decline"
                                          << "";
        QTest::newRow("archive") << "archive"
                                 << "The expense could not be archived.";
    }
    void dialogDownloadAndArchiveFailures() {
        QFETCH(QString, action);
        QFETCH(QString, error);
        ComposedHost host;
        // Nothing listens there: every call fails at once.
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        backend::BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("key"), options);
        const QJsonObject expense{{"id", "e1"},
                                  {"supplier", "Screwfix"},
                                  {"net_pence", 100},
                                  {"vat_pence", 0},
                                  {"invoice_date", "2025-03-01"},
                                  {"receipt_path", "e1/r.pdf"},
                                  {"receipt_filename", "r.pdf"}};
        auto *dialog = new BusinessRecordDialog(std::make_shared<PlatformAccountingRepository>(client), false, expense,
                                                host.window());
        host.window()->show();
        // open() returns at once, unlike exec(), so the test can go on to click the dialog's
        // buttons itself.
        dialog->open();
        if (action == QLatin1String("download")) {
            dialog->downloadButton()->click();
        } else {
            dialog->archiveButton()->click();
            DialogFrame *confirm = nullptr;
            // The question appears some time after the click, so the search is repeated until it
            // finds the frame. The assignment inside the condition keeps the pointer for the steps
            // below.
            QTRY_VERIFY((confirm = host.window()->findChild<DialogFrame *>("confirmActionDialog")));
            QCOMPARE(confirm->windowTitle(), QStringLiteral("Archive this expense?"));
            if (action == QLatin1String("decline")) {
                confirm->reject();
                // Nothing further may happen meanwhile: what follows checks that nothing did.
                QTest::qWait(100);
            } else {
                for (PellorinButton *button : confirm->findChildren<PellorinButton *>()) {
                    if (writtenText(button) == QLatin1String("Archive")) {
                        button->click();
                    }
                }
            }
        }
        // Failures come back asynchronously, and the limit is raised above QTest's usual five
        // seconds to leave time for the connection to fail. For the declined archive the expected
        // text is empty and matches immediately, so that case depends on the pause after reject().
        QTRY_COMPARE_WITH_TIMEOUT(dialog->errorText(), error, 10000);
        QVERIFY(!dialog->saving());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // A dialog closed without saving tells the host; it wrote nothing, so the lists are not read again.
    void aCancelledDialogTellsTheHostAndReadsNothing() {
        RecordsHost records;
        records.show();
        // Waits for the first load, so that the final count of 1 means no second read and not a
        // first one still to come.
        QTRY_COMPARE(records.expenseLoads, 1);
        // A client that is never reached: the dialog is only opened and cancelled.
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        backend::BackendClient client(QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("key"), options);
        // Overriding this after show() is early enough here, because the repository is wanted only
        // when the dialog is opened. The lambda holds client by reference, so client must live as
        // long as the provider may be read.
        records.host.container().overrideProvider(
            platformAccountingRepositoryProvider,
            state::Provider<std::shared_ptr<PlatformAccountingRepository>>(
                [&client](state::Ref &) { return std::make_shared<PlatformAccountingRepository>(client); }));
        records.panel->addExpenseButton()->click();
        BusinessRecordDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = records.host.window()->findChild<BusinessRecordDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pellorin \u00B7 Expense or supplier credit"));
        // Opening the dialog alone must not notify the host; the count rises only after Cancel.
        QCOMPARE(records.changes, 0);
        dialog->cancelButton()->click();
        QTRY_COMPARE(records.changes, 1);
        // A reload could still be waiting in the event queue when the callback fires. Running the
        // queued work first lets such a read be counted before the check.
        testing::runQueuedWork();
        QCOMPARE(records.expenseLoads, 1);
    }
};

// Supplies the program's entry point for the class. Because the Q_OBJECT class is defined in a
// .cpp file, moc's output has to be included after it, or its slots and meta-object would be
// undefined at link time.
PELLORIN_TEST_MAIN(TestPlatformAccounting)
#include "test_platform_accounting.moc"
