/*
 * Shows two collapsible panels, one for risks and opportunities and one for the cost
 * reconciliation, with the small painted boxes and tiles they use. Each panel builds its heading
 * once, while the body below it exists only when expanded. The toggle merely asks the owner, who
 * answers with a refresh carrying the new expanded flag. refresh condenses what the body would
 * show into a signature and rebuilds the body only if that or the expanded state differs, so
 * refreshes that change nothing leave the widgets in place. Cost tiles are positioned by hand from
 * the width of their grid.
 */
#include "features/cvr/presentation/cvr_page/cvr_summary_panels.h"

#include "core/theme/contrast.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace pellorin::cvr {

namespace {

// The text is kept plain because descriptions and notes typed by users are shown through here, and
// markup in them must appear as typed.
QLabel *cvrPanelLabel(const QString &text, int pixelSize, QFont::Weight weight) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// Works for labels because they draw their text with WindowText; the other palette roles are kept.
void cvrPanelInk(QWidget *widget, const QColor &ink) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    widget->setPalette(palette);
}

// These three read the theme through the widget at the moment of the call. The painted views ask
// again on each paint, whereas labels and icons keep the colour they were given until the body is
// rebuilt.
QColor cvrPanelGood(const QWidget *widget) { return PellorinTheme::of(widget).tone(QStringLiteral("success")).ink; }
QColor cvrPanelBad(const QWidget *widget) { return PellorinTheme::of(widget).tone(QStringLiteral("danger")).ink; }
QColor cvrPanelCaution(const QWidget *widget) { return PellorinTheme::of(widget).tone(QStringLiteral("warning")).ink; }

// The colour is taken by value, so the caller's own stays opaque. Alpha runs from 0, clear, to 1,
// solid.
QColor cvrPanelAlpha(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

PellorinButton *cvrPanelToggle() {
    PellorinButton *toggle = textButton(QStringLiteral("Review"), QStringLiteral("expand_more"));
    toggle->setObjectName(QStringLiteral("cvrPanelToggle"));
    return toggle;
}

// Only the look of the button changes here. It is called from refresh with the owner's flag, so
// the wording cannot run ahead of the body.
void cvrPanelSetToggle(PellorinButton *toggle, bool expanded) {
    toggle->setText(expanded ? QStringLiteral("Collapse") : QStringLiteral("Review"));
    toggle->setSymbol(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

// A small tinted badge such as "RISK".
QLabel *cvrPanelBadge(const QString &text, const QColor &colour) {
    QLabel *badge = cvrPanelLabel(text, 11, QFont::ExtraBold);
    badge->setAlignment(Qt::AlignCenter);
    badge->setContentsMargins(insets::chip);
    badge->setAutoFillBackground(true);
    QPalette palette = badge->palette();
    // The same hue serves twice, at 14 percent behind the text and at full strength for the text
    // itself.
    palette.setColor(QPalette::Window, cvrPanelAlpha(colour, 0.14));
    palette.setColor(QPalette::WindowText, colour);
    badge->setPalette(palette);
    return badge;
}

QWidget *cvrPanelDivider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    setStyleRole(line, "surface", QStringLiteral("divider"));
    return line;
}

// A header bar or totals bar: the palette's alternate shade.
QWidget *cvrPanelDarkBar() {
    auto *bar = new QWidget;
    // Without automatic filling the background role set next would have no visible effect on a
    // plain widget.
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::AlternateBase);
    return bar;
}

// The header and every row share these widths, which is what keeps their columns in line, as each
// is a separate layout. Fixed parts take 130 + 155 + 24 + 88 = 397 pixels; of 1397 inside the
// margins the remaining 1000 go 3 to 2, giving the description 600 and the notes 400, provided
// neither needs more.
constexpr int cvrRiskTypeWidth = 130;
constexpr int cvrRiskImpactWidth = 155;
constexpr int cvrRiskGap = 24;
constexpr int cvrRiskButtonsWidth = 88;
constexpr int cvrCostTileHeight = 92;

// The columns of one risks row or of the header, with the shared fixed widths.
QHBoxLayout *cvrRiskColumns(QWidget *row, QWidget *type, QWidget *description, QWidget *impact, QWidget *notes,
                            QWidget *buttons) {
    // Spacing is none because the widths above already hold the gaps; the only extra gap stands
    // between the right-aligned impact and the notes.
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(insets::row);
    columns->setSpacing(space::none);
    type->setFixedWidth(cvrRiskTypeWidth);
    columns->addWidget(type);
    columns->addWidget(description, 3);
    impact->setFixedWidth(cvrRiskImpactWidth);
    columns->addWidget(impact);
    columns->addSpacing(cvrRiskGap);
    columns->addWidget(notes, 2);
    buttons->setFixedWidth(cvrRiskButtonsWidth);
    columns->addWidget(buttons);
    return columns;
}

// Puts a bordered panel inside the owner and hands back, through the reference, the column that
// lies within it. Both panels keep that column as m_column, adding the heading in their
// constructor and the body under it later.
QWidget *cvrPanelFrame(QWidget *owner, QVBoxLayout *&column) {
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::flush));
    return content;
}

} // namespace

