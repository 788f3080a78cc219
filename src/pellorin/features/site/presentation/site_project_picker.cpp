/*
 * Shows the site projects for choosing one and runs the steps that add a new one. The picker
 * narrows the given projects once, at construction, and each change of search text or category
 * rebuilds the list from that set, so the search field and the chosen category are the state the
 * list is built from. A card draws its own pills and stage line and hands its project to the
 * callback on a tap. The header is rebuilt apart from the list, when the member's right to create
 * projects changes. Adding is a coroutine that reads member and workspace, asks for a stage and
 * then opens the form.
 */
#include "features/site/presentation/site_project_picker.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/typed_input_guard.h"
#include <QCoreApplication>

#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_defects_workflow.h"
#include "features/site/domain/site_defects_alerts.h"
#include "features/site/domain/site_layout.h"
#include "features/site/domain/site_picker.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_project_hub.h"
#include "features/site/presentation/site_project_ports.h"
#include "features/site/presentation/site_project_status.h"
#include "features/site/presentation/site_sheet.h"
#include "model/projects/domain/project_status.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// Kept as a plain QRgb; the pills convert it with QColor::fromRgba, which keeps the alpha byte
// that QColor's own QRgb constructor ignores.
constexpr QRgb pickerMetaColour = siteRole::metaText;

// The caller must add the pill to a layout, which gives it a parent and so an owner.
Pill *pickerPill(const QString &text, const QColor &colour, const QString &name) {
    Pill *pill = mobileMiniChip(text, colour);
    pill->setObjectName(name);
    return pill;
}

// The category buttons' texts and colours come from the shared filter
// definitions.
QPushButton *pickerFilterButton(site::SiteProjectFilter filter) {
    auto *button = new QPushButton(site::siteFilterLabel(filter));
    // rebuildList finds the button of the chosen category by the end of this name, so the filter's
    // name must stay last in it.
    button->setObjectName(QStringLiteral("mobile-filter-") + site::siteFilterName(filter));
    // A click toggles a checkable button by itself. rebuildList then sets the check from the
    // category, so tapping the chosen button again leaves it checked.
    button->setCheckable(true);
    button->setMinimumHeight(44);
    button->setIcon(materialIcon(QStringLiteral("circle"), site::siteFilterColour(filter), 10));
    setStyleRole(button, "variant", QStringLiteral("segment"));
    return button;
}

} // namespace

// The base class is initialised before the members, so the decoration can still read `project`.
// After the move into m_project the body must use only the member.
MobileProjectCard::MobileProjectCard(Project project, std::function<void(const Project &)> onSelected, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(site::withOpacity(projectstatus::color(project.status), 0.08),
                                             site::withOpacity(projectstatus::color(project.status), 0.45)),
                 parent),
      m_project(std::move(project)), m_onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("mobile-project-card-") + m_project.id);
    setCursor(Qt::PointingHandCursor);
    const QColor colour = projectstatus::color(m_project.status);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(new IconTile(QStringLiteral("folder"), colour, 44, 24), 0, Qt::AlignTop);
    m_column = new QVBoxLayout;
    m_column->setSpacing(space::tight);
    QLabel *name = sizedLabel(m_project.projectName, 16, QFont::Black, QStringLiteral("primary"));
    // Allows two lines of the label's own font plus 2 pixels: a line spacing of 19 gives 40. A
    // name that needs more height is clipped instead of stretching the card.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    m_column->addWidget(name);
    if (const std::optional<QString> line = site::pickerCardDetailLine(m_project)) {
        m_column->addWidget(sizedLabel(*line, 12, QFont::Bold, QStringLiteral("muted")));
    }
    // The pills sit in a widget of their own so that rebuildPills can empty their layout without
    // touching the name and the detail line above.
    m_pills = new QWidget;
    new FlowLayout(m_pills, 6);
    m_pills->layout()->setContentsMargins(insets::flush);
    m_column->addWidget(m_pills);
    row->addLayout(m_column, 1);
    row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), siteColour(siteRole::onSurface), 22), 0,
                   Qt::AlignVCenter);
    // Needs m_pills and m_column, so it comes after both. The workflow state is still empty here,
    // which means the first build has no stage line.
    rebuildPills();

    // Only a project in the defects period follows the workflow provider; for other projects the
    // state stays empty unless setWorkflowState is called from outside.
    if (m_project.status == ProjectStatus::defectsPeriod) {
        QPointer<MobileProjectCard> self(this);
        attachToProviderScope(this, [self](state::ProviderContainer &container) {
            if (!self) {
                return;
            }
            container.listen(
                mobileDefectsWorkflowProvider(self->m_project.id), self,
                [self](const state::AsyncValue<DefectsWorkflowState> &state) {
                    // A state that carries no value is passed over, so the card keeps the stage
                    // line it last showed.
                    if (const DefectsWorkflowState *loaded = state.valuePtr(); self && loaded) {
                        self->setWorkflowState(*loaded);
                    }
                },
                true);
        });
    }
}

