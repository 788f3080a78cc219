/*
 * Builds and updates the panel of one CVR summary, and the expandable guide to the CVR columns.
 * The constructor makes each widget and connection once; refresh then stores the newest model,
 * writes heading and totals, and hands the grid the rows that differ. Buttons and menu entries
 * read the stored model when clicked, so a refresh replaces what they do without connecting again.
 * Cell edits and line removal go through a guarded pointer to the page state, not through the
 * model. Width changes reach the grid's columns through resizeEvent, and wheel events over the
 * grid pass through eventFilter.
 */
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/data/cvr_logging.h"
#include "model/commercial/domain/cvr_sync.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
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
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pellorin::cvr {

namespace {

// Gives the base section's hue for the bar beside the heading. There is no default label, so a
// section added to the enum can be reported as unhandled; a value outside the enum falls to
// violet, the hue preliminaries also use.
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

// A plain widget paints no background of its own, so automatic filling is switched on and the
// colour goes in as the palette's Window role. refresh recolours the bar later by setting that
// same role.
QWidget *cvrColourBar(const QColor &colour, int width) {
    auto *bar = new QWidget;
    bar->setFixedWidth(width);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
    return bar;
}

// Plain text format matters because section names and other entered text pass through here: a name
// holding something like <b> is shown as typed instead of being read as rich text.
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
    // The amount label goes back through the reference to the caller's pointer, empty until
    // refresh fills it. That pointer may be used only after this call.
    value = cvrSizedLabel(QString(), 15, QFont::Black);
    column->addWidget(value);
    return box;
}

// WindowText is the role a QLabel draws its text with. The palette is copied, changed and set
// back, so its other roles stay as they were.
void cvrSetInk(QLabel *label, const QColor &ink) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
}

} // namespace

// Leaves the panel without figures: names, amounts, colours and the visibility of the optional
// buttons wait for the first refresh. The state is held by a QPointer, which turns null if the
// page state is destroyed first.
CvrSectionPanel::CvrSectionPanel(CvrPageState *state, CvrGridOpeners openers, int rowHeight, QWidget *parent)
    : QWidget(parent), m_state(state), m_openers(std::move(openers)) {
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
    // The handlers capture the panel, not a copy of the callback, so a click runs whatever the
    // last refresh stored in m_model. The check is needed because an empty std::function throws
    // when called.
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
    // setMenu does not take ownership; the menu belongs to the panel, its parent. InstantPopup
    // opens it on the press, so the button has no action of its own.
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
    // The three names can be set only here, since the cvrCompactValue calls above are what point
    // m_budget, m_forecast and m_variance at their labels.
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
    CvrGridEdits edits;
    // The grid keeps these callbacks, so they capture a guarded pointer by value instead of the
    // panel or a raw state pointer. Once the state is gone, a late commit does nothing and the
    // line lookup gives null, as it also does when there is no record.
    QPointer<CvrPageState> guard = m_state;
    edits.line = [guard](const QString &lineId) -> CvrCostLine * {
        return guard && guard->record() ? guard->record()->lineById(lineId) : nullptr;
    };
    edits.changed = [guard] {
        if (guard) {
            guard->changed();
        }
    };
    edits.rename = [guard](const QString &lineId, const QString &text) {
        if (guard) {
            guard->renameLine(lineId, text);
        }
    };
    CvrSectionGridRequests requests;
    requests.costHistory = m_openers.costHistory;
    requests.budgetAdjustments = m_openers.budgetAdjustments;
    requests.clientVariations = m_openers.clientVariations;
    requests.removeLine = [guard](const QString &lineId) {
        if (guard) {
            // removeLine gives asynchronous work that nobody here waits for, so it is detached
            // with the page state as its context and the CVR log category. The row leaves the grid
            // only when a later refresh no longer lists its line.
            async::detach(guard->removeLine(lineId), guard.data(), lcCvr);
        }
    };
    m_grid = new CvrSectionGrid(std::move(edits), std::move(requests), rowHeight, this);
    // The grid and its frozen part scroll sideways only: an up-and-down wheel goes to the page.
    m_grid->viewport()->installEventFilter(this);
    // Wheel events arrive at a scroll area's viewport, so the filter goes there. findChildren does
    // not include the grid itself, which is why its own viewport is handled separately above. Only
    // scroll areas that exist by now are covered; one added to the grid later needs the filter
    // too.
    for (QAbstractScrollArea *part : m_grid->findChildren<QAbstractScrollArea *>()) {
        part->viewport()->installEventFilter(this);
    }
    column->addWidget(m_grid);
}

