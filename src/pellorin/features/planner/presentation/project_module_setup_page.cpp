/*
 * Draws the page where a project's module is started, and for programmes gives way to the planner
 * once a programme exists. Provider updates and clicks change the page's fields and then call
 * rebuild(), which derives the view, compares a signature of what that view shows, and swaps the
 * whole frame if it differs. What reaches outside the page (picking and reading a PDF, the
 * dialogs, the builder) goes through the Services functions, so a caller can pass its own. A new
 * programme starts blank, from another project or from a PDF, and all three end by opening the
 * builder.
 */
#include "features/planner/presentation/project_module_setup_page.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/page_registry.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/planner/data/programme_pdf_import.h"
#include "model/programme/data/programme_providers.h"
#include "features/planner/presentation/programme_defaults_dialog.h"
#include "features/planner/presentation/programme_pdf_import_review_dialog.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVariant>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// Limits the chip's text in pixels, measured with the chip's own font; whatever padding the chip
// draws comes on top of it.
constexpr int chipTextWidth = 240;
constexpr int optionMinHeight = 218;
constexpr int setupButtonHeight = 40;

// Cards side by side at equal widths while each has room for what it holds, one above the other
// below that. Its narrowest form is one card wide, so it never pushes its page wider.
class SetupCardRow : public QWidget {
public:
    // The cards become children of this widget through the layout, so the pointers kept in m_cards
    // stay good as long as nobody deletes a card separately. Each card gets stretch 1, which
    // shares the width equally when they stand side by side. The row starts stacked, and the first
    // resize decides the real direction.
    SetupCardRow(QList<QWidget *> cards, int minCardWidth) : m_cards(std::move(cards)), m_minCardWidth(minCardWidth) {
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(insets::flush);
        m_layout->setSpacing(space::groups);
        // The layout must not put a minimum size of its own on the widget: side by side, that
        // minimum would be the sum of the cards, and the row could not be made narrow enough to
        // stack again.
        m_layout->setSizeConstraint(QLayout::SetNoConstraint);
        for (QWidget *card : m_cards) {
            m_layout->addWidget(card, 1);
        }
    }

    // The width is that of the widest single card in either direction, since stacking is always
    // possible. The height comes from the layout as it stands now, so it is the sum of the cards
    // and gaps when stacked and the tallest card when side by side.
    QSize minimumSizeHint() const override {
        int width = 0;
        for (const QWidget *card : m_cards) {
            width = std::max(width, card->minimumSizeHint().width());
        }
        return QSize(width, m_layout->minimumSize().height());
    }
    QSize sizeHint() const override { return QSize(minimumSizeHint().width(), m_layout->sizeHint().height()); }
    bool hasHeightForWidth() const override { return m_layout->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_layout->heightForWidth(width); }

protected:
    // Picks the direction from the new width. Each card counts with the larger of the given
    // minimum and its own hint, plus one gap between neighbours: three cards of minimum 250 with
    // narrower hints need 750 and two gaps, and one pixel less stacks them.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        int needed = (static_cast<int>(m_cards.size()) - 1) * m_layout->spacing();
        for (const QWidget *card : m_cards) {
            needed += std::max(m_minCardWidth, card->minimumSizeHint().width());
        }
        const auto direction = event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Changing direction changes the height the row needs, so the parent layout has to be
        // told. Doing it just on a real change keeps the resize from starting another layout pass
        // each time.
        if (m_layout->direction() != direction) {
            m_layout->setDirection(direction);
            updateGeometry();
        }
    }

private:
    QList<QWidget *> m_cards;
    QBoxLayout *m_layout;
    int m_minCardWidth;
};

// Text that wraps to at most `maxLines` lines at the width it is given, the last one cut with an
// ellipsis when the text needs more; the whole text is its tooltip.
class ClampedLinesLabel : public QLabel {
public:
    ClampedLinesLabel(QString text, int maxLines) : m_text(std::move(text)), m_maxLines(maxLines) {
        // The Ignored width lets the layout give any width without regard to the text; the height
        // still follows from heightForWidth().
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // elided by design, never wider than given
        setToolTip(m_text);
        setText(m_text);
    }
    bool hasHeightForWidth() const override { return true; }
    // Counts the lines the clamped text takes at that width, so the height grows with wrapping but
    // stops at m_maxLines lines. It measures m_text, not the text on show, which may already be
    // cut.
    int heightForWidth(int width) const override {
        return static_cast<int>(linesAt(width).size()) * fontMetrics().lineSpacing();
    }
    // A width of 0 is raised to 1 because linesAt() does no wrapping at 0 and would report a
    // single line.
    QSize sizeHint() const override { return QSize(0, heightForWidth(std::max(width(), 1))); }
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().lineSpacing()); }

