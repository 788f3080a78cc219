// Commercial rows that carry extension-of-time days, read from the commercial document: which rows
// become items, their status, days, movement, dates and comments, the day parser and the colours.

#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::linkedCommercialComments;
using pellorin::project_events::linkedCommercialEotItems;
using pellorin::project_events::linkedCommercialItemsFromSection;
using pellorin::project_events::linkedCommercialStatusColour;
using pellorin::project_events::parseLinkedEotDays;
using pellorin::project_events::readCommercialDate;

namespace {

// The rows as the section reader is given them: the document's variations as stored.
QList<std::optional<CommercialLine>> storedVariations(const QJsonArray &rows) {
    // Rows go through the stored document's own reader, so a test feeds the section reader what it
    // would get from real text. Entries come back as optionals.
    return StoredCommercialDocument::ofJson(QJsonObject{{"variations", rows}}).variationsAsStored();
}

// Both sections are written even when an array is empty, and the result is text because
// linkedCommercialEotItems starts from the document's text, not from parsed JSON.
QString commercialDocumentWith(const QJsonArray &provisionalSums, const QJsonArray &variations) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"provisional_sums", provisionalSums}, {"variations", variations}}).toJson());
}

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The class holds no state, so rows and slots do not depend on each other.
class TestLinkedCommercialItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One commercial row in, one expected item out. For a row that is not listed, the columns
    // after the flag are placeholders, because rows() returns before reading them against an item.
    void rows_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<qint64>("agreed");
        QTest::addColumn<double>("movement");
        QTest::addColumn<uint>("colour");

        // Base row for most cases, with no status of either kind. The amounts mix text with a
        // thousands comma and a plain number: 1,250.50 added less 250 omitted gives the movement
        // of 1000.5 expected below.
        const QJsonObject asked{{"item", "V4"}, {"eot_requested_days", 5}, {"add", "1,250.50"}, {"omit", 250}};
        // The padded client status must come out trimmed. The row has no agreed days of its own,
        // so approval copies the 5 requested days into the agreed figure.
        QJsonObject approved = asked;
        approved["client_status"] = " Approved ";
        QTest::newRow("approved takes the requested days")
            << approved << true << "Approved" << qint64(5) << qint64(5) << 1000.5 << 0xFF22C55Eu;
        // Rejection overrides the figures on the row: the 3 agreed days and the 1000.5 of movement
        // both come out as zero, while the 5 requested days stay as a record of what was asked.
        QJsonObject rejected = asked;
        rejected["client_status"] = "Rejected";
        rejected["eot_agreed_days"] = 3;
        QTest::newRow("rejected keeps the request only")
            << rejected << true << "Rejected" << qint64(5) << qint64(0) << 0.0 << 0xFFFF4D4Fu;
        // With no client status, the row's own status decides, and "Agreed" has the same effect on
        // days and colour as a client approval.
        QJsonObject agreedRow = asked;
        agreedRow["status"] = "Agreed";
        QTest::newRow("row status agreed")
            << agreedRow << true << "Agreed" << qint64(5) << qint64(5) << 1000.5 << 0xFF22C55Eu;
        QTest::newRow("no status is pending")
            << asked << true << "Pending" << qint64(5) << qint64(0) << 1000.5 << 0xFFFFA000u;
        // Copied from the agreed row, so both statuses are present. The client status takes
        // precedence, but its lower-case spelling is not taken as approval: the result is Pending
        // with 0 agreed days, not the 5 that the row status alone would give.
        QJsonObject lowerClient = agreedRow;
        lowerClient["client_status"] = "approved";
        QTest::newRow("lower-case client approval is pending")
            << lowerClient << true << "Pending" << qint64(5) << qint64(0) << 1000.5 << 0xFFFFA000u;
        // The client's wording is replaced by a fixed label here, unlike the withdrawn case below,
        // where the text is kept as written.
        QJsonObject clarification = asked;
        clarification["client_status"] = "Needs clarification";
        QTest::newRow("clarification is client review")
            << clarification << true << "Client review" << qint64(5) << qint64(0) << 1000.5 << 0xFF20A7DBu;
        QJsonObject disputed = asked;
        disputed["client_status"] = "Disputed";
        QTest::newRow("disputed") << disputed << true << "Disputed" << qint64(5) << qint64(0) << 1000.5 << 0xFFF97316u;
        // Withdrawal is recognised inside a longer status. The text is kept, but the movement
        // drops to zero and the colour is the one used for Rejected.
        QJsonObject withdrawn = asked;
        withdrawn["status"] = "Withdrawn by us";
        QTest::newRow("withdrawn") << withdrawn << true << "Withdrawn by us" << qint64(5) << qint64(0) << 0.0
                                   << 0xFFFF4D4Fu;
        // Days decide whether a row is listed. A text "0" counts as no days, so neither the 9000
        // nor the approved status brings the row in.
        QTest::newRow("no time, whatever the amounts")
            << QJsonObject{{"add", 9000}, {"eot_requested_days", "0"}, {"status", "Approved"}} << false << ""
            << qint64(0) << qint64(0) << 0.0 << 0u;
        // A null value counts as absent, so the lookup moves on to "2 weeks" (10 days) and stops
        // there, ignoring the 1 under the later key. The agreed 1 week 3 days is 5 + 3 = 8, and it
        // is kept although the item is still pending.
        QTest::newRow("fallback keys, first present wins")
            << QJsonObject{{"eot_requested_days", QJsonValue::Null},
                           {"eot_requested", "2 weeks"},
                           {"requested_eot_days", 1},
                           {"agreed_eot_days", "1 week 3 days"}}
            << true << "Pending" << qint64(10) << qint64(8) << 0.0 << 0xFFFFA000u;
    }
    void rows() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, listed);
        QFETCH(QString, status);
        QFETCH(qint64, requested);
        QFETCH(qint64, agreed);
        QFETCH(double, movement);
        QFETCH(uint, colour);

        const QList<LinkedCommercialEotItem> items =
            linkedCommercialItemsFromSection("Variations", storedVariations(QJsonArray{row}));
        // The size is checked before first() is called, since taking the first element of an empty
        // list is invalid.
        QCOMPARE(items.size(), listed ? 1 : 0);
        if (!listed) {
            return;
        }
        const LinkedCommercialEotItem &item = items.first();
        QCOMPARE(item.status, status);
        QCOMPARE(item.requestedDays, requested);
        QCOMPARE(item.agreedDays, agreed);
        // QCOMPARE allows a relative tolerance on doubles, which shrinks to nothing at zero, so
        // the rows expecting 0.0 need an exact zero.
        QCOMPARE(item.movement, movement);
        // The colour is worked out from the status the item ended up with, not from the raw row.
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(uint(linkedCommercialStatusColour(item.status)), colour);
    }

    // The three flags exclude one another in these rows but do not cover every status: "On hold"
    // sets none of them, so code must not treat "not approved and not rejected" as pending.
    void statusTests_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<bool>("pending");
        QTest::newRow("approved") << "Approved" << true << false << false;
        QTest::newRow("part agreed") << "Part agreed" << true << false << false;
        // Both an approving and a rejecting word appear here, and the rejecting one wins.
        QTest::newRow("agreed then withdrawn") << "Agreed - withdrawn" << false << true << false;
        QTest::newRow("client review") << "Client review" << false << false << true;
        QTest::newRow("disputed") << "Disputed" << false << false << true;
        QTest::newRow("pending") << "Pending" << false << false << true;
        QTest::newRow("on hold") << "On hold" << false << false << false;
    }
    void statusTests() {
        QFETCH(QString, status);
        QFETCH(bool, approved);
        QFETCH(bool, rejected);
        QFETCH(bool, pending);
        // The status is the one field set, so the three answers are shown to follow from its text
        // without days or amounts.
        LinkedCommercialEotItem item;
        item.status = status;
        QCOMPARE(item.isApproved(), approved);
        QCOMPARE(item.isRejected(), rejected);
        QCOMPARE(item.isPending(), pending);
    }

    // A week counts as five days, so "2 weeks" is 10. Fractions are rounded up after the
    // conversion: 2.5 weeks is 12.5 days and becomes 13, and the plain number 4.5 becomes 5.
    void days_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("days");
        QTest::newRow("weeks") << QJsonValue("2 weeks") << qint64(10);
        QTest::newRow("week and days") << QJsonValue("1 week 3 days") << qint64(8);
        QTest::newRow("half weeks round up") << QJsonValue("2.5w") << qint64(13);
        QTest::newRow("bare number") << QJsonValue("10") << qint64(10);
        QTest::newRow("number value") << QJsonValue(4.5) << qint64(5);
        QTest::newRow("unknown") << QJsonValue("TBC") << qint64(0);
        // A leading hyphen is a minus sign, whereas in "5-10 days" below a hyphen between two
        // numbers marks a range and the upper figure is taken.
        QTest::newRow("negative") << QJsonValue("-3 days") << qint64(-3);
        QTest::newRow("working days are days") << QJsonValue("10 working days") << qint64(10);
        QTest::newRow("a range counts its top") << QJsonValue("5-10 days") << qint64(10);
        // The unit applies to the upper end of the range: 3 weeks of 5 days is 15. Capital letters
        // in the unit make no difference.
        QTest::newRow("a week range") << QJsonValue("2-3 Weeks") << qint64(15);
        QTest::newRow("an en dash range") << QJsonValue(QStringLiteral("4 \u2013 6 d")) << qint64(6);
        // A "w" means weeks when it stands as a unit, not when it begins another word; otherwise
        // this would read as 10 days.
        QTest::newRow("w starting a word") << QJsonValue("2 wet days") << qint64(2);
        // Undefined is what QJsonObject::value() returns for a missing key, so callers can pass a
        // lookup straight in.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0);
    }
    void days() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, days);
        QCOMPARE(parseLinkedEotDays(value), days);
    }

    // Slashed dates are read day first, so 05/03/25 is 5 March. Anything that cannot be read gives
    // an empty optional instead of an error.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDate>>("date");
        const std::optional<QDate> fifthMarch = QDate(2025, 3, 5);
        QTest::newRow("dd/MM/yy") << "05/03/25" << fifthMarch;
        QTest::newRow("d/M/yy") << "5/3/25" << fifthMarch;
        QTest::newRow("d/M/yyyy") << " 5/3/2025 " << fifthMarch;
        QTest::newRow("yyyy-MM-dd") << "2025-03-05" << fifthMarch;
        // Qt's own parsing puts a bare two-digit year in the 1900s by default, so this row pins
        // the shift to 2099.
        QTest::newRow("two-digit years in this century") << "31/12/99" << std::optional<QDate>(QDate(2099, 12, 31));
        QTest::newRow("ISO date-time") << "2025-03-05T10:00:00Z" << fifthMarch;
        // An impossible day is refused; it does not roll over into March.
        QTest::newRow("no 30 February") << "30/02/2025" << std::optional<QDate>();
        QTest::newRow("words") << "next week" << std::optional<QDate>();
        QTest::newRow("blank") << "  " << std::optional<QDate>();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(std::optional<QDate>, date);
        QCOMPARE(readCommercialDate(text), date);
    }

    void comments() {
        // The empty client comment adds no line. In the journal, an entry with just a name is
        // dropped, one without a name is credited to "Client", a blank status is left out between
        // name and comment, and the bare 7 is skipped because it is not an object.
        const QJsonObject row{
            {"comments", " Drawings issued "},
            {"client_comment", ""},
            {"communication_journal",
             QJsonArray{QJsonObject{{"responder", "Sam QS"}}, QJsonObject{{"status", "Disputed"}},
                        QJsonObject{{"responder", "Ann"}, {"status", " "}, {"comment", "Need breakdown"}}, 7}}};
        QCOMPARE(linkedCommercialComments(CommercialLine::fromStoredTexts(row)),
                 QStringLiteral("Contractor: Drawings issued\nClient | Disputed\nAnn | Need breakdown"));
        // A journal that is not a list counts as empty, and with nothing to show the result is a
        // dash, not an empty string.
        QCOMPARE(
            linkedCommercialComments(CommercialLine::fromStoredTexts(QJsonObject{{"communication_journal", "none"}})),
            QStringLiteral("-"));
    }

    void document() {
        const QJsonObject dated{{"item", " 7 "},
                                {"description", " Drainage "},
                                {"bq_ref", "B2"},
                                {"requested_by", " Architect "},
                                {"requested_date", "05/03/25"},
                                {"eot_requested_days", 2}};
        // Agreed days alone are enough to be listed. The unreadable date leaves the item undated
        // without dropping it.
        const QJsonObject undated{{"item", ""}, {"eot_agreed_days", "3"}, {"requested_date", "next week"}};
        const QJsonObject early{{"item", "V1"}, {"eot_requested_days", 1}, {"requested_date", "2025-01-10"}};
        // The undated row sits third in its section, after an empty object and a string. Neither
        // of those is listed, yet both count towards its place, which is why its reference is
        // PS-3.
        const QString text = commercialDocumentWith(QJsonArray{QJsonObject{}, "not a row", undated, dated},
                                                    QJsonArray{QJsonObject{{"description", "No time"}}, early});

        const QList<LinkedCommercialEotItem> items = linkedCommercialEotItems(text);
        QStringList references;
        for (const LinkedCommercialEotItem &item : items) {
            references << item.reference;
        }
        // Dated first by request date, the undated after them; a blank item takes its place number.
        QCOMPARE(references, (QStringList{"VAR-V1", "PS-7", "PS-3"}));
        // The variation comes first through its January date, although its section is the second
        // one in the document.
        QCOMPARE(items.at(0).section, QStringLiteral("Variations"));
        QCOMPARE(items.at(1).section, QStringLiteral("Provisional Sums"));
        QCOMPARE(items.at(1).description, QStringLiteral("Drainage"));
        QCOMPARE(items.at(1).bqRef, QStringLiteral("B2"));
        QCOMPARE(items.at(1).requestedBy, QStringLiteral("Architect"));
        QCOMPARE(items.at(1).requestedDate, std::optional<QDate>(QDate(2025, 3, 5)));
        QCOMPARE(items.at(1).comments, QStringLiteral("-"));
        QCOMPARE(items.at(2).description, QStringLiteral("Commercial item"));
        QVERIFY(!items.at(2).requestedDate);
    }

    // From no text at all to valid JSON of the wrong shape. The last two rows do contain requested
    // days, so an empty result shows that the shape was checked and not that there was nothing to
    // find.
    void unreadableDocuments_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>("  ");
        QTest::newRow("malformed") << std::optional<QString>("{\"variations\": [");
        QTest::newRow("a list") << std::optional<QString>("[{\"eot_requested_days\": 5}]");
        QTest::newRow("sections not lists")
            << std::optional<QString>("{\"variations\": {\"eot_requested_days\": 5}, \"provisional_sums\": 4}");
    }
    // Unreadable input must give an empty list quietly; an exception escaping from the call would
    // fail the row.
    void unreadableDocuments() {
        QFETCH(std::optional<QString>, text);
        QVERIFY(linkedCommercialEotItems(text).isEmpty());
    }
};

} // namespace

// The test class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// it, or its meta-object and slots would be undefined.
PELLORIN_TEST_MAIN(TestLinkedCommercialItems)
#include "test_linked_commercial_items.moc"
