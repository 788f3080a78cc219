/*
 * Runs the log page for the portfolio or for one project. Access is followed first, and once it is
 * granted the groups are loaded and prepared; rebuild then lays the prepared groups out through
 * the filters into m_view, which feeds the drop-downs, the counts and the keyed column of cards.
 * Cards ask the page for their rows, and rowOptions decides from a row's kind and permissions what
 * it offers. Edits run as coroutines that check whether the page still exists after each wait.
 * They leave the cards alone, which change when the providers deliver the stored result.
 */
#include "features/action_log/presentation/global_design_action_log_page.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/file_download.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"
#include "features/action_log/data/action_log_logging.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/data/portfolio_review_pdf.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "features/action_log/presentation/action_log_project_card.h"
#include "features/action_log/presentation/action_row_dialogs.h"
#include "features/action_log/presentation/project_action_dialog.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/design_register_row.h"
#include "features/design/presentation/design_workspace_page.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/health_check.h"
#include "shared/kit/buttons.h"
#include "shared/kit/keyed_widgets_column.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "state/provider_scope.h"
#include "state/shown_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QUrl>
#include <QUuid>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::action_log {

namespace {

const QString pageTitle = QStringLiteral("Portfolio Review & Actions");
const QString projectPageTitle = QStringLiteral("Project Review & Actions");
const QString accessText = QStringLiteral("Portfolio Review & Actions is available to company admins and managers.");

bool sameLogRecords(const QList<ProjectActionItem> &a, const QList<ProjectActionItem> &b) {
    // Order counts and lists of different length are unequal. The summaryOnly flag is compared on
    // its own beside the row form.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const ProjectActionItem &left, const ProjectActionItem &right) {
            return left.summaryOnly == right.summaryOnly && left.toRowWithIdentity() == right.toRowWithIdentity();
        });
}

// Two loads of the log that it would show alike: group for group the same project, rows, actions,
// closings, phase and summary.
bool showsSameActionGroups(const QList<DesignActionGroup> &a, const QList<DesignActionGroup> &b) {
    // This decides whether a reload reaches the screen at all: followGroups drops a load that
    // compares equal. A new field of the group that the page or its cards show has to be compared
    // here as well, or a change in it alone would go unseen.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const DesignActionGroup &left, const DesignActionGroup &right) {
                          return left.summary == right.summary && left.preconstruction == right.preconstruction &&
                                 left.explicitPhase == right.explicitPhase && left.leadAction == right.leadAction &&
                                 left.closings == right.closings && left.records == right.records &&
                                 left.project.toCacheJson() == right.project.toCacheJson() &&
                                 sameLogRecords(left.actions, right.actions);
                      });
}

// Whether the drop-down already lists the clearing entry and exactly these choices.
bool holdsChoices(const QComboBox *box, const QString &clearing, const QList<std::pair<QString, QVariant>> &choices) {
    // The clearing entry comes on top of the choices, so three choices mean a count of 4. It is
    // known by its text and by carrying no value.
    if (box->count() != choices.size() + 1 || box->itemText(0) != clearing || box->itemData(0).isValid()) {
        return false;
    }
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // Label and value are both compared, because a renamed project keeps its id but needs its
        // new name shown.
        if (box->itemText(int(i) + 1) != choices.at(i).first || box->itemData(int(i) + 1) != choices.at(i).second) {
            return false;
        }
    }
    return true;
}

// Fills a drop-down with its clearing entry and choices, showing `current` (the clearing entry when
// it is not among them) without announcing the change. A drop-down that already lists them is left
// as it is but for its choice, so a refresh (each keystroke of the search) does not close an open
// list or lose the user's place in it.
void fillChoices(QComboBox *box, const QString &clearing, const QList<std::pair<QString, QVariant>> &choices,
                 const QVariant &current) {
    // The change handlers write the filters and call rebuild, which fills the drop-downs again;
    // without the blocker a refresh would start itself over.
    const QSignalBlocker quiet(box);
    if (!holdsChoices(box, clearing, choices)) {
        box->clear();
        box->addItem(clearing, QVariant());
        for (const auto &[label, value] : choices) {
            box->addItem(label, value);
        }
    }
    // An invalid value stands for "no filter" and picks entry 0. findData answers -1 for a value
    // that is no longer listed, which also shows entry 0, while the filter itself is not changed
    // here.
    const int index = current.isValid() ? box->findData(current) : 0;
    box->setCurrentIndex(index < 0 ? 0 : index);
}

QString closingNote(const std::optional<ActionClosure> &closing) {
    if (!closing) {
        return QStringLiteral("Closed · date not recorded");
    }
    return QStringLiteral("Closed ") + formatDateMediumPadded(closing->closedAt.date()) + QStringLiteral(" · ") +
           closing->closedBy;
}

QString closingTooltip(const std::optional<ActionClosure> &closing) {
    if (!closing) {
        return QStringLiteral("Completion date and person: not recorded.");
    }
    // A closing at exactly midnight is taken as having a date only and is shown without a time;
    // one at 09:30 shows both.
    const bool timed = closing->closedAt.time() != QTime(0, 0);
    QString text = QStringLiteral("Closed ") +
                   formatDateTimePattern(closing->closedAt, timed ? u"dd MMM yyyy, HH:mm" : u"dd MMM yyyy") +
                   QStringLiteral(" · By ") + closing->closedBy + QLatin1Char('\n') + closing->previousStatus +
                   QStringLiteral(" \u2192 ") + closing->status;
    if (!closing->comment.isEmpty()) {
        text += QStringLiteral("\nClosing update: ") + closing->comment;
    }
    return text;
}

