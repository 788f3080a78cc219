/*
 * Runs two modal questions as coroutines: which estimator leads a tender, and what to do when
 * there is nobody to choose. Each function builds a DialogFrame on the heap, opens it without
 * blocking, and suspends until it finishes. On resuming it first checks that the dialog still
 * exists, then reads what it needs, hands the dialog to releaseLater and returns a plain value.
 * Neither function stores the choice or navigates, so the caller acts on the returned index or
 * Team Access flag.
 */
#include "features/preconstruction/presentation/estimator_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

QCoro::Task<EstimatorChoice> showAssignEstimatorDialog(QWidget *parent, QString tenderName,
                                                       QList<WorkspaceMember> estimators, qsizetype preselected) {
    // The dialog's own result past Accepted: Team Access asked for.
    constexpr int teamAccess = 2;
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Assign lead estimator"), 520);
    lightDialog(dialog, QStringLiteral("assignEstimatorDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *name = headingLabel(tenderName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    // The dropdown's values are positions in the estimators list, not the people themselves, so
    // two people with the same display name stay distinct.
    QList<QVariant> indexes;
    for (qsizetype index = 0; index < estimators.size(); ++index)
        indexes << QVariant::fromValue(index);
    // QList::value gives an invalid QVariant for a position outside the list, so a preselected of
    // -1 passes no valid value instead of reading out of bounds.
    auto *choice = new Dropdown(
        indexes.value(preselected), indexes, [](const QVariant &) {},
        [estimators](const QVariant &value) { return estimators.value(value.value<qsizetype>()).displayName(); });
    choice->setObjectName(QStringLiteral("leadEstimator"));
    form->addWidget(labelled(QStringLiteral("Lead estimator"), choice,
                             QStringLiteral("Only active people marked Estimator in Team Access are available.")));
    PellorinButton *open = textButton(QStringLiteral("Open Team Access"), QStringLiteral("group"));
    open->setObjectName(QStringLiteral("openTeamAccess"));
    QObject::connect(open, &QPushButton::clicked, dialog, [dialog] {
        if (dialog)
            dialog->done(teamAccess);
    });
    form->addWidget(open, 0, Qt::AlignLeft);
    form->addWidget(
        wrappedLabel(QStringLiteral("The lead estimator owns the estimate, tender checklist and return-date "
                                    "workflow. Delivery roles are recorded separately in Project information.")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Assign estimator"))
        ->setObjectName(QStringLiteral("assignEstimator"));
    // Made before the dialog opens, because the dialog can be destroyed while the coroutine is
    // suspended; past that point choice would dangle.
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return EstimatorChoice{};
    // Read before the dialog is released, since the combo box belongs to it. Rows follow the
    // list's order, so row 2 is estimators[2]; a combo box with no selection gives -1.
    const int chosen = choice->box()->currentIndex();
    releaseLater(dialog);
    // Tested ahead of the Accepted check, which would turn this result into an empty choice.
    if (result == teamAccess)
        co_return EstimatorChoice{std::nullopt, true};
    if (result != QDialog::Accepted || chosen < 0 || chosen >= estimators.size())
        co_return EstimatorChoice{};
    co_return EstimatorChoice{qsizetype(chosen), false};
}

QCoro::Task<bool> showNoEstimatorDialog(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("No estimator is available"), 480);
    lightDialog(dialog, QStringLiteral("noEstimatorDialog"));
    auto *text = wrappedLabel(QStringLiteral("Add or edit the person in Team Access and select Estimator under Project "
                                             "functions. Tender allocation will then use that live team record."));
    text->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Open Team Access"))
        ->setObjectName(QStringLiteral("openTeamAccess"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // A dialog that vanished counts as a cancel, so the caller does not go on to Team Access.
    if (gone())
        co_return false;
    releaseLater(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::preconstruction