// The box has been moved into m_box, so everything from here on reads the member. The size is
// fixed by the kind of box, and the tooltip carries the full text because painting may have to
// shorten it.
CvrTotalBoxView::CvrTotalBoxView(CvrTotalBox box, QWidget *parent) : QWidget(parent), m_box(std::move(box)) {
    setObjectName(QStringLiteral("cvrRiskTotal"));
    setFixedSize(m_box.emphasised ? cvrEmphasisedTotalBoxWidth : cvrPlainTotalBoxWidth, 58);
    setToolTip(m_box.label + QStringLiteral(": ") + m_box.text);
}

QColor CvrTotalBoxView::colour() const {
    switch (m_box.colour) {
    case CvrTotalBox::Colour::good: return cvrPanelGood(this);
    case CvrTotalBox::Colour::bad: return cvrPanelBad(this);
    // Blue leaves the switch for the return below, which also covers a value outside the enum.
    case CvrTotalBox::Colour::blue: break;
    }
    return QColor(namedColour::blue);
}

void CvrTotalBoxView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The method is called through this because the new local has the same name and would hide it.
    const QColor colour = this->colour();
    // A pen one pixel wide is centred on its path, so the frame is drawn half a pixel inside. The
    // left edge at 0.5 then covers exactly 0 to 1; at 0 it would be half cut off and blurred.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(cvrPanelAlpha(colour, 0.65), 1));
    painter.setBrush(m_box.emphasised ? cvrPanelAlpha(colour, 0.14) : palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, radius::control, radius::control);
    const QRect inner = rect().adjusted(space::items, space::related, -space::items, -space::related);
    QFont label = font();
    label.setPixelSize(11);
    label.setWeight(QFont::Bold);
    painter.setFont(label);
    painter.setPen(m_box.emphasised ? palette().color(QPalette::PlaceholderText) : palette().color(QPalette::Text));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, m_box.label);
    QFont value = font();
    value.setPixelSize(16);
    value.setWeight(QFont::Black);
    painter.setFont(value);
    painter.setPen(m_box.emphasised ? colour : palette().color(QPalette::Text));
    // The text is measured with the very font it is painted in. Measuring with the widget's own
    // font would shorten a 16 pixel heavy figure at the wrong place.
    const QString shown = QFontMetrics(value).elidedText(m_box.text, Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, shown);
}

// The tile sets no size for itself; CvrCostSummary::placeTiles gives it its geometry. valueText
// reads m_tile, which the initialiser list has already filled by the time the tooltip is made.
CvrCostTileView::CvrCostTileView(CvrCostTile tile, QWidget *parent) : QWidget(parent), m_tile(std::move(tile)) {
    setObjectName(QStringLiteral("cvrCostTile"));
    setToolTip(m_tile.label + QStringLiteral(": ") + valueText());
}

