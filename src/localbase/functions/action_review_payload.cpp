// action-review-payload: what a client or trade contractor sees through a review link, without
// signing in. The token decides the scope (the database's payload procedure picks the records and
// leaves out commercial fields); photos come as short-lived signed links, and only for objects
// under the project's own folder that exist.

#include "functions.h"
#include "jwt.h"
#include "pg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <QUuid>

namespace localbase {

namespace {

constexpr auto mediaPrefix = "storage://project-media/";
// Lifetime of a photo link: ten minutes from the moment the payload is answered.
constexpr qint64 reviewLinkSeconds = 600;

// Refusals go out with status 200, so a client must read `ok` to tell them from a payload.
FunctionReply reviewRefusal(const QString &message) {
    return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("message"), message}}};
}

// Walks arrays and objects to any depth and collects strings that begin with the media prefix.
// `out` keeps the order of first sight, while `seen` drops repeats, so a photo used by two actions
// is listed once.
void collectReferences(const QJsonValue &value, QStringList &out, QSet<QString> &seen) {
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String(mediaPrefix)) && !seen.contains(text)) {
            seen.insert(text);
            out.append(text);
        }
    } else if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items) {
            collectReferences(item, out, seen);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            collectReferences(it.value(), out, seen);
        }
    }
}

// A link the storage API answers without keys until it expires.
QString signedObjectLink(Gateway &gw, const QString &name) {
    // The token's `url` claim carries the plain bucket and name, while the link's path carries
    // them percent-encoded.
    const QString bucket = QStringLiteral("project-media");
    const qint64 now = nowSeconds();
    const QByteArray token = signJwt(QJsonObject{{QStringLiteral("url"), bucket + u'/' + name},
                                                 {QStringLiteral("iat"), now},
                                                 {QStringLiteral("exp"), now + reviewLinkSeconds}},
                                     gw.secret());
    QString encoded;
    // Encoding each segment by itself keeps the slashes as separators: `a b/c.jpg` ends as
    // `/project-media/a%20b/c.jpg`.
    for (const QString &segment : (bucket + u'/' + name).split(u'/')) {
        encoded += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return gw.settings().publicUrl + QStringLiteral("/storage/v1/object/sign") + encoded + QStringLiteral("?token=") +
           QString::fromLatin1(token);
}

// Leaves the references inside the payload as they are and adds the signed links beside them under
// `media`. The caller's role is not consulted: the project id and token alone select what is
// returned.
FunctionReply actionReviewPayload(FunctionCall &call) {
    const QJsonObject body = call.body.toObject();
    const QString projectText = body.value(QLatin1String("projectId")).toString().trimmed();
    const QString token = body.value(QLatin1String("token")).toString().trimmed();
    const QUuid projectId = QUuid::fromString(projectText);
    // Missing or non-string members arrive here as empty text, and a malformed id parses to the
    // null uuid, so both are refused before the database is asked.
    if (projectId.isNull() || token.isEmpty() || token.size() > 200) {
        return reviewRefusal(QStringLiteral("This action review link is invalid or no longer available."));
    }
    // Writing the parsed id back gives one lower-case form without braces, whatever form the
    // client sent; the folder comparison below depends on it.
    const QByteArray project = projectId.toByteArray(QUuid::WithoutBraces);
    PgConnection &db = call.gateway.adminConnection();
    QJsonObject payload;
    QStringList stored;
    try {
        const PgResult result =
            db.exec("select app_private.project_action_review_payload($1::uuid, $2)::text", {project, token.toUtf8()});
        // No row and a null payload get the same message as a malformed request, so the answer
        // does not tell which check failed.
        if (result.rows() == 0 || result.isNull(0, 0)) {
            return reviewRefusal(QStringLiteral("This action review link is invalid or no longer available."));
        }
        payload = QJsonDocument::fromJson(result.value(0, 0)).object();

        QStringList references;
        QSet<QString> seen;
        collectReferences(payload.value(QLatin1String("actions")), references, seen);
        const QString folder = QString::fromLatin1(project) + u'/';
        QStringList candidates;
        for (const QString &reference : std::as_const(references)) {
            const QString path = reference.mid(int(qstrlen(mediaPrefix)));
            // With the project's id as folder, `<id>/site/a.jpg` passes, while another project's
            // path or the bare `<id>/` is dropped.
            if (path.startsWith(folder) && !path.contains(QLatin1String("/../")) && !path.endsWith(u'/')) {
                candidates.append(path);
            }
        }
        if (!candidates.isEmpty()) {
            QJsonArray names;
            for (const QString &path : std::as_const(candidates)) {
                names.append(path);
            }
            // All names travel as one JSON parameter, so a single query serves any number of
            // photos, and names without a stored object do not come back.
            const PgResult existing =
                db.exec("select o.name from storage.objects o where o.bucket_id = 'project-media' "
                        "and o.name in (select jsonb_array_elements_text($1::jsonb))",
                        {QJsonDocument(names).toJson(QJsonDocument::Compact)});
            for (int row = 0; row < existing.rows(); ++row) {
                stored.append(existing.text(row, 0));
            }
        }
    } catch (...) {
        // The connection belongs to the gateway and outlives this call, so its transaction is
        // cleared before the error goes on to handleFunctions.
        db.rollback();
        throw;
    }
    QJsonObject media;
    for (const QString &path : std::as_const(stored)) {
        // Keyed by the full reference, so a client can look up the very string it finds in an
        // action; a photo that is not stored has no entry.
        media.insert(QLatin1String(mediaPrefix) + path, signedObjectLink(call.gateway, path));
    }
    payload.remove(QStringLiteral("review_kind"));
    payload.remove(QStringLiteral("snag_list"));
    // Inserted last, so `ok` and `media` replace any members of those names in the database's
    // payload.
    payload.insert(QStringLiteral("ok"), true);
    payload.insert(QStringLiteral("media"), media);
    return FunctionReply{200, payload};
}

} // namespace

// Registered with the default key requirement: no user need be signed in, but the request still
// has to pass the API key check.
LOCALBASE_FUNCTION("action-review-payload", actionReviewPayload);

} // namespace localbase