protected:
    // Works from the whole m_text at each resize, so a label that was cut while narrow gets its
    // words back when it widens. The line breaks are put in by hand, matching what
    // heightForWidth() counted. The comparison avoids a needless setText(), which would ask for a
    // new layout from within a resize.
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QString shown = linesAt(event->size().width()).join(QLatin1Char('\n'));
        if (shown != text()) {
            setText(shown);
        }
    }

private:
    // Breaks m_text into the lines to show at a width. Lines before the last allowed one hold what
    // the text layout fits; the last one holds the remainder, elided. With m_maxLines 2, the first
    // pass adds a wrapped line, and the second finds one line in the list, takes everything from
    // its start to the end of the text and stops. Text that fits in one line yields one entry and
    // no ellipsis.
    QStringList linesAt(int width) const {
        QStringList lines;
        // With no width there is nothing to wrap against, so the whole text is returned as one
        // line.
        if (width <= 0) {
            return {m_text};
        }
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == m_maxLines - 1) {
                // The last line allowed takes the rest, cut to fit.
                lines << fontMetrics().elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
                break;
            }
            lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        // Reached both when the text runs out and after the break above, so the layout begun
        // earlier is closed in either case.
        layout.endLayout();
        return lines;
    }

    QString m_text;
    int m_maxLines;
};

QPushButton *setupActionButton(const QString &text, const QString &symbol) {
    PellorinButton *button = primaryButton(text, symbol);
    button->setMinimumHeight(setupButtonHeight);
    return button;
}

// A label, ": " and a value on one line, cut with an ellipsis past the chip's width.
QLabel *defaultChip(const QString &label, const QString &value) {
    // The chip is made empty first so that its own font metrics can measure the text. The tooltip
    // carries the uncut text, which is where a long project name or address can still be read in
    // full.
    auto *chip = new Pill(QString(), QStringLiteral("neutral"));
    const QString text = label + QStringLiteral(": ") + value;
    chip->setText(chip->fontMetrics().elidedText(text, Qt::ElideRight, chipTextWidth));
    chip->setToolTip(text);
    return chip;
}

// An option or choice card: an icon tile, a title, a description and what acts on it, in a panel.
QWidget *setupCard(const QString &symbol, const QString &title, const QString &description, QList<QWidget *> controls,
                   int minHeight = 0) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(new IconTile(symbol, QStringLiteral("accent"), 40), 0, Qt::AlignLeft);
    column->addWidget(headingLabel(title));
    column->addWidget(roleLabel(description, QStringLiteral("muted")));
    // The stretch sits between the description and the controls, pushing the controls to the
    // bottom edge. Cards of equal height therefore have their buttons on one line even if their
    // descriptions differ in length.
    column->addStretch();
    for (QWidget *control : controls) {
        column->addWidget(control);
    }
    auto *panel = new PortalPanel(body, insets::panel);
    // A minHeight of 0, the default, leaves the panel at the height its content asks for;
    // choiceCards() uses that, programmeWorkbench() passes optionMinHeight.
    if (minHeight > 0) {
        panel->setMinimumHeight(minHeight);
    }
    return panel;
}

// A page body with one panel that says, in the error colour, what went wrong.
QWidget *failurePanelBody(const QString &message) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->addWidget(new PortalPanel(roleLabel(message, QStringLiteral("error")), insets::card));
    column->addStretch();
    return body;
}

QString projectStatusText(const Project &project) { return projectstatus::label(project.status); }

} // namespace

// The functions the page uses when its caller passes none. The page checks pickPdf, openDefaults,
// builderPage and pushBuilder before calling them, so those may be left empty; extractPdf and
// reviewImport are called without a check and must be set whenever pickPdf is.
ProjectModuleSetupPage::Services ProjectModuleSetupPage::Services::standard() {
    Services services;
    services.pickPdf = pickProgrammePdf;
    services.extractPdf = ProgrammePdfImportService::extract;
    services.reviewImport = showProgrammePdfImportReviewDialog;
    services.openDefaults = [](QWidget *parent) {
        async::detach(showProgrammeDefaultsDialog(parent), QCoreApplication::instance(), lcProgramme);
    };
    // The planner page joins by being registered under its route's name.
    services.builderPage = [](const ProgrammeBuilderRequest &request) -> QWidget * {
        // The factory is looked up by name at the time of the call, so this page has no
        // compile-time tie to the planner page. With nothing registered the result is null, and
        // rebuild() shows plannerMissingFrame() instead.
        const AppPageFactory factory = appPageFactory(QStringLiteral("ProjectProgrammeBuilderPage"));
        if (!factory) {
            return nullptr;
        }
        // These keys are the contract with the registered page and must match what it reads. An
        // unset optional is passed as an invalid QVariant, not as an empty string, so the two can
        // be told apart. The request's project itself is not among the arguments, just its id.
        QVariantMap args{{"id", request.projectId},
                         {"blankStart", request.blank},
                         {"source", request.sourceProjectId ? QVariant(*request.sourceProjectId) : QVariant()},
                         {"returnPath", request.backLocation ? QVariant(*request.backLocation) : QVariant()},
                         {"backLabel", request.backLabel ? QVariant(*request.backLabel) : QVariant()},
                         {"backClosesPage", request.backClosesPage}};
        return factory(AppPageRequest{{}, QStringLiteral("ProjectProgrammeBuilderPage"), args});
    };
    // Navigation moves between addresses, so the builder on top reads the project again, and its
    // back button closes it (the way back to a tender's workspace is not an address the builder's
    // route reads).
    services.pushBuilder = [](const ProgrammeBuilderRequest &request) {
        // A request that is not blank gets no mode in its address, whether it duplicates a source
        // or follows an import; the source id is a separate argument. Without a current navigation
        // the call does nothing.
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->push(projectmodule::programmeBuilderRoute(
                request.projectId, request.blank ? std::optional<QString>(QStringLiteral("blank")) : std::nullopt,
                request.sourceProjectId, false));
        }
    };
    return services;
}

