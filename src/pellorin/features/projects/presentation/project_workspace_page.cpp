/*
 * Shows one project by following its provider and rebuilding a complete frame for whatever state
 * arrives. follow() stores the state and rebuild() picks the loading, error or workspace view,
 * then swaps the frame unless its signature is unchanged. The buttons and cards of a frame call
 * back into the page, where m_shown is the project they act on. Edit, status and confirmation
 * dialogs go through m_services, page changes through AppNavigation, and archive and delete share
 * guardedWrite(). Pointers such as m_retry, m_launcher and m_actions belong to the current frame
 * and are reset on each swap.
 */
#include "features/projects/presentation/project_workspace_page.h"
#include <QCoreApplication>
#include "model/projects/data/projects_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/presentation/design_workspace_link.h"
#include "features/projects/presentation/project_health_check_link.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/projects/presentation/project_status_sheet.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

namespace {

// One line of text cut with an ellipsis at the width it is given; the whole text is its tooltip.
class ElidedLine : public QLabel {
public:
    ElidedLine(QString text, const QString &role) : m_text(std::move(text)) {
        setStyleRole(this, "textRole", role);
        // Ignored makes the layout disregard the text's own width. Otherwise a long project name
        // would push the row wider instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(m_text);
        // The whole text stands until the first resize event cuts it to the real width.
        setText(m_text);
    }
    QString fullText() const { return m_text; }
    // A minimum width of 0 lets the line shrink below its text; the height still holds one line.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Cut from m_text and not from the text on show, so a line that was shortened gets its
        // words back when it widens.
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, event->size().width()));
    }

private:
    QString m_text;
};

// A module card: icon tile, title, description and a chevron; the whole card is one target.
class ModuleCardView : public QWidget {
public:
    // Dense cards use a 32 tile instead of 40 and tighter padding, to fit two columns side by
    // side.
    ModuleCardView(ProjectModuleCard card, bool dense, std::function<void(const ProjectModuleCard &)> open)
        : m_card(std::move(card)), m_open(std::move(open)) {
        setObjectName(QStringLiteral("moduleCard"));
        setAccessibleName(m_card.title);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy the card could not be reached by Tab, and keyPressEvent() would
        // not get its keys.
        setFocusPolicy(Qt::StrongFocus);
        // A QWidget subclass paints its style sheet background only with this attribute set.
        setAttribute(Qt::WA_StyledBackground);
        setStyleRole(this, "surface", QStringLiteral("projectCard"));
        auto *row = new QHBoxLayout(this);
        const int pad = dense ? space::related : space::items;
        row->setContentsMargins(pad, pad, pad, pad);
        row->setSpacing(dense ? space::related : space::items);
        row->addWidget(new IconTile(m_card.icon, m_card.tone, dense ? 32 : 40));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        QLabel *title = roleLabel(m_card.title, QStringLiteral("title"), false);
        texts->addWidget(title);
        // The description wraps: the longer ones lose their point when cut to one line.
        QLabel *description = roleLabel(m_card.description, QStringLiteral("muted"));
        description->setObjectName(QStringLiteral("moduleCardDescription"));
        texts->addWidget(description);
        // The stretch gives the texts the spare width, which keeps the chevron at the right edge.
        row->addLayout(texts, 1);
        auto *chevron = new QLabel;
        chevron->setPixmap(materialPixmap(u"chevron_right", palette().color(QPalette::WindowText), 20));
        row->addWidget(chevron);
    }
    const ProjectModuleCard &card() const { return m_card; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Opens on release, and only inside the card, so a user can back out of a press by
        // dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_open(m_card);
        }
    }
    void keyPressEvent(QKeyEvent *event) override {
        // Return, keypad Enter and Space open the card as a click does; other keys go on to the
        // base class, which keeps normal key handling working.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            m_open(m_card);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    ProjectModuleCard m_card;
    std::function<void(const ProjectModuleCard &)> m_open;
};

