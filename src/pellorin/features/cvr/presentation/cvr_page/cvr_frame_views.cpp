/*
 * Builds the widgets that frame the CVR page: the heading with its selectors, the headline tiles,
 * and the banner and read-only detail of a closed period. The constructors lay out empty widgets
 * once, and the page then pushes data in through refresh or setMetrics. User actions leave the
 * heading through the callbacks in CvrHeroActions, so these views change no record themselves. The
 * tile grid places its children by hand from its width, and each tile shrinks its figure to fit.
 * The closed review rebuilds its content on each refresh, whereas the heading refills a selector
 * when its signature changes.
 */
#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"

#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_removal_prompts.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_scale.h"
#include "shared/portal/portal_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pellorin::cvr {

namespace {

// Plain text is set because a label would otherwise guess the format, and a project or section
// name that looks like markup would be rendered instead of shown as typed.
QLabel *cvrFrameLabel(const QString &text, int pixelSize, QFont::Weight weight) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// A review value: one line that takes its column's share of the width and ends with an ellipsis
// where the text is longer; the whole text is its tooltip.
class CvrReviewCell : public QLabel {
public:
    // The tooltip text is converted from plain text for the same reason as the label's format: a
    // tooltip that looks like rich text is rendered as such.
    CvrReviewCell(const QString &text, int pixelSize, QFont::Weight weight) : m_full(text) {
        setTextFormat(Qt::PlainText);
        QFont font = this->font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        setFont(font);
        setText(text);
        setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
        // The ignored width policy and the zero minimum width below let the grid column decide the
        // width. The label's text can then change on a resize without feeding back into the
        // column's size.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The ellipsis is worked out from m_full and not from the text on show, so a cell that grows
    // wider gets its hidden words back.
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()));
    }

private:
    QString m_full;
};

// A selector turns only under a deliberate wheel: over one without focus the wheel scrolls the page.
class CvrSelector : public QComboBox {
public:
    // A combo box normally accepts focus from the wheel, which would let the first turn over it
    // focus it and get past the test in wheelEvent. Strong focus leaves tabbing and clicking as
    // the ways in.
    CvrSelector() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent *event) override {
        if (!hasFocus()) {
            // An ignored wheel event travels on to the parent widgets, which is how the
            // surrounding page gets to scroll.
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }
};

// Stacks an icon with its label, the caption and the combo box at a fixed width. The layout makes
// the caption and the combo box children of the block, so the block owns them while the caller
// keeps its pointers for later updates.
QWidget *cvrSelectorBlock(const QString &label, QLabel *caption, const QString &symbol, QComboBox *combo, int width) {
    auto *block = new QWidget;
    block->setFixedWidth(width);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, QColor(namedColour::violet), 16));
    head->addWidget(icon);
    head->addWidget(cvrFrameLabel(label, 12, QFont::ExtraBold), 1);
    column->addLayout(head);
    setStyleRole(caption, "textRole", QStringLiteral("muted"));
    column->addWidget(caption);
    column->addWidget(combo);
    return block;
}

// Draws a solid disc inside a fainter ring of the same colour. The widget is 14 pixels wide and
// the inner disc is inset by 3 on each side, which leaves a disc of 8 pixels and 3 of glow around
// it.
class CvrRagDot : public QWidget {
public:
    explicit CvrRagDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(14, 14); }
    void setColour(const QColor &colour) {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor glow = m_colour;
        glow.setAlphaF(0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(rect());
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }

private:
    QColor m_colour;
};

} // namespace

