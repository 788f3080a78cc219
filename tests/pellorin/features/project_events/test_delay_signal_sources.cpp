// The six record sets read for potential delay signals: which rows give a signal, with which
// reasons, references and fields; references that stay with their record as new ones arrive.

#include "features/project_events/domain/delay_signal_sources.h"

#include <QTest>

#include <ctime>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::DelaySignalRecords;
using pellorin::project_events::looksDelayRelevant;
using pellorin::project_events::potentialDelaySignals;
using pellorin::project_events::signalsFromActions;
using pellorin::project_events::signalsFromProgramme;
using pellorin::project_events::signalsFromProgrammeMovements;
using pellorin::project_events::signalsFromProgress;
using pellorin::project_events::signalsFromSiteVisits;
using pellorin::project_events::signalsFromWeather;

// Lets the data tables carry a reading that may be missing as std::optional<double>; addColumn and
// QFETCH pass their values through Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The texts passed in end in Z, so they are read as UTC and toUTC keeps the same moment. A text
// without a zone would be read as local time and shifted whenever London is on summer time.
QDateTime utcTime(const QString &text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

// A day without readings, so a test sets just the ones it is about. The date is stored as local
// midnight, which is why the time zone fixed in initTestCase matters here.
reports::ProjectWeatherDay weatherDay(const QDate &date) {
    reports::ProjectWeatherDay day;
    day.id = "w1";
    day.projectId = "p1";
    day.weatherDate = QDateTime(date, QTime(0, 0));
    return day;
}

// A null visited makes an undated visit; created then decides where it stands in the numbering.
// The job id is the same throughout, so the visits belong to one sequence.
SiteVisit visitOn(const std::optional<QDateTime> &visited, const QDateTime &created) {
    SiteVisit visit;
    visit.jobId = "p1";
    visit.visitDate = visited;
    visit.createdAt = created;
    return visit;
}

// The new dates are worked out from the old ones, which keeps the stored deltas and the dates in
// agreement: deltas of 0 and 2 give a start still on 3 March and a finish moved from 14 to 16
// March. The text in changedAt must parse, because the result is dereferenced at once.
ProgrammeMovement movementOf(qint64 startDelta, qint64 finishDelta, const QString &changedAt) {
    ProgrammeMovement movement;
    movement.id = "m";
    movement.taskId = 4;
    movement.taskName = "Steel frame";
    movement.oldStartDate = QDate(2025, 3, 3);
    movement.oldEndDate = QDate(2025, 3, 14);
    movement.newStartDate = movement.oldStartDate.addDays(startDelta);
    movement.newEndDate = movement.oldEndDate.addDays(finishDelta);
    movement.startDeltaDays = startDelta;
    movement.finishDeltaDays = finishDelta;
    movement.changedAt = *Instant::parse(changedAt);
    return movement;
}

// An open-ended record: no due date, no claimed days, no linked activity. An RFI made this way
// gives no signal, so whatever a test adds to it is what brings the signal about. The raising time
// falls in winter, when London time equals UTC, and so reads 09:00 in the texts as well.
ProjectActionItem recordOf(const QString &category, const QString &title) {
    ProjectActionItem record;
    record.id = "r1";
    record.projectId = "p1";
    record.reference = "RFI-007";
    record.category = category;
    record.title = title;
    record.ownerType = "Client";
    record.raisedAt = *Instant::parse("2025-02-20T09:00:00Z");
    return record;
}

// Keeps the order of the signals, so one comparison checks which records gave a signal, how they
// were numbered and how they were sorted.
QStringList sourceReferences(const QList<PotentialDelaySignal> &signals) {
    QStringList references;
    for (const PotentialDelaySignal &signal : signals) {
        references << signal.reference;
    }
    return references;
}

// Handed to the functions that judge lateness, so results do not depend on the day the tests run.
// It is the day after the clocks went forward in London, which the programme rows use.
const QDate today(2025, 3, 31);

// The slots take the record sets one at a time and end with all of them merged. In the tables an
// empty expected text stands for a record that gives no signal, and the test then checks for an
// empty list.
class TestDelaySignalSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the other slots. tzset makes the C library read TZ again;
    // without both steps local midnights, printed times and the clock-change row would depend on
    // the machine's own zone.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Rows sit on and just beside each limit used by weatherReasons: 3.0 mm of rain, 23.0 mph of
    // wind and 3.0 C. A value equal to its limit counts, as 3.0 mm does, while 2.9 mm, 22.9 mph
    // and 3.1 C do not.
    void weatherReasons_data() {
        QTest::addColumn<std::optional<double>>("rain");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("gust");
        QTest::addColumn<std::optional<double>>("minimum");
        QTest::addColumn<QString>("cause"); // empty: no signal

        // A reading that was not supplied. It differs from zero: in the last row a minimum of 0.0
        // is a real reading and gives a reason.
        const std::optional<double> none;
        QTest::newRow("rain at the threshold") << std::optional(3.0) << none << none << none << "3.0 mm rainfall";
        QTest::newRow("rain just below") << std::optional(2.9) << none << none << none << "";
        QTest::newRow("rain rounded to one decimal")
            << std::optional(12.44) << none << none << none << "12.4 mm rainfall";
        QTest::newRow("gust without speed") << none << none << std::optional(23.0) << none << "23.0 mph wind/gust";
        // Both values pass the limit of 23.0, yet they give one reason, quoting the larger: 25.5
        // rather than 24.0.
        QTest::newRow("the stronger of speed and gust")
            << none << std::optional(25.5) << std::optional(24.0) << none << "25.5 mph wind/gust";
        QTest::newRow("wind below") << none << std::optional(22.9) << none << none << "";
        QTest::newRow("minimum at the threshold") << none << none << none << std::optional(3.0) << "3.0 C minimum";
        QTest::newRow("minimum below zero") << none << none << none << std::optional(-1.5) << "-1.5 C minimum";
        QTest::newRow("minimum above") << none << none << none << std::optional(3.1) << "";
        // Pins the order of the joined reasons as rain, wind, minimum, with "; " between them. The
        // missing gust leaves the speed of 30.0 to stand alone.
        QTest::newRow("all three, rain first")
            << std::optional(4.0) << std::optional(30.0) << none << std::optional(0.0)
            << "4.0 mm rainfall; 30.0 mph wind/gust; 0.0 C minimum";
    }
    void weatherReasons() {
        QFETCH(std::optional<double>, rain);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, gust);
        QFETCH(std::optional<double>, minimum);
        QFETCH(QString, cause);

        reports::ProjectWeatherDay day = weatherDay(QDate(2025, 3, 2)); // a Sunday: no working calendar applies
        day.rainfallMm = rain;
        day.windSpeedMph = wind;
        day.windGustMph = gust;
        day.temperatureMinC = minimum;
        day.conditions = "Frost and snow"; // the conditions text plays no part
        // The limits are passed as minimum temperature, rainfall, wind. The first two are both 3.0
        // here, so exchanging them would go unnoticed in this test; weatherSignalFields uses three
        // different values.
        const QList<PotentialDelaySignal> signals = signalsFromWeather({day}, 3.0, 3.0, 23.0);
        // QCOMPARE leaves the function when it fails, so first() below is not reached with an
        // empty list.
        QCOMPARE(signals.size(), cause.isEmpty() ? 0 : 1);
        if (!cause.isEmpty()) {
            QCOMPARE(signals.first().cause, cause);
        }
    }

    // Checks the limits with distinct values first, then the texts built from a day with blank and
    // padded fields.
    void weatherSignalFields() {
        reports::ProjectWeatherDay day = weatherDay(QDate(2025, 3, 2));
        day.rainfallMm = 8.0;
        day.sourceName = " ";
        day.stationName = " Heathrow ";
        day.conditions = "Rain";
        day.notes = "  ";
        // Thresholds come from the caller: 10 mm of rain is needed here, 5 mph of wind is enough.
        const QList<PotentialDelaySignal> signals = signalsFromWeather({day}, -5.0, 10.0, 5.0);
        QCOMPARE(signals.size(), 0);
        // The 8.0 mm of rain stays under its limit of 10, so the wind of 6.0 against 5.0 is the
        // sole cause in the signal that follows.
        day.windSpeedMph = 6.0;
        // value(0) gives a default signal when the list is empty, so a missing signal shows up as
        // a failed comparison instead of an access outside the list.
        const PotentialDelaySignal signal = signalsFromWeather({day}, -5.0, 10.0, 5.0).value(0);
        QCOMPARE(signal.source, QStringLiteral("Verified weather"));
        QCOMPARE(signal.reference, QStringLiteral("WTH-20250302"));
        QCOMPARE(signal.title, QStringLiteral("Weather threshold reached on 02 Mar 2025"));
        QCOMPARE(signal.affectedActivity, QStringLiteral("Site operations on 02 Mar 2025"));
        QCOMPARE(signal.cause, QStringLiteral("6.0 mph wind/gust"));
        // The blank source name is replaced by a default, the station is trimmed, and the blank
        // notes add neither text nor a trailing separator.
        QCOMPARE(signal.evidence, QStringLiteral("Visual Crossing Weather | Heathrow | Rain"));
        // A weather signal carries a plain day, where site visits and project records carry a
        // moment with its time. The response date repeats the same day.
        QCOMPARE(signal.eventDate, std::optional(SignalDate::day(QDate(2025, 3, 2))));
        QCOMPARE(signal.responseDueDate, signal.eventDate);
        QCOMPARE(signal.status, QStringLiteral("Verified source record"));
        QCOMPARE(signal.commercialNote, QStringLiteral("No entitlement assumed; QS review required."));
    }

    // Words are matched inside longer words and regardless of case. "Steel plate" counts because
    // "plate" contains "late", and siteVisits relies on the same match for its trench note. Blank
    // and missing text both give false.
    void relevantWords_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("relevant");
        QTest::newRow("awaiting approval") << std::optional<QString>("Awaiting client approval") << true;
        QTest::newRow("steel plate holds late") << std::optional<QString>("Steel plate fixed") << true;
        QTest::newRow("resequencing") << std::optional<QString>("RESEQUENCING of pours") << true;
        QTest::newRow("not available") << std::optional<QString>("Crane not available Monday") << true;
        QTest::newRow("ordinary note") << std::optional<QString>("Tidy compound, good progress") << false;
        QTest::newRow("blank") << std::optional<QString>("   ") << false;
        QTest::newRow("none") << std::optional<QString>() << false;
    }
    void relevantWords() {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, relevant);
        QCOMPARE(looksDelayRelevant(text), relevant);
    }

    // Covers which fields of a visit speak for a delay and how the visits are numbered. The three
    // dates are chosen so that list order, visit date and creation date disagree.
    void siteVisits() {
        // Newest first, as the repository gives them; only the oldest has something to say.
        SiteVisit newest = visitOn(utcTime("2025-03-20T09:00:00Z"), utcTime("2025-03-20T10:00:00Z"));
        newest.notes = "Tidy compound";
        // Undated, so its creation on 10 March places it between the visits of 1 and 20 March. It
        // has nothing to report but still takes number 2.
        SiteVisit middle = visitOn(std::nullopt, utcTime("2025-03-10T10:00:00Z"));
        middle.labourNotes = "Full gang";
        // Visited first but created last, on 25 March. Numbering by creation would make it
        // VIS-003; its visit date makes it VIS-001.
        SiteVisit oldest = visitOn(utcTime("2025-03-01T09:00:00Z"), utcTime("2025-03-25T10:00:00Z"));
        oldest.risksIssues = " Neighbour complaint ";
        oldest.requirements = "Awaiting client approval";
        // Has no delay wording, so it must be missing from the cause below, between the
        // requirements and the notes.
        oldest.materialsNotes = "Bricks on site";
        oldest.notes = "Steel plate over trench";
        // Photos add a count to the evidence and leave the cause as it is.
        oldest.photos = {"a.jpg", "b.jpg"};

        const QList<PotentialDelaySignal> signals = signalsFromSiteVisits({newest, middle, oldest});
        // The reporting visit is last in the list and still gets number 1, because numbers follow
        // the dates and not the position. The two silent visits give no signal.
        QCOMPARE(sourceReferences(signals), QStringList{"VIS-001"});
        const PotentialDelaySignal &signal = signals.first();
        QCOMPARE(signal.cause, QStringLiteral("Risks/issues: Neighbour complaint\nRequirements: Awaiting client "
                                              "approval\nNotes: Steel plate over trench"));
        QCOMPARE(signal.evidence, signal.cause + QStringLiteral("\nPhotos: 2"));
        QCOMPARE(signal.eventDate, std::optional(SignalDate::moment(utcTime("2025-03-01T09:00:00Z"))));
        QVERIFY(!signal.responseDueDate);

        // Every visit counts for the numbering, by visit date (an undated one by its creation).
        SiteVisit third = newest;
        // With an issue to report, the newest visit gives a signal too. The undated visit stays
        // silent, which is why 002 is absent from the references, and the result keeps the
        // newest-first order of the input.
        third.risksIssues = "Scaffold tie missing";
        const QList<PotentialDelaySignal> numbered = signalsFromSiteVisits({third, middle, oldest});
        QCOMPARE(sourceReferences(numbered), (QStringList{"VIS-003", "VIS-001"}));

        // A new visit leaves the older references, and with them their dismissals, in place.
        SiteVisit latest = visitOn(utcTime("2025-03-28T09:00:00Z"), utcTime("2025-03-28T10:00:00Z"));
        latest.risksIssues = "Power cut";
        QCOMPARE(sourceReferences(signalsFromSiteVisits({latest, third, middle, oldest})),
                 (QStringList{"VIS-004", "VIS-003", "VIS-001"}));
    }

    // Whether an update gives a signal depends on its issues field; the other texts fill in the
    // details.
    void progressUpdates() {
        ProgressUpdate quiet;
        quiet.projectId = "p1";
        // Mentions a delay, yet the update gives no signal because its issues field is blank.
        quiet.summary = "Delay to roofing expected";
        quiet.issuesRisks = "  ";
        quiet.createdAt = utcTime("2025-03-20T09:00:00Z");
        ProgressUpdate risky;
        risky.projectId = "p1";
        risky.progressPercentage = 45;
        risky.summary = "Frame up";
        // Used twice in the signal: trimmed as the affected activity, and again as the second line
        // of the evidence after the summary.
        risky.upcomingWork = " Roofing ";
        risky.issuesRisks = " Crane breakdown ";
        risky.createdAt = utcTime("2025-03-10T09:00:00Z");

        QList<PotentialDelaySignal> signals = signalsFromProgress({quiet, risky});
        QCOMPARE(sourceReferences(signals), QStringList{"PR-001"});
        const PotentialDelaySignal &signal = signals.first();
        QCOMPARE(signal.status, QStringLiteral("45% progress"));
        QCOMPARE(signal.cause, QStringLiteral("Crane breakdown"));
        QCOMPARE(signal.affectedActivity, QStringLiteral("Roofing"));
        QCOMPARE(signal.evidence, QStringLiteral("Frame up\nRoofing"));

        // A newer update with issues takes the next number; the older one keeps its own.
        ProgressUpdate newer = risky;
        // A copy of the 10 March update that differs in its creation time alone, so the change in
        // numbering comes from the date. The silent update of 20 March takes 002, which leaves 003
        // for this one.
        newer.createdAt = utcTime("2025-03-25T09:00:00Z");
        QCOMPARE(sourceReferences(signalsFromProgress({newer, quiet, risky})), (QStringList{"PR-003", "PR-001"}));
    }

    // The claimed days come from the finish when it moves later, or from the start when the finish
    // stands still: 0 and 2 claim 2 days, 3 and 0 claim 3. A finish that moves earlier claims
    // nothing in these rows.
    void programmeMovements_data() {
        QTest::addColumn<qint64>("startDelta");
        QTest::addColumn<qint64>("finishDelta");
        QTest::addColumn<qint64>("daysClaimed");
        QTest::addColumn<QString>("risk");
        QTest::addColumn<QString>("title");
        QTest::newRow("finish 2 days later") << qint64(0) << qint64(2) << qint64(2) << "Programme moved later"
                                             << "Steel frame - Delayed by 2 days";
        QTest::newRow("start only later") << qint64(3) << qint64(0) << qint64(3) << "Programme moved later"
                                          << "Steel frame - Delayed by 3 days";
        QTest::newRow("both earlier") << qint64(-2) << qint64(-1) << qint64(0) << "Programme moved earlier"
                                      << "Steel frame - Brought forward by 1 day";
        // The two ends disagree here. The later start sets the risk text, the title quotes the
        // finish's one day without a direction, and no days are claimed.
        QTest::newRow("start later, finish earlier") << qint64(2) << qint64(-1) << qint64(0) << "Programme moved later"
                                                     << "Steel frame - Date adjusted by 1 day";
    }
    void programmeMovements() {
        QFETCH(qint64, startDelta);
        QFETCH(qint64, finishDelta);
        QFETCH(qint64, daysClaimed);
        QFETCH(QString, risk);
        QFETCH(QString, title);
        const PotentialDelaySignal signal =
            signalsFromProgrammeMovements({movementOf(startDelta, finishDelta, "2025-03-05T10:00:00Z")}).value(0);
        QCOMPARE(signal.daysClaimed, daysClaimed);
        QCOMPARE(signal.riskAllocation, risk);
        QCOMPARE(signal.title, title);
        // The response date is the new planned finish, not the time of the change: a finish delta
        // of 2 gives 16 March, a delta of -1 gives 13 March.
        QCOMPARE(signal.responseDueDate, std::optional(SignalDate::day(QDate(2025, 3, 14).addDays(finishDelta))));
    }

    // Pairs a movement that has a reason and a trade with one that has neither, to show the
    // trimmed texts beside the fallback ones.
    void programmeMovementTexts() {
        ProgrammeMovement later = movementOf(0, 2, "2025-03-05T10:00:00Z");
        later.reason = " Late steel delivery ";
        later.trade = " Steel ";
        // Half past eleven at night in UTC is still 1 March in London, as the evidence says. In a
        // zone further east the local date would already be 2 March.
        ProgrammeMovement earlier = movementOf(-1, -1, "2025-03-01T23:30:00Z");
        // Stored newest first; numbered by change time.
        const QList<PotentialDelaySignal> signals = signalsFromProgrammeMovements({later, earlier});
        // Movements come out oldest first, the reverse of the input, whereas site visits and
        // progress updates keep the order they were given in.
        QCOMPARE(sourceReferences(signals), (QStringList{"PM-001", "PM-002"}));
        QCOMPARE(signals.at(0).cause, QStringLiteral("Programme date movement recorded."));
        QCOMPARE(signals.at(0).responsibleParty, QStringLiteral("Programme"));
        QCOMPARE(signals.at(0).evidence, QStringLiteral("Programme movement recorded 01/03/2025."));
        QCOMPARE(signals.at(1).status, QStringLiteral("Delayed"));
        QCOMPARE(signals.at(1).responsibleParty, QStringLiteral("Steel"));
        QCOMPARE(signals.at(1).cause, QStringLiteral("Late steel delivery"));
        // The unchanged start is still written out, with the same date on both sides, next to the
        // finish that moved.
        QCOMPARE(signals.at(1).programmeImpact,
                 QStringLiteral("Delayed by 2 days; Start 03/03/2025 to 03/03/2025; Finish 14/03/2025 to 16/03/2025"));
        // The reason line appears here because a reason was recorded; the evidence of the other
        // movement ends after its date.
        QCOMPARE(signals.at(1).evidence,
                 QStringLiteral("Programme movement recorded 05/03/2025.\nReason: Late steel delivery"));
    }

    // Three things can make a row a signal: a planned finish in the past, progress behind plan, or
    // a critical activity that is due. The rows try them singly at their limits and then together.
    void programmeRows_data() {
        QTest::addColumn<QString>("taskType");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("planned");
        QTest::addColumn<std::optional<QDate>>("end");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("impact"); // empty: no signal
        QTest::addColumn<qint64>("daysLate");

        const std::optional<QDate> later = QDate(2025, 5, 30);
        // The gap must exceed 5 points: 46 less 40 is 6 and gives a signal, while 45 less 40 is 5
        // and does not. The finish in May keeps lateness out of both rows.
        QTest::newRow("6 points behind") << "task" << 40 << 46 << later << false << "Actual 40% vs planned 46%"
                                         << qint64(0);
        QTest::newRow("5 points behind") << "task" << 40 << 45 << later << false << "" << qint64(0);
        // Section rows are left out whatever the case of their type, even though this one is
        // overdue, 90 points behind and critical at once.
        QTest::newRow("section in any case")
            << "SeCtIoN" << 0 << 90 << std::optional<QDate>(QDate(2025, 1, 1)) << true << "" << qint64(0);
        // At 100% the row is complete, so a finish in January no longer counts as late.
        QTest::newRow("finished") << "task" << 100 << 100 << std::optional<QDate>(QDate(2025, 1, 1)) << false << ""
                                  << qint64(0);
        // From local midnight on 29 March to 31 March are 47 hours: the clocks went forward.
        QTest::newRow("late across the clock change") << "task" << 50 << 50 << std::optional<QDate>(QDate(2025, 3, 29))
                                                      << false << "2 days past planned finish" << qint64(2);
        // A critical activity counts from seven days before its finish: 7 April is 7 days after
        // the fixed today of 31 March and gives a signal, while 8 April is 8 days after and does
        // not.
        QTest::newRow("critical and due") << "task" << 50 << 50 << std::optional<QDate>(QDate(2025, 4, 7)) << true
                                          << "Critical activity due or live" << qint64(0);
        QTest::newRow("critical, not yet due")
            << "task" << 50 << 50 << std::optional<QDate>(QDate(2025, 4, 8)) << true << "" << qint64(0);
        // Fixes the order of the joined reasons: lateness, progress gap, critical. A finish on 30
        // March is one day past, and the text keeps the plural "1 days".
        QTest::newRow("every reason") << "milestone" << 10 << 90 << std::optional<QDate>(QDate(2025, 3, 30)) << true
                                      << "1 days past planned finish; Actual 10% vs planned 90%; Critical activity "
                                         "due or live"
                                      << qint64(1);
    }
    void programmeRows() {
        QFETCH(QString, taskType);
        QFETCH(int, actual);
        QFETCH(int, planned);
        QFETCH(std::optional<QDate>, end);
        QFETCH(bool, critical);
        QFETCH(QString, impact);
        QFETCH(qint64, daysLate);

        // On plan at 10% against 10%, so it gives no signal. It stands first to prove that silent
        // rows are counted: the row under test must come out as PROG-002.
        ProgrammeTask quiet;
        quiet.taskName = "Quiet";
        quiet.plannedProgressPercentage = 10;
        quiet.progressPercentage = 10;
        ProgrammeTask task;
        task.taskName = "Groundworks";
        task.taskType = taskType;
        task.progressPercentage = actual;
        task.plannedProgressPercentage = planned;
        task.startDate = QDate(2025, 1, 6);
        task.endDate = end;
        task.isCritical = critical;
        task.status = "in_progress";
        const QList<PotentialDelaySignal> signals = signalsFromProgramme({quiet, task}, today);
        QCOMPARE(signals.size(), impact.isEmpty() ? 0 : 1);
        // Ends the rows that expect no signal, before first() would be called on an empty list.
        if (impact.isEmpty()) {
            return;
        }
        const PotentialDelaySignal &signal = signals.first();
        QCOMPARE(signal.reference, QStringLiteral("PROG-002"));
        QCOMPARE(signal.programmeImpact, impact);
        QCOMPARE(signal.daysClaimed, daysLate);
        QCOMPARE(signal.riskAllocation, critical ? QStringLiteral("Critical path") : QStringLiteral("Programme risk"));
        QCOMPARE(signal.status, QStringLiteral("in_progress"));
        QCOMPARE(signal.cause, QStringLiteral("Programme row behind planned position"));
        QCOMPARE(signal.responsibleParty, QStringLiteral("Programme"));
    }

    // Decides which project records count and what is suggested for them. Later records are copies
    // of earlier ones with a few fields changed, so a change to an early one carries into the rows
    // built on it.
    void projectRecords_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<QString>("source"); // empty: no signal
        QTest::addColumn<QString>("impact");
        QTest::addColumn<QString>("eotStatus");
        QTest::addColumn<QString>("action");

        const ProjectActionItem rfi = recordOf("RFI", "Door schedule");
        QTest::newRow("RFI alone") << rfi << ""
                                   << ""
                                   << ""
                                   << "";
        ProjectActionItem overdueRfi = rfi;
        // Three days before the fixed today. Being overdue is what turns the RFI of the previous
        // row into a signal, and it selects the action about closing out.
        overdueRfi.dueAt = Instant::parse("2025-03-28T12:00:00Z");
        QTest::newRow("overdue RFI") << overdueRfi << "Actions / RFIs"
                                     << "RFI may affect progress if unanswered; 3d overdue"
                                     << "Review"
                                     << "Close out overdue action and review delay entitlement.";
        ProjectActionItem closedClaim = recordOf("Action", "Drainage");
        // Closing a record does not silence it while days are claimed; the 3 days are the whole
        // impact text.
        closedClaim.status = "Closed";
        closedClaim.delayDaysClaimed = 3;
        QTest::newRow("closed, 3 days claimed") << closedClaim << "Actions / RFIs"
                                                << "3d claimed"
                                                << "Potential"
                                                << "Review and decide whether a formal delay event is needed.";
        ProjectActionItem closedLinked = closedClaim;
        // Without claimed days the closed record drops out, and the link to a programme activity
        // is not enough to keep it.
        closedLinked.delayDaysClaimed = 0;
        closedLinked.linkedProgrammeActivity = "Drainage";
        QTest::newRow("closed without days") << closedLinked << ""
                                             << ""
                                             << ""
                                             << "";
        // A pending delay risk gives no signal here although it is 30 days overdue.
        ProjectActionItem delayRisk = recordOf("Delay risk", "Late steel");
        delayRisk.dueAt = Instant::parse("2025-03-01T12:00:00Z");
        QTest::newRow("pending delay risk") << delayRisk << ""
                                            << ""
                                            << ""
                                            << "";
        ProjectActionItem lowerRisk = delayRisk;
        // The category is matched with its exact case, so this copy is treated as an ordinary
        // record and its 30 overdue days give a signal.
        lowerRisk.category = "delay risk";
        QTest::newRow("delay risk in lower case is ordinary")
            << lowerRisk << "Actions / RFIs"
            << "30d overdue"
            << "Review"
            << "Close out overdue action and review delay entitlement.";
        ProjectActionItem clientVariation = recordOf("Variation", "Extra bay");
        clientVariation.requiresClientResponse = true;
        // Upper case on purpose: the client status is recognised in any case and written as
        // "Client response pending". The agreed days set the entitlement status, and the waiting
        // client sets the action.
        clientVariation.clientStatus = "PENDING";
        clientVariation.delayDaysAgreed = 2;
        clientVariation.linkedCommercialReference = "VAR-4";
        QTest::newRow("variation awaiting the client")
            << clientVariation << "Actions / RFIs"
            << "Variation may affect time, scope or sequence; 2d agreed; Client response pending; Linked commercial "
               "reference recorded"
            << "Agreed"
            << "Track client response and effect on programme.";
        // The category is enough by itself here, unlike the RFI in the first row, which needed
        // something more.
        ProjectActionItem weather = recordOf("Weather", "Storm");
        QTest::newRow("weather note") << weather << "Actions / RFIs"
                                      << "Weather item may affect progress"
                                      << "Review"
                                      << "Review and decide whether a formal delay event is needed.";
        ProjectActionItem noRisk = overdueRfi;
        // Takes lateness out of play. What remains is an open record linked to an activity, and
        // the risk allocation set below rules it out.
        noRisk.dueAt.reset();
        noRisk.linkedProgrammeActivity = "Doors";
        noRisk.riskAllocation = "No programme risk";
        QTest::newRow("no programme risk") << noRisk << ""
                                           << ""
                                           << ""
                                           << "";
        // An issued notice is reported under its own source with a fixed entitlement status, and
        // with no impact text and no suggested action.
        ProjectActionItem issued = recordOf("Early warning", "Steel supplier insolvent");
        issued.reference = "EW-003";
        issued.status = "Issued";
        QTest::newRow("issued notice") << issued << "Early Warning Notice"
                                       << ""
                                       << "Notice issued"
                                       << "";
    }
    void projectRecords() {
        QFETCH(ProjectActionItem, record);
        QFETCH(QString, source);
        QFETCH(QString, impact);
        QFETCH(QString, eotStatus);
        QFETCH(QString, action);
        const QList<PotentialDelaySignal> signals = signalsFromActions({record}, today);
        QCOMPARE(signals.size(), source.isEmpty() ? 0 : 1);
        if (source.isEmpty()) {
            return;
        }
        QCOMPARE(signals.first().source, source);
        QCOMPARE(signals.first().programmeImpact, impact);
        QCOMPARE(signals.first().eotStatus, eotStatus);
        QCOMPARE(signals.first().actionRequired, action);
    }

    // Fills the record with blank, padded and plain values to show how each ends up in the signal,
    // and tries several forms of the cost.
    void recordSignalFields() {
        ProjectActionItem record = recordOf("Variation", "Extra bay");
        record.reference = "  ";
        record.ownerName = " Jo Bloggs ";
        record.ownerCompany = " ";
        record.riskAllocation = "Client risk";
        record.requiresClientResponse = true;
        record.status = "Open";
        record.clientStatus = "Pending";
        record.details = " Add a bay to grid C ";
        record.evidenceNote = "Email of 3 March";
        record.dueAt = Instant::parse("2025-04-10T12:00:00Z");
        record.linkedCommercialReference = " VAR-4 ";

        QStringList notes;
        // The number type of the stored cost shows in the text: the integer 2500 is written
        // "2500", but the floating-point 2500.0 keeps its decimal. The numeric field is the same
        // 2500 for both.
        for (const QCborValue &cost : {QCborValue(qint64(2500)), QCborValue(2500.5), QCborValue(2500.0)}) {
            record.costImpact = cost;
            const PotentialDelaySignal signal = signalsFromActions({record}, today).value(0);
            notes << signal.commercialNote;
            QCOMPARE(signal.potentialCost, cost.toDouble());
        }
        QCOMPARE(notes,
                 (QStringList{"Commercial ref: VAR-4\nCost impact: 2500", "Commercial ref: VAR-4\nCost impact: 2500.5",
                              "Commercial ref: VAR-4\nCost impact: 2500.0"}));

        // A cost of zero adds no cost line, so the note ends after the commercial reference.
        record.costImpact = QCborValue(qint64(0));
        const PotentialDelaySignal signal = signalsFromActions({record}, today).value(0);
        QCOMPARE(signal.reference, QStringLiteral("ACT"));
        QCOMPARE(signal.status, QStringLiteral("Open / client Pending"));
        // The blank company is skipped, which leaves the trimmed name and the owner type on two
        // lines.
        QCOMPARE(signal.responsibleParty, QStringLiteral("Jo Bloggs\nClient"));
        QCOMPARE(signal.riskAllocation, QStringLiteral("Client / employer risk"));
        // No programme activity is linked, so the category stands in for it.
        QCOMPARE(signal.affectedActivity, QStringLiteral("Variation"));
        QCOMPARE(signal.cause, QStringLiteral("Add a bay to grid C"));
        // The evidence note comes before the details, although the details alone make up the
        // cause.
        QCOMPARE(signal.evidence, QStringLiteral("Email of 3 March\nAdd a bay to grid C"));
        QCOMPARE(signal.commercialNote, QStringLiteral("Commercial ref: VAR-4"));
        QCOMPARE(signal.eventDate, std::optional(SignalDate::moment(utcTime("2025-02-20T09:00:00Z"))));
        QCOMPARE(signal.responseDueDate, std::optional(SignalDate::moment(utcTime("2025-04-10T12:00:00Z"))));
    }

    void issuedNoticeFields() {
        ProjectActionItem record = recordOf("Early warning", "Steel supplier insolvent");
        record.reference = "EW-003";
        record.status = "Issued";
        // The text holds a name and a company on separate lines; the first line is what the signal
        // names as responsible and as the recipient of the notice.
        record.ownerName = "Pat Client\nClient Ltd";
        // This general phrase is not taken as an activity; the expected text is built from the
        // title instead.
        record.linkedProgrammeActivity = "Potential programme impact";
        record.costImpact = QCborValue(qint64(1000));
        const PotentialDelaySignal signal = signalsFromActions({record}, today).value(0);
        QCOMPARE(signal.status, QStringLiteral("Issued"));
        QCOMPARE(signal.responsibleParty, QStringLiteral("Pat Client"));
        QCOMPARE(signal.affectedActivity,
                 QStringLiteral("Steel supplier insolvent - affected works / programme sequence"));
        // Only the opening is compared, so the rest of the wording may change without breaking the
        // test. The printed time is local, equal to UTC in February.
        QVERIFY(signal.cause.startsWith(QStringLiteral("EWN EW-003 was issued on 20/02/2025 09:00 to Pat Client.")));
        QVERIFY(signal.evidence.startsWith(QStringLiteral("EWN EW-003, issued 20/02/2025 09:00 to Pat Client")));
        QCOMPARE(signal.commercialNote,
                 QStringLiteral("Cost impact: 1000\nEarly Warning Notice preserves position for potential time or "
                                "cost entitlement if the matter gives rise to a later claim."));
    }

    // Merges the sources and checks the sorting between them, then changes the rain limit and the
    // weather rows to see signals come and go.
    void allSourcesInReviewOrder() {
        DelaySignalRecords rows;
        ProjectActionItem overdue = recordOf("RFI", "Door schedule");
        // Midnight UTC on 1 March is also local midnight in London, the very time of the wet day
        // below. That makes the tie which the source text has to break.
        overdue.dueAt = Instant::parse("2025-03-01T00:00:00Z");
        rows.records = {overdue};
        reports::ProjectWeatherDay wet = weatherDay(QDate(2025, 3, 1));
        wet.rainfallMm = 5.0;
        reports::ProjectWeatherDay windy = weatherDay(QDate(2025, 2, 27));
        windy.windGustMph = 40.0;
        rows.weatherDays = {wet, windy};
        // Neither a visit date nor a creation time, so the signal has no date to sort by; it comes
        // last in the results below.
        SiteVisit undated = visitOn(std::nullopt, QDateTime());
        undated.risksIssues = "Neighbour complaint";
        rows.siteVisits = {undated};
        rows.rainThresholdMm = 6.0; // the contract's own threshold leaves the wet day out

        // The RFI was raised on 20 February, before the windy day, but stands after it: its due
        // date of 1 March decides. The weather days were passed in later-first and come out
        // sorted.
        QCOMPARE(sourceReferences(potentialDelaySignals(rows, today)),
                 (QStringList{"WTH-20250227", "RFI-007", "VIS-001"}));
        // The 5.0 mm day now passes the limit and joins the list. The windy day was in both
        // results, as its gust does not depend on the rain limit.
        rows.rainThresholdMm = 3.0;
        // Equal times by source text: "Actions / RFIs" before "Verified weather".
        QCOMPARE(sourceReferences(potentialDelaySignals(rows, today)),
                 (QStringList{"WTH-20250227", "RFI-007", "WTH-20250301", "VIS-001"}));
        // Weather that could not be read leaves the other sources.
        rows.weatherDays.clear();
        QCOMPARE(sourceReferences(potentialDelaySignals(rows, today)), (QStringList{"RFI-007", "VIS-001"}));
    }
};

} // namespace

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
PELLORIN_TEST_MAIN(TestDelaySignalSources)
#include "test_delay_signal_sources.moc"
