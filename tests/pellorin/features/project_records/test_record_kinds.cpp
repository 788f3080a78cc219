// Record kinds: the recognisers every reader tells records apart with, the site app's reference
// numbering and renumbering, and the small helpers the site writers share.

#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "record_fixtures.h"

#include <QTest>
#include <QTimeZone>

#include "test_registry.h"

namespace {
namespace kindstest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// One bit per recogniser, so a single number can hold several answers at once. A record taken for
// both a survey and a photo log would give 2 + 64 = 66, and a record that nothing recognises gives
// 0.
enum Kind {
    snag = 1,
    survey = 2,
    snagDrawing = 4,
    surveyDrawing = 8,
    diary = 16,
    siteReport = 32,
    photoLog = 64,
    rfi = 128
};

// All eight recognisers are asked about each record. An expected value with one bit therefore also
// checks that the other seven refuse it, which is how the tests notice kinds that begin to
// overlap. A new recogniser needs its own power of two and a term here.
int kindsOf(const ProjectActionItem &item) {
    return (isSnagItem(item) ? snag : 0) | (isSiteSurveyItem(item) ? survey : 0) |
           (isSnagDrawingItem(item) ? snagDrawing : 0) | (isSiteSurveyDrawingItem(item) ? surveyDrawing : 0) |
           (isDailyDiaryItem(item) ? diary : 0) | (isSiteReportItem(item) ? siteReport : 0) |
           (isPhotoLogItem(item) ? photoLog : 0) | (isRfiSubmission(item) ? rfi : 0);
}

// Works on its own copy, so the record passed in by the caller is unchanged. The photo list is
// replaced, not extended.
ProjectActionItem withOnePhoto(ProjectActionItem item) {
    item.photoUrls = {QStringLiteral("data:image/jpeg;base64,AA==")};
    return item;
}

// Takes the reference before the category, the other way round from record(). Both are strings, so
// a swapped call would still compile.
ProjectActionItem referenced(const QString &id, const QString &reference, const QString &category = "Action") {
    return record(id, category, reference);
}

// Keeps the order of the list, so comparing the result checks positions as well as numbers.
QStringList kindReferencesOf(const QList<ProjectActionItem> &records) {
    QStringList references;
    for (const ProjectActionItem &item : records) {
        references << item.displayReference();
    }
    return references;
}

// The recogniser, reference and score tests are tables with one run per row; the renumbering and
// date tests build their own records. Apart from the values they create, the tests share no state,
// so they do not depend on running order.
class TestRecordKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisers_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<int>("kinds");
        QTest::newRow("snag tag wins over category") << withTags(record("a", "Action"), {"snag-list"}) << int(snag);
        // The category is compared without regard to letter case but also without trimming: "SNAG"
        // is a snag, while " Snag" in the next row is nothing.
        QTest::newRow("SNAG in capitals") << record("a", "SNAG") << int(snag);
        QTest::newRow("leading space is not a snag") << record("a", " Snag") << 0;
        QTest::newRow("tag must match exactly") << withTags(record("a", "Action"), {"snag-list "}) << 0;
        QTest::newRow("survey") << record("a", "Site Survey") << int(survey);
        QTest::newRow("survey drawing") << withTags(record("a", "Drawing"), {"site-survey-drawing"})
                                        << int(surveyDrawing);
        // The image does not make a drawing a photo log: only the drawing bit may be set, although
        // the record has a photo.
        QTest::newRow("project drawing with image is no photo")
            << withOnePhoto(record("a", "Project drawing")) << int(snagDrawing);
        QTest::newRow("snag drawing tag") << withTags(record("a", "Other"), {"snag-drawing"}) << int(snagDrawing);
        QTest::newRow("diary") << withTags(record("a", "Note"), {"daily-site-diary"}) << int(diary);
        QTest::newRow("site report by tag")
            << withTags(record("a", "Note"), {"mobile", "site-report"}) << int(siteReport);
        QTest::newRow("site report by category") << record("a", "Site Meeting Report") << int(siteReport);
        // Only the whole tag marks a report. A tag that goes on with a colon and an id leaves the
        // record an ordinary action.
        QTest::newRow("linked note is no report") << withTags(record("a", "Action"), {"site-report:r1"}) << 0;
        // The category alone is not enough here; the photo decides. Two rows down, a plain action
        // with a photo is a photo log as well.
        QTest::newRow("photo evidence without photos") << record("a", "Photo evidence") << 0;
        QTest::newRow("photo evidence with a photo") << withOnePhoto(record("a", "Photo evidence")) << int(photoLog);
        QTest::newRow("action with a photo") << withOnePhoto(record("a", "Action")) << int(photoLog);
        // A record that already has a kind keeps it: the photo does not add the photo log bit, so
        // the value is 2 and not 66.
        QTest::newRow("survey item with a photo") << withOnePhoto(record("a", "Site survey")) << int(survey);
        // The padding stops the record from counting as a drawing, yet its photo does not make it
        // a photo log either. The result is 0, not 64.
        QTest::newRow("padded project drawing category") << withOnePhoto(record("a", " Project drawing ")) << 0;
        QTest::newRow("project-drawing tag with photo")
            << withOnePhoto(withTags(record("a", "Other"), {"project-drawing"})) << int(snagDrawing);
        // The RFI rows keep the category "Action" and put the word in one place each: title,
        // reference, source or tag. Each of these is enough by itself, and the reference matches
        // in lower case too.
        ProjectActionItem titled = record("a", "Action");
        titled.title = QStringLiteral("Clarify RFI response");
        QTest::newRow("RFI by title") << titled << int(rfi);
        QTest::newRow("RFI by reference") << referenced("a", "rfi-004") << int(rfi);
        ProjectActionItem sourced = record("a", "Action");
        sourced.source = QStringLiteral("Client RFI schedule");
        QTest::newRow("RFI by source") << sourced << int(rfi);
        QTest::newRow("RFI by tag") << withTags(record("a", "Action"), {"RFI-review"}) << int(rfi);
        QTest::newRow("plain action") << referenced("a", "ACT-001") << 0;
    }
    void recognisers() {
        QFETCH(ProjectActionItem, item);
        QFETCH(int, kinds);
        QCOMPARE(kindsOf(item), kinds);
    }

    void siteReferences_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // The prefix SS also matches SSD-001, so three records count and the next number is 4,
        // even though the highest SS number is 2. The next row shows that SSD counts only its own.
        QTest::newRow("SSD counts toward SS")
            << "Site survey" << QStringList{"SS-001", "SS-002", "SSD-001"} << "SS-004";
        QTest::newRow("SSD alone") << "Site survey drawing" << QStringList{"SS-001", "SS-002", "SSD-001"} << "SSD-002";
        QTest::newRow("site note prefix") << "Site note" << QStringList{"ACT-001"} << "SN-001";
        QTest::newRow("potential event prefix") << "Potential event" << QStringList{"PE-001"} << "PE-002";
        QTest::newRow("early warning") << "Early warning" << QStringList{} << "EW-001";
        // One record would lead to HS-002, but that reference is taken, so the result has to be
        // HS-003.
        QTest::newRow("H&S") << "H&S" << QStringList{"HS-002"} << "HS-003";
        QTest::newRow("delay risk has no site prefix") << "Delay risk" << QStringList{} << "ACT-001";
        // The category must match in exact letter case. "rfi" falls back to ACT, and the existing
        // RFI-001 has no effect on that number.
        QTest::newRow("lower-case category is other") << "rfi" << QStringList{"RFI-001"} << "ACT-001";
        // A delete left SN-004 without renumbering: the count alone would hand out SN-004 again.
        QTest::newRow("free number after a gap")
            << "Site note" << QStringList{"SN-001", "SN-002", "SN-004"} << "SN-005";
    }
    void siteReferences() {
        QFETCH(QString, category);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QList<ProjectActionItem> records;
        for (const QString &reference : existing) {
            // The stored records keep the default category "Action", so the numbering has to go by
            // the text of their references and not by their categories.
            records.append(referenced(reference, reference));
        }
        QCOMPARE(nextSiteReference(records, category), expected);
    }

    void siteReferencePastNineNinetyNine() {
        QList<ProjectActionItem> records;
        for (int i = 1; i <= 999; ++i) {
            // The number is padded with zeros to three places, giving SN-001 to SN-999. The
            // padding is a minimum width, so the thousandth is SN-1000 and nothing is cut off.
            records.append(referenced(QString::number(i), QStringLiteral("SN-%1").arg(i, 3, 10, QLatin1Char('0'))));
        }
        QCOMPARE(nextSiteReference(records, QStringLiteral("Site note")), QStringLiteral("SN-1000"));
        // A batch writer counts what it saved earlier in the batch.
        ProjectActionItem saved = referenced("batch", nextSiteReference(records, "Site note"));
        // The list is what tells the numbering that SN-1000 is in use, so a saved record has to
        // join it before the next number is asked for.
        records.append(saved);
        QCOMPARE(nextSiteReference(records, QStringLiteral("Site note")), QStringLiteral("SN-1001"));
    }

    // Only digits at the very end count, so "SN-12b" has no number. Such references read as
    // 999999, which sorts them behind the ordinary numbered ones.
    void trailingNumbers_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<qint64>("number");
        QTest::newRow("padded") << "SG-014" << qint64(14);
        QTest::newRow("none") << "ACT" << qint64(999999);
        QTest::newRow("digits not at the end") << "SN-12b" << qint64(999999);
        // The digit in the prefix is ignored: the answer is 7, not 2 and not 2007.
        QTest::newRow("last run") << "B2-007" << qint64(7);
    }
    void trailingNumbers() {
        QFETCH(QString, reference);
        QFETCH(qint64, number);
        QCOMPARE(trailingReferenceNumber(reference), number);
    }

    void renumberingSiteItems() {
        ProjectActionItem blank = record("blank", "Site survey");
        blank.createdAt = at(QStringLiteral("2026-01-01T08:00:00Z"));
        const QList<ProjectActionItem> items{blank, referenced("b", "SS-007", "Site survey"),
                                             referenced("a", "SS-003", "Site survey")};
        const Instant now = at(QStringLiteral("2026-03-01T12:00:00Z"));
        const QList<ProjectActionItem> writes = renumberedSiteItems(items, now);
        // The old trailing numbers set the order: 3, then 7, then the record made without a
        // reference. Each gets its position as the new number and keeps its prefix. The last one
        // has no prefix to keep and becomes ACT-003, although it is a site survey.
        QCOMPARE(kindReferencesOf(writes), (QStringList{"SS-001", "SS-002", "ACT-003"}));
        QCOMPARE(writes[0].id, QStringLiteral("a"));
        QCOMPARE(writes[2].id, QStringLiteral("blank"));
        // Changed records carry the time passed in, not a clock read inside the function.
        QCOMPARE(writes[1].updatedAt, now);
        // Already in sequence: nothing to write.
        QVERIFY(renumberedSiteItems({referenced("x", "SS-001"), referenced("y", "SS-002")}, now).isEmpty());
    }

    // The score is taken from health-safety-meta entries only, and the journal is read so that the
    // last of them counts: 40 is replaced by 72, while the contractor's 10 between them is
    // ignored.
    void healthSafetyScores_data() {
        QTest::addColumn<QList<QCborMap>>("journal");
        QTest::addColumn<qint64>("score"); // -1: none
        QTest::newRow("text") << QList<QCborMap>{entry({{"type", "health-safety-meta"}, {"score", "85"}})}
                              << qint64(85);
        // 84.6 is rounded to the nearest whole number; cutting off the fraction would give 84.
        QTest::newRow("real rounds") << QList<QCborMap>{entry({{"type", "health-safety-meta"}, {"score", 84.6}})}
                                     << qint64(85);
        QTest::newRow("later entry wins") << QList<QCborMap>{entry({{"type", "health-safety-meta"}, {"score", 40}}),
                                                             entry({{"type", "contractor"}, {"score", 10}}),
                                                             entry({{"type", "health-safety-meta"}, {"score", 72}})}
                                          << qint64(72);
        // A score that cannot be read is no score, which is not the same as a score of 0.
        QTest::newRow("unreadable") << QList<QCborMap>{entry({{"type", "health-safety-meta"}, {"score", "n/a"}})}
                                    << qint64(-1);
        QTest::newRow("no entry") << QList<QCborMap>{entry({{"type", "contractor"}, {"score", 90}})} << qint64(-1);
    }
    void healthSafetyScores() {
        QFETCH(QList<QCborMap>, journal);
        QFETCH(qint64, score);
        const std::optional<qint64> read = healthSafetyScore(withJournal(record("h", "H&S"), journal));
        // -1 stands for an absent score in the table, so that one integer column covers both
        // outcomes.
        QCOMPARE(read.value_or(-1), score);
    }

    void dateTakesTheCurrentTimeOfDay() {
        // A QDateTime built from a date and a time is in local time, so 14:25:07.250 is the clock
        // time that must reappear on the other date.
        const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 25, 7, 250)));
        const Instant raised = dateWithCurrentTime(QDate(2026, 3, 3), now);
        const QDateTime local = raised.toDateTime().toLocalTime();
        QCOMPARE(local.date(), QDate(2026, 3, 3));
        QCOMPARE(local.time(), QTime(14, 25, 7, 250));
        QCOMPARE(raised.calendarDate(), QDate(2026, 3, 3));
        // The part below one second has to survive too: 250 ms leaves 250000 microseconds on both
        // sides.
        QCOMPARE(raised.utcMicroseconds() % 1000000, now.utcMicroseconds() % 1000000);
    }
};

} // namespace kindstest

using kindstest::TestRecordKinds;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordKinds)
#include "test_record_kinds.moc"
