/*
 * Lists the portal's sections and one project's pages as buttons in a scrolling column, and
 * reports clicks through signals instead of navigating itself. The whole list is built in one
 * pass, from the constructor and again when access to the action log changes. Each pass records
 * label and button pairs, which the query methods read back. The current route is compared while
 * building, so the highlight belongs to the route given at construction.
 */
#include "shared/portal/portal_sidebar.h"

#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

constexpr int kSidebarWidth = 276;

// The route without its query: "/projects/7/reports?section=commercial" becomes
// "/projects/7/reports", and a route with no '?' comes back whole.
QString routePath(const QString &route) {
    const auto end = route.indexOf(QLatin1Char('?'));
    return end < 0 ? route : route.left(end);
}

} // namespace

PortalSidebar::PortalSidebar(QString currentRoute, QString projectId, std::optional<QString> projectName,
                             QWidget *parent)
    : QWidget(parent), m_currentRoute(std::move(currentRoute)), m_projectId(std::move(projectId)),
      m_projectName(std::move(projectName)) {
    setObjectName(QStringLiteral("portalSidebar"));
    setFixedWidth(kSidebarWidth);
    // A QWidget subclass does not paint a style sheet background unless this is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("sidebar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    auto *list = new QWidget;
    m_entries = new QVBoxLayout(list);
    m_entries->setContentsMargins(insets::panel);
    m_entries->setSpacing(space::tight);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    // Comes last because it fills m_entries, which has to exist by then.
    rebuildEntries();
}

// Compares whole paths, not prefixes: "/projects" is not active on "/projects/7". Queries play no
// part, so routes that differ only in "section" compare equal.
bool PortalSidebar::isEntryActive(const QString &entryRoute, const QString &currentRoute) {
    return routePath(entryRoute) == routePath(currentRoute);
}

// Access has three states: unknown, refused and granted. An unchanged answer returns early, which
// spares replacing every button.
void PortalSidebar::setActionLogAccess(std::optional<bool> access) {
    if (m_actionLogAccess == access) {
        return;
    }
    m_actionLogAccess = access;
    rebuildEntries();
}

