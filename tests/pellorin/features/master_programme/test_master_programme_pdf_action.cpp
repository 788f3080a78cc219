// The master programme's "Master PDF" as a user meets it: the lines the view shows, earliest start
// first, saved under the chart window's dated name; a failure says why.

#include "core/pdf/pdf_output.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/programme/data/company_programme_providers.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "composed_app.h"
#include "fake_navigation.h"
#include "pdf_readback.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::day;

namespace {

// Builds a project row lasting 60 days from its start. The manager is the placeholder "TBC" so
// that the save test can check it stays out of the PDF.
MasterProgrammeProjectRow pdfActionRow(const QString &id, const QString &name, QDate start) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.projectName = name;
    row.project.status = ProjectStatus::active;
    row.project.projectManagerName = QStringLiteral("TBC");
    row.start = start;
    row.finish = start.addDays(60);
    return row;
}

// Replaces what the page reads with fixed providers and leaves the test to create the page, so the
// overrides are in place before anything is read. The host is declared after the container and is
// therefore destroyed before it.
class PdfActionFixture {
public:
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    QPointer<MasterProgrammePage> page;
    // Listed with the later start first: Quay House starts today and Mill Lane 14 days ago. Mill
    // Lane can then come first in the PDF only if the lines are sorted by start.
    QList<MasterProgrammeProjectRow> rows{pdfActionRow("p1", "Quay House", QDate::currentDate()),
                                          pdfActionRow("p2", "Mill Lane", QDate::currentDate().addDays(-14))};
    // While unset, the rows load. Once set, the next run of the rows provider throws this text as
    // an AppError.
    std::optional<QString> rowsFail;
    QTemporaryDir dir;
    QStringList offered;
    // Whether the button was disabled at the moment the save location was asked for.
    bool buildingWhileSaving = false;

    PdfActionFixture() {
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                Workspace workspace;
                workspace.id = QStringLiteral("w1");
                co_return std::optional<Workspace>(workspace);
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.id = QStringLiteral("m1");
                                           member.companyRole = CompanyRole::manager;
                                           co_return std::optional<WorkspaceMember>(member);
                                       }));
        // The lambda reads rows and rowsFail through this on each run, so a test can change either
        // one and invalidate the provider to have the change seen.
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [this](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           if (rowsFail) {
                                               throw AppError(*rowsFail);
                                           }
                                           const QList<MasterProgrammeProjectRow> copy = rows;
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        // Takes the place of a save dialog: it records the suggested name and answers with a path
        // in the temporary directory, so a real file is written there.
        bindPort(container, pdfSaveLocationPort,
                 SaveLocationChooser([this](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     offered << fileName;
                     // The busy state lasts only while the save is running, so it is noted here,
                     // in the middle of it. The page must already be set when this runs.
                     buildingWhileSaving = !page->masterPdfButton()->isEnabled();
                     co_return dir.filePath(fileName);
                 }));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        host.resize(1400, 900);
    }
    ~PdfActionFixture() {
        // The page goes first, while the container, the navigation and the members captured by the
        // provider lambdas still exist. If the page is already gone, the QPointer is null and the
        // delete does nothing.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // Gives an empty string when no message is up, so a test can poll it until the expected text
    // appears.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&host);
        return shown ? shown->text() : QString();
    }
};

} // namespace

class TestMasterProgrammePdfAction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void masterPdfSavesTheShownLines_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("every line, earliest start first")
            << QString() << QStringList{QStringLiteral("Mill Lane"), QStringLiteral("Quay House")};
        QTest::newRow("the search applies") << QStringLiteral("Quay") << QStringList{QStringLiteral("Quay House")};
    }
    void masterPdfSavesTheShownLines() {
        QFETCH(QString, search);
        QFETCH(QStringList, printed);
        PdfActionFixture f;
        f.page = new MasterProgrammePage(&f.host);
        f.host.show();
        // The rows arrive through asynchronous providers, so the search and the click wait until
        // lines are shown.
        QTRY_VERIFY(!f.page->shownProjectIds().isEmpty());
        f.page->searchField()->setText(search);
        QCOMPARE(writtenText(f.page->masterPdfButton()), QStringLiteral("Master PDF"));
        f.page->masterPdfButton()->click();
        // Building the PDF gets 20 seconds instead of the default wait of the QTRY macros.
        QTRY_COMPARE_WITH_TIMEOUT(f.offered.size(), 1, 20000);
        // The name is offered before the file is written, so the file is read only once the button
        // is enabled again.
        QTRY_VERIFY(f.page->masterPdfButton()->isEnabled());
        QVERIFY(f.buildingWhileSaving);
        QCOMPARE(writtenText(f.page->masterPdfButton()), QStringLiteral("Master PDF"));
        QCOMPARE(f.offered.first(), QStringLiteral("master-programme-") +
                                        f.page->windowStart().toString(QStringLiteral("yyyy-MM-dd")) +
                                        QStringLiteral(".pdf"));
        QFile saved(f.dir.filePath(f.offered.first()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = testing::pdfPageTexts(saved.readAll()).join(u' ');
        QVERIFY2(text.contains(QStringLiteral("Master Programme")), qPrintable(text));
        // Starting at -1 lets the first printed name pass at any position; each later one must
        // stand further on. With the search "Quay", Mill Lane must be missing and takes no part in
        // the order check.
        qsizetype at = -1;
        for (const QString &name : {QStringLiteral("Mill Lane"), QStringLiteral("Quay House")}) {
            QCOMPARE(text.contains(name), printed.contains(name));
            if (printed.contains(name)) {
                QVERIFY(text.indexOf(name) > at);
                at = text.indexOf(name);
            }
        }
        QVERIFY(!text.contains(QStringLiteral("TBC"))); // a placeholder manager is not printed
    }

    void aFailedBuildSaysWhy() {
        PdfActionFixture f;
        f.page = new MasterProgrammePage(&f.host);
        f.host.show();
        QTRY_VERIFY(!f.page->shownProjectIds().isEmpty());
        // Set only after the page has shown its rows, so the page opens normally and the failure
        // belongs to the PDF action.
        f.rowsFail = QStringLiteral("Rows are unavailable.");
        f.container.invalidate(companyMasterProgrammeProvider);
        f.page->masterPdfButton()->click();
        QTRY_COMPARE(f.message(), QStringLiteral("Master Programme PDF could not open. Rows are unavailable."));
        // The failure came before the save step, so no file name was offered. The button must
        // still come back for another try.
        QVERIFY(f.offered.isEmpty());
        QTRY_VERIFY(f.page->masterPdfButton()->isEnabled());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// it supplies the meta-object through which QTest finds the slots.
PELLORIN_TEST_MAIN(TestMasterProgrammePdfAction)
#include "test_master_programme_pdf_action.moc"
