/*
 * Shows the portfolio as status chips, a search field and collapsible groups of project, lead and
 * tender rows. Inputs, search text and the chosen pipeline stage lead to rebuild, which works out
 * the panel model, and then to rebuildGroups, which matches groups to the model by key. A group
 * holds a function that makes its PortfolioRows and calls it while it is open or opening.
 * PortfolioRowList then places rows from heights known in advance and builds widgets near the
 * visible area. A refresh reuses groups and rows by key, so keys, heights and stillShows together
 * decide what is kept.
 */
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "shared/kit/symbol_label.h"
#include "core/theme/dashboard_palette.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "features/dashboard/domain/pipeline_rows.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/pipeline_rows_view.h"
#include "model/projects/domain/project_status.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <array>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace portfolio_panel {
namespace {

// Title and line heights are shared by the strip's size hint, its painting and its tooltip hit
// test. A cell with three lines needs 18 + 3 × 20 = 78 pixels.
constexpr int cellTitleHeight = 18;
constexpr int cellLineHeight = 20;
// In a row without statement lines the identity block is fixed at 52 + 280 = 332 pixels.
// minimumWidthFor adds the same two numbers, so the sum has to stay equal in both places.
constexpr int identityWidth = 280;
constexpr int badgeColumn = 52;
constexpr int chevronColumn = 28;
constexpr int rowSpacing = 12;
constexpr int rowPadding = 14;

// The record goes along with the path, so the target is handed the project as this row knew it.
// Without a current navigation nothing happens.
void goToProject(const Project &project) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replaceWith(QStringLiteral("/projects/") + project.id, QVariant::fromValue(project));
    }
}

// The width comes from the status and not from the names, so rows of one status line up and
// minimumWidthFor can measure with a blank project.
RowCell teamStack(const Project &project, const std::optional<QString> &accountManager) {
    const auto line = [](const QString &role, const std::optional<QString> &name) {
        return CellLine{role, teamMemberName(name)};
    };
    return {QStringLiteral("Project team"),
            {line(QStringLiteral("AM"), accountManager), line(QStringLiteral("PM"), project.projectManagerName),
             line(QStringLiteral("QS"), project.quantitySurveyorName)},
            teamStackWidth(project.status)};
}

// No gaps are added between cells, because the painting keeps 12 pixels free at the right of each
// cell.
int stripWidth(const QList<RowCell> &cells) {
    int width = 0;
    for (const RowCell &cell : cells) {
        width += cell.width;
    }
    return width;
}

QLabel *lineLabel(const QString &text, const QString &role, const QString &name) {
    auto *label = new ElidingLabel(text);
    label->setObjectName(name);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// Returns the column around the badge, not the badge. Its fixed width keeps the cells behind it
// aligned however long the status label is. An empty changeStatus is passed on to the badge and
// selects the tooltip for a refused change.
QWidget *statusBadgeFor(const Project &project, const std::function<void()> &changeStatus) {
    auto *badge =
        new StatusBadge(projectstatus::color(project.status), projectstatus::label(project.status), changeStatus);
    badge->setObjectName(QStringLiteral("projectStatusBadge"));
    badge->setToolTip(changeStatus ? QString::fromUtf8(statusActionTooltip) : QString::fromUtf8(statusRefusedTooltip));
    auto *column = new QWidget;
    column->setFixedWidth(statusBadgeWidth);
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return column;
}

QLabel *chevron(const QColor &colour) {
    QLabel *label = symbolLabel(QStringLiteral("chevron_right"), colour, 20);
    label->setObjectName(QStringLiteral("rowChevron"));
    return label;
}

} // namespace
} // namespace portfolio_panel

// ---------------------------------------------------------------------------------------------

PortfolioRowList::PortfolioRowList(PortfolioRows rows, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("portfolioRows"));
    // With a fixed vertical policy the list is exactly as tall as its size hint, so a change of
    // m_total needs updateGeometry() to take effect.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRows(std::move(rows));
}

// Replaces the rows while keeping widgets whose key, height and content still fit. Old widgets are
// first gathered by old key, then matched to the new rows; what is left over is deleted.
void PortfolioRowList::setRows(PortfolioRows rows) {
    // Built rows by key, so a row still shown is moved rather than made again.
    QHash<QString, QWidget *> kept;
    // m_built runs parallel to m_rows.keys, so this loop has to finish before m_rows is replaced
    // below. When two built rows share a key, the first is kept and the second deleted.
    for (qsizetype i = 0; i < m_built.size(); ++i) {
        QWidget *row = m_built.at(i);
        if (!row) {
            continue;
        }
        const QString key = m_rows.keys.value(i);
        if (key.isEmpty() || kept.contains(key)) {
            row->hide(); // a row without a key of its own is never reused
            row->deleteLater();
        } else {
            kept.insert(key, row);
        }
    }
    m_rows = std::move(rows);
    // Given heights are replaced by measured ones when heightAt is set and the list already has a
    // width. Before the first layout the given heights stand, and resizeEvent measures later.
    if (m_rows.heightAt && width() > 0) {
        for (qsizetype i = 0; i < m_rows.heights.size(); ++i) {
            m_rows.heights[i] = m_rows.heightAt(i, width());
        }
    }
    // Starts with no row built; reused widgets are entered at their new index in the loop below,
    // and the rest wait for buildVisibleRows.
    m_built = QList<QWidget *>(m_rows.heights.size(), nullptr);
    m_tops.clear();
    m_tops.reserve(m_rows.heights.size());
    m_total = 0;
    for (qsizetype i = 0; i < m_rows.heights.size(); ++i) {
        m_tops.append(m_total);
        m_total += m_rows.heights.at(i) + gap;
        if (!kept.isEmpty() && !m_rows.keys.value(i).isEmpty()) {
            // take() removes the widget from `kept`, so one widget cannot serve two indexes. The
            // height must match as well, since a row is made for one height; without a stillShows
            // function, key and height decide alone.
            if (QWidget *row = kept.take(m_rows.keys.value(i));
                row && row->height() == m_rows.heights.at(i) && (!m_rows.stillShows || m_rows.stillShows(i, row))) {
                m_built[i] = row;
            } else if (row) {
                kept.insert(m_rows.keys.value(i), row); // a height or content change: made again below
            }
        }
    }
    // The gap after the last row is taken off: heights 104 and 150 give tops 0 and 104 + gap, and
    // a total of 254 + gap. With no rows the result would be negative, so it is held at 0.
    m_total = std::max(0, m_total - gap);
    for (QWidget *gone : std::as_const(kept)) {
        // deleteLater() waits for the event loop, so the row is hidden now; otherwise it would
        // still be drawn among the new ones.
        gone->hide();
        gone->deleteLater();
    }
    // Reused rows still have their old geometry and move to their new tops here.
    placeRows();
    updateGeometry();
    scheduleBuild();
}

