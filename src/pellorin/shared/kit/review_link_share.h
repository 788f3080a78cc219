#pragma once

#include "core/backend/accounts_backend.h"
#include "core/ports/port.h"

#include <QCoroTask>
#include <QRect>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pellorin {

struct ExternalReviewLinkShareResult {
    bool copiedToClipboard = false; // the whole message reached the clipboard
};

// Hands a message that carries a review link to whoever the user wants to reach: copies it, offers to
// e-mail a review link through the backend, then the platform's share sheet, the mail program, and
// last a dialog to copy it by hand. Only a failure to launch the mail program reaches the caller.
QCoro::Task<ExternalReviewLinkShareResult> shareExternalReviewLink(QWidget *context, QString subject, QString text);

// The 1-by-1 anchor at the centre of `context` on screen (clipped to its window), or of the window
// when `context` is not laid out or lies outside it; in the window's coordinates.
QRect nativeShareOrigin(QWidget *context);

// "mailto:?subject=…&body=…" with both values percent-encoded.
QUrl externalReviewEmailUri(const QString &subject, const QString &text);

// The last http or https link of a message when it is https or to this machine (a local backend's
// web front); none otherwise, or when the message has none.
std::optional<QUrl> lastSecureLink(const QString &text);

// A client or trade review link of this system: a review query key, or the client report pack
// function on the backend's own origin.
bool isReviewLink(const QUrl &link, const QUrl &backendAddress);

// Whether the recipient text (already trimmed) looks like an e-mail address.
bool isPlausibleEmail(const QString &text);

// The platform's share sheet: the composition root binds the desktop's, which has none and fails to
// open (the mail program and the copy dialog follow).
using ShareSheet = std::function<QCoro::Task<>(QString subject, QString text, QRect anchor)>;
inline const Port<ShareSheet> shareSheetPort = declarePort<ShareSheet>("shareSheetPort");
QCoro::Task<> openDesktopShareSheet(QString subject, QString text, QRect anchor);
// Opens the "mailto:" address in the user's mail program (bound to the platform's handler).
using MailLauncher = std::function<QCoro::Task<bool>(QUrl address)>;
inline const Port<MailLauncher> mailLauncherPort = declarePort<MailLauncher>("mailLauncherPort");
QCoro::Task<bool> launchSystemMailProgram(QUrl address);
// The backend the e-mail dialog sends through (bound to the app's accounts backend).
inline const Port<std::shared_ptr<AccountsBackend>> reviewLinkBackendPort =
    declarePort<std::shared_ptr<AccountsBackend>>("reviewLinkBackendPort");

// The review e-mail dialog: true when sent, false for "Other share options", none when cancelled.
QCoro::Task<std::optional<bool>> showReviewEmailDialog(QWidget *parent, QUrl link);

inline constexpr std::chrono::milliseconds reviewEmailLimit{20000};

} // namespace pellorin
