#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/data/cvr_logging.h"
#include "model/commercial/domain/cvr_sync.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_line_row.h"
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

QColor cvrSectionAccent(CvrSection section) {
    switch (section) {
    case CvrSection::provisionalSums: return QColor(namedColour::sky);
    case CvrSection::preliminaries: return QColor(namedColour::violet);
    case CvrSection::subcontractors: return QColor(namedColour::teal);
    case CvrSection::materials: return QColor(namedColour::amber);
    case CvrSection::plant: return QColor(namedColour::rose);
    case CvrSection::labour: return QColor(namedColour::blue);
    case CvrSection::contingency: return QColor(namedColour::green);
    }
    return QColor(namedColour::violet);
}

QWidget *cvrColourBar(const QColor &colour, int width) {
    auto *bar = new QWidget;
    bar->setFixedWidth(width);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
    return bar;
}

QLabel *cvrSizedLabel(const QString &text, int pixelSize, QFont::Weight weight) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// A compact value of the summary's totals: a small muted label over the amount.
QWidget *cvrCompactValue(const QString &label, QLabel *&value) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    QLabel *caption = cvrSizedLabel(label, 11, QFont::Bold);
    setStyleRole(caption, "textRole", QStringLiteral("muted"));
    column->addWidget(caption);
    value = cvrSizedLabel(QString(), 15, QFont::Black);
    column->addWidget(value);
    return box;
}

void cvrSetInk(QLabel *label, const QColor &ink) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
}

} // namespace