// An equal state returns early, which spares the pills a rebuild when the provider reports the
// same thing again. An empty state takes the stage line away and lets the alert pill come back.
void MobileProjectCard::setWorkflowState(std::optional<DefectsWorkflowState> state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    rebuildPills();
}

// Builds everything anew from m_project and m_state. The stage line lives in m_column and not
// among the pills, so clearing the pill layout does not remove it and it is replaced by hand
// further down.
void MobileProjectCard::rebuildPills() {
    clearLayout(m_pills->layout());
    QLayout *pills = m_pills->layout();
    if (m_project.isTenderWorkspace) {
        Pill *tender = pickerPill(QStringLiteral("Tendering \u00B7 site visit"), QColor::fromRgba(pickerMetaColour),
                                  QStringLiteral("mobileProjectMetaPill"));
        pills->addWidget(tender);
    } else {
        pills->addWidget(pickerPill(projectstatus::label(m_project.status), projectstatus::color(m_project.status),
                                    QStringLiteral("mobileProjectStatusPill")));
    }
    const std::optional<QString> alert = site::defectsAlertLabel(m_project);
    // The alert stands in while the workflow is unknown and stays during arrangeMeeting. Once the
    // state reports another stage the pill goes, and the stage line alone tells how far the
    // defects work has come.
    if (alert && (!m_state || m_state->stage == DefectsWorkflowStage::arrangeMeeting)) {
        pills->addWidget(
            pickerPill(*alert, site::defectsAlertColour(m_project), QStringLiteral("mobileProjectAlertPill")));
    }
    if (const std::optional<QString> date = site::pickerCardDatePill(m_project)) {
        pills->addWidget(
            pickerPill(*date, QColor::fromRgba(pickerMetaColour), QStringLiteral("mobileProjectDatePill")));
    }
    if (m_stageLine) {
        // deleteLater leaves the old line alive until the event loop runs again. Hiding it first
        // keeps it from showing together with its replacement, and resetting the pointer keeps
        // stageLine() from reading it.
        m_stageLine->hide();
        m_stageLine->deleteLater();
        m_stageLine = nullptr;
    }
    if (m_state) {
        m_stageLine = new MobileDefectsStatusSummary(*m_state);
        m_column->addWidget(m_stageLine);
    }
}

// Walks the layout in the order rebuildPills filled it: tender or status first, then the alert,
// then the date, with the last two left out when they do not apply.
QStringList MobileProjectCard::pillTexts() const {
    QStringList texts;
    const QLayout *pills = m_pills->layout();
    for (int i = 0; i < pills->count(); ++i) {
        if (const auto *pill = qobject_cast<const Pill *>(pills->itemAt(i)->widget())) {
            texts << pill->text();
        }
    }
    return texts;
}

QString MobileProjectCard::stageLine() const {
    const auto *summary = qobject_cast<const MobileDefectsStatusSummary *>(m_stageLine);
    return summary ? summary->text() : QString();
}

