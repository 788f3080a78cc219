/*
 * Turns names, statuses, day counts and dates into the short texts, colours and clamped values
 * that programme views display. The functions hold no state and depend on their arguments alone.
 * Names are trimmed before they are tested for blank, so a name of spaces counts as nobody, and
 * lookups that compare names also ignore case.
 */
#include "model/programme/domain/master_programme_labels.h"

#include <array>

namespace pellorin {

namespace {

constexpr QRgb unnamedManagerColour = 0x64748B;
constexpr std::array<QRgb, 12> managerPalette{0x2563EB, 0x7C3AED, 0x0891B2, 0x0F766E, 0xB45309, 0xBE185D,
                                              0x4F46E5, 0x047857, 0xC2410C, 0x9333EA, 0x0369A1, 0xA21CAF};

QString trimmedLower(const std::optional<QString> &text) { return text.value_or(QString()).trimmed().toLower(); }

} // namespace

QColor siteManagerGanttColor(const std::optional<QString> &name) {
    const QString key = trimmedLower(name);
    if (key.isEmpty()) {
        return QColor::fromRgb(unnamedManagerColour);
    }
    // The remainder keeps the hash below 2^31, so the next multiplication by 31 cannot overflow 64
    // bits. For "ab" the hash is 97 * 31 + 98 = 3105, and 3105 % 12 = 9 picks 0x9333EA. Reordering
    // or resizing the palette changes people's colours, and the 12 here must stay equal to its
    // size.
    constexpr qint64 modulus = qint64(1) << 31;
    qint64 hash = 0;
    for (const QChar unit : key) {
        hash = (hash * 31 + unit.unicode()) % modulus;
    }
    return QColor::fromRgb(managerPalette.at(static_cast<size_t>(hash % 12)));
}

QString siteManagerCellLabel(const MasterProgrammeProjectRow &row, const QList<SiteManagerCoverPeriod> &effective) {
    if (effective.isEmpty()) {
        const QString name = row.project.siteManagerName.value_or(QString()).trimmed();
        return name.isEmpty() ? QStringLiteral("Not assigned") : name;
    }
    QStringList names;
    for (const SiteManagerCoverPeriod &period : effective) {
        // Names are compared exactly and kept in period order: Ann, Bob, Ann gives "Split • Ann /
        // Bob".
        if (!names.contains(period.managerName)) {
            names.append(period.managerName);
        }
    }
    if (names.size() == 1) {
        return names.first();
    }
    return QStringLiteral("Split • ") + names.join(QStringLiteral(" / "));
}

QString ganttSiteManagerLabel(const std::optional<QString> &name) {
    const QString text = name.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("Not assigned") : text;
}

QString masterProgrammeStatusLabel(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::active: return QStringLiteral("LIVE");
    case ProjectStatus::onHold: return QStringLiteral("ON HOLD");
    default: return projectstatus::label(status).toUpper();
    }
}

QString ganttDayVarianceLabel(qint64 days) {
    if (days == 0) {
        return QStringLiteral("on programme");
    }
    const qint64 magnitude = days < 0 ? -days : days;
    return QString::number(magnitude) + (magnitude == 1 ? QStringLiteral(" day ") : QStringLiteral(" days ")) +
           (days > 0 ? QStringLiteral("ahead") : QStringLiteral("behind"));
}

// Expects `from` to be no later than `to`; both limits are themselves allowed results.
QDate clampGanttDate(const QDate &date, const QDate &from, const QDate &to) {
    if (date < from) {
        return from;
    }
    if (date > to) {
        return to;
    }
    return date;
}

// Both end days count, so a project finishing on the day another starts overlaps it.
bool projectPeriodsOverlap(const MasterProgrammeProjectRow &a, const MasterProgrammeProjectRow &b) {
    return !(a.start > b.finish) && !(a.finish < b.start);
}

std::optional<ProjectStaffRole> projectRoleForName(const Project &project, const QString &name) {
    const QString key = name.trimmed().toLower();
    const std::array<std::pair<ProjectStaffRole, const std::optional<QString> *>, 3> roles{{
        {ProjectStaffRole::projectManager, &project.projectManagerName},
        {ProjectStaffRole::quantitySurveyor, &project.quantitySurveyorName},
        {ProjectStaffRole::siteManager, &project.siteManagerName},
    }};
    for (const auto &[role, holder] : roles) {
        if (trimmedLower(*holder) == key) {
            return role;
        }
    }
    return std::nullopt;
}

} // namespace pellorin
