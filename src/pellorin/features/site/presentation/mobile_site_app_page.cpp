/*
 * Lays out the site app as one page: a bar, two banners, then either a loading, error or empty
 * view, or two panes with the navigation beside the open project's content. Choices change a few
 * members (project, screen, item, filter, list open) and then call render(), which works out the
 * view from them and the latest project list. While projects are listed, each pass rebuilds the
 * navigation's rows, but the content only when its signature changes, so an open screen survives a
 * resize or a search. The project list, offline queue and flush arrive with attach(). Methods that
 * change the project move the address last, once the page is drawn.
 */
#include "features/site/presentation/mobile_site_app_page.h"
#include "async/detach.h"
#include <QCoreApplication>

#include "core/theme/density.h"
#include "core/theme/site_palette.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_offline_flush.h"
#include "features/site/data/site_project_lists.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_offline_banner.h"
#include "features/site/presentation/site_screens.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"

#include "core/theme/metrics.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInformation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// A row of the navigation pane. A long project name is cut to the pane's width
// with an ellipsis (the whole name in its tooltip), line by line, so that it
// never widens the pane past what is seen.
class SiteNavigationRow : public QPushButton {
public:
    // The Ignored policy lets the layout set the row's width without asking how long the text is;
    // fit() then suits the text to the width it was given. The text is kept in m_written because
    // the button's own text may be a shortened form of it.
    explicit SiteNavigationRow(QString text) : m_written(std::move(text)) {
        setText(literalText(m_written)); // a project's name shows as written
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // The least width is the surroundings plus one wide letter and an ellipsis. It does not depend
    // on the text shown, so cutting a name in fit() cannot change the width the row asks for and
    // set off another round of layout.
    QSize minimumSizeHint() const override {
        const QSize hint = QPushButton::minimumSizeHint();
        return {chromeWidth() + fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), hint.height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QPushButton::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent *event) override {
        QPushButton::changeEvent(event);
        // Either change alters the width of the letters or of the padding without a resize, so the
        // cut has to be worked out again here.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            fit();
        }
    }

private:
    // What the style takes around the text: the icon, its gap and the padding.
    int chromeWidth() const {
        // Asks the style for the size of a button whose contents are only the icon and its gap,
        // one text line high. The width that comes back is what a row needs before its first
        // letter. A row without an icon counts 0 for it.
        QStyleOptionButton option;
        initStyleOption(&option);
        const int icon = option.icon.isNull() ? 0 : option.iconSize.width() + space::tight;
        return style()
            ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(icon, fontMetrics().height()), this)
            .width();
    }
    // Always starts from m_written, never from the text shown, so a row that grows gets its full
    // name back. For example, a row 240 wide with 60 of surroundings leaves 180 for each line.
    // "Harbour Flats\nJob no. 12" is measured as two lines, and a line that fits stays whole even
    // if the other is cut.
    void fit() {
        const int room = width() - chromeWidth();
        QStringList lines;
        bool cut = false;
        for (const QString &line : m_written.split(u'\n')) {
            const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, room);
            cut = cut || shown != line;
            lines << shown;
        }
        // The cut is measured on the written text and literalText() is applied only afterwards, so
        // that whatever it adds for display is not counted as width.
        const QString text = literalText(lines.join(u'\n'));
        if (text != this->text()) {
            setText(text);
        }
        // An empty tooltip takes away the earlier one once the whole name fits again.
        setToolTip(cut ? m_written : QString());
    }

    QString m_written;
};

// The row comes back without a parent; the layout it is added to takes it over. The selection is
// set twice, as the checked state and as the "active" property, and both are fixed when the row is
// built: a new selection shows because render() builds new rows.
QPushButton *navigationRow(const QString &symbol, const QString &text, bool selected) {
    auto *row = new SiteNavigationRow(text);
    row->setIcon(materialIcon(symbol, siteColour(siteRole::onSurface), 20));
    row->setCheckable(true);
    row->setChecked(selected);
    setStyleRole(row, "variant", QStringLiteral("navigation"));
    row->setProperty("active", selected);
    row->setMinimumHeight(44);
    return row;
}

