/*
 * Shows the saved filing deadlines with their actions, and provides the dialog that adds or edits
 * one. The panel listens to adminFilingDeadlinesProvider and rebuilds its list in render(); rows
 * and the editor never alter that list themselves. They write through the repository and then
 * invalidate the provider, which brings the new data back to the panel. Because such a reload
 * replaces the rows, and dialogs can close during a wait, the coroutines hold a QPointer to their
 * widget and test it after waiting. Failures are logged in detail, while the user sees a short
 * text and can try again.
 */
#include "features/admin/presentation/admin_filing_deadlines_panel.h"
#include "shared/kit/typed_input_guard.h"

#include "features/admin/data/admin_filing_deadlines.h"
#include "features/admin/data/admin_logging.h"
#include "model/members/domain/account_settings.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/session/auth_state.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace admin_filing_deadlines_panel {
namespace {

constexpr int editorWidth = 430;
constexpr int nameLimit = 120;
constexpr int panelPadding = 20;
constexpr int menuEntryHeight = 48;

const QString loadFailure = QStringLiteral("Deadlines could not load. Retry");

// Never returns null: a context without a container and a container without a repository both end
// in the same AppError. Callers therefore need a try block or must let the error travel on.
std::shared_ptr<AdminFilingDeadlineRepository> repositoryFor(QWidget *context) {
    state::ProviderContainer *container = state::providerContainerOf(context);
    std::shared_ptr<AdminFilingDeadlineRepository> repository =
        container ? container->read(adminFilingDeadlineRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The 22 px symbol sits in a fixed 24 px square, so the texts beside it start at the same place in
// every row whichever symbol is used. The pixmap is rendered for the label's pixel ratio to stay
// sharp on dense screens.
QLabel *filingIcon(const QString &symbol, const QColor &colour) {
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, colour, 22, icon->devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    return icon;
}

// Handles widgets only, which is all the list layout is given. takeAt() hands over the item, and
// deleting it does not delete its widget, so both need removing. The widget is hidden at once, and
// freed later because clearing may begin from its own signal, as with the retry button's click.
void clearDeadlineList(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace
} // namespace admin_filing_deadlines_panel

// Without a deadline the dialog adds a new one: m_isNew is true and m_id stays empty until the
// first valid save. With one, the stored id and due date are taken over.
FilingDeadlineEditor::FilingDeadlineEditor(std::shared_ptr<AdminFilingDeadlineRepository> repository,
                                           std::optional<FilingDeadline> deadline, QWidget *parent)
    : DialogFrame(parent, deadline ? QStringLiteral("Edit filing deadline") : QStringLiteral("Add filing deadline"),
                  admin_filing_deadlines_panel::editorWidth),
      m_repository(std::move(repository)), m_isNew(!deadline) {
    setObjectName(QStringLiteral("filingDeadlineEditor"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    if (deadline) {
        m_id = deadline->id;
        m_dueOn = deadline->dueOn;
    }
    // Set before the first kindChanged() call, so that opening an existing deadline does not count
    // as a change of type and its title is left alone.
    m_kindShown = deadline ? deadline->kind : QStringLiteral("vat_return");

    content()->addWidget(fieldLabel(QStringLiteral("Filing type")));
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("filingType"));
    for (const FilingKind &kind : filingKinds()) {
        m_kind->addItem(kind.label, kind.key);
    }
    // findData() gives -1 for a key that is not in the list; max() turns that into 0, so the first
    // type is selected rather than none.
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(m_kindShown)));
    content()->addWidget(m_kind);

    m_nameLabel = fieldLabel(QString());
    content()->addWidget(m_nameLabel);
    m_name = new TextField(QString(), 1, 1);
    m_name->setObjectName(QStringLiteral("deadlineName"));
    auto *line = qobject_cast<QLineEdit *>(m_name->editor());
    line->setMaxLength(admin_filing_deadlines_panel::nameLimit);
    m_name->setText(deadline ? deadline->title : QString());
    content()->addWidget(m_name);
    m_counter = roleLabel(QString(), QStringLiteral("muted"));
    m_counter->setAlignment(Qt::AlignRight);
    content()->addWidget(m_counter);
    // The size is counted in UTF-16 units, the same measure the line edit's limit uses, so the
    // counter cannot pass 120/120. An emoji outside the basic plane counts as two.
    const auto count = [this, line] {
        m_counter->setText(
            QStringLiteral("%1/%2").arg(line->text().size()).arg(admin_filing_deadlines_panel::nameLimit));
    };
    connect(line, &QLineEdit::textChanged, this, count);
    // The signal was connected after the text was set, so the first count has to be made by hand;
    // a new deadline starts at 0/120.
    count();
    m_nameError = roleLabel(QString(), QStringLiteral("error"));
    m_nameError->hide();
    content()->addWidget(m_nameError);

    m_dueButton = outlinedButton(QStringLiteral("Choose due date"), QStringLiteral("calendar_month"));
    m_dueButton->setObjectName(QStringLiteral("dueDate"));
    TypedInputGuard::markAsField(m_dueButton);
    connect(m_dueButton, &QPushButton::clicked, this, [this] { async::detach(chooseDueDate(), this, lcAdmin); });
    content()->addWidget(m_dueButton, 0, Qt::AlignLeft);
    m_reminder = roleLabel(QString(), QStringLiteral("muted"));
    m_reminder->hide();
    content()->addWidget(m_reminder);
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("deadlineError"));
    m_error->hide();
    content()->addWidget(m_error);

    m_cancel = addButton(PellorinButton::Kind::text, QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &DialogFrame::closeByUser);
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save deadline"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcAdmin); });

    // Connected only now because filling the box and setting its index also emit this signal, and
    // kindChanged() uses labels that did not exist then. The direct call afterwards sets the name
    // label and placeholder for the initial type.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    kindChanged();
    // Comes last since setDueOn() writes to the reminder and error labels and refits the finished
    // dialog.
    if (m_dueOn) {
        setDueOn(*m_dueOn);
    }
}

QString FilingDeadlineEditor::currentKind() const { return m_kind->currentData().toString(); }

// Adapts the name field to the selected type. Only the "other" type demands a name; for the rest
// the type's own label appears as placeholder and the field may stay empty.
void FilingDeadlineEditor::kindChanged() {
    const QString kind = currentKind();
    if (kind != m_kindShown) {
        // The helper needs the type being left, so m_kindShown is updated only after this call.
        m_name->setText(filingNameAfterKindChange(m_name->text(), m_kindShown));
        m_kindShown = kind;
    }
    const bool other = kind == QLatin1String(otherFilingKind);
    m_nameLabel->setText(other ? QStringLiteral("Deadline name") : QStringLiteral("Name or period (optional)"));
    qobject_cast<QLineEdit *>(m_name->editor())->setPlaceholderText(other ? QString() : filingKindLabel(kind));
    // The name error can only arise for the "other" type, so it is dropped on a switch; save()
    // raises it again if it still applies.
    m_nameError->hide();
}

// isHidden() reflects an explicit hide() and not whether the dialog is on screen, so this and the
// two accessors below also work before the dialog is opened.
QString FilingDeadlineEditor::nameError() const { return m_nameError->isHidden() ? QString() : m_nameError->text(); }

QString FilingDeadlineEditor::reminderText() const { return m_reminder->isHidden() ? QString() : m_reminder->text(); }

QString FilingDeadlineEditor::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void FilingDeadlineEditor::setDueOn(const QDate &date) {
    m_dueOn = date;
    m_dueButton->setText(filingDate(date));
    m_reminder->setText(QStringLiteral("Reminder date ") + filingDate(filingReminderDate(date)));
    m_reminder->show();
    // Clears just the complaint that a date is lacking; a message about a failed save stays. The
    // text must match the one set in save(), or the complaint would remain after a date is chosen.
    if (errorText() == QLatin1String("Choose a due date.")) {
        setError(QString());
    }
    fitToContent();
}

// An empty message hides the label, which is how callers clear the error.
void FilingDeadlineEditor::setError(const QString &message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Locks the whole form during a write, so the fields keep matching the values being sent. m_saving
// is the flag that save(), chooseDueDate() and reject() test.
void FilingDeadlineEditor::setSaving(bool saving) {
    m_saving = saving;
    m_kind->setEnabled(!saving);
    m_name->setEnabled(!saving);
    m_dueButton->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save deadline"));
}

// Disabling Cancel does not stop the Escape key, which reaches QDialog through reject(); ignoring
// it here keeps the dialog open until the write ends. Success closes through done(), which does
// not pass this check.
void FilingDeadlineEditor::reject() {
    if (!m_saving) {
        DialogFrame::reject();
    }
}

QCoro::Task<> FilingDeadlineEditor::chooseDueDate() {
    QPointer<FilingDeadlineEditor> self(this);
    if (m_saving) {
        co_return;
    }
    DatePickerOptions options;
    options.helpText = QStringLiteral("Filing due date");
    // Opens on the date already chosen, or on today for a deadline without one. Cancelling returns
    // no date and leaves the current one in place.
    const QDate initial = m_dueOn.value_or(QDate::currentDate());
    const std::optional<QDate> chosen =
        co_await showPellorinDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 12, 31), options);
    if (self && chosen) {
        self->setDueOn(*chosen);
    }
}