qsizetype PortfolioRowList::builtCount() const {
    return std::count_if(m_built.cbegin(), m_built.cend(), [](const QWidget *row) { return row != nullptr; });
}

// The hint asks for the rows' minimum width, and minimumSizeHint repeats it, so a scroll area
// around the list scrolls sideways rather than squeezing the cells.
QSize PortfolioRowList::sizeHint() const { return {m_rows.minimumWidth, m_total}; }

QSize PortfolioRowList::minimumSizeHint() const { return sizeHint(); }

void PortfolioRowList::buildVisibleRows() {
    // Cleared before the early returns; left set, it would make scheduleBuild ignore later
    // requests.
    m_scheduled = false;
    // Nothing is lost by leaving here, because showEvent schedules another build.
    if (!isVisible()) {
        return;
    }
    // The visible region is clipped by the widgets above, so this is the part inside the scroll
    // areas, in the list's own coordinates.
    const QRect seen = visibleRegion().boundingRect();
    if (seen.isEmpty()) {
        return;
    }
    // A quarter screen above and below, so a short scroll finds its rows ready; farther rows are
    // built when they are first painted, which keeps a keystroke from building rows nobody sees.
    QWidget *top = window();
    // In a window 800 high the margin is 200, so a visible part from 1000 to 1600 builds rows
    // between 800 and 1800.
    const int margin = top ? top->height() / 4 : 0;
    const int from = seen.top() - margin;
    const int to = seen.bottom() + margin;
    // Finds the first top beyond `from`; the row before it may reach into the range, hence first -
    // 1. With tops 0, 116 and 232 and from = 150, the search gives 2 and building starts at row 1.
    // The tops must ascend for this.
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), from) - m_tops.cbegin();
    for (qsizetype i = std::max<qsizetype>(0, first - 1); i < m_built.size() && m_tops.at(i) <= to; ++i) {
        if (m_built.at(i)) {
            continue;
        }
        QWidget *row = m_rows.factory(i);
        // Setting a parent leaves a widget hidden, so show() is needed, and the geometry is set
        // first so that the row does not appear at a wrong place.
        row->setParent(this);
        row->setGeometry(0, m_tops.at(i), width(), m_rows.heights.at(i));
        row->show();
        m_built[i] = row;
    }
}

// Moves the rows that exist; the others take their place from m_tops when they are built.
void PortfolioRowList::placeRows() {
    for (qsizetype i = 0; i < m_built.size(); ++i) {
        if (QWidget *row = m_built.at(i)) {
            row->setGeometry(0, m_tops.at(i), width(), m_rows.heights.at(i));
        }
    }
}

// Gathers requests: many scroll steps or paints before the event loop runs again lead to one
// build. With `this` as context the timer's call is dropped if the list is destroyed first.
void PortfolioRowList::scheduleBuild() {
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { buildVisibleRows(); });
}

// Paints nothing itself. It looks for an exposed row that has no widget yet and asks for a build,
// which the timer runs after painting. One missing row is enough, since the build covers the whole
// visible range.
void PortfolioRowList::paintEvent(QPaintEvent *event) {
    const QRect exposed = event->rect();
    for (qsizetype i = 0; i < m_built.size(); ++i) {
        if (!m_built.at(i) && QRect(0, m_tops.at(i), width(), m_rows.heights.at(i)).intersects(exposed)) {
            scheduleBuild();
            return;
        }
    }
}

// Has to follow any change of heights: row placing, the visible-row search and the size hint read
// m_tops and m_total, not the heights' sum.
void PortfolioRowList::layOutTops() {
    m_tops.clear();
    m_tops.reserve(m_rows.heights.size());
    m_total = 0;
    for (const int height : std::as_const(m_rows.heights)) {
        m_tops.append(m_total);
        m_total += height + gap;
    }
    m_total = std::max(0, m_total - gap);
}

// Measures the rows again for the current width and tells whether a height changed. The layout is
// notified in that case alone, so a resize that alters no height does not set off another layout
// pass.
bool PortfolioRowList::measureRows() {
    if (!m_rows.heightAt || width() <= 0) {
        return false;
    }
    bool changed = false;
    for (qsizetype i = 0; i < m_rows.heights.size(); ++i) {
        // Measured in a statement of its own, so that `changed ||` cannot skip a later row once
        // one has changed.
        const int height = m_rows.heightAt(i, width());
        changed = changed || height != m_rows.heights.at(i);
        m_rows.heights[i] = height;
    }
    if (changed) {
        layOutTops();
        updateGeometry();
    }
    return changed;
}

void PortfolioRowList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Measuring comes first because placeRows reads the tops and heights it may alter. Scheduling
    // follows because a taller list area can uncover unbuilt rows.
    measureRows();
    placeRows();
    scheduleBuild();
}

void PortfolioRowList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The connections are made once, at the first showing, when the list has its place among its
    // parents; without the flag each showing would add them again.
    if (!m_followingScroll) {
        // Rows come into view as the page scrolls.
        m_followingScroll = true;
        // The walk goes up to the top and does not stop at the nearest scroll area: the side
        // scroll around the groups moves sideways, while a scroll area farther out may move the
        // page.
        for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(above)) {
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleBuild(); });
                connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleBuild(); });
            }
        }
    }
    scheduleBuild();
}

// ---------------------------------------------------------------------------------------------

PortfolioCellStrip::PortfolioCellStrip(QList<RowCell> cells, QWidget *parent)
    : QWidget(parent), m_cells(std::move(cells)) {
    setObjectName(QStringLiteral("rowCells"));
    // The width is fixed to the sum of the cells, so a strip keeps its columns and any spare room
    // goes to the row's stretch.
    setFixedWidth(portfolio_panel::stripWidth(m_cells));
    setMouseTracking(true);
}

