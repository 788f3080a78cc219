/*
 * Saves a photo batch through the port one create at a time, because each photo's reference is
 * worked out from the list of records that have gone through so far.
 */
#include "features/site/data/photo_log_batch.h"

#include <QLoggingCategory>

namespace pellorin::site {

namespace {

Q_LOGGING_CATEGORY(lcPhotoLogBatch, "pellorin.site.photolog.batch")

} // namespace

QCoro::Task<PhotoBatchOutcome> writePhotoLogBatch(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  site::PhotoCaptureBatch batch, ProjectActionItem report,
                                                  QList<ProjectActionItem> records) {
    PhotoBatchOutcome outcome;
    outcome.total = int(batch.photos.size());
    // Read once, so the whole batch shares one start value and the index tells its photos apart.
    const qint64 start = site::photoLogClockMicroseconds();
    QList<ProjectActionItem> numbered = records;
    for (int index = 0; index < outcome.total; ++index) {
        const ProjectActionItem record =
            site::photoLogRecord(project, batch.name, batch.photos[index], index, outcome.total, start, report.id,
                                 site::nextPhotoReference(numbered));
        try {
            auto writing = port->createWithoutResponse(record);
            co_await std::move(writing);
            // Appended only after the write succeeded, so a failed photo leaves the list as it was
            // for the next one. If the second of three fails, the outcome is 2 saved of 3.
            numbered.append(record);
            ++outcome.saved;
        } catch (const std::exception &error) {
            qCWarning(lcPhotoLogBatch).noquote() << site::photoSaveFailureLine(index + 1, failureMessage(error));
        }
    }
    co_return outcome;
}

} // namespace pellorin::site
