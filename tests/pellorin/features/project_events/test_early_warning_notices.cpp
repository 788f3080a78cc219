// Reading early-warning notices: which records are early warnings, candidates and issued
// notices; recipients; the headed sections, quoted notices included; the brief text's cuts; and
// the cause, activity and evidence a delay event takes from an issued notice.

#include "features/project_events/domain/early_warning_notices.h"

#include <QTest>

#include <ctime>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// Base record for the rows below. Its source and its Open status are neutral, as the ordinary
// action row shows, so whatever a test changes afterwards decides the outcome.
ProjectActionItem noticeRecord(const QString &category, const QString &title) {
    ProjectActionItem record;
    record.id = "r1";
    record.projectId = "p1";
    record.category = category;
    record.title = title;
    record.source = "Site meeting";
    record.status = "Open";
    return record;
}

// `count` characters of words, with no sentence end, whose spaces stand at every fifth index.
QString words(qsizetype count) {
    // words(10) gives "aaaa aaaa ", so a count that is a multiple of five ends in a space. The cut
    // positions expected in briefText_data depend on this spacing.
    QString text;
    while (text.size() < count) {
        text += text.size() % 5 == 4 ? QChar(u' ') : QChar(u'a');
    }
    return text;
}

// The class carries Q_OBJECT inside a .cpp file, so the .moc include at the end of the file has to
// stay, or the meta-object code is not built in. Qt Test finds the private slots by name and pairs
// each one with its _data slot.
class TestEarlyWarningNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Qt Test runs this once before the other tests. The zone is fixed because
        // causeAndEvidence expects London clock times, and tzset makes the C library read the
        // changed variable; otherwise the expected text would depend on the machine.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void recognisingNotices_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<bool>("item");
        QTest::addColumn<bool>("candidate");
        QTest::addColumn<bool>("issued");

        // The status is still Open here, so this record counts as issued through its category and
        // source rather than through a status word.
        ProjectActionItem dialog = noticeRecord("Potential event", "Crane hire");
        dialog.source = "Potential Event Record";
        QTest::newRow("saved by the notice dialog") << dialog << true << true << true;

        // The spaces around the category and its capitals must not matter. A delay risk is a
        // candidate without being an early warning item.
        QTest::newRow("delay risk only") << noticeRecord(" Delay Risk ", "Late steel") << false << true << false;
        // Even an Issued status does not turn a delay risk into an issued notice, so the issued
        // check needs more than the status word.
        ProjectActionItem delayRiskIssued = noticeRecord("Delay risk", "Late steel");
        delayRiskIssued.status = "Issued";
        QTest::newRow("delay risk never issued") << delayRiskIssued << false << true << false;

        ProjectActionItem byReference = noticeRecord("Action", "Scaffold");
        // The leading space must not hide the EW- prefix. The reference alone makes the record an
        // item, but with the status Open it is not yet issued.
        byReference.reference = " EW-003";
        QTest::newRow("reference EW-003") << byReference << true << true << false;

        // Copied from the row above, so the tag is the only difference and must be what turns
        // issued from false to true.
        ProjectActionItem tagged = byReference;
        tagged.tags = {"ew-issued"};
        QTest::newRow("tag ew-issued") << tagged << true << true << true;

        // The match is on a bare substring: "Renewn" contains "ewn" and therefore counts. Matching
        // whole words instead would fail this row.
        QTest::newRow("ewn inside a word") << noticeRecord("Action", "Renewn the hoarding") << true << true << false;

        ProjectActionItem statusIssued = noticeRecord("Early warning", "Power");
        // "issued" is looked for anywhere in the status and in any case, so a prefix and trailing
        // words do not prevent the match.
        statusIssued.status = "Re-ISSUED to client";
        QTest::newRow("issued within the status") << statusIssued << true << true << true;

        // Category, title and status say nothing about a warning here, so the free text in the
        // details and the evidence note has to carry both recognition and issue.
        ProjectActionItem noted = noticeRecord("Action", "Flooding");
        noted.details = "Potential-contract-event raised";
        noted.evidenceNote = "Formal Early Warning Notice issued by email";
        QTest::newRow("issued in the evidence note") << noted << true << true << true;

        QTest::newRow("an ordinary action") << noticeRecord("Action", "Order bricks") << false << false << false;
    }
    void recognisingNotices() {
        QFETCH(ProjectActionItem, record);
        QFETCH(bool, item);
        QFETCH(bool, candidate);
        QFETCH(bool, issued);
        QCOMPARE(project_events::isEarlyWarningItem(record), item);
        QCOMPARE(project_events::isEarlyWarningCandidateActionItem(record), candidate);
        QCOMPARE(project_events::isIssuedEarlyWarningNotice(record), issued);
    }

    void recipients_data() {
        QTest::addColumn<std::optional<QString>>("owner");
        QTest::addColumn<QString>("recipient");
        // The first line holds only white space and a carriage return, so the recipient comes from
        // the next line, trimmed, and "Office" is ignored. An owner with no text at all falls back
        // to the Contract Administrator.
        QTest::newRow("second line") << std::optional<QString>("  \r\n   Jo Bloggs  \nOffice") << "Jo Bloggs";
        QTest::newRow("one line") << std::optional<QString>("QS Ltd") << "QS Ltd";
        QTest::newRow("blank") << std::optional<QString>(" \n ") << "Contract Administrator";
        QTest::newRow("none") << std::optional<QString>() << "Contract Administrator";
    }
    void recipients() {
        QFETCH(std::optional<QString>, owner);
        QFETCH(QString, recipient);
        ProjectActionItem record = noticeRecord("Early warning", "x");
        record.ownerName = owner;
        QCOMPARE(project_events::earlyWarningRecipient(record), recipient);
    }

    void sections_data() {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("sections"); // subject, description, impact, mitigation
        // The "This matter may affect:" line ends the description without being a section itself,
        // so "- Frame" appears in none of the four results. The contract line is dropped too.
        QTest::newRow("whole notice")
            << "Contract: JCT\nSubject: Late steel\nDescription of matter / risk: Mill delay\n"
               "This matter may affect:\n- Frame\nPotential impact: Two weeks\n"
               "Proposed mitigation / action required: Resequence"
            << QStringList{"Late steel", "Mill delay", "Two weeks", "Resequence"};
        // A missing heading gives an empty string. With no mitigation heading to stop it, the
        // impact runs to the end of the text and keeps its line break.
        QTest::newRow("no subject, impact to the end")
            << "Description of matter / risk: Rain\nPotential impact: Lost days\nand more"
            << QStringList{"", "Rain", "Lost days\nand more", ""};
        QTest::newRow("headings are case-sensitive")
            << "subject: Late steel\nPOTENTIAL IMPACT: none" << QStringList{"", "", "", ""};
        // Each notice quotes the next one as its description, giving O around A around B around C.
        // The reader steps into a quoted notice at most twice: from A it goes through B to C,
        // while from O it goes through A and stops at B, leaving the whole text of C as the
        // description.
        const QString c = "Subject: C\nDescription of matter / risk: plain C";
        const QString b = "Subject: B\nDescription of matter / risk: " + c;
        const QString a = "Subject: A\nDescription of matter / risk: " + b;
        const QString o = "Subject: O\nDescription of matter / risk: " + a;
        QTest::newRow("quoted notice") << b << QStringList{"C", "plain C", "", ""};
        QTest::newRow("quoted two deep") << a << QStringList{"C", "plain C", "", ""};
        QTest::newRow("a third is plain") << o << QStringList{"B", c, "", ""};
    }
    void sections() {
        QFETCH(QString, details);
        QFETCH(QStringList, sections);
        const project_events::EarlyWarningNoticeSections read =
            project_events::earlyWarningNoticeSectionsFromText(details);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QCOMPARE((QStringList{read.subject, read.description, read.potentialImpact, read.mitigation}), sections);
    }

    void briefText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("brief");
        // The full stop stands at index 150, after 150 characters, so the brief keeps 151
        // characters and gets no dots. The text is 300 long, which is over the limit of 260.
        QString stopAt150 = words(150) + "." + words(149);
        QTest::newRow("full stop at 150") << stopAt150 << stopAt150.left(151);
        const QString plain = words(300);
        // The last space before 260 stands at 259, so trailing white space is dropped first and
        // the cut ends at the space at 254.
        QTest::newRow("no sentence end after 79") << plain << plain.left(254) + "...";
        // The last space is at 59 and the full stop at 60, both too early to be used, so the text
        // is cut hard at 260 characters.
        const QString early = words(60) + "." + QString(239, u'b');
        QTest::newRow("no space after 79 either") << early << early.left(260) + "...";
        // 259 characters and the exclamation mark make exactly 260, which still fits and comes
        // back unchanged.
        const QString exact = words(259) + "!";
        QTest::newRow("exactly 260") << exact << exact;
        QTest::newRow("white space folded") << "  Rain\t\tand\n\nwind  "
                                            << "Rain and wind";
        // This letter takes two bytes in UTF-8, so a limit counted in bytes would cut at a
        // different place.
        const QString wide = QString(300, QChar(0x00e9));
        QTest::newRow("counted in characters") << wide << wide.left(260) + "...";
    }
    void briefText() {
        QFETCH(QString, text);
        QFETCH(QString, brief);
        QCOMPARE(project_events::briefNoticeText(text), brief);
    }

    void affectedActivity_data() {
        QTest::addColumn<std::optional<QString>>("linked");
        QTest::addColumn<QString>("activity");
        QTest::newRow("linked") << std::optional<QString>(" Frame erection ") << "Frame erection";
        // The placeholder counts as no activity, just like a blank one, and the text is then built
        // from the record's title.
        QTest::newRow("placeholder any case") << std::optional<QString>("POTENTIAL programme Impact")
                                              << "Crane hire - affected works / programme sequence";
        QTest::newRow("blank") << std::optional<QString>("  ") << "Crane hire - affected works / programme sequence";
    }
    void affectedActivity() {
        QFETCH(std::optional<QString>, linked);
        QFETCH(QString, activity);
        ProjectActionItem record = noticeRecord("Early warning", "Crane hire");
        record.linkedProgrammeActivity = linked;
        QCOMPARE(project_events::earlyWarningAffectedActivity(record), activity);
    }

    void causeAndEvidence() {
        ProjectActionItem record = noticeRecord("Early warning", "Crane hire");
        record.reference = "EW-004";
        record.ownerName = "Jo Bloggs";
        record.raisedAt = *Instant::parse("2026-06-05T23:30:00Z"); // 00:30 on the 6th in London
        // The subject differs from the title, and the description has runs of spaces and a line
        // break. The cause must quote the description, folded to "Crane failed inspection".
        record.details = "Subject: Crane\nDescription of matter / risk:   Crane   failed\ninspection";
        QCOMPARE(project_events::earlyWarningDelayCause(record),
                 QString("EWN EW-004 was issued on 06/06/2026 00:30 to Jo Bloggs. It notified the following matter: "
                         "Crane failed inspection"));
        QCOMPARE(project_events::earlyWarningEvidenceSummary(record),
                 QString("EWN EW-004, issued 06/06/2026 00:30 to Jo Bloggs, is relied upon as the background notice.\n"
                         "The EOT claim should be supported by the EWN and the current records proving the assessed "
                         "delay and any financial impact."));
        // With the details gone and the title blank there is no matter left to quote, so the fixed
        // closing sentence stands in. Without a reference the notice is called ACT.
        record.details.reset();
        record.title = "  ";
        record.reference.reset();
        QVERIFY(project_events::earlyWarningDelayCause(record).startsWith("EWN ACT was issued on"));
        QVERIFY(project_events::earlyWarningDelayCause(record).endsWith(
            ": Delay event arising from issued Early Warning Notice."));
    }

    void textHelpers() {
        // Parts are trimmed, blank ones are dropped and the rest are joined by line breaks. When
        // nothing remains the result is a dash rather than an empty string.
        QCOMPARE(project_events::joinNonEmpty({" a ", " ", "b"}), QString("a\nb"));
        QCOMPARE(project_events::joinNonEmpty({" ", ""}), QString("-"));
        QCOMPARE(project_events::firstText({"", "  c ", "d"}), QString("c"));
        // The second argument is returned when no entry has text; an entry of spaces does not
        // count as text.
        QCOMPARE(project_events::firstText({" "}, "none"), QString("none"));
        QVERIFY(!project_events::hasText(std::optional<QString>(" \t")));
        QVERIFY(project_events::hasText(std::optional<QString>("x")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestEarlyWarningNotices)
#include "test_early_warning_notices.moc"
