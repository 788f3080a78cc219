/*
 * Reads typed durations and lag offsets, edits the bars of a split task and words the results for
 * display. Text that holds no usable number gives an empty optional or leaves the dates alone. The
 * split bar functions pass one draft type along: drafts are opened from a task, changed by picking
 * or typing, sorted if need be, validated, and then turned into segments. That last step checks
 * nothing itself, so validation has to come first. Lengths are counted in working days of the
 * calendar handed in.
 */
#include "features/planner/domain/planner_editing.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace pellorin::planner {

std::optional<int> parseDurationText(const QString &text, int workingWeekDays) {
    const QString trimmed = text.trimmed().toLower();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QString digits;
    for (const QChar c : trimmed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        }
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // Digits only, so the value never overflows what a row can hold.
    bool ok = false;
    // Keeping the last nine digits holds the number below 1,000,000,000, so the multiplication by
    // the week length fits in 64 bits before the cap is applied.
    const qint64 number = digits.right(9).toLongLong(&ok);
    if (!ok || number == 0) {
        return std::nullopt;
    }
    // Only a final "w" means weeks: "3w" in a five-day week gives 15. The result is capped at
    // 1,000,000 before it is narrowed to int.
    const qint64 value = trimmed.endsWith(QLatin1Char('w')) ? number * workingWeekDays : number;
    return int(std::min<qint64>(value, 1000000));
}

QDate finishFromDuration(const QDate &start, int days, const PlannerCalendar &calendar) {
    if (days <= 1) {
        return start;
    }
    // The start is counted without asking the calendar, even if it is a day off. In a Monday to
    // Friday week, 3 days from Friday count Friday, Monday and Tuesday. The loop relies on the
    // calendar having enough working days after the start.
    int counted = 1;
    QDate date = start;
    while (counted < days) {
        date = date.addDays(1);
        if (calendar.isWorkingDate(date)) {
            ++counted;
        }
    }
    return date;
}

bool isAcceptableLagText(const QString &text) {
    // An empty text and a lone sign match too, so the field can pass through them while a number
    // is being typed; lagValue gives none for both.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d{0,3}$"));
    return pattern.match(text).hasMatch();
}

std::optional<int> lagValue(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    // This pattern sets no limit on the digits, so the range is enforced here: "+1500" becomes
    // 999.
    return std::clamp(text.toInt(), -999, 999);
}

QString lagDescription(const std::optional<int> &value) {
    if (!value) {
        return QStringLiteral("Enter an offset from −999 to +999.");
    }
    const int n = *value;
    if (n == 0) {
        return QStringLiteral("No gap between the linked endpoints.");
    }
    const QString days = QString::number(std::abs(n)) + QStringLiteral(" working day") +
                         (std::abs(n) == 1 ? QString() : QStringLiteral("s"));
    // The sign picks the wording and the count is shown without it: 1 reads "A gap of 1 working
    // day." and -2 reads "2 working days of overlap."
    return n > 0 ? QStringLiteral("A gap of ") + days + QLatin1Char('.') : days + QStringLiteral(" of overlap.");
}

QString lagStepperText(int lag) {
    // QString::number writes the minus itself, so only the plus has to be added.
    return (lag > 0 ? QStringLiteral("+") : QString()) + QString::number(lag) + QLatin1Char('d');
}

