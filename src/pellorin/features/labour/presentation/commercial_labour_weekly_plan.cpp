#include "features/labour/presentation/commercial_labour_weekly_plan.h"

#include "core/theme/labour_palette.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "core/theme/metrics.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <cmath>

namespace pellorin {

namespace {

namespace lp = labourpalette;

QColor clwColour(QRgb rgb) { return QColor::fromRgba(rgb); }

QString clwPounds(double pounds) { return labourMoney(penceOf(pounds)); }

constexpr int clwPad = 14;
constexpr int clwRatesButtonHeight = 28;

// The fonts one paint draws its lines in, with their metrics, made once per size and weight: a
// paint draws hundreds of lines in a handful of fonts.
class ClwFonts {
public:
    explicit ClwFonts(const QFont &base) : m_base(base) { }
    const std::pair<QFont, QFontMetrics> &get(int pixelSize, int weight) {
        const int key = pixelSize * 1000 + weight;
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont font = m_base;
            font.setPixelSize(pixelSize);
            font.setWeight(QFont::Weight(weight));
            it = m_fonts.emplace(key, std::make_pair(font, QFontMetrics(font))).first;
        }
        return it->second;
    }

private:
    QFont m_base;
    std::unordered_map<int, std::pair<QFont, QFontMetrics>> m_fonts;
};

// One line of text, left-aligned at a line height of 1.2, in a smaller size until it fits the
// width: never wrapped.
void clwText(QPainter &painter, ClwFonts &fonts, const QRect &box, const QString &text, const QColor &colour,
             qreal size = 12, int weight = 500) {
    int pixelSize = int(std::lround(size));
    const auto *font = &fonts.get(pixelSize, weight);
    const int advance = font->second.horizontalAdvance(text);
    if (advance > box.width() && advance > 0) {
        pixelSize = std::max(6, int(std::floor(size * box.width() / advance)));
        font = &fonts.get(pixelSize, weight);
    }
    if (painter.font() != font->first) {
        painter.setFont(font->first);
    }
    painter.setPen(colour);
    const int lineHeight = int(std::ceil(font->second.height() * 1.2));
    painter.drawText(QRect(box.left(), box.top(), box.width(), std::max(lineHeight, box.height())),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

QColor labourStatusColour(LabourStatusTone tone) {
    switch (tone) {
    case LabourStatusTone::amber: return clwColour(lp::statusAmber);
    case LabourStatusTone::red: return clwColour(lp::statusRed);
    case LabourStatusTone::green: return clwColour(lp::statusGreen);
    }
    return clwColour(lp::statusAmber);
}

QStringList labourCommercialWeekLines(const LabourCommercialWeek &week) {
    QStringList lines;
    lines << QString::number(week.operatives) + QStringLiteral(" operative") +
                 (week.operatives == 1 ? QString() : QStringLiteral("s")) +
                 (week.overrun ? QStringLiteral(" \u00B7 overrun") : QString());
    lines << QString::number(week.days) + QStringLiteral(" days \u00B7 ") + QString::number(week.personDays()) +
                 QStringLiteral(" person-days");
    lines << (week.overrun ? QStringLiteral("Original budget ") : QStringLiteral("Budget ")) + clwPounds(week.budget);
    lines << QStringLiteral("Booked ") + QString::number(week.booked) + QStringLiteral(" / ") +
                 QString::number(week.personDays()) + QStringLiteral(" days");
    lines << (week.future ? QStringLiteral("Forecast ") + clwPounds(week.forecast)
                          : QStringLiteral("Actual ") + clwPounds(week.actual));
    lines << week.status;
    return lines;
}

// The labour type column, painted by the grid in the viewport's left margin.
class CommercialLabourFrozenColumn : public QWidget {
public:
    explicit CommercialLabourFrozenColumn(CommercialLabourPlanGrid *grid) : QWidget(grid), m_grid(grid) {
        setObjectName(QStringLiteral("commercial-labour-frozen-trades"));
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_grid->paintFrozen(painter, rect());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        for (int i = 0; i < m_grid->roleCount(); ++i) {
            if (m_grid->ratesRect(i).contains(event->position().toPoint())) {
                Q_EMIT m_grid->ratesRequested(m_grid->m_roles.at(i).id);
                return;
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        bool over = false;
        for (int i = 0; i < m_grid->roleCount() && !over; ++i) {
            over = m_grid->ratesRect(i).contains(event->position().toPoint());
        }
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    CommercialLabourPlanGrid *m_grid;
};

CommercialLabourPlanGrid::CommercialLabourPlanGrid(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("commercial-labour-weeks"));
    setFrameShape(QFrame::NoFrame);
    setStyleRole(this, "surface", QStringLiteral("clear"));
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalScrollBar()->setSingleStep(weekWidth / 2);
    setViewportMargins(frozenWidth, 0, 0, 0);
    m_frozen = new CommercialLabourFrozenColumn(this);
    m_scale = clampedTextScale(pellorinTextScale());
    updateGeometryForRows();
}

int CommercialLabourPlanGrid::headingHeight() const { return int(std::lround(headingRowHeight * m_scale)); }
int CommercialLabourPlanGrid::rowHeight() const { return int(std::lround(roleRowHeight * m_scale)); }

QString CommercialLabourPlanGrid::cellId(const QString &roleId, const QDate &week) {
    return QStringLiteral("commercial-week-") + roleId + u'-' + labourWeekKey(week);
}

void CommercialLabourPlanGrid::setPlan(const ProjectLabourModel &model, const QString &statementId, QList<QDate> weeks,
                                       const QList<TeamSheetAssignment> &assignments, const QDate &today) {
    m_scale = clampedTextScale(pellorinTextScale());
    m_weeks = std::move(weeks);
    m_roles.clear();
    m_cells.clear();
    m_totals.clear();
    m_cellById.clear();
    const LabourCommercialWeekIndex index(model, statementId, m_weeks, assignments, today);
    m_lines = index.forecastLines();
    m_roles.reserve(model.roles.size());
    m_cells.reserve(model.roles.size() * m_weeks.size());
    QList<qint64> totals(m_weeks.size(), 0);
    for (const LabourRolePlan &role : model.roles) {
        const LabourRoleCosting costing = role.costing(statementId);
        Role row;
        row.id = role.id;
        row.lines << role.name
                  << QStringLiteral("Total budget ") +
                         labourMoney(penceOf(role.totalHours(statementId) * costing.hourlyRate))
                  << clwPounds(costing.hoursPerDay * costing.hourlyRate) + QStringLiteral("/day \u00B7 ") +
                         clwPounds(costing.hourlyRate) + QStringLiteral("/hour");
        m_roles.append(row);
        for (qsizetype w = 0; w < m_weeks.size(); ++w) {
            const QDate &date = m_weeks.at(w);
            const LabourCommercialWeek week = index.week(role, date);
            // The totals row counts the commercial plan's budget alone, never an extension.
            totals[w] += penceOf(week.budget);
            Cell cell;
            cell.lines = labourCommercialWeekLines(week);
            cell.bookedColour = week.overBooked() ? clwColour(lp::statusRed) : clwColour(lp::roleMutedInk);
            cell.statusColour = labourStatusColour(week.tone);
            m_cellById.insert(cellId(role.id, date), int(m_cells.size()));
            m_cells.append(cell);
        }
    }
    for (const qint64 pence : std::as_const(totals)) {
        m_totals << labourMoney(pence);
    }
    updateGeometryForRows();
}

int CommercialLabourPlanGrid::cellIndex(const QString &id) const { return m_cellById.value(id, -1); }

QStringList CommercialLabourPlanGrid::cellIds() const {
    QStringList ids;
    for (const Role &role : m_roles) {
        for (const QDate &week : m_weeks) {
            ids << cellId(role.id, week);
        }
    }
    return ids;
}

QStringList CommercialLabourPlanGrid::cellLines(const QString &id) const {
    const int index = cellIndex(id);
    return index < 0 ? QStringList() : m_cells.at(index).lines;
}

QColor CommercialLabourPlanGrid::cellLineColour(const QString &id, int line) const {
    const int index = cellIndex(id);
    if (index < 0 || line < 0 || line > 5) {
        return {};
    }
    const Cell &cell = m_cells.at(index);
    return line == 3 ? cell.bookedColour : line == 5 ? cell.statusColour : clwColour(lp::roleInk);
}

QStringList CommercialLabourPlanGrid::roleLines(int roleIndex) const {
    return roleIndex >= 0 && roleIndex < m_roles.size() ? m_roles.at(roleIndex).lines : QStringList();
}

QString CommercialLabourPlanGrid::totalText(int weekIndex) const { return m_totals.value(weekIndex); }

QRect CommercialLabourPlanGrid::ratesRect(int roleIndex) const {
    const int bottom = headingHeight() + rowHeight() * (roleIndex + 1) - clwPad;
    return {clwPad, bottom - clwRatesButtonHeight, frozenWidth - 2 * clwPad, clwRatesButtonHeight};
}

QPoint CommercialLabourPlanGrid::ratesControl(int roleIndex) const { return ratesRect(roleIndex).center(); }

QPoint CommercialLabourPlanGrid::cellCentre(const QString &id) {
    const int index = cellIndex(id);
    if (index < 0 || m_weeks.isEmpty()) {
        return {-1, -1};
    }
    const int role = index / int(m_weeks.size());
    const int week = index % int(m_weeks.size());
    const int left = weekWidth * week;
    QScrollBar *bar = horizontalScrollBar();
    const int visible = std::max(weekWidth, viewport()->width());
    if (left < bar->value() || left + weekWidth > bar->value() + visible) {
        bar->setValue(left);
    }
    return {left - bar->value() + weekWidth / 2, headingHeight() + rowHeight() * role + rowHeight() / 2};
}

void CommercialLabourPlanGrid::updateGeometryForRows() {
    const int height = 2 * headingHeight() + rowHeight() * roleCount();
    setFixedHeight(height + horizontalScrollBar()->sizeHint().height());
    const int visible = viewport()->width();
    horizontalScrollBar()->setPageStep(std::max(1, visible));
    horizontalScrollBar()->setRange(0, std::max(0, weekWidth * int(m_weeks.size()) - visible));
    m_frozen->setGeometry(0, 0, frozenWidth, height);
    m_frozen->update();
    viewport()->update();
}

void CommercialLabourPlanGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateGeometryForRows();
}

QSize CommercialLabourPlanGrid::sizeHint() const {
    return {frozenWidth + weekWidth * int(std::min<qsizetype>(m_weeks.size(), 5)),
            2 * headingHeight() + rowHeight() * roleCount()};
}

QSize CommercialLabourPlanGrid::minimumSizeHint() const { return {frozenWidth + weekWidth, 2 * headingHeight()}; }

void CommercialLabourPlanGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_weeks.isEmpty()) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int y = point.y() - headingHeight();
    if (y < 0) {
        return;
    }
    const int role = y / rowHeight();
    const int week = (point.x() + horizontalScrollBar()->value()) / weekWidth;
    if (role < roleCount() && week >= 0 && week < m_weeks.size()) {
        Q_EMIT weekTapped(m_roles.at(role).id, m_weeks.at(week));
    }
}

void CommercialLabourPlanGrid::paintFrozen(QPainter &painter, const QRect &area) const {
    ClwFonts fonts(font());
    const QColor line = clwColour(lp::gridLine);
    const int heading = headingHeight();
    const int row = rowHeight();
    painter.fillRect(QRect(0, 0, area.width(), heading), clwColour(lp::headerBand));
    clwText(painter, fonts, QRect(clwPad, 0, frozenWidth - 2 * clwPad, heading), QStringLiteral("IN-HOUSE LABOUR"),
            clwColour(lp::headerInk), 12, 800);
    for (int i = 0; i < m_roles.size(); ++i) {
        const QStringList &lines = m_roles.at(i).lines;
        const int top = heading + row * i;
        painter.fillRect(QRect(0, top, area.width(), row), clwColour(lp::roleCell));
        painter.setPen(line);
        painter.drawLine(0, top, area.width(), top);
        const int width = frozenWidth - 2 * clwPad;
        const int lineHeight = int(std::lround(22 * m_scale));
        clwText(painter, fonts, QRect(clwPad, top + clwPad, width, lineHeight), lines.value(0), clwColour(lp::roleInk),
                15, 700);
        clwText(painter, fonts, QRect(clwPad, top + clwPad + lineHeight, width, lineHeight), lines.value(1),
                clwColour(lp::roleInk), 12, 600);
        clwText(painter, fonts, QRect(clwPad, top + clwPad + 2 * lineHeight, width, lineHeight), lines.value(2),
                clwColour(lp::roleMutedInk));
        const QRect button = ratesRect(i);
        painter.setPen(clwColour(lp::plannedCellBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(clwColour(lp::plannedInk));
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.drawText(button, Qt::AlignCenter, QStringLiteral("Edit budget rates"));
    }
    const int totalsTop = heading + row * int(m_roles.size());
    painter.fillRect(QRect(0, totalsTop, area.width(), heading), clwColour(lp::totalsBand));
    painter.setPen(line);
    painter.drawLine(0, totalsTop, area.width(), totalsTop);
    clwText(painter, fonts, QRect(clwPad, totalsTop, frozenWidth - 2 * clwPad, heading),
            QStringLiteral("BASELINE TOTAL"), clwColour(lp::roleInk), 12, 800);
    painter.drawLine(area.width() - 1, 0, area.width() - 1, totalsTop + heading);
}

void CommercialLabourPlanGrid::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    ClwFonts fonts(font());
    painter.setRenderHint(QPainter::Antialiasing);
    const int offset = horizontalScrollBar()->value();
    const int width = viewport()->width();
    const int heading = headingHeight();
    const int row = rowHeight();
    const int weeks = int(m_weeks.size());
    const int first = std::max(0, offset / weekWidth);
    const int last = std::min(weeks - 1, (offset + width) / weekWidth);
    const int right = std::min(width, weekWidth * weeks - offset);
    const QColor line = clwColour(lp::gridLine);
    painter.fillRect(QRect(0, 0, right, heading), clwColour(lp::headerBand));
    const int totalsTop = heading + row * roleCount();
    painter.fillRect(QRect(0, totalsTop, right, heading), clwColour(lp::totalsBand));
    const int inner = weekWidth - 2 * clwPad;
    const int lineHeight = int(std::lround(20 * m_scale));
    // Only the rows the paint needs: a tall plan is mostly outside the page's view.
    const QRect dirty = event->rect();
    const int firstRole = std::max(0, (dirty.top() - heading) / row);
    const int lastRole = std::min(roleCount() - 1, (dirty.bottom() - heading) / row);
    for (int w = first; w <= last; ++w) {
        const int left = weekWidth * w - offset;
        const QDate &date = m_weeks.at(w);
        clwText(painter, fonts, QRect(left + clwPad, heading / 2 - lineHeight, inner, lineHeight),
                QStringLiteral("W/C ") + formatDatePattern(date, u"d MMM"), clwColour(lp::headerInk), 13, 700);
        clwText(painter, fonts, QRect(left + clwPad, heading / 2, inner, lineHeight), QString::number(date.year()),
                clwColour(lp::headerMutedInk));
        for (int r = firstRole; r <= lastRole; ++r) {
            const int top = heading + row * r;
            painter.fillRect(QRect(left, top, weekWidth, row), clwColour(lp::roleCell));
            const Cell &cell = m_cells.at(r * weeks + w);
            for (int i = 0; i < cell.lines.size(); ++i) {
                const QColor ink = i == 3 ? cell.bookedColour : i == 5 ? cell.statusColour : clwColour(lp::roleInk);
                clwText(painter, fonts, QRect(left + clwPad, top + clwPad + lineHeight * i, inner, lineHeight),
                        cell.lines.at(i), ink, i == 0 ? 13 : 12, i == 0 || i == 5 ? 700 : 500);
            }
            painter.setPen(line);
            painter.drawLine(left, top, left + weekWidth, top);
        }
        clwText(painter, fonts, QRect(left + clwPad, totalsTop, inner, heading), m_totals.value(w),
                clwColour(lp::roleInk), 13, 700);
        painter.setPen(line);
        painter.drawLine(left + weekWidth - 1, 0, left + weekWidth - 1, totalsTop + heading);
        painter.drawLine(left, totalsTop, left + weekWidth, totalsTop);
    }
}

CommercialLabourWeeklyPlan::CommercialLabourWeeklyPlan(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("commercialLabourWeeklyPlan"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    m_add = primaryButton(QStringLiteral("Add in-house labour type"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("commercialLabourAddRole"));
    connect(m_add, &QPushButton::clicked, this, &CommercialLabourWeeklyPlan::addRequested);
    column->addWidget(new LabourTableHeading(
        QStringLiteral("Commercial weekly labour plan"),
        QStringLiteral("In-house labour \u00B7 QS allowance, Team Plan allocations and weekly cost position"), m_add));
    m_grid = new CommercialLabourPlanGrid;
    column->addWidget(m_grid);
}

} // namespace pellorin
