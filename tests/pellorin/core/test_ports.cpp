// Ports: a port without a binding is an error that names it, a binding is per container and can be
// replaced until the port is first read, and the registry knows every declared port.

#include "core/ports/port.h"
#include "state/container.h"
#include "state/provider.h"
#include "state/provider_scope.h"

#include <QObject>
#include <QtTest>

#include <algorithm>

#include "test_registry.h"

using namespace pellorin;

namespace {

const Port<QString> greetingPort = declarePort<QString>("greetingTestPort");
const Port<int> limitPort = declarePort<int>("limitTestPort");

const state::StateProvider<int> baseProvider{[](state::Ref &) { return 2; }};

class TestPorts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anUnboundPortIsAnErrorThatNamesIt() {
        state::ProviderContainer container;
        try {
            container.read(greetingPort);
            QFAIL("an unbound port answered");
        } catch (const UnboundPortError &error) {
            QCOMPARE(error.port(), QStringLiteral("greetingTestPort"));
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("greetingTestPort")));
        }
        // Still an error when read again: nothing took its place meanwhile.
        QVERIFY_THROWS_EXCEPTION(UnboundPortError, container.read(greetingPort));
        QCOMPARE(boundPort(container, greetingPort), std::nullopt);
    }

    void aBindingBelongsToItsContainer() {
        state::ProviderContainer first;
        state::ProviderContainer second;
        bindPort(first, greetingPort, QStringLiteral("hello"));
        // A later binding replaces the earlier one while the port is unread.
        bindPort(first, greetingPort, QStringLiteral("hello again"));
        QCOMPARE(first.read(greetingPort), QStringLiteral("hello again"));
        QCOMPARE(boundPort(first, greetingPort), std::optional<QString>(QStringLiteral("hello again")));
        QVERIFY_THROWS_EXCEPTION(UnboundPortError, second.read(greetingPort));
        // Once read, the binding stays.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, bindPort(first, greetingPort, QStringLiteral("late")));
    }

    void aComputedBindingFollowsWhatItWatches() {
        state::ProviderContainer container;
        bindPortWith(container, limitPort, [](state::Ref &ref) { return ref.watch(baseProvider) * 10; });
        QCOMPARE(container.read(limitPort), 20);
        QList<int> heard;
        auto subscription = container.listen(limitPort, [&heard](const int &value) { heard << value; });
        state::setState(container, baseProvider, 3);
        QTRY_COMPARE(heard, QList<int>{30});
        subscription.close();
    }

    void aWidgetReadsThePortsOfItsContainer() {
        state::ProviderContainer container;
        bindPort(container, greetingPort, QStringLiteral("from the app"));
        QObject root;
        state::attachProviderContainer(&root, &container);
        QObject child(&root);
        QCOMPARE(portOf(&child, greetingPort), QStringLiteral("from the app"));
        QObject loose;
        try {
            portOf(&loose, greetingPort);
            QFAIL("a port was read outside any container");
        } catch (const UnboundPortError &error) {
            QCOMPARE(error.port(), QStringLiteral("greetingTestPort"));
        }
        QVERIFY_THROWS_EXCEPTION(UnboundPortError, portOf(nullptr, greetingPort));
    }

    void theRegistryListsEveryDeclaredPort() {
        QStringList names;
        for (const DeclaredPort &port : declaredPorts()) {
            names << port.name;
        }
        QVERIFY(names.contains(QStringLiteral("greetingTestPort")));
        QVERIFY(names.contains(QStringLiteral("limitTestPort")));
        // Each port once, under its own name.
        QStringList unique = names;
        unique.removeDuplicates();
        QCOMPARE(unique.size(), names.size());

        state::ProviderContainer container;
        QStringList unbound = unboundPorts(container);
        QVERIFY(unbound.contains(QStringLiteral("greetingTestPort")));
        QVERIFY(std::is_sorted(unbound.begin(), unbound.end()));
        bindPort(container, greetingPort, QString());
        unbound = unboundPorts(container);
        QVERIFY(!unbound.contains(QStringLiteral("greetingTestPort")));
        QVERIFY(unbound.contains(QStringLiteral("limitTestPort")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPorts)
#include "test_ports.moc"
