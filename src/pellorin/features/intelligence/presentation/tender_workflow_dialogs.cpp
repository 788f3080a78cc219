/*
 * Asks why a tender leaves the live list and returns the outcome with a note, or nothing if the
 * dialog was not accepted. The answer is read from the controls once the dialog has finished and
 * before it is released.
 */
#include "features/intelligence/presentation/tender_workflow_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/intelligence/presentation/pipeline_dialog_support.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::intelligence {

QCoro::Task<std::optional<ArchiveEntry>> showArchiveTenderDialog(QWidget *parent, QString tenderName) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Remove from live tenders"), 500);
    lightDialog(dialog, QStringLiteral("archiveTenderDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *name = headingLabel(tenderName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    // The position in this list links the box to the enum: the box's index is looked up here after
    // closing. Lost stands first and is the initial choice, so index 0 gives lost and index 1
    // gives withdrawn.
    const QList<QVariant> outcomes{QVariant::fromValue(int(ArchiveOutcome::lost)),
                                   QVariant::fromValue(int(ArchiveOutcome::withdrawn))};
    // The change callback is empty because the choice is read once at the end. The second callback
    // supplies the text, and whatever is not lost reads as withdrawn, so a further outcome would
    // need its own text here.
    auto *outcome = new Dropdown(
        outcomes.first(), outcomes, [](const QVariant &) {},
        [](const QVariant &value) {
            return ArchiveOutcome(value.toInt()) == ArchiveOutcome::lost
                       ? QStringLiteral("Tender lost")
                       : QStringLiteral("Withdrawn / no longer proceeding");
        });
    outcome->setObjectName(QStringLiteral("archiveOutcome"));
    form->addWidget(labelled(QStringLiteral("Outcome"), outcome));
    auto *note = new TextField(QStringLiteral("Client awarded to another contractor"), 2, 4);
    note->setObjectName(QStringLiteral("archiveNote"));
    form->addWidget(labelled(QStringLiteral("Reason / outcome note"), note));
    form->addWidget(wrappedLabel(
        QStringLiteral("The tender will leave all live views but remain in reporting and the audit history.")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Archive tender"))
        ->setObjectName(QStringLiteral("archiveTender"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    // Both controls belong to the dialog, so their contents are copied out before it is released.
    const int chosen = outcome->box()->currentIndex();
    const QString text = note->text();
    releaseLater(dialog);
    // A combo box reports -1 when nothing is selected. The range test keeps such an index away
    // from at(), which requires a valid one.
    if (result != QDialog::Accepted || chosen < 0 || chosen >= outcomes.size())
        co_return std::nullopt;
    co_return ArchiveEntry{ArchiveOutcome(outcomes.at(chosen).toInt()), text};
}

} // namespace pellorin::intelligence
