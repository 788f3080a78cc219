#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::reports {

// One PDF of a client pack: the option's key, title and file name, and the bytes.
struct ClientReportPackFile {
    QString reportKey;
    QString title;
    QString fileName;
    QByteArray bytes;
};

// What a stored pack answers: the share token the backend made for it.
struct ClientReportPackResult {
    QString shareToken;
};

namespace client_report_pack_repository {

inline constexpr const char *packTable = "client_report_packs";
inline constexpr const char *fileTable = "client_report_pack_files";
inline constexpr const char *bucket = "client-report-packs";
inline constexpr const char *tokenProcedure = "client_report_pack_for_token";
inline constexpr const char *emptyPackMessage = "Select at least one report for the client pack.";
inline constexpr int cacheSeconds = 3600;

// Every backend call of a pack has its own limit; the probe's is short so that a screen can offer
// or withhold the client link at once.
inline constexpr std::chrono::seconds probeLimit{3};
inline constexpr std::chrono::seconds packRowLimit{20};
inline constexpr std::chrono::seconds uploadLimit{60};
inline constexpr std::chrono::seconds fileRowLimit{20};
inline constexpr std::chrono::seconds rollbackLimit{20};
inline constexpr std::chrono::seconds readLimit{20};

// "<project id>/<share token>/<report key>.pdf": the backend lets members write only under their
// pack's first two segments, and the token keeps the public address unguessable.
QString objectPath(const QString &projectId, const QString &shareToken, const QString &reportKey);

} // namespace client_report_pack_repository

// The backend's side of the client report packs, one call per method. The app's client implements
// it (ClientBackendReportPackRemote); tests put a fake in its place. Failures are the backend
// client's errors (PostgrestError, StorageError, NetworkError). No method applies a time limit:
// the repository does.
class ClientReportPackRemote {
public:
    struct NewPack {
        QString id;
        QString shareToken;
    };

    virtual ~ClientReportPackRemote() = default;

    // Inserts the pack row and answers its id and token as the backend made them.
    virtual QCoro::Task<NewPack> insertPack(QJsonObject row) = 0;
    // Stores a PDF, never over an existing object.
    virtual QCoro::Task<> uploadPdf(QString path, QByteArray bytes) = 0;
    virtual QCoro::Task<> insertFile(QJsonObject row) = 0;
    virtual QCoro::Task<> removeObjects(QStringList paths) = 0;
    virtual QCoro::Task<> deletePack(QString packId) = 0;
    // Reads at most one pack id; any answer means the tables are there.
    virtual QCoro::Task<> probe() = 0;
    // The token procedure's reply as it came.
    virtual QCoro::Task<QJsonValue> packForToken(QString token) = 0;
    // The public address of an object of the bucket.
    virtual QUrl publicObjectUrl(const QString &path) const = 0;
};

// The app's backend client as the packs' remote.
class ClientBackendReportPackRemote : public ClientReportPackRemote {
public:
    explicit ClientBackendReportPackRemote(backend::BackendClient &client) : m_client(client) { }

    QCoro::Task<NewPack> insertPack(QJsonObject row) override;
    QCoro::Task<> uploadPdf(QString path, QByteArray bytes) override;
    QCoro::Task<> insertFile(QJsonObject row) override;
    QCoro::Task<> removeObjects(QStringList paths) override;
    QCoro::Task<> deletePack(QString packId) override;
    QCoro::Task<> probe() override;
    QCoro::Task<QJsonValue> packForToken(QString token) override;
    QUrl publicObjectUrl(const QString &path) const override;

private:
    backend::BackendClient &m_client;
};

// Stores a client report pack (the pack row, one public PDF object and one file row per report)
// and reads one back by its share token. Holds nothing but its remote; create one per use.
class ClientReportPackRepository {
public:
    explicit ClientReportPackRepository(backend::BackendClient &client);
    explicit ClientReportPackRepository(std::shared_ptr<ClientReportPackRemote> remote)
        : m_remote(std::move(remote)) { }

    // Writes the pack in file order, one call after another, and answers its share token. An empty
    // list fails (AppError, emptyPackMessage) before any call. When an upload or a file row fails,
    // the uploaded objects are removed and the pack row deleted (its file rows go with it), each
    // even when the other fails; the failed call's own error is then thrown, never the rollback's.
    // Limits: the pack row 20 s, each upload 60 s, each file row 20 s, each rollback call 20 s.
    QCoro::Task<ClientReportPackResult> createPack(QList<ClientReportPackFile> files, QString projectId,
                                                   QString siteReportId, QString title, QString weekLabel,
                                                   QString workspaceId) const;
    // Whether the backend has the pack tables: any answer within 3 s, an empty one included. Never
    // fails.
    QCoro::Task<bool> isAvailable() const;
    // The token procedure's reply (null for a token that opens nothing), within 20 s.
    QCoro::Task<QJsonValue> packForToken(QString token) const;
    // Where a client downloads a file of a pack: the bucket's public address of the stored path,
    // each segment percent-encoded.
    QUrl downloadUrl(const QString &storagePath) const;

private:
    std::shared_ptr<ClientReportPackRemote> m_remote;
};

} // namespace pellorin::reports
