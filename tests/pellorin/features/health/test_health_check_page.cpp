// The health check page and the company template strip on screen: what opens by stage, which
// controls a member may use, starting a route's standard into an in-memory records table, and the
// strip's buttons by right and by what is loaded.

#include "../project_records/fake_action_records_remote.h"
#include "async/wait_for.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"

#include "core/navigation/page_registry.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/health/data/health_check_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/health/presentation/company_checklist_templates.h"
#include "features/design/presentation/design_register_row.h"
#include "features/health/presentation/project_health_check_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::health;
using namespace pellorin::testing;

namespace {

// The project, its checks and the expected navigation paths share this id. The provider overrides
// below ignore the id they are asked for, so a wrong one would show up only in the paths and page
// arguments.
const QString pageProjectId = QStringLiteral("7b0c1c3e-0000-4000-8000-00000000000a");

// Builds the check through healthAction, the same call that turns a standard's entry into a
// record, and then sets what the entry cannot say: open or closed, and extra tags. Key "a" gives
// the title "Check a". The instant is fixed so that each run starts from the same record.
ProjectActionItem pageCheck(const QString &key, int stage, bool closed = false, const QStringList &extra = {}) {
    Project project;
    project.id = pageProjectId;
    project.projectName = QStringLiteral("Mill Lane");
    ProjectActionItem check =
        healthAction(project, QJsonObject{{"key", key}, {"title", "Check " + key}, {"phase", stage}},
                     Instant::fromUtcMicroseconds(1780000000000000LL));
    check.status = closed ? QStringLiteral("Closed") : QStringLiteral("Open");
    check.tags.append(extra);
    return check;
}

// A window with its own providers: the project, the checks from an in-memory records table, the
// edit right and the company templates are the fixture's.
struct PageFixture {
    testing::AppContainer container;
    // The reader and the repository share this table, so what a test writes through the page is
    // what the page reads next. Tests also look at its rows and its insert and update counters
    // directly.
    std::shared_ptr<FakeActionRecordsRemote> remote = std::make_shared<FakeActionRecordsRemote>();
    Project project;
    // These three are read when a provider runs, not when the fixture is built, so a test may
    // still change them between the constructor and the moment the page or strip is shown.
    bool canEdit = true;
    bool canManageTemplates = true;
    std::optional<CompanyChecklistTemplate> companyTemplate;
    // Declared last and so destroyed first: the window deletes its pages while the container and
    // the fields its providers read still exist.
    QWidget window;

