#pragma once

#include <QString>
#include <QStringView>

namespace pellorin::records {

// The statuses a register record may be given, as its `status` text stores them.
enum class RegisterStatus {
    open,
    awaitingResponse,
    inReview,
    issued,
    approved,
    closed,
    noActionRequired,
    unknown, // any other text: the register shows it as open
};

// Reads a stored status: its exact words, whatever their case and the spaces around them ("closed",
// " No action required "), and the older words records still carry: "Reopened" is open, "Complete"
// and "Completed" (a finished snag) are closed. Any other text, a longer one that merely holds a
// status word included, is `unknown`.
RegisterStatus parseRegisterStatus(QStringView text);

// The register's words for a status ("Awaiting response"); `unknown` reads as "Open".
QString registerStatusText(RegisterStatus status);

} // namespace pellorin::records
