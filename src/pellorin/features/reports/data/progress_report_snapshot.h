#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::reports {

// The programme position of a project's last issued progress report, kept inside its draft.
struct ProgressReportSnapshot {
    int plannedProgress = 0; // 0..100
    int actualProgress = 0;  // 0..100
    QDateTime reportedAt;

    bool operator==(const ProgressReportSnapshot &) const = default;
};

// The snapshot of a draft document's text; none when the text is blank, broken, not an object, or
// any of the three values is missing or unusable. Percentages may be numbers (rounded, halves away
// from zero) or whole-number text, and are clamped to 0..100.
std::optional<ProgressReportSnapshot> progressReportSnapshotFromJson(const std::optional<QString> &text);
// The same for an already decoded draft object.
std::optional<ProgressReportSnapshot> progressReportSnapshotFromObject(const QJsonObject &draft);

} // namespace pellorin::reports
