// The close-out review's analysis: which records fall in which list and in what order, programme
// rows and their variance, variation links and turnarounds, the day counts, themes, findings,
// hand-over variance, snag completion photos and diary coverage.

#include "features/reports/domain/lessons_analysis.h"

#include "core/theme/document_palette.h"
#include "model/projects/domain/project.h"

#include <QJsonDocument>
#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The fixed present for each analysis built by analysisOf. The diary coverage depends on it: a
// hand-over forecast after this day is cut back to it, so moving the date changes the expected day
// counts there.
const QDateTime closeOutNow(QDate(2026, 6, 17), QTime(12, 0)); // a Wednesday

// The id also serves as the reference and as part of the title, which is what variations are
// matched against. The date texts must parse, because the results are dereferenced unchecked. The
// status keeps its default, so a record with a closing date still counts as open until a test sets
// "Closed".
ProjectActionItem closeOutRecord(const QString &id, const QString &category, const QString &raised,
                                 const std::optional<QString> &closed = std::nullopt) {
    ProjectActionItem r;
    r.id = id;
    r.projectId = "p1";
    r.reference = id;
    r.title = "Record " + id;
    r.category = category;
    r.raisedAt = *Instant::parse(raised);
    if (closed) {
        r.closedAt = *Instant::parse(*closed);
    }
    return r;
}

// The planned percentage comes before the actual one. Variance is actual minus planned, so (50,
// 40) gives -10, a task behind its plan.
ProgrammeTask closeOutTask(const QString &name, int planned, int actual, const QString &type = "task") {
    ProgrammeTask t;
    t.id = name;
    t.projectId = "p1";
    t.taskName = name;
    t.taskType = type;
    t.plannedProgressPercentage = planned;
    t.progressPercentage = actual;
    return t;
}

// Both dates are set to ten in the morning, well away from midnight, so that the calendar day
// stays the same in London time. A missing date leaves the field unset, which is different from a
// blank one.
VariationLog closeOutVariation(const QString &title, const std::optional<QString> &reference,
                               const std::optional<QString> &source, std::optional<QDate> submitted,
                               std::optional<QDate> decided = std::nullopt) {
    VariationLog v;
    v.projectId = "p1";
    v.title = title;
    v.reference = reference;
    v.sourceReference = source;
    if (submitted) {
        v.submittedDate = QDateTime(*submitted, QTime(10, 0));
    }
    if (decided) {
        v.approvalDate = QDateTime(*decided, QTime(10, 0));
    }
    return v;
}

// The parameters are in the order in which the tests need them most, not in that of the
// constructor, which takes the movements before the programme rows. All but the records default to
// empty.
LessonsAnalysis analysisOf(const QList<ProjectActionItem> &records, const QList<DelayLog> &delays = {},
                           const QList<ProgrammeTask> &rows = {}, const QList<VariationLog> &variations = {},
                           const QList<ProgrammeMovement> &movements = {}) {
    return LessonsAnalysis(records, closeOutNow, delays, movements, rows, variations);
}

QStringList lessonIds(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &r : records) {
        ids << r.id;
    }
    return ids;
}

// The creation time is left unset, so a delay made here counts as undated unless the test fills it
// in.
DelayLog closeOutDelay(const QString &party, DelayStatus status = DelayStatus::open) {
    DelayLog d;
    d.projectId = "p1";
    d.responsibleParty = party;
    d.status = status;
    return d;
}

