#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::reports::client_report_pack_reply {

inline constexpr auto unavailableMessage = "This report-pack link is unavailable or has expired.";
inline constexpr auto unavailableHeading = "Report pack unavailable";
inline constexpr auto noFilesMessage = "No PDF reports are attached to this pack.";
inline constexpr auto closingLine = "This secure link contains only the reports selected for this progress update.";

// One PDF of a pack as the client sees it.
struct PackFileView {
    QString title;
    QString fileName;
    QString storagePath;
    bool operator==(const PackFileView &) const = default;
};

// A pack as the token procedure answered it, read leniently: every value becomes its text, trimmed,
// and what is missing or blank takes its fallback.
struct PackView {
    QString projectName;
    QString siteAddress;
    QString weekLabel;
    QDateTime createdAt;
    QList<PackFileView> files;
};

// The pack of a reply, none when the reply is not an object with at least one key (no pack, a
// list, {}). A missing or unreadable `created_at` gives `loadedAt`; elements of `files` that are not
// objects are skipped, and a `files` that is not a list gives none.
std::optional<PackView> readPackReply(const QJsonValue &reply, const QDateTime &loadedAt);

// "<week label> progress report pack", or "Progress report pack" without a week label.
QString packHeading(const QString &weekLabel);
// "Issued " and the local time as "dd MMMM yyyy, HH:mm" (English month names, whatever the locale).
QString issuedText(const QDateTime &createdAt);

} // namespace pellorin::reports::client_report_pack_reply
