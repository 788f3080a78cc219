/*
 * Runs a server process of its own for one test: start() launches it with port 0, waits for its
 * ready line, then fills m_client from the files found in the data folder. The address and keys
 * are known only after that, so port() and client() are of use once start() has returned true. The
 * destructor ends the process before the members are destroyed, so the temporary folder is not
 * removed under a running server.
 */
#include "private_backend.h"

#include <QFile>
#include <QUrl>

bool PrivateBackend::start(const QStringList &options) {
    const QString program = qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM");
    if (!QFile::exists(program) || !m_dir.isValid()) {
        return false;
    }
    // The database runs as the postgres user when the tests run as root: it must reach the folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QStringList args{
        "serve", "--data", dataDir(), "--port", "0", "--extra-migrations", QStringLiteral(LOCALBASE_TEST_SCHEMA_DIR)};
    args += options;
    m_process.start(program, args);
    QByteArray out;
    // Output is collected across rounds because the ready line can arrive in pieces. 600 rounds of
    // at most 100 ms bound the wait to about a minute.
    for (int i = 0; i < 600 && !out.contains("ready on"); ++i) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        if (m_process.state() == QProcess::NotRunning) {
            return false;
        }
    }
    QFile env(dataDir() + "/env");
    if (!out.contains("ready on") || !env.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (line.startsWith("PELLORIN_BACKEND_URL=")) {
            // 21 is the length of the name with its '=', as 26 is for the key below.
            m_client.url = QString::fromUtf8(line.mid(21));
        }
        if (line.startsWith("PELLORIN_BACKEND_ANON_KEY=")) {
            m_client.anonKey = line.mid(26);
        }
    }
    QFile secret(dataDir() + "/jwt_secret");
    QFile service(dataDir() + "/service_key");
    if (!secret.open(QIODevice::ReadOnly) || !service.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_client.secret = secret.readAll().trimmed();
    m_client.serviceKey = service.readAll().trimmed();
    m_client.dataDir = dataDir();
    return true;
}

quint16 PrivateBackend::port() const { return quint16(QUrl(m_client.url).port()); }

PrivateBackend::~PrivateBackend() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}
