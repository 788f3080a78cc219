#pragma once
// A blocking HTTP client for tests of the gateway.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

struct Reply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QJsonValue json() const;
    QJsonObject object() const { return json().toObject(); }
    QJsonArray array() const { return json().toArray(); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

class TestClient {
public:
    TestClient();
    QString url;
    QByteArray anonKey;
    QByteArray serviceKey;
    QByteArray secret; // the instance's signing secret, read from its data folder
    QString dataDir;

    // token empty: only the apikey; "-" sends no apikey at all.
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {}, const QByteArray &token = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Reply get(const QString &path, const QByteArray &token = {},
              const QList<QPair<QByteArray, QByteArray>> &headers = {}) {
        return send("GET", path, {}, token, headers);
    }
    Reply post(const QString &path, const QJsonValue &body, const QByteArray &token = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // The link in the newest outbox mail to an address.
    QString lastMailLink(const QString &to) const;
    // A token for a user id, signed with the instance's secret.
    QByteArray userToken(const QString &userId, qint64 lifetime = 3600) const;

private:
    QNetworkAccessManager nam_;
};
