// The figures derived from a commercial document: movements and section sums by line status,
// valuations, per-statement figures, client submissions, the CVR records chosen and their costs,
// the document's variation lines as register records, and the hand-over of an answered record.

#include "features/commercial/domain/commercial_action_handover.h"
#include "model/commercial/domain/commercial_line_status.h"
#include "model/commercial/domain/commercial_statement_summary.h"
#include "model/commercial/domain/commercial_variation_logs.h"

#include <QJsonArray>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// With no arguments the project has a contract sum of 100000 and neither a purchase order nor a
// letter of intent, which is the base most expectations below start from. Passing {} as the first
// argument leaves the contract sum unset rather than zero. Which of these values are set affects
// how many statements the summary builds: a contract sum alone gives one, an order plus a letter
// of intent gives two.
Project summaryProject(std::optional<double> contract = 100000, std::optional<double> po = {},
                       std::optional<double> loi = {}) {
    Project project;
    project.id = QStringLiteral("p-sum");
    project.projectName = QStringLiteral("Summary Yard");
    project.contractValue = contract;
    project.purchaseOrderValue = po;
    project.letterOfIntentValue = loi;
    return project;
}

// Builds a record with a single labour line. The committed cost doubles as a tag: the selection
// test reads it back to tell which records were chosen, so records within one row need distinct
// values. An empty updated text makes an undated record.
QJsonObject cvrRecord(const QString &statement, const QString &updated, bool closed, double committed = 0) {
    QJsonObject record{{"financial_statement_id", statement},
                       {"updated_at", updated},
                       {"lines", QJsonArray{QJsonObject{{"section", "labour"}, {"committed_cost", committed}}}}};
    // A record counts as closed through the presence of closed_at, so an open one must lack the
    // key altogether. The closing time repeats the update time, which leaves one date per record
    // to reason about.
    if (closed) {
        record.insert("closed_at", updated);
    }
    return record;
}

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row, so
// column names and types must match the QFETCH calls exactly. A failing QCOMPARE or QVERIFY
// returns from the slot at once, which is why sizes are compared before elements are indexed.
// Slots share no state; each builds its own project and document.
class TestCommercialSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The section sum takes the add value on its own, while the approved and pending movements are
    // net of omissions. In the last row 300 is added and 100 omitted, giving 300 in the sections
    // but 200 approved.
    void movementsFollowLineStatus_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<double>("sectionAdds");
        QTest::addColumn<double>("approved");
        QTest::addColumn<double>("pending");
        // The client's answer alone is enough for approval here, as the line has no status of its
        // own. The amount is text with a thousands separator and must still read as 1200.
        QTest::newRow("client agreed") << QJsonObject{{"client_status", "Agreed"}, {"add", "1,200"}} << 1200.0 << 1200.0
                                       << 0.0;
        // The client's answer is matched with its capital letter, unlike the line's own status,
        // which the next test reads in any case. A lower-case answer must not turn money into
        // approved movement, so the 1200 stays pending.
        QTest::newRow("client answer in lower case is pending")
            << QJsonObject{{"client_status", "agreed"}, {"add", "1,200"}} << 1200.0 << 0.0 << 1200.0;
        // Rejection takes the 500 out of the section sum as well, which sets it apart from
        // withdrawal in the next row.
        QTest::newRow("rejected counts nowhere")
            << QJsonObject{{"status", "Rejected"}, {"add", "500"}} << 0.0 << 0.0 << 0.0;
        // The net of 400 reaches neither movement, yet the add of 500 remains in the section sum.
        // A change that treats withdrawn like rejected would break this row.
        QTest::newRow("withdrawn counts in the sections only")
            << QJsonObject{{"status", "Withdrawn"}, {"add", "500"}, {"omit", "100"}} << 500.0 << 0.0 << 0.0;
        // An amount may be a small sum in text: 1,000 - 250 gives 750. Reading just the leading
        // number would give 1000, and dropping the operator would join the digits.
        QTest::newRow("disputed is pending, subtraction read soundly")
            << QJsonObject{{"status", "Disputed"}, {"add", "1,000 - 250"}} << 750.0 << 0.0 << 750.0;
        // Members are read in one walk over the row: keys the summary does not read, before,
        // between and after its own, in and beyond the basic plane, change nothing.
        QTest::newRow("other keys around the ones read") << QJsonObject{{"_first", 1},
                                                                        {"add", "300"},
                                                                        {"addendum", "900"},
                                                                        {"omit", "100"},
                                                                        {"statusx", "Rejected"},
                                                                        {"status", "Approved"},
                                                                        {QString::fromUtf16(u"\uFB01le"), "Rejected"},
                                                                        {QString::fromUtf16(u"\U0001F4B7"), "Rejected"},
                                                                        {"zz", 0}}
                                                         << 300.0 << 200.0 << 0.0;
    }
    void movementsFollowLineStatus() {
        QFETCH(QJsonObject, line);
        QFETCH(double, sectionAdds);
        QFETCH(double, approved);
        QFETCH(double, pending);
        // The provisional sums are deliberately a text instead of a list. The summary has to treat
        // that as no lines and still total the variations.
        const auto summary = CommercialStatementSummary::fromProjectAndJson(
            summaryProject(), QJsonObject{{"variations", QJsonArray{line}}, {"provisional_sums", "not a list"}});
        QCOMPARE(summary.variationAdds, sectionAdds);
        QCOMPARE(summary.approvedMovement, approved);
        QCOMPARE(summary.pendingMovement, pending);
        // The potential final account adds both movements to the contract sum, so the disputed row
        // gives 100000 + 0 + 750 = 100750. The withdrawn row stays at 100000 although its add is
        // in the sections.
        QCOMPARE(summary.potentialFinalAccount(), 100000 + approved + pending);
    }

    // The stored line statuses, read by exact words whatever their case and surrounding spaces; a
    // text that merely holds a status word counts as neither approved nor pending.
    void storedLineStatusWords_data() {
        QTest::addColumn<QString>("stored");
        // The status travels through the table as an int, and the test casts the parsed value the
        // same way before comparing.
        QTest::addColumn<int>("parsed");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("pending");
        // A recognised word need not count towards a movement: submitted, like the clarification
        // and breakdown requests below, has its own status but is neither approved nor pending.
        QTest::newRow("submitted") << "Submitted" << int(CommercialLineStatus::submitted) << false << false;
        QTest::newRow("pending") << "Pending" << int(CommercialLineStatus::pending) << false << true;
        QTest::newRow("client review") << "Client review" << int(CommercialLineStatus::clientReview) << false << true;
        QTest::newRow("approved") << "Approved" << int(CommercialLineStatus::approved) << true << false;
        // Part approval counts as approved with the line's full value; the test below expects the
        // whole 100 in the approved movement, not a share of it.
        QTest::newRow("part approved") << "Part approved" << int(CommercialLineStatus::partApproved) << true << false;
        QTest::newRow("agreed") << "Agreed" << int(CommercialLineStatus::agreed) << true << false;
        QTest::newRow("rejected") << "Rejected" << int(CommercialLineStatus::rejected) << false << false;
        QTest::newRow("disputed") << "Disputed" << int(CommercialLineStatus::disputed) << false << true;
        QTest::newRow("withdrawn") << "Withdrawn" << int(CommercialLineStatus::withdrawn) << false << false;
        QTest::newRow("clarification asked for")
            << "Needs clarification" << int(CommercialLineStatus::needsClarification) << false << false;
        QTest::newRow("breakdown asked for")
            << "breakdown requested" << int(CommercialLineStatus::breakdownRequested) << false << false;
        QTest::newRow("case and spaces") << " aPPROVED  " << int(CommercialLineStatus::approved) << true << false;
        // The whole text has to match. A search for the word approved inside it would wrongly move
        // the line's value into the approved total; the two rows that follow guard the same rule
        // for agreed and review.
        QTest::newRow("holds a word, is none")
            << "Approved with changes" << int(CommercialLineStatus::unknown) << false << false;
        QTest::newRow("not agreed is no agreement")
            << "Not agreed" << int(CommercialLineStatus::unknown) << false << false;
        QTest::newRow("in review is no client review")
            << "In review" << int(CommercialLineStatus::unknown) << false << false;
        QTest::newRow("empty") << "" << int(CommercialLineStatus::unknown) << false << false;
    }
    void storedLineStatusWords() {
        QFETCH(QString, stored);
        QFETCH(int, parsed);
        QFETCH(bool, approved);
        QFETCH(bool, pending);
        const CommercialLineStatus status = parseCommercialLineStatus(stored);
        QCOMPARE(int(status), parsed);
        QCOMPARE(countsAsApproved(status), approved);
        QCOMPARE(countsAsPending(status), pending);
        // The statement's totals read the same words the same way.
        const auto summary = CommercialStatementSummary::fromProjectAndJson(
            summaryProject(), QJsonObject{{"variations", QJsonArray{QJsonObject{{"status", stored}, {"add", "100"}}}}});
        // The line is worth 100, so the movement is either 100 or 0 and follows directly from the
        // two flags. This ties the parser's answer to the totals, and a second reading of the
        // words inside the summary could not drift from it unnoticed.
        QCOMPARE(summary.approvedMovement, approved ? 100.0 : 0.0);
        QCOMPARE(summary.pendingMovement, pending ? 100.0 : 0.0);
    }

    // Without a document the project still supplies the contract sum and one statement. Figures
    // that need document data stay empty instead of zero, because a forecast cost of 0 would show
    // the full contract sum as profit.
    void noDocument() {
        const auto summary = CommercialStatementSummary::fromProjectAndJson(summaryProject(250000), std::nullopt);
        QVERIFY(!summary.hasStatement);
        QCOMPARE(summary.contractSum, 250000.0);
        QCOMPARE(summary.currentValuation, std::nullopt);
        QCOMPARE(summary.cvrForecastCost, std::nullopt);
        QCOMPARE(summary.forecastProfit(), std::nullopt);
        QCOMPARE(summary.forecastMarginPercent(), std::nullopt);
        QCOMPARE(summary.statements.size(), 1);
    }

    void currentValuation_data() {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<std::optional<double>>("expected");
        // Entries outrank the stored net figure: 1000 + 500 gives 1500, the unreadable n/a adds
        // nothing, and the 9 is ignored.
        QTest::newRow("entries") << QJsonObject{{"valuation_invoice_entries",
                                                 QJsonArray{QJsonObject{{"value", "1,000"}},
                                                            QJsonObject{{"value", 500}},
                                                            QJsonObject{{"value", "n/a"}}}},
                                                {"current_valuation_net_invoiced", 9}}
                                 << std::optional<double>(1500);
        // The escape takes exactly four hex digits, so the text is a pound sign followed by
        // 12,000. Both the sign and the separator have to be skipped to reach 12000.
        QTest::newRow("net invoiced text")
            << QJsonObject{{"current_valuation_net_invoiced", QStringLiteral("\u00a312,000")}}
            << std::optional<double>(12000);
        // A key that is present but null counts as absent. Testing just for the key's presence
        // would stop here and lose the 800 held under the older key.
        QTest::newRow("legacy key when the new one is null")
            << QJsonObject{{"current_valuation_net_invoiced", QJsonValue::Null}, {"current_valuation", "800"}}
            << std::optional<double>(800);
        // No source at all yields an empty optional, which callers can tell apart from a valuation
        // of zero.
        QTest::newRow("neither") << QJsonObject{} << std::optional<double>();
    }
    void currentValuation() {
        QFETCH(QJsonObject, document);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(CommercialStatementSummary::fromProjectAndJson(summaryProject(), document).currentValuation, expected);
    }

    void linesWithoutAStatementBelongOnlyToASingleOne_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<QList<double>>("approvedPerStatement");
        QTest::addColumn<QList<double>>("invoicedPerStatement");
        // The lone statement takes the unassigned 200 and 30. It does not take the 100 and 10
        // marked main-works, since that is not its own id.
        QTest::newRow("one statement") << summaryProject(50000) << QList<double>{200} << QList<double>{30};
        // With two statements an unassigned line could belong to either, so it goes to neither.
        // The first one gets nothing; the second matches main-works and gets 100 and 10.
        QTest::newRow("two statements") << summaryProject({}, 80000, 20000) << QList<double>{0, 100}
                                        << QList<double>{0, 10};
    }
    void linesWithoutAStatementBelongOnlyToASingleOne() {
        QFETCH(Project, project);
        QFETCH(QList<double>, approvedPerStatement);
        QFETCH(QList<double>, invoicedPerStatement);
        // Variations name their statement in financial_statement_id and invoice entries in
        // work_package; both must lead to the same statement. The spaces around one main-works
        // check that ids are trimmed before matching.
        const QJsonObject document{
            {"variations",
             QJsonArray{
                 QJsonObject{{"status", "Approved"}, {"add", "200"}},
                 QJsonObject{{"status", "Approved"}, {"add", "100"}, {"financial_statement_id", " main-works "}}}},
            {"valuation_invoice_entries",
             QJsonArray{QJsonObject{{"value", 30}}, QJsonObject{{"value", 10}, {"work_package", "main-works"}}}}};
        const auto summary = CommercialStatementSummary::fromProjectAndJson(project, document);
        // The document's total does not depend on the assignment: 200 + 100 gives 300 for both
        // projects, even where the 200 appears under no statement. Summing the statements is
        // therefore no substitute for this figure.
        QCOMPARE(summary.approvedMovement, 300.0);
        QList<double> approved, invoiced;
        for (const auto &statement : summary.statements) {
            approved.append(statement.approvedMovement);
            invoiced.append(statement.netInvoiced);
        }
        QCOMPARE(approved, approvedPerStatement);
        QCOMPARE(invoiced, invoicedPerStatement);
    }

    // Two answers at 10:15:05 and 10:15:59 fall in the same minute and come from Ann, so they form
    // one submission across both lists, although one names her as responder and the other as
    // signature. The line whose response time is not a date is left out.
    void clientSubmissionsAreGroupedByMinuteAndResponder() {
        const QJsonObject document{
            {"provisional_sums", QJsonArray{QJsonObject{{"item", "PS1"},
                                                        {"client_status", "Approved"},
                                                        {"client_responder", "Ann"},
                                                        {"client_responded_at", "2026-05-01T10:15:05Z"}}}},
            {"variations",
             QJsonArray{QJsonObject{{"client_status", "Disputed"},
                                    {"client_signature", "Ann"},
                                    {"client_responded_at", "2026-05-01T10:15:59Z"}},
                        QJsonObject{{"description", " Extra door "}, {"client_responded_at", "2026-05-02T08:00:00Z"}},
                        QJsonObject{{"description", "never answered"}, {"client_responded_at", "soon"}}}}};
        const auto submissions =
            CommercialStatementSummary::fromProjectAndJson(summaryProject(), document).clientSubmissions;
        QCOMPARE(submissions.size(), 2);
        // The newer submission comes first, against the order of the lines in the document. Being
        // a single line, it takes its trimmed description as title; with no name and no answer it
        // falls back to Client and Submitted.
        QCOMPARE(submissions[0].title, QStringLiteral("Extra door"));
        QCOMPARE(submissions[0].responder, QStringLiteral("Client"));
        QCOMPARE(submissions[0].status, QStringLiteral("Submitted"));
        // A group of several lines gets a counted title instead of one line's text. Approved and
        // Disputed cannot both be shown as its status, so a neutral text stands for them.
        QCOMPARE(submissions[1].title, QStringLiteral("Commercial review (2 items)"));
        QCOMPARE(submissions[1].status, QStringLiteral("Client response"));
        QCOMPARE(submissions[1].responder, QStringLiteral("Ann"));
    }

    void theAuthoritativeCvrRecords_data() {
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<QList<double>>("chosenCommitted");
        // The open combined record replaces the records of the separate statements even though it
        // is a month older. Keeping them beside it would count the same costs twice.
        QTest::newRow("an open combined record wins")
            << QJsonArray{cvrRecord("main-works", "2026-05-01T00:00:00Z", false, 1),
                          cvrRecord("combined-project", "2026-04-01T00:00:00Z", false, 2),
                          cvrRecord("loi-works", "2026-05-01T00:00:00Z", false, 3)}
            << QList<double>{2};
        QTest::newRow("only closed combined records: the latest")
            << QJsonArray{cvrRecord("combined-project", "2026-04-01T00:00:00Z", true, 1),
                          cvrRecord("combined-project", "2026-05-01T00:00:00Z", true, 2)}
            << QList<double>{2};
        // Being open matters more than being recent: the open record of 2 April is chosen over the
        // one closed on 30 April.
        QTest::newRow("an open record before a later closed one")
            << QJsonArray{cvrRecord("main-works", "2026-04-30T00:00:00Z", true, 1),
                          cvrRecord("main-works", "2026-04-02T00:00:00Z", false, 2)}
            << QList<double>{2};
        // An empty id and an id of one space both mean no statement. Such records are not grouped
        // under a shared blank key, where one would push out the other, so both are kept in their
        // order.
        QTest::newRow("records without a statement each stand alone")
            << QJsonArray{cvrRecord("", "2026-04-30T00:00:00Z", false, 1), cvrRecord(" ", "", false, 2)}
            << QList<double>{1, 2};
        // The undated record comes first in the list and still loses. The two dated ones tie, and
        // the earlier in the list is kept, so the comparison must be strict about being later.
        QTest::newRow("undated records lose to dated ones")
            << QJsonArray{cvrRecord("main-works", "", false, 1),
                          cvrRecord("main-works", "2026-01-01T00:00:00Z", false, 2),
                          cvrRecord("main-works", "2026-01-01T00:00:00Z", false, 3)}
            << QList<double>{2};
    }
    void theAuthoritativeCvrRecords() {
        QFETCH(QJsonArray, records);
        QFETCH(QList<double>, chosenCommitted);
        QList<double> chosen;
        for (const QJsonObject &record :
             commercial::selectedAuthoritativeCvrRecords(QJsonObject{{"cvr_records", records}})) {
            chosen.append(record["lines"].toArray().first()["committed_cost"].toDouble());
        }
        QCOMPARE(chosen, chosenCommitted);
    }

    void cvrCostsBySection() {
        // A line's forecast is the greater of its committed cost and its actual, accrued and
        // still-to-come costs together. The first line has 1000 + 200 + 300 = 1500 against 2000
        // committed, giving 2000. As this record lists its sections, lines pointing to an unlisted
        // one are dropped, here 5000 and 70.
        const QJsonObject first{
            {"financial_statement_id", "main-works"},
            {"sections", QJsonArray{QJsonObject{{"id", "gw"}, {"name", "Groundworks"}}, QJsonObject{{"id", "labour"}}}},
            {"lines", QJsonArray{QJsonObject{{"custom_section_id", "gw"},
                                             {"actual_cost", 1000},
                                             {"accrued_cost", 200},
                                             {"forecast_to_complete", 300},
                                             {"committed_cost", 2000}},
                                 QJsonObject{{"section", "labour"},
                                             {"actual_cost_pence", 12345},
                                             {"actual_cost", 99},
                                             {"committed_cost", "1,000"}},
                                 QJsonObject{{"custom_section_id", "elsewhere"}, {"committed_cost", 5000}},
                                 // A second line of an unlisted section is left out too.
                                 QJsonObject{{"custom_section_id", "elsewhere"}, {"actual_cost", 70}}}}};
        // The section has another id but the same name apart from case and spaces, so it merges
        // with Groundworks and the first spelling stays. Its line gives 1000 + 500 = 1500, more
        // than the 1000 committed.
        const QJsonObject second{{"financial_statement_id", "loi-works"},
                                 {"updated_at", "2026-06-01T12:00:00Z"},
                                 {"sections", QJsonArray{QJsonObject{{"id", "g2"}, {"name", "  groundworks "}}}},
                                 {"lines", QJsonArray{QJsonObject{{"custom_section_id", "g2"},
                                                                  {"actual_cost", 1000},
                                                                  {"committed_cost", 1000},
                                                                  {"accrued_cost", 500}}}}};
        const auto summary = CommercialStatementSummary::fromProjectAndJson(
            summaryProject(10000), QJsonObject{{"cvr_records", QJsonArray{first, second}}});
        QCOMPARE(summary.cvrSections.size(), 2);
        QCOMPARE(summary.cvrSections[0].name, QStringLiteral("Groundworks"));
        // Taking the greater figure per line gives 2000 + 1500 = 3500. Comparing after summing
        // would give 3000 against 3000 and hide the difference. The remaining cost is the forecast
        // less the actual cost, 3500 - 2000 = 1500.
        QCOMPARE(summary.cvrSections[0].forecastCost, 3500.0);
        QCOMPARE(summary.cvrSections[0].remainingCost, 1500.0);
        QCOMPARE(summary.cvrSections[1].name, QStringLiteral("Labour"));
        // The amount in pence wins over the 99 beside it: 12345 pence is 123.45.
        QCOMPARE(summary.cvrSections[1].actualCost, 123.45);
        // Groundworks at 3500 and labour at its committed 1000 make 4500. Against a contract sum
        // of 10000 that leaves a profit of 5500, or 55 percent.
        QCOMPARE(summary.cvrForecastCost, std::optional<double>(4500));
        QCOMPARE(summary.cvrUpdatedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)));
        QCOMPARE(summary.forecastProfit(), std::optional<double>(5500));
        // Checked first because reading an empty optional is undefined; a missing margin then
        // fails the test here instead.
        QVERIFY(summary.forecastMarginPercent());
        QCOMPARE(*summary.forecastMarginPercent(), 55.0);
    }

    // Without a listed name, a line's own section names it even when a custom id keys it; lines of one
    // custom id can so land in different sections, and a section keeps the key of its first line.
    void cvrLinesWithoutANamedSectionLandByTheirSection() {
        // This record has no list of sections, so no line is dropped as unlisted. A line with
        // neither id nor section goes to Other costs under an empty key.
        const QJsonObject record{
            {"lines",
             QJsonArray{QJsonObject{{"custom_section_id", "x"}, {"section", "labour"}, {"committed_cost", 100}},
                        QJsonObject{{"custom_section_id", "x"}, {"section", "plant"}, {"committed_cost", 50}},
                        QJsonObject{{"section", " labour "}, {"committed_cost", "10"}}, QJsonObject{{"actual_cost", 7}},
                        QJsonObject{{"custom_section_id", "x"}, {"section", "labour"}, {"actual_cost", 1}}}}};
        const auto sections = commercial::cvrSectionSummaries({record});
        QCOMPARE(sections.size(), 3);
        const QList<std::pair<QString, QString>> keysAndNames{{"x", "Labour"}, {"x", "Plant"}, {"", "Other costs"}};
        // Labour collects three lines, 100 + 10 + 1 = 111. The last one has just an actual cost of
        // 1, which counts in full because the greater figure is taken per line; over the summed
        // section it would be 110.
        const QList<double> forecasts{111, 50, 7};
        for (qsizetype i = 0; i < sections.size(); ++i) {
            QCOMPARE(sections[i].key, keysAndNames[i].first);
            QCOMPARE(sections[i].name, keysAndNames[i].second);
            QCOMPARE(sections[i].forecastCost, forecasts[i]);
        }
        QCOMPARE(sections[0].actualCost, 1.0);
    }

    // Lines without a value, whether missing or 0.00, make no register record, so six variations
    // give four records in document order. The provisional sum makes none either, but it still
    // counts in the revised contract sum checked further down.
    void variationLinesAsRegisterRecords() {
        const QJsonObject document{
            {"variations",
             QJsonArray{
                 QJsonObject{{"item", "3"}}, QJsonObject{{"item", "4"}, {"add", "0.00"}},
                 QJsonObject{{"item", "5"}, {"bq_ref", " B-1 "}, {"status", "Part approved"}, {"add", "2 x 100"}},
                 QJsonObject{{"description", "Door"},
                             {"status", "Pending"},
                             {"client_status", "Approved"},
                             {"client_comment", "Fine"},
                             {"comments", "Priced"},
                             {"add", "300"},
                             {"eot_requested", "2"},
                             {"client_responded_at", "2026-05-01T09:00:00Z"}},
                 QJsonObject{{"description", "Gate"}, {"status", "Rejected"}, {"add", "50"}},
                 QJsonObject{
                     {"description", "Fence"}, {"omit", "20"}, {"client_responded_at", "2026-05-03T09:00:00Z"}}}},
            {"provisional_sums", QJsonArray{QJsonObject{{"status", "Approved"}, {"omit", "1000"}}}}};
        const auto logs = commercialVariationLogs(summaryProject(), document);
        QCOMPARE(logs.size(), 4);
        // With no description the title is built from the item number. The add text 2 x 100 is
        // worked out to 200, and part approval takes it in full.
        QCOMPARE(logs[0].title, QStringLiteral("Variation 5"));
        QCOMPARE(logs[0].sourceReference, QStringLiteral("B-1"));
        QCOMPARE(logs[0].approvalStatus, VariationApprovalStatus::partApproved);
        QCOMPARE(logs[0].approvedAddValue, 200.0);
        // The client's Approved overrides the line's own Pending. The time of the answer then
        // serves both as approval date and as date of receipt, and the client's comment is kept as
        // evidence as well as being appended to the line's comments.
        QCOMPARE(logs[1].approvalStatus, VariationApprovalStatus::approved);
        QCOMPARE(logs[1].approvalDate, logs[1].approvalReceivedAt);
        QCOMPARE(logs[1].approvalDate->toUTC(), QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(logs[1].comments, QStringLiteral("Priced\nClient: Fine"));
        QCOMPARE(logs[1].approvalEvidenceNote, QStringLiteral("Fine"));
        QCOMPARE(logs[2].approvalStatus, VariationApprovalStatus::rejected);
        QCOMPARE(logs[2].submittedAddValue, 50.0);
        QCOMPARE(logs[3].approvalMethod, QStringLiteral("Financial Statement"));
        // A response time by itself is no approval: this line carries no status, so it has no
        // approval date although the client did respond.
        QCOMPARE(logs[3].approvalDate, std::nullopt);
        QCOMPARE(logs[3].approvedBy, QStringLiteral("Client"));

        const auto summary = commercialVariationFinancialSummary(summaryProject(), document);
        QVERIFY(summary);
        // Submitted adds include the rejected line, 200 + 300 + 50 = 550, while approved adds
        // leave it out, 200 + 300 = 500. The pending net is the fence's omission of 20, hence
        // negative.
        QCOMPARE(summary->submittedAddTotal, 550.0);
        QCOMPARE(summary->approvedAddTotal, 500.0);
        QCOMPARE(summary->pendingNetTotal, -20.0);
        QCOMPARE(summary->eotClaimedTotal, 2.0);
        // The approved provisional omission of 1000 enters here without being a register record:
        // 100000 + 500 - 1000 = 99500. Summing the register alone would give 100500.
        QCOMPARE(summary->revisedContractSum, 100000.0 + 500 - 1000);
        QCOMPARE(commercialVariationFinancialSummary(summaryProject(), std::nullopt), std::nullopt);
    }

    void handOverOfAnAnsweredRecord_data() {
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expectedClient");
        QTest::addColumn<QString>("expectedLine");
        // An answer from the client takes precedence even when it is the weaker one, so a Pending
        // answer keeps an Approved status from being handed over.
        QTest::newRow("client answer wins") << "Pending"
                                            << "Approved"
                                            << "Pending"
                                            << "Pending";
        // A blank answer counts as none and the record's own status is used. Agreed is handed over
        // as Approved, with its spaces trimmed.
        QTest::newRow("blank answer, agreed status") << " "
                                                     << "  Agreed "
                                                     << "Approved"
                                                     << "Approved";
        // The two results may differ: the client's side keeps the request with its capital
        // restored, while the line goes to Client review.
        QTest::newRow("breakdown asked for") << "breakdown requested"
                                             << "Open"
                                             << "Breakdown requested"
                                             << "Client review";
        QTest::newRow("open record") << ""
                                     << "Open"
                                     << "Pending"
                                     << "Pending";
        // Text that merely contains Approved falls back to Pending, so a conditional answer is not
        // handed over as an approval.
        QTest::newRow("only whole texts") << "Approved with changes"
                                          << ""
                                          << "Pending"
                                          << "Pending";
    }
    void handOverOfAnAnsweredRecord() {
        QFETCH(QString, clientStatus);
        QFETCH(QString, status);
        QFETCH(QString, expectedClient);
        QFETCH(QString, expectedLine);
        ProjectActionItem item;
        item.clientStatus = clientStatus;
        item.status = status;
        item.clientComment = QStringLiteral("  ok  ");
        const auto handover = CommercialActionHandover::fromAction(item);
        QCOMPARE(handover.clientStatus, expectedClient);
        QCOMPARE(handover.lineStatus, expectedLine);
        QCOMPARE(handover.clientComment, QStringLiteral("ok"));
        // No response time was set on the item, so the text must be empty rather than some
        // formatted default date.
        QVERIFY(handover.clientRespondedAt.isEmpty());
    }

    void handOverTimesAreUtc() {
        ProjectActionItem item;
        // London is one hour ahead of UTC in July, so 10:15 local time has to come out as 09:15
        // UTC. A winter date would have no offset and could not reveal a missing conversion.
        item.clientRespondedAt = Instant::fromDateTime(
            QDateTime(QDate(2026, 7, 1), QTime(10, 15), QTimeZone(QByteArrayLiteral("Europe/London"))));
        QCborMap entry;
        entry.insert(QStringLiteral("role"), QStringLiteral("client"));
        item.clientJournal = {entry};
        const auto handover = CommercialActionHandover::fromAction(item);
        // Comparing the start and the closing Z separately leaves the format free to carry
        // fractions of a second.
        QVERIFY2(handover.clientRespondedAt.startsWith("2026-07-01T09:15:00"), qPrintable(handover.clientRespondedAt));
        QVERIFY(handover.clientRespondedAt.endsWith('Z'));
        // The journal entry goes in as a CBOR map and comes out as a JSON object. The outer
        // parentheses are needed because the preprocessor would split the macro's arguments at
        // commas within braces.
        QCOMPARE(handover.journal, (QList<QJsonObject>{QJsonObject{{"role", "client"}}}));
    }
};

} // namespace

// A class with Q_OBJECT defined in a source file needs its generated moc code included after it in
// the same file; without that the meta-object, through which Qt Test finds the slots, would be
// missing at link time.
PELLORIN_TEST_MAIN(TestCommercialSummary)
#include "test_commercial_summary.moc"
