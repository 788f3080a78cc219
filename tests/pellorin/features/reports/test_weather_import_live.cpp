// Weather import through the test backend, with a stand-in weather provider on the loopback port
// the backend was given: the range is stored and read back newest first, importing again updates
// instead of duplicating, a member of another company is refused, a provider that never answers
// gives an error within the backend's limit, and the provider key shows in no reply and no log.

#include "features/reports/data/project_weather_providers.h"
#include "features/reports/data/project_weather_repository.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "live_backend.h"
#include "state/container.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;

namespace {

// Answers every request with the day list it holds, or never answers at all.
class StandInWeatherProvider : public QObject {
public:
    // Pasted as it stands into the reply, so it has to be a valid JSON array.
    QByteArray days = "[]";
    bool silent = false;
    // Each complete request in order of arrival, including those left unanswered in silent mode.
    QList<QUrl> requests;

    // Returns false when the port is taken. One newConnection signal may stand for several waiting
    // sockets, hence the loop.
    bool listen(quint16 port) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost, port);
    }

private:
    void answer(QTcpSocket *socket) {
        // A request can arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers.
        m_pending[socket] += socket->readAll();
        const QByteArray head = m_pending[socket];
        if (!head.contains("\r\n\r\n")) {
            return;
        }
        // The request line reads "GET target HTTP/1.1", so the second piece is the target. It has
        // no host, only path and query.
        requests << QUrl(QString::fromLatin1(head.split(' ').value(1)));
        // The request is recorded but the socket stays open without a reply, so the backend has to
        // give up by its own limit.
        if (silent) {
            return;
        }
        // Days name their stations by id and this table gives the id its name, which is how EGNM
        // becomes "Leeds Bradford" in the stored day.
        const QByteArray body = "{\"resolvedAddress\":\"1 High Street, Leeds, England\",\"days\":" + days +
                                ",\"stations\":{\"EGNM\":{\"name\":\"Leeds Bradford\"}}}";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Qt sends what is still waiting to be written before it closes the connection.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The slots share one project, two accounts and one provider, and weather stored by one slot is
// still there for the next. Order therefore matters: the range test expects exactly two stored
// days and has to run before the April import. The provider answers on this thread through Qt's
// event loop, so waiting for an import must keep that loop running.
class TestWeatherImportLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    StandInWeatherProvider provider;
    QByteArray owner, stranger;
    QString ownerEmail, strangerEmail, projectId;

    // The backend is built on a client it does not own, so the client is put in m_clients first
    // and lives as long as the test object.
    ProjectWeatherRepository repositoryFor(const QString &email) {
        m_clients.push_back(liveClient(email));
        return ProjectWeatherRepository(std::make_shared<ClientAccountsBackend>(*m_clients.back()));
    }

    // Goes past the repository, so a test can send a body the repository would not build and look
    // at the raw status and text. An empty token sends the request signed out.
    Reply importRaw(const QJsonObject &body, const QByteArray &token) {
        return b.send("POST", "/functions/v1/import-project-weather", body, token, {});
    }

    // Held by pointer, so a client keeps its address when the list grows.
    std::vector<std::unique_ptr<backend::BackendClient>> m_clients;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // An unset or unreadable variable gives 0. Listening on 0 would take some free port that
        // the backend knows nothing about, so it is ruled out first.
        const quint16 port = quint16(qEnvironmentVariableIntValue("PELLORIN_TEST_WEATHER_PORT"));
        QVERIFY2(port != 0 && provider.listen(port), "the stand-in weather provider could not take its port");
        ownerEmail = uniqueEmail("weather.owner");
        strangerEmail = uniqueEmail("weather.stranger");
        owner = b.signUp(ownerEmail, {{"full_name", "Wren Owner"}, {"business_name", "Rain Co"}}).first;
        stranger = b.signUp(strangerEmail, {{"full_name", "Sol Stranger"}, {"business_name", "Dry Co"}}).first;
        QVERIFY(!owner.isEmpty() && !stranger.isEmpty());
        // The site address matters: the import takes no address from the caller, and the range
        // test finds this one in the provider's request path.
        const Reply created = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", b.workspaceOf(owner)},
                                                 {"project_name", "Kings Road"},
                                                 {"site_address", "1 High Street, Leeds"}},
                                     owner);
        QCOMPARE(created.status, 201);
        projectId = created.rows().first()["id"].toString();
    }

    void importsTheRangeAndUpdatesOnAgain() {
        provider.silent = false;
        // 9 March lies outside the range although the provider returns it. 2 March has a null
        // rainfall and neither gust nor station.
        provider.days = R"([{"datetime":"2026-03-01","precip":3,"tempmin":1.5,"tempmax":8.2,"windspeed":12.4,
                            "windgust":23,"conditions":"Rain, Overcast","stations":["EGNM"]},
                           {"datetime":"2026-03-02","precip":null,"tempmin":-1,"tempmax":4,"windspeed":5,
                            "conditions":"Frost"},
                           {"datetime":"2026-03-09","precip":9}])";
        ProjectWeatherRepository repository = repositoryFor(ownerEmail);
        // The dates are passed later first. The result and the request path below show them in
        // order, so the backend does the swapping.
        const WeatherImportResult result =
            async::waitForTask(repository.importFromProjectAddress(QDate(2026, 3, 2), QDate(2026, 3, 1), projectId));
        QCOMPARE(result.imported, 2); // the day outside the range is not stored
        QCOMPARE(result.sourceName, "Visual Crossing Weather");
        QCOMPARE(result.locationLabel, std::optional<QString>("1 High Street, Leeds, England"));
        QCOMPARE(result.dateFrom, std::optional(QDate(2026, 3, 1)));
        QVERIFY(!provider.requests.isEmpty());
        // QUrl::path decodes percent signs, so the address compares as plain text.
        QVERIFY(provider.requests.last().path().endsWith("/1 High Street, Leeds/2026-03-01/2026-03-02"));

        QList<ProjectWeatherDay> days = async::waitForTask(repository.list(projectId));
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].day(), QDate(2026, 3, 2)); // newest first
        // A null from the provider stays an empty value and does not become 0 mm.
        QVERIFY(!days[0].rainfallMm);
        QCOMPARE(days[1].rainfallMm, std::optional(3.0));
        QCOMPARE(days[1].windGustMph, std::optional(23.0));
        QCOMPARE(days[1].stationName, std::optional<QString>("Leeds Bradford"));
        QCOMPARE(days[1].conditions, std::optional<QString>("Rain, Overcast"));

        // Only 1 March is imported again. Its rain goes from 3 to 5.5 while the count stays at
        // two, so its row was updated and 2 March was kept.
        provider.days = R"([{"datetime":"2026-03-01","precip":5.5,"conditions":"Rain"}])";
        QCOMPARE(
            async::waitForTask(repository.importFromProjectAddress(QDate(2026, 3, 1), QDate(2026, 3, 1), projectId))
                .imported,
            1);
        days = async::waitForTask(repository.list(projectId));
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[1].rainfallMm, std::optional(5.5));
    }

    // An import through the container's repository has the project's days read again without anybody
    // invalidating them; a refused one (another company's member) reads nothing again.
    void anImportReadsTheDaysAgain_data() {
        QTest::addColumn<bool>("stranger");
        QTest::newRow("imported") << false;
        QTest::newRow("refused: another company's member") << true;
    }
    void anImportReadsTheDaysAgain() {
        // Hides the member of the same name, which holds the stranger's token.
        QFETCH(bool, stranger);
        provider.silent = false;
        provider.days = R"([{"datetime":"2026-04-01","precip":1,"conditions":"Drizzle"}])";
        m_clients.push_back(liveClient(stranger ? strangerEmail : ownerEmail));
        const std::shared_ptr<AccountsBackend> accounts = std::make_shared<ClientAccountsBackend>(*m_clients.back());
        state::ProviderContainer container;
        // Put in place before anything is read from the container, so its own repository and days
        // provider both work through this account.
        container.overrideProvider(accountsBackendProvider, state::StateProvider<std::shared_ptr<AccountsBackend>>(
                                                                [accounts](state::Ref &) { return accounts; }));
        auto reads = std::make_shared<int>(0);
        // Runs again whenever weatherDaysChanged fires for the project, so its run count shows how
        // often a re-read was asked for. The counter is shared with the test body.
        const state::FutureProvider<int> counted([reads, this](state::Ref &ref) -> QCoro::Task<int> {
            weatherDaysChanged.watch(ref, projectId);
            co_return ++*reads;
        });
        const auto days = projectWeatherDaysProvider(projectId);
        auto listening = container.listen(counted, [](const auto &) {});
        auto listeningDays = container.listen(days, [](const auto &) {});
        // The first run is the baseline of 1; a later import may add exactly one.
        QCOMPARE(async::waitForTask(container.future(counted)), 1);
        // A provider that is still loading counts as not holding the day, so a value left from
        // before the refresh cannot pass.
        const auto holdsApril = [&container, &days] {
            const auto held = container.read(days);
            if (!held.hasValue() || held.isLoading()) {
                return false;
            }
            for (const ProjectWeatherDay &day : held.value()) {
                if (day.day() == QDate(2026, 4, 1)) {
                    return true;
                }
            }
            return false;
        };
        // Waits for the first list and confirms that 1 April is not in it. Otherwise finding the
        // day later would prove nothing about the import.
        async::waitForTask(container.future(days));
        QVERIFY(!holdsApril());
        const std::shared_ptr<ProjectWeatherRepository> repository = container.read(projectWeatherRepositoryProvider);
        try {
            async::waitForTask(repository->importFromProjectAddress(QDate(2026, 4, 1), QDate(2026, 4, 1), projectId));
            // Both outcomes are checked: success is wrong for the stranger, and an AppError is
            // wrong for the owner.
            QVERIFY(!stranger);
        } catch (const AppError &) {
            QVERIFY(stranger);
        }
        if (!stranger) {
            // The re-read finishes some time after the import returns, so this polls.
            QTRY_VERIFY(holdsApril());
        }
        // For the stranger this passes at once, since the count is already 1. The wait and second
        // comparison below catch a re-read that comes late, and for the owner a second one.
        QTRY_COMPARE(*reads, stranger ? 1 : 2);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QCOMPARE(*reads, stranger ? 1 : 2);
    }

    void anotherCompanysMemberIsRefused() {
        provider.silent = false;
        ProjectWeatherRepository repository = repositoryFor(strangerEmail);
        try {
            async::waitForTask(repository.importFromProjectAddress(QDate(2026, 3, 1), QDate(2026, 3, 2), projectId));
            // Reached only when the import did not throw.
            QFAIL("a stranger imported weather");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), "The project was not found or is not available to you.");
        }
        // Reading is not refused with an error: the stranger simply gets no rows, although the
        // project has stored days by now.
        QVERIFY(async::waitForTask(repository.list(projectId)).isEmpty());
        const Reply signedOut =
            importRaw({{"projectId", projectId}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-02"}}, {});
        QCOMPARE(signedOut.status, 401);
    }

    void badRequestsAreRefusedWithAText_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a project id")
            << QJsonObject{{"projectId", "x"}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-02"}}
            << "Choose a project and the dates to import.";
        QTest::newRow("a date with a time")
            << QJsonObject{{"dateFrom", "2026-03-01T00:00:00"}, {"dateTo", "2026-03-02"}}
            << "Choose a project and the dates to import.";
        // Both end dates count: 365 days in 2025 and two in 2026 make 367, one over the limit.
        QTest::newRow("more than a year") << QJsonObject{{"dateFrom", "2025-01-01"}, {"dateTo", "2026-01-02"}}
                                          << "Import at most 366 days at a time.";
    }
    void badRequestsAreRefusedWithAText() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        // A row that leaves the id out is about its dates, so it gets the real project; the row
        // with "x" keeps its own.
        if (!body.contains("projectId")) {
            body.insert("projectId", projectId);
        }
        // Sent as the owner, so a refusal can only come from the body and not from missing access.
        const Reply reply = importRaw(body, owner);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.object().value("error").toString(), message);
    }

    void aSilentProviderGivesAnErrorInTime() {
        provider.silent = true;
        ProjectWeatherRepository repository = repositoryFor(ownerEmail);
        try {
            async::waitForTask(repository.importFromProjectAddress(QDate(2026, 4, 1), QDate(2026, 4, 2), projectId));
            QFAIL("a silent provider imported weather");
        } catch (const std::exception &error) {
            QCOMPARE(failureMessage(error), "The weather service did not answer. Please try again later.");
        }
        // The provider is shared, and the next slot needs its import answered.
        provider.silent = false;
    }

    void theProviderKeyStaysOnTheServer() {
        // A provider with no days is still a successful import, so the reply below has status 200.
        provider.days = "[]";
        const Reply reply =
            importRaw({{"projectId", projectId}, {"dateFrom", "2026-05-01"}, {"dateTo", "2026-05-01"}}, owner);
        QCOMPARE(reply.status, 200);
        // The key is taken from the request the backend has just made to the provider, so the test
        // need not know it beforehand.
        const QString key = QUrlQuery(provider.requests.last()).queryItemValue("key");
        // Has to come first: Qt finds an empty byte array in any other, so without a key the
        // checks below would fail for the wrong reason.
        QVERIFY(!key.isEmpty());
        QVERIFY(!reply.body.contains(key.toUtf8()));
        QFile log(TestBackend::dataDir() + ".log");
        // If the log cannot be opened the test must fail, since an unread log would seem to hold
        // no key.
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains(key.toUtf8()));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestWeatherImportLive)
#include "test_weather_import_live.moc"
