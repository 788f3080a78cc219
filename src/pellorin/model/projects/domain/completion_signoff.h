#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// One recorded verbal client sign-off, read once from its row.
struct CompletionSignoff {
    QString id;
    QString clientName;
    QString clientComment;
    std::optional<QDateTime> recordedAt; // none when missing or unreadable
    QString recordedByName;
    QString method;

    // From a `project_completion_signoffs` row.
    static CompletionSignoff fromRow(const QJsonObject &row);
    bool operator==(const CompletionSignoff &) const = default;
};

} // namespace pellorin

namespace pellorin::completionsignoff {

// Why a verbal sign-off entry cannot be sent, none when it can: a client name of at least 2 and a
// comment of at least 3 characters once trimmed.
std::optional<QString> clientNameError(const QString &text);
std::optional<QString> clientCommentError(const QString &text);

// What the dialog says when the save failed for a reason other than the backend's refusal.
inline constexpr auto saveFailedText = "The sign-off could not be saved. Check your connection and try again.";
inline constexpr auto historyFailedText = "Sign-off history could not load. Reopen this panel to retry.";

// One history block of a sign-off: the client name, " · " and the recording time in local time
// ("7 Mar 2026 · 14:05", or "Time not available"), the comment, and "Recorded by " with the name.
QString historyBlock(const CompletionSignoff &signoff);
QString recordedTimeText(const std::optional<QDateTime> &recordedAt);

} // namespace pellorin::completionsignoff
