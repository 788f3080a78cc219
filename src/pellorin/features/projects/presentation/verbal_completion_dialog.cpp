/*
 * Shows the form that completes a project on a client's verbal approval, and the panel that lists
 * approvals already recorded. showVerbalCompletionDialog reads the repository from the provider
 * scope, opens the dialog and awaits its result. The save button starts a coroutine that
 * validates, locks the form through m_saving, calls the repository and then either accepts the
 * dialog or unlocks it with an error. The same flag blocks cancel, reject and window close while
 * the answer is pending. The history panel works apart from the dialog: it listens to a provider
 * and rebuilds its labels for each state it receives.
 */
#include "features/projects/presentation/verbal_completion_dialog.h"
#include <QCoreApplication>
#include "model/projects/data/projects_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/values/ids.h"
#include "core/widgets/clear_layout.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/domain/completion_signoff.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

namespace {

QLabel *fieldErrorLabel() {
    QLabel *label = roleLabel(QString(), QStringLiteral("error"));
    label->hide();
    return label;
}

// An absent error empties and hides the label, so a corrected field loses its old message at the
// next validation.
void showFieldError(QLabel *label, const std::optional<QString> &error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

VerbalCompletionDialog::VerbalCompletionDialog(QString projectId, std::shared_ptr<ProjectsRepository> repository,
                                               QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Pellorin · Verbal client sign-off"), 568), m_projectId(std::move(projectId)),
      m_repository(std::move(repository)), m_requestId(newUuidV4()) {
    setObjectName(QStringLiteral("verbalCompletionDialog"));
    QVBoxLayout *layout = content();
    layout->addWidget(wrappedLabel(
        QStringLiteral("Record the client’s verbal approval of all outstanding snags and complete this project. The "
                       "client name, comment, time and your identity will be retained as the completion record.")));

    m_name = new QLineEdit;
    m_name->setPlaceholderText(QStringLiteral("Client name"));
    m_name->setAccessibleName(QStringLiteral("Client name"));
    layout->addWidget(roleLabel(QStringLiteral("Client name"), QStringLiteral("caption"), false));
    layout->addWidget(m_name);
    m_nameError = fieldErrorLabel();
    layout->addWidget(m_nameError);

    m_comment = new QPlainTextEdit;
    m_comment->setPlaceholderText(QStringLiteral("Client comment / verbal approval"));
    m_comment->setAccessibleName(QStringLiteral("Client comment / verbal approval"));
    // Tab moves on to the next field instead of entering a tab character.
    m_comment->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 20 the box stays between 3 * 20 + 16 =
    // 76 and 5 * 20 + 16 = 116, and longer text scrolls.
    const int line = m_comment->fontMetrics().lineSpacing();
    m_comment->setMinimumHeight(3 * line + 16);
    m_comment->setMaximumHeight(5 * line + 16);
    layout->addWidget(roleLabel(QStringLiteral("Client comment / verbal approval"), QStringLiteral("caption"), false));
    layout->addWidget(m_comment);
    m_commentError = fieldErrorLabel();
    layout->addWidget(m_commentError);

    m_confirm = new QCheckBox(QStringLiteral("The client has verbally signed off all outstanding snags."));
    layout->addWidget(m_confirm);

    m_error = fieldErrorLabel();
    layout->addWidget(m_error);

    m_cancel = addButton(PellorinButton::Kind::text, QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Record sign-off & complete"));
    // The confirmation starts unticked, so the button starts disabled; the toggled handler and
    // setSaving apply the same rule afterwards.
    m_save->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving) {
            closeByUser();
        }
    });
    // A click handler cannot await, so the task is detached. It gets the application object rather
    // than this dialog, which can be destroyed while the request is running.
    connect(m_save, &QPushButton::clicked, this,
            [this] { async::detach(save(), QCoreApplication::instance(), lcProjects); });
    connect(m_confirm, &QCheckBox::toggled, this, [this] { m_save->setEnabled(!m_saving && m_confirm->isChecked()); });
}

// isHidden() reads the label's own state, so the text is also returned while the dialog is not on
// screen, when isVisible() would be false.
QString VerbalCompletionDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Both checks run before their results are combined, so two bad fields show both messages in one
// attempt.
bool VerbalCompletionDialog::validate() {
    const auto nameError = completionsignoff::clientNameError(m_name->text());
    const auto commentError = completionsignoff::clientCommentError(m_comment->toPlainText());
    showFieldError(m_nameError, nameError);
    showFieldError(m_commentError, commentError);
    return !nameError && !commentError;
}

// Locks or unlocks the form in one step. The save button also depends on the tick, so unlocking
// does not enable it by itself.
void VerbalCompletionDialog::setSaving(bool saving) {
    m_saving = saving;
    m_name->setEnabled(!saving);
    m_comment->setEnabled(!saving);
    m_confirm->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving && m_confirm->isChecked());
    m_save->setText(saving ? QStringLiteral("Saving sign-off…") : QStringLiteral("Record sign-off & complete"));
}

