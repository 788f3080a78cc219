// localbase: the local backend. `serve` runs a private PostgreSQL cluster in a data folder and a
// gateway speaking the backend's HTTP protocol on loopback; `stop` ends a running instance;
// `mail` prints the outbox of auth mails; `platform-admin` makes an account a platform administrator.

#include "answer_lane.h"
#include "auth.h"
#include "cluster.h"
#include "gateway.h"
#include "http_server.h"
#include "jwt.h"
#include "migrate.h"
#include "realtime_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <limits>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace localbase;

namespace {

// How long a port in use is tried again before giving up.
constexpr int kListenRetryMs = 30000;

// Read end and write end of the pipe that carries a signal into the event loop. Both stay -1 until
// serve creates the pipe, which it does before installing the handler.
int signalPipe[2] = {-1, -1};

// Only writes one byte, because write may be called inside a signal handler while Qt's functions
// may not. The notifier in serve reads the byte and quits the event loop from ordinary code.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// std::exit does not unwind the caller's stack, so no local object's destructor runs. A caller
// that wants the database stopped has to call cluster.stop() before coming here.
[[noreturn]] void die(const QString &text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::exit(1);
}

// serve, stop and platform-admin must agree on this path: it is how they learn whether a server
// owns the data folder.
QString lockPath(const QString &dir) { return dir + "/localbase.lock"; }

// Signal 0 delivers nothing and only probes the pid. EPERM means that the process exists but
// belongs to another user, so it counts as alive.
bool processAlive(qint64 pid) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) {
        return false;
    }
    // A process that has exited but is not yet reaped by its parent is gone for our purposes.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // When the stat file can't be opened, the result of the probe above stands.
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself contain spaces or a ')', so the
        // search runs from the end. In "42 (localbase) Z 1" the last ')' is at index 13 and the
        // state letter two further on, at 15.
        const auto close = text.lastIndexOf(')');
        if (close > 0 && text.mid(close + 2, 1) == "Z") {
            return false;
        }
    }
    return true;
}

// A missing, unreadable or blank file all give an empty array, so callers can't tell them apart.
// Trimming drops the newline that the writers below append.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

QByteArray loadOrCreateSecret(const QString &dir) {
    const QString path = dir + "/jwt_secret";
    QByteArray secret = readFile(path);
    // 64 is the length of 32 bytes in hex, the form written below. A missing or shorter secret is
    // replaced, and then every token signed with the old one fails verification.
    if (secret.size() >= 64) {
        return secret;
    }
    // The generator fills whole 32-bit words, so the size must stay a multiple of 4; 32 bytes make
    // 8 words.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    secret = raw.toHex();
    writePrivateFile(path, secret + "\n");
    return secret;
}

// Keeps the stored key while it still verifies with this secret and carries the wanted role, so
// clients that hold it go on working across restarts. A key that has expired, names another role
// or was signed with a replaced secret is written anew.
QByteArray loadOrCreateKey(const QString &path, const QString &role, const QByteArray &secret) {
    const QByteArray existing = readFile(path);
    if (!existing.isEmpty()) {
        const auto check = verifyJwt(existing, secret);
        if (check.status == JwtStatus::Valid && check.claims.value("role").toString() == role) {
            return existing;
        }
    }
    const qint64 now = nowSeconds();
    // The lifetime is ten years of 365 days, 315,360,000 seconds from now.
    const QByteArray key = signJwt(
        QJsonObject{{"iss", "localbase"}, {"role", role}, {"iat", now}, {"exp", now + 10LL * 365 * 24 * 3600}}, secret);
    writePrivateFile(path, key + "\n");
    return key;
}

