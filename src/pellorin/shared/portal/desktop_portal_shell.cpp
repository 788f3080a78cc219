#include "shared/portal/desktop_portal_shell.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"
#include "shared/sync/background_sync.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace pellorin {

namespace {

constexpr int kSidebarWidth = 276;
constexpr int kBarSidePadding = 28;

QString pathOf(const QString &route) {
    const auto end = route.indexOf(QLatin1Char('?'));
    return end < 0 ? route : route.left(end);
}

// The top bar: white or page-dark, with a faint cyan sweep in the dark theme outside dashboard mode.
class TopBar : public QWidget {
public:
    TopBar(bool dashboardMode, QWidget *parent) : QWidget(parent), m_dashboard(dashboardMode) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool dark = PortalTheme::isDark(this);
        const QColor background = !dark ? QColor(Qt::white) : (m_dashboard ? QColor(0xFF0C1226) : QColor(0xFF070B1F));
        painter.fillRect(rect(), background);
        if (dark && !m_dashboard) {
            QLinearGradient sweep(rect().topLeft(), rect().topRight());
            QColor clear = background;
            QColor cyan = QColor::fromRgba(0xFF20C7F4);
            cyan.setAlphaF(0.09);
            sweep.setColorAt(0, background);
            sweep.setColorAt(0.68, clear);
            sweep.setColorAt(1, cyan);
            painter.fillRect(rect(), sweep);
        }
        painter.fillRect(QRect(0, height() - 1, width(), 1), dark ? QColor(0xFF202844) : QColor(0xFFE1E5EE));
    }

private:
    bool m_dashboard;
};

DesktopPortalShell::HelpButtonFactory &helpButtonFactory() {
    static DesktopPortalShell::HelpButtonFactory factory;
    return factory;
}

} // namespace

void DesktopPortalShell::setHelpButtonFactory(HelpButtonFactory factory) {
    helpButtonFactory() = std::move(factory);
}

DesktopPortalShell::DesktopPortalShell(Options options, QWidget *child, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_child(child) {
    if (m_options.forceDarkTheme) {
        PellorinTheme::applyTo(this, PellorinTheme::dark());
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_background = new PellorinAmbientBackground(content, PortalTheme::pageBackground(this), false);
    outer->addWidget(m_background);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_options.showProjectSidebar && m_options.projectId) {
        buildSidebar();
        row->addWidget(m_sidebar);
    }
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    if (m_options.scrollable) {
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("portalScroll"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setStyleRole(m_scroll, "surface", QStringLiteral("clear"));
        m_bodyInner = new QWidget;
        m_bodyInner->setAttribute(Qt::WA_TranslucentBackground);
        auto *inner = new QVBoxLayout(m_bodyInner);
        if (child) {
            inner->addWidget(child);
        }
        inner->addStretch();
        m_scroll->setWidget(m_bodyInner);
        m_bodyHost = m_scroll;
    } else {
        m_bodyInner = new QWidget;
        auto *inner = new QVBoxLayout(m_bodyInner);
        if (child) {
            inner->addWidget(child);
        }
        m_bodyHost = m_bodyInner;
    }
    column->addWidget(m_bodyHost, 1);
    row->addLayout(column, 1);
    // Both depend on the width their own area gets, which is known only once it is laid out.
    m_topBar->installEventFilter(this);
    m_bodyHost->installEventFilter(this);
    applyPadding();
}

bool DesktopPortalShell::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_topBar) {
            placeActions();
        } else if (watched == m_bodyHost) {
            applyPadding();
        }
    }
    return QWidget::eventFilter(watched, event);
}

AppNavigation *DesktopPortalShell::navigation() const {
    return m_options.navigation ? m_options.navigation : AppNavigation::current();
}

bool DesktopPortalShell::dashboardMode() const {
    return m_options.currentRoute == QLatin1String("/dashboard") && m_options.title == QLatin1String("Dashboard");
}

