#include "rest_response.h"

#include "gateway.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace localbase::rest {

namespace {
// The first element of a JSON array that holds exactly one, as PostgreSQL's json_agg writes it.
QByteArray onlyElement(const QByteArray &array) {
    const QByteArray t = array.trimmed();
    return t.size() >= 2 ? t.mid(1, t.size() - 2).trimmed() : QByteArray("null");
}
} // namespace

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total) {
    const QByteArray tail = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows <= 0) {
        return "*/" + tail;
    }
    return QByteArray::number(offset) + "-" + QByteArray::number(offset + rows - 1) + "/" + tail;
}

HttpResponse singleObject(int status, const RowsResult &result) {
    if (result.rows != 1) {
        throw RestError(errorResponse(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                                      QStringLiteral("The result contains %1 rows").arg(result.rows)));
    }
    HttpResponse r = HttpResponse::json(status, onlyElement(result.rowsJson));
    r.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    return r;
}

HttpResponse readResponse(const ReadShape &shape, const RowsResult &result) {
    const qint64 offset = shape.offset;
    const auto total = result.total;
    if (total && offset > 0 && offset >= *total && *total > 0) {
        return errorResponse(
            416, "PGRST103", "Requested range not satisfiable",
            QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(*total));
    }
    HttpResponse out = shape.singleObject ? singleObject(200, result) : HttpResponse::json(200, result.rowsJson);
    if (total && result.rows < *total && (offset > 0 || result.rows > 0) && !shape.singleObject) {
        out.status = 206;
    }
    out.setHeader("Content-Range", contentRange(offset, result.rows, total));
    return out;
}

HttpResponse mutationResponse(const ApiRequest &req, const MutatePlan &plan, const RowsResult &result) {
    const bool headersOnly = !plan.locationKeys.isEmpty();
    const bool representation = plan.returning && !headersOnly;
    const int okStatus = plan.kind == MutatePlan::Insert ? 201 : (representation ? 200 : 204);
    HttpResponse out;
    if (headersOnly) {
        out.status = okStatus;
        if (result.rows == 1) {
            const QJsonObject first = QJsonDocument::fromJson(onlyElement(result.rowsJson)).object();
            QStringList parts;
            for (const QString &k : plan.locationKeys) {
                const QJsonValue v = first.value(k);
                const QString text = v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17);
                parts.append(QString::fromLatin1(QUrl::toPercentEncoding(k)) + "=eq." +
                             QString::fromLatin1(QUrl::toPercentEncoding(text)));
            }
            out.setHeader("Location", ("/" + plan.table + "?" + parts.join('&')).toUtf8());
        }
    } else if (representation) {
        out = req.singleObject ? singleObject(okStatus, result) : HttpResponse::json(okStatus, result.rowsJson);
    } else {
        if (req.singleObject && result.rows != 1) {
            singleObject(okStatus, result);
        }
        out.status = okStatus;
    }
    if (req.prefer.countExact || !representation) {
        out.setHeader("Content-Range", "*/" + QByteArray::number(result.rows));
    }
    if (req.prefer.returnGiven) {
        out.setHeader("Preference-Applied", "return=" + req.prefer.returnMode.toUtf8());
    }
    return out;
}

HttpResponse callResponse(const ApiRequest &req, const CallPlan &plan, const RowsResult &result) {
    switch (plan.result) {
    case CallPlan::Void: {
        HttpResponse out;
        out.status = 204;
        return out;
    }
    case CallPlan::SingleRow:
        return HttpResponse::json(200, result.rows == 0 ? QByteArray("null") : onlyElement(result.rowsJson));
    case CallPlan::Rows: {
        if (req.singleObject) {
            return singleObject(200, result);
        }
        HttpResponse out = HttpResponse::json(200, result.rowsJson);
        out.setHeader("Content-Range", contentRange(plan.rows.offset.value_or(0), result.rows, std::nullopt));
        return out;
    }
    case CallPlan::Scalar:
    case CallPlan::Scalars: break;
    }
    return HttpResponse::json(200, result.rowsJson);
}

} // namespace localbase::rest
