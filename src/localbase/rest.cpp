// REST over tables and functions. Every value in a request becomes a bound parameter; every
// identifier is looked up in the catalog and quoted, so nothing a client sends can change the
// shape of a statement.

#include "catalog.h"
#include "gateway.h"
#include "rest_parse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace localbase {

namespace {

using namespace rest;

struct Prefer {
    QString returnMode = QStringLiteral("minimal");
    bool returnGiven = false;
    bool countExact = false;
    bool missingDefault = false;
    QString resolution;
};

Prefer parsePrefer(const QByteArray &header) {
    Prefer p;
    for (const QByteArray &raw : header.split(',')) {
        const QByteArray t = raw.trimmed();
        if (t.startsWith("return=")) {
            p.returnMode = QString::fromUtf8(t.mid(7));
            p.returnGiven = true;
        } else if (t == "count=exact" || t == "count=planned" || t == "count=estimated") {
            p.countExact = true;
        } else if (t == "missing=default") {
            p.missingDefault = true;
        } else if (t.startsWith("resolution=")) {
            p.resolution = QString::fromUtf8(t.mid(11));
        }
    }
    return p;
}

// Where the parameters of one statement collect.
struct Sql {
    PgParams params;
    int aliasCount = 0;
    QString bind(const QString &value) {
        params.append(value.toUtf8());
        return QStringLiteral("$%1").arg(params.size());
    }
    QString bindNull() {
        params.append(QByteArray());
        return QStringLiteral("$%1").arg(params.size());
    }
    QString nextAlias() { return QStringLiteral("_lb%1").arg(aliasCount++); }
};

QString q(const QString &ident) { return QString::fromUtf8(quoteIdent(ident)); }

[[noreturn]] void missingColumn(const QString &table, const QString &column) {
    throw RestError(errorResponse(400, "42703", QStringLiteral("column %1.%2 does not exist").arg(table, column)));
}

// Everything the request says about one level of the result: the root or an embedded relation.
struct Level {
    QList<Filter> filters;
    QList<LogicNode> logic;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

struct Request {
    QList<SelectItem> select;
    QHash<QString, Level> levels; // "" is the root, "a.b" an embedded path
    QList<QPair<QString, QString>> rest; // unconsumed parameters (function arguments on GET rpc)
};

// Splits a request's query into select, filters, order, paging and logic, per embedded level.
Request parseRequest(const QList<QPair<QString, QString>> &query, const QSet<QString> &argNames = {}) {
    Request r;
    bool haveSelect = false;
    for (const auto &[key, value] : query) {
        if (key == "select") {
            r.select = parseSelect(value);
            haveSelect = true;
            continue;
        }
        if (argNames.contains(key)) {
            r.rest.append({key, value});
            continue;
        }
        if (key == "columns" || key == "on_conflict" || key == "apikey") {
            continue;
        }
        // A key is [path.]name where name is a reserved word or a column.
        QString path;
        QString name = key;
        static const QStringList reserved = {"order", "limit", "offset", "or", "and", "not.or", "not.and"};
        bool isReserved = false;
        if (reserved.contains(key)) {
            isReserved = true;
        }
        for (const QString &word : reserved) {
            if (isReserved) {
                break;
            }
            if (key.endsWith("." + word)) {
                path = key.left(key.size() - word.size() - 1);
                name = word;
                isReserved = true;
                break;
            }
        }
        if (!isReserved) {
            const auto arrow = key.indexOf("->");
            const QString head = arrow < 0 ? key : key.left(arrow);
            const auto dot = head.lastIndexOf('.');
            if (dot >= 0) {
                path = key.left(dot);
                name = key.mid(dot + 1);
            }
        }
        Level &lvl = r.levels[path];
        if (name == "order") {
            lvl.order = parseOrder(value);
        } else if (name == "limit" || name == "offset") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0) {
                throw RestError(errorResponse(400, "PGRST100", QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(name, value)));
            }
            (name == "limit" ? lvl.limit : lvl.offset) = n;
        } else if (name == "or" || name == "and" || name == "not.or" || name == "not.and") {
            lvl.logic.append(parseLogic(name, value));
        } else {
            lvl.filters.append(parseFilter(name, value));
        }
    }
    if (!haveSelect) {
        r.select = {SelectItem{}};
    }
    return r;
}

// Builds SQL for one level: select list, lateral joins for embedded relations and conditions.
class Builder {
public:
    Builder(const Catalog &cat, Sql &sql, const Request &req) : m_cat(cat), m_sql(sql), m_req(req) {}

