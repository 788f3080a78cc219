/*
 * Runs the dialog that creates or edits one design record and saves it through the repository. The
 * constructor fills the widgets from the stored record or from a blank one. Text and stage stay in
 * their widgets until draft() reads them, while the due date, linked responsibility and status
 * live in members that the handlers update. For a deliverable, follow() listens to the project's
 * records and refills the responsibility list on each update. save() drafts, validates, locks the
 * form and awaits the repository, then closes the dialog or unlocks it with a message.
 */
#include "features/design/presentation/design_record_editor.h"
#include "features/design/data/design_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/ids.h"
#include "model/records/data/design_providers.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::design {

namespace {

// The seven text fields, in the order the editor shows them.
struct EditorField {
    // Becomes the object name of the line edit. field() and draft() look the edit up by it, so a
    // renamed key has to change there and in the constructor's value map too.
    const char *key;
    // Null means that the caption is made from the record's kind when the editor is built.
    const char *label;
};
// Position decides placement: the first entry goes above the stage box, the last below the notes,
// and the rest between them.
constexpr EditorField editorTextFields[] = {
    {"title", nullptr},
    {"package", "Package / discipline"},
    {"owner", "Responsible person / consultant"},
    {"reference", "Drawing, document or meeting reference"},
    {"revision", "Revision / issue"},
    {"evidence", "Evidence reference or document link"},
};

// Used when a failure brings no message of its own and when no provider container can be found.
const QString editorSaveFailure =
    QStringLiteral("Save failed. Check your connection and access, then retry. Your entries are still here.");

// Day and month have no leading zeros, so the fifth of March begins "5/3/". Without a date the
// text serves as a prompt.
QString editorDateText(const std::optional<QDate> &date) {
    return date ? QStringLiteral("%1/%2/%3").arg(date->day()).arg(date->month()).arg(date->year())
                : QStringLiteral("Required date / meeting date");
}

} // namespace

