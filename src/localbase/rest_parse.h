#pragma once
// Parsing of the REST query language: select lists, filters, logic trees, order terms.

#include "http_server.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace localbase::rest {

// A finished error reply thrown from deep inside request handling.
struct RestError : std::exception {
    explicit RestError(HttpResponse r) : response(std::move(r)) { }
    const char *what() const noexcept override { return "rest error"; }
    HttpResponse response;
};

struct JsonStep {
    QString key;
    bool asText = false;
};

struct Field {
    QString column;
    QList<JsonStep> path;
    // The name a field gets in the result when it has no alias.
    QString outputName() const { return path.isEmpty() ? column : path.last().key; }
};

struct SelectItem {
    enum Kind { Star, Column, Embed } kind = Star;
    QString alias;
    localbase::rest::Field field;
    QString cast;
    QString relation;
    QString hint;
    bool inner = false;
    QList<SelectItem> children;
    // How filters on this embedded level address it.
    QString embedKey() const { return alias.isEmpty() ? relation : alias; }
};

struct Filter {
    localbase::rest::Field field;
    QString op;
    QString value;
    bool negate = false;
};

struct LogicNode {
    bool isLeaf = false;
    bool isOr = false;
    bool negate = false;
    Filter filter;
    QList<LogicNode> children;
};

struct OrderTerm {
    localbase::rest::Field field;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

// How deep parentheses may nest in one select list, logic tree or list of values. The app's own
// queries nest three levels at most; a deeper one is refused (PGRST100) before anything recurses
// into it, so a long URL can neither exhaust a connection thread's stack nor its time.
inline constexpr int maxQueryNesting = 16;
// How deep arrays and objects may nest in a JSON body the REST layer reads.
inline constexpr int maxJsonNesting = 64;

// Refuses `text` (a query value) with PGRST100 when its parentheses outside double quotes nest
// deeper than maxQueryNesting. One pass.
void requireShallowQuery(const QString &text);
// Whether the arrays and objects of JSON text nest at most maxJsonNesting deep. One pass over the
// bytes, before any parser recurses into them; text that is not JSON is left to the parser.
bool jsonNestingWithinBound(QByteArrayView json);

QList<SelectItem> parseSelect(const QString &text);
Field parseField(const QString &text);
// `key` is the field, `value` is "[not.]op.operand".
Filter parseFilter(const QString &key, const QString &value);
// `name` is or, and, not.or or not.and; `value` is "(...)".
LogicNode parseLogic(const QString &name, const QString &value);
QList<OrderTerm> parseOrder(const QString &text);
// The items of "(a,b,"c,d")" with quotes removed.
QStringList parseList(const QString &text);
// Splits at commas outside parentheses and double quotes.
QStringList splitTopLevel(const QString &text);

} // namespace localbase::rest
