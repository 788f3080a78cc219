/*
 * Builds the widget tree of a scrolling page with an action below it, and the report lists that
 * use such a page. reportListScreen stacks the caller's widgets in one column from captureColumn,
 * then passes that column and the add action to capturePage, which wraps both. No state is kept
 * between calls: once a widget is in a layout, Qt's parent links own it.
 */
#include "features/site/presentation/site_report_list.h"

#include "core/theme/metrics.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace pellorin::site::report_list {

namespace {

constexpr double reportListPageWidth = 820;

} // namespace

QWidget *capturePage(QWidget *content, QWidget *bottom) {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    auto *scrolling = new QWidget;
    mobileScrollingScreen(scrolling, new MobilePageFrame(content, reportListPageWidth));
    // Stretch 1 gives the spare height to the scrolling part; the foot, added with stretch 0,
    // keeps its own height.
    column->addWidget(scrolling, 1);
    auto *foot = new QWidget;
    auto *footRow = new QVBoxLayout(foot);
    footRow->setContentsMargins(space::groups, space::related, space::groups, space::groups);
    footRow->addWidget(new MobilePageFrame(bottom, reportListPageWidth));
    column->addWidget(foot);
    return page;
}

// `layout` is an out parameter and must not be null. The layout it receives belongs to the
// returned box, so the caller must not delete it.
QWidget *captureColumn(QVBoxLayout **layout, int spacing) {
    auto *box = new QWidget;
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(insets::flush);
    (*layout)->setSpacing(spacing);
    return box;
}

QWidget *reportListScreen(const ReportList &list) {
    QVBoxLayout *layout = nullptr;
    QWidget *content = captureColumn(&layout, space::items);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    if (list.topBar) {
        layout->addWidget(list.topBar);
    }
    layout->addWidget(sizedLabel(list.projectName, 12, QFont::Normal, QStringLiteral("secondary")));
    for (QWidget *widget : list.above) {
        layout->addWidget(widget);
    }
    if (list.countLine) {
        layout->addWidget(list.countLine);
    }
    if (list.reports.isEmpty()) {
        if (list.emptyState) {
            layout->addWidget(list.emptyState);
        }
    } else {
        // The unused empty state is not put in any layout, so no parent would free it. Deleting
        // null does nothing.
        delete list.emptyState;
        for (QWidget *report : list.reports) {
            layout->addWidget(report);
        }
    }
    for (QWidget *widget : list.below) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return capturePage(content, list.addButton);
}

QWidget *noReportsPanel(const QString &objectName, const QString &message) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(objectName);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::panel);
    column->addWidget(sizedLabel(message, 14, QFont::Bold, QStringLiteral("primary")));
    return panel;
}

} // namespace pellorin::site::report_list
