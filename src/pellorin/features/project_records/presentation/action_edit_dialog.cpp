/*
 * Shows one project record in a window-modal form and returns a replacement record, a delete
 * request or nothing. The fields write each edit into m_state, and relayout() rebuilds the body
 * from it when a change affects what is shown. Dates, files, sketches, storage and messages are
 * reached through ActionEditorServices, in coroutines that hold a QPointer because the dialog may
 * be gone when they resume. Evidence files are uploaded at once but belong to a record only after
 * a save, so uploads and removals are listed, then settled by save() and done().
 */
#include "features/project_records/presentation/action_edit_dialog.h"
#include "shared/kit/typed_input_guard.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/records/data/commercial_breakdown_attachments.h"
#include "model/records/data/records_logging.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "features/project_records/presentation/photo_markup_dialog.h"
#include "features/project_records/presentation/plan_location_picker.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/file_contents_picker.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/markup/markup_engine.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr QRgb surveyMarkerTeal = seriesRgb(SeriesHue::Teal);

QLabel *captionOver(const QString &text) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::ExtraBold);
    // One point smaller than the default font but never under 6: 9 becomes 8, and 6.5 becomes 6. A
    // font sized in pixels reports -1 here and also ends at 6, which matters because setPointSizeF
    // needs a value above zero.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    label->setFont(font);
    return label;
}

// A field with its label always above it.
QWidget *formLabelled(const QString &label, QWidget *field, const QString &helper = {}) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(captionOver(label));
    column->addWidget(field);
    if (!helper.isEmpty()) {
        column->addWidget(roleLabel(helper, QStringLiteral("caption")));
    }
    return box;
}

QLineEdit *lineField(const QString &name, const QString &value, std::function<void(QString)> onChange,
                     const QString &hint = {}) {
    auto *edit = new QLineEdit(value);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // Connected after the initial value is set, so filling the field does not call `onChange`. The
    // signal fires on each edit, which keeps the state current and lets the body be rebuilt at any
    // moment without losing typed text.
    QObject::connect(edit, &QLineEdit::textChanged, edit, std::move(onChange));
    return edit;
}

QPlainTextEdit *textArea(const QString &name, const QString &value, int minLines, int maxLines,
                         std::function<void(QString)> onChange, const QString &hint = {}) {
    auto *edit = new QPlainTextEdit(value);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Heights are counted in text lines plus 14 pixels: with a line spacing of 16, three to six
    // lines give a range of 62 to 110 pixels. Longer text scrolls inside the field.
    edit->setMinimumHeight(line * minLines + 14);
    edit->setMaximumHeight(line * maxLines + 14);
    // QPlainTextEdit's textChanged carries no text, unlike the QLineEdit signal, so the lambda
    // reads it from the widget. Using `edit` as the context ends the connection with the widget,
    // so the captured pointer cannot outlive it.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [edit, onChange = std::move(onChange)] { onChange(edit->toPlainText()); });
    return edit;
}

// A drop-down showing `value` when it is among the options, else the first option.
QComboBox *selectField(const QString &name, const QString &value, const QStringList &options,
                       std::function<void(QString)> onChange) {
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(options);
    // indexOf gives -1 for a value that is not listed, and the maximum turns that into row 0. The
    // activated signal below comes only from a user's choice, so this call never writes to the
    // state.
    combo->setCurrentIndex(std::max<qsizetype>(0, options.indexOf(value)));
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo, onChange = std::move(onChange)](int index) { onChange(combo->itemText(index)); });
    return combo;
}

QWidget *row(std::initializer_list<std::pair<QWidget *, int>> items) {
    auto *host = new QWidget;
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    for (const auto &[widget, stretch] : items) {
        // Top alignment keeps fields of different heights level at their labels. A stretch of 0
        // leaves a widget at its own width while the others share the rest.
        layout->addWidget(widget, stretch, Qt::AlignTop);
    }
    return host;
}

// The value is fixed when the button is made. A newly picked date therefore shows only after
// relayout() has built a new button.
PellorinButton *dateButton(const QString &name, const QString &label, const QString &value) {
    auto *button = outlinedButton(label + QStringLiteral("\n") + value, QStringLiteral("event"));
    button->setObjectName(name);
    button->setToolTip(label + QStringLiteral(": ") + value);
    return button;
}

// A white bordered panel: the icon in a tinted tile, the title over the subtitle, then the content.
QWidget *formSection(const QString &name, const QString &icon, const QString &title, const QString &subtitle,
                     QVBoxLayout **content) {
    // The section is returned with only its header in place. The caller passes a pointer that must
    // not be null, receives the column through it and adds its fields there; the frame owns that
    // column.
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setProperty("panel", QStringLiteral("form-section"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);
    auto *header = new PanelHeader(icon, title, subtitle);
    QFont font = header->titleLabel()->font();
    font.setWeight(QFont::ExtraBold);
    header->titleLabel()->setFont(font);
    column->addWidget(header);
    *content = column;
    return frame;
}

// The client is looked up at each call, not when the services are made, so a change of session is
// picked up. A destroyed context, a missing container and a missing client all end in the same
// sign-in message. Callers are coroutines, so the exception reaches whoever awaits them.
std::shared_ptr<CommercialBreakdownAttachmentRepository> evidenceRepositoryAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QStringLiteral("Sign in again to reach the project's files."));
    }
    return std::make_shared<CommercialBreakdownAttachmentRepository>(
        std::make_shared<ClientCommercialAttachmentStorage>(*client));
}

