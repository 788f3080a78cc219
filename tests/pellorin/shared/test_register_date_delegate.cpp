/*
 * Checks the text a date cell shows by putting a date and the opens flag on a single item and
 * asking the delegate's textOf, without painting. The first test leaves the date format at its
 * default and sets a prompt for empty cells that open; the second replaces the format with a
 * function of its own.
 */
#include "shared/register/register_date_delegate.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QStandardItemModel>
#include <QTest>

using namespace pellorin;

class TestRegisterDateDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a date cell reads: the formatted date, or the empty text that applies to the cell.
    void whatTheCellReads_data() {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("text");
        QTest::newRow("a date without leading zeros")
            << QVariant(QDate(2026, 3, 5)) << false << QStringLiteral("5/3/2026");
        QTest::newRow("a date the register opens")
            << QVariant(QDate(2026, 11, 25)) << true << QStringLiteral("25/11/2026");
        // QVariant(QDate()) is a valid variant holding a null date, unlike the bare QVariant() of
        // the last row, and the two must read differently.
        QTest::newRow("no date") << QVariant(QDate()) << false << QString::fromUtf8("\u2014");
        QTest::newRow("no date, to be chosen") << QVariant(QDate()) << true << QStringLiteral("Choose date");
        // A heading row's cell under the date column: no date field, so neither a dash nor a prompt.
        QTest::newRow("no date field") << QVariant() << false << QString();
    }
    void whatTheCellReads() {
        QFETCH(QVariant, date);
        QFETCH(bool, opens);
        QFETCH(QString, text);
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem;
        // This asks whether the variant holds anything, not whether the date is valid. A null date
        // is therefore still stored, and the QVariant() row leaves the item with no edit value at
        // all.
        if (date.isValid()) {
            item->setData(date, Qt::EditRole);
        }
        item->setData(opens, registerrole::opens);
        model.setItem(0, 0, item);
        RegisterDateDelegate::Dates dates;
        dates.emptyToOpen = QStringLiteral("Choose date");
        RegisterDateDelegate delegate(RegisterTextDelegate::Look{}, dates);
        QCOMPARE(delegate.textOf(model.index(0, 0)), text);
        // A date is chosen, never typed into the cell.
        QVERIFY(!delegate.createEditor(nullptr, QStyleOptionViewItem(), model.index(0, 0)));
    }

    void theFormatIsTheRegisters() {
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem);
        model.item(0, 0)->setData(QDate(2026, 1, 9), Qt::EditRole);
        RegisterDateDelegate::Dates dates;
        // The same delegate class gives "9 Jan 2026" here where the default pattern of
        // day/month/year would give "9/1/2026".
        dates.format = [](const QDate &date) { return date.toString(QStringLiteral("d MMM yyyy")); };
        RegisterDateDelegate delegate(RegisterTextDelegate::Look{}, dates);
        QCOMPARE(delegate.textOf(model.index(0, 0)), QStringLiteral("9 Jan 2026"));
    }
};

PELLORIN_TEST_MAIN(TestRegisterDateDelegate)
#include "test_register_date_delegate.moc"
