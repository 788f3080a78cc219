// The progress report's record content: which records are early warnings and meeting notes, the
// notes and programme-risk texts written under each item, and the tables the assembled pack carries.

#include "features/reports/domain/progress_report_content.h"

#include <QCborMap>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

// QTest stores column values by meta type, and this lets whole records be used as a column in
// classification_data. The macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(pellorin::ProjectActionItem)

namespace {

QDate contentTestJune(int day) { return QDate(2026, 6, day); }

// Both end days belong to the period: the tests below expect a record closed on the 20th and a
// note raised just after midnight on the 14th to be listed.
const ProgressReportPeriod contentTestPeriod{contentTestJune(14), contentTestJune(20)};

// The time is read in the process's local zone, so the result depends on the TZ set in
// initTestCase. The default of 09:00 in June is 08:00 UTC, far enough from midnight to keep the
// same date in both.
Instant contentTestLocal(const QDate &day, QTime time = QTime(9, 0)) {
    return Instant::fromDateTime(QDateTime(day, time));
}

// The base record for the tests is raised, created and last updated on 15 June, inside
// contentTestPeriod. A test that wants a record outside the period has to move the dates itself.
ProjectActionItem contentTestRecord(const QString &reference, const QString &category) {
    ProjectActionItem record;
    // The id must not be empty even when the reference is, so the category stands in for it and
    // also ends up in the title.
    record.id = reference.isEmpty() ? category : reference;
    // A blank reference is never assigned, so the record keeps whatever a new ProjectActionItem
    // starts with.
    if (!reference.isEmpty()) {
        record.reference = reference;
    }
    record.category = category;
    record.source = QStringLiteral("Site meeting");
    record.title = QStringLiteral("Item ") + record.id;
    record.raisedAt = contentTestLocal(contentTestJune(15));
    record.createdAt = record.raisedAt;
    record.updatedAt = record.raisedAt;
    // Risk and priority are cleared because each would add its own part to the programme-risk
    // text. The tests that want one set it themselves.
    record.riskAllocation = QString();
    record.priority = QString();
    return record;
}

QCborMap contentTestEntry(const QString &type, const QString &status, const QString &comment, const QString &responder,
                          const QString &createdAt) {
    QCborMap entry;
    // An empty type leaves the key out of the map altogether, which is a different case from a
    // blank value. The creation time is handled the same way, while status, comment and responder
    // are always written, even when empty.
    if (!type.isEmpty()) {
        entry.insert(QStringLiteral("type"), type);
    }
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("comment"), comment);
    entry.insert(QStringLiteral("responder"), responder);
    if (!createdAt.isEmpty()) {
        entry.insert(QStringLiteral("created_at"), createdAt);
    }
    return entry;
}

// The references keep the order of the items, so one comparison checks both which records were
// picked and how they were sorted.
QStringList contentTestReferences(const QList<ProgressReportTextItem> &items) {
    QStringList references;
    for (const ProgressReportTextItem &item : items) {
        references.append(item.reference);
    }
    return references;
}

} // namespace