// An unknown state counts as not connected. Local and Site count as connected just as Online does,
// so this tells that there is some network, not that the server can be reached.
bool connectedReachability(QNetworkInformation::Reachability reachability) {
    return reachability != QNetworkInformation::Reachability::Disconnected &&
           reachability != QNetworkInformation::Reachability::Unknown;
}

} // namespace

// The queue is made from the container, which is known only in attach(), so it is given as a
// function and not as a value. attach() calls both functions without testing them, so other
// Services must set both as well.
MobileSiteAppPage::Services MobileSiteAppPage::Services::standard() {
    Services services;
    services.queue = [](state::ProviderContainer &container) { return containerFlushPort(container); };
    services.clock = timerFlushClock;
    return services;
}

MobileSiteAppPage::MobileSiteAppPage(std::optional<QString> id, QWidget *parent)
    : MobileSiteAppPage(std::move(id), Services::standard(), parent) { }

MobileSiteAppPage::MobileSiteAppPage(std::optional<QString> id, Services services, QWidget *parent)
    : QWidget(parent), m_selectedProjectId(std::move(id)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileSiteAppPage"));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    // Used on site with a finger: the whole app, its sheets included, lays out at
    // the touch density.
    setDensity(this, Density::touch);
    // Everything on the page goes into m_column, inside the background widget; the outer layout
    // holds nothing but that background. The order of adding matters, because attach() inserts the
    // offline banner by position.
    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::none);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PellorinAmbientBackground(inner, QColor::fromRgba(siteRole::sheet), true));

    m_topBar = new QWidget;
    m_topBar->setObjectName(QStringLiteral("mobileTopBar"));
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(space::groups, space::related, space::items, space::tight);
    // The way back from an empty project list (an invited user with no project
    // yet): the page beneath, else the desktop dashboard.
    m_backButton = textButton(QStringLiteral("Back"), QStringLiteral("arrow_back"));
    m_backButton->setObjectName(QStringLiteral("mobile-back"));
    m_backButton->hide();
    connect(m_backButton, &QPushButton::clicked, this, [] {
        // Without a current navigation the click does nothing.
        if (AppNavigation *navigation = AppNavigation::current()) {
            if (navigation->canPop()) {
                navigation->pop();
            } else {
                navigation->go(QStringLiteral("/dashboard"));
            }
        }
    });
    bar->addWidget(m_backButton);
    bar->addWidget(new PellorinLogo(162));
    bar->addStretch();
    auto *signOutButton = textButton(QStringLiteral("Log out"), QStringLiteral("logout"));
    signOutButton->setObjectName(QStringLiteral("mobile-sign-out"));
    connect(signOutButton, &QPushButton::clicked, this, &MobileSiteAppPage::signOut);
    bar->addWidget(signOutButton);
    m_column->addWidget(m_topBar);

    m_photoBanner = new QWidget;
    m_photoBanner->setObjectName(QStringLiteral("mobilePhotoBanner"));
    auto *photoRow = new QHBoxLayout(m_photoBanner);
    photoRow->setContentsMargins(space::groups, space::tight, space::items, space::tight);
    photoRow->addWidget(sizedLabel(QStringLiteral("Some photos are temporarily unavailable."), 13, QFont::Bold,
                                   QStringLiteral("primary")),
                        1);
    auto *retryPhotos = textButton(QStringLiteral("Retry photos"));
    retryPhotos->setObjectName(QStringLiteral("mobileRetryPhotos"));
    connect(retryPhotos, &QPushButton::clicked, this, [this] {
        // The repository is read at the click and not kept, so the one in force at that moment is
        // asked. With no container yet, or no repository, nothing happens.
        if (m_container) {
            if (const auto repository = m_container->read(projectActionItemsRepositoryProvider)) {
                repository->retryMedia();
            }
        }
    });
    photoRow->addWidget(retryPhotos);
    m_photoBanner->hide();
    m_column->addWidget(m_photoBanner);

    // Drawn once before the page asks for a container, so that it has a body from the start.
    // attach() draws it again when the project list reports.
    render();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

