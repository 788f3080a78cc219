#pragma once

#include "model/commercial/domain/stored_commercial_document.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::action_log {

// The programme and margin position that heads an active project's block of the action log.
struct ActionProjectSummary {
    std::optional<double> planned;        // mean planned progress, percent
    std::optional<double> actual;         // mean recorded progress, percent
    std::optional<double> proposedMargin; // percent; none without commercial access
    std::optional<double> forecastMargin; // percent; none without commercial access or a CVR forecast
    bool canViewCommercial = false;
    bool commercialUnavailable = false; // the commercial rows could not be read

    // "Not set", else one decimal place and "%": 12.34 -> "12.3%".
    static QString percentage(const std::optional<double> &value);
    QString programmeLabel() const;
    QString marginLabel() const;

    bool operator==(const ActionProjectSummary &) const = default;
};

// Means over the tasks that are neither summary nor section rows; planned over the dated ones. The
// proposed margin is the CVR's (proposedCvrMarginOf), the forecast margin the document summary's.
ActionProjectSummary buildActionProjectSummary(const Project &project, const QList<ProgrammeTask> &tasks,
                                               const QDateTime &asOf, const std::optional<double> &tenderMargin,
                                               bool canViewCommercial,
                                               const std::optional<StoredCommercialDocument> &document,
                                               bool commercialUnavailable = false);

} // namespace pellorin::action_log
