/*
 * Stores, fetches and removes a project's correspondence PDFs in one storage bucket. Uploads build
 * their own path from the project, folder, a rising time number and a cleaned file name. Downloads
 * and removals take paths from outside, so they pass through isCorrespondencePath before a request
 * is made, and each kind of request sets its own time limit.
 */
#include "features/project_events/data/project_event_correspondence.h"

#include "backend/backend_client.h"
#include "core/values/storage_names.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::project_events {

namespace {

qint64 correspondenceMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Turns a refusal by isCorrespondencePath into an exception; the wording depends on whether the
// caller named a project.
void requireCorrespondencePath(const QString &storagePath, const QString &projectId) {
    if (!ProjectEventCorrespondenceRepository::isCorrespondencePath(storagePath, projectId)) {
        throw CorrespondencePathError(
            projectId.isEmpty() ? QStringLiteral("This file is not stored as project correspondence.")
                                : QStringLiteral("This file is not stored with this project's correspondence."));
    }
}

} // namespace

// An empty clock is replaced by the system clock, so m_clock can be called without a test.
ProjectEventCorrespondenceRepository::ProjectEventCorrespondenceRepository(backend::BackendClient &client,
                                                                           MicrosecondClock clock)
    : m_client(client), m_clock(clock ? std::move(clock) : MicrosecondClock(correspondenceMicroseconds)) { }

QString ProjectEventCorrespondenceRepository::safeFileName(const QString &fileName) {
    return safeStorageFileName(fileName, QStringLiteral("contract-correspondence.pdf"));
}

bool ProjectEventCorrespondenceRepository::isCorrespondencePath(const QString &storagePath, const QString &projectId) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[^/]+/[^/]+$"),
        QRegularExpression::CaseInsensitiveOption);
    // The backslash needs its own test because the pattern's [^/]+ would accept it.
    if (storagePath.contains(u'\\') || !shape.match(storagePath).hasMatch()) {
        return false;
    }
    const QStringList segments = storagePath.split(u'/');
    // The pattern also lets dot segments through: "<uuid>/../17-a.pdf" matches it and is refused
    // only here. Counting starts at 1 because the first segment is already known to be a uuid.
    for (qsizetype i = 1; i < segments.size(); ++i) {
        if (segments.at(i) == u"." || segments.at(i) == u"..") {
            return false;
        }
    }
    // Without a project id the shape alone decides. Case is ignored, as in the pattern, so the
    // same uuid in capitals still matches.
    return projectId.isEmpty() || segments.first().compare(projectId, Qt::CaseInsensitive) == 0;
}

// With a clock stuck at 500, the first upload gets 500 and the second max(500, 501) = 501; a clock
// set back is bridged the same way. The number is taken before the first await, so overlapping
// uploads differ too.
QCoro::Task<QString> ProjectEventCorrespondenceRepository::uploadPdf(QByteArray bytes, QString folder, QString fileName,
                                                                     QString projectId) {
    // Two uploads through one repository never share a time, even within one microsecond.
    m_lastTime = std::max(m_clock(), m_lastTime + 1);
    const QString path = projectId + u'/' + folder + u'/' + QString::number(m_lastTime) + u'-' + safeFileName(fileName);
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    bucket.timeout(uploadLimit);
    co_await bucket.upload(path, std::move(bytes), QStringLiteral("application/pdf"), false);
    co_return path;
}

QCoro::Task<QByteArray> ProjectEventCorrespondenceRepository::downloadPdf(QString storagePath, QString projectId) {
    requireCorrespondencePath(storagePath, projectId);
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    bucket.timeout(downloadLimit);
    co_return co_await bucket.download(storagePath);
}

QCoro::Task<> ProjectEventCorrespondenceRepository::deleteFiles(QStringList storagePaths, QString projectId) {
    QStringList kept;
    for (const QString &path : storagePaths) {
        // Blank entries are dropped before the check, which would otherwise refuse them and fail
        // the whole call. The loop finishes before any request is made, so a refused path late in
        // the list still leaves the earlier files in place.
        if (!path.trimmed().isEmpty()) {
            requireCorrespondencePath(path, projectId);
            kept << path;
        }
    }
    if (kept.isEmpty()) {
        co_return;
    }
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
    bucket.timeout(removeLimit);
    co_await bucket.remove(kept);
}

} // namespace pellorin::project_events