MobileSiteAppPage::~MobileSiteAppPage() = default;

// Runs when the page's provider container is known. It builds the offline parts first and then
// listens to the providers, whose reports lead to render().
void MobileSiteAppPage::attach(state::ProviderContainer &container) {
    m_container = &container;
    m_queue = m_services.queue(container);
    m_offlineBanner = new MobileOfflineSyncBanner(m_queue);
    m_offlineBanner->setActive(false);
    // Position 2 is just below the bar (0) and the photo banner (1). The body that the
    // constructor's render() may have added moves down by one.
    m_column->insertWidget(2, m_offlineBanner);
    m_flush = new SiteOfflineFlush(m_queue, m_services.clock(), this);
    // Connected before start(), so that the signal is not missed even if start-up ends within that
    // call.
    connect(m_flush, &SiteOfflineFlush::startupFinished, this, [this] {
        // The banner shows only once start-up is over.
        m_offlineBanner->setActive(true);
    });
    m_flush->start();
    // An instance exists only once a backend is loaded, and loading fails where the platform has
    // none. The page then goes without reachability reports, and the return to the foreground
    // below still reaches m_flush.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    m_flush->connectivityReported(connectedReachability(reachability));
                });
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_flush->resumed();
        }
    });
    container.listen(
        actionMediaUnavailableProvider, this,
        [this](const bool &unavailable) { m_photoBanner->setVisible(unavailable); }, true);
    container.listen(
        mobileProjectsProvider, this,
        [this](const state::AsyncValue<QList<Project>> &projects) {
            // Stored first, because both calls below read m_projects and not the argument.
            m_projects = projects;
            askAgainForAnUnknownProject();
            render();
        },
        true);
}

void MobileSiteAppPage::askAgainForAnUnknownProject() {
    // An address handed over from elsewhere may name a project created since the
    // list was read: the list is read again once for it before the page says it
    // does not know the project.
    const QList<Project> *projects = m_projects.valuePtr();
    // m_askedAgainFor keeps this from going round for ever. With "p9" missing from the list, the
    // first report notes "p9" and has the lists read again; if the next report still lacks it, the
    // ids match and nothing more is asked. A different unknown project gets its own single try.
    // While the list has no value yet, nothing is noted, so the try is not used up.
    if (!m_container || !projects || !m_selectedProjectId || m_askedAgainFor == m_selectedProjectId ||
        site::selectedSiteProject(*projects, m_selectedProjectId)) {
        return;
    }
    m_askedAgainFor = m_selectedProjectId;
    // A guarded pointer, since the container may be gone by the time the timer fires.
    QPointer<state::ProviderContainer> container = m_container;
    // Not while the provider is still telling its listeners about the list it
    // has.
    QTimer::singleShot(0, this, [container] {
        if (container) {
            container->invalidate(projectsProvider);
            container->invalidate(mobileTenderProjectsProvider);
        }
    });
}

// Asks for the bar's own hidden flag. isVisible() would also be false while the page itself is not
// on screen.
bool MobileSiteAppPage::topBarShown() const { return !m_topBar->isHidden(); }

// False until attach() has made the flush.
bool MobileSiteAppPage::startupDone() const { return m_flush && m_flush->startupDone(); }

// Empty when the navigation was last built in its simple form, which has no count line.
QString MobileSiteAppPage::countLine() const { return m_countLine ? m_countLine->text() : QString(); }

void MobileSiteAppPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The one-pane or two-pane choice and the pane's width follow from the page's width, so each
    // resize goes through render().
    render();
}

