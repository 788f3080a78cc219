/*
 * Lets a user pick the reports of one site visit, preview the progress report and hand the
 * selection over as a ZIP or a public link. A visit card's button leads to the builder coroutine,
 * which loads the options, opens the sheet, waits for it to close and, if a link was made, shows
 * the link dialog. The sheet and the builder share one optional preview through a shared pointer,
 * so a change of selection clears it for both. The coroutines can outlive the widgets they serve,
 * so guarded pointers are tested after a wait, before a widget is touched again.
 */
#include "features/site/presentation/site_report_pack.h"

#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/progress_report_questionnaire.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_client_submissions.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_retained_records.h"
#include "features/site/presentation/site_sheet.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_values.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// Used by shareZip, whose on-screen message is a fixed text; the actual error goes to this
// category.
Q_LOGGING_CATEGORY(lcReportPackSheet, "pellorin.site.reportpack.sheet")

const QColor packAccent = siteColour(siteRole::pending);
const QColor packMuted = QColor::fromRgba(siteRole::mutedText);

// The locale is fixed, so the month name stays English whatever the device's language: 2025-03-05
// becomes "5 March 2025".
QString packLongDate(const Instant &at) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at.calendarDate(), QStringLiteral("d MMMM yyyy"));
}

// Used both when a row is built and on each refresh, so the two agree on how a ticked row looks.
// The radius is set outside the branch, so ticking changes the colours but not the shape.
site::PanelDecoration checkboxDecoration(bool checked) {
    site::PanelDecoration decoration = site::mobilePanelDecoration();
    if (checked) {
        decoration.fill = site::withOpacity(packAccent, 0.10);
        decoration.border = site::withOpacity(packAccent, 0.55);
    }
    decoration.radius = 14;
    return decoration;
}

// Holds the context as a guarded pointer and ends quietly if that widget is already gone, so the
// builder is started with a live one.
QCoro::Task<> openPackFromPort(std::shared_ptr<ReportPackServices> services, QPointer<QWidget> context,
                               ReportPackSubject subject, std::function<void()> ready) {
    if (!context) {
        co_return;
    }
    co_await showMobileClientReportPackBuilder(context, services, std::move(subject), std::move(ready));
}

} // namespace

// The arguments are taken by value because the coroutine frame must own them across the wait;
// references could dangle once the caller returns. A missing context or container throws, and the
// error reaches whoever awaits the task.
QCoro::Task<> openSiteReportPack(QWidget *context, QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos,
                                 Project project, ProjectActionItem visit, std::function<void()> onReady) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        throw AppError(QStringLiteral("The report pack could not be opened. Please try again."));
    }
    const auto notes = containerSiteNotesPort(*container);
    const auto services = containerReportPackServices(*container, notes);
    // previewProgressReport calls this hook between its two builds. It is set here, before the
    // services reach the sheet, which calls it without testing that it is there.
    services->questionnaire = [](QWidget *at, reports::ProgressReportPack pack) {
        return showMobileProgressReportQuestionnaire(at, std::move(pack));
    };
    ReportPackSubject subject{std::move(records), std::move(photos), std::move(project), std::move(visit)};
    co_await openPackFromPort(services, QPointer<QWidget>(context), std::move(subject), std::move(onReady));
}

// The live RFI link through the services of the provider container above
// `context`.
QCoro::Task<> shareRfiLinkOfContainer(QWidget *context, QList<ProjectActionItem> records, Project project) {
    // Without a context or a container this ends silently, whereas openSiteReportPack throws in
    // the same case.
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        co_return;
    }
    const auto services = containerClientSubmissionServices(*container);
    co_await shareMobileRfiClientLink(services, context, std::move(records), std::move(project));
}

// ---- checkbox
// ------------------------------------------------------------------------------------

MobileReportPackCheckbox::MobileReportPackCheckbox(QString title, QString subtitle, bool checked, bool enabled,
                                                   std::function<void(bool)> onChanged, QWidget *parent)
    : PanelFrame(checkboxDecoration(checked), parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::row);
    row->setSpacing(space::related);
    m_box = new QCheckBox;
    m_box->setChecked(checked);
    // A row without a callback is disabled even when `enabled` is true, since a tick there would
    // have no one to tell.
    m_box->setEnabled(enabled && onChanged != nullptr);
    m_box->setAccessibleName(title);
    row->addWidget(m_box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(sizedLabel(title, 15, QFont::Bold, enabled ? QStringLiteral("primary") : QStringLiteral("muted")));
    texts->addWidget(sizedLabel(subtitle, 12, QFont::Normal, QStringLiteral("muted")));
    row->addLayout(texts, 1);
    if (onChanged) {
        // Connected after the initial setChecked, so building a row that starts ticked does not
        // report a change.
        connect(m_box, &QCheckBox::toggled, this, [onChanged](bool on) { onChanged(on); });
    }
}

