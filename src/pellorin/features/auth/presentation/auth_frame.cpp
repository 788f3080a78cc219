#include "features/auth/presentation/auth_frame.h"

#include "shared/kit/kit_views.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pellorin {

namespace {

constexpr auto scaffoldColour = "#070B1F";
constexpr auto panelColour = "#111832";

QLabel *label(const QString &text, const QString &style, QWidget *parent = nullptr) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

QScrollArea *transparentScroll(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget *accentBars() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    for (const char *colour : {"#6C63FF", "#3D7CFF", "#20C7F4"}) {
        auto *bar = new QFrame;
        bar->setFixedSize(34, 5);
        bar->setStyleSheet(QStringLiteral("background:%1; border-radius:2px;").arg(QLatin1String(colour)));
        layout->addWidget(bar);
    }
    layout->addStretch();
    return row;
}

QWidget *progressRow(const QString &name, int percent, const char *colour) {
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(label(name, QStringLiteral("color:#E4E7EC; font-weight:700;")));
    head->addStretch();
    head->addWidget(label(QStringLiteral("%1%").arg(percent), QStringLiteral("color:#98A2B3; font-weight:700;")));
    layout->addLayout(head);
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background:#1D2542; border:none; border-radius:4px; }"
                                      "QProgressBar::chunk { background:%1; border-radius:4px; }")
                           .arg(QLatin1String(colour)));
    layout->addWidget(bar);
    return row;
}

QLabel *pill(const QString &text, const QString &style) {
    auto *p = new QLabel(text);
    p->setStyleSheet(style);
    p->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return p;
}

QWidget *metricTile(const QString &name, const QString &value, const char *dot) {
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("metricTile"));
    tile->setStyleSheet(QStringLiteral("#metricTile { background:#0B1128; border:1px solid #2A3351; border-radius:10px; }"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("\u25CF"), QStringLiteral("color:%1;").arg(QLatin1String(dot))));
    head->addWidget(label(name, QStringLiteral("color:#98A2B3; font-weight:700;")), 1);
    layout->addLayout(head);
    layout->addWidget(label(value, QStringLiteral("color:white; font-size:22pt; font-weight:900;")));
    return tile;
}

// The static portal preview of the brand panel: fixed example content, nothing in it reads data.
QWidget *portalPreview() {
    auto *preview = new QFrame;
    preview->setObjectName(QStringLiteral("portalPreview"));
    preview->setMinimumHeight(320);
    preview->setStyleSheet(QStringLiteral("#portalPreview { background:#0D1430; border:1px solid #2A3351; border-radius:12px; }"));
    auto *layout = new QVBoxLayout(preview);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("\u25A6"), QStringLiteral("color:#6C63FF; font-size:18pt;")));
    auto *headings = new QVBoxLayout;
    headings->addWidget(label(QStringLiteral("Live project command view"), QStringLiteral("color:white; font-weight:900;")));
    headings->addWidget(label(QStringLiteral("Programme, money and actions together"), QStringLiteral("color:#98A2B3;")));
    header->addLayout(headings, 1);
    header->addWidget(pill(QStringLiteral("Live"), QStringLiteral("background:#22C55E; color:#052E16; font-weight:800;"
                                                                  "border-radius:9px; padding:3px 10px;")));
    layout->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("previewCard"));
    card->setStyleSheet(QStringLiteral("#previewCard { background:#0B1128; border:1px solid #2A3351; border-radius:10px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(label(QStringLiteral("Live project preview"), QStringLiteral("color:white; font-weight:900;")));
    cardLayout->addWidget(label(QStringLiteral("Example dashboard position"), QStringLiteral("color:#98A2B3;")));
    cardLayout->addWidget(progressRow(QStringLiteral("Programme"), 48, "#6C63FF"));
    cardLayout->addWidget(progressRow(QStringLiteral("Commercial"), 72, "#22C55E"));
    cardLayout->addWidget(progressRow(QStringLiteral("Project Events"), 28, "#EF4444"));
    auto *pills = new QHBoxLayout;
    for (const char *text : {"A3 programme", "Client review", "Site notes"}) {
        pills->addWidget(pill(QString::fromLatin1(text), QStringLiteral("background:#1D2542; color:#E4E7EC; font-weight:700;"
                                                                        "border-radius:9px; padding:3px 10px;")));
    }
    pills->addStretch();
    cardLayout->addLayout(pills);
    cardLayout->addStretch();
    body->addWidget(card, 3);

    auto *tiles = new QVBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(metricTile(QStringLiteral("Programme"), QStringLiteral("36%"), "#6C63FF"));
    tiles->addWidget(metricTile(QStringLiteral("Commercial"), QStringLiteral("\u00A31.0m"), "#22C55E"));
    tiles->addWidget(metricTile(QStringLiteral("Actions"), QStringLiteral("4 due"), "#F59E0B"));
    body->addLayout(tiles, 2);
    layout->addLayout(body, 1);
    return preview;
}

// The card's own light theme, whatever the page's theme is.
QString cardStyleSheet() {
    return QStringLiteral(
        "#authCardBody { background:white; }"
        "#authCardBody QLabel { color:#344054; }"
        "#authCardBody QLineEdit { background:#F8FAFC; color:#101828; border:1px solid #D0D5DD; border-radius:12px;"
        "  padding:17px 16px; font-family:Inter; }"
        "#authCardBody QLineEdit:focus { border:2px solid #6C63FF; }"
        "#authCardBody QPushButton[authRole=\"primary\"] { background:#6C63FF; color:white; font-weight:700;"
        "  border:none; border-radius:12px; min-height:54px; max-height:54px; }"
        "#authCardBody QPushButton[authRole=\"primary\"]:disabled { background:#A5A0FF; }"
        "#authCardBody QPushButton[authRole=\"text\"] { background:transparent; color:#4F46E5; border:none;"
        "  font-weight:700; padding:4px 6px; }"
        "#authCardBody QPushButton[authRole=\"outlined\"] { background:transparent; color:#4F46E5;"
        "  border:1px solid #4F46E5; border-radius:12px; padding:10px 14px; font-weight:700; }"
        "#authCardBody QCheckBox { color:#344054; }");
}

} // namespace

