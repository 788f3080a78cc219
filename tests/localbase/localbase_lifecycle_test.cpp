// Lifecycle of a private instance started by the test itself.

#include "cluster.h"
#include "localbase_common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "test_registry.h"

using namespace lbtest;

class LocalbaseLifecycleTest : public QObject {
    Q_OBJECT
    TestClient c;

private Q_SLOTS:
    // A private instance with the default settings: start on a new folder, refuse a second serve,
    // confirm-email sign-ups, the default redirect and mail limit, the statement time limit, the
    // mail command, the platform-admin command on the stopped folder, restart on the existing
    // folder, recovery from a crash.
    void lifecycle() {
        const QString program = qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM");
        QVERIFY(QFile::exists(program));
        QTemporaryDir tmp;
        // The database runs as the postgres user when the tests run as root: it must reach the folder.
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
        const QString dir = tmp.path() + "/data";
        // A cluster an earlier start left half-made (it died between initdb and the settings) is
        // made again, never moved into use.
        QVERIFY(QDir().mkpath(dir + "/pgdata.new"));
        QFile leftover(dir + "/pgdata.new/postgresql.conf");
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("listen_addresses = '*'\n");
        leftover.close();
        auto startServe = [&](QProcess &p) {
            p.start(program, {"serve", "--data", dir, "--port", "0", "--confirm-email", "--statement-timeout", "300",
                              "--extra-migrations", QStringLiteral(LOCALBASE_TEST_SCHEMA_DIR)});
            QByteArray out;
            for (int i = 0; i < 600 && !out.contains("ready on"); ++i) {
                p.waitForReadyRead(100);
                out += p.readAllStandardOutput();
                if (p.state() == QProcess::NotRunning)
                    break;
            }
            return out.contains("ready on");
        };
        QProcess serve;
        QVERIFY2(startServe(serve), serve.readAllStandardError().constData());
        QVERIFY(!QFileInfo::exists(dir + "/pgdata.new"));
        QFile settings(dir + "/pgdata/postgresql.conf");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray settingsText = settings.readAll();
        QVERIFY(settingsText.contains("\nlisten_addresses = ''\n"));
        QVERIFY(!settingsText.contains("listen_addresses = '*'"));
        TestClient priv;
        QFile env(dir + "/env");
        QVERIFY(env.open(QIODevice::ReadOnly));
        QCOMPARE(env.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        for (const QByteArray &line : env.readAll().split('\n')) {
            if (line.startsWith("PELLORIN_BACKEND_URL="))
                priv.url = QString::fromUtf8(line.mid(21));
            if (line.startsWith("PELLORIN_BACKEND_ANON_KEY="))
                priv.anonKey = line.mid(26);
        }
        priv.dataDir = dir;

        QProcess second;
        second.start(program, {"serve", "--data", dir, "--port", "0"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardError().contains("already serving"));

        const QJsonObject creds{{"email", "eve@example.com"}, {"password", "long enough"}};
        // A sign-up's confirmation link never leads to an address the request named elsewhere.
        Reply r = priv.post("/auth/v1/signup?redirect_to=" + enc("https://evil.example/steal"), creds);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.object().contains("access_token"));
        r = priv.post("/auth/v1/token?grant_type=password", creds);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("msg").toString(), QString("Email not confirmed"));
        const QString link = priv.lastMailLink("eve@example.com");
        QVERIFY(link.contains("type=signup"));
        QCOMPARE(QUrlQuery(QUrl(link)).queryItemValue("redirect_to", QUrl::FullyDecoded),
                 QString("http://localhost:3000"));
        // By default one mail a minute goes to an address: the confirmation was it.
        QCOMPARE(priv.post("/auth/v1/recover", QJsonObject{{"email", "eve@example.com"}}).status, 429);
        QCOMPARE(priv.send("GET", QUrl(link).path() + "?" + QUrl(link).query(QUrl::FullyEncoded), {}, "-").status, 303);
        QCOMPARE(priv.post("/auth/v1/token?grant_type=password", creds).status, 200);

        r = priv.post("/rest/v1/rpc/lb_slow", QJsonObject{{"seconds", 3}});
        QCOMPARE(r.status, 500);
        QCOMPARE(r.object().value("code").toString(), QString("57014"));

        QProcess mail;
        mail.start(program, {"mail", "--data", dir});
        QVERIFY(mail.waitForFinished(10000));
        QVERIFY(mail.readAllStandardOutput().contains("To: eve@example.com"));

        QProcess stop;
        stop.start(program, {"stop", "--data", dir});
        QVERIFY(stop.waitForFinished(60000));
        QVERIFY(serve.waitForFinished(30000));
        QCOMPARE(serve.exitCode(), 0);
        QVERIFY(!QFile::exists(dir + "/env"));

        // With no backend serving the folder, making a platform administrator runs the database for
        // the change and stops it after; the change stays.
        const auto platformAdmin = [&](const QString &email) {
            QProcess command;
            command.start(program, {"platform-admin", "--data", dir, email});
            command.waitForFinished(60000);
            return std::pair{
                command.exitCode(),
                QString::fromUtf8(command.readAllStandardOutput() + command.readAllStandardError()).trimmed()};
        };
        QCOMPARE(
            platformAdmin("Eve@Example.com"),
            std::pair(0, QStringLiteral("Eve@Example.com is now a platform administrator: the owner portal (/admin) "
                                        "opens at the next sign-in.")));
        QVERIFY(!localbase::Cluster(dir).isRunning());
        QCOMPARE(platformAdmin("eve@example.com"),
                 std::pair(0, QStringLiteral("eve@example.com is already a platform administrator.")));
        QCOMPARE(
            platformAdmin("nobody@example.com"),
            std::pair(1, QStringLiteral("localbase: no account uses nobody@example.com; sign up in the app first")));
        QVERIFY(!localbase::Cluster(dir).isRunning());

        // The existing folder starts again with its data; a crash leaves nothing that blocks a restart.
        QProcess again;
        QVERIFY2(startServe(again), again.readAllStandardError().constData());
        again.kill();
        QVERIFY(again.waitForFinished(10000));
        QProcess third;
        QVERIFY2(startServe(third), third.readAllStandardError().constData());
        QFile env2(dir + "/env");
        QVERIFY(env2.open(QIODevice::ReadOnly));
        priv.url = QString::fromUtf8(env2.readAll().split('\n').first().mid(21));
        QCOMPARE(priv.post("/auth/v1/token?grant_type=password", creds).status, 200);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitCode(), 0);
    }

    // The settings a new cluster is given reach its file whole, or the write says it failed.
    void appendToFileIsWholeOrFails_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("written");
        QTest::newRow("a file") << QStringLiteral("settings.conf") << true;
        QTest::newRow("a full disk") << QStringLiteral("/dev/full") << false;
        QTest::newRow("a missing folder") << QStringLiteral("missing/settings.conf") << false;
    }
    void appendToFileIsWholeOrFails() {
        QFETCH(QString, path);
        QFETCH(bool, written);
        QTemporaryDir tmp;
        const QString file = path.startsWith('/') ? path : tmp.filePath(path);
        if (written) {
            QFile before(file);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("port = 1\n");
        }
        QCOMPARE(localbase::appendToFile(file, "listen_addresses = ''\n"), written);
        if (written) {
            QFile after(file);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), QByteArray("port = 1\nlisten_addresses = ''\n"));
        }
    }

    // A port still in use at start (a crashed instance's clients retrying, another program) is tried
    // again until it is free, the database running meanwhile; then the instance serves on it.
    void portInUseIsTriedAgain() {
        const QString program = qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM");
        QVERIFY(QFile::exists(program));
        QTemporaryDir tmp;
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
        const QString dir = tmp.path() + "/data";
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        const quint16 port = holder.serverPort();
        QProcess serve;
        serve.start(program, {"serve", "--data", dir, "--port", QString::number(port), "--extra-migrations",
                              QStringLiteral(LOCALBASE_TEST_SCHEMA_DIR)});
        QByteArray err;
        for (int i = 0; i < 900 && !err.contains("in use") && serve.state() != QProcess::NotRunning; ++i) {
            serve.waitForReadyRead(100);
            err += serve.readAllStandardError();
        }
        QVERIFY2(err.contains("in use"), err.constData());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(1000);
        QCOMPARE(serve.state(), QProcess::Running);
        QVERIFY(!serve.readAllStandardOutput().contains("ready on"));
        localbase::Cluster cluster(dir);
        QVERIFY(cluster.isRunning());

        holder.close();
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains("ready on") && serve.state() != QProcess::NotRunning; ++i) {
            serve.waitForReadyRead(100);
            out += serve.readAllStandardOutput();
        }
        QVERIFY2(out.contains("ready on"), serve.readAllStandardError().constData());
        TestClient priv;
        priv.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QFile key(dir + "/anon_key");
        QVERIFY(key.open(QIODevice::ReadOnly));
        priv.anonKey = key.readAll().trimmed();
        QCOMPARE(priv.get("/auth/v1/health").status, 200);
        serve.terminate();
        QVERIFY(serve.waitForFinished(30000));
        QCOMPARE(serve.exitCode(), 0);
    }
};

PELLORIN_TEST_GUILESS_MAIN(LocalbaseLifecycleTest)
#include "localbase_lifecycle_test.moc"
