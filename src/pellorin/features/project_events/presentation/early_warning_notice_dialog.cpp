/*
 * Shows a form for logging a potential event and turns what is entered into a project action item
 * that the caller's callback stores. Choices, toggles, the date and attachments are written into
 * m_form as they change, while typed text stays in the fields until form() merges both. save()
 * checks the merged form, then hands the record to a detached task that stores it, deletes the
 * files taken off it and reports back to the dialog if it still exists. Since the user can close
 * the dialog during a wait, each coroutine that touches it afterwards holds it through a QPointer
 * and checks that first. The two functions at the end create the dialog, wait for its result and
 * dispose of it.
 */
#include "features/project_events/presentation/early_warning_notice_dialog.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/session/backend_client_provider.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "features/project_events/presentation/delay_form_fields.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/field_reveal.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace notice_dialog {
namespace {

// Both prefixes end in a space because the failure's own message is appended directly after them.
constexpr auto uploadFailed = "The PDF could not be uploaded. ";
constexpr auto saveFailed = "The event record could not be saved. ";

// "Fri 5 Jun": the medium date with weekday and abbreviated month.
QString date(const QDateTime &time) { return formatDateTimePattern(time, u"EEE d MMM"); }

// Best effort once the record no longer names them: a file left behind is named by no record.
QCoro::Task<> deleteRemoved(EarlyWarningNoticeServices services, QStringList paths, QString projectId) {
    // With nothing removed, or no delete service supplied, there is nothing to do. The parameters
    // are taken by value because the coroutine may outlive the caller's own copies.
    if (paths.isEmpty() || !services.deleteFiles) {
        co_return;
    }
    // A failure is logged and swallowed: the record is already stored by now, so runSave must
    // still report success.
    try {
        co_await services.deleteFiles(paths, projectId);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Removing correspondence taken off a potential event failed:"
                                   << failureMessage(error);
    }
}

// The save, owned by no widget: it runs to the end when the dialog is closed meanwhile, and only
// then are the files taken off the record deleted.
QCoro::Task<> runSave(std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> callback,
                      ProjectActionItem record, EarlyWarningNoticeServices services, QStringList removed,
                      std::function<void(std::optional<QString>)> finished) {
    // Copied out first, because the record is moved into the callback below and its projectId
    // can't be relied on after that.
    const QString projectId = record.projectId;
    // The failure is kept in a variable because co_await is not allowed inside a catch handler,
    // and the steps after the save depend on the outcome.
    std::optional<QString> failure;
    try {
        co_await callback(std::move(record));
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // Deleting only after a successful save keeps the stored record from naming files that are
    // gone. When the save fails, the old record still stands and so do its files.
    if (!failure) {
        co_await deleteRemoved(services, removed, projectId);
    }
    // Called once on either outcome, with an empty failure meaning success. The callback itself
    // checks whether the dialog is still there.
    finished(failure);
}

} // namespace
} // namespace notice_dialog

