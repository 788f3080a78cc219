/*
 * Builds the dialog in which a user records the latest action on a lead, and the lines that show
 * its earlier journal entries. The caller awaits showLeadActionUpdateDialog, which opens the
 * dialog and gives back an update or nothing. While the dialog is open, edits to the action text
 * and the contact tick box pass through refresh(), which brings the controls in line with what is
 * entered; a chosen follow-up date does the same once its picker closes. The fields are turned
 * into an update only after acceptance, and nothing is stored here.
 */
#include "features/preconstruction/presentation/lead_action_dialog.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/symbol_label.h"
#include "shared/kit/today_ring_calendar.h"
#include "shared/portal/portal_theme.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"
#include "core/theme/metrics.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace lead_action_dialog {
namespace {

// A wrapped label of at most `lines` lines in a text role of the theme.
QLabel *journalText(const QString &text, const QString &role, const QString &name, int lines) {
    // The height cap clips longer text without an ellipsis. With a line spacing of 16 and `lines`
    // at 4, the label stops at 66 pixels.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    label->setObjectName(name);
    setStyleRole(label, "textRole", role);
    return label;
}

} // namespace
} // namespace lead_action_dialog

using namespace lead_action_dialog;

LeadActionJournalLine::LeadActionJournalLine(const LeadActionJournalEntry &entry, QWidget *parent)
    : QWidget(parent),
      m_summary(journalText(entry.summary, QStringLiteral("title"), QStringLiteral("journalSummary"), 4)),
      m_detail(journalText(pipeline_follow_up::journalLineDetail(entry), QStringLiteral("muted"),
                           QStringLiteral("journalDetail"), 2)) {
    setObjectName(QStringLiteral("leadActionJournalLine"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::none, space::tight, space::none, space::tight);
    layout->setSpacing(space::related);
    layout->addWidget(symbolLabel(QStringLiteral("timeline"), PortalTheme::mutedText(this), 20), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    column->addWidget(m_summary);
    column->addWidget(m_detail);
    column->addStretch(1);
    layout->addLayout(column, 1);
}

QString LeadActionJournalLine::summary() const { return m_summary->text(); }

// Gives the label's full text, even where the height cap hides part of it on screen.
QString LeadActionJournalLine::detail() const { return m_detail->text(); }

// An empty `picker` falls back to the standard date picker, so m_picker can always be called. The
// order of the body matters: refresh() uses m_save and m_contactField, so it may run only once
// both have been made.
LeadActionUpdateDialog::LeadActionUpdateDialog(QWidget *parent, const PotentialLeadSummary &lead,
                                               const QList<LeadActionJournalEntry> &journal, FollowUpDatePicker picker)
    : DialogFrame(parent, QStringLiteral("Update lead action"), 560),
      m_picker(picker ? std::move(picker) : FollowUpDatePicker(showPellorinDatePicker)), m_action(new QPlainTextEdit),
      m_contacted(new QCheckBox(QStringLiteral("This update records client contact"))), m_contact(new QLineEdit),
      m_followUp(outlinedButton(QString(), QStringLiteral("event"))) {
    setObjectName(QStringLiteral("leadActionUpdateDialog"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    QLabel *name = headingLabel(lead.name);
    name->setObjectName(QStringLiteral("leadName"));
    content()->addWidget(name);

    m_action->setObjectName(QStringLiteral("leadAction"));
    m_action->setPlaceholderText(
        QStringLiteral("For example: Spoke to the client; tender documents are expected on 26 September."));
    const int line = m_action->fontMetrics().lineSpacing();
    // The box grows between three and six lines: at a line spacing of 16, from 60 to 108 pixels.
    m_action->setMinimumHeight(line * 3 + 12);
    m_action->setMaximumHeight(line * 6 + 12);
    // Tab moves on to the next control instead of typing a tab character into the text.
    m_action->setTabChangesFocus(true);
    content()->addWidget(captionedControl(QStringLiteral("Current action / client position"), m_action));
    connect(m_action, &QPlainTextEdit::textChanged, this, [this] { refresh(); });

    m_contacted->setObjectName(QStringLiteral("leadContacted"));
    // Ticked before the signal is connected; the other way round, the toggle would call refresh()
    // before the save button exists.
    m_contacted->setChecked(true);
    content()->addWidget(m_contacted);
    connect(m_contacted, &QCheckBox::toggled, this, [this] { refresh(); });

    m_contact->setObjectName(QStringLiteral("leadContactName"));
    m_contact->setPlaceholderText(QStringLiteral("Enter the client contact name"));
    m_contact->setText(lead.latestActionContactName.value_or(QString()));
    m_contactField = captionedControl(QStringLiteral("Person contacted"), m_contact);
    content()->addWidget(m_contactField);

    m_followUp->setObjectName(QStringLiteral("leadFollowUp"));
    connect(m_followUp, &QPushButton::clicked, this,
            [this] { async::detach(pickFollowUpDate(), this, lcPreconstruction); });
    content()->addWidget(m_followUp, 0, Qt::AlignLeft);

    if (!journal.isEmpty()) {
        QLabel *heading = roleLabel(QStringLiteral("ACTION JOURNAL"), QStringLiteral("caption"));
        heading->setObjectName(QStringLiteral("actionJournalHeading"));
        content()->addWidget(heading);
        // Walks from the list's last entry to its first, with a divider between neighbours: three
        // entries give 2, divider, 1, divider, 0. The index must be signed, because the loop ends
        // at -1.
        for (qsizetype i = journal.size() - 1; i >= 0; --i) {
            content()->addWidget(new LeadActionJournalLine(journal.at(i)));
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                setStyleRole(divider, "surface", QStringLiteral("divider"));
                content()->addWidget(divider);
            }
        }
    }

    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save action"));
    m_save->setObjectName(QStringLiteral("saveLeadAction"));
    refresh();
}

void LeadActionUpdateDialog::showEvent(QShowEvent *event) {
    DialogFrame::showEvent(event);
    m_action->setFocus();
}

// Derives the controls' state from the fields, so it can be repeated freely. Text of spaces alone
// keeps saving disabled, while a missing contact name or date does not. Unticking the contact box
// hides the name but keeps what was typed.
void LeadActionUpdateDialog::refresh() {
    m_save->setEnabled(!m_action->toPlainText().trimmed().isEmpty());
    m_contactField->setVisible(m_contacted->isChecked());
    m_followUp->setText(m_next ? QStringLiteral("Next follow-up · ") + formatDateMedium(*m_next)
                               : QStringLiteral("Set next follow-up date"));
}

// The contact name is passed even while its field is hidden, so the tick box state goes with it.
// The answer can be empty, which callers must allow for even after acceptance.
std::optional<pipeline_follow_up::LeadActionUpdate> LeadActionUpdateDialog::result() const {
    return pipeline_follow_up::leadActionUpdate(m_action->toPlainText(), m_next, m_contacted->isChecked(),
                                                m_contact->text());
}

// Offers today up to 1 January five years on, so 10 March 2025 gives a last date of 1 January
// 2030. It starts at the date already chosen, or today if there is none.
QCoro::Task<> LeadActionUpdateDialog::pickFollowUpDate() {
    QPointer<LeadActionUpdateDialog> self(this);
    const QDate today = QDate::currentDate();
    DatePickerOptions options;
    options.builder = pellorinCalendarBuilder;
    auto picking = m_picker(this, m_next.value_or(today), today, QDate(today.year() + 5, 1, 1), options);
    const std::optional<QDate> picked = co_await std::move(picking);
    // The dialog may be destroyed while the picker is open, so `self` is tested before any member
    // is touched. A cancelled pick leaves the earlier date in place.
    if (self && picked) {
        self->m_next = picked;
        self->refresh();
    }
}

// The lead, journal and picker are taken by value because the coroutine outlives the call that
// started it. The result is empty on cancel, when the dialog is destroyed during the wait, or when
// the accepted fields make no update.
QCoro::Task<std::optional<pipeline_follow_up::LeadActionUpdate>>
showLeadActionUpdateDialog(QWidget *context, PotentialLeadSummary lead, QList<LeadActionJournalEntry> journal,
                           FollowUpDatePicker picker) {
    QPointer<LeadActionUpdateDialog> dialog = new LeadActionUpdateDialog(context, lead, journal, std::move(picker));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    std::optional<pipeline_follow_up::LeadActionUpdate> update;
    // The pointer is null if the dialog went away with its parent during the wait.
    if (dialog) {
        if (result == QDialog::Accepted) {
            update = dialog->result();
        }
        // Deleted only after result() has read the fields, and through the event loop, since the
        // dialog's own code may still be on the call stack here.
        dialog->deleteLater();
    }
    co_return update;
}

} // namespace pellorin::preconstruction
