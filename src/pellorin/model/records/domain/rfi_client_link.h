#pragma once

#include "core/values/instant.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QList>
#include <QString>
#include <QUrl>

namespace pellorin::site {

// The live RFI link: one review link that carries every open RFI of a project to its client, and
// what the records say about what has gone to the client already.

// The open records that are RFI submissions, in record order.
QList<ProjectActionItem> openRfiSubmissions(const QList<ProjectActionItem> &records);
// The web app's address with "/" and clientActionsReview, token and type "rfi".
QUrl rfiClientReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token);
// The project manager, else the quantity surveyor (confirmed contacts only), else who created the
// project, else "Contractor".
QString rfiIssuingParty(const Project &project);
// The journal entry that records the link on an RFI.
QCborMap rfiLinkIssuedEntry(const QString &responder, const Instant &now);
// "The live RFI link is ready to send and includes all 3 open RFIs." with " It has also been
// copied." when it reached the clipboard.
QString rfiLinkReadyMessage(int count, bool copied);
// Whether any record has gone to the client.
bool hasIssuedClientRecord(const QList<ProjectActionItem> &records);

inline constexpr auto noOpenRfisMessage = "There are no open RFIs to send to the client.";
inline constexpr auto rfiTokenMissingMessage = "The client RFI link could not be created yet.";
inline constexpr auto rfiLinkFailedPrefix = "RFI link failed: ";

} // namespace pellorin::site
