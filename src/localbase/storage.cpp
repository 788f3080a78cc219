// File storage: object rows in storage.objects decide access (through RLS, as the caller), the
// bytes live under DATA/storage/<bucket>/<name>. Object names are confined to their bucket.

#include "cluster.h"
#include "counts.h"
#include "gateway.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace localbase {

namespace {

// Answers the requests under /storage/v1: buckets, uploads, downloads, listings, signed links and
// removals. handleStorage splits the path, serves public and signed objects first, authenticates
// the caller for the rest and hands over to one function per operation. Work that the row policies
// must judge runs through asCaller, while bucket lookups, public and signed reads and the clean-up
// of files use the admin connection. Refusals are thrown as this exception, and handleStorage
// turns them into JSON answers. Row and file are kept in step by order: an upload writes its row
// before its bytes within one transaction, and a removal deletes the row first and the file later,
// from a queue, under the same lock on the name.
struct StorageError : std::exception {
    StorageError(int s, QString e, QString m) : status(s), error(std::move(e)), message(std::move(m)) { }
    const char *what() const noexcept override { return "storage error"; }
    int status;
    QString error;
    QString message;
};

// The status goes out twice: as the HTTP status and, as text, in the body, so a 404 carries
// "statusCode":"404".
HttpResponse storageError(const StorageError &e) {
    QJsonObject o{{"statusCode", QString::number(e.status)}, {"error", e.error}, {"message", e.message}};
    return HttpResponse::json(e.status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Takes an array or an object only. Any other value would go through toObject() and come out as an
// empty object.
HttpResponse okJson(const QJsonValue &v) {
    const QByteArray body = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return HttpResponse::json(200, body);
}

// The bytes are judged as one complete text: the decoder is stateless, so it does not hold a
// cut-off sequence back for a later call.
bool validUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens only when the result is converted, so it is held, though only the error is read.
    [[maybe_unused]] const QString text = decoder(bytes); // clazy:exclude=unused-non-trivial-variable
    return !decoder.hasError();
}

// Being noreturn, it lets callers carry on after the check without a return of their own. A
// private bucket on the public route, a missing or hidden row and a missing file all end here, so
// the client gets the same answer for each.
[[noreturn]] void notFound() { throw StorageError(404, "not_found", "Object not found"); }

// The id becomes one folder name under the storage root, which is why the pattern has no slash and
// no leading dot: "photos-2.old" passes, "a/b" and ".git" do not.
void checkBucketId(const QString &bucket) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (!re.match(bucket).hasMatch() || bucket == "." || bucket == "..") {
        throw StorageError(400, "InvalidBucketName", "The bucket name is invalid");
    }
}

// An object name is relative, normalised and free of control characters: "a/b.pdf", never
// "../x", "/x", "a//b" or "a/./b".
QString checkObjectName(const QString &name) {
    // The faults are gathered in one flag so that each gets the same answer. The length is counted
    // in UTF-16 units: 1024 passes, 1025 does not. An empty name arrives here when a request path
    // stops after the bucket.
    bool bad = name.isEmpty() || name.startsWith('/') || name.endsWith('/') || name.size() > 1024;
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == '\\') {
            bad = true;
        }
    // Splitting keeps empty pieces, so "a//b" gives "a", "" and "b" and is caught by its middle
    // one.
    for (const QString &seg : name.split('/'))
        if (seg.isEmpty() || seg == "." || seg == "..") {
            bad = true;
        }
    // The name must already be what cleanPath would make of it. The row stores the name as given
    // while filePath cleans it, and the two have to mean the same file.
    if (bad || QDir::cleanPath(name) != name) {
        throw StorageError(400, "InvalidKey", QStringLiteral("Invalid key: %1").arg(name));
    }
    // The name comes back unchanged, so the check can be written inline where the name is used.
    return name;
}

// Whether the bytes of `name` can be stored where its path says, checked before anything is written:
// no segment longer than a file system name may be (400), and no file where the path needs a folder
// nor a folder where it needs a file (409).
void checkStorablePath(const QString &root, const QString &bucket, const QString &name) {
    // The length is measured after encoding, not in characters: 130 letters of two bytes each make
    // 260 bytes and are refused.
    constexpr qsizetype longestSegment = 255; // bytes, as the file system counts them
    const QStringList segments = name.split('/');
    for (const QString &segment : segments) {
        if (QFile::encodeName(segment).size() > longestSegment) {
            throw StorageError(400, "InvalidKey", "A path segment is longer than 255 bytes");
        }
    }
    // Walks down from the bucket's folder one segment at a time, looking at what already exists on
    // the disk.
    QString current = QDir(root).absolutePath() + "/" + bucket;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        current += "/" + segments.at(i);
        const QFileInfo info(current);
        // Below a missing entry nothing can exist, so no later segment can clash.
        if (!info.exists()) {
            return;
        }
        const bool last = i == segments.size() - 1;
        // With a file stored as "a/b", the name "a/b/c" stops at "b", which would have to be a
        // folder. With "a/b/c" stored, the name "a/b" stops at "b", which would have to be a file.
        // An existing file at the last segment is no clash, since an upsert replaces it.
        if (last ? info.isDir() : !info.isDir()) {
            throw StorageError(409, "InvalidKey", "The path is taken by another object or folder");
        }
    }
}

// Cleans the path first and compares afterwards, so that ".." segments are resolved before the
// test. The closing slash in the prefix matters: for bucket "a", the name "../ab/x" cleans to a
// path in "ab", which begins with the text of "a" but not with "a/".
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
    // Each half is one to 127 characters long. Only lower-case letters are listed, as the text is
    // lower-cased before the match.
    static const QRegularExpression re(
        QStringLiteral("^[a-z0-9][a-z0-9!#$&^_.+-]{0,126}/[a-z0-9][a-z0-9!#$&^_.+-]{0,126}$"));
    // "Image/PNG; charset=x" becomes "image/png". Decoding as Latin-1 maps each byte to one
    // character, so a byte outside ASCII stays visible to the pattern and fails it.
    const QByteArray bare = contentType.split(';').first().trimmed().toLower();
    return re.match(QString::fromLatin1(bare)).hasMatch() ? bare : QByteArray();
}

// Header values never carry line breaks or NUL: such a value would end up in a stored object's
// metadata and in the headers it is served with.
void checkHeaderValues(const HttpRequest &req) {
    // All headers of the request are looked at, not just the ones an upload stores.
    for (auto it = req.headers.cbegin(); it != req.headers.cend(); ++it) {
        if (it.value().contains('\r') || it.value().contains('\n') || it.value().contains('\0')) {
            throw StorageError(400, "InvalidHeader", "Header values may not contain CR, LF or NUL");
        }
    }
}

struct Bucket {
    QString id;
    bool isPublic = false;
    // In bytes; 0 when the row has no limit, and upload then applies only the gateway's own
    // maximum.
    qint64 sizeLimit = 0;
    QStringList mimeTypes;
};

