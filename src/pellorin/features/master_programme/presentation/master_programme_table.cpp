/*
 * Shows the programme as a table whose cells and header are painted by hand from one shared model.
 * New lines or a new context go into the model, which drops its kept chart layouts and signals the
 * view; the delegate and the header then read lines and context directly from the model. Pointer
 * input goes the other way: a viewport point becomes a row, a column and a position in the cell,
 * the cell functions turn that into a target, and the view emits it with a global rectangle. All
 * of this relies on the fixed column widths and on the enum's order.
 */
#include "features/master_programme/presentation/master_programme_table.h"

#include "core/theme/master_programme_palette.h"
#include "features/master_programme/presentation/master_programme_resource_cells.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace pellorin::master_programme {

namespace mpp = masterprogrammepalette;

namespace {

// Set on the horizontal bar and counted in fullHeight(), so the two agree.
constexpr int scrollBarThickness = 10;

// Columns are cast in both directions, so the enum's order is the column order: 0 is project, 7 is
// gantt. Reordering it means moving the widths and headerGroups too.
MasterProgrammeColumn tableColumn(int column) { return MasterProgrammeColumn(column); }

// The group captions over their first column, and how many columns each spans.
struct HeaderGroup {
    const char *caption;
    int firstColumn;
    int columns;
};
// The groups cover columns 0 to 7 without gap or overlap. KEY DATES starts at 5 and spans 2, so it
// sits over start and finish: 100 + 105 = 205 pixels, of which 181 are left for text after 12 on
// each side.
constexpr std::array<HeaderGroup, 7> headerGroups{{{"PROJECT", 0, 1},
                                                   {"AUTHORITY", 1, 1},
                                                   {"DELIVERY TEAM", 2, 1},
                                                   {"SITE RESOURCES", 3, 1},
                                                   {"PROGRAMME HEALTH", 4, 1},
                                                   {"KEY DATES", 5, 2},
                                                   {"12-WEEK DELIVERY WINDOW", 7, 1}}};

// Empty for the two columns without a fixed caption: the header draws the resource field names
// over siteResources and the week dates over gantt.
QString columnCaption(MasterProgrammeColumn column) {
    switch (column) {
    case MasterProgrammeColumn::project: return QStringLiteral("Project identity");
    case MasterProgrammeColumn::purchaseOrder: return QStringLiteral("Order status");
    case MasterProgrammeColumn::deliveryTeam: return QStringLiteral("Account Manager  •  PM  •  QS  •  Site Manager");
    case MasterProgrammeColumn::siteResources: return QString();
    case MasterProgrammeColumn::health: return QStringLiteral("Planned  •  Actual  •  Position");
    case MasterProgrammeColumn::start: return QStringLiteral("Start");
    case MasterProgrammeColumn::finish: return QStringLiteral("Target finish");
    case MasterProgrammeColumn::gantt: return QString();
    }
    return QString();
}

class MasterProgrammeDelegate : public QStyledItemDelegate {
public:
    explicit MasterProgrammeDelegate(MasterProgrammeTableModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // A row outside the current lines has nothing to draw, and lines().at() must not be called
        // with it.
        if (index.row() < 0 || index.row() >= m_model->lines().size()) {
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The cells shade every other line themselves, over the base: the view's own alternate
        // colour (dark in the dark look) would sit under texts written for the base.
        if (index.row() % 2 == 1) {
            cell.features |= QStyleOptionViewItem::Alternate;
        }
        const MasterProgrammeColumn column = tableColumn(index.column());
        // The layout is fetched for the chart column alone. The pointer refers to the model's kept
        // copy, which lasts until the lines or the context change.
        paintMasterProgrammeCell(*painter, cell, column, m_model->lines().at(index.row()), m_model->context(),
                                 column == MasterProgrammeColumn::gantt ? &m_model->ganttLayout(index.row()) : nullptr);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        return {masterProgrammeColumnWidths.at(size_t(index.column())), masterProgrammeLineHeight};
    }

private:
    MasterProgrammeTableModel *m_model;
};

// Two bands: the group captions, then each column's caption (one per week over the chart).
class MasterProgrammeHeader : public QHeaderView {
public:
    explicit MasterProgrammeHeader(MasterProgrammeTableModel *model, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent), m_model(model) {
        setFixedHeight(masterProgrammeHeaderHeight);
        // Charts are laid out for the constant width, not the section's actual size, so a column
        // that could be dragged would no longer match its chart.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    // Replaces QHeaderView's own painting entirely. Positions come from sectionViewportPosition(),
    // which includes the scroll offset, so both bands move sideways with the cells.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette colours = palette();
        painter.fillRect(viewport()->rect(), colours.color(QPalette::Base));
        painter.fillRect(QRect(0, 0, viewport()->width(), masterProgrammeGroupBandHeight),
                         QColor::fromRgba(mpp::shade));
        QFont groupFont = font();
        groupFont.setBold(true);
        // pointSizeF() is -1 for a font set in pixels; the floor keeps the scaled size above zero,
        // as setPointSizeF() requires.
        groupFont.setPointSizeF(std::max(1.0, groupFont.pointSizeF() * 0.8));
        QFont captionFont = font();
        captionFont.setPointSizeF(std::max(1.0, captionFont.pointSizeF() * 0.85));
        const QPen rule(QColor::fromRgba(mpp::rule), 1);
        for (const HeaderGroup &group : headerGroups) {
            const int left = sectionViewportPosition(group.firstColumn);
            int width = 0;
            for (int column = group.firstColumn; column < group.firstColumn + group.columns; ++column) {
                width += sectionSize(column);
            }
            painter.setFont(groupFont);
            painter.setPen(colours.color(QPalette::PlaceholderText));
            painter.drawText(QRect(left + 12, 0, width - 24, masterProgrammeGroupBandHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(group.caption));
            // The rule runs through both bands at the group's left edge, so start and finish,
            // which share a group, have none between them.
            painter.setPen(rule);
            painter.drawLine(left, 0, left, height());
        }
        // Used for its top and height alone, 30 and 96 - 30 = 66; each column supplies its own
        // left edge and width.
        const QRect captions(0, masterProgrammeGroupBandHeight, 0, height() - masterProgrammeGroupBandHeight);
        painter.setFont(captionFont);
        // Stops before gantt, the last column, which gets one caption per week further down.
        for (int column = 0; column < masterProgrammeColumnCount - 1; ++column) {
            const QRect cell(sectionViewportPosition(column) + 12, captions.top(), sectionSize(column) - 24,
                             captions.height());
            const MasterProgrammeColumn which = tableColumn(column);
            painter.setPen(colours.color(QPalette::Text));
            const Qt::Alignment align =
                which == MasterProgrammeColumn::health ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            if (which == MasterProgrammeColumn::siteResources) {
                // One line, leaving room for the column menu when there is one.
                const MasterProgrammeCellContext &context = m_model->context();
                const bool menu = context.canEdit && !context.resources.columns.isEmpty();
                // With the menu, the text ends 12 + 28 = 40 pixels from the section's right edge.
                // A 28-wide menu placed 6 pixels inside that edge begins 34 from it, so the two do
                // not touch.
                const QRect room = cell.adjusted(0, 0, menu ? -28 : 0, 0);
                painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                                 painter.fontMetrics().elidedText(resourceHeaderCaption(context.resources.columns),
                                                                  Qt::ElideRight, room.width()));
                continue;
            }
            painter.drawText(cell, align | Qt::TextWordWrap, columnCaption(which));
        }
        const TimelineWindow &window = m_model->context().window;
        const int chartLeft = sectionViewportPosition(int(MasterProgrammeColumn::gantt));
        const double chartWidth = sectionSize(int(MasterProgrammeColumn::gantt));
        // Week positions come from the same window that ganttLayout() passes on, so the captions
        // and the charts share one scale. Dates step in whole weeks: week 3 is the window's start
        // plus 21 days.
        for (int week = 0; week < TimelineWindow::weekCount; ++week) {
            const QRectF column(chartLeft + window.weekLeft(week, chartWidth), captions.top(),
                                window.weekWidth(week, chartWidth), captions.height());
            if (week % 2 == 1) {
                painter.fillRect(column, QColor::fromRgba(mpp::shade));
            }
            // Set again for each week because the caption below leaves the pen in the text colour.
            painter.setPen(rule);
            painter.drawLine(column.topLeft(), column.bottomLeft());
            painter.setPen(colours.color(QPalette::Text));
            painter.drawText(column, Qt::AlignCenter,
                             QStringLiteral("w/c ") +
                                 QLocale::c().toString(window.start.addDays(7 * week), QStringLiteral("dd MMM")));
        }
        painter.setPen(rule);
        painter.drawLine(0, height() - 1, viewport()->width(), height() - 1);
    }

private:
    MasterProgrammeTableModel *m_model;
};

} // namespace

int MasterProgrammeTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

// Does not depend on the lines: an empty model still has 8 columns, which lets the view size its
// sections before the first setLines().
int MasterProgrammeTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : masterProgrammeColumnCount;
}

