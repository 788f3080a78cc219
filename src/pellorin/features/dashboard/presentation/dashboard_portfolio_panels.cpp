/*
 * Draws the portfolio part of the dashboard: link rows, status chips and their filter bar, the
 * hero with its due lists and financial card, the pre-construction overview and the performance
 * summary. Data enters through setChips, setInputs or setTenders; domain functions turn it into
 * figures, which become texts on cards inside a DashboardCardGrid. To limit layout work, new input
 * is compared with what is on screen, and unchanged chips, cards or tiles are kept. Clicks leave
 * through callbacks or navigation. Whether a list is open is held by the hero or the overview
 * panel, because the cards themselves are replaced when toggled.
 */
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "shared/kit/symbol_label.h"
#include "core/theme/contrast.h"
#include "core/theme/dashboard_palette.h"

#include "core/theme/pellorin_theme.h"

#include "core/navigation/app_navigation.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace portfolio_panels {
namespace {

const QColor returnsAmber(dashboardpalette::tenderReturns);

// Passes the whole project along with the location as its extra value. Without a current
// navigation the call does nothing.
void openProject(const Project &project) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replaceWith(QStringLiteral("/projects/") + project.id, QVariant::fromValue(project));
    }
}

// The hero's card encodes the id as a URI component; the overview's rows pass it as it is.
void openTender(const QString &id, bool encoded) {
    // Encoding keeps an id in one query value: "A 12/3" becomes "A%2012%2F3".
    dashboardGo(QStringLiteral("/pre-construction?tender=") +
                (encoded ? QString::fromUtf8(QUrl::toPercentEncoding(id)) : id));
}

// Stacks the children in the order given and takes them over through the layout. The host has no
// parent yet, so the caller must place it. Callers rely on its layout being a QVBoxLayout when
// they add a stretch at the end.
QWidget *columnOf(const QList<QWidget *> &children, int spacing) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    return host;
}

