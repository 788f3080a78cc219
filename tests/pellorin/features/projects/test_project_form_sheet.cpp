// The project form on screen: how a new or existing project opens, the handover from a duration, the
// LOI and PO flow, what a save refuses, what it sends for a new or edited project, what it says when
// the backend refuses, and the pipeline save from the site app.

#include "features/projects/presentation/project_form_controls.h"
#include "features/projects/presentation/project_form_sheet.h"

#include "backend/errors.h"
#include "core/platform/app_settings.h"
#include "model/projects/data/projects_repository.h"
#include "features/projects/presentation/project_form_controls.h"

#include "event_turns.h"
#include "fake_accounts_backend.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QToolButton>

#include "features/projects/presentation/procurement_route_fields.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::testing;

namespace {

// A running project whose 24-month period the form shows as a custom one, because the picker opens
// on "Custom period" with 24 in the field beside it. No procurement route or order detail is set
// here, so tests that depend on those build their own project or go by what the form shows.
Project editedProject() {
    Project project;
    project.id = "p9";
    project.workspaceId = "w1";
    project.projectName = "Quay Offices";
    project.status = ProjectStatus::active;
    project.defectsLiabilityMonths = 24;
    project.defectsStartDate = QDate(2026, 1, 10);
    project.projectStartDate = QDate(2025, 6, 2);
    project.contractValue = 480000;
    return project;
}

// Plays the part of the inserted row coming back from the backend: the payload as sent plus an id.
// The id "new-1" is what the form must then use as the key when it saves the contract settings.
QJsonObject projectRowFrom(const QJsonObject &payload) {
    QJsonObject row = payload;
    row.insert("id", "new-1");
    return row;
}

// One form with every outside service standing in: dates and values the user "picks" are queued,
// the backend records what is sent, and the preconstruction calls are logged.
struct FormFixture {
    // Members are destroyed in reverse order, so the queues and logs below go before the backend,
    // the host and this directory. The service lambdas reach all of them through the fixture
    // pointer.
    QTemporaryDir dir;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    QWidget host;
    // Each entry answers one date request, in the order the pickers are opened. An entry of
    // nullopt, like an empty queue, stands for a cancelled picker.
    QList<std::optional<QDate>> datesToPick;
    // Works like datesToPick for the LOI and PO amounts: one entry is used up for each request,
    // and an empty queue means the user cancelled.
    QList<std::optional<double>> valuesToEnter;
    // One line for each date or value request, written before the answer is given, so a cancelled
    // request is logged too.
    QStringList asked;
    // Read afresh on each currentMember call, so a test can change or reset it after the form has
    // opened and still affect the next save.
    std::optional<WorkspaceMember> member;
    QList<QPair<QString, ProjectContractSettings>> savedSettings;
    QStringList announced;
    // Pipeline calls in the order they were made. Tests compare the whole list, so both the
    // wording and the sequence matter.
    QStringList pipelineLog;
    // The number of receiveTender calls still to be refused. It counts down with each refusal, so
    // a value of 1 fails the first save and lets the retry through.
    int failTenderTimes = 0;
    // Must be set before the form opens, since companyMode looks at it when it is called.
    bool defaultNeverArrives = false;
    bool noEarlierProjects = false;
    // A QPointer becomes null if the form is destroyed elsewhere, which keeps the delete in the
    // destructor harmless in that case.
    QPointer<ProjectFormSheet> form;

    FormFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        WorkspaceMember m;
        m.id = "m1";
        m.workspaceId = "w1";
        m.companyRole = CompanyRole::manager;
        member = m;
        // The default backend accepts everything. Tests that need a refusal replace this whole
        // function, and with it the answers for both inserts and updates.
        backend->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.kind == "insert" && call.target == "projects") {
                return projectRowFrom(call.values);
            }
            // A project update the access rules let through answers the row it changed.
            if (call.kind == "update" && call.target == "projects") {
                // The first filter of the update is taken as the row id. QList::value gives a
                // default entry when there are no filters, so the lookup cannot run past the end.
                return QJsonObject{{"id", call.query.filters.value(0).value}};
            }
            return QJsonValue();
        };
        host.resize(1280, 900);
    }
    ~FormFixture() {
        // The form is a child of host and would be deleted with it, but only after the queues and
        // logs declared later were already gone. Deleting it first means its services can still
        // reach the whole fixture while it closes down.
        delete form;
        pellorin::detail::resetAppPlatform({});
    }

    // Builds the services the form is given. Most of the lambdas capture the fixture itself, so
    // the result must not be used after the fixture has gone.
    ProjectFormSheet::Services services() {
        ProjectFormSheet::Services s;
        s.sources.activeWorkspaceId = []() -> QCoro::Task<std::optional<QString>> { co_return QString("w1"); };
        s.sources.loadedProjects = [] { return QList<Project>(); };
        s.sources.firstVisibleProjectWorkspaceId = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        s.sources.companyMode = [this](QString) -> QCoro::Task<CompanyProcurementMode> {
            if (defaultNeverArrives) {
                // An hour is far longer than a QTRY check waits, so for the test the company
                // default simply stays pending.
                co_await QCoro::sleepFor(std::chrono::hours(1));
            }
            co_return CompanyProcurementMode::traditional;
        };
        s.sources.projects = [this]() -> QCoro::Task<QList<Project>> {
            if (noEarlierProjects) {
                co_return QList<Project>();
            }
            // The one previous client. The suggestion tests and the automatic filling of the
            // contact details depend on this exact name, contact and phone.
            Project earlier;
            earlier.id = "p1";
            earlier.projectName = "Earlier";
            earlier.clientName = "Acme Homes";
            earlier.clientContactName = "Jo Smith";
            earlier.clientPhone = "0161 000";
            co_return QList<Project>{earlier};
        };
        // Gives the same settings for any project id. Sector gives the background section some
        // text, and 18.5 differs from the form's default of 23, so a test can tell stored values
        // from defaults.
        s.sources.contractSettings = [](QString) -> QCoro::Task<ProjectContractSettings> {
            ProjectContractSettings settings;
            settings.projectSetupDetails = {{"Sector", "Health"}};
            settings.windSafetyReviewThresholdMph = 18.5;
            co_return settings;
        };
        s.pickDate = [this](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            // The log holds the initial date and the allowed range, which lets a test check the
            // picker's limits without a real calendar. An invalid initial date is logged as empty
            // text.
            asked << QStringLiteral("date %1 in %2..%3")
                         .arg(initial.toString(Qt::ISODate), first.toString(Qt::ISODate), last.toString(Qt::ISODate));
            co_return datesToPick.isEmpty() ? std::nullopt : datesToPick.takeFirst();
        };
        s.requestValue = [this](QWidget *, bool po, std::optional<double> current,
                                std::optional<double> loi) -> QCoro::Task<std::optional<double>> {
            // QString::number prints six significant digits, so 100000 is logged as "100000" but
            // 1000000 would be logged as "1e+06". Expected log lines for larger amounts must allow
            // for that.
            asked << QStringLiteral("%1 value (now %2, LOI %3)")
                         .arg(po ? QStringLiteral("PO") : QStringLiteral("LOI"),
                              current ? QString::number(*current) : QStringLiteral("none"),
                              loi ? QString::number(*loi) : QStringLiteral("none"));
            co_return valuesToEnter.isEmpty() ? std::nullopt : valuesToEnter.takeFirst();
        };
        s.currentMember = [this]() -> QCoro::Task<std::optional<WorkspaceMember>> {
            const std::optional<WorkspaceMember> copy = member; // g++ 12 would move a member named in co_return
            co_return copy;
        };
        // This is the real repository over the fake backend, so the payloads under test are the
        // ones it builds. The override store finds nothing on reading and drops what is written,
        // so no local details leak into a test.
        s.projects = std::make_shared<ProjectsRepository>(
            backend, DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                         [](const QString &, const QString &) {}});
        s.saveContractSettings = [this](QString id, ProjectContractSettings settings) -> QCoro::Task<> {
            // Keeps the id together with the settings, so tests can check that a new project's
            // settings went to the id the insert returned, not just that some were saved.
            savedSettings << qMakePair(id, settings);
            co_return;
        };
        s.pipeline.createLead = [this](ManualLeadInput lead) -> QCoro::Task<PipelineLead> {
            pipelineLog << "lead " + lead.name + " owned by " + lead.ownerMemberId.value_or("nobody");
            co_return PipelineLead{"lead-1"};
        };
        s.pipeline.receiveTender = [this](LeadTenderInput tender) -> QCoro::Task<PipelineTender> {
            // Logged before the possible refusal below, so pipelineLog counts attempts and not
            // successes. The retry test relies on finding two of these lines.
            pipelineLog << "tender for " + tender.leadId;
            if (failTenderTimes > 0) {
                --failTenderTimes;
                throw AppError("tender refused");
            }
            co_return PipelineTender{"tender-1", std::nullopt};
        };
        s.pipeline.updateTender = [this](QString id, QJsonObject fields) -> QCoro::Task<> {
            // The status and progress are read out of the loose JSON fields. A missing status
            // would log as empty text and a missing progress as 0, which makes an incomplete
            // update show up in the comparison.
            pipelineLog << QStringLiteral("tender %1 %2 %3")
                               .arg(id, fields.value("status").toString())
                               .arg(fields.value("progress").toDouble());
            co_return;
        };
        // Only the lead, the kind of entry and the summary are logged. The times and the other
        // arguments are left out, which keeps the expected lines the same on every run.
        s.pipeline.addJournalEntry = [this](bool contacted, std::optional<QDateTime>, QString leadId, QString summary,
                                            QString, std::optional<QString>,
                                            std::optional<QDateTime>) -> QCoro::Task<> {
            pipelineLog << QStringLiteral("journal %1 %2: %3").arg(leadId, contacted ? "contact" : "update", summary);
            co_return;
        };
        s.announce = [this](QString message) { announced << message; };
        return s;
    }

    // Leaves the queued work undone, so the caller decides when the loaded data arrives. Calling
    // it twice on one fixture replaces the pointer, and the destructor then deletes only the last
    // form directly.
    ProjectFormSheet *open(ProjectFormOptions options = {}) {
        form = new ProjectFormSheet(std::move(options), services(), &host);
        return form;
    }
    ProjectFormSheet *openNew() {
        ProjectFormOptions options;
        options.workspaceId = "w1";
        ProjectFormSheet *sheet = open(options);
        // Lets the company mode and the earlier projects reach the form before a test acts.
        // Without this a save could still be refused for want of the procurement preference.
        runQueuedWork();
        return sheet;
    }

    // Null until a project insert has been sent, so tests wait on it with QTRY_VERIFY before they
    // read its values.
    const BackendCall *insert() const { return backend->last("insert projects"); }
};

