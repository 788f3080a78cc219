#pragma once

#include "core/platform/file_download.h"
#include "model/preconstruction/domain/preconstruction_report_figures.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

namespace pdfkit {
struct Document;
}

// The preconstruction portfolio report: a cover, ten numbered section pages (A4 portrait) and a
// landscape tender register appendix. A section longer than its page continues on a further page
// under the same title band. Keeps nothing between builds.
class PreconstructionReportPdfService {
public:
    // Loads the app's PDF fonts and builds on a worker thread. A logo of 200 bytes or more that
    // cannot be decoded fails the build; shorter bytes are ignored. `generated` is today when not given.
    static QCoro::Task<QByteArray> build(QList<PortfolioLeadReportSummary> leads, PreconstructionReportOptions options,
                                         QList<PortfolioProjectReportSummary> projects,
                                         QList<PreconstructionTenderSummary> tenders,
                                         std::optional<QDate> generated = std::nullopt);
    // The document itself (the fonts must be loaded).
    static pdfkit::Document document(const QList<PortfolioLeadReportSummary> &leads,
                                     const PreconstructionReportOptions &options,
                                     const QList<PortfolioProjectReportSummary> &projects,
                                     const QList<PreconstructionTenderSummary> &tenders, const QDate &generated);
    // Builds the report and offers it to the user to save through `choose`; failures of either step
    // reach the caller.
    static QCoro::Task<> share(SaveLocationChooser choose, QList<PreconstructionTenderSummary> tenders,
                               QList<PortfolioLeadReportSummary> leads, QList<PortfolioProjectReportSummary> projects,
                               PreconstructionReportOptions options);
    // "portfolio-performance-2025-04-01-to-2026-03-31.pdf"
    static QString shareFileName(const PreconstructionReportOptions &options);
};

// The report's own value texts.
QString preconstructionReportMoney(double value);       // "£1.25m", "£-1.50m", "£1,000,000", "-£2,500"
QString preconstructionReportSignedMoney(double value); // "+£0", "-£2,500"
QString preconstructionReportPercent(double ratio);     // 0.456 -> "46%"
QString preconstructionReportMargin(double percent);    // 12.25 -> "12.3%"

} // namespace pellorin