// Safe to call repeatedly with nothing changed: the body is exchanged only when the kind of view
// changes, the panes are made once, and the content is compared by signature. The navigation rows
// are the part built again every time.
void MobileSiteAppPage::render() {
    const QList<Project> *projects = m_projects.valuePtr();
    const bool narrow = width() < site::twoPaneMinimumWidth;
    const bool unknownSelection =
        projects && !projects->isEmpty() && !site::selectedSiteProject(*projects, m_selectedProjectId);

    View view = View::projects;
    // A list that has a value wins over an error: the error view shows only when there is no list
    // to draw.
    if (!projects) {
        view = m_projects.hasError() ? View::error : View::loading;
    } else if (projects->isEmpty()) {
        view = View::empty;
    }
    // Without a listed project (none yet, the list still loading or failed) there
    // is no navigation pane, which elsewhere holds the way out: the bar shows at
    // any width then, with sign-out and a way back.
    const bool noPane = view != View::projects;
    // Beside a listed project the pane holds the way out, so the bar stays away. A narrow page
    // shows it when no project is chosen or the chosen one is not in the list, where the picker
    // takes the content's place.
    m_topBar->setVisible(noPane || (narrow && (!m_selectedProjectId || unknownSelection)));
    m_backButton->setVisible(noPane);
    // The second half is for the first pass, where the view may equal the starting value of m_view
    // although no body has been made yet.
    if (view != m_view || (!m_body && view != View::projects)) {
        if (m_body && m_body != m_panes) {
            // deleteLater() waits for the event loop, so the old body is hidden at once; otherwise
            // it would stand beside the new one until then.
            m_body->hide();
            m_body->deleteLater();
        }
        m_body = nullptr;
        if (m_panes) {
            // The panes are hidden, not deleted, so the search text and the open screen are still
            // there when the projects come back.
            m_panes->setVisible(view == View::projects);
        }
        switch (view) {
        case View::loading: m_body = new MobileLoading; break;
        case View::error: m_body = new MobileError; break;
        case View::empty:
            m_body = new MobileEmpty(QStringLiteral("No projects yet"),
                                     QStringLiteral("Create a project on desktop, then capture site updates here."));
            break;
        case View::projects: break;
        }
        if (m_body) {
            m_column->addWidget(m_body, 1);
        }
    }
    m_view = view;
    if (view != View::projects) {
        return;
    }

    const bool listShowing = m_projectListOpen || !m_selectedProjectId;
    const int navigationWidth = site::navigationWidth(listShowing, width());
    // Made on the first pass with projects and then kept. The search field sits between m_navTop
    // and m_navBottom, and renderNavigation() empties only those two, so typing does not destroy
    // the field being typed in.
    if (!m_panes) {
        m_navigation = new QWidget;
        m_navigation->setObjectName(QStringLiteral("mobileNavigation"));
        auto *navColumn = new QVBoxLayout(m_navigation);
        // Narrow side margins: the 240-wide pane of an open project still holds its
        // widest entry, "Back to project dashboard", without scrolling across.
        navColumn->setContentsMargins(space::related, space::items, space::related, space::items);
        navColumn->setSpacing(space::related);
        m_navTop = new QWidget;
        new QVBoxLayout(m_navTop);
        m_navTop->layout()->setContentsMargins(insets::flush);
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("tablet-project-search"));
        m_search->setPlaceholderText(QStringLiteral("Search projects or job no."));
        m_search->addAction(materialIcon(QStringLiteral("search"), siteColour(siteRole::fieldIcon), 18),
                            QLineEdit::LeadingPosition);
        auto *clear = m_search->addAction(materialIcon(QStringLiteral("close"), siteColour(siteRole::fieldIcon), 18),
                                          QLineEdit::TrailingPosition);
        clear->setToolTip(QStringLiteral("Clear project search"));
        clear->setObjectName(QStringLiteral("clearProjectSearch"));
        clear->setVisible(false);
        connect(clear, &QAction::triggered, this, [this] { m_search->clear(); });
        connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
            // Spaces alone count as an empty search and show no clear button. Typing also opens
            // the project list, so that the matches are seen; clearing the field passes through
            // here too and leaves the list open.
            clear->setVisible(!text.trimmed().isEmpty());
            m_projectListOpen = true;
            render();
        });
        m_navBottom = new QWidget;
        new QVBoxLayout(m_navBottom);
        m_navBottom->layout()->setContentsMargins(insets::flush);
        navColumn->addWidget(m_navTop);
        navColumn->addWidget(m_search);
        navColumn->addWidget(m_navBottom);
        navColumn->addStretch();
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("mobileNavigationPane"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // its rows fit its width
        scroll->setWidget(m_navigation);
        m_panes = new MobileTwoPaneLayout(navigationWidth, scroll, new QWidget);
        m_column->addWidget(m_panes, 1);
    }
    m_panes->setNavigationWidth(navigationWidth);
    m_panes->show();
    renderNavigation(*projects);

    const bool wide = width() >= site::twoPaneMinimumWidth;
    const std::optional<Project> selected = site::selectedSiteProject(*projects, m_selectedProjectId);
    // Names all that makes the content be built again. Project "p1" on a screen of value 0, on a
    // wide page with no item, gives "p1|0|1||" followed by the project's record as JSON; with no
    // known project and 12 in the list, the number 12 ends it. The exact width, the search, the
    // filter and the open list are left out, so changing those does not replace an open screen and
    // lose what was entered there.
    const QString signature =
        QStringLiteral("%1|%2|%3|%4|")
            .arg(m_selectedProjectId.value_or(QString()))
            .arg(int(m_currentScreen))
            .arg(int(wide))
            .arg(m_selectedItemId.value_or(QString())) +
        (selected ? QString::fromUtf8(QJsonDocument(selected->toCacheJson()).toJson(QJsonDocument::Compact))
                  : QString::number(projects->size()));
    if (signature != m_contentSignature) {
        // Noted before the build, so a render() reached from inside it finds the signature equal
        // and does not build a second time.
        m_contentSignature = signature;
        m_panes->setContent(buildProjectContent(*projects, wide));
    }
}

