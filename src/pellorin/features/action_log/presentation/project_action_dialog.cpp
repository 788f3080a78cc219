/*
 * Runs the form that collects one new action and hands it to the caller's save function. The
 * choices live in m_group, m_area, m_section and m_dueDate, while the text fields hold their own
 * contents until they are read on submit. The choose and set methods change that state and then
 * call refresh(), which works out from it which rows show, what the buttons say and whether the
 * inputs are enabled. submit() checks the input, locks the form, awaits the save and either
 * accepts the dialog or unlocks it with a message.
 */
#include "features/action_log/presentation/project_action_dialog.h"
#include "features/action_log/data/action_log_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::action_log {

namespace {

const QString leadNoteText =
    QStringLiteral("This updates the lead\u2019s current follow-up and keeps its previous updates in history. Assign "
                   "the lead owner using its Assigned to field.");

QWidget *dialogField(const QString &caption, QWidget *control) { return captionedControl(caption, control); }

} // namespace

ProjectActionDialog::ProjectActionDialog(QWidget *parent, QList<DesignActionGroup> groups, Save save)
    : DialogFrame(parent, QStringLiteral("Add project action"), 560), m_groups(std::move(groups)),
      m_save(std::move(save)) {
    setObjectName(QStringLiteral("projectActionDialog"));
    pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    QVBoxLayout *layout = content();
    layout->addWidget(roleLabel(QStringLiteral("Capture the next step, owner and due date."), QStringLiteral("muted")));

    m_groupBox = new QComboBox;
    m_groupBox->setPlaceholderText(QStringLiteral("Select a project or lead"));
    // Items are added in the order of m_groups, so an index in the box is also a position in that
    // list; chooseGroup() depends on this, and sorting the box alone would pick the wrong group.
    for (const DesignActionGroup &group : std::as_const(m_groups)) {
        m_groupBox->addItem(group.project.projectName + QStringLiteral(" · ") + group.phase());
    }
    // The box starts with no choice. Its signal is connected afterwards, because chooseGroup()
    // ends in refresh(), which uses widgets that are still null at this point.
    m_groupBox->setCurrentIndex(-1);
    connect(m_groupBox, &QComboBox::currentIndexChanged, this, [this](int index) { chooseGroup(index); });
    // Once a project is picked the next thing typed is the action: left on the list, the keys would
    // search its entries (changing the project) and the text would be lost.
    connect(m_groupBox, &QComboBox::activated, this, [this] {
        // An action that is already typed leaves the focus alone. The signal is emitted for a
        // choice by the user, so a call to chooseGroup() from code does not move the focus either.
        if (m_action->text().isEmpty()) {
            m_action->setFocus(Qt::OtherFocusReason);
        }
    });
    layout->addWidget(dialogField(QStringLiteral("Project / lead"), m_groupBox));

    m_leadNote = roleLabel(leadNoteText, QStringLiteral("muted"));
    layout->addWidget(m_leadNote);

    m_areaBox = new QComboBox;
    // Reacts to the user's choice alone; refresh() refills this box on each run, and that must not
    // come back as a new area.
    connect(m_areaBox, &QComboBox::textActivated, this, [this](const QString &area) { chooseArea(area); });
    m_areaRow = dialogField(QStringLiteral("Relevant area"), m_areaBox);
    layout->addWidget(m_areaRow);

    m_sectionBox = new QComboBox;
    // Each item shows the label and carries the kind's name as data, which is what the handler
    // below turns back into a kind. A name that gives no kind leaves m_section as it was.
    for (const DesignRecordKind kind : designkind::all()) {
        m_sectionBox->addItem(designkind::label(kind), designkind::name(kind));
    }
    m_sectionBox->setCurrentIndex(m_sectionBox->findData(designkind::name(m_section)));
    connect(m_sectionBox, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto kind = designkind::fromName(m_sectionBox->currentData().toString())) {
            m_section = *kind;
        }
    });
    m_sectionRow = dialogField(QStringLiteral("Design section"), m_sectionBox);
    layout->addWidget(m_sectionRow);

    m_action = new QLineEdit;
    m_action->setPlaceholderText(QStringLiteral("What needs to happen?"));
    // The line edit enforces this limit by itself, in the same UTF-16 units that the counter below
    // shows.
    m_action->setMaxLength(log_edits::textLimit);
    auto *actionCounter = roleLabel(QStringLiteral("0/%1").arg(log_edits::textLimit), QStringLiteral("caption"), false);
    connect(m_action, &QLineEdit::textChanged, actionCounter, [actionCounter](const QString &text) {
        actionCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(log_edits::textLimit));
    });
    auto *actionColumn = new QWidget;
    auto *actionLayout = new QVBoxLayout(actionColumn);
    actionLayout->setContentsMargins(insets::flush);
    actionLayout->addWidget(m_action);
    actionLayout->addWidget(actionCounter, 0, Qt::AlignRight);
    layout->addWidget(dialogField(QStringLiteral("Action"), actionColumn));

    m_assignee = new QLineEdit;
    m_assignee->setPlaceholderText(QStringLiteral("Name of the person responsible"));
    m_assigneeRow = dialogField(QStringLiteral("Assigned to"), m_assignee);
    layout->addWidget(m_assigneeRow);

    auto *dueRow = new QWidget;
    auto *dueLayout = new QHBoxLayout(dueRow);
    dueLayout->setContentsMargins(insets::flush);
    m_due = outlinedButton(QStringLiteral("Choose a date (optional)"), QStringLiteral("event"));
    connect(m_due, &QPushButton::clicked, this, [this] { async::detach(chooseDueDate(), this, lcActionLog); });
    m_clearDue = symbolButton(QStringLiteral("close"), QStringLiteral("Clear due date"));
    connect(m_clearDue, &QToolButton::clicked, this, [this] { setDueDate(std::nullopt); });
    dueLayout->addWidget(m_due);
    dueLayout->addWidget(m_clearDue);
    dueLayout->addStretch(1);
    layout->addWidget(dialogField(QStringLiteral("Due date"), dueRow));

    m_update = new QPlainTextEdit;
    m_update->setPlaceholderText(QStringLiteral("Add context, progress or a blocker (optional)"));
    const int line = m_update->fontMetrics().lineSpacing();
    // The field is between two and five text lines high, plus 12 for its surroundings: a line
    // spacing of 16 gives 44 to 92. Longer text scrolls.
    m_update->setMinimumHeight(line * 2 + 12);
    m_update->setMaximumHeight(line * 5 + 12);
    m_updateCounter = roleLabel(QStringLiteral("0/%1").arg(log_edits::updateLimit), QStringLiteral("caption"), false);
    connect(m_update, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_update->toPlainText();
        // A plain text edit has no maximum length, so the excess is cut here, from the end of the
        // text even when the insertion was in the middle. Signals are blocked because
        // setPlainText() would run this handler again, and the cursor is put at the end because
        // setPlainText() sends it to the start.
        if (text.size() > log_edits::updateLimit) {
            const QSignalBlocker quiet(m_update);
            m_update->setPlainText(text.left(log_edits::updateLimit));
            m_update->moveCursor(QTextCursor::End);
        }
        // Reads the field again instead of using the text from above, which may be longer than
        // what was kept.
        m_updateCounter->setText(
            QStringLiteral("%1/%2").arg(m_update->toPlainText().size()).arg(log_edits::updateLimit));
    });
    auto *updateColumn = new QWidget;
    auto *updateLayout = new QVBoxLayout(updateColumn);
    updateLayout->setContentsMargins(insets::flush);
    updateLayout->addWidget(m_update);
    updateLayout->addWidget(m_updateCounter, 0, Qt::AlignRight);
    layout->addWidget(dialogField(QStringLiteral("Current update"), updateColumn));

    m_error = roleLabel(QString(), QStringLiteral("error"));
    layout->addWidget(m_error);

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_add = addButton(PellorinButton::Kind::primary, QStringLiteral("Add action"));
    connect(m_add, &QPushButton::clicked, this, [this] { async::detach(submit(), this, lcActionLog); });
    // Has to come last, since refresh() touches nearly all the widgets made above, the buttons
    // included.
    refresh();
}

