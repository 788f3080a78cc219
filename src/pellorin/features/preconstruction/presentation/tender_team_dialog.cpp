/*
 * Shows the dialog in which a tender's team is ticked, given roles and supplied with floor plans,
 * and returns the result to an awaiting caller. Edits go straight into two members, the selection
 * and the list of pending drawings, and the widgets are built from those. Adding or removing a
 * plan changes the list first and then rebuilds its rows, since each row remembers its position.
 * `showTenderTeamDialog` opens the dialog, waits for it to finish and reads the entry before
 * releasing it.
 */
#include "features/preconstruction/presentation/tender_team_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/pipeline_dialog_support.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "async/detach.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace pellorin::preconstruction {

namespace tender_team_dialog {
namespace {

constexpr int dialogWidth = 650;
constexpr double windowHeightShare = 0.72;
// Pixels, as is the width above; the share between them is a fraction of the window's height.
constexpr int memberListLeast = 200;

QWidget *thinDivider() {
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    return divider;
}

// A stored plan's title as a chip.
QWidget *planChip(const QString &title) {
    auto *chip = new QWidget;
    chip->setObjectName(QStringLiteral("storedPlan"));
    setStyleRole(chip, "surface", QStringLiteral("infoNotice"));
    auto *line = new QHBoxLayout(chip);
    line->setContentsMargins(space::items, space::related, space::items, space::related);
    line->addWidget(new QLabel(literalText(title)));
    return chip;
}

} // namespace
} // namespace tender_team_dialog

using namespace tender_team_dialog;

// Stored plans are only shown, as chips. They never enter `m_drawings`, so they can't be renamed
// or removed here and are not among the pending drawings.
TenderTeamDialog::TenderTeamDialog(QWidget *parent, const QString &tenderName, QList<WorkspaceMember> candidates,
                                   TenderTeamSelection selection, QStringList storedPlans, GaDrawingPicker pickPlans)
    : DialogFrame(parent, QStringLiteral("Pre-construction team & mobile access"), dialogWidth),
      m_candidates(std::move(candidates)), m_selection(std::move(selection)), m_pickPlans(std::move(pickPlans)) {
    lightDialog(this, QStringLiteral("tenderTeamDialog"));
    setWindowHeightShare(windowHeightShare, windowHeightShare, windowHeightShare);
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    auto *name = headingLabel(tenderName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    form->addWidget(wrappedLabel(QStringLiteral(
        "Allocated people see this tender under Tendering or Tender submitted in the mobile app and can complete its "
        "ISV. They do not gain access to the leads or company tender pipeline.")));

    // The plans panel.
    form->addWidget(headingLabel(QStringLiteral("General arrangement plans")));
    form->addWidget(wrappedLabel(QStringLiteral(
        "Add a plan for each floor. These are available in the mobile ISV and retained if the tender is secured.")));
    m_addPlans = outlinedButton(QStringLiteral("Add plans"), QStringLiteral("upload_file"));
    m_addPlans->setObjectName(QStringLiteral("addPlans"));
    // The flag, like the disabled button, keeps a second picker from starting while one is open.
    // The click handler can't wait for a coroutine, so `addPlans` is detached.
    connect(m_addPlans, &QPushButton::clicked, this, [this] {
        if (!m_adding)
            async::detach(addPlans(), this, lcPreconstruction);
    });
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("addingPlans"));
    // A range from 0 to 0 makes Qt draw a moving busy bar, as the length of the picking isn't
    // known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(120);
    m_busy->hide();
    auto *actions = new QWidget;
    auto *actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(insets::flush);
    actionLine->setSpacing(space::items);
    actionLine->addWidget(m_addPlans);
    actionLine->addWidget(m_busy);
    actionLine->addStretch(1);
    form->addWidget(actions);
    if (!storedPlans.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, space::related);
        flow->setContentsMargins(insets::flush);
        for (const QString &title : storedPlans)
            flow->addWidget(planChip(title));
        form->addWidget(chips);
    }
    // Starts out empty; `showPlans` fills it once drawings have been picked.
    auto *plans = new QWidget;
    m_plans = new QVBoxLayout(plans);
    m_plans->setContentsMargins(insets::flush);
    m_plans->setSpacing(space::related);
    form->addWidget(plans);

    form->addWidget(headingLabel(QStringLiteral("Team access")));
    auto *list = new QWidget;
    m_members = new QVBoxLayout(list);
    m_members->setContentsMargins(insets::flush);
    m_members->setSpacing(space::related);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("teamMembers"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    scroll->setWidget(list);
    // At least a few rows stay in sight: below that the whole dialog scrolls instead.
    scroll->setMinimumHeight(memberListLeast);
    // The stretch of 1 gives the member list the dialog's spare height.
    form->addWidget(scroll, 1);
    // Has to come after `m_members` is set, because it fills that layout.
    showMembers();

    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save team access"))
        ->setObjectName(QStringLiteral("saveTeamAccess"));
}

