// The commercial figures' reading rules: money texts (with subtraction and division by zero read
// soundly), entry dates, line statuses, and the project's financial statement list.

#include "core/values/row_columns.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/financial_statements.h"

#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;

namespace {

// A value left out stays empty, which is not the same as passing 0; the statement list rows use
// both for the purchase order.
Project figuresProject(std::optional<double> contract, std::optional<double> po = {}, std::optional<double> loi = {}) {
    Project project;
    project.id = QStringLiteral("p1");
    project.contractValue = contract;
    project.purchaseOrderValue = po;
    project.letterOfIntentValue = loi;
    return project;
}

// A row holding `value` as its member "v" (none when undefined), and the reader of that member.
QJsonObject rowWith(const QJsonValue &value) {
    // The extra member keeps the row from being empty, so the missing case is a row that lacks
    // just the column asked for.
    QJsonObject row{{"other", 1}};
    if (!value.isUndefined()) {
        row.insert("v", value);
    }
    return row;
}

// Built on first use and kept for the whole run, so the returned reference stays valid.
const rows::ColumnSet &valueColumn() {
    static const rows::ColumnSet columns{"v"};
    return columns;
}

// Most readers here can be given a JSON value or a value picked out of a stored row. The tests
// feed both forms from one table, so a change to one path that forgets the other fails.
class TestCommercialFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moneyTexts_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("times with x") << QJsonValue("2 x 450") << 900.0;
        QTest::newRow("times with capital X and blanks around") << QJsonValue(" 2 X 450\t") << 900.0;
        QTest::newRow("times sign") << QJsonValue(QStringLiteral("3 \u00d7 1.5")) << 4.5;
        QTest::newRow("plus with commas") << QJsonValue("1,000 + 250") << 1250.0;
        QTest::newRow("division") << QJsonValue("10/4") << 2.5;
        // A minus between two numbers subtracts, while one at the start is a sign, as the "-75"
        // row shows.
        QTest::newRow("minus between numbers") << QJsonValue("5-3") << 2.0;
        QTest::newRow("minus with commas and spaces") << QJsonValue("1,000 - 250") << 750.0;
        QTest::newRow("leading minus is a sign") << QJsonValue("-75") << -75.0;
        // Division by zero counts as 0, so no infinity reaches a total.
        QTest::newRow("division by zero") << QJsonValue("100/0") << 0.0;
        // Multiplication and division come before plus and minus: 6 - 2.5 + 1 is 4.5.
        QTest::newRow("mixed") << QJsonValue("2*3 - 10/4 + 1") << 4.5;
        QTest::newRow("pound sign and commas") << QJsonValue(QStringLiteral("\u00a31,250.50")) << 1250.5;
        QTest::newRow("number") << QJsonValue(12.25) << 12.25;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("words") << QJsonValue("tbc") << 0.0;
        QTest::newRow("lone minus") << QJsonValue("-") << 0.0;
        // The text is no complete expression, so its digits are read instead: "5*" gives 5.
        QTest::newRow("dangling operator falls back to the digits") << QJsonValue("5*") << 5.0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
        // Other kinds count as nothing: true is not 1, and a list is not opened to find the 5
        // inside.
        QTest::newRow("a boolean") << QJsonValue(true) << 0.0;
        QTest::newRow("a list") << QJsonValue(QJsonArray{5}) << 0.0;
    }
    void moneyTexts() {
        // Read alike from a value and where a row stores it.
        QFETCH(QJsonValue, stored);
        QFETCH(double, expected);
        QCOMPARE(commercial::moneyValue(stored), expected);
        // The set has one column, so index 0 is "v". An undefined value becomes an absent member
        // and must read like one.
        QCOMPARE(commercial::moneyValue(valueColumn().stored(rowWith(stored))[0]), expected);
    }

    // Money texts read by the general rule: an expression's value, else the number of the text's
    // digits, "." and "-", else nothing (0 as money). Plain amounts, read by a quicker path, must
    // come out as that rule gives them.
    void plainAmountsReadAsTheGeneralRule_data() {
        // The same text is read in two ways: as money, where failure gives 0, and as an optional
        // number, where failure stays visible as empty.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("money");
        QTest::addColumn<std::optional<double>>("number");
        // Names the row after the text in quotes, cut at 40 characters so that the row of 400
        // nines keeps a short name.
        const auto row = [](const QString &text, double money, std::optional<double> number) {
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(text.left(40)))) << text << money << number;
        };
        const std::optional<double> none;
        row("1250.50", 1250.5, 1250.5);
        row(QStringLiteral("\u00a31,250,000.50"), 1250000.5, 1250000.5);
        row("1 250", 1250, 1250.0);
        row("0.1", 0.1, 0.1);
        row("007", 7, 7.0);
        row("0.30000000000000004", 0.30000000000000004, 0.30000000000000004);
        row("123456789012345678.9", 123456789012345678.9, 123456789012345678.9);
        // Two points make no number, and the reader does not settle for the leading 1.2.
        row("1.2.3", 0, none);
        row(".5", 0.5, 0.5);
        row("5.", 5, 5.0);
        row("1e5", 15, 15.0); // the letter is dropped, not read as an exponent
        row("12abc34", 1234, 1234.0);
        row(QStringLiteral("\u20ac3"), 3, 3.0);
        // Digits of other scripts, here Arabic-Indic and then full-width ones, are not read as
        // digits; just 0 to 9 count.
        row(QStringLiteral("\u0663\u0664"), 0, none);
        row(QStringLiteral("\uff11\uff12"), 0, none);
        row(QString(32, QLatin1Char('9')), 1e32, 1e32);
        row(QString(33, QLatin1Char('9')), 1e33, 1e33);
        // 400 nines exceed the largest double, about 1.8e308, and the result is no number, not
        // infinity. The rows of 32 and 33 nines still read.
        row(QString(400, QLatin1Char('9')), 0, none);
        // An x with a number on one side alone is no multiplication; it is dropped like another
        // letter and the 5 remains.
        row("X5", 5, 5.0);
        row("5 x", 5, 5.0);
        row("1,000-250", 750, none); // a subtraction as money; "1000-250" is no number
        row("-", 0, none);
        row("tbc", 0, none);
        row("", 0, none);
    }
    void plainAmountsReadAsTheGeneralRule() {
        QFETCH(QString, text);
        QFETCH(double, money);
        QFETCH(std::optional<double>, number);
        QCOMPARE(commercial::moneyValue(text), money);
        QCOMPARE(commercial::optionalNumber(text), number);
    }

    void optionalNumbers_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("pounds text") << QJsonValue(QStringLiteral("\u00a312,000")) << std::optional<double>(12000);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<double>();
        // A point without digits is no number, so the result is empty and not 0.
        QTest::newRow("dot") << QJsonValue(".") << std::optional<double>();
        QTest::newRow("no digits") << QJsonValue("n/a") << std::optional<double>();
        QTest::newRow("number") << QJsonValue(-2.5) << std::optional<double>(-2.5);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << std::optional<double>();
        QTest::newRow("a boolean") << QJsonValue(false) << std::optional<double>();
    }
    void optionalNumbers() {
        QFETCH(QJsonValue, stored);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(commercial::optionalNumber(stored), expected);
        QCOMPARE(commercial::optionalNumber(valueColumn().stored(rowWith(stored))[0]), expected);
    }

    void entryDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("iso date") << "2026-03-31" << QDate(2026, 3, 31);
        QTest::newRow("short year") << "31/3/26" << QDate(2026, 3, 31);
        // Parts beyond their range carry over: month 13 of 2026 is January 2027, and in the next
        // row day 31 of April is 1 May.
        QTest::newRow("month rolls into the next year") << "31/13/2026" << QDate(2027, 1, 31);
        QTest::newRow("day rolls into the next month") << "31/4/2026" << QDate(2026, 5, 1);
        QTest::newRow("dots are no date") << "31.03.2026" << QDate();
        QTest::newRow("two parts") << "31/03" << QDate();
        QTest::newRow("blank") << "  " << QDate();
    }
    void entryDates() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto date = commercial::entryDate(text);
        // A null QDate stands for "no date" in the table, so an empty result is turned into one
        // before comparing.
        QCOMPARE(date ? date->date() : QDate(), expected);
    }

    // The quick reading of UTC times must give what the general ISO parser gives, time spec included.
    void isoTimesReadAsTheGeneralParser_data() {
        QTest::addColumn<QString>("text");
        // The samples vary the fraction's length, the zone and the separators, and include times
        // and dates out of range and a letter O in the month. No expected column is needed,
        // because Qt's own parser supplies the answer at run time.
        for (const char *text : {"2026-05-01T10:15:00Z", "2026-05-01T10:15:00.123Z", "2026-05-01T10:15:00.1Z",
                                 "2026-05-01T10:15:00.123456Z", "2026-05-01T10:15:00+01:00", "2026-05-01T10:15:00",
                                 "2026-05-01", "2026-05-01T24:00:00Z", "2026-02-30T10:15:00Z", "2026-05-01T10:61:00Z",
                                 "2026-05-01 10:15:00Z", "2026-O5-01T10:15:00Z", "20260501T101500Z", "tomorrow", ""}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }
    void isoTimesReadAsTheGeneralParser() {
        QFETCH(QString, text);
        const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
        const QDateTime read = commercial::isoDateTime(text);
        QCOMPARE(read.isValid(), general.isValid());
        QCOMPARE(read, general);
        // QDateTime equality compares moments, so a UTC time and a local one can be equal. The
        // time spec is therefore checked on its own.
        QCOMPARE(read.timeSpec(), general.timeSpec());
    }

    void lineStatuses_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("expected");
        // The client's answer outranks the contractor's status: agreed against pending gives
        // "Approved".
        QTest::newRow("client agreed") << QJsonObject{{"client_status", " Agreed "}, {"status", "Pending"}}
                                       << "Approved";
        // Case matters here, so "agreed" is not recognised and the line is pending. Reading a
        // document already turns that spelling into "Approved", so lines that went through it do
        // not meet this case.
        QTest::newRow("client answer in lower case") << QJsonObject{{"client_status", "agreed"}} << "Pending";
        QTest::newRow("breakdown requested")
            << QJsonObject{{"client_status", "Breakdown requested"}} << "Client review";
        QTest::newRow("contractor status") << QJsonObject{{"status", " Withdrawn "}} << "Withdrawn";
        QTest::newRow("no status") << QJsonObject{} << "Pending";
        // A blank client answer gives way to the contractor's status, and a null there counts as
        // none.
        QTest::newRow("null status") << QJsonObject{{"client_status", ""}, {"status", QJsonValue::Null}} << "Pending";
        QTest::newRow("numbered status") << QJsonObject{{"status", 3}} << "3";
    }
    void lineStatuses() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, expected);
        QCOMPARE(commercial::lineStatus(line), expected);
        static const rows::ColumnSet columns{"client_status", "status"};
        const rows::StoredValues stored = columns.stored(line);
        // Stored values follow the order of the column set, so index 0 is the client's status and
        // index 1 the contractor's. Swapping the column names would swap the arguments.
        QCOMPARE(commercial::lineStatus(stored[0], stored[1]), expected);
    }

    void statementList_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<QJsonArray>("stored");
        QTest::addColumn<QList<ProjectFinancialStatement>>("expected");
        // With nothing stored, one statement is made from the contract value.
        QTest::newRow("derived from the contract value")
            << figuresProject(250000) << QJsonArray{}
            << QList<ProjectFinancialStatement>{
                   {"project-statement", "Project financial statement", 250000, "project"}};
        // The purchase order replaces the stored 100 with 180000 and sets the source to "po", but
        // the name given to the statement stays.
        QTest::newRow("purchase order value over a named stored statement")
            << figuresProject({}, 180000)
            << QJsonArray{QJsonObject{{"id", "main-works"}, {"name", "Phase A"}, {"authorised_value", 100}}}
            << QList<ProjectFinancialStatement>{{"main-works", "Phase A", 180000, "po"}};
        // A purchase order of 0 counts as none, so the stored 100 and the source "custom" remain.
        QTest::newRow("no purchase order value leaves the stored one")
            << figuresProject({}, 0)
            << QJsonArray{QJsonObject{{"id", "main-works"}, {"name", "Phase A"}, {"authorised_value", 100}}}
            << QList<ProjectFinancialStatement>{{"main-works", "Phase A", 100, "custom"}};
        // The later "a" supplies name and value but takes the earlier one's place ahead of "b".
        // The blank id and the 7 are skipped, and the letter of intent value adds its own
        // statement at the end.
        QTest::newRow("duplicates keep the first position, blank ids dropped")
            << figuresProject({}, {}, 5000)
            << QJsonArray{QJsonObject{{"id", "a"}, {"name", "First"}}, QJsonObject{{"id", "b"}},
                          QJsonObject{{"id", ""}, {"name", "Lost"}}, 7,
                          QJsonObject{{"id", "a"}, {"name", "Second"}, {"authorised_value", "1,250,000.50"}}}
            << QList<ProjectFinancialStatement>{{"a", "Second", 1250000.5, "custom"},
                                                {"b", "Financial statement", 0, "custom"},
                                                {"loi-works", "LOI works", 5000, "loi"}};
        // An unreadable value becomes 0 and the statement stays in the list.
        QTest::newRow("value that is no number")
            << figuresProject({}) << QJsonArray{QJsonObject{{"id", "x"}, {"authorised_value", "lots"}}}
            << QList<ProjectFinancialStatement>{{"x", "Financial statement", 0, "custom"}};
    }
    void statementList() {
        QFETCH(Project, project);
        QFETCH(QJsonArray, stored);
        QFETCH(QList<ProjectFinancialStatement>, expected);
        const auto list = projectFinancialStatements(project, QJsonObject{{"financial_statements", stored}});
        QCOMPARE(list, expected);
        // An id that is not in the list gets the general name, whatever the list holds.
        QCOMPARE(financialStatementName(list, "nowhere"), QStringLiteral("Project financial statement"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialFigures)
#include "test_commercial_figures.moc"