// Reuses the file picking, upload and deletion of the formal submission services and adds a date
// picker. The dialog checks pickFiles, pickDate and deleteFiles before use, but calls now()
// unchecked from its constructor on, so a replacement set of services must supply it.
EarlyWarningNoticeServices EarlyWarningNoticeServices::standard(QWidget *context) {
    const EotApplicationServices files = EotApplicationServices::standard(context);
    EarlyWarningNoticeServices services;
    services.pickFiles = files.pickFiles;
    services.uploadPdf = files.uploadPdf;
    services.deleteFiles = files.deleteFiles;
    // Limits the event date to the range from 1 January 2020 to 1 January 2100.
    services.pickDate = [](QWidget *where, QDate initial) {
        return showPellorinDatePicker(where, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
    };
    return services;
}

// The order matters: the request's parts are moved into members first, m_form is opened from those
// members, and only then is the body built, because each field takes its first value from m_form.
EarlyWarningNoticeDialog::EarlyWarningNoticeDialog(QWidget *parent, EarlyWarningNoticeRequest request,
                                                   EarlyWarningNoticeServices services)
    : QDialog(parent), m_project(std::move(request.project)), m_records(std::move(request.records)),
      m_initial(std::move(request.initialItem)), m_saveCallback(std::move(request.save)),
      m_defaults(std::move(request.titleDefaults)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("earlyWarningNoticeDialog"));
    // Set before the header is built, which takes its heading text from windowTitle().
    setWindowTitle(QStringLiteral("Potential Event Record"));
    setModal(true);
    PellorinTheme::applyTo(this, PellorinTheme::light());
    const QDateTime now = m_services.now();
    // An edited record keeps its id. A new one gets its id now, not at the save, because uploads
    // use the same id as their folder before any record exists. The time is in milliseconds times
    // 1000, so 1700000000000 gives "new-1700000000000000".
    m_recordId = m_initial ? m_initial->id : QStringLiteral("new-") + QString::number(now.toMSecsSinceEpoch() * 1000);
    m_form = reports::early_warning_notice::openingForm(m_records, m_defaults.companyName, m_initial, m_project, now);

    const QWidget *window = parent ? parent->window() : nullptr;
    // Fits the dialog inside the parent's window with a margin on each side, or takes the largest
    // size when there is no parent. The lower bounds apply before the upper ones: room for 300 by
    // 400 is raised to 360 by 420, then capped by maxWidth and maxHeight.
    const QSize room = window ? window->size() - QSize(2 * margin, 2 * margin) : QSize(maxWidth, maxHeight);
    resize(std::min(maxWidth, std::max(room.width(), 360)), std::min(maxHeight, std::max(room.height(), 420)));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::none);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(margin, space::groups, space::groups,
                                  space::items); // the close button nearer the corner
    headerRow->setSpacing(space::items);
    headerRow->addWidget(new IconTile(QStringLiteral("notification_important"), QStringLiteral("accent")), 0,
                         Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(headingLabel(windowTitle()));
    titles->addWidget(roleLabel(QStringLiteral("Log a potential event and how the client was informed. Where "
                                               "required, separately prepared formal correspondence can be recorded "
                                               "in the Formal Submissions tab."),
                                QStringLiteral("muted")));
    headerRow->addLayout(titles, 1);
    QToolButton *close = delayLightSymbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("earlyWarningNoticeClose"));
    // The user's ways out ask before they drop what was entered; reject() from code does not.
    auto *guard = new TypedInputGuard(this);
    connect(close, &QToolButton::clicked, guard, &TypedInputGuard::closeByUser);
    m_close = close;
    headerRow->addWidget(close, 0, Qt::AlignTop);
    outer->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("earlyWarningNoticeBody"));
    // The body follows the width of the viewport, so paired fields can rearrange themselves. With
    // the horizontal bar switched off, anything wider than the viewport could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    scroll->setWidget(buildBody());
    outer->addWidget(scroll, 1);

    auto *footer = new QWidget;
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(margin, space::items, margin, margin);
    footerRow->setSpacing(space::items);
    m_cancel = outlinedButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("earlyWarningNoticeCancel"));
    connect(m_cancel, &QPushButton::clicked, guard, &TypedInputGuard::closeByUser);
    m_save = primaryButton(QStringLiteral("Save event record"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("earlyWarningNoticeSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcProjectEvents); });
    footerRow->addWidget(m_cancel, 1);
    footerRow->addWidget(m_save, 1);
    outer->addWidget(footer);
}

// Creates a text field and files it in m_texts under its object name. form(), briefChanged() and
// save() find fields by these exact names and mostly use the result unchecked, so renaming one
// here without changing the lookups would dereference a null pointer.
TextField *EarlyWarningNoticeDialog::addText(const QString &objectName, const QString &text, const QString &hint,
                                             int minLines, int maxLines) {
    auto *field = new TextField(hint, minLines, maxLines);
    field->setObjectName(objectName);
    field->setText(text);
    m_texts.insert(objectName, field);
    return field;
}

QWidget *EarlyWarningNoticeDialog::buildBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(margin, space::items, margin, margin);
    column->setSpacing(space::groups);
    QLabel *note = wrappedLabel(QStringLiteral(
        "This is an internal project record, not a contractual notice. Prepare and issue any required notice "
        "separately under the executed contract, then upload the issued PDF below as supporting correspondence."));
    note->setProperty("notice", QStringLiteral("info"));
    column->addWidget(new PortalPanel(note, insets::card, true));

    // Two halves and the gap between them add up to stackBelow: a limit of 700 with a gap of 12
    // would give 344 each. The integer division drops an odd pixel.
    const int half = (stackBelow - DelayResponsiveFields::gap) / 2;
    // Builds a choice bound to one member of m_form. The member pointer lets one handler serve
    // framework, status and purpose, and a pick is written to m_form at once, so form() need not
    // read these fields back. Each field is also kept in m_choices so that setSaving() can disable
    // it.
    const auto choice = [this](const QString &name, const QString &label, const QString &value,
                               const QStringList &options, QString reports::PotentialEventForm::*member) {
        auto *field = new DelayChoiceField(label, value, options,
                                           [this, member](QString chosen) { m_form.*member = std::move(chosen); });
        field->setObjectName(name);
        m_choices << field;
        return field;
    };
    column->addWidget(new DelayResponsiveFields(
        {choice(QStringLiteral("earlyWarningFramework"), QStringLiteral("Contract framework"), m_form.framework,
                reports::early_warning_notice::frameworkChoices(), &reports::PotentialEventForm::framework),
         choice(QStringLiteral("earlyWarningStatus"), QStringLiteral("Communication status"), m_form.status,
                reports::early_warning_notice::statusChoices(), &reports::PotentialEventForm::status)},
        half));
    column->addWidget(choice(QStringLiteral("earlyWarningPurpose"), QStringLiteral("Communication purpose"),
                             m_form.purpose, reports::early_warning_notice::purposeChoices(),
                             &reports::PotentialEventForm::purpose));

    m_date = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_date->setObjectName(QStringLiteral("earlyWarningDate"));
    // The date is entered through a button, not a text field, so the guard has to be told to treat
    // it as input.
    TypedInputGuard::markAsField(m_date);
    connect(m_date, &QPushButton::clicked, this, [this] { async::detach(pickNoticeDate(), this, lcProjectEvents); });
    // The button was made with an empty label; this gives it the opening date.
    refreshDate();
    column->addWidget(new DelayResponsiveFields(
        {delayFieldWithLabel(QStringLiteral("Reference"),
                             addText(QStringLiteral("reference"), m_form.reference, QString(), 1, 1)),
         m_date},
        half));
    column->addWidget(delayFieldWithLabel(
        QStringLiteral("Subject"),
        addText(QStringLiteral("subject"), m_form.subject, QStringLiteral("Potential Event - Project - Issue"), 1, 1)));
    column->addWidget(new DelayResponsiveFields(
        {delayFieldWithLabel(QStringLiteral("Client / contract contact informed"),
                             addText(QStringLiteral("issuedTo"), m_form.issuedTo,
                                     QStringLiteral("Client-side Contract Administrator, Employer Agent or named "
                                                    "recipient."),
                                     1, 1)),
         delayFieldWithLabel(QStringLiteral("Recorded by"),
                             addText(QStringLiteral("recordedBy"), m_form.recordedBy,
                                     QStringLiteral("Name of the person recording the event."), 1, 1))},
        half));
    column->addWidget(new DelayResponsiveFields(
        {delayFieldWithLabel(QStringLiteral("Company"),
                             addText(QStringLiteral("company"), m_form.company, QString(), 1, 1)),
         delayFieldWithLabel(QStringLiteral("Signatory role"), addText(QStringLiteral("position"), m_form.position,
                                                                       QStringLiteral("Quantity Surveyor"), 1, 1))},
        half));
    column->addWidget(
        delayFieldWithLabel(QStringLiteral("Contact details"),
                            addText(QStringLiteral("contactDetails"), m_form.contactDetails, QString(), 1, 1)));
    column->addWidget(delayFieldWithLabel(QStringLiteral("Brief description"),
                                          addText(QStringLiteral("brief"), m_form.brief,
                                                  QStringLiteral("Short issue summary for the notice log."), 1, 2)));
    column->addWidget(delayFieldWithLabel(
        QStringLiteral("Description of matter / risk"),
        addText(QStringLiteral("description"), m_form.description,
                QStringLiteral("Set out the issue clearly, including the information, decision, access, procurement "
                               "or site matter that may affect the works."),
                4, 7)));

    auto *toggles = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggles);
    toggleRow->setContentsMargins(insets::flush);
    toggleRow->setSpacing(space::items);
    // Binds one check box to one bool of m_form. The box is set before the signal is connected, so
    // filling in the opening value does not run the handler.
    const auto toggle = [this, toggleRow](const QString &label, bool reports::PotentialEventForm::*member) {
        auto *box = new QCheckBox(label);
        box->setChecked(m_form.*member);
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) { m_form.*member = on; });
        m_toggles << box;
        toggleRow->addWidget(box);
    };
    toggle(QStringLiteral("Prices"), &reports::PotentialEventForm::affectsPrices);
    toggle(QStringLiteral("Completion Date"), &reports::PotentialEventForm::affectsCompletionDate);
    toggle(QStringLiteral("Key Dates"), &reports::PotentialEventForm::affectsKeyDates);
    toggle(QStringLiteral("Quality / performance"), &reports::PotentialEventForm::affectsQuality);
    toggle(QStringLiteral("Sequencing / access / procurement"), &reports::PotentialEventForm::affectsSequencing);
    toggleRow->addStretch(1);
    column->addWidget(delayFieldWithLabel(QStringLiteral("This matter may affect"), toggles));

    column->addWidget(delayFieldWithLabel(
        QStringLiteral("Potential impact"),
        addText(QStringLiteral("impact"), m_form.impact,
                QStringLiteral("Explain the likely effect on procurement, sequencing, cost, programme, quality or "
                               "delivery if the matter is not resolved."),
                3, 6)));
    column->addWidget(delayFieldWithLabel(
        QStringLiteral("Proposed mitigation / action required"),
        addText(QStringLiteral("mitigation"), m_form.mitigation,
                QStringLiteral("Set out what needs to happen, by when, and how the matter should be reviewed or "
                               "closed out."),
                3, 6)));
    column->addWidget(buildCorrespondence());
    column->addStretch(1);

    // The subject follows the brief until the user types a subject of their own.
    if (auto *brief = qobject_cast<QPlainTextEdit *>(m_texts.value(QStringLiteral("brief"))->editor())) {
        // Connected only after the fields have been filled, so the opening text of the brief does
        // not rewrite the subject. The two branches cover both kinds of editor a TextField may
        // hold, since the brief allows one to two lines.
        connect(brief, &QPlainTextEdit::textChanged, this, &EarlyWarningNoticeDialog::briefChanged);
    } else if (auto *line = qobject_cast<QLineEdit *>(m_texts.value(QStringLiteral("brief"))->editor())) {
        connect(line, &QLineEdit::textChanged, this, &EarlyWarningNoticeDialog::briefChanged);
    }
    return body;
}

