/*
 * Shows one project's health checks by stage and lets an editor add, classify, link, remove and
 * export them. Provider listeners put the project, its records and the right to edit into members;
 * a change to these or to the filter leads to rebuild(), which redraws the page from that state.
 * Edits run as coroutines that write through the repository and leave the list alone; m_records
 * changes through its listener. Row handlers hold a check's id and look the check up again when
 * used. Since the page may go while a coroutine waits, a QPointer to it is tested before it is
 * touched again.
 */
#include "features/health/presentation/project_health_check_page.h"
#include "features/health/data/health_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/page_registry.h"
#include "core/platform/file_download.h"
#include "core/widgets/clear_layout.h"
#include "features/action_log/data/action_log_providers.h"
#include "core/session/auth_state.h"
#include "features/action_log/domain/meeting_actions.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/design_register_pdf_service.h"
#include "features/design/presentation/design_register_row.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/health/data/health_check_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/health/domain/health_standards.h"
#include "features/health/presentation/company_checklist_templates.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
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
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>
#include "core/theme/metrics.h"

namespace pellorin::health {

namespace {

const char *const healthNotSavedMessage =
    "Not saved. Refresh if another person changed this record, or check your access and required fields.";

// A caption above its control.
QWidget *healthField(const QString &caption, QWidget *control) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    auto *label = roleLabel(caption, QStringLiteral("caption"), false);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

// The look and the checked state both come from `selected`. A click toggles the button by itself,
// but the stage chips are made anew by rebuild(), so that toggle never has to be undone here.
PellorinButton *chip(const QString &text, bool selected) {
    auto *button = selected ? primaryButton(text) : outlinedButton(text);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

// A row that is no longer listed leaves the page at once (lookups no longer find it) and is deleted
// on the next turn, since it may be the sender of the signal that led here.
void dropCheckRow(QWidget *row) {
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

// A row's status change ends when its save has: the save shows its own failure.
QCoro::Task<> healthSaveSettled(std::optional<QCoro::Task<bool>> saving) {
    // No task means there was nothing to save, and the row's change ends at once. The bool from
    // save() is dropped on purpose of the type: the row's status callback answers a task without a
    // value.
    if (saving) {
        co_await std::move(*saving);
    }
}

// What a template strip's apply does once the page has gone.
QCoro::Task<> healthPageGone() {
    // The co_return after the throw makes this function a coroutine, so the error is held in the
    // task and reaches the strip when it awaits. Without it the throw would leave the call to
    // onApply itself.
    throw AppError(QStringLiteral("Project unavailable"));
    co_return;
}

} // namespace

// Used for a new check and for an existing one: `start` fills the fields, `newCheck` changes the
// heading alone. The title is answered as typed, so the caller has to deal with a blank one.
QCoro::Task<std::optional<HealthCheckClassification>> showHealthCheckDialog(QWidget *parent, bool newCheck,
                                                                            HealthCheckClassification start) {
    auto *dialog = new DialogFrame(
        parent, newCheck ? QStringLiteral("Add health check") : QStringLiteral("Edit check classification"), 540);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *title = new QLineEdit(start.title);
    title->setObjectName(QStringLiteral("healthCheckTitle"));
    auto *stage = new QComboBox;
    stage->setObjectName(QStringLiteral("healthCheckStage"));
    for (int s = health::firstStage; s <= health::lastStage; ++s) {
        // The stage number travels as the item's data, and the answer is read from that data. The
        // heading text can therefore change without affecting what is saved.
        stage->addItem(health::stageHeading(s), s);
    }
    // The row is the stage less one, which fits a list that starts at stage 1: stage 3 selects
    // index 2. A stage of 0 gives -1 and is pulled up to 0; one past the end is pulled back to the
    // last row.
    stage->setCurrentIndex(qBound(0, start.stage - 1, health::lastStage - 1));
    auto *role = new QLineEdit(start.role);
    role->setObjectName(QStringLiteral("healthCheckRole"));
    auto *area = new QComboBox;
    area->setObjectName(QStringLiteral("healthCheckArea"));
    area->addItems(health::areas());
    // indexOf() answers -1 for an area that is not listed, and qMax turns that into the first row.
    // The combo box thus always has a selection to answer.
    area->setCurrentIndex(qMax(0, int(health::areas().indexOf(start.area))));
    dialog->content()->addWidget(healthField(QStringLiteral("Check"), title));
    dialog->content()->addWidget(stage);
    dialog->content()->addWidget(healthField(QStringLiteral("Default responsible role"), role));
    dialog->content()->addWidget(healthField(QStringLiteral("Related project area"), area));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
    const int result = co_await openAndAwaitDialog(dialog);
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return HealthCheckClassification{title->text(), stage->currentData().toInt(), role->text(), area->currentText()};
}

// Lets the user pick from a standard or company checklist before anything is added. The answer is
// nullopt when the dialog is cancelled, which the caller must keep apart from a list of entries.
QCoro::Task<std::optional<QList<QJsonObject>>> showHealthStandardDialog(QWidget *parent, QString title,
                                                                        QList<QJsonObject> entries) {
    auto *dialog = new DialogFrame(parent, title, 700);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The selection is shared because the tick box handlers, the callback that enables the button
    // and this coroutine all use it, and each may be the last to let go.
    auto selection = std::make_shared<EntrySelection>(EntrySelection::all(int(entries.size())));
    auto *tools = new QHBoxLayout;
    auto *selectAll = textButton(QStringLiteral("Select all"));
    auto *clear = textButton(QStringLiteral("Clear selection"));
    tools->addWidget(selectAll);
    tools->addWidget(clear);
    tools->addStretch();
    dialog->content()->addLayout(tools);
    QHash<int, QCheckBox *> boxes;
    // The entries are walked once for each stage, so they appear in stage order whatever their
    // order in the list. With milestones 2, 1, 2 the boxes read entry 1, then entries 0 and 2.
    for (int stage = health::firstStage; stage <= health::lastStage; ++stage) {
        bool headed = false;
        for (int index = 0; index < entries.size(); ++index) {
            const QJsonObject &entry = entries.at(index);
            if (entry.value(QLatin1String("milestone")).toInt() != stage) {
                continue;
            }
            // The heading waits for the first entry of the stage, so a stage without entries
            // leaves no empty heading.
            if (!headed) {
                dialog->content()->addWidget(roleLabel(health::stageHeading(stage), QStringLiteral("strong"), false));
                headed = true;
            }
            auto *box = new QCheckBox(entry.value(QLatin1String("title")).toString() + QLatin1Char('\n') +
                                      entry.value(QLatin1String("role")).toString());
            dialog->content()->addWidget(box);
            // The key is the position in `entries`, not the position on screen, because the
            // selection and pick() work with entry indexes.
            boxes.insert(index, box);
        }
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *add = dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add selected"));
    // The callback also runs once during binding, so the button has the right state before the
    // dialog opens: an empty list starts with it disabled.
    bindEntrySelection(dialog, selection, boxes, int(entries.size()), selectAll, clear,
                       [selection, add] { add->setEnabled(!selection->isEmpty()); });
    const int result = co_await openAndAwaitDialog(dialog);
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return selection->pick(entries);
}

// Builds the fixed widgets once; what depends on data is filled in by rebuild(). The stage given
// here is a starting point that healthDefaultStage() weighs against the project's status.
ProjectHealthCheckPage::ProjectHealthCheckPage(QString projectId, int defaultStage, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)), m_givenStage(defaultStage) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(space::sections, space::groups, space::sections, space::sections);
    column->setSpacing(space::items);

    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(headingLabel(QStringLiteral("Project Health Check")));
    titleBar->addStretch();
    auto *reload = symbolButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(reload, &QToolButton::clicked, this, [this] { refresh(); });
    titleBar->addWidget(reload);
    column->addLayout(titleBar);

    // This label sits beside m_body and not inside it, since it has to stay visible while the body
    // is hidden for a loading or failed project.
    m_state = roleLabel(QString(), QStringLiteral("muted"));
    column->addWidget(m_state);

    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(insets::flush);
    body->setSpacing(space::items);
    column->addWidget(m_body);
    column->addStretch();

    m_name = roleLabel(QString(), QStringLiteral("strong"));
    m_summary = roleLabel(QString(), QStringLiteral("muted"));
    body->addWidget(m_name);
    body->addWidget(m_summary);
    auto *chips = new QWidget;
    m_chips = new FlowLayout(chips);
    body->addWidget(chips);
    body->addWidget(roleLabel(
        QStringLiteral("Earlier outstanding checks carry forward. Choose All stages to review the full history."),
        QStringLiteral("muted")));

    auto *actionRow = new QWidget;
    auto *actions = new FlowLayout(actionRow);
    m_start = primaryButton(QString(), QStringLiteral("check"));
    m_start->setObjectName(QStringLiteral("startHealthStandard"));
    m_add = outlinedButton(QStringLiteral("Add check"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addHealthCheck"));
    auto *exportView = outlinedButton(QStringLiteral("Export this view"), QStringLiteral("picture_as_pdf"));
    exportView->setObjectName(QStringLiteral("exportHealthCheck"));
    m_outstanding = outlinedButton(QStringLiteral("Outstanding across stages"));
    m_outstanding->setObjectName(QStringLiteral("outstandingAcrossStages"));
    m_outstanding->setCheckable(true);
    actions->addWidget(m_start);
    actions->addWidget(m_add);
    actions->addWidget(exportView);
    actions->addWidget(m_outstanding);
    body->addWidget(actionRow);
    // The project is looked up at the click and copied into the coroutine. A reload that arrives
    // while the coroutine waits therefore does not change the project it works on.
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (const auto p = project()) {
            async::detach(start(*p), this, lcHealth);
        }
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const auto p = project()) {
            async::detach(edit(*p, std::nullopt), this, lcHealth);
        }
    });
    connect(exportView, &QPushButton::clicked, this, [this] {
        if (const auto p = project()) {
            // m_shown is copied here, so the export holds the checks listed at the click, under
            // the stage, search and outstanding filters of that moment.
            async::detach(exportChecks(*p, m_shown), this, lcHealth);
        } else {
            showTransientMessage(this, QStringLiteral("Could not export the health check. Please retry."));
        }
    });
    // This listens to toggled, which also fires when code changes the button. rebuild() has to
    // block it when it sets the button from the filter.
    connect(m_outstanding, &QPushButton::toggled, this, [this](bool on) {
        m_filter.setOutstandingOnly(on);
        rebuild();
    });

