/*
 * Builds the widgets of the records page: the command bar, the section tabs, the filter chips, the
 * register with its days, and the empty and error panels. ActionRegister splits its records into
 * dates and gives each date a RecordDateGroupSection, whose row model stays while its cards exist
 * just as long as the day is open. New data goes in through setInputs, which updates the days in
 * place or returns false when the register has to be built anew. User actions travel the other
 * way, from a card through its day to the callbacks the owner supplied.
 */
#include "features/project_records/presentation/record_register_views.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/records/domain/record_kinds.h"
#include "features/project_records/presentation/daily_diary_dialog.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "features/project_records/presentation/snag_row_card.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QGridLayout>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

#include <algorithm>

namespace pellorin::project_records {

namespace {

constexpr QRgb registerAccent = seriesRgb(SeriesHue::Violet);

// Sizes the text relative to the default label font: at 9 points, a delta of 8 gives 17. That font
// must be sized in points, because Qt reports -1 for one sized in pixels.
QLabel *titleLabel(const QString &text, int pointDelta) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Black);
    font.setPointSizeF(font.pointSizeF() + pointDelta);
    label->setFont(font);
    return label;
}

// Only exactly one takes the singular: 0 gives "0 records", 1 gives "1 record".
QString recordCountText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

} // namespace

// Shows a snapshot: the metrics are written into the tiles once, so new figures need a new bar.
// The panel is created without a parent, and the caller has to place or own it.
QWidget *actionCommandBar(const QString &projectName, const records::ActionMetrics &metrics) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::items);
    column->addLayout(row);
    // The tiles wrap below the title where the page is narrow.
    auto *tileRow = new QWidget;
    // The flow layout sits on a widget of its own so that the tiles can wrap without disturbing
    // the title row above.
    auto *tileFlow = new FlowLayout(tileRow, 14);
    column->addWidget(tileRow);
    auto *tile = new TintedBox(QColor(registerAccent), 0.16, 0.0, 10);
    tile->setFixedSize(48, 48);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->addWidget(registerSymbol(QStringLiteral("checklist"), seriesColour(SeriesHue::Lavender), 24), 0,
                          Qt::AlignCenter);
    row->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->addWidget(titleLabel(QStringLiteral("Project Records"), 8));
    auto *line =
        new QLabel(projectName + QStringLiteral(" mobile-captured meeting notes, RFIs, actions and evidence."));
    line->setWordWrap(true);
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    titles->addWidget(line);
    row->addLayout(titles, 1);
    // The order here is the order on screen. Each entry pairs a caption with its count and its
    // tone.
    const std::pair<const char *, std::pair<int, QRgb>> tiles[] = {
        {"Open", {metrics.open, statusToneRgb(StatusTone::Info)}},
        {"Overdue", {metrics.overdue, statusToneRgb(StatusTone::Danger)}},
        {"Due / 7d", {metrics.dueSoon, statusToneRgb(StatusTone::Warning)}},
        {"RFIs", {metrics.rfis, seriesRgb(SeriesHue::Green)}},
    };
    for (const auto &[label, value] : tiles) {
        QWidget *metric =
            actionMetricTile(QString::fromUtf8(label), QString::number(value.first), QColor(value.second));
        // The caption is part of the object name, as in "metric-Due / 7d", so rewording a caption
        // also changes the name the tile is found by.
        metric->setObjectName(QStringLiteral("metric-") + QString::fromUtf8(label));
        tileFlow->addWidget(metric);
    }
    auto *panel = new PortalPanel(content, insets::panel, true);
    panel->setObjectName(QStringLiteral("record-command-bar"));
    return panel;
}

