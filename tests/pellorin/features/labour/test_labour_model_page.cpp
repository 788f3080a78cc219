// The labour model page over the app's composition with a fake labour server: the operations plan
// edited the way a user does (adding a labour type, a week through its cell, renaming and deleting
// through the edit control), the dates panel, the PDF logged only when the file was written, and an
// extension week that asks for the budget rates first.

#include "features/labour/presentation/project_labour_model_page.h"

#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "core/session/current_member.h"
#include "model/labour/data/labour_cvr_sync_storage.h"
#include "model/labour/data/labour_statement_source.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "features/labour/presentation/commercial_labour_weekly_plan.h"
#include "features/labour/presentation/labour_commercial_body.h"
#include "features/labour/presentation/labour_entry_dialogs.h"
#include "features/labour/presentation/labour_operations_body.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "features/labour/presentation/labour_schedule_grid.h"
#include "model/projects/data/projects_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "shared/kit/buttons.h"
#include "state/provider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include "async/wait_for.h"
#include "composed_app.h"
#include "in_memory_labour_remote.h"
#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(QList<pellorin::LabourStatement>)

namespace {

QCoro::Task<> lpNothing() { co_return; }
QCoro::Task<std::optional<QString>> lpDocument(std::optional<QString> text) { co_return text; }

QString metricValue(LabourOperationsBody *body, const QString &label) {
    for (LabourMetric *metric : body->metrics()) {
        if (metric->label() == label) {
            return metric->value();
        }
    }
    return QStringLiteral("(none)");
}

class TestLabourModelPage : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposedHost> host;
    std::shared_ptr<InMemoryLabourRemote> remote;
    QTemporaryDir folder;
    QStringList offeredFiles;
    bool cancelSave = false;
    int ratesOpened = 0;
    std::function<void(ProjectLabourModelPage &)> ratesAnswer;
    // The statements of the project's commercial document; none: the project has no document.
    QList<LabourStatement> statementList;

    Project project(bool dated = true) const {
        Project value;
        value.id = QStringLiteral("p-labour-page");
        value.workspaceId = QStringLiteral("w-labour");
        value.projectName = QStringLiteral("Kings/Road");
        value.clientName = QStringLiteral("Hallam Homes");
        if (dated) {
            value.projectStartDate = QDate(2027, 5, 5);
            value.proposedHandoverDate = QDate(2027, 5, 19); // three weeks from 3 May
        }
        return value;
    }

    ProjectLabourModelPage *openPage(bool commercial = false, bool dated = true) {
        host = std::make_unique<ComposedHost>();
        state::ProviderContainer &container = host->container();
        state::setState(container, signedInUserIdProvider, std::optional<QString>(QStringLiteral("u-labour")));
        state::setState(container, projectLabourModelRemoteProvider, std::shared_ptr<ProjectLabourModelRemote>(remote));
        const Project shown = project(dated);
        container.overrideFamily(projectScreenProvider, state::ProviderFamily<state::AsyncValue<Project>, QString>(
                                                            [shown](state::Ref &, QString) {
                                                                return state::AsyncValue<Project>::data(shown);
                                                            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.companyRole = CompanyRole::companyAdmin;
                                           co_return member;
                                       }));
        host->bind(labourCvrSyncPort, LabourCvrSync{[](ProjectLabourModel) { return lpNothing(); }});
        LabourStatementSource statements;
        statements.cachedDocumentJson = [](const QString &) { return std::optional<QString>(); };
        statements.documentJson = [this](QString) {
            return lpDocument(statementList.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("{}")));
        };
        statements.statements = [this](const Project &, const std::optional<QString> &text) {
            return text ? statementList : QList<LabourStatement>();
        };
        host->bind(labourStatementSourcePort, statements);
        host->bind(pdfSaveLocationPort,
                   SaveLocationChooser([this](QString, QString name) { return chooseFile(name); }));
        ProjectLabourModelPage::Options options;
        options.projectId = shown.id;
        options.commercial = commercial;
        options.openRates = [this](QWidget *page, QString, QString) {
            ++ratesOpened;
            if (ratesAnswer) {
                ratesAnswer(*qobject_cast<ProjectLabourModelPage *>(page));
            }
            return lpNothing();
        };
        auto *page = new ProjectLabourModelPage(options, host->window());
        host->window()->resize(1280, 900);
        page->resize(1280, 900);
        host->window()->show();
        page->show();
        return page;
    }

    QCoro::Task<std::optional<QString>> chooseFile(QString name) {
        offeredFiles << name;
        if (cancelSave) {
            co_return std::nullopt;
        }
        co_return folder.filePath(name);
    }

    static QDialog *shownDialog(QWidget *page, const QString &name) {
        auto *dialog = page->findChild<QDialog *>(name);
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // The "Discard" button of the "Discard changes?" question, while it is shown.
    static QPushButton *discardButton() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *asked = qobject_cast<QDialog *>(top);
            if (!asked || !asked->isVisible() || asked->windowTitle() != QLatin1String("Discard changes?")) {
                continue;
            }
            for (auto *button : asked->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Discard")) {
                    return button;
                }
            }
        }
        return nullptr;
    }

    // A Joiner priced at £25 an hour with two on site in the week of 3 May, the statement's
    // baseline ending there, and two planned operationally on 17 May: one proposal.
    // `planningWeeks` stands for weeks the model keeps of its own, beside the project's dates.
    void storeCommercialModel(const QList<QDate> &planningWeeks = {}) {
        const QString statement = QStringLiteral("project-statement");
        ProjectLabourModel stored = ProjectLabourModel::blank(project().id);
        stored.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), statement, 25)};
        stored.roles.first().weeks.insert(labourWeek(QDate(2027, 5, 3), 2));
        stored.roles.first().weeks.insert(labourWeek(QDate(2027, 5, 17), 2));
        stored.roles.first().commercialWeeks[statement].insert(labourWeek(QDate(2027, 5, 3), 2));
        stored.commercialBaselineEnds.insert(statement, QStringLiteral("2027-05-03"));
        stored.commercialAllowanceStatementId = statement;
        stored.planningWeeks = planningWeeks;
        remote->stored = QJsonDocument::fromJson(stored.toJsonText()).object();
    }

    static QString liveValue(LabourCommercialBody *body, int index) { return body->liveMetrics().at(index)->value(); }

