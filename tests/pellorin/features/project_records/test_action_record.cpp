// The project record: tolerant reading, the database row, edited copies, the derived tests, the
// field hash and the edit baseline.

#include "core/errors/app_error.h"
#include "core/values/canonical_json.h"
#include "model/records/domain/project_action_item.h"

#include <QCborArray>
#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Checks how ProjectActionItem reads a loosely typed row, writes the database row, keeps the
// baseline of an edit and answers questions such as overdue or closed, and how the field hash and
// media check behave. Rows are built in layers: JSON text is parsed with number kinds kept, laid
// over a minimal valid record, and read with fromJson. Reading cases then write the item out again
// and compare a column as canonical text. A broken shared fixture stops the run at once instead of
// failing some later comparison.
QCborMap kindedRow(const char *json) {
    QString error;
    const auto value = parseKindedJson(QByteArray(json), &error);
    if (!value) {
        qFatal("bad fixture: %s", qPrintable(error));
    }
    return value->toMap();
}

// The row carries neither _base_updated_at nor _base_field_hashes, so fromJson treats it as a
// fresh server copy. Its updated_at has six fraction digits and a numeric offset, which the
// baseline test relies on.
QCborMap recordRow(const QCborMap &extra = {}) {
    QCborMap row = kindedRow(R"({"id":"a-1","project_id":"p-1","workspace_id":"w-1",
        "updated_at":"2026-06-01T10:00:00.123456+00:00","created_at":"2026-05-01T09:00:00Z",
        "raised_at":"2026-05-01"})");
    // Overlay values replace the defaults, so a case can also override the times.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

