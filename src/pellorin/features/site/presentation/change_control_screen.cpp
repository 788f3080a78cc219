/*
 * Shows a project's variations with their approval state, merged from two sources: the project's
 * action items, which arrive through a provider listener, and the financial statements, which a
 * coroutine reads. Each source fills its own list, and remerge() joins them into m_merged and
 * derives m_view, from which the head and body are rebuilt. Choosing a statement or typing a
 * search derives only a new m_view from the same merged list. Opening a row runs the editor, and a
 * reported change reads both sources again. The coroutines can outlive the screen, so they hold a
 * QPointer to it and check it after waiting.
 */
#include "features/site/presentation/change_control_screen.h"
#include "core/theme/pellorin_theme.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_status_views.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/site_variations.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// The default loader when the services supply none. The widget is needed only to find the
// container, before the wait; from then on the shared pointer keeps the storage alive, even if the
// screen is closed. Parameters are taken by value because the coroutine can run on after its
// caller has returned. Without a widget or container the storage passed on is null.
QCoro::Task<QList<site::MobileVariationStatus>> statusesOfContainer(QPointer<QWidget> at, QString projectId) {
    state::ProviderContainer *container = at ? state::providerContainerOf(at) : nullptr;
    std::shared_ptr<CommercialStatementStorage> storage =
        container ? container->read(commercialStatementStorageProvider) : nullptr;
    co_return co_await loadSiteVariationStatuses(storage, std::move(projectId));
}

QColor variationAccent() { return siteColour(siteRole::variationsTile); }

PanelFrame *changeControlCard() {
    return new PanelFrame(
        site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.075)));
}

// Stands in for the groups when there is nothing to list. Each caller gives its own object name,
// which tells the loading, empty and no-match states apart.
QWidget *changeControlMessage(const QString &name, const QString &text) {
    auto *panel = changeControlCard();
    panel->setObjectName(name);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::card);
    auto *label = tintedLabel(text, 13, QFont::DemiBold, siteColour(siteRole::mutedText));
    label->setObjectName(QStringLiteral("changeControlMessageText"));
    column->addWidget(label);
    return panel;
}

// One listed variation; tapping it opens the variation.
class MobileVariationListRow : public PanelFrame {
public:
    // The labels are filled once from `status`, and the row does not keep it. A changed variation
    // is shown by building a new row, and the callback has to carry whatever it needs to open the
    // variation.
    MobileVariationListRow(const site::MobileVariationStatus &status, std::function<void()> onOpen)
        : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.08))),
          m_onOpen(std::move(onOpen)) {
        setObjectName(QStringLiteral("variationRow"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::card);
        row->setSpacing(space::items);
        auto *column = new QVBoxLayout;
        column->setSpacing(space::tight);
        auto *title = sizedLabel(status.title, 15, QFont::Bold, QStringLiteral("primary"));
        title->setObjectName(QStringLiteral("variationRowTitle"));
        // Limits the title to three lines plus 2 pixels: with a line spacing of 18 the label is at
        // most 56 pixels high, so a long title cannot stretch the row.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 3 + 2);
        column->addWidget(title);
        if (!status.reference.trimmed().isEmpty()) {
            column->addWidget(tintedLabel(status.reference, 12, QFont::DemiBold, siteColour(siteRole::supportingText)));
        }
        auto *chips = new QHBoxLayout;
        chips->setSpacing(space::related);
        auto *statusChip = mobileMiniChip(status.status, siteColour(site::variationStatusColourRole(status.status)));
        statusChip->setObjectName(QStringLiteral("variationStatusChip"));
        chips->addWidget(statusChip);
        // The id decides whether the chip appears, and the name is only its text. A variation that
        // belongs to no statement has a status chip alone.
        if (!status.financialStatementId.trimmed().isEmpty()) {
            auto *statement = mobileMiniChip(status.financialStatementName, variationAccent());
            statement->setObjectName(QStringLiteral("variationStatementChip"));
            chips->addWidget(statement);
        }
        chips->addStretch();
        column->addLayout(chips);
        if (!status.comment.trimmed().isEmpty()) {
            auto *comment = tintedLabel(QStringLiteral("QS comment: ") + status.comment.trimmed(), 12, QFont::Normal,
                                        siteColour(siteRole::supportingText));
            comment->setObjectName(QStringLiteral("variationRowComment"));
            // The same three-line limit as the title has, measured with the comment's own smaller
            // font.
            comment->setMaximumHeight(comment->fontMetrics().lineSpacing() * 3 + 2);
            column->addWidget(comment);
        }
        row->addLayout(column, 1);
        row->addWidget(mobileSymbol(QStringLiteral("chevron_right"), siteColour(siteRole::mutedText), 22));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release, and only inside the row, so dragging off before letting go cancels the
        // tap. The callback is the last step because opening can lead to a refresh that rebuilds
        // the list holding this row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen) {
            m_onOpen();
        }
    }