ProjectModuleSetupPage::ProjectModuleSetupPage(Options options, QWidget *parent)
    : ProjectModuleSetupPage(std::move(options), Services::standard(), parent) { }

// A handed-over project is put into m_project before the first rebuild(), so the page opens on its
// content and not on the loading frame. Provider values come afterwards through follow(), and each
// one that changes what is shown replaces that first frame.
ProjectModuleSetupPage::ProjectModuleSetupPage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    if (m_options.project) {
        m_project = state::AsyncValue<Project>::data(*m_options.project);
    }
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

// Subscribes the page to its data. Each callback stores the new value in its field and calls
// rebuild(), which decides whether anything on screen has to change, so the callbacks need not
// compare values or care about the order in which they run.
void ProjectModuleSetupPage::follow(state::ProviderContainer &container) {
    const QString id = m_options.projectId;
    // A handed-over project shows at once; the page still reads it, and a fresher copy replaces it.
    // Until one arrives, the read's loading and failure do not hide the project the page holds.
    const bool handedOver = m_options.project.has_value();
    // With a handed-over project, a loading or failed read is dropped and m_project keeps its last
    // good value. Without one, these states must get through, since they are what makes viewNow()
    // choose the loading or the error frame.
    const auto onProject = [this, handedOver](const state::AsyncValue<Project> &project) {
        if (handedOver && !(project.hasValue() && !project.hasError())) {
            return;
        }
        m_project = project;
        rebuild();
    };
    // The programme module reads its project from a provider of its own; the other modules share
    // the general one. Both feed the same callback.
    if (m_options.module == ProjectModuleType::programme) {
        container.listen(programmeProjectProvider(id), this, onProject, true);
    } else {
        container.listen(projectProvider(id), this, onProject, true);
    }
    container.listen(
        projectsProvider, this,
        [this](const state::AsyncValue<QList<Project>> &projects) {
            // A list that is loading or has failed counts as empty. The source drop-down is then
            // disabled, while the rest of the page, such as starting blank, stays usable.
            m_projects = projects.hasValue() && !projects.hasError() ? projects.value() : QList<Project>();
            rebuild();
        },
        true);
    // Whether a programme exists and the title defaults matter to the programme module alone. For
    // the other modules m_programmeExists keeps its initial state, which is harmless because
    // viewNow() returns before looking at it.
    if (m_options.module == ProjectModuleType::programme) {
        container.listen(
            programmeStateExistsProvider(id), this,
            [this](const state::AsyncValue<bool> &exists) {
                m_programmeExists = exists;
                rebuild();
            },
            true);
        container.listen(
            programmeTitleDefaultsProvider, this,
            [this](const ProgrammeTitleDefaults &defaults) {
                m_defaults = defaults;
                rebuild();
            },
            true);
    }
}

// The projects that can serve as a source: the known ones without this page's own, so a project
// cannot be duplicated from itself. The order of the list is kept.
QList<Project> ProjectModuleSetupPage::candidates() const {
    QList<Project> others;
    for (const Project &project : m_projects) {
        if (project.id != m_options.projectId) {
            others << project;
        }
    }
    return others;
}

// Looks the id up in the given list; no id and an id that is not in the list both give nullopt, so
// callers need a fallback for a source that has left the list.
std::optional<Project> ProjectModuleSetupPage::sourceProject(const QList<Project> &projects,
                                                             const std::optional<QString> &id) {
    if (!id) {
        return std::nullopt;
    }
    for (const Project &project : projects) {
        if (project.id == *id) {
            return project;
        }
    }
    return std::nullopt;
}

