/*
 * Edits a project's defects stage in a bottom sheet and stores the result.
 * showMobileDefectsWorkflowSheet() opens the form, waits for the sheet to close and passes a
 * chosen state to saveMobileDefectsWorkflow(), which writes through the service functions and
 * reports the outcome in a message. Inside the form the selected stage and date are the editing
 * state: a change to either ends in refresh(), which redraws the controls and asks result()
 * whether saving is possible. The form stores nothing itself; it emits the new state.
 */
#include "features/site/presentation/defects_workflow_sheet.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/text_labels.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "features/site/data/site_defects_workflow.h"
#include "features/site/data/site_logging.h"
#include "features/site/domain/site_defects_alerts.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/projects_repository.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/metrics.h"
#include <array>

namespace pellorin::site {

namespace {

// The order here is the order of the buttons. refresh() pairs button i with stage i, so m_choices
// must be filled by walking this array from its start.
constexpr std::array<DefectsWorkflowStage, 4> defectsSheetStages{
    DefectsWorkflowStage::arrangeMeeting, DefectsWorkflowStage::meetingScheduled,
    DefectsWorkflowStage::snaggingArranged, DefectsWorkflowStage::completed};

// Decides in one place which stages carry a date. The constructor, selectStage(), dateText(),
// refresh() and result() all ask it, so the date button and the need for a date stay in step.
bool datedDefectsStage(DefectsWorkflowStage stage) {
    return stage == DefectsWorkflowStage::meetingScheduled || stage == DefectsWorkflowStage::snaggingArranged;
}

// Takes the label from a state with nothing but the stage set, so the buttons get their wording
// from displayLabel(), as the message after saving does.
QString defectsStageLabel(DefectsWorkflowStage stage) {
    DefectsWorkflowState bare;
    bare.stage = stage;
    return bare.displayLabel();
}

// The container is tested when the save runs, not when the service was bound, because it may have
// been destroyed in between. A missing container and a missing storage end in the same AppError,
// which the caller receives on awaiting the task. The strings are taken by value so that they live
// in the coroutine's frame while it is suspended.
QCoro::Task<> saveWorkflowThroughStorage(QPointer<state::ProviderContainer> container, QString projectId,
                                         QString json) {
    const auto storage = container ? container->read(defectsWorkflowStorageProvider) : nullptr;
    if (!storage) {
        throw AppError(QString::fromUtf8(defectsStageFailedMessage));
    }
    co_await storage->saveDefectsWorkflowJson(projectId, json);
}

QCoro::Task<> updateStatusThroughRepository(QPointer<state::ProviderContainer> container, QString projectId,
                                            ProjectStatus status) {
    const auto projects = container ? container->read(projectsRepositoryProvider) : nullptr;
    if (!projects) {
        throw AppError(QString::fromUtf8(defectsStageFailedMessage));
    }
    co_await projects->updateStatus(projectId, status);
}

} // namespace

// The functions capture a QPointer to the container and not the widget, so they can be kept after
// `context` is gone; called without a container they throw. `now` keeps its default, the current
// UTC time.
MobileDefectsWorkflowServices MobileDefectsWorkflowServices::standard(QWidget *context) {
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    MobileDefectsWorkflowServices services;
    services.saveWorkflow = [container](QString projectId, QString json) {
        return saveWorkflowThroughStorage(container, std::move(projectId), std::move(json));
    };
    services.updateStatus = [container](QString projectId, ProjectStatus status) {
        return updateStatusThroughRepository(container, std::move(projectId), status);
    };
    return services;
}

// The date is taken over only when the opening stage is dated: a completed state that still
// carries a scheduled date starts with m_date empty. m_original keeps the whole state for result()
// to build on.
MobileDefectsWorkflowSheet::MobileDefectsWorkflowSheet(DefectsWorkflowState state, std::function<QDateTime()> now,
                                                       QWidget *parent)
    : QWidget(parent), m_original(state), m_stage(state.stage),
      m_date(datedDefectsStage(state.stage) ? state.scheduledDate : std::nullopt), m_now(std::move(now)) {
    setObjectName(QStringLiteral("mobileDefectsWorkflowSheet"));
    m_picker = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(
        sizedLabel(QStringLiteral("Select the current stage"), 14, QFont::Bold, QStringLiteral("primary")));
    for (DefectsWorkflowStage stage : defectsSheetStages) {
        auto *choice = new QPushButton(defectsStageLabel(stage));
        choice->setObjectName(QStringLiteral("defectsStageChoice"));
        choice->setCheckable(true);
        setStyleRole(choice, "variant", QStringLiteral("segment"));
        choice->setMinimumHeight(48);
        connect(choice, &QPushButton::clicked, this, [this, stage] { selectStage(stage); });
        column->addWidget(choice);
        m_choices.append(choice);
    }
    m_dateButton = new QPushButton;
    m_dateButton->setObjectName(QStringLiteral("defectsStageDate"));
    m_dateButton->setMinimumHeight(48);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { async::detach(pickDate(), this, lcSite); });
    column->addWidget(m_dateButton);
    m_note = sizedLabel(QStringLiteral("Completing this stage closes the project "
                                       "and removes this notification."),
                        13, QFont::Normal, QStringLiteral("muted"));
    column->addWidget(m_note);
    m_save = siteActionButton(QStringLiteral("Save defects stage"), QStringLiteral("save"), [this] { save(); });
    m_save->setObjectName(QStringLiteral("defectsStageSave"));
    column->addWidget(m_save);
    // Must come last, because refresh() writes to the choices, the date button, the note and the
    // save button.
    refresh();
}

void MobileDefectsWorkflowSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The save takes the height of the form the sheet now shows in.
    remeasureSiteAction(m_save);
}

QColor MobileDefectsWorkflowSheet::accent() const { return site::defectsStageColour(m_stage); }

// Moving between the two dated stages keeps the date, while passing through an undated one drops
// it. With 12 May set, meetingScheduled to snaggingArranged still shows 12 May; going on to
// completed and back to meetingScheduled shows no date, and the save stays disabled until one is
// picked.
void MobileDefectsWorkflowSheet::selectStage(DefectsWorkflowStage stage) {
    m_stage = stage;
    if (!datedDefectsStage(stage)) {
        m_date.reset();
    }
    refresh();
}

QString MobileDefectsWorkflowSheet::dateText() const {
    if (!datedDefectsStage(m_stage)) {
        return QString();
    }
    return m_date ? formatDatePattern(*m_date, u"EEEE d MMMM yyyy") : QStringLiteral("Select scheduled date");
}

// isHidden() tells the note's own state, so the answer holds before the sheet is on screen;
// isVisible() would be false until the parents are shown too.
bool MobileDefectsWorkflowSheet::completionNoteShown() const { return !m_note->isHidden(); }

void MobileDefectsWorkflowSheet::refresh() {
    const QColor colour = accent();
    for (int i = 0; i < m_choices.size(); ++i) {
        const bool chosen = defectsSheetStages.at(i) == m_stage;
        QPushButton *choice = m_choices.at(i);
        // A click flips a checkable button, so clicking the stage already chosen would leave it
        // unchecked; setting it again from m_stage undoes that. setChecked() does not emit
        // clicked(), so selectStage() is not entered again.
        choice->setChecked(chosen);
        const QColor mark =
            chosen ? site::defectsStageColour(defectsSheetStages.at(i)) : QColor::fromRgba(siteRole::mutedText);
        choice->setIcon(
            materialIcon(chosen ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), mark, 20));
    }
    m_dateButton->setVisible(datedDefectsStage(m_stage));
    m_dateButton->setText(dateText());
    m_dateButton->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 12px;").arg(colour.name()));
    m_note->setVisible(m_stage == DefectsWorkflowStage::completed);
    m_save->setHue(colour);
    m_save->setEnabled(result().has_value());
}

