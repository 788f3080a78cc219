#include "features/site/domain/site_defects_alerts.h"

#include "core/values/en_gb_format.h"
#include "core/session/roles.h"
#include "features/projects/domain/project_status.h"

namespace pellorin::site {

namespace {

constexpr qint64 reviewWindowDays = 21;
constexpr QRgb alertBlue = 0xFF20C7F4;
constexpr QRgb alertYellow = 0xFFFACC15;
constexpr QRgb alertRed = 0xFFEF4444;

} // namespace

std::optional<qint64> defectsDaysRemaining(const Project &project, const QDate &today) {
    if (!project.defectsEndDate || !project.defectsEndDate->isValid()) {
        return std::nullopt;
    }
    return today.daysTo(*project.defectsEndDate);
}

bool isDefectsReviewNotificationDue(const Project &project, const QDate &today) {
    const std::optional<qint64> days = defectsDaysRemaining(project, today);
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
    case DefectsWorkflowStage::arrangeMeeting: return QColor::fromRgba(0xFFF59E0B);
    case DefectsWorkflowStage::meetingScheduled: return QColor::fromRgba(0xFF8B7CFF);
    case DefectsWorkflowStage::snaggingArranged: return QColor::fromRgba(0xFF2DD4BF);
    case DefectsWorkflowStage::completed: return QColor::fromRgba(0xFF22C55E);
    }
    return QColor::fromRgba(0xFFF59E0B);
}

bool showsDefectsReviewNotification(const std::optional<QString> &memberStatus, const Project &project,
                                    DefectsWorkflowStage stage, const QDate &today) {
    return memberStatus && roles::normalise(*memberStatus) == QLatin1String("active") &&
           project.status == ProjectStatus::defectsPeriod && isDefectsReviewNotificationDue(project, today) &&
           stage != DefectsWorkflowStage::completed;
}

} // namespace pellorin::site