// Qt sends the release to the widget that took the press, even when the pointer has left it. The
// rect test therefore lets a user cancel a tap by sliding off the card before letting go.
void MobileProjectCard::mouseReleaseEvent(QMouseEvent *event) {
    PanelFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelected) {
        m_onSelected(m_project);
    }
}

MobileProjectPicker::MobileProjectPicker(QList<Project> projects, std::function<void(const Project &)> onSelected,
                                         QWidget *parent)
    : QWidget(parent), m_siteProjects(site::pickerSiteProjects(projects)), m_onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("mobileProjectPicker"));
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    QMargins padding = mobilePagePadding(this);
    padding.setBottom(0);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(space::groups);

    // A fixed slot above the search panel: rebuildHeader swaps the header inside it, so the
    // header's place in the column does not change.
    m_headerHost = new QWidget;
    new QVBoxLayout(m_headerHost);
    m_headerHost->layout()->setContentsMargins(insets::flush);
    m_column->addWidget(m_headerHost);

    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    panel->setObjectName(QStringLiteral("mobileProjectSearchAndFilter"));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(space::items, space::items, space::items, space::items);
    panelColumn->setSpacing(space::items);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("mobileProjectSearch"));
    // A search, not an entry: closing the picker after typing one asks nothing.
    TypedInputGuard::exclude(m_search);
    m_search->setPlaceholderText(QStringLiteral("Search projects"));
    m_search->setMinimumHeight(48);
    m_search->addAction(materialIcon(QStringLiteral("search"), siteColour(siteRole::fieldIcon), 20),
                        QLineEdit::LeadingPosition);
    QAction *clear = m_search->addAction(materialIcon(QStringLiteral("close"), siteColour(siteRole::fieldIcon), 20),
                                         QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("mobileClearSearch"));
    clear->setToolTip(QStringLiteral("Clear search"));
    // textChanged does not fire for the empty text the field starts with, so the first state is
    // set by hand.
    clear->setVisible(false);
    // Clearing the field emits textChanged, so the handler below also hides this action and
    // rebuilds the list; nothing more is needed here.
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        // The category must be settled before rebuildList, which reads both it and the field's
        // text.
        m_category = site::pickerCategoryAfterTyping(m_category, text);
        rebuildList();
    });
    panelColumn->addWidget(m_search);
    m_filterGrid = new QWidget;
    auto *grid = new QGridLayout(m_filterGrid);
    grid->setContentsMargins(insets::flush);
    grid->setSpacing(space::related);
    // Decided once at construction, so a later resize does not rearrange the buttons. With side
    // paddings of 16 each, a display 512 wide leaves exactly 480 and gets one row, while 511 gets
    // two.
    const bool fourInARow = mobileDisplaySize(this).width() - padding.left() - padding.right() >= 480;
    const site::SiteProjectFilter order[] = {site::SiteProjectFilter::all, site::SiteProjectFilter::planned,
                                             site::SiteProjectFilter::active, site::SiteProjectFilter::defects};
    for (int i = 0; i < 4; ++i) {
        QPushButton *button = pickerFilterButton(order[i]);
        // A copy for the handler to capture, since `order` and `i` no longer exist when a button
        // is clicked.
        const site::SiteProjectFilter filter = order[i];
        connect(button, &QPushButton::clicked, this, [this, filter] { chooseCategory(filter); });
        // In the two-row form index 2 lands at row 1, column 0 and index 3 at row 1, column 1; in
        // the single row the index is the column.
        grid->addWidget(button, fourInARow ? 0 : i / 2, fourInARow ? i : i % 2);
        m_filterButtons.append(button);
    }
    panelColumn->addWidget(m_filterGrid);
    m_column->addWidget(panel);

    // The list needs its own host: rebuildList and listTexts search for labels below
    // m_list->parentWidget(), and a shared parent would bring in those of the header and the
    // search panel.
    auto *listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(insets::flush);
    m_list->setSpacing(space::items);
    m_column->addWidget(listHost, 1);

    mobileScrollingScreen(this, new MobilePageFrame(body, 820));

    // Both are built before the member is followed, because the callback below may replace the
    // header. Until it reports a member, the header is built as for no member at all.
    rebuildHeader();
    rebuildList();
    followCurrentMember(this, [this](const std::optional<WorkspaceMember> &member) {
        // Compared before m_member is overwritten. A member update that leaves the right to create
        // as it was keeps the present header widget.
        const bool changed = site::mayOfferSiteProjectCreation(member) != site::mayOfferSiteProjectCreation(m_member);
        m_member = member;
        if (changed) {
            rebuildHeader();
        }
    });
}