AuthInlineMessage::AuthInlineMessage(QWidget *parent) : QLabel(parent) {
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMessage(QString(), true);
}

AuthInlineMessage::AuthInlineMessage(const QString &message, bool isError, QWidget *parent)
    : AuthInlineMessage(parent) {
    setMessage(message, isError);
}

void AuthInlineMessage::setMessage(const QString &message, bool isError) {
    m_isError = isError;
    setText(message);
    const char *background = isError ? "#FFF1F2" : "#ECFDF3";
    const char *border = isError ? "#EF4444" : "#22C55E";
    const char *colour = isError ? "#991B1B" : "#166534";
    setStyleSheet(QStringLiteral("QLabel { background:%1; border:1px solid %2; border-radius:8px; padding:14px;"
                                 " color:%3; font-weight:800; }")
                      .arg(QLatin1String(background), QLatin1String(border), QLatin1String(colour)));
}

void AuthInlineMessage::showMessage(const std::optional<QString> &message, bool isError) {
    setMessage(message.value_or(QString()), isError);
    setVisible(message.has_value());
}

std::optional<QString> AuthInlineMessage::shownMessage() const {
    return isHidden() ? std::nullopt : std::optional<QString>(text());
}

AuthFrame::AuthFrame(Options options, QWidget *parent) : QWidget(parent), m_compact(options.compact) {
    setObjectName(QStringLiteral("authFrame"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#authFrame { background:%1; }").arg(QLatin1String(scaffoldColour)));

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
    m_wideCardColumn->setContentsMargins(0, 0, 0, 0);
    m_wideCardColumn->addStretch();
    m_wideCardColumn->addStretch();
    m_cardScroll->setWidget(cardColumnHost);
    m_wideRow->addWidget(m_cardScroll, 4);
    m_stack->addWidget(m_widePage);

    // Narrow: the statement panel and, 14 below, the card, centred and at most 560 wide.
    m_narrowScroll = transparentScroll(this);
    auto *narrowHost = new QWidget;
    auto *narrowOuter = new QHBoxLayout(narrowHost);
    narrowOuter->setContentsMargins(16, 18, 16, 22);
    auto *column = new QWidget;
    column->setMaximumWidth(560);
    m_narrowColumn = new QVBoxLayout(column);
    m_narrowColumn->setContentsMargins(0, 0, 0, 0);
    m_narrowColumn->setSpacing(14);
    m_narrowColumn->addWidget(buildStatementPanel());
    narrowOuter->addStretch();
    narrowOuter->addWidget(column, 1);
    narrowOuter->addStretch();
    m_narrowScroll->setWidget(narrowHost);
    m_narrowPage = m_narrowScroll;
    m_stack->addWidget(m_narrowPage);

    m_wide = true; // force the first placement
    applyLayout(width());
}

QWidget *AuthFrame::buildCard(const Options &options) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("authCard"));
    card->setMaximumWidth(500);
    card->setStyleSheet(QStringLiteral("#authCard { background:%1; border:1px solid rgba(255,255,255,46);"
                                       " border-radius:14px; }")
                            .arg(QLatin1String(scaffoldColour)));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 0x33));
    shadow->setOffset(0, 16);
    shadow->setBlurRadius(34);
    card->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *strip = new QWidget;
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(24, 18, 24, 18);
    stripLayout->addWidget(new PellorinLogo(230, false));
    stripLayout->addStretch();
    stripLayout->addWidget(pill(QStringLiteral("Portal"), QStringLiteral("background:#1D2542; color:white; font-weight:800;"
                                                                         "border-radius:9px; padding:3px 10px;")));
    layout->addWidget(strip);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("authCardBody"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    body->setStyleSheet(cardStyleSheet());
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(32, 28, 32, 30);
    bodyLayout->setSpacing(6);
    m_title = label(options.title, QStringLiteral("color:#101828; font-size:20pt; font-weight:900;"));
    m_subtitle = label(options.subtitle, QStringLiteral("color:black; font-size:15pt; font-weight:800;"));
    bodyLayout->addWidget(m_title);
    bodyLayout->addWidget(m_subtitle);
    bodyLayout->addSpacing(16);
    if (options.form) {
        bodyLayout->addWidget(options.form);
    }
    if (options.footer) {
        bodyLayout->addSpacing(22);
        bodyLayout->addWidget(options.footer);
    }
    layout->addWidget(body);
    return card;
}