// The tests go from the parts to the whole. First come the functions that classify one record or
// write one text for it, then the tables that filter and sort records by period, and last the pack
// that combines them. Each builds its records with contentTestRecord and changes only the fields
// its case depends on.
class TestProgressReportContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before any test or data function, so every local time made later uses London
    // time. tzset makes the C library read the new value. Without it, the logged times and the
    // cases close to midnight would depend on the machine's own zone.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Each row changes one thing about a neutral record and gives the expected answer of both
    // classifiers, so a record that wrongly matches the other kind fails too.
    void classification_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<bool>("earlyWarning");
        QTest::addColumn<bool>("siteNote");

        ProjectActionItem tagged = contentTestRecord(QStringLiteral("ACT-1"), QStringLiteral("Action"));
        // The hyphen and the capitals must not prevent the match.
        tagged.tags = {QStringLiteral("Early-Warning")};
        QTest::newRow("word in a tag, any case") << tagged << true << false;
        ProjectActionItem ewn = contentTestRecord(QStringLiteral("ACT-2"), QStringLiteral("Action"));
        ewn.title = QStringLiteral("EWN raised for late steel");
        QTest::newRow("ewn in the title") << ewn << true << false;
        ProjectActionItem potential = contentTestRecord(QStringLiteral("ACT-3"), QStringLiteral("Action"));
        potential.details = QStringLiteral("A potential event under the contract");
        QTest::newRow("potential event in the details") << potential << true << false;
        // The category "Notice" says nothing about a warning, so this row depends on the EW
        // reference.
        QTest::newRow("EW reference") << contentTestRecord(QStringLiteral("EW-3"), QStringLiteral("Notice")) << true
                                      << false;
        // The neutral case. Its source is "Site meeting", which must not be taken for the "Site
        // Note" source further down.
        QTest::newRow("plain action") << contentTestRecord(QStringLiteral("ACT-4"), QStringLiteral("Action")) << false
                                      << false;

        // Spaces around the category and its capitals are ignored.
        QTest::newRow("site note category")
            << contentTestRecord(QStringLiteral("ACT-5"), QStringLiteral(" Site Note ")) << false << true;
        QTest::newRow("diary category") << contentTestRecord(QStringLiteral("D-1"), QStringLiteral("Daily site diary"))
                                        << false << true;
        ProjectActionItem diaryTag = contentTestRecord(QStringLiteral("D-2"), QStringLiteral("Record"));
        diaryTag.tags = {QStringLiteral("daily-site-diary")};
        QTest::newRow("diary tag, exact") << diaryTag << false << true;
        // The diary tag has to match letter for letter, unlike the early-warning word above, which
        // is found in any case.
        ProjectActionItem diaryTagCased = diaryTag;
        diaryTagCased.tags = {QStringLiteral("Daily-Site-Diary")};
        QTest::newRow("diary tag in other case") << diaryTagCased << false << false;
        ProjectActionItem fromSiteNote = contentTestRecord(QStringLiteral("D-3"), QStringLiteral("Record"));
        fromSiteNote.source = QStringLiteral("Site Note");
        QTest::newRow("site note source") << fromSiteNote << false << true;
        QTest::newRow("SN reference") << contentTestRecord(QStringLiteral("SN-7"), QStringLiteral("Record")) << false
                                      << true;
        // A blank reference reads as "ACT": an action, never an "ew" or "sn" reference.
        QTest::newRow("blank reference site note")
            << contentTestRecord(QString(), QStringLiteral("Site note")) << false << true;
    }

    void classification() {
        QFETCH(ProjectActionItem, record);
        QFETCH(bool, earlyWarning);
        QFETCH(bool, siteNote);
        QCOMPARE(progressReportIsEarlyWarning(record), earlyWarning);
        QCOMPARE(progressReportIsSiteNote(record), siteNote);
    }

    // The rows fix an order of preference: owner name and company, then owner type, then the
    // client typed for the report, then the project's client, and at last the word "Client". In
    // the first row the owner type is used although both client names are filled in.
    void issuedTo_data() {
        QTest::addColumn<QString>("ownerType");
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<QString>("ownerCompany");
        QTest::addColumn<QString>("typedClient");
        QTest::addColumn<QString>("projectClient");
        QTest::addColumn<QString>("issuedTo");
        // QTest turns plain string literals into QString values, so they fit these columns. The
        // slash here is part of the owner type itself and not a join of name and company.
        QTest::newRow("owner type when no name or company") << "TBC / under review"
                                                            << ""
                                                            << ""
                                                            << "Acme Homes"
                                                            << "Acme Ltd"
                                                            << "TBC / under review";
        // The name is trimmed before it is joined, so " Jo Bloggs " and "Acme" give "Jo Bloggs /
        // Acme", and the owner type is not used.
        QTest::newRow("name and company") << "Client"
                                          << " Jo Bloggs "
                                          << "Acme"
                                          << ""
                                          << ""
                                          << "Jo Bloggs / Acme";
        QTest::newRow("company only") << "Client"
                                      << ""
                                      << "Acme"
                                      << ""
                                      << ""
                                      << "Acme";
        // An owner type of only spaces counts as missing, so the choice moves on to the typed
        // client, which is trimmed as well.
        QTest::newRow("typed client") << " "
                                      << ""
                                      << ""
                                      << " Acme Homes "
                                      << "Acme Ltd"
                                      << "Acme Homes";
        QTest::newRow("project client") << ""
                                        << ""
                                        << ""
                                        << " "
                                        << "Acme Ltd"
                                        << "Acme Ltd";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Client";
    }

    void issuedTo() {
        QFETCH(QString, ownerType);
        QFETCH(QString, ownerName);
        QFETCH(QString, ownerCompany);
        QFETCH(QString, typedClient);
        QFETCH(QString, projectClient);
        QFETCH(QString, issuedTo);
        ProjectActionItem record = contentTestRecord(QStringLiteral("EW-1"), QStringLiteral("Early warning"));
        record.ownerType = ownerType;
        record.ownerName = ownerName;
        record.ownerCompany = ownerCompany;
        QCOMPARE(earlyWarningIssuedTo(record, typedClient, projectClient), issuedTo);
    }

    void recordNotes() {
        ProjectActionItem record = contentTestRecord(QStringLiteral("RFI-1"), QStringLiteral("RFI"));
        // The two functions report nothing in different ways: the notes are an absent value, the
        // history an empty string.
        QCOMPARE(progressReportRecordNotes(record), std::nullopt);
        QCOMPARE(progressReportResponseHistory(record), QString());

        record.details = QStringLiteral("  Confirm lintel size  ");
        // Evidence of only spaces must not leave an "Evidence:" line in the notes.
        record.evidenceNote = QStringLiteral(" ");
        record.clientStatus = QStringLiteral("Approved");
        record.clientComment = QStringLiteral(" Go with 150 ");
        record.clientResponder = QStringLiteral("A. Client");
        // The four entries cover the headings and the gaps. "contractor" and "client" have
        // headings of their own, while another type or a missing one reads "Review update". Blank
        // parts are left out, and so is a time that cannot be parsed, but the entry itself stays.
        record.clientJournal = {
            contentTestEntry(QStringLiteral("contractor"), QStringLiteral("Submitted"), QStringLiteral("Sent over"),
                             QStringLiteral("Site team"), QStringLiteral("2026-06-16T08:05:00Z")),
            contentTestEntry(QStringLiteral("client"), QStringLiteral(" "), QStringLiteral("Agreed"), QString(),
                             QStringLiteral("not a time")),
            contentTestEntry(QStringLiteral("health-safety-meta"), QString(), QString(), QString(),
                             QStringLiteral("2026-01-10T08:05:00Z")),
            contentTestEntry(QString(), QStringLiteral("Noted"), QString(), QString(), QString()),
        };
        // Summer times are written an hour on (BST), winter ones as stored.
        const QString history = QStringLiteral("Response history:\n"
                                               "Contractor update | Status: Submitted | Comment: Sent over | By: "
                                               "Site team | Logged: 16/06/26 09:05\n"
                                               "Client response | Comment: Agreed\n"
                                               "Review update | Logged: 10/01/26 08:05\n"
                                               "Review update | Status: Noted");
        // Entries keep the order of the journal and are not sorted by time: the January entry
        // stays third, after the one from June.
        QCOMPARE(progressReportResponseHistory(record), history);
        // The order of the notes is fixed: the trimmed details, the history, the client's response
        // with its status in brackets, then the responder.
        QCOMPARE(progressReportRecordNotes(record),
                 std::optional<QString>(QStringLiteral("Confirm lintel size\n") + history +
                                        QStringLiteral("\nClient response (Approved): Go with 150\n"
                                                       "Responded by: A. Client")));

        // A responder without a status or comment still gets a line, but no "Client response" line
        // comes before it.
        ProjectActionItem evidenceOnly = contentTestRecord(QStringLiteral("ACT-1"), QStringLiteral("Action"));
        evidenceOnly.evidenceNote = QStringLiteral(" Photo 3 ");
        evidenceOnly.clientResponder = QStringLiteral("A. Client");
        QCOMPARE(progressReportRecordNotes(evidenceOnly),
                 std::optional<QString>(QStringLiteral("Evidence: Photo 3\nResponded by: A. Client")));
    }

    void programmeRisk_data() {
        QTest::addColumn<QString>("activity");
        QTest::addColumn<qint64>("delayDays");
        QTest::addColumn<QString>("risk");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("text");
        // The parts are trimmed and joined with ". ", without a full stop at the end. The casts to
        // qint64 are needed because a plain int would not match the type of the column.
        QTest::newRow("all parts") << " Roof " << qint64(3) << " Contractor "
                                   << "Red"
                                   << "Linked activity: Roof. 3 delay days noted. Risk: Contractor. Priority: Red";
        // A delay of zero days is left out, and a negative one in the next row likewise. A blank
        // part leaves no stray separator, so only "Risk: Client" remains.
        QTest::newRow("no delay days") << "" << qint64(0) << "Client"
                                       << " "
                                       << "Risk: Client";
        QTest::newRow("nothing") << " " << qint64(-1) << ""
                                 << ""
                                 << "";
    }

    void programmeRisk() {
        QFETCH(QString, activity);
        QFETCH(qint64, delayDays);
        QFETCH(QString, risk);
        QFETCH(QString, priority);
        QFETCH(QString, text);
        ProjectActionItem record = contentTestRecord(QStringLiteral("ACT-1"), QStringLiteral("Action"));
        record.linkedProgrammeActivity = activity;
        record.delayDaysClaimed = delayDays;
        record.riskAllocation = risk;
        record.priority = priority;
        // In the data an empty text stands for no value at all, since the function gives nullopt
        // and not an empty string when every part is missing.
        const std::optional<QString> expected = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        QCOMPARE(progressReportProgrammeRisk(record), expected);
    }

    void recordTablesOfThePeriod() {
        // Raised before the period but not closed, with its last update still on 15 June, so it
        // has to be listed.
        ProjectActionItem openWarning = contentTestRecord(QStringLiteral("EW-1"), QStringLiteral("Early warning"));
        openWarning.raisedAt = contentTestLocal(contentTestJune(1));
        // The creation time differs from the raised time of 09:00, so the date check at the end
        // can tell which of the two the item shows.
        openWarning.createdAt = contentTestLocal(contentTestJune(1), QTime(10, 30));
        // An owner type would be used before any client name, so it is cleared to let the typed
        // client through.
        openWarning.ownerType = QString();
        // Closed and last updated on 2 June, before the period. Its raised date is still 15 June,
        // which shows that a raised date inside the period does not bring in a closed record.
        ProjectActionItem closedLongAgo = contentTestRecord(QStringLiteral("EW-2"), QStringLiteral("Early warning"));
        closedLongAgo.status = QStringLiteral("Closed");
        closedLongAgo.closedAt = contentTestLocal(contentTestJune(2));
        closedLongAgo.updatedAt = contentTestLocal(contentTestJune(2));
        ProjectActionItem closedInPeriod = contentTestRecord(QStringLiteral("RFI-1"), QStringLiteral("RFI"));
        closedInPeriod.status = QStringLiteral("Closed");
        closedInPeriod.updatedAt = contentTestLocal(contentTestJune(2));
        // Closed, and last updated before the period, so this client entry on 14 June, the first
        // day, is what brings the record in.
        closedInPeriod.clientJournal = {contentTestEntry(QStringLiteral("client"), QStringLiteral("Answered"),
                                                         QString(), QString(), QStringLiteral("2026-06-14T00:30:00"))};
        // The tag also makes this RFI an early warning, so RFI-1 is expected in two tables at
        // once.
        closedInPeriod.tags = {QStringLiteral("ewn")};
        closedInPeriod.delayDaysClaimed = 2;

        // Closed, or answered by the client, inside the period and edited after it: the edit does not
        // hide what happened in the period. Closed before it and edited after it: not listed.
        const auto closedRecord = [](const QString &reference, const QString &category, int closedDay) {
            ProjectActionItem record = contentTestRecord(reference, category);
            record.status = QStringLiteral("Closed");
            record.closedAt = contentTestLocal(contentTestJune(closedDay));
            record.updatedAt = contentTestLocal(contentTestJune(25));
            return record;
        };
        const ProjectActionItem rfiClosedInPeriod = closedRecord(QStringLiteral("RFI-2"), QStringLiteral("RFI"), 16);
        // Closed at 09:00 on 20 June: the last day still counts.
        const ProjectActionItem warningClosedOnTheLastDay =
            closedRecord(QStringLiteral("EW-3"), QStringLiteral("Early warning"), 20);
        // Closed on 10 June, before the period, but the client answered on 18 June, and that is
        // enough to list it.
        ProjectActionItem actionAnsweredInPeriod = closedRecord(QStringLiteral("ACT-2"), QStringLiteral("Action"), 10);
        actionAnsweredInPeriod.clientRespondedAt = contentTestLocal(contentTestJune(18));
        // Closed on 13 June, one day before the period starts, with no client response, so no
        // table may show it.
        const ProjectActionItem actionClosedBefore =
            closedRecord(QStringLiteral("ACT-3"), QStringLiteral("Action"), 13);

        // EW-1 is passed after RFI-1 but expected before it, so the result cannot simply follow
        // the input order.
        const ProgressReportRecordTables tables = progressReportRecordTables(
            {closedLongAgo, closedInPeriod, openWarning, rfiClosedInPeriod, warningClosedOnTheLastDay,
             actionAnsweredInPeriod, actionClosedBefore},
            contentTestPeriod, QStringLiteral("Typed Client"), QStringLiteral("Project Client"));
        QCOMPARE(contentTestReferences(tables.rfiItems),
                 (QStringList{QStringLiteral("RFI-1"), QStringLiteral("RFI-2")}));
        // Report order: all undated, so the earlier raised comes first, then the order given.
        QCOMPARE(contentTestReferences(tables.earlyWarningItems),
                 (QStringList{QStringLiteral("EW-1"), QStringLiteral("RFI-1"), QStringLiteral("EW-3")}));
        // Of the two plain actions only the one answered in the period remains, and neither the
        // RFIs nor the warnings are repeated here.
        QCOMPARE(contentTestReferences(tables.actionItems), QStringList{QStringLiteral("ACT-2")});

        const ProgressReportTextItem &rfi = tables.rfiItems.first();
        // Only the delay part appears, because contentTestRecord clears the risk and the priority.
        QCOMPARE(rfi.programmeRisk, std::optional<QString>(QStringLiteral("2 delay days noted")));
        // The first half checks that there are notes at all, so the arrow never reads an empty
        // optional.
        QVERIFY(rfi.notes && rfi.notes->contains(QStringLiteral("Client response | Status: Answered")));
        QCOMPARE(rfi.owner, std::nullopt);
        QCOMPARE(rfi.date, std::nullopt);

        // An early-warning item names who it was issued to and when it was created, nothing else.
        const ProgressReportTextItem &warning = tables.earlyWarningItems.first();
        // The typed client is preferred to the project's client, although both are passed in.
        QCOMPARE(warning.owner, std::optional<QString>(QStringLiteral("Typed Client")));
        QCOMPARE(warning.date, std::optional<QDateTime>(QDateTime(contentTestJune(1), QTime(10, 30))));
        QCOMPARE(warning.notes, std::nullopt);
        QCOMPARE(warning.status, std::nullopt);
        QCOMPARE(warning.dueDate, std::nullopt);
    }

    // A note is placed by its due date if it has one and by its raised date otherwise. The same
    // date decides whether it falls in the period and where it is sorted.
    void meetingNotes() {
        ProjectActionItem dueInPeriod = contentTestRecord(QStringLiteral("SN-1"), QStringLiteral("Site note"));
        // Raised outside the period but due on 18 June, so the due date brings it in. Being closed
        // does not remove a note.
        dueInPeriod.raisedAt = contentTestLocal(contentTestJune(1));
        dueInPeriod.dueAt = contentTestLocal(contentTestJune(18));
        dueInPeriod.status = QStringLiteral("Closed");
        dueInPeriod.details = QStringLiteral("Scaffold inspected");
        ProjectActionItem dueAfter = contentTestRecord(QStringLiteral("SN-2"), QStringLiteral("Site note"));
        // Due one day after the end, so it is left out although it was raised on 15 June, inside
        // the period.
        dueAfter.dueAt = contentTestLocal(contentTestJune(21));
        // It is a site note by category only, and in the result its missing reference appears as
        // "ACT".
        ProjectActionItem blankReference = contentTestRecord(QString(), QStringLiteral("Site note"));
        blankReference.raisedAt = contentTestLocal(contentTestJune(16));
        // 23:30 UTC on the end date is the next local day in summer.
        ProjectActionItem lateUtc = contentTestRecord(QStringLiteral("SN-3"), QStringLiteral("Site note"));
        // This is 00:30 on 21 June in London, so the note is out. Comparing UTC dates would
        // wrongly let it in.
        lateUtc.dueAt = *Instant::parse(QStringLiteral("2026-06-20T23:30:00Z"));
        ProjectActionItem startOfPeriod = contentTestRecord(QStringLiteral("SN-4"), QStringLiteral("Site note"));
        // The opposite edge: 00:30 on 14 June in London, so the note is in, and as the earliest it
        // comes first.
        startOfPeriod.raisedAt = *Instant::parse(QStringLiteral("2026-06-13T23:30:00Z"));
        ProjectActionItem sameTime = contentTestRecord(QStringLiteral("SN-5"), QStringLiteral("Site note"));
        // The same moment as the note without a reference: the two must come out in the order they
        // were passed.
        sameTime.raisedAt = blankReference.raisedAt;
        // Its date is inside the period, so it can only be left out because it is not a site note.
        ProjectActionItem notANote = contentTestRecord(QStringLiteral("ACT-9"), QStringLiteral("Action"));

        const QList<ProgressReportTextItem> items = progressReportSiteNoteItems(
            {dueInPeriod, dueAfter, blankReference, lateUtc, notANote, sameTime, startOfPeriod}, contentTestPeriod);
        // Sorted by local day the notes fall on 14, 16, 16 and 18 June, although SN-1 is passed
        // first and SN-4 last.
        QCOMPARE(contentTestReferences(items), (QStringList{QStringLiteral("SN-4"), QStringLiteral("ACT"),
                                                            QStringLiteral("SN-5"), QStringLiteral("SN-1")}));
        // The item shows the due time, not the raised time of 1 June.
        QCOMPARE(items.last().date, std::optional<QDateTime>(QDateTime(contentTestJune(18), QTime(9, 0))));
        QCOMPARE(items.last().notes, std::optional<QString>(QStringLiteral("Scaffold inspected")));
        // The record is closed, but a meeting note does not carry a status.
        QCOMPARE(items.last().status, std::nullopt);
    }

    // Checks that the pack passes the records on to the same rules as above. It uses one record of
    // each kind, all raised inside the period, so each list should hold exactly one item.
    void packCarriesTheRecordContent() {
        ProgressReportInputs inputs;
        inputs.project.clientName = QStringLiteral("Project Client");
        ProjectActionItem action = contentTestRecord(QStringLiteral("ACT-1"), QStringLiteral("Action"));
        action.priority = QStringLiteral("Amber");
        action.evidenceNote = QStringLiteral("Photo 2");
        ProjectActionItem warning = contentTestRecord(QStringLiteral("EW-1"), QStringLiteral("Early warning"));
        // With neither an owner nor a typed client set here, the name has to come from the
        // project's client.
        warning.ownerType = QString();
        ProjectActionItem note = contentTestRecord(QStringLiteral("SN-1"), QStringLiteral("Site note"));
        inputs.records = {action, warning, note};
        ProgressReportChoices choices;
        choices.period = contentTestPeriod;

        const ProgressReportPack pack =
            buildProgressReportPack(inputs, choices, QString(), QDateTime(contentTestJune(20), QTime(12, 0)));
        // The warning and the site note must stay out of the actions, since each has a list of its
        // own.
        QCOMPARE(contentTestReferences(pack.actionItems), QStringList{QStringLiteral("ACT-1")});
        QCOMPARE(pack.actionItems.first().notes, std::optional<QString>(QStringLiteral("Evidence: Photo 2")));
        QCOMPARE(pack.actionItems.first().programmeRisk, std::optional<QString>(QStringLiteral("Priority: Amber")));
        QCOMPARE(contentTestReferences(pack.earlyWarningItems), QStringList{QStringLiteral("EW-1")});
        QCOMPARE(pack.earlyWarningItems.first().owner, std::optional<QString>(QStringLiteral("Project Client")));
        QCOMPARE(contentTestReferences(pack.siteNoteItems), QStringList{QStringLiteral("SN-1")});
    }
};

// The macro takes the class whose private slots are the tests. QTest finds them through the
// meta-object, which comes from the moc output included below.
PELLORIN_TEST_MAIN(TestProgressReportContent)

#include "test_progress_report_content.moc"
