/*
 * Shows and saves the company's default titles, page setup and print switches for programmes. The
 * free function at the end is the way in: it awaits the current member, gives anyone who is not a
 * company administrator an information box, and otherwise opens the editor and waits for it to
 * close. The editor fills its fields from programmeTitleDefaultsProvider, and save() writes them
 * back through that provider's notifier. A successful save stores the new values in the dialog
 * before accepting it, and the waiting function returns them. Work after an await relies on
 * QPointer guards, since the widgets and the container may be gone by then.
 */
#include "features/planner/presentation/programme_defaults_dialog.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/session/current_member.h"
#include "model/company/data/programme_defaults_providers.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace pellorin::planner {

namespace {

// The combo boxes are filled from these lists and their handlers map an index back through them,
// so the order here decides both.
const QStringList pageSizes{QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A1")};
const QStringList orientations{QStringLiteral("Landscape"), QStringLiteral("Portrait")};

QLineEdit *textInput(const QString &objectName, const QString &value) {
    auto *input = new QLineEdit(value);
    input->setObjectName(objectName);
    return input;
}

QComboBox *optionBox(const QString &objectName, const QStringList &options, const QString &current) {
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(options);
    // indexOf gives -1 for a value that is not in the list, which leaves the box with no
    // selection: "A3" selects index 1, while "A2" selects nothing and appears as the placeholder.
    box->setCurrentIndex(int(options.indexOf(current)));
    // A stored value that is not offered shows as it is, without being one of the choices.
    box->setPlaceholderText(current);
    return box;
}

// Text of spaces alone counts as empty, so clearing a field brings back the fallback; other text
// is returned trimmed.
QString trimmedOr(const QLineEdit *input, const QString &fallback) {
    const QString text = input->text().trimmed();
    return text.isEmpty() ? fallback : text;
}

} // namespace

ProgrammeDefaultsDialog::ProgrammeDefaultsDialog(state::ProviderContainer &container, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Programme defaults"), 640), m_container(&container) {
    setObjectName(QStringLiteral("programmeDefaultsDialog"));
    const ProgrammeTitleDefaults current = container.read(programmeTitleDefaultsProvider);
    // Kept apart from the combo boxes so that a stored value they do not offer survives a save
    // when the user leaves the box alone.
    m_pageSize = current.pageSize;
    m_orientation = current.orientation;

    QVBoxLayout *column = content();
    m_companyName = textInput(QStringLiteral("companyName"), current.companyName);
    m_title = textInput(QStringLiteral("programmeTitle"), current.subtitle);
    m_note = textInput(QStringLiteral("titleNote"), current.defaultPageNote);
    m_firstContact = textInput(QStringLiteral("firstContactTitle"), current.projectManagerTitle);
    m_secondContact = textInput(QStringLiteral("secondContactTitle"), current.siteManagerTitle);
    column->addWidget(captionedControl(QStringLiteral("Company / contractor name"), m_companyName));
    column->addWidget(captionedControl(QStringLiteral("Programme title"), m_title));
    column->addWidget(captionedControl(QStringLiteral("Title note"), m_note));
    auto *contacts = new QHBoxLayout;
    contacts->addWidget(captionedControl(QStringLiteral("First contact role title"), m_firstContact));
    contacts->addWidget(captionedControl(QStringLiteral("Second contact role title"), m_secondContact));
    column->addLayout(contacts);

    m_pageSizeBox = optionBox(QStringLiteral("pageSize"), pageSizes, current.pageSize);
    m_orientationBox = optionBox(QStringLiteral("orientation"), orientations, current.orientation);
    auto *options = new QHBoxLayout;
    options->addWidget(captionedControl(QStringLiteral("Default page size"), m_pageSizeBox));
    options->addWidget(captionedControl(QStringLiteral("Default orientation"), m_orientationBox));
    column->addLayout(options);
    // Connected after optionBox() has set the starting index, so filling the box does not trigger
    // it. The check skips -1, the index for no selection, which would otherwise replace the stored
    // size with an empty string.
    connect(m_pageSizeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_pageSize = pageSizes.value(index);
        }
    });
    connect(m_orientationBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_orientation = orientations.value(index);
        }
    });

    m_focusSwitch = new QCheckBox(QStringLiteral("Show programme focus strip"));
    m_focusSwitch->setObjectName(QStringLiteral("showProgrammeFocus"));
    m_focusSwitch->setChecked(current.showProgrammeFocus);
    m_tradeKeySwitch = new QCheckBox(QStringLiteral("Show trade key on printed pages"));
    m_tradeKeySwitch->setObjectName(QStringLiteral("showTradeKey"));
    m_tradeKeySwitch->setChecked(current.showTradeKey);
    column->addWidget(m_focusSwitch);
    column->addWidget(m_tradeKeySwitch);

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save defaults"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { async::detach(save(), QCoreApplication::instance(), lcProgramme); }); // never fails
}

