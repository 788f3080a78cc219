#pragma once
// Turns the row a REST statement answered into the HTTP response the client asked for: the JSON
// array or a single object, status, Content-Range, Location and Preference-Applied.

#include "http_server.h"
#include "pg.h"
#include "rest_plan.h"

#include <QByteArray>

#include <optional>

namespace localbase::rest {

// What every REST statement answers: the rows as JSON array text and how many there are.
struct RowsResult {
    QByteArray rowsJson;
    qint64 rows = 0;
    std::optional<qint64> total; // when the client asked for a count
};

// The rows of a statement that answered them as text, written as a JSON array of objects the way
// the database writes a row as JSON: keys in column order, each value by the type the result names.
RowsResult rowsFromText(const PgResult &res);

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total);
// The client asked for one object: anything but exactly one row is refused (406).
HttpResponse singleObject(int status, const RowsResult &result);

// What a read's answer depends on besides its rows.
struct ReadShape {
    qint64 offset = 0;
    bool countTotal = false;
    bool singleObject = false;
};

HttpResponse readResponse(const ReadShape &shape, const RowsResult &result);
// Throws for a single-object request that did not write exactly one row, so the write is undone.
HttpResponse mutationResponse(const ApiRequest &req, const MutatePlan &plan, const RowsResult &result);
HttpResponse callResponse(const ApiRequest &req, const CallPlan &plan, const RowsResult &result);

} // namespace localbase::rest