// Builds the upload button and an initially empty column for file rows. Both must exist before
// refreshCorrespondence() runs, because it fills the one and updates the other.
QWidget *EarlyWarningNoticeDialog::buildCorrespondence() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(headingLabel(QStringLiteral("Issued correspondence")));
    column->addWidget(roleLabel(QStringLiteral("Attach the PDF letter or notice actually sent to the client. It will "
                                               "remain against this event as evidence."),
                                QStringLiteral("muted")));
    m_upload = outlinedButton(QStringLiteral("Upload PDF"), QStringLiteral("upload_file"));
    m_upload->setObjectName(QStringLiteral("earlyWarningUpload"));
    connect(m_upload, &QPushButton::clicked, this,
            [this] { async::detach(uploadCorrespondence(), this, lcProjectEvents); });
    column->addWidget(m_upload, 0, Qt::AlignLeft);
    auto *rows = new QWidget;
    m_fileRows = new QVBoxLayout(rows);
    m_fileRows->setContentsMargins(insets::flush);
    m_fileRows->setSpacing(space::tight);
    column->addWidget(rows);
    refreshCorrespondence();
    return new PortalPanel(content, insets::card, true);
}

// Rebuilds the whole file list from m_form.attachments instead of patching single rows, so call it
// after any change to the attachments or to m_uploading.
void EarlyWarningNoticeDialog::refreshCorrespondence() {
    while (QLayoutItem *item = m_fileRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const reports::PotentialEventAttachment &attachment : m_form.attachments) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("earlyWarningFile"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(insets::flush);
        line->setSpacing(space::items);
        line->addWidget(new IconTile(QStringLiteral("picture_as_pdf"), QStringLiteral("danger"), 32));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::none);
        texts->addWidget(roleLabel(attachment.fileName, QStringLiteral("strong")));
        // The stored instant is shown in the user's local time, so the day can differ from the UTC
        // day: 23:30 UTC on Friday 5 June reads "Sat 6 Jun" where local time is an hour ahead.
        texts->addWidget(
            roleLabel(QStringLiteral("Uploaded ") + notice_dialog::date(attachment.uploadedAt.toUtc().toLocalTime()),
                      QStringLiteral("muted")));
        line->addLayout(texts, 1);
        QToolButton *bin = delayLightSymbolButton(QStringLiteral("delete"), QStringLiteral("Remove PDF"));
        bin->setObjectName(QStringLiteral("earlyWarningRemoveFile"));
        // A row is tied to its file by storage path, not by position or name, so two uploads with
        // the same file name can still be told apart when their paths differ.
        const QString path = attachment.storagePath;
        connect(bin, &QToolButton::clicked, this, [this, path] { removeCorrespondence(path); });
        line->addWidget(bin);
        m_fileRows->addWidget(row);
    }
    // The upload button doubles as the progress display: while files are going up it is disabled
    // and relabelled.
    m_upload->setEnabled(!m_uploading);
    m_upload->setText(m_uploading ? QStringLiteral("Uploading...") : QStringLiteral("Upload PDF"));
}

