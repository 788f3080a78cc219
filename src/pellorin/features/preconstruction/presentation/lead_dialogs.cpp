/*
 * Builds the windows in which a lead is added, given an owner, closed with an outcome, deleted or
 * followed up, and hands the user's answer back without storing it. The show and confirm
 * coroutines share one path: fill a dialog, set up the objects that watch for its end and its
 * destruction, open it without blocking, await the result, then turn result code and fields into a
 * plain value. Cancelling or losing the dialog gives none, false or close. The add dialog checks
 * its fields before it closes; the two sheets instead close with a code for the button pressed.
 */
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/presentation/lead_journal_views.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::preconstruction {

namespace lead_dialogs {
namespace {

// Codes a sheet closes with beyond accepted and rejected.
enum SheetCode { firstChoice = 10 };

// The formatter is given a date with a time, so the day's first moment stands in for it; 5 March
// 2026 gives "5 Mar 2026", with no leading zero.
QString shownDayText(const QDate &day) { return formatDateTimePattern(day.startOfDay(), u"d MMM yyyy"); }

// Created without a parent: the layout it is added to hands it to the dialog, which then deletes
// it.
QWidget *sheetDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

} // namespace
} // namespace lead_dialogs

using namespace lead_dialogs;

// Adapts the app's picker to the four-argument LeadDatePicker. The lambda is no coroutine and
// captures nothing; it just passes on the task, so it holds no state that has to outlive the wait.
LeadDatePicker appLeadDatePicker() {
    return [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
}

// --- DayChoiceButton ---

DayChoiceButton::DayChoiceButton(QString emptyText, QString prefix, std::optional<QDate> day, QDate first, QDate last,
                                 LeadDatePicker picker, QWidget *parent)
    : PellorinButton(Kind::outlined, emptyText, QStringLiteral("calendar_today"), parent),
      m_emptyText(std::move(emptyText)), m_prefix(std::move(prefix)), m_day(day), m_first(first), m_last(last),
      m_picker(std::move(picker)) {
    // The base class got the empty text, so a day supplied at construction needs this call to
    // appear on the button from the start.
    showDay();
    TypedInputGuard::markAsField(this);
    // A click handler cannot await, so the picker's task is started and detached here. choose()
    // must therefore cope by itself with the button being destroyed meanwhile.
    connect(this, &QPushButton::clicked, this, [this] { async::detach(choose(), this, lcPreconstruction); });
}

// With the prefix "Expected tender · " and 5 March 2026 the button reads "Expected tender · 5 Mar
// 2026"; the prefix carries its own separator and trailing space.
void DayChoiceButton::showDay() { setText(m_day ? m_prefix + shownDayText(*m_day) : m_emptyText); }

// Opens the picker on the chosen day, or on today when there is none, and stores the answer once
// it arrives. Awaiting it directly, rather than through a click, lets the caller know when the
// choice is finished.
QCoro::Task<> DayChoiceButton::choose() {
    // The button may be deleted while the picker is open, so after the wait the members are
    // reached only through this guarded pointer.
    QPointer<DayChoiceButton> self(this);
    // A local copy keeps the callable, and whatever it captured, alive across the wait even if the
    // button and its m_picker are destroyed first.
    const LeadDatePicker picker = m_picker;
    const QDate initial = m_day.value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await picker(this, initial, m_first, m_last);
    // The pointer is tested first, since a destroyed button has no members left to write. No date,
    // or an invalid one, leaves the earlier day and its text as they were.
    if (!self || !picked || !picked->isValid())
        co_return;
    self->m_day = *picked;
    self->showDay();
}

// --- AddLeadDialog ---

AddLeadDialog::AddLeadDialog(QWidget *parent, QList<WorkspaceMember> choices, const SignedInUser &user,
                             LeadDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Add potential lead"), 520), m_choices(std::move(choices)) {
    lightDialog(this, QStringLiteral("addLeadDialog"));
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    form->addWidget(wrappedLabel(QStringLiteral("Record the essentials now. A town or area is enough for the location; "
                                                "value and expected tender date can be added later.")));
    m_name = new TextField(QString(), 1, 1);
    m_name->setObjectName(QStringLiteral("leadName"));
    form->addWidget(labelled(QStringLiteral("Project name *"), m_name));
    m_location = new TextField(QString(), 1, 1);
    m_location->setObjectName(QStringLiteral("leadLocation"));
    form->addWidget(labelled(QStringLiteral("Location / area *"), m_location));
    m_client = new TextField(QString(), 1, 1);
    m_client->setObjectName(QStringLiteral("leadClient"));
    form->addWidget(labelled(QStringLiteral("Client / organisation *"), m_client));

    // The values are positions in m_choices rather than names, so two members with the same name
    // remain separate rows and entry() can use the box's index directly.
    QList<QVariant> values;
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        values << QVariant::fromValue(i);
    // The label callback owns its copy of the list, so it does not depend on the dialog's members;
    // QList shares its data, which makes the copy cheap.
    const QList<WorkspaceMember> shown = m_choices;
    // Starts with no value, so an owner has to be picked deliberately. The change callback is
    // empty because entry() reads the box when it is needed.
    m_owner = new Dropdown(
        std::nullopt, values, [](const QVariant &) {},
        [shown, user](const QVariant &value) {
            return leadOwnerOptionLabel(shown.at(value.value<qsizetype>()), user);
        });
    m_owner->setObjectName(QStringLiteral("leadOwner"));
    form->addWidget(labelled(QStringLiteral("Lead owner *"), m_owner,
                             QStringLiteral("The person in your company responsible for pursuing this lead")));

    // The hint only suggests a suitable on-screen keyboard and rejects nothing. The value is
    // therefore handed on as typed text, not as a number.
    m_value = new TextField(QString(), 1, 1, Qt::ImhFormattedNumbersOnly);
    m_value->setObjectName(QStringLiteral("leadValue"));
    // The pound sign is a label beside the field, so it is not part of the text that entry()
    // reads.
    auto *valueRow = new QWidget;
    auto *valueLine = new QHBoxLayout(valueRow);
    valueLine->setContentsMargins(insets::flush);
    valueLine->addWidget(new QLabel(QStringLiteral("£ ")));
    valueLine->addWidget(m_value, 1);
    form->addWidget(labelled(QStringLiteral("Estimated value (optional)"), valueRow));

    // Today only sets the upper limit: opened in 2026, the picker runs from 1 January 2000 to 1
    // January 2036, so past tender dates can be chosen too.
    const QDate today = QDate::currentDate();
    m_tenderDate =
        new DayChoiceButton(QStringLiteral("Expected tender date (optional)"), QStringLiteral("Expected tender · "),
                            std::nullopt, QDate(2000, 1, 1), QDate(today.year() + 10, 1, 1), std::move(picker));
    m_tenderDate->setObjectName(QStringLiteral("leadTenderDate"));
    form->addWidget(m_tenderDate, 0, Qt::AlignLeft);

    m_status = new TextField(QStringLiteral("For example: Awaiting the client’s outline scope."), 2, 4);
    m_status->setObjectName(QStringLiteral("leadStatus"));
    form->addWidget(labelled(QStringLiteral("Current status note *"), m_status));

    // Empty and hidden until pressAdd() finds a problem.
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("leadError"));
    m_error->hide();
    form->addWidget(m_error);

    addRejectButton(QStringLiteral("Cancel"));
    // A plain button wired to pressAdd(), not an accept button: the dialog must stay open, with
    // its fields intact, while the entry has a problem.
    m_add = addButton(PellorinButton::Kind::primary, QStringLiteral("Add potential lead"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addLead"));
    connect(m_add, &QPushButton::clicked, this, &AddLeadDialog::pressAdd);
}

// Takes a fresh snapshot of the fields, used both for the check in pressAdd() and for the answer
// after closing. Text is trimmed, so a name of only spaces counts as empty in the check.
NewLeadEntry AddLeadDialog::entry() const {
    NewLeadEntry entry;
    entry.name = m_name->text().trimmed();
    entry.location = m_location->text().trimmed();
    entry.client = m_client->text().trimmed();
    // The box gives -1 while nothing is chosen. The owner's id then keeps its default, which
    // leaves the missing owner for newLeadProblem() to judge.
    const int chosen = m_owner->box()->currentIndex();
    if (chosen >= 0 && chosen < m_choices.size())
        entry.ownerMemberId = m_choices.at(chosen).id;
    entry.statusNote = m_status->text().trimmed();
    entry.value = m_value->text().trimmed();
    entry.expectedTender = m_tenderDate->day();
    return entry;
}

// Checks the entry as it stands at this press. Without a problem the old message is cleared and
// the dialog accepted; otherwise the message is shown and the dialog stays open for another try.
void AddLeadDialog::pressAdd() {
    const std::optional<QString> problem = newLeadProblem(entry());
    m_error->setText(problem.value_or(QString()));
    m_error->setVisible(problem.has_value());
    if (!problem)
        accept();
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references could dangle by the time it resumes.
QCoro::Task<std::optional<NewLeadEntry>> showAddLeadDialog(QWidget *parent, QList<WorkspaceMember> choices,
                                                           SignedInUser user, LeadDatePicker picker) {
    QPointer<AddLeadDialog> dialog = new AddLeadDialog(parent, std::move(choices), user, std::move(picker));
    const DialogGone gone(dialog);
    // Set up before open(), so that the wait is in place before the user can close the dialog.
    DialogResult finished(dialog);
    dialog->open();
    dialog->nameField()->editor()->setFocus();
    const int result = co_await finished;
    // The parent may have been destroyed during the wait and have taken the dialog with it, so
    // this comes before any use of the dialog or its fields.
    if (gone())
        co_return std::nullopt;
    // Read before the dialog is released, as the fields belong to it. The entry is read after a
    // cancel as well and then dropped; after an accept it has already passed the check in
    // pressAdd().
    const NewLeadEntry entry = dialog->entry();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return entry;
}

// The answer is a position in `choices`, not a member id, so the caller must apply it to the same
// list in the same order. With three members and 1 preselected, confirming without a change gives
// 1.
QCoro::Task<std::optional<qsizetype>> showLeadOwnerDialog(QWidget *parent, QList<WorkspaceMember> choices,
                                                          qsizetype preselected, SignedInUser user) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Assign lead owner"), 430);
    lightDialog(dialog, QStringLiteral("leadOwnerDialog"));
    QList<QVariant> values;
    for (qsizetype i = 0; i < choices.size(); ++i)
        values << QVariant::fromValue(i);
    // The starting value is wrapped as the same qsizetype variant as the listed values, so that it
    // can match one of them.
    auto *owner = new Dropdown(
        QVariant::fromValue(preselected), values, [](const QVariant &) {},
        [choices, user](const QVariant &value) {
            return leadOwnerOptionLabel(choices.at(value.value<qsizetype>()), user);
        });
    owner->setObjectName(QStringLiteral("leadOwner"));
    dialog->content()->addWidget(labelled(QStringLiteral("Lead owner"), owner));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Assign owner"))
        ->setObjectName(QStringLiteral("assignOwner"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    // Row and value agree because value i was put in row i.
    const qsizetype chosen = owner->box()->currentIndex();
    releaseLater(dialog);
    // An accepted dialog can still have no row, as with an empty list, where the index is -1; that
    // also answers none.
    if (result != QDialog::Accepted || chosen < 0 || chosen >= choices.size())
        co_return std::nullopt;
    co_return std::optional<qsizetype>(chosen);
}

QCoro::Task<std::optional<LeadOutcomeChoice>> showLeadOutcomeDialog(QWidget *parent, QString leadName) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Record tender outcome"), 460);
    lightDialog(dialog, QStringLiteral("leadOutcomeDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *name = wrappedLabel(leadName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    // Dropdown takes variants, so both string lists are converted in their given order; the row
    // numbers read later rely on that order.
    auto texts = [](const QStringList &items) {
        QList<QVariant> values;
        for (const QString &item : items)
            values << item;
        return values;
    };
    // Both lists must hold at least one item, since first() below needs one. The dropdowns start
    // on those first items, so saving at once records the first outcome with the first reason.
    const QStringList outcomes = leadOutcomeLabels();
    const QStringList reasons = leadOutcomeReasons();
    auto *outcome = new Dropdown(
        outcomes.first(), texts(outcomes), [](const QVariant &) {},
        [](const QVariant &value) { return value.toString(); });
    outcome->setObjectName(QStringLiteral("leadOutcome"));
    form->addWidget(labelled(QStringLiteral("Outcome"), outcome));
    auto *reason = new Dropdown(
        reasons.first(), texts(reasons), [](const QVariant &) {},
        [](const QVariant &value) { return value.toString(); });
    reason->setObjectName(QStringLiteral("leadOutcomeReason"));
    form->addWidget(labelled(QStringLiteral("Primary reason"), reason));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save outcome"))
        ->setObjectName(QStringLiteral("saveOutcome"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    const qsizetype outcomeIndex = outcome->box()->currentIndex();
    const qsizetype reasonIndex = reason->box()->currentIndex();
    releaseLater(dialog);
    if (result != QDialog::Accepted || outcomeIndex < 0 || outcomeIndex >= outcomes.size() || reasonIndex < 0 ||
        reasonIndex >= reasons.size())
        co_return std::nullopt;
    // The row number becomes the enum value, so leadOutcomeLabels() must list its texts in the
    // order of LeadOutcome, counting from 0. The reason travels as its text, so its order matters
    // only for display.
    co_return LeadOutcomeChoice{static_cast<LeadOutcome>(outcomeIndex), reasons.at(reasonIndex)};
}

// Only asks; the deletion is the caller's task. False covers a cancel, a dismissal and a dialog
// destroyed while waiting, so nothing but the delete button confirms.
QCoro::Task<bool> confirmLeadDeletion(QWidget *parent, QString leadName) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Delete lead?"), 500);
    lightDialog(dialog, QStringLiteral("deleteLeadDialog"));
    auto *text = wrappedLabel(leadDeletionText(leadName));
    text->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete lead"), QStringLiteral("delete"))
        ->setObjectName(QStringLiteral("deleteLead"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (gone())
        co_return false;
    releaseLater(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<LeadCapture>> showLeadCaptureDialog(QWidget *parent, bool contacted, QString contactName,
                                                              std::optional<QDate> nextFollowUp,
                                                              LeadDatePicker picker) {
    // One dialog serves both purposes: these texts set its title, labels and save button, and
    // whether there is a contact field.
    const LeadCaptureTexts texts = leadCaptureTexts(contacted);
    QPointer<DialogFrame> dialog = new DialogFrame(parent, texts.title, 520);
    lightDialog(dialog, QStringLiteral("leadCaptureDialog"));
    QVBoxLayout *form = dialog->content();
    form->setSpacing(space::items);
    auto *summary = new TextField(texts.summaryHint, 3, 6);
    summary->setObjectName(QStringLiteral("captureSummary"));
    form->addWidget(labelled(texts.summaryLabel, summary, texts.note.value_or(QString())));
    // Stays null when the texts have no person label. The contact passed in is then not shown, and
    // the capture comes back with an empty contact name.
    TextField *person = nullptr;
    if (texts.personLabel) {
        person = new TextField(QStringLiteral("Enter the client contact name"), 1, 1);
        person->setObjectName(QStringLiteral("capturePerson"));
        person->setText(contactName);
        form->addWidget(labelled(*texts.personLabel, person));
    }
    const QDate today = QDate::currentDate();
    // New picks run from today to lastFollowUpDay(today). A follow-up passed in is shown at once
    // and returned unchanged if the user leaves it alone.
    auto *followUp = new DayChoiceButton(QStringLiteral("Set next follow-up date"), QStringLiteral("Next follow-up · "),
                                         nextFollowUp, today, lastFollowUpDay(today), std::move(picker));
    followUp->setObjectName(QStringLiteral("captureFollowUp"));
    form->addWidget(followUp, 0, Qt::AlignLeft);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, texts.saveButton)
        ->setObjectName(QStringLiteral("saveCapture"));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    summary->editor()->setFocus();
    const int result = co_await finished;
    if (gone())
        co_return std::nullopt;
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Built only after a save. The summary is not checked here, so one of only spaces comes back
    // as an empty string.
    LeadCapture capture;
    capture.summary = summary->text().trimmed();
    capture.contactName = person ? person->text().trimmed() : QString();
    capture.nextFollowUp = followUp->day();
    co_return capture;
}

// Shows the entries in the order received, without sorting, so the caller must pass the newest
// first. The sheet edits nothing: its two extra buttons close it and tell the caller which dialog
// to open next.
QCoro::Task<LeadJournalChoice> showLeadJournalSheet(QWidget *parent, QString leadName,
                                                    QList<LeadActionJournalEntry> newestFirst) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, leadName + QStringLiteral(" · lead journal"), 620);
    lightDialog(dialog, QStringLiteral("leadJournalSheet"));
    QVBoxLayout *list = dialog->content();
    list->setSpacing(space::related);
    for (const LeadActionJournalEntry &entry : newestFirst)
        list->addWidget(new LeadJournalEntryCard(entry));
    if (newestFirst.isEmpty()) {
        auto *empty = wrappedLabel(QStringLiteral("No status or contact updates have been recorded yet."));
        empty->setObjectName(QStringLiteral("journalEmpty"));
        list->addWidget(empty);
    }
    dialog->addRejectButton(QStringLiteral("Close"));
    // The handlers can hold a plain pointer because the frame is also their context object: Qt
    // drops the connections when it is destroyed.
    DialogFrame *frame = dialog;
    auto *update = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Update status"));
    update->setObjectName(QStringLiteral("journalUpdateStatus"));
    // Closes with 10, and the contact button below with 11. Both stay clear of QDialog's own 0 for
    // rejected and 1 for accepted.
    QObject::connect(update, &QPushButton::clicked, frame, [frame] { frame->done(firstChoice); });
    auto *contact = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Record contact"));
    contact->setObjectName(QStringLiteral("journalRecordContact"));
    QObject::connect(contact, &QPushButton::clicked, frame, [frame] { frame->done(firstChoice + 1); });
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Only the deletion depends on the dialog still existing. The result is a local number, and
    // whatever is neither 10 nor 11 falls through to close.
    if (!gone())
        dialog->deleteLater();
    if (result == firstChoice)
        co_return LeadJournalChoice::updateStatus;
    if (result == firstChoice + 1)
        co_return LeadJournalChoice::recordContact;
    co_return LeadJournalChoice::close;
}

// Lays out the design card, the detail lines and the dated history, then reports which action
// closed the sheet. The caller performs the action.
QCoro::Task<LeadDetailsChoice> showManualLeadDetails(QWidget *parent, LeadDetailsContent content) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, content.name, 680);
    lightDialog(dialog, QStringLiteral("leadDetailsSheet"));
    QVBoxLayout *body = dialog->content();
    body->setSpacing(space::related);
    // Adding the card to the layout gives it to the dialog, which deletes it with itself, so a
    // card serves one showing.
    if (content.designCard)
        body->addWidget(content.designCard);
    body->addWidget(roleLabel(QStringLiteral("Manual lead"), QStringLiteral("caption"), false));
    for (const auto &[label, value] : content.lines)
        body->addWidget(new ManualLeadDetailLine(label, value));
    body->addWidget(sheetDivider());
    auto *count = roleLabel(QStringLiteral("LEAD JOURNAL  ") + journalEntryCount(content.newestFirst.size()),
                            QStringLiteral("caption"), false);
    count->setObjectName(QStringLiteral("journalCount"));
    body->addWidget(count);
    for (const LeadActionJournalEntry &entry : content.newestFirst)
        body->addWidget(new LeadJournalEntryCard(entry));
    if (content.newestFirst.isEmpty()) {
        auto *empty = wrappedLabel(QStringLiteral("No dated status history has been recorded."));
        empty->setObjectName(QStringLiteral("historyEmpty"));
        body->addWidget(empty);
    }

    dialog->addRejectButton(QStringLiteral("Close"));
    DialogFrame *frame = dialog;
    // One row for each action button, in the order they are added; the last text is the object
    // name by which the button can be found.
    const QList<std::tuple<LeadDetailsChoice, QString, QString, PellorinButton::Kind, const char *>> actions{
        {LeadDetailsChoice::updateStatus, QStringLiteral("Update status"), QStringLiteral("change_circle"),
         PellorinButton::Kind::outlined, "detailsUpdateStatus"},
        {LeadDetailsChoice::viewJournal, QStringLiteral("View journal"), QStringLiteral("history"),
         PellorinButton::Kind::outlined, "detailsViewJournal"},
        {LeadDetailsChoice::assignOwner, QStringLiteral("Assign owner"), QStringLiteral("person_add"),
         PellorinButton::Kind::outlined, "detailsAssignOwner"},
        {LeadDetailsChoice::addTender, QStringLiteral("Add tender information"), QStringLiteral("arrow_forward"),
         PellorinButton::Kind::primary, "detailsAddTender"}};
    for (const auto &[choice, text, symbol, kind, name] : actions) {
        // The tender action appears only when the caller offers it; the other three are present in
        // each showing.
        if (choice == LeadDetailsChoice::addTender && !content.offerTender)
            continue;
        auto *button = dialog->addButton(kind, text, symbol);
        button->setObjectName(QLatin1String(name));
        // The code is 10 plus the choice's number: updateStatus gives 11 and addTender 14. It is
        // copied into each handler, so every button keeps its own.
        const int code = firstChoice + int(choice);
        QObject::connect(button, &QPushButton::clicked, frame, [frame, code] { frame->done(code); });
    }
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (!gone())
        dialog->deleteLater();
    // Undoes that sum: 13 lies within 11 to 14 and gives assignOwner, while 0 from the close
    // button falls outside. A new choice must be placed between updateStatus and addTender in the
    // enum, or this test will turn it into close.
    if (result >= firstChoice + int(LeadDetailsChoice::updateStatus) &&
        result <= firstChoice + int(LeadDetailsChoice::addTender))
        co_return LeadDetailsChoice(result - firstChoice);
    co_return LeadDetailsChoice::close;
}

} // namespace pellorin::preconstruction