void MobileProjectPicker::rebuildHeader() {
    clearLayout(m_headerHost->layout());
    // Counted over all site projects and not over the matches, so the header's numbers stay the
    // same while the user types or changes category.
    const site::SiteProjectCounts counts = site::siteProjectCounts(m_siteProjects);
    QPointer<MobileProjectPicker> self(this);
    // Stays empty when the member may not create projects; the header is then given no add action
    // to run.
    std::function<void()> onAdd;
    if (site::mayOfferSiteProjectCreation(m_member)) {
        onAdd = [self] {
            if (self) {
                // Nothing here waits for the outcome: the coroutine goes on after the click has
                // returned, and showMobileProjectCreate watches for itself whether the picker
                // still exists.
                async::detach(showMobileProjectCreate(self), QCoreApplication::instance(), lcSite);
            }
        };
    }
    m_header = new MobileDashboardHeader(onAdd, counts.active, counts.defects, counts.planned,
                                         [self](site::SiteProjectFilter filter) {
                                             if (self) {
                                                 self->chooseCategory(filter);
                                             }
                                         });
    m_headerHost->layout()->addWidget(m_header);
}

// Shared by the category buttons and the header's counts. The search text is left alone, so a
// newly chosen category is narrowed by whatever is still typed.
void MobileProjectPicker::chooseCategory(site::SiteProjectFilter category) {
    m_category = category;
    rebuildList();
}

QList<MobileProjectCard *> MobileProjectPicker::cards() const {
    QList<MobileProjectCard *> shown;
    for (int i = 0; i < m_list->count(); ++i) {
        // Headings and message panels fail the cast, and the closing stretch has no widget, which
        // gives null here; only cards remain.
        if (auto *card = qobject_cast<MobileProjectCard *>(m_list->itemAt(i)->widget())) {
            shown.append(card);
        }
    }
    return shown;
}

QStringList MobileProjectPicker::listTexts() const {
    QStringList texts;
    for (const QLabel *label : m_list->parentWidget()->findChildren<QLabel *>()) {
        // Only labels marked by rebuildList count. The labels inside the cards are never marked,
        // so project names and detail lines stay out.
        if (label->property("pickerText").toBool()) {
            texts << label->text();
        }
    }
    return texts;
}

