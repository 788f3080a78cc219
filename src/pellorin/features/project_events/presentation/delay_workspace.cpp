/*
 * Builds the delay workspace: a tab bar, a notice line and one body, which is rebuilt whole from
 * the stored input whenever that input or the tab changes. The painted tiles, pills, boxes and tab
 * bar come first, and DelayWorkspace at the end puts them together. Data goes one way: setInput
 * stores the input, rebuildBody picks a tab builder, and the builder turns records into widgets.
 * Clicks go back through callbacks copied out of the input; the widgets change no record
 * themselves, so a change shows once the owner calls setInput again. Only the input, the current
 * tab and the open state of the supporting section outlast a rebuild.
 */
#include "features/project_events/presentation/delay_workspace.h"

#include "core/theme/delay_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/domain/delay_signal_queue.h"
#include "features/project_events/domain/potential_event_correspondence.h"
#include "features/project_events/presentation/delay_form_fields.h"
#include "features/project_events/presentation/delay_supporting_panels.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace workspace {
namespace {

// The accent bar down the left of the chosen event tile.
constexpr int selectedBarWidth = space::tight;

// The opacity, from 0 to 1, replaces whatever alpha the packed colour carries and is not
// multiplied with it, so palette entries can be passed as they are.
QColor alpha(QRgb rgb, double opacity) {
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

QString money(double amount) { return formatMoney(amount, 2, QStringLiteral("GBP ")); }

// An absent date is a normal case, such as a project with no handover date, and gives words in
// place of an empty box.
QString date(const std::optional<QDate> &date) {
    return date ? formatDatePattern(*date, u"dd MMM yyyy") : QStringLiteral("Not set");
}

// Gives back two things: the widget as the result and its layout through the pointer, ready to be
// filled. The widget has no parent yet, so the caller must put it in a layout or panel to give it
// an owner; the layout belongs to the widget from the start.
QWidget *column(QVBoxLayout **layout, int spacing, QMargins margins = insets::flush) {
    auto *widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return widget;
}

PortalPanel *panel(QWidget *child) { return new PortalPanel(child, insets::panel, true); }

// A count pill in the heading of a list of potential events.
QWidget *heading(const QString &title, const QString &pillLabel, qsizetype count) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    layout->addWidget(roleLabel(title, QStringLiteral("title"), false));
    layout->addWidget(new DelayMiniPill(pillLabel, QString::number(count)));
    // The stretch takes the spare width, so title and pill stay together on the left.
    layout->addStretch(1);
    return row;
}

} // namespace
} // namespace workspace

// For more than one line the height is capped at that many line heights plus 2 pixels: with a line
// spacing of 16 and two lines, 2 * 16 + 2 = 34. Text beyond the cap is cut off, not shortened with
// dots, so the tooltip carries the whole of it. With one line no cap is set.
QLabel *delayClampedLabel(const QString &text, const QString &role, int maxLines) {
    QLabel *label = roleLabel(text, role, maxLines > 1);
    if (maxLines > 1) {
        // Measured with the font the label has now, after its role was given; a font set later
        // would not move the cap.
        const QFontMetrics metrics(label->font());
        label->setMaximumHeight(metrics.lineSpacing() * maxLines + 2);
    }
    label->setToolTip(text);
    return label;
}

// ---- DelayIconTile ----

DelayIconTile::DelayIconTile(QString symbol, QRgb colour, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_colour(QColor::fromRgba(colour)) {
    setObjectName(QStringLiteral("delayIconTile"));
    setAccessibleName(m_symbol);
    // In a constructor this resolves to the class's own sizeHint, so the tile is fixed at 40 by 40
    // even if a subclass returns another hint.
    setFixedSize(sizeHint());
}

QSize DelayIconTile::sizeHint() const { return {40, 40}; }

void DelayIconTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), radius::control, radius::control);
    painter.fillPath(tile, workspace::alpha(m_colour.rgba(), 0.14));
    // At the fixed height of 40 the glyph is 22 pixels, and the offset below becomes (40 - 22) / 2
    // = 9 on each side.
    const int glyph = qRound(height() * 0.55);
    // The screen's pixel ratio goes along so that the icon can be rendered for dense displays;
    // glyph stays in logical pixels.
    const QPixmap icon = materialPixmap(m_symbol, m_colour, glyph, devicePixelRatioF());
    // A symbol that yields no pixmap leaves just the tinted tile.
    if (!icon.isNull()) {
        painter.drawPixmap(QPoint((width() - glyph) / 2, (height() - glyph) / 2), icon);
    }
}

// ---- DelayMiniPill ----

DelayMiniPill::DelayMiniPill(QString label, QString value, bool alert, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_value(std::move(value)), m_alert(alert) {
    setObjectName(QStringLiteral("delayMiniPill"));
    // Fixed in both directions means the pill is exactly as large as sizeHint says, so a change of
    // text has to be reported to the layout, as setValue does.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_label + QStringLiteral(": ") + m_value);
}

// Keeps three things in step with the new value: the accessible name, the size and the painting.
// Changing m_value alone would leave all three on the old text.
void DelayMiniPill::setValue(const QString &value) {
    m_value = value;
    setAccessibleName(m_label + QStringLiteral(": ") + m_value);
    // The width depends on the text, so the layout has to ask for the hint again; update alone
    // would paint a longer value into the old width and cut it off.
    updateGeometry();
    update();
}

// The extra width is twice the left offset used in paintEvent, 2 * (space::related + 2), which
// leaves equal room on both sides of the text. Change the two together.
QSize DelayMiniPill::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_label + QStringLiteral(": ") + m_value) + 2 * space::related + 4,
            metrics.height() + 2 * space::tight + 2};
}

void DelayMiniPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRgb hue = m_alert ? delaypalette::registerAlert : delaypalette::registerAccent;
    painter.setPen(QPen(workspace::alpha(hue, 0.25), 1));
    painter.setBrush(workspace::alpha(hue, 0.10));
    // Half a pixel in on each side puts the one-pixel border on pixel centres and inside the
    // widget. On the bare rectangle half of the stroke would fall outside and be clipped. The
    // other rounded boxes here do the same.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, radius::control, radius::control);
    const QFontMetrics metrics(font());
    const QString head = m_label + QStringLiteral(": ");
    const int x = space::related + 2;
    // Centres the text by its ascent and descent. With height 30, ascent 12 and descent 4 the
    // baseline is (30 + 12 - 4) / 2 = 19, so the text spans 7 to 23 and leaves 7 above and below.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.setPen(PortalTheme::bodyText(this, true));
    painter.drawText(x, baseline, head);
    painter.setPen(PortalTheme::titleText(this, true));
    // Label and value are drawn apart because their inks differ; the value begins where the label,
    // with its colon and space, ends.
    painter.drawText(x + metrics.horizontalAdvance(head), baseline, m_value);
}

// ---- DelayStatusPill ----

DelayStatusPill::DelayStatusPill(QString status, QStringList choices, std::function<void(QString)> onChange,
                                 QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices)), m_onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("delayStatusPill"));
    // A status outside the choices is shown as the first choice, and an empty list of choices
    // gives an empty text. This has to be settled before the rest of the constructor, since the
    // label, the checked menu entry and colour() all read m_shown.
    m_shown = m_choices.contains(status) ? status : m_choices.value(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::items, space::hairline, space::related, space::hairline);
    layout->setSpacing(space::tight);
    // The text keeps the body's ink for legibility; the status colour marks the fill, the border
    // and the menu's icon.
    m_text = sizedLabel(m_shown, 9, QFont::DemiBold, QStringLiteral("primary"), false);
    layout->addWidget(m_text);
    // Without a callback the pill only displays: it gets no button, no menu and no hand cursor,
    // and a press on it is handled like one on a plain widget.
    if (m_onChange) {
        m_button = new QToolButton;
        m_button->setObjectName(QStringLiteral("delayStatusMenu"));
        m_button->setProperty("variant", QStringLiteral("plain"));
        m_button->setToolTip(QStringLiteral("Change status"));
        m_button->setIcon(materialIcon(u"expand_more", colour(), 16));
        // The menu opens on the press itself, since the button has no action of its own.
        m_button->setPopupMode(QToolButton::InstantPopup);
        m_button->setCursor(Qt::PointingHandCursor);
        // The button is made the parent because setMenu does not take ownership; this way the menu
        // goes when the button goes.
        auto *menu = new QMenu(m_button);
        menu->setObjectName(QStringLiteral("delayStatusChoices"));
        for (const QString &choice : m_choices) {
            QAction *action = menu->addAction(literalText(choice));
            action->setCheckable(true);
            action->setChecked(choice == m_shown);
            // The choice is captured by value, as the loop's reference is gone by the time an
            // entry is clicked.
            connect(action, &QAction::triggered, this, [this, choice] { choose(choice); });
        }
        m_button->setMenu(menu);
        layout->addWidget(m_button);
        setCursor(Qt::PointingHandCursor);
    }
    setAccessibleName(m_shown);
}

