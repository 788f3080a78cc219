/*
 * Shows the strip of buttons that saves a sheet's questions as a company template or applies the
 * stored one, together with the two dialogs behind it. Provider listeners store the template read
 * and the manage permission, and each change ends in rebuild, which derives the state of every
 * button from the members. A click starts a coroutine that waits for a dialog, marks the strip
 * busy, does the work and reports the outcome in a short message. The strip may be destroyed
 * during any of these waits, so the coroutines check a guarded pointer before touching it again.
 */
#include "features/health/presentation/company_checklist_templates.h"
#include "features/health/data/health_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "features/health/data/checklist_templates_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <coroutine>
#include "core/theme/metrics.h"

namespace pellorin::health {

// Opens the dialog without blocking the event loop and suspends the caller until it finishes. The
// awaiter is created before the dialog opens, so no result can come before there is something to
// receive it.
QCoro::Task<int> openAndAwaitDialog(QDialog *dialog) {
    DialogResult finished(dialog);
    dialog->open();
    co_return co_await finished;
}

// Keeps the selection as the single source of truth: each click changes it first, then every box
// is redrawn from it. The handlers share ownership of the selection, and their connections end
// with the dialog.
void bindEntrySelection(QDialog *dialog, std::shared_ptr<EntrySelection> selection, QHash<int, QCheckBox *> boxes,
                        int count, QAbstractButton *selectAll, QAbstractButton *clear, std::function<void()> changed) {
    const auto refresh = [selection, boxes, changed] {
        for (auto it = boxes.constBegin(); it != boxes.constEnd(); ++it) {
            // Setting a box would emit toggled, which would change the selection and refresh again
            // from inside this loop. Blocking its signals keeps a redraw from acting as a user's
            // tick.
            const QSignalBlocker quiet(it.value());
            it.value()->setChecked(selection->contains(it.key()));
        }
        changed();
    };
    for (auto it = boxes.constBegin(); it != boxes.constEnd(); ++it) {
        const int index = it.key();
        QObject::connect(it.value(), &QCheckBox::toggled, dialog, [selection, index, refresh](bool on) {
            selection->setChosen(index, on);
            refresh();
        });
    }
    QObject::connect(selectAll, &QAbstractButton::clicked, dialog, [selection, count, refresh] {
        selection->selectAll(count);
        refresh();
    });
    QObject::connect(clear, &QAbstractButton::clicked, dialog, [selection, refresh] {
        selection->clear();
        refresh();
    });
    // Brings the boxes and the caller's count and button in line with the starting selection
    // before any click.
    refresh();
}

// Returns the ticked entries in the order they were chosen, or none on cancel. All start chosen in
// list order; with three entries, unticking and reticking the middle one gives the first, third,
// then second.
QCoro::Task<std::optional<QList<QJsonObject>>>
showApplyCompanyTemplateDialog(QWidget *parent, QList<QJsonObject> entries, bool replacesResponse) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Apply company template"), 650);
    // The dialog deletes itself on closing, so nothing after the wait may use it or its widgets.
    // The selection is shared and the entries are a by-value parameter, so both are still there to
    // pick from.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto selection = std::make_shared<EntrySelection>(EntrySelection::all(int(entries.size())));
    dialog->content()->addWidget(wrappedLabel(checklist_templates::applyDialogText(replacesResponse)));

    auto *tools = new QHBoxLayout;
    auto *selectAll = textButton(QStringLiteral("Select all"));
    auto *clear = textButton(QStringLiteral("Clear selection"));
    auto *count = roleLabel(QString(), QStringLiteral("muted"), false);
    tools->addWidget(selectAll);
    tools->addWidget(clear);
    tools->addStretch();
    tools->addWidget(count);
    dialog->content()->addLayout(tools);