void PortalSidebar::rebuildEntries() {
    clearLayout(m_entries);
    // Cleared together with the layout; otherwise activeEntries() and entries() would still go
    // through the previous pass's buttons.
    m_entryWidgets.clear();
    auto *logoButton = new QToolButton;
    logoButton->setAutoRaise(true);
    logoButton->setIcon(QIcon(PellorinLogo::render(190, false, devicePixelRatioF())));
    // Whole-number division: 190 / 4 gives a height of 47.
    logoButton->setIconSize(QSize(190, 190 / 4));
    logoButton->setToolTip(QStringLiteral("Dashboard"));
    logoButton->setProperty(kTooltipDelayProperty, 550);
    setStyleRole(logoButton, "variant", QStringLiteral("plain"));
    connect(logoButton, &QToolButton::clicked, this, &PortalSidebar::homeRequested);
    m_entries->addWidget(logoButton);
    m_entries->addSpacing(16);

    auto addEntry = [this](const QString &label, const QString &route) {
        // A push button takes '&' as a shortcut marker, which matters for labels such as "Reports
        // & Evidence". The plain label is what m_entryWidgets keeps.
        auto *button = new QPushButton(literalText(label));
        const bool active = isEntryActive(route, m_currentRoute);
        // Holds the highlight state for activeEntries() to read back.
        button->setProperty("active", active);
        setStyleRole(button, "variant", QStringLiteral("navigation"));
        button->setCursor(Qt::PointingHandCursor);
        // The route is captured by value, as the reference parameter is no longer valid when the
        // click comes.
        connect(button, &QPushButton::clicked, this, [this, route] { Q_EMIT entryChosen(route); });
        m_entries->addWidget(button);
        m_entryWidgets.append({label, button});
    };
    auto addCaption = [this](const QString &text) {
        auto *caption = roleLabel(text, QStringLiteral("sidebarCaption"), false);
        caption->setContentsMargins(space::none, space::items, space::none, space::none);
        m_entries->addWidget(caption);
    };

    addEntry(QStringLiteral("Dashboard"), QStringLiteral("/dashboard"));
    addEntry(QStringLiteral("Pre-construction"), QStringLiteral("/pre-construction"));
    addEntry(QStringLiteral("Projects"), QStringLiteral("/projects"));
    // Only a granted access adds the entry; unknown and refused both leave it out, so it does not
    // appear and then vanish while the answer loads.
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
    // A missing name and one of only spaces both end up as "Selected project", which
    // projectCardName() then returns too.
    const QString name = m_projectName.value_or(QString()).trimmed();
    auto *nameLabel = new QLabel(name.isEmpty() ? QStringLiteral("Selected project") : name);
    nameLabel->setObjectName(QStringLiteral("projectCardName"));
    nameLabel->setWordWrap(true);
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 4); // at most two lines
    // font() hands out a copy, so the heavier weight takes effect only once it is set back on the
    // label.
    QFont nameFont = nameLabel->font();
    nameFont.setWeight(QFont::ExtraBold);
    nameLabel->setFont(nameFont);
    cardLayout->addWidget(caption);
    cardLayout->addWidget(nameLabel);
    m_entries->addSpacing(14);
    m_entries->addWidget(card);

    const QString project = QStringLiteral("/projects/") + m_projectId;
    addCaption(QStringLiteral("Operations"));
    // Each suffix is appended to the project's route: for id "7" the empty one gives "/projects/7"
    // itself and "/site-survey" gives "/projects/7/site-survey".
    const QList<QPair<QString, QString>> operations{{"Overview", ""},
                                                    {"Initial Site Survey", "/site-survey"},
                                                    {"Programme", "/programme"},
                                                    {"Site Notes", "/actions"},
                                                    {"Photo Log", "/photo-log"},
                                                    {"Progress Report", "/reports?section=operations"},
                                                    {"Snag List", "/snag-list"}};
    for (const auto &[label, suffix] : operations) {
        addEntry(label, project + suffix);
    }
    addCaption(QStringLiteral("Commercial"));
    // Kept apart from the operations list so that its own caption can stand between the two
    // groups.
    const QList<QPair<QString, QString>> commercial{{"Financial Statement", "/commercial"},
                                                    {"Project Events", "/delay-log"},
                                                    {"Reports & Evidence", "/reports?section=commercial"}};
    for (const auto &[label, suffix] : commercial) {
        addEntry(label, project + suffix);
    }
    auto *footer = roleLabel(QStringLiteral("Desktop portal for planning, commercial control and site feedback."),
                             QStringLiteral("sidebarCaption"));
    footer->setContentsMargins(space::none, space::groups, space::none, space::none);
    m_entries->addWidget(footer);
    // Absorbs the spare height, so in a tall window the entries stay packed at the top.
    m_entries->addStretch();
}

// Reports what the buttons were marked with when built instead of comparing routes again.
QStringList PortalSidebar::activeEntries() const {
    QStringList labels;
    for (const auto &[label, widget] : m_entryWidgets) {
        if (widget->property("active").toBool()) {
            labels.append(label);
        }
    }
    return labels;
}

// Labels come in the order they were added; the logo, captions, project card and footer are not
// entries.
QStringList PortalSidebar::entries() const {
    QStringList labels;
    for (const auto &[label, widget] : m_entryWidgets) {
        labels.append(label);
    }
    return labels;
}

// Found by object name, since no member holds the label; the name must stay the same as in
// rebuildEntries(), or this returns an empty string.
QString PortalSidebar::projectCardName() const {
    const auto *label = findChild<QLabel *>(QStringLiteral("projectCardName"));
    return label ? label->text() : QString();
}

} // namespace pellorin
