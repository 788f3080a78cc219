/*
 * Turns the project rows of a workspace into its sorted register. A row is read into a record, has
 * the stored overrides laid over it and then has its status aligned with its start date. shape()
 * runs this over the rows and collects, beside the projects, the statuses that moved and the
 * override documents handed back, leaving it to the caller to write them. Sorting and the pairwise
 * comparison are built on one key, so they agree on the order. The last two functions decide how
 * much of a finished register a member sees.
 */
#include "model/projects/domain/project_register.h"

#include "model/projects/domain/project_detail_overrides.h"

#include "core/values/json_number.h"
#include "core/values/row_reader.h"

#include <QSet>

#include <algorithm>

namespace pellorin::projectregister {

// Built from the value name and not the label, so rewording a label leaves the keys alone: project
// "p1" moved to active gives "p1:active".
QString StatusWriteBack::key() const { return projectId + QLatin1Char(':') + projectstatus::valueName(status); }

namespace {

// withMoneyColumns() walks this list, but readProjectWith() names the same four columns itself, so
// a further money column has to be added in both.
const char *const moneyColumnNames[] = {"contract_value", "original_tender_sum", "purchase_order_value",
                                        "letter_of_intent_value"};

// The project of a row read apart from its money columns: the record takes them from `money`, and
// the overrides, which tell a column the row lacks from one it holds, see them in the row (merged
// only then: most projects have no overrides, and a merge copies the row).
ReadProject readProjectWith(const QJsonObject &row, const QJsonObject *money, const StoredOverrides &overrides,
                            const QDate &today) {
    if (!money) {
        return readProject(row, overrides, today);
    }
    Project fromRow = Project::fromJson(row);
    // These four assignments replace whatever fromJson() took from the row, so the amounts come
    // from `money` before the overrides are laid over them.
    fromRow.contractValue = jsonReal(money->value(QLatin1String("contract_value")), NumberText::amount);
    fromRow.originalTenderSum = jsonReal(money->value(QLatin1String("original_tender_sum")), NumberText::amount);
    fromRow.purchaseOrderValue = jsonReal(money->value(QLatin1String("purchase_order_value")), NumberText::amount);
    fromRow.letterOfIntentValue = jsonReal(money->value(QLatin1String("letter_of_intent_value")), NumberText::amount);
    // The id is needed here, before the record is moved into `applied`.
    const auto stored = overrides(fromRow.id);
    detailoverrides::Applied applied =
        stored ? detailoverrides::apply(std::move(fromRow), withMoneyColumns(row, *money), stored)
               : detailoverrides::Applied{std::move(fromRow), std::nullopt};
    Project &project = applied.project;
    const ProjectStatus read = project.status;
    project.status = projectstatus::alignedToStartDate(read, project.projectStartDate, project.statusChangedAt, today);
    return ReadProject{std::move(project), read, std::move(applied.keptDocument)};
}

} // namespace

ReadProject readProject(const QJsonObject &row, const StoredOverrides &overrides, const QDate &today) {
    Project fromRow = Project::fromJson(row);
    const auto stored = overrides(fromRow.id);
    // The overrides go on before the alignment, so the start date and status that decide are those
    // of the overridden record.
    detailoverrides::Applied applied = detailoverrides::apply(std::move(fromRow), row, stored);
    Project &project = applied.project;
    // Kept from before the alignment, because shape() compares it with the final status to see
    // whether a write-back is due.
    const ProjectStatus read = project.status;
    project.status = projectstatus::alignedToStartDate(read, project.projectStartDate, project.statusChangedAt, today);
    // `project` refers into `applied`, so the two moves take separate members and neither empties
    // the other.
    return ReadProject{std::move(project), read, std::move(applied.keptDocument)};
}

QJsonObject withMoneyColumns(QJsonObject row, const QJsonObject &money) {
    for (const char *column : moneyColumnNames) {
        // value() is undefined for a column `money` lacks, and inserting undefined into a
        // QJsonObject removes the key. A null amount, by contrast, stays in the row as null.
        row.insert(QLatin1String(column), money.value(QLatin1String(column)));
    }
    return row;
}

Shaped shape(const QJsonArray &rows, const StoredOverrides &overrides, const QDate &today, const MoneyColumns &money) {
    Shaped shaped;
    shaped.projects.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value(QLatin1String("project_visibility")) == QJsonValue(QStringLiteral("tender_workspace"))) {
            continue;
        }
        // With no money columns at all the id is not even converted. A project without an entry
        // ends at cend() too, which becomes the null pointer that selects the plain reading.
        const auto found = money.isEmpty()
                               ? money.cend()
                               : money.constFind(rows::textForm(row.value(QLatin1String("id"))).value_or(QString()));
        ReadProject read = readProjectWith(row, found == money.cend() ? nullptr : &*found, overrides, today);
        if (read.project.status != read.readStatus) {
            shaped.writeBacks.append(StatusWriteBack{read.project.id, read.project.status});
        }
        if (read.keptOverride) {
            shaped.keptOverrides.insert(read.project.id, *read.keptOverride);
        }
        // Archived projects are dropped only here, after their write-back and kept overrides were
        // recorded. The move has to come last because the lines above still read the record.
        if (!read.project.archivedAt) {
            shaped.projects.append(std::move(read.project));
        }
    }
    shaped.projects = sortedForRegister(std::move(shaped.projects));
    return shaped;
}

namespace {

// `index` takes no part in the comparison; it leads back to the project the key was made from.
struct SortKey {
    int status;
    QString client;
    QString name;
    qsizetype index;
};

bool keyLess(const SortKey &a, const SortKey &b) {
    if (a.status != b.status) {
        return a.status < b.status;
    }
    // A case-sensitive comparison is enough, since keyOf() has already lower-cased both names.
    const int byClient = QString::compare(a.client, b.client, Qt::CaseSensitive);
    if (byClient != 0) {
        return byClient < 0;
    }
    return a.name < b.name;
}

// A project without a client gets an empty client key and so comes before the named clients of its
// status.
SortKey keyOf(const Project &project, qsizetype index) {
    return SortKey{static_cast<int>(project.status), project.clientName.value_or(QString()).toLower(),
                   project.projectName.toLower(), index};
}

} // namespace

QList<Project> sortedForRegister(QList<Project> projects) {
    // Lower-cased keys are made once per project, and the large records move once.
    std::vector<SortKey> keys;
    keys.reserve(projects.size());
    for (qsizetype i = 0; i < projects.size(); ++i) {
        keys.push_back(keyOf(projects[i], i));
    }
    std::sort(keys.begin(), keys.end(), keyLess);
    QList<Project> sorted;
    sorted.reserve(projects.size());
    for (const SortKey &key : keys) {
        // An index occurs in one key only, so no project is moved from twice.
        sorted.append(std::move(projects[key.index]));
    }
    return sorted;
}

// The index is a filler here. Four strings are lower-cased per call, so a whole list is better put
// through sortedForRegister().
bool registerLess(const Project &a, const Project &b) { return keyLess(keyOf(a, 0), keyOf(b, 0)); }

bool seesWholeRegister(const std::optional<WorkspaceMember> &member) {
    return !member || member->isCompanyAdmin() || member->canSeeCompanyPortfolio() ||
           member->canAllocateCompanyProjects();
}

// Keeps the order of `projects` and does not sort, so the input must already be in register order.
// Several assignments to one project count once, and no visible assignment gives an empty list.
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
