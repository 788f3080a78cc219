#pragma once

#include <QString>

#include <exception>

namespace pellorin::preconstruction {

// The message a failed pipeline load shows, chosen by the error's type and code, never its text:
// a backend refusal that the schema is not there yet (missing table, column or function, or a stale
// schema cache) asks for a retry once the update has applied; anything else names the connection.
QString loadFailureMessage(const std::exception &error);

} // namespace pellorin::preconstruction