// Returns a new widget for the current state, which the caller hands to the panes. The callbacks
// given to the hub and the screens lead back to this page's methods, which change the state and
// render.
QWidget *MobileSiteAppPage::buildProjectContent(const QList<Project> &projects, bool wide) {
    const std::optional<Project> project = site::selectedSiteProject(projects, m_selectedProjectId);
    if (!project) {
        // On a wide page the list stands in the pane on the left, so a hint is enough. On a narrow
        // page the content itself must offer the list.
        if (wide) {
            return new MobileEmpty(QStringLiteral("Choose a project"),
                                   QStringLiteral("Select a project on the left to open its workspace."));
        }
        QPointer<MobileSiteAppPage> self(this);
        return buildSiteProjectPicker(projects, [self](const Project &chosen) {
            if (self) {
                self->pickProject(chosen.id);
            }
        });
    }
    // The callbacks hold a guarded pointer, so one that is called after the page has gone does
    // nothing.
    QPointer<MobileSiteAppPage> self(this);
    if (m_currentScreen == site::SiteScreen::projectHub) {
        warmSelectedProjectAfterPaint(project->id);
        SiteHubContext hub;
        hub.project = *project;
        hub.onChangeProject = [self] {
            if (self) {
                self->changeProject();
            }
        };
        hub.onOpen = [self](site::SiteScreen screen) {
            if (self) {
                self->openScreen(screen);
            }
        };
        return buildSiteProjectHub(hub);
    }
    SiteScreenContext context;
    context.project = *project;
    context.onBack = [self] {
        if (self) {
            self->openScreen(site::SiteScreen::projectHub);
        }
    };
    // Only the site notes take part in the item choice. The page holds the chosen id, and it is
    // part of the signature, so choosing or clearing an item builds this screen again with the new
    // id.
    if (m_currentScreen == site::SiteScreen::siteNotes) {
        context.selectedItemId = m_selectedItemId;
        context.onSelectItem = [self](QString id) {
            if (self) {
                self->selectItem(id);
            }
        };
        context.onClearSelection = [self] {
            if (self) {
                self->clearItem();
            }
        };
    }
    return buildSiteScreen(m_currentScreen, context);
}

