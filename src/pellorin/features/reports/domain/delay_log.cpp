/*
 * Builds a DelayLog from a JSON row and words its status. A missing or malformed field does not
 * stop fromJson; it leaves that one field empty or at its default.
 */
#include "features/reports/domain/delay_log.h"

#include "core/values/instant.h"
#include "features/reports/domain/report_dates.h"

namespace pellorin::reports {

QString delayStatusLabel(DelayStatus status) {
    return status == DelayStatus::resolved ? QStringLiteral("Resolved") : QStringLiteral("Open");
}

DelayLog DelayLog::fromJson(const QJsonObject &row) {
    const auto optionalText = [&row](const char *key) -> std::optional<QString> {
        const QJsonValue value = row.value(QString::fromUtf8(key));
        // An empty string counts as present; null, a number or a missing key gives no value.
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    DelayLog log;
    log.id = row.value(u"id").toString();
    log.projectId = row.value(u"project_id").toString();
    log.issue = optionalText("issue");
    log.responsibleParty = optionalText("responsible_party");
    log.impact = optionalText("impact");
    log.createdBy = optionalText("created_by");
    if (const auto due = optionalText("due_date")) {
        if (const auto parsed = Instant::parse(*due)) {
            // Kept as a calendar day, while created_at below keeps its time.
            log.dueDate = reportCalendarDay(*parsed);
        }
    }
    if (const auto created = optionalText("created_at")) {
        if (const auto parsed = Instant::parse(*created)) {
            log.createdAt = parsed->toDateTime();
        }
    }
    // Only this exact text resolves a delay; "resolved", null or a missing key reads as open.
    log.status = row.value(u"status").toString() == u"Resolved" ? DelayStatus::resolved : DelayStatus::open;
    return log;
}

} // namespace pellorin::reports
