/*
 * Plays the storage and the table behind the report export log and fails in the ways a test sets
 * through the public fields. Each backend operation checks for being offline, then records itself,
 * and only then may be refused or change anything, so a refused call appears in the record and an
 * offline one does not. Row writes and page reads consult the same set of missing columns and
 * throw the same error for them. Objects and rows are kept apart: removing a PDF leaves its row in
 * place.
 */
#pragma once

// A backend for the report export log held in memory: a bucket of objects, a table of rows and the
// failures a test asks for. It records every call so a test can see what went where.

#include "model/report_log/data/report_export_remote.h"

#include "backend/errors.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>

namespace pellorin::testing {

class FakeReportExportRemote : public ReportExportRemote {
public:
    // Returned as it stands, even while offline; an empty value means that nobody is signed in.
    std::optional<QString> user = QStringLiteral("user-a");
    bool offline = false;               // every call fails as an unreachable service
    QHash<QString, QByteArray> objects; // path -> bytes
    QList<QJsonObject> rows;            // as stored, "id" set
    QSet<QString> missingColumns;       // an older table: writing or reading these fails
    QString missingColumnCode = QStringLiteral("42703");
    QString missingColumnMessage;           // the message of that failure
    std::optional<QString> rowWriteFailure; // a full row write fails with this code
    std::chrono::milliseconds uploadDelay{0};
    QStringList
        calls; // calls that reached the service: "upload path", "download path", "remove path", "insert", "update id", "page from"

    std::optional<QString> signedInUserId() const override { return user; }

    QCoro::Task<> uploadPdf(QString path, QByteArray bytes) override {
        failIfOffline();
        calls << QStringLiteral("upload ") + path;
        // The call is recorded before the wait, so a test can see an upload that is still under
        // way. The fake has to outlive the wait, because its objects are used afterwards.
        if (uploadDelay.count() > 0) {
            co_await QCoro::sleepFor(uploadDelay);
        }
        // Checked after the delay, so of two overlapping uploads to one path the first to finish
        // waiting is stored and the other gets the 409. Stored bytes are never overwritten by an
        // upload.
        if (objects.contains(path)) {
            throw backend::StorageError(QStringLiteral("The resource already exists"), 409,
                                        QStringLiteral("Duplicate"));
        }
        objects.insert(path, bytes);
    }

    QCoro::Task<QByteArray> downloadPdf(QString path) override {
        failIfOffline();
        calls << QStringLiteral("download ") + path;
        if (!objects.contains(path)) {
            throw backend::StorageError(QStringLiteral("Object not found"), 404, QStringLiteral("not_found"));
        }
        co_return objects.value(path);
    }

    QCoro::Task<> removePdf(QString path) override {
        failIfOffline();
        calls << QStringLiteral("remove ") + path;
        // Removing a path that is not stored is no error, and the call is recorded all the same.
        objects.remove(path);
        co_return;
    }

    QCoro::Task<std::optional<QString>> insertRow(QJsonObject row) override {
        failIfOffline();
        calls << QStringLiteral("insert");
        refuseRow(row);
        // Numbers follow the row count, so the first row is "row-1", and an id sent by the caller
        // is replaced. A refused insert never gets here and uses up no number.
        row.insert(QStringLiteral("id"), QStringLiteral("row-%1").arg(rows.size() + 1));
        rows.append(row);
        co_return row.value(QStringLiteral("id")).toString();
    }

    QCoro::Task<std::optional<QString>> updateRow(QString id, QJsonObject row) override {
        failIfOffline();
        calls << QStringLiteral("update ") + id;
        refuseRow(row);
        for (QJsonObject &stored : rows) {
            if (stored.value(QStringLiteral("id")).toString() == id) {
                // Merges into the stored row: keys that are not sent keep their old values.
                for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                    stored.insert(it.key(), it.value());
                }
                co_return id;
            }
        }
        // Reached only when no stored row has this id; an unknown id is an error and not an empty
        // result.
        throw backend::PostgrestError(QStringLiteral("PGRST116"), QStringLiteral("no rows"), {}, {}, 406);
    }

    QCoro::Task<QJsonArray> readPage(QString columns, QString projectId, qint64 from, qint64 to) override {
        failIfOffline();
        calls << QStringLiteral("page %1").arg(from);
        // Names must be separated by a comma and one space, or several of them would be taken for
        // one column.
        const QStringList wanted = columns.split(QStringLiteral(", "));
        // Checked before any row is looked at, so a missing column fails the read even for a
        // project without rows.
        for (const QString &column : wanted) {
            if (missingColumns.contains(column)) {
                throw missingColumn(column);
            }
        }
        QList<QJsonObject> matching;
        for (const QJsonObject &row : std::as_const(rows)) {
            if (row.value(QStringLiteral("project_id")).toString() == projectId) {
                matching.append(row);
            }
        }
        // Newest first, comparing the timestamps as text, which follows time only while they share
        // one format and zone. Rows with equal times keep their insertion order.
        std::stable_sort(matching.begin(), matching.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("generated_at")).toString() >
                   b.value(QStringLiteral("generated_at")).toString();
        });
        QJsonArray page;
        // Both ends are included: 0 to 1 gives two rows. A start past the last match gives an
        // empty page.
        for (qint64 index = from; index <= to && index < matching.size(); ++index) {
            QJsonObject selected;
            for (const QString &column : wanted) {
                // A column the row lacks yields an undefined value, which QJsonObject does not
                // store, so the key is absent from the result.
                selected.insert(column, matching[index].value(column));
            }
            page.append(selected);
        }
        co_return page;
    }

    // Matches by prefix, so "page 1" also counts "page 10".
    int count(const QString &prefix) const {
        return int(
            std::count_if(calls.cbegin(), calls.cend(), [&](const QString &call) { return call.startsWith(prefix); }));
    }

private:
    void failIfOffline() const {
        if (offline) {
            throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, QStringLiteral("offline"));
        }
    }
    backend::PostgrestError missingColumn(const QString &column) const {
        return backend::PostgrestError(missingColumnCode,
                                       missingColumnMessage.isEmpty()
                                           ? QStringLiteral("column report_exports.%1 does not exist").arg(column)
                                           : missingColumnMessage,
                                       {}, {}, 400);
    }
    // Missing columns are reported before the general write failure, one at a time and in key
    // order.
    void refuseRow(const QJsonObject &row) const {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (missingColumns.contains(it.key())) {
                throw missingColumn(it.key());
            }
        }
        // Only a row with this key is refused, so a reduced row without it still gets through.
        if (rowWriteFailure && row.contains(QStringLiteral("client_entry_id"))) {
            throw backend::PostgrestError(*rowWriteFailure, QStringLiteral("refused"), {}, {}, 403);
        }
    }
};

} // namespace pellorin::testing
