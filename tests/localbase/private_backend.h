#pragma once
// A localbase of a test's own, in a temporary folder, started with the options the test needs.

#include "test_client.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class PrivateBackend {
public:
    // Starts `localbase serve` with the test schema and `options`; false when it did not come up.
    bool start(const QStringList &options);
    ~PrivateBackend();

    QString dataDir() const { return m_dir.path() + "/data"; }
    quint16 port() const;
    qint64 pid() const { return m_process.processId(); }
    TestClient &client() { return m_client; }
    QString log() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    TestClient m_client;
};
