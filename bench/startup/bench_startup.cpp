// Start-up of the built program against a local backend: process start to a painted, settled
// dashboard, phase by phase, as a signed-in user with a portfolio sees it. It seeds one company (one
// project, or the dashboard benchmarks' portfolio), leaves a signed-in session where the app keeps
// it, launches the host several times and prints each phase's median.
//
// Run through run.sh, which starts the backend and builds the host against it. Given several hosts
// (--host more than once) it launches them in turn and prints their medians side by side.

#include "backend/backend_client.h"
#include "backend/session.h"
#include "async/wait_for.h"

#include "backend_http.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

using namespace pellorin;
using pellorin::testing::BackendHttp;

namespace {

// Measures how long the host program takes from launch to a settled dashboard, broken into phases.
// It signs up a new user on the backend, seeds a portfolio, and stores a signed-in session in a
// temporary home directory that the launched hosts are pointed to. Each launch reads timing lines
// from the host's standard output and turns them into milliseconds since the launch. After one
// uncounted launch per host, the hosts run in turn and a table of medians is printed. Seeding and
// sign-in must succeed before anything is launched, and a counted launch that fails ends the
// program without a table.
struct Portfolio {
    int projects = 1;
    int tenders = 0;
    int leads = 0;
};

// Sends rows in batches; false (with the reason printed) when the backend refuses one. With `stored`
// the `storedColumns` of the rows as the backend stored them are appended there (only what the
// member may read back: a project's money columns are not among them).
bool insertRows(BackendHttp &http, const QString &table, const QJsonArray &rows, const QByteArray &token,
                QJsonArray *stored = nullptr, const QString &storedColumns = QStringLiteral("id")) {
    // 500 projects go out as two requests and 2,000 tenders as eight. An empty list sends nothing
    // and counts as success, which the one-project portfolio relies on for its tenders and leads.
    constexpr int batch = 250;
    for (int from = 0; from < rows.size(); from += batch) {
        QJsonArray part;
        for (int i = from; i < std::min<int>(from + batch, rows.size()); ++i) {
            part.append(rows.at(i));
        }
        // The rows come back just when the caller wants them: the select parameter limits the
        // columns, and the return preference decides whether the reply has a body at all.
        const auto reply = http.send("POST", "/rest/v1/" + table + (stored ? "?select=" + storedColumns : QString()),
                                     part, token, stored ? "return=representation" : "return=minimal");
        // A refusal stops at this batch. Batches sent before it stay in the backend, so the caller
        // has to give up on the whole seeding.
        if (reply.status != 201) {
            std::fprintf(stderr, "seeding %s failed (%d): %s\n", qPrintable(table), reply.status,
                         reply.body.constData());
            return false;
        }
        if (stored) {
            for (const QJsonValue &row : reply.rows()) {
                stored->append(row);
            }
        }
    }
    return true;
}

// Completes the projects through the verbal sign-off procedure: the backend refuses a project
// written as completed directly.
bool completeProjects(BackendHttp &http, const QStringList &projectIds, const QByteArray &token) {
    for (const QString &id : projectIds) {
        // One call per project, each with a request id of its own, so that no two completions
        // share one.
        const auto reply = http.rpc("complete_project_with_verbal_signoff",
                                    {{"p_project_id", id},
                                     {"p_client_name", "Bench Client"},
                                     {"p_client_comment", "Handed over on site."},
                                     {"p_request_id", QUuid::createUuid().toString(QUuid::WithoutBraces)}},
                                    token);
        if (reply.status != 200) {
            std::fprintf(stderr, "completing a project failed (%d): %s\n", reply.status, reply.body.constData());
            return false;
        }
    }
    return true;
}

// The dashboard benchmarks' portfolio shape: five project statuses, six tender statuses, open leads.
bool seed(BackendHttp &http, const QByteArray &token, const QString &workspaceId, const Portfolio &portfolio) {
    const QDate today = QDate::currentDate();
    // The fifth status, completed, is reached from the defects period afterwards.
    static const char *projectStatuses[] = {"Planned", "Active", "Defects Period", "On-Hold", "Defects Period"};
    QJsonArray projects;
    for (int i = 0; i < portfolio.projects; ++i) {
        // Starts run from 200 days ago to 199 days ahead, repeating after 400 projects.
        const QDate start = today.addDays(i % 400 - 200);
        projects.append(QJsonObject{{"workspace_id", workspaceId},
                                    {"project_name", QStringLiteral("Project %1").arg(i)},
                                    {"client_name", QStringLiteral("Client %1").arg(i % 40)},
                                    {"status", projectStatuses[i % 5]},
                                    {"project_start_date", start.toString(Qt::ISODate)},
                                    {"proposed_handover_date", start.addDays(60 + i % 300).toString(Qt::ISODate)},
                                    {"defects_end_date", today.addDays(i % 60 - 10).toString(Qt::ISODate)},
                                    {"contract_value", 250000 + i * 1000},
                                    {"current_valuation", 100000 + i * 500},
                                    {"retention_percentage", 3}});
    }
    static const char *tenderStatuses[] = {"received", "estimating", "submitted", "won", "lost", "withdrawn"};
    QJsonArray tenders;
    for (int i = 0; i < portfolio.tenders; ++i) {
        tenders.append(QJsonObject{
            {"workspace_id", workspaceId},
            {"tender_name", QStringLiteral("Tender %1").arg(i)},
            {"client_name", QStringLiteral("Client %1").arg(i % 60)},
            {"workstream", QStringLiteral("Workstream %1").arg(i % 9)},
            {"tender_value", 50000 + i * 250},
            {"status", tenderStatuses[i % 6]},
            {"tender_return_at", QDateTime(today.addDays(i % 120 - 40), QTime(12, 0)).toString(Qt::ISODate)}});
    }
    QJsonArray leads;
    for (int i = 0; i < portfolio.leads; ++i) {
        leads.append(QJsonObject{{"workspace_id", workspaceId},
                                 {"canonical_name", QStringLiteral("Lead %1").arg(i)},
                                 {"client_name", QStringLiteral("Client %1").arg(i % 50)},
                                 {"estimated_value", 100000 + i * 100},
                                 {"stage", "discovered"},
                                 {"lead_status", "contactable_lead"}});
    }
    QJsonArray stored;
    // The backend assigns the ids, and completing a project needs them, so they are read back. The
    // name comes along to tell which project each id belongs to.
    if (!insertRows(http, "projects", projects, token, &stored, QStringLiteral("id,project_name"))) {
        return false;
    }
    QStringList toComplete;
    for (const QJsonValue &row : std::as_const(stored)) {
        const QString name = row.toObject().value("project_name").toString();
        // The index is recovered from the name: "Project 14" gives 14, and 14 % 5 is 4, the fifth
        // entry of projectStatuses. The name format, the remainder and that array have to change
        // together. A single project has index 0, so none is completed then.
        if (name.section(' ', 1).toInt() % 5 == 4) {
            toComplete << row.toObject().value("id").toString();
        }
    }
    // The calls run from left to right and stop at the first failure.
    return completeProjects(http, toComplete, token) && insertRows(http, "intelligence_tenders", tenders, token) &&
           insertRows(http, "intelligence_opportunities", leads, token);
}

// Signs in as the app would and leaves the session in the app's own session file.
bool storeSession(const QString &sessionFile, const QString &email) {
    backend::BackendClientOptions options;
    // The sign-in result is not used directly. The client writes the session through this storage,
    // and the host has to find it under the same file and key to start signed in.
    options.sessionStorage = std::make_shared<backend::FileSessionStorage>(sessionFile);
    options.storageKey = QStringLiteral("pellorin-auth");
    // The client exists for this one sign-in, so it has no need to keep the token fresh.
    options.autoRefreshToken = false;
    backend::BackendClient client(testing::TestBackend::url(), testing::TestBackend::anonKey(), options);
    try {
        // Blocks until the sign-in is finished. A failure arrives as an exception, which is turned
        // into a printed reason and false.
        async::waitForTask(client.auth().signInWithPassword(email, testing::testPassword));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "signing in failed: %s\n", error.what());
        return false;
    }
    return true;
}

