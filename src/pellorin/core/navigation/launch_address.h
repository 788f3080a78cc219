#pragma once

#include "state/provider.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// An address split the way launch links need it: decoded path segments, decoded query values ("+"
// is a space) and the fragment as written. Kept apart from QUrl so that a fragment holding an address
// of its own keeps its escapes until that inner address is read.
class LaunchAddress {
public:
    // None when the text is not an address (a "%" that does not start an escape, or a blank scheme).
    static std::optional<LaunchAddress> parse(const QString &text);

    QStringList pathSegments() const { return m_segments; }
    QString path() const { return m_path; }
    std::optional<QString> queryValue(const QString &key) const; // first occurrence
    bool hasQueryValue(const QString &key) const { return queryValue(key).has_value(); }
    QString fragment() const { return m_fragment; }

private:
    QString m_path;
    QStringList m_segments;
    QList<QPair<QString, QString>> m_query;
    QString m_fragment;
};

// The address the app was launched with (its query decides the recovery redirect).
inline const state::StateProvider<QString> launchAddressProvider{
    [](state::Ref &) { return QString(); }, state::Lifetime::KeepAlive, QStringLiteral("launchAddress")};

} // namespace pellorin
