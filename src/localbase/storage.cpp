// File storage: object rows in storage.objects decide access (through RLS, as the caller), the
// bytes live under DATA/storage/<bucket>/<name>. Object names are confined to their bucket.

#include "cluster.h"
#include "gateway.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace localbase {

namespace {

struct StorageError : std::exception {
    StorageError(int s, QString e, QString m) : status(s), error(std::move(e)), message(std::move(m)) {}
    const char *what() const noexcept override { return "storage error"; }
    int status;
    QString error;
    QString message;
};

HttpResponse storageError(const StorageError &e) {
    QJsonObject o{{"statusCode", QString::number(e.status)}, {"error", e.error}, {"message", e.message}};
    return HttpResponse::json(e.status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

HttpResponse jsonReply(const QJsonValue &v) {
    const QByteArray body = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return HttpResponse::json(200, body);
}

[[noreturn]] void notFound() { throw StorageError(404, "not_found", "Object not found"); }

void checkBucketId(const QString &bucket) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (!re.match(bucket).hasMatch() || bucket == "." || bucket == "..") {
        throw StorageError(400, "InvalidBucketName", "The bucket name is invalid");
    }
}

// An object name is relative, normalised and free of control characters: "a/b.pdf", never
// "../x", "/x", "a//b" or "a/./b".
QString checkObjectName(const QString &name) {
    bool bad = name.isEmpty() || name.startsWith('/') || name.endsWith('/') || name.size() > 1024;
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == '\\') {
            bad = true;
        }
    for (const QString &seg : name.split('/'))
        if (seg.isEmpty() || seg == "." || seg == "..") {
            bad = true;
        }
    if (bad || QDir::cleanPath(name) != name) {
        throw StorageError(400, "InvalidKey", QStringLiteral("Invalid key: %1").arg(name));
    }
    return name;
}

QString filePath(Gateway &gw, const QString &bucket, const QString &name) {
    const QString root = QDir(gw.storageRoot()).absolutePath();
    const QString path = QDir::cleanPath(root + "/" + bucket + "/" + name);
    if (!path.startsWith(root + "/" + bucket + "/")) {
        throw StorageError(400, "InvalidKey", "Invalid key");
    }
    return path;
}

// A media type as "type/subtype" of token characters, lower-cased; parameters are dropped.
// Empty when the text is none.
QByteArray mediaType(const QByteArray &contentType) {
    static const QRegularExpression re(
        QStringLiteral("^[a-z0-9][a-z0-9!#$&^_.+-]{0,126}/[a-z0-9][a-z0-9!#$&^_.+-]{0,126}$"));
    const QByteArray bare = contentType.split(';').first().trimmed().toLower();
    return re.match(QString::fromLatin1(bare)).hasMatch() ? bare : QByteArray();
}

// Header values never carry line breaks or NUL: such a value would end up in a stored object's
// metadata and in the headers it is served with.
void checkHeaderValues(const HttpRequest &req) {
    for (auto it = req.headers.cbegin(); it != req.headers.cend(); ++it) {
        if (it.value().contains('\r') || it.value().contains('\n') || it.value().contains('\0')) {
            throw StorageError(400, "InvalidHeader", "Header values may not contain CR, LF or NUL");
        }
    }
}

struct Bucket {
    QString id;
    bool isPublic = false;
    qint64 sizeLimit = 0;
    QStringList mimeTypes;
};

Bucket loadBucket(Gateway &gw, const QString &id) {
    checkBucketId(id);
    auto r = gw.adminConnection().exec(
        "select id, public, coalesce(file_size_limit, 0), coalesce(array_to_string(allowed_mime_types, ','), '') "
        "from storage.buckets where id = $1",
        {id.toUtf8()});
    if (r.rows() == 0) {
        throw StorageError(404, "Bucket not found", "Bucket not found");
    }
    return {r.text(0, 0), r.value(0, 1) == "t", r.value(0, 2).toLongLong(),
            r.text(0, 3).isEmpty() ? QStringList() : r.text(0, 3).split(',')};
}

QString rlsMessage(const PgError &e) { return e.message; }

HttpResponse fileResponse(Gateway &gw, const QString &bucket, const QString &name, const QByteArray &mime, bool download) {
    QFile f(filePath(gw, bucket, name));
    if (!f.open(QIODevice::ReadOnly)) {
        notFound();
    }
    HttpResponse r;
    r.status = 200;
    r.body = f.readAll();
    const QByteArray type = mediaType(mime);
    r.setHeader("Content-Type", type.isEmpty() ? QByteArray("application/octet-stream") : type);
    r.setHeader("Cache-Control", "no-cache");
    if (download) {
        const QString file = name.section('/', -1);
        r.setHeader("Content-Disposition", "attachment; filename=\"" + QUrl::toPercentEncoding(file) + "\"");
    }
    return r;
}

// Reads an object the caller may see (RLS decides) and returns its stored content type.
std::optional<QByteArray> visibleObject(Gateway &gw, const Caller &caller, const QString &bucket, const QString &name) {
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec("select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
                      {bucket.toUtf8(), name.toUtf8()});
    });
    if (res.rows() == 0) {
        return std::nullopt;
    }
    return res.value(0, 0);
}

