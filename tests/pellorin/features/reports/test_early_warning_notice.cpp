// The stored form of a potential event: the details text written and read back, the printed
// event record reading the same text, the reference numbering, the tags and the record a save
// builds, new and edited.

#include "features/reports/domain/early_warning_notice.h"
#include "features/reports/domain/project_event_record.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Pins how a potential event is stored and read back. A filled notice is written to one labelled
// details text, which two separate readers then take apart; other tests feed rough or nested text
// straight to the first reader. The rest covers what a save adds around that text: the next
// reference, the merged tags, the attachment entries and the finished record. The helpers above
// the class supply the notice, the earlier records and the journal entries, so a value changed
// there moves expected results in several tests. The slots share no state and can run in any
// order.
Project ewnProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Mill Lane");
    project.clientName = QStringLiteral("Harbour Homes");
    return project;
}

// Turns on the five effect flags and fills the text fields, so a test starts from a complete
// notice and clears what it wants missing. The line break inside the description makes the round
// trip cover text of more than one line.
EarlyWarningNotice ewnFullNotice() {
    EarlyWarningNotice notice;
    notice.project = ewnProject();
    notice.reference = QStringLiteral("PE-004");
    notice.subject = QStringLiteral("Potential Event - Mill Lane - Late steel");
    // Given in UTC, so the raised time compared in newRecordFields does not move with the time
    // zone of the machine.
    notice.noticeDate = QDateTime(QDate(2026, 6, 5), QTime(9, 30), Qt::UTC);
    notice.raisedBy = QStringLiteral("Ann Surveyor");
    notice.position = QStringLiteral("Quantity Surveyor");
    notice.company = QStringLiteral("Builders Ltd");
    notice.contactDetails = QStringLiteral("ann@example.com");
    notice.issuedTo = QStringLiteral("Employer's Agent");
    notice.brief = QStringLiteral("Late steel");
    notice.description = QStringLiteral("Steel frame drawings are late.\nSecond paragraph.");
    notice.impact = QStringLiteral("Two weeks on the frame.");
    notice.mitigation = QStringLiteral("Chase the engineer by Friday.");
    notice.affectsPrices = true;
    notice.affectsCompletionDate = true;
    notice.affectsKeyDates = true;
    notice.affectsQuality = true;
    notice.affectsSequencing = true;
    return notice;
}

// The id repeats the reference, so a blank reference also gives a blank id. editKeepsOthersValues
// replaces the id afterwards.
ProjectActionItem ewnReferenced(const QString &reference) {
    ProjectActionItem item;
    item.id = reference;
    item.projectId = QStringLiteral("p1");
    item.reference = reference;
    return item;
}

// The entries a save builds carry no marker, so the marker tells a kept entry from a rebuilt one
// of the same type.
QCborMap ewnJournalEntry(const QString &type, const QString &marker) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), type);
    entry.insert(QStringLiteral("marker"), marker);
    return entry;
}

// Flattens the journal to one string per entry, so content and order compare in a single step. A
// key that is absent reads as an empty string: a rebuilt meta entry gives "potential-event-meta/",
// while an old one from ewnJournalEntry gives "potential-event-meta/old".
QStringList ewnJournalTypes(const ProjectActionItem &item) {
    QStringList types;
    for (const QCborMap &entry : item.clientJournal) {
        types << entry.value(QStringLiteral("type")).toString() + QLatin1Char('/') +
                     entry.value(QStringLiteral("marker")).toString() +
                     entry.value(QStringLiteral("storage_path")).toString();
    }
    return types;
}

} // namespace