// The project that may be drawn. A state that carries an error counts as no project, even when it
// also holds a value. The views that dereference the project rely on this being set, which
// viewNow() checks first.
std::optional<Project> ProjectModuleSetupPage::shownProject() const {
    return m_project.hasValue() && !m_project.hasError() ? std::optional<Project>(m_project.value()) : std::nullopt;
}

// Three outcomes: no choice yet gives "Not set up", a blank start names the module's noun, and a
// duplicate names its source. If the source is no longer among the candidates, the last reads
// "Duplicated from project".
QString ProjectModuleSetupPage::statusTitle() const {
    if (!m_choiceMade) {
        return QStringLiteral("Not set up");
    }
    if (!m_duplicateChoice) {
        return QStringLiteral("Blank ") + projectmodule::texts(m_options.module).noun + QStringLiteral(" created");
    }
    const auto source = sourceProject(candidates(), m_selectedSource);
    return QStringLiteral("Duplicated from ") + (source ? source->projectName : QStringLiteral("project"));
}

// Decides the view in a fixed order: the project first, then the module, then whether a programme
// exists. The later steps may assume a project. For a programme, a check that answers true gives
// the builder, one with neither value nor error gives the waiting view, and one that answers false
// or fails gives setup.
ProjectModuleSetupPage::View ProjectModuleSetupPage::viewNow() const {
    if (!shownProject()) {
        return m_project.hasError() ? View::error : View::loading;
    }
    if (m_options.module != ProjectModuleType::programme) {
        return View::setup;
    }
    if (m_programmeExists.hasValue() && !m_programmeExists.hasError() && m_programmeExists.value()) {
        return View::builder;
    }
    if (!m_programmeExists.hasValue() && !m_programmeExists.hasError()) {
        return View::programmeWaiting;
    }
    return View::setup; // no programme, or the check failed
}

// Describes in one string what the given view shows, for rebuild() to compare. Anything new that a
// view displays and that can change while the page is open has to be added here, or its change
// will not reach the screen. The import state is left out on purpose of this comparison, as
// setImporting() updates the button in place.
QString ProjectModuleSetupPage::shownSignature(View view) const {
    // The view's number comes first, so two views with otherwise equal parts still differ.
    QStringList parts{QString::number(int(view))};
    const std::optional<Project> project = shownProject();
    switch (view) {
    case View::loading: break;
    case View::error: parts << m_project.errorMessage(); break;
    case View::builder:
        parts << project->id; // the planner reads its own project; it is never rebuilt under the user
        break;
    case View::programmeWaiting: parts << project->projectName; break;
    case View::setup:
        parts << project->id << project->projectName << project->siteAddress.value_or(QString())
              << projectstatus::valueName(project->status);
        for (const Project &candidate : candidates()) {
            parts << candidate.id << candidate.projectName << projectstatus::valueName(candidate.status);
        }
        // The page's own choices are part of the signature too. That is why the click handlers can
        // set a field and call rebuild(): picking another source changes m_selectedSource and
        // redraws, picking the same one again does not.
        parts << m_defaults.subtitle << m_defaults.pageSize << m_defaults.orientation
              << QString::number(m_defaults.showTradeKey) << m_defaults.companyLogoBase64.value_or(QString())
              << QString::number(m_choiceMade) << QString::number(m_duplicateChoice)
              << m_selectedSource.value_or(QString());
        break;
    }
    // The separator is a control character that names and addresses do not normally hold. Joined
    // without one, "ab" and "c" would look the same as "a" and "bc", and a real change could be
    // missed.
    return parts.join(QChar(0x1F));
}

// Brings the screen in line with the fields. It may be called at any time and as often as wanted,
// since an unchanged signature ends it early. Otherwise it builds a complete new frame, then
// retires the old one.
void ProjectModuleSetupPage::rebuild() {
    const View view = viewNow();
    const QString signature = shownSignature(view);
    if (m_current && signature == m_shownSignature) {
        return; // nothing on show would change: keep the frame and whatever the user has open in it
    }
    m_shownSignature = signature;
    m_view = view;
    // These point into the old frame, which is about to go. They are cleared before the new frame
    // is built because the frame functions below set them again; a view without one of these
    // widgets leaves its pointer null, and users such as setImporting() test for that.
    m_sourceBox = nullptr;
    m_blankButton = nullptr;
    m_duplicateButton = nullptr;
    m_importButton = nullptr;
    m_actionButton = nullptr;
    m_statusTitle = nullptr;

    QWidget *next = nullptr;
    const std::optional<Project> project = shownProject();
    switch (view) {
    case View::loading: next = loadingFrame(); break;
    case View::error: next = errorFrame(m_project.errorMessage()); break;
    case View::builder:
        // Opens the programme that already exists, so the request is neither blank nor given a
        // source. A missing function and a function that returns null lead to the same failure
        // frame.
        next = m_services.builderPage ? m_services.builderPage(builderRequest(*project, false, std::nullopt)) : nullptr;
        if (!next) {
            next = plannerMissingFrame(*project);
        }
        break;
    case View::programmeWaiting: next = programmeWaitingFrame(*project); break;
    case View::setup: next = setupFrame(*project); break;
    }

    // The old frame is hidden at once, so the two never share the layout visibly, and deleted when
    // control is back in the event loop. Deleting it here would destroy a button or drop-down
    // whose signal is still being delivered.
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
}

