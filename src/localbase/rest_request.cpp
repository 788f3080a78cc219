/*
 * Files each key of a query string under the level of the result it speaks about, then lays the
 * Range, Prefer and Accept headers over that. parseApiRequest drives this: splitKey finds the
 * level, and the value goes to the parser for its kind of key. Input refused here is thrown as a
 * RestError, so a caller gets a whole ApiRequest or none. The template functions work on the query
 * before it is decoded: appendQueryTemplate takes values out and fillQueryTemplate puts them back,
 * and both rely on the same mark byte.
 */
#include "rest_request.h"

#include <algorithm>

#include "counts.h"
#include "gateway.h"

#include <QRegularExpression>

namespace localbase::rest {

// Tokens are compared whole and case-sensitively. A later return= or resolution= replaces an
// earlier one, while the flags are only ever set, so repeating them changes nothing.
Prefer parsePrefer(const QByteArray &header) {
    Prefer p;
    for (const QByteArray &raw : header.split(',')) {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty()) {
            continue;
        }
        if (t == "return=minimal" || t == "return=representation" || t == "return=headers-only") {
            // Seven is the length of "return=", so "return=minimal" leaves "minimal".
            p.returnMode = QString::fromUtf8(t.mid(7));
            p.returnGiven = true;
        } else if (t == "count=exact" || t == "count=planned" || t == "count=estimated") {
            p.countExact = true;
        } else if (t == "missing=default") {
            p.missingDefault = true;
        } else if (t == "missing=null" || t == "tx=commit" || t == "handling=lenient") {
            // What happens anyway.
        } else if (t == "resolution=merge-duplicates" || t == "resolution=ignore-duplicates") {
            p.resolution = QString::fromUtf8(t.mid(11));
        } else if (t == "handling=strict") {
            p.strict = true;
        } else if (t == "tx=rollback") {
            p.rollBack = true;
        } else {
            // Time zones, affected-row limits and anything unknown are not honoured here.
            p.unhonoured.append(QString::fromUtf8(t.left(64)));
        }
    }
    // The check waits for the end of the list because handling=strict may come after the
    // preference it forbids. At most 16 names are quoted, each already cut to 64 bytes, which
    // bounds the error text.
    if (p.strict && !p.unhonoured.isEmpty()) {
        throw RestError(errorResponse(400, "PGRST122", "Invalid preferences given with handling=strict",
                                      "Invalid preferences: " + p.unhonoured.mid(0, 16).join(", ")));
    }
    return p;
}

std::optional<RowWindow> parseRangeHeader(const QByteArray &header) {
    if (header.isEmpty()) {
        return std::nullopt;
    }
    // The return type is there so that callers can write "return refuse()"; the body always
    // throws.
    auto refuse = [&]() -> std::optional<RowWindow> {
        throw RestError(
            errorResponse(400, "PGRST100", "\"failed to parse Range header\"",
                          QStringLiteral("a row range is FIRST-[LAST], each a number of at most %1").arg(maxRowCount)));
    };
    static const QRegularExpression re(QStringLiteral("^(?:items=)?\\s*(\\d+)-(\\d*)$"));
    const auto m = re.match(QString::fromUtf8(header).trimmed());
    if (!m.hasMatch()) {
        return refuse();
    }
    const auto from = countFromText(m.capturedView(1), maxRowCount);
    if (!from) {
        return refuse();
    }
    RowWindow w;
    w.offset = *from;
    if (m.capturedLength(2) > 0) {
        // The end is checked against the bound before it is compared, so an oversized end is a
        // 400, and 416 is left for a well-formed range that runs backwards, such as 9-5.
        const auto to = countFromText(m.capturedView(2), maxRowCount);
        if (!to) {
            return refuse();
        }
        if (*to < w.offset) {
            throw RestError(errorResponse(416, "PGRST103", "Requested range not satisfiable"));
        }
        // Both ends are inclusive: 5-9 gives 9 - 5 + 1 = 5 rows and 0-0 gives one. An open range
        // such as 5- leaves the limit unset.
        w.limit = *to - w.offset + 1;
    }
    return w;
}

