#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace pellorin::host {

namespace {

// How long a later launch keeps trying to reach the running instance (which may still be starting).
constexpr int kHandOverMilliseconds = 10000;
constexpr char kAcknowledgement[] = "ok\n";

} // namespace

SingleInstance::SingleInstance(QString dataDirectory, QObject *parent)
    : QObject(parent), m_dataDirectory(QDir::cleanPath(QDir(dataDirectory).absolutePath())) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
            readClient(socket);
        }
    });
}

SingleInstance::~SingleInstance() { m_server.close(); }

QString SingleInstance::serverName() const {
    // Keyed by the user and the installation's data folder; the socket lies in the user's private
    // runtime folder when there is one.
    const QByteArray key = QByteArray::number(qulonglong(getuid())) + '\n' + m_dataDirectory.toUtf8();
    const QString id = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QStringLiteral("pellorin-%1-%2.sock").arg(getuid()).arg(id);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

SingleInstance::Role SingleInstance::start(const QString &launchAddress) {
    if (!QDir().mkpath(m_dataDirectory)) {
        m_error =
            QStringLiteral("Pellorin cannot start: its data folder %1 could not be created.").arg(m_dataDirectory);
        return Role::Failed;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_dataDirectory).filePath(QStringLiteral("pellorin.lock")));
    m_lock->setStaleLockTime(0); // held for the whole run; only a dead holder's lock is stale
    if (m_lock->tryLock(0)) {
        return listen() ? Role::Primary : Role::Failed;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = QStringLiteral("Pellorin cannot start: its data folder %1 cannot be locked.").arg(m_dataDirectory);
        return Role::Failed;
    }
    return handOver(launchAddress) ? Role::HandedOver : Role::Failed;
}

bool SingleInstance::listen() {
    // Only the lock holder gets here, so a socket left behind by a process that died is ours to replace.
    QLocalServer::removeServer(serverName());
    if (!m_server.listen(serverName())) {
        m_error = QStringLiteral("Pellorin cannot start: it could not listen for later launches (%1).")
                      .arg(m_server.errorString());
        return false;
    }
    return true;
}

bool SingleInstance::handOver(const QString &launchAddress) {
    const QDeadlineTimer deadline(kHandOverMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(500)) {
            socket.write(launchAddress.toUtf8().replace('\n', ' ') + '\n');
            socket.flush();
            QByteArray answer;
            while (!answer.contains('\n') && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                answer += socket.readAll();
            }
            if (answer == kAcknowledgement) {
                return true;
            }
        }
        // The running instance may still be starting and not listening yet.
        QThread::msleep(100);
    }
    m_error = QStringLiteral("Pellorin is already running but did not answer. Close it and open the link again.");
    return false;
}

void SingleInstance::readClient(QLocalSocket *socket) {
    if (!socket->canReadLine()) {
        return;
    }
    const QString address = QString::fromUtf8(socket->readLine()).trimmed();
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT launchAddressReceived(address);
}

} // namespace pellorin::host
