/*
 * Turns the text of query parameters into select items, filters, logic trees, order terms and
 * value lists, and throws a RestError on text that does not fit the grammar. splitTopLevel cuts a
 * list at its outer commas, and parseField and unquote then read the pieces. Select lists and
 * logic trees nest, so their public functions first bound the depth with requireShallowQuery and
 * then hand over to a recursive helper that relies on that check. No request state is kept between
 * calls.
 */
#include "rest_parse.h"

#include "gateway.h"

namespace localbase::rest {

namespace {
// The exception carries a complete 400 response, which handleRest returns as it is, so a parser
// can give up at any depth without passing errors upwards.
[[noreturn]] void parseError(const QString &what, const QString &details = {}) {
    throw RestError(errorResponse(400, "PGRST100", what, details));
}

// Only text with a quote at both ends is changed: "a\"b" in quotes becomes a"b, while an unquoted
// a\b keeps its backslash. A lone quote character is too short to be a pair and comes back as it
// was.
QString unquote(const QString &v) {
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
        QString out;
        const QString inner = v.mid(1, v.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size()) {
                ++i;
            }
            out += inner[i];
        }
        return out;
    }
    return v;
}

// PostgreSQL names cannot hold a zero character, so such a name is refused here, before a
// statement is made from it.
bool validName(const QString &n) { return !n.isEmpty() && !n.contains(QChar(0)); }

// Names are matched exactly, so "EQ" is refused. "not" is absent because parseFilter takes it off
// before looking here.
const QStringList &operators() {
    static const QStringList ops = {"eq",    "neq",    "gt", "gte", "lt", "lte", "like", "ilike",
                                    "match", "imatch", "is", "in",  "cs", "cd",  "ov",   "isdistinct"};
    return ops;
}
} // namespace

// Must run before selectItems or logicTree, which call themselves once per level of parentheses:
// the bound here is what limits their stack use. Parentheses inside quotes are not counted, since
// splitTopLevel does not treat them as structure either.
void requireShallowQuery(const QString &text) {
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            if (++depth > maxQueryNesting) {
                parseError(QStringLiteral("\"failed to parse query parameter\""),
                           QStringLiteral("parentheses nest deeper than %1 levels").arg(maxQueryNesting));
            }
        } else if (c == ')') {
            --depth;
        }
    }
}

// Counts brackets without checking that they pair up, so true says nothing about the text being
// valid JSON. Going byte by byte is sound in UTF-8, where no byte of a multibyte character can
// equal a quote, backslash or bracket. Exactly maxJsonNesting levels still pass.
bool jsonNestingWithinBound(QByteArrayView json) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonNesting) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