// The choice of tab is fixed at construction: colours and checked state follow currentLabel, and a
// label that matches no section leaves every tab unchosen. Another selection therefore needs a new
// row of tabs, while the counts can be changed later through setCounts.
RecordSectionTabs::RecordSectionTabs(const QList<records::RecordSection> &sections, const QString &currentLabel,
                                     const QList<ProjectActionItem> &records,
                                     std::function<void(const records::RecordSection &)> onSelect, QWidget *parent)
    : QWidget(parent), m_sections(sections) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setSpacing(space::related);
    // Read by index in step with the sections, so there must be one count for each section, in the
    // same order.
    const QList<int> counts = records::sectionCounts(records, sections);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const records::RecordSection &section = sections[i];
        const bool selected = section.label == currentLabel;
        const QColor colour = seriesColour(section.hue);
        auto *tab = new QPushButton;
        tab->setObjectName(QStringLiteral("record-tab-") + section.label);
        tab->setCheckable(true);
        tab->setChecked(selected);
        // One section of several: only the shown one is drawn chosen.
        setStyleRole(tab, "variant", QStringLiteral("segment"));
        tab->setMinimumHeight(54);
        tab->setToolTip(section.description);
        tab->setAccessibleName(section.label);
        auto *layout = new QHBoxLayout(tab);
        layout->setContentsMargins(space::items, space::tight, space::items, space::tight);
        layout->addWidget(registerSymbol(section.icon, selected ? colour : PortalTheme::bodyText(this, true), 20));
        auto *label = new QLabel(section.label);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label, 1);
        auto *badge = new RecordPill(QString::number(counts[i]), colour, false);
        badge->setObjectName(QStringLiteral("record-tab-count"));
        badge->setMinimumWidth(34);
        layout->addWidget(badge);
        // Kept in section order, which setCounts relies on to match a count to its badge.
        m_counts.append(badge);
        // The section is captured by copy, so the handler does not depend on the list passed to
        // the constructor.
        connect(tab, &QPushButton::clicked, this, [tab, section, selected, onSelect] {
            // A checkable button flips itself when clicked. Setting it back keeps the highlight on
            // the section really shown until the owner reacts. It is done before onSelect, which
            // may replace these tabs.
            tab->setChecked(selected);
            if (onSelect) {
                onSelect(section);
            }
        });
        m_tabs.append(tab);
    }
    // The tabs enter the grid here and not in the loop. Later resizes arrange them again when the
    // column count changes.
    arrange(width());
}

// Searches by accessible name, which the constructor sets to the section's label, so the two must
// stay equal. An unknown label gives null.
QPushButton *RecordSectionTabs::tab(const QString &label) const {
    for (QPushButton *candidate : m_tabs) {
        if (candidate->accessibleName() == label) {
            return candidate;
        }
    }
    return nullptr;
}

// Rewrites the badge texts without touching the tabs or the selection. The sections remembered
// from construction decide what is counted, and the double bound stops at the shorter list.
void RecordSectionTabs::setCounts(const QList<ProjectActionItem> &records) {
    const QList<int> counts = records::sectionCounts(records, m_sections);
    for (qsizetype i = 0; i < m_counts.size() && i < counts.size(); ++i) {
        m_counts[i]->setText(QString::number(counts[i]));
    }
}

void RecordSectionTabs::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// Places the tabs row by row. With 4 columns, the tab at index 5 goes to row 5 / 4 = 1 and column
// 5 % 4 = 1. The column count divides, so it must be at least 1.
void RecordSectionTabs::arrange(int width) {
    const int columns = records::recordSectionTabColumns(width);
    // Most resizes leave the column count as it is, and then the grid is not touched.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // Takes the tabs out of their old cells first; removeWidget neither deletes nor hides them.
    for (QPushButton *tab : m_tabs) {
        m_grid->removeWidget(tab);
    }
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        m_grid->addWidget(m_tabs[i], int(i / columns), int(i % columns));
    }
    // Going from 8 columns to 4 must set columns 4 to 7 back to 0, or the empty ones would keep
    // their share of the width. The bound of 8 has to cover the largest count
    // recordSectionTabColumns can return.
    for (int column = 0; column < 8; ++column) {
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }
}