// Any action may be left empty, which is why each handler tests its callback before calling it.
// The texts stay blank until the first refresh.
CvrHero::CvrHero(CvrHeroActions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("cvrHero"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *content = new QWidget;
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::groups);
    auto *title = new QWidget;
    auto *titleColumn = new QVBoxLayout(title);
    titleColumn->setContentsMargins(insets::flush);
    m_name = cvrFrameLabel(QString(), 26, QFont::Bold);
    m_name->setObjectName(QStringLiteral("cvrHeroProject"));
    m_name->setWordWrap(true);
    titleColumn->addWidget(m_name);
    m_status = cvrFrameLabel(QString(), 13, QFont::DemiBold);
    m_status->setObjectName(QStringLiteral("cvrHeroStatus"));
    titleColumn->addWidget(m_status);
    m_layout->addWidget(title, 1);

    auto *controls = new QWidget;
    auto *flow = new FlowLayout(controls, cvrGridSpacing, Qt::AlignRight);
    flow->setContentsMargins(insets::flush);
    m_scope = new CvrSelector;
    m_scope->setObjectName(QStringLiteral("cvrScope"));
    // The activated signal comes from a choice by the user and not from setCurrentIndex or clear,
    // so refilling the selectors in refresh does not call back into the page. The period selector
    // relies on the same thing.
    connect(m_scope, &QComboBox::activated, this, [this](int index) {
        if (m_actions.selectStatement) {
            m_actions.selectStatement(m_scope->itemData(index).toString());
        }
    });
    flow->addWidget(
        cvrSelectorBlock(QStringLiteral("CVR scope"),
                         cvrFrameLabel(QStringLiteral("Funding package or combined project"), 11, QFont::Normal),
                         QStringLiteral("account_balance"), m_scope, cvrScopeSelectorWidth));
    m_period = new CvrSelector;
    m_period->setObjectName(QStringLiteral("cvrPeriod"));
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        if (m_actions.selectPeriod) {
            m_actions.selectPeriod(m_period->itemData(index).toString());
        }
    });
    m_periodCaption = cvrFrameLabel(QString(), 11, QFont::Normal);
    flow->addWidget(cvrSelectorBlock(QStringLiteral("Reporting period"), m_periodCaption,
                                     QStringLiteral("calendar_month"), m_period, cvrPeriodSelectorWidth));
    m_pick = symbolButton(QStringLiteral("edit_calendar"), QStringLiteral("Change the live period ending date"));
    m_pick->setObjectName(QStringLiteral("cvrPickPeriod"));
    connect(m_pick, &QToolButton::clicked, this, [this] {
        if (m_actions.pickPeriod) {
            m_actions.pickPeriod();
        }
    });
    flow->addWidget(m_pick);
    m_close = outlinedButton(QStringLiteral("Close period"), QStringLiteral("lock"));
    m_close->setObjectName(QStringLiteral("cvrClosePeriod"));
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_actions.closePeriod) {
            m_actions.closePeriod();
        }
    });
    flow->addWidget(m_close);
    m_layout->addWidget(controls);
    outer->addWidget(new PortalPanel(content, insets::panel));
}

// The closed state of the record decides the wording and whether the period can be changed or
// closed. Both buttons are hidden for a snapshot, not just disabled.
void CvrHero::refresh(const Project &project, const QList<ProjectFinancialStatement> &statements,
                      const QString &statementId, const CvrRecord &record, const QList<CvrRecord> &periods) {
    const bool closed = record.isClosed();
    m_name->setText(project.projectName);
    m_name->setToolTip(Qt::convertFromPlainText(project.projectName));
    m_status->setText(closed ? QStringLiteral("Reviewing a closed CVR snapshot \u00B7 read only")
                             : QStringLiteral("Live CVR position \u00B7 editable"));
    setStyleRole(m_status, "textRole", closed ? QStringLiteral("secondary") : QStringLiteral("muted"));
    m_periodCaption->setText(closed ? QStringLiteral("Closed snapshot \u00B7 read only")
                                    : QStringLiteral("Live period \u00B7 editable"));
    m_pick->setVisible(!closed);
    m_close->setVisible(!closed);

    if (m_scopeSignature != statementId || m_scope->count() == 0) {
        m_scopeSignature = statementId;
        m_scope->clear();
        for (const ProjectFinancialStatement &statement : statements) {
            m_scope->addItem(statement.name, statement.id);
        }
        // A combined scope is offered from two statements upwards; with a single statement there
        // is nothing to combine.
        if (statements.size() >= 2) {
            m_scope->addItem(QStringLiteral("Combined project"), cvrCombinedStatementId);
        }
        m_scope->setCurrentIndex(m_scope->findData(statementId));
    }
    // The signature joins the shown period's key with the number of periods, so the selector is
    // left alone while both stay the same and is refilled when another period is shown or one is
    // added.
    const QString periodSignature = cvrPeriodKey(record) + QLatin1Char('#') + QString::number(periods.size());
    if (m_periodSignature != periodSignature) {
        m_periodSignature = periodSignature;
        m_period->clear();
        for (const CvrRecord &period : periods) {
            m_period->addItem((period.isClosed() ? QStringLiteral("CLOSED") : QStringLiteral("LIVE")) +
                                  QStringLiteral(" \u00B7 ") +
                                  period.periodEnding.toString(QStringLiteral("dd MMM yyyy")),
                              cvrPeriodKey(period));
        }
        // The entries carry period keys as their data, so the selection is found by key and not by
        // position. If no entry has the key, findData answers -1 and the selector shows no choice.
        m_period->setCurrentIndex(m_period->findData(cvrPeriodKey(record)));
    }
}

