/*
 * Translates a project's status to and from text, gives its colour, and starts a planned project
 * when its day comes. storedText() makes the written form and fromDatabase() reads it back, trying
 * those exact forms before looser spellings. Both rest on label() for the statuses other than
 * planned, so a changed label also changes what is stored and which older texts are still
 * recognised.
 */
#include "model/projects/domain/project_status.h"

#include "core/theme/pellorin_theme.h"

#include <QRegularExpression>

namespace pellorin::projectstatus {

// The enum value is the index, so the theme's stage colours must stay in the order of the enum.
QColor color(ProjectStatus status) {
    return QColor::fromRgba(PellorinTheme::projectStageColours.at(static_cast<std::size_t>(status)));
}

namespace {

// Trimmed, lower-cased, each run of "_" and "-" one space, then each run of white space one space.
QString normalised(const QString &text) {
    static const QRegularExpression dashes(QStringLiteral("[_-]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString result = text.trimmed().toLower();
    result.replace(dashes, QStringLiteral(" "));
    // Has to follow the dash replacement, which can leave several spaces in a row: "On - Hold"
    // becomes "on   hold" and only here "on hold".
    result.replace(spaces, QStringLiteral(" "));
    return result;
}

} // namespace

QString label(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return QStringLiteral("Pre-start");
    case ProjectStatus::active: return QStringLiteral("Active");
    case ProjectStatus::defectsPeriod: return QStringLiteral("Defects Period");
    case ProjectStatus::onHold: return QStringLiteral("On-Hold");
    case ProjectStatus::completed: return QStringLiteral("Completed");
    }
    return QStringLiteral("Pre-start");
}

QString storedText(ProjectStatus status) {
    // Planned is the one status stored under another word than the one shown; fromDatabase() reads
    // both "Planned" and "Pre-start" as planned.
    return status == ProjectStatus::planned ? QStringLiteral("Planned") : label(status);
}

QString valueName(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return QStringLiteral("planned");
    case ProjectStatus::active: return QStringLiteral("active");
    case ProjectStatus::defectsPeriod: return QStringLiteral("defectsPeriod");
    case ProjectStatus::onHold: return QStringLiteral("onHold");
    case ProjectStatus::completed: return QStringLiteral("completed");
    }
    return QStringLiteral("planned");
}

ProjectStatus fromDatabase(const std::optional<QString> &text) {
    if (!text) {
        return ProjectStatus::planned;
    }
    // The stored forms need no normalising.
    for (const ProjectStatus status : allProjectStatuses) {
        if (*text == storedText(status)) {
            return status;
        }
    }
    // From here on the words compared with must be lower case with single spaces, or they can't
    // match.
    const QString value = normalised(*text);
    if (value == QLatin1String("planned") || value == QLatin1String("prestart") ||
        value == QLatin1String("pre start")) {
        return ProjectStatus::planned;
    }
    if (value == QLatin1String("defects") || value == QLatin1String("defect period") ||
        value == QLatin1String("defects period") || value == QLatin1String("defects liability") ||
        value == QLatin1String("defects liability period")) {
        return ProjectStatus::defectsPeriod;
    }
    if (value == QLatin1String("delayed")) {
        return ProjectStatus::planned;
    }
    // Catches other spellings of the labels: "ON_HOLD" and the label "On-Hold" both normalise to
    // "on hold".
    for (const ProjectStatus status : allProjectStatuses) {
        if (normalised(label(status)) == value) {
            return status;
        }
    }
    return ProjectStatus::planned;
}

ProjectStatus alignedToStartDate(ProjectStatus status, const std::optional<QDate> &startDate,
                                 const std::optional<QDateTime> &manuallyChangedAt, const QDate &today) {
    // An invalid start date counts as none, and a project that has left planned is never moved
    // back by this rule.
    if (!startDate || !startDate->isValid() || status != ProjectStatus::planned) {
        return status;
    }
    // The local start of the day is worked out only when there is a manual change to compare with:
    // placing a local time is the costly part of this rule.
    if (manuallyChangedAt && manuallyChangedAt->isValid() &&
        *manuallyChangedAt >= QDateTime(*startDate, QTime(0, 0), Qt::LocalTime)) {
        // With a start on 10 March, a change made at 00:00 that day or later keeps the project
        // planned, while one made on 9 March does not hold it back.
        return ProjectStatus::planned;
    }
    // The start day itself counts as started: for 10 March the project is planned on the 9th and
    // active on the 10th.
    return *startDate > today ? ProjectStatus::planned : ProjectStatus::active;
}

} // namespace pellorin::projectstatus
