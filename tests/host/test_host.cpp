#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "test_registry.h"

class TestHost : public QObject {
    Q_OBJECT

private:
    static QProcessEnvironment offscreen() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("PELLORIN_APP_LIBRARY");
        return env;
    }

private Q_SLOTS:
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
};

PELLORIN_TEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