CvrSectionPanel::CvrSectionPanel(CvrPageState *state, CvrGridOpeners openers, int rowHeight, QWidget *parent)
    : QWidget(parent), m_state(state), m_openers(std::move(openers)), m_rowHeight(rowHeight) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::groups);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(space::items);
    m_accent = cvrColourBar(QColor(namedColour::violet), 5);
    heading->addWidget(m_accent);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    m_name = cvrSizedLabel(QString(), 20, QFont::ExtraBold);
    m_name->setObjectName(QStringLiteral("cvrSectionName"));
    titles->addWidget(m_name);
    m_detail = cvrSizedLabel(QString(), 12, QFont::Normal);
    m_detail->setWordWrap(true);
    m_detail->setObjectName(QStringLiteral("cvrSectionDetail"));
    setStyleRole(m_detail, "textRole", QStringLiteral("muted"));
    titles->addWidget(m_detail);
    heading->addLayout(titles, 1);

    m_menu = new QMenu(this);
    m_moveUp = m_menu->addAction(materialIcon(u"keyboard_arrow_up", palette().color(QPalette::Text), 18),
                                 QStringLiteral("Move summary up"));
    m_moveDown = m_menu->addAction(materialIcon(u"keyboard_arrow_down", palette().color(QPalette::Text), 18),
                                   QStringLiteral("Move summary down"));
    m_menu->addSeparator();
    QAction *transfers = m_menu->addAction(QStringLiteral("Transfers"));
    transfers->setToolTip(QStringLiteral("Move value across any CVR summary"));
    transfers->setStatusTip(QStringLiteral("Move value across any CVR summary"));
    m_menu->addSeparator();
    QAction *rename = m_menu->addAction(QStringLiteral("Rename summary"));
    QAction *remove =
        m_menu->addAction(materialIcon(u"delete", QColor(PellorinTheme::danger), 18), QStringLiteral("Remove summary"));
    connect(m_moveUp, &QAction::triggered, this, [this] {
        if (m_model.moveUp) {
            m_model.moveUp();
        }
    });
    connect(m_moveDown, &QAction::triggered, this, [this] {
        if (m_model.moveDown) {
            m_model.moveDown();
        }
    });
    connect(transfers, &QAction::triggered, this, [this] {
        if (m_model.transfers) {
            m_model.transfers();
        }
    });
    connect(rename, &QAction::triggered, this, [this] {
        if (m_model.rename) {
            m_model.rename();
        }
    });
    connect(remove, &QAction::triggered, this, [this] {
        if (m_model.remove) {
            m_model.remove();
        }
    });
    m_options = symbolButton(QStringLiteral("tune"), QStringLiteral("Summary options"));
    m_options->setObjectName(QStringLiteral("cvrSummaryOptions"));
    m_options->setMenu(m_menu);
    m_options->setPopupMode(QToolButton::InstantPopup);
    heading->addWidget(m_options, 0, Qt::AlignTop);
    m_addLine = primaryButton(QStringLiteral("Add line"), QStringLiteral("add"));
    m_addLine->setObjectName(QStringLiteral("cvrAddLine"));
    connect(m_addLine, &QPushButton::clicked, this, [this] {
        if (m_model.addLine) {
            m_model.addLine();
        }
    });
    heading->addWidget(m_addLine, 0, Qt::AlignTop);
    column->addLayout(heading);

    auto *actions = new QWidget;
    auto *flow = new FlowLayout(actions, space::items);
    flow->setContentsMargins(insets::flush);
    auto *position = new QWidget;
    position->setObjectName(QStringLiteral("cvrSectionPosition"));
    auto *positionRow = new QHBoxLayout(position);
    positionRow->setContentsMargins(insets::card);
    positionRow->setSpacing(space::groups);
    positionRow->addWidget(cvrCompactValue(QStringLiteral("Budget"), m_budget));
    positionRow->addWidget(cvrCompactValue(QStringLiteral("Forecast"), m_forecast));
    positionRow->addWidget(cvrCompactValue(QStringLiteral("Variance"), m_variance));
    m_budget->setObjectName(QStringLiteral("cvrSectionBudget"));
    m_forecast->setObjectName(QStringLiteral("cvrSectionForecast"));
    m_variance->setObjectName(QStringLiteral("cvrSectionVariance"));
    flow->addWidget(position);
    m_checkTrades = outlinedButton(QStringLiteral("Check programme trades"), QStringLiteral("sync"));
    m_checkTrades->setObjectName(QStringLiteral("cvrCheckProgrammeTrades"));
    connect(m_checkTrades, &QPushButton::clicked, this, [this] {
        if (m_model.checkProgrammeTrades) {
            m_model.checkProgrammeTrades();
        }
    });
    flow->addWidget(m_checkTrades);
    m_copyPrelims = outlinedButton(QStringLiteral("Copy previous Prelims"), QStringLiteral("content_copy"));
    m_copyPrelims->setObjectName(QStringLiteral("cvrCopyPreviousPrelims"));
    connect(m_copyPrelims, &QPushButton::clicked, this, [this] {
        if (m_model.copyPreviousPrelims) {
            m_model.copyPreviousPrelims();
        }
    });
    flow->addWidget(m_copyPrelims);
    column->addWidget(actions);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);

    m_empty = cvrSizedLabel(QString(), 13, QFont::Normal);
    m_empty->setObjectName(QStringLiteral("cvrSectionEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(insets::page);
    setStyleRole(m_empty, "textRole", QStringLiteral("muted"));
    column->addWidget(m_empty);
    buildTable();
    column->addWidget(m_table);
}

void CvrSectionPanel::buildTable() {
    m_table = new QWidget;
    auto *row = new QHBoxLayout(m_table);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::none);

    m_frozen = new QWidget;
    m_frozen->setFixedWidth(cvrFrozenColumnWidth);
    auto *frozen = new QVBoxLayout(m_frozen);
    frozen->setContentsMargins(insets::flush);
    frozen->setSpacing(space::none);
    auto *frozenHead = new QWidget;
    frozenHead->setFixedHeight(cvrTableHeaderHeight);
    auto *frozenHeadRow = new QHBoxLayout(frozenHead);
    frozenHeadRow->setContentsMargins(insets::card);
    auto *pin = new QLabel;
    pin->setObjectName(QStringLiteral("cvrDescriptionMark"));
    // The header's ink, as its help marks (the palette's text colour is the fields' black).
    pin->setPixmap(materialPixmap(u"view_column", palette().color(QPalette::WindowText), 16));
    frozenHeadRow->addWidget(pin, 0, Qt::AlignBottom);
    QLabel *description = cvrSizedLabel(QStringLiteral("DESCRIPTION"), 12, QFont::ExtraBold);
    QFont spaced = description->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    description->setFont(spaced);
    frozenHeadRow->addWidget(description, 1, Qt::AlignBottom);
    frozen->addWidget(frozenHead);
    m_frozenRows = new QVBoxLayout;
    m_frozenRows->setSpacing(space::none);
    frozen->addLayout(m_frozenRows);
    frozen->addStretch(1);
    row->addWidget(m_frozen);

    m_figures = new QScrollArea;
    m_figures->setWidgetResizable(false);
    m_figures->setFrameShape(QFrame::NoFrame);
    m_figures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_figures->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleRole(m_figures, "surface", QStringLiteral("clear"));
    m_figures->viewport()->installEventFilter(this);
    m_figuresBlock = new QWidget;
    auto *block = new QVBoxLayout(m_figuresBlock);
    block->setContentsMargins(insets::flush);
    block->setSpacing(space::none);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("cvrTableHeader"));
    header->setFixedHeight(cvrTableHeaderHeight);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(space::related, space::related, space::related, space::none);
    headerColumn->setSpacing(space::items);
    auto *groups = new QHBoxLayout;
    groups->setSpacing(space::none);
    const QList<CvrTableColumn> &columns = cvrTableColumns();
    QString lastGroup;
    for (const CvrTableColumn &column : columns) {
        if (column.group == lastGroup) {
            continue;
        }
        lastGroup = column.group;
        QLabel *group = cvrSizedLabel(column.group.toUpper(), 11, QFont::Black);
        group->setProperty("cvrGroup", column.group);
        group->setFixedHeight(30);
        group->setContentsMargins(space::related, space::none, space::tight, space::none);
        groups->addWidget(group);
        m_groupCells.append(group);
    }
    groups->addStretch(1);
    headerColumn->addLayout(groups);
    auto *labels = new QHBoxLayout;
    labels->setSpacing(space::none);
    for (const CvrTableColumn &column : columns) {
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("cvrHeader-") + column.header);
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(space::none, space::none, space::related, space::none);
        cellRow->setSpacing(space::tight);
        QLabel *label = cvrSizedLabel(column.header, 12, QFont::ExtraBold);
        label->setWordWrap(true);
        cellRow->addWidget(label);
        if (const std::optional<QString> help = cvrColumnHelp(column.header)) {
            auto *info = new QLabel;
            info->setObjectName(QStringLiteral("cvrHeaderHelp"));
            // In the header's own ink (the palette's text colour is the fields' black, lost on the band).
            info->setPixmap(materialPixmap(u"info", label->palette().color(QPalette::WindowText), 14));
            cellRow->addWidget(info);
            cell->setToolTip(Qt::convertFromPlainText(column.header + QLatin1Char('\n') + *help));
        }
        cellRow->addStretch(1);
        labels->addWidget(cell);
        m_headerCells.append(cell);
    }
    m_headerCells.last()->setFixedWidth(cvrNotesColumnWidth);
    labels->addStretch(1);
    headerColumn->addLayout(labels);
    headerColumn->addStretch(1);
    block->addWidget(header);
    m_figureRows = new QVBoxLayout;
    m_figureRows->setSpacing(space::none);
    block->addLayout(m_figureRows);
    block->addStretch(1);
    m_figures->setWidget(m_figuresBlock);
    row->addWidget(m_figures, 1);
}