// Offers one chip for each workflow filter beside a badge naming the section. The bar keeps no
// filter state of its own: a click just reports the value through onFilter.
QWidget *registerFilterBar(const records::RecordSection &section, const QString &workflowFilter,
                           std::function<void(const QString &)> onFilter) {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("register-filter-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(space::related, space::related, space::related, space::related);
    auto *chipsHost = new QWidget;
    auto *chips = new FlowLayout(chipsHost, 8);
    for (const QString &value : records::workflowFilters()) {
        // The chosen chip differs in button kind, which is settled on creation. That is why a
        // changed filter needs a new bar, and why ActionRegister::setInputs refuses one.
        PellorinButton *chip = value == workflowFilter ? primaryButton(value) : outlinedButton(value);
        chip->setObjectName(QStringLiteral("workflow-filter-") + value);
        chip->setCheckable(true);
        chip->setChecked(value == workflowFilter);
        // With the bar as context the connection ends when the bar is destroyed. The value and the
        // callback are copied, since both are references to things outside the bar.
        QObject::connect(chip, &QPushButton::clicked, bar, [value, onFilter] {
            if (onFilter) {
                onFilter(value);
            }
        });
        chips->addWidget(chip);
    }
    row->addWidget(chipsHost, 1);
    auto *badge = new TintedBox(seriesColour(section.hue), 0.12, 0.32, 8);
    // The fixed width leaves the rest of the row to the chips, which alone have a stretch.
    badge->setFixedWidth(220);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->addWidget(registerSymbol(section.icon, seriesColour(section.hue), 18));
    badgeRow->addWidget(new QLabel(section.label), 1);
    row->addWidget(badge);
    return bar;
}

// Builds the header of one day and fills the row model; the cards are added by setExpanded. The
// date heading and the accent are set here once and stay for the life of the widget.
RecordDateGroupSection::RecordDateGroupSection(records::ProjectRecordDateGroup group, QColor accent, QString dateFormat,
                                               RecordRowCommands commands, RecordDayExport exportDay, QWidget *parent)
    : QWidget(parent), m_group(std::move(group)), m_dateFormat(std::move(dateFormat)), m_commands(std::move(commands)),
      m_exportDay(std::move(exportDay)) {
    m_model = new RecordRowsModel(this);
    m_model->setRecords(m_group.records);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_header = new QPushButton;
    m_header->setObjectName(QStringLiteral("record-day-") + m_group.date.toString(QStringLiteral("yyyy-MM-dd")));
    setStyleRole(m_header, "variant", QStringLiteral("plain"));
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    // A push button sizes itself from its own (empty) text; the row it holds sets its least size, so
    // the date, count and PDF button are never squeezed or cut.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    // In a horizontal row a strut sets the least height, here 44, however small the contents are.
    row->addStrut(44);
    row->setContentsMargins(space::items, space::tight, space::items, space::tight);
    auto *bar = new TintedBox(accent, 1.0, 1.0, 2.5);
    bar->setFixedSize(5, 18);
    row->addWidget(bar);
    row->addWidget(titleLabel(records::recordDateHeading(m_group.date), 1), 1);
    m_count = new RecordPill(countText(), accent);
    row->addWidget(m_count);
    // The button exists only if an export callback was given at construction; setGroup can replace
    // the callback but does not add or remove the button.
    if (m_exportDay) {
        PellorinButton *pdf = outlinedButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"));
        pdf->setObjectName(QStringLiteral("record-day-pdf"));
        pdf->setToolTip(QStringLiteral("Export this week only"));
        // The day's records as they are when pressed.
        connect(pdf, &QPushButton::clicked, this, [this] {
            if (m_exportDay) {
                m_exportDay(m_group.date, m_group.records);
            }
        });
        row->addWidget(pdf);
    }
    // The register is always drawn on a light panel (it is placed in one only after this is built).
    m_arrow = registerSymbol(QStringLiteral("expand_more"), PortalTheme::bodyText(this, true), 22);
    row->addWidget(m_arrow);
    // The owner is told after the state has changed, so it receives the new value. The call sits
    // here and not in setExpanded, so expanding a day from code raises no notification.
    connect(m_header, &QPushButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        if (onExpandedChanged) {
            onExpandedChanged(m_group.date, m_expanded);
        }
    });
    column->addWidget(m_header);
}