// Validates, writes and closes. The name is checked before the date, so when both are lacking the
// name error appears first and the date is not yet mentioned.
QCoro::Task<> FilingDeadlineEditor::save() {
    QPointer<FilingDeadlineEditor> self(this);
    if (m_saving) {
        co_return;
    }
    const QString kind = currentKind();
    if (kind == QLatin1String(otherFilingKind) && m_name->text().trimmed().isEmpty()) {
        m_nameError->setText(QStringLiteral("Enter a name for this deadline."));
        m_nameError->show();
        co_return;
    }
    m_nameError->hide();
    if (!m_dueOn) {
        setError(QStringLiteral("Choose a due date."));
        co_return;
    }
    // Generated once and kept in m_id, so a retry after a failed write sends the same id instead
    // of a different one for the same deadline. m_isNew likewise stays true for the retry.
    if (m_id.isEmpty()) {
        m_id = AdminFilingDeadlineRepository::newDeadlineId();
    }
    setSaving(true);
    setError(QString());
    // Everything the write needs is copied to locals first, because the dialog may be destroyed
    // during the wait; the shared pointer keeps the repository alive for the same time.
    const std::shared_ptr<AdminFilingDeadlineRepository> repository = m_repository;
    const QString title = filingTitleToStore(m_name->text(), kind);
    const QDate dueOn = *m_dueOn;
    const QString id = m_id;
    const bool isNew = m_isNew;
    try {
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await repository->save(dueOn, id, isNew, kind, title);
    } catch (...) {
        qCWarning(lcAdmin) << "A filing deadline was not saved:" << failureMessage(std::current_exception());
        if (self) {
            // Unlocks the form with its contents intact, so that the user can press Save again.
            self->setSaving(false);
            self->setError(QStringLiteral("Could not save this deadline. Try again."));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Invalidating makes the listening panel fetch the list again; the dialog does not hand the
    // saved deadline back to its caller.
    if (state::ProviderContainer *container = state::providerContainerOf(self.data())) {
        container->invalidate(adminFilingDeadlinesProvider);
    }
    self->setSaving(false);
    self->done(QDialog::Accepted);
}

// Gives true only when the deadline was saved. The repository is resolved before the dialog is
// built, so without a backend the call throws and nothing opens.
QCoro::Task<bool> showFilingDeadlineEditor(QWidget *parent, std::optional<FilingDeadline> deadline) {
    std::shared_ptr<AdminFilingDeadlineRepository> repository = admin_filing_deadlines_panel::repositoryFor(parent);
    // Over the window, so that the list reloading behind it does not take the dialog away.
    auto *editor =
        new FilingDeadlineEditor(std::move(repository), std::move(deadline), parent ? parent->window() : nullptr);
    // The dialog frees itself on closing, so after the wait below only the result is used, never
    // the editor pointer.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(editor);
    editor->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// The caller passes today in, so all rows of one list are worded against the same day.
FilingDeadlineRow::FilingDeadlineRow(FilingDeadline deadline, QDate today, QWidget *parent)
    : QWidget(parent), m_deadline(std::move(deadline)) {
    setObjectName(QStringLiteral("deadline:") + m_deadline.id);
    m_line = filingDeadlineLine(m_deadline, today);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(
        m_deadline.isComplete
            ? admin_filing_deadlines_panel::filingIcon(QStringLiteral("check_circle"), QColor(adminpalette::green))
            : admin_filing_deadlines_panel::filingIcon(QStringLiteral("event"), QColor(adminpalette::cyan)),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(sizedLabel(m_deadline.title, 11, QFont::Bold, QStringLiteral("primary")));
    texts->addWidget(roleLabel(m_line, QStringLiteral("muted")));
    row->addLayout(texts, 1);

    m_actions = symbolButton(QStringLiteral("more_vert"), QStringLiteral("Deadline actions"));
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_actions);
    // Gives each entry a minimum height of 48 - 16 = 32 px in the style sheet.
    m_menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; }").arg(admin_filing_deadlines_panel::menuEntryHeight - 16));
    QAction *edit = m_menu->addAction(QStringLiteral("Edit deadline"));
    // m_deadline is copied into the editor call's parameter, so the dialog keeps its data even if
    // a reload removes this row meanwhile.
    connect(edit, &QAction::triggered, this,
            [this] { async::detach(showFilingDeadlineEditor(this, m_deadline), this, lcAdmin); });
    QAction *toggle =
        m_menu->addAction(m_deadline.isComplete ? QStringLiteral("Reopen deadline") : QStringLiteral("Mark complete"));
    connect(toggle, &QAction::triggered, this, [this] { async::detach(toggleComplete(), this, lcAdmin); });
    m_actions->setMenu(m_menu);
    row->addWidget(m_actions, 0, Qt::AlignTop);
}

// The button's enabled state doubles as the busy flag that toggleComplete() reads, so it should
// not be disabled for other reasons.
void FilingDeadlineRow::setBusy(bool busy) { m_actions->setEnabled(!busy); }

// Flips the completion state and keeps the menu button disabled until the list has been fetched
// again, not merely until the write ends. This stops a second toggle from acting on the old state.
QCoro::Task<> FilingDeadlineRow::toggleComplete() {
    QPointer<FilingDeadlineRow> self(this);
    if (!m_actions->isEnabled()) {
        co_return;
    }
    setBusy(true);
    state::ProviderContainer *container = state::providerContainerOf(this);
    // The id and target state are fixed before the wait: an open deadline has isComplete false, so
    // true is sent.
    const QString id = m_deadline.id;
    const bool complete = !m_deadline.isComplete;
    try {
        const std::shared_ptr<AdminFilingDeadlineRepository> repository =
            admin_filing_deadlines_panel::repositoryFor(this);
        co_await repository->setComplete(id, complete);
        if (self && container) {
            container->invalidate(adminFilingDeadlinesProvider);
            co_await container->future(adminFilingDeadlinesProvider);
        }
    } catch (...) {
        qCWarning(lcAdmin) << "A filing deadline was not updated:" << failureMessage(std::current_exception());
        if (self) {
            showTransientMessage(self, QStringLiteral("Could not update the deadline. Try again."),
                                 std::chrono::seconds(4));
        }
    }
    // After a successful reload this row has usually been replaced and self is null; the button
    // matters again chiefly when the update failed and the row stayed.
    if (self) {
        self->setBusy(false);
    }
}

// Gives an empty string, which hides the line, when no owner address is configured or the
// lower-cased address of the signed-in user differs from it. A signed-out user has an empty
// address and so gets no line either.
QString AdminFilingDeadlinesPanel::reminderEmailLine(const QString &ownerEmail, const QString &signedInEmail) {
    const QString owner = ownerEmail.trimmed();
    if (owner.isEmpty() || signedInEmail.toLower() != owner) {
        return {};
    }
    return QStringLiteral("Email reminders go to ") + owner + QLatin1Char('.');
}

AdminFilingDeadlinesPanel::AdminFilingDeadlinesPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adminFilingDeadlinesPanel"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *heading = new QHBoxLayout;
    heading->addWidget(sizedLabel(QStringLiteral("Filing deadlines"), 15, QFont::Bold, QStringLiteral("primary")), 1);
    m_add = primaryButton(QStringLiteral("Add deadline"), QStringLiteral("add"));
    connect(m_add, &QPushButton::clicked, this,
            [this] { async::detach(showFilingDeadlineEditor(this, std::nullopt), this, lcAdmin); });
    heading->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(heading);
    column->addWidget(roleLabel(
        QStringLiteral("Save your due dates for VAT, Corporation Tax, Companies House and other obligations. "
                       "Pellorin sends a reminder to this account 14 days before each deadline, or on the next "
                       "daytime check if you add it closer to the due date."),
        QStringLiteral("muted")));
    m_email = roleLabel(QString(), QStringLiteral("muted"));
    m_email->hide();
    column->addWidget(m_email);
    m_list = new QVBoxLayout;
    m_list->setSpacing(space::items);
    column->addLayout(m_list);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(
        content, QMargins(admin_filing_deadlines_panel::panelPadding, admin_filing_deadlines_panel::panelPadding,
                          admin_filing_deadlines_panel::panelPadding, admin_filing_deadlines_panel::panelPadding)));
    // Attached after the widgets are built, because both listeners write to them: the first to
    // m_email, the second to m_list. m_container stays null until the scope is there, hence the
    // check in the retry handler.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        m_container = &container;
        container.listen(
            authStateProvider, this,
            [this](const state::AsyncValue<backend::AuthState> &auth) {
                // Null while the sign-in state has no value; together with a lacking session this
                // leads to an empty address and a hidden line.
                const backend::AuthState *state = auth.valuePtr();
                const QString email = state && state->session ? state->session->user.email : QString();
                const QString text = reminderEmailLine(AccountSettings::built().platformOwnerEmail, email);
                m_email->setText(text);
                m_email->setVisible(!text.isEmpty());
            },
            true);
        container.listen(
            adminFilingDeadlinesProvider, this,
            [this](const state::AsyncValue<QList<FilingDeadline>> &deadlines) { render(deadlines); }, true);
    });
}