// Keeps the state in m_importing as well as on the button, because a rebuild during an import
// makes a new button; programmeWorkbench() calls this again to bring that one up to date. In views
// without the button just the field changes.
void ProjectModuleSetupPage::setImporting(bool importing) {
    m_importing = importing;
    if (m_importButton) {
        m_importButton->setEnabled(!importing);
        m_importButton->setText(importing ? QStringLiteral("Reading programme…")
                                          : QStringLiteral("Choose PDF programme"));
    }
}

// Wraps a body in the portal shell with the settings common to all views of this page. The back
// route and its tooltip are set together and just when the page was given a return location;
// otherwise backTooltip goes unused.
QWidget *ProjectModuleSetupPage::frame(const QString &title, const QString &subtitle, QWidget *body, bool sidebar,
                                       const std::optional<QString> &projectName, QList<QWidget *> actions,
                                       const QString &backTooltip) {
    DesktopPortalShell::Options options;
    options.title = title;
    options.subtitle = subtitle;
    options.currentRoute = projectmodule::route(m_options.projectId, m_options.module);
    options.actions = std::move(actions);
    options.projectId = m_options.projectId;
    options.projectName = projectName;
    options.showProjectSidebar = sidebar;
    options.homeRoute = QStringLiteral("/dashboard");
    if (m_options.returnLocation) {
        options.backRoute = m_options.returnLocation;
        options.backTooltip = backTooltip;
    }
    return new DesktopPortalShell(options, body);
}

QWidget *ProjectModuleSetupPage::loadingFrame() {
    return frame(projectmodule::texts(m_options.module).title, QStringLiteral("Loading project module."),
                 new PellorinLoadingState(QStringLiteral("Loading project module.")), true, std::nullopt, {},
                 QStringLiteral("Back to dashboard breakdown"));
}

QWidget *ProjectModuleSetupPage::errorFrame(const QString &message) {
    QWidget *body = failurePanelBody(message);
    return frame(projectmodule::texts(m_options.module).title,
                 QStringLiteral("The project module could not be loaded."), body, true, std::nullopt, {},
                 QStringLiteral("Back to dashboard breakdown"));
}

// Shown while the project is known but the check for a programme has not answered. It already
// carries the project's name and leaves out the sidebar, as the programme's setup frame does.
QWidget *ProjectModuleSetupPage::programmeWaitingFrame(const Project &project) {
    return frame(QStringLiteral("Programme"), project.projectName + QStringLiteral(" / Programme"),
                 new PellorinLoadingState(QStringLiteral("Loading project programme.")), false, project.projectName, {},
                 QStringLiteral("Back to programme breakdown"));
}

QWidget *ProjectModuleSetupPage::plannerMissingFrame(const Project &project) {
    QWidget *body = failurePanelBody(QStringLiteral("The project programme could not be loaded."));
    return frame(QStringLiteral("Programme unavailable"), project.projectName + QStringLiteral(" / Programme"), body,
                 false, project.projectName, {}, QStringLiteral("Back to programme breakdown"));
}

QWidget *ProjectModuleSetupPage::setupFrame(const Project &project) {
    const ProjectModuleTexts &texts = projectmodule::texts(m_options.module);
    const bool programme = m_options.module == ProjectModuleType::programme;
    PellorinButton *action = outlinedButton(m_options.openedFromTender ? QStringLiteral("Tender workspace")
                                                                       : QStringLiteral("Project overview"),
                                            QStringLiteral("arrow_back"));
    const QString id = m_options.projectId;
    const bool fromTender = m_options.openedFromTender;
    // The handler captures copies of the id and the flag, so it does not read the page. From a
    // tender this page lies on top of the workspace, and popping it uncovers that; otherwise the
    // project's overview takes this page's place.
    connect(action, &QPushButton::clicked, this, [id, fromTender] {
        AppNavigation *navigation = AppNavigation::current();
        if (!navigation) {
            return;
        }
        if (fromTender) {
            navigation->pop();
        } else {
            navigation->replace(QStringLiteral("/projects/") + id);
        }
    });
    m_actionButton = action;
    QWidget *body = programme ? programmeWorkbench(project) : choiceCards(project);
    // The programme module gets the full width, the others keep the project sidebar.
    return frame(texts.title, project.projectName + QStringLiteral(" / ") + texts.title, body, !programme,
                 project.projectName, {action}, QStringLiteral("Back to programme breakdown"));
}

