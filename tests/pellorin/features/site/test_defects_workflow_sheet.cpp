// The defects close-out sheet: stages, the scheduled date, the state it returns and what happens
// after it (save, completion, reads again, message).

#include "features/site/presentation/defects_workflow_sheet.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/projects/data/projects_repository.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"
#include "snag_fixtures.h"

#include <QJsonDocument>
#include <QVBoxLayout>

#include <cmath>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

using Stage = DefectsWorkflowStage;

// Shared between the fake services and the test body. The two failure settings act before anything
// is recorded, so saved and statuses hold the calls that went through, in order, and a refused
// call leaves no entry.
struct DefectsCalls {
    QStringList saved;
    QList<ProjectStatus> statuses;
    std::function<void()> failSave;
    bool failStatus = false;
};

// The record comes by value: a coroutine copies its parameters into its frame, so the shared
// pointer keeps the record alive for as long as the task exists.
QCoro::Task<> fakeDefectsSave(std::shared_ptr<DefectsCalls> calls, QString json) {
    if (calls->failSave) {
        // A callback rather than a flag, so that a test picks the type of exception the save ends
        // with. An empty one lets the save succeed.
        calls->failSave();
    }
    calls->saved << json;
    co_return;
}

QCoro::Task<> fakeDefectsStatus(std::shared_ptr<DefectsCalls> calls, ProjectStatus status) {
    if (calls->failStatus) {
        throw AppError(QStringLiteral("offline"));
    }
    calls->statuses << status;
    co_return;
}

// Both fakes ignore the project id they are given. The clock stands still at 09:00 UTC on 2 March
// 2026, so nothing that depends on it varies between runs.
MobileDefectsWorkflowServices fakeDefectsServices(const std::shared_ptr<DefectsCalls> &calls) {
    MobileDefectsWorkflowServices services;
    services.saveWorkflow = [calls](QString, QString json) { return fakeDefectsSave(calls, json); };
    services.updateStatus = [calls](QString, ProjectStatus status) { return fakeDefectsStatus(calls, status); };
    services.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC); };
    return services;
}

// The date is stored as given, whatever the stage, and no check is made here that the two belong
// together. The one hand-over document gives the tests something that a change of stage could
// lose.
DefectsWorkflowState withDocuments(Stage stage, std::optional<QDate> date = std::nullopt) {
    DefectsWorkflowState state;
    state.stage = stage;
    state.scheduledDate = date;
    ProjectCompletionEvidence document;
    document.type = CompletionEvidenceType::practicalCompletion;
    document.fileName = QStringLiteral("pc.pdf");
    document.storagePath = QStringLiteral("p-snag/pc.pdf");
    document.uploadedAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    state.handoverDocuments = {document};
    return state;
}