// The tooltip and the painting both take the amount from here, so the two cannot show it
// differently.
QString CvrCostTileView::valueText() const { return cvrMoney(m_tile.amount); }

QColor CvrCostTileView::accent() const {
    using Accent = CvrCostTile::Accent;
    switch (m_tile.accent) {
    case Accent::violet: return QColor(namedColour::violet);
    case Accent::blue: return QColor(namedColour::blue);
    case Accent::rose: return QColor(namedColour::rose);
    case Accent::orange: return QColor(namedColour::orange);
    case Accent::sky: return QColor(namedColour::sky);
    case Accent::good: return cvrPanelGood(this);
    case Accent::bad: return cvrPanelBad(this);
    }
    return QColor(namedColour::violet);
}

void CvrCostTileView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = this->accent();
    painter.setPen(QPen(cvrPanelAlpha(accent, 0.28), 1));
    painter.setBrush(cvrPanelAlpha(accent, 0.08));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius::card, radius::card);
    const QRect inner = rect().adjusted(space::groups, space::items, -space::groups, -space::items);
    QFont label = font();
    label.setPixelSize(12);
    label.setWeight(QFont::Bold);
    painter.setFont(label);
    // The tile is a faint tint over the page, so its label takes the page's ink, not a field's.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(label).elidedText(m_tile.label, Qt::ElideRight, inner.width()));
    QFont value = font();
    value.setPixelSize(22);
    value.setWeight(QFont::Black);
    painter.setFont(value);
    // The figure keeps its tile's hue, lifted where the hue is too deep to read over the tint on a
    // dark page (a violet on navy); held to body text's ratio so that the panel's own shade, a little
    // off the window's, cannot tip it under.
    const QColor ground = contrast::laidOver(cvrPanelAlpha(accent, 0.08), palette().color(QPalette::Window));
    painter.setPen(contrast::readableInk(accent, ground, contrast::readableText));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom,
                     QFontMetrics(value).elidedText(valueText(), Qt::ElideRight, inner.width()));
}

// Builds the part that stays for the panel's whole life. The handlers read m_actions through the
// panel and skip a callback that was not given. The toggle does not open anything by itself; it
// waits for the owner's refresh.
CvrRiskOpportunityPanel::CvrRiskOpportunityPanel(CvrRiskPanelActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("cvrRisksPanel"));
    cvrPanelFrame(this, m_column);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(space::items);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(cvrPanelLabel(QStringLiteral("Risks & Opportunities"), 18, QFont::ExtraBold));
    m_caption = cvrPanelLabel(QString(), 12, QFont::Normal);
    m_caption->setObjectName(QStringLiteral("cvrRisksCaption"));
    m_caption->setWordWrap(true);
    setStyleRole(m_caption, "textRole", QStringLiteral("muted"));
    titles->addWidget(m_caption);
    heading->addLayout(titles, 1);
    m_addRisk = outlinedButton(QStringLiteral("Add risk"), QStringLiteral("trending_down"));
    m_addRisk->setObjectName(QStringLiteral("cvrAddRisk"));
    m_addRisk->setHue(cvrPanelBad(this));
    connect(m_addRisk, &QPushButton::clicked, this, [this] {
        if (m_actions.addRisk) {
            m_actions.addRisk();
        }
    });
    heading->addWidget(m_addRisk, 0, Qt::AlignTop);
    m_addOpportunity = primaryButton(QStringLiteral("Add opportunity"), QStringLiteral("trending_up"));
    m_addOpportunity->setObjectName(QStringLiteral("cvrAddOpportunity"));
    m_addOpportunity->setHue(cvrPanelGood(this));
    connect(m_addOpportunity, &QPushButton::clicked, this, [this] {
        if (m_actions.addOpportunity) {
            m_actions.addOpportunity();
        }
    });
    heading->addWidget(m_addOpportunity, 0, Qt::AlignTop);
    m_toggle = cvrPanelToggle();
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_actions.toggle) {
            m_actions.toggle();
        }
    });
    heading->addWidget(m_toggle, 0, Qt::AlignTop);
    m_column->addLayout(heading);
}

