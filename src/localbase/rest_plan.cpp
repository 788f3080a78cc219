/*
 * Turns a parsed REST request into a plan for a read, a write or a function call, checking the
 * names it uses against the schema catalog on the way. The entry points are read(), mutate() and
 * call(); all three first make sure that filters addressed to embedded resources have a matching
 * embed. level() then builds the output columns and recurses into embeds, while narrow() adds
 * filters, order, limit and offset to a plan that exists already. Problems are reported by
 * throwing RestError, so no partly built plan reaches a caller.
 */
#include "rest_plan.h"

#include "gateway.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace localbase::rest {

namespace {

// Ends planning by throwing a finished reply. Callers depend on it never returning: code after a
// failed check goes on to dereference the pointer or iterator that was just tested.
[[noreturn]] void fail(int status, const QString &code, const QString &message, const QString &details = {},
                       const QString &hint = {}) {
    throw RestError(errorResponse(status, code, message, details, hint));
}

[[noreturn]] void missingColumn(const QString &table, const QString &column) {
    // The two-argument arg() fills both places in one pass, so a column name that itself contains
    // %1 is not expanded again.
    fail(400, "42703", QStringLiteral("column %1.%2 does not exist").arg(table, column));
}

[[noreturn]] void invalidBody(const QString &why = QStringLiteral("Empty or invalid json")) {
    fail(400, "PGRST102", why);
}

// A JSON body, refused before it is parsed when it nests deeper than the REST layer reads.
QJsonDocument jsonBody(const QByteArray &body, QJsonParseError *err = nullptr) {
    // The check must come before fromJson, because the point is to refuse deep input before the
    // parser works on it. A body with 64 nested arrays passes, one with 65 is refused.
    if (!jsonNestingWithinBound(body)) {
        fail(400, "PGRST100", "\"failed to parse the request body\"",
             QStringLiteral("arrays and objects nest deeper than %1 levels").arg(maxJsonNesting));
    }
    // When err is null, a syntax error shows only as a null document, so such a caller has to test
    // the document's kind.
    return QJsonDocument::fromJson(body, err);
}

// Names that become quoted identifiers may hold anything but NUL, which would cut them short.
QString identifier(const QString &name, const QString &what) {
    // The NUL is also stripped from the name quoted in the error message.
    if (name.isEmpty() || name.contains(QChar(0))) {
        fail(400, "PGRST100", QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, QString(name).remove(QChar(0))));
    }
    return name;
}

Op operatorOf(const Filter &f) {
    static const QHash<QString, Op> ops = {{"eq", Op::Eq},       {"neq", Op::Neq},
                                           {"gt", Op::Gt},       {"gte", Op::Gte},
                                           {"lt", Op::Lt},       {"lte", Op::Lte},
                                           {"like", Op::Like},   {"ilike", Op::Ilike},
                                           {"match", Op::Match}, {"imatch", Op::Imatch},
                                           {"cs", Op::Contains}, {"cd", Op::ContainedIn},
                                           {"ov", Op::Overlaps}, {"isdistinct", Op::IsDistinct},
                                           {"in", Op::In}};
    if (f.op == "is") {
        static const QHash<QString, Op> tests = {{"null", Op::IsNull},
                                                 {"not_null", Op::IsNotNull},
                                                 {"true", Op::IsTrue},
                                                 {"false", Op::IsFalse},
                                                 {"unknown", Op::IsUnknown}};
        // The operand is compared in lower case, so is.NULL and is.null mean the same. The
        // operator words looked up further down are case-sensitive.
        const auto it = tests.constFind(f.value.toLower());
        if (it == tests.constEnd()) {
            fail(400, "PGRST100", QStringLiteral("\"failed to parse filter (is.%1)\"").arg(f.value));
        }
        return *it;
    }
    const auto it = ops.constFind(f.op);
    if (it == ops.constEnd()) {
        fail(400, "PGRST100", QStringLiteral("\"failed to parse filter (%1.%2)\"").arg(f.op, f.value));
    }
    return *it;
}

