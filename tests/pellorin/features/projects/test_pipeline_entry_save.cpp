// The pipeline save on its own: its steps in order, a failing step named with what was made before
// it, a retry that makes nothing twice, and a save that goes on when nobody waits for it any more.

#include "features/projects/data/pipeline_entry_save.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "model/projects/data/projects_repository.h"
#include "fake_accounts_backend.h"

#include <QCoroTimer>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::testing;

// Lets the enum stand in a test data column. The macro has to be used at global scope, hence its
// place before the unnamed namespace.
Q_DECLARE_METATYPE(PipelineSaveStep)

namespace {

// Records every call and fails the one named in `failing`.
struct RecordingPipeline {
    // One list for all services and the backend, so that the order of calls across them can be
    // checked.
    QStringList log;
    QString failing; // "lead", "tender", "project", "settings", "submit", "journal"
    // At zero, createLead runs through without suspending. Above zero it leaves a gap in which the
    // caller can drop the task.
    std::chrono::milliseconds leadDelay{0};
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();

    // Each service calls this after writing its log line, so the failing call is the last entry in
    // the log.
    void failIf(const QString &step) const {
        if (failing == step) {
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("refused"), {}, {}, 403);
        }
    }

    // The closures hold a plain `this`, so the recorder must stay in place until the save has
    // finished, even when nobody awaits it.
    PipelineSaveServices services() {
        PipelineSaveServices s;
        s.pipeline.createLead = [this](ManualLeadInput lead) -> QCoro::Task<PipelineLead> {
            if (leadDelay.count() > 0) {
                co_await QCoro::sleepFor(leadDelay);
            }
            // Logged after the delay, so an empty log means the lead step is still waiting.
            log << "lead " + lead.name;
            failIf("lead");
            co_return PipelineLead{"lead-1"};
        };
        s.pipeline.receiveTender = [this](LeadTenderInput tender) -> QCoro::Task<PipelineTender> {
            // The ids in this line show what the save passes on: "lead-1" is the id that
            // createLead returned.
            log << "tender for " + tender.leadId + " in " + tender.workspaceId;
            failIf("tender");
            // The second id is the planning project's, which comes back later in "settings plan-1"
            // and in the result.
            co_return PipelineTender{"tender-1", QString("plan-1")};
        };
        s.pipeline.updateTender = [this](QString id, QJsonObject fields) -> QCoro::Task<> {
            log << "submit " + id + " " + fields.value("status").toString();
            failIf("submit");
            co_return;
        };
        s.pipeline.addJournalEntry = [this](bool contacted, std::optional<QDateTime>, QString leadId, QString summary,
                                            QString, std::optional<QString>,
                                            std::optional<QDateTime> completedAt) -> QCoro::Task<> {
            // A finished contact gives "journal lead-1 contact done: Client contact", an open
            // update "journal lead-1 update: Send fee proposal". Passing all texts to one arg()
            // call keeps a percent sign in the summary from being replaced. The unnamed parameters
            // are not logged.
            log << QStringLiteral("journal %1 %2%3: %4")
                       .arg(leadId, contacted ? "contact" : "update", completedAt ? " done" : "", summary);
            failIf("journal");
            co_return;
        };
        // A real repository over the fake backend, so the planning project's step runs through the
        // repository's own code. The override store is always empty and ignores writes.
        s.projects = std::make_shared<ProjectsRepository>(
            backend, DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                         [](const QString &, const QString &) {}});
        // Gives the same project for every backend call, and "project" fails whichever comes
        // first. A logged line is the kind and the target, such as "single projects".
        backend->answer = [this](const BackendCall &call) -> QJsonValue {
            log << call.kind + " " + call.target;
            failIf("project");
            return QJsonObject{{"id", "plan-1"}, {"workspace_id", "w1"}, {"project_name", "Harbour View"}};
        };
        s.saveContractSettings = [this](QString id, ProjectContractSettings) -> QCoro::Task<> {
            log << "settings " + id;
            failIf("settings");
            co_return;
        };
        return s;
    }
};

// An entry that takes the save through all of its steps: a tender, a submission, and two journal
// entries, one open and one completed.
PipelineEntrySave tenderEntry() {
    PipelineEntrySave entry;
    entry.workspaceId = "w1";
    entry.lead.name = "Harbour View";
    // Left without ids on purpose: the log line "tender for lead-1 in w1" then proves that the
    // save filled in the lead and the workspace.
    entry.tender = LeadTenderInput{};
    entry.submitted = true;
    entry.journal = {PipelineJournalEntry{false, std::nullopt, "Send fee proposal", std::nullopt, std::nullopt},
                     PipelineJournalEntry{true, std::nullopt, "Client contact", QString("Nia"),
                                          QDateTime(QDate(2026, 12, 1), QTime(9, 0))}};
    return entry;
}

