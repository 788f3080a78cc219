// REST over tables and functions: each request is parsed, planned against the catalog, rendered
// as one statement and run as the caller; the row it answers becomes the response.

#include "catalog.h"
#include "gateway.h"
#include "rest_plan.h"
#include "rest_request.h"
#include "rest_response.h"
#include "rest_sql.h"

#include <memory>

namespace localbase {

namespace {

using namespace rest;

RowsResult rowsOf(const PgResult &res, bool withTotal) {
    RowsResult r;
    r.rowsJson = res.value(0, 0);
    r.rows = res.value(0, 1).toLongLong();
    if (withTotal) {
        r.total = res.value(0, 2).toLongLong();
    }
    return r;
}

Planner plannerFor(Gateway &gw, const Catalog &cat) {
    return Planner(cat, [&gw](const QString &written) { return gw.typeName(written); });
}

// A read as rendered for one request.
struct RenderedRead {
    Statement statement;
    ReadShape shape;
};

RenderedRead renderRead(Gateway &gw, const Catalog &cat, const HttpRequest &req, const QString &table) {
    const ApiRequest api = parseApiRequest(req);
    const ReadPlan plan = plannerFor(gw, cat).read(table, api);
    return {renderRead(plan, api.prefer.countExact),
            {plan.offset.value_or(0), api.prefer.countExact, api.singleObject}};
}

// A rendered read for every request of one shape: the parameters that carry the request's own
// comparison values, by their place among the values taken out of its query.
struct ReadTemplate {
    RenderedRead read;
    QList<QPair<qsizetype, qsizetype>> fills; // parameter, value
};

// Where the values of a query template end up among the parameters of its statement, learnt by
// rendering it once more with a stand-in for each value. None when a value does not go into one
// parameter of its own unchanged, or the statement itself depends on the values.
std::optional<ReadTemplate> learnTemplate(Gateway &gw, const Catalog &cat, const HttpRequest &req, const QString &table,
                                          const QueryTemplate &tpl, const RenderedRead &read) {
    // A stand-in no client value can be mistaken for: the query holds no such byte at all.
    static const QByteArray standInMark = "\x1f";
    if (req.query.contains(standInMark) || req.query.contains("%1F") || req.query.contains("%1f")) {
        return std::nullopt;
    }
    QList<QByteArray> standIns;
    for (qsizetype i = 0; i < tpl.values.size(); ++i) {
        standIns.append("%1Flb" + QByteArray::number(i) + "%1F");
    }
    HttpRequest probe = req;
    probe.query = fillQueryTemplate(tpl.text, standIns);
    RenderedRead probed;
    try {
        probed = renderRead(gw, cat, probe, table);
    } catch (...) {
        return std::nullopt; // the request itself was answered; only its shape is not kept
    }
    if (probed.statement.text != read.statement.text || probed.statement.textRows != read.statement.textRows ||
        probed.statement.params.size() != read.statement.params.size()) {
        return std::nullopt;
    }
    ReadTemplate out{read, {}};
    QList<bool> used(tpl.values.size(), false);
    for (qsizetype p = 0; p < probed.statement.params.size(); ++p) {
        const QByteArray &param = probed.statement.params[p];
        if (!param.contains(standInMark)) {
            continue;
        }
        bool known = false;
        const qsizetype value = param.startsWith(standInMark) && param.endsWith(standInMark)
                                    ? param.mid(3, param.size() - 4).toLongLong(&known)
                                    : -1;
        if (!known || value < 0 || value >= tpl.values.size()) {
            return std::nullopt;
        }
        used[value] = true;
        out.fills.append({p, value});
    }
    if (used.contains(false)) {
        return std::nullopt;
    }
    return out;
}

// Each connection thread keeps the reads it rendered while the catalog stays (clients repeat the
// shapes of their reads, with other values).
struct ReadCache {
    std::shared_ptr<const Catalog> catalog; // held, so that a newer one never takes its address
    QHash<QByteArray, std::optional<ReadTemplate>> reads;
};
thread_local ReadCache tlReadCache;

RenderedRead renderedRead(Gateway &gw, const HttpRequest &req, const QString &table) {
    const std::shared_ptr<const Catalog> &cat = gw.currentCatalog();
    ReadCache &cache = tlReadCache;
    if (cache.catalog != cat) {
        cache.reads.clear();
        cache.catalog = cat;
    }
    // The query's template and everything else the statement and the answer's shape depend on,
    // written into the thread's own buffer (which keeps its room unless the cache took a copy of it).
    thread_local QByteArray key;
    key.resize(0);
    QVarLengthArray<QByteArrayView, 8> values;
    key.append(req.path).append('?');
    appendQueryTemplate(key, req.query, values);
    key.append('\n');
    key.append(req.header("prefer")).append('\n').append(req.header("range")).append('\n');
    key.append(req.header("accept"));
    const auto it = cache.reads.constFind(key);
    if (it != cache.reads.constEnd()) {
        if (!it->has_value()) {
            return renderRead(gw, *cat, req, table); // a shape whose values the statement depends on
        }
        RenderedRead out = (*it)->read;
        for (const auto &[param, value] : (*it)->fills) {
            out.statement.params[param] = decodedQueryValue(values[value].toByteArray());
        }
        return out;
    }
    const QueryTemplate tpl = queryTemplate(req.query);
    const RenderedRead out = renderRead(gw, *cat, req, table);
    if (cache.reads.size() >= 2048) {
        cache.reads.clear();
    }
    cache.reads.insert(key,
                       tpl.values.isEmpty() ? ReadTemplate{out, {}} : learnTemplate(gw, *cat, req, table, tpl, out));
    return out;
}

HttpResponse readTable(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &table) {
    const RenderedRead read = renderedRead(gw, req, table);
    const auto res = gw.queryAsCaller(caller, read.statement.text, read.statement.params, true);
    return readResponse(read.shape, read.statement.textRows ? rowsFromText(res) : rowsOf(res, read.shape.countTotal));
}

// Thrown out of a transaction to undo it once its answer is made.
struct UndoAnswered {
    HttpResponse response;
};

// Runs `answer` in a transaction as the caller and undoes the transaction after it, as
// `Prefer: tx=rollback` asks; the answer says so.
template<typename Fn>
HttpResponse answeredThenRolledBack(Gateway &gw, const Caller &caller, Fn &&answer) {
    try {
        gw.asCaller(caller, [&](PgConnection &c) { throw UndoAnswered{answer(c)}; });
    } catch (UndoAnswered &undone) {
        QByteArray applied = "tx=rollback";
        for (const auto &[name, value] : undone.response.headers) {
            if (name.compare("Preference-Applied", Qt::CaseInsensitive) == 0) {
                applied = value + ", " + applied;
            }
        }
        undone.response.setHeader("Preference-Applied", applied);
        return std::move(undone.response);
    }
    throw PgError("XX000", QStringLiteral("The transaction was not undone"));
}

HttpResponse mutate(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &table) {
    const auto cat = gw.catalog();
    const ApiRequest api = parseApiRequest(req);
    const MutatePlan plan = plannerFor(gw, *cat).mutate(table, req.method, req.body, api);
    const Statement st = renderMutation(plan);
    if (api.prefer.rollBack) {
        return answeredThenRolledBack(gw, caller, [&](PgConnection &c) {
            return mutationResponse(api, plan, rowsOf(c.exec(st.text, st.params), false));
        });
    }
    if (!api.singleObject) {
        // Nothing to decide after the statement: it commits in the same round trip.
        return mutationResponse(api, plan, rowsOf(gw.queryAsCaller(caller, st.text, st.params, false), false));
    }
    // A single object is checked inside the transaction: a refused one undoes the write.
    return gw.asCaller(caller, [&](PgConnection &c) {
        return mutationResponse(api, plan, rowsOf(c.exec(st.text, st.params), false));
    });
}

HttpResponse callFunction(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &name) {
    const auto cat = gw.catalog();
    const Planner planner = plannerFor(gw, *cat);
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    const ApiRequest api = parseApiRequest(req, isGet ? planner.argumentNames(name) : QSet<QString>());
    const CallPlan plan = planner.call(name, req.method, req.body, api);
    const Statement st = renderCall(plan);
    if (api.prefer.rollBack) {
        return answeredThenRolledBack(gw, caller, [&](PgConnection &c) {
            return callResponse(api, plan, rowsOf(c.exec(st.text, st.params), false));
        });
    }
    // A function may write: it runs after the setup statement like any write.
    const auto res = gw.queryAsCaller(caller, st.text, st.params, false);
    return callResponse(api, plan, rowsOf(res, false));
}

// What a request names below the REST root.
QString restPath(const HttpRequest &req) {
    QString rest = QString::fromUtf8(req.path.mid(int(qstrlen("/rest/v1"))));
    while (rest.startsWith('/')) {
        rest.remove(0, 1);
    }
    if (rest.endsWith('/')) {
        rest.chop(1);
    }
    return rest;
}

bool invalidatesCatalog(const PgError &e) {
    return e.sqlState == "42P01" || e.sqlState == "42703" || e.sqlState == "42883";
}

// A read of a table, left to run with the others of its round.
class PendingRead final : public PendingQuery {
public:
    PendingRead(Gateway &gw, bool anonymous, ReadShape shape, bool textRows)
        : m_gw(gw), m_anonymous(anonymous), m_shape(shape), m_textRows(textRows) { }
    void answer(const PgResult &res) override {
        try {
            response = readResponse(m_shape, m_textRows ? rowsFromText(res) : rowsOf(res, m_shape.countTotal));
        } catch (const RestError &e) {
            response = e.response;
        }
    }
    void refuse(const PgError &e) override {
        if (invalidatesCatalog(e)) {
            m_gw.invalidateCatalog();
        }
        response = pgErrorResponse(e, m_anonymous);
    }

private:
    Gateway &m_gw;
    bool m_anonymous;
    ReadShape m_shape;
    bool m_textRows;
};

} // namespace

std::unique_ptr<DeferredWork> deferRest(Gateway &gw, const HttpRequest &req) {
    // Only a read of a table whose caller and statement are known without the database; anything
    // else, and any refusal, is answered by the handler.
    if ((req.method != "GET" && req.method != "HEAD") || !req.path.startsWith("/rest/v1")) {
        return nullptr;
    }
    const QString table = restPath(req);
    if (table.isEmpty() || table.startsWith("rpc/") || table.contains('/')) {
        return nullptr;
    }
    auto pending = [&]() -> std::unique_ptr<PendingRead> {
        Caller caller;
        HttpResponse error;
        if (!gw.authenticate(req, caller, error)) {
            return nullptr;
        }
        RenderedRead read = renderedRead(gw, req, table);
        auto out = std::make_unique<PendingRead>(gw, caller.role == "anon", read.shape, read.statement.textRows);
        out->caller = std::move(caller);
        out->sql = std::move(read.statement.text);
        out->params = std::move(read.statement.params);
        return out;
    };
    try {
        return pending();
    } catch (const RestError &) {
        return nullptr;
    } catch (const PgError &) {
        return nullptr;
    }
}

// A body is read as JSON only when it says it is JSON (or says nothing): text sent as something
// else is refused rather than read in a way its sender did not mean. CSV bodies are not read here.
bool jsonBody(const HttpRequest &req) {
    if (req.bodySize == 0 && req.body.isEmpty()) {
        return true;
    }
    const QByteArray type = req.header("content-type").split(';').value(0).trimmed().toLower();
    return type.isEmpty() || type == "application/json" || type == "application/vnd.pgrst.object+json" ||
           type == "application/vnd.pgrst.object";
}

HttpResponse handleRest(Gateway &gw, const HttpRequest &req) {
    Caller caller;
    HttpResponse error;
    if (!gw.authenticate(req, caller, error)) {
        return error;
    }
    const bool anonymous = caller.role == "anon";
    const QString rest = restPath(req);
    try {
        if (req.method != "GET" && req.method != "HEAD" && !jsonBody(req)) {
            return errorResponse(415, "PGRST107", "The request's Content-Type is not accepted",
                                 QStringLiteral("Send the body as application/json"));
        }
        if (rest.isEmpty()) {
            return errorResponse(404, "PGRST125", "Invalid path specified in request URL");
        }
        if (rest.startsWith("rpc/")) {
            if (req.method != "GET" && req.method != "POST" && req.method != "HEAD") {
                return errorResponse(405, "PGRST101", "Only GET or POST requests are allowed for RPC");
            }
            return callFunction(gw, caller, req, rest.mid(4));
        }
        if (rest.contains('/')) {
            return errorResponse(404, "PGRST125", "Invalid path specified in request URL");
        }
        if (req.method == "GET" || req.method == "HEAD") {
            return readTable(gw, caller, req, rest);
        }
        if (req.method == "POST" || req.method == "PATCH" || req.method == "DELETE" || req.method == "PUT") {
            return mutate(gw, caller, req, rest);
        }
        if (req.method == "OPTIONS") {
            HttpResponse r;
            r.status = 200;
            r.setHeader("Allow", "OPTIONS,GET,HEAD,POST,PUT,PATCH,DELETE");
            return r;
        }
        return errorResponse(405, "PGRST117", "Unsupported HTTP method: " + QString::fromUtf8(req.method));
    } catch (const RestError &e) {
        return e.response;
    } catch (const PgError &e) {
        if (invalidatesCatalog(e)) {
            gw.invalidateCatalog();
        }
        return pgErrorResponse(e, anonymous);
    }
}

} // namespace localbase