// Adds the dotted path of every embed in the tree to out. For a select such as o:orders(items(id))
// the result is "o" and "o.items": an alias replaces the relation name, and filters have to use
// the same spelling.
void collectEmbedPaths(const QList<SelectItem> &items, const QString &prefix, QSet<QString> &out) {
    for (const SelectItem &it : items) {
        if (it.kind != SelectItem::Embed) {
            continue;
        }
        const QString path = prefix.isEmpty() ? it.embedKey() : prefix + "." + it.embedKey();
        out.insert(path);
        collectEmbedPaths(it.children, path, out);
    }
}

} // namespace

// Refuses a request that filters, orders or limits an embedded level that will not be rendered;
// otherwise the constraint would be dropped silently. Callers pass the select list that will
// really be used, which may be empty.
void requireEmbeddedLevels(const ApiRequest &req, const QList<SelectItem> &rendered) {
    QSet<QString> embeds;
    collectEmbedPaths(rendered, QString(), embeds);
    QStringList paths = req.levels.keys();
    // Sorting makes the reported path predictable when several are wrong, whatever order keys()
    // returns.
    paths.sort();
    for (const QString &path : paths) {
        // The empty path is the request's own top level, which needs no embed. Levels that
        // constrain nothing are let through.
        if (!path.isEmpty() && req.levels.value(path).constrained() && !embeds.contains(path)) {
            fail(400, "PGRST108", QStringLiteral("'%1' is not an embedded resource in this request").arg(path), {},
                 QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(path));
        }
    }
}

// Returns a reference into the catalog, or throws a 404, so callers need no null check.
const Table &Planner::requireTable(const QString &name) const {
    const Table *t = m_cat.table(name);
    if (!t) {
        fail(404, "PGRST205",
             QStringLiteral("Could not find the table '%1.%2' in the schema cache").arg(m_cat.schema, name));
    }
    return *t;
}

// Resolves a column and its JSON path. A null table means that the row shape is unknown, and then
// the column is not checked for existence; name is only used in the error message.
FieldRef Planner::field(const Table *table, const QString &name, const Field &f) const {
    if (table && !table->column(f.column)) {
        missingColumn(name, f.column);
    }
    FieldRef out{identifier(f.column, "field"), {}};
    for (const JsonStep &s : f.path) {
        PathStep step;
        step.asText = s.asText;
        bool isIndex = false;
        const qint64 index = s.key.toLongLong(&isIndex);
        // A step that reads as a whole number becomes an array index, any other becomes an object
        // key: in data->items->0 the step "items" is a key and "0" is index 0. Negative numbers
        // count as indexes too.
        if (isIndex) {
            // The database indexes arrays with an int: a wider number names no element.
            if (index < std::numeric_limits<qint32>::min() || index > std::numeric_limits<qint32>::max()) {
                fail(400, "PGRST100", QStringLiteral("\"failed to parse field (%1)\"").arg(f.column),
                     QStringLiteral("an array index from %1 to %2")
                         .arg(std::numeric_limits<qint32>::min())
                         .arg(std::numeric_limits<qint32>::max()));
            }
            step.index = index;
        } else {
            step.key = identifier(s.key, "field");
        }
        out.path.append(step);
    }
    return out;
}

// Builds one leaf condition. The shape of c.values depends on the operator: a list for In, nothing
// for the is tests, and exactly one string for the rest.
Condition Planner::condition(const Table *table, const QString &name, const Filter &f) const {
    Condition c;
    c.negate = f.negate;
    c.field = field(table, name, f.field);
    c.op = operatorOf(f);
    switch (c.op) {
    case Op::In: c.values = parseList(f.value); break;
    case Op::IsNull:
    case Op::IsNotNull:
    case Op::IsTrue:
    case Op::IsFalse:
    case Op::IsUnknown: break;
    case Op::Like:
    // The URL form writes the wildcard as *, so like.*ab* becomes the pattern %ab%. A % already in
    // the value stays and acts as a wildcard too.
    case Op::Ilike: c.values = {QString(f.value).replace('*', '%')}; break;
    case Op::Overlaps:
        // Arrays overlap with a list written in parentheses.
        c.values = {f.value.startsWith('(') && f.value.endsWith(')') && table
                        ? "{" + f.value.mid(1, f.value.size() - 2) + "}"
                        : f.value};
        break;
    default: c.values = {f.value}; break;
    }
    return c;
}

