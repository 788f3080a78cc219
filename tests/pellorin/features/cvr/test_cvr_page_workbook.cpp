// The CVR workbook of the period on screen: what it is made from for a live and a closed period,
// and the header's "Excel" on a rendered page: stored first, named, saved where the user says and
// reported only once a file was written.

#include "cvr_page_host.h"

#include "async/wait_for.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_workbook_download.h"

#include "test_registry.h"

#include <QFile>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// The two tests that open a page seed and open the project under this id; the first also uses it
// as the key when it reads the stored document back from the remote.
const QString workbookProject = QStringLiteral("p-workbook");

// Its snapshot figures differ on purpose from the live ones in periodInputs: 50000 against 0 for
// the agreed value, 40 against 25 for progress, and "Main at close" against "MAIN". A value taken
// from the wrong source therefore shows up as a mismatch.
CvrRecord closedWorkbookRecord(bool withLabour) {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main"));
    record.periodEnding = QDate(2026, 3, 31);
    // Closed a day after the period ends. The expected messages and file names carry 31 March, the
    // period ending, so they would expose a name built from the closing date.
    record.closedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
    record.snapshotStatementName = QStringLiteral("Main at close");
    record.snapshotCurrentAgreedValue = 50000;
    // Snapshot progress is keyed by line id, so a test that expects the 40 must give its line the
    // id "l1".
    record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l1"), 40);
    if (withLabour) {
        // The project id serves as a marker here: periodInputs reads it back from the workbook
        // data to tell the model stored at close from the page's own.
        record.snapshotLabourModel = ProjectLabourModel::blank(QStringLiteral("stored-at-close")).toJson();
    }
    return record;
}

} // namespace

class TestCvrPageWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Client and job number trimmed, "Not set" when missing or blank.
    void titleTexts_data() {
        // The values in a row must have exactly the column's type, and a bare literal is streamed
        // as a QString, so the optionals below are wrapped explicitly.
        QTest::addColumn<std::optional<QString>>("client");
        QTest::addColumn<std::optional<QString>>("job");
        QTest::addColumn<QString>("clientText");
        QTest::addColumn<QString>("jobText");
        QTest::newRow("missing") << std::optional<QString>() << std::optional<QString>() << "Not set"
                                 << "Not set";
        QTest::newRow("blank") << std::optional<QString>("  ") << std::optional<QString>("") << "Not set"
                               << "Not set";
        QTest::newRow("trimmed") << std::optional<QString>(" Harbour Estates ") << std::optional<QString>("HV-204 ")
                                 << "Harbour Estates"
                                 << "HV-204";
    }
    void titleTexts() {
        QFETCH(std::optional<QString>, client);
        QFETCH(std::optional<QString>, job);
        QFETCH(QString, clientText);
        QFETCH(QString, jobText);
        CvrWorkbookSources sources;
        sources.record = CvrRecord::blank(QStringLiteral("main"));
        sources.project.projectName = QStringLiteral("Quay");
        sources.project.clientName = client;
        sources.project.jobNumber = job;
        // A fixed clock makes the generated text predictable. 5 March separates day from month
        // ("05/03/2026") and 14:07 shows the 24-hour form.
        sources.now = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
        const CvrXlsxData data = cvrWorkbookInputs(sources);
        QCOMPARE(data.clientName, clientText);
        QCOMPARE(data.jobNumber, jobText);
        QCOMPARE(data.generatedAt, QStringLiteral("05/03/2026 14:07"));
        // The sources carry no company name, so the built-in title default is expected; comparing
        // with the default itself keeps the test valid if its text changes.
        QCOMPARE(data.companyName, ProgrammeTitleDefaults::builtIn().companyName);
    }

    // A live period takes the page's labour model and live figures; a closed one its snapshot and
    // the labour model stored at close, or the page's when none was stored.
    void periodInputs_data() {
        QTest::addColumn<int>("period"); // 0 live, 1 closed with labour, 2 closed without
        QTest::addColumn<QString>("labourModel");
        QTest::addColumn<QString>("statementName");
        // Figures for this column and the next are written as 0.0 or 25.0, because Qt Test refuses
        // an int streamed into a double column.
        QTest::addColumn<double>("agreedValue");
        QTest::addColumn<double>("progress");
        QTest::newRow("live") << 0 << "page"
                              << "MAIN" << 0.0 << 25.0;
        QTest::newRow("closed with its labour model") << 1 << "stored-at-close"
                                                      << "Main at close" << 50000.0 << 40.0;
        QTest::newRow("closed without one") << 2 << "page"
                                            << "Main at close" << 50000.0 << 40.0;
    }
    void periodInputs() {
        QFETCH(int, period);
        QFETCH(QString, labourModel);
        QFETCH(QString, statementName);
        QFETCH(double, agreedValue);
        QFETCH(double, progress);
        CvrWorkbookSources sources;
        // Only period 1 stores a labour model at close. Period 2 is just as closed but has none,
        // which is the case that falls back to the page's.
        sources.record = period == 0 ? CvrRecord::blank(QStringLiteral("main")) : closedWorkbookRecord(period == 1);
        CvrCostLine line;
        // This id ties the line to the snapshot progress and to the approved variation below; the
        // description repeats the trade of the programme task, whose actual of 25 is the progress
        // expected for the live period.
        line.id = QStringLiteral("l1");
        line.section = CvrSection::subcontractors;
        line.description = QStringLiteral("Groundworks");
        sources.record.lines.append(line);
        // The document names the statement "MAIN" for all three rows, so a closed period that
        // answers "Main at close" must have used its snapshot.
        sources.document = StoredCommercialDocument::ofJson(
            QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "MAIN"}}}}});
        sources.programmeStateJson =
            QStringLiteral(R"({"tasks":[{"trade":"Groundworks","actual":25,"type":"task",)"
                           R"("startDate":"2026-03-02T00:00:00.000","endDate":"2026-03-11T00:00:00.000"}]})");
        sources.labourModel = ProjectLabourModel::blank(QStringLiteral("page"));
        CvrApprovedVariationSource variation;
        variation.amount = 300;
        sources.approvedVariationsByLine.insert(QStringLiteral("l1"), {variation});
        const CvrXlsxData data = cvrWorkbookInputs(sources);
        QCOMPARE(data.labourModel.projectId, labourModel);
        QCOMPARE(data.statementName, statementName);
        QCOMPARE(data.position.currentAgreedValue, agreedValue);
        QCOMPARE(data.progressByLineId.value(QStringLiteral("l1")), progress);
        // The same variation is on offer in each row: the live period lists it, while a closed one
        // must leave out what was approved outside its snapshot.
        QCOMPARE(data.approvedVariationsByLineId.value(QStringLiteral("l1")).size(), period == 0 ? 1 : 0);
    }

    // "Excel" stores the live period's edits first, proposes the file name and reports the download
    // only when a file was written: a dismissed panel says nothing, a failed write says why.
    void excelOffersTheWorkbook_data() {
        QTest::addColumn<int>("outcome"); // 0 written, 1 dismissed, 2 cannot be written
        QTest::newRow("written") << 0;
        QTest::newRow("panel dismissed") << 1;
        QTest::newRow("write fails") << 2;
    }
    void excelOffersTheWorkbook() {
        QFETCH(int, outcome);
        CvrPageHost host;
        Project &project = host.addProject(workbookProject, QStringLiteral("Main Street / Phase 2"));
        project.clientName = QStringLiteral("Harbour Estates");
        CvrRecord live = CvrRecord::blank(cvrCombinedStatementId);
        live.periodEnding = QDate(2025, 3, 31);
        CvrCostLine line;
        line.section = CvrSection::preliminaries;
        line.description = QStringLiteral("Welfare");
        live.lines.append(line);
        host.seed(workbookProject, {live}, {QStringLiteral("main"), QStringLiteral("loi")});
        QVERIFY(host.open(workbookProject));
        async::waitForTask(host.state().selectStatement(cvrCombinedStatementId));
        QCOMPARE(host.state().record()->financialStatementId, cvrCombinedStatementId);
        const QString path = host.dir.filePath(QStringLiteral("chosen.xlsx"));
        // The failing case points into a folder "gone" that the test never creates, so the file
        // cannot be opened for writing there. An empty optional stands for a dismissed panel.
        host.savePath = outcome == 0   ? std::optional<QString>(path)
                        : outcome == 1 ? std::nullopt
                                       : std::optional<QString>(host.dir.filePath(QStringLiteral("gone/x.xlsx")));
        // An edit not yet stored.
        host.state().renameLine(host.state().record()->lines.first().id, QStringLiteral("Welfare cabins"));
        // Without a pending edit the later check of the stored description would prove nothing
        // about saving before the export.
        QVERIFY(!host.state().isSaved());
        auto *excel = host.control(QStringLiteral("cvrExcel"));
        QVERIFY(excel && excel->isEnabled());
        excel->click();
        // The click only starts the work, so the result is polled while events run. The name joins
        // project, statement, period ending and state; " / " in "Main Street / Phase 2" shrinks to
        // a single hyphen.
        QTRY_COMPARE(host.panelsShown,
                     QStringList{QStringLiteral("main-street-phase-2-combined-project-2025-03-31-live-cvr.xlsx")});
        // Read from the remote document, not from the page state, and with no further wait: the
        // renamed line must be stored by the time the panel has been shown.
        const CvrRecord stored = CvrRecord::fromJson(
            host.remote->document(workbookProject).value(QStringLiteral("cvr_records")).toArray().first().toObject());
        QCOMPARE(stored.lines.first().description, QStringLiteral("Welfare cabins"));
        if (outcome == 0) {
            QTRY_COMPARE(host.messages, QStringList{QStringLiteral("Live CVR Excel downloaded.")});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // An xlsx workbook is a zip archive, and those begin with the letters PK; this tells a
            // real workbook from an empty or text file.
            QVERIFY(file.read(2) == "PK");
        } else if (outcome == 1) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(100);
            QCOMPARE(host.messages, QStringList());
        } else {
            QTRY_COMPARE(host.messages.size(), 1);
            // The prefix is fixed and something must follow it; the wording of the reason itself
            // is left open.
            QVERIFY2(host.messages.first().startsWith(QStringLiteral("CVR Excel could not be created. ")) &&
                         host.messages.first().size() > QStringLiteral("CVR Excel could not be created. ").size(),
                     qPrintable(host.messages.first()));
        }
        QVERIFY(!QFile::exists(host.dir.filePath(QStringLiteral("gone/x.xlsx"))));
    }

    // A closed period is exported as it was frozen, without a save.
    void aClosedPeriodIsExportedAsFrozen() {
        CvrPageHost host;
        host.addProject(workbookProject, QStringLiteral("Quay"));
        CvrRecord live = CvrRecord::blank(QStringLiteral("main"));
        live.periodEnding = QDate(2026, 4, 30);
        host.seed(workbookProject, {closedWorkbookRecord(true), live});
        QVERIFY(host.open(workbookProject));
        const QList<CvrRecord> periods = host.state().periodRecordsForSelectedStatement();
        QCOMPARE(periods.size(), 2);
        // The closed record was seeded first yet is expected last in the list. The check that
        // follows fails if the order differs and the live period was selected instead.
        async::waitForTask(host.state().selectPeriod(cvrPeriodKey(periods.last())));
        QVERIFY(host.state().record()->isClosed());
        // Counted after opening and selecting, so that writes made by those steps are not held
        // against the export.
        const int writes = host.remote->writes;
        host.savePath = host.dir.filePath(QStringLiteral("closed.xlsx"));
        host.control(QStringLiteral("cvrExcel"))->click();
        QTRY_COMPARE(host.messages, QStringList{QStringLiteral("Closed 31 Mar 2026 CVR Excel downloaded.")});
        // The statement part comes from the name frozen in the snapshot, "Main at close".
        QCOMPARE(host.panelsShown, QStringList{QStringLiteral("quay-main-at-close-2026-03-31-closed-cvr.xlsx")});
        QCOMPARE(host.remote->writes, writes);
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it for its meta-object to be defined.
PELLORIN_TEST_MAIN(TestCvrPageWorkbook)
#include "test_cvr_page_workbook.moc"
