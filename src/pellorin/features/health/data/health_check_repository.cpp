/*
 * Writes health checks to the action items table and tells the records' readers afterwards.
 * Updates and deletes match on the row's revision and ask for the id back; an empty answer means
 * that nothing matched and becomes "Record changed". Linking and classifying compute new tags and
 * go through patch(), while apply() works through a plan of restores and inserts and notifies at
 * most once.
 */
#include "features/health/data/health_check_repository.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <QJsonArray>

namespace pellorin::health {

namespace {

const QString healthTable = QStringLiteral("project_action_items");

// All three conditions must hold. If a check was read at revision A and someone has since moved
// the row to B, the filter finds no row and the write changes nothing.
ActionRowMatch healthRowGuard(const ProjectActionItem &check) {
    ActionRowMatch match;
    match.eq(QStringLiteral("id"), check.id)
        .eq(QStringLiteral("project_id"), check.projectId)
        .eq(QStringLiteral("updated_at"), HealthCheckRepository::lockOf(check));
    return match;
}

QJsonArray healthTagList(const QStringList &tags) {
    QJsonArray list;
    for (const QString &tag : tags) {
        list.append(tag);
    }
    return list;
}

} // namespace

HealthCheckRepository::HealthCheckRepository(std::shared_ptr<ActionRecordsRemote> remote,
                                             std::chrono::milliseconds limit, state::ChangeNotifier records)
    : m_remote(std::move(remote)), m_limit(limit), m_records(std::move(records)) {
    // Refused here so that the methods can use the remote without testing it.
    if (!m_remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
}

QString HealthCheckRepository::lockOf(const ProjectActionItem &check) {
    const QString stored = healthTag(check, QStringLiteral("stored-updated"));
    return stored.isEmpty() ? check.updatedAt.toIsoUtc() : stored;
}

// The limit counts for each call, not for a whole operation: apply() with five steps makes one
// read and five writes, so at 15 seconds each it may take up to 90.
QCoro::Task<QJsonArray> HealthCheckRepository::limited(QCoro::Task<QJsonArray> call) {
    co_return co_await async::withTimeout(std::move(call), m_limit,
                                          QStringLiteral("The health check did not save in time."));
}

// Notifies only when the write went through, since patchRow() throws otherwise. Code that writes
// several rows calls patchRow() itself and notifies once at the end.
QCoro::Task<> HealthCheckRepository::patch(ProjectActionItem check, QJsonObject changes) {
    co_await patchRow(std::move(check), std::move(changes));
    m_records.notifyChanged();
}

QCoro::Task<> HealthCheckRepository::patchRow(ProjectActionItem check, QJsonObject changes) {
    if (changes.value(QLatin1String("tags")).isArray()) {
        QJsonArray tags = changes.value(QLatin1String("tags")).toArray();
        // Runs backwards because removing an element shifts the later ones: with the marker at 1
        // and 2, index 2 goes first and 1 still points at the other.
        for (qsizetype i = tags.size() - 1; i >= 0; --i) {
            if (tags.at(i).toString() == QLatin1String(health::sourceUnavailableTag)) {
                tags.removeAt(i);
            }
        }
        changes.insert(QStringLiteral("tags"), tags);
    }
    // The returned ids are the only sign of whether a row matched, as an update that matches
    // nothing is not an error by itself.
    const QString returning = QStringLiteral("id");
    auto update = m_remote->update(healthTable, healthRowGuard(check), changes, returning);
    const QJsonArray updated = co_await limited(std::move(update));
    if (updated.isEmpty()) {
        throw AppError(QStringLiteral("Record changed"));
    }
}

QCoro::Task<> HealthCheckRepository::remove(ProjectActionItem check) {
    const QString returning = QStringLiteral("id");
    auto deletion = m_remote->remove(healthTable, healthRowGuard(check), returning);
    const QJsonArray removed = co_await limited(std::move(deletion));
    // A row that has already been deleted ends here as well, not just one that was changed.
    if (removed.isEmpty()) {
        throw AppError(QStringLiteral("Record changed"));
    }
    m_records.notifyChanged();
}

QCoro::Task<QList<ProjectActionItem>> HealthCheckRepository::removedChecks(QString projectId) {
    ActionRowMatch match;
    match.eq(QStringLiteral("project_id"), projectId);
    match.arrayContains = std::make_pair(QStringLiteral("tags"), QString::fromUtf8(health::removedTag));
    auto reading = m_remote->select(healthTable, match);
    const QJsonArray rows = co_await limited(std::move(reading));
    QList<ProjectActionItem> removed;
    for (const QJsonValue &row : rows) {
        removed.append(ProjectActionItem::fromJson(row.toObject()));
    }
    co_return removed;
}

QCoro::Task<> HealthCheckRepository::apply(Project project, QList<QJsonObject> entries,
                                           QList<ProjectActionItem> records, Instant now) {
    // The readers hear once of everything the steps wrote, however the steps end.
    const auto wrote = std::make_shared<bool>(false);
    try {
        co_await applySteps(std::move(project), std::move(entries), std::move(records), now, wrote);
    } catch (...) {
        // If two steps were written and the third fails, the flag is true and the readers hear of
        // the two before the error goes on. If reading the removed checks fails, nothing was
        // written and nobody is told.
        if (*wrote) {
            m_records.notifyChanged();
        }
        throw;
    }
    if (*wrote) {
        m_records.notifyChanged();
    }
}

// Reads the removed checks first, because the plan can bring one of them back instead of inserting
// a new row. The flag is shared with apply() so that it survives an exception, which a return
// value would not.
QCoro::Task<> HealthCheckRepository::applySteps(Project project, QList<QJsonObject> entries,
                                                QList<ProjectActionItem> records, Instant now,
                                                std::shared_ptr<bool> wrote) {
    const QList<ProjectActionItem> removed = co_await removedChecks(project.id);
    const HealthApplyPlan plan = planHealthApply(project, entries, records, removed, now);
    for (const HealthApplyStep &step : plan.steps) {
        if (step.kind == HealthApplyStep::Kind::restore) {
            QJsonObject restore;
            restore.insert(QStringLiteral("tags"), healthTagList(step.restoredTags));
            // A restore is guarded by the removed row's revision like any other update, so a
            // change made since the read stops the run here.
            co_await patchRow(step.record, restore);
            *wrote = true;
            continue;
        }
        QJsonObject row = step.record.toDatabaseJson().toJsonObject();
        row.insert(QStringLiteral("id"), step.record.id);
        auto insert = m_remote->insert(healthTable, row, std::nullopt);
        co_await limited(std::move(insert));
        *wrote = true;
    }
    // Checked after the loop so that the planned steps are written first; apply() then notifies
    // for them and passes the error on.
    if (plan.invalidEntry) {
        throw AppError(QStringLiteral("Invalid check"));
    }
}

// The tag list is replaced as a whole, computed from the check as it was read. The revision guard
// in patch() keeps this from overwriting tags that changed meanwhile.
QCoro::Task<> HealthCheckRepository::link(ProjectActionItem check, QString designId, QString actionId) {
    const QStringList tags = linkedHealthTags(check.tags, designId, actionId);
    QJsonObject changes;
    changes.insert(QStringLiteral("tags"), healthTagList(tags));
    co_await patch(check, changes);
}

// Title and tags go out in one update, so they are stored together or not at all.
QCoro::Task<> HealthCheckRepository::classify(ProjectActionItem check, QString title, QString role, int stage,
                                              QString area) {
    const QStringList tags = classifiedHealthTags(check.tags, role, stage, area);
    QJsonObject changes;
    changes.insert(QStringLiteral("title"), title.trimmed());
    changes.insert(QStringLiteral("tags"), healthTagList(tags));
    co_await patch(check, changes);
}

} // namespace pellorin::health
