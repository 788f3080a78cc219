#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace pellorin::host {

// One running Pellorin per user and installation. The settings store and the session file live in
// the installation's data folder, so that folder decides who runs: the first process holds a lock
// in it for as long as it runs and listens on a local socket named after the user and the folder;
// a later launch (every mailed link opens one) hands its launch address to that socket and leaves,
// so two processes never write the same stores.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { Primary, HandedOver, Failed };

    // `dataDirectory` is the folder the app keeps its stores in.
    explicit SingleInstance(QString dataDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or hands `launchAddress` to the one that runs. Failed means
    // another instance holds the folder but did not take the address (`error()` says why).
    Role start(const QString &launchAddress);
    QString error() const { return m_error; }

    // The socket a running instance listens on for this folder.
    QString serverName() const;

Q_SIGNALS:
    // A later launch handed over its address (empty for a launch without one).
    void launchAddressReceived(const QString &address);

private:
    bool handOver(const QString &launchAddress);
    bool listen();
    void readClient(class QLocalSocket *socket);

    QString m_dataDirectory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QString m_error;
};

} // namespace pellorin::host
