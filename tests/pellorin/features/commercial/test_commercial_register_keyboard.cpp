// A statement edited from the keyboard alone, on the page as the app composes it: the user tabs into
// the change control register and types; each keystroke reaches the page's working copy, Escape puts
// back what the cell held, and the autosave stores what was typed.

#include "composed_app.h"
#include "fake_commercial_remote.h"

#include "async/wait_for.h"
#include "core/session/current_member.h"
#include "features/commercial/presentation/commercial_page.h"
#include "features/commercial/presentation/commercial_section_panel.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/members/data/permissions_providers.h"
#include "model/projects/data/projects_providers.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;

namespace {

const QString keyboardProject = QStringLiteral("p-keys");

// Types `text` into whatever has the keyboard, one key at a time, as a user does.
void crkType(const QString &text) {
    for (const QChar c : text) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, c.toLatin1());
    }
}

// A backend that stores the statement it is given, as the hosted one does.
struct CrkStoringRemote : FakeCommercialRemote {
    QJsonObject stored;
    QCoro::Task<Rows> update(QJsonObject row, QList<RowFilter>, QString) override {
        ++writes;
        row.insert("updated_at", "2026-12-16T10:00:00.000001+00:00");
        stored = row;
        co_return CommercialStatementRow::listFromJson(QJsonArray{row});
    }
};

void crkKey(Qt::Key key) {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key);
}

} // namespace

class TestCommercialRegisterKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStatementIsEditedByKeysAlone() {
        ComposedHost host;
        state::ProviderContainer &container = host.container();
        Project project;
        project.id = keyboardProject;
        project.projectName = QStringLiteral("Quay");
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [project](state::Ref &) -> QCoro::Task<QList<Project>> {
                                                             co_return QList<Project>{project};
                                                         }));
        WorkspaceMember admin;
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
        auto remote = std::make_shared<CrkStoringRemote>();
        const QJsonObject variation{{"id", 7},
                                    {"item", "V1"},
                                    {"description", "Door"},
                                    {"status", "Pending"},
                                    {"financial_statement_id", "main"}};
        remote->rows.append(QJsonObject{
            {"project_id", keyboardProject},
            {"statement_json",
             QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}}}},
                         {"variations", QJsonArray{variation}}}},
            {"updated_at", "2026-04-02T10:00:00+00:00"}});
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>(
                [remote](state::Ref &) {
                    return std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
                },
                state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));

        auto *page = new CommercialPage({keyboardProject, std::nullopt}, host.window());
        (new QVBoxLayout(host.window()))->addWidget(page);
        host.window()->resize(1600, 1000);
        host.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window()));
        QTRY_VERIFY(page->statementView() && page->pageState() && page->pageState()->project() &&
                    !page->pageState()->isLoading());
        CommercialLineRegister *grid = page->statementView()->variations()->grid();
        QTRY_COMPARE(grid->lines()->rowCount(), 1);
        const auto line = [&] { return page->pageState()->findLine(CommercialSection::variations, 7); };
        QVERIFY(line());

        // Tabbed into, the register stops at the row's first field; Enter edits it and every key
        // reaches the statement as it is typed.
        grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::item));
        crkKey(Qt::Key_Return);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        crkType(QStringLiteral("V"));
        QCOMPARE(line()->item, QStringLiteral("V"));
        crkType(QStringLiteral("7"));
        QCOMPARE(line()->item, QStringLiteral("V7"));
        crkKey(Qt::Key_Return); // commits, and the register has the keyboard again
        QTRY_COMPARE(QApplication::focusWidget(), grid);

        // Tab to the description, F2 (the editor opens with its text chosen), typing and then Escape:
        // the description is as it was.
        crkKey(Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::description));
        crkKey(Qt::Key_F2);
        crkType(QStringLiteral("xyz"));
        QCOMPARE(line()->description, QStringLiteral("xyz"));
        crkKey(Qt::Key_Escape);
        QCOMPARE(line()->description, QStringLiteral("Door"));
        QTRY_COMPARE(QApplication::focusWidget(), grid);

        // Arrows to the quantity (stepping over the description's buttons); a typed digit starts its editor, Tab commits it and opens the
        // unit's, End and Home cross the row.
        for (int i = 0; i < 2; ++i) { // past the description's other two buttons first
            crkKey(Qt::Key_Right);
            QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::description));
        }
        crkKey(Qt::Key_Right);
        crkKey(Qt::Key_Right);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::quantity));
        crkType(QStringLiteral("4"));
        QCOMPARE(line()->quantity, QStringLiteral("4"));
        crkKey(Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::unit));
        crkType(QStringLiteral("m2"));
        crkKey(Qt::Key_Return);
        QCOMPARE(line()->unit, QStringLiteral("m2"));
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        crkKey(Qt::Key_End);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::actions));
        crkKey(Qt::Key_Home);
        QCOMPARE(grid->currentIndex(), grid->cellOf(7, CommercialRegisterModel::item));

        // A save stores what was typed, all of it already in the working copy: nothing waited for an
        // editor to close.
        QVERIFY(async::waitForTask(page->pageState()->saveNow()));
        QVERIFY(remote->writes > 0);
        const QJsonObject stored =
            remote->stored.value("statement_json").toObject().value("variations").toArray().first().toObject();
        QCOMPARE(stored.value("item").toString(), QStringLiteral("V7"));
        QCOMPARE(stored.value("description").toString(), QStringLiteral("Door"));
        QCOMPARE(stored.value("quantity").toString(), QStringLiteral("4"));
        QCOMPARE(stored.value("unit").toString(), QStringLiteral("m2"));
    }
};

PELLORIN_TEST_MAIN(TestCommercialRegisterKeyboard)
#include "test_commercial_register_keyboard.moc"
