// What the PDF issue log makes of a project's report export log: the filters and the day groups of
// the panel, the labels it shares with the client issue register, and the pills of a row. Local
// times are read one hour east of UTC.

#include "features/reports/domain/client_issue_register.h"
#include "features/reports/domain/pdf_issue_log.h"
#include "features/reports/presentation/pdf_issue_log_panel.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include "scoped_time_zone.h"
#include "reports_test_types.h"
#include "test_registry.h"

#include <QLabel>

#include <ctime>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// 64 hex digits, the length of a SHA-256. The verified pill shows the first twelve, 0123456789ab.
const QString sha = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Builds an entry with the fields the tests share; each test sets the rest itself. The parsed time
// is dereferenced unchecked, so `at` must be a valid timestamp. Entries with the same type and
// reference stand for issues of one report, told apart by `sequence`.
ReportExportLogEntry logEntry(const QString &id, const QString &type, const QString &reference, const QString &at,
                              std::optional<qint64> sequence = 1) {
    ReportExportLogEntry entry;
    entry.id = id;
    entry.projectId = QStringLiteral("p-1");
    entry.reportType = type;
    entry.title = type + QStringLiteral(" ") + reference;
    entry.reference = reference;
    entry.fileName = id + QStringLiteral(".pdf");
    entry.generatedAt = *Instant::parse(at);
    entry.revisionSequence = sequence;
    return entry;
}

// Keeps the order of the entries, so comparing the ids checks the sorting as well as the content.
QStringList logIds(const QList<ReportExportLogEntry> &entries) {
    QStringList ids;
    for (const ReportExportLogEntry &entry : entries) {
        ids << entry.id;
    }
    return ids;
}

// Lists the chips in the order found and marks a selected one with a trailing "*", so one
// comparison covers which chips exist, their order and the choice.
QStringList chipTexts(const PdfIssueLog &panel) {
    QStringList texts;
    for (const PellorinButton *chip : panel.findChildren<PellorinButton *>(QStringLiteral("issueLogChip"))) {
        texts << chip->text() + (chip->property("selected").toBool() ? QStringLiteral("*") : QString());
    }
    return texts;
}

// Matches the plain text, without the "*" that chipTexts() adds. Returns null when there is no
// such chip, and the callers click the result directly, so they name only chips that should be
// there.
PellorinButton *chipNamed(const PdfIssueLog &panel, const QString &text) {
    for (PellorinButton *chip : panel.findChildren<PellorinButton *>(QStringLiteral("issueLogChip"))) {
        if (chip->text() == text) {
            return chip;
        }
    }
    return nullptr;
}

using Log = state::AsyncValue<QList<ReportExportLogEntry>>;

