/*
 * Checks the entries of a verbal client sign-off, reads recorded sign-offs from their rows and
 * formats them for the history. A row's time becomes either a valid value or none when it is read,
 * so the formatting only has to test for presence.
 */
#include "model/projects/domain/completion_signoff.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"

namespace pellorin::completionsignoff {

std::optional<QString> clientNameError(const QString &text) {
    // Trimming comes first, so padding does not count: " A " has size 1 and is refused, "Al"
    // passes.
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

QString recordedTimeText(const std::optional<QDateTime> &recordedAt) {
    if (!recordedAt) {
        return QStringLiteral("Time not available");
    }
    // Converted to local time before formatting, since the pattern shows no zone.
    return formatDateTimePattern(recordedAt->toLocalTime(), u"d MMM yyyy · HH:mm");
}

QString historyBlock(const CompletionSignoff &signoff) {
    return signoff.clientName + QStringLiteral(" · ") + recordedTimeText(signoff.recordedAt) + QLatin1Char('\n') +
           signoff.clientComment + QLatin1Char('\n') + QStringLiteral("Recorded by ") + signoff.recordedByName;
}

} // namespace pellorin::completionsignoff

namespace pellorin {

CompletionSignoff CompletionSignoff::fromRow(const QJsonObject &row) {
    const auto text = [&row](const char *key) { return jsonScalarText(row.value(QLatin1String(key))); };
    CompletionSignoff signoff;
    signoff.id = text("id");
    signoff.clientName = text("client_name");
    signoff.clientComment = text("client_comment");
    const QJsonValue recorded = row.value(QLatin1String("recorded_at"));
    // Text that does not parse, a non-text value and an invalid date all leave recordedAt empty;
    // the rest of the row is still read.
    const std::optional<QDateTime> at = recorded.isString() ? parseDateTime(recorded.toString()) : std::nullopt;
    if (at && at->isValid()) {
        signoff.recordedAt = at;
    }
    signoff.recordedByName = text("recorded_by_name");
    signoff.method = text("method");
    return signoff;
}

} // namespace pellorin
