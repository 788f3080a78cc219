// The site app's progress report questions answered as a site manager answers them: what the
// returned pack carries, the supporting reports the chips choose, the period and reference rules
// and the refusal of an end before the start.

#include "features/site/presentation/progress_report_questionnaire.h"

#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include <ctime>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

namespace {

// Shared by the tests that pick a date, and it keeps its value from one test to the next, so each
// of them assigns it just before calling pickDate. It starts empty, which stands for no date
// picked.
std::optional<QDate> questionnairePicked;

// Finishes without awaiting anything. The const view makes co_return copy the stored date, so a
// second pick would still find it.
QCoro::Task<std::optional<QDate>> questionnairePick() { co_return std::as_const(questionnairePicked); }

QuestionnaireServices questionnaireFakes() {
    QuestionnaireServices services;
    // Ignores the dates the sheet passes in, so a test can hand back a day before the current
    // start.
    services.pickDate = [](QWidget *, QDate, QDate, QDate) { return questionnairePick(); };
    // A fixed clock keeps expected dates and references constant whatever day the tests run.
    services.now = [] { return QDateTime(QDate(2026, 6, 21), QTime(18, 0)); };
    return services;
}

// The period is 15 to 21 June and the reference ends in the end date. The photo log is
// deliberately out of step, with 14 June and the note "old", so a test can tell a rebuilt
// supporting report from one carried over.
reports::ProgressReportPack questionnairePack() {
    reports::ProgressReportPack pack;
    pack.project.id = QStringLiteral("p1");
    pack.reportStartDate = QDate(2026, 6, 15);
    pack.reportEndDate = QDate(2026, 6, 21);
    pack.reportReference = QStringLiteral("PR - 21/06/2026");
    pack.revision = QStringLiteral("Rev A");
    pack.preparedBy = QStringLiteral("Sam Reed");
    pack.clientName = QStringLiteral("Harbour Trust");
    pack.summary = QStringLiteral("Frame complete.");
    pack.supportingReports << reports::ProgressReportSupportingReport{
        QStringLiteral("Photo Log Report"), QStringLiteral("photo_log"), QDate(2026, 6, 14),
        QStringLiteral("Photo Log - 14/06/26"), QStringLiteral("old")};
    return pack;
}

// The spy has to exist before the click to catch the signal. If nothing was emitted, a default
// pack comes back and the caller's comparisons fail, instead of first() being called on an empty
// list.
reports::ProgressReportPack confirmedPack(MobileProgressReportQuestionnaire &sheet) {
    QSignalSpy spy(&sheet, &MobileProgressReportQuestionnaire::confirmed);
    sheet.confirmButton()->click();
    return spy.isEmpty() ? reports::ProgressReportPack() : spy.first().first().value<reports::ProgressReportPack>();
}

} // namespace

// Has to sit at global scope, so it follows the unnamed namespace and spells out the full type
// name.
Q_DECLARE_METATYPE(pellorin::reports::ProgressReportPack)