// Works on entries built in memory. The earlier tests call the label and grouping functions
// directly; the later ones give a panel or a row its entries and read back its child widgets. The
// time zone set in initTestCase() underlies every expected local time, except where a test sets
// its own zone.
class TestPdfIssueLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_zone = qgetenv("TZ");
        // The sign in a POSIX TZ value is reversed: "UTC-1" means one hour ahead of UTC, so 09:15Z
        // reads as 10:15. tzset() makes the C library take up the new value.
        qputenv("TZ", "UTC-1");
        tzset();
    }
    void cleanupTestCase() {
        qputenv("TZ", m_zone);
        tzset();
    }

    void fileSizes_data() {
        QTest::addColumn<std::optional<qint64>>("recorded");
        QTest::addColumn<int>("held");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("under a kilobyte") << std::optional<qint64>(1023) << 0 << std::optional<QString>("1023 bytes");
        QTest::newRow("one kilobyte") << std::optional<qint64>(1024) << 0 << std::optional<QString>("1.0 KB");
        QTest::newRow("one megabyte") << std::optional<qint64>(1048576) << 0 << std::optional<QString>("1.0 MB");
        // 1536000 bytes are 1500 KB, which is past 1024 and so moves up a unit: 1536000 / 1048576
        // = 1.46, shown as 1.5 MB.
        QTest::newRow("a large kilobyte count")
            << std::optional<qint64>(1536000) << 0 << std::optional<QString>("1.5 MB");
        QTest::newRow("the bytes held when none is recorded")
            << std::optional<qint64>() << 2048 << std::optional<QString>("2.0 KB");
        // A recorded size wins even when it is zero: the 2048 bytes held are not used instead, and
        // no text is given.
        QTest::newRow("zero") << std::optional<qint64>(0) << 2048 << std::optional<QString>();
        QTest::newRow("negative") << std::optional<qint64>(-5) << 0 << std::optional<QString>();
        QTest::newRow("unknown") << std::optional<qint64>() << 0 << std::optional<QString>();
    }
    void fileSizes() {
        QFETCH(std::optional<qint64>, recorded);
        QFETCH(int, held);
        QFETCH(std::optional<QString>, text);
        ReportExportLogEntry entry = logEntry("a", "Programme", "P", "2026-03-02T10:00:00Z");
        entry.fileSizeBytes = recorded;
        // With nothing held, pdfBytes stays unset, so the "unknown" row has neither source of a
        // size.
        if (held > 0) {
            entry.pdfBytes = QByteArray(held, 'x');
        }
        QCOMPARE(pdf_issue_log::fileSize(entry), text);
    }

    // Bounds are read in local time.
    void reportPeriods_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<std::optional<QString>>("text");
        // Midnight UTC is 01:00 here, still the same day, so these bounds keep their dates.
        QTest::newRow("both") << "2026-03-02T00:00:00Z"
                              << "2026-03-31T00:00:00Z" << std::optional<QString>("02 Mar 2026 - 31 Mar 2026");
        // Equal bounds are still written as a range and not shortened to a single date.
        QTest::newRow("one day as a range")
            << "2026-03-02T00:00:00Z"
            << "2026-03-02T00:00:00Z" << std::optional<QString>("02 Mar 2026 - 02 Mar 2026");
        QTest::newRow("only the start") << "2026-03-02T00:00:00Z"
                                        << "" << std::optional<QString>("From 02 Mar 2026");
        QTest::newRow("only the end") << ""
                                      << "2026-03-31T00:00:00Z" << std::optional<QString>("To 31 Mar 2026");
        // 23:30 UTC on 31 March is 00:30 on 1 April one hour east.
        QTest::newRow("an end late in the UTC evening is the next local day")
            << ""
            << "2026-03-31T23:30:00Z" << std::optional<QString>("To 01 Apr 2026");
        QTest::newRow("neither") << ""
                                 << "" << std::optional<QString>();
    }
    void reportPeriods() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(std::optional<QString>, text);
        ReportExportLogEntry entry = logEntry("a", "Weather and Rainfall Report", "W", "2026-04-01T10:00:00Z");
        // An empty string in a row stands for a missing bound, so the field is left unset instead
        // of parsing "".
        if (!start.isEmpty()) {
            entry.periodStart = Instant::parse(start);
        }
        if (!end.isEmpty()) {
            entry.periodEnd = Instant::parse(end);
        }
        QCOMPARE(pdf_issue_log::reportPeriod(entry), text);
    }

    // A period recorded from its days reads as those days where it was issued, fresh and read back
    // from its stored form, east or west of UTC; its series is named by those days.
    void recordedPeriodsKeepTheirDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("west of UTC") << QByteArray("America/Los_Angeles");
        QTest::newRow("east of UTC") << QByteArray("Asia/Tokyo");
        QTest::newRow("summer time") << QByteArray("Europe/London");
    }
    void recordedPeriodsKeepTheirDays() {
        QFETCH(QByteArray, zone);
        // Held in a named variable so that it lasts to the end of the test; an unnamed temporary
        // would be destroyed at the end of its own statement.
        const testing::ScopedTimeZone local(zone.constData());
        ReportExportLogEntry entry = logEntry("a", "Weather and Rainfall Report", "W", "2026-07-01T10:00:00Z");
        // The bounds are made from days and not parsed as midnight UTC, because
        // 2026-06-01T00:00:00Z is 17:00 on 31 May in Los Angeles and would read as the day before.
        entry.periodStart = reportPeriodInstant(QDate(2026, 6, 1));
        entry.periodEnd = reportPeriodInstant(QDate(2026, 6, 30));
        QCOMPARE(pdf_issue_log::reportPeriod(entry), std::optional<QString>("01 Jun 2026 - 30 Jun 2026"));
        // The end is passed before the start, but the key puts the start first: lower-cased type,
        // first day, last day. With a period given, the reference "W" does not appear in it.
        QCOMPARE(reportRevisionSeriesKey(entry.periodEnd, entry.periodStart, entry.reference, entry.reportType),
                 QStringLiteral("weather and rainfall report|2026-06-01|2026-06-30"));
        // The round trip through the local JSON must not shift a day, which would change the label
        // of a saved entry.
        const ReportExportLogEntry back = ReportExportLogEntry::fromJson(entry.toLocalJson());
        QCOMPARE(pdf_issue_log::reportPeriod(back), std::optional<QString>("01 Jun 2026 - 30 Jun 2026"));
    }

    void countsAndDayLabels() {
        QCOMPARE(pdf_issue_log::pdfCount(1), QStringLiteral("1 PDF"));
        QCOMPARE(pdf_issue_log::pdfCount(3), QStringLiteral("3 PDFs"));
        // Only a count of one is singular; zero takes the plural.
        QCOMPARE(pdf_issue_log::pdfCount(0), QStringLiteral("0 PDFs"));
        QCOMPARE(client_issue_register::issueCount(1), QStringLiteral("1 issue"));
        QCOMPARE(client_issue_register::issueCount(2), QStringLiteral("2 issues"));
        // Today is passed in, so the expected labels do not depend on the date of the run.
        const QDate today(2026, 3, 10);
        QCOMPARE(pdf_issue_log::dayLabel(today, today), QStringLiteral("Today"));
        QCOMPARE(pdf_issue_log::dayLabel(QDate(2026, 3, 9), today), QStringLiteral("Yesterday"));
        QCOMPARE(pdf_issue_log::dayLabel(QDate(2026, 3, 1), today), QStringLiteral("Sunday 1 Mar 2026"));
        // The day after today has no word of its own and is written out with its weekday, as older
        // days are.
        QCOMPARE(pdf_issue_log::dayLabel(QDate(2026, 3, 11), today), QStringLiteral("Wednesday 11 Mar 2026"));
    }

    // 23:30 UTC on the 1st is 00:30 on the 2nd here: it joins the 2nd and shows 00:30.
    void issuesGroupByLocalDay() {
        // In local time these are 09:00 and 00:30 on the 2nd and 23:59 on the 1st. Grouping by UTC
        // day would put "late" with "evening" instead.
        const QList<ReportExportLogEntry> log{
            logEntry("second", "Programme", "P", "2026-03-02T08:00:00Z"),
            logEntry("late", "Programme", "P", "2026-03-01T23:30:00Z"),
            logEntry("evening", "Programme", "P", "2026-03-01T22:59:00Z"),
        };
        const QList<PdfIssueLogDateGroup> groups = pdf_issue_log::dateGroups(log);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).date, QDate(2026, 3, 2));
        // Within a day the panel keeps the order of the log, newest first.
        QCOMPARE(logIds(groups.at(0).entries), QStringList({"second", "late"}));
        QCOMPARE(groups.at(1).date, QDate(2026, 3, 1));
        QCOMPARE(logIds(groups.at(1).entries), QStringList{"evening"});
        QCOMPARE(pdf_issue_log::localText(log.at(1).generatedAt, u"HH:mm"), QStringLiteral("00:30"));
        QVERIFY(pdf_issue_log::issueLine(log.at(1)).startsWith(QStringLiteral("Issued 02 Mar 2026 00:30 to ")));
        // The register has the same days, newest first, but lists a day's issues oldest first.
        const QList<PdfIssueLogDateGroup> days = client_issue_register::registerDateGroups(log);
        QCOMPARE(days.size(), 2);
        QCOMPARE(days.at(0).date, QDate(2026, 3, 2));
        QCOMPARE(logIds(days.at(0).entries), QStringList({"late", "second"}));
    }

    // Types are trimmed, blank ones dropped and repeats merged. Case still counts: "W" comes
    // before "w" by code unit, so "Weather" and "weather" are two types in that order.
    void reportTypesSortByCodeUnit() {
        const QList<ReportExportLogEntry> log{
            logEntry("1", " weather ", "W", "2026-03-01T10:00:00Z"),
            logEntry("2", "Programme", "P", "2026-03-01T10:00:00Z"),
            logEntry("3", "Weather", "W", "2026-03-01T10:00:00Z"),
            logEntry("4", "  ", "X", "2026-03-01T10:00:00Z"),
            logEntry("5", "Programme", "Q", "2026-03-01T10:00:00Z"),
        };
        QCOMPARE(pdf_issue_log::reportTypes(log), QStringList({"Programme", "Weather", "weather"}));
    }

    // A predecessor named and present wins; else the newest earlier issue of the series; the first
    // issue has none. Entries are listed newest first, as the log loads them.
    void supersededLabels() {
        ReportExportLogEntry third = logEntry("c", "Progress Report", "PR-1", "2026-03-03T10:00:00Z", 3);
        // Names an entry that is not in the log, so the label falls back to the newest earlier
        // issue of the series, which is `second`.
        third.supersedesEntryId = QStringLiteral("missing");
        ReportExportLogEntry second = logEntry("b", "Progress Report", "PR-1", "2026-03-02T10:00:00Z", 2);
        second.revisionReference = QStringLiteral("Rev B");
        ReportExportLogEntry first = logEntry("a", "Progress Report", "PR-1", "2026-03-01T10:00:00Z", 1);
        ReportExportLogEntry named = logEntry("d", "Progress Report", "PR-1", "2026-03-04T10:00:00Z", 4);
        // The named predecessor wins although `third` is the newer earlier issue.
        named.supersedesEntryId = QStringLiteral("a");
        // Issued at 12:00 on the 2nd, between `second` and `third`. It is the entry just before
        // `third` in time, so a search that ignored the series would pick it.
        const ReportExportLogEntry other = logEntry("e", "Progress Report", "PR-2", "2026-03-02T12:00:00Z", 1);
        const QList<ReportExportLogEntry> log{named, third, other, second, first};
        // Built over the whole log, since a label depends on the other entries and not only on the
        // one asked about.
        const pdf_issue_log::SupersededLabels labels = pdf_issue_log::SupersededLabels::over(log);
        QCOMPARE(labels.of(third), std::optional<QString>("PR-1 (Rev B)"));
        // `first` has no revision reference, so its sequence number is used: "Issue 1", where
        // `second` gives "Rev B".
        QCOMPARE(labels.of(second), std::optional<QString>("PR-1 (Issue 1)"));
        QCOMPARE(labels.of(named), std::optional<QString>("PR-1 (Issue 1)"));
        QCOMPARE(labels.of(first), std::optional<QString>());
        QCOMPARE(labels.of(other), std::optional<QString>());
    }

    void rowPills_data() {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("fingerprint");
        QTest::addColumn<QStringList>("pills");
        // The pills common to the rows, for a current issue. "Issue 2" comes from the sequence of
        // 2, as the entry has no revision reference.
        const QStringList head{"Issued", "Current issue", "Progress Report",
                               "PR-1",   "Issue 2",       "02 Mar 2026 - 08 Mar 2026"};
        // With both an uploaded and a held copy, only the cloud pill is shown, not "Waiting to
        // sync" as well.
        QTest::newRow("uploaded and verified")
            << true << true << true << true << head + QStringList{"Secure cloud copy", "Verified 0123456789ab"};
        QTest::newRow("held here only") << true << false << true << false << head + QStringList{"Waiting to sync"};
        // A superseded issue differs from `head` in its second pill alone, so mid(2) reuses the
        // others. The fingerprint is shown even when no copy of the PDF exists.
        QTest::newRow("superseded without a copy") << false << false << false << true
                                                   << QStringList{"Issued", "Superseded"} + head.mid(2) +
                                                          QStringList{"PDF can be recreated", "Verified 0123456789ab"};
    }
    void rowPills() {
        QFETCH(bool, current);
        QFETCH(bool, remote);
        QFETCH(bool, held);
        QFETCH(bool, fingerprint);
        QFETCH(QStringList, pills);
        ReportExportLogEntry entry = logEntry("a", "Progress Report", "PR-1", "2026-03-08T10:00:00Z", 2);
        entry.periodStart = Instant::parse(QStringLiteral("2026-03-02T00:00:00Z"));
        entry.periodEnd = Instant::parse(QStringLiteral("2026-03-08T00:00:00Z"));
        // A false flag leaves its field unset, so each pill is tested against a truly absent
        // value.
        if (remote) {
            entry.remoteStoragePath = QStringLiteral("p-1/a.pdf");
        }
        if (held) {
            entry.pdfBytes = QByteArray("%PDF-1.4");
        }
        if (fingerprint) {
            entry.fileSha256 = sha;
        }
        QStringList texts;
        for (const pdf_issue_log::LogPill &pill : pdf_issue_log::rowPills(entry, current)) {
            texts << pill.text;
        }
        QCOMPARE(texts, pills);
        // Either copy is enough to reprint; with neither, the button offers to create the PDF. The
        // second argument marks an opening in progress, whose label replaces both.
        QCOMPARE(pdf_issue_log::reprintLabel(entry, false),
                 remote || held ? QStringLiteral("Reprint PDF") : QStringLiteral("Create PDF"));
        QCOMPARE(pdf_issue_log::reprintLabel(entry, true), QStringLiteral("Opening..."));
    }

    void issueLines() {
        ReportExportLogEntry entry = logEntry("a", "Programme", "P", "2026-03-02T09:15:00Z");
        // A recipient of spaces only counts as missing and reads "Not recorded". No issuer is set
        // yet, so the line ends without a "by" part.
        entry.issuedTo = QStringLiteral("  ");
        QCOMPARE(pdf_issue_log::issueLine(entry), QStringLiteral("Issued 02 Mar 2026 10:15 to Not recorded"));
        entry.issuedTo = QStringLiteral(" Harbour Trust ");
        // Names are trimmed before they go into the line, so the padding must not show in the text
        // below.
        entry.issuedBy = QStringLiteral(" Northgate Build ");
        QCOMPARE(pdf_issue_log::issueLine(entry),
                 QStringLiteral("Issued 02 Mar 2026 10:15 to Harbour Trust by Northgate Build"));
        entry.fileSizeBytes = 2048;
        QCOMPARE(pdf_issue_log::fileLine(entry), QStringLiteral("a.pdf • 2.0 KB"));
    }

    // The filter bar shows only with two types or a superseded issue; its chips follow the choice.
    void theFilterBar() {
        // The panel is never shown. setLog() has to build its children before it returns, since
        // they are looked up straight afterwards.
        PdfIssueLog panel;
        const ReportExportLogEntry programme = logEntry("a", "Programme", "P", "2026-03-02T10:00:00Z");
        panel.setLog(Log::data({programme}));
        QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("issueLogFilters")));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("issueLogCount"))->text(), QStringLiteral("1 PDF"));
        // With a single day, the day's own count and the header's count are the same.
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("issueLogDayCount"))->text(), QStringLiteral("1 PDF"));

        const ReportExportLogEntry weather = logEntry("b", "Weather", "W", "2026-03-03T10:00:00Z");
        panel.setLog(Log::data({weather, programme}));
        // The second type brings the type chips, sorted by name after the one for all types.
        // Nothing is superseded, so the revision chips stay away.
        QCOMPARE(chipTexts(panel), QStringList({"All report types*", "Programme", "Weather"}));

        // Sequence 2 of the same type and reference supersedes `programme`. That brings the
        // revision chips, and the type chips come with them although there is only one type.
        ReportExportLogEntry reissue = logEntry("c", "Programme", "P", "2026-03-04T10:00:00Z", 2);
        panel.setLog(Log::data({reissue, programme}));
        QCOMPARE(chipTexts(panel), QStringList({"All revisions*", "Current issues", "All report types*", "Programme"}));
        chipNamed(panel, QStringLiteral("Current issues"))->click();
        // Only the reissue is left, in a single day group. value(0) gives an empty group when
        // there is none, so a wrong filter fails the comparison and does not stop the run.
        QCOMPARE(logIds(panel.view().groups.value(0).entries), QStringList{"c"});
        QCOMPARE(chipTexts(panel), QStringList({"All revisions", "Current issues*", "All report types*", "Programme"}));
        // The header still counts every entry.
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("issueLogCount"))->text(), QStringLiteral("2 PDFs"));
    }

    // A chosen type missing from a refreshed log shows all types; it comes back with the type.
    void aVanishedTypeShowsAll() {
        PdfIssueLog panel;
        const ReportExportLogEntry programme = logEntry("a", "Programme", "P", "2026-03-02T10:00:00Z");
        const ReportExportLogEntry weather = logEntry("b", "Weather", "W", "2026-03-03T10:00:00Z");
        const ReportExportLogEntry survey = logEntry("c", "Site Survey", "S", "2026-03-03T11:00:00Z");
        panel.setLog(Log::data({survey, weather, programme}));
        chipNamed(panel, QStringLiteral("Weather"))->click();
        QCOMPARE(panel.view().shownCount(), 1);
        // The refreshed log has no Weather entry. The view reports no selected type and shows both
        // rows, but the panel still remembers the choice, as the next refresh proves.
        panel.setLog(Log::data({survey, programme}));
        QCOMPARE(panel.view().selectedType, std::optional<QString>());
        QCOMPARE(panel.view().shownCount(), 2);
        QCOMPARE(chipTexts(panel), QStringList({"All report types*", "Programme", "Site Survey"}));
        panel.setLog(Log::data({weather, programme}));
        QCOMPARE(panel.view().selectedType, std::optional<QString>("Weather"));
    }

    void panelStates_data() {
        QTest::addColumn<int>("shape"); // 0 loading, 1 failed, 2 empty, 3 reloading with rows, 4 filtered out
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("registerEnabled");
        // An entry count replaces "Loading" once a load has finished or failed. The register
        // button needs a log that has settled with entries in it: it is off during a reload even
        // with a row on show, and on when only the filter hides the rows.
        QTest::newRow("first load") << 0 << "issueLogLoading" << 0 << "Loading" << false;
        QTest::newRow("failed") << 1 << "issueLogFailure" << 0 << "0 PDFs" << false;
        QTest::newRow("empty") << 2 << "issueLogEmpty" << 0 << "0 PDFs" << false;
        QTest::newRow("a reload keeps the rows") << 3 << "" << 1 << "Loading" << false;
        QTest::newRow("nothing passes the filter") << 4 << "issueLogEmpty" << 0 << "2 PDFs" << true;
    }
    void panelStates() {
        QFETCH(int, shape);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        QFETCH(QString, count);
        QFETCH(bool, registerEnabled);
        PdfIssueLog panel;
        const ReportExportLogEntry programme = logEntry("a", "Programme", "P", "2026-03-02T10:00:00Z");
        switch (shape) {
        case 0: panel.setLog(Log::loading()); break;
        case 1: panel.setLog(Log::error(std::make_exception_ptr(std::runtime_error("down")), "down")); break;
        case 2: panel.setLog(Log::data({})); break;
        // reloading() keeps the earlier data in the loading value, which is what lets the row
        // stay.
        case 3: panel.setLog(Log::data({programme}).reloading()); break;
        case 4:
            // The chip offers the type trimmed; the filter takes it exactly, so a padded type matches
            // nothing.
            panel.setLog(Log::data({logEntry("b", " Weather ", "W", "2026-03-03T10:00:00Z"), programme}));
            panel.chooseType(QStringLiteral("Weather"));
            break;
        }
        // An empty name stands for the reload case, where rows are on show and there is no
        // placeholder to look for.
        if (!shown.isEmpty()) {
            QVERIFY(panel.findChild<QWidget *>(shown));
        }
        // Counts the row widgets that were built, so the filtered case gives 0 while the header
        // above still says "2 PDFs".
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().size(), rows);
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("issueLogCount"))->text(), count);
        QCOMPARE(panel.findChild<PellorinButton *>(QStringLiteral("issueRegisterButton"))->isEnabled(),
                 registerEnabled);
    }

    // A long log makes its newest rows first and the rest a batch at a time; a new filter starts
    // again from the first batch.
    void aLongLogShowsMoreOnRequest() {
        QList<ReportExportLogEntry> log;
        // Counts down so that the log is newest first. Odd numbers are Programme and even ones
        // Weather, 65 of each.
        for (int i = 130; i >= 1; --i) {
            // Entry i is issued i hours after 09:00 on 1 January. Its reference is its own number,
            // so no entry supersedes another.
            log << logEntry(QStringLiteral("e%1").arg(i), i % 2 ? "Programme" : "Weather", QString::number(i),
                            QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i * 3600).toUTC().toString(Qt::ISODate));
        }
        PdfIssueLog panel;
        panel.setLog(Log::data(log));
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().size(), PdfIssueLog::rowBatch);
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().first()->entry().id, QStringLiteral("e130"));
        auto *more = panel.findChild<PellorinButton *>(QStringLiteral("issueLogMore"));
        QVERIFY(more);
        // The button states how many rows are still hidden, not the size of the next batch: 130
        // less a first batch of 60 leaves 70.
        QCOMPARE(more->text(), QStringLiteral("Show more (70 more)"));
        more->click();
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().size(), 2 * PdfIssueLog::rowBatch);
        // Looked up again instead of using `more`, since the click may have replaced the button.
        // This batch has only the last 10 rows, 120 to 130, and the button then goes away.
        panel.findChild<PellorinButton *>(QStringLiteral("issueLogMore"))->click();
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().size(), 130);
        QVERIFY(!panel.findChild<PellorinButton *>(QStringLiteral("issueLogMore")));
        // Weather has 65 entries, so a fresh start shows 60 and leaves 5. Had the filter kept the
        // rows already asked for, all 65 would show.
        chipNamed(panel, QStringLiteral("Weather"))->click();
        QCOMPARE(panel.findChildren<PdfIssueLogRow *>().size(), PdfIssueLog::rowBatch);
        QCOMPARE(panel.findChild<PellorinButton *>(QStringLiteral("issueLogMore"))->text(),
                 QStringLiteral("Show more (5 more)"));
    }

    // The row puts its button below the text under 780 wide.
    void narrowRowsStack() {
        ReportExportLogEntry entry = logEntry("a", "Programme", "P", "2026-03-02T10:00:00Z");
        PdfIssueLogRow row(entry, true, std::nullopt, false);
        row.resize(900, 200);
        row.show();
        QVERIFY(!row.stacked());
        row.resize(700, 200);
        // The stacking may follow the resize only once events have been processed, so this check
        // is retried.
        QTRY_VERIFY(row.stacked());
    }

private:
    // The TZ value from before the tests, put back in cleanupTestCase().
    QByteArray m_zone;
};

} // namespace

PELLORIN_TEST_MAIN(TestPdfIssueLog)
#include "test_pdf_issue_log.moc"