// This is whatever the caption shows: the one-line summary while collapsed, the review sentence
// while expanded.
QString CvrRiskOpportunityPanel::summaryText() const { return m_caption->text(); }

QList<CvrTotalBoxView *> CvrRiskOpportunityPanel::totalBoxes() const {
    // The boxes belong to the body, so the list is empty while collapsed, and the pointers hold
    // only until the next rebuild.
    return m_body ? m_body->findChildren<CvrTotalBoxView *>() : QList<CvrTotalBoxView *>();
}

// Caption, buttons and toggle are updated every time, as that is cheap. The body is replaced only
// if its content or the expanded state changed, so an unrelated edit does not tear down its rows
// and buttons.
void CvrRiskOpportunityPanel::refresh(const CvrRecord &record, double forecastProfit, double currentAgreedValue,
                                      bool expanded) {
    m_caption->setText(expanded
                           ? QStringLiteral("Review commercial risks and opportunities separately from the reported "
                                            "forecast.")
                           : cvrRiskSummaryLine(record));
    m_addRisk->setVisible(expanded);
    m_addOpportunity->setVisible(expanded);
    cvrPanelSetToggle(m_toggle, expanded);
    const CvrRiskTotals totals = cvrRiskTotals(record, forecastProfit, currentAgreedValue);
    QString signature;
    if (expanded) {
        QJsonArray entries;
        for (const CvrRiskOpportunity &entry : record.risksAndOpportunities) {
            entries.append(entry.toJson());
        }
        // The entries alone are not enough: the totals also depend on the forecast profit and
        // agreed value passed in, so the text and colour of each box are added. With no entries
        // the signature still begins with "[]", which keeps an expanded panel apart from a
        // collapsed one, whose signature is empty.
        signature = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
        for (const CvrTotalBox &box : cvrRiskTotalBoxes(totals)) {
            signature += box.text + QString::number(int(box.colour));
        }
    }
    // The second test compares what stands now with what is wanted. On a first, collapsed refresh
    // both signatures are empty and there is no body, so nothing is built.
    if (signature == m_signature && (m_body != nullptr) == expanded) {
        return;
    }
    m_signature = signature;
    if (m_body) {
        // Out of the tree at once; deleted later, as its own button may be running the click.
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (expanded) {
        rebuildBody(record, totals);
    }
}

// Expects the old body to have been let go already, as refresh does, because m_body is simply
// overwritten. The same totals that went into the signature are passed in, so the boxes match what
// was compared.
void CvrRiskOpportunityPanel::rebuildBody(const CvrRecord &record, const CvrRiskTotals &totals) {
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("cvrRisksBody"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    QWidget *header = cvrPanelDarkBar();
    auto headerLabel = [](const QString &text, Qt::Alignment alignment = Qt::AlignLeft) {
        QLabel *label = cvrPanelLabel(text, 11, QFont::ExtraBold);
        label->setAlignment(alignment | Qt::AlignVCenter);
        return label;
    };
    // The header has nothing over the buttons, but it still passes an empty widget, so that column
    // keeps its width and the others stand above their rows.
    cvrRiskColumns(header, headerLabel(QStringLiteral("Type")), headerLabel(QStringLiteral("Description")),
                   headerLabel(QStringLiteral("Profit impact"), Qt::AlignRight),
                   headerLabel(QStringLiteral("Notes / mitigation")), new QWidget);
    column->addWidget(header);
    if (record.risksAndOpportunities.isEmpty()) {
        QLabel *empty = cvrPanelLabel(QStringLiteral("No risks or opportunities have been added."), 13, QFont::Normal);
        empty->setObjectName(QStringLiteral("cvrRisksEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(insets::panel);
        setStyleRole(empty, "textRole", QStringLiteral("muted"));
        column->addWidget(empty);
    }
    for (const CvrRiskOpportunity &entry : record.risksAndOpportunities) {
        const bool risk = entry.type == CvrRiskOpportunityType::risk;
        const QColor colour = risk ? cvrPanelBad(this) : cvrPanelGood(this);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("cvrRiskRow"));
        // The fixed width goes to this holder and not to the badge, and the stretch takes up the
        // rest, so the tint hugs its text instead of filling all 130 pixels.
        auto *badgeHolder = new QWidget;
        auto *badgeRow = new QHBoxLayout(badgeHolder);
        badgeRow->setContentsMargins(insets::flush);
        badgeRow->addWidget(cvrPanelBadge(risk ? QStringLiteral("RISK") : QStringLiteral("OPPORTUNITY"), colour));
        badgeRow->addStretch(1);
        QLabel *description = cvrPanelLabel(entry.description, 13, QFont::Bold);
        description->setObjectName(QStringLiteral("cvrRiskDescription"));
        description->setWordWrap(true);
        QLabel *impact =
            cvrPanelLabel((risk ? QStringLiteral("-") : QStringLiteral("+")) + cvrMoney(entry.value), 13, QFont::Bold);
        impact->setObjectName(QStringLiteral("cvrRiskImpact"));
        impact->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cvrPanelInk(impact, colour);
        QLabel *notes = cvrPanelLabel(entry.notes.isEmpty() ? QStringLiteral("—") : entry.notes, 12, QFont::Normal);
        notes->setObjectName(QStringLiteral("cvrRiskNotes"));
        notes->setWordWrap(true);
        auto *buttons = new QWidget;
        auto *buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(insets::flush);
        buttonRow->addStretch(1);
        QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit item"));
        edit->setObjectName(QStringLiteral("cvrEditRisk"));
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete item"));
        remove->setObjectName(QStringLiteral("cvrDeleteRisk"));
        remove->setIcon(materialIcon(u"delete", cvrPanelBad(this), 18));
        // The handlers need a copy of the id. The entry is only a reference into the record's
        // list, which may have changed or gone by the time of the click.
        const QString id = entry.id;
        connect(edit, &QToolButton::clicked, this, [this, id] {
            if (m_actions.edit) {
                m_actions.edit(id);
            }
        });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            if (m_actions.remove) {
                m_actions.remove(id);
            }
        });
        buttonRow->addWidget(edit);
        buttonRow->addWidget(remove);
        cvrRiskColumns(row, badgeHolder, description, impact, notes, buttons);
        column->addWidget(row);
        column->addWidget(cvrPanelDivider());
    }
    QWidget *bar = cvrPanelDarkBar();
    bar->setObjectName(QStringLiteral("cvrRiskTotals"));
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(insets::card);
    barColumn->addWidget(cvrPanelDivider());
    auto *boxes = new QWidget;
    auto *flow = new FlowLayout(boxes, cvrCostTileGap, Qt::AlignRight);
    flow->setContentsMargins(insets::flush);
    for (const CvrTotalBox &box : cvrRiskTotalBoxes(totals)) {
        flow->addWidget(new CvrTotalBoxView(box));
    }
    barColumn->addWidget(boxes);
    column->addWidget(bar);
    // The finished body joins the panel in one step, below the heading.
    m_column->addWidget(m_body);
}

// Builds the heading, its menu and the toggle. No actions are known yet: they arrive with each
// refresh, and the handlers read them from m_actions when used.
CvrCostSummary::CvrCostSummary(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrCostSummary"));
    cvrPanelFrame(this, m_column);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(space::items);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(cvrPanelLabel(QStringLiteral("Cost reconciliation"), 18, QFont::ExtraBold));
    m_caption = cvrPanelLabel(QString(), 12, QFont::Normal);
    m_caption->setObjectName(QStringLiteral("cvrCostCaption"));
    m_caption->setWordWrap(true);
    setStyleRole(m_caption, "textRole", QStringLiteral("muted"));
    titles->addWidget(m_caption);
    heading->addLayout(titles, 1);

    m_menu = new QMenu(this);
    struct Entry {
        const char *value;
        QString title;
        QString subtitle;
    };
    const Entry entries[] = {
        {"budget", QStringLiteral("Transfer cost budget"), QStringLiteral("Move cost allowance between lines")},
        {"income", QStringLiteral("Transfer client value"), QStringLiteral("Move income between lines")},
        {"contra", QStringLiteral("Post contra-charge"), QStringLiteral("Reallocate cost responsibility")},
    };
    for (const Entry &entry : entries) {
        QAction *action = m_menu->addAction(entry.title + QStringLiteral("\n") + entry.subtitle);
        action->setData(QString::fromLatin1(entry.value));
        action->setStatusTip(entry.subtitle);
        // Captured by value because the entries array ends with the constructor while the menu
        // lives on.
        const QString value = QString::fromLatin1(entry.value);
        connect(action, &QAction::triggered, this, [this, value] {
            // Picks the callback when the entry is triggered, so it is the one from the latest
            // refresh. "budget" and "income" are matched by name, and the remaining entry,
            // "contra", takes the last branch. A fourth entry would land there too unless it gets
            // a test of its own.
            const std::function<void()> &operation = value == QLatin1String("budget")   ? m_actions.budgetTransfer
                                                     : value == QLatin1String("income") ? m_actions.incomeTransfer
                                                                                        : m_actions.contraCharge;
            if (operation) {
                operation();
            }
        });
    }
    m_transfers = new QToolButton;
    m_transfers->setObjectName(QStringLiteral("cvrTransfersMenu"));
    // Doubled: a button reads a single "&" as its shortcut mark and shows the next letter underlined.
    m_transfers->setText(QStringLiteral("Transfers && contra-charges"));
    m_transfers->setIcon(materialIcon(u"swap_horiz", palette().color(QPalette::Text), 18));
    m_transfers->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_transfers->setToolTip(QStringLiteral("Local transfers and contra-charges"));
    m_transfers->setMenu(m_menu);
    m_transfers->setPopupMode(QToolButton::InstantPopup);
    heading->addWidget(m_transfers, 0, Qt::AlignTop);
    m_toggle = cvrPanelToggle();
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_actions.toggle) {
            m_actions.toggle();
        }
    });
    heading->addWidget(m_toggle, 0, Qt::AlignTop);
    m_column->addLayout(heading);
}