class TestCloseOutAnalysis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Several cases rely on British time, such as the clock change on 29 March 2026 and
        // closings shortly after midnight. Without a fixed zone they would depend on the machine.
        // The tzset call makes the C library take up the new value.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void recordLists() {
        ProjectActionItem tagged = closeOutRecord("tagged", "Action", "2026-03-02");
        // The tag puts this record on the snag list in addition to the actions its category gives
        // it, whatever the tag's case and outer spaces.
        tagged.tags = {" Snag-List "};
        ProjectActionItem diaryBySource = closeOutRecord("diary2", "Site note", "2026-03-05");
        // The source alone makes this a diary, since its category is "Site note".
        diaryBySource.source = "daily site diary";
        const LessonsAnalysis a = analysisOf(
            {closeOutRecord("rfi1", " RFI ", "2026-03-01"), closeOutRecord("rfi2", "rfi", "2026-03-04"),
             closeOutRecord("rfi3", "Rfi", "2026-03-01"), tagged, closeOutRecord("snag1", "SNAG", "2026-03-03"),
             closeOutRecord("diary1", "Daily Site Diary", "2026-03-01"), diaryBySource,
             closeOutRecord("other", "Request", "2026-03-09")});
        // The newest record comes first. The records rfi1 and rfi3 share a day and stay in the
        // order in which they were given, so the sort has to be stable.
        QCOMPARE(lessonIds(a.rfis), (QStringList{"rfi2", "rfi1", "rfi3"})); // equal times keep their order
        // The record with the category "Request" appears in none of the four lists. An unknown
        // category is left out and not treated as an action.
        QCOMPARE(lessonIds(a.actions), (QStringList{"tagged"}));
        QCOMPARE(lessonIds(a.snags), (QStringList{"snag1", "tagged"}));
        QCOMPARE(lessonIds(a.diaries), (QStringList{"diary2", "diary1"}));
    }

    void delaysNewestFirstUndatedLast() {
        DelayLog undated = closeOutDelay("Client");
        undated.issue = "undated";
        DelayLog older = closeOutDelay("Client");
        older.issue = "older";
        older.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        DelayLog newer = closeOutDelay("Client", DelayStatus::resolved);
        newer.issue = "newer";
        // Both dated delays fall on the same day, so the order has to come from the time and not
        // from the date alone.
        newer.createdAt = QDateTime(QDate(2026, 1, 5), QTime(15, 0));
        const LessonsAnalysis a = analysisOf({}, {undated, older, newer});
        QStringList issues;
        for (const DelayLog &d : a.delays) {
            issues << d.issue.value_or(QString());
        }
        QCOMPARE(issues, (QStringList{"newer", "older", "undated"}));
        // The undated and the older delay are open. A missing date affects the place in the list
        // but not the count.
        QCOMPARE(a.openDelays(), 2);
    }

    void delayRowReading() {
        // The row mixes a status in the wrong case, a month 13 and a valid UTC time. The bad
        // values must not spoil the reading of the good one.
        const DelayLog d = DelayLog::fromJson(
            QJsonDocument::fromJson(
                R"({"project_id":"p1","status":"resolved","due_date":"2026-13-01","created_at":"2026-06-01T08:00:00Z"})")
                .object());
        QCOMPARE(d.status, DelayStatus::open); // only "Resolved" as stored is resolved
        // A date that cannot exist leaves the field empty and does not fail the whole row.
        QVERIFY(!d.dueDate);
        QCOMPARE(d.createdAt->toUTC(), QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(DelayLog::fromJson({{"status", "Resolved"}}).status, DelayStatus::resolved);
    }

    void programmeRows() {
        ProgrammeMovement moved;
        // Movements are tied to a task by name, and this one has to find "Frame" in spite of its
        // capitals and outer spaces.
        moved.taskName = " FRAME ";
        moved.startDeltaDays = 5;
        moved.finishDeltaDays = 5;
        ProgrammeMovement early = moved;
        // A copy keeps the task name, so "Frame" has two movements and its text joins both in the
        // order given. One day also checks the singular.
        early.startDeltaDays = -1;
        early.finishDeltaDays = -1;
        const LessonsAnalysis a =
            analysisOf({}, {},
                       {closeOutTask("Groundworks", 40, 55), closeOutTask("Frame", 50, 40),
                        closeOutTask("Level 1", 0, 0, "Section"), closeOutTask("Roof", 50, 53, "milestone")},
                       {}, {moved, early});
        // Four tasks go in and three rows come out, since a task of the type "Section" is a
        // heading and not work to be measured.
        QCOMPARE(a.programmeRows.size(), 3);
        // The rows run from the worst variance to the best: Frame -10, Roof 3, Groundworks 15.
        QCOMPARE(a.programmeRows[0].task.taskName, QString("Frame"));
        QCOMPARE(a.programmeRows[0].movementText, QString("Delayed by 5 days; Brought forward by 1 day"));
        QCOMPARE(a.programmeRows[1].task.taskName, QString("Roof"));
        QCOMPARE(a.programmeRows[1].movementText, QString("No recorded date movement"));
        QCOMPARE(a.programmeRows[2].variance(), 15);
        QCOMPARE(a.behindTasks().size(), 1);
        QCOMPARE(a.averageProgrammeVariance(), 3); // (-10 + 3 + 15) / 3 = 2.67

        // The two variances are -10 and 3, so this is the negative half that separates rounding
        // away from zero (-4) from rounding up (-3).
        QCOMPARE(analysisOf({}, {}, {closeOutTask("A", 20, 10), closeOutTask("B", 0, 3)}).averageProgrammeVariance(),
                 -4); // -3.5 rounds away from zero
        // Without rows the average is 0, and no division by zero takes place.
        QCOMPARE(analysisOf({}).averageProgrammeVariance(), 0);
    }

    void variationLinks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("linked"); // the linked record's raised day, empty when none

        // Case, outer spaces and repeated inner spaces are all ignored, so this text matches the
        // reference "VO 01".
        QTest::newRow("reference in another case and spacing") << "x"
                                                               << "  vo   01 "
                                                               << ""
                                                               << "2026-02-02";
        // Two records could be linked here: the first by its title and the last by the source
        // reference RFI-9. The expected day is that of the first.
        QTest::newRow("earlier title match wins over source") << "Extra  DOORS"
                                                              << ""
                                                              << "RFI-9"
                                                              << "2026-02-01";
        // The third record's reference is a single space. It is read as "ACT", so a variation with
        // that reference finds it.
        QTest::newRow("blank record reference reads ACT") << "x"
                                                          << "act"
                                                          << ""
                                                          << "2026-02-03";
        // Neither the references nor the title match, so the row stays in the list but has no
        // raised date.
        QTest::newRow("no match") << "x"
                                  << "VO-77"
                                  << "RFI-77"
                                  << "";
    }

    void variationLinks() {
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, source);
        QFETCH(QString, linked);
        // Each record is raised on a day of its own, so the raised date in the row tells which
        // record was linked.
        ProjectActionItem doors = closeOutRecord("a", "Action", "2026-02-01");
        doors.title = "extra doors";
        ProjectActionItem vo = closeOutRecord("VO 01", "Action", "2026-02-02");
        ProjectActionItem blank = closeOutRecord("c", "Action", "2026-02-03");
        blank.reference = " ";
        ProjectActionItem rfi = closeOutRecord("RFI-9", "RFI", "2026-02-04");
        const LessonsAnalysis a = analysisOf(
            {doors, vo, blank, rfi}, {}, {},
            {closeOutVariation(title, reference.isEmpty() ? std::nullopt : std::optional(reference),
                               source.isEmpty() ? std::nullopt : std::optional(source), QDate(2026, 2, 12))});
        const VariationLessonRow &row = a.variationRows.first();
        QCOMPARE(row.raisedDate ? row.raisedDate->toString(Qt::ISODate) : QString(), linked);
        // The variation has a submission date in each case, so the days to cost depend on the link
        // alone.
        QCOMPARE(row.daysToCost.has_value(), !linked.isEmpty());
    }

    void variationTurnarounds() {
        // The reference ties two of the variations below to this record. From 1 February to the
        // submission on 11 February makes the 10 days expected further down.
        ProjectActionItem record = closeOutRecord("VO-1", "Action", "2026-02-01T23:30:00Z"); // GMT: still 1 Feb
        const LessonsAnalysis a =
            analysisOf({record}, {}, {},
                       {closeOutVariation("first", "VO-1", std::nullopt, QDate(2026, 2, 11), QDate(2026, 2, 20)),
                        closeOutVariation("undated", "VO-1", std::nullopt, std::nullopt, QDate(2026, 3, 1)),
                        closeOutVariation("later", "VO-2", std::nullopt, QDate(2026, 3, 1), QDate(2026, 2, 1))});
        QCOMPARE(a.variationRows.size(), 3);
        // The latest submission stands first and the variation without a submission date last,
        // whatever the order of input.
        QCOMPARE(a.variationRows[0].variation.title, QString("later"));
        // The decision of 1 February precedes the submission of 1 March. Such a span is 0 and not
        // negative.
        QCOMPARE(a.variationRows[0].approvalDays, 0); // decided before it was submitted
        // No record has the reference VO-2, so there is no starting day to count from.
        QVERIFY(!a.variationRows[0].daysToCost);
        QCOMPARE(a.variationRows[1].daysToCost, 10);
        QCOMPARE(a.variationRows[1].approvalDays, 9);
        QCOMPARE(a.variationRows[2].variation.title, QString("undated"));
        // There is a decision date but no submission date. The span is then left empty, and it is
        // not counted as 0.
        QVERIFY(!a.variationRows[2].approvalDays);
        // Only the first variation has both a linked record and a submission date, so the average
        // is taken over that one row and gaps do not pull it down.
        QCOMPARE(a.averageVariationSubmissionDays(), 10.0);
        // The mean of 0 and 9. The backwards span takes part as 0, while the undated row is left
        // out.
        QCOMPARE(a.averageVariationApprovalDays(), 4.5);
        // All three have a decision date and still count as pending, because the date alone does
        // not settle a variation.
        QCOMPARE(a.pendingVariations(), 3);
    }

    void calendarDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("expected");
        QTest::newRow("same day") << QDate(2026, 3, 29) << QDate(2026, 3, 29) << 0;
        // The clocks go forward on 29 March 2026, so these two midnights are only 47 hours apart.
        // Dividing hours by 24 and cutting off the rest would give 1.
        QTest::newRow("across the clock change") << QDate(2026, 3, 28) << QDate(2026, 3, 30) << 2;
        QTest::newRow("backwards is 0") << QDate(2026, 3, 30) << QDate(2026, 3, 1) << 0;
        // The true distance is about 119,000 days, so the upper limit of 99999 applies.
        QTest::newRow("capped") << QDate(1700, 1, 1) << QDate(2026, 1, 1) << 99999;
    }

    void calendarDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QTEST(lessons_analysis::calendarDays(from, to), "expected");
    }

    void closeOutAverageIgnoresTimeOfDay() {
        // Raised late one evening, closed early the next morning: one calendar day.
        const LessonsAnalysis a = analysisOf({closeOutRecord("r", "RFI", "2026-06-01T22:30:00", "2026-06-02T00:15:00Z"),
                                              closeOutRecord("s", "RFI", "2026-06-03", std::nullopt)});
        // The closing time of 00:15 UTC is 01:15 in British summer time. Less than three hours
        // have passed, but the date has changed once, which makes one day. The second RFI has no
        // closing date and does not enter the average.
        QCOMPARE(a.averageRfiCloseDays(), 1.0);
        QCOMPARE(a.openRfis(), 2); // closed_at alone does not close a record
    }

    void rfiFinding_data() {
        QTest::addColumn<QList<int>>("closeDays"); // one closed RFI per entry
        QTest::addColumn<int>("openCount");
        QTest::addColumn<QString>("expected");
        // An average of exactly 7 days is still within the limit, so no RFI finding appears.
        QTest::newRow("exactly 7 days, none open") << QList<int>{7, 7} << 0 << "";
        // 99 closings of 7 days and one of 8 make 701 / 100 = 7.01. The limit is tested on the
        // exact average, while the text shows it rounded to 7.
        QList<int> justOver(99, 7);
        justOver << 8;
        QTest::newRow("7.01 days") << justOver << 0
                                   << "RFIs averaged 7 calendar days to close. Confirm the decision-maker, "
                                      "information required and due date when each RFI is raised.";
        QTest::newRow("one open") << QList<int>{} << 1
                                  << "1 RFI remains open. Keep a single named owner and escalate any item that "
                                     "passes its due date.";
        // The closed RFI took 3 days, so the average raises no finding and the open count is the
        // one reported.
        QTest::newRow("two open, quick closes") << QList<int>{3} << 2
                                                << "2 RFIs remain open. Keep a single named owner and escalate any "
                                                   "item that passes its due date.";
    }

    void rfiFinding() {
        QFETCH(QList<int>, closeDays);
        QFETCH(int, openCount);
        QFETCH(QString, expected);
        QList<ProjectActionItem> records;
        for (int days : closeDays) {
            ProjectActionItem r =
                closeOutRecord("c", "RFI", "2026-01-01", QDate(2026, 1, 1).addDays(days).toString(Qt::ISODate));
            // The closing date does not close a record by itself, so the status has to be set too.
            // Otherwise these RFIs would add to the open count.
            r.status = "Closed";
            records << r;
        }
        for (int i = 0; i < openCount; ++i) {
            records << closeOutRecord("o", "RFI", "2026-01-01");
        }
        const QStringList findings = analysisOf(records).recommendations();
        // Two other findings are given for these records in any case and stand first, so the RFI
        // finding is the third, at index 2.
        QCOMPARE(findings.size(), expected.isEmpty() ? 2 : 3);
        if (!expected.isEmpty()) {
            QCOMPARE(findings[2], expected);
        }
    }

    void everyFinding() {
        QList<ProjectActionItem> records;
        ProjectActionItem snag = closeOutRecord("S-1", "Snag", "2026-05-01");
        records << snag;
        // The variances are Roof -30, Frame -10, Doors -5, Walls -1 and Paint 0. Four tasks are
        // behind, and the text names the worst three in that order. For the variation, 1 to 10 May
        // and 10 to 19 May give 9 days each.
        const LessonsAnalysis a =
            analysisOf(records, {closeOutDelay("Client"), closeOutDelay("Client")},
                       {closeOutTask("Frame", 60, 50), closeOutTask("Roof", 30, 0), closeOutTask("Doors", 10, 5),
                        closeOutTask("Walls", 10, 9), closeOutTask("Paint", 0, 0)},
                       {closeOutVariation("S-1 cost", "S-1", std::nullopt, QDate(2026, 5, 10), QDate(2026, 5, 19))});
        // Comparing the whole list fixes the order of the findings, and it also shows that the two
        // found in the smaller cases are absent when each of these areas has something of its own
        // to report.
        QCOMPARE(a.recommendations(),
                 (QStringList{
                     "4 programme activities are behind the planned position. Use a weekly constraint and recovery "
                     "review, starting with: Roof, Frame, Doors.",
                     "Variation costs took an average of 9 calendar days from initial record to submission. Set a "
                     "cost owner and a five-working-day target for initial substantiation.",
                     "Client variation decisions averaged 9 calendar days. Agree response dates at submission and "
                     "review undecided items at every progress meeting.",
                     "2 delay records remain open. Record the mitigation owner, target resolution date and resulting "
                     "programme movement before closure.",
                     "1 of 1 snag remains open. Confirm owners, due dates and completion evidence before requesting "
                     "client sign-off."}));
    }

    void snagFindings_data() {
        QTest::addColumn<QStringList>("closedAt"); // per snag; empty text: no closing date
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("expected");
        // Raised on 1 May and closed on 2 May, so the average is 1 and the text uses the singular
        // "day".
        QTest::newRow("all closed in a day") << QStringList{"2026-05-02", "2026-05-02", "2026-05-02"} << 0
                                             << "All 3 snags were closed in an average of 1 calendar day. Retain the "
                                                "same ownership and evidence process on future projects.";
        QTest::newRow("single snag, two days") << QStringList{"2026-05-03"} << 0
                                               << "All 1 snags were closed in an average of 2 calendar days. Retain "
                                                  "the same ownership and evidence process on future projects.";
        // The snags are closed, but there is no time to average, so nothing is said about them.
        QTest::newRow("closed without dates") << QStringList{"", "", ""} << 0 << "";
        // The verb follows the number of open snags and the noun follows the total, hence "1 of 3
        // snags remains".
        QTest::newRow("one of three open") << QStringList{"", "", ""} << 1
                                           << "1 of 3 snags remains open. Confirm owners, due dates and completion "
                                              "evidence before requesting client sign-off.";
        QTest::newRow("two of three open") << QStringList{"", "", ""} << 2
                                           << "2 of 3 snags remain open. Confirm owners, due dates and completion "
                                              "evidence before requesting client sign-off.";
    }

    void snagFindings() {
        QFETCH(QStringList, closedAt);
        QFETCH(int, open);
        QFETCH(QString, expected);
        QList<ProjectActionItem> snags;
        for (qsizetype i = 0; i < closedAt.size(); ++i) {
            ProjectActionItem s = closeOutRecord("S", "Snag", "2026-05-01",
                                                 closedAt[i].isEmpty() ? std::nullopt : std::optional(closedAt[i]));
            // The first snags in the list are the open ones, as many as the row asks for.
            s.status = i < open ? "Open" : "Closed";
            snags << s;
        }
        const QStringList findings = analysisOf(snags).recommendations();
        // As with the RFIs, two other findings are present in any case, and the one on snags comes
        // after them.
        QCOMPARE(findings.size(), expected.isEmpty() ? 2 : 3);
        if (!expected.isEmpty()) {
            QCOMPARE(findings.last(), expected);
        }
    }

    void themes() {
        QList<ProjectActionItem> records;
        // The wording is sorted into themes, and the first fitting theme wins: "Client design
        // team" counts for the client and not for design, "Site supplier" for the site and not for
        // the supply chain. "Employer" is read as the client and "TBC / under review" as
        // unallocated. Words that fit no theme, such as "Police", become a theme of their own.
        const QStringList allocations = {"Client design team",
                                         "Site supplier",
                                         "TBC / under review",
                                         "Weather",
                                         "Employer",
                                         "Designer",
                                         "Steel supplier",
                                         "Main contractor",
                                         "Utilities",
                                         "Police",
                                         "  ",
                                         "Weather",
                                         "Council"};
        for (const QString &allocation : allocations) {
            ProjectActionItem r = closeOutRecord("t", "Action", "2026-01-01");
            r.riskAllocation = allocation;
            records << r;
        }
        // The responsible parties of delays are counted together with the records, so "Design
        // consultant" brings design to 2. A blank party is passed over, as is the blank allocation
        // above, and neither adds to "Unallocated".
        const LessonsAnalysis a = analysisOf(records, {closeOutDelay("Design consultant"), closeOutDelay(" ")});
        // Themes are sorted by count, and equal counts keep the order of their first appearance.
        // The list ends after eight, so "Council", the ninth theme, is missing.
        QCOMPARE(a.themes, (QList<ThemeCount>{{"Client", 2},
                                              {"Contractor / site", 2},
                                              {"Weather", 2},
                                              {"Design", 2},
                                              {"Unallocated", 1},
                                              {"Supply chain", 1},
                                              {"Utilities", 1},
                                              {"Police", 1}}));
    }

    void handoverVariance_data() {
        QTest::addColumn<QDate>("proposed");
        QTest::addColumn<QDate>("forecast");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on target") << QDate(2026, 5, 1) << QDate(2026, 5, 1) << "On target";
        QTest::newRow("one day earlier") << QDate(2026, 5, 1) << QDate(2026, 4, 30) << "1 day earlier";
        // The clock change on 29 March lies between the dates. The span has 71 hours but is still
        // three calendar days.
        QTest::newRow("later over the clock change") << QDate(2026, 3, 27) << QDate(2026, 3, 30) << "3 days later";
        QTest::newRow("one day later") << QDate(2026, 5, 1) << QDate(2026, 5, 2) << "1 day later";
    }

    void handoverVariance() {
        QFETCH(QDate, proposed);
        QFETCH(QDate, forecast);
        QTEST(lessons_analysis::handoverVariance(proposed, forecast), "expected");
    }

    void snagPhotos_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("expected");
        // Two entries carry photos, and the last one counts. Of its three values two are blank,
        // which leaves one photo. The photo in the earlier entry is not added.
        QTest::newRow("path, blank, empty") << R"([{"type":"snag-meta","completion_photos":["a.jpg"]},
                  {"type":"snag-meta","completion_photos":["/p/b.jpg","  ",""]}])"
                                            << 1;
        // A plain text in place of a list is taken as one photo, provided that it is not blank.
        QTest::newRow("one text") << R"([{"type":"snag-meta","completion_photos":" c.jpg "}])" << 1;
        QTest::newRow("blank text") << R"([{"type":"snag-meta","completion_photos":"  "}])" << 0;
        QTest::newRow("no meta entry") << R"([{"type":"note","completion_photos":["a.jpg"]}])" << 0;
        // The last entry of this type decides even when it has no photos. The count does not go
        // back to the earlier entry.
        QTest::newRow("last meta without photos")
            << R"([{"type":"snag-meta","completion_photos":["a.jpg"]},{"type":"snag-meta"}])" << 0;
    }

    void snagPhotos() {
        QFETCH(QString, journal);
        ProjectActionItem snag = closeOutRecord("s", "Snag", "2026-01-01");
        for (const auto entries = QJsonDocument::fromJson(journal.toUtf8()).array();
             const QJsonValue &entry : entries) {
            // The record keeps its journal as CBOR maps, so the JSON text of the test row is
            // converted entry by entry.
            snag.clientJournal << QCborMap::fromJsonObject(entry.toObject());
        }
        QTEST(lessons_analysis::snagCompletionPhotoCount(snag), "expected");
        // This counts snags and not photos: a snag with several photos adds one, and a snag
        // without any adds nothing.
        QCOMPARE(analysisOf({snag}).snagsWithCompletionEvidence(),
                 lessons_analysis::snagCompletionPhotoCount(snag) ? 1 : 0);
    }

    void diaryCoverage_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("handover");
        QTest::addColumn<QStringList>("diaryDays");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");

        // Monday to Friday of the first week of June 2026, on which the counts in the rows below
        // are built.
        const QStringList fullWeek = {"2026-06-01", "2026-06-02", "2026-06-03", "2026-06-04", "2026-06-05"};
        QTest::newRow("no start") << QDate() << QDate() << fullWeek << "Start date not set" << QColor(0xFF78909C);
        // 6 and 7 June are a Saturday and a Sunday, so there are no weekdays to divide by. The
        // text says so, and no percentage is worked out.
        QTest::newRow("weekend only period")
            << QDate(2026, 6, 6) << QDate(2026, 6, 7) << fullWeek << "No elapsed weekdays" << QColor(0xFF78909C);
        QTest::newRow("one full week") << QDate(2026, 6, 1) << QDate(2026, 6, 7) << fullWeek << "5 / 5 days (100%)"
                                       << QColor(0xFF22C55E);
        // The period from 1 to 12 June has 10 weekdays. Both dates of 6 and 13 June are Saturdays,
        // and the two entries of 1 June count as one day, which leaves 1 of 10.
        QTest::newRow("Saturday diaries not counted")
            << QDate(2026, 6, 1) << QDate(2026, 6, 12)
            << QStringList{"2026-06-06", "2026-06-13", "2026-06-01", "2026-06-01T18:00:00"} << "1 / 10 days (10%)"
            << QColor(0xFFEF4444);
        // The period ends on 17 June, the fixed present, and not in December: 5 + 5 + 3 = 13
        // weekdays. The diary of 18 June lies after it, so 6 remain, and 6 / 13 is 46%.
        QTest::newRow("future forecast runs to the report time")
            << QDate(2026, 6, 1) << QDate(2026, 12, 1) << fullWeek + QStringList{"2026-06-08", "2026-06-18"}
            << "6 / 13 days (46%)" << QColor(0xFFEF4444);
        // From 1 to 10 June there are 8 weekdays. The diary of 29 May precedes the start and is
        // not counted. 7 / 8 is 87.5%, shown as 88%.
        QTest::newRow("amber") << QDate(2026, 6, 1) << QDate(2026, 6, 10)
                               << fullWeek + QStringList{"2026-06-08", "2026-06-09", "2026-05-29"} << "7 / 8 days (88%)"
                               << QColor(0xFFF59E0B);
    }

    void diaryCoverage() {
        QFETCH(QDate, start);
        QFETCH(QDate, handover);
        QFETCH(QStringList, diaryDays);
        Project project;
        project.id = "p1";
        project.projectName = "Riverside";
        // An invalid date in the row means that the project has none, so the field is left unset
        // and does not receive an invalid value.
        if (start.isValid()) {
            project.projectStartDate = start;
        }
        if (handover.isValid()) {
            project.forecastHandoverDate = handover;
        }
        QList<ProjectActionItem> diaries;
        for (const QString &day : diaryDays) {
            diaries << closeOutRecord("d", "Daily site diary", day);
        }
        QFETCH(QColor, colour);
        const DiaryCoverage coverage = lessons_analysis::diaryCoverage(project, analysisOf(diaries));
        QTEST(coverage.text, "text");
        // The tone is compared by the colour that the document palette gives it, so a change in
        // the palette makes this fail as well as a wrong tone.
        QCOMPARE(QColor::fromRgba(docpalette::closeOut::toneRgb(coverage.tone)), colour);
    }

    void keptForTheProjectOnly() {
        LessonsLearnedInputs inputs;
        ProjectActionItem other = closeOutRecord("x", "RFI", "2026-01-01");
        other.projectId = "p2";
        inputs.records = {closeOutRecord("a", "RFI", "2026-01-01"), other};
        SiteVisit visit;
        visit.jobId = "p1";
        SiteVisit elsewhere;
        // Project ids are compared exactly, so "P1" is a different project from "p1", unlike the
        // names and references elsewhere in the analysis.
        elsewhere.jobId = "P1";
        inputs.siteVisits = {visit, elsewhere};
        // This movement names no project and is kept all the same, so movements have to be chosen
        // for the project before they are put into the inputs.
        inputs.movements = {ProgrammeMovement{}};
        const LessonsLearnedInputs kept = inputs.keptFor("p1");
        QCOMPARE(lessonIds(kept.records), (QStringList{"a"}));
        QCOMPARE(kept.siteVisits.size(), 1);
        QCOMPARE(kept.movements.size(), 1);
    }

    void turnaroundColour_data() {
        QTest::addColumn<double>("average"); // negative: none
        QTest::addColumn<QColor>("expected");
        QTest::newRow("none") << -1.0 << QColor(0xFF78909C);
        // Both limits belong to the better colour: 7 is still green and 14 still amber. The rows
        // just above them, 7.01 and 14.5, show that the average is not rounded before it is
        // compared.
        QTest::newRow("7") << 7.0 << QColor(0xFF22C55E);
        QTest::newRow("7.01") << 7.01 << QColor(0xFFF59E0B);
        QTest::newRow("14") << 14.0 << QColor(0xFFF59E0B);
        QTest::newRow("14.5") << 14.5 << QColor(0xFFEF4444);
    }

    void turnaroundColour() {
        QFETCH(double, average);
        // A negative number in the row stands for no average at all. It is turned into an empty
        // optional, which has a neutral tone of its own.
        const StatusTone tone = lessons_analysis::turnaroundTone(average < 0 ? std::nullopt : std::optional(average));
        QTEST(QColor::fromRgba(docpalette::closeOut::toneRgb(tone)), "expected");
    }
};

} // namespace

// As the test class is declared in a .cpp, its .moc has to be included after it, or the code
// generated for Q_OBJECT would be missing when linking.
PELLORIN_TEST_MAIN(TestCloseOutAnalysis)
#include "test_close_out_analysis.moc"