// The layout direction is touched only when the width crosses the threshold, so an ordinary resize
// on one side of it causes no extra relayout.
void CvrHero::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool side = width() >= cvrHeroSideBySideWidth;
    if (side != m_sideBySide) {
        m_sideBySide = side;
        m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

// Lays out an icon beside a column that holds the label line and the figure. Texts, colours and
// the height of the label line arrive later with setMetric.
CvrMetricTile::CvrMetricTile(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrMetric"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("cvrMetricIcon"));
    icon->setFixedSize(30, 30);
    icon->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint its palette's window colour, and the tint that
    // setMetric puts there would not show.
    icon->setAutoFillBackground(true);
    m_icon = icon;
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(space::none);
    m_top = new QWidget;
    auto *top = new QHBoxLayout(m_top);
    top->setContentsMargins(insets::flush);
    m_label = cvrFrameLabel(QString(), 11, QFont::Bold);
    m_label->setWordWrap(true);
    setStyleRole(m_label, "textRole", QStringLiteral("muted"));
    top->addWidget(m_label, 1);
    m_dot = new CvrRagDot;
    top->addWidget(m_dot);
    column->addWidget(m_top);
    m_value = cvrFrameLabel(QString(), 22, QFont::Bold);
    m_value->setObjectName(QStringLiteral("cvrMetricValue"));
    column->addWidget(m_value);
    column->addStretch(1);
    row->addLayout(column, 1);
    outer->addWidget(new PortalPanel(content, insets::flush));
}

// The label line gets a height that depends on the text scale alone, so the figures of
// neighbouring tiles line up whether a label takes one line or two. The caption is shown as the
// figure's tooltip.
void CvrMetricTile::setMetric(const CvrMetric &metric, const QColor &accent, double textScale) {
    m_label->setText(metric.label);
    m_value->setText(metric.value);
    m_value->setToolTip(Qt::convertFromPlainText(metric.caption));
    m_top->setFixedHeight(cvrMetricTopLineHeight(textScale));
    // The icon's background is the accent at 14 percent opacity, so one colour serves the icon,
    // its backing and the dot.
    QColor tint = accent;
    tint.setAlphaF(0.14);
    QPalette palette = m_icon->palette();
    palette.setColor(QPalette::Window, tint);
    m_icon->setPalette(palette);
    // The casts here and for the dot hold because the constructor creates exactly these types;
    // replacing either widget there means changing its cast too.
    static_cast<QLabel *>(m_icon)->setPixmap(materialPixmap(metric.icon, accent, 18, devicePixelRatioF()));
    m_dot->setVisible(metric.showsRagDot);
    static_cast<CvrRagDot *>(m_dot)->setColour(accent);
    // The figure may have become longer or shorter without any resize, so the size is fitted again
    // here.
    fitValue();
}

QString CvrMetricTile::valueText() const { return m_value->text(); }
int CvrMetricTile::valuePixelSize() const { return m_value->font().pixelSize(); }

void CvrMetricTile::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitValue();
}

// Tries sizes from 22 pixels downwards and keeps the first at which the figure fits on one line.
// Starting from 22 on each call lets a figure grow again when the tile widens or the text gets
// shorter.
void CvrMetricTile::fitValue() {
    // The icon's 30 pixels, the margins at both sides and the gap beside the icon come off the
    // width. A change to the row in the constructor has to be repeated in this sum, and the lower
    // bound of 1 covers a tile that has no real width yet.
    const int available = std::max(1, width() - 30 - 2 * space::groups - space::items);
    QFont font = m_value->font();
    int size = 22;
    // Sizes 22 to 7 are measured; if none of them fits, the loop ends at 6, which is used
    // unmeasured.
    for (; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(m_value->text()) <= available) {
            break;
        }
    }
    font.setPixelSize(size);
    m_value->setFont(font);
}

