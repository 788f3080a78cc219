/*
 * Checks the two texts of a client's verbal approval and writes recorded approvals out as history
 * text. The checks answer a message to show, or none when the text is acceptable, and
 * `historyBlock` puts its time together through `recordedTimeText`.
 */
#include "features/projects/domain/completion_signoff.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"

namespace pellorin::completionsignoff {

std::optional<QString> clientNameError(const QString &text) {
    // Spaces around the name do not count towards the two characters: " A " is refused and "Al" is
    // accepted.
    if (text.trimmed().size() < 2) {
        return QStringLiteral("Enter the client name.");
    }
    return std::nullopt;
}

std::optional<QString> clientCommentError(const QString &text) {
    if (text.trimmed().size() < 3) {
        return QStringLiteral("Describe the verbal approval.");
    }
    return std::nullopt;
}

namespace {
QString rowText(const QJsonObject &row, const char *key) { return jsonScalarText(row.value(QLatin1String(key))); }
} // namespace

QString recordedTimeText(const QJsonObject &row) {
    const QJsonValue value = row.value(QLatin1String("recorded_at"));
    // A missing, non-text or unreadable time ends in the same fallback wording, so the rest of the
    // history block is still shown.
    const std::optional<QDateTime> at = value.isString() ? parseDateTime(value.toString()) : std::nullopt;
    if (!at || !at->isValid()) {
        return QStringLiteral("Time not available");
    }
    return formatDateTimePattern(at->toLocalTime(), u"d MMM yyyy · HH:mm");
}

QString historyBlock(const QJsonObject &row) {
    return rowText(row, "client_name") + QStringLiteral(" · ") + recordedTimeText(row) + QLatin1Char('\n') +
           rowText(row, "client_comment") + QLatin1Char('\n') + QStringLiteral("Recorded by ") +
           rowText(row, "recorded_by_name");
}

} // namespace pellorin::completionsignoff
