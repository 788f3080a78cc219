/*
 * Builds the dialogs for submitting, revising, following up and archiving a tender, and turns each
 * one into an awaitable answer. The three class dialogs share one runner, which opens the dialog,
 * waits, reads its entry and releases it. The archive dialog has no class of its own and goes
 * through the same steps inline. In both paths the widgets must be read after the check that the
 * dialog still exists and before it is released. Text comes back as typed, so checking it is left
 * to the caller.
 */
#include "features/preconstruction/presentation/tender_workflow_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::preconstruction {

namespace tender_workflow_dialogs {
namespace {

// Entry appears only in the return type and cannot be deduced, so callers name both types. Dialog
// needs an entry() whose result converts to Entry.
template<typename Dialog, typename Entry>
QCoro::Task<std::optional<Entry>> runWorkflowDialog(QPointer<Dialog> dialog) {
    // Set up together with the result awaiter before open(), so both are in place before the user
    // can close the dialog.
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The parent may have been destroyed during the wait and taken the dialog with it. That counts
    // as a cancel, and the dialog must not be touched past this point.
    if (gone())
        co_return std::nullopt;
    // Read while the widgets still exist, before the release. A cancelled dialog is read too, and
    // its entry is then dropped.
    const Entry entry = dialog->entry();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return entry;
}

// The formatter is given a date and time, so the day is passed as its first moment. 5 March 2025
// gives "5 Mar 2025".
QString workflowDayText(const QDate &day) { return formatDateTimePattern(day.startOfDay(), u"d MMM yyyy"); }

// A line in a frame of its own, for what the dialog shows but does not change.
QWidget *framedLine(QLabel *line) {
    // Created without a parent: the layout makes the line a child of the frame, and the caller
    // must put the frame in a layout of its own so that it gets an owner.
    auto *frame = new QWidget;
    frame->setProperty("surface", QStringLiteral("infoNotice"));
    // Asks Qt to paint a style sheet background on this plain widget, which the surface property
    // is there to select.
    frame->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(space::items, space::items, space::items, space::items);
    layout->addWidget(line);
    return frame;
}

QLabel *boldName(const QString &name) {
    auto *label = headingLabel(name);
    label->setObjectName(QStringLiteral("dialogText"));
    return label;
}

} // namespace
} // namespace tender_workflow_dialogs

using namespace tender_workflow_dialogs;

// --- Confirm tender submitted ---

