// Waits that time out, for test_wait_for to run in a process of their own and read what Qt Test
// reported: a failing wait fails the test that runs it, so it cannot run inside the test that checks
// it. Only runs when PELLORIN_WAIT_FOR_PROBE is set; a run of the whole program skips it.

#include <QObject>

#include "test_registry.h"
#include "condition_wait.h"

namespace {

class WaitForProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!qEnvironmentVariableIsSet("PELLORIN_WAIT_FOR_PROBE")) {
            QSKIP("run by test_wait_for only");
        }
    }

    void macroTimesOut() {
        qInfo("waits at line %d", __LINE__ + 1);
        PELLORIN_WAIT_FOR([] { return false; }, "the probe's flag", 50);
        qInfo("went on after the timeout");
    }

    void helperTimesOut() {
        const bool held = pellorin::testing::waitFor([] { return false; }, QStringLiteral("flag %1").arg(2), 30);
        qInfo("the helper answered %s", held ? "true" : "false");
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(WaitForProbe)
#include "wait_for_probe.moc"
