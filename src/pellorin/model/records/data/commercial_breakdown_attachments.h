#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

inline constexpr auto commercialAttachmentsBucket = "commercial-breakdown-attachments";
inline constexpr auto projectEvidenceFunction = "project-evidence-file";

// The storage calls behind breakdown attachments, in bucket "commercial-breakdown-attachments". The
// app's backend client implements it; tests may record the calls instead.
class CommercialAttachmentStorage {
public:
    virtual ~CommercialAttachmentStorage() = default;

    virtual bool hasSignedInUser() const = 0;
    // The backend's address, without a trailing "/".
    virtual QString backendAddress() const = 0;
    // Stores a new object (never replacing one), cached for an hour by readers.
    virtual QCoro::Task<> upload(QString path, QByteArray bytes, QString contentType) = 0;
    virtual QCoro::Task<> remove(QStringList paths) = 0;
    virtual QCoro::Task<QString> signedLink(QString path, int expiresInSeconds) = 0;
};

// Through a backend client, which must outlive this object; uploads stop waiting after 30 s.
class ClientCommercialAttachmentStorage : public CommercialAttachmentStorage {
public:
    // `backendAddress`: the build's backend address (AppConfig) unless given.
    explicit ClientCommercialAttachmentStorage(backend::BackendClient &client,
                                               std::optional<QString> backendAddress = {});

    bool hasSignedInUser() const override;
    QString backendAddress() const override { return m_address; }
    QCoro::Task<> upload(QString path, QByteArray bytes, QString contentType) override;
    QCoro::Task<> remove(QStringList paths) override;
    QCoro::Task<QString> signedLink(QString path, int expiresInSeconds) override;

    static constexpr std::chrono::milliseconds uploadLimit{30000};

private:
    backend::BackendClient &m_client;
    QString m_address;
};

// The documents behind commercial figures (price breakdowns, variation evidence, correspondence) and
// the evidence files of project records. Uploads answer the object path, which the caller stores in
// its own record once the upload succeeded; links open a file for a signed-in member, or for a client
// who holds a review token of the project.
class CommercialBreakdownAttachmentRepository {
public:
    using MicrosecondClock = std::function<qint64()>;

    explicit CommercialBreakdownAttachmentRepository(std::shared_ptr<CommercialAttachmentStorage> storage,
                                                     MicrosecondClock clock = {});

    // "<project>/<line id>/<microseconds>-<safe name>".
    QCoro::Task<QString> upload(QByteArray bytes, QString contentType, QString fileName, qint64 lineId,
                                QString projectId);
    // "<project>/action-<record id made path-safe>/<microseconds>-<safe name>".
    QCoro::Task<QString> uploadRecordEvidence(QByteArray bytes, QString contentType, QString fileName,
                                              QString projectId, QString recordId);
    // Removes the non-blank paths in one request; none at all makes no request.
    QCoro::Task<> deleteFiles(QStringList paths);
    // A signed link (an hour) for a signed-in member, or when the token or project is missing; else the
    // evidence function's link for the token's holder, built without a request.
    QCoro::Task<QString> createReviewUrl(QString path, std::optional<QString> projectId = std::nullopt,
                                         std::optional<QString> reviewToken = std::nullopt);

    static constexpr int reviewLinkSeconds = 3600;

private:
    QString uploadTime();

    std::shared_ptr<CommercialAttachmentStorage> m_storage;
    MicrosecondClock m_clock;
    qint64 m_lastTime = 0;
};

// The user's file name as it may appear in a path: letters, digits, ".", "_" and "-", each run of
// anything else one "-", no "-" at either end; "breakdown-evidence.pdf" when nothing is left.
QString safeCommercialAttachmentName(const QString &fileName);

} // namespace pellorin
