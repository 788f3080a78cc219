// The procurement schedule page over an in-memory store: what it shows before and after the
// sources, the package actions with their undo, the order placed through the CVR destination, the
// money cells, and the last save after the page has gone.

#include "features/procurement/presentation/procurement_schedule_page.h"

#include "core/navigation/app_navigation.h"
#include "model/commercial/data/commercial_providers.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "fake_navigation.h"
#include "procurement_test_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::procurement;
using namespace pellorin::testing;

namespace {

// Holds the page and everything it depends on, with each source under the test's control: the
// store's answers, the clock, today's date and the CVR choice. Nothing happens by waiting; tests
// settle answers, advance the clock and run the queued work.
struct PageFixture {
    testing::AppContainer container;
    FakeNavigation navigation;
    QWidget window;
    SessionClock clock;
    SessionStore store;
    // What the CVR chooser will answer. Left empty, it acts as a user who cancels.
    std::optional<ProcurementCvrDestination> destination;
    int destinationAsks = 0;
    // A test may delete the page itself. The guarded pointer then becomes null and the delete in
    // the destructor does nothing.
    QPointer<ProcurementSchedulePage> page;

    PageFixture() {
        Project project;
        project.id = QStringLiteral("p1");
        project.projectName = QStringLiteral("Harbourside Clinic");
        container.overrideFamily(projectScreenProvider, state::ProviderFamily<state::AsyncValue<Project>, QString>(
                                                            [project](state::Ref &, QString) {
                                                                return state::AsyncValue<Project>::data(project);
                                                            }));
        AppNavigation::setCurrent(&navigation);
        state::attachProviderContainer(&window, &container);
        window.resize(1280, 800);
        window.show();
    }
    // Deleting the page can leave a last save queued, so the queue is run while the store and
    // clock are still alive. Navigation is cleared after that.
    ~PageFixture() {
        delete page;
        runQueuedWork();
        AppNavigation::setCurrent(nullptr);
    }

    // Both sources are settled before the page exists, with no stored document and the given
    // programme. One run of the queue then takes the page through loading, and the caller gets it
    // with its rows already built.
    ProcurementSchedulePage *open(const QString &programme, std::optional<QString> tender = std::nullopt) {
        store.remoteDocument->settle(std::nullopt);
        store.remoteProgramme->settle(programme);
        ProcurementSchedulePage::Services services;
        services.store = [this](state::ProviderContainer &) { return store.port(); };
        // The session's timer follows the fixture's clock, so a delayed save stays pending until a
        // test advances it.
        services.timer = [this] { return std::make_unique<SessionTimer>(clock); };
        // A fixed date keeps results the same whenever the tests run. A Roofing start of
        // 2026-05-04, for example, is always 63 days ahead.
        services.today = [] { return QDate(2026, 3, 2); };
        services.selectCvrDestination =
            [this](QWidget *, StoredCommercialDocument,
                   ProcurementScheduleRow) -> QCoro::Task<std::optional<ProcurementCvrDestination>> {
            ++destinationAsks;
            // Passing it as const makes the result a copy, so the fixture's choice is still there
            // for a second ask.
            co_return std::as_const(destination);
        };
        ProcurementSchedulePage::Options options;
        options.projectId = QStringLiteral("p1");
        options.tender = tender;
        page = new ProcurementSchedulePage(options, services, &window);
        page->resize(window.size());
        page->show();
        runQueuedWork();
        return page;
    }

