// The retained tender record: rows rebuilt from a captured programme state, the record's defaults,
// the page's texts and audience, the lead vocabularies, and the page in each of its states.

#include "core/session/current_member.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/preconstruction/domain/preconstruction_reference.h"
#include "model/preconstruction/domain/retained_record.h"
#include "features/preconstruction/presentation/retained_record_page.h"

#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Wraps the tasks in the shape programmeTasksFromCapturedState reads, an object with a "tasks"
// array. Entries are passed as they are, so a test can mix in values that are not objects.
QJsonObject capturedState(const QJsonArray &tasks) { return QJsonObject{{"tasks", tasks}}; }

// Builds a member in which only the role, the job title and the commercial flag vary, the three
// things the audience tests change. The ids are fixed and play no part.
WorkspaceMember retainedMember(CompanyRole role, const QString &title, bool commercial = false) {
    WorkspaceMember member;
    member.id = "m1";
    member.userId = "u1";
    member.companyRole = role;
    member.jobTitle = title;
    member.canViewCommercial = commercial;
    return member;
}

// Hosts the page in a window whose provider container answers from the fields below. The overrides
// read those fields when a provider runs, so a test sets them first and calls open() afterwards.
// The lambdas hold this, so the fixture must stay where it was built.
struct RetainedPageFixture {
    testing::AppContainer container;
    // Two levels give three states: the outer one unset means loading, the outer set with an empty
    // inner one means the user has no member record, and both set means a member.
    std::optional<std::optional<WorkspaceMember>> member; // unset: still loading
    std::optional<RetainedPreconstructionRecord> record;
    // Any non-empty text makes the record lookup fail with that text. It has no effect while
    // recordPending is set, since that is tested first.
    QString failure;
    bool recordPending = false;
    // Declared last and so destroyed first: the window takes the page with it while the container
    // it is attached to still exists.
    QWidget window;

    RetainedPageFixture() {
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           if (!member) {
                                               // An hour is far longer than the QTRY checks wait,
                                               // so for a test this provider simply stays in its
                                               // loading state.
                                               co_await QCoro::sleepFor(std::chrono::hours(1));
                                           }
                                           // Folds the two levels into one. After this an unset
                                           // outer value reads as no member, but that is reached
                                           // only once the long sleep is over.
                                           const std::optional<WorkspaceMember> copy = member.value_or(std::nullopt);
                                           co_return copy;
                                       }));
        // The lookup is keyed by an id, which the override ignores, so the page gets the fixture's
        // record for whatever id it asks.
        container.overrideFamily(
            retainedPreconstructionRecordProvider,
            state::FutureProviderFamily<std::optional<RetainedPreconstructionRecord>, QString>(
                [this](state::Ref &, QString) -> QCoro::Task<std::optional<RetainedPreconstructionRecord>> {
                    // The order decides which state wins: pending comes before failure, and
                    // failure before the record.
                    if (recordPending) {
                        co_await QCoro::sleepFor(std::chrono::hours(1));
                    }
                    if (!failure.isEmpty()) {
                        throw std::runtime_error(failure.toStdString());
                    }
                    const std::optional<RetainedPreconstructionRecord> copy = record;
                    co_return copy;
                },
                state::Lifetime::AutoDispose));
        // The container is attached to the window before any page exists, so a page placed inside
        // the window can find it through its parents.
        state::attachProviderContainer(&window, &container);
        // A layout constructed with a widget installs itself there and belongs to it, which is why
        // the pointer is not kept and open() can ask for window.layout().
        new QVBoxLayout(&window);
        window.resize(1280, 900);
    }

    // Adding the page to the layout makes it a child of the window, which then owns it. Callers
    // may use the pointer while the fixture lives and must not delete it.
    RetainedPreconstructionRecordPage *open() {
        auto *page = new RetainedPreconstructionRecordPage("11111111-2222-3333-4444-555555555555");
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
};

