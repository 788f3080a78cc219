/*
 * Builds two forms that bring a tender into the programme, one for a lead whose tender has arrived
 * and one for a tender from outside, and shows each through a coroutine. The constructor fills the
 * controls from the defaults, and `entry()` gathers their present contents into a new value. The
 * coroutine opens the dialog, waits, checks that it still exists, takes the entry, releases the
 * dialog and returns the entry only if the form was accepted. Neither form converts the tender
 * value to a number: it goes to the caller as text.
 */
#include "features/preconstruction/presentation/tender_intake_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace tender_intake_dialogs {
namespace {

// A money field under its label, with "£ " in front.
QWidget *moneyField(const QString &label, TextField *field) {
    // Both forms build their tender value here, so the unit and label stay alike in the two.
    return labelled(label, withUnit(field, QStringLiteral("£ ")));
}

} // namespace
} // namespace tender_intake_dialogs

using namespace tender_intake_dialogs;

// --- Tender received ---

TenderReceivedDialog::TenderReceivedDialog(QWidget *parent, const ReceivedTenderEntry &defaults,
                                           TenderReturnDateTimeFields::Range range, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Tender received"), 620) {
    lightDialog(this, QStringLiteral("tenderReceivedDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(wrappedLabel(QStringLiteral("Enter the formal tender information. Saving it automatically moves "
                                                "this Lead into Tendering while retaining the existing record.")));
    // The star belongs to the label text. `entry()` hands on whatever the field holds, an empty
    // name included.
    m_name = pipelineTextField(QStringLiteral("tenderName"), defaults.name);
    m_client = pipelineTextField(QStringLiteral("tenderClient"), defaults.client);
    form->addWidget(sideBySide(labelled(QStringLiteral("Tender / project name *"), m_name),
                               labelled(QStringLiteral("Client *"), m_client)));
    m_workstream = pipelineTextField(QStringLiteral("tenderWorkstream"), defaults.workstream);
    m_projectType = pipelineTextField(QStringLiteral("tenderProjectType"), defaults.projectType);
    form->addWidget(sideBySide(labelled(QStringLiteral("Workstream"), m_workstream),
                               labelled(QStringLiteral("Project type"), m_projectType)));
    m_address = pipelineTextField(QStringLiteral("tenderAddress"), defaults.siteAddress);
    m_region = pipelineTextField(QStringLiteral("tenderRegion"), defaults.region);
    form->addWidget(sideBySide(labelled(QStringLiteral("Project / site address"), m_address),
                               labelled(QStringLiteral("Region"), m_region)));
    // The input hint guides on-screen keyboards only, so the caller may receive text that is not a
    // number.
    m_value = pipelineTextField(QStringLiteral("tenderValue"), defaults.value, Qt::ImhFormattedNumbersOnly);
    form->addWidget(moneyField(QStringLiteral("Tender value"), m_value));
    m_contactName = pipelineTextField(QStringLiteral("tenderContactName"), defaults.contactName);
    form->addWidget(labelled(QStringLiteral("Client contact name"), m_contactName));
    m_phone = pipelineTextField(QStringLiteral("tenderPhone"), defaults.contactPhone, Qt::ImhDialableCharactersOnly);
    m_email = pipelineTextField(QStringLiteral("tenderEmail"), defaults.contactEmail, Qt::ImhEmailCharactersOnly);
    form->addWidget(sideBySide(labelled(QStringLiteral("Client telephone"), m_phone),
                               labelled(QStringLiteral("Client email"), m_email)));
    // The picker is copied into this button and the next, and moved only into the last control
    // that needs it, the return fields. A control added after that move would receive a moved-from
    // picker.
    m_start = new OptionalTenderDateButton(QStringLiteral("Anticipated SOS"), defaults.start,
                                           QStringLiteral("play_circle"), {}, picker);
    m_start->setObjectName(QStringLiteral("tenderStart"));
    m_handover = new OptionalTenderDateButton(QStringLiteral("Anticipated H/O"), defaults.handover,
                                              QStringLiteral("flag"), {}, picker);
    m_handover->setObjectName(QStringLiteral("tenderHandover"));
    form->addWidget(sideBySide(m_start, m_handover));
    m_notes = new TextField(QString(), 2, 4);
    m_notes->setObjectName(QStringLiteral("tenderNotes"));
    // The notes field is created empty and filled afterwards, unlike the fields above, which
    // receive their default on creation.
    m_notes->setText(defaults.notes);
    form->addWidget(labelled(QStringLiteral("Project notes"), m_notes));
    // The allowed range applies to the return moment alone; the two anticipated dates above are
    // built without it.
    m_return = new TenderReturnDateTimeFields(defaults.returnAt, range, {}, std::move(picker));
    form->addWidget(m_return);

    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save tender information"),
                             QStringLiteral("archive"));
    m_save->setObjectName(QStringLiteral("saveTenderInformation"));
}

// Copies the form field by field. A control added to the constructor needs a line here as well,
// otherwise the entry silently carries that field's default and the user's input is lost.
ReceivedTenderEntry TenderReceivedDialog::entry() const {
    ReceivedTenderEntry entry;
    entry.name = m_name->text();
    entry.client = m_client->text();
    entry.workstream = m_workstream->text();
    entry.projectType = m_projectType->text();
    entry.siteAddress = m_address->text();
    entry.region = m_region->text();
    entry.value = m_value->text();
    entry.contactName = m_contactName->text();
    entry.contactPhone = m_phone->text();
    entry.contactEmail = m_email->text();
    entry.notes = m_notes->text();
    entry.start = m_start->value();
    entry.handover = m_handover->value();
    entry.returnAt = m_return->value();
    return entry;
}

