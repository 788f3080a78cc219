/*
 * Runs the company-wide programme page, which shows projects as lines in a table with a chart and
 * offers edits to them. Provider listeners copy rows, leave, resource columns, member and
 * workspace into fields; rebuild() turns those fields and m_view (search, filter, team, window
 * start) into tiles, message and table. Edits run as detached coroutines that look up the shown
 * row, ask through a dialog, write through a repository and report in a transient message. They do
 * not alter m_rows, so the screen follows what the providers next deliver. The page can be
 * destroyed during a wait, so it is checked again before use.
 */
#include "features/master_programme/presentation/company_master_programme_page.h"

#include "core/theme/pellorin_theme.h"
#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "core/pdf/pdf_output.h"
#include "features/master_programme/data/print/master_programme_pdf_rows.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_providers.h"
#include "features/master_programme/domain/master_programme_links.h"
#include "features/master_programme/domain/master_programme_moves.h"
#include "model/programme/domain/master_programme_labels.h"
#include "model/programme/domain/master_programme_timeline.h"
#include "model/programme/domain/site_manager_cover.h"
#include "core/theme/master_programme_palette.h"
#include "features/master_programme/presentation/company_master_programme_dialogs.h"
#include "features/master_programme/presentation/master_programme_resource_cells.h"
#include "features/resource_plan/presentation/resource_column_menu.h"
#include "features/master_programme/presentation/master_programme_table.h"
#include "model/projects/domain/project_update.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace pellorin::master_programme {

namespace {

const QString routeHere = QStringLiteral("/master-programme");

// A free coroutine that takes its arguments by value, so they live in its own frame and outlast
// the cell or callback that started the save. With the page already gone it ends without saving
// and without an error. An exception from saveResourceValue() passes through to whoever awaits
// this task.
QCoro::Task<> saveThroughPage(QPointer<MasterProgrammePage> page, MasterProgrammeResourceColumn column,
                              MasterProgrammeProjectRow row, QString value) {
    if (!page) {
        co_return;
    }
    auto save = page->saveResourceValue(std::move(column), std::move(row), std::move(value));
    co_await std::move(save);
}

// A key's colour: a dot, not text, so that it carries no words to read.
class LegendDot : public QWidget {
public:
    explicit LegendDot(QColor colour) : m_colour(colour) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

// The chart's key: what the bar's colour and its border say.
QWidget *legendRow() {
    namespace mpp = masterprogrammepalette;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("masterProgrammeLegend"));
    auto *layout = new FlowLayout(row, space::groups);
    const std::array<std::pair<QString, QRgb>, 4> entries{
        {{QStringLiteral("Bar colour: Site Manager"), mpp::siteManagerLegend},
         {QStringLiteral("On / ahead of plan"), mpp::onOrAhead},
         {QStringLiteral("Behind planned progress"), mpp::behind},
         {QStringLiteral("No progress report submitted"), mpp::noReport}}};
    for (const auto &[text, colour] : entries) {
        auto *entry = new QWidget;
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(insets::flush);
        line->setSpacing(space::tight);
        // fromRgba() keeps the alpha part of the palette value; the plain QColor constructor for a
        // QRgb would ignore it.
        line->addWidget(new LegendDot(QColor::fromRgba(colour)));
        line->addWidget(roleLabel(text, QStringLiteral("muted"), false));
        layout->addWidget(entry);
    }
    return row;
}

// The page's provider scope after a wait; gone only when the app is closing.
state::ProviderContainer &masterProgrammeScope(const QPointer<state::ProviderContainer> &container) {
    // Throwing rather than returning null lets callers chain a read directly onto the result. They
    // call this inside try blocks, so a closed scope takes the same path as a failed read.
    if (!container) {
        throw AppError(QStringLiteral("The Master Programme has closed."));
    }
    return *container;
}

} // namespace