// Copies a logic tree node by node, with leaves going through condition(), so columns inside
// or=(...) get the same checks as plain filters. Negation is kept on the node itself and not
// pushed down to the children.
Condition Planner::logic(const Table *table, const QString &name, const LogicNode &n) const {
    if (n.isLeaf) {
        return condition(table, name, n.filter);
    }
    Condition c;
    c.kind = n.isOr ? Condition::Any : Condition::All;
    c.negate = n.negate;
    for (const LogicNode &child : n.children) {
        c.children.append(logic(table, name, child));
    }
    return c;
}

// Applies one level's constraints to a plan. Conditions and order terms are appended, but limit
// and offset are overwritten, so a caller that wants to force its own limit must do so after this
// call.
void Planner::narrow(ReadPlan &plan, const Table *table, const QString &name, const Level &lvl) const {
    for (const Filter &f : lvl.filters) {
        plan.where.append(condition(table, name, f));
    }
    for (const LogicNode &n : lvl.logic) {
        plan.where.append(logic(table, name, n));
    }
    for (const OrderTerm &t : lvl.order) {
        plan.order.append({field(table, name, t.field), t.desc, t.nulls});
    }
    plan.limit = lvl.limit;
    plan.offset = lvl.offset;
}

// Builds the outputs of one level and, recursively, of its embeds. It narrows each embedded child
// but not the plan it returns, because callers treat the top level differently: read() narrows the
// result, while mutate() puts those filters on the write itself. The path is empty at the top and
// dotted below it.
ReadPlan Planner::level(const Table *table, const QString &name, const QList<SelectItem> &items, const ApiRequest &req,
                        const QString &path) const {
    ReadPlan plan;
    plan.schema = m_cat.schema;
    plan.relation = table ? table->name : QString();
    for (const SelectItem &it : items) {
        if (it.kind == SelectItem::Star) {
            // Without a table there are no columns to list, so the star is left as a flag instead
            // of being expanded.
            if (!table) {
                plan.allColumns = true;
                continue;
            }
            for (const Column &c : table->columns) {
                plan.outputs.append({c.name, false, {c.name, {}}, {}, -1, c.type});
            }
            continue;
        }
        if (it.kind == SelectItem::Column) {
            Output out;
            out.field = field(table, name, it.field);
            out.name = identifier(it.alias.isEmpty() ? it.field.outputName() : it.alias, "select parameter");
            if (!it.cast.isEmpty()) {
                // m_types turns the requested cast into a type name. If it is not set or gives an
                // empty string, the cast is refused, so the raw text of the request never becomes
                // castType.
                out.castType = m_types ? m_types(it.cast) : QString();
                if (out.castType.isEmpty()) {
                    fail(400, "42704", QStringLiteral("type \"%1\" does not exist").arg(it.cast));
                }
            }
            // An explicit cast decides the output type. Otherwise the column's own type applies,
            // but only to a plain column: a value reached through a JSON path does not have the
            // column's type, so the type stays empty.
            if (!out.castType.isEmpty()) {
                out.type = out.castType;
            } else if (out.field.path.isEmpty() && table) {
                const Column *c = table->column(out.field.column);
                out.type = c ? c->type : QString();
            }
            plan.outputs.append(out);
            continue;
        }
        if (!table) {
            fail(400, "PGRST200", "Embedding needs a table or view");
        }
        const Relationship rel = relationship(*table, it);
        const Table &child = requireTable(rel.childTable);
        const QString childPath = path.isEmpty() ? it.embedKey() : path + "." + it.embedKey();
        EmbedPlan embed{rel, level(&child, child.name, it.children, req, childPath), it.inner};
        // Filters for the child are looked up under its dotted path, the same spelling
        // requireEmbeddedLevels() checks.
        narrow(embed.child, &child, child.name, req.levels.value(childPath));
        // A to-one embed has at most one row. This has to follow narrow(), which would otherwise
        // put the request's limit and offset back.
        if (rel.toOne) {
            embed.child.limit = 1;
            embed.child.offset.reset();
        }
        // The output refers to its embed by position in plan.embeds. The size is read before the
        // push_back below, so the first embed gets index 0; swapping the two steps would make each
        // index one too high.
        plan.outputs.append({identifier(it.alias.isEmpty() ? it.relation : it.alias, "select parameter"),
                             true,
                             {},
                             {},
                             int(plan.embeds.size()),
                             {}});
        plan.embeds.push_back(std::move(embed));
    }
    return plan;
}

