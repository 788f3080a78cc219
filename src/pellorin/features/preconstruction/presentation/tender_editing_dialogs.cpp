/*
 * Builds the dialogs for changing a tender's controls, recording its project information and
 * handing a won tender over, plus the summary shown after hand-over. The three forms are filled
 * from a defaults struct, and their entry() reads the widgets back as typed, without validating
 * them. Their show functions create the dialog and pass it to runDialog(), which opens it, waits
 * for it to finish and returns the entry if it was accepted. The summary waits in the same way but
 * turns its closing code into a choice of where to go next. A dialog destroyed during the wait
 * counts as cancelled, or as staying.
 */
#include "features/preconstruction/presentation/tender_editing_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace tender_editing_dialogs {
namespace {

// Codes the summary closes with beyond rejected.
enum SummaryCode { toMasterProgramme = 10, toWorkspace = 11 };

// indexOf() gives -1 when `current` is not in the list, and the max turns that into 0, so the
// first item is chosen. With items A, B, C a current of "B" selects index 1 and an unknown name
// selects A. An empty list leaves the box without a selection, and currentText() is then empty.
QComboBox *choiceBox(const QString &name, const QStringList &items, const QString &current) {
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(std::max<qsizetype>(0, items.indexOf(current)));
    return box;
}

// Shared wait for the form dialogs. Dialog needs an entry() that returns Entry. The QPointer is
// taken by value so that it lives in the coroutine for the whole wait, after the function that
// made the dialog has returned.
template<typename Dialog, typename Entry>
QCoro::Task<std::optional<Entry>> runDialog(QPointer<Dialog> dialog) {
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog can be destroyed while it is open, for instance along with its parent. Nothing
    // may be read from it then, so the result is the same as a cancel.
    if (gone())
        co_return std::nullopt;
    // The entry is copied out before the dialog is given up for release, because entry() reads
    // live widgets. It is read on a cancel too and simply dropped below.
    const Entry entry = dialog->entry();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return entry;
}

} // namespace
} // namespace tender_editing_dialogs

using namespace tender_editing_dialogs;

// --- Update tender controls ---

