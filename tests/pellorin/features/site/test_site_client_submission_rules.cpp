// Client answers as the hub lists them (records and commercial lines), the device's reviewed keys,
// the commercial marking, and the rules of the live RFI link.

#include "model/records/domain/site_snag_record.h"
#include "features/site/domain/client_submissions.h"
#include "site_record_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <ctime>

#include "scoped_time_zone.h"
#include "test_registry.h"

namespace {
namespace submissionrulestest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// Feeds records and commercial documents built in memory to the submission rules and compares the
// results, with no backend involved. answered, commercialLine and documentText make the input; the
// tests then follow an answer from listing and grouping, through its keys and the marking, to the
// choice the hub shows, and end with the rules for the RFI link. Many times differ only by
// seconds, because grouping goes by the minute while the review key keeps the exact time. The time
// zone is fixed for the whole run, since a time label is compared as text.
ProjectActionItem answered(const QString &id, const QString &category, const QString &respondedAt,
                           const QString &responder = QStringLiteral("Jo Client")) {
    ProjectActionItem record = siteRecord(id, category, "2026-03-01");
    record.title = QStringLiteral("Stair finish");
    record.clientRespondedAt = at(respondedAt);
    record.clientResponder = responder;
    record.clientStatus = QStringLiteral("Approved");
    return record;
}

// A null respondedAt leaves the key out altogether, as on a line the client has not answered,
// whereas an empty but non-null string would still be inserted.
QJsonObject commercialLine(const QString &item, const QString &respondedAt, const QString &status,
                           const QString &responder = QStringLiteral("Jo Client")) {
    QJsonObject line{{"item", item}, {"client_status", status}, {"client_responder", responder}};
    if (!respondedAt.isNull()) {
        line.insert(QStringLiteral("client_responded_at"), respondedAt);
    }
    return line;
}

// The financial_statements entry takes no part in client answers. It is there so that the marking
// test can check that other sections come through unchanged.
QString documentText(const QJsonArray &sums, const QJsonArray &variations) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"vat_rate", "20"},
                                  {"provisional_sums", sums},
                                  {"variations", variations},
                                  {"financial_statements", QJsonArray{QJsonObject{{"id", "fs-1"}}}}})
            .toJson(QJsonDocument::Compact));
}

// Joins title and status, so that one list comparison covers the order, the titles and the
// statuses.
QStringList submissionTitlesOf(const QList<ClientSubmission> &submissions) {
    QStringList titles;
    for (const ClientSubmission &submission : submissions) {
        titles << submission.title + QStringLiteral(" / ") + submission.status;
    }
    return titles;
}