QWidget *groupHeader(const QString &symbol, const QString &tone, const QString &name) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    row->addWidget(new IconTile(symbol, tone, 30));
    row->addWidget(roleLabel(name, QStringLiteral("section"), false), 1);
    return header;
}

// A metric: an icon in a tinted tile, a small label above a large value, and an optional badge.
QWidget *metricPanel(const QString &symbol, const QString &tone, const QString &label, const QString &value,
                     QWidget *badge) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(symbol, tone, 38));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    // Both lines elide, so a long value is cut within its panel and does not take width from its
    // neighbours.
    texts->addWidget(new ElidedLine(label, QStringLiteral("caption")));
    texts->addWidget(new ElidedLine(value, QStringLiteral("title")));
    row->addLayout(texts, 1);
    // Null means no badge; of the four metrics only the status has one.
    if (badge) {
        row->addWidget(badge);
    }
    auto *panel = new PortalPanel(body, insets::card);
    panel->setMinimumWidth(0);
    return panel;
}

// Planned breaks out to the neutral tone at the end. With no default label, a compiler that warns
// about switches can point out a status added later and not handled here.
QString statusTone(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::active: return QStringLiteral("success");
    case ProjectStatus::defectsPeriod: return QStringLiteral("warning");
    case ProjectStatus::onHold: return QStringLiteral("danger");
    case ProjectStatus::completed: return QStringLiteral("accent");
    case ProjectStatus::planned: break;
    }
    return QStringLiteral("neutral");
}

} // namespace

// ---- ProjectModuleLauncher ----

ProjectModuleLauncher::ProjectModuleLauncher(const QString &projectId,
                                             std::function<void(const ProjectModuleCard &)> open, QWidget *parent)
    : QWidget(parent), m_projectId(projectId), m_open(std::move(open)) {
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(insets::flush);
    m_body->setSpacing(space::items);
    m_body->addWidget(new PanelHeader(QStringLiteral("construction"), QStringLiteral("Project Modules"),
                                      QStringLiteral("Open each feature from this project workspace.")));
    // Starts with one column because the width is not known yet; the first resizeEvent() changes
    // that if there is room.
    layOut(false);
}

void ProjectModuleLauncher::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool two = event->size().width() >= project_workspace::twoColumnWidth;
    // Rebuilds only when the width crosses the limit. With the limit at 1050, going from 1000 to
    // 1100 lays the cards out anew, while going from 1100 to 1300 keeps the same card widgets and
    // any keyboard focus they have.
    if (two != m_twoColumns) {
        layOut(two);
    }
}

// Replaces the cards as a whole, since dense and regular cards are built differently. The header
// above them in m_body is left in place.
void ProjectModuleLauncher::layOut(bool twoColumns) {
    m_twoColumns = twoColumns;
    // Emptied first, because these pointers refer to cards that are about to be deleted.
    m_cards.clear();
    if (m_groups) {
        // Deletion waits for the event loop, so hiding keeps the old cards from showing beside the
        // new ones until then.
        m_groups->hide();
        m_groups->deleteLater();
    }
    // Made without a parent; adding it to m_body at the end gives it one.
    m_groups = new QWidget;
    // Fills one layout with a header and its cards. It also appends the cards to m_cards, so the
    // order of the calls below decides the order cards() reports: operations, then commercial.
    const auto column = [this, twoColumns](QBoxLayout *into, const QString &symbol, const QString &tone,
                                           const QString &name, const QList<ProjectModuleCard> &cards) {
        into->addWidget(groupHeader(symbol, tone, name));
        for (const ProjectModuleCard &card : cards) {
            auto *view = new ModuleCardView(card, twoColumns, m_open);
            m_cards << view;
            into->addWidget(view);
        }
    };
    if (twoColumns) {
        auto *row = new QHBoxLayout(m_groups);
        row->setContentsMargins(insets::flush);
        row->setSpacing(space::groups);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        left->setSpacing(space::related);
        right->setSpacing(space::related);
        column(left, QStringLiteral("construction"), QStringLiteral("accent"), QStringLiteral("Operations"),
               project_workspace::operationsCards(m_projectId));
        column(right, QStringLiteral("payments"), QStringLiteral("success"), QStringLiteral("Commercial"),
               project_workspace::commercialCards(m_projectId));
        // The two groups may differ in height; the stretch at the bottom keeps the cards of both
        // at the top.
        left->addStretch();
        right->addStretch();
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        setStyleRole(divider, "surface", QStringLiteral("divider"));
        // Equal stretch on both sides of the fixed divider shares the remaining width evenly.
        row->addLayout(left, 1);
        row->addWidget(divider);
        row->addLayout(right, 1);
    } else {
        auto *stack = new QVBoxLayout(m_groups);
        stack->setContentsMargins(insets::flush);
        stack->setSpacing(space::related);
        column(stack, QStringLiteral("construction"), QStringLiteral("accent"), QStringLiteral("Operations"),
               project_workspace::operationsCards(m_projectId));
        stack->addSpacing(8);
        column(stack, QStringLiteral("payments"), QStringLiteral("success"), QStringLiteral("Commercial"),
               project_workspace::commercialCards(m_projectId));
    }
    m_body->addWidget(m_groups);
    // Tells the surrounding layout that the size hint has changed, since one column needs more
    // height than two.
    updateGeometry();
}