void EarlyWarningNoticeDialog::refreshDate() {
    m_date->setText(QStringLiteral("Event / notification date: ") + notice_dialog::date(m_form.noticeDate));
}

// Returns a copy of m_form with the current field texts laid over it. Choices, toggles, date and
// attachments are already up to date in m_form; its text members still hold the opening values, so
// read the entered texts through this method and not from m_form.
reports::PotentialEventForm EarlyWarningNoticeDialog::form() const {
    reports::PotentialEventForm form = m_form;
    const auto text = [this](const char *name) { return m_texts.value(QString::fromUtf8(name))->text(); };
    form.reference = text("reference");
    form.subject = text("subject");
    form.issuedTo = text("issuedTo");
    form.recordedBy = text("recordedBy");
    form.position = text("position");
    form.company = text("company");
    form.contactDetails = text("contactDetails");
    form.brief = text("brief");
    form.description = text("description");
    form.impact = text("impact");
    form.mitigation = text("mitigation");
    return form;
}

// Tells an automatic subject from a typed one by comparing the field with the last subject
// generated, ignoring outer spaces. Any other wording stops the updates; putting the generated
// wording back lets them resume.
void EarlyWarningNoticeDialog::briefChanged() {
    TextField *subject = m_texts.value(QStringLiteral("subject"));
    if (subject->text().trimmed() != m_form.automaticSubject.trimmed()) {
        return;
    }
    // The new subject is remembered as well as shown. Without that, the next keystroke in the
    // brief would find a mismatch and take the generated text for the user's own.
    m_form.automaticSubject = reports::early_warning_notice::subjectFor(m_project.projectName,
                                                                        m_texts.value(QStringLiteral("brief"))->text());
    subject->setText(m_form.automaticSubject);
}