// The cell with the most lines sets the height: cells of two and three lines give 18 + 60 = 78.
QSize PortfolioCellStrip::sizeHint() const {
    qsizetype lines = 0;
    for (const RowCell &cell : m_cells) {
        lines = std::max(lines, cell.lines.size());
    }
    return {portfolio_panel::stripWidth(m_cells),
            portfolio_panel::cellTitleHeight + int(lines) * portfolio_panel::cellLineHeight};
}

// Paints the cells straight onto one widget instead of making labels for each text. event()
// repeats the same positions for tooltips, so a change of the arrangement has to be made in both.
void PortfolioCellStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const PellorinTheme &theme = PellorinTheme::of(this);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    QFont bold = font();
    bold.setBold(true);
    // Centres the block vertically: a strip 104 high with three lines starts at (104 - 78) / 2 =
    // 13. A strip lower than its content starts at 0.
    const int top = std::max(0, (height() - sizeHint().height()) / 2);
    int x = 0;
    for (const RowCell &cell : m_cells) {
        // Twelve pixels stay free at the right as the gap between columns: a cell 120 wide has 108
        // for text.
        const int inner = cell.width - 12;
        painter.setFont(small);
        painter.setPen(theme.mutedText);
        painter.drawText(QRect(x, top, inner, portfolio_panel::cellTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(cell.title, Qt::ElideRight, inner));
        int y = top + portfolio_panel::cellTitleHeight;
        for (const CellLine &line : cell.lines) {
            // The trailing space is measured with the label, so labelWidth already holds the gap
            // before the value.
            QString label = line.label.isEmpty() ? QString() : line.label + QLatin1Char(' ');
            int labelWidth = 0;
            if (!label.isEmpty()) {
                painter.setFont(small);
                painter.setPen(theme.mutedText);
                labelWidth = painter.fontMetrics().horizontalAdvance(label);
                painter.drawText(QRect(x, y, inner, portfolio_panel::cellLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 label);
            }
            painter.setFont(bold);
            // The state is recognised by its printed word, so the comparison has to stay equal to
            // the text put into the cell.
            const bool unallocated = line.value == QLatin1String("Unallocated");
            painter.setPen(unallocated ? QColor(dashboardpalette::unallocatedInk) : theme.onSurface);
            // A label wider than the cell would leave negative room; the value then gets a width
            // of 0.
            const int room = std::max(0, inner - labelWidth);
            painter.drawText(QRect(x + labelWidth, y, room, portfolio_panel::cellLineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(line.value, Qt::ElideRight, room));
            y += portfolio_panel::cellLineHeight;
        }
        x += cell.width;
    }
}

// Shows the full text of the line under the pointer, which may be elided on screen. Events other
// than tooltips go to the base class.
bool PortfolioCellStrip::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    auto *help = static_cast<QHelpEvent *>(event);
    // Unlike in paintEvent, this top is that of the first line, below the cell title.
    const int top = std::max(0, (height() - sizeHint().height()) / 2) + portfolio_panel::cellTitleHeight;
    int x = 0;
    for (const RowCell &cell : m_cells) {
        // Cells are tried from left to right, so the first one whose right edge lies beyond the
        // pointer is the one under it.
        if (help->pos().x() < x + cell.width) {
            const int index = (help->pos().y() - top) / portfolio_panel::cellLineHeight;
            // The first test is needed because integer division rounds towards zero: five pixels
            // above the lines, -5 / 20 is 0 and would pass for the first line.
            if (help->pos().y() >= top && index < cell.lines.size()) {
                const CellLine &line = cell.lines.at(index);
                QToolTip::showText(help->globalPos(), line.label.isEmpty()
                                                          ? cell.title + QStringLiteral(" · ") + line.value
                                                          : line.label + QStringLiteral(" · ") + line.value);
                return true;
            }
            // The pointer is in this cell but on its title or below its lines, so the cells to the
            // right need not be tried.
            break;
        }
        x += cell.width;
    }
    QToolTip::hideText();
    // Ignoring the event lets Qt offer it to the parent widget, which may have a tooltip of its
    // own.
    event->ignore();
    return true;
}

// ---------------------------------------------------------------------------------------------

PortfolioGroup::PortfolioGroup(const QString &symbol, const QColor &accent, const QString &title, const QString &line,
                               bool expanded, std::function<PortfolioRows()> rows, std::function<void(bool)> toggled,
                               std::optional<QColor> headerSurface, QWidget *parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this)), m_header(new DashboardLinkRow([this] { toggle(); })),
      m_title(new QLabel(title)), m_line(new QLabel(line)), m_accent(accent), m_surface(headerSurface),
      m_rows(std::move(rows)), m_toggled(std::move(toggled)) {
    setObjectName(QStringLiteral("portfolioGroup"));
    setAccessibleName(title);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::related);
    m_header->setObjectName(QStringLiteral("portfolioGroupHeader"));
    if (m_surface) {
        // The stage tint is a light surface in either look: its texts and chevron take the light look.
        PellorinTheme::applyTo(m_header, PellorinTheme::light());
    }
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(insets::row);
    head->setSpacing(space::items);
    head->addWidget(cardTitleIcon(symbol, accent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    m_title->setObjectName(QStringLiteral("groupTitle"));
    setStyleRole(m_title, "textRole", QStringLiteral("title"));
    m_line->setObjectName(QStringLiteral("groupLine"));
    setStyleRole(m_line, "textRole", QStringLiteral("muted"));
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    head->addLayout(texts, 1);
    m_chevron = new QLabel;
    head->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_header);
    // The rows function runs for an open group alone, so a closed group costs no row data or
    // widgets. `toggled` is not called for this first state.
    if (expanded) {
        m_body = new PortfolioRowList(m_rows());
        m_layout->addWidget(m_body);
    }
    // The colour is read from the header and not from the group, so it follows the light look
    // applied to a tinted header. That is why it comes after applyTo.
    m_chevron->setPixmap(materialPixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                        PortalTheme::mutedText(m_header), 22));
}

QString PortfolioGroup::title() const { return m_title->text(); }

QString PortfolioGroup::line() const { return m_line->text(); }

