#pragma once

#include "core/errors/app_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace pellorin::backend {
class BackendClient;
} // namespace pellorin::backend

namespace pellorin::project_events {

inline constexpr auto projectEventCorrespondenceBucket = "project-event-correspondence";

// A correspondence path the repository will not use (see isCorrespondencePath).
class CorrespondencePathError : public AppError {
public:
    using AppError::AppError;
};

// The PDF letters, notices and completion documents of a project, in bucket
// "project-event-correspondence" at "<project>/<folder>/<microseconds>-<safe name>". Storage
// errors reach the caller.
//
// Paths to read or remove come from documents and records that users edit, so they are checked
// before anything is sent: only a path of the bucket's shape is used, and a caller acting for one
// project passes its id so that a path of another project the user also works on is refused too.
class ProjectEventCorrespondenceRepository {
public:
    using MicrosecondClock = std::function<qint64()>;
    static constexpr std::chrono::milliseconds uploadLimit{30000};
    static constexpr std::chrono::milliseconds downloadLimit{30000};
    static constexpr std::chrono::milliseconds removeLimit{12000};

    // The client must outlive the repository.
    explicit ProjectEventCorrespondenceRepository(backend::BackendClient &client, MicrosecondClock clock = {});

    // Stores the bytes as a new object (never replacing one) and answers its path.
    QCoro::Task<QString> uploadPdf(QByteArray bytes, QString folder, QString fileName, QString projectId);
    // Throws CorrespondencePathError, sending nothing, for a path of another shape or, when
    // `projectId` is given, under another project.
    QCoro::Task<QByteArray> downloadPdf(QString storagePath, QString projectId = QString());
    // Removes the non-blank paths in one request; none at all makes no request. Throws
    // CorrespondencePathError, removing nothing, when any of them is refused as above.
    QCoro::Task<> deleteFiles(QStringList storagePaths, QString projectId = QString());

    // "contract-correspondence.pdf" when nothing of the name is left.
    static QString safeFileName(const QString &fileName);
    // "<project uuid>/<folder>/<file>" with no "." or ".." segment and no backslash, as the bucket
    // admits; with `projectId`, also under that project.
    static bool isCorrespondencePath(const QString &storagePath, const QString &projectId = QString());

private:
    backend::BackendClient &m_client;
    MicrosecondClock m_clock;
    qint64 m_lastTime = 0;
};

} // namespace pellorin::project_events