// The caption keeps its text while expanded but is hidden, so the answer is then empty. isHidden
// is used because isVisible would also be false for a panel that is merely not on screen yet.
QString CvrCostSummary::summaryText() const { return m_caption->isHidden() ? QString() : m_caption->text(); }

// While collapsed there is no tile grid, so the panel's own width gives the answer.
int CvrCostSummary::tilesPerRow() const { return cvrCostTilesPerRow(m_tileGrid ? m_tileGrid->width() : width()); }

QList<CvrCostTileView *> CvrCostSummary::tiles() const { return m_tiles; }

void CvrCostSummary::refresh(const CvrRecord &record, bool expanded, CvrCostSummaryActions actions) {
    m_actions = std::move(actions);
    m_caption->setText(cvrCostSummaryLine(record));
    m_caption->setVisible(!expanded);
    m_transfers->setVisible(expanded);
    // The budget transfer callback decides for the whole menu: when it is missing, the button is
    // greyed with all three entries.
    m_transfers->setEnabled(bool(m_actions.budgetTransfer));
    cvrPanelSetToggle(m_toggle, expanded);
    QString signature;
    if (expanded) {
        for (const CvrCostTile &tile : cvrCostTiles(record)) {
            signature += cvrMoney(tile.amount) + QString::number(int(tile.accent)) + QLatin1Char('|');
        }
        for (const QList<CvrPostingRow> &rows :
             {cvrBudgetTransferHistory(record), cvrIncomeTransferHistory(record), cvrContraChargeHistory(record)}) {
            // The mark opens each history, even an empty one, so a row's place counts. A lone row
            // reads "##row|#" among the income transfers and "###row|" among the contra-charges,
            // and an expanded signature is never empty.
            signature += QLatin1Char('#');
            for (const CvrPostingRow &row : rows) {
                // The pending mark is part of the row's text, so agreeing a contra-charge changes
                // the signature and the rebuild drops its button and recolours its icon.
                signature += row.entryId + row.text + cvrMoney(row.amount) + row.posted.toString(Qt::ISODate) +
                             (row.pending ? QStringLiteral("p") : QString()) + QLatin1Char('|');
            }
        }
    }
    if (signature == m_signature && (m_body != nullptr) == expanded) {
        return;
    }
    m_signature = signature;
    if (m_body) {
        // Out of the tree at once; deleted later, as its own button may be running the click.
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
        // The grid and tiles are children of the body that was just let go. Clearing these here
        // keeps tilesPerRow, tiles and placeTiles from reaching widgets about to be deleted.
        m_tileGrid = nullptr;
        m_tiles.clear();
    }
    if (expanded) {
        rebuildBody(record);
    }
}