// Where a project record row's source lives in its project.
QString sourceRecordRoute(const ProjectActionItem &record) {
    // The notice and programme tests come first because those rows live on screens of their own;
    // all other records open the actions page at their section.
    const QString project = QStringLiteral("/projects/") + record.projectId;
    if (isFormalNoticeAction(record)) {
        return project + QStringLiteral("/delay-log");
    }
    if (isProgrammeMeetingAction(record)) {
        return project + QStringLiteral("/programme");
    }
    // The section name is encoded because it may hold characters with a meaning in a query:
    // "Health & safety" becomes "Health%20%26%20safety" instead of ending the value at the
    // ampersand.
    return project + QStringLiteral("/actions?section=") +
           QString::fromLatin1(QUrl::toPercentEncoding(meetingActionOriginalSection(record)));
}

const QString saveFailedText = QStringLiteral(
    "Could not save. Check required review details in the project, or refresh if someone else has edited this action.");
const QString deleteFailedText = QStringLiteral("Could not delete. Refresh to check for changes and try again.");

} // namespace

GlobalDesignActionLogPage::GlobalDesignActionLogPage(std::optional<QString> projectId, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)) {
    setObjectName(QStringLiteral("globalDesignActionLogPage"));
    // On a one-project page the project filter starts out set, and it returns to this value when
    // the older completed actions are switched on or off.
    m_filters.project = m_projectId;
    // The app's frame: its top bar (back, the title, the refresh of the actions) and, for one
    // project, that project's sidebar; the log below scrolls on its own.
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(insets::flush);
    auto *reload = textButton(QString(), QStringLiteral("refresh"));
    reload->setToolTip(QStringLiteral("Refresh actions"));
    connect(reload, &QPushButton::clicked, this, [this] { refresh(); });
    DesktopPortalShell::Options frame;
    frame.title = m_projectId ? projectPageTitle : pageTitle;
    frame.currentRoute = m_projectId ? QStringLiteral("/project-action-log?project=") + *m_projectId
                                     : QStringLiteral("/project-action-log");
    frame.projectId = m_projectId;
    frame.showProjectSidebar = m_projectId.has_value();
    frame.backTooltip = QStringLiteral("Back");
    frame.onBack = [this] { goBack(); };
    frame.actions << reload;
    frame.scrollable = false;
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(insets::flush);
    pageLayout->addWidget(new DesktopPortalShell(frame, page));

    // The gate carries the loading and no-access texts. It shares the page with the scrolling
    // body, and rebuild decides which of the two is visible.
    m_gate = roleLabel(QStringLiteral("Loading…"), QStringLiteral("muted"));
    m_gate->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_gate, 1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = scroll;
    auto *inner = new QWidget;
    auto *body = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // Visible only while there is no load to show and the last attempt failed; later failures keep
    // the earlier cards on screen.
    m_retry = textButton(QStringLiteral("Could not load the action log. Retry"));
    connect(m_retry, &QPushButton::clicked, this, [this] { refresh(); });
    body->addWidget(m_retry);

    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(insets::flush);
    body->addWidget(m_content);
    body->addStretch(1);
    content->addWidget(headingLabel(QStringLiteral("Portfolio overview")));
    m_reviewed = roleLabel(QString(), QStringLiteral("muted"));
    content->addWidget(m_reviewed);
    content->addWidget(wrappedLabel(
        QStringLiteral("Overdue, upcoming and recently closed actions. Open a project to review its detail.")));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search projects, actions, owners or updates"));
    // Each keystroke lays the view out again from the groups already prepared, without loading
    // anything.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters.search = text;
        rebuild();
    });
    content->addWidget(m_search);
    m_add = outlinedButton(QStringLiteral("Add action"), QStringLiteral("add"));
    connect(m_add, &QPushButton::clicked, this, [this] { async::detach(addAction(), this, lcActionLog); });
    content->addWidget(m_add, 0, Qt::AlignLeft);

    m_filtersToggle = outlinedButton(QStringLiteral("Filters & export"), QStringLiteral("tune"));
    m_filtersToggle->setToolTip(QStringLiteral("Dates, discipline, project and owner"));
    content->addWidget(m_filtersToggle);
    m_filtersPanel = new QWidget;
    m_filtersPanel->hide();
    connect(m_filtersToggle, &QPushButton::clicked, this,
            [this] { m_filtersPanel->setVisible(!m_filtersPanel->isVisible()); });
    auto *panel = new QVBoxLayout(m_filtersPanel);
    panel->addWidget(roleLabel(QStringLiteral("Dates, discipline, project and owner"), QStringLiteral("muted")));
    auto *drops = new QHBoxLayout;
    m_due = new QComboBox;
    m_discipline = new QComboBox;
    m_project = new QComboBox;
    m_owner = new QComboBox;
    m_stage = new QComboBox;
    drops->addWidget(captionedControl(QStringLiteral("Due dates"), m_due));
    drops->addWidget(captionedControl(QStringLiteral("Discipline"), m_discipline));
    if (!m_projectId) {
        drops->addWidget(captionedControl(QStringLiteral("Project"), m_project));
    } else {
        // The drop-down is made for a one-project page too, since rebuildFilters fills it in
        // either case; it is just not placed in the panel.
        m_project->hide();
    }
    drops->addWidget(captionedControl(QStringLiteral("Owner"), m_owner));
    drops->addWidget(captionedControl(QStringLiteral("Stage"), m_stage));
    panel->addLayout(drops);
    // The clearing entry's data is invalid, and the handlers below turn that into an empty filter.
    const auto chosen = [](QComboBox *box) { return box->currentData(); };
    connect(m_due, &QComboBox::currentIndexChanged, this, [this, chosen] {
        const QVariant value = chosen(m_due);
        m_filters.dueWindow = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
        rebuild();
    });
    connect(m_discipline, &QComboBox::currentIndexChanged, this, [this, chosen] {
        const QVariant value = chosen(m_discipline);
        m_filters.discipline = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        rebuild();
    });
    connect(m_project, &QComboBox::currentIndexChanged, this, [this, chosen] {
        const QVariant value = chosen(m_project);
        m_filters.project = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        rebuild();
    });
    connect(m_owner, &QComboBox::currentIndexChanged, this, [this, chosen] {
        const QVariant value = chosen(m_owner);
        // The owner filter has three cases: nullopt is every owner, an empty string is the
        // unassigned rows, and any other text is that owner. Testing the variant rather than the
        // text keeps the first two apart.
        m_filters.owner = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        rebuild();
    });
    connect(m_stage, &QComboBox::currentIndexChanged, this, [this, chosen] {
        const QVariant value = chosen(m_stage);
        m_filters.stage = value.isValid() ? designstage::fromName(value.toString()) : std::nullopt;
        rebuild();
    });
    m_undated = new QCheckBox(QStringLiteral("Include undated"));
    m_unassigned = new QCheckBox(QStringLiteral("Include unassigned"));
    m_older = new QCheckBox(QStringLiteral("Include older completed"));
    for (QCheckBox *box : {m_undated, m_unassigned, m_older}) {
        panel->addWidget(box);
    }
    connect(m_undated, &QCheckBox::toggled, this, [this](bool on) {
        m_filters.includeUndated = on;
        rebuild();
    });
    connect(m_unassigned, &QCheckBox::toggled, this, [this](bool on) {
        m_filters.includeUnassigned = on;
        // A filter on unassigned rows contradicts hiding them, so switching them off also drops
        // that owner filter. A nullopt owner does not equal an empty string and is left alone.
        if (!on && m_filters.owner == QString()) {
            m_filters.owner.reset();
        }
        rebuild();
    });
    connect(m_older, &QCheckBox::toggled, this, [this](bool on) {
        // This switch is part of what the provider loads, so it needs a new subscription where the
        // other filters need only a new layout. The project and owner filters go back to their
        // starting values because the new load may not contain what was picked.
        m_filters.includeOlderCompleted = on;
        m_filters.project = m_projectId;
        m_filters.owner.reset();
        followGroups();
    });
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    panel->addWidget(rule);
    panel->addWidget(roleLabel(QStringLiteral("PDF export"), QStringLiteral("caption")));
    m_byPerson = new QCheckBox(QStringLiteral("Include actions by person in PDF"));
    // Set before the connection; the box follows the member's starting value, and afterwards the
    // member follows the box.
    m_byPerson->setChecked(m_actionsByPerson);
    connect(m_byPerson, &QCheckBox::toggled, this, [this](bool on) { m_actionsByPerson = on; });
    panel->addWidget(m_byPerson);
    m_export = outlinedButton(QStringLiteral("Export this view"), QStringLiteral("picture_as_pdf"));
    connect(m_export, &QPushButton::clicked, this, [this] { async::detach(exportView(), this, lcActionLog); });
    panel->addWidget(m_export);
    content->addWidget(m_filtersPanel);

    m_counts = roleLabel(QString(), QStringLiteral("muted"));
    content->addWidget(m_counts);
    m_empty = roleLabel(log_view::noMatches, QStringLiteral("muted"));
    content->addWidget(m_empty);
    m_cardModel = new KeyedWidgetsModel(this);
    KeyedWidgetsColumn::Widgets cards;
    cards.make = [this](const KeyedWidgetEntry &entry) { return makeColumnEntry(entry); };
    m_cardColumn = new KeyedWidgetsColumn(m_cardModel, std::move(cards), space::items);
    m_cardColumn->setObjectName(QStringLiteral("actionProjectCards"));
    content->addWidget(m_cardColumn);

    // The first rebuild puts the gate text up. Listening starts last because its callbacks call
    // rebuild, which touches nearly every widget made above.
    rebuild();
    follow();
}