QHash<QString, const CvrCostLine *> cvrLinesById(const CvrRecord &record) {
    QHash<QString, const CvrCostLine *> byId;
    byId.reserve(record.lines.size());
    for (const CvrCostLine &line : record.lines) {
        byId.insert(line.id, &line);
    }
    return byId;
}

CvrLineRow *CvrSectionPanel::rowOf(const QString &lineId) {
    const auto it = m_lines.find(lineId);
    if (it == m_lines.end()) {
        return nullptr;
    }
    if (!it->row && m_state && m_state->record() && m_state->figures()) {
        if (const CvrCostLine *line = m_state->record()->lineById(lineId)) {
            buildLine(*it, *line);
        }
    }
    return it->row;
}

int CvrSectionPanel::builtRowCount() const {
    return int(std::count_if(m_lines.cbegin(), m_lines.cend(), [](const LineSlot &slot) { return slot.row; }));
}

QWidget *CvrSectionPanel::makePlaceholder() const {
    auto *place = new QWidget;
    place->setObjectName(QStringLiteral("cvrRowPlaceholder"));
    place->setFixedHeight(m_rowHeight);
    return place;
}

CvrSectionPanel::LineWidgets CvrSectionPanel::makeLine(const CvrCostLine &line) {
    LineWidgets widgets;
    const QString id = line.id;
    QPointer<CvrPageState> state = m_state;
    widgets.frozen = new QWidget;
    widgets.frozen->setObjectName(QStringLiteral("cvr-frozen-line-") + id);
    widgets.frozen->setFixedHeight(m_rowHeight);
    auto *row = new QHBoxLayout(widgets.frozen);
    row->setContentsMargins(space::related, space::related, space::none, space::related);
    row->setSpacing(space::none);
    widgets.description = new CvrFollowingField(QString());
    widgets.description->setObjectName(QStringLiteral("description-") + id);
    widgets.description->setFixedWidth(cvrDescriptionCellWidth);
    widgets.description->setReadOnly(line.section == CvrSection::provisionalSums);
    if (line.sourceManaged) {
        widgets.description->addAction(materialIcon(u"link", palette().color(QPalette::Text), 17),
                                       QLineEdit::TrailingPosition);
    }
    connect(widgets.description, &QLineEdit::textEdited, this,
            [state, id, field = widgets.description](const QString &text) {
                field->typed(text);
                if (state) {
                    state->renameLine(id, text);
                }
            });
    row->addWidget(widgets.description, 0, Qt::AlignVCenter);
    widgets.remove = symbolButton(QStringLiteral("delete"),
                                  line.sourceManaged ? QStringLiteral("Remove this linked line from this CVR")
                                                     : QStringLiteral("Delete this cost line"));
    widgets.remove->setObjectName(QStringLiteral("cvrRemoveLine"));
    widgets.remove->setFixedWidth(cvrRemoveButtonWidth);
    connect(widgets.remove, &QToolButton::clicked, this, [state, id] {
        if (state) {
            async::detach(state->removeLine(id), state.data(), lcCvr);
        }
    });
    row->addWidget(widgets.remove, 0, Qt::AlignVCenter);
    row->addStretch(1);

    CvrLineRowActions actions;
    actions.line = [state, id]() -> CvrCostLine * {
        return state && state->record() ? state->record()->lineById(id) : nullptr;
    };
    actions.changed = [state] {
        if (state) {
            state->changed();
        }
    };
    const CvrGridOpeners openers = m_openers;
    actions.openCostHistory = [openers, id] {
        if (openers.costHistory) {
            openers.costHistory(id);
        }
    };
    actions.openBudgetAdjustments = [openers, id] {
        if (openers.budgetAdjustments) {
            openers.budgetAdjustments(id);
        }
    };
    actions.openClientVariations = [openers, id] {
        if (openers.clientVariations) {
            openers.clientVariations(id);
        }
    };
    widgets.row = new CvrLineRow(line, m_rowHeight, std::move(actions));
    return widgets;
}

