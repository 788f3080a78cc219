/*
 * Parses a reply while keeping chosen columns as JSON text, with null left in their place in the
 * parsed data. The usual path scans the body once, cuts those values out and lets Qt parse the
 * shorter rest. If the scanning reader throws its own error, the whole body is parsed by Qt and
 * the columns are written back to text. Both paths return one rows entry per array element, or one
 * for a single object, and large bodies take the same route on a worker thread.
 */
#include "backend/raw_columns.h"

#include "backend/http.h"

#include "jsonread/json_pull_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace pellorin::backend {

namespace {

using jsonread::JsonPullReader;

// The cut: each raw column's text taken out and "null" left in its place, so that Qt parses only
// what remains.
BodyWithRawColumns cutRawColumns(const QByteArray &body, const QList<QByteArray> &names) {
    // "copied" is the offset up to which the body has been moved to "rest" or cut. With column
    // doc, {"id":1,"doc":{"a":2}} has its raw value at 14, 7 bytes long: "rest" gets the first 14
    // bytes and "null", "copied" becomes 21, and the tail completes {"id":1,"doc":null}.
    JsonPullReader reader(body);
    BodyWithRawColumns out;
    QByteArray rest;
    qsizetype copied = 0;
    const auto readRow = [&]() {
        RawColumns raw;
        reader.beginObject();
        while (reader.nextKey()) {
            const QByteArrayView key = reader.key();
            if (std::none_of(names.cbegin(), names.cend(), [&key](const QByteArray &name) { return key == name; })) {
                reader.skipValue();
                continue;
            }
            const QString column = QString::fromUtf8(key);
            const QByteArrayView text = reader.rawValue();
            // Pointer subtraction works only because the raw text is a view into body itself, not
            // a copy.
            const qsizetype at = text.data() - body.constData();
            rest.append(body.constData() + copied, at - copied);
            rest.append("null");
            copied = at + text.size();
            raw.insert(column, text.toByteArray());
        }
        return raw;
    };
    switch (reader.peek()) {
    case JsonPullReader::Kind::Array:
        reader.beginArray();
        while (reader.nextElement()) {
            if (reader.peek() == JsonPullReader::Kind::Object) {
                out.rows.append(readRow());
            } else {
                // An element that is no object still gets an empty entry, so that rows[i] belongs
                // to element i of the data.
                reader.skipValue();
                out.rows.append(RawColumns());
            }
        }
        break;
    case JsonPullReader::Kind::Object: out.rows.append(readRow()); break;
    default: reader.skipValue(); break;
    }
    reader.finish();
    // Adds what follows the last cut, closing brackets included; with no cut this is the whole
    // body.
    rest.append(body.constData() + copied, body.size() - copied);
    out.data = parseJsonNow(rest);
    return out;
}

// Wraps the value in an array because a document cannot hold a bare scalar, then strips the two
// brackets: 5 becomes [5] and then 5. The text is Qt's compact form, so spacing can differ from
// what the service sent.
QByteArray compactText(const QJsonValue &value) {
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

// Qt's parse of the whole body, each raw column written back as text.
RawColumns takeRawColumns(QJsonObject &row, const QStringList &columns) {
    RawColumns raw;
    for (const QString &column : columns) {
        const auto at = row.find(column);
        // A column missing from the row stays missing: it gets neither a raw entry nor a null.
        if (at != row.end()) {
            raw.insert(column, compactText(at.value()));
            at.value() = QJsonValue(QJsonValue::Null);
        }
    }
    return raw;
}

BodyWithRawColumns parsedWithRawColumns(const QByteArray &body, const QStringList &columns) {
    BodyWithRawColumns out;
    const QJsonValue data = parseJsonNow(body);
    if (data.isObject()) {
        QJsonObject row = data.toObject();
        out.rows.append(takeRawColumns(row, columns));
        out.data = row;
        return out;
    }
    if (!data.isArray()) {
        out.data = data;
        return out;
    }
    QJsonArray rows = data.toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            out.rows.append(RawColumns());
            continue;
        }
        QJsonObject row = rows.at(i).toObject();
        out.rows.append(takeRawColumns(row, columns));
        // toObject() gave a separate copy, so the row with its nulls has to be put back into the
        // array.
        rows.replace(i, row);
    }
    out.data = rows;
    return out;
}

} // namespace

// A blank body gives null and no rows. Only the reader's own error leads to the second parse; an
// error from parseJsonNow on either path goes to the caller.
BodyWithRawColumns parseWithRawColumnsNow(const QByteArray &body, const QStringList &columns) {
    if (body.trimmed().isEmpty()) {
        return {QJsonValue(QJsonValue::Null), {}};
    }
    QList<QByteArray> names;
    for (const QString &column : columns) {
        names.append(column.toUtf8());
    }
    try {
        return cutRawColumns(body, names);
    } catch (const jsonread::JsonReadError &) {
        return parsedWithRawColumns(body, columns);
    }
}

// A body of exactly 262144 bytes is still parsed at once. Above that the worker works on its own
// copies of body and columns, and a failure is thrown again here as std::runtime_error.
QCoro::Task<BodyWithRawColumns> parseWithRawColumns(QByteArray body, QStringList columns) {
    if (body.size() <= largeBodyThreshold) {
        co_return parseWithRawColumnsNow(body, columns);
    }
    // Exceptions do not cross QtConcurrent as themselves, so the worker hands back its error text.
    QFuture<std::pair<BodyWithRawColumns, QString>> future = QtConcurrent::run([body, columns] {
        try {
            return std::pair<BodyWithRawColumns, QString>(parseWithRawColumnsNow(body, columns), QString());
        } catch (const std::exception &e) {
            return std::pair<BodyWithRawColumns, QString>(BodyWithRawColumns(), QString::fromUtf8(e.what()));
        }
    });
    std::pair<BodyWithRawColumns, QString> result = co_await future;
    if (!result.second.isEmpty()) {
        throw std::runtime_error(result.second.toStdString());
    }
    // The explicit move is needed because a member of a local is not moved from by itself.
    co_return std::move(result.first);
}

} // namespace pellorin::backend