// A card of the hero or the overview: icon tile, title and badge pill above the content.
QWidget *cardFrame(const QString &objectName, const QString &symbol, const QString &title, const QColor &accent,
                   const QString &badge, QWidget *content, int minimumHeight = 0) {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    head->addWidget(cardTitleIcon(symbol, accent), 0, Qt::AlignVCenter);
    // The title wraps rather than cut: a narrow card shows "in next 14 days" on a second line.
    auto *titleLabel = new QLabel(title);
    titleLabel->setWordWrap(true);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    setStyleRole(titleLabel, "textRole", QStringLiteral("title"));
    head->addWidget(titleLabel, 1);
    // An empty badge leaves the pill out, and the title then takes the whole rest of the head row.
    if (!badge.isEmpty()) {
        auto *pill = new Pill(badge, QStringLiteral("accent"));
        pill->setObjectName(QStringLiteral("cardBadge"));
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    layout->addLayout(head);
    // The stretch gives the content the height left under the head, so cards stretched to the same
    // row height keep their heads aligned at the top.
    layout->addWidget(content, 1);
    auto *card = new PortalPanel(body, insets::panel);
    card->setObjectName(objectName);
    // Zero, the default, leaves the height to the content. A positive value is a lower bound, so a
    // card with more rows can still grow past it.
    if (minimumHeight > 0) {
        card->setMinimumHeight(minimumHeight);
    }
    return card;
}

// "Nothing due" beside a check badge, over the panel's empty message.
QWidget *nothingDue(const QColor &accent, const QString &message) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("nothingDue"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    row->addWidget(portfolioClearIcon(accent), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(roleLabel(QStringLiteral("Nothing due"), QStringLiteral("section")));
    QLabel *text = roleLabel(message, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("emptyMessage"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return box;
}

// A line of a date list: accent bar, name over detail, chevron.
QWidget *dateLine(const QString &objectName, const QColor &accent, const QString &name, const QString &detail,
                  std::function<void()> open) {
    // The row itself is the click target and owns the open callback. Its layout holds the bar at
    // 0, the texts at 1 and the chevron at 2; the pre-construction overview inserts a label by
    // these positions, so a change of order here must be matched there.
    auto *line = new DashboardLinkRow(std::move(open));
    line->setObjectName(objectName);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(space::none, space::tight, space::none, space::tight);
    row->setSpacing(space::related);
    auto *bar = new QFrame;
    bar->setFixedWidth(4);
    // A plain frame does not fill itself with its Window colour; without this flag the accent set
    // in the palette below would not show.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, accent);
    bar->setPalette(palette);
    row->addWidget(bar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    // The name is elided rather than wrapped, so a long one does not make the row taller.
    auto *title = new ElidingLabel(name);
    title->setObjectName(QStringLiteral("lineName"));
    texts->addWidget(title);
    QLabel *sub = roleLabel(detail, QStringLiteral("caption"), false);
    sub->setObjectName(QStringLiteral("lineDetail"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(line), 18), 0, Qt::AlignVCenter);
    return line;
}

// "Show fewer ..." when expanded, else "+n more in this period".
QWidget *toggleLink(bool expanded, int hidden, const QString &fewer, std::function<void()> toggle) {
    // hidden is used only for the closed text: five entries with three shown give "+2 more in this
    // period". When expanded, the count is ignored and the fewer text stands instead.
    PellorinButton *link = textButton(
        expanded ? fewer : QStringLiteral("+") + QString::number(hidden) + QStringLiteral(" more in this period"),
        expanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"));
    link->setObjectName(QStringLiteral("toggleLink"));
    // toggle is called directly, so it must hold a function. The link does not change its own
    // text; the owner flips its state and builds a new card with a new link.
    QObject::connect(link, &QPushButton::clicked, link, [toggle = std::move(toggle)] { toggle(); });
    return link;
}

QWidget *metricGrid(const QList<std::tuple<QString, QString, QColor>> &metrics) {
    // The width is ignored: there are two columns at any size, so four metrics make two rows of
    // two.
    auto *grid = new DashboardCardGrid([](int) { return 2; }, 8);
    QList<QWidget *> tiles;
    for (const auto &[label, value, colour] : metrics) {
        auto *tile = new PortfolioSummaryMetric(label, value, colour, QString(), false);
        // The label is part of the object name, so a single tile can be found by it, as in
        // "metric:Decisions".
        tile->setObjectName(QStringLiteral("metric:") + label);
        tiles << tile;
    }
    grid->setCards(tiles);
    return grid;
}

} // namespace
} // namespace portfolio_panels

DashboardLinkRow::DashboardLinkRow(std::function<void()> action, QWidget *parent)
    : QFrame(parent), m_action(std::move(action)) {
    // Strong focus lets the row be reached by Tab as well as by click, which the key handler below
    // needs in order to receive keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void DashboardLinkRow::activate() {
    if (m_action) {
        m_action();
    }
}

void DashboardLinkRow::mouseReleaseEvent(QMouseEvent *event) {
    // Acts on release, not on press, and only while the pointer is still over the row, so dragging
    // off before letting go cancels the click. Other buttons go on to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DashboardLinkRow::keyPressEvent(QKeyEvent *event) {
    // Return, the keypad's Enter and Space act like a click. Other keys must reach the base class,
    // or the parents would never see them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QFrame::keyPressEvent(event);
}

DashboardStatusChip::DashboardStatusChip(const DashboardStatusChipModel &model, std::function<void()> tap,
                                         QWidget *parent)
    : QWidget(parent), m_model(model), m_tap(std::move(tap)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The chip paints its own text, so without this name assistive tools would have nothing to
    // read. It is set once; setChips makes new chips when a label or count changes.
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Joins label and count, as in "Live 4". The painting, the size hint and the accessible name share
// this text, so the measured width matches what is drawn.
QString DashboardStatusChip::text() const { return m_model.label + QLatin1Char(' ') + QString::number(m_model.count); }

QSize DashboardStatusChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // The width must cover what paintEvent keeps free beside the text: 24 on the left for the dot
    // and 10 on the right. The 40 added here holds both with a few pixels over. If those insets
    // grow, this number has to grow too, because the size policy is fixed and the text would be
    // cut.
    return {metrics.horizontalAdvance(text()) + 40, metrics.height() + 14};
}

void DashboardStatusChip::tap() {
    if (m_tap) {
        m_tap();
    }
}

void DashboardStatusChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius makes the ends full half circles at any font size.
    const qreal radius = area.height() / 2;
    QColor fill = PortalTheme::softSurface(this);
    QColor border = PortalTheme::divider(this);
    QColor ink = PortalTheme::titleText(this);
    const QColor accent = dashboardAccentColour(m_model.accent);
    if (m_model.selected) {
        fill = accent;
        // Only the fill is made translucent; border and dot keep the full accent. As the fill is
        // see-through, the ink below is chosen against the fill laid over the panel, not against
        // the fill alone.
        fill.setAlphaF(0.18);
        border = accent;
        // The text keeps the chip's hue, lifted or deepened where the hue itself would not read on
        // its own tint over the panel.
        ink = contrast::readableInk(accent, contrast::laidOver(fill, PortalTheme::panelBackground(this)));
    }
    QPainterPath pill;
    pill.addRoundedRect(area, radius, radius);
    painter.fillPath(pill, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(pill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // The dot has radius 4 around x = 14, so it covers 10 to 18 and stays clear of the text, which
    // starts at 24. It takes the accent whether or not the chip is selected.
    painter.drawEllipse(QPointF(14, area.center().y()), 4, 4);
    painter.setPen(ink);
    painter.drawText(area.adjusted(24, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void DashboardStatusChip::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DashboardStatusChip::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

DashboardStatusFilterBar::DashboardStatusFilterBar(QWidget *parent)
    : QWidget(parent), m_headline(roleLabel(QString(), QStringLiteral("section"), false)), m_row(new QWidget) {
    setObjectName(QStringLiteral("dashboardStatusFilterBar"));
    m_headline->setObjectName(QStringLiteral("statusHeadline"));
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(insets::flush);
    rowLayout->setSpacing(space::related);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_row);
    // Lets the row widget grow to the width of the scroll area, so the leading stretch has room to
    // push the chips right. When the chips need more than that width, the row scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    // The direction set here is provisional; resizeEvent chooses it from the width.
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::items);
    m_layout->addWidget(m_headline);
    m_layout->addWidget(scroll, 1);
}

void DashboardStatusFilterBar::setChips(const QList<DashboardStatusChipModel> &chips, const QString &headline,
                                        std::function<void(const DashboardStatusChipModel &)> tap) {
    // Headline and callback are taken before the chips are compared. Chips that are kept call
    // through m_tap of the bar, so they use the new callback even though their widgets are old.
    m_headline->setText(headline);
    m_tap = std::move(tap);
    // The same chips again (a refresh that changed no count) keep their widgets: made anew, they
    // would be laid out anew after the row was painted.
    const auto same = [](const DashboardStatusChipModel &a, const DashboardStatusChipModel &b) {
        // Compares the fields one by one; a field added to the model that changes how a chip looks
        // or acts has to be added here, or old chips would be kept after it changed.
        return a.label == b.label && a.count == b.count && a.accent == b.accent && a.selected == b.selected &&
               a.status == b.status && a.pipeline == b.pipeline;
    };
    // The sizes are compared first because this form of std::equal reads as many chips from
    // m_chips as the new list holds and would run past the end of a shorter one.
    if (m_chips.size() == chips.size() &&
        std::equal(chips.cbegin(), chips.cend(), m_chips.cbegin(),
                   [&same](const DashboardStatusChipModel &model, const DashboardStatusChip *chip) {
                       return same(model, chip->model());
                   })) {
        return;
    }
    qDeleteAll(m_chips);
    m_chips.clear();
    auto *rowLayout = static_cast<QHBoxLayout *>(m_row->layout());
    // Deleted chips take their layout items with them, but the stretch from the last build
    // remains. Left in place, one more stretch would gather with each new set of chips.
    while (QLayoutItem *item = rowLayout->takeAt(0)) {
        delete item;
    }
    // The stretch goes in before the chips, so they sit at the right end of the row.
    rowLayout->addStretch();
    for (const DashboardStatusChipModel &model : chips) {
        // The model is captured by value, because the caller's list need not outlive this call
        // while the chip does.
        auto *chip = new DashboardStatusChip(model, [this, model] {
            // A copy: the call may set new chips, and with them a new m_tap, while it runs.
            const auto tap = m_tap;
            if (tap) {
                tap(model);
            }
        });
        rowLayout->addWidget(chip);
        m_chips << chip;
    }
    // A chip's height depends on the font and not on its text, so the first one speaks for the
    // row. With a text height of 16, a chip is 30 high and the strip 44. With no chips the strip
    // closes to 0.
    const int height = m_chips.isEmpty() ? 0 : m_chips.first()->sizeHint().height() + 14;
    // QScrollArea puts its widget inside a viewport, so the row's parent is the viewport and the
    // parent of that is the scroll area itself. The height must be set there; changing the nesting
    // in the constructor would make this reach the wrong widget.
    m_row->parentWidget()->parentWidget()->setFixedHeight(height);
}

QString DashboardStatusFilterBar::headline() const { return m_headline->text(); }

QList<DashboardStatusChip *> DashboardStatusFilterBar::chips() const { return m_chips; }

bool DashboardStatusFilterBar::headlineBeside() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

void DashboardStatusFilterBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At exactly besideWidth the headline still stands beside the chips.
    m_layout->setDirection(width() < besideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

TenderReturnsPortfolioCard::TenderReturnsPortfolioCard(const QList<PreconstructionTenderSummary> &tenders,
                                                       bool expanded, std::function<void()> toggle, QWidget *parent)
    : QWidget(parent) {
    // The card is a snapshot of the list and the open state it was given. It has no way to change
    // them itself: the link calls toggle, and the hero answers by making a new card.
    setObjectName(QStringLiteral("tenderReturnsCard"));
    QList<QWidget *> rows;
    if (tenders.isEmpty()) {
        rows << portfolio_panels::nothingDue(portfolio_panels::returnsAmber,
                                             QStringLiteral("No tender returns are due in the next 14 days."));
    } else {
        // A closed card shows at most three rows: five tenders give three, two give two. Capping
        // by the list's size keeps at(i) in range.
        const qsizetype shown = expanded ? tenders.size() : std::min<qsizetype>(3, tenders.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const PreconstructionTenderSummary &tender = tenders.at(i);
            // Only the id goes into the click handler, so the row does not depend on the caller's
            // list after construction.
            rows << portfolio_panels::dateLine(QStringLiteral("tenderReturnLine"), portfolio_panels::returnsAmber,
                                               tender.name, tenderReturnLineDetail(tender),
                                               [id = tender.id] { portfolio_panels::openTender(id, true); });
        }
        // With three or fewer tenders nothing is hidden, so there is no link, even when the open
        // state is set.
        if (tenders.size() > 3) {
            rows << portfolio_panels::toggleLink(expanded, int(tenders.size() - 3),
                                                 QStringLiteral("Show fewer tenders"), toggle);
        }
    }
    QWidget *content = portfolio_panels::columnOf(rows, space::tight);
    // The card may be stretched to the height of its neighbours; the trailing stretch takes that
    // extra height, so the rows stay together at the top.
    qobject_cast<QVBoxLayout *>(content->layout())->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(portfolio_panels::cardFrame(
        QStringLiteral("tenderReturnsFrame"), QStringLiteral("event"), QStringLiteral("Tender returns in next 14 days"),
        portfolio_panels::returnsAmber,
        tenders.isEmpty() ? QStringLiteral("All clear") : QString::number(tenders.size()) + QStringLiteral(" due"),
        content));
}

PortfolioHero::PortfolioHero(std::function<void()> clearPeriod, std::function<void()> pickPeriod, QWidget *parent)
    : QWidget(parent), m_clearPeriod(std::move(clearPeriod)), m_pickPeriod(std::move(pickPeriod)),
      m_layout(new QVBoxLayout), m_cards(new DashboardCardGrid(
                                     [this](int width) {
                                         // 99 stands for "all in one row", since the grid caps the
                                         // columns by the number of cards. Narrower, or when the
                                         // financial card would be squeezed, the cards go two to a
                                         // row, and below twoColumnWidth one under another.
                                         if (width >= oneRowWidth && financialFitsOneRow(width)) {
                                             return 99;
                                         }
                                         return width >= twoColumnWidth ? 2 : 1;
                                     },
                                     14)) {
    setObjectName(QStringLiteral("portfolioHero"));
    auto *body = new QWidget;
    body->setLayout(m_layout);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::items);
    m_layout->addWidget(m_cards);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::panel));
    // Runs once on the default inputs, so the header and the cards exist before setInputs is first
    // called. It needs m_layout and m_cards in place, which is why it comes last.
    rebuild();
}

void PortfolioHero::setInputs(const PortfolioHeroInputs &inputs) {
    // The inputs are stored whole because rebuild, toggle and a later click on a project row read
    // them again.
    m_inputs = inputs;
    rebuild();
}

bool PortfolioHero::expanded(List list) const { return m_expanded[int(list)]; }

// The flag belongs to the hero and outlives the cards. It is part of the texts a card is compared
// by, so the rebuild makes only this list's card anew. It also stays set if the list shrinks to
// three rows or fewer, and a longer list later opens expanded.
void PortfolioHero::toggle(List list) {
    m_expanded[int(list)] = !m_expanded[int(list)];
    rebuild();
}

void PortfolioHero::rebuild() {
    const QString subtitle =
        m_inputs.showFinancialOverview
            ? QStringLiteral("A current view of portfolio totals, tender returns, upcoming starts, handovers and "
                             "retention releases.")
            : QStringLiteral("Immediate tender returns, upcoming starts, handovers and retention releases.");
    // The header is replaced only when its subtitle changes, which follows showFinancialOverview.
    // Deleting the old one removes it from the layout, and inserting at 0 puts the new one above
    // the cards, which are already there.
    if (!m_header || m_header->subtitleLabel()->text() != subtitle) {
        delete m_header;
        m_header = new PanelHeader(QStringLiteral("Today's Portfolio"), subtitle);
        m_layout->insertWidget(0, m_header);
    }

    // Today is taken afresh on every rebuild, so a hero left open over midnight moves on.
    const PortfolioDueLists due =
        portfolioDueLists(m_inputs.visibleProjects, m_inputs.tenders, dashboard_texts::todayDate());

    // Each card is made again only when the texts it shows (or its open state) change; the others
    // stay as they are, so a change of filter redoes only what it moved.
    const auto keep = [](KeptCard &kept, const QStringList &shown, const std::function<QWidget *()> &make) {
        // make is called during this call or not at all, so the lambdas passed in may hold
        // references to locals of rebuild. The old widget is not deleted here: it is missing from
        // the new card list, so the grid drops it in setCards.
        if (!kept.widget || kept.shown != shown) {
            kept.widget = make();
            kept.shown = shown;
        }
        return kept.widget;
    };
    const auto dueShown = [this](List list, const QList<PortfolioDueProject> &rows) {
        // Rows that are not shown are left out of the comparison, so a change among them does not
        // redo the card, while the total count is always in it. Five closed rows give 2 + 3 × 3 =
        // 11 texts; opened, they give 17. The id is included although it is not visible, because
        // the row's click uses it.
        const qsizetype shown = expanded(list) ? rows.size() : std::min<qsizetype>(3, rows.size());
        QStringList texts{QString::number(rows.size()), expanded(list) ? QStringLiteral("open") : QString()};
        for (qsizetype i = 0; i < shown; ++i) {
            texts << rows.at(i).project.id << rows.at(i).project.projectName << dashboard_texts::date(rows.at(i).date);
        }
        return texts;
    };

    QList<QWidget *> cards;
    QList<int> shares;
    if (m_inputs.showFinancialOverview) {
        const PortfolioFinancialFigures f = portfolioFinancialFigures(m_inputs.periodRows);
        // The order matters, since financialCard reads by position: the period flag at 0, the
        // period line at 1, then the six figures from 2 on. The flag is there because the buttons
        // of the card depend on it. A new figure needs an entry here and one at the same place in
        // that method.
        const QStringList shown{m_inputs.period ? QStringLiteral("period") : QString(),
                                portfolioPeriodLine(m_inputs.period, int(m_inputs.periodRows.size())),
                                dashboard_texts::money(f.currentAgreed),
                                dashboard_texts::money(f.valued),
                                dashboard_texts::money(f.agreedOutstanding),
                                dashboard_texts::moneySigned(f.agreedVariations),
                                dashboard_texts::moneySigned(f.pendingVariations),
                                dashboard_texts::money(f.retentionOwed)};
        cards << keep(m_financial, shown, [this, &shown] { return financialCard(shown); });
        // The financial card weighs 3 and each list card 4. financialFitsOneRow repeats these
        // numbers in its own sum, so they have to change together.
        shares << 3;
    }
    if (m_inputs.maySeePreconstruction) {
        const QList<PreconstructionTenderSummary> &tenders = due.tenderReturns;
        const bool open = expanded(List::tenderReturns);
        const qsizetype count = open ? tenders.size() : std::min<qsizetype>(3, tenders.size());
        QStringList shown{QString::number(tenders.size()), open ? QStringLiteral("open") : QString()};
        for (qsizetype i = 0; i < count; ++i) {
            // Holds what a row displays plus the id it opens, so a kept card cannot show or open
            // something outdated.
            shown << tenders.at(i).id << tenders.at(i).name << tenderReturnLineDetail(tenders.at(i));
        }
        // tenders is captured by reference, which works because keep runs the function at once.
        // The toggle inside captures just the hero, as it is called long after this list is gone.
        cards << keep(m_lists[int(List::tenderReturns)], shown, [this, &tenders, open] {
            return new TenderReturnsPortfolioCard(tenders, open, [this] { toggle(List::tenderReturns); });
        });
        shares << 4;
    }
    // Points into due, which lives until the end of this method. The order here is the order of
    // the cards on screen.
    const std::pair<List, const QList<PortfolioDueProject> *> dateLists[] = {
        {List::starts, &due.starts},
        {List::handovers, &due.handovers},
        {List::retentionReleases, &due.retentionReleases}};
    for (const auto &entry : dateLists) {
        const List list = entry.first;
        const QList<PortfolioDueProject> *rows = entry.second;
        cards << keep(m_lists[int(list)], dueShown(list, *rows), [this, list, rows] { return datePanel(list, *rows); });
        shares << 4;
    }
    // The lists are compared by pointer. Kept cards have the same pointers, so equal lists mean
    // that no card was made, added or removed and the grid can stay as it is. The shares need no
    // test, because they follow from the kind of card.
    if (cards == m_shownCards) {
        return;
    }
    // The grid lets go of the cards it no longer holds; forget them here too.
    for (KeptCard *kept : {&m_financial, &m_lists[0], &m_lists[1], &m_lists[2], &m_lists[3]}) {
        // Happens when a card is no longer wanted, for example when showFinancialOverview is
        // switched off. The grid will delete that widget; keeping the pointer would hand a
        // destroyed card back the next time it is wanted. Clearing the texts as well makes keep
        // start anew.
        if (kept->widget && !cards.contains(kept->widget)) {
            kept->widget = nullptr;
            kept->shown.clear();
        }
    }
    // Must be set before setCards: the grid asks for its column count during that call, and the
    // answer from financialFitsOneRow depends on m_shownCards.
    m_shownCards = cards;
    m_cards->setCards(cards, shares);
}

bool PortfolioHero::financialFitsOneRow(int width) const {
    // Without the financial card no figures can be squeezed, so the width limit alone decides.
    if (!m_financial.widget || !m_shownCards.contains(m_financial.widget)) {
        return true;
    }
    // In one row the overview card gets its share (3 of the cards' shares): enough for one column
    // of whole figures, or the cards go two to a row.
    int widest = 0;
    // Searches the card's whole subtree, because the metric tiles sit in a grid nested inside the
    // frame.
    for (const auto *metric : m_financial.widget->findChildren<PortfolioSummaryMetric *>()) {
        widest = std::max(widest, metric->naturalWidth());
    }
    // Works out the width the grid would give the card: five cards weigh 3 + 4 × 4 = 19 and have
    // four gaps of 14. At a width of 1500 that leaves (1500 - 56) × 3 / 19 = 228. The 14 must
    // equal the spacing given to the grid in the constructor.
    const int shares = 3 + 4 * int(m_shownCards.size() - 1);
    const int card = (width - 14 * int(m_shownCards.size() - 1)) * 3 / shares;
    return card >= widest + 2 * space::groups;
}

// Makes the card from texts that are already formatted, the same ones the hero compares, so what
// is shown and what is compared cannot drift apart. It reads m_inputs just for the period flag,
// which is in those texts too.
QWidget *PortfolioHero::financialCard(const QStringList &shown) {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->addWidget(headingLabel(QStringLiteral("Portfolio financial overview")), 1);
    // The clear button exists only while a period is set. The other button is present in both
    // cases and changes its wording.
    if (m_inputs.period) {
        QToolButton *clear = symbolButton(QStringLiteral("close"), QStringLiteral("Clear reporting period"));
        clear->setObjectName(QStringLiteral("clearPeriod"));
        connect(clear, &QToolButton::clicked, this, [this] { m_clearPeriod(); });
        head->addWidget(clear);
    }
    PellorinButton *pick = outlinedButton(m_inputs.period ? QStringLiteral("Change") : QStringLiteral("Select dates"),
                                          QStringLiteral("edit_calendar"));
    pick->setObjectName(QStringLiteral("pickPeriod"));
    connect(pick, &QPushButton::clicked, this, [this] { m_pickPeriod(); });
    head->addWidget(pick);
    layout->addLayout(head);
    QLabel *line = roleLabel(shown.at(1), QStringLiteral("muted"));
    line->setObjectName(QStringLiteral("periodLine"));
    layout->addWidget(line);
    // The values stand in `shown` after the period flag and line, in this order.
    const QList<std::tuple<QString, QColor, QString>> figures{
        {QStringLiteral("Current agreed"), QColor(dashboardpalette::currentAgreed), QStringLiteral("assignment")},
        {QStringLiteral("Valued / net invoiced"), QColor(dashboardpalette::valuedInvoiced),
         QStringLiteral("description")},
        {QStringLiteral("Agreed outstanding"), QColor(dashboardpalette::agreedOutstanding),
         QStringLiteral("hourglass_empty")},
        {QStringLiteral("Agreed variations"), QColor(dashboardpalette::agreedVariations), QStringLiteral("task_alt")},
        {QStringLiteral("Pending variations · excluded"), QColor(dashboardpalette::pendingVariations),
         QStringLiteral("hourglass_empty")},
        {QStringLiteral("Retention owed"), QColor(dashboardpalette::retentionOwed), QStringLiteral("account_balance")}};
    QList<QWidget *> tiles;
    // The grid's column function below keeps this list for as long as the grid lives. A QPointer
    // turns null when its tile is destroyed, so the function can skip a tile that is gone instead
    // of reading a dead pointer.
    QList<QPointer<PortfolioSummaryMetric>> metrics;
    // Starts after the period flag and line and moves on by one for each figure, so the list above
    // must hold as many entries, in the same order, as the money texts in shown.
    qsizetype at = 2;
    for (const auto &[label, colour, symbol] : figures) {
        auto *tile = new PortfolioSummaryMetric(label, shown.at(at++), colour, symbol, false);
        tile->setObjectName(QStringLiteral("metric:") + label);
        tiles << tile;
        metrics << tile;
    }
    // Three figures a row where each shows its whole label and value, fewer where they would be cut.
    auto *grid = new DashboardCardGrid(
        [metrics](int width) {
            int widest = 1;
            for (const QPointer<PortfolioSummaryMetric> &metric : metrics) {
                if (metric) {
                    widest = std::max(widest, metric->naturalWidth());
                }
            }
            // n tiles need n widths and n - 1 gaps, so adding one gap to the width makes a plain
            // division work. With a gap of 8 and a widest tile of 160, a width of 500 gives 508 /
            // 168 = 3 columns, and 490 gives 498 / 168 = 2. The clamp keeps at least one column
            // when even a single tile does not fit.
            return std::clamp((width + space::related) / (widest + space::related), 1, 3);
        },
        space::related);
    grid->setCards(tiles);
    layout->addWidget(grid);
    layout->addStretch();
    auto *frame = new PortfolioSummaryFrame;
    frame->setObjectName(QStringLiteral("financialOverviewCard"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(insets::flush);
    frameLayout->addWidget(body);
    return frame;
}

void PortfolioHero::openDueProject(const QString &id) const {
    // The project as the latest inputs hold it: a kept card outlives the inputs it was made from.
    for (const Project &project : m_inputs.visibleProjects) {
        // If the project has left the visible list since the card was made, no id matches and the
        // click does nothing.
        if (project.id == id) {
            portfolio_panels::openProject(project);
            return;
        }
    }
}

// Makes the card of one date list: starts, handovers or retention releases. The look comes from
// the table, the rows from due. Like the tender card it is a snapshot, and its link asks the hero
// to toggle the list.
QWidget *PortfolioHero::datePanel(List list, const QList<PortfolioDueProject> &due) {
    struct Look {
        const char *name;
        const char *title;
        QRgb accent;
        const char *symbol;
        const char *empty;
    };
    // Rows are picked by the numeric value of List, so they must stand in the order of that enum.
    // The blank first row fills the slot of the tender returns, which have a card class of their
    // own and do not come through here.
    static const Look looks[] = {{"", "", 0, "", ""},
                                 {"startsPanel", "Starting in next 14 days", dashboardpalette::starts, "play_circle",
                                  "No projects are due to start in the next 14 days."},
                                 {"handoversPanel", "Handovers in next 14 days", dashboardpalette::handovers, "flag",
                                  "No live-project handovers are due in the next 14 days."},
                                 {"retentionPanel", "Retention releases in next 14 days",
                                  dashboardpalette::retentionReleases, "account_balance",
                                  "No retention releases are due in the next 14 days."}};
    const Look &look = looks[int(list)];
    const QColor accent(look.accent);
    QList<QWidget *> rows;
    if (due.isEmpty()) {
        rows << portfolio_panels::nothingDue(accent, QString::fromUtf8(look.empty));
    } else {
        const bool open = expanded(list);
        // Same rule as on the tender card and in dueShown of rebuild: three rows when closed, all
        // when open. If the limit changed here alone, the hero would compare other rows than it
        // shows.
        const qsizetype shown = open ? due.size() : std::min<qsizetype>(3, due.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const Project &project = due.at(i).project;
            rows << portfolio_panels::dateLine(QStringLiteral("portfolioDateLine"), accent, project.projectName,
                                               dashboard_texts::date(due.at(i).date),
                                               [this, id = project.id] { openDueProject(id); });
        }
        if (due.size() > 3) {
            rows << portfolio_panels::toggleLink(open, int(due.size() - 3), QStringLiteral("Show fewer projects"),
                                                 [this, list] { toggle(list); });
        }
    }
    QWidget *content = portfolio_panels::columnOf(rows, space::tight);
    // The cast holds because columnOf builds its host with a QVBoxLayout.
    qobject_cast<QVBoxLayout *>(content->layout())->addStretch();
    return portfolio_panels::cardFrame(
        QString::fromLatin1(look.name), QString::fromLatin1(look.symbol), QString::fromUtf8(look.title), accent,
        due.isEmpty() ? QStringLiteral("All clear") : QString::number(due.size()) + " due", content);
}

PreconstructionOverviewPanel::PreconstructionOverviewPanel(QWidget *parent)
    : QWidget(parent), m_cards(new DashboardCardGrid([](int width) { return width >= wideWidth ? 4 : 1; }, 12)),
      m_extras(new QWidget), m_extrasLayout(new QVBoxLayout(m_extras)) {
    setObjectName(QStringLiteral("preconstructionOverview"));
    m_extrasLayout->setContentsMargins(insets::flush);
    m_extrasLayout->setSpacing(space::items);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->addWidget(new PanelHeader(QStringLiteral("Pre-construction overview"),
                                    QStringLiteral("Current tender pipeline, returns due in 14 days and overall bid "
                                                   "performance.")),
                    1);
    PellorinButton *open = outlinedButton(QStringLiteral("Open pre-construction"), QStringLiteral("arrow_forward"));
    open->setObjectName(QStringLiteral("openPreconstruction"));
    connect(open, &QPushButton::clicked, this, [] { dashboardGo(QStringLiteral("/pre-construction")); });
    head->addWidget(open, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(m_cards);
    layout->addWidget(m_extras);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::panel));
    // Comes last, as it fills m_cards and m_extras and then shows or hides m_extras. With no
    // tenders yet, it puts up the four cards with their empty figures.
    rebuild();
}

void PreconstructionOverviewPanel::setTenders(const QList<PreconstructionTenderSummary> &tenders) {
    // A change of the projects' filters hands the same tenders again: nothing to redo then, unless
    // the day has moved on since the figures were made.
    if (m_built == dashboard_texts::todayDate() && tenders == m_tenders) {
        return;
    }
    m_tenders = tenders;
    rebuild();
}

// Calls rebuild directly, since setTenders would see the same tenders and day and return early.
void PreconstructionOverviewPanel::toggleShowAllDue() {
    m_showAllDue = !m_showAllDue;
    rebuild();
}

void PreconstructionOverviewPanel::rebuild() {
    // The day is read once and used for the figures, the day offsets and m_built, so a rebuild
    // that runs over midnight does not mix two days.
    const QDate today = dashboard_texts::todayDate();
    m_built = today;
    const TenderOverviewFigures f = tenderOverview(m_tenders, today);
    const QColor violet(dashboardpalette::pipelineValue);
    const QColor blue(dashboardpalette::submitted);
    const QColor green(dashboardpalette::liveTenders);
    const QColor orange(dashboardpalette::tendering);
    const auto rate = [](const std::optional<double> &ratio) {
        // An absent ratio is shown as "Not set", which keeps it apart from a real rate of zero.
        return ratio ? percentText(*ratio) : QStringLiteral("Not set");
    };

    QWidget *pipeline = portfolio_panels::metricGrid(
        {{QStringLiteral("Tendering value"), dashboard_texts::money(f.tenderingValue), orange},
         {QStringLiteral("Tender submitted value"), dashboard_texts::money(f.submittedValue), blue},
         {QStringLiteral("Full pipeline value"), dashboard_texts::money(f.pipelineValue), violet},
         {QStringLiteral("Live tenders"), QString::number(f.liveCount), green}});

    QList<QWidget *> dueRows;
    if (f.due.isEmpty()) {
        auto *empty = new QWidget;
        auto *row = new QHBoxLayout(empty);
        row->setContentsMargins(insets::flush);
        row->addWidget(symbolLabel(QStringLiteral("calendar_month"), PortalTheme::mutedText(this), 20));
        QLabel *text =
            roleLabel(QStringLiteral("No tender returns are due in the next 14 days."), QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("emptyMessage"));
        row->addWidget(text, 1);
        dueRows << empty;
    } else {
        const qsizetype shown = m_showAllDue ? f.due.size() : std::min<qsizetype>(3, f.due.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const PreconstructionTenderSummary &tender = f.due.at(i);
            // returnDate is read without a test, so the due list must hold only tenders that have
            // one. The urgency supplies both the text at the right and the colour shared by that
            // text and the bar.
            const TenderDueUrgency urgency = dueUrgency(returnDayOffset(*tender.returnDate, today));
            const QString detail = formatDateTimePattern(tender.returnDate->toLocalTime(), u"EEE d MMM · HH:mm") +
                                   QStringLiteral(" · ") + dashboard_texts::money(tender.value);
            const QColor urgencyColour = dashboardAccentColour(urgency.accent);
            QWidget *line =
                portfolio_panels::dateLine(QStringLiteral("tenderDueRow"), urgencyColour, tender.name, detail,
                                           [id = tender.id] { portfolio_panels::openTender(id, false); });
            auto *when = new QLabel(urgency.text);
            when->setObjectName(QStringLiteral("dueText"));
            QPalette palette = when->palette();
            palette.setColor(QPalette::WindowText, urgencyColour);
            when->setPalette(palette);
            // Position 2 is where dateLine put the chevron, so the label lands between the texts
            // and the chevron.
            static_cast<QHBoxLayout *>(line->layout())->insertWidget(2, when);
            dueRows << line;
        }
        if (f.due.size() > 3) {
            // With five due and three shown the link reads "+2 more in this period". When open the
            // difference is 0, but toggleLink then uses the other text.
            dueRows << portfolio_panels::toggleLink(m_showAllDue, int(f.due.size() - shown),
                                                    QStringLiteral("Show fewer tenders"),
                                                    [this] { toggleShowAllDue(); });
        }
    }
    QWidget *dueList = portfolio_panels::columnOf(dueRows, space::tight);
    qobject_cast<QVBoxLayout *>(dueList->layout())->addStretch();

    QWidget *performance =
        portfolio_panels::metricGrid({{QStringLiteral("Overall win rate"), rate(f.winRate), green},
                                      {QStringLiteral("Value win rate"), rate(f.valueWinRate), blue},
                                      {QStringLiteral("Decisions"), QString::number(f.decisions), violet},
                                      {QStringLiteral("Won value"), dashboard_texts::money(f.wonValue), green}});
    QWidget *controls = portfolio_panels::metricGrid(
        {{QStringLiteral("Director notified"),
          QString::number(f.directorNotified) + QStringLiteral(" / ") + QString::number(f.liveCount), violet},
         {QStringLiteral("Estimator unallocated"), QString::number(f.estimatorUnallocated),
          f.estimatorUnallocated > 0 ? orange : green},
         {QStringLiteral("Provisional forecast"), QString::number(f.provisional), blue},
         {QStringLiteral("Submitted tenders"), QString::number(f.submittedCount), blue}});

    // One minimum for the four cards keeps them equal when they are stacked, where they share no
    // row to even them out. It is a lower bound, so an opened list can still make its card taller.
    const int cardHeight = 282;
    // The four cards are new widgets on each rebuild, so the grid finds none of its old ones in
    // the list and drops them. That includes the card whose toggle link may have started the
    // rebuild, which is why the grid's delayed deletion matters here.
    m_cards->setCards(
        {portfolio_panels::cardFrame(QStringLiteral("pipelineCard"), QStringLiteral("account_tree"),
                                     QStringLiteral("Tender pipeline"), violet,
                                     QString::number(f.liveCount) + QStringLiteral(" live"), pipeline, cardHeight),
         portfolio_panels::cardFrame(QStringLiteral("returnsDueCard"), QStringLiteral("event"),
                                     QStringLiteral("Returns in next 14 days"), orange,
                                     QString::number(f.due.size()) + QStringLiteral(" due"), dueList, cardHeight),
         portfolio_panels::cardFrame(QStringLiteral("bidPerformanceCard"), QStringLiteral("bar_chart"),
                                     QStringLiteral("Bid performance"), green, QStringLiteral("Overall"), performance,
                                     cardHeight),
         portfolio_panels::cardFrame(QStringLiteral("tenderControlsCard"), QStringLiteral("checklist"),
                                     QStringLiteral("Tender controls"), blue, QStringLiteral("Live position"), controls,
                                     cardHeight)});

    // The extras are put together from nothing each time. Without clearing, a second rebuild would
    // add another overdue strip below the first.
    clearLayout(m_extrasLayout);
    if (!f.overdue.isEmpty()) {
        auto *strip = new QWidget;
        strip->setObjectName(QStringLiteral("overdueStrip"));
        auto *stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(insets::flush);
        auto *heading = new QHBoxLayout;
        heading->addWidget(symbolLabel(QStringLiteral("warning"), QColor(dashboardpalette::overdue), 20));
        QLabel *title = roleLabel(overdueHeading(int(f.overdue.size())), QStringLiteral("section"));
        title->setObjectName(QStringLiteral("overdueHeading"));
        heading->addWidget(title, 1);
        stripLayout->addLayout(heading);
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(insets::flush);
        // Every overdue tender gets a chip, without the limit of three used above; the row scrolls
        // sideways when they do not fit.
        for (const PreconstructionTenderSummary &tender : f.overdue) {
            PellorinButton *chip = outlinedButton(tender.name);
            chip->setObjectName(QStringLiteral("overdueChip"));
            connect(chip, &QPushButton::clicked, chip, [id = tender.id] { portfolio_panels::openTender(id, false); });
            chipRow->addWidget(chip);
        }
        chipRow->addStretch();
        auto *scroll = new QScrollArea;
        scroll->setWidget(chips);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Measured after the chips are in the row, as the hint depends on them. The vertical bar
        // is off, so the fixed height must cover a whole chip.
        scroll->setFixedHeight(chips->sizeHint().height() + 14);
        setStyleRole(scroll, "surface", QStringLiteral("clear"));
        stripLayout->addWidget(scroll);
        m_extrasLayout->addWidget(strip);
    }
    if (!f.decided.isEmpty()) {
        // Builds one table of win rates from the decided tenders, grouped by whatever key returns.
        // It captures by reference and is used only within this block, while f is alive.
        const auto breakdown = [&](const QString &objectName, const QString &title,
                                   const std::function<QString(const PreconstructionTenderSummary &)> &key) {
            auto *box = new QWidget;
            box->setObjectName(objectName);
            auto *boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(insets::flush);
            boxLayout->setSpacing(space::tight);
            boxLayout->addWidget(headingLabel(title));
            for (const TenderWinGroup &group : winBreakdown(f.decided, key)) {
                auto *row = new QHBoxLayout;
                auto *name = new ElidingLabel(group.key);
                name->setObjectName(QStringLiteral("groupKey"));
                row->addWidget(name, 1);
                // The cast keeps the division from being done in whole numbers: 3 won of 4 gives
                // 0.75, where integers would give 0.
                QLabel *count = roleLabel(QString::number(group.won) + QLatin1Char('/') + QString::number(group.total) +
                                              QStringLiteral("  ") + percentText(double(group.won) / group.total),
                                          QStringLiteral("caption"), false);
                count->setObjectName(QStringLiteral("groupRate"));
                row->addWidget(count);
                boxLayout->addLayout(row);
            }
            return box;
        };
        auto *pair = new DashboardCardGrid([](int width) { return width >= wideWidth ? 2 : 1; }, 12);
        pair->setCards({breakdown(QStringLiteral("winByClient"), QStringLiteral("Win rate by client"),
                                  [](const PreconstructionTenderSummary &t) { return t.client; }),
                        breakdown(QStringLiteral("winByWorkstream"), QStringLiteral("Win rate by workstream"),
                                  [](const PreconstructionTenderSummary &t) { return t.workstream; })});
        m_extrasLayout->addWidget(pair);
    }
    // An empty holder is hidden so that the layout does not leave its spacing under the cards.
    m_extras->setVisible(m_extrasLayout->count() > 0);
}

AdminPortfolioPerformanceSummary::AdminPortfolioPerformanceSummary(QWidget *parent)
    : QWidget(parent), m_period(roleLabel(QString(), QStringLiteral("muted"), false)),
      m_open(primaryButton(QStringLiteral("Open Portfolio Performance"), QStringLiteral("insights"))),
      m_tiles(new DashboardCardGrid([](int width) { return width >= fourTileWidth ? 4 : 2; }, 10)) {
    setObjectName(QStringLiteral("adminPortfolioPerformance"));
    m_period->setObjectName(QStringLiteral("performancePeriod"));
    connect(m_open, &QPushButton::clicked, this, [] { dashboardGo(QStringLiteral("/portfolio-performance")); });
    auto *frame = new PortfolioSummaryFrame;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_headerRow->setSpacing(space::items);
    auto *title = new QHBoxLayout;
    title->setSpacing(space::related);
    title->addWidget(cardTitleIcon(QStringLiteral("insights"), QColor(dashboardpalette::pipelineValue)), 0,
                     Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(headingLabel(QStringLiteral("Portfolio Performance")));
    texts->addWidget(m_period);
    title->addLayout(texts, 1);
    m_headerRow->addLayout(title, 1);
    m_headerRow->addWidget(m_open, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addLayout(m_headerRow);
    layout->addWidget(m_tiles);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(frame);
    // Makes the four tiles from empty input, so the summary is complete before real figures
    // arrive; later calls mostly replace texts.
    setInputs({}, {}, std::nullopt);
}

// Recomputes the figures on every call and has no early return, so a new day is taken into
// account. The saving is made further down, where tiles and texts that did not change are left
// alone.
void AdminPortfolioPerformanceSummary::setInputs(const QList<PreconstructionTenderSummary> &tenders,
                                                 const QList<CommercialStatementSummary> &summaries,
                                                 const std::optional<DashboardReportingPeriod> &period) {
    const TenderPerformanceFigures f = tenderPerformance(tenders, summaries, period, dashboard_texts::todayDate());
    m_period->setText(periodRangeText(period, QStringLiteral("Full portfolio")));
    // One flag picks both colour and symbol of the last tile. Going from 0 to 1 overdue changes
    // its look and makes a new tile; going from 1 to 2 changes only the number.
    const bool overdue = f.overdueReturns > 0;
    const QList<std::tuple<QString, QString, QColor, QString>> figures{
        {QStringLiteral("Actual tender value"), dashboard_texts::money(f.actualTenderValue),
         QColor(dashboardpalette::pipelineValue), QStringLiteral("request_quote")},
        {QStringLiteral("Secured value"), dashboard_texts::money(f.securedValue),
         QColor(dashboardpalette::securedValue), QStringLiteral("verified_user")},
        {QStringLiteral("Forecast profit"), dashboard_texts::money(f.forecastProfit),
         QColor(dashboardpalette::forecastProfit), QStringLiteral("trending_up")},
        {QStringLiteral("Overdue tender returns"), QString::number(f.overdueReturns),
         overdue ? QColor(dashboardpalette::overdue) : QColor(dashboardpalette::onTrack),
         overdue ? QStringLiteral("event_busy") : QStringLiteral("check_circle")}};
    // The tiles stay and take their new values; a tile is made again only where its colour or symbol
    // changes (the overdue tile, as returns fall overdue or are cleared).
    QList<QWidget *> tiles;
    bool remade = false;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const auto &[label, value, colour, symbol] = figures.at(i);
        const std::pair<QColor, QString> look(colour, symbol);
        // Tiles are matched by position, which works because the figures are listed in a fixed
        // order with fixed labels. The index test is what sends the first call, with m_metrics
        // still empty, to the branch that makes tiles.
        if (i < m_metrics.size() && m_looks.at(i) == look) {
            if (m_metrics.at(i)->valueText()->fullText() != value) {
                m_metrics.at(i)->valueText()->setFullText(value);
            }
            tiles << m_metrics.at(i);
            continue;
        }
        auto *tile = new PortfolioSummaryMetric(label, value, colour, symbol, true);
        tile->setObjectName(QStringLiteral("metric:") + label);
        // Both lists grow together, one step at a time on the first call: 1, 2, 3, 4. On later
        // calls the sizes stay, and only the slot is overwritten. m_looks must stay as long as
        // m_metrics, since the test above reads it by the same index.
        m_metrics.resize(std::max(m_metrics.size(), i + 1));
        m_looks.resize(m_metrics.size());
        // The old tile, if there was one, is not deleted here. It is missing from tiles, so
        // setCards below hides it and deletes it.
        m_metrics[i] = tile;
        m_looks[i] = look;
        tiles << tile;
        remade = true;
    }
    // If no tile was made, the grid already holds exactly these widgets and needs no call.
    if (remade) {
        m_tiles->setCards(tiles);
    }
}

QString AdminPortfolioPerformanceSummary::periodLine() const { return m_period->text(); }

bool AdminPortfolioPerformanceSummary::buttonBeside() const {
    // Answers from the layout's direction, so it tells what is on screen as of the last resize
    // rather than measuring the width again.
    return m_headerRow->direction() == QBoxLayout::LeftToRight;
}

void AdminPortfolioPerformanceSummary::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At exactly buttonBesideWidth the button still stands beside the title.
    m_headerRow->setDirection(width() < buttonBesideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

} // namespace pellorin::dashboard
