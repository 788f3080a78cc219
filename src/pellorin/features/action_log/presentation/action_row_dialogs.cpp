/*
 * Holds the two dialogs behind a row's edit and delete actions. The assignment dialog copies
 * owner, member and due date into its own fields as the user changes them, and submit builds the
 * edits from those fields rather than from the widgets. While a save runs every control is
 * disabled, and the answer decides between closing and becoming editable again. The delete
 * question is a coroutine that opens its dialog and resumes with the result.
 */
#include "features/action_log/presentation/action_row_dialogs.h"
#include "features/action_log/data/action_log_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::action_log {

ActionAssignmentDialog::ActionAssignmentDialog(QWidget *parent, QString title, QString owner,
                                               std::optional<QDate> dueDate,
                                               std::optional<QList<QPair<QString, QString>>> members, Save save)
    : DialogFrame(parent, QStringLiteral("Update owner and due date"), 420), m_onSave(std::move(save)),
      m_lead(members.has_value()), m_ownerText(std::move(owner)), m_dueDate(dueDate) {
    setObjectName(QStringLiteral("actionAssignmentDialog"));
    // The picker is a replaceable member with the real date picker as its default; chooseDueDate
    // calls whatever it holds at the time.
    pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    QVBoxLayout *layout = content();
    layout->addWidget(wrappedLabel(title));
    if (m_lead) {
        m_members = new QComboBox;
        m_members->addItem(QStringLiteral("Unassigned"), QVariant());
        int chosen = 0;
        // Members follow the "Unassigned" entry, so the one just added sits at count - 1: the
        // first member has index 1.
        for (const auto &[id, name] : *members) {
            m_members->addItem(name, id);
            // When several members share the owner's name, the last one loaded is meant.
            if (name == m_ownerText) {
                chosen = m_members->count() - 1;
                m_memberId = id;
            }
        }
        // Chosen before the handler is connected, so restoring the starting owner is not taken for
        // a change by the user.
        m_members->setCurrentIndex(chosen);
        connect(m_members, &QComboBox::currentIndexChanged, this, [this](int index) {
            const QVariant id = m_members->itemData(index);
            // "Unassigned" carries an invalid variant, which clears both the member id and the
            // owner text.
            m_memberId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
            m_ownerText = id.isValid() ? m_members->itemText(index) : QString();
        });
        layout->addWidget(captionedControl(QStringLiteral("Assigned to"), m_members));
    } else {
        m_owner = new QLineEdit(m_ownerText);
        connect(m_owner, &QLineEdit::textChanged, this, [this](const QString &text) { m_ownerText = text; });
        layout->addWidget(captionedControl(QStringLiteral("Assigned to"), m_owner));
    }
    m_due = outlinedButton(QString(), QStringLiteral("event"));
    connect(m_due, &QPushButton::clicked, this, [this] { async::detach(chooseDueDate(), this, lcActionLog); });
    layout->addWidget(m_due);
    m_clearDue = textButton(QStringLiteral("Clear due date"));
    connect(m_clearDue, &QPushButton::clicked, this, [this] { setDueDate(std::nullopt); });
    layout->addWidget(m_clearDue);
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(submit(), this, lcActionLog); });
    refresh();
}

void ActionAssignmentDialog::setDueDate(std::optional<QDate> date) {
    m_dueDate = date;
    refresh();
}

void ActionAssignmentDialog::refresh() {
    m_due->setText(m_dueDate ? formatDateMediumPadded(*m_dueDate) : QStringLiteral("Set due date"));
    // Either the member list or the name field exists, so the other pointer is null and skipped.
    for (QWidget *control : std::initializer_list<QWidget *>{m_members, m_owner, m_due, m_clearDue, m_cancel, m_save}) {
        if (control) {
            control->setEnabled(!m_saving);
        }
    }
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

QCoro::Task<> ActionAssignmentDialog::chooseDueDate() {
    // The dialog can be destroyed while the picker is open; the guarded pointer tells before any
    // member is touched. A cancelled pick leaves the date as it was.
    QPointer<ActionAssignmentDialog> self(this);
    auto picking = pickDate(this, m_dueDate.value_or(QDate::currentDate()), QDate(1900, 1, 1), QDate(2200, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked) {
        setDueDate(picked);
    }
}

QCoro::Task<> ActionAssignmentDialog::submit() {
    // Keeps a second submit from starting another save while the first is waiting.
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    refresh();
    // The due date is sent even when empty, as null, so that clearing it reaches the store. The
    // member id is likewise null for an unassigned lead.
    QJsonObject edits{{QStringLiteral("owner"), m_ownerText.trimmed()},
                      {QStringLiteral("due_date"),
                       m_dueDate ? QJsonValue(m_dueDate->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null)}};
    if (m_lead) {
        edits.insert(QStringLiteral("owner_member_id"), m_memberId ? QJsonValue(*m_memberId) : QJsonValue());
    }
    QPointer<ActionAssignmentDialog> self(this);
    auto saving = m_onSave(edits);
    const bool saved = co_await std::move(saving);
    if (!self) {
        co_return;
    }
    if (saved) {
        accept();
        co_return;
    }
    // A refused save keeps the typed values and makes the controls usable again for another try.
    m_saving = false;
    refresh();
}

QCoro::Task<bool> confirmDeleteAction(QWidget *parent, QString title, bool leadRow) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Delete action?"), 420);
    // The dialog deletes itself on closing, so nothing after the wait uses its pointer; only the
    // result value is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("deleteActionDialog"));
    dialog->content()->addWidget(wrappedLabel(
        title + QStringLiteral("\n\n") +
        (leadRow ? QStringLiteral("Remove this follow-up from the action log and retain the lead and its history.")
                 : QStringLiteral("This also deletes the action from its original project register. It does not "
                                  "delete the project."))));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete action"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::action_log