    struct Shape {
        QString selectList;
        QString laterals;
        QStringList where;
    };

    // `table` may be null for function results of unknown shape; then names are only quoted.
    Shape build(const Table *table, const QString &tableName, const QString &alias, const QList<SelectItem> &items,
                const QString &path) {
        Shape s;
        QStringList out;
        for (const SelectItem &it : items) {
            if (it.kind == SelectItem::Star) {
                if (!table) {
                    out.append(alias + ".*");
                    continue;
                }
                for (const Column &c : table->columns) {
                    out.append(alias + "." + q(c.name) + " as " + q(c.name));
                }
                continue;
            }
            if (it.kind == SelectItem::Column) {
                const QString expr = fieldExpr(table, tableName, alias, it.field);
                QString name = it.alias.isEmpty() ? it.field.outputName() : it.alias;
                QString e = expr;
                if (!it.cast.isEmpty()) {
                    e = "(" + expr + ")::" + q(it.cast);
                }
                out.append(e + " as " + q(name));
                continue;
            }
            // An embedded relation.
            if (!table) {
                throw RestError(errorResponse(400, "PGRST200", "Embedding needs a table or view"));
            }
            const Relation rel = resolve(*table, it);
            const Table *child = m_cat.table(rel.childTable);
            const QString childAlias = m_sql.nextAlias();
            const QString childPath = path.isEmpty() ? it.embedKey() : path + "." + it.embedKey();
            Shape inner = build(child, child->name, childAlias, it.children, childPath);
            QStringList conds;
            for (int i = 0; i < rel.parentColumns.size(); ++i) {
                conds.append(childAlias + "." + q(rel.childColumns[i]) + " = " + alias + "." + q(rel.parentColumns[i]));
            }
            const Level lvl = m_req.levels.value(childPath);
            conds += levelConditions(*child, childAlias, lvl);
            conds += inner.where;
            QString childSql = "select " + inner.selectList + " from " + q(m_cat.schema) + "." + q(child->name) + " " +
                               childAlias + inner.laterals + " where " + conds.join(" and ");
            childSql += orderClause(*child, childAlias, lvl.order);
            if (rel.toOne) {
                childSql += " limit 1";
            } else {
                childSql += pagingClause(lvl);
            }
            const QString x = m_sql.nextAlias();
            const QString e = m_sql.nextAlias();
            const QString agg = rel.toOne ? "row_to_json(" + x + ")" : "json_agg(" + x + ")";
            s.laterals += " left join lateral (select " + agg + " as v from (" + childSql + ") " + x + ") " + e + " on true";
            const QString name = it.alias.isEmpty() ? it.relation : it.alias;
            out.append(rel.toOne ? e + ".v as " + q(name) : "coalesce(" + e + ".v, '[]'::json) as " + q(name));
            if (it.inner) {
                s.where.append(e + ".v is not null");
            }
        }
        if (out.isEmpty()) {
            out.append("null as \"_lb_empty\"");
        }
        s.selectList = out.join(", ");
        return s;
    }

    QString fieldExpr(const Table *table, const QString &tableName, const QString &alias, const Field &f) {
        if (table && !table->column(f.column)) {
            missingColumn(tableName, f.column);
        }
        QString e = alias + "." + q(f.column);
        for (const JsonStep &step : f.path) {
            bool isIndex = false;
            step.key.toLongLong(&isIndex);
            const QString key = isIndex ? step.key : "(" + m_sql.bind(step.key) + "::text)";
            e = "(" + e + (step.asText ? "->>" : "->") + (isIndex ? key + "::int" : key) + ")";
            if (isIndex) e.replace(key + "::int", key); // numeric index is literal digits only
        }
        return e;
    }

    QStringList levelConditions(const Table &table, const QString &alias, const Level &lvl) {
        QStringList conds;
        for (const Filter &f : lvl.filters) {
            conds.append(filterSql(&table, table.name, alias, f));
        }
        for (const LogicNode &n : lvl.logic) {
            conds.append(logicSql(&table, table.name, alias, n));
        }
        return conds;
    }

