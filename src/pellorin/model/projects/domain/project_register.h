#pragma once

#include "core/session/access_records.h"
#include "model/projects/domain/project.h"

#include <QHash>
#include <QJsonArray>
#include <QList>

#include <functional>
#include <optional>

namespace pellorin::projectregister {

// A status the register read found out of line with a project's start date, to be written back.
struct StatusWriteBack {
    QString projectId;
    ProjectStatus status;
    // "<project id>:<status value name>": each is written back at most once per run.
    QString key() const;
};

struct Shaped {
    QList<Project> projects;
    QList<StatusWriteBack> writeBacks;
    // Stored override documents that lost keys while being applied, by project id.
    QHash<QString, QJsonObject> keptOverrides;
};

using StoredOverrides = std::function<std::optional<QString>(const QString &projectId)>;

// The money columns read apart from the rows (the rows never carry them), by project id: a project
// without an entry has none the reader may see.
using MoneyColumns = QHash<QString, QJsonObject>;

// One project from its row: the record, the stored overrides laid over it, then its status aligned
// with its start date and the row's `status_changed_at` on `today`.
struct ReadProject {
    Project project;
    ProjectStatus readStatus;
    std::optional<QJsonObject> keptOverride;
};
ReadProject readProject(const QJsonObject &row, const StoredOverrides &overrides, const QDate &today);

// The row with the money columns of `money` put in, as the backend would answer them to a reader
// who may see them; a column `money` lacks is left out of the row.
QJsonObject withMoneyColumns(QJsonObject row, const QJsonObject &money);

// The register of a workspace from its rows and their money columns: tender planning rows and
// archived projects left out, the rest read as above (each with its money columns, as if its row
// held them) and sorted. Throws when a row cannot be read.
Shaped shape(const QJsonArray &rows, const StoredOverrides &overrides, const QDate &today = QDate::currentDate(),
             const MoneyColumns &money = {});

// Register order: status in value order, then client name and project name, case-insensitively.
bool registerLess(const Project &a, const Project &b);
QList<Project> sortedForRegister(QList<Project> projects);

// Whether a member sees every project of the workspace: no member record, a company administrator,
// a portfolio viewer or an allocator.
bool seesWholeRegister(const std::optional<WorkspaceMember> &member);

// The register limited to projects a live, viewable assignment names, in register order.
QList<Project> visibleThrough(const QList<Project> &projects, const QList<ProjectAssignment> &assignments);

} // namespace pellorin::projectregister