    m_unconfirmed = roleLabel(QStringLiteral("Choose Traditional or Design & Build in the project procurement "
                                             "settings to load the relevant standard."),
                              QStringLiteral("muted"));
    body->addWidget(m_unconfirmed);
    m_templateNote =
        roleLabel(QStringLiteral(
                      "Linked checks follow their source record. Stand-alone checks are updated here. Saving a company "
                      "template copies the check wording, stage, role and related area—not project dates, people, "
                      "links or completion."),
                  QStringLiteral("muted"));
    body->addWidget(m_templateNote);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("healthCheckSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search checks, people or roles"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        rebuild();
    });
    body->addWidget(m_search);
    m_retry = textButton(QStringLiteral("Could not load checks — retry"));
    connect(m_retry, &QPushButton::clicked, this, [this] { refresh(); });
    body->addWidget(m_retry);
    m_list = new QVBoxLayout;
    m_list->setSpacing(space::related);
    body->addLayout(m_list);

    // Both values start as loading, and rebuild() runs once, so the page shows "Loading…" until a
    // provider answers. follow() comes last because its callbacks call rebuild(), which touches
    // the widgets made above.
    m_project = state::AsyncValue<Project>::loading();
    m_records = state::AsyncValue<QList<ProjectActionItem>>::loading();
    rebuild();
    follow();
}