    QString filterSql(const Table *table, const QString &tableName, const QString &alias, const Filter &f) {
        const QString col = fieldExpr(table, tableName, alias, f.field);
        QString e;
        const QString &op = f.op;
        static const QHash<QString, QString> binary = {{"eq", "="},      {"neq", "<>"},  {"gt", ">"},
                                                       {"gte", ">="},    {"lt", "<"},    {"lte", "<="},
                                                       {"like", "like"}, {"ilike", "ilike"},
                                                       {"match", "~"},   {"imatch", "~*"},
                                                       {"cs", "@>"},     {"cd", "<@"},   {"ov", "&&"},
                                                       {"isdistinct", "is distinct from"}};
        if (op == "is") {
            const QString v = f.value.toLower();
            if (v == "null") {
                e = col + " is null";
            } else if (v == "not_null") {
                e = col + " is not null";
            } else if (v == "true") {
                e = col + " is true";
            } else if (v == "false") {
                e = col + " is false";
            } else if (v == "unknown") {
                e = col + " is unknown";
            }
            else
                throw RestError(errorResponse(400, "PGRST100", QStringLiteral("\"failed to parse filter (is.%1)\"").arg(f.value)));
        } else if (op == "in") {
            QStringList binds;
            for (const QString &v : parseList(f.value)) {
                binds.append(m_sql.bind(v));
            }
            e = binds.isEmpty() ? QStringLiteral("false") : col + " in (" + binds.join(", ") + ")";
        } else if (binary.contains(op)) {
            QString v = f.value;
            if (op == "like" || op == "ilike") {
                v.replace('*', '%');
            }
            if (op == "ov" && v.startsWith('(') && v.endsWith(')') && table) {
                // Arrays overlap with a list written in parentheses.
                v = "{" + v.mid(1, v.size() - 2) + "}";
            }
            e = col + " " + binary.value(op) + " " + m_sql.bind(v);
        } else {
            throw RestError(errorResponse(400, "PGRST100", QStringLiteral("\"failed to parse filter (%1.%2)\"").arg(op, f.value)));
        }
        return f.negate ? "not (" + e + ")" : e;
    }

    QString logicSql(const Table *table, const QString &tableName, const QString &alias, const LogicNode &n) {
        if (n.isLeaf) {
            return filterSql(table, tableName, alias, n.filter);
        }
        QStringList parts;
        for (const LogicNode &c : n.children) {
            parts.append(logicSql(table, tableName, alias, c));
        }
        if (parts.isEmpty()) {
            parts.append(n.isOr ? "false" : "true");
        }
        const QString e = "(" + parts.join(n.isOr ? " or " : " and ") + ")";
        return n.negate ? "not " + e : e;
    }

    QString orderClause(const Table &table, const QString &alias, const QList<OrderTerm> &terms) {
        return orderClause(&table, table.name, alias, terms);
    }
    QString orderClause(const Table *table, const QString &tableName, const QString &alias, const QList<OrderTerm> &terms) {
        if (terms.isEmpty()) {
            return {};
        }
        QStringList parts;
        for (const OrderTerm &t : terms) {
            QString p = fieldExpr(table, tableName, alias, t.field) + (t.desc ? " desc" : " asc");
            if (t.nulls == 1) {
                p += " nulls first";
            } else if (t.nulls == 2) {
                p += " nulls last";
            }
            parts.append(p);
        }
        return " order by " + parts.join(", ");
    }

    QString pagingClause(const Level &lvl) {
        QString s;
        if (lvl.limit) {
            s += " limit " + m_sql.bind(QString::number(*lvl.limit)) + "::bigint";
        }
        if (lvl.offset && *lvl.offset) {
            s += " offset " + m_sql.bind(QString::number(*lvl.offset)) + "::bigint";
        }
        return s;
    }

private:
    struct Relation {
        QString childTable;
        bool toOne = false;
        QStringList parentColumns;
        QStringList childColumns;
        QString fkName;
    };

    Relation resolve(const Table &parent, const SelectItem &it) {
        const QString childName = it.relation;
        if (!m_cat.table(childName)) {
            throw RestError(errorResponse(
                400, "PGRST200",
                QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(parent.name, childName),
                QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema '%3', but no matches were found.")
                    .arg(parent.name, childName, m_cat.schema)));
        }
        QList<Relation> found;
        for (const ForeignKey &fk : m_cat.foreignKeys) {
            if (fk.fromTable == parent.name && fk.toTable == childName) {
                found.append({childName, true, fk.fromColumns, fk.toColumns, fk.name});
            }
            if (fk.fromTable == childName && fk.toTable == parent.name && !(parent.name == childName && it.hint.isEmpty())) {
                found.append({childName, false, fk.toColumns, fk.fromColumns, fk.name});
            }
        }
        if (!it.hint.isEmpty()) {
            QList<Relation> hinted;
            for (const Relation &r : found) {
                const bool byName = r.fkName == it.hint;
                const bool byColumn = (r.toOne ? r.parentColumns : r.childColumns) == QStringList{it.hint};
                if (byName || byColumn) {
                    hinted.append(r);
                }
            }
            found = hinted;
        }
        if (found.isEmpty()) {
            throw RestError(errorResponse(
                400, "PGRST200",
                QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(parent.name, childName),
                QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema '%3', but no matches were found.")
                    .arg(parent.name, childName, m_cat.schema)));
        }
        if (found.size() > 1) {
            QStringList options;
            for (const Relation &r : found) {
                options.append("'" + childName + "!" + r.fkName + "'");
            }
            throw RestError(errorResponse(
                300, "PGRST201",
                QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'").arg(parent.name, childName),
                QStringLiteral("%1 relationships found").arg(found.size()),
                QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship in the 'details' key.")
                    .arg(childName, options.join(", "))));
        }
        return found.first();
    }

