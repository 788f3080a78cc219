#pragma once

#include "model/records/domain/tender_workflow.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

// What a tender register row shows, worked out without widgets: the countdown, the records ready,
// the follow-up and submission timing texts. Dates are compared as local calendar days.
namespace pellorin::preconstruction {

// The tone a text is drawn in; the view maps it to the theme's colours.
enum class RowTone { warning, accent, danger, success };

struct Countdown {
    QString text;
    RowTone tone = RowTone::accent;

    bool operator==(const Countdown &) const = default;
};

// Calendar days from today's local date to the local date of the return date.
int daysToReturn(const QDateTime &returnDate, const QDate &today);
// "Due today", "Due tomorrow", "Due in 3 days" (amber up to 3 days, accent beyond), "2d overdue".
Countdown returnCountdown(int days);

// How many of the four planning records are done (0..4), reading the workflow map given (the
// tender's own map while the stored one loads): a stored status other than "open" counts as done,
// "open" as not done; without a status the tender's own flag decides.
int recordsReady(const TenderRecord &tender, const QMap<QString, QString> &workflow);
int recordsReady(const TenderRecord &tender, const TenderWorkflow &workflow);

bool isSubmittedLike(const TenderRecord &tender);
// The recorded follow-up status, else the default of a won or submitted tender.
QString followUpText(const TenderRecord &tender);
// "Proposed margin · 12.5%" or "Proposed margin · Not set".
QString proposedMarginText(const TenderRecord &tender);
// 0..100; 0 when not set.
int likelihoodPercent(const TenderRecord &tender);

// "3 days early", "on time", "1 day late": calendar days from the submission's date to the
// deadline's, the times of day ignored.
QString submissionVarianceLabel(const QDateTime &deadline, const QDateTime &submittedAt);
// "Actual submission date not recorded" or "Submitted 5 Sep 2026 · 09:30 · on time".
QString submittedTimingLine(const TenderRecord &tender);

} // namespace pellorin::preconstruction