SubmissionDialog::SubmissionDialog(QWidget *parent, const TenderRecord &tender, const SubmissionEntry &defaults,
                                   TenderReturnDateTimeFields::Range range, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Confirm tender submitted"), 580) {
    lightDialog(this, QStringLiteral("submissionDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(boldName(tender.name));
    form->addWidget(wrappedLabel(QStringLiteral(
        "Confirm the actual issue date and final returned position. The original tender deadline remains unchanged "
        "so Pellorin can report whether the submission was early, on time or late.")));
    // Converted to local time for display only. The label is the sole use of the deadline here, so
    // entry() never carries it back.
    m_deadline = wrappedLabel(QStringLiteral("Tender return deadline · ") +
                              formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy · HH:mm"));
    m_deadline->setObjectName(QStringLiteral("submissionDeadline"));
    form->addWidget(framedLine(m_deadline));
    // The picker is moved into the fields and cannot be used again in this constructor. Later
    // reads of the submission time go through m_submitted.
    m_submitted = new TenderReturnDateTimeFields(defaults.submittedAt, range, {}, std::move(picker),
                                                 QStringLiteral("Actual submission date"),
                                                 QStringLiteral("Actual submission time *"));
    form->addWidget(m_submitted);
    // The number hint shapes an on-screen keyboard and is no validator, so the value can still be
    // text that does not parse as a number.
    m_value = pipelineTextField(QStringLiteral("submissionValue"), defaults.value, Qt::ImhFormattedNumbersOnly);
    form->addWidget(labelled(QStringLiteral("Submitted tender value"), withUnit(m_value, QStringLiteral("£ "))));
    m_workstream = pipelineTextField(QStringLiteral("submissionWorkstream"), defaults.workstream);
    m_region = pipelineTextField(QStringLiteral("submissionRegion"), defaults.region);
    form->addWidget(
        sideBySide(labelled(QStringLiteral("Workstream"), m_workstream), labelled(QStringLiteral("Region"), m_region)));
    // Without margin access the field is not created at all and m_margin stays null, so any later
    // use of it needs a null check.
    if (tender.marginVisible) {
        m_margin = pipelineTextField(QStringLiteral("submissionMargin"), defaults.margin, Qt::ImhFormattedNumbersOnly);
        form->addWidget(labelled(QStringLiteral("Submitted margin"), withUnit(m_margin, {}, QStringLiteral("%"))));
    }
    m_note = new TextField(QStringLiteral("Submitted to client · awaiting decision"), 2, 4);
    m_note->setObjectName(QStringLiteral("submissionNote"));
    m_note->setText(defaults.note);
    form->addWidget(labelled(QStringLiteral("Initial client status / submission note"), m_note));
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save and mark submitted"),
                             QStringLiteral("send"));
    m_save->setObjectName(QStringLiteral("saveSubmission"));
}

// Collects the current widget contents on each call, so it needs the dialog alive. Where the
// margin field is absent the margin comes back empty, even if the defaults held one: a default of
// "12.5" that was never shown is not returned.
SubmissionEntry SubmissionDialog::entry() const {
    SubmissionEntry entry;
    entry.value = m_value->text();
    entry.workstream = m_workstream->text();
    entry.region = m_region->text();
    entry.margin = m_margin ? m_margin->text() : QString();
    entry.note = m_note->text();
    entry.submittedAt = m_submitted->value();
    return entry;
}

// Not a coroutine itself: the dialog is fully built before the runner starts. The constructor
// copies what it needs out of tender and defaults, so those parameters may end with this call.
QCoro::Task<std::optional<SubmissionEntry>> showSubmissionDialog(QWidget *parent, TenderRecord tender,
                                                                 SubmissionEntry defaults,
                                                                 TenderReturnDateTimeFields::Range range,
                                                                 LeadDatePicker picker) {
    QPointer<SubmissionDialog> dialog = new SubmissionDialog(parent, tender, defaults, range, std::move(picker));
    return runWorkflowDialog<SubmissionDialog, SubmissionEntry>(dialog);
}

// --- Return submitted tender for revision ---

RevisionDialog::RevisionDialog(QWidget *parent, const TenderRecord &tender, const RevisionEntry &defaults,
                               TenderReturnDateTimeFields::Range range, LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Return submitted tender for revision"), 560) {
    lightDialog(this, QStringLiteral("revisionDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(boldName(tender.name));
    form->addWidget(wrappedLabel(QStringLiteral(
        "Use this when the client requests value engineering, a revised cost or a formal resubmission. The original "
        "submission and journal history will be retained.")));
    m_reason =
        new TextField(QStringLiteral("For example: Client requested VE exercise and revised cost submission"), 2, 4);
    m_reason->setObjectName(QStringLiteral("revisionReason"));
    m_reason->setText(defaults.reason);
    form->addWidget(labelled(QStringLiteral("Reason for revision *"), m_reason));
    // No labels are passed here, unlike in the submission dialog, so the fields fall back on their
    // own default captions.
    m_resubmission = new TenderReturnDateTimeFields(defaults.resubmission, range, {}, std::move(picker));
    form->addWidget(m_resubmission);
    addRejectButton(QStringLiteral("Cancel"));
    m_return =
        addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Return to Tendering"), QStringLiteral("redo"));
    m_return->setObjectName(QStringLiteral("returnToTendering"));
}

// Filled by position, so the order must match the members of RevisionEntry: the reason first, then
// the resubmission time.
RevisionEntry RevisionDialog::entry() const { return RevisionEntry{m_reason->text(), m_resubmission->value()}; }

// Works as showSubmissionDialog does: it builds the dialog at once and returns the runner's task,
// which yields nothing on cancel.
QCoro::Task<std::optional<RevisionEntry>> showRevisionDialog(QWidget *parent, TenderRecord tender,
                                                             RevisionEntry defaults,
                                                             TenderReturnDateTimeFields::Range range,
                                                             LeadDatePicker picker) {
    QPointer<RevisionDialog> dialog = new RevisionDialog(parent, tender, defaults, range, std::move(picker));
    return runWorkflowDialog<RevisionDialog, RevisionEntry>(dialog);
}

// --- Add client follow-up ---

FollowUpDialog::FollowUpDialog(QWidget *parent, const TenderRecord &tender, const FollowUpEntry &defaults, QDate today,
                               LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Add client follow-up"), 540), m_entry(defaults), m_today(today),
      m_picker(std::move(picker)) {
    // The defaults are already copied into m_entry by now. The two dates are edited there, while
    // the update and likelihood are edited in their text fields, and entry() joins both halves.
    lightDialog(this, QStringLiteral("followUpDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(boldName(tender.name));
    // A status made only of spaces counts as none, so m_latest stays null and no empty "Latest
    // recorded status" line appears. A real status is shown as stored, without trimming.
    if (tender.followUpStatus && !tender.followUpStatus->trimmed().isEmpty()) {
        m_latest =
            roleLabel(QStringLiteral("Latest recorded status: ") + *tender.followUpStatus, QStringLiteral("muted"));
        m_latest->setObjectName(QStringLiteral("followUpLatest"));
        form->addWidget(m_latest);
    }
    m_update = new TextField(QStringLiteral("For example: Chased client for an update · awaiting response"), 2, 4);
    m_update->setObjectName(QStringLiteral("followUpUpdate"));
    m_update->setText(defaults.update);
    form->addWidget(labelled(QStringLiteral("Write a new status update"), m_update));
    m_likelihood = new TextField(QStringLiteral("Enter a percentage"), 1, 1, Qt::ImhFormattedNumbersOnly);
    m_likelihood->setObjectName(QStringLiteral("followUpLikelihood"));
    m_likelihood->setText(defaults.likelihood);
    form->addWidget(
        labelled(QStringLiteral("Likelihood of securing"), withUnit(m_likelihood, {}, QStringLiteral("%"))));
    // Both date buttons start without text. showDates() fills them in, which keeps the wording for
    // the first display and for later changes in one place.
    m_contacted = new PellorinButton(PellorinButton::Kind::outlined, QString(), QStringLiteral("history"));
    m_contacted->setObjectName(QStringLiteral("followUpContacted"));
    m_next = new PellorinButton(PellorinButton::Kind::outlined, QString(), QStringLiteral("event"));
    m_next->setObjectName(QStringLiteral("followUpNext"));
    // The dates are entered through buttons instead of text fields, so the guard for typed input
    // has to be told to count them as fields.
    TypedInputGuard::markAsField(m_contacted);
    TypedInputGuard::markAsField(m_next);
    form->addWidget(sideBySide(m_contacted, m_next));
    // Must come after both buttons exist, since it sets the text of each.
    showDates();
    // A clicked slot cannot wait for a coroutine, so the task is handed to detach with this dialog
    // as its context and a log category.
    connect(m_contacted, &QPushButton::clicked, this,
            [this] { async::detach(chooseContacted(), this, lcPreconstruction); });
    connect(m_next, &QPushButton::clicked, this, [this] { async::detach(chooseNext(), this, lcPreconstruction); });
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save journal entry"));
    m_save->setObjectName(QStringLiteral("saveFollowUp"));
}

// Rewrites both captions from m_entry, and has to be called after each change to a date there.
// Days are taken in local time: a contact stored as 23:30 UTC on 30 June 2025 reads "1 Jul 2025"
// under British Summer Time.
void FollowUpDialog::showDates() {
    m_contacted->setText(QStringLiteral("Contacted · ") + workflowDayText(m_entry.contactedAt.toLocalTime().date()));
    m_next->setText(m_entry.nextFollowUpAt ? QStringLiteral("Next follow-up · ") +
                                                 workflowDayText(m_entry.nextFollowUpAt->toLocalTime().date())
                                           : QStringLiteral("Set next follow-up"));
}

// Lets the user move the contact day between 1 January 2020 and the last day allowed for
// follow-ups. Cancelling leaves m_entry unchanged.
QCoro::Task<> FollowUpDialog::chooseContacted() {
    QPointer<FollowUpDialog> self(this);
    // Copied into the coroutine frame, because the dialog and its m_picker can be destroyed while
    // the picker is still running.
    const LeadDatePicker picker = m_picker;
    const QDate first(2020, 1, 1);
    const QDate last = lastFollowUpPickerDay(m_today);
    // Limits only the day the picker opens on; the stored date keeps its value until something is
    // picked. A contact from 31 December 2019 opens on 1 January 2020. std::clamp requires that
    // first is not after last.
    const QDate initial = std::clamp(m_entry.contactedAt.toLocalTime().date(), first, last);
    const std::optional<QDate> picked = co_await picker(this, initial, first, last);
    // The dialog is tested first, as it may have closed during the wait. No pick and an invalid
    // date are both treated as a cancel, so m_entry never receives an invalid day from here.
    if (!self || !picked || !picked->isValid())
        co_return;
    // Only the day is kept: picking 5 May 2025 stores the start of that day in local time and
    // replaces any earlier time of day.
    self->m_entry.contactedAt = picked->startOfDay();
    self->showDates();
}

// Works like chooseContacted(), but offers no day before today, and the date it sets may have been
// empty until now.
QCoro::Task<> FollowUpDialog::chooseNext() {
    QPointer<FollowUpDialog> self(this);
    const LeadDatePicker picker = m_picker;
    const QDate last = lastFollowUpPickerDay(m_today);
    // With no follow-up set, the picker suggests a week from now, so on 10 March it opens on 17
    // March unless the last day is earlier. The suggestion is not stored; the button keeps "Set
    // next follow-up" until a day is picked.
    const QDate wanted = m_entry.nextFollowUpAt ? m_entry.nextFollowUpAt->toLocalTime().date()
                                                : QDateTime::currentDateTime().addDays(7).date();
    // A next follow-up already past opens on today, the first day the picker offers.
    const QDate initial = std::clamp(wanted, m_today, last);
    const std::optional<QDate> picked = co_await picker(this, initial, m_today, last);
    if (!self || !picked || !picked->isValid())
        co_return;
    self->m_entry.nextFollowUpAt = picked->startOfDay();
    self->showDates();
}

// Starts from m_entry so that the picked dates, and whatever else the defaults carried, are kept.
// The two typed values then replace the defaults they were filled from.
FollowUpEntry FollowUpDialog::entry() const {
    FollowUpEntry entry = m_entry;
    entry.update = m_update->text();
    entry.likelihood = m_likelihood->text();
    return entry;
}

// today is passed in and fixed for the life of the dialog, so the picker limits do not shift if it
// stays open past midnight.
QCoro::Task<std::optional<FollowUpEntry>>
showFollowUpDialog(QWidget *parent, TenderRecord tender, FollowUpEntry defaults, QDate today, LeadDatePicker picker) {
    QPointer<FollowUpDialog> dialog = new FollowUpDialog(parent, tender, defaults, today, std::move(picker));
    return runWorkflowDialog<FollowUpDialog, FollowUpEntry>(dialog);
}

// --- Remove from live tenders ---

QCoro::Task<std::optional<ArchiveEntry>> showArchiveTenderDialog(QWidget *parent, QString tenderName) {
    // The guarded pointer becomes null if the parent is destroyed while the dialog is open, which
    // is what the check after the wait relies on.
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Remove from live tenders"), 500);
    lightDialog(dialog, QStringLiteral("archiveTenderDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *name = headingLabel(tenderName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    // The order matters twice: the first entry is preselected, and the chosen index is looked up
    // in this same list after the dialog closes. The enum travels as an int inside the variant.
    const QList<QVariant> outcomes{QVariant::fromValue(int(ArchiveOutcome::lost)),
                                   QVariant::fromValue(int(ArchiveOutcome::withdrawn))};
    // The change callback is empty because the choice is read once, from the box itself, when the
    // dialog has closed.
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
    // The outcome and note widgets belong to the dialog, so when it is gone their raw pointers
    // dangle and must not be read.
    if (gone())
        co_return std::nullopt;
    // Both values are copied out before the release; after it only these copies are used.
    const int chosen = outcome->box()->currentIndex();
    const QString text = note->text();
    releaseLater(dialog);
    // A combo box without a selection reports -1, which is handled like a cancel. With two
    // outcomes only 0 and 1 pass, which also keeps the lookup below within the list.
    if (result != QDialog::Accepted || chosen < 0 || chosen >= outcomes.size())
        co_return std::nullopt;
    // Index 1 finds the int for withdrawn in the list and turns it back into the enum. The note
    // may be empty and is returned as typed.
    co_return ArchiveEntry{ArchiveOutcome(outcomes.at(chosen).toInt()), text};
}

} // namespace pellorin::preconstruction
