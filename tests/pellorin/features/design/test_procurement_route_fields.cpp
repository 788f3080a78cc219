// The procurement route: stored names, and the route section the project form shows.

#include "design_test_types.h"
#include "features/projects/presentation/procurement_route_fields.h"

#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace pellorin;

namespace {

// Checks how stored procurement routes are parsed and drives the project form's route section the
// way a user would. RouteForm owns the route and the contractor design flag: a choice in the
// section arrives through a callback, is stored, and both values go back through setValues. The
// tests then compare the widgets with the form's own copy. Rows pick one of the two sentences
// below as the explanation they expect.
const QString designLine = "Design team, deliverables, meetings, approvals and readiness remain available through "
                           "delivery and handover.";
const QString standardLine =
    "The standard project workflow applies. Existing design records are retained if the route changes.";

// The form that owns the values: it hears the section's choices and shows them back.
struct RouteForm {
    QWidget window;
    ProcurementRoute route;
    bool contractorDesign;
    // Null until the constructor body has run, and both callbacks dereference it, so neither may
    // fire while the section is still being built.
    projects::ProcurementRouteFields *fields = nullptr;

    RouteForm(ProcurementRoute initialRoute, bool initialFlag) : route(initialRoute), contractorDesign(initialFlag) {
        // The callbacks capture this, so the form must stay where it was built. The QWidget member
        // rules out copying, which keeps the captured pointer valid.
        fields = new projects::ProcurementRouteFields(
            route, contractorDesign,
            [this](ProcurementRoute chosen) {
                // Store first, then push back: setValues gets the new route with the flag
                // untouched, so a route change cannot drop the flag.
                route = chosen;
                fields->setValues(route, contractorDesign);
            },
            [this](bool on) {
                contractorDesign = on;
                fields->setValues(route, contractorDesign);
            },
            &window);
        // isVisible is false for any child of a hidden window, so without this the check box tests
        // would fail for every route.
        window.show();
    }
    void choose(ProcurementRoute value) {
        const int index = fields->routeBox()->findData(static_cast<int>(value));
        fields->routeBox()->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for user choices, so
        // the signal is sent by hand to reach the route callback.
        Q_EMIT fields->routeBox()->activated(index);
    }
};

class TestProcurementRouteFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesStoredNames_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<ProcurementRoute>("route");
        QTest::newRow("traditional") << QJsonValue("traditional") << ProcurementRoute::traditional;
        QTest::newRow("design and build") << QJsonValue("designBuild") << ProcurementRoute::designBuild;
        // Names match exactly: another spelling or letter case, or a value that is no string,
        // reads as unconfirmed instead of failing.
        QTest::newRow("snake case") << QJsonValue("design_build") << ProcurementRoute::unconfirmed;
        QTest::newRow("other letter case") << QJsonValue("Traditional") << ProcurementRoute::unconfirmed;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << ProcurementRoute::unconfirmed;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << ProcurementRoute::unconfirmed;
        QTest::newRow("boolean") << QJsonValue(true) << ProcurementRoute::unconfirmed;
    }
    void parsesStoredNames() {
        QFETCH(QJsonValue, stored);
        QFETCH(ProcurementRoute, route);
        QCOMPARE(procurementroute::fromJson(stored), route);
        // The written name must read back as the same route, and that includes unconfirmed.
        QCOMPARE(procurementroute::fromJson(procurementroute::name(route)), route);
    }

    void sectionFollowsTheRoute_data() {
        QTest::addColumn<ProcurementRoute>("route");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("checkBoxShown");
        QTest::addColumn<QString>("line");
        QTest::newRow("unconfirmed") << ProcurementRoute::unconfirmed << false << false << standardLine;
        // The flag decides the sentence on the traditional route alone; design and build shows the
        // design sentence with the flag off.
        QTest::newRow("traditional, flag off") << ProcurementRoute::traditional << false << true << standardLine;
        QTest::newRow("traditional, flag on") << ProcurementRoute::traditional << true << true << designLine;
        QTest::newRow("design and build") << ProcurementRoute::designBuild << false << false << designLine;
    }
    void sectionFollowsTheRoute() {
        QFETCH(ProcurementRoute, route);
        QFETCH(bool, flag);
        QFETCH(bool, checkBoxShown);
        QFETCH(QString, line);
        RouteForm form(route, flag);
        QCOMPARE(form.fields->routeBox()->currentText(), procurementroute::label(route));
        QCOMPARE(form.fields->contractorDesignBox()->isVisible(), checkBoxShown);
        QCOMPARE(form.fields->contractorDesignBox()->isChecked(), flag);
        QCOMPARE(form.fields->explanation()->text(), line);
        // One entry per route, whichever route the form opened with.
        QCOMPARE(form.fields->routeBox()->count(), 3);
    }

    void switchingRoutesKeepsTheFlag() {
        RouteForm form(ProcurementRoute::traditional, false);
        // A real click goes through the check box's own signal, so this covers the flag callback
        // as choose covers the route callback.
        QTest::mouseClick(form.fields->contractorDesignBox(), Qt::LeftButton);
        QVERIFY(form.contractorDesign);
        QCOMPARE(form.fields->explanation()->text(), designLine);
        form.choose(ProcurementRoute::designBuild);
        QCOMPARE(form.route, ProcurementRoute::designBuild);
        QVERIFY(!form.fields->contractorDesignBox()->isVisible());
        QVERIFY(form.contractorDesign); // the form keeps it
        QCOMPARE(form.fields->explanation()->text(), designLine);
        form.choose(ProcurementRoute::traditional);
        QVERIFY(form.fields->contractorDesignBox()->isVisible());
        // The hidden box comes back ticked because the form handed the kept flag to setValues on
        // both switches.
        QVERIFY(form.fields->contractorDesignBox()->isChecked());
        QCOMPARE(procurementroute::label(ProcurementRoute::designBuild), QString("Design & Build"));
        QCOMPARE(procurementroute::toString(ProcurementRoute::unconfirmed), QString("ProcurementRoute.unconfirmed"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProcurementRouteFields)
#include "test_procurement_route_fields.moc"
