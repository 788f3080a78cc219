// project-evidence-file: a commercial attachment or record evidence file for a client who holds a
// review link and no account. Opened as a plain link (GET, no keys), so it answers every request
// that fails a check alike: 404 with a JSON error, never saying which check failed.

#include "functions.h"
#include "pg.h"

#include <QUuid>

namespace localbase {

namespace {

constexpr auto evidenceBucket = "commercial-breakdown-attachments";

FunctionReply evidenceNotFound() {
    return FunctionReply{404, QJsonObject{{QStringLiteral("error"), QStringLiteral("File not found")}}};
}

// Relative, under the project's folder, with no empty, "." or ".." segment and no control
// characters or backslashes.
bool plainPathUnder(const QString &path, const QString &folder) {
    if (!path.startsWith(folder) || path.size() > 1024) {
        return false;
    }
    for (const QChar ch : path) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == u'\\') {
            return false;
        }
    }
    const QStringList segments = path.split(u'/');
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return segments.size() >= 2;
}

FunctionReply projectEvidenceFile(FunctionCall &call) {
    if (call.request.method != "GET" && call.request.method != "HEAD") {
        return FunctionReply{405, QJsonObject{{QStringLiteral("error"), QStringLiteral("Method not allowed")}}};
    }
    QString projectText, token, path;
    for (const auto &[key, value] : parseQuery(call.request.query)) {
        if (key == QLatin1String("projectId")) {
            projectText = value.trimmed();
        } else if (key == QLatin1String("token")) {
            token = value.trimmed();
        } else if (key == QLatin1String("path")) {
            path = value;
        }
    }
    const QUuid projectId = QUuid::fromString(projectText);
    if (projectId.isNull() || token.isEmpty() || token.size() > 200) {
        return evidenceNotFound();
    }
    const QString project = projectId.toString(QUuid::WithoutBraces);
    if (!plainPathUnder(path, project + u'/')) {
        return evidenceNotFound();
    }
    PgConnection &db = call.gateway.adminConnection();
    bool allowed = false;
    try {
        const PgResult result = db.exec("select app_private.project_evidence_file_allowed($1::uuid, $2, $3)",
                                        {project.toUtf8(), token.toUtf8(), path.toUtf8()});
        allowed = result.rows() == 1 && result.value(0, 0) == "t";
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!allowed) {
        return evidenceNotFound();
    }
    std::optional<HttpResponse> file = storedObjectResponse(call.gateway, QString::fromLatin1(evidenceBucket), path);
    if (!file) {
        return evidenceNotFound();
    }
    // Typed as stored, sandboxed and, unless a picture or PDF, saved rather than shown (as every stored file is).
    file->setHeader("Cache-Control", "private, no-store");
    file->omitBody = call.request.method == "HEAD";
    return FunctionReply{200, QJsonValue(), file};
}

} // namespace

LOCALBASE_OPEN_FUNCTION("project-evidence-file", projectEvidenceFile);

} // namespace localbase
