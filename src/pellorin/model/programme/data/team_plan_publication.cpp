/*
 * Looks up whether a week's Team Plan is published and asks the backend to publish it, each call
 * under its own time limit. The JSON answers become small structs, with defaults for absent
 * fields, and a publish that returns notifies the readers.
 */
#include "model/programme/data/team_plan_publication.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QJsonObject>

namespace pellorin {

QCoro::Task<std::optional<TeamPlanPublication>> TeamPlanPublications::load(QString weekKey, QString workspaceId) {
    // Tested before the backend, so an empty workspace id gives none even when there is no remote.
    if (workspaceId.isEmpty()) {
        co_return std::nullopt;
    }
    if (!m_remote) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    const std::optional<QJsonObject> row =
        co_await async::withTimeout(m_remote->selectPublication(workspaceId, weekKey), m_limits.read,
                                    QStringLiteral("Checking whether the Team Plan is published took too long."));
    if (!row) {
        co_return std::nullopt;
    }
    TeamPlanPublication publication;
    publication.revision = row->value(QLatin1String("revision")).toInt();
    const QDateTime at = QDateTime::fromString(row->value(QLatin1String("published_at")).toString(), Qt::ISODateWithMs);
    if (at.isValid()) {
        publication.publishedAt = at;
    }
    co_return publication;
}

QCoro::Task<TeamPlanPublishResult> TeamPlanPublications::publish(QDate monday, QString workspaceId) {
    if (!m_remote) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    const QJsonValue answer =
        co_await async::withTimeout(m_remote->publish(workspaceId, teamSheetWeekKey(monday)), m_limits.publish,
                                    QStringLiteral("Publishing the Team Plan took too long."));
    const QJsonObject object = answer.toObject();
    // Sent for any answer, also one saying the week was already published; a refusal or timeout
    // throws above and sends nothing.
    m_changes.notifyChanged();
    co_return TeamPlanPublishResult{object.value(QLatin1String("published")).toBool(),
                                    object.value(QLatin1String("notified")).toInt()};
}

} // namespace pellorin
