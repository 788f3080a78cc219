/*
 * Supplies the shared building blocks of the site screens: scroll frame, symbols, icon badge,
 * section headings, and the empty, loading and error views. Views whose form depends on the width
 * derive from MobileAdaptiveView, which clears and rebuilds its layout through build() when the
 * workspace turns wide or narrow. Child widgets are thus thrown away on a change, and whatever
 * build() needs must be kept in members. Only MobileError reaches beyond display, invalidating the
 * data providers when Retry is pressed.
 */
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/text_labels.h"

#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_layout_views.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::site {

// `screen` must not have a layout yet, because this installs one; `inner` passes to the scroll
// area, which is returned for further setup.
QScrollArea *mobileScrollingScreen(QWidget *screen, QWidget *inner) {
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(insets::flush);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // There is no sideways scroll bar, so `inner` has to wrap or shrink to the viewport's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return scroll;
}

QLabel *mobileSymbol(const QString &symbol, const QColor &colour, int size) {
    auto *label = new QLabel;
    // The pixmap is drawn once, for the pixel ratio the label reports now, while the label's size
    // stays in logical pixels.
    label->setPixmap(materialPixmap(symbol, colour, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QLabel *mobileSectionLabel(const QString &text) {
    return sizedLabel(text, 14, QFont::Black, QStringLiteral("primary"), false);
}

// Does not call refresh(): during this constructor a virtual build() would not reach the derived
// class. Derived constructors call it themselves once their members are set.
MobileAdaptiveView::MobileAdaptiveView(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(insets::flush);
}

// Rebuilds only if the form differs from the one last built, so it can be called on any event
// without losing the current children.
void MobileAdaptiveView::refresh() {
    const bool wide = MobileTwoPaneLayout::isWideOf(this);
    if (m_builtWide == wide) {
        return;
    }
    // Recorded before building, so a refresh() reached from within build() returns at once.
    m_builtWide = wide;
    // Without this the new form would be added below the old one.
    clearLayout(m_layout);
    build(m_layout, wide);
}

bool MobileAdaptiveView::event(QEvent *event) {
    // Each of these can come after the view has moved under another workspace, so both the
    // connection and the form are settled again.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) {
        // Drops the earlier connection first; otherwise every show would add one more, and a
        // workspace left behind could still trigger a refresh.
        QObject::disconnect(m_follow);
        // With no workspace above, nothing is followed, but the refresh() below still picks a
        // form.
        if (MobileWorkspaceSize *workspace = MobileWorkspaceSize::of(this)) {
            m_follow = connect(workspace, &MobileWorkspaceSize::wideChanged, this, [this] { refresh(); });
        }
        refresh();
    }
    return QWidget::event(event);
}

MobileIconBadge::MobileIconBadge(QString symbol, QColor colour, QWidget *parent)
    : MobileAdaptiveView(parent), m_symbol(std::move(symbol)), m_colour(std::move(colour)) {
    // Gives the badge a size before it has a parent; the later parent change checks the form
    // again.
    refresh();
}

void MobileIconBadge::build(QVBoxLayout *layout, bool wide) {
    const site::IconBadgeMetrics metrics = site::iconBadgeMetrics(wide, mobileIsCompactPhone(this));
    // Set in build() rather than in the constructor because the side length depends on the form
    // and must change together with the tile.
    setFixedSize(metrics.side, metrics.side);
    layout->addWidget(new IconTile(m_symbol, m_colour, metrics.side, metrics.icon, radius::card));
}

TabletEmptyPanel::TabletEmptyPanel(QString symbol, QString title, QString message, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabletEmptyPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    // Limits the line length on wide screens; the row below shares out what is left.
    panel->setMaximumWidth(500);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(space::sections, space::page, space::sections, space::page);
    column->setSpacing(space::items);
    column->addWidget(mobileSymbol(symbol, QColor::fromRgba(siteRole::accent), 32), 0, Qt::AlignHCenter);
    auto *heading = sizedLabel(title, 20, QFont::Bold, QStringLiteral("primary"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *text = sizedLabel(message, 14, QFont::Normal, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // Centred by stretches rather than an alignment flag: an aligned widget gets
    // its width hint and its wrapped texts are then squeezed to one line.
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    // Only the panel has a stretch factor, so it takes the width first, up to its maximum. In a
    // row 800 wide it gets 500 and the two sides 150 each; in a row 400 wide it takes everything.
    centred->addWidget(panel, 4);
    centred->addStretch();
    outer->addStretch();
    outer->addLayout(centred);
    outer->addStretch();
}

MobileEmpty::MobileEmpty(QString title, QString message, QWidget *parent)
    : MobileAdaptiveView(parent), m_title(std::move(title)), m_message(std::move(message)) {
    setObjectName(QStringLiteral("mobileEmpty"));
    refresh();
}

void MobileEmpty::build(QVBoxLayout *layout, bool wide) {
    // The wide form leaves the whole view to the panel, which centres itself, so no stretches are
    // added here.
    if (wide) {
        layout->addWidget(new TabletEmptyPanel(QStringLiteral("folder_open"), m_title, m_message));
        return;
    }
    // Pairs with the stretch at the end to centre logo and texts vertically.
    layout->addStretch();
    layout->addWidget(new PellorinLogo(210), 0, Qt::AlignHCenter);
    auto *heading = sizedLabel(m_title, 24, QFont::Black, QStringLiteral("primary"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto *text = sizedLabel(m_message, 15, QFont::Bold, QStringLiteral("primary"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
}

MobileLoading::MobileLoading(QWidget *parent) : MobileAdaptiveView(parent) {
    setObjectName(QStringLiteral("mobileLoading"));
    refresh();
}

void MobileLoading::build(QVBoxLayout *layout, bool wide) {
    // This stretch and the last one centre either form vertically.
    layout->addStretch();
    if (wide) {
        layout->addWidget(new PellorinLoadingState(QStringLiteral("Opening workspace"),
                                                   QStringLiteral("Getting the latest project records")));
    } else {
        auto *card = new PanelFrame(site::mobilePanelDecoration(std::nullopt, QColor::fromRgba(siteRole::accent)));
        card->setFixedWidth(250);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(space::groups, space::sections, space::groups, space::sections);
        inner->setSpacing(space::items);
        inner->addWidget(new PellorinLogo(150), 0, Qt::AlignHCenter);
        auto *bar = new QProgressBar;
        // An empty range turns the bar into a moving busy indicator, as there is no progress to
        // measure.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        inner->addWidget(bar);
        auto *text = sizedLabel(QStringLiteral("Preparing your site workspace…"), 13, QFont::DemiBold,
                                QStringLiteral("primary"));
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
        layout->addWidget(card, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

MobileError::MobileError(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobileError"));
    auto *layout = new QVBoxLayout(this);
    // The factor of 1 gives the spare height to the message, so the button sits beneath it. The
    // nested view adapts to the width by itself, which is why this class needs no build().
    layout->addWidget(new MobileEmpty(QStringLiteral("Connection interrupted"),
                                      QStringLiteral("The server took too long to respond. Please try again.")),
                      1);
    auto *retry = primaryButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("mobileRetry"));
    connect(retry, &QPushButton::clicked, this, &MobileError::retry);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_retry = retry;
}

// Looks up the container at the time of the press, from wherever the view is placed then; without
// one the press does nothing. The view does not remove itself: it stays until its owner replaces
// it.
void MobileError::retry() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    // The view is not told which request failed, so every source listed here is invalidated, from
    // the workspace to the records.
    container->invalidate(activeWorkspaceProvider);
    container->invalidate(currentWorkspaceMemberProvider);
    container->invalidate(projectsProvider);
    container->invalidate(mobileTenderProjectsProvider);
    // The family calls name no single project, so the reset is not limited to the one on screen.
    container->invalidateFamily(projectActionItemsProvider);
    container->invalidateFamily(projectPhotoLogItemsProvider);
}

// Has a single form for every width, unlike MobileEmpty, and is a panel itself, so it can stand
// among other rows of a column.
MobileFeatureEmptyState::MobileFeatureEmptyState(QString symbol, QString title, QString message, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::groups, space::sections, space::groups, space::sections);
    column->setSpacing(space::related);
    const QColor accent = QColor::fromRgba(siteRole::accent);
    auto *tile =
        new PanelFrame(site::PanelDecoration{site::withOpacity(accent, 0.16), site::withOpacity(accent, 0.30), 14});
    // The fixed size keeps the tile square; a symbol of 26 centred in 52 leaves 13 on each side.
    tile->setFixedSize(52, 52);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->addWidget(mobileSymbol(symbol, accent, 26), 0, Qt::AlignCenter);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto *heading = sizedLabel(title, 17, QFont::Black, QStringLiteral("primary"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *text = sizedLabel(message, 13, QFont::Normal, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
}

MobileSectionHeading::MobileSectionHeading(QString title, int count, QString symbol, QColor colour, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    row->addWidget(mobileSymbol(symbol, colour, 20));
    auto *heading = sizedLabel(title, 16, QFont::Black, QStringLiteral("primary"), false);
    // The factor of 1 lets the title take the free width, which pushes the count to the right
    // edge.
    row->addWidget(heading, 1);
    // The count is shown as given, so an empty section reads 0 rather than losing its pill.
    row->addWidget(new Pill(QString::number(count), site::withOpacity(colour, 0.14), site::withOpacity(colour, 0.32),
                            colour, 12, QFont::Black));
}

} // namespace pellorin::site
