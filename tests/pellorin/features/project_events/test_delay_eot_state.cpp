// The delay and extension-of-time document: what each stored value reads as and is written back
// as, the exact stored text others rely on, which texts cannot be read (as opposed to absent),
// the open and overdue tests, a stable second round trip, and an event read as a formal
// submission record.

#include "features/project_events/domain/delay_eot_state.h"

#include "core/values/canonical_json.h"
#include "features/reports/domain/project_event_record.h"

#include <QJsonDocument>
#include <QTest>

#include "delay_test_types.h"
#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;

namespace {

// The time handed to every read. It shows up in results wherever a stored id or upload time is
// missing or unreadable, and its uneven microseconds show that such an id keeps full precision.
const Instant readAt = Instant::fromUtcMicroseconds(1780000000123456);

// The value the event stored as `json` is written back with under `key`, as compact JSON text.
QByteArray writtenValue(const QByteArray &json, const QString &key) {
    // Goes through both directions, so an expected value reflects the reading rules and the
    // writing rules together. The text keeps whole numbers and reals apart: 0 is not 0.0.
    const DelayEotEvent event = DelayEotEvent::fromJson(QJsonDocument::fromJson(json).object(), readAt);
    return kindedJsonText(event.toJson().value(key));
}

// Text that does not parse gives an empty object rather than an error.
QJsonObject storedObject(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

class TestDelayEotState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `written` is raw JSON text, so a string carries its quotes and cannot be mistaken for null
    // or a number.
    void storedValuesReadAndWriteBack_data() {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("written");
        // Blanks are trimmed before the status is looked up, and the known word is replaced by the
        // wording that is stored.
        QTest::newRow("status agreed with blanks")
            << QByteArray(R"({"status":" Agreed "})") << "status" << QByteArray(R"("Accepted / agreed")");
        // The lookup is case-sensitive: an unknown spelling is kept as it is rather than replaced
        // or refused.
        QTest::newRow("status agreed lower case kept")
            << QByteArray(R"({"status":"agreed"})") << "status" << QByteArray(R"("agreed")");
        QTest::newRow("status notice issued")
            << QByteArray(R"({"status":"Notice issued"})") << "status" << QByteArray(R"("Submitted")");
        QTest::newRow("status part approved")
            << QByteArray(R"({"status":"Part Approved"})") << "status" << QByteArray(R"("Partially accepted")");
        QTest::newRow("status blank") << QByteArray(R"({"status":"  "})") << "status" << QByteArray(R"("Draft")");
        QTest::newRow("days as real 4.6") << QByteArray(R"({"daysClaimed":4.6})") << "daysClaimed" << QByteArray("5");
        // Halves round away from zero: -2.5 becomes -3, where rounding up would give -2.
        QTest::newRow("days as real -2.5")
            << QByteArray(R"({"daysClaimed":-2.5})") << "daysClaimed" << QByteArray("-3");
        QTest::newRow("days with words") << QByteArray(R"({"daysClaimed":"12 working days"})") << "daysClaimed"
                                         << QByteArray("12");
        QTest::newRow("days typed 2.5") << QByteArray(R"({"daysAssessed":"2.5"})") << "daysAssessed" << QByteArray("3");
        // The number is taken out of the text with its decimal part and then rounded: 4.6 gives 5.
        // Gathering digits alone would give 46.
        QTest::newRow("days typed 4.6") << QByteArray(R"({"daysAgreed":"4.6 days"})") << "daysAgreed"
                                        << QByteArray("5");
        // The comma is dropped before the number is read; stopping at it would give 1.
        QTest::newRow("days with a thousands comma")
            << QByteArray(R"({"daysClaimed":"1,000"})") << "daysClaimed" << QByteArray("1000");
        // The full stop ends the sentence and is not a decimal point with digits missing.
        QTest::newRow("days a full stop after words")
            << QByteArray(R"({"daysClaimed":"about 7."})") << "daysClaimed" << QByteArray("7");
        QTest::newRow("days unreadable") << QByteArray(R"({"daysClaimed":"tbc"})") << "daysClaimed" << QByteArray("0");
        // The pound sign and the comma are both ignored. Costs keep their fraction, unlike days.
        QTest::newRow("cost in pounds text")
            << QByteArray(R"({"potentialCost":"£1,250.50"})") << "potentialCost" << QByteArray("1250.5");
        QTest::newRow("cost n/a") << QByteArray(R"({"potentialCost":"n/a"})") << "potentialCost" << QByteArray("0.0");
        // Costs are written as reals even when whole, so 300 must not come back as an integer.
        QTest::newRow("cost whole number stays real")
            << QByteArray(R"({"agreedCost":300})") << "agreedCost" << QByteArray("300.0");
        QTest::newRow("late evening UTC")
            << QByteArray(R"({"eventDate":"2026-03-04T23:30:00Z"})") << "eventDate" << QByteArray(R"("2026-03-04")");
        // Half past midnight at +02:00 is 22:30 UTC on the day before, so the stored day is 3
        // March, not the 4 March in the text.
        QTest::newRow("offset time by its UTC day") << QByteArray(R"({"noticeDate":"2026-03-04T00:30:00+02:00"})")
                                                    << "noticeDate" << QByteArray(R"("2026-03-03")");
        // A day-first date is not interpreted; it reads as no date and is written as null.
        QTest::newRow("day-first date") << QByteArray(R"({"eventDate":"04/03/2026"})") << "eventDate"
                                        << QByteArray("null");
        QTest::newRow("date kept") << QByteArray(R"({"nextReviewDate":"2026-07-01"})") << "nextReviewDate"
                                   << QByteArray(R"("2026-07-01")");
        QTest::newRow("text trimmed") << QByteArray(R"({"title":"  Late steel  "})") << "title"
                                      << QByteArray(R"("Late steel")");
        QTest::newRow("number as text") << QByteArray(R"({"reference":12})") << "reference" << QByteArray(R"("12")");
        // Unlike the title and the id, this text keeps its blanks, and a missing one is written as
        // null rather than as an empty text.
        QTest::newRow("assignee kept untrimmed")
            << QByteArray(R"({"meetingAssignee":" Sam "})") << "meetingAssignee" << QByteArray(R"(" Sam ")");
        QTest::newRow("assignee missing") << QByteArray(R"({})") << "meetingAssignee" << QByteArray("null");
        QTest::newRow("id trimmed") << QByteArray(R"({"id":" e7 "})") << "id" << QByteArray(R"("e7")");
        // A blank id counts as missing and is built from "delay-" and the microseconds of the read
        // time.
        QTest::newRow("missing id from the clock")
            << QByteArray(R"({"id":"  "})") << "id" << QByteArray(R"("delay-1780000000123456")");
    }
    void storedValuesReadAndWriteBack() {
        QFETCH(QByteArray, event);
        QFETCH(QString, key);
        QFETCH(QByteArray, written);
        QCOMPARE(writtenValue(event, key), written);
    }

    // DelayEotState::fromJson tolerates wrong shapes: a value that is not a list reads as an empty
    // one, and list items that are not objects are passed over while the rest keep their order.
    void documentShapes_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("eventIds");
        QTest::addColumn<QStringList>("dismissed");
        QTest::newRow("events an object") << QByteArray(R"({"events":{"id":"a"}})") << QStringList() << QStringList();
        QTest::newRow("events a text") << QByteArray(R"({"events":"a"})") << QStringList() << QStringList();
        QTest::newRow("non-objects skipped")
            << QByteArray(R"({"events":[1,{"id":"b"},"c",{"id":"d"}]})") << QStringList{"b", "d"} << QStringList();
        // Numbers become texts in their shortest form, 12 and not 12.0, so that they can be
        // compared with text keys.
        QTest::newRow("keys as texts") << QByteArray(R"({"dismissedSignalKeys":[12,"a",1.5]})") << QStringList()
                                       << QStringList{"12", "a", "1.5"};
        QTest::newRow("keys not a list") << QByteArray(R"({"dismissedSignalKeys":"a"})") << QStringList()
                                         << QStringList();
    }
    void documentShapes() {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, eventIds);
        QFETCH(QStringList, dismissed);
        const DelayEotState state = DelayEotState::fromJson(QJsonDocument::fromJson(document).object(), readAt);
        QStringList ids;
        for (const DelayEotEvent &event : state.events) {
            ids << event.id;
        }
        QCOMPARE(ids, eventIds);
        QCOMPARE(state.dismissedSignalKeys, dismissed);
    }

    void exactStoredText() {
        // An empty state still writes all three keys, with empty lists instead of leaving them
        // out.
        QCOMPARE(DelayEotState().toJsonText(), QString(R"({"version":1,"events":[],"dismissedSignalKeys":[]})"));
        // The incoming version 7 is not carried over; the text is written with version 1.
        const DelayEotState one = DelayEotState::fromJson(obj(R"({"events":[{"id":"e1"}],"version":7})"), readAt);
        // Compared character by character, so key order counts as well as values. The order is not
        // alphabetical, as a QJsonObject would make it. An event given nothing but an id also
        // shows the defaults: fixed wording for some texts, empty for others, null for dates, 0
        // for days and 0.0 for costs.
        QCOMPARE(one.toJsonText(),
                 QString(R"({"version":1,"events":[{"id":"e1","meetingAssignee":null,"reference":"PE-001",)"
                         R"("title":"Delay event","cause":"","responsibleParty":"Client",)"
                         R"("riskAllocation":"TBC / under review","status":"Draft","eotStatus":"Potential",)"
                         R"("affectedActivity":"Programme activity","programmeImpact":"","claimUpdate":"",)"
                         R"("evidenceSummary":"","actionRequired":"","contractClauseReference":"",)"
                         R"("commercialNote":"","letterRecipient":"","signatoryName":"","signatoryRole":"",)"
                         R"("baselineHandoverDate":null,"programmeHandoverDate":null,"revisedHandoverDate":null,)"
                         R"("eventDate":null,"noticeDate":null,"responseDueDate":null,"nextReviewDate":null,)"
                         R"("daysClaimed":0,"daysAssessed":0,"daysAgreed":0,"potentialCost":0.0,)"
                         R"("assessedCost":0.0,"agreedCost":0.0,"contractType":"Not set",)"
                         R"("submissionType":"Extension of time application","timeUnit":"Working days",)"
                         R"("attachments":[]}],"dismissedSignalKeys":[]})"));
        // Adding or removing a stored field changes this count as well as the text above.
        QCOMPARE(one.events.first().toJson().size(), 36);
    }

    void attachmentsFallBack() {
        // Four items: a blank name with a padded path, a number, a time with an offset, and an
        // unreadable time.
        const DelayEotEvent event =
            DelayEotEvent::fromJson(obj(R"({"attachments":[{"fileName":"  ","storagePath":" p/e/1-a.pdf "},5,)"
                                        R"({"fileName":"Letter.pdf","uploadedAt":"2026-06-05T10:30:00.25+01:00"},)"
                                        R"({"uploadedAt":"last week"}]})"),
                                    readAt);
        // The bare number 5 is skipped without disturbing its neighbours, so the "last week" item
        // ends up at index 2.
        QCOMPARE(event.attachments.size(), 3);
        QCOMPARE(event.attachments.at(0).fileName, QString("Correspondence.pdf"));
        QCOMPARE(event.attachments.at(0).storagePath, QString("p/e/1-a.pdf"));
        // A missing upload time and an unreadable one both fall back to the time of reading.
        QCOMPARE(event.attachments.at(0).uploadedAt, readAt);
        QCOMPARE(event.attachments.at(2).uploadedAt, readAt);
        // Written in UTC with six decimals: 10:30:00.25 at +01:00 becomes 09:30:00.250000Z. The
        // missing path is written as an empty text, not null.
        QCOMPARE(kindedJsonText(event.attachments.at(1).toJson()),
                 QByteArray(R"({"fileName":"Letter.pdf","storagePath":"",)"
                            R"("uploadedAt":"2026-06-05T09:30:00.250000Z"})"));
        QVERIFY(DelayEotEvent::fromJson(obj(R"({"attachments":null})"), readAt).attachments.isEmpty());
    }

    // Keeps three outcomes apart: no text at all, a text that cannot be read, and a document that
    // was read. The event count is 0 in the first two, so a caller must look at the source to tell
    // them from a stored document without events.
    void unreadableIsNotAbsent_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<DelayEotStateSource>("source");
        QTest::addColumn<int>("events");
        QTest::newRow("none") << std::optional<QString>() << DelayEotStateSource::absent << 0;
        QTest::newRow("blank") << std::optional<QString>(" \n") << DelayEotStateSource::absent << 0;
        QTest::newRow("not JSON") << std::optional<QString>("{oops") << DelayEotStateSource::unreadable << 0;
        // This is valid JSON, but the document has to be an object at the top.
        QTest::newRow("a list") << std::optional<QString>("[]") << DelayEotStateSource::unreadable << 0;
        // One bad event makes the whole document unreadable: the first event is fine, yet it is
        // not returned alone.
        QTest::newRow("assignee a number")
            << std::optional<QString>(R"({"events":[{"id":"a"},{"id":"b","meetingAssignee":5}]})")
            << DelayEotStateSource::unreadable << 0;
        QTest::newRow("attachments a text") << std::optional<QString>(R"({"events":[{"attachments":"x.pdf"}]})")
                                            << DelayEotStateSource::unreadable << 0;
        // An object is refused even when empty; a list or null is needed here.
        QTest::newRow("attachments an object")
            << std::optional<QString>(R"({"events":[{"attachments":{}}]})") << DelayEotStateSource::unreadable << 0;
        QTest::newRow("nulls are fine") << std::optional<QString>(
                                               R"({"events":[{"attachments":null,"meetingAssignee":null}]})")
                                        << DelayEotStateSource::stored << 1;
        // An empty object was stored by someone, so it is not the same as absent although it holds
        // no events.
        QTest::newRow("empty object") << std::optional<QString>("{}") << DelayEotStateSource::stored << 0;
    }
    void unreadableIsNotAbsent() {
        QFETCH(std::optional<QString>, text);
        QFETCH(DelayEotStateSource, source);
        QFETCH(int, events);
        const DelayEotStateReading reading = readDelayEotState(text, readAt);
        QCOMPARE(reading.source, source);
        QCOMPARE(reading.state.events.size(), events);
    }

    void openAndOverdue_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QDate>>("due");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("overdue");
        // Must be the same day as the one passed to isResponseOverdue() in the test below.
        const QDate today(2026, 6, 10);
        // A response is late from the day after its due date, not on the day itself.
        QTest::newRow("due today") << "Submitted" << std::optional<QDate>(today) << true << false;
        QTest::newRow("due yesterday") << "Submitted" << std::optional<QDate>(today.addDays(-1)) << true << true;
        // A past due date does not count once the event is no longer open.
        QTest::newRow("yesterday withdrawn")
            << "Withdrawn" << std::optional<QDate>(today.addDays(-1)) << false << false;
        // Reading turns "Agreed" into "Accepted / agreed", and it is that stored wording which
        // must count as not open.
        QTest::newRow("yesterday agreed") << "Agreed" << std::optional<QDate>(today.addDays(-1)) << false << false;
        // Status words match by exact case, so "closed" is an unknown status. Unknown statuses
        // count as open and can therefore be overdue.
        QTest::newRow("lower-case closed stays open")
            << "closed" << std::optional<QDate>(today.addDays(-9)) << true << true;
        QTest::newRow("no due date") << "Disputed" << std::optional<QDate>() << true << false;
    }
    void openAndOverdue() {
        QFETCH(QString, status);
        QFETCH(std::optional<QDate>, due);
        QFETCH(bool, open);
        QFETCH(bool, overdue);
        QJsonObject json{{"status", status}};
        // Without a date the key is left out, so the read sees a missing value rather than an
        // empty text.
        if (due) {
            json.insert("responseDueDate", due->toString(Qt::ISODate));
        }
        // Built through fromJson() instead of by setting fields, so the status goes through the
        // same replacement as a stored one.
        const DelayEotEvent event = DelayEotEvent::fromJson(json, readAt);
        QCOMPARE(event.isOpen(), open);
        QCOMPARE(event.isResponseOverdue(QDate(2026, 6, 10)), overdue);
    }

    void secondRoundTripChangesNothing() {
        // Gathers values that the first read changes: a padded id, days and cost as text, a date
        // with a time, an unknown key, a numeric signal key, and a second event without an id.
        const char *messy =
            R"({"events":[{"id":" a ","status":"EOT submitted","daysClaimed":"2.5","potentialCost":"£10",)"
            R"("eventDate":"2026-03-04T23:30:00Z","meetingAssignee":"","attachments":[{"fileName":"x.pdf",)"
            R"("storagePath":"p/a/1-x.pdf","uploadedAt":"2026-01-02T03:04:05Z"}],"extra":true},)"
            R"({"title":"  "}],"dismissedSignalKeys":[3]})";
        const QString first = DelayEotState::fromJson(obj(messy), readAt).toJsonText();
        const DelayEotState again = DelayEotState::fromJson(storedObject(first), readAt);
        // The first pass may change the text, the second may not: what is written has to be read
        // back as itself. The id made up for the second event is by then stored and must be kept.
        QCOMPARE(again.toJsonText(), first);
        // An empty assignee stays an empty text and does not turn into a missing one.
        QCOMPARE(again.events.first().meetingAssignee, std::optional<QString>(QString()));
        // Keys the document does not know are dropped on reading, not carried through.
        QVERIFY(!first.contains("extra"));
        // Copies keep what they are not given.
        const DelayEotState copy = again.copyWith(std::nullopt, QStringList{"k"});
        QCOMPARE(copy.events, again.events);
        QCOMPARE(copy.dismissedSignalKeys, QStringList{"k"});
        // An empty event list is a value that was given, not one left out. The keys are left out,
        // so they stay: "3", the text read from the number 3.
        QCOMPARE(again.copyWith(QList<DelayEotEvent>()).dismissedSignalKeys, QStringList{"3"});
    }

    void readsAsAFormalSubmissionRecord() {
        // nextReviewDate is left unset on purpose, to be checked below as a date that is missing.
        DelayEotEvent event;
        event.id = "e1";
        event.reference = "EOT-04";
        event.title = "Late steel";
        event.status = "Under review";
        event.cause = "Supplier failure";
        event.letterRecipient = "Contract Administrator";
        event.eventDate = QDate(2026, 3, 4);
        event.noticeDate = QDate(2026, 3, 6);
        event.responseDueDate = QDate(2026, 3, 20);
        event.revisedHandoverDate = QDate(2026, 9, 30);
        event.daysClaimed = 12;
        event.daysAgreed = 5;
        event.potentialCost = 1250.5;
        event.agreedCost = 300;
        event.submissionType = "Early warning notification";
        ProjectEventAttachment letter;
        letter.fileName = "Letter.pdf";
        letter.storagePath = "p/e1/1-Letter.pdf";
        letter.uploadedAt = *Instant::parse("2026-03-06T09:15:00Z");
        event.attachments = {letter};
        DelayEotState state;
        state.events = {event};

        // Goes through the written text and parses it again, so the record reads what would be
        // stored and not the values in memory.
        const QJsonObject stored = storedObject(state.toJsonText()).value("events").toArray().first().toObject();
        // The record type has its own reader, so key names, date format and number kinds must suit
        // both. Renaming a key in DelayEotEvent alone would leave the matching field here
        // unfilled.
        const reports::ProjectFormalSubmissionRecord record = reports::ProjectFormalSubmissionRecord::fromJson(stored);
        QCOMPARE(record.reference, event.reference);
        QCOMPARE(record.title, event.title);
        QCOMPARE(record.status, event.status);
        QCOMPARE(record.cause, event.cause);
        QCOMPARE(record.letterRecipient, event.letterRecipient);
        QCOMPARE(record.submissionType, event.submissionType);
        QCOMPARE(record.eventDate, event.eventDate);
        QCOMPARE(record.noticeDate, event.noticeDate);
        QCOMPARE(record.responseDueDate, event.responseDueDate);
        QCOMPARE(record.revisedHandoverDate, event.revisedHandoverDate);
        // The unset date is stored as null and has to come back as no date, not as an invalid one.
        QCOMPARE(record.nextReviewDate, std::optional<QDate>());
        QCOMPARE(record.daysClaimed, event.daysClaimed);
        QCOMPARE(record.daysAgreed, event.daysAgreed);
        QCOMPARE(record.potentialCost, event.potentialCost);
        QCOMPARE(record.agreedCost, event.agreedCost);
        QCOMPARE(record.attachments.size(), 1);
        // The record holds attachments as texts. The beginning is checked, and what follows the
        // file name is left open.
        QVERIFY(record.attachments.first().startsWith("Letter.pdf"));
        // And back: the document reads its own stored event unchanged.
        QCOMPARE(DelayEotEvent::fromJson(stored, readAt), event);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayEotState)
#include "test_delay_eot_state.moc"