HttpResponse upload(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &bucketId, const QString &name,
                    bool upsert) {
    const Bucket bucket = loadBucket(gw, bucketId);
    const qint64 limit = bucket.sizeLimit > 0 ? std::min(bucket.sizeLimit, gw.settings().maxUploadBytes) : gw.settings().maxUploadBytes;
    if (req.body.size() > limit) {
        throw StorageError(413, "Payload too large", "The object exceeded the maximum allowed size");
    }
    QByteArray bareMime = "application/octet-stream";
    if (!req.header("content-type").isEmpty()) {
        bareMime = mediaType(req.header("content-type"));
        if (bareMime.isEmpty()) {
            throw StorageError(400, "invalid_mime_type", "The Content-Type header is not a valid media type");
        }
    }
    if (!bucket.mimeTypes.isEmpty()) {
        bool allowed = false;
        for (const QString &m : bucket.mimeTypes) {
            if (m == QString::fromUtf8(bareMime) || (m.endsWith("/*") && QString::fromUtf8(bareMime).startsWith(m.chopped(1)))) {
                allowed = true;
            }
        }
        if (!allowed) {
            throw StorageError(415, "invalid_mime_type", QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(bareMime)));
        }
    }
    const QString path = filePath(gw, bucket.id, name);
    const QJsonObject meta{{"eTag", "\"" + QString::fromLatin1(QCryptographicHash::hash(req.body, QCryptographicHash::Md5).toHex()) + "\""},
                           {"size", qint64(req.body.size())},
                           {"mimetype", QString::fromUtf8(bareMime)},
                           {"cacheControl", "max-age=" + (req.header("cache-control").isEmpty() ? QString("3600") : QString::fromUtf8(req.header("cache-control")).remove("max-age="))},
                           {"contentLength", qint64(req.body.size())},
                           {"httpStatusCode", 200}};
    const QByteArray metaText = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    // The row is written first, so that the policies decide before anything touches the disk; the
    // bytes go to a temporary file, which replaces the old one only once the row is committed.
    // Folders and files are for this program alone.
    QSaveFile out(path);
    QString id;
    try {
        id = gw.asCaller(caller, [&](PgConnection &c) {
            const QByteArray owner = caller.userId().isEmpty() ? QByteArray() : caller.userId().toUtf8();
            QByteArray sql = "insert into storage.objects (bucket_id, name, owner, owner_id, metadata) "
                             "values ($1, $2, $3::uuid, $3, $4::jsonb)";
            if (upsert) sql += " on conflict (bucket_id, name) do update set metadata = excluded.metadata, updated_at = now(), "
                               "last_accessed_at = now()";
            sql += " returning id::text";
            const QString newId = c.exec(sql, {bucket.id.toUtf8(), name.toUtf8(), owner, metaText}).text(0, 0);
            if (!makePrivatePath(gw.storageRoot(), QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
                !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                out.write(req.body) != req.body.size()) {
                throw StorageError(500, "internal", "The object could not be stored");
            }
            return newId;
        });
    } catch (const PgError &e) {
        out.cancelWriting();
        if (e.sqlState == "23505") {
            throw StorageError(409, "Duplicate", "The resource already exists");
        }
        if (e.sqlState == "42501") {
            throw StorageError(403, "Unauthorized", "new row violates row-level security policy");
        }
        throw;
    } catch (...) {
        out.cancelWriting();
        throw;
    }
    if (!out.commit()) {
        throw StorageError(500, "internal", "The object could not be stored");
    }
    return jsonReply(QJsonObject{{"Key", bucket.id + "/" + name}, {"Id", id}});
}