QString RecordDateGroupSection::countText() const { return recordCountText(m_group.records.size()); }

// Swaps the data under the existing widgets, so an open day stays open. The heading is not
// rewritten, so the new group must have the same date as the old one, which setInputs ensures by
// matching on it.
void RecordDateGroupSection::setGroup(records::ProjectRecordDateGroup group, RecordRowCommands commands,
                                      RecordDayExport exportDay) {
    m_group = std::move(group);
    m_commands = std::move(commands);
    if (m_exportDay && exportDay) { // the day's PDF button stays as it was made
        m_exportDay = std::move(exportDay);
    }
    m_count->setText(countText());
    // The view of an open day is built on this same model, so the rows need no separate update.
    m_model->setRecords(m_group.records);
}

// Makes the card for one row when the view asks for it. The guard turns a command into a no-op if
// the day is gone by then.
QWidget *RecordDateGroupSection::makeCard(const ProjectActionItem &record) {
    // The cards reach the commands through the day, so they use the newest the register has given.
    const QPointer<RecordDateGroupSection> self(this);
    RecordRowCommands forward;
    // This wrapper is set even when the register gave no edit command, so to the card it looks
    // available; the inner test then makes the call do nothing. The two below work the same way.
    forward.edit = [self](const ProjectActionItem &chosen) {
        if (self && self->m_commands.edit) {
            self->m_commands.edit(chosen);
        }
    };
    forward.remove = [self](const ProjectActionItem &chosen) {
        if (self && self->m_commands.remove) {
            self->m_commands.remove(chosen);
        }
    };
    forward.changeStatus = [self](const ProjectActionItem &chosen, const QString &status) {
        if (self && self->m_commands.changeStatus) {
            self->m_commands.changeStatus(chosen, status);
        }
    };
    // A diary entry gets a card with edit and remove but no status change.
    if (records::isDailyDiaryItem(record)) {
        return new DailyDiaryDesktopCard(record, forward.edit, forward.remove);
    }
    return registerRowCard(record, m_dateFormat, forward);
}

// Opens or closes the day by creating or deleting the view of its cards, so closed days cost no
// card widgets.
void RecordDateGroupSection::setExpanded(bool expanded) {
    // Without this, a second request to open would build another view and lose track of the first.
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_arrow->setPixmap(
        materialPixmap(m_expanded ? u"expand_less" : u"expand_more", PortalTheme::bodyText(this, true), 22));
    if (!m_expanded) {
        // Deleting the view also takes it out of the layout. The model is kept, so opening again
        // shows the current records.
        delete m_cards;
        m_cards = nullptr;
        return;
    }
    // The view becomes a child of this day through the layout, so the captured this outlives it.
    m_cards = new RecordRowsView(
        m_model, [this](const ProjectActionItem &record) { return makeCard(record); }, space::related);
    // The cast relies on the constructor having installed a QVBoxLayout on this widget.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_cards);
}

