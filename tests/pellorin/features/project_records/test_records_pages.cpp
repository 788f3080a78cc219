// The register as the route table builds it: the section it opens on, its back control, and where
// back leads (popping back to the notifications, or the return path, or the project).

#include "core/navigation/page_registry.h"
#include "fake_navigation.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/records_pages.h"

#include <QPushButton>
#include <QTest>

#include "test_registry.h"

namespace {
namespace recordspagestest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

// Drives the page the way the route table does: finds the factory by name, builds the widget from
// its arguments, clicks back and reads what the fake navigation logged. The rows share one fake,
// owned by this object.
class TestRecordsPages : public QObject {
    Q_OBJECT

    FakeNavigation m_navigation;

private Q_SLOTS:
    // The factory lookup further down depends on this registration, and the back click needs a
    // current navigation to act on, so both are set up before the first row runs.
    void initTestCase() {
        registerRecordsPages();
        AppNavigation::setCurrent(&m_navigation);
    }
    // The pointer leads to a member of this object, so it is cleared before the object goes away.
    void cleanupTestCase() { AppNavigation::setCurrent(nullptr); }

    void backLeadsWhereThePageCameFrom_data() {
        // QFETCH looks columns up by name and type, so a change here must be repeated in the test
        // function.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("backText");
        QTest::addColumn<int>("backWidth");
        QTest::addColumn<QString>("move");
        QTest::newRow("from notifications")
            << "/projects/p-1/snag-list?from=notifications"
            << QVariantMap{{"initialSection", "Snag List"}, {"hasBackAction", true}} << "Snag List"
            << "Notifications" << 180 << "pop";
        QTest::newRow("from a dashboard breakdown")
            << "/projects/p-1/actions?section=RFIs&from=dashboard-breakdown"
            << QVariantMap{{"initialSection", "RFIs"}, {"returnPath", "/dashboard"}} << "RFIs"
            << "Overview" << 156 << "go /dashboard";
        // Section names match by exact case: "rfis" is not "RFIs", so the page falls back to
        // "All". With neither a back action nor a return path, back goes to the project.
        QTest::newRow("plain, unknown section")
            << "/projects/p-1/actions?section=rfis" << QVariantMap{{"initialSection", "rfis"}} << "All"
            << "Overview" << 156 << "go /projects/p-1";
    }
    void backLeadsWhereThePageCameFrom() {
        QFETCH(QString, location);
        QFETCH(QVariantMap, args);
        QFETCH(QString, section);
        QFETCH(QString, backText);
        QFETCH(int, backWidth);
        QFETCH(QString, move);
        m_navigation.at = location;
        // Popping is possible in all three rows, so the two that expect a "go" show that this
        // alone does not make back pop. The log is emptied because the fake outlives a row.
        m_navigation.poppable = true;
        m_navigation.log.clear();
        args.insert(QStringLiteral("id"), QStringLiteral("p-1"));
        Project passed;
        passed.id = QStringLiteral("p-1");
        passed.projectName = QStringLiteral("Mill Lane");
        args.insert(QStringLiteral("project"), QVariant::fromValue(passed));
        const AppPageFactory factory = appPageFactory(QStringLiteral("ProjectActionsPage"));
        QVERIFY(factory);
        std::unique_ptr<QWidget> widget(factory(AppPageRequest{{}, QStringLiteral("ProjectActionsPage"), args}));
        auto *page = qobject_cast<ProjectActionsPage *>(widget.get());
        QVERIFY(page);
        QCOMPARE(page->sectionLabel(), section);
        QPushButton *back = page->topBarButton(QStringLiteral("records-back"));
        QVERIFY(back);
        QCOMPARE(back->text(), backText);
        QCOMPARE(back->width(), backWidth);
        back->click();
        // Comparing the whole log also shows that one click makes exactly one move.
        QCOMPARE(m_navigation.log, QStringList{move});
    }
};

} // namespace recordspagestest

using recordspagestest::TestRecordsPages;

} // namespace

PELLORIN_TEST_MAIN(TestRecordsPages)
#include "test_records_pages.moc"