class TestSiteClientSubmissionRules : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // Held in an optional so that the zone changes when the tests start and is put back in
    // cleanupTestCase, not whenever the test object happens to be destroyed.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    void cleanupTestCase() { m_zone.reset(); }

    // The newest answer comes first: 10:20, 10:15:50 and 10:15:10 on 4 March, then 09:00 on 3
    // March. The record without an answer time is left out.
    void recordSubmissions() {
        ProjectActionItem snag = tagged(answered("snag", "Snag", "2026-03-04T10:20:00Z"), {"snag-list"});
        // A status of spaces counts as none and is shown as "Submitted".
        snag.clientStatus = QStringLiteral("  ");
        snag.source = QStringLiteral("Mobile snag list");
        ProjectActionItem rfi = answered("rfi", "RFI", "2026-03-04T10:15:10Z");
        // The signature wins over the responder "Jo Client" and is trimmed. The record's own title
        // is not used for an RFI, which is listed as "RFI review returned".
        rfi.clientSignature = QStringLiteral(" J. Client ");
        const ProjectActionItem first = answered("a", "Action", "2026-03-04T10:15:05Z");
        const ProjectActionItem sameMinute = answered("b", "Action", "2026-03-04T10:15:50Z");
        // A blank responder falls back to "Client", and the blank title set next falls back to
        // "Client review returned".
        ProjectActionItem unnamed = answered("c", "Action", "2026-03-03T09:00:00Z", " ");
        unnamed.title = QStringLiteral(" ");
        const ProjectActionItem notAnswered = siteRecord("d");
        // Records a and b share kind, title and responder, and their times 10:15:05 and 10:15:50
        // fall in one minute, so of the six records four submissions remain.
        const QList<ClientSubmission> submissions =
            clientSubmissionsForProject({first, snag, rfi, sameMinute, unnamed, notAnswered},
                                        SnagListNames{records::snagListTitle, records::snagListDate});
        QStringList seen;
        for (const ClientSubmission &submission : submissions) {
            seen << submission.kindLabel + QStringLiteral(": ") + submission.title + QStringLiteral(" by ") +
                        submission.responder + QStringLiteral(" (") + submission.status + QStringLiteral(")");
        }
        // Two answers by one responder in one minute with the same kind and title appear once, the
        // newer kept.
        QCOMPARE(seen, (QStringList{"Snag list: Handover snag list - 01.03.26 by Jo Client (Submitted)",
                                    "Client review: Stair finish by Jo Client (Approved)",
                                    "RFI review: RFI review returned by J. Client (Approved)",
                                    "Client review: Client review returned by Client (Approved)"}));
        // Shows that the entry kept for the shared minute is the later one, answered at 10:15:50.
        QCOMPARE(submissions[1].record->id, QStringLiteral("b"));
        // London is on UTC in early March, so the label shows the stored 10:20 unchanged.
        QCOMPARE(submissions[0].timeLabel(), QStringLiteral("4 Mar 10:20"));
    }

    void keys() {
        ClientSubmission submission;
        submission.kindLabel = QStringLiteral("RFI review");
        submission.title = QStringLiteral("RFI review returned");
        submission.responder = QStringLiteral("Jo");
        // In UTC this is 09:15:42.500. The group key cuts it to 09:15:00.000, so answers within
        // one minute fall together. The review key puts the project id in front and adds the exact
        // time at the end, so a later answer in the same minute gets a key of its own and is not
        // taken as reviewed.
        submission.respondedAt = at("2026-06-04T10:15:42.5+01:00");
        QCOMPARE(clientSubmissionGroupKey(submission),
                 QStringLiteral("RFI review|RFI review returned|2026-06-04T09:15:00.000|Jo"));
        QCOMPARE(
            clientSubmissionReviewKey("p-1", submission),
            QStringLiteral("p-1|RFI review|RFI review returned|2026-06-04T09:15:00.000|Jo|2026-06-04T09:15:42.500Z"));
    }

    // Variations 1 and 2 share the minute 10:15 and the responder, so they become one entry of two
    // items; as their statuses differ, it reads "Client response". Variation 5 falls in the same
    // minute but has another responder and stays separate. Variation 3, with an unreadable time,
    // and Variation 4, with none, are dropped.
    void commercialSubmissions() {
        const QString text =
            documentText(QJsonArray{commercialLine("PS 1", "2026-03-04T09:00:00Z", "")},
                         QJsonArray{commercialLine("Variation 1", "2026-03-04T10:15:05Z", "Approved"),
                                    commercialLine("Variation 2", "2026-03-04T10:15:55Z", "Rejected"),
                                    commercialLine("Variation 3", "not a time", "Approved"),
                                    commercialLine("Variation 4", QString(), "Approved"),
                                    commercialLine("Variation 5", "2026-03-04T10:15:30Z", "Approved", "Someone else")});
        const QList<ClientSubmission> submissions = commercialClientSubmissions(text);
        // Variation 5, answered at 10:15:30, is expected ahead of the group even though Variation
        // 2 in that group was answered at 10:15:55.
        QCOMPARE(submissionTitlesOf(submissions),
                 (QStringList{"Variation 5 / Approved", "Commercial review (2 items) / Client response",
                              "PS 1 / Submitted"}));
        QVERIFY(submissions[1].isCommercial);
        // Neither line of the group carries a contractor_reviewed_at stamp.
        QVERIFY(!submissions[1].reviewedAtSource);
        QCOMPARE(submissions[1].kindLabel, QStringLiteral("Commercial review"));
        // No document, a JSON array and broken JSON each give an empty list, so callers need no
        // separate check before asking for submissions.
        QVERIFY(commercialClientSubmissions(std::nullopt).isEmpty());
        QVERIFY(commercialClientSubmissions(QStringLiteral("[1,2]")).isEmpty());
        QVERIFY(commercialClientSubmissions(QStringLiteral("{broken")).isEmpty());
    }

    void lineTexts_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("responder");
        // Where both are present, client_status is taken before status, and client_signature
        // before client_responder.
        QTest::newRow("client fields") << QJsonObject{{"client_status", "Approved"},
                                                      {"status", "Pending"},
                                                      {"item", "V1"},
                                                      {"client_signature", "Sig"},
                                                      {"client_responder", "Resp"}}
                                       << "Approved"
                                       << "V1"
                                       << "Sig";
        // A client_status of spaces counts as missing, so status is used; description stands in
        // for a missing item, and the responder is trimmed.
        QTest::newRow("fallbacks") << QJsonObject{{"client_status", " "},
                                                  {"status", "Pending"},
                                                  {"description", "Desc"},
                                                  {"client_responder", " Resp "}}
                                   << "Pending"
                                   << "Desc"
                                   << "Resp";
        // A status that is not a string is passed over, not turned into "3", and each text ends at
        // its fixed fallback.
        QTest::newRow("nothing") << QJsonObject{{"status", 3}} << "Submitted"
                                 << "Commercial review"
                                 << "Client";
    }
    void lineTexts() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, responder);
        QCOMPARE(commercialClientStatus(StoredCommercialLine::ofJson(line)), status);
        QCOMPARE(commercialLineTitle(StoredCommercialLine::ofJson(line)), title);
        QCOMPARE(commercialResponder(StoredCommercialLine::ofJson(line)), responder);
    }

    // The submission to be marked was answered at 10:15:20 by Jo Client. PS 1 at 10:15:20 and V 1
    // at 10:15:59 match in minute and responder, whatever their status. PS 2 at 10:16:00 is a
    // minute too late and V 2 has another responder, so the count is 2.
    void markingStampsMatchingLinesOfBothLists() {
        StoredCommercialDocument stored = StoredCommercialDocument::ofJson(
            QJsonDocument::fromJson(
                documentText(QJsonArray{commercialLine("PS 1", "2026-03-04T10:15:20Z", "Approved"),
                                        commercialLine("PS 2", "2026-03-04T10:16:00Z", "Approved")},
                             QJsonArray{commercialLine("V 1", "2026-03-04T10:15:59Z", "Rejected"),
                                        commercialLine("V 2", "2026-03-04T10:15:30Z", "Approved", "Other"),
                                        QJsonValue("not a line")})
                    .toUtf8())
                .object());
        const QJsonObject before = stored.json();
        // before is a copy and keeps the old state, while this reference follows stored, so the
        // checks below read the stamps without fetching the document again.
        const QJsonObject &document = stored.json();
        // Built from a document that holds PS 1 alone, so V 1 can only be found through its minute
        // and responder, not through anything the submission lists.
        ClientSubmission submission =
            commercialClientSubmissions(
                documentText(QJsonArray{commercialLine("PS 1", "2026-03-04T10:15:20Z", "Approved")}, QJsonArray{}))
                .first();
        QCOMPARE(markCommercialSubmissionReviewed(stored, submission, "2026-03-05T08:00:00.000Z"), 2);
        const auto reviewedAt = [&](const char *list, int index) {
            return document.value(QLatin1String(list)).toArray().at(index).toObject().value("contractor_reviewed_at");
        };
        QCOMPARE(reviewedAt("provisional_sums", 0).toString(), QStringLiteral("2026-03-05T08:00:00.000Z"));
        QVERIFY(reviewedAt("provisional_sums", 1).isUndefined());
        QCOMPARE(reviewedAt("variations", 0).toString(), QStringLiteral("2026-03-05T08:00:00.000Z"));
        QVERIFY(reviewedAt("variations", 1).isUndefined());
        // An entry that is no object keeps its value and its place, so the indexes of the other
        // lines do not shift.
        QCOMPARE(document.value("variations").toArray().at(2), QJsonValue("not a line"));
        QCOMPARE(document.value("financial_statements"), before.value("financial_statements"));
        // Marking again stamps the same lines with the new time.
        QCOMPARE(markCommercialSubmissionReviewed(stored, submission, "2026-03-06T08:00:00.000Z"), 2);
        QCOMPARE(reviewedAt("variations", 0).toString(), QStringLiteral("2026-03-06T08:00:00.000Z"));
        // With a responder that no line has, nothing matches and the count is 0.
        submission.responder = QStringLiteral("Nobody");
        QCOMPARE(markCommercialSubmissionReviewed(stored, submission, "x"), 0);
    }

    void reviewedKeys_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("list") << R"(["b","a"])" << QStringList{"a", "b"};
        // A number in the stored list is read as its text, so 1 becomes "1" and is not dropped.
        QTest::newRow("numbers as text") << R"([1,"a"])" << QStringList{"1", "a"};
        QTest::newRow("not a list") << R"({"a":1})" << QStringList{};
        // The closing bracket is missing. Damaged text reads as an empty set, the same as blank
        // text or an object, and not as the part that could be parsed.
        QTest::newRow("damaged") << R"(["a")" << QStringList{};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void reviewedKeys() {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        const QSet<QString> read = reviewedClientSubmissionKeys(stored);
        // A QSet has no fixed order, so the keys are sorted before they are compared with the
        // expected list.
        QStringList sorted(read.cbegin(), read.cend());
        sorted.sort();
        QCOMPARE(sorted, keys);
        // Writing the set and reading it back has to give the same set, including the empty one
        // from the damaged and blank rows.
        QCOMPARE(reviewedClientSubmissionKeys(reviewedClientSubmissionKeysText(read)), read);
    }

    // Sorting makes the text depend on the keys alone, not on the order in which the set happens
    // to hold them.
    void keysAreWrittenSorted() {
        QCOMPARE(reviewedClientSubmissionKeysText({"p|b", "p|a", "a|z"}), QStringLiteral(R"(["a|z","p|a","p|b"])"));
    }

    // Lists what is still unreviewed, newest first and at most four. Records 0 to 4 were answered
    // at 08:00 on 1 to 5 March, so the result is Record 4 (5 March), Answered again (4 March,
    // 12:00), Record 3 (4 March, 08:00) and Record 2 (3 March). Records 1 and 0 are unreviewed too
    // but fall beyond the fourth place.
    void hubChoice() {
        ProjectActionItem reviewedBeforeLatest = answered("again", "Action", "2026-03-04T12:00:00Z");
        reviewedBeforeLatest.title = QStringLiteral("Answered again");
        // The review at 11:00 is older than the answer at 12:00, so the record counts as
        // unreviewed again and has to be listed.
        reviewedBeforeLatest.clientSubmissionReviewedAt = at("2026-03-04T11:00:00Z");
        ProjectActionItem reviewedAfter = answered("done", "Action", "2026-03-04T09:00:00Z");
        reviewedAfter.title = QStringLiteral("Seen at source");
        // Here the review at 09:30 follows the answer at 09:00, so the record is left out.
        reviewedAfter.clientSubmissionReviewedAt = at("2026-03-04T09:30:00Z");
        QList<ProjectActionItem> records{reviewedBeforeLatest, reviewedAfter};
        for (int i = 0; i < 5; ++i) {
            ProjectActionItem record =
                answered(QStringLiteral("r%1").arg(i), "Action", QStringLiteral("2026-03-0%1T08:00:00Z").arg(i + 1));
            record.title = QStringLiteral("Record %1").arg(i);
            records.append(record);
        }
        QList<ClientSubmission> all =
            clientSubmissionsForProject(records, SnagListNames{records::snagListTitle, records::snagListDate});
        all += commercialClientSubmissions(
            documentText(QJsonArray{}, QJsonArray{commercialLine("V 1", "2026-03-04T11:30:00Z", "Approved")}));
        // The commercial submissions were appended last, so this is V 1. Its 11:30 answer would
        // otherwise take third place; it carries no stamp in the document, so this key alone keeps
        // it out.
        const QSet<QString> reviewed{clientSubmissionReviewKey("p-1", all.last())}; // V 1 seen on this device
        const QList<ClientSubmission> shown = hubClientSubmissions("p-1", all, reviewed);
        QStringList titles;
        for (const ClientSubmission &submission : shown) {
            titles << submission.title;
        }
        QCOMPARE(titles, (QStringList{"Record 4", "Answered again", "Record 3", "Record 2"}));
    }

    void statusColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("further information") << "Further information required" << quint32(0xFFFACC15);
        QTest::newRow("signed off") << "Signed off" << quint32(0xFF22C55E);
        QTest::newRow("rejected") << "Rejected" << quint32(0xFFEF4444);
        QTest::newRow("submitted") << "Submitted" << quint32(0xFF20C7F4);
        // Surrounding spaces and letter case do not matter when a status is matched.
        QTest::newRow("approved with comments, other case") << " approved WITH comments " << quint32(0xFF22C55E);
        QTest::newRow("more information") << "More information required" << quint32(0xFFFACC15);
        QTest::newRow("statement line asks for a breakdown") << "Breakdown requested" << quint32(0xFFFACC15);
        QTest::newRow("statement line disputed") << "Disputed" << quint32(0xFFEF4444);
        QTest::newRow("variation accepted") << "Accepted" << quint32(0xFF22C55E);
        QTest::newRow("several answers") << "Client response" << quint32(0xFF20C7F4);
        // The text holds "Approved" but gets the same colour as "Submitted", so a status has to
        // match as a whole and not by a word inside it.
        QTest::newRow("longer text holding a word") << "Approved with action" << quint32(0xFF20C7F4);
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(quint32, colour);
        QCOMPARE(clientSubmissionStatusColor(status), colour);
    }

    // ---- RFI link ----

    void openRfis() {
        // Closed RFIs are left out. A record counts as an RFI by its category or, like the "Query"
        // below, by a reference such as RFI-004; the plain action is neither. The result keeps the
        // order of the input.
        ProjectActionItem closed = siteRecord("closed", "RFI");
        closed.status = QStringLiteral("Closed");
        ProjectActionItem byReference = siteRecord("by-ref", "Query");
        byReference.reference = QStringLiteral("RFI-004");
        const QList<ProjectActionItem> open =
            openRfiSubmissions({closed, siteRecord("action", "Action"), byReference, siteRecord("rfi", "RFI")});
        QCOMPARE(recordIdsOf(open), (QStringList{"by-ref", "rfi"}));
    }

    // The rows walk down the fallbacks: manager, then surveyor, then the creator, then the word
    // "Contractor". "TBC" counts as no name, just as an empty string does.
    void issuingParty_data() {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("surveyor");
        QTest::addColumn<QString>("createdBy");
        QTest::addColumn<QString>("party");
        QTest::newRow("manager") << "Pat Manager"
                                 << "Quinn"
                                 << "u-1"
                                 << "Pat Manager";
        QTest::newRow("placeholder manager") << "TBC"
                                             << "Quinn"
                                             << "u-1"
                                             << "Quinn";
        QTest::newRow("creator") << "TBC"
                                 << ""
                                 << "u-1"
                                 << "u-1";
        QTest::newRow("nobody") << "TBC"
                                << "TBC"
                                << ""
                                << "Contractor";
    }
    void issuingParty() {
        QFETCH(QString, manager);
        QFETCH(QString, surveyor);
        QFETCH(QString, createdBy);
        QFETCH(QString, party);
        Project project = siteNotesProject();
        project.projectManagerName = manager;
        project.quantitySurveyorName = surveyor;
        // An empty cell leaves the project's creator as siteNotesProject set it, so the last row
        // relies on that fixture naming none.
        if (!createdBy.isEmpty()) {
            project.createdBy = createdBy;
        }
        QCOMPARE(rfiIssuingParty(project), party);
    }

    // The base address loses its path, query and fragment, and the review parameters take their
    // place. The space in "p 1" becomes %20 and the plus in "t+k" becomes %2B, since a bare plus
    // may be read as a space on the receiving side.
    void linkAndMessages() {
        QCOMPARE(
            rfiClientReviewLink(QUrl("https://app.example.com/base?x=1#f"), "p 1", "t+k").toString(QUrl::FullyEncoded),
            QStringLiteral("https://app.example.com/?clientActionsReview=p%201&token=t%2Bk&type=rfi"));
        QCOMPARE(rfiLinkReadyMessage(1, false),
                 QStringLiteral("The live RFI link is ready to send and includes all 1 open RFIs."));
        // The second argument adds the sentence that says the link was also copied.
        QCOMPARE(rfiLinkReadyMessage(3, true),
                 QStringLiteral("The live RFI link is ready to send and includes all 3 open RFIs. It has also been "
                                "copied."));
    }

    // A record counts as issued to the client in three ways: through the entry written when the
    // link is issued, through a signed-off client status, or through a journal entry of type
    // Client. One such record in the list is enough.
    void issuedToClient() {
        ProjectActionItem stamped = siteRecord("rfi", "RFI");
        QVERIFY(!hasIssuedClientRecord({stamped}));
        stamped.clientJournal.append(rfiLinkIssuedEntry("Contractor", at("2026-03-04T10:00:00Z")));
        QVERIFY(hasIssuedClientRecord({siteRecord("x"), stamped}));
        // The entry keeps its time as UTC text with milliseconds, even though the input had whole
        // seconds.
        QCOMPARE(stamped.clientJournal.last().value("created_at").toString(),
                 QStringLiteral("2026-03-04T10:00:00.000Z"));
        ProjectActionItem signedOff = siteRecord("s");
        signedOff.clientStatus = QStringLiteral(" Signed Off ");
        QVERIFY(hasIssuedClientRecord({signedOff}));
        ProjectActionItem clientEntry = siteRecord("c");
        // The type alone decides here, as the entry has neither a status nor a comment.
        clientEntry.clientJournal.append(QCborMap{{QStringLiteral("type"), QStringLiteral("Client")}});
        QVERIFY(hasIssuedClientRecord({clientEntry}));
        // A trade link, whatever its note says, is not the client's.
        ProjectActionItem tradeLink = siteRecord("t");
        // The word "client" appears only in the comment, which must not count. A rule that
        // searched the whole entry for it would wrongly report this record as issued.
        tradeLink.clientJournal.append(
            QCborMap{{QStringLiteral("type"), QStringLiteral("contractor")},
                     {QStringLiteral("status"), QStringLiteral("Trade link issued")},
                     {QStringLiteral("comment"), QStringLiteral("Copy issued to the client")}});
        QVERIFY(!hasIssuedClientRecord({tradeLink}));
    }
};

} // namespace submissionrulestest

using submissionrulestest::TestSiteClientSubmissionRules;

} // namespace

// No widget is created in these tests, so they run without a GUI application.
PELLORIN_TEST_GUILESS_MAIN(TestSiteClientSubmissionRules)
#include "test_site_client_submission_rules.moc"
