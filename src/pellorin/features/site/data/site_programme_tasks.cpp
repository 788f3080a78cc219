/*
 * Reads a project's programme state through the given reader and converts the text, present or
 * not, into mobile tasks as of today.
 */
#include "features/site/data/site_programme_tasks.h"

namespace pellorin::site {

QCoro::Task<QList<MobileProgrammeTask>> loadMobileProgrammeTasks(ProgrammeStateReader read, QString projectId,
                                                                 QDate today) {
    const std::optional<QString> text = co_await read(projectId);
    co_return mobileProgrammeTasksFromState(text, today);
}

} // namespace pellorin::site