// Finds the foreign key that joins parent and child. A key held by the parent gives a to-one
// relationship, a key held by the child gives a to-many one. Exactly one candidate must remain:
// none is a 400, several are a 300 that lists the choices.
Relationship Planner::relationship(const Table &parent, const SelectItem &it) const {
    const QString childName = it.relation;
    auto notFound = [&] {
        fail(400, "PGRST200",
             QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                 .arg(parent.name, childName),
             QStringLiteral(
                 "Searched for a foreign key relationship between '%1' and '%2' in the schema '%3', but no matches "
                 "were found.")
                 .arg(parent.name, childName, m_cat.schema));
    };
    if (!m_cat.table(childName)) {
        notFound();
    }
    QList<Relationship> found;
    for (const ForeignKey &fk : m_cat.foreignKeys) {
        if (fk.fromTable == parent.name && fk.toTable == childName) {
            found.append({childName, true, fk.fromColumns, fk.toColumns, fk.name});
        }
        // A table that refers to itself matches both tests. Without a hint only the to-one
        // direction is kept, so a plain embed is not ambiguous because of a single key.
        if (fk.fromTable == childName && fk.toTable == parent.name &&
            !(parent.name == childName && it.hint.isEmpty())) {
            found.append({childName, false, fk.toColumns, fk.fromColumns, fk.name});
        }
    }
    if (!it.hint.isEmpty()) {
        QList<Relationship> hinted;
        for (const Relationship &r : found) {
            const bool byName = r.constraintName == it.hint;
            // A hint may name the constraint or the foreign key column, which sits on the parent
            // for to-one and on the child for to-many. It is compared as a one-item list, so a key
            // over several columns can be picked only by its constraint name.
            const bool byColumn = (r.toOne ? r.parentColumns : r.childColumns) == QStringList{it.hint};
            if (byName || byColumn) {
                hinted.append(r);
            }
        }
        found = hinted;
    }
    if (found.isEmpty()) {
        notFound();
    }
    if (found.size() > 1) {
        QStringList options;
        for (const Relationship &r : found) {
            options.append("'" + childName + "!" + r.constraintName + "'");
        }
        fail(300, "PGRST201",
             QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                 .arg(parent.name, childName),
             QStringLiteral("%1 relationships found").arg(found.size()),
             QStringLiteral(
                 "Try changing '%1' to one of the following: %2. Find the desired relationship in the 'details' key.")
                 .arg(childName, options.join(", ")));
    }
    return found.first();
}

ReadPlan Planner::read(const QString &tableName, const ApiRequest &req) const {
    const Table &table = requireTable(tableName);
    requireEmbeddedLevels(req, req.select);
    ReadPlan plan = level(&table, table.name, req.select, req, QString());
    narrow(plan, &table, table.name, req.root());
    return plan;
}

