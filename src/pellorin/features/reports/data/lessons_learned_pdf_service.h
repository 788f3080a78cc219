#pragma once

#include "features/reports/domain/lessons_analysis.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>

#include <optional>

namespace pellorin {
struct ProgrammeTitleDefaults;
struct Project;
} // namespace pellorin

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::reports {

// The internal "Project Close-Out Review": delivery figures, close-out position, numbered findings
// and the evidence tables behind them, on A4 landscape. Returns the bytes and keeps nothing.
class LessonsLearnedPdfService {
public:
    // Selects the project's own items, loads the app's PDF fonts and builds on a worker thread.
    // `reportTime` is now when not given. Failures (fonts, an unreadable logo) reach the caller.
    static QCoro::Task<QByteArray> build(LessonsLearnedInputs inputs, ProgrammeTitleDefaults defaults, Project project,
                                         std::optional<QDateTime> reportTime = std::nullopt);

    // The document of already selected inputs (the fonts must be loaded).
    static pdfkit::Document document(const ProgrammeTitleDefaults &defaults, const Project &project,
                                     const LessonsLearnedInputs &kept, const QDateTime &reportTime);
};

} // namespace pellorin::reports
