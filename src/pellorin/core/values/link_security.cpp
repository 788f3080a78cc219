/*
 * Judges a link by its own text, with no DNS lookup: https needs only a host, while plain http
 * must also pass the loopback test, which is asked last.
 */
#include "core/values/link_security.h"

#include <QHostAddress>

namespace pellorin {

bool isLoopbackHost(const QString &host) {
    QString name = host;
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
        // Only a name takes the root's dot: "127.0.0.1." is a DNS name, not an address.
        return name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    }
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress address;
    if (!address.setAddress(name)) {
        return false;
    }
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped) {
        return (ipv4 >> 24) == 127;
    }
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool isSecureOrLoopbackLink(const QUrl &link) {
    if (!link.isValid() || link.host().isEmpty()) {
        return false;
    }
    if (link.scheme() == QLatin1String("https")) {
        return true;
    }
    return link.scheme() == QLatin1String("http") && link.userInfo().isEmpty() && isLoopbackHost(link.host());
}

} // namespace pellorin