// Opens or closes the group and reports it. The early return means that `toggled` hears of real
// changes alone.
void PortfolioGroup::setExpanded(bool expanded) {
    if (expanded == isExpanded()) {
        return;
    }
    if (expanded && !m_body) {
        m_body = new PortfolioRowList(m_rows());
        m_layout->addWidget(m_body);
    } else if (!expanded && m_body) {
        // The body goes away with its row widgets, and a later opening makes a fresh one. The
        // pointer is cleared at once because the deletion itself is deferred.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    m_chevron->setPixmap(materialPixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                        PortalTheme::mutedText(m_header), 22));
    // This is also reached when setRows changes the state, not just after a click, so the callback
    // must not assume that the user acted.
    if (m_toggled) {
        m_toggled(expanded);
    }
}

// Gives a reused group its new line, rows and callback. The functions are stored before anything
// else, because setExpanded may call both of them: opening makes rows with the new m_rows, and the
// change is reported to the new m_toggled.
void PortfolioGroup::setRows(const QString &line, bool expanded, std::function<PortfolioRows()> rows,
                             std::function<void(bool)> toggled) {
    m_line->setText(line);
    m_rows = std::move(rows);
    m_toggled = std::move(toggled);
    // A body that stays open gets its rows in place and can keep matching widgets. If the group is
    // closing, making rows would be wasted; if it is opening, setExpanded makes the body.
    if (m_body && expanded) {
        m_body->setRows(m_rows());
    }
    setExpanded(expanded);
}

void PortfolioGroup::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(PortalTheme::divider(this));
    painter.setBrush(PortalTheme::panelBackground(this));
    painter.drawRoundedRect(frame, 12, 12);
    // The tint lies one pixel inside the frame at the left, top and right so that the outline
    // stays visible, and its radius of 11 follows the frame's 12.
    if (m_surface) {
        QColor top = m_accent;
        top.setAlphaF(0.2f);
        const QRect head = m_header->geometry();
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_surface);
        painter.drawRoundedRect(QRectF(head).adjusted(1, 1, -1, 0), 11, 11);
        painter.setPen(QPen(top, 1));
        // The accent line runs from 12 to width - 12 and so keeps clear of the rounded corners.
        painter.drawLine(QPointF(12, head.top() + 0.5), QPointF(width() - 12, head.top() + 0.5));
    }
}

// ---------------------------------------------------------------------------------------------

int DashboardProjectRow::heightFor(const DashboardProjectRowInputs &inputs) {
    // PortfolioRowList uses this height before a row exists and gives it to the finished widget,
    // so it must match what the constructor lays out. With three statement lines it is 3 ×
    // statementRowHeight + 1.
    const auto statements = statementLines(inputs.project, inputs.summary ? &*inputs.summary : nullptr);
    if (!statements.isEmpty()) {
        return int(statements.size()) * statementRowHeight + 1;
    }
    // An active row is the tallest: its name may take four lines and the team stands below. In the
    // defects period the name has two lines with the team; the other statuses print no team in the
    // identity block.
    switch (inputs.project.status) {
    case ProjectStatus::active: return 150;
    case ProjectStatus::defectsPeriod: return 126;
    default: return 104;
    }
}

int DashboardProjectRow::minimumWidthFor(const DashboardProjectRowInputs &inputs) {
    const ProjectStatus status = inputs.project.status;
    const bool multi = !statementLines(inputs.project, inputs.summary ? &*inputs.summary : nullptr).isEmpty();
    // The cells' widths follow the status alone, so each arrangement is measured once.
    static std::array<int, 2 * allProjectStatuses.size()> measured{};
    // Each status has two slots, one without and one with statement lines: status value 2 with
    // statements uses slot 5. A stored 0 means not measured yet.
    int &width = measured.at(std::size_t(status) * 2 + (multi ? 1 : 0));
    if (width > 0) {
        return width;
    }
    // A blank project of the same status stands in for the real one, so the stored width cannot
    // depend on the first project that happened to be measured.
    Project sample;
    sample.status = status;
    // Paddings, chevron and four spacings come to 28 + 28 + 48 = 104 pixels, to which the columns
    // are added.
    const int fixed =
        2 * portfolio_panel::rowPadding + portfolio_panel::chevronColumn + 4 * portfolio_panel::rowSpacing;
    // Follows the arrangement made in the constructor for statement lines, with the identity at
    // its width for 0 and two more spacings. A column added there has to be added here too.
    if (multi) {
        const CommercialNamedStatementSummary statement;
        const auto figures = statementRowFigures(sample, statement);
        width = fixed + statementIdentityWidth(0) + statementNameWidth + teamStackWidth(status) +
                portfolio_panel::stripWidth(statementCells(sample, statement, figures)) +
                2 * portfolio_panel::rowSpacing;
    } else {
        const auto figures = projectRowFigures(sample, nullptr, nullptr);
        // Must be the same condition as in stripCells: for these two statuses the team is a cell
        // of the strip.
        const bool stack = status == ProjectStatus::planned || status == ProjectStatus::completed;
        width = fixed + portfolio_panel::badgeColumn + portfolio_panel::identityWidth + statusBadgeWidth +
                (stack ? teamStackWidth(status) : 0) + portfolio_panel::stripWidth(projectCells(sample, figures));
    }
    return width;
}

// Returns one strip of cells per statement line, or a single strip when there are none. The
// constructor and shows() both use it, so a built row is compared with what would be built now.
QList<QList<RowCell>> DashboardProjectRow::stripCells(const DashboardProjectRowInputs &inputs) {
    const Project &project = inputs.project;
    const CommercialStatementSummary *summary = inputs.summary ? &*inputs.summary : nullptr;
    const QList<CommercialNamedStatementSummary> statements = statementLines(project, summary);
    if (statements.isEmpty()) {
        QList<RowCell> cells;
        // In the active and defects stages the identity block prints the team instead, so it is
        // left out of the strip here.
        if (project.status == ProjectStatus::planned || project.status == ProjectStatus::completed) {
            cells.append(portfolio_panel::teamStack(project, inputs.accountManager));
        }
        const auto figures = projectRowFigures(project, summary, inputs.featureRow ? &*inputs.featureRow : nullptr);
        cells.append(projectCells(project, figures));
        return {cells};
    }
    QList<QList<RowCell>> strips;
    strips.reserve(statements.size());
    for (const CommercialNamedStatementSummary &statement : statements) {
        // The statement's name is a line without a label, and the team is repeated in each strip
        // because every statement line stands on its own.
        QList<RowCell> cells{{QStringLiteral("Financial statement"), {{QString(), statement.name}}, statementNameWidth},
                             portfolio_panel::teamStack(project, inputs.accountManager)};
        cells.append(statementCells(project, statement, statementRowFigures(project, statement)));
        strips.append(cells);
    }
    return strips;
}

