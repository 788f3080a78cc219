// The progress report sheet's rules without widgets: the panels' texts, the risk lists, the
// draft document, the issued file's name, the field defaults and the written summary.

#include "features/reports/domain/progress_report_content.h"
#include "features/reports/domain/progress_report_sheet_rules.h"

#include <QJsonDocument>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::reports::progress_report_sheet_rules;

namespace {

// Fixes the month, so a bare day number in a test reads as a date. The period used below, 14 to 20
// June, is seven days with both ends counted.
QDate rulesJune(int day) { return QDate(2026, 6, day); }

// The reference doubles as id and title suffix, so a list can be checked by reference alone. A
// null due date leaves dueAt unset.
ProjectActionItem rulesRecord(const QString &reference, const QString &category, std::optional<QDate> due,
                              QDate raised) {
    ProjectActionItem record;
    record.id = reference;
    record.reference = reference;
    record.category = category;
    record.title = QStringLiteral("Item ") + reference;
    record.status = QStringLiteral("Open");
    if (due) {
        // Noon and 09:00 are local times. With London an hour ahead of UTC in June they become
        // 11:00 and 08:00 UTC, so the calendar day is the same in both.
        record.dueAt = Instant::fromDateTime(QDateTime(*due, QTime(12, 0)));
    }
    record.raisedAt = Instant::fromDateTime(QDateTime(raised, QTime(9, 0)));
    return record;
}

// Planned progress is held at 50, so the progress argument alone decides the gap: 40 gives 10
// behind, 55 gives 5 ahead.
ProgrammeTask rulesTask(const QString &name, QDate start, QDate end, int progress) {
    ProgrammeTask task;
    task.id = name;
    task.taskName = name;
    task.startDate = start;
    task.endDate = end;
    task.plannedProgressPercentage = 50;
    task.progressPercentage = progress;
    return task;
}

} // namespace

class TestProgressReportSheetRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The zone must be set before a local time is
    // built, and tzset makes the C library take up the changed TZ.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void shortRoleLabels_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words") << "Project Manager"
                                   << "PM";
        // Outer and repeated blanks do not count as words. The first letters of "contracts" and
        // "manager" are raised to CM and "lead" is dropped.
        QTest::newRow("three words take two") << "  contracts   manager lead "
                                              << "CM";
        QTest::newRow("one word") << "Director"
                                  << "D";
        // The fallback is the second argument the test passes, not a value taken from the title.
        QTest::newRow("blank falls back") << "  "
                                          << "PM";
    }
    void shortRoleLabels() {
        QFETCH(QString, title);
        QFETCH(QString, label);
        QCOMPARE(shortRoleLabel(title, QStringLiteral("PM")), label);
    }

    void contextTexts() {
        QCOMPARE(cleanProjectText(QStringLiteral("TBC")), QStringLiteral("Not set"));
        QCOMPARE(cleanProjectText(QStringLiteral(" Jo Bell ")), QStringLiteral("Jo Bell"));
        QCOMPARE(shortDate(std::nullopt), QStringLiteral("Not set"));
        Project project;
        // With no forecast, the proposed handover date is used. Once the forecast is set below it
        // wins, although the proposed 30 June is still there.
        project.proposedHandoverDate = rulesJune(30);
        QCOMPARE(shortDate(handoverDate(project)), QStringLiteral("30/06/26"));
        project.forecastHandoverDate = QDate(2026, 7, 14);
        QCOMPARE(shortDate(handoverDate(project)), QStringLiteral("14/07/26"));
    }

    void weekLabelWithoutAndBeforeStart() {
        ProgressReportPack pack;
        pack.reportStartDate = rulesJune(14);
        pack.reportEndDate = rulesJune(20);
        QCOMPARE(pack.projectWeekLabel(), QStringLiteral("Not set"));
        // The start of 22 June falls after the report's end of 20 June, so there is no week number
        // to give. Without a start date the label is "Not set" even though the report dates are
        // known.
        pack.projectStartDate = rulesJune(22);
        QCOMPARE(pack.projectWeekLabel(), QStringLiteral("Pre-start"));
    }

    void weatherNoteCountsDaysOfThePeriod() {
        QList<ProjectWeatherDay> rows;
        // 13 and 21 lie one day outside the period, 14 and 20 are its first and last days. Both
        // ends count, so 14, 16, 18 and 20 give 4.
        for (const int day : {13, 14, 16, 18, 20, 21}) {
            ProjectWeatherDay row;
            row.weatherDate = rulesJune(day).startOfDay();
            rows << row;
        }
        const ProgressReportPeriod period{rulesJune(14), rulesJune(20)};
        QCOMPARE(weatherEntriesThisPeriod(rows, period), 4);
        QVERIFY(weatherSourceNote(4, period.dayCount()).startsWith(QStringLiteral("4 of 7 report days")));
    }

    void riskListsInReportOrder() {
        // The RFIs are given out of order on purpose of the check: due on 12, 2 and 5 June, they
        // must come back with 2 June first, then 5 June. All three are before the period's end of
        // 20 June.
        const QList<ProjectActionItem> records{
            rulesRecord(QStringLiteral("RFI-3"), QStringLiteral("RFI"), rulesJune(12), rulesJune(15)),
            rulesRecord(QStringLiteral("RFI-1"), QStringLiteral("RFI"), rulesJune(2), rulesJune(1)),
            rulesRecord(QStringLiteral("RFI-2"), QStringLiteral("RFI"), rulesJune(5), rulesJune(15)),
            rulesRecord(QStringLiteral("ACT-1"), QStringLiteral("Action"), rulesJune(20), rulesJune(13)),
            rulesRecord(QStringLiteral("ACT-2"), QStringLiteral("Action"), rulesJune(19), rulesJune(14)),
        };
        const ProgressReportPeriod period{rulesJune(14), rulesJune(20)};
        const ProgressReportRiskLists lists = progressReportRiskLists(records, period);
        QCOMPARE(lists.pastDueRfis.size(), 3);
        QCOMPARE(lists.pastDueRfis.at(0).reference, std::optional<QString>(QStringLiteral("RFI-1")));
        QCOMPARE(lists.pastDueRfis.at(1).reference, std::optional<QString>(QStringLiteral("RFI-2")));
        // Due on the end date is not past due; raised on the start date is not carried forward.
        QCOMPARE(lists.pastDueActions.size(), 1);
        // ACT-1 was raised on 13 June, the day before the period starts, and so is carried
        // forward. ACT-2 was raised on 14 June and is not.
        QCOMPARE(lists.carriedForwardActions.size(), 1);
        QCOMPARE(lists.carriedForwardActions.first().reference, std::optional<QString>(QStringLiteral("ACT-1")));
        // Days overdue run from the due date to the period's end: 2 June to 20 June is 18.
        QCOMPARE(progressReportDaysOverdue(lists.pastDueRfis.first(), period.end), 18);
    }

    void reportFileParts_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("part");
        // A run of replaced characters gives one hyphen, so " - " does not become three, and each
        // slash becomes one.
        QTest::newRow("dated reference") << "PR - 21/06/2026"
                                         << "PR-21-06-2026";
        // Nothing usable is left once the hyphens at the ends are gone, so a fixed word keeps the
        // file name from being empty.
        QTest::newRow("symbols only") << " //  ** "
                                      << "report";
        QTest::newRow("kept characters") << "Rev_A.1-x"
                                         << "Rev_A.1-x";
    }
    void reportFileParts() {
        QFETCH(QString, reference);
        QFETCH(QString, part);
        QCOMPARE(reportFilePart(reference), part);
    }

    void draftDocumentRoundTrip() {
        ProgressReportChoices choices;
        // A blank status is stored as "Draft" and an empty author as the fallback name handed to
        // draftDocument. The client's name is stored trimmed.
        choices.issueStatus = QStringLiteral("  ");
        choices.preparedBy = QString();
        choices.clientName = QStringLiteral(" Harbour ");
        // The two flags get opposite values, so a mix-up between them on reading back would show.
        choices.includePhotos = false;
        choices.photoLogSuppliedSeparately = true;
        // Given in UTC so that the stored text is exact. The same clock time in London would be
        // written as 09:00 in June.
        const QDateTime saved(rulesJune(20), QTime(10, 0), Qt::UTC);
        const QJsonObject document = draftDocument(choices, QStringLiteral("Sam Reed"), rulesJune(14), saved);
        QCOMPARE(document.value(QStringLiteral("issueStatus")).toString(), QStringLiteral("Draft"));
        QCOMPARE(document.value(QStringLiteral("preparedBy")).toString(), QStringLiteral("Sam Reed"));
        QCOMPARE(document.value(QStringLiteral("savedAt")).toString(), QStringLiteral("2026-06-20T10:00:00.000Z"));
        // The document goes through its JSON text, as a stored draft would, rather than being
        // handed over as an object.
        const std::optional<SavedDraft> read = readSavedDraft(QString::fromUtf8(QJsonDocument(document).toJson()));
        QVERIFY(read);
        QCOMPARE(read->lastReportEndDate, std::optional<QDate>(rulesJune(14)));
        QCOMPARE(read->clientName, std::optional<QString>(QStringLiteral("Harbour")));
        ProgressReportChoices restored;
        applySavedFlags(*read, restored);
        QVERIFY(!restored.includePhotos);
        QVERIFY(restored.photoLogSuppliedSeparately);
        // Any ISO date or date-time names its calendar day.
        QCOMPARE(readSavedDraft(QStringLiteral(R"({"lastReportEndDate":"2026-06-14"})"))->lastReportEndDate,
                 std::optional<QDate>(rulesJune(14)));
        // An unreadable date empties that one field and the draft is still read. Blank text, by
        // contrast, gives no draft at all.
        QVERIFY(!readSavedDraft(QStringLiteral(R"({"lastReportEndDate":"soon"})"))->lastReportEndDate);
        QVERIFY(!readSavedDraft(QStringLiteral("   ")));
    }

    void fieldDefaults() {
        QCOMPARE(defaultProgressIssueStatus(QStringLiteral("Draft 1")), QStringLiteral("Draft"));
        QCOMPARE(defaultProgressIssueStatus(QStringLiteral(" ")), QStringLiteral("Draft"));
        QCOMPARE(defaultProgressIssueStatus(QStringLiteral("Rev B")), QStringLiteral("Rev B"));
        Project project;
        // "TBC" counts as no manager and a blank company as no company, so both are passed over
        // and the fixed name is used.
        project.projectManagerName = QStringLiteral("TBC");
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral(" ");
        QCOMPARE(defaultProgressPreparedBy(project, defaults), QStringLiteral("Pellorin"));
        // The date is found inside the line, with a one-digit month and a two-digit year. 31
        // February does not exist, so the line below gives no date rather than one moved into
        // March.
        QCOMPARE(healthSafetyLineDate(QStringLiteral("Visit 16/6/26 - 95%")), std::optional<QDate>(rulesJune(16)));
        QVERIFY(!healthSafetyLineDate(QStringLiteral("31/02/2026 - 90%")));
    }

    void draftSummaryPosition_data() {
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("position");
        QTest::newRow("behind") << 40 << "10% behind the planned position";
        QTest::newRow("ahead") << 55 << "5% ahead of the planned position";
        QTest::newRow("in line") << 50 << "in line with the planned position";
    }
    void draftSummaryPosition() {
        QFETCH(int, progress);
        QFETCH(QString, position);
        ProgressReportInputs inputs;
        inputs.project.projectStartDate = QDate(2026, 5, 1);
        // The task spans the whole period. At its end 9 of the 18 days from 11 to 29 June have
        // gone, half, which agrees with the planned 50.
        inputs.programmeTasks << rulesTask(QStringLiteral("Groundworks"), rulesJune(11), rulesJune(29), progress);
        ProgressReportChoices choices;
        choices.period = ProgressReportPeriod{rulesJune(14), rulesJune(20)};
        // No records, client name or reference are given, so the checks below also cover the
        // sentence for an empty risk list and the two default texts.
        const ProgressReportPack pack = buildProgressReportPack(inputs, choices, QString(), QDateTime());
        const QString summary = progressReportDraftSummary(pack);
        QVERIFY2(summary.contains(position), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("No open RFIs or actions have been pulled through for this issue.")));
        QCOMPARE(pack.clientName, QStringLiteral("Client"));
        QCOMPARE(pack.reportReference, QStringLiteral("Progress Report"));
    }
};

PELLORIN_TEST_MAIN(TestProgressReportSheetRules)
#include "test_progress_report_sheet_rules.moc"