// Attaches the page to its provider scope. Access gates everything: the groups are subscribed to
// when it turns to granted. A one-project page also watches whether its project may be read.
void GlobalDesignActionLogPage::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            projectActionLogAccessProvider, this,
            [this](const state::AsyncValue<bool> &access) {
                // Both comparisons need the old value, so they are made before m_access is
                // overwritten.
                const bool wasAllowed = m_access.isData() && m_access.value();
                const bool same = state::showsSame(m_access, access);
                m_access = access;
                // Runs on the change to granted, not on each repeated grant, so a renewed check
                // does not throw away the running subscription.
                if (!wasAllowed && access.isData() && access.value()) {
                    followGroups();
                }
                // An access check read again with the same answer leaves the log as it is.
                if (!same || !wasAllowed) {
                    rebuild();
                }
            },
            true);
        if (m_projectId) {
            container.listen(
                actionLogProjectProvider(*m_projectId), this,
                [this](const state::AsyncValue<Project> &project) {
                    // Only the error state matters here, and the page is laid out again only when
                    // that state flips. Other changes of the project arrive with the groups.
                    if (m_projectRefused != project.hasError()) {
                        m_projectRefused = project.hasError();
                        rebuild();
                    }
                },
                true);
        }
    });
}

void GlobalDesignActionLogPage::followGroups() {
    // Without a scope there is nothing to listen to; the page keeps what it shows.
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    // The old subscription is closed first so that a late answer for the other choice of older
    // actions cannot overwrite the new one. m_loaded is kept, so the earlier cards stay visible
    // until new data comes.
    m_groupsSubscription.close();
    m_groups = state::AsyncValue<QList<DesignActionGroup>>::loading();
    const auto take = [this](const state::AsyncValue<QList<DesignActionGroup>> &groups) {
        // The refresh pulse reads the log again every minute: when it brings back what is shown,
        // the cards, their rows, the scroll position and the focus stay as they are.
        const bool same = m_loaded && state::showsSame(m_groups, groups, showsSameActionGroups);
        m_groups = groups;
        if (same) {
            return;
        }
        // An error or loading state leaves m_loaded and m_prepared as they were; they change
        // together so that the layout and the project choices come from the same load.
        if (groups.isData()) {
            m_loaded = groups.value();
            // The preparation is done once per load, and each filter change or keystroke lays out
            // from its result.
            m_prepared = prepareActionLog(*m_loaded);
        }
        rebuild();
    };
    if (m_projectId) {
        // The choice of older actions is part of the provider's key, which is why switching it has
        // to come back through this method.
        m_groupsSubscription = container->listen(
            projectDesignActionsProvider(qMakePair(*m_projectId, m_filters.includeOlderCompleted)), this, take, true);
    } else {
        m_groupsSubscription =
            container->listen(globalDesignActionsProvider(m_filters.includeOlderCompleted), this, take, true);
    }
}

