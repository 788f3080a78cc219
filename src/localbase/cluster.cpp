/*
 * Creates, configures, starts and stops a PostgreSQL cluster by running its own programs, and
 * provides helpers for files and folders that only their owner may use. ensureCreated has to come
 * before start, since it makes the folders and the settings that start relies on. When running as
 * root, the programs run as the postgres user, so their folders are handed to that user first.
 * Many failures are thrown as std::runtime_error, while helpers that return bool leave the
 * decision to their caller.
 */
#include "cluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace localbase {

namespace {
[[noreturn]] void fatal(const QString &text) { throw std::runtime_error(text.toStdString()); }

// Quoting for postgresql.conf, where a quote is doubled: /a'b becomes '/a''b'. conninfo needs a
// different form for the same path.
QByteArray confQuote(const QString &s) {
    QByteArray v = s.toUtf8();
    v.replace("\\", "\\\\").replace("'", "''");
    return "'" + v + "'";
}

void chownToPostgres(const QString &path) {
    if (!runningAsRoot()) {
        return;
    }
    const passwd *pw = getpwnam("postgres");
    if (!pw) {
        fatal("localbase: running as root needs the 'postgres' system user");
    }
    if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) {
        fatal(QStringLiteral("localbase: cannot hand %1 to the postgres user").arg(path));
    }
}
} // namespace

bool runningAsRoot() { return ::geteuid() == 0; }

// The environment setting wins and is taken as it stands. Next come the listed versions, newest
// first, each accepted only if it holds initdb, and last the search path. Throws when none is
// found.
QString pgBinDir() {
    const QString fromEnv = qEnvironmentVariable("LOCALBASE_PG_BIN");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    for (const char *v : {"17", "16", "15"}) {
        const QString d = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(QLatin1String(v));
        if (QFileInfo::exists(d + "/initdb")) {
            return d;
        }
    }
    const QString initdb = QStandardPaths::findExecutable("initdb");
    if (!initdb.isEmpty()) {
        return QFileInfo(initdb).absolutePath();
    }
    fatal("localbase: PostgreSQL programs not found (install postgresql)");
}

// The old name is removed first, so an existing file's wider mode or a symbolic link there is not
// reused. O_EXCL then makes the open fail if the name has come back in between.
void writePrivateFile(const QString &path, const QByteArray &data) {
    const QByteArray p = QFile::encodeName(path);
    ::unlink(p.constData());
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, 0600);
    if (fd < 0) {
        fatal(QStringLiteral("localbase: cannot write %1").arg(path));
    }
    ::fchmod(fd, 0600);
    // write may take fewer bytes than offered: if 60 of 100 go out, the next call starts at offset
    // 60 and offers 40. Empty data leaves an empty file.
    qsizetype done = 0;
    while (done < data.size()) {
        const auto n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            fatal(QStringLiteral("localbase: cannot write %1").arg(path));
        }
        done += n;
    }
    ::close(fd);
}

bool appendToFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // A short write or a failed flush (a full disk) both leave the file without its end.
    const bool whole = file.write(data) == data.size() && file.flush();
    file.close();
    // Read after close, because closing can report an error of its own.
    return whole && file.error() == QFileDevice::NoError;
}

// Makes each missing folder from root down to path. Both are cleaned before they are compared, so
// with root /d the path /d/../e becomes /e and is refused; the added slash refuses /d2 as well.
// The root itself is not created here.
bool makePrivatePath(const QString &root, const QString &path) {
    const QString base = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(path);
    if (target != base && !target.startsWith(base + '/')) {
        return false;
    }
    QString current = base;
    for (const QString &segment : target.mid(base.size()).split('/', Qt::SkipEmptyParts)) {
        current += '/' + segment;
        const QByteArray p = QFile::encodeName(current);
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        // A name that already exists passes mkdir with EEXIST, so its kind is checked here. lstat
        // does not follow links, so a symbolic link to a folder is refused.
        struct stat st { };
        if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
    }
    return true;
}