// Every client connection holds a descriptor: allow as many as the system lets this process have.
void raiseOpenFileLimit() {
    rlimit lim{};
    // Lifts the soft limit to the hard one, which takes no privilege. If either call fails, the
    // program goes on with the limit it had.
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

// The environment variable wins at run time over the path built into the program; an empty value
// counts as unset.
QString sqlDir() {
    const QString fromEnv = qEnvironmentVariable("LOCALBASE_SQL_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(LOCALBASE_SQL_DIR) : fromEnv;
}

// The web front: --site-dir when given; else a `web-client` folder installed beside the program;
// else, in a build tree, the source tree's web/client.
QString siteDir(const QCommandLineParser &args) {
    if (args.isSet("site-dir")) {
        // An empty value must return before QDir sees it, since QDir would turn it into the
        // current folder. The empty result stands for no site, and the fallbacks below are not
        // tried.
        return args.value("site-dir").isEmpty() ? QString() : QDir(args.value("site-dir")).absolutePath();
    }
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/web-client");
    // The folder counts as installed only when it holds an index.html, so an empty or half-copied
    // one does not hide the built-in path.
    return QFileInfo(installed + QStringLiteral("/index.html")).isFile() ? installed
                                                                         : QStringLiteral(LOCALBASE_SITE_DIR);
}

// A whole number from 1 to `most`, or the program stops.
qint64 positiveOption(const QCommandLineParser &args, const QString &name, const char *what,
                      qint64 most = std::numeric_limits<int>::max()) {
    // The default upper bound is the largest int, so callers may narrow the result to int. Callers
    // that pass a larger bound keep it as qint64.
    bool ok = false;
    const qint64 n = args.value(name).toLongLong(&ok);
    if (!ok || n < 1 || n > most) {
        die(QStringLiteral("localbase: --%1 must be %2").arg(name, QLatin1String(what)));
    }
    return n;
}

// The order of the steps matters. Options are checked before the folder is locked, the lock is
// held before the database starts, migrations finish before the gateway is built, and the env file
// is written only when requests can be answered. The lock is a local of this function and so is
// held until it returns.
int serve(const QCommandLineParser &args) {
    Settings s;
    s.dataDir = QDir(args.value("data")).absolutePath();
    bool ok = true;
    s.port = quint16(args.value("port").toUInt(&ok));
    if (!ok) {
        die("localbase: --port must be a number");
    }
    s.accessTokenLifetime = int(positiveOption(args, "access-token-lifetime", "a positive number of seconds"));
    // The upper bound is one hour in milliseconds.
    s.sessionCheckMs =
        int(positiveOption(args, "session-check-interval", "a positive number of milliseconds", 3600 * 1000));
    s.confirmEmail = args.isSet("confirm-email");
    s.statementTimeoutMs = int(positiveOption(args, "statement-timeout", "a positive number of milliseconds"));
    s.anonStatementTimeoutMs = int(positiveOption(args, "anon-statement-timeout", "a positive number of milliseconds"));
    // Half the range of qint64, so that two such limits can still be added without overflow.
    constexpr qint64 anyBytes = std::numeric_limits<qint64>::max() / 2;
    s.maxUploadBytes = positiveOption(args, "max-upload-size", "a positive number of bytes", anyBytes);
    s.maxRequestBytes = positiveOption(args, "max-request-size", "a positive number of bytes", anyBytes);
    s.headerTimeoutMs = int(positiveOption(args, "header-timeout", "a positive number of milliseconds"));
    s.idleTimeoutMs = int(positiveOption(args, "idle-timeout", "a positive number of milliseconds"));
    s.maxConnections = int(positiveOption(args, "max-connections", "a positive number"));
    s.maxConnectionsPerClient = int(positiveOption(args, "max-connections-per-client", "a positive number"));
    s.maxHeadsPerClient = int(positiveOption(args, "max-heads-per-client", "a positive number"));
    // Read by hand because 0 is a valid value here, and positiveOption would refuse it.
    s.minHeadBytesPerSecond = args.value("min-head-rate").toLongLong(&ok);
    if (!ok || s.minHeadBytesPerSecond < 0) {
        die(QStringLiteral("localbase: --min-head-rate must be a number of bytes a second (0 for none)"));
    }
    s.maxAnonymousRequestBytes =
        positiveOption(args, "max-anonymous-request-size", "a positive number of bytes", anyBytes);
    s.maxBodyMemory = positiveOption(args, "max-body-memory", "a positive number of bytes", anyBytes);
    // Each thread holds two database connections. The reads ready on a thread at the same moment go
    // to the database together, so one thread per core serves many clients for less than more
    // threads would; a thread's writes and slow reads hold up the other clients of that thread.
    s.connectionThreads = args.isSet("connection-threads")
                              ? int(positiveOption(args, "connection-threads", "a positive number", 256))
                              : std::clamp(QThread::idealThreadCount(), 4, 32);
    s.siteUrl = args.value("site-url");
    s.siteDir = siteDir(args);
    s.migrationDirs = args.values("extra-migrations");
    s.redirectAllowList = args.values("redirect-allow");
    // The data folder may list further addresses, one a line ('#' starts a comment).
    for (const QByteArray &line : readFile(s.dataDir + "/redirect-allow").split('\n')) {
        // Keeps the text before the first '#', or the whole line when there is none. A missing
        // file yields a single empty line, which is skipped like a blank or comment-only one.
        const QByteArray entry = line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#')).trimmed();
        if (!entry.isEmpty()) {
            s.redirectAllowList.append(QString::fromUtf8(entry));
        }
    }
    // The values point into s.rateLimits, so parsing an option writes straight into the settings
    // that the gateway is given later.
    const QHash<QString, RateLimit *> limits{{"failed-sign-ins-per-address", &s.rateLimits.failedSignInsPerAddress},
                                             {"sign-ins-per-client", &s.rateLimits.signInsPerClient},
                                             {"verifications-per-client", &s.rateLimits.verificationsPerClient},
                                             {"refreshes-per-client", &s.rateLimits.refreshesPerClient},
                                             {"mails-per-address", &s.rateLimits.mailsPerAddress},
                                             {"mails-per-client", &s.rateLimits.mailsPerClient}};
    for (const QString &option : args.values("rate-limit")) {
        const QString name = option.section('=', 0, 0);
        // "mails-per-client=30/3600" splits into the name and "30/3600". The name is looked up
        // first, since an unknown one would give a null pointer to dereference.
        if (!limits.contains(name) || !parseRateLimit(option.section('=', 1), *limits.value(name))) {
            // The names are listed once, for the message of a start that fails.
            const QStringList names = limits.keys(); // clazy:exclude=container-anti-pattern
            die("localbase: --rate-limit takes NAME=COUNT/SECONDS with NAME one of " + names.join(", ") +
                " (COUNT 0: no limit)");
        }
    }

    // The folder has to exist before the lock file can be created in it.
    QDir().mkpath(s.dataDir);
    QLockFile lock(lockPath(s.dataDir));
    lock.setStaleLockTime(0); // only a dead owner makes the lock stale
    // Does not wait: a folder that is already served ends this start at once, before its database
    // or env file is touched.
    if (!lock.tryLock(0)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        die(QStringLiteral("localbase: another localbase is already serving %1 (pid %2)").arg(s.dataDir).arg(pid));
    }
    // A run that crashed may have left its env file behind. It is dropped now so that nobody reads
    // an old address while this start is still under way.
    QFile::remove(s.dataDir + "/env");

    Cluster cluster(s.dataDir);
    QByteArray secret;
    try {
        cluster.ensureCreated();
        cluster.start();
    } catch (const std::exception &e) {
        die(QString::fromLocal8Bit(e.what()));
    }
    // From here on the database is running, so a failure has to stop it before the program exits.
    try {
        secret = loadOrCreateSecret(s.dataDir);
        PgConnection admin(cluster.conninfo("postgres"));
        if (!admin.ok()) {
            throw std::runtime_error("localbase: cannot connect to the database");
        }
        // The app's bootstrap and migrations come first and the extra folders last, in the order
        // given on the command line. An extra folder is labelled by its last path element: /x/seed
        // becomes extra:seed.
        QList<QPair<QString, QString>> folders{{"bootstrap", sqlDir() + "/bootstrap"},
                                               {"migrations", sqlDir() + "/migrations"}};
        for (const QString &extra : s.migrationDirs) {
            folders.append({"extra:" + QFileInfo(extra).fileName(), QDir(extra).absolutePath()});
        }
        applyMigrations(admin, folders);
        admin.exec("select realtime.sync_publication()");
    } catch (const std::exception &e) {
        cluster.stop();
        die(QString::fromLocal8Bit(e.what()));
    }
    // Stored files, mails and unfinished request bodies are for this program alone (it may run as
    // root beside other users); bodies a crash left behind are dropped.
    QDir(s.dataDir + "/spool").removeRecursively();
    // The spool was just removed with its contents and is made again here, before the server that
    // writes to it exists.
    for (const QString &folder : {s.dataDir + "/storage", s.dataDir + "/outbox", s.dataDir + "/spool"}) {
        if (!makePrivatePath(s.dataDir, folder)) {
            cluster.stop();
            die("localbase: cannot create " + folder);
        }
        restrictTree(folder);
    }
    // Child processes inherit this limit. The database was started earlier and so keeps the one
    // the system gave it.
    raiseOpenFileLimit();

    // The same key goes to the gateway and into the env file, so what clients read there is what
    // the gateway knows as its publishable key.
    const QByteArray anonKey = loadOrCreateKey(s.dataDir + "/anon_key", "anon", secret);
    // Written for the tools and tests that read it from the data folder; the gateway checks tokens by
    // the secret.
    loadOrCreateKey(s.dataDir + "/service_key", "service_role", secret);

    const QByteArray restInfo = cluster.conninfo("authenticator");
    const QByteArray adminInfo = cluster.conninfo("postgres");
    // The server's callbacks and the realtime part hold references to the gateway. It is declared
    // before them and therefore destroyed after them; keep that order.
    Gateway gateway(s, secret, restInfo, adminInfo);
    gateway.setPublishableKey(anonKey);
    HttpLimits httpLimits;
    httpLimits.headerTimeoutMs = s.headerTimeoutMs;
    httpLimits.idleTimeoutMs = s.idleTimeoutMs;
    httpLimits.maxConnections = s.maxConnections;
    httpLimits.maxConnectionsPerPeer = s.maxConnectionsPerClient;
    httpLimits.maxHeadsPerPeer = s.maxHeadsPerClient;
    httpLimits.minHeadBytesPerSecond = s.minHeadBytesPerSecond;
    httpLimits.maxBodyMemory = s.maxBodyMemory;
    httpLimits.spoolDir = gateway.spoolDir();
    // Both callbacks run on the server's threads, several at a time, so whatever they reach in the
    // gateway must bear concurrent calls.
    HttpServer server([&gateway](const HttpRequest &r) { return gateway.handle(r); },
                      [&gateway](const HttpRequest &head) { return gateway.bodyPlan(head); }, httpLimits,
                      s.connectionThreads);
    // Has to be set before listen. The first callback may take a request for the thread's shared
    // round, the second runs such a round, and answerLane picks the thread for a request that the
    // first one left to the handler.
    server.setDeferral({[&gateway](const HttpRequest &r) { return deferRest(gateway, r); },
                        [&gateway](const std::vector<DeferredWork *> &work) { gateway.runQueries(work); }, answerLane});
    // Built before the server listens, so an upgrade request that arrives at once already finds
    // its handler.
    Realtime realtime(gateway, adminInfo, restInfo);
    server.setUpgradeHandler(
        [&realtime](QTcpSocket *socket, const QByteArray &path) { realtime.accept(socket, path); });
    // After a crash, clients retrying at once or a process still letting go can hold the port for a
    // while: the listen is tried again with a growing pause, and the database is left running, so a
    // restart under load comes back without losing it.
    bool listening = server.listen(s.port);
    for (int pauseMs = 100, waitedMs = 0;
         !listening && server.serverError() == QAbstractSocket::AddressInUseError && waitedMs < kListenRetryMs;
         waitedMs += pauseMs, pauseMs = std::min(pauseMs * 2, 2000)) {
        // Printed only before the first pause, so a long wait leaves one line. The pauses run 100,
        // 200, 400, 800 and 1600 ms, then 2000 ms each. The limit is tested before a pause, not
        // after it, so the wait can reach 31,100 ms.
        if (waitedMs == 0) {
            std::fprintf(stderr, "localbase: 127.0.0.1:%u is in use; trying again\n", unsigned(s.port));
        }
        QThread::msleep(ulong(pauseMs));
        listening = server.listen(s.port);
    }
    if (!listening) {
        // Any error other than a port in use won't pass with another try, so the database is
        // stopped too. With the port in use it stays up for the next start.
        if (server.serverError() != QAbstractSocket::AddressInUseError) {
            cluster.stop();
        }
        die(QStringLiteral("localbase: cannot listen on 127.0.0.1:%1: %2").arg(s.port).arg(server.errorString()));
    }
    if (!realtime.start()) {
        cluster.stop();
        die("localbase: cannot listen for row changes");
    }
    // Asks the server for its port instead of using the setting, because --port 0 lets the system
    // pick one.
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.port());
    gateway.setPublicUrl(QString::fromUtf8(url));
    // Written only after listening and realtime have both succeeded, so a file that appears during
    // a start names an address that is already open.
    writePrivateFile(s.dataDir + "/env",
                     "PELLORIN_BACKEND_URL=" + url + "\nPELLORIN_BACKEND_ANON_KEY=" + anonKey + "\n");

    // The pipe comes before the handlers; a signal arriving in between would otherwise be written
    // to descriptor -1 and lost.
    if (::pipe(signalPipe) != 0) {
        die("localbase: cannot set up signal handling");
    }
    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // Runs on the main thread inside the event loop, where quitting is allowed. A second signal
    // during the shutdown below just adds a byte to the pipe and does not cut the database's stop
    // short.
    QObject::connect(&notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });

    // Declared after the gateway, so it is destroyed first, along with any children it owns, while
    // the gateway still exists.
    QObject housekeeping;
    startHousekeeping(gateway, &housekeeping);

    std::printf("localbase ready on %s\n", url.constData());
    // Output to a pipe or file is buffered, so a parent process waiting for the ready line would
    // not see it without the flush.
    std::fflush(stdout);
    const int rc = QCoreApplication::exec();
    // The address is withdrawn before the database goes down, so that a tool starting now does not
    // pick up a backend that is ending.
    QFile::remove(s.dataDir + "/env");
    cluster.stop();
    std::printf("localbase stopped\n");
    std::fflush(stdout);
    return rc;
}

