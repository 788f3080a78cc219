#pragma once

#include "backend/errors.h"
#include "backend/http.h"
#include "backend/raw_columns.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::backend {

namespace detail {
class ClientCore;
}

enum class Count { None, Exact, Planned, Estimated };

struct OrderOptions {
    bool ascending = true;
    std::optional<bool> nullsFirst = std::nullopt; // unset: the database's default
    QString referencedTable = {};                  // orders the rows of an embedded table instead
};

struct RangeOptions {
    QString referencedTable = {};
};

struct UpsertOptions {
    QString onConflict = {};       // comma-separated columns of a unique constraint
    bool ignoreDuplicates = false; // keep the existing row instead of merging
};

// The answer of a table call: the decoded body (an array of rows, one object for single(), any
// value for a procedure, null when nothing was asked back), the total when a count was asked for,
// and the HTTP status.
struct RestResponse {
    QJsonValue data;
    std::optional<qint64> count;
    int status = 0;
    // With rawColumns(): the JSON text of those columns, one entry per row of `data` (one for an
    // object answer); `data` then holds them as null.
    QList<RawColumns> rawRows;

    QJsonArray rows() const { return data.toArray(); }
};

// One call of the table interface, built step by step:
//
//     auto query = client.from("projects").select("id,name").eq("workspace_id", id)
//                      .order("created_at", {.ascending = false}).timeout(12s);
//     QJsonArray rows = co_await query.rows();
//
// Keep the built query in a named variable and co_await its result. The call copies everything it
// needs, so the query may go out of scope while the call runs.
//
// Filter values are QJsonValue: strings, numbers and booleans are written as text; arrays become
// the list or array literal the operator needs with every reserved character quoted.
class RestQuery {
public:
    RestQuery(std::shared_ptr<detail::ClientCore> core, QString relation);

    // Columns to read, or to return after a write: "id,name,tasks(id,title)". Whitespace outside
    // double quotes is dropped.
    RestQuery &select(const QString &columns = "*");
    RestQuery &insert(const QJsonValue &rows);
    RestQuery &upsert(const QJsonValue &rows, const UpsertOptions &options = {});
    RestQuery &update(const QJsonObject &values);
    RestQuery &remove(); // DELETE of the rows the filters match

    // Filters. A column may name an embedded table's column: eq("tasks.status", "open").
    RestQuery &eq(const QString &column, const QJsonValue &value);
    RestQuery &neq(const QString &column, const QJsonValue &value);
    RestQuery &gt(const QString &column, const QJsonValue &value);
    RestQuery &gte(const QString &column, const QJsonValue &value);
    RestQuery &lt(const QString &column, const QJsonValue &value);
    RestQuery &lte(const QString &column, const QJsonValue &value);
    RestQuery &like(const QString &column, const QString &pattern);
    RestQuery &ilike(const QString &column, const QString &pattern);
    RestQuery &is(const QString &column, const QJsonValue &value); // null, true or false
    RestQuery &in(const QString &column, const QJsonArray &values);
    RestQuery &in(const QString &column, const QStringList &values);
    RestQuery &contains(const QString &column, const QJsonValue &value);    // cs
    RestQuery &containedBy(const QString &column, const QJsonValue &value); // cd
    RestQuery &overlaps(const QString &column, const QJsonValue &value);    // ov
    RestQuery &not_(const QString &column, const QString &op, const QJsonValue &value);
    // Same as not_; `not` itself is a reserved word of C++.
    RestQuery &notFilter(const QString &column, const QString &op, const QJsonValue &value) {
        return not_(column, op, value);
    }
    // Rows matching any of the filters, written as the protocol writes them:
    // "photo_urls.not.eq.{},tags.cs.{site-report}". Use quoteListItem for values with reserved characters.
    RestQuery &or_(const QString &filters, const QString &referencedTable = {});
    RestQuery &orFilter(const QString &filters, const QString &referencedTable = {}) {
        return or_(filters, referencedTable);
    }
    RestQuery &filter(const QString &column, const QString &op, const QJsonValue &value);
    RestQuery &match(const QJsonObject &columnsToValues);

    RestQuery &order(const QString &column, const OrderOptions &options = {});
    RestQuery &limit(int count, const RangeOptions &options = {});
    RestQuery &range(qint64 from, qint64 to, const RangeOptions &options = {});
    RestQuery &count(Count count = Count::Exact);
    RestQuery &head(bool headOnly = true); // the count only, no rows
    RestQuery &timeout(std::chrono::milliseconds limit);
    RestQuery &schema(const QString &schemaName);
    // Columns (or members of a procedure's object answer) handed back as their JSON text, not
    // decoded, in RestResponse::rawRows: for a large stored document its reader reads itself. Only
    // execute() keeps them; every query without this reads as before.
    RestQuery &rawColumns(const QStringList &columns);
    // Turns this into a call of the remote procedure `relation` (built by BackendClient::rpc).
    RestQuery &procedureCall(const QJsonObject &params);
    // A procedure's argument given as the JSON text it is sent as, for a large document the caller
    // has already written: the body is the other arguments with this text put in unchanged, so it is
    // neither parsed nor written again. The text must be one JSON value (it is not checked); an
    // argument of the same name in the parameters is replaced. Every call without it is unchanged.
    RestQuery &rawArgument(const QString &name, QByteArray jsonText);

    QCoro::Task<RestResponse> execute() const;
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row; PostgrestError "PGRST116" when there are none or several.
    QCoro::Task<QJsonObject> single() const;
    // At most one row; none when there is none, PostgrestError "PGRST116" when there are several.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;

    // The request this query sends (without the token), for inspection.
    HttpRequest request(bool singleObject = false) const;
    QUrl url() const { return request().url; }

    // The text of one filter value: strings as they are, whole numbers without exponent, booleans
    // and null as words, arrays as a database array literal, objects as JSON.
    static QString formatValue(const QJsonValue &value);
    // One item of an "in" list or a value inside an "or" filter: quoted and escaped when it holds a
    // character the protocol reserves there (, ( ) " \ or white space) or is empty.
    static QString quoteListItem(const QString &item);
    // A database array literal: {a,b,"c,d"}, items quoted and escaped when needed.
    static QString arrayLiteral(const QJsonArray &items);
    // The percent-encoded query string of the given parameters, in order.
    static QByteArray encodeQuery(const QList<QPair<QString, QString>> &params);

private:
    RestQuery &addFilter(const QString &column, const QString &op, const QString &encodedValue);
    QString encodeOperand(const QString &op, const QJsonValue &value) const;
    void setParam(const QString &key, const QString &value);
    QString param(const QString &key) const;
    QJsonObject bodyWithoutRawArguments() const;
    QByteArray bodyWithRawArguments() const;

    std::shared_ptr<detail::ClientCore> m_core;
    QString m_relation;
    QByteArray m_method = "GET";
    QList<QPair<QString, QString>> m_params;
    QJsonValue m_body = QJsonValue::Undefined;
    bool m_returnRepresentation = false;
    bool m_head = false;
    Count m_count = Count::None;
    QString m_resolution; // merge-duplicates or ignore-duplicates
    bool m_missingDefault = false;
    QString m_schema;
    std::optional<std::chrono::milliseconds> m_timeout;
    QStringList m_rawColumns;
    QList<QPair<QString, QByteArray>> m_rawArguments;
};

// A PostgrestError built from a refusal of the table interface (its JSON body, or its text).
PostgrestError postgrestErrorFromReply(int status, const QByteArray &body);

} // namespace pellorin::backend
