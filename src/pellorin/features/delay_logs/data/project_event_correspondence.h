#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace pellorin {

namespace backend {
class BackendClient;
}

inline constexpr auto projectEventCorrespondenceBucket = "project-event-correspondence";

// The PDF letters, notices and completion documents of a project, in bucket
// "project-event-correspondence" at "<project>/<folder>/<microseconds>-<safe name>". Storage
// errors reach the caller.
class ProjectEventCorrespondenceRepository {
public:
    using MicrosecondClock = std::function<qint64()>;
    static constexpr std::chrono::milliseconds uploadLimit{30000};
    static constexpr std::chrono::milliseconds downloadLimit{30000};

    // The client must outlive the repository.
    explicit ProjectEventCorrespondenceRepository(backend::BackendClient &client, MicrosecondClock clock = {});

    // Stores the bytes as a new object (never replacing one) and answers its path.
    QCoro::Task<QString> uploadPdf(QByteArray bytes, QString folder, QString fileName, QString projectId);
    QCoro::Task<QByteArray> downloadPdf(QString storagePath);
    // Removes the non-blank paths in one request; none at all makes no request.
    QCoro::Task<> deleteFiles(QStringList storagePaths);

    // "contract-correspondence.pdf" when nothing of the name is left.
    static QString safeFileName(const QString &fileName);

private:
    backend::BackendClient &m_client;
    MicrosecondClock m_clock;
    qint64 m_lastTime = 0;
};

} // namespace pellorin