// ---- ProjectWorkspacePage ----

ProjectWorkspacePage::Services ProjectWorkspacePage::Services::standard() {
    Services services;
    // Adapts the form's options to the plain context-and-project call the page makes. The form's
    // task is handed straight back, so the caller waits for the form itself.
    services.editProject = [](QWidget *context, Project project) {
        ProjectFormOptions options;
        options.project = std::move(project);
        return showProjectFormSheet(context, std::move(options));
    };
    services.statusSheet = showStatusSelectorSheet;
    services.confirm = confirmAction;
    return services;
}

ProjectWorkspacePage::ProjectWorkspacePage(QString projectId, std::optional<Project> handedOver, QWidget *parent)
    : ProjectWorkspacePage(std::move(projectId), std::move(handedOver), Services::standard(), parent) { }

ProjectWorkspacePage::ProjectWorkspacePage(QString projectId, std::optional<Project> handedOver, Services services,
                                           QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)), m_handedOver(std::move(handedOver)),
      m_services(std::move(services)) {
    setObjectName(QStringLiteral("projectWorkspacePage"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // Runs before the provider is attached, so there is a frame from the start: the workspace if a
    // project was handed over, otherwise the loading view.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

// The single place where provider states enter the page. Loading, error and value all take the
// same path: store the state, then let rebuild() decide what it means.
void ProjectWorkspacePage::follow(state::ProviderContainer &container) {
    container.listen(
        projectProvider(m_projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            m_project = project;
            rebuild();
        },
        true);
}

// Safe to call at any time and as often as needed: it works from m_project and m_handedOver alone
// and does nothing when the result is already on show.
void ProjectWorkspacePage::rebuild() {
    View view = View::loading;
    std::optional<Project> shown;
    // The order sets the priority. An error wins even over a handed-over project, a loaded value
    // wins over the handed-over copy, and that copy serves only while neither has arrived.
    if (m_project.hasError()) {
        view = View::error;
    } else if (m_project.hasValue()) {
        view = View::workspace;
        shown = m_project.value();
    } else if (m_handedOver) {
        view = View::workspace;
        shown = m_handedOver;
    }
    // The view's number, followed by the project as compact JSON: "0" for loading, "1" for error,
    // "2{…}" for a workspace. A project field shown on the page has to be part of toCacheJson(),
    // or a change to that field alone would not redraw the frame.
    const QString signature =
        QString::number(int(view)) +
        (shown ? QString::fromUtf8(QJsonDocument(shown->toCacheJson()).toJson(QJsonDocument::Compact)) : QString());
    // When the loaded project equals the handed-over one, the frame stays, and with it focus and
    // any half-finished click. m_current is a QPointer, so a frame destroyed elsewhere is built
    // again even with the same signature.
    if (m_current && signature == m_signature) {
        return; // nothing on show would change
    }
    m_signature = signature;
    m_view = view;
    m_shown = shown;
    // These point into the old frame or describe it. They are cleared before the new frame is
    // built because the frame functions below fill them again; clearing afterwards would wipe the
    // new entries.
    m_actions.clear();
    m_retry = nullptr;
    m_launcher = nullptr;
    m_metricValues.clear();
    QWidget *next = nullptr;
    switch (view) {
    case View::loading: next = loadingFrame(); break;
    case View::error: next = errorFrame(); break;
    // The project is present here, because the workspace view is chosen above only together with
    // one.
    case View::workspace: next = workspaceFrame(*shown); break;
    }
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        // The old frame stays in m_host until the event loop deletes it, which is why it is hidden
        // first.
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
}

QWidget *ProjectWorkspacePage::loadingFrame() {
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Opening project");
    options.subtitle = QStringLiteral("Loading project workspace.");
    options.currentRoute = QStringLiteral("/projects");
    options.homeRoute = QStringLiteral("/dashboard");
    return new DesktopPortalShell(options, new PellorinLoadingState(QStringLiteral("Opening project workspace")));
}

QWidget *ProjectWorkspacePage::errorFrame() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    auto *inner = new QWidget;
    auto *panelColumn = new QVBoxLayout(inner);
    panelColumn->setContentsMargins(insets::flush);
    panelColumn->setSpacing(space::items);
    panelColumn->addWidget(wrappedLabel(QStringLiteral("We couldn’t load this project. Check your connection and try "
                                                       "again.")));
    m_retry = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    panelColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    // Only marks the provider's value as stale. The outcome of the new read comes back through the
    // listener set in follow(), which rebuilds the page. Without a container the click does
    // nothing.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (state::ProviderContainer *container = state::providerContainerOf(this)) {
            container->invalidate(projectProvider(m_projectId));
        }
    });
    column->addWidget(new PortalPanel(inner, insets::panel));
    column->addStretch();
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Project unavailable");
    options.subtitle = QStringLiteral("The project workspace could not be loaded.");
    options.currentRoute = QStringLiteral("/projects");
    options.homeRoute = QStringLiteral("/dashboard");
    return new DesktopPortalShell(options, body);
}

