/*
 * Reads programme tasks for one project or several and shifts a project's task dates, all through
 * the shared remote. Reads build a `ProgrammeRowRead` first and then convert the returned JSON
 * rows into `ProgrammeTask` values. Backend errors showing that task storage is unavailable are
 * partly absorbed, differently in each method.
 */
#include "model/programme/data/programme_repository.h"

#include "async/timeout.h"
#include "backend/errors.h"

#include <QJsonArray>
#include <QSet>

namespace pellorin {

namespace {

const QString tasksTable = QStringLiteral("programme_tasks");

// The tasksTable is missing (not yet migrated, or unknown to the schema cache), or the member's role may
// not read it at all.
bool tasksTableUnavailable(const backend::PostgrestError &error) {
    const QString code = error.code();
    return code == QLatin1String("PGRST205") || code == QLatin1String("42P01") || code == QLatin1String("42501");
}

ProgrammeRowRead projectTasksRead(const QString &projectId) {
    ProgrammeRowRead read =
        ProgrammeRowRead::of(tasksTable, QStringLiteral("*"), QStringLiteral("project_id"), QStringList(projectId));
    read.orderColumns = QStringList{QStringLiteral("section_order"), QStringLiteral("start_date")};
    return read;
}

ProgrammeRowRead tasksPageRead(const QStringList &projectIds, qint64 offset, int pageSize) {
    ProgrammeRowRead read =
        ProgrammeRowRead::of(tasksTable, QStringLiteral("*"), QStringLiteral("project_id"), projectIds, true);
    // The id breaks ties between equal sections and dates. Without it, tied rows could change
    // order between requests, and a page could repeat or skip some.
    read.orderColumns =
        QStringList{QStringLiteral("section_order"), QStringLiteral("start_date"), QStringLiteral("id")};
    // Both ends are included, hence the minus one: with a page size of 100, offset 200 asks for
    // rows 200 to 299.
    read.range = std::make_pair(offset, offset + pageSize - 1);
    return read;
}

} // namespace

QCoro::Task<QList<ProgrammeTask>> ProgrammeRepository::list(QString projectId) const {
    // Held in the coroutine frame, so the remote is not reached through `this` after a suspension.
    const auto remote = m_remote;
    const ProgrammeRowRead read = projectTasksRead(projectId);
    QJsonArray rows;
    try {
        rows = co_await remote->select(read);
    } catch (const backend::PostgrestError &error) {
        if (tasksTableUnavailable(error)) {
            // An unavailable table reads as a project without tasks; other errors go on to the
            // caller.
            co_return QList<ProgrammeTask>();
        }
        throw;
    }
    QList<ProgrammeTask> tasks;
    tasks.reserve(rows.size());
    for (const QJsonValue &row : std::as_const(rows)) {
        tasks << ProgrammeTask::fromJson(row.toObject());
    }
    co_return tasks;
}

QCoro::Task<QMap<QString, QList<ProgrammeTask>>> ProgrammeRepository::listForProjects(QStringList projectIds) const {
    const auto remote = m_remote;
    const auto limit = m_pageLimit;
    QMap<QString, QList<ProgrammeTask>> result;
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : projectIds) {
        // Drops repeated ids while keeping the order of first appearance.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    if (ids.isEmpty()) {
        co_return result;
    }
    for (qint64 offset = 0;; offset += pageSize) {
        const ProgrammeRowRead read = tasksPageRead(ids, offset, pageSize);
        // The time limit covers one page, not the whole load. Unlike in `list`, an unavailable
        // table is an error here.
        const QJsonArray rows = co_await async::withTimeout(remote->select(read), limit,
                                                            QStringLiteral("The programme took too long to load."));
        for (const QJsonValue &row : rows) {
            const ProgrammeTask task = ProgrammeTask::fromJson(row.toObject());
            // Projects without rows get no entry in the map.
            result[task.projectId] << task;
        }
        // A short page ends the loop. With 200 rows and a page size of 100, a third, empty read is
        // needed to find the end.
        if (rows.size() < pageSize) {
            break;
        }
    }
    co_return result;
}

QCoro::Task<> ProgrammeRepository::shiftProjectDates(int days, QString projectId) const {
    if (days == 0) {
        co_return;
    }
    const auto remote = m_remote;
    QJsonObject params;
    params.insert(QStringLiteral("p_project_id"), projectId);
    params.insert(QStringLiteral("p_days"), days);
    try {
        co_await remote->rpc(QStringLiteral("shift_programme_task_dates"), params);
    } catch (const backend::PostgrestError &error) {
        // A backend without task rows (no tasksTable, no procedure) has nothing to move.
        if (error.code() != QLatin1String("PGRST202") && error.code() != QLatin1String("PGRST205") &&
            error.code() != QLatin1String("42P01")) {
            // A refused permission (42501) is rethrown here, though `list` absorbs it, so a shift
            // that was denied does not pass for done.
            throw;
        }
    }
}

} // namespace pellorin
