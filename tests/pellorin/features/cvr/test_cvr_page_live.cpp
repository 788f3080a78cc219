// Two copies of the app signed in as one commercial member, each showing the same project's CVR
// against the local backend: a budget typed in one is stored after the pause, and the other, with
// nothing unsaved, takes it up live.

#include "composed_app.h"
#include "cvr_live_workspace.h"
#include "live_backend.h"

#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "shared/kit/text_labels.h"
#include "state/provider_scope.h"

#include "test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// One copy of the app: its own backend client and composition, and the CVR page in a window.
struct LiveCvrWindow {
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<AppContainer> container = std::make_unique<AppContainer>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<CvrPage> page;
    QStringList messages;

    LiveCvrWindow(const QString &email, const QString &projectId) : client(liveClient(email)) {
        backend::BackendClient *raw = client.get();
        container->overrideProvider(backendClientProvider,
                                    state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        state::attachProviderContainer(window.get(), container.get());
        auto *column = new QVBoxLayout(window.get());
        page = new CvrPage(CvrPage::Options{projectId}, window.get());
        column->addWidget(page);
        window->resize(1600, 1000);
        window->show();
    }
    ~LiveCvrWindow() {
        window.reset();
        container.reset();
    }
    bool loaded() {
        if (!QTest::qWaitFor(
                [this] { return page->pageState() && page->pageState()->bodyKind() == CvrPageBodyKind::loaded; },
                20000)) {
            return false;
        }
        QObject::connect(page->pageState(), &CvrPageState::messageShown, page,
                         [this](const QString &message) { messages.append(message); });
        return true;
    }
    // The page's shown widget named `name` (a body being replaced may still hold a hidden one).
    template<typename W>
    W *shown(const QString &name) const {
        for (W *candidate : page->findChildren<W *>(name)) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }
    // A summary's grid, once the page is scrolled to the summary as the user does; null until shown.
    CvrSectionGrid *grid(const QString &sectionId) const {
        CvrSectionPanel *panel = page->sectionPanel(sectionId);
        for (QWidget *up = panel ? panel->parentWidget() : nullptr; up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(panel, 0, 0);
                break;
            }
        }
        return panel && panel->isVisible() ? panel->grid() : nullptr;
    }
    // The budget the summary's grid shows for a line, as its editor would open on it.
    QString budgetOf(const QString &sectionId, const QString &lineId) const {
        CvrSectionGrid *shown = grid(sectionId);
        const QModelIndex cell = shown ? shown->lines()->indexOf(lineId, CvrGridModel::baselineBudget) : QModelIndex();
        return cell.isValid() ? cell.data(Qt::EditRole).toString() : QString();
    }
    QString saveLabel() const {
        auto *save = shown<QAbstractButton>(QStringLiteral("cvrSave"));
        return save ? writtenText(save) : QString();
    }
};

class TestCvrPageLive : public QObject {
    Q_OBJECT

    CvrLiveWorkspace w;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        w.setUp(QStringLiteral("cvrtwin"));
        QVERIFY(w.ready());
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void aBudgetTypedInOneWindowShowsLiveInTheOther() {
        const QString projectId = w.project(QStringLiteral("Twin Yard"), true);

        // The first visit stores the default record, and a line is added to it.
        LiveCvrWindow first(w.commercialEmail, projectId);
        QVERIFY(first.loaded());
        QDialog *setup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((setup = first.page->findChild<QDialog *>(QStringLiteral("cvrInitialSetupDialog"))) &&
                                     setup->isVisible(),
                                 5000);
        for (QAbstractButton *button : setup->findChildren<QAbstractButton *>()) {
            if (writtenText(button) == QStringLiteral("Use Pellorin default CVR")) {
                button->click();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(first.saveLabel(), QStringLiteral("Saved"), 15000);
        first.page->pageState()->addLine(QStringLiteral("preliminaries"));
        const QString lineId = first.page->pageState()->record()->lines.last().id;
        QTRY_COMPARE_WITH_TIMEOUT(first.saveLabel(), QStringLiteral("Saved"), 15000);
        QCOMPARE(w.storedRecords(projectId).size(), 1);

        // The second copy opens on the stored record, with nothing unsaved.
        LiveCvrWindow second(w.commercialEmail, projectId);
        QVERIFY(second.loaded());
        QVERIFY(second.page->pageState()->isSaved());
        const QString prelims = QStringLiteral("preliminaries");
        QTRY_VERIFY(!second.budgetOf(prelims, lineId).isEmpty());

        // The first types a budget: stored after the pause, then shown as saved.
        CvrSectionGrid *mine = nullptr;
        QTRY_VERIFY((mine = first.grid(prelims)) && mine->lines()->rowOf(lineId) >= 0);
        first.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first.window.get()));
        mine->setFocus();
        QTRY_VERIFY(mine->hasFocus());
        mine->setCurrentIndex(mine->lines()->indexOf(lineId, CvrGridModel::baselineBudget));
        QTest::keyClick(mine, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12500"));
        QCOMPARE(first.saveLabel(), QStringLiteral("Save"));
        QTRY_COMPARE_WITH_TIMEOUT(first.saveLabel(), QStringLiteral("Saved"), 15000);
        const QJsonArray stored = w.storedRecords(projectId);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[QStringLiteral("lines")].toArray().last()[QStringLiteral("original_budget")].toDouble(),
                 12500.0);

        // The second takes the change up live.
        QTRY_VERIFY_WITH_TIMEOUT(second.messages.contains(QStringLiteral("CVR updated live.")), 20000);
        QTRY_COMPARE(second.budgetOf(prelims, lineId), QStringLiteral("12,500.00"));
        QCOMPARE(second.page->pageState()->record()->lineById(lineId)->originalBudgetPence(), 1250000);
        QVERIFY(second.page->pageState()->isSaved());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrPageLive)
#include "test_cvr_page_live.moc"