class TestPipelineEntrySave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsRunInOrder() {
        RecordingPipeline p;
        const PipelineEntryIds made = async::waitForTask(savePipelineEntry(p.services(), tenderEntry()));
        QCOMPARE(made, (PipelineEntryIds{QString("lead-1"), QString("tender-1"), QString("plan-1")}));
        QCOMPARE(p.log.first(), QStringLiteral("lead Harbour View"));
        QCOMPARE(p.log.at(1), QStringLiteral("tender for lead-1 in w1"));
        // Compares positions only, so backend calls may stand in between. A missing settings call
        // gives -1 and fails the check.
        QVERIFY(p.log.indexOf("settings plan-1") > p.log.indexOf("tender for lead-1 in w1"));
        // Submission comes before the journal, and the journal entries keep the order they have in
        // the entry.
        QCOMPARE(p.log.mid(p.log.size() - 3),
                 QStringList({"submit tender-1 submitted", "journal lead-1 update: Send fee proposal",
                              "journal lead-1 contact done: Client contact"}));
    }

    // `opening` is the start of the error's message, and `lastCall` the last log line. A failed
    // lead leaves nothing made, a failed tender leaves the lead, and each later failure leaves
    // both.
    void aFailingStepIsNamedWithWhatWasMade_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<PipelineSaveStep>("step");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<bool>("leadMade");
        QTest::addColumn<bool>("tenderMade");
        QTest::addColumn<QString>("lastCall");
        QTest::newRow("lead") << "lead" << PipelineSaveStep::lead << "The lead could not be saved." << false << false
                              << "lead Harbour View";
        QTest::newRow("tender") << "tender" << PipelineSaveStep::tender
                                << "The lead was saved, but its tender could not be received." << true << false
                                << "tender for lead-1 in w1";
        QTest::newRow("planning project")
            << "project" << PipelineSaveStep::planningProject
            << "The tender was received, but its planning project's details" << true << true << "single projects";
        QTest::newRow("planning settings")
            << "settings" << PipelineSaveStep::planningSettings
            << "The tender was received, but its planning project's settings" << true << true << "settings plan-1";
        QTest::newRow("submission") << "submit" << PipelineSaveStep::submission
                                    << "The tender was received, but it could not be marked as submitted." << true
                                    << true << "submit tender-1 submitted";
        // The first journal entry already fails, so the second one must not appear in the log.
        QTest::newRow("journal") << "journal" << PipelineSaveStep::journal << "The entry was saved, but its next action"
                                 << true << true << "journal lead-1 update: Send fee proposal";
    }
    void aFailingStepIsNamedWithWhatWasMade() {
        QFETCH(QString, failing);
        QFETCH(PipelineSaveStep, step);
        QFETCH(QString, opening);
        QFETCH(bool, leadMade);
        QFETCH(bool, tenderMade);
        QFETCH(QString, lastCall);
        RecordingPipeline p;
        p.failing = failing;
        try {
            async::waitForTask(savePipelineEntry(p.services(), tenderEntry()));
            // Leaves the test at once, so the check after the catch block is reached only when the
            // expected error was caught.
            QFAIL("the save went through");
        } catch (const PipelineSaveError &error) {
            QCOMPARE(error.step(), step);
            QVERIFY2(error.message().startsWith(opening), qPrintable(error.message()));
            // The reason is the same in each row because failIf() throws one and the same refusal.
            // Only the opening depends on the step.
            QVERIFY2(error.message().contains("cannot work on this company's leads and tenders"),
                     qPrintable(error.message()));
            QCOMPARE(error.made().leadId.has_value(), leadMade);
            QCOMPARE(error.made().tenderId.has_value(), tenderMade);
        }
        QCOMPARE(p.log.last(), lastCall); // nothing after the failing step
    }

    // A retry passes what the failed attempt made: the lead and tender are not made again.
    void retryMakesNothingTwice() {
        RecordingPipeline p;
        PipelineEntrySave entry = tenderEntry();
        entry.made = PipelineEntryIds{QString("lead-1"), QString("tender-1"), QString("plan-1")};
        async::waitForTask(savePipelineEntry(p.services(), entry));
        // filter() matches anywhere in a line. The blank after "lead" keeps "journal lead-1
        // update" from counting as a created lead.
        QVERIFY(p.log.filter("lead ").isEmpty());
        QVERIFY(p.log.filter("tender for").isEmpty());
        // createLead did not run here, so this "lead-1" can only come from the ids passed in
        // `made`.
        QVERIFY(p.log.contains("journal lead-1 update: Send fee proposal"));
    }

    // Nobody awaits the save (the form that started it closed): it still runs to its last step.
    void saveRunsToItsEndUnawaited() {
        RecordingPipeline p;
        p.leadDelay = std::chrono::milliseconds(20);
        {
            // The task object is destroyed at the closing brace, while the lead step is still in
            // its 20 ms wait.
            auto started = savePipelineEntry(p.services(), tenderEntry());
            QVERIFY(p.log.isEmpty());
        }
        // Keeps the event loop running, without which the timer of the waiting step would not
        // fire. It also keeps `p` alive for the closures until the last entry is logged.
        QTRY_VERIFY(p.log.contains(QStringLiteral("journal lead-1 contact done: Client contact")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPipelineEntrySave)
#include "test_pipeline_entry_save.moc"