// Runs both from the box's signal and from direct calls. An index outside the list clears the
// group but keeps the area and the assignee text.
void ProjectActionDialog::chooseGroup(int index) {
    if (index < 0 || index >= m_groups.size()) {
        m_group.reset();
        refresh();
        return;
    }
    m_group = index;
    const DesignActionGroup &group = m_groups.at(index);
    // Each choice of a group puts the area back to its starting value, so an area picked for an
    // earlier project is not carried over. The default assignee below depends on it and is
    // therefore looked up afterwards.
    m_area = group.preconstruction ? QStringLiteral("Preconstruction") : QStringLiteral("Operations");
    // The assignee starts from the project's default whatever was typed before a project was chosen.
    m_assignee->setText(projectActionDefaultAssignee(group, m_area));
    // True when the call came from code and not from the box. The box then follows, with its
    // signal blocked so that this method is not entered a second time.
    if (m_groupBox->currentIndex() != index) {
        const QSignalBlocker quiet(m_groupBox);
        m_groupBox->setCurrentIndex(index);
    }
    refresh();
}

// A new area replaces the assignee text with that area's default, even if a name was typed.
// Without a group there is no default to look up and the text stays.
void ProjectActionDialog::chooseArea(const QString &area) {
    m_area = area;
    if (m_group) {
        m_assignee->setText(projectActionDefaultAssignee(m_groups.at(*m_group), m_area));
    }
    refresh();
}

