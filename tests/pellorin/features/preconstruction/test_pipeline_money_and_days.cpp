// The pipeline's money text (millions on whole tenths, whole pounds below and for every negative
// amount) and its day counts, which follow the local calendar and clock across clock changes.

#include "features/preconstruction/domain/calendar_days.h"
#include "features/preconstruction/domain/pipeline_money.h"

#include "test_registry.h"

#include <QTimeZone>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

class TestPipelineMoneyAndDays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Spring (29 March) and autumn (25 October) clock changes of 2026 fall inside the cases below.
    void initTestCase() {
        // The local times in the rows become moments through the process's zone, so it is fixed
        // before any row is built; tzset makes the C library read the new TZ. Otherwise results
        // would depend on the machine.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("just under a half pound") << 999'999.4 << QStringLiteral("£999,999");
        // The amount is compared with a million before it is rounded: 999,999.5 is still below, so
        // it takes the pounds form and rounds up to £1,000,000, not £1.0m.
        QTest::newRow("half pound rounds up to a million, still whole pounds")
            << 999'999.5 << QStringLiteral("£1,000,000");
        QTest::newRow("one million") << 1'000'000.0 << QStringLiteral("£1.0m");
        QTest::newRow("tie on the tenth goes up") << 1'250'000.0 << QStringLiteral("£1.3m");
        // 1,050,000 is 10.5 tenths of a million, and the tie goes up to 11 tenths; 1,250,000 goes
        // from 12.5 to 13 in the same way.
        QTest::newRow("tie that binary rounding would lose") << 1'050'000.0 << QStringLiteral("£1.1m");
        QTest::newRow("twelve and a half million") << 12'500'000.0 << QStringLiteral("£12.5m");
        QTest::newRow("zero") << 0.0 << QStringLiteral("£0");
        QTest::newRow("negative pounds") << -1'500.0 << QStringLiteral("-£1,500");
        QTest::newRow("negative millions stay whole pounds") << -2'000'000.0 << QStringLiteral("-£2,000,000");
        QTest::newRow("negative half pound away from zero") << -2.5 << QStringLiteral("-£3");
        QTest::newRow("grouped pounds") << 250'000.0 << QStringLiteral("£250,000");
    }
    void money() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(pipelineMoney(amount), expected);
    }

    void wholeDays_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("days");
        const QDateTime winterMidnight(QDate(2026, 3, 1), QTime(0, 0));
        // March has 31 days and April 30, so 61 in all. The elapsed time is 1,463 hours, and
        // dividing by 24 would give 60.
        QTest::newRow("61 calendar days across the spring change (61 days less an hour)")
            << winterMidnight << QDateTime(QDate(2026, 5, 1), QTime(0, 0)) << 61;
        QTest::newRow("one minute short of a day is none")
            << winterMidnight << QDateTime(QDate(2026, 3, 1), QTime(23, 59)) << 0;
        // Seven dates apart, but 11:00 has not yet reached 12:00, so six whole days. The repeated
        // autumn hour makes the elapsed time exactly 168 hours, which would count as seven.
        QTest::newRow("clock earlier on the later day truncates")
            << QDateTime(QDate(2026, 10, 20), QTime(12, 0)) << QDateTime(QDate(2026, 10, 27), QTime(11, 0)) << 6;
        QTest::newRow("across the autumn change at the same clock time")
            << QDateTime(QDate(2026, 10, 20), QTime(12, 0)) << QDateTime(QDate(2026, 10, 27), QTime(12, 0)) << 7;
        // 31 dates back less one clock hour; cutting toward zero gives -30, where rounding down
        // would give -31.
        QTest::newRow("backwards truncates toward zero")
            << QDateTime(QDate(2026, 4, 10), QTime(12, 0)) << QDateTime(QDate(2026, 3, 10), QTime(13, 0)) << -30;
        // The elapsed time is 743 hours, one short of 31 days, yet the equal clock times make it a
        // whole 31.
        QTest::newRow("backwards whole") << QDateTime(QDate(2026, 4, 10), QTime(12, 0))
                                         << QDateTime(QDate(2026, 3, 10), QTime(12, 0)) << -31;
        // London is an hour ahead of UTC in June, so 23:30 UTC is 00:30 on 2 June, exactly one day
        // after the start.
        QTest::newRow("a UTC moment is read on the local clock")
            << QDateTime(QDate(2026, 6, 1), QTime(0, 30)) << QDateTime(QDate(2026, 6, 1), QTime(23, 30), Qt::UTC) << 1;
    }
    void wholeDays() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, days);
        QCOMPARE(wholeDaysBetween(from, to), days);
    }

    void daysLaterKeepTheClockTime_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("expected");
        // Adding 28 times 24 hours would land on 10:15, since the clocks go forward on 29 March.
        QTest::newRow("28 days across the spring change")
            << QDateTime(QDate(2026, 3, 20), QTime(9, 15)) << 28 << QDateTime(QDate(2026, 4, 17), QTime(9, 15));
        QTest::newRow("180 days across both changes")
            << QDateTime(QDate(2026, 3, 1), QTime(12, 0)) << 180 << QDateTime(QDate(2026, 8, 28), QTime(12, 0));
        // 10 January is in winter time and 18 October in summer time, so going back 84 times 24
        // hours would give 01:00 instead of midnight.
        QTest::newRow("84 days back across the autumn change")
            << QDateTime(QDate(2027, 1, 10), QTime(0, 0)) << -84 << QDateTime(QDate(2026, 10, 18), QTime(0, 0));
    }
    void daysLaterKeepTheClockTime() {
        QFETCH(QDateTime, moment);
        QFETCH(int, days);
        QFETCH(QDateTime, expected);
        QCOMPARE(calendarDaysLater(moment, days), expected);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPipelineMoneyAndDays)
#include "test_pipeline_money_and_days.moc"
