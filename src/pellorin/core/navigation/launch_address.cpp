/*
 * Splits the text of an address into fragment, query, path and segments by cutting from the
 * right-hand end, then decodes each part on its own. Malformed escapes are refused before anything
 * is decoded, and the fragment is stored still escaped.
 */
#include "core/navigation/launch_address.h"

#include <QRegularExpression>
#include <QUrl>

namespace pellorin {

namespace {

bool escapesAreValid(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            continue;
        }
        // An escape needs two hex digits after the "%", so "%4" at the end of the text fails here.
        if (i + 2 >= text.size() || !isxdigit(text.at(i + 1).toLatin1()) || !isxdigit(text.at(i + 2).toLatin1())) {
            return false;
        }
    }
    return true;
}

QString decode(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

QString decodeQueryPart(QString text) {
    // Before decoding, so that an escaped plus survives: "a+b%2Bc" becomes "a b+c".
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decode(text);
}

} // namespace

std::optional<LaunchAddress> LaunchAddress::parse(const QString &text) {
    QString rest = text;
    LaunchAddress address;
    // The fragment goes first because a "?" or "/" after the "#" belongs to it.
    if (const auto hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        address.m_fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    QString query;
    if (const auto mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    if (!escapesAreValid(rest) || !escapesAreValid(query) || !escapesAreValid(address.m_fragment)) {
        return std::nullopt;
    }
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    if (const auto match = scheme.match(rest); match.hasMatch()) {
        rest = rest.mid(match.capturedLength());
        if (rest.startsWith(QLatin1String("//"))) {
            const auto slash = rest.indexOf(QLatin1Char('/'), 2);
            rest = slash < 0 ? QString() : rest.mid(slash);
        }
    } else if (rest.startsWith(QLatin1Char(':'))) {
        return std::nullopt;
    }
    address.m_path = decode(rest);
    // Split while still escaped, so "/a%2Fb" gives the single segment "a/b", though the decoded
    // path reads "/a/b".
    QString segmentText = rest;
    if (segmentText.startsWith(QLatin1Char('/'))) {
        segmentText.remove(0, 1);
    }
    // Splitting an empty text would yield one empty segment; "/" has none.
    if (!segmentText.isEmpty()) {
        for (const QString &segment : segmentText.split(QLatin1Char('/'))) {
            address.m_segments.append(decode(segment));
        }
    }
    if (!query.isEmpty()) {
        for (const QString &item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const auto equals = item.indexOf(QLatin1Char('='));
            const QString key = decodeQueryPart(equals < 0 ? item : item.left(equals));
            // Only the first "=" separates, so "a=b=c" holds "b=c"; a bare key is kept with a null
            // text and still counts as present.
            const QString value = equals < 0 ? QString() : decodeQueryPart(item.mid(equals + 1));
            address.m_query.append({key, value});
        }
    }
    return address;
}

std::optional<QString> LaunchAddress::queryValue(const QString &key) const {
    for (const auto &[k, v] : m_query) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

} // namespace pellorin