bool DashboardProjectRow::shows(const DashboardProjectRowInputs &inputs) const {
    // The whole record, not only what is printed: opening the row and changing its status carry it.
    if (m_inputs.project.toCacheJson() != inputs.project.toCacheJson() ||
        m_inputs.accountManager != inputs.accountManager || bool(m_inputs.changeStatus) != bool(inputs.changeStatus)) {
        return false;
    }
    // Summary and feature row are compared through the cells made from them, so a change in a
    // figure that is not printed does not cause a rebuild.
    const QList<QList<RowCell>> cells = stripCells(inputs);
    if (cells.size() != m_strips.size()) {
        return false;
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (!(m_strips.at(i)->cells() == cells.at(i))) {
            return false;
        }
    }
    return true;
}

DashboardProjectRow::DashboardProjectRow(DashboardProjectRowInputs inputs, QWidget *parent)
    : QFrame(parent), m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("dashboardProjectRow"));
    setAccessibleName(m_inputs.project.projectName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // From here on the member is read, since `inputs` has been moved from.
    const Project &project = m_inputs.project;
    const CommercialStatementSummary *summary = m_inputs.summary ? &*m_inputs.summary : nullptr;
    m_statements = statementLines(project, summary);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(portfolio_panel::rowPadding, space::none, portfolio_panel::rowPadding, space::none);
    layout->setSpacing(portfolio_panel::rowSpacing);
    const QColor muted = PortalTheme::mutedText(this);

    const QList<QList<RowCell>> strips = stripCells(m_inputs);
    // The simple arrangement: identity, badge, one strip and the chevron in a single line. The
    // statement arrangement below puts the badge into the identity block instead.
    if (m_statements.isEmpty()) {
        layout->addWidget(m_identity = identity(false), 0);
        m_badge = portfolio_panel::statusBadgeFor(project, m_inputs.changeStatus);
        layout->addWidget(m_badge);
        auto *strip = new PortfolioCellStrip(strips.value(0));
        m_strips.append(strip);
        layout->addWidget(strip);
        layout->addStretch(1);
        layout->addWidget(portfolio_panel::chevron(muted));
        return;
    }

    layout->addWidget(m_identity = identity(true), 0);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    layout->addWidget(divider);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(space::none);
    for (qsizetype i = 0; i < m_statements.size(); ++i) {
        if (i > 0) {
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            lines->addWidget(rule);
        }
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("financialStatementRow"));
        // Lines after the first give up a pixel for the rule above them, which keeps the whole
        // near the height that heightFor promises.
        line->setFixedHeight(statementRowHeight - (i > 0 ? 1 : 0));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(insets::flush);
        row->setSpacing(portfolio_panel::rowSpacing);
        // Strips and m_statements come from statementLines with the same inputs, so index i means
        // the same statement in both.
        auto *strip = new PortfolioCellStrip(strips.value(i));
        m_strips.append(strip);
        row->addWidget(strip);
        row->addStretch(1);
        row->addWidget(portfolio_panel::chevron(muted));
        lines->addWidget(line);
    }
    layout->addLayout(lines, 1);
}

// Builds the block and also fills m_identityLabels, which identityTexts reads; with `multi` it
// sets m_badge too. It is meant to run once per row, from the constructor.
QWidget *DashboardProjectRow::identity(bool multi) {
    const Project &project = m_inputs.project;
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("projectIdentity"));
    auto *layout = new QHBoxLayout(block);
    layout->setContentsMargins(space::none, space::related, space::none, space::related);
    layout->setSpacing(space::items);
    auto *badge = new ProjectSectorBadge(projectstatus::color(project.status), project.projectName, project.clientName,
                                         std::nullopt, std::nullopt, 40, 10);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    auto *name = new QLabel(project.projectName);
    name->setObjectName(QStringLiteral("projectName"));
    name->setWordWrap(true);
    setStyleRole(name, "textRole", QStringLiteral("title"));
    // A simple active row is tall enough for four lines of name; the other arrangements have room
    // for two.
    const int nameLines = !multi && project.status == ProjectStatus::active ? 4 : 2;
    // Read after the style role is set, so it is the title font that counts. A line spacing of 16
    // and four lines allow 16 × 4 + 2 = 66 pixels; a longer name is cut off there.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * nameLines + 2);
    texts->addWidget(name);
    m_identityLabels.append(name);
    QLabel *job = portfolio_panel::lineLabel(jobLine(project), QStringLiteral("muted"), QStringLiteral("projectJob"));
    QLabel *address =
        portfolio_panel::lineLabel(addressLine(project), QStringLiteral("muted"), QStringLiteral("projectAddress"));
    texts->addWidget(job);
    texts->addWidget(address);
    m_identityLabels << job << address;
    // With statement lines the team is in the strips, and for other statuses it is a cell, so it
    // would otherwise appear twice.
    if (!multi && (project.status == ProjectStatus::active || project.status == ProjectStatus::defectsPeriod)) {
        QLabel *heading = portfolio_panel::lineLabel(QStringLiteral("PROJECT TEAM"), QStringLiteral("caption"),
                                                     QStringLiteral("teamHeading"));
        const QString team = teamInline(project, m_inputs.accountManager);
        auto *line = new QLabel(team);
        line->setObjectName(QStringLiteral("projectTeamInline"));
        line->setWordWrap(true);
        // The line is limited to two lines of text, so the tooltip carries the names that may be
        // cut off.
        line->setToolTip(team);
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(heading);
        texts->addWidget(line);
        m_identityLabels.append(line);
    }
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    if (multi) {
        auto *badgeHost = portfolio_panel::statusBadgeFor(project, m_inputs.changeStatus);
        m_badge = badgeHost;
        layout->addWidget(badgeHost, 0, Qt::AlignVCenter);
        // A starting width, the one minimumWidthFor counts on; resizeEvent replaces it once the
        // row's real width is known.
        block->setFixedWidth(statementIdentityWidth(0));
    } else {
        block->setFixedWidth(portfolio_panel::badgeColumn + portfolio_panel::identityWidth);
    }
    return block;
}