// Reads the rows from the layout rather than from a second list, so rows already taken out and
// waiting for deletion are not returned. The cast passes over the progress bar, retry button and
// empty text.
QList<FilingDeadlineRow *> AdminFilingDeadlinesPanel::rows() const {
    QList<FilingDeadlineRow *> shown;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<FilingDeadlineRow *>(m_list->itemAt(i)->widget())) {
            shown.append(row);
        }
    }
    return shown;
}

// The retry button is the only PellorinButton put directly into the list, so this is non-null just
// after a failed load. The Add button lives in the heading and is not found here.
PellorinButton *AdminFilingDeadlinesPanel::retryButton() const {
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *button = qobject_cast<PellorinButton *>(m_list->itemAt(i)->widget())) {
            return button;
        }
    }
    return nullptr;
}

QString AdminFilingDeadlinesPanel::emailLine() const { return m_email->isHidden() ? QString() : m_email->text(); }

// Picks one of four displays, and the order of the tests matters: progress, failure, empty text,
// then rows. The early return must come before the clearing, or each reload would blank the list
// and lose the rows on show.
void AdminFilingDeadlinesPanel::render(const state::AsyncValue<QList<FilingDeadline>> &deadlines) {
    if (deadlines.isLoading() && deadlines.hasValue()) {
        return; // loading again: the rows shown stay until the new list comes
    }
    admin_filing_deadlines_panel::clearDeadlineList(m_list);
    // Only a load without earlier data gets here, since the check above has kept reloads out.
    if (deadlines.isLoading()) {
        auto *bar = new QProgressBar;
        // Equal minimum and maximum of 0 make Qt show a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_list->addWidget(bar);
        return;
    }
    // Tested before the value is read, so an error wins even if older data is still held, and
    // value() below is called only when there is one.
    if (deadlines.hasError() || !deadlines.hasValue()) {
        PellorinButton *retry = outlinedButton(admin_filing_deadlines_panel::loadFailure, QStringLiteral("refresh"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_container) {
                m_container->invalidate(adminFilingDeadlinesProvider);
            }
        });
        m_list->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (deadlines.value().isEmpty()) {
        m_list->addWidget(roleLabel(QStringLiteral("No filing deadlines saved yet."), QStringLiteral("muted")));
        return;
    }
    // Read once per render, so a list built across midnight does not mix two days.
    const QDate today = QDate::currentDate();
    for (const FilingDeadline &deadline : deadlines.value()) {
        m_list->addWidget(new FilingDeadlineRow(deadline, today));
    }
}

} // namespace pellorin::admin
