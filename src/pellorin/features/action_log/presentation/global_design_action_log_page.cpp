#include "features/action_log/presentation/global_design_action_log_page.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/file_download.h"
#include "core/values/en_gb_format.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/data/portfolio_review_pdf.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/design/data/design_providers.h"
#include "features/programme/data/programme_defaults_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellorin {

namespace {

const QString pageTitle = QStringLiteral("Portfolio Review & Actions");
const QString projectPageTitle = QStringLiteral("Project Review & Actions");
const QString accessText = QStringLiteral("Portfolio Review & Actions is available to company admins and managers.");

void clearLogLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Fills a drop-down with its clearing entry and choices, showing `current` (the clearing entry when
// it is not among them) without announcing the change.
void fillChoices(QComboBox *box, const QString &clearing, const QList<std::pair<QString, QVariant>> &choices,
                 const QVariant &current) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(clearing, QVariant());
    for (const auto &[label, value] : choices) {
        box->addItem(label, value);
    }
    const int index = current.isValid() ? box->findData(current) : 0;
    box->setCurrentIndex(index < 0 ? 0 : index);
}

QString closingNote(const std::optional<ActionClosure> &closing) {
    if (!closing) {
        return QStringLiteral("Closed · date not recorded");
    }
    return QStringLiteral("Closed ") + formatDatePattern(closing->closedAt.date(), u"dd MMM yyyy") +
           QStringLiteral(" · ") + closing->closedBy;
}

} // namespace

GlobalDesignActionLogPage::GlobalDesignActionLogPage(std::optional<QString> projectId, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)) {
    setObjectName(QStringLiteral("globalDesignActionLogPage"));
    m_filters.project = m_projectId;
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *back = textButton(QString(), QStringLiteral("arrow_back"));
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    m_title = headingLabel(m_projectId ? projectPageTitle : pageTitle);
    auto *reload = textButton(QString(), QStringLiteral("refresh"));
    reload->setToolTip(QStringLiteral("Refresh actions"));
    connect(reload, &QPushButton::clicked, this, [this] { refresh(); });
    bar->addWidget(back);
    bar->addWidget(m_title, 1);
    bar->addWidget(reload);
    outer->addLayout(bar);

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

    m_retry = textButton(QStringLiteral("Could not load the action log. Retry"));
    connect(m_retry, &QPushButton::clicked, this, [this] { refresh(); });
    body->addWidget(m_retry);

    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_content);
    body->addStretch(1);
    content->addWidget(headingLabel(QStringLiteral("Portfolio overview")));
    m_reviewed = roleLabel(QString(), QStringLiteral("muted"));
    content->addWidget(m_reviewed);
    content->addWidget(wrappedLabel(
        QStringLiteral("Overdue, upcoming and recently closed actions. Open a project to review its detail.")));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search projects, actions, owners or updates"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters.search = text;
        rebuild();
    });
    content->addWidget(m_search);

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
        m_project->hide();
    }
    drops->addWidget(captionedControl(QStringLiteral("Owner"), m_owner));
    drops->addWidget(captionedControl(QStringLiteral("Stage"), m_stage));
    panel->addLayout(drops);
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
        if (!on && m_filters.owner == QString()) {
            m_filters.owner.reset();
        }
        rebuild();
    });
    connect(m_older, &QCheckBox::toggled, this, [this](bool on) {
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
    m_byPerson->setChecked(m_actionsByPerson);
    connect(m_byPerson, &QCheckBox::toggled, this, [this](bool on) { m_actionsByPerson = on; });
    panel->addWidget(m_byPerson);
    m_export = outlinedButton(QStringLiteral("Export this view"), QStringLiteral("picture_as_pdf"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportView(); });
    panel->addWidget(m_export);
    content->addWidget(m_filtersPanel);

    m_counts = roleLabel(QString(), QStringLiteral("muted"));
    content->addWidget(m_counts);
    m_empty = roleLabel(actionlogview::noMatches, QStringLiteral("muted"));
    content->addWidget(m_empty);
    m_cards = new QVBoxLayout;
    content->addLayout(m_cards);

    rebuild();
    follow();
}

void GlobalDesignActionLogPage::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            projectActionLogAccessProvider, this,
            [this](const state::AsyncValue<bool> &access) {
                const bool wasAllowed = m_access.isData() && m_access.value();
                m_access = access;
                if (!wasAllowed && access.isData() && access.value()) {
                    followGroups();
                }
                rebuild();
            },
            true);
        if (m_projectId) {
            container.listen(
                actionLogProjectProvider(*m_projectId), this,
                [this](const state::AsyncValue<Project> &project) {
                    m_projectRefused = project.hasError();
                    rebuild();
                },
                true);
        }
    });
}