// The table's rows in the order they are printed. The list is needed because a QMap iterates in
// key order, which would sort the phases by name. The names have to match those the host reports:
// a phase missing from a host's output shows -1, and a reported phase missing here is not printed.
const QStringList phaseOrder{"host-main",        "host-application",      "library-loaded",   "app-entered",
                             "app-prepared",     "platform-ready",        "app-view-created", "window-shown",
                             "session-restored", "dashboard-first-paint", "dashboard-settled"};

// One launch: each phase's milliseconds from the launch; empty when the dashboard never settled.
QMap<QString, qint64> launchOnce(const QString &host, const QProcessEnvironment &environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Standard output is parsed for timing lines, so standard error is kept apart and is there to
    // quote if the launch fails.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    // Taken before the process starts, so that creating the process counts as start-up time. The
    // host's figures are readings of a clock with this same reference, which is what makes the
    // subtraction below meaningful.
    const qint64 launchedAt = clock.msecsSinceReference();
    process.start(host, {});
    QMap<QString, qint64> phases;
    QByteArray pending;
    while (!phases.contains("dashboard-settled") && clock.elapsed() < timeoutMs) {
        // A wait of 200 ms without output is normal while the host works, so the loop gives up
        // early just when the process has ended as well. Short waits also let the overall timeout
        // be checked often.
        if (!process.waitForReadyRead(200) && process.state() == QProcess::NotRunning) {
            break;
        }
        // A read can end in the middle of a line. The rest stays in pending until its newline
        // arrives.
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            // Other output of the host is skipped: a timing line has exactly three fields. With a
            // launch at 5000000, "startup window-shown 5000420" is stored as 420. If a phase is
            // reported twice, the later value wins.
            if (fields.size() == 3 && fields.at(0) == "startup") {
                phases.insert(QString::fromLatin1(fields.at(1)), fields.at(2).toLongLong() - launchedAt);
            }
        }
    }
    // Has to be read before kill(), which would make a host that was still running look like one
    // that had crashed.
    const bool ended = process.state() == QProcess::NotRunning;
    // The host does not quit by itself once the dashboard has settled. It is ended and waited for
    // here because the next launch uses the same home directory, including the single-instance
    // lock.
    process.kill();
    process.waitForFinished(5000);
    if (!phases.contains("dashboard-settled")) {
        const QString how = !ended ? QStringLiteral("still running after %1 ms").arg(clock.elapsed())
                            : process.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("it crashed")
                                : QStringLiteral("it quit with exit code %1").arg(process.exitCode());
        std::fprintf(stderr, "the dashboard did not settle (%s); the app said:\n%s\n", qPrintable(how),
                     process.readAllStandardError().right(4000).constData());
        // A successful launch has at least the settled phase, so an empty map can serve as the
        // sign of failure.
        return {};
    }
    return phases;
}