// Chooses between four faces of the page: the gate alone without access, the body with a loading
// text before the first load, the body with the retry button if that load failed, and otherwise
// the full content. Past the m_loaded test the rest may dereference it, as rebuildFilters does.
void GlobalDesignActionLogPage::rebuild() {
    const bool allowed = m_access.isData() && m_access.value();
    // A project that the log may not review reads like missing access.
    if (!allowed || m_projectRefused) {
        m_body->hide();
        m_gate->show();
        // A refused project shows the access text even while the access check itself is still
        // loading.
        m_gate->setText(m_access.isLoading() && !m_projectRefused ? QStringLiteral("Loading…") : accessText);
        return;
    }
    m_gate->hide();
    m_body->show();
    if (!m_loaded) {
        m_retry->setVisible(m_groups.hasError());
        m_content->hide();
        if (!m_groups.hasError()) {
            m_gate->show();
            m_gate->setText(QStringLiteral("Loading…"));
        }
        return;
    }
    m_retry->hide();
    m_content->show();
    // The current time goes into every layout, so due windows and overdue rows move on with the
    // clock at each rebuild.
    m_view = layoutActionLog(m_prepared, m_filters, QDateTime::currentDateTime());
    // The first project shown is opened once in the page's life. Without the flag a user who
    // closes that card would see it open again at the next rebuild.
    if (!m_firstCardOpened && !m_view.groups.isEmpty()) {
        m_expanded.insert(m_view.groups.first().project.id);
        m_firstCardOpened = true;
    }
    // The first number counts the groups left by the filters and the second the projects reviewed:
    // 2 and 5 read "2 projects with actions · 5 projects reviewed".
    m_reviewed->setText(countText(m_view.groups.size(), QStringLiteral("project"), QStringLiteral("projects")) +
                        QStringLiteral(" with actions · ") +
                        countText(m_view.reviewedProjects, QStringLiteral("project"), QStringLiteral("projects")) +
                        QStringLiteral(" reviewed"));
    // Must follow the layout, because the owner choices are taken from the new m_view.
    rebuildFilters();
    m_counts->setText(countText(m_view.groups.size(), QStringLiteral("project"), QStringLiteral("projects")) +
                      QStringLiteral(" · ") +
                      countText(m_view.rowCount, QStringLiteral("action"), QStringLiteral("actions")));
    m_empty->setVisible(m_view.groups.isEmpty());
    m_export->setText(m_exporting ? QStringLiteral("Preparing PDF…") : QStringLiteral("Export this view"));
    // An empty view cannot be exported, and a running export keeps the button off until exportView
    // clears m_exporting.
    m_export->setEnabled(!m_exporting && !m_view.groups.isEmpty());
    m_byPerson->setEnabled(!m_exporting);
    rebuildCards();
}

void GlobalDesignActionLogPage::rebuildFilters() {
    // The value of each entry is the day count that goes into the filter, so choosing the second
    // entry sets dueWindow to 30.
    fillChoices(m_due, QStringLiteral("All dates"),
                {{QStringLiteral("Next 14 days + overdue"), 14},
                 {QStringLiteral("Next 30 days + overdue"), 30},
                 {QStringLiteral("Next 90 days + overdue"), 90}},
                m_filters.dueWindow ? QVariant(*m_filters.dueWindow) : QVariant());
    QList<std::pair<QString, QVariant>> disciplines;
    for (const QString &discipline : log_view::disciplines()) {
        disciplines.append({discipline, discipline});
    }
    fillChoices(m_discipline, QStringLiteral("All disciplines"), disciplines,
                m_filters.discipline ? QVariant(*m_filters.discipline) : QVariant());
    QList<std::pair<QString, QVariant>> projects;
    // Taken from the whole load rather than from the filtered view, so choosing one project does
    // not remove the others from the list.
    for (const DesignActionGroup &group : *m_loaded) {
        projects.append({group.project.projectName, group.project.id});
    }
    fillChoices(m_project, QStringLiteral("All projects"), projects,
                m_filters.project ? QVariant(*m_filters.project) : QVariant());
    QList<std::pair<QString, QVariant>> owners;
    for (const QString &owner : m_view.ownerChoices) {
        // The empty owner gets a readable label but keeps the empty string as its value, which the
        // owner handler passes on to the filter.
        owners.append({owner.isEmpty() ? log_view::unassigned : owner, owner});
    }
    fillChoices(m_owner, QStringLiteral("All owners"), owners,
                m_filters.owner ? QVariant(*m_filters.owner) : QVariant());
    QList<std::pair<QString, QVariant>> stages;
    for (DesignStage stage : designstage::all()) {
        stages.append({designstage::label(stage), designstage::name(stage)});
    }
    fillChoices(m_stage, QStringLiteral("All stages"), stages,
                m_filters.stage ? QVariant(designstage::name(*m_filters.stage)) : QVariant());
    // The boxes are set from the filters here. Their handlers would rebuild again, or even load
    // the groups anew, so their signals are held back meanwhile.
    for (QCheckBox *box : {m_undated, m_unassigned, m_older}) {
        box->blockSignals(true);
    }
    m_undated->setChecked(m_filters.includeUndated);
    // Shows the filter's effective answer rather than the stored flag, so the box agrees with what
    // the layout includes.
    m_unassigned->setChecked(m_filters.unassignedShown());
    m_older->setChecked(m_filters.includeOlderCompleted);
    for (QCheckBox *box : {m_undated, m_unassigned, m_older}) {
        box->blockSignals(false);
    }
}

