/*
 * Names one site visit's PDFs, fills their log entries and sets the options of its programme PDF.
 * Four small switches give the wording for each kind of PDF, and the history's log entry joins
 * that wording with a label for the visit. The label is the week number where the visit has one
 * and the raised day otherwise. The page settings are read from free text and fall back to A3
 * landscape when the text is not recognised.
 */
#include "features/reports/data/site_visit_exports.h"

#include "model/records/domain/record_text.h"
#include "features/reports/domain/site_visit_selection.h"

namespace pellorin::reports::site_visit_exports {

// Also answers for the progress summary, with "Progress"; the three functions below give an empty
// string for that kind.
QString historyButtonText(VisitReportType type) {
    switch (type) {
    case VisitReportType::programme: return QStringLiteral("Programme");
    case VisitReportType::siteNotes: return QStringLiteral("Site notes");
    case VisitReportType::photoLog: return QStringLiteral("Photo log");
    // Listed by name in place of a default, so a compiler with switch warnings on points out a new
    // kind that is not handled here.
    case VisitReportType::progressSummary: break;
    }
    return QStringLiteral("Progress");
}

QString historyFilePart(VisitReportType type) {
    switch (type) {
    case VisitReportType::programme: return QStringLiteral("programme");
    case VisitReportType::siteNotes: return QStringLiteral("site-notes");
    case VisitReportType::photoLog: return QStringLiteral("photo-log");
    case VisitReportType::progressSummary: break;
    }
    return QString();
}

QString historyReportType(VisitReportType type) {
    switch (type) {
    case VisitReportType::programme: return QStringLiteral("Site Visit Programme");
    case VisitReportType::siteNotes: return QStringLiteral("Site Visit Notes");
    case VisitReportType::photoLog: return QStringLiteral("Site Visit Photo Log");
    case VisitReportType::progressSummary: break;
    }
    // Reached by the progress summary, which has no logged type of its own here.
    return QString();
}

QString historyPdfName(VisitReportType type) {
    switch (type) {
    case VisitReportType::programme: return QStringLiteral("Programme PDF");
    case VisitReportType::siteNotes: return QStringLiteral("Site notes PDF");
    case VisitReportType::photoLog: return QStringLiteral("Photo log PDF");
    case VisitReportType::progressSummary: break;
    }
    return QString();
}

QString historyVisitLabel(const ProjectActionItem &visit) {
    if (const std::optional<int> week = site_visit_selection::weekNumber(visit)) {
        return QStringLiteral("Week %1").arg(*week);
    }
    // The local day is used, the same one the log entry takes as its period.
    return site_visit_selection::localDay(visit.raisedAt).toString(QStringLiteral("dd.MM.yyyy"));
}

PdfReportExport historyExport(QByteArray bytes, const Project &project, const ProjectActionItem &visit,
                              VisitReportType type) {
    // Goes into the file name as a slug and into the title as it stands.
    const QString label = historyVisitLabel(visit);
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = records::slug(project.projectName) + QStringLiteral("-") + historyFilePart(type) +
                   QStringLiteral("-") + records::slug(label) + QStringLiteral(".pdf");
    // The visit's own company comes first, since it may differ from the project's client; a blank
    // one counts as missing. The issuer below falls back in the same way, from the person who
    // raised the visit to the project manager.
    pdf.issuedTo = records::hasText(visit.ownerCompany) ? visit.ownerCompany : project.clientName;
    pdf.projectId = project.id;
    // The reference carries the visit's title and the title carries its week or day, so rewording
    // a visit changes the reference but not the title.
    pdf.reference = historyPdfName(type) + QStringLiteral(" - ") + visit.title;
    pdf.reportType = historyReportType(type);
    pdf.title = historyPdfName(type) + QStringLiteral(" - ") + label;
    pdf.workspaceId = project.workspaceId;
    pdf.issuedBy = records::hasText(visit.raisedBy) ? visit.raisedBy : project.projectManagerName;
    pdf.periodStart = site_visit_selection::localDay(visit.raisedAt);
    // A visit is one day, so the period ends where it starts.
    pdf.periodEnd = pdf.periodStart;
    return pdf;
}

ProgrammePageSize programmePageSize(const QString &text) {
    const QString size = text.trimmed().toUpper();
    if (size == QStringLiteral("A4")) {
        return ProgrammePageSize::a4;
    }
    if (size == QStringLiteral("A1")) {
        return ProgrammePageSize::a1;
    }
    // Blank text and sizes without a case of their own, such as "A2", all print on A3.
    return ProgrammePageSize::a3;
}

ProgrammePageOrientation programmeOrientation(const QString &text) {
    // A search within the text, so "A3 Portrait" is portrait too; blank text is landscape.
    return text.trimmed().toLower().contains(QStringLiteral("portrait")) ? ProgrammePageOrientation::portrait
                                                                         : ProgrammePageOrientation::landscape;
}

ProgrammeReportOptions visitProgrammeOptions(const Project &project, const ProgrammeTitleDefaults &defaults,
                                             const ProjectActionItem &visit) {
    ProgrammeReportOptions options;
    options.projectName = project.projectName;
    options.projectAddress = project.siteAddress;
    options.subtitle = defaults.subtitle;
    options.revision = defaults.revisionReference;
    // Without a week number the option keeps its default value.
    if (const std::optional<int> week = site_visit_selection::weekNumber(visit)) {
        options.weekNumber = QString::number(*week);
    }
    options.projectManagerTitle = defaults.projectManagerTitle;
    options.projectManagerName = project.projectManagerName;
    options.projectManagerPhone = project.projectManagerPhone;
    options.projectManagerEmail = project.projectManagerEmail;
    options.siteManagerTitle = defaults.siteManagerTitle;
    options.siteManagerName = project.siteManagerName;
    options.siteManagerPhone = project.siteManagerPhone;
    options.siteManagerEmail = project.siteManagerEmail;
    // The logo comes from the workspace defaults, as do the titles; names, phones and emails come
    // from the project.
    options.companyLogoBytes = defaults.companyLogoBytes();
    options.startOnSiteDate = project.projectStartDate;
    // Fixed for a visit's programme: these two are not taken from the project or the defaults.
    options.workingWeekDays = 5;
    options.workBankHolidays = false;
    options.showProgressPanel = true;
    options.showProgrammeFocus = defaults.showProgrammeFocus;
    options.showTradeKey = defaults.showTradeKey;
    // Finished work stays in the programme, so the visit's PDF shows what was done as well as what
    // is left.
    options.hideCompletedTasks = false;
    return options;
}

} // namespace pellorin::reports::site_visit_exports