QCoro::Task<> EarlyWarningNoticeDialog::pickNoticeDate() {
    if (m_saving || !m_services.pickDate) {
        co_return;
    }
    // The dialog may be destroyed while the picker is open, so after the wait only this pointer
    // may be used, and only once checked. The service is copied below so that the callable also
    // survives the dialog.
    QPointer<EarlyWarningNoticeDialog> self(this);
    const auto pick = m_services.pickDate;
    const std::optional<QDate> day = co_await pick(this, m_form.noticeDate.date());
    // Closing the picker without a day leaves the date as it was.
    if (!self || !day || !day->isValid()) {
        co_return;
    }
    // A picked day keeps the notice's time of day.
    self->m_form.noticeDate.setDate(*day);
    self->refreshDate();
}

// Picks PDFs, uploads them one after another and attaches them to the form. The record itself
// changes only when the user saves.
QCoro::Task<> EarlyWarningNoticeDialog::uploadCorrespondence() {
    if (m_uploading || !m_services.pickFiles) {
        co_return;
    }
    QPointer<EarlyWarningNoticeDialog> self(this);
    // The services, project id and folder are copied before the first wait, so the upload loop
    // needs nothing from the dialog, which may be gone by then.
    const EarlyWarningNoticeServices services = m_services;
    const QString projectId = m_project.id;
    const QString folder = m_recordId;
    QList<PickedCorrespondence> picked;
    try {
        picked = co_await services.pickFiles(this);
    } catch (const std::exception &error) {
        if (self) {
            TransientMessage::show(self, QString::fromUtf8(notice_dialog::uploadFailed) + failureMessage(error));
        }
        co_return;
    }
    // m_uploading is tested again because it is set only after files are picked. Two pickers could
    // be opened one after the other; the first to return with files starts its upload, and the
    // other's pick is dropped while that runs.
    if (!self || picked.isEmpty() || self->m_uploading) {
        co_return;
    }
    self->m_uploading = true;
    self->refreshCorrespondence();
    QList<reports::PotentialEventAttachment> added;
    std::optional<QString> failure;
    for (const PickedCorrespondence &file : picked) {
        // A picked file with no content is passed over and the others continue.
        if (file.bytes.isEmpty()) {
            continue;
        }
        try {
            const QString path = co_await services.uploadPdf(file.bytes, folder, file.fileName, projectId);
            added << reports::PotentialEventAttachment{file.fileName, path, Instant::fromDateTime(services.now())};
        } catch (const std::exception &error) {
            // The first failure ends the loop, so later files are not tried. The message is shown
            // further down, once the dialog is known to exist.
            failure = failureMessage(error);
            break;
        }
        // Once the dialog is gone there is no form to attach to, so the remaining files are not
        // uploaded.
        if (!self) {
            co_return;
        }
    }
    // Needed as well as the check in the loop, because a failed upload breaks out before reaching
    // that one.
    if (!self) {
        co_return;
    }
    self->m_uploading = false;
    if (failure) {
        TransientMessage::show(self, QString::fromUtf8(notice_dialog::uploadFailed) + *failure);
    } else {
        self->m_form.attachments << added;
    }
    self->refreshCorrespondence();
}