void GlobalDesignActionLogPage::rebuildCards() {
    // Cleared first: making rows below asks for permissions, and a change that arrives from then
    // on must be able to queue another layout.
    m_cardsQueued = false;
    // The column is laid over the cards on screen: a card, a row or a heading that shows what it
    // showed stays as it is, so a refresh keeps the scroll, what is typed and the focus.
    QList<KeyedWidgetEntry> entries;
    QHash<QString, int> headed; // how often each phase has headed a run so far
    QString phase;
    for (qsizetype i = 0; i < m_view.groups.size(); ++i) {
        const DesignActionGroup &group = m_view.groups.at(i);
        // A heading is placed wherever the phase differs from the group before. Should a phase
        // return later in the list, the running number keeps the keys apart: "phase:Completed#0"
        // for the first run, "phase:Completed#1" for the second.
        if (i == 0 || group.phase() != phase) {
            phase = group.phase();
            entries << KeyedWidgetEntry{
                QStringLiteral("phase:") + phase + QLatin1Char('#') + QString::number(headed[phase]++), phase};
        }
        const QString id = group.project.id;
        // Three digits for open, lead and preconstruction: "100" is an open card of an ordinary
        // project. These are the things a card fixes when it is made, so a change in one of them
        // must change this text to get a new card; everything else reaches the card through
        // showGroup.
        entries << KeyedWidgetEntry{QStringLiteral("project:") + id, QStringLiteral("%1%2%3")
                                                                         .arg(int(m_expanded.contains(id)))
                                                                         .arg(int(group.leadAction.has_value()))
                                                                         .arg(int(group.preconstruction))};
    }
    m_cardModel->setEntries(entries);
    // Runs after the entries are set, so that cards which stayed receive the new group as well.
    for (const DesignActionGroup &group : std::as_const(m_view.groups)) {
        if (ActionLogProjectCard *card = m_projectCards.value(group.project.id)) {
            card->showGroup(group);
        }
    }
    // Drops the ids whose widget has gone, so the map does not collect rows of closed cards. A row
    // still on screen keeps its entry.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        it = it.value() ? std::next(it) : m_rows.erase(it);
    }
}

// Builds one entry of the column from its key: a phase heading, or a project card with the
// callbacks that tie it to this page. It reads m_view, which rebuild replaces before the entries
// are set.
QWidget *GlobalDesignActionLogPage::makeColumnEntry(const KeyedWidgetEntry &entry) {
    if (!entry.key.startsWith(QLatin1String("project:"))) {
        return roleLabel(entry.shown.toUpper(), QStringLiteral("caption"));
    }
    const QString id = entry.key.mid(int(qstrlen("project:")));
    const auto group = std::find_if(m_view.groups.cbegin(), m_view.groups.cend(),
                                    [&id](const DesignActionGroup &candidate) { return candidate.project.id == id; });
    Q_ASSERT(group != m_view.groups.cend());
    ActionLogProjectCard::Actions actions;
    // The callbacks capture the project id and not the group, because m_view is replaced at each
    // rebuild and a reference into it would dangle.
    actions.toggle = [this, id] {
        if (m_expanded.contains(id)) {
            m_expanded.remove(id);
        } else {
            m_expanded.insert(id);
        }
        // The changed open state alters the entry's text, so this rebuild puts a new card in the
        // place of the tapped one.
        rebuild();
    };
    // Leaving openProject empty for a lead is what keeps the button off its card.
    if (!group->leadAction) {
        const bool preconstruction = group->preconstruction;
        actions.openProject = [this, id, preconstruction] {
            // A preconstruction project opens its design register; the others go to their project
            // page.
            if (preconstruction) {
                async::detach(openDesignRegister(id), this, lcActionLog);
            } else if (AppNavigation *navigation = AppNavigation::current()) {
                navigation->push(QStringLiteral("/projects/") + id);
            }
        };
    }
    // Builds the full options just to get their text, which guarantees that the text compared and
    // the row made come from the same rules.
    actions.rowShown = [this](const DesignRecord &row, const DesignActionGroup &of) {
        return rowOptions(row, of).shown;
    };
    actions.makeRow = [this](const DesignRecord &row, const DesignActionGroup &of) { return rowWidget(row, of); };
    actions.refreshRow = [this](const DesignRecord &row) {
        // A row whose record is unchanged is not touched, so a pulse that brings the same data
        // does not disturb text being typed in it.
        if (design::DesignRegisterRow *shown = this->row(row.id); shown && !(shown->record() == row)) {
            shown->setRecord(row);
        }
    };
    auto *card = new ActionLogProjectCard(*group, m_expanded.contains(id), std::move(actions));
    m_projectCards.insert(id, card);
    return card;
}

