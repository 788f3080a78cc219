// The design workspace page over an in-memory repository: what each opening and right shows, the
// visible rows and their count, rows kept across a refresh, the export and its log entry, evidence
// links, row status changes, the stage dialog, deleting, and both ways of seeding the register.

#include "design_test_types.h"
#include "fake_design_repository.h"

#include "core/platform/file_download.h"
#include "event_turns.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/records/domain/design_management_templates.h"
#include "features/design/presentation/design_register_dialogs.h"
#include "features/design/presentation/design_register_row.h"
#include "features/design/presentation/design_workspace_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

const QString workspaceProjectId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000d1");
const QString workspaceTenderId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000e1");

struct ExportCall {
    QList<DesignRecord> rows;
    DesignRegisterPdfOptions options;
};

struct WorkspaceFixture {
    testing::AppContainer container;
    std::shared_ptr<FakeDesignRepository> repository = std::make_shared<FakeDesignRepository>();
    std::shared_ptr<Project> project = std::make_shared<Project>();
    bool logAccess = true;
    bool openAnswer = true;
    QList<QUrl> opened;
    QList<ExportCall> builds;
    QList<PdfReportExport> logged;
    bool failBuild = false;
    QWidget window;
    DesignWorkspacePage *page = nullptr;

    WorkspaceFixture() {
        project->id = workspaceProjectId;
        project->projectName = QStringLiteral("Harbour Clinic");
        project->workspaceId = QStringLiteral("w1");
        project->clientName = QStringLiteral("Harbour Trust");
        project->procurementRoute = ProcurementRoute::designBuild;
        project->designStage = QStringLiteral("Technical design");
        project->designApproach = QStringLiteral("Single-stage");
        repository->stored = {
            fakeDesignRecord("r1", "Fire strategy", DesignRecordKind::team, DesignStage::conceptDesign),
            fakeDesignRecord("r2", "Roof drainage", DesignRecordKind::deliverable, DesignStage::technical),
            fakeDesignRecord("r3", "Design meeting 1", DesignRecordKind::meeting),
        };
        useFakeDesignData(container, repository, project);
        container.overrideProvider(
            projectActionLogAccessProvider,
            state::FutureProvider<bool>([this](state::Ref &) -> QCoro::Task<bool> { co_return bool(logAccess); },
                                        state::Lifetime::AutoDispose));
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
    }

    DesignWorkspacePage *open(DesignWorkspaceOpening opening = {}) {
        if (opening.projectId.isEmpty()) {
            opening.projectId = workspaceProjectId;
        }
        DesignWorkspaceServices services;
        services.openEvidence = [this](const QUrl &url) {
            opened.append(url);
            return openAnswer;
        };
        services.titleDefaults = [](QWidget *) -> QCoro::Task<ProgrammeTitleDefaults> {
            co_return ProgrammeTitleDefaults::builtIn();
        };
        services.buildPdf = [this](ProgrammeTitleDefaults, Project, QList<DesignRecord> rows,
                                   DesignRegisterPdfOptions options) -> QCoro::Task<QByteArray> {
            return fakeBuild(this, std::move(rows), std::move(options));
        };
        services.recordExport = [this](PdfReportExport pdf) -> QCoro::Task<> { return fakeRecord(this, pdf); };
        services.now = [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 0)); };
        page = new DesignWorkspacePage(opening, services);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }

    static QCoro::Task<QByteArray> fakeBuild(WorkspaceFixture *fixture, QList<DesignRecord> rows,
                                             DesignRegisterPdfOptions options) {
        if (fixture->failBuild) {
            throw std::runtime_error("fonts");
        }
        fixture->builds.append({rows, options});
        co_return QByteArray("%PDF-1.4 design");
    }
    static QCoro::Task<> fakeRecord(WorkspaceFixture *fixture, PdfReportExport pdf) {
        fixture->logged.append(pdf);
        co_return;
    }

    // Waits until the register is on screen.
    bool shown() {
        return QTest::qWaitFor([this] { return page->findChild<QLabel *>("countTag")->isVisibleTo(page); });
    }
};

