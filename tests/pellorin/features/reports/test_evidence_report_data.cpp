// What the Project Evidence Report reads from a project's data: the evidence of the commercial
// document's variation lines, its commercial review links with their live lines and summaries, the
// delay days put down to each party, the weather window and which records are snags.

#include "features/reports/domain/evidence_report_data.h"

#include "reports_test_types.h"
#include "test_registry.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>

// The snags table passes this type through QTest::addColumn and QFETCH, which work on Qt
// metatypes. The macro has to stand outside the namespaces because it specialises a Qt template at
// global scope.
Q_DECLARE_METATYPE(std::optional<QCborMap>)

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The readers under test take the stored document as text, so the fixtures are built as JSON
// objects and serialised here.
QString documentText(const QJsonObject &document) {
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// Puts the list under the "variations" key, the one the variation reader looks for at the top
// level of the document.
QString variationsText(const QJsonArray &variations) { return documentText({{"variations", variations}}); }

// Deltas are whole days and a negative one means the work was brought forward. Leaving out the
// trade gives a null string, so responsibility then has only the reason to go by.
ProgrammeMovement movement(qint64 startDelta, qint64 finishDelta, const QString &reason, const QString &trade = {}) {
    ProgrammeMovement moved;
    moved.startDeltaDays = startDelta;
    moved.finishDeltaDays = finishDelta;
    moved.reason = reason;
    moved.trade = trade;
    return moved;
}

// Sets only the free-text impact and the party. The number of days is not a field here: it has to
// be read out of the impact text, as delayLogImpactDays does.
DelayLog delayLog(const QString &impact, const QString &party) {
    DelayLog log;
    log.impact = impact;
    log.responsibleParty = party;
    return log;
}

// The id is the ISO date without the time, so a table can name a day as "2026-03-06" even when its
// weather was taken at 23:30.
ProjectWeatherDay weatherOn(const QDate &date, const QTime &time = QTime(0, 0)) {
    ProjectWeatherDay day;
    day.id = date.toString(Qt::ISODate);
    day.weatherDate = QDateTime(date, time);
    return day;
}

// Keeps the order of the list, so comparing the ids checks sorting as well as filtering.
QStringList weatherIds(const QList<ProjectWeatherDay> &days) {
    QStringList ids;
    for (const ProjectWeatherDay &day : days) {
        ids << day.id;
    }
    return ids;
}

// The snag-list tag is set on each record built here, so when isSnagItem answers false the list
// type is the reason and not a missing tag. The metadata follows an ordinary comment in the
// journal, which means it must be found by its type and not by its position. Without metadata the
// journal stays empty.
ProjectActionItem snagRecord(const QString &source, const std::optional<QCborMap> &meta) {
    ProjectActionItem record;
    record.source = source;
    record.tags = QStringList{QStringLiteral("snag-list")};
    if (meta) {
        record.clientJournal << QCborMap{{QStringLiteral("type"), QStringLiteral("comment")}} << *meta;
    }
    return record;
}

// Each slot builds its own input and shares no state, so the slots can run alone or in any order.
// A slot with a partner named with _data runs once for each row of that table, and QFETCH picks up
// the columns by name and type, which must therefore match addColumn. A failed QCOMPARE or QVERIFY
// returns from the slot, so size checks come before the indexing that relies on them.
class TestEvidenceReportData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the small text helpers on their edge cases, above all what each gives when there is
    // nothing to print: dateTime and join give a dash, joinText gives an empty string.
    void textRules() {
        // A date alone is local midnight and prints without a time; a time prints with it.
        QCOMPARE(evidence_report_data::dateTime(evidence_report_data::commercialDate(QJsonValue("2026-03-04"))),
                 QStringLiteral("04.03.2026"));
        const QDateTime afternoon(QDate(2026, 3, 4), QTime(14, 5));
        QCOMPARE(evidence_report_data::dateTime(afternoon), QStringLiteral("04.03.2026 14:05"));
        QCOMPARE(evidence_report_data::dateTime(std::nullopt), QStringLiteral("-"));
        // Text that is not a date and a JSON null both give no value at all, not an invalid
        // QDateTime, which is what lets dateTime print its dash.
        QCOMPARE(evidence_report_data::commercialDate(QJsonValue("next week")), std::nullopt);
        QCOMPARE(evidence_report_data::commercialDate(QJsonValue()), std::nullopt);
        // Parts are trimmed first and then dropped when empty: " a " becomes "a", the missing part
        // and the single space vanish, and "b" follows on a new line.
        QCOMPARE(
            evidence_report_data::join({QStringLiteral(" a "), std::nullopt, QStringLiteral(" "), QStringLiteral("b")}),
            QStringLiteral("a\nb"));
        QCOMPARE(evidence_report_data::join({std::nullopt, QStringLiteral("  ")}), QStringLiteral("-"));
        QCOMPARE(evidence_report_data::joinText({QStringLiteral("Acme"), std::nullopt, QStringLiteral(" Client ")}),
                 QStringLiteral("Acme / Client"));
        // Unlike join, the one-line form leaves an empty string when no part remains, so a dash
        // never ends up inside a label.
        QCOMPARE(evidence_report_data::joinText({std::nullopt}), QString());
        // Duplicates are judged after trimming, so " b " and "b" are one entry. The result "b"
        // then "a" shows that the first-met order is kept and nothing is sorted.
        QCOMPARE(
            evidence_report_data::evidenceList({QStringLiteral(" b "), QStringLiteral("a"), QStringLiteral("b"), {}}),
            QStringLiteral("b\na"));
    }

    // The label is a name with its date in brackets. The name comes from file_name, then name,
    // then the fixed text "Uploaded evidence"; the date comes from uploaded_at, then created_at,
    // and the brackets are left out when there is none.
    void attachmentLabels() {
        // A null falls through to the next key, but a blank string counts as set: the fourth file
        // has a file_name of two spaces, so its name is not consulted and it ends up as "Uploaded
        // evidence". The fifth entry is not an object and is skipped, so five entries give four
        // labels.
        const QJsonArray files{
            QJsonObject{{"file_name", "Breakdown.pdf"}, {"name", "ignored"}, {"uploaded_at", "2026-02-01T09:30:00"}},
            QJsonObject{{"file_name", QJsonValue::Null}, {"name", "Quote.xlsx"}, {"created_at", "2026-02-02"}},
            QJsonObject{{"uploaded_at", QJsonValue::Null}, {"created_at", "2026-02-03T10:00:00"}},
            QJsonObject{{"file_name", "  "}, {"name", "not used when file_name is set"}},
            QJsonValue("not a file"),
        };
        QCOMPARE(
            evidence_report_data::attachmentLabels(files),
            (QStringList{QStringLiteral("Breakdown.pdf (01.02.2026 09:30)"), QStringLiteral("Quote.xlsx (02.02.2026)"),
                         QStringLiteral("Uploaded evidence (03.02.2026 10:00)"), QStringLiteral("Uploaded evidence")}));
        // A lone file object is not a list of files and gives no labels, even though its key would
        // be valid inside an array.
        QVERIFY(evidence_report_data::attachmentLabels(QJsonObject{{"file_name", "x"}}).isEmpty());
    }

    // Checks which variation lines are kept, how a line's reference is chosen and how its
    // attachments, photos and journal become three blocks of text.
    void variationEvidence() {
        // The same upload goes into both breakdown lists below to exercise the removal of
        // duplicates.
        const QJsonObject upload{{"file_name", "Sketch.pdf"}, {"uploaded_at", "2026-02-01"}};
        // Four entries go in and two come out: VAR-3 has a description but no evidence, and the
        // number 5 is not an object. A bq_ref wins over reference, and a null bq_ref falls back to
        // it.
        const QJsonArray variations{
            QJsonObject{{"bq_ref", "VO-1"},
                        {"reference", "ignored"},
                        {"description", " Extra lintel "},
                        {"breakdown_attachments", QJsonArray{upload}},
                        {"external_breakdown_attachments", QJsonArray{upload}},
                        {"approval_evidence_attachments", QJsonArray{QJsonObject{{"name", "Approval.eml"}}}},
                        {"photo_urls", QJsonArray{"data:image/jpeg;base64,AAAA", " site/photo-1.jpg ", ""}},
                        {"communication_journal",
                         QJsonArray{QJsonObject{{"role", "Client"}, {"status", "Approved"}, {"comment", " Fine "}},
                                    QJsonObject{{"role", "Contractor"}, {"comment", "  "}},
                                    QJsonObject{{"role", "Contractor"}, {"comment", "Sent"}}}}},
            QJsonObject{{"bq_ref", QJsonValue::Null},
                        {"reference", "VAR-2"},
                        {"photo_urls", QJsonArray{"data:image/png;base64,BBBB"}}},
            QJsonObject{{"reference", "VAR-3"}, {"description", "No evidence at all"}},
            QJsonValue(5),
        };
        const QList<AdjudicationVariationEvidence> evidence =
            evidence_report_data::variationEvidenceFromJson(variationsText(variations));
        QCOMPARE(evidence.size(), 2);
        QCOMPARE(evidence[0].reference, QStringLiteral("VO-1"));
        QCOMPARE(evidence[0].description, QStringLiteral("Extra lintel"));
        // The same file with the same date under both breakdown lists is listed once.
        QCOMPARE(evidence[0].breakdownEvidence, QStringLiteral("Sketch.pdf (01.02.2026)"));
        QCOMPARE(evidence[0].approvalEvidence, QStringLiteral("Approval.eml"));
        // Photos come before the journal. Embedded image data is replaced by a fixed phrase so
        // that base64 does not reach the report, a stored path is trimmed and printed, and the
        // empty entry is dropped. In the journal a role alone is not enough: the Contractor entry
        // with a blank comment and no status leaves no line.
        QCOMPARE(evidence[0].otherEvidence, QStringLiteral("Embedded photo evidence\n"
                                                           "Photo / evidence reference: site/photo-1.jpg\n"
                                                           "Client\nApproved\nFine\n"
                                                           "Contractor\nSent"));
        QCOMPARE(evidence[1].reference, QStringLiteral("VAR-2"));
        // An embedded photo by itself is enough evidence to keep a line.
        QCOMPARE(evidence[1].otherEvidence, QStringLiteral("Embedded photo evidence"));
        QVERIFY(evidence[1].breakdownEvidence.isEmpty());
    }

    // Input that holds no usable document must give empty lists and not an error, whether the text
    // is missing, blank, malformed or of the wrong shape.
    void unreadableDocumentsGiveNothing_data() {
        // The column is optional because a project without a document and one with blank text are
        // separate cases.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  "));
        QTest::newRow("not json") << std::optional<QString>(QStringLiteral("{variations"));
        QTest::newRow("a list") << std::optional<QString>(QStringLiteral("[]"));
        // This row is valid JSON with an object at the top, so it gets past the parsing and tests
        // the check on the type of each list.
        QTest::newRow("lists of the wrong kind")
            << std::optional<QString>(QStringLiteral(R"({"variations": {}, "financial_issue_log": "x"})"));
    }
    // Both readers take the same text, so each row runs through the two of them.
    void unreadableDocumentsGiveNothing() {
        QFETCH(std::optional<QString>, text);
        QVERIFY(evidence_report_data::variationEvidenceFromJson(text).isEmpty());
        QVERIFY(evidence_report_data::commercialIssueLogFromJson(text).isEmpty());
    }

    // Follows review links from the stored document to the printed summaries. Each captured item
    // is looked up by line_id among the live provisional sums and variations, which supply the
    // current statuses and comments.
    void commercialIssueLog() {
        const QJsonObject document{
            {"provisional_sums",
             QJsonArray{QJsonObject{{"id", 7}, {"status", "Draft"}, {"client_comment", "from the sum"}},
                        QJsonObject{{"id", 0}, {"status", "Never matched"}}}},
            {"variations", QJsonArray{QJsonObject{{"id", "7"},
                                                  {"status", " Submitted "},
                                                  {"client_status", "Approved"},
                                                  {"client_responded_at", "2026-04-02T11:15:00"},
                                                  {"client_comment", " Agreed "},
                                                  {"comments", "Priced"},
                                                  {"contractor_updated_at", "2026-04-01"}}}},
            {"financial_issue_log",
             QJsonArray{QJsonObject{{"link_label", "April review"},
                                    {"issued_at", "2026-04-01T09:00:00"},
                                    {"issued_by", "QS"},
                                    {"items", QJsonArray{QJsonObject{{"line_id", 7},
                                                                     {"section", "Variations"},
                                                                     {"item", "V7"},
                                                                     {"description", "Extra lintel"},
                                                                     {"requested_by", "Architect"},
                                                                     {"bq_ref", "B12"},
                                                                     {"omit", ""},
                                                                     {"add", "1,200.00"},
                                                                     {"status", "Pending"}},
                                                         QJsonObject{{"line_id", 99},
                                                                     {"item", "Unmatched"},
                                                                     {"status", "Captured"},
                                                                     {"client_status", "Rejected"},
                                                                     {"client_responded_at", "2026-04-03"},
                                                                     {"contractor_comment", " Chased "}},
                                                         QJsonObject{{"line_id", 0}, {"item", "Zero"}}}}},
                        QJsonObject{{"issued_at", "not a date"}, {"items", "not a list"}},
                        QJsonObject{{"link_label", " "}, {"issued_at", "2026-03-01"}}}},
        };
        // The document passes through text so that the reader's own parsing is covered as well.
        const QList<AdjudicationCommercialIssueEntry> log =
            evidence_report_data::commercialIssueLogFromJson(documentText(document));
        // The link whose items are not a list is kept with no items, so all three links appear.
        QCOMPARE(log.size(), 3);
        // The undated link first, then by issue time.
        QCOMPARE(log[0].issuedAt, std::nullopt);
        // A link without a label, issuer or recipient gets these defaults, so the history table
        // has no empty cells for them.
        QCOMPARE(log[0].linkLabel, QStringLiteral("Commercial review link"));
        QCOMPARE(log[0].issuedBy, QStringLiteral("Contractor"));
        QCOMPARE(log[0].issuedTo, QStringLiteral("Client"));
        QVERIFY(log[0].items.isEmpty());
        // With no items the summaries collapse to a dash.
        QCOMPARE(log[0].itemSummary(), QStringLiteral("-"));
        QCOMPARE(log[0].clientResponseSummary(), QStringLiteral("-"));
        // An issue date without a time is read as local midnight.
        QCOMPARE(log[1].issuedAt, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        const AdjudicationCommercialIssueEntry &april = log[2];
        QCOMPARE(april.linkLabel, QStringLiteral("April review"));
        QCOMPARE(april.issuedBy, QStringLiteral("QS"));
        QCOMPARE(april.items.size(), 3);

        // The variation line replaces the provisional sum of the same id.
        const AdjudicationCommercialIssueItem &matched = april.items[0];
        // The status captured when the link was issued stays apart from the live one: "Pending" is
        // from the item, while "Submitted" is from variation 7 and has been trimmed.
        QCOMPARE(matched.capturedStatus, QStringLiteral("Pending"));
        QCOMPARE(matched.contractorStatus, QStringLiteral("Submitted"));
        QCOMPARE(matched.clientStatus, QStringLiteral("Approved"));
        QCOMPARE(matched.clientComment, QStringLiteral("Agreed"));
        // The live line has no journal, so its comments text is used, dated by
        // contractor_updated_at.
        QCOMPARE(matched.contractorSummary, QStringLiteral("Contractor comment: Priced\nLogged: 01.04.2026"));
        QCOMPARE(matched.requestSummary, QStringLiteral("Architect\nB/Q B12"));

        // An unmatched item keeps what was captured and has no client comment; id 0 matches nothing.
        const AdjudicationCommercialIssueItem &unmatched = april.items[1];
        QCOMPARE(unmatched.contractorStatus, QStringLiteral("Captured"));
        QCOMPARE(unmatched.clientStatus, QStringLiteral("Rejected"));
        QCOMPARE(unmatched.clientRespondedAt, QDateTime(QDate(2026, 4, 3), QTime(0, 0)));
        QCOMPARE(unmatched.clientComment, QString());
        // The captured contractor comment is printed trimmed but without the "Contractor comment:"
        // prefix that a live line's comment gets.
        QCOMPARE(unmatched.contractorSummary, QStringLiteral("Chased"));
        const AdjudicationCommercialIssueItem &zero = april.items[2];
        // Had id 0 matched, this would read "Never matched". With neither a live line nor a
        // captured status, both sides default to Pending.
        QCOMPARE(zero.contractorStatus, QStringLiteral("Pending"));
        QCOMPARE(zero.clientStatus, QStringLiteral("Pending"));
        QCOMPARE(zero.requestSummary, QStringLiteral("-"));

        // Items are separated by a blank line. The heading joins section and item, a missing
        // description prints as a dash, but an empty request summary takes no line. "Omit" and
        // "Add" are printed even without an amount.
        QCOMPARE(april.itemSummary(), QStringLiteral("Variations V7\nExtra lintel\nArchitect\nB/Q B12\nOmit\nAdd "
                                                     "1,200.00\nCaptured status: Pending\n\n"
                                                     "Unmatched\n-\nOmit\nAdd\nCaptured status: Captured\n\n"
                                                     "Zero\n-\nOmit\nAdd\nCaptured status: Pending"));
        // Here absent parts are dropped, not dashed: "Unmatched" has no comment line, and "Zero"
        // has neither a response date nor a comment.
        QCOMPARE(april.clientResponseSummary(),
                 QStringLiteral("Variations V7\nClient status: Approved\nResponded: 02.04.2026 11:15\nClient comment: "
                                "Agreed\n\n"
                                "Unmatched\nClient status: Rejected\nResponded: 03.04.2026\n\n"
                                "Zero\nClient status: Pending"));
        // The contractor summary is placed under the status, and an item with nothing to say, such
        // as "Zero", ends after its status line.
        QCOMPARE(april.contractorResponseSummary(),
                 QStringLiteral("Variations V7\nContractor status: Submitted\nContractor comment: Priced\nLogged: "
                                "01.04.2026\n\n"
                                "Unmatched\nContractor status: Captured\nChased\n\n"
                                "Zero\nContractor status: Pending"));
    }

    // Covers the order of preference: contractor entries in the journal first, then the line's own
    // comments, then a dash.
    void contractorSummary_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("expected");
        // Roles match whatever their case or surrounding spaces, so " Contractor " counts and
        // "client" does not. Sorting compares the raw created_at strings: "2026-05-01" comes
        // before "2026-05-02T08:00:00", and "unreadable" comes last because digits sort before
        // letters. That last entry has no comment and no readable date, which leaves the dash.
        QTest::newRow("journal sorted by its time text")
            << QJsonObject{{"comments", "not used"},
                           {"communication_journal",
                            QJsonArray{
                                QJsonObject{{"role", " Contractor "},
                                            {"comment", "Second"},
                                            {"created_at", "2026-05-02T08:00:00"}},
                                QJsonObject{{"role", "client"}, {"comment", "Not the contractor's"}},
                                QJsonObject{{"role", "contractor"}, {"comment", "First"}, {"created_at", "2026-05-01"}},
                                QJsonObject{{"role", "contractor"}, {"created_at", "unreadable"}}}}}
            << QStringLiteral("Contractor comment: First\nLogged: 01.05.2026\n"
                              "Contractor comment: Second\nLogged: 02.05.2026 08:00\n-");
        // A journal that holds only client entries is treated like no journal for this purpose.
        QTest::newRow("no contractor entries: the line's comments")
            << QJsonObject{{"comments", " Quoted "},
                           {"contractor_updated_at", "2026-05-03T10:20:00"},
                           {"communication_journal", QJsonArray{QJsonObject{{"role", "client"}, {"comment", "x"}}}}}
            << QStringLiteral("Contractor comment: Quoted\nLogged: 03.05.2026 10:20");
        // A date that cannot be read adds no "Logged" line, and without a comment nothing is left
        // to print.
        QTest::newRow("nothing") << QJsonObject{{"contractor_updated_at", "soon"}} << QStringLiteral("-");
    }
    void contractorSummary() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, expected);
        QCOMPARE(evidence_report_data::commercialContractorSummary(line), expected);
    }

    // The words in the reason are tried first, in a fixed order and ignoring case. The trade is
    // used only when none of them is found.
    void movementResponsibility_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("party");
        // The reason names both the client and the supplier, so this row fixes which of the two is
        // tested first.
        QTest::newRow("client before supplier") << "Client changed the supplier"
                                                << ""
                                                << "Client";
        QTest::newRow("architect") << "Awaiting ARCHITECT details"
                                   << ""
                                   << "Client design team";
        QTest::newRow("design team") << "design team late"
                                     << ""
                                     << "Client design team";
        // A trade is present, but a recognised word in the reason outranks it.
        QTest::newRow("contractor") << "Contractor resourcing"
                                    << "Joinery"
                                    << "Contractor";
        QTest::newRow("delivery") << "Late delivery of steel"
                                  << ""
                                  << "Supplier / delivery";
        // "Weather" names no party, so the trade is used, trimmed.
        QTest::newRow("trade") << "Weather"
                               << " Roofing "
                               << "Roofing";
        QTest::newRow("nothing") << ""
                                 << " "
                                 << "Unallocated";
    }
    // The movement is a fixed one-day finish slip, so rows differ only in their reason and trade.
    void movementResponsibility() {
        QFETCH(QString, reason);
        QFETCH(QString, trade);
        QFETCH(QString, party);
        QCOMPARE(evidence_report_data::movementResponsibility(movement(0, 1, reason, trade)), party);
    }

    // Reads a count of days out of free text. The number must be followed by a day unit that is a
    // whole word.
    void delayLogImpactDays_data() {
        QTest::addColumn<QString>("impact");
        // Optional, so that text without a count of days can be told apart from a count of zero.
        QTest::addColumn<std::optional<qint64>>("days");
        QTest::newRow("about 10 days") << "about 10 days" << std::optional<qint64>(10);
        QTest::newRow("10d") << "10d" << std::optional<qint64>(10);
        QTest::newRow("one day, any case") << "1 DAY lost" << std::optional<qint64>(1);
        // Weeks are not converted: this gives no value, not 14.
        QTest::newRow("weeks only") << "2 weeks" << std::optional<qint64>();
        // A word that merely begins with d is not the unit.
        QTest::newRow("drawings") << "10 drawings outstanding" << std::optional<qint64>();
        // The search does not stop at the first number. "3 deliveries" fails the unit test and the
        // scan moves on to "4 days".
        QTest::newRow("deliveries then days") << "3 deliveries late, 4 days lost" << std::optional<qint64>(4);
        // "dayworks" begins with a whole unit, so this row checks the end of the word as well as
        // its start.
        QTest::newRow("dayworks") << "5 dayworks sheets" << std::optional<qint64>();
    }
    void delayLogImpactDays() {
        QFETCH(QString, impact);
        QFETCH(std::optional<qint64>, days);
        QCOMPARE(evidence_report_data::delayLogImpactDays(impact), days);
    }

    // Adds up days from three sources: claimed records, delay logs and programme movements.
    // Parties that end up with no days get no entry.
    void delayDaysByParty() {
        // The company is blank and the name missing, so the party is made of the owner type and
        // risk allocation joined with " / ". The slash already inside the type stays as it is.
        ProjectActionItem claimed;
        claimed.ownerCompany = QStringLiteral(" ");
        claimed.ownerName = std::nullopt;
        claimed.ownerType = QStringLiteral("TBC / under review");
        claimed.riskAllocation = QStringLiteral("Client");
        claimed.delayDaysClaimed = 4;
        // A claim of zero days must not add an "Unallocated" entry or change its total.
        ProjectActionItem unclaimed;
        unclaimed.delayDaysClaimed = 0;
        // The finish slip counts, or the start slip when the finish did not move. "Client" gets 3
        // + 2 = 5; counting the -2 would give 3. The unmoved Roofing task must not appear at all.
        const QList<ProgrammeMovement> movements{
            movement(0, 5, QStringLiteral("Late steel delivery")), // finish moved
            movement(3, 0, QStringLiteral("Client instruction")),  // only the start moved
            movement(-2, -2, QStringLiteral("Client brought it forward")),
            movement(0, 0, QStringLiteral("Unmoved"), QStringLiteral("Roofing")),
            movement(0, 2, QStringLiteral("Client variation")),
        };
        // The blank party becomes "Unallocated" with 10 days. Neither Architect log yields a count
        // of days, so no Architect entry is expected.
        const QList<DelayLog> logs{delayLog(QStringLiteral("about 10 days"), QStringLiteral(" ")),
                                   delayLog(QStringLiteral("10 drawings"), QStringLiteral("Architect")),
                                   delayLog(QStringLiteral("2 weeks"), QStringLiteral("Architect")),
                                   delayLog(QStringLiteral("3d"), QStringLiteral("client"))};
        const QList<PartyDelayDays> totals =
            evidence_report_data::delayDaysByParty({claimed, unclaimed}, logs, movements);
        // Largest first; "Client" and "client" are two parties; equal totals keep the order first met.
        QCOMPARE(totals, (QList<PartyDelayDays>{{QStringLiteral("Unallocated"), 10},
                                                {QStringLiteral("Supplier / delivery"), 5},
                                                {QStringLiteral("Client"), 5},
                                                {QStringLiteral("TBC / under review / Client"), 4},
                                                {QStringLiteral("client"), 3}}));
        QVERIFY(evidence_report_data::delayDaysByParty({}, {}, {}).isEmpty());
    }

    // Each row gives the project dates and the ids expected back, in date order.
    void weatherWindow_data() {
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<QStringList>("inside");
        const QDate start(2026, 3, 2);
        const QDate handover(2026, 3, 6);
        // Days on the start and hand-over dates are kept, while 1 and 7 March fall outside.
        QTest::newRow("both ends included") << std::optional<QDate>(start) << std::optional<QDate>(handover)
                                            << QStringList{"2026-03-02", "2026-03-04", "2026-03-06"};
        // A missing start leaves the window open at that end only, so 1 March comes in and 7 March
        // stays out.
        QTest::newRow("no start date") << std::optional<QDate>() << std::optional<QDate>(handover)
                                       << QStringList{"2026-03-01", "2026-03-02", "2026-03-04", "2026-03-06"};
        // With neither date the whole list is kept, but it is still sorted.
        QTest::newRow("no dates") << std::optional<QDate>() << std::optional<QDate>()
                                  << QStringList{"2026-03-01", "2026-03-02", "2026-03-04", "2026-03-06", "2026-03-07"};
    }
    void weatherWindow() {
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(QStringList, inside);
        Project project;
        project.projectStartDate = start;
        project.proposedHandoverDate = handover;
        // Out of order, and the hand-over day's weather late in the evening.
        const QList<ProjectWeatherDay> days{weatherOn(QDate(2026, 3, 7)), weatherOn(QDate(2026, 3, 4)),
                                            weatherOn(QDate(2026, 3, 6), QTime(23, 30)), weatherOn(QDate(2026, 3, 1)),
                                            weatherOn(QDate(2026, 3, 2))};
        // The weather of 6 March was taken at 23:30, so it stays in only if the window compares
        // dates. Against midnight of the hand-over day it would drop out.
        QCOMPARE(weatherIds(projectEvidenceWeatherDays(project, days)), inside);
    }

    // The list type is settled in steps: the metadata's list_type, then words in the list title or
    // the source, then "Handover". The last column tells whether a tagged record of that type
    // belongs in the report.
    void snags_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QCborMap>>("meta");
        QTest::addColumn<QString>("listType");
        QTest::addColumn<bool>("inReport");
        // Builds the journal entry that carries the list details, recognised by its "snag-meta"
        // type.
        const auto meta = [](const QString &listType, const QString &listTitle) {
            return std::optional<QCborMap>(QCborMap{{QStringLiteral("type"), QStringLiteral("snag-meta")},
                                                    {QStringLiteral("list_type"), listType},
                                                    {QStringLiteral("list_title"), listTitle}});
        };
        // The written list type, once trimmed, wins over a title that mentions defects and a
        // source that mentions handover.
        QTest::newRow("internal list type, as written")
            << "Handover" << meta(" Internal ", "Defects list") << "Internal" << false;
        QTest::newRow("defects title") << "Site walk" << meta("", "Block A defects") << "Defects" << true;
        // A pre-start source gives the type "Pre-handover", which the report leaves out.
        QTest::newRow("pre-start source")
            << "Pre-start snagging" << std::optional<QCborMap>() << "Pre-handover" << false;
        QTest::newRow("handover by default") << "Client walk" << std::optional<QCborMap>() << "Handover" << true;
        QTest::newRow("internal title") << "x" << meta("", "Internal QA") << "Internal" << false;
    }
    // Checks the derived type and the report's decision on one record, since the decision depends
    // on the type.
    void snags() {
        QFETCH(QString, source);
        QFETCH(std::optional<QCborMap>, meta);
        QFETCH(QString, listType);
        QFETCH(bool, inReport);
        const ProjectActionItem record = snagRecord(source, meta);
        QCOMPARE(evidence_report_data::snagListType(record), listType);
        QCOMPARE(evidence_report_data::isSnagItem(record), inReport);
    }

    // Covers records without the snag-list tag: the category alone is enough, whatever its case.
    void snagsAreTaggedOrCategorised() {
        ProjectActionItem byCategory;
        byCategory.category = QStringLiteral("SNAG");
        byCategory.source = QStringLiteral("Handover walk");
        QVERIFY(evidence_report_data::isSnagItem(byCategory));
        // The source is the same as above, so a handover source by itself does not make a record a
        // snag.
        ProjectActionItem action;
        action.source = QStringLiteral("Handover walk");
        QVERIFY(!evidence_report_data::isSnagItem(action));
    }
};

} // namespace

// The moc include has to stay below this line: the class carries Q_OBJECT and is declared in a
// .cpp, so its generated code is compiled as part of this one.
PELLORIN_TEST_MAIN(TestEvidenceReportData)
#include "test_evidence_report_data.moc"
