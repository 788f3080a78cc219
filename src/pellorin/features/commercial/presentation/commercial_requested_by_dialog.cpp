/*
 * Asks for one line of text in a window-modal dialog, suspending the calling coroutine until the
 * dialog closes. Save copies the field's text into a shared string before it accepts, and the
 * coroutine reads that string once it resumes, so the answer doesn't depend on the dialog or its
 * field still existing.
 */
#include "features/commercial/presentation/commercial_requested_by_dialog.h"

#include "core/platform/dialog_result.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::commercial {

QCoro::Task<std::optional<QString>> showRequestedByDialog(QWidget *parent, QString current) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Requested by"), 420);
    dialog->setObjectName(QStringLiteral("requestedByDialog"));
    auto *field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("requestedBy"));
    field->setPlaceholderText(QStringLiteral("Requested by"));
    dialog->content()->addWidget(field);
    const auto answer = std::make_shared<QString>(current);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save"), QStringLiteral("check"));
    save->setObjectName(QStringLiteral("saveRequestedBy"));
    save->setDefault(true);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field, answer] {
        *answer = field->text();
        dialog->accept();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    field->setFocus();
    field->selectAll();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The dialog can be destroyed during the wait, which nulls the QPointer; only a surviving one
    // is left to delete.
    if (dialog) {
        dialog->deleteLater();
    }
    // Accepting an empty field still returns a string, which keeps clearing the name distinct from
    // cancelling.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

} // namespace pellorin::commercial
