/*
 * Gathers the CVR workbook's inputs into one CvrXlsxData and words the message for a finished
 * download. The names, position, record and labour model are set for either kind of period; after
 * that a closed period takes its own path, while an open one gains programme progress and approved
 * variations.
 */
#include "features/cvr/presentation/cvr_page/cvr_workbook_download.h"

#include "core/values/en_gb_format.h"
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"

namespace pellorin::cvr {

namespace {

// Absent, empty and blank text all read "Not set"; other text loses its outer spaces.
QString cvrWorkbookTextOrNotSet(const std::optional<QString> &text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Not set") : trimmed;
}

} // namespace

CvrXlsxData cvrWorkbookInputs(const CvrWorkbookSources &sources) {
    CvrXlsxData data;
    data.companyName = sources.defaults.companyName;
    data.projectName = sources.project.projectName;
    data.position =
        CvrFinancialPosition::fromCommercial(sources.document, sources.record.financialStatementId, sources.project);
    data.statementName = data.position.statementName;
    data.clientName = cvrWorkbookTextOrNotSet(sources.project.clientName);
    data.jobNumber = cvrWorkbookTextOrNotSet(sources.project.jobNumber);
    data.generatedAt = formatDatePattern(sources.now.date(), u"dd/MM/yyyy") + QLatin1Char(' ') +
                       sources.now.time().toString(QStringLiteral("HH:mm"));
    data.record = sources.record;
    data.labourModel = sources.labourModel;
    data.logoBytes = sources.defaults.companyLogoBytes();
    data.today = sources.today;
    // Comes after the shared fields because the closed-period step works on `data` alone,
    // including the record in it. The early return keeps live progress and variations out of a
    // closed period.
    if (sources.record.isClosed()) {
        cvrXlsxClosedPeriodInputs(data);
        return data;
    }
    const QMap<QString, double> progressByTrade = programmeTradeProgressFromState(sources.programmeStateJson);
    for (const CvrCostLine &line : sources.record.lines) {
        // A line without programme progress gets no map entry, which keeps it distinct from a line
        // at 0.
        if (const std::optional<double> progress = cvrProgrammeProgressForLine(line, progressByTrade)) {
            data.progressByLineId.insert(line.id, *progress);
        }
    }
    data.approvedVariationsByLineId = sources.approvedVariationsByLine;
    return data;
}

QString cvrWorkbookDownloadedMessage(const CvrRecord &record) {
    const QString period = record.isClosed()
                               ? QStringLiteral("Closed ") + formatDatePattern(record.periodEnding, u"dd MMM yyyy")
                               : QStringLiteral("Live");
    return period + QStringLiteral(" CVR Excel downloaded.");
}

} // namespace pellorin::cvr
