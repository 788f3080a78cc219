/*
 * Builds the window-modal dialogs for choosing a staff member, an allocated manager or a plan of
 * dated site-manager cover. Each dialog keeps its choice in members, and a relist or redraw step
 * brings the widgets into line after a change. The cover plan opens a further dialog for one
 * period and merges the result into its working list. Nothing is stored here: the openers at the
 * end run a dialog and hand its choice back only when it was accepted, so an empty result means
 * that nothing should change.
 */
#include "features/master_programme/presentation/team_allocation_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/session/roles.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/master_programme_labels.h"
#include "model/programme/domain/master_programme_team.h"
#include "model/programme/domain/site_manager_cover.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::master_programme {

namespace {

// Gives a two-digit day, short month and full year, so 3 February 2025 reads "03 Feb 2025".
QString coverDayText(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

QString coverDatesText(const SiteManagerCoverPeriod &period) {
    return coverDayText(period.startDate) + QStringLiteral(" – ") + coverDayText(period.endDate);
}

// Periods with the same start keep their relative order, so concurrent managers don't swap places
// each time the list is redrawn.
void sortCoverByStart(QList<SiteManagerCoverPeriod> &periods) {
    std::stable_sort(
        periods.begin(), periods.end(),
        [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) { return a.startDate < b.startDate; });
}

// Wraps content so that it scrolls once it is taller than the given height. The scroll area takes
// ownership of the content, and the caller must put the returned area into a layout to give it a
// parent.
QScrollArea *limitedScroll(QWidget *content, int most) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(most);
    scroll->setWidget(content);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    return scroll;
}

// A manager's colour beside their name: the same colour as their bars on the chart.
class CoverStrip : public QWidget {
public:
    // The fixed size matters because the widget has no layout or size hint of its own to claim
    // space in the row.
    explicit CoverStrip(QColor colour) : m_colour(colour) { setFixedSize(6, 32); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        // A radius of 3 is half the 6-pixel width, which makes both ends fully round.
        painter.drawRoundedRect(rect(), 3, 3);
    }

private:
    QColor m_colour;
};

// Returns a line without a parent, for the caller to add to a layout. Callers cast its layout back
// to QHBoxLayout to append a lock or buttons, so the outer layout must stay of that type.
QWidget *coverLine(const SiteManagerCoverPeriod &period, const QString &datesText) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    row->addWidget(new CoverStrip(siteManagerGanttColor(period.managerName)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::none);
    texts->addWidget(roleLabel(period.managerName, QStringLiteral("cardTitle"), false));
    texts->addWidget(roleLabel(datesText, QStringLiteral("muted"), false));
    // The stretch gives the texts all spare width, which pushes anything appended later to the
    // right-hand edge.
    row->addLayout(texts, 1);
    return line;
}

QString staffExplanation(const StaffCandidate &candidate) {
    // Tested before the login flag, so TBC gets its own wording whichever way that flag is set.
    if (candidate.name == QStringLiteral("TBC")) {
        return QStringLiteral("Role not yet confirmed • no dashboard access");
    }
    if (candidate.isNonLogin) {
        return QStringLiteral("Non-login site resource • no dashboard access");
    }
    return QStringLiteral("Pellorin team member • dashboard access added");
}

// Chooses the icon in the same order as staffExplanation, so that mark and text agree for each
// candidate.
QString staffMark(const StaffCandidate &candidate) {
    if (candidate.name == QStringLiteral("TBC")) {
        return QStringLiteral("help");
    }
    return candidate.isNonLogin ? QStringLiteral("engineering") : QStringLiteral("person");
}

} // namespace

// ---- Staff editor ----