private:
    std::function<void()> m_onOpen;
};

} // namespace

// Builds the fixed parts first, then draws a first view from empty lists, and only then connects
// the two sources. That order matters: remerge() reads m_search and fills m_head and m_body, so
// all three must exist before it runs or before a source can deliver.
MobileVariationStatusScreen::MobileVariationStatusScreen(SiteScreenContext context, ChangeControlServices services,
                                                         QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileVariationStatusScreen"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    column->setSpacing(space::items);
    // Captured in place of `this` by callbacks that may run late; each of them tests it before
    // use.
    QPointer<MobileVariationStatusScreen> self(this);
    auto *topBar = new MobileItemsTopBar(QStringLiteral("Change Control"), m_context.onBack, variationAccent(),
                                         QStringLiteral("refresh"),
                                         [self] {
                                             if (self) {
                                                 async::detach(self->refresh(), self, lcSite);
                                             }
                                         },
                                         {trainingLesson(11)});
    topBar->setObjectName(QStringLiteral("changeControlTopBar"));
    column->addWidget(topBar);

    auto *banner = new PanelFrame(
        site::mobilePanelDecoration(siteColour(siteRole::information, 0.12), siteColour(siteRole::information, 0.32)));
    banner->setObjectName(QStringLiteral("changeControlBanner"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(insets::card);
    bannerRow->setSpacing(space::related);
    bannerRow->addWidget(mobileSymbol(QStringLiteral("info"), siteColour(siteRole::information), 20), 0, Qt::AlignTop);
    bannerRow->addWidget(sizedLabel(QStringLiteral("Add variations in Site Meeting Notes. Check approval before "
                                                   "starting work."),
                                    13, QFont::DemiBold, QStringLiteral("primary")),
                         1);
    column->addWidget(banner);

    // The head, the search row and the body are separate parts of the column. Rebuilding the head
    // or body therefore never removes the field the user is typing in, which would lose its focus
    // and cursor.
    m_head = new QVBoxLayout;
    m_head->setSpacing(space::items);
    column->addLayout(m_head);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(space::related);
    m_search = new TextField(QStringLiteral("Search variation, ref, status or requester"), 1, 1);
    m_search->setObjectName(QStringLiteral("variationSearch"));
    searchRow->addWidget(m_search, 1);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("variationSearchClear"));
    clear->setText(QStringLiteral("close"));
    clear->setToolTip(QStringLiteral("Clear search"));
    // Hidden at first because the search starts empty; searchChanged() shows it as soon as there
    // is text.
    clear->setVisible(false);
    connect(clear, &QToolButton::clicked, this, [this] { m_search->setText(QString()); });
    m_clearSearch = clear;
    searchRow->addWidget(clear);
    column->addLayout(searchRow);
    // The signal belongs to QLineEdit, so the connection depends on the field's editor being one.
    // With another kind of editor, typing would not filter the list.
    if (auto *line = qobject_cast<QLineEdit *>(m_search->editor())) {
        connect(line, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    }

    m_body = new QVBoxLayout;
    m_body->setSpacing(space::groups);
    column->addLayout(m_body);
    column->addStretch();

    mobileScrollingScreen(this, new MobilePageFrame(inner, maxWidth));

    // Gives the screen its summary and body at once, before either source has answered.
    remerge();
    // Must come before readStatements() is started below, which calls this function. A loader
    // supplied by the caller is left in place. The default looks up the container at each call,
    // not now.
    if (!m_services.loadStatuses) {
        m_services.loadStatuses = [self](QString projectId) {
            return statusesOfContainer(QPointer<QWidget>(self.data()), std::move(projectId));
        };
    }
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        // Each new state of the project's action items goes to setRecordsState(). This is also how
        // the records come back after refresh() has invalidated the provider.
        container.listen(
            projectActionItemsProvider(self->m_context.project.id), self,
            [self](const state::AsyncValue<QList<ProjectActionItem>> &records) {
                if (self) {
                    self->setRecordsState(records);
                }
            },
            true);
    });
    // Runs detached, as a constructor cannot wait. The body reports the result through remerge().
    async::detach(readStatements(), this, lcSite);
}

