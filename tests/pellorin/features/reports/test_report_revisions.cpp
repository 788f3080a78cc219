// The report export log's revision rules and its stored form: which series a PDF joins, which
// number and label it gets, which labels are refused or suggested, and what survives a round trip.

#include "model/report_log/domain/report_export_log_entry.h"

#include "core/values/canonical_json.h"
#include "core/values/digest.h"

#include <QJsonDocument>

#include "reports_test_types.h"
#include "test_registry.h"

using namespace pellorin;

namespace {

using RevisionLog = QList<ReportExportLogEntry>;

// One issued entry; `micros` orders the entries in time.
ReportExportLogEntry issued(const QString &id, const QString &type, const QString &reference,
                            std::optional<QString> label, std::optional<qint64> sequence, qint64 micros) {
    // Label and sequence may both be empty, which gives an entry stored without a revision number.
    // The project is the same for all, so only type, reference and period can separate the series.
    ReportExportLogEntry entry;
    entry.id = id;
    entry.projectId = QStringLiteral("p1");
    entry.reportType = type;
    entry.title = type;
    entry.reference = reference;
    entry.revisionReference = std::move(label);
    entry.revisionSequence = sequence;
    entry.fileName = QStringLiteral("report.pdf");
    // The tests pass small numbers such as 10 and 20, since only their order matters.
    entry.generatedAt = Instant::fromUtcMicroseconds(micros);
    return entry;
}

// Returns the optional type itself so that a date can be streamed straight into a column of that
// type, next to rows that have no date.
std::optional<Instant> day(int year, int month, int dayOfMonth) {
    return reportPeriodInstant(QDate(year, month, dayOfMonth));
}

// The series key is built from the report type's text, so these spellings decide which rule
// applies: programmes form one series, weather reports are split by period, and progress reports
// by reference.
const QString programme = QStringLiteral("Programme");
const QString progress = QStringLiteral("Progress Report");
const QString weather = QStringLiteral("Weather and Rainfall Report");

} // namespace

// These declarations let the types travel through QVariant in addColumn and QFETCH. They must
// stand at global scope and before the first use, which is why the unnamed namespace closes above
// and opens again below. Declaring the entry type also covers RevisionLog, a QList of it.
Q_DECLARE_METATYPE(std::optional<Instant>)
Q_DECLARE_METATYPE(ReportExportLogEntry)

