#pragma once

#include "model/programme/data/programme_remote.h"
#include "model/programme/domain/programme_task.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pellorin {

// The programme task rows of table "programme_tasks": read where no state document serves, and
// date-shifted when a project's start moves. It never creates or deletes them.
class ProgrammeRepository {
public:
    static constexpr int pageSize = 1000;

    explicit ProgrammeRepository(std::shared_ptr<ProgrammeRemote> remote,
                                 std::chrono::milliseconds pageLimit = std::chrono::seconds(8))
        : m_remote(std::move(remote)), m_pageLimit(pageLimit) { }

    // A project's rows, newest section and start first. A missing table, or one the member may not
    // read, gives no rows; other failures reach the caller.
    QCoro::Task<QList<ProgrammeTask>> list(QString projectId) const;
    // The rows of several projects, read in pages of 1,000; projects without rows are absent.
    QCoro::Task<QMap<QString, QList<ProgrammeTask>>> listForProjects(QStringList projectIds) const;
    // Moves every date of the project's rows by `days` calendar days in one transaction on the
    // server, stamped with the server's time. Days 0 sends nothing.
    QCoro::Task<> shiftProjectDates(int days, QString projectId) const;

private:
    std::shared_ptr<ProgrammeRemote> m_remote;
    std::chrono::milliseconds m_pageLimit;
};

} // namespace pellorin