// Builds the widgets that stay for the life of the page and gives them a first state. Only the
// column menus are made again later, by rebuildColumnMenu().
MasterProgrammePage::MasterProgrammePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("masterProgrammePage"));
    // Goes through the same helper as setWindowStart(), so the first window and the later ones
    // follow one rule.
    m_view.windowStart = masterProgrammeWindowStart(QDate::currentDate());

    m_addProject = primaryButton(QStringLiteral("Add project"), QStringLiteral("add"));
    m_addProject->setObjectName(QStringLiteral("masterProgrammeAddProject"));
    // A click handler cannot wait, so the coroutine is started detached, with the page and the
    // programme log category handed along. The other actions on this page start the same way.
    connect(m_addProject, &QPushButton::clicked, this, [this] { async::detach(openProjectForm(), this, lcProgramme); });
    // The column menu is deleted and made anew when the columns or the member change. This empty
    // holder keeps its place among the header actions meanwhile.
    m_columnMenuHolder = new QWidget;
    auto *menuLayout = new QHBoxLayout(m_columnMenuHolder);
    menuLayout->setContentsMargins(insets::flush);
    m_resourcePlan = outlinedButton(QStringLiteral("Resource Plan"), QStringLiteral("groups"));
    connect(m_resourcePlan, &QPushButton::clicked, this, [this] { go(QStringLiteral("/master-programme/resources")); });
    m_teamPlan = outlinedButton(QStringLiteral("Team Plan"), QStringLiteral("supervisor_account"));
    connect(m_teamPlan, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/master-programme/site-deployment-plan")); });
    m_masterPdf = outlinedButton(QStringLiteral("Master PDF"), QStringLiteral("picture_as_pdf"));
    connect(m_masterPdf, &QPushButton::clicked, this,
            [this] { async::detach(previewMasterProgrammePdf(), this, lcProgramme); });
    m_refresh = outlinedButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    // The rows only: leave and the company's columns keep what they have.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_container) {
            m_container->invalidate(companyMasterProgrammeProvider);
        }
    });

    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(insets::flush);
    content->setSpacing(space::groups);
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("masterProgrammeSummary"));
    auto *tiles = new FlowLayout(m_summary, space::related);
    namespace mpp = masterprogrammepalette;
    // The order matters: rebuildSummary() fills the tiles by position and not by caption, so a
    // tile added or moved here needs the same change in its list of values.
    const std::array<std::pair<QString, QRgb>, 5> tileKinds{{{QStringLiteral("Current projects"), mpp::planned},
                                                             {QStringLiteral("Planned"), mpp::planned},
                                                             {QStringLiteral("Live"), mpp::active},
                                                             {QStringLiteral("Defects Period"), mpp::defectsPeriod},
                                                             {QStringLiteral("Portfolio window"), mpp::defectsPeriod}}};
    for (const auto &[caption, colour] : tileKinds) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("masterProgrammeTile"));
        tile->setFrameShape(QFrame::StyledPanel);
        // The width hangs on the exact caption. If the caption changes in the list above and not
        // here, the tile with the date range shrinks from 260 to 150.
        tile->setMinimumWidth(caption == QStringLiteral("Portfolio window") ? 260 : 150);
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(insets::card);
        tileLayout->addWidget(roleLabel(caption, QStringLiteral("muted"), false));
        auto *value = new QLabel;
        QFont big = value->font();
        big.setBold(true);
        // A font sized in pixels reports a point size of -1, and Qt refuses sizes that are not
        // positive. A size of 10 becomes 14, while -1 would give -1.4 and is raised to 1.
        big.setPointSizeF(std::max(1.0, big.pointSizeF() * 1.4));
        value->setFont(big);
        QPalette colours = value->palette();
        colours.setColor(QPalette::WindowText, QColor::fromRgba(colour));
        value->setPalette(colours);
        tileLayout->addWidget(value);
        m_summaryValues << value;
        tiles->addWidget(tile);
    }
    content->addWidget(m_summary);

    m_controls = new QWidget;
    auto *controls = new FlowLayout(m_controls, space::related);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("masterProgrammeSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search projects, job numbers or team members"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(280);
    // Runs on every change of the text, the clear button included. The search works on rows
    // already held in m_rows, so typing starts no new read.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_view.rows.search = text;
        rebuild();
    });
    controls->addWidget(m_search);
    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("masterProgrammeStatusFilter"));
    auto *segments = new QHBoxLayout(status);
    segments->setContentsMargins(insets::flush);
    segments->setSpacing(space::none);
    // A button group is exclusive by default: checking one segment unchecks the former one, and
    // pressing the checked segment again does not leave the filter without a choice.
    auto *exclusive = new QButtonGroup(status);
    for (MasterProgrammeFilter filter : allMasterProgrammeFilters) {
        auto *segment = new QPushButton(masterProgrammeFilterLabel(filter));
        segment->setCheckable(true);
        segment->setChecked(filter == m_view.rows.filter);
        setStyleRole(segment, "variant", QStringLiteral("segment"));
        exclusive->addButton(segment);
        // clicked and not toggled: toggled would also fire for the segment that loses its check
        // and would set the filter twice. Setting the check in code, as above, does not emit
        // clicked either.
        connect(segment, &QPushButton::clicked, this, [this, filter] {
            m_view.rows.filter = filter;
            rebuild();
        });
        segments->addWidget(segment);
        m_statusSegments.append(segment);
    }
    controls->addWidget(status);
    m_team = new QComboBox;
    m_team->setObjectName(QStringLiteral("masterProgrammeTeamFilter"));
    m_team->setMinimumWidth(220);
    // activated is emitted when the user picks an entry and not when code changes the index, so
    // rebuildTeamChoices() can clear and refill the box without resetting the team filter.
    connect(m_team, &QComboBox::activated, this, [this](int index) {
        const QStringList parts = m_team->itemData(index).toStringList();
        // A person's entry carries two strings, the role number and the name. "All project team"
        // carries no data, gives an empty list here and so clears the filter.
        if (parts.size() == 2) {
            m_view.rows.team = ResourcePersonFilter{ResourceRole(parts.at(0).toInt()), parts.at(1)};
        } else {
            m_view.rows.team.reset();
        }
        rebuild();
    });
    controls->addWidget(m_team);
    m_previousWeek = outlinedButton(QString(), QStringLiteral("chevron_left"));
    m_previousWeek->setToolTip(QStringLiteral("Show the previous week first"));
    // The step counts from the window now shown, so two presses move it two steps back. "This
    // week" starts from today's date instead, however far the window has moved.
    connect(m_previousWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowMovedBy(m_view.windowStart, -1)); });
    m_thisWeek = outlinedButton(QStringLiteral("This week"));
    connect(m_thisWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowStart(QDate::currentDate())); });
    m_nextWeek = outlinedButton(QString(), QStringLiteral("chevron_right"));
    m_nextWeek->setToolTip(QStringLiteral("Show the next week first"));
    connect(m_nextWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowMovedBy(m_view.windowStart, 1)); });
    m_chooseWeek = outlinedButton(QString(), QStringLiteral("calendar_month"));
    m_chooseWeek->setObjectName(QStringLiteral("masterProgrammeChooseWeek"));
    connect(m_chooseWeek, &QPushButton::clicked, this, [this] { async::detach(chooseFirstWeek(), this, lcProgramme); });
    for (QPushButton *button : {m_previousWeek, m_thisWeek, m_nextWeek, m_chooseWeek}) {
        controls->addWidget(button);
    }
    content->addWidget(m_controls);
    content->addWidget(legendRow());

    m_message = roleLabel(QString(), QStringLiteral("muted"));
    m_message->setObjectName(QStringLiteral("masterProgrammeMessage"));
    content->addWidget(m_message);

    m_table = new MasterProgrammeTableView;
    connect(m_table, &MasterProgrammeTableView::targetPressed, this, &MasterProgrammePage::onTargetPressed);
    content->addWidget(m_table);
    // rebuildTable() gives the table a fixed height, so this stretch takes up the space left over
    // and keeps the content at the top.
    content->addStretch(1);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Master Programme");
    options.subtitle =
        QStringLiteral("Company-wide view of every current project, its team, progress and full duration.");
    options.currentRoute = routeHere;
    options.backRoute = QStringLiteral("/");
    options.backTooltip = QStringLiteral("Back to dashboard");
    options.actions = {m_addProject, m_columnMenuHolder, m_resourcePlan, m_teamPlan, m_masterPdf, m_refresh};
    auto *shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(shell);

    // These three calls give the window button, the column menu and the body a state before any
    // provider has answered. Attaching comes last because the listeners write to m_team, m_table,
    // m_message and the tiles, which must exist by then.
    refreshWindowControls();
    rebuildColumnMenu();
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

