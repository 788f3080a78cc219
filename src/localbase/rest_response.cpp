/*
 * Turns database rows into JSON text and wraps that text in the HTTP answer for a read, a write or
 * a function call. rowsFromText measures the whole array, allocates it once and then fills it, so
 * each size function and its writer must agree byte for byte. The response functions take the
 * finished RowsResult and choose status and headers from its row count and, for reads, its total.
 * Where the client wants one object, singleObject enforces exactly one row and throws a RestError
 * otherwise.
 */
#include "rest_response.h"

#include "gateway.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cstring>

namespace localbase::rest {

namespace {
// The first element of a JSON array that holds exactly one, as PostgreSQL's json_agg writes it.
QByteArray onlyElement(const QByteArray &array) {
    // The outer brackets are cut off without parsing: [{"a":1}] gives {"a":1}. With two elements
    // the result would be two values joined by a comma, which is not JSON, so callers must know
    // that there is just one.
    const QByteArray t = array.trimmed();
    return t.size() >= 2 ? t.mid(1, t.size() - 2).trimmed() : QByteArray("null");
}
// Type ids the database gives its built-in types.
enum : unsigned {
    boolOid = 16,
    int8Oid = 20,
    int2Oid = 21,
    int4Oid = 23,
    jsonOid = 114,
    float4Oid = 700,
    float8Oid = 701,
    numericOid = 1700,
    jsonbOid = 3802,
};

// How many bytes each byte takes in a JSON string, escaped as the database escapes one: quote,
// backslash and the short control escapes take two, other control characters six.
constexpr std::array<unsigned char, 256> escapedWidths = [] {
    std::array<unsigned char, 256> w{};
    for (int c = 0; c < 256; ++c) {
        // Bytes from 0x80 up count as one, so UTF-8 sequences pass through unchanged.
        w[c] = c >= 0x20 ? 1 : 6;
    }
    // This has to follow the loop above, which gave the control characters among these a width of
    // six.
    for (const unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
        w[c] = 2;
    }
    return w;
}();

// Most text needs no escapes: this test runs over whole words at a time.
bool needsEscapes(const char *s, qsizetype n) {
    // Bits are gathered without an early return, which keeps the loop free of branches; leaving at
    // the first hit would prevent the wide test.
    int found = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        found |= int(c < 0x20) | int(c == '"') | int(c == '\\');
    }
    return found != 0;
}

qsizetype jsonStringSize(const char *s, qsizetype n) {
    qsizetype size = n + 2;
    if (!needsEscapes(s, n)) {
        return size;
    }
    for (qsizetype i = 0; i < n; ++i) {
        size += escapedWidths[static_cast<unsigned char>(s[i])] - 1;
    }
    return size;
}

// Writes the JSON string at `out`, which has room for jsonStringSize() bytes; returns its end.
char *writeJsonString(char *out, const char *s, qsizetype n) {
    static const char hex[] = "0123456789abcdef";
    *out++ = '"';
    // The same test as in jsonStringSize picks the plain copy, so here exactly n + 2 bytes are
    // written.
    if (!needsEscapes(s, n)) {
        std::memcpy(out, s, size_t(n));
        out += n;
        *out++ = '"';
        return out;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The width table decides here as well, which ties the bytes written to the size computed.
        // A character given another width there needs a matching case in the switch below.
        if (escapedWidths[c] == 1) {
            *out++ = char(c);
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\f': *out++ = 'f'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    *out++ = '"';
    return out;
}

// NaN and the infinities are not JSON numbers: the database writes them as strings.
bool isJsonNumber(const char *s, qsizetype n) {
    const qsizetype first = n > 0 && s[0] == '-' ? 1 : 0;
    return n > first && s[first] >= '0' && s[first] <= '9' && s[n - 1] >= '0' && s[n - 1] <= '9';
}

enum class JsonKind { String, Number, Boolean, Json };

// Numbers and JSON are copied as the database wrote them, so a long numeric keeps its digits. A
// type id not listed here becomes a quoted string.
JsonKind jsonKind(unsigned type) {
    switch (type) {
    case boolOid: return JsonKind::Boolean;
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case float4Oid:
    case float8Oid:
    case numericOid: return JsonKind::Number;
    case jsonOid:
    case jsonbOid: return JsonKind::Json;
    default: return JsonKind::String;
    }
}

// A value as JSON: its size, then the bytes written at `out` (which has room for that size).
qsizetype jsonValueSize(JsonKind kind, const char *value, qsizetype n) {
    // A null pointer stands for SQL NULL and takes the four bytes of null; an empty string is not
    // null and takes two quotes. The branches must mirror those of writeJsonValue, because the
    // buffer is allocated from this sum.
    if (!value) {
        return 4;
    }
    switch (kind) {
    case JsonKind::Boolean: return value[0] == 't' ? 4 : 5;
    case JsonKind::Json: return n;
    case JsonKind::Number:
        if (isJsonNumber(value, n)) {
            return n;
        }
        // A number that JSON cannot hold falls through to the string case, so NaN takes five bytes
        // with its quotes.
        break;
    case JsonKind::String: break;
    }
    return jsonStringSize(value, n);
}

char *writeJsonValue(char *out, JsonKind kind, const char *value, qsizetype n) {
    // The lambda captures out by reference, so each copy also moves the write position that is
    // returned.
    auto copy = [&out](const char *from, qsizetype size) {
        std::memcpy(out, from, size_t(size));
        out += size;
    };
    if (!value) {
        copy("null", 4);
        return out;
    }
    switch (kind) {
    case JsonKind::Boolean: value[0] == 't' ? copy("true", 4) : copy("false", 5); return out;
    case JsonKind::Json: copy(value, n); return out;
    case JsonKind::Number:
        if (isJsonNumber(value, n)) {
            copy(value, n);
            return out;
        }
        break;
    case JsonKind::String: break;
    }
    return writeJsonString(out, value, n);
}
} // namespace

RowsResult rowsFromText(const PgResult &res) {
    const int rows = res.rows();
    const int columns = res.columns();
    // Each key with its quotes and colon (and the comma before all but the first), written once
    // into one buffer; the names are read in place from the result.
    QVarLengthArray<JsonKind, 32> kinds(columns);
    // The extra entry holds the end of the last key, so keyAt[c + 1] - keyAt[c] is the size of
    // every key. For columns id and name the keys are "id": with 5 bytes and ,"name": with 8,
    // which makes the offsets 0, 5 and 13.
    QVarLengthArray<qsizetype, 33> keyAt(columns + 1);
    qsizetype keyBytes = 0;
    for (int c = 0; c < columns; ++c) {
        const QByteArrayView name = res.columnNameView(c);
        keyAt[c] = keyBytes;
        // The one byte is the colon; later keys need a second for their leading comma.
        keyBytes += jsonStringSize(name.data(), name.size()) + (c > 0 ? 2 : 1);
        kinds[c] = jsonKind(res.columnType(c));
    }
    keyAt[columns] = keyBytes;
    QVarLengthArray<char, 1024> keys(keyBytes);
    for (int c = 0; c < columns; ++c) {
        const QByteArrayView name = res.columnNameView(c);
        char *end = keys.data() + keyAt[c];
        if (c > 0) {
            *end++ = ',';
        }
        end = writeJsonString(end, name.data(), name.size());
        *end = ':';
    }
    // The exact size first, then every byte written once.
    qsizetype size = 2 + qsizetype(rows) * (keyBytes + 2) + (rows > 1 ? rows - 1 : 0);
    // The start value covers brackets, braces, keys and the commas between rows; this loop adds
    // the values. One row with id 5 and name ab has 2 + (13 + 2) = 17 bytes around 1 + 4 bytes of
    // values, 22 in all. No rows leaves 2, the empty array.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            size += jsonValueSize(kinds[c], res.data(r, c), res.length(r, c));
        }
    }
    RowsResult out;
    out.rows = rows;
    // The buffer starts with undefined content, so every byte has to be written below; a size too
    // large would send garbage and one too small would write past the end.
    out.rowsJson = QByteArray(size, Qt::Uninitialized);
    char *p = out.rowsJson.data();
    *p++ = '[';
    for (int r = 0; r < rows; ++r) {
        if (r > 0) {
            *p++ = ',';
        }
        *p++ = '{';
        for (int c = 0; c < columns; ++c) {
            const qsizetype keySize = keyAt[c + 1] - keyAt[c];
            std::memcpy(p, keys.constData() + keyAt[c], size_t(keySize));
            p += keySize;
            p = writeJsonValue(p, kinds[c], res.data(r, c), res.length(r, c));
        }
        *p++ = '}';
    }
    *p++ = ']';
    // A debug build stops here when the sizing and writing passes disagree.
    Q_ASSERT(p == out.rowsJson.constData() + size);
    return out;
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total) {
    // Written into one buffer: every read answers this header.
    QByteArray out;
    out.reserve(64);
    // A signed 64-bit number takes at most 20 characters, so 24 are enough. to_chars writes no
    // terminator, hence the length taken from its end pointer.
    const auto number = [&out](qint64 n) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    };
    if (rows <= 0) {
        out.append('*');
    } else {
        number(offset);
        out.append('-');
        number(offset + rows - 1);
    }
    out.append('/');
    if (total) {
        number(*total);
    } else {
        out.append('*');
    }
    return out;
}