QCoro::Task<> ProgrammeDefaultsDialog::save() {
    // A second click while a save is still running ends here, so two saves from one dialog cannot
    // overlap.
    if (m_saving || !m_container) {
        co_return;
    }
    // Taken before the await because members cannot be reached through this once the dialog is
    // destroyed. The parent is held separately so that it can still show a message when the dialog
    // is gone.
    const QPointer<ProgrammeDefaultsDialog> self(this);
    const QPointer<QWidget> parent = parentWidget();
    const QPointer<state::ProviderContainer> container = m_container;
    m_saving = true;

    const ProgrammeTitleDefaults builtIn = ProgrammeTitleDefaults::builtIn();
    // The logo, revision reference, accent colour and signature are not edited here: they stay.
    ProgrammeTitleDefaults next = container->read(programmeTitleDefaultsProvider);
    // Fields are read before the await, while the widgets surely exist. An emptied field goes back
    // to the built-in text, not to the value that was stored before.
    next.companyName = trimmedOr(m_companyName, builtIn.companyName);
    next.subtitle = trimmedOr(m_title, builtIn.subtitle);
    next.defaultPageNote = trimmedOr(m_note, builtIn.defaultPageNote);
    next.projectManagerTitle = trimmedOr(m_firstContact, builtIn.projectManagerTitle);
    next.siteManagerTitle = trimmedOr(m_secondContact, builtIn.siteManagerTitle);
    next.showProgrammeFocus = m_focusSwitch->isChecked();
    next.showTradeKey = m_tradeKeySwitch->isChecked();
    next.pageSize = m_pageSize;
    next.orientation = m_orientation;

    ProgrammeDefaultsSaveOutcome outcome;
    try {
        auto &controller = state::notifierOf(*container, programmeTitleDefaultsProvider);
        auto saving = controller.save(next);
        outcome = co_await std::move(saving);
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        // On failure the dialog stays open with the typed values, and clearing m_saving lets the
        // user try again.
        if (self) {
            self->m_saving = false;
            showTransientMessage(self, message);
        }
        co_return;
    }
    // A save that was not stored remotely is reported but still counts as done, and the dialog is
    // accepted below. The message goes on the parent because the dialog is about to close.
    if (!outcome.storedRemotely && parent) {
        showTransientMessage(parent, outcome.userMessage());
    }
    if (self) {
        self->m_saving = false;
        // Set before accept(), since closing the dialog lets showProgrammeDefaultsDialog() go on
        // to read savedDefaults().
        self->m_saved = next;
        self->accept();
    }
}

QCoro::Task<std::optional<ProgrammeTitleDefaults>> showProgrammeDefaultsDialog(QWidget *parent) {
    const QPointer<QWidget> guard(parent);
    const QPointer<state::ProviderContainer> container = state::providerContainerOf(parent);
    if (!container) {
        // Thrown inside a coroutine, so the exception reaches the caller when it awaits the task.
        throw std::logic_error("The programme defaults dialog needs a view with a provider container.");
    }
    std::optional<WorkspaceMember> member;
    try {
        const state::FutureProvider<std::optional<WorkspaceMember>> memberProvider = currentWorkspaceMemberProvider;
        member = co_await container->future(memberProvider);
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        if (guard) {
            showTransientMessage(guard, QStringLiteral("The company defaults could not be opened: ") + message);
        }
        co_return std::nullopt;
    }
    // The view or the container may have gone while the member was loading; there is then nothing
    // to open a dialog on.
    if (!guard || !container) {
        co_return std::nullopt;
    }

    // No member at all is treated like a member without administrator rights: both get the
    // information box and a nullopt result.
    if (!member || !member->isCompanyAdmin()) {
        QPointer<DialogFrame> info = new DialogFrame(guard, QStringLiteral("Company defaults"), 440);
        info->setObjectName(QStringLiteral("companyDefaultsInfo"));
        auto *text = wrappedLabel(QStringLiteral("Your company administrator manages the company logo and report "
                                                 "defaults. They are applied automatically for every team member."));
        text->setObjectName(QStringLiteral("dialogText"));
        info->content()->addWidget(text);
        info->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("OK"));
        info->open();
        DialogResult closed(info);
        co_await closed;
        if (info) {
            info->deleteLater();
        }
        co_return std::nullopt;
    }

    QPointer<ProgrammeDefaultsDialog> dialog = new ProgrammeDefaultsDialog(*container, guard);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once instead of running a nested event loop; the co_await below does the
    // waiting.
    dialog->open();
    DialogResult closed(dialog);
    co_await closed;
    std::optional<ProgrammeTitleDefaults> saved;
    // If the parent was destroyed, it took the dialog with it and the result stays nullopt.
    // Otherwise the saved values are copied out before the dialog is handed to deleteLater().
    if (dialog) {
        saved = dialog->savedDefaults();
        dialog->deleteLater();
    }
    co_return saved;
}

} // namespace pellorin::planner