// Lays out title, counts, optional filters, divider and then the days, or a hint when there are no
// records. The label, the filter and the emptiness are remembered because they decide this
// structure; setInputs compares new inputs with them.
ActionRegister::ActionRegister(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_sectionLabel(inputs.section.label), m_workflowFilter(inputs.workflowFilter),
      m_empty(inputs.records.isEmpty()) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    m_column = column;
    column->setSpacing(space::items);
    const records::RecordSection &section = inputs.section;
    // The "All" section gets a title and description of its own in place of the ones it carries.
    const bool all = section.label == QLatin1String("All");
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(titleLabel(all ? QStringLiteral("Record register") : section.label, 6));
    auto *description = new QLabel(
        all ? QStringLiteral("Daily Site Diary entries, meeting notes, RFIs, actions and evidence in one searchable "
                             "record set.")
            : section.description);
    description->setWordWrap(true);
    titles->addWidget(description);
    header->addLayout(titles, 1);
    const QColor colour = seriesColour(section.hue);
    // Sections with workflow filters show a total and an overdue pill, the others a total alone.
    // The pills start empty and showCounts fills them, so the total must be the first in the list.
    if (section.usesWorkflowFilters()) {
        m_counts << new RecordPill(QString(), statusToneColour(StatusTone::Info))
                 << new RecordPill(QString(), statusToneColour(StatusTone::Danger));
    } else {
        m_counts << new RecordPill(QString(), colour);
    }
    showCounts(inputs.records);
    for (QWidget *count : m_counts) {
        header->addWidget(count, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    if (section.usesWorkflowFilters()) {
        column->addWidget(registerFilterBar(section, inputs.workflowFilter, inputs.setWorkflowFilter));
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The layout index of the first day: 3 with the filter bar (header, bar, divider), otherwise
    // 2. setInputs counts places from here, so anything new above the days has to be added before
    // this line.
    m_firstDay = column->count();
    if (inputs.records.isEmpty()) {
        column->addWidget(emptyActions(section));
    } else {
        // The groups are taken by non-const reference so that each can be moved into its day.
        // Their order is the order on screen.
        for (records::ProjectRecordDateGroup &group : records::recordDateGroups(inputs.records)) {
            RecordDateGroupSection *day = makeDay(std::move(group), inputs);
            m_groups.append(day);
            column->addWidget(day);
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel, true));
}

// Gives the pill texts as shown, the total first and then the overdue count where there is one.
QStringList ActionRegister::headerCounts() const {
    QStringList texts;
    for (const RecordPill *count : m_counts) {
        texts << count->text();
    }
    return texts;
}

// Needs at least one pill, which the constructor creates before calling it. For 12 records with 3
// overdue the texts are "12 total" and "3 overdue"; the second is worked out only if its pill
// exists.
void ActionRegister::showCounts(const QList<ProjectActionItem> &records) {
    m_counts.first()->setText(QString::number(records.size()) + QStringLiteral(" total"));
    if (m_counts.size() > 1) {
        const auto overdue = std::count_if(records.cbegin(), records.cend(),
                                           [](const ProjectActionItem &record) { return record.isOverdue(); });
        m_counts.at(1)->setText(QString::number(overdue) + QStringLiteral(" overdue"));
    }
}

// Used for the first build and for dates that turn up later, so both open a day by the same rule:
// its date is in expandedDays. The owner can keep that set current through onExpandedChanged.
RecordDateGroupSection *ActionRegister::makeDay(records::ProjectRecordDateGroup group, const Inputs &inputs) {
    // Must be read before the group is moved into the day on the next line.
    const bool open = inputs.expandedDays.contains(group.date);
    auto *day = new RecordDateGroupSection(std::move(group), seriesColour(inputs.section.hue), inputs.dateFormat,
                                           inputs.commands, inputs.exportDay);
    day->setExpanded(open);
    day->onExpandedChanged = inputs.onExpandedChanged;
    return day;
}

// Updates the register without rebuilding it, so days that remain keep their widgets and their
// open state. On false nothing has been changed, and the caller has to build a new register from
// the inputs.
bool ActionRegister::setInputs(Inputs inputs) {
    if (inputs.section.label != m_sectionLabel || inputs.workflowFilter != m_workflowFilter ||
        inputs.records.isEmpty() != m_empty) {
        return false;
    }
    showCounts(inputs.records);
    QList<RecordDateGroupSection *> next;
    for (records::ProjectRecordDateGroup &group : records::recordDateGroups(inputs.records)) {
        // Days are matched by date, so a date may appear in one group only; two groups with the
        // same date would claim the same widget.
        const auto kept = std::find_if(m_groups.cbegin(), m_groups.cend(), [&group](const RecordDateGroupSection *day) {
            return day->date() == group.date;
        });
        if (kept != m_groups.cend()) {
            (*kept)->setGroup(std::move(group), inputs.commands, inputs.exportDay);
            next.append(*kept);
        } else {
            next.append(makeDay(std::move(group), inputs));
        }
    }
    // Days without records are dropped before any places are compared, as their widgets would
    // shift the indexes of those after them.
    for (RecordDateGroupSection *day : std::as_const(m_groups)) {
        if (!next.contains(day)) {
            m_column->removeWidget(day);
            delete day;
        }
    }
    // Days move only when their place changes.
    for (int i = 0; i < next.size(); ++i) {
        // A new day is not in the layout yet, so indexOf gives -1 and it is inserted. With
        // m_firstDay at 3 and a new day ahead of a kept one, the new one goes in at 3, which
        // pushes the kept one to 4, just where it is expected, so it is not moved.
        if (m_column->indexOf(next.at(i)) != m_firstDay + i) {
            m_column->removeWidget(next.at(i));
            m_column->insertWidget(m_firstDay + i, next.at(i));
        }
    }
    // Stored in the new order, for the next call to match against.
    m_groups = next;
    return true;
}

// Picks the hint by the section's exact label and returns a widget without a parent for the caller
// to place.
QWidget *emptyActions(const records::RecordSection &section) {
    struct Empty {
        const char *title;
        const char *text;
        const char *icon;
    };
    // This wording serves "All" and any section not named below, so a new section works without a
    // branch of its own.
    Empty empty{"No project records captured yet",
                "Use the capture form above or select a section to add the first record.", "checklist"};
    if (section.label == QLatin1String("Daily Site Diary")) {
        empty = {"No Daily Site Diary entries yet",
                 "Use the diary capture form above to record today\u2019s work, labour, deliveries, weather, issues "
                 "and evidence.",
                 "menu_book"};
    } else if (section.label == QLatin1String("Meeting Notes")) {
        empty = {"No meeting notes captured yet", "Use the capture form above to add the first meeting note.", "notes"};
    } else if (section.label == QLatin1String("RFIs")) {
        empty = {"No RFIs captured yet", "Use the capture form above to raise the first RFI.", "help"};
    } else if (section.label == QLatin1String("Actions")) {
        empty = {"No actions captured yet", "Use the capture form above to add the first action.", "task_alt"};
    } else if (section.label == QLatin1String("H&S")) {
        empty = {"No H&S records captured yet", "Use the capture form above to add the first health and safety record.",
                 "health_and_safety"};
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("empty-actions"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(space::none, space::sections, space::none, space::sections);
    // The strings are decoded as UTF-8 because one of them holds a typographic apostrophe.
    column->addWidget(registerSymbol(QString::fromUtf8(empty.icon), PortalTheme::mutedText(box), 40), 0,
                      Qt::AlignCenter);
    auto *title = titleLabel(QString::fromUtf8(empty.title), 4);
    title->setObjectName(QStringLiteral("empty-actions-title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new QLabel(QString::fromUtf8(empty.text));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

// Shows a failure with a Retry button in a panel the caller has to place. The panel does not
// change by itself after a click; replacing it is up to the callback.
QWidget *actionsError(const QString &title, const QString &message, std::function<void()> retry) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(titleLabel(title, 4));
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("actions-error-message"));
    text->setWordWrap(true);
    column->addWidget(text);
    PellorinButton *again = primaryButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    again->setObjectName(QStringLiteral("actions-retry"));
    // The callback is copied into the handler, and an empty one makes the button do nothing. The
    // connection ends with the content widget.
    QObject::connect(again, &QPushButton::clicked, content, [retry] {
        if (retry) {
            retry();
        }
    });
    column->addWidget(again, 0, Qt::AlignLeft);
    return new PortalPanel(content, insets::panel);
}

} // namespace pellorin::project_records
