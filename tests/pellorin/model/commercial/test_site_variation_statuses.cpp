// How change control reads variations: free status text onto the five statuses, the document's
// lines and the Variation site notes, their merge into one list and the site app's order.

#include "model/commercial/domain/variation_statuses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "test_registry.h"

namespace {
namespace variationstatusestest {

using namespace pellorin;
using namespace pellorin::site;

// Malformed JSON does not fail here: QJsonDocument::fromJson returns a null document and object()
// turns that into an empty object. A typo in a test's JSON text therefore shows up as a line made
// of fallback values, such as "Variation 1", not as a parse error.
QJsonObject objectOf(const char *json) { return QJsonDocument::fromJson(json).object(); }

// Builds a note that passes the Variation filter, with its photo and reference derived from the
// id. A merged entry showing photo-of-n1 therefore proves which note supplied the photos. Client
// status, status and journal stay at their defaults, so tests that depend on them set them
// afterwards.
ProjectActionItem variationNote(const QString &id, const QString &title, const QStringList &tags = {}) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = QStringLiteral("p1");
    record.category = QStringLiteral("Variation");
    record.title = title;
    record.reference = QStringLiteral("SN-") + id;
    record.tags = tags;
    record.photoUrls = {QStringLiteral("photo-of-") + id};
    // This date surfaces as the requested date "04 Mar 2026" in siteNotesListWithTheirOwnData, so
    // changing it breaks that test.
    record.raisedAt = *Instant::parse(QStringLiteral("2026-03-04T10:00:00"));
    return record;
}

// The position counts from 1 while the resulting index counts from 0: position 4 gives index 3 and
// the fallback reference VAR-4. With nothing passed as the third argument, statement names are
// worked out from the statement id.
MobileVariationStatus rowStatus(const char *json, int position) {
    return variationStatusFromRow(StoredCommercialLine::ofJson(objectOf(json)), position, {});
}

// title|status|statement|source|photos of each listed variation, in order.
QStringList shapeOf(const QList<MobileVariationStatus> &statuses) {
    // Each entry becomes one text, so a failed comparison names the differing entry and prints all
    // its fields at once. After the photos come two more fields: the index, where -1 means no
    // document line is behind the entry, and "note" or "-" for whether it carries the site note.
    // The field order must match the expected texts in linesAndNotesMerge_data.
    QStringList shape;
    for (const MobileVariationStatus &status : statuses) {
        shape << QStringList{status.title,
                             status.status,
                             status.financialStatementId,
                             status.sourceActionId,
                             status.photoUrls.join(QLatin1Char(',')),
                             QString::number(status.index),
                             status.sourceAction ? QStringLiteral("note") : QStringLiteral("-")}
                     .join(QLatin1Char('|'));
    }
    return shape;
}

class TestSiteVariationStatuses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several rows contain words of two statuses on purpose. They pin the order in which the words
    // are tested, so a change to that order shows up here first.
    void freeTextReadsAsOneOfFiveStatuses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("not required") << "Not required"
                                      << "Not required";
        QTest::newRow("no action required") << "no action required"
                                            << "Not required";
        QTest::newRow("deleted") << "Deleted by QS"
                                 << "Not required";
        // Both an approval and "not required" appear in the text, and "not required" must be
        // tested first. Otherwise a variation that was dropped later would still count as
        // approved.
        QTest::newRow("not required beats approval") << "approved, now not required"
                                                     << "Not required";
        QTest::newRow("approved with more words") << " Approved on site "
                                                  << "Approved";
        // "Agreed" approves when it is the whole text, in any case. The next row shows that extra
        // words take that away: "Agreed with changes" is conditional and stays Pending.
        QTest::newRow("agreed alone") << "AGREED"
                                      << "Approved";
        QTest::newRow("agreed with more words") << "Agreed with changes"
                                                << "Pending";
        // Unlike "agreed", "accepted" counts anywhere in the text.
        QTest::newRow("accepted") << "client accepted"
                                  << "Approved";
        QTest::newRow("signed off") << "Signed off"
                                    << "Approved";
        // This row and the five after it each contain an approval word that is negated. A plain
        // search for "approved", "accepted" or "signed off" would read all six as approvals, so
        // the negated forms have to be recognised before that search decides.
        QTest::newRow("not approved") << "not approved"
                                      << "Rejected";
        QTest::newRow("disapproved") << "Disapproved"
                                     << "Rejected";
        QTest::newRow("unapproved") << "unapproved"
                                    << "Rejected";
        QTest::newRow("not accepted") << "Not accepted"
                                      << "Rejected";
        QTest::newRow("nonaccepted") << "nonaccepted"
                                     << "Rejected";
        QTest::newRow("not signed off") << "not signed off"
                                        << "Rejected";
        // A negated approval does not settle the whole text. The first "approved" is cancelled by
        // "not", but the second stands by itself and wins.
        QTest::newRow("a later approval still approves") << "not approved at first, approved later"
                                                         << "Approved";
        QTest::newRow("rejected") << "Rejected by client"
                                  << "Rejected";
        QTest::newRow("disputed") << "in dispute"
                                  << "Rejected";
        QTest::newRow("breakdown") << "Breakdown requested"
                                   << "Breakdown requested";
        // Waiting for information is treated as the same state as asking for a breakdown, although
        // the text shares no word with the status it maps to.
        QTest::newRow("awaiting information") << "awaiting information"
                                              << "Breakdown requested";
        QTest::newRow("pending") << "Pending"
                                 << "Pending";
        // Unknown text falls back to Pending, so a status word nobody planned for cannot turn into
        // an approval or a rejection.
        QTest::newRow("anything else") << "Open"
                                       << "Pending";
        QTest::newRow("empty") << ""
                               << "Pending";
    }
    void freeTextReadsAsOneOfFiveStatuses() {
        QFETCH(QString, text);
        QFETCH(QString, status);
        // The comparison is exact, so the spelling and capitals of the five results are part of
        // the contract.
        QCOMPARE(normaliseVariationStatus(text), status);
    }

    void clientAndInternalStatusesResolve_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("internal");
        QTest::addColumn<QString>("resolved");
        // A client status of Pending means no answer yet, so it gives way to whatever the internal
        // side recorded.
        QTest::newRow("pending client leaves the internal") << "Pending"
                                                            << "Rejected"
                                                            << "Rejected";
        // Approval outranks a rejection even when the client is the one who rejected. This is the
        // case where a client answer other than Pending loses.
        QTest::newRow("approval on either side wins") << "Rejected"
                                                      << "Approved"
                                                      << "Approved";
        // With no approval on either side, a client answer other than Pending beats the internal
        // status.
        QTest::newRow("client answer over internal") << "Not required"
                                                     << "Breakdown requested"
                                                     << "Not required";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Pending";
    }
    void clientAndInternalStatusesResolve() {
        QFETCH(QString, client);
        QFETCH(QString, internal);
        QFETCH(QString, resolved);
        QCOMPARE(resolvedVariationStatus(client, internal), resolved);
    }

    // The rows follow the order of precedence: the tag first, then a journal entry that says not
    // required, then the client and internal statuses resolved together.
    void aSiteNoteStatusHonoursTheQsDecisions_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("journalStatus");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        // The tag is matched after trimming and without regard to case, and it overrides even a
        // client status of Approved.
        QTest::newRow("tagged not required") << QStringList{" QS-Not-Required "} << ""
                                             << "Approved"
                                             << "Open"
                                             << "Not required";
        // The journal's text goes through the same free-text reading as other statuses: "no action
        // required" is not the literal status name, yet it counts as Not required.
        QTest::newRow("journal says not required") << QStringList{} << "no action required"
                                                   << "Pending"
                                                   << "Open"
                                                   << "Not required";
        // A journal answer other than not required is passed over. The result comes from client
        // "Pending" and internal "Open", which resolve to Pending, and not from the journal's
        // Rejected.
        QTest::newRow("journal of another answer") << QStringList{} << "Rejected"
                                                   << "Pending"
                                                   << "Open"
                                                   << "Pending";
        // The client text is trimmed before it is read as Pending, which lets the internal
        // Rejected through.
        QTest::newRow("resolved otherwise") << QStringList{} << ""
                                            << " Pending "
                                            << "Rejected"
                                            << "Rejected";
    }
    void aSiteNoteStatusHonoursTheQsDecisions() {
        QFETCH(QStringList, tags);
        QFETCH(QString, journalStatus);
        QFETCH(QString, clientStatus);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        ProjectActionItem record = variationNote(QStringLiteral("n1"), QStringLiteral("Kerb"), tags);
        record.clientStatus = clientStatus;
        record.status = status;
        // An empty column means no journal entry at all, which is a different case from an entry
        // with an empty status.
        if (!journalStatus.isEmpty()) {
            QCborMap entry;
            entry.insert(QStringLiteral("type"), QStringLiteral("client"));
            entry.insert(QStringLiteral("status"), journalStatus);
            record.clientJournal.append(entry);
        }
        QCOMPARE(variationActionStatus(record), expected);
    }

    void aLineReadsWithItsFallbacks() {
        // A blank description and an empty item both count as missing, so the title falls back to
        // the position. The status is still read, since the fallbacks apply field by field.
        const MobileVariationStatus bare = rowStatus(R"({"description":"  ","item":"","status":"Approved"})", 4);
        QCOMPARE(bare.index, 3);
        QCOMPARE(bare.title, QStringLiteral("Variation 4"));
        QCOMPARE(bare.reference, QStringLiteral("VAR-4"));
        QCOMPARE(bare.status, QStringLiteral("Approved"));
        QCOMPARE(bare.financialStatementName, QStringLiteral("Project financial statement"));

        // Each field is padded, repeated or a placeholder, so this one line passes through the
        // trimming, the requester cleaning and the status resolution together. The numeric item is
        // not used because the description comes first.
        const MobileVariationStatus full = rowStatus(R"({"description":" Door ","item":7,"bq_ref":"B/12",
            "requested_by":"Bob / bob","requested_date":" 01/02/26 ","client_status":"Pending","status":"Rejected",
            "client_signature":"Client / cleit","comments":"  see drawing ","source_action_id":" n9 ",
            "client_responded_at":"2026-02-03T10:00:00Z","financial_statement_id":"loi-works"})",
                                                     1);
        QCOMPARE(full.title, QStringLiteral("Door"));
        QCOMPARE(full.reference, QStringLiteral("B/12"));
        QCOMPARE(full.requestedBy, QStringLiteral("Bob"));
        QCOMPARE(full.requestedDate, QStringLiteral("01/02/26"));
        QCOMPARE(full.status, QStringLiteral("Rejected"));
        // The signature "Client / cleit" is placeholder text and no person's name, so cleaning
        // leaves nothing and no responder is shown.
        QCOMPARE(full.clientResponder, QString());
        QCOMPARE(full.comment, QStringLiteral("see drawing"));
        QCOMPARE(full.sourceActionId, QStringLiteral("n9"));
        QVERIFY(full.clientRespondedAt);
        // The time is compared as written back in UTC, which always carries six decimal places
        // here even though the input had none.
        QCOMPARE(full.clientRespondedAt->toIsoUtc(), QStringLiteral("2026-02-03T10:00:00.000000Z"));
        QCOMPARE(full.financialStatementName, QStringLiteral("LOI works"));
        // Without a description, the item text becomes the title before the numbered fallback is
        // tried.
        QCOMPARE(rowStatus(R"({"item":"Item 2"})", 2).title, QStringLiteral("Item 2"));
        // A time that cannot be parsed leaves the field empty and does not reject the line.
        QVERIFY(!rowStatus(R"({"client_responded_at":"soon"})", 1).clientRespondedAt);
    }

    void photosComeFromTheFirstKeyThatIsNotNull_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("photos");
        // Blank entries are dropped from the chosen list, and lists under later keys are not added
        // to it.
        QTest::newRow("first key") << R"({"photo_urls":["a"," ",""],"photoUrls":["b"]})" << QStringList{"a"};
        QTest::newRow("null skipped") << R"({"photo_urls":null,"photoUrls":["b"]})" << QStringList{"b"};
        // Entries that are not blank keep their spaces, so blankness is tested on trimmed text but
        // the original is stored.
        QTest::newRow("last key") << R"({"evidence_photos":[" c "]})" << QStringList{" c "};
        // The first key that is not null decides even when its value is unusable. The text "a"
        // gives no photos, and the good list under the next key is not consulted.
        QTest::newRow("not a list") << R"({"photo_urls":"a","photoUrls":["b"]})" << QStringList{};
        QTest::newRow("none") << R"({})" << QStringList{};
    }
    void photosComeFromTheFirstKeyThatIsNotNull() {
        QFETCH(QString, row);
        QFETCH(QStringList, photos);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid while rowStatus parses it.
        QCOMPARE(rowStatus(row.toUtf8().constData(), 1).photoUrls, photos);
    }

    void aDocumentListsItsObjectLinesInPlace() {
        // Entries that are not objects sit in both lists. They must be skipped without shifting
        // what follows, because an index refers to a place in the stored array.
        const QJsonObject document = objectOf(R"({
            "financial_statements":[{"id":"loi-works","name":"First works"},"junk",{"id":"po","name":" "}],
            "variations":[{"description":"A","financial_statement_id":"loi-works"},"stray",
                          {"description":"B","financial_statement_id":"po"}]})");
        const QList<MobileVariationStatus> statuses =
            variationStatusesOfDocument(StoredCommercialDocument::ofJson(document));
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses[0].index, 0);
        // The name stored in the document wins over the one derived from the id, which would have
        // been "LOI works".
        QCOMPARE(statuses[0].financialStatementName, QStringLiteral("First works"));
        // "stray" is not listed but still takes up index 1, so B keeps index 2 and gets the
        // reference VAR-3. Numbering just the listed lines would give 1 and VAR-2, and an edit by
        // index would then hit the wrong entry.
        QCOMPARE(statuses[1].index, 2);
        QCOMPARE(statuses[1].reference, QStringLiteral("VAR-3"));
        // A blank stored name counts as missing, so the name is made from the id "po".
        QCOMPARE(statuses[1].financialStatementName, QStringLiteral("Po"));
        // Variations stored as an object where a list is expected give an empty result, not a
        // failure.
        QVERIFY(
            variationStatusesOfDocument(StoredCommercialDocument::ofJson(objectOf(R"({"variations":{}})"))).isEmpty());
    }

    void statementIdsGetReadableNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << ""
                               << "Project financial statement";
        QTest::newRow("project") << " project-statement "
                                 << "Project financial statement";
        // This id and the next are special cases. The general rule capitalises each word and would
        // give "Loi Works" and "Main Works".
        QTest::newRow("letter of intent") << "loi-works"
                                          << "LOI works";
        QTest::newRow("main works") << "main-works"
                                    << "Main works";
        QTest::newRow("words") << "phase_2-works"
                               << "Phase 2 Works";
        // Runs of hyphens and underscores act as one separator, and those at either end leave no
        // empty words.
        QTest::newRow("runs of separators") << "--east__wing-"
                                            << "East Wing";
        // Just the first letter of each word is raised. The rest is left alone, so "aB" becomes
        // "AB" and not "Ab".
        QTest::newRow("rest kept as typed") << "block-aB"
                                            << "Block AB";
    }
    void statementIdsGetReadableNames() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(financialStatementDisplayName(id), name);
    }

    void requestersAreCleaned_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("blank") << "   "
                               << "";
        // The inner double space is collapsed before the text is compared with the placeholder,
        // and case is ignored.
        QTest::newRow("placeholder") << " Requested  By "
                                     << "";
        QTest::newRow("owner trade") << "Owner/Trade"
                                     << "";
        // "cleit" is accepted as a spelling of client, so both parts are placeholders and nothing
        // remains.
        QTest::newRow("client misspelt") << "Client / cleit"
                                         << "";
        // Repeats are found without regard to case, and the first spelling is the one kept.
        QTest::newRow("repeat in another case") << "Bob / bob"
                                                << "Bob";
        // A bar separates parts just as a slash does, and the result is joined again with " / ".
        QTest::newRow("bar separator") << "Bob | Smith"
                                       << "Bob / Smith";
        QTest::newRow("empty parts dropped") << "Bob // | Smith /"
                                             << "Bob / Smith";
        QTest::newRow("single name unchanged") << " Site team "
                                               << "Site team";
        // "Client" is kept when a real name stands beside it. Dropping it would lose which side
        // the person is on.
        QTest::newRow("client with a name") << "Client / Ann"
                                            << "Client / Ann";
    }
    void requestersAreCleaned() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanVariationRequestedBy(text), cleaned);
        QCOMPARE(cleanVariationRequestedBy(std::nullopt), QString());
    }

    void siteNotesListWithTheirOwnData() {
        // The title is blank to force its fallback, and the statement id comes from a tag with
        // spaces around the value. The extra "mobile" tag shows that unrelated tags are passed
        // over.
        ProjectActionItem note =
            variationNote(QStringLiteral("n1"), QStringLiteral(" "),
                          {QStringLiteral("mobile"), QStringLiteral("financial-statement: loi-works ")});
        // With nobody recorded as raising the note, the owner name is used, and it goes through
        // the same cleaning: "Site team / site team" becomes "Site team".
        note.raisedBy = std::nullopt;
        note.ownerName = QStringLiteral("Site team / site team");
        note.reference = QStringLiteral(" ");
        note.clientResponder = QStringLiteral(" Ann ");
        ProjectActionItem action = variationNote(QStringLiteral("n2"), QStringLiteral("Not a variation"));
        action.category = QStringLiteral("Action");
        // The removal tag hides a note even though its category is Variation, so one of the three
        // notes is left.
        const ProjectActionItem removed =
            variationNote(QStringLiteral("n3"), QStringLiteral("Gone"), {QStringLiteral("qs-removed-variation")});
        const QList<MobileVariationStatus> statuses = suppliedVariationStatuses({note, action, removed});
        QCOMPARE(statuses.size(), 1);
        const MobileVariationStatus &status = statuses.first();
        // An index of -1 marks an entry that has no line in the document. Code that edits a line
        // by its index has to rule this value out first.
        QCOMPARE(status.index, -1);
        QCOMPARE(status.title, QStringLiteral("Supplied variation"));
        QCOMPARE(status.reference, QStringLiteral("ACT"));
        QCOMPARE(status.requestedBy, QStringLiteral("Site team"));
        QCOMPARE(status.requestedDate, QStringLiteral("04 Mar 2026"));
        QCOMPARE(status.financialStatementId, QStringLiteral("loi-works"));
        QCOMPARE(status.financialStatementName, QStringLiteral("LOI works"));
        QCOMPARE(status.clientResponder, QStringLiteral("Ann"));
        QCOMPARE(status.sourceActionId, QStringLiteral("n1"));
        // The pointer is tested before it is followed, so a missing note fails the check and does
        // not crash the run.
        QVERIFY(status.sourceAction && status.sourceAction->id == QStringLiteral("n1"));
    }

    // The same object is changed step by step, so the order of the checks matters. The title is
    // used first, the reference takes over once the title is blank, and a note id then replaces
    // both, along with the statement. Every part is trimmed, and the statement, title and
    // reference are lower-cased.
    void identityFollowsTheNoteThenStatementAndTitle() {
        MobileVariationStatus status;
        status.financialStatementId = QStringLiteral(" LOI ");
        status.title = QStringLiteral(" Extra Door ");
        status.reference = QStringLiteral("VAR-1");
        QCOMPARE(variationIdentity(status), QStringLiteral("loi|title:extra door"));
        status.title = QStringLiteral(" ");
        QCOMPARE(variationIdentity(status), QStringLiteral("loi|ref:var-1"));
        status.sourceActionId = QStringLiteral(" n1 ");
        QCOMPARE(variationIdentity(status), QStringLiteral("action:n1"));
    }

    // Statement lines (json list) merged with notes, each listed as title|status|statement|source|
    // photos|index|whether it carries the note.
    void linesAndNotesMerge_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QList<ProjectActionItem>>("notes");
        QTest::addColumn<QStringList>("listed");

        // The statement tag "loi" is what lets later rows tell a match within one statement from a
        // match across two.
        const ProjectActionItem kerb =
            variationNote(QStringLiteral("n1"), QStringLiteral("Kerb"), {QStringLiteral("financial-statement:loi")});
        // The line supplies title, status and index. The note supplies the photos because the line
        // has none.
        QTest::newRow("joined by source id: statement status, note photos")
            << R"([{"description":"Kerb line","status":"Approved","source_action_id":"n1","financial_statement_id":"loi"}])"
            << QList<ProjectActionItem>{kerb} << QStringList{"Kerb line|Approved|loi|n1|photo-of-n1|0|note"};
        // Photos on the line win over the note's. The statement stays empty too: the note's "loi"
        // is not copied onto the line.
        QTest::newRow("line photos kept")
            << R"([{"description":"Kerb","photo_urls":["mine"],"source_action_id":"n1"}])"
            << QList<ProjectActionItem>{kerb} << QStringList{"Kerb|Pending||n1|mine|0|note"};
        // Titles match after trimming and without regard to case, and the line then takes over the
        // note's id as its source.
        QTest::newRow("joined by title when the line has no source id")
            << R"([{"description":" kerb ","status":"Rejected","financial_statement_id":"loi"}])"
            << QList<ProjectActionItem>{kerb} << QStringList{"kerb|Rejected|loi|n1|photo-of-n1|0|note"};
        // An empty statement id on one side does not block a title match. Two different ids do, as
        // the next row shows.
        QTest::newRow("title join across an empty statement id")
            << R"([{"description":"Kerb"}])" << QList<ProjectActionItem>{kerb}
            << QStringList{"Kerb|Pending||n1|photo-of-n1|0|note"};
        // Both statements are known and differ, so the entries stay apart. Notes without a line
        // are listed ahead of the document's lines.
        QTest::newRow("no title join across statements")
            << R"([{"description":"Kerb","financial_statement_id":"po"}])" << QList<ProjectActionItem>{kerb}
            << QStringList{"Kerb|Pending|loi|n1|photo-of-n1|-1|note", "Kerb|Pending|po|||0|-"};
        // Once a line names a source note, that id is the one link considered. Falling back to the
        // title could attach the line to a different note.
        QTest::newRow("a line naming an unloaded note never joins by title")
            << R"([{"description":"Kerb","source_action_id":"n7"}])" << QList<ProjectActionItem>{kerb}
            << QStringList{"Kerb|Pending|loi|n1|photo-of-n1|-1|note", "Kerb|Pending||n7||0|-"};
        // When the quantity surveyor has ruled the note out, the note is what stays listed. The
        // line's Pending disappears and its index 0 gives way to -1.
        QTest::newRow("a not-required title match hides the line and stays")
            << R"([{"description":"Kerb","status":"Pending"}])"
            << QList<ProjectActionItem>{variationNote(QStringLiteral("n1"), QStringLiteral("Kerb"),
                                                      {QStringLiteral("qs-not-required")})}
            << QStringList{"Kerb|Not required||n1|photo-of-n1|-1|note"};
        QTest::newRow("a not-required note named by its line stays listed as the note")
            << R"([{"description":"Kerb","status":"Pending","source_action_id":"n1"}])"
            << QList<ProjectActionItem>{variationNote(QStringLiteral("n1"), QStringLiteral("Kerb"),
                                                      {QStringLiteral("qs-not-required")})}
            << QStringList{"Kerb|Not required||n1|photo-of-n1|-1|note"};
        // Both lines share the identity "|title:gate". The later one supplies title, status and
        // index, while the earlier photos survive because the later line has none.
        QTest::newRow("two id-less lines of one title become one")
            << R"([{"description":"Gate","photo_urls":["first"],"status":"Approved"},
                  {"description":"GATE ","status":"Pending"}])"
            << QList<ProjectActionItem>{} << QStringList{"GATE|Pending|||first|1|-"};
        // The removed note is filtered out before the merge. The line keeps its source id n1 but
        // finds no note, so it has no photos and is marked "-".
        QTest::newRow("a removed note hides, its line stays")
            << R"([{"description":"Kerb","source_action_id":"n1"}])"
            << QList<ProjectActionItem>{variationNote(QStringLiteral("n1"), QStringLiteral("Kerb"),
                                                      {QStringLiteral("qs-removed-variation")})}
            << QStringList{"Kerb|Pending||n1||0|-"};
        // The line takes n1, the first match, and n2 stays as an entry of its own. The two share a
        // title but have different identities, action:n1 and action:n2, so they are not folded
        // together.
        QTest::newRow("the first title match in list order")
            << R"([{"description":"Kerb"}])"
            << QList<ProjectActionItem>{variationNote(QStringLiteral("n1"), QStringLiteral("Kerb")),
                                        variationNote(QStringLiteral("n2"), QStringLiteral("Kerb"))}
            << QStringList{"Kerb|Pending||n2|photo-of-n2|-1|note", "Kerb|Pending||n1|photo-of-n1|0|note"};
    }
    void linesAndNotesMerge() {
        QFETCH(QString, lines);
        QFETCH(QList<ProjectActionItem>, notes);
        QFETCH(QStringList, listed);
        QJsonObject document;
        // The document holds nothing but variations, so no stored statement names are involved.
        document.insert(QStringLiteral("variations"), QJsonDocument::fromJson(lines.toUtf8()).array());
        const QList<MobileVariationStatus> merged = mergeVariationStatuses(
            variationStatusesOfDocument(StoredCommercialDocument::ofJson(document)), suppliedVariationStatuses(notes));
        QCOMPARE(shapeOf(merged), listed);
    }

    void theSiteOrderComparesCharacterCodes() {
        MobileVariationStatus a;
        a.reference = QStringLiteral("VAR-10");
        a.title = QStringLiteral("b");
        MobileVariationStatus b;
        b.reference = QStringLiteral("VAR-2");
        b.title = QStringLiteral("a");
        // References are compared before titles and character by character: "VAR-10" sorts before
        // "VAR-2" because '1' comes before '2'. The titles point the other way, which proves that
        // the reference decides.
        QVERIFY(compareVariationForSite(a, b) < 0);
        QVERIFY(compareVariationForSite(b, a) > 0);
        MobileVariationStatus c = a;
        c.title = QStringLiteral("B");
        // With equal references the title decides, and capital B (66) comes before small b (98). A
        // comparison that ignored case would return 0 here.
        QVERIFY(compareVariationForSite(c, a) < 0);
        QCOMPARE(compareVariationForSite(a, a), 0);
        MobileVariationStatus lower = a;
        lower.reference = QStringLiteral("var-1");
        // Capital V (86) comes before small v (118), so case outweighs the number that follows.
        QVERIFY(compareVariationForSite(a, lower) < 0);
    }

    void approvedAndNotRequiredTests() {
        QVERIFY(isApprovedVariation(QStringLiteral("APPROVED")));
        QVERIFY(!isApprovedVariation(QStringLiteral("Pending")));
        QVERIFY(isNotRequiredVariation(QStringLiteral("Not required")));
        // The words may stand inside a longer text and in capitals, so callers can pass stored
        // free text without normalising it first.
        QVERIFY(isNotRequiredVariation(QStringLiteral("marked NOT REQUIRED by QS")));
        QVERIFY(!isNotRequiredVariation(QStringLiteral("Rejected")));
    }
};

} // namespace variationstatusestest

using variationstatusestest::TestSiteVariationStatuses;

} // namespace

PELLORIN_TEST_MAIN(TestSiteVariationStatuses)
#include "test_site_variation_statuses.moc"