// Relies on refresh having cleared m_tiles, since the new tiles are appended. It ends by placing
// the tiles once, so that the grid has a height before its first resize.
void CvrCostSummary::rebuildBody(const CvrRecord &record) {
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("cvrCostBody"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    QLabel *intro = cvrPanelLabel(QStringLiteral("A live reconciliation of budget, costs entered and forecast cost."),
                                  12, QFont::Normal);
    setStyleRole(intro, "textRole", QStringLiteral("muted"));
    column->addWidget(intro);
    m_tileGrid = new QWidget;
    m_tileGrid->setObjectName(QStringLiteral("cvrCostTiles"));
    // The tiles follow the width the grid is given, not the panel's less its insets: the panel's
    // frame and the body's own margins take room that an estimate would miss, and the last tile of
    // a row would then run past the grid's right edge.
    m_tileGrid->installEventFilter(this);
    for (const CvrCostTile &tile : cvrCostTiles(record)) {
        // The tiles are children of the grid but in no layout; placeTiles sets their positions,
        // and they are deleted together with the grid.
        m_tiles.append(new CvrCostTileView(tile, m_tileGrid));
    }
    column->addWidget(m_tileGrid);

    struct History {
        QString heading;
        QString symbol;
        QList<CvrPostingRow> rows;
    };
    const History histories[] = {
        {QStringLiteral("Budget transfer history"), QStringLiteral("swap_horiz"), cvrBudgetTransferHistory(record)},
        {QStringLiteral("Income transfer history"), QStringLiteral("compare_arrows"), cvrIncomeTransferHistory(record)},
        {QStringLiteral("Contra-charge history"), QStringLiteral("folder"), cvrContraChargeHistory(record)},
    };
    for (const History &history : histories) {
        // A history without postings leaves no trace, neither divider nor heading.
        if (history.rows.isEmpty()) {
            continue;
        }
        column->addWidget(cvrPanelDivider());
        QLabel *heading = cvrPanelLabel(history.heading, 14, QFont::ExtraBold);
        heading->setObjectName(QStringLiteral("cvrPostingHeading"));
        column->addWidget(heading);
        for (const CvrPostingRow &posting : history.rows) {
            // Blue stays for budget transfers. Income transfers are shown as good, and a
            // contra-charge as caution until it is agreed, then as good.
            QColor colour = QColor(namedColour::blue);
            if (posting.kind == CvrPostingRow::Kind::incomeTransfer) {
                colour = cvrPanelGood(this);
            } else if (posting.kind == CvrPostingRow::Kind::contraCharge) {
                colour = posting.pending ? cvrPanelCaution(this) : cvrPanelGood(this);
            }
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("cvrPostingRow"));
            row->setProperty("entryId", posting.entryId);
            row->setProperty("tint", colour);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(insets::flush);
            line->setSpacing(space::items);
            auto *icon = new QLabel;
            icon->setPixmap(materialPixmap(history.symbol, colour, 18));
            line->addWidget(icon);
            QLabel *text = cvrPanelLabel(posting.text, 13, QFont::Normal);
            text->setObjectName(QStringLiteral("cvrPostingText"));
            text->setWordWrap(true);
            line->addWidget(text, 1);
            QLabel *amount = cvrPanelLabel(cvrMoney(posting.amount), 13, QFont::Bold);
            amount->setObjectName(QStringLiteral("cvrPostingAmount"));
            line->addWidget(amount);
            QLabel *date = cvrPanelLabel(formatDatePattern(posting.posted, u"dd MMM yyyy"), 11, QFont::Normal);
            setStyleRole(date, "textRole", QStringLiteral("muted"));
            line->addWidget(date);
            // Only a contra-charge still waiting can be agreed. The click passes the id to the
            // owner and changes nothing here; the button goes when a refresh brings the posting
            // back without its pending mark.
            if (posting.kind == CvrPostingRow::Kind::contraCharge && posting.pending) {
                PellorinButton *agree = textButton(QStringLiteral("Mark agreed"));
                agree->setObjectName(QStringLiteral("cvrMarkAgreed"));
                const QString id = posting.entryId;
                connect(agree, &QPushButton::clicked, this, [this, id] {
                    if (m_actions.agreeContraCharge) {
                        m_actions.agreeContraCharge(id);
                    }
                });
                line->addWidget(agree);
            }
            column->addWidget(row);
        }
    }
    m_column->addWidget(m_body);
    placeTiles();
}