// Makes the whole pill open the menu and not just the small arrow. A left press ends here and is
// not handed to the base class, which would pass it on to the widget underneath; other buttons,
// and a pill without a menu, take the normal way.
void DelayStatusPill::mousePressEvent(QMouseEvent *event) {
    if (m_button && event->button() == Qt::LeftButton) {
        m_button->showMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Worked out from the shown status on each call, so the fill, the border and the arrow icon cannot
// drift apart from the text.
QColor DelayStatusPill::colour() const { return QColor::fromRgba(delayStatusColour(m_shown)); }

// Reports a choice but does not show it: m_shown stays as it was until the owner builds a new pill
// with the stored status. Picking the current status again does nothing.
void DelayStatusPill::choose(const QString &choice) {
    if (choice == m_shown || !m_onChange || !m_choices.contains(choice)) {
        return;
    }
    // The local copy keeps the function alive while it runs, even if the call ends in this pill,
    // and m_onChange with it, being destroyed.
    const auto onChange = m_onChange;
    onChange(choice);
}

// The base class asks the layout, which already counts the label, the button if there is one, and
// the margins.
QSize DelayStatusPill::sizeHint() const { return QWidget::sizeHint(); }

void DelayStatusPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRgb hue = colour().rgba();
    painter.setPen(QPen(workspace::alpha(hue, 0.45), 1));
    painter.setBrush(workspace::alpha(hue, 0.11));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the box's height makes the ends fully round: a pill 24 high has a box of 23
    // and a radius of 11.5.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// ---- DelayTabBar ----

DelayTabBar::DelayTabBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("delayTabBar"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::related);
    // Makes one tab button and wires it up. Both buttons get the same stretch and an expanding
    // width, so they share the bar evenly.
    const auto make = [this](const QString &text, const QString &symbol, Tab tab) {
        auto *button = new PellorinButton(PellorinButton::Kind::outlined, text, symbol);
        button->setToolTip(text);
        button->setCheckable(true);
        button->setProperty("variant", QStringLiteral("segment"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Listens to clicked and not toggled, because restyle calls setChecked, which sends
        // toggled but not clicked, and must not count as a choice.
        connect(button, &QPushButton::clicked, this, [this, tab] {
            // The tab is stored before the signal goes out, since the workspace answers by
            // rebuilding from the current tab. It also repairs the look: clicking the tab that is
            // already checked unchecks it, and restyle checks it again.
            setCurrentTab(tab);
            Q_EMIT tabChosen(tab);
        });
        m_layout->addWidget(button, 1);
        return button;
    };
    m_potential = make(QStringLiteral("Potential events"), QStringLiteral("warning"), Tab::potentialEvents);
    m_potential->setObjectName(QStringLiteral("potentialEventsTab"));
    m_formal = make(QStringLiteral("Formal submissions"), QStringLiteral("send"), Tab::formalSubmissions);
    m_formal->setObjectName(QStringLiteral("formalSubmissionsTab"));
    // Comes last because restyle uses both buttons.
    restyle();
}

// Changes the tab without sending tabChosen, which is kept for clicks. Code that calls this has to
// refresh what depends on the tab itself.
void DelayTabBar::setCurrentTab(Tab tab) {
    m_tab = tab;
    restyle();
}

QPushButton *DelayTabBar::button(Tab tab) const { return tab == Tab::potentialEvents ? m_potential : m_formal; }

// The layout's direction is the one record of the arrangement, so there is no flag to keep in step
// with it.
bool DelayTabBar::isStacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

void DelayTabBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: at exactly stackBelow the tabs sit side by side, one pixel
    // less stacks them.
    const QBoxLayout::Direction wanted = width() < stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != wanted) {
        m_layout->setDirection(wanted);
    }
}

// Sets both buttons each time, so exactly one is checked whatever state a click left them in. No
// button group does this for them.
void DelayTabBar::restyle() {
    m_potential->setChecked(m_tab == Tab::potentialEvents);
    m_formal->setChecked(m_tab == Tab::formalSubmissions);
}

// ---- DelayImpactBox and grid ----

DelayImpactBox::DelayImpactBox(const QString &label, const QString &value, bool highlight, QWidget *parent)
    : QFrame(parent), m_highlight(highlight) {
    setObjectName(QStringLiteral("delayImpactBox"));
    setAccessibleName(label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::card);
    layout->setSpacing(space::tight);
    layout->addWidget(roleLabel(label, QStringLiteral("caption"), false));
    m_value = roleLabel(value, QStringLiteral("title"), false);
    m_value->setObjectName(QStringLiteral("delayImpactValue"));
    m_value->setMinimumWidth(0);
    // The text's own width is ignored, so a long amount cannot push its column wider than the
    // others; the tooltip shows what gets cut.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_value->setToolTip(value);
    layout->addWidget(m_value);
}

// Read back from the label, which holds the only copy.
QString DelayImpactBox::value() const { return m_value->text(); }

void DelayImpactBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlighted box takes the accent for border and fill; the others use the theme's neutral
    // divider and surface.
    if (m_highlight) {
        painter.setPen(QPen(QColor::fromRgba(delaypalette::registerAccent), 1));
        painter.setBrush(workspace::alpha(delaypalette::registerAccent, 0.12));
    } else {
        painter.setPen(QPen(PortalTheme::divider(this, true), 1));
        painter.setBrush(PortalTheme::softSurface(this));
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, radius::card, radius::card);
}

DelayImpactGrid::DelayImpactGrid(QList<DelayImpactBox *> boxes, QWidget *parent)
    : QWidget(parent), m_boxes(std::move(boxes)) {
    setObjectName(QStringLiteral("delayImpactGrid"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    // Places the boxes at once, which also makes them children of the grid. The width is only Qt's
    // default at this point, so the first real resize may arrange them again.
    arrange(width());
}

void DelayImpactGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

// Puts the boxes in rows of two below fourFrom and in rows of four from that width on. It runs on
// every resize but moves boxes only when the number per row changes; in between, the column
// stretches spread the width.
void DelayImpactGrid::arrange(int width) {
    const int perRow = width < fourFrom ? 2 : 4;
    if (perRow == m_perRow) {
        return;
    }
    m_perRow = perRow;
    for (DelayImpactBox *box : m_boxes) {
        // Takes the box out of the layout only; it stays alive and keeps its parent until it is
        // placed again below.
        m_grid->removeWidget(box);
    }
    // Sets all four columns, not just those in use. Going from four to two, columns 2 and 3 must
    // drop back to 0, or they would go on taking a share of the width while empty.
    for (int column = 0; column < 4; ++column) {
        m_grid->setColumnStretch(column, column < perRow ? 1 : 0);
    }
    for (int i = 0; i < m_boxes.size(); ++i) {
        // Box 3 goes to row 3 / 2 = 1, column 3 % 2 = 1 with two a row, and to row 0, column 3
        // with four.
        m_grid->addWidget(m_boxes.at(i), i / perRow, i % perRow);
    }
}

// ---- DelayEventTile ----

DelayEventTile::DelayEventTile(const DelayEotEvent &event, bool selected, QWidget *parent)
    : QFrame(parent), m_eventId(event.id), m_selected(selected),
      m_colour(QColor::fromRgba(delayStatusColour(event.status))) {
    setObjectName(QStringLiteral("delayEventTile"));
    setAccessibleName(event.reference);
    setCursor(Qt::PointingHandCursor);
}

// The tint, the bar and the bottom line are painted in that order, so the dividing line runs
// across the whole width, over the bar too. The line sits at height() - 1, the last row of pixels
// inside the tile.
void DelayEventTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_selected) {
        painter.fillRect(rect(), workspace::alpha(delaypalette::registerAccent, 0.14));
        painter.fillRect(QRect(0, 0, workspace::selectedBarWidth, height()),
                         QColor::fromRgba(delaypalette::registerAccent));
    }
    painter.setPen(QPen(PortalTheme::divider(this, true), 1));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// Counts as a press only when the left button is let go inside the tile, so dragging off it before
// release cancels. The signal comes last because its receiver may replace the whole body, this
// tile included.
void DelayEventTile::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT pressed();
    }
}

