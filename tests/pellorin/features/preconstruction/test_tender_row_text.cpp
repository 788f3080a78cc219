// What a tender register row shows: the countdown to the return date, the planning records ready
// (a stored step status beats the tender's own flag), the follow-up, margin and likelihood texts,
// and the submission timing, all counted on local calendar days.

#include "features/preconstruction/domain/tender_row_text.h"

#include "test_registry.h"

#include <QTimeZone>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

using WorkflowEntries = QMap<QString, QString>;

// The cases sit close to midnight and to clock changes on purpose: dividing elapsed hours by 24
// would give a different day count in several of them.
class TestTenderRowText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must run before the date cases: both UTC inputs below fall in summer time and expect
    // London's one-hour shift.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void countdown_data() {
        QTest::addColumn<QDateTime>("returnDate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // Two days before the clocks go forward on 29 March. countdown() passes this same date to
        // daysToReturn, so the two must stay equal.
        const QDate today(2026, 3, 27);
        QTest::newRow("today, whatever the hour")
            << QDateTime(today, QTime(23, 30)) << "Due today" << int(RowTone::warning);
        QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(0, 5)) << "Due tomorrow"
                                  << int(RowTone::warning);
        // From midnight on the 27th to 00:30 on the 30th is 71.5 hours, as one hour is skipped.
        // Whole 24-hour spans would give 2 days, while the calendar gives 3.
        QTest::newRow("three days, across the clock change")
            << QDateTime(today.addDays(3), QTime(0, 30)) << "Due in 3 days" << int(RowTone::warning);
        // Three days still warns and four does not, so this row and the one above fix the edge
        // between the two tones.
        QTest::newRow("four days") << QDateTime(today.addDays(4), QTime(12, 0)) << "Due in 4 days"
                                   << int(RowTone::accent);
        QTest::newRow("two days late") << QDateTime(today.addDays(-2), QTime(23, 0)) << "2d overdue"
                                       << int(RowTone::danger);
        // 23:30 UTC on 29 March is 00:30 on the 30th in London, hence 3 days; the UTC date would
        // give 2.
        QTest::newRow("a UTC return read on the local date")
            << QDateTime(QDate(2026, 3, 29), QTime(23, 30), Qt::UTC) << "Due in 3 days" << int(RowTone::warning);
    }
    void countdown() {
        QFETCH(QDateTime, returnDate);
        QFETCH(QString, text);
        QFETCH(int, tone);
        const auto countdown = returnCountdown(daysToReturn(returnDate, QDate(2026, 3, 27)));
        QCOMPARE(countdown.text, text);
        QCOMPARE(int(countdown.tone), tone);
    }

    // Four records can be ready: project information, programme, labour model and ISV. The flags
    // column sets the last three together, and the address column bears on the first.
    void recordsReady_data() {
        QTest::addColumn<WorkflowEntries>("workflow");
        QTest::addColumn<bool>("flags");
        QTest::addColumn<bool>("address");
        QTest::addColumn<int>("ready");
        using Map = WorkflowEntries;
        QTest::newRow("no statuses, no flags, no address") << Map{} << false << false << 0;
        QTest::newRow("blank address does not count") << Map{} << false << true << 0;
        QTest::newRow("flags alone") << Map{} << true << false << 3;
        QTest::newRow("na counts as done") << Map{{"step:isv:status", "na"}} << false << false << 1;
        // A bare module key with an empty value marks that record as done, without any step
        // status.
        QTest::newRow("bare key counts as done") << Map{{"programme", ""}} << false << false << 1;
        // The flags alone would give 3. The two open statuses overrule those for ISV and
        // programme, leaving the labour model: 1.
        QTest::newRow("open is not done whatever the flag")
            << Map{{"step:isv:status", "open"}, {"step:programme:status", "open"}} << true << false << 1;
        QTest::newRow("every status completed") << Map{{"step:project_information:status", "completed"},
                                                       {"step:programme:status", "completed"},
                                                       {"step:labour_model:status", "completed"},
                                                       {"step:isv:status", "completed"}}
                                                << false << false << 4;
    }
    void recordsReady() {
        QFETCH(WorkflowEntries, workflow);
        QFETCH(bool, flags);
        QFETCH(bool, address);
        QFETCH(int, ready);
        TenderRecord tender;
        tender.programmePrepared = flags;
        tender.labourModelPrepared = flags;
        tender.isvCompleted = flags;
        // The address is set to blanks, not to a real one, so a true in this column must still add
        // nothing.
        if (address)
            tender.siteAddress = QStringLiteral("  ");
        // The namespace is needed because this slot has the same name and would hide the function
        // being tested.
        QCOMPARE(preconstruction::recordsReady(tender, workflow), ready);
    }

    void submittedTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("submitted") << int(TenderWorkStatus::submitted) << QString()
                                   << QStringLiteral("Submitted · awaiting client decision");
        QTest::newRow("won") << int(TenderWorkStatus::won) << QString()
                             << QStringLiteral("Awarded · awaiting Pre-Start");
        // The status is won, yet the recorded follow-up is shown in place of the awarded text.
        QTest::newRow("recorded status replaces either")
            << int(TenderWorkStatus::won) << QStringLiteral("Client signing contract")
            << QStringLiteral("Client signing contract");
    }
    void submittedTexts() {
        QFETCH(int, status);
        QFETCH(QString, followUp);
        QFETCH(QString, expected);
        TenderRecord tender;
        tender.status = TenderWorkStatus(status);
        // An empty column leaves the follow-up unset, so the default text for the status is what
        // gets compared.
        if (!followUp.isEmpty())
            tender.followUpStatus = followUp;
        QVERIFY(isSubmittedLike(tender));
        QCOMPARE(followUpText(tender), expected);
    }

    void marginAndLikelihood() {
        TenderRecord tender;
        // A fresh record has no margin and must say so instead of showing a zero percentage.
        QCOMPARE(proposedMarginText(tender), QStringLiteral("Proposed margin · Not set"));
        QCOMPARE(likelihoodPercent(tender), 0);
        tender.tenderMargin = 12.45;
        tender.masterProgrammeProbability = 70;
        // The double nearest to 12.45 lies slightly below it, so printing it directly to one
        // decimal would give 12.4. The expected 12.5 needs the half rounded up.
        QCOMPARE(proposedMarginText(tender), QStringLiteral("Proposed margin · 12.5%"));
        QCOMPARE(likelihoodPercent(tender), 70);
    }

    void variance_data() {
        QTest::addColumn<QDateTime>("deadline");
        QTest::addColumn<QDateTime>("submitted");
        QTest::addColumn<QString>("label");
        QTest::newRow("same day, later hour")
            << QDateTime(QDate(2026, 9, 5), QTime(12, 0)) << QDateTime(QDate(2026, 9, 5), QTime(16, 0)) << "on time";
        // Just one hour separates the two times, but they fall on different dates, so it counts as
        // a full day; the singular "day" is checked too.
        QTest::newRow("one day early, a few hours apart")
            << QDateTime(QDate(2026, 9, 6), QTime(0, 30)) << QDateTime(QDate(2026, 9, 5), QTime(23, 30))
            << "1 day early";
        // The clocks go back on 25 October, so 49 hours 45 minutes pass, which is two whole
        // 24-hour spans, but the dates are three days apart.
        QTest::newRow("three days late across the clock change")
            << QDateTime(QDate(2026, 10, 24), QTime(23, 30)) << QDateTime(QDate(2026, 10, 27), QTime(0, 15))
            << "3 days late";
    }
    void variance() {
        QFETCH(QDateTime, deadline);
        QFETCH(QDateTime, submitted);
        QFETCH(QString, label);
        QCOMPARE(submissionVarianceLabel(deadline, submitted), label);
    }

    void timingLine() {
        TenderRecord tender;
        // The return date is set before the first check, which shows that a deadline alone gives
        // no early or late wording.
        tender.returnDate = QDateTime(QDate(2026, 10, 21), QTime(12, 0));
        QCOMPARE(submittedTimingLine(tender), QStringLiteral("Actual submission date not recorded"));
        // 08:30 UTC shows as 09:30 in London. From 5 September to 21 October is 25 days to the
        // month's end plus 21, so 46 days early.
        tender.submittedAt = QDateTime(QDate(2026, 9, 5), QTime(8, 30), Qt::UTC);
        QCOMPARE(submittedTimingLine(tender), QStringLiteral("Submitted 5 Sep 2026 · 09:30 · 46 days early"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestTenderRowText)
#include "test_tender_row_text.moc"
