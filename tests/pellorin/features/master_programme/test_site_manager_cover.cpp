// Leave and cover periods and their JSON, the cover algebra, the master programme's labels and
// colours, and the rewrites that reach the programme and commercial documents.

#include "model/programme/domain/master_programme_labels.h"
#include "features/master_programme/domain/master_programme_links.h"
#include "model/programme/domain/site_manager_cover.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <ctime>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::day;

namespace {

using Periods = QList<SiteManagerCoverPeriod>;
using Gaps = QList<SiteManagerCoverGap>;

// Both days are inclusive, so june("P", 1, 3) is three days of cover.
SiteManagerCoverPeriod june(const QString &name, int from, int to) {
    return {name, day(2026, 6, from), day(2026, 6, to)};
}

// The role defaults to the one the site manager cover reacts to; coverWithLeave passes another to
// show that such leave is passed over. A cover of std::nullopt means nobody stands in.
ResourceLeavePeriod leaveOf(const QString &person, int from, int to, const std::optional<QString> &cover,
                            const QString &role = QStringLiteral("siteManager")) {
    return {role, person, day(2026, 6, from), day(2026, 6, to), cover};
}

// A project row over June with the given stored cover and site manager field.
MasterProgrammeProjectRow juneRow(const Periods &cover, const std::optional<QString> &siteManager) {
    // The row's dates matter as much as its names: when there is no stored cover, the site manager
    // field is spread over exactly this span, 1 to 30 June.
    MasterProgrammeProjectRow row;
    row.project.id = QStringLiteral("p");
    row.project.projectName = QStringLiteral("Mill Lane");
    row.project.siteManagerName = siteManager;
    row.start = day(2026, 6, 1);
    row.finish = day(2026, 6, 30);
    row.siteManagerCoverPeriods = cover;
    return row;
}

// Only the day of the month is printed, so this suits periods within one month: 3 June and 3 July
// would look the same. The list is not sorted here, so the expected texts also check the order the
// functions return.
QString describe(const Periods &periods) {
    QStringList parts;
    for (const auto &p : periods) {
        parts << QStringLiteral("%1 %2-%3").arg(p.managerName).arg(p.startDate.day()).arg(p.endDate.day());
    }
    return parts.join(QStringLiteral(", "));
}

// Text that does not parse ends as an empty object, so a broken result shows up as missing values
// in the comparisons that follow.
QJsonObject firstTask(const QString &state) {
    return QJsonDocument::fromJson(state.toUtf8()).object().value("tasks").toArray().first().toObject();
}

} // namespace

// Registers the lists as metatypes so they can travel through the test data columns and QFETCH.
Q_DECLARE_METATYPE(Periods)
Q_DECLARE_METATYPE(Gaps)