namespace {

const QStringList &reservedWords() {
    static const QStringList words = {"order", "limit", "offset", "or", "and", "not.or", "not.and"};
    return words;
}

// A key is [path.]name where name is a reserved word or a column (with a JSON path).
QPair<QString, QString> splitKey(const QString &key) {
    if (reservedWords().contains(key)) {
        return {QString(), key};
    }
    for (const QString &word : reservedWords()) {
        if (key.endsWith("." + word)) {
            return {key.left(key.size() - word.size() - 1), word};
        }
    }
    // Only dots before the JSON path separate levels, since a JSON key may hold dots itself. For
    // "a.b.data->>x.y" the head is "a.b.data", so the path is "a.b" and the name "data->>x.y".
    const auto arrow = key.indexOf("->");
    const QString head = arrow < 0 ? key : key.left(arrow);
    const auto dot = head.lastIndexOf('.');
    if (dot >= 0) {
        return {key.left(dot), key.mid(dot + 1)};
    }
    return {QString(), key};
}

QStringList commaList(const QString &value) {
    QStringList out;
    for (const QString &c : value.split(',')) {
        // Empty pieces are dropped, so "a, b,," gives a and b, and an empty value gives an empty
        // list.
        const QString name = c.trimmed().remove('"');
        if (!name.isEmpty()) {
            out.append(name);
        }
    }
    return out;
}

} // namespace

