/*
 * Frames a site-app sheet, sizes it to its content and controls how it closes. The constructor
 * decides the wide or narrow form once, and title size, placement and outline all follow that
 * choice. Showing the sheet calls place(), whose new size reaches resizeEvent(); the mask set
 * there and the painted ground both come from outline(). The user's ways out pass through
 * closeByUser(), while code uses reject(), accept() or done(). openMobileSheet() shows a sheet,
 * waits for its result and deletes it.
 */
#include "features/site/presentation/site_sheet.h"
#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"

#include "core/platform/dialog_result.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/typed_input_guard.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pellorin::site {

MobileBottomSheetShell::MobileBottomSheetShell(QWidget *context, QString symbol, QColor accent, QString title,
                                               QWidget *content, QWidget *footer, int maxWidth)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint), m_context(context), m_footer(footer),
      m_maxWidth(std::min(maxWidth, site::sheetMaximumWidth)),
      m_guard(new TypedInputGuard(this, TypedInputGuard::UserCloses::leftToDialog)) {
    setObjectName(QStringLiteral("mobileBottomSheet"));
    // Parented to the window, which sits above the app's provider container: the
    // sheet keeps the container of the screen it opens over, so what runs inside
    // it reads the app's ports.
    if (state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr) {
        state::attachProviderContainer(this, container);
    }
    // The site app is always dark, also where the window around it is not.
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    // Leaves the window without a background of its own, so paintEvent() supplies the only ground
    // and nothing is drawn outside the outline.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    m_wide = MobileTwoPaneLayout::isWideOf(context);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::items);
    headerRow->addWidget(new MobileIconBadge(symbol, accent));
    m_title = sizedLabel(title, site::sheetTitlePoints(m_wide, footer != nullptr), m_wide ? QFont::Bold : QFont::Black,
                         QStringLiteral("primary"));
    m_title->setObjectName(QStringLiteral("mobileSheetTitle"));
    headerRow->addWidget(m_title, 1);
    m_close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("mobileSheetClose"));
    // Goes to closeByUser(), not reject(), so that unsaved input is asked about.
    connect(m_close, &QToolButton::clicked, this, &MobileBottomSheetShell::closeByUser);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::panel);
    outer->setSpacing(space::none);
    auto *scrolled = new QWidget;
    auto *scrolledColumn = new QVBoxLayout(scrolled);
    scrolledColumn->setContentsMargins(insets::flush);
    scrolledColumn->setSpacing(space::none);
    // With a footer the header is pinned as well, outside the scroll area. Without one it becomes
    // the first item of the scrolled column and moves away with the content.
    if (footer) {
        outer->addWidget(header);
        outer->addSpacing(18);
    } else {
        scrolledColumn->addWidget(header);
        scrolledColumn->addSpacing(18);
    }
    scrolledColumn->addWidget(content);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("mobileSheetScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The sheet's own ground shows through, edge to edge, under what scrolls.
    setStyleRole(m_scroll, "surface", QStringLiteral("clear"));
    m_scroll->setWidget(scrolled);
    outer->addWidget(m_scroll, 1);
    if (footer) {
        auto *rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        setStyleRole(rule, "surface", QStringLiteral("divider"));
        rule->setFixedHeight(1);
        outer->addSpacing(8);
        outer->addWidget(rule);
        outer->addSpacing(12);
        outer->addWidget(footer);
    }
}