// Takes its list by value because it sorts it. With an even count it returns the upper of the two
// middle values, not their mean: 10, 20, 30, 40 gives 30. An empty list gives -1, which no median
// of real launch times should be.
qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Start-up phases of the Pellorin host, medians over several launches.");
    parser.addHelpOption();
    parser.addOption({"host",
                      "The host program (bin/Pellorin). Given more than once, the hosts are launched in turn, "
                      "so that each is measured under the same machine load.",
                      "path"});
    parser.addOption({"runs", "Launches of each host to take the median of (default 5).", "count", "5"});
    parser.addOption(
        {"portfolio", "one (one project) or bench (500 projects, 2,000 tenders, 1,000 leads).", "shape", "one"});
    // Prints a message and exits the program itself on an unknown option or a help request.
    parser.process(application);
    const QStringList hosts = parser.values("host");
    // all_of is true for an empty list, so a missing --host needs the separate check.
    const bool hostsRun = !hosts.isEmpty() && std::all_of(hosts.cbegin(), hosts.cend(), [](const QString &host) {
        return QFileInfo(host).isExecutable();
    });
    if (!hostsRun || !testing::TestBackend::running()) {
        std::fprintf(stderr, "Give --host, and run with the backend's PELLORIN_BACKEND_URL, "
                             "PELLORIN_BACKEND_ANON_KEY and PELLORIN_LOCALBASE_DATA set (run.sh does).\n");
        return 2;
    }
    Portfolio portfolio;
    // Any other value, including a misspelt one, leaves the default of one project.
    if (parser.value("portfolio") == QLatin1String("bench")) {
        portfolio = Portfolio{500, 2000, 1000};
    }

    // A home of its own: the app's settings store, session file and single-instance lock live there.
    QTemporaryDir home;
    const QString dataHome = home.filePath("data");
    const QString appData = dataHome + "/Quillmoor/Pellorin";
    // The directory has to exist before storeSession writes the session file into it, since the
    // host has not run yet to create it.
    QDir().mkpath(appData);

    BackendHttp http;
    // A new address for each run lets the benchmark be repeated against a backend that still holds
    // earlier accounts.
    const QString email = testing::uniqueEmail("startup.bench");
    const auto [token, userId] =
        http.signUp(email, {{"full_name", "Bench Admin"}, {"business_name", "Start-up Bench Builders"}});
    if (token.isEmpty()) {
        return 1;
    }
    const QString workspaceId = http.workspaceOf(token);
    // The session is stored just after seeding has succeeded, and either failure ends the program
    // before a host is launched.
    if (!seed(http, token, workspaceId, portfolio) || !storeSession(appData + "/auth-session.json", email)) {
        return 1;
    }

    // The hosts inherit the caller's environment, including the backend's settings. The home and
    // XDG directories are then replaced, so that the hosts use the prepared session and not the
    // user's own data.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    // launchOnce depends on the host's timing lines. Without them each launch would wait until its
    // timeout.
    environment.insert("PELLORIN_STARTUP_TRACE", "1");
    // Without a display the host could not open a window, so the offscreen platform replaces
    // whatever was inherited. With a display the caller's choice stays.
    if (!environment.contains("DISPLAY") && !environment.contains("WAYLAND_DISPLAY")) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    // Each host's first launch fills the offline copies a later start paints from; it is not counted.
    for (const QString &host : hosts) {
        // The result is ignored and the timeout is twice that of a counted launch, as there is
        // nothing stored to start from. A host that cannot start is caught by its first counted
        // launch.
        launchOnce(host, environment, 120000);
    }
    // Text that is not a number converts to 0, so it gives one run, as do zero and negative
    // counts.
    const int runs = std::max(1, parser.value("runs").toInt());
    // One entry per host, in the order given, each mapping a phase to its times over the runs.
    QList<QMap<QString, QList<qint64>>> samples(hosts.size());
    for (int run = 0; run < runs; ++run) {
        // The hosts alternate within each run: two hosts go 1, 2, 1, 2 and not 1, 1, 2, 2, so a
        // slow spell of the machine affects both.
        for (qsizetype h = 0; h < hosts.size(); ++h) {
            const QMap<QString, qint64> phases = launchOnce(hosts.at(h), environment, 60000);
            // One failed launch ends everything, so no median is ever printed from fewer launches
            // than the heading states.
            if (phases.isEmpty()) {
                return 1;
            }
            for (auto it = phases.begin(); it != phases.end(); ++it) {
                samples[h][it.key()] << it.value();
            }
        }
    }
    std::printf("start-up, portfolio %d projects / %d tenders / %d leads, median of %d launches (ms from launch)\n",
                portfolio.projects, portfolio.tenders, portfolio.leads, runs);
    std::printf("  %-22s", "phase");
    for (qsizetype h = 0; h < hosts.size(); ++h) {
        // The text made by qPrintable lasts until the end of the full expression, so it has to be
        // used inside this call and not kept in a pointer.
        std::printf(" %8s", hosts.size() == 1 ? "host" : qPrintable(QStringLiteral("host %1").arg(h + 1)));
    }
    std::printf("\n");
    for (const QString &phase : phaseOrder) {
        std::printf("  %-22s", qPrintable(phase));
        for (qsizetype h = 0; h < hosts.size(); ++h) {
            // value() gives an empty list for a phase this host never reported, and the median of
            // that prints as -1.
            std::printf(" %8lld", static_cast<long long>(median(samples.at(h).value(phase))));
        }
        std::printf("\n");
    }
    // The table has room just for numbers as column headings, so this key says which path each
    // number stands for.
    for (qsizetype h = 0; h < hosts.size(); ++h) {
        std::printf("  host %lld: %s\n", static_cast<long long>(h + 1), qPrintable(hosts.at(h)));
    }
    return 0;
}