// Builds the labelled drop-down of candidate projects. Each entry shows a name, with the status
// appended if asked for, and carries the project's id as its data; selection works by that id, so
// two projects with the same name stay distinct.
QWidget *ProjectModuleSetupPage::sourceDropDown(const QString &label, bool withStatus) {
    auto *box = new QComboBox;
    box->setAccessibleName(label);
    box->setPlaceholderText(label);
    // Sizes the box by a fixed minimum of characters instead of its longest entry, so a long
    // project name does not widen the card. The tooltip on each entry gives the full text.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    for (const Project &candidate : candidates()) {
        const QString text = withStatus ? candidate.projectName + QStringLiteral(" · ") + projectStatusText(candidate)
                                        : candidate.projectName;
        box->addItem(text, candidate.id);
        box->setItemData(box->count() - 1, text, Qt::ToolTipRole);
    }
    // A rebuild makes a new box, so the earlier selection is restored by id. With no selection, or
    // an id that is not in the list, the index is -1 and the placeholder shows.
    box->setCurrentIndex(m_selectedSource ? box->findData(*m_selectedSource) : -1);
    box->setEnabled(box->count() > 0);
    // The activated signal comes from a choice by the user, not from filling the box or setting
    // its index, so building the box does not call rebuild() recursively.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        m_selectedSource = box->itemData(index).toString();
        rebuild();
    });
    m_sourceBox = box;

    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(label, QStringLiteral("caption")));
    column->addWidget(box);
    return holder;
}

// The setup body of the programme module: a header, chips that preview what the title page will
// take over, and the three ways to start. Each way leads off this page to the builder, the PDF one
// after a review.
QWidget *ProjectModuleSetupPage::programmeWorkbench(const Project &project) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new IconTile(QStringLiteral("timeline"), QStringLiteral("accent"), 44), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(headingLabel(QStringLiteral("Create programme")));
    auto *lead = new ClampedLinesLabel(
        project.projectName + QStringLiteral(" will pull through project name, address and title page defaults "
                                             "automatically."),
        2);
    lead->setProperty("textRole", QStringLiteral("muted"));
    titles->addWidget(lead);
    header->addLayout(titles, 1);
    PellorinButton *defaults = outlinedButton(QStringLiteral("Defaults"), QStringLiteral("tune"));
    connect(defaults, &QPushButton::clicked, this, [this] {
        if (m_services.openDefaults) {
            m_services.openDefaults(this);
        }
    });
    header->addWidget(defaults, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8);
    // A missing address and one made of spaces are treated alike and show the placeholder text.
    const QString address = project.siteAddress && !project.siteAddress->trimmed().isEmpty()
                                ? *project.siteAddress
                                : QStringLiteral("Project address");
    const auto logo = m_defaults.companyLogoBytes();
    // The logo bytes are decoded here to find out if they form an image; bytes that do not decode
    // are reported the same way as no logo.
    const bool logoIsImage = logo && !QImage::fromData(*logo).isNull();
    flow->addWidget(defaultChip(QStringLiteral("Project"), project.projectName));
    flow->addWidget(defaultChip(QStringLiteral("Address"), address));
    flow->addWidget(defaultChip(QStringLiteral("Title"), m_defaults.subtitle));
    flow->addWidget(
        defaultChip(QStringLiteral("Format"), m_defaults.pageSize + QLatin1Char(' ') + m_defaults.orientation));
    flow->addWidget(defaultChip(QStringLiteral("Logo"),
                                logoIsImage ? QStringLiteral("Company branding") : QStringLiteral("Blank if unset")));
    flow->addWidget(defaultChip(QStringLiteral("Trade key"),
                                m_defaults.showTradeKey ? QStringLiteral("On") : QStringLiteral("Off")));
    column->addWidget(chips);

    QPushButton *blank = setupActionButton(QStringLiteral("Create blank programme"), QStringLiteral("add"));
    connect(blank, &QPushButton::clicked, this, [this] { openProgrammeBuilder(true, std::nullopt); });
    m_blankButton = blank;

    QWidget *sources = sourceDropDown(QStringLiteral("Source programme"), true);
    const bool hasSource = m_selectedSource.has_value();
    QPushButton *duplicate =
        setupActionButton(hasSource ? QStringLiteral("Duplicate programme") : QStringLiteral("Choose source first"),
                          QStringLiteral("content_copy"));
    // The button is enabled and named by the selection at build time. This stays right because
    // m_selectedSource is in the signature, so choosing a source rebuilds the card with a new
    // button.
    duplicate->setEnabled(hasSource);
    connect(duplicate, &QPushButton::clicked, this, [this] {
        if (m_selectedSource) {
            openProgrammeBuilder(false, m_selectedSource);
        }
    });
    m_duplicateButton = duplicate;

    QPushButton *import = setupActionButton(QStringLiteral("Choose PDF programme"), QStringLiteral("upload_file"));
    connect(import, &QPushButton::clicked, this,
            [this] { async::detach(importProgrammePdf(), QCoreApplication::instance(), lcProgramme); });
    m_importButton = import;
    // Gives the new button the current import state, so a rebuild while a PDF is being read does
    // not offer a second import.
    setImporting(m_importing);

    const QList<QWidget *> options{
        setupCard(QStringLiteral("add"), QStringLiteral("Start blank"),
                  QStringLiteral("Start with one blank summary and one blank row. The project start date still "
                                 "controls week 1 in the background."),
                  {blank}, optionMinHeight),
        setupCard(QStringLiteral("content_copy"), QStringLiteral("Duplicate former programme"),
                  QStringLiteral("Copy rows, summaries, colours, durations, dependencies and print settings without "
                                 "copying the former project details."),
                  {sources, duplicate}, optionMinHeight),
        setupCard(QStringLiteral("upload_file"), QStringLiteral("Import programme PDF"),
                  QStringLiteral("Upload a programme PDF exported from other planning software. Pellorin extracts "
                                 "the activities, trades and dates for review before saving."),
                  {import}, optionMinHeight),
    };
    // Three cards of at least 250 each stand side by side from 750 plus two gaps upward, and are
    // stacked below that.
    column->addWidget(new SetupCardRow(options, 250));

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel));
    outer->addStretch();
    return body;
}