// The values point into record.lines and own nothing, so the hash holds only until that list is
// changed or the record goes away. Build it for a refresh and do not keep it.
QHash<QString, const CvrCostLine *> cvrLinesById(const CvrRecord &record) {
    QHash<QString, const CvrCostLine *> byId;
    byId.reserve(record.lines.size());
    for (const CvrCostLine &line : record.lines) {
        byId.insert(line.id, &line);
    }
    return byId;
}

// Without a record this returns before the model is stored, so the buttons keep the callbacks of
// the previous refresh. Otherwise every line's context is compared, as contextsChanged is left at
// its default of true.
void CvrSectionPanel::refresh(const CvrSectionPanelModel &model, double minimumColumn) {
    const CvrRecord *record = m_state ? m_state->record() : nullptr;
    if (!record) {
        return;
    }
    refresh(model, minimumColumn, cvrLinesById(*record));
}

// The model is stored before the early return, so the callbacks are current even when there is no
// record or no figures yet, while the widgets keep what they last showed. The pointers in byId
// must belong to the state's present record, since the lines are read through them all the way
// down.
void CvrSectionPanel::refresh(const CvrSectionPanelModel &model, double minimumColumn,
                              const QHash<QString, const CvrCostLine *> &byId, bool contextsChanged) {
    m_model = model;
    CvrPageState *state = m_state;
    const CvrRecord *record = state ? state->record() : nullptr;
    if (!record || !state->figures()) {
        return;
    }
    const CvrSectionDefinition &section = model.section;
    setObjectName(QStringLiteral("cvrSection-") + section.id);
    m_grid->setObjectName(QStringLiteral("cvr-section-grid-") + section.id);
    m_name->setText(section.name);
    m_detail->setText(cvrSectionDetail(section));
    QPalette accent = m_accent->palette();
    accent.setColor(QPalette::Window, cvrSectionAccent(section.baseSection));
    m_accent->setPalette(accent);
    // Whether a callback is given decides what is offered: the move entries stay in the menu but
    // are greyed, while the add, check and copy buttons disappear altogether.
    m_moveUp->setEnabled(bool(model.moveUp));
    m_moveDown->setEnabled(bool(model.moveDown));
    m_addLine->setVisible(bool(model.addLine));
    m_checkTrades->setVisible(bool(model.checkProgrammeTrades));
    m_copyPrelims->setVisible(bool(model.copyPreviousPrelims));

    QList<const CvrCostLine *> lines;
    for (const QString &id : model.lineIds) {
        // An id the record no longer holds is skipped, so the totals, the row count and the empty
        // text all rest on the lines that were found.
        if (const CvrCostLine *line = byId.value(id)) {
            lines.append(line);
        }
    }
    const CvrSectionTotals totals = cvrSectionTotals(lines);
    m_budget->setText(cvrMoney(totals.budget));
    m_forecast->setText(cvrMoney(totals.forecast));
    m_variance->setText(cvrMoney(totals.variance));
    // A variance of exactly zero counts as good and takes the success ink.
    cvrSetInk(
        m_variance,
        PellorinTheme::of(this).tone(totals.variance >= 0 ? QStringLiteral("success") : QStringLiteral("danger")).ink);

    // A row is worked out again only when its inputs changed: its line, its placeholder, or (when the
    // figures it is read against changed) its context. While the grid shows these lines in this order
    // the rows are gone through in place, so an edit costs the rows it touched and a look at the rest.
    const QString placeholder = cvrLinePlaceholder(section);
    const CvrDerivedFigures &figures = *state->figures();
    CvrGridModel *shown = m_grid->lines();
    QStringList ids;
    ids.reserve(lines.size());
    for (const CvrCostLine *line : std::as_const(lines)) {
        ids.append(line->id);
    }
    // showsKeys must hold before rows are compared by position. An added, removed or moved line
    // makes it false, the loop is then skipped, and the whole list is set below.
    bool inPlace = shown->showsKeys(ids);
    for (int row = 0; inPlace && row < lines.size(); ++row) {
        const CvrCostLine &line = *lines.at(row);
        const CvrGridRow &before = shown->record(row);
        // The cheap comparison comes first, and the context is worked out only if it could matter.
        // With contextsChanged false and 40 lines of which one was edited, 39 rows stop at the
        // next test and a single context is computed.
        const bool same = before.line == line && before.placeholder == placeholder;
        if (same && !contextsChanged) {
            continue;
        }
        CvrLineContext context = cvrLineContextOf(line, figures);
        if (same && before.context == context) {
            continue;
        }
        // A row is put in by its key: a line id that stands twice is left to the whole list below.
        inPlace = shown->rowOf(line.id) == row;
        if (inPlace) {
            shown->setRecord(cvrGridRow(line, std::move(context), placeholder));
        }
    }
    if (!inPlace) {
        QList<CvrGridRow> rows;
        rows.reserve(lines.size());
        for (const CvrCostLine *line : std::as_const(lines)) {
            CvrLineContext context = cvrLineContextOf(*line, figures);
            // Rows are looked up by id here, not by position, so a line that merely moved brings
            // its finished row along. If lines A, B, C become C, A, B with nothing else changed,
            // all three rows are copied and no figures are worked out again.
            const int at = shown->rowOf(line->id);
            if (at >= 0) {
                const CvrGridRow &before = shown->record(at);
                if (before.line == *line && before.context == context && before.placeholder == placeholder) {
                    rows.append(before);
                    continue;
                }
            }
            rows.append(cvrGridRow(*line, std::move(context), placeholder));
        }
        shown->setRecords(std::move(rows));
    }

    m_minimumColumn = minimumColumn;
    applyColumns();
    const bool empty = lines.isEmpty();
    m_empty->setVisible(empty);
    m_empty->setText(empty ? cvrEmptySectionText(section) : QString());
    m_grid->setVisible(!empty);
    m_grid->fitHeight();
}