// Works out what a row offers beyond its record: labels, evidence, limits and the callbacks its
// kind and permissions allow. It returns them with a text that stands for all of them, by which
// the card tells whether an existing row can stay.
GlobalDesignActionLogPage::RowOptions GlobalDesignActionLogPage::rowOptions(const DesignRecord &row,
                                                                            const DesignActionGroup &group) {
    const QString projectId = group.project.id;
    const ActionLogIndexes::RowKind kind = m_view.indexes.kindOf(row.id);
    // Only project records have a source action behind them; lead and design rows carry nullopt
    // and skip the parts that depend on it.
    const std::optional<ProjectActionItem> record = kind == ActionLogIndexes::RowKind::projectRecord
                                                        ? std::optional(m_view.indexes.actions.value(row.id))
                                                        : std::nullopt;
    bool editable = false;
    bool approves = false;
    // The scope differs by kind: a lead is checked against its workspace, the other rows against
    // their project. Approval is asked for on design rows alone.
    switch (kind) {
    case ActionLogIndexes::RowKind::lead:
        editable =
            allowed(QStringLiteral("lead"), leadMeetingEditProvider, m_view.indexes.leads.value(row.id).workspaceId);
        break;
    case ActionLogIndexes::RowKind::projectRecord:
        editable = allowed(QStringLiteral("meeting"), meetingActionEditProvider, projectId);
        break;
    case ActionLogIndexes::RowKind::design:
        editable = allowed(QStringLiteral("design"), designEditProvider, projectId);
        approves = allowed(QStringLiteral("approve"), designApproveProvider, projectId);
        break;
    }
    // Checks that follow a source record, programme actions and notices change only through their
    // own screens: they take updates here but no status change or deletion.
    const bool fixedStatus =
        record && (isProgrammeMeetingAction(*record) || isFormalNoticeAction(*record) || hasHealthSource(*record));
    design::DesignRegisterRowOptions options;
    const QString id = row.id;
    // The callbacks ask the widget for its record at the moment of use. The row stays while
    // refreshRow hands it newer records, so a record captured here could be out of date by the
    // time of a click. If the row has gone, an empty record is returned.
    const auto current = [this, id]() -> DesignRecord {
        const design::DesignRegisterRow *shown = this->row(id);
        return shown ? shown->record() : DesignRecord();
    };
    QString evidence = row.evidence;
    if (kind == ActionLogIndexes::RowKind::lead) {
        options.kindLabel = QStringLiteral("Lead follow-up");
    }
    options.updateHint = QStringLiteral("Add a meeting update…");
    options.updateMaxLength = meeting_actions::updateLimit;
    QString evidenceShown;
    if (record) {
        options.kindLabel = meetingActionSection(*record);
        options.statusLabel =
            meetingActionStatus(*record) + (record->isOverdue() ? QStringLiteral(" · Overdue") : QString());
        const bool programme = isProgrammeMeetingAction(*record);
        if (programme) {
            options.programmePosition = record->details.value_or(QString());
            options.updateHint = QStringLiteral("Reason for delay, recovery action and completion date");
        }
        // One statement entry anywhere in the journal is enough to lift the length limit, as being
        // a programme action does.
        const bool statementUpdates =
            std::any_of(record->clientJournal.cbegin(), record->clientJournal.cend(), [](const QCborMap &entry) {
                return entry.value(QStringLiteral("type")).toString() == meeting_actions::statementEntryType;
            });
        if (programme || statementUpdates) {
            options.updateMaxLength.reset();
        }
        const QString details = record->details.value_or(QString());
        const QString route = sourceRecordRoute(*record);
        // The evidence itself is a function and cannot be compared, so its text and route stand in
        // for it, with a separator between them.
        evidenceShown = details + QChar(0x1f) + route;
        // The details and route are copied into the function, which may be called long after this
        // method has returned.
        options.evidence = [details, route]() -> QWidget * {
            auto *box = new QWidget;
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(insets::flush);
            layout->addWidget(selectableLabel(details));
            auto *link = textButton(QStringLiteral("Open original project record section"));
            QObject::connect(link, &QPushButton::clicked, link, [route] {
                if (AppNavigation *navigation = AppNavigation::current()) {
                    navigation->push(route);
                }
            });
            layout->addWidget(link, 0, Qt::AlignLeft);
            return box;
        };
    } else if (!evidence.trimmed().isEmpty()) {
        evidenceShown = evidence;
        options.evidence = [evidence]() { return selectableLabel(evidence); };
    }
    // Without edit permission the callbacks stay unset. With it, each row can be updated and
    // assigned, and status changes and deletion are added unless the status is fixed.
    if (editable) {
        options.onSaveUpdate = [this, current](QString text) {
            return save(current(), QJsonObject{{QStringLiteral("current_update"), text}});
        };
        options.onEdit = [this, current] { async::detach(editAssignment(current()), this, lcActionLog); };
        options.onAssign = options.onEdit;
        if (!fixedStatus) {
            // The captures belong to the lambda and not to the coroutine's frame, so everything
            // needed from them is read before the wait and nothing after it.
            options.onStatusChanged = [this, current](DesignRecordStatus status) -> QCoro::Task<> {
                const QJsonObject edits{{QStringLiteral("status"), designstatus::name(status)}};
                auto saving = save(current(), edits);
                co_await std::move(saving);
            };
            options.onDelete = [this, current] { async::detach(deleteAction(current()), this, lcActionLog); };
        }
    }
    options.canApprove = approves;
    // Closed rows always get a note. When the index holds no closing, it says that the date was
    // not recorded.
    if (closedDesignStatus(designstatus::name(row.status))) {
        const auto closing = m_view.indexes.closings.constFind(row.id);
        const std::optional<ActionClosure> closed =
            closing != m_view.indexes.closings.constEnd() ? std::optional(*closing) : std::nullopt;
        options.linkedText = closingNote(closed);
        options.linkedTooltip = closingTooltip(closed);
    }
    options.showKind = true;
    options.highlighted = true;
    options.showStage = true;
    // What the row was made with besides its record (the record itself is handed over in place).
    const QString shown = QStringList{QString::number(int(editable)),
                                      QString::number(int(approves)),
                                      QString::number(int(fixedStatus)),
                                      options.kindLabel.value_or(QString()),
                                      options.statusLabel.value_or(QString()),
                                      options.programmePosition.value_or(QString()),
                                      options.updateHint,
                                      QString::number(options.updateMaxLength.value_or(-1)),
                                      options.linkedText.value_or(QString()),
                                      options.linkedTooltip.value_or(QString()),
                                      evidenceShown}
                              .join(QChar(0x1e));
    return RowOptions{std::move(options), shown};
}

QWidget *GlobalDesignActionLogPage::rowWidget(const DesignRecord &row, const DesignActionGroup &group) {
    RowOptions made = rowOptions(row, group);
    auto *widget = new design::DesignRegisterRow(row, std::move(made.options));
    widget->setObjectName(QStringLiteral("actionRow"));
    // Replaces the earlier widget of this id, so row() finds the newest one.
    m_rows.insert(row.id, widget);
    return widget;
}

design::DesignRegisterRow *GlobalDesignActionLogPage::row(const QString &rowId) const {
    // rowWidget puts only DesignRegisterRow widgets into the map, which is what the cast relies
    // on. An unknown id or a destroyed row gives null.
    return static_cast<design::DesignRegisterRow *>(m_rows.value(rowId).data());
}