    const Catalog &m_cat;
    Sql &m_sql;
    const Request &m_req;
};

const Table &requireTable(const Catalog &cat, const QString &name) {
    const Table *t = cat.table(name);
    if (!t) {
        throw RestError(errorResponse(404, "PGRST205",
                                      QStringLiteral("Could not find the table '%1.%2' in the schema cache").arg(cat.schema, name)));
    }
    return *t;
}

bool wantsObject(const HttpRequest &req) {
    return req.header("accept").contains("application/vnd.pgrst.object+json");
}

// The client asked for one object: anything but exactly one row is refused.
HttpResponse objectResponse(int status, const QByteArray &first, qint64 rows) {
    if (rows != 1) {
        throw RestError(errorResponse(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                                      QStringLiteral("The result contains %1 rows").arg(rows)));
    }
    HttpResponse r = HttpResponse::json(status, first);
    r.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    return r;
}

struct RangeSpec {
    qint64 offset = 0;
    std::optional<qint64> limit;
};

void applyRangeHeader(const HttpRequest &req, Level &root) {
    const QByteArray range = req.header("range");
    if (range.isEmpty()) {
        return;
    }
    static const QRegularExpression re(QStringLiteral("^(?:items=)?\\s*(\\d+)-(\\d*)$"));
    const auto m = re.match(QString::fromUtf8(range).trimmed());
    if (!m.hasMatch()) {
        return;
    }
    const qint64 from = m.captured(1).toLongLong();
    root.offset = root.offset.value_or(0) + from;
    if (!m.captured(2).isEmpty()) {
        const qint64 to = m.captured(2).toLongLong();
        if (to < from) {
            throw RestError(errorResponse(416, "PGRST103", "Requested range not satisfiable"));
        }
        const qint64 n = to - from + 1;
        root.limit = root.limit ? std::min(*root.limit, n) : n;
    }
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total) {
    const QByteArray tail = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows <= 0) {
        return "*/" + tail;
    }
    return QByteArray::number(offset) + "-" + QByteArray::number(offset + rows - 1) + "/" + tail;
}

// The statement text that turns a row source into [array text, row count, first row text].
QString wrapRows(const QString &inner) {
    return "select coalesce(json_agg(_lbr), '[]'::json)::text, count(*), (json_agg(_lbr)->0)::text from (" + inner +
           ") _lbr";
}

HttpResponse readTable(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &tableName) {
    const auto cat = gw.catalog();
    const Table &table = requireTable(*cat, tableName);
    Request r = parseRequest(parseQuery(req.query));
    Level &root = r.levels[QString()];
    applyRangeHeader(req, root);
    const Prefer prefer = parsePrefer(req.header("prefer"));
    Sql sql;
    Builder b(*cat, sql, r);
    const QString alias = sql.nextAlias();
    auto shape = b.build(&table, table.name, alias, r.select, QString());
    QStringList where = b.levelConditions(table, alias, root);
    where += shape.where;
    const QString from = q(cat->schema) + "." + q(table.name) + " " + alias + shape.laterals;
    const QString whereSql = where.isEmpty() ? QString() : " where " + where.join(" and ");
    QString inner = "select " + shape.selectList + " from " + from + whereSql + b.orderClause(table, alias, root.order) +
                    b.pagingClause(root);
    QString stmt = wrapRows(inner);
    if (prefer.countExact) {
        stmt = "select _lbw.*, (select count(*) from " + from + whereSql + ") from (" + stmt + ") _lbw";
    }
    const QByteArray sqlText = stmt.toUtf8();
    auto res = gw.queryAsCaller(caller, sqlText, sql.params);
    const qint64 rows = res.value(0, 1).toLongLong();
    std::optional<qint64> total;
    if (prefer.countExact) {
        total = res.value(0, 3).toLongLong();
    }
    const qint64 offset = root.offset.value_or(0);
    HttpResponse out = wantsObject(req) ? objectResponse(200, res.value(0, 2), rows) : HttpResponse::json(200, res.value(0, 0));
    if (total && rows < *total && (offset > 0 || rows > 0) && !wantsObject(req)) {
        out.status = 206;
    }
    if (total && offset > 0 && offset >= *total && *total > 0) {
        return errorResponse(416, "PGRST103", "Requested range not satisfiable",
                             QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(*total));
    }
    out.setHeader("Content-Range", contentRange(offset, rows, total));
    return out;
}

