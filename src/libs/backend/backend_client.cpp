#include "backend/backend_client.h"

#include "backend/client_core.h"
#include "backend/realtime.h"

#include <QPointer>
#include <stdexcept>

namespace pellorin::backend {

namespace {

BackendClient *processClient = nullptr;

} // namespace

BackendClient::BackendClient(QUrl url, QString publishableKey, BackendClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_network(m_options.makeNetwork ? m_options.makeNetwork() : new QNetworkAccessManager()),
      m_core(std::make_shared<detail::ClientCore>(std::move(url), std::move(publishableKey), m_options.httpTimeout,
                                                  m_network, m_options.clientInfo)) {
    m_network->setParent(this);
    AuthOptions authOptions;
    authOptions.flow = m_options.flowType;
    authOptions.autoRefreshToken = m_options.autoRefreshToken;
    authOptions.storageKey = m_options.storageKey;
    m_auth = new AuthClient(m_core, m_options.sessionStorage, authOptions, this);
    QPointer<AuthClient> auth(m_auth);
    m_core->setTokenSource([auth]() -> QCoro::Task<QString> {
        if (!auth) {
            return []() -> QCoro::Task<QString> { co_return QString(); }();
        }
        return auth->accessToken();
    });
}

BackendClient::~BackendClient() {
    m_core->setTokenSource({});
    if (processClient == this) {
        processClient = nullptr;
    }
}

QCoro::Task<> BackendClient::initializeSession() { return m_auth->initialize(m_options.launchUrl); }

QCoro::Task<BackendClient *> BackendClient::initialize(QUrl url, QString publishableKey, BackendClientOptions options) {
    if (processClient) {
        throw std::logic_error("The backend client is already initialised.");
    }
    processClient = new BackendClient(std::move(url), std::move(publishableKey), std::move(options));
    QPointer<BackendClient> client(processClient);
    co_await client->initializeSession();
    co_return client.data();
}

BackendClient &BackendClient::instance() {
    if (!processClient) {
        throw std::logic_error("The backend client is used before it was initialised.");
    }
    return *processClient;
}

bool BackendClient::hasInstance() { return processClient != nullptr; }

void BackendClient::resetInstance() {
    delete processClient;
    processClient = nullptr;
}

RestQuery BackendClient::from(const QString &table) const { return RestQuery(m_core, table); }

RestQuery BackendClient::rpc(const QString &function, const QJsonObject &params) const {
    RestQuery query(m_core, "rpc/" + function);
    query.procedureCall(params);
    return query;
}

RealtimeClient &BackendClient::realtime() {
    if (!m_realtime) {
        m_realtime = new RealtimeClient(m_core, m_auth, this);
    }
    return *m_realtime;
}

RealtimeChannel *BackendClient::channel(const QString &name) { return realtime().channel(name); }

void BackendClient::removeChannel(RealtimeChannel *channel) { realtime().removeChannel(channel); }

QUrl BackendClient::url() const { return m_core->baseUrl(); }

QString BackendClient::publishableKey() const { return m_core->publishableKey(); }

} // namespace pellorin::backend