// Formats the four values once, then uses the same strings for the panels and for m_metricValues,
// so metricValues() matches what was put on screen. An elided panel may show less than the stored
// text.
QWidget *ProjectWorkspacePage::metricRow(const Project &project) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    const QString status = projectstatus::label(project.status);
    const QString start = project_workspace::dateText(project.projectStartDate);
    const QString handover = project_workspace::dateText(project.proposedHandoverDate);
    const QString money = project_workspace::money(project_workspace::contractFigure(project));
    m_metricValues = {status, start, handover, money};
    // The badge repeats the status text and is the way into the status sheet; the rest of the
    // panel does not react to clicks.
    auto *badge = new StatusBadge(projectstatus::color(project.status), status, [this] { openStatusSheet(); });
    badge->setObjectName(QStringLiteral("workspaceStatusBadge"));
    layout->addWidget(
        metricPanel(QStringLiteral("flag"), statusTone(project.status), QStringLiteral("Status"), status, badge), 1);
    layout->addWidget(
        metricPanel(QStringLiteral("event"), QStringLiteral("accent"), QStringLiteral("Start on site"), start, nullptr),
        1);
    layout->addWidget(metricPanel(QStringLiteral("event"), QStringLiteral("success"),
                                  QStringLiteral("Proposed handover"), handover, nullptr),
                      1);
    layout->addWidget(metricPanel(QStringLiteral("request_quote"), QStringLiteral("neutral"),
                                  QStringLiteral("Contract / PO value net"), money, nullptr),
                      1);
    return row;
}