StaffEditorDialog::StaffEditorDialog(QString projectName, ProjectStaffRole role, QString currentName,
                                     QList<StaffCandidate> candidates, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Change ") + projectStaffRoleLabel(role), 480),
      m_candidates(std::move(candidates)) {
    setObjectName(QStringLiteral("staffEditorDialog"));
    QVBoxLayout *column = content();
    column->addWidget(roleLabel(projectName, QStringLiteral("muted")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("staffEditorSearch"));
    TypedInputGuard::exclude(m_search); // finds a person; no entry of its own
    m_search->setPlaceholderText(QStringLiteral("Type a team member’s name"));
    column->addWidget(
        captionedControl(QStringLiteral("Search ") + projectStaffRoleLabel(role) + QStringLiteral("s"), m_search));
    column->addWidget(wrappedLabel(QStringLiteral(
        "Choose TBC when the role is not yet confirmed, or select a matching Pellorin team member to add the project "
        "to their dashboard.")));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("staffEditorCandidates"));
    m_list->setMaximumHeight(220);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(m_list);
    m_empty =
        roleLabel(QStringLiteral("No team members with this specialism match the search."), QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("staffEditorEmpty"));
    column->addWidget(m_empty);
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save allocation"));
    m_save->setObjectName(QStringLiteral("staffEditorSave"));

    // Preselects the present holder by name, ignoring case and surrounding spaces in the name
    // passed in. The first match wins. Without a match nothing is selected, and Save stays
    // disabled until a candidate is clicked.
    const QString current = currentName.trimmed().toLower();
    for (int i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates.at(i).name.toLower() == current) {
            m_selected = i;
            break;
        }
    }
    // Any edit of the search starts the choice again.
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        // Qt emits textEdited for typing but not for setText, which is what lets choose() fill the
        // box without losing the choice it has just made.
        m_selected.reset();
        relist();
    });
    // The clicked row counts only the names listed at the moment; choose() translates it into a
    // candidate index.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Runs after the list, the empty label and the Save button exist, since it updates all three.
    relist();
    m_search->setFocus();
}

// Rebuilds the visible list from the search text and records in m_listed which candidate stands on
// each row. With Ann, Ben and Joanne as candidates 0, 1 and 2, the query "ann" lists Ann and
// Joanne, so m_listed holds 0 and 2 and row 1 means candidate 2.
void StaffEditorDialog::relist() {
    const QString query = m_search->text().trimmed().toLower();
    const PellorinTheme &theme = PellorinTheme::of(this);
    const QColor ink = theme.tone(QStringLiteral("accent")).ink;
    // Keeps the list from signalling while its items are cleared and the selection is put back.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_listed.clear();
    for (int i = 0; i < m_candidates.size(); ++i) {
        const StaffCandidate &candidate = m_candidates.at(i);
        // An empty or blank query skips nobody. Otherwise the text may occur anywhere in the name,
        // not just at its start.
        if (!query.isEmpty() && !candidate.name.contains(query, Qt::CaseInsensitive)) {
            continue;
        }
        auto *item = new QListWidgetItem(materialIcon(staffMark(candidate), ink),
                                         candidate.name + QStringLiteral("\n") + staffExplanation(candidate));
        m_list->addItem(item);
        // Must be appended together with the item, or rows and candidate indexes drift apart.
        m_listed << i;
        // The selection is restored by candidate index because the row of the same person changes
        // with the filter.
        if (m_selected && *m_selected == i) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
        }
    }
    // The list and the empty message take turns, so exactly one of them is set to show.
    m_list->setVisible(!m_listed.isEmpty());
    m_empty->setVisible(m_listed.isEmpty());
    m_save->setEnabled(m_selected.has_value());
}

// Judged by the listed rows, not by widget visibility, so it also answers correctly before the
// dialog has been shown.
QString StaffEditorDialog::emptyText() const { return m_listed.isEmpty() ? m_empty->text() : QString(); }

// The stored value is an index into the full candidate list, not a row, so it stays right whatever
// the search shows.
std::optional<StaffCandidate> StaffEditorDialog::selected() const {
    if (!m_selected) {
        return std::nullopt;
    }
    return m_candidates.at(*m_selected);
}

// Takes a row of the filtered list. A row outside it, such as the -1 Qt gives for an unknown item,
// leaves the choice as it was.
void StaffEditorDialog::choose(int row) {
    if (row < 0 || row >= m_listed.size()) {
        return;
    }
    m_selected = m_listed.at(row);
    // Set from here, not typed: the choice stands and the list narrows to names that hold it.
    m_search->setText(m_candidates.at(*m_selected).name);
    // This deletes the item that was clicked and renumbers the rows, so neither the item nor the
    // row may be used after this call.
    relist();
}