// Reads through the admin connection, so a bucket is found whether or not the caller's policies
// show it. Some callers drop the result and use it only to check the id and to answer 404 for a
// bucket that does not exist.
Bucket loadBucket(Gateway &gw, const QString &id) {
    checkBucketId(id);
    auto r = gw.adminConnection().exec(
        "select id, public, coalesce(file_size_limit, 0), coalesce(array_to_string(allowed_mime_types, ','), '') "
        "from storage.buckets where id = $1",
        {id.toUtf8()});
    if (r.rows() == 0) {
        throw StorageError(404, "Bucket not found", "Bucket not found");
    }
    // The database writes true as "t". An empty type list is handled apart because splitting an
    // empty text gives one empty entry, which upload would take for a list that allows no type at
    // all.
    return {r.text(0, 0), r.value(0, 1) == "t", r.value(0, 2).toLongLong(),
            r.text(0, 3).isEmpty() ? QStringList() : r.text(0, 3).split(',')};
}

// A refusal by the row policies, in words of its own: the database's text may name the policy's
// internal helpers, which are nobody's business outside.
QString rlsMessage(const PgError &) { return QStringLiteral("You are not allowed to do this"); }

// Raster and vector-free pictures and PDF may be shown in a browser tab; SVG is a document that can
// carry script, so it is not among them.
bool shownInline(const QByteArray &type) {
    // Expects a type already lower-cased by mediaType. An empty type matches neither case, so a
    // file of unknown type is offered for saving.
    return (type.startsWith("image/") && type != "image/svg+xml") || type == "application/pdf";
}

// Decides nothing about access: the caller must have settled that and found the object's row
// before. The whole file is read into memory for the answer.
HttpResponse fileResponse(Gateway &gw, const QString &bucket, const QString &name, const QByteArray &mime,
                          bool download) {
    QFile f(filePath(gw, bucket, name));
    // A row whose bytes are not on the disk is answered like an object that does not exist.
    if (!f.open(QIODevice::ReadOnly)) {
        notFound();
    }
    HttpResponse r;
    r.status = 200;
    r.body = f.readAll();
    // The stored type is parsed again rather than passed on as it is. Text that is no media type
    // is sent as application/octet-stream, and the empty result also makes the file a download
    // below.
    const QByteArray type = mediaType(mime);
    r.setHeader("Content-Type", type.isEmpty() ? QByteArray("application/octet-stream") : type);
    r.setHeader("Cache-Control", "no-cache");
    // Stored files come from the API's own origin: a browser must never run them as a page of it
    // (HTML, SVG, or anything it might sniff as such), so they are typed as stored, sandboxed, and
    // saved rather than shown unless they are pictures or PDF.
    r.setHeader("X-Content-Type-Options", "nosniff");
    r.setHeader("Content-Security-Policy", "sandbox");
    if (download || !shownInline(type)) {
        // Only the last segment is suggested as the file name, so "a/b.pdf" is saved as "b.pdf".
        // Percent-encoding keeps quotes and non-ASCII letters from breaking the header value.
        const QString file = name.section('/', -1);
        r.setHeader("Content-Disposition", "attachment; filename=\"" + QUrl::toPercentEncoding(file) + "\"");
    }
    return r;
}

// Reads an object the caller may see (RLS decides) and returns its stored content type.
std::optional<QByteArray> visibleObject(Gateway &gw, const Caller &caller, const QString &bucket, const QString &name) {
    // An object stored without a type gives an empty value, while an absent or hidden one gives no
    // value. Callers must test for the latter only.
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec(
            "select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
            {bucket.toUtf8(), name.toUtf8()});
    });
    if (res.rows() == 0) {
        return std::nullopt;
    }
    return res.value(0, 0);
}

// Where an uploaded file's bytes are: a range of the request body, which is in memory or in a file.
struct UploadPart {
    // Counted from the start of the whole request body, so readPart can use it both for the memory
    // buffer and for seeking in the file.
    qint64 offset = 0;
    qint64 size = 0;
    // As the client sent it, parameters included; empty when none was given. upload validates it.
    QByteArray contentType;
    QString cacheControl;
};

// "3600" (a form field) or "max-age=3600" (a header) as stored: "max-age=3600".
QString cacheControlOf(const QByteArray &given) {
    // An empty value gives "max-age=3600" and "60" gives "max-age=60". Text that starts with
    // neither a digit nor "max-age=", such as "no-cache", is kept as it is. The default also
    // guarantees a first character for front() below.
    QByteArray v = given.trimmed();
    if (v.isEmpty()) {
        v = "3600";
    }
    return v.startsWith("max-age=") || !std::isdigit(static_cast<unsigned char>(v.front()))
               ? QString::fromUtf8(v)
               : "max-age=" + QString::fromUtf8(v);
}

// A parameter of a header value: boundary=x, name="x", filename="x".
QByteArray headerParameter(QByteArrayView value, QByteArrayView key) {
    for (QByteArrayView item : value.toByteArray().split(';')) {
        item = item.trimmed();
        // The key must be followed directly by "=", so a search for "name" passes over "name*=x".
        // The comparison is case-sensitive.
        if (item.size() > key.size() && item.startsWith(key) && item.at(key.size()) == '=') {
            QByteArrayView v = item.sliced(key.size() + 1).trimmed();
            // Both quotes must be there: the length test keeps a single quote character from
            // counting as its own closing one.
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
                v = v.sliced(1, v.size() - 2);
            }
            // Copied, because the view points into the temporary list of the loop.
            return v.toByteArray();
        }
    }
    return {};
}

[[noreturn]] void badForm(const QString &why) { throw StorageError(400, "InvalidRequest", why); }