bool DesktopPortalShell::openedFromNotifications() const {
    const auto *nav = navigation();
    if (!nav) {
        return false;
    }
    const QString location = nav->location();
    const auto mark = location.indexOf(QLatin1Char('?'));
    if (mark < 0) {
        return false;
    }
    return QUrlQuery(location.mid(mark + 1)).queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded) ==
           QLatin1String("notifications");
}

std::optional<QString> DesktopPortalShell::backRouteFor(const Options &options) {
    if (options.backRoute) {
        return options.backRoute;
    }
    const QString route = options.currentRoute;
    if (route == QLatin1String("/dashboard")) {
        return std::nullopt;
    }
    if (options.projectId) {
        const QString project = QStringLiteral("/projects/") + *options.projectId;
        if (route == project) {
            return QStringLiteral("/projects");
        }
        if (route.startsWith(project + QLatin1Char('/'))) {
            return project;
        }
    }
    return QStringLiteral("/dashboard");
}

QString DesktopPortalShell::backTooltipFor(const Options &options) {
    if (options.backTooltip) {
        return *options.backTooltip;
    }
    const QString route = options.currentRoute;
    if (options.projectId) {
        const QString project = QStringLiteral("/projects/") + *options.projectId;
        if (route == project) {
            return QStringLiteral("Back to project register");
        }
        if (route.startsWith(project + QLatin1Char('/'))) {
            return QStringLiteral("Back to project overview");
        }
    }
    if (route == QLatin1String("/projects")) {
        return QStringLiteral("Back to dashboard");
    }
    return QStringLiteral("Back");
}

bool DesktopPortalShell::isEntryActive(const QString &entryRoute, const QString &currentRoute) {
    return pathOf(entryRoute) == pathOf(currentRoute);
}

QMargins DesktopPortalShell::responsivePadding(int bodyWidth) {
    const int side = bodyWidth < 900 ? 18 : bodyWidth < 1400 ? 24 : 30;
    return QMargins(side, 24, side, 32);
}

QMargins DesktopPortalShell::bodyPadding() const {
    return m_bodyInner->layout()->contentsMargins();
}

void DesktopPortalShell::applyPadding() {
    const int width = m_bodyHost->width();
    const QMargins padding = m_options.padding.value_or(responsivePadding(width));
    if (m_bodyInner->layout()->contentsMargins() != padding) {
        m_bodyInner->layout()->setContentsMargins(padding);
    }
}

// ---- sidebar ----

void DesktopPortalShell::buildSidebar() {
    m_sidebar = new QWidget;
    m_sidebar->setObjectName(QStringLiteral("portalSidebar"));
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_sidebar->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(m_sidebar, "surface", QStringLiteral("sidebar"));
    auto *outer = new QVBoxLayout(m_sidebar);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    auto *list = new QWidget;
    m_sidebarEntries = new QVBoxLayout(list);
    m_sidebarEntries->setContentsMargins(18, 20, 18, 20);
    m_sidebarEntries->setSpacing(4);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    rebuildSidebarEntries();
}

