#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/planner_item.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// What the planner's editors read from typed text and how they turn it into dates.

// "12", "12d", "12 days" give 12; "3w" gives three working weeks; no digits or 0 give none.
std::optional<int> parseDurationText(const QString &text, int workingWeekDays);
// The day on which a bar of `days` working days that starts on `start` ends; the start always
// counts as the first day.
QDate finishFromDuration(const QDate &start, int days, const PlannerCalendar &calendar);

// A dependency's working-day offset as typed: an optional sign and at most three digits.
bool isAcceptableLagText(const QString &text);
// The integer the text holds, or none for an empty text or a lone sign.
std::optional<int> lagValue(const QString &text);
QString lagDescription(const std::optional<int> &value);
// The lag stepper's "+3d", "0d", "-2d".
QString lagStepperText(int lag);

// The reason dialog's summary of a date change: the finish decides, else the start.
QString movementText(const PlannerItem &before, const PlannerItem &after);

// One bar of the split bars dialog while it is edited.
struct SplitBarDraft {
    QDate start;
    QDate end;
    QString label;
    QString durationText;
};
// The drafts a task opens with: its segments, or one bar over its dates.
QList<SplitBarDraft> splitBarDraftsFor(const PlannerItem &task, const PlannerCalendar &calendar);
// Editing a bar; each keeps the duration text in step.
void splitBarStartPicked(SplitBarDraft &draft, const QDate &date, const PlannerCalendar &calendar);
void splitBarFinishPicked(SplitBarDraft &draft, const QDate &date, const PlannerCalendar &calendar);
void splitBarDurationTyped(SplitBarDraft &draft, const QString &text, const PlannerCalendar &calendar);
SplitBarDraft nextSplitBar(const SplitBarDraft &last, const PlannerCalendar &calendar);
void sortSplitBars(QList<SplitBarDraft> &drafts);
// The first problem, bar by bar; none when the bars can be saved.
std::optional<QString> splitBarsValidation(const QList<SplitBarDraft> &drafts);
// "3 bars · 12 working days".
QString splitBarsSummary(const QList<SplitBarDraft> &drafts, const PlannerCalendar &calendar);
QList<TaskSegment> segmentsFromSplitBars(const QList<SplitBarDraft> &drafts);

} // namespace pellorin::planner