    QHash<int, QCheckBox *> boxes;
    for (int index = 0; index < entries.size(); ++index) {
        auto *box = new QCheckBox(checklist_templates::entryLabel(entries.at(index)));
        dialog->content()->addWidget(box);
        boxes.insert(index, box);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *add = dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add selected"));
    bindEntrySelection(dialog, selection, boxes, int(entries.size()), selectAll, clear, [selection, count, add] {
        count->setText(QString::number(selection->size()) + QStringLiteral(" selected"));
        // An empty selection disables the add button, so the dialog cannot be accepted through it
        // with nothing to add.
        add->setEnabled(!selection->isEmpty());
    });

    const int result = co_await openAndAwaitDialog(dialog);
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return selection->pick(entries);
}

QCoro::Task<bool> showSaveCompanyTemplateDialog(QWidget *parent, int count, bool replacing) {
    auto *dialog = new DialogFrame(parent, checklist_templates::saveDialogTitle(replacing));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(checklist_templates::saveDialogText(count)));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, checklist_templates::saveDialogAction(replacing));
    const int result = co_await openAndAwaitDialog(dialog);
    // Every result other than acceptance, such as closing the dialog, counts as a refusal to save.
    co_return result == QDialog::Accepted;
}

CompanyChecklistTemplates::CompanyChecklistTemplates(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(insets::flush);
    m_save = outlinedButton(QStringLiteral("Save company template"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("saveCompanyTemplate"));
    m_apply = outlinedButton(QStringLiteral("Apply company template"), QStringLiteral("download"));
    m_apply->setObjectName(QStringLiteral("applyCompanyTemplate"));
    m_retry = textButton(QStringLiteral("Templates unavailable — retry"));
    m_retry->setObjectName(QStringLiteral("retryCompanyTemplate"));
    m_row->addWidget(m_save);
    m_row->addWidget(m_apply);
    m_row->addWidget(m_retry);
    m_row->addStretch();
    connect(m_apply, &QPushButton::clicked, this, [this] { async::detach(apply(), this, lcHealth); });
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcHealth); });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (auto *container = state::providerContainerOf(this)) {
            // Invalidating drops the failed read so that the template is asked for again. The id
            // can be read without a test because a strip without a workspace is hidden and its
            // button cannot be clicked.
            container->invalidate(companyChecklistProvider({*m_options.workspaceId, m_options.sheetKey}));
        }
    });
    // Runs before any provider is followed, so the strip is hidden from the start when there is no
    // workspace. In that case nothing is listened to and the members keep their initial state.
    rebuild();
    if (m_options.workspaceId && !m_options.workspaceId->isEmpty()) {
        follow();
    }
}

void CompanyChecklistTemplates::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        const QString workspaceId = *m_options.workspaceId;
        container.listen(
            companyChecklistProvider({workspaceId, m_options.sheetKey}), this,
            [this](const state::AsyncValue<std::optional<CompanyChecklistTemplate>> &read) {
                m_template = read;
                rebuild();
            },
            true);
        container.listen(
            manageChecklistTemplatesProvider(workspaceId), this,
            [this](const state::AsyncValue<bool> &allowed) {
                // A permission that is still loading or has failed counts as not allowed, which
                // keeps the save button hidden until a clear yes arrives.
                m_canManage = allowed.isData() && allowed.value();
                rebuild();
            },
            true);
    });
}

void CompanyChecklistTemplates::setEntries(QList<QJsonObject> entries) {
    m_entries = std::move(entries);
    rebuild();
}

void CompanyChecklistTemplates::setBusy(bool busy) {
    m_busy = busy;
    rebuild();
}

// The one place that sets button state. Whoever changes the template, permission, entries or busy
// flag must call it afterwards, or the buttons keep showing the old state.
void CompanyChecklistTemplates::rebuild() {
    const bool shown = m_options.workspaceId && !m_options.workspaceId->isEmpty();
    setVisible(shown);
    // A read can succeed and still find no template, so both are tested. Applying needs a
    // template, while saving a first one does not.
    const bool loaded = m_template.isData() && m_template.value().has_value();
    m_save->setVisible(m_canManage);
    m_save->setEnabled(!m_busy && !m_template.isLoading() && !m_entries.isEmpty());
    m_apply->setText(m_busy ? QStringLiteral("Please wait…") : QStringLiteral("Apply company template"));
    m_apply->setEnabled(!m_busy && loaded);
    // Hidden while a new read is under way, even if the earlier error is still held, so a retry is
    // not started twice.
    m_retry->setVisible(m_template.hasError() && !m_template.isLoading());
}

