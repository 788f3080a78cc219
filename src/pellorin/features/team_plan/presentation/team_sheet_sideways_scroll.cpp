/*
 * Keeps a scroll area's fixed height equal to its content's. The height is worked out at
 * construction, at each layout request the event filter sees on the content, and at each resize,
 * as the width decides whether room for the scrollbar is added.
 */
#include "features/team_plan/presentation/team_sheet_sideways_scroll.h"

#include "core/theme/pellorin_theme.h"

#include <QEvent>
#include <QScrollBar>

namespace pellorin::team_plan {

TeamSheetSidewaysScroll::TeamSheetSidewaysScroll(QWidget *content, int minimumContentWidth, QWidget *parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleRole(this, "surface", QStringLiteral("clear"));
    content->setMinimumWidth(minimumContentWidth);
    setWidget(content);
    content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fitHeight();
}

bool TeamSheetSidewaysScroll::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitHeight();
    }
    return QScrollArea::eventFilter(watched, event);
}

void TeamSheetSidewaysScroll::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    fitHeight();
}

void TeamSheetSidewaysScroll::fitHeight() {
    QWidget *content = widget();
    if (!content) {
        return;
    }
    const bool sideways = width() < content->minimumWidth();
    const int bar = sideways ? horizontalScrollBar()->sizeHint().height() : 0;
    const int height = content->sizeHint().height() + bar;
    // Setting the height can bring another resize event, which calls this again; the check ends
    // that round. The minimum is compared too, since a height that happens to match may not be
    // fixed yet.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

} // namespace pellorin::team_plan