// Rows of a JSON body (object or array) and the columns they name, checked against the table.
QStringList bodyColumns(const Table &table, const HttpRequest &req, QByteArray &arrayText, qsizetype &rowCount) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || doc.isNull()) {
        throw RestError(errorResponse(400, "PGRST102", "Empty or invalid json"));
    }
    QStringList cols;
    bool haveColumnsParam = false;
    for (const auto &[k, v] : parseQuery(req.query)) {
        if (k == "columns") {
            haveColumnsParam = true;
            for (const QString &c : v.split(',')) {
                const QString name = c.trimmed().remove('"');
                if (!name.isEmpty()) {
                    cols.append(name);
                }
            }
        }
    }
    if (doc.isObject()) {
        arrayText = "[" + req.body + "]";
        rowCount = 1;
        if (!haveColumnsParam) {
            cols = doc.object().keys();
        }
    } else if (doc.isArray()) {
        arrayText = req.body;
        const QJsonArray a = doc.array();
        rowCount = a.size();
        if (!haveColumnsParam && !a.isEmpty()) {
            if (!a.first().isObject()) {
                throw RestError(errorResponse(400, "PGRST102", "All object keys must match"));
            }
            QStringList first = a.first().toObject().keys();
            for (const auto &v : a) {
                if (!v.isObject() || v.toObject().keys() != first) {
                    throw RestError(errorResponse(400, "PGRST102", "All object keys must match"));
                }
            }
            cols = first;
        }
    } else {
        throw RestError(errorResponse(400, "PGRST102", "Empty or invalid json"));
    }
    for (const QString &c : cols) {
        if (!table.column(c)) {
            throw RestError(errorResponse(400, "PGRST204",
                                          QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name)));
        }
    }
    return cols;
}