void CvrSectionPanel::placeLines(const QStringList &order) {
    if (order == m_order) {
        return;
    }
    for (const QString &id : m_order) {
        if (const auto it = m_lines.constFind(id); it != m_lines.constEnd()) {
            m_frozenRows->removeWidget(it->frozen);
            m_figureRows->removeWidget(it->figures);
        }
    }
    for (const QString &id : order) {
        const LineSlot &slot = m_lines[id];
        m_frozenRows->addWidget(slot.frozen);
        m_figureRows->addWidget(slot.figures);
    }
    m_order = order;
}

void CvrSectionPanel::buildLine(LineSlot &slot, const CvrCostLine &line) {
    const LineWidgets widgets = makeLine(line);
    const auto replace = [this](QVBoxLayout *rows, QWidget *&place, QWidget *with) {
        rows->insertWidget(rows->indexOf(place), with);
        rows->removeWidget(place);
        // Out of sight at once; deleted later, as a row being replaced may be running its own click.
        place->hide();
        place->deleteLater();
        place = with;
        if (isVisible()) {
            with->show();
        }
    };
    replace(m_frozenRows, slot.frozen, widgets.frozen);
    replace(m_figureRows, slot.figures, widgets.row);
    slot.description = widgets.description;
    slot.row = widgets.row;
    slot.shownDescription.reset();
    refreshLine(slot, line);
}

