/*
 * Works out which date counts as a programme's start on site and moves the whole programme when
 * that date is changed. Row names are first normalised and then looked up whole in two fixed sets
 * of wordings. startOnSiteDate tries the stored anchor row, then a guess from the wordings, then
 * the earliest start. shiftProgrammeStartInPlace measures the distance from that date to the
 * wanted one and hands it to shiftProgrammeDatesBy, so the lookup has to run before any date
 * moves. Apart from the wording sets, nothing is kept between calls.
 */
#include "model/programme/domain/planner_anchor.h"

#include "model/programme/domain/planner_sections.h"
#include "model/programme/domain/programme_calendar_days.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// Entries must already be in the form normaliseAnchorText gives, because the lookup is an exact
// match. Both "site set up" and "site setup" are listed since "Site Set-Up" becomes the first and
// nothing joins or splits words.
const QSet<QString> &startOnSiteWordings() {
    static const QSet<QString> wordings{QStringLiteral("start on site"),
                                        QStringLiteral("sos"),
                                        QStringLiteral("commencement"),
                                        QStringLiteral("site commencement"),
                                        QStringLiteral("commence on site"),
                                        QStringLiteral("start works"),
                                        QStringLiteral("works commence"),
                                        QStringLiteral("construction start"),
                                        QStringLiteral("construction commencement"),
                                        QStringLiteral("take possession"),
                                        QStringLiteral("possession"),
                                        QStringLiteral("site set up"),
                                        QStringLiteral("site setup"),
                                        QStringLiteral("site establishment")};
    return wordings;
}

// The whole name has to match: "Construction Phase" is recognised, while "Construction Phase 2"
// normalises to a text that is not in the set.
const QSet<QString> &constructionPhaseWordings() {
    static const QSet<QString> wordings{QStringLiteral("construction"),        QStringLiteral("construction phase"),
                                        QStringLiteral("construction period"), QStringLiteral("construction works"),
                                        QStringLiteral("site works"),          QStringLiteral("site phase"),
                                        QStringLiteral("site period"),         QStringLiteral("main works"),
                                        QStringLiteral("main contract works"), QStringLiteral("build phase"),
                                        QStringLiteral("build period"),        QStringLiteral("works phase"),
                                        QStringLiteral("works period"),        QStringLiteral("contract period"),
                                        QStringLiteral("contract works")};
    return wordings;
}

bool anchorByOrder(const PlannerItem &a, const PlannerItem &b) { return a.order < b.order; }
// Order decides between rows that start on the same day, so the choice does not hang on their
// place in the list unless the orders are equal too.
bool anchorByStartThenOrder(const PlannerItem &a, const PlannerItem &b) {
    return a.startDate != b.startDate ? a.startDate < b.startDate : a.order < b.order;
}

// Bar, baseline and segments move by the same number of days, which keeps the slip between plan
// and baseline and the place of each segment inside its bar.
void shiftRowDates(PlannerItem &row, qint64 days) {
    row.startDate = addProgrammeCalendarDays(row.startDate, days);
    row.endDate = addProgrammeCalendarDays(row.endDate, days);
    row.baselineStartDate = addProgrammeCalendarDays(row.baselineStartDate, days);
    row.baselineEndDate = addProgrammeCalendarDays(row.baselineEndDate, days);
    for (TaskSegment &segment : row.segments) {
        segment.startDate = addProgrammeCalendarDays(segment.startDate, days);
        segment.endDate = addProgrammeCalendarDays(segment.endDate, days);
    }
}

} // namespace

QString normaliseAnchorText(const QString &text) {
    QString lower = text.trimmed().toLower();
    // This has to come before the filter below, which would otherwise turn the sign into a mere
    // gap: "Strip & Fit" gives "strip and fit".
    lower.replace(QLatin1Char('&'), QLatin1String("and"));
    QString result;
    result.reserve(lower.size());
    // A gap is only remembered here and written when the next kept character arrives, so the
    // result never starts or ends with a space. "Start -- on Site!" gives "start on site".
    bool gap = false;
    for (const QChar c : lower) {
        // The test covers plain ASCII letters and digits only; an accented letter counts as a gap
        // and splits its word.
        const bool kept =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            if (gap && !result.isEmpty()) {
                result += QLatin1Char(' ');
            }
            gap = false;
            result += c;
        } else {
            gap = true;
        }
    }
    return result;
}

bool isStartOnSiteName(const QString &text) { return startOnSiteWordings().contains(normaliseAnchorText(text)); }

bool isConstructionPhaseName(const QString &text) {
    return constructionPhaseWordings().contains(normaliseAnchorText(text));
}

std::optional<QDate> programmeAnchorDate(const QList<PlannerItem> &rows) {
    QList<PlannerItem> kept;
    // The pointers lead into the caller's list, which must stay unchanged while they are used.
    // When an id occurs twice, the first row holds it.
    QHash<qint64, const PlannerItem *> byId;
    for (const PlannerItem &row : rows) {
        if (!byId.contains(row.id)) {
            byId.insert(row.id, &row);
        }
        if (row.type != ItemType::section) {
            kept << row;
        }
    }
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    QList<PlannerItem> named;
    QList<PlannerItem> inPhase;
    for (const PlannerItem &row : kept) {
        if (isStartOnSiteName(row.name)) {
            named << row;
        }
        // The parent must itself be a section; a sectionId that leads to a task or to no row at
        // all gives no match.
        if (row.sectionId) {
            const PlannerItem *section = byId.value(*row.sectionId);
            if (section && section->type == ItemType::section && isConstructionPhaseName(section->name)) {
                inPhase << row;
            }
        }
    }
    // Among named rows the lowest order wins, not the earliest date: a row of order 3 starting in
    // May is taken before one of order 7 starting in March.
    if (!named.isEmpty()) {
        return std::min_element(named.cbegin(), named.cend(), anchorByOrder)->startDate;
    }
    if (!inPhase.isEmpty()) {
        return std::min_element(inPhase.cbegin(), inPhase.cend(), anchorByStartThenOrder)->startDate;
    }
    return std::min_element(kept.cbegin(), kept.cend(), anchorByStartThenOrder)->startDate;
}