// Builds the page body from top to bottom, then the header actions, and hands both to the shell.
// It also sets m_launcher and m_actions and, through metricRow(), m_metricValues, so rebuild() has
// to clear them beforehand.
QWidget *ProjectWorkspacePage::workspaceFrame(const Project &project) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    // Hero: sector badge, name and site.
    auto *hero = new QWidget;
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->setContentsMargins(insets::flush);
    heroRow->setSpacing(space::items);
    heroRow->addWidget(
        new ProjectSectorBadge(projectstatus::color(project.status), project.projectName, project.clientName));
    auto *heroTexts = new QVBoxLayout;
    heroTexts->setSpacing(space::hairline);
    heroTexts->addWidget(new ElidedLine(project.projectName, QStringLiteral("title")));
    // A missing, empty or blank address counts as none: "   " gives the fallback text. A real
    // address is shown as stored, without trimming.
    const QString site = project.siteAddress && !project.siteAddress->trimmed().isEmpty()
                             ? *project.siteAddress
                             : QStringLiteral("No site address recorded");
    heroTexts->addWidget(new ElidedLine(site, QStringLiteral("muted")));
    heroRow->addLayout(heroTexts, 1);
    column->addWidget(new PortalPanel(hero, insets::panel));

    column->addWidget(metricRow(project));
    column->addWidget(new DesignWorkspaceLink(project));
    column->addWidget(new ProjectHealthCheckLink(project.id));
    // The launcher keeps no navigation of its own; a click on a card comes back to openModule(),
    // which can add the project on show.
    m_launcher = new ProjectModuleLauncher(project.id, [this](const ProjectModuleCard &card) { openModule(card); });
    column->addWidget(new PortalPanel(m_launcher, insets::panel));
    column->addStretch();

    // Makes a header button and records it in m_actions, where actionButton() finds it. The local
    // list below holds the same buttons for the shell, in the order they appear.
    const auto action = [this](const QString &text, const QString &symbol) {
        PellorinButton *button = outlinedButton(text, symbol);
        m_actions << button;
        return button;
    };
    QList<QWidget *> actions;
    // With no edit service the button is left out, not shown disabled.
    if (m_services.editProject) {
        QPushButton *edit = action(QStringLiteral("Edit project"), QStringLiteral("edit"));
        connect(edit, &QPushButton::clicked, this, [this] {
            // Reads m_shown at the time of the click, and the form gets its own copy, so a later
            // rebuild does not change the project being edited.
            if (m_shown && m_services.editProject) {
                async::detach(m_services.editProject(this, *m_shown), QCoreApplication::instance(), lcProjects);
            }
        });
        actions << edit;
    }
    QPushButton *archive = action(QStringLiteral("Archive"), QStringLiteral("archive"));
    // The click handler returns at once; the confirmation and the write go on in the detached
    // coroutine.
    connect(archive, &QPushButton::clicked, this,
            [this] { async::detach(archiveProject(), QCoreApplication::instance(), lcProjects); });
    QPushButton *remove = action(QStringLiteral("Delete"), QStringLiteral("delete"));
    connect(remove, &QPushButton::clicked, this,
            [this] { async::detach(deleteProject(), QCoreApplication::instance(), lcProjects); });
    QPushButton *all = action(QStringLiteral("All projects"), QStringLiteral("arrow_back"));
    connect(all, &QPushButton::clicked, this, [this] { leaveForRegister(); });
    actions << archive << remove << all;

    DesktopPortalShell::Options options;
    options.title = project.projectName;
    // The same blank test as in the hero, but with a general subtitle as the fallback.
    options.subtitle = project.siteAddress && !project.siteAddress->trimmed().isEmpty()
                           ? *project.siteAddress
                           : QStringLiteral("Project workspace");
    options.currentRoute = QStringLiteral("/projects/") + project.id;
    options.actions = actions;
    options.projectId = project.id;
    options.projectName = project.projectName;
    options.showProjectSidebar = false;
    options.homeRoute = QStringLiteral("/dashboard");
    return new DesktopPortalShell(options, body);
}

