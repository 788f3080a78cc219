#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace pellorin::routing {

using QueryItems = QList<QPair<QString, QString>>;

// An in-app address split into its parts. The path keeps its percent-encoding; query names and
// values are decoded ("+" reads as a space).
struct ParsedLocation {
    QString path;
    QueryItems query;
    QString fragment;

    // The last value given for `name`, or none. (A repeated name: the last one wins.)
    std::optional<QString> queryValue(const QString &name) const;
};

// Encodes text as one query component: every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~)
// is percent-encoded, and a space becomes "+". An address passed as `from=` stays one component.
QString encodeQueryComponent(const QString &text);

// Reverses encodeQueryComponent: "+" is a space, %XX sequences are UTF-8 bytes.
QString decodeQueryComponent(const QString &text);

// Splits an address ("/projects/p1/cvr?x=1#top", or a full URL whose scheme and host are dropped).
// The path always starts with "/" and loses a trailing "/" (except the root itself).
ParsedLocation parseLocation(const QString &location);

// Joins a path and query items into an address with every query name and value encoded.
QString buildLocation(const QString &path, const QueryItems &query = {});

// The canonical text of an address: normalised path plus its re-encoded query (no fragment).
QString normaliseLocation(const QString &location);

} // namespace pellorin::routing
