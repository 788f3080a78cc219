#pragma once

#include "model/projects/data/project_form_pipeline.h"
#include "features/projects/data/project_form_loaders.h"
#include "features/projects/domain/project_form_setup.h"
#include "core/session/access_records.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStandardItemModel;
class QToolButton;

namespace pellorin {
class ProjectsRepository;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::projects {

class FormMenuPicker;
class ProcurementRouteFields;
class DefectsPeriodSummaryView;
class RetentionReleasePreview;

// What opened the form.
struct ProjectFormOptions {
    std::optional<Project> project; // none: a new project
    std::optional<QString> workspaceId;
    std::optional<ProjectStatus> initialStatus;
    bool mobile = false;
    // The stage chosen in the site app; "Lead", "Tendering" and "Tender Submitted" make a pipeline
    // entry (a lead, and a received tender for the tender stages) instead of a project row.
    std::optional<QString> creationStage;

    bool pipeline() const;
};

// The project form: a new project or an existing one's details, its commercial baseline, defects
// period and contract weather settings, saved as one project with its contract settings (or, from the
// site app at a pipeline stage, as a lead and tender). Refusals are said at the foot of the form and
// change nothing; a failed save keeps every entry.
class ProjectFormSheet : public DialogFrame {
    Q_OBJECT

public:
    // What the form reads and writes outside itself; `fromContainer` binds the app's.
    struct Services {
        ProjectFormSources sources;
        std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate initial, QDate first, QDate last)> pickDate;
        std::function<QCoro::Task<std::optional<double>>(QWidget *, bool purchaseOrder, std::optional<double> current,
                                                         std::optional<double> letterOfIntent)>
            requestValue;
        std::function<QCoro::Task<std::optional<WorkspaceMember>>()> currentMember;
        std::shared_ptr<ProjectsRepository> projects;
        std::function<QCoro::Task<>(QString projectId, ProjectContractSettings settings)> saveContractSettings;
        ProjectFormPipeline pipeline;
        // A short message at the foot of the window the form was opened over.
        std::function<void(QString)> announce;

        static Services fromContainer(state::ProviderContainer &container, QWidget *screen);
    };

    ProjectFormSheet(ProjectFormOptions options, Services services, QWidget *parent = nullptr);

    QCoro::Task<> save();
    QCoro::Task<> loadProcurementDefault();
    QCoro::Task<> pickStart();
    QCoro::Task<> pickHandover();
    QCoro::Task<> pickDefectsStart();
    QCoro::Task<> pickDefectsEnd();
    QCoro::Task<> pickDefectsInspection();
    QCoro::Task<> pickOrderReceived(QString status);
    QCoro::Task<> pickBackgroundDate(int index); // tender, follow-up, last contact
    void pickStatus(ProjectStatus status);
    void pickDefectsPeriod(int choice);
    void chooseKnownClient(const ProjectClientProfile &client);

    const ProjectFormSetup &state() const { return m_form; }
    bool isSaving() const { return m_saving; }
    QString messageText() const; // the last refusal or failure shown at the foot
    QString requestId() const { return m_requestId; }
    std::optional<QString> leadId() const { return m_leadId; }
    QStringList suggestionNames() const;
    // The suggestions as the popup shows them: the name, and under it the client's details.
    QStringList suggestionTexts() const;

