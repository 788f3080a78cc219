/*
 * Keeps rows and stored photos in plain members that tests fill and inspect directly, while the
 * code under test goes through the port's calls. Table calls run the `before` hook first, then
 * pick rows with matches() and change them in place. Inserts and updates give the row a fresh
 * updated_at from a counter, so a caller that matches on an old revision finds no row. Table and
 * bucket names are ignored, so one instance acts as a single table and a single bucket.
 */
#pragma once

// An in-memory records table and photo bucket behind the records port, with hooks to fail or to
// play another device's save before a call.

#include "model/records/data/action_records_remote.h"
#include "model/records/data/offline_action_queue.h"

#include "backend/errors.h"
#include "core/values/instant.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <functional>
#include <utility>

namespace pellorin::testing {

class FakeActionRecordsRemote : public ActionRecordsRemote {
public:
    // Returned unchanged as the signed-in user; clear it to play a signed-out session.
    std::optional<QString> user = QStringLiteral("user-1");
    std::optional<bool> route = true;
    QList<QJsonObject> rows; // table order
    // Keyed by path alone, so the same path in two buckets would be one object.
    QHash<QString, QByteArray> objects;
    // A path is noted when the upload begins, its type only once it is about to be stored. While
    // an upload is held back or has failed in uploadWith, this list is longer than uploadedTypes.
    QStringList uploadedPaths;
    QStringList uploadedTypes;
    QStringList downloads;
    // Counted after the `before` hook and ahead of storing, so an insert whose answer is lost in
    // afterInsert still counts, while one refused by `before` does not.
    int inserts = 0;
    // Counts changed rows, not calls: an update matching nothing adds 0, one matching three rows
    // adds 3.
    int updates = 0;
    // Called first by every call with its name ("select", "insert", "update", "remove", "upload",
    // "download", "removeObjects"); may throw or change the rows.
    std::function<void(const QString &call)> before;
    // Called after an insert has stored its row: a throw here is an answer lost on the way back.
    std::function<void()> afterInsert;
    // Serves downloads in place of the stored objects when set.
    std::function<QCoro::Task<QByteArray>(QString path)> downloadWith;
    // Runs before an upload is stored when set (to hold it back).
    std::function<QCoro::Task<QByteArray>(QString path)> uploadWith;
    qint64 clock = 1;

    // Each call is one microsecond later than the last, so no two stamps are equal and their order
    // is the order of the saves.
    QString stamp() { return Instant::fromUtcMicroseconds(1780000000000000LL + clock++).toIsoUtc(); }

    // The pointer leads into the live list and must not be kept across an insert or removal. An
    // unknown id gives nullptr.
    QJsonObject *row(const QString &id) {
        for (QJsonObject &r : rows) {
            if (r.value(QLatin1String("id")).toString() == id) {
                return &r;
            }
        }
        return nullptr;
    }
    // Another device saves the row: the change lands and the revision moves on.
    void otherSave(const QString &id, const QJsonObject &values) {
        // The id must already be in the table, as the pointer is used without a check.
        QJsonObject *r = row(id);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            r->insert(it.key(), it.value());
        }
        // Written last, so the new stamp replaces any updated_at among the given values.
        r->insert(QStringLiteral("updated_at"), stamp());
    }

    // Two timestamps match when they are the same instant, even if one ends in Z and the other in
    // +00:00. The length test keeps short strings out: a bare date of 10 characters is compared as
    // text, while "2026-06-02T09:00:00" has 19 and is compared as a time.
    static bool sameValue(const QJsonValue &stored, const QJsonValue &asked) {
        const auto a = Instant::parse(stored.toString());
        const auto b = Instant::parse(asked.toString());
        if (stored.isString() && asked.isString() && stored.toString().size() > 18 && a && b) {
            return *a == *b;
        }
        return stored == asked;
    }
    // The conditions are joined with "and"; a match with none set accepts every row.
    static bool matches(const QJsonObject &r, const ActionRowMatch &m) {
        for (const auto &[column, value] : m.equals) {
            if (!sameValue(r.value(column), value)) {
                return false;
            }
        }
        // A missing column counts as null, since test rows need not spell out each column.
        for (const QString &column : m.isNull) {
            if (!r.value(column).isNull() && !r.value(column).isUndefined()) {
                return false;
            }
        }
        if (m.in && !m.in->second.contains(r.value(m.in->first).toString())) {
            return false;
        }
        if (m.notIn && m.notIn->second.contains(r.value(m.notIn->first).toString())) {
            return false;
        }
        if (m.arrayContains && !r.value(m.arrayContains->first).toArray().contains(m.arrayContains->second)) {
            return false;
        }
        // The content of anyOf is not evaluated. Setting it at all means one fixed test: the row
        // has photos or carries the site-report tag.
        if (m.anyOf && r.value(QLatin1String("photo_urls")).toArray().isEmpty() &&
            !r.value(QLatin1String("tags")).toArray().contains(QStringLiteral("site-report"))) {
            return false;
        }
        return true;
    }
    // Returns pointers into the table, in table order, so that update can write through them. They
    // hold until rows are added or removed.
    QList<QJsonObject *> matching(const ActionRowMatch &m) {
        QList<QJsonObject *> out;
        for (QJsonObject &r : rows) {
            if (matches(r, m)) {
                out.append(&r);
            }
        }
        return out;
    }
    // Runs before the call has touched anything, so a throw from the hook leaves the table and
    // bucket as they were.
    void call(const char *name) {
        if (before) {
            before(QString::fromLatin1(name));
        }
    }

    std::optional<QString> signedInUserId() const override { return user; }