template<typename T>
T *named(const QWidget *root, const QString &name) {
    return root->findChild<T *>(name);
}

bool visibleIn(const QWidget *root, const QString &name) {
    const QWidget *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

QString shownMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

QStringList headingTexts(const QWidget *page) {
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>("stageHeading")) {
        texts.append(label->text());
    }
    return texts;
}

class TestDesignWorkspacePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gating_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("contractorDesign");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("issuedView");
        QTest::addColumn<bool>("fromActionLog");
        QTest::addColumn<bool>("tenderPlanning");
        QTest::addColumn<bool>("notEnabled");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("stageLine");
        QTest::addColumn<bool>("workflow");
        QTest::addColumn<QString>("kindCaption");
        const int traditional = int(ProcurementRoute::traditional);
        const int designBuild = int(ProcurementRoute::designBuild);
        QTest::newRow("traditional without contractor design")
            << traditional << false << true << false << false << false << true << false << false << true << "Item type";
        QTest::newRow("contractor design on a traditional route")
            << traditional << true << true << false << false << false << false << true << true << true << "Item type";
        QTest::newRow("design and build editor")
            << designBuild << false << true << false << false << false << false << true << true << true << "Item type";
        QTest::newRow("issued view is read-only")
            << designBuild << false << true << true << false << false << false << false << true << true << "Item type";
        QTest::newRow("member without edit right") << designBuild << false << false << false << false << false << false
                                                   << false << true << true << "Item type";
        QTest::newRow("tender planning hides the stage line")
            << designBuild << false << true << false << false << true << false << true << false << true << "Item type";
        QTest::newRow("from the action log")
            << designBuild << false << true << false << true << true << false << true << false << false << "Section";
    }
    void gating() {
        QFETCH(int, route);
        QFETCH(bool, contractorDesign);
        QFETCH(bool, canEdit);
        QFETCH(bool, issuedView);
        QFETCH(bool, fromActionLog);
        QFETCH(bool, tenderPlanning);
        QFETCH(bool, notEnabled);
        QFETCH(bool, editing);
        QFETCH(bool, stageLine);
        QFETCH(bool, workflow);
        QFETCH(QString, kindCaption);
        WorkspaceFixture f;
        f.project->procurementRoute = ProcurementRoute(route);
        f.project->contractorDesign = contractorDesign;
        f.repository->editAnswer = canEdit;
        f.repository->issued = {fakeDesignRecord("r2", "Roof drainage", DesignRecordKind::deliverable,
                                                 DesignStage::technical, DesignRecordStatus::issued)};
        DesignWorkspaceOpening opening;
        opening.fromActionLog = fromActionLog;
        opening.tenderPlanning = tenderPlanning;
        opening.tenderId = workspaceTenderId;
        DesignWorkspacePage *page = f.open(opening);
        QVERIFY(f.shown());
        page->setIssuedView(issuedView);
        // Waits for the edit right to arrive before judging what it allows.
        QTRY_COMPARE(visibleIn(page, "designReadOnly"), !canEdit);
        QTRY_COMPARE(visibleIn(page, "addRecord"), editing);
        QCOMPARE(visibleIn(page, "designNotEnabled"), notEnabled);
        QCOMPARE(visibleIn(page, "suggestedChecklist"), editing);
        QCOMPARE(visibleIn(page, "projectActions"), !notEnabled);
        QCOMPARE(visibleIn(page, "designStageLine"), stageLine);
        QCOMPARE(visibleIn(page, "setDesignStage"), stageLine && canEdit);
        QCOMPARE(visibleIn(page, "designReadOnly"), !canEdit);
        QCOMPARE(visibleIn(page, "workflowStepStatus"), workflow);
        auto *kinds = named<QComboBox>(page, "kindFilter");
        QCOMPARE(kinds->itemText(0), fromActionLog ? QString("All design sections") : QString("All item types"));
        QCOMPARE(page->findChild<QWidget *>("kindFilter")->parentWidget()->findChild<QLabel *>()->text(), kindCaption);
        // Rows offer their actions only on an editable register.
        QVERIFY(!page->visibleRecords().isEmpty());
        DesignRegisterRow *row = page->row(page->visibleRecords().first().id);
        QVERIFY(row);
        QCOMPARE(row->editButton() != nullptr && row->editButton()->isVisibleTo(row), editing);
        if (stageLine) {
            QCOMPARE(named<QLabel>(page, "designStageLine")->text(),
                     QString("Design stage: Stage 4 - Technical Design \u00B7 Single-stage"));
        }
    }

    void visibleRowsCountAndHeadings() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto *count = named<QLabel>(page, "countTag");
        QTRY_COMPARE(count->text(), QString("3 records"));
        QCOMPARE(headingTexts(page), (QStringList{"RIBA Stage 2 - Concept Design", "RIBA Stage 4 - Technical Design",
                                                  "Stage not assigned"}));
        page->setSearchText("roof");
        QCOMPARE(count->text(), QString("1 record"));
        QVERIFY(!visibleIn(page, "designEmpty"));
        page->setSearchText("nothing like this");
        QCOMPARE(count->text(), QString("0 records"));
        QVERIFY(visibleIn(page, "designEmpty"));
        // A filtered-empty list still exports (an empty register).
        QVERIFY(named<PellorinButton>(page, "exportView")->isEnabled());

        WorkspaceFixture empty;
        empty.repository->stored.clear();
        DesignWorkspacePage *bare = empty.open();
        QVERIFY(empty.shown());
        QTRY_COMPARE(named<QLabel>(bare, "countTag")->text(), QString("0 records"));
        QVERIFY(!named<PellorinButton>(bare, "exportView")->isEnabled());
    }

    void rowsKeepUnsavedEditsAcrossRefresh() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        DesignRegisterRow *row = page->row("r2");
        row->updateEdit()->setPlainText("Chased the drainage engineer");
        const int reads = f.repository->reads;
        f.repository->stored[1].package = "Drainage";
        page->refresh();
        QTRY_VERIFY(f.repository->reads > reads);
        QTRY_COMPARE(page->row("r2")->record().package, QString("Drainage"));
        QCOMPARE(page->row("r2"), row);
        QCOMPARE(row->updateEdit()->toPlainText(), QString("Chased the drainage engineer"));
    }

    // A refresh lays the new list over the rows shown: what did not change keeps its widget, the
    // scroll position and the focus (with what is typed there), and only the changed rows differ.
    void refreshKeepsWhatDidNotChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("touched"); // the record whose row may differ afterwards
        QTest::newRow("same records") << "none"
                                      << "";
        QTest::newRow("a record changed") << "package"
                                          << "d04";
        QTest::newRow("a record deleted") << "delete"
                                          << "d04";
        QTest::newRow("a record added") << "add"
                                        << "d99";
    }
    void refreshKeepsWhatDidNotChange() {
        QFETCH(QString, change);
        QFETCH(QString, touched);
        WorkspaceFixture f;
        f.repository->stored.clear();
        const DesignStage stages[] = {DesignStage::conceptDesign, DesignStage::coordination, DesignStage::technical};
        for (int i = 0; i < 30; ++i) {
            f.repository->stored.append(fakeDesignRecord(QString("d%1").arg(i, 2, 10, QChar('0')),
                                                         QString("Sheet %1").arg(i, 2, 10, QChar('0')),
                                                         DesignRecordKind::deliverable, stages[i / 10]));
        }
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_COMPARE(page->visibleRecords().size(), 30);
        auto *scroll = page->findChild<QScrollArea *>();
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        DesignRegisterRow *focused = page->row("d15");
        QVERIFY(focused);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        focused->updateEdit()->setFocus();
        QTest::keyClicks(focused->updateEdit(), "Chasing the engineer");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(focused->updateEdit()));
        const int scrolled = scroll->verticalScrollBar()->value();
        QHash<QString, QPointer<DesignRegisterRow>> rows;
        for (const DesignRecord &record : page->visibleRecords()) {
            rows.insert(record.id, page->row(record.id));
        }
        QList<QPointer<QLabel>> headings;
        for (QLabel *heading : page->findChildren<QLabel *>("stageHeading")) {
            headings.append(heading);
        }
        QCOMPARE(headings.size(), 3);

        if (change == "package") {
            f.repository->stored[4].package = "Drainage";
        } else if (change == "delete") {
            f.repository->stored.removeAt(4);
        } else if (change == "add") {
            f.repository->stored.append(
                fakeDesignRecord("d99", "Sheet 99", DesignRecordKind::deliverable, DesignStage::technical));
        }
        const int reads = f.repository->reads;
        page->refresh();
        QTRY_VERIFY(f.repository->reads > reads);
        runQueuedWork();

        if (change == "package") {
            QTRY_COMPARE(page->row(touched)->record().package, QString("Drainage"));
            QCOMPARE(page->row(touched), rows.value(touched).data());
        } else if (change == "delete") {
            QTRY_VERIFY(!page->row(touched));
            QVERIFY(!rows.value(touched));
        } else if (change == "add") {
            QTRY_VERIFY(page->row(touched));
            QVERIFY(page->row(touched)->isVisibleTo(page));
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it.key() != touched) {
                QVERIFY2(it.value() && page->row(it.key()) == it.value(), qPrintable(it.key()));
            }
        }
        for (const QPointer<QLabel> &heading : std::as_const(headings)) {
            QVERIFY(heading);
        }
        QCOMPARE(page->findChildren<QLabel *>("stageHeading").size(), 3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(focused->updateEdit()));
        QCOMPARE(focused->updateEdit()->toPlainText(), QString("Chasing the engineer"));
        if (change != "delete") {
            QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
        }
        // The rows stand in the order of the visible records.
        int previousY = -1;
        for (const DesignRecord &record : page->visibleRecords()) {
            DesignRegisterRow *row = page->row(record.id);
            QVERIFY2(row && row->isVisibleTo(page), qPrintable(record.id));
            const int y = row->mapTo(page, QPoint(0, 0)).y();
            QVERIFY2(y > previousY, qPrintable(record.id));
            previousY = y;
        }
    }

    void rowFilteredOutKeepsItsEdits() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        DesignRegisterRow *row = page->row("r2");
        row->updateEdit()->setPlainText("Level 3 outlets moved");
        page->setSearchText("fire");
        QVERIFY(!row->isVisibleTo(page));
        page->setSearchText("");
        QCOMPARE(page->row("r2"), row);
        QVERIFY(row->isVisibleTo(page));
        QCOMPARE(row->updateEdit()->toPlainText(), QString("Level 3 outlets moved"));
    }

    void longRegisterBuildsRowsAsTheyScrollIntoView() {
        WorkspaceFixture f;
        f.repository->stored.clear();
        for (int i = 0; i < 450; ++i) {
            f.repository->stored.append(fakeDesignRecord(QString("bulk-%1").arg(i, 3, 10, QChar('0')),
                                                         QString("Sheet %1").arg(i), DesignRecordKind::deliverable,
                                                         DesignStage::technical));
        }
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_COMPARE(page->visibleRecords().size(), 450);
        QCOMPARE(named<QLabel>(page, "countTag")->text(), QString("450 records"));
        QCOMPARE(page->builtRows(), DesignWorkspacePage::lazyRowBatch);
        auto *scroll = page->findChild<QScrollArea *>();
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(page->builtRows(), 2 * DesignWorkspacePage::lazyRowBatch);
        // The new rows make the page longer; the next scroll to its end builds the rest.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > scroll->verticalScrollBar()->value());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(page->builtRows(), 450);
    }

    void exportWritesThenRecords_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("failBuild");
        QTest::addColumn<int>("logged");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << false << false << 1 << "";
        QTest::newRow("cancelled panel records nothing") << true << false << 0 << "";
        QTest::newRow("build fails") << false << true << 0 << "Could not export the design register. Please retry.";
    }
    void exportWritesThenRecords() {
        QFETCH(bool, cancel);
        QFETCH(bool, failBuild);
        QFETCH(int, logged);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString target = folder.filePath("register.pdf");
        QString suggested;
        WorkspaceFixture f;
        bindPort(f.container, downloadSaveLocationPort,
                 SaveLocationChooser([&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     suggested = fileName;
                     co_return cancel ? std::nullopt : std::optional<QString>(target);
                 }));
        f.failBuild = failBuild;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        page->setSearchText("r");
        QTest::mouseClick(named<PellorinButton>(page, "exportView"), Qt::LeftButton);
        QTRY_VERIFY(failBuild ? !shownMessage(page).isEmpty() : !suggested.isEmpty());
        runQueuedWork();
        QCOMPARE(shownMessage(page), message);
        QCOMPARE(f.logged.size(), logged);
        if (failBuild) {
            return;
        }
        QCOMPARE(suggested, QString("Pellorin-design-management-register.pdf"));
        QCOMPARE(f.builds.size(), 1);
        QCOMPARE(f.builds.first().rows.size(), page->visibleRecords().size());
        QVERIFY(f.builds.first().options.combined);
        QVERIFY(f.builds.first().options.groupByStage);
        QCOMPARE(f.builds.first().options.reportTitle, QString("Design Management Register"));
        QCOMPARE(QFile::exists(target), !cancel);
        if (logged) {
            const PdfReportExport &pdf = f.logged.first();
            QCOMPARE(pdf.bytes, QByteArray("%PDF-1.4 design"));
            QCOMPARE(pdf.fileName, QString("Pellorin-design-management-register.pdf"));
            QCOMPARE(pdf.issuedTo, QString("Harbour Trust"));
            QCOMPARE(pdf.projectId, workspaceProjectId);
            QCOMPARE(pdf.reference, QString("team"));
            QCOMPARE(pdf.reportType, QString("Design Management Register"));
            QCOMPARE(pdf.title, QString("Design Management Register"));
            QCOMPARE(pdf.workspaceId, QString("w1"));
        }
    }

    void evidenceLinkOpensOrSaysSo() {
        WorkspaceFixture f;
        f.repository->stored[1].evidence = "https://docs.example.com/roof";
        f.repository->stored[0].evidence = "www.example.com/fire";
        f.openAnswer = false;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        auto *link = page->row("r2")->findChild<PellorinButton *>("evidenceLink");
        QVERIFY(link);
        QCOMPARE(link->text(), QString("https://docs.example.com/roof"));
        QVERIFY(!page->row("r1")->findChild<PellorinButton *>("evidenceLink"));
        QCOMPARE(page->row("r1")->findChild<QLabel *>("evidenceText")->text(),
                 QString("Evidence: www.example.com/fire"));
        link->click();
        QCOMPARE(f.opened, (QList<QUrl>{QUrl("https://docs.example.com/roof")}));
        QTRY_COMPARE(shownMessage(page), QString("Could not open this evidence link."));
    }

    void statusChangeFromRow_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        QTest::newRow("approval without evidence")
            << DesignRecordStatus::approved << false
            << "Approval or issue requires a responsible person and an evidence reference. Use Edit / review to add "
               "the missing information."
            << false;
        QTest::newRow("save refused") << DesignRecordStatus::inReview << true
                                      << "Status could not be saved. The record or your access may have changed. "
                                         "Refresh and try again."
                                      << false;
        QTest::newRow("saved") << DesignRecordStatus::inReview << false << "" << true;
    }
    void statusChangeFromRow() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(bool, failSave);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        WorkspaceFixture f;
        f.repository->approveAnswer = true;
        f.repository->failSaves = failSave;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        auto change = page->changeStatus("r2", status);
        QTRY_VERIFY(!message.isEmpty() ? shownMessage(page) == message : !f.repository->saves.isEmpty());
        QCOMPARE(f.repository->saves.size(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(f.repository->saves.first().status, status);
            QCOMPARE(f.repository->saves.first().version, 1);
            QTRY_COMPARE(page->row("r2")->record().status, status);
        }
    }

    void inlineSaveValidatesFirst() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        auto blank = page->saveInlineFields("r2", QJsonObject{{"title", "  "}});
        QTRY_COMPARE(shownMessage(page), QString("Enter a title."));
        QVERIFY(f.repository->saves.isEmpty());
        // A current update is not checked by the page: the repository refuses an invalid record.
        f.repository->stored[1].status = DesignRecordStatus::approved;
        page->refresh();
        QTRY_COMPARE(page->row("r2")->record().status, DesignRecordStatus::approved);
        bool answer = true;
        [](DesignWorkspacePage *screen, bool *out) -> QCoro::Task<> {
            *out = co_await screen->saveUpdate("r2", "Sent to client");
        }(page, &answer);
        QTRY_VERIFY(!answer);
        QVERIFY(f.repository->saves.isEmpty());
    }

    void deleteRefusedKeepsDialogOpen() {
        WorkspaceFixture f;
        f.repository->failDeletes = true;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->row("r2"));
        auto removal = page->deleteRecord("r2");
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designDeleteDialog")));
        named<PellorinButton>(dialog, "confirmDelete")->click();
        auto *error = named<QLabel>(dialog, "deleteError");
        QTRY_VERIFY(error->isVisibleTo(dialog));
        QCOMPARE(error->text(), QString("Could not delete. The record may have changed or your access may have "
                                        "changed. Reload and try again."));
        QVERIFY(named<PellorinButton>(dialog, "confirmDelete")->isEnabled());
        f.repository->failDeletes = false;
        named<PellorinButton>(dialog, "confirmDelete")->click();
        QTRY_VERIFY(!page->findChild<QDialog *>("designDeleteDialog"));
        QTRY_VERIFY(!page->row("r2"));
    }

    void designStageSaveWithoutRowBack() {
        WorkspaceFixture f;
        f.repository->stageRowBack = false;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto setting = page->setDesignStage();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designStageDialog")));
        auto *stage = named<QComboBox>(dialog, "designStage");
        QCOMPARE(stage->currentText(), QString("Stage 4 - Technical Design"));
        named<PellorinButton>(dialog, "saveDesignStage")->click();
        QTRY_COMPARE(shownMessage(page), QString("Could not save the design stage. Please retry."));
    }

    void suggestedChecklistAddsInTickOrder() {
        WorkspaceFixture f;
        const QList<DesignRecord> templates = designManagementTemplates(workspaceProjectId);
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto seeding = page->addSuggestedChecklist();
        SuggestedDesignChecklistDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<SuggestedDesignChecklistDialog *>()));
        const int candidates = int(templates.size());
        QVERIFY(!dialog->addSelectedButton()->isEnabled());
        dialog->box(templates[5].id)->click();
        dialog->box(templates[2].id)->click();
        dialog->box(templates[9].id)->click();
        QCOMPARE(dialog->countText(), QString("3 of %1 selected").arg(candidates));
        dialog->clearButton()->click();
        QCOMPARE(dialog->countText(), QString("0 of %1 selected").arg(candidates));
        dialog->box(templates[5].id)->click();
        dialog->box(templates[2].id)->click();
        f.repository->failAdds = true;
        dialog->addSelectedButton()->click();
        QTRY_COMPARE(dialog->errorText(), QString("Could not add responsibilities. Please try again."));
        QCOMPARE(dialog->selection().size(), 2);
        f.repository->failAdds = false;
        dialog->addSelectedButton()->click();
        QTRY_VERIFY(!page->findChild<SuggestedDesignChecklistDialog *>());
        QCOMPARE(f.repository->additions.size(), 1);
        QCOMPARE(f.repository->additions.first().first().id, templates[5].id);
        QCOMPARE(f.repository->additions.first().last().id, templates[2].id);
        QTRY_VERIFY(page->row(templates[5].id));
    }

    void suggestedChecklistWhenEverythingIsThere() {
        WorkspaceFixture f;
        f.repository->stored = designManagementTemplates(workspaceProjectId);
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto seeding = page->addSuggestedChecklist();
        SuggestedDesignChecklistDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<SuggestedDesignChecklistDialog *>()));
        QVERIFY(dialog->findChild<QLabel *>("nothingToAdd"));
        QCOMPARE(dialog->findChild<QLabel *>("nothingToAdd")->text(),
                 QString("All suggested items have already been added."));
        QVERIFY(!dialog->addSelectedButton()->isEnabled());
        dialog->reject();
    }

    void companyTemplateAppliedTwiceAddsOnce() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        const QList<QJsonObject> entries{
            QJsonObject{{"key", "k1"}, {"title", "Acoustic report"}, {"kind", "deliverable"}, {"package", "MEP"}},
            QJsonObject{{"key", "k2"}, {"title", "fire strategy"}, {"kind", "team"}}};
        bool done = false;
        const auto apply = [&](QList<QJsonObject> chosen) {
            done = false;
            [](DesignWorkspacePage *screen, QList<QJsonObject> items, bool *finished) -> QCoro::Task<> {
                co_await screen->applyCompanyTemplate(items);
                *finished = true;
            }(page, chosen, &done);
        };
        apply(entries);
        QTRY_VERIFY(done);
        // "fire strategy" differs in case from the stored "Fire strategy": the template adds it.
        QCOMPARE(f.repository->additions.size(), 1);
        QCOMPARE(f.repository->additions.first().size(), 2);
        apply(entries);
        QTRY_VERIFY(done);
        QCOMPARE(f.repository->additions.size(), 1);
        // An entry naming no kind fails the whole apply before anything is written.
        QList<QJsonObject> broken = entries;
        broken.prepend(QJsonObject{{"key", "k3"}, {"title", "New"}, {"kind", "drawing"}});
        broken.append(QJsonObject{{"key", "k4"}, {"title", "Another"}, {"kind", "brief"}});
        bool failed = false;
        [](DesignWorkspacePage *screen, QList<QJsonObject> items, bool *refused) -> QCoro::Task<> {
            try {
                co_await screen->applyCompanyTemplate(items);
            } catch (const AppError &) {
                *refused = true;
            }
        }(page, broken, &failed);
        QTRY_VERIFY(failed);
        QCOMPARE(f.repository->additions.size(), 1);
    }

    void revisionHistoryNamesAuthors() {
        WorkspaceFixture f;
        f.repository->failNames = true;
        f.repository->historyEntries = {
            DesignHistoryEntry::fromJson(QJsonObject{{"changed_at", "2026-03-05T09:07:00Z"},
                                                     {"changed_by", "u1"},
                                                     {"previous", QJsonObject{{"design_stage", "Briefing"}}},
                                                     {"current", QJsonObject{{"design_stage", "Technical design"}}}})};
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto showing = page->showHistory();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designHistoryDialog")));
        auto *card = dialog->findChild<DesignHistoryCard *>();
        QVERIFY(card);
        QCOMPARE(card->badgeText(), QString("Updated"));
        QCOMPARE(card->findChild<QLabel *>("historyTitle")->text(), QString("Project design settings"));
        QStringList texts;
        for (const QLabel *label : card->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains("Changed by Name unavailable"));
        QVERIFY(texts.contains("Design stage"));
        QVERIFY(card->findChild<QWidget *>("field:design_stage"));
        dialog->reject();

        f.repository->failHistory = true;
        auto failing = page->showHistory();
        QTRY_COMPARE(shownMessage(page), QString("Could not load revision history."));
    }

    void registerWorkflowStepForTheTender() {
        WorkspaceFixture f;
        f.repository->tenderOfProject = workspaceTenderId;
        f.repository->workflowMap = QJsonObject{{"step:design:team:status", "completed"}};
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->findChild<WorkflowStepStatusButton *>());
        auto *button = page->findChild<WorkflowStepStatusButton *>();
        QTRY_COMPARE(button->statusText(), QString("Completed"));
        QCOMPARE(button->toolTip(), QString("Design Management Register status"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDesignWorkspacePage)
#include "test_design_workspace_page.moc"
