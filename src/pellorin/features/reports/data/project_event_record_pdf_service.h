#pragma once

#include "features/reports/domain/project_event_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>

#include <optional>

namespace pellorin {
struct ProgrammeTitleDefaults;
struct Project;
struct ProjectActionItem;
} // namespace pellorin

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::reports {

// The one-record documents of the delay and extension-of-time work: a formal submission and a
// potential event (early warning), both on one A4 layout. Returns the bytes and keeps nothing.
class ProjectEventRecordPdfService {
public:
    // Load the app's PDF fonts and build on a worker thread; `issued` is now when not given.
    static QCoro::Task<QByteArray> buildFormalSubmissionRecord(ProgrammeTitleDefaults defaults, Project project,
                                                               ProjectFormalSubmissionRecord record,
                                                               std::optional<QDateTime> issued = std::nullopt);
    static QCoro::Task<QByteArray> buildPotentialEventRecord(ProgrammeTitleDefaults defaults, ProjectActionItem item,
                                                             Project project,
                                                             std::optional<QDateTime> issued = std::nullopt);

    // The document of one record's content (the fonts must be loaded).
    static pdfkit::Document document(const ProgrammeTitleDefaults &defaults, const Project &project,
                                     const EventRecordContent &content, const QDateTime &issued);
};

} // namespace pellorin::reports