HttpResponse mutate(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &tableName) {
    const auto cat = gw.catalog();
    const Table &table = requireTable(*cat, tableName);
    const auto query = parseQuery(req.query);
    Request r = parseRequest(query);
    const Level &root = r.levels.value(QString());
    const Prefer prefer = parsePrefer(req.header("prefer"));
    Sql sql;
    Builder b(*cat, sql, r);
    const QString target = q(cat->schema) + "." + q(table.name);
    QString mutation;
    const bool isPost = req.method == "POST";
    if (isPost || req.method == "PUT") {
        if (!table.insertable) {
            throw RestError(errorResponse(405, "PGRST105", "Cannot insert into this relation"));
        }
        QByteArray arrayText;
        qsizetype rowCount = 0;
        const QStringList cols = bodyColumns(table, req, arrayText, rowCount);
        QStringList qcols;
        for (const QString &c : cols) {
            qcols.append(q(c));
        }
        const QString body = sql.bind(QString::fromUtf8(arrayText));
        if (rowCount == 0) {
            mutation = "insert into " + target + " select * from " + target + " where false";
        } else if (qcols.isEmpty()) {
            if (rowCount != 1) {
                throw RestError(errorResponse(400, "PGRST102", "All object keys must match"));
            }
            mutation = "insert into " + target + " default values";
        } else if (prefer.missingDefault) {
            // A key a row leaves out takes its column's default, not NULL: one VALUES row per body row,
            // each cell read from the bound body by position so numbers keep their exact text.
            const QJsonArray bodyRows = QJsonDocument::fromJson(arrayText).array();
            QStringList values;
            for (qsizetype i = 0; i < bodyRows.size(); ++i) {
                const QJsonObject row = bodyRows.at(i).toObject();
                const QString record = "json_populate_record(null::" + target + ", (" + body + "::json)->" +
                                       QString::number(i) + ")";
                QStringList cells;
                for (const QString &c : cols) {
                    cells.append(row.contains(c) ? "(" + record + ")." + q(c) : QStringLiteral("default"));
                }
                values.append("(" + cells.join(", ") + ")");
            }
            mutation = "insert into " + target + " (" + qcols.join(", ") + ") values " + values.join(", ");
        } else {
            mutation = "insert into " + target + " (" + qcols.join(", ") + ") select " + qcols.join(", ") +
                       " from json_populate_recordset(null::" + target + ", " + body + "::json)";
        }
        const bool upsert = prefer.resolution == "merge-duplicates" || prefer.resolution == "ignore-duplicates" ||
                            req.method == "PUT";
        if (upsert && !qcols.isEmpty()) {
            QStringList conflict;
            for (const auto &[k, v] : query) {
                if (k != "on_conflict") {
                    continue;
                }
                for (const QString &c : v.split(',')) {
                    const QString name = c.trimmed();
                    if (!table.column(name)) {
                        missingColumn(table.name, name);
                    }
                    conflict.append(q(name));
                }
            }
            if (conflict.isEmpty())
                for (const QString &c : table.primaryKey) {
                    conflict.append(q(c));
                }
            if (conflict.isEmpty()) {
                throw RestError(errorResponse(400, "PGRST100", "Upsert needs on_conflict or a primary key"));
            }
            mutation += " on conflict (" + conflict.join(", ") + ")";
            if (prefer.resolution == "ignore-duplicates") {
                mutation += " do nothing";
            } else {
                QStringList sets;
                for (const QString &c : qcols) {
                    sets.append(c + " = excluded." + c);
                }
                mutation += " do update set " + sets.join(", ");
            }
        }
    } else if (req.method == "PATCH") {
        QByteArray arrayText;
        qsizetype rowCount = 0;
        QJsonParseError err{};
        if (!QJsonDocument::fromJson(req.body, &err).isObject()) {
            throw RestError(errorResponse(400, "PGRST102", "Empty or invalid json"));
        }
        const QStringList cols = bodyColumns(table, req, arrayText, rowCount);
        const QString alias = "_lbu";
        QStringList sets;
        for (const QString &c : cols) {
            sets.append(q(c) + " = _lbp." + q(c));
        }
        const QString body = sql.bind(QString::fromUtf8(req.body));
        QStringList where = b.levelConditions(table, alias, root);
        if (sets.isEmpty()) {
            // Nothing to change: nothing is written and nothing returned.
            mutation = "select * from " + target + " where false";
        } else {
            mutation = "update " + target + " " + alias + " set " + sets.join(", ") + " from json_populate_record(null::" +
                       target + ", " + body + "::json) _lbp" + (where.isEmpty() ? QString() : " where " + where.join(" and "));
        }
    } else if (req.method == "DELETE") {
        const QString alias = "_lbu";
        QStringList where = b.levelConditions(table, alias, root);
        mutation = "delete from " + target + " " + alias + (where.isEmpty() ? QString() : " where " + where.join(" and "));
    } else {
        return errorResponse(405, "PGRST117", "Unsupported HTTP method: " + QString::fromUtf8(req.method));
    }

    // headers-only answers an insert with the Location of the new row, read back by its key.
    const bool headersOnly = prefer.returnMode == "headers-only" && (isPost || req.method == "PUT") && !table.primaryKey.isEmpty();
    const bool representation = prefer.returnMode == "representation" || headersOnly;
    const bool returning = !mutation.startsWith("select");
    QString stmt;
    if (representation) {
        const QString alias = sql.nextAlias();
        QList<SelectItem> select = r.select;
        if (headersOnly) {
            select.clear();
            for (const QString &k : table.primaryKey) {
                SelectItem it;
                it.kind = SelectItem::Column;
                it.field.column = k;
                select.append(it);
            }
        }
        auto shape = b.build(&table, table.name, alias, select, QString());
        const QString src = returning ? "(" + mutation + (isPost || req.method == "PUT" ? " returning *)" : " returning _lbu.*)")
                                      : "(" + mutation + ")";
        stmt = "with _lbm as " + src + " " +
               wrapRows("select " + shape.selectList + " from _lbm " + alias + shape.laterals +
                        (shape.where.isEmpty() ? QString() : " where " + shape.where.join(" and ")));
    } else {
        stmt = "with _lbm as (" + mutation + (returning ? " returning 1" : "") + ") select '[]', count(*), null from _lbm";
    }
    const QByteArray sqlText = stmt.toUtf8();
    const bool object = wantsObject(req);
    HttpResponse out;
    gw.asCaller(caller, [&](PgConnection &c) {
        auto res = c.exec(sqlText, sql.params);
        const qint64 rows = res.value(0, 1).toLongLong();
        const int okStatus = isPost || req.method == "PUT" ? 201 : (representation ? 200 : 204);
        if (headersOnly) {
            out.status = okStatus;
            const QJsonObject first = QJsonDocument::fromJson(res.value(0, 2)).object();
            if (rows == 1) {
                QStringList parts;
                for (const QString &k : table.primaryKey) {
                    const QJsonValue v = first.value(k);
                    const QString text = v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17);
                    parts.append(QString::fromLatin1(QUrl::toPercentEncoding(k)) + "=eq." + QString::fromLatin1(QUrl::toPercentEncoding(text)));
                }
                out.setHeader("Location", ("/" + table.name + "?" + parts.join('&')).toUtf8());
            }
        } else if (representation) {
            // A failed single-object check undoes the write, as the client asked for exactly one row.
            out = object ? objectResponse(okStatus, res.value(0, 2), rows) : HttpResponse::json(okStatus, res.value(0, 0));
        } else {
            if (object && rows != 1) {
                objectResponse(okStatus, {}, rows);
            }
            out.status = okStatus;
        }
        if (prefer.countExact || !representation || headersOnly) {
            out.setHeader("Content-Range", "*/" + QByteArray::number(rows));
        }
    });
    if (prefer.returnGiven) {
        out.setHeader("Preference-Applied", "return=" + prefer.returnMode.toUtf8());
    }
    return out;
}

