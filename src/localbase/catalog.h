#pragma once
// What the REST layer may name: tables, views, columns, foreign keys and functions of the
// exposed schema, read from the database catalog. Every identifier in a request is checked here.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace localbase {

class PgConnection;

struct Column {
    QString name;
    QString type; // format_type text
    bool isArray = false;
};

struct ForeignKey {
    QString name;
    QString fromTable;
    QStringList fromColumns;
    QString toTable;
    QStringList toColumns;
};

struct Table {
    QString schema;
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    // Which writes the relation takes at all (a view may take none, or only some through its
    // triggers); whether the caller may make them is the database's to say.
    bool insertable = true;
    bool updatable = true;
    bool deletable = true;
    const Column *column(const QString &n) const {
        for (const auto &c : columns)
            if (c.name == n) {
                return &c;
            }
        return nullptr;
    }
};

struct FunctionArg {
    QString name;
    QString type;
    bool isArray = false;
    bool hasDefault = false;
    bool variadic = false; // takes the rest of the arguments as one array
};

struct Function {
    QString schema;
    QString name;
    QList<FunctionArg> args;
    bool returnsSet = false;
    bool returnsComposite = false;
    bool returnsVoid = false;
    QString returnTable; // when it returns rows of a known table
};

class Catalog {
public:
    static Catalog load(PgConnection &c, const QString &schema);
    QString schema;
    QHash<QString, Table> tables;
    QList<ForeignKey> foreignKeys;
    QHash<QString, QList<Function>> functions;
    const Table *table(const QString &n) const {
        auto it = tables.constFind(n);
        return it == tables.constEnd() ? nullptr : &*it;
    }
};

} // namespace localbase