// Qt::UserRole gives the project id in every column. The site resources column has no text here
// and falls to the default.
QVariant MasterProgrammeTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size()) {
        return {};
    }
    const MasterProgrammeLine &line = m_lines.at(index.row());
    if (role == Qt::UserRole) {
        return line.row.project.id;
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    // What a screen reader and a search of the view find; the painting draws the same.
    switch (tableColumn(index.column())) {
    case MasterProgrammeColumn::project:
        return line.row.project.projectName + QStringLiteral(", Job no. ") + masterProgrammeJobNumber(line.row.project);
    case MasterProgrammeColumn::purchaseOrder:
        return purchaseOrderStatusLabel(purchaseOrderStatusFromStored(line.row.project.purchaseOrderReference));
    // Of the four people in the column's caption, this text names the site manager alone.
    case MasterProgrammeColumn::deliveryTeam: return masterProgrammeChipName(MasterProgrammeTarget::siteManager, line);
    case MasterProgrammeColumn::health: {
        const ProgrammeHealthText health = programmeHealthText(line.row);
        return health.planned + QStringLiteral(" · ") + health.actual + QStringLiteral(" · ") + health.position;
    }
    case MasterProgrammeColumn::start: return QLocale::c().toString(line.row.start, QStringLiteral("dd MMM yy"));
    case MasterProgrammeColumn::finish: return QLocale::c().toString(line.row.finish, QStringLiteral("dd MMM yy"));
    case MasterProgrammeColumn::gantt: return ganttLayout(index.row()).hoverText;
    default: return {};
    }
}