// Connects the page to its three sources once a provider container can be reached. The callbacks
// store the value first and then rebuild the whole page, so the sources may answer in any order.
void ProjectHealthCheckPage::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            projectProvider(m_projectId), this,
            [this](const state::AsyncValue<Project> &project) {
                m_project = project;
                rebuild();
            },
            true);
        container.listen(
            action_log::projectMeetingActionsProvider(m_projectId), this,
            [this](const state::AsyncValue<QList<ProjectActionItem>> &records) {
                m_records = records;
                rebuild();
            },
            true);
        container.listen(
            action_log::meetingActionEditProvider(m_projectId), this,
            [this](const state::AsyncValue<bool> &allowed) {
                // A right to edit that is still loading or failed to load counts as no right,
                // which hides the editing controls until the answer is a plain true.
                m_canEdit = allowed.isData() && allowed.value();
                rebuild();
            },
            true);
    });
}

// An error hides the project even when an older value is still held. Callers get a copy, which
// they can keep across a wait.
std::optional<Project> ProjectHealthCheckPage::project() const {
    return m_project.hasValue() && !m_project.hasError() ? std::optional<Project>(m_project.value()) : std::nullopt;
}

// Unlike project(), this keeps answering the last records held when a reload fails, so the list
// stays readable beside the retry button. Before the first load the answer is an empty list.
QList<ProjectActionItem> ProjectHealthCheckPage::records() const {
    return m_records.hasValue() ? m_records.value() : QList<ProjectActionItem>();
}

// start() brackets its work with this. For an editor the flag is part of what decides a row's
// controls, so the rows are built again without edit handlers when it is set, and with them when
// it is cleared.
void ProjectHealthCheckPage::setBusy(bool busy) {
    m_busy = busy;
    rebuild();
}