// The file of a multipart/form-data upload (what standard clients send for a file or a blob, with
// a cacheControl field) or, for any other content type, the whole body.
UploadPart uploadPart(const HttpRequest &req) {
    // Starts out describing the whole body. That is the answer for a plain upload, and its cache
    // setting is the fallback for a form without a cacheControl field.
    UploadPart whole;
    whole.size = req.bodyFile ? req.bodySize : req.body.size();
    whole.contentType = req.header("content-type");
    whole.cacheControl = cacheControlOf(req.header("cache-control"));
    if (whole.contentType.split(';').first().trimmed().toLower() != "multipart/form-data") {
        return whole;
    }
    const QByteArray boundary = headerParameter(whole.contentType, "boundary");
    if (boundary.isEmpty()) {
        badForm("The form has no boundary");
    }
    // A streamed body is read through a mapping of its file, never copied into memory whole.
    uchar *mapped = req.bodyFile && whole.size > 0 ? req.bodyFile->map(0, whole.size) : nullptr;
    // An empty body file is not mapped and must not be reported as a read failure; it goes on to
    // the search for the first delimiter.
    if (req.bodyFile && whole.size > 0 && !mapped) {
        throw StorageError(500, "internal", "The upload could not be read");
    }
    // Runs on every way out, including the exceptions badForm throws. The result holds offsets
    // rather than views, so it stays usable once the mapping is gone.
    const auto unmap = qScopeGuard([&] {
        if (mapped) {
            req.bodyFile->unmap(mapped);
        }
    });
    const QByteArrayView body = mapped ? QByteArrayView(mapped, whole.size) : QByteArrayView(req.body);
    const QByteArray delimiter = "--" + boundary;
    // After the first one, a delimiter counts only at the start of a line, so its text in the
    // middle of a line of the file does not end the part. The line break belongs to the delimiter,
    // not to the content.
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // Whatever stands before the first delimiter is skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) {
        badForm("The form has no parts");
    }
    std::optional<UploadPart> file;
    QString cacheControl = whole.cacheControl;
    // On each turn pos begins at the first character of a delimiter. What follows that delimiter
    // tells the closing one ("--") from the start of another part (a line break).
    for (;;) {
        pos += delimiter.size();
        // Two more bytes must exist, or the tests below could not tell a cut-off form from one
        // that ends properly.
        if (pos + 2 > body.size()) {
            badForm("The form is malformed");
        }
        if (body.sliced(pos).startsWith("--")) {
            break; // the closing delimiter
        }
        if (!body.sliced(pos).startsWith("\r\n")) {
            badForm("The form is malformed");
        }
        pos += 2;
        // When no blank line ends the part's headers, headEnd is -1 and contentStart means
        // nothing; next is then set to -1 too, so the part is refused before contentStart is used.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype contentStart = headEnd + 4;
        const qsizetype next = headEnd < 0 ? -1 : body.indexOf(nextDelimiter, contentStart);
        if (next < 0) {
            badForm("The form is malformed");
        }
        QByteArray disposition;
        QByteArray type;
        // Splitting at "\n" leaves a "\r" at the end of lines; trimming the values removes it.
        for (const QByteArray &line : body.sliced(pos, headEnd - pos).toByteArray().split('\n')) {
            const auto colon = line.indexOf(':');
            const QByteArray key = line.left(colon).trimmed().toLower();
            if (key == "content-disposition") {
                disposition = line.mid(colon + 1).trimmed();
            } else if (key == "content-type") {
                type = line.mid(colon + 1).trimmed();
            }
        }
        const QByteArray field = headerParameter(disposition, "name");
        const QByteArrayView content = body.sliced(contentStart, next - contentStart);
        // Fields are told apart by exclusion: the first one that is neither cacheControl nor
        // metadata is taken as the file, whatever it is called. Later ones are passed over.
        if (field == "cacheControl") {
            cacheControl = cacheControlOf(content.toByteArray());
        } else if (field != "metadata" && !file) {
            // The cache setting stays empty here because its field may follow the file in the
            // form; it is filled in after the loop.
            file = UploadPart{contentStart, next - contentStart, type, {}};
        }
        // next points at the line break before the delimiter. With next at 200, pos becomes 202,
        // where the delimiter's own text begins.
        pos = next + 2;
    }
    if (!file) {
        badForm("The form has no file");
    }
    // The last cacheControl field of the form wins, and without one the request header's value
    // holds.
    file->cacheControl = cacheControl;
    return *file;
}

// Hands the part over in chunks of at most 1 MiB, from memory or from the body's file.
template<typename Take>
void readPart(const HttpRequest &req, const UploadPart &part, Take &&take) {
    // A body in memory is handed over in a single call whatever its size; only a body in a file is
    // cut into chunks.
    if (!req.bodyFile) {
        take(QByteArrayView(req.body).sliced(part.offset, part.size));
        return;
    }
    QFile &in = *req.bodyFile;
    // Seeking each time makes the function repeatable: upload runs it once for the checksum and
    // again to write the bytes.
    if (!in.seek(part.offset)) {
        throw StorageError(500, "internal", "The upload could not be read");
    }
    for (qint64 left = part.size; left > 0;) {
        const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 20));
        // Bytes are still due here, so an empty read means a failure or a file shorter than
        // promised. Without this stop the loop would never end.
        if (chunk.isEmpty()) {
            throw StorageError(500, "internal", "The upload could not be read");
        }
        take(QByteArrayView(chunk));
        // Reduced by what was really read, since a read may return less than it was asked for.
        left -= chunk.size();
    }
}

// Serialises the writers of one object name within a transaction: an upload and the removal of the
// bytes of a deleted row of the same name never interleave.
void lockObjectName(PgConnection &c, const QString &bucket, const QString &name) {
    // The lock belongs to the transaction and is released when that ends, so calling this outside
    // one protects nothing. The key is a 64-bit hash of "bucket/name"; two names that share a hash
    // merely wait for each other.
    c.exec("select pg_advisory_xact_lock(hashtextextended($1 || '/' || $2, 0))", {bucket.toUtf8(), name.toUtf8()});
}