MasterProgrammePage::~MasterProgrammePage() = default;

// Subscribes the page to its data. The listeners for rows, leave, columns and member each store
// their own part and redraw, so the answers may arrive in any order; rebuild() keeps the table
// back until there are rows.
void MasterProgrammePage::attach(state::ProviderContainer &container) {
    m_container = &container;
    container.listen(
        companyMasterProgrammeProvider, this,
        [this](const state::AsyncValue<QList<MasterProgrammeProjectRow>> &rows) {
            // A read again keeps the rows shown until the new ones arrive.
            if (rows.isLoading() && m_rows.isData()) {
                return;
            }
            // Only a loading value is held back, so an error does replace rows that were on
            // screen. After an error m_rows has no data, and the next read then shows the loading
            // text again.
            m_rows = rows;
            // The people offered come from the rows themselves, so the choices are made again with
            // each new set.
            rebuildTeamChoices();
            rebuild();
        },
        true);
    container.listen(
        companyResourceLeaveProvider, this,
        [this](const state::AsyncValue<QList<ResourceLeavePeriod>> &leave) {
            // Cover without leave is still cover: the lines do not wait for it.
            if (leave.isLoading()) {
                return;
            }
            // A failed read replaces leave known earlier with an empty list, while a loading one
            // leaves it as it was.
            m_leave = leave.isData() ? leave.value() : QList<ResourceLeavePeriod>();
            rebuild();
        },
        true);
    container.listen(
        masterProgrammeResourceDataProvider, this,
        [this](const state::AsyncValue<MasterProgrammeResourceData> &resources) {
            // Columns that cannot be read show as none; the lines do not wait for them.
            if (resources.isLoading()) {
                return;
            }
            m_resources = resources.isData() ? resources.value() : MasterProgrammeResourceData();
            // The columns feed both the menus and the table's cells, so both are rebuilt.
            rebuildColumnMenu();
            rebuild();
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            // Loading and failure both leave no member. What isEditor() answers can change here,
            // and it decides whether the menus exist and what the cells are told about editing.
            m_member = member.isData() ? member.value() : std::nullopt;
            rebuildColumnMenu();
            rebuild();
        },
        true);
    container.listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &workspace) {
            // Cleared first, so that a workspace which is loading, failed or absent does not leave
            // the former id behind. Adding a column or saving a value then fails with a message
            // instead of writing to the former company. Nothing is redrawn, as the id is read only
            // when an action runs.
            m_workspaceId.reset();
            if (workspace.isData() && workspace.value()) {
                m_workspaceId = workspace.value()->id;
            }
        },
        true);
    // The shared refresh reads leave and the resource columns again as well, unlike the page's own
    // Refresh button. The new values come back through the listeners above.
    container.listen(manualRefreshPulseProvider, this, [this](const int &) {
        if (m_container) {
            m_container->invalidate(companyMasterProgrammeProvider);
            m_container->invalidate(companyResourceLeaveProvider);
            m_container->invalidate(masterProgrammeResourceDataProvider);
        }
    });
}

// Asked of m_member on each call and not stored, so the menus, the cells and the press handlers
// cannot disagree after the member changes.
bool MasterProgrammePage::isEditor() const { return isMasterProgrammeEditor(m_member); }

// Redraws the page from its fields alone and asks no provider for data, so it can be called after
// any change to m_view or to a stored value. Without rows it shows a message and stops; with rows
// it shows the tiles and controls, then either the table or the message that nothing matches.
void MasterProgrammePage::rebuild() {
    m_addProject->setText(m_view.openingProjectForm ? QStringLiteral("Opening...") : QStringLiteral("Add project"));
    m_addProject->setEnabled(!m_view.openingProjectForm);
    setStyleRole(m_addProject, "busy", m_view.openingProjectForm ? QStringLiteral("true") : QStringLiteral("false"));
    if (!m_rows.isData()) {
        m_summary->hide();
        m_controls->hide();
        m_table->hide();
        m_message->show();
        m_message->setProperty("textRole", m_rows.hasError() ? QStringLiteral("error") : QStringLiteral("muted"));
        m_message->setText(m_rows.hasError()
                               ? QStringLiteral("The Master Programme could not be loaded. ") + m_rows.errorMessage()
                               : QStringLiteral("Loading the Master Programme..."));
        return;
    }
    const QList<MasterProgrammeProjectRow> &rows = m_rows.value();
    // The tiles take the rows before filtering, so a search or a status filter narrows the table
    // but leaves these counts as they are.
    rebuildSummary(rows);
    m_summary->show();
    m_controls->show();
    const QList<MasterProgrammeProjectRow> visible = masterProgrammeVisibleRows(rows, m_view.rows);
    // The controls stay visible here, unlike in the loading and error states, so that the user can
    // widen the search or filter that left nothing.
    if (visible.isEmpty()) {
        m_table->hide();
        m_message->setProperty("textRole", QStringLiteral("muted"));
        m_message->setText(QStringLiteral("No current projects match this view."));
        m_message->show();
    } else {
        m_message->hide();
        m_message->clear();
        m_table->show();
    }
    // Also called with an empty list: the hidden table then drops the lines of the former view,
    // and shownRow() no longer finds them.
    rebuildTable(visible);
}