// ---- DelayWorkspace ----

DelayWorkspace::DelayWorkspace(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("delayWorkspace"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    m_tabBar = new DelayTabBar;
    // The tab that comes with the signal can be dropped, as the bar has stored it already.
    connect(m_tabBar, &DelayTabBar::tabChosen, this, [this] { rebuildBody(); });
    layout->addWidget(m_tabBar);
    m_notice = wrappedLabel(QString());
    m_notice->setProperty("notice", QStringLiteral("warning"));
    m_notice->setObjectName(QStringLiteral("delayDocumentNotice"));
    // Stays hidden until an input brings a text, so an empty notice takes no room.
    m_notice->hide();
    layout->addWidget(m_notice);
    // A layout of its own holds the body's place between the notice and the stretch; a new body
    // added to the outer layout would land below the stretch.
    m_bodyHost = new QVBoxLayout;
    m_bodyHost->setContentsMargins(insets::flush);
    layout->addLayout(m_bodyHost);
    layout->addStretch(1);
    // Gives the workspace a body from the default input, so it is complete before the first
    // setInput.
    rebuildBody();
}

// Replaces the whole input and merges nothing: a callback left out this time takes its button away
// or disables it. The input must be stored before rebuildBody, as the builders read m_input.
void DelayWorkspace::setInput(DelayWorkspaceInput input) {
    m_input = std::move(input);
    m_notice->setText(m_input.documentNotice);
    m_notice->setVisible(!m_input.documentNotice.isEmpty());
    rebuildBody();
}

// For a change of tab from code. The bar sends no signal for it, so the rebuild is asked for here;
// a click rebuilds through tabChosen. Either way it happens once.
void DelayWorkspace::setCurrentTab(DelayTabBar::Tab tab) {
    m_tabBar->setCurrentTab(tab);
    rebuildBody();
}

// Builds the new body first, then retires the old one and puts the new one in its place. Nothing
// inside the body is kept, so any state that should survive has to live in the workspace, as
// m_supportingOpen does.
void DelayWorkspace::rebuildBody() {
    QWidget *next = currentTab() == DelayTabBar::Tab::potentialEvents ? potentialEventsTab() : formalSubmissionsTab();
    if (m_body) {
        // The old body may be running the click that led here.
        m_body->hide();
        // Deletion waits for the event loop, and until then both bodies exist. Since layouts skip
        // hidden widgets, the old one takes no room beside the new one.
        m_body->deleteLater();
    }
    m_body = next;
    m_bodyHost->addWidget(next);
    // In a hidden workspace the body needs no call, as it appears together with its parent.
    if (isVisible()) {
        next->show(); // at once, not on the layout's next turn
    }
}

QWidget *DelayWorkspace::potentialEventsTab() {
    QVBoxLayout *layout = nullptr;
    QWidget *tab = workspace::column(&layout, space::groups);
    tab->setObjectName(QStringLiteral("potentialEventsPanel"));

    // The header: what the tab is for and the way to log a new event.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::items);
    headerRow->addWidget(new IconTile(QStringLiteral("warning"), QStringLiteral("danger")), 0, Qt::AlignTop);
    QVBoxLayout *texts = nullptr;
    QWidget *textColumn = workspace::column(&texts, space::tight);
    texts->addWidget(headingLabel(QStringLiteral("Log a potential event")));
    texts->addWidget(roleLabel(QStringLiteral("Log a potential event, record the contract framework and keep the "
                                              "client communication status visible."),
                               QStringLiteral("muted")));
    headerRow->addWidget(textColumn, 1);
    // Without the callback there is no button at all. While an event is being opened the button
    // stays but is disabled and says so, until an input with the flag cleared arrives.
    if (m_input.newPotentialEvent) {
        auto *log = new PellorinButton(PellorinButton::Kind::primary,
                                       m_input.openingPotentialEvent ? QStringLiteral("Opening...")
                                                                     : QStringLiteral("Log potential event"),
                                       QStringLiteral("add"));
        log->setObjectName(QStringLiteral("logPotentialEvent"));
        log->setEnabled(!m_input.openingPotentialEvent);
        setStyleRole(log, "busy", m_input.openingPotentialEvent ? QStringLiteral("true") : QStringLiteral("false"));
        // The lambda gets its own copy of the callback and never reaches into m_input. The
        // callback may lead to setInput, which replaces the stored functions, and the one still
        // running must not be destroyed under itself. The other buttons copy theirs for the same
        // reason.
        const auto action = m_input.newPotentialEvent;
        connect(log, &QPushButton::clicked, this, [action] { action(); });
        headerRow->addWidget(log, 0, Qt::AlignTop);
    }
    layout->addWidget(workspace::panel(header));

    QVBoxLayout *list = nullptr;
    QWidget *listColumn = workspace::column(&list, space::items);
    // The records have three states: a value, an error, or neither, which means still loading. The
    // value is asked for first, so records at hand are listed even if an error stands beside them.
    if (m_input.records.hasValue()) {
        const PotentialEventLists lists = potentialEventLists(m_input.records.value());
        // The pending part, heading included, appears only when something waits. The logged part
        // below keeps its heading even at a count of 0, followed by a line saying there are none.
        if (!lists.pending.isEmpty()) {
            list->addWidget(workspace::heading(QStringLiteral("Potential events requiring review"),
                                               QStringLiteral("Pending"), lists.pending.size()));
            for (const ProjectActionItem &record : lists.pending) {
                list->addWidget(potentialEventRow(record, true));
            }
        }
        list->addWidget(workspace::heading(QStringLiteral("Logged potential events"), QStringLiteral("Logged"),
                                           lists.logged.size()));
        for (const ProjectActionItem &record : lists.logged) {
            list->addWidget(potentialEventRow(record, false));
        }
        if (lists.logged.isEmpty()) {
            list->addWidget(
                roleLabel(QStringLiteral("No potential events have been logged yet."), QStringLiteral("muted")));
        }
    } else if (m_input.records.hasError()) {
        list->addWidget(roleLabel(QStringLiteral("Potential events could not be loaded."), QStringLiteral("error")));
    } else {
        auto *loading = new QWidget;
        auto *row = new QHBoxLayout(loading);
        row->setContentsMargins(insets::flush);
        row->addWidget(new PellorinSpinner(18, 2));
        row->addWidget(roleLabel(QStringLiteral("Loading potential events..."), QStringLiteral("muted")), 1);
        list->addWidget(loading);
    }
    layout->addWidget(workspace::panel(listColumn));
    return tab;
}

// One row serves both lists. A pending row shows its details and ends in the button that logs it;
// a logged row shows its evidence note and offers editing, the record PDF, deletion and its
// reference. The status pill is common to both, as is the button for PDFs when there are files.
QWidget *DelayWorkspace::potentialEventRow(const ProjectActionItem &record, bool pending) {
    auto *row = new QFrame;
    row->setObjectName(pending ? QStringLiteral("pendingPotentialEvent") : QStringLiteral("loggedPotentialEvent"));
    row->setAccessibleName(record.title);
    auto *outer = new QHBoxLayout(row);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::items);
    auto *accent = new QFrame;
    accent->setFixedWidth(4);
    accent->setProperty("surface", QStringLiteral("potentialEventAccent"));
    // A plain frame paints no background by itself; without this the window colour set in the
    // palette below would not show.
    accent->setAutoFillBackground(true);
    QPalette palette = accent->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(delaypalette::potentialEventsTab));
    accent->setPalette(palette);
    outer->addWidget(accent);

    QVBoxLayout *texts = nullptr;
    QWidget *textColumn = workspace::column(&texts, space::tight);
    texts->addWidget(roleLabel(record.title, QStringLiteral("title")));
    texts->addWidget(roleLabel(potentialEventRecordLine(record), QStringLiteral("caption")));
    const std::optional<QString> &more = pending ? record.details : record.evidenceNote;
    // A text of nothing but spaces counts as absent and adds no blank line.
    if (more && !more->trimmed().isEmpty()) {
        texts->addWidget(delayClampedLabel(more->trimmed(), QStringLiteral("muted"), 2));
    }
    outer->addWidget(textColumn, 1);

    auto *actions = new QWidget;
    auto *flow = new FlowLayout(actions, space::related, Qt::AlignRight);
    const qsizetype files = potentialEventAttachmentCount(record);
    if (!pending && m_input.openPotentialEvent) {
        auto *edit = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Edit"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editPotentialEvent"));
        const auto open = m_input.openPotentialEvent;
        // The record is copied into the lambda, because the reference points into a list that is
        // gone once the tab is built. The callback therefore gets the record as it was at the last
        // rebuild.
        connect(edit, &QPushButton::clicked, this, [open, record] { open(record); });
        flow->addWidget(edit);
    }
    if (!pending && m_input.reprintPotentialEvent) {
        // Only the row whose id matches shows the work in progress and is disabled; the other rows
        // keep a working button.
        const bool creating = m_input.reprintingRecordId && *m_input.reprintingRecordId == record.id;
        auto *reprint = new PellorinButton(PellorinButton::Kind::outlined,
                                           creating ? QStringLiteral("Creating...") : QStringLiteral("Record PDF"),
                                           QStringLiteral("picture_as_pdf"));
        reprint->setObjectName(QStringLiteral("potentialEventRecordPdf"));
        reprint->setEnabled(!creating);
        const auto action = m_input.reprintPotentialEvent;
        connect(reprint, &QPushButton::clicked, this, [action, record] { action(record); });
        flow->addWidget(reprint);
    }
    // Left empty when the input has no callback for it, which makes the pill below display only.
    std::function<void(QString)> setStatus;
    if (m_input.setPotentialEventStatus) {
        const auto action = m_input.setPotentialEventStatus;
        // Ties the record to the status, since the pill knows only the text that was chosen.
        setStatus = [action, record](QString status) { action(record, status); };
    }
    flow->addWidget(new DelayStatusPill(normalisePotentialEventCommunicationStatus(record.status),
                                        potentialEventCommunicationStatuses(), setStatus));
    // No button without files. With 3 files a pending row reads "PDFs (3)" and a logged one
    // "Source PDFs (3)".
    if (files > 0 && m_input.openPotentialEventPdfs) {
        const QString label = (pending ? QStringLiteral("PDFs (") : QStringLiteral("Source PDFs (")) +
                              QString::number(files) + QLatin1Char(')');
        auto *pdfs = new PellorinButton(PellorinButton::Kind::outlined, label, QStringLiteral("picture_as_pdf"));
        pdfs->setObjectName(QStringLiteral("potentialEventPdfs"));
        const auto open = m_input.openPotentialEventPdfs;
        connect(pdfs, &QPushButton::clicked, this, [open, record] { open(record); });
        flow->addWidget(pdfs);
    }
    // Logging a pending event uses the same callback as editing a logged one. The flag for opening
    // belongs to the whole input and not to a row, so all these buttons and the one in the header
    // are busy together.
    if (pending && m_input.openPotentialEvent) {
        auto *log = new PellorinButton(PellorinButton::Kind::primary, m_input.openingPotentialEvent
                                                                          ? QStringLiteral("Opening...")
                                                                          : QStringLiteral("Log potential event"));
        log->setObjectName(QStringLiteral("logPendingPotentialEvent"));
        log->setEnabled(!m_input.openingPotentialEvent);
        setStyleRole(log, "busy", m_input.openingPotentialEvent ? QStringLiteral("true") : QStringLiteral("false"));
        const auto open = m_input.openPotentialEvent;
        connect(log, &QPushButton::clicked, this, [open, record] { open(record); });
        flow->addWidget(log);
    }
    if (!pending) {
        if (m_input.deletePotentialEvent) {
            QToolButton *remove =
                delayLightSymbolButton(QStringLiteral("delete"), QStringLiteral("Delete potential event"));
            remove->setObjectName(QStringLiteral("deletePotentialEvent"));
            const auto action = m_input.deletePotentialEvent;
            connect(remove, &QToolButton::clicked, this, [action, record] { action(record); });
            flow->addWidget(remove);
        }
        flow->addWidget(new DelayMiniPill(QStringLiteral("Event"), record.displayReference()));
    }
    // Text and actions have equal stretch; the actions keep to the right of their share.
    outer->addWidget(actions, 1);
    return row;
}

