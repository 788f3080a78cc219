/*
 * Puts up two dialogs that collect a change to who works on a project and hand it back to the
 * caller as a value, saving nothing themselves. One starts from a person's week and offers people
 * to take a project over; the other starts from a person and offers projects. In both, the
 * selected project id and two dates are the working state: selecting a project, changing the mode
 * or picking a date updates them and then calls redraw(), which derives the marks, texts and
 * offers. The coroutines at the end create each dialog, wait for it and read its result.
 */
#include "features/resource_plan/presentation/resource_plan_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/programme_logging.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace pellorin::resource_plan {

namespace {

QString allocationDayText(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

// Style rules that select on a property are not matched again when the property changes, so the
// label is unpolished and polished to make the new tone show.
void setNoticeTone(QLabel *label, bool warning) {
    label->setProperty("notice", warning ? QStringLiteral("error") : QStringLiteral("success"));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

// takeAt() hands the item to the caller, so it is deleted here, while its widget is left to
// deleteLater() so that any event it is handling can finish. The layout is empty on return and can
// be refilled at once. Only widgets are dealt with, so do not put nested layouts in a layout
// cleared this way.
void clearLayout(QVBoxLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
}

// Returns a copy, which a coroutine can keep across a co_await. An empty result is how both
// dialogs learn that no project is selected.
std::optional<MasterProgrammeProjectRow> rowWithId(const QList<MasterProgrammeProjectRow> &rows, const QString &id) {
    for (const MasterProgrammeProjectRow &row : rows) {
        if (row.project.id == id) {
            return row;
        }
    }
    return std::nullopt;
}

// A picked start after the end moves the end; a picked end before the start moves the start.
void keepOrdered(QDate &start, QDate &end, bool startPicked) {
    // A start of 12 June picked against an end of 9 June gives 12 June to 12 June; an end of 9
    // June picked against a start of 12 June gives 9 June to 9 June. Equal dates are already in
    // order and stay as they are.
    if (start > end) {
        if (startPicked) {
            end = start;
        } else {
            start = end;
        }
    }
}

} // namespace

// The base class is initialised first, so the title reads person.name before person is moved from.
// staffRoleOf() reads m_week because the week parameter has been emptied by then, which needs
// m_week to be declared before m_staffRole. A role without a staff role gets a plain list of
// projects with nothing to choose.
ResourceWeekDetailDialog::ResourceWeekDetailDialog(ResourcePersonLoad person, ResourceWeekLoad week,
                                                   QList<StaffCandidate> candidates,
                                                   QList<MasterProgrammeProjectRow> rows, bool canManage,
                                                   QWidget *parent, ResourcePlanPickDate pickDate)
    : DialogFrame(parent, person.name + QStringLiteral(" • Weekly projects"), 560), m_person(std::move(person)),
      m_week(std::move(week)), m_staffRole(staffRoleOf(m_week.role)), m_candidates(std::move(candidates)),
      m_rows(std::move(rows)), m_canManage(canManage), m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("resourceWeekDetailDialog"));
    // With this fallback pickStart() and pickEnd() can call m_pickDate without testing it.
    if (!m_pickDate) {
        m_pickDate = pickResourcePlanDate;
    }
    QVBoxLayout *column = content();
    column->addWidget(
        roleLabel(allocationDayText(m_week.weekStart) + QStringLiteral(" – ") + allocationDayText(m_week.weekEnd()),
                  QStringLiteral("muted")));
    const ResourceWeekStatus status = resourceWeekStatus(m_week);
    m_status = wrappedLabel(status.text);
    m_status->setObjectName(QStringLiteral("weekDetailStatus"));
    setNoticeTone(m_status, status.warning);
    column->addWidget(m_status);