// The base class is built first, so the title can still read `inputs` before it is moved away.
// After that only m_inputs may be read, and m_kind relies on being declared after it.
DesignRecordEditor::DesignRecordEditor(QWidget *parent, DesignRecordEditorInputs inputs)
    : DialogFrame(parent,
                  inputs.record ? QStringLiteral("Edit design record")
                                : QStringLiteral("New ") + designkind::label(inputs.kind).toLower(),
                  650),
      m_inputs(std::move(inputs)), m_kind(m_inputs.record ? m_inputs.record->kind : m_inputs.kind) {
    setObjectName(QStringLiteral("designRecordEditor"));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    // A new record starts from a default one, so the code below fills the widgets the same way in
    // both cases.
    const DesignRecord stored = m_inputs.record.value_or(DesignRecord());
    m_dueDate = stored.dueDate;
    m_responsibilityId = stored.responsibilityId;
    m_responsibilityTitle = stored.responsibilityTitle;
    // A stored record that needs review starts again as open, so saving an edit does not carry the
    // earlier approval over unless a reviewer picks it again.
    m_statusValue = m_inputs.record && !stored.needsReview() ? stored.status : DesignRecordStatus::open;

    QVBoxLayout *column = content();
    if (m_inputs.record && stored.needsReview()) {
        auto *notice = roleLabel(
            QStringLiteral("Changes require a fresh review. The previously approved revision stays in the history."),
            QStringLiteral("note"));
        notice->setObjectName(QStringLiteral("freshReviewNotice"));
        column->addWidget(notice);
    }
    // The keys must match editorTextFields. A key missing here would show as an empty field
    // without any error, and saving would then store that empty text.
    const QMap<QString, QString> values{{"title", stored.title},       {"package", stored.package},
                                        {"owner", stored.owner},       {"reference", stored.reference},
                                        {"revision", stored.revision}, {"evidence", stored.evidence}};
    auto addField = [&](const EditorField &spec) {
        const QString key = QLatin1String(spec.key);
        auto *edit = new QLineEdit(values.value(key));
        edit->setObjectName(key);
        m_fields.append(edit);
        const QString label =
            spec.label ? QLatin1String(spec.label) : designkind::label(m_kind) + QStringLiteral(" \u2014 title");
        column->addWidget(captionedControl(label, edit));
    };
    addField(editorTextFields[0]);

    m_stage = new QComboBox;
    m_stage->setObjectName(QStringLiteral("stage"));
    m_stage->addItem(QStringLiteral("Not assigned"));
    for (const DesignStage stage : designstage::all()) {
        // The stage name travels as item data, and draft() turns it back into a stage. "Not
        // assigned" carries no data, so it reads back as empty text.
        m_stage->addItem(designstage::label(stage), designstage::name(stage));
    }
    // "Not assigned" takes index 0 and shifts the stages by one: stage number 3 sits at index 4.
    // This needs designstage::all() to list the stages in number order, starting from 0.
    m_stage->setCurrentIndex(stored.ribaStage ? designstage::number(*stored.ribaStage) + 1 : 0);
    column->addWidget(captionedControl(QStringLiteral("RIBA stage"), m_stage));
    column->addWidget(roleLabel(QStringLiteral("Stage of the information, independent of tender status."),
                                QStringLiteral("caption")));

    if (m_kind == DesignRecordKind::deliverable) {
        m_responsibility = new QComboBox;
        m_responsibility->setObjectName(QStringLiteral("responsibility"));
        // QComboBox::activated fires for the user's choice only, so refilling the box or setting
        // its index from code does not change the stored link.
        connect(m_responsibility, &QComboBox::activated, this, &DesignRecordEditor::chooseResponsibility);
        column->addWidget(captionedControl(QStringLiteral("Linked responsibility (optional)"), m_responsibility));
        m_responsibilityLoading = new QProgressBar;
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        m_responsibilityLoading->setRange(0, 0);
        m_responsibilityLoading->setTextVisible(false);
        m_responsibilityLoading->setFixedHeight(3);
        column->addWidget(m_responsibilityLoading);
        m_responsibilityFailed =
            roleLabel(QStringLiteral("Responsibilities could not be loaded. Existing links will be kept."),
                      QStringLiteral("note"));
        m_responsibilityFailed->setObjectName(QStringLiteral("responsibilitiesFailed"));
        m_responsibilityFailed->hide();
        column->addWidget(m_responsibilityFailed);
    }
    // Leaves out both ends of the table: with six entries this adds indexes 1 to 4.
    for (std::size_t i = 1; i < std::size(editorTextFields) - 1; ++i) {
        addField(editorTextFields[i]);
    }
    m_notes = new QPlainTextEdit(stored.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
    column->addWidget(captionedControl(m_kind == DesignRecordKind::meeting
                                           ? QStringLiteral("Minutes and decisions \u2014 track follow-up tasks in "
                                                            "Project actions")
                                           : QStringLiteral("Scope, responsibilities, dependencies and notes"),
                                       m_notes));
    addField(editorTextFields[std::size(editorTextFields) - 1]);

    auto *dateRow = new QHBoxLayout;
    m_dateLabel = new QLabel;
    m_dateLabel->setObjectName(QStringLiteral("dueDate"));
    dateRow->addWidget(m_dateLabel, 1);
    m_clearDate = symbolButton(QStringLiteral("event_busy"), QStringLiteral("Clear date"));
    m_clearDate->setObjectName(QStringLiteral("clearDate"));
    connect(m_clearDate, &QToolButton::clicked, this, &DesignRecordEditor::clearDate);
    m_pickDate = symbolButton(QStringLiteral("calendar_today"), QStringLiteral("Choose date"));
    m_pickDate->setObjectName(QStringLiteral("chooseDate"));
    // A click handler cannot await, so the coroutine is handed to async::detach. The Save button
    // does the same.
    connect(m_pickDate, &QToolButton::clicked, this, [this] { async::detach(chooseDate(), this, lcDesign); });
    dateRow->addWidget(m_clearDate);
    dateRow->addWidget(m_pickDate);
    column->addLayout(dateRow);
    // Called only now because it uses the label and both date buttons.
    showDate();

    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("status"));
    for (const DesignRecordStatus status : designStatusChoices(m_kind)) {
        // Without canApprove, the statuses that need a review are not offered at all.
        if (designstatus::needsReview(status) && !m_inputs.canApprove) {
            continue;
        }
        m_status->addItem(designstatus::label(status), designstatus::name(status));
    }
    // Setting the index from code does not fire `activated`, so m_statusValue stays as it is.
    // draft() reads that member and not the box.
    m_status->setCurrentIndex(m_status->findData(designstatus::name(m_statusValue)));
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        // A name that cannot be read back leaves the earlier status in place.
        if (const auto status = designstatus::fromName(m_status->itemData(index).toString())) {
            m_statusValue = *status;
        }
    });
    column->addWidget(captionedControl(QStringLiteral("Review status"), m_status));
    if (!m_inputs.canApprove) {
        column->addWidget(
            roleLabel(QStringLiteral("Only an authorised reviewer can approve or issue information."), "caption"));
    }
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->hide();
    column->addWidget(m_error);

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("editorSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcDesign); });
    // Comes last because follow() calls showResponsibilities() at once, which needs the box, the
    // bar and the failure note to exist.
    follow();
}