    // The form's controls, for its tests.
    QLineEdit *field(const QString &label) const { return m_fields.value(label); }
    // The client field's arrow that lists every previous client.
    QAction *previousClientsAction() const { return m_previousClients; }
    QCheckBox *durationSwitch() const { return m_durationSwitch; }
    QPushButton *weeksButton() const { return m_weeks; }
    QPushButton *daysButton() const { return m_days; }
    FormMenuPicker *orderReceived() const { return m_orderReceived; }
    FormMenuPicker *statusPicker() const { return m_status; }
    FormMenuPicker *defectsPicker() const { return m_defectsPeriod; }
    RetentionReleasePreview *retentionPreview() const { return m_preview; }
    DefectsPeriodSummaryView *defectsSummary() const { return m_summary; }
    QLineEdit *contractField() const { return m_contract; }
    QLabel *contractLabel() const { return m_contractLabel; }
    QWidget *backgroundSection() const { return m_background; }
    QWidget *customPeriodRow() const { return m_customRow; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *closeButton() const { return m_closeTool; }
    QPushButton *retryDefaultButton() const { return m_retryDefault; }

    void reject() override;

private:
    QLineEdit *addField(QLayout *into, const QString &label, QString *bound, bool voice = true);
    QWidget *section(const QString &icon, const QString &title, QWidget *content);
    QWidget *identitySection();
    QWidget *clientSection();
    QWidget *backgroundSectionView();
    QWidget *commercialSection();
    QWidget *weatherSection();
    void refresh();
    void updateHandoverFromDuration();
    void ensureDefectsDefaults();
    void recalculateDefectsDates();
    void updateContractFromAuthorisation();
    void showSuggestions(QList<ProjectClientProfile> offered);
    void updateSuggestions();
    void setSaving(bool saving);
    void say(const QString &message);
    QCoro::Task<std::optional<QDate>> pick(QDate initial, QDate first, QDate last);
    QCoro::Task<> saveDelivery();
    QCoro::Task<> savePipeline();
    Project projectValues(const QString &workspaceId, ProjectStatus stored) const;
    ProjectContractSettings contractSettings() const;
    QString pipelineDateLabel(const QString &label, const std::optional<QDate> &date) const;

    ProjectFormOptions m_options;
    Services m_services;
    ProjectFormSetup m_form;
    QString m_requestId;
    QString m_duration;
    bool m_durationInWeeks = true;
    bool m_handoverFromDuration = false;
    bool m_saving = false;
    bool m_refreshing = false;
    std::optional<QString> m_leadId;
    std::optional<QString> m_tenderId;
    std::optional<QString> m_planningProjectId;

    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QLineEdit *> m_detailFields;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_authorisedNote = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_handoverButton = nullptr;
    QCheckBox *m_durationSwitch = nullptr;
    QWidget *m_durationRow = nullptr;
    QPushButton *m_weeks = nullptr;
    QPushButton *m_days = nullptr;
    QLineEdit *m_clientName = nullptr;
    QCompleter *m_completer = nullptr;
    QStandardItemModel *m_suggestions = nullptr;
    QList<ProjectClientProfile> m_offered;
    QLabel *m_clientHint = nullptr;
    QWidget *m_background = nullptr;
    QList<QPushButton *> m_pipelineDates;
    FormMenuPicker *m_orderReceived = nullptr;
    QLabel *m_contractLabel = nullptr;
    QLineEdit *m_contract = nullptr;
    QProgressBar *m_defaultLoading = nullptr;
    QPushButton *m_retryDefault = nullptr;
    ProcurementRouteFields *m_routeFields = nullptr;
    QAction *m_previousClients = nullptr;
    FormMenuPicker *m_status = nullptr;
    FormMenuPicker *m_defectsPeriod = nullptr;
    QWidget *m_customRow = nullptr;
    QLineEdit *m_retention = nullptr;
    RetentionReleasePreview *m_preview = nullptr;
    QWidget *m_defectsBlock = nullptr;
    DefectsPeriodSummaryView *m_summary = nullptr;
    QPushButton *m_defectsStartButton = nullptr;
    QPushButton *m_defectsEndButton = nullptr;
    QPushButton *m_inspectionButton = nullptr;
    QLabel *m_message = nullptr;
    QToolButton *m_closeTool = nullptr;
    QPushButton *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
};

// Opens the project form over `context` with the app's services; completes when it closes.
QCoro::Task<> showProjectFormSheet(QWidget *context, ProjectFormOptions options);

} // namespace pellorin::projects