class TestProgressReportQuestionnaire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. tzset makes the C library reread TZ after the change.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
        qRegisterMetaType<reports::ProgressReportPack>();
    }

    void blankReferenceAndStatusFallBackAndEmptyTextsStay() {
        MobileProgressReportQuestionnaire sheet(questionnairePack(), questionnaireFakes());
        sheet.field(QStringLiteral("Report reference"))->clear();
        // Two spaces count as blank, so the status becomes "Draft" rather than keeping "Rev A".
        sheet.field(QStringLiteral("Issue status"))->setText(QStringLiteral("  "));
        sheet.field(QStringLiteral("Prepared by"))->clear();
        sheet.field(QStringLiteral("Client / issued to"))->setText(QStringLiteral(" EA Office "));
        const reports::ProgressReportPack pack = confirmedPack(sheet);
        QCOMPARE(pack.reportReference, QStringLiteral("Progress Report"));
        QCOMPARE(pack.revision, QStringLiteral("Draft"));
        QCOMPARE(pack.preparedBy, QString());
        QCOMPARE(pack.clientName, QStringLiteral("EA Office"));
        // The untouched score is expected as a present but empty string, not as nullopt.
        QCOMPARE(pack.healthSafetyScore, std::optional<QString>(QString()));
        QCOMPARE(pack.summary, QStringLiteral("Frame complete."));
        QCOMPARE(pack.project.id, QStringLiteral("p1")); // the rest of the pack carried over
        QCOMPARE(pack.reportDate, QDateTime(QDate(2026, 6, 21), QTime(18, 0)));
    }

    // The chips give exactly the chosen reports; one the pack had without its chip on is dropped.
    void supportingChipsGiveExactlyTheChosenReports_data() {
        // Chips toggle from the state the pack gives them, and photo log begins on. Pressing it
        // therefore removes the report, while the last row leaves it alone and gets two reports,
        // with site notes ahead of the photo log that was already there.
        QTest::addColumn<QStringList>("pressed");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("pack's photo log turned off, programme on")
            << QStringList{"Photo log supplied", "Programme PDF supplied"} << QStringList{"programme_pdf"}
            << QStringList{"Programme - 21/06/26"};
        QTest::newRow("all off") << QStringList{"Photo log supplied"} << QStringList() << QStringList();
        QTest::newRow("kept and added in order")
            << QStringList{"Site notes / action report supplied"} << QStringList{"site_meeting_notes", "photo_log"}
            << QStringList{"Site Notes - 21/06/26", "Photo Log - 21/06/26"};
    }
    void supportingChipsGiveExactlyTheChosenReports() {
        QFETCH(QStringList, pressed);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, references);
        MobileProgressReportQuestionnaire sheet(questionnairePack(), questionnaireFakes());
        for (const QString &chip : pressed) {
            sheet.chip(chip)->click();
        }
        const reports::ProgressReportPack pack = confirmedPack(sheet);
        QStringList gotKeys;
        QStringList gotReferences;
        for (const reports::ProgressReportSupportingReport &report : pack.supportingReports) {
            gotKeys << report.reportKey;
            gotReferences << report.reference;
            // 21 June is both the period end and the fake clock's day. The pack's 14 June and its
            // "old" note must not survive, even for a kept photo log.
            QCOMPARE(report.date, QDate(2026, 6, 21));
            QCOMPARE(report.note, std::nullopt);
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotReferences, references);
    }

    void toBeforeFromMovesFromAndTheReference_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("reference");
        QTest::newRow("untouched reference follows") << false << "PR - 10/06/2026";
        QTest::newRow("a focused reference stays") << true << "PR - 21/06/2026";
    }
    // Picking 10 June as the end, before the 15 June start, pulls the start back to 10 June too.
    // The reference follows the new end unless its field has had focus.
    void toBeforeFromMovesFromAndTheReference() {
        QFETCH(bool, focused);
        QFETCH(QString, reference);
        MobileProgressReportQuestionnaire sheet(questionnairePack(), questionnaireFakes());
        sheet.show();
        if (focused) {
            // Sent straight to the field, so the result doesn't depend on the window system giving
            // the sheet focus. No text is typed: focus alone is enough to keep the reference.
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(sheet.field(QStringLiteral("Report reference")), &focus);
            testing::runQueuedWork();
        }
        questionnairePicked = QDate(2026, 6, 10);
        // False selects the end date, as the To button's text confirms below.
        sheet.pickDate(false);
        testing::runQueuedWork();
        QCOMPARE(sheet.answers().choices.period.start, QDate(2026, 6, 10));
        QCOMPARE(sheet.answers().choices.period.end, QDate(2026, 6, 10));
        QCOMPARE(sheet.field(QStringLiteral("Report reference"))->text(), reference);
        QCOMPARE(sheet.toButton()->text(), QStringLiteral("To 10/06/26"));
    }

    // The sheet opens with 15 to 12 June and leaves that period as it is, so the check happens on
    // confirming.
    void anEndBeforeTheStartIsRefused() {
        reports::ProgressReportPack reversed = questionnairePack();
        reversed.reportEndDate = QDate(2026, 6, 12);
        MobileProgressReportQuestionnaire sheet(reversed, questionnaireFakes());
        sheet.show();
        QSignalSpy spy(&sheet, &MobileProgressReportQuestionnaire::confirmed);
        sheet.confirmButton()->click();
        QCOMPARE(spy.size(), 0);
        const TransientMessage *message = TransientMessage::current(&sheet);
        // Leaves the test when there is no message, before text() is read through the pointer.
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Report end date must be after the start date."));
        questionnairePicked = QDate(2026, 6, 15); // equal dates are accepted
        sheet.pickDate(false);
        testing::runQueuedWork();
        sheet.confirmButton()->click();
        // The spy has counted since before the first click, so one signal in total also shows that
        // the refused attempt emitted nothing later.
        QCOMPARE(spy.size(), 1);
    }
};

// Because the Q_OBJECT class is defined in a .cpp, its generated moc code is included after the
// class.
PELLORIN_TEST_MAIN(TestProgressReportQuestionnaire)
#include "test_progress_report_questionnaire.moc"