    column->addWidget(roleLabel(QStringLiteral("Projects"), QStringLiteral("section")));
    m_projects = new QListWidget;
    m_projects->setObjectName(QStringLiteral("weekDetailProjects"));
    // The mark shows the choice; a highlight would put the text on the accent.
    m_projects->setSelectionMode(QAbstractItemView::NoSelection);
    for (const MasterProgrammeProjectRow &row : m_week.rows) {
        auto *item = new QListWidgetItem(row.project.projectName + QStringLiteral("\n") + allocationDayText(row.start) +
                                         QStringLiteral(" – ") + allocationDayText(row.finish));
        // Clicks and redraw() find the project by this id; the visible text is only for reading.
        item->setData(Qt::UserRole, row.project.id);
        if (!m_staffRole) {
            item->setFlags(Qt::ItemIsEnabled);
        }
        m_projects->addItem(item);
    }
    // The list's height limit follows its rows up to a cap: three projects give 56 * 3 + 8 = 176,
    // while five would give 288 and are held to 240, beyond which the list scrolls.
    m_projects->setMaximumHeight(std::min(240, 56 * int(m_week.rows.size()) + 8));
    column->addWidget(m_projects);
    // The first project is selected and its dates set before redraw() runs, because redraw() puts
    // those dates on the buttons and uses them to look for candidates.
    if (!m_week.rows.isEmpty()) {
        m_selectedProjectId = m_week.rows.first().project.id;
        resetPeriod();
    }
    addRejectButton(QStringLiteral("Close"));
    // The date buttons and the offers are never created for such a role, so redraw() must return
    // early for it, and offeredNames() and candidatesMessage() test m_offers before using it.
    if (!m_staffRole) {
        redraw();
        return;
    }
    connect(m_projects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectProject(item->data(Qt::UserRole).toString()); });

    // Only site manager cover can be split by date here. For the other staff roles there are no
    // date buttons, and m_start and m_end keep what resetPeriod() gave them.
    if (m_week.role == ResourceRole::siteManager) {
        column->addWidget(roleLabel(QStringLiteral("Cover period"), QStringLiteral("section")));
        column->addWidget(wrappedLabel(QStringLiteral("The selected Site Manager replaces the current cover only for "
                                                      "these dates. Existing cover continues before and afterwards.")));
        auto *dates = new QHBoxLayout;
        m_from = outlinedButton(QString(), QStringLiteral("event"));
        m_from->setObjectName(QStringLiteral("weekDetailFrom"));
        m_to = outlinedButton(QString(), QStringLiteral("event"));
        m_to->setObjectName(QStringLiteral("weekDetailTo"));
        TypedInputGuard::markAsField(m_from);
        TypedInputGuard::markAsField(m_to);
        // The click handler cannot wait for a picker, so the coroutine is detached and carries on
        // after the handler has returned.
        connect(m_from, &QPushButton::clicked, this, [this] { async::detach(pickStart(), this, lcProgramme); });
        connect(m_to, &QPushButton::clicked, this, [this] { async::detach(pickEnd(), this, lcProgramme); });
        dates->addWidget(m_from);
        dates->addWidget(m_to);
        dates->addStretch(1);
        column->addLayout(dates);
    }
    column->addWidget(
        roleLabel(QStringLiteral("Recommended available ") + projectStaffRoleLabel(*m_staffRole) + QStringLiteral("s"),
                  QStringLiteral("section")));
    m_recommendedNote = roleLabel(QString(), QStringLiteral("muted"));
    column->addWidget(m_recommendedNote);
    auto *offers = new QWidget;
    m_offers = new QVBoxLayout(offers);
    m_offers->setContentsMargins(insets::flush);
    m_offers->setSpacing(space::tight);
    column->addWidget(offers);
    redraw();
}

QString ResourceWeekDetailDialog::statusText() const { return m_status->text(); }

std::optional<MasterProgrammeProjectRow> ResourceWeekDetailDialog::selectedRow() const {
    return rowWithId(m_week.rows, m_selectedProjectId);
}

// An id that is not among this week's projects is ignored. The period is reset before the redraw,
// since otherwise candidates would be sought for the new project with the old project's dates.
void ResourceWeekDetailDialog::selectProject(const QString &projectId) {
    if (!m_staffRole || !rowWithId(m_week.rows, projectId)) {
        return;
    }
    m_selectedProjectId = projectId;
    resetPeriod();
    redraw();
}

// Takes the period from the selected project and the week shown, dropping any dates picked by
// hand. With nothing selected the dates stay unchanged.
void ResourceWeekDetailDialog::resetPeriod() {
    if (const auto row = selectedRow()) {
        const auto [from, to] = resourceWeekDetailPeriod(*row, m_week.weekStart);
        m_start = from;
        m_end = to;
    }
}

