/*
 * Draws the planner's summary widgets: a strip with the project name and five metric tiles, and a
 * panel of three task columns. Both build a fixed frame once, and each show() call clears the
 * changing part and builds it anew from the figures or rows passed in. Tiles, columns and labels
 * get object names when they are made, and the reading methods find them again by those names, so
 * the two sides must change together. The size of the tile area follows from the strip's width
 * alone and is worked out on each resize.
 */
#include "features/planner/presentation/planner_status_strip.h"

#include "core/theme/contrast.h"
#include "core/widgets/clear_layout.h"
#include "features/planner/presentation/planner_look.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

#include <algorithm>

namespace pellorin::planner {

namespace {

// Used both for the tile itself and for working out how many fit across, so that the two cannot
// drift apart.
constexpr int kMetricWidth = 106;

// A small tile: a dot, the label and the value, tinted in the metric's colour.
class QuickMetric : public QWidget {
public:
    QuickMetric(const QString &label, const QString &value, QRgb colour, QWidget *parent = nullptr)
        : QWidget(parent), m_label(label), m_value(value), m_colour(QColor::fromRgba(colour)) {
        // metricText() and metricColour() look a tile up by this name, so the label is part of the
        // key as well as the text drawn.
        setObjectName(QStringLiteral("metric-") + label);
        setFixedSize(kMetricWidth, 44);
    }
    QString value() const { return m_value; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(look::withAlpha(m_colour, 0.18), 1));
        painter.setBrush(look::withAlpha(m_colour, 0.08));
        // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp
        // and inside the widget. On a tile 106 by 44 the rectangle is 105 by 43.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(10, 11, 7, 7));
        // The tile lies on the strip's panel, light or dark with the theme: its words keep their
        // hues, deepened or lifted as far as that ground needs.
        const QColor ground = contrast::laidOver(look::withAlpha(m_colour, 0.08), PortalTheme::panelBackground(this));
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(contrast::readableInk(QColor::fromRgba(look::mutedText), ground));
        // The label starts to the right of the dot, which ends at 17. Its box is 106 - 26 = 80
        // wide and ends at 102, the same right edge as the value's box below, which starts at 10
        // and is 92 wide.
        painter.drawText(QRectF(22, 4, width() - 26, 20), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(contrast::readableInk(m_colour, ground));
        painter.drawText(QRectF(10, 22, width() - 14, 20), Qt::AlignVCenter | Qt::AlignLeft, m_value);
    }

private:
    QString m_label;
    QString m_value;
    QColor m_colour;
};

} // namespace

PlannerStatusStrip::PlannerStatusStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("programmeStatusStrip"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->addWidget(new IconTile(QStringLiteral("timeline"), QStringLiteral("accent"), 40));
    auto *titles = new QVBoxLayout;
    m_name = new ElidedLabel(QString(), QStringLiteral("title"));
    m_asAt = new ElidedLabel(QString(), QStringLiteral("muted"));
    titles->addWidget(m_name);
    titles->addWidget(m_asAt);
    // The stretch gives spare width to the name and date, while the tile area keeps the fixed size
    // set by fitMetrics().
    row->addLayout(titles, 1);
    m_metrics = new QWidget;
    auto *metrics = new FlowLayout(m_metrics, space::related, Qt::AlignRight);
    metrics->setContentsMargins(insets::flush);
    row->addWidget(m_metrics);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::row));
}

void PlannerStatusStrip::show(const QString &projectName, const QDate &today, const QString &revision,
                              const PlannerStatusFigures &figures) {
    m_name->setFullText(projectName);
    m_asAt->setFullText(QStringLiteral("As at ") + plannerDateText(today) + QStringLiteral(" | ") + revision);
    QLayout *metrics = m_metrics->layout();
    // A tile takes its label, value and colour only when it is constructed, so new figures need
    // new tiles.
    clearLayout(metrics);
    // Differences within 0.05 of zero count as on plan: -0.3 is red, 0.02 keeps the neutral accent
    // and 0.2 is shown as success.
    const QRgb varianceColour = figures.variance < -0.05  ? look::criticalRed
                                : figures.variance > 0.05 ? look::success
                                                          : look::accent;
    metrics->addWidget(new QuickMetric(QStringLiteral("Planned"), percentText(figures.plannedMean), look::accent));
    metrics->addWidget(new QuickMetric(QStringLiteral("Actual"), percentText(figures.actualMean), look::success));
    metrics->addWidget(
        new QuickMetric(QStringLiteral("Variance"), percentText(figures.variance, true), varianceColour));
    metrics->addWidget(
        new QuickMetric(QStringLiteral("Activities"), QString::number(figures.activityCount), look::sky));
    // The last of five tiles. The number is repeated as count in fitMetrics(), which sizes the
    // area without looking at the layout, so adding or removing a tile means changing both.
    metrics->addWidget(new QuickMetric(QStringLiteral("Due / 7d"), QString::number(figures.dueCount), look::warning));
}

void PlannerStatusStrip::resizeEvent(QResizeEvent *event) {
    // By now width() is the new width, which is all that fitMetrics() reads from the strip.
    QWidget::resizeEvent(event);
    fitMetrics();
}