// The setup body of the modules other than the programme: a status panel, the two ways to start
// and a note on what comes next. Its buttons do not leave the page; they set the choice fields and
// rebuild, which changes the status title and icon.
QWidget *ProjectModuleSetupPage::choiceCards(const Project &project) {
    const ProjectModuleTexts &texts = projectmodule::texts(m_options.module);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    auto *status = new QWidget;
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(insets::flush);
    statusRow->setSpacing(space::items);
    statusRow->addWidget(
        new IconTile(texts.statusIcon, m_choiceMade ? QStringLiteral("success") : QStringLiteral("warning"), 44), 0,
        Qt::AlignTop);
    auto *statusText = new QVBoxLayout;
    statusText->setSpacing(space::tight);
    m_statusTitle = headingLabel(statusTitle());
    statusText->addWidget(m_statusTitle);
    statusText->addWidget(
        roleLabel(projectmodule::statusBody(m_options.module, project.projectName), QStringLiteral("muted")));
    statusRow->addLayout(statusText, 1);
    column->addWidget(new PortalPanel(status, insets::panel));

    QPushButton *blank = setupActionButton(QStringLiteral("Create blank ") + texts.noun, QStringLiteral("add"));
    // Starting blank also drops the selected source, so after the rebuild the drop-down shows its
    // placeholder and the duplicate button is disabled again.
    connect(blank, &QPushButton::clicked, this, [this] {
        m_choiceMade = true;
        m_duplicateChoice = false;
        m_selectedSource.reset();
        rebuild();
    });
    m_blankButton = blank;
    QWidget *sources = sourceDropDown(QStringLiteral("Source project"), false);
    QPushButton *duplicate =
        setupActionButton(QStringLiteral("Duplicate ") + texts.noun, QStringLiteral("content_copy"));
    // Without a source the button cannot be clicked, so the handler can set m_duplicateChoice
    // without testing the selection itself.
    duplicate->setEnabled(m_selectedSource.has_value());
    connect(duplicate, &QPushButton::clicked, this, [this] {
        m_choiceMade = true;
        m_duplicateChoice = true;
        rebuild();
    });
    m_duplicateButton = duplicate;
    column->addWidget(new SetupCardRow(
        {setupCard(QStringLiteral("add"), QStringLiteral("Start blank"), texts.blankDescription, {blank}),
         setupCard(QStringLiteral("content_copy"), QStringLiteral("Duplicate from former project"),
                   texts.duplicateDescription, {sources, duplicate})},
        300));

    auto *next = new QWidget;
    auto *nextRow = new QHBoxLayout(next);
    nextRow->setContentsMargins(insets::flush);
    nextRow->setSpacing(space::items);
    nextRow->addWidget(new IconTile(QStringLiteral("info"), QStringLiteral("neutral"), 36), 0, Qt::AlignTop);
    nextRow->addWidget(roleLabel(texts.nextSteps, QStringLiteral("muted")), 1);
    column->addWidget(new PortalPanel(next, insets::card));
    column->addStretch();
    return body;
}

