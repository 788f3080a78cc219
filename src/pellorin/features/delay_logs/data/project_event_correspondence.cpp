/*
 * Stores, fetches and removes a project's correspondence PDFs in one storage bucket. The path that
 * uploadPdf answers is what downloadPdf and deleteFiles take later, so callers need to keep it.
 * Uploads and downloads set their own time limit on the bucket before the request, while removal
 * sets none. The last upload time is the only state that changes between calls.
 */
#include "features/delay_logs/data/project_event_correspondence.h"

#include "backend/backend_client.h"
#include "core/values/storage_names.h"

#include <algorithm>

namespace pellorin {

namespace {

qint64 correspondenceMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// An empty clock is replaced by the system clock, so m_clock can be called without a check.
ProjectEventCorrespondenceRepository::ProjectEventCorrespondenceRepository(backend::BackendClient &client,
                                                                           MicrosecondClock clock)
    : m_client(client), m_clock(clock ? std::move(clock) : MicrosecondClock(correspondenceMicroseconds)) { }

QString ProjectEventCorrespondenceRepository::safeFileName(const QString &fileName) {
    return safeStorageFileName(fileName, QStringLiteral("contract-correspondence.pdf"));
}

QCoro::Task<QString> ProjectEventCorrespondenceRepository::uploadPdf(QByteArray bytes, QString folder, QString fileName,
                                                                     QString projectId) {
    // Two uploads through one repository never share a time, even within one microsecond.
    m_lastTime = std::max(m_clock(), m_lastTime + 1);
    // If the clock still reads 1000 after an upload at 1000, max(1000, 1001) gives 1001; a clock
    // set back keeps counting up in the same way.
    const QString path = projectId + u'/' + folder + u'/' + QString::number(m_lastTime) + u'-' + safeFileName(fileName);
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    bucket.timeout(uploadLimit);
    co_await bucket.upload(path, std::move(bytes), QStringLiteral("application/pdf"), false);
    co_return path;
}

QCoro::Task<QByteArray> ProjectEventCorrespondenceRepository::downloadPdf(QString storagePath) {
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    bucket.timeout(downloadLimit);
    co_return co_await bucket.download(storagePath);
}

QCoro::Task<> ProjectEventCorrespondenceRepository::deleteFiles(QStringList storagePaths) {
    QStringList kept;
    for (const QString &path : storagePaths) {
        // Trimming serves the test only; a kept path is sent unchanged, since it must match the
        // stored object's name.
        if (!path.trimmed().isEmpty()) {
            kept << path;
        }
    }
    if (kept.isEmpty()) {
        co_return;
    }
    const backend::StorageBucket bucket =
        m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    co_await bucket.remove(kept);
}

} // namespace pellorin
