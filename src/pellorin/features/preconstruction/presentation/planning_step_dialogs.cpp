/*
 * Asks what to do about a tender's initial site visit and hands the answer back through a
 * coroutine. The dialog is built, opened and awaited, and its integer result code is then turned
 * into a SiteVisitChoice. Nothing is saved here, so carrying out the choice is left to the caller.
 */
#include "features/preconstruction/presentation/planning_step_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

QCoro::Task<SiteVisitChoice> showInitialSiteVisitDialog(QWidget *parent, QString tenderName) {
    // The dialog's own result codes past Accepted: the register asked for.
    constexpr int openRegister = 2;
    // Becomes null if the dialog is destroyed, for example together with its parent, while the
    // coroutine is suspended.
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Initial Site Visit (ISV)"), 520);
    lightDialog(dialog, QStringLiteral("initialSiteVisitDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *text =
        wrappedLabel(tenderName + QStringLiteral("\n\nOpen the ISV register to review or capture the visit, or "
                                                 "mark it as completed manually. A mobile-captured ISV will "
                                                 "complete this item automatically."));
    text->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *open = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Open ISV register"),
                                             QStringLiteral("checklist"));
    open->setObjectName(QStringLiteral("openIsvRegister"));
    // Closes with code 2, which is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so the
    // three outcomes stay distinct after the wait.
    QObject::connect(open, &QPushButton::clicked, dialog, [dialog] {
        if (dialog)
            dialog->done(openRegister);
    });
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Mark ISV complete"), QStringLiteral("check"))
        ->setObjectName(QStringLiteral("markIsvComplete"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Has to come before releaseLater, the first use of the dialog after the wait; a dialog that
    // has gone counts as cancelled.
    if (gone())
        co_return SiteVisitChoice::cancel;
    releaseLater(dialog);
    if (result == QDialog::Accepted)
        co_return SiteVisitChoice::markComplete;
    // Code 2 gives openRegister; anything else left here, such as 0 from a rejected dialog, gives
    // cancel.
    co_return result == openRegister ? SiteVisitChoice::openRegister : SiteVisitChoice::cancel;
}

} // namespace pellorin::preconstruction