// Replaces only the site half. When the state has no value, that half becomes empty, while the
// statement variations already read stay listed.
void MobileVariationStatusScreen::setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &records) {
    const QList<ProjectActionItem> *loaded = records.valuePtr();
    m_siteStatuses = loaded ? site::suppliedVariationStatuses(*loaded) : QList<site::MobileVariationStatus>();
    remerge();
}

// Takes the id by value because the clicked chip, which owns the original, sits in the head that
// is rebuilt here. The merged list is unchanged, so no new merge is needed, but the head must be
// redrawn to mark the new choice.
void MobileVariationStatusScreen::selectStatement(std::optional<QString> statementId) {
    m_selected = std::move(statementId);
    m_view = site::changeControlView(m_merged, m_selected, m_search->text(), m_reading);
    rebuildHead();
    rebuildBody();
}

// Runs on each keystroke, so it leaves the head alone and rebuilds only the list of results.
void MobileVariationStatusScreen::searchChanged() {
    m_clearSearch->setVisible(!m_search->text().isEmpty());
    m_view = site::changeControlView(m_merged, m_selected, m_search->text(), m_reading);
    rebuildBody();
}

// The one place where m_merged is set. A change to either source list has to end here, or the view
// would go on showing the previous merge.
void MobileVariationStatusScreen::remerge() {
    m_merged = site::mergeVariationStatuses(m_statementStatuses, m_siteStatuses);
    m_view = site::changeControlView(m_merged, m_selected, m_search->text(), m_reading);
    rebuildHead();
    rebuildBody();
}

QCoro::Task<> MobileVariationStatusScreen::readStatements() {
    QPointer<MobileVariationStatusScreen> self(this);
    // Numbers this read so that an older one cannot overwrite a newer one. If read 1 is still
    // waiting when a refresh starts read 2, the counter stands at 2; read 1 then finds 1 != 2 and
    // drops its result, and m_reading stays true until read 2 is done.
    const int generation = ++m_readGeneration;
    m_reading = true;
    // Shows the reading state before the wait; the variations already known are merged in as
    // before.
    remerge();
    QList<site::MobileVariationStatus> statuses;
    try {
        auto reading = m_services.loadStatuses(m_context.project.id);
        statuses = co_await std::move(reading);
    } catch (const std::exception &error) {
        // The site notes are listed alone.
        qCWarning(lcSite) << "change control could not read the financial statement:" << error.what();
    }
    // The pointer must be tested first, since the counter is a member of the screen that may be
    // gone. After this point members are reached through `self`.
    if (!self || generation != self->m_readGeneration) {
        co_return;
    }
    // After a failed read `statuses` is still empty, so the statement variations of an earlier
    // read are cleared too, and m_reading ends as it does after a success.
    self->m_statementStatuses = statuses;
    self->m_reading = false;
    self->remerge();
}

