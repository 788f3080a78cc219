/*
 * Reads the last reported position out of a project's draft, all or nothing: text is parsed to an
 * object, three values are read from it, and a single unusable one discards the rest.
 */
#include "features/reports/data/progress_report_snapshot.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/tolerant_json.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin::reports {

namespace {

// Rounding comes before the clamp, and the clamp before the cast, so a huge number never reaches
// `int`: 62.5 gives 63, 130 gives 100 and -4 gives 0.
std::optional<int> snapshotPercentage(const QJsonValue &value) {
    const std::optional<double> number = jsonReal(value, NumberText::whole);
    if (!number) {
        return std::nullopt;
    }
    return int(std::clamp(std::round(*number), 0.0, 100.0));
}

} // namespace

std::optional<ProgressReportSnapshot> progressReportSnapshotFromObject(const QJsonObject &draft) {
    const auto planned = snapshotPercentage(draft.value(u"lastReportedPlannedProgress"));
    const auto actual = snapshotPercentage(draft.value(u"lastReportedActualProgress"));
    const QJsonValue at = draft.value(u"lastReportedAt");
    // A timestamp held as anything but a string counts as absent.
    const auto reportedAt = at.isString() ? parseDateTime(at.toString()) : std::nullopt;
    if (!planned || !actual || !reportedAt) {
        return std::nullopt;
    }
    return ProgressReportSnapshot{*planned, *actual, *reportedAt};
}

std::optional<ProgressReportSnapshot> progressReportSnapshotFromJson(const std::optional<QString> &text) {
    // Absent and blank text both end here, before the parser.
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> document = parseJsonObject(*text);
    if (!document) {
        return std::nullopt;
    }
    return progressReportSnapshotFromObject(*document);
}

} // namespace pellorin::reports
