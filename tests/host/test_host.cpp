#include <QFile>
#include <QProcess>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include "test_registry.h"

class TestHost : public QObject {
    Q_OBJECT

    // Each test's own data and runtime folders, so that no test meets another's (or the user's)
    // running Pellorin.
    QTemporaryDir m_home;

private:
    QProcessEnvironment offscreen() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("PELLORIN_APP_LIBRARY");
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        return env;
    }

    // Reads the host's report lines until one starts with `prefix`; false when the host ends or
    // the time is up first.
    static bool waitForLine(QProcess &host, const QByteArray &prefix, QByteArray *seen, int ms = 60000) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            while (host.canReadLine()) {
                const QByteArray line = host.readLine();
                *seen += line;
                if (line.startsWith(prefix)) {
                    return true;
                }
            }
            if (host.state() == QProcess::NotRunning) {
                return false;
            }
            host.waitForReadyRead(200);
        }
        return false;
    }

    // Starts a host that reports what it does; true once its window is on screen.
    static bool startShown(QProcess &host, const QProcessEnvironment &env, QByteArray *seen) {
        QProcessEnvironment reporting = env;
        reporting.insert("PELLORIN_HOST_REPORT", "1");
        host.setProcessEnvironment(reporting);
        host.start(PELLORIN_HOST_PATH, {});
        return waitForLine(host, "window shown", seen);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_home.filePath("data")));
        QVERIFY(QDir().mkpath(m_home.filePath("runtime")));
        QFile::setPermissions(m_home.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void opensWindowWithAppView() {
        QProcess host;
        auto env = offscreen();
        env.insert("PELLORIN_HOST_EXIT_WHEN_SHOWN", "1");
        host.setProcessEnvironment(env);
        host.start(PELLORIN_HOST_PATH, {});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        QVERIFY(host.readAllStandardOutput().contains("window shown: Pellorin"));
    }

    void missingAppLibraryFailsClearly() {
        // A copy of the host alone in a folder has no App beside it.
        QTemporaryDir dir;
        const QString copy = dir.filePath("Pellorin");
        QVERIFY(QFile::copy(PELLORIN_HOST_PATH, copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        QProcess host;
        host.setProcessEnvironment(offscreen());
        host.start(copy, {});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        QVERIFY(host.readAllStandardError().contains("the App library is missing"));
    }

    // A mailed link opened while Pellorin runs starts a second launch: it hands the address to the
    // running instance and leaves without a window, and the running app takes the address.
    void secondLaunchHandsItsAddressToTheRunningOne_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("recovery link") << "pellorin://app/reset-password?type=recovery&code=abc";
        QTest::newRow("no address") << "";
    }
    void secondLaunchHandsItsAddressToTheRunningOne() {
        QFETCH(QString, address);
        auto env = offscreen();
        env.insert("PELLORIN_HOST_REPORT", "1");
        env.insert("PELLORIN_HOST_EXIT_AFTER_HANDOVER", "1");
        QProcess first;
        QByteArray firstSeen;
        QVERIFY2(startShown(first, env, &firstSeen), firstSeen.constData());

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(PELLORIN_HOST_PATH, address.isEmpty() ? QStringList() : QStringList{address});
        QVERIFY(second.waitForFinished(30000));
        const QByteArray secondOut = second.readAllStandardOutput();
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(secondOut.contains("handed over to the running Pellorin"), secondOut.constData());
        QVERIFY2(!secondOut.contains("window shown"), secondOut.constData()); // it never started the app

        QVERIFY2(waitForLine(first, "launch address handed over: " + address.toUtf8(), &firstSeen),
                 firstSeen.constData());
        if (address.isEmpty()) {
            first.kill(); // nothing to hand to the app; the window only came to the front
            first.waitForFinished();
            return;
        }
        QVERIFY2(waitForLine(first, "launch address opened by the app", &firstSeen), firstSeen.constData());
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }

    // Once the running instance has gone (even without cleaning up), the next launch runs itself.
    void launchAfterTheRunningOneEndedStartsAnew() {
        auto env = offscreen();
        QProcess first;
        QByteArray seen;
        QVERIFY2(startShown(first, env, &seen), seen.constData());
        first.kill(); // leaves its lock and socket behind
        first.waitForFinished();

        QProcess next;
        env.insert("PELLORIN_HOST_EXIT_WHEN_SHOWN", "1");
        next.setProcessEnvironment(env);
        next.start(PELLORIN_HOST_PATH, {});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(next.readAllStandardOutput().contains("window shown: Pellorin"));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
