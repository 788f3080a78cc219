// The date and time inputs of the tender dialogs: the time field reports only what reads as a time
// and rewrites its text from the value it is given, the date button keeps the hour and minute, and
// the optional date button reads "not recorded" and offers its clear button only with a date.

#include "features/preconstruction/presentation/tender_date_time_fields.h"

#include "shared/kit/buttons.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <utility>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace tenderdatetimetest {

// A picker that records its range and answers a set day.
struct AnsweringPicker {
    QList<QList<QDate>> calls; // initial, first, last
    std::optional<QDate> answer;
    LeadDatePicker picker() {
        return [this](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            calls << QList<QDate>{initial, first, last};
            co_return std::as_const(answer);
        };
    }
};

const QDateTime opening(QDate(2026, 4, 7), QTime(17, 0));

} // namespace tenderdatetimetest
} // namespace

using namespace tenderdatetimetest;

class TestTenderDateTimeFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // What is typed, what the row then holds and what the text reads.
    void typedTimes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("held");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one-digit hour is written out") << "9:05" << QTime(9, 5) << "09:05";
        // Read once "7:30" is complete, rewritten then; the blank typed after changes no time.
        QTest::newRow("blanks around") << " 7:30 " << QTime(7, 30) << "07:30 ";
        QTest::newRow("hour 24") << "24:00" << QTime(17, 0) << "24:00";
        QTest::newRow("minute 60") << "12:60" << QTime(17, 0) << "12:60";
        QTest::newRow("one-digit minute") << "12:5" << QTime(17, 0) << "12:5";
        QTest::newRow("three-digit hour") << "123:45" << QTime(17, 0) << "123:45";
        QTest::newRow("a full stop") << "12.30" << QTime(17, 0) << "12.30";
    }
    void typedTimes() {
        QFETCH(QString, typed);
        QFETCH(QTime, held);
        QFETCH(QString, shown);
        AnsweringPicker picker;
        QList<QDateTime> reported;
        TenderReturnDateTimeFields row(
            opening, {QDate(2026, 1, 1), QDate(2036, 1, 1)}, [&reported](const QDateTime &value) { reported << value; },
            picker.picker());
        QLineEdit *editor = row.timeField()->editor();
        QCOMPARE(editor->text(), QStringLiteral("17:00"));
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QCOMPARE(row.value(), QDateTime(QDate(2026, 4, 7), held));
        QCOMPARE(editor->text(), shown);
        QCOMPARE(reported.isEmpty(), held == QTime(17, 0));
    }

    // A picked day keeps the time already set; a typed time keeps the day picked.
    void dateAndTimeKeepEachOther() {
        AnsweringPicker picker;
        TenderReturnDateTimeFields row(opening, {QDate(2026, 8, 29), QDate(2030, 1, 1)}, {}, picker.picker());
        QCOMPARE(row.dateButton()->text(), QStringLiteral("Return date · 7 Apr 2026"));
        picker.answer = QDate(2027, 3, 10);
        row.dateButton()->click();
        QTRY_COMPARE(row.value(), QDateTime(QDate(2027, 3, 10), QTime(17, 0)));
        QCOMPARE(picker.calls.first(), (QList<QDate>{QDate(2026, 4, 7), QDate(2026, 8, 29), QDate(2030, 1, 1)}));
        QCOMPARE(row.dateButton()->text(), QStringLiteral("Return date · 10 Mar 2027"));
        row.timeField()->editor()->selectAll();
        QTest::keyClicks(row.timeField()->editor(), QStringLiteral("8:15"));
        QCOMPARE(row.value(), QDateTime(QDate(2027, 3, 10), QTime(8, 15)));
        picker.answer.reset();
        row.dateButton()->click();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(10);
        QCOMPARE(row.value(), QDateTime(QDate(2027, 3, 10), QTime(8, 15)));
    }

    // The submission's own labels.
    void labelsAreTheCallers() {
        AnsweringPicker picker;
        TenderReturnDateTimeFields row(opening, {QDate(2020, 1, 1), QDate(2026, 4, 7)}, {}, picker.picker(),
                                       QStringLiteral("Actual submission date"),
                                       QStringLiteral("Actual submission time *"));
        QCOMPARE(row.dateButton()->text(), QStringLiteral("Actual submission date · 7 Apr 2026"));
        QVERIFY(row.timeField()->findChild<QLabel *>());
    }

    // Without a date the button says so and offers no clear button; clearing passes no date.
    void optionalDate() {
        AnsweringPicker picker;
        QList<std::optional<QDate>> reported;
        OptionalTenderDateButton button(
            QStringLiteral("Anticipated SOS"), std::nullopt, QStringLiteral("play_circle"),
            [&reported](std::optional<QDate> day) { reported << day; }, picker.picker());
        button.show();
        QCOMPARE(button.button()->text(), QStringLiteral("Anticipated SOS · not recorded"));
        QVERIFY(!button.clearButton()->isVisible());
        QCOMPARE(button.clearButton()->toolTip(), QStringLiteral("Clear Anticipated SOS"));
        picker.answer = QDate(2027, 3, 10);
        button.button()->click();
        QTRY_COMPARE(button.value(), std::optional<QDate>(QDate(2027, 3, 10)));
        const QDate today = QDate::currentDate();
        QCOMPARE(picker.calls.first(), (QList<QDate>{today, QDate(2020, 1, 1), QDate(today.year() + 10, 1, 1)}));
        QCOMPARE(button.button()->text(), QStringLiteral("Anticipated SOS · 10 Mar 2027"));
        QVERIFY(button.clearButton()->isVisible());
        button.clearButton()->click();
        QCOMPARE(reported, (QList<std::optional<QDate>>{QDate(2027, 3, 10), std::nullopt}));
        QCOMPARE(button.button()->text(), QStringLiteral("Anticipated SOS · not recorded"));
        QVERIFY(!button.clearButton()->isVisible());
    }
};

PELLORIN_TEST_MAIN(TestTenderDateTimeFields)
#include "test_tender_date_time_fields.moc"
