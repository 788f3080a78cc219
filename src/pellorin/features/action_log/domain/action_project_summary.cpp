/*
 * Works out a project's mean progress and margins, then words them for display.
 * buildActionProjectSummary leaves a figure unset when it has nothing to base it on or the caller
 * may not see it, and the labels print such a figure as "Not set" rather than as zero.
 */
#include "features/action_log/domain/action_project_summary.h"

namespace pellorin::action_log {

QString ActionProjectSummary::percentage(const std::optional<double> &value) {
    if (!value) {
        return QStringLiteral("Not set");
    }
    // Zero is a real value and prints as "0.0%". The decimal separator is a point in every locale.
    return QString::number(*value, 'f', 1) + QLatin1Char('%');
}

QString ActionProjectSummary::programmeLabel() const {
    return QStringLiteral("Programme: ") + percentage(planned) + QStringLiteral(" planned / ") + percentage(actual) +
           QStringLiteral(" actual");
}

QString ActionProjectSummary::marginLabel() const {
    // Checked first, so a failed read hides even margins that are set. canViewCommercial is not
    // consulted here: without access both figures simply read "Not set".
    if (commercialUnavailable) {
        return QStringLiteral("Margin: unavailable - refresh to retry");
    }
    return QStringLiteral("Margin: ") + percentage(proposedMargin) + QStringLiteral(" proposed / ") +
           percentage(forecastMargin) + QStringLiteral(" forecast");
}

ActionProjectSummary buildActionProjectSummary(const Project &project, const QList<ProgrammeTask> &tasks,
                                               const QDateTime &asOf, const std::optional<double> &tenderMargin,
                                               bool canViewCommercial,
                                               const std::optional<StoredCommercialDocument> &document,
                                               bool commercialUnavailable) {
    ActionProjectSummary summary;
    double actualSum = 0;
    int counted = 0;
    double plannedSum = 0;
    int dated = 0;
    for (const ProgrammeTask &task : tasks) {
        const QString type = task.taskType.toLower();
        if (type == QLatin1String("summary") || type == QLatin1String("section")) {
            continue;
        }
        actualSum += task.progressPercentage;
        ++counted;
        // The two means have separate divisors. With tasks recorded at 40 and 80, and only the
        // second dated and planned at 50, actual is 120 / 2 = 60 and planned is 50 / 1 = 50.
        if (task.startDate && task.endDate) {
            plannedSum += task.plannedProgressAsOf(asOf);
            ++dated;
        }
    }
    // With no counted task the mean stays unset, which also avoids dividing by zero.
    if (counted > 0) {
        summary.actual = actualSum / counted;
    }
    if (dated > 0) {
        summary.planned = plannedSum / dated;
    }
    // Margins are computed only behind this check, so without access the summary carries none,
    // even if a document or tender margin was passed in.
    if (canViewCommercial) {
        summary.proposedMargin = proposedCvrMarginOf(project, document, tenderMargin);
        summary.forecastMargin = commercialSummaryOf(project, document).forecastMarginPercent();
    }
    summary.canViewCommercial = canViewCommercial;
    summary.commercialUnavailable = commercialUnavailable;
    return summary;
}

} // namespace pellorin::action_log