// Measures the content and fixes size and position from it. Nothing else here measures, so content
// that grows while the sheet is open scrolls until place() is called again. Without a parent
// window it falls back to a 390 by 844 area at the origin.
void MobileBottomSheetShell::place() {
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? window->geometry() : QRect(0, 0, 390, 844);
    const int width = std::min(m_maxWidth, area.width());
    // With a footer, the header, the rule and the gaps lie outside the scrolled widget and are
    // missing from its hint, so the footer's hint plus a flat 80 is added. A hint of 400, margins
    // of 40 in total and a footer of 50 give 570.
    const int contentHeight = m_scroll->widget()->sizeHint().height() + layout()->contentsMargins().top() +
                              layout()->contentsMargins().bottom() +
                              (m_footer ? m_footer->sizeHint().height() + 80 : 0);
    // The share is cut to whole pixels: 0.9 of 844 is 759.6 and becomes 759.
    const int cap = m_heightShare ? int(area.height() * *m_heightShare) : area.height();
    if (m_wide) {
        const int tallest = std::min(cap, site::wideSheetMaximumHeight(area.height()));
        const int height = std::min(contentHeight, tallest);
        // The lower bound of 200 gives way when even that does not fit. Content of 120 gets 200
        // where 600 is allowed, but 150 where only 150 is allowed.
        setFixedSize(width, std::max(height, std::min(200, tallest)));
        // Uses this->height(), the size just set, because the local `height` may be below the
        // applied minimum and would put the sheet off centre.
        move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - this->height()) / 2);
    } else {
        // The gap kept free above the sheet. In a window 844 high the sheet reaches at most 810
        // without a footer and 832 with one; shorter content keeps its own height, with no minimum
        // in this form.
        const int above = m_footer ? 12 : 34;
        const int height = std::min({contentHeight, area.height() - above, cap});
        setFixedSize(width, height);
        move(area.x() + (area.width() - width) / 2, area.y() + area.height() - height);
    }
}

void MobileBottomSheetShell::markSaved() { m_guard->markSaved(); }

bool MobileBottomSheetShell::hasUnsavedInput() const { return m_guard->hasUnsavedInput(); }

// Also reached from close(), since QDialog's close handler calls reject() on a visible dialog; a
// refusal here therefore keeps the sheet open. accept() and done() do not pass through this check.
void MobileBottomSheetShell::reject() {
    if (m_mayClose && !m_mayClose()) {
        return;
    }
    QDialog::reject();
}

void MobileBottomSheetShell::closeByUser() {
    // Asked before the input guard, so the user gets no question about discarding while closing is
    // refused anyway.
    if (m_mayClose && !m_mayClose()) {
        return;
    }
    m_guard->closeByUser();
}

void MobileBottomSheetShell::keyPressEvent(QKeyEvent *event) {
    // Caught before QDialog, whose own Escape handling would call reject() and skip the question
    // about unsaved input.
    if (event->matches(QKeySequence::Cancel)) {
        closeByUser();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MobileBottomSheetShell::closeEvent(QCloseEvent *event) {
    // The window's close button; a close() of code's own is a reject() as ever.
    if (event->spontaneous() && isVisible()) {
        // Ignored whatever the answer will be: the window has to stay while the user is asked, and
        // closing is then up to closeByUser().
        event->ignore();
        closeByUser();
        return;
    }
    QDialog::closeEvent(event);
}

void MobileBottomSheetShell::showEvent(QShowEvent *event) {
    // Comes before the base call: move() marks the dialog as positioned, which keeps QDialog from
    // centring it over its parent.
    place();
    QDialog::showEvent(event);
}

QPainterPath MobileBottomSheetShell::outline() const {
    const QRectF box = rect();
    QPainterPath path;
    if (m_wide) {
        path.addRoundedRect(box, 20, 20);
        return path;
    }
    // Only the top corners are rounded: the sheet stands on the window's bottom
    // edge.
    path.addRoundedRect(box.adjusted(0, 0, 0, 30), 30, 30);
    // The rounded box reaches 30 below the sheet, and the clip cuts that part off. For a sheet 600
    // high the lower curves lie between 600 and 630, so the visible bottom corners stay square.
    QPainterPath clip;
    clip.addRect(box);
    return path.intersected(clip);
}

void MobileBottomSheetShell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(), QColor::fromRgba(siteRole::sheet));
}

void MobileBottomSheetShell::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // Outside its rounded corners the sheet is not there at all: where the
    // windowing system does not blend a see-through window over what lies under
    // it, the corners would show black.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

// Takes over `sheet`, which must be non-null and created with new, since it is deleted here. The
// guard covers a sheet destroyed during the wait, for example together with its parent window.
// Deletion is deferred because the coroutine may resume from inside the sheet's own closing.
QCoro::Task<int> openMobileSheet(MobileBottomSheetShell *sheet) {
    QPointer<MobileBottomSheetShell> guard(sheet);
    DialogResult finished(sheet);
    sheet->open();
    const int result = co_await finished;
    if (guard) {
        guard->deleteLater();
    }
    co_return result;
}

} // namespace pellorin::site