namespace {

// Most slots come in pairs, a table and the test that reads it. The column names are repeated as
// variable names in QFETCH, so renaming one means renaming both.
class TestReportRevisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelSteps_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("next");
        QTest::newRow("rev letter") << "Rev A"
                                    << "Rev B";
        // The words "Rev" and "Revision" in any case come out as "Rev" with a capital letter.
        QTest::newRow("revision word, lower case") << "revision c"
                                                   << "Rev D";
        // Letters count like spreadsheet columns, with no zero: after Z comes AA. In the rows
        // below, AZ turns only its last letter over and gives BA, and ZZ turns both over and grows
        // to AAA.
        QTest::newRow("rev Z carries") << "Rev Z"
                                       << "Rev AA";
        QTest::newRow("rev AZ carries once") << "Rev AZ"
                                             << "Rev BA";
        QTest::newRow("rev ZZ grows") << "Rev ZZ"
                                      << "Rev AAA";
        QTest::newRow("issue number") << "Issue 1"
                                      << "Issue 2";
        // The word takes its normal capitals, and the number steps as a number, so 9 becomes 10.
        QTest::newRow("issue 9 in capitals") << "ISSUE 9"
                                             << "Issue 10";
        // A bare word counts as the first of its kind, so the next one is number 2.
        QTest::newRow("draft without number") << "draft"
                                              << "Draft 2";
        QTest::newRow("version run together") << "Version3"
                                              << "Version 4";
        // V is written without a space before its number whether or not the input had one, unlike
        // Issue, Draft and Version.
        QTest::newRow("v takes no space") << "v1"
                                          << "V2";
        QTest::newRow("V with space") << "V 7"
                                      << "V8";
        // Other labels keep the text before their last run of digits. The run is stepped as a
        // number, so 04 gives 5 and the leading zero is lost.
        QTest::newRow("trailing digits drop zeros") << "C04"
                                                    << "C5";
        QTest::newRow("rev with number") << "Rev 2"
                                         << "Rev 3";
        // Only the digits at the very end step; the 1 before the dot is part of the kept text.
        QTest::newRow("dotted number") << "P1.2"
                                       << "P1.3";
        // With nothing to step, " 2" is added to the label as it stands.
        QTest::newRow("no digits") << "Final"
                                   << "Final 2";
        QTest::newRow("trimmed first") << "  Issue 4 "
                                       << "Issue 5";
        // Twenty nines do not fit in 64 bits, so the step may not go through a qint64; the carry
        // must add a digit.
        QTest::newRow("digits past 64 bits") << "Issue 99999999999999999999"
                                             << "Issue 100000000000000000000";
        // É is outside A to Z, so this is no letter revision and falls under the rule for labels
        // without digits.
        QTest::newRow("non-ASCII letters are not letters") << "Rev É"
                                                           << "Rev É 2";
    }
    void labelSteps() {
        QFETCH(QString, label);
        QFETCH(QString, next);
        QCOMPARE(incrementReportRevisionLabel(label), next);
    }

    void seriesKeys_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<std::optional<Instant>>("start");
        QTest::addColumn<std::optional<Instant>>("end");
        QTest::addColumn<QString>("key");
        // Reference and dates are filled in here to show that they leave no trace in the key.
        QTest::newRow("programme ignores reference and dates")
            << "Programme"
            << "Rev C" << day(2024, 5, 1) << day(2024, 5, 31) << "programme";
        QTest::newRow("close-out review, punctuation normalised")
            << "Project Close-Out Review"
            << "R1" << std::optional<Instant>() << std::optional<Instant>() << "project close out review";
        // Weather reports are keyed by period: the reference "May" is left out, and a new period
        // starts a new series.
        QTest::newRow("weather per period")
            << "Weather and Rainfall Report"
            << "May" << day(2024, 5, 1) << day(2024, 5, 31) << "weather and rainfall report|2024-05-01|2024-05-31";
        // Missing dates get a fixed word, so undated weather reports share one series and are
        // still numbered.
        QTest::newRow("weather undated") << "Weather and Rainfall Report"
                                         << "" << std::optional<Instant>() << std::optional<Instant>()
                                         << "weather and rainfall report|undated|undated";
        // The opposite of the weather rule: the reference is part of the key and the dates are
        // not. "PR-04" becomes "pr 04".
        QTest::newRow("progress report per reference")
            << "Progress Report"
            << "PR-04" << day(2024, 5, 1) << day(2024, 5, 31) << "progress report|pr 04";
        // Every run of characters outside a-z and 0-9 becomes one space, and spaces at the ends
        // go. "Café" therefore ends as "caf", and "(Rév.)__" splits into "r v" because the
        // accented letter is itself a gap.
        QTest::newRow("runs, ends and letters beyond a-z are gaps")
            << "  Site Survey — Café "
            << " --Block  A/2 (Rév.)__ " << std::optional<Instant>() << std::optional<Instant>()
            << "site survey caf|block a 2 r v";
    }
    void seriesKeys() {
        QFETCH(QString, type);
        QFETCH(QString, reference);
        QFETCH(std::optional<Instant>, start);
        QFETCH(std::optional<Instant>, end);
        QFETCH(QString, key);
        // The end comes before the start, and the reference before the type. Each pair shares a
        // type, so a swap would compile without complaint.
        QCOMPARE(reportRevisionSeriesKey(end, start, reference, type), key);
    }

    void assignments_data() {
        QTest::addColumn<RevisionLog>("log");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<std::optional<QString>>("asked");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QString>>("supersedes");
        // A typed empty optional, because std::nullopt alone would not match the type of the
        // columns it is streamed into.
        const std::optional<QString> none;
        QTest::newRow("empty log") << RevisionLog{} << programme << "Programme" << none << qint64(1) << "Issue 1"
                                   << none;
        QTest::newRow("asked label is trimmed") << RevisionLog{} << programme << "Programme"
                                                << std::optional<QString>("  Rev A ") << qint64(1) << "Rev A" << none;
        // Three entries without numbers count as three issues, so the next is 4. The superseded
        // one is "a" because it has the latest time, 30, although it stands first in the list.
        QTest::newRow("old entries without numbers still count")
            << RevisionLog{issued("a", progress, "PR-1", none, std::nullopt, 30),
                           issued("b", progress, "PR-1", none, std::nullopt, 10),
                           issued("c", progress, "PR-1", none, std::nullopt, 20)}
            << progress << "PR-1" << none << qint64(4) << "Issue 4" << std::optional<QString>("a");
        // One entry is stored but its number is 7, so the next is 8 and not 2. The larger of the
        // count and the highest number wins, which keeps numbers from being reused when older
        // entries are gone.
        QTest::newRow("highest number beats the count")
            << RevisionLog{issued("a", programme, "Draft 1", "Draft 1", 7, 10)} << programme << "Draft 2"
            << std::optional<QString>("Draft 2") << qint64(8) << "Draft 2" << std::optional<QString>("a");
        // The default label comes from the sequence number, giving "Issue 3"; it does not carry on
        // from "Rev B".
        QTest::newRow("programmes of any reference are one series")
            << RevisionLog{issued("a", programme, "Rev A", "Rev A", 1, 10),
                           issued("b", programme, "Rev B", "Rev B", 2, 20)}
            << programme << "Rev C" << none << qint64(3) << "Issue 3" << std::optional<QString>("b");
        // None of the three entries shares the key of PR-3, so numbering starts at 1 and nothing
        // is superseded.
        QTest::newRow("other series do not count")
            << RevisionLog{issued("a", progress, "PR-1", "Issue 1", 1, 10),
                           issued("b", progress, "PR-2", "Issue 1", 1, 20), issued("c", weather, "", "Issue 1", 1, 30)}
            << progress << "PR-3" << none << qint64(1) << "Issue 1" << none;
    }
    void assignments() {
        QFETCH(RevisionLog, log);
        QFETCH(QString, type);
        QFETCH(QString, reference);
        QFETCH(std::optional<QString>, asked);
        QFETCH(qint64, sequence);
        QFETCH(QString, label);
        QFETCH(std::optional<QString>, supersedes);
        const ReportRevisionAssignment assignment =
            assignReportRevision(log, std::nullopt, std::nullopt, reference, type, asked);
        QCOMPARE(assignment.sequence, sequence);
        QCOMPARE(assignment.revisionReference, label);
        QCOMPARE(assignment.supersedesEntryId, supersedes);
        // The assignment must carry the same key a direct call gives, since that key is what
        // groups later entries with this one.
        QCOMPARE(assignment.seriesKey, reportRevisionSeriesKey(std::nullopt, std::nullopt, reference, type));
    }

    void duplicatesRefused_data() {
        QTest::addColumn<RevisionLog>("log");
        QTest::addColumn<std::optional<QString>>("asked");
        QTest::addColumn<QString>("message");
        const std::optional<QString> none;
        // Case and outer spaces are ignored in the comparison, but the message quotes the label as
        // it was asked for, trimmed only.
        QTest::newRow("same label in other case and spacing")
            << RevisionLog{issued("a", programme, "x", "Rev B", 1, 10)} << std::optional<QString>(" rev b ")
            << "Revision \"rev b\" has already been issued for this report.";
        QTest::newRow("punctuation does not tell labels apart")
            << RevisionLog{issued("a", programme, "x", "REV  B", 1, 10)} << std::optional<QString>("rev-b")
            << "Revision \"rev-b\" has already been issued for this report.";
        // An entry without a label is known by its number: sequence 2 reads as "Issue 2", so that
        // text is taken even though it was never stored.
        QTest::newRow("an unlabelled issue 2 blocks Issue 2")
            << RevisionLog{issued("a", programme, "x", none, 2, 10)} << std::optional<QString>("Issue 2")
            << "Revision \"Issue 2\" has already been issued for this report.";
    }
    void duplicatesRefused() {
        QFETCH(RevisionLog, log);
        QFETCH(std::optional<QString>, asked);
        QFETCH(QString, message);
        try {
            assignReportRevision(log, std::nullopt, std::nullopt, QStringLiteral("Programme"), programme, asked);
            // Reached only when nothing was thrown. The exception is caught by hand here because
            // the test also compares its message.
            QFAIL("the label was accepted");
        } catch (const DuplicateReportRevisionException &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void suggestions_data() {
        QTest::addColumn<RevisionLog>("log");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("suggested");
        const std::optional<QString> none;
        // A blank preference means the default label for the next number: two issues are stored,
        // so "Issue 3".
        QTest::newRow("blank after Issue 1 and 2")
            << RevisionLog{issued("a", programme, "x", "Issue 1", 1, 10), issued("b", programme, "x", "Issue 2", 2, 20)}
            << "  "
            << "Issue 3";
        // The wish is taken, so the label itself is stepped and stays in the Rev style instead of
        // turning into a numbered issue.
        QTest::newRow("taken rev b steps to Rev C")
            << RevisionLog{issued("a", programme, "x", "Rev B", 1, 10)} << " rev b "
            << "Rev C";
        QTest::newRow("free label kept, trimmed")
            << RevisionLog{issued("a", programme, "x", "Draft 1", 1, 10)} << " Draft 2 "
            << "Draft 2";
        // Labels need to be unique only within one series, so the progress report's "Draft 1" does
        // not stand in the way.
        QTest::newRow("another series' label is free")
            << RevisionLog{issued("a", progress, "PR-1", "Draft 1", 1, 10)} << "Draft 1"
            << "Draft 1";
        // Issues 1 to 101 are all taken. A hundred steps from "Issue 1" reach "Issue 101", which
        // is taken too, so the search ends there and the number given as last argument is attached
        // to make the label differ.
        RevisionLog full;
        for (int n = 1; n <= 101; ++n) {
            full << issued(QStringLiteral("e%1").arg(n), programme, "x", QStringLiteral("Issue %1").arg(n), n, n);
        }
        QTest::newRow("a hundred taken labels") << full << "Issue 1"
                                                << "Issue 101 - 1234";
    }
    void suggestions() {
        QFETCH(RevisionLog, log);
        QFETCH(QString, preferred);
        QFETCH(QString, suggested);
        // The fixed 1234 keeps the fallback text predictable; it shows up only in the row with a
        // hundred taken labels.
        QCOMPARE(suggestReportRevision(log, std::nullopt, std::nullopt, preferred, QStringLiteral("Programme"),
                                       programme, 1234),
                 suggested);
    }

    void currentEntryOfEachSeries() {
        // Three series with one rule each. The higher number wins even when it is older: 3 at time
        // 10 beats 2 at time 50. With equal numbers the later time wins. An entry without a number
        // is current when it is alone in its series.
        const RevisionLog log{
            issued("old-high", programme, "x", "Issue 3", 3, 10), issued("new-low", programme, "x", "Issue 2", 2, 50),
            issued("tie-early", progress, "PR-1", "A", 1, 10), issued("tie-late", progress, "PR-1", "B", 1, 20),
            issued("unnumbered", progress, "PR-2", std::nullopt, std::nullopt, 5)};
        // Compared as a set because order has no meaning here. The extra parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        QCOMPARE(currentReportRevisionEntryIds(log), (QSet<QString>{"old-high", "tie-late", "unnumbered"}));
    }

    void storedFormRoundTrip() {
        ReportExportDraft draft;
        draft.pdfBytes = QByteArray("%PDF-1.7 body");
        draft.fileName = QStringLiteral("programme-Riverside.pdf");
        draft.projectId = QStringLiteral("p1");
        draft.workspaceId = QStringLiteral("ws1");
        draft.reportType = programme;
        draft.title = QStringLiteral("Programme PDF");
        draft.reference = QStringLiteral("Rev A");
        draft.issuedTo = QStringLiteral("Harbour Trust");
        draft.revisionReference = QStringLiteral("Rev A");
        draft.revisionSeriesKey = QStringLiteral("programme");
        draft.revisionSequence = 1;
        draft.periodStart = Instant::fromUtcMicroseconds(1714555800000000); // 2024-05-01T09:30:00Z
        // The 123 microseconds make this time need six fraction digits, while the start falls on a
        // whole millisecond and needs three.
        draft.periodEnd = Instant::fromUtcMicroseconds(1714555800000123);
        // create() works out what the draft does not carry: the id, the time of issue, the size
        // and the SHA-256 of the bytes.
        const ReportExportLogEntry entry = ReportExportLogEntry::create(draft);
        QVERIFY(entry.id.startsWith(QStringLiteral("pdf-")));
        // The id is "pdf-" followed by the issue time in microseconds; mid(4) skips that prefix.
        QCOMPARE(entry.id.mid(4).toLongLong(), entry.generatedAt.utcMicroseconds());
        QCOMPARE(entry.fileSizeBytes, std::optional<qint64>(13));
        QCOMPARE(entry.fileSha256, std::optional<QString>(sha256Hex(QByteArray("%PDF-1.7 body"))));
        QVERIFY(!entry.isPendingUpload()); // recorded with nobody signed in: it stays here

        // The same entry with a recording user becomes pending, so the user is what makes the
        // difference between the two checks.
        ReportExportLogEntry recorded = entry;
        recorded.recordedBy = QStringLiteral("user-a");
        QVERIFY(recorded.isPendingUpload());
        const QCborMap local = recorded.toLocalJson();
        const QJsonObject json = local.toJsonObject();
        QCOMPARE(json.value("periodStart").toString(), QStringLiteral("2024-05-01T09:30:00.000Z"));
        QCOMPARE(json.value("periodEnd").toString(), QStringLiteral("2024-05-01T09:30:00.000123Z"));
        // Passes only if the key is there with a null value: a missing key would read as
        // undefined, not null.
        QVERIFY(json.value("issuedBy").isNull());
        // The PDF bytes stay out of the stored form, which is why the entry read back further down
        // has none.
        QVERIFY(!json.contains("pdfBytes") && !json.contains("pdfBase64"));
        QCOMPARE(json.size(), 22);
        // Key order is checked on the CBOR map, which keeps the order of insertion; a QJsonObject
        // sorts its keys.
        QCOMPARE(local.keys().constLast().toString(), QStringLiteral("recordedBy"));

        const ReportExportLogEntry back = ReportExportLogEntry::fromJson(local);
        // Writing the read entry again must give an equal map, so a field lost on reading would
        // show up here.
        QCOMPARE(back.toLocalJson(), local);
        QCOMPARE(back.recordedBy, std::optional<QString>("user-a"));
        QCOMPARE(back.generatedAt, entry.generatedAt);
        QVERIFY(!back.pdfBytes);
    }

    // The metadata text keeps its keys in their fixed order, nulls written out, and times with three
    // fraction digits unless the microseconds need six.
    void metadataTextKeepsItsOrder() {
        ReportExportLogEntry entry;
        entry.id = QStringLiteral("pdf-7");
        entry.projectId = QStringLiteral("p1");
        entry.reportType = progress;
        entry.title = QStringLiteral("Progress");
        entry.reference = QStringLiteral("PR-04");
        entry.revisionSequence = 2;
        entry.periodEnd = Instant::fromUtcMicroseconds(1714555800000123);
        entry.fileName = QStringLiteral("pr.pdf");
        entry.fileSizeBytes = 12;
        entry.generatedAt = Instant::fromUtcMicroseconds(1714555800000000);
        // The remote id and the recording user are set on purpose: neither may appear in the
        // expected metadata text.
        entry.remoteId = QStringLiteral("row-1");
        entry.recordedBy = QStringLiteral("user-a");
        // The whole text is compared, so a moved key, an added space or a left-out null fails. The
        // issue status was never set above and must come out as "Issued".
        QCOMPARE(QString::fromUtf8(entry.toRemoteMetadataText()),
                 QStringLiteral(R"({"id":"pdf-7","projectId":"p1","workspaceId":null,"reportType":"Progress Report",)"
                                R"("title":"Progress","reference":"PR-04","issuedTo":null,"issuedBy":null,)"
                                R"("issueStatus":"Issued","revisionReference":null,"revisionSeriesKey":null,)"
                                R"("revisionSequence":2,"supersedesEntryId":null,"periodStart":null,)"
                                R"("periodEnd":"2024-05-01T09:30:00.000123Z","fileName":"pr.pdf","fileSizeBytes":12,)"
                                R"("fileSha256":null,"generatedAt":"2024-05-01T09:30:00.000Z"})"));
    }

    void toleratesStoredValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reportType");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<std::optional<qint64>>("sequence");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("label");
        // Blank, null and empty values count as missing. With neither a label nor a number, the
        // entry is shown as "Original issue".
        QTest::newRow("blank values take defaults")
            << R"({"id":"pdf-1","reportType":"  ","reference":null,"fileName":""})"
            << "PDF report"
            << "Not recorded" << std::optional<qint64>() << std::optional<qint64>() << "Original issue";
        // Whole numbers kept as text are accepted, with spaces around them, and the number then
        // supplies the label "Issue 3".
        QTest::newRow("numbers stored as text")
            << R"({"id":"pdf-1","reportType":"Programme","revisionSequence":" 3 ","fileSizeBytes":"12"})"
            << "Programme"
            << "Not recorded" << std::optional<qint64>(3) << std::optional<qint64>(12) << "Issue 3";
        // The text "2.0" is refused as a whole number, so the entry has no sequence. A numeric
        // reference, in contrast, is turned into text.
        QTest::newRow("a fraction is not a sequence")
            << R"({"id":"pdf-1","revisionSequence":"2.0","reference":42})"
            << "PDF report"
            << "42" << std::optional<qint64>() << std::optional<qint64>() << "Original issue";
        // The real 2.0 is refused while the integer 12 is accepted, so the parser has to keep the
        // two kinds of number apart.
        QTest::newRow("a whole real is not a sequence")
            << R"({"id":"pdf-1","revisionSequence":2.0,"fileSizeBytes":12})"
            << "PDF report"
            << "Not recorded" << std::optional<qint64>() << std::optional<qint64>(12) << "Original issue";
        // No size is stored, so it comes from the carried copy: eight base64 characters with one
        // padding sign hold five bytes. The label is trimmed when read.
        QTest::newRow("size from the carried bytes")
            << R"({"id":"pdf-1","pdfBase64":"JVBERi0=","revisionReference":" Rev A "})"
            << "PDF report"
            << "Not recorded" << std::optional<qint64>() << std::optional<qint64>(5) << "Rev A";
    }
    void toleratesStoredValues() {
        QFETCH(QString, stored);
        QFETCH(QString, reportType);
        QFETCH(QString, reference);
        QFETCH(std::optional<qint64>, sequence);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, label);
        // Text that does not parse would turn into an empty map here and be read as an entry made
        // up of defaults.
        const ReportExportLogEntry entry =
            ReportExportLogEntry::fromJson(parseKindedJson(stored.toUtf8()).value_or(QCborValue()).toMap());
        QCOMPARE(entry.reportType, reportType);
        QCOMPARE(entry.reference, reference);
        QCOMPARE(entry.revisionSequence, sequence);
        QCOMPARE(entry.fileSizeBytes, size);
        QCOMPARE(entry.revisionLabel(), label);
        // No row stores a status, so this checks its default in every case.
        QCOMPARE(entry.issueStatus, QStringLiteral("Issued"));
    }

    // Missing or odd values are tolerated elsewhere, but a PDF copy that is present and cannot be
    // decoded must throw rather than be dropped silently.
    void unreadablePdfCopyFailsTheRead() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ReportExportLogEntry::fromJson(QJsonObject{{"pdfBase64", "not base64!"}}));
    }

    void fingerprintFollowsTheIssuedPdf_data() {
        QTest::addColumn<std::optional<QString>>("fingerprint");
        QTest::addColumn<bool>("matchesOther");
        // The digest of the bytes the test later treats as the issued PDF, so the first row has a
        // true fingerprint.
        const QString digest = sha256Hex(QByteArray("issued"));
        QTest::newRow("fingerprint of the issue") << std::optional<QString>(digest) << false;
        // Text in upper case is not accepted as a fingerprint, so the entry behaves as if it had
        // none and other bytes match as well.
        QTest::newRow("upper-case hex is no fingerprint") << std::optional<QString>(digest.toUpper()) << true;
        QTest::newRow("none") << std::optional<QString>() << true;
    }
    void fingerprintFollowsTheIssuedPdf() {
        QFETCH(std::optional<QString>, fingerprint);
        QFETCH(bool, matchesOther);
        ReportExportLogEntry entry = issued("a", programme, "x", std::nullopt, 1, 1);
        entry.fileSha256 = fingerprint;
        // Holds in all three rows: either the digest agrees, or there is no usable fingerprint to
        // compare with.
        QVERIFY(entry.matchesPdfBytes("issued"));
        // The new bytes change the size to 13 but leave the fingerprint alone. It goes on
        // describing the PDF that was issued, and that is how a changed copy is noticed.
        const ReportExportLogEntry changed = entry.withPdfBytes("changed bytes");
        QCOMPARE(changed.fileSizeBytes, std::optional<qint64>(13));
        QCOMPARE(changed.fileSha256, fingerprint);
        QCOMPARE(changed.localPdfMatchesFingerprint(), matchesOther);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestReportRevisions)
#include "test_report_revisions.moc"
