/*
 * Turns one project's design records into the content of a register table. document() fills the
 * headings, keeps and optionally sorts the project's records, then makes one row for each, with
 * heading bands where a group label or RIBA stage differs from the row before. build() awaits the
 * theme first, then calls document() and awaits the finished bytes. No state is kept between
 * calls.
 */
#include "model/records/data/design_register_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "model/records/data/design_register_pdf_layout.h"
#include "model/records/domain/design_management_templates.h"

#include <algorithm>

namespace pellorin {

namespace {

// The title is cut before the kind and stage lines are added, so a long title cannot push those
// lines out of the cell.
QString singleProjectTitleCell(const DesignRecord &record, bool combined) {
    QString cell = designpdf::cutWithEllipsis(record.title, 160);
    if (combined) {
        cell += QLatin1Char('\n') + designkind::label(record.kind);
        cell += QLatin1Char('\n') + (record.ribaStage ? QStringLiteral("Stage ") + designstage::label(*record.ribaStage)
                                                      : QStringLiteral("RIBA stage not assigned"));
    }
    return cell;
}

// Blank or missing parts are skipped before joining, so the separator stands only between two real
// parts: job number 17 without a site address gives "Job 17", and neither gives an empty string.
QString jobLine(const Project &project) {
    QStringList parts;
    if (project.jobNumber && !project.jobNumber->trimmed().isEmpty()) {
        parts << QStringLiteral("Job ") + *project.jobNumber;
    }
    if (project.siteAddress && !project.siteAddress->trimmed().isEmpty()) {
        parts << *project.siteAddress;
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

pdfkit::Document DesignRegisterPdfService::document(const ProgrammeTitleDefaults &titleDefaults, const Project &project,
                                                    const QList<DesignRecord> &records,
                                                    const DesignRegisterPdfOptions &options) {
    designpdf::RegisterContent content;
    content.now = options.now.value_or(QDateTime::currentDateTime());
    content.reportTitle =
        options.reportTitle.value_or(options.combined ? QStringLiteral("Design Management Register")
                                                      : QStringLiteral("Design team & responsibilities"));
    content.footerTitle = options.reportTitle.value_or(QStringLiteral("Design Management Register"));
    content.projectLine = project.projectName;
    content.detailLine = jobLine(project);
    content.companyName = titleDefaults.companyName;
    // issuedOnly changes this wording alone; records are not filtered by status here, so the
    // caller has to pass the issued ones.
    content.viewLine =
        options.issuedOnly ? QStringLiteral("Issued information view") : QStringLiteral("Current register view");
    content.logo = titleDefaults.companyLogoBytes();
    content.titleHeading =
        options.combined ? QStringLiteral("ACTION / SECTION / STAGE") : QStringLiteral("RESPONSIBILITY / RECORD");
    content.healthChecklist = options.healthChecklist;

    QList<DesignRecord> rows;
    for (const DesignRecord &record : records) {
        if (record.projectId == project.id) {
            rows << record;
        }
    }
    // The stage bands below compare neighbouring rows, so equal stages must stand together. The
    // stable sort keeps the incoming order of records that compare equal.
    if (options.groupByStage) {
        std::stable_sort(rows.begin(), rows.end(), [](const DesignRecord &a, const DesignRecord &b) {
            return compareDesignManagementRecords(a, b) < 0;
        });
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DesignRecord &record = rows.at(i);
        designpdf::RegisterRow row;
        row.record = record;
        const QString label = options.recordGroupLabels.value(record.id);
        // An id without a label yields an empty string and gets no band. Labels A, A, none, A put
        // bands before the first and fourth rows.
        if (!label.isEmpty() && (i == 0 || label != options.recordGroupLabels.value(rows.at(i - 1).id))) {
            row.bandsBefore << designpdf::Band{label};
        }
        // Two unassigned stages compare equal, so they share one band. Stages 2, 2, 3, none give
        // bands before the first, third and fourth rows, each below any label band.
        if (options.groupByStage && (i == 0 || record.ribaStage != rows.at(i - 1).ribaStage)) {
            row.bandsBefore << designpdf::Band{record.ribaStage ? QStringLiteral("RIBA STAGE ") +
                                                                      designstage::label(*record.ribaStage)
                                                                : QStringLiteral("STAGE NOT ASSIGNED")};
        }
        row.titleCell = singleProjectTitleCell(record, options.combined);
        std::tie(row.statusText, row.statusColour) = designpdf::statusCell(record, content.now);
        row.fullUpdate = record.currentUpdate;
        row.projectName = project.projectName;
        content.rows << row;
    }
    return designpdf::registerDocument(content);
}

QCoro::Task<QByteArray> DesignRegisterPdfService::build(ProgrammeTitleDefaults titleDefaults, Project project,
                                                        QList<DesignRecord> records, DesignRegisterPdfOptions options) {
    co_await pellorinPdfTheme();
    pdfkit::Document doc = document(titleDefaults, project, records, options);
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin
