/*
 * Turns the sign-in service's JSON into users and sessions, and keeps text values under keys
 * either in memory or in one JSON file. Session::fromJson and toJson use the same field names, so
 * a session written out can be read back by the same function. The file store keeps no copy in
 * memory: a read loads the file, and a change loads it, alters one key and saves the whole object,
 * so the other keys are carried along.
 */
#include "backend/session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

#include <sys/stat.h>

namespace pellorin::backend {

// Missing or wrongly typed fields become empty strings or objects instead of an error.
// Session::toJson writes `raw` back, so fields not picked out here survive a round trip.
User User::fromJson(const QJsonObject &json) {
    User user;
    user.id = json.value("id").toString();
    user.email = json.value("email").toString();
    user.userMetadata = json.value("user_metadata").toObject();
    user.appMetadata = json.value("app_metadata").toObject();
    user.raw = json;
    return user;
}

std::optional<Session> Session::fromJson(const QJsonObject &json) {
    Session session;
    session.accessToken = json.value("access_token").toString();
    session.refreshToken = json.value("refresh_token").toString();
    // Only the access token decides: without a refresh token there is still a session, with that
    // field empty.
    if (session.accessToken.isEmpty()) {
        return std::nullopt;
    }
    session.tokenType = json.value("token_type").toString("bearer");
    session.expiresIn = json.value("expires_in").toInteger();
    session.expiresAt = json.value("expires_at").toInteger();
    // With only a lifetime given, the end is counted from the local clock: at 1000000 with
    // expires_in 3600 it becomes 1003600. A saved session already carries expires_at, so loading
    // it does not extend it.
    if (session.expiresAt == 0 && session.expiresIn > 0) {
        session.expiresAt = QDateTime::currentSecsSinceEpoch() + session.expiresIn;
    }
    session.user = User::fromJson(json.value("user").toObject());
    return session;
}

QJsonObject Session::toJson() const {
    return QJsonObject{{"access_token", accessToken}, {"refresh_token", refreshToken}, {"token_type", tokenType},
                       {"expires_in", expiresIn},     {"expires_at", expiresAt},       {"user", user.raw}};
}

bool Session::expiresWithin(qint64 marginSeconds) const {
    // An unknown expiry (0) never counts as expiring. With expiresAt 1000 and a margin of 60, the
    // answer turns true at 940.
    return expiresAt > 0 && QDateTime::currentSecsSinceEpoch() + marginSeconds >= expiresAt;
}

std::optional<QString> MemorySessionStorage::read(const QString &key) {
    // Tells a stored empty string from an absent key.
    if (!m_values.contains(key)) {
        return std::nullopt;
    }
    return m_values.value(key).toString();
}

void MemorySessionStorage::write(const QString &key, const QString &value) { m_values.insert(key, value); }

void MemorySessionStorage::remove(const QString &key) { m_values.remove(key); }

FileSessionStorage::FileSessionStorage(QString path) : m_path(std::move(path)) { }

QString FileSessionStorage::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/auth-session.json";
}

QJsonObject FileSessionStorage::load() const {
    QFile file(m_path);
    if (!file.exists()) {
        return {};
    }
    // A file left readable by others (copied in, or from an older build) is narrowed before use.
    struct stat info { };
    // The mask 077 covers the group and other bits: mode 0644 leaves 044, so the file is set to
    // 0600.
    if (::stat(QFile::encodeName(m_path).constData(), &info) == 0 && (info.st_mode & 077) != 0) {
        ::chmod(QFile::encodeName(m_path).constData(), S_IRUSR | S_IWUSR);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A damaged file reads as no session: the user signs in again.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void FileSessionStorage::save(const QJsonObject &values) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The data goes to a temporary file that replaces the real one only on commit, so a failed
    // save leaves the previous file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("The sign-in could not be saved: " + file.errorString().toStdString());
    }
    // Narrowed before a byte is written, whatever the umask: the file holds the session's tokens.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        file.cancelWriting();
        throw std::runtime_error("The sign-in could not be saved: its file permissions could not be set.");
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // commit also fails when an earlier write did, so the write above needs no check of its own.
    if (!file.commit()) {
        throw std::runtime_error("The sign-in could not be saved: " + file.errorString().toStdString());
    }
}

std::optional<QString> FileSessionStorage::read(const QString &key) {
    const QJsonObject values = load();
    if (!values.contains(key)) {
        return std::nullopt;
    }
    return values.value(key).toString();
}

void FileSessionStorage::write(const QString &key, const QString &value) {
    QJsonObject values = load();
    values.insert(key, value);
    save(values);
}

void FileSessionStorage::remove(const QString &key) {
    QJsonObject values = load();
    // An absent key returns before saving, so no file is created or rewritten for it.
    if (!values.contains(key)) {
        return;
    }
    values.remove(key);
    save(values);
}

} // namespace pellorin::backend
