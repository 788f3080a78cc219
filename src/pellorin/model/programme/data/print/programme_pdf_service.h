#pragma once

#include "core/platform/file_download.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "pdfkit/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>

namespace pellorin {

// Prints a project's programme as a Gantt chart: on every page a header panel, on the first an
// optional focus strip, an optional trade key, then the task table with the timeline chart beside
// it. Every page is one fixed page; the number of rows a page takes follows from the sheet.
//
// The service keeps nothing between calls. The caller loads the project and its tasks (in the order
// they are printed) and owns the bytes; failures (fonts, an unreadable logo, the output service's
// checks) reach the caller, which reports them.
class ProgrammePdfService {
public:
    // Where "now" comes from: the issue date, today's line, planned progress and the focus lists.
    using Clock = std::function<QDateTime()>;

    explicit ProgrammePdfService(Clock now = {});

    // The PDF, built on a worker thread.
    QCoro::Task<QByteArray> build(ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                                  ProgrammePageSize pageSize, Project project, QList<ProgrammeTask> tasks) const;
    // Builds the PDF and shows it in the review page ("Pellorin programme"); the bytes whatever the
    // review answered.
    QCoro::Task<QByteArray> previewProgramme(ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                                             ProgrammePageSize pageSize, Project project,
                                             QList<ProgrammeTask> tasks) const;
    // Builds the PDF and offers it for saving through `choose` as "pellorin-programme-of-works.pdf";
    // the bytes.
    QCoro::Task<QByteArray> shareProgramme(SaveLocationChooser choose, ProgrammeReportOptions options,
                                           ProgrammePageOrientation orientation, ProgrammePageSize pageSize,
                                           Project project, QList<ProgrammeTask> tasks) const;

    // The document the PDF is written from, laid out on the calling thread's clock reading; for
    // callers that write it themselves (benchmarks, a worker of their own).
    pdfkit::Document document(const ProgrammeReportOptions &options, ProgrammePageOrientation orientation,
                              ProgrammePageSize pageSize, const Project &project,
                              const QList<ProgrammeTask> &tasks) const;

    // The oriented sheet of a print.
    static pdfkit::PageFormat pageFormat(ProgrammePageOrientation orientation, ProgrammePageSize pageSize);

private:
    QDateTime now() const;

    Clock m_now;
};

} // namespace pellorin
