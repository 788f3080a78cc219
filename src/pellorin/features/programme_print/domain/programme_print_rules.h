#pragma once

#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::programme_print {

// The dates a programme print covers by default: the earliest start and the latest end over the
// tasks that have both; unset when none has.
struct ProgrammePrintRange {
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool operator==(const ProgrammePrintRange &) const = default;
};
ProgrammePrintRange programmePrintRange(const QList<ProgrammeTask> &tasks);

// Why a print range cannot be printed: an end before the start (equal dates print); none when it can.
std::optional<QString> programmePrintRangeProblem(const ProgrammePrintRange &range);

// The sheet a print starts on, from the company's stored page size and orientation.
struct ProgrammePageSetup {
    ProgrammePageSize size = ProgrammePageSize::a3;
    ProgrammePageOrientation orientation = ProgrammePageOrientation::landscape;

    bool operator==(const ProgrammePageSetup &) const = default;
};
ProgrammePageSetup programmePageSetupFromDefaults(const QString &pageSize, const QString &orientation);

// The revision a print starts with: the planner's, trimmed, or "Draft 1".
QString initialProgrammePrintRevision(const QString &plannerRevision);

// A contact role title as printed: trimmed, or `fallback` when blank.
QString programmeContactTitle(const QString &title, const QString &fallback);

// A name made safe for a file name: runs of anything but letters, digits, ".", "_" and "-" become
// one "-", no "-" at either end; "programme" when nothing is left.
QString programmeReportFilePart(const QString &name);
// "programme-" + the file part of the project's name + ".pdf".
QString programmeReportFileName(const QString &projectName);

// How the log refers to a print: its revision, trimmed, or "Programme".
QString programmeReportReference(const QString &revision);

} // namespace pellorin::programme_print