// Sections take part in the first pass too, unlike in programmeAnchorDate, so a section called
// "Site Establishment" can become the anchor. The stable sort works on a copy and leaves rows of
// equal order in list order.
std::optional<qint64> suggestStartOnSiteAnchorId(const QList<PlannerItem> &rows) {
    QList<PlannerItem> ordered = rows;
    std::stable_sort(ordered.begin(), ordered.end(), anchorByOrder);
    for (const PlannerItem &row : ordered) {
        if (isStartOnSiteName(row.name)) {
            return row.id;
        }
    }
    for (const PlannerItem &row : ordered) {
        // A row whose trade reads "summary" counts as a section here, whatever its type.
        const bool summary = row.type == ItemType::section || row.trade.trimmed().toLower() == QLatin1String("summary");
        if (summary && isConstructionPhaseName(row.name)) {
            return row.id;
        }
    }
    return std::nullopt;
}

QDate startOnSiteDateForItem(const QList<PlannerItem> &rows, const PlannerItem &row) {
    if (!isSectionRow(rows, row)) {
        return row.startDate;
    }
    QDate earliest;
    for (const PlannerItem &child : rows) {
        // An empty sectionId never equals an id, so loose rows are passed over. The first child is
        // taken as it comes, because earliest starts out invalid.
        if (child.type != ItemType::section && child.sectionId == row.id &&
            (!earliest.isValid() || child.startDate < earliest)) {
            earliest = child.startDate;
        }
    }
    return earliest.isValid() ? earliest : row.startDate;
}

QDate programmeStartDate(const QList<PlannerItem> &rows, const QDate &today) {
    QList<PlannerItem> candidates = plannerActiveTasks(rows);
    // Rows that are not active tasks count only when there are no active ones; today is the answer
    // only for an empty list.
    if (candidates.isEmpty()) {
        candidates = rows;
    }
    if (candidates.isEmpty()) {
        return today;
    }
    QDate earliest = candidates.first().startDate;
    for (const PlannerItem &row : candidates) {
        earliest = std::min(earliest, row.startDate);
    }
    return earliest;
}

QDate startOnSiteDate(const PlannerProgramme &programme, const QDate &today) {
    if (programme.startOnSiteAnchorItemId) {
        // An anchor id that no longer matches a row is not an error; the search goes on with the
        // wordings.
        if (const PlannerItem *anchor = findPlannerItem(programme.tasks, *programme.startOnSiteAnchorItemId)) {
            return startOnSiteDateForItem(programme.tasks, *anchor);
        }
    }
    // This is empty only when the programme has no rows besides sections, so the last fallback
    // serves section-only and empty programmes.
    if (const auto anchorDate = programmeAnchorDate(programme.tasks)) {
        return *anchorDate;
    }
    return programmeStartDate(programme.tasks, today);
}

QList<PlannerItem> programmeItemsForAnchorSelection(const QList<PlannerItem> &rows) {
    const QList<PlannerItem> sections = plannerSections(rows);
    QSet<qint64> sectionIds;
    for (const PlannerItem &section : sections) {
        sectionIds.insert(section.id);
    }
    QList<PlannerItem> offered;
    for (const PlannerItem &section : sections) {
        offered << section;
        QList<PlannerItem> children;
        for (const PlannerItem &row : rows) {
            // Leaving out the section ids keeps a section that lies inside another from being
            // offered twice. Sections are offered even without a name; other rows need one.
            if (!sectionIds.contains(row.id) && row.sectionId == section.id && !row.name.trimmed().isEmpty()) {
                children << row;
            }
        }
        std::stable_sort(children.begin(), children.end(), anchorByOrder);
        offered << children;
    }
    QList<PlannerItem> loose;
    for (const PlannerItem &row : rows) {
        if (!sectionIds.contains(row.id) && !row.sectionId && !row.name.trimmed().isEmpty()) {
            loose << row;
        }
    }
    std::stable_sort(loose.begin(), loose.end(), anchorByOrder);
    offered << loose;
    return offered;
}

void shiftProgrammeDatesBy(PlannerProgramme &programme, qint64 days) {
    if (days == 0) {
        return;
    }
    for (PlannerItem &row : programme.tasks) {
        shiftRowDates(row, days);
    }
    // The calendar's exceptions move with the rows, so that an extra working day or a closure
    // stays beside the same work.
    for (QDate &date : programme.extraWorkingDates) {
        date = addProgrammeCalendarDays(date, days);
    }
    for (NonWorkingPeriod &period : programme.nonWorkingPeriods) {
        period.startDate = addProgrammeCalendarDays(period.startDate, days);
        period.endDate = addProgrammeCalendarDays(period.endDate, days);
    }
}

qint64 shiftProgrammeStartInPlace(PlannerProgramme &programme, const QDate &date, const QDate &today) {
    // The present date is read before anything moves. With a start on site of 3 March and a wanted
    // date of 10 March the shift is 7, and that is also the answer given back.
    const qint64 shift = programmeCalendarDayDifference(date, startOnSiteDate(programme, today));
    shiftProgrammeDatesBy(programme, shift);
    return shift;
}

} // namespace pellorin