QCoro::Task<> CompanyChecklistTemplates::apply() {
    // Turns null when the widget is destroyed. The coroutine can outlive the widget, so members
    // may be used after a wait only once this has been tested.
    QPointer<CompanyChecklistTemplates> strip = this;
    if (!m_template.isData() || !m_template.value()) {
        co_return;
    }
    // Copied before the wait, because a listener may replace the template while the dialog is
    // open; the user then gets the entries that were on screen.
    const QList<QJsonObject> entries = m_template.value()->entries;
    const std::optional<QList<QJsonObject>> chosen =
        co_await showApplyCompanyTemplateDialog(this, entries, m_options.replacesResponse);
    if (!strip || !chosen) {
        co_return;
    }
    // Set before the work starts, so that a second click cannot begin another apply or save
    // meanwhile.
    setBusy(true);
    try {
        // Called inside the try block, so a failure while starting the work is reported in the
        // same way as one during it.
        auto adding = m_options.onApply(*chosen);
        co_await std::move(adding);
        if (strip) {
            showTransientMessage(strip, QString::fromUtf8(checklist_templates::appliedMessage));
        }
    } catch (...) {
        if (strip) {
            showTransientMessage(strip, QString::fromUtf8(checklist_templates::applyFailedMessage));
        }
    }
    // Reached after success and failure alike, since the catch above swallows every exception;
    // otherwise the buttons would stay disabled.
    if (strip) {
        strip->setBusy(false);
    }
}

QCoro::Task<> CompanyChecklistTemplates::save() {
    QPointer<CompanyChecklistTemplates> strip = this;
    std::optional<CompanyChecklistTemplate> replacing;
    // A legacy template is left out, so the dialog words the action as a first save and the
    // repository is given nothing to replace.
    if (m_template.isData() && m_template.value() && !m_template.value()->legacy) {
        replacing = m_template.value();
    }
    // The same copy supplies the count in the dialog and the entries written, so a call to
    // setEntries during the wait cannot make them differ.
    const QList<QJsonObject> entries = m_entries;
    const bool confirmed = co_await showSaveCompanyTemplateDialog(this, int(entries.size()), replacing.has_value());
    if (!strip || !confirmed) {
        co_return;
    }
    state::ProviderContainer *container = state::providerContainerOf(this);
    // Leaves before the busy flag is set, so a strip outside any provider scope is not left
    // disabled.
    if (!container) {
        co_return;
    }
    setBusy(true);
    const QString workspaceId = *m_options.workspaceId;
    const QString sheetKey = m_options.sheetKey;
    try {
        const auto repository = container->read(checklistTemplatesRepositoryProvider);
        // The template seen before the dialog opened is handed over, not the latest read, so it
        // matches the wording the user confirmed.
        auto saving = repository->save(workspaceId, sheetKey, entries, replacing);
        co_await std::move(saving);
        if (strip) {
            showTransientMessage(strip, QString::fromUtf8(checklist_templates::savedMessage));
        }
    } catch (...) {
        if (strip) {
            showTransientMessage(strip, QString::fromUtf8(checklist_templates::saveFailedMessage));
        }
    }
    if (strip) {
        strip->setBusy(false);
    }
}

// Lets a caller that holds the strip as a plain widget pass on new entries. A null pointer or a
// widget of another class fails the cast and is ignored.
void setCompanyChecklistEntries(QWidget *strip, QList<QJsonObject> entries) {
    if (auto *templates = qobject_cast<CompanyChecklistTemplates *>(strip)) {
        templates->setEntries(std::move(entries));
    }
}

} // namespace pellorin::health