// Renews both sources by different routes: the invalidated records return through the listener,
// while the statements are read and awaited here. Without a container only the statements are read
// again.
QCoro::Task<> MobileVariationStatusScreen::refresh() {
    if (state::ProviderContainer *container = state::providerContainerOf(this)) {
        container->invalidate(projectActionItemsProvider(m_context.project.id));
    }
    co_await readStatements();
}

// The variation is passed by value because the list, and the row that was tapped, can be rebuilt
// while the editor is open.
QCoro::Task<> MobileVariationStatusScreen::openVariation(site::MobileVariationStatus status) {
    QPointer<MobileVariationStatusScreen> self(this);
    VariationStatusEditor open = m_services.openEditor;
    // An editor given in the services wins; otherwise the one registered for the port is looked up
    // from this widget.
    if (!open) {
        open = portOf(this, variationStatusEditorPort);
    }
    // Stays false when the editor throws, so a failure is logged and causes no refresh.
    bool changed = false;
    try {
        auto opening = open(this, m_context.project, std::move(status));
        changed = co_await std::move(opening);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "variation editor failed:" << error.what();
    }
    // The screen may have been closed while the editor was open; `self` must be tested before
    // refresh() touches its members.
    if (self && changed) {
        co_await self->refresh();
    }
}

// Draws the summary counts and, when the view asks for it, the statement chips. Everything is made
// afresh from m_view and m_selected, so no state may be kept in these widgets.
void MobileVariationStatusScreen::rebuildHead() {
    clearLayout(m_head);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("variationSummaryStrip"));
    auto *metrics = new QHBoxLayout(strip);
    metrics->setContentsMargins(insets::flush);
    metrics->setSpacing(space::related);
    const QList<QPair<QString, int>> counts{{QStringLiteral("Total"), m_view.total},
                                            {QStringLiteral("Approved"), m_view.approved},
                                            {QStringLiteral("Pending"), m_view.pending},
                                            {QStringLiteral("Not req."), m_view.notRequired}};
    for (const auto &[label, count] : counts) {
        auto *metric = changeControlCard();
        metric->setObjectName(QStringLiteral("variationMetric-") + label);
        auto *metricColumn = new QVBoxLayout(metric);
        metricColumn->setContentsMargins(insets::row);
        metricColumn->setSpacing(space::hairline);
        metricColumn->addWidget(tintedLabel(label.toUpper(), 10, QFont::Black, siteColour(siteRole::mutedText), false));
        auto *value = sizedLabel(QString::number(count), 20, QFont::Black, QStringLiteral("primary"), false);
        value->setObjectName(QStringLiteral("variationMetricCount"));
        metricColumn->addWidget(value);
        metrics->addWidget(metric, 1);
    }
    m_head->addWidget(strip);

    // The summary strip is already in place; without the filter the head ends here.
    if (!m_view.showsStatementFilter) {
        return;
    }
    auto *filter = new QWidget;
    filter->setObjectName(QStringLiteral("statementFilter"));
    auto *filterColumn = new QVBoxLayout(filter);
    filterColumn->setContentsMargins(insets::flush);
    filterColumn->setSpacing(space::related);
    filterColumn->addWidget(
        tintedLabel(QStringLiteral("FINANCIAL STATEMENT"), 11, QFont::Black, siteColour(siteRole::mutedText), false));
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, space::related);
    // "All" carries no id, which is the same value m_selected has when no statement is chosen. One
    // comparison therefore serves all the chips.
    QList<QPair<std::optional<QString>, QString>> choices{{std::nullopt, QStringLiteral("All")}};
    for (const auto &[id, name] : m_view.statements) {
        choices.append({id, name});
    }
    QPointer<MobileVariationStatusScreen> self(this);
    for (const auto &[id, name] : choices) {
        auto *chip = new QPushButton(name);
        chip->setObjectName(QStringLiteral("statementChip"));
        chip->setCheckable(true);
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        // With nothing selected, nullopt equals nullopt and "All" is checked; with "S1" selected
        // only that statement's chip is. Clicking the checked chip would toggle it off, but the
        // rebuild that follows sets it from m_selected again.
        chip->setChecked(id == m_selected);
        // `id = id` copies the id into the callback, because `choices` is gone by the time a chip
        // is clicked.
        connect(chip, &QPushButton::clicked, this, [self, id = id] {
            if (self) {
                self->selectStatement(id);
            }
        });
        chips->addWidget(chip);
    }
    filterColumn->addWidget(chipBox);
    m_head->addWidget(filter);
}