QWidget *AuthFrame::buildBrandPanel() {
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("brandPanel"));
    panel->setMinimumHeight(brandPanelMinimumHeight);
    panel->setStyleSheet(QStringLiteral("#brandPanel { background:%1; border:1px solid rgba(255,255,255,46);"
                                        " border-radius:14px; }")
                             .arg(QLatin1String(panelColour)));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(36, 36, 36, 28);
    layout->setSpacing(14);
    layout->addWidget(label(QStringLiteral("Programme. Progress. Profit."),
                            QStringLiteral("color:white; font-size:34pt; font-weight:900;")));
    layout->addWidget(accentBars());
    layout->addWidget(label(QStringLiteral("A live project position for contractors who need programme, commercial "
                                           "control and site evidence working from the same facts."),
                            QStringLiteral("color:#C9CFDD; font-size:13pt;")));
    layout->addWidget(portalPreview(), 1);
    auto *footer = new QHBoxLayout;
    const QList<std::pair<QString, QString>> captions = {{QStringLiteral("\u25A4"), QStringLiteral("Programme")},
                                                         {QStringLiteral("\u2197"), QStringLiteral("Progress")},
                                                         {QStringLiteral("\u00A3"), QStringLiteral("Profit")}};
    for (const auto &[icon, text] : captions) {
        footer->addWidget(label(icon + QStringLiteral("  ") + text, QStringLiteral("color:#C9CFDD; font-weight:700;")));
    }
    footer->addStretch();
    layout->addLayout(footer);
    return panel;
}

QWidget *AuthFrame::buildStatementPanel() {
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("statementPanel"));
    panel->setStyleSheet(QStringLiteral("#statementPanel { background:%1; border:1px solid #2A3351; border-radius:8px; }")
                             .arg(QLatin1String(panelColour)));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(new PellorinLogo(190, false));
    layout->addWidget(label(QStringLiteral("Programme. Progress. Profit."),
                            QStringLiteral("color:white; font-size:18pt; font-weight:900;")));
    layout->addWidget(label(QStringLiteral("Live project control for programme, commercial position and site evidence."),
                            QStringLiteral("color:#C9CFDD;")));
    return panel;
}

void AuthFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

void AuthFrame::applyLayout(int width) {
    const bool wide = usesWideLayout(width, m_compact);
    const int padding = paddingForWidth(width);
    if (wide) {
        m_widePadding = padding;
        m_wideRow->setContentsMargins(padding, padding, padding, padding);
        m_wideRow->setSpacing(padding);
    }
    if (wide == m_wide && m_card->parentWidget()) {
        return;
    }
    m_wide = wide;
    if (wide) {
        m_wideCardColumn->insertWidget(1, m_card, 0, Qt::AlignHCenter);
        m_stack->setCurrentWidget(m_widePage);
    } else {
        m_narrowColumn->addWidget(m_card);
        m_stack->setCurrentWidget(m_narrowPage);
    }
}

} // namespace pellorin