// Redraws everything from the members and keeps no other state, so it may be called after any
// change and as often as needed. The order matters in one place: the template strip is settled
// before the rows, and both work from the same `checks`.
void ProjectHealthCheckPage::rebuild() {
    const std::optional<Project> shown = project();
    // Without a project nothing below can be filled in, so the hidden body keeps its old contents
    // until a project arrives and the method runs through.
    if (!shown) {
        m_body->hide();
        m_state->show();
        m_state->setText(m_project.hasError() ? QStringLiteral("Project unavailable") : QStringLiteral("Loading…"));
        return;
    }
    m_state->hide();
    m_body->show();
    const Project &p = *shown;
    const QList<ProjectActionItem> checks = healthChecksOf(records());
    const int defaultStage = healthDefaultStage(p.status, m_givenStage);
    const bool confirmed = p.procurementRoute != ProcurementRoute::unconfirmed;

    m_name->setText(p.projectName);
    m_summary->setText(healthSummaryLine(p.procurementRoute, checks));

    // The chips are made anew because their colour, unlike their checked state, is chosen when the
    // button is created.
    clearLayout(m_chips);
    // Stage 0 stands for all stages. Otherwise the number picks the one chip that is drawn as
    // selected.
    const int shownStage = m_filter.shownStage(defaultStage);
    auto *all = chip(QStringLiteral("All stages"), shownStage == 0);
    connect(all, &QPushButton::clicked, this, [this] {
        m_filter.chooseAllStages();
        rebuild();
    });
    m_chips->addWidget(all);
    for (int stage = health::firstStage; stage <= health::lastStage; ++stage) {
        auto *button = chip(health::stageLabel(stage), shownStage == stage);
        connect(button, &QPushButton::clicked, this, [this, stage] {
            m_filter.chooseStage(stage);
            rebuild();
        });
        m_chips->addWidget(button);
    }

    m_start->setVisible(m_canEdit && confirmed);
    // With no checks and a confirmed route the button offers to start that route's checklist; once
    // there is at least one check it offers to add more from the standard. Both wordings run the
    // same start().
    m_start->setText(checks.isEmpty() ? QStringLiteral("Start ") + procurementroute::label(p.procurementRoute) +
                                            QStringLiteral(" checklist")
                                      : QStringLiteral("Add from route standard"));
    m_start->setEnabled(!m_busy);
    m_add->setVisible(m_canEdit);
    m_add->setEnabled(!m_busy);
    {
        // The filter decides the button's state and not the other way round. Without the blocker a
        // changed state would emit toggled, whose handler calls rebuild() from inside rebuild().
        const QSignalBlocker quiet(m_outstanding);
        m_outstanding->setChecked(m_filter.outstandingOnly);
    }
    m_unconfirmed->setVisible(!confirmed);

    // A strip belongs to one sheet key, and the key follows the procurement route. When the route
    // changes the old strip is dropped and, with the pointer cleared, the next block makes one for
    // the new key in the same pass. When the right to edit or the route is lost it is dropped and
    // not replaced.
    const bool withTemplates = m_canEdit && confirmed;
    const QString sheetKey = healthTemplateKey(p.procurementRoute);
    if (m_templates && (!withTemplates || m_templates->property("sheetKey").toString() != sheetKey)) {
        m_templates->deleteLater();
        m_templates = nullptr;
    }
    if (withTemplates && !m_templates) {
        CompanyChecklistTemplates::Options options;
        options.workspaceId = p.workspaceId;
        options.sheetKey = sheetKey;
        // The strip keeps this callback and may run it late, so it holds a guarded pointer. With
        // the page gone it gets a task that fails, and so does not take the items for added.
        QPointer<ProjectHealthCheckPage> page = this;
        options.onApply = [page](QList<QJsonObject> entries) {
            return page ? page->applyToShownProject(std::move(entries)) : healthPageGone();
        };
        m_templates = new CompanyChecklistTemplates(options);
        // The key is kept on the widget so that the comparison above can tell, on a later rebuild,
        // which route the strip was made for.
        m_templates->setProperty("sheetKey", sheetKey);
        auto *body = static_cast<QVBoxLayout *>(m_body->layout());
        // The position is taken from the note, so the strip lands directly above it however many
        // widgets come before.
        body->insertWidget(body->indexOf(m_templateNote), m_templates);
    }
    if (m_templates) {
        QList<QJsonObject> entries;
        // All checks of the project go to the strip, not the filtered ones in m_shown. Saving a
        // template while a search is active therefore still saves the full checklist.
        for (const ProjectActionItem &check : checks) {
            entries.append(healthTemplateEntry(check));
        }
        m_templates->setEntries(entries);
    }
    m_templateNote->setVisible(confirmed);
    // The button disappears while a retry is under way, although the earlier error may still be
    // held.
    m_retry->setVisible(m_records.hasError() && !m_records.isLoading());
    rebuildChecks(p, checks, defaultStage);
}

// Lists the visible checks under stage headings and reuses the row widgets it can. If A, B and C
// were listed and now B and D are, checkRow() takes B out of `previous` and makes D; A and C are
// still in `previous` at the end and are dropped.
void ProjectHealthCheckPage::rebuildChecks(const Project &project, const QList<ProjectActionItem> &checks,
                                           int defaultStage) {
    // The rows shown are taken out of the list before it is emptied; those of checks still listed
    // are put back, the others go.
    QHash<QString, QPointer<QWidget>> previous = std::exchange(m_rows, {});
    for (const QPointer<QWidget> &row : std::as_const(previous)) {
        if (row) {
            // removeWidget() takes the row out of the layout but does not delete it. What
            // clearLayout() finds afterwards is just headings and the empty note.
            m_list->removeWidget(row);
        }
    }
    clearLayout(m_list);
    m_shown.clear();
    const QList<ProjectActionItem> visible = visibleHealthChecks(checks, m_filter, defaultStage);
    if (visible.isEmpty()) {
        m_list->addWidget(roleLabel(QStringLiteral("No checks to display."), QStringLiteral("muted")));
    }
    for (int stage = health::firstStage; stage <= health::lastStage; ++stage) {
        bool headed = false;
        for (const ProjectActionItem &check : visible) {
            if (healthMilestone(check) != stage) {
                continue;
            }
            if (!headed) {
                // The heading is given all checks and not the visible ones, so what it says about
                // the stage does not depend on the search or the outstanding filter.
                m_list->addWidget(roleLabel(healthStageSectionHeading(stage, checks), QStringLiteral("strong"), false));
                headed = true;
            }
            m_list->addWidget(checkRow(project, check, previous));
            // Filled in the order of the rows, so that an export follows the order on screen.
            m_shown << check;
        }
    }
    // checkRow() removed the entries it kept or replaced, so a widget cannot be dropped twice. The
    // remembered controls go with the row; otherwise the map would grow with each check that
    // leaves the list.
    for (auto gone = previous.cbegin(); gone != previous.cend(); ++gone) {
        m_rowControls.remove(gone.key());
        if (*gone) {
            dropCheckRow(*gone);
        }
    }
}

// Searches all health checks of the current records, whether or not the filter shows them. Row
// handlers call it with an id so that they act on the latest values, and get nullopt when the
// check has gone since the row was drawn.
std::optional<ProjectActionItem> ProjectHealthCheckPage::shownCheck(const QString &id) const {
    for (const ProjectActionItem &check : healthChecksOf(records())) {
        if (check.id == id) {
            return check;
        }
    }
    return std::nullopt;
}