// Divides the room inside the panel's margins into columns. Both refresh and resizeEvent come
// here, as either the minimum column or the width may have changed; before the first refresh the
// minimum is the member's initial 180. The width is rounded down, 180.9 to 180, so the columns
// together never ask for more than the split gave.
void CvrSectionPanel::applyColumns() {
    const QMargins margins = layout()->contentsMargins();
    const double inner = std::max(0, width() - margins.left() - margins.right());
    const CvrTableSplit split = cvrTableSplit(inner, m_minimumColumn);
    m_grid->setFigureColumnWidth(int(std::floor(split.columnWidth())));
    m_grid->fitHeight();
}

void CvrSectionPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyColumns();
}

// Handles wheel events from the viewports registered in the constructor and leaves other events to
// the base class. Returning true keeps the event from the grid; returning false lets the grid have
// it.
bool CvrSectionPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel) {
        return QWidget::eventFilter(watched, event);
    }
    auto *wheel = static_cast<QWheelEvent *>(event);
    // Touchpads may report exact pixels, which are preferred; a plain wheel reports angles, where
    // 120 is one notch. A movement with any vertical part is treated as vertical, so only a purely
    // sideways one goes on to the grid.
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
        // Pixel movement is used as it is. One notch of 120 with 3 scroll lines and a single step
        // of 20 gives 1.0 * 3 * 20 = 60 pixels.
        const int step = wheel->pixelDelta().isNull()
                             ? int(std::lround(dy / 120.0 * QApplication::wheelScrollLines() * bar->singleStep()))
                             : dy;
        // Turning the wheel away gives a positive step, which is subtracted so that the page moves
        // towards its top. The first scroll area found on the way up takes the movement, and the
        // loop ends there.
        bar->setValue(std::clamp(bar->value() - step, bar->minimum(), bar->maximum()));
        return true;
    }
    return true;
}

// Makes every guide card up front, inside a body that starts hidden. Expanding therefore only
// shows the body and sets widths, and m_cards keeps the cards for layoutCards.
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
    // An explicit hide is remembered by Qt, so showing the page does not show the body with it.
    m_body->hide();
    contentColumn->addWidget(m_body);
    column->addWidget(new PortalPanel(content, insets::flush));
}

// Asks for isHidden and not isVisible: a body that is expanded on a page not yet on screen is not
// visible, but it is not hidden either, and must count as expanded.
bool CvrColumnGuide::isExpanded() const { return !m_body->isHidden(); }

// The symbol is drawn anew with the present text colour, and the cards are laid out again for the
// current width.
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
    // The lower bound keeps a very narrow guide from giving a negative width: at 20 wide the
    // result is 0, not -12.
    const int available = std::max(0, width() - 32);
    m_columns = cvrGuideColumns(available);
    const int cardWidth = int(std::floor(cvrFlowItemWidth(available, m_columns)));
    for (QWidget *card : std::as_const(m_cards)) {
        // Fixing a width makes the layout run again, so cards that already have it are left alone.
        // The minimum width is checked too, since a card can happen to be that wide without having
        // been fixed to it.
        if (card->width() != cardWidth || card->minimumWidth() != cardWidth) {
            card->setFixedWidth(std::max(1, cardWidth));
        }
    }
}

} // namespace pellorin::cvr