// Shows either one message or the groups. The message cases return from inside the switch, and
// only Body::groups goes on to the code below it.
void MobileVariationStatusScreen::rebuildBody() {
    clearLayout(m_body);
    using Body = site::ChangeControlView::Body;
    switch (m_view.body) {
    case Body::loading:
        m_body->addWidget(
            changeControlMessage(QStringLiteral("variationsLoading"), QStringLiteral("Loading variations...")));
        return;
    case Body::noVariations:
        m_body->addWidget(changeControlMessage(QStringLiteral("variationsEmpty"),
                                               QStringLiteral("No variations are currently recorded. Add a variation "
                                                              "through Site Notes and it will "
                                                              "appear here for approval review.")));
        return;
    case Body::noStatementVariations:
        m_body->addWidget(changeControlMessage(QStringLiteral("variationsNoStatementResults"),
                                               QStringLiteral("No variations are currently assigned to this financial "
                                                              "statement.")));
        return;
    case Body::noSearchResults:
        m_body->addWidget(changeControlMessage(QStringLiteral("variationsNoResults"),
                                               QStringLiteral("No variations match that search.")));
        return;
    case Body::groups: break;
    }
    QPointer<MobileVariationStatusScreen> self(this);
    // Captures by reference, which holds because the helper is called only within this function.
    // The row callbacks made inside it run later and take copies instead.
    const auto addGroup = [&](const QString &title, const QList<site::MobileVariationStatus> &members,
                              const QString &emptyText, QRgb role, const QString &symbol) {
        auto *card = changeControlCard();
        card->setObjectName(QStringLiteral("variationGroup-") + title);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(space::items, space::items, space::items, space::items);
        cardColumn->setSpacing(space::related);
        cardColumn->addWidget(new MobileSectionHeading(title, int(members.size()), symbol, siteColour(role)));
        // The heading stays, with a count of 0, and the text below it says that the group has no
        // entries.
        if (members.isEmpty()) {
            cardColumn->addWidget(tintedLabel(emptyText, 13, QFont::Normal, siteColour(siteRole::mutedText)));
        }
        for (const site::MobileVariationStatus &member : members) {
            // The callback owns a copy of the variation, as m_view and its groups are replaced by
            // the next search, selection or merge.
            cardColumn->addWidget(new MobileVariationListRow(member, [self, member] {
                if (self) {
                    async::detach(self->openVariation(member), self, lcSite);
                }
            }));
        }
        m_body->addWidget(card);
    };
    // Approved and pending are shown even when empty, so the two main outcomes keep their places
    // on the screen; the third group appears only when it has entries.
    addGroup(QStringLiteral("Approved"), m_view.approvedGroup, QStringLiteral("No approved variations found."),
             siteRole::success, QStringLiteral("check_circle"));
    addGroup(QStringLiteral("Pending / review"), m_view.pendingGroup, QStringLiteral("No pending variations found."),
             siteRole::pending, QStringLiteral("pending_actions"));
    if (!m_view.notRequiredGroup.isEmpty()) {
        addGroup(QStringLiteral("Not required / do not proceed"), m_view.notRequiredGroup,
                 QStringLiteral("No variations have been marked not required."), siteRole::urgent,
                 QStringLiteral("block"));
    }
}

// Makes the navigation's variations entry open this screen. Only the context is passed, so the
// constructor installs the default loader and openVariation() finds the editor through its port.
void registerChangeControlScreen() {
    registerSiteScreen(site::SiteScreen::variations,
                       [](const SiteScreenContext &context) { return new MobileVariationStatusScreen(context); });
}

} // namespace pellorin::site