    // Reads the trades from the visible cells, not from the session, so it proves what the user
    // sees. The list is sorted, so row order does not matter, and repeats are kept: two Roofing
    // suppliers give Roofing twice.
    QStringList frozenTrades() const {
        QStringList out;
        for (QWidget *cell : page->findChildren<QWidget *>()) {
            if (cell->objectName().startsWith("frozen-trade-") && cell->isVisibleTo(page)) {
                out << cell->findChildren<QLabel *>().value(0)->text();
            }
        }
        out.sort();
        return out;
    }
    // Finds the first widget of that name which is not hidden within the page. Null therefore
    // means either missing or hidden, and tests use it in both ways: to reach a control and to
    // prove that one is not shown.
    template<typename T>
    T *child(const QString &name) const {
        for (T *candidate : page->findChildren<T *>(name)) {
            if (candidate->isVisibleTo(page)) {
                return candidate;
            }
        }
        return nullptr;
    }
    // Gives the first row of the trade, which matters once a trade has two suppliers. An unknown
    // trade gives an empty id.
    QString rowIdOf(const QString &trade) const {
        for (const ProcurementScheduleRow &row : page->session()->rows()) {
            if (row.trade == trade) {
                return row.id;
            }
        }
        return {};
    }
};

class TestProcurementSchedulePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programmeTradesBecomeRowsAndSaveThemselves() {
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04", "Glazing=2026-06-01"}));
        QCOMPARE(f.frozenTrades(), (QStringList{"Glazing", "Roofing"}));
        QCOMPARE(f.child<QLabel>("procurementRowCount")->text(), QString("2 supplier rows"));
        // The added rows are being written as the page first shows: no save button that turns a
        // moment later.
        QCOMPARE(f.store.saves.size(), 1);
        QCOMPARE(f.page->saveButton()->text(), QString("Saving"));
        QVERIFY(!f.page->saveButton()->isEnabled());
        // Answers the first save by its index and hands back the revision it was stored under.
        // Only then may the button change from Saving to Saved.
        f.store.answer(0, "rev-1");
        QCOMPARE(f.page->saveButton()->text(), QString("Saved"));
    }

    void withoutProgrammeTradesTheTableGivesWayToANotice() {
        PageFixture f;
        f.open(sessionProgramme({}));
        QVERIFY(f.child<QLabel>("procurementNoTrades"));
        // Searches without the visibility filter, so the table must not exist at all; a hidden one
        // would fail here.
        QVERIFY(!f.page->findChild<QWidget *>("procurementScheduleTable"));
    }

    void deletingTheLastRowOfAProgrammePackageHidesItUntilUndone() {
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04", "Glazing=2026-06-01"}));
        // Filters to the package about to be removed, so that the test can see the filter being
        // dropped with it.
        f.page->setTradeFilter(QStringLiteral("Roofing"));
        QToolButton *remove = f.child<QToolButton>("deleteSupplier-" + f.rowIdOf("Roofing"));
        QCOMPARE(remove->toolTip(), QString("Remove package from procurement schedule"));
        remove->click();
        runQueuedWork();
        // Keeping the filter would leave an empty table, as no Roofing row remains to match it.
        QCOMPARE(f.page->tradeFilter(), std::nullopt);
        QCOMPARE(f.frozenTrades(), QStringList{"Glazing"});
        QCOMPARE(f.child<QPushButton>("procurementHiddenPackages")->text(), QString("Hidden packages (1)"));
        TransientMessage *message = TransientMessage::current(f.page);
        QVERIFY(message);
        QCOMPARE(message->text(), QString("Roofing removed from this procurement schedule."));
        QCOMPARE(message->actionButton()->text(), QString("UNDO"));
        message->actionButton()->click();
        runQueuedWork();
        QCOMPARE(f.frozenTrades(), (QStringList{"Glazing", "Roofing"}));
        QVERIFY(!f.child<QPushButton>("procurementHiddenPackages"));
        // Undo has to lift the exclusion as well as bring the row back, or the trade would still
        // count as removed.
        QVERIFY(f.page->session()->excludedTrades().isEmpty());
    }

