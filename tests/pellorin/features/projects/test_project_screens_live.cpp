// The project screens against the test backend, as a user goes through them: the form creates a
// project with its contract settings, edits it, the status sheet moves it on hold, and the verbal
// sign-off completes it and shows in the history.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "core/session/auth_state.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/projects/presentation/project_status_sheet.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "live_backend.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::testing;

namespace {

// The single test is one long walk: the project id read after the create step is used by the steps
// after it, so they cannot be reordered or run alone. The account is made anew for the run, which
// is why the workspace can be expected to hold exactly one project.
class ProjectScreensLiveTest : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString email;
    QString workspaceId;
    QTemporaryDir dir;
    // Members are destroyed in reverse order, window, container, client. The container hands out a
    // bare pointer to this client and the window is attached to the container, so each must
    // outlive the one declared below it.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;

    // Reads the table directly over HTTP, past the app's repositories and caches, so the checks
    // see what was really stored. A project that is not found gives an empty object, and the
    // comparison then fails on an empty string.
    QJsonObject projectRow(const QString &id) {
        const QJsonArray rows =
            b.get("/rest/v1/projects?select=project_name,status,client_name&id=eq." + id, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // Types into one of the form's fields as a user does.
    void typeInto(ProjectFormSheet *form, const QString &field, const QString &text) {
        QLineEdit *edit = form->field(field);
        QVERIFY(edit);
        edit->setFocus();
        // Typing replaces the selection. Without this the edit step would add the new name to the
        // "Live Harbour" already in the field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        email = uniqueEmail("screens.admin");
        QByteArray token;
        QString userId;
        // The account has to exist before its workspace can be looked up and before a client is
        // opened for the same address. The full name given here comes back in the sign-off history
        // as "Recorded by Sam Site".
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Sam Site"}, {"business_name", "Live Screens"}});
        workspaceId = b.workspaceOf(token);
        client = liveClient(email);
        container = std::make_unique<testing::AppContainer>();
        // The provider's lambda captures the bare pointer, so the container uses the client
        // without owning it.
        backend::BackendClient *raw = client.get();
        container->overrideProvider(backendClientProvider,
                                    state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        window = std::make_unique<QWidget>();
        // The status sheet and the history panel are given only a parent widget, so they reach the
        // test client through the container attached to this window.
        state::attachProviderContainer(window.get(), container.get());
        window->resize(1280, 900);
        window->show();
    }
    // The window goes before the container it is attached to. The client is left to the member
    // destructors, which run later, so it is still there while the container shuts down.
    void cleanupTestCase() {
        window.reset();
        container.reset();
        pellorin::detail::resetAppPlatform({});
    }

    void createEditPutOnHoldAndCompleteWithAVerbalSignoff() {
        // Create.
        ProjectFormOptions create;
        create.workspaceId = workspaceId;
        auto services = ProjectFormSheet::Services::fromContainer(*container, window.get());
        // Stands in for the date picker, which would otherwise wait for a user. Two weeks ahead
        // puts the start in the future, and the stored status "Planned" depends on that.
        services.pickDate = [](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return QDate::currentDate().addDays(14);
        };
        auto *form = new ProjectFormSheet(create, services, window.get());
        QSignalSpy created(form, &QDialog::accepted);
        form->open();
        // The form is still loading a default after it opens, so typing waits until its state
        // reports that this is done.
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().procurementDefaultLoading, 15000);
        typeInto(form, "Project Name", "Live Harbour");
        typeInto(form, "Client Company / Name", "Acme Homes");
        typeInto(form, "Inclement weather rainfall threshold", "5 mm");
        form->pickStart();
        QTRY_VERIFY(form->state().startDate);
        form->saveButton()->click();
        // Waiting for either outcome ends the wait as soon as the form shows an error; the next
        // line then prints that error instead of a bare time-out.
        QTRY_VERIFY_WITH_TIMEOUT(created.count() == 1 || !form->messageText().isEmpty(), 20000);
        QVERIFY2(created.count() == 1, qPrintable(form->messageText()));
        const QJsonArray rows =
            b.get("/rest/v1/projects?select=id,status&workspace_id=eq." + workspaceId, b.serviceKey).rows();
        QCOMPARE(rows.size(), 1);
        const QString id = rows.first()["id"].toString();
        QCOMPARE(rows.first()["status"].toString(), QStringLiteral("Planned")); // starts in two weeks
        const QJsonArray settings =
            b.get("/rest/v1/project_contract_settings?select=settings_json&project_id=eq." + id, b.serviceKey).rows();
        QCOMPARE(settings.size(), 1);
        // The field was given "5 mm", and what is stored is the number 5 without its unit.
        QCOMPARE(settings.first()["settings_json"]["inclementWeatherRainfallThresholdMm"].toDouble(), 5.0);
        delete form;

        // Edit.
        const auto repository = container->read(projectsRepositoryProvider);
        ProjectFormOptions edit;
        edit.project = async::waitForTask(repository->getProject(id));
        form = new ProjectFormSheet(edit, ProjectFormSheet::Services::fromContainer(*container, window.get()),
                                    window.get());
        QSignalSpy edited(form, &QDialog::accepted);
        form->open();
        // The contract settings arrive after the form has opened, hence the retrying comparison.
        // The stored 5.0 is shown as "5", with no unit and no decimals.
        QTRY_COMPARE(form->field("Inclement weather rainfall threshold")->text(), QStringLiteral("5"));
        typeInto(form, "Project Name", "Live Harbour Phase 2");
        form->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(edited.count() == 1 || !form->messageText().isEmpty(), 20000);
        QVERIFY2(edited.count() == 1, qPrintable(form->messageText()));
        QCOMPARE(projectRow(id)["project_name"].toString(), QStringLiteral("Live Harbour Phase 2"));
        // The client's name was not touched in this step, so this shows that saving one changed
        // field does not blank the others.
        QCOMPARE(projectRow(id)["client_name"].toString(), QStringLiteral("Acme Homes"));
        delete form;

        // Change the status.
        auto *sheet = new ProjectStatusSheet(ProjectStatus::planned, id, window.get());
        // The sheet is told the current status by its caller. The spy is connected before the
        // sheet opens, so an early acceptance cannot be missed.
        QSignalSpy moved(sheet, &QDialog::accepted);
        sheet->open();
        sheet->statusButton(ProjectStatus::onHold)->click();
        QTRY_VERIFY_WITH_TIMEOUT(moved.count() == 1 || !sheet->errorText().isEmpty(), 15000);
        QVERIFY2(moved.count() == 1, qPrintable(sheet->errorText()));
        QCOMPARE(projectRow(id)["status"].toString(), QStringLiteral("On-Hold"));
        delete sheet;

        // Complete on a verbal sign-off.
        sheet = new ProjectStatusSheet(ProjectStatus::onHold, id, window.get());
        QSignalSpy completed(sheet, &QDialog::accepted);
        sheet->open();
        sheet->verbalButton()->click();
        QPointer<VerbalCompletionDialog> dialog; // it goes once the project is completed
        // The assignment inside the condition is deliberate: the search is repeated until the
        // dialog turns up as a child of the sheet.
        QTRY_VERIFY((dialog = sheet->findChild<VerbalCompletionDialog *>()));
        dialog->nameField()->setText("  Ann Client ");
        dialog->commentField()->setPlainText("All outstanding snags accepted on site.");
        dialog->confirmBox()->setChecked(true);
        dialog->saveButton()->click();
        // The dialog may already be gone when the project has been completed, so the pointer is
        // checked before its error text is read, here and in the message below.
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() == 1 || (dialog && !dialog->errorText().isEmpty()), 15000);
        QVERIFY2(completed.count() == 1, qPrintable(dialog ? dialog->errorText() : QString()));
        QCOMPARE(projectRow(id)["status"].toString(), QStringLiteral("Completed"));
        delete sheet;

        ProjectCompletionSignoffHistory history(id, window.get());
        QTRY_COMPARE_WITH_TIMEOUT(history.shownBlocks().size(), 1, 15000);
        // The time of recording depends on when the test runs, so only the text before and after
        // it is compared. The name was typed with blanks around it and is shown without them.
        QVERIFY2(history.shownBlocks().first().startsWith("Ann Client · "), qPrintable(history.shownBlocks().first()));
        QVERIFY(
            history.shownBlocks().first().endsWith("\nAll outstanding snags accepted on site.\nRecorded by Sam Site"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(ProjectScreensLiveTest)
#include "test_project_screens_live.moc"
