/*
 * Runs the exports and review links of the records register, from a request to a saved text, a PDF
 * or a shared link. RegisterExports::run picks the run for the request's kind, and each run
 * reaches the outside only through the functions in RegisterExportServices, which
 * RegisterExportServices::standard binds to the app. The runs are coroutines that can outlast the
 * widget they were started from, so they hold it by QPointer and test it after waiting. PDF and
 * client link runs share a busy flag that turns away a second start, and both turn exceptions into
 * a message over the widget.
 */
#include "features/project_records/presentation/register_export_runs.h"

#include "async/timeout.h"
#include "core/ports/port.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/session/auth_state.h"
#include "model/members/domain/account_settings.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/register_csv.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/review_link_share.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>

namespace pellorin::project_records {

namespace register_export_runs {
namespace {

// The record documents of the app.
RecordDocumentPort appRecordDocuments() {
    RecordDocumentPort documents;
    // The port and the builder take the same values under different parameter types, so a lambda
    // stands between them; photoLog and progressMeeting below are bound to their builders
    // directly.
    documents.actionRegister = [](ProgrammeTitleDefaults defaults, QList<ProjectActionItem> drawings,
                                  QList<ProjectActionItem> records, Project project, QString title) {
        return buildActionRegisterPdf(std::move(defaults), std::move(drawings), std::move(records), std::move(project),
                                      std::move(title));
    };
    documents.photoLog = buildSharedPhotoLogPdf;
    documents.progressMeeting = buildProgressMeetingPdf;
    documents.dailyDiary = [](QList<ProjectActionItem> entries, Project project, QString title,
                              ProgrammeTitleDefaults defaults, bool includePhotos) {
        DailySiteDiaryPdfOptions options;
        options.includePhotos = includePhotos;
        options.pdfDefaults = std::move(defaults);
        // The defaults are given, so no loader is needed.
        return buildDailySiteDiaryPdf({}, std::move(entries), std::move(project), std::move(title), std::move(options));
    };
    return documents;
}

// The app binds every document; one left unbound is a wiring fault, reported as an unbound port
// like any other, so an export fails with its message instead of producing nothing.
[[noreturn]] void refuseDocument(const char *name) {
    throw UnboundPortError(QLatin1String(name) + QStringLiteral(" PDF document"));
}

RecordDocumentPort completedDocuments(RecordDocumentPort documents) {
    if (!documents.actionRegister) {
        documents.actionRegister = [](ProgrammeTitleDefaults, QList<ProjectActionItem>, QList<ProjectActionItem>,
                                      Project, QString) -> QCoro::Task<QByteArray> {
            refuseDocument("record register");
            // Never reached, but co_return is what makes the lambda a coroutine. The error is
            // therefore carried by the task and appears where the document is awaited, as it would
            // from a real builder.
            co_return QByteArray();
        };
    }
    if (!documents.photoLog) {
        documents.photoLog = [](QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                QList<ProjectActionItem>) -> QCoro::Task<QByteArray> {
            refuseDocument("photo log");
            co_return QByteArray();
        };
    }
    if (!documents.progressMeeting) {
        documents.progressMeeting = [](QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                       QList<ProjectActionItem>) -> QCoro::Task<QByteArray> {
            refuseDocument("progress meeting");
            co_return QByteArray();
        };
    }
    if (!documents.dailyDiary) {
        documents.dailyDiary = [](QList<ProjectActionItem>, Project, QString, ProgrammeTitleDefaults,
                                  bool) -> QCoro::Task<QByteArray> {
            refuseDocument("daily site diary");
            co_return QByteArray();
        };
    }
    return documents;
}

// Looks the container up at the moment of use. A widget that has been destroyed gives a null
// container, which callers have to handle.
state::ProviderContainer *exportContainerAbove(const QPointer<QWidget> &context) {
    return context ? state::providerContainerOf(context) : nullptr;
}

// Never returns null: a missing widget, container or repository all end in the same error, so
// callers can use the result without testing it.
std::shared_ptr<ProjectActionItemsRepository> exportRepositoryAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = exportContainerAbove(context);
    std::shared_ptr<ProjectActionItemsRepository> repository =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The workspace's report defaults as every record document reads them.
QCoro::Task<ProgrammeTitleDefaults> loadPdfDefaults(QPointer<QWidget> context, std::optional<QString> workspaceId) {
    state::ProviderContainer *container = exportContainerAbove(context);
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await loadRecordPdfDefaults(container->read(recordPdfDefaultsLoaderPort),
                                             workspaceId.value_or(QString()));
}

QCoro::Task<std::optional<QString>> loadReviewToken(QPointer<QWidget> context, QString projectId, QString type,
                                                    QString snagList) {
    state::ProviderContainer *container = exportContainerAbove(context);
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The wait is limited to 12 seconds, after which the run fails with this text instead of
    // staying busy. An empty optional is a normal result here; the link runs decide what a missing
    // token means.
    co_return co_await async::withTimeout(
        getProjectActionReviewToken(ActionReviewBackend::of(*client), projectId, type, snagList),
        std::chrono::seconds(12), QStringLiteral("The review link request timed out."));
}

QCoro::Task<bool> shareReviewLink(QPointer<QWidget> context, QString subject, QString text) {
    const ExternalReviewLinkShareResult result = co_await shareExternalReviewLink(context.data(), subject, text);
    // Only whether the link landed on the clipboard is passed on, because the closing message is
    // worded by it.
    co_return result.copiedToClipboard;
}

QCoro::Task<> outputRecordPdf(QByteArray bytes, QString fileName, pdfkit::PageFormat format) {
    // The document is finished by now, so the layout callback ignores the page format it is asked
    // for and returns the same bytes; the format chosen for the document is passed to the output
    // separately.
    PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) -> QCoro::Task<QByteArray> { co_return bytes; };
    co_await PdfOutput::layoutPdf(std::move(layout), format, fileName);
}

QCoro::Task<> logRecordPdf(QPointer<QWidget> context, PdfReportExport pdf) {
    co_await recordPdfReportExport(reportExportRemoteOf(exportContainerAbove(context)), std::move(pdf));
}

QCoro::Task<> saveExportText(QPointer<QWidget> context, QString text, QString fileName) {
    co_await downloadTextFile(context.data(), std::move(text), std::move(fileName));
}

// Turns a check that reports by throwing into a yes or no. Any standard exception counts as "not
// resolved", which at worst leads exportPdf to ask for the media to be resolved.
bool allMediaResolved(const QList<ProjectActionItem> &records) {
    try {
        requireResolvedActionMedia(records);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace
} // namespace register_export_runs

RegisterExportServices RegisterExportServices::standard(QWidget *context) {
    using register_export_runs::completedDocuments;
    using register_export_runs::exportContainerAbove;
    using register_export_runs::exportRepositoryAbove;
    // The functions below can be called long after this one returns, so they capture a guarded
    // pointer and not the raw one. When the widget is gone they find a null pointer instead of a
    // dangling address.
    const QPointer<QWidget> guard(context);
    RegisterExportServices services;
    services.documents = completedDocuments(register_export_runs::appRecordDocuments());
    services.pdfDefaults = [guard](std::optional<QString> workspaceId) {
        return register_export_runs::loadPdfDefaults(guard, std::move(workspaceId));
    };
    services.resolveMedia = [guard](QList<ProjectActionItem> records) -> QCoro::Task<QList<ProjectActionItem>> {
        const auto repository = exportRepositoryAbove(guard);
        co_return co_await repository->resolveMediaForExport(std::move(records));
    };
    services.outputPdf = register_export_runs::outputRecordPdf;
    services.logExport = [guard](PdfReportExport pdf) {
        return register_export_runs::logRecordPdf(guard, std::move(pdf));
    };
    services.saveText = [guard](QString text, QString fileName) {
        return register_export_runs::saveExportText(guard, std::move(text), std::move(fileName));
    };
    // Unlike the functions bound to the guard, this one and the share and message functions take
    // the widget to appear over at each call.
    services.pickDate = [](QWidget *over, QDate initial, QDate first, QDate last, QString help) {
        DatePickerOptions options;
        options.helpText = std::move(help);
        return showPellorinDatePicker(over, initial, first, last, std::move(options));
    };
    services.reviewToken = [guard](QString projectId, QString type, QString snagList) {
        return register_export_runs::loadReviewToken(guard, std::move(projectId), std::move(type), std::move(snagList));
    };
    services.shareLink = [](QWidget *over, QString subject, QString text) {
        return register_export_runs::shareReviewLink(QPointer<QWidget>(over), std::move(subject), std::move(text));
    };
    services.update = [guard](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
        const auto repository = exportRepositoryAbove(guard);
        co_return co_await repository->update(std::move(record));
    };
    services.showMessage = [](QWidget *over, const QString &text) { showTransientMessage(over, text); };
    // A delay of zero still goes through the event loop, so pending events such as a repaint get
    // their turn before the run continues.
    services.nextFrame = [] { return async::delay(std::chrono::milliseconds(0)); };
    // The time and the day are functions and not stored values, so a run reads them when it needs
    // them, even if the services were built the day before.
    services.now = [] { return Instant::now(); };
    services.today = [] { return QDate::currentDate(); };
    services.webAppAddress = QUrl(AccountSettings::built().webAppAddress);
    return services;
}

RegisterExports::RegisterExports(QWidget *context, RegisterExportServices services, RegisterBusyFlag busy)
    : m_context(context), m_services(std::move(services)), m_busy(std::move(busy)) {
    m_services.documents = register_export_runs::completedDocuments(std::move(m_services.documents));
    // Without a flag from the caller the runs share one of their own. The bool lives behind a
    // shared pointer because the runs copy the flag: every copy must read and clear the same
    // value. Only isSet is tested here, so a caller that gives isSet has to give set as well.
    if (!m_busy.isSet) {
        auto flag = std::make_shared<bool>(false);
        m_busy.isSet = [flag] { return *flag; };
        m_busy.set = [flag](bool on) { *flag = on; };
    }
}

// False both when the widget is destroyed and when it is merely hidden; show then drops its text,
// so no message appears over a page the user has left.
bool RegisterExports::shown() const { return m_context && m_context->isVisible(); }

void RegisterExports::show(const QString &text) const {
    if (shown() && m_services.showMessage) {
        m_services.showMessage(m_context, text);
    }
}

// The request is taken by value and lives in the coroutine's frame, so its fields stay valid while
// the chosen run is awaited. The section labels passed on are more than captions: the runs and the
// export plan choose their behaviour by them.
QCoro::Task<> RegisterExports::run(RegisterExportRequest request) {
    using Kind = RegisterExportRequest::Kind;
    switch (request.kind) {
    case Kind::csv: co_await exportCsv(request.project, request.records, request.sectionLabel); break;
    case Kind::sectionPdf: {
        registerexport::PdfExportOptions options;
        options.fileNameSuffix = request.fileNameSuffix;
        options.titleOverride = request.title;
        co_await exportPdf(request.project, request.records, request.sectionLabel, request.allRecords, options);
        break;
    }
    case Kind::dayPdf: {
        registerexport::PdfExportOptions options;
        options.fileNameSuffix = request.fileNameSuffix;
        options.titleOverride = request.title;
        // A day's report gets only the surrounding records picked for that day as its context.
        // Without a day the whole register serves as context, as it does for a section PDF.
        const QList<ProjectActionItem> context =
            request.day ? registerexport::reportItemsForDate(request.allRecords, *request.day, request.records)
                        : request.allRecords;
        co_await exportPdf(request.project, request.records, request.sectionLabel, context, options);
        break;
    }
    case Kind::collatedDiary: {
        // Photos go into the collated diary only when it is started from the diary section itself;
        // the label has to match this text exactly.
        const bool diarySection = request.sectionLabel == QLatin1String("Daily Site Diary");
        co_await exportDailyDiaryDateRange(request.project, request.allRecords, diarySection);
        break;
    }
    case Kind::photoLogRange: co_await exportPhotoLogDateRange(request.project, request.allRecords); break;
    case Kind::rfiLink: {
        const QString section = QStringLiteral("RFIs");
        co_await copyClientReviewLink(request.project, request.allRecords, section);
        break;
    }
    case Kind::actionLink: {
        const QString section = QStringLiteral("Actions");
        co_await copyClientReviewLink(request.project, request.allRecords, section);
        break;
    }
    // A snag link needs to know its list, so a request without one ends here with no message. The
    // same holds for the trade link below.
    case Kind::snagClientLink:
        if (request.snagList) {
            const QString section = QStringLiteral("Snag List");
            const std::optional<QString> key = request.snagList->key;
            const std::optional<QString> title = registerexport::snagListDisplayLabel(*request.snagList);
            co_await copyClientReviewLink(request.project, request.allRecords, section, key, title);
        }
        break;
    case Kind::tradeLink:
        if (request.snagList) {
            co_await copyTradeSnagLink(request.project, request.allRecords, *request.snagList);
        }
        break;
    }
}

// Takes no busy flag and catches nothing, so an error while saving travels through the task to
// whoever awaits run.
QCoro::Task<> RegisterExports::exportCsv(Project project, QList<ProjectActionItem> records, QString sectionLabel) {
    const QString text = registerexport::projectRecordsCsv(records, m_services.today());
    const QString fileName = registerexport::csvFileName(project.projectName, sectionLabel);
    co_await m_services.saveText(text, fileName);
}

QCoro::Task<> RegisterExports::exportPdf(Project project, QList<ProjectActionItem> reportRecords, QString sectionLabel,
                                         QList<ProjectActionItem> contextRecords,
                                         registerexport::PdfExportOptions options) {
    // Nothing is awaited between the test and the set, so two starts on the same thread cannot
    // both pass. The second start returns silently.
    if (m_busy.isSet()) {
        co_return;
    }
    m_busy.set(true);
    // From here on the run uses only its parameters and these copies. They keep the service
    // functions and what they capture alive through every wait, even if this object goes away in
    // the meantime.
    const RegisterExportServices services = m_services;
    const RegisterBusyFlag busy = m_busy;
    const QPointer<QWidget> context = m_context;
    try {
        const registerexport::PdfExportPlan plan =
            registerexport::pdfExportPlan(project.projectName, sectionLabel, options);
        if (plan.loadsMedia) {
            const QList<ProjectActionItem> collected =
                registerexport::recordsForMediaResolution(reportRecords, contextRecords, sectionLabel, plan);
            // Resolving is skipped when every collected record already has its media. Otherwise
            // the resolved records are put back into both lists, because a document may draw on
            // the reported records and on their context alike.
            if (!register_export_runs::allMediaResolved(collected)) {
                const QList<ProjectActionItem> resolved = co_await services.resolveMedia(collected);
                reportRecords = registerexport::withResolvedRecords(reportRecords, resolved);
                contextRecords = registerexport::withResolvedRecords(contextRecords, resolved);
            }
        }
        const ProgrammeTitleDefaults defaults = co_await services.pdfDefaults(project.workspaceId);
        QByteArray bytes;
        switch (plan.document) {
        case registerexport::RecordDocument::photoLog:
            // The context records come first and the reported ones last. Both have the same type,
            // so swapping them compiles without a word and prints the wrong selection.
            bytes = co_await services.documents.photoLog(contextRecords, defaults, project, reportRecords);
            break;
        case registerexport::RecordDocument::progressMeeting:
            bytes = co_await services.documents.progressMeeting(contextRecords, defaults, project, reportRecords);
            break;
        case registerexport::RecordDocument::dailyDiary: {
            // The diary takes entries only, so other records in the selection are filtered out
            // here, while the remaining documents receive the reported records unfiltered.
            QList<ProjectActionItem> entries;
            std::copy_if(reportRecords.cbegin(), reportRecords.cend(), std::back_inserter(entries),
                         records::isDailyDiaryItem);
            bytes = co_await services.documents.dailyDiary(entries, project, plan.title, defaults,
                                                           options.includeDailyDiaryPhotos);
            break;
        }
        case registerexport::RecordDocument::actionRegister: {
            // Drawings are looked for in the context records, since a drawing that a reported
            // record refers to need not be in the report itself.
            const QList<ProjectActionItem> drawings = registerexport::exportDrawingsOf(contextRecords, plan.drawings);
            bytes = co_await services.documents.actionRegister(defaults, drawings, reportRecords, project, plan.title);
            break;
        }
        }
        const pdfkit::PageFormat format =
            pdfkit::PageFormat::a4(plan.landscape ? pdfkit::Orientation::Landscape : pdfkit::Orientation::Portrait);
        co_await services.outputPdf(bytes, plan.fileName, format);

        // The log entry is written only after the output has returned without an error, so a
        // document that failed to build or to be output leaves none. It carries the same bytes and
        // file name that were output.
        PdfReportExport logged;
        logged.bytes = bytes;
        logged.fileName = plan.fileName;
        logged.issuedTo = project.clientName;
        logged.projectId = project.id;
        logged.reference = registerexport::exportLogReference(plan.title, services.today());
        logged.reportType = plan.title;
        logged.title = plan.title;
        logged.workspaceId = project.workspaceId;
        co_await services.logExport(std::move(logged));
    } catch (const std::exception &) {
        const QString message = failureMessage(std::current_exception());
        qDebug().noquote() << QStringLiteral("Action PDF export failed: ") + message;
        if (context && context->isVisible() && services.showMessage) {
            services.showMessage(context, QString::fromUtf8(registerexport::pdfFailedPrefix) + message);
        }
    }
    // The flag is released only while the widget still exists, because a flag given by the caller
    // may refer to state that went with it. Both the success and the failure path come through
    // here.
    if (context) {
        busy.set(false);
    }
}

// Asks for two days in turn and returns nothing when either picker is cancelled or the widget goes
// away while one is open. Callers can treat an empty result as a quiet stop.
QCoro::Task<std::optional<registerexport::DayRange>>
RegisterExports::pickInclusiveRecordDateRange(QDate firstDate, QDate lastDate, QString label) {
    const RegisterExportServices services = m_services;
    const QPointer<QWidget> context = m_context;
    if (!context) {
        co_return std::nullopt;
    }
    const QString firstHelp = QStringLiteral("Choose the first ") + label + QStringLiteral(" date");
    const std::optional<QDate> start = co_await services.pickDate(context, firstDate, firstDate, lastDate, firstHelp);
    if (!start || !context) {
        co_return std::nullopt;
    }
    // The second picker opens on the last day and starts at the day just chosen. With records from
    // 3 to 20 May and a start on the 10th, it offers the 10th to the 20th and opens on the 20th.
    // If the start lies after the last day, it opens on the start.
    const QDate endInitial = lastDate < *start ? *start : lastDate;
    const QString finalHelp = QStringLiteral("Choose the final ") + label + QStringLiteral(" date");
    const std::optional<QDate> end = co_await services.pickDate(context, endInitial, *start, lastDate, finalHelp);
    if (!end || !context) {
        co_return std::nullopt;
    }
    co_return registerexport::DayRange{*start, *end};
}

// Shared path of the two date range exports: the records and dayOf decide which days are on offer
// and what is kept, while allRecords only serves as context for the PDF. The busy flag is taken
// later, in exportPdf, so it is not held while the pickers are open.
QCoro::Task<> RegisterExports::collatedExport(Project project, QList<ProjectActionItem> allRecords,
                                              QList<ProjectActionItem> records,
                                              std::function<QDate(const ProjectActionItem &)> dayOf,
                                              QString sectionLabel, QString label, QString emptyMessage, bool diary,
                                              bool withPhotos) {
    const std::optional<registerexport::DayRange> bounds = registerexport::dayBounds(records, dayOf);
    // No bounds means there is no day to offer, so the user is told why and no picker opens.
    if (!bounds) {
        show(emptyMessage);
        co_return;
    }
    const QPointer<QWidget> context = m_context;
    const std::optional<registerexport::DayRange> range =
        co_await pickInclusiveRecordDateRange(bounds->first, bounds->last, label);
    if (!range || !context) {
        co_return;
    }
    const QList<ProjectActionItem> kept = registerexport::recordsWithinDays(records, dayOf, *range);
    registerexport::PdfExportOptions options;
    options.fileNameSuffix = registerexport::dayRangeSuffix(*range);
    // The title and the photo choice apply to the diary alone; for the photo log withPhotos has no
    // effect.
    if (diary) {
        options.titleOverride = QString::fromUtf8(registerexport::collatedDiaryTitle);
        options.includeDailyDiaryPhotos = withPhotos;
    }
    co_await exportPdf(std::move(project), kept, sectionLabel, std::move(allRecords), options);
}

QCoro::Task<> RegisterExports::exportDailyDiaryDateRange(Project project, QList<ProjectActionItem> allRecords,
                                                         bool withPhotos) {
    // The entries are picked out before allRecords is moved into the call below; after that move
    // the list must not be read.
    const QList<ProjectActionItem> entries = registerexport::collatableDiaryEntries(allRecords);
    const QString section = QStringLiteral("Daily Site Diary");
    const QString empty = QString::fromUtf8(registerexport::noDiaryEntriesMessage);
    const std::function<QDate(const ProjectActionItem &)> dayOf = registerexport::diaryEntryDay;
    co_await collatedExport(std::move(project), std::move(allRecords), entries, dayOf, section, section, empty, true,
                            withPhotos);
}

QCoro::Task<> RegisterExports::exportPhotoLogDateRange(Project project, QList<ProjectActionItem> allRecords) {
    const QList<ProjectActionItem> photos = registerexport::collatablePhotoRecords(allRecords);
    // The two names serve different ends: the section selects the export plan, while the label
    // appears in the pickers, as in "Choose the first Photo Log date".
    const QString section = QStringLiteral("Photo Evidence");
    const QString label = QStringLiteral("Photo Log");
    const QString empty = QString::fromUtf8(registerexport::noPhotoLogImagesMessage);
    const std::function<QDate(const ProjectActionItem &)> dayOf = registerexport::photoRecordDay;
    co_await collatedExport(std::move(project), std::move(allRecords), photos, dayOf, section, label, empty, false,
                            true);
}

// Returns one record for each snag in the same order, holding the stored version where something
// was saved. Callers must go on with this result and not with the list they passed in, or a later
// update would write the records without their snapshots.
QCoro::Task<QList<ProjectActionItem>>
RegisterExports::embedSnagPlanSnapshotsForClientLink(QList<ProjectActionItem> allRecords,
                                                     QList<ProjectActionItem> snags) {
    const RegisterExportServices services = m_services;
    QList<ProjectActionItem> result;
    result.reserve(snags.size());
    for (const ProjectActionItem &snag : snags) {
        const ProjectActionItem embedded =
            registerexport::snagWithEmbeddedPlanSnapshot(snag, allRecords, services.now());
        // Only a snag whose journal really changed is written, so issuing a link again does not
        // store untouched records. Updates run one after another, and a failing one ends the run
        // with the earlier ones already saved.
        if (registerexport::clientJournalChanged(snag, embedded)) {
            result.append(co_await services.update(embedded));
        } else {
            result.append(embedded);
        }
    }
    co_return result;
}

QCoro::Task<> RegisterExports::recordClientReviewLinkIssued(QList<ProjectActionItem> records,
                                                            registerexport::ClientReviewScope scope, Project project,
                                                            QString sectionLabel) {
    if (records.isEmpty()) {
        co_return;
    }
    const RegisterExportServices services = m_services;
    // Time, issuer and entry are made once before the loop, so all records covered by one link
    // carry the same entry.
    const Instant at = services.now();
    const QString issuer = registerexport::reviewLinkIssuer(project);
    const QCborMap entry = registerexport::clientLinkIssuedEntry(sectionLabel, scope, issuer, at);
    for (const ProjectActionItem &record : records) {
        co_await services.update(registerexport::withClientLinkIssued(record, sectionLabel, entry));
    }
}

QCoro::Task<> RegisterExports::copyClientReviewLink(Project project, QList<ProjectActionItem> records,
                                                    QString sectionLabel, std::optional<QString> snagListKey,
                                                    std::optional<QString> snagListTitle) {
    if (m_busy.isSet()) {
        co_return;
    }
    m_busy.set(true);
    const RegisterExportServices services = m_services;
    const RegisterBusyFlag busy = m_busy;
    const QPointer<QWidget> context = m_context;
    // The busy flag is already set, and this wait lets the interface show it before the work below
    // begins.
    co_await services.nextFrame();
    const bool snags = sectionLabel == QLatin1String("Snag List");
    try {
        // A list key has a meaning for snag lists only and is dropped for other sections, so it
        // cannot narrow their records or end up in their link.
        const std::optional<QString> key = snags ? snagListKey : std::nullopt;
        const registerexport::ClientReviewScope scope =
            registerexport::clientReviewScope(sectionLabel, snagListTitle, services.today());
        QList<ProjectActionItem> covered = registerexport::clientReviewRecords(records, sectionLabel, key);
        if (covered.isEmpty()) {
            show(scope.emptyMessage);
        } else {
            if (snags) {
                // The list is replaced by the returned one so that the issue entries written
                // further down are added to records that already hold their snapshots.
                covered = co_await embedSnagPlanSnapshotsForClientLink(records, covered);
            }
            const QString listKey = key.value_or(QString());
            const std::optional<QString> token = co_await services.reviewToken(project.id, scope.type, listKey);
            // A token of blanks is treated like a missing one, so no link is built that could not
            // identify its review. The throw goes to the handler below, which shows it as a failed
            // link.
            if (!token || token->trimmed().isEmpty()) {
                throw AppError(QString::fromUtf8(registerexport::clientTokenMissingMessage));
            }
            const QString link =
                registerexport::clientActionReviewLink(services.webAppAddress, project.id, *token, scope.type, key);
            // Without the widget there is nothing to share over, so the run ends and no record is
            // marked as issued.
            if (context) {
                const QString subject = project.projectName + QStringLiteral(" - ") + scope.linkLabel;
                const QString text = scope.linkLabel + QLatin1Char('\n') + link;
                const bool copied = co_await services.shareLink(context, subject, text);
                // Marking comes after sharing: if sharing throws, no record claims a link that was
                // never handed over.
                co_await recordClientReviewLinkIssued(registerexport::clientLinkStampedRecords(covered, sectionLabel),
                                                      scope, project, sectionLabel);
                show(registerexport::clientLinkReadyMessage(scope, copied));
            }
        }
    } catch (const std::exception &) {
        show(QString::fromUtf8(registerexport::clientLinkFailedPrefix) + failureMessage(std::current_exception()));
    }
    if (context) {
        busy.set(false);
    }
}

QCoro::Task<> RegisterExports::copyTradeSnagLink(Project project, QList<ProjectActionItem> records,
                                                 records::DesktopSnagListGroup group) {
    const RegisterExportServices services = m_services;
    const QPointer<QWidget> context = m_context;
    try {
        if (group.records.isEmpty()) {
            // The throw is caught within this function, so an empty list is reported with the same
            // prefix as any other failure, and no token is requested for it.
            throw AppError(QString::fromUtf8(registerexport::emptyTradeListMessage));
        }
        const QList<ProjectActionItem> snags = co_await embedSnagPlanSnapshotsForClientLink(records, group.records);
        const QString reviewType = QStringLiteral("trade-snag");
        const std::optional<QString> token = co_await services.reviewToken(project.id, reviewType, group.key);
        if (!token || token->trimmed().isEmpty()) {
            throw AppError(QString::fromUtf8(registerexport::tradeTokenMissingMessage));
        }
        const QString link = registerexport::tradeSnagReviewLink(services.webAppAddress, project.id, *token, group.key);
        const QString label = registerexport::snagListDisplayLabel(group);
        // Tested before sharing and before the entries are written, so a link that was never shown
        // leaves no trace in the snags beyond the plan snapshots already saved.
        if (!context) {
            co_return;
        }
        const QString subject = project.projectName + QStringLiteral(" - ") + label + QStringLiteral(" trade snagging");
        const QString text = label + QStringLiteral(" Trade Snagging\n") + link;
        const bool copied = co_await services.shareLink(context, subject, text);
        const Instant at = services.now();
        const QCborMap entry =
            registerexport::tradeLinkIssuedEntry(label, registerexport::reviewLinkIssuer(project), at);
        // One time and one entry serve every snag of the list, and the entry is added to the
        // records returned by the embedding step, which keeps their snapshots. The success message
        // waits until all are saved.
        for (const ProjectActionItem &snag : snags) {
            co_await services.update(registerexport::withTradeLinkIssued(snag, entry, at));
        }
        show(registerexport::tradeLinkReadyMessage(label, copied));
    } catch (const std::exception &) {
        show(QString::fromUtf8(registerexport::tradeLinkFailedPrefix) + failureMessage(std::current_exception()));
    }
}

} // namespace pellorin::project_records
