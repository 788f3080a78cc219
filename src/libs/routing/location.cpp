/*
 * Splits in-app addresses into path, query and fragment and joins them back into one canonical
 * text. parseLocation cuts at the separators while the text is still percent-encoded and decodes
 * names and values only afterwards, so an encoded "&" or "=" inside a value cannot split it.
 * buildLocation is the way back, and normaliseLocation runs both, so two spellings of an address
 * can be compared as plain text. The functions keep no state between calls.
 */
#include "routing/location.h"

#include <QUrl>

namespace pellorin::routing {

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// An empty path becomes "/" and "projects//" becomes "/projects"; doubled slashes inside the path
// stay.
QString normalisePath(QString path) {
    if (!path.startsWith(u'/')) {
        path.prepend(u'/');
    }
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

} // namespace

std::optional<QString> ParsedLocation::queryValue(const QString &name) const {
    std::optional<QString> found;
    for (const auto &item : query) {
        if (item.first == name) {
            found = item.second;
        }
    }
    return found;
}

QString encodeQueryComponent(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out.append(QLatin1Char(c));
        } else if (c == ' ') {
            out.append(u'+');
        } else {
            // char may be signed, and a negative value would give a negative index into hex.
            const auto byte = static_cast<unsigned char>(c);
            out.append(u'%');
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

QString decodeQueryComponent(const QString &text) {
    QByteArray bytes = text.toUtf8();
    // This must come before the percent decoding, or a plus written as %2B would turn into a space
    // too.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

ParsedLocation parseLocation(const QString &location) {
    QString rest = location.trimmed();
    if (rest.contains(QStringLiteral("://"))) {
        const QUrl url(rest);
        // The encoded form keeps a %3F in the path from becoming a "?" that the search below would
        // cut at.
        rest = url.path(QUrl::FullyEncoded);
        if (url.hasQuery()) {
            rest += u'?' + url.query(QUrl::FullyEncoded);
        }
        if (url.hasFragment()) {
            rest += u'#' + url.fragment(QUrl::FullyEncoded);
        }
    }
    ParsedLocation parsed;
    const qsizetype hash = rest.indexOf(u'#');
    // The fragment is cut off first, so a "?" inside it is not taken for the start of the query.
    if (hash >= 0) {
        parsed.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    QString queryText;
    if (question >= 0) {
        queryText = rest.mid(question + 1);
        rest.truncate(question);
    }
    parsed.path = normalisePath(rest);
    const auto pairs = queryText.split(u'&', Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0) {
            parsed.query.append({decodeQueryComponent(pair), QString()});
        } else {
            parsed.query.append({decodeQueryComponent(pair.left(eq)), decodeQueryComponent(pair.mid(eq + 1))});
        }
    }
    return parsed;
}

QString buildLocation(const QString &path, const QueryItems &query) {
    QString out = normalisePath(path);
    for (qsizetype i = 0; i < query.size(); ++i) {
        out += (i == 0 ? u'?' : u'&');
        out += encodeQueryComponent(query[i].first) + u'=' + encodeQueryComponent(query[i].second);
    }
    return out;
}

QString normaliseLocation(const QString &location) {
    const ParsedLocation parsed = parseLocation(location);
    return buildLocation(parsed.path, parsed.query);
}

} // namespace pellorin::routing