// Expects a name that has passed checkObjectName. Size, type and path are checked first, then the
// bytes are hashed, and only after that does the transaction write the row and the file.
HttpResponse upload(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &bucketId,
                    const QString &name, bool upsert) {
    const Bucket bucket = loadBucket(gw, bucketId);
    const UploadPart part = uploadPart(req);
    // The smaller of the two limits applies, and a part of exactly that size is still accepted.
    const qint64 limit =
        bucket.sizeLimit > 0 ? std::min(bucket.sizeLimit, gw.settings().maxUploadBytes) : gw.settings().maxUploadBytes;
    if (part.size > limit) {
        throw StorageError(413, "Payload too large", "The object exceeded the maximum allowed size");
    }
    // Used when the client names no type. A type that is given but cannot be parsed is refused
    // instead of being replaced by this one.
    QByteArray bareMime = "application/octet-stream";
    if (!part.contentType.isEmpty()) {
        bareMime = mediaType(part.contentType);
        if (bareMime.isEmpty()) {
            throw StorageError(400, "invalid_mime_type", "The Content-Type header is not a valid media type");
        }
    }
    if (!bucket.mimeTypes.isEmpty()) {
        bool allowed = false;
        for (const QString &m : bucket.mimeTypes) {
            if (m == QString::fromUtf8(bareMime) ||
                (m.endsWith("/*") && QString::fromUtf8(bareMime).startsWith(m.chopped(1)))) {
                allowed = true;
            }
        }
        if (!allowed) {
            throw StorageError(415, "invalid_mime_type",
                               QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(bareMime)));
        }
    }
    const QString path = filePath(gw, bucket.id, name);
    checkStorablePath(gw.storageRoot(), bucket.id, name);
    // The bytes are read once just for the checksum, because the metadata goes into the row before
    // the file is written.
    QCryptographicHash md5(QCryptographicHash::Md5);
    readPart(req, part, [&](QByteArrayView chunk) { md5.addData(chunk); });
    const QJsonObject meta{{"eTag", "\"" + QString::fromLatin1(md5.result().toHex()) + "\""},
                           {"size", part.size},
                           {"mimetype", QString::fromUtf8(bareMime)},
                           {"cacheControl", part.cacheControl},
                           {"contentLength", part.size},
                           {"httpStatusCode", 200}};
    const QByteArray metaText = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    // The row is written first, so that the policies decide before anything touches the disk; the
    // bytes go to a temporary file, which takes the object's place inside the row's transaction, so a
    // file that cannot be stored takes its row with it. The name's lock keeps the removal of an
    // object's earlier bytes from running between the two. Folders and files are for this program
    // alone.
    QSaveFile out(path);
    // These are declared outside the try block so that the handlers can see how far the
    // transaction got.
    QString id;
    bool placed = false;  // the new bytes are in the object's place
    bool created = false; // and the row is a new one
    try {
        id = gw.asCaller(caller, [&](PgConnection &c) {
            // Taken before the row is written and held until the transaction ends, so a drain of
            // the removal queue sees either no upload or a finished one.
            lockObjectName(c, bucket.id, name);
            // A null array is meant as SQL NULL. An empty text would not do, as it cannot be cast
            // to uuid.
            const QByteArray owner = caller.userId().isEmpty() ? QByteArray() : caller.userId().toUtf8();
            QByteArray sql = "insert into storage.objects (bucket_id, name, owner, owner_id, metadata) "
                             "values ($1, $2, $3::uuid, $3, $4::jsonb)";
            if (upsert)
                sql += " on conflict (bucket_id, name) do update set metadata = excluded.metadata, updated_at = now(), "
                       "last_accessed_at = now()";
            // A row the statement inserted (rather than updated) has no deleting transaction yet.
            sql += " returning id::text, xmax = 0";
            // For a name that already exists this fails with a unique violation, unless the upsert
            // clause turned the insert into an update.
            const PgResult row = c.exec(sql, {bucket.id.toUtf8(), name.toUtf8(), owner, metaText});
            const QString newId = row.text(0, 0);
            created = row.value(0, 1) == "t";
            // Folders are created only at this point, after the policies have accepted the row, so
            // a refused upload leaves none behind.
            if (!makePrivatePath(gw.storageRoot(), QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly) ||
                !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                throw StorageError(500, "internal", "The object could not be stored");
            }
            readPart(req, part, [&](QByteArrayView chunk) {
                if (out.write(chunk.data(), chunk.size()) != chunk.size()) {
                    throw StorageError(500, "internal", "The object could not be stored");
                }
            });
            // Until this call the bytes sit in a temporary file, and an earlier version of the
            // object remains in its place.
            if (!out.commit()) {
                throw StorageError(500, "internal", "The object could not be stored");
            }
            placed = true;
            return newId;
        });
    } catch (const PgError &e) {
        out.cancelWriting();
        // Only the file of a new row is taken away. If the upload replaced an object, that
        // object's row survives the rollback, and deleting the path would leave it without any
        // bytes.
        if (placed && created) {
            // The row was not committed after all: nor are its bytes.
            QFile::remove(path);
        }
        // 23505 is PostgreSQL's unique violation: the name is taken and no upsert was asked for.
        if (e.sqlState == "23505") {
            throw StorageError(409, "Duplicate", "The resource already exists");
        }
        // 42501 is insufficient privilege, which is also what a refusal by a row policy raises.
        if (e.sqlState == "42501") {
            throw StorageError(403, "Unauthorized", "new row violates row-level security policy");
        }
        throw;
    } catch (...) {
        // The same clean-up for failures that do not come from the database, such as the
        // StorageError thrown when the disk refuses a write.
        out.cancelWriting();
        if (placed && created) {
            QFile::remove(path);
        }
        throw;
    }
    return okJson(QJsonObject{{"Key", bucket.id + "/" + name}, {"Id", id}});
}

// Call this only after visibleObject has found the object for the caller: the link is later served
// without asking the policies again. The url claim holds the plain "bucket/name", unencoded,
// because the sign route compares it with the decoded path. Signed at 1000 for 60 seconds, the
// token expires at 1060.
QByteArray signToken(Gateway &gw, const QString &bucket, const QString &name, qint64 expiresIn) {
    const qint64 now = nowSeconds();
    return signJwt(QJsonObject{{"url", bucket + "/" + name}, {"iat", now}, {"exp", now + expiresIn}}, gw.secret());
}

// Segments are encoded one at a time so that the slashes between them survive: "docs/a b.pdf"
// becomes "docs/a%20b.pdf". The result is relative to /storage/v1.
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
    // A missing member, a text or a fraction such as 1.5 reads as 0 here and is refused by the
    // next test.
    const qint64 e = body.value("expiresIn").toInteger();
    if (e <= 0) {
        throw StorageError(400, "InvalidRequest", "expiresIn must be a positive number of seconds");
    }
    // 365 days, or 31536000 seconds, is still accepted; one second more is not.
    if (e > oneYear) {
        throw StorageError(400, "InvalidRequest",
                           QStringLiteral("expiresIn must be at most %1 seconds (one year)").arg(oneYear));
    }
    return e;
}

// An empty body is refused too, as it does not parse as JSON.
QJsonObject jsonObjectBody(const HttpRequest &req) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        throw StorageError(400, "InvalidRequest", "The request body must be a JSON object");
    }
    return doc.object();
}

// The order a listing is sorted in. Entries sort as the database orders their column: a folder has
// no timestamps, and a missing value comes after every other (last ascending, first descending).
struct ListingOrder {
    // The default, 0, is the name column.
    int column = 0; // index into kListingColumns
    bool descending = false;
};
// The order is relied on in list: name must stay first, and the three after it must match
// Entry::times, which is indexed by this position less one.
constexpr std::array<QLatin1StringView, 4> kListingColumns{QLatin1StringView("name"), QLatin1StringView("updated_at"),
                                                           QLatin1StringView("created_at"),
                                                           QLatin1StringView("last_accessed_at")};

