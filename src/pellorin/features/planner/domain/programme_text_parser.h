#pragma once

#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace pellorin::planner {

// Turns the text of a printed programme, one activity per line, into draft programme tasks: British
// day-first dates, durations in days or weeks, phase headings that start a new section, milestones,
// trades by keyword and predecessor references by outline number. Lines it cannot read are skipped;
// it never fails.
QList<ProgrammeTask> parseExtractedText(const QString &text, const QString &projectId);

namespace detail {

// A duration found at the end of a row's text ahead of its first date.
struct PdfDuration {
    int days = 0;  // working days, 0..9999
    int start = 0; // offset of the duration's number in the examined text
    bool operator==(const PdfDuration &) const = default;
};

// A predecessor named in a row: its outline number, link type and lag.
struct PdfDependencyReference {
    QString reference;
    QString type; // finish_start, start_start, finish_finish, start_finish
    int lagDays = 0;
    bool operator==(const PdfDependencyReference &) const = default;
};

// A date in numeric or month-name form anywhere in a line.
const QRegularExpression &programmeDatePattern();
std::optional<QDate> parseProgrammeDate(const QString &text);
std::optional<QDate> safeProgrammeDate(int year, int month, int day);
std::optional<PdfDuration> programmeDurationInfo(const QString &text);
QString cleanProgrammeDescription(const QString &text);
bool looksLikeActivityName(const QString &text);
bool looksLikeSummaryRow(const QString &text);
QString inferProgrammeTrade(const QString &name, bool isMilestone, const std::optional<QString> &section);
QList<PdfDependencyReference> programmeDependencyReferences(const QString &line);
// Lower case, "&" as "and", anything but letters and digits as single blanks.
QString normaliseProgrammeName(const QString &text);

} // namespace detail

} // namespace pellorin::planner