void CvrSectionPanel::refreshLine(LineSlot &slot, const CvrCostLine &line) {
    const QString placeholder = cvrLinePlaceholder(m_model.section);
    const QString shown = line.description == placeholder ? QString() : line.description;
    if (slot.shownDescription != shown || slot.shownPlaceholder != placeholder) {
        slot.description->setPlaceholderText(placeholder);
        slot.description->follow(shown, shown);
        slot.description->setToolTip(shown.isEmpty() ? QString() : Qt::convertFromPlainText(shown));
        slot.shownPlaceholder = placeholder;
        // A focused field keeps its typed text: the next refresh looks again.
        slot.shownDescription = slot.description->hasFocus() ? std::nullopt : std::optional<QString>(shown);
    }
    CvrLineRowInputs inputs;
    inputs.line = &line;
    inputs.columnWidth = m_columnWidth;
    inputs.context = cvrLineContextOf(line, *m_state->figures());
    slot.row->refresh(inputs);
}

void CvrSectionPanel::refresh(const CvrSectionPanelModel &model, double minimumColumn) {
    const CvrRecord *record = m_state ? m_state->record() : nullptr;
    if (!record) {
        return;
    }
    refresh(model, minimumColumn, cvrLinesById(*record));
}

void CvrSectionPanel::refresh(const CvrSectionPanelModel &model, double minimumColumn,
                              const QHash<QString, const CvrCostLine *> &byId) {
    m_model = model;
    CvrPageState *state = m_state;
    const CvrRecord *record = state ? state->record() : nullptr;
    if (!record || !state->figures()) {
        return;
    }
    const CvrSectionDefinition &section = model.section;
    setObjectName(QStringLiteral("cvrSection-") + section.id);
    m_figures->setObjectName(QStringLiteral("cvr-scrollable-figures-") + section.id);
    m_frozen->setObjectName(QStringLiteral("cvr-frozen-description-") + section.id);
    m_name->setText(section.name);
    m_detail->setText(cvrSectionDetail(section));
    QPalette accent = m_accent->palette();
    accent.setColor(QPalette::Window, cvrSectionAccent(section.baseSection));
    m_accent->setPalette(accent);
    m_moveUp->setEnabled(bool(model.moveUp));
    m_moveDown->setEnabled(bool(model.moveDown));
    m_addLine->setVisible(bool(model.addLine));
    m_checkTrades->setVisible(bool(model.checkProgrammeTrades));
    m_copyPrelims->setVisible(bool(model.copyPreviousPrelims));

    QList<const CvrCostLine *> lines;
    QStringList order;
    for (const QString &id : model.lineIds) {
        if (const CvrCostLine *line = byId.value(id)) {
            lines.append(line);
            order.append(id);
        }
    }
    const CvrSectionTotals totals = cvrSectionTotals(lines);
    m_budget->setText(cvrMoney(totals.budget));
    m_forecast->setText(cvrMoney(totals.forecast));
    m_variance->setText(cvrMoney(totals.variance));
    cvrSetInk(
        m_variance,
        PellorinTheme::of(this).tone(totals.variance >= 0 ? QStringLiteral("success") : QStringLiteral("danger")).ink);

    // Lines that went take their places with them; new lines get placeholders.
    const QSet<QString> present(order.cbegin(), order.cend());
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        for (QWidget *place : {it->frozen, it->figures}) {
            m_frozenRows->removeWidget(place);
            m_figureRows->removeWidget(place);
            place->hide();
            place->deleteLater();
        }
        m_order.removeAll(it.key());
        it = m_lines.erase(it);
    }
    for (const CvrCostLine *line : lines) {
        if (!m_lines.contains(line->id)) {
            LineSlot slot;
            slot.frozen = makePlaceholder();
            slot.figures = makePlaceholder();
            m_lines.insert(line->id, slot);
            m_order.append(QStringLiteral("\n")); // forces the placement below
        }
    }
    placeLines(order);

    if (minimumColumn != m_minimumColumn) {
        m_minimumColumn = minimumColumn;
    }
    applyColumns();
    for (const CvrCostLine *line : lines) {
        LineSlot &slot = m_lines[line->id];
        if (!slot.row) {
            continue; // built with the figures of its time once it comes into view
        }
        if (slot.row->kind() != CvrLineRow::kindOf(*line)) {
            buildLine(slot, *line); // a line that changed kind gets a new row in its place
        } else {
            refreshLine(slot, *line);
        }
    }
    const bool empty = lines.isEmpty();
    m_empty->setVisible(empty);
    m_empty->setText(empty ? cvrEmptySectionText(section) : QString());
    m_table->setVisible(!empty);
    scheduleBuild();
}

