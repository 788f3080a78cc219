#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "test_registry.h"
#include "condition_wait.h"

namespace {

// The probe's one test function run in a process of its own: what Qt Test printed, and whether
// the function passed.
struct ProbeRun {
    QString output;
    int exitCode = -1;
};

ProbeRun runProbe(const char *function) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELLORIN_WAIT_FOR_PROBE"), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("wait_for_probe"), QString::fromLatin1(function)});
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    return {QString::fromUtf8(probe.readAll()), probe.exitCode()};
}

class TestWaitFor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aConditionThatComesTrueEndsTheWait() {
        bool ready = false;
        QTimer::singleShot(20, this, [&ready] { ready = true; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pellorin::testing::waitFor([&ready] { return ready; }, "the timer", 5000));
        QVERIFY2(clock.elapsed() < 4000, "the wait ran to its limit");
    }

    void aConditionAlreadyTrueDoesNotRunTheEventLoop() {
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        QVERIFY(pellorin::testing::waitFor([] { return true; }, "nothing"));
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    // A timeout fails the test at the line of the wait, naming what it waited for and how long, and
    // the macro returns from the test function.
    void aTimeoutFailsAtTheCallersLine() {
        const ProbeRun run = runProbe("macroTimesOut");
        QVERIFY2(run.exitCode == 1, qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("timed out after 50 ms waiting for the probe's flag")),
                 qPrintable(run.output));
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("waits at line (\\d+)")).match(run.output);
        QVERIFY2(line.hasMatch(), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("wait_for_probe.cpp(") + line.captured(1) + QLatin1Char(')')),
                 qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("went on after the timeout")), qPrintable(run.output));
    }

    // The function form fails the test the same way and answers false, for its caller to stop on.
    void theHelperAnswersFalseOnATimeout() {
        const ProbeRun run = runProbe("helperTimesOut");
        QVERIFY2(run.exitCode == 1, qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("timed out after 30 ms waiting for flag 2")),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("the helper answered false")), qPrintable(run.output));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestWaitFor)
#include "test_wait_for.moc"
