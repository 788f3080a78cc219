/*
 * Turns raw project rows into the sorted live register, and decides who sees all of it and what
 * others see through assignments. `shape` passes each row through `readProject`, which applies
 * stored overrides and aligns the status with the start date. Status changes and kept override
 * documents are returned beside the projects; nothing is saved here.
 */
#include "features/projects/domain/project_register.h"

#include "features/projects/domain/project_detail_overrides.h"

#include <QSet>

#include <algorithm>

namespace pellorin::projectregister {

// The status is part of the key, so two different status changes for one project get different
// keys.
QString StatusWriteBack::key() const {
    return projectId + QLatin1Char(':') + projectstatus::valueName(status);
}

// Overrides go on before the alignment, because they may change the status and dates it works
// from. `read` is therefore the status after overrides, not the one in the raw row.
ReadProject readProject(const QJsonObject &row, const StoredOverrides &overrides, const QDate &today) {
    const Project fromRow = Project::fromJson(row);
    detailoverrides::Applied applied = detailoverrides::apply(fromRow, row, overrides(fromRow.id));
    Project &project = applied.project;
    const ProjectStatus read = project.status;
    project.status = projectstatus::alignedToStartDate(read, project.projectStartDate, project.statusChangedAt, today);
    return ReadProject{std::move(project), read, std::move(applied.keptDocument)};
}

Shaped shape(const QJsonArray &rows, const StoredOverrides &overrides, const QDate &today) {
    Shaped shaped;
    shaped.projects.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // Skipped before it is read, so such a row yields no write-back and no kept override
        // either.
        if (row.value(QLatin1String("project_visibility")) == QJsonValue(QStringLiteral("tender_workspace"))) {
            continue;
        }
        ReadProject read = readProject(row, overrides, today);
        // Write-backs and overrides are gathered before the archive test, so archived projects
        // contribute them too. They must also precede the append, which moves the project away.
        if (read.project.status != read.readStatus) {
            shaped.writeBacks.append(StatusWriteBack{read.project.id, read.project.status});
        }
        if (read.keptOverride) {
            shaped.keptOverrides.insert(read.project.id, *read.keptOverride);
        }
        if (!read.project.archivedAt) {
            shaped.projects.append(std::move(read.project));
        }
    }
    std::sort(shaped.projects.begin(), shaped.projects.end(), registerLess);
    return shaped;
}

// Status order is the enum's declaration order, so reordering `ProjectStatus` reorders the
// register. A project without a client name sorts before named ones of its status. Names are
// lowered first, so "Acme" and "acme" tie and the project name decides.
bool registerLess(const Project &a, const Project &b) {
    if (a.status != b.status) {
        return static_cast<int>(a.status) < static_cast<int>(b.status);
    }
    const int byClient = QString::compare(a.clientName.value_or(QString()).toLower(),
                                          b.clientName.value_or(QString()).toLower(), Qt::CaseSensitive);
    if (byClient != 0) {
        return byClient < 0;
    }
    return a.projectName.toLower() < b.projectName.toLower();
}

bool seesWholeRegister(const std::optional<WorkspaceMember> &member) {
    // The absent member is tested first because the calls after it dereference the member.
    return !member || member->isCompanyAdmin() || member->canSeeCompanyPortfolio() ||
           member->canAllocateCompanyProjects();
}

// One visible assignment is enough and duplicates make no difference. The result keeps the order
// of `projects`; without assignments it is empty.
QList<Project> visibleThrough(const QList<Project> &projects, const QList<ProjectAssignment> &assignments) {
    QSet<QString> visible;
    for (const ProjectAssignment &assignment : assignments) {
        if (assignment.isVisible()) {
            visible.insert(assignment.projectId);
        }
    }
    QList<Project> result;
    for (const Project &project : projects) {
        if (visible.contains(project.id)) {
            result.append(project);
        }
    }
    return result;
}

} // namespace pellorin::projectregister
