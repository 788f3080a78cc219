/*
 * Builds three small dialogs as coroutines: one picks a status, one confirms an edit and one asks
 * for a name. Each allocates a frame that deletes itself on close, wires its buttons, hands the
 * frame to an awaiter, opens it and suspends until it finishes. The frame and its widgets may be
 * gone when the coroutine resumes, so an answer richer than accepted or not is kept in a shared
 * value that signal handlers fill while the dialog still exists.
 */
#include "features/master_programme/presentation/company_master_programme_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/master_programme/presentation/master_programme_cells.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::master_programme {

QCoro::Task<std::optional<ProjectStatus>> chooseMasterProgrammeStatus(QWidget *context, ProjectStatus current) {
    auto *dialog = new DialogFrame(context, QStringLiteral("Change project status"), 400);
    dialog->setObjectName(QStringLiteral("masterProgrammeStatusChooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Held jointly by the click handlers and the coroutine, so the choice can still be read after
    // the dialog has deleted itself.
    auto answer = std::make_shared<std::optional<ProjectStatus>>();
    for (const ProjectStatus status : allProjectStatuses) {
        const bool chosen = status == current;
        auto *entry = new PellorinButton(chosen ? PellorinButton::Kind::primary : PellorinButton::Kind::outlined,
                                         projectstatus::label(status), chosen ? QStringLiteral("check") : QString());
        entry->setObjectName(chosen ? QStringLiteral("currentStatusRow") : QStringLiteral("statusRow"));
        entry->setAccessibleDescription(masterProgrammeStatusColor(status).name());
        const QPointer<DialogFrame> guard(dialog);
        // The answer is stored before accept(), because accepting is what lets the waiting
        // coroutine go on and read it.
        QObject::connect(entry, &QPushButton::clicked, dialog, [guard, answer, status] {
            *answer = status;
            if (guard) {
                guard->accept();
            }
        });
        dialog->content()->addWidget(entry);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    DialogResult finished(dialog);
    dialog->open();
    // From here on the dialog pointer must not be used: the frame may already be deleted.
    const int outcome = co_await finished;
    if (outcome != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Picking the current status also counts as an answer and comes back as that status, not as
    // none; the caller compares the two.
    co_return *answer;
}

QCoro::Task<bool> confirmMasterProgrammeEdit(QWidget *context, QString title, QString text, QString confirmLabel,
                                             bool danger) {
    auto *dialog = new DialogFrame(context, title, 440);
    dialog->setObjectName(QStringLiteral("masterProgrammeConfirm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(text));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(danger ? PellorinButton::Kind::destructive : PellorinButton::Kind::primary, confirmLabel);
    DialogResult finished(dialog);
    dialog->open();
    // Cancelling or closing the dialog gives a result other than Accepted and so becomes false.
    co_return co_await finished == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> askResourceColumnName(QWidget *context) {
    auto *dialog = new DialogFrame(context, QStringLiteral("Add resource column"), 420);
    dialog->setObjectName(QStringLiteral("masterProgrammeAddColumn"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = new QLabel(QStringLiteral("Column name"));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("resourceColumnName"));
    field->setPlaceholderText(QStringLiteral("e.g. H&S team, Workshop or Electrical"));
    label->setBuddy(field);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *add = dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add column"));
    // Only a name that is not blank closes the dialog.
    add->disconnect(dialog);
    const QPointer<DialogFrame> guard(dialog);
    // The field is a raw pointer but lives inside the dialog, so the guard covers it too. A text
    // of three spaces trims to nothing and leaves the dialog open.
    const auto submit = [guard, field] {
        if (guard && !field->text().trimmed().isEmpty()) {
            guard->accept();
        }
    };
    QObject::connect(add, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    auto name = std::make_shared<QString>();
    // The text is copied while the accepted signal runs and the field still exists. Reading it
    // after the wait could touch a deleted widget. "  Workshop " is stored as "Workshop".
    QObject::connect(dialog, &QDialog::accepted, dialog, [name, field] { *name = field->text().trimmed(); });
    DialogResult finished(dialog);
    dialog->open();
    field->setFocus();
    const int outcome = co_await finished;
    if (outcome != QDialog::Accepted || name->isEmpty()) {
        co_return std::nullopt;
    }
    co_return *name;
}

} // namespace pellorin::master_programme
