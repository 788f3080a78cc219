/*
 * Builds the numbered row of one tender workflow step, its status button and the dialog that
 * changes the status. Row and button each listen to the workflow provider of their tender and
 * redraw from what it delivers, so neither repaints itself directly after a save. A menu choice
 * starts the edit, which awaits the current workflow, opens the dialog with the note to start from
 * and passes it a callback that writes through the repository. Widgets can be destroyed during
 * these waits, so the coroutines hold guarded pointers and their own copies of what they need
 * later.
 */
#include "features/design/presentation/tender_workflow_row.h"
#include <QCoreApplication>
#include "features/design/data/design_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "model/records/data/design_providers.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::design {

namespace {

const QString workflowSaveFailure = QStringLiteral("Could not save. Check your access and connection, then retry.");

struct WorkflowChoice {
    const char *label;
    const char *status;
};
// Both texts are read with fromLatin1, so characters outside Latin-1 would come out wrong. The
// second one is the value that edit() hands on to the repository.
constexpr WorkflowChoice workflowChoices[] = {
    {"Mark completed", "completed"},
    {"Not applicable (N/A)", "na"},
    {"Reopen", "open"},
};

} // namespace

WorkflowStepStatusButton::WorkflowStepStatusButton(QString tenderId, QString step, QString stepLabel,
                                                   bool hideStatusText, QWidget *parent)
    : QToolButton(parent), m_tenderId(std::move(tenderId)), m_step(std::move(step)), m_label(std::move(stepLabel)),
      m_hideStatusText(hideStatusText) {
    setObjectName(QStringLiteral("workflowStepStatus"));
    setToolTip(m_label + QStringLiteral(" status"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (m_hideStatusText) {
        // The "more" mark alone, framed as the other small icon buttons, without a menu chevron over it.
        setStyleRole(this, "variant", QStringLiteral("icon"));
    }
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto *menu = new QMenu(this);
    for (const WorkflowChoice &choice : workflowChoices) {
        QAction *action = menu->addAction(QString::fromLatin1(choice.label));
        const QString status = QString::fromLatin1(choice.status);
        action->setData(status);
        // The status is captured by value, because the loop's own string is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this,
                [this, status] { async::detach(edit(status), QCoreApplication::instance(), lcDesign); });
    }
    setMenu(menu);
    // Draws once from the still empty workflow, so the button has a text before the provider
    // delivers anything.
    refresh();
    follow();
}

QString WorkflowStepStatusButton::statusText() const {
    const std::optional<QString> status = workflowStatus(m_workflow, m_step);
    return status ? workflowStatusText(*status) : QStringLiteral("Set status");
}

void WorkflowStepStatusButton::refresh() {
    // A horizontal "more" mark follows the text (or stands alone inside a step row).
    const QString more = QStringLiteral("\u22EF");
    // With nothing stored this gives "Set status", two spaces and the mark; with the text hidden
    // it gives the mark alone.
    setText(m_hideStatusText ? more : statusText() + QStringLiteral("  ") + more);
}

void WorkflowStepStatusButton::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            tenderWorkflowProvider(m_tenderId), this,
            [this](const state::AsyncValue<TenderWorkflow> &workflow) {
                // A value that comes together with an error is dropped too, so loading and failure
                // both show as no stored status instead of a possibly outdated one.
                m_workflow = workflow.hasValue() && !workflow.hasError() ? workflow.value() : TenderWorkflow();
                refresh();
            },
            true);
    });
}

QCoro::Task<> WorkflowStepStatusButton::edit(QString status) {
    // The button and the container can both be deleted while the coroutine is suspended; the
    // guarded pointers then turn null instead of dangling.
    QPointer<WorkflowStepStatusButton> button = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope) {
        co_return;
    }
    // Copied before the first suspension, since the members cannot be read once the button is
    // gone.
    const QString tenderId = m_tenderId;
    const QString step = m_step;
    TenderWorkflow workflow;
    // A failed read ends the edit here, as the dialog would otherwise open without the note that
    // is already stored.
    try {
        auto reading = scope->future(tenderWorkflowProvider(tenderId));
        workflow = co_await std::move(reading);
    } catch (...) {
        if (button) {
            showTransientMessage(button, QStringLiteral("Could not load the current status. Please retry."));
        }
        co_return;
    }
    // Both are checked again after the wait: the container is read next, and window() and m_label
    // belong to the button.
    if (!button || !scope) {
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    // Captures copies and a shared repository but not the button, so a save still works if the
    // button is deleted while the dialog is open.
    auto save = [repository, tenderId, step, status](QString note) {
        return repository->setTenderWorkflowStep(tenderId, step, status, note);
    };
    auto dialog = showWorkflowStepDialog(window(), status, m_label, workflowStartingNote(workflow, step), save);
    co_await std::move(dialog); // a saved step tells the tender's workflow readers
}