// Only what this server answers as the hosted service does is taken; any other option is refused
// rather than answered some other way. A search filters by a pattern this server does not share,
// so only an empty one (no search) is taken.
ListingOrder listingOptions(const QJsonObject &body) {
    if (body.contains("search")) {
        const QJsonValue search = body.value("search");
        // A null search counts as no search, just like an empty text.
        if (!search.isString() && !search.isNull()) {
            throw StorageError(400, "InvalidRequest", "search must be text");
        }
        if (!search.toString().isEmpty()) {
            throw StorageError(400, "InvalidRequest",
                               "search is not supported by this server: list the folder by its prefix instead");
        }
    }
    ListingOrder order;
    // Without sortBy the listing is by name, ascending. A sortBy that gives only one of its two
    // members keeps the default for the other.
    if (!body.contains("sortBy") || body.value("sortBy").isNull()) {
        return order;
    }
    if (!body.value("sortBy").isObject()) {
        throw StorageError(400, "InvalidRequest", "sortBy must be an object of column and order");
    }
    const QJsonObject sortBy = body.value("sortBy").toObject();
    if (sortBy.contains("column")) {
        const QJsonValue column = sortBy.value("column");
        const auto found = std::find(kListingColumns.begin(), kListingColumns.end(), column.toString());
        // A column that is not text converts to an empty string, which matches no entry; the type
        // test states the rule explicitly.
        if (!column.isString() || found == kListingColumns.end()) {
            throw StorageError(400, "InvalidRequest",
                               "sortBy.column must be one of name, updated_at, created_at, last_accessed_at");
        }
        order.column = int(found - kListingColumns.begin());
    }
    if (sortBy.contains("order")) {
        const QJsonValue direction = sortBy.value("order");
        if (direction != QJsonValue("asc") && direction != QJsonValue("desc")) {
            throw StorageError(400, "InvalidRequest", "sortBy.order must be asc or desc");
        }
        order.descending = direction == QJsonValue("desc");
    }
    return order;
}

// Builds one level of a folder tree out of flat object names. Folders have no rows of their own
// and appear only once the names are cut at their first slash, so sorting and paging happen here,
// over all matching rows, and not in the query.
HttpResponse list(Gateway &gw, const Caller &caller, const QString &bucketId, const QJsonObject &body) {
    loadBucket(gw, bucketId);
    QString prefix = body.value("prefix").toString();
    // "docs", "docs/" and "docs//" all list the same folder.
    while (prefix.endsWith('/')) {
        prefix.chop(1);
    }
    const auto limit = countMember(body, QLatin1StringView("limit"), 100, maxRowCount);
    const auto offset = countMember(body, QLatin1StringView("offset"), 0, maxRowCount);
    if (!limit || !offset) {
        throw StorageError(400, "InvalidRequest", "limit and offset must be whole numbers of entries from 0 up");
    }
    const ListingOrder order = listingOptions(body);
    // The added slash keeps "docs" from matching "docs2/x". Despite its name this is no LIKE
    // pattern: the query compares it literally with the start of the name, so "%" and "_" stand
    // for themselves.
    const QString like = prefix.isEmpty() ? QString() : prefix + "/";
    // Timestamps come as their JSON for the answer and as microseconds for the order.
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec("select name, id::text, to_jsonb(updated_at), to_jsonb(created_at), to_jsonb(last_accessed_at), "
                      "coalesce(metadata, '{}')::text, (extract(epoch from updated_at) * 1000000)::bigint, "
                      "(extract(epoch from created_at) * 1000000)::bigint, "
                      "(extract(epoch from last_accessed_at) * 1000000)::bigint "
                      "from storage.objects where bucket_id = $1 and left(name, length($2)) = $2",
                      {bucketId.toUtf8(), like.toUtf8()});
    });
    struct Entry {
        QJsonObject json;
        std::array<std::optional<qint64>, 3> times; // updated, created, last accessed
    };
    // Keyed by entry name, which sorts the listing by name and folds the objects below one folder
    // into a single entry.
    QMap<QString, Entry> entries;
    for (int i = 0; i < res.rows(); ++i) {
        // With "docs/" listed, "docs/2024/a.pdf" leaves "2024/a.pdf" and counts towards the folder
        // "2024", while "docs/x.pdf" leaves "x.pdf", an entry of its own.
        const QString rest = res.text(i, 0).mid(like.size());
        const auto slash = rest.indexOf('/');
        const QString entry = slash < 0 ? rest : rest.left(slash);
        if (slash >= 0) {
            if (!entries.contains(entry))
                entries.insert(entry, Entry{QJsonObject{{"name", entry},
                                                        {"id", QJsonValue()},
                                                        {"updated_at", QJsonValue()},
                                                        {"created_at", QJsonValue()},
                                                        {"last_accessed_at", QJsonValue()},
                                                        {"metadata", QJsonValue()}},
                                            {}});
            continue;
        }
        // The column holds a bare JSON string, and QJsonDocument parses only arrays and objects at
        // the top level, hence the brackets around it.
        auto ts = [&](int col) { return QJsonDocument::fromJson("[" + res.value(i, col) + "]").array().first(); };
        auto micros = [&](int col) {
            return res.isNull(i, col) ? std::optional<qint64>() : std::optional<qint64>(res.text(i, col).toLongLong());
        };
        entries.insert(entry, Entry{QJsonObject{{"name", entry},
                                                {"id", res.text(i, 1)},
                                                {"updated_at", ts(2)},
                                                {"created_at", ts(3)},
                                                {"last_accessed_at", ts(4)},
                                                {"metadata", QJsonDocument::fromJson(res.value(i, 5)).object()}},
                                    {micros(6), micros(7), micros(8)}});
    }
    QList<Entry> rows = entries.values(); // by name, ascending
    if (order.column > 0) {
        // Column 1, updated_at, is at index 0 of times, and column 3, last_accessed_at, at index
        // 2.
        const size_t at = size_t(order.column - 1);
        // The rows arrive sorted by name and the sort is stable, so entries with equal times stay
        // in ascending name order in both directions.
        std::stable_sort(rows.begin(), rows.end(), [&](const Entry &a, const Entry &b) {
            const auto &x = a.times[at];
            const auto &y = b.times[at];
            if (!x || !y) {
                // When both values are missing the result is false either way, so neither entry
                // precedes the other, as the sort requires of equal elements.
                return order.descending ? !x && y : x && !y; // a missing value is the greatest
            }
            return order.descending ? *y < *x : *x < *y;
        });
    } else if (order.descending) {
        std::reverse(rows.begin(), rows.end());
    }
    QJsonArray out;
    // With 120 entries, offset 100 and limit 50, entries 100 to 119 are returned. An offset past
    // the end gives an empty array.
    for (qint64 i = *offset; i < rows.size() && i < *offset + *limit; ++i) {
        out.append(rows[int(i)].json);
    }
    return okJson(out);
}

// After a deletion was committed: its files go now, or, when the database fails meanwhile, on the
// queue's next drain.
void removeFilesOfDeletedRows(Gateway &gw) {
    try {
        // A database failure is swallowed because the rows are already gone: the client's deletion
        // succeeded and must be reported as such.
        removeDeletedObjectFiles(gw);
    } catch (const PgError &) { }
}