// Turns a JSON argument into text SQL can cast to the argument's type.
QString argExpr(Sql &sql, const FunctionArg &a, const QJsonValue &v) {
    QString bound;
    if (v.isNull() || v.isUndefined()) {
        bound = sql.bindNull();
    } else if (v.isString()) {
        bound = sql.bind(v.toString());
    } else if (v.isBool()) {
        bound = sql.bind(v.toBool() ? "true" : "false");
    }
    else if (v.isDouble()) {
        const QByteArray t = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        bound = sql.bind(QString::fromUtf8(t.mid(1, t.size() - 2)));
    } else {
        const QByteArray t = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        if (v.isArray() && a.isArray) {
            return "array(select json_array_elements_text(" + sql.bind(QString::fromUtf8(t)) + "::json))::" + a.type;
        }
        bound = sql.bind(QString::fromUtf8(t));
    }
    return bound + "::" + a.type;
}

HttpResponse callFunction(Gateway &gw, const Caller &caller, const HttpRequest &req, const QString &name) {
    const auto cat = gw.catalog();
    const auto query = parseQuery(req.query);
    QJsonObject args;
    QByteArray rawBody;
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    const QList<Function> candidates = cat->functions.value(name);
    QSet<QString> allArgNames;
    for (const Function &f : candidates)
        for (const FunctionArg &a : f.args) {
            allArgNames.insert(a.name);
        }
    Request r = parseRequest(query, isGet ? allArgNames : QSet<QString>());
    if (isGet) {
        for (const auto &[k, v] : r.rest) {
            args.insert(k, v);
        }
    } else if (!req.body.trimmed().isEmpty()) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            throw RestError(errorResponse(400, "PGRST102", "Empty or invalid json"));
        }
        args = doc.object();
        rawBody = req.body;
    }
    const Function *fn = nullptr;
    bool singleJson = false;
    for (const Function &f : candidates) {
        bool fits = true;
        QSet<QString> names;
        for (const FunctionArg &a : f.args) {
            names.insert(a.name);
            if (!a.hasDefault && !args.contains(a.name)) {
                fits = false;
            }
        }
        for (const QString &k : args.keys())
            if (!names.contains(k)) {
                fits = false;
            }
        if (fits) {
            fn = &f;
            break;
        }
        if (f.args.size() == 1 && f.args[0].name.isEmpty() && (f.args[0].type == "json" || f.args[0].type == "jsonb")) {
            fn = &f;
            singleJson = true;
        }
    }
    if (!fn) {
        QStringList keys = args.keys();
        const QString sig = keys.isEmpty() ? QStringLiteral("%1.%2 without parameters").arg(cat->schema, name)
                                           : QStringLiteral("%1.%2(%3)").arg(cat->schema, name, keys.join(", "));
        const QString details = keys.isEmpty()
            ? QStringLiteral("Searched for the function %1.%2 without parameters or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.").arg(cat->schema, name)
            : QStringLiteral("Searched for the function %1.%2 with parameters %3 or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.").arg(cat->schema, name, keys.join(", "));
        return errorResponse(404, "PGRST202", QStringLiteral("Could not find the function %1 in the schema cache").arg(sig), details);
    }
    Sql sql;
    QStringList callArgs;
    if (singleJson) {
        callArgs.append(sql.bind(QString::fromUtf8(rawBody.isEmpty() ? QByteArray("{}") : rawBody)) + "::" + fn->args[0].type);
    } else {
        for (const FunctionArg &a : fn->args)
            if (args.contains(a.name)) {
                callArgs.append(q(a.name) + " => " + argExpr(sql, a, args.value(a.name)));
            }
    }
    const QString call = q(cat->schema) + "." + q(fn->name) + "(" + callArgs.join(", ") + ")";
    Builder b(*cat, sql, r);
    Level root = r.levels.value(QString());
    applyRangeHeader(req, root);
    QString stmt;
    enum { Rows, Object, Scalar, Scalars, Void } kind;
    const Table *table = fn->returnTable.isEmpty() ? nullptr : cat->table(fn->returnTable);
    if (fn->returnsVoid) {
        kind = Void;
        stmt = "select " + call + ", 0, null";
    } else if (fn->returnsComposite) {
        const QString alias = sql.nextAlias();
        auto shape = b.build(table, fn->returnTable.isEmpty() ? fn->name : fn->returnTable, alias, r.select, QString());
        QStringList where;
        for (const Filter &f : root.filters) {
            where.append(b.filterSql(table, fn->name, alias, f));
        }
        for (const LogicNode &n : root.logic) {
            where.append(b.logicSql(table, fn->name, alias, n));
        }
        where += shape.where;
        const QString inner = "select " + shape.selectList + " from " + call + " " + alias + shape.laterals +
                              (where.isEmpty() ? QString() : " where " + where.join(" and ")) +
                              b.orderClause(table, fn->name, alias, root.order) + b.pagingClause(root);
        kind = fn->returnsSet ? Rows : Object;
        stmt = wrapRows(inner);
    } else if (fn->returnsSet) {
        kind = Scalars;
        stmt = "select coalesce(json_agg(_lbv), '[]'::json)::text, count(*), null from " + call + " as _lbt(_lbv)";
    } else {
        kind = Scalar;
        stmt = "select coalesce(to_json(" + call + ")::text, 'null'), 1, null";
    }
    const QByteArray sqlText = stmt.toUtf8();
    auto res = gw.queryAsCaller(caller, sqlText, sql.params);
    if (kind == Void) {
        HttpResponse out;
        out.status = 204;
        return out;
    }
    const qint64 rows = res.value(0, 1).toLongLong();
    if (kind == Object) {
        if (rows == 0) {
            return HttpResponse::json(200, "null");
        }
        return HttpResponse::json(200, res.value(0, 2));
    }
    if (wantsObject(req) && kind == Rows) {
        return objectResponse(200, res.value(0, 2), rows);
    }
    HttpResponse out = HttpResponse::json(200, res.value(0, 0));
    if (kind == Rows) {
        out.setHeader("Content-Range", contentRange(root.offset.value_or(0), rows, std::nullopt));
    }
    return out;
}

} // namespace

HttpResponse handleRest(Gateway &gw, const HttpRequest &req) {
    Caller caller;
    HttpResponse error;
    if (!gw.authenticate(req, caller, error)) {
        return error;
    }
    const bool anonymous = caller.role == "anon";
    QString rest = QString::fromUtf8(req.path.mid(int(qstrlen("/rest/v1"))));
    while (rest.startsWith('/')) {
        rest.remove(0, 1);
    }
    if (rest.endsWith('/')) {
        rest.chop(1);
    }
    try {
        if (rest.isEmpty()) {
            return errorResponse(404, "PGRST125", "Invalid path specified in request URL");
        }
        if (rest.startsWith("rpc/")) {
            const QString name = rest.mid(4);
            if (req.method != "GET" && req.method != "POST" && req.method != "HEAD") {
                return errorResponse(405, "PGRST101", "Only GET or POST requests are allowed for RPC");
            }
            return callFunction(gw, caller, req, name);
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
        if (e.sqlState == "42P01" || e.sqlState == "42703" || e.sqlState == "42883") {
            gw.invalidateCatalog();
        }
        return pgErrorResponse(e, anonymous);
    }
}

} // namespace localbase
