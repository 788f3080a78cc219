/*
 * Stores a client report pack on the backend and reads one back by its share token.
 * ClientReportPackRepository holds the rules: it orders the requests, puts a time limit on each
 * and undoes a pack that fails half way. ClientBackendReportPackRemote turns each call into one
 * request to a table, the bucket or the token procedure. Storing starts with the pack row, since
 * the token and id it answers are needed for the object paths and file rows; then each report is
 * uploaded and recorded in turn.
 */
#include "features/reports/data/client_report_pack_repository.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/values/row_reader.h"
#include "features/reports/data/reports_logging.h"

#include <QJsonArray>

#include <exception>

namespace pellorin::reports {

namespace client_report_pack_repository {

// A report key may appear only once in a pack: a second file with the same key gets the same path,
// its upload is refused because uploadPdf does not overwrite, and createPack then undoes the whole
// pack.
QString objectPath(const QString &projectId, const QString &shareToken, const QString &reportKey) {
    return projectId + u'/' + shareToken + u'/' + reportKey + QStringLiteral(".pdf");
}

} // namespace client_report_pack_repository

namespace {

using namespace client_report_pack_repository;

QString packTimeoutMessage() { return QStringLiteral("The client report pack could not be stored in time."); }

// Undoes what a failed pack wrote: the uploaded objects, then the pack row (its file rows go with it
// by the backend's foreign key). Each step runs whatever the other did; their failures are logged,
// never thrown, so that the caller sees why the pack failed rather than why the clean-up did.
QCoro::Task<> rollBackPack(std::shared_ptr<ClientReportPackRemote> remote, QString packId, QStringList uploaded) {
    // The list is empty when the first upload itself failed; only the pack row is left to delete
    // then.
    if (!uploaded.isEmpty()) {
        try {
            auto removal = async::withTimeout(remote->removeObjects(uploaded), rollbackLimit, packTimeoutMessage());
            co_await std::move(removal);
        } catch (const std::exception &error) {
            qCWarning(lcReports) << "A failed client report pack left objects behind:" << error.what();
        }
    }
    try {
        auto deletion = async::withTimeout(remote->deletePack(packId), rollbackLimit, packTimeoutMessage());
        co_await std::move(deletion);
    } catch (const std::exception &error) {
        qCWarning(lcReports) << "A failed client report pack row could not be deleted:" << error.what();
    }
}

} // namespace

QCoro::Task<ClientReportPackRemote::NewPack> ClientBackendReportPackRemote::insertPack(QJsonObject row) {
    auto query = m_client.from(QString::fromLatin1(packTable)).insert(row);
    query.select(QStringLiteral("id, share_token"));
    auto inserting = query.single();
    const QJsonObject answer = co_await std::move(inserting);
    NewPack pack;
    pack.id = rows::textForm(answer.value(QLatin1String("id"))).value_or(QString());
    pack.shareToken = rows::textForm(answer.value(QLatin1String("share_token"))).value_or(QString());
    co_return pack;
}

QCoro::Task<> ClientBackendReportPackRemote::uploadPdf(QString path, QByteArray bytes) {
    const backend::StorageBucket files = m_client.storage().from(QString::fromLatin1(bucket));
    // The false refuses to replace an object already at the path; cacheSeconds lets copies be kept
    // for 3600 s, one hour.
    auto upload = files.upload(path, bytes, QStringLiteral("application/pdf"), false, cacheSeconds);
    co_await std::move(upload);
}

QCoro::Task<> ClientBackendReportPackRemote::insertFile(QJsonObject row) {
    auto query = m_client.from(QString::fromLatin1(fileTable)).insert(row);
    auto inserting = query.execute();
    co_await std::move(inserting);
}

QCoro::Task<> ClientBackendReportPackRemote::removeObjects(QStringList paths) {
    const backend::StorageBucket files = m_client.storage().from(QString::fromLatin1(bucket));
    auto removal = files.remove(paths);
    co_await std::move(removal);
}

QCoro::Task<> ClientBackendReportPackRemote::deletePack(QString packId) {
    auto query = m_client.from(QString::fromLatin1(packTable)).remove();
    // Has to be set before execute: without this filter nothing in the request would limit the
    // deletion to one pack.
    query.eq(QStringLiteral("id"), packId);
    auto deletion = query.execute();
    co_await std::move(deletion);
}

QCoro::Task<> ClientBackendReportPackRemote::probe() {
    auto query = m_client.from(QString::fromLatin1(packTable)).select(QStringLiteral("id"));
    query.limit(1);
    // The rows are dropped: an empty table is as good an answer as a full one, and only an error
    // counts.
    auto reading = query.rows();
    co_await std::move(reading);
}

QCoro::Task<QJsonValue> ClientBackendReportPackRemote::packForToken(QString token) {
    auto query = m_client.rpc(QString::fromLatin1(tokenProcedure), QJsonObject{{QStringLiteral("p_token"), token}});
    auto calling = query.execute();
    const backend::RestResponse response = co_await std::move(calling);
    co_return response.data;
}

QUrl ClientBackendReportPackRemote::publicObjectUrl(const QString &path) const {
    return m_client.storage().from(QString::fromLatin1(bucket)).getPublicUrl(path);
}

// The remote keeps a reference to client, so client must outlive this repository and its
// unfinished calls, which hold the remote themselves.
ClientReportPackRepository::ClientReportPackRepository(backend::BackendClient &client)
    : m_remote(std::make_shared<ClientBackendReportPackRemote>(client)) { }

QCoro::Task<ClientReportPackResult> ClientReportPackRepository::createPack(QList<ClientReportPackFile> files,
                                                                           QString projectId, QString siteReportId,
                                                                           QString title, QString weekLabel,
                                                                           QString workspaceId) const {
    if (files.isEmpty()) {
        throw AppError(QString::fromUtf8(emptyPackMessage));
    }
    // A copy of the pointer in the coroutine's frame keeps the remote alive if the repository is
    // destroyed during a wait; nothing below touches the repository again.
    const std::shared_ptr<ClientReportPackRemote> remote = m_remote;
    QJsonArray selected;
    for (const ClientReportPackFile &file : files) {
        selected.append(file.reportKey);
    }
    QJsonObject packRow;
    packRow.insert(QStringLiteral("project_id"), projectId);
    packRow.insert(QStringLiteral("workspace_id"), workspaceId);
    packRow.insert(QStringLiteral("site_report_id"), siteReportId);
    packRow.insert(QStringLiteral("title"), title);
    packRow.insert(QStringLiteral("week_label"), weekLabel);
    packRow.insert(QStringLiteral("selected_reports"), selected);
    // Outside the try below: when this fails, no id has come back to roll back by, and the error
    // goes straight to the caller.
    auto inserting = async::withTimeout(remote->insertPack(packRow), packRowLimit, packTimeoutMessage());
    const ClientReportPackRemote::NewPack pack = co_await std::move(inserting);

    QStringList uploaded;
    // Carries the error out of the catch block, since C++ does not allow co_await inside a handler
    // and the rollback has to be waited for.
    std::exception_ptr failure;
    try {
        for (const ClientReportPackFile &file : files) {
            const QString path = objectPath(projectId, pack.shareToken, file.reportKey);
            auto upload = async::withTimeout(remote->uploadPdf(path, file.bytes), uploadLimit, packTimeoutMessage());
            co_await std::move(upload);
            // Noted before the file row is inserted, so a failing row still gets its object
            // removed. With three reports and a failure at the second row, two paths are listed,
            // both are sent for removal and the third upload never starts.
            uploaded.append(path);
            QJsonObject fileRow;
            fileRow.insert(QStringLiteral("pack_id"), pack.id);
            fileRow.insert(QStringLiteral("report_key"), file.reportKey);
            fileRow.insert(QStringLiteral("title"), file.title);
            fileRow.insert(QStringLiteral("file_name"), file.fileName);
            fileRow.insert(QStringLiteral("storage_path"), path);
            auto recording = async::withTimeout(remote->insertFile(fileRow), fileRowLimit, packTimeoutMessage());
            co_await std::move(recording);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Makes up to two calls of at most 20 s each, so the original error may reach the caller
        // about 40 s later.
        auto rollback = rollBackPack(remote, pack.id, uploaded);
        co_await std::move(rollback);
        std::rethrow_exception(failure);
    }
    ClientReportPackResult result;
    result.shareToken = pack.shareToken;
    co_return result;
}

QCoro::Task<bool> ClientReportPackRepository::isAvailable() const {
    const std::shared_ptr<ClientReportPackRemote> remote = m_remote;
    try {
        auto probing = async::withTimeout(remote->probe(), probeLimit, packTimeoutMessage());
        co_await std::move(probing);
        co_return true;
    } catch (const std::exception &) {
        // Covers a timeout or a lost connection too, so false does not prove that the tables are
        // absent.
        co_return false;
    }
}

QCoro::Task<QJsonValue> ClientReportPackRepository::packForToken(QString token) const {
    const std::shared_ptr<ClientReportPackRemote> remote = m_remote;
    auto reading = async::withTimeout(remote->packForToken(token), readLimit,
                                      QStringLiteral("The report pack did not load in time. Please try again."));
    co_return co_await std::move(reading);
}

QUrl ClientReportPackRepository::downloadUrl(const QString &storagePath) const {
    return m_remote->publicObjectUrl(storagePath);
}

} // namespace pellorin::reports
