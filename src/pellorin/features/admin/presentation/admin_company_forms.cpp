/*
 * Lets an administrator create a subscriber company or edit an existing one, in dialogs that
 * submit to the dashboard repository. The two show functions find the repository through the
 * parent's provider scope, open the dialog and wait, answering true when it was accepted and
 * nothing otherwise. A submit checks the company name, marks the form busy and awaits the
 * repository; success accepts the dialog, while a failure shows a message and leaves the form open
 * with its entries. Widgets can be destroyed during these waits, so the submitting coroutines hold
 * a QPointer to their own and test it before using it again.
 */
#include "features/admin/presentation/admin_company_forms.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/presentation/admin_panel_kit.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::admin {

namespace {

// Upper limits for the two dialogs' widths; dialogWidth() narrows them to fit a smaller window.
constexpr int setupMostWidth = 980;
constexpr int editorMostWidth = 760;
// While a form submits, a small progress indicator stands in place of its button's icon.
void showSubmitting(PellorinButton *button, bool busy, const QString &symbol) {
    // The spinner is created on the first call for a button and found again as its child on later
    // calls, so a button gets one spinner and one inner layout however often it submits.
    auto *spinner = button->findChild<PellorinSpinner *>();
    if (!spinner) {
        auto *inside = new QHBoxLayout(button);
        inside->setContentsMargins(space::related, space::none, space::none, space::none);
        spinner = new PellorinSpinner(16, 2);
        inside->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
        inside->addStretch();
    }
    // The symbol is cleared while busy because the spinner is laid over the same left edge; the
    // caller passes the symbol so that it can be put back.
    button->setSymbol(busy ? QString() : symbol);
    spinner->setVisible(busy);
}

// The widest a dialog may be over `parent`'s window, at most `most`.
int dialogWidth(QWidget *parent, int most) {
    const QWidget *window = parent ? parent->window() : nullptr;
    // Without a parent there is no window to fit into, so the full `most` is used.
    const int room = window ? window->width() - 2 * DialogFrame::margin : most;
    // With `most` at 760, a room of 1200 gives 760, 700 stays 700 and 300 is raised to 360. `most`
    // must not be below 360, as std::clamp needs its bounds in order.
    return std::clamp(room, 360, most);
}

// Two fields side by side, sharing the width.
QWidget *pair(QWidget *left, QWidget *right) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    // Equal stretch factors share out the width evenly, whichever field has the longer label.
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

// A notice over the window the form is on, shown only while the form still is.
void showFormMessage(QWidget *form, const QString &text) {
    // The form may have been closed while its request was running; a null or hidden form drops the
    // notice.
    if (form && form->isVisible()) {
        showTransientMessage(form, text);
    }
}

// Never returns null: a missing provider container and a missing repository both throw the same
// AppError. Thrown inside one of the show coroutines, it surfaces where that coroutine is awaited,
// and openSetup() turns it into a message.
std::shared_ptr<AdminDashboardRepository> repositoryFor(QWidget *context) {
    state::ProviderContainer *container = state::providerContainerOf(context);
    if (!container) {
        throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
    }
    std::shared_ptr<AdminDashboardRepository> repository = container->read(adminDashboardRepositoryProvider);
    if (!repository) {
        throw AppError(QStringLiteral("The owner portal is not connected to a backend."));
    }
    return repository;
}

} // namespace