// The widget parameter is unused; it is there so the function fits the pickEvidenceFiles service.
QCoro::Task<QList<PickedFile>> pickEvidenceFilesFromDisk(QWidget *) {
    // The record editor takes the same files as a variation's evidence.
    static const QStringList extensions{QStringLiteral("pdf"),  QStringLiteral("eml"),  QStringLiteral("msg"),
                                        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                        QStringLiteral("xlsx"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("png")};
    return pickFilesWithContents(QStringLiteral("Upload evidence"), QStringLiteral("Evidence files"), extensions);
}

QString evidenceUploadedText(const QCborMap &entry) {
    const QString written = entry.value(QStringLiteral("uploaded_at")).toString().trimmed();
    // A missing, blank or unreadable time falls back to a neutral text instead of showing a wrong
    // date. A valid one is turned from UTC into the machine's zone: 14:30 UTC reads 15:30 at
    // UTC+1.
    const std::optional<Instant> at = written.isEmpty() ? std::nullopt : Instant::parse(written);
    if (!at || !at->isValid()) {
        return QStringLiteral("Supporting evidence");
    }
    return QStringLiteral("Uploaded ") + at->toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm"));
}

// An entry without the key, or with a value that is not a string, gives an empty path. Opening
// stops on that, and removal does not list it for deletion.
QString evidencePathOf(const QCborMap &entry) { return entry.value(QStringLiteral("storage_path")).toString(); }

} // namespace

// The services can be called after the context widget has been destroyed, for example when an
// upload finishes late. They therefore capture a QPointer, and evidenceRepositoryAbove() throws
// when it has become null.
ActionEditorServices ActionEditorServices::standard(QWidget *context, PickDate pickDate) {
    const QPointer<QWidget> guard(context);
    ActionEditorServices services;
    services.pickDate = std::move(pickDate);
    // The arguments are taken by value so that they live in the coroutine's frame across
    // suspension. The captured guard lives in the function object instead, so a caller must keep
    // that object alive until the task ends. No time limit is set here; the dialog sets one for
    // each file.
    services.uploadEvidence = [guard](QByteArray bytes, QString contentType, QString fileName, QString projectId,
                                      QString recordId) -> QCoro::Task<QString> {
        const auto repository = evidenceRepositoryAbove(guard);
        co_return co_await repository->uploadRecordEvidence(
            std::move(bytes), std::move(contentType), std::move(fileName), std::move(projectId), std::move(recordId));
    };
    services.deleteEvidence = [guard](QStringList paths) -> QCoro::Task<> {
        // The local shared pointer keeps the repository alive in the coroutine's frame until the
        // awaited call is over.
        const auto repository = evidenceRepositoryAbove(guard);
        co_await async::withTimeout(repository->deleteFiles(std::move(paths)), std::chrono::seconds(20),
                                    QStringLiteral("Removing the evidence timed out."));
    };
    services.evidenceLink = [guard](QString path) -> QCoro::Task<QString> {
        const auto repository = evidenceRepositoryAbove(guard);
        co_return co_await async::withTimeout(repository->createReviewUrl(std::move(path)), std::chrono::seconds(12),
                                              QStringLiteral("Opening the evidence timed out."));
    };
    services.openUrl = openExternalUrl;
    services.pickEvidenceFiles = pickEvidenceFilesFromDisk;
    services.pickSketchPhoto = [](QWidget *where) { return pickSitePhotoDataUrls(where, false); };
    services.markUp = showDesktopPhotoMarkupDialog;
    services.pickLocation = showPlanLocationPickerDialog;
    services.showMessage = [](QWidget *where, QString text) { showTransientMessage(where, text); };
    return services;
}

// The state is built from m_item and m_tasks, and m_openedState is then copied from it. Members
// are initialised in the order the class declares them, so those two must be declared before
// m_state, and m_state before m_openedState. The parameters have been moved from by then, so the
// body reads only the members.
ActionEditDialog::ActionEditDialog(QWidget *parent, ProjectActionItem item, QList<ProgrammeTask> programmeTasks,
                                   QList<ProjectActionItem> drawingItems, QString dateFormat,
                                   ActionEditorServices services)
    : QDialog(parent), m_item(std::move(item)), m_tasks(std::move(programmeTasks)), m_drawings(std::move(drawingItems)),
      m_dateFormat(std::move(dateFormat)), m_services(std::move(services)),
      m_state(actionEditStateFor(m_item, m_tasks)), m_openedState(m_state) {
    setObjectName(QStringLiteral("action-edit-dialog"));
    setWindowTitle(m_item.displayReference());
    setWindowModality(Qt::WindowModal);
    applyActionFormTheme(this, true);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new IconTile(QStringLiteral("checklist")), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::hairline);
    auto *heading = headingLabel(m_item.displayReference());
    heading->setObjectName(QStringLiteral("edit-heading"));
    titles->addWidget(heading);
    titles->addWidget(
        roleLabel(QStringLiteral("Edit action, responsibility, evidence and delay impact."), QStringLiteral("muted")));
    header->addLayout(titles, 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("edit-close"));
    // The guard must exist before Close or Cancel can be used, since both go through it. Once
    // save() or requestDelete() has set m_result, the test below reports nothing unsaved, so
    // closing with a result does not count as dropping edits.
    m_guard = new TypedInputGuard(this);
    // What the record would store, photos and evidence files included, tells whether anything changed.
    m_guard->setUnsavedTest([this] { return !m_result && hasChanges(); });
    connect(close, &QToolButton::clicked, this, &ActionEditDialog::closeByUser);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(space::items);
    PellorinButton *remove = destructiveButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setFixedWidth(150);
    connect(remove, &QPushButton::clicked, this, &ActionEditDialog::requestDelete);
    footer->addWidget(remove);
    footer->addStretch(1);
    PellorinButton *cancel = outlinedButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("edit-cancel"));
    connect(cancel, &QPushButton::clicked, this, &ActionEditDialog::closeByUser);
    footer->addWidget(cancel);
    PellorinButton *saveButton = primaryButton(QStringLiteral("Save action"), QStringLiteral("save"));
    saveButton->setObjectName(QStringLiteral("edit-save"));
    connect(saveButton, &QPushButton::clicked, this, &ActionEditDialog::save);
    footer->addWidget(saveButton);
    column->addLayout(footer);

    // Fits the dialog into the parent's window with 52 pixels to spare, within 320 to 980 wide and
    // 320 to 820 high. A window 700 wide gives 648, one 1200 wide gives 980, and one 300 wide
    // still gives 320.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        resize(std::max(320, std::min(980, window->width() - 52)), std::max(320, std::min(820, window->height() - 52)));
    } else {
        resize(980, 820);
    }
    // The first body is built last, because relayout() needs m_scroll and the state to be in
    // place.
    relayout();
}

ActionEditDialog::~ActionEditDialog() = default;