void ProjectActionDialog::setDueDate(std::optional<QDate> date) {
    m_dueDate = date;
    refresh();
}

// Brings the widgets in line with the state and may be called at any time after construction; each
// method that changes the state ends with it.
void ProjectActionDialog::refresh() {
    const bool chosen = m_group.has_value();
    // A group that carries a lead action is a lead. It gets the note and loses the area, section
    // and assignee rows.
    const bool lead = chosen && m_groups.at(*m_group).leadAction.has_value();
    m_leadNote->setVisible(lead);
    m_areaRow->setVisible(chosen && !lead);
    if (chosen && !lead) {
        // The areas on offer depend on the group, so the list is rebuilt and m_area selected
        // again. An area that is not in the list leaves the box without a selection, while m_area
        // keeps its value.
        const QSignalBlocker quiet(m_areaBox);
        m_areaBox->clear();
        m_areaBox->addItems(projectActionAreas(m_groups.at(*m_group)));
        m_areaBox->setCurrentIndex(m_areaBox->findText(m_area));
    }
    m_sectionRow->setVisible(chosen && !lead && m_area == QLatin1String("Design"));
    // Unlike the area row, this one also shows before a group is chosen.
    m_assigneeRow->setVisible(!lead);
    m_due->setText(m_dueDate ? formatDateMediumPadded(*m_dueDate) : QStringLiteral("Choose a date (optional)"));
    m_clearDue->setVisible(m_dueDate.has_value());
    // While a save runs nothing can be edited, and the Cancel button is disabled too.
    for (QWidget *input : std::initializer_list<QWidget *>{m_groupBox, m_areaBox, m_sectionBox, m_action, m_assignee,
                                                           m_due, m_clearDue, m_update, m_cancel, m_add}) {
        input->setEnabled(!m_saving);
    }
    m_add->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Add action"));
    m_error->setVisible(!m_error->text().isEmpty());
    // Rows come and go with the project and area: the dialog takes the height they need, so the
    // ones below (down to "Current update") are not cut off.
    if (isVisible()) {
        // Skipped while the dialog is hidden, as in the call from the constructor.
        fitToContent();
    }
}

QCoro::Task<> ProjectActionDialog::chooseDueDate() {
    QPointer<ProjectActionDialog> self(this);
    const QDate initial = m_dueDate.value_or(QDate::currentDate());
    auto picking = pickDate(this, initial, QDate(1900, 1, 1), QDate(2200, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // The dialog may have been destroyed while the picker was open, which leaves self null. No
    // picked date keeps the earlier one; clearing is done by the separate button.
    if (self && picked) {
        setDueDate(picked);
    }
}

QCoro::Task<> ProjectActionDialog::submit() {
    // A second call while the first still awaits the save ends here, so one action is not added
    // twice.
    if (m_saving) {
        co_return;
    }
    // Text made of spaces counts as empty. The assignee, due date and update may be left blank.
    if (!m_group || m_action->text().trimmed().isEmpty()) {
        m_error->setText(missingInput);
        refresh();
        co_return;
    }
    // Set before refresh(), which reads it to disable the inputs and change the button text.
    m_saving = true;
    m_error->clear();
    refresh();
    NewLogAction action;
    action.group = m_groups.at(*m_group);
    action.area = m_area;
    // Passed on even when the section row is hidden; it then holds the last choice, or the initial
    // kind.
    action.section = m_section;
    action.text = m_action->text().trimmed();
    action.assignedTo = m_assignee->text().trimmed();
    action.dueDate = m_dueDate;
    action.update = m_update->toPlainText().trimmed();
    QPointer<ProjectActionDialog> self(this);
    bool saved = true;
    try {
        // Both the call and the awaited task are inside the try, so an exception from either one
        // ends up as the same failed save.
        auto saving = m_save(std::move(action));
        co_await std::move(saving);
    } catch (...) {
        saved = false;
    }
    // After the await this object may be gone, so no member may be touched before this check.
    if (!self) {
        co_return;
    }
    if (saved) {
        accept();
        co_return;
    }
    // Unlocks the form with its contents untouched, so the user can try again without retyping.
    m_saving = false;
    m_error->setText(saveFailed);
    refresh();
}

} // namespace pellorin::action_log
