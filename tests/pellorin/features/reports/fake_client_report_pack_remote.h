#pragma once

// The client report packs' backend held in memory: pack rows, objects and file rows, every call in
// order, and a failure on command for any one call.

#include "features/reports/data/client_report_pack_repository.h"

#include "backend/errors.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QTimer>

#include <chrono>

namespace pellorin::testing {

class FakeClientReportPackRemote : public reports::ClientReportPackRemote {
public:
    QStringList calls;       // "insertPack", "upload <path>", "file <key>", "remove <paths>", "delete <id>", …
    QString failOn;          // the call (as recorded) that fails, none when empty
    QString failRemove;      // "remove" fails too, with this text, during a rollback
    bool failDelete = false; // and so does the pack row's delete
    std::chrono::milliseconds probeDelay{0};
    QJsonObject packRow;                // as inserted
    QHash<QString, QByteArray> objects; // path -> bytes
    QList<QJsonObject> fileRows;
    bool packStored = false;

    QCoro::Task<NewPack> insertPack(QJsonObject row) override {
        record(QStringLiteral("insertPack"));
        packRow = row;
        packStored = true;
        co_return NewPack{QStringLiteral("pack-1"), QStringLiteral("tok123")};
    }
    QCoro::Task<> uploadPdf(QString path, QByteArray bytes) override {
        record(QStringLiteral("upload ") + path);
        if (objects.contains(path)) {
            throw backend::StorageError(QStringLiteral("The resource already exists"), 409,
                                        QStringLiteral("Duplicate"));
        }
        objects.insert(path, bytes);
        co_return;
    }
    QCoro::Task<> insertFile(QJsonObject row) override {
        record(QStringLiteral("file ") + row.value(QLatin1String("report_key")).toString());
        fileRows << row;
        co_return;
    }
    QCoro::Task<> removeObjects(QStringList paths) override {
        calls << QStringLiteral("remove ") + paths.join(u',');
        if (!failRemove.isEmpty()) {
            throw backend::StorageError(failRemove, 500, QStringLiteral("internal"));
        }
        for (const QString &path : paths) {
            objects.remove(path);
        }
        co_return;
    }
    QCoro::Task<> deletePack(QString packId) override {
        record(QStringLiteral("delete ") + packId);
        if (failDelete) {
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("delete refused"), {}, {}, 403);
        }
        packStored = false;
        fileRows.clear(); // the backend's cascade
        co_return;
    }
    // Answers after `probeDelay`; nothing of the fake is touched once it waits, so a caller that
    // gave up on it may let the fake go.
    QCoro::Task<> probe() override {
        record(QStringLiteral("probe"));
        if (probeDelay.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(probeDelay);
            co_await qCoro(timer).waitForTimeout();
        }
    }
    QCoro::Task<QJsonValue> packForToken(QString token) override {
        record(QStringLiteral("read ") + token);
        co_return QJsonValue();
    }
    QUrl publicObjectUrl(const QString &path) const override { return QUrl(QStringLiteral("https://files/") + path); }

private:
    void record(const QString &call) {
        calls << call;
        if (call != failOn) {
            return;
        }
        if (call.startsWith(QLatin1String("upload"))) {
            throw backend::StorageError(call + QStringLiteral(" refused"), 400, QStringLiteral("refused"));
        }
        throw backend::PostgrestError(failCode, call + QStringLiteral(" refused"), {}, {}, 403);
    }

public:
    QString failCode = QStringLiteral("42501");
};

} // namespace pellorin::testing