// ---- Allocated manager editor ----

AllocatedManagerEditorDialog::AllocatedManagerEditorDialog(QString projectName, QString currentManager,
                                                           QList<WorkspaceMember> members, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Change Allocated Account Manager"), 480), m_members(std::move(members)) {
    setObjectName(QStringLiteral("allocatedManagerEditorDialog"));
    QVBoxLayout *column = content();
    column->addWidget(roleLabel(projectName, QStringLiteral("muted")));
    column->addWidget(wrappedLabel(QStringLiteral("Choose TBC if the role is not yet confirmed. Selecting a manager "
                                                  "transfers primary responsibility and adds the project to their "
                                                  "dashboard.")));
    // Without members no button group is created, which is why redraw() tests for one. No choice
    // can be made either, so the update button stays disabled.
    if (m_members.isEmpty()) {
        QLabel *none = roleLabel(QStringLiteral("No active managers are available."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("allocatedManagerEmpty"));
        column->addWidget(none);
    } else {
        auto *list = new QWidget;
        auto *entries = new QVBoxLayout(list);
        entries->setContentsMargins(insets::flush);
        entries->setSpacing(space::tight);
        m_group = new QButtonGroup(this);
        m_group->setExclusive(true);
        for (const WorkspaceMember &member : m_members) {
            auto *entry = new QWidget;
            auto *lines = new QVBoxLayout(entry);
            lines->setContentsMargins(insets::flush);
            lines->setSpacing(space::none);
            auto *radio = new QRadioButton(member.displayName());
            radio->setObjectName(QStringLiteral("allocatedManagerChoice"));
            // Ties the button to a member by id, which redraw() reads back. Display names wouldn't
            // do, as two members may share one.
            radio->setProperty("memberId", member.id);
            m_group->addButton(radio);
            lines->addWidget(radio);
            QString detail;
            // The second line falls through three cases: the TBC entry explains itself, a member
            // with a job title shows it, and a missing or blank title gives the access role's
            // label instead.
            if (isTbcSeniorManager(member)) {
                detail = QStringLiteral("Use when the Account Manager has not yet been confirmed");
            } else if (member.jobTitle && !member.jobTitle->trimmed().isEmpty()) {
                detail = *member.jobTitle;
            } else {
                detail = roles::label(member.accessRole);
            }
            QLabel *second = roleLabel(detail, QStringLiteral("muted"), false);
            second->setObjectName(QStringLiteral("allocatedManagerDetail"));
            lines->addWidget(second);
            // A copy for the lambda, which outlives the loop's reference to the member.
            const QString id = member.id;
            // The clicked signal comes from the user's action and not from setChecked(), so
            // redraw() can set the buttons without calling select() again.
            connect(radio, &QRadioButton::clicked, this, [this, id] { select(id); });
            entries->addWidget(entry);
        }
        column->addWidget(limitedScroll(list, 320));
    }
    addRejectButton(QStringLiteral("Cancel"));
    m_update = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Update manager"));
    m_update->setObjectName(QStringLiteral("allocatedManagerUpdate"));
    // The current manager arrives as a name, so the first display name that matches without regard
    // to case or outer spaces supplies the id. From then on only the id is used.
    const QString current = currentManager.trimmed().toLower();
    for (const WorkspaceMember &member : m_members) {
        if (member.displayName().trimmed().toLower() == current) {
            m_selectedId = member.id;
            break;
        }
    }
    redraw();
}

void AllocatedManagerEditorDialog::select(const QString &memberId) {
    m_selectedId = memberId;
    redraw();
}

// Derives the radio buttons and the update button from m_selectedId, which alone holds the choice.
void AllocatedManagerEditorDialog::redraw() {
    if (m_group) {
        for (QAbstractButton *radio : m_group->buttons()) {
            const QSignalBlocker quiet(radio);
            // Qt won't uncheck the checked button of an exclusive group directly; it is released
            // when another is checked. The result is therefore the same whichever order the
            // buttons are visited in.
            radio->setChecked(m_selectedId && radio->property("memberId").toString() == *m_selectedId);
        }
    }
    m_update->setEnabled(m_selectedId.has_value());
}

// Looks the member up by id and returns a copy, so the result stays valid after the dialog is
// gone. Empty when nothing is chosen or the id matches nobody.
std::optional<WorkspaceMember> AllocatedManagerEditorDialog::selected() const {
    if (!m_selectedId) {
        return std::nullopt;
    }
    for (const WorkspaceMember &member : m_members) {
        if (member.id == *m_selectedId) {
            return member;
        }
    }
    return std::nullopt;
}

// ---- Cover plan ----

SiteManagerCoverDialog::SiteManagerCoverDialog(SiteManagerCoverPlanInputs inputs, QWidget *parent,
                                               resource_plan::ResourcePlanPickDate pickDate)
    : DialogFrame(parent, QStringLiteral("Site Manager cover plan"), 540), m_inputs(std::move(inputs)),
      m_pickDate(std::move(pickDate)), m_periods(m_inputs.stored) {
    // The working periods are a copy of the stored ones, read from m_inputs because the parameter
    // has already been moved from. Member initialisers run in declaration order, so m_inputs has
    // to be declared ahead of m_periods.
    setObjectName(QStringLiteral("siteManagerCoverDialog"));
    const QString siteManager = m_inputs.siteManagerName.trimmed();
    // A project with a named manager but no stored cover starts with one period for its whole
    // length. A project from 1 March to 30 June with a manager thus opens with a single editable
    // line for those dates, which is returned with the plan if it is accepted.
    if (m_periods.isEmpty() && !siteManager.isEmpty()) {
        m_periods << SiteManagerCoverPeriod{siteManager, m_inputs.start, m_inputs.finish};
    }
    QVBoxLayout *column = content();
    column->addWidget(roleLabel(m_inputs.projectName, QStringLiteral("muted")));
    column->addWidget(wrappedLabel(QStringLiteral("Add as many dated cover periods as required. This supports "
                                                  "holidays, short projects and planned handovers between Site "
                                                  "Managers.")));
    auto *list = new QWidget;
    m_lines = new QVBoxLayout(list);
    m_lines->setContentsMargins(insets::flush);
    m_lines->setSpacing(space::tight);
    column->addWidget(limitedScroll(list, 330));
    // Leave cover is shown for information only: its cards have no edit or remove buttons and its
    // periods never enter m_periods, so they are not part of the returned plan.
    if (!m_inputs.annualLeaveCover.isEmpty()) {
        auto *leave = new QWidget;
        leave->setObjectName(QStringLiteral("siteManagerLeaveCover"));
        auto *leaveColumn = new QVBoxLayout(leave);
        leaveColumn->setContentsMargins(insets::flush);
        leaveColumn->setSpacing(space::tight);
        leaveColumn->addWidget(
            roleLabel(QStringLiteral("Annual leave cover from the Weekly Resource Plan"), QStringLiteral("section")));
        leaveColumn->addWidget(roleLabel(QStringLiteral("These dated replacements are applied automatically and can be "
                                                        "changed from the Annual Leave button in the Weekly Resource "
                                                        "Plan."),
                                         QStringLiteral("muted")));
        for (const SiteManagerCoverPeriod &period : m_inputs.annualLeaveCover) {
            QWidget *card = coverLine(period, coverDatesText(period) + QStringLiteral(" • Annual leave cover"));
            card->setObjectName(QStringLiteral("siteManagerLeaveCard"));
            // Relies on coverLine() using a horizontal layout; the lock then sits at the right,
            // where editable lines have their buttons.
            auto *row = qobject_cast<QHBoxLayout *>(card->layout());
            auto *lock = new QLabel;
            lock->setPixmap(materialPixmap(u"lock", PellorinTheme::of(this).tone(QStringLiteral("neutral")).ink, 16));
            lock->setToolTip(QStringLiteral("Set from annual leave"));
            row->addWidget(lock);
            leaveColumn->addWidget(card);
        }
        column->addWidget(leave);
    }
    m_add = outlinedButton(QStringLiteral("Add Site Manager cover period"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addSiteManagerCover"));
    // With no candidates the period dialog would have nobody to offer and could not be confirmed.
    m_add->setEnabled(!m_inputs.candidates.isEmpty());
    // An empty index asks editPeriod() for a new period instead of a change to an existing one.
    connect(m_add, &QPushButton::clicked, this, [this] { async::detach(editPeriod(std::nullopt), this, lcProgramme); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save cover plan"));
    save->setObjectName(QStringLiteral("saveSiteManagerCover"));
    redraw();
}

// Sorts the working periods and rebuilds their lines from scratch, so every change to m_periods
// has to be followed by a call to this.
void SiteManagerCoverDialog::redraw() {
    // Sorting comes before the buttons are made because each button remembers the position of its
    // period.
    sortCoverByStart(m_periods);
    // takeAt() only detaches a layout item, so the item and its widget must each be released here.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deferred because a rebuild can be started by the click of a remove button inside one
            // of these lines; deleting that button at once would destroy it while it is still
            // emitting.
            widget->deleteLater();
        }
        delete item;
    }
    if (m_periods.isEmpty()) {
        QLabel *none = roleLabel(QStringLiteral("No Site Manager cover periods added."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("siteManagerCoverEmpty"));
        m_lines->addWidget(none);
    }
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        const SiteManagerCoverPeriod &period = m_periods.at(i);
        QWidget *line = coverLine(period, coverDatesText(period));
        line->setObjectName(QStringLiteral("siteManagerCoverLine"));
        auto *row = qobject_cast<QHBoxLayout *>(line->layout());
        QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit cover period"));
        edit->setObjectName(QStringLiteral("editSiteManagerCover"));
        // The index is captured by value and holds only until the next redraw, which replaces the
        // buttons together with the order they refer to.
        connect(edit, &QToolButton::clicked, this, [this, i] { async::detach(editPeriod(i), this, lcProgramme); });
        row->addWidget(edit);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove cover period"));
        remove->setObjectName(QStringLiteral("removeSiteManagerCover"));
        connect(remove, &QToolButton::clicked, this, [this, i] { removePeriod(i); });
        row->addWidget(remove);
        m_lines->addWidget(line);
    }
    // The constructor also calls this before the dialog is on screen, when there is no shown
    // window to refit.
    if (isVisible()) {
        fitToContent();
    }
}

QStringList SiteManagerCoverDialog::leaveCardTexts() const {
    QStringList texts;
    for (const QWidget *card : findChildren<QWidget *>(QStringLiteral("siteManagerLeaveCard"))) {
        QStringList parts;
        for (const QLabel *label : card->findChildren<QLabel *>()) {
            // The lock label carries a picture and no text, so it is left out. A card reads as the
            // manager's name and the dates with the leave note, joined by " / ".
            if (!label->text().isEmpty()) {
                parts << label->text();
            }
        }
        texts << parts.join(QStringLiteral(" / "));
    }
    return texts;
}

// Adds a period when the index is empty and edits one when it names a period; an index out of
// range is treated as an add. The plan changes only after the period dialog was accepted with a
// manager chosen.
QCoro::Task<> SiteManagerCoverDialog::editPeriod(std::optional<qsizetype> index) {
    std::optional<SiteManagerCoverPeriod> editing;
    if (index && *index >= 0 && *index < m_periods.size()) {
        editing = m_periods.at(*index);
    }
    // False only while the plan is empty. The period dialog then drops the choice between
    // replacing and working concurrently, as there is nobody to replace.
    const bool periodsExist = editing || !m_periods.isEmpty();
    QPointer<SiteManagerCoverPeriodDialog> dialog = new SiteManagerCoverPeriodDialog(
        m_inputs.candidates, m_inputs.start, m_inputs.finish, periodsExist, editing, this, m_pickDate);
    // Blocks this plan's own buttons while the period is being edited, so the index still names
    // the same entry when the wait ends.
    dialog->setWindowModality(Qt::WindowModal);
    const QPointer<SiteManagerCoverDialog> self(this);
    const auto read = [](SiteManagerCoverPeriodDialog &shown) -> std::optional<SiteManagerCoverPeriodResult> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.chosenPeriod();
    };
    const std::optional<SiteManagerCoverPeriodResult> chosen = co_await planner::runPlannerDialog(dialog, read);
    if (!self || !chosen) {
        co_return;
    }
    // Merging is done on a copy, and m_periods takes the finished list in one step.
    QList<SiteManagerCoverPeriod> working = m_periods;
    if (editing) {
        // The old version has to go first, or the edited period would be merged against itself and
        // its former dates would remain in the plan.
        working.removeAt(*index);
    }
    if (chosen->mode == SiteManagerAllocationMode::replace) {
        working = replaceSiteManagerCoverPeriod(working, chosen->period);
    } else {
        // Added without touching the others, so overlaps are allowed. With one manager for 1 to 31
        // May and a second working concurrently from 10 to 14 May, the plan holds both periods
        // unchanged.
        working.append(chosen->period);
    }
    m_periods = working;
    redraw();
}

// Changes the working list only; cancelling the plan afterwards brings the removal to nothing.
void SiteManagerCoverDialog::removePeriod(qsizetype index) {
    if (index >= 0 && index < m_periods.size()) {
        m_periods.removeAt(index);
        redraw();
    }
}

// ---- Cover period ----

SiteManagerCoverPeriodDialog::SiteManagerCoverPeriodDialog(QList<StaffCandidate> candidates, QDate first, QDate last,
                                                           bool periodsExist,
                                                           std::optional<SiteManagerCoverPeriod> editing,
                                                           QWidget *parent,
                                                           resource_plan::ResourcePlanPickDate pickDate)
    : DialogFrame(parent,
                  editing        ? QStringLiteral("Edit Site Manager allocation")
                  : periodsExist ? QStringLiteral("Add or replace Site Manager")
                                 : QStringLiteral("Allocate the first Site Manager"),
                  480),
      m_candidates(std::move(candidates)), m_first(first), m_last(last), m_periodsExist(periodsExist),
      m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("siteManagerCoverPeriodDialog"));
    // The cover plan passes on whatever picker it was given, which may be empty. The standard
    // picker then steps in, so the date buttons always have one to call.
    if (!m_pickDate) {
        m_pickDate = resource_plan::pickResourcePlanDate;
    }
    // A new period starts out spanning the whole range that was passed in; an edited one keeps its
    // own dates.
    m_start = editing ? editing->startDate : m_first;
    m_end = editing ? editing->endDate : m_last;
    QVBoxLayout *column = content();
    m_manager = new QComboBox;
    m_manager->setObjectName(QStringLiteral("siteManagerCoverManager"));
    for (const StaffCandidate &candidate : m_candidates) {
        m_manager->addItem(candidate.name);
    }
    // Qt selects the first entry by itself when items are added to an empty combo box. Clearing it
    // makes the user choose, instead of confirming the first name by accident.
    m_manager->setCurrentIndex(-1);
    // If the period's manager is no longer among the candidates, nothing is selected and the
    // period can't be confirmed until somebody is chosen.
    if (editing) {
        const QString name = editing->managerName.toLower();
        for (int i = 0; i < m_candidates.size(); ++i) {
            if (m_candidates.at(i).name.toLower() == name) {
                m_manager->setCurrentIndex(i);
                break;
            }
        }
    }
    // Connected after the preselection above, because redraw() uses labels and buttons that are
    // created further down.
    connect(m_manager, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    column->addWidget(captionedControl(QStringLiteral("Site Manager"), m_manager));
    // The two mode buttons exist only in this case, so other code must test m_periodsExist before
    // using them.
    if (m_periodsExist) {
        column->addWidget(wrappedLabel(QStringLiteral("How should this Site Manager be allocated?")));
        auto *segments = new QWidget;
        auto *row = new QHBoxLayout(segments);
        row->setContentsMargins(insets::flush);
        row->setSpacing(space::tight);
        auto *group = new QButtonGroup(segments);
        group->setExclusive(true);
        m_replace = new QPushButton(QStringLiteral("Replace / swap"));
        m_replace->setObjectName(QStringLiteral("siteManagerCoverReplace"));
        m_additional = new QPushButton(QStringLiteral("Work concurrently"));
        m_additional->setObjectName(QStringLiteral("siteManagerCoverConcurrent"));
        for (QPushButton *segment : {m_replace, m_additional}) {
            segment->setCheckable(true);
            setStyleRole(segment, "variant", QStringLiteral("segment"));
            group->addButton(segment);
            row->addWidget(segment);
        }
        connect(m_replace, &QPushButton::clicked, this, [this] { setMode(SiteManagerAllocationMode::replace); });
        connect(m_additional, &QPushButton::clicked, this, [this] { setMode(SiteManagerAllocationMode::additional); });
        column->addWidget(segments);
    }
    m_modeText = roleLabel(QString(), QStringLiteral("muted"));
    m_modeText->setObjectName(QStringLiteral("siteManagerCoverModeText"));
    column->addWidget(m_modeText);
    auto *dates = new QWidget;
    auto *dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(insets::flush);
    // Both date buttons are created blank; redraw() writes their dates.
    m_from = outlinedButton(QString(), QStringLiteral("event"));
    m_from->setObjectName(QStringLiteral("siteManagerCoverFrom"));
    m_to = outlinedButton(QString(), QStringLiteral("event"));
    m_to->setObjectName(QStringLiteral("siteManagerCoverTo"));
    TypedInputGuard::markAsField(m_from);
    TypedInputGuard::markAsField(m_to);
    connect(m_from, &QPushButton::clicked, this, [this] { async::detach(pickStart(), this, lcProgramme); });
    connect(m_to, &QPushButton::clicked, this, [this] { async::detach(pickEnd(), this, lcProgramme); });
    dateRow->addWidget(m_from);
    dateRow->addWidget(m_to);
    column->addWidget(dates);
    addRejectButton(QStringLiteral("Cancel"));
    m_confirm =
        addAcceptButton(PellorinButton::Kind::primary,
                        m_periodsExist ? QStringLiteral("Save allocation") : QStringLiteral("Set first Site Manager"));
    m_confirm->setObjectName(QStringLiteral("siteManagerCoverConfirm"));
    // Has to come last, as it touches the mode text, both date buttons and the confirm button.
    redraw();
}

void SiteManagerCoverPeriodDialog::setMode(SiteManagerAllocationMode mode) {
    m_mode = mode;
    redraw();
}

QString SiteManagerCoverPeriodDialog::modeText() const { return m_modeText->text(); }

// Brings the texts and buttons into line with the mode, dates and chosen manager. It runs after
// each change to one of them.
void SiteManagerCoverPeriodDialog::redraw() {
    if (!m_periodsExist) {
        m_modeText->setText(
            QStringLiteral("This person will be set as the project’s first Site Manager for the selected dates."));
    } else {
        // The checked state follows m_mode, so the mode the dialog starts with is marked before
        // anyone clicks.
        m_replace->setChecked(m_mode == SiteManagerAllocationMode::replace);
        m_additional->setChecked(m_mode == SiteManagerAllocationMode::additional);
        m_modeText->setText(m_mode == SiteManagerAllocationMode::replace
                                ? QStringLiteral("The selected Site Manager replaces the existing manager for these "
                                                 "dates. The original manager resumes afterwards.")
                                : QStringLiteral("Both Site Managers remain allocated and work alongside each other "
                                                 "for these dates."));
    }
    m_from->setText(QStringLiteral("From ") + coverDayText(m_start));
    m_to->setText(QStringLiteral("To ") + coverDayText(m_end));
    m_confirm->setEnabled(m_manager->currentIndex() >= 0);
}

QCoro::Task<> SiteManagerCoverPeriodDialog::pickStart() {
    const QPointer<SiteManagerCoverPeriodDialog> self(this);
    // A copy held by the coroutine itself, so the callable outlives the wait even if the dialog
    // and its member are destroyed meanwhile.
    const resource_plan::ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose the cover start date"), m_start, m_first, m_last);
    if (!self || !chosen) {
        co_return;
    }
    m_start = *chosen;
    // Keeps the end from falling before the start. For 10 to 14 May, moving the start to 20 May
    // moves the end there too and leaves a one-day period; a start of 12 May leaves the end alone.
    if (m_end < m_start) {
        m_end = m_start;
    }
    redraw();
}

// The mirror of pickStart(): the date just picked wins and the other one gives way.
QCoro::Task<> SiteManagerCoverPeriodDialog::pickEnd() {
    const QPointer<SiteManagerCoverPeriodDialog> self(this);
    const resource_plan::ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose the cover end date"), m_end, m_first, m_last);
    if (!self || !chosen) {
        co_return;
    }
    m_end = *chosen;
    // For 10 to 14 May, picking 5 May as the end pulls the start back to 5 May.
    if (m_start > m_end) {
        m_start = m_end;
    }
    redraw();
}

// The combo box was filled in candidate order, so its index also finds the candidate. Empty when
// no manager is chosen, which editPeriod() treats like a cancelled dialog.
std::optional<SiteManagerCoverPeriodResult> SiteManagerCoverPeriodDialog::chosenPeriod() const {
    const int index = m_manager->currentIndex();
    if (index < 0 || index >= m_candidates.size()) {
        return std::nullopt;
    }
    return SiteManagerCoverPeriodResult{SiteManagerCoverPeriod{m_candidates.at(index).name, m_start, m_end}, m_mode};
}

// ---- Openers ----

QCoro::Task<std::optional<StaffCandidate>> showStaffEditorDialog(QWidget *parent, QString projectName,
                                                                 ProjectStaffRole role, QString currentName,
                                                                 QList<StaffCandidate> candidates) {
    // Held through a QPointer, which turns null if the dialog is destroyed together with its
    // parent page while it is open.
    QPointer<StaffEditorDialog> dialog =
        new StaffEditorDialog(std::move(projectName), role, std::move(currentName), std::move(candidates), parent);
    dialog->setWindowModality(Qt::WindowModal);
    // Reads the choice from the finished dialog. A selection may exist even when the user
    // cancelled, so the result code is tested first.
    const auto read = [](StaffEditorDialog &shown) -> std::optional<StaffCandidate> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.selected();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<WorkspaceMember>> showAllocatedManagerEditorDialog(QWidget *parent, QString projectName,
                                                                             QString currentManager,
                                                                             QList<WorkspaceMember> members) {
    QPointer<AllocatedManagerEditorDialog> dialog =
        new AllocatedManagerEditorDialog(std::move(projectName), std::move(currentManager), std::move(members), parent);
    dialog->setWindowModality(Qt::WindowModal);
    // Empty for a cancelled dialog, so the page can tell "no change" from choosing the TBC entry,
    // which is returned as a member.
    const auto read = [](AllocatedManagerEditorDialog &shown) -> std::optional<WorkspaceMember> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.selected();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<QList<SiteManagerCoverPeriod>>>
showSiteManagerCoverDialog(QWidget *parent, SiteManagerCoverPlanInputs inputs) {
    // No date picker is passed, so the dialog's default applies.
    QPointer<SiteManagerCoverDialog> dialog = new SiteManagerCoverDialog(std::move(inputs), parent);
    dialog->setWindowModality(Qt::WindowModal);
    // An accepted plan without periods returns an empty list, not an empty optional: the first
    // clears the cover, the second leaves it alone.
    const auto read = [](SiteManagerCoverDialog &shown) -> std::optional<QList<SiteManagerCoverPeriod>> {
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        // Sorts a copy, so the caller gets the periods in start order and the dialog's own list is
        // untouched.
        QList<SiteManagerCoverPeriod> sorted = shown.periods();
        sortCoverByStart(sorted);
        return sorted;
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::master_programme