// Sets folders to 0700 and regular files to 0600, going down the tree. Symbolic links are neither
// followed nor changed, and a missing root is ignored. A folder's mode is set before it is listed,
// so its owner can read it by then.
void restrictTree(const QString &root) {
    const QByteArray p = QFile::encodeName(root);
    struct stat st { };
    if (::lstat(p.constData(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        ::chmod(p.constData(), 0700);
        const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString &entry : QDir(root).entryList(filter)) {
            restrictTree(root + '/' + entry);
        }
    } else if (S_ISREG(st.st_mode)) {
        ::chmod(p.constData(), 0600);
    }
}

// Made absolute because runTool starts programs inside this folder, where a relative path would be
// resolved a second time.
Cluster::Cluster(QString dataDir) : m_dir(QDir(dataDir).absolutePath()) { }

QByteArray Cluster::conninfo(const QByteArray &user) const {
    // Values quoted as libpq expects; the socket folder is ours.
    QByteArray host = socketDir().toUtf8();
    // Backslashes go first; otherwise those added before quotes would be doubled too. The port
    // only selects the socket's file name and must match the one ensureCreated writes into the
    // settings.
    host.replace("\\", "\\\\").replace("'", "\\'");
    return "host='" + host + "' port=5432 dbname=postgres user=" + user +
           " application_name=localbase connect_timeout=10";
}

// Returns the program's exit code, or -1 if it crashed, and throws if it cannot be started.
// Standard output and error arrive mixed in output.
int Cluster::runTool(const QString &tool, const QStringList &args, QString *output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir);
    const QString program = pgBinDir() + "/" + tool;
    if (runningAsRoot()) {
        // The "--" ends runuser's own options, so that arguments such as -D reach the program.
        QStringList all{"-u", "postgres", "--", program};
        all += args;
        p.start("runuser", all);
    } else {
        p.start(program, args);
    }
    if (!p.waitForStarted(10000)) {
        fatal(QStringLiteral("localbase: cannot run %1").arg(tool));
    }
    p.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output) {
        *output = out;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Folders and modes are set on every call, but a cluster that already has PG_VERSION is left as it
// is, settings included.
void Cluster::ensureCreated() {
    QDir().mkpath(m_dir);
    if (runningAsRoot()) {
        // The postgres user must reach the folder, not read it.
        ::chmod(QFile::encodeName(m_dir).constData(), 0711);
        // Each folder above needs the execute bit for others to be passed through: for
        // /srv/lb/data this checks /srv/lb, then /srv.
        for (QString d = QFileInfo(m_dir).absolutePath(); !d.isEmpty() && d != "/"; d = QFileInfo(d).absolutePath()) {
            struct stat st { };
            if (::stat(QFile::encodeName(d).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
                fatal(QStringLiteral("localbase: the postgres user cannot reach %1 because %2 is closed to others "
                                     "(chmod o+x %2, or choose another folder)")
                          .arg(m_dir, d));
        }
    } else {
        ::chmod(QFile::encodeName(m_dir).constData(), 0700);
    }
    for (const QString &d : {socketDir(), pgData()}) {
        QDir().mkpath(d);
        chownToPostgres(d);
        ::chmod(QFile::encodeName(d).constData(), 0700);
    }
    if (QFileInfo::exists(pgData() + "/PG_VERSION")) {
        return;
    }
    // Unknown content is not overwritten. The check also leaves pgData empty, which the final
    // rename needs.
    if (!QDir(pgData()).isEmpty()) {
        fatal(QStringLiteral("localbase: %1 is not empty and holds no database cluster").arg(pgData()));
    }
    // The cluster is made and configured aside and moved into place whole: a cluster left half-made
    // (initdb or the settings write failed, or the process died between them) would otherwise be
    // found next time and started on PostgreSQL's defaults, a TCP listener among them.
    const QString fresh = pgData() + ".new";
    if (QFileInfo::exists(fresh) && !QDir(fresh).removeRecursively()) {
        fatal(QStringLiteral("localbase: cannot remove the half-made database cluster %1").arg(fresh));
    }
    // Made here because the postgres user can pass through the 0711 parent but not create anything
    // in it.
    QDir().mkpath(fresh);
    chownToPostgres(fresh);
    ::chmod(QFile::encodeName(fresh).constData(), 0700);
    QString out;
    // With trust no password is asked, so the 0700 modes on the socket folder and socket decide
    // who can connect. The settings appended next override initdb's, since the last entry for a
    // name counts.
    const int rc =
        runTool("initdb",
                {"-D", fresh, "-U", "postgres", "-E", "UTF8", "--locale=C", "--auth=trust", "--no-instructions"}, &out);
    if (rc != 0) {
        fatal(QStringLiteral("localbase: initdb failed:\n%1").arg(out.trimmed()));
    }
    // Unix socket only, in our own folder; no TCP port at all.
    if (!appendToFile(fresh + "/postgresql.conf",
                      "\n# localbase\nlisten_addresses = ''\nunix_socket_directories = " + confQuote(socketDir()) +
                          "\nunix_socket_permissions = 0700\nport = 5432\nmax_connections = 100\n"
                          "shared_buffers = 64MB\ntimezone = 'UTC'\n")) {
        fatal("localbase: cannot configure the database cluster");
    }
    // Both folders share a parent, and rename may replace an empty folder, so the cluster appears
    // under its final name in one step.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(pgData()).constData()) != 0) {
        fatal(QStringLiteral("localbase: cannot move the new database cluster to %1").arg(pgData()));
    }
}

bool Cluster::isRunning() const { return runTool("pg_ctl", {"status", "-D", pgData()}) == 0; }

void Cluster::start() {
    if (isRunning()) {
        // Left over from a crash: restart it so it runs under this instance.
        runTool("pg_ctl", {"stop", "-D", pgData(), "-m", "fast", "-w"});
    }
    QString out;
    // pg_ctl waits up to 60 seconds for the server, well within the 120 that runTool allows.
    const int rc =
        runTool("pg_ctl", {"start", "-D", pgData(), "-l", socketDir() + "/postgres.log", "-w", "-t", "60", "-s"}, &out);
    if (rc != 0) {
        // The server writes its own reason to the log, so the last 2000 bytes go into the error.
        QFile log(socketDir() + "/postgres.log");
        QString tail;
        if (log.open(QIODevice::ReadOnly)) {
            tail = QString::fromLocal8Bit(log.readAll().right(2000));
        }
        fatal(QStringLiteral("localbase: PostgreSQL did not start:\n%1\n%2").arg(out.trimmed(), tail.trimmed()));
    }
}

// Fast mode disconnects clients and rolls back their open transactions. The exit code is ignored,
// so stopping a cluster that is not running raises no error.
void Cluster::stop() { runTool("pg_ctl", {"stop", "-D", pgData(), "-m", "fast", "-w", "-s"}); }

} // namespace localbase