QString movementText(const PlannerItem &before, const PlannerItem &after) {
    // These are calendar days, days off included: a finish that moves from Friday to Monday reads
    // "Delayed by 3 days".
    const qint64 finishShift = before.endDate.daysTo(after.endDate);
    const qint64 shift = finishShift != 0 ? finishShift : before.startDate.daysTo(after.startDate);
    if (shift == 0) {
        return QStringLiteral("Date adjusted");
    }
    const qint64 days = std::abs(shift);
    return (shift > 0 ? QStringLiteral("Delayed") : QStringLiteral("Brought forward")) + QStringLiteral(" by ") +
           QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

namespace {
int splitDuration(const SplitBarDraft &draft, const PlannerCalendar &calendar) {
    return calendar.workingDurationBetween(draft.start, draft.end);
}
} // namespace

QList<SplitBarDraft> splitBarDraftsFor(const PlannerItem &task, const PlannerCalendar &calendar) {
    QList<TaskSegment> segments = task.segments;
    if (segments.isEmpty()) {
        segments << TaskSegment{task.startDate, task.endDate, QString()};
    }
    QList<SplitBarDraft> drafts;
    for (const TaskSegment &segment : segments) {
        SplitBarDraft draft{segment.startDate, segment.endDate, segment.label, QString()};
        draft.durationText = QString::number(splitDuration(draft, calendar));
        drafts << draft;
    }
    return drafts;
}

void splitBarStartPicked(SplitBarDraft &draft, const QDate &date, const PlannerCalendar &calendar) {
    // The length must be read before the dates change, because it is derived from them. A Monday
    // to Wednesday bar dropped on a Saturday keeps its 3 days and runs from the next Monday to
    // Wednesday.
    const int days = splitDuration(draft, calendar);
    draft.start = calendar.nextWorkingDate(date);
    draft.end = finishFromDuration(draft.start, days, calendar);
    draft.durationText = QString::number(days);
}

void splitBarFinishPicked(SplitBarDraft &draft, const QDate &date, const PlannerCalendar &calendar) {
    // The picked day is stored as it is, even a day off or one before the start;
    // splitBarsValidation reports a finish that precedes the start.
    draft.end = date;
    draft.durationText = QString::number(splitDuration(draft, calendar));
}

void splitBarDurationTyped(SplitBarDraft &draft, const QString &text, const PlannerCalendar &calendar) {
    // The text is kept even when it is no positive number, so the field shows what was typed while
    // the end stays where it last was.
    draft.durationText = text;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value > 0) {
        // Counting begins on a working day though the stored start is left alone: with a Saturday
        // start, 2 days end on Tuesday.
        draft.end = finishFromDuration(calendar.nextWorkingDate(draft.start), value, calendar);
    }
}

SplitBarDraft nextSplitBar(const SplitBarDraft &last, const PlannerCalendar &calendar) {
    const int days = splitDuration(last, calendar);
    SplitBarDraft next;
    // The new bar repeats the last one's working length from the first working day after it: after
    // Monday to Wednesday it takes Thursday, Friday and Monday. Its label stays empty.
    next.start = calendar.nextWorkingDate(last.end.addDays(1));
    next.end = finishFromDuration(next.start, days, calendar);
    next.durationText = QString::number(days);
    return next;
}

void sortSplitBars(QList<SplitBarDraft> &drafts) {
    // Stable, so bars that start on the same day keep their order.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const SplitBarDraft &a, const SplitBarDraft &b) { return a.start < b.start; });
}

std::optional<QString> splitBarsValidation(const QList<SplitBarDraft> &drafts) {
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const QString n = QString::number(i + 1);
        bool ok = false;
        // The text is checked as well as the dates, since unreadable typing leaves the earlier
        // dates in place and they alone would look valid.
        const int days = drafts[i].durationText.trimmed().toInt(&ok);
        if (!ok || days < 1 || days > 999) {
            return QStringLiteral("Enter a duration from 1 to 999 working days for Bar ") + n + QLatin1Char('.');
        }
        if (drafts[i].end < drafts[i].start) {
            return QStringLiteral("Bar ") + n + QStringLiteral(" must finish on or after its start date.");
        }
        // Both ends are inclusive, so bars that share one day overlap. Comparing neighbours is
        // enough: each earlier bar has already passed, so its end is the latest so far. Bars out
        // of date order fail here too. The number i is the previous bar's one-based number.
        if (i > 0 && drafts[i - 1].end >= drafts[i].start) {
            return QStringLiteral("Bar ") + n + QStringLiteral(" overlaps Bar ") + QString::number(i) +
                   QStringLiteral(". Change its dates or use Sort by date.");
        }
    }
    return std::nullopt;
}

QString splitBarsSummary(const QList<SplitBarDraft> &drafts, const PlannerCalendar &calendar) {
    int total = 0;
    for (const SplitBarDraft &draft : drafts) {
        total += splitDuration(draft, calendar);
    }
    return QString::number(drafts.size()) + QStringLiteral(" bar") +
           (drafts.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" · ") + QString::number(total) +
           QStringLiteral(" working days");
}

QList<TaskSegment> segmentsFromSplitBars(const QList<SplitBarDraft> &drafts) {
    QList<TaskSegment> segments;
    for (const SplitBarDraft &draft : drafts) {
        segments << TaskSegment{draft.start, draft.end, draft.label.trimmed()};
    }
    return segments;
}

} // namespace pellorin::planner
