/*
 * Builds the frame around an account form: one card that moves between a wide page, beside a brand
 * panel, and a narrow page, below a statement panel. The constructor builds the card and both
 * pages, then applyLayout puts the card on the page that suits the width; later resizes go through
 * applyLayout too. On the wide page, placeWideCard centres the card by setting a fixed gap above
 * it, again when the card's viewport changes height. The card is a single widget held by one page
 * at a time, so the form keeps its contents when the layout switches. AuthInlineMessage is a
 * separate label for error and success notices.
 */
#include "features/auth/presentation/auth_frame.h"

#include "core/theme/brand_palette.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

#include <algorithm>

namespace pellorin::auth {

namespace {

// The content is resized to the viewport's width and has no horizontal scroll bar, so whatever
// goes inside must wrap or shrink; a part wider than the viewport would be cut off.
QScrollArea *transparentScroll(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    return scroll;
}

QFrame *surface(const QString &name, const QString &look) {
    auto *frame = new QFrame;
    frame->setObjectName(name);
    setStyleRole(frame, "surface", look);
    return frame;
}

// Small marks the brand panel paints in its own colours: the three accent bars under the headline
// and the coloured dots of the example metric tiles.
class BrandMarks : public QWidget {
public:
    BrandMarks(QList<QRgb> colours, QSize mark, int gap) : m_colours(std::move(colours)), m_mark(mark), m_gap(gap) {
        // Reads m_colours because the parameter has already been moved from. The last mark has no
        // gap after it: three marks 34 wide with gap 6 need 3 * 40 - 6 = 114.
        setFixedSize(int(m_colours.size()) * (mark.width() + gap) - gap, mark.height());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Half the shorter side gives fully rounded ends: an 8 by 8 mark becomes a circle, and a
        // 34 by 5 mark a bar with ends of radius 2.5.
        const qreal radius = qMin(m_mark.width(), m_mark.height()) / 2.0;
        for (int i = 0; i < m_colours.size(); ++i) {
            painter.setBrush(QColor::fromRgba(m_colours[i]));
            painter.drawRoundedRect(QRectF(i * (m_mark.width() + m_gap), 0, m_mark.width(), m_mark.height()), radius,
                                    radius);
        }
    }

private:
    QList<QRgb> m_colours;
    QSize m_mark;
    int m_gap;
};

// The pixmap is drawn once, at the pixel ratio the label has on creation; it is not drawn again if
// that ratio changes later.
QLabel *symbolLabel(const QString &symbol, QRgb colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, QColor::fromRgba(colour), size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// The percentage must lie within 0 to 100. QProgressBar ignores a value outside its range, so the
// bar would stay unfilled while the text still printed the number.
QWidget *progressRow(const QString &name, int percent, const QString &tone) {
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    auto *head = new QHBoxLayout;
    head->addWidget(roleLabel(name, QStringLiteral("brandTitle"), false));
    head->addStretch();
    head->addWidget(roleLabel(QStringLiteral("%1%").arg(percent), QStringLiteral("brandMuted"), false));
    layout->addLayout(head);
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    setStyleRole(bar, "tone", tone);
    layout->addWidget(bar);
    return row;
}

QWidget *metricTile(const QString &name, const QString &value, QRgb dot) {
    auto *tile = surface(QStringLiteral("metricTile"), QStringLiteral("brandTile"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(space::items, space::items, space::items, space::items);
    auto *head = new QHBoxLayout;
    head->addWidget(new BrandMarks({dot}, QSize(8, 8), 0), 0, Qt::AlignVCenter);
    head->addWidget(roleLabel(name, QStringLiteral("brandMuted")), 1);
    layout->addLayout(head);
    layout->addWidget(roleLabel(value, QStringLiteral("brandValue"), false));
    return tile;
}

// The example programme figure the preview shows, in its bar and in its tile.
constexpr int previewProgramme = 48;

// The static portal preview of the brand panel: fixed example content, nothing in it reads data.
QWidget *portalPreview() {
    auto *preview = surface(QStringLiteral("portalPreview"), QStringLiteral("brandPreview"));
    // Keeps the preview readable when the brand panel is short; above this height it takes the
    // spare space, as it is added there with a stretch.
    preview->setMinimumHeight(320);
    auto *layout = new QVBoxLayout(preview);
    layout->setContentsMargins(insets::panel);
    layout->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new IconTile(QStringLiteral("dashboard"), QStringLiteral("accent"), 36), 0, Qt::AlignTop);
    auto *headings = new QVBoxLayout;
    headings->addWidget(roleLabel(QStringLiteral("Live project command view"), QStringLiteral("brandTitle")));
    headings->addWidget(
        roleLabel(QStringLiteral("Programme, money and actions together"), QStringLiteral("brandMuted")));
    header->addLayout(headings, 1);
    header->addWidget(new Pill(QStringLiteral("Live"), QStringLiteral("live")), 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(space::items);
    auto *card = surface(QStringLiteral("previewCard"), QStringLiteral("brandTile"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(insets::panel);
    cardLayout->setSpacing(space::related);
    cardLayout->addWidget(roleLabel(QStringLiteral("Live project preview"), QStringLiteral("brandTitle")));
    cardLayout->addWidget(roleLabel(QStringLiteral("Example dashboard position"), QStringLiteral("brandMuted")));
    cardLayout->addWidget(progressRow(QStringLiteral("Programme"), previewProgramme, QStringLiteral("accent")));
    cardLayout->addWidget(progressRow(QStringLiteral("Commercial"), 72, QStringLiteral("success")));
    cardLayout->addWidget(progressRow(QStringLiteral("Project Events"), 28, QStringLiteral("danger")));
    auto *pillBox = new QWidget;
    auto *pills = new FlowLayout(pillBox, space::tight);
    pills->setContentsMargins(insets::flush);
    for (const char *text : {"A3 programme", "Client review", "Site notes"}) {
        pills->addWidget(new Pill(QString::fromLatin1(text), QStringLiteral("brand")));
    }
    cardLayout->addWidget(pillBox);
    cardLayout->addStretch();
    // The card and the column of tiles share the width 3 to 2.
    body->addWidget(card, 3);

    auto *tiles = new QVBoxLayout;
    tiles->setSpacing(space::related);
    // The tile repeats the programme bar's figure: one example position, one number for it.
    tiles->addWidget(
        metricTile(QStringLiteral("Programme"), QStringLiteral("%1%").arg(previewProgramme), PellorinTheme::accent));
    tiles->addWidget(
        metricTile(QStringLiteral("Commercial"), QStringLiteral("\u00A31.0m"), brandpalette::figureOnTrack));
    tiles->addWidget(metricTile(QStringLiteral("Actions"), QStringLiteral("4 due"), brandpalette::figureWaiting));
    body->addLayout(tiles, 2);
    layout->addLayout(body, 1);
    return preview;
}

// The stretch pushes the logo to the left and the pill to the right. The card's strip and the
// statement panel both use this row, with logo widths of 230 and 190.
QWidget *brandLogoRow(int logoWidth) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new PellorinLogo(logoWidth, false));
    layout->addStretch();
    layout->addWidget(new Pill(QStringLiteral("Portal"), QStringLiteral("brand")), 0, Qt::AlignVCenter);
    return row;
}

} // namespace

AuthInlineMessage::AuthInlineMessage(QWidget *parent) : QLabel(parent) {
    // Wrapping lets a long message grow downwards instead of widening the form, and the text can
    // be selected for copying.
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Sets m_isError and the notice style from the start, so neither is undefined before the first
    // real message.
    setMessage(QString(), true);
}

AuthInlineMessage::AuthInlineMessage(const QString &message, bool isError, QWidget *parent)
    : AuthInlineMessage(parent) {
    setMessage(message, isError);
}

// Changes text and style but not visibility; use showMessage to show or hide the label as well.
void AuthInlineMessage::setMessage(const QString &message, bool isError) {
    m_isError = isError;
    setText(message);
    setStyleRole(this, "notice", isError ? QStringLiteral("error") : QStringLiteral("success"));
}

// No message clears the text and hides the label. An empty string still counts as a message and
// leaves the label visible.
void AuthInlineMessage::showMessage(const std::optional<QString> &message, bool isError) {
    setMessage(message.value_or(QString()), isError);
    setVisible(message.has_value());
}

// isHidden looks at the label's own state, not at its parents, so a message set through
// showMessage is reported even while the surrounding page is off screen. isVisible would lose it
// there.
std::optional<QString> AuthInlineMessage::shownMessage() const {
    return isHidden() ? std::nullopt : std::optional<QString>(text());
}

AuthFrame::AuthFrame(Options options, QWidget *parent)
    : QWidget(parent), m_compact(options.compact), m_initialFocus(options.initialFocus) {
    setObjectName(QStringLiteral("authFrame"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleRole(this, "surface", QStringLiteral("authScaffold"));

    // The card has no parent until applyLayout inserts it, and the check there relies on that to
    // recognise the first placement.
    m_card = buildCard(options);
    m_stack = new QStackedLayout(this);

    // Wide: brand panel (7 parts) beside the card (4 parts), both scrolling on their own.
    m_widePage = new QWidget;
    m_wideRow = new QHBoxLayout(m_widePage);
    m_brandScroll = transparentScroll(m_widePage);
    m_brandScroll->setWidget(buildBrandPanel());
    m_wideRow->addWidget(m_brandScroll, 7);
    m_cardScroll = transparentScroll(m_widePage);
    auto *cardColumnHost = new QWidget;
    m_wideCardColumn = new QVBoxLayout(cardColumnHost);
    m_wideCardColumn->setContentsMargins(insets::flush);
    m_wideCardColumn->setSpacing(space::none);
    // Centred by stretches and a top gap, not by alignment: an aligned item would be measured for
    // height at the column's width but laid out at its own, and its wrapping texts would lose their
    // last lines. The top gap is set from the column's height (placeWideCard), not by a stretch, so
    // the card keeps its place while its content grows.
    m_wideCardRow = new QHBoxLayout;
    m_wideCardRow->setContentsMargins(insets::flush);
    // Two stretches with nothing between them yet: applyLayout inserts the card at index 1, so
    // their order and number matter.
    m_wideCardRow->addStretch();
    m_wideCardRow->addStretch();
    // Starts at height 0; placeWideCard changes it once the card is in the row and its height can
    // be measured.
    m_wideCardTop = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_wideCardColumn->addItem(m_wideCardTop);
    m_wideCardColumn->addLayout(m_wideCardRow);
    m_wideCardColumn->addStretch();
    m_cardScroll->setWidget(cardColumnHost);
    // Watches the viewport rather than the frame, because the viewport's height is what the card
    // is centred in. placeWideCard is then called from eventFilter.
    m_cardScroll->viewport()->installEventFilter(this);
    m_wideRow->addWidget(m_cardScroll, 4);
    m_stack->addWidget(m_widePage);

    // Narrow: the statement panel and, 14 below, the card, centred and at most 560 wide.
    m_narrowScroll = transparentScroll(this);
    auto *narrowHost = new QWidget;
    auto *narrowOuter = new QHBoxLayout(narrowHost);
    narrowOuter->setContentsMargins(space::groups, space::groups, space::groups, space::sections);
    auto *column = new QWidget;
    column->setMaximumWidth(560);
    m_narrowColumn = new QVBoxLayout(column);
    m_narrowColumn->setContentsMargins(insets::flush);
    m_narrowColumn->setSpacing(space::items);
    m_narrowColumn->addWidget(buildStatementPanel());
    // Spare height stays below the card, so the card's fields keep their place as it grows.
    m_narrowColumn->addStretch();
    // The column's stretch of 1 outweighs the two side stretches of 0, so it grows to its 560
    // limit first and the sides share what is left: 800 of free width leaves 120 on either side.
    narrowOuter->addStretch();
    narrowOuter->addWidget(column, 1);
    narrowOuter->addStretch();
    m_narrowScroll->setWidget(narrowHost);
    // The narrow page needs no wrapper widget, so the scroll area itself is the page in the stack.
    m_narrowPage = m_narrowScroll;
    m_stack->addWidget(m_narrowPage);

    m_wide = true; // force the first placement
    // The card still has no parent here, so this call places it whichever layout the width
    // selects. Both pages must be complete by now, since applyLayout touches their layouts.
    applyLayout(width());
}

// Creates m_strip, m_title and m_subtitle along the way and returns the card without a parent. It
// must run before applyLayout, which uses both the card and the strip.
QWidget *AuthFrame::buildCard(const Options &options) {
    auto *card = surface(QStringLiteral("authCard"), QStringLiteral("authCard"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor::fromRgba(brandpalette::cardShadow));
    shadow->setOffset(0, 16);
    shadow->setBlurRadius(34);
    card->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(card);
    // The thin margin keeps the strip and the body off the card's outermost edge, so the card's
    // own surface stays uncovered there.
    layout->setContentsMargins(space::hairline, space::hairline, space::hairline, space::hairline);
    layout->setSpacing(space::none);

    // The brand strip; the narrow layout's statement panel carries the logo there instead.
    m_strip = new QWidget;
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(space::sections, space::groups, space::sections, space::groups);
    stripLayout->addWidget(brandLogoRow(230));
    layout->addWidget(m_strip);

    auto *body = surface(QStringLiteral("authCardBody"), QStringLiteral("authCardBody"));
    PellorinTheme::applyTo(body, PellorinTheme::light()); // a light card on any page
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(space::page, space::sections, space::page, space::page);
    bodyLayout->setSpacing(space::tight);
    m_title = roleLabel(options.title, QStringLiteral("cardTitle"));
    m_subtitle = roleLabel(options.subtitle, QStringLiteral("cardSubtitle"));
    bodyLayout->addWidget(m_title);
    bodyLayout->addWidget(m_subtitle);
    bodyLayout->addSpacing(space::groups);
    // Form and footer are optional. Once added they belong to the card's body, and without a
    // footer its spacing is left out too, so no blank band remains at the bottom.
    if (options.form) {
        bodyLayout->addWidget(options.form);
    }
    if (options.footer) {
        bodyLayout->addSpacing(space::sections);
        bodyLayout->addWidget(options.footer);
    }
    layout->addWidget(body);
    return card;
}

QWidget *AuthFrame::buildBrandPanel() {
    auto *panel = surface(QStringLiteral("brandPanel"), QStringLiteral("brandPanel"));
    // In a window lower than this the panel keeps its height and m_brandScroll scrolls, instead of
    // the preview and texts being squeezed.
    panel->setMinimumHeight(brandPanelMinimumHeight);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(space::page, space::page, space::page, space::sections);
    layout->setSpacing(space::items);
    layout->addWidget(roleLabel(QStringLiteral("Programme. Progress. Profit."), QStringLiteral("brandHeadline")));
    layout->addWidget(
        new BrandMarks({PellorinTheme::accent, brandpalette::markBlue, brandpalette::markCyan}, QSize(34, 5), 6));
    layout->addWidget(roleLabel(QStringLiteral("A live project position for contractors who need programme, commercial "
                                               "control and site evidence working from the same facts."),
                                QStringLiteral("brandLead")));
    // The stretch gives the preview the spare height, which keeps the caption row at the bottom of
    // the panel.
    layout->addWidget(portalPreview(), 1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(space::related);
    const QList<std::pair<QString, QString>> captions = {{QStringLiteral("view_timeline"), QStringLiteral("Programme")},
                                                         {QStringLiteral("trending_up"), QStringLiteral("Progress")},
                                                         {QStringLiteral("currency_pound"), QStringLiteral("Profit")}};
    for (const auto &[symbol, text] : captions) {
        footer->addWidget(symbolLabel(symbol, brandpalette::captionSymbol, 18));
        footer->addWidget(roleLabel(text, QStringLiteral("brandMuted"), false));
        footer->addSpacing(space::items);
    }
    footer->addStretch();
    layout->addLayout(footer);
    return panel;
}

QWidget *AuthFrame::buildStatementPanel() {
    auto *panel = surface(QStringLiteral("statementPanel"), QStringLiteral("statementPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(insets::panel);
    layout->addWidget(brandLogoRow(190));
    auto *headline = roleLabel(QStringLiteral("Programme. Progress. Profit."), QStringLiteral("brandTitle"));
    // Starts from the label's own font so that just the size differs from the brandTitle role.
    QFont font = headline->font();
    font.setPixelSize(24);
    headline->setFont(font);
    layout->addWidget(headline);
    layout->addWidget(
        roleLabel(QStringLiteral("Live project control for programme, commercial position and site evidence."),
                  QStringLiteral("brandLead")));
    return panel;
}

void AuthFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The flag makes this happen once: showing the page again does not pull the cursor back to the
    // first field.
    if (m_initialFocus && !m_focusGiven) {
        m_focusGiven = true;
        // Once the page is on screen, typing starts in its first field.
        QTimer::singleShot(0, m_initialFocus.data(), [field = m_initialFocus] {
            if (field) {
                field->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

// Uses the new size from the event. Within one layout this may change just the wide page's
// padding; crossing the threshold moves the card.
void AuthFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

bool AuthFrame::eventFilter(QObject *watched, QEvent *event) {
    // A scroll bar that comes or goes changes the width only: the card stays where it is.
    if (event->type() == QEvent::Resize && watched == m_cardScroll->viewport() &&
        static_cast<QResizeEvent *>(event)->size().height() != static_cast<QResizeEvent *>(event)->oldSize().height()) {
        placeWideCard();
    }
    // The event is passed on after it has been looked at, so the viewport still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

// Sets the gap that centres the card vertically. It runs when the card enters the wide page and
// when the viewport's height changes, but not when the card's content grows, so a new error line
// pushes the card's lower edge down and leaves the fields where they are.
void AuthFrame::placeWideCard() {
    if (!m_wide) {
        return;
    }
    const QWidget *viewport = m_cardScroll->viewport();
    // The width the card will really get: a viewport 700 wide gives 500, the limit set in
    // applyLayout, and one 420 wide gives 420.
    const int cardWidth = std::min(viewport->width(), m_card->maximumWidth());
    // The card's wrapping texts make its height depend on its width, so it is measured at the
    // width just worked out; the size hint serves when the layout reports no such dependence.
    const int cardHeight =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    // A card 600 high in a viewport of 900 gets a gap of 150. A card taller than the viewport gets
    // 0, so it starts at the top and the rest is reached by scrolling.
    const int top = std::max(0, (viewport->height() - cardHeight) / 2);
    // Skips a needless layout pass when the gap is unchanged. changeSize does not tell the layout
    // by itself, so without invalidate the old gap would stay in use.
    if (m_wideCardTop->sizeHint().height() != top) {
        m_wideCardTop->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_wideCardColumn->invalidate();
    }
}

void AuthFrame::applyLayout(int width) {
    // The decision and the padding both come from the given width, not from width(), so
    // resizeEvent and the constructor take the same path.
    const bool wide = usesWideLayout(width, m_compact);
    const int padding = paddingForWidth(width);
    if (wide) {
        // Updated before the early return below, because the padding can change with the width
        // while the layout stays wide.
        m_widePadding = padding;
        m_wideRow->setContentsMargins(padding, padding, padding, padding);
        m_wideRow->setSpacing(padding);
    }
    // Nothing to move when the layout is unchanged and the card already sits on a page. The parent
    // test lets the first call through even though m_wide already has a value.
    if (wide == m_wide && m_card->parentWidget()) {
        return;
    }
    // Must be set before placeWideCard runs below, which returns at once while m_wide is false.
    m_wide = wide;
    // The card is at most 500 wide beside the brand panel; below the statement panel it takes the
    // column's width, so the two line up, and only the statement panel shows the logo.
    m_strip->setVisible(wide);
    // The limit is lifted for the narrow page; otherwise the card would stop at 500 in a column
    // that can be 560 wide.
    m_card->setMaximumWidth(wide ? 500 : QWIDGETSIZE_MAX);
    if (wide) {
        // Index 1 lies between the two side stretches. The high stretch lets the card take the
        // width up to its maximum before they get any. Inserting it here also takes it out of the
        // narrow column, since a widget sits in one layout at a time.
        m_wideCardRow->insertWidget(1, m_card, 100);
        m_stack->setCurrentWidget(m_widePage);
        placeWideCard();
    } else {
        // Index 1 is just after the statement panel and before the closing stretch, which keeps
        // the spare height underneath the card.
        m_narrowColumn->insertWidget(1, m_card);
        m_stack->setCurrentWidget(m_narrowPage);
    }
}

} // namespace pellorin::auth
