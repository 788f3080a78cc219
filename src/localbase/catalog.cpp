/*
 * Fills a Catalog from one schema with four queries on one connection: relations with their
 * columns, primary keys, foreign keys, then functions. The column query runs first because it
 * creates the Table entries that the primary key rows are added to. The schema name goes in as the
 * bound parameter $1, not as part of the SQL text. Rows are appended as they arrive, so the order
 * by clauses decide the order of columns and key parts.
 */
#include "catalog.h"

#include "pg.h"

namespace localbase {

Catalog Catalog::load(PgConnection &c, const QString &schema) {
    Catalog cat;
    cat.schema = schema;
    const QByteArray s = schema.toUtf8();
    // One row per column of ordinary, partitioned and foreign tables, views and materialized
    // views; attnum > 0 leaves out system columns. The events mask has bit 4 for update, 8 for
    // insert and 16 for delete, so a plain table gives 28 and all three flags come out true. The
    // second argument, true, counts what a view takes through its triggers.
    auto cols = c.exec(R"(
        select c.relname, a.attname, format_type(a.atttypid, a.atttypmod), t.typcategory = 'A',
               w.events & 8 <> 0, w.events & 4 <> 0, w.events & 16 <> 0
          from pg_class c
          cross join lateral (select pg_relation_is_updatable(c.oid::regclass, true) as events) w
          join pg_namespace n on n.oid = c.relnamespace
          join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
          join pg_type t on t.oid = a.atttypid
         where n.nspname = $1 and c.relkind in ('r', 'v', 'm', 'p', 'f')
         order by c.relname, a.attnum)",
                       {s});
    for (int i = 0; i < cols.rows(); ++i) {
        const QString tn = cols.text(i, 0);
        // The first row of a relation creates its entry and later rows find it again; the flags
        // are the same in each row, and just the column is new. A relation without columns gives
        // no row and so no entry.
        Table &t = cat.tables[tn];
        t.schema = schema;
        t.name = tn;
        t.insertable = cols.value(i, 4) == "t";
        t.updatable = cols.value(i, 5) == "t";
        t.deletable = cols.value(i, 6) == "t";
        t.columns.append({cols.text(i, 1), cols.text(i, 2), cols.value(i, 3) == "t"});
    }
    // The ordinality follows the index, not the table: a primary key (b, a) gives b, a even where
    // a is the earlier column.
    auto pks = c.exec(R"(
        select c.relname, a.attname
          from pg_index i
          join pg_class c on c.oid = i.indrelid
          join pg_namespace n on n.oid = c.relnamespace
          join lateral unnest(i.indkey) with ordinality k(attnum, ord) on true
          join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
         where n.nspname = $1 and i.indisprimary
         order by c.relname, k.ord)",
                      {s});
    for (int i = 0; i < pks.rows(); ++i) {
        // Looked up with find, because the [] operator would add an empty table for a name that
        // the column query did not return.
        auto it = cat.tables.find(pks.text(i, 0));
        if (it != cat.tables.end()) {
            it->primaryKey.append(pks.text(i, 1));
        }
    }
    // Both ends must lie in the schema. The two column lists are ordered by position in the
    // constraint, so entry k of fromColumns refers to entry k of toColumns.
    auto fks = c.exec(R"(
        select con.conname, src.relname, dst.relname,
               array_to_string(array(select a.attname from unnest(con.conkey) with ordinality k(n, o)
                 join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n order by k.o), ','),
               array_to_string(array(select a.attname from unnest(con.confkey) with ordinality k(n, o)
                 join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n order by k.o), ',')
          from pg_constraint con
          join pg_class src on src.oid = con.conrelid
          join pg_namespace sn on sn.oid = src.relnamespace
          join pg_class dst on dst.oid = con.confrelid
          join pg_namespace dn on dn.oid = dst.relnamespace
         where con.contype = 'f' and sn.nspname = $1 and dn.nspname = $1
         order by con.conname)",
                      {s});
    for (int i = 0; i < fks.rows(); ++i) {
        cat.foreignKeys.append(
            {fks.text(i, 0), fks.text(i, 1), fks.text(i, 3).split(','), fks.text(i, 2), fks.text(i, 4).split(',')});
    }
    // prokind 'f' leaves out procedures, aggregates and window functions.
    auto fns = c.exec(R"(
        select p.proname, p.proretset, rt.typtype = 'c' or p.prorettype = 'record'::regtype,
               p.prorettype = 'void'::regtype,
               coalesce((select rc.relname from pg_class rc where rc.oid = rt.typrelid), ''),
               p.pronargs, p.pronargdefaults,
               coalesce(array_to_string(p.proargnames, ',', ''), ''),
               coalesce(array_to_string(p.proargmodes, ',', ''), ''),
               coalesce((select string_agg(format_type(x.t, null), '|' order by x.o)
                           from unnest(p.proallargtypes) with ordinality x(t, o)), ''),
               coalesce((select string_agg(format_type(x.t, null), '|' order by x.o)
                           from unnest(p.proargtypes::oid[]) with ordinality x(t, o)), ''),
               coalesce((select string_agg((tt.typcategory = 'A')::text, '|' order by x.o)
                           from unnest(p.proargtypes::oid[]) with ordinality x(t, o)
                           join pg_type tt on tt.oid = x.t), '')
          from pg_proc p
          join pg_namespace n on n.oid = p.pronamespace
          join pg_type rt on rt.oid = p.prorettype
         where n.nspname = $1 and p.prokind = 'f')",
                      {s});
    for (int i = 0; i < fns.rows(); ++i) {
        Function f;
        f.schema = schema;
        f.name = fns.text(i, 0);
        f.returnsSet = fns.value(i, 1) == "t";
        f.returnsComposite = fns.value(i, 2) == "t";
        f.returnsVoid = fns.value(i, 3) == "t";
        // Empty for a scalar result. A standalone composite type gives its name too, though tables
        // has no entry for it, so a lookup there can return null.
        f.returnTable = fns.text(i, 4);
        const int nargs = fns.value(i, 5).toInt();
        const int ndefaults = fns.value(i, 6).toInt();
        const QStringList names = fns.text(i, 7).split(',');
        // Splitting an empty string yields a list with one empty item, which would no longer count
        // as "no modes recorded" below, and every argument would be dropped.
        const QStringList modes = fns.text(i, 8).isEmpty() ? QStringList() : fns.text(i, 8).split(',');
        const QStringList inTypes = fns.text(i, 10).split('|');
        const QStringList inArrays = fns.text(i, 11).split('|');
        // Input arguments are those with mode i, b or v (or all, when no modes are recorded).
        QStringList inNames;
        QString inModes;
        // Names and modes also cover output columns, while the input types do not. With modes
        // i,o,i and names a,b,c this keeps a and c, which then line up with the two input types.
        for (int k = 0; k < names.size(); ++k) {
            const QString mode = modes.isEmpty() ? QStringLiteral("i") : modes.value(k);
            if (mode == "i" || mode == "b" || mode == "v") {
                inNames.append(names.value(k));
                inModes += mode;
            }
        }
        for (int k = 0; k < nargs; ++k) {
            FunctionArg a;
            a.name = inNames.value(k);
            a.type = inTypes.value(k);
            // This flag was cast to text inside the query and reads "true"; a plain boolean column
            // reads "t".
            a.isArray = inArrays.value(k) == "true";
            // Defaults can only belong to the last input arguments: with 3 arguments and 1
            // default, only k = 2 has one.
            a.hasDefault = k >= nargs - ndefaults;
            a.variadic = inModes.mid(k, 1) == "v";
            f.args.append(a);
        }
        // Overloads share a name, so each is added to that name's list.
        cat.functions[f.name].append(f);
    }
    return cat;
}

} // namespace localbase