// Answers the widget for one check, either the earlier one with its record renewed or a new one.
// In both cases it is entered in m_rows, which is where the next rebuildChecks() finds it.
QWidget *ProjectHealthCheckPage::checkRow(const Project &project, const ProjectActionItem &check,
                                          QHash<QString, QPointer<QWidget>> &previous) {
    DesignRecord record = action_log::meetingActionRow(check, project);
    // The register's package column holds the check's responsible role.
    record.package = healthTag(check, QStringLiteral("role"));
    const bool editable = m_canEdit && !m_busy;
    // A linked check is completed through its source, so a status change is not offered on its
    // row.
    const bool statusHere = !hasHealthSource(check);
    const QString area = healthTag(check, QStringLiteral("area"));
    const QString statusLine = healthRowStatusLine(check);
    // Sums up what is fixed when a row is built: the handlers it has, its labels and its buttons.
    // For an editor and an unlinked check it begins "111"; while start() is at work it begins
    // "011", which differs, so the row is built again. A changed title or date is not part of it
    // and needs only setRecord().
    const QString controls =
        QStringLiteral("%1%2%3%4").arg(int(editable)).arg(int(statusHere)).arg(int(m_canEdit)).arg(statusLine + area);
    // take() also removes the entry from `previous`, which marks the row as dealt with for the
    // clean-up in rebuildChecks().
    if (QPointer<QWidget> kept = previous.take(check.id); kept) {
        if (m_rowControls.value(check.id) == controls) {
            if (auto *row = kept->findChild<design::DesignRegisterRow *>()) {
                row->setRecord(record);
            }
            m_rows.insert(check.id, kept);
            return kept;
        }
        // The widget has the wrong handlers or labels for the present state, and those are set
        // when it is made, so it is replaced and not adjusted.
        dropCheckRow(kept);
    }

    const QString id = check.id;
    design::DesignRegisterRowOptions options;
    options.kindLabel = statusLine;
    options.packageLabel = QStringLiteral("RESPONSIBLE ROLE");
    options.showStage = false;
    options.updateHint = QStringLiteral("Add a meeting update…");
    options.updateMaxLength = action_log::meeting_actions::updateLimit;
    // The callbacks stay unset for someone who may not edit and while the page is busy. This is
    // why `editable` has to be part of `controls`.
    if (editable) {
        options.onSaveRow = [this, id](QJsonObject edits) { return saveRow(id, std::move(edits)); };
        // Makes the update editable; the row hands it over with its other fields.
        options.onSaveUpdate = [this, id](QString text) {
            // Wrapped as an edit with one field, the text takes the same path as the other fields
            // and is skipped there when it has not changed.
            QJsonObject edits;
            edits.insert(QStringLiteral("current_update"), text);
            return saveRow(id, edits);
        };
        options.onEdit = [this, project, id] {
            // The dialog opens on the check as it is now, not as it was when the row was built. If
            // it has been removed in the meantime nothing happens.
            if (const auto current = shownCheck(id)) {
                async::detach(edit(project, *current), this, lcHealth);
            }
        };
        options.onDelete = [this, id] {
            if (const auto current = shownCheck(id)) {
                async::detach(remove(*current), this, lcHealth);
            }
        };
        // A check that follows a source record takes its status from that record.
        if (statusHere) {
            options.onStatusChanged = [this, id](DesignRecordStatus status) {
                const std::optional<ProjectActionItem> current = shownCheck(id);
                if (!current) {
                    // The row expects a task in either case, so a check that has gone gets one
                    // that ends without saving.
                    return healthSaveSettled(std::nullopt);
                }
                QJsonObject changes;
                changes.insert(QStringLiteral("status"), designstatus::name(status));
                return healthSaveSettled(save(*current, changes));
            };
        }
    }

    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    auto *row = new design::DesignRegisterRow(record, std::move(options));
    row->setObjectName(QStringLiteral("healthCheckRow"));
    layout->addWidget(row);
    auto *links = new QHBoxLayout;
    // replace() works in place and `area` is const, hence the copy. "labour-model" reads "Open
    // labour model", while openArea() is given the value with its hyphen.
    auto *open = textButton(QStringLiteral("Open ") + QString(area).replace(QLatin1Char('-'), QLatin1Char(' ')));
    connect(open, &QPushButton::clicked, this, [this, project, area] { openArea(project, area); });
    links->addWidget(open);
    // Visibility follows the right to edit and the enabled state follows `editable`, so the button
    // turns grey while the page is busy and does not vanish.
    if (m_canEdit) {
        auto *linkSource = textButton(QStringLiteral("Link source record"));
        linkSource->setEnabled(editable);
        connect(linkSource, &QPushButton::clicked, this, [this, id] {
            if (const auto current = shownCheck(id)) {
                async::detach(link(*current), this, lcHealth);
            }
        });
        links->addWidget(linkSource);
    }
    links->addStretch();
    layout->addLayout(links);
    m_rows.insert(check.id, box);
    m_rowControls.insert(check.id, controls);
    return box;
}

// Serves the refresh button and the retry button. It only marks data as out of date; the new
// values arrive through the listeners, which redraw the page.
void ProjectHealthCheckPage::refresh() {
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        return;
    }
    container->invalidate(designRecordsProvider(m_projectId));
    // Records may have changed elsewhere: every reader of them (the meeting actions built on the
    // portfolio's records among them) reads them again, as after a write.
    recordsChanged.notifier(*container).notifyChanged();
}