// Counts the rows by status and finds the span from the earliest start to the latest finish. Rows
// of 3 March to 20 June 2025 and 10 February to 5 May 2025 give "10 Feb 25 – 20 Jun 25". A row
// with another status adds to the first tile alone, so the three status counts may come to less
// than the total.
void MasterProgrammePage::rebuildSummary(const QList<MasterProgrammeProjectRow> &rows) {
    int planned = 0;
    int live = 0;
    int defects = 0;
    std::optional<QDate> first;
    std::optional<QDate> last;
    for (const MasterProgrammeProjectRow &row : rows) {
        planned += row.project.status == ProjectStatus::planned ? 1 : 0;
        live += row.project.status == ProjectStatus::active ? 1 : 0;
        defects += row.project.status == ProjectStatus::defectsPeriod ? 1 : 0;
        first = first ? std::min(*first, row.start) : row.start;
        last = last ? std::max(*last, row.finish) : row.finish;
    }
    const QString format = QStringLiteral("dd MMM yy");
    // first and last are set in the same pass, so testing first is enough for both; without rows
    // neither has a value. The C locale keeps the month names in English whatever the system
    // language is.
    const QString window =
        first ? QLocale::c().toString(*first, format) + QStringLiteral(" – ") + QLocale::c().toString(*last, format)
              : QStringLiteral("No dates");
    const QStringList values{QString::number(rows.size()), QString::number(planned), QString::number(live),
                             QString::number(defects), window};
    // at() does not grow the list: there must be a label for each value. The constructor adds five
    // labels, and five values are built above.
    for (qsizetype index = 0; index < values.size(); ++index) {
        m_summaryValues.at(index)->setText(values.at(index));
    }
}

QStringList MasterProgrammePage::summaryValues() const {
    QStringList values;
    for (const QLabel *value : m_summaryValues) {
        values << value->text();
    }
    return values;
}

// Looks the menu up in its holder instead of keeping a pointer that a rebuild would leave
// dangling. The result is null for a member who is not an editor, as no menu is made then.
QWidget *MasterProgrammePage::columnMenu() const {
    return m_columnMenuHolder->findChild<resource_plan::ResourceColumnMenu *>();
}

// Makes the menus anew instead of updating them, because they are given their columns when they
// are constructed.
void MasterProgrammePage::rebuildColumnMenu() {
    // Deleted at once and not with deleteLater(), so that the old menu is out of the holder before
    // the new one goes in and columnMenu() finds the current one. Deleting null does nothing on
    // the first call.
    delete m_columnMenuHolder->findChild<resource_plan::ResourceColumnMenu *>();
    m_columnMenuHolder->setVisible(isEditor());
    // Taken off before the checks below, so a member who is not an editor, or a company without
    // columns, ends up with no menu in the table header.
    m_table->setResourceHeaderWidget(nullptr);
    if (!isEditor()) {
        return;
    }
    // The menu in the table header gets a callback for removing and an empty one for adding, so it
    // is made only when there is a column to remove.
    if (!m_resources.columns.isEmpty()) {
        auto *compact = new resource_plan::ResourceColumnMenu(
            m_resources.columns,
            [this](const MasterProgrammeResourceColumn &column) {
                async::detach(removeResourceColumn(column), this, lcProgramme);
            },
            {}, true);
        compact->setObjectName(QStringLiteral("masterProgrammeHeaderColumnMenu"));
        m_table->setResourceHeaderWidget(compact);
    }
    // This menu is made even when there are no columns, since it also carries the way to add the
    // first one.
    auto *menu = new resource_plan::ResourceColumnMenu(
        m_resources.columns,
        [this](const MasterProgrammeResourceColumn &column) {
            async::detach(removeResourceColumn(column), this, lcProgramme);
        },
        [this] { async::detach(addResourceColumn(), this, lcProgramme); });
    menu->setObjectName(QStringLiteral("masterProgrammeColumnMenu"));
    m_columnMenuHolder->layout()->addWidget(menu);
}

void MasterProgrammePage::rebuildTeamChoices() {
    m_team->clear();
    m_team->addItem(QStringLiteral("All project team"));
    if (!m_rows.isData()) {
        return;
    }
    for (const ResourcePersonFilter &filter : masterProgrammeTeamFilters(m_rows.value())) {
        const QString role = resourceRoleName(filter.role);
        // The role travels as its number written as text, which the activated handler turns back
        // with toInt(). A role numbered 2 and the name "Sam" are stored as "2" and "Sam". The
        // visible text is not parsed, so its wording can change freely.
        m_team->addItem(role + QStringLiteral(" · ") + filter.name,
                        QStringList{QString::number(int(filter.role)), filter.name});
        // clear() has dropped the selection, so the entry equal to the filter in force is selected
        // again. Setting the index in code does not emit activated, so this causes no further
        // rebuild.
        if (m_view.rows.team && *m_view.rows.team == filter) {
            m_team->setCurrentIndex(m_team->count() - 1);
        }
    }
}

// Joins each visible row with its site manager cover, worked out here from the leave held at the
// moment. That is why a change of leave needs a rebuild and not just a repaint.
void MasterProgrammePage::rebuildTable(const QList<MasterProgrammeProjectRow> &visible) {
    QList<MasterProgrammeLine> lines;
    lines.reserve(visible.size());
    for (const MasterProgrammeProjectRow &row : visible) {
        lines.append(MasterProgrammeLine{row, effectiveSiteManagerCoverPeriods(row, m_leave)});
    }
    // The context carries what the lines share: the window, today's date, the right to edit and
    // the resource columns. It is built afresh here, so a page left open past midnight picks up
    // the new date at its next rebuild.
    m_table->lines()->setContext(MasterProgrammeCellContext{TimelineWindow::fromStart(m_view.windowStart),
                                                            QDate::currentDate(), isEditor(), m_resources});
    m_table->lines()->setLines(lines);
    // Measured after the new lines are in. The height is fixed to the full height, so the table
    // grows and shrinks with the number of lines.
    m_table->setFixedHeight(m_table->fullHeight());
}

