// The programme defaults dialog driven by its controls, over the real controller and storage with a
// fake backend.

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "fake_defaults_remote.h"
#include "core/session/current_member.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/planner/presentation/programme_defaults_dialog.h"
#include "core/session/active_workspace.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;
using pellorin::testing::FakeDefaultsRemote;

namespace {

// Must end in the id of the workspace that init() supplies, w1. The tests seed this key and read
// it back directly, so a mismatch would leave the provider with nothing to load and init() would
// fail on its last line.
const QString dialogKeyW1 = "pellorin.programmeTitleDefaults.v1.w1";
// Who the signed-in member is. The member provider override reads it when it is evaluated, so a
// test changes the role by assigning here. init() puts the administrator back before the next
// test.
std::optional<WorkspaceMember> g_dialogMember;

WorkspaceMember dialogMemberWithRole(CompanyRole role) {
    WorkspaceMember m;
    m.id = "member-1";
    m.workspaceId = "w1";
    m.userId = "user-1";
    m.companyRole = role;
    return m;
}

// Reads the local copy past the storage class, so a test sees what was really written. A missing
// setting gives nullopt. Text that is not a JSON object is parsed as an empty object, not as
// nullopt.
std::optional<ProgrammeTitleDefaults> storedDefaults() {
    const auto text = readAppSetting(dialogKeyW1);
    if (!text) {
        return std::nullopt;
    }
    return ProgrammeTitleDefaults::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
}

} // namespace

// open() starts the dialog and leaves its task in shown, the test then works the controls, and
// result() waits for the task's answer. A test that leaves the dialog up does not call result(),
// and cleanup() ends the task for it.
class TestProgrammeDefaultsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the storage under test, so a test can set refusals before a save and look at the
    // recorded writes afterwards.
    std::shared_ptr<FakeDefaultsRemote> remote;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> host;
    ProgrammeTitleDefaults stored;
    // Engaged from open() until result(). cleanup() uses it to tell whether a dialog is still
    // waiting for an answer.
    std::optional<QCoro::Task<std::optional<ProgrammeTitleDefaults>>> shown;

    ProgrammeTitleDefaults current() { return container->read(programmeTitleDefaultsProvider); }

    // Opens the dialog the way a screen does; the editor, once it shows (null for the information box).
    ProgrammeDefaultsDialog *open() {
        // The task is kept instead of awaited, because it ends when the dialog closes and the
        // controls have to be worked before that.
        shown.emplace(showProgrammeDefaultsDialog(host.get()));
        // Waits for a QDialog of whatever kind, since the information box counts as well. Null
        // therefore means either that nothing appeared within two seconds or that the box
        // appeared, and a caller expecting null has to look for the box itself.
        if (!QTest::qWaitFor([this] { return host->findChild<QDialog *>() != nullptr; }, 2000)) {
            return nullptr;
        }
        return host->findChild<ProgrammeDefaultsDialog *>();
    }
    std::optional<ProgrammeTitleDefaults> result() {
        // Moved out and cleared before the wait, so that cleanup() does not wait for the same task
        // a second time.
        auto task = std::move(*shown);
        shown.reset();
        return async::waitForTask(std::move(task));
    }