// Matches the exact caption, for example "Archive". Gives null in the loading and error views,
// where m_actions is empty. The button belongs to the current frame, so do not keep the pointer
// across a rebuild.
QPushButton *ProjectWorkspacePage::actionButton(const QString &text) const {
    for (QPushButton *button : m_actions) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Serves both the "All projects" button and a finished archive or delete. Without a current
// navigation it does nothing.
void ProjectWorkspacePage::leaveForRegister() {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replace(QStringLiteral("/projects"));
    }
}

void ProjectWorkspacePage::openModule(const ProjectModuleCard &card) {
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        return;
    }
    // The project goes along only if the card asks for it and one is on show; otherwise the page
    // opened gets an empty QVariant and has just the location to work from.
    const QVariant extra = card.handsOverProject && m_shown ? QVariant::fromValue(*m_shown) : QVariant();
    // The card decides whether its page is pushed on top of the workspace or takes its place.
    if (card.opensOverWorkspace()) {
        navigation->pushWith(card.location, extra);
    } else {
        navigation->replaceWith(card.location, extra);
    }
}

// Passes the status on show as the sheet's current one. The page does not wait for the result; a
// changed project reaches it through the provider.
void ProjectWorkspacePage::openStatusSheet() {
    if (m_shown && m_services.statusSheet) {
        async::detach(m_services.statusSheet(this, m_shown->status, m_shown->id), QCoreApplication::instance(),
                      lcProjects);
    }
}

QCoro::Task<> ProjectWorkspacePage::archiveProject() { co_await guardedWrite(GuardedWrite::archive); }

QCoro::Task<> ProjectWorkspacePage::deleteProject() { co_await guardedWrite(GuardedWrite::remove); }

// Shared course of archive and delete: ask, write, then leave for the register. A refusal or a
// failure keeps the user on the page. The page can be destroyed at either wait, so self is tested
// after each before the page is used.
QCoro::Task<> ProjectWorkspacePage::guardedWrite(GuardedWrite kind) {
    if (!m_shown || !m_services.confirm) {
        co_return;
    }
    // A copy, because a fresher project may replace m_shown while the question is open. The name
    // in the question and the id in the write then still belong to the same project.
    const Project project = *m_shown;
    const bool archive = kind == GuardedWrite::archive;
    QPointer<ProjectWorkspacePage> self(this);
    // Kept in the coroutine's frame, so the callable outlives the page if that is destroyed during
    // the dialog.
    auto confirm = m_services.confirm;
    const QString title = archive ? QStringLiteral("Archive project?") : QStringLiteral("Delete project permanently?");
    const QString message = archive ? project_workspace::archiveQuestion(project.projectName)
                                    : project_workspace::deleteQuestion(project.projectName);
    const QString label = archive ? QStringLiteral("Archive") : QStringLiteral("Delete");
    // The last argument marks the action as destructive: true for delete, false for archive.
    const bool confirmed = co_await confirm(this, title, message, label, !archive);
    // Has to come before the container lookup, which needs a living page.
    if (!confirmed || !self) {
        co_return;
    }
    QPointer<state::ProviderContainer> container = state::providerContainerOf(this);
    try {
        const std::shared_ptr<ProjectsRepository> repository =
            container ? container->read(projectsRepositoryProvider) : nullptr;
        // A missing container or repository takes the same route as a failed write, so the user
        // sees a message and not a click without effect.
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        if (archive) {
            co_await repository->archiveProject(project.id);
        } else {
            co_await repository->deleteProject(project.id);
        }
    } catch (const std::exception &error) {
        // The page stays as it was; the repository's message says what did not happen.
        if (self) {
            showTransientMessage(this, failureMessage(error));
        }
        co_return;
    }
    // If the page has gone by now the write has still been made; only the move to the register is
    // skipped, so a user who is already elsewhere is not pulled away.
    if (self) {
        leaveForRegister();
    }
}

} // namespace pellorin::projects