QByteArray signToken(Gateway &gw, const QString &bucket, const QString &name, qint64 expiresIn) {
    const qint64 now = nowSeconds();
    return signJwt(QJsonObject{{"url", bucket + "/" + name}, {"iat", now}, {"exp", now + expiresIn}}, gw.secret());
}

QString signedUrl(const QString &bucket, const QString &name, const QByteArray &token) {
    QString encoded;
    for (const QString &seg : (bucket + "/" + name).split('/')) {
        if (!encoded.isEmpty()) {
            encoded += '/';
        }
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(seg));
    }
    return "/object/sign/" + encoded + "?token=" + QString::fromLatin1(token);
}

qint64 expiresFrom(const QJsonObject &body) {
    constexpr qint64 oneYear = 365LL * 24 * 3600;
    const qint64 e = body.value("expiresIn").toInteger();
    if (e <= 0) {
        throw StorageError(400, "InvalidRequest", "expiresIn must be a positive number of seconds");
    }
    if (e > oneYear) {
        throw StorageError(400, "InvalidRequest",
                           QStringLiteral("expiresIn must be at most %1 seconds (one year)").arg(oneYear));
    }
    return e;
}

QJsonObject jsonObjectBody(const HttpRequest &req) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        throw StorageError(400, "InvalidRequest", "The request body must be a JSON object");
    }
    return doc.object();
}

HttpResponse list(Gateway &gw, const Caller &caller, const QString &bucketId, const QJsonObject &body) {
    loadBucket(gw, bucketId);
    QString prefix = body.value("prefix").toString();
    while (prefix.endsWith('/')) {
        prefix.chop(1);
    }
    const QString search = body.value("search").toString();
    const qint64 limit = body.value("limit").toInteger(100);
    const qint64 offset = body.value("offset").toInteger(0);
    const QJsonObject sortBy = body.value("sortBy").toObject();
    const QString sortColumn = sortBy.value("column").toString("name");
    const bool desc = sortBy.value("order").toString() == "desc";
    const QString like = prefix.isEmpty() ? QString() : prefix + "/";
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec("select name, id::text, to_jsonb(updated_at), to_jsonb(created_at), to_jsonb(last_accessed_at), "
                      "coalesce(metadata, '{}')::text from storage.objects where bucket_id = $1 and left(name, length($2)) = $2",
                      {bucketId.toUtf8(), like.toUtf8()});
    });
    QMap<QString, QJsonObject> entries;
    for (int i = 0; i < res.rows(); ++i) {
        const QString rest = res.text(i, 0).mid(like.size());
        const auto slash = rest.indexOf('/');
        const QString entry = slash < 0 ? rest : rest.left(slash);
        if (!search.isEmpty() && !entry.contains(search, Qt::CaseInsensitive)) {
            continue;
        }
        if (slash >= 0) {
            if (!entries.contains(entry))
                entries.insert(entry, QJsonObject{{"name", entry}, {"id", QJsonValue()}, {"updated_at", QJsonValue()},
                                                  {"created_at", QJsonValue()}, {"last_accessed_at", QJsonValue()},
                                                  {"metadata", QJsonValue()}});
            continue;
        }
        auto ts = [&](int col) { return QJsonDocument::fromJson("[" + res.value(i, col) + "]").array().first(); };
        entries.insert(entry, QJsonObject{{"name", entry}, {"id", res.text(i, 1)}, {"updated_at", ts(2)},
                                          {"created_at", ts(3)}, {"last_accessed_at", ts(4)},
                                          {"metadata", QJsonDocument::fromJson(res.value(i, 5)).object()}});
    }
    QList<QJsonObject> rows = entries.values();
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const QString x = a.value(sortColumn).toVariant().toString();
        const QString y = b.value(sortColumn).toVariant().toString();
        return desc ? y < x : x < y;
    });
    QJsonArray out;
    for (qint64 i = offset; i < rows.size() && i < offset + limit; ++i) {
        out.append(rows[int(i)]);
    }
    return jsonReply(out);
}

