#pragma once

#include <QString>
#include <QUrl>

namespace pellorin {

// Whether `host` (as QUrl::host() gives it) names this machine's loopback interface: "localhost"
// in any case, with or without the root's trailing dot; an IPv4 address in 127.0.0.0/8; ::1; or an
// IPv4 loopback address written IPv4-mapped (::ffff:127.0.0.1), which reaches the same socket.
// Names that merely start with a loopback form ("localhost.example.com", "127.0.0.1.nip.io") are
// resolved by someone else's DNS and are not loopback; neither is 0.0.0.0.
bool isLoopbackHost(const QString &host);

// Whether the app may fetch a picture from `link` or hand it out: https with a host, as
// everywhere, or plain http to a loopback host (a local backend and its web front, where nothing
// crosses a network to be read or changed on the way) with no user name or password in it.
bool isSecureOrLoopbackLink(const QUrl &link);

} // namespace pellorin