QWidget *DelayWorkspace::formalSubmissionsTab() {
    QVBoxLayout *layout = nullptr;
    QWidget *tab = workspace::column(&layout, space::groups);
    tab->setObjectName(QStringLiteral("formalSubmissionsPanel"));
    layout->addWidget(registerPanel());
    layout->addWidget(supportingInformation());
    return tab;
}

// Builds the header with its two actions, then one of three states: loading, empty or the list of
// events.
QWidget *DelayWorkspace::registerPanel() {
    QVBoxLayout *layout = nullptr;
    QWidget *column = workspace::column(&layout, space::items);
    column->setObjectName(QStringLiteral("delayRegister"));
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::items);
    QVBoxLayout *headerTexts = nullptr;
    QWidget *headerColumn = workspace::column(&headerTexts, space::tight);
    headerTexts->addWidget(headingLabel(QStringLiteral("Formal submissions")));
    headerTexts->addWidget(roleLabel(QStringLiteral("Notices, applications and claims are logged here with the PDF "
                                                    "correspondence actually sent or received."),
                                     QStringLiteral("muted")));
    headerRow->addWidget(headerColumn, 1);
    auto *exportCsv =
        new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Export CSV"), QStringLiteral("download"));
    exportCsv->setObjectName(QStringLiteral("delayExportCsv"));
    // Unlike the row buttons, the two header buttons stay in place without a callback and are
    // merely disabled, so the header keeps its shape.
    exportCsv->setEnabled(bool(m_input.exportCsv));
    if (m_input.exportCsv) {
        const auto action = m_input.exportCsv;
        connect(exportCsv, &QPushButton::clicked, this, [action] { action(); });
    }
    headerRow->addWidget(exportCsv, 0, Qt::AlignTop);
    auto *logSubmission =
        new PellorinButton(PellorinButton::Kind::primary, QStringLiteral("Log submission"), QStringLiteral("add"));
    logSubmission->setObjectName(QStringLiteral("delayLogSubmission"));
    logSubmission->setEnabled(bool(m_input.newSubmission));
    if (m_input.newSubmission) {
        const auto action = m_input.newSubmission;
        connect(logSubmission, &QPushButton::clicked, this, [action] { action(); });
    }
    headerRow->addWidget(logSubmission, 0, Qt::AlignTop);
    layout->addWidget(header);
    auto *divider = new QFrame;
    divider->setProperty("surface", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    // A reference into m_input is enough here, as nothing changes the input while the body is
    // being built.
    const QList<DelayEotEvent> &events = m_input.document.events;
    // Loading matters only while there is nothing to show; events that are already there are
    // listed even if more data is on its way. Logging stays possible meanwhile if its callback is
    // set.
    if (events.isEmpty() && m_input.loading) {
        auto *state = new QWidget;
        state->setObjectName(QStringLiteral("delayRegisterLoading"));
        auto *stack = new QVBoxLayout(state);
        stack->addWidget(new PellorinSpinner(34), 0, Qt::AlignHCenter);
        stack->addWidget(roleLabel(QStringLiteral("Opening formal submissions"), QStringLiteral("title"), false), 0,
                         Qt::AlignHCenter);
        QLabel *detail = roleLabel(QStringLiteral("You can log a formal submission while saved project data finishes "
                                                  "loading."),
                                   QStringLiteral("muted"));
        detail->setAlignment(Qt::AlignHCenter);
        stack->addWidget(detail);
        layout->addWidget(state);
    } else if (events.isEmpty()) {
        auto *state = new QWidget;
        state->setObjectName(QStringLiteral("delayRegisterEmpty"));
        auto *stack = new QVBoxLayout(state);
        stack->addWidget(new IconTile(QStringLiteral("event_note"), QStringLiteral("neutral")), 0, Qt::AlignHCenter);
        stack->addWidget(roleLabel(QStringLiteral("No formal submissions yet"), QStringLiteral("title"), false), 0,
                         Qt::AlignHCenter);
        QLabel *detail = roleLabel(QStringLiteral("Log the first independently prepared notice, application or claim "
                                                  "and attach the PDF actually issued."),
                                   QStringLiteral("muted"));
        detail->setAlignment(Qt::AlignHCenter);
        stack->addWidget(detail);
        layout->addWidget(state);
    } else {
        // The selection falls back to the first event, as the page's does.
        QString selected = events.first().id;
        // The id is looked up and not taken on trust, because it may belong to an event that has
        // gone. With events A, B and C, a selected B marks B, while a selected D matches none and
        // leaves A marked.
        if (m_input.selectedEventId) {
            for (const DelayEotEvent &event : events) {
                if (event.id == *m_input.selectedEventId) {
                    selected = event.id;
                }
            }
        }
        for (const DelayEotEvent &event : events) {
            layout->addWidget(eventTile(event, event.id == selected));
        }
    }
    return workspace::panel(column);
}