HttpResponse remove(Gateway &gw, const Caller &caller, const QString &bucketId, const QStringList &names) {
    loadBucket(gw, bucketId);
    for (const QString &n : names) {
        checkObjectName(n);
    }
    QJsonArray namesJson;
    for (const QString &n : names) {
        namesJson.append(n);
    }
    const QByteArray namesText = QJsonDocument(namesJson).toJson(QJsonDocument::Compact);
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec("delete from storage.objects where bucket_id = $1 and name in (select json_array_elements_text($2::json)) "
                      "returning name, id::text, bucket_id, coalesce(metadata, '{}')::text",
                      {bucketId.toUtf8(), namesText});
    });
    QJsonArray out;
    for (int i = 0; i < res.rows(); ++i) {
        QFile::remove(filePath(gw, bucketId, res.text(i, 0)));
        out.append(QJsonObject{{"name", res.text(i, 0)}, {"id", res.text(i, 1)}, {"bucket_id", res.text(i, 2)},
                               {"metadata", QJsonDocument::fromJson(res.value(i, 3)).object()}});
    }
    return jsonReply(out);
}

} // namespace

HttpResponse handleStorage(Gateway &gw, const HttpRequest &req) {
    const QString path = QString::fromUtf8(req.path.mid(int(qstrlen("/storage/v1"))));
    QStringList parts = path.split('/');
    if (!parts.isEmpty() && parts.first().isEmpty()) {
        parts.removeFirst();
    }
    auto queryValue = [&](const QString &key) {
        for (const auto &[k, v] : parseQuery(req.query))
            if (k == key) {
                return v;
            }
        return QString();
    };
    try {
        checkHeaderValues(req);
        if (parts.value(0) != "object" && parts.value(0) != "bucket") {
            throw StorageError(404, "not_found", "Route not found");
        }
        // Public objects and signed links are reached without keys.
        if (parts.value(0) == "object" && parts.value(1) == "public" && (req.method == "GET" || req.method == "HEAD")) {
            const QString bucket = parts.value(2);
            const QString name = checkObjectName(parts.mid(3).join('/'));
            const Bucket b = loadBucket(gw, bucket);
            if (!b.isPublic) {
                notFound();
            }
            auto r = gw.adminConnection().exec(
                "select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
                {bucket.toUtf8(), name.toUtf8()});
            if (r.rows() == 0) {
                notFound();
            }
            return fileResponse(gw, bucket, name, r.value(0, 0), !queryValue("download").isNull() && req.query.contains("download"));
        }
        if (parts.value(0) == "object" && parts.value(1) == "sign" && (req.method == "GET" || req.method == "HEAD")) {
            const QString bucket = parts.value(2);
            const QString name = checkObjectName(parts.mid(3).join('/'));
            const auto check = verifyJwt(queryValue("token").toUtf8(), gw.secret());
            if (check.status == JwtStatus::Expired) {
                throw StorageError(400, "InvalidJWT", "jwt expired");
            }
            if (check.status != JwtStatus::Valid) {
                throw StorageError(400, "InvalidJWT", "invalid signature");
            }
            if (check.claims.value("url").toString() != bucket + "/" + name) {
                throw StorageError(400, "InvalidSignature", "The url do not match the signature");
            }
            auto r = gw.adminConnection().exec(
                "select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
                {bucket.toUtf8(), name.toUtf8()});
            if (r.rows() == 0) {
                notFound();
            }
            return fileResponse(gw, bucket, name, r.value(0, 0), req.query.contains("download"));
        }

        Caller caller;
        HttpResponse error;
        if (!gw.authenticate(req, caller, error)) {
            return error;
        }

        if (parts.value(0) == "bucket") {
            auto rows = gw.asCaller(caller, [&](PgConnection &c) {
                return c.exec("select coalesce(json_agg(json_build_object('id', id, 'name', name, 'owner', owner, 'public', public, "
                              "'file_size_limit', file_size_limit, 'allowed_mime_types', allowed_mime_types, "
                              "'created_at', created_at, 'updated_at', updated_at) order by id), '[]')::text "
                              "from storage.buckets where $1 = '' or id = $1",
                              {parts.value(1).toUtf8()});
            });
            if (req.method != "GET") {
                throw StorageError(405, "method_not_allowed", "Buckets are created by migrations");
            }
            const QJsonArray all = QJsonDocument::fromJson(rows.value(0, 0)).array();
            if (parts.value(1).isEmpty()) {
                return jsonReply(all);
            }
            if (all.isEmpty()) {
                throw StorageError(404, "Bucket not found", "Bucket not found");
            }
            return jsonReply(all.first());
        }

        const QString second = parts.value(1);
        if (second == "list" && req.method == "POST") {
            return list(gw, caller, parts.value(2), jsonObjectBody(req));
        }
        if (second == "sign" && req.method == "POST") {
            const QString bucket = parts.value(2);
            const QJsonObject body = jsonObjectBody(req);
            const qint64 expiresIn = expiresFrom(body);
            loadBucket(gw, bucket);
            if (parts.size() == 3) {
                QJsonArray out;
                for (const auto &p : body.value("paths").toArray()) {
                    const QString name = p.toString();
                    QJsonObject item{{"path", name}};
                    try {
                        checkObjectName(name);
                        if (!visibleObject(gw, caller, bucket, name)) {
                            notFound();
                        }
                        item.insert("signedURL", signedUrl(bucket, name, signToken(gw, bucket, name, expiresIn)));
                        item.insert("error", QJsonValue());
                    } catch (const StorageError &e) {
                        item.insert("signedURL", QJsonValue());
                        item.insert("error", e.message);
                    }
                    out.append(item);
                }
                return jsonReply(out);
            }
            const QString name = checkObjectName(parts.mid(3).join('/'));
            if (!visibleObject(gw, caller, bucket, name)) {
                notFound();
            }
            return jsonReply(QJsonObject{{"signedURL", signedUrl(bucket, name, signToken(gw, bucket, name, expiresIn))}});
        }
        // object/<bucket>[/<name>] or object/authenticated/<bucket>/<name>
        int first = 1;
        if (second == "authenticated") {
            first = 2;
        }
        const QString bucket = parts.value(first);
        const QString rawName = parts.mid(first + 1).join('/');
        if (req.method == "DELETE" && rawName.isEmpty()) {
            QStringList names;
            for (const auto &v : jsonObjectBody(req).value("prefixes").toArray()) {
                names.append(v.toString());
            }
            return remove(gw, caller, bucket, names);
        }
        const QString name = checkObjectName(rawName);
        if (req.method == "GET" || req.method == "HEAD") {
            loadBucket(gw, bucket);
            const auto mime = visibleObject(gw, caller, bucket, name);
            if (!mime) {
                notFound();
            }
            return fileResponse(gw, bucket, name, *mime, req.query.contains("download"));
        }
        if (req.method == "POST" || req.method == "PUT") {
            const bool upsert = req.method == "PUT" || req.header("x-upsert").toLower() == "true";
            return upload(gw, caller, req, bucket, name, upsert);
        }
        if (req.method == "DELETE") {
            HttpResponse r = remove(gw, caller, bucket, {name});
            if (QJsonDocument::fromJson(r.body).array().isEmpty()) {
                notFound();
            }
            return jsonReply(QJsonObject{{"message", "Successfully deleted"}});
        }
        throw StorageError(405, "method_not_allowed", "Method not allowed");
    } catch (const StorageError &e) {
        return storageError(e);
    } catch (const PgError &e) {
        if (e.sqlState == "42501") {
            return storageError(StorageError(403, "Unauthorized", rlsMessage(e)));
        }
        return storageError(StorageError(500, "DatabaseError", e.message));
    }
}

} // namespace localbase
