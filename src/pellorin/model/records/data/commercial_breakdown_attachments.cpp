/*
 * Stores, removes and links evidence files in one storage bucket, behind an interface that keeps
 * path building apart from the backend calls. The repository turns project, line or record ids, a
 * time and a cleaned file name into an object path, passes the bytes on and answers that path. The
 * client-backed storage asks the backend client for the bucket anew in each call. Opening a file
 * takes one of two routes: a signed link requested from storage, or an address composed locally
 * from a review token.
 */
#include "model/records/data/commercial_breakdown_attachments.h"

#include "backend/backend_client.h"
#include "core/config/app_config.h"
#include "core/values/storage_names.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace pellorin {

namespace {

QString withoutTrailingSlash(QString address) {
    while (address.endsWith(u'/')) {
        address.chop(1);
    }
    return address;
}

qint64 microsecondsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every run of characters other than A-Z, a-z, 0-9, "_" and "-" becomes one "-", so a record id can
// never open another folder.
QString pathSafeRecordId(const QString &recordId) {
    // Dots and slashes count as others, and the "+" takes a whole run at once: "a/../b" becomes
    // "a-b". Different ids can therefore share a folder name, as "a/b" and "a b" do.
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9_-]+"));
    return QString(recordId).replace(others, QStringLiteral("-"));
}

// Encodes "/", "&" and "=" too, so a value cannot end its query parameter early: "p1/42" becomes
// "p1%2F42".
QString percentEncoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

// Trimming comes before the slash removal, because a trailing space would hide the slash from it.
// An address given as an empty string is kept; only an absent one falls back to the configuration.
ClientCommercialAttachmentStorage::ClientCommercialAttachmentStorage(backend::BackendClient &client,
                                                                     std::optional<QString> backendAddress)
    : m_client(client),
      m_address(withoutTrailingSlash(backendAddress.value_or(AppConfig::built().backendUrl).trimmed())) { }

bool ClientCommercialAttachmentStorage::hasSignedInUser() const { return m_client.auth().currentUser().has_value(); }

QCoro::Task<> ClientCommercialAttachmentStorage::upload(QString path, QByteArray bytes, QString contentType) {
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(commercialAttachmentsBucket));
    // The limit is set on this local bucket handle, which is why it is not const here as it is in
    // the other calls.
    bucket.timeout(uploadLimit);
    co_await bucket.upload(path, bytes, contentType, false);
}

QCoro::Task<> ClientCommercialAttachmentStorage::remove(QStringList paths) {
    const backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(commercialAttachmentsBucket));
    co_await bucket.remove(paths);
}

QCoro::Task<QString> ClientCommercialAttachmentStorage::signedLink(QString path, int expiresInSeconds) {
    const backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(commercialAttachmentsBucket));
    const QUrl link = co_await bucket.createSignedUrl(path, expiresInSeconds);
    // Fully encoded, since the default string form of a QUrl may decode some characters for
    // display.
    co_return link.toString(QUrl::FullyEncoded);
}

// An empty clock is replaced here because calling an empty std::function would throw at the first
// upload.
CommercialBreakdownAttachmentRepository::CommercialBreakdownAttachmentRepository(
    std::shared_ptr<CommercialAttachmentStorage> storage, MicrosecondClock clock)
    : m_storage(std::move(storage)), m_clock(clock ? std::move(clock) : MicrosecondClock(microsecondsNow)) { }

// Two uploads from this repository never share a time, even within one microsecond.
QString CommercialBreakdownAttachmentRepository::uploadTime() {
    // With a last time of 1000, a clock reading of 1000 gives 1001, and a clock set back to 990
    // then gives 1002.
    m_lastTime = std::max(m_clock(), m_lastTime + 1);
    return QString::number(m_lastTime);
}

QCoro::Task<QString> CommercialBreakdownAttachmentRepository::upload(QByteArray bytes, QString contentType,
                                                                     QString fileName, qint64 lineId,
                                                                     QString projectId) {
    const QString path = projectId + u'/' + QString::number(lineId) + u'/' + uploadTime() + u'-' +
                         safeCommercialAttachmentName(fileName);
    // The local copy keeps the storage alive while the coroutine is suspended, even if the
    // repository is destroyed meanwhile; nothing after the await touches a member.
    const std::shared_ptr<CommercialAttachmentStorage> storage = m_storage;
    co_await storage->upload(path, std::move(bytes), std::move(contentType));
    co_return path;
}

QCoro::Task<QString> CommercialBreakdownAttachmentRepository::uploadRecordEvidence(QByteArray bytes,
                                                                                   QString contentType,
                                                                                   QString fileName, QString projectId,
                                                                                   QString recordId) {
    // The "action-" prefix keeps record folders apart from the purely numeric line folders of the
    // same project.
    const QString path = projectId + QStringLiteral("/action-") + pathSafeRecordId(recordId) + u'/' + uploadTime() +
                         u'-' + safeCommercialAttachmentName(fileName);
    const std::shared_ptr<CommercialAttachmentStorage> storage = m_storage;
    co_await storage->upload(path, std::move(bytes), std::move(contentType));
    co_return path;
}

QCoro::Task<> CommercialBreakdownAttachmentRepository::deleteFiles(QStringList paths) {
    QStringList kept;
    for (const QString &path : paths) {
        // Trimming serves only the blank test; the path itself is passed on unchanged.
        if (!path.trimmed().isEmpty()) {
            kept.append(path);
        }
    }
    if (kept.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<CommercialAttachmentStorage> storage = m_storage;
    co_await storage->remove(kept);
}

QCoro::Task<QString> CommercialBreakdownAttachmentRepository::createReviewUrl(QString path,
                                                                              std::optional<QString> projectId,
                                                                              std::optional<QString> reviewToken) {
    const QString token = reviewToken.value_or(QString()).trimmed();
    const QString project = projectId.value_or(QString()).trimmed();
    const std::shared_ptr<CommercialAttachmentStorage> storage = m_storage;
    // A signed-in user gets the signed link even when a token is given. The token route needs both
    // token and project, and values of only spaces count as missing.
    if (storage->hasSignedInUser() || token.isEmpty() || project.isEmpty()) {
        co_return co_await storage->signedLink(path, reviewLinkSeconds);
    }
    co_return storage->backendAddress() + QStringLiteral("/functions/v1/") +
        QString::fromLatin1(projectEvidenceFunction) + QStringLiteral("?projectId=") + percentEncoded(project) +
        QStringLiteral("&token=") + percentEncoded(token) + QStringLiteral("&path=") + percentEncoded(path);
}

QString safeCommercialAttachmentName(const QString &fileName) {
    return safeStorageFileName(fileName, QStringLiteral("breakdown-evidence.pdf"));
}

} // namespace pellorin