void EarlyWarningNoticeDialog::removeCorrespondence(const QString &storagePath) {
    // Taken off the list only: the stored record still names the file until a save replaces it.
    const qsizetype before = m_form.attachments.size();
    // Drops each attachment with this path. Comparing the sizes afterwards shows whether there was
    // one, so an unknown path is not queued for deletion.
    m_form.attachments.removeIf([&storagePath](const reports::PotentialEventAttachment &attachment) {
        return attachment.storagePath == storagePath;
    });
    // Paths wait in m_removed until runSave has stored the record, and each is queued only once.
    // If the dialog is cancelled the queue goes with it, and the files the stored record names
    // stay in place.
    if (m_form.attachments.size() != before && !m_removed.contains(storagePath)) {
        m_removed << storagePath;
    }
    refreshCorrespondence();
}

// Switches the dialog into and out of its saving state. m_saving also makes save() and
// pickNoticeDate() return at once. Only a failed save switches it back, since a successful one
// accepts the dialog instead.
void EarlyWarningNoticeDialog::setSaving(bool saving) {
    m_saving = saving;
    for (QWidget *control : std::initializer_list<QWidget *>{m_close, m_cancel, m_save, m_date}) {
        control->setEnabled(!saving);
    }
    for (DelayChoiceField *choice : m_choices) {
        choice->setEnabled(!saving);
    }
    for (QCheckBox *toggle : m_toggles) {
        toggle->setEnabled(!saving);
    }
    m_save->setText(saving ? QStringLiteral("Saving record...") : QStringLiteral("Save event record"));
}

