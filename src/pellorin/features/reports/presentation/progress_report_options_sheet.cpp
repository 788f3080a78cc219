/*
 * Gathers the choices for a progress report, shows a live digest of what the report will hold, and
 * previews or downloads it as a PDF. The period and chip flags live in m_flags and the texts in
 * their widgets; choices() joins the two, and packWith() turns them into the pack that the panels,
 * the draft summary and the PDF are built from. The sheet opens on defaults, then a saved draft
 * and a suggested revision are laid over them. Issuing copies all it needs before its first wait,
 * so it can finish after the sheet has gone. Coroutines that return to the sheet after a wait
 * check a QPointer first.
 */
#include "features/reports/presentation/progress_report_options_sheet.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/dialog_result.h"
#include "core/ports/port.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/report_log/data/report_log_providers.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/data/progress_report_draft_providers.h"
#include "features/reports/data/progress_report_pdf_service.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/domain/progress_report_sheet_rules.h"
#include "features/reports/presentation/progress_report_panels.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::reports {

namespace progress_report_options_sheet {
namespace {

using sheetScope = QPointer<state::ProviderContainer>;

constexpr int sheetWidth = 860;
// The same string goes into the revision question and into the recorded export, so both name the
// same series of reports. Changing it in one place only would separate them.
const QString reportType = QStringLiteral("Progress Report");

// The guidance must bring its own full stop, since one is added only after the example. The issue
// status field, for example, reads "Issue status - Draft, issued, or Rev A if needed. Optional."
QString placeholder(const char *label, const char *example, const char *guidance) {
    return QString::fromUtf8(label) + QStringLiteral(" - ") + QString::fromUtf8(example) + QStringLiteral(". ") +
           QString::fromUtf8(guidance);
}

QLineEdit *lineField(QObject *selector, const QString &name, const QString &hint) {
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // The placeholder disappears as soon as the field has text, and most of the line fields are
    // filled on opening, so the tooltip keeps the hint within reach.
    field->setToolTip(hint);
    PellorinTheme::applyTo(field, PellorinTheme::light()); // white boxes with black text in either look
    // The selector acts when the field gains focus. For the reference field its select-all raises
    // the same signals as a user's edit, which the constructor's edited handler depends on.
    field->installEventFilter(selector);
    return field;
}

QPlainTextEdit *areaField(QObject *selector, const QString &name, const QString &hint, int leastLines, int mostLines) {
    auto *field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // Tab moves on to the next field instead of inserting a tab character, so the keyboard can
    // leave the text area.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // The frame and the document margin count twice, for top and bottom. With a line spacing of
    // 16, a frame of 1 and a margin of 4 this is 10, so an area of one to three lines is between
    // 26 and 58 pixels high.
    const int frame = 2 * (field->frameWidth() + static_cast<int>(field->document()->documentMargin()));
    field->setMinimumHeight(line * leastLines + frame);
    field->setMaximumHeight(line * mostLines + frame);
    PellorinTheme::applyTo(field, PellorinTheme::light());
    field->installEventFilter(selector);
    return field;
}

QHBoxLayout *pair(QWidget *left, QWidget *right) {
    auto *row = new QHBoxLayout;
    row->setSpacing(space::related);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

// The arguments are taken by value because the coroutine's frame must own them across the wait;
// references could outlive what the caller passed.
QCoro::Task<std::optional<QString>> loadDraftOf(sheetScope scope, QString projectId) {
    // The shared pointer keeps the storage alive through the co_await, even if the container goes
    // away in the meantime.
    const std::shared_ptr<ProgressReportDraftStorage> storage =
        scope ? scope->read(progressReportDraftStorageProvider) : nullptr;
    if (!storage) {
        // A missing container or storage reads the same as having no saved draft, so the sheet
        // simply keeps its defaults.
        co_return std::nullopt;
    }
    co_return co_await storage->loadProgressReportDraftJson(projectId);
}

QCoro::Task<> saveDraftOf(sheetScope scope, QString projectId, QString json) {
    const std::shared_ptr<ProgressReportDraftStorage> storage =
        scope ? scope->read(progressReportDraftStorageProvider) : nullptr;
    if (!storage) {
        // Saving without a storage throws, unlike loading, because returning quietly would look as
        // if the draft had been kept. runIssue() catches it and passes it on for the message.
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await storage->saveProgressReportDraftJson(projectId, json);
}

QCoro::Task<> saveSnapshotOf(sheetScope scope, int actual, int planned, QString projectId, QDateTime reportedAt) {
    const std::shared_ptr<ProgressReportDraftStorage> storage =
        scope ? scope->read(progressReportDraftStorageProvider) : nullptr;
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await storage->saveLatestProgressReportSnapshot(actual, planned, projectId, reportedAt);
}

QCoro::Task<bool> saveFileOf(sheetScope scope, QByteArray bytes, QString fileName) {
    SaveLocationChooser choose;
    if (scope) {
        if (const std::optional<SaveLocationChooser> bound = boundPort(*scope, pdfSaveLocationPort)) {
            choose = *bound;
        }
    }
    // One test covers a container that has gone, a port that is not bound and a port bound to an
    // empty chooser, as each leaves `choose` empty.
    if (!choose) {
        throw UnboundPortError(QStringLiteral("pdfSaveLocationPort"));
    }
    co_return co_await saveFileForUser(std::move(choose), std::move(bytes), std::move(fileName),
                                       QStringLiteral("Save PDF"));
}

// Each service the caller supplied is kept and each empty one is taken from the container, so a
// caller can replace just one. A service added to the struct needs its own branch here, or it
// would stay empty when the caller leaves it out.
ProgressReportSheetServices completedServices(ProgressReportSheetServices given, state::ProviderContainer *container) {
    const ProgressReportSheetServices app = ProgressReportSheetServices::ofContainer(container);
    if (!given.previewPdf) {
        given.previewPdf = app.previewPdf;
    }
    if (!given.buildPdf) {
        given.buildPdf = app.buildPdf;
    }
    if (!given.saveFile) {
        given.saveFile = app.saveFile;
    }
    if (!given.loadDraft) {
        given.loadDraft = app.loadDraft;
    }
    if (!given.saveDraft) {
        given.saveDraft = app.saveDraft;
    }
    if (!given.saveSnapshot) {
        given.saveSnapshot = app.saveSnapshot;
    }
    if (!given.log) {
        given.log = app.log;
    }
    if (!given.pickDate) {
        given.pickDate = app.pickDate;
    }
    if (!given.now) {
        given.now = app.now;
    }
    return given;
}

// What one issue needs after its first await: it finishes without the sheet.
struct issueWork {
    // This is a copy of the services, not a reference to the sheet's, because the sheet may be
    // deleted while the issue is still running.
    ProgressReportSheetServices services;
    ProgressReportPack pack;
    bool preview = true;
    // Both drafts hold the same choices and differ only in the last report end date. They are
    // written out beforehand because the fields may no longer exist when one is saved.
    QString draftAfterPreview;
    QString draftAfterDownload;
};

// A preview, or a save the user called off, leaves both members unset: nothing failed, but no
// report was issued either. `downloaded` turns true only after the last step of a download.
struct issueOutcome {
    bool downloaded = false;
    std::exception_ptr failure;
};

// The log answers with a revision to use. An answer equal to `wanted` means that revision can be
// taken as it stands.
PdfRevisionQuestion revisionQuestion(const ProgressReportPack &pack, const QString &wanted) {
    PdfRevisionQuestion question;
    question.periodEnd = pack.reportEndDate;
    question.periodStart = pack.reportStartDate;
    question.preferredRevision = wanted;
    question.projectId = pack.project.id;
    question.reference = pack.reportReference;
    question.reportType = reportType;
    return question;
}

QCoro::Task<issueOutcome> runIssue(issueWork work) {
    issueOutcome outcome;
    // The reference points into `work`, which lives in the coroutine's own frame, so it stays
    // valid across each co_await below.
    const ProgressReportPack &pack = work.pack;
    try {
        if (work.preview) {
            co_await work.services.previewPdf(pack);
            // The draft is saved only once the preview has come through; if previewPdf() throws,
            // the stored draft stays as it was.
            co_await work.services.saveDraft(pack.project.id, work.draftAfterPreview);
            co_return outcome;
        }
        // An issue status the report's series already holds is refused before anything is built,
        // so the user never keeps a file that carries a revision already issued.
        const QString asked = co_await work.services.log->suggestNextRevision(revisionQuestion(pack, pack.revision));
        // If the pack says "Rev A" and the log answers "Rev B", then "Rev A" is refused. The
        // comparison is exact, so the log has to return the text unchanged to accept it.
        if (asked != pack.revision) {
            throw DuplicateReportRevisionException(pack.revision);
        }
        const QByteArray bytes = co_await work.services.buildPdf(pack);
        // The check stands before saveFile(), so bytes that make it throw are never offered to the
        // user.
        PdfOutput::validate(bytes);
        const bool saved =
            co_await work.services.saveFile(bytes, ProgressReportPdfService::shareFileName(pack.reportReference));
        if (!saved) {
            // Nothing was handed over: the choices are kept as after a preview.
            co_await work.services.saveDraft(pack.project.id, work.draftAfterPreview);
            co_return outcome;
        }
        PdfReportExport issued;
        // saveFile() was given its own copy, so the same bytes are still here for the log.
        // QByteArray shares its data, which keeps the copy cheap.
        issued.bytes = bytes;
        issued.fileName = QStringLiteral("progress-report-") +
                          progress_report_sheet_rules::reportFilePart(pack.reportReference) + QStringLiteral(".pdf");
        issued.issuedTo = pack.clientName;
        issued.projectId = pack.project.id;
        issued.reference = pack.reportReference;
        issued.reportType = reportType;
        issued.title = reportType;
        issued.workspaceId = pack.project.workspaceId;
        issued.issuedBy = pack.preparedBy;
        issued.revisionReference = pack.revision;
        issued.periodStart = pack.reportStartDate;
        issued.periodEnd = pack.reportEndDate;
        // The export is recorded before the draft and the snapshot. If recording throws, the
        // remembered end date does not move on and the last snapshot stays in place, although the
        // user already has the file.
        co_await work.services.log->record(std::move(issued));
        co_await work.services.saveDraft(pack.project.id, work.draftAfterDownload);
        // The snapshot stores actual and planned progress against the report's end date, not the
        // moment of download. startOfDay() supplies the time part that a plain date lacks.
        co_await work.services.saveSnapshot(pack.actualProgress(), pack.plannedProgress(), pack.project.id,
                                            pack.reportEndDate.startOfDay());
        outcome.downloaded = true;
    } catch (...) {
        // The error travels back as a value, so issue() can clear the busy state first and then
        // show one message for any kind of failure.
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

} // namespace
} // namespace progress_report_options_sheet

ProgressReportSheetServices ProgressReportSheetServices::ofContainer(state::ProviderContainer *container) {
    const progress_report_options_sheet::sheetScope scope(container);
    ProgressReportSheetServices services;
    services.previewPdf = [](ProgressReportPack pack) {
        return ProgressReportPdfService::previewProgressReport(std::move(pack));
    };
    services.buildPdf = [](ProgressReportPack pack) {
        return ProgressReportPdfService::buildProgressReportPdf(std::move(pack));
    };
    // The lambda is not a coroutine itself. It passes its captured scope as an argument to one,
    // whose frame keeps a copy, so the wait does not depend on the lambda staying alive.
    services.saveFile = [scope](QByteArray bytes, QString fileName) {
        return progress_report_options_sheet::saveFileOf(scope, std::move(bytes), std::move(fileName));
    };
    services.loadDraft = [scope](QString projectId) {
        return progress_report_options_sheet::loadDraftOf(scope, std::move(projectId));
    };
    services.saveDraft = [scope](QString projectId, QString json) {
        return progress_report_options_sheet::saveDraftOf(scope, std::move(projectId), std::move(json));
    };
    services.saveSnapshot = [scope](int actual, int planned, QString projectId, QDateTime reportedAt) {
        return progress_report_options_sheet::saveSnapshotOf(scope, actual, planned, std::move(projectId),
                                                             std::move(reportedAt));
    };
    // The log is created right away from the container, while the draft, snapshot and save
    // services look up what they need on each call.
    services.log = ReportExportLog::over(reportExportRemoteOf(container));
    services.pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    // The default period, the pack and the draft all take the time from this function, so
    // replacing it changes the date everywhere in the sheet.
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

ProgressReportOptionsSheetDialog::ProgressReportOptionsSheetDialog(QWidget *parent, ProgressReportInputs inputs,
                                                                   std::optional<QDate> initialReportEndDate,
                                                                   ProgressReportSheetServices services)
    : DialogFrame(parent, QStringLiteral("Progress Report"), progress_report_options_sheet::sheetWidth),
      m_inputs(std::move(inputs)), m_initialReportEndDate(initialReportEndDate),
      m_services(progress_report_options_sheet::completedServices(
          std::move(services), parent ? state::providerContainerOf(parent) : nullptr)) {
    setObjectName(QStringLiteral("progressReportOptionsSheet"));
    setWindowHeightShare(heightShare, leastHeightShare, mostHeightShare);
    setSizeGripEnabled(true);
    auto *selector = selectAllOnFocus(this);

    // A given end date wins over today. m_services was completed in the initialiser list, so now()
    // can already be called.
    const QDate end = initialReportEndDate.value_or(m_services.now().date());
    m_flags.period = progress_report_sheet_rules::weekEndingOn(end);

    QVBoxLayout *column = content();
    column->setSpacing(space::items);
    QLabel *title = headingLabel(QStringLiteral("Progress Report"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // This layout, like the weather and risk ones below, is an empty slot that marks a place in
    // the column. redraw() fills it and later swaps the contents without disturbing the fields
    // around it.
    m_panels = new QVBoxLayout;
    m_panels->setSpacing(space::items);
    column->addLayout(m_panels);

    m_reference = progress_report_options_sheet::lineField(
        selector, QStringLiteral("reportReference"),
        progress_report_options_sheet::placeholder("Report reference", "PR - DD/MM/YYYY",
                                                   "Auto-filled from the report end date; edit if needed."));
    m_revision = progress_report_options_sheet::lineField(
        selector, QStringLiteral("issueStatus"),
        progress_report_options_sheet::placeholder("Issue status", "Draft, issued, or Rev A if needed", "Optional."));
    m_preparedBy = progress_report_options_sheet::lineField(
        selector, QStringLiteral("preparedBy"),
        progress_report_options_sheet::placeholder("Prepared by", "Your company or name",
                                                   "Pulled from Settings where available."));
    m_client = progress_report_options_sheet::lineField(
        selector, QStringLiteral("clientName"),
        progress_report_options_sheet::placeholder("Client / issued to", "Client, EA, PM or contractor representative",
                                                   "This is carried into future reports."));
    column->addLayout(progress_report_options_sheet::pair(m_reference, m_revision));
    column->addLayout(progress_report_options_sheet::pair(m_preparedBy, m_client));

    column->addWidget(roleLabel(QStringLiteral("Report period"), QStringLiteral("caption")));
    m_from = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_from->setObjectName(QStringLiteral("reportFrom"));
    m_to = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_to->setObjectName(QStringLiteral("reportTo"));
    column->addLayout(progress_report_options_sheet::pair(m_from, m_to));
    m_weatherSlot = new QVBoxLayout;
    column->addLayout(m_weatherSlot);

    column->addWidget(roleLabel(QStringLiteral("Additional project records"), QStringLiteral("caption")));
    m_healthSafety = progress_report_options_sheet::areaField(
        selector, QStringLiteral("healthSafetyScore"),
        progress_report_options_sheet::placeholder("Health and Safety",
                                                   "Example: 16/06/2026 - 95% - no incidents. Add one line per visit",
                                                   "Saved for future weekly reports."),
        1, 3);
    m_visitDates = progress_report_options_sheet::lineField(
        selector, QStringLiteral("siteVisitDates"),
        progress_report_options_sheet::placeholder("Visit dates on site", "Example: 10/06/2026, 14/06/2026",
                                                   "Auto-filled from site visits where available."));
    column->addLayout(progress_report_options_sheet::pair(m_healthSafety, m_visitDates));
    m_notes = progress_report_options_sheet::areaField(
        selector, QStringLiteral("additionalProjectNotes"),
        QStringLiteral("Other project records / client notes - Add client-facing notes, instructions, "
                       "attendances or records for this period."),
        2, 4);
    column->addWidget(m_notes);

    column->addWidget(roleLabel(QStringLiteral("Project Records pulled into this report"), QStringLiteral("caption")));
    m_riskSlot = new QVBoxLayout;
    column->addLayout(m_riskSlot);

    const auto chipRow = [this](const auto &chips) {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(row, space::related);
        for (const ProgressReportChip &chip : chips) {
            // The label is the button's text and also the key by which toggle() and redraw() find
            // the flag. Rewording a chip therefore needs the same change in
            // progressReportChipFlag().
            const QString label = QString::fromUtf8(chip.label);
            PellorinButton *button = outlinedButton(label);
            button->setObjectName(QStringLiteral("reportChip"));
            connect(button, &QPushButton::clicked, this, [this, label] { toggle(label); });
            // Chips from both rows end up in the same list, so redraw() and chip() treat contents
            // and supplied reports alike.
            m_chips.append({label, button});
            flow->addWidget(button);
        }
        return row;
    };
    column->addWidget(roleLabel(QStringLiteral("Report contents"), QStringLiteral("caption")));
    column->addWidget(chipRow(progressReportContentChips));
    column->addWidget(
        roleLabel(QStringLiteral("Separate reports supplied with this progress report"), QStringLiteral("caption")));
    column->addWidget(chipRow(progressReportSuppliedChips));

    auto *summaryHead = new QHBoxLayout;
    summaryHead->addWidget(roleLabel(QStringLiteral("AI draft summary"), QStringLiteral("caption")), 1);
    m_refreshDraft = textButton(QStringLiteral("Refresh draft"), QStringLiteral("refresh"));
    m_refreshDraft->setObjectName(QStringLiteral("refreshDraft"));
    summaryHead->addWidget(m_refreshDraft);
    column->addLayout(summaryHead);
    m_summary = progress_report_options_sheet::areaField(
        selector, QStringLiteral("summary"),
        QStringLiteral("Client progress summary - Summarise progress, current position, risks, "
                       "weather, actions and next steps for the client."),
        7, 11);
    column->addWidget(m_summary);

    m_preview = primaryButton(QStringLiteral("Preview PDF"), QStringLiteral("picture_as_pdf"));
    m_preview->setObjectName(QStringLiteral("previewProgressPdf"));
    m_download = outlinedButton(QStringLiteral("Download PDF"), QStringLiteral("download"));
    m_download->setObjectName(QStringLiteral("downloadProgressPdf"));
    column->addLayout(progress_report_options_sheet::pair(m_preview, m_download));

    // Opening defaults.
    setReferenceForDate(end);
    m_revision->setText(defaultProgressIssueStatus(m_inputs.revisionReference));
    m_preparedBy->setText(defaultProgressPreparedBy(m_inputs.project, m_inputs.titleDefaults));
    m_healthSafety->setPlainText(defaultHealthSafety());
    // The default visit dates depend on the period, which was set at the top of the constructor.
    m_visitDates->setText(defaultProgressVisitDates(m_inputs.siteVisits, m_flags.period));
    redraw();
    // The summary comes last because draftSummary() builds a pack from the fields, so they must
    // hold their defaults by now.
    m_summary->setPlainText(draftSummary());

    // Any change of the reference the sheet did not make itself (a focus selects all) fixes it.
    const auto edited = [this] {
        // setReferenceForDate() raises these same signals through setText(). The flag marks that
        // call as the sheet's own, so the reference can go on following the end date.
        if (!m_settingReference) {
            m_referenceEdited = true;
        }
    };
    // These connections are made after the opening reference is in place. The selection and cursor
    // signals count too, so even clicking into the field stops later automatic changes.
    connect(m_reference, &QLineEdit::textChanged, this, edited);
    connect(m_reference, &QLineEdit::selectionChanged, this, edited);
    connect(m_reference, &QLineEdit::cursorPositionChanged, this, edited);

    const auto start = [this](QCoro::Task<> task) {
        // The task is tied to the application, not to this sheet, so a download already under way
        // is not cut off when the sheet closes.
        async::detach(std::move(task), QCoreApplication::instance(), lcReports);
    };
    connect(m_from, &QPushButton::clicked, this, [this, start] { start(pickDate(true)); });
    connect(m_to, &QPushButton::clicked, this, [this, start] { start(pickDate(false)); });
    connect(m_refreshDraft, &QPushButton::clicked, this, &ProgressReportOptionsSheetDialog::refreshDraft);
    connect(m_preview, &QPushButton::clicked, this, [this, start] { start(preview()); });
    connect(m_download, &QPushButton::clicked, this, [this, start] { start(download()); });
}

ProgressReportChoices ProgressReportOptionsSheetDialog::choices() const {
    // m_flags is current only for the period and the chip flags. The texts are read from the
    // widgets on each call, so no handler has to copy them over as the user types.
    ProgressReportChoices choices = m_flags;
    choices.reportReference = m_reference->text();
    choices.issueStatus = m_revision->text();
    choices.preparedBy = m_preparedBy->text();
    choices.clientName = m_client->text();
    choices.healthSafetyScore = m_healthSafety->toPlainText();
    choices.siteVisitDates = m_visitDates->text();
    choices.additionalProjectNotes = m_notes->toPlainText();
    return choices;
}

PellorinButton *ProgressReportOptionsSheetDialog::chip(const QString &label) const {
    for (const auto &[name, button] : m_chips) {
        if (name == label) {
            return button;
        }
    }
    // An unknown label gives null, so callers must test the result.
    return nullptr;
}

ProgressReportPack ProgressReportOptionsSheetDialog::packWith(const QString &summary) const {
    // The pack is built afresh from the current fields on each call and takes a new time from
    // now(), so two packs can differ even if nothing was edited.
    return buildProgressReportPack(m_inputs, choices(), summary, m_services.now(), m_photos.get());
}

QString ProgressReportOptionsSheetDialog::draftSummary() const {
    // The summary is passed empty, so the new draft is written from the records and choices and
    // not from the text it is about to replace.
    return progressReportDraftSummary(packWith(QString()));
}

QString ProgressReportOptionsSheetDialog::defaultHealthSafety() const {
    return defaultHealthSafetyText(m_inputs.records, m_flags.period);
}

void ProgressReportOptionsSheetDialog::setReferenceForDate(const QDate &end) {
    // setText() emits its signals before it returns, so the flag has to be up around the call and
    // down again right after. Otherwise this change would count as the user's edit.
    m_settingReference = true;
    m_reference->setText(defaultProgressReportReference(end));
    m_settingReference = false;
}

// Carries a new period through to everything derived from it. The caller must already have changed
// m_flags.period and must pass the health and safety default of the old period. Visit dates and
// summary are overwritten without a check, including anything typed there.
void ProgressReportOptionsSheetDialog::periodChanged(const QString &rememberedHealthSafety) {
    m_visitDates->setText(defaultProgressVisitDates(m_inputs.siteVisits, m_flags.period));
    const QString typed = m_healthSafety->toPlainText().trimmed();
    // Text that is empty or still equals the old period's default was not the user's own, so it
    // gives way to the new default. Anything else is kept. Both sides are trimmed, so a stray
    // blank line does not count as an edit.
    if (typed.isEmpty() || typed == rememberedHealthSafety.trimmed()) {
        m_healthSafety->setPlainText(defaultHealthSafety());
    }
    redraw();
    m_summary->setPlainText(draftSummary());
}

void ProgressReportOptionsSheetDialog::redraw() {
    // The pack is rebuilt first because the strip and the context panel below read from it.
    m_pack = packWith(m_summary->toPlainText());
    const ProgressReportPeriod &period = m_flags.period;
    m_from->setText(QStringLiteral("From ") + formatDatePattern(period.start, u"dd/MM/yy"));
    m_to->setText(QStringLiteral("To ") + formatDatePattern(period.end, u"dd/MM/yy"));
    for (const auto &[label, button] : m_chips) {
        // Every chip label must map to a flag, because the member pointer is used here directly; a
        // null one would be undefined behaviour.
        const bool on = m_flags.*progressReportChipFlag(label);
        button->setSymbol(on ? QStringLiteral("check") : QStringLiteral("add"));
        button->setProperty("chipOn", on);
        button->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    }
    const auto replace = [](QVBoxLayout *slot, QWidget *&shown, QWidget *fresh) {
        if (shown) {
            slot->removeWidget(shown);
            // redraw() often runs from a click, so the old panel is deleted only when control
            // returns to the event loop, not in the middle of handling an event.
            shown->deleteLater();
        }
        // `shown` refers to the member itself, so the member points to the new panel and the next
        // redraw removes the right one.
        shown = fresh;
        slot->addWidget(fresh);
    };
    // New panels are added at the end of the slot, so the order of these two calls matters. From
    // strip, context the first leaves context, strip, and the second restores strip, context.
    // Redrawing the strip alone would put it below the context.
    replace(m_panels, m_strip, progressSummaryStrip(m_pack));
    replace(m_panels, m_context,
            progressProjectContextPanel(m_inputs.project, m_pack.projectStartDate, m_pack.projectWeekLabel(),
                                        m_inputs.titleDefaults.projectManagerTitle,
                                        m_inputs.titleDefaults.siteManagerTitle));
    replace(
        m_weatherSlot, m_weatherNote,
        progressWeatherSourceNote(progress_report_sheet_rules::weatherEntriesThisPeriod(m_inputs.weatherDays, period),
                                  period.dayCount()));
    replace(m_riskSlot, m_risks, progressRiskPanel(progressReportRiskLists(m_inputs.records, period)));
}

void ProgressReportOptionsSheetDialog::toggle(const QString &label) {
    bool ProgressReportChoices::*flag = progressReportChipFlag(label);
    if (!flag) {
        return;
    }
    // Only the flag and the panels change. The summary is left alone, so edits to it survive until
    // the draft is refreshed or the period changes.
    m_flags.*flag = !(m_flags.*flag);
    redraw();
}

// This replaces the whole summary, including what the user wrote, with a draft made from the
// current choices.
void ProgressReportOptionsSheetDialog::refreshDraft() { m_summary->setPlainText(draftSummary()); }

QCoro::Task<> ProgressReportOptionsSheetDialog::loadSavedDraft() {
    const QPointer<ProgressReportOptionsSheetDialog> self(this);
    const QString projectId = m_inputs.project.id;
    // The function object is copied into the frame, so it remains valid if the sheet is destroyed
    // while the draft is loading.
    auto load = m_services.loadDraft;
    std::optional<QString> text;
    try {
        text = co_await load(projectId);
    } catch (const std::exception &error) {
        // An unreadable draft is not shown to the user: the text stays unset and the sheet carries
        // on with its defaults.
        qCWarning(lcReports) << "The progress report draft could not be read:" << error.what();
    }
    // The sheet may have been closed during the wait. No member may be touched before this check.
    if (!self) {
        co_return;
    }
    if (const std::optional<progress_report_sheet_rules::SavedDraft> draft =
            progress_report_sheet_rules::readSavedDraft(text)) {
        m_lastReportEndDate = draft->lastReportEndDate;
        // The new report starts the day after the last one and covers seven days: a last end date
        // of 15 June gives 16 to 22 June. An end date given by the caller takes precedence and
        // leaves the period as it was opened.
        if (draft->lastReportEndDate && !m_initialReportEndDate) {
            const QDate start = draft->lastReportEndDate->addDays(1);
            m_flags.period = ProgressReportPeriod{start, start.addDays(6)};
            if (!m_referenceEdited) {
                setReferenceForDate(m_flags.period.end);
            }
        }
        // What a missing value means differs by field. The status keeps its present text, prepared
        // by and health and safety return to their defaults, and client and notes are cleared.
        m_revision->setText(draft->issueStatus.value_or(m_revision->text()));
        m_preparedBy->setText(
            draft->preparedBy.value_or(defaultProgressPreparedBy(m_inputs.project, m_inputs.titleDefaults)));
        m_client->setText(draft->clientName.value_or(QString()));
        // The default depends on the period, so this has to come after the period was moved above.
        m_healthSafety->setPlainText(draft->healthSafetyScore.value_or(defaultHealthSafety()));
        m_notes->setPlainText(draft->additionalProjectNotes.value_or(QString()));
        progress_report_sheet_rules::applySavedFlags(*draft, m_flags);
        m_visitDates->setText(defaultProgressVisitDates(m_inputs.siteVisits, m_flags.period));
        redraw();
        // The summary is drafted again last, once the restored texts, flags and period are all in
        // place.
        m_summary->setPlainText(draftSummary());
    }
    // The suggestion is asked for even without a saved draft. It has to wait until here, since the
    // question contains the status, reference and period that the draft may have changed.
    co_await self->loadSuggestedRevision();
}

QCoro::Task<> ProgressReportOptionsSheetDialog::loadSuggestedRevision() {
    const QPointer<ProgressReportOptionsSheetDialog> self(this);
    // The text is remembered so that the answer can be matched to the question it belongs to once
    // the wait is over.
    const QString wanted = m_revision->text();
    PdfRevisionQuestion question;
    question.periodEnd = m_flags.period.end;
    question.periodStart = m_flags.period.start;
    question.preferredRevision = wanted;
    question.projectId = m_inputs.project.id;
    question.reference = m_reference->text();
    question.reportType = progress_report_options_sheet::reportType;
    // A local shared pointer keeps the log alive through the wait, whatever happens to the sheet.
    const std::shared_ptr<ReportExportLog> log = m_services.log;
    QString answer;
    try {
        answer = co_await log->suggestNextRevision(std::move(question));
    } catch (const std::exception &error) {
        qCWarning(lcReports) << "No revision could be suggested:" << error.what();
        // Without an answer the status stays as it is. A download asks the log again, so a
        // revision already issued is still caught there.
        co_return;
    }
    // The answer is used only if the field still holds the text that was asked about; if the user
    // typed something else meanwhile, their text wins. `self` has to be tested first, as the rest
    // reads through it.
    if (self && self->m_revision->text() == wanted && answer != wanted) {
        self->m_revision->setText(answer);
        self->redraw();
    }
}

QCoro::Task<> ProgressReportOptionsSheetDialog::pickDate(bool from) {
    const QPointer<ProgressReportOptionsSheetDialog> self(this);
    // This must be read before the period changes: periodChanged() compares the field with it to
    // tell an untouched default from the user's own text.
    const QString remembered = defaultHealthSafety();
    const QDate initial = from ? m_flags.period.start : m_flags.period.end;
    auto pick = m_services.pickDate;
    const std::optional<QDate> picked = co_await pick(this, initial, QDate(2020, 1, 1), QDate(2035, 1, 1));
    // A closed sheet, a cancelled picker and an invalid date all end here with the period
    // unchanged.
    if (!self || !picked || !picked->isValid()) {
        co_return;
    }
    ProgressReportPeriod &period = self->m_flags.period;
    if (from) {
        period.start = *picked;
        // Moving the start past the end pulls the end along. With 8 to 14 June, picking 20 June as
        // the start gives 20 to 20 June, so the period never runs backwards.
        period.end = std::max(period.end, period.start);
    } else {
        period.end = *picked;
        // The same holds the other way round: with 8 to 14 June, picking 5 June as the end gives 5
        // to 5 June.
        period.start = std::min(period.start, period.end);
        // The reference is derived from the end date and follows it only until the user has
        // touched the field.
        if (!self->m_referenceEdited) {
            self->setReferenceForDate(period.end);
        }
    }
    self->periodChanged(remembered);
}

void ProgressReportOptionsSheetDialog::setBusy(bool busy) {
    m_busy = busy;
    // Both buttons go off together, since a preview and a download share the one busy state.
    m_preview->setEnabled(!busy);
    m_download->setEnabled(!busy);
    m_preview->setText(busy ? QStringLiteral("Building report...") : QStringLiteral("Preview PDF"));
}

QCoro::Task<> ProgressReportOptionsSheetDialog::preview() { return issue(true); }

QCoro::Task<> ProgressReportOptionsSheetDialog::download() { return issue(false); }

QCoro::Task<> ProgressReportOptionsSheetDialog::issue(bool preview) {
    // The flag is set before the first wait, so a second request that arrives while one is running
    // finds it raised and stops here.
    if (m_busy) {
        co_return;
    }
    if (m_flags.period.end < m_flags.period.start) {
        showTransientMessage(this, QStringLiteral("Report end date must be after start date"));
        co_return;
    }
    const QPointer<ProgressReportOptionsSheetDialog> self(this);
    setBusy(true);
    progress_report_options_sheet::issueWork work;
    work.services = m_services;
    work.preview = preview;
    std::exception_ptr failure;
    // Everything the issue needs from the widgets is read in this block, before any wait. Errors
    // are held back instead of thrown, so the code below still clears the busy state.
    try {
        work.pack = packWith(m_summary->toPlainText());
        const ProgressReportChoices chosen = choices();
        const QString preparedBy = defaultProgressPreparedBy(m_inputs.project, m_inputs.titleDefaults);
        const QDateTime now = m_services.now();
        // A preview keeps the old end date and a download moves it on. If the last report ended on
        // 15 June and this one covers 16 to 22 June, then after a preview the sheet offers 16 to
        // 22 June again, and after a download 23 to 29 June.
        work.draftAfterPreview = QString::fromUtf8(
            QJsonDocument(progress_report_sheet_rules::draftDocument(chosen, preparedBy, m_lastReportEndDate, now))
                .toJson());
        work.draftAfterDownload = QString::fromUtf8(
            QJsonDocument(progress_report_sheet_rules::draftDocument(chosen, preparedBy, chosen.period.end, now))
                .toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    progress_report_options_sheet::issueOutcome outcome;
    if (!failure) {
        // The date is copied out first because `work` is moved into runIssue() on the next line.
        const QDate reportEnd = work.pack.reportEndDate;
        outcome = co_await progress_report_options_sheet::runIssue(std::move(work));
        failure = outcome.failure;
        if (self && outcome.downloaded) {
            // The sheet can stay open after a download, so its own copy of the date moves on too.
            // A preview made afterwards then saves this end date and not the earlier one.
            self->m_lastReportEndDate = reportEnd;
        }
    }
    if (!self) {
        co_return;
    }
    // Success, failure and a called-off save all pass through here, so the buttons come back in
    // each case as long as the sheet exists.
    self->setBusy(false);
    if (failure) {
        showTransientMessage(self, QStringLiteral("Progress report PDF could not open. ") + failureMessage(failure));
    }
}

QCoro::Task<> showProgressReportOptionsSheet(QWidget *context, ProgressReportInputs inputs,
                                             std::optional<QDate> initialReportEndDate,
                                             std::optional<ProgressReportSheetServices> services) {
    QPointer<ProgressReportOptionsSheetDialog> sheet = new ProgressReportOptionsSheetDialog(
        context, std::move(inputs), initialReportEndDate, services.value_or(ProgressReportSheetServices()));
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself on closing, so nothing here deletes it and nothing reads from it
    // after the wait.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult closed(sheet);
    sheet->open();
    // Loading starts once the sheet is open, so the user sees the defaults at once and the draft
    // fills in afterwards. It runs detached, so closing the sheet does not have to wait for it.
    async::detach(sheet->loadSavedDraft(), QCoreApplication::instance(), lcReports);
    co_await closed;
}

} // namespace pellorin::reports
