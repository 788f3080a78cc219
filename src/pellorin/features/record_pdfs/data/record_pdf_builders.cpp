/*
 * Answers each request for a record PDF, or for its title defaults, with an AppError that names
 * the document.
 */
#include "features/record_pdfs/data/record_pdf_builders.h"

#include "core/errors/app_error.h"

namespace pellorin {

namespace {

// The name is placed in the sentence: "snag list" gives "The snag list PDF is not available in
// this version."
[[noreturn]] void notYet(const char *what) {
    throw AppError(QStringLiteral("The %1 PDF is not available in this version.").arg(QLatin1String(what)));
}

// The static is built on first use, which makes the slot usable even during another file's static
// initialisation.
RecordPdfDefaultsLoader &defaultsLoader() {
    static RecordPdfDefaultsLoader loader;
    return loader;
}

} // namespace

QCoro::Task<QByteArray> buildActionRegisterPdf(ProgrammeTitleDefaults, QList<ProjectActionItem>,
                                               QList<ProjectActionItem>, Project, QString, ActionRegisterPdfOptions) {
    notYet("record register");
    // Control does not get here, but the co_return makes the function a coroutine: the exception
    // is stored in the task and thrown where the caller awaits it, not at the call. The functions
    // below depend on the same form.
    co_return QByteArray();
}

QCoro::Task<QByteArray> buildSnagListPdf(QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString) {
    notYet("snag list");
    co_return QByteArray();
}

QCoro::Task<QByteArray> buildSiteSurveyPdf(QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString) {
    notYet("site survey");
    co_return QByteArray();
}

QCoro::Task<QByteArray> buildDailySiteDiaryPdf(QList<ProjectActionItem>, Project, QString, DailySiteDiaryPdfOptions) {
    notYet("daily site diary");
    co_return QByteArray();
}

QCoro::Task<QByteArray> buildPhotoLogPdf(QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                         QList<ProjectActionItem>) {
    notYet("photo log");
    co_return QByteArray();
}

QCoro::Task<QByteArray> buildProgressMeetingPdf(QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                                QList<ProjectActionItem>) {
    notYet("progress meeting");
    co_return QByteArray();
}

// Replaces whatever loader was stored before.
void setRecordPdfDefaultsLoader(RecordPdfDefaultsLoader loader) { defaultsLoader() = std::move(loader); }

QCoro::Task<ProgrammeTitleDefaults> loadRecordPdfDefaults(QString) {
    notYet("record");
    co_return ProgrammeTitleDefaults::builtIn();
}

} // namespace pellorin