// Checks the form, builds the record and starts the save without waiting for it. Everything up to
// the detach runs without suspending, so the m_saving test is enough to keep a second click from
// starting another save.
QCoro::Task<> EarlyWarningNoticeDialog::save() {
    if (m_saving || !m_saveCallback) {
        co_return;
    }
    // One snapshot serves both the check and the record, so they cannot disagree about what was
    // entered.
    const reports::PotentialEventForm entered = form();
    const std::optional<reports::EarlyWarningNotice> notice =
        reports::early_warning_notice::formNotice(entered, m_project, m_defaults.companyName);
    // No notice means the form is incomplete. The loop scrolls attention to one blank field; if
    // none of these four is blank, only the message appears.
    if (!notice) {
        // The form's own order: the first of the required texts left blank.
        for (const char *required : {"brief", "description", "impact", "mitigation"}) {
            TextField *field = m_texts.value(QString::fromLatin1(required));
            if (field && field->text().trimmed().isEmpty()) {
                revealField(field);
                break;
            }
        }
        TransientMessage::show(this, QString::fromUtf8(reports::early_warning_notice::incompleteMessage));
        co_return;
    }
    reports::PotentialEventSave save;
    // The same id that served as the upload folder, so a new record and its files share it.
    save.recordId = m_recordId;
    save.framework = entered.framework;
    save.purpose = entered.purpose;
    save.status = entered.status;
    save.attachments = entered.attachments;
    // Empty for a new event; otherwise the item being edited.
    save.edited = m_initial;
    save.now = Instant::fromDateTime(m_services.now());
    setSaving(true);
    QPointer<EarlyWarningNoticeDialog> self(this);
    // Captures the guarded pointer and not this, because the save can finish after the dialog has
    // been closed and destroyed. On failure the dialog stays open with its entries, ready for
    // another try.
    const auto finished = [self](std::optional<QString> failure) {
        if (!self) {
            return;
        }
        if (!failure) {
            self->accept();
            return;
        }
        self->setSaving(false);
        TransientMessage::show(self, QString::fromUtf8(notice_dialog::saveFailed) + *failure);
    };
    // Not the widget's task: a close meanwhile does not stop the save or the deletions after it.
    async::detach(notice_dialog::runSave(m_saveCallback, reports::early_warning_notice::registerItem(*notice, save),
                                         m_services, m_removed, finished),
                  nullptr, lcProjectEvents);
    // Reached while the save may still be running; its outcome arrives through finished, not
    // through this task.
    co_return;
}

QCoro::Task<> showEarlyWarningNoticeSheet(QWidget *context, EarlyWarningNoticeRequest request,
                                          EarlyWarningNoticeServices services) {
    // The dialog is a child of context, so it can be destroyed along with it during the wait. The
    // guarded pointer makes the later clean-up skip a dialog that is already gone.
    QPointer<EarlyWarningNoticeDialog> dialog =
        new EarlyWarningNoticeDialog(context, std::move(request), std::move(services));
    // Set up before the dialog opens, so that a result cannot arrive unobserved.
    DialogResult finished(dialog);
    // Narrows the application-wide modality set in the constructor: only the window the dialog
    // belongs to is blocked, and other windows stay usable.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await finished;
    if (dialog) {
        // Deferred to the event loop, since this may resume from within the dialog's own closing
        // signal, where deleting it directly would pull the object from under its caller.
        dialog->deleteLater();
    }
}

// Uses context twice: as the dialog's parent and as the widget the standard services are made for.
QCoro::Task<> showStandardEarlyWarningNoticeSheet(QWidget *context, EarlyWarningNoticeRequest request) {
    co_await showEarlyWarningNoticeSheet(context, std::move(request), EarlyWarningNoticeServices::standard(context));
}

} // namespace pellorin::project_events
