/*
 * Shows two given widgets either side by side in panes with their own scroll areas or one above
 * the other in a single scrolled column, moving the same widgets across when the width passes a
 * limit. It also scrolls during a drag: the static calls and the viewports' event filter report
 * the pointer, and a timer then steps the view that has it near the top or bottom. The timer runs
 * on the last reported pointer until stopDragScroll(), so the end of a drag has to be reported
 * through dragEnded() or that call.
 */
#include "features/team_plan/presentation/team_sheet_planning_panels.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/text_labels.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pellorin::team_plan {

namespace {

// A width of 779 gives the single column and 780 two panes; the operatives pane is 280 wide up to
// 1049 and 330 from 1050.
constexpr int singleColumnBelow = 780;
constexpr int widePoolFrom = 1050;
constexpr int narrowPoolWidth = 280;
constexpr int widePoolWidth = 330;
constexpr int hintsFromWindowHeight = 700;
// Pixels for one tick at the very edge: 14 every 16 ms comes to about 875 a second.
constexpr double stepAtEdge = 14.0;
constexpr int tickMilliseconds = 16;
// Room left free at the right and the bottom of a pane's content for its scrollbar.
constexpr int scrollbarRoom = 12;

} // namespace

std::optional<double> teamSheetAutoScrollDelta(QPointF position, QSizeF size) {
    const double x = position.x();
    const double y = position.y();
    const double width = size.width();
    const double height = size.height();
    if (x < 0 || x > width || y < 0 || y > height) {
        return std::nullopt;
    }
    // At a height of 600 the zone is 64, so y = 16 gives -14 × (1 - 16/64) = -10.5 and y = 584
    // gives +10.5; at a height of 90 the zone is 30. The lower limit of 1 keeps the divisions
    // below from dividing by zero.
    const double zone = std::clamp(height / 3.0, 1.0, 64.0);
    if (y < zone) {
        return -stepAtEdge * (1.0 - y / zone);
    }
    if (y > height - zone) {
        return stepAtEdge * (1.0 - (height - y) / zone);
    }
    return std::nullopt;
}

TeamSheetPlanningPanels::TeamSheetPlanningPanels(QWidget *operatives, QWidget *projects, QWidget *parent)
    : QWidget(parent), m_operatives(operatives), m_projects(projects) {
    setObjectName(QStringLiteral("teamSheetPlanningPanels"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(insets::flush);

    // Added first, the two panes are page 0 of the stack, which arrange() selects by that index.
    auto *panes = new QWidget;
    auto *row = new QHBoxLayout(panes);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::groups);
    m_operativesScroll = makeScroll(QStringLiteral("team-sheet-operatives-scroll"));
    m_projectsScroll = makeScroll(QStringLiteral("team-sheet-projects-scroll"));
    m_operativesPane = buildPane(QStringLiteral("Available site operatives"),
                                 QStringLiteral("Search, choose days and drag onto a project."), m_operativesScroll,
                                 &m_operativesHint);
    row->addWidget(m_operativesPane);
    row->addWidget(buildPane(QStringLiteral("Projects & allocations"),
                             QStringLiteral("Hold near the top or bottom edge while dragging to scroll."),
                             m_projectsScroll, &m_projectsHint),
                   1);
    m_stack->addWidget(panes);

    // The single column keeps the projects pane's name, so auto-scroll finds it as it finds the pane.
    m_columnScroll = makeScroll(QStringLiteral("team-sheet-projects-scroll"));
    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(space::none, space::none, scrollbarRoom, scrollbarRoom);
    column->setSpacing(space::groups);
    m_columnScroll->setWidget(m_column);
    m_stack->addWidget(m_columnScroll);

    for (QScrollArea *scroll : {m_projectsScroll, m_columnScroll}) {
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &TeamSheetPlanningPanels::projectsScrolled);
        // A taller view shows more without scrolling: said once its layout has run.
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            QMetaObject::invokeMethod(this, &TeamSheetPlanningPanels::projectsScrolled, Qt::QueuedConnection);
        });
    }

    connect(m_operativesScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TeamSheetPlanningPanels::operativesScrolled);
    connect(m_operativesScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        QMetaObject::invokeMethod(this, &TeamSheetPlanningPanels::operativesScrolled, Qt::QueuedConnection);
    });

    m_timer.setInterval(tickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TeamSheetPlanningPanels::scrollAtPointer);
    // Gives both contents a place from the start. The signal this first call emits comes before a
    // caller can connect, so the starting layout is read from singleColumn().
    arrange(width());
}

TeamSheetPlanningPanels::~TeamSheetPlanningPanels() { m_timer.stop(); }

QScrollArea *TeamSheetPlanningPanels::makeScroll(const QString &key) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar permanently shown, the content keeps its width when it grows past the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    // A drag between the cards (where nothing takes a drop) still reports where the pointer is.
    scroll->viewport()->setAcceptDrops(true);
    scroll->viewport()->installEventFilter(this);
    return scroll;
}

QWidget *TeamSheetPlanningPanels::buildPane(const QString &title, const QString &hint, QScrollArea *scroll,
                                            QLabel **hintLabel) {
    auto *pane = new QFrame;
    setStyleRole(pane, "surface", QStringLiteral("teamSheetCard"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(space::items, space::items, space::tight, space::tight);
    column->setSpacing(space::related);
    QLabel *heading = headingLabel(title);
    // The tooltip keeps the hint within reach when arrange() hides its label in a low window.
    heading->setToolTip(hint);
    column->addWidget(heading);
    *hintLabel = roleLabel(hint, QStringLiteral("muted"));
    column->addWidget(*hintLabel);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(scroll, 1);
    return pane;
}

TeamSheetPlanningPanels *TeamSheetPlanningPanels::around(QWidget *context) {
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *panels = qobject_cast<TeamSheetPlanningPanels *>(widget)) {
            return panels;
        }
    }
    return nullptr;
}