// Ends in one of three ways: a notice when there are no site projects, a prompt when no category
// is chosen, or the heading with the matching cards. The buttons are updated first because that is
// due in all three.
void MobileProjectPicker::rebuildList() {
    for (QPushButton *button : std::as_const(m_filterButtons)) {
        const bool chosen = m_category && button->objectName().endsWith(site::siteFilterName(*m_category));
        button->setChecked(chosen);
        button->setProperty("active", chosen);
        // Says in words for assistive technology what the checked look shows to the eye.
        button->setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
    }
    // Replaced entries go on the next turn of the event loop; until then they no
    // longer count.
    for (QLabel *label : m_list->parentWidget()->findChildren<QLabel *>()) {
        label->setProperty("pickerText", false);
    }
    clearLayout(m_list);
    // Returns the label it marks, so it can be wrapped around the call that makes one.
    const auto marked = [](QLabel *label) {
        label->setProperty("pickerText", true);
        return label;
    };
    if (m_siteProjects.isEmpty()) {
        m_list->addWidget(marked(mobileSectionLabel(QStringLiteral("No site projects"))));
        auto *panel = new PanelFrame(site::mobilePanelDecoration());
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(insets::panel);
        inner->addWidget(marked(sizedLabel(QStringLiteral("Active, Defects Period, Planned and Closed "
                                                          "projects appear in the site app."),
                                           14, QFont::Normal, QStringLiteral("muted"))));
        m_list->addWidget(panel);
        m_list->addStretch();
        return;
    }
    // The typed text is not looked at here. Typing leads past this prompt only if
    // pickerCategoryAfterTyping has set a category.
    if (!m_category) {
        auto *prompt = new QWidget;
        prompt->setObjectName(QStringLiteral("mobileProjectCategoryPrompt"));
        auto *inner = new QVBoxLayout(prompt);
        inner->setContentsMargins(space::none, space::page, space::none, space::page);
        inner->setSpacing(space::items);
        inner->addWidget(mobileSymbol(QStringLiteral("folder_open"), QColor::fromRgba(siteRole::mutedText), 72), 0,
                         Qt::AlignHCenter);
        QLabel *text = marked(sizedLabel(QStringLiteral("Select a category to view your projects"), 16, QFont::Bold,
                                         QStringLiteral("primary")));
        text->setAlignment(Qt::AlignHCenter);
        inner->addWidget(text);
        // Takes the spare height itself through its stretch factor, so unlike the other outcomes
        // this one ends without a stretch item.
        m_list->addWidget(prompt, 1);
        return;
    }
    const QList<Project> matches = site::pickerMatches(m_siteProjects, m_category, m_search->text());
    auto *heading = new QHBoxLayout;
    heading->setSpacing(space::related);
    heading->addWidget(marked(mobileSectionLabel(QStringLiteral("Projects"))));
    // Counts what is left after both category and search, so it reads 0 above the message for no
    // matches.
    Pill *count = mobileMiniCountPill(QString::number(matches.size()), QColor::fromRgba(siteRole::accent));
    count->setObjectName(QStringLiteral("mobileProjectCount"));
    count->setProperty("pickerText", true);
    heading->addWidget(count);
    heading->addStretch();
    auto *headingHost = new QWidget;
    headingHost->setObjectName(QStringLiteral("mobileProjectListHeader"));
    headingHost->setLayout(heading);
    heading->setContentsMargins(insets::flush);
    m_list->addWidget(headingHost);
    // No return here: with no matches the loop below adds nothing, and the stretch after it still
    // holds the panel at the top.
    if (matches.isEmpty()) {
        auto *panel = new PanelFrame(site::mobilePanelDecoration());
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(insets::panel);
        inner->addWidget(marked(
            sizedLabel(QStringLiteral("No projects match that search."), 14, QFont::Bold, QStringLiteral("primary"))));
        m_list->addWidget(panel);
    }
    for (const Project &project : matches) {
        // Each rebuild makes new cards. They start without the workflow state of the ones they
        // replace, and those in the defects period attach to the provider again.
        m_list->addWidget(new MobileProjectCard(project, m_onSelected));
    }
    m_list->addStretch();
}

MobileProjectCreateServices MobileProjectCreateServices::standard(QWidget *context) {
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    MobileProjectCreateServices services;
    // A coroutine lambda reads its captures from the function object that holds it, so these
    // services must stay alive until the returned task has finished. The container is tested when
    // the task runs, as it may be gone by then.
    services.currentMember = [container]() -> QCoro::Task<std::optional<WorkspaceMember>> {
        if (!container) {
            co_return std::nullopt;
        }
        co_return co_await container->future(currentWorkspaceMemberProvider);
    };
    services.activeWorkspaceId = [container]() -> QCoro::Task<std::optional<QString>> {
        if (!container) {
            co_return std::nullopt;
        }
        const std::optional<Workspace> workspace = co_await container->future(activeWorkspaceProvider);
        // No active workspace becomes an empty id, which makes showMobileProjectCreate stop before
        // the stage sheet.
        co_return workspace ? std::optional<QString>(workspace->id) : std::nullopt;
    };
    services.chooseStage = chooseMobileProjectStage;
    // Looked up once, now, whereas the two functions above ask the container each time they are
    // called.
    services.openForm = siteProjectPortsOf(container).projectForm;
    return services;
}

