#include "rest_sql.h"

#include <algorithm>

#include <QSet>

namespace localbase::rest {

namespace {

// A quoted identifier (the planner has refused names with NUL).
QString q(const QString &ident) {
    QString out;
    out.reserve(ident.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : ident) {
        if (c == QLatin1Char('"')) {
            out += QLatin1Char('"');
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Whether the gateway writes an output's JSON from its text as the database would, by the type
// the result names: it does for numbers, booleans, JSON and text, not for dates and times (written
// differently in JSON), arrays, or composite and custom types.
bool writtenFromText(const Output &o) {
    if (o.type.isEmpty()) {
        return !o.field.path.isEmpty(); // a JSON path answers json, jsonb or text
    }
    static const QSet<QString> plain{"smallint", "integer",           "bigint",   "numeric", "real",
                                     "boolean",  "double precision",  "text",     "uuid",    "json",
                                     "jsonb",    "character varying", "character"};
    const qsizetype typmod = o.type.indexOf(QLatin1Char('('));
    return o.type.endsWith(QLatin1Char(')')) && typmod > 0 ? plain.contains(o.type.left(typmod))
                                                           : plain.contains(o.type);
}

// Collects the parameters of one statement and hands out table aliases.
class Renderer {
public:
    PgParams params;

    QString bind(const QString &value) {
        params.append(value.toUtf8());
        return QStringLiteral("$%1").arg(params.size());
    }
    QString bindBytes(const QByteArray &value) {
        params.append(value);
        return QStringLiteral("$%1").arg(params.size());
    }
    QString alias() { return QStringLiteral("_lb%1").arg(m_aliases++); }

    QString field(const QString &alias, const FieldRef &f) {
        QString e = alias + "." + q(f.column);
        for (const PathStep &step : f.path) {
            const QString key =
                step.index ? "(" + QString::number(*step.index) + ")" : "(" + bind(step.key) + "::text)";
            e = "(" + e + (step.asText ? "->>" : "->") + key + ")";
        }
        return e;
    }

    QString condition(const QString &alias, const Condition &c) {
        QString e;
        if (c.kind != Condition::Leaf) {
            QStringList parts;
            for (const Condition &child : c.children) {
                parts.append(condition(alias, child));
            }
            if (parts.isEmpty()) {
                parts.append(c.kind == Condition::Any ? "false" : "true");
            }
            e = "(" + parts.join(c.kind == Condition::Any ? " or " : " and ") + ")";
            return c.negate ? "not " + e : e;
        }
        const QString col = field(alias, c.field);
        switch (c.op) {
        case Op::IsNull: e = col + " is null"; break;
        case Op::IsNotNull: e = col + " is not null"; break;
        case Op::IsTrue: e = col + " is true"; break;
        case Op::IsFalse: e = col + " is false"; break;
        case Op::IsUnknown: e = col + " is unknown"; break;
        case Op::In: {
            QStringList binds;
            for (const QString &v : c.values) {
                binds.append(bind(v));
            }
            e = binds.isEmpty() ? QStringLiteral("false") : col + " in (" + binds.join(", ") + ")";
            break;
        }
        default: e = col + " " + binaryOperator(c.op) + " " + bind(c.values.value(0)); break;
        }
        return c.negate ? "not (" + e + ")" : e;
    }

    static QString binaryOperator(Op op) {
        switch (op) {
        case Op::Eq: return "=";
        case Op::Neq: return "<>";
        case Op::Gt: return ">";
        case Op::Gte: return ">=";
        case Op::Lt: return "<";
        case Op::Lte: return "<=";
        case Op::Like: return "like";
        case Op::Ilike: return "ilike";
        case Op::Match: return "~";
        case Op::Imatch: return "~*";
        case Op::Contains: return "@>";
        case Op::ContainedIn: return "<@";
        case Op::Overlaps: return "&&";
        case Op::IsDistinct: return "is distinct from";
        default: return "=";
        }
    }

    QString where(const QString &alias, const QList<Condition> &conds, QStringList extra = {}) {
        QStringList parts;
        for (const Condition &c : conds) {
            parts.append(condition(alias, c));
        }
        parts += extra;
        return parts.isEmpty() ? QString() : " where " + parts.join(" and ");
    }

    QString order(const QString &alias, const QList<OrderBy> &terms) {
        QStringList parts;
        for (const OrderBy &t : terms) {
            QString p = field(alias, t.field) + (t.desc ? " desc" : " asc");
            if (t.nulls == 1) {
                p += " nulls first";
            } else if (t.nulls == 2) {
                p += " nulls last";
            }
            parts.append(p);
        }
        return parts.isEmpty() ? QString() : " order by " + parts.join(", ");
    }

    QString paging(std::optional<qint64> limit, std::optional<qint64> offset) {
        QString s;
        if (limit) {
            s += " limit " + bind(QString::number(*limit)) + "::bigint";
        }
        if (offset && *offset) {
            s += " offset " + bind(QString::number(*offset)) + "::bigint";
        }
        return s;
    }

    // where, order by, limit and offset in that order (parameters are numbered as they are bound).
    QString narrowing(const QString &alias, const QList<Condition> &conds, const QStringList &extra,
                      const QList<OrderBy> &terms, std::optional<qint64> limit, std::optional<qint64> offset) {
        QString s = where(alias, conds, extra);
        s += order(alias, terms);
        s += paging(limit, offset);
        return s;
    }

    // The select list and lateral joins of one level read from `alias`; `conds` gains the
    // conditions that inner embeds put on the parent row. For rows answered as text, a value
    // whose text is not its JSON is converted by the database.
    QString level(const ReadPlan &plan, const QString &alias, QString &laterals, QStringList &conds,
                  bool asText = false) {
        QStringList out;
        if (plan.allColumns) {
            out.append(alias + ".*");
        }
        for (const Output &o : plan.outputs) {
            if (!o.isEmbed) {
                const QString e = field(alias, o.field);
                const QString value = o.castType.isEmpty() ? e : "(" + e + ")::" + o.castType;
                out.append((asText && !writtenFromText(o) ? "to_json(" + value + ")" : value) + " as " + q(o.name));
                continue;
            }
            const EmbedPlan &embed = plan.embeds[size_t(o.embed)];
            const QString childAlias = this->alias();
            QString childLaterals;
            QStringList childConds;
            const QString childSelect = level(embed.child, childAlias, childLaterals, childConds);
            const Relationship &rel = embed.relationship;
            QStringList join;
            for (int i = 0; i < rel.parentColumns.size(); ++i) {
                join.append(childAlias + "." + q(rel.childColumns[i]) + " = " + alias + "." + q(rel.parentColumns[i]));
            }
            const QString childSql = "select " + childSelect + " from " + q(embed.child.schema) + "." +
                                     q(embed.child.relation) + " " + childAlias + childLaterals +
                                     narrowing(childAlias, embed.child.where, join + childConds, embed.child.order,
                                               embed.child.limit, embed.child.offset);
            const QString x = this->alias();
            const QString e = this->alias();
            const QString agg = rel.toOne ? "row_to_json(" + x + ")" : "json_agg(" + x + ")";
            laterals +=
                " left join lateral (select " + agg + " as v from (" + childSql + ") " + x + ") " + e + " on true";
            out.append(rel.toOne ? e + ".v as " + q(o.name) : "coalesce(" + e + ".v, '[]'::json) as " + q(o.name));
            if (embed.inner) {
                conds.append(e + ".v is not null");
            }
        }
        if (out.isEmpty()) {
            out.append("null as \"_lb_empty\"");
        }
        return out.join(", ");
    }

    // The rows of a level over a source (a table, a function call or written rows).
    QString rows(const ReadPlan &plan, const QString &source, const QString &alias, bool narrowed,
                 bool asText = false) {
        QString laterals;
        QStringList conds;
        const QString select = level(plan, alias, laterals, conds, asText);
        if (!narrowed) {
            return "select " + select + " from " + source + " " + alias + laterals + where(alias, {}, conds);
        }
        return "select " + select + " from " + source + " " + alias + laterals +
               narrowing(alias, plan.where, conds, plan.order, plan.limit, plan.offset);
    }

private:
    int m_aliases = 0;
};

// [array text, row count] of a row source, built in one pass; each row's JSON text joined with
// commas, so the array comes out compact (json_agg puts a line break between rows).
QString aggregate(const QString &rows) {
    return "select '[' || coalesce(string_agg(row_to_json(_lbr)::text, ','), '') || ']', count(*) from (" + rows +
           ") _lbr";
}

QString relation(const QString &schema, const QString &name) { return q(schema) + "." + q(name); }

} // namespace

Statement renderRead(const ReadPlan &plan, bool countTotal) {
    Renderer r;
    const QString alias = r.alias();
    const QString source = relation(plan.schema, plan.relation);
    if (!countTotal && !plan.allColumns) {
        // The rows themselves: the gateway writes their JSON faster than the database would.
        const QString rows = r.rows(plan, source, alias, true, true);
        return {rows.toUtf8(), r.params, true};
    }
    QString text = aggregate(r.rows(plan, source, alias, true));
    if (countTotal) {
        const QString counted = r.alias();
        const bool innerEmbeds =
            std::any_of(plan.embeds.begin(), plan.embeds.end(), [](const EmbedPlan &e) { return e.inner; });
        if (!innerEmbeds) {
            text = "select _lbw.*, (select count(*) from " + source + " " + counted + r.where(counted, plan.where) +
                   ") from (" + text + ") _lbw";
        } else {
            // An inner embed drops the parent rows it has no row for, from the total as from the
            // rows: the total counts the rows the same filters and joins keep, before paging.
            ReadPlan joined = plan;
            joined.allColumns = false;
            joined.outputs.clear();
            for (const Output &o : plan.outputs) {
                if (o.isEmbed && plan.embeds[size_t(o.embed)].inner) {
                    joined.outputs.append(o);
                }
            }
            joined.order.clear();
            joined.limit.reset();
            joined.offset.reset();
            text = "select _lbw.*, (select count(*) from (" + r.rows(joined, source, counted, true) + ") _lbc) from (" +
                   text + ") _lbw";
        }
    }
    return {text.toUtf8(), r.params};
}

namespace {

// What `returning` names for a representation: only the columns the client selected (and those
// its embeds join on), as the hosted service does, so a column the role may not read is refused
// only when asked for.
QString returnedColumns(const ReadPlan &level, const QString &prefix) {
    if (level.allColumns) {
        return prefix + "*";
    }
    QStringList names;
    const auto add = [&names](const QString &column) {
        if (!column.isEmpty() && !names.contains(column)) {
            names.append(column);
        }
    };
    for (const Output &out : level.outputs) {
        if (!out.isEmbed) {
            add(out.field.column);
        }
    }
    for (const EmbedPlan &embed : level.embeds) {
        for (const QString &column : embed.relationship.parentColumns) {
            add(column);
        }
    }
    for (const OrderBy &o : level.order) {
        add(o.field.column);
    }
    if (names.isEmpty()) {
        return QStringLiteral("1");
    }
    QStringList quoted;
    for (const QString &column : names) {
        quoted.append(prefix + q(column));
    }
    return quoted.join(", ");
}

} // namespace

Statement renderMutation(const MutatePlan &plan) {
    Renderer r;
    const QString target = relation(plan.schema, plan.table);
    QString mutation;
    QString written = "*"; // what `returning` names for the written rows; empty when nothing is written
    if (plan.kind == MutatePlan::Insert) {
        const InsertPlan &ins = plan.insert;
        QStringList cols;
        for (const QString &c : ins.columns) {
            cols.append(q(c));
        }
        // The body is bound only where the statement reads it: a parameter the statement never
        // names has no type, and the database refuses the whole statement for it.
        if (ins.rowCount == 0) {
            mutation = "insert into " + target + " select * from " + target + " where false";
        } else if (cols.isEmpty()) {
            // Rows that name no column: each takes every column's default.
            mutation = "insert into " + target + " select from generate_series(1, " +
                       r.bindBytes(QByteArray::number(ins.rowCount)) + "::int)";
        } else if (ins.present) {
            const QString body = r.bindBytes(ins.rowsJson);
            // A key a row leaves out takes its column's default, not NULL: one VALUES row per body row,
            // each cell read from the bound body by position so numbers keep their exact text.
            QStringList values;
            for (qsizetype i = 0; i < ins.present->size(); ++i) {
                const QString record =
                    "json_populate_record(null::" + target + ", (" + body + "::json)->" + QString::number(i) + ")";
                QStringList cells;
                for (qsizetype k = 0; k < cols.size(); ++k) {
                    cells.append(ins.present->at(i).value(k) ? "(" + record + ")." + cols[k]
                                                             : QStringLiteral("default"));
                }
                values.append("(" + cells.join(", ") + ")");
            }
            mutation = "insert into " + target + " (" + cols.join(", ") + ") values " + values.join(", ");
        } else {
            const QString body = r.bindBytes(ins.rowsJson);
            mutation = "insert into " + target + " (" + cols.join(", ") + ") select " + cols.join(", ") +
                       " from json_populate_recordset(null::" + target + ", " + body + "::json)";
        }
        if (ins.conflict != InsertPlan::Fail && !cols.isEmpty()) {
            QStringList conflict;
            for (const QString &c : ins.conflictColumns) {
                conflict.append(q(c));
            }
            mutation += " on conflict (" + conflict.join(", ") + ")";
            if (ins.conflict == InsertPlan::Ignore) {
                mutation += " do nothing";
            } else {
                QStringList sets;
                for (const QString &c : cols) {
                    sets.append(c + " = excluded." + c);
                }
                mutation += " do update set " + sets.join(", ");
            }
        }
    } else {
        const QString alias = "_lbu";
        QString whereSql;
        if (!plan.limit && !plan.offset) {
            whereSql = r.where(alias, plan.where);
        } else {
            // Only the rows of the page the client asked for, in its order.
            const QString inner = r.alias();
            whereSql = " where " + alias + ".ctid = any(array(select " + inner + ".ctid from " + target + " " + inner +
                       r.narrowing(inner, plan.where, {}, plan.order, plan.limit, plan.offset) + "))";
        }
        if (plan.kind == MutatePlan::Delete) {
            mutation = "delete from " + target + " " + alias + whereSql;
            written = alias + ".*";
        } else if (plan.setColumns.isEmpty()) {
            // Nothing to change: nothing is written and nothing returned.
            mutation = "select * from " + target + " where false";
            written.clear();
        } else {
            QStringList sets;
            for (const QString &c : plan.setColumns) {
                sets.append(q(c) + " = _lbp." + q(c));
            }
            const QString body = r.bindBytes(plan.patchJson);
            mutation = "update " + target + " " + alias + " set " + sets.join(", ") +
                       " from json_populate_record(null::" + target + ", " + body + "::json) _lbp" + whereSql;
            written = alias + ".*";
        }
    }
    QString text;
    if (plan.returning) {
        const QString alias = r.alias();
        if (!written.isEmpty()) {
            written = returnedColumns(*plan.returning, plan.kind == MutatePlan::Insert ? QString() : "_lbu.");
        }
        const QString source = written.isEmpty() ? mutation : mutation + " returning " + written;
        text = "with _lbm as (" + source + ") " + aggregate(r.rows(*plan.returning, "_lbm", alias, false));
    } else {
        const QString source = written.isEmpty() ? mutation : mutation + " returning 1";
        text = "with _lbm as (" + source + ") select '[]', count(*) from _lbm";
    }
    return {text.toUtf8(), r.params};
}

Statement renderCall(const CallPlan &plan) {
    Renderer r;
    QStringList args;
    for (const CallArgument &a : plan.arguments) {
        const QString value = r.bindBytes(a.value);
        const QString expr = a.arrayFromJson ? "array(select json_array_elements_text(" + value + "::json))::" + a.type
                                             : value + "::" + a.type;
        const QString named = a.name.isEmpty() ? expr : q(a.name) + " => " + expr;
        args.append(a.variadic ? "variadic " + named : named);
    }
    const QString call = relation(plan.schema, plan.function) + "(" + args.join(", ") + ")";
    QString text;
    switch (plan.result) {
    case CallPlan::Void: text = "select " + call + ", 0"; break;
    case CallPlan::Rows:
    case CallPlan::SingleRow: text = aggregate(r.rows(plan.rows, call, r.alias(), true)); break;
    case CallPlan::Scalars:
        text = "select coalesce(json_agg(_lbv), '[]'::json)::text, count(*) from " + call + " as _lbt(_lbv)";
        break;
    case CallPlan::Scalar: text = "select coalesce(to_json(" + call + ")::text, 'null'), 1"; break;
    }
    return {text.toUtf8(), r.params};
}

} // namespace localbase::rest