// Shows another window without working out the rows or their cover again: the lines stay and only
// their context is replaced. rebuildTable() sets the same context, so a field added to it must be
// passed in both places.
void MasterProgrammePage::refreshWindowControls() {
    const TimelineWindow window = TimelineWindow::fromStart(m_view.windowStart);
    m_chooseWeek->setText(timelineWindowCaption(window));
    m_chooseWeek->setToolTip(QStringLiteral("Choose the first week shown on the Gantt chart"));
    m_table->lines()->setContext(MasterProgrammeCellContext{window, QDate::currentDate(), isEditor(), m_resources});
    // The header paints into a viewport of its own, so it is told separately to repaint for the
    // new window.
    m_table->horizontalHeader()->viewport()->update();
}

// Accepts any date, such as one picked from the calendar, and lets the helper turn it into a valid
// window start before it is stored.
void MasterProgrammePage::setWindowStart(const QDate &start) {
    m_view.windowStart = masterProgrammeWindowStart(start);
    refreshWindowControls();
}

QCoro::Task<> MasterProgrammePage::chooseFirstWeek() {
    // After a wait `this` may point to a destroyed page. The guard lives in the coroutine's frame
    // and becomes null with the page, so it is tested before a member is touched. The coroutines
    // below that use the page after a wait do the same.
    QPointer<MasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the first week shown on the Gantt chart");
    const QDate initial = m_view.windowStart;
    auto pick = showPellorinDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    // Leaves the window as it was when the picker was closed without a date.
    if (!self || !chosen) {
        co_return;
    }
    setWindowStart(*chosen);
}