AdminManualSetupLauncher::AdminManualSetupLauncher(QWidget *parent) : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(
        roleLabel(QStringLiteral("This creates a pending company record. After saving, use the subscriber "
                                 "controls to send the named administrator their secure setup email."),
                  QStringLiteral("muted")));
    m_open = primaryButton(QStringLiteral("Open manual setup"), QStringLiteral("add_business"));
    column->addWidget(m_open, 0, Qt::AlignLeft);
    // A clicked handler cannot await, so the coroutine is started detached, with this widget as
    // its context.
    connect(m_open, &QPushButton::clicked, this, [this] { async::detach(openSetup(), this, lcAdmin); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(
        new AdminPanel(QStringLiteral("add_business"), QStringLiteral("Manual company setup"),
                       QStringLiteral("Prepare a subscriber workspace and its first company-admin contact."), body,
                       QColor(adminpalette::cyan)));
}

QCoro::Task<> AdminManualSetupLauncher::openSetup() {
    // The dialog can stay open for a long time, and the launcher may be gone when it closes.
    // `this` is used only before the wait, `self` after it.
    QPointer<AdminManualSetupLauncher> self(this);
    std::optional<bool> created;
    try {
        created = co_await showManualCompanySetupDialog(this);
    } catch (...) {
        if (self) {
            // Shown on the window instead of through showFormMessage(), since no form needs to be
            // open at this point: the failure may be that the dialog could not be created.
            showTransientMessage(self->window(), failureMessage(std::current_exception()));
        }
        co_return;
    }
    // A cancelled dialog gives an empty optional, which differs from one holding true, so the
    // success notice is skipped.
    if (!self || created != std::optional<bool>(true)) {
        co_return;
    }
    // The form has asked for the summary again already; the window keeps the notice through the
    // page's rebuild.
    showTransientMessage(self->window(), QStringLiteral("Company created."));
}

AdminCompanySetupDialog::AdminCompanySetupDialog(std::shared_ptr<AdminDashboardRepository> repository,
                                                 state::ProviderContainer *container, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Manual company setup"), dialogWidth(parent, setupMostWidth)),
      m_repository(std::move(repository)), m_container(container) {
    setObjectName(QStringLiteral("companySetupDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    m_companyName = new AdminTextField(QStringLiteral("Company / subscriber name"), QStringLiteral("business"));
    m_adminName = new AdminTextField(QStringLiteral("First admin name"), QStringLiteral("person"));
    m_adminEmail =
        new AdminTextField(QStringLiteral("First admin email"), QStringLiteral("mail"), Qt::ImhEmailCharactersOnly);
    m_adminTitle =
        new AdminTextField(QStringLiteral("First admin title (e.g. Company Admin)"), QStringLiteral("badge"));
    m_adminPhone =
        new AdminTextField(QStringLiteral("First admin phone"), QStringLiteral("call"), Qt::ImhDialableCharactersOnly);
    m_notes = new AdminTextField(QStringLiteral("Billing / account notes"), QStringLiteral("notes"), std::nullopt, 2);
    column->addWidget(m_companyName);
    // Name and email share one row, while the other fields take the full width.
    column->addWidget(pair(m_adminName, m_adminEmail));
    column->addWidget(m_adminTitle);
    column->addWidget(m_adminPhone);
    column->addWidget(m_notes);
    m_create = primaryButton(QStringLiteral("Create company"), QStringLiteral("add_business"));
    column->addWidget(m_create, 0, Qt::AlignRight);
    column->addWidget(
        new NoticeBox(QStringLiteral("Manual setup is optional: most contractors create their own company "
                                     "when they create their account. Use this for assisted setup and "
                                     "test companies.")));
    content()->addWidget(new AdminPanel(QStringLiteral("add_business"), QStringLiteral("Create subscriber company"),
                                        QStringLiteral("Create the workspace and first company-admin setup contact. No "
                                                       "email is sent until you choose to send it."),
                                        body, QColor(adminpalette::cyan)));
    connect(m_create, &QPushButton::clicked, this, [this] { async::detach(createCompany(), this, lcAdmin); });
}

// Keeps the flag, the button and its spinner in step. createCompany() must undo it on every path
// that follows the wait while the dialog still exists, or the button would stay disabled.
void AdminCompanySetupDialog::setCreating(bool creating) {
    m_creating = creating;
    m_create->setEnabled(!creating);
    m_create->setText(creating ? QStringLiteral("Creating...") : QStringLiteral("Create company"));
    showSubmitting(m_create, creating, QStringLiteral("add_business"));
}

QCoro::Task<> AdminCompanySetupDialog::createCompany() {
    QPointer<AdminCompanySetupDialog> self(this);
    // Turns away a second start while the first is still waiting, so that one form does not send
    // two create requests at once. The flag is set before the wait below, which leaves no gap
    // between the test and the mark.
    if (m_creating) {
        co_return;
    }
    SubscriberCompanyDraft draft;
    // Only the company name is trimmed and required: a name of three spaces becomes empty and is
    // refused before anything is sent. The other entries go out as typed, empty ones included.
    draft.companyName = m_companyName->text().trimmed();
    if (draft.companyName.isEmpty()) {
        showFormMessage(this, QStringLiteral("Enter the company name first."));
        co_return;
    }
    draft.adminName = m_adminName->text();
    draft.adminEmail = m_adminEmail->text();
    draft.adminTitle = m_adminTitle->text();
    draft.adminPhone = m_adminPhone->text();
    draft.notes = m_notes->text();
    // This local copy keeps the repository alive until the request ends, even if the dialog and
    // its member are destroyed meanwhile.
    std::shared_ptr<AdminDashboardRepository> repository = m_repository;
    setCreating(true);
    try {
        co_await repository->createSubscriberCompany(std::move(draft));
    } catch (...) {
        // Read inside the handler, as std::current_exception() has nothing to give once the
        // handler is left.
        const QString message = failureMessage(std::current_exception());
        if (self) {
            // The form becomes usable again before the message appears, so the same entries can be
            // corrected and sent once more.
            self->setCreating(false);
            showFormMessage(self, message);
        }
        co_return;
    }
    if (self) {
        self->setCreating(false);
        // Accepted is the result that showManualCompanySetupDialog() turns into true; closing the
        // dialog in another way gives the caller nothing.
        self->done(QDialog::Accepted);
    }
}

AdminEditSubscriberDialog::AdminEditSubscriberDialog(AdminSubscriberRow row,
                                                     std::shared_ptr<AdminDashboardRepository> repository,
                                                     QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Manage subscriber company"), dialogWidth(parent, editorMostWidth)),
      m_row(std::move(row)), m_repository(std::move(repository)) {
    setObjectName(QStringLiteral("editSubscriberDialog"));
    const SubscriberCompanyEdit first = subscriber_company::editFromRow(m_row);
    // Creates a field, fills it with the current value and files it in m_fields under its label.
    // The label serves as the key for field(), so it has to be unique within this form.
    auto field = [this](const QString &label, const QString &symbol, const QString &text,
                        std::optional<Qt::InputMethodHints> keyboard = std::nullopt, int lines = 1) {
        auto *input = new AdminTextField(label, symbol, keyboard, lines);
        input->setText(text);
        input->setObjectName(label);
        m_fields.append(input);
        return input;
    };
    content()->addWidget(
        field(QStringLiteral("Company / subscriber name"), QStringLiteral("business"), first.companyName));
    // C++ does not fix the order in which the two arguments are evaluated, so the order of
    // m_fields must not be relied on; looking fields up by label avoids that.
    content()->addWidget(pair(field(QStringLiteral("First admin name"), QStringLiteral("person"), first.adminName),
                              field(QStringLiteral("First admin email"), QStringLiteral("mail"), first.adminEmail,
                                    Qt::ImhEmailCharactersOnly)));
    content()->addWidget(field(QStringLiteral("First admin title"), QStringLiteral("badge"), first.adminTitle));
    content()->addWidget(
        pair(field(QStringLiteral("Billing contact name"), QStringLiteral("person"), first.billingName),
             field(QStringLiteral("Billing contact email"), QStringLiteral("mail"), first.billingEmail,
                   Qt::ImhEmailCharactersOnly)));
    content()->addWidget(field(QStringLiteral("Billing contact phone"), QStringLiteral("call"), first.billingPhone,
                               Qt::ImhDialableCharactersOnly));
    content()->addWidget(
        field(QStringLiteral("Billing / account notes"), QStringLiteral("notes"), first.notes, std::nullopt, 2));
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcAdmin); });
}

// A linear search by object name; an unknown label gives null.
AdminTextField *AdminEditSubscriberDialog::field(const QString &label) const {
    for (AdminTextField *input : m_fields) {
        if (input->objectName() == label) {
            return input;
        }
    }
    return nullptr;
}

// Reads the fields back by the labels given in the constructor. The strings must match letter for
// letter, because field() gives null for a label it does not know and the result is used directly;
// renaming a label means changing both places.
SubscriberCompanyEdit AdminEditSubscriberDialog::entries() const {
    SubscriberCompanyEdit edit;
    edit.companyName = field(QStringLiteral("Company / subscriber name"))->text();
    edit.adminName = field(QStringLiteral("First admin name"))->text();
    edit.adminEmail = field(QStringLiteral("First admin email"))->text();
    edit.adminTitle = field(QStringLiteral("First admin title"))->text();
    edit.billingName = field(QStringLiteral("Billing contact name"))->text();
    edit.billingEmail = field(QStringLiteral("Billing contact email"))->text();
    edit.billingPhone = field(QStringLiteral("Billing contact phone"))->text();
    edit.notes = field(QStringLiteral("Billing / account notes"))->text();
    return edit;
}

void AdminEditSubscriberDialog::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    // Cancel is disabled along with Save, so the button cannot dismiss the form while its request
    // is still running.
    m_cancel->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    showSubmitting(m_save, saving, QStringLiteral("save"));
}

QCoro::Task<> AdminEditSubscriberDialog::save() {
    QPointer<AdminEditSubscriberDialog> self(this);
    // A save already under way makes this call end without effect, so the same form does not send
    // overlapping updates.
    if (m_saving) {
        co_return;
    }
    SubscriberCompanyEdit edit = entries();
    // The name is trimmed in the copy that is sent, not in the field, so a refused or failed save
    // leaves the typed text as it was.
    edit.companyName = edit.companyName.trimmed();
    if (edit.companyName.isEmpty()) {
        showFormMessage(this, QStringLiteral("Enter the company name first."));
        co_return;
    }
    // Held locally because the dialog, and m_repository with it, may be destroyed before the
    // update finishes.
    std::shared_ptr<AdminDashboardRepository> repository = m_repository;
    setSaving(true);
    try {
        // The id comes from the row the dialog was opened with, not from a field, so changing the
        // company name still updates the same workspace.
        co_await repository->updateSubscriberCompany(m_row.workspaceId, std::move(edit));
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        if (self) {
            self->setSaving(false);
            showFormMessage(self, message);
        }
        co_return;
    }
    if (self) {
        // Runs only if the dialog outlived the request. The update itself has succeeded by now
        // either way, but without the dialog there is no form left to accept.
        self->setSaving(false);
        self->done(QDialog::Accepted);
    }
}

QCoro::Task<std::optional<bool>> showManualCompanySetupDialog(QWidget *parent) {
    // Looked up before the dialog is created, so a missing backend throws without leaving a window
    // behind.
    std::shared_ptr<AdminDashboardRepository> repository = repositoryFor(parent);
    // Over the window, so that a rebuild of the page behind it does not take the dialog away.
    auto *dialog = new AdminCompanySetupDialog(std::move(repository), state::providerContainerOf(parent),
                                               parent ? parent->window() : nullptr);
    // The dialog deletes itself once closed, so it must not be used after the wait below; only the
    // result number is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set up before open(), so the wait is in place before the user can finish the dialog.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<bool>(true);
}

// Takes the row by value, so the edited data stays valid even if the caller's list is rebuilt
// while the dialog is open. It is then moved into the dialog, which leaves `row` unusable here.
QCoro::Task<std::optional<bool>> showEditSubscriberDialog(QWidget *parent, AdminSubscriberRow row) {
    std::shared_ptr<AdminDashboardRepository> repository = repositoryFor(parent);
    // The parent's window owns the dialog, not the parent itself, so the dialog outlives a row
    // that is replaced while it is open. A null parent gives a dialog without an owner.
    auto *dialog =
        new AdminEditSubscriberDialog(std::move(row), std::move(repository), parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Any result but Accepted, such as the one from Cancel, answers with nothing; false is not
    // returned.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<bool>(true);
}

} // namespace pellorin::admin