// Ends the server named in the lock file, which stops its own database on the way out. Without a
// live server it looks for a database left running. Finding nothing to stop is a success too, and
// returns 0.
int stop(const QCommandLineParser &args) {
    const QString dir = QDir(args.value("data")).absolutePath();
    QLockFile lock(lockPath(dir));
    qint64 pid = 0;
    QString host, app;
    // The lock file outlives a crash, so the pid in it counts only if that process is still alive.
    if (lock.getLockInfo(&pid, &host, &app) && processAlive(pid)) {
        ::kill(pid_t(pid), SIGTERM);
        // Polls for up to 600 times 100 ms, about a minute, because the server exits only after
        // its database has stopped.
        for (int i = 0; i < 600 && processAlive(pid); ++i) {
            QThread::msleep(100);
        }
        if (processAlive(pid)) {
            die(QStringLiteral("localbase: pid %1 did not stop").arg(pid));
        }
        std::printf("localbase stopped\n");
        return 0;
    }
    // No gateway: a crashed one may have left its database running.
    Cluster cluster(dir);
    // PG_VERSION shows that a cluster was created here; without it there is nothing to ask about.
    if (QFileInfo::exists(cluster.pgData() + "/PG_VERSION") && cluster.isRunning()) {
        cluster.stop();
        std::printf("localbase: stopped the database left running in %s\n", dir.toLocal8Bit().constData());
        return 0;
    }
    std::printf("localbase: not running on %s\n", dir.toLocal8Bit().constData());
    return 0;
}