QCoro::Task<> MasterProgrammePage::openProjectForm() {
    // A second start while the form is still opening does nothing. rebuild() disables the button
    // for the same time, but this test also holds for calls that do not come from the button.
    if (m_view.openingProjectForm) {
        co_return;
    }
    // Checked when the button is pressed, with the member known at that time. It comes before the
    // flag is set, so a refusal leaves the button unchanged.
    if (!mayAddProjectsFromMasterProgramme(m_member)) {
        showTransientMessage(this, QStringLiteral("Only company admins and managers can add projects."));
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    m_view.openingProjectForm = true;
    rebuild();
    // Taken as a local copy before the wait, so the callback does not depend on the page staying
    // alive while the form opens.
    const MasterProgrammePagePorts ports = portOf(this, masterProgrammePagePort);
    std::optional<QString> failure;
    try {
        // Without a callback nothing opens and no error is shown; the flag goes straight back.
        if (ports.openProjectForm) {
            auto open = ports.openProjectForm(this, m_workspaceId);
            co_await std::move(open);
        }
    } catch (...) {
        // Kept as text instead of being reported here, so that success and failure share the lines
        // below that put the button back. Returning from the catch block would leave it at
        // "Opening...".
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_view.openingProjectForm = false;
    rebuild();
    if (failure) {
        showTransientMessage(this, QStringLiteral("The project form could not open. ") + *failure);
    }
}

QStringList MasterProgrammePage::shownProjectIds() const {
    QStringList ids;
    // A hidden table may still hold lines from an earlier view, since rebuild() stops before
    // touching them while there are no rows to show. They do not count as shown.
    if (m_table->isHidden()) {
        return ids;
    }
    for (const MasterProgrammeLine &line : m_table->lines()->lines()) {
        ids << line.row.project.id;
    }
    return ids;
}

// Joins the project cell with the chart cell to span the whole line. A project cell from x 0 to
// 200 and a chart cell from x 900 to 1500 give a rectangle from 0 to 1500. A project that is not
// in the table has an empty first cell and gives an empty rectangle.
QRect MasterProgrammePage::lineRect(const QString &projectId) const {
    if (m_table->isHidden()) {
        return {};
    }
    const QRect first = m_table->targetRect(projectId, MasterProgrammeColumn::project);
    const QRect last = m_table->targetRect(projectId, MasterProgrammeColumn::gantt);
    return first.isEmpty() ? QRect() : first.united(last);
}

// Sends a press in the table to the matching action. The edits start detached, so this returns
// while their dialogs are still open. A target without a case of its own opens the project's
// programme, and so would a target added later without a case.
void MasterProgrammePage::onTargetPressed(const QString &projectId, MasterProgrammeTarget target,
                                          const QRect &globalRect) {
    switch (target) {
    case MasterProgrammeTarget::actions: openProjectActions(projectId, globalRect); return;
    case MasterProgrammeTarget::statusPill: async::detach(changeProjectStatus(projectId), this, lcProgramme); return;
    case MasterProgrammeTarget::startDate: async::detach(editStartDate(projectId), this, lcProgramme); return;
    case MasterProgrammeTarget::siteResources: async::detach(openSiteResources(projectId), this, lcProgramme); return;
    case MasterProgrammeTarget::finishDate: async::detach(editCompletionDate(projectId), this, lcProgramme); return;
    case MasterProgrammeTarget::accountManager:
        async::detach(editAllocatedManager(projectId), this, lcProgramme);
        return;
    case MasterProgrammeTarget::projectManager:
        async::detach(editStaff(projectId, ProjectStaffRole::projectManager), this, lcProgramme);
        return;
    case MasterProgrammeTarget::quantitySurveyor:
        async::detach(editStaff(projectId, ProjectStaffRole::quantitySurveyor), this, lcProgramme);
        return;
    case MasterProgrammeTarget::siteManager:
        async::detach(editStaff(projectId, ProjectStaffRole::siteManager), this, lcProgramme);
        return;
    // The purchase-order pill takes its press; only an editor may change it.
    case MasterProgrammeTarget::purchaseOrder:
        if (isEditor()) {
            async::detach(editPoStatus(projectId), this, lcProgramme);
        }
        return;
    default: openProgramme(projectId); return;
    }
}

// Shows the menu for one project. The right to edit is checked when the menu is built, and the two
// editing entries are left out for other members.
void MasterProgrammePage::openProjectActions(const QString &projectId, const QRect &globalRect) {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("masterProgrammeProjectActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The page is the context of the action, so the entry is disconnected if the page is
    // destroyed. The id is captured by copy because the menu outlives this call.
    menu->addAction(QStringLiteral("Open programme"), this, [this, projectId] { openProgramme(projectId); });
    if (isEditor()) {
        menu->addAction(QStringLiteral("Change status"), this,
                        [this, projectId] { async::detach(changeProjectStatus(projectId), this, lcProgramme); });
        menu->addAction(QStringLiteral("Delete project"), this,
                        [this, projectId] { async::detach(deleteProject(projectId), this, lcProgramme); });
    }
    // popup() returns at once, unlike exec(), and the menu deletes itself when it closes.
    menu->popup(globalRect.bottomLeft());
}

// isHidden() tells whether the label itself was hidden, so the answer is right even before the
// window is on screen, when isVisible() would be false.
QString MasterProgrammePage::bodyMessage() const { return m_message->isHidden() ? QString() : m_message->text(); }

// Returns a copy, so a coroutine can keep the row over a wait even if new data replaces the
// table's lines meanwhile. A project filtered out of the view is not found, and the edits then end
// without doing anything.
std::optional<MasterProgrammeProjectRow> MasterProgrammePage::shownRow(const QString &projectId) const {
    for (const MasterProgrammeLine &line : m_table->lines()->lines()) {
        if (line.row.project.id == projectId) {
            return line.row;
        }
    }
    return std::nullopt;
}

// The id is taken by value, as in the other coroutines here: a reference could dangle once the
// caller has returned at the first wait.
QCoro::Task<> MasterProgrammePage::changeProjectStatus(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    const Project project = row->project;
    auto choose = chooseMasterProgrammeStatus(this, project.status);
    const std::optional<ProjectStatus> chosen = co_await std::move(choose);
    // Choosing the status the project already has ends here without a write or a message.
    if (!self || !chosen || *chosen == project.status || !m_container) {
        co_return;
    }
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto update = repository->updateStatus(project.id, *chosen);
        co_await std::move(update);
    } catch (...) {
        // The page may also have gone during the write, so the failure is told only while there is
        // a page to show it on.
        if (self) {
            showTransientMessage(this, QStringLiteral("Project status could not be updated. ") +
                                           state::errorMessageOf(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    showTransientMessage(this, project.projectName + QStringLiteral(" moved to ") + projectstatus::label(*chosen) +
                                   QStringLiteral("."));
}

// Moves a whole project by the days between its old start and the chosen one, keeping its length.
// With a start of 3 March, a finish of 30 June and 10 March chosen, days is 7 and the finish
// becomes 7 July. The programme document is shifted in memory first, then the schedule is moved,
// then the document is saved and the local cover shifted.
QCoro::Task<> MasterProgrammePage::editStartDate(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the revised project start date");
    auto pick = showPellorinDatePicker(this, row->start, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    if (!self || !chosen || !m_container) {
        co_return;
    }
    const Project project = row->project;
    // Negative when the chosen date is earlier than the start, which moves everything back. Zero
    // means the same date was picked, and nothing is asked or written.
    const qint64 days = row->start.daysTo(*chosen);
    if (days == 0) {
        co_return;
    }
    const QDate newStart = *chosen;
    const QDate newCompletion = row->finish.addDays(days);
    auto ask = confirmMasterProgrammeEdit(this, QStringLiteral("Move the full project programme?"),
                                          programmeMoveConfirmation(project.projectName, days, newStart, newCompletion),
                                          QStringLiteral("Move programme"));
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed || !m_container) {
        co_return;
    }
    // The two are treated differently when null: without state storage the document is skipped and
    // the move goes on, while without a projects repository the move fails below.
    const auto states = m_container->read(programmeStateStorageProvider);
    const auto projects = m_container->read(projectsRepositoryProvider);
    // Worked out from the new start and passed on with the dates, so the status needs no write of
    // its own.
    const ProjectStatus status = projectstatus::alignedToStartDate(project.status, newStart, std::nullopt);
    try {
        // The moved document is worked out before anything is written: a document that cannot be
        // read stops the move with nothing moved.
        std::optional<QString> shifted;
        if (states) {
            auto load = states->loadProgrammeStateJson(project.id);
            const std::optional<QString> document = co_await std::move(load);
            // If the page closes during the read, the move stops here with nothing written.
            if (!self) {
                co_return;
            }
            // A missing or blank document has nothing to shift. shifted then stays empty, which
            // also skips the save further down.
            if (document && !document->trimmed().isEmpty()) {
                shifted = shiftProgrammeStateJson(*document, int(days));
            }
        }
        // Thrown inside the try block so that a missing connection is reported in the same way as
        // a failed write.
        if (!projects) {
            throw AppError(QStringLiteral("No connection to the server."));
        }
        // Task rows, project dates and status, and cover move together or not at all.
        auto move = projects->shiftSchedule(project, int(days), newStart, newCompletion, status);
        co_await std::move(move);
        if (!self) {
            co_return;
        }
        // The sync keeps the document as a pending edit and sends it again until it lands.
        if (shifted && states) {
            auto save = states->saveProgrammeStateJson(project.id, *shifted);
            co_await std::move(save);
            if (!self) {
                co_return;
            }
        }
        // Shifting the local cover needs a workspace id, so a project without one skips this step.
        // The same number of days is used as for the schedule and the document.
        if (project.workspaceId && !project.workspaceId->isEmpty()) {
            auto keep =
                SiteManagerCoverStorage::shiftLocalSiteManagerCover(project.id, *project.workspaceId, int(days));
            co_await std::move(keep);
        }
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("Programme dates could not be moved. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self || !m_container) {
        co_return;
    }
    showTransientMessage(this, project.projectName + QStringLiteral(" moved ") + programmeMoveAmount(days) +
                                   QStringLiteral("."));
}

QCoro::Task<> MasterProgrammePage::editCompletionDate(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    // With a detailed programme the finish follows from its activities, so a date typed here is
    // refused with an explanation and no picker opens.
    if (row->hasProgramme) {
        showTransientMessage(
            this,
            QStringLiteral(
                "Completion is controlled by the latest activity end date in the detailed project programme."),
            std::chrono::seconds(4));
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the expected completion date");
    // The project's start is the earliest date offered, so the completion cannot be set before it.
    auto pick = showPellorinDatePicker(this, row->finish, row->start, QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    if (!self || !chosen || !m_container) {
        co_return;
    }
    // Both handover dates get the same day, and the other fields of the update stay at their
    // defaults.
    ProjectUpdate update;
    update.proposedHandoverDate = *chosen;
    update.forecastHandoverDate = *chosen;
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto write = repository->updateProject(row->project, update);
        co_await std::move(write);
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("Completion date could not be updated. ") +
                                           state::errorMessageOf(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    showTransientMessage(this, row->project.projectName + QStringLiteral(" expected completion set to ") +
                                   QLocale::c().toString(*chosen, QStringLiteral("dd MMM yyyy")) + QStringLiteral("."));
}

// Asks first, with the confirming button in its destructive style, and deletes only on a clear
// yes.
QCoro::Task<> MasterProgrammePage::deleteProject(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    // The name is needed for the closing message, when the project may already have left the list,
    // so it comes from this copy.
    const Project project = row->project;
    auto ask = confirmMasterProgrammeEdit(this, QStringLiteral("Delete project permanently?"),
                                          QStringLiteral("This permanently deletes ") + project.projectName +
                                              QStringLiteral(" and its linked project records. This cannot be undone."),
                                          QStringLiteral("Delete permanently"), true);
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed || !m_container) {
        co_return;
    }
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto removal = repository->deleteProject(project.id);
        co_await std::move(removal);
    } catch (...) {
        if (self) {
            // The repository already says what failed; the page says it once, in its own words.
            QString reason = state::errorMessageOf(std::current_exception());
            const QString repositoryPrefix = QStringLiteral("The project was not deleted. ");
            // "The project was not deleted. No connection." is shown as "The project could not be
            // deleted. No connection." The match is exact and only at the beginning; a reason
            // worded otherwise is shown whole.
            if (reason.startsWith(repositoryPrefix)) {
                reason = reason.mid(repositoryPrefix.size());
            }
            showTransientMessage(this, QStringLiteral("The project could not be deleted. ") + reason);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    showTransientMessage(this, project.projectName + QStringLiteral(" was deleted."));
}

QCoro::Task<> MasterProgrammePage::addResourceColumn() {
    QPointer<MasterProgrammePage> self(this);
    auto ask = askResourceColumnName(this);
    const std::optional<QString> name = co_await std::move(ask);
    if (!self || !name || !m_container) {
        co_return;
    }
    try {
        // Checked after the name is typed and inside the try block, so a missing workspace shows
        // the same kind of message as a failed write.
        if (!m_workspaceId) {
            throw AppError(QStringLiteral("No company workspace selected."));
        }
        // Copied before the next wait, because the workspace listener can reset or change the
        // field meanwhile. The column goes to the company that was active when the name was
        // confirmed.
        const QString workspaceId = *m_workspaceId;
        // The position follows the columns there are now, read afresh rather than from the screen.
        auto current = m_container->future(masterProgrammeResourceDataProvider);
        const MasterProgrammeResourceData data = co_await std::move(current);
        if (!self || !m_container) {
            co_return;
        }
        const auto repository = m_container->read(masterProgrammeResourceRepositoryProvider);
        if (!repository) {
            throw AppError(QStringLiteral("No connection to the server."));
        }
        // The number of columns is used as the new position: with three columns there, the new one
        // gets 3 and follows positions 0, 1 and 2.
        auto add = repository->addColumn(*name, int(data.columns.size()), workspaceId);
        co_await std::move(add);
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("The resource column could not be added. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self || !m_container) {
        co_return;
    }
    showTransientMessage(this, *name + QStringLiteral(" was added to this company programme."));
}

// The column is taken by value because the menu whose callback passed it may be deleted by
// rebuildColumnMenu() while the question is open.
QCoro::Task<> MasterProgrammePage::removeResourceColumn(MasterProgrammeResourceColumn column) {
    QPointer<MasterProgrammePage> self(this);
    auto ask = confirmMasterProgrammeEdit(
        this, QStringLiteral("Remove ") + column.name + QStringLiteral("?"),
        QStringLiteral("This removes the ") + column.name +
            QStringLiteral(" column and its manual entries from this company’s Master Programme. Standard columns "
                           "are unaffected."),
        QStringLiteral("Remove column"));
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed || !m_container) {
        co_return;
    }
    try {
        const auto repository = m_container->read(masterProgrammeResourceRepositoryProvider);
        // Reported through the catch block below, which shows the reason and leaves the column in
        // place.
        if (!repository) {
            throw AppError(QStringLiteral("No connection to the server."));
        }
        auto remove = repository->removeColumn(column.id);
        co_await std::move(remove);
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("The resource column could not be removed. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self || !m_container) {
        co_return;
    }
    showTransientMessage(this, column.name + QStringLiteral(" was removed."));
}

// Saves one cell. Unlike the other edits it also passes a failure on to its caller after showing
// the message, so that the cell learns its value was not stored. A successful save shows no
// message.
QCoro::Task<> MasterProgrammePage::saveResourceValue(MasterProgrammeResourceColumn column,
                                                     MasterProgrammeProjectRow row, QString value) {
    QPointer<MasterProgrammePage> self(this);
    std::exception_ptr failure;
    try {
        if (!m_workspaceId) {
            throw AppError(QStringLiteral("No company workspace selected."));
        }
        // A missing scope and a missing repository both end as null and are reported as no
        // connection.
        const auto repository = m_container ? m_container->read(masterProgrammeResourceRepositoryProvider) : nullptr;
        if (!repository) {
            throw AppError(QStringLiteral("No connection to the server."));
        }
        auto save = repository->setValue(column.id, row.project.id, value, *m_workspaceId);
        co_await std::move(save);
    } catch (...) {
        // Held until the page has been checked, as both showing the message and passing the
        // failure on depend on that check.
        failure = std::current_exception();
    }
    if (!self) {
        // The page is gone: nobody is told, and the cell is not either.
        co_return;
    }
    if (failure) {
        showTransientMessage(this, column.name + QStringLiteral(" could not be saved. ") + failureMessage(failure));
        // Thrown on after the message is shown, and carried to the cell by saveThroughPage().
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> MasterProgrammePage::openSiteResources(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    // Without resource columns there is nothing to list, so no dialog opens.
    if (!row || m_resources.columns.isEmpty()) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    // Not a coroutine lambda: its captures would die with the cell that holds it mid-save.
    const ResourceValueSave save = [self](MasterProgrammeResourceColumn column, MasterProgrammeProjectRow line,
                                          QString value) {
        return saveThroughPage(self, std::move(column), std::move(line), std::move(value));
    };
    // Members who cannot edit get the dialog too, and it is told so. The row lives in this
    // coroutine's frame, which lasts until the dialog is done.
    auto dialog = showSiteResourcesDialog(this, *row, m_resources, isEditor(), save);
    co_await std::move(dialog);
}

void MasterProgrammePage::openProgramme(const QString &projectId) {
    go(QStringLiteral("/projects/") + projectId + QStringLiteral("/programme"));
}

void MasterProgrammePage::go(const QString &location) {
    // Without a current navigation the press does nothing.
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// Changes the flag and the button together, so that the button is disabled for exactly as long as
// a second build would be refused.
void MasterProgrammePage::setBuildingPdf(bool building) {
    m_view.buildingPdf = building;
    m_masterPdf->setEnabled(!building);
    m_masterPdf->setText(building ? QStringLiteral("Building...") : QStringLiteral("Master PDF"));
}

// Builds the PDF from data requested from the providers and not from the table's lines, then
// filters the rows with the same function as the screen. A failure to read the rows ends the build
// with a message, while leave and custom columns may fail and are then left out.
QCoro::Task<> MasterProgrammePage::previewMasterProgrammePdf() {
    if (m_view.buildingPdf || !m_container) {
        co_return;
    }
    const QPointer<MasterProgrammePage> self(this);
    // A guard of its own for the scope, so the reads between the waits do not go through a page
    // that may be gone.
    const QPointer<state::ProviderContainer> container = m_container;
    // The filter and the window are copied at the press. Typing in the search box while the PDF is
    // being built does not change what goes into it.
    const MasterProgrammeView view = m_view.rows;
    const QDate windowStart = m_view.windowStart;
    // Looked up before the first wait, while the page certainly exists.
    const SaveLocationChooser choose = portOf(this, pdfSaveLocationPort);
    setBuildingPdf(true);
    std::optional<QString> failure;
    try {
        auto readRows = container->future(companyMasterProgrammeProvider);
        const QList<MasterProgrammeProjectRow> rows = co_await std::move(readRows);
        if (!self) {
            co_return;
        }
        // Leave and the custom columns count as none when they fail, as on the table.
        QList<ResourceLeavePeriod> leave;
        MasterProgrammeResourceData resources;
        // Each of the two reads has its own try block, so failing to read leave does not also cost
        // the custom columns.
        try {
            auto readLeave = masterProgrammeScope(container).future(companyResourceLeaveProvider);
            leave = co_await std::move(readLeave);
        } catch (const std::exception &error) {
            qCWarning(lcProgramme) << "The master programme PDF counts no leave: reading it failed:" << error.what();
        }
        try {
            auto readResources = masterProgrammeScope(container).future(masterProgrammeResourceDataProvider);
            resources = co_await std::move(readResources);
        } catch (const std::exception &error) {
            qCWarning(lcProgramme) << "The master programme PDF has no custom columns: reading them failed:"
                                   << error.what();
        }
        // One check serves both reads above: between them only the scope guard and local values
        // are used, not the page.
        if (!self) {
            co_return;
        }
        // Waited for before the company name and logo are read below; otherwise the PDF could be
        // made with defaults that are not loaded yet.
        auto loadDefaults = state::notifierOf(masterProgrammeScope(container), programmeTitleDefaultsProvider).load();
        co_await std::move(loadDefaults);
        if (!self) {
            co_return;
        }
        const ProgrammeTitleDefaults defaults = masterProgrammeScope(container).read(programmeTitleDefaultsProvider);
        auto save = MasterProgrammePdfService().previewMasterProgramme(
            choose, defaults.companyLogoBytes(), defaults.companyName, masterProgrammePdfColumns(resources),
            masterProgrammePdfRows(masterProgrammeVisibleRows(rows, view), leave, resources), windowStart);
        co_await std::move(save);
    } catch (...) {
        // Kept until the page has been checked, so that success and failure both reach the line
        // that frees the button.
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("Master Programme PDF could not open. ") + *failure);
    }
    // Reached after success and after failure. The earlier returns skip it only when the page, and
    // its button with it, is gone.
    setBuildingPdf(false);
}

} // namespace pellorin::master_programme