void GlobalDesignActionLogPage::followGroups() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    m_groupsSubscription.close();
    m_groups = state::AsyncValue<QList<DesignActionGroup>>::loading();
    const auto take = [this](const state::AsyncValue<QList<DesignActionGroup>> &groups) {
        m_groups = groups;
        if (groups.isData()) {
            m_loaded = groups.value();
        }
        rebuild();
    };
    if (m_projectId) {
        m_groupsSubscription = container->listen(
            projectDesignActionsProvider(qMakePair(*m_projectId, m_filters.includeOlderCompleted)), this, take, true);
    } else {
        m_groupsSubscription =
            container->listen(globalDesignActionsProvider(m_filters.includeOlderCompleted), this, take, true);
    }
}

void GlobalDesignActionLogPage::rebuild() {
    const bool allowed = m_access.isData() && m_access.value();
    // A project that the log may not review reads like missing access.
    if (!allowed || m_projectRefused) {
        m_body->hide();
        m_gate->show();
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
    m_view = layoutActionLog(*m_loaded, m_filters, QDateTime::currentDateTime());
    if (!m_firstCardOpened && !m_view.groups.isEmpty()) {
        m_expanded.insert(m_view.groups.first().project.id);
        m_firstCardOpened = true;
    }
    m_reviewed->setText(QStringLiteral("%1 projects with actions · %2 projects reviewed")
                            .arg(m_view.groups.size())
                            .arg(m_view.reviewedProjects));
    rebuildFilters();
    m_counts->setText(QStringLiteral("%1 projects · %2 actions").arg(m_view.groups.size()).arg(m_view.rowCount));
    m_empty->setVisible(m_view.groups.isEmpty());
    m_export->setText(m_exporting ? QStringLiteral("Preparing PDF…") : QStringLiteral("Export this view"));
    m_export->setEnabled(!m_exporting && !m_view.groups.isEmpty());
    m_byPerson->setEnabled(!m_exporting);
    rebuildCards();
}

void GlobalDesignActionLogPage::rebuildFilters() {
    fillChoices(m_due, QStringLiteral("All dates"),
                {{QStringLiteral("Next 14 days + overdue"), 14},
                 {QStringLiteral("Next 30 days + overdue"), 30},
                 {QStringLiteral("Next 90 days + overdue"), 90}},
                m_filters.dueWindow ? QVariant(*m_filters.dueWindow) : QVariant());
    QList<std::pair<QString, QVariant>> disciplines;
    for (const QString &discipline : actionlogview::disciplines()) {
        disciplines.append({discipline, discipline});
    }
    fillChoices(m_discipline, QStringLiteral("All disciplines"), disciplines,
                m_filters.discipline ? QVariant(*m_filters.discipline) : QVariant());
    QList<std::pair<QString, QVariant>> projects;
    for (const DesignActionGroup &group : *m_loaded) {
        projects.append({group.project.projectName, group.project.id});
    }
    fillChoices(m_project, QStringLiteral("All projects"), projects,
                m_filters.project ? QVariant(*m_filters.project) : QVariant());
    QList<std::pair<QString, QVariant>> owners;
    for (const QString &owner : m_view.ownerChoices) {
        owners.append({owner.isEmpty() ? actionlogview::unassigned : owner, owner});
    }
    fillChoices(m_owner, QStringLiteral("All owners"), owners,
                m_filters.owner ? QVariant(*m_filters.owner) : QVariant());
    QList<std::pair<QString, QVariant>> stages;
    for (DesignStage stage : designstage::all()) {
        stages.append({designstage::label(stage), designstage::name(stage)});
    }
    fillChoices(m_stage, QStringLiteral("All stages"), stages,
                m_filters.stage ? QVariant(designstage::name(*m_filters.stage)) : QVariant());
    for (QCheckBox *box : {m_undated, m_unassigned, m_older}) {
        box->blockSignals(true);
    }
    m_undated->setChecked(m_filters.includeUndated);
    m_unassigned->setChecked(m_filters.unassignedShown());
    m_older->setChecked(m_filters.includeOlderCompleted);
    for (QCheckBox *box : {m_undated, m_unassigned, m_older}) {
        box->blockSignals(false);
    }
}

void GlobalDesignActionLogPage::rebuildCards() {
    clearLogLayout(m_cards);
    QString phase;
    for (qsizetype i = 0; i < m_view.groups.size(); ++i) {
        const DesignActionGroup &group = m_view.groups.at(i);
        if (i == 0 || group.phase() != phase) {
            phase = group.phase();
            m_cards->addWidget(roleLabel(phase.toUpper(), QStringLiteral("caption")));
        }
        m_cards->addWidget(projectCard(group));
    }
}

QWidget *GlobalDesignActionLogPage::projectCard(const DesignActionGroup &group) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("actionProjectCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    const QString id = group.project.id;
    int open = 0;
    for (const DesignRecord &row : group.records) {
        open += closedDesignStatus(designstatus::name(row.status)) ? 0 : 1;
    }
    const int closed = static_cast<int>(group.records.size()) - open;
    auto *heading = new QHBoxLayout;
    auto *toggle = textButton(group.project.projectName,
                              m_expanded.contains(id) ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    connect(toggle, &QPushButton::clicked, this, [this, id] {
        if (m_expanded.contains(id)) {
            m_expanded.remove(id);
        } else {
            m_expanded.insert(id);
        }
        rebuild();
    });
    heading->addWidget(toggle, 1);
    if (!group.leadAction) {
        auto *openProject = outlinedButton(QStringLiteral("Open project"));
        connect(openProject, &QPushButton::clicked, this, [id] {
            if (AppNavigation *navigation = AppNavigation::current()) {
                navigation->push(QStringLiteral("/projects/") + id);
            }
        });
        heading->addWidget(openProject);
    }
    layout->addLayout(heading);
    layout->addWidget(roleLabel(QStringLiteral("%1 open · %2 closed").arg(open).arg(closed), QStringLiteral("muted")));
    if (!m_expanded.contains(id)) {
        return card;
    }
    if (group.summary) {
        QString chips = group.summary->programmeLabel();
        if (group.summary->canViewCommercial) {
            chips += QStringLiteral("   ") + group.summary->marginLabel();
        }
        layout->addWidget(roleLabel(chips, QStringLiteral("muted")));
    }
    for (const bool closedPart : {false, true}) {
        bool headed = false;
        for (const DesignRecord &row : group.records) {
            if (closedDesignStatus(designstatus::name(row.status)) != closedPart) {
                continue;
            }
            if (!headed) {
                layout->addWidget(roleLabel(closedPart ? QStringLiteral("COMPLETED / CLOSE-OUT REVIEW")
                                                       : QStringLiteral("LIVE ACTIONS"),
                                            QStringLiteral("caption")));
                headed = true;
            }
            layout->addWidget(rowWidget(row, group));
        }
    }
    return card;
}

QWidget *GlobalDesignActionLogPage::rowWidget(const DesignRecord &row, const DesignActionGroup &group) {
    auto *widget = new QFrame;
    widget->setObjectName(QStringLiteral("actionRow"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(wrappedLabel(row.title));
    QString kind = designkind::label(row.kind);
    QString status = designstatus::label(row.status);
    switch (m_view.indexes.kindOf(row.id)) {
    case ActionLogIndexes::RowKind::lead: kind = QStringLiteral("Lead follow-up"); break;
    case ActionLogIndexes::RowKind::projectRecord: {
        const ProjectActionItem record = m_view.indexes.actions.value(row.id);
        kind = meetingActionSection(record);
        status = record.status + (record.isOverdue() ? QStringLiteral(" · Overdue") : QString());
        break;
    }
    case ActionLogIndexes::RowKind::design: break;
    }
    const QString due = row.dueDate ? formatDatePattern(*row.dueDate, u"dd MMM yyyy") : QStringLiteral("No due date");
    const QString owner = row.owner.trimmed().isEmpty() ? actionlogview::unassigned : row.owner;
    layout->addWidget(
        roleLabel(QStringList{kind, owner, due, status}.join(QStringLiteral(" · ")), QStringLiteral("muted")));
    if (!row.currentUpdate.isEmpty()) {
        layout->addWidget(wrappedLabel(row.currentUpdate));
    }
    if (closedDesignStatus(designstatus::name(row.status))) {
        const auto closing = m_view.indexes.closings.constFind(row.id);
        layout->addWidget(roleLabel(
            closingNote(closing != m_view.indexes.closings.constEnd() ? std::optional(*closing) : std::nullopt),
            QStringLiteral("muted")));
    }
    Q_UNUSED(group);
    return widget;
}

void GlobalDesignActionLogPage::refresh() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    if (m_projectId) {
        container->invalidate(designRecordsProvider(*m_projectId));
        container->invalidateFamily(projectActionSourceRowsProvider);
        container->invalidateFamily(projectDesignActionsProvider);
        container->invalidate(actionMemberNamesProvider);
        return;
    }
    container->invalidateFamily(portfolioStateBatchProvider);
    for (const DesignActionGroup &group : m_loaded.value_or(QList<DesignActionGroup>())) {
        const QString id = group.project.id;
        container->invalidate(designRecordsProvider(id));
        container->invalidate(projectMeetingActionsProvider(id));
        container->invalidate(meetingProgrammeTasksProvider(id));
        container->invalidate(projectNoticeActionsProvider(id));
    }
    container->invalidate(designPortfolioProjectsProvider);
    container->invalidate(workspaceActionPortfolioProvider);
    container->invalidateFamily(actionProjectSummaryProvider);
    container->invalidate(tenderActionPhasesProvider);
    container->invalidate(leadMeetingActionsProvider);
    container->invalidate(workspaceDesignClosuresProvider);
}

void GlobalDesignActionLogPage::goBack() {
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        return;
    }
    if (navigation->canPop()) {
        navigation->pop();
    } else {
        navigation->go(m_projectId ? QStringLiteral("/projects/") + *m_projectId : QStringLiteral("/dashboard"));
    }
}

QCoro::Task<> GlobalDesignActionLogPage::exportView() {
    QPointer<GlobalDesignActionLogPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container || m_exporting) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope = container;
    const QList<DesignActionGroup> groups = m_view.groups;
    const QString viewLabel = actionLogFilterSummary(m_filters);
    const bool byPerson = m_actionsByPerson;
    m_exporting = true;
    rebuild();
    try {
        auto loading = state::notifierOf(*scope, programmeTitleDefaultsProvider).load();
        co_await std::move(loading);
        if (!scope) {
            co_return;
        }
        const ProgrammeTitleDefaults titleDefaults = scope->read(programmeTitleDefaultsProvider);
        auto building = PortfolioReviewPdf::buildGlobal(titleDefaults, groups, byPerson, viewLabel);
        const QByteArray bytes = co_await std::move(building);
        const QString name = portfolioReviewFileName(QDateTime::currentDateTime());
        auto saving = downloadBinaryFile(bytes, name, QStringLiteral("application/pdf"));
        co_await std::move(saving);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not export this view. Please retry."));
        }
    }
    if (page) {
        page->m_exporting = false;
        page->rebuild();
    }
}

} // namespace pellorin