// Finds line edits only, so "notes" and any unknown key give null. draft() uses the result
// unchecked, which holds as long as its keys are in editorTextFields.
QLineEdit *DesignRecordEditor::field(const QString &key) const {
    for (QLineEdit *edit : m_fields) {
        if (edit->objectName() == key) {
            return edit;
        }
    }
    return nullptr;
}

// isHidden() reports whether the label itself was hidden. isVisible() would also be false while
// the dialog is not on screen, and would lose a message that has been set.
QString DesignRecordEditor::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void DesignRecordEditor::follow() {
    // The box exists for deliverables only, so editors of other kinds do not listen to the
    // register.
    if (!m_responsibility) {
        return;
    }
    // Shows the loading state and the stored link until the first records arrive.
    showResponsibilities(state::AsyncValue<QList<DesignRecord>>::loading());
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            designRecordsProvider(m_inputs.projectId), this,
            [this](const state::AsyncValue<QList<DesignRecord>> &records) { showResponsibilities(records); }, true);
    });
}

void DesignRecordEditor::showResponsibilities(const state::AsyncValue<QList<DesignRecord>> &records) {
    // An error that comes with an earlier value does not count as failed, because the list can
    // still be filled from that value.
    const bool failed = records.hasError() && !records.hasValue();
    m_responsibilityLoading->setVisible(!records.hasValue() && !records.hasError());
    m_responsibilityFailed->setVisible(failed);
    if (!records.hasValue()) {
        // Until the register is there the stored link stands and cannot be changed.
        m_responsibility->setEnabled(false);
        // The count test keeps the stored link from being added twice when this runs first for
        // loading and then for a failure.
        if (m_responsibility->count() == 0 && m_responsibilityId) {
            m_responsibility->addItem(m_responsibilityTitle, *m_responsibilityId);
        }
        return;
    }
    // Kept as a member because chooseResponsibility() looks up the title and owner of the chosen
    // record here.
    m_teamRecords.clear();
    for (const DesignRecord &record : records.value()) {
        if (record.kind == DesignRecordKind::team) {
            m_teamRecords.append(record);
        }
    }
    // Keeps the box silent towards its listeners until the function ends, while it is cleared,
    // refilled and given its index.
    const QSignalBlocker quiet(m_responsibility);
    m_responsibility->clear();
    // The empty id stands for no link, and chooseResponsibility() turns it into an unset
    // m_responsibilityId.
    m_responsibility->addItem(QStringLiteral("No linked responsibility"), QString());
    const bool linkedStillThere =
        m_responsibilityId && std::any_of(m_teamRecords.begin(), m_teamRecords.end(),
                                          [&](const DesignRecord &team) { return team.id == *m_responsibilityId; });
    // A link whose team record has gone stays selectable under its stored title, so opening and
    // saving the deliverable does not drop it silently.
    if (m_responsibilityId && !linkedStillThere) {
        m_responsibility->addItem(QStringLiteral("Removed: ") + m_responsibilityTitle, *m_responsibilityId);
    }
    for (const DesignRecord &team : m_teamRecords) {
        m_responsibility->addItem(team.title, team.id);
    }
    // Without a link the index is -1 and the box shows no selection. With one, the id is found
    // among the entries just added.
    m_responsibility->setCurrentIndex(m_responsibilityId ? m_responsibility->findData(*m_responsibilityId) : -1);
    // An update may arrive while a save is running, and it must not unlock the box then.
    m_responsibility->setEnabled(!m_saving);
}

void DesignRecordEditor::chooseResponsibility(int index) {
    const QString id = m_responsibility->itemData(index).toString();
    m_responsibilityId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    m_responsibilityTitle.clear();
    for (const DesignRecord &team : m_teamRecords) {
        if (team.id == id) {
            m_responsibilityTitle = team.title;
            QLineEdit *owner = field(QStringLiteral("owner"));
            // The owner is filled in only when blank, so a name the user typed is not replaced.
            if (owner->text().trimmed().isEmpty()) {
                owner->setText(team.owner);
            }
        }
    }
}

void DesignRecordEditor::showDate() {
    m_dateLabel->setText(editorDateText(m_dueDate));
    // The buttons take their state from m_saving, which is why setSaving() ends by calling this.
    m_clearDate->setEnabled(!m_saving);
    m_pickDate->setEnabled(!m_saving);
}

void DesignRecordEditor::clearDate() {
    m_dueDate.reset();
    showDate();
}