HttpResponse remove(Gateway &gw, const Caller &caller, const QString &bucketId, const QStringList &names) {
    loadBucket(gw, bucketId);
    // All names are checked before anything is deleted, so one invalid name refuses the whole
    // request.
    for (const QString &n : names) {
        checkObjectName(n);
    }
    QJsonArray namesJson;
    for (const QString &n : names) {
        namesJson.append(n);
    }
    // The names travel as one JSON parameter, so the statement stays the same however many there
    // are.
    const QByteArray namesText = QJsonDocument(namesJson).toJson(QJsonDocument::Compact);
    // Names without a row, or whose row the policies hide, are simply missing from the result. The
    // route for a single object reads an empty result as 404.
    auto res = gw.asCaller(caller, [&](PgConnection &c) {
        return c.exec(
            "delete from storage.objects where bucket_id = $1 and name in (select json_array_elements_text($2::json)) "
            "returning name, id::text, bucket_id, coalesce(metadata, '{}')::text",
            {bucketId.toUtf8(), namesText});
    });
    // The files are not removed by the names returned above but by draining the queue, which may
    // also clear entries left by earlier deletions.
    removeFilesOfDeletedRows(gw);
    QJsonArray out;
    for (int i = 0; i < res.rows(); ++i) {
        out.append(QJsonObject{{"name", res.text(i, 0)},
                               {"id", res.text(i, 1)},
                               {"bucket_id", res.text(i, 2)},
                               {"metadata", QJsonDocument::fromJson(res.value(i, 3)).object()}});
    }
    return okJson(out);
}

// The settings of a bucket a create or update request gives; a size limit may be a number or its text.
struct BucketSettings {
    // In this and the next two members, no value means that the request did not mention the
    // setting, which an update must leave as it is.
    std::optional<bool> isPublic;
    // So there are three states: absent keeps the limit, a null array clears it, and digits set
    // it.
    std::optional<QByteArray> sizeLimit; // null for no limit
    std::optional<QByteArray> mimeTypes; // JSON array text, or null for any
};

BucketSettings bucketSettings(const QJsonObject &body) {
    BucketSettings out;
    if (body.contains("public")) {
        if (!body.value("public").isBool()) {
            throw StorageError(400, "InvalidRequest", "public must be true or false");
        }
        out.isPublic = body.value("public").toBool();
    }
    if (body.contains("file_size_limit")) {
        const QJsonValue v = body.value("file_size_limit");
        // Starts out true only for null, which asks for no limit. The branches below accept
        // numbers and numeric text; other types leave it false.
        bool ok = v.isNull();
        qint64 n = 0;
        if (v.isDouble()) {
            // The fallback of -1 also stands for a number that is not whole, so 1.5 is refused
            // along with -5.
            n = v.toInteger(-1);
            ok = n >= 0;
        } else if (v.isString()) {
            // The whole text must be a number: "5000" is taken, "50MB" is not.
            n = v.toString().toLongLong(&ok);
            ok = ok && n >= 0;
        }
        if (!ok) {
            throw StorageError(400, "InvalidRequest", "file_size_limit must be a number of bytes");
        }
        out.sizeLimit = v.isNull() ? QByteArray() : QByteArray::number(n);
    }
    if (body.contains("allowed_mime_types")) {
        const QJsonValue v = body.value("allowed_mime_types");
        if (!v.isNull() && !v.isArray()) {
            throw StorageError(400, "InvalidRequest", "allowed_mime_types must be a list");
        }
        // An empty list ends up the same as null: aggregating no elements gives NULL in the
        // database, which loadBucket reads as any type allowed.
        out.mimeTypes = v.isNull() ? QByteArray() : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    }
    return out;
}

// Buckets: read by anyone the policies let, created, changed, emptied and deleted as the caller, so
// that only the service role may do so unless a policy on storage.buckets says otherwise.
HttpResponse bucketRequest(Gateway &gw, const Caller &caller, const HttpRequest &req, const QStringList &parts) {
    // The parts begin after "bucket", so an empty id means the request addresses the collection of
    // buckets and not one of them.
    const QString id = parts.value(0);
    if (req.method == "GET") {
        // One query serves both cases: an empty parameter selects every bucket the policies show,
        // and otherwise only the one with that id.
        auto rows = gw.asCaller(caller, [&](PgConnection &c) {
            return c.exec(
                "select coalesce(json_agg(json_build_object('id', id, 'name', name, 'owner', owner, 'public', public, "
                "'file_size_limit', file_size_limit, 'allowed_mime_types', allowed_mime_types, "
                "'created_at', created_at, 'updated_at', updated_at) order by id), '[]')::text "
                "from storage.buckets where $1 = '' or id = $1",
                {id.isEmpty() ? QByteArray("") : id.toUtf8()}); // empty, not NULL: every bucket
        });
        const QJsonArray all = QJsonDocument::fromJson(rows.value(0, 0)).array();
        if (id.isEmpty()) {
            return okJson(all);
        }
        // A bucket hidden by the policies looks the same as one that does not exist.
        if (all.isEmpty()) {
            throw StorageError(404, "Bucket not found", "Bucket not found");
        }
        return okJson(all.first());
    }
    if (req.method == "POST" && id.isEmpty()) {
        const QJsonObject body = parseBody(req);
        const QString name = body.value("name").toString();
        // The id defaults to the name. If both are missing, the empty id is refused by
        // checkBucketId, so the test for a name below matters when only an id was sent.
        const QString newId = body.value("id").toString(name);
        checkBucketId(newId);
        if (name.isEmpty()) {
            throw StorageError(400, "InvalidRequest", "A bucket needs a name");
        }
        const BucketSettings set = bucketSettings(body);
        try {
            gw.asCaller(caller, [&](PgConnection &c) {
                c.exec("insert into storage.buckets (id, name, owner, public, file_size_limit, allowed_mime_types) "
                       "values ($1, $2, $3::uuid, $4::boolean, $5::bigint, "
                       "(select array_agg(t) from json_array_elements_text($6::json) t))",
                       {newId.toUtf8(), name.toUtf8(),
                        caller.userId().isEmpty() ? QByteArray() : caller.userId().toUtf8(),
                        set.isPublic.value_or(false) ? "true" : "false", set.sizeLimit.value_or(QByteArray()),
                        set.mimeTypes.value_or(QByteArray())});
            });
        } catch (const PgError &e) {
            if (e.sqlState == "23505") {
                throw StorageError(409, "Duplicate", "The resource already exists");
            }
            throw;
        }
        // The "name" of the answer carries the id, which differs from the bucket's name only when
        // the request gave both.
        return okJson(QJsonObject{{"name", newId}});
    }
    // The routes below act on one bucket. The id is checked once here, before it reaches a
    // statement or, for a deletion, a folder path.
    checkBucketId(id);
    if (req.method == "PUT" && parts.size() == 1) {
        const BucketSettings set = bucketSettings(parseBody(req));
        // Each setting changes only when the request names it.
        const auto r = gw.asCaller(caller, [&](PgConnection &c) {
            // For public, NULL can mean "not given", because it is never a valid setting. For the
            // other two NULL is a setting of its own (no limit, any type), so the separate flags
            // $3 and $5 say whether they were given.
            return c.exec("update storage.buckets set public = coalesce($2::boolean, public), "
                          "file_size_limit = case when $3 then $4::bigint else file_size_limit end, "
                          "allowed_mime_types = case when $5 then (select array_agg(t) from "
                          "json_array_elements_text($6::json) t) "
                          "else allowed_mime_types end, updated_at = now() where id = $1 returning id",
                          {id.toUtf8(), set.isPublic ? QByteArray(*set.isPublic ? "true" : "false") : QByteArray(),
                           set.sizeLimit ? "true" : "false", set.sizeLimit.value_or(QByteArray()),
                           set.mimeTypes ? "true" : "false", set.mimeTypes.value_or(QByteArray())});
        });
        // No row comes back when the bucket is missing or when the policies keep the caller from
        // changing it; both answer 404.
        if (r.rows() == 0) {
            throw StorageError(404, "Bucket not found", "Bucket not found");
        }
        return okJson(QJsonObject{{"message", "Successfully updated"}});
    }
    if (req.method == "POST" && parts.value(1) == "empty" && parts.size() == 2) {
        loadBucket(gw, id);
        // Emptying is a change of the bucket: only a caller who may change it empties it, and then
        // every object the policies let them remove goes.
        gw.asCaller(caller, [&](PgConnection &c) {
            // The update serves as the permission test: it returns a row only if the caller may
            // change the bucket. Throwing here leaves the transaction before any object is
            // deleted.
            const PgResult mayChange =
                c.exec("update storage.buckets set updated_at = now() where id = $1 returning id", {id.toUtf8()});
            if (mayChange.rows() == 0) {
                throw StorageError(403, "Unauthorized", "You are not allowed to empty this bucket");
            }
            return c.exec("delete from storage.objects where bucket_id = $1 returning name", {id.toUtf8()});
        });
        removeFilesOfDeletedRows(gw);
        return okJson(QJsonObject{{"message", "Successfully emptied"}});
    }
    if (req.method == "DELETE" && parts.size() == 1) {
        try {
            const auto r = gw.asCaller(caller, [&](PgConnection &c) {
                return c.exec("delete from storage.buckets where id = $1 returning id", {id.toUtf8()});
            });
            if (r.rows() == 0) {
                throw StorageError(404, "Bucket not found", "Bucket not found");
            }
        } catch (const PgError &e) {
            // 23503 is PostgreSQL's foreign key violation: objects still refer to the bucket.
            if (e.sqlState == "23503") {
                throw StorageError(409, "InvalidRequest", "The bucket you tried to delete is not empty");
            }
            throw;
        }
        // Runs only after the row is deleted, which a bucket with objects prevents. It clears the
        // bucket's folder and anything left in it.
        QDir(gw.storageRoot() + "/" + id).removeRecursively();
        return okJson(QJsonObject{{"message", "Successfully deleted"}});
    }
    throw StorageError(405, "method_not_allowed", "Method not allowed");
}

} // namespace