// ---- sheet
// ---------------------------------------------------------------------------------------

MobileReportPackSheet::MobileReportPackSheet(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                                             QList<ReportPackOption> options, QStringList selection,
                                             bool linksAvailable,
                                             std::shared_ptr<std::optional<reports::ProgressReportPack>> previewed,
                                             QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_subject(std::move(subject)), m_options(std::move(options)),
      m_selection(std::move(selection)), m_previewed(std::move(previewed)) {
    setObjectName(QStringLiteral("reportPackSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    layout->addWidget(
        sizedLabel(packLongDate(m_subject.visit.raisedAt) + QStringLiteral("\nChoose the reports to share."), 14,
                   QFont::Normal, QStringLiteral("muted")));
    // The callbacks below capture this guarded pointer instead of `this`, so a late call after the
    // sheet is destroyed does nothing.
    QPointer<MobileReportPackSheet> self(this);
    for (const ReportPackOption &option : m_options) {
        const QString key = option.info.key;
        // An option that cannot be chosen gets an empty callback, so its box can still show a tick
        // but does not change the selection.
        auto *row = new MobileReportPackCheckbox(option.info.title, option.info.subtitle, m_selection.contains(key),
                                                 option.info.enabled,
                                                 option.info.enabled ? std::function<void(bool)>([self, key](bool on) {
                                                     if (self) {
                                                         self->setSelected(key, on);
                                                     }
                                                 })
                                                                     : std::function<void(bool)>());
        row->setObjectName(QStringLiteral("reportPackOption-") + key);
        // Rows are appended in the order of m_options, and refresh pairs the two lists by index.
        // Adding, removing or sorting in one of them alone would put ticks on the wrong rows.
        m_rows.append(row);
        layout->addWidget(row);
    }
    m_preview = siteActionButton(
        QStringLiteral("Preview Progress Report"), QStringLiteral("picture_as_pdf"),
        [self] {
            if (self) {
                // A click handler cannot await, so the coroutine is detached. The same pattern
                // serves the ZIP and link buttons.
                async::detach(self->previewProgressReport(), QCoreApplication::instance(), lcSite);
            }
        },
        true, packAccent, true);
    m_preview->setObjectName(QStringLiteral("reportPackPreview"));
    layout->addWidget(m_preview);
    m_previewNote =
        tintedLabel(QStringLiteral("Preview the Progress Report to enable sharing."), 13, QFont::Normal, packAccent);
    m_previewNote->setObjectName(QStringLiteral("reportPackPreviewNote"));
    layout->addWidget(m_previewNote);
    m_zip = siteActionButton(
        QStringLiteral("Share report pack as ZIP"), QStringLiteral("archive"),
        [self] {
            if (self) {
                async::detach(self->shareZip(), QCoreApplication::instance(), lcSite);
            }
        },
        false, packAccent);
    m_zip->setObjectName(QStringLiteral("reportPackZip"));
    layout->addWidget(m_zip);
    m_errorLabel = tintedLabel(QString(), 13, QFont::Normal, packAccent);
    m_errorLabel->setObjectName(QStringLiteral("reportPackError"));
    layout->addWidget(m_errorLabel);
    // Without link support the button is not created and m_link stays null, so refresh tests it
    // and users of linkButton() must do the same.
    if (linksAvailable) {
        m_link = siteActionButton(
            QStringLiteral("Create public client link"), QStringLiteral("link"),
            [self] {
                if (self) {
                    async::detach(self->createLink(), QCoreApplication::instance(), lcSite);
                }
            },
            false, packAccent, true);
        m_link->setObjectName(QStringLiteral("reportPackLink"));
        layout->addWidget(m_link);
    }
    // The widgets above are created with provisional states; this first pass sets visibility,
    // enabling and texts from the actual selection.
    refresh();
}

void MobileReportPackSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The sheet settles on its wide or narrow form after it is shown; its buttons
    // follow that form.
    for (PellorinButton *button : findChildren<PellorinButton *>()) {
        remeasureSiteAction(button);
    }
}

// Looks the row up by the object name given in the constructor, so the two prefixes must stay the
// same. An unknown key gives null.
QCheckBox *MobileReportPackSheet::optionBox(const QString &key) const {
    auto *row = findChild<MobileReportPackCheckbox *>(QStringLiteral("reportPackOption-") + key);
    return row ? row->box() : nullptr;
}

// Removing the key before appending it keeps it in the list at most once, and a newly ticked key
// goes to the end: with {a, b}, unticking a leaves {b}, and ticking it again gives {b, a}. The
// reset empties the optional behind the shared pointer, so the getter made in
// showMobileClientReportPackBuilder sees the change too.
void MobileReportPackSheet::setSelected(const QString &key, bool selected) {
    m_selection.removeAll(key);
    if (selected) {
        m_selection.append(key);
    }
    // A preview holds only for the selection it was made for.
    m_previewed->reset();
    refresh();
}

// The flag does two jobs: the three actions return at once while it is set, and refresh disables
// the controls. It must be cleared on every path where the sheet survives, or the sheet stays
// locked.
void MobileReportPackSheet::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// Derives the whole visible state from the selection, busy flag, preview and error text. Code that
// changes one of these has to end in a call here, directly or through setBusy, or the screen goes
// stale.
void MobileReportPackSheet::refresh() {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const ReportPackOption &option = m_options[i];
        const bool checked = m_selection.contains(option.info.key);
        m_rows[i]->setDecoration(checkboxDecoration(checked));
        QCheckBox *box = m_rows[i]->box();
        // If setChecked changed the box with signals on, toggled would run setSelected, which
        // drops the preview and calls refresh again from inside this loop.
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
        box->setEnabled(option.info.enabled && !m_busy);
    }
    // The preview controls matter only while the progress report is selected. The note also
    // disappears once a preview exists, while the button stays so that the report can be previewed
    // again.
    const bool progress = m_selection.contains(QString::fromUtf8(site::progressOptionKey));
    m_preview->setVisible(progress);
    m_preview->setEnabled(!m_busy);
    m_preview->setText(m_previewed->has_value() ? QStringLiteral("Progress Report previewed")
                                                : QStringLiteral("Preview Progress Report"));
    m_previewNote->setVisible(progress && !m_previewed->has_value());
    // One rule decides for both ways of sharing, so the ZIP and link buttons are enabled and
    // disabled together.
    const bool sharing = site::reportPackSharingEnabled(m_busy, m_selection, m_previewed->has_value());
    m_zip->setEnabled(sharing);
    // The busy flag is shared, so this text also appears while a preview or a link is being
    // prepared.
    m_zip->setText(m_busy ? QStringLiteral("Preparing reports…") : QStringLiteral("Share report pack as ZIP"));
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    if (m_link) {
        m_link->setEnabled(sharing);
    }
}

