/*
 * Works out the lessons-learned figures of a project from its records, delays, programme and
 * variations, and words them as recommendations. The constructor does the sorting, grouping and
 * linking once; the averages, counts and findings then read those prepared lists, so they all
 * describe the same moment, `reportTime`. It does not look at project ids, which is the task of
 * the separate filter on the inputs. The free functions at the end hold the day counting, theme
 * grouping and tone rules. An average over nothing is none rather than 0, and the findings depend
 * on that difference.
 */
#include "features/reports/domain/lessons_analysis.h"

#include "core/values/json_value_text.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/report_dates.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pellorin::reports {

namespace {

// Stands in for a missing time when sorting, so that undated entries fall to the end of the
// newest-first lists.
const QDate lessonsEarliest(1900, 1, 1);

// Lower-cases stored text before a comparison, so the literals it is compared with must be lower
// case too.
QString lessonKind(const QString &text) { return text.trimmed().toLower(); }

// Trimmed, lower-cased, every run of white space one space.
QString normalisedKey(const QString &text) { return text.simplified().toLower(); }

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int roundedAway(double value) { return static_cast<int>(std::round(value)); }

// The empty list is answered first, which avoids dividing by zero and lets callers tell "nothing
// measured" from an average of 0 days.
std::optional<double> averageOf(const QList<int> &values) {
    if (values.isEmpty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (int value : values) {
        sum += value;
    }
    return sum / values.size();
}

// Records without a valid closing time are left out rather than counted as 0. Closing on the day
// of raising does count as 0, so one such record and one closed after 5 days average 2.5.
std::optional<double> averageClosed(const QList<ProjectActionItem> &records) {
    QList<int> days;
    for (const ProjectActionItem &record : records) {
        if (record.closedAt && record.closedAt->isValid()) {
            days << lessons_analysis::calendarDays(reportCalendarDay(record.raisedAt),
                                                   reportCalendarDay(*record.closedAt));
        }
    }
    return averageOf(days);
}

// Returns copies, newest raised first; the stable sort leaves records raised at the same time in
// their incoming order.
QList<ProjectActionItem> recordsWhere(const QList<ProjectActionItem> &records,
                                      const std::function<bool(const ProjectActionItem &)> &keep) {
    QList<ProjectActionItem> kept;
    for (const ProjectActionItem &record : records) {
        if (keep(record)) {
            kept << record;
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt > b.raisedAt; });
    return kept;
}

// Either the category or a tag is enough, so an "Action" tagged "snag-list" appears among both the
// actions and the snags.
bool isSnag(const ProjectActionItem &record) {
    if (lessonKind(record.category) == u"snag") {
        return true;
    }
    return std::any_of(record.tags.begin(), record.tags.end(),
                       [](const QString &tag) { return lessonKind(tag) == u"snag-list"; });
}

qint64 timeOrEarliest(const std::optional<QDateTime> &time) {
    return time && time->isValid() ? time->toMSecsSinceEpoch()
                                   : QDateTime(lessonsEarliest, QTime(0, 0)).toMSecsSinceEpoch();
}

std::optional<QDate> localDateOf(const std::optional<QDateTime> &time) {
    return time && time->isValid() ? std::optional<QDate>(time->toLocalTime().date()) : std::nullopt;
}

// Movements are tied to a task by name, without regard to letter case or outer spaces. Tasks that
// share a name therefore show the same movements, and a renamed task loses those stored under its
// old name.
QString movementTextFor(const ProgrammeTask &task, const QList<ProgrammeMovement> &movements) {
    QStringList labels;
    for (const ProgrammeMovement &movement : movements) {
        if (movement.taskName.trimmed().toLower() == task.taskName.trimmed().toLower()) {
            labels << movement.movementLabel();
        }
    }
    return labels.isEmpty() ? QStringLiteral("No recorded date movement") : labels.join(QStringLiteral("; "));
}

// The key is never empty because a blank reference becomes "ACT". A variation without references,
// whose keys are empty, thus cannot match a record through them.
QString recordReferenceKey(const ProjectActionItem &record) {
    const QString reference = record.reference.value_or(QString()).trimmed();
    return normalisedKey(reference.isEmpty() ? QStringLiteral("ACT") : reference);
}

// The first record in list order that meets one of the three tests wins, so an earlier title match
// goes before a later reference match. The pointer refers into `records` and holds only while that
// list lives unchanged.
const ProjectActionItem *linkedRecord(const VariationLog &variation, const QList<ProjectActionItem> &records) {
    const QString source = normalisedKey(variation.sourceReference.value_or(QString()));
    const QString reference = normalisedKey(variation.reference.value_or(QString()));
    const QString title = normalisedKey(variation.title);
    for (const ProjectActionItem &record : records) {
        const QString key = recordReferenceKey(record);
        if (key == source || key == reference || normalisedKey(record.title) == title) {
            return &record;
        }
    }
    return nullptr;
}

QString plural(int count, const char *one, const char *many) { return QString::fromUtf8(count == 1 ? one : many); }

} // namespace

// The financial position, labour and movements are carried over whole; the other lists keep only
// items of the given project, in their order. Site visits name their project in `jobId`, hence the
// separate id reader for each list.
LessonsLearnedInputs LessonsLearnedInputs::keptFor(const QString &projectId) const {
    LessonsLearnedInputs kept;
    kept.financialPosition = financialPosition;
    kept.labour = labour;
    kept.movements = movements;
    const auto keep = [&projectId](const auto &from, auto &to, const auto &idOf) {
        for (const auto &item : from) {
            if (idOf(item) == projectId) {
                to << item;
            }
        }
    };
    keep(records, kept.records, [](const ProjectActionItem &r) { return r.projectId; });
    keep(delays, kept.delays, [](const DelayLog &d) { return d.projectId; });
    keep(progressUpdates, kept.progressUpdates, [](const ProgressUpdate &u) { return u.projectId; });
    keep(siteVisits, kept.siteVisits, [](const SiteVisit &v) { return v.jobId; });
    keep(programmeRows, kept.programmeRows, [](const ProgrammeTask &t) { return t.projectId; });
    keep(variations, kept.variations, [](const VariationLog &v) { return v.projectId; });
    return kept;
}

LessonsAnalysis::LessonsAnalysis(const QList<ProjectActionItem> &records, const QDateTime &reportTime_,
                                 const QList<DelayLog> &delays_, const QList<ProgrammeMovement> &movements,
                                 const QList<ProgrammeTask> &programmeRows_, const QList<VariationLog> &variations)
    : reportTime(reportTime_) {
    rfis = recordsWhere(records, [](const ProjectActionItem &r) { return lessonKind(r.category) == u"rfi"; });
    actions = recordsWhere(records, [](const ProjectActionItem &r) { return lessonKind(r.category) == u"action"; });
    snags = recordsWhere(records, isSnag);
    diaries = recordsWhere(records, [](const ProjectActionItem &r) {
        return lessonKind(r.category) == u"daily site diary" || lessonKind(r.source) == u"daily site diary";
    });

    delays = delays_;
    std::stable_sort(delays.begin(), delays.end(), [](const DelayLog &a, const DelayLog &b) {
        return timeOrEarliest(a.createdAt) > timeOrEarliest(b.createdAt);
    });

    // Section rows are skipped, so they affect neither the average variance nor the tasks found
    // behind. Planned progress is taken at `reportTime`, not at the present moment.
    for (const ProgrammeTask &task : programmeRows_) {
        if (lessonKind(task.taskType) == u"section") {
            continue;
        }
        programmeRows << ProgrammeLessonRow{task, task.plannedProgressAsOf(reportTime), task.progressPercentage,
                                            movementTextFor(task, movements)};
    }
    // Lowest variance first; behindTasks() keeps this order, and the recommendations name its
    // first three rows.
    std::stable_sort(
        programmeRows.begin(), programmeRows.end(),
        [](const ProgrammeLessonRow &a, const ProgrammeLessonRow &b) { return a.variance() < b.variance(); });

    for (const VariationLog &variation : variations) {
        VariationLessonRow row;
        row.variation = variation;
        if (const ProjectActionItem *linked = linkedRecord(variation, records)) {
            row.raisedDate = reportCalendarDay(linked->raisedAt);
        }
        // Decision dates prefer the time the approval was received and use the approval date only
        // when that is not set. Both ends are local dates, so the time of day has no effect on the
        // day counts.
        const std::optional<QDate> submitted = localDateOf(variation.submittedDate);
        const std::optional<QDate> decided =
            localDateOf(variation.approvalReceivedAt ? variation.approvalReceivedAt : variation.approvalDate);
        // Each count needs both of its dates and otherwise stays none, which keeps the row out of
        // that average. Raised on 1 March, submitted on 8 March and decided on 12 March gives 7
        // days to cost and 4 for approval.
        if (row.raisedDate && submitted) {
            row.daysToCost = lessons_analysis::calendarDays(*row.raisedDate, *submitted);
        }
        if (submitted && decided) {
            row.approvalDays = lessons_analysis::calendarDays(*submitted, *decided);
        }
        variationRows << row;
    }
    std::stable_sort(variationRows.begin(), variationRows.end(),
                     [](const VariationLessonRow &a, const VariationLessonRow &b) {
                         return timeOrEarliest(a.variation.submittedDate) > timeOrEarliest(b.variation.submittedDate);
                     });

    QList<ThemeCount> counts;
    // Adds to an existing label or appends a new one, so `counts` stays in the order labels were
    // first met. A hash would lose that order, which settles ties in the sort below.
    const auto count = [&counts](const std::optional<QString> &text) {
        const std::optional<QString> label = lessons_analysis::themeLabel(text);
        if (!label) {
            return;
        }
        for (ThemeCount &theme : counts) {
            if (theme.label == *label) {
                ++theme.count;
                return;
            }
        }
        counts << ThemeCount{*label, 1};
    };
    for (const ProjectActionItem &record : records) {
        count(record.riskAllocation);
    }
    // Reads the delays as they were passed in, not the sorted member, so ties follow the incoming
    // order.
    for (const DelayLog &delay : delays_) {
        count(delay.responsibleParty);
    }
    // Largest count first, then at most eight are kept; with equal counts at the cut, the label
    // met earlier stays.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const ThemeCount &a, const ThemeCount &b) { return a.count > b.count; });
    themes = counts.mid(0, 8);
}

QList<ProgrammeLessonRow> LessonsAnalysis::behindTasks() const {
    QList<ProgrammeLessonRow> behind;
    for (const ProgrammeLessonRow &row : programmeRows) {
        if (row.actualPercent < row.plannedPercent) {
            behind << row;
        }
    }
    return behind;
}

// Gives 0 both for no rows and for a true average of 0. Rounding comes last, on the average
// itself: -10 and -5 give -7.5, returned as -8.
int LessonsAnalysis::averageProgrammeVariance() const {
    if (programmeRows.isEmpty()) {
        return 0;
    }
    double sum = 0;
    for (const ProgrammeLessonRow &row : programmeRows) {
        sum += row.variance();
    }
    return roundedAway(sum / programmeRows.size());
}

std::optional<double> LessonsAnalysis::averageVariationSubmissionDays() const {
    QList<int> days;
    for (const VariationLessonRow &row : variationRows) {
        if (row.daysToCost) {
            days << *row.daysToCost;
        }
    }
    return averageOf(days);
}

std::optional<double> LessonsAnalysis::averageVariationApprovalDays() const {
    QList<int> days;
    for (const VariationLessonRow &row : variationRows) {
        if (row.approvalDays) {
            days << *row.approvalDays;
        }
    }
    return averageOf(days);
}

std::optional<double> LessonsAnalysis::averageRfiCloseDays() const { return averageClosed(rfis); }
std::optional<double> LessonsAnalysis::averageActionCloseDays() const { return averageClosed(actions); }
std::optional<double> LessonsAnalysis::averageSnagCloseDays() const { return averageClosed(snags); }

int LessonsAnalysis::openRfis() const {
    return int(std::count_if(rfis.begin(), rfis.end(), [](const ProjectActionItem &r) { return !r.isClosed(); }));
}
int LessonsAnalysis::overdueRfis() const {
    return int(std::count_if(rfis.begin(), rfis.end(), [](const ProjectActionItem &r) { return r.isOverdue(); }));
}
int LessonsAnalysis::openActions() const {
    return int(std::count_if(actions.begin(), actions.end(), [](const ProjectActionItem &r) { return !r.isClosed(); }));
}
int LessonsAnalysis::openSnags() const {
    return int(std::count_if(snags.begin(), snags.end(), [](const ProjectActionItem &r) { return !r.isClosed(); }));
}
int LessonsAnalysis::overdueSnags() const {
    return int(std::count_if(snags.begin(), snags.end(), [](const ProjectActionItem &r) { return r.isOverdue(); }));
}
int LessonsAnalysis::snagsWithCompletionEvidence() const {
    return int(std::count_if(snags.begin(), snags.end(), [](const ProjectActionItem &r) {
        return lessons_analysis::snagCompletionPhotoCount(r) >= 1;
    }));
}
int LessonsAnalysis::openDelays() const {
    return int(
        std::count_if(delays.begin(), delays.end(), [](const DelayLog &d) { return d.status == DelayStatus::open; }));
}
// Part-approved variations count as pending too, since a decision on the rest is still open.
int LessonsAnalysis::pendingVariations() const {
    return int(std::count_if(variationRows.begin(), variationRows.end(), [](const VariationLessonRow &r) {
        return r.variation.approvalStatus == VariationApprovalStatus::pending ||
               r.variation.approvalStatus == VariationApprovalStatus::partApproved;
    }));
}

// Findings are added in a fixed order: programme, variation cost, client decisions, RFIs, delays,
// snags. The first two always add a line, so the list is never empty; the others speak up only
// when their figures call for it.
QStringList LessonsAnalysis::recommendations() const {
    QStringList findings;
    const QList<ProgrammeLessonRow> behind = behindTasks();
    if (behind.isEmpty()) {
        findings << QStringLiteral("No recorded programme activities are behind the planned position. Retain the "
                                   "current short-term planning and progress evidence process.");
    } else {
        QStringList names;
        for (const ProgrammeLessonRow &row : behind.mid(0, 3)) {
            names << row.task.taskName;
        }
        findings << QString::number(behind.size()) + QStringLiteral(" programme activit") +
                        plural(int(behind.size()), "y is", "ies are") +
                        QStringLiteral(" behind the planned position. Use a weekly constraint and recovery review, "
                                       "starting with: ") +
                        names.join(QStringLiteral(", ")) + QStringLiteral(".");
    }

    const std::optional<double> submission = averageVariationSubmissionDays();
    // The limit is tested on the unrounded average: exactly 7 days keeps the general advice, while
    // 7.4 brings the warning, printed as 7. No measured submission also leads to the general
    // advice.
    if (submission && *submission > 7) {
        findings << QStringLiteral("Variation costs took an average of %1 calendar days from initial record to "
                                   "submission. Set a cost owner and a five-working-day target for initial "
                                   "substantiation.")
                        .arg(roundedAway(*submission));
    } else {
        findings << QStringLiteral("Keep each variation linked from the initial site record through cost submission "
                                   "and client decision so the full turnaround remains visible.");
    }

    const std::optional<double> approval = averageVariationApprovalDays();
    if (approval && *approval > 7) {
        findings << QStringLiteral("Client variation decisions averaged %1 calendar days. Agree response dates at "
                                   "submission and review undecided items at every progress meeting.")
                        .arg(roundedAway(*approval));
    }

    const std::optional<double> rfiDays = averageRfiCloseDays();
    const int rfisOpen = openRfis();
    // Slow closing takes precedence over open items: with an average of 10 days and 4 RFIs open,
    // only the average is reported.
    if (rfiDays && *rfiDays > 7) {
        findings << QStringLiteral("RFIs averaged %1 calendar days to close. Confirm the decision-maker, information "
                                   "required and due date when each RFI is raised.")
                        .arg(roundedAway(*rfiDays));
    } else if (rfisOpen > 0) {
        findings << QString::number(rfisOpen) + QStringLiteral(" RFI") + plural(rfisOpen, " remains", "s remain") +
                        QStringLiteral(" open. Keep a single named owner and escalate any item that passes its due "
                                       "date.");
    }

    const int delaysOpen = openDelays();
    if (delaysOpen > 0) {
        findings << QString::number(delaysOpen) + QStringLiteral(" delay record") +
                        plural(delaysOpen, " remains", "s remain") +
                        QStringLiteral(" open. Record the mitigation owner, target resolution date and resulting "
                                       "programme movement before closure.");
    }

    const int snagCount = int(snags.size());
    const int snagsOpen = openSnags();
    // With no snag left open the praise still needs an average, so nothing is added when none of
    // the snags has a valid closing time.
    if (snagCount > 0 && snagsOpen == 0) {
        if (const std::optional<double> snagDays = averageSnagCloseDays()) {
            const int rounded = roundedAway(*snagDays);
            findings << QStringLiteral("All %1 snags were closed in an average of %2 calendar day")
                                .arg(snagCount)
                                .arg(rounded) +
                            plural(rounded, "", "s") +
                            QStringLiteral(". Retain the same ownership and evidence process on future projects.");
        }
    } else if (snagCount > 0) {
        // The noun follows the total and the verb the open count, as in "1 of 3 snags remains
        // open".
        findings << QStringLiteral("%1 of %2 snag").arg(snagsOpen).arg(snagCount) + plural(snagCount, "", "s") +
                        QStringLiteral(" ") + plural(snagsOpen, "remains", "remain") +
                        QStringLiteral(" open. Confirm owners, due dates and completion evidence before requesting "
                                       "client sign-off.");
    }
    return findings;
}

namespace lessons_analysis {

// An end before its start counts as 0, so a wrongly ordered pair cannot pull an average below
// zero. Invalid dates also give 0, and the upper bound keeps the result within an int.
int calendarDays(const QDate &from, const QDate &to) {
    if (!from.isValid() || !to.isValid()) {
        return 0;
    }
    return int(std::clamp<qint64>(from.daysTo(to), 0, 99999));
}

// Both end days count. Each full week adds 5, and only the days left over are looked at one by
// one, so long spans cost no more than short ones. Thursday to the Sunday of the following week is
// 11 days: 5 for the full week, then Thursday and Friday of the remaining four, giving 7.
int weekdayCount(const QDate &start, const QDate &end) {
    if (!start.isValid() || !end.isValid() || end < start) {
        return 0;
    }
    const qint64 days = start.daysTo(end) + 1;
    qint64 count = (days / 7) * 5;
    for (qint64 i = 0; i < days % 7; ++i) {
        if (start.addDays((days / 7) * 7 + i).dayOfWeek() <= 5) {
            ++count;
        }
    }
    return int(count);
}

DiaryCoverage diaryCoverage(const Project &project, const LessonsAnalysis &analysis) {
    if (!project.projectStartDate) {
        return {QStringLiteral("Start date not set"), StatusTone::Neutral};
    }
    const QDate start = *project.projectStartDate;
    const QDate today = analysis.reportTime.date();
    // The forecast hand-over is preferred to the proposed one, and the end never lies after the
    // report day, so days still to come do not lower the coverage. A start after that day leaves
    // no weekdays and returns before the division.
    QDate end = project.forecastHandoverDate.value_or(project.proposedHandoverDate.value_or(QDate()));
    if (!end.isValid() || end > today) {
        end = today;
    }
    const int n = weekdayCount(start, end);
    if (n == 0) {
        return {QStringLiteral("No elapsed weekdays"), StatusTone::Neutral};
    }
    // Only Monday-to-Friday diary dates count, matching the weekday denominator.
    QSet<QDate> dates;
    for (const ProjectActionItem &diary : analysis.diaries) {
        const QDate day = reportCalendarDay(diary.raisedAt);
        if (day.isValid() && day >= start && day <= end && day.dayOfWeek() <= 5) {
            dates.insert(day);
        }
    }
    const int d = int(dates.size());
    // The tone is chosen from the rounded share, so it agrees with the figure shown: 43 of 48 days
    // is 89.58%, shown as 90% and rated Success.
    const int p = roundedAway(double(d) / n * 100);
    const StatusTone tone = p >= 90 ? StatusTone::Success : p >= 70 ? StatusTone::Warning : StatusTone::Danger;
    return {QStringLiteral("%1 / %2 days (%3%)").arg(d).arg(n).arg(p), tone};
}

// Needs two valid dates, because QDate::daysTo() gives 0 for an invalid one and that reads as "On
// target". From 1 June to 3 June gives "2 days later".
QString handoverVariance(const QDate &proposed, const QDate &forecast) {
    const qint64 k = proposed.daysTo(forecast);
    if (k == 0) {
        return QStringLiteral("On target");
    }
    const qint64 size = std::abs(k);
    return QString::number(size) + (size == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) +
           (k > 0 ? QStringLiteral(" later") : QStringLiteral(" earlier"));
}

// The order of the tests decides when several words occur: "Client review" is Unallocated, and
// "client design" is Client. Text that meets no test becomes a theme of its own, trimmed but with
// its letter case kept.
std::optional<QString> themeLabel(const std::optional<QString> &text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QString lowered = trimmed.toLower();
    const auto has = [&lowered](const char *part) { return lowered.contains(QLatin1String(part)); };
    if (has("tbc") || has("review")) {
        return QStringLiteral("Unallocated");
    }
    if (has("client") || has("employer")) {
        return QStringLiteral("Client");
    }
    if (has("design")) {
        return QStringLiteral("Design");
    }
    if (has("contractor") || has("site")) {
        return QStringLiteral("Contractor / site");
    }
    if (has("supplier") || has("subcontract")) {
        return QStringLiteral("Supply chain");
    }
    return trimmed;
}

// A later "snag-meta" entry replaces an earlier one, so only the last is read and photos are not
// added up across entries. A list counts its non-blank entries, so a name, a blank text and a null
// give 1; a single non-blank text counts as 1.
int snagCompletionPhotoCount(const ProjectActionItem &record) {
    std::optional<QCborMap> meta;
    for (const QCborMap &entry : record.clientJournal) {
        if (entry.value(QStringLiteral("type")).toString() == u"snag-meta") {
            meta = entry;
        }
    }
    if (!meta) {
        return 0;
    }
    const QCborValue photos = meta->value(QStringLiteral("completion_photos"));
    if (photos.isArray()) {
        int count = 0;
        for (const QCborValue &photo : photos.toArray()) {
            if (!photo.isNull() && !photo.isUndefined() && !jsonValueText(photo).trimmed().isEmpty()) {
                ++count;
            }
        }
        return count;
    }
    if (photos.isString()) {
        return photos.toString().trimmed().isEmpty() ? 0 : 1;
    }
    return 0;
}

// The bounds belong to the better tone: 7 days is Success, 7.2 and 14 are Warning. The 7 matches
// the limit used in recommendations(), so change both together.
StatusTone turnaroundTone(const std::optional<double> &averageDays) {
    if (!averageDays) {
        return StatusTone::Neutral;
    }
    return *averageDays <= 7 ? StatusTone::Success : *averageDays <= 14 ? StatusTone::Warning : StatusTone::Danger;
}

} // namespace lessons_analysis

} // namespace pellorin::reports
