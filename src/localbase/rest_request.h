#pragma once
// What a REST request asks for, read from its query, Prefer and Range headers: the select list,
// conditions, order and paging per embedded level, and how the answer should look. Nothing here
// knows the schema; names are checked when the request is planned.

#include "http_server.h"
#include "rest_parse.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

namespace localbase::rest {

struct Prefer {
    QString returnMode = QStringLiteral("minimal");
    bool returnGiven = false;
    bool countExact = false;
    bool missingDefault = false;
    QString resolution;
    bool strict = false;    // handling=strict: a preference this server cannot honour is refused
    bool rollBack = false;  // tx=rollback: the request's writes are undone once answered
    QStringList unhonoured; // preferences unknown here, or known and not honoured, as sent
};

// Throws a RestError for `handling=strict` beside a preference this server does not honour.
Prefer parsePrefer(const QByteArray &header);

// Everything the request says about one level of the result: the root or an embedded relation.
struct Level {
    QList<Filter> filters;
    QList<LogicNode> logic;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    bool constrained() const { return !filters.isEmpty() || !logic.isEmpty() || !order.isEmpty() || limit || offset; }
};

// The rows a Range header asks for: "items=10-19" is offset 10, limit 10.
struct RowWindow {
    qint64 offset = 0;
    std::optional<qint64> limit;
};

// Reads a Range header: none when it is absent, 416 when it ends before it starts and 400 when it
// is not a row range of counts within their bound.
std::optional<RowWindow> parseRangeHeader(const QByteArray &header);

struct ApiRequest {
    QList<SelectItem> select;
    QHash<QString, Level> levels;             // "" is the root, "a.b" an embedded path
    QList<QPair<QString, QString>> arguments; // function arguments given in the query (GET rpc)
    std::optional<QStringList> columns;       // columns=, which body keys an insert or update takes
    QStringList onConflict;
    Prefer prefer;
    bool singleObject = false; // Accept: application/vnd.pgrst.object+json
    // The root level is always present.
    const Level &root() const { return *levels.constFind(QString()); }
};

// A query with the values of plain comparisons on root columns (`id=eq.5`, `n=not.lt.3`) taken
// out: requests that differ only in those values are planned and rendered alike, the values bound
// where the first of them put its own.
struct QueryTemplate {
    QByteArray text;          // the query with a mark in place of each value taken out
    QList<QByteArray> values; // those values as sent, percent-encoded
};
// A query the template cannot stand for whole (it holds a mark of its own) keeps all its values.
QueryTemplate queryTemplate(const QByteArray &query);
// The same written at the end of `out`, the values left where they are in `query`.
void appendQueryTemplate(QByteArray &out, QByteArrayView query, QVarLengthArray<QByteArrayView, 8> &values);
// The template's query with `values` (percent-encoded) in place of its marks, in order.
QByteArray fillQueryTemplate(const QByteArray &text, const QList<QByteArray> &values);
// A query value as the request parser reads it (decoded, then as text).
QByteArray decodedQueryValue(const QByteArray &raw);

// Splits a request into select, conditions, order and paging per level; the Range header narrows
// the root. Keys named in `argumentNames` are function arguments, not filters.
ApiRequest parseApiRequest(const HttpRequest &req, const QSet<QString> &argumentNames = {});

} // namespace localbase::rest