// Builds the pack, lets the user answer the questionnaire about it, builds again for the answered
// dates, lays the answers over the result and shows it. The pack counts as previewed only if all
// of these steps succeed.
QCoro::Task<> MobileReportPackSheet::previewProgressReport() {
    if (m_busy) {
        co_return;
    }
    QPointer<MobileReportPackSheet> self(this);
    // Copied into the coroutine frame because the sheet, and its members with it, may be destroyed
    // during a wait. The copies also make both builds work from the same subject and selection.
    const std::shared_ptr<ReportPackServices> services = m_services;
    const ReportPackSubject subject = m_subject;
    const QStringList selection = m_selection;
    // Set before the first wait, so a second click meanwhile stops at the guard above.
    setBusy(true);
    QString failure;
    std::optional<reports::ProgressReportPack> result;
    try {
        auto building = buildFullProgressReportPack(services, subject, selection);
        const reports::ProgressReportPack first = co_await std::move(building);
        // The questionnaire needs a live widget to open on; if the sheet has gone, the rest is
        // skipped and the check after the try block ends the coroutine.
        if (self) {
            auto asking = services->questionnaire(self, first);
            const std::optional<reports::ProgressReportPack> answer = co_await std::move(asking);
            // No answer means the questionnaire was left without a result. Neither `failure` nor
            // `result` is then set, so a preview made earlier for this selection stays valid.
            if (answer) {
                // The first pack was built without dates from the user. The answered start and end
                // go into a new build rather than being written onto the first pack.
                auto rebuilding = buildFullProgressReportPack(services, subject, selection, answer->reportStartDate,
                                                              answer->reportEndDate);
                reports::ProgressReportPack pack = co_await std::move(rebuilding);
                // The notes, the safety score and the visit dates keep the rebuilt pack's value
                // when the answer has none. The other fields are taken from the answer as they
                // are, even when empty, so a cleared text stays cleared.
                pack.additionalProjectNotes =
                    answer->additionalProjectNotes ? answer->additionalProjectNotes : pack.additionalProjectNotes;
                pack.clientName = answer->clientName;
                pack.summary = answer->summary;
                pack.healthSafetyScore = answer->healthSafetyScore ? answer->healthSafetyScore : pack.healthSafetyScore;
                pack.includeProgramme = answer->includeProgramme;
                pack.includeProgrammeChanges = answer->includeProgrammeChanges;
                pack.includeWeather = answer->includeWeather;
                pack.includeVariations = answer->includeVariations;
                pack.includeRfis = answer->includeRfis;
                pack.includeActions = answer->includeActions;
                pack.includeSiteNotes = answer->includeSiteNotes;
                pack.includePhotos = answer->includePhotos;
                pack.preparedBy = answer->preparedBy;
                pack.reportDate = answer->reportDate;
                pack.reportReference = answer->reportReference;
                pack.revision = answer->revision;
                pack.siteVisitDates = answer->siteVisitDates ? answer->siteVisitDates : pack.siteVisitDates;
                pack.supportingReports = answer->supportingReports;
                // `result` is assigned after the preview has completed; if it throws, the pack is
                // not recorded and sharing is not unlocked by it.
                auto previewing = services->previewProgress(pack);
                co_await std::move(previewing);
                result = pack;
            }
        }
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // Up to here the code after a wait has worked with locals. This check must stay ahead of the
    // message, the stored preview and setBusy, since all three use the sheet.
    if (!self) {
        co_return;
    }
    // A failure leaves the previously stored preview as it was. Either way setBusy comes last, so
    // that its refresh shows the newly stored state.
    if (!failure.isEmpty()) {
        showTransientMessage(this, QStringLiteral("The Progress Report could not be previewed: ") + failure);
    } else if (result) {
        *m_previewed = result;
    }
    setBusy(false);
}

QCoro::Task<> MobileReportPackSheet::shareZip() {
    if (m_busy) {
        co_return;
    }
    QPointer<MobileReportPackSheet> self(this);
    const std::shared_ptr<ReportPackServices> services = m_services;
    // Cleared before setBusy, whose refresh then hides the message of an earlier attempt while the
    // new one runs.
    m_error.clear();
    setBusy(true);
    bool failed = false;
    try {
        auto sharing = shareReportPackZip(services, m_subject, m_options, m_selection, *m_previewed);
        co_await std::move(sharing);
    } catch (const std::exception &error) {
        // The handler may run after the sheet is gone, so it writes to the log and a local flag
        // and leaves the members alone.
        qCWarning(lcReportPackSheet) << "report pack not shared:" << error.what();
        failed = true;
    }
    if (!self) {
        co_return;
    }
    // The text must be set before setBusy(false), because that call's refresh puts it on the
    // label. On success m_error is still empty and the sheet returns to its ready state.
    if (failed) {
        m_error = QString::fromUtf8(site::zipShareFailedMessage);
    }
    setBusy(false);
}

// Runs like shareZip, but a failure is shown as a passing message with its reason instead of in
// the error label.
QCoro::Task<> MobileReportPackSheet::createLink() {
    if (m_busy) {
        co_return;
    }
    QPointer<MobileReportPackSheet> self(this);
    const std::shared_ptr<ReportPackServices> services = m_services;
    setBusy(true);
    QString failure;
    ClientReportPackLinkResult result;
    try {
        auto creating = createClientReportPack(services, m_subject, m_options, m_selection, *m_previewed);
        result = co_await std::move(creating);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!self) {
        co_return;
    }
    // Unlocks the sheet before the outcome is handled: after a failure it stays open for another
    // try.
    setBusy(false);
    if (!failure.isEmpty()) {
        showTransientMessage(this, QString::fromUtf8(site::clientLinkFailedPrefix) + failure);
        co_return;
    }
    // Emitted last because the connected handler closes the sheet; nothing here touches a member
    // afterwards. A missing later failure becomes an empty string, which the builder reads as
    // "none".
    Q_EMIT linkCreated(result.link, result.laterFailure.value_or(QString()));
}

// ---- opening
// -------------------------------------------------------------------------------------

QCoro::Task<> showMobileClientReportPackBuilder(QWidget *context, std::shared_ptr<ReportPackServices> services,
                                                ReportPackSubject subject, std::function<void()> onReady) {
    // A refresh of the records may rebuild the screen that asked while the
    // options load or the sheet is open; the window it was in still holds the
    // sheet, so the tap and a link made are not lost.
    const QPointer<QWidget> asking(context);
    // Taken at the start, since the context can no longer be asked for its window once it has been
    // destroyed.
    const QPointer<QWidget> window(context ? context->window() : nullptr);
    // Evaluated anew at each use: the asking widget while it lives, then its window, and null when
    // both are gone.
    const auto host = [asking, window]() -> QWidget * { return asking ? asking.data() : window.data(); };
    // Created before the sheet because the options need a getter for it. The getter reads the
    // shared value when called, so a preview made later in the sheet is visible to options that
    // were built before it.
    auto previewed = std::make_shared<std::optional<reports::ProgressReportPack>>();
    const PreviewedPackGetter getter = [previewed] { return *previewed; };
    // Both calls are made before either is awaited, so the options do not wait for the
    // availability answer before they are asked for.
    auto probing = services->packsAvailable();
    auto listing = reportPackOptions(services, window.data(), subject, getter);
    const bool linksAvailable = co_await std::move(probing);
    const QList<ReportPackOption> options = co_await std::move(listing);
    // With neither widget left there is nothing to open the sheet on, so this ends without calling
    // onReady.
    if (!host()) {
        co_return;
    }
    QList<site::ReportPackOptionInfo> infos;
    for (const ReportPackOption &option : options) {
        infos.append(option.info);
    }
    const QStringList selection = site::defaultReportPackSelection(infos, subject.visit, !subject.photos.isEmpty());
    if (onReady) {
        onReady();
    }
    auto *form = new MobileReportPackSheet(services, subject, options, selection, linksAvailable, previewed);
    auto *sheet =
        new MobileBottomSheetShell(host(), QStringLiteral("folder"), packAccent, QStringLiteral("Report Pack"), form);
    sheet->setObjectName(QStringLiteral("reportPackBuilder"));
    // Carries the link past the closing of the sheet. The handler and this coroutine share it, so
    // the code after the wait need not read from the form or the shell, which may be gone by then.
    auto created = std::make_shared<std::optional<std::pair<QString, QString>>>();
    QObject::connect(form, &MobileReportPackSheet::linkCreated, sheet, [sheet, created](QString link, QString later) {
        *created = std::pair{link, later};
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    // Asked for again because the screen may have been rebuilt while the sheet was open. An empty
    // `created` means that the sheet was closed without a link.
    QWidget *const after = host();
    if (!*created || !after) {
        co_return;
    }
    const auto [link, laterFailure] = **created;
    // False when there is no clipboard hook or the hook reports failure; the dialog then leaves
    // out its "copied automatically" note.
    const bool copied = services->copyToClipboard && services->copyToClipboard(link);
    // A later failure does not undo the link, so it is reported and the dialog still opens.
    if (!laterFailure.isEmpty()) {
        showTransientMessage(after, QString::fromUtf8(site::clientLinkLogFailedPrefix) + laterFailure);
    }
    co_await showClientReportLinkDialog(after, services, subject, link, copied);
}

QCoro::Task<> showClientReportLinkDialog(QWidget *context, std::shared_ptr<ReportPackServices> services,
                                         ReportPackSubject subject, QString link, bool copied) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(sizedLabel(QStringLiteral("The selected PDFs are available from this public link."), 14,
                                 QFont::Normal, QStringLiteral("primary")));
    if (copied) {
        auto *note = sizedLabel(QStringLiteral("The link has been copied automatically."), 13, QFont::Normal,
                                QStringLiteral("muted"));
        note->setObjectName(QStringLiteral("clientReportLinkCopied"));
        column->addWidget(note);
    }
    auto *linkText = tintedLabel(link, 13, QFont::Bold, packAccent);
    linkText->setObjectName(QStringLiteral("clientReportLinkText"));
    // Lets the user select and copy the link by hand, which also works where no clipboard hook is
    // set.
    linkText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(linkText);
    // The share button hands this widget to the service, so the click is ignored once the content
    // has been destroyed.
    const QPointer<QWidget> at(content);
    auto *copy = siteActionButton(
        QStringLiteral("Copy"), QStringLiteral("content_copy"),
        [services, link] {
            if (services->copyToClipboard) {
                services->copyToClipboard(link);
            }
        },
        true, packAccent, true);
    copy->setObjectName(QStringLiteral("clientReportLinkCopy"));
    // For a project "Mill Lane" and a visit "Visit 3" the subject is "Mill Lane - Visit 3", and
    // the text is "Visit 3 - progress report pack" with the link on the next line.
    const QString subjectLine = subject.project.projectName + QStringLiteral(" - ") + subject.visit.title;
    const QString text = subject.visit.title + QStringLiteral(" - progress report pack\n") + link;
    auto *share = siteActionButton(
        QStringLiteral("Share / email"), QStringLiteral("share"),
        [services, at, subjectLine, text] {
            if (at) {
                async::detach(services->shareLink(at, subjectLine, text), QCoreApplication::instance(), lcSite);
            }
        },
        true, packAccent);
    share->setObjectName(QStringLiteral("clientReportLinkShare"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(copy);
    actions->addWidget(share);
    column->addLayout(actions);
    auto *dialog = new MobileBottomSheetShell(context, QStringLiteral("link"), packAccent,
                                              QStringLiteral("Client report link ready"), content);
    dialog->setObjectName(QStringLiteral("clientReportLinkDialog"));
    co_await openMobileSheet(dialog);
}

// ---- card
// ----------------------------------------------------------------------------------------

MobileVisitReportPackCard::MobileVisitReportPackCard(const ProjectActionItem &visit,
                                                     const QList<ProjectActionItem> &records,
                                                     const QList<ProjectActionItem> &reports, OpenPack open,
                                                     QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent) {
    setObjectName(QStringLiteral("siteReportCard-") + visit.id);
    // The same list supplies the photo count on the card and is handed to `open` by the button, so
    // the number shown is the number passed on.
    const QList<site::PhotoLogEntry> photos =
        site::photoEntriesForReport(visit, site::photoLogEntries(site::photoLogRecords(records)), reports);
    const int notes = int(site::siteReportItems(records, visit).size());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::tight);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(mobileSymbol(QStringLiteral("event"), siteColour(siteRole::reportsTile), 22), 0, Qt::AlignTop);
    auto *title = sizedLabel(site::visitCardTitle(visit.title), 17, QFont::Black, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("siteReportCardTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(sizedLabel(packLongDate(visit.raisedAt), 12, QFont::Normal, QStringLiteral("muted")));
    // The client and author lines are left out when site::text yields no value, so the card has no
    // label without a name.
    if (const std::optional<QString> client = site::text(visit.ownerCompany)) {
        column->addWidget(sizedLabel(QStringLiteral("Client: ") + *client, 12, QFont::Normal, QStringLiteral("muted")));
    }
    if (const std::optional<QString> author = site::text(visit.raisedBy)) {
        column->addWidget(
            sizedLabel(QStringLiteral("Prepared by: ") + *author, 12, QFont::Normal, QStringLiteral("muted")));
    }
    auto *pillBox = new QWidget;
    auto *pills = new FlowLayout(pillBox, 6);
    const auto pill = [](const QString &text) {
        return new Pill(text, siteColour(siteRole::onSurface, 0.06), siteColour(siteRole::onSurface, 0.12),
                        siteColour(siteRole::onSurface), 11, QFont::Bold);
    };
    // The singular is used for exactly one: 0 gives "0 notes", 1 gives "1 note" and 2 gives "2
    // notes".
    pills->addWidget(pill(QString::number(notes) + (notes == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"))));
    pills->addWidget(pill(QString::number(photos.size()) +
                          (photos.size() == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"))));
    column->addWidget(pillBox);
    // `open` and `photos` are captured by value because the button is pressed long after this
    // constructor's arguments and locals are gone. `ready` is passed through so that the opener
    // can tell the button when the sheet is about to appear.
    column->addWidget(new MobileReportPackButton(
        [open, photos](std::function<void()> ready) { return open(photos, std::move(ready)); }));
}

} // namespace pellorin::site