void DashboardProjectRow::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // The identity column follows the row's width in the statement arrangement alone; in the
    // simple one it keeps its fixed 332 pixels.
    if (!m_statements.isEmpty() && m_identity) {
        m_identity->setFixedWidth(statementIdentityWidth(width()));
    }
}

QStringList DashboardProjectRow::identityTexts() const {
    QStringList texts;
    for (const QLabel *label : m_identityLabels) {
        // An eliding label may hold a shortened text, so its full text is taken where there is
        // one; the wrapped labels give their text as it is.
        const auto *eliding = qobject_cast<const ElidingLabel *>(label);
        texts << (eliding ? eliding->fullText() : label->text());
    }
    return texts;
}

void DashboardProjectRow::open() { portfolio_panel::goToProject(m_inputs.project); }

void DashboardProjectRow::mouseReleaseEvent(QMouseEvent *event) {
    // The row opens on release, and the pointer must still be inside, so dragging off the row
    // before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DashboardProjectRow::keyPressEvent(QKeyEvent *event) {
    // These keys do what a click does, which the strong focus policy makes reachable from the
    // keyboard; other keys go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

PortfolioSideScroll::PortfolioSideScroll(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("portfolioSideScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The area is as tall as its content, so vertical scrolling is left to the page and this one
    // moves sideways only.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleRole(this, "surface", QStringLiteral("clear"));
    setWidget(content);
    // Lets eventFilter see the content's layout requests, as when a group opens or closes.
    content->installEventFilter(this);
    // The range decides whether the scroll bar shows, and sizeHint adds the bar's height, so the
    // hint has to be asked for again.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

QSize PortfolioSideScroll::sizeHint() const {
    const QWidget *content = widget();
    // A maximum above 0 means that the content is wider than the view. Content 400 high with a bar
    // of 14 then asks for 414, so the bar does not cover the last row.
    const int bar = horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->sizeHint().height() : 0;
    return {content ? content->minimumSizeHint().width() : 0, (content ? content->sizeHint().height() : 0) + bar};
}

// A minimum width of 0 lets the panel become narrower than its rows, which then scroll; the height
// may not shrink, as there is no vertical bar.
QSize PortfolioSideScroll::minimumSizeHint() const { return {0, sizeHint().height()}; }

// Passes a change in the content's size on to the layout around this area, whose fixed height
// follows the hint. The base class still gets the event because QScrollArea watches its widget in
// the same way.
bool PortfolioSideScroll::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

ProjectPortfolioPanel::ProjectPortfolioPanel(PortfolioPipelineActions actions, QWidget *parent)
    : DashboardSlotPanel(parent), m_actions(std::move(actions)), m_layout(new QVBoxLayout(this)),
      m_statusBar(new DashboardStatusFilterBar), m_pipelineButton(outlinedButton(QString())), m_content(new QWidget),
      m_search(new QLineEdit), m_groupHost(new QWidget), m_groupLayout(new QVBoxLayout(m_groupHost)),
      m_scroll(new PortfolioSideScroll(m_groupHost)),
      m_noMatch(roleLabel(QStringLiteral("No projects match that search or status."), QStringLiteral("muted"))) {
    setObjectName(QStringLiteral("projectPortfolioPanel"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(new PanelHeader(QStringLiteral("Projects"),
                                      QStringLiteral("Follow projects from leads and tendering through pre-start, "
                                                     "delivery, defects and completion. Use the filters to focus on a "
                                                     "stage.")));
    column->addWidget(m_statusBar);
    m_pipelineButton->setObjectName(QStringLiteral("pipelineToolsButton"));
    connect(m_pipelineButton, &QPushButton::clicked, this, [this] {
        // The stage is read at the click, so the one connection serves both forms of the button.
        dashboardGo(m_pipeline == DashboardPipelineKey::leads ? QStringLiteral("/pre-construction?section=leads")
                                                              : QStringLiteral("/pre-construction"));
    });
    column->addWidget(m_pipelineButton, 0, Qt::AlignLeft);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(insets::flush);
    content->setSpacing(space::items);
    m_search->setObjectName(QStringLiteral("portfolioSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search clients or projects"));
    m_search->setClearButtonEnabled(true);
    // Typing and a setText from code both arrive here, so setSearch is the single place where the
    // search changes.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { setSearch(text); });
    content->addWidget(m_search);
    m_groupLayout->setContentsMargins(insets::flush);
    m_groupLayout->setSpacing(space::items);
    content->addWidget(m_scroll);
    m_noMatch->setObjectName(QStringLiteral("portfolioNoMatch"));
    content->addWidget(m_noMatch);
    column->addWidget(m_content);
    auto *panel = new PortalPanel(body, insets::panel);
    m_layout->setContentsMargins(insets::flush);
    m_layout->addWidget(panel);
    // The empty state goes into this outer column and not into m_content, which is hidden just
    // when the empty state is needed.
    m_emptyHost = column;
}

// A missing page or view is replaced by a default one, so the panel falls back to empty inputs
// instead of keeping the old ones.
void ProjectPortfolioPanel::setInputs(const DashboardPanelInputs &inputs) {
    DashboardContentInputs page = inputs.page ? *inputs.page : DashboardContentInputs();
    // Compared before m_page is replaced. A higher generation changes the prefix of the lead and
    // tender row keys, from "4:" to "5:", so none of their old rows are matched and they are made
    // again.
    if (page.tenders != m_page.tenders || page.openLeads != m_page.openLeads ||
        bool(page.leadActionUpdate) != bool(m_page.leadActionUpdate)) {
        ++m_pipelineGeneration;
    }
    m_page = std::move(page);
    m_viewCopy = inputs.view ? *inputs.view : DashboardPortfolioView();
    m_status = inputs.statusFilter;
    m_setStatus = inputs.setStatusFilter;
    // Ordered once here, so a keystroke only filters.
    m_ordered = {};
    m_ordered.visibleProjects = m_viewCopy.visibleProjects;
    m_ordered.tenders = m_page.tenders;
    m_ordered.openLeads = m_page.openLeads;
    putInPanelOrder(m_ordered);
    rebuild();
}

// Works in two passes when the text differs from the field: setText emits textChanged, which calls
// back here with equal texts, and that second call stores the text and rebuilds. Field and panel
// therefore stay in step.
void ProjectPortfolioPanel::setSearch(const QString &text) {
    if (m_search->text() != text) {
        m_search->setText(text); // comes back through textChanged
        return;
    }
    m_searchText = text;
    rebuild();
}

void ProjectPortfolioPanel::selectPipeline(DashboardPipelineKey key) {
    // Set before the callback, which may hand new inputs back at once and so run rebuild with the
    // new stage.
    m_pipeline = key;
    // A stage and a status are not chosen together, so a status in force is cleared first. Without
    // one there is nothing to clear and the panel rebuilds itself.
    if (m_setStatus && m_status) {
        m_setStatus(std::nullopt); // the content hands new inputs back
        return;
    }
    rebuild();
}

PortfolioGroup *ProjectPortfolioPanel::group(const QString &title) const {
    for (PortfolioGroup *each : m_groups) {
        if (each->title() == title) {
            return each;
        }
    }
    return nullptr;
}

// The fallback holds until a state has been stored under the key.
bool ProjectPortfolioPanel::remembered(const QString &key, bool fallback) const {
    return m_expanded.value(key, fallback);
}

void ProjectPortfolioPanel::rebuild() {
    // A copy, so that m_ordered keeps the full lists in order for the next keystroke; status,
    // stage and search are filled in on the copy alone.
    PortfolioPanelSelection selection = m_ordered;
    selection.statusFilter = m_status;
    selection.pipeline = m_pipeline;
    selection.maySeePreconstruction = m_page.maySeePreconstruction;
    selection.search = m_searchText;
    m_model = panelModel(selection);

    // The chips hold the callback, so it checks through this pointer that the panel still exists.
    const QPointer<ProjectPortfolioPanel> self(this);
    m_statusBar->setChips(
        statusChips(m_viewCopy.periodProjects, m_status, m_pipeline, m_page.maySeePreconstruction, m_model.counts),
        statusHeadline(m_status, m_pipeline), [self](const DashboardStatusChipModel &chip) {
            if (!self) {
                return;
            }
            if (chip.pipeline) {
                self->selectPipeline(*chip.pipeline);
                return;
            }
            // A status chip ends the pipeline stage, and does so before the status is passed on,
            // since that call may rebuild at once. With no status callback the panel rebuilds
            // itself.
            self->m_pipeline.reset();
            if (self->m_setStatus) {
                self->m_setStatus(chip.status);
            } else {
                self->rebuild();
            }
        });
    // The tools button needs both the permission and a chosen stage; its text and symbol are left
    // as they were while it is hidden.
    const bool tools = m_page.maySeePreconstruction && m_pipeline.has_value();
    if (tools) {
        const bool leads = m_pipeline == DashboardPipelineKey::leads;
        m_pipelineButton->setText(leads ? QStringLiteral("View and manage leads") : QStringLiteral("Tender tools"));
        m_pipelineButton->setSymbol(leads ? QStringLiteral("insights") : QStringLiteral("calculate"));
    }
    m_pipelineButton->setVisible(tools);

    m_content->setVisible(m_model.hasContent);
    // The empty state is made again on each rebuild that needs one, because its text and button
    // depend on the inputs of the moment.
    if (m_empty) {
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (!m_model.hasContent) {
        // Projects exist but the filters hide them, so the text points to the filters. With no
        // projects at all the other branch invites the first one, with a button for those who may
        // manage projects.
        if (!m_page.projects.isEmpty()) {
            m_empty = new DashboardEmptyState(
                QStringLiteral("tune"), QStringLiteral("No projects match the current dashboard filters"),
                QStringLiteral("Adjust the status or reporting-period filters to bring projects back into view."));
        } else {
            // Copied, so the button does not reach into m_page, which the next setInputs replaces.
            const auto open = m_page.openProjectForm;
            m_empty = new DashboardEmptyState(
                QStringLiteral("apartment"), QStringLiteral("Your portfolio is ready for its first project"),
                QStringLiteral("Add a project to start tracking programme, commercial and site information in one "
                               "place."),
                m_page.mayManageProjects ? std::optional(QStringLiteral("Add first project")) : std::nullopt,
                m_page.mayManageProjects ? std::function<void()>([open] {
                    if (open) {
                        open();
                    }
                })
                                         : std::function<void()>());
        }
        m_empty->setObjectName(QStringLiteral("portfolioEmptyState"));
        // No alignment: an aligned item is given its size hint, which for wrapped text is the height
        // at another width; left to the layout, it is centred at its maximum width and as tall as its
        // text needs there.
        m_emptyHost->addWidget(m_empty);
    }
    // Also called without content, where it removes the groups that are left from before.
    rebuildGroups();
}

void ProjectPortfolioPanel::rebuildGroups() {
    // Groups are kept by key and given their new rows, so a keystroke moves the rows that stay
    // instead of making every group and row again.
    QList<PortfolioGroup *> before = m_groups;
    // Runs parallel to `before`: a group taken from one list has to leave the other as well, or
    // later keys would find the wrong group.
    QStringList beforeKeys = m_groupKeys;
    m_groups.clear();
    m_groupKeys.clear();
    // Puts the group for `key` next in order: an earlier group is taken out of `before` and given
    // the new values, otherwise `make` builds one. Groups still in `before` at the end are no
    // longer wanted. `make` runs inside this call, so its captures by reference remain valid.
    const auto place = [&](const QString &key, const std::function<PortfolioGroup *()> &make, const QString &line,
                           bool expanded, std::function<PortfolioRows()> rows, std::function<void(bool)> toggled) {
        PortfolioGroup *group = nullptr;
        if (const qsizetype at = beforeKeys.indexOf(key); at >= 0) {
            group = before.takeAt(at);
            beforeKeys.removeAt(at);
            group->setRows(line, expanded, std::move(rows), std::move(toggled));
        } else {
            group = make();
        }
        m_groups.append(group);
        m_groupKeys.append(key);
    };
    if (m_model.hasContent) {
        // Judged by the cleaned query and not by the raw text, so text that yields an empty query
        // does not count as searching.
        const bool searching = !searchQuery(m_searchText).isEmpty();
        // With generation 5 the prefix is "5:". Project rows do not use it; they are keyed by
        // project id and compared through stillShows.
        const QString rowKeys = QString::number(m_pipelineGeneration) + QLatin1Char(':');
        if (m_model.leadsGroup) {
            const QString key = QStringLiteral("leads");
            auto rows = leadRows(m_model.leads, m_page.leadActionUpdate, rowKeys);
            // The leads group is closed until it has been opened once, and so are the tender
            // groups; a search does not change that.
            const bool open = remembered(key, false);
            place(
                key, [&] { return leadGroup(m_model.leads, rows, open, rememberAs(key)); },
                leadGroupLine(m_model.leads), open, rows, rememberAs(key));
        }
        const auto tenders = [&](const QString &key, const QString &title,
                                 const QList<PreconstructionTenderSummary> &list) {
            auto rows = tenderRows(list, m_actions, rowKeys);
            const bool open = remembered(key, false);
            place(
                key, [&] { return tenderGroup(list, title, rows, open, rememberAs(key)); }, tenderGroupLine(list), open,
                rows, rememberAs(key));
        };
        if (m_model.tenderingGroup) {
            tenders(QStringLiteral("tendering"), QStringLiteral("Tendering"), m_model.tendering);
        }
        if (m_model.submittedGroup) {
            tenders(QStringLiteral("submitted"), QStringLiteral("Tender submitted"), m_model.submitted);
        }
        for (const ProjectStatusBucket &bucket : std::as_const(m_model.buckets)) {
            const QString name = projectstatus::valueName(bucket.status);
            // The open state is remembered separately while searching. A group "active" closed by
            // the user opens under "active.searching" during a search, and is closed again when
            // the search is cleared.
            const QString remember = name + (searching ? QStringLiteral(".searching") : QString());
            auto rows = statusRows(bucket);
            const bool open = remembered(remember, searching);
            const QString line = bucketLine(bucket.projects);
            place(
                QStringLiteral("status:") + name,
                [&] {
                    return new PortfolioGroup(bucketSymbol(bucket.status), projectstatus::color(bucket.status),
                                              bucketTitle(bucket.status), line, open, rows, rememberAs(remember));
                },
                line, open, rows, rememberAs(remember));
        }
    }
    for (PortfolioGroup *gone : std::as_const(before)) {
        // Hidden now because the deletion waits for the event loop.
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        PortfolioGroup *group = m_groups.at(i);
        // Covers moved groups and new ones, whose index is -1. Groups awaiting deletion are still
        // in the layout and get pushed behind: from gone, A, B the steps give A, gone, B and then
        // A, B, gone.
        if (m_groupLayout->indexOf(group) != i) {
            m_groupLayout->removeWidget(group);
            m_groupLayout->insertWidget(int(i), group);
        }
    }
    if (!m_model.hasContent) {
        // The empty state speaks for this case, so the note about a search without matches stays
        // hidden.
        m_noMatch->hide();
        return;
    }
    m_scroll->setVisible(!m_groups.isEmpty());
    m_noMatch->setVisible(m_model.noMatch);
}

// The callback may outlive the panel inside a group, so it holds a guarded pointer and its own
// copy of the key.
std::function<void(bool)> ProjectPortfolioPanel::rememberAs(const QString &key) {
    const QPointer<ProjectPortfolioPanel> self(this);
    return [self, key](bool expanded) {
        if (self) {
            self->m_expanded.insert(key, expanded);
        }
    };
}

// Returns a function rather than the rows, so the work for each project waits until the group is
// open.
std::function<PortfolioRows()> ProjectPortfolioPanel::statusRows(const ProjectStatusBucket &bucket) const {
    // What the rows read, copied (shared) so the rows are made from the inputs of this rebuild.
    const QList<Project> projects = bucket.projects;
    const auto summaries = m_viewCopy.periodSummaryByProject;
    const auto featureIndex = m_viewCopy.featureRowByProject;
    const auto features = m_viewCopy.featureRows;
    const auto managers = m_page.accountManagerNames;
    const auto change = m_page.changeProjectStatus;
    return [=]() {
        QList<DashboardProjectRowInputs> inputs;
        inputs.reserve(projects.size());
        PortfolioRows rows;
        rows.keys.reserve(projects.size());
        rows.heights.reserve(projects.size());
        for (const Project &project : projects) {
            DashboardProjectRowInputs row;
            row.project = project;
            // A project without a summary leaves the field unset, and the row then prints what the
            // figures give without one.
            if (const auto summary = summaries.constFind(project.id); summary != summaries.cend()) {
                row.summary = *summary;
            }
            // The index defaults to -1 for a project without a feature row. Index 0 is a real row,
            // hence the test for >= 0.
            if (const qsizetype feature = featureIndex.value(project.id, -1); feature >= 0) {
                row.featureRow = features.rows().at(feature);
            }
            if (const auto name = managers.constFind(project.id); name != managers.cend()) {
                row.accountManager = *name;
            }
            // Without a page callback the row gets none either, which the badge shows by its
            // tooltip. The project is captured by value, so the change concerns this row's record.
            if (change) {
                row.changeStatus = [change, project] { change(project); };
            }
            rows.keys.append(project.id);
            // Height and width are worked out from the inputs, so the list can be laid out before
            // a single row widget exists. The widest row decides the list's minimum width.
            rows.heights.append(DashboardProjectRow::heightFor(row));
            rows.minimumWidth = std::max(rows.minimumWidth, DashboardProjectRow::minimumWidthFor(row));
            inputs.append(std::move(row));
        }
        // The factory may run long after this function has returned, when a row scrolls into view,
        // so it keeps its own copy of the inputs.
        rows.factory = [inputs](qsizetype index) { return new DashboardProjectRow(inputs.at(index)); };
        rows.stillShows = [inputs](qsizetype index, const QWidget *built) {
            // The list stores plain widgets; one of another class gives null here and is not
            // reused.
            const auto *row = qobject_cast<const DashboardProjectRow *>(built);
            return row && row->shows(inputs.at(index));
        };
        return rows;
    };
}

} // namespace pellorin::dashboard
