/*
 * Picks the correspondence entries out of a record's client journal and turns each into an
 * attachment whose storage path can later be used to fetch the PDF.
 */
#include "features/project_events/domain/potential_event_correspondence.h"

namespace pellorin::project_events {

QList<ProjectEventAttachment> potentialEventAttachments(const ProjectActionItem &record, const Instant &now) {
    QList<ProjectEventAttachment> attachments;
    for (const QCborMap &entry : record.clientJournal) {
        // An entry without a type reads as an empty string here and is skipped.
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String(projectEventCorrespondenceEntryType)) {
            continue;
        }
        const QString path = entry.value(QStringLiteral("storage_path")).toString().trimmed();
        if (path.isEmpty()) {
            continue;
        }
        ProjectEventAttachment attachment;
        attachment.storagePath = path;
        const QString name = entry.value(QStringLiteral("file_name")).toString().trimmed();
        attachment.fileName = name.isEmpty() ? QStringLiteral("Correspondence.pdf") : name;
        const std::optional<Instant> uploaded = Instant::parse(entry.value(QStringLiteral("uploaded_at")).toString());
        // One `now` serves the whole call, so entries without a readable time share the same
        // upload time.
        attachment.uploadedAt = uploaded.value_or(now);
        attachments << attachment;
    }
    return attachments;
}

} // namespace pellorin::project_events