private Q_SLOTS:
    void init() {
        remote = std::make_shared<InMemoryLabourRemote>();
        remote->commercial = true;
        offeredFiles.clear();
        cancelSave = false;
        ratesOpened = 0;
        ratesAnswer = nullptr;
        statementList.clear();
        // Each case opens on the server's copy alone, not on the copy an earlier case left here.
        async::waitForTask(removeAppSetting(ProjectLabourModelStorage::localKey(project().id)));
    }
    void cleanup() { host.reset(); }

    // The blank model over three weeks; a type added, a week set through its cell (capped at 999,
    // Friday left out), a rename to blanks that keeps the name, and a delete through the edit
    // control; every change saved after the pause.
    void theOperationsPlanIsEditedThroughItsControls() {
        ProjectLabourModelPage *page = openPage();
        QTRY_VERIFY(page->operationsBody() && page->session()->isEditable());
        LabourOperationsBody *body = page->operationsBody();
        QCOMPARE(metricValue(body, QStringLiteral("Labour types")), QStringLiteral("3"));
        QCOMPARE(metricValue(body, QStringLiteral("Labour weeks")), QStringLiteral("3"));
        QCOMPARE(metricValue(body, QStringLiteral("Planned working days")), QStringLiteral("15"));
        QCOMPARE(body->grid()->tableWidth(), 250 + 116 * 3);
        QCOMPARE(LabourOperationsBody::periodText(body->grid()->weeks()), QStringLiteral("3 May 2027 to 23 May 2027"));

        click(body->addButton());
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourTypeDialog"))));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("labourTypeDelete")));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("labourTypeName")), " Scaffolder ");
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourTypeSave")));
        QTRY_COMPARE(page->session()->model().roles.size(), 4);
        QCOMPARE(page->session()->model().roles.last().name, QStringLiteral("Scaffolder"));
        QCOMPARE(metricValue(body, QStringLiteral("Labour types")), QStringLiteral("4"));
        QCOMPARE(page->saveButton()->text(), QStringLiteral("Save"));

        LabourScheduleGrid *grid = body->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(3, 1));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Scaffolder \u00B7 w/c 10 May 2027"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("labourWeekOperatives")), "1500");
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourWeekDay5")));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("labourWeekSummary"))->text(),
                 QStringLiteral("1500 operatives \u00D7 4 days = 6000 operative days"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourWeekSave")));
        const LabourWeekPlan *week = nullptr;
        QTRY_VERIFY((week = page->session()->model().roles.last().weeks.find(QDate(2027, 5, 10))));
        QCOMPARE(week->quantity, 999);
        QCOMPARE(week->workingDays, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(metricValue(body, QStringLiteral("Operative days")), QStringLiteral("3996"));
        // The weeks laid out from the project's dates stay, now the model's own.
        QCOMPARE(metricValue(body, QStringLiteral("Labour weeks")), QStringLiteral("3"));
        QCOMPARE(page->session()->model().planningWeeks.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(page->session()->isSaved(), 3000);
        const int savesBefore = int(remote->saved.size());
        QVERIFY(savesBefore >= 1);

        QTest::mouseClick(grid->frozenColumn(), Qt::LeftButton, {}, grid->editControl(3));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourTypeDialog"))));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("labourTypeName"));
        QCOMPARE(name->text(), QStringLiteral("Scaffolder"));
        name->setText(QStringLiteral("   "));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourTypeSave")));
        QTRY_VERIFY(!page->session()->isSaved());
        QCOMPARE(page->session()->model().roles.last().name, QStringLiteral("Scaffolder"));
        QTRY_COMPARE_WITH_TIMEOUT(int(remote->saved.size()), savesBefore + 1, 3000);

        QTest::mouseClick(grid->frozenColumn(), Qt::LeftButton, {}, grid->editControl(3));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourTypeDialog"))));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourTypeDelete")));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("deleteLabourTypeDialog"))));
        click(dialog->findChild<QPushButton *>(QStringLiteral("deleteLabourTypeConfirm")));
        QTRY_COMPARE(page->session()->model().roles.size(), 3);
        QCOMPARE(metricValue(body, QStringLiteral("Operative days")), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(int(remote->saved.size()), savesBefore + 2, 3000);
        QCOMPARE(ProjectLabourModel::fromJson(remote->saved.last()).roles.size(), 3);
    }

    // The schedule by keyboard alone: the arrows reach a week, Enter opens its dialog and Escape
    // closes it with the model unchanged; F2 opens it again and a quantity typed and saved with
    // "Save week" lands in that week, the cell staying current. Shift+Tab goes back to the labour type's
    // buttons, Enter presses "Edit labour type", Right and Space "Delete labour type".
    void theScheduleIsWorkedByKeyboard() {
        ProjectLabourModelPage *page = openPage();
        QTRY_VERIFY(page->operationsBody() && page->session()->isEditable());
        LabourScheduleGrid *grid = page->operationsBody()->grid();
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        const auto key = [grid](Qt::Key which, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(grid, which, modifiers);
        };
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Right); // the labour type's delete button
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        const QModelIndex week = grid->model()->index(1, 2);
        QCOMPARE(grid->currentIndex(), week);
        QCOMPARE(week.data(Qt::AccessibleTextRole).toString(), QStringLiteral("No operatives"));
        const QJsonValue before = page->session()->model().toJson().value(QStringLiteral("roles"));
        const QString name = page->session()->model().roles.at(1).name;

        key(Qt::Key_Return);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QCOMPARE(dialog->windowTitle(), name + QStringLiteral(" \u00B7 w/c 10 May 2027"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("labourWeekOperatives")), "7");
        QTest::keyClick(dialog, Qt::Key_Escape);
        // What was typed is asked about first; "Discard" closes the week unsaved.
        QPushButton *discard = nullptr;
        QTRY_VERIFY((discard = discardButton()));
        QTest::keyClick(discard, Qt::Key_Space);
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("labourWeekDialog")));
        QCOMPARE(page->session()->model().toJson().value(QStringLiteral("roles")), before);
        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table

        key(Qt::Key_F2);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("labourWeekOperatives")), "4");
        // On to "Save week" past the day toggles and "Cancel", and pressed.
        for (int step = 0; step < 12 && dialog->focusWidget()->objectName() != QLatin1String("labourWeekSave");
             ++step) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("labourWeekSave"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
        const LabourWeekPlan *saved = nullptr;
        QTRY_VERIFY((saved = page->session()->model().roles.at(1).weeks.find(QDate(2027, 5, 10))));
        QCOMPARE(saved->quantity, 4);
        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table
        QCOMPARE(grid->currentIndex(), week);
        QCOMPARE(week.data(Qt::AccessibleTextRole).toString(), QStringLiteral("4 operatives, MON\u2013FRI"));

        key(Qt::Key_Backtab);
        key(Qt::Key_Backtab);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));
        QCOMPARE(grid->focusedAction(), 0);
        key(Qt::Key_Return);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourTypeDialog"))));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourTypeName"))->text(), name);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("labourTypeDialog")));
        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table
        key(Qt::Key_Right);
        QCOMPARE(grid->focusedAction(), 1);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));
        key(Qt::Key_Space);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("deleteLabourTypeDialog"))));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("deleteLabourTypeDialog")));
        QCOMPARE(page->session()->model().roles.size(), 3);
    }

    // The commercial plan by keyboard alone: Space on a labour type presses "Edit budget rates",
    // Tab moves on to its first week and Enter opens the week; Escape closes both with nothing
    // changed. The totals row is reached with the arrows and read out.
    void theCommercialPlanIsWorkedByKeyboard() {
        storeCommercialModel();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        CommercialLabourPlanGrid *grid = page->commercialView()->plan()->grid();
        grid->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table
        const QJsonValue before = page->session()->model().toJson().value(QStringLiteral("roles"));
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Space);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourBudgetRatesDialog"))));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("labourBudgetRatesDialog")));
        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table

        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("labourWeekDialog")));
        QCOMPARE(page->session()->model().toJson().value(QStringLiteral("roles")), before);

        QTRY_COMPARE(grid->window()->focusWidget(), grid); // the keyboard is back on the table
        QTest::keyClick(grid, Qt::Key_End);
        QTest::keyClick(grid, Qt::Key_Down);
        const int last = int(grid->weeks().size()) - 1;
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, last + 1));
        QCOMPARE(grid->currentIndex().data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Baseline total ") + grid->totalText(last));
        // The current week is never left under the labour type column.
        QVERIFY(grid->visualRect(grid->currentIndex()).left() >= CommercialLabourPlanGrid::frozenWidth);
    }

    // A model large enough for its save text to be written on a worker, saved and its page closed
    // while that worker runs: nothing reaches the closed page when the text is ready, the save and
    // the last save the closing asked for still reach the server, and the session goes once both
    // are done.
    void thePageClosedWhileItsSaveIsWrittenOnAWorkerIsLeftAlone() {
        ProjectLabourModel stored = ProjectLabourModel::blank(project().id);
        stored.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        for (int index = 0; index < 2500; ++index) {
            stored.actualEntries.append(
                labourEntry(QString(), QDate(2027, 5, 3), QStringLiteral("Joiner %1").arg(index), 8, 25));
        }
        remote->stored = QJsonDocument::fromJson(stored.toJsonText()).object();
        QPointer<ProjectLabourModelPage> page = openPage();
        QTRY_VERIFY(page->operationsBody() && page->session()->isEditable());
        QTRY_VERIFY(page->session()->isSaved() && !page->session()->isSaving());
        const int savesBefore = int(remote->saved.size());

        page->session()->model().roles.first().name = QStringLiteral("Site joiner");
        page->session()->changed();
        click(page->saveButton());
        QVERIFY(page->session()->isSaving());
        const std::weak_ptr<LabourModelSession> session = page->session()->weak_from_this();
        delete page;
        QCOMPARE(int(remote->saved.size()), savesBefore); // the text is still being written

        QTRY_VERIFY_WITH_TIMEOUT(session.expired(), 10000);
        QVERIFY(remote->saved.size() > savesBefore);
        const ProjectLabourModel saved = ProjectLabourModel::fromJson(remote->saved.last());
        QCOMPARE(saved.roles.first().name, QStringLiteral("Site joiner"));
        QCOMPARE(saved.actualEntries.size(), 2500);
    }

    // Without weeks from any source the body asks for the project's dates.
    void withoutDatesTheBodyAsksForThem() {
        ProjectLabourModelPage *page = openPage(false, false);
        QWidget *panel = nullptr;
        QTRY_VERIFY((panel = page->findChild<QWidget *>(QStringLiteral("labourNoWeeks"))) && panel->isVisible());
        QVERIFY(!page->operationsBody());
    }

    // "Download PDF" saves the model first, and logs the issue only when the file was written, under
    // the raw project name.
    void thePdfIsLoggedOnlyWhenWritten_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("written") << false;
        QTest::newRow("cancelled") << true;
    }
    void thePdfIsLoggedOnlyWhenWritten() {
        QFETCH(bool, cancel);
        cancelSave = cancel;
        ProjectLabourModelPage *page = openPage();
        QTRY_VERIFY(page->operationsBody() && page->session()->isEditable());
        const QList<ReportExportLogEntry> before = async::waitForTask(loadReportExportLog(nullptr, project().id));
        QVERIFY(page->pdfButton() && page->pdfButton()->isEnabled());
        remote->saveTakes = 200ms; // the PDF waits for the save it starts
        const qsizetype savedBefore = remote->saved.size();
        click(page->pdfButton());
        QCOMPARE(page->pdfButton()->text(), QStringLiteral("Preparing PDF\u2026"));
        QTRY_COMPARE_WITH_TIMEOUT(page->pdfButton()->text(), QStringLiteral("Download PDF"), 20000);
        QCOMPARE(offeredFiles, QStringList{QStringLiteral("kings-road-operational-labour-model.pdf")});
        QCOMPARE(remote->saved.size(), savedBefore + 1);
        const QList<ReportExportLogEntry> after = async::waitForTask(loadReportExportLog(nullptr, project().id));
        if (cancel) {
            QCOMPARE(after.size(), before.size());
            return;
        }
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.first().fileName, QStringLiteral("Kings/Road-operational-labour-model.pdf"));
        QVERIFY(QFile::exists(folder.filePath(offeredFiles.first())));
    }

    // An extension week of a type without rates asks for them first; closed without a rate, the
    // week dialog stays shut; with one, it opens as an overrun forecast.
    void anExtensionWeekAsksForRatesFirst_data() {
        QTest::addColumn<bool>("rateGiven");
        QTest::newRow("closed without a rate") << false;
        QTest::newRow("rate given") << true;
    }
    void anExtensionWeekAsksForRatesFirst() {
        QFETCH(bool, rateGiven);
        ProjectLabourModel stored = ProjectLabourModel::blank(project().id);
        stored.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        stored.roles.first().weeks.insert(labourWeek(QDate(2027, 5, 3), 2));
        stored.roles.first().weeks.insert(labourWeek(QDate(2027, 5, 17), 2));
        stored.commercialBaselineEnds.insert(QStringLiteral("project-statement"), QStringLiteral("2027-05-03"));
        remote->stored = QJsonDocument::fromJson(stored.toJsonText()).object();
        if (rateGiven) {
            ratesAnswer = [](ProjectLabourModelPage &page) {
                page.session()->model().roles.first().costings.insert(QStringLiteral("project-statement"), {30, 8, 0});
            };
        }
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->session()->isEditable());
        page->editWeek(QStringLiteral("r1"), QDate(2027, 5, 17));
        QTRY_COMPARE(ratesOpened, 1);
        QDialog *dialog = nullptr;
        if (!rateGiven) {
            // No week dialog shows meanwhile.
            QTest::qWait(100);
            QVERIFY(!shownDialog(page, QStringLiteral("labourWeekDialog")));
            QVERIFY(page->session()->model().roles.first().commercialExtensionWeeks.isEmpty());
            return;
        }
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Overrun forecast \u00B7 Joiner \u00B7 w/c 17 May 2027"));
        // Nothing priced yet for the week: the field opens empty. Saved, the week goes to the
        // statement's extension plan, reviewed as the operational week it was offered as.
        auto *operatives = dialog->findChild<QLineEdit *>(QStringLiteral("labourWeekOperatives"));
        QCOMPARE(operatives->text(), QString());
        QTest::keyClicks(operatives, "3");
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourWeekSave")));
        const QString statement = QStringLiteral("project-statement");
        QTRY_VERIFY(page->session()->model().roles.first().commercialExtensionWeeks.value(statement).contains(
            QDate(2027, 5, 17)));
        QCOMPARE(page->session()->model().extensionReviews.value(statement + QStringLiteral("|r1|2027-05-17")),
                 QStringLiteral("2:1,2,3,4,5"));
        QCOMPARE(page->session()->model().roles.first().weeks.find(QDate(2027, 5, 17))->quantity, 2);
    }

    // Without weeks the commercial view is the dates panel alone.
    void theCommercialViewWithoutDatesAsksForThemOnly() {
        ProjectLabourModelPage *page = openPage(true, false);
        QWidget *panel = nullptr;
        QTRY_VERIFY((panel = page->findChild<QWidget *>(QStringLiteral("labourNoWeeks"))) && panel->isVisible());
        QVERIFY(!page->commercialView());
        QVERIFY(!page->findChild<QComboBox *>(QStringLiteral("labourStatement")));
        QVERIFY(!page->findChild<CommercialLabourWeeklyPlan *>());
    }

    // The drop-down holds the document's statements, or the whole project's when it has none.
    // Choosing another the first time plans and saves it; choosing it again saves nothing.
    void theStatementBarChoosesTheStatement_data() {
        QTest::addColumn<QList<LabourStatement>>("statements");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no statements") << QList<LabourStatement>{} << QStringList{"Project financial statement"};
        QTest::newRow("two statements") << QList<LabourStatement>{{"main-works", "Main works"},
                                                                  {"loi-works", "LOI works"}}
                                        << QStringList{"Main works", "LOI works"};
    }
    void theStatementBarChoosesTheStatement() {
        QFETCH(QList<LabourStatement>, statements);
        QFETCH(QStringList, items);
        statementList = statements;
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        QTRY_VERIFY_WITH_TIMEOUT(page->session()->isSaved(), 3000);
        QComboBox *box = page->commercialView()->statementBox();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) {
            shown << box->itemText(i);
        }
        QCOMPARE(shown, items);
        QCOMPARE(box->currentIndex(), 0);
        // Nothing proposed: the proposals take no space. Narrower than 760, the budget goes below.
        QVERIFY(!page->commercialView()->proposalsPanel());
        LabourCommercialBody *body = page->commercialView();
        body->resize(1000, body->height());
        QVERIFY(!body->metricBelow());
        body->resize(700, body->height());
        QVERIFY(body->metricBelow());
        if (statements.size() < 2) {
            return;
        }
        const qsizetype saves = remote->saved.size();
        Q_EMIT box->activated(1);
        QCOMPARE(page->session()->selectedStatementId(), QStringLiteral("loi-works"));
        QCOMPARE(page->commercialView()->statementBox()->currentText(), QStringLiteral("LOI works"));
        QVERIFY(page->session()->model().roles.first().commercialWeeks.contains(QStringLiteral("loi-works")));
        QTRY_COMPARE_WITH_TIMEOUT(remote->saved.size(), saves + 1, 3000);
        QTRY_VERIFY(page->session()->isSaved());
        Q_EMIT page->commercialView()->statementBox()->activated(1);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(900);
        QCOMPARE(remote->saved.size(), saves + 1);
    }

    // A proposal shows its cost; declining records the review and hides it until its operational
    // week changes; accepting opens the week editor on the proposal's operatives.
    void proposedWeeksAreDeclinedAndAccepted() {
        storeCommercialModel();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        LabourCommercialBody *body = page->commercialView();
        QVERIFY(body->proposalsPanel());
        auto *detail = body->proposalsPanel()->findChild<QLabel *>(QStringLiteral("labourProposalDetail"));
        QCOMPARE(detail->text(), QStringLiteral("2 operatives \u00D7 5 days \u00B7 \u00A32000.00"));
        QCOMPARE(body->budgetMetric()->value(), QStringLiteral("\u00A32,000.00"));
        // The project's weeks all lie ahead: nothing to date, the 3 May week forecast.
        QCOMPARE(liveValue(body, 0), QStringLiteral("\u00A30.00"));
        QCOMPARE(liveValue(body, 1), QStringLiteral("\u00A32,000.00"));
        QCOMPARE(liveValue(body, 2), QStringLiteral("\u00A32,000.00"));

        click(body->proposalsPanel()->findChild<QPushButton *>(QStringLiteral("labourProposalDecline")));
        QTRY_VERIFY(!body->proposalsPanel());
        const QString key = QStringLiteral("project-statement|r1|2027-05-17");
        QCOMPARE(page->session()->model().extensionReviews.value(key), QStringLiteral("2:1,2,3,4,5"));
        QVERIFY(page->session()->model().roles.first().commercialExtensionWeeks.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(page->session()->isSaved(), 3000);

        page->session()->model().roles.first().weeks.insert(labourWeek(QDate(2027, 5, 17), 3));
        body->refresh();
        QVERIFY(body->proposalsPanel());
        click(body->proposalsPanel()->findChild<QPushButton *>(QStringLiteral("labourProposalAccept")));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourWeekDialog"))));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourWeekOperatives"))->text(), QStringLiteral("3"));
        QCOMPARE(ratesOpened, 0); // priced already
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourWeekSave")));
        QTRY_VERIFY(!body->proposalsPanel());
        QCOMPARE(page->session()->model().extensionReviews.value(key), QStringLiteral("3:1,2,3,4,5"));
        const LabourCommercialWeek accepted =
            LabourCommercialWeekIndex(page->session()->model(), QStringLiteral("project-statement"),
                                      page->projectWeeks(), {}, QDate(2027, 5, 12))
                .week(page->session()->model().roles.first(), QDate(2027, 5, 17));
        QVERIFY(accepted.overrun);
        QCOMPARE(accepted.operatives, 3);
    }

    // "Edit budget rates" in the plan's left column stores the statement's rates and the figures
    // follow; a cancelled dialog changes nothing.
    void theBudgetRatesAreEditedFromThePlan() {
        storeCommercialModel();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        CommercialLabourPlanGrid *grid = page->commercialView()->plan()->grid();
        QTest::mouseClick(grid->frozenColumn(), Qt::LeftButton, {}, grid->ratesControl(0));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourBudgetRatesDialog"))));
        dialog->reject();
        QTRY_VERIFY(!shownDialog(page, QStringLiteral("labourBudgetRatesDialog")));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(page->session()->model().roles.first().costing(QStringLiteral("project-statement")).hourlyRate, 25.0);

        QTest::mouseClick(grid->frozenColumn(), Qt::LeftButton, {}, grid->ratesControl(0));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourBudgetRatesDialog"))));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourRatesCost"))->setText(QStringLiteral("30"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourRatesSave")));
        QTRY_COMPARE(page->session()->model().roles.first().costing(QStringLiteral("project-statement")).hourlyRate,
                     30.0);
        QCOMPARE(page->commercialView()->budgetMetric()->value(), QStringLiteral("\u00A32,400.00"));
        QCOMPARE(grid->roleLines(0).value(2), QStringLiteral("\u00A3240.00/day \u00B7 \u00A330.00/hour"));
        QTRY_VERIFY_WITH_TIMEOUT(page->session()->isSaved(), 3000);
        QCOMPARE(ProjectLabourModel::fromJson(remote->saved.last())
                     .roles.first()
                     .costing(QStringLiteral("project-statement"))
                     .hourlyRate,
                 30.0);
    }

    // The log opens on the current week, "All weeks" shows the same empty state, a new entry with no
    // hours is refused and kept, then saved and counted; its deletion asks first.
    void actualLabourIsLoggedAndDeleted() {
        storeCommercialModel();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        const QDate monday = labourMondayOf(QDate::currentDate());
        auto *weeks = page->commercialView()->findChild<QComboBox *>(QStringLiteral("labourActualWeek"));
        QVERIFY(weeks);
        QCOMPARE(weeks->count(), 2);
        QCOMPARE(weeks->itemText(0), QStringLiteral("All weeks"));
        QCOMPARE(weeks->itemText(1),
                 monday.toString(QStringLiteral("d MMM yyyy")) + QStringLiteral(" \u00B7 This week"));
        QCOMPARE(weeks->currentIndex(), 1);
        const auto emptyShown = [page] {
            for (QLabel *label : page->commercialView()->findChildren<QLabel *>()) {
                if (label->text() == QLatin1String("No actual labour is logged for the selected week.")) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(emptyShown());
        Q_EMIT weeks->activated(0);
        QCOMPARE(page->actualWeek(), std::nullopt);
        QTRY_VERIFY(emptyShown());

        click(page->commercialView()->findChild<QPushButton *>(QStringLiteral("labourAddActual")));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourActualDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add actual labour"));
        // A new entry is direct labour: no agency switch.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("labourAgencySwitch")));
        dialog->findChild<QComboBox *>(QStringLiteral("labourTradeField"))->setEditText(QStringLiteral("joiner"));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourOperativeName"))->setText(QStringLiteral("Sam Lee"));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourHoursWorked"))->setText(QStringLiteral("0"));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourHourlyRate"))->setText(QStringLiteral("20"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourActualSave")));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QVERIFY(page->session()->model().actualEntries.isEmpty());
        dialog->findChild<QLineEdit *>(QStringLiteral("labourHoursWorked"))->setText(QStringLiteral("8"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourActualSave")));
        QTRY_COMPARE(page->session()->model().actualEntries.size(), 1);
        const LabourActualEntry entry = page->session()->model().actualEntries.first();
        QCOMPARE(entry.weekStart, monday);
        QCOMPARE(entry.tradeName, QStringLiteral("Joiner"));
        QCOMPARE(entry.sourceRoleId, QStringLiteral("r1"));
        QLabel *count = nullptr;
        QTRY_VERIFY((count = page->commercialView()->findChild<QLabel *>(QStringLiteral("labourActualCount"))) &&
                    count->text() == QStringLiteral("1 entry \u00B7 \u00A3160.00"));
        QCOMPARE(page->commercialView()->liveMetrics().at(0)->value(), QStringLiteral("\u00A3160.00"));

        click(page->commercialView()->findChild<QToolButton *>(QStringLiteral("labourActualDelete")));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourRemovalDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete actual labour entry?"));
        QVERIFY(dialog->findChild<QLabel *>() != nullptr);
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourRemovalConfirm")));
        QTRY_VERIFY(page->session()->model().actualEntries.isEmpty());
        QTRY_VERIFY(emptyShown());
    }

    // A row's edit opens the entry with its role's present name; switching the agency off saves it
    // as direct labour, keeping its team sheet key.
    void anAgencyEntryEditedBecomesDirectLabour() {
        storeCommercialModel();
        ProjectLabourModel stored = ProjectLabourModel::fromJson(remote->stored.toObject());
        LabourActualEntry entry = labourEntry(QStringLiteral("project-statement"), labourMondayOf(QDate::currentDate()),
                                              QStringLiteral("Old joiner name"), 8, 20, QStringLiteral("r1"));
        entry.isAgency = true;
        entry.agencyName = QStringLiteral("Hire Co");
        entry.teamSheetSourceKey = QStringLiteral("project-statement:key");
        stored.actualEntries = {entry};
        remote->stored = QJsonDocument::fromJson(stored.toJsonText()).object();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        QToolButton *edit = nullptr;
        QTRY_VERIFY((edit = page->commercialView()->findChild<QToolButton *>(QStringLiteral("labourActualEdit"))));
        click(edit);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourActualDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit actual labour"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("labourTradeField"))->currentText(),
                 QStringLiteral("Joiner"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourAgencyName"))->text(), QStringLiteral("Hire Co"));
        auto *agency = dialog->findChild<QCheckBox *>(QStringLiteral("labourAgencySwitch"));
        QVERIFY(agency && agency->isChecked());
        QTest::mouseClick(agency, Qt::LeftButton, {}, QPoint(8, agency->height() / 2)); // on its box
        QVERIFY(!agency->isVisible());
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourActualSave")));
        QTRY_VERIFY(!page->session()->model().actualEntries.first().isAgency);
        const LabourActualEntry saved = page->session()->model().actualEntries.first();
        QCOMPARE(saved.id, entry.id);
        QCOMPARE(saved.agencyName, QString());
        QCOMPARE(saved.tradeName, QStringLiteral("Joiner"));
        QCOMPARE(saved.teamSheetSourceKey, entry.teamSheetSourceKey);
    }

    // A role's manual override replaces its predicted week; "Restore original prediction" asks, then
    // brings the prediction back into the future forecast.
    void aRolesOverrideIsRestored() {
        storeCommercialModel();
        ProjectLabourModel stored = ProjectLabourModel::fromJson(remote->stored.toObject());
        stored.forecastOverrides = {labourOverride(QStringLiteral("project-statement"), QDate(2027, 5, 3),
                                                   QStringLiteral("Carpenter"), 1, 40, 30, QStringLiteral("r1"))};
        remote->stored = QJsonDocument::fromJson(stored.toJsonText()).object();
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        LabourCommercialBody *body = page->commercialView();
        QCOMPARE(body->liveMetrics().at(1)->value(), QStringLiteral("\u00A31,200.00"));
        auto *restore = body->findChild<QToolButton *>(QStringLiteral("labourForecastDelete"));
        QVERIFY(restore);
        QCOMPARE(restore->toolTip(), QStringLiteral("Restore original prediction"));
        click(restore);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourRemovalDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Restore predicted forecast?"));
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(page->session()->model().forecastOverrides.size(), 1);
        click(body->findChild<QToolButton *>(QStringLiteral("labourForecastDelete")));
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourRemovalDialog"))));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourRemovalConfirm")));
        QTRY_VERIFY(page->session()->model().forecastOverrides.isEmpty());
        QCOMPARE(body->liveMetrics().at(1)->value(), QStringLiteral("\u00A32,000.00"));
    }

    // A new forecast starts the week after this one and its week can be picked; a line's override
    // opens with its week locked; deleting an extra forecast asks first and removes its line.
    void extraForecastLabourIsAddedChangedAndDeleted() {
        // The forecast covers the model's weeks: next week is one of them here.
        const QDate next = labourMondayOf(QDate::currentDate()).addDays(7);
        storeCommercialModel({next, QDate(2027, 5, 3), QDate(2027, 5, 10), QDate(2027, 5, 17)});
        ProjectLabourModelPage *page = openPage(true);
        QTRY_VERIFY(page->commercialView() && page->session()->isEditable());
        click(page->commercialView()->findChild<QPushButton *>(QStringLiteral("labourAddForecast")));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourForecastDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add extra forecast labour"));
        auto *picker = dialog->findChild<LabourWeekPicker *>();
        QVERIFY(picker && picker->isPickable());
        QCOMPARE(picker->week(), next);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastOperatives"))->text(),
                 QStringLiteral("1"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastHours"))->text(), QStringLiteral("40"));
        dialog->findChild<QComboBox *>(QStringLiteral("labourTradeField"))->setEditText(QStringLiteral("Plasterer"));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastOperatives"))->setText(QStringLiteral("1.5"));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastRate"))->setText(QStringLiteral("15"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourForecastSave")));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastOperatives"))->setText(QStringLiteral("2"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourForecastSave")));
        QTRY_COMPARE(page->session()->model().forecastOverrides.size(), 1);
        QCOMPARE(page->session()->model().forecastOverrides.first().weekStart, next);
        QCOMPARE(page->session()->model().forecastOverrides.first().quantity, 2);

        QPushButton *edit = nullptr;
        QTRY_VERIFY((edit = page->commercialView()->findChild<QPushButton *>(QStringLiteral("labourForecastEdit"))));
        click(edit);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourForecastDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Override future labour forecast"));
        QVERIFY(!dialog->findChild<LabourWeekPicker *>()->isPickable());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("labourForecastHours"))->text(), QStringLiteral("40"));
        dialog->reject();

        auto *remove = page->commercialView()->findChild<QToolButton *>(QStringLiteral("labourForecastDelete"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Delete extra forecast"));
        click(remove);
        QTRY_VERIFY((dialog = shownDialog(page, QStringLiteral("labourRemovalDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete extra forecast?"));
        click(dialog->findChild<QPushButton *>(QStringLiteral("labourRemovalConfirm")));
        QTRY_VERIFY(page->session()->model().forecastOverrides.isEmpty());
        QTRY_VERIFY(!page->commercialView()->findChild<QPushButton *>(QStringLiteral("labourForecastEdit")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourModelPage)
#include "test_labour_model_page.moc"
