#pragma once
// What the auth API shares with the server-side functions: where mailed links may lead, and the
// outbox their mails are written to.

#include "gateway.h"

#include <QString>

namespace localbase {

// Whether a link may lead to `address`: the site (any address of its origin) or an address of the
// allow-list or below it (same scheme, host and port; its path or a path under it).
bool isAllowedRedirect(const Settings &settings, const QString &address);
// `requested` when it is allowed, else the site address.
QString redirectTarget(const Settings &settings, const QString &requested);

// Writes a mail into the outbox (the local backend never sends mail).
void writeOutboxMail(Gateway &gw, const QString &to, const QString &subject, const QString &body);

// Parses "COUNT/SECONDS" (COUNT 0: no limit); false when the text is not that.
bool parseRateLimit(const QString &text, RateLimit &limit);

} // namespace localbase