void CvrSectionPanel::scheduleBuild() {
    if (m_buildScheduled) {
        return;
    }
    m_buildScheduled = true;
    // After the layouts have placed what changed.
    QTimer::singleShot(0, this, [this] {
        m_buildScheduled = false;
        buildLinesInView();
    });
}

void CvrSectionPanel::buildLinesInView() {
    CvrRecord *record = m_state ? m_state->record() : nullptr;
    if (!isVisible() || m_order.isEmpty() || m_table->isHidden() || !record || !m_state->figures()) {
        return;
    }
    // What the ancestors leave in view (the page's scroll area among them), in this panel's
    // coordinates, widened by half a view above and below so rows are ready before they show.
    QRect shown = rect();
    QPoint offset;
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        shown = shown.intersected(w->parentWidget()->rect().translated(-offset));
    }
    if (shown.isEmpty()) {
        return;
    }
    const QRect near = shown.adjusted(0, -shown.height() / 2, 0, shown.height() / 2);
    // Every row is one height: the places in view follow from the top of the rows.
    const int rowsTop = m_frozen->mapTo(this, QPoint(0, 0)).y() + cvrTableHeaderHeight;
    const auto rowAt = [&](int y) { return int(std::floor(double(y - rowsTop) / m_rowHeight)); };
    const int first = std::max(0, rowAt(near.top()));
    const int last = std::min(int(m_order.size()) - 1, rowAt(near.bottom()));
    for (int i = first; i <= last; ++i) {
        LineSlot &slot = m_lines[m_order.at(i)];
        if (slot.row) {
            continue;
        }
        if (const CvrCostLine *line = record->lineById(m_order.at(i))) {
            buildLine(slot, *line);
        }
    }
}

void CvrSectionPanel::watchAncestors() {
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    for (QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

void CvrSectionPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchAncestors();
    scheduleBuild();
}

void CvrSectionPanel::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    scheduleBuild();
}

void CvrSectionPanel::applyColumns() {
    const QMargins margins = layout()->contentsMargins();
    const double inner = std::max(0, width() - margins.left() - margins.right());
    const CvrTableSplit split = cvrTableSplit(inner, m_minimumColumn);
    const double column = std::floor(split.columnWidth());
    const int blockWidth = int(std::ceil(split.figuresWidth));
    if (column != m_columnWidth) {
        m_columnWidth = column;
        for (int i = 0; i + 1 < m_headerCells.size(); ++i) {
            m_headerCells[i]->setFixedWidth(int(column));
        }
        const QList<int> spans{3, 8, 2};
        for (int i = 0; i < m_groupCells.size(); ++i) {
            m_groupCells[i]->setFixedWidth(i < spans.size() ? int(column) * spans[i] : cvrNotesColumnWidth);
        }
    }
    m_figuresBlock->setFixedWidth(blockWidth);
    m_figuresBlock->setFixedHeight(m_figuresBlock->sizeHint().height());
    // The figures never scroll up and down on their own: the area is as high as its rows plus the
    // sideways bar, and the page scrolls.
    m_figures->setFixedHeight(m_figuresBlock->height() + m_figures->horizontalScrollBar()->sizeHint().height());
}

void CvrSectionPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const double before = m_columnWidth;
    applyColumns();
    // The rows take the new column width on a refresh of their own.
    if (before != m_columnWidth && !m_model.section.id.isEmpty() && m_state && m_state->record()) {
        refresh(m_model, m_minimumColumn);
    }
    scheduleBuild();
}

bool CvrSectionPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_figures->viewport()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // A scroll moves the scrolled page; a resize changes what is in view.
            scheduleBuild();
        } else if (event->type() == QEvent::ParentChange && watched != window()) {
            watchAncestors();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
        if (dy == 0) {
            return false; // sideways: the figures scroll themselves
        }
        // The page's vertical scroll: the nearest scroll area above this panel that scrolls up and down.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(up);
            if (!area) {
                continue;
            }
            QScrollBar *bar = area->verticalScrollBar();
            const int step = wheel->pixelDelta().isNull()
                                 ? int(std::lround(dy / 120.0 * QApplication::wheelScrollLines() * bar->singleStep()))
                                 : dy;
            bar->setValue(std::clamp(bar->value() - step, bar->minimum(), bar->maximum()));
            return true;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

CvrColumnGuide::CvrColumnGuide(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrColumnGuide"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(insets::flush);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(insets::panel);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"help", palette().color(QPalette::Text), 20));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    QLabel *title = cvrSizedLabel(QStringLiteral("What the CVR columns mean"), 15, QFont::Black);
    titles->addWidget(title);
    QLabel *subtitle = cvrSizedLabel(
        QStringLiteral("Plain-English guidance for entering and forecasting project costs."), 12, QFont::Normal);
    setStyleRole(subtitle, "textRole", QStringLiteral("muted"));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    m_toggle = symbolButton(QStringLiteral("expand_more"), QStringLiteral("Show the column guide"));
    m_toggle->setObjectName(QStringLiteral("cvrColumnGuideToggle"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    head->addWidget(m_toggle, 0, Qt::AlignVCenter);
    contentColumn->addLayout(head);
    m_body = new QWidget;
    auto *flow = new FlowLayout(m_body, cvrGridSpacing);
    flow->setContentsMargins(space::groups, space::none, space::groups, space::groups);
    for (const CvrGuideEntry &entry : cvrColumnGuide()) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("cvrGuideCard"));
        card->setMinimumHeight(92);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(space::items, space::items, space::items, space::items);
        cardColumn->setSpacing(space::tight);
        cardColumn->addWidget(cvrSizedLabel(entry.title, 13, QFont::Black));
        QLabel *text = cvrSizedLabel(entry.text, 12, QFont::Normal);
        text->setWordWrap(true);
        cardColumn->addWidget(text);
        cardColumn->addStretch(1);
        flow->addWidget(card);
        m_cards.append(card);
    }
    m_body->hide();
    contentColumn->addWidget(m_body);
    column->addWidget(new PortalPanel(content, insets::flush));
}

bool CvrColumnGuide::isExpanded() const { return !m_body->isHidden(); }

void CvrColumnGuide::setExpanded(bool expanded) {
    m_body->setVisible(expanded);
    m_toggle->setIcon(materialIcon(expanded ? u"expand_less" : u"expand_more", palette().color(QPalette::Text), 20));
    layoutCards();
}

void CvrColumnGuide::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void CvrColumnGuide::layoutCards() {
    const int available = std::max(0, width() - 32);
    m_columns = cvrGuideColumns(available);
    const int cardWidth = int(std::floor(cvrFlowItemWidth(available, m_columns)));
    for (QWidget *card : std::as_const(m_cards)) {
        if (card->width() != cardWidth || card->minimumWidth() != cardWidth) {
            card->setFixedWidth(std::max(1, cardWidth));
        }
    }
}

} // namespace pellorin
