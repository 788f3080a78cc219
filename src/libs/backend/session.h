#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::backend {

struct User {
    QString id;
    QString email;
    QJsonObject userMetadata;
    QJsonObject appMetadata;
    QJsonObject raw; // the whole user object as the service sent it

    static User fromJson(const QJsonObject &json);
};

// A signed-in session. `expiresAt` is in seconds since the epoch (UTC).
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = "bearer";
    qint64 expiresIn = 0;
    qint64 expiresAt = 0;
    User user;

    static std::optional<Session> fromJson(const QJsonObject &json); // none without tokens
    QJsonObject toJson() const;
    // True when the access token expires within `marginSeconds` from now.
    bool expiresWithin(qint64 marginSeconds) const;
};

// Where the signed-in session (and a pending sign-in's code verifier) is kept between runs. Values are
// secrets: an implementation keeps them out of logs and out of the general settings store.
class SessionStorage {
public:
    virtual ~SessionStorage() = default;
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// Kept in memory only: nothing survives the process.
class MemorySessionStorage : public SessionStorage {
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QJsonObject m_values;
};

// One JSON file of its own, readable and writable by its owner only (mode 0600), replaced atomically
// on every change. A file found with wider permissions is narrowed before it is read.
class FileSessionStorage : public SessionStorage {
public:
    explicit FileSessionStorage(QString path);
    // "<app data folder>/auth-session.json".
    static QString defaultPath();

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    QString path() const { return m_path; }

private:
    QJsonObject load() const;
    void save(const QJsonObject &values);

    QString m_path;
};

} // namespace pellorin::backend