private Q_SLOTS:
    void init() {
        // A settings directory for each test and data row, such as one ending in
        // "-project_manager" for the row "project manager". What one row saves is not found by the
        // next.
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                          QString(QTest::currentDataTag()).replace(' ', '_')));
        remote = std::make_shared<FakeDefaultsRemote>();
        g_dialogMember = dialogMemberWithRole(CompanyRole::companyAdmin);
        // What the settings page stored: a logo, and values this dialog does not edit.
        stored = ProgrammeTitleDefaults::builtIn();
        stored.companyName = "Acme Build";
        stored.revisionReference = "Rev C";
        stored.accentColour = 0xFF112233;
        // Chosen because the page size list does not offer it. The tests use it to see that an
        // unknown size is shown and survives a save.
        stored.pageSize = "B2";
        stored.companyLogoBase64 = "UE5HIGRhdGE=";
        stored.quantitySurveyorSignatureBase64 = "U0lH";
        // Has to be finished before the provider is first read, because that read starts the load
        // which the end of init() waits for.
        async::waitForTask(writeAppSetting(
            dialogKeyW1, QString::fromUtf8(QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact))));

        container = std::make_unique<testing::AppContainer>();
        auto storage = ProgrammeDefaultsStorage::create(remote);
        container->overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        container->overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                co_return Workspace{"w1", "Acme", {}, {}};
            }));
        container->overrideProvider(currentWorkspaceMemberProvider,
                                    state::FutureProvider<std::optional<WorkspaceMember>>(
                                        [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                            // as_const makes co_return copy the global and leave
                                            // it intact for the next evaluation.
                                            co_return std::as_const(g_dialogMember);
                                        },
                                        state::Lifetime::AutoDispose));
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        // The dialog is given nothing but the host widget, so the container has to be attached to
        // it before open() is called.
        state::attachProviderContainer(host.get(), container.get());
        host->show();
        // The first read gives the built-in defaults and starts the load. Waiting here keeps a
        // test from opening the dialog on values that are about to be replaced.
        QTRY_COMPARE(current(), stored);
    }
    void cleanup() {
        // Reached with a dialog still up when a test fails half way, and in the refused save,
        // which expects it to stay. Rejecting the dialogs lets the task finish, and without that
        // result() would have nothing to wait for.
        if (shown) {
            for (auto *dialog : host->findChildren<QDialog *>()) {
                dialog->reject();
            }
            result();
        }
        // The host holds a plain pointer to the container, so it goes first.
        host.reset();
        container.reset();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void membersWhoAreNotAdministratorsSeeAnExplanation_data() {
        QTest::addColumn<bool>("hasMember");
        QTest::newRow("project manager") << true;
        QTest::newRow("no membership") << false;
    }
    void membersWhoAreNotAdministratorsSeeAnExplanation() {
        QFETCH(bool, hasMember);
        // The two ways of not being an administrator: a member with the plain user role, here with
        // project manager access as well, and no membership at all.
        g_dialogMember = hasMember ? std::optional(dialogMemberWithRole(CompanyRole::user)) : std::nullopt;
        if (hasMember) {
            g_dialogMember->accessRole = AccessRole::projectManager;
        }
        // Null alone could also mean that no dialog appeared, so the lines below look for the
        // information box by its object name.
        QCOMPARE(open(), nullptr);
        QVERIFY(!host->findChild<ProgrammeDefaultsDialog *>());
        auto *info = host->findChild<DialogFrame *>("companyDefaultsInfo");
        QVERIFY(info);
        QCOMPARE(info->windowTitle(), QString("Company defaults"));
        QCOMPARE(info->findChild<QLabel *>("dialogText")->text(),
                 QString("Your company administrator manages the company logo and report "
                         "defaults. They are applied automatically for every team member."));
        const auto buttons = info->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QString("OK"));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // OK gives the same empty result as a cancelled editor, so the caller has nothing to
        // apply.
        QCOMPARE(result(), std::nullopt);
        QVERIFY(remote->writes.isEmpty());
    }

    void editorShowsTheCurrentDefaults() {
        auto *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Programme defaults"));
        QCOMPARE(dialog->companyNameField()->text(), QString("Acme Build"));
        // The title field edits the subtitle value. init() does not set it, so this is the
        // built-in text, as are the contact and the orientation below.
        QCOMPARE(dialog->titleField()->text(), QString("Programme of Works"));
        QCOMPARE(dialog->firstContactField()->text(), QString("Project Manager"));
        QCOMPARE(dialog->orientationBox()->currentText(), QString("Landscape"));
        // A page size the list does not offer shows as stored, with none of the offered sizes chosen.
        QCOMPARE(dialog->pageSizeBox()->currentIndex(), -1);
        QCOMPARE(dialog->pageSizeBox()->placeholderText(), QString("B2"));
        QVERIFY(dialog->focusSwitch()->isChecked() && dialog->tradeKeySwitch()->isChecked());
        QVERIFY(dialog->saveButton()->isEnabled() && dialog->cancelButton()->isEnabled());
    }

    void savesWhatWasEntered_data() {
        QTest::addColumn<int>("pageSizeChoice"); // -1: left alone
        QTest::addColumn<QString>("expectedPageSize");
        QTest::newRow("unoffered page size kept") << -1 << "B2";
        QTest::newRow("another page size chosen") << 0 << "A4";
    }
    void savesWhatWasEntered() {
        QFETCH(int, pageSizeChoice);
        QFETCH(QString, expectedPageSize);
        auto *dialog = open();
        QVERIFY(dialog);
        // Each edit tests a rule of its own. An emptied title and a company name of blanks go back
        // to the built-in texts, and the note loses its outer spaces.
        dialog->titleField()->clear();
        dialog->companyNameField()->setText("   ");
        dialog->noteField()->setText("  Week 12 position ");
        // Typed keys are added to the text already there, so the built-in "Site Manager" becomes
        // "Site Manager Lead".
        QTest::keyClicks(dialog->secondContactField(), " Lead");
        if (pageSizeChoice >= 0) {
            dialog->pageSizeBox()->setCurrentIndex(pageSizeChoice);
        }
        dialog->orientationBox()->setCurrentIndex(1);
        // The switch starts checked, so one click turns it off.
        dialog->focusSwitch()->click();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        const auto saved = result();
        QVERIFY(saved);

        // Starts from the stored values, so the comparison also fails if the save drops what the
        // dialog does not edit: the logo, signature, accent colour and revision reference.
        ProgrammeTitleDefaults expected = stored;
        expected.companyName = "Pellorin";
        expected.subtitle = "Programme of Works";
        expected.defaultPageNote = "Week 12 position";
        expected.siteManagerTitle = "Site Manager Lead";
        expected.pageSize = expectedPageSize;
        expected.orientation = "Portrait";
        expected.showProgrammeFocus = false;
        // The same document has to arrive in four places: the dialog's result, the provider, the
        // local copy and the backend row.
        QCOMPARE(*saved, expected);
        QCOMPARE(current(), expected);
        QCOMPARE(storedDefaults(), std::optional(expected));
        // One write, because the backend accepts the first row and no second table needs trying.
        QCOMPARE(remote->writes.size(), 1);
        QCOMPARE(ProgrammeTitleDefaults::fromJson(remote->writes.first().row["settings"].toObject()), expected);
        // The dialog widget may outlive the end of its task for a moment, so its removal is waited
        // for.
        QTRY_VERIFY(!host->findChild<QDialog *>());
    }

    void cancelStoresNothing() {
        auto *dialog = open();
        QVERIFY(dialog);
        // Real changes are made first, so that a cancel which let them through would show in the
        // checks below.
        dialog->tradeKeySwitch()->click();
        dialog->companyNameField()->setText("Changed");
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(result(), std::nullopt);
        QCOMPARE(current(), stored);
        QCOMPARE(storedDefaults(), std::optional(stored));
        QVERIFY(remote->writes.isEmpty());
    }

    void refusedSaveKeepsTheDialogOpen() {
        auto *dialog = open();
        QVERIFY(dialog);
        // Set after open(), so the editor has already been shown to an administrator and the
        // refusal has to come from the save itself.
        g_dialogMember = dialogMemberWithRole(CompanyRole::manager); // the role was taken away meanwhile
        dialog->companyNameField()->setText("Changed");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->companyNameField()->text(), QString("Changed"));
        // The message belongs to the dialog here because the dialog stays open. After a backend
        // failure it is looked for on the host, since the dialog has closed by then.
        auto *message = TransientMessage::current(dialog);
        QVERIFY(message);
        QCOMPARE(message->text(),
                 QString("Only a company administrator can change company branding and report defaults."));
        QCOMPARE(current(), stored);
        QCOMPARE(storedDefaults(), std::optional(stored));
        QVERIFY(remote->writes.isEmpty());
    }

    void backendFailureClosesAndTellsTheScreen() {
        // Both tables have to refuse. With one refusal the save would still succeed through the
        // other table.
        remote->refusedWrites["workspace_branding"] = "permission denied for table workspace_branding";
        remote->refusedWrites["app_settings"] = "permission denied for table app_settings";
        auto *dialog = open();
        QVERIFY(dialog);
        dialog->companyNameField()->setText("Acme Build Ltd");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The dialog returns the values although the backend took neither row, because the local
        // copy was written and stays in force.
        const auto saved = result();
        QVERIFY(saved);
        QCOMPARE(saved->companyName, QString("Acme Build Ltd"));
        QCOMPARE(storedDefaults(), saved);
        auto *message = TransientMessage::current(host.get());
        QVERIFY(message);
        // Of the two refusals, the one from the first table tried is the one shown.
        QVERIFY2(message->text().contains("permission denied for table workspace_branding"),
                 qPrintable(message->text()));
    }
};

PELLORIN_TEST_MAIN(TestProgrammeDefaultsDialog)
#include "test_programme_defaults_dialog.moc"
