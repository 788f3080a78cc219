/*
 * Works out the starting values and names of a programme print from plain inputs, without keeping
 * state. The print sheet uses these functions to fill its form, to check the range before building
 * and to name the saved file.
 */
#include "features/programme_print/domain/programme_print_rules.h"

#include <QRegularExpression>

namespace pellorin::programme_print {

ProgrammePrintRange programmePrintRange(const QList<ProgrammeTask> &tasks) {
    ProgrammePrintRange range;
    for (const ProgrammeTask &task : tasks) {
        // A task with one date missing counts for neither end, so its single date cannot stretch
        // the range.
        if (!task.startDate || !task.endDate) {
            continue;
        }
        if (!range.from || *task.startDate < *range.from) {
            range.from = task.startDate;
        }
        if (!range.to || *range.to < *task.endDate) {
            range.to = task.endDate;
        }
    }
    return range;
}

std::optional<QString> programmePrintRangeProblem(const ProgrammePrintRange &range) {
    // An unset end is no problem here; only two set dates can conflict.
    if (range.from && range.to && *range.to < *range.from) {
        return QStringLiteral("Print end date must be after start date");
    }
    return std::nullopt;
}

ProgrammePageSetup programmePageSetupFromDefaults(const QString &pageSize, const QString &orientation) {
    return {programmePageSizeFromText(pageSize), programmePageOrientationFromText(orientation)};
}

QString initialProgrammePrintRevision(const QString &plannerRevision) {
    const QString revision = plannerRevision.trimmed();
    return revision.isEmpty() ? QStringLiteral("Draft 1") : revision;
}

QString programmeContactTitle(const QString &title, const QString &fallback) {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString programmeReportFilePart(const QString &name) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression hyphens(QStringLiteral("-+"));
    // The second replacement joins hyphens already in the name with those just made: "Block A -
    // Phase 2 (East)" gives "Block-A---Phase-2-East-", then "Block-A-Phase-2-East-".
    QString part = name.trimmed().replace(others, QStringLiteral("-")).replace(hyphens, QStringLiteral("-"));
    // Runs are single by now, so removing one hyphen at each end is enough.
    if (part.startsWith(QLatin1Char('-'))) {
        part.remove(0, 1);
    }
    if (part.endsWith(QLatin1Char('-'))) {
        part.chop(1);
    }
    return part.isEmpty() ? QStringLiteral("programme") : part;
}

QString programmeReportFileName(const QString &projectName) {
    return QStringLiteral("programme-") + programmeReportFilePart(projectName) + QStringLiteral(".pdf");
}

QString programmeReportReference(const QString &revision) {
    const QString trimmed = revision.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Programme") : trimmed;
}

} // namespace pellorin::programme_print