// Decides which columns a write touches. An explicit columns parameter wins and skips the
// comparison of row keys; otherwise the body's keys are used. An empty array gives no columns.
// Either way, every name must exist in the table.
QStringList Planner::bodyColumns(const Table &table, const QJsonValue &body, const ApiRequest &req) const {
    QStringList cols;
    if (req.columns) {
        cols = *req.columns;
    } else if (body.isObject()) {
        cols = body.toObject().keys();
    } else if (body.isArray() && !body.toArray().isEmpty()) {
        const QJsonArray rows = body.toArray();
        if (!rows.first().isObject()) {
            invalidBody("All object keys must match");
        }
        cols = rows.first().toObject().keys();
        for (const auto &v : rows) {
            // QJsonObject returns its keys sorted, so {"a":1,"b":2} and {"b":3,"a":4} match, while
            // a row that lacks or adds a key is refused.
            if (!v.isObject() || v.toObject().keys() != cols) {
                invalidBody("All object keys must match");
            }
        }
    }
    for (const QString &c : cols) {
        if (!table.column(c)) {
            fail(400, "PGRST204",
                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name));
        }
    }
    return cols;
}

// Plans an insert, update or delete. The relation's capabilities are checked before the body is
// parsed, and the part that returns rows is added last, as it is common to all three kinds.
MutatePlan Planner::mutate(const QString &tableName, const QByteArray &method, const QByteArray &body,
                           const ApiRequest &req) const {
    const Table &table = requireTable(tableName);
    const bool representation = req.prefer.returnMode == "representation";
    // Embedded levels only shape a returned representation; without one they would be ignored.
    requireEmbeddedLevels(req, representation ? req.select : QList<SelectItem>());
    MutatePlan plan;
    plan.schema = m_cat.schema;
    plan.table = table.name;
    const bool insert = method == "POST" || method == "PUT";
    if (insert) {
        if (!table.insertable) {
            fail(405, "PGRST105", "Cannot insert into this relation");
        }
        // Merging rewrites existing rows, so it needs update rights on top of insert. A POST that
        // ignores duplicates needs insert only.
        if ((method == "PUT" || req.prefer.resolution == "merge-duplicates") && !table.updatable) {
            fail(405, "PGRST105", "Cannot update this relation");
        }
        QJsonParseError err{};
        const QJsonDocument doc = jsonBody(body, &err);
        if (err.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray())) {
            invalidBody();
        }
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        plan.kind = MutatePlan::Insert;
        plan.insert.columns = bodyColumns(table, value, req);
        // A single object is wrapped in brackets, so rowsJson is an array in both cases and agrees
        // with rowCount.
        plan.insert.rowsJson = doc.isObject() ? "[" + body + "]" : body;
        const QJsonArray rows = doc.isObject() ? QJsonArray{doc.object()} : doc.array();
        plan.insert.rowCount = rows.size();
        // Records for each row which of the columns it really contains, so that a missing key can
        // be told from an explicit null. With columns a and b, the rows {"a":1} and
        // {"a":2,"b":null} give [true,false] and [true,true].
        if (req.prefer.missingDefault) {
            QList<QList<bool>> present;
            for (const auto &row : rows) {
                QList<bool> has;
                for (const QString &c : plan.insert.columns) {
                    has.append(row.toObject().contains(c));
                }
                present.append(has);
            }
            plan.insert.present = present;
        }
        const QString resolution = req.prefer.resolution;
        if (resolution == "merge-duplicates" || resolution == "ignore-duplicates" || method == "PUT") {
            // PUT without a stated resolution merges; only ignore-duplicates selects Ignore.
            plan.insert.conflict = resolution == "ignore-duplicates" ? InsertPlan::Ignore : InsertPlan::Merge;
            for (const QString &c : req.onConflict) {
                if (!table.column(c)) {
                    missingColumn(table.name, c);
                }
            }
            plan.insert.conflictColumns = req.onConflict.isEmpty() ? table.primaryKey : req.onConflict;
            // A conflict needs columns to be detected on: on_conflict first, then the primary key.
            // A body without any columns is let through without them.
            if (plan.insert.conflictColumns.isEmpty() && !plan.insert.columns.isEmpty()) {
                fail(400, "PGRST100", "Upsert needs on_conflict or a primary key");
            }
        }
    } else if (method == "PATCH" || method == "DELETE") {
        plan.kind = method == "PATCH" ? MutatePlan::Update : MutatePlan::Delete;
        if (plan.kind == MutatePlan::Update ? !table.updatable : !table.deletable) {
            fail(405, "PGRST105",
                 plan.kind == MutatePlan::Update ? "Cannot update this relation" : "Cannot delete from this relation");
        }
        if (plan.kind == MutatePlan::Update) {
            const QJsonDocument doc = jsonBody(body);
            // No error object was passed, so this test also catches a syntax error, which yields a
            // null document. An array is refused here as well: an update takes one set of values
            // for all matching rows.
            if (!doc.isObject()) {
                invalidBody();
            }
            plan.setColumns = bodyColumns(table, doc.object(), req);
            plan.patchJson = body;
        }
        // narrow() fills a ReadPlan, so a temporary one collects the request's constraints, which
        // are then copied to the write.
        ReadPlan conditions;
        narrow(conditions, &table, table.name, req.root());
        plan.where = conditions.where;
        plan.order = conditions.order;
        plan.limit = conditions.limit;
        plan.offset = conditions.offset;
    } else {
        fail(405, "PGRST117", "Unsupported HTTP method: " + QString::fromUtf8(method));
    }
    // headers-only answers an insert with the Location of the new row, read back by its key.
    const bool headersOnly = req.prefer.returnMode == "headers-only" && insert && !table.primaryKey.isEmpty();
    if (representation || headersOnly) {
        QList<SelectItem> select = req.select;
        // The requested select is replaced by the primary key columns, since only those are needed
        // to build the Location.
        if (headersOnly) {
            select.clear();
            for (const QString &k : table.primaryKey) {
                SelectItem it;
                it.kind = SelectItem::Column;
                it.field.column = k;
                select.append(it);
            }
        }
        // The returned rows are not narrowed by the top-level filters, which already went to the
        // write. Filters on embedded levels still apply, because level() handles those itself.
        plan.returning = level(&table, table.name, select, req, QString());
        if (headersOnly) {
            plan.locationKeys = table.primaryKey;
        }
    }
    return plan;
}