// Each entry stays empty until its row is first asked for, by a paint or by data(). setLines() and
// setContext() clear the list, so a size mismatch means it must be filled with empty entries
// again. `row` must be in range, and the returned reference holds until either of those calls.
const GanttCellLayout &MasterProgrammeTableModel::ganttLayout(int row) const {
    if (m_gantt.size() != m_lines.size()) {
        m_gantt = QList<std::optional<GanttCellLayout>>(m_lines.size());
    }
    std::optional<GanttCellLayout> &kept = m_gantt[row];
    if (!kept) {
        const MasterProgrammeLine &line = m_lines.at(row);
        kept = ganttCellLayout(line.row, line.cover, m_context.window, m_context.today,
                               masterProgrammeColumnWidths.at(size_t(MasterProgrammeColumn::gantt)));
    }
    return *kept;
}

// Ids are compared position by position: A, B followed by A, B with new dates is updated in place,
// while B, A or A, B, C resets the model. A reset also invalidates persistent indexes, so a press
// begun before it no longer counts on release.
void MasterProgrammeTableModel::setLines(const QList<MasterProgrammeLine> &lines) {
    bool sameProjects = lines.size() == m_lines.size();
    for (qsizetype index = 0; sameProjects && index < lines.size(); ++index) {
        sameProjects = lines.at(index).row.project.id == m_lines.at(index).row.project.id;
    }
    // Cleared before any signal goes out, since a listener may ask for a chart while handling it
    // and would otherwise get one made from the old lines.
    m_gantt.clear();
    if (!sameProjects) {
        beginResetModel();
        m_lines = lines;
        endResetModel();
        return;
    }
    m_lines = lines;
    // Without rows, rowCount() - 1 is -1 and there is no valid corner to report.
    if (!m_lines.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void MasterProgrammeTableModel::setContext(const MasterProgrammeCellContext &context) {
    m_context = context;
    m_gantt.clear();
    if (!m_lines.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // dataChanged does not reach the header, which paints its weeks and resource names from the
    // context and needs this signal to repaint.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Gives -1 for a project that is not listed; targetRect() turns that into an empty rectangle.
int MasterProgrammeTableModel::rowOf(const QString &projectId) const {
    for (qsizetype index = 0; index < m_lines.size(); ++index) {
        if (m_lines.at(index).row.project.id == projectId) {
            return int(index);
        }
    }
    return -1;
}

MasterProgrammeTableView::MasterProgrammeTableView(QWidget *parent)
    : QTableView(parent), m_model(new MasterProgrammeTableModel(this)) {
    setObjectName(QStringLiteral("masterProgrammeTable"));
    // The model goes in first: the header takes its section count from it, and resizeSection()
    // ignores a section that does not exist yet.
    setModel(m_model);
    // A view does not take ownership of its delegate, so the parent given here is what frees it.
    setItemDelegate(new MasterProgrammeDelegate(m_model, this));
    setHorizontalHeader(new MasterProgrammeHeader(m_model, this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(masterProgrammeLineHeight);
    for (int column = 0; column < masterProgrammeColumnCount; ++column) {
        horizontalHeader()->resizeSection(column, masterProgrammeColumnWidths.at(size_t(column)));
    }
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The bar is shown even when nothing needs scrolling, so fullHeight() can count it in without
    // a condition.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setFixedHeight(scrollBarThickness);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The widget belongs to the header's viewport and to no section, so its place must be worked
    // out again whenever the table scrolls sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeResourceHeaderWidget(); });
}

void MasterProgrammeTableView::setResourceHeaderWidget(QWidget *widget) {
    // The former widget is deleted at once, so callers must not keep using it. The member is a
    // QPointer: it turns null if the widget is destroyed elsewhere, and deleting null does
    // nothing.
    delete m_resourceHeaderWidget;
    m_resourceHeaderWidget = widget;
    if (widget) {
        widget->setParent(horizontalHeader()->viewport());
        // It sits on the header's own painting, so it writes in the header's text colour.
        QPalette colours = widget->palette();
        colours.setColor(QPalette::ButtonText, palette().color(QPalette::Text));
        colours.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        widget->setPalette(colours);
        placeResourceHeaderWidget();
        // setParent() hides a widget, so it has to be shown again.
        widget->show();
    }
}

// A size hint above 28 by 28 is cut to that. At 28 high the top is 30 + (96 - 30 - 28) / 2 = 49,
// which centres the widget in the caption band.
void MasterProgrammeTableView::placeResourceHeaderWidget() {
    if (!m_resourceHeaderWidget) {
        return;
    }
    const int column = int(MasterProgrammeColumn::siteResources);
    const QSize size = m_resourceHeaderWidget->sizeHint().boundedTo(QSize(28, 28));
    const int right = horizontalHeader()->sectionViewportPosition(column) + horizontalHeader()->sectionSize(column);
    const int top = masterProgrammeGroupBandHeight +
                    (masterProgrammeHeaderHeight - masterProgrammeGroupBandHeight - size.height()) / 2;
    m_resourceHeaderWidget->setGeometry(right - size.width() - 6, top, size.width(), size.height());
}

// Three lines need 96 + 3 * 88 + 10 = 370 pixels. The result follows the row count, so it must be
// read again when the number of lines changes.
int MasterProgrammeTableView::fullHeight() const {
    return masterProgrammeHeaderHeight + masterProgrammeLineHeight * m_model->rowCount() + scrollBarThickness;
}

// `column` must be the one that holds `target`: the part's rectangle is relative to its cell and
// is moved by that cell's corner. The result can lie outside the visible area when the table is
// scrolled.
QRect MasterProgrammeTableView::targetRect(const QString &projectId, MasterProgrammeColumn column,
                                           MasterProgrammeTarget target) const {
    const int row = m_model->rowOf(projectId);
    if (row < 0) {
        return {};
    }
    const QRect cell = visualRect(m_model->index(row, int(column)));
    if (target == MasterProgrammeTarget::line) {
        return cell;
    }
    const QRect part = masterProgrammeTargetRect(target, m_model->lines().at(row), m_model->context());
    return part.translated(cell.topLeft());
}

// A point outside the cells gives Hit's default row of -1, which callers must check before they
// look up a line.
MasterProgrammeTableView::Hit MasterProgrammeTableView::hitAt(const QPoint &viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid()) {
        return {};
    }
    return {index.row(), tableColumn(index.column()), viewportPoint - visualRect(index).topLeft()};
}

// Tool tips are handled here because one cell can hold several parts with different texts. An
// empty text also hides the tip left from the part before.
bool MasterProgrammeTableView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        const QString text = hit.row < 0 ? QString()
                                         : masterProgrammeHoverText(hit.column, hit.inCell,
                                                                    m_model->lines().at(hit.row), m_model->context());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

void MasterProgrammeTableView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Kept as a persistent index, so it follows its row through model changes and turns
        // invalid on a reset.
        m_pressed = indexAt(event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void MasterProgrammeTableView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const Hit hit = hitAt(point);
    // Press and release must share a row, not a part: pressing on the project name and releasing
    // on the status pill reports the pill, since the target is read at the release point.
    const bool sameLine = hit.row >= 0 && m_pressed.isValid() && m_pressed.row() == hit.row;
    // Cleared before any of the exits below, so an old press cannot pair with a later release.
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (!sameLine) {
        return;
    }
    const MasterProgrammeLine &line = m_model->lines().at(hit.row);
    const MasterProgrammeTarget target = masterProgrammeTargetAt(hit.column, hit.inCell, line, m_model->context());
    QRect rect = masterProgrammeTargetRect(target, line, m_model->context());
    const QRect cell = visualRect(m_model->index(hit.row, int(hit.column)));
    // A target without a rectangle of its own, such as the line, gets the whole cell. Otherwise
    // the part moves by the cell's corner: (10, 20) in a cell at (310, 88) becomes (320, 108) on
    // the viewport.
    rect = rect.isEmpty() ? cell : rect.translated(cell.topLeft());
    Q_EMIT targetPressed(line.row.project.id, target, QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

} // namespace pellorin::master_programme
