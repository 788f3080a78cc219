// The rules of a project's reports page: which tab a section asks for, which records the potential
// event register lists and how, which formal submissions a delay document holds, which variations a
// progress report prints and how the register record PDFs are logged.

#include "features/reports/data/report_record_exports.h"
#include "features/reports/domain/project_reports_rules.h"

#include "reports_test_types.h"
#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Checks the pure functions of project_reports_rules and report_record_exports on values built in
// memory, without a page, a container or a backend. Small builders give records with only the
// fields a rule needs, and a test sets the one it is about. Most tests are tables: the slot ending
// in _data fills the rows, and the slot of the same name runs once per row, fetching columns whose
// names and types must match those declared. The tests share no state, so their order does not
// matter.
ProjectActionItem registerRecord(const QString &title) {
    ProjectActionItem item;
    item.id = title;
    item.projectId = QStringLiteral("p-1");
    item.title = title;
    return item;
}

// The export tests read these values back: both ids are copied to the PDF entry, and the name
// opens the file name as "harbour-view-flats".
Project rulesProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    return project;
}

// The company name is what the exports give as issuedBy.
ProgrammeTitleDefaults rulesDefaults() {
    ProgrammeTitleDefaults defaults;
    defaults.companyName = QStringLiteral("Brick & Beam Ltd");
    return defaults;
}

// The reference is put in the title, where variationReferences finds it again to tell which list
// was chosen.
VariationLog variation(const QString &reference) {
    VariationLog log;
    log.title = reference;
    return log;
}

// Order is kept, so comparing the result checks the sequence as well as the members.
QStringList variationReferences(const QList<VariationLog> &logs) {
    QStringList references;
    for (const VariationLog &log : logs) {
        references << log.title;
    }
    return references;
}

class TestProjectReportsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabFromSection_data() {
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<int>("tab"); // -1: none
        // Case and outer blanks are ignored: " Progress-Report " is read as "progress-report" and
        // gives tab 0.
        QTest::newRow("progress report, case and blanks") << std::optional<QString>(" Progress-Report ") << 0;
        QTest::newRow("operations") << std::optional<QString>("operations") << 0;
        QTest::newRow("progress") << std::optional<QString>("PROGRESS") << 0;
        QTest::newRow("commercial") << std::optional<QString>("commercial") << 1;
        QTest::newRow("commercial reports") << std::optional<QString>("commercial-reports") << 1;
        QTest::newRow("unknown") << std::optional<QString>("evidence") << -1;
        // A blank section counts as no section, and like an unknown one it gives no tab instead of
        // a default.
        QTest::newRow("blank") << std::optional<QString>("  ") << -1;
        QTest::newRow("absent") << std::optional<QString>() << -1;
    }
    void tabFromSection() {
        QFETCH(std::optional<QString>, section);
        QFETCH(int, tab);
        const std::optional<ReportsTab> chosen = project_reports_rules::tabFromSection(section);
        // The tab is compared as a number, so these rows also fix the values of ReportsTab: 0 for
        // the progress side and 1 for the commercial one. Reordering the enumerators would fail
        // here.
        QCOMPARE(chosen ? int(*chosen) : -1, tab);
    }

    // The first column names the property that receives the value. It has to match a branch in
    // earlyWarningTest.
    void earlyWarningTest_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("listed");
        QTest::newRow("tag potential-contract-event") << "tag"
                                                      << "potential-contract-event" << true;
        // A reference starting with EW is enough by itself, with no early warning wording
        // elsewhere in the record.
        QTest::newRow("reference EW, no words") << "reference"
                                                << "EW-004" << true;
        // Neither the hyphen nor upper case is required.
        QTest::newRow("reference ew in lower case") << "reference"
                                                    << "ew4" << true;
        QTest::newRow("blank reference reads ACT") << "reference"
                                                   << "  " << false;
        QTest::newRow("unrelated reference") << "reference"
                                             << "RFI-2" << false;
        QTest::newRow("early warning in the title") << "title"
                                                    << "Early Warning: late steel" << true;
        QTest::newRow("early-warning category") << "category"
                                                << "early-warning" << true;
        QTest::newRow("early_warning source") << "source"
                                              << "EARLY_WARNING import" << true;
        QTest::newRow("potential event in details") << "details"
                                                    << "A potential event was raised" << true;
        QTest::newRow("potential-event tag") << "tag"
                                             << "Potential-Event" << true;
        // The match is on a part of the text, not on whole words: "crewns" contains "ewn", so the
        // record is listed.
        QTest::newRow("ewn inside a longer word") << "details"
                                                  << "see the crewns log" << true;
        // Having both words is not enough. They must stand together, joined by a blank, a hyphen
        // or an underscore in the rows that are listed.
        QTest::newRow("early and warning apart") << "title"
                                                 << "early sign, warning light" << false;
        QTest::newRow("nothing of the kind") << "title"
                                             << "Fix the gate" << false;
    }
    void earlyWarningTest() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, listed);
        // "Plain" fills the title and the id with neutral text, so the outcome hangs on the one
        // field set below.
        ProjectActionItem item = registerRecord(QStringLiteral("Plain"));
        if (field == QLatin1String("tag")) {
            // The value comes second, so the rule has to look past the first tag.
            item.tags = {QStringLiteral("site"), value};
        } else if (field == QLatin1String("reference")) {
            item.reference = value;
        } else if (field == QLatin1String("title")) {
            item.title = value;
        } else if (field == QLatin1String("category")) {
            item.category = value;
        } else if (field == QLatin1String("source")) {
            item.source = value;
        } else {
            // Names not matched above end up here, so a new field in the table needs a branch of
            // its own.
            item.details = value;
        }
        QCOMPARE(project_reports_rules::isEarlyWarningActionItem(item), listed);
    }

    void registerListsEarlyWarningsNewestFirst() {
        ProjectActionItem older = registerRecord(QStringLiteral("Early warning: scaffold"));
        older.createdAt = *Instant::parse(QStringLiteral("2026-03-02T09:00:00Z"));
        ProjectActionItem newest = registerRecord(QStringLiteral("Potential event: steel"));
        newest.createdAt = *Instant::parse(QStringLiteral("2026-03-09T09:00:00Z"));
        ProjectActionItem middle = registerRecord(QStringLiteral("Untitled"));
        // This one is listed through its reference, since "Untitled" says nothing of a warning.
        middle.reference = QStringLiteral("EW-2");
        middle.createdAt = *Instant::parse(QStringLiteral("2026-03-05T09:00:00Z"));
        ProjectActionItem other = registerRecord(QStringLiteral("Snag in hall"));
        // The newest of the four dates belongs to the record that is no early warning, so the
        // result shows filtering as well as sorting.
        other.createdAt = *Instant::parse(QStringLiteral("2026-03-10T09:00:00Z"));
        QStringList titles;
        for (const ProjectActionItem &item :
             project_reports_rules::earlyWarningRegister({older, other, newest, middle})) {
            titles << item.title;
        }
        QCOMPARE(titles, QStringList({"Potential event: steel", "Untitled", "Early warning: scaffold"}));
    }

    void clientText_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("company");
        QTest::addColumn<QString>("text");
        // Both parts are trimmed and a blank part counts as absent, so " Ann Lee " with company "
        // " gives "Ann Lee" without a separator.
        QTest::newRow("name alone") << std::optional<QString>(" Ann Lee ") << std::optional<QString>(" ") << "Ann Lee";
        QTest::newRow("company alone") << std::optional<QString>() << std::optional<QString>("Acme") << "Acme";
        QTest::newRow("both") << std::optional<QString>("Ann Lee") << std::optional<QString>("Acme")
                              << "Ann Lee / Acme";
        // With nothing to show the text is empty, whether a part is blank or missing.
        QTest::newRow("both blank") << std::optional<QString>("") << std::optional<QString>() << "";
    }
    void clientText() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, company);
        QFETCH(QString, text);
        ProjectActionItem item = registerRecord(QStringLiteral("Early warning"));
        item.ownerName = name;
        item.ownerCompany = company;
        QCOMPARE(project_reports_rules::earlyWarningClientText(item), text);
    }

    void formalSubmissions_data() {
        QTest::addColumn<std::optional<QString>>("document");
        QTest::addColumn<QStringList>("references");
        // Of four entries the number 4 is skipped, and the blank reference is read as
        // "Submission". NOT-2 stays ahead of NOT-1 because the stored order is kept, not sorted.
        QTest::newRow("events in stored order, non-objects skipped")
            << std::optional<QString>(
                   R"({"events": [{"reference": "NOT-2"}, 4, {"reference": " "}, {"reference": "NOT-1"}]})")
            << QStringList{"NOT-2", "Submission", "NOT-1"};
        QTest::newRow("events not a list")
            << std::optional<QString>(R"({"events": {"reference": "NOT-1"}})") << QStringList{};
        QTest::newRow("no events") << std::optional<QString>(R"({"notes": []})") << QStringList{};
        // Valid JSON whose top level is a list is treated like text that cannot be decoded: no
        // submissions and no error.
        QTest::newRow("not an object") << std::optional<QString>("[1]") << QStringList{};
        QTest::newRow("undecodable") << std::optional<QString>("{events") << QStringList{};
        QTest::newRow("blank") << std::optional<QString>(" ") << QStringList{};
        QTest::newRow("none") << std::optional<QString>() << QStringList{};
        // An object that fails to read is handled differently from an entry that is no object. The
        // number given for attachments makes the second event unreadable, and NOT-1 is lost with
        // it.
        QTest::newRow("an unreadable event voids the list")
            << std::optional<QString>(
                   R"({"events": [{"reference": "NOT-1"}, {"reference": "NOT-2", "attachments": 5}]})")
            << QStringList{};
    }
    void formalSubmissions() {
        QFETCH(std::optional<QString>, document);
        QFETCH(QStringList, references);
        QStringList read;
        for (const ProjectFormalSubmissionRecord &record :
             project_reports_rules::formalSubmissionsFromDelayState(document)) {
            read << record.reference;
        }
        QCOMPARE(read, references);
    }

    void variationSource_data() {
        QTest::addColumn<bool>("documentRead");
        QTest::addColumn<QStringList>("documentLines");
        QTest::addColumn<QStringList>("logs");
        QTest::addColumn<double>("summaryTotal");
        QTest::newRow("no document: the register's") << false << QStringList{} << QStringList{"V-R1", "V-R2"} << 10.0;
        // Logs and summary are chosen separately. A document that was read but has no lines leaves
        // the register's V-R1 and V-R2 in place, while the summary is already the document's, with
        // 20 and not 10.
        QTest::newRow("document without lines: register logs, document summary")
            << true << QStringList{} << QStringList{"V-R1", "V-R2"} << 20.0;
        QTest::newRow("document lines win") << true << QStringList{"V-D1"} << QStringList{"V-D1"} << 20.0;
    }
    void variationSource() {
        QFETCH(bool, documentRead);
        QFETCH(QStringList, documentLines);
        QFETCH(QStringList, logs);
        QFETCH(double, summaryTotal);
        // The starting sums of 10 and 20 serve as marks that tell which summary came back.
        VariationFinancialSummary registerSummary;
        registerSummary.startingContractSum = 10;
        VariationFinancialSummary documentSummary;
        documentSummary.startingContractSum = 20;
        QList<VariationLog> lines;
        for (const QString &line : documentLines) {
            lines << variation(line);
        }
        // The document's summary is passed only when a document was read, matching the flag beside
        // it.
        const project_reports_rules::ReportVariations chosen = project_reports_rules::chooseReportVariations(
            {variation("V-R1"), variation("V-R2")}, registerSummary, documentRead, lines,
            documentRead ? std::optional<VariationFinancialSummary>(documentSummary) : std::nullopt);
        QCOMPARE(variationReferences(chosen.logs), logs);
        // The summary is optional and is dereferenced on the next line, so its presence has to be
        // settled first.
        QVERIFY(chosen.summary);
        QCOMPARE(chosen.summary->startingContractSum, summaryTotal);
    }

    void potentialEventRecordLogged() {
        ProjectActionItem item = registerRecord(QStringLiteral("Late steel delivery"));
        // The blank and the slash show the two treatments of a reference: "EW 07/A" becomes
        // "ew-07-a" in the file name but stays as written in the reference and the title.
        item.reference = QStringLiteral("EW 07/A");
        // A blank client name still gives issuedTo a value: the expected result is an empty
        // string, not an absent one.
        item.ownerName = QStringLiteral("  ");
        // A record has a single date, so it fills both ends of the period. The time of day is
        // dropped, leaving 14 April twice.
        item.raisedAt = *Instant::parse(QStringLiteral("2026-04-14T10:30:00"));
        const PdfReportExport pdf = report_record_exports::potentialEventRecordExport(
            rulesProject(), item, rulesDefaults(), QByteArray("%PDF-1"));
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-ew-07-a-potential-event-record.pdf"));
        QCOMPARE(pdf.issuedTo, std::optional<QString>(QString()));
        QCOMPARE(pdf.reference, QStringLiteral("EW 07/A"));
        QCOMPARE(pdf.reportType, QStringLiteral("Potential Event Record"));
        QCOMPARE(pdf.title, QStringLiteral("EW 07/A - Late steel delivery"));
        QCOMPARE(pdf.issuedBy, std::optional<QString>(QStringLiteral("Brick & Beam Ltd")));
        QCOMPARE(pdf.projectId, QStringLiteral("p-1"));
        QCOMPARE(pdf.workspaceId, std::optional<QString>(QStringLiteral("w-1")));
        QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate(2026, 4, 14)));
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(QDate(2026, 4, 14)));
        QCOMPARE(pdf.bytes, QByteArray("%PDF-1"));
        // The builder gives no revision reference for a record issued this way.
        QVERIFY(!pdf.revisionReference);
    }

    // A missing date is filled from the other one. With only the notice of 8 May the period runs
    // from 8 May to 8 May, and with neither date both ends stay empty.
    void formalSubmissionPeriod_data() {
        QTest::addColumn<std::optional<QDate>>("eventDate");
        QTest::addColumn<std::optional<QDate>>("noticeDate");
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("end");
        const std::optional<QDate> event = QDate(2026, 5, 1);
        const std::optional<QDate> notice = QDate(2026, 5, 8);
        QTest::newRow("both") << event << notice << event << notice;
        QTest::newRow("notice only") << std::optional<QDate>() << notice << notice << notice;
        QTest::newRow("event only") << event << std::optional<QDate>() << event << event;
        QTest::newRow("neither") << std::optional<QDate>() << std::optional<QDate>() << std::optional<QDate>()
                                 << std::optional<QDate>();
    }
    void formalSubmissionPeriod() {
        QFETCH(std::optional<QDate>, eventDate);
        QFETCH(std::optional<QDate>, noticeDate);
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, end);
        // Only the two dates are set, since the period depends on nothing else here, and the PDF
        // bytes can be empty.
        ProjectFormalSubmissionRecord submission;
        submission.eventDate = eventDate;
        submission.noticeDate = noticeDate;
        const PdfReportExport pdf = report_record_exports::formalSubmissionRecordExport(rulesProject(), submission,
                                                                                        rulesDefaults(), QByteArray());
        QCOMPARE(pdf.periodStart, start);
        QCOMPARE(pdf.periodEnd, end);
    }

    // A submission read without a reference is logged under "Submission".
    void formalSubmissionWithoutReference() {
        // The record is made through fromJson because reading is what fills in the missing
        // reference. A record built field by field, as in formalSubmissionPeriod, does not pass
        // through that step.
        const ProjectFormalSubmissionRecord submission = ProjectFormalSubmissionRecord::fromJson(
            QJsonDocument::fromJson(R"({"title": "Extension of time claim", "letterRecipient": "Client PM"})")
                .object());
        const PdfReportExport pdf = report_record_exports::formalSubmissionRecordExport(rulesProject(), submission,
                                                                                        rulesDefaults(), QByteArray());
        QCOMPARE(pdf.reference, QStringLiteral("Submission"));
        // The fallback reference is used in the file name too, between the project's name and the
        // kind of record.
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-submission-formal-submission-record.pdf"));
        QCOMPARE(pdf.title, QStringLiteral("Submission - Extension of time claim"));
        // The recipient of the letter becomes the person the PDF is issued to.
        QCOMPARE(pdf.issuedTo, std::optional<QString>(QStringLiteral("Client PM")));
        QCOMPARE(pdf.reportType, QStringLiteral("Formal Submission Record"));
    }
};

} // namespace

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, so its generated code has to be compiled in the same unit.
PELLORIN_TEST_MAIN(TestProjectReportsRules)
#include "test_project_reports_rules.moc"