// Finds a label by object name at any depth. A missing label gives an empty string, so the
// comparison fails with a readable message and no null pointer is followed. root itself must not
// be null.
QString labelText(QWidget *root, const char *name) {
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

class TestRetainedRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds one captured task and the fields expected from it. Most sit on a rounding
    // boundary, because the status is derived from the rounded progress and not from the raw
    // "actual" value.
    void tasksRebuiltFromState_data() {
        QTest::addColumn<QJsonObject>("task");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("critical");

        // With nothing but an id, the name, type, progress, status and critical flag all have to
        // come from defaults.
        QTest::newRow("bare") << QJsonObject{{"id", "t1"}} << "Programme activity"
                              << "task" << 0 << "not_started" << false;
        QTest::newRow("half rounds up") << QJsonObject{{"id", "t1"}, {"name", "Frame"}, {"actual", 49.5}} << "Frame"
                                        << "task" << 50 << "in_progress" << false;
        // 99.5 rounds to 100, and the status follows the rounded number, so the task counts as
        // complete.
        QTest::newRow("99.5 completes") << QJsonObject{{"id", "t1"}, {"actual", 99.5}} << "Programme activity"
                                        << "task" << 100 << "complete" << false;
        // 0.4 is above zero but rounds to 0, so the task has not started. A status taken from the
        // raw value would say in_progress.
        QTest::newRow("under one not started") << QJsonObject{{"id", "t1"}, {"actual", 0.4}} << "Programme activity"
                                               << "task" << 0 << "not_started" << false;
        // -0.5 becomes -1 and not 0: negative progress is kept as it is and not raised to zero,
        // but it still counts as not started.
        QTest::newRow("negative half away from zero")
            << QJsonObject{{"id", "t1"}, {"actual", -0.5}} << "Programme activity"
            << "task" << -1 << "not_started" << false;
        // The flag here is the text "true" and not a boolean, so it does not count. The type, by
        // contrast, is taken over as given.
        QTest::newRow("critical only when true")
            << QJsonObject{{"id", "t1"}, {"type", "milestone"}, {"critical", "true"}} << "Programme activity"
            << "milestone" << 0 << "not_started" << false;
        QTest::newRow("critical") << QJsonObject{{"id", "t1"}, {"critical", true}, {"actual", 1}}
                                  << "Programme activity"
                                  << "task" << 1 << "in_progress" << true;
    }
    void tasksRebuiltFromState() {
        QFETCH(QJsonObject, task);
        // The 7 and the "x" are not objects and must be dropped without disturbing the real task,
        // so exactly one row comes back.
        const QList<QJsonObject> rows = programmeTasksFromCapturedState(capturedState({task, 7, "x"}), "p1");
        QCOMPARE(rows.size(), 1);
        const QJsonObject &row = rows.first();
        QCOMPARE(row["project_id"].toString(), QStringLiteral("p1"));
        QTEST(row["task_name"].toString(), "name");
        QTEST(row["task_type"].toString(), "type");
        // toInteger() gives 0 for a number with a fraction, so an unrounded 49.5 would fail here.
        // The cast to int is needed because QTEST compares with a column declared as int.
        QTEST(int(row["progress_percentage"].toInteger()), "progress");
        QTEST(row["status"].toString(), "status");
        QTEST(row["is_critical"].toBool(), "critical");
    }

    // Having no state, or a "tasks" value that is not an array, gives an empty list and no error.
    // The second half checks how a task with segments is converted.
    void stateShapesWithoutTasks() {
        QVERIFY(programmeTasksFromCapturedState(std::nullopt, "p").isEmpty());
        QVERIFY(programmeTasksFromCapturedState(QJsonObject{{"tasks", "none"}}, "p").isEmpty());
        // The captured state uses names such as startDate, while the rebuilt rows use start_date,
        // both in the task and inside its segments. The stray 3 is not an object and is dropped,
        // which leaves one segment.
        const QJsonObject segmented{
            {"id", "s"},
            {"trade", "Roofing"},
            {"startDate", "2026-03-02"},
            {"segments",
             QJsonArray{QJsonObject{{"startDate", "2026-03-02"}, {"endDate", "2026-03-04"}, {"label", "A"}}, 3}}};
        const QJsonObject row = programmeTasksFromCapturedState(capturedState({segmented}), "p").first();
        QCOMPARE(row["trade"].toString(), QStringLiteral("Roofing"));
        QCOMPARE(row["start_date"].toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(row["segments"].toArray().size(), 1);
        QCOMPARE(row["segments"][0]["end_date"].toString(), QStringLiteral("2026-03-04"));
    }

    // Stored task rows win; an empty list falls back to the captured state; defaults fill blanks.
    void recordFromRows() {
        // Each odd value tests one rule: a name of spaces becomes "Tender record", a padded client
        // name is trimmed, and an unreadable return time and a blank estimator both become unset.
        const QJsonObject tender{{"id", "t"},
                                 {"tender_name", "  "},
                                 {"client_name", " Sample Client "},
                                 {"tender_value", 1250000},
                                 {"tender_return_at", "not a date"},
                                 {"tender_margin", 8},
                                 {"lead_estimator_name", " "}};
        const QJsonObject state = capturedState({QJsonObject{{"id", "a"}, {"name", "From state"}}});
        // The stored task list is present but empty, so the captured state supplies the row. The
        // labour model 4 is not an object and counts as none, and without a captured_at the time
        // stays unset.
        RetainedPreconstructionRecord fallback = RetainedPreconstructionRecord::fromRows(
            tender, QJsonObject{{"programme_tasks", QJsonArray()}, {"programme_state", state}, {"labour_model", 4}},
            "p");
        QCOMPARE(fallback.tenderName, QStringLiteral("Tender record"));
        QCOMPARE(fallback.clientName, QStringLiteral("Sample Client"));
        QCOMPARE(fallback.tenderReturn, std::nullopt);
        QCOMPARE(fallback.leadEstimator, std::nullopt);
        QCOMPARE(fallback.tenderMargin, std::optional<double>(8));
        QCOMPARE(fallback.programmeTasks.size(), 1);
        QCOMPARE(fallback.programmeTasks.first()["task_name"].toString(), QStringLiteral("From state"));
        QCOMPARE(fallback.labourModel, std::nullopt);
        QCOMPARE(fallback.capturedAt, std::nullopt);

        // Both sources are present this time. The stored list holds one usable row and the text
        // "skip", which is dropped; the row from the state must not be added, so the count stays
        // at one.
        const RetainedPreconstructionRecord stored = RetainedPreconstructionRecord::fromRows(
            tender,
            QJsonObject{{"programme_tasks", QJsonArray{QJsonObject{{"task_name", "Stored"}}, "skip"}},
                        {"programme_state", state},
                        {"captured_at", "2026-03-29T01:30:00Z"}},
            "p");
        QCOMPARE(stored.programmeTasks.size(), 1);
        QCOMPARE(stored.programmeTasks.first()["task_name"].toString(), QStringLiteral("Stored"));
        // British clocks jump from 01:00 to 02:00 on this date, so 01:30 does not exist there as a
        // local time. Reading the value as UTC, as its Z demands, keeps the exact moment.
        QCOMPARE(stored.capturedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC)));
    }

    // Rows are listed by start date with undated ones last, although the undated task comes first
    // in the input.
    void programmeRowsOrder() {
        RetainedPreconstructionRecord record;
        record.programmeTasks = {QJsonObject{{"id", "1"}, {"project_id", "p"}, {"task_name", "Undated"}},
                                 QJsonObject{{"id", "2"},
                                             {"project_id", "p"},
                                             {"task_name", "Late"},
                                             {"start_date", "2026-05-01"},
                                             {"trade", "Roofing"}},
                                 QJsonObject{{"id", "3"},
                                             {"project_id", "p"},
                                             {"task_name", "Early"},
                                             {"start_date", "2026-01-05"},
                                             {"end_date", "2026-01-09"},
                                             {"task_type", "milestone"}},
                                 QJsonObject{{"id", "4"}, {"project_id", "p"}, {"task_name", QJsonObject()}}};
        const RetainedProgramme programme = retainedProgramme(record);
        // Four tasks go in. The last has an object where its name should be, so it is counted as
        // unreadable and left out, while the other three still become rows.
        QCOMPARE(programme.unreadable, 1);
        const QList<RetainedProgrammeRow> &rows = programme.rows;
        QCOMPARE(rows.size(), 3);
        // The second column shows the trade if there is one, as with Roofing below, and otherwise
        // the task type, here "milestone". The outer parentheses keep the commas inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(rows[0], (RetainedProgrammeRow{"Early", "milestone", "5 Jan 2026", "9 Jan 2026"}));
        QCOMPARE(rows[1], (RetainedProgrammeRow{"Late", "Roofing", "1 May 2026", "Not recorded"}));
        QCOMPARE(rows[2].name, QStringLiteral("Undated"));
    }

    // Three cases are kept apart: no model gives no list at all, an empty model gives three rows
    // of zeros, and a model with roles gives one row for each of them.
    void labourRows() {
        RetainedPreconstructionRecord record;
        QCOMPARE(retainedLabourRows(record), std::nullopt);
        record.labourModel = QJsonObject();
        const auto blank = retainedLabourRows(record);
        QVERIFY(blank);
        QCOMPARE(blank->size(), 3);
        for (const RetainedLabourRow &row : *blank) {
            QCOMPARE(row.workingWeeks, 0);
            QCOMPARE(row.operativeDays, 0);
            QCOMPARE(row.weekendDays, 0);
        }
        // The first week has 2 joiners on 4 days, which makes 2 x 4 = 8 operative days. One of
        // those days, day 6, is at the weekend, which makes 2 x 1 = 2 weekend days. The second
        // week has a quantity of 0 and is not counted, so one working week remains.
        record.labourModel = QJsonObject{
            {"roles", QJsonArray{QJsonObject{
                          {"id", "r1"},
                          {"name", "Joiner"},
                          {"weeks", QJsonArray{QJsonObject{{"week_start", "2026-03-02"},
                                                           {"quantity", 2},
                                                           {"working_days", QJsonArray{1, 2, 3, 6}}},
                                               QJsonObject{{"week_start", "2026-03-09"}, {"quantity", 0}}}}}}}};
        const auto planned = retainedLabourRows(record);
        QVERIFY(planned);
        QCOMPARE(planned->size(), 1);
        QCOMPARE(planned->first(), (RetainedLabourRow{"Joiner", 1, 8, 2}));
    }

    // A margin is shown with one decimal even when it is whole, so 8 becomes "8.0%", while money
    // is shown without decimals and with grouped thousands. A missing value gives the same words
    // in all three functions.
    void texts() {
        QCOMPARE(retainedRecordMargin(12.5), QStringLiteral("12.5%"));
        QCOMPARE(retainedRecordMargin(8), QStringLiteral("8.0%"));
        QCOMPARE(retainedRecordMargin(std::nullopt), QStringLiteral("Not recorded"));
        QCOMPARE(retainedRecordMoney(1250000), QStringLiteral("GBP 1,250,000"));
        QCOMPARE(retainedRecordMoney(std::nullopt), QStringLiteral("Not recorded"));
        QCOMPARE(retainedRecordDate(std::nullopt), QStringLiteral("Not recorded"));
    }

    // An ordinary user gets in by job title or by the commercial flag; managers and administrators
    // get in by role, even with an empty title. The role travels as an int and is cast back in the
    // test.
    void audience_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("commercial");
        QTest::addColumn<bool>("allowed");
        const int user = int(CompanyRole::user);
        QTest::newRow("senior quantity surveyor") << user << "Senior Quantity Surveyor" << false << true;
        QTest::newRow("QS") << user << "QS" << false << true;
        // "QS" on its own is accepted but "QS Lead" is not, so the short form does not count as
        // part of a longer title. The page tests use this title for their refused member.
        QTest::newRow("QS Lead") << user << "QS Lead" << false << false;
        QTest::newRow("estimator") << user << "Estimator" << false << false;
        QTest::newRow("commercial flag") << user << "Estimator" << true << true;
        QTest::newRow("manager") << int(CompanyRole::manager) << "" << false << true;
        QTest::newRow("administrator") << int(CompanyRole::companyAdmin) << "" << false << true;
    }
    void audience() {
        QFETCH(int, role);
        QFETCH(QString, title);
        QFETCH(bool, commercial);
        QTEST(mayViewRetainedTenderRecord(retainedMember(CompanyRole(role), title, commercial)), "allowed");
    }

    void leadVocabularies() {
        for (const auto stage : {OpportunityStage::discovered, OpportunityStage::qualified, OpportunityStage::pursuing,
                                 OpportunityStage::tendering, OpportunityStage::submitted, OpportunityStage::won,
                                 OpportunityStage::lost}) {
            // Turning a stage into its key and back must give the same stage, so two stages
            // sharing a key would fail here.
            QCOMPARE(opportunityStageFromKey(opportunityStageKey(stage)), std::optional(stage));
        }
        QCOMPARE(opportunityStageLabel(OpportunityStage::pursuing), QStringLiteral("Pursuing"));
        // The capitalised word is not accepted as a key: the lookup gives nothing and does not
        // guess a stage.
        QCOMPARE(opportunityStageFromKey("Won"), std::nullopt);
        QVERIFY(!isOpenOpportunityStage(OpportunityStage::tendering));
        QCOMPARE(openLeadStageFromStored("qualified"), OpportunityStage::qualified);
        // Tendering is a known stage but not an open one, so reading it as an open lead stage
        // falls back to discovered.
        QCOMPARE(openLeadStageFromStored("tendering"), OpportunityStage::discovered);
        QCOMPARE(contactConfidenceLabel(ContactConfidence::likelyCurrent), QStringLiteral("Likely current"));
        QCOMPARE(opportunityDecisionLabel(OpportunityDecision::pursue), QStringLiteral("Pursue"));
        QCOMPARE(intelligencePreviewDossiers().keys(),
                 (QStringList{"preview-leeds-office", "preview-liverpool-rollout", "preview-manchester-hotel"}));
        for (const OpportunityDossier &dossier : intelligencePreviewDossiers()) {
            QVERIFY(dossier.fitScore >= 0 && dossier.fitScore <= 100);
            // Has to come before first() is called on the contacts. The primary contact is
            // expected to be the first in that list.
            QVERIFY(!dossier.contacts.isEmpty());
            QCOMPARE(dossier.contacts.first().name, dossier.primaryContact.name);
        }
        // One rich dossier and two lean ones: (contacts by confidence, confirmed and forecast events,
        // comparable projects, capacity signals).
        const auto shape = [](const OpportunityDossier &d) {
            QList<int> confidences;
            for (const auto &contact : d.contacts)
                confidences << int(contact.confidence);
            // Events split into done and not done. The Manchester dossier has five, four of them
            // done, which gives 4 and 1 in the expected values.
            int confirmed = 0;
            for (const auto &event : d.timeline)
                confirmed += event.done ? 1 : 0;
            // Packs the counts into one list so that a single comparison covers a whole dossier.
            // fromValue keeps the list of confidences as one element.
            return QVariantList{QVariant::fromValue(confidences), confirmed, int(d.timeline.size()) - confirmed,
                                int(d.comparableProjects.size()), int(d.capacitySignals.size())};
        };
        const auto &dossiers = intelligencePreviewDossiers();
        const QList<int> rich{int(ContactConfidence::verified), int(ContactConfidence::likelyCurrent),
                              int(ContactConfidence::researchRequired)};
        QCOMPARE(shape(dossiers.value("preview-manchester-hotel")),
                 (QVariantList{QVariant::fromValue(rich), 4, 1, 3, 3}));
        QCOMPARE(shape(dossiers.value("preview-liverpool-rollout")),
                 (QVariantList{QVariant::fromValue(QList<int>{int(ContactConfidence::verified)}), 2, 0, 1, 2}));
        QCOMPARE(
            shape(dossiers.value("preview-leeds-office")),
            (QVariantList{QVariant::fromValue(QList<int>{int(ContactConfidence::organisationRoute)}), 2, 0, 1, 2}));
        // With no entries there is nothing to follow up, and the journal in a fresh container
        // starts out empty.
        QVERIFY(dueConsultantFollowUps({}).isEmpty());
        testing::AppContainer container;
        QVERIFY(container.read(consultantRelationshipJournalProvider).isEmpty());
    }

    // A refused member sees the refusal whatever the record is doing. For the other member states
    // the record decides, so a member who is still loading or missing does not hold the page back.
    void pageStates_data() {
        QTest::addColumn<int>("member"); // 0 loading, 1 none, 2 allowed, 3 refused
        QTest::addColumn<int>("record"); // 0 loading, 1 failed, 2 none, 3 record
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("loading");
        QTest::newRow("refused member before anything") << 3 << 3 << "Commercial access required" << false;
        QTest::newRow("refused member, record loading") << 3 << 0 << "Commercial access required" << false;
        QTest::newRow("member loading follows the record") << 0 << 2 << "No linked pre-construction record" << false;
        QTest::newRow("no member record follows the record")
            << 1 << 1 << "The retained tender record could not be loaded" << false;
        QTest::newRow("allowed, loading") << 2 << 0 << "" << true;
        QTest::newRow("allowed, failed") << 2 << 1 << "The retained tender record could not be loaded" << false;
        QTest::newRow("allowed, record") << 2 << 3 << "" << false;
    }
    void pageStates() {
        QFETCH(int, member);
        QFETCH(int, record);
        RetainedPageFixture f;
        if (member == 1) {
            // Sets the outer optional to an empty inner one, meaning loaded but without a member.
            // For member 0 no branch runs, and the outer one stays unset, meaning still loading.
            f.member = std::optional<WorkspaceMember>();
        } else if (member == 2) {
            f.member = retainedMember(CompanyRole::manager, "");
        } else if (member == 3) {
            f.member = retainedMember(CompanyRole::user, "QS Lead");
        }
        f.recordPending = record == 0;
        f.failure = record == 1 ? QStringLiteral("Network down") : QString();
        if (record == 3) {
            // A default record is enough, since this case only checks that neither a message nor
            // the loading state is shown.
            f.record = RetainedPreconstructionRecord{};
        }
        RetainedPreconstructionRecordPage *page = f.open();
        QFETCH(QString, title);
        QFETCH(bool, loading);
        // The providers finish through the event loop after open() returns, so the state is polled
        // until it matches or the time runs out.
        QTRY_COMPARE(page->messageTitle(), title);
        QTRY_COMPARE(page->showsLoading(), loading);
        // A failed lookup must show the error's own text somewhere on the page, next to the
        // general title. Labels are searched by text, so the check does not depend on where it
        // stands.
        if (record == 1 && !title.isEmpty()) {
            QTRY_VERIFY(page->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively) != nullptr);
            bool shown = false;
            for (QLabel *label : page->findChildren<QLabel *>()) {
                shown = shown || label->text() == QLatin1String("Network down");
            }
            QVERIFY(shown);
        }
        // The way back to the register has to be there in each state, including refusal and
        // loading.
        QVERIFY(page->shell()->backButtonShown());
        QCOMPARE(page->shell()->backButtonTooltip(), QStringLiteral("Back to project register"));
    }

    // Opens a filled record as a user admitted by job title and reads the labels by object name.
    // Fields left unset on purpose, the return time and the labour model, must show their fallback
    // texts.
    void pageShowsTheBaseline() {
        RetainedPageFixture f;
        f.member = retainedMember(CompanyRole::user, "Senior Quantity Surveyor");
        RetainedPreconstructionRecord record;
        record.tenderName = "Riverside Depot";
        record.clientName = "Sample Client";
        record.tenderValue = 2400000;
        record.tenderMargin = 12.5;
        record.capturedAt = QDateTime(QDate(2026, 7, 1), QTime(9, 5), Qt::UTC);
        record.programmeTasks = {
            QJsonObject{{"id", "1"}, {"project_id", "p"}, {"task_name", "Dig"}, {"start_date", "2026-08-03"}}};
        f.record = record;
        RetainedPreconstructionRecordPage *page = f.open();
        // Only this first label is waited for. Once the tender's name is shown, the rest of the
        // record is expected to be there and is compared directly.
        QTRY_COMPARE(labelText(page, "tenderName"), QStringLiteral("Riverside Depot"));
        QCOMPARE(labelText(page, "overLine"), QStringLiteral("AWARD-TIME TENDER BASELINE"));
        QCOMPARE(labelText(page, "tenderLine"),
                 QStringLiteral("Sample Client · GBP 2,400,000 · Return deadline Not recorded"));
        // The expected text is worked out in the machine's own time zone, so the test passes
        // anywhere: 09:05 UTC reads 10:05 under British summer time. The C locale keeps the month
        // name in English.
        QCOMPARE(labelText(page, "lockedPill"),
                 QStringLiteral("Locked ") +
                     QLocale::c().toString(record.capturedAt->toLocalTime(), QStringLiteral("d MMM yyyy · HH:mm")));
        QVERIFY(labelText(page, "baselineNotice").startsWith("This is the immutable tender baseline"));
        QWidget *margin = page->findChild<QWidget *>("fact:Proposed margin");
        // Checked before use, because the value label is looked up inside this widget and not on
        // the whole page.
        QVERIFY(margin);
        QCOMPARE(margin->findChild<QLabel *>("factValue")->text(), QStringLiteral("12.5%"));
        QVERIFY(page->findChild<QWidget *>("programmeRows"));
        // The search starts at the labour panel, so an empty-baseline label in another panel
        // cannot answer for it.
        QCOMPARE(labelText(page->findChild<QWidget *>("panel:Original tender labour model"), "emptyBaseline"),
                 QStringLiteral("No tender labour model was captured."));
    }
};

} // namespace

// As the Q_OBJECT class is defined in this source file, the moc output is included after it;
// without that the slots would have no meta-object code to run through.
PELLORIN_TEST_MAIN(TestRetainedRecord)
#include "test_retained_record.moc"
