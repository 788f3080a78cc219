/*
 * Turns the saved programme state document into the task rows a report prints. The rows are read
 * twice: first to collect the section names by id, then to build each task and look up its section
 * there. Segments and links that cannot be read are dropped one by one, and so is a row without
 * the basics of a task. An exception from a row or the calendar gives up the whole document, so a
 * report gets either all its readable rows or an empty list.
 */
#include "features/reports/data/report_programme_rows.h"

#include "model/programme/domain/programme_state_values.h"

namespace pellorin::reports::report_programme_rows {

namespace {

// The type is compared trimmed and in lower case, so " Summary " counts as a section; a row
// without a type does not.
bool isSectionType(const ProgrammeStateValue &type) {
    const QString name = type.text().value_or(QString()).trimmed().toLower();
    return name == QLatin1String("section") || name == QLatin1String("summary");
}

} // namespace

QList<ProgrammeTaskSegment> stateSegments(const QList<ProgrammeStateSegment> &stored) {
    QList<ProgrammeTaskSegment> segments;
    for (const ProgrammeStateSegment &segment : stored) {
        const std::optional<QDate> start = segment.startDate().day();
        const std::optional<QDate> end = segment.endDate().day();
        // A bar needs both ends; one with a single readable day is left out and the others are
        // kept.
        if (!start || !end) {
            continue;
        }
        segments.append(ProgrammeTaskSegment{*start, *end, segment.label().trimmedText().value_or(QString())});
    }
    return segments;
}

QList<ProgrammeTaskDependency> stateDependencies(const QList<ProgrammeStateLink> &stored) {
    QList<ProgrammeTaskDependency> links;
    for (const ProgrammeStateLink &stateLink : stored) {
        const std::optional<qint64> predecessor = stateLink.predecessorId().wholeNumber();
        if (!predecessor) {
            continue;
        }
        ProgrammeTaskDependency link;
        // Ids are whole numbers in the saved state but text in the task, so 42 becomes "42".
        link.predecessorId = QString::number(*predecessor);
        link.type = stateLink.type().trimmedText().value_or(QStringLiteral("finish_start"));
        link.lagDays = int(stateLink.lagDays().wholeNumber().value_or(0));
        links.append(link);
    }
    return links;
}

// Built from the full list before any task, because a row may name a section that is stored after
// it.
QHash<qint64, QString> sectionNames(const QList<ProgrammeStateRow> &rows) {
    QHash<qint64, QString> names;
    for (const ProgrammeStateRow &row : rows) {
        const std::optional<qint64> id = row.id().wholeNumber();
        if (id && isSectionType(row.type())) {
            names.insert(*id, row.name().trimmedText().value_or(QString()));
        }
    }
    return names;
}

std::optional<ProgrammeTask> taskFromStateRow(const Project &project, const ProgrammeStateRow &row,
                                              const QHash<qint64, QString> &sections,
                                              const ProgrammeWorkingCalendar &calendar) {
    std::optional<ProgrammeTask> task = programmestate::taskFromState(project, row);
    // The row has no usable task; the caller skips it and goes on.
    if (!task) {
        return task;
    }
    if (isSectionType(row.type())) {
        // A section row is filed under its own name, so it groups with the rows that point to it.
        task->summarySection = row.name().trimmedText().value_or(QString());
    } else {
        const std::optional<qint64> section = row.sectionId().wholeNumber();
        // An unknown or absent section gives no value, which differs from a known section with a
        // blank name, which gives "".
        task->summarySection =
            section && sections.contains(*section) ? std::optional<QString>(sections.value(*section)) : std::nullopt;
    }
    task->segments = stateSegments(row.segments());
    task->dependencies = stateDependencies(row.dependencies());
    // Rebuilt from the links just read, so the plain id list and the detailed dependencies name
    // the same predecessors in the same order.
    task->predecessorIds.clear();
    for (const ProgrammeTaskDependency &link : std::as_const(task->dependencies)) {
        task->predecessorIds.append(link.predecessorId);
    }
    task->workingCalendar = calendar.workingDayTest();
    return task;
}

QList<ProgrammeTask> tasksFromSavedState(const Project &project, const std::optional<QString> &stateJson) {
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    // An empty list here, as below, is the caller's sign to use the backend's task rows.
    if (!document || !document->hasTaskList()) {
        return {};
    }
    try {
        const ProgrammeWorkingCalendar calendar = document->calendar();
        const QList<ProgrammeStateRow> rows = document->rows();
        const QHash<qint64, QString> sections = sectionNames(rows);
        QList<ProgrammeTask> tasks;
        for (const ProgrammeStateRow &row : rows) {
            if (std::optional<ProgrammeTask> task = taskFromStateRow(project, row, sections, calendar)) {
                tasks.append(std::move(*task));
            }
        }
        return tasks;
    } catch (const std::exception &) {
        // Rows already built are discarded too: an error in the third of ten rows returns none,
        // not two.
        return {};
    }
}

} // namespace pellorin::reports::report_programme_rows