QCoro::Task<std::optional<QString>> chooseMobileProjectStage(QWidget *context) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(sizedLabel(QStringLiteral("Choose a project stage. Leads and tenders are saved to desktop."), 14,
                                 QFont::Normal, QStringLiteral("muted")));
    // Made before the tiles because their click handlers close it; the tiles still join `content`
    // through `column` afterwards.
    auto *sheet =
        new MobileBottomSheetShell(context, QStringLiteral("add_business"), QColor::fromRgba(siteRole::accent),
                                   QStringLiteral("Add Project"), content);
    sheet->setObjectName(QStringLiteral("mobileProjectStageSheet"));
    for (int i = 0; i < int(site::siteProjectStages.size()); ++i) {
        const QString stage = QString::fromUtf8(site::siteProjectStages[size_t(i)]);
        auto *tile = new QPushButton(stage);
        tile->setObjectName(QStringLiteral("mobileStage-") + stage);
        tile->setIcon(materialIcon(QStringLiteral("work"), siteColour(siteRole::onSurface), 20));
        tile->setMinimumHeight(52);
        setStyleRole(tile, "variant", QStringLiteral("navigation"));
        // The result carries the index: the third tile closes with 102, and 102 - 100 finds the
        // same stage again below. Starting at 100 keeps clear of the 0 and 1 that Qt's dialogs use
        // for rejected and accepted.
        QObject::connect(tile, &QPushButton::clicked, sheet, [sheet, i] { sheet->done(100 + i); });
        column->addWidget(tile);
    }
    const int result = co_await openMobileSheet(sheet);
    // Any other result means the sheet closed without a choice. The check also keeps the index
    // below in range: with five stages, say, only 100 to 104 pass.
    if (result < 100 || result >= 100 + int(site::siteProjectStages.size())) {
        co_return std::nullopt;
    }
    co_return QString::fromUtf8(site::siteProjectStages[size_t(result - 100)]);
}

QCoro::Task<> showMobileProjectCreate(QWidget *context, std::optional<MobileProjectCreateServices> given) {
    // The context may be destroyed during any wait, so after the first co_await only this guard is
    // used, and it is tested again after the reads and after the stage sheet.
    QPointer<QWidget> guard(context);
    // A local copy lives in the coroutine's frame, so the functions and their captures last
    // through all the waits below.
    const MobileProjectCreateServices services = given ? *given : MobileProjectCreateServices::standard(context);
    std::optional<WorkspaceMember> member;
    std::optional<QString> workspaceId;
    // Covers the two reads only; an exception from the stage sheet or the form goes on to whoever
    // awaits this task.
    try {
        member = co_await services.currentMember();
        workspaceId = co_await services.activeWorkspaceId();
    } catch (const std::exception &) {
        // Without a member or a workspace there is nothing to add a project to:
        // nothing opens.
        co_return;
    }
    // The right is checked again on the member read just now, since the add button was offered
    // from the picker's own, possibly older, copy.
    if (!guard || !workspaceId || !site::mayCreateSiteProject(member)) {
        co_return;
    }
    const std::optional<QString> stage = co_await services.chooseStage(guard);
    if (!stage || !guard || !services.openForm) {
        co_return;
    }
    // The stage goes along as text beside the status, because a stage need not have a status of
    // its own.
    co_await services.openForm(guard, *workspaceId, site::initialStatusForStage(*stage), *stage);
}

} // namespace pellorin::site