// The dialog can be destroyed while the picker is open, and the coroutine may still resume. The
// row and the picker are therefore copied into locals, and self is tested before any member is
// touched. A picker that returns no date leaves the period alone.
QCoro::Task<> ResourceWeekDetailDialog::pickStart() {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        co_return;
    }
    const QPointer<ResourceWeekDetailDialog> self(this);
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose replacement cover start"), m_start, row->start, row->finish);
    if (!self || !chosen) {
        co_return;
    }
    m_start = *chosen;
    keepOrdered(m_start, m_end, true);
    redraw();
}

QCoro::Task<> ResourceWeekDetailDialog::pickEnd() {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        co_return;
    }
    const QPointer<ResourceWeekDetailDialog> self(this);
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose cover end date"), m_end, row->start, row->finish);
    if (!self || !chosen) {
        co_return;
    }
    m_end = *chosen;
    // The picked end wins and the start gives way: with cover from 9 to 20 June, picking 5 June as
    // the end leaves 5 June alone.
    keepOrdered(m_start, m_end, false);
    redraw();
}

// Reads the names from the property redraw() sets, because the button text wraps the name in other
// words. A message in the same layout is a label, so the cast skips it.
QStringList ResourceWeekDetailDialog::offeredNames() const {
    QStringList names;
    if (!m_offers) {
        return names;
    }
    for (int i = 0; i < m_offers->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(m_offers->itemAt(i)->widget())) {
            names << button->property("candidateName").toString();
        }
    }
    return names;
}

// Offers are buttons and messages are labels, so the first label found is the reason nobody is
// offered. The result is empty while there are offers, or when the role has no offers at all.
QString ResourceWeekDetailDialog::candidatesMessage() const {
    if (!m_offers) {
        return {};
    }
    for (int i = 0; i < m_offers->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_offers->itemAt(i)->widget())) {
            return label->text();
        }
    }
    return {};
}

// The result is stored before accept(), so that it is there when the waiting caller reads it.
// Without a selected project, the right to manage or a candidate of that name, nothing is stored
// and the dialog stays open.
void ResourceWeekDetailDialog::choose(const QString &name) {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row || !m_canManage) {
        return;
    }
    for (const StaffCandidate &candidate : m_candidates) {
        if (candidate.name == name) {
            m_chosen = ResourceReallocation{*row, candidate, m_start, m_end};
            accept();
            return;
        }
    }
}

void ResourceWeekDetailDialog::redraw() {
    const PellorinTheme &theme = PellorinTheme::of(this);
    const QColor ink = theme.tone(QStringLiteral("accent")).ink;
    for (int i = 0; i < m_projects->count(); ++i) {
        QListWidgetItem *item = m_projects->item(i);
        const bool selected = item->data(Qt::UserRole).toString() == m_selectedProjectId;
        // The mark appears only where the choice can be changed; for a role without a staff role
        // the list stays plain.
        if (m_staffRole) {
            item->setIcon(materialIcon(selected ? u"check_circle" : u"radio_button_unchecked", ink));
        }
    }
    if (!m_staffRole) {
        return;
    }
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (m_from && m_to) {
        m_from->setText(QStringLiteral("From ") + allocationDayText(m_start));
        m_to->setText(QStringLiteral("To ") + allocationDayText(m_end));
    }
    m_recommendedNote->setText(m_week.role == ResourceRole::siteManager
                                   ? QStringLiteral("Availability is checked only across the selected cover dates.")
                                   : QStringLiteral("Availability is checked across the full date range of ") +
                                         (row ? row->project.projectName : QString()) + QStringLiteral("."));
    // The offers depend on the project and the dates, either of which may just have changed, so
    // they are built afresh on each redraw.
    clearLayout(m_offers);
    if (!m_canManage) {
        m_offers->addWidget(roleLabel(QStringLiteral("Admin or Manager access is required to reallocate projects."),
                                      QStringLiteral("muted")));
    } else if (row) {
        // The search is given the whole m_rows list the dialog received, not just m_week.rows,
        // because the period can reach beyond the week shown.
        const QList<StaffCandidate> available =
            availableResourceCandidates(m_candidates, *m_staffRole, *row, m_rows, m_start, m_end);
        for (const StaffCandidate &candidate : available) {
            PellorinButton *offer =
                outlinedButton(m_week.role == ResourceRole::siteManager
                                   ? QStringLiteral("Use ") + candidate.name + QStringLiteral(" for these dates")
                                   : QStringLiteral("Reallocate to ") + candidate.name,
                               QStringLiteral("person_add"));
            offer->setProperty("candidateName", candidate.name);
            const QString name = candidate.name;
            connect(offer, &QPushButton::clicked, this, [this, name] { choose(name); });
            m_offers->addWidget(offer);
        }
        if (available.isEmpty()) {
            m_offers->addWidget(roleLabel(
                QStringLiteral("No other team member with this specialism is free for the complete project period."),
                QStringLiteral("muted")));
        }
    }
    // The constructor also calls redraw(), before the dialog is on screen. Once it is shown, a
    // different number of offers changes the height it needs.
    if (isVisible()) {
        fitToContent();
    }
}