// Builds one event of the register: a row with the reference, status and actions, then the title,
// the activity and the figures. Each action appears only if its callback is set, and is given the
// event's id, not a copy of the event.
QWidget *DelayWorkspace::eventTile(const DelayEotEvent &event, bool selected) {
    auto *tile = new DelayEventTile(event, selected);
    // Opening wins over selecting: with both callbacks set a click on the tile opens the
    // submission and selectEvent is not called. With neither, a click does nothing.
    if (m_input.openSubmission) {
        const auto open = m_input.openSubmission;
        const QString id = event.id;
        connect(tile, &DelayEventTile::pressed, this, [open, id] { open(id); });
    } else if (m_input.selectEvent) {
        const auto select = m_input.selectEvent;
        const QString id = event.id;
        connect(tile, &DelayEventTile::pressed, this, [select, id] { select(id); });
    }
    auto *layout = new QVBoxLayout(tile);
    // The selected tile's bar takes its width out of the inset.
    const int inset = space::groups + workspace::selectedBarWidth;
    layout->setContentsMargins(selected ? inset - workspace::selectedBarWidth : inset, space::items, space::groups,
                               space::items);
    layout->setSpacing(space::related);

    auto *first = new QWidget;
    auto *flow = new FlowLayout(first, space::related);
    const QColor colour = tile->statusColour();
    // The fill and the border are the status colour at 12 and 38 per cent. setAlphaF changes a
    // colour in place and returns nothing, hence the small lambdas, which run on the spot and hand
    // back the changed copy.
    flow->addWidget(new Pill(
        event.reference,
        [&] {
            QColor fill = colour;
            fill.setAlphaF(0.12f);
            return fill;
        }(),
        [&] {
            QColor border = colour;
            border.setAlphaF(0.38f);
            return border;
        }(),
        colour, 9, QFont::Bold));
    std::function<void(QString)> setStatus;
    if (m_input.setSubmissionStatus) {
        const auto action = m_input.setSubmissionStatus;
        const QString id = event.id;
        // The pill supplies the status and the lambda the id, copied because the event's reference
        // does not outlast the building of the tile.
        setStatus = [action, id](QString status) { action(id, status); };
    }
    // The normaliser takes a JSON value, so the plain string is wrapped for it. Its result should
    // be one of the choices, as the pill shows the first choice for anything else.
    flow->addWidget(new DelayStatusPill(detail::normaliseSubmissionStatus(QJsonValue(event.status)),
                                        delayEotSubmissionStatuses(), setStatus));
    if (m_input.openSubmission) {
        auto *edit = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Edit"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editSubmission"));
        const auto open = m_input.openSubmission;
        const QString id = event.id;
        connect(edit, &QPushButton::clicked, this, [open, id] { open(id); });
        flow->addWidget(edit);
    }
    if (m_input.exportSubmissionRecord) {
        auto *record = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Record PDF"),
                                          QStringLiteral("picture_as_pdf"));
        record->setObjectName(QStringLiteral("submissionRecordPdf"));
        const auto action = m_input.exportSubmissionRecord;
        const QString id = event.id;
        connect(record, &QPushButton::clicked, this, [action, id] { action(id); });
        flow->addWidget(record);
    }
    if (m_input.openSubmissionPdfs) {
        // The button is there even without attachments, unlike the one on a potential event, and
        // then carries no count: none gives "Source PDFs", two give "Source PDFs (2)".
        const QString label =
            event.attachments.isEmpty()
                ? QStringLiteral("Source PDFs")
                : QStringLiteral("Source PDFs (") + QString::number(event.attachments.size()) + QLatin1Char(')');
        auto *pdfs = new PellorinButton(PellorinButton::Kind::outlined, label, QStringLiteral("picture_as_pdf"));
        pdfs->setObjectName(QStringLiteral("submissionPdfs"));
        const auto open = m_input.openSubmissionPdfs;
        const QString id = event.id;
        connect(pdfs, &QPushButton::clicked, this, [open, id] { open(id); });
        flow->addWidget(pdfs);
    }
    if (m_input.deleteSubmission) {
        QToolButton *remove =
            delayLightSymbolButton(QStringLiteral("delete"), QStringLiteral("Delete formal submission"));
        remove->setObjectName(QStringLiteral("deleteSubmission"));
        const auto action = m_input.deleteSubmission;
        const QString id = event.id;
        connect(remove, &QToolButton::clicked, this, [action, id] { action(id); });
        flow->addWidget(remove);
    }
    layout->addWidget(first);
    layout->addWidget(delayClampedLabel(event.title, QStringLiteral("title"), 2));
    QLabel *activity = roleLabel(event.affectedActivity, QStringLiteral("muted"), false);
    // Ignoring the text's width keeps a long activity on its line from forcing the tile, and with
    // it the whole list, to grow wider.
    activity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(activity);

    auto *pills = new QWidget;
    auto *pillFlow = new FlowLayout(pills, space::related);
    pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Owner"), event.responsibleParty));
    pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Risk"), event.riskAllocation));
    // The number goes with the event's own unit and is not converted: 10 with the unit weeks reads
    // "10 weeks". The agreed time below follows the same rule.
    pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Time claimed"),
                                          QString::number(event.daysClaimed) + QLatin1Char(' ') + event.timeUnit));
    pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Time agreed"),
                                          QString::number(event.daysAgreed) + QLatin1Char(' ') + event.timeUnit));
    pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Amount claimed"), workspace::money(event.potentialCost)));
    // Added last and in the alert colour, and only while the response is overdue, so the pills
    // before it keep their order.
    if (event.isResponseOverdue()) {
        pillFlow->addWidget(new DelayMiniPill(QStringLiteral("Risk"), QStringLiteral("Response overdue"), true));
    }
    layout->addWidget(pills);
    return tile;
}

