// The project-control figures of the dashboard: the record tests behind them (plain substring tests,
// traps included), the programme and defects counts, the progress means and the stored totals.

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/feature_rows.h"

#include "test_registry.h"

#include <QJsonDocument>

#include <cmath>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Wednesday 10 June 2026, midday.
QDateTime featureNow() { return londonTime(2026, 6, 10); }

// The id comes from the title, so two records with the same title share an id. The project id
// matches the one rowWith gives its project.
ProjectActionItem featureRecord(const QString &category, const QString &title, const QString &status = "Open") {
    ProjectActionItem record;
    record.id = QStringLiteral("r-") + title;
    record.projectId = QStringLiteral("p-1");
    record.category = category;
    record.title = title;
    record.source = QStringLiteral("Site walk");
    record.status = status;
    return record;
}

// The record is taken by value, so the caller's own copy keeps its old due date. The due time is
// 09:00 local time on the given day.
ProjectActionItem dueOn(ProjectActionItem record, const QDate &day) {
    record.dueAt = Instant::fromDateTime(QDateTime(day, QTime(9, 0), Qt::LocalTime));
    return record;
}

// Tasks share the id "t", and the planned percentage is left unset, so planned progress comes from
// the dates unless a test sets it afterwards.
ProgrammeTask featureTask(std::optional<QDate> start, std::optional<QDate> end, int progress, bool critical = false) {
    ProgrammeTask task;
    task.id = QStringLiteral("t");
    task.startDate = start;
    task.endDate = end;
    task.progressPercentage = progress;
    task.isCritical = critical;
    return task;
}

DashboardFeatureProjectRow rowWith(QList<ProjectActionItem> records, ProjectStatus status = ProjectStatus::active) {
    DashboardFeatureProjectRow row;
    row.project.id = QStringLiteral("p-1");
    row.project.projectName = QStringLiteral("Mill Lane");
    row.project.status = status;
    row.records = std::move(records);
    return row;
}

// The defects figures count projects in the defects period only, so the status is set here along
// with the stage and end date. The last row of figures_data shows the same snag in an active
// project counting for nothing.
DashboardFeatureProjectRow defectsRow(DefectsWorkflowStage stage, std::optional<QDate> defectsEnd,
                                      QList<ProjectActionItem> records) {
    DashboardFeatureProjectRow row = rowWith(std::move(records), ProjectStatus::defectsPeriod);
    row.defectsWorkflow.stage = stage;
    row.project.defectsEndDate = defectsEnd;
    return row;
}

// Reads the figure through the JSON form by its key. A missing or misspelt key gives -1, so it
// cannot pass in the many rows that expect 0.
int figureOf(const DashboardFeatureTotals &totals, const QString &key) {
    const QJsonValue value = totals.toJson().value(key);
    return value.isDouble() ? value.toInt() : -1;
}

class TestFeatureRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Due times are built in local time and the day limits depend on it, so the zone is set before
    // the data rows are made.
    void initTestCase() { useLondonTime(); }

    // Each row gives one project row, the JSON key of one figure and its expected value. figures()
    // then makes a summary of that single project and compares just that figure, so a project row
    // can be reused for several figures.
    void figures_data() {
        QTest::addColumn<DashboardFeatureProjectRow>("row");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("expected");
        // This must stay the day of featureNow(), which figures() passes to the summary. If the
        // two drift apart, the rows about yesterday, today and seven days ahead test the wrong
        // limits.
        const QDate today(2026, 6, 10);
        ProjectActionItem closedRfi = featureRecord("RFI", "Lintel size", "Closed");
        const ProjectActionItem overdue = dueOn(featureRecord("Action", "Return drawings"), today.addDays(-1));
        ProjectActionItem ewReference = featureRecord("Site note", "Crane access");
        // Neither the category nor the title mentions a warning, so the reference alone must make
        // this record count.
        ewReference.reference = QStringLiteral("EW-004");
        ProjectActionItem signedOffSnag = featureRecord("Snag", "Scuffed door");
        // The spaces and capitals are deliberate: the snag must still be taken as signed off,
        // which removes it from the outstanding snags but not from the snag count.
        signedOffSnag.clientStatus = QStringLiteral(" Signed Off ");
        ProjectActionItem taggedSnag = dueOn(featureRecord("Site note", "Cracked tile"), today.addDays(-2));
        // The category is a plain site note, so the tag alone makes this a snag. Tags match on
        // part of their text, as "snag-list" shows, while the category has to match as a whole.
        taggedSnag.tags = {QStringLiteral("snag-list")};
        ProjectActionItem hsTagOnly = featureRecord("Site note", "Harness check");
        hsTagOnly.tags = {QStringLiteral("h&s")};

        QTest::newRow("records without tasks: no planned progress") << rowWith({overdue}) << "plannedProgress" << 0;
        QTest::newRow("records without tasks: no live tasks") << rowWith({overdue}) << "liveProgrammeTasks" << 0;
        // The status does not matter for the RFI count. Closing the record takes it out of the
        // open actions alone, as the next row shows.
        QTest::newRow("closed RFI is an RFI") << rowWith({closedRfi}) << "rfiItems" << 1;
        QTest::newRow("closed RFI is not open") << rowWith({closedRfi}) << "openActions" << 0;
        QTest::newRow("overdue action is open") << rowWith({overdue}) << "openActions" << 1;
        QTest::newRow("overdue action is overdue") << rowWith({overdue}) << "overdueActions" << 1;
        QTest::newRow("a site note is no action")
            << rowWith({featureRecord("Site note", "Paint")}) << "openActions" << 0;
        QTest::newRow("EW reference is an early warning") << rowWith({ewReference}) << "earlyWarnings" << 1;
        QTest::newRow("EWN in any case") << rowWith({featureRecord("Site note", "See eWn 3")}) << "earlyWarnings" << 1;
        // The lambda is called on the spot to build a record with details. Details are searched
        // for warning words, whereas the RFI test further down leaves them out.
        QTest::newRow("warning words in the details count") << rowWith({[] {
            ProjectActionItem r = featureRecord("Site note", "Ground");
            r.details = QStringLiteral("Potential-event raised");
            return r;
        }()}) << "earlyWarnings" << 1;
        ProjectActionItem detailsRfi = featureRecord("Site note", "Ground");
        detailsRfi.details = QStringLiteral("Awaiting RFI reply");
        QTest::newRow("rfi in the details alone is no RFI") << rowWith({detailsRfi}) << "rfiItems" << 0;
        ProjectActionItem taggedRfi = featureRecord("Site note", "Ground");
        taggedRfi.tags = {QStringLiteral("site"), QStringLiteral("RFI-12")};
        QTest::newRow("rfi in a tag is an RFI") << rowWith({taggedRfi}) << "rfiItems" << 1;
        // "early" ends the title and "warning" is the tag, so the phrase exists only where the two
        // fields meet. The row counts because the fields are searched as one joined text.
        ProjectActionItem splitWarning = featureRecord("Site note", "Flagged as early");
        splitWarning.tags = {QStringLiteral("warning")};
        QTest::newRow("warning words run from the title into the tags")
            << rowWith({splitWarning}) << "earlyWarnings" << 1;
        // Changing the record here does not touch the row above, which already holds its own copy.
        // The joined text now has "see notes" between "early" and "warning", so the phrase is
        // broken and the count falls to 0.
        splitWarning.details = QStringLiteral("see notes");
        QTest::newRow("details stand between the title and the tags")
            << rowWith({splitWarning}) << "earlyWarnings" << 0;
        QTest::newRow("non-ASCII words are lowered too")
            << rowWith({featureRecord(QStringLiteral("Stra\u00dfe"), QStringLiteral("\u00c4nderung: RFI 3"))})
            << "rfiItems" << 1;
        // U+017F, the long s, is already a lower-case letter, so lowering gives "cloſed", which is
        // not "closed", and the action stays open. A case-insensitive comparison would fold it to
        // a plain s and take the action as closed, giving 0.
        QTest::newRow("non-ASCII status is lowered before comparing")
            << rowWith({featureRecord(QStringLiteral("Action"), "Gate", QStringLiteral("CLO\u017fED"))})
            << "openActions" << 1;
        // "sewn" contains "ewn", and in the next rows "Turfing" contains "rfi". These rows fix the
        // plain substring search: matching on whole words would change the counts.
        QTest::newRow("sewn is an early warning")
            << rowWith({featureRecord("Site note", "Joints sewn")}) << "earlyWarnings" << 1;
        QTest::newRow("turfing is an RFI")
            << rowWith({featureRecord("Site note", "Turfing to rear")}) << "rfiItems" << 1;
        QTest::newRow("turfing is an open action")
            << rowWith({featureRecord("Site note", "Turfing to rear")}) << "openActions" << 1;
        // The trailing space makes the category differ from "snag", so it does not count. The
        // diary, survey and health and safety categories below are trimmed first, so the same kind
        // of space does no harm there.
        QTest::newRow("snag category is not trimmed")
            << rowWith({featureRecord("Snag ", "Chipped sill")}) << "snagItems" << 0;
        QTest::newRow("snag category") << rowWith({featureRecord("snag", "Chipped sill")}) << "snagItems" << 1;
        QTest::newRow("diary category is trimmed")
            << rowWith({featureRecord("Daily site diary ", "Monday")}) << "dailyDiaryRecords" << 1;
        QTest::newRow("survey category is trimmed")
            << rowWith({featureRecord(" Site Survey", "Levels")}) << "siteSurveyRecords" << 1;
        QTest::newRow("health and safety by category")
            << rowWith({featureRecord(" H&S ", "Harness check")}) << "healthSafetyRecords" << 1;
        QTest::newRow("health and safety ignores tags") << rowWith({hsTagOnly}) << "healthSafetyRecords" << 0;
        QTest::newRow("signed-off snag is a snag") << rowWith({signedOffSnag}) << "snagItems" << 1;
        QTest::newRow("signed-off snag is not outstanding") << rowWith({signedOffSnag}) << "outstandingSnags" << 0;
        QTest::newRow("tagged snag overdue") << rowWith({taggedSnag}) << "overdueSnags" << 1;

        DashboardFeatureProjectRow visits = rowWith({});
        visits.visits = {SiteVisit(), SiteVisit(), SiteVisit()};
        // Of the three visits one has no risk text, one has only blanks and one has real words, so
        // the risk count is 1 while the visit count is 3.
        visits.visits[1].risksIssues = QStringLiteral("  ");
        visits.visits[2].risksIssues = QStringLiteral("Scaffold tie missing");
        QTest::newRow("visits stand in for meeting reports") << visits << "siteVisits" << 3;
        QTest::newRow("visit risks need text") << visits << "siteVisitRisks" << 1;
        // This copy keeps its three visits, and its single meeting report brings the figure to 1.
        // The two sources are not added up, which would give 4.
        DashboardFeatureProjectRow reported = visits;
        reported.records = {featureRecord("Site meeting report", "Meeting 4")};
        QTest::newRow("one meeting report replaces the visits") << reported << "siteVisits" << 1;

        DashboardFeatureProjectRow delays = rowWith({});
        // The status is compared with its capitals: "resolved" still counts as open, so d1 and d3
        // make 2 and only d2 is closed.
        delays.delays = {reports::DelayLog::fromJson({{"id", "d1"}, {"status", "resolved"}}),
                         reports::DelayLog::fromJson({{"id", "d2"}, {"status", "Resolved"}}),
                         reports::DelayLog::fromJson({{"id", "d3"}, {"status", "Open"}})};
        QTest::newRow("only Resolved closes a delay") << delays << "openDelays" << 2;
        DashboardFeatureProjectRow progress = rowWith({});
        progress.progressUpdates = {ProgressUpdate(), ProgressUpdate()};
        progress.progressUpdates[0].issuesRisks = QStringLiteral("Brick delivery late");
        QTest::newRow("progress risks") << progress << "progressRisks" << 1;
        DashboardFeatureProjectRow reports = rowWith({});
        reports.reports = {DashboardReportExportRow{"e1", {}}, DashboardReportExportRow{"e2", {}}};
        QTest::newRow("issued PDFs") << reports << "pdfReports" << 2;

        DashboardFeatureProjectRow tasks = rowWith({});
        // One list serves three figures. The second task ended on 9 June at 99 % and is the
        // overdue one; the finished tasks are not, nor is the last, which ends today. The fourth
        // starts on 17 June, exactly seven days ahead, and is the live one, while the fifth starts
        // a day too late. The third is critical and counts although it is finished.
        tasks.tasks = {featureTask(QDate(2026, 4, 1), QDate(2026, 5, 10), 100),
                       featureTask(QDate(2026, 5, 1), today.addDays(-1), 99),
                       featureTask(QDate(2026, 1, 1), QDate(2026, 2, 1), 100, true),
                       featureTask(today.addDays(7), today.addDays(20), 0),
                       featureTask(today.addDays(8), today.addDays(20), 0),
                       featureTask(std::nullopt, today, 0)};
        QTest::newRow("overdue tasks: 99 % that ended yesterday") << tasks << "overdueProgrammeTasks" << 1;
        QTest::newRow("live tasks: starting within seven days") << tasks << "liveProgrammeTasks" << 1;
        QTest::newRow("critical tasks whatever their progress") << tasks << "criticalProgrammeTasks" << 1;

        const ProjectActionItem openSnag = featureRecord("Snag", "Loose handle");
        // A completed stage takes the project out of the three defects figures, even though its
        // end date has passed and a snag is still open.
        QTest::newRow("defects: completed stage is left out")
            << defectsRow(DefectsWorkflowStage::completed, today.addDays(-5), {openSnag}) << "defectsProjects" << 0;
        QTest::newRow("defects: completed stage has no snags")
            << defectsRow(DefectsWorkflowStage::completed, today.addDays(-5), {openSnag}) << "defectsOutstandingSnags"
            << 0;
        QTest::newRow("defects: completed stage is never overdue")
            << defectsRow(DefectsWorkflowStage::completed, today.addDays(-5), {openSnag}) << "defectsOverdue" << 0;
        QTest::newRow("defects: without an end date counts")
            << defectsRow(DefectsWorkflowStage::meetingScheduled, std::nullopt, {openSnag}) << "defectsProjects" << 1;
        QTest::newRow("defects: without an end date is not overdue")
            << defectsRow(DefectsWorkflowStage::meetingScheduled, std::nullopt, {openSnag}) << "defectsOverdue" << 0;
        // The end date itself still belongs to the period: 9 June is overdue on 10 June, but an
        // end date of 10 June is not.
        QTest::newRow("defects: ended yesterday is overdue")
            << defectsRow(DefectsWorkflowStage::arrangeMeeting, today.addDays(-1), {openSnag}) << "defectsOverdue" << 1;
        QTest::newRow("defects: ending today is not overdue")
            << defectsRow(DefectsWorkflowStage::arrangeMeeting, today, {openSnag}) << "defectsOverdue" << 0;
        QTest::newRow("defects: outstanding snags")
            << defectsRow(DefectsWorkflowStage::arrangeMeeting, std::nullopt, {openSnag, signedOffSnag})
            << "defectsOutstandingSnags" << 1;
        QTest::newRow("defects need the defects status") << rowWith({openSnag}) << "defectsProjects" << 0;
    }
    void figures() {
        QFETCH(DashboardFeatureProjectRow, row);
        QFETCH(QString, figure);
        QFETCH(int, expected);
        const DashboardFeatureSummary summary({row});
        QCOMPARE(figureOf(summary.figures(featureNow()), figure), expected);
    }

    void emptySummaryIsAllZero() {
        const DashboardFeatureSummary summary;
        QCOMPARE(summary.figures(featureNow()), DashboardFeatureTotals());
        const QJsonObject json = summary.figures(featureNow()).toJson();
        // The stored form has 23 figures. Adding or removing one means changing this number, the
        // round trip check in this class and the loader's test of the stored zeros.
        QCOMPARE(json.size(), 23);
        for (auto it = json.begin(); it != json.end(); ++it) {
            // toInt(-1) gives -1 for a value that is not a number, so a null or a text cannot pass
            // as zero.
            QCOMPARE(it.value().toInt(-1), 0);
        }
    }

    void progressMeansWeighTasksNotProjects() {
        DashboardFeatureProjectRow small = rowWith({});
        // This task ended in January, so it is 100 % done and 100 % planned. It is one task
        // against the three of the other project and must weigh as one of four.
        small.tasks = {featureTask(QDate(2026, 1, 1), QDate(2026, 1, 10), 100)};
        DashboardFeatureProjectRow large = rowWith({});
        ProgrammeTask override30 = featureTask(QDate(2026, 6, 1), QDate(2026, 6, 30), 0);
        override30.plannedProgressPercentage = 30;
        ProgrammeTask override45 = override30;
        override45.plannedProgressPercentage = 45;
        // Ten days into a 21-day bar counted in calendar days: 10 of 21 elapsed by 10 June midday.
        ProgrammeTask running = featureTask(QDate(2026, 6, 1), QDate(2026, 6, 21), 15);
        large.tasks = {override30, override45, running};
        const DashboardFeatureTotals totals = DashboardFeatureSummary({small, large}).figures(featureNow());
        // Actual: (100 + 0 + 0 + 15) / 4 = 28.75; a mean of project means would give 55.
        QCOMPARE(totals.actualProgress, 29);
        // The planned share is asked of the task itself, so this test does not repeat its formula.
        // The range check makes sure the task is part way, as 0 or 100 would prove little.
        const int runningPlanned = running.plannedProgressAsOf(featureNow());
        QVERIFY(runningPlanned > 0 && runningPlanned < 100);
        // Dividing by 4.0 keeps the fraction for the rounding. If the running task were at 48, 223
        // / 4 = 55.75 would give 56, where whole-number division would give 55.
        QCOMPARE(totals.plannedProgress, int(std::llround((100 + 30 + 45 + runningPlanned) / 4.0)));
        // Within the one project the mean is (0 + 0 + 15) / 3 = 5. The planned percentages of 30
        // and 45 do not enter the actual figure.
        QCOMPARE(large.actualProgress(), 5);
        QCOMPARE(large.plannedProgress(featureNow()), int(std::llround((30 + 45 + runningPlanned) / 3.0)));
        // A project without tasks gives 0, so the mean must not divide by the empty count.
        QCOMPARE(rowWith({}).plannedProgress(featureNow()), 0);

        // Halves go away from zero: 12.5 gives 13.
        DashboardFeatureProjectRow halves = rowWith({});
        halves.tasks = {featureTask({}, {}, 10), featureTask({}, {}, 15)};
        QCOMPARE(DashboardFeatureSummary({halves}).figures(featureNow()).actualProgress, 13);
    }

    void recordKindsFollowANewList() {
        DashboardFeatureProjectRow row = rowWith({featureRecord("RFI", "Lintel size")});
        // This first count matters: if a result were kept from it, replacing the list below would
        // still give 1.
        QCOMPARE(row.rfiItems(), 1);
        row.records = {featureRecord("Site note", "Paint")};
        QCOMPARE(row.rfiItems(), 0);
        DashboardFeatureProjectRow copy = row;
        // Appending detaches the copied list, so the copy counts its new RFI while the row it came
        // from stays at 0.
        copy.records.append(featureRecord("RFI", "Beam depth"));
        QCOMPARE(copy.rfiItems(), 1);
        QCOMPARE(row.rfiItems(), 0);
    }

    void figuresFollowTheDay() {
        DashboardFeatureProjectRow row = rowWith({});
        row.tasks = {featureTask(QDate(2026, 6, 1), QDate(2026, 6, 10), 50)};
        const DashboardFeatureSummary summary({row});
        // One summary object is asked about three moments, so a figure must be worked out from the
        // time passed in. The task ends on 10 June: it is not overdue at 23:59 that day but is at
        // 00:01 on the next. Asking about the 10th again last would expose a result kept from the
        // 11th.
        QCOMPARE(summary.figures(featureNow()).overdueProgrammeTasks, 0);
        QCOMPARE(summary.figures(londonTime(2026, 6, 11, 0, 1)).overdueProgrammeTasks, 1);
        QCOMPARE(summary.figures(londonTime(2026, 6, 10, 23, 59)).overdueProgrammeTasks, 0);
    }

    void totalsJson_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("openActions");
        QTest::addColumn<bool>("fails");
        QTest::newRow("half rounds up") << R"({"openActions": 3.5})" << 4 << false;
        // -2.5 must give -3. Adding a half and rounding down would give -2, so this row tells the
        // two ways of rounding apart.
        QTest::newRow("negative half rounds away from zero") << R"({"openActions": -2.5})" << -3 << false;
        QTest::newRow("missing") << R"({"rfiItems": 2})" << 0 << false;
        QTest::newRow("null") << R"({"openActions": null})" << 0 << false;
        // A missing or null figure reads as 0, but a value of the wrong type throws RowTypeError,
        // even a text that holds a number.
        QTest::newRow("text fails the read") << R"({"openActions": "3"})" << 0 << true;
        QTest::newRow("list fails the read") << R"({"openActions": [3]})" << 0 << true;
        // The figure asked for is valid here, yet the read still fails: one value of the wrong
        // type rejects the whole object, so no half-read totals come back.
        QTest::newRow("another key's text fails it too") << R"({"openActions": 3, "defectsOverdue": "1"})" << 0 << true;
    }
    void totalsJson() {
        QFETCH(QString, text);
        QFETCH(int, openActions);
        QFETCH(bool, fails);
        const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
        // In the failing rows the expected number is only a filler and is not compared.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(RowTypeError, DashboardFeatureTotals::fromJson(json));
            return;
        }
        QCOMPARE(DashboardFeatureTotals::fromJson(json).openActions, openActions);
    }

    void totalsTextKeepsFieldOrder() {
        DashboardFeatureTotals totals;
        totals.actualProgress = 41;
        totals.openActions = 7;
        totals.defectsOverdue = 2;
        const QString text = totals.toJsonText();
        // Starting at -1 lets the first key pass at position 1, just after the brace. A key that
        // is not found gives -1 as well, which is not greater than the last position, so missing
        // keys fail just as misplaced ones do.
        qsizetype at = -1;
        for (const char *key : DashboardFeatureTotals::keys()) {
            // The quotes and colon are part of the search, so a key cannot match inside a longer
            // one. A QJsonObject sorts its keys, so the order checked here has to come from the
            // text writer itself.
            const qsizetype found = text.indexOf(QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":"));
            QVERIFY2(found > at, key);
            at = found;
        }
        // The 21 characters are the brace, the quoted key of 16, the colon, the two digits and the
        // comma, which also fixes that no spaces are written.
        QCOMPARE(text.left(21), QStringLiteral("{\"actualProgress\":41,"));
        const QJsonDocument read = QJsonDocument::fromJson(text.toUtf8());
        QVERIFY(read.isObject());
        QCOMPARE(read.object().size(), 23);
        QCOMPARE(DashboardFeatureTotals::fromJson(read.object()), totals);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestFeatureRows)
#include "test_feature_rows.moc"