// The height follows from the width through the number of columns, so the size policy has to
// announce it for a parent layout to ask heightForWidth.
CvrMetricGrid::CvrMetricGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrMetricGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Existing tiles are reused, and tiles are added or deleted only for the difference in number.
// Going from six metrics to eight creates two tiles and gives all eight their new content.
void CvrMetricGrid::setMetrics(const QList<CvrMetric> &metrics, double textScale) {
    m_textScale = textScale;
    while (m_tiles.size() < metrics.size()) {
        auto *tile = new CvrMetricTile(this);
        // A child that is created after its parent has become visible stays hidden until it is
        // shown explicitly.
        tile->show();
        m_tiles.append(tile);
    }
    while (m_tiles.size() > metrics.size()) {
        // Deleting the tile also removes it from this widget's children, and takeLast has already
        // removed it from the list, so no dangling pointer is left for place().
        delete m_tiles.takeLast();
    }
    const PellorinTheme &theme = PellorinTheme::of(this);
    for (qsizetype i = 0; i < metrics.size(); ++i) {
        const CvrMetric &metric = metrics.at(i);
        QColor accent;
        switch (metric.accent) {
        case CvrMetric::Accent::good: accent = theme.tone(QStringLiteral("success")).ink; break;
        case CvrMetric::Accent::caution: accent = theme.tone(QStringLiteral("warning")).ink; break;
        case CvrMetric::Accent::bad: accent = theme.tone(QStringLiteral("danger")).ink; break;
        case CvrMetric::Accent::fixed: {
            // The tiles whose colour names what they show rather than how it stands.
            static const QList<QRgb> byPlace{namedColour::green, namedColour::teal,  namedColour::green,
                                             namedColour::green, namedColour::amber, namedColour::blue};
            // The place in the list picks the colour, so this table has to follow the order of
            // cvrMetrics. A place beyond the table's six entries gets violet.
            accent = QColor(i < byPlace.size() ? byPlace.at(i) : namedColour::violet);
            break;
        }
        }
        m_tiles.at(i)->setMetric(metric, accent, textScale);
    }
    // A change in the number of tiles can change the height needed while the width stays the same.
    // The parent layout is told, and the tiles are placed at once because no resize event is
    // certain to follow.
    updateGeometry();
    place();
}

int CvrMetricGrid::columns() const { return cvrMetricColumns(width()); }
int CvrMetricGrid::tileHeight() const { return cvrMetricTileHeight(m_textScale); }

int CvrMetricGrid::heightForWidth(int width) const {
    const int columns = cvrMetricColumns(width);
    // This division rounds up: eight tiles in three columns give (8 + 2) / 3 = 3 rows, which need
    // three tile heights and two gaps. No tiles give no rows and a height of 0.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    return rows <= 0 ? 0 : rows * tileHeight() + (rows - 1) * cvrGridSpacing;
}

QSize CvrMetricGrid::sizeHint() const { return {width() > 0 ? width() : 1200, heightForWidth(width())}; }

void CvrMetricGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Fills the grid row by row: with three columns, the tile at index 4 goes to column 1 of row 1.
void CvrMetricGrid::place() {
    const int columns = cvrMetricColumns(width());
    const double tileWidth = cvrFlowItemWidth(width(), columns);
    const int height = tileHeight();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        // Each position is rounded from the exact fractional width, so errors do not add up along
        // a row. With a step of 333.5 the columns start at 0, 334 and 667. The tile's width is
        // rounded down to keep it out of its neighbour's space.
        const int x = int(std::lround(column * (tileWidth + cvrGridSpacing)));
        m_tiles.at(i)->setGeometry(x, row * (height + cvrGridSpacing), int(std::floor(tileWidth)), height);
    }
    // The minimum height keeps a parent from squeezing the rows. It depends on the width and not
    // on the current height, so setting it during a resize does not keep triggering new sizes.
    setMinimumHeight(heightForWidth(width()));
}

// Creates both labels empty; refresh fills in the period on the left and the time of closing on
// the right.
CvrClosedBanner::CvrClosedBanner(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrClosedBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"lock_clock", QColor(namedColour::violet), 20));
    row->addWidget(icon);
    m_period = cvrFrameLabel(QString(), 14, QFont::Bold);
    row->addWidget(m_period, 1);
    m_closed = cvrFrameLabel(QString(), 13, QFont::DemiBold);
    row->addWidget(m_closed);
}

void CvrClosedBanner::refresh(const CvrRecord &record) {
    m_period->setText(QStringLiteral("Closed CVR period \u00B7 ") +
                      record.periodEnding.toString(QStringLiteral("dd MMMM yyyy")));
    // A record may be closed without a usable closing time, in which case the banner falls back to
    // a general wording instead of showing an invalid date.
    const bool known = record.closedAt && record.closedAt->isValid();
    m_closed->setText(known ? QStringLiteral("Closed ") +
                                  record.closedAt->toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy, HH:mm"))
                            : QStringLiteral("Read-only snapshot"));
}

QString CvrClosedBanner::periodText() const { return m_period->text(); }
QString CvrClosedBanner::closedText() const { return m_closed->text(); }

