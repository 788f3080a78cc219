/*
 * Asks the user for a purchase-order status, for an authorisation to remove, or for the job number
 * and value of an LOI or PO. The two coroutines at the end are the way in: each opens a dialog,
 * waits for it to finish and returns the choice, or none if it was not accepted. The value dialog
 * leaves checking and parsing to the authorisation rules and accepts only once they give an
 * answer. The status dialog closes as soon as an entry is clicked.
 */
#include "features/master_programme/presentation/authorisation_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/money_forms.h"
#include "features/master_programme/presentation/master_programme_cells.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::master_programme {

namespace {

// A captioned field with its error line under it.
QWidget *authorisationField(const QString &caption, QLineEdit *field, QLabel *error, const QString &prefix = {}) {
    // Built without a parent; the box belongs to nobody until the caller adds it to a layout that
    // sits on a widget. The field and error label passed in become its children, while the caller
    // keeps pointers to them.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    column->addWidget(label);
    if (prefix.isEmpty()) {
        column->addWidget(field);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(space::tight);
        row->addWidget(roleLabel(prefix.trimmed(), QStringLiteral("muted"), false));
        row->addWidget(field, 1);
        column->addLayout(row);
    }
    setStyleRole(error, "notice", QStringLiteral("error"));
    error->setWordWrap(true);
    // Starts hidden, which is also how jobNumberError and valueError recognise a field without an
    // error.
    error->hide();
    column->addWidget(error);
    return box;
}

// An empty text hides the line, so a corrected field loses its message on the next save.
void showFieldError(QLabel *label, const QString &text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

AuthorisationValueDialog::AuthorisationValueDialog(Project project, AuthorisationKind kind, QWidget *parent)
    : DialogFrame(parent,
                  kind == AuthorisationKind::letterOfIntent ? QStringLiteral("Enter LOI value")
                                                            : QStringLiteral("Enter PO value"),
                  520) {
    setObjectName(QStringLiteral("authorisationValueDialog"));
    const bool letter = kind == AuthorisationKind::letterOfIntent;
    const std::optional<double> loi = project.letterOfIntentValue;
    QVBoxLayout *column = content();
    QString valueCaption;
    if (letter) {
        column->addWidget(roleLabel(project.projectName, QStringLiteral("muted")));
        column->addWidget(wrappedLabel(QStringLiteral("Enter the net value authorised by the Letter of Intent. This "
                                                      "value will feed portfolio and commercial reporting until the PO "
                                                      "is received.")));
        valueCaption = QStringLiteral("LOI value excl. VAT");
    } else if (loi) {
        column->addWidget(wrappedLabel(QStringLiteral("Enter the net PO value excluding the existing LOI of ") +
                                       formatMoneyGbp(*loi) +
                                       QStringLiteral(". Pellorin will add both authorisations together.")));
        valueCaption = QStringLiteral("PO value excl. VAT and LOI");
    } else {
        column->addWidget(wrappedLabel(QStringLiteral("Enter the net value authorised by the purchase order.")));
        valueCaption = QStringLiteral("PO value excl. VAT");
    }
    // A project without a job number starts with an empty field, which has to be filled, if only
    // with TBC, before saving.
    m_jobNumber = new QLineEdit(project.jobNumber.value_or(QString()).trimmed());
    m_jobNumber->setObjectName(QStringLiteral("authorisationJobNumber"));
    m_jobNumber->setPlaceholderText(QStringLiteral("e.g. 3523 or TBC"));
    // Prefilled with the value of the same kind that the project already holds, so reopening the
    // dialog edits that value.
    m_value = new QLineEdit(plainAuthorisedValue(authorisationValue(project, kind)));
    m_value->setObjectName(QStringLiteral("authorisationValue"));
    // Only a hint for on-screen keyboards. It does not restrict what can be typed, so the text is
    // still parsed on save.
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_jobNumberError = new QLabel;
    m_jobNumberError->setObjectName(QStringLiteral("authorisationJobNumberError"));
    m_valueError = new QLabel;
    m_valueError->setObjectName(QStringLiteral("authorisationValueError"));
    auto *fields = new QWidget;
    auto *row = new QHBoxLayout(fields);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    row->addWidget(authorisationField(QStringLiteral("Job number"), m_jobNumber, m_jobNumberError), 1);
    row->addWidget(authorisationField(valueCaption, m_value, m_valueError, QStringLiteral("GBP ")), 1);
    column->addWidget(fields);
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary,
                       letter ? QStringLiteral("Save LOI value") : QStringLiteral("Save PO value"));
    m_save->setObjectName(QStringLiteral("authorisationSave"));
    // Save goes through the checks and does not accept the dialog directly; otherwise it could
    // close without an answer.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_jobNumber->setFocus();
}

// Both messages are refreshed on each attempt, so two wrong fields are reported together. The
// answer is overwritten too and is empty after a failed attempt, which keeps it in step with the
// fields.
void AuthorisationValueDialog::save() {
    const AuthorisationFieldErrors errors = authorisationFieldErrors(m_jobNumber->text(), m_value->text());
    showFieldError(m_jobNumberError, errors.jobNumber);
    showFieldError(m_valueError, errors.value);
    m_answer = authorisationAnswer(m_jobNumber->text(), m_value->text());
    if (m_answer) {
        // The error lines change the height needed, so a dialog on screen is fitted again. One not
        // shown yet is left alone.
        accept();
    } else if (isVisible()) {
        fitToContent();
    }
}

QString AuthorisationValueDialog::jobNumberError() const {
    // Tests isHidden and not isVisible, because a label in a dialog that has not been shown is
    // never visible, even when its error is set.
    return m_jobNumberError->isHidden() ? QString() : m_jobNumberError->text();
}

QString AuthorisationValueDialog::valueError() const {
    return m_valueError->isHidden() ? QString() : m_valueError->text();
}

// The project is taken by value, so the coroutine holds its own copy and does not depend on the
// caller's object.
QCoro::Task<std::optional<PurchaseOrderStatusAction>> choosePurchaseOrderAction(QWidget *context, Project project) {
    auto *dialog = new DialogFrame(context, QStringLiteral("Update PO status"), 420);
    dialog->setObjectName(QStringLiteral("purchaseOrderStatusDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the click handlers and kept outside the dialog, which deletes itself on closing.
    // The coroutine can therefore still read the choice afterwards.
    auto answer = std::make_shared<std::optional<PurchaseOrderStatusAction>>();
    const QPointer<DialogFrame> guard(dialog);
    // The choice is stored before accept, since accepting finishes the dialog and the waiting
    // coroutine then reads it. The guard turns null once the dialog is gone, so it is not touched
    // after that.
    const auto choose = [guard, answer](PurchaseOrderStatusAction action) {
        *answer = action;
        if (guard) {
            guard->accept();
        }
    };
    const PurchaseOrderStatus current = purchaseOrderStatusFromStored(project.purchaseOrderReference);
    for (const PurchaseOrderStatus status :
         {PurchaseOrderStatus::awaitingPo, PurchaseOrderStatus::loiReceived, PurchaseOrderStatus::poReceived}) {
        // The current state is marked but can still be clicked, and choosing it again returns it
        // like the others.
        const bool chosen = status == current;
        auto *entry = new PellorinButton(PellorinButton::Kind::text, purchaseOrderStatusLabel(status));
        entry->setObjectName(chosen ? QStringLiteral("currentPurchaseOrderStatus")
                                    : QStringLiteral("purchaseOrderStatus"));
        entry->setIcon(materialIcon(chosen ? u"radio_button_checked" : u"radio_button_unchecked",
                                    masterProgrammePurchaseOrderColor(status)));
        QObject::connect(entry, &QPushButton::clicked, dialog, [choose, status] {
            // Exactly one side of the action is set: the status here, the kind in the removal
            // entries below.
            choose(PurchaseOrderStatusAction{status, std::nullopt});
        });
        dialog->content()->addWidget(entry);
    }
    for (const AuthorisationKind kind : {AuthorisationKind::letterOfIntent, AuthorisationKind::purchaseOrder}) {
        // Offered for a value that is present, whatever the stored status says. A project holding
        // both LOI and PO gets two removal entries.
        if (!authorisationValue(project, kind)) {
            continue;
        }
        auto *removal = new PellorinButton(PellorinButton::Kind::destructive,
                                           QStringLiteral("Remove ") + authorisationShortName(kind) +
                                               QStringLiteral(" and its financial statement"),
                                           QStringLiteral("delete"));
        removal->setObjectName(QStringLiteral("removeAuthorisation"));
        QObject::connect(removal, &QPushButton::clicked, dialog, [choose, kind] {
            choose(PurchaseOrderStatusAction{std::nullopt, kind});
        });
        dialog->content()->addWidget(removal);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    // Set up before the dialog opens, so the wait is in place before the user can close it.
    DialogResult finished(dialog);
    dialog->open();
    const int outcome = co_await finished;
    // Cancel and closing the window end here. Accepting happens only through choose, so an
    // accepted dialog has an action stored.
    if (outcome != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

QCoro::Task<std::optional<AuthorisationAnswer>> requestAuthorisationValue(QWidget *context, Project project,
                                                                          AuthorisationKind kind) {
    // The dialog takes over the project copy; it is needed only to fill the fields in the
    // constructor.
    QPointer<AuthorisationValueDialog> dialog = new AuthorisationValueDialog(std::move(project), kind, context);
    dialog->setWindowModality(Qt::WindowModal);
    // A cancelled dialog gives none even if something was typed. The answer is returned as a copy
    // and does not depend on the dialog's lifetime.
    const auto read = [](AuthorisationValueDialog &shown) -> std::optional<AuthorisationAnswer> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.answer();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::master_programme
