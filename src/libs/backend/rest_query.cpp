/*
 * Collects a PostgREST request step by step and turns it into HTTP when a result is asked for. The
 * chained methods write into shared state: an ordered parameter list, the method, the body and
 * some flags. request() reads that state without changing it, so a query can be run again, and
 * execute, rows, single and maybeSingle pass the finished request to coroutines that do not need
 * the builder. Those share runRest, which throws a PostgrestError for a failed reply, and differ
 * in how they reduce the answer. Filters are appended and add up, while settings such as select or
 * limit replace their earlier value.
 */
#include "backend/rest_query.h"

#include "backend/client_core.h"

#include <QJsonDocument>

#include <cmath>

namespace pellorin::backend {

namespace {

QString countName(Count count) {
    switch (count) {
    case Count::Exact: return "exact";
    case Count::Planned: return "planned";
    case Count::Estimated: return "estimated";
    case Count::None: break;
    }
    return {};
}

// Only objects and arrays keep their content: any other value goes through toArray and comes out
// as [].
QString compactJson(const QJsonValue &value) {
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// "0-24/3573", "*/3573" -> 3573; "0-24/*" -> none.
std::optional<qint64> countFromContentRange(const QByteArray &header) {
    // "*" is no number, so the conversion fails and the count is absent rather than 0. A header
    // without a slash, such as an empty one, ends the same way.
    const qsizetype slash = header.lastIndexOf('/');
    if (slash < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 total = header.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

// Carries the code and status PostgREST itself uses for this case, so callers handle it alike
// whether the service or this code noticed the number of rows.
PostgrestError tooManyOrNone(qsizetype rows) {
    return PostgrestError("PGRST116", "JSON object requested, multiple (or no) rows returned",
                          "The result contains " + QString::number(rows) + " rows", QString(), 406);
}

// Runs a prepared call; everything it needs is held by value so the builder may be gone.
QCoro::Task<RestResponse> runRest(std::shared_ptr<detail::ClientCore> core, HttpRequest request,
                                  QStringList rawColumns = QStringList()) {
    HttpResponse reply = co_await core->send(std::move(request));
    if (!reply.ok()) {
        throw postgrestErrorFromReply(reply.status, reply.body);
    }
    RestResponse response;
    response.status = reply.status;
    response.count = countFromContentRange(reply.header("Content-Range"));
    // Without raw columns the ordinary parser is enough and rawRows stays empty.
    if (rawColumns.isEmpty()) {
        QJsonValue data = co_await parseJsonBody(std::move(reply.body));
        response.data = data;
        co_return response;
    }
    BodyWithRawColumns body = co_await parseWithRawColumns(std::move(reply.body), rawColumns);
    response.data = body.data;
    response.rawRows = std::move(body.rows);
    co_return response;
}

// An answer that is no array, such as a single object from a procedure, gives an empty list.
QCoro::Task<QJsonArray> runRows(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    RestResponse response = co_await runRest(std::move(core), std::move(request));
    co_return response.data.toArray();
}

// The request asks for the object form, in which the service itself refuses any number of rows but
// one. The array branch applies the same rule to a list: three rows throw with the number 3, and
// an answer that is neither list nor object throws with 0.
QCoro::Task<QJsonObject> runSingle(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    RestResponse response = co_await runRest(std::move(core), std::move(request));
    if (response.data.isArray()) { // a service that ignored the object request
        const QJsonArray rows = response.data.toArray();
        if (rows.size() != 1) {
            throw tooManyOrNone(rows.size());
        }
        co_return rows.first().toObject();
    }
    if (!response.data.isObject()) {
        throw tooManyOrNone(0);
    }
    co_return response.data.toObject();
}

// Works on the list form, because the object form would turn zero rows into an error. No row gives
// nullopt, one gives that row, two or more throw.
QCoro::Task<std::optional<QJsonObject>> runMaybeSingle(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    RestResponse response = co_await runRest(std::move(core), std::move(request));
    if (response.data.isObject()) {
        co_return response.data.toObject();
    }
    const QJsonArray rows = response.data.toArray();
    if (rows.size() > 1) {
        throw tooManyOrNone(rows.size());
    }
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return rows.first().toObject();
}

} // namespace

// The message is taken from "message", then "msg" or "error", and finally from the status, so the
// error has a text even for an empty body. A body that is no JSON object, such as plain text from
// a proxy, becomes the message itself. Numeric codes are turned into text, and structured details
// are kept as compact JSON.
PostgrestError postgrestErrorFromReply(int status, const QByteArray &body) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue codeValue = object.value("code");
        const QString code = codeValue.isString()   ? codeValue.toString()
                             : codeValue.isDouble() ? QString::number(codeValue.toInteger())
                                                    : QString();
        QString message = object.value("message").toString();
        if (message.isEmpty()) {
            message = object.value("msg").toString(object.value("error").toString());
        }
        if (message.isEmpty()) {
            message = "The request failed (HTTP " + QString::number(status) + ").";
        }
        const QJsonValue details = object.value("details");
        const QJsonValue hint = object.value("hint");
        return PostgrestError(code, message,
                              details.isString()                          ? details.toString()
                              : details.isNull() || details.isUndefined() ? QString()
                                                                          : compactJson(details),
                              hint.isString() ? hint.toString() : QString(), status);
    }
    const QString text = QString::fromUtf8(body).trimmed();
    return PostgrestError(QString(),
                          text.isEmpty() ? "The request failed (HTTP " + QString::number(status) + ")." : text,
                          QString(), QString(), status);
}

RestQuery::RestQuery(std::shared_ptr<detail::ClientCore> core, QString relation)
    : m_core(std::move(core)), m_relation(std::move(relation)) { }

// Text of one value as a filter holds it, before any quoting for lists. Null and undefined both
// give null, an array the brace form and an object JSON.
QString RestQuery::formatValue(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? "true" : "false";
    case QJsonValue::Null:
    case QJsonValue::Undefined: return "null";
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are written as integers, since the 'g' format may use an exponent:
        // 100000000 could come out as 1e+08. The bound lies just below 2^53 = 9007199254740992, up
        // to which a double holds every integer exactly, and it keeps the cast within qint64.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: return arrayLiteral(value.toArray());
    case QJsonValue::Object: return compactJson(value);
    }
    return {};
}

// For lists whose items are divided by commas, such as in.(...) and the columns parameter. An
// empty item is quoted so that it remains an item.
QString RestQuery::quoteListItem(const QString &item) {
    bool needsQuotes = item.isEmpty();
    for (const QChar c : item) {
        if (c == ',' || c == '(' || c == ')' || c == '"' || c == '\\' || c.isSpace()) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        return item;
    }
    QString escaped = item;
    // Backslashes go first; in the other order, the backslash put before a quote would be doubled
    // as well. The item a"b\c becomes "a\"b\\c".
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped + '"';
}

// Writes a Postgres array literal. A JSON null becomes a bare NULL, while the text "null" is
// quoted, or the database would read it as a null too. Nested arrays come back from formatValue as
// finished literals and stay unquoted, because their braces are structure: [[1,2],[3]] gives
// {{1,2},{3}}. An object's JSON is quoted as text.
QString RestQuery::arrayLiteral(const QJsonArray &items) {
    QStringList parts;
    for (const QJsonValue &item : items) {
        if (item.isNull() || item.isUndefined()) {
            parts << "NULL";
            continue;
        }
        const QString text = formatValue(item);
        bool needsQuotes = text.isEmpty() || text.compare("null", Qt::CaseInsensitive) == 0;
        if (!item.isArray()) {
            for (const QChar c : text) {
                if (c == ',' || c == '{' || c == '}' || c == '"' || c == '\\' || c.isSpace()) {
                    needsQuotes = true;
                    break;
                }
            }
        }
        if (needsQuotes && !item.isArray()) {
            QString escaped = text;
            escaped.replace('\\', "\\\\").replace('"', "\\\"");
            parts << '"' + escaped + '"';
        } else {
            parts << text;
        }
    }
    return '{' + parts.join(',') + '}';
}

QByteArray RestQuery::encodeQuery(const QList<QPair<QString, QString>> &params) {
    // Sub-delimiters that the protocol's own syntax uses stay readable; everything else that is not
    // unreserved is percent-encoded, so "&", "=", "+", "#" and "%" inside values keep their meaning.
    static const QByteArray keep = ",.:()*";
    QByteArray out;
    // The order is kept and a repeated key gets a pair for each entry, which lets two filters on
    // one column both reach the service.
    for (const auto &[key, value] : params) {
        if (!out.isEmpty()) {
            out.append('&');
        }
        out.append(QUrl::toPercentEncoding(key, keep)).append('=').append(QUrl::toPercentEncoding(value, keep));
    }
    return out;
}

// For parameters that may occur once. Filters go through addFilter instead, as replacing would
// lose the earlier condition on the same column.
void RestQuery::setParam(const QString &key, const QString &value) {
    for (auto &param : m_params) {
        if (param.first == key) {
            param.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

// A missing key gives an empty string, which the callers take as not set.
QString RestQuery::param(const QString &key) const {
    for (const auto &param : m_params) {
        if (param.first == key) {
            return param.second;
        }
    }
    return {};
}

// Whitespace outside double quotes is dropped, so the list may be spread over several lines, while
// a quoted name keeps its blanks: id, "full name" becomes id,"full name".
RestQuery &RestQuery::select(const QString &columns) {
    QString cleaned;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c.isSpace() && !quoted) {
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        }
        cleaned.append(c);
    }
    setParam("select", cleaned.isEmpty() ? "*" : cleaned);
    // On a write, naming columns means that the written rows are wanted back. insert, update and
    // remove look for an earlier select, so the two calls work in either order.
    if (m_method != "GET" && m_method != "HEAD") {
        m_returnRepresentation = true;
    }
    return *this;
}

RestQuery &RestQuery::insert(const QJsonValue &rows) {
    m_method = "POST";
    m_body = rows;
    if (rows.isArray()) {
        // Rows with differing keys: name the union of columns so that each row's missing ones
        // take their default instead of the request being refused.
        QStringList columns;
        for (const auto list = rows.toArray(); const QJsonValue &row : list) {
            for (const QString &key : row.toObject().keys()) {
                if (!columns.contains(key)) {
                    columns << key;
                }
            }
        }
        // An empty array, or rows without keys, name no columns; the parameter is then left out.
        if (!columns.isEmpty()) {
            QStringList quotedColumns;
            for (const QString &column : columns) {
                quotedColumns << quoteListItem(column);
            }
            setParam("columns", quotedColumns.join(','));
            // Without this preference the service would put null, not the default, into a named
            // column that a row lacks.
            m_missingDefault = true;
        }
    }
    if (!param("select").isEmpty()) {
        m_returnRepresentation = true;
    }
    return *this;
}

// An insert whose m_resolution makes request() ask for duplicates to be merged or skipped. With no
// onConflict the service goes by the primary key. Blanks are removed from the list, so "org_id,
// name" is sent as org_id,name.
RestQuery &RestQuery::upsert(const QJsonValue &rows, const UpsertOptions &options) {
    insert(rows);
    m_resolution = options.ignoreDuplicates ? "ignore-duplicates" : "merge-duplicates";
    if (!options.onConflict.isEmpty()) {
        QString cleaned = options.onConflict;
        cleaned.remove(' ');
        setParam("on_conflict", cleaned);
    }
    return *this;
}

RestQuery &RestQuery::update(const QJsonObject &values) {
    m_method = "PATCH";
    m_body = values;
    if (!param("select").isEmpty()) {
        m_returnRepresentation = true;
    }
    return *this;
}

RestQuery &RestQuery::remove() {
    m_method = "DELETE";
    if (!param("select").isEmpty()) {
        m_returnRepresentation = true;
    }
    return *this;
}

// Starts as a POST with the arguments as body; after head(), request() sends HEAD and moves them
// into the query.
RestQuery &RestQuery::procedureCall(const QJsonObject &params) {
    m_method = "POST";
    m_body = params;
    return *this;
}

// The text is neither parsed nor checked here and goes into the body as it is, so it has to be one
// complete JSON value. A repeated name replaces the earlier text, and a raw argument also takes
// precedence over one of the same name given to procedureCall.
RestQuery &RestQuery::rawArgument(const QString &name, QByteArray jsonText) {
    for (auto &argument : m_rawArguments) {
        if (argument.first == name) {
            argument.second = std::move(jsonText);
            return *this;
        }
    }
    m_rawArguments.append({name, std::move(jsonText)});
    return *this;
}

// Appends even when the column already has a filter, so gte 5 and lt 9 both stay and the service
// combines them with AND. The value must already suit its operator; percent-encoding follows in
// encodeQuery.
RestQuery &RestQuery::addFilter(const QString &column, const QString &op, const QString &encodedValue) {
    m_params.append({column, op + '.' + encodedValue});
    return *this;
}

// A list for "in" is put in parentheses with its items quoted as needed: ["a","b,c"] gives
// (a,"b,c"). With other operators the same array becomes the brace form {a,"b,c"}.
QString RestQuery::encodeOperand(const QString &op, const QJsonValue &value) const {
    if (op == "in" && value.isArray()) {
        QStringList items;
        for (const auto list = value.toArray(); const QJsonValue &item : list) {
            items << (item.isNull() ? QString("null") : quoteListItem(formatValue(item)));
        }
        return '(' + items.join(',') + ')';
    }
    return formatValue(value);
}

RestQuery &RestQuery::eq(const QString &column, const QJsonValue &value) {
    return addFilter(column, "eq", encodeOperand("eq", value));
}
RestQuery &RestQuery::neq(const QString &column, const QJsonValue &value) {
    return addFilter(column, "neq", encodeOperand("neq", value));
}
RestQuery &RestQuery::gt(const QString &column, const QJsonValue &value) {
    return addFilter(column, "gt", encodeOperand("gt", value));
}
RestQuery &RestQuery::gte(const QString &column, const QJsonValue &value) {
    return addFilter(column, "gte", encodeOperand("gte", value));
}
RestQuery &RestQuery::lt(const QString &column, const QJsonValue &value) {
    return addFilter(column, "lt", encodeOperand("lt", value));
}
RestQuery &RestQuery::lte(const QString &column, const QJsonValue &value) {
    return addFilter(column, "lte", encodeOperand("lte", value));
}
// The pattern is passed on unchanged. PostgREST takes * as a wildcard as well as %, and
// encodeQuery leaves * readable.
RestQuery &RestQuery::like(const QString &column, const QString &pattern) { return addFilter(column, "like", pattern); }
RestQuery &RestQuery::ilike(const QString &column, const QString &pattern) {
    return addFilter(column, "ilike", pattern);
}
// The way to test for null: it sends is.null, whereas eq with a null sends eq.null, which is an
// ordinary comparison.
RestQuery &RestQuery::is(const QString &column, const QJsonValue &value) {
    return addFilter(column, "is", formatValue(value));
}
RestQuery &RestQuery::in(const QString &column, const QJsonArray &values) {
    return addFilter(column, "in", encodeOperand("in", values));
}
RestQuery &RestQuery::in(const QString &column, const QStringList &values) {
    return in(column, QJsonArray::fromStringList(values));
}
// An array is sent in the brace form and an object as JSON text, so the call serves array columns
// as well as jsonb objects.
RestQuery &RestQuery::contains(const QString &column, const QJsonValue &value) {
    return addFilter(column, "cs", encodeOperand("cs", value));
}
RestQuery &RestQuery::containedBy(const QString &column, const QJsonValue &value) {
    return addFilter(column, "cd", encodeOperand("cd", value));
}
RestQuery &RestQuery::overlaps(const QString &column, const QJsonValue &value) {
    return addFilter(column, "ov", encodeOperand("ov", value));
}
RestQuery &RestQuery::not_(const QString &column, const QString &op, const QJsonValue &value) {
    // The operand is encoded for the bare op, not for the prefixed name, so a list still gets its
    // parentheses, as in not.in.(1,2).
    return addFilter(column, "not." + op, encodeOperand(op, value));
}
// Takes conditions in the protocol's own syntax, such as status.eq.open,owner.is.null, and merely
// adds the parentheses; values inside must already be quoted by the caller. Two calls give two
// groups, and both have to hold.
RestQuery &RestQuery::or_(const QString &filters, const QString &referencedTable) {
    m_params.append({referencedTable.isEmpty() ? QString("or") : referencedTable + ".or", '(' + filters + ')'});
    return *this;
}
RestQuery &RestQuery::filter(const QString &column, const QString &op, const QJsonValue &value) {
    return addFilter(column, op, encodeOperand(op, value));
}
RestQuery &RestQuery::match(const QJsonObject &columnsToValues) {
    for (auto it = columnsToValues.begin(); it != columnsToValues.end(); ++it) {
        eq(it.key(), it.value());
    }
    return *this;
}

// Terms gather in one parameter in the order of the calls, and the first sorts first: ascending by
// a, then descending by b, gives a.asc,b.desc. A referenced table has a parameter of its own. With
// nullsFirst unset, the database decides where nulls go.
RestQuery &RestQuery::order(const QString &column, const OrderOptions &options) {
    const QString key = options.referencedTable.isEmpty() ? QString("order") : options.referencedTable + ".order";
    QString term = column + (options.ascending ? ".asc" : ".desc");
    if (options.nullsFirst.has_value()) {
        term += *options.nullsFirst ? ".nullsfirst" : ".nullslast";
    }
    const QString existing = param(key);
    setParam(key, existing.isEmpty() ? term : existing + ',' + term);
    return *this;
}

RestQuery &RestQuery::limit(int count, const RangeOptions &options) {
    setParam(options.referencedTable.isEmpty() ? QString("limit") : options.referencedTable + ".limit",
             QString::number(count));
    return *this;
}

// Both ends are included, hence the + 1: 0 to 24 gives offset 0 and limit 25. The limit key is the
// one limit() writes, so the later call wins.
RestQuery &RestQuery::range(qint64 from, qint64 to, const RangeOptions &options) {
    const QString prefix = options.referencedTable.isEmpty() ? QString() : options.referencedTable + '.';
    setParam(prefix + "offset", QString::number(from));
    setParam(prefix + "limit", QString::number(to - from + 1));
    return *this;
}

RestQuery &RestQuery::count(Count count) {
    m_count = count;
    return *this;
}

RestQuery &RestQuery::head(bool headOnly) {
    m_head = headOnly;
    return *this;
}

RestQuery &RestQuery::timeout(std::chrono::milliseconds limit) {
    m_timeout = limit;
    return *this;
}

RestQuery &RestQuery::schema(const QString &schemaName) {
    m_schema = schemaName;
    return *this;
}

// m_method is what the builder calls chose and request.method what is sent; they differ when
// head() turns a read or a procedure call into HEAD. On a write to a table head() does not change
// the method.
HttpRequest RestQuery::request(bool singleObject) const {
    HttpRequest request;
    // Head-only asks for the count without rows; a procedure then takes its arguments as parameters.
    request.method = m_head && (m_method == "GET" || m_relation.startsWith("rpc/")) ? QByteArray("HEAD") : m_method;
    QUrl url = m_core->serviceUrl("/rest/v1/" + m_relation);
    // A copy, because the arguments of a procedure called with HEAD are added for this request
    // alone.
    QList<QPair<QString, QString>> params = m_params;
    if (m_relation.startsWith("rpc/") && request.method == "HEAD" && m_body.isObject()) {
        // Arguments that have a raw text are taken out first, so that a name is not sent twice.
        const QJsonObject args = bodyWithoutRawArguments();
        for (auto it = args.begin(); it != args.end(); ++it) {
            params.append({it.key(), formatValue(it.value())});
        }
        for (const auto &[name, text] : m_rawArguments) {
            params.append({name, QString::fromUtf8(text)}); // an object's text, as formatValue writes one
        }
    }
    const QByteArray query = encodeQuery(params);
    if (!query.isEmpty()) {
        // The query is already percent-encoded; strict mode keeps QUrl from trying to correct it.
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    request.url = url;
    request.label = QString::fromLatin1(request.method) + " /rest/v1/" + m_relation;
    request.timeout = m_timeout.value_or(m_core->defaultTimeout());
    request.setHeader("Accept", singleObject ? "application/vnd.pgrst.object+json" : "application/json");

    QStringList prefer;
    if (m_method == "POST" || m_method == "PATCH" || m_method == "DELETE") {
        // The return preference is about the rows a write touched, so it is left out for a
        // procedure, whose result is the answer itself.
        if (!m_relation.startsWith("rpc/")) {
            prefer << (m_returnRepresentation ? "return=representation" : "return=minimal");
        }
    }
    if (!m_resolution.isEmpty()) {
        prefer << "resolution=" + m_resolution;
    }
    if (m_missingDefault) {
        prefer << "missing=default";
    }
    if (m_count != Count::None) {
        prefer << "count=" + countName(m_count);
    }
    if (!prefer.isEmpty()) {
        request.setHeader("Prefer", prefer.join(',').toUtf8());
    }
    if (!m_schema.isEmpty()) {
        request.setHeader(m_method == "GET" || m_method == "HEAD" ? "Accept-Profile" : "Content-Profile",
                          m_schema.toUtf8());
    }
    if (request.method != "HEAD" && !m_body.isUndefined()) {
        request.setHeader("Content-Type", "application/json");
        if (m_body.isObject() && !m_rawArguments.isEmpty()) {
            request.body = bodyWithRawArguments();
        } else {
            // A body that is neither object nor array is sent as null, since compactJson would
            // turn it into [].
            request.body = m_body.isObject() || m_body.isArray() ? compactJson(m_body).toUtf8() : QByteArray("null");
        }
    }
    return request;
}

// Used for the JSON body and for the HEAD query, so a raw text replaces an ordinary argument of
// the same name in both.
QJsonObject RestQuery::bodyWithoutRawArguments() const {
    QJsonObject args = m_body.toObject();
    for (const auto &argument : m_rawArguments) {
        args.remove(argument.first);
    }
    return args;
}

QByteArray RestQuery::bodyWithRawArguments() const {
    // The other arguments as compact text, then each raw one put in before the closing brace.
    QByteArray body = QJsonDocument(bodyWithoutRawArguments()).toJson(QJsonDocument::Compact);
    qsizetype extra = 0;
    for (const auto &argument : m_rawArguments) {
        extra += argument.first.size() * 6 + argument.second.size() + 4;
    }
    body.reserve(body.size() + extra);
    // Takes off the closing brace, which is put back after the last raw argument. If just the
    // opening brace is left, there were no other arguments and the first raw one goes in without a
    // comma: {"a":1} with b = [2] gives {"a":1,"b":[2]}, while {} gives {"b":[2]}.
    body.chop(1);
    bool first = body.size() == 1;
    for (const auto &[name, text] : m_rawArguments) {
        if (!first) {
            body.append(',');
        }
        first = false;
        // The name written by the JSON writer, so it is escaped as every other key: ["name"] less
        // its brackets.
        const QByteArray quoted = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
        body.append(quoted.constData() + 1, quoted.size() - 2);
        body.append(':');
        body.append(text);
    }
    body.append('}');
    return body;
}

// Takes effect in execute(); rows, single and maybeSingle have the whole answer parsed. A later
// call replaces the list.
RestQuery &RestQuery::rawColumns(const QStringList &columns) {
    m_rawColumns = columns;
    return *this;
}

// The request is built within the call, so later changes to the query do not touch one already
// under way.
QCoro::Task<RestResponse> RestQuery::execute() const { return runRest(m_core, request(), m_rawColumns); }

QCoro::Task<QJsonArray> RestQuery::rows() const { return runRows(m_core, request()); }

QCoro::Task<QJsonObject> RestQuery::single() const { return runSingle(m_core, request(true)); }

QCoro::Task<std::optional<QJsonObject>> RestQuery::maybeSingle() const { return runMaybeSingle(m_core, request()); }

} // namespace pellorin::backend