// Gathers what the builder needs, whether it is shown inside this page or pushed on top. The back
// label and backClosesPage are set just for a page opened from a tender; otherwise they keep the
// defaults of the request.
ProgrammeBuilderRequest ProjectModuleSetupPage::builderRequest(const Project &project, bool blank,
                                                               std::optional<QString> sourceProjectId) const {
    ProgrammeBuilderRequest request;
    request.projectId = m_options.projectId;
    request.project = project;
    request.blank = blank;
    request.sourceProjectId = std::move(sourceProjectId);
    request.backLocation = m_options.returnLocation;
    if (m_options.openedFromTender) {
        request.backLabel = QStringLiteral("Back to pre-construction tender");
        request.backClosesPage = true;
    }
    return request;
}

// The address form of a builder request for this project. A return location is passed on as a yes
// or no, not as the location itself.
QString ProjectModuleSetupPage::programmeBuilderRoute(const std::optional<QString> &mode,
                                                      const std::optional<QString> &source) const {
    return projectmodule::programmeBuilderRoute(m_options.projectId, mode, source,
                                                m_options.returnLocation.has_value());
}

// Goes to the builder in one of two ways, depending on whether the page was handed its project. By
// address, the builder replaces this page, so going back does not land on the setup again; with a
// handed-over project it is pushed on top.
void ProjectModuleSetupPage::openProgrammeBuilder(bool blankProgramme, std::optional<QString> sourceProjectId) {
    if (!m_options.project) {
        // Opened by address: the builder takes this page's address.
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->replace(programmeBuilderRoute(
                blankProgramme ? std::optional<QString>(QStringLiteral("blank")) : std::nullopt, sourceProjectId));
        }
        return;
    }
    if (m_services.pushBuilder) {
        // The project last read is preferred, and the one handed over stands in if none can be
        // shown.
        m_services.pushBuilder(
            builderRequest(shownProject().value_or(*m_options.project), blankProgramme, std::move(sourceProjectId)));
    }
}

// Runs the import from file to builder: pick, check, extract, review, store the draft, open. The
// page can be closed during each wait, so it is held by a QPointer and tested after resuming,
// before the page is touched. The null test has to come before isVisible().
QCoro::Task<> ProjectModuleSetupPage::importProgrammePdf() {
    QPointer<ProjectModuleSetupPage> page = this;
    const std::optional<Project> project = shownProject();
    if (!project || m_importing || !m_services.pickPdf) {
        co_return;
    }
    const std::optional<PickedProgrammePdf> picked = co_await m_services.pickPdf();
    // Covers a cancelled pick as well. The button has not been changed yet at this point, so there
    // is nothing to undo.
    if (!picked || !page || !page->isVisible()) {
        co_return;
    }
    // A file that is refused is reported before the button turns busy and before any extraction
    // starts.
    if (const auto refusal = programmePdfRefusal(*picked)) {
        showTransientMessage(this, *refusal);
        co_return;
    }
    setImporting(true);
    try {
        const QList<ProgrammeTask> tasks =
            co_await m_services.extractPdf(picked->bytes, picked->name, m_options.projectId);
        if (tasks.isEmpty()) {
            // Thrown inside the try so that an empty result is reported through the same handler
            // as a failed extraction.
            throw AppError(QStringLiteral("No programme activities were found in this PDF."));
        }
        if (!page || !page->isVisible()) {
            co_return;
        }
        // A review that is turned down stores nothing and does not navigate; the button then goes
        // back to its normal text below.
        const bool accepted = co_await m_services.reviewImport(this, picked->name, tasks);
        if (accepted && page && page->isVisible()) {
            if (state::ProviderContainer *container = state::providerContainerOf(this)) {
                // The accepted tasks are put into the draft provider, under this project's id,
                // before the builder is opened. The address carries just the mode, not the tasks,
                // so they have to be in place first.
                state::setState(*container, programmePdfImportDraftProvider(m_options.projectId), tasks);
            }
            // The address form names its mode "pdf-import", which openProgrammeBuilder() cannot
            // express, as it knows blank or no mode; that is why this branch navigates itself.
            if (!m_options.project) {
                if (AppNavigation *navigation = AppNavigation::current()) {
                    navigation->replace(programmeBuilderRoute(QStringLiteral("pdf-import"), std::nullopt));
                }
            } else {
                openProgrammeBuilder(false, std::nullopt);
            }
        }
    } catch (...) {
        // The exception is turned into text while it is still the current one. The message is
        // shown just when the page is still there and visible.
        const QString message = failureMessage(std::current_exception());
        if (page && page->isVisible()) {
            showTransientMessage(this, message);
        }
    }
    if (page && page->isVisible()) {
        setImporting(false);
    }
}

} // namespace pellorin::planner