    void deletingOneOfTwoSuppliersNamesTheCompany_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("message");
        QTest::newRow("named") << "Apex Roofing Ltd"
                               << "Apex Roofing Ltd removed.";
        // Two spaces count as no name, so the message falls back to the general wording.
        QTest::newRow("blank") << "  "
                               << "Supplier row removed.";
    }
    void deletingOneOfTwoSuppliersNamesTheCompany() {
        QFETCH(QString, company);
        QFETCH(QString, message);
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04"}));
        // With a second supplier in place, deleting one removes a row and not the package, which
        // is why the tooltip and message differ from the test above.
        f.child<QToolButton>("addSupplier-" + f.rowIdOf("Roofing"))->click();
        runQueuedWork();
        QCOMPARE(f.frozenTrades(), (QStringList{"Roofing", "Roofing"}));
        // The row just added is expected at the end of the session's list.
        const QString id = f.page->session()->rows().last().id;
        QLineEdit *name = f.child<QLineEdit>("company-" + id);
        name->setFocus();
        // Typing replaces the selection, so the name is exactly the test's text even if the field
        // started with some.
        name->selectAll();
        QTest::keyClicks(name, company);
        QToolButton *remove = f.child<QToolButton>("deleteSupplier-" + id);
        QCOMPARE(remove->toolTip(), QString("Delete supplier row"));
        remove->click();
        runQueuedWork();
        QCOMPARE(TransientMessage::current(f.page)->text(), message);
        QCOMPARE(f.frozenTrades(), QStringList{"Roofing"});
        // Roofing still has a supplier, so nothing may be listed as hidden.
        QVERIFY(!f.child<QPushButton>("procurementHiddenPackages"));
    }

    void moneyCellsStoreWhatTheTextSays_data() {
        QTest::addColumn<QString>("typed");
        // An invalid QVariant stands for no amount, which keeps it distinct from an amount of
        // zero.
        QTest::addColumn<QVariant>("stored"); // null: none
        QTest::newRow("grouped") << "12,500.50" << QVariant(12500.5);
        // The currency code and the grouping comma are both ignored, giving 1000.
        QTest::newRow("currency") << "GBP 1,000" << QVariant(1000.0);
        QTest::newRow("letters") << "lots" << QVariant();
    }
    void moneyCellsStoreWhatTheTextSays() {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04"}));
        const QString id = f.rowIdOf("Roofing");
        QLineEdit *field = f.child<QLineEdit>("orderValue-" + id);
        QCOMPARE(field->placeholderText(), QString("GBP 0.00"));
        QTest::keyClicks(field, typed);
        const std::optional<double> value = f.page->session()->row(id)->orderValue;
        // Presence is compared first, so a missing amount fails clearly and the value is read only
        // when there is one.
        QCOMPARE(value.has_value(), stored.isValid());
        if (value) {
            QCOMPARE(*value, stored.toDouble());
        }
        QVERIFY(!f.page->session()->isSaved());
    }

    void orderPlacedWaitsForTheCvrDestination() {
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04"}));
        const QString id = f.rowIdOf("Roofing");
        QComboBox *status = f.child<QComboBox>("status-" + id);
        // The position is looked up from the status value, so the test does not depend on the
        // order of the choices.
        const int placed = status->findData(int(ProcurementQuoteStatus::orderPlaced));

        // Cancelled: the row and the control keep the status they had.
        Q_EMIT status->activated(placed);
        runQueuedWork();
        // The fixture's destination is still empty here, so this one ask ends as a cancel.
        QCOMPARE(f.destinationAsks, 1);
        QCOMPARE(f.page->session()->row(id)->status, ProcurementQuoteStatus::outstanding);
        // Controls are looked up afresh after queued work, because the page may have replaced the
        // earlier one.
        status = f.child<QComboBox>("status-" + id);
        QCOMPARE(status->currentText(), QString("Outstanding"));

        f.destination = ProcurementCvrDestination{QStringLiteral("combined-project"), std::nullopt};
        Q_EMIT status->activated(placed);
        runQueuedWork();
        const ProcurementScheduleRow *row = f.page->session()->row(id);
        QCOMPARE(row->status, ProcurementQuoteStatus::orderPlaced);
        QCOMPARE(row->cvrFinancialStatementId, std::optional<QString>("combined-project"));
        // Choosing a statement without naming a line still has to leave the row linked to one.
        QVERIFY(row->isLinkedToCvrLine());
        QCOMPARE(f.child<QComboBox>("status-" + id)->currentText(), QString("Order Placed"));
    }

    void aFailedLastSaveIsReportedOnTheWindow() {
        PageFixture f;
        f.open(sessionProgramme({"Roofing=2026-05-04"}));
        f.clock.advance(800);
        // The first save must be answered before the edit, so that the session holds rev-1 when
        // the next save is made.
        f.store.answer(0, "rev-1");
        QTest::keyClicks(f.child<QLineEdit>("notes-" + f.rowIdOf("Roofing")), "Chase drawings");
        delete f.page; // closed before the debounce ran out
        runQueuedWork();
        // The clock has not moved since the edit, so the second save comes from closing the page
        // and not from the timer.
        QCOMPARE(f.store.saves.size(), 2);
        // The last save carries the revision returned by the first, which shows that the session
        // went on from the stored version.
        QCOMPARE(f.store.saves[1].document.value("__pellorin_read_revision").toString(), QString("rev-1"));
        f.store.saves[1].answer->fail("The schedule was changed by someone else.");
        runQueuedWork();
        // The page no longer exists, so the message has to be found on the window that held it.
        TransientMessage *message = TransientMessage::current(&f.window);
        QVERIFY(message);
        QCOMPARE(message->text(), QString("Procurement schedule changes could not be saved: The schedule was changed "
                                          "by someone else."));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProcurementSchedulePage)
#include "test_procurement_schedule_page.moc"