// As many tiles across as the strip has room for beside its icon and name (three at least, so a
// narrow strip shows two rows of them rather than a column), the rest on the next row.
void PlannerStatusStrip::fitMetrics() {
    constexpr int count = 5;
    // Has to match the height QuickMetric fixes for itself.
    constexpr int tileHeight = 44;
    constexpr int nameRoom = 300; // the icon, a name of some 25 letters and the panel's padding
    const int step = kMetricWidth + space::related;
    // A row of n tiles has n - 1 gaps, so one gap is added to the room before dividing by tile
    // plus gap. A strip narrower than nameRoom gives a result below three, which the clamp raises
    // to three.
    const int across = std::clamp((width() - nameRoom + space::related) / step, 3, count);
    // Rounds up: five tiles take two rows at three across (7 / 3) or four across (8 / 4), and one
    // row at five across (9 / 5).
    const int rows = (count + across - 1) / across;
    // The gap after the last tile is taken off in both directions, so one row is exactly 44 high
    // and two rows are 88 plus one gap.
    const QSize size(across * step - space::related, rows * (tileHeight + space::related) - space::related);
    // Leaves the size alone when nothing changes, so a resize does not set off further layout
    // work. The minimum is compared too, because a size that merely happens to match has not been
    // fixed yet.
    if (m_metrics->size() != size || m_metrics->minimumSize() != size) {
        m_metrics->setFixedSize(size);
    }
}

QString PlannerStatusStrip::metricText(const QString &label) const {
    for (QuickMetric *metric : m_metrics->findChildren<QuickMetric *>()) {
        if (metric->objectName() == QStringLiteral("metric-") + label) {
            return metric->value();
        }
    }
    // Reached for an unknown label, and for every label until show() has been called.
    return {};
}

// Gives the colour the tile was made with, not the ink adjusted for contrast that its value is
// painted in. Without a matching tile the colour is invalid.
QColor PlannerStatusStrip::metricColour(const QString &label) const {
    for (QuickMetric *metric : m_metrics->findChildren<QuickMetric *>()) {
        if (metric->objectName() == QStringLiteral("metric-") + label) {
            return metric->colour();
        }
    }
    return {};
}

SiteFocusPanel::SiteFocusPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("siteFocusPanel"));
    // Holds the row of columns and stays in place; show() replaces only what is inside it.
    m_columns = new QWidget;
    auto *row = new QHBoxLayout(m_columns);
    row->setSpacing(space::groups);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(m_columns, insets::card));
}

// The planned callback gives a row's planned percentage and is called only for the rows that get a
// line.
void SiteFocusPanel::show(const QList<PlannerItem> &rows, const QDate &today,
                          const std::function<int(const PlannerItem &)> &planned) {
    clearLayout(m_columns->layout());
    const SiteFocusColumns focus = siteFocusColumns(rows, today);
    struct Column {
        QString title;
        QRgb colour;
        QList<PlannerItem> rows;
        QString empty;
    };
    const QList<Column> columns{
        {QStringLiteral("Past due"), look::criticalRed, focus.pastDue, QStringLiteral("No overdue tasks")},
        {QStringLiteral("Live now"), look::success, focus.liveNow, QStringLiteral("No live tasks today")},
        {QStringLiteral("Next 7 days"), look::warning, focus.nextSevenDays, QStringLiteral("Nothing due next week")}};
    for (const Column &column : columns) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("focus-") + column.title);
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(insets::flush);
        auto *heading = new QHBoxLayout;
        heading->addWidget(roleLabel(column.title, QStringLiteral("cardTitle")), 1);
        // Counts all rows of the column, although at most three are listed: with seven overdue
        // tasks the heading says 7 above three lines.
        auto *count = roleLabel(QString::number(column.rows.size()), QStringLiteral("cardTitle"));
        count->setObjectName(QStringLiteral("count"));
        heading->addWidget(count);
        lines->addLayout(heading);
        if (column.rows.isEmpty()) {
            auto *empty = roleLabel(column.empty, QStringLiteral("muted"));
            // Named like a task line, so that columnLines() returns the empty message in the same
            // place.
            empty->setObjectName(QStringLiteral("line"));
            lines->addWidget(empty);
        }
        // The type is spelled out because the literal 3 is an int and size() is a qsizetype, from
        // which std::min could not deduce one type.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, column.rows.size()); ++i) {
            const PlannerItem &row = column.rows[i];
            // Actual comes before planned: a row at 40 with 55 planned ends in “40/55%”.
            auto *line = roleLabel(row.name + QStringLiteral("  ") + QString::number(row.actual) + QLatin1Char('/') +
                                       QString::number(planned(row)) + QLatin1Char('%'),
                                   QStringLiteral("muted"), false);
            line->setObjectName(QStringLiteral("line"));
            lines->addWidget(line);
        }
        // Pushes the lines to the top, so columns with fewer tasks still line up with the others.
        lines->addStretch();
        m_columns->layout()->addWidget(box);
    }
}

// The first entry is the count and the rest are the lines as shown, so an empty “Past due” column
// gives “0” and “No overdue tasks”. A title that matches no column gives an empty list.
QStringList SiteFocusPanel::columnLines(const QString &title) const {
    QStringList lines;
    for (QWidget *box : m_columns->findChildren<QWidget *>(QStringLiteral("focus-") + title)) {
        if (auto *count = box->findChild<QLabel *>(QStringLiteral("count"))) {
            lines << count->text();
        }
        for (QLabel *line : box->findChildren<QLabel *>(QStringLiteral("line"))) {
            lines << line->text();
        }
    }
    return lines;
}

} // namespace pellorin::planner
