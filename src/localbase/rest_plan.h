#pragma once
// A REST request resolved against the catalog: which relations, columns, relationships and
// types it names, checked, with the conditions, order and paging of each level. Every
// schema error of the request (PGRST1xx for what it may not combine, PGRST2xx for names the
// schema cache does not hold) is raised here; rendering a plan as SQL cannot fail.

#include "catalog.h"
#include "rest_request.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace localbase::rest {

// One step of a JSON path: a key (bound as a value) or an array index (a parsed integer).
struct PathStep {
    QString key;
    std::optional<qint64> index;
    bool asText = false;
};

// A column of the level's relation, optionally followed into its JSON.
struct FieldRef {
    QString column;
    QList<PathStep> path;
};

enum class Op {
    Eq,
    Neq,
    Gt,
    Gte,
    Lt,
    Lte,
    Like,
    Ilike,
    Match,
    Imatch,
    Contains,
    ContainedIn,
    Overlaps,
    IsDistinct,
    In,
    IsNull,
    IsNotNull,
    IsTrue,
    IsFalse,
    IsUnknown
};

// A tree of conditions: a leaf compares a field with values, a branch joins its children.
struct Condition {
    enum Kind { Leaf, All, Any } kind = Leaf;
    bool negate = false;
    FieldRef field;
    Op op = Op::Eq;
    QStringList values; // bound; one for a comparison, any number for In, none for the Is tests
    QList<Condition> children;
};

struct OrderBy {
    FieldRef field;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

// A relationship from a parent level to an embedded one, by a foreign key.
struct Relationship {
    QString childTable;
    bool toOne = false;
    QStringList parentColumns;
    QStringList childColumns;
    QString constraintName;
};

struct EmbedPlan;

// One output of a level: a field (with an optional cast to a type the catalog named) or an
// embedded relation, under its output name.
struct Output {
    QString name;
    bool isEmbed = false;
    FieldRef field;
    QString castType; // canonical type name as the database formats it, or empty
    int embed = -1;   // index into ReadPlan::embeds
    // The type of a plain column's value as the catalog formats it (the cast's when there is one);
    // empty when a JSON path picks the value, whose type is then json, jsonb or text.
    QString type;
};

// Reading one level: from a table or view (or, for the root of a function call, its result).
struct ReadPlan {
    QString schema;
    QString relation;        // empty when the rows come from a function call
    bool allColumns = false; // every column of a row of unknown shape
    QList<Output> outputs;
    std::vector<EmbedPlan> embeds;
    QList<Condition> where; // all must hold
    QList<OrderBy> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

struct EmbedPlan {
    Relationship relationship;
    ReadPlan child;
    bool inner = false; // the parent row is kept only when the embed has a row
};

struct InsertPlan {
    QStringList columns;
    QByteArray rowsJson; // a JSON array of objects
    qsizetype rowCount = 0;
    // With missing=default, which columns each row names (the others take their default).
    std::optional<QList<QList<bool>>> present;
    enum Conflict { Fail, Merge, Ignore } conflict = Fail;
    QStringList conflictColumns;
};

struct MutatePlan {
    enum Kind { Insert, Update, Delete } kind = Insert;
    QString schema;
    QString table;
    InsertPlan insert;
    QStringList setColumns; // update
    QByteArray patchJson;   // update: one JSON object
    QList<Condition> where; // update and delete
    QList<OrderBy> order;   // with limit or offset: which rows are the first
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    std::optional<ReadPlan> returning; // the written rows as the client asked to see them
    QStringList locationKeys;          // headers-only: the key columns the Location header names
};

struct CallArgument {
    QString name;               // empty for a single unnamed json argument
    QString type;               // as the catalog formats it
    QByteArray value;           // text for the cast; null for SQL NULL
    bool arrayFromJson = false; // a JSON array given for an array argument
    bool variadic = false;      // passed as the function's variadic array
};

struct CallPlan {
    QString schema;
    QString function;
    QList<CallArgument> arguments;
    enum Result { Rows, SingleRow, Scalar, Scalars, Void } result = Scalar;
    ReadPlan rows; // Rows and SingleRow: how the returned rows are shaped and narrowed
};

// Canonical type name for a name a client wrote in a cast, as the database resolves it; empty
// when it names no type.
using TypeResolver = std::function<QString(const QString &)>;

class Planner {
public:
    Planner(const Catalog &catalog, TypeResolver types) : m_cat(catalog), m_types(std::move(types)) { }

    ReadPlan read(const QString &table, const ApiRequest &req) const;
    MutatePlan mutate(const QString &table, const QByteArray &method, const QByteArray &body,
                      const ApiRequest &req) const;
    // `body` is the JSON object of a POST call; arguments of a GET call come from the query.
    CallPlan call(const QString &function, const QByteArray &method, const QByteArray &body,
                  const ApiRequest &req) const;
    // The names a function of that name takes, so a GET call's query can be split into them.
    QSet<QString> argumentNames(const QString &function) const;

private:
    const Table &requireTable(const QString &name) const;
    ReadPlan level(const Table *table, const QString &name, const QList<SelectItem> &items, const ApiRequest &req,
                   const QString &path) const;
    FieldRef field(const Table *table, const QString &name, const Field &f) const;
    Condition condition(const Table *table, const QString &name, const Filter &f) const;
    Condition logic(const Table *table, const QString &name, const LogicNode &n) const;
    void narrow(ReadPlan &plan, const Table *table, const QString &name, const Level &lvl) const;
    Relationship relationship(const Table &parent, const SelectItem &it) const;
    QStringList bodyColumns(const Table &table, const QJsonValue &body, const ApiRequest &req) const;

    const Catalog &m_cat;
    TypeResolver m_types;
};

// A filter, order or limit on a level that no rendered embed uses would be dropped silently; for a
// write that means fewer conditions than the client sent, so it is refused (PGRST108).
void requireEmbeddedLevels(const ApiRequest &req, const QList<SelectItem> &rendered);

} // namespace localbase::rest