class TestSiteManagerCover : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The zone is fixed before any test runs, because shiftProgramme expects London's spring
        // clock change; with the machine's own zone its results could differ. The tzset call makes
        // the C library take up the new value.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void leavePeriodJson_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("expected"); // role|person|start|end|cover, or empty for none
        const QJsonObject full{{"roleKey", " siteManager "},
                               {"personName", " Sam "},
                               {"startDate", "2026-06-01T00:00:00.000"},
                               {"endDate", "2026-06-05"},
                               {"coverPersonName", " Kim "}};
        QTest::newRow("trimmed, dates by their own fields") << full << "siteManager|Sam|2026-06-01|2026-06-05|Kim";
        QJsonObject offset = full;
        offset["startDate"] = "2026-06-01T23:30:00+05:00";
        offset["endDate"] = "2026-06-05T00:30:00Z";
        QTest::newRow("zones do not move the day") << offset << "siteManager|Sam|2026-06-01|2026-06-05|Kim";
        QJsonObject blankCover = full;
        // Spaces alone count as no cover at all, which the test prints as "-".
        blankCover["coverPersonName"] = "  ";
        QTest::newRow("blank cover is none") << blankCover << "siteManager|Sam|2026-06-01|2026-06-05|-";
        QJsonObject reversed = full;
        // Reading accepts an end before the start, so code that uses the periods has to cope with
        // it; replaceNamed and uncovered below each have a row for that case.
        reversed["startDate"] = "2026-06-09";
        QTest::newRow("order not checked") << reversed << "siteManager|Sam|2026-06-09|2026-06-05|Kim";
        // From here on each row spoils one required field, and the whole period is then refused,
        // not filled with a default. Only the cover person may be blank.
        QJsonObject noRole = full;
        noRole["roleKey"] = " ";
        QTest::newRow("blank role") << noRole << QString();
        QJsonObject badDate = full;
        badDate["endDate"] = "next week";
        QTest::newRow("unreadable date") << badDate << QString();
        QJsonObject noPerson = full;
        noPerson.remove("personName");
        QTest::newRow("no person") << noPerson << QString();
    }
    void leavePeriodJson() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, expected);
        const auto period = ResourceLeavePeriod::fromJson(json);
        QCOMPARE(period.has_value(), !expected.isEmpty());
        // Refused input has been fully checked by now, and going on would dereference an empty
        // optional.
        if (!period) {
            return;
        }
        QCOMPARE(QStringList({period->roleKey, period->personName, period->startDate.toString(Qt::ISODate),
                              period->endDate.toString(Qt::ISODate), period->coverPersonName.value_or("-")})
                     .join('|'),
                 expected);
        // What is written reads back the same.
        const QJsonObject written = period->toJson();
        QCOMPARE(written.value("startDate").toString(), coverDateText(period->startDate));
        // An absent cover is written as an explicit null. A missing key would read as undefined,
        // for which isNull() is false, and the comparison would fail.
        QCOMPARE(written.value("coverPersonName").isNull(), !period->coverPersonName.has_value());
        const auto again = ResourceLeavePeriod::fromJson(written);
        QVERIFY(again.has_value());
        QCOMPARE(again->startDate, period->startDate);
        QCOMPARE(again->endDate, period->endDate);
    }

    void periodsWriteLocalMidnightAndCoverDays() {
        // Dates are written as midnight with milliseconds and no zone suffix, the same form the
        // programme's own task dates use in shiftProgramme.
        QCOMPARE(june("P", 1, 3).toJson().value("endDate").toString(), QStringLiteral("2026-06-03T00:00:00.000"));
        // A name of spaces only makes the period unreadable, while the " P " in the next check is
        // kept and comes back trimmed.
        QVERIFY(!SiteManagerCoverPeriod::fromJson(
            {{"managerName", " "}, {"startDate", "2026-06-01"}, {"endDate", "2026-06-02"}}));
        QCOMPARE(SiteManagerCoverPeriod::fromJson(june(" P ", 1, 3).toJson())->managerName, QStringLiteral("P"));
        // Leave from Wednesday to the next Monday covers Wednesday to Sunday of the week.
        const ResourceLeavePeriod leave = leaveOf("Sam", 3, 8, std::nullopt);
        // The argument is the Monday of the week and the result uses Qt's day numbers, 1 for
        // Monday to 7 for Sunday. In the following week only day 1 is left, since the leave ends
        // on Monday the 8th.
        QCOMPARE(leave.weekdaysCovered(day(2026, 6, 1)), (QList<int>{3, 4, 5, 6, 7}));
        QCOMPARE(leave.weekdaysCovered(day(2026, 6, 8)), QList<int>{1});
        // The last day of leave still counts: a range starting on the 8th overlaps, one starting
        // on the 9th does not.
        QVERIFY(leave.overlaps(day(2026, 6, 8), day(2026, 6, 20)));
        QVERIFY(!leave.overlaps(day(2026, 6, 9), day(2026, 6, 20)));
    }

    void replaceSpan_data() {
        QTest::addColumn<Periods>("periods");
        QTest::addColumn<SiteManagerCoverPeriod>("inserted");
        QTest::addColumn<QString>("expected");
        // The new period wins over whoever held those days. P 1-30 is cut into the days before the
        // 10th and those after the 15th, so one period becomes two.
        QTest::newRow("inside another") << Periods{june("P", 1, 30)} << june("Q", 10, 15) << "P 1-9, Q 10-15, P 16-30";
        // P 10-12 lies wholly within 5-15 and disappears, while R 20-25 does not touch it and is
        // kept as it was.
        QTest::newRow("over another entirely")
            << Periods{june("P", 10, 12), june("R", 20, 25)} << june("Q", 5, 15) << "Q 5-15, R 20-25";
        // Each neighbour loses only the shared days: P gives up 8 to 10 and R gives up 11 to 14.
        QTest::newRow("over the ends of two")
            << Periods{june("P", 1, 10), june("R", 11, 30)} << june("Q", 8, 14) << "P 1-7, Q 8-14, R 15-30";
    }
    void replaceSpan() {
        QFETCH(Periods, periods);
        QFETCH(SiteManagerCoverPeriod, inserted);
        QTEST(describe(replaceSiteManagerCoverPeriod(periods, inserted)), "expected");
    }

    void replaceNamed_data() {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Names match without regard to case or outer spaces, so "p" finds P, and " Q " is stored
        // trimmed. R keeps its full month although Q now overlaps it, and the result is ordered by
        // start day.
        QTest::newRow("named manager only") << "p"
                                            << " Q " << 5 << 7 << "P 1-4, R 1-30, Q 5-7, P 8-30";
        // Cover that begins on P's first day leaves nothing before it, and no empty leading period
        // is produced.
        QTest::newRow("from the first day") << " P "
                                            << "Q" << 1 << 3 << "Q 1-3, R 1-30, P 4-30";
        // This row and the two after it are requests that change nothing: the list comes back as
        // it was, and no cover is added.
        QTest::newRow("blank cover") << "P"
                                     << " " << 5 << 7 << "P 1-30, R 1-30";
        QTest::newRow("end before start") << "P"
                                          << "Q" << 7 << 5 << "P 1-30, R 1-30";
        // Cover replaces someone, so when no period belongs to the named manager, Q is not
        // inserted either.
        QTest::newRow("nobody of that name") << "S"
                                             << "Q" << 5 << 7 << "P 1-30, R 1-30";
    }
    void replaceNamed() {
        QFETCH(QString, manager);
        QFETCH(QString, cover);
        QFETCH(int, from);
        QFETCH(int, to);
        // Both managers hold the whole month, so every row also shows whether R was wrongly cut
        // along with P.
        const Periods periods{june("P", 1, 30), june("R", 1, 30)};
        QTEST(
            describe(replaceNamedSiteManagerCoverPeriod(periods, manager, cover, day(2026, 6, from), day(2026, 6, to))),
            "expected");
    }

    void uncovered_data() {
        QTest::addColumn<Periods>("periods");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Gaps>("expected");
        const auto gap = [](int a, int b) { return SiteManagerCoverGap{day(2026, 6, a), day(2026, 6, b)}; };
        // The periods are given out of date order, and the gaps still come out in order: 1-2
        // before Q, 6-7 between Q and P, 11-12 after P.
        QTest::newRow("two periods") << Periods{june("P", 8, 10), june("Q", 3, 5)} << 1 << 12
                                     << Gaps{gap(1, 2), gap(6, 7), gap(11, 12)};
        QTest::newRow("all covered") << Periods{june("P", 1, 12)} << 1 << 12 << Gaps{};
        // P starts before the range, Q ends after it, and they share days 4 to 6. None of this may
        // produce a gap or one that runs backwards.
        QTest::newRow("overlapping cover beyond the range")
            << Periods{june("P", 1, 6), june("Q", 4, 20)} << 2 << 12 << Gaps{};
        QTest::newRow("no periods") << Periods{} << 1 << 12 << Gaps{gap(1, 12)};
        // A reversed range holds no days, so there is nothing to report even with no cover at all.
        QTest::newRow("end before start") << Periods{} << 12 << 1 << Gaps{};
    }
    void uncovered() {
        QFETCH(Periods, periods);
        QFETCH(int, from);
        QFETCH(int, to);
        QTEST(uncoveredSiteManagerCoverRanges(periods, day(2026, 6, from), day(2026, 6, to)), "expected");
    }

    void coverWithLeave() {
        // The entries are out of date order on purpose for the checks below. Only Kim and Lee can
        // take effect: the leave on 14-15 has a blank cover, and that on 16-17 is for another
        // role.
        const QList<ResourceLeavePeriod> leave{
            leaveOf("sam", 20, 22, QStringLiteral("Kim")),
            leaveOf(" SAM ", 10, 12, QStringLiteral(" Lee ")),
            leaveOf("Sam", 14, 15, QStringLiteral("  ")),
            leaveOf("Sam", 16, 17, QStringLiteral("Pat"), QStringLiteral("projectManager")),
        };
        const auto fromField = juneRow({}, QStringLiteral(" Sam "));
        // With no stored cover, the trimmed field becomes a single period over the row's own
        // dates.
        QCOMPARE(describe(baseSiteManagerCoverPeriods(fromField)), QStringLiteral("Sam 1-30"));
        // Sam's month is cut twice, by Lee and by Kim. The stretch 13-19 stays whole, which shows
        // that the leave with blank cover and the project manager's leave split nothing.
        QCOMPARE(describe(effectiveSiteManagerCoverPeriods(fromField, leave)),
                 QStringLiteral("Sam 1-9, Lee 10-12, Sam 13-19, Kim 20-22, Sam 23-30"));
        QCOMPARE(describe(annualLeaveSiteManagerCoverPeriods(fromField, leave)),
                 QStringLiteral("Lee 10-12, Kim 20-22"));

        // Stored cover wins over the field; leave only touches its own person's stretches.
        const auto stored = juneRow({june("Sam", 1, 11), june("Ola", 12, 30)}, QStringLiteral("Third"));
        // Lee's cover for 10-12 is clipped to Sam's last stored day, the 11th. Kim's for 20-22
        // falls in Ola's stretch and is dropped, since the leave is Sam's and not Ola's.
        QCOMPARE(describe(annualLeaveSiteManagerCoverPeriods(stored, leave)), QStringLiteral("Lee 10-11"));
        QCOMPARE(describe(effectiveSiteManagerCoverPeriods(stored, leave)),
                 QStringLiteral("Sam 1-9, Lee 10-11, Ola 12-30"));

        // A field of spaces counts as nobody. Without a base period the leave has nothing to
        // replace, so its covers do not appear by themselves.
        const auto nobody = juneRow({}, QStringLiteral("  "));
        QVERIFY(baseSiteManagerCoverPeriods(nobody).isEmpty());
        QVERIFY(effectiveSiteManagerCoverPeriods(nobody, leave).isEmpty());
    }

    void insertAndAppend() {
        const auto fromField = juneRow({}, QStringLiteral("Sam"));
        // Inserting first turns the field into Sam 1-30 and then cuts it, so the result holds
        // every day once.
        QCOMPARE(describe(insertSiteManagerCoverPeriod(fromField, june("Kim", 5, 9))),
                 QStringLiteral("Sam 1-4, Kim 5-9, Sam 10-30"));
        // Appending cuts nothing: Kim is added next to Sam's full month, and both hold 5-9.
        QCOMPARE(describe(appendSiteManagerCoverPeriod(fromField, june("Kim", 5, 9))),
                 QStringLiteral("Sam 1-30, Kim 5-9"));
        const auto nobody = juneRow({}, std::nullopt);
        QCOMPARE(describe(insertSiteManagerCoverPeriod(nobody, june("Kim", 5, 9))), QStringLiteral("Kim 5-9"));
        const auto stored = juneRow({june("Ola", 12, 30)}, QStringLiteral("Sam"));
        // Stored cover again wins over the field, so Sam does not appear. The new period is placed
        // by its start day, before Ola, and the shared days 12-20 stay with both.
        QCOMPARE(describe(appendSiteManagerCoverPeriod(stored, june("Kim", 1, 20))),
                 QStringLiteral("Kim 1-20, Ola 12-30"));
    }

    void managerColour_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a") << std::optional<QString>("a") << "#7c3aed";
        // The name is trimmed and its case ignored before the colour is chosen, so different
        // spellings of one manager share a bar colour.
        QTest::newRow("A with spaces") << std::optional<QString>(" A ") << "#7c3aed";
        QTest::newRow("ab") << std::optional<QString>("ab") << "#9333ea";
        // A blank name and a missing one share one fixed fallback colour instead of going through
        // the name calculation.
        QTest::newRow("blank") << std::optional<QString>("  ") << "#64748b";
        QTest::newRow("none") << std::optional<QString>() << "#64748b";
        // A long name overflows 32 bits before the modulus: 64-bit arithmetic keeps the same entry.
        QTest::newRow("long name") << std::optional<QString>("bartholomew montgomery-smythe") << "#b45309";
    }
    void managerColour() {
        QFETCH(std::optional<QString>, name);
        QTEST(siteManagerGanttColor(name).name(), "expected");
    }

    void labels() {
        const auto row = juneRow({}, QStringLiteral(" Sam "));
        // With no cover periods to show, the label falls back to the project's site manager field,
        // trimmed.
        QCOMPARE(siteManagerCellLabel(row, {}), QStringLiteral("Sam"));
        QCOMPARE(siteManagerCellLabel(juneRow({}, std::nullopt), {}), QStringLiteral("Not assigned"));
        // The label counts distinct names, not periods: three stretches of Kim are no split.
        QCOMPARE(siteManagerCellLabel(row, {june("Kim", 1, 3), june("Kim", 5, 7), june("Kim", 9, 9)}),
                 QStringLiteral("Kim"));
        // Names appear once each, in order of first appearance, so A's return on the 8th adds
        // nothing to "A / B".
        QCOMPARE(siteManagerCellLabel(row, {june("A", 1, 3), june("B", 4, 7), june("A", 8, 9)}),
                 QStringLiteral("Split • A / B"));
        QCOMPARE(ganttSiteManagerLabel(QStringLiteral("  ")), QStringLiteral("Not assigned"));
        QCOMPARE(masterProgrammeStatusLabel(ProjectStatus::active), QStringLiteral("LIVE"));
        QCOMPARE(masterProgrammeStatusLabel(ProjectStatus::onHold), QStringLiteral("ON HOLD"));
        // Active and on hold have wording of their own; planned is checked against the shared
        // status label in capitals, so this line follows that label if its text changes.
        QCOMPARE(masterProgrammeStatusLabel(ProjectStatus::planned),
                 projectstatus::label(ProjectStatus::planned).toUpper());
        // A positive variance means ahead and a negative one behind. The number is shown without
        // its sign, and the singular is used for one day.
        QCOMPARE(ganttDayVarianceLabel(1), QStringLiteral("1 day ahead"));
        QCOMPARE(ganttDayVarianceLabel(-3), QStringLiteral("3 days behind"));
        QCOMPARE(ganttDayVarianceLabel(0), QStringLiteral("on programme"));
        // A date outside the range moves to the nearer end, and one inside comes back unchanged.
        QCOMPARE(clampGanttDate(day(2026, 5, 1), day(2026, 6, 1), day(2026, 6, 30)), day(2026, 6, 1));
        QCOMPARE(clampGanttDate(day(2026, 7, 1), day(2026, 6, 1), day(2026, 6, 30)), day(2026, 6, 30));
        QCOMPARE(clampGanttDate(day(2026, 6, 9), day(2026, 6, 1), day(2026, 6, 30)), day(2026, 6, 9));
        auto later = row;
        // Both ends of a project count as worked days, so finishing and starting on 30 June is an
        // overlap, while a start on 1 July is not.
        later.start = day(2026, 6, 30);
        later.finish = day(2026, 7, 9);
        QVERIFY(projectPeriodsOverlap(row, later));
        later.start = day(2026, 7, 1);
        QVERIFY(!projectPeriodsOverlap(row, later));
        // Weeks start on Monday: Sunday 7 June belongs to the week of the 1st, and Monday the 8th
        // is its own start.
        QCOMPARE(startOfWeek(day(2026, 6, 7)), day(2026, 6, 1));
        QCOMPARE(startOfWeek(day(2026, 6, 8)), day(2026, 6, 8));
        Project project;
        project.projectManagerName = QStringLiteral("Sam");
        project.siteManagerName = QStringLiteral(" sam ");
        project.quantitySurveyorName = QStringLiteral("Kim");
        // Sam fills two roles here, and the project manager role is the one returned. Case and
        // outer spaces are ignored on both sides of the match.
        QCOMPARE(projectRoleForName(project, QStringLiteral("SAM ")), ProjectStaffRole::projectManager);
        QCOMPARE(projectRoleForName(project, QStringLiteral("kim")), ProjectStaffRole::quantitySurveyor);
        QCOMPARE(projectRoleForName(project, QStringLiteral("Lee")), std::nullopt);
    }

    void shiftProgramme() {
        // The task mixes the date forms a programme may hold: no zone, UTC, an offset and an empty
        // text. The note looks like a date but is not a date field.
        const QJsonObject task{
            {"id", 1},
            {"startDate", "2026-03-02T00:00:00.000"},
            {"endDate", "2026-03-06T00:00:00.000Z"},
            {"note", "2026-03-02"},
            {"segments", QJsonArray{QJsonObject{{"startDate", "2026-03-02T00:00:00+02:00"}, {"endDate", ""}}}}};
        const QString state = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"tasks", QJsonArray{task, "not a task"}}, {"workingWeekDays", 5}})
                .toJson(QJsonDocument::Compact));
        // The shift is made on the whole document as text, and the checks below cover both what
        // must move and what must come through untouched.
        const QString shifted = shiftProgrammeStateJson(state, 7);
        const QJsonObject moved = firstTask(shifted);
        // A date without a zone stays without one after the shift, and the one written in UTC on
        // the next line keeps its Z.
        QCOMPARE(moved.value("startDate").toString(), QStringLiteral("2026-03-09T00:00:00.000"));
        QCOMPARE(moved.value("endDate").toString(), QStringLiteral("2026-03-13T00:00:00.000Z"));
        // Fields are picked by key and not by how their text looks, so this one stays on 2 March.
        QCOMPARE(moved.value("note").toString(), QStringLiteral("2026-03-02"));
        // Baseline dates are moved when present, as the clock change case below shows, but never
        // invented for a task that has none.
        QVERIFY(!moved.contains("baselineStartDate"));
        QVERIFY(!moved.contains("baselineEndDate"));
        const QJsonObject segment = moved.value("segments").toArray().first().toObject();
        // An offset is turned into UTC: midnight at +02:00 on 2 March is 22:00Z on the 1st, and
        // seven days later that is 22:00Z on the 8th.
        QCOMPARE(segment.value("startDate").toString(), QStringLiteral("2026-03-08T22:00:00.000Z"));
        // An empty date is left empty and does not make the shift fail.
        QCOMPARE(segment.value("endDate").toString(), QString());
        const QJsonObject root = QJsonDocument::fromJson(shifted.toUtf8()).object();
        QCOMPARE(root.value("workingWeekDays").toInt(), 5);
        // An entry that is not an object is passed through at its own position, so the list keeps
        // its length and order.
        QCOMPARE(root.value("tasks").toArray().at(1).toString(), QStringLiteral("not a task"));

        // Local 08:00 stays 08:00 across the spring clock change, backwards too.
        const QString morning = QStringLiteral(
            R"({"tasks":[{"baselineStartDate":"2026-03-27T08:00:00","baselineEndDate":"2026-04-03T08:00:00.000"}]})");
        // The shift counts calendar days, not hours. London's clocks go forward on 29 March 2026,
        // so adding 168 hours to 08:00 on the 27th would give 09:00 on 3 April.
        const QJsonObject later = firstTask(shiftProgrammeStateJson(morning, 7));
        QCOMPARE(later.value("baselineStartDate").toString(), QStringLiteral("2026-04-03T08:00:00.000"));
        // Going back over the same change, 168 hours would give 07:00 on 27 March.
        QCOMPARE(firstTask(shiftProgrammeStateJson(morning, -7)).value("baselineEndDate").toString(),
                 QStringLiteral("2026-03-27T08:00:00.000"));

        // Valid JSON that is not an object has no tasks to move and is returned as it came,
        // whereas text that cannot be parsed throws, so a damaged document is not taken for a
        // shifted one.
        QCOMPARE(shiftProgrammeStateJson(QStringLiteral("[1,2]"), 7), QStringLiteral("[1,2]"));
        QVERIFY_THROWS_EXCEPTION(AppError, shiftProgrammeStateJson(QStringLiteral("not json"), 7));
    }

    void authorisedValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        // Currency signs, letters and thousands commas are ignored, so "£1,250.50" gives 1250.5.
        QTest::newRow("pounds") << "£1,250.50" << std::optional<double>(1250.5);
        QTest::newRow("currency code") << "GBP 12,500.50" << std::optional<double>(12500.5);
        // Only an amount above zero counts as an authorised value. Zero, a negative amount and
        // text without digits all give no value, so callers need not tell them apart.
        QTest::newRow("zero") << "0" << std::optional<double>();
        QTest::newRow("negative") << "-5" << std::optional<double>();
        QTest::newRow("no digits") << "abc" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void authorisedValue() {
        QFETCH(QString, text);
        QTEST(parseAuthorisedValue(text), "expected");
    }

    void purchaseOrderLabels_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("expected");
        // Case and outer spaces are ignored, and a plain yes counts as a received purchase order.
        QTest::newRow("yes") << std::optional<QString>(" Yes ") << "PO Received";
        QTest::newRow("misspelt PO") << std::optional<QString>("po recieved") << "PO Received";
        QTest::newRow("LOI") << std::optional<QString>("LOI RECEIVED") << "LOI Received";
        QTest::newRow("misspelt LOI") << std::optional<QString>("loi recieved") << "LOI Received";
        QTest::newRow("empty") << std::optional<QString>("") << "Awaiting PO";
        QTest::newRow("none") << std::optional<QString>() << "Awaiting PO";
        // The whole stored text has to match a known wording. A reference such as "PO-1234" does
        // not count as received, although it begins with PO.
        QTest::newRow("a reference number") << std::optional<QString>("PO-1234") << "Awaiting PO";
    }
    void purchaseOrderLabels() {
        QFETCH(std::optional<QString>, stored);
        QTEST(poStatusSearchLabel(stored), "expected");
    }
};

PELLORIN_TEST_MAIN(TestSiteManagerCover)
#include "test_site_manager_cover.moc"