// Qt Test calls the private slots in turn and runs a slot once per row of the _data function with
// the same name. Renaming one of the pair without the other cuts the slot off from its rows.
class TestEarlyWarningNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Round trip: what registerDetails writes must come back unchanged from both readers, so a
    // label changed in the writer has to change in both of them too.
    void writtenDetailsReadBack() {
        const EarlyWarningNotice notice = ewnFullNotice();
        const QString text = early_warning_notice::registerDetails(
            notice, QStringLiteral("JCT"), QStringLiteral("Other"), QStringLiteral("Sent to client"));
        const PotentialEventDetails read = PotentialEventDetails::parse(text);
        QVERIFY(read.structured);
        QCOMPARE(read.contractFramework, std::optional<QString>(QStringLiteral("JCT")));
        QCOMPARE(read.communicationPurpose, std::optional<QString>(QStringLiteral("Other")));
        QCOMPARE(read.subject, std::optional<QString>(notice.subject));
        QCOMPARE(read.description, std::optional<QString>(notice.description));
        QCOMPARE(read.impact, std::optional<QString>(notice.impact));
        QCOMPARE(read.mitigation, std::optional<QString>(notice.mitigation));
        QCOMPARE(read.affectedItems, notice.affectedItems());
        // Comparing with affectedItems() alone would also pass if both lists were empty. The count
        // ties the result to the five flags that are set.
        QCOMPARE(read.affectedItems.size(), 5);
        // The status is checked in the raw text, along with the blank line that separates it from
        // the subject block.
        QVERIFY(text.contains(QStringLiteral("Communication status: Sent to client\n\nSubject: ")));

        // The printed event record reads the same text with its own reader.
        const PotentialEventSections printed = potentialEventSections(text);
        QCOMPARE(printed.contractFramework, QStringLiteral("JCT"));
        QCOMPARE(printed.communicationPurpose, QStringLiteral("Other"));
        QCOMPARE(printed.subject, notice.subject);
        QCOMPARE(printed.description, notice.description);
        QCOMPARE(printed.impact, notice.impact);
        QCOMPARE(printed.mitigation, notice.mitigation);
        // This reader keeps a "- " in front of an affected item while PotentialEventDetails strips
        // it, so the expected lines get the dash added here.
        QStringList dashed;
        for (const QString &line : notice.affectedItems()) {
            dashed << QStringLiteral("- ") + line;
        }
        QCOMPARE(printed.affectedItems, dashed);
    }

    // With no effect flag set the label is still written, and its empty block must not swallow the
    // impact that follows.
    void noFlagWritesBareLabel() {
        EarlyWarningNotice notice = ewnFullNotice();
        notice.affectsPrices = notice.affectsCompletionDate = notice.affectsKeyDates = false;
        notice.affectsQuality = notice.affectsSequencing = false;
        const QString text = early_warning_notice::registerDetails(
            notice, QStringLiteral("Not set"), QStringLiteral("Other"), QStringLiteral("Logged only"));
        // The three line breaks are the one that ends the label line, then the two that close the
        // empty block. With items present, their lines would stand after the first break.
        QVERIFY(text.contains(QStringLiteral("This matter may affect:\n\n\nPotential impact:\n")));
        const PotentialEventDetails read = PotentialEventDetails::parse(text);
        QVERIFY(read.affectedItems.isEmpty());
        QCOMPARE(read.impact, std::optional<QString>(notice.impact));
        QVERIFY(potentialEventSections(text).affectedItems.isEmpty());
    }

    // An empty expected value stands for a field that was not read. The slot turns a missing
    // optional into an empty string, so these rows do not tell a missing field from an empty one.
    void readsOddTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("structured");
        QTest::addColumn<QString>("framework");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("affected");
        QTest::addColumn<QString>("impact");

        // The description label decides whether a text counts as structured. Without it even the
        // well-formed framework "NEC" and impact "Big" stay unread.
        QTest::newRow("no description label: unstructured, nothing read")
            << QStringLiteral("Contract framework: NEC\nSubject: Late steel\nPotential impact:\nBig") << false
            << QString() << QString() << QStringList() << QString();
        QTest::newRow("none at all") << QString() << false << QString() << QString() << QStringList() << QString();
        // The framework appears twice and the later NEC replaces JCT. The row also covers a dash
        // with no space after it, and Windows line ends, which must not leave a carriage return on
        // "the total of the Prices".
        QTest::newRow("labels in any letter case, last block counts")
            << QStringLiteral("contract framework: JCT\nContract Framework: NEC\ndescription of matter / risk:\n"
                              "Wet ground\nThis matter may affect:\n-the Completion Date\n- the total of the "
                              "Prices\r\n\r\nPotential impact:\nOne week\n\nProposed mitigation / action required:\nM")
            << true << QStringLiteral("NEC") << QStringLiteral("Wet ground")
            << QStringList{QStringLiteral("the Completion Date"), QStringLiteral("the total of the Prices")}
            << QStringLiteral("One week");
        // The affect label is matched in the middle of a line too. The description stops at
        // "Access is blocked.", and what lies between there and the impact label becomes items:
        // the rest of the sentence, the real label as an item of its own, and the listed date.
        // Blank lines between them are dropped.
        QTest::newRow("typed affect label cuts the description")
            << QStringLiteral("Description of matter / risk:\nAccess is blocked. This matter may affect: the "
                              "crane.\n\nThis matter may affect:\n- the Completion Date\n\nPotential impact:\nX\n"
                              "Proposed mitigation / action required:")
            << true << QString() << QStringLiteral("Access is blocked.")
            << QStringList{QStringLiteral("the crane."), QStringLiteral("This matter may affect:"),
                           QStringLiteral("the Completion Date")}
            << QStringLiteral("X");
        // A label value must end at its own line. If the search for a value skipped the line
        // break, the framework would read "Communication purpose: Other".
        QTest::newRow("blank framework line does not take the next line")
            << QStringLiteral("Contract framework:\nCommunication purpose: Other\n\nDescription of matter / "
                              "risk:\nD")
            << true << QString() << QString() << QStringList() << QString();
    }

    // Runs once per row above. The list of affected items is compared directly, since it is a
    // plain list and not an optional.
    void readsOddTexts() {
        QFETCH(QString, text);
        QFETCH(bool, structured);
        QFETCH(QString, framework);
        QFETCH(QString, description);
        QFETCH(QStringList, affected);
        QFETCH(QString, impact);
        const PotentialEventDetails read = PotentialEventDetails::parse(text);
        QCOMPARE(read.structured, structured);
        QCOMPARE(read.contractFramework.value_or(QString()), framework);
        QCOMPARE(read.description.value_or(QString()), description);
        QCOMPARE(read.affectedItems, affected);
        QCOMPARE(read.impact.value_or(QString()), impact);
    }

    // Covers a description into which a whole details text was pasted, so that the labels occur
    // twice. The head values come from the inner text: JCT and not NEC, the inner subject and not
    // "Outer subject".
    void nestedNoticeReadsInnerHead() {
        const QString inner = early_warning_notice::registerDetails(
            ewnFullNotice(), QStringLiteral("JCT"), QStringLiteral("Other"), QStringLiteral("Logged only"));
        EarlyWarningNotice outer = ewnFullNotice();
        outer.description = inner;
        outer.subject = QStringLiteral("Outer subject");
        const QString text = early_warning_notice::registerDetails(
            outer, QStringLiteral("NEC"), QStringLiteral("NEC Early Warning"), QStringLiteral("Closed"));
        const PotentialEventDetails read = PotentialEventDetails::parse(text);
        // The text still counts as structured although no block could be read from it, so a caller
        // must not take this flag as a promise that a description is present.
        QVERIFY(read.structured);
        QCOMPARE(read.contractFramework, std::optional<QString>(QStringLiteral("JCT")));
        QCOMPARE(read.communicationPurpose, std::optional<QString>(QStringLiteral("Other")));
        QCOMPARE(read.subject, std::optional<QString>(ewnFullNotice().subject));
        // The block fields must be unset, not empty strings. A value_or comparison as in
        // readsOddTexts would hide the difference.
        QCOMPARE(read.description, std::nullopt);
        QVERIFY(read.affectedItems.isEmpty());
        QCOMPARE(read.impact, std::nullopt);
        QCOMPARE(read.mitigation, std::nullopt);
    }

    // The next number is one above the highest found in the list, whatever the order of the
    // records, and is written with the PE- prefix.
    void nextReference_data() {
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << QStringLiteral("PE-001");
        // Both prefixes count in one sequence, in either letter case and with or without the dash.
        // The highest here is 12 from "ew12", which gives PE-013.
        QTest::newRow("PE, ew and EW- forms") << QStringList{"PE-004", "ew12", "EW-7"} << QStringLiteral("PE-013");
        // Three digits are the least width, not a limit: 999 is followed by 1000 without being cut
        // or starting over.
        QTest::newRow("past three digits") << QStringList{"PE-999"} << QStringLiteral("PE-1000");
        // If the number in "RFI-020" counted, the answer would be PE-021. A reference without
        // digits or without text adds nothing.
        QTest::newRow("other prefixes and blank ignored")
            << QStringList{"ACT", "RFI-020", "", "PE-002"} << QStringLiteral("PE-003");
        // A run of 25 digits does not fit a 64-bit integer. It must be skipped without spoiling
        // the result, which leaves 5 as the highest.
        QTest::newRow("25-digit run counts as no number")
            << QStringList{"PE-1234567890123456789012345", "PE-005"} << QStringLiteral("PE-006");
        // Adding one to 2147483647 in a 32-bit int would overflow, so the count needs a wider
        // type.
        QTest::newRow("largest 32-bit number does not wrap")
            << QStringList{"PE-2147483647"} << QStringLiteral("PE-2147483648");
    }

    // Wraps the plain references in records, because the numbering takes whole ProjectActionItem
    // values.
    void nextReference() {
        QFETCH(QStringList, references);
        QFETCH(QString, next);
        QList<ProjectActionItem> records;
        for (const QString &reference : references) {
            records << ewnReferenced(reference);
        }
        QCOMPARE(early_warning_notice::nextReference(records), next);
    }

    // Covers the cleaning of a single value first, then the merging of tags on a first save and on
    // a later one.
    void tags() {
        // The space, slash and space in the middle collapse into a single dash, where replacing
        // them one for one would give three.
        QCOMPARE(early_warning_notice::tagValue(QStringLiteral("JCT delay / potential Relevant Event notification")),
                 QStringLiteral("jct-delay-potential-relevant-event-notification"));
        // Separators at either end leave no dash behind.
        QCOMPARE(early_warning_notice::tagValue(QStringLiteral(" --Other!! ")), QStringLiteral("other"));
        const QStringList first =
            early_warning_notice::mergeTags(std::nullopt, QStringLiteral("JCT"), QStringLiteral("Other"));
        // The extra parentheses keep the commas inside the braces from splitting the macro
        // arguments.
        QCOMPARE(first,
                 (QStringList{"potential-contract-event", "contract-framework:jct", "communication-purpose:other"}));
        // Merging only adds. "site" keeps its place at the front, tags already present are not
        // repeated, and the JCT tag stays beside the new NEC one, so a record can carry more than
        // one framework tag.
        const QStringList second = early_warning_notice::mergeTags(QStringList{"site"} + first, QStringLiteral("NEC"),
                                                                   QStringLiteral("Other"));
        QCOMPARE(second, (QStringList{"site", "potential-contract-event", "contract-framework:jct",
                                      "communication-purpose:other", "contract-framework:nec"}));
    }

    // Reading an entry repairs poor values instead of failing. Writing one must give a form that
    // reads back equal.
    void attachmentEntries() {
        const Instant now = Instant::fromUtcMicroseconds(1'780'000'000'000'000);
        // The blank name gets the default file name, the path loses its outer spaces, and the
        // unreadable time is replaced by the moment passed in.
        QCborMap blank;
        blank.insert(QStringLiteral("file_name"), QStringLiteral("  "));
        blank.insert(QStringLiteral("storage_path"), QStringLiteral(" p1/new-1/1-a.pdf "));
        blank.insert(QStringLiteral("uploaded_at"), QStringLiteral("not a time"));
        const PotentialEventAttachment read = PotentialEventAttachment::fromJournal(blank, now);
        QCOMPARE(read.fileName, QStringLiteral("Correspondence.pdf"));
        QCOMPARE(read.storagePath, QStringLiteral("p1/new-1/1-a.pdf"));
        QCOMPARE(read.uploadedAt, now);

        // 10:30 at an offset of +01:00 is 09:30 UTC. The entry is written in UTC with six
        // decimals, so the offset as typed is not kept in the text.
        const PotentialEventAttachment written{QStringLiteral("Letter.pdf"), QStringLiteral("p1/x/2-Letter.pdf"),
                                               *Instant::parse(QStringLiteral("2026-06-05T10:30:00+01:00"))};
        const QCborMap entry = written.toJournal();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("project-event-correspondence"));
        QCOMPARE(entry.value(QStringLiteral("uploaded_at")).toString(), QStringLiteral("2026-06-05T09:30:00.000000Z"));
        // The time in the entry is readable, so the fallback moment must not be used. If it were,
        // the two attachments would differ in uploadedAt.
        QCOMPARE(PotentialEventAttachment::fromJournal(entry, now), written);
    }

    // A save without an edited record builds a new one. The notice, its project and the save each
    // supply part of the columns, and the rest take fixed starting values.
    void newRecordFields() {
        PotentialEventSave save;
        save.recordId = QStringLiteral("new-1780000000000000");
        save.framework = QStringLiteral("NEC");
        save.purpose = QStringLiteral("NEC Early Warning");
        save.status = QStringLiteral("Logged only");
        save.attachments = {{QStringLiteral("A.pdf"), QStringLiteral("p1/new-1/a"), save.now}};
        EarlyWarningNotice notice = ewnFullNotice();
        // Both flags must be off to leave linkedProgrammeActivity unset. The last check turns the
        // key dates flag back on alone and expects the link text to appear.
        notice.affectsCompletionDate = notice.affectsKeyDates = false;
        notice.position.reset();
        const ProjectActionItem item = early_warning_notice::registerItem(notice, save);
        QCOMPARE(item.id, save.recordId);
        QCOMPARE(item.projectId, QStringLiteral("p1"));
        QCOMPARE(item.workspaceId, std::optional<QString>(QStringLiteral("w1")));
        QCOMPARE(item.reference, std::optional<QString>(QStringLiteral("PE-004")));
        QCOMPARE(item.category, QStringLiteral("Potential event"));
        QCOMPARE(item.source, QStringLiteral("Potential Event Record"));
        // The title is taken from the brief. The longer subject goes into the details text
        // instead.
        QCOMPARE(item.title, QStringLiteral("Late steel"));
        QCOMPARE(item.status, QStringLiteral("Logged only"));
        QCOMPARE(item.riskAllocation, QStringLiteral("Shared / mitigation required"));
        QCOMPARE(item.ownerType, QStringLiteral("Client"));
        // The owner's name is the person the notice was issued to, while the company on the next
        // line is the client of the project.
        QCOMPARE(item.ownerName, std::optional<QString>(QStringLiteral("Employer's Agent")));
        QCOMPARE(item.ownerCompany, std::optional<QString>(QStringLiteral("Harbour Homes")));
        QCOMPARE(item.raisedAt, Instant::fromDateTime(notice.noticeDate));
        // The notice has no due date of its own, so the raised moment is used for both.
        QCOMPARE(item.dueAt, std::optional<Instant>(item.raisedAt));
        QCOMPARE(item.linkedProgrammeActivity, std::nullopt);
        QCOMPARE(item.clientStatus, QStringLiteral("Pending"));
        QCOMPARE(item.closedAt, std::nullopt);
        QCOMPARE(item.delayDaysClaimed, 0);
        QCOMPARE(item.createdAt, save.now);
        QCOMPARE(item.updatedAt, save.now);
        QCOMPARE(item.tags.first(), QStringLiteral("potential-contract-event"));
        // The meta entry comes first and the attachments follow. The check on first() below relies
        // on that order.
        QCOMPARE(ewnJournalTypes(item),
                 (QStringList{"potential-event-meta/", "project-event-correspondence/p1/new-1/a"}));
        const QCborMap meta = item.clientJournal.first();
        // The cleared position must be present with a null value. A key left out would read as
        // undefined, for which isNull() is false.
        QVERIFY(meta.value(QStringLiteral("position")).isNull());
        QCOMPARE(meta.value(QStringLiteral("raised_by")).toString(), QStringLiteral("Ann Surveyor"));
        QCOMPARE(meta.value(QStringLiteral("recorded_at")).toString(), save.now.toIsoUtc());

        notice.affectsKeyDates = true;
        QCOMPARE(early_warning_notice::registerItem(notice, save).linkedProgrammeActivity,
                 std::optional<QString>(QStringLiteral("Potential programme impact")));
    }

    // An edit rebuilds the event's own columns and journal entries but keeps what the client and
    // other screens recorded on the stored record.
    void editKeepsOthersValues() {
        // The stored values differ from what a new record gets, such as "Signed off" against
        // "Pending" and 5 claimed days against 0, so a field reset by the edit shows up as a
        // failure.
        ProjectActionItem stored = ewnReferenced(QStringLiteral("PE-004"));
        stored.id = QStringLiteral("rec-1");
        stored.clientStatus = QStringLiteral("Signed off");
        stored.clientComment = QStringLiteral("Agreed");
        stored.clientResponder = QStringLiteral("Client");
        stored.clientSignature = QStringLiteral("sig");
        stored.clientRespondedAt = Instant::fromUtcMicroseconds(1'700'000'000'000'000);
        stored.closedAt = Instant::fromUtcMicroseconds(1'700'000'100'000'000);
        stored.linkedProgrammeTaskId = QStringLiteral("task-9");
        stored.linkedCommercialReference = QStringLiteral("VO-3");
        stored.delayDaysClaimed = 5;
        stored.delayDaysAgreed = 2;
        stored.costImpact = QCborValue(1250.5);
        stored.requiresClientResponse = true;
        stored.photoUrls = {QStringLiteral("photo-1")};
        stored.createdAt = Instant::fromUtcMicroseconds(1'600'000'000'000'000);
        stored.tags = {QStringLiteral("contract-framework:jct")};
        // Entries of the two types the save owns sit between entries of other types, so this
        // covers removal from the middle as well as the order of what stays.
        stored.clientJournal = {ewnJournalEntry("review", "1"), ewnJournalEntry("potential-event-meta", "old"),
                                ewnJournalEntry("project-event-correspondence", "old"),
                                ewnJournalEntry("comment", "2")};

        PotentialEventSave save;
        save.recordId = stored.id;
        save.framework = QStringLiteral("NEC");
        save.purpose = QStringLiteral("Other");
        save.status = QStringLiteral("Acknowledged");
        // Setting edited is what turns the save into an edit. The matching recordId alone is not
        // used that way here.
        save.edited = stored;
        // B stands before A, so sorting the attachments by name would break the journal check at
        // the end.
        save.attachments = {{QStringLiteral("B.pdf"), QStringLiteral("b"), save.now},
                            {QStringLiteral("A.pdf"), QStringLiteral("a"), save.now}};
        const ProjectActionItem item = early_warning_notice::registerItem(ewnFullNotice(), save);

        QCOMPARE(item.id, QStringLiteral("rec-1"));
        QCOMPARE(item.clientStatus, stored.clientStatus);
        QCOMPARE(item.clientComment, stored.clientComment);
        QCOMPARE(item.clientResponder, stored.clientResponder);
        QCOMPARE(item.clientSignature, stored.clientSignature);
        QCOMPARE(item.clientRespondedAt, stored.clientRespondedAt);
        QCOMPARE(item.closedAt, stored.closedAt);
        QCOMPARE(item.linkedProgrammeTaskId, stored.linkedProgrammeTaskId);
        QCOMPARE(item.linkedCommercialReference, stored.linkedCommercialReference);
        QCOMPARE(item.delayDaysClaimed, 5);
        QCOMPARE(item.delayDaysAgreed, 2);
        QCOMPARE(item.costImpact, stored.costImpact);
        QVERIFY(item.requiresClientResponse);
        QCOMPARE(item.photoUrls, stored.photoUrls);
        QCOMPARE(item.createdAt, stored.createdAt);
        QCOMPARE(item.baseTime(), stored.baseTime());
        // Status belongs to the event itself, so unlike the client's fields above it takes the new
        // value from the save.
        QCOMPARE(item.status, QStringLiteral("Acknowledged"));
        // The stored JCT tag stays in front although the framework is now NEC, following the same
        // merge as in tags().
        QCOMPARE(item.tags, (QStringList{"contract-framework:jct", "potential-contract-event", "contract-framework:nec",
                                         "communication-purpose:other"}));
        // Entries of other types come first in their stored order, then the rebuilt meta entry and
        // the attachments. The two marked "old" are gone, so repeated edits do not pile up copies.
        QCOMPARE(ewnJournalTypes(item),
                 (QStringList{"review/1", "comment/2", "potential-event-meta/", "project-event-correspondence/b",
                              "project-event-correspondence/a"}));
    }
};

// The .moc include after this is needed because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled with that same file. Without it the program does not link.
PELLORIN_TEST_MAIN(TestEarlyWarningNotice)
#include "test_early_warning_notice.moc"