// The title is built from personName before the member takes it over, as the base class is
// initialised first. The site manager controls are built for every role, and redraw() hides them
// where they do not apply.
DirectResourceAllocationDialog::DirectResourceAllocationDialog(QString personName, ResourceRole role,
                                                               QList<MasterProgrammeProjectRow> rows, QWidget *parent,
                                                               ResourcePlanPickDate pickDate)
    : DialogFrame(parent, QStringLiteral("Allocate project to ") + personName, 560),
      m_personName(std::move(personName)), m_role(role), m_rows(std::move(rows)), m_pickDate(std::move(pickDate)) {
    setObjectName(QStringLiteral("directResourceAllocationDialog"));
    if (!m_pickDate) {
        m_pickDate = pickResourcePlanDate;
    }
    QVBoxLayout *column = content();
    column->addWidget(wrappedLabel(m_role == ResourceRole::siteManager
                                       ? QStringLiteral("Choose the project and exact Site Manager cover dates.")
                                       : QStringLiteral("Choose the project to allocate as ") +
                                             resourceRoleLabel(m_role) + QStringLiteral(".")));
    column->addWidget(roleLabel(QStringLiteral("Project"), QStringLiteral("caption")));
    m_projects = new QListWidget;
    m_projects->setObjectName(QStringLiteral("allocationProjects"));
    m_projects->setSelectionMode(QAbstractItemView::NoSelection);
    for (const MasterProgrammeProjectRow &row : m_rows) {
        QString text = row.project.projectName;
        // A missing job number and a blank one are treated alike, leaving the project name alone.
        // A project "Mill Lane" with job " 204 " is listed as "Mill Lane • 204".
        const QString job = row.project.jobNumber.value_or(QString()).trimmed();
        if (!job.isEmpty()) {
            text += QStringLiteral(" • ") + job;
        }
        auto *item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, row.project.id);
        m_projects->addItem(item);
    }
    m_projects->setMaximumHeight(220);
    connect(m_projects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectProject(item->data(Qt::UserRole).toString()); });
    column->addWidget(m_projects);

    m_siteManagerPart = new QWidget;
    auto *part = new QVBoxLayout(m_siteManagerPart);
    part->setContentsMargins(insets::flush);
    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const std::array<std::pair<SiteManagerAllocationMode, QString>, 2> modeTexts{{
        {SiteManagerAllocationMode::replace, QStringLiteral("Replace existing cover")},
        {SiteManagerAllocationMode::additional, QStringLiteral("Work alongside")},
    }};
    for (const auto &[mode, text] : modeTexts) {
        auto *segment = new QPushButton(literalText(text));
        setStyleRole(segment, "variant", QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setChecked(mode == m_mode);
        // The mode itself serves as the button id, so the click handler can cast the id back and
        // redraw() can find the segment for m_mode.
        m_modes->addButton(segment, int(mode));
        modes->addWidget(segment);
    }
    modes->addStretch(1);
    // idClicked follows a click, not setChecked(), so redraw() can check a segment without coming
    // back into setMode().
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(SiteManagerAllocationMode(id)); });
    part->addLayout(modes);
    m_uncoveredCaption = roleLabel(QStringLiteral("Unallocated dates"), QStringLiteral("caption"));
    part->addWidget(m_uncoveredCaption);
    m_uncovered = new QListWidget;
    m_uncovered->setObjectName(QStringLiteral("allocationUncovered"));
    m_uncovered->setSelectionMode(QAbstractItemView::NoSelection);
    m_uncovered->setMaximumHeight(120);
    // The item's row can be used as the gap's index because redraw() adds one item per gap, in the
    // order resourceUncoveredRanges() gives them.
    connect(m_uncovered, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseUncovered(m_uncovered->row(item)); });
    part->addWidget(m_uncovered);
    auto *dates = new QHBoxLayout;
    m_from = outlinedButton(QString(), QStringLiteral("event"));
    m_from->setObjectName(QStringLiteral("allocationFrom"));
    m_to = outlinedButton(QString(), QStringLiteral("event"));
    m_to->setObjectName(QStringLiteral("allocationTo"));
    TypedInputGuard::markAsField(m_from);
    TypedInputGuard::markAsField(m_to);
    connect(m_from, &QPushButton::clicked, this, [this] { async::detach(pickStart(), this, lcProgramme); });
    connect(m_to, &QPushButton::clicked, this, [this] { async::detach(pickEnd(), this, lcProgramme); });
    dates->addWidget(m_from);
    dates->addWidget(m_to);
    dates->addStretch(1);
    part->addLayout(dates);
    m_note = roleLabel(QString(), QStringLiteral("note"));
    part->addWidget(m_note);
    column->addWidget(m_siteManagerPart);

    addRejectButton(QStringLiteral("Cancel"));
    m_allocate = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Allocate project"));
    m_allocate->setObjectName(QStringLiteral("allocateProject"));
    // The dates must be set before the redraw that shows them. With no rows nothing is selected,
    // and redraw() disables the allocate button.
    if (!m_rows.isEmpty()) {
        m_selectedProjectId = m_rows.first().project.id;
        resetDates();
    }
    redraw();
}