// Answers from a cache and subscribes the first time a permission is asked for. The layout can
// therefore call it for every row at little cost, and a later grant or withdrawal lays the cards
// out again by itself.
bool GlobalDesignActionLogPage::allowed(const QString &kind,
                                        const state::FutureProviderFamily<bool, QString> &permission,
                                        const QString &scope) {
    // The kind is part of the key because one project id is used with several permissions:
    // "design:p1" and "approve:p1" are followed separately.
    const QString key = kind + QLatin1Char(':') + scope;
    if (!m_permissionFollows.contains(key)) {
        state::ProviderContainer *container = state::providerContainerOf(this);
        // The refusal is not cached, so the question is put again once the page has a scope.
        if (!container) {
            return false;
        }
        // A permission that fails to load counts as not allowed. A change lays the cards out again
        // on the next turn, never inside the layout that asked.
        const auto take = [this, key](const state::AsyncValue<bool> &value) {
            const bool granted = value.isData() && value.value();
            // An unknown key reads as false here, so a first answer of "no" causes no new layout.
            if (m_permissions.value(key) == granted) {
                return;
            }
            m_permissions.insert(key, granted);
            // Many permissions may settle in one turn; the flag joins them into a single layout.
            if (!m_cardsQueued) {
                m_cardsQueued = true;
                QMetaObject::invokeMethod(
                    this, [this] { rebuildCards(); }, Qt::QueuedConnection);
            }
        };
        m_permissionFollows.insert(key, container->listen(permission(scope), this, take));
        // Read directly after subscribing so that the caller gets the present state at once. A
        // permission still loading counts as refused until its callback says otherwise.
        const state::AsyncValue<bool> now = container->read(permission(scope));
        m_permissions.insert(key, now.isData() && now.value());
    }
    return m_permissions.value(key);
}

// Gathers what a write needs. Nullopt means there is no scope, writer or design repository, and
// the callers treat that as a failed edit.
std::optional<ActionLogEditContext> GlobalDesignActionLogPage::editContext() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return std::nullopt;
    }
    ActionLogEditContext context;
    context.writer = container->read(actionLogWriterProvider);
    context.design = container->read(designRepositoryProvider);
    if (!context.writer || !context.design) {
        return std::nullopt;
    }
    context.userId = container->read(signedInUserIdProvider).value_or(QString());
    const state::AsyncValue<ActionMemberNames> names = container->read(actionMemberNamesProvider);
    // The actor is filled in only when the names have loaded and include the user; otherwise it
    // keeps its default and the edit still goes ahead.
    if (names.isData() && names.value().contains(context.userId)) {
        context.actor = names.value().value(context.userId);
    }
    return context;
}

// Stores one row's edits and answers whether that worked; a failure shows a message here, so
// callers need not. The row and edits are taken by value because they must live through the wait.
QCoro::Task<bool> GlobalDesignActionLogPage::save(DesignRecord row, QJsonObject edits) {
    QPointer<GlobalDesignActionLogPage> page = this;
    const std::optional<ActionLogEditContext> context = editContext();
    // Copied because a reload during the wait can replace m_view, and the save has to finish with
    // the indexes it began with.
    const ActionLogIndexes indexes = m_view.indexes;
    bool saved = false;
    // A missing context skips the attempt and ends in the same message as a failed one.
    if (context) {
        try {
            // The row's store tells the log's readers of it.
            auto saving = saveActionRow(*context, indexes, row, edits);
            co_await std::move(saving);
            saved = true;
        } catch (...) {
            qCWarning(lcActionLog) << "Saving an action failed:" << failureMessage(std::current_exception());
        }
    }
    // The page closed during the save: the result is still reported to the waiting dialog, but
    // there is nowhere to show a message.
    if (!page) {
        co_return saved;
    }
    if (!saved) {
        showTransientMessage(page, saveFailedText);
        co_return false;
    }
    co_return true;
}

// Opens the assignment dialog for a row. A lead needs its workspace's members first, so the dialog
// appears only after they have loaded; for other rows the list stays nullopt and the dialog offers
// a name field.
QCoro::Task<> GlobalDesignActionLogPage::editAssignment(DesignRecord row) {
    QPointer<GlobalDesignActionLogPage> page = this;
    std::optional<QList<QPair<QString, QString>>> members;
    if (m_view.indexes.kindOf(row.id) == ActionLogIndexes::RowKind::lead) {
        const std::optional<ActionLogEditContext> context = editContext();
        const QString workspaceId = m_view.indexes.leads.value(row.id).workspaceId;
        try {
            // Thrown inside the try so that a missing context and a failed load end in the same
            // message, with no dialog opened.
            if (!context) {
                throw AppError(QStringLiteral("No backend"));
            }
            auto loading = context->writer->workspaceMembers(workspaceId);
            members = co_await std::move(loading);
        } catch (...) {
            if (page) {
                showTransientMessage(page, QStringLiteral("Could not load team members. Please retry."));
            }
            co_return;
        }
        // Needed before the dialog is made, since the page is its parent and may have closed
        // during the load.
        if (!page) {
            co_return;
        }
    }
    auto *dialog = new ActionAssignmentDialog(this, row.title, row.owner, row.dueDate, members,
                                              [page, row](QJsonObject edits) -> QCoro::Task<bool> {
                                                  // The dialog's save can outlive the page, so the
                                                  // guarded pointer is tested before the call and the
                                                  // answer is no if the page has gone.
                                                  if (!page) {
                                                      co_return false;
                                                  }
                                                  auto saving = page->save(row, edits);
                                                  const bool saved = co_await std::move(saving);
                                                  co_return saved;
                                              });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<> GlobalDesignActionLogPage::deleteAction(DesignRecord row) {
    QPointer<GlobalDesignActionLogPage> page = this;
    // Read before the question because the wording depends on it.
    const bool lead = m_view.indexes.kindOf(row.id) == ActionLogIndexes::RowKind::lead;
    auto asking = confirmDeleteAction(this, row.title, lead);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !page) {
        co_return;
    }
    // Taken after the answer, so the deletion works with the indexes of the view as it is once the
    // user has confirmed.
    const std::optional<ActionLogEditContext> context = editContext();
    const ActionLogIndexes indexes = m_view.indexes;
    bool deleted = false;
    if (context) {
        try {
            auto deleting = deleteActionRow(*context, indexes, row);
            co_await std::move(deleting);
            deleted = true;
        } catch (...) {
            qCWarning(lcActionLog) << "Deleting an action failed:" << failureMessage(std::current_exception());
        }
    }
    if (!page) {
        co_return;
    }
    // Only a failure needs a message; the page takes no row away itself and waits for the
    // providers to bring the groups without it.
    if (!deleted) {
        showTransientMessage(page, deleteFailedText);
    }
}

