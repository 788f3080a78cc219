#pragma once

#include "backend/auth_client.h"
#include "backend/errors.h"
#include "backend/functions_client.h"
#include "backend/rest_query.h"
#include "backend/session.h"
#include "backend/storage_client.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::backend {

class RealtimeClient;
class RealtimeChannel;

struct BackendClientOptions {
    // Where the signed-in session is kept between runs; none keeps it in memory only. The app passes
    // a FileSessionStorage (its own 0600 file), never the general settings store.
    std::shared_ptr<SessionStorage> sessionStorage = nullptr;
    // The time limit of a call that does not state its own.
    std::chrono::milliseconds httpTimeout{30000};
    AuthFlow flowType = AuthFlow::Pkce;
    bool autoRefreshToken = true;
    // A sign-in carried by the launch address is taken over during initialize().
    QUrl launchUrl = {};
    // The prefix of the stored session's keys and the X-Client-Info every request carries; the
    // application passes its own.
    QString storageKey = "backend-auth";
    QByteArray clientInfo = "backend-client/0.1.0";
    // Makes the client's network manager; none gives a plain QNetworkAccessManager. Tests pass one
    // that fails chosen requests. The client owns what it returns.
    std::function<QNetworkAccessManager *()> makeNetwork = nullptr;
};

// The one client of the backend service: tables and procedures, authentication, file storage,
// server-side functions and realtime channels, over the service's HTTP protocol.
//
// One per process. The app creates it at start-up with BackendClient::initialize(url, key, options)
// (which restores the stored session) and reaches it everywhere through BackendClient::instance().
// Tests may construct their own clients; each lives as long as the calls made through it.
//
//     auto query = BackendClient::instance().from("projects").select("id,name").eq("workspace_id", id);
//     QJsonArray rows = co_await query.rows();
class BackendClient : public QObject {
    Q_OBJECT

public:
    BackendClient(QUrl url, QString publishableKey, BackendClientOptions options = {}, QObject *parent = nullptr);
    ~BackendClient() override;

    // Restores the stored session and takes over a sign-in from options.launchUrl.
    QCoro::Task<> initializeSession();

    // Creates the process's client, restores its session and returns it. A second call fails.
    static QCoro::Task<BackendClient *> initialize(QUrl url, QString publishableKey, BackendClientOptions options = {});
    static BackendClient &instance(); // throws std::logic_error before initialize
    static bool hasInstance();
    // Drops the process's client (for the end of the process and for tests).
    static void resetInstance();

    RestQuery from(const QString &table) const;
    RestQuery rpc(const QString &function, const QJsonObject &params = {}) const;
    AuthClient &auth() { return *m_auth; }
    StorageClient storage() const { return StorageClient(m_core); }
    FunctionsClient functions() const { return FunctionsClient(m_core); }
    RealtimeClient &realtime();
    // A channel of this name ("realtime:" is added); the same object for the same name until removed.
    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);

    QUrl url() const;
    QString publishableKey() const;
    std::chrono::milliseconds httpTimeout() const { return m_options.httpTimeout; }
    std::shared_ptr<detail::ClientCore> core() const { return m_core; }

private:
    BackendClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::shared_ptr<detail::ClientCore> m_core;
    AuthClient *m_auth;
    RealtimeClient *m_realtime = nullptr;
};

} // namespace pellorin::backend