    // The overrides capture this, so the fixture has to stay where it was built. They are in place
    // before the container is attached to the window, and that happens before a page is added, so
    // a page does not reach the real providers they replace.
    PageFixture(ProjectStatus status, ProcurementRoute route, const QList<ProjectActionItem> &checks) {
        project.id = pageProjectId;
        project.workspaceId = QStringLiteral("w1");
        project.projectName = QStringLiteral("Mill Lane");
        project.status = status;
        project.procurementRoute = route;
        for (const ProjectActionItem &check : checks) {
            // The checks go through their row form, identity included, and are parsed again by the
            // reader below, as records from a real table would be.
            remote->rows.append(check.toRowWithIdentity().toJsonObject());
        }
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [this](state::Ref &, QString) -> QCoro::Task<Project> {
                                                          // Passed as const so that the task receives a copy
                                                          // and the fixture's project stays intact for the
                                                          // next read.
                                                          co_return std::as_const(project);
                                                      },
                                                      state::Lifetime::AutoDispose));
        container.overrideFamily(action_log::projectMeetingActionsProvider,
                                 state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                     [this](state::Ref &ref, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                                         recordsChanged.watch(ref); // as the real reader does
                                         QList<ProjectActionItem> records;
                                         for (const QJsonObject &row : remote->rows) {
                                             records.append(ProjectActionItem::fromJson(row));
                                         }
                                         // No source records are handed in, so a check tagged with
                                         // a source action finds none and is shown with its source
                                         // unavailable.
                                         co_return resolveHealthSources(records, {});
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideFamily(
            action_log::meetingActionEditProvider,
            state::FutureProviderFamily<bool, QString>(
                [this](state::Ref &, QString) -> QCoro::Task<bool> { co_return std::as_const(canEdit); },
                state::Lifetime::AutoDispose));
        // The notifier given to the repository belongs to recordsChanged, which the reader above
        // watches, so a save through the page makes the page read again. A row changed directly in
        // the remote does not pass this way; tests that do so invalidate the reader themselves.
        container.overrideProvider(healthCheckRepositoryProvider,
                                   state::Provider<std::shared_ptr<HealthCheckRepository>>([this](state::Ref &ref) {
                                       return std::make_shared<HealthCheckRepository>(
                                           remote, HealthCheckRepository::writeLimit, recordsChanged.notifier(ref));
                                   }));
        // The same template is returned whatever company and sheet are asked for.
        container.overrideFamily(
            companyChecklistProvider,
            state::FutureProviderFamily<std::optional<CompanyChecklistTemplate>, std::pair<QString, QString>>(
                [this](state::Ref &,
                       std::pair<QString, QString>) -> QCoro::Task<std::optional<CompanyChecklistTemplate>> {
                    co_return std::as_const(companyTemplate);
                },
                state::Lifetime::AutoDispose));
        container.overrideFamily(
            manageChecklistTemplatesProvider,
            state::FutureProviderFamily<bool, QString>(
                [this](state::Ref &, QString) -> QCoro::Task<bool> { co_return std::as_const(canManageTemplates); },
                state::Lifetime::AutoDispose));
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
    }

    // Adding the page to the layout makes the window its parent and owner, so tests do not delete
    // it. The providers answer asynchronously and the page may still be empty on return, which is
    // why tests wait with the QTRY macros before they look at it.
    ProjectHealthCheckPage *open(int stage = 1) {
        auto *page = new ProjectHealthCheckPage(pageProjectId, stage);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
};

// Collects the texts of labels that are not hidden within the window, in the order findChildren
// gives. The pattern may match anywhere in a text, so callers anchor it: "^Mill Lane$" finds only
// the bare project name.
QStringList shownTexts(const QWidget *page, const QString &prefixPattern) {
    QStringList texts;
    const QRegularExpression pattern(prefixPattern);
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisibleTo(page->window()) && pattern.match(label->text()).hasMatch()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// The co_return makes this a coroutine, so the throw is stored in the returned task and reaches
// the strip when it awaits the answer, not while it calls the handler.
QCoro::Task<> stripHostAnswer(bool fails) {
    if (fails) {
        throw std::runtime_error("refused");
    }
    co_return;
}

// Finds hidden buttons as well, so a test can tell a button that is not shown from one that does
// not exist.
PellorinButton *buttonNamed(const QWidget *root, const QString &name) {
    return root->findChild<PellorinButton *>(name);
}

// The text must match in full, and the first match wins. Null means there is no such button yet,
// which lets a test poll for it.
PellorinButton *buttonWithText(const QWidget *root, const QString &text) {
    for (PellorinButton *button : root->findChildren<PellorinButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Each test builds its own fixture, so records and rights do not carry over. Navigation and the
// page registry are global, and the one test that sets them clears them again.
class TestHealthCheckPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With a check at 2 open, one at 2 closed, one at 5 and one at 6, an active project shows
    // stage 5 and stage 2, where a check is still open, but not stage 6, which lies ahead. On hold
    // shows all three, and planned shows only the stage passed to the page.
    void opensOnTheStageOfTheProject_data() {
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("active: stage 5 and open earlier checks")
            << ProjectStatus::active << QStringList{"2. Tendering · 1/2 closed", "5. Active · 0/1 closed"};
        QTest::newRow("on hold: every stage")
            << ProjectStatus::onHold
            << QStringList{"2. Tendering · 1/2 closed", "5. Active · 0/1 closed", "6. Defects Period · 0/1 closed"};
        QTest::newRow("planned: the given stage") << ProjectStatus::planned << QStringList{"2. Tendering · 1/2 closed"};
    }
    void opensOnTheStageOfTheProject() {
        QFETCH(ProjectStatus, status);
        QFETCH(QStringList, headings);
        PageFixture f(status, ProcurementRoute::traditional,
                      {pageCheck("a", 2), pageCheck("b", 2, true), pageCheck("c", 5), pageCheck("d", 6)});
        ProjectHealthCheckPage *page = f.open(2);
        QTRY_COMPARE(shownTexts(page, "^\\d\\. .* closed$"), headings);
        // The summary counts all four checks even where only one stage is open; "b" is the one
        // closed.
        QCOMPARE(shownTexts(page, "^Traditional · "), QStringList{"Traditional · 1 of 4 closed · 0 overdue"});
    }

    // The start button needs the edit right and a confirmed route, and its wording depends on
    // whether the project has checks already. An unconfirmed route takes away only that button:
    // single checks can still be added.
    void controlsFollowTheEditRightAndRoute_data() {
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<ProcurementRoute>("route");
        QTest::addColumn<bool>("withChecks");
        QTest::addColumn<QString>("start"); // empty: not offered
        QTest::addColumn<bool>("add");
        QTest::newRow("no checks yet") << true << ProcurementRoute::designBuild << false
                                       << "Start Design & Build checklist" << true;
        QTest::newRow("checks there") << true << ProcurementRoute::traditional << true << "Add from route standard"
                                      << true;
        QTest::newRow("route unconfirmed") << true << ProcurementRoute::unconfirmed << true << "" << true;
        QTest::newRow("no edit right") << false << ProcurementRoute::traditional << true << "" << false;
    }
    void controlsFollowTheEditRightAndRoute() {
        QFETCH(bool, canEdit);
        QFETCH(ProcurementRoute, route);
        QFETCH(bool, withChecks);
        QFETCH(QString, start);
        QFETCH(bool, add);
        // One check points to a source action that does not exist and the other has no source, so
        // both kinds of row are on the page together.
        const QList<ProjectActionItem> checks =
            withChecks ? QList<ProjectActionItem>{pageCheck("linked", 1, false, {"health-source-action:gone"}),
                                                  pageCheck("alone", 1)}
                       : QList<ProjectActionItem>{};
        PageFixture f(ProjectStatus::onHold, route, checks);
        f.canEdit = canEdit;
        ProjectHealthCheckPage *page = f.open();
        // The project's name appears once the page has its data; before that the buttons looked up
        // below may not be there.
        QTRY_VERIFY(page->findChild<QLabel *>() && !shownTexts(page, "^Mill Lane$").isEmpty());
        // Waits, because the edit right comes from a provider of its own and may arrive after the
        // project.
        QTRY_COMPARE(buttonNamed(page, "addHealthCheck")->isVisibleTo(page), add);
        PellorinButton *startButton = buttonNamed(page, "startHealthStandard");
        QCOMPARE(startButton->isVisibleTo(page), !start.isEmpty());
        if (!start.isEmpty()) {
            QCOMPARE(writtenText(startButton), start);
        }
        // The company template strip comes and goes with the start button: without a route there
        // is no sheet for it to show, and without the edit right it has nobody to serve.
        QCOMPARE(page->findChild<CompanyChecklistTemplates *>() != nullptr, !start.isEmpty());
        QCOMPARE(!shownTexts(page, "^Choose Traditional or Design & Build").isEmpty(),
                 route == ProcurementRoute::unconfirmed);
        // Each check is a design register row; only a stand-alone check offers its status, and only
        // to an editor, who alone may edit the row's fields.
        const QList<design::DesignRegisterRow *> rows = page->findChildren<design::DesignRegisterRow *>();
        QCOMPARE(int(rows.size()), withChecks ? 2 : 0);
        int statusMenus = 0;
        for (const design::DesignRegisterRow *row : rows) {
            statusMenus += row->statusMenu() ? 1 : 0;
            QCOMPARE(row->inlineMode(), canEdit);
            QCOMPARE(row->field("owner") != nullptr, canEdit);
        }
        // Of the two rows only "alone" gets a menu, so an editor sees one and a reader none.
        QCOMPARE(statusMenus, withChecks && canEdit ? 1 : 0);
        if (withChecks) {
            // Exactly one notice for the two checks, and it is expected for a reader as well as
            // for an editor.
            QTRY_COMPARE(shownTexts(page, "^Linked source"), QStringList{"Linked source unavailable — review link"});
        }
    }

    void startingTheStandardWritesTheChosenChecks() {
        PageFixture f(ProjectStatus::planned, ProcurementRoute::traditional, {});
        ProjectHealthCheckPage *page = f.open();
        QTRY_VERIFY(buttonNamed(page, "startHealthStandard")->isVisibleTo(page));
        buttonNamed(page, "startHealthStandard")->click();
        DialogFrame *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<DialogFrame *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Traditional suggested checklist"));
        // The page stays busy from opening the dialog until the writes are done, so waiting for it
        // to stop below is also waiting for the rows.
        QVERIFY(page->busy());
        PellorinButton *addSelected = buttonWithText(dialog, "Add selected");
        // The dialog opens with everything ticked, so the selection is cleared before two items
        // are picked.
        buttonWithText(dialog, "Clear selection")->click();
        QVERIFY(!addSelected->isEnabled());
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 119);
        // Box 3 is ticked before box 0, against the order of the list, so the two titles checked
        // below also fix the order in which the rows are written.
        boxes.at(3)->click();
        boxes.at(0)->click();
        QVERIFY(addSelected->isEnabled());
        addSelected->click();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(f.remote->inserts, 2);
        QCOMPARE(f.remote->rows.at(0).value("title").toString(), QStringLiteral("Credit check"));
        QCOMPARE(f.remote->rows.at(1).value("title").toString(), QStringLiteral("Invitation to Tender Received"));

        // Starting again offers everything, and writes only what is not there yet.
        QTRY_COMPARE(buttonNamed(page, "startHealthStandard")->text(), QStringLiteral("Add from route standard"));
        buttonNamed(page, "startHealthStandard")->click();
        QTRY_VERIFY((dialog = page->findChild<DialogFrame *>()));
        buttonWithText(dialog, "Add selected")->click();
        QTRY_VERIFY(!page->busy());
        // The counter runs on from the first round: 2 inserts then and 117 now make 119, so the
        // two existing checks were not written twice.
        QCOMPARE(f.remote->inserts, 119);
    }

    // Takes one row through a refused status change, the same change after a reload, and a save of
    // its fields. The update counter goes 0, 1, 2, and each step needs the revision left by the
    // one before.
    void statusChangeSavesUnderTheRowsRevision() {
        PageFixture f(ProjectStatus::onHold, ProcurementRoute::traditional, {pageCheck("alone", 1)});
        ProjectHealthCheckPage *page = f.open();
        design::DesignRegisterRow *row = nullptr;
        // The pointer is fetched anew on each poll, until the row exists and has its status menu.
        // It stays usable afterwards because reloads update the row in place.
        QTRY_VERIFY((row = page->findChild<design::DesignRegisterRow *>()) && row->statusMenu());
        const QString id = f.remote->rows.first().value("id").toString();
        // Someone else saved the row first: the change is refused and nothing is written.
        f.remote->otherSave(id, QJsonObject{{"owner_name", "Other"}});
        // The page has not read again, so the row still holds the old revision. The failure ends
        // in a message on the page; it does not come out of the task as an exception.
        async::waitForTask(row->chooseStatus(DesignRecordStatus::complete));
        QTRY_VERIFY(TransientMessage::current(page));
        QCOMPARE(TransientMessage::current(page)->text(),
                 QStringLiteral("Not saved. Refresh if another person changed this record, or check your access and "
                                "required fields."));
        // The other person's save is not counted, so zero means that the page itself wrote
        // nothing.
        QCOMPARE(f.remote->updates, 0);
        QCOMPARE(f.remote->rows.first().value("status").toString(), QStringLiteral("Open"));

        // After a reload the same change lands.
        f.container.invalidate(action_log::projectMeetingActionsProvider(pageProjectId));
        // The other person's owner name in the row is the sign that the reload, and with it the
        // new revision, has arrived.
        QTRY_COMPARE(row->record().owner, QStringLiteral("Other"));
        async::waitForTask(row->chooseStatus(DesignRecordStatus::complete));
        QTRY_COMPARE(f.remote->rows.first().value("status").toString(), QStringLiteral("Closed"));
        QCOMPARE(f.remote->updates, 1);

        // The row's fields are saved together, under the new revision; the responsible role is the
        // check's role tag, and an untouched update adds no journal entry.
        QTRY_COMPARE(row->record().status, DesignRecordStatus::complete);
        row->field("owner")->setText(QStringLiteral(" Sam Site "));
        // setText does not emit textEdited, which Qt sends only for typing, so the test emits it
        // to have the change noticed as the user's.
        Q_EMIT row->field("owner")->textEdited(row->field("owner")->text());
        // For a check, the row's package field holds the responsible role, which is stored as a
        // tag and not in a column of its own.
        row->field("package")->setText(QStringLiteral("Site Manager"));
        Q_EMIT row->field("package")->textEdited(row->field("package")->text());
        async::waitForTask(row->save());
        QCOMPARE(row->errorText(), QString());
        // Two fields changed, but the counter moves by one, from 1 to 2: they are sent in a single
        // update.
        QCOMPARE(f.remote->updates, 2);
        const QJsonObject stored = f.remote->rows.first();
        QCOMPARE(stored.value("owner_name").toString(), QStringLiteral("Sam Site"));
        QVERIFY(stored.value("tags").toArray().contains(QStringLiteral("health-role:Site Manager")));
        QCOMPARE(stored.value("client_journal").toArray().size(), 1); // the status change's only
    }

    // A linked check has no status menu, but a progress update can still be written on it. The
    // test types one, lets another person's change arrive in between, and saves.
    void progressUpdateIsJournalledEvenOnALinkedCheck() {
        PageFixture f(ProjectStatus::onHold, ProcurementRoute::traditional,
                      {pageCheck("linked", 1, false, {QStringLiteral("health-source-action:elsewhere")})});
        ProjectHealthCheckPage *page = f.open();
        design::DesignRegisterRow *row = nullptr;
        QTRY_VERIFY((row = page->findChild<design::DesignRegisterRow *>()) && row->updateEdit());
        QVERIFY(!row->statusMenu());
        QCOMPARE(row->updateEdit()->placeholderText(), QStringLiteral("Add a meeting update…"));
        // The field cuts what is put in to 500 characters, so 600 become 500, also when the text
        // is set by code.
        row->updateEdit()->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(row->updateEdit()->toPlainText().size(), 500);
        row->updateEdit()->setPlainText(QStringLiteral("Drawings chased with the architect"));
        // What is typed stays through a reload that brings another person's change.
        f.remote->otherSave(f.remote->rows.first().value("id").toString(), QJsonObject{{"owner_name", "Other"}});
        f.container.invalidate(action_log::projectMeetingActionsProvider(pageProjectId));
        QTRY_COMPARE(row->record().owner, QStringLiteral("Other"));
        // The same row object is kept across the reload; a rebuilt one would have lost the typed
        // text.
        QCOMPARE(page->findChild<design::DesignRegisterRow *>(), row);
        QCOMPARE(row->updateEdit()->toPlainText(), QStringLiteral("Drawings chased with the architect"));
        QVERIFY(row->saveButton()->isVisible());
        // The row was reloaded after the other person's save, so this goes out under the current
        // revision and counts as the first update.
        row->saveButton()->click();
        QTRY_COMPARE(f.remote->updates, 1);
        const QJsonArray journal = f.remote->rows.first().value("client_journal").toArray();
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal.first().toObject().value("comment").toString(),
                 QStringLiteral("Drawings chased with the architect"));
        // An update alone leaves the status as it was.
        QCOMPARE(f.remote->rows.first().value("status").toString(), QStringLiteral("Open"));
        // Read again, the row holds the saved update and has nothing new to save.
        QTRY_COMPARE(row->record().currentUpdate, QStringLiteral("Drawings chased with the architect"));
        QTRY_VERIFY(!row->updateDirty());
        QVERIFY(!row->saveButton()->isVisible());
    }

    void applyingATemplateHandsOverTheChosenItems_data() {
        QTest::addColumn<bool>("hostFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("added") << false << "Company template applied. These items belong to this project.";
        QTest::newRow("host failed") << true
                                     << "Some items could not be added. Check your connection/access and retry; "
                                        "existing items will be kept.";
    }
    // The items ticked in the dialog go to the host's handler, and the outcome of its task decides
    // which message is shown. The same items are expected in both runs, because the handler
    // records them before it answers.
    void applyingATemplateHandsOverTheChosenItems() {
        QFETCH(bool, hostFails);
        PageFixture f(ProjectStatus::planned, ProcurementRoute::traditional, {});
        // The third entry is an empty object: it is kept as an item, and its label falls back to
        // "Question".
        f.companyTemplate = CompanyChecklistTemplate::fromRow(
            {{"entries", QJsonArray{QJsonObject{{"title", "One"}}, QJsonObject{{"title", "Two"}}, QJsonObject{}}},
             {"version", 3}});
        // Shared with the handler, which the strip keeps. The strip belongs to the fixture's
        // window and so outlives this function's later locals.
        auto handed = std::make_shared<QStringList>();
        CompanyChecklistTemplates::Options options;
        options.workspaceId = QStringLiteral("w1");
        options.sheetKey = QStringLiteral("tender:bid-no-bid");
        options.onApply = [handed, hostFails](QList<QJsonObject> entries) {
            for (const QJsonObject &entry : entries) {
                handed->append(health::checklist_templates::entryLabel(entry));
            }
            return stripHostAnswer(hostFails);
        };
        auto *strip = new CompanyChecklistTemplates(options);
        f.window.layout()->addWidget(strip);
        f.window.show();
        PellorinButton *apply = buttonNamed(strip, "applyCompanyTemplate");
        // The button is disabled until the template has been read, so this also waits for the
        // load.
        QTRY_VERIFY(apply->isEnabled());
        apply->click();
        DialogFrame *dialog = nullptr;
        QTRY_VERIFY((dialog = strip->findChild<DialogFrame *>()));
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(2)->text(), QStringLiteral("Question"));
        boxes.at(0)->click(); // unticked and ticked again: handed over last
        boxes.at(0)->click();
        buttonWithText(dialog, "Add selected")->click();
        QTRY_VERIFY(TransientMessage::current(strip));
        QTEST(TransientMessage::current(strip)->text(), "message");
        // The order is that of ticking: from One, Two, Question, unticking One leaves Two,
        // Question, and ticking it again puts it at the end.
        QCOMPARE(*handed, (QStringList{"Two", "Question", "One"}));
        // The strip has to become usable again after a failure as well, or the retry the message
        // suggests would not be possible.
        QTRY_VERIFY(!strip->busy());
    }

    // What is sent must be the strip's own two entries together with the version of the loaded
    // template. The loaded one has no entries, so the count of 2 cannot come from it.
    void savingReplacesTheVersionThatWasRead() {
        PageFixture f(ProjectStatus::planned, ProcurementRoute::traditional, {});
        f.companyTemplate = CompanyChecklistTemplate::fromRow({{"entries", QJsonArray{}}, {"version", 3}});
        auto backend = std::make_shared<FakeAccountsBackend>();
        // Answers each call with 4, the version that follows the loaded 3, so the save counts as
        // done.
        backend->answer = [](const BackendCall &) { return QJsonValue(4); };
        // Replaced before the strip is created, so that its save reaches the fake backend.
        f.container.overrideProvider(
            checklistTemplatesRepositoryProvider,
            state::Provider<std::shared_ptr<ChecklistTemplatesRepository>>(
                [backend](state::Ref &) { return std::make_shared<ChecklistTemplatesRepository>(backend); }));
        CompanyChecklistTemplates::Options options;
        options.workspaceId = QStringLiteral("w1");
        options.sheetKey = QStringLiteral("health-check:traditional");
        auto *strip = new CompanyChecklistTemplates(options);
        // These entries are what will be saved; without any, the save button would stay disabled.
        strip->setEntries({QJsonObject{{"title", "A"}}, QJsonObject{{"title", "B"}}});
        f.window.layout()->addWidget(strip);
        f.window.show();
        PellorinButton *save = buttonNamed(strip, "saveCompanyTemplate");
        QTRY_VERIFY(save->isVisible() && save->isEnabled());
        save->click();
        DialogFrame *dialog = nullptr;
        QTRY_VERIFY((dialog = strip->findChild<DialogFrame *>()));
        // A template exists, if an empty one, so the strip asks before replacing it.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Replace company standard?"));
        buttonWithText(dialog, "Replace template")->click();
        QTRY_VERIFY(TransientMessage::current(strip));
        QCOMPARE(TransientMessage::current(strip)->text(),
                 QStringLiteral("Company template saved. Other projects can apply their own copy."));
        const BackendCall *call = backend->last("rpc replace_company_checklist_template");
        QVERIFY(call);
        // The version that was read, not the 4 that is answered, is what lets the backend notice a
        // change made in between.
        QCOMPARE(call->values.value("p_expected_version").toInt(), 3);
        QCOMPARE(call->values.value("p_entries").toArray().size(), 2);
    }

    // Three ways an area opens: "cvr" goes to its own path, an area the page does not know goes to
    // the project's actions, and "design" opens in a dialog over the page without navigating.
    void areasOpenTheirScreens() {
        ProjectActionItem onDesign = pageCheck("design", 1);
        onDesign.tags = replaceHealthTags(onDesign.tags, {{"area", "design"}});
        ProjectActionItem onCvr = pageCheck("cvr", 1);
        onCvr.tags = replaceHealthTags(onCvr.tags, {{"area", "cvr"}});
        ProjectActionItem unknown = pageCheck("odd", 1);
        unknown.tags = replaceHealthTags(unknown.tags, {{"area", "elsewhere"}});
        PageFixture f(ProjectStatus::onHold, ProcurementRoute::traditional, {onDesign, onCvr, unknown});
        FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        QStringList designPagesFor;
        // The factory notes the project id it is asked for and returns a plain label, so the test
        // does not depend on the design screen's own data.
        registerAppPage("DesignWorkspacePage", [&designPagesFor](const AppPageRequest &request) -> QWidget * {
            designPagesFor.append(request.args.value("id").toString());
            return new QLabel("Design register");
        });
        ProjectHealthCheckPage *page = f.open();
        QTRY_VERIFY(buttonWithText(page, "Open cvr") && buttonWithText(page, "Open elsewhere"));
        buttonWithText(page, "Open cvr")->click();
        buttonWithText(page, "Open elsewhere")->click();
        QCOMPARE(navigation.log,
                 (QStringList{"go /projects/" + pageProjectId + "/cvr", "go /projects/" + pageProjectId + "/actions"}));

        // The dialog's label comes from the factory above, and the navigation log still has its
        // two entries afterwards, so the page was not left.
        buttonWithText(page, "Open design")->click();
        QDialog *over = nullptr;
        QTRY_VERIFY((over = page->findChild<QDialog *>()));
        QCOMPARE(designPagesFor, QStringList{pageProjectId});
        QVERIFY(over->findChild<QLabel *>());
        over->reject();
        QCOMPARE(navigation.log.size(), 2);
        // The factory refers to a local list and the navigation is a local object, so both are
        // taken out of the global places before this function ends; a later use would reach
        // destroyed objects.
        unregisterAppPage("DesignWorkspacePage");
        AppNavigation::setCurrent(nullptr);
    }

    // Visibility and enabling are separate: the save button is shown by right but enabled by
    // having entries, which is why the member without the right has it enabled yet hidden.
    // Applying needs a loaded template, and without a company nothing is offered even when there
    // is a template and entries.
    void templateStripFollowsRightAndLoad_data() {
        QTest::addColumn<bool>("withWorkspace");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("withEntries");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("saveShown");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("applyEnabled");
        QTest::newRow("no company") << false << true << true << true << false << false << false << false;
        QTest::newRow("member without the right") << true << false << true << true << true << false << true << true;
        QTest::newRow("nothing saved yet") << true << true << false << true << true << true << true << false;
        QTest::newRow("empty sheet cannot be saved") << true << true << true << false << true << true << false << true;
    }
    void templateStripFollowsRightAndLoad() {
        QFETCH(bool, withWorkspace);
        QFETCH(bool, canManage);
        QFETCH(bool, withTemplate);
        QFETCH(bool, withEntries);
        QFETCH(bool, saveShown);
        QFETCH(bool, applyEnabled);
        PageFixture f(ProjectStatus::planned, ProcurementRoute::traditional, {});
        f.canManageTemplates = canManage;
        if (withTemplate) {
            f.companyTemplate = CompanyChecklistTemplate::fromRow(
                {{"entries", QJsonArray{QJsonObject{{"title", "Q"}}}}, {"version", 1}});
        }
        CompanyChecklistTemplates::Options options;
        if (withWorkspace) {
            options.workspaceId = QStringLiteral("w1");
        }
        options.sheetKey = QStringLiteral("tender:bid-no-bid");
        auto *strip = new CompanyChecklistTemplates(options);
        if (withEntries) {
            strip->setEntries({QJsonObject{{"title", "Mine"}}});
        }
        f.window.layout()->addWidget(strip);
        f.window.show();
        // The template and the right come from separate providers, so each is waited for. Once
        // both have settled, the two checks below can be made at once; QTEST reads their expected
        // values from the data row, so they are not fetched above.
        QTRY_COMPARE(buttonNamed(strip, "applyCompanyTemplate")->isEnabled(), applyEnabled);
        QTRY_COMPARE(buttonNamed(strip, "saveCompanyTemplate")->isVisibleTo(&f.window), saveShown);
        QTEST(strip->isVisibleTo(&f.window), "shown");
        QTEST(buttonNamed(strip, "saveCompanyTemplate")->isEnabled(), "saveEnabled");
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestHealthCheckPage)
#include "test_health_check_page.moc"