// Adds checks from a standard in three steps: read the company's template or fall back to the
// built-in list, let the user choose, then hand the choice to apply(). The page stays busy across
// all three.
QCoro::Task<> ProjectHealthCheckPage::start(Project project) {
    QPointer<ProjectHealthCheckPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope = container;
    // Set before the first wait, so the disabled button keeps a second click from starting another
    // run while the template is being read.
    setBusy(true);
    try {
        std::optional<CompanyChecklistTemplate> found;
        // A project without a workspace has no company template to look for. `found` then stays
        // empty and the built-in standard of the route is used, as it is when the workspace has no
        // template saved.
        if (project.workspaceId) {
            auto reading = scope->future(
                companyChecklistProvider({*project.workspaceId, healthTemplateKey(project.procurementRoute)}));
            found = co_await std::move(reading);
        }
        QList<QJsonObject> entries;
        if (found) {
            for (const QJsonObject &entry : found->entries) {
                // Stored entries are normalised before they are shown, because the dialog sorts
                // them by "milestone" and reads "title" and "role" directly.
                entries.append(normalizeHealthEntry(entry));
            }
        } else {
            entries = healthStandard(project.procurementRoute);
        }
        // Reading the template may take longer than the page lives, and the dialog needs the page
        // as its parent.
        if (!page) {
            co_return;
        }
        const QString title = procurementroute::label(project.procurementRoute) +
                              (found ? QStringLiteral(" company standard") : QStringLiteral(" suggested checklist"));
        const std::optional<QList<QJsonObject>> chosen = co_await showHealthStandardDialog(this, title, entries);
        if (page && chosen) {
            co_await page->apply(project, *chosen);
        }
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not load the standard. Please retry."));
        }
    }
    // This stands after the try block so that a failure, a cancelled dialog and a finished run all
    // release the page. The early return above skips it, but there the page no longer exists.
    if (page) {
        page->setBusy(false);
    }
}

// Builds the PDF from copies of the project and the checks, so later changes on the page do not
// alter it. After the first wait it depends on the container and not on the page, which is needed
// again only for the failure message.
QCoro::Task<> ProjectHealthCheckPage::exportChecks(Project project, QList<ProjectActionItem> checks) {
    QPointer<ProjectHealthCheckPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope = container;
    try {
        // The title defaults are loaded first and read afterwards; the read below takes whatever
        // the provider holds at that time.
        auto loading = state::notifierOf(*scope, programmeTitleDefaultsProvider).load();
        co_await std::move(loading);
        if (!scope) {
            co_return;
        }
        const ProgrammeTitleDefaults titleDefaults = scope->read(programmeTitleDefaultsProvider);
        SaveLocationChooser choose = scope->read(downloadSaveLocationPort);
        QList<DesignRecord> rows;
        DesignRegisterPdfOptions options;
        options.healthChecklist = true;
        options.reportTitle = QStringLiteral("Project Health Check");
        for (const ProjectActionItem &check : checks) {
            const DesignRecord row = action_log::meetingActionRow(check, project);
            // The label is stored under the id of the converted row, because the PDF service is
            // given rows and not checks. A check of stage 2 is thus grouped under the heading of
            // stage 2.
            options.recordGroupLabels.insert(row.id, health::stageHeading(healthMilestone(check)));
            rows << row;
        }
        auto building = DesignRegisterPdfService::build(titleDefaults, project, rows, options);
        const QByteArray bytes = co_await std::move(building);
        auto saving = downloadBinaryFile(std::move(choose), bytes, QStringLiteral("Pellorin-project-health-check.pdf"),
                                         QStringLiteral("application/pdf"));
        co_await std::move(saving);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not export the health check. Please retry."));
        }
    }
}

// The way in for the template strip, which knows items but no project. The project is taken when
// the items arrive, and its absence is thrown so that the strip sees the apply as failed.
QCoro::Task<> ProjectHealthCheckPage::applyToShownProject(QList<QJsonObject> entries) {
    const std::optional<Project> current = project();
    if (!current) {
        throw AppError(QStringLiteral("Project unavailable"));
    }
    co_await apply(*current, std::move(entries));
}

