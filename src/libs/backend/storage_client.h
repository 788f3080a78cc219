#pragma once

#include "backend/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::backend {

namespace detail {
class ClientCore;
}

struct SignedUrl {
    QString path;
    QUrl signedUrl; // empty when the object could not be signed
    QString error;
};

struct ListOptions {
    int limit = 100;
    int offset = 0;
    QString sortColumn = "name";
    bool ascending = true;
    QString search = {};
};

// The objects of one storage bucket. Object paths are "folder/name.ext" inside the bucket; each
// segment is percent-encoded on the way out. Refusals fail with StorageError.
class StorageBucket {
public:
    StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket);

    StorageBucket &timeout(std::chrono::milliseconds limit);

    // Stores `bytes` at `path`; with `upsert` an existing object is replaced, else that is a refusal.
    // `cacheSeconds` is how long the service lets caches keep the object. Returns the object's key
    // ("bucket/path").
    QCoro::Task<QString> upload(QString path, QByteArray bytes, QString contentType = "application/octet-stream",
                                bool upsert = false, int cacheSeconds = 3600) const;
    QCoro::Task<QByteArray> download(QString path) const;
    QCoro::Task<QUrl> createSignedUrl(QString path, int expiresInSeconds) const;
    QCoro::Task<QList<SignedUrl>> createSignedUrls(QStringList paths, int expiresInSeconds) const;
    QUrl getPublicUrl(const QString &path) const;
    // Removes the objects; returns those that were removed (their descriptions as the service sent them).
    QCoro::Task<QJsonArray> remove(QStringList paths) const;
    // The objects and folders directly under `prefix`.
    QCoro::Task<QJsonArray> list(QString prefix = {}, ListOptions options = {}) const;

    QString bucket() const { return m_bucket; }

private:
    std::shared_ptr<detail::ClientCore> m_core;
    QString m_bucket;
    std::optional<std::chrono::milliseconds> m_timeout;
};

class StorageClient {
public:
    explicit StorageClient(std::shared_ptr<detail::ClientCore> core) : m_core(std::move(core)) { }
    StorageBucket from(const QString &bucket) const { return StorageBucket(m_core, bucket); }

private:
    std::shared_ptr<detail::ClientCore> m_core;
};

StorageError storageErrorFromReply(int status, const QByteArray &body);

} // namespace pellorin::backend