// Collects the argument names of all overloads of a function; an unknown function gives an empty
// set.
QSet<QString> Planner::argumentNames(const QString &function) const {
    QSet<QString> names;
    for (const Function &f : m_cat.functions.value(function)) {
        for (const FunctionArg &a : f.args) {
            names.insert(a.name);
        }
    }
    return names;
}

namespace {
// A JSON argument as text the argument's type reads.
CallArgument argument(const FunctionArg &a, const QJsonValue &v) {
    CallArgument out{a.name, a.type, {}, false, a.variadic};
    // A null argument is still passed, but with its value left unset, which differs from leaving
    // the argument out and getting its default.
    if (v.isNull() || v.isUndefined()) {
        return out;
    }
    if (v.isString()) {
        out.value = v.toString().toUtf8();
    } else if (v.isBool()) {
        out.value = v.toBool() ? "true" : "false";
    } else if (v.isDouble()) {
        // The number is put in an array because a QJsonDocument holds only an array or an object
        // at its top. The brackets are then cut off: [1.5] becomes 1.5.
        const QByteArray t = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        out.value = t.mid(1, t.size() - 2);
    } else {
        out.value = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        // Set only when a JSON array meets an argument of array type. An array sent to a json
        // argument stays ordinary JSON text.
        out.arrayFromJson = v.isArray() && a.isArray;
    }
    return out;
}
} // namespace