HttpResponse singleObject(int status, const RowsResult &result) {
    // Zero rows are refused as well as several. Past this check the array holds one element, as
    // onlyElement requires.
    if (result.rows != 1) {
        throw RestError(errorResponse(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                                      QStringLiteral("The result contains %1 rows").arg(result.rows)));
    }
    HttpResponse r = HttpResponse::json(status, onlyElement(result.rowsJson));
    r.setHeader(QByteArrayLiteral("Content-Type"),
                QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8"));
    return r;
}

HttpResponse readResponse(const ReadShape &shape, const RowsResult &result) {
    const qint64 offset = shape.offset;
    const auto total = result.total;
    // Skipping past the end is an error only when there are rows to skip: offset 50 of 42 is a
    // 416, while any offset into an empty result answers with an empty array. Without a total the
    // case cannot be detected.
    if (total && offset > 0 && offset >= *total && *total > 0) {
        return errorResponse(
            416, "PGRST103", "Requested range not satisfiable",
            QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(*total));
    }
    HttpResponse out = shape.singleObject ? singleObject(200, result) : HttpResponse::json(200, result.rowsJson);
    // The answer is partial only when a known total exceeds the rows sent. Asking for no rows from
    // offset 0 stays a 200, and so does a single object.
    if (total && result.rows < *total && (offset > 0 || result.rows > 0) && !shape.singleObject) {
        out.status = 206;
    }
    out.setHeader(QByteArrayLiteral("Content-Range"), contentRange(offset, result.rows, total));
    return out;
}

HttpResponse mutationResponse(const ApiRequest &req, const MutatePlan &plan, const RowsResult &result) {
    // Location keys mark the headers-only form. The plan's returning part may be set then too, so
    // it must not be taken for a request for a body.
    const bool headersOnly = !plan.locationKeys.isEmpty();
    const bool representation = plan.returning && !headersOnly;
    // An insert answers 201 with or without a body; an update or delete answers 200 with one and
    // 204 without.
    const int okStatus = plan.kind == MutatePlan::Insert ? 201 : (representation ? 200 : 204);
    HttpResponse out;
    if (headersOnly) {
        out.status = okStatus;
        // One Location can name only one row, so a write of none or several gets no such header.
        if (result.rows == 1) {
            const QJsonObject first = QJsonDocument::fromJson(onlyElement(result.rowsJson)).object();
            QStringList parts;
            for (const QString &k : plan.locationKeys) {
                const QJsonValue v = first.value(k);
                const QString text = v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17);
                // Name and value are encoded apart, so an & inside a value cannot end its filter:
                // the string a&b under key id gives id=eq.a%26b. Several key columns are joined
                // with &, and all of them must then match.
                parts.append(QString::fromLatin1(QUrl::toPercentEncoding(k)) + "=eq." +
                             QString::fromLatin1(QUrl::toPercentEncoding(text)));
            }
            out.setHeader("Location", ("/" + plan.table + "?" + parts.join('&')).toUtf8());
        }
    } else if (representation) {
        out = req.singleObject ? singleObject(okStatus, result) : HttpResponse::json(okStatus, result.rowsJson);
    } else {
        if (req.singleObject && result.rows != 1) {
            // This call is made only for its exception: the row count is not one, so it always
            // throws the 406.
            singleObject(okStatus, result);
        }
        out.status = okStatus;
    }
    // The number after the slash is the count of written rows, not of the table. An answer without
    // a body carries it even when no count was asked for.
    if (req.prefer.countExact || !representation) {
        out.setHeader("Content-Range", "*/" + QByteArray::number(result.rows));
    }
    if (req.prefer.returnGiven) {
        // Only a preference this server knows is named back, in its own words: the client's text
        // never reaches a response header.
        static const QByteArray known[] = {QByteArrayLiteral("minimal"), QByteArrayLiteral("representation"),
                                           QByteArrayLiteral("headers-only")};
        for (const QByteArray &mode : known) {
            if (req.prefer.returnMode == QLatin1StringView(mode)) {
                out.setHeader("Preference-Applied", "return=" + mode);
            }
        }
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
        // A function that gave no row answers null with status 200, not the 406 that singleObject
        // would raise.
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
    // Scalar results are sent as they stand, so rowsJson must already be the final JSON value
    // here.
    return HttpResponse::json(200, result.rowsJson);
}

} // namespace localbase::rest