// Builds the section under a toggle. Its content is made even while closed, so opening and closing
// only shows or hides it and needs no rebuild.
QWidget *DelayWorkspace::supportingInformation() {
    QVBoxLayout *layout = nullptr;
    QWidget *column = workspace::column(&layout, space::items);
    column->setObjectName(QStringLiteral("delaySupportingInformation"));
    auto *toggle = new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Supporting project information"),
                                      QStringLiteral("analytics"));
    toggle->setObjectName(QStringLiteral("delaySupportingToggle"));
    toggle->setCheckable(true);
    // The state comes from the workspace, because each rebuild makes a new button. It is set
    // before toggled is connected, so restoring it does not run the handler.
    toggle->setChecked(m_supportingOpen);
    layout->addWidget(toggle);
    layout->addWidget(roleLabel(QStringLiteral("Handover effect, linked commercial time and potential events awaiting "
                                               "review."),
                                QStringLiteral("muted")));

    QVBoxLayout *inner = nullptr;
    QWidget *content = workspace::column(&inner, space::items);
    content->setObjectName(QStringLiteral("delayHandoverImpact"));
    // Adds up both sources, the formal events and the linked commercial items, so the figures
    // below cover more than the register alone.
    const DelayTotals totals = DelayTotals::fromSources(m_input.document.events, m_input.linkedItems);
    auto *heading = new QWidget;
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(insets::flush);
    headingRow->setSpacing(space::items);
    headingRow->addWidget(new DelayIconTile(QStringLiteral("insights"), delaypalette::impactIcon), 0, Qt::AlignTop);
    QVBoxLayout *texts = nullptr;
    QWidget *textColumn = workspace::column(&texts, space::tight);
    texts->addWidget(roleLabel(QStringLiteral("Handover and commercial impact"), QStringLiteral("title")));
    texts->addWidget(roleLabel(QStringLiteral("Agreed time adjustments update the forecast handover. Potential cost "
                                              "remains visible for commercial review."),
                               QStringLiteral("muted")));
    headingRow->addWidget(textColumn, 1);
    inner->addWidget(heading);
    // With no project there is no baseline, and the first box reads "Not set".
    const std::optional<QDate> baseline =
        m_input.project ? m_input.project->proposedHandoverDate : std::optional<QDate>();
    // The two forecasts start from the same baseline and differ only in the days used, agreed or
    // claimed. The cost is the one highlighted box. Four boxes fill either one row of four or two
    // rows of two.
    inner->addWidget(new DelayImpactGrid({
        new DelayImpactBox(QStringLiteral("Baseline handover"), workspace::date(baseline), false),
        new DelayImpactBox(QStringLiteral("Agreed forecast"),
                           workspace::date(handoverAfter(baseline, totals.daysAgreed)), false),
        new DelayImpactBox(QStringLiteral("If claimed time agreed"),
                           workspace::date(handoverAfter(baseline, totals.daysClaimed)), false),
        new DelayImpactBox(QStringLiteral("Potential event cost"), workspace::money(totals.potentialCost), true),
    }));
    inner->addWidget(linkedCommercialEotPanel(m_input.linkedItems));
    DelaySignalQueuePanel::Input queue;
    // The signals are checked against the document's events first, so the queue gets only those
    // still awaiting review.
    queue.signals = delaySignalsAwaitingReview(m_input.visibleSignals, m_input.document.events);
    queue.showProgrammeChanges = m_input.showProgrammeChanges;
    queue.programmeMovementCount = m_input.programmeMovementCount;
    // Either function may be empty and is passed on as it is; that is how the queue learns that
    // the register cannot change.
    queue.add = m_input.addSignal;
    queue.dismiss = m_input.dismissSignal;
    queue.toggleProgrammeChanges = m_input.toggleProgrammeChanges;
    inner->addWidget(new DelaySignalQueuePanel(queue));
    content->setVisible(m_supportingOpen);
    layout->addWidget(content);
    // Stores the state for the next rebuild as well as applying it. The captured content sits in
    // the same panel as the button and is deleted with it, so the pointer holds for as long as the
    // button can be clicked.
    connect(toggle, &QPushButton::toggled, this, [this, content](bool open) {
        m_supportingOpen = open;
        content->setVisible(open);
    });
    return workspace::panel(column);
}

} // namespace pellorin::project_events