TenderControlsDialog::TenderControlsDialog(QWidget *parent, const TenderRecord &tender,
                                           const TenderControlsEntry &defaults, TenderReturnDateTimeFields::Range range,
                                           LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Update tender controls"), 560) {
    lightDialog(this, QStringLiteral("tenderControlsDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(headingLabel(tender.name));
    m_value = pipelineTextField(QStringLiteral("controlsValue"), defaults.value, Qt::ImhFormattedNumbersOnly);
    form->addWidget(labelled(QStringLiteral("Current tender value"), withUnit(m_value, QStringLiteral("£ "))));
    m_workstream = pipelineTextField(QStringLiteral("controlsWorkstream"), defaults.workstream);
    m_region = pipelineTextField(QStringLiteral("controlsRegion"), defaults.region);
    form->addWidget(sideBySide(
        labelled(QStringLiteral("Workstream"), m_workstream, QStringLiteral("e.g. Fit-out, Hotel, Quick Serve")),
        labelled(QStringLiteral("Region"), m_region)));
    // The margin box exists only for a tender whose margin may be shown. Otherwise m_margin stays
    // null, which entry() checks for.
    if (tender.marginVisible) {
        m_margin = pipelineTextField(QStringLiteral("controlsMargin"), defaults.margin, Qt::ImhFormattedNumbersOnly);
        form->addWidget(labelled(QStringLiteral("Tender margin"), withUnit(m_margin, {}, QStringLiteral("%")),
                                 QStringLiteral("Used for weighted margin and adjudication reporting.")));
    }
    // No change callback is needed: the row holds its own value and entry() reads it when the
    // dialog closes. The fields test the callback before calling it, so an empty one is allowed.
    m_return = new TenderReturnDateTimeFields(defaults.returnAt, range, {}, std::move(picker));
    form->addWidget(m_return);
    form->addWidget(wrappedLabel(QStringLiteral("Changes are recorded in the tender audit trail and reflected in "
                                                "workload and pipeline forecasts.")));
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save changes"));
    m_save->setObjectName(QStringLiteral("saveTenderControls"));
}

TenderControlsEntry TenderControlsDialog::entry() const {
    TenderControlsEntry entry;
    entry.value = m_value->text();
    entry.workstream = m_workstream->text();
    entry.region = m_region->text();
    // A hidden margin comes back as an empty string, just as a cleared box does. Code that must
    // tell the two apart has to look at the tender's marginVisible.
    entry.margin = m_margin ? m_margin->text() : QString();
    entry.returnAt = m_return->value();
    return entry;
}

QCoro::Task<std::optional<TenderControlsEntry>> showTenderControlsDialog(QWidget *parent, TenderRecord tender,
                                                                         TenderControlsEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker) {
    // This function is not a coroutine itself. The dialog is built and opened during the call,
    // since a QCoro task starts at once, and the returned task carries the wait. The reference
    // arguments to the constructor therefore need to last only until it returns.
    QPointer<TenderControlsDialog> dialog =
        new TenderControlsDialog(parent, tender, defaults, range, std::move(picker));
    return runDialog<TenderControlsDialog, TenderControlsEntry>(dialog);
}

// --- Pre-construction project information ---

ProjectInformationDialog::ProjectInformationDialog(QWidget *parent, const TenderRecord &tender,
                                                   const ProjectInformationEntry &defaults,
                                                   const QStringList &managerNames, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Pre-construction project information"), 600) {
    lightDialog(this, QStringLiteral("projectInformationDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(headingLabel(tender.name));
    form->addWidget(roleLabel(tender.client + QStringLiteral(" · ") + pipelineMoney(tender.tenderValue) +
                                  QStringLiteral(" tender value"),
                              QStringLiteral("muted")));
    m_address = pipelineTextField(QStringLiteral("informationAddress"), defaults.siteAddress);
    form->addWidget(labelled(QStringLiteral("Project / site address"), m_address));
    m_contactName = pipelineTextField(QStringLiteral("informationContact"), defaults.contactName);
    form->addWidget(labelled(QStringLiteral("Client contact name"), m_contactName));
    m_phone =
        pipelineTextField(QStringLiteral("informationPhone"), defaults.contactPhone, Qt::ImhDialableCharactersOnly);
    m_email = pipelineTextField(QStringLiteral("informationEmail"), defaults.contactEmail, Qt::ImhEmailCharactersOnly);
    form->addWidget(sideBySide(labelled(QStringLiteral("Client telephone"), m_phone),
                               labelled(QStringLiteral("Client email"), m_email)));
    // A stored manager who is no longer in managerNames cannot be shown, so the box falls back to
    // the first name, and entry() returns that name if the user saves without touching it.
    m_manager = choiceBox(QStringLiteral("informationManager"), managerNames, defaults.projectManager);
    form->addWidget(labelled(QStringLiteral("Proposed project manager"), m_manager,
                             QStringLiteral("Active Project Managers are pulled from Team Access.")));
    // The picker is copied for this button and moved into the next one. Moving it here would leave
    // the hand-over button without a picker.
    m_start = new OptionalTenderDateButton(QStringLiteral("Anticipated SOS"), defaults.start,
                                           QStringLiteral("play_circle"), {}, picker);
    m_start->setObjectName(QStringLiteral("informationStart"));
    m_handover = new OptionalTenderDateButton(QStringLiteral("Anticipated H/O"), defaults.handover,
                                              QStringLiteral("flag"), {}, std::move(picker));
    m_handover->setObjectName(QStringLiteral("informationHandover"));
    form->addWidget(sideBySide(m_start, m_handover));
    // The wording follows programmePrepared: it tells the user whether the dates already come from
    // the programme or will be replaced once one is saved. It does not affect whether the date
    // buttons can be used.
    form->addWidget(wrappedLabel(
        tender.programmePrepared
            ? QStringLiteral("These dates were updated from the Programme of Works: SOS uses its selected Start on "
                             "Site row and H/O uses its final activity. You can correct either date here if the "
                             "programme did not identify the intended project dates.")
            : QStringLiteral("These are provisional dates. Once the Programme of Works is saved, its selected Start on "
                             "Site and final activity dates will replace them automatically. Both remain manually "
                             "editable.")));
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save project information"),
                             QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("saveProjectInformation"));
}

ProjectInformationEntry ProjectInformationDialog::entry() const {
    ProjectInformationEntry entry;
    entry.siteAddress = m_address->text();
    entry.contactName = m_contactName->text();
    entry.contactPhone = m_phone->text();
    entry.contactEmail = m_email->text();
    entry.projectManager = m_manager->currentText();
    // Either date may come back empty, which means not recorded, whether it was never set or was
    // removed with the clear button.
    entry.start = m_start->value();
    entry.handover = m_handover->value();
    return entry;
}

QCoro::Task<std::optional<ProjectInformationEntry>> showProjectInformationDialog(QWidget *parent, TenderRecord tender,
                                                                                 ProjectInformationEntry defaults,
                                                                                 QStringList managerNames,
                                                                                 LeadDatePicker picker) {
    QPointer<ProjectInformationDialog> dialog =
        new ProjectInformationDialog(parent, tender, defaults, managerNames, std::move(picker));
    return runDialog<ProjectInformationDialog, ProjectInformationEntry>(dialog);
}

// --- Hand-over ---

HandoverDialog::HandoverDialog(QWidget *parent, const TenderRecord &tender, const HandoverEntry &initial,
                               const QStringList &managerNames, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Tender secured · create Pre-start project"), 560),
      m_labourModelPrepared(tender.labourModelPrepared) {
    lightDialog(this, QStringLiteral("handoverDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(headingLabel(tender.name));
    form->addWidget(
        roleLabel(tender.client + QStringLiteral(" · ") + pipelineMoney(tender.tenderValue), QStringLiteral("muted")));
    m_reason = new TextField(QStringLiteral("Relationship, price, programme or technical approach"), 2, 4);
    m_reason->setObjectName(QStringLiteral("handoverReason"));
    m_reason->setText(initial.reason);
    form->addWidget(labelled(QStringLiteral("Reason won / client feedback"), m_reason));
    m_manager = choiceBox(QStringLiteral("handoverManager"), managerNames, initial.projectManager);
    form->addWidget(labelled(QStringLiteral("Project manager"), m_manager,
                             QStringLiteral("Active Project Managers are pulled from Team Access.")));
    m_start = new OptionalTenderDateButton(QStringLiteral("Anticipated SOS"), initial.start,
                                           QStringLiteral("play_circle"), {}, picker);
    m_start->setObjectName(QStringLiteral("handoverStart"));
    m_handover = new OptionalTenderDateButton(QStringLiteral("Anticipated H/O"), initial.handover,
                                              QStringLiteral("flag"), {}, std::move(picker));
    m_handover->setObjectName(QStringLiteral("handoverHandover"));
    form->addWidget(sideBySide(m_start, m_handover));
    form->addWidget(wrappedLabel(QStringLiteral(
        "Pellorin will create the project in Pre-start, carry across the client, value, contacts, tender documents, "
        "procurement quotations and decisions, and place it on the Master Programme for resource allocation.")));
    // The choices on offer depend on whether a programme was prepared. An initial choice that is
    // not among them falls back to the first, as in choiceBox().
    m_programme = choiceBox(QStringLiteral("handoverProgramme"), programmeChoices(tender.programmePrepared),
                            initial.programmeChoice);
    form->addWidget(labelled(QStringLiteral("Project programme starting point"), m_programme));
    m_duplicate = choiceBox(QStringLiteral("handoverDuplicate"), programmesToDuplicate(), QString());
    // The box with its label is kept as one widget so that showChoice() can hide both together.
    m_duplicateBox = labelled(QStringLiteral("Programme to duplicate"), m_duplicate);
    form->addWidget(m_duplicateBox);
    m_chooseFile = outlinedButton(QStringLiteral("Choose programme file"), QStringLiteral("upload"));
    m_chooseFile->setObjectName(QStringLiteral("handoverChooseFile"));
    // The button only passes the request on through the signal. The dialog stays open, and the
    // file chosen is not part of entry().
    connect(m_chooseFile, &QPushButton::clicked, this, &HandoverDialog::fileChoiceAsked);
    form->addWidget(m_chooseFile, 0, Qt::AlignLeft);
    // The three rows are made once, empty, and showChoice() refills them on each change of
    // programme. Reusing them keeps their place in the form above the dialog buttons.
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("handoverAsset"));
        new QHBoxLayout(row);
        row->layout()->setContentsMargins(insets::row);
        m_assetRows << row;
        form->addWidget(row);
    }
    // Connected after the boxes and rows exist, because showChoice() uses all of them. The
    // selection made in choiceBox() came before this connection, so the first fill needs the
    // explicit call below.
    connect(m_programme, &QComboBox::currentIndexChanged, this, &HandoverDialog::showChoice);
    showChoice();
    addRejectButton(QStringLiteral("Cancel"));
    m_create = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Create Pre-start project"),
                               QStringLiteral("play_arrow"));
    m_create->setObjectName(QStringLiteral("createPreStartProject"));
}

// Brings the form in line with the selected programme choice: it shows the control that the choice
// needs and rebuilds the asset rows. It reads m_labourModelPrepared, saved at construction,
// because it runs again long after the constructor's tender reference may have ended.
void HandoverDialog::showChoice() {
    const QString choice = m_programme->currentText();
    // The choice is recognised by its display text, so these two literals must match the texts
    // from programmeChoices() exactly. Rewording one side alone would leave the matching control
    // hidden.
    m_duplicateBox->setVisible(choice == QLatin1String("Duplicate previous project"));
    m_chooseFile->setVisible(choice == QLatin1String("Import programme"));
    const QList<HandoverAssetRow> assets = handoverAssets(choice, m_labourModelPrepared);
    // Both bounds are checked, so a list longer than the rows is cut off rather than read past the
    // end of m_assetRows.
    for (qsizetype i = 0; i < assets.size() && i < m_assetRows.size(); ++i) {
        QWidget *row = m_assetRows.at(i);
        // The cast holds because the constructor gives each row a QHBoxLayout; the stretch
        // argument used below needs the box layout type.
        auto *line = static_cast<QHBoxLayout *>(row->layout());
        // takeAt() hands over the layout item but not its widget, which still belongs to the row.
        // Both are deleted, widget first because it is reached through the item; otherwise old
        // labels would stay on the row beneath the new ones.
        while (QLayoutItem *item = line->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const HandoverAssetRow &asset = assets.at(i);
        // The flag is stored on the row itself, where carriedAssets() reads it back, so the answer
        // matches what the row displays.
        row->setProperty("carried", asset.carried);
        line->addWidget(new IconTile(asset.carried ? QStringLiteral("check_circle") : asset.symbol,
                                     asset.carried ? QStringLiteral("success") : QStringLiteral("neutral"), 28));
        line->addWidget(headingLabel(asset.label), 1);
        line->addWidget(new Pill(asset.carried ? QStringLiteral("Continues as the editable project baseline")
                                               : QStringLiteral("Not prepared"),
                                 asset.carried ? QStringLiteral("success") : QStringLiteral("neutral")));
    }
    // The constructor's call comes before the dialog is shown and needs no refit. Later changes
    // alter the height of the content, so the open dialog is fitted again.
    if (isVisible())
        fitToContent();
}

// Returns one flag per row in display order. A row that was never filled has no such property and
// reads as false.
QList<bool> HandoverDialog::carriedAssets() const {
    QList<bool> carried;
    for (QWidget *row : m_assetRows)
        carried << row->property("carried").toBool();
    return carried;
}

// The project manager and programme choice are returned as display text, so the caller has to
// compare them with the same strings that filled the boxes.
HandoverEntry HandoverDialog::entry() const {
    HandoverEntry entry;
    entry.reason = m_reason->text();
    entry.projectManager = m_manager->currentText();
    entry.programmeChoice = m_programme->currentText();
    entry.start = m_start->value();
    entry.handover = m_handover->value();
    return entry;
}

QCoro::Task<std::optional<HandoverEntry>> showHandoverDialog(QWidget *parent, TenderRecord tender,
                                                             HandoverEntry initial, QStringList managerNames,
                                                             LeadDatePicker picker, std::function<void()> chooseFile) {
    QPointer<HandoverDialog> dialog = new HandoverDialog(parent, tender, initial, managerNames, std::move(picker));
    // The callback is captured by value because the connection outlives this call, and an empty
    // one makes the button do nothing. With the dialog as context, the connection ends when the
    // dialog is destroyed.
    QObject::connect(dialog, &HandoverDialog::fileChoiceAsked, dialog, [chooseFile] {
        if (chooseFile)
            chooseFile();
    });
    return runDialog<HandoverDialog, HandoverEntry>(dialog);
}

// This one is a coroutine itself and does its own wait, as it needs the closing code rather than
// an entry. The paragraph is taken by value for that reason.
QCoro::Task<HandoverSummaryChoice> showHandoverSummary(QWidget *parent, QString paragraph, bool offerWorkspace) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Pre-start project created"), 520);
    lightDialog(dialog, QStringLiteral("handoverSummary"));
    QLabel *text = wrappedLabel(paragraph);
    text->setObjectName(QStringLiteral("handoverSummaryText"));
    dialog->content()->addWidget(text);
    PellorinButton *stay = dialog->addRejectButton(QStringLiteral("Stay here"));
    stay->setObjectName(QStringLiteral("handoverStay"));
    PellorinButton *master = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Open Master Programme"));
    master->setObjectName(QStringLiteral("handoverMasterProgramme"));
    // done() closes the dialog with a code of its own. 10 and 11 stay clear of QDialog's Rejected
    // (0) and Accepted (1), so the code alone tells which button was pressed.
    QObject::connect(master, &QPushButton::clicked, dialog, [dialog] { dialog->done(toMasterProgramme); });
    // Without a workspace to offer the button is not made, and the result can then be only the
    // master programme or staying.
    if (offerWorkspace) {
        PellorinButton *workspace = dialog->addButton(
            PellorinButton::Kind::primary, QStringLiteral("Open project workspace"), QStringLiteral("arrow_forward"));
        workspace->setObjectName(QStringLiteral("handoverWorkspace"));
        QObject::connect(workspace, &QPushButton::clicked, dialog, [dialog] { dialog->done(toWorkspace); });
    }
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return HandoverSummaryChoice::stay;
    releaseLater(dialog);
    if (result == toMasterProgramme)
        co_return HandoverSummaryChoice::masterProgramme;
    if (result == toWorkspace)
        co_return HandoverSummaryChoice::projectWorkspace;
    // Any other code means stay, including the 0 from a rejected dialog. Pressing "Open Master
    // Programme" gives 10 and has already returned above.
    co_return HandoverSummaryChoice::stay;
}

} // namespace pellorin::preconstruction