void DesktopPortalShell::rebuildSidebarEntries() {
    if (!m_sidebarEntries) {
        return;
    }
    while (auto *item = m_sidebarEntries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_entryWidgets.clear();
    auto *logoButton = new QToolButton;
    logoButton->setAutoRaise(true);
    logoButton->setIcon(QIcon(PellorinLogo::render(190, false, devicePixelRatioF())));
    logoButton->setIconSize(QSize(190, 190 / 4));
    logoButton->setToolTip(QStringLiteral("Dashboard"));
    logoButton->setProperty(kTooltipDelayProperty, 550);
    setStyleRole(logoButton, "variant", QStringLiteral("plain"));
    connect(logoButton, &QToolButton::clicked, this, [this] {
        if (auto *nav = navigation()) {
            nav->go(QStringLiteral("/dashboard"));
        }
    });
    m_sidebarEntries->addWidget(logoButton);
    m_sidebarEntries->addSpacing(16);

    auto addEntry = [this](const QString &label, const QString &route) {
        auto *button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        const bool active = isEntryActive(route, m_options.currentRoute);
        button->setProperty("active", active);
        setStyleRole(button, "variant", QStringLiteral("navigation"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, route] {
            if (auto *nav = navigation()) {
                nav->replace(route); // replaces the location; no history entry
            }
        });
        m_sidebarEntries->addWidget(button);
        m_entryWidgets.append({label, button});
    };
    auto addCaption = [this](const QString &text) {
        auto *caption = roleLabel(text, QStringLiteral("sidebarCaption"), false);
        caption->setContentsMargins(0, 14, 0, 0);
        m_sidebarEntries->addWidget(caption);
    };

    addEntry(QStringLiteral("Dashboard"), QStringLiteral("/dashboard"));
    addEntry(QStringLiteral("Pre-construction"), QStringLiteral("/pre-construction"));
    addEntry(QStringLiteral("Projects"), QStringLiteral("/projects"));
    if (m_actionLogAccess == true) {
        addEntry(QStringLiteral("Portfolio Review & Actions"), QStringLiteral("/project-action-log"));
    }
    addEntry(QStringLiteral("Master Programme"), QStringLiteral("/master-programme"));

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("projectCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(card, "surface", QStringLiteral("projectCard"));
    auto *cardLayout = new QVBoxLayout(card);
    auto *caption = roleLabel(QStringLiteral("Project"), QStringLiteral("sidebarCaption"), false);
    const QString name = m_options.projectName.value_or(QString()).trimmed();
    auto *nameLabel = new QLabel(name.isEmpty() ? QStringLiteral("Selected project") : name);
    nameLabel->setObjectName(QStringLiteral("projectCardName"));
    nameLabel->setWordWrap(true);
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 4); // at most two lines
    QFont nameFont = nameLabel->font();
    nameFont.setWeight(QFont::ExtraBold);
    nameLabel->setFont(nameFont);
    cardLayout->addWidget(caption);
    cardLayout->addWidget(nameLabel);
    m_sidebarEntries->addSpacing(14);
    m_sidebarEntries->addWidget(card);

    const QString project = QStringLiteral("/projects/") + m_options.projectId.value_or(QString());
    addCaption(QStringLiteral("Operations"));
    const QList<QPair<QString, QString>> operations{
        {"Overview", ""}, {"Initial Site Survey", "/site-survey"}, {"Programme", "/programme"},
        {"Site Notes", "/actions"}, {"Photo Log", "/photo-log"}, {"Progress Report", "/reports?section=operations"},
        {"Snag List", "/snag-list"}};
    for (const auto &[label, suffix] : operations) {
        addEntry(label, project + suffix);
    }
    addCaption(QStringLiteral("Commercial"));
    const QList<QPair<QString, QString>> commercial{{"Financial Statement", "/commercial"},
                                                    {"Project Events", "/delay-log"},
                                                    {"Reports & Evidence", "/reports?section=commercial"}};
    for (const auto &[label, suffix] : commercial) {
        addEntry(label, project + suffix);
    }
    auto *footer = roleLabel(QStringLiteral("Desktop portal for planning, commercial control and site feedback."),
                             QStringLiteral("sidebarCaption"));
    footer->setContentsMargins(0, 18, 0, 0);
    m_sidebarEntries->addWidget(footer);
    m_sidebarEntries->addStretch();
}

void DesktopPortalShell::setActionLogAccess(std::optional<bool> access) {
    if (m_actionLogAccess == access) {
        return;
    }
    m_actionLogAccess = access;
    rebuildSidebarEntries();
}

QStringList DesktopPortalShell::activeEntries() const {
    QStringList labels;
    for (const auto &[label, widget] : m_entryWidgets) {
        if (widget->property("active").toBool()) {
            labels.append(label);
        }
    }
    return labels;
}

QStringList DesktopPortalShell::sidebarEntries() const {
    QStringList labels;
    for (const auto &[label, widget] : m_entryWidgets) {
        labels.append(label);
    }
    return labels;
}

QString DesktopPortalShell::projectCardName() const {
    const auto *label = m_sidebar ? m_sidebar->findChild<QLabel *>(QStringLiteral("projectCardName")) : nullptr;
    return label ? label->text() : QString();
}

// ---- top bar ----

QWidget *DesktopPortalShell::buildTopBar() {
    const bool dashboard = dashboardMode();
    const bool compact = m_options.compactHeader;
    const bool dark = PortalTheme::isDark(this);
    m_topBar = new TopBar(dashboard, this);
    m_topBar->setMinimumHeight(compact ? 72 : 84);
    m_topGrid = new QGridLayout(m_topBar);
    const int vertical = compact ? 10 : 13;
    m_topGrid->setContentsMargins(kBarSidePadding, vertical, kBarSidePadding, vertical);
    m_topGrid->setHorizontalSpacing(16);
    m_topGrid->setVerticalSpacing(10);

    auto *leading = new QHBoxLayout;
    leading->setSpacing(12);
    if (!m_sidebar) {
        const int logoWidth = dashboard ? 144 : compact ? 142 : 160;
        auto *logo = new QToolButton;
        logo->setObjectName(QStringLiteral("topBarLogo"));
        logo->setAutoRaise(true);
        logo->setIcon(QIcon(PellorinLogo::render(logoWidth, !dark, devicePixelRatioF())));
        logo->setIconSize(QSize(logoWidth, logoWidth / 4));
        setStyleRole(logo, "variant", QStringLiteral("plain"));
        logo->setToolTip(m_options.homeRoute ? QStringLiteral("Dashboard") : QStringLiteral("Pellorin"));
        connect(logo, &QToolButton::clicked, this, [this] {
            if (m_options.homeRoute) {
                if (auto *nav = navigation()) {
                    nav->go(*m_options.homeRoute);
                }
            }
        });
        leading->addWidget(logo);
        auto *divider = new QFrame;
        divider->setFixedSize(1, 34);
        divider->setAttribute(Qt::WA_StyledBackground);
        setStyleRole(divider, "surface", QStringLiteral("divider"));
        leading->addWidget(divider);
    }
    const bool fromNotifications = openedFromNotifications();
    const bool hasBack = backRouteFor(m_options).has_value() || m_options.onBack || fromNotifications;
    if (m_options.showBackButton && hasBack) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("portalBack"));
        setStyleRole(m_back, "variant", QStringLiteral("icon"));
        m_back->setIcon(materialIcon(u"arrow_back", PortalTheme::titleText(this), 20));
        m_back->setIconSize(QSize(20, 20));
        m_back->setAccessibleName(QStringLiteral("Back"));
        m_back->setToolTip(fromNotifications ? QStringLiteral("Back to Notifications") : backTooltipFor(m_options));
        m_back->setProperty(kTooltipDelayProperty, 550);
        connect(m_back, &QToolButton::clicked, this, [this] { onBackClicked(); });
        leading->addWidget(m_back);
    }

    m_titleColumn = new QWidget;
    m_titleColumn->setMinimumWidth(dashboard ? 180 : 260);
    auto *titles = new QVBoxLayout(m_titleColumn);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("portalTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(dashboard || compact ? 22 : 24);
    titleFont.setWeight(dashboard ? QFont::Bold : QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(titleFont);
    setStyleRole(title, "textRole", QStringLiteral("portalTitle"));
    title->setText(title->fontMetrics().elidedText(m_options.title, Qt::ElideRight, 2000));
    title->setToolTip(m_options.title);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    if (!m_options.subtitle.trimmed().isEmpty()) {
        m_subtitle = new QLabel(m_options.subtitle);
        m_subtitle->setObjectName(QStringLiteral("portalSubtitle"));
        m_subtitle->setWordWrap(true);
        QFont subFont = m_subtitle->font();
        subFont.setPixelSize(dashboard ? 12 : 14);
        subFont.setWeight(dashboard ? QFont::Medium : QFont::Bold);
        m_subtitle->setFont(subFont);
        m_subtitle->setMaximumHeight(m_subtitle->fontMetrics().lineSpacing() * (compact ? 2 : 4) + 2);

        titles->addWidget(m_subtitle);
    }
    leading->addWidget(m_titleColumn, 1);

    // Action items: the tools and the page's own actions, in their order.
    m_actionsBox = new QWidget;
    m_actionsFlow = new FlowLayout(m_actionsBox, 8, Qt::AlignRight);
    QList<QWidget *> items;
    auto *refresh = symbolButton(QStringLiteral("refresh"), QStringLiteral("Refresh data"));
    refresh->setObjectName(QStringLiteral("portalRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { requestAppDataRefresh(this); });
    QList<QWidget *> tools{refresh};
    if (const auto &factory = helpButtonFactory()) {
        if (QWidget *help = factory(m_options.currentRoute, HelpButtonLook{compact, !dark, dashboard})) {
            tools.append(help);
        }
    }
    if (dashboard) {
        if (!m_options.actions.isEmpty()) {
            items.append(m_options.actions.first());
            items.append(tools);
            items.append(m_options.actions.mid(1));
        } else {
            qDeleteAll(tools); // with no page actions neither tool shows on the dashboard
        }
        for (auto *action : m_options.actions) {
            setStyleRole(action, "compact", QStringLiteral("true")); // the dashboard's compact button look
        }
    } else {
        items.append(tools);
        items.append(m_options.actions);
    }
    for (auto *item : items) {
        m_actionsFlow->addWidget(item);
    }

    m_topGrid->addLayout(leading, 0, 0);
    placeActions();
    return m_topBar;
}

void DesktopPortalShell::placeActions() {
    if (!m_topGrid || !m_actionsBox) {
        return;
    }
    const int inner = m_topBar->width() - 2 * kBarSidePadding;
    const bool wrap = m_actionsFlow->count() > 0 && inner < m_options.actionsWrapWidth;
    m_topGrid->removeWidget(m_actionsBox);
    if (wrap) {
        m_actionsFlow->setRowAlignment(Qt::AlignLeft);
        m_actionsBox->setMaximumWidth(QWIDGETSIZE_MAX);
        m_topGrid->addWidget(m_actionsBox, 1, 0);
    } else {
        m_actionsFlow->setRowAlignment(Qt::AlignRight);
        m_actionsBox->setMaximumWidth(qMax(0, int(inner * m_options.actionsWidthFactor)));
        m_topGrid->addWidget(m_actionsBox, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_actionsWrapped = wrap;
}

bool DesktopPortalShell::backButtonShown() const {
    return m_back != nullptr;
}

QString DesktopPortalShell::backButtonTooltip() const {
    return m_back ? m_back->toolTip() : QString();
}

bool DesktopPortalShell::subtitleShown() const {
    return m_subtitle != nullptr;
}

void DesktopPortalShell::onBackClicked() {
    auto *nav = navigation();
    if (openedFromNotifications() && nav && nav->canPop()) {
        nav->pop();
        return;
    }
    if (m_options.onBack) {
        m_options.onBack();
        return;
    }
    const auto target = backRouteFor(m_options);
    if (nav) {
        // Opened from notifications where nothing can be popped: home is the safe way back.
        nav->go(target.value_or(m_options.homeRoute.value_or(QStringLiteral("/dashboard"))));
    }
}

void DesktopPortalShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeActions();
    applyPadding();
}

} // namespace pellorin
