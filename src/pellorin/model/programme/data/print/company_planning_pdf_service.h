#pragma once

#include "core/platform/file_download.h"
#include "model/programme/domain/master_programme_pdf_records.h"
#include "model/programme/domain/resource_plan_pdf_records.h"
#include "model/programme/domain/team_sheet_pdf_records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

namespace pdfkit {
struct Document;
}

// The company planning PDFs: the master programme (landscape, fixed pages of ten projects and up to
// four resource columns, each with its Gantt window), the weekly resource plan (landscape, fixed
// pages of eleven people) and the week's Team Plan (one flowing portrait document). All three share
// one frame: the logo, the title block with "Page n of N", the footer and the cleaning of texts.
//
// The service keeps nothing; the callers own the records and the bytes. Failures (fonts, a logo
// that is not an image, the output service's checks) reach the caller, which reports them.
class MasterProgrammePdfService {
public:
    // `today` is the date printed in every title block; the current date when not given.
    explicit MasterProgrammePdfService(QDate today = {});

    // The master programme over the twelve weeks from `windowStart`, built on a worker thread.
    QCoro::Task<QByteArray> buildMasterProgramme(std::optional<QByteArray> logoBytes, QString companyName,
                                                 QStringList resourceColumns, QList<MasterProgrammePdfRow> rows,
                                                 QDate windowStart) const;
    // Builds it and offers it for saving through `choose` as "master-programme-yyyy-MM-dd.pdf"
    // (the window's first day); the bytes.
    QCoro::Task<QByteArray> previewMasterProgramme(SaveLocationChooser choose, std::optional<QByteArray> logoBytes,
                                                   QString companyName, QStringList resourceColumns,
                                                   QList<MasterProgrammePdfRow> rows, QDate windowStart) const;

    // One role's weekly load over `weeks` (Mondays, in order).
    QCoro::Task<QByteArray> buildWeeklyResourcePlan(std::optional<QByteArray> logoBytes, QString companyName,
                                                    QString roleLabel, QList<ResourcePlanPdfRow> rows,
                                                    QList<QDate> weeks) const;
    // Builds it and shows it in the review page (the output service's default name and format); the
    // bytes once the review has closed.
    QCoro::Task<QByteArray> previewWeeklyResourcePlan(std::optional<QByteArray> logoBytes, QString companyName,
                                                      QString roleLabel, QList<ResourcePlanPdfRow> rows,
                                                      QList<QDate> weeks) const;

    // The Team Plan of the week the document's Monday starts.
    QCoro::Task<QByteArray> buildTeamSheet(TeamSheetPdfDocument document) const;
    // Builds it and offers it for saving through `choose` as "team-plan-yyyy-MM-dd.pdf" (the Monday);
    // the bytes once written, none when the user cancelled.
    QCoro::Task<std::optional<QByteArray>> previewTeamSheet(SaveLocationChooser choose,
                                                            TeamSheetPdfDocument document) const;

    static QString masterProgrammeFileName(const QDate &windowStart);
    static QString teamSheetFileName(const QDate &weekStart);

    // The documents themselves, for callers that write them (benchmarks): the fonts must be loaded
    // and `logo` must be an image.
    pdfkit::Document masterProgrammeDocument(const QByteArray &logo, const QString &companyName,
                                             const QStringList &resourceColumns,
                                             const QList<MasterProgrammePdfRow> &rows, const QDate &windowStart) const;
    pdfkit::Document resourcePlanDocument(const QByteArray &logo, const QString &companyName, const QString &roleLabel,
                                          const QList<ResourcePlanPdfRow> &rows, const QList<QDate> &weeks) const;
    pdfkit::Document teamSheetDocument(const QByteArray &logo, const TeamSheetPdfDocument &document) const;

private:
    QDate today() const;

    QDate m_today;
};

} // namespace pellorin