bool CvrCostSummary::eventFilter(QObject *watched, QEvent *event) {
    // The event itself still goes on to the grid. placeTiles ends by fixing the grid's height,
    // which can cause another resize, but the height follows from the width alone, so the second
    // pass sets the same one and it settles.
    if (watched == m_tileGrid && event->type() == QEvent::Resize) {
        placeTiles();
    }
    return QWidget::eventFilter(watched, event);
}

void CvrCostSummary::placeTiles() {
    if (!m_tileGrid || m_tiles.isEmpty()) {
        return;
    }
    // A grid that has no width yet is treated as 1 wide, so the helpers below never get zero.
    const int available = std::max(1, m_tileGrid->width());
    const int perRow = cvrCostTilesPerRow(available);
    const double tileWidth = cvrCostTileWidth(available);
    // Rounds up to whole rows: 7 tiles at 3 to a row give (7 + 3 - 1) / 3 = 3 rows. The division
    // needs perRow to be at least 1.
    const int rows = int((m_tiles.size() + perRow - 1) / perRow);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int rowIndex = int(i / perRow);
        const int columnIndex = int(i % perRow);
        // Each position is worked out from the exact width and rounded only at the end, so errors
        // do not add up along a row. If tile and gap take 213.4 together, the third tile starts at
        // 426.8, rounded to 427, where adding whole numbers would give 426.
        const double x = columnIndex * (tileWidth + cvrCostTileGap);
        m_tiles.at(i)->setGeometry(int(std::lround(x)), rowIndex * (cvrCostTileHeight + cvrCostTileGap),
                                   int(std::floor(tileWidth)), cvrCostTileHeight);
    }
    // There is one gap fewer than there are rows, so 3 rows take 276 pixels plus two gaps. With no
    // layout in the grid, this fixed height is what makes the panel's column leave room for the
    // tiles.
    m_tileGrid->setFixedHeight(rows * cvrCostTileHeight + (rows - 1) * cvrCostTileGap);
}

} // namespace pellorin::cvr