// Rebuilds the form from m_state. It is called when a choice changes which widgets are needed or
// what a button says; plain typing only updates the state and needs no rebuild, which would also
// take the focus from the field.
void ActionEditDialog::relayout() {
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The old body is taken out first because setWidget() would delete it on the spot. This often
    // runs inside a signal handler of one of its own children, so the body must live until control
    // is back in the event loop, which deleteLater() ensures.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(buildBody());
    if (old) {
        old->deleteLater();
    }
    // Puts the user back where they were. The bar limits the value to its range, so a shorter body
    // ends at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QString ActionEditDialog::dateText(const std::optional<QDate> &date, const QString &none) const {
    // An absent date and an invalid one are treated alike, so a caller can pass a plain QDate that
    // may be invalid and still get the text in `none`.
    return date && date->isValid() ? date->toString(m_dateFormat) : none;
}

// Builds a complete new body and changes nothing in the state. The chosen type decides the layout:
// a site survey has no status or RAG field here, and the sections below make further choices from
// the same m_state.category.
QWidget *ActionEditDialog::buildBody() {
    const QString type = m_state.category;
    const bool survey = isSiteSurveyType(type);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("edit-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(space::none, space::none, space::related, space::none);
    column->setSpacing(space::items);

    column->addWidget(formLabelled(QStringLiteral("Title"), lineField(QStringLiteral("edit-title"), m_state.title,
                                                                      [this](QString text) { m_state.title = text; })));

    // The options come from the stored category, not the one now chosen. A record with a category
    // of its own can thus be switched to "RFI" and back again, because its category stays in the
    // list after the rebuild.
    auto *typeField = selectField(QStringLiteral("edit-type"), type, actionEditTypeOptionsFor(m_item.category),
                                  [this](QString chosen) { setType(chosen); });
    if (survey) {
        column->addWidget(formLabelled(QStringLiteral("Type"), typeField));
    } else {
        auto *status = selectField(QStringLiteral("edit-status"), m_state.status, actionEditStatuses(),
                                   [this](QString chosen) { m_state.status = chosen; });
        auto *rag = selectField(QStringLiteral("edit-rag"), m_state.priority,
                                {QStringLiteral("Green"), QStringLiteral("Amber"), QStringLiteral("Red")},
                                [this](QString chosen) { m_state.priority = chosen; });
        column->addWidget(row({{formLabelled(QStringLiteral("Type"), typeField), 1},
                               {formLabelled(QStringLiteral("Status"), status), 1},
                               {formLabelled(QStringLiteral("RAG"), rag), 1}}));
    }
    // Takes both the type now chosen and the stored record, so the card can appear or go as the
    // type is changed, before anything is saved.
    if (actionEditShowsClientCard(type, m_item)) {
        column->addWidget(buildClientCard());
    }
    column->addWidget(buildDetailsSection());
    column->addWidget(buildEvidenceSection());

    auto *switchBox = new QCheckBox(QStringLiteral("Requires client response"));
    switchBox->setObjectName(QStringLiteral("edit-client-response"));
    // Set before the signal is connected, so building the box does not write to the state.
    switchBox->setChecked(m_state.clientResponse);
    connect(switchBox, &QCheckBox::toggled, this, [this](bool on) { m_state.clientResponse = on; });
    column->addWidget(switchBox);
    column->addWidget(
        roleLabel(QStringLiteral("Use this for RFIs and items that need a client reply."), QStringLiteral("muted")));
    column->addStretch(1);
    return body;
}

QWidget *ActionEditDialog::buildClientCard() {
    auto *card = new TintedBox(statusToneColour(StatusTone::Warning), 0.10, 0.35, 10);
    card->setObjectName(QStringLiteral("edit-client-card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *title = captionOver(QStringLiteral("Client response"));
    column->addWidget(title);
    column->addWidget(wrappedLabel(
        QStringLiteral("Reply here when the client requests more information. Add photos below, then save this same "
                       "item.")));
    // The history comes from the stored record, so a reply typed below does not appear in it while
    // the dialog is open. The box is left out when the client has not responded or the journal
    // text is blank.
    if (records::hasClientActionResponse(m_item)) {
        const QString history = records::formatActionJournal(m_item);
        if (!history.trimmed().isEmpty()) {
            auto *box = new QFrame;
            box->setObjectName(QStringLiteral("edit-latest-history"));
            box->setFrameShape(QFrame::StyledPanel);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->addWidget(captionOver(QStringLiteral("Latest history")));
            boxColumn->addWidget(wrappedLabel(history));
            column->addWidget(box);
        }
    }
    column->addWidget(
        formLabelled(QStringLiteral("New response to client"),
                     textArea(
                         QStringLiteral("edit-contractor-response"), m_state.contractorResponse, 3, 6,
                         [this](QString text) { m_state.contractorResponse = text; },
                         QStringLiteral("Write the extra information you want to send back on this RFI/action."))));
    return card;
}

QWidget *ActionEditDialog::buildDetailsSection() {
    const bool survey = isSiteSurveyType(m_state.category);
    QVBoxLayout *content = nullptr;
    QWidget *section = formSection(
        QStringLiteral("edit-record-details"), QStringLiteral("description"), QStringLiteral("Record details"),
        QStringLiteral("Core information, ownership, dates and commercial impact."), &content);
    content->addWidget(formLabelled(QStringLiteral("Details / site meeting note"),
                                    textArea(QStringLiteral("edit-details"), m_state.details, 2, 4,
                                             [this](QString text) { m_state.details = text; })));
    content->addWidget(
        row({{formLabelled(QStringLiteral("Owner type"),
                           selectField(QStringLiteral("edit-owner-type"), m_state.ownerType, actionEditOwnerTypes(),
                                       [this](QString chosen) { m_state.ownerType = chosen; })),
              1},
             {formLabelled(QStringLiteral("Owner name"), lineField(QStringLiteral("edit-owner-name"), m_state.ownerName,
                                                                   [this](QString text) { m_state.ownerName = text; })),
              1},
             {formLabelled(QStringLiteral("Owner company"),
                           lineField(QStringLiteral("edit-owner-company"), m_state.ownerCompany,
                                     [this](QString text) { m_state.ownerCompany = text; })),
              1}}));

    PellorinButton *raised =
        dateButton(QStringLiteral("edit-raised"), QStringLiteral("Raised"), dateText(m_state.raisedAt, QString()));
    connect(raised, &QPushButton::clicked, this,
            [this] { async::detach(pickRaisedDate(), QCoreApplication::instance(), lcRecords); });
    auto *datesRow =
        row({{formLabelled(QStringLiteral("Raised by"), lineField(QStringLiteral("edit-raised-by"), m_state.raisedBy,
                                                                  [this](QString text) { m_state.raisedBy = text; })),
              2},
             {raised, 1}});
    // Weather records use the same dueDate field under other labels, so changing between Weather
    // and another type keeps the date. A site survey has no due button; its report date is edited
    // in the survey fields.
    if (!survey) {
        const bool weather = m_state.category == QLatin1String("Weather");
        PellorinButton *due = dateButton(
            QStringLiteral("edit-due"), weather ? QStringLiteral("Weather date") : QStringLiteral("Due"),
            dateText(m_state.dueDate, weather ? QStringLiteral("No weather date") : QStringLiteral("No date")));
        connect(due, &QPushButton::clicked, this,
                [this] { async::detach(pickDueDate(), QCoreApplication::instance(), lcRecords); });
        // The cast holds because row() gives its host a QHBoxLayout. If row() ever used another
        // layout, this line would have to change with it.
        static_cast<QHBoxLayout *>(datesRow->layout())->addWidget(due, 1, Qt::AlignTop);
    }
    content->addWidget(datesRow);
    // A survey ends here, without risk, programme, delay or cost fields. Their values stay in
    // m_state, so they show again if the type is changed back before saving.
    if (survey) {
        return section;
    }

    content->addWidget(row(
        {{formLabelled(QStringLiteral("Risk allocation"),
                       selectField(QStringLiteral("edit-risk"), m_state.risk, actionEditRiskOptionsFor(m_state.risk),
                                   [this](QString chosen) { m_state.risk = chosen; })),
          1},
         {formLabelled(QStringLiteral("Commercial reference"),
                       lineField(QStringLiteral("edit-commercial"), m_state.commercial,
                                 [this](QString text) { m_state.commercial = text; })),
          1}}));

    auto *programme = new QComboBox;
    programme->setObjectName(QStringLiteral("edit-programme"));
    // Row 0 carries an empty id, which chooseProgrammeTask() reads as no link. The tasks follow
    // from row 1.
    programme->addItem(QStringLiteral("Not linked"), QString());
    for (const ProgrammeTask &task : m_tasks) {
        // Only the shown name is shortened to 520 pixels. The id is kept as item data, so tasks
        // whose shortened names look the same can still be told apart.
        programme->addItem(programme->fontMetrics().elidedText(task.taskName, Qt::ElideRight, 520), task.id);
    }
    const int selected = m_state.programmeTaskId ? programme->findData(*m_state.programmeTaskId) : 0;
    // findData gives -1 for a task that is not in the list, and the combo then shows row 0. Only a
    // choice made by the user writes to the state.
    programme->setCurrentIndex(std::max(0, selected));
    connect(programme, &QComboBox::activated, this, [this, programme](int index) {
        // Goes through the shared function so that the task id and the programme name change
        // together. Setting the id alone would leave the name of the earlier task in the state.
        chooseProgrammeTask(m_state, programme->itemData(index).toString(), m_tasks);
    });
    content->addWidget(
        formLabelled(QStringLiteral("Linked programme activity"), programme,
                     QStringLiteral("RFIs and decisions linked here can flag programme risk automatically.")));

    auto *cost = lineField(QStringLiteral("edit-cost"), m_state.cost, [this](QString text) { m_state.cost = text; });
    // The hints guide on-screen keyboards and do not restrict what can be typed. Cost and delay
    // days therefore stay in the state as raw text and become numbers only when the record is
    // built.
    cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *costBox = new QWidget;
    auto *costRow = new QHBoxLayout(costBox);
    costRow->setContentsMargins(insets::flush);
    costRow->setSpacing(space::tight);
    costRow->addWidget(new QLabel(QStringLiteral("GBP ")));
    costRow->addWidget(cost, 1);
    auto *claimed =
        lineField(QStringLiteral("edit-claimed"), m_state.claimed, [this](QString text) { m_state.claimed = text; });
    auto *agreed =
        lineField(QStringLiteral("edit-agreed"), m_state.agreed, [this](QString text) { m_state.agreed = text; });
    claimed->setInputMethodHints(Qt::ImhDigitsOnly);
    agreed->setInputMethodHints(Qt::ImhDigitsOnly);
    content->addWidget(row({{formLabelled(QStringLiteral("Delay days claimed"), claimed), 1},
                            {formLabelled(QStringLiteral("Delay days agreed"), agreed), 1},
                            {formLabelled(QStringLiteral("Cost impact"), costBox), 1}}));
    return section;
}

QWidget *ActionEditDialog::buildEvidenceSection() {
    const QString type = m_state.category;
    const bool survey = isSiteSurveyType(type);
    QVBoxLayout *content = nullptr;
    QWidget *section = formSection(
        QStringLiteral("edit-evidence"), QStringLiteral("photo_library"), QStringLiteral("Evidence"),
        QStringLiteral("Review written evidence, file references and photos captured from site."), &content);
    content->addWidget(formLabelled(QStringLiteral("Evidence / photo notes / email references"),
                                    textArea(QStringLiteral("edit-evidence-note"), m_state.evidence, 3, 6,
                                             [this](QString text) { m_state.evidence = text; })));
    if (survey) {
        content->addWidget(buildSurveyFields());
    }
    // Inline images are shown as a strip and kept out of the references field below, which holds
    // only the other photo values. Editing that field therefore cannot damage an image's data.
    if (!m_state.photoEvidence.isEmpty()) {
        const qsizetype count = m_state.photoEvidence.size();
        auto *countLabel = captionOver(QString::number(count) + QStringLiteral(" mobile-captured photo") +
                                       (count == 1 ? QString() : QStringLiteral("s")));
        countLabel->setObjectName(QStringLiteral("edit-photo-count"));
        content->addWidget(countLabel);
        auto *strip = new ActionPhotoStrip(m_state.photoEvidence, 12);
        strip->setObjectName(QStringLiteral("edit-photo-strip"));
        content->addWidget(strip);
    }
    // The evidence list is shown only for an RFI, but it stays in the state when the type is
    // changed, so returning to RFI shows the same files.
    if (type == QLatin1String("RFI")) {
        content->addWidget(buildRfiEvidencePanel());
    }
    if (survey) {
        content->addWidget(buildSketchPanel());
    }
    content->addWidget(
        formLabelled(QStringLiteral("Photo references / links"),
                     textArea(
                         QStringLiteral("edit-photo-references"), m_state.photos, 2, 5,
                         [this](QString text) { m_state.photos = text; }, QStringLiteral("One reference per line"))));
    return section;
}

QWidget *ActionEditDialog::buildSurveyFields() {
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("edit-survey-fields"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    PellorinButton *reportDate = dateButton(QStringLiteral("edit-survey-date"), QStringLiteral("Report date"),
                                            dateText(m_state.surveyReportDate, QString()));
    connect(reportDate, &QPushButton::clicked, this,
            [this] { async::detach(pickSurveyReportDate(), QCoreApplication::instance(), lcRecords); });
    column->addWidget(row({{formLabelled(QStringLiteral("Survey report name"),
                                         lineField(
                                             QStringLiteral("edit-survey-name"), m_state.surveyReportTitle,
                                             [this](QString text) { m_state.surveyReportTitle = text; },
                                             QStringLiteral("e.g. Site Survey"))),
                            2},
                           {reportDate, 1}}));

    auto *drawing = new QComboBox;
    drawing->setObjectName(QStringLiteral("edit-survey-drawing"));
    drawing->addItem(QStringLiteral("No drawing selected"), QString());
    for (const ProjectActionItem &candidate : m_drawings) {
        drawing->addItem(drawing->fontMetrics().elidedText(candidate.title, Qt::ElideRight, 420), candidate.id);
    }
    // The state may hold a drawing's id or its display reference, while the combo's data holds ids
    // only. The drawing is looked up first and its id used to find the row: for a reference "D-12"
    // whose drawing has the id "a7", searching for "D-12" would miss and "a7" matches.
    const std::optional<ProjectActionItem> current = findActionDrawing(m_drawings, m_state.surveyDrawingId);
    drawing->setCurrentIndex(current ? std::max(0, drawing->findData(current->id)) : 0);
    connect(drawing, &QComboBox::activated, this, [this, drawing](int index) {
        const QString id = drawing->itemData(index).toString();
        // The empty data of row 0 becomes no value, not an empty string. The location button tests
        // has_value() and would otherwise be enabled with no drawing chosen.
        chooseDrawing(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    const bool located = m_state.surveyLocation.has_value();
    PellorinButton *mark = outlinedButton(located ? QStringLiteral("Update location") : QStringLiteral("Mark location"),
                                          located ? QStringLiteral("place") : QStringLiteral("add_location"));
    mark->setObjectName(QStringLiteral("edit-mark-location"));
    mark->setFixedWidth(192);
    // A location is a point on a particular drawing, so marking needs a chosen drawing as well as
    // a picker service.
    mark->setEnabled(m_state.surveyDrawingId.has_value() && bool(m_services.pickLocation));
    connect(mark, &QPushButton::clicked, this,
            [this] { async::detach(markSiteSurveyLocation(), QCoreApplication::instance(), lcRecords); });
    column->addWidget(row({{formLabelled(QStringLiteral("Plan drawing"), drawing), 1}, {mark, 0}}));
    column->addWidget(formLabelled(QStringLiteral("Dimensions / quantities (optional)"),
                                   lineField(
                                       QStringLiteral("edit-dimensions"), m_state.dimensions,
                                       [this](QString text) { m_state.dimensions = text; },
                                       QStringLiteral("e.g. 10m2 tiles, 2no. windows, opening 900w x 2100h"))));
    return host;
}

QWidget *ActionEditDialog::buildRfiEvidencePanel() {
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("edit-rfi-evidence"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(captionOver(QStringLiteral("Client response evidence")));
    titles->addWidget(wrappedLabel(
        QStringLiteral("Upload specifications, drawings, emails or PDFs received outside the client link.")));
    head->addLayout(titles, 1);
    PellorinButton *upload =
        outlinedButton(m_uploadingEvidence ? QStringLiteral("Uploading") : QStringLiteral("Upload evidence"),
                       QStringLiteral("upload_file"));
    upload->setObjectName(QStringLiteral("edit-upload-evidence"));
    // The button and the spinner are drawn from m_uploadingEvidence, so pickRfiEvidenceFiles()
    // must call relayout() each time it changes the flag.
    upload->setEnabled(!m_uploadingEvidence);
    connect(upload, &QPushButton::clicked, this,
            [this] { async::detach(pickRfiEvidenceFiles(), QCoreApplication::instance(), lcRecords); });
    if (m_uploadingEvidence) {
        head->addWidget(new PellorinSpinner(18, 2), 0, Qt::AlignVCenter);
    }
    head->addWidget(upload, 0, Qt::AlignTop);
    column->addLayout(head);
    if (m_state.rfiEvidenceFiles.isEmpty()) {
        column->addWidget(roleLabel(QStringLiteral("No response evidence uploaded."), QStringLiteral("muted")));
    }
    for (const QCborMap &entry : m_state.rfiEvidenceFiles) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("edit-evidence-entry"));
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(insets::flush);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::none);
        const QString name = entry.value(QStringLiteral("file_name")).toString().trimmed();
        auto *nameLabel = captionOver(name.isEmpty() ? QStringLiteral("RFI evidence") : name);
        nameLabel->setObjectName(QStringLiteral("edit-evidence-name"));
        texts->addWidget(nameLabel);
        auto *when = roleLabel(evidenceUploadedText(entry), QStringLiteral("muted"), false);
        when->setObjectName(QStringLiteral("edit-evidence-when"));
        texts->addWidget(when);
        lineLayout->addLayout(texts, 1);
        PellorinButton *open = textButton(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("edit-evidence-open"));
        connect(open, &QPushButton::clicked, this,
                [this, entry] { async::detach(openRfiEvidenceFile(entry), QCoreApplication::instance(), lcRecords); });
        lineLayout->addWidget(open);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove evidence"));
        remove->setObjectName(QStringLiteral("edit-evidence-remove"));
        connect(remove, &QToolButton::clicked, this, [this, entry] { removeRfiEvidenceFile(entry); });
        lineLayout->addWidget(remove);
        column->addWidget(line);
    }
    column->addWidget(roleLabel(
        QStringLiteral(
            "After checking the evidence, set the RFI status above to Approved or Closed and save the record."),
        QStringLiteral("caption")));
    return panel;
}

QWidget *ActionEditDialog::buildSketchPanel() {
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("edit-sketch"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    const bool hasSketch = m_state.surveySketch.has_value();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::related);
    PellorinButton *edit = outlinedButton(hasSketch ? QStringLiteral("Edit sketch") : QStringLiteral("Create sketch"),
                                          QStringLiteral("draw"));
    edit->setObjectName(QStringLiteral("edit-sketch-draw"));
    edit->setEnabled(bool(m_services.markUp));
    connect(edit, &QPushButton::clicked, this,
            [this] { async::detach(editSiteSurveySketch(), QCoreApplication::instance(), lcRecords); });
    buttons->addWidget(edit);
    PellorinButton *upload =
        outlinedButton(hasSketch ? QStringLiteral("Upload replacement") : QStringLiteral("Upload sketch"),
                       QStringLiteral("upload_file"));
    upload->setObjectName(QStringLiteral("edit-sketch-upload"));
    connect(upload, &QPushButton::clicked, this,
            [this] { async::detach(pickSiteSurveySketch(), QCoreApplication::instance(), lcRecords); });
    buttons->addWidget(upload);
    if (hasSketch) {
        PellorinButton *remove = outlinedButton(QStringLiteral("Remove sketch"), QStringLiteral("delete"));
        remove->setObjectName(QStringLiteral("edit-sketch-remove"));
        // Clears the state and rebuilds, which also removes this button and turns the other labels
        // back to "Create sketch" and "Upload sketch". The button survives its own handler because
        // relayout() deletes the old body later.
        connect(remove, &QPushButton::clicked, this, [this] {
            m_state.surveySketch.reset();
            relayout();
        });
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (hasSketch) {
        // The preview works on a copy of the one sketch, so its image arguments are not needed to
        // tell which picture is meant. Its callbacks write to the state, and the rebuild replaces
        // the preview with one showing the new image.
        PhotoEvidencePreview::Actions actions;
        actions.onRemove = [this](const QString &) {
            m_state.surveySketch.reset();
            relayout();
        };
        actions.markUp = m_services.markUp;
        actions.onMarkedUp = [this](const QString &, const QString &marked) {
            m_state.surveySketch = marked;
            relayout();
        };
        column->addWidget(new PhotoEvidencePreview({*m_state.surveySketch}, std::move(actions)));
    }
    return host;
}

void ActionEditDialog::setType(const QString &type) {
    // A record that becomes Weather without a date gets today's, since the date is what such a
    // record is about. The test must run before the category is overwritten, and a date already
    // set is kept. Choosing Weather again after clearing the date does not fill it in.
    if (type == QLatin1String("Weather") && m_state.category != type && !m_state.dueDate) {
        m_state.dueDate = m_services.now().date();
    }
    m_state.category = type;
    relayout();
}

void ActionEditDialog::chooseDrawing(const std::optional<QString> &drawingId) {
    m_state.surveyDrawingId = drawingId;
    // The point was marked on the drawing chosen before and would mean another place on a new
    // plan, so it goes with the change.
    m_state.surveyLocation.reset();
    relayout();
}

QCoro::Task<> ActionEditDialog::pickRaisedDate() {
    // Made before the wait, while the dialog surely exists. After co_await the dialog may have
    // been destroyed and `this` left dangling, so the members are reached through `self`, and only
    // when it is not null. The other coroutines here follow the same pattern.
    const QPointer<ActionEditDialog> self(this);
    if (!m_services.pickDate) {
        co_return;
    }
    const std::optional<QDate> chosen = co_await m_services.pickDate(this, m_state.raisedAt);
    // Closing the picker without a date keeps the raised date, unlike the due date, which has a
    // "No date" state.
    if (self && chosen) {
        self->m_state.raisedAt = *chosen;
        self->relayout();
    }
}

QCoro::Task<> ActionEditDialog::pickSurveyReportDate() {
    const QPointer<ActionEditDialog> self(this);
    if (!m_services.pickDate) {
        co_return;
    }
    const std::optional<QDate> chosen = co_await m_services.pickDate(this, m_state.surveyReportDate);
    // As with the raised date, a picker closed without a choice leaves the report date as it was.
    if (self && chosen) {
        self->m_state.surveyReportDate = *chosen;
        self->relayout();
    }
}

QCoro::Task<> ActionEditDialog::pickDueDate() {
    const QPointer<ActionEditDialog> self(this);
    if (!m_services.pickDate) {
        co_return;
    }
    // The picker needs a day to start from, so today's is offered when no due date is set. That
    // day is stored only if the user chooses it.
    const std::optional<QDate> chosen =
        co_await m_services.pickDate(this, m_state.dueDate.value_or(m_services.now().date()));
    if (self) {
        // Closing the picker without a date clears the due date.
        self->m_state.dueDate = chosen;
        self->relayout();
    }
}

QCoro::Task<> ActionEditDialog::pickRfiEvidenceFiles() {
    // Both services are needed before the file picker is opened, so the user is not asked for
    // files that cannot be sent. The flag stops a second batch from starting while one is
    // uploading.
    if (m_uploadingEvidence || !m_services.pickEvidenceFiles || !m_services.uploadEvidence) {
        co_return;
    }
    const QPointer<ActionEditDialog> self(this);
    // The uploads can outlast the dialog, so the coroutine keeps its own copies of the services
    // and ids. The copy also keeps the function objects alive while the coroutines they started
    // are still running, since their captures live in those objects.
    const ActionEditorServices services = m_services;
    const QString projectId = m_item.projectId;
    const QString recordId = m_item.id;
    const QList<PickedFile> files = co_await services.pickEvidenceFiles(this);
    if (!self || files.isEmpty()) {
        co_return;
    }
    // Nothing is awaited between the check of `self` and the first upload, so the members can be
    // used directly here. The rebuild disables the button and shows the spinner.
    m_uploadingEvidence = true;
    // Read once, before the first upload, because m_state cannot be reached if the dialog goes
    // away during the loop. All files of one pick therefore carry the same responder, even if
    // "Raised by" is edited meanwhile.
    const QString responder = rfiEvidenceResponder(m_state);
    relayout();
    // The entries are collected apart from the state and added together at the end, so a batch
    // that fails half way adds none. The paths in `stored` are kept as well, since files already
    // uploaded must be removed if the batch is not used.
    QList<QCborMap> entries;
    QStringList stored;
    std::optional<QString> failure;
    for (const PickedFile &file : files) {
        // An empty file is passed over without an upload or an entry, and the rest of the pick
        // goes on.
        if (file.bytes.isEmpty()) {
            continue;
        }
        const QString contentType = rfiEvidenceContentType(file.name);
        try {
            // The 30 seconds apply to each file, not to the whole pick, so ten files may take up
            // to five minutes.
            const QString path = co_await async::withTimeout(
                services.uploadEvidence(file.bytes, contentType, file.name, projectId, recordId),
                std::chrono::seconds(30), QStringLiteral("The upload timed out."));
            stored.append(path);
            entries.append(rfiEvidenceEntry(file.name, path, contentType, services.now().toUTC(), responder));
        } catch (const std::exception &) {
            // The message is only noted here, because co_await is not allowed inside a handler;
            // the clean-up follows after the loop.
            failure = failureMessage(std::current_exception());
        }
        // One failure ends the batch. With three files of which the second fails, the first is in
        // `stored` and the third is never sent. A closed dialog ends it too, after the upload
        // under way has finished.
        if (failure || !self) {
            break;
        }
    }
    if (!self) {
        // Nobody will save these: take them away again, whatever happens.
        if (!stored.isEmpty() && services.deleteEvidence) {
            try {
                co_await services.deleteEvidence(stored);
            } catch (const std::exception &error) {
                qCWarning(lcRecords) << "Removing uploads of a closed dialog failed:" << failureMessage(error);
            }
        }
        co_return;
    }
    // Recorded whether or not the batch succeeded, so that done() can remove the files if the
    // dialog closes without a save. The list also goes to m_removedEvidence after a failure, which
    // covers the other ending, a save.
    m_sessionUploads.append(stored);
    if (failure) {
        // This pick's files are kept out of the list; they go when the dialog closes.
        m_removedEvidence.append(stored);
        if (services.showMessage) {
            services.showMessage(this, QString::fromUtf8(uploadFailedPrefix) + *failure);
        }
    } else {
        m_state.rfiEvidenceFiles.append(entries);
    }
    // Reached after success and failure alike, so the button becomes usable again. The rebuild
    // also shows any new entries.
    m_uploadingEvidence = false;
    relayout();
}

// The entry is taken by value because the button that holds the original may be deleted by a
// rebuild while this waits. A reference would then dangle.
QCoro::Task<> ActionEditDialog::openRfiEvidenceFile(QCborMap entry) {
    const QString path = evidencePathOf(entry);
    // The path comes from stored record data, so it is checked against the project before a link
    // is requested. An entry with any other path does nothing when opened.
    if (path.isEmpty() || !isOwnRecordEvidencePath(path, m_item.projectId) || !m_services.evidenceLink) {
        co_return;
    }
    const QPointer<ActionEditDialog> self(this);
    // A copy for the same reason as in the upload: the link service must stay alive while its
    // coroutine runs, even if the dialog is destroyed. The link is still opened in that case; only
    // the error message needs the dialog.
    const ActionEditorServices services = m_services;
    try {
        const QString link = co_await services.evidenceLink(path);
        if (services.openUrl) {
            co_await services.openUrl(link);
        }
    } catch (const std::exception &) {
        if (self && services.showMessage) {
            services.showMessage(self, QString::fromUtf8(openFailedPrefix) + failureMessage(std::current_exception()));
        }
    }
}

void ActionEditDialog::removeRfiEvidenceFile(const QCborMap &entry) {
    // The path is copied out before anything changes, since the entry belongs to a button of the
    // body that is about to be replaced. Entries are matched by path, so two that point to one
    // file leave the list together.
    const QString path = evidencePathOf(entry);
    m_state.rfiEvidenceFiles.removeIf([&path](const QCborMap &candidate) { return evidencePathOf(candidate) == path; });
    // The stored file is not touched yet. save() passes the path on, while a cancelled dialog
    // leaves the file of a saved record in place. The contains() test keeps a path from being
    // listed twice.
    if (!path.trimmed().isEmpty() && !m_removedEvidence.contains(path)) {
        m_removedEvidence.append(path);
    }
    relayout();
}

QCoro::Task<> ActionEditDialog::markSiteSurveyLocation() {
    // Looked up again at the click, and kept as a local copy while the picker is open. An id that
    // matches no drawing ends here without a picker.
    const std::optional<ProjectActionItem> drawing = findActionDrawing(m_drawings, m_state.surveyDrawingId);
    if (!drawing || !m_services.pickLocation) {
        co_return;
    }
    const QPointer<ActionEditDialog> self(this);
    const std::optional<QPointF> point =
        co_await m_services.pickLocation(this, *drawing, m_state.surveyLocation, QColor(surveyMarkerTeal));
    // Cancelling the picker keeps the point marked earlier.
    if (self && point) {
        self->m_state.surveyLocation = *point;
        self->relayout();
    }
}

QCoro::Task<> ActionEditDialog::editSiteSurveySketch(std::optional<QString> title) {
    if (!m_services.markUp) {
        co_return;
    }
    const QPointer<ActionEditDialog> self(this);
    // An existing sketch is opened for further drawing; without one the user starts on a blank
    // sheet. The sheet is not put in the state first, so cancelling leaves the survey without a
    // sketch.
    const QString image = m_state.surveySketch.value_or(markup::blankSketchDataUrl());
    const std::optional<QString> marked =
        co_await m_services.markUp(this, image, title.value_or(QStringLiteral("Survey sketch")));
    // An empty result is treated like a cancel, so it cannot replace a sketch with nothing.
    // Removing one is done by its own button.
    if (self && marked && !marked->isEmpty()) {
        self->m_state.surveySketch = *marked;
        self->relayout();
    }
}

QCoro::Task<> ActionEditDialog::pickSiteSurveySketch() {
    if (!m_services.pickSketchPhoto) {
        co_return;
    }
    const QPointer<ActionEditDialog> self(this);
    const QStringList photos = co_await m_services.pickSketchPhoto(this);
    // A survey holds one sketch, so only the first photo is used, and it replaces any sketch
    // already there. An empty list means nothing was picked.
    if (self && !photos.isEmpty()) {
        self->m_state.surveySketch = photos.first();
        self->relayout();
    }
}

// Builds the replacement record and closes. Nothing is sent to the backend here; the caller
// receives the new record together with the evidence paths that are no longer needed.
void ActionEditDialog::save() {
    ActionEditResult result;
    result.updated = updatedActionItem(m_item, m_state, m_drawings, m_services.now());
    // Evidence taken off the list, and files of failed picks, go once the record is saved.
    for (const QString &path : m_removedEvidence) {
        // Only paths of this record's own project are passed on for deletion. Any other path is
        // left out, though its entry has still gone from the list.
        if (isOwnRecordEvidencePath(path, m_item.projectId)) {
            result.removedEvidencePaths.append(path);
        }
    }
    // Must be set before accept(), because accept() runs done(), which looks at m_result to decide
    // whether the uploads belong to a saved record.
    m_result = result;
    accept();
}

void ActionEditDialog::requestDelete() {
    // `updated` stays empty, so done() treats this as not saved and removes the files uploaded in
    // this dialog. The record itself is not deleted here; the caller gets the request.
    ActionEditResult result;
    result.deleteRequested = true;
    m_result = result;
    accept();
}

bool ActionEditDialog::hasChanges() const {
    // Both built at one time, so only what the user changed can differ.
    const QDateTime now = m_services.now();
    // Compares the rows that would be stored, not the two states, so an edit that leads to the
    // same row does not count as a change. Files uploaded and kept do count, as the evidence
    // entries are part of the record.
    return updatedActionItem(m_item, m_state, m_drawings, now).toRowWithIdentity() !=
           updatedActionItem(m_item, m_openedState, m_drawings, now).toRowWithIdentity();
}

// Close and Cancel share this way out, so both pass the unsaved test set in the constructor.
void ActionEditDialog::closeByUser() { m_guard->closeByUser(); }

// Both accept() and reject() end here, which makes it the one place where uploads without a saved
// record are cleaned up. It starts the removal and closes without waiting for it.
void ActionEditDialog::done(int code) {
    const bool saved = m_result && m_result->updated;
    if (!saved && !m_sessionUploads.isEmpty() && m_services.deleteEvidence) {
        // Files uploaded here belong to no saved record: remove them, ignoring failures.
        QStringList paths;
        for (const QString &path : std::as_const(m_sessionUploads)) {
            // The same project check as in save(), so a path outside the project is never sent for
            // deletion.
            if (isOwnRecordEvidencePath(path, m_item.projectId)) {
                paths.append(path);
            }
        }
        // Emptied before the removal starts, so a second call of done() does not ask for the same
        // files again.
        m_sessionUploads.clear();
        // The lambda captures nothing and gets the service and the paths as parameters. Parameters
        // by value are stored in the coroutine's frame, whereas captures would die with this
        // temporary lambda while the removal is still running. The frame does not refer to the
        // dialog, which may be deleted meanwhile.
        async::detach(
            [](std::function<QCoro::Task<>(QStringList)> remove, QStringList paths) -> QCoro::Task<> {
                try {
                    co_await remove(std::move(paths));
                } catch (const std::exception &error) {
                    qCWarning(lcRecords) << "Removing unsaved evidence failed:" << failureMessage(error);
                }
            }(m_services.deleteEvidence, paths),
            QCoreApplication::instance(), lcRecords);
    }
    QDialog::done(code);
}

QCoro::Task<std::optional<ActionEditResult>> showActionEditDialog(QWidget *parent, ProjectActionItem item,
                                                                  QList<ProgrammeTask> programmeTasks,
                                                                  QList<ProjectActionItem> drawingItems,
                                                                  QString dateFormat,
                                                                  ActionEditorServices::PickDate pickDate) {
    // The parent also serves as the context for storage, so it must sit below a provider container
    // with a client; otherwise the evidence actions fail with the sign-in message. The form itself
    // still opens.
    ActionEditorServices services = ActionEditorServices::standard(parent, std::move(pickDate));
    return showActionEditDialogWith(parent, std::move(item), std::move(programmeTasks), std::move(drawingItems),
                                    std::move(dateFormat), std::move(services));
}

QCoro::Task<std::optional<ActionEditResult>>
showActionEditDialogWith(QWidget *parent, ProjectActionItem item, QList<ProgrammeTask> programmeTasks,
                         QList<ProjectActionItem> drawingItems, QString dateFormat, ActionEditorServices services) {
    // A QPointer, because the dialog is a child of `parent` and is destroyed with it, possibly
    // during the wait below.
    QPointer<ActionEditDialog> dialog =
        new ActionEditDialog(parent, std::move(item), std::move(programmeTasks), std::move(drawingItems),
                             std::move(dateFormat), std::move(services));
    // Attached before open(), which returns at once, so the end of the dialog is awaited from the
    // start.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // The dialog was destroyed together with its parent, so there is no result to read; the caller
    // sees the same as after a cancel.
    if (!dialog) {
        co_return std::nullopt;
    }
    // This is the dialog's own result(), which hides the integer one of QDialog; it is empty when
    // the user closed without saving or deleting. It is copied out before the dialog is released.
    // deleteLater() is used because this may resume inside one of the dialog's own signals.
    std::optional<ActionEditResult> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

} // namespace pellorin::project_records