std::optional<MasterProgrammeProjectRow> DirectResourceAllocationDialog::selectedRow() const {
    return rowWithId(m_rows, m_selectedProjectId);
}

void DirectResourceAllocationDialog::selectProject(const QString &projectId) {
    if (!rowWithId(m_rows, projectId)) {
        return;
    }
    m_selectedProjectId = projectId;
    resetDates();
    redraw();
}

// The suggested dates depend on the mode, so switching it replaces any dates picked by hand.
void DirectResourceAllocationDialog::setMode(SiteManagerAllocationMode mode) {
    m_mode = mode;
    resetDates();
    redraw();
}

void DirectResourceAllocationDialog::resetDates() {
    m_uncoveredIndex = 0;
    if (const auto row = selectedRow()) {
        const auto [from, to] = directAllocationDates(*row, m_mode);
        m_start = from;
        m_end = to;
    }
}

// The gaps are worked out again from the selected row instead of being stored, so the index is
// checked against the current list. An index outside it changes nothing.
void DirectResourceAllocationDialog::chooseUncovered(int index) {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        return;
    }
    const QList<SiteManagerCoverGap> gaps = resourceUncoveredRanges(*row);
    if (index < 0 || index >= gaps.size()) {
        return;
    }
    m_uncoveredIndex = index;
    m_start = gaps.at(index).start;
    m_end = gaps.at(index).end;
    redraw();
}

// Follows the same rule as the week dialog's pickers: locals hold what the wait needs, and self is
// tested before members are used. The gap index is left alone; redraw() compares the dates to
// decide whether a gap is still marked.
QCoro::Task<> DirectResourceAllocationDialog::pickStart() {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        co_return;
    }
    const QPointer<DirectResourceAllocationDialog> self(this);
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose the cover start date"), m_start, row->start, row->finish);
    if (!self || !chosen) {
        co_return;
    }
    m_start = *chosen;
    keepOrdered(m_start, m_end, true);
    redraw();
}

QCoro::Task<> DirectResourceAllocationDialog::pickEnd() {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        co_return;
    }
    const QPointer<DirectResourceAllocationDialog> self(this);
    const ResourcePlanPickDate pick = m_pickDate;
    const std::optional<QDate> chosen =
        co_await pick(this, QStringLiteral("Choose the cover end date"), m_end, row->start, row->finish);
    if (!self || !chosen) {
        co_return;
    }
    m_end = *chosen;
    keepOrdered(m_start, m_end, false);
    redraw();
}

QStringList DirectResourceAllocationDialog::uncoveredTexts() const {
    QStringList texts;
    // isHidden() reflects the setVisible() call in redraw() even before the dialog is on screen,
    // when isVisible() would still be false. The test is needed because the list keeps its items
    // while hidden.
    if (m_uncovered->isHidden()) {
        return texts;
    }
    for (int i = 0; i < m_uncovered->count(); ++i) {
        texts << m_uncovered->item(i)->text();
    }
    return texts;
}

QString DirectResourceAllocationDialog::noteText() const { return m_note->text(); }

