/*
 * Gathers what a printed programme needs besides its rows: a week number found in a report's text,
 * and the options drawn from the project, the title defaults and the calendar.
 * siteProgrammeReportOptions calls programmePdfWeekNumber for the week, then copies or fixes the
 * other fields. Nothing but the two compiled patterns outlives a call.
 */
#include "features/site/domain/site_programme_print.h"

#include <QRegularExpression>

namespace pellorin::site {

std::optional<QString> programmePdfWeekNumber(const std::optional<ProjectActionItem> &report) {
    if (!report) {
        return std::nullopt;
    }
    // Compiled once, on the first call that has a report. "Week 007" captures "7", and "week 0"
    // still captures "0", because the group needs one digit. The word boundaries reject "midweek
    // 3" and "week 12a".
    static const QRegularExpression week(QStringLiteral("\\bweek\\s+0*(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression note(QStringLiteral("\\bSN-0*(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Both patterns are tried on one text before the next text is looked at. A title "SN-004" with
    // the reference "Week 9" therefore gives "4", not "9".
    for (const std::optional<QString> &text :
         {std::optional<QString>(report->title), report->reference, report->details}) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        for (const QRegularExpression *pattern : {&week, &note}) {
            const QRegularExpressionMatch match = pattern->match(trimmed);
            if (match.hasMatch()) {
                return match.captured(1);
            }
        }
    }
    return std::nullopt;
}

ProgrammeReportOptions siteProgrammeReportOptions(const Project &project, const ProgrammeTitleDefaults &defaults,
                                                  const std::optional<ProjectActionItem> &report,
                                                  const ProgrammeWorkingCalendar &calendar) {
    ProgrammeReportOptions options;
    options.projectName = project.projectName;
    options.projectAddress = project.siteAddress;
    options.subtitle = defaults.subtitle;
    options.revision = defaults.revisionReference;
    options.weekNumber = programmePdfWeekNumber(report);
    options.projectManagerTitle = defaults.projectManagerTitle;
    options.projectManagerName = project.projectManagerName;
    options.projectManagerPhone = project.projectManagerPhone;
    options.projectManagerEmail = project.projectManagerEmail;
    options.siteManagerTitle = defaults.siteManagerTitle;
    options.siteManagerName = project.siteManagerName;
    options.siteManagerPhone = project.siteManagerPhone;
    options.siteManagerEmail = project.siteManagerEmail;
    options.companyLogoBytes = defaults.companyLogoBytes();
    options.clientLogoBytes = std::nullopt;
    options.printStartDate = std::nullopt;
    options.printEndDate = std::nullopt;
    options.startOnSiteDate = project.projectStartDate;
    // The progress panel and the columns are fixed here, whereas the focus and trade key follow
    // the workspace defaults.
    options.showProgressPanel = true;
    options.showProgrammeFocus = defaults.showProgrammeFocus;
    options.showTradeKey = defaults.showTradeKey;
    options.hideCompletedTasks = false;
    options.showStartColumn = true;
    options.showDurationColumn = true;
    options.showFinishColumn = true;
    options.showPlannedColumn = true;
    options.showActualColumn = true;
    // The calendar goes in last, and the value returned by withCalendar is the result, so other
    // fields must be set before this line.
    return options.withCalendar(calendar);
}

} // namespace pellorin::site