// The due text passes through fromJson, so plain dates and timestamps are both read as they would
// be from a stored row. The status is set afterwards and so skips whatever reading does to it.
ProjectActionItem dueOn(const QString &date, const QString &status = QStringLiteral("Open")) {
    QCborMap extra;
    extra.insert(QStringLiteral("due_at"), date);
    ProjectActionItem item = ProjectActionItem::fromJson(recordRow(extra));
    item.status = status; // as an editor sets it, untrimmed
    return item;
}

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. A QFETCH must match an addColumn in both name and type.
class TestActionRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsColumnsTolerantly_data() {
        QTest::addColumn<QByteArray>("columns"); // JSON object text merged into a valid row
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // the field's canonical JSON after reading
        // Text of spaces alone counts as blank and gets the default.
        QTest::newRow("blank title") << QByteArray(R"({"title":"   "})") << "title"
                                     << R"("Untitled action")";
        QTest::newRow("empty status") << QByteArray(R"({"status":""})") << "status"
                                      << R"("Open")";
        QTest::newRow("null client status") << QByteArray(R"({"client_status":null})") << "client_status"
                                            << R"("Pending")";
        // A number is accepted for this text column and turned into its digits. The project id is
        // stricter and refuses a number, as refusesMalformedRows shows.
        QTest::newRow("numeric source") << QByteArray(R"({"source":42})") << "source"
                                        << R"("42")";
        // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Rounding towards positive
        // infinity would give -2 for the second.
        QTest::newRow("half up") << QByteArray(R"({"delay_days_claimed":2.5})") << "delay_days_claimed"
                                 << "3";
        QTest::newRow("half down") << QByteArray(R"({"delay_days_claimed":-2.5})") << "delay_days_claimed"
                                   << "-3";
        QTest::newRow("whole text") << QByteArray(R"({"delay_days_claimed":" 4 "})") << "delay_days_claimed"
                                    << "4";
        // Text is accepted just as a whole number, after trimming. "3.5" is not rounded the way
        // the number 2.5 is; it falls back to 0.
        QTest::newRow("decimal text") << QByteArray(R"({"delay_days_claimed":"3.5"})") << "delay_days_claimed"
                                      << "0";
        // A boolean is not a number here: true gives 0, not 1.
        QTest::newRow("boolean days") << QByteArray(R"({"delay_days_agreed":true})") << "delay_days_agreed"
                                      << "0";
        // Cost text may hold decimals, unlike the day counts. The number is kept, not the
        // spelling, so the trailing zero of 12.50 goes.
        QTest::newRow("cost text") << QByteArray(R"({"cost_impact":"12.50"})") << "cost_impact"
                                   << "12.5";
        QTest::newRow("cost junk") << QByteArray(R"({"cost_impact":"lots"})") << "cost_impact"
                                   << "0";
        // The real stays a real. Folding it to 100 would change the column's hash and look like an
        // edit.
        QTest::newRow("cost real kept") << QByteArray(R"({"cost_impact":100.0})") << "cost_impact"
                                        << "100.0";
        // Elements are turned into text and none is dropped, so null becomes the word "null" and
        // the list keeps its length.
        QTest::newRow("photo elements") << QByteArray(R"({"photo_urls":["a",null,3]})") << "photo_urls"
                                        << R"(["a","null","3"])";
        // A bare text is not wrapped into a list of one; the column reads as empty.
        QTest::newRow("photo text") << QByteArray(R"({"photo_urls":"a"})") << "photo_urls"
                                    << "[]";
        // Journal elements that are not objects are dropped, where photo elements would be
        // converted.
        QTest::newRow("journal objects only")
            << QByteArray(R"({"client_journal":[{"type":"client"},"x",4]})") << "client_journal"
            << R"([{"type":"client"}])";
        // Null reads as false, but the text "true" is refused in refusesMalformedRows.
        QTest::newRow("null flag") << QByteArray(R"({"requires_client_response":null})") << "requires_client_response"
                                   << "false";
        QTest::newRow("reference trimmed") << QByteArray(R"({"reference":"  ACT-001 "})") << "reference"
                                           << R"("ACT-001")";
        // A reference without visible characters becomes null, so there is one form for having no
        // reference.
        QTest::newRow("blank reference") << QByteArray(R"({"reference":"  "})") << "reference"
                                         << "null";
        QTest::newRow("due date alone") << QByteArray(R"({"due_at":"2026-03-29"})") << "due_at"
                                        << R"("2026-03-29")";
        // The day is the UTC day. In a zone one hour ahead, 23:30 would already be 2 July, and the
        // date would depend on the machine.
        QTest::newRow("closed late utc") << QByteArray(R"({"closed_at":"2026-07-01T23:30:00Z"})") << "closed_at"
                                         << R"("2026-07-01")";
        QTest::newRow("unparsable date") << QByteArray(R"({"due_at":"soon"})") << "due_at"
                                         << "null";
        // Unlike closed_at, this column keeps its time. A fraction that fits in milliseconds is
        // written with three digits, so .5 becomes .500.
        QTest::newRow("response time kept")
            << QByteArray(R"({"client_responded_at":"2026-07-01T08:00:00.5Z"})") << "client_responded_at"
            << R"("2026-07-01T08:00:00.500Z")";
        // 250 microseconds do not fit in milliseconds, so six digits are written and nothing is
        // lost.
        QTest::newRow("response micros") << QByteArray(R"({"client_responded_at":"2026-07-01T08:00:00.000250Z"})")
                                         << "client_responded_at"
                                         << R"("2026-07-01T08:00:00.000250Z")";
    }
    void readsColumnsTolerantly() {
        QFETCH(QByteArray, columns);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QCborMap extra = parseKindedJson(columns)->toMap();
        // Reading and writing are tested together: a value counts as read correctly when it comes
        // out of the database row in the expected form.
        const QCborMap row = ProjectActionItem::fromJson(recordRow(extra)).toDatabaseJson();
        QCOMPARE(QString::fromUtf8(canonicalJson(row.value(field))), expected);
    }

    // These are the limits of the tolerance above: a missing id or a value of the wrong kind in
    // these columns stops the read instead of getting a default.
    void refusesMalformedRows_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("missing id") << QByteArray(R"({"project_id":"p"})");
        QTest::newRow("numeric project") << QByteArray(R"({"id":"a","project_id":7})");
        QTest::newRow("numeric details") << QByteArray(R"({"id":"a","project_id":"p","details":5})");
        QTest::newRow("text flag") << QByteArray(R"({"id":"a","project_id":"p","requires_client_response":"true"})");
        // Stored hashes must be text. A number in their place refuses the whole row.
        QTest::newRow("baseline number") << QByteArray(
            R"({"id":"a","project_id":"p","_base_updated_at":null,"_base_field_hashes":{"title":1}})");
    }
    void refusesMalformedRows() {
        QFETCH(QByteArray, row);
        QVERIFY_THROWS_EXCEPTION(ActionFormatError, ProjectActionItem::fromJson(parseKindedJson(row)->toMap()));
    }

    void writesTheRowInItsFixedOrder() {
        const QCborMap row = ProjectActionItem::fromJson(recordRow()).toDatabaseJson();
        QStringList keys;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            keys.append(it.key().toString());
        }
        // A column added to or taken from the database row changes this count and may shift the
        // positions checked below: index 31 is the last but one of 33.
        QCOMPARE(keys.size(), 33);
        QCOMPARE(keys.first(), QStringLiteral("project_id"));
        QCOMPARE(keys.at(31), QStringLiteral("client_journal"));
        QCOMPARE(keys.last(), QStringLiteral("tags"));
        ProjectActionItem edited = ProjectActionItem::fromJson(recordRow());
        edited.title = QStringLiteral("  Pour slab ");
        // Writing leaves the title as the editor set it, spaces included.
        QCOMPARE(edited.toDatabaseJson().value(QStringLiteral("title")).toString(), QStringLiteral("  Pour slab "));
        // The id, both row times and the review time are kept out of the database row.
        // toRowWithIdentity is the form that carries the identity.
        for (const char *absent : {"id", "created_at", "updated_at", "client_submission_reviewed_at"}) {
            QVERIFY2(!row.contains(QString::fromLatin1(absent)), absent);
        }
    }

    void serverCopyGetsItsOwnBaseline() {
        const ProjectActionItem item = ProjectActionItem::fromJson(recordRow());
        QVERIFY(item.baseFieldHashes);
        // A fresh server copy gets its baseline from its own database row, so later edits can be
        // compared column by column with what was read.
        QCOMPARE(*item.baseFieldHashes, captureActionBaseline(item.toDatabaseJson()));
        QCOMPARE(item.baseUpdatedAt->raw(), QStringLiteral("2026-06-01T10:00:00.123456+00:00"));
        // The stamp .123456 must leave a remainder of 123456 microseconds. Parsing to milliseconds
        // would leave 123000.
        QCOMPARE(item.baseUpdatedAt->utcMicroseconds() % 1000000, 123456);

        QCborMap stored = recordRow();
        // A stored base time marks a row that was already edited. Without stored hashes its
        // baseline stays unset, since hashing the present values would make the edits look like
        // the starting point.
        stored.insert(QStringLiteral("_base_updated_at"), QStringLiteral("2026-05-30T00:00:00Z"));
        const ProjectActionItem queued = ProjectActionItem::fromJson(stored);
        QVERIFY(!queued.baseFieldHashes);
        QCOMPARE(queued.baseUpdatedAt->toIsoText(), QStringLiteral("2026-05-30T00:00:00.000Z"));

        QCborMap bare = kindedRow(R"({"id":"a","project_id":"p"})");
        // Without updated_at there is no time to start an edit from, so none is made up.
        QVERIFY(!ProjectActionItem::fromJson(bare).baseUpdatedAt);

        // A reader that never edits gets the same record with an empty baseline, even for a row
        // whose stored baseline would be refused.
        QCborMap badBaseline = recordRow();
        // The hash is the number 1, which a normal read refuses. The notWanted read has to ignore
        // it, not check it.
        badBaseline.insert(QStringLiteral("_base_field_hashes"), QCborMap{{QStringLiteral("title"), 1}});
        const ProjectActionItem unedited =
            ProjectActionItem::fromJson(badBaseline, ProjectActionItem::EditBaseline::notWanted);
        // The optional holds an empty baseline rather than nothing, so this reader can be told
        // apart from the queued row above, whose baseline is missing.
        QCOMPARE(unedited.baseFieldHashes, std::optional<ActionBaseline>(ActionBaseline()));
        QCOMPARE(unedited.toRowWithIdentity(), item.toRowWithIdentity());
        QCOMPARE(unedited.baseUpdatedAt->raw(), item.baseUpdatedAt->raw());
    }

    void editedCopyRemembersWhereTheEditStarted() {
        const ProjectActionItem read = ProjectActionItem::fromJson(recordRow());
        // The copy keeps the time of the record it was made from, so changing its own updatedAt
        // does not move the base.
        ProjectActionItem edited = read.editedCopy();
        edited.updatedAt = Instant::parse(QStringLiteral("2026-06-02T00:00:00Z")).value();
        QCOMPARE(edited.baseTime(), read.updatedAt);
        ProjectActionItem again = edited.editedCopy();
        again.updatedAt = Instant::now();
        // Copying an edit again keeps the first start. Were the base moved to the unsaved edit's
        // time, changes the server made since the first read could go unnoticed.
        QCOMPARE(again.baseTime(), read.updatedAt);
    }

    void derivedTestsCountCalendarDays_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("dueSoon");
        QTest::addColumn<qint64>("daysOverdue");
        // today is 2026-03-25; the clocks go forward on 2026-03-29
        QTest::newRow("due today") << "2026-03-25"
                                   << "Open" << false << true << qint64(0);
        // The window for due soon includes both ends: day 0 and day 7 count, day 8 does not.
        QTest::newRow("in seven days") << "2026-04-01"
                                       << "Open" << false << true << qint64(0);
        // Crossing the clock change, these eight days last 8 x 24 - 1 = 191 hours. Whole days
        // counted from hours would come to 7 and wrongly make this due soon.
        QTest::newRow("in eight days over the clock change") << "2026-04-02"
                                                             << "Open" << false << false << qint64(0);
        QTest::newRow("yesterday") << "2026-03-24"
                                   << "Open" << true << false << qint64(1);
        // The due day is the UTC day, the 24th, even where the local clock has already reached the
        // 25th.
        QTest::newRow("late utc evening is that day") << "2026-03-24T23:30:00Z"
                                                      << "Open" << true << false << qint64(1);
        QTest::newRow("closed never overdue") << "2026-03-01"
                                              << "Closed" << false << false << qint64(0);
        // The status is compared as it stands, so the trailing space keeps the record open and
        // overdue.
        QTest::newRow("closed with a space is open") << "2026-03-24"
                                                     << "Closed " << true << false << qint64(1);
    }
    void derivedTestsCountCalendarDays() {
        QFETCH(QString, due);
        QFETCH(QString, status);
        const QDate today(2026, 3, 25);
        const ProjectActionItem item = dueOn(due, status);
        QTEST(item.isOverdue(today), "overdue");
        QTEST(item.isDueSoon(today), "dueSoon");
        QTEST(item.daysOverdue(today), "daysOverdue");
        // 31 days from 1 March to 1 April and one more make 32. Counted in hours across the clock
        // change it would be 31.
        QCOMPARE(dueOn(QStringLiteral("2026-03-01")).daysOverdue(QDate(2026, 4, 2)), qint64(32));
    }

    void closesOnClientSignOffAndShowsReference() {
        ProjectActionItem item = dueOn(QStringLiteral("2026-01-01"));
        // The record's own status is still Open, so the client status alone closes it. Spaces
        // around it are ignored, unlike those around the status "Closed ".
        item.clientStatus = QStringLiteral("  Signed Off ");
        QVERIFY(item.isClosed());
        // With no reference set, the general prefix is shown.
        QCOMPARE(item.displayReference(), QStringLiteral("ACT"));
        // Set directly on the item, the reference has skipped the trimming done on reading, so
        // displayReference must trim it itself.
        item.reference = QStringLiteral(" RFI-004 ");
        QCOMPARE(item.displayReference(), QStringLiteral("RFI-004"));
    }

    void reviewedSubmission_data() {
        QTest::addColumn<QString>("responded");
        QTest::addColumn<QString>("reviewed");
        QTest::addColumn<bool>("expected");
        // A review at the very moment of the response counts as covering it.
        QTest::newRow("same time") << "2026-06-01T10:00:00Z"
                                   << "2026-06-01T10:00:00Z" << true;
        QTest::newRow("no response") << ""
                                     << "2026-06-01T10:00:00Z" << true;
        // The review is one microsecond too early. Compared in milliseconds, both times would be
        // equal and the result true.
        QTest::newRow("reviewed before") << "2026-06-01T10:00:00.000002Z"
                                         << "2026-06-01T10:00:00.000001Z" << false;
        QTest::newRow("never reviewed") << "2026-06-01T10:00:00Z"
                                        << "" << false;
    }
    void reviewedSubmission() {
        QFETCH(QString, responded);
        QFETCH(QString, reviewed);
        ProjectActionItem item = ProjectActionItem::fromJson(recordRow());
        item.clientRespondedAt = Instant::parse(responded);
        item.clientSubmissionReviewedAt = Instant::parse(reviewed);
        QTEST(item.isClientSubmissionReviewed(), "expected");
    }

    void hashKeepsNumberKindsAndIgnoresKeyOrder() {
        QCOMPARE(actionFieldHash(kindedRow(R"({"a":1,"b":[1,2]})")),
                 actionFieldHash(kindedRow(R"({"b":[1,2],"a":1})")));
        // Order matters in lists though not in objects.
        QVERIFY(actionFieldHash(parseKindedJson("[1,2]").value()) != actionFieldHash(parseKindedJson("[2,1]").value()));
        QVERIFY(actionFieldHash(QCborValue(qint64(100))) != actionFieldHash(QCborValue(100.0)));
        // the canonical text {"a":100.0,"b":"x"} digested
        QCOMPARE(actionFieldHash(kindedRow(R"({"b":"x","a":100.0})")),
                 QStringLiteral("dbf60746ebce4388a32842025d604afc14f26691327aede4e023e5226f51d402"));
    }

    void baselineMarksListsAndMetaEntries() {
        const QCborMap row = kindedRow(R"({"photo_urls":["p1","p1","p2"],"tags":["t"],
            "client_journal":[{"type":"snag-meta","trade":"A","n":1},{"type":"client"},
                              {"type":"snag-meta","trade":"B"}]})");
        const ActionBaseline baseline = captureActionBaseline(row);
        // A list column has one hash for the whole list, which tells whether it changed, and a
        // marker for each distinct element, which tells what the list held.
        QCOMPARE(baseline.value(QStringLiteral("tags")), actionFieldHash(row.value(QStringLiteral("tags"))));
        // p1 appears twice in the list but yields a single marker with the value "1", not a count.
        QCOMPARE(baseline.value("@photo_urls:" + actionFieldHash(QCborValue(QStringLiteral("p1")))), "1");
        QCOMPARE(baseline.value("@tags:" + actionFieldHash(QCborValue(QStringLiteral("t")))), "1");
        // Both meta entries have a trade, and the later one, B, wins. The key n exists just in the
        // first entry and is kept, so entries of one type are read as one merged set of keys.
        QCOMPARE(baseline.value(QStringLiteral("@meta:snag-meta:trade")),
                 actionFieldHash(QCborValue(QStringLiteral("B"))));
        QCOMPARE(baseline.value(QStringLiteral("@meta:snag-meta:n")), actionFieldHash(QCborValue(qint64(1))));
        // The plain client entry gets no key hashes, in line with the merge, which does not split
        // such entries into keys.
        QVERIFY(!baseline.contains(QStringLiteral("@meta:client:type")));
        // Three column hashes, two photo markers for p1 and p2, one tag marker, and three meta
        // keys: type, trade and n. That makes 9.
        QCOMPARE(baseline.size(), 3 + 2 + 1 + 3);
    }

    void unresolvedMediaAnywhereStopsAnExport() {
        ProjectActionItem item = ProjectActionItem::fromJson(recordRow());
        item.photoUrls = {QStringLiteral("data:image/png;base64,AAAA")};
        // An inline data image is already loaded, so this first call must return. It stands
        // outside the try block, so an exception here fails the test.
        requireResolvedActionMedia({item});
        QCborMap entry;
        entry.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        // The unloaded photo sits in a list inside a journal entry, so a check of photoUrls alone
        // would miss it.
        entry.insert(QStringLiteral("completion"), QCborArray{QStringLiteral("storage://project-media/p-1/x.jpg")});
        item.clientJournal.append(entry);
        try {
            requireResolvedActionMedia({item});
            // QFAIL records the failure and leaves the test, so the catch block runs just for the
            // expected error.
            QFAIL("an unloaded photo passed");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromLatin1(mediaStillLoadingMessage));
        }
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestActionRecord)
#include "test_action_record.moc"