// With no message on show this returns an empty string, so a comparison fails with readable text
// instead of following a null pointer.
QString defectsTransient(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

struct DefectsFixture {
    QWidget window;
    std::shared_ptr<DefectsCalls> calls = std::make_shared<DefectsCalls>();
    DefectsFixture() {
        new QVBoxLayout(&window);
        window.resize(390, 844);
        window.show();
    }
    void save(const DefectsWorkflowState &state) {
        // Blocks until the whole task has finished, so the recorded calls and the message can be
        // checked straight after save() returns.
        async::waitForTask(
            saveMobileDefectsWorkflow(&window, fakeDefectsServices(calls), snagfixtures::snagProject(), state));
    }
};

class DefectsWorkflowSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDatedStageWaitsForItsDate() {
        MobileDefectsWorkflowSheet sheet(withDocuments(Stage::arrangeMeeting));
        // Arranging a meeting needs no date, so this state can be saved as it stands.
        QVERIFY(sheet.saveButton()->isEnabled());
        QCOMPARE(sheet.accent().rgba(), 0xFFF59E0B);
        sheet.selectStage(Stage::meetingScheduled);
        QCOMPARE(sheet.dateText(), QStringLiteral("Select scheduled date"));
        QVERIFY(!sheet.saveButton()->isEnabled());
        // The missing date shows twice: the button is disabled and result() is empty. Code that
        // dereferences result() must first be sure that a dated stage has its date.
        QVERIFY(!sheet.result());
        QCOMPARE(sheet.accent().rgba(), 0xFF8B7CFF);
        QCOMPARE(sheet.saveButton()->face().rgba(), site::withOpacity(Qt::white, 0.055).rgba()); // disabled
        QList<QDate> opened;
        // Stands in for the calendar: it notes the three dates it was opened with and answers 5
        // March 2026 at once, so pickDate() can run to its end without a user.
        sheet.setPicker(
            [&opened](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
                opened << initial << first << last;
                co_return QDate(2026, 3, 5);
            });
        async::waitForTask(sheet.pickDate());
        // With no date chosen yet the picker opens on the current day, taken from the real clock,
        // within 2020 to 2100.
        QCOMPARE(opened, (QList<QDate>{QDate::currentDate(), QDate(2020, 1, 1), QDate(2100, 1, 1)}));
        QCOMPARE(sheet.dateText(), QStringLiteral("Thursday 5 March 2026"));
        QVERIFY(sheet.saveButton()->isEnabled());
        // The stage's accent, deepened until the white label reads on it.
        const QColor face = sheet.saveButton()->face();
        // Same hue with a lower value means the button keeps the stage's colour and is just darker
        // than the accent.
        QCOMPARE(face.hsvHue(), QColor::fromRgba(0xFF8B7CFF).hsvHue());
        QVERIFY(face.value() < QColor::fromRgba(0xFF8B7CFF).value());
        // Relative luminance runs from 0 for black to 1 for white, and the contrast of two colours
        // is (lighter + 0.05) / (darker + 0.05). Black and white give 1.05 / 0.05 = 21; the label
        // must reach 4.5.
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        QVERIFY((luminance(sheet.saveButton()->ink()) + 0.05) / (luminance(face) + 0.05) >= 4.5);
        // Moving to the other dated stage keeps the date.
        sheet.selectStage(Stage::snaggingArranged);
        QCOMPARE(sheet.scheduledDate(), std::optional<QDate>(QDate(2026, 3, 5)));
        // Back to the stage whose name the message must carry. The date is still set, so result()
        // holds a value and can be dereferenced below.
        sheet.selectStage(Stage::meetingScheduled);
        DefectsFixture fixture;
        fixture.save(*sheet.result());
        QCOMPARE(defectsTransient(&fixture.window),
                 QStringLiteral("Defects stage updated to Meeting scheduled for 05/03/2026."));
        // A stage short of completion leaves the project's own status alone.
        QVERIFY(fixture.calls->statuses.isEmpty());
    }

    void anUndatedStageClearsTheDate() {
        MobileDefectsWorkflowSheet sheet(withDocuments(Stage::snaggingArranged, QDate(2026, 3, 9)));
        QCOMPARE(sheet.dateText(), QStringLiteral("Monday 9 March 2026"));
        sheet.selectStage(Stage::arrangeMeeting);
        QVERIFY(sheet.dateText().isEmpty());
        QVERIFY(!sheet.completionNoteShown());
        const DefectsWorkflowState result = *sheet.result();
        QVERIFY(!result.scheduledDate);
        DefectsFixture fixture;
        fixture.save(result);
        // value(0) gives an empty string when nothing was saved, which parses to an empty object.
        // The isEmpty() check below therefore proves that a save took place; the absent date alone
        // would not.
        const QJsonObject stored = QJsonDocument::fromJson(fixture.calls->saved.value(0).toUtf8()).object();
        QVERIFY(defectsWorkflowStateFromJson(fixture.calls->saved.value(0)).scheduledDate == std::nullopt);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(defectsTransient(&fixture.window), QStringLiteral("Defects stage updated to Arrange meeting."));
    }

    void handOverDocumentsSurviveEveryStage_data() {
        // The stage travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("stage");
        for (Stage stage :
             {Stage::arrangeMeeting, Stage::meetingScheduled, Stage::snaggingArranged, Stage::completed}) {
            QTest::newRow(qPrintable(defectsworkflow::storedForm(stage))) << int(stage);
        }
    }
    void handOverDocumentsSurviveEveryStage() {
        QFETCH(int, stage);
        const DefectsWorkflowState original = withDocuments(Stage::arrangeMeeting);
        MobileDefectsWorkflowSheet sheet(original, [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC); });
        sheet.selectStage(Stage(stage));
        sheet.setPicker(
            [](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2026, 3, 5); });
        // A date is picked in every row of the table. Without it the two dated stages would leave
        // the button disabled, and a disabled button ignores click().
        async::waitForTask(sheet.pickDate());
        QList<DefectsWorkflowState> chosen;
        connect(&sheet, &MobileDefectsWorkflowSheet::chosen, this,
                [&chosen](DefectsWorkflowState picked) { chosen << picked; });
        sheet.saveButton()->click();
        // Checked before first() is called, which needs a list that is not empty. It also shows
        // that one click reports one state.
        QCOMPARE(chosen.size(), 1);
        const DefectsWorkflowState state = chosen.first();
        QCOMPARE(state.handoverDocuments, original.handoverDocuments);
        QCOMPARE(state.stage, Stage(stage));
        QCOMPARE(state.updatedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)));
        QCOMPARE(sheet.completionNoteShown(), Stage(stage) == Stage::completed);
    }

    void completingClosesTheProject() {
        DefectsFixture fixture;
        fixture.save(withDocuments(Stage::completed));
        QCOMPARE(fixture.calls->statuses, QList<ProjectStatus>{ProjectStatus::completed});
        QCOMPARE(defectsTransient(&fixture.window),
                 QStringLiteral("Defects completed. This project has been removed from the Defects panel."));
    }

    void aRefusedCompletionShowsTheBackendsReason() {
        DefectsFixture fixture;
        // The exception leaves the save itself, so the status update is not reached. Its text is
        // shown word for word, unlike that of the AppError in the next test.
        fixture.calls->failSave = [] { throw ProjectCompletionException(QStringLiteral("3 snags are still open.")); };
        fixture.save(withDocuments(Stage::completed));
        QCOMPARE(defectsTransient(&fixture.window), QStringLiteral("3 snags are still open."));
        QVERIFY(fixture.calls->statuses.isEmpty());
    }

    void otherFailuresShowTheFixedMessage() {
        DefectsFixture fixture;
        // Here the save succeeds and the second step throws "offline". The user sees the fixed
        // sentence instead of that word.
        fixture.calls->failStatus = true;
        fixture.save(withDocuments(Stage::completed));
        QCOMPARE(defectsTransient(&fixture.window),
                 QStringLiteral("The defects stage could not be updated. Check the connection and try again."));
        QCOMPARE(fixture.calls->saved.size(), 1); // the completed workflow stays saved
    }
};

} // namespace

// The test class is defined in a .cpp and uses Q_OBJECT, so the .moc include after this line is
// needed to build its meta-object.
PELLORIN_TEST_MAIN(DefectsWorkflowSheetTest)
#include "test_defects_workflow_sheet.moc"