// Types key by key, because real key presses emit textEdited while setText does not. Empty text
// presses no keys and leaves the field as it was, so tests that empty a field call clear and emit
// the signal themselves.
void type(ProjectFormSheet *form, const QString &field, const QString &text) {
    QLineEdit *edit = form->field(field);
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // calling test function carries on with its next line.
    QVERIFY2(edit, qPrintable("no field " + field));
    edit->setFocus();
    // Selecting the old text makes the first key replace it. Otherwise typing "25 mph" into a
    // field holding 23 would add to the default.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Qt Test runs each private slot as a test and, where a slot of the same name ending in _data
// exists, once for each of its rows. The form tests build a fixture of their own, so queues and
// logs do not carry over.
class ProjectFormSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newProjectOpensWithItsDefaults() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        QCOMPARE(form->windowTitle(), QStringLiteral("Add Project"));
        QCOMPARE(form->field("Custom defects / retention period")->text(), QStringLiteral("12"));
        // Twelve months is one of the picker's own choices, so the closed text names the period.
        // The existing project with 24 months reads "Custom period" instead.
        QCOMPARE(form->defectsPicker()->closedText(), QStringLiteral("Defects / retention period: 12 months"));
        QCOMPARE(form->field("Inclement weather rainfall threshold")->text(), QStringLiteral("3"));
        QCOMPARE(form->field("Wind safety review threshold")->text(), QStringLiteral("23"));
        QCOMPARE(form->field("Cold-weather review threshold")->text(), QStringLiteral("3"));
        QVERIFY(!form->durationSwitch()->isChecked());
        QVERIFY(form->weeksButton()->isChecked());
        QVERIFY(form->backgroundSection()->isHidden());
        QCOMPARE(form->statusPicker()->closedText(), QStringLiteral("Project status: Pre-start"));
        QCOMPARE(form->orderReceived()->menuTexts(), QStringList({"Awaiting PO", "LOI Received", "PO Received"}));
        // The company's mode gives a new project its route; no defects dates until a basis exists.
        QCOMPARE(form->state().procurementRoute, ProcurementRoute::traditional);
        QVERIFY(!form->state().defectsEndDate);
        // With neither a start nor a handover date there is nothing to count the period from, so
        // the preview says what it is waiting for.
        QCOMPARE(form->retentionPreview()->valueText(), QStringLiteral("Awaiting programme handover"));
    }

    void existingProjectOpensWithItsStoredSettings() {
        FormFixture f;
        ProjectFormOptions options;
        options.project = editedProject();
        ProjectFormSheet *form = f.open(options);
        QCOMPARE(form->windowTitle(), QStringLiteral("Edit Project"));
        // The stored settings arrive after the form has opened. Waiting for the section to appear
        // ensures the checks below read the loaded values, such as 18.5, and not the defaults.
        QTRY_VERIFY(!form->backgroundSection()->isHidden()); // the stored background has text
        QCOMPARE(form->field("Sector")->text(), QStringLiteral("Health"));
        QCOMPARE(form->field("Wind safety review threshold")->text(), QStringLiteral("18.5"));
        QCOMPARE(form->defectsPicker()->closedText(), QStringLiteral("Defects / retention period: Custom period"));
        QVERIFY(!form->customPeriodRow()->isHidden());
        QCOMPARE(form->field("Custom defects / retention period")->text(), QStringLiteral("24"));
        QCOMPARE(form->orderReceived()->closedText(), QStringLiteral("Order received: PO Received"));
    }

    // Start plus duration gives the handover: from 1 March, 2 weeks leads to 15 March and 2 days
    // to 3 March. A duration of zero or nothing leaves the last handover standing, and a handover
    // picked by hand switches the duration off.
    void handoverFollowsTheDuration() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        f.datesToPick = {QDate(2026, 3, 1)};
        form->pickStart();
        QTRY_COMPARE(form->state().startDate, std::optional<QDate>(QDate(2026, 3, 1)));
        form->durationSwitch()->setChecked(true);
        type(form, "Duration", "2");
        QCOMPARE(form->state().proposedHandoverDate, std::optional<QDate>(QDate(2026, 3, 15)));
        // Changing the unit alone must recalculate from the number already typed, with no further
        // edit in the field.
        form->daysButton()->click();
        QCOMPARE(form->state().proposedHandoverDate, std::optional<QDate>(QDate(2026, 3, 3)));
        type(form, "Duration", "0");
        QCOMPARE(form->state().proposedHandoverDate, std::optional<QDate>(QDate(2026, 3, 3)));
        form->field("Duration")->clear();
        // QLineEdit::clear emits textChanged but not textEdited, so the signal for a user edit is
        // sent by hand.
        Q_EMIT form->field("Duration")->textEdited(QString());
        QCOMPARE(form->state().proposedHandoverDate, std::optional<QDate>(QDate(2026, 3, 3)));

        f.datesToPick = {QDate(2026, 5, 1)};
        form->pickHandover();
        // The switch has to go off here, or the 1 May date would sit beside a duration that gives
        // a different handover.
        QTRY_VERIFY(!form->durationSwitch()->isChecked());
        QCOMPARE(form->state().proposedHandoverDate, std::optional<QDate>(QDate(2026, 5, 1)));
        QVERIFY(f.asked.last().endsWith("in 2020-01-01..2040-01-01"));
    }

    // The typed sum of 120,000 is kept as the original tender sum, while the contract value
    // becomes what has been authorised: 100000 from the LOI, then 100000 + 50000 = 150000 once the
    // PO is in.
    void letterOfIntentThenPurchaseOrderMakeTheAuthorisedSum() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        type(form, "Project Name", "Quay Offices");
        form->contractField()->setText("120,000");
        // setText does not emit textEdited, so the signal is sent by hand to make the form treat
        // the sum as typed by the user.
        Q_EMIT form->contractField()->textEdited("120,000");
        f.valuesToEnter = {100000.0};
        form->orderReceived()->pick(QStringLiteral("LOI Received"));
        QTRY_COMPARE(form->contractField()->text(), QStringLiteral("100000"));
        QCOMPARE(form->contractLabel()->text(), QStringLiteral("Current Authorised Contract Sum"));
        // Once an authorisation sets the sum, the field is read-only, so typing cannot make it
        // disagree with the LOI and PO amounts.
        QVERIFY(form->contractField()->isReadOnly());
        f.valuesToEnter = {50000.0};
        form->orderReceived()->pick(QStringLiteral("PO Received"));
        QTRY_COMPARE(form->contractField()->text(), QStringLiteral("150000"));
        QCOMPARE(f.asked, QStringList({"LOI value (now none, LOI none)", "PO value (now none, LOI 100000)"}));

        // Cancelling a value dialog leaves the status and the values as they were.
        form->orderReceived()->pick(QStringLiteral("LOI Received"));
        // The request is logged before the cancelled answer returns to the form, so a third entry
        // alone does not show that the form has dealt with it. The queued work below lets the
        // answer land before the state is checked.
        QTRY_COMPARE(f.asked.size(), 3);
        runQueuedWork();
        QCOMPARE(form->orderReceived()->closedText(), QStringLiteral("Order received: PO Received"));
        QCOMPARE(form->state().letterOfIntentValue, std::optional<double>(100000));

        form->save();
        QTRY_VERIFY(f.insert());
        QCOMPARE(f.insert()->values.value("contract_value").toDouble(), 150000.0);
        QCOMPARE(f.insert()->values.value("original_tender_sum").toDouble(), 120000.0);
        QCOMPARE(f.insert()->values.value("purchase_order_reference").toString(), QStringLiteral("PO Received"));
    }

    void valueDialogAcceptsOnlyAnAmountAboveZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("with a comma") << "100,000" << true;
    }
    // The same click on Save must either close the dialog with a value or leave it open with a
    // message. The accepted row also shows that the thousands comma is dropped: "100,000" becomes
    // 100000.
    void valueDialogAcceptsOnlyAnAmountAboveZero() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        AuthorisedValueDialog dialog(false, std::nullopt, std::nullopt);
        dialog.field()->setText(typed);
        dialog.saveButton()->click();
        // Rejected is 0, which is also the result of a dialog that has not been closed. The error
        // text is therefore what shows that the amount was refused.
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.errorText(), accepted ? QString() : QStringLiteral("Enter a valid value above GBP 0."));
        if (accepted) {
            QCOMPARE(dialog.value(), std::optional<double>(100000));
        }
    }

    // Checks both sides of the limit: 599 stacks the fields and 600 puts them side by side. Going
    // back to 599 shows that the row can change either way after its first layout.
    void pairedFieldsStackBelow600() {
        ProjectFormResponsiveRow row({{new QLabel("Project Name"), 2}, {new QLabel("Job Number"), 1}});
        row.resize(599, 120);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTRY_VERIFY(!row.sideBySide());
        row.resize(600, 120);
        QTRY_VERIFY(row.sideBySide());
        row.resize(599, 120);
        QTRY_VERIFY(!row.sideBySide());
    }

    void purchaseOrderDialogNamesTheLetterOfIntent() {
        AuthorisedValueDialog plain(true, std::nullopt, std::nullopt);
        QCOMPARE(plain.promptText(), QStringLiteral("Enter the net value authorised by the purchase order."));
        // The second argument is the current PO value and fills the field. The third is the LOI,
        // which appears only in the prompt, written with a thousands comma and two decimals.
        AuthorisedValueDialog withLetter(true, 5000.0, 12500.5);
        QCOMPARE(withLetter.promptText(),
                 QStringLiteral("Enter the net PO value excluding the existing LOI of GBP 12,500.50. Pellorin will add "
                                "both authorisations together."));
        QCOMPARE(withLetter.field()->text(), QStringLiteral("5000"));
    }

    // Follows one form through the period choices, so each step starts from the state the last one
    // left. In pickDefectsPeriod a positive number is a count of months, -1 means no period and 0
    // opens the custom row.
    void defectsPeriodChoicesMoveTheDates() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        f.datesToPick = {QDate(2026, 8, 31)};
        form->pickHandover();
        QTRY_VERIFY(form->state().proposedHandoverDate);
        QVERIFY(!form->state().defectsEndDate); // a new pre-start project: not until the months change
        QCOMPARE(form->retentionPreview()->captionText(), QStringLiteral("Forecast from current programme handover"));
        form->pickDefectsPeriod(6);
        // Six months after 31 August would be 31 February 2027. The missing days run on into
        // March, so 28 February plus 3 gives 3 March. QDate::addMonths would stop at 28 February,
        // so swapping it in would change this date.
        QCOMPARE(form->state().defectsEndDate, std::optional<QDate>(QDate(2027, 3, 3)));
        QCOMPARE(form->state().defectsInspectionDate, std::optional<QDate>(QDate(2027, 3, 3)));
        form->pickStatus(ProjectStatus::defectsPeriod);
        // Moving into the defects period takes the handover date as the start of the period, with
        // no picker involved.
        QCOMPARE(form->state().defectsStartDate, std::optional<QDate>(QDate(2026, 8, 31)));
        QCOMPARE(form->defectsSummary()->entries().first(), QStringLiteral("Defects start: 31/08/2026"));
        form->pickDefectsPeriod(-1);
        // Choosing no period has to clear all three dates, even though the status is still the
        // defects period. A date left behind would contradict the preview's "No defects period".
        QVERIFY(!form->state().defectsStartDate && !form->state().defectsEndDate &&
                !form->state().defectsInspectionDate);
        QCOMPARE(form->field("Custom defects / retention period")->text(), QString());
        QCOMPARE(form->retentionPreview()->valueText(), QStringLiteral("No defects period"));
        form->pickDefectsPeriod(0);
        QVERIFY(!form->customPeriodRow()->isHidden());
    }

    // An invalid QDate in a row means that the date is not picked. Each row breaks one rule only,
    // so the expected message cannot come from another check.
    void refusalsChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("handover");
        QTest::addColumn<bool>("defectsWithoutPeriod");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "   " << QDate() << QDate() << false << "Project name is required.";
        QTest::newRow("handover before start")
            << "Quay" << QDate(2026, 3, 10) << QDate(2026, 3, 9) << false << "Handover date cannot be before start.";
        QTest::newRow("defects without a period")
            << "Quay" << QDate() << QDate() << true
            << "Choose a defects and retention period before moving the project into defects.";
    }
    void refusalsChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QDate, start);
        QFETCH(QDate, handover);
        QFETCH(bool, defectsWithoutPeriod);
        QFETCH(QString, message);
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        type(form, "Project Name", name);
        // Both dates are queued in the order of the two calls below, because the pickers share one
        // queue. Swapping the calls would give the start date to the handover. A nullopt entry
        // cancels its picker but still uses up its turn.
        f.datesToPick = {start.isValid() ? std::optional<QDate>(start) : std::nullopt,
                         handover.isValid() ? std::optional<QDate>(handover) : std::nullopt};
        form->pickStart();
        form->pickHandover();
        if (defectsWithoutPeriod) {
            // The period is removed before the status changes, and the custom field is then
            // emptied through a user edit, so that no number of months is left for the save to
            // use.
            form->pickDefectsPeriod(-1);
            form->pickStatus(ProjectStatus::defectsPeriod);
            form->field("Custom defects / retention period")->clear();
            Q_EMIT form->field("Custom defects / retention period")->textEdited(QString());
        }
        runQueuedWork();
        form->saveButton()->click();
        QTRY_COMPARE(form->messageText(), message);
        // The refusal has to come before anything is sent: not even a read may have reached the
        // backend.
        QVERIFY(f.backend->calls.isEmpty());
        QVERIFY(!form->isSaving());
        // A QDialog's result is 0 until it is accepted, so this holds for a refused form whether
        // or not it is on screen.
        QVERIFY(form->isVisible() || form->result() == 0);
    }

    void saveWaitsForTheCompanyDefault() {
        FormFixture f;
        // Set before openNew, because the form asks for the company mode as it opens. The name
        // typed below is valid, which leaves the missing default as the only ground for refusal.
        f.defaultNeverArrives = true;
        ProjectFormSheet *form = f.openNew();
        type(form, "Project Name", "Quay Offices");
        form->save();
        QTRY_COMPARE(form->messageText(), QStringLiteral("Wait for the procurement preference to load, or retry."));
        QVERIFY(f.backend->calls.isEmpty());
    }

    // A new project is saved in two steps: the insert returns the id, and the contract settings
    // are then saved under it. The typed values are tidied on the way: spaces are trimmed from the
    // name, "25 mph" becomes 25 and a rainfall threshold of 0 becomes no threshold.
    void newProjectIsCreatedAlignedWithItsSettings() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        QSignalSpy accepted(form, &QDialog::accepted);
        type(form, "Project Name", "  Quay Offices  ");
        type(form, "Client Company / Name", "Acme Homes");
        type(form, "Wind safety review threshold", "25 mph");
        type(form, "Inclement weather rainfall threshold", "0");
        // Counted from today, so the start lies in the past whenever the test runs. That is what
        // turns the default Pre-start into Active in the payload.
        f.datesToPick = {QDate::currentDate().addDays(-1)};
        form->pickStart();
        QTRY_VERIFY(form->state().startDate);
        form->saveButton()->click();
        QTRY_COMPARE(accepted.count(), 1);
        const QJsonObject sent = f.insert()->values;
        QCOMPARE(sent.value("project_name").toString(), QStringLiteral("Quay Offices"));
        QCOMPARE(sent.value("status").toString(), QStringLiteral("Active")); // pre-start from yesterday
        QCOMPARE(sent.value("workspace_id").toString(), QStringLiteral("w1"));
        QCOMPARE(sent.value("creation_request_id").toString(), form->requestId());
        QCOMPARE(sent.value("procurement_route").toString(), QStringLiteral("traditional"));
        // The known client's saved details came with the exact name.
        QCOMPARE(sent.value("client_contact_name").toString(), QStringLiteral("Jo Smith"));
        QCOMPARE(f.savedSettings.size(), 1);
        QCOMPARE(f.savedSettings.first().first, QStringLiteral("new-1"));
        QCOMPARE(f.savedSettings.first().second.windSafetyReviewThresholdMph, std::optional<double>(25));
        QCOMPARE(f.savedSettings.first().second.inclementWeatherRainfallThresholdMm, std::optional<double>());
    }

    void editedProjectWithoutADefectsPeriodClearsIt() {
        FormFixture f;
        ProjectFormOptions options;
        options.project = editedProject();
        ProjectFormSheet *form = f.open(options);
        QSignalSpy accepted(form, &QDialog::accepted);
        runQueuedWork();
        form->pickDefectsPeriod(-1);
        form->saveButton()->click();
        QTRY_COMPARE(accepted.count(), 1);
        const BackendCall *update = f.backend->last("update projects");
        QVERIFY(update);
        // isNull is true only for a null that is really present, since a missing key reads as
        // undefined. The payload must name these columns for the stored 24 months and start date
        // to be cleared.
        QVERIFY(update->values.value("defects_liability_months").isNull());
        QVERIFY(update->values.value("defects_start_date").isNull());
        QCOMPARE(update->values.value("status").toString(), QStringLiteral("Active"));
        QCOMPARE(f.savedSettings.first().first, QStringLiteral("p9"));
    }

    // The first insert is refused and the second goes through from the same open form, with
    // nothing typed again in between.
    void refusedSaveSaysWhyKeepsTheEntriesAndRetriesAsTheSameCreation() {
        FormFixture f;
        int attempts = 0;
        f.backend->answer = [&](const BackendCall &call) -> QJsonValue {
            // The kind is tested first, so the counter goes up for inserts only and other calls do
            // not use up the refusal.
            if (call.kind == "insert" && ++attempts == 1) {
                // 42501 is PostgreSQL's code for insufficient privilege. The form has to turn it
                // into advice about workspace permissions and not show the raw policy text.
                throw backend::PostgrestError("42501", "new row violates row-level security policy", {}, {}, 403);
            }
            return projectRowFrom(call.values);
        };
        ProjectFormSheet *form = f.openNew();
        QSignalSpy accepted(form, &QDialog::accepted);
        type(form, "Project Name", "Quay Offices");
        form->saveButton()->click();
        QTRY_COMPARE(form->messageText(), QStringLiteral("Your account can view this workspace but cannot create "
                                                         "projects yet. Workspace permissions need updating."));
        QVERIFY(!form->isSaving());
        QCOMPARE(form->field("Project Name")->text(), QStringLiteral("Quay Offices"));
        form->saveButton()->click();
        QTRY_COMPARE(accepted.count(), 1);
        QList<QJsonValue> creations;
        for (const auto &call : f.backend->calls) {
            if (call.kind == "insert") {
                creations.append(call.values.value("creation_request_id"));
            }
        }
        QCOMPARE(creations.size(), 2);
        // Both attempts carry the same creation_request_id, which ties the retry to the first
        // attempt. An id made afresh on each save would make them look like two separate projects.
        QCOMPARE(creations.first(), creations.last());
    }

    void whileSavingTheFormCannotBeLeft() {
        FormFixture f;
        // The delay keeps the insert under way long enough for the test to see the saving state
        // before the form finishes.
        f.backend->delays.insert("insert", 40);
        ProjectFormSheet *form = f.openNew();
        QSignalSpy finished(form, &QDialog::finished);
        type(form, "Project Name", "Quay Offices");
        form->saveButton()->click();
        QTRY_VERIFY(form->isSaving());
        QCOMPARE(form->saveButton()->text(), QStringLiteral("Saving..."));
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(!form->closeButton()->isEnabled());
        // Covers the other ways out, such as the Escape key, which calls reject on a QDialog
        // without using the disabled close button. The count reaches 1 only when the save itself
        // ends.
        form->reject();
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
    }

    // A Lead stops after the lead and its journal entry. Tender Submitted also receives a tender
    // and marks it as submitted with progress 1, and the journal entry still comes last.
    void pipelineStagesRecordALeadAndTheirTender_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("lead") << "Lead"
                              << QStringList(
                                     {"lead Harbour View owned by m1", "journal lead-1 update: Send fee proposal"});
        QTest::newRow("tender submitted")
            << "Tender Submitted"
            << QStringList({"lead Harbour View owned by m1", "tender for lead-1", "tender tender-1 submitted 1",
                            "journal lead-1 update: Send fee proposal"});
    }
    void pipelineStagesRecordALeadAndTheirTender() {
        QFETCH(QString, stage);
        QFETCH(QStringList, log);
        FormFixture f;
        ProjectFormOptions options;
        options.workspaceId = "w1";
        options.mobile = true;
        options.creationStage = stage;
        ProjectFormSheet *form = f.open(options);
        runQueuedWork();
        // A form opened for a pipeline stage has no order picker at all, so code that reads
        // orderReceived must allow for null here.
        QVERIFY(!form->orderReceived());
        QVERIFY(!form->backgroundSection()->isHidden());
        type(form, "Project Name", "Harbour View");
        type(form, "Current Status / Next Action", "Send fee proposal");
        QSignalSpy accepted(form, &QDialog::accepted);
        form->save();
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(f.pipelineLog, log);
        QVERIFY(f.backend->calls.isEmpty()); // no project row of its own
        QCOMPARE(f.announced.last(),
                 "Project added to desktop as " + stage + ". Its lead and contact details have been retained.");
    }

    // The form has to remember the lead from the failed save. The second save then goes straight
    // on to the tender for that lead.
    void pipelineRetryDoesNotMakeASecondLead() {
        FormFixture f;
        f.failTenderTimes = 1;
        ProjectFormOptions options;
        options.workspaceId = "w1";
        options.mobile = true;
        options.creationStage = "Tendering";
        ProjectFormSheet *form = f.open(options);
        runQueuedWork();
        type(form, "Project Name", "Harbour View");
        form->save();
        QTRY_VERIFY(form->messageText().startsWith("The lead was saved, but its tender could not be received."));
        QVERIFY(form->messageText().endsWith("Your entries are still here. Try again."));
        QVERIFY(!form->isSaving());
        QSignalSpy accepted(form, &QDialog::accepted);
        form->save();
        QTRY_COMPARE(accepted.count(), 1);
        // The space in "lead " matters: it matches the line that creates the lead but not "tender
        // for lead-1", where a hyphen follows. The tender count is 2 because the refused attempt
        // is logged as well.
        QCOMPARE(f.pipelineLog.filter("lead ").size(), 1);
        QCOMPARE(f.pipelineLog.filter("tender for").size(), 2);
    }

    void pipelineWithoutAWorkspaceOrMemberSaysWhich_data() {
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("message");
        QTest::newRow("no workspace") << false << true << "No active workspace was found for this account.";
        QTest::newRow("no member") << true << false
                                   << "Your company membership could not be confirmed. Check your connection and "
                                      "try again.";
    }
    // With no workspace in the options the pipeline save is refused, even though the
    // activeWorkspaceId service answers "w1". In both rows nothing may reach the pipeline, and the
    // form must be ready for another try.
    void pipelineWithoutAWorkspaceOrMemberSaysWhich() {
        QFETCH(bool, workspace);
        QFETCH(bool, member);
        QFETCH(QString, message);
        FormFixture f;
        ProjectFormOptions options;
        if (workspace) {
            options.workspaceId = "w1";
        }
        options.creationStage = "Lead";
        ProjectFormSheet *form = f.open(options);
        if (!member) {
            // The form is already open by now, yet the reset still counts, because the member is
            // looked up through the service and not fixed when the fixture builds it.
            f.member.reset();
        }
        runQueuedWork();
        type(form, "Project Name", "Harbour View");
        form->save();
        QTRY_COMPARE(form->messageText(), message);
        QVERIFY(f.pipelineLog.isEmpty());
        QVERIFY(!form->isSaving());
    }

    // The suspended admin row shows that the role is not enough: the membership status has to
    // allow it too. Roles travel as int and are cast back in the test.
    void siteAppRefusesWhoMayNotAddProjects_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("manager") << int(CompanyRole::manager) << "active" << false;
        QTest::newRow("user") << int(CompanyRole::user) << "active" << true;
        QTest::newRow("suspended admin") << int(CompanyRole::companyAdmin) << "suspended" << true;
    }
    void siteAppRefusesWhoMayNotAddProjects() {
        QFETCH(int, role);
        QFETCH(QString, status);
        QFETCH(bool, refused);
        FormFixture f;
        f.member->companyRole = CompanyRole(role);
        f.member->status = status;
        ProjectFormOptions options;
        options.workspaceId = "w1";
        options.mobile = true;
        ProjectFormSheet *form = f.open(options);
        runQueuedWork();
        type(form, "Project Name", "Harbour View");
        QSignalSpy accepted(form, &QDialog::accepted);
        form->save();
        if (refused) {
            QTRY_COMPARE(form->messageText(), QStringLiteral("Only Admins and Managers can add projects."));
            QVERIFY(f.backend->calls.isEmpty());
        } else {
            QTRY_COMPARE(accepted.count(), 1);
            // No start date was given, so the project stays Pre-start and the message names that
            // status.
            QCOMPARE(f.announced.last(),
                     QStringLiteral("Project added as Pre-start. It is now available on mobile and desktop."));
        }
    }

    // In the site app the sections fold: the details and the client start open, the rest closed;
    // the desktop form has no folding.
    void siteAppSectionsFold() {
        FormFixture f;
        ProjectFormOptions options;
        options.workspaceId = "w1";
        options.mobile = true;
        ProjectFormSheet *form = f.open(options);
        runQueuedWork();
        QStringList open;
        QStringList closed;
        QToolButton *background = nullptr;
        // The accessible name says what a click would do, so an open section reads "Collapse ..."
        // and a closed one "Expand ...". Cutting off the prefix that fits the checked state leaves
        // the title, and a prefix that disagreed with the state would spoil the comparison.
        for (QToolButton *toggle : form->findChildren<QToolButton *>("sectionToggle")) {
            const QString name = toggle->accessibleName();
            if (toggle->isChecked()) {
                open << name.mid(QStringLiteral("Collapse ").size());
            } else {
                closed << name.mid(QStringLiteral("Expand ").size());
            }
            if (name.endsWith(QStringLiteral("Project Background (Optional)"))) {
                background = toggle;
            }
        }
        QCOMPARE(open, QStringList({"Project Details & Dates", "Client Details"}));
        QVERIFY(closed.contains("Commercial Baseline"));
        QVERIFY(closed.contains("Project Background (Optional)"));
        // isVisibleTo asks whether the field would show if the form did, so the check also works
        // when the form is not on screen.
        QVERIFY(form->field("Project Name")->isVisibleTo(form));
        QLineEdit *nextAction = form->field("Current Status / Next Action");
        QVERIFY(nextAction && !nextAction->isVisibleTo(form));
        QVERIFY(background);
        background->click();
        QVERIFY(nextAction->isVisibleTo(form));
        QCOMPARE(background->accessibleName(), QStringLiteral("Collapse Project Background (Optional)"));

        // A second fixture calls resetAppPlatform with its own directory while the first is still
        // alive, so the mobile form is not used again after this point.
        FormFixture desk;
        ProjectFormSheet *desktop = desk.openNew();
        QVERIFY(desktop->findChildren<QToolButton *>("sectionToggle").isEmpty());
    }

    void clientSuggestionsAndTheExactMatch() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        QTRY_COMPARE(form->suggestionNames(), QStringList{"Acme Homes"});
        // The popup shows the details under the name; choosing takes the name alone.
        QCOMPARE(form->suggestionTexts(), QStringList{QStringLiteral("Acme Homes\nJo Smith · 0161 000")});
        // Text that matches no client empties the suggestions, while "ACME homes" matches
        // regardless of case. The match fills in the contact and also rewrites the name in its
        // stored spelling, "Acme Homes".
        type(form, "Client Company / Name", "zz");
        QCOMPARE(form->suggestionNames(), QStringList());
        type(form, "Client Company / Name", "ACME homes");
        QCOMPARE(form->field("Client Contact")->text(), QStringLiteral("Jo Smith"));
        QCOMPARE(form->field("Client Company / Name")->text(), QStringLiteral("Acme Homes"));
    }

    // The arrow at the end of the client field lists every previous client, whatever was typed; a
    // company without previous clients has no arrow.
    void previousClientsFromTheFieldsArrow() {
        FormFixture f;
        ProjectFormSheet *form = f.openNew();
        QTRY_COMPARE(form->suggestionNames(), QStringList{"Acme Homes"});
        QAction *arrow = form->previousClientsAction();
        QVERIFY(arrow);
        QVERIFY(form->field("Client Company / Name")->actions().contains(arrow));
        QCOMPARE(arrow->toolTip(), QStringLiteral("Choose from previous clients"));
        QVERIFY(arrow->isVisible());
        type(form, "Client Company / Name", "zz");
        QCOMPARE(form->suggestionNames(), QStringList());
        // The typed "zz" has just filtered the list to nothing, so a full list after this can only
        // come from the arrow dropping the filter.
        arrow->trigger();
        QCOMPARE(form->suggestionNames(), QStringList{"Acme Homes"});

        FormFixture none;
        // Set before openNew, since the earlier projects are fetched as the form opens. The action
        // still exists without them and is only hidden.
        none.noEarlierProjects = true;
        ProjectFormSheet *first = none.openNew();
        runQueuedWork();
        QVERIFY(!first->previousClientsAction()->isVisible());
    }

    // The route section is the shared route fields: the contractor-design tick with its subtitle line
    // on a traditional route, and the design line whenever the route is design and build or the flag
    // is on.
    void procurementRouteSection_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("contractorDesign");
        QTest::addColumn<bool>("tickShown");
        QTest::addColumn<bool>("designLine");
        QTest::newRow("traditional") << int(ProcurementRoute::traditional) << false << true << false;
        QTest::newRow("traditional, contractor design") << int(ProcurementRoute::traditional) << true << true << true;
        QTest::newRow("design and build") << int(ProcurementRoute::designBuild) << false << false << true;
        QTest::newRow("unconfirmed, contractor design") << int(ProcurementRoute::unconfirmed) << true << false << true;
        QTest::newRow("unconfirmed") << int(ProcurementRoute::unconfirmed) << false << false << false;
    }
    void procurementRouteSection() {
        QFETCH(int, route);
        QFETCH(bool, contractorDesign);
        QFETCH(bool, tickShown);
        QFETCH(bool, designLine);
        FormFixture f;
        ProjectFormOptions options;
        Project project;
        project.id = "p9";
        project.workspaceId = "w1";
        project.projectName = "Quay House";
        project.procurementRoute = ProcurementRoute(route);
        project.contractorDesign = contractorDesign;
        options.project = project;
        ProjectFormSheet *form = f.open(options);
        runQueuedWork();
        // The fields are found by type inside the form, so this fails if the form lays out route
        // controls of its own. The size check further down makes sure there is just one set.
        const auto *fields = form->findChild<ProcurementRouteFields *>();
        QVERIFY(fields);
        QCOMPARE(fields->routeBox()->currentData().toInt(), route);
        QCOMPARE(fields->contractorDesignBox()->isVisibleTo(form), tickShown);
        bool subtitleShown = false;
        for (const QLabel *label : fields->findChildren<QLabel *>()) {
            // The subtitle is known only by its wording, so a change to that text must be made
            // here too, or the rows that expect the tick will fail.
            subtitleShown = subtitleShown ||
                            (label->text() == "Enable design management for the packages you are responsible for." &&
                             label->isVisibleTo(form));
        }
        QCOMPARE(subtitleShown, tickShown);
        QCOMPARE(fields->explanation()->text().startsWith("Design team, deliverables"), designLine);
        QCOMPARE(form->findChildren<ProcurementRouteFields *>().size(), 1);

        // A choice in the section is the form's route.
        const int designBuild = fields->routeBox()->findData(int(ProcurementRoute::designBuild));
        fields->routeBox()->setCurrentIndex(designBuild);
        // setCurrentIndex does not emit activated, which QComboBox sends only when the user
        // chooses. The signal is sent by hand so that the form takes up the route.
        Q_EMIT fields->routeBox()->activated(designBuild);
        QCOMPARE(form->state().procurementRoute, ProcurementRoute::designBuild);
        QVERIFY(!fields->contractorDesignBox()->isVisibleTo(form));
        // Leaving the traditional route hides the tick but must not change the flag. In the row
        // that starts with contractor design on, it is still on after the move to design and
        // build.
        QCOMPARE(form->state().contractorDesign, contractorDesign);
    }
};

} // namespace

// The test class has Q_OBJECT and is defined in this .cpp, so the moc include below has to stay,
// and has to follow the class, for the program to build.
PELLORIN_TEST_MAIN(ProjectFormSheetTest)
#include "test_project_form_sheet.moc"
