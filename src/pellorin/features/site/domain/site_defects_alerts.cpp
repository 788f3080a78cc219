/*
 * Works out how many days lie between a given day and a project's defects end date, and derives
 * the alert colour, the label and the notification decision from that count. Each of these
 * compares the count with the same review window, so they change over on the same day. The
 * functions keep no state.
 */
#include "features/site/domain/site_defects_alerts.h"
#include "core/theme/site_palette.h"

#include "core/session/roles.h"
#include "core/values/en_gb_format.h"
#include "model/projects/domain/project_status.h"

namespace pellorin::site {

namespace {

// Inclusive limit. With an end date of 5 March 2026, 12 February counts 21 days and gives yellow
// and "Arrange meeting 05 Mar"; 11 February counts 22 and gives blue and "Defects end 05 Mar".
constexpr qint64 reviewWindowDays = 21;
constexpr QRgb alertBlue = siteRole::information;
constexpr QRgb alertYellow = siteRole::pending;
constexpr QRgb alertRed = siteRole::alert;

} // namespace

std::optional<qint64> defectsDaysRemaining(const Project &project, const QDate &today) {
    if (!project.defectsEndDate || !project.defectsEndDate->isValid()) {
        return std::nullopt;
    }
    return today.daysTo(*project.defectsEndDate);
}

bool isDefectsReviewNotificationDue(const Project &project, const QDate &today) {
    const std::optional<qint64> days = defectsDaysRemaining(project, today);
    // A missing count means not due. A negative count also passes, so the review stays due after
    // the end date.
    return days && *days <= reviewWindowDays;
}

QColor defectsAlertColour(const Project &project, const QDate &today) {
    if (project.status != ProjectStatus::defectsPeriod) {
        return projectstatus::color(project.status);
    }
    const std::optional<qint64> days = defectsDaysRemaining(project, today);
    if (!days) {
        return QColor::fromRgba(alertBlue);
    }
    // Must come before the window test, because a negative count is also within 21 days and would
    // turn yellow.
    if (*days < 0) {
        return QColor::fromRgba(alertRed);
    }
    return QColor::fromRgba(*days <= reviewWindowDays ? alertYellow : alertBlue);
}

std::optional<QString> defectsAlertLabel(const Project &project, const QDate &today) {
    if (project.status != ProjectStatus::defectsPeriod) {
        return std::nullopt;
    }
    const std::optional<qint64> days = defectsDaysRemaining(project, today);
    if (!days) {
        return QStringLiteral("Date not set");
    }
    // The end date can be dereferenced here because a count exists only when the date is set and
    // valid.
    const QString date = formatDatePattern(*project.defectsEndDate, u"dd MMM");
    if (*days < 0) {
        return QStringLiteral("Overdue ") + date;
    }
    if (*days > reviewWindowDays) {
        return QStringLiteral("Defects end ") + date;
    }
    return QStringLiteral("Arrange meeting ") + date;
}

QColor defectsStageColour(DefectsWorkflowStage stage) {
    switch (stage) {
    case DefectsWorkflowStage::arrangeMeeting: return siteColour(siteRole::arrangeMeetingStage);
    case DefectsWorkflowStage::meetingScheduled: return siteColour(siteRole::meetingScheduledStage);
    case DefectsWorkflowStage::snaggingArranged: return siteColour(siteRole::snaggingArrangedStage);
    case DefectsWorkflowStage::completed: return siteColour(siteRole::success);
    }
    // Reached only by a value outside the four enumerators.
    return siteColour(siteRole::arrangeMeetingStage);
}

bool showsDefectsReviewNotification(const std::optional<QString> &memberStatus, const Project &project,
                                    DefectsWorkflowStage stage, const QDate &today) {
    return memberStatus && roles::normalise(*memberStatus) == QLatin1String("active") &&
           project.status == ProjectStatus::defectsPeriod && isDefectsReviewNotificationDue(project, today) &&
           stage != DefectsWorkflowStage::completed;
}

} // namespace pellorin::site
