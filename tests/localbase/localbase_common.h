#pragma once
// What the localbase tests share: two members, a name with quotes, the query encoding and tokens by role.

#include "test_client.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace lbtest {

inline const QString userA = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
inline const QString userB = QStringLiteral("bbbbbbbb-0000-4000-8000-00000000000b");
inline const QString obrien = QStringLiteral("O'Brien; drop");

inline QString enc(const QString &s) { return QString::fromUtf8(QUrl::toPercentEncoding(s, "=&(),.*:!>-{}")); }

inline QList<qint64> ids(const QJsonArray &a) {
    QList<qint64> out;
    for (const auto &v : a)
        out.append(v.toObject().value("id").toInteger());
    return out;
}

// "anon": only the public key; "service": the service key; "A"/"B": a member's token.
inline QByteArray tokenFor(const TestClient &c, const QString &who) {
    if (who == "anon")
        return {};
    if (who == "service")
        return c.serviceKey;
    return c.userToken(who == "A" ? userA : userB);
}

} // namespace lbtest