// Rebuilds every row from `m_drawings`. It has to run after each change in the list's length, so
// that the index held by each row matches its drawing again.
void TenderTeamDialog::showPlans() {
    while (QLayoutItem *item = m_plans->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // `deleteLater` leaves the widget alive until control returns to the event loop, so it
            // is hidden at once to keep old and new rows from showing together. `takeAt` hands
            // over the layout item, which is deleted separately.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype index = 0; index < m_drawings.size(); ++index)
        m_plans->addWidget(planRow(index));
}

// The handlers capture the index and not the `drawing` reference, which could dangle once the list
// grows or shrinks.
QWidget *TenderTeamDialog::planRow(qsizetype index) {
    const PendingGaDrawing &drawing = m_drawings.at(index);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("pendingPlan"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);
    TextField *name = pipelineTextField(QStringLiteral("planName"), drawing.planName);
    if (auto *edit = qobject_cast<QLineEdit *>(name->editor())) {
        // Each keystroke is written back to the list, so a name typed in one row survives the
        // rebuild when another plan is added or removed.
        connect(edit, &QLineEdit::textChanged, this, [this, index](const QString &text) {
            if (index < m_drawings.size())
                m_drawings[index].planName = text;
        });
    }
    line->addWidget(labelled(QStringLiteral("Floor / plan name"), name, drawing.fileName), 1);
    // A text button: the kit's symbol buttons take the app's dark ink, unseen on this light dialog.
    PellorinButton *remove = textButton(QStringLiteral("Remove"), QStringLiteral("delete"));
    remove->setToolTip(QStringLiteral("Remove drawing"));
    remove->setAccessibleName(QStringLiteral("Remove drawing"));
    remove->setObjectName(QStringLiteral("removePlan"));
    connect(remove, &QPushButton::clicked, this, [this, index] {
        // A removed row stays alive until the queued redraw, so its index can be out of range.
        // With one drawing, removing it leaves size 0, and a further click with index 0 stops
        // here.
        if (index >= m_drawings.size())
            return;
        m_drawings.removeAt(index);
        // Redrawn on the next turn: the button that sent this is one of the rows replaced.
        QMetaObject::invokeMethod(
            this, [this] { showPlans(); }, Qt::QueuedConnection);
    });
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

// Runs the picker between a busy state and its reset. Failure, cancellation and success all pass
// through the same reset, so the button becomes usable again in each case.
QCoro::Task<> TenderTeamDialog::addPlans() {
    QPointer<TenderTeamDialog> self(this);
    m_adding = true;
    m_addPlans->setEnabled(false);
    m_busy->show();
    QList<PendingGaDrawing> added;
    try {
        // With no picker supplied, `added` stays empty and the step ends as if nothing had been
        // picked.
        if (m_pickPlans)
            added = co_await m_pickPlans(this);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "GA drawings not added:" << error.what();
    }
    // The dialog may have been closed and deleted while the picker was open; from here on its
    // members are used.
    if (!self)
        co_return;
    m_adding = false;
    m_addPlans->setEnabled(true);
    m_busy->hide();
    if (added.isEmpty())
        co_return;
    // New drawings go to the end, so those already listed keep their positions and edited names.
    // They are not compared with the earlier ones.
    m_drawings << added;
    showPlans();
}

void TenderTeamDialog::showMembers() {
    while (QLayoutItem *item = m_members->takeAt(0)) {
        // The trailing stretch is a layout item without a widget, hence the null check.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_candidates.isEmpty()) {
        m_members->addWidget(roleLabel(QStringLiteral("No active team members."), QStringLiteral("muted")));
    }
    for (qsizetype index = 0; index < m_candidates.size(); ++index) {
        // Dividers go only between rows: three members get two.
        if (index > 0)
            m_members->addWidget(thinDivider());
        m_members->addWidget(memberRow(m_candidates.at(index)));
    }
    // Takes up the space left over, so a short list stays at the top and its rows aren't spread
    // out.
    m_members->addStretch(1);
}

// Builds one of two kinds of row: a locked member shows a fixed tick and the scope text, any other
// gets a working tick and a role dropdown.
QWidget *TenderTeamDialog::memberRow(const WorkspaceMember &member) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("teamMember:") + member.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);
    const bool ticked = m_selection.selected.contains(member.id);
    // A member without an entry yields an empty string, which here means not locked.
    const QString locked = m_selection.lockedScopes.value(member.id);
    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("teamTick"));
    tick->setChecked(ticked);
    tick->setEnabled(locked.isEmpty());
    tick->setAccessibleName(member.displayName());
    line->addWidget(tick, 0, Qt::AlignTop);

    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    column->addWidget(new QLabel(literalText(member.displayName())));
    // A title that is missing or only spaces is empty after trimming, and the label of the company
    // role is shown instead.
    const QString title = member.jobTitle.value_or(QString()).trimmed();
    column->addWidget(roleLabel(title.isEmpty() ? roles::label(member.companyRole) : title, QStringLiteral("muted")));
    line->addWidget(texts, 1);

    // Returns before the dropdown and the tick handler are made, so a locked member's part of the
    // selection can't be changed from this row.
    if (!locked.isEmpty()) {
        auto *scope = roleLabel(locked, QStringLiteral("muted"), false);
        scope->setObjectName(QStringLiteral("teamScope"));
        line->addWidget(scope, 0, Qt::AlignVCenter);
        return row;
    }
    // The role shows while the row is ticked; ticking shows the role recorded for the member.
    QList<QVariant> values;
    for (const QString &role : tenderRoleChoices(member))
        values << role;
    // Copied for the handler, which runs long after this call and so shouldn't rely on the
    // `member` reference.
    const QString memberId = member.id;
    auto *role =
        new Dropdown(QVariant(shownTenderRole(member, m_selection)), values, [this, memberId](const QVariant &value) {
            chooseTenderRole(m_selection, memberId, value.toString());
        });
    role->setObjectName(QStringLiteral("tenderRole"));
    role->setFixedWidth(220);
    QWidget *captioned = captionedControl(QStringLiteral("Tender role"), role);
    // Hidden and not left out, so that ticking the member later only has to show it.
    captioned->setVisible(ticked);
    line->addWidget(captioned, 0, Qt::AlignVCenter);
    const WorkspaceMember held = member;
    connect(tick, &QCheckBox::toggled, this, [this, held, role, captioned](bool checked) {
        // The selection is updated first because `shownTenderRole` reads it on the next line; the
        // other way round, the dropdown would show the role from before the click.
        tickTeamMember(m_selection, held, checked);
        role->box()->setCurrentText(shownTenderRole(held, m_selection));
        captioned->setVisible(checked);
    });
    return row;
}

// Gives an entry only when the dialog is accepted. Cancelling it and its being destroyed while
// open both give `nullopt`, so the caller can't tell the two apart.
QCoro::Task<std::optional<TenderTeamEntry>> showTenderTeamDialog(QWidget *parent, QString tenderName,
                                                                 QList<WorkspaceMember> candidates,
                                                                 TenderTeamSelection selection, QStringList storedPlans,
                                                                 GaDrawingPicker pickPlans) {
    QPointer<TenderTeamDialog> dialog = new TenderTeamDialog(
        parent, tenderName, std::move(candidates), std::move(selection), std::move(storedPlans), std::move(pickPlans));
    const DialogGone gone(dialog);
    // Set up before the dialog opens, so the result is being watched from the start. `open()`
    // returns at once, and the wait below is what holds this coroutine.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Tested before anything else touches the dialog, which may have been deleted, for instance
    // along with its parent.
    if (gone())
        co_return std::nullopt;
    // Copied out while the dialog is still there, since it is released on the next line. The copy
    // is also made after a cancel and then simply dropped.
    const TenderTeamEntry chosen = dialog->entry();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

} // namespace pellorin::preconstruction