QCoro::Task<> DesignRecordEditor::chooseDate() {
    // The editor can be destroyed while the picker is open. After the await everything goes
    // through this pointer, which is then null, and not through `this`.
    QPointer<DesignRecordEditor> editor = this;
    const QDate initial = m_dueDate.value_or(QDate::currentDate());
    auto pick = m_inputs.pickDate ? m_inputs.pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1))
                                  : showPellorinDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    // No value means that no date was chosen, and the earlier one stays.
    const std::optional<QDate> chosen = co_await std::move(pick);
    if (editor && chosen) {
        editor->m_dueDate = chosen;
        editor->showDate();
    }
}

DesignRecord DesignRecordEditor::draft() const {
    const std::optional<DesignRecord> &stored = m_inputs.record;
    DesignRecord record;
    record.id = stored ? stored->id : newUuidV4();
    record.projectId = m_inputs.projectId;
    record.kind = m_kind;
    record.title = field(QStringLiteral("title"))->text();
    record.package = field(QStringLiteral("package"))->text();
    record.owner = field(QStringLiteral("owner"))->text();
    record.reference = field(QStringLiteral("reference"))->text();
    record.revision = field(QStringLiteral("revision"))->text();
    record.notes = m_notes->toPlainText();
    record.evidence = field(QStringLiteral("evidence"))->text();
    // The editor has no field for the current update, so it is copied from the stored record;
    // otherwise saving would erase it.
    record.currentUpdate = stored ? stored->currentUpdate : QString();
    record.ribaStage = designstage::fromName(m_stage->currentData().toString());
    record.responsibilityId = m_responsibilityId;
    record.responsibilityTitle = m_responsibilityTitle;
    record.dueDate = m_dueDate;
    record.status = m_statusValue;
    // A stored record goes out with the version it was opened with, and a new one with 0, as
    // records built from a company entry do.
    record.version = stored ? stored->version : 0;
    return record;
}

void DesignRecordEditor::setSaving(bool saving) {
    // Set before the widgets are touched, because showDate() at the end reads it.
    m_saving = saving;
    for (QLineEdit *edit : m_fields) {
        edit->setEnabled(!saving);
    }
    m_notes->setEnabled(!saving);
    m_stage->setEnabled(!saving);
    m_status->setEnabled(!saving);
    if (m_responsibility) {
        // After a failed load the box stays locked when saving ends, since it holds no list to
        // choose from.
        m_responsibility->setEnabled(!saving && !m_responsibilityFailed->isVisible());
    }
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    showDate();
}

// No message clears the text and hides the label; save() uses this to remove an earlier error when
// it tries again.
void DesignRecordEditor::showError(const std::optional<QString> &message) {
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

QCoro::Task<> DesignRecordEditor::save() {
    // A second call during a running save does nothing. The flag is set before the first await, so
    // no other call can slip in between.
    if (m_saving) {
        co_return;
    }
    QPointer<DesignRecordEditor> editor = this;
    // The record is fixed here and lives in the coroutine, so the save does not depend on the
    // widgets afterwards.
    const DesignRecord record = draft();
    // Checked before the form is locked, so a broken rule only needs its message shown.
    if (const std::optional<QString> problem = record.validate()) {
        showError(problem);
        co_return;
    }
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope) {
        showError(editorSaveFailure);
        co_return;
    }
    setSaving(true);
    showError(std::nullopt);
    // The shared pointer is held by the coroutine and keeps the repository alive until the save
    // ends, even if the editor goes first.
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    // The reason is only noted in the catch blocks and shown later, because the editor may no
    // longer exist when the await returns or throws.
    std::optional<QString> failure;
    try {
        auto saving = repository->save(record);
        co_await std::move(saving);
    } catch (const AppError &error) {
        failure = error.message().isEmpty() ? editorSaveFailure : error.message();
    } catch (...) {
        failure = editorSaveFailure;
    }
    // Closing the editor does not undo the save; only the steps that touch the widgets are
    // skipped.
    if (!editor) {
        co_return;
    }
    if (failure) {
        // The form is unlocked with its entries untouched, so the user can correct them and press
        // Save again.
        setSaving(false);
        showError(failure);
        co_return;
    }
    // Closes the dialog with Accepted, which showDesignRecordEditor() reports as true.
    accept();
}

QCoro::Task<bool> showDesignRecordEditor(QWidget *parent, DesignRecordEditorInputs inputs) {
    const QPointer<DesignRecordEditor> editor = new DesignRecordEditor(parent, std::move(inputs));
    // The dialog deletes itself once closed, so nothing here uses `editor` after the await.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Created before open(), so it is in place by the time the dialog can finish.
    DialogResult finished(editor);
    // open() returns at once and does not run an event loop of its own; the coroutine waits on the
    // next line instead.
    editor->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::design