// Shared by start(), edit() and the template strip. It shows no message and throws instead,
// because each caller reports a failure in its own way.
QCoro::Task<> ProjectHealthCheckPage::apply(Project project, QList<QJsonObject> entries) {
    QPointer<ProjectHealthCheckPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        throw AppError(QStringLiteral("The health check is not ready."));
    }
    const auto repository = container->read(healthCheckRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The records held now are passed along with the new entries, so the repository can compare
    // the two. They are copied before the wait, during which a listener may replace m_records.
    const QList<ProjectActionItem> present = records();
    std::exception_ptr failure;
    try {
        auto adding = repository->apply(project, entries, present);
        co_await std::move(adding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Without a check it creates one; with a check it changes that one's classification. The dialog is
// the same, and `start` keeps its default values for a new check.
QCoro::Task<> ProjectHealthCheckPage::edit(Project project, std::optional<ProjectActionItem> check) {
    QPointer<ProjectHealthCheckPage> page = this;
    HealthCheckClassification start;
    if (check) {
        start.title = check->title;
        start.role = healthTag(*check, QStringLiteral("role"));
        start.stage = healthMilestone(*check);
        start.area = healthTag(*check, QStringLiteral("area"));
    }
    const std::optional<HealthCheckClassification> chosen = co_await showHealthCheckDialog(this, !check, start);
    // A title of spaces alone is treated like Cancel: nothing is saved and no message appears.
    if (!page || !chosen || chosen->title.trimmed().isEmpty()) {
        co_return;
    }
    try {
        if (!check) {
            // A new check is sent as a list of one entry through the same apply() that adds a
            // whole checklist, so there is one way of adding checks.
            const QList<QJsonObject> entries{
                newHealthCheckEntry(chosen->title, chosen->role, chosen->stage, chosen->area)};
            co_await page->apply(project, entries);
        } else {
            const auto repository = state::providerContainerOf(page)->read(healthCheckRepositoryProvider);
            auto saving = repository->classify(*check, chosen->title, chosen->role, chosen->stage, chosen->area);
            co_await std::move(saving);
        }
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not save the check. Please refresh and retry."));
        }
    }
}

// Asks first and then removes the check through the repository. The row goes when the records are
// read again, not here.
QCoro::Task<> ProjectHealthCheckPage::remove(ProjectActionItem check) {
    QPointer<ProjectHealthCheckPage> page = this;
    auto *dialog = new DialogFrame(this, QStringLiteral("Remove from health check?"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(
        QStringLiteral("This check will be removed from the checklist. Any linked source record remains unchanged.")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Remove"));
    const int result = co_await openAndAwaitDialog(dialog);
    if (!page || result != QDialog::Accepted) {
        co_return;
    }
    try {
        const auto repository = state::providerContainerOf(page)->read(healthCheckRepositoryProvider);
        auto removing = repository->remove(check);
        co_await std::move(removing);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not remove this check. Please retry."));
        }
    }
}

// Lets the user choose the record whose status a check follows, or end such a link. The dialog
// opens after the design records have been read, so a failed read is reported without showing an
// empty choice.
QCoro::Task<> ProjectHealthCheckPage::link(ProjectActionItem check) {
    QPointer<ProjectHealthCheckPage> page = this;
    state::ProviderContainer *container = state::providerContainerOf(this);
    if (!container) {
        co_return;
    }
    QPointer<state::ProviderContainer> scope = container;
    try {
        auto readingDesigns = scope->future(designRecordsProvider(m_projectId));
        const QList<DesignRecord> designs = co_await std::move(readingDesigns);
        if (!page) {
            co_return;
        }
        auto *dialog = new DialogFrame(this, QStringLiteral("Link completion to a source record"), 560);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->content()->addWidget(wrappedLabel(QStringLiteral(
            "Choose the specific source whose status controls this check. Completing or reopening that source updates "
            "this check automatically. Checklist dates, owners and notes remain editable here.")));
        auto *choices = new QListWidget;
        choices->setObjectName(QStringLiteral("healthSourceChoices"));
        for (const DesignRecord &design : designs) {
            auto *item = new QListWidgetItem(QStringLiteral("Design · ") + design.title, choices);
            // The prefix tells the two kinds of source apart, since a design and an action are
            // passed to the repository as separate arguments. A design with id 42 is stored as
            // "design:42".
            item->setData(Qt::UserRole, QStringLiteral("design:") + design.id);
        }
        // This item carries no prefixed id, so both ids below come out empty and the check is left
        // without a source.
        auto *unlink = new QListWidgetItem(QStringLiteral("Remove link — use manual completion"), choices);
        unlink->setData(Qt::UserRole, QString());
        for (const ProjectActionItem &record : page->records()) {
            // The check itself and other health checks are not offered. A check can therefore not
            // follow itself, and two checks cannot be made to follow each other.
            if (record.id == check.id || isHealthCheck(record)) {
                continue;
            }
            auto *item = new QListWidgetItem(record.category + QStringLiteral(" · ") + record.title, choices);
            item->setData(Qt::UserRole, QStringLiteral("action:") + record.id);
        }
        dialog->content()->addWidget(choices);
        dialog->addRejectButton(QStringLiteral("Cancel"));
        auto *choose = dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Link"));
        // Nothing is chosen at first, so Link waits for a current item. This keeps an untouched
        // dialog from being taken for the choice to remove the link.
        choose->setEnabled(false);
        QObject::connect(choices, &QListWidget::currentItemChanged, choose,
                         [choose](QListWidgetItem *current) { choose->setEnabled(current != nullptr); });
        QObject::connect(choices, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
        // `picked` lives in this coroutine's frame, which waits on the dialog until it closes.
        QString picked;
        // The choice is copied at the moment of accepting, while the list is sure to exist, since
        // the dialog deletes itself once closed.
        QObject::connect(dialog, &QDialog::accepted, dialog, [&picked, choices] { // clazy:exclude=lambda-in-connect
            if (choices->currentItem()) {
                picked = choices->currentItem()->data(Qt::UserRole).toString();
            }
        });
        const int result = co_await openAndAwaitDialog(dialog);
        if (!page || result != QDialog::Accepted) {
            co_return;
        }
        // Both prefixes are seven characters long, so mid(7) leaves the id: "action:15" gives an
        // empty designId and "15" as actionId. At most one of the two is filled.
        const QString designId = picked.startsWith(QLatin1String("design:")) ? picked.mid(7) : QString();
        const QString actionId = picked.startsWith(QLatin1String("action:")) ? picked.mid(7) : QString();
        const auto repository = scope->read(healthCheckRepositoryProvider);
        auto linking = repository->link(check, designId, actionId);
        co_await std::move(linking);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not link the source. Refresh and retry."));
        }
    }
}

// Writes changes to one check and answers whether that worked. Errors do not leave it: they become
// the message and false, which lets the status change and saveRow() await it without a handler of
// their own.
QCoro::Task<bool> ProjectHealthCheckPage::save(ProjectActionItem check, QJsonObject changes) {
    QPointer<ProjectHealthCheckPage> page = this;
    try {
        state::ProviderContainer *container = state::providerContainerOf(this);
        if (!container) {
            throw AppError(QStringLiteral("The health check is not ready."));
        }
        const std::optional<QString> userId = container->read(signedInUserIdProvider);
        // The changes are not sent as they are: healthCheckUpdate() works out the full update from
        // the check, the time in UTC and the signed-in user. Without a user an empty id is passed.
        const QJsonObject update =
            healthCheckUpdate(check, changes, QDateTime::currentDateTimeUtc(), userId.value_or(QString()));
        const auto repository = container->read(healthCheckRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        auto saving = repository->patch(check, update);
        co_await std::move(saving);
        // Reached only when the patch has finished, so true means that the repository accepted the
        // update.
        co_return true;
    } catch (...) {
        if (page) {
            showTransientMessage(page, QString::fromUtf8(healthNotSavedMessage));
        }
    }
    co_return false;
}

// Reduces what a row hands over to the fields a health check can change, then saves them in one
// write. False tells the row that its edits were not saved, as when the check is no longer listed.
QCoro::Task<bool> ProjectHealthCheckPage::saveRow(QString checkId, QJsonObject edits) {
    const std::optional<ProjectActionItem> check = shownCheck(checkId);
    if (!check) {
        co_return false;
    }
    QJsonObject changes;
    // Other keys are left out, so {"title", "stage"} saves the title alone. Here "package" holds
    // the responsible role, as set up in checkRow().
    for (const char *key : {"title", "owner", "due_date", "package"}) {
        const QString name = QLatin1String(key);
        if (edits.contains(name)) {
            changes.insert(name, edits.value(name));
        }
    }
    // The update is kept as typed, so the row that typed it finds it saved.
    const QString update = edits.value(QLatin1String("current_update")).toString();
    // The contains() test matters because a missing field also reads as an empty text. Without it,
    // an edit of the title alone would look like a cleared update and wipe the stored one.
    if (edits.contains(QLatin1String("current_update")) && update != action_log::meetingActionUpdate(*check)) {
        changes.insert(QStringLiteral("current_update"), update);
    }
    // Nothing to write counts as saved. The row is told so and no request is made.
    if (changes.isEmpty()) {
        co_return true;
    }
    auto saving = save(*check, changes);
    co_return co_await std::move(saving);
}

// Gets the design page from the registry by name, so this page needs no header of it. If no
// factory is registered, or it makes no widget, nothing opens.
QCoro::Task<> ProjectHealthCheckPage::openDesignWorkspace(QString projectId) {
    QPointer<ProjectHealthCheckPage> page = this;
    const AppPageFactory factory = appPageFactory(QStringLiteral("DesignWorkspacePage"));
    QWidget *designs =
        factory ? factory(AppPageRequest{
                      {}, QStringLiteral("DesignWorkspacePage"), QVariantMap{{QStringLiteral("id"), projectId}}})
                : nullptr;
    if (!designs) {
        co_return;
    }
    // The design register opens over this page; its changes decide linked checks once it closes.
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Design management"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(insets::flush);
    // The layout gives the page to the dialog as a child, so it is deleted with the dialog when
    // that closes.
    layout->addWidget(designs);
    if (QWidget *top = window()) {
        // The dialog takes nine tenths of the window: over one of 1200 by 800 it opens at 1080 by
        // 720.
        dialog->resize(top->size() * 0.9);
    }
    co_await openAndAwaitDialog(dialog);
}

// Leads from a check to the part of the project it concerns. Design opens as a dialog over this
// page; the other areas leave the page by navigation.
void ProjectHealthCheckPage::openArea(const Project &project, const QString &area) {
    static const QStringList routed{
        QStringLiteral("actions"),    QStringLiteral("programme"),  QStringLiteral("cvr"),
        QStringLiteral("commercial"), QStringLiteral("variations"), QStringLiteral("labour-model"),
        QStringLiteral("snag-list"),  QStringLiteral("photo-log"),  QStringLiteral("site-survey")};
    // When the design page is not registered the code goes on below, and as "design" is not in the
    // list it ends at the project's actions.
    if (area == QLatin1String("design") && isAppPageRegistered(QStringLiteral("DesignWorkspacePage"))) {
        async::detach(openDesignWorkspace(project.id), this, lcHealth);
        return;
    }
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        return;
    }
    // An area without a route of its own falls back to the actions. For project p7, "snag-list"
    // leads to /projects/p7/snag-list, while an unknown or empty area leads to
    // /projects/p7/actions.
    const QString target = routed.contains(area) ? area : QStringLiteral("actions");
    navigation->go(QStringLiteral("/projects/") + project.id + QLatin1Char('/') + target);
}

} // namespace pellorin::health