namespace {
// A raw control byte stands for a value taken out. The percent-encoded form %01 is three ordinary
// characters and does not clash with it.
const char templateMark = '\x01';

// A key that names a root column and nothing else (no embedded level, JSON path or reserved word).
bool plainColumnKey(QByteArrayView key) {
    // The values of these keys shape the plan or are not filters, so they have to stay in the
    // template text. Dotted forms such as not.or need no entry, because the character test below
    // refuses a dot.
    static const QList<QByteArrayView> reserved{"select", "apikey", "columns", "on_conflict", "order",
                                                "limit",  "offset", "or",      "and"};
    if (key.isEmpty() || reserved.contains(key)) {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The length of a comparison's operator with its dot ("eq.", "not.gte."), when the value after it
// is bound as it is; 0 for any other filter.
qsizetype plainComparison(QByteArrayView value) {
    // The trailing dot is part of each entry, so "gt." cannot match the start of "gte.5". For
    // "not.gte.5" the result is 4 + 4 = 8, and "in.(1,2)" gives 0, which keeps the whole list in
    // the template.
    static const QList<QByteArrayView> ops{"eq.", "neq.", "gt.", "gte.", "lt.", "lte."};
    const qsizetype negation = value.startsWith("not.") ? 4 : 0;
    for (const QByteArrayView op : ops) {
        if (value.sliced(negation).startsWith(op)) {
            return negation + op.size();
        }
    }
    return 0;
}
} // namespace

void appendQueryTemplate(QByteArray &out, QByteArrayView query, QVarLengthArray<QByteArrayView, 8> &values) {
    // With a mark already in the query, filling could not tell it from one placed here. No value
    // is taken out then, and filling with no values gives the query back unchanged.
    if (query.contains(templateMark)) {
        out.append(query);
        return;
    }
    qsizetype start = 0;
    // The test is <= so that an empty part after a final '&' is still visited and the '&' is kept.
    while (start <= query.size()) {
        qsizetype end = query.indexOf('&', start);
        if (end < 0) {
            end = query.size();
        }
        const QByteArrayView part = query.sliced(start, end - start);
        const qsizetype eq = part.indexOf('=');
        const qsizetype op = eq > 0 && plainColumnKey(part.first(eq)) ? plainComparison(part.sliced(eq + 1)) : 0;
        // Testing start rather than out lets the template follow text the caller has already put
        // in the buffer.
        if (start > 0) {
            out.append('&');
        }
        if (op > 0) {
            // For "id=eq.5" eq is 2 and op is 3, so the first 6 bytes, "id=eq.", stay and "5"
            // becomes a value. An empty value is still recorded, which keeps marks and values
            // paired.
            out.append(part.first(eq + 1 + op)).append(templateMark);
            values.append(part.sliced(eq + 1 + op));
        } else {
            out.append(part);
        }
        start = end + 1;
    }
}

QueryTemplate queryTemplate(const QByteArray &query) {
    QueryTemplate t;
    t.text.reserve(query.size());
    QVarLengthArray<QByteArrayView, 8> values;
    appendQueryTemplate(t.text, query, values);
    // The views point into the query, so they are copied here for the result to outlive it.
    for (const QByteArrayView value : values) {
        t.values.append(value.toByteArray());
    }
    return t;
}

QByteArray fillQueryTemplate(const QByteArray &text, const QList<QByteArray> &values) {
    QByteArray out;
    out.reserve(text.size() + 16 * values.size());
    qsizetype next = 0;
    for (const char c : text) {
        // Only the template is scanned, never a value just inserted. Marks beyond the last value
        // are copied as they are, and surplus values are ignored.
        if (c == templateMark && next < values.size()) {
            out += values[next++];
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray decodedQueryValue(const QByteArray &raw) {
    // Most values (keys, numbers, plain words) are sent as they are read: valid UTF-8 with nothing
    // encoded, which reading would give back unchanged (an empty one is left to the reading, which
    // tells an empty value from none).
    if (!raw.isEmpty() && !raw.contains('%') && !raw.contains('+') && raw.isValidUtf8()) {
        return raw;
    }
    QByteArray v = raw;
    // Plus signs go first, so that an encoded one survives: "a+b%2Bc" becomes "a b+c".
    v.replace('+', ' ');
    return QString::fromUtf8(percentDecode(v)).toUtf8();
}

ApiRequest parseApiRequest(const HttpRequest &req, const QSet<QString> &argumentNames) {
    ApiRequest r;
    // root() dereferences this entry without a check, so it has to exist even for an empty query.
    r.levels.insert(QString(), Level{});
    bool haveSelect = false;
    for (const auto &[key, value] : parseQuery(req.query)) {
        if (key == "select") {
            r.select = parseSelect(value);
            haveSelect = true;
            continue;
        }
        // This comes before the other special keys, so a function parameter called limit or
        // columns receives its value. One called select does not, as that key is taken above.
        if (argumentNames.contains(key)) {
            r.arguments.append({key, value});
            continue;
        }
        if (key == "apikey") {
            continue;
        }
        if (key == "columns") {
            // Repeated keys add up. The list counts as given even when it is empty, which differs
            // from no columns key at all.
            r.columns = r.columns.value_or(QStringList()) + commaList(value);
            continue;
        }
        if (key == "on_conflict") {
            r.onConflict += commaList(value);
            continue;
        }
        const auto [path, name] = splitKey(key);
        // Naming a level creates it. Within a level, filters and logic accumulate, while a
        // repeated order, limit or offset replaces the earlier one.
        Level &lvl = r.levels[path];
        if (name == "order") {
            lvl.order = parseOrder(value);
        } else if (name == "limit" || name == "offset") {
            const auto n = countFromText(value, maxRowCount);
            if (!n) {
                throw RestError(errorResponse(
                    400, "PGRST100", QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(name, value.left(64)),
                    QStringLiteral("a number of rows from 0 to %1").arg(maxRowCount)));
            }
            (name == "limit" ? lvl.limit : lvl.offset) = *n;
        } else if (name == "or" || name == "and" || name == "not.or" || name == "not.and") {
            lvl.logic.append(parseLogic(name, value));
        } else {
            lvl.filters.append(parseFilter(name, value));
        }
    }
    if (!haveSelect) {
        r.select = {SelectItem{}};
    }
    // A Range header pages reads and function results; it never narrows a write.
    const bool reads = req.method == "GET" || req.method == "HEAD" || req.path.contains("/rpc/");
    // For other writes the header is not even parsed, so a malformed one raises no error there.
    if (const auto window = reads ? parseRangeHeader(req.header("range")) : std::nullopt) {
        Level &root = r.levels[QString()];
        // Both parts are bounded, so their sum cannot wrap; it must stay within the bound itself.
        root.offset = root.offset.value_or(0) + window->offset;
        if (*root.offset > maxRowCount) {
            throw RestError(errorResponse(400, "PGRST100", "\"failed to parse Range header\"",
                                          QStringLiteral("offset and range skip more than %1 rows").arg(maxRowCount)));
        }
        if (window->limit) {
            // The window counts from the query's own offset, and the smaller limit wins:
            // offset=20&limit=3 with Range 5-9 gives offset 25 and limit 3.
            root.limit = root.limit ? std::min(*root.limit, *window->limit) : *window->limit;
        }
    }
    r.prefer = parsePrefer(req.header("prefer"));
    r.singleObject = req.header("accept").contains("application/vnd.pgrst.object+json");
    return r;
}

} // namespace localbase::rest