// The defaults come by value because this coroutine is suspended while the form is open, and a
// reference could outlive what the caller passed.
QCoro::Task<std::optional<ReceivedTenderEntry>> showTenderReceivedDialog(QWidget *parent, ReceivedTenderEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker) {
    QPointer<TenderReceivedDialog> dialog = new TenderReceivedDialog(parent, defaults, range, std::move(picker));
    // Made before the wait so that it can tell afterwards whether the dialog was destroyed
    // meanwhile, for instance along with its parent. That case returns no entry, just like
    // cancelling.
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    // The entry has to be read before `releaseLater`, while the controls still exist. It is read
    // after a cancel too and then dropped, which keeps a single release for both outcomes.
    const ReceivedTenderEntry entry = dialog->entry();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return entry;
}

// --- Add external tender ---

ExternalTenderDialog::ExternalTenderDialog(QWidget *parent, const ExternalTenderEntry &defaults,
                                           TenderReturnDateTimeFields::Range range, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Add external tender"), 560), m_stage(defaults.stage) {
    lightDialog(this, QStringLiteral("externalTenderDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(wrappedLabel(QStringLiteral("Add a tender received outside Pellorin so every live bid is managed "
                                                "through the same programme, ownership and review controls.")));
    m_name = pipelineTextField(QStringLiteral("externalName"), defaults.name);
    form->addWidget(labelled(QStringLiteral("Tender / project name"), m_name));
    m_client = pipelineTextField(QStringLiteral("externalClient"), defaults.client);
    form->addWidget(labelled(QStringLiteral("Client"), m_client));
    m_value = pipelineTextField(QStringLiteral("externalValue"), defaults.value, Qt::ImhFormattedNumbersOnly);
    form->addWidget(moneyField(QStringLiteral("Tender value"), m_value));
    // Stages travel through the dropdown as integers inside `QVariant`, and both callbacks cast
    // them back to the enum. The options keep the order of `externalTenderStages()`, which
    // `entry()` depends on when it turns a position into a stage.
    QList<QVariant> stages;
    for (TenderWorkStatus stage : externalTenderStages())
        stages << QVariant::fromValue(int(stage));
    // The callback ignores an invalid choice, so `m_stage`, which starts as the default stage,
    // keeps the last valid one.
    m_stageChoice = new Dropdown(
        QVariant::fromValue(int(m_stage)), stages,
        [this](const QVariant &chosen) {
            if (chosen.isValid())
                m_stage = TenderWorkStatus(chosen.toInt());
        },
        [](const QVariant &value) { return tenderStatusLabel(TenderWorkStatus(value.toInt())); });
    m_stageChoice->setObjectName(QStringLiteral("externalStage"));
    form->addWidget(labelled(QStringLiteral("Current workflow stage"), m_stageChoice));
    // In this form the return fields come before the anticipated dates, so the picker is still
    // copied here.
    m_return = new TenderReturnDateTimeFields(defaults.returnAt, range, {}, picker);
    form->addWidget(m_return);
    m_start = new OptionalTenderDateButton(QStringLiteral("Anticipated SOS"), defaults.start,
                                           QStringLiteral("play_circle"), {}, picker);
    m_start->setObjectName(QStringLiteral("externalStart"));
    // The last control to need the picker, hence the move. If the controls are reordered, the move
    // has to go with whichever comes last.
    m_handover = new OptionalTenderDateButton(QStringLiteral("Anticipated H/O"), defaults.handover,
                                              QStringLiteral("flag"), {}, std::move(picker));
    m_handover->setObjectName(QStringLiteral("externalHandover"));
    form->addWidget(sideBySide(m_start, m_handover));

    addRejectButton(QStringLiteral("Cancel"));
    m_add = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add to tender programme"),
                            QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addToTenderProgramme"));
}

// Reads the controls at the moment of the call and stores nothing in the dialog, so it can be
// called repeatedly while the form exists.
ExternalTenderEntry ExternalTenderDialog::entry() const {
    ExternalTenderEntry entry;
    entry.name = m_name->text();
    entry.client = m_client->text();
    entry.value = m_value->text();
    // The box's own choice, so a stage picked by any means counts; none keeps the last one.
    const QList<TenderWorkStatus> stages = externalTenderStages();
    // The position is used as an index into the same stage list that filled the box: 0 gives the
    // first stage, 1 the second. With nothing selected Qt reports -1, which fails the bounds test
    // and falls back to `m_stage`.
    const int index = m_stageChoice->box()->currentIndex();
    entry.stage = index >= 0 && index < stages.size() ? stages.at(index) : m_stage;
    entry.returnAt = m_return->value();
    entry.start = m_start->value();
    entry.handover = m_handover->value();
    return entry;
}

QCoro::Task<std::optional<ExternalTenderEntry>> showExternalTenderDialog(QWidget *parent, ExternalTenderEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker) {
    QPointer<ExternalTenderDialog> dialog = new ExternalTenderDialog(parent, defaults, range, std::move(picker));
    // As in the other form, the check is set up before the wait, and the dialog is not touched
    // afterwards until it has passed.
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    const ExternalTenderEntry entry = dialog->entry();
    releaseLater(dialog);
    // Anything but acceptance gives the caller an empty result, so an abandoned form cannot be
    // taken for a tender to add.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return entry;
}

} // namespace pellorin::preconstruction