// Drains the queue in batches of up to 200 entries, each in its own transaction: 450 entries take
// three batches and a fourth pass that finds nothing and returns. The result counts files actually
// removed, not entries handled. It issues its own begin and commit, so the admin connection must
// not be inside a transaction when this is called.
int removeDeletedObjectFiles(Gateway &gw) {
    PgConnection &c = gw.adminConnection();
    const QString root = QDir(gw.storageRoot()).absolutePath();
    int removed = 0;
    for (;;) {
        try {
            c.exec("begin");
            // Rows another drain holds are its own; this one takes the rest.
            const PgResult queued = c.exec("select id::text, bucket_id, name from storage.removed_objects "
                                           "order by id limit 200 for update skip locked");
            if (queued.rows() == 0) {
                c.exec("commit");
                return removed;
            }
            QStringList ids;
            for (int i = 0; i < queued.rows(); ++i) {
                // Noted before the checks below, so an entry that is skipped still leaves the
                // queue with its batch.
                ids.append(queued.text(i, 0));
                const QString bucket = queued.text(i, 1);
                const QString name = queued.text(i, 2);
                // Must come before the look-up that follows. An upload of the same name holds this
                // lock until it commits, so once the lock is granted its row can be seen.
                lockObjectName(c, bucket, name);
                const PgResult stored = c.exec("select 1 from storage.objects where bucket_id = $1 and name = $2",
                                               {bucket.toUtf8(), name.toUtf8()});
                // The name has been uploaded again since the deletion, and the file now belongs to
                // the new row.
                if (stored.rows() > 0) {
                    continue;
                }
                QString path;
                try {
                    checkBucketId(bucket);
                    path = filePath(gw, bucket, checkObjectName(name));
                } catch (const StorageError &) {
                    continue; // never stored under a name like that
                }
                // A file that is already gone is no error; it is just not counted. That lets a
                // batch be repeated after a failure.
                if (QFile::remove(path)) {
                    ++removed;
                }
                // Folders left empty go too, up to the bucket's own.
                const QString bucketRoot = root + "/" + bucket;
                // For "photos/a/b/c.jpg" this removes "a/b" and then "a", and stops at "photos",
                // whose path does not begin with "photos/". rmdir refuses a folder that still has
                // entries, which ends the climb early.
                for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(bucketRoot + "/");
                     folder = QFileInfo(folder).absolutePath()) {
                    if (!QDir().rmdir(folder)) {
                        break;
                    }
                }
            }
            // The ids form an array literal such as "{4,5,9}". The entries go only after their
            // files were dealt with, in the transaction that locked them, so an interruption
            // leaves them queued for the next drain.
            c.exec("delete from storage.removed_objects where id = any($1::bigint[])",
                   {"{" + ids.join(',').toUtf8() + "}"});
            c.exec("commit");
        } catch (const PgError &) {
            // The rollback puts the batch back in the queue and releases its locks, leaving the
            // shared connection ready for further use.
            c.rollback();
            throw;
        }
    }
}

// Reads with the admin connection and asks neither the policies nor whether the bucket is public,
// so whoever calls it must have decided access. An invalid name, a missing row and missing bytes
// all give no value, while a database error passes through to the caller.
std::optional<HttpResponse> storedObjectResponse(Gateway &gw, const QString &bucket, const QString &name) {
    try {
        checkObjectName(name);
        auto r = gw.adminConnection().exec(
            "select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
            {bucket.toUtf8(), name.toUtf8()});
        if (r.rows() == 0) {
            return std::nullopt;
        }
        return fileResponse(gw, bucket, name, r.value(0, 0), false);
    } catch (const StorageError &) {
        return std::nullopt;
    }
}