int mail(const QCommandLineParser &args) {
    const QDir outbox(QDir(args.value("data")).absolutePath() + "/outbox");
    // Sorted by file name. The mails are only read, so a second call prints them again.
    const QStringList files = outbox.entryList({"*.eml"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::printf("The outbox is empty.\n");
        return 0;
    }
    for (const QString &f : files) {
        std::printf("%s\n\n", readFile(outbox.filePath(f)).constData());
        std::printf("----\n");
    }
    return 0;
}

// Grants the account of an e-mail address the platform administrator's right (the owner portal opens
// for it at its next sign-in), or with --revoke withdraws it. There is no such right without an
// account: the account signs up in the app first. It works on the database of a running backend;
// when none serves the folder, it holds the folder for the change and runs the database meanwhile.
int platformAdmin(const QCommandLineParser &args) {
    const QStringList pos = args.positionalArguments();
    // The command word itself is the first positional argument and the address the second.
    if (pos.size() != 2 || pos.at(1).trimmed().isEmpty()) {
        die("usage: localbase platform-admin --data DIR EMAIL [--revoke]");
    }
    const QString email = pos.at(1).trimmed();
    const bool revoke = args.isSet("revoke");
    const QString dir = QDir(args.value("data")).absolutePath();
    Cluster cluster(dir);
    if (!QFileInfo::exists(cluster.pgData() + "/PG_VERSION")) {
        die(QStringLiteral("localbase: %1 holds no local backend yet (start one there with serve)").arg(dir));
    }
    QLockFile lock(lockPath(dir));
    lock.setStaleLockTime(0);
    // True when no server holds the folder. The lock then keeps one from starting until this
    // function returns. When false, the running server's database is used.
    const bool alone = lock.tryLock(0);
    bool started = false;
    QString failure;
    qint64 accounts = 0, changed = 0;
    try {
        // A database that a crash left running is used as it is. Only one started here is
        // remembered in started and stopped again below.
        if (alone && !cluster.isRunning()) {
            cluster.start();
            started = true;
        }
        // Lives inside the try block, so the connection is closed before the database is stopped.
        PgConnection db(cluster.conninfo("postgres"));
        if (!db.ok()) {
            throw std::runtime_error("localbase: cannot connect to the database (is the backend still starting?)");
        }
        // Returns two counts: accounts with that address, compared without regard to case, and
        // rows added. An existing row is skipped and not returned, so a first grant gives 1 and 1,
        // and a repeated one 1 and 0.
        const QByteArray grant = R"sql(
with account as (select id from auth.users where lower(email) = lower($1)),
changed as (insert into public.platform_admins (user_id) select id from account
            on conflict (user_id) do nothing returning user_id)
select (select count(*) from account), (select count(*) from changed))sql";
        // Gives the same two counts as the grant, so the code below reads both alike; the second
        // is 0 when the account did not hold the right.
        const QByteArray withdraw = R"sql(
with account as (select id from auth.users where lower(email) = lower($1)),
changed as (delete from public.platform_admins a using account where a.user_id = account.id returning a.user_id)
select (select count(*) from account), (select count(*) from changed))sql";
        // The address travels as parameter $1 and is never joined into the SQL text.
        const PgResult result = db.exec(revoke ? withdraw : grant, {email.toUtf8()});
        accounts = result.value(0, 0).toLongLong();
        changed = result.value(0, 1).toLongLong();
    } catch (const std::exception &e) {
        // Kept as text instead of ending the program here, so that a database started above is
        // stopped first.
        failure = QString::fromLocal8Bit(e.what());
    }
    if (started) {
        cluster.stop();
    }
    if (!failure.isEmpty()) {
        die(failure);
    }
    if (accounts == 0) {
        die(QStringLiteral("localbase: no account uses %1; sign up in the app first").arg(email));
    }
    const char *said = revoke ? (changed > 0 ? "%1 is no longer a platform administrator.\n"
                                             : "%1 was not a platform administrator.\n")
                              : (changed > 0 ? "%1 is now a platform administrator: the owner portal (/admin) opens "
                                               "at the next sign-in.\n"
                                             : "%1 is already a platform administrator.\n");
    // The finished text is passed as an argument to "%s", so a percent sign in the address is not
    // read as a format.
    std::printf("%s", QString::fromLatin1(said).arg(email).toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Qt's own event loop costs less per socket event than the GLib one, on every connection thread.
    qputenv("QT_NO_GLIB", "1");
    // Creates the event dispatcher, so the variable above has to be set before this line.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("localbase");
    QCommandLineParser p;
    p.setApplicationDescription("The local backend: serve, stop, mail or platform-admin EMAIL.");
    p.addHelpOption();
    p.addPositionalArgument("command", "serve, stop, mail or platform-admin");
    p.addPositionalArgument("email", "platform-admin: the account made a platform administrator.", "[EMAIL]");
    p.addOption({"data", "The data folder.", "DIR"});
    p.addOption({"revoke", "platform-admin: withdraw the right instead of granting it."});
    p.addOption({"port", "Loopback port to serve on (0 picks a free one).", "N", QString::number(Settings().port)});
    p.addOption({"extra-migrations", "A folder of SQL applied after the app's migrations (repeatable).", "DIR"});
    p.addOption({"access-token-lifetime", "Lifetime of access tokens in seconds.", "SECONDS", "3600"});
    p.addOption({"session-check-interval",
                 "How long a user token's session counts as live before it is looked up again, in milliseconds.", "MS",
                 "5000"});
    p.addOption({"confirm-email", "Sign-ups must confirm their e-mail before signing in."});
    p.addOption({"statement-timeout", "Time limit of each request's statement in milliseconds.", "MS", "8000"});
    p.addOption({"anon-statement-timeout",
                 "Time limit of a statement run with only the publishable key, in milliseconds.", "MS", "3000"});
    p.addOption({"max-upload-size", "Largest accepted upload in bytes.", "BYTES", QString::number(50LL * 1024 * 1024)});
    p.addOption({"max-request-size", "Largest accepted body of any other request in bytes.", "BYTES",
                 QString::number(10LL * 1024 * 1024)});
    p.addOption({"header-timeout", "Time a client has to send a request's head, in milliseconds.", "MS", "10000"});
    p.addOption({"idle-timeout", "Time an idle connection or a stalled body is kept, in milliseconds.", "MS", "60000"});
    p.addOption({"max-connections",
                 "Most client connections served at once; when full, the longest idle one is closed for a new one.",
                 "N", "1000"});
    // Half of the default total of 1000, so one address can't take up every connection.
    p.addOption({"max-connections-per-client", "Most connections of one client address.", "N", "500"});
    p.addOption({"max-heads-per-client",
                 "Most request heads of one client address still coming; a new connection of that client closes "
                 "the oldest.",
                 "N", "32"});
    p.addOption({"min-head-rate",
                 "Least rate of a request head after its first second, in bytes a second (0 for none); a slower head "
                 "gets 408.",
                 "BYTES", "128"});
    p.addOption({"max-anonymous-request-size", "Largest accepted body of a caller without a user's token, in bytes.",
                 "BYTES", QString::number(1024 * 1024)});
    p.addOption({"max-body-memory",
                 "Request bodies held in memory on all connections together, in bytes; more goes to DIR/spool.",
                 "BYTES", QString::number(64LL * 1024 * 1024)});
    p.addOption({"connection-threads",
                 "Threads that answer the client connections (one per core by default, at least 4).", "N"});
    p.addOption({"site-url", "Where links in auth mails lead.", "URL", "http://localhost:3000"});
    p.addOption({"site-dir",
                 "The web front served at this address (client review links open there); an empty value "
                 "serves none. By default a web-client folder beside the program, else the source tree's web/client.",
                 "DIR"});
    p.addOption({"redirect-allow",
                 "A further address (and what lies below it) auth links may lead to (repeatable); DIR/redirect-allow "
                 "lists more, one a line. Other redirect addresses fall back to the site URL.",
                 "URL"});
    p.addOption({"rate-limit",
                 "A limit of the auth API (repeatable): failed-sign-ins-per-address (default 10/300), "
                 "sign-ins-per-client (30/300), verifications-per-client (30/300), refreshes-per-client (150/300), "
                 "mails-per-address (1/60), "
                 "mails-per-client (30/3600); COUNT 0 sets no limit.",
                 "NAME=COUNT/SECONDS"});
    // Handles --help and unknown options itself and ends the program in those cases.
    p.process(app);
    const QStringList pos = p.positionalArguments();
    // The other commands take no further positional argument. platform-admin passes with any
    // number of them, because it checks its own count and prints its own usage line.
    if (pos.isEmpty() || (pos.size() != 1 && pos.first() != QLatin1String("platform-admin"))) {
        die("usage: localbase serve|stop|mail|platform-admin --data DIR [EMAIL] [options] (see --help)");
    }
    if (!p.isSet("data")) {
        die("localbase: --data DIR is required");
    }
    const QString cmd = pos.first();
    if (cmd == "serve") {
        return serve(p);
    }
    if (cmd == "stop") {
        return stop(p);
    }
    if (cmd == "mail") {
        return mail(p);
    }
    if (cmd == "platform-admin") {
        return platformAdmin(p);
    }
    // die does not return, so main needs no return value after it.
    die("localbase: unknown command '" + cmd + "' (serve, stop, mail or platform-admin)");
}
