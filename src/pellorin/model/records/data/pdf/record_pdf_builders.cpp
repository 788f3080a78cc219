/*
 * Runs the record PDF builds as coroutines: check the photos, obtain the report defaults, wait for
 * the PDF theme, lay the document out on a worker thread and pass it to the PDF writer. The
 * register, snag list and survey share one path, the photo log and meeting record another, and the
 * diary has its own. Parameters are taken by value because a coroutine outlives the call that
 * started it, and the worker gets its own copies. An exception at any step ends the build and
 * surfaces where the caller awaits the task.
 */
#include "model/records/data/pdf/record_pdf_builders.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "model/records/data/pdf/action_register_document.h"
#include "model/records/domain/record_pdf_rules.h"
#include "pdfkit/document.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace pellorin {

namespace {

// Joins the two lists for the photo check only; the builders go on with the separate lists, since
// drawings are not listed as records.
QList<ProjectActionItem> recordsAndDrawings(const QList<ProjectActionItem> &a, const QList<ProjectActionItem> &b) {
    QList<ProjectActionItem> all = a;
    all << b;
    return all;
}

// Photos are decoded and reduced while the document is made, and the layout itself is heavy: both
// stay off the UI loop.
QCoro::Task<QByteArray> registerBytes(ProgrammeTitleDefaults defaults, QList<ProjectActionItem> drawings,
                                      QList<ProjectActionItem> records, Project project, QString title,
                                      bool clientReview) {
    // Awaited before the layout starts, so a failure to prepare the theme ends the build before a
    // worker is engaged.
    co_await pellorinPdfTheme();
    // The date is read once and handed to the layout, so a build that runs past midnight does not
    // mix two days.
    const QDate today = QDate::currentDate();
    QFuture<pdfkit::Document> making =
        QtConcurrent::run([defaults, drawings, records, project, title, clientReview, today] {
            return recordpdf::actionRegisterDocument(defaults, drawings, records, project, title, clientReview, today);
        });
    // Awaiting the future frees the calling thread while the worker runs, and rethrows here
    // whatever the layout threw.
    pdfkit::Document document = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(document));
}

// The photo log and the meeting record: laid out on a worker (their photos are prepared there),
// issued at the local time the build starts.
QCoro::Task<QByteArray> sharedKitBytes(std::function<pdfkit::Document(const QDateTime &issuedAt)> layout) {
    // The layout is a function of the issue time, which lets two different documents share this
    // sequence without it knowing their inputs.
    co_await pellorinPdfTheme();
    const QDateTime issuedAt = QDateTime::currentDateTime();
    QFuture<pdfkit::Document> making = QtConcurrent::run([layout, issuedAt] { return layout(issuedAt); });
    pdfkit::Document document = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(document));
}

} // namespace

QCoro::Task<QByteArray> buildActionRegisterPdf(ProgrammeTitleDefaults defaults, QList<ProjectActionItem> drawings,
                                               QList<ProjectActionItem> records, Project project, QString title,
                                               ActionRegisterPdfOptions options) {
    // The check comes before any other work. Drawings are included because their plans are printed
    // beside the records.
    requireResolvedActionMedia(recordsAndDrawings(records, drawings));
    co_return co_await registerBytes(std::move(defaults), std::move(drawings), std::move(records), std::move(project),
                                     std::move(title), options.clientReview);
}

QCoro::Task<QByteArray> buildSnagListPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> drawings,
                                         Project project, QList<ProjectActionItem> snags, QString title) {
    requireResolvedActionMedia(recordsAndDrawings(snags, drawings));
    // The id has to be read before the project is moved into the shared path below. A project
    // without a workspace id still reaches the loader, with a null string.
    const QString workspaceId = project.workspaceId.value_or(QString());
    ProgrammeTitleDefaults defaults = co_await loadRecordPdfDefaults(std::move(loadDefaults), workspaceId);
    co_return co_await registerBytes(std::move(defaults), std::move(drawings), std::move(snags), std::move(project),
                                     std::move(title), false);
}

// Follows the snag list's path exactly. Nothing but the title and the records marks the result as
// a survey, as the layout is chosen from those two.
QCoro::Task<QByteArray> buildSiteSurveyPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> drawings,
                                           Project project, QList<ProjectActionItem> surveys, QString title) {
    requireResolvedActionMedia(recordsAndDrawings(surveys, drawings));
    const QString workspaceId = project.workspaceId.value_or(QString());
    ProgrammeTitleDefaults defaults = co_await loadRecordPdfDefaults(std::move(loadDefaults), workspaceId);
    co_return co_await registerBytes(std::move(defaults), std::move(drawings), std::move(surveys), std::move(project),
                                     std::move(title), false);
}

QCoro::Task<QByteArray> buildDailySiteDiaryPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> records,
                                               Project project, QString title, DailySiteDiaryPdfOptions options) {
    // Photos that are still loading hold up only a diary that prints them.
    if (options.includePhotos) {
        requireResolvedActionMedia(records);
    }
    ProgrammeTitleDefaults defaults;
    // Defaults given in the options win and the loader is not called, so the caller may then pass
    // an empty one.
    if (options.pdfDefaults) {
        defaults = *options.pdfDefaults;
    } else {
        const QString workspaceId = project.workspaceId.value_or(QString());
        defaults = co_await loadRecordPdfDefaults(std::move(loadDefaults), workspaceId);
    }
    co_await pellorinPdfTheme();
    // Copied out so that the worker's lambda captures one flag instead of the whole options with
    // their defaults.
    const bool includePhotos = options.includePhotos;
    QFuture<pdfkit::Document> making = QtConcurrent::run([defaults, records, project, title, includePhotos] {
        return recordpdf::dailySiteDiaryDocument(defaults, records, project, title, includePhotos);
    });
    pdfkit::Document document = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(document));
}

QCoro::Task<QByteArray> buildSharedPhotoLogPdf(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                               Project project, QList<ProjectActionItem> records) {
    // Only the records whose photos are printed are checked; the wider list serves to find the
    // visit that the log names.
    requireResolvedActionMedia(records);
    // Captures by value because the lambda runs on a worker thread, apart from this coroutine's
    // own variables.
    const auto layout = [allRecords, defaults, project, records](const QDateTime &issuedAt) {
        return recordpdf::photoLogDocument(allRecords, defaults, project, records, issuedAt);
    };
    // The task starts running at this call and keeps its own copy of the layout function; the next
    // line waits for its bytes.
    auto building = sharedKitBytes(layout);
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> buildProgressMeetingPdf(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                                Project project, QList<ProjectActionItem> records) {
    requireResolvedActionMedia(records);
    const auto layout = [allRecords, defaults, project, records](const QDateTime &issuedAt) {
        return recordpdf::progressMeetingDocument(allRecords, defaults, project, records, issuedAt);
    };
    auto building = sharedKitBytes(layout);
    co_return co_await std::move(building);
}

// Reached only by builds that need stored defaults. An empty loader is reported by the name of its
// port, where calling it would raise a bare std::bad_function_call.
QCoro::Task<ProgrammeTitleDefaults> loadRecordPdfDefaults(RecordPdfDefaultsLoader loader, QString workspaceId) {
    if (!loader) {
        throw UnboundPortError(recordPdfDefaultsLoaderPort.name(), QStringLiteral("was not given to the builder"));
    }
    const std::optional<QString> text = co_await loader(std::move(workspaceId));
    // A workspace with nothing stored is passed on as an empty optional, so the choice between
    // stored and built-in defaults is made in one place.
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

} // namespace pellorin