// Plans a function call. Arguments come from the query string for GET and HEAD and from a JSON
// object in the body for other methods, where an empty body means no arguments. Overloads are
// chosen by argument names, not by the types of the values.
CallPlan Planner::call(const QString &name, const QByteArray &method, const QByteArray &body,
                       const ApiRequest &req) const {
    requireEmbeddedLevels(req, req.select);
    QJsonObject args;
    const bool isGet = method == "GET" || method == "HEAD";
    if (isGet) {
        for (const auto &[k, v] : req.arguments) {
            args.insert(k, v);
        }
    } else if (!body.trimmed().isEmpty()) {
        QJsonParseError err{};
        const QJsonDocument doc = jsonBody(body, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            invalidBody();
        }
        args = doc.object();
    }
    // fn will point into this local list, so the list has to live until the plan is finished.
    const QList<Function> candidates = m_cat.functions.value(name);
    const Function *fn = nullptr;
    bool singleJson = false;
    for (const Function &f : candidates) {
        bool fits = true;
        QSet<QString> names;
        for (const FunctionArg &a : f.args) {
            names.insert(a.name);
            // An overload fits when every argument without a default is supplied and no supplied
            // name is unknown to it. For f(a, b default), {"a":1} fits, while {"b":1} and
            // {"a":1,"c":2} do not.
            if (!a.hasDefault && !args.contains(a.name)) {
                fits = false;
            }
        }
        for (const QString &k : args.keys()) {
            if (!names.contains(k)) {
                fits = false;
            }
        }
        if (fits) {
            fn = &f;
            singleJson = false;
            break;
        }
        // A function with one unnamed json argument can take the whole body. It is only a
        // fallback: the search goes on, and a later overload that fits by name replaces it.
        if (f.args.size() == 1 && f.args[0].name.isEmpty() && (f.args[0].type == "json" || f.args[0].type == "jsonb")) {
            fn = &f;
            singleJson = true;
        }
    }
    if (!fn) {
        const QStringList keys = args.keys();
        const QString sig = keys.isEmpty() ? QStringLiteral("%1.%2 without parameters").arg(m_cat.schema, name)
                                           : QStringLiteral("%1.%2(%3)").arg(m_cat.schema, name, keys.join(", "));
        const QString searched = keys.isEmpty() ? QStringLiteral("without parameters")
                                                : QStringLiteral("with parameters %1").arg(keys.join(", "));
        fail(404, "PGRST202", QStringLiteral("Could not find the function %1 in the schema cache").arg(sig),
             QStringLiteral("Searched for the function %1.%2 %3 or with a single unnamed json/jsonb parameter, but no "
                            "matches were found in the schema cache.")
                 .arg(m_cat.schema, name, searched));
    }
    CallPlan plan;
    plan.schema = m_cat.schema;
    plan.function = fn->name;
    if (singleJson) {
        // The body is handed over unparsed as the single argument. GET, HEAD and an empty body
        // send an empty object instead.
        const QByteArray raw = isGet || body.trimmed().isEmpty() ? QByteArray("{}") : body;
        plan.arguments.append({QString(), fn->args[0].type, raw, false, false});
    } else {
        for (const FunctionArg &a : fn->args) {
            // Arguments that were not supplied are left out of the plan, so the function's
            // defaults apply. The order follows the declaration, not the request.
            if (args.contains(a.name)) {
                plan.arguments.append(argument(a, args.value(a.name)));
            }
        }
    }
    if (fn->returnsVoid) {
        plan.result = CallPlan::Void;
    } else if (fn->returnsComposite) {
        plan.result = fn->returnsSet ? CallPlan::Rows : CallPlan::SingleRow;
        // The table stays null when the function's row type is not a catalog table. Then columns
        // are not checked, a star means all columns, and embedding is refused by level().
        const Table *table = fn->returnTable.isEmpty() ? nullptr : m_cat.table(fn->returnTable);
        const QString shapeName = fn->returnTable.isEmpty() ? fn->name : fn->returnTable;
        plan.rows = level(table, shapeName, req.select, req, QString());
        // level() fills in the table's name, but these rows come from the function's result, so
        // the relation is cleared again.
        plan.rows.relation.clear();
        narrow(plan.rows, table, fn->name, req.root());
    } else {
        plan.result = fn->returnsSet ? CallPlan::Scalars : CallPlan::Scalar;
    }
    return plan;
}

} // namespace localbase::rest
