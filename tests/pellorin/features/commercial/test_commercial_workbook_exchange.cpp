// What the client workbook carries out and how its answers come back: the workbook input of one
// statement or the combined project, its round trip through the writer and the reader, and the
// matching, status and difference rules of the import.

#include "features/commercial/data/commercial_workbook_exchange.h"

#include "test_registry.h"

// Lets the response struct be a column in the data tables below. The macro has to stand outside
// any namespace and before the first use as a column, and the name is spelled out because the
// using directives come later.
Q_DECLARE_METATYPE(pellorin::commercial::CommercialXlsxClientResponse)

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::commercial::workbook_exchange;

namespace {

// Starts from a blank line so that a test sets just the fields it is about. An empty statement id
// means the line belongs to no statement.
CommercialLine wxLine(qint64 id, const QString &statement, const QString &item) {
    CommercialLine line = CommercialLine::blank(item);
    line.id = id;
    line.financialStatementId = statement;
    return line;
}

// Holds the awkward cases on purpose: id 1 is used by both a provisional sum and a variation, PS2
// names a statement that is not in the list, and Valuation 2 names none. Several tests count on
// these exact ids and on the order of the lists.
CommercialDocument wxDocument() {
    CommercialDocument document;
    document.vatRate = QStringLiteral("20");
    document.financialStatements = {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("Main works"), 1000},
                                    ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("Fit out"), 250}};
    document.provisionalSums = {wxLine(1, QStringLiteral("a"), QStringLiteral("PS1")),
                                wxLine(2, QStringLiteral("gone"), QStringLiteral("PS2"))};
    document.variations = {wxLine(3, QStringLiteral("b"), QStringLiteral("V1")),
                           wxLine(1, QStringLiteral("a"), QStringLiteral("V2"))};
    document.valuationEntries = {
        CommercialValuationEntry::blank(QStringLiteral("Valuation 1"), QStringLiteral("100"), QStringLiteral("b")),
        CommercialValuationEntry::blank(QStringLiteral("Valuation 2"), QStringLiteral("50"), QString())};
    return document;
}

// The client name is blank but not empty and the job number is padded, which exercises the
// fallback text and the trimming in the workbook header.
Project wxProject() {
    Project project;
    project.id = QStringLiteral("p-9");
    project.projectName = QStringLiteral("Quay");
    project.clientName = QStringLiteral("  ");
    project.jobNumber = QStringLiteral(" J-12 ");
    return project;
}

// The comment comes before the date in these parameters, while the struct takes the date first.
// Swapping them would still compile, as both are strings.
CommercialXlsxClientResponse wxResponse(const QString &id, const QString &section, const QString &status,
                                        const QString &comment = QString(), const QString &date = QString()) {
    return CommercialXlsxClientResponse{id, section, status, date, comment};
}

} // namespace

class TestCommercialWorkbookExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the time zone so that conversions from UTC to a local day give the same answer on each
    // machine. QTest runs this before the other slots, and tzset makes the C library read the
    // changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // The first three columns are what the line stores, the last two what the workbook shows.
    // Where the client has answered, that answer decides the approval; otherwise the line's own
    // status does.
    void workbookLine_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<QString>("respondedAt");
        QTest::addColumn<QString>("approval");
        QTest::addColumn<QString>("responseDate");
        QTest::newRow("agreed by the contractor") << "Agreed"
                                                  << ""
                                                  << ""
                                                  << "Approved"
                                                  << "";
        QTest::newRow("withdrawn") << "Withdrawn"
                                   << ""
                                   << ""
                                   << "Rejected"
                                   << "";
        // The client's request outranks the stored "Approved". The time is 23:30 UTC on 30 June,
        // which is 00:30 on 1 July in London's summer time, so the workbook shows the local day.
        QTest::newRow("client asks to clarify: line in client review") << "Approved"
                                                                       << "Needs clarification"
                                                                       << "2026-06-30T23:30:00.000Z"
                                                                       << "Pending"
                                                                       << "01/07/2026";
        QTest::newRow("breakdown asked") << "Pending"
                                         << "Breakdown requested"
                                         << ""
                                         << "Pending"
                                         << "";
        // A time that cannot be read leaves the date cell empty; the raw text is not passed on.
        QTest::newRow("disputed, unreadable time") << "Disputed"
                                                   << ""
                                                   << "last Tuesday"
                                                   << "Disputed"
                                                   << "";
        // A stored date without a time is valid too and keeps its day, 3 May, with no shift
        // between zones.
        QTest::newRow("imported date only") << "Pending"
                                            << "Approved"
                                            << "2026-05-03"
                                            << "Approved"
                                            << "03/05/2026";
    }
    void workbookLine() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(QString, respondedAt);
        QFETCH(QString, approval);
        QFETCH(QString, responseDate);
        CommercialLine line = wxLine(5, QString(), QStringLiteral("V5"));
        line.status = status;
        line.clientStatus = clientStatus;
        line.clientRespondedAt = respondedAt;
        // Quantities may be typed as a product: "2 x 3" comes out as 6. A rate that is no number
        // comes out as 0, and the comma in "1,000" is read as a thousands separator.
        line.quantity = QStringLiteral("2 x 3");
        line.rate = QStringLiteral("no rate yet");
        line.omit = QStringLiteral("10");
        line.add = QStringLiteral("1,000");
        line.clientComment = QStringLiteral(" as typed ");
        // Without a statement name the item stays bare, as "V5". The last check passes a padded
        // name and expects it trimmed and put in brackets before the item.
        const CommercialXlsxLine out = commercialXlsxLine(line, std::nullopt);
        QCOMPARE(out.clientApprovalStatus, approval);
        QCOMPARE(out.clientResponseDate, responseDate);
        QCOMPARE(out.id, QStringLiteral("5"));
        QCOMPARE(out.item, QStringLiteral("V5"));
        QCOMPARE(out.quantity, 6.0);
        QCOMPARE(out.rate, 0.0);
        // This also holds for the withdrawn row, which shows as "Rejected" yet keeps its amount.
        // The line status "Rejected" itself sets the movement to zero, as the next test shows.
        QCOMPARE(out.add, 1000.0);
        // The comment goes out exactly as typed, spaces included; trimming happens when answers
        // are compared, as the difference test shows.
        QCOMPARE(out.clientComments, QStringLiteral(" as typed "));
        QCOMPARE(commercialXlsxLine(line, QStringLiteral(" Fit out ")).item, QStringLiteral("[Fit out] V5"));
    }

    // A rejected line stays in the workbook, but its omission of 10 and addition of 90 both go out
    // as 0, so it does not move the totals.
    void rejectedLinesExportNoMovement() {
        CommercialLine line = wxLine(5, QString(), QStringLiteral("V5"));
        line.status = QStringLiteral("Rejected");
        line.omit = QStringLiteral("10");
        line.add = QStringLiteral("90");
        const CommercialXlsxLine out = commercialXlsxLine(line, std::nullopt);
        QCOMPARE(out.omit, 0.0);
        QCOMPARE(out.add, 0.0);
    }

    void combinedAndSingleInputs() {
        const CommercialDocument document = wxDocument();
        // The combined selection has no statement and sets the flag; the single one further down
        // does the reverse.
        const CommercialFinancialXlsxData combined =
            workbookData(CommercialExcelSelection{std::nullopt, true}, document, wxProject(), {}, QDate(2026, 7, 1));
        QCOMPARE(combined.projectId, QStringLiteral("p-9"));
        // The combined workbook carries this fixed id in place of a statement's id. It is also
        // what the import reads back to recognise such a workbook.
        QCOMPARE(combined.statementId, QStringLiteral("combined-project"));
        QCOMPARE(combined.statementName, QStringLiteral("Combined project"));
        // The contract sum is the total of the statements, 1000 + 250.
        QCOMPARE(combined.contractSum, 1250.0);
        QCOMPARE(combined.clientName, QStringLiteral("Not set"));
        QCOMPARE(combined.jobNumber, QStringLiteral("J-12"));
        QCOMPARE(combined.issueDate, QStringLiteral("01/07/2026"));
        QCOMPARE(combined.vatRate, 20.0);
        QCOMPARE(combined.provisionalSums.size(), 2);
        // In the combined workbook the statement's name goes before the item, since lines of
        // different statements share one sheet.
        QCOMPARE(combined.provisionalSums[0].item, QStringLiteral("[Main works] PS1"));
        QCOMPARE(combined.provisionalSums[1].item, QStringLiteral("PS2")); // its statement is gone
        QCOMPARE(combined.variations[0].item, QStringLiteral("[Fit out] V1"));
        QCOMPARE(combined.valuations[0].description, QStringLiteral("[Fit out] Valuation 1"));
        // A valuation without a statement is labelled as the project's. PS2 above differs: it
        // names a statement that no longer exists, and gets no prefix.
        QCOMPARE(combined.valuations[1].description, QStringLiteral("[Project] Valuation 2"));

        const CommercialFinancialXlsxData single = workbookData(
            CommercialExcelSelection{document.financialStatements[0], false}, document, wxProject(), {}, QDate());
        QCOMPARE(single.statementId, QStringLiteral("a"));
        QCOMPARE(single.statementName, QStringLiteral("Main works"));
        QCOMPARE(single.contractSum, 1000.0);
        // PS2 is left out because its statement "gone" is not "a". A single workbook takes the
        // lines whose statement id equals the chosen one, and they need no prefix.
        QCOMPARE(single.provisionalSums.size(), 1);
        QCOMPARE(single.provisionalSums[0].item, QStringLiteral("PS1"));
        QCOMPARE(single.variations.size(), 1);
        QCOMPARE(single.variations[0].item, QStringLiteral("V2"));
        // One valuation belongs to "b" and the other to no statement, so neither falls under "a".
        QVERIFY(single.valuations.isEmpty());
    }

    // Writes the workbook to bytes and parses them again, so the writer and the reader must agree
    // on where the ids are kept.
    void exportedWorkbookReadsBack() {
        const CommercialFinancialXlsxData data = workbookData(CommercialExcelSelection{std::nullopt, true},
                                                              wxDocument(), wxProject(), {}, QDate(2026, 7, 1));
        const CommercialFinancialXlsxImport back =
            parseCommercialFinancialStatementXlsx(buildCommercialFinancialStatementXlsx(data));
        QCOMPARE(back.projectId, QStringLiteral("p-9"));
        QCOMPARE(back.statementId, QStringLiteral("combined-project"));
        QStringList keys;
        for (const CommercialXlsxClientResponse &response : back.responses) {
            keys << responseKey(response);
        }
        // The order is the document's: provisional sums first, then variations as listed, with 3
        // before 1. The section in the key keeps the two lines with id 1 apart. The extra
        // parentheses stop the macro from splitting its arguments at the commas within the braces.
        QCOMPARE(keys, (QStringList{"provisional:1", "provisional:2", "variation:3", "variation:1"}));
    }

    // A client types freely into the status cell, so case and surrounding spaces are ignored. Text
    // that is not recognised falls back to "Pending".
    void importedStatus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("padded agreed") << " Agreed "
                                       << "Approved";
        QTest::newRow("withdrawn") << "withdrawn"
                                   << "Rejected";
        // Requests for clarification or a breakdown are recognised by a word inside a longer
        // sentence.
        QTest::newRow("a sentence about clarification") << "needs clarification please"
                                                        << "Needs clarification";
        QTest::newRow("breakdown") << "Send a breakdown"
                                   << "Breakdown requested";
        QTest::newRow("blank") << ""
                               << "Pending";
        QTest::newRow("other words") << "Noted"
                                     << "Pending";
        // An approval has to be the whole text. Searching for the word would turn "not approved"
        // into an approval.
        QTest::newRow("approved within a sentence is no approval") << "not approved"
                                                                   << "Pending";
    }
    void importedStatus() {
        QFETCH(QString, text);
        QFETCH(QString, status);
        QCOMPARE(normaliseImportedExcelStatus(text), status);
    }

    // A response finds its line by section and id. Older or edited rows are not assumed: a bare id
    // counts only when one line in the document has it.
    void lineLookup_data() {
        QTest::addColumn<CommercialXlsxClientResponse>("response");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("provisional");
        QTest::newRow("provisional key") << wxResponse("1", "provisional", "") << true << true;
        QTest::newRow("variation key") << wxResponse("1", "variation", "") << true << false;
        QTest::newRow("unique bare id") << wxResponse("3", "", "") << true << false;
        // Id 1 is both a sum and a variation, so without a section it matches neither and no
        // answer lands on the wrong line.
        QTest::newRow("bare id shared by a sum and a variation") << wxResponse("1", "", "") << false << false;
        QTest::newRow("id of no line") << wxResponse("8", "variation", "") << false << false;
        // A section that is given must fit. Id 3 would be found bare, yet it is not found as a
        // provisional sum, because it is a variation.
        QTest::newRow("wrong section") << wxResponse("3", "provisional", "") << false << false;
    }
    void lineLookup() {
        QFETCH(CommercialXlsxClientResponse, response);
        QFETCH(bool, found);
        QFETCH(bool, provisional);
        CommercialDocument view = wxDocument();
        // Leaves one sum with id 1 beside the variations 3 and 1, so that id 1 is shared and id 3
        // is unique.
        view.provisionalSums.removeLast();
        // The namespace is needed here: the slot of the same name would otherwise hide the
        // function.
        const QHash<QString, LineAddress> table = workbook_exchange::lineLookup(view);
        const auto hit = table.constFind(responseKey(response));
        QCOMPARE(hit != table.cend(), found);
        if (found) {
            QCOMPARE(hit->provisional, provisional);
            // The index counts within the list that the flag names, so it holds only for the
            // document the table was built from, and only while its lists stay unchanged.
            const CommercialLine &line = provisional ? view.provisionalSums[hit->index] : view.variations[hit->index];
            QCOMPARE(QString::number(line.id), response.lineId);
        }
    }

    // A response differs when its status, its trimmed comment or its calendar day does. The time
    // of day is left out of the comparison, since the workbook carries a date.
    void difference_data() {
        QTest::addColumn<CommercialXlsxClientResponse>("response");
        QTest::addColumn<QString>("respondedAt");
        QTest::addColumn<bool>("differs");
        // The line: approved, comment "Fine", answered on 3 May 2026 at 14:05.
        QTest::newRow("same answer, same day")
            << wxResponse("1", "variation", "Approved", " Fine ", "2026-05-03T00:00:00.000Z") << "2026-05-03T14:05:00"
            << false;
        // This response has no date, so the status alone makes the difference.
        QTest::newRow("other status") << wxResponse("1", "variation", "Disputed", "Fine") << "2026-05-03T14:05:00"
                                      << true;
        QTest::newRow("other comment") << wxResponse("1", "variation", "Approved", "Fine, thanks")
                                       << "2026-05-03T14:05:00" << true;
        // A workbook date that cannot be read is ignored, so the line counts as unchanged when
        // status and comment agree.
        QTest::newRow("unreadable workbook date")
            << wxResponse("1", "variation", "Approved", "Fine", "soon") << "2026-05-03T14:05:00" << false;
        // The other way round it does count: the workbook has a date that the line lacks, so
        // importing would add something.
        QTest::newRow("unreadable line time")
            << wxResponse("1", "variation", "Approved", "Fine", "2026-05-03T00:00:00.000Z") << "" << true;
        QTest::newRow("another calendar day")
            << wxResponse("1", "variation", "Approved", "Fine", "2026-05-04T00:00:00.000Z") << "2026-05-03T14:05:00"
            << true;
    }
    void difference() {
        QFETCH(CommercialXlsxClientResponse, response);
        QFETCH(QString, respondedAt);
        QFETCH(bool, differs);
        CommercialLine line = wxLine(1, QString(), QStringLiteral("V1"));
        line.clientStatus = QStringLiteral("Approved");
        line.clientComment = QStringLiteral("Fine");
        line.clientRespondedAt = respondedAt;
        QCOMPARE(responseDiffers(response, line), differs);
    }

    void storedDecisionTime_data() {
        QTest::addColumn<std::optional<QTime>>("time");
        QTest::addColumn<QString>("stored");
        QTest::newRow("date alone") << std::optional<QTime>() << "2026-05-03";
        // Seconds are dropped, so 14:05:37 is stored as 14:05:00. Without a time the value has no
        // "T" part at all, the date-only form that the workbook line test reads back.
        QTest::newRow("with a time") << std::optional<QTime>(QTime(14, 5, 37)) << "2026-05-03T14:05:00";
    }
    void storedDecisionTime() {
        QFETCH(std::optional<QTime>, time);
        QFETCH(QString, stored);
        // The outer parentheses keep the comma between the braces from being taken as a separator
        // of macro arguments.
        QCOMPARE((CommercialExcelImportTiming{QDate(2026, 5, 3), time}.storedValue()), stored);
    }
};

PELLORIN_TEST_MAIN(TestCommercialWorkbookExchange)
#include "test_commercial_workbook_exchange.moc"