void TeamSheetPlanningPanels::dragUpdated(QWidget *context, QPoint globalPosition) {
    if (TeamSheetPlanningPanels *panels = around(context)) {
        panels->dragUpdatedAt(globalPosition);
    }
}

void TeamSheetPlanningPanels::dragEnded(QWidget *context) {
    if (TeamSheetPlanningPanels *panels = around(context)) {
        panels->stopDragScroll();
    }
}

void TeamSheetPlanningPanels::dragUpdatedAt(QPoint globalPosition) {
    m_pointer = globalPosition;
    // A running timer is left alone: starting it again at each move would restart the 16 ms, and
    // quick moves could put the tick off indefinitely. A pointer held still needs no further
    // event, as the tick reuses the last position.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void TeamSheetPlanningPanels::stopDragScroll() {
    m_timer.stop();
    m_pointer.reset();
}

void TeamSheetPlanningPanels::scrollAtPointer() {
    if (!isVisible() || !m_pointer) {
        return;
    }
    // Both views are tried in the two-pane layout; one that the pointer is outside of gets no
    // step.
    if (!m_singleColumn) {
        scrollPane(m_operativesScroll, m_operativesOffset);
    }
    scrollPane(projectsScroll(), m_projectsOffset);
}

void TeamSheetPlanningPanels::scrollPane(QScrollArea *scroll, double &exact) {
    if (!scroll->isVisible() || scroll->width() <= 0 || scroll->height() <= 0) {
        return;
    }
    const std::optional<double> delta =
        teamSheetAutoScrollDelta(scroll->mapFromGlobal(QPointF(*m_pointer)), QSizeF(scroll->size()));
    if (!delta) {
        return;
    }
    QScrollBar *bar = scroll->verticalScrollBar();
    // The bar holds whole pixels; the fraction of each step is kept so slow steps still add up.
    const double current = qRound(exact) == bar->value() ? exact : double(bar->value());
    // From 100, two steps of 0.3 make 100.3 and 100.6, and the bar moves to 101 on the second. If
    // the bar was moved by other means, to 250 say, the kept value no longer rounds to it and
    // counting restarts at 250.
    const double target = std::clamp(current + *delta, double(bar->minimum()), double(bar->maximum()));
    exact = target;
    if (qRound(target) != bar->value()) {
        bar->setValue(qRound(target));
    }
}

int TeamSheetPlanningPanels::operativesPaneWidth() const { return m_operativesPane->width(); }

QScrollArea *TeamSheetPlanningPanels::projectsScroll() const {
    return m_singleColumn ? m_columnScroll : m_projectsScroll;
}

void TeamSheetPlanningPanels::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void TeamSheetPlanningPanels::arrange(int width) {
    const bool single = width < singleColumnBelow;
    m_operativesPane->setFixedWidth(width < widePoolFrom ? narrowPoolWidth : widePoolWidth);
    const bool hints = window()->height() >= hintsFromWindowHeight;
    m_operativesHint->setVisible(hints);
    m_projectsHint->setVisible(hints);
    // Pane width and hints are set again at each call; the contents move only when the layout
    // changes. m_arranged lets the first call through, when m_singleColumn still holds its initial
    // false.
    if (m_arranged && single == m_singleColumn) {
        return;
    }
    m_arranged = true;
    m_singleColumn = single;
    const auto holder = [](QWidget *content) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(space::none, space::none, scrollbarRoom, scrollbarRoom);
        column->addWidget(content);
        return box;
    };
    if (single) {
        for (QScrollArea *scroll : {m_operativesScroll, m_projectsScroll}) {
            if (QWidget *box = scroll->takeWidget()) {
                // deleteLater() deletes the box with its children, but by then the addWidget()
                // calls below have given the content a new parent. Before the first two-pane
                // layout there is no box to take.
                box->layout()->removeWidget(box->layout()->itemAt(0)->widget());
                box->deleteLater();
            }
        }
        auto *column = static_cast<QVBoxLayout *>(m_column->layout());
        column->addWidget(m_operatives);
        column->addWidget(m_projects);
        column->addStretch(1);
        m_stack->setCurrentWidget(m_columnScroll);
    } else {
        auto *column = static_cast<QVBoxLayout *>(m_column->layout());
        while (QLayoutItem *item = column->takeAt(0)) {
            // Deletes the layout items, the stretch among them, and leaves the widgets; without it
            // a later return to one column would add a second stretch.
            delete item;
        }
        m_operativesScroll->setWidget(holder(m_operatives));
        m_projectsScroll->setWidget(holder(m_projects));
        m_stack->setCurrentIndex(0);
    }
    // Giving a widget a new parent hides it, so both are shown again.
    m_operatives->show();
    m_projects->show();
    // Emitted last, so a listener that asks projectsScroll() gets the view now in use.
    Q_EMIT singleColumnChanged(single);
}

bool TeamSheetPlanningPanels::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // A drag-enter event is a drag-move event by inheritance, so one cast serves both. The
        // event is observed here and goes on to the viewport.
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (auto *viewport = qobject_cast<QWidget *>(watched)) {
            dragUpdatedAt(viewport->mapToGlobal(move->position().toPoint()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pellorin::team_plan