    QCoro::Task<QJsonArray> select(QString, ActionRowMatch match) override {
        call("select");
        // Works on copies, so sorting does not disturb the table order.
        QList<QJsonObject> found;
        for (QJsonObject *r : matching(match)) {
            found.append(*r);
        }
        if (match.newestFirstBy) {
            // Compares as text, which suits ISO stamps of the same form; rows with equal values
            // stay in table order.
            std::stable_sort(found.begin(), found.end(), [&](const QJsonObject &a, const QJsonObject &b) {
                return a.value(*match.newestFirstBy).toString() > b.value(*match.newestFirstBy).toString();
            });
        }
        QJsonArray out;
        // Names are split at bare commas without trimming, so a space after a comma would become
        // part of the name and that column would be missing from the answer.
        const QStringList columns = match.columns.split(u',');
        for (const QJsonObject &r : std::as_const(found)) {
            // The limit applies after sorting, so a limit of 1 with newest first gives the newest
            // row.
            if (match.limit && out.size() >= *match.limit) {
                break;
            }
            if (match.columns == QLatin1String("*")) {
                out.append(r);
                continue;
            }
            QJsonObject picked;
            for (const QString &column : columns) {
                if (r.contains(column)) {
                    picked.insert(column, r.value(column));
                }
            }
            out.append(picked);
        }
        co_return out;
    }
    QCoro::Task<QJsonArray> insert(QString, QJsonObject r, std::optional<QString> returning) override {
        call("insert");
        ++inserts;
        // One stamp serves both columns and replaces any value sent by the caller. A repeated id
        // is not refused; a second row is appended.
        const QString now = stamp();
        r.insert(QStringLiteral("created_at"), now);
        r.insert(QStringLiteral("updated_at"), now);
        rows.append(r);
        if (afterInsert) {
            afterInsert();
        }
        co_return returning ? QJsonArray{r} : QJsonArray();
    }
    QCoro::Task<QJsonArray> update(QString, ActionRowMatch match, QJsonObject values,
                                   std::optional<QString> returning) override {
        call("update");
        QJsonArray out;
        // The rows are chosen before the first one changes, so new values cannot affect which rows
        // are updated.
        for (QJsonObject *r : matching(match)) {
            ++updates;
            for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                r->insert(it.key(), it.value());
            }
            r->insert(QStringLiteral("updated_at"), stamp());
            out.append(*r);
        }
        co_return returning ? out : QJsonArray();
    }
    QCoro::Task<QJsonArray> remove(QString, ActionRowMatch match, std::optional<QString>) override {
        call("remove");
        QJsonArray out;
        // Runs backwards so that removing a row does not shift those still to be visited. The ids
        // therefore come back last row first.
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (matches(rows.at(i), match)) {
                out.append(QJsonObject{{QStringLiteral("id"), rows.at(i).value(QLatin1String("id"))}});
                rows.removeAt(i);
            }
        }
        co_return out;
    }
    // The record group delete: every named record of the project, or none.
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params) override {
        call("rpc");
        // PGRST202 is PostgREST's code for a function it cannot find, so any other name acts like
        // a database without that function.
        if (function != QLatin1String("delete_project_record_group")) {
            throw backend::PostgrestError(QStringLiteral("PGRST202"), function, {}, {}, 404);
        }
        const QJsonValue project = params.value(QLatin1String("p_project_id"));
        // Repeated ids are dropped because the count is compared with the rows found: a, a, b must
        // ask for 2 rows, not 3.
        QStringList ids;
        for (const auto list = params.value(QLatin1String("p_ids")).toArray(); const QJsonValue &id : list) {
            if (!ids.contains(id.toString())) {
                ids.append(id.toString());
            }
        }
        ActionRowMatch match;
        match.eq(QStringLiteral("project_id"), project);
        match.in = std::pair{QStringLiteral("id"), ids};
        // Checked before anything is removed, which makes the delete all or nothing. One id that
        // is unknown or belongs to another project stops the whole group.
        if (matching(match).size() != ids.size()) {
            throw backend::PostgrestError(QStringLiteral("P0002"), QStringLiteral("unavailable"), {}, {}, 400);
        }
        // Goes through remove(), so the `before` hook runs a second time with "remove" and can
        // still make the group delete fail with the rows intact.
        const QJsonArray removed = co_await remove(QString(), match, std::nullopt);
        co_return QJsonValue(int(removed.size()));
    }
    QCoro::Task<> upload(QString, QString path, QByteArray bytes, QString contentType) override {
        call("upload");
        uploadedPaths.append(path);
        // Awaited before the bytes are stored, so a test can look at the state in between. Its
        // returned bytes are ignored, and if it throws no object is stored.
        if (uploadWith) {
            co_await uploadWith(path);
        }
        uploadedTypes.append(contentType);
        objects.insert(path, bytes);
        co_return;
    }
    QCoro::Task<QByteArray> download(QString, QString path) override {
        call("download");
        downloads.append(path);
        if (downloadWith) {
            co_return co_await downloadWith(path);
        }
        // An unknown path gives empty bytes, not an error; a test that needs a failed download has
        // to throw from a hook.
        co_return objects.value(path);
    }
    QCoro::Task<> removeObjects(QString, QStringList paths) override {
        call("removeObjects");
        for (const QString &path : paths) {
            objects.remove(path);
        }
        co_return;
    }
    QCoro::Task<std::optional<bool>> networkRoute() override { co_return std::as_const(route); }
};

// An offline queue whose file lives in `folder`.
inline std::shared_ptr<OfflineActionQueue> offlineQueueIn(const QString &folder) {
    // The folder is captured by value because the opener may run after this function has returned.
    // Two queues made for the same folder open the same queue.db, which lets a test play a
    // restart.
    return std::make_shared<OfflineActionQueue>([folder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
        co_return store::DatabaseFactory(folder).open(QStringLiteral("queue.db"), 1);
    });
}

} // namespace pellorin::testing