// The picker is copied into the coroutine so that the function object lasts through the wait even
// if the sheet is deleted or setPicker() replaces it. After the wait `self` is tested before a
// member is touched. A cancelled picker leaves the earlier date in place.
QCoro::Task<> MobileDefectsWorkflowSheet::pickDate() {
    QPointer<MobileDefectsWorkflowSheet> self(this);
    const auto picker = m_picker;
    const QDate initial = m_date.value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await picker(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked) {
        co_return;
    }
    self->m_date = *picked;
    self->refresh();
}

// Starts from a copy of m_original so that fields this form does not edit carry over. An undated
// stage clears scheduledDate even when the original had one. The clock is read on each call, so
// the state that save() emits carries the time of saving, not of opening.
std::optional<DefectsWorkflowState> MobileDefectsWorkflowSheet::result() const {
    const bool dated = datedDefectsStage(m_stage);
    if (dated && !m_date) {
        return std::nullopt;
    }
    DefectsWorkflowState state = m_original;
    state.stage = m_stage;
    state.scheduledDate = dated ? m_date : std::nullopt;
    state.updatedAt = m_now().toUTC();
    return state;
}

void MobileDefectsWorkflowSheet::save() {
    if (const std::optional<DefectsWorkflowState> state = result()) {
        Q_EMIT chosen(*state);
    }
}

QCoro::Task<> saveMobileDefectsWorkflow(QWidget *context, MobileDefectsWorkflowServices services, Project project,
                                        DefectsWorkflowState state) {
    QPointer<QWidget> at(context);
    const bool completed = state.stage == DefectsWorkflowStage::completed;
    QString failure;
    try {
        const QString json = QString::fromUtf8(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact));
        auto saving = services.saveWorkflow(project.id, json);
        co_await std::move(saving);
        // Reached only when the document was stored: if saveWorkflow throws, the project's status
        // is left alone.
        if (completed) {
            auto completing = services.updateStatus(project.id, ProjectStatus::completed);
            co_await std::move(completing);
        }
    } catch (const ProjectCompletionException &refused) {
        failure = refused.message();
    } catch (const std::exception &) {
        failure = QString::fromUtf8(defectsStageFailedMessage);
    }
    // `context` may have been destroyed during the waits. The stores have been attempted by then,
    // so only the message is dropped.
    if (!at) {
        co_return;
    }
    if (!failure.isEmpty()) {
        showTransientMessage(at, failure);
        co_return;
    }
    showTransientMessage(at, completed ? QString::fromUtf8(defectsCompletedMessage)
                                       : QStringLiteral("Defects stage updated to ") + state.displayLabel() +
                                             QLatin1Char('.'));
}

QCoro::Task<> showMobileDefectsWorkflowSheet(QWidget *context, Project project, DefectsWorkflowState state,
                                             std::optional<MobileDefectsWorkflowServices> given) {
    QPointer<QWidget> at(context);
    const MobileDefectsWorkflowServices services = given ? *given : MobileDefectsWorkflowServices::standard(context);
    auto *form = new MobileDefectsWorkflowSheet(state, services.now);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("assignment_turned_in"), form->accent(),
                                             QStringLiteral("Defects review"), form);
    sheet->setObjectName(QStringLiteral("mobileDefectsWorkflow"));
    // Shared between this coroutine and the connection, so the choice can still be read after the
    // sheet has closed. Dismissing the sheet without saving leaves it empty, and nothing is
    // stored.
    auto chosen = std::make_shared<std::optional<DefectsWorkflowState>>();
    QObject::connect(form, &MobileDefectsWorkflowSheet::chosen, sheet, [sheet, chosen](DefectsWorkflowState picked) {
        *chosen = picked;
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    if (!at || !*chosen) {
        co_return;
    }
    auto saving = saveMobileDefectsWorkflow(at, services, project, **chosen);
    co_await std::move(saving);
}

} // namespace pellorin::site