// The order of the cells has to match cvrClosedReviewHeaders, because the review pairs them by
// column. A client value of 10,000 with 500 manual, -200 transferred and 700 approved gives 11,000
// of income. With a revised budget of 9,000 and a forecast of 9,400, the last two cells are -400
// and 1,600.
QStringList cvrClosedReviewRow(const CvrCostLine &line, double approvedAtClose) {
    const double current =
        line.clientValue + double(line.manualClientVariationsPence()) / 100 + line.incomeTransfer + approvedAtClose;
    const double revised = double(line.revisedBudgetPence()) / 100;
    const double forecast = double(line.forecastFinalCostPence()) / 100;
    return {line.description,
            cvrMoney(current),
            cvrMoney(revised),
            cvrMoney(line.actualCost),
            cvrMoney(line.accruedCost),
            cvrMoney(forecast),
            cvrMoney(double(line.revisedBudgetPence() - line.forecastFinalCostPence()) / 100),
            cvrMoney(current - forecast)};
}

// The title stays for the widget's lifetime, while m_body holds everything that refresh throws
// away and builds again.
CvrClosedReview::CvrClosedReview(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrClosedReview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(cvrFrameLabel(QStringLiteral("Period detail"), 18, QFont::Black));
    m_body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(insets::flush);
    bodyColumn->setSpacing(space::items);
    column->addWidget(m_body);
}

// Builds one panel for each section that has lines, in the record's own section order, or a single
// notice if no section has any.
void CvrClosedReview::refresh(const CvrRecord &record) {
    QLayout *layout = m_body->layout();
    // Taking an item out of a layout does not delete its widget, so both are deleted. Without the
    // first delete the old panels would remain as children of the body and stay on screen.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bool any = false;
    for (const CvrSectionDefinition &section : record.sections) {
        const QList<const CvrCostLine *> lines = cvrSectionLines(record, section.id);
        if (lines.isEmpty()) {
            continue;
        }
        any = true;
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("cvrReviewSection"));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(insets::card);
        auto *head = new QHBoxLayout;
        auto *folder = new QLabel;
        folder->setPixmap(materialPixmap(u"folder", palette().color(QPalette::Text), 18));
        head->addWidget(folder);
        head->addWidget(cvrFrameLabel(section.name, 15, QFont::Bold), 1);
        QLabel *count = cvrFrameLabel(QString::number(lines.size()) +
                                          (lines.size() == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")),
                                      12, QFont::Bold);
        count->setObjectName(QStringLiteral("cvrReviewCount"));
        head->addWidget(count);
        cardColumn->addLayout(head);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(space::items);
        // Headers fill row 0 and also set the column weights, 3 for the description and 2 for each
        // figure. The cells below give up their own width, so long descriptions do not push the
        // figures aside.
        for (int c = 0; c < cvrClosedReviewHeaders.size(); ++c) {
            QLabel *header = cvrFrameLabel(cvrClosedReviewHeaders.at(c), 11, QFont::Bold);
            header->setWordWrap(true);
            setStyleRole(header, "textRole", QStringLiteral("muted"));
            header->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            grid->addWidget(header, 0, c);
            grid->setColumnStretch(c, c == 0 ? 3 : 2);
        }
        int row = 1;
        for (const CvrCostLine *line : lines) {
            // The approved variations come from the record's snapshot and not from the live
            // document, so the review keeps the amounts frozen at the close. A line that is
            // missing from the snapshot counts as 0.
            const QStringList cells =
                cvrClosedReviewRow(*line, record.snapshotApprovedClientVariationsByLineId.value(line->id, 0));
            for (int c = 0; c < cells.size(); ++c) {
                auto *cell = new CvrReviewCell(cells.at(c), 12, c == 0 ? QFont::DemiBold : QFont::Normal);
                cell->setObjectName(QStringLiteral("cvrReviewCell"));
                cell->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
                grid->addWidget(cell, row, c);
            }
            ++row;
        }
        cardColumn->addLayout(grid);
        layout->addWidget(new PortalPanel(card, insets::flush));
    }
    // The notice also covers a record that has sections but no lines in them, which would
    // otherwise leave the body blank under its title.
    if (!any) {
        QLabel *none =
            cvrFrameLabel(QStringLiteral("No CVR cost lines were recorded in this period."), 13, QFont::Normal);
        none->setObjectName(QStringLiteral("cvrReviewEmpty"));
        layout->addWidget(new PortalPanel(none, insets::panel));
    }
}

} // namespace pellorin::cvr