// Opens the dialog and suspends until it finishes. The answer comes from a shared flag that is set
// after the write has returned, not from the dialog's result code, so a failed save leaves the
// dialog open for another try and the answer at false.
QCoro::Task<bool> showWorkflowStepDialog(QWidget *parent, QString status, QString stepLabel, QString startingNote,
                                         std::function<QCoro::Task<>(QString note)> save) {
    const QPointer<DialogFrame> dialog =
        new DialogFrame(parent, workflowStatusText(status) + QStringLiteral(" \u2014 ") + stepLabel, 520);
    dialog->setObjectName(QStringLiteral("workflowStepDialog"));
    // The dialog deletes itself on closing, which is why it is held by a guarded pointer and the
    // answer is kept outside it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PellorinTheme::applyTo(dialog, PellorinTheme::dark());
    dialog->content()->addWidget(wrappedLabel(
        QStringLiteral("You can use your own spreadsheet or process. This updates the checklist without changing "
                       "the records, approvals, tender submission or award.")));
    auto *note = new QPlainTextEdit(startingNote);
    note->setObjectName(QStringLiteral("workflowNote"));
    // Room for three text lines plus 16 pixels: a line spacing of 18 gives 18 * 3 + 16 = 70.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 3 + 16);
    dialog->content()->addWidget(captionedControl(QStringLiteral("Note or supporting document link (optional)"), note));
    auto *error = roleLabel(QString(), QStringLiteral("error"));
    error->setObjectName(QStringLiteral("workflowError"));
    error->hide();
    dialog->content()->addWidget(error);
    PellorinButton *cancel = dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *confirm = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save status"));
    confirm->setObjectName(QStringLiteral("workflowSave"));
    // The note keeps to the backend's limit as it is typed.
    QObject::connect(note, &QPlainTextEdit::textChanged, note, [note] {
        const QString text = note->toPlainText();
        // Setting the text emits textChanged again, but the nested run finds the text at the limit
        // and stops there. The cursor is moved because setPlainText puts it back at the start.
        if (text.size() > tenderWorkflowNoteLimit) {
            note->setPlainText(text.left(tenderWorkflowNoteLimit));
            note->moveCursor(QTextCursor::End);
        }
    });
    // Shared between this function and the detached save, as either of them may end first.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, note, error, cancel, confirm, save, saved] {
        // The inner lambda captures nothing and takes everything as parameters, because parameters
        // are copied into the coroutine frame. Captures would live in the temporary lambda object,
        // which is destroyed while the write is still pending.
        async::detach(
            [](QPointer<DialogFrame> frame, QPlainTextEdit *noteEdit, QLabel *errorLabel, PellorinButton *cancelButton,
               PellorinButton *saveButton, std::function<QCoro::Task<>(QString)> write,
               std::shared_ptr<bool> done) -> QCoro::Task<> {
                // Locking the controls during the write keeps a second click from starting another
                // save and the note from changing under it.
                const auto setSaving = [&](bool saving) {
                    noteEdit->setEnabled(!saving);
                    cancelButton->setEnabled(!saving);
                    saveButton->setEnabled(!saving);
                    saveButton->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save status"));
                };
                setSaving(true);
                errorLabel->hide();
                const QString text = noteEdit->toPlainText().trimmed();
                try {
                    auto call = write(text);
                    co_await std::move(call);
                } catch (...) {
                    // The note, label and buttons are plain pointers to children of the dialog, so
                    // they may be touched after the wait only while the dialog still exists.
                    if (frame) {
                        setSaving(false);
                        errorLabel->setText(workflowSaveFailure);
                        errorLabel->show();
                    }
                    co_return;
                }
                *done = true;
                // Accepting comes after the flag is set, since finishing the dialog resumes the
                // function that reads it.
                if (frame) {
                    frame->accept();
                }
            }(dialog, note, error, cancel, confirm, save, saved),
            dialog, lcDesign);
    });
    // Created before the dialog opens, so it is in place before the user can close it.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    co_return *saved;
}

TenderWorkflowRow::TenderWorkflowRow(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("tenderWorkflowRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    // Shows the step's defaults first, so the layout holds a row before any workflow arrives.
    present(TenderWorkflow());
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            tenderWorkflowProvider(m_options.tenderId), this,
            [this](const state::AsyncValue<TenderWorkflow> &workflow) {
                present(workflow.hasValue() && !workflow.hasError() ? workflow.value() : TenderWorkflow());
            },
            true);
    });
}

// Works out the state from the stored workflow and the step's defaults, then replaces the whole
// inner row instead of updating it. Each call also makes a new status button, which follows the
// provider by itself, so pointers from row() are good only until the next delivery.
void TenderWorkflowRow::present(const TenderWorkflow &workflow) {
    m_state = tenderWorkflowRowState(workflow, m_options.step,
                                     TenderWorkflowRowDefaults{m_options.description, m_options.completedByDefault,
                                                               m_options.notApplicableByDefault,
                                                               m_options.defaultStatusText});
    PreconstructionWorkflowRow::Options row;
    row.number = m_options.number;
    row.title = m_options.label;
    row.detail = m_state.description;
    row.icon = m_options.icon;
    row.ready = m_state.completed;
    row.notRequired = m_state.notApplicable;
    // No status text of its own: the row's pill says what its progress is ("To complete", "Ready").
    if (!m_state.statusText.isEmpty()) {
        row.statusLabel = m_state.statusText;
    }
    row.onTap = m_options.onTap;
    // The button hides its text here because the row shows the status itself.
    row.statusButton = new WorkflowStepStatusButton(m_options.tenderId, m_options.step, m_options.label, true);
    auto *next = new PreconstructionWorkflowRow(std::move(row));
    if (m_row) {
        layout()->replaceWidget(m_row, next);
        m_row->hide(); // gone at once, not drawn under its successor until it is deleted
        // Deleted later rather than at once, so code of the old row that is still on the call
        // stack can return.
        m_row->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    m_row = next;
}

} // namespace pellorin::design
