// The statement screen's output actions pressed in its header, over the app's own composition: the
// PDF report reaches the preview, the links register too, and "Excel" saves a workbook where the
// save panel points and says so.

#include "composed_app.h"
#include "fake_commercial_remote.h"

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/session/current_member.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/commercial/data/commercial_statement_workbook_reader.h"
#include "features/commercial/presentation/commercial_page.h"
#include "model/members/data/permissions_providers.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/transient_message.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;

namespace {

// The overridden project, the stored row and the page all use this id. If one of them differed,
// the page would not find its statement.
const QString outputsProject = QStringLiteral("p-out");

// Reads the messages that exist under the window at this moment. One that has already been deleted
// is no longer in the answer, so callers poll for the text they expect.
QStringList outputsMessages(QWidget *window) {
    QStringList texts;
    for (const TransientMessage *message : window->findChildren<TransientMessage *>()) {
        texts << message->text();
    }
    return texts;
}

} // namespace

// One long test, since the outputs share one composed page: the providers are replaced first, then
// the page is built and loaded, and then the buttons are pressed one after another.
class TestCommercialPageOutputs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The preview handler holds a reference to a local list of the test, so it must be taken away
    // before another test could open a preview.
    void cleanup() { PdfOutput::unregisterPreview(this); }

    void headerActionsReachTheirOutputs() {
        // Declared before the host and so destroyed after it: the folder is still there while the
        // app that writes into it is being taken down.
        QTemporaryDir folder;
        ComposedHost host;
        state::ProviderContainer &container = host.container();
        Project project;
        project.id = outputsProject;
        project.projectName = QStringLiteral("Quay");
        project.clientName = QStringLiteral("Acme Homes");
        // The overrides stand before the page is created, so its first reads already meet them and
        // not the app's own sources.
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [project](state::Ref &) -> QCoro::Task<QList<Project>> {
                                                             co_return QList<Project>{project};
                                                         }));
        WorkspaceMember admin;
        // The project assignments further down are empty, so what this member may do in the header
        // rests on the company role.
        admin.companyRole = CompanyRole::companyAdmin;
        container.overrideProvider(
            currentWorkspaceMemberProvider,
            state::FutureProvider<std::optional<WorkspaceMember>>(
                [admin](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return admin; }));
        container.overrideFamily(projectAssignmentsProvider,
                                 state::FutureProviderFamily<QList<ProjectAssignment>, QString>(
                                     [](state::Ref &, QString) -> QCoro::Task<QList<ProjectAssignment>> {
                                         co_return QList<ProjectAssignment>();
                                     }));
        auto remote = std::make_shared<FakeCommercialRemote>();
        // One stored statement with the id "main" and the name "Main works". Both come back below:
        // the name in the PDF's file name and in the message, the id in the exported workbook.
        remote->rows.append(QJsonObject{
            {"project_id", outputsProject},
            {"statement_json",
             QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}}}}}},
            {"updated_at", "2026-04-02T10:00:00+00:00"}});
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>(
                [remote](state::Ref &) {
                    return std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
                },
                state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));
        const QString saved = folder.filePath(QStringLiteral("statement.xlsx"));
        // Answers a fixed path in place of the save panel and ignores the name suggested, so the
        // test knows where to look for the workbook.
        host.bind(
            downloadSaveLocationPort,
            SaveLocationChooser([saved](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return saved; }));
        QStringList previews;
        PdfOutput::registerPreview(this, [&previews](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
            // Keeps the first five bytes in front of the name, so one string proves both. A real
            // PDF starts with "%PDF-", which gives "%PDF-" +
            // "quay-main-works-financial-statement.pdf"; the dash belongs to the header and not to
            // the name.
            previews << QString::fromLatin1(request.bytes.left(5)) + request.name;
            co_return false;
        });

        auto *page = new CommercialPage({outputsProject, std::nullopt}, host.window());
        (new QVBoxLayout(host.window()))->addWidget(page);
        host.window()->resize(1600, 1000);
        host.window()->show();
        // The buttons act on the loaded statement, so the test waits until the page has its
        // project and has finished loading.
        QTRY_VERIFY(page->statementView() && page->pageState() && page->pageState()->project() &&
                    !page->pageState()->isLoading());

        // A rebuilt frame replaces the header: press the button on screen.
        const auto shown = [&](const char *name) -> QAbstractButton * {
            // Two buttons of one name can exist for a while, the old header's and the new one's.
            // The visible one is taken, and null means that none is on screen yet.
            for (QAbstractButton *button : host.window()->findChildren<QAbstractButton *>(QString::fromLatin1(name))) {
                if (button->isVisible()) {
                    return button;
                }
            }
            return nullptr;
        };
        const auto press = [&](const char *name) {
            // Waits for the button and then looks it up again for the click, so no pointer is kept
            // across a rebuild. On a timeout just this lambda returns.
            QTRY_VERIFY2(shown(name), name);
            shown(name)->click();
        };
        // The header's actions in their order, each with what it does on hover.
        QTRY_VERIFY(shown("commercialSave"));
        QStringList header;
        const QWidget *bar = shown("commercialSave")->parentWidget(); // the header's action area
        for (QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->objectName().startsWith(QStringLiteral("commercial"))) {
                header << button->objectName() + QStringLiteral(": ") + button->toolTip();
            }
        }
        // Compares order as well as content. The Save button's tooltip is read from the button
        // itself, so its wording is left open here.
        QCOMPARE(header,
                 (QStringList{
                     "commercialProjectOverview: Return to the project overview.",
                     "commercialBackToCvr: Return to this project\u2019s Cost Value Reconciliation.",
                     "commercialExcel: Choose a financial statement and export a branded Excel workbook with live "
                     "formulas.",
                     "commercialImportClientExcel: Import client approval statuses and comments from a returned "
                     "Pellorin Excel statement.",
                     "commercialLinksSent: Create a branded report showing the commercial links sent, included items "
                     "and responses.",
                     "commercialLiveReviewLink: Copy a client review link that updates this commercial statement.",
                     "commercialNewReviewLink: End the review link shared before and share a new one.",
                     "commercialPdfReport: Create a clean issue PDF of the financial statement.",
                     "commercialSave: " + shown("commercialSave")->toolTip()}));
        press("commercialPdfReport");
        // Counts the previews before reading the last one, so that the name checked belongs to
        // this press and not to the one before.
        QTRY_COMPARE(previews.size(), 1);
        QCOMPARE(previews.last(), QStringLiteral("%PDF-quay-main-works-financial-statement.pdf"));
        press("commercialLinksSent");
        QTRY_COMPARE(previews.size(), 2);
        QCOMPARE(previews.last(), QStringLiteral("%PDF-quay-commercial-links-sent.pdf"));
        press("commercialExcel");
        // The message is the sign that the file has been written, so the workbook is opened after
        // it has appeared.
        QTRY_VERIFY(outputsMessages(host.window()).contains(QStringLiteral("Main works Excel statement downloaded.")));
        QFile workbook(saved);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // Reads the workbook back with the app's own reader. That the statement's id survives
        // shows that the file is complete enough to be imported again.
        QCOMPARE(parseCommercialFinancialStatementXlsx(workbook.readAll()).statementId, QStringLiteral("main"));
        QVERIFY(shown("commercialImportClientExcel"));
        QVERIFY(shown("commercialLiveReviewLink"));
        for (const QString &message : outputsMessages(host.window())) {
            QVERIFY2(!message.startsWith(QStringLiteral("Export failed")), qPrintable(message));
        }
    }
};

PELLORIN_TEST_MAIN(TestCommercialPageOutputs)
#include "test_commercial_page_outputs.moc"
