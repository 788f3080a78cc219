// The register's record commands with stand-ins for the repository and dialogs: editing through
// the record editor and the diary dialog, what a failure shows, and the diary dialog itself.

#include "core/errors/app_error.h"
#include "features/project_records/presentation/daily_diary_dialog.h"
#include "features/project_records/presentation/record_commands.h"
#include "record_fixtures.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include <QPlainTextEdit>
#include <QTest>

#include "test_registry.h"

namespace {
namespace recordcommandstest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;

// The commands over recorded writes and scripted dialogs.
struct CommandsBench {
    // Members are destroyed in reverse order, so the commands, declared last, go before the screen
    // they point to and before the answers and flags that their services read.
    QWidget screen;
    QList<ProjectActionItem> updates;
    QStringList deletes;
    bool failUpdates = false;
    bool failEvidenceRemoval = false;
    QStringList removedEvidence;
    std::optional<ActionEditResult> editorAnswer;
    std::optional<records::DailyDiaryDraft> diaryAnswer;
    std::unique_ptr<RecordCommands> commands;

    // The service lambdas hold this bench's address and read its flags and answers at each call. A
    // test can therefore change a member between two commands without building the commands again.
    CommandsBench() {
        RecordCommands::Services services;
        services.update = [this](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
            if (failUpdates) {
                // Thrown inside a coroutine, so the error reaches the commands when they await the
                // task. It comes before the append, which means updates lists successful writes
                // alone.
                throw std::runtime_error("refused");
            }
            updates.append(record);
            co_return record;
        };
        services.deleteRecord = [this](QString id) -> QCoro::Task<> {
            deletes.append(id);
            co_return;
        };
        services.deleteEvidenceFiles = [this](QStringList paths) -> QCoro::Task<> {
            if (failEvidenceRemoval) {
                // An AppError, unlike the plain runtime error above, carries a text that the
                // evidence message is expected to show. Refused paths are not recorded in
                // removedEvidence.
                throw AppError(QStringLiteral("Storage refused."));
            }
            removedEvidence.append(paths);
            co_return;
        };
        // Every question is answered with yes, so a delete request goes straight through.
        services.confirm = [](QWidget *, QString, QString) -> QCoro::Task<bool> { co_return true; };
        services.editRecord = [this](QWidget *, ActionEditRequest) -> QCoro::Task<std::optional<ActionEditResult>> {
            co_return std::optional<ActionEditResult>(editorAnswer); // a copy: the answer is asked for again
        };
        services.linkableTasks = [](QString) -> QCoro::Task<QList<ProgrammeTask>> { co_return {}; };
        services.editDiary = [this](QWidget *,
                                    records::DailyDiaryDraft) -> QCoro::Task<std::optional<records::DailyDiaryDraft>> {
            co_return std::optional<records::DailyDiaryDraft>(diaryAnswer);
        };
        // A fixed clock, which gives the close date and the 16:20 in the diary title known values.
        services.now = [] { return QDateTime(QDate(2024, 3, 6), QTime(16, 20)); };
        commands = std::make_unique<RecordCommands>(&screen, services);
        screen.show();
    }
    // Gives an empty string when no message is showing, so a test can poll it before the message
    // has appeared.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&screen);
        return shown ? shown->text() : QString();
    }
};

Project benchProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    return project;
}

class TestRecordCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs the four outcomes of the editor on one bench: cancelled, saved, refused and delete
    // requested. Earlier writes stay in the lists, so the counts build up from step to step.
    void editorResults() {
        CommandsBench bench;
        const ProjectActionItem rfi = record("r1", "RFI", "RFI-001");

        // No answer stands for a closed editor: nothing is written or deleted.
        bench.editorAnswer = std::nullopt;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QVERIFY(bench.updates.isEmpty() && bench.deletes.isEmpty());

        ActionEditResult updated;
        updated.updated = rfi;
        updated.updated->title = QStringLiteral("Edited");
        bench.editorAnswer = updated;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QTRY_COMPARE(bench.updates.size(), 1);
        QCOMPARE(bench.updates[0].title, QStringLiteral("Edited"));

        // The editor gives the same answer as before; only the write fails. The message is a
        // general one and leaves out the error's own text.
        bench.failUpdates = true;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QTRY_COMPARE(bench.message(), QStringLiteral("The record could not be saved. Please try again."));

        // Updates are still set to fail at this point, so reaching the delete shows that it does
        // not need a successful update first.
        ActionEditResult removal;
        removal.deleteRequested = true;
        bench.editorAnswer = removal;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QTRY_COMPARE(bench.deletes, QStringList{"r1"});
    }

    // The order protects the record: if files were removed first and the save then failed, the
    // stored record would still list a file that is gone.
    void removedEvidenceGoesOnlyAfterTheSave() {
        CommandsBench bench;
        const ProjectActionItem rfi = record("r1", "RFI", "RFI-001");
        ActionEditResult answer;
        answer.updated = rfi;
        answer.removedEvidencePaths = {QStringLiteral("p-1/action-r1/1-a.pdf")};
        bench.editorAnswer = answer;

        bench.failUpdates = true; // the record keeps its entry: its file must stay
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QTRY_COMPARE(bench.message(), QStringLiteral("The record could not be saved. Please try again."));
        QVERIFY(bench.removedEvidence.isEmpty());

        bench.failUpdates = false;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        // The same answer now saves, and the path is handed on for removal.
        QTRY_COMPARE(bench.removedEvidence, QStringList{"p-1/action-r1/1-a.pdf"});

        bench.failEvidenceRemoval = true;
        bench.commands->showEditDialog(benchProject(), rfi, {rfi});
        QTRY_COMPARE(bench.message(), QStringLiteral("The RFI evidence could not be removed. Storage refused."));
        // Two saves succeeded, the one before and this one. A failed file removal is reported but
        // does not undo or hold back the record's update.
        QCOMPARE(bench.updates.size(), 2);
    }

    // Goes from closed to open and back. The second step starts from the record written by the
    // first, so the new close date cannot be left over from 2024-01-01.
    void statusChangesStampTheCloseDate() {
        CommandsBench bench;
        ProjectActionItem closed = record("a1");
        closed.status = QStringLiteral("Closed");
        closed.closedAt = at(QStringLiteral("2024-01-01T10:00:00Z"));
        bench.commands->changeStatus(closed, QStringLiteral("Open"));
        QTRY_COMPARE(bench.updates.size(), 1);
        QVERIFY(!bench.updates[0].closedAt);
        bench.commands->changeStatus(bench.updates[0], QStringLiteral("Closed"));
        QTRY_COMPARE(bench.updates.size(), 2);
        // The bench clock is a local time, so the stored value is converted to local time before
        // comparing. The check holds in whatever zone the test runs.
        QCOMPARE(bench.updates[1].closedAt->toUtc().toLocalTime(), QDateTime(QDate(2024, 3, 6), QTime(16, 20)));
    }

    // The diary tag sends the record to the diary dialog instead of the record editor.
    // editorAnswer is left unset here, so the update below can come only from diaryAnswer.
    void diaryEntriesThroughTheirDialog() {
        CommandsBench bench;
        const ProjectActionItem diary = withTags(record("d1", "Weather", "DSD-001"), {"daily-site-diary"});

        // Saved without answers or photos: refused with a message, nothing written.
        records::DailyDiaryDraft empty = records::dailyDiaryDraftFor(diary);
        // A draft made from a record can start with text taken from it. Clearing the values while
        // keeping the keys gives a draft with its prompts but no answers.
        for (auto it = empty.answers.begin(); it != empty.answers.end(); ++it) {
            it.value().clear();
        }
        bench.diaryAnswer = empty;
        bench.commands->showEditDialog(benchProject(), diary, {diary});
        QTRY_COMPARE(bench.message(), QStringLiteral("Answer at least one prompt or add evidence."));
        QVERIFY(bench.updates.isEmpty());

        records::DailyDiaryDraft answered = empty;
        answered.answers[QStringLiteral("weather")] = QStringLiteral("Rain from noon");
        bench.diaryAnswer = answered;
        bench.commands->showEditDialog(benchProject(), diary, {diary});
        QTRY_COMPARE(bench.updates.size(), 1);
        // The answer key weather is written out under its prompt's full label. Prompts left blank
        // add nothing, so the details hold this single entry.
        QCOMPARE(bench.updates[0].details, std::optional<QString>("Weather impact on works: Rain from noon"));
        QCOMPARE(bench.updates[0].title, QStringLiteral("Diary entry - 16:20"));

        // A refused save says why and reads nothing again.
        CommandsBench refusing;
        refusing.failUpdates = true;
        refusing.diaryAnswer = answered;
        refusing.commands->showEditDialog(benchProject(), diary, {diary});
        // The diary path shows the error's own text, whereas a failed save from the record editor
        // shows a general sentence.
        QTRY_COMPARE(refusing.message(), QStringLiteral("refused"));
    }

    // Drives the dialog directly, with scripted pickers in place of the real ones, and then reads
    // everything back through draft().
    void diaryDialogCollectsTheEntry() {
        ProjectActionItem diary = record("d1", "Daily site diary");
        diary.details = QStringLiteral("Old text");
        diary.raisedAt = at(QStringLiteral("2024-03-05"));
        DailyDiaryDialog::Pickers pickers;
        std::optional<QDate> picked = QDate(2024, 3, 3);
        // Captured by reference, so resetting picked later turns the same picker into one that was
        // cancelled.
        pickers.date = [&picked](QWidget *, QDate) -> QCoro::Task<std::optional<QDate>> { co_return picked; };
        int picks = 0;
        pickers.photos = [&picks](QWidget *) -> QCoro::Task<QStringList> {
            ++picks;
            // The first call returns one photo and the second returns two. The total of 3 after
            // both calls shows that picks are added together; replacing them would give 2. The
            // photos are all the same text, so duplicates are kept as well.
            co_return QStringList(picks, QStringLiteral("data:image/jpeg;base64,AAAA"));
        };
        DailyDiaryDialog dialog(records::dailyDiaryDraftFor(diary), pickers);

        // The record's plain details land in the first answer field, whose key is
        // work_carried_out, as the last check confirms.
        QCOMPARE(dialog.answerField(0)->toPlainText(), QStringLiteral("Old text"));
        QCOMPARE(dialog.diaryDateText(), QStringLiteral("Tuesday 05 March 2024"));
        QCOMPARE(dialog.photoButtonText(), QStringLiteral("10. Add photos / evidence"));
        dialog.chooseDate();
        QTRY_COMPARE(dialog.diaryDateText(), QStringLiteral("Sunday 03 March 2024"));
        picked.reset();
        dialog.chooseDate();
        // A cancelled date picker leaves the date chosen earlier in place; it neither clears it
        // nor returns to the record's 5 March.
        QCOMPARE(dialog.diaryDateText(), QStringLiteral("Sunday 03 March 2024"));
        dialog.addPhotos();
        QTRY_COMPARE(dialog.photoButtonText(), QStringLiteral("10. 1 photo selected"));
        dialog.addPhotos();
        QTRY_COMPARE(dialog.photoButtonText(), QStringLiteral("10. 3 photos selected"));
        // Field 8 belongs to the key instructions. Reading the draft by key ties the order of the
        // fields on screen to the stored names, so a reordered prompt list fails here.
        dialog.answerField(8)->setPlainText(QStringLiteral("Move the skip"));
        const records::DailyDiaryDraft draft = dialog.draft();
        QCOMPARE(draft.diaryDate, QDate(2024, 3, 3));
        QCOMPARE(draft.photos.size(), 3);
        QCOMPARE(draft.answers.value(QStringLiteral("instructions")), QStringLiteral("Move the skip"));
        // The first field was not touched in the dialog, and its text still comes back in the
        // draft, so saving does not lose old details.
        QCOMPARE(draft.answers.value(QStringLiteral("work_carried_out")), QStringLiteral("Old text"));
    }
};

} // namespace recordcommandstest

using recordcommandstest::TestRecordCommands;

} // namespace

// The include that follows brings in the code generated by moc, which Qt needs here because the
// Q_OBJECT class is declared in a source file and not in a header.
PELLORIN_TEST_MAIN(TestRecordCommands)
#include "test_record_commands.moc"