// Each date falls back separately: a valid start of 9 June with no valid end gives 9 June to the
// project's finish. A value comes back whenever a project is selected, whether or not the dialog
// was accepted.
std::optional<DirectResourceAllocation> DirectResourceAllocationDialog::allocation() const {
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    if (!row) {
        return std::nullopt;
    }
    return DirectResourceAllocation{*row, m_start.isValid() ? m_start : row->start,
                                    m_end.isValid() ? m_end : row->finish, m_mode};
}

void DirectResourceAllocationDialog::redraw() {
    const QColor ink = PellorinTheme::of(this).tone(QStringLiteral("accent")).ink;
    for (int i = 0; i < m_projects->count(); ++i) {
        QListWidgetItem *item = m_projects->item(i);
        const bool selected = item->data(Qt::UserRole).toString() == m_selectedProjectId;
        item->setIcon(materialIcon(selected ? u"check_circle" : u"radio_button_unchecked", ink));
    }
    const std::optional<MasterProgrammeProjectRow> row = selectedRow();
    m_allocate->setEnabled(row.has_value());
    // The modes, gaps, dates and note sit in one widget, so hiding it removes them together. The
    // return below then skips refreshing them.
    m_siteManagerPart->setVisible(m_role == ResourceRole::siteManager && row.has_value());
    if (m_role != ResourceRole::siteManager || !row) {
        return;
    }
    if (QAbstractButton *segment = m_modes->button(int(m_mode))) {
        segment->setChecked(true);
    }
    const QList<SiteManagerCoverGap> gaps = resourceUncoveredRanges(*row);
    // Gaps are offered only when replacing cover. In the other mode the list is still filled but
    // hidden, and the gaps still count towards the note.
    const bool showGaps = m_mode == SiteManagerAllocationMode::replace && !gaps.isEmpty();
    m_uncovered->clear();
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        // The index alone is not enough, as the dates may have been edited since. With a gap of 2
        // to 6 June chosen, picking 4 June as the end clears its mark; picking 6 June again brings
        // it back.
        const bool chosen = i == m_uncoveredIndex && gaps.at(i).start == m_start && gaps.at(i).end == m_end;
        auto *item = new QListWidgetItem(materialIcon(chosen ? u"check_circle" : u"radio_button_unchecked", ink),
                                         allocationDayText(gaps.at(i).start) + QStringLiteral(" – ") +
                                             allocationDayText(gaps.at(i).end));
        m_uncovered->addItem(item);
    }
    m_uncoveredCaption->setVisible(showGaps);
    m_uncovered->setVisible(showGaps);
    m_from->setText(QStringLiteral("From ") + allocationDayText(m_start));
    m_to->setText(QStringLiteral("To ") + allocationDayText(m_end));
    m_note->setText(directAllocationNote(m_mode, !gaps.isEmpty()));
    if (isVisible()) {
        fitToContent();
    }
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments, and
// are then moved into the dialog. No result check is needed when reading, since choose() is what
// stores a choice, just before accepting. Window modality blocks the parent's window while the
// dialog is open.
QCoro::Task<std::optional<ResourceReallocation>>
showResourceWeekDetail(QWidget *parent, ResourcePersonLoad person, ResourceWeekLoad week,
                       QList<StaffCandidate> candidates, QList<MasterProgrammeProjectRow> rows, bool canManage) {
    QPointer<ResourceWeekDetailDialog> dialog = new ResourceWeekDetailDialog(
        std::move(person), std::move(week), std::move(candidates), std::move(rows), canManage, parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](ResourceWeekDetailDialog &shown) { return shown.chosen(); };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<DirectResourceAllocation>>
showDirectResourceAllocation(QWidget *parent, QString personName, ResourceRole role,
                             QList<MasterProgrammeProjectRow> rows) {
    QPointer<DirectResourceAllocationDialog> dialog =
        new DirectResourceAllocationDialog(std::move(personName), role, std::move(rows), parent);
    dialog->setWindowModality(Qt::WindowModal);
    const auto read = [](DirectResourceAllocationDialog &shown) -> std::optional<DirectResourceAllocation> {
        // allocation() gives a value even after Cancel, so without this test a cancelled dialog
        // would be taken as an allocation.
        if (shown.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return shown.allocation();
    };
    co_return co_await planner::runPlannerDialog(dialog, read);
}

} // namespace pellorin::resource_plan