void MobileSiteAppPage::renderNavigation(const QList<Project> &projects) {
    auto *top = static_cast<QVBoxLayout *>(m_navTop->layout());
    auto *bottom = static_cast<QVBoxLayout *>(m_navBottom->layout());
    clearLayout(top);
    clearLayout(bottom);
    // clearLayout() has just removed the label this pointed to; only the tablet form sets it
    // again.
    m_countLine = nullptr;
    const QList<Project> navigation = site::siteNavigationProjects(projects, m_selectedProjectId);
    // Measured on the window and by its shorter side, so turning the device keeps the form: 800 by
    // 1200 and 1200 by 800 both count as 800. Before the page has a window, its own size serves.
    const QSize display = window() ? window()->size() : size();
    if (std::min(display.width(), display.height()) < site::wideMinimumShortSide) {
        // The text stays in the hidden field but has no effect, as the simple form lists every
        // project it is handed.
        m_search->hide();
        buildSimpleNavigation(top, bottom, navigation);
    } else {
        m_search->show();
        buildTabletNavigation(top, bottom, navigation);
    }
}

void MobileSiteAppPage::buildSimpleNavigation(QVBoxLayout *top, QVBoxLayout *bottom, const QList<Project> &navigation) {
    auto *head = new QHBoxLayout;
    head->addWidget(new PellorinLogo(160));
    head->addStretch();
    auto *signOutButton = textButton(QStringLiteral("Log out"), QStringLiteral("logout"));
    signOutButton->setObjectName(QStringLiteral("simple-sign-out"));
    connect(signOutButton, &QPushButton::clicked, this, &MobileSiteAppPage::signOut);
    head->addWidget(signOutButton);
    top->addLayout(head);
    top->addWidget(mobileSectionLabel(QStringLiteral("Projects")));
    for (const Project &project : navigation) {
        const bool selected = m_selectedProjectId == project.id;
        QPushButton *row = navigationRow(QStringLiteral("apartment"), project.projectName, selected);
        row->setObjectName(QStringLiteral("simple-project-row-") + project.id);
        const QString id = project.id;
        // A click switches a checkable button, so clicking the selected row would leave it
        // unchecked. Rendering builds it again as selected, without moving the address or leaving
        // the open screen.
        connect(row, &QPushButton::clicked, this, [this, id, selected] {
            if (!selected) {
                selectProject(id);
            } else {
                render();
            }
        });
        bottom->addWidget(row);
    }
    // The screens belong to a project, so without one the pane ends with the project rows.
    if (!m_selectedProjectId) {
        return;
    }
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    setStyleRole(rule, "surface", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    bottom->addWidget(rule);
    for (const site::SiteScreen screen : site::siteScreens) {
        QPushButton *row =
            navigationRow(site::siteScreenSymbol(screen), site::siteScreenLabel(screen), m_currentScreen == screen);
        row->setObjectName(QStringLiteral("simple-screen-") + site::siteScreenLabel(screen));
        connect(row, &QPushButton::clicked, this, [this, screen] { openScreen(screen); });
        bottom->addWidget(row);
    }
}

void MobileSiteAppPage::buildTabletNavigation(QVBoxLayout *top, QVBoxLayout *bottom, const QList<Project> &navigation) {
    top->addWidget(new PellorinLogo(160));
    top->addWidget(sizedLabel(QStringLiteral("PROJECT"), 10, QFont::Black, QStringLiteral("muted"), false));

    auto *filters = new QGridLayout;
    filters->setSpacing(space::related);
    const auto filterButton = [this](site::SiteProjectFilter filter) {
        auto *button = new QPushButton(site::siteFilterLabel(filter));
        button->setObjectName(QStringLiteral("tablet-filter-") + site::siteFilterName(filter));
        button->setCheckable(true);
        button->setChecked(m_filter == filter);
        button->setIcon(materialIcon(QStringLiteral("circle"), site::siteFilterColour(filter), 10));
        setStyleRole(button, "variant", QStringLiteral("segment"));
        // The four buttons are not in a group. A click leads to render(), which builds them all
        // again with only the chosen filter checked.
        connect(button, &QPushButton::clicked, this, [this, filter] { setProjectFilter(filter); });
        return button;
    };
    filters->addWidget(filterButton(site::SiteProjectFilter::all), 0, 0);
    filters->addWidget(filterButton(site::SiteProjectFilter::planned), 0, 1);
    filters->addWidget(filterButton(site::SiteProjectFilter::active), 1, 0);
    filters->addWidget(filterButton(site::SiteProjectFilter::defects), 1, 1);
    bottom->addLayout(filters);

    const QString query = m_search->text();
    // Filter and search both apply: the count and the rows below come from this one list and so
    // agree. The count line is told of a search only when the text is more than spaces.
    const QList<Project> matching = site::matchingSiteProjects(navigation, m_filter, query);
    m_countLine = sizedLabel(site::projectCountLine(int(matching.size()), !query.trimmed().isEmpty()), 12, QFont::Bold,
                             QStringLiteral("muted"), false);
    m_countLine->setObjectName(QStringLiteral("tabletProjectCount"));
    bottom->addWidget(m_countLine);

    const std::optional<Project> selected = site::selectedSiteProject(navigation, m_selectedProjectId);
    // With no project chosen the list shows whatever the flag says, since there is nothing to fold
    // it up to. The way back to the project is offered only when there is one.
    if (m_projectListOpen || !m_selectedProjectId) {
        if (m_selectedProjectId) {
            auto *back = textButton(QStringLiteral("Return to project"), QStringLiteral("arrow_back"));
            back->setObjectName(QStringLiteral("tablet-return-project"));
            connect(back, &QPushButton::clicked, this, [this] { setProjectListOpen(false); });
            bottom->addWidget(back, 0, Qt::AlignLeft);
        }
        if (matching.isEmpty()) {
            bottom->addWidget(
                sizedLabel(QStringLiteral("No matching projects"), 13, QFont::Bold, QStringLiteral("primary")));
        }
        for (const Project &project : matching) {
            QString text = project.projectName;
            if (project.jobNumber && !project.jobNumber->isEmpty()) {
                // A second line in the row, which is cut to the pane's width separately from the
                // name.
                text += QStringLiteral("\nJob no. ") + *project.jobNumber;
            }
            QPushButton *row = navigationRow(QStringLiteral("circle"), text, m_selectedProjectId == project.id);
            // Replaces the plain icon from navigationRow() with a smaller one in the colour of the
            // project's status.
            row->setIcon(materialIcon(QStringLiteral("circle"), projectstatus::color(project.status), 10));
            row->setObjectName(QStringLiteral("tablet-project-row-") + project.id);
            const QString id = project.id;
            connect(row, &QPushButton::clicked, this, [this, id] { selectProject(id); });
            bottom->addWidget(row);
        }
    } else {
        // The folded list: one row with the open project's name, which unfolds the list. The name
        // is empty while the chosen project is not among those listed.
        auto *tile = navigationRow(QStringLiteral("expand_more"), selected ? selected->projectName : QString(), true);
        tile->setObjectName(QStringLiteral("tablet-project-selector"));
        connect(tile, &QPushButton::clicked, this, [this] { setProjectListOpen(true); });
        bottom->addWidget(tile);
    }

    auto *all = textButton(QStringLiteral("All projects"), QStringLiteral("dashboard"));
    all->setObjectName(QStringLiteral("tablet-all-projects"));
    connect(all, &QPushButton::clicked, this, &MobileSiteAppPage::showAllProjects);
    bottom->addWidget(all, 0, Qt::AlignLeft);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    setStyleRole(rule, "surface", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    bottom->addWidget(rule);
    auto *signOutButton = textButton(QStringLiteral("Log out"), QStringLiteral("logout"));
    signOutButton->setObjectName(QStringLiteral("tablet-sign-out"));
    connect(signOutButton, &QPushButton::clicked, this, &MobileSiteAppPage::signOut);
    bottom->addWidget(signOutButton, 0, Qt::AlignLeft);
    if (m_selectedProjectId && m_currentScreen != site::SiteScreen::projectHub) {
        auto *hub = textButton(QStringLiteral("Back to project dashboard"), QStringLiteral("arrow_back"));
        hub->setObjectName(QStringLiteral("tablet-return-hub"));
        connect(hub, &QPushButton::clicked, this, [this] {
            // Set before openScreen(), whose render() reads it; the list folds and the hub opens
            // in one pass.
            m_projectListOpen = false;
            openScreen(site::SiteScreen::projectHub);
        });
        bottom->addWidget(hub, 0, Qt::AlignLeft);
    }
}

// Choosing from the navigation pane starts the project afresh: no item, the hub, and the list
// folded.
void MobileSiteAppPage::selectProject(const QString &projectId) {
    m_selectedProjectId = projectId;
    m_selectedItemId.reset();
    m_currentScreen = site::SiteScreen::projectHub;
    m_projectListOpen = false;
    render();
    goTo(QStringLiteral("/mobile/projects/") + projectId);
}

// Choosing from the picker in the content area. Unlike selectProject() it changes only the project
// and leaves the current screen and the list's state as they are.
void MobileSiteAppPage::pickProject(const QString &projectId) {
    m_selectedProjectId = projectId;
    render();
    goTo(QStringLiteral("/mobile/projects/") + projectId);
}

// Called from the hub, so the current screen is already the right one for the next project and is
// not set here.
void MobileSiteAppPage::changeProject() {
    m_selectedProjectId.reset();
    m_selectedItemId.reset();
    render();
    goTo(QStringLiteral("/mobile"));
}

// The chosen item is kept, so coming back to the site notes hands them the same item again.
void MobileSiteAppPage::openScreen(site::SiteScreen screen) {
    m_currentScreen = screen;
    render();
}

void MobileSiteAppPage::selectItem(const QString &itemId) {
    m_selectedItemId = itemId;
    render();
}

void MobileSiteAppPage::clearItem() {
    m_selectedItemId.reset();
    render();
}

void MobileSiteAppPage::setProjectFilter(site::SiteProjectFilter filter) {
    m_filter = filter;
    // Opens the list, so that the effect of the filter is seen even if the list was folded.
    m_projectListOpen = true;
    render();
}

void MobileSiteAppPage::setProjectListOpen(bool open) {
    m_projectListOpen = open;
    render();
}

// Goes to the same address as changeProject(), but can be reached from any screen, so it also
// returns to the hub and unfolds the list.
void MobileSiteAppPage::showAllProjects() {
    m_selectedProjectId.reset();
    m_projectListOpen = true;
    m_currentScreen = site::SiteScreen::projectHub;
    render();
    goTo(QStringLiteral("/mobile"));
}

void MobileSiteAppPage::warmSelectedProjectAfterPaint(const QString &projectId) {
    if (m_warmedProjectIds.contains(projectId)) {
        return;
    }
    // Noted when the read is planned, not when it succeeds: a hub built again within the 250 ms
    // plans no second read, and a failed one is not repeated from here.
    m_warmedProjectIds.insert(projectId);
    QPointer<MobileSiteAppPage> self(this);
    // After the hub's first frame, then a further 250 ms: the feature screens
    // open on loaded records.
    QTimer::singleShot(std::chrono::milliseconds(250), this, [self, projectId]() -> void {
        if (!self || !self->m_container) {
            return;
        }
        // The lambda captures nothing and gets its values as arguments. The closure ends with this
        // statement while the coroutine may still be waiting; arguments are copied into the
        // coroutine's frame and live as long as it does, captures would not.
        async::detach(
            [](QPointer<state::ProviderContainer> container, QString id) -> QCoro::Task<> {
                try {
                    if (container) {
                        // The records themselves are not used here; waiting for them is what makes
                        // the provider load them.
                        co_await container->future(projectActionItemsProvider(id));
                    }
                } catch (const std::exception &error) {
                    // A failed pre-read changes nothing: the screen reads again
                    // when it opens.
                    qCInfo(lcSite) << "Pre-reading the project records failed:" << failureMessage(error);
                }
            }(self->m_container, projectId),
            self, lcSite);
    });
}

void MobileSiteAppPage::goTo(const QString &location) {
    // The page has already taken the choice: the address follows it and the page
    // stays, keeping its search, filters and offline banner.
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replaceKeepingPage(location);
    }
}

// Given the application as its object, where the pre-read above is given the page, because signing
// out may take this page away before the task has ended.
void MobileSiteAppPage::signOut() { async::detach(mobileSignOut(this, m_queue), QCoreApplication::instance(), lcSite); }

} // namespace pellorin::site
