#pragma once
// The private PostgreSQL cluster inside a data folder: creation, start, stop.

#include <QString>
#include <QByteArray>

namespace localbase {

class Cluster {
public:
    explicit Cluster(QString dataDir);

    QString dataDir() const { return m_dir; }
    QString pgData() const { return m_dir + "/pgdata"; }
    QString socketDir() const { return m_dir + "/run"; }
    // libpq connection text for the given role over the private socket.
    QByteArray conninfo(const QByteArray &user) const;

    // Creates the cluster when the folder is new; throws std::runtime_error with a clear text.
    void ensureCreated();
    void start();
    void stop();
    bool isRunning() const;

private:
    // Runs a PostgreSQL program, as the postgres system user when we are root.
    int runTool(const QString &tool, const QStringList &args, QString *output = nullptr) const;
    QString m_dir;
};

// Writes a file only its owner can read, never leaving a moment where others could.
void writePrivateFile(const QString &path, const QByteArray &data);
// Appends `data` to the file at `path`; true only when all of it reached the file.
bool appendToFile(const QString &path, const QByteArray &data);
// Creates `path` and any missing parents below `root` as folders only their owner can open (0700);
// false when one cannot be made. `root` itself must exist.
bool makePrivatePath(const QString &root, const QString &path);
// Makes every folder of a tree 0700 and every file 0600 (files written before they were made so).
void restrictTree(const QString &root);
QString pgBinDir();
bool runningAsRoot();

} // namespace localbase