void VerbalCompletionDialog::setError(const QString &text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<> VerbalCompletionDialog::save() {
    // validate() comes last because it changes the field labels, which must stay as they are
    // during a save or without the tick.
    if (m_saving || !m_confirm->isChecked() || !validate()) {
        co_return;
    }
    setSaving(true);
    setError(QString());
    // The dialog can be deleted while the coroutine is suspended. The pointer then turns null, and
    // no member may be used after the await until it has been checked.
    QPointer<VerbalCompletionDialog> self(this);
    const QString name = m_name->text();
    const QString comment = m_comment->toPlainText();
    QString failure;
    try {
        if (!m_repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        // The local copy keeps the repository alive during the await even if the dialog and its
        // m_repository are destroyed.
        auto repository = m_repository;
        co_await repository->completeWithVerbalClientSignoff(name, comment, m_projectId, m_requestId);
    } catch (const ProjectCompletionException &refusal) {
        // A refusal is shown in its own words; other standard exceptions get one general text.
        failure = refusal.message();
    } catch (const std::exception &) {
        failure = QString::fromUtf8(completionsignoff::saveFailedText);
    }
    if (!self) {
        co_return;
    }
    if (failure.isEmpty()) {
        // Cleared before accept() so that no guard on m_saving can hold the dialog open.
        // setSaving(false) is not used here, as it would enable the fields again just before
        // closing.
        m_saving = false;
        accept();
        co_return;
    }
    setSaving(false);
    setError(failure);
}

// Escape ends up here, so this guard covers the keyboard as closeEvent covers the window's close
// button.
void VerbalCompletionDialog::reject() {
    if (!m_saving) {
        QDialog::reject();
    }
}

void VerbalCompletionDialog::closeEvent(QCloseEvent *event) {
    if (m_saving) {
        event->ignore();
        return;
    }
    DialogFrame::closeEvent(event);
}

QCoro::Task<bool> showVerbalCompletionDialog(QWidget *context, QString projectId) {
    // Without a provider container the pointer stays null and the dialog still opens; save() is
    // where that is checked.
    std::shared_ptr<ProjectsRepository> repository;
    if (state::ProviderContainer *container = state::providerContainerOf(context)) {
        repository = container->read(projectsRepositoryProvider);
    }
    auto *dialog = new VerbalCompletionDialog(std::move(projectId), std::move(repository), context);
    // The dialog deletes itself on closing, so it must not be touched after the await. The awaiter
    // is created before open() to be in place before a result can arrive.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

ProjectCompletionSignoffHistory::ProjectCompletionSignoffHistory(QString projectId, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    setVisible(false);
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            projectCompletionSignoffsProvider(m_projectId), this,
            [this](const state::AsyncValue<QList<CompletionSignoff>> &rows) {
                // The error is tested first, so a state that carries both an error and earlier
                // rows shows the failure line.
                if (rows.hasError()) {
                    showFailure();
                } else if (rows.hasValue()) {
                    showRows(rows.value());
                } else {
                    clear(); // loading: nothing
                }
            },
            true);
    });
}

// Both show functions begin here, so content is replaced and not appended. Emptying m_blocks
// together with the labels keeps shownBlocks() in step with the panel.
void ProjectCompletionSignoffHistory::clear() {
    m_blocks.clear();
    clearLayout(layout());
    setVisible(false);
}

void ProjectCompletionSignoffHistory::showFailure() {
    clear();
    m_blocks << QString::fromUtf8(completionsignoff::historyFailedText);
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(roleLabel(m_blocks.first(), QStringLiteral("muted")));
    column->addSpacing(12);
    setVisible(true);
}

void ProjectCompletionSignoffHistory::showRows(const QList<CompletionSignoff> &rows) {
    clear();
    if (rows.isEmpty()) {
        return;
    }
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The heading is not added to m_blocks, so shownBlocks() returns the record texts alone.
    QLabel *heading = headingLabel(QStringLiteral("Verbal client sign-off history"));
    column->addWidget(heading);
    for (const CompletionSignoff &row : rows) {
        m_blocks << completionsignoff::historyBlock(row);
        QLabel *block = wrappedLabel(m_blocks.last());
        // QLabel guesses the format by default; plain text shows typed markup literally.
        block->setTextFormat(Qt::PlainText);
        column->addWidget(block);
    }
    column->addSpacing(12);
    setVisible(true);
}

} // namespace pellorin::projects
