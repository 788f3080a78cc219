/*
 * Parses a workspace row and holds the rules that choose one workspace from a user's memberships.
 * Candidate ids are taken from the membership rows in their given order, project rows tell which
 * workspaces have live work, and the chosen id is looked up again in the same membership rows for
 * an embedded workspace. The functions keep no state and read nothing themselves, so the caller
 * must pass the rows already sorted.
 */
#include "core/session/workspace.h"

#include "core/values/row_reader.h"

namespace pellorin {

Workspace Workspace::fromJson(const QJsonObject &row) {
    Workspace w;
    w.id = rows::requiredText(row, "id", "workspaces");
    w.name = rows::requiredText(row, "name", "workspaces");
    w.createdBy = rows::optionalText(row, "created_by", "workspaces");
    w.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    return w;
}

namespace workspaces {

namespace {

// A row without a status counts as not removed; case and surrounding spaces are ignored.
bool removed(const QJsonObject &row) {
    const auto status = rows::textForm(row.value(QLatin1String("status")));
    return status && status->trimmed().toLower() == QLatin1String("removed");
}

} // namespace

QStringList membershipCandidates(const QJsonArray &membershipRows) {
    QStringList candidates;
    for (const QJsonValue &value : membershipRows) {
        const QJsonObject row = value.toObject();
        if (removed(row)) {
            continue;
        }
        const auto id = rows::textForm(row.value(QLatin1String("workspace_id")));
        if (!id || id->isEmpty()) {
            continue;
        }
        candidates.append(*id);
    }
    return candidates;
}

QString chooseCandidate(const QStringList &candidates, const QSet<QString> &liveProjectWorkspaces) {
    if (candidates.isEmpty()) {
        return {};
    }
    // The candidates' order decides, not the set's: for candidates A, B and live projects in B and
    // C the result is B, and with live projects only in C it is A.
    for (const QString &id : candidates) {
        if (liveProjectWorkspaces.contains(id)) {
            return id;
        }
    }
    return candidates.first();
}

QSet<QString> liveProjectWorkspaceIds(const QJsonArray &projectRows) {
    QSet<QString> ids;
    for (const QJsonValue &value : projectRows) {
        const QJsonObject row = value.toObject();
        // A missing column counts as live just like null, so rows fetched without `archived_at`
        // are accepted and the query must then do the filtering.
        const QJsonValue archived = row.value(QLatin1String("archived_at"));
        if (!archived.isNull() && !archived.isUndefined()) {
            continue;
        }
        if (auto id = rows::textForm(row.value(QLatin1String("workspace_id")))) {
            ids.insert(*id);
        }
    }
    return ids;
}

std::optional<QJsonObject> embeddedWorkspaceRow(const QJsonArray &membershipRows, const QString &chosenId) {
    for (const QJsonValue &value : membershipRows) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject row = value.toObject();
        const auto status = rows::textForm(row.value(QLatin1String("status"))).value_or(QString());
        if (rows::textForm(row.value(QLatin1String("workspace_id"))) != chosenId ||
            status.toLower() == QLatin1String("removed")) {
            continue;
        }
        const QJsonValue embedded = row.value(QLatin1String("workspaces"));
        if (embedded.isObject() && rows::textForm(embedded.toObject().value(QLatin1String("id"))) == chosenId) {
            return embedded.toObject();
        }
        // The first matching row settles it: without a usable embedded object, later rows of the
        // same workspace are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace workspaces
} // namespace pellorin