QCoro::Task<> GlobalDesignActionLogPage::addAction() {
    QPointer<GlobalDesignActionLogPage> page = this;
    if (!m_loaded) {
        co_return;
    }
    // Made once per opening of the dialog, not per save, so a second try from the same dialog uses
    // the same id as the first.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<DesignActionGroup> choices;
    // The choices come from the whole load, so a project hidden by the current filters can still
    // be picked. Finished, lost and archived ones are left out.
    for (const DesignActionGroup &group : std::as_const(*m_loaded)) {
        const QString phase = group.phase();
        if (phase != QLatin1String("Completed") && phase != QLatin1String("Lost / withdrawn") &&
            !group.project.archivedAt) {
            choices.append(group);
        }
    }
    // Sorted without regard to capitals; projects with the same name keep their loaded order.
    std::stable_sort(choices.begin(), choices.end(), [](const DesignActionGroup &a, const DesignActionGroup &b) {
        return a.project.projectName.toLower() < b.project.projectName.toLower();
    });
    auto *dialog = new ProjectActionDialog(this, choices, [page, id](NewLogAction action) -> QCoro::Task<> {
        // The closure goes with the dialog; what is needed after the first wait lives in the frame.
        const QPointer<GlobalDesignActionLogPage> log = page;
        const QString newId = id;
        if (!log) {
            // This callback has no result value, so it reports a failure to the dialog by
            // throwing.
            throw AppError(QStringLiteral("The action log has closed."));
        }
        const std::optional<ActionLogEditContext> context = log->editContext();
        if (!context) {
            throw AppError(QStringLiteral("No backend"));
        }
        const bool undated = !action.dueDate;
        auto adding = addLogAction(*context, newId, action);
        co_await std::move(adding);
        if (!log) {
            co_return;
        }
        // A new action without a due date would be hidden while undated rows are filtered out, so
        // the filter is opened to let it be seen. The rebuild also ticks the box.
        if (undated && !log->m_filters.includeUndated) {
            log->m_filters.includeUndated = true;
            log->rebuild();
        }
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<> GlobalDesignActionLogPage::openDesignRegister(QString projectId) {
    QPointer<GlobalDesignActionLogPage> guard(this);
    design::DesignWorkspaceOpening opening;
    opening.projectId = projectId;
    opening.fromActionLog = true;
    co_await design::pushDesignWorkspacePage(this, opening);
    if (!guard) {
        co_return;
    }
    // What others changed while the register was open shows once it closes.
    if (state::ProviderContainer *container = state::providerContainerOf(this)) {
        container->invalidate(designRecordsProvider(projectId));
    }
}

void GlobalDesignActionLogPage::refresh() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    // The log's own readers read their rows again; the design registers the groups show too.
    state::updateState(*container, actionLogRefreshProvider, [](quint64 refreshes) { return refreshes + 1; });
    QStringList shown;
    if (m_projectId) {
        shown << *m_projectId;
    } else {
        // Before the first load there are no groups, and only the log's own readers are told to
        // read again.
        for (const DesignActionGroup &group : m_loaded.value_or(QList<DesignActionGroup>())) {
            shown << group.project.id;
        }
    }
    for (const QString &id : std::as_const(shown)) {
        container->invalidate(designRecordsProvider(id));
    }
}

void GlobalDesignActionLogPage::goBack() {
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        return;
    }
    // A page opened directly by its route has nothing beneath it, so it goes to its project, or to
    // the dashboard for the portfolio.
    if (navigation->canPop()) {
        navigation->pop();
    } else {
        navigation->go(m_projectId ? QStringLiteral("/projects/") + *m_projectId : QStringLiteral("/dashboard"));
    }
}

// Exports the view as it stood at the click. The export state is set before the first wait and
// disables the button, then the PDF is built and handed to the save step.
QCoro::Task<> GlobalDesignActionLogPage::exportView() {
    QPointer<GlobalDesignActionLogPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container || m_exporting) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope = container;
    // Groups, filter text and the by-person choice are copied up front, so a reload or a changed
    // filter during the export does not mix two views in one file.
    const QList<DesignActionGroup> groups = m_view.groups;
    const QString viewLabel = actionLogFilterSummary(m_filters);
    const bool byPerson = m_actionsByPerson;
    m_exporting = true;
    rebuild();
    try {
        // The title defaults are loaded before they are read below, since the PDF is built from
        // the value the provider holds at that point.
        auto loading = state::notifierOf(*scope, programmeTitleDefaultsProvider).load();
        co_await std::move(loading);
        if (!scope) {
            co_return;
        }
        const ProgrammeTitleDefaults titleDefaults = scope->read(programmeTitleDefaultsProvider);
        SaveLocationChooser choose = scope->read(downloadSaveLocationPort);
        auto building = PortfolioReviewPdf::buildGlobal(titleDefaults, groups, byPerson, viewLabel);
        const QByteArray bytes = co_await std::move(building);
        const QString name = portfolioReviewFileName(QDateTime::currentDateTime());
        auto saving = downloadBinaryFile(std::move(choose), bytes, name, QStringLiteral("application/pdf"));
        co_await std::move(saving);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not export this view. Please retry."));
        }
    }
    // Reached after a finished export and after a caught failure alike, so the button's text and
    // state come back in both cases.
    if (page) {
        page->m_exporting = false;
        page->rebuild();
    }
}

} // namespace pellorin::action_log