HttpResponse handleStorage(Gateway &gw, const HttpRequest &req) {
    // The prefix is cut off by its length without being compared, so the request must already have
    // been routed here by it. "/storage/v1/object/public/docs/a.pdf" leaves the parts "object",
    // "public", "docs" and "a.pdf".
    const QString path = QString::fromUtf8(req.path.mid(int(qstrlen("/storage/v1"))));
    QStringList parts = path.split('/');
    // Only the empty part before the leading slash is dropped. Others stay, so that a name like
    // "a//b" reaches checkObjectName as it was sent.
    if (!parts.isEmpty() && parts.first().isEmpty()) {
        parts.removeFirst();
    }
    // The first parameter of that name wins; a null string means there is none.
    auto queryValue = [&](const QString &key) {
        for (const auto &[k, v] : parseQuery(req.query))
            if (k == key) {
                return v;
            }
        return QString();
    };
    // All checks and routes run inside this block, because the handlers at its end are what turns
    // a thrown refusal into an answer.
    try {
        checkHeaderValues(req);
        if (!validUtf8(req.path)) {
            // Read leniently, two different names would name one object.
            throw StorageError(400, "InvalidKey", "The object name is not valid UTF-8");
        }
        if (parts.value(0) != "object" && parts.value(0) != "bucket") {
            throw StorageError(404, "not_found", "Route not found");
        }
        // Public objects and signed links are reached without keys.
        if (parts.value(0) == "object" && parts.value(1) == "public" && (req.method == "GET" || req.method == "HEAD")) {
            const QString bucket = parts.value(2);
            const QString name = checkObjectName(parts.mid(3).join('/'));
            const Bucket b = loadBucket(gw, bucket);
            // A private bucket answers as if the object did not exist.
            if (!b.isPublic) {
                notFound();
            }
            auto r = gw.adminConnection().exec(
                "select coalesce(metadata->>'mimetype', '') from storage.objects where bucket_id = $1 and name = $2",
                {bucket.toUtf8(), name.toUtf8()});
            if (r.rows() == 0) {
                notFound();
            }
            return fileResponse(gw, bucket, name, r.value(0, 0),
                                !queryValue("download").isNull() && req.query.contains("download"));
        }
        if (parts.value(0) == "object" && parts.value(1) == "sign" && (req.method == "GET" || req.method == "HEAD")) {
            const QString bucket = parts.value(2);
            const QString name = checkObjectName(parts.mid(3).join('/'));
            const auto check = verifyJwt(queryValue("token").toUtf8(), gw.secret());
            // Expiry is reported apart from other failures, so a client can tell that it needs a
            // fresh link.
            if (check.status == JwtStatus::Expired) {
                throw StorageError(400, "InvalidJWT", "jwt expired");
            }
            if (check.status != JwtStatus::Valid) {
                throw StorageError(400, "InvalidJWT", "invalid signature");
            }
            // Ties the token to one object: a link signed for "docs/a.pdf" does not open
            // "docs/b.pdf".
            if (check.claims.value("url").toString() != bucket + "/" + name) {
                throw StorageError(400, "InvalidSignature", "The url do not match the signature");
            }
            // The admin connection is used because there is no caller here; the policies were
            // asked when the link was signed.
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
        // On failure the gateway has already filled in the answer. The routes below rely on caller
        // being set.
        if (!gw.authenticate(req, caller, error)) {
            return error;
        }

        if (parts.value(0) == "bucket") {
            return bucketRequest(gw, caller, req, parts.mid(1));
        }

        const QString second = parts.value(1);
        // The words "list" and "sign" must be tested before the general object routes, which would
        // take them for a bucket name.
        if (second == "list" && req.method == "POST") {
            return list(gw, caller, parts.value(2), jsonObjectBody(req));
        }
        if (second == "sign" && req.method == "POST") {
            const QString bucket = parts.value(2);
            const QJsonObject body = jsonObjectBody(req);
            const qint64 expiresIn = expiresFrom(body);
            loadBucket(gw, bucket);
            // Three parts, object/sign/<bucket>, ask for many links with the names in the body. A
            // longer path names a single object.
            if (parts.size() == 3) {
                QJsonArray out;
                for (const auto pathsList = body.value("paths").toArray(); const auto &p : pathsList) {
                    const QString name = p.toString();
                    QJsonObject item{{"path", name}};
                    // Each path has its own try block, so an invalid or hidden name puts an error
                    // in its own item and the others still get their links. A database error is
                    // not caught here and ends the whole request.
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
                return okJson(out);
            }
            const QString name = checkObjectName(parts.mid(3).join('/'));
            if (!visibleObject(gw, caller, bucket, name)) {
                notFound();
            }
            return okJson(QJsonObject{{"signedURL", signedUrl(bucket, name, signToken(gw, bucket, name, expiresIn))}});
        }
        // object/<bucket>[/<name>] or object/authenticated/<bucket>/<name>
        int first = 1;
        // The extra word shifts bucket and name by one place; from here on both forms are handled
        // alike.
        if (second == "authenticated") {
            first = 2;
        }
        const QString bucket = parts.value(first);
        const QString rawName = parts.mid(first + 1).join('/');
        if (req.method == "DELETE" && rawName.isEmpty()) {
            QStringList names;
            // Although the member is called "prefixes", remove compares the entries as complete
            // names, so "docs/" does not delete what lies below it.
            for (const auto valuesList = jsonObjectBody(req).value("prefixes").toArray(); const auto &v : valuesList) {
                names.append(v.toString());
            }
            return remove(gw, caller, bucket, names);
        }
        const QString name = checkObjectName(rawName);
        if (req.method == "GET" || req.method == "HEAD") {
            // Called only for its check, so that an unknown bucket is reported as such and not as
            // a missing object.
            loadBucket(gw, bucket);
            const auto mime = visibleObject(gw, caller, bucket, name);
            if (!mime) {
                notFound();
            }
            return fileResponse(gw, bucket, name, *mime, req.query.contains("download"));
        }
        if (req.method == "POST" || req.method == "PUT") {
            // PUT always replaces an existing object. POST does so only when the x-upsert header
            // says "true", and otherwise a taken name is a conflict.
            const bool upsert = req.method == "PUT" || req.header("x-upsert").toLower() == "true";
            return upload(gw, caller, req, bucket, name, upsert);
        }
        if (req.method == "DELETE") {
            HttpResponse r = remove(gw, caller, bucket, {name});
            // The list that remove returns is read back to learn whether anything was deleted; an
            // empty one means the object is missing or the caller may not remove it.
            if (QJsonDocument::fromJson(r.body).array().isEmpty()) {
                notFound();
            }
            return okJson(QJsonObject{{"message", "Successfully deleted"}});
        }
        throw StorageError(405, "method_not_allowed", "Method not allowed");
    } catch (const StorageError &e) {
        return storageError(e);
    } catch (const PgError &e) {
        // upload words its own refusals, so this covers the other operations that a policy or a
        // missing privilege stops.
        if (e.sqlState == "42501") {
            return storageError(StorageError(403, "Unauthorized", rlsMessage(e)));
        }
        if (statusForSqlState(e.sqlState, false) == 503) {
            // The database is away (or refuses connections for now): the client may try again.
            const QJsonObject o{{"statusCode", "503"},
                                {"code", QString::fromLatin1(e.sqlState)},
                                {"error", "DatabaseUnavailable"},
                                {"message", e.message}};
            return HttpResponse::json(503, QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
        return storageError(StorageError(500, "DatabaseError", e.message));
    }
}

} // namespace localbase