QStringList splitTopLevel(const QString &text) {
    QStringList out;
    QString cur;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            cur += c;
            // The escaped character is copied along with its backslash, so that \" does not end
            // the quoted part. Quotes and escapes stay in the pieces for unquote to resolve later.
            if (c == '\\' && i + 1 < text.size()) {
                cur += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (c == ',' && depth == 0) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (depth != 0 || quoted) {
        parseError(QStringLiteral("\"failed to parse (%1)\"").arg(text), "unbalanced parentheses or quotes");
    }
    // Empty text gives no pieces, but a trailing comma gives a last empty one: "a," becomes "a"
    // and "".
    if (!cur.isEmpty() || !out.isEmpty()) {
        out.append(cur);
    }
    return out;
}

// Reads a column and its JSON path. "data->a->>b" gives column data, then step a kept as JSON and
// step b as text.
Field parseField(const QString &text) {
    Field f;
    QString t = text.trimmed();
    int pos = t.indexOf("->");
    f.column = unquote(pos < 0 ? t : t.left(pos));
    if (!validName(f.column)) {
        parseError(QStringLiteral("\"failed to parse field (%1)\"").arg(text));
    }
    while (pos >= 0) {
        // The search for "->" also stops at "->>", so the third character decides which arrow it
        // is and how much to skip.
        const bool asText = t.mid(pos, 3) == "->>";
        const int start = pos + (asText ? 3 : 2);
        const int next = t.indexOf("->", start);
        JsonStep s;
        s.asText = asText;
        s.key = unquote(t.mid(start, next < 0 ? -1 : next - start));
        if (s.key.isEmpty()) {
            parseError(QStringLiteral("\"failed to parse field (%1)\"").arg(text));
        }
        f.path.append(s);
        pos = next;
    }
    return f;
}

namespace {
// The items of a select list whose nesting was checked.
QList<SelectItem> selectItems(const QString &text) {
    QList<SelectItem> items;
    for (QString part : splitTopLevel(text)) {
        part = part.trimmed();
        if (part.isEmpty()) {
            continue;
        }
        SelectItem it;
        if (part == "*") {
            items.append(it);
            continue;
        }
        // An alias ends at the first single colon (a double colon is a cast).
        int aliasEnd = -1;
        // In "total:amount::text" the alias is total and the cast stays in the rest;
        // "amount::text" has no alias. Stopping at a parenthesis leaves the colons of embedded
        // items to their own parse.
        for (int i = 0; i < part.size(); ++i) {
            if (part[i] == '(' || part[i] == '"') {
                break;
            }
            if (part[i] == ':') {
                if (i + 1 < part.size() && part[i + 1] == ':') {
                    break;
                }
                aliasEnd = i;
                break;
            }
        }
        if (aliasEnd >= 0) {
            it.alias = part.left(aliasEnd).trimmed();
            part = part.mid(aliasEnd + 1).trimmed();
        }
        const int paren = part.indexOf('(');
        if (paren >= 0) {
            if (!part.endsWith(')')) {
                parseError(QStringLiteral("\"failed to parse select parameter (%1)\"").arg(text));
            }
            it.kind = SelectItem::Embed;
            // "users!fk!inner(id)" names relation users with hint fk and an inner join. Of several
            // hints the last one stays.
            QStringList head = part.left(paren).split('!');
            it.relation = head.takeFirst().trimmed();
            for (const QString &h : head) {
                if (h == "inner") {
                    it.inner = true;
                } else if (h == "left") {
                    it.inner = false;
                } else {
                    it.hint = h;
                }
            }
            if (!validName(it.relation)) {
                parseError(QStringLiteral("\"failed to parse select parameter (%1)\"").arg(text));
            }
            const QString inner = part.mid(paren + 1, part.size() - paren - 2);
            // An embed with empty parentheses gets one default item, the same one that "*"
            // produces.
            it.children = inner.trimmed().isEmpty() ? QList<SelectItem>{SelectItem{}} : selectItems(inner);
        } else {
            it.kind = SelectItem::Column;
            const int cast = part.indexOf("::");
            if (cast >= 0) {
                it.cast = part.mid(cast + 2).trimmed();
                part = part.left(cast);
                // A cast must be one plain identifier, so quotes, spaces and punctuation cannot
                // come through it.
                static const QRegularExpression typeName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                if (!typeName.match(it.cast).hasMatch()) {
                    parseError(QStringLiteral("\"failed to parse select parameter (%1)\"").arg(text));
                }
            }
            it.field = parseField(part);
        }
        items.append(it);
    }
    // An empty select list means the same as "*".
    if (items.isEmpty()) {
        items.append(SelectItem{});
    }
    return items;
}
} // namespace

QList<SelectItem> parseSelect(const QString &text) {
    requireShallowQuery(text);
    return selectItems(text);
}

// "not.eq.1.5" gives a negated eq with value 1.5: only the first dot after the operator separates.
// The value keeps its quotes.
Filter parseFilter(const QString &key, const QString &value) {
    Filter f;
    f.field = parseField(key);
    QString rest = value;
    if (rest.startsWith("not.")) {
        f.negate = true;
        rest = rest.mid(4);
    }
    const int dot = rest.indexOf('.');
    f.op = dot < 0 ? rest : rest.left(dot);
    f.value = dot < 0 ? QString() : rest.mid(dot + 1);
    if (dot < 0 || !operators().contains(f.op))
        parseError(QStringLiteral("\"failed to parse filter (%1)\" (line 1, column 1)").arg(value),
                   QStringLiteral("unexpected \"%1\" expecting an operator").arg(f.op));
    return f;
}

namespace {
// A logic tree whose nesting was checked.
LogicNode logicTree(const QString &name, const QString &value) {
    LogicNode n;
    n.negate = name.startsWith("not.");
    n.isOr = name.endsWith("or");
    const QString v = value.trimmed();
    if (!v.startsWith('(') || !v.endsWith(')')) {
        parseError(QStringLiteral("\"failed to parse logic tree (%1)\" (line 1, column 1)").arg(value));
    }
    for (const QString &rawItem : splitTopLevel(v.mid(1, v.size() - 2))) {
        const QString item = rawItem.trimmed();
        bool handled = false;
        for (const QString &logic :
             {QStringLiteral("not.and"), QStringLiteral("not.or"), QStringLiteral("and"), QStringLiteral("or")}) {
            // The parenthesis is part of the comparison, so a column such as "order" is not taken
            // for "or". It is also left in the text passed down, because the nested call expects
            // it.
            if (item.startsWith(logic + "(")) {
                n.children.append(logicTree(logic, item.mid(logic.size())));
                handled = true;
                break;
            }
        }
        if (handled) {
            continue;
        }
        // field.[not.]op.value, the field holding no dots.
        const int dot = item.indexOf('.');
        if (dot <= 0) {
            parseError(QStringLiteral("\"failed to parse logic tree (%1)\" (line 1, column 1)").arg(value));
        }
        LogicNode leaf;
        leaf.isLeaf = true;
        leaf.filter = parseFilter(item.left(dot), item.mid(dot + 1));
        // Quotes let a value here hold commas or parentheses, as in name.eq."a,b", and are removed
        // now. For "in" they belong to the single list items, which parseList unquotes.
        if (leaf.filter.op != "in") {
            leaf.filter.value = unquote(leaf.filter.value);
        }
        n.children.append(leaf);
    }
    return n;
}
} // namespace

LogicNode parseLogic(const QString &name, const QString &value) {
    requireShallowQuery(value);
    return logicTree(name, value);
}

// "price.desc.nullslast" splits at each dot, the first part being the field. An empty term is
// refused by parseField.
QList<OrderTerm> parseOrder(const QString &text) {
    QList<OrderTerm> terms;
    for (const QString &raw : splitTopLevel(text)) {
        QStringList parts = raw.trimmed().split('.');
        OrderTerm t;
        QString fieldText = parts.takeFirst();
        for (const QString &p : parts) {
            if (p == "asc") {
                t.desc = false;
            } else if (p == "desc") {
                t.desc = true;
            } else if (p == "nullsfirst") {
                t.nulls = 1;
            } else if (p == "nullslast") {
                t.nulls = 2;
            } else {
                parseError(QStringLiteral("\"failed to parse order (%1)\" (line 1, column 1)").arg(text));
            }
        }
        t.field = parseField(fieldText);
        terms.append(t);
    }
    return terms;
}

// "()" gives an empty list, while a pair of quotes inside the parentheses gives one empty string.
QStringList parseList(const QString &text) {
    requireShallowQuery(text);
    const QString t = text.trimmed();
    if (!t.startsWith('(') || !t.endsWith(')')) {
        parseError(QStringLiteral("\"failed to parse filter (in.%1)\" (line 1, column 1)").arg(text));
    }
    QStringList out;
    for (const QString &v : splitTopLevel(t.mid(1, t.size() - 2))) {
        out.append(unquote(v.trimmed()));
    }
    return out;
}

} // namespace localbase::rest
