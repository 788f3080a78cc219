#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"
#include "features/project_records/domain/checklist_import.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/drawing_shelf.h"
#include "features/project_records/presentation/record_commands.h"
#include "features/project_records/presentation/photo_evidence_gallery.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/snag_overview.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QPushButton;

namespace pellorin {
class DesktopPortalShell;
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::project_records {

// What the company checklist templates control is built with: the workspace, the sheet key
// ("records:" and the section's label), the section's records as entries, and the command that
// adds chosen entries to the project.
struct ChecklistControlRequest {
    QWidget *context = nullptr; // the page the control is made for
    QString workspaceId;
    QString sheetKey;
    QList<ChecklistEntry> currentEntries;
    std::function<QCoro::Task<>(QList<ChecklistEntry>)> importEntries;
};

// Makes the company checklist templates control, and hands it the section's entries again when
// they change. The page keeps one control per sheet key across its redraws, so an apply that is
// still running is not cut off when the imported records arrive.
struct ChecklistControlPort {
    std::function<QWidget *(ChecklistControlRequest)> create;
    std::function<void(QWidget *, QList<ChecklistEntry>)> setEntries;
};

// The company checklist templates control of the app (another feature's screen, bound in the
// composition root); the standard services read it from the page's container.
inline const Port<ChecklistControlPort> standardChecklistControlPort =
    declarePort<ChecklistControlPort>("standardChecklistControlPort");

// A register export or review link asked for from the page: which one, for which records.
struct RegisterExportRequest {
    enum class Kind {
        sectionPdf,
        collatedDiary,
        photoLogRange,
        dayPdf,
        rfiLink,
        actionLink,
        csv,
        snagClientLink,
        tradeLink
    };
    Kind kind = Kind::sectionPdf;
    Project project;
    QList<ProjectActionItem> records;    // the records of the export
    QList<ProjectActionItem> allRecords; // every record as loaded
    QString sectionLabel;
    std::optional<QString> title;
    std::optional<QString> fileNameSuffix;
    std::optional<QDate> day;
    std::optional<records::DesktopSnagListGroup> snagList; // the list of a snag list link
    // The page's busy flag: PDFs and client links run under it, one at a time.
    std::function<bool()> isBusy;
    std::function<void(bool)> setBusy;
};

// The desktop register of one project's records (site notes, meeting notes, RFIs, actions,
// variations, early warnings, H&S, diary entries, snags, survey items and photo evidence): one
// section at a time, with the command bar, section tabs, workflow filter and the records grouped by
// day; status changes, deletes with renumbering, edits and diary entries. It watches the project's
// record providers, which read again after every write and on every refresh pulse.
class ProjectActionsPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        std::optional<Project> project;
        std::optional<QString> returnPath;
        std::optional<QString> initialSection;
        std::function<void()> onBack;
    };

    struct Services {
        // The record commands' services; the app's when empty.
        std::function<RecordCommands::Services(QWidget *)> commands;
        // The drawing commands' services; the app's when empty.
        std::function<DrawingCommands::Services(QWidget *)> drawings;
        // The company checklist templates control (the standard services: standardChecklistControlPort
        // of the page's container); none shows none.
        ChecklistControlPort checklistControl;
        // The register's exports and review links; completes when done. A PDF or client link sets
        // the page's busy flag through the request for as long as it runs.
        std::function<QCoro::Task<>(QWidget *, RegisterExportRequest)> runExport;
        // Where the router is now ("from" is read from it); the app's navigation when empty.
        std::function<QString()> currentLocation;
        std::function<void(QString)> navigate;

        static Services standard();
    };

    explicit ProjectActionsPage(Options options, QWidget *parent = nullptr);
    ProjectActionsPage(Options options, Services services, QWidget *parent = nullptr);
    ~ProjectActionsPage() override;

    QString sectionLabel() const { return m_sectionLabel; }
    QString workflowFilter() const { return m_workflowFilter; }
    std::optional<QString> selectedSnagList() const { return m_selectedSnagList; }
    std::optional<QString> selectedSurveyReport() const { return m_selectedSurveyReport; }
    int photoPageSize() const { return m_photoPageSize; }
    bool busy() const { return m_busy; }
    DesktopPortalShell *shell() const { return m_shell; }
    // The top-bar button with that label, if shown.
    QPushButton *topBarButton(const QString &objectName) const;

    void selectSection(const QString &label);
    void setWorkflowFilter(const QString &filter);
    void loadMorePhotos();

    // The checklist import: adds the chosen entries the project does not hold yet, one at a time.
    QCoro::Task<> importChecklistEntries(QList<ChecklistEntry> entries);

    // The back control's label and width for where the page was opened from.
    struct BackControl {
        QString label;
        QString tooltip;
        int width = 156;
        std::optional<QString> frameLabel;
    };
    static BackControl backControlFor(bool fromNotifications, const std::optional<QString> &returnPath,
                                      const QString &sectionLabel);

private:
    void follow(state::ProviderContainer &container);
    void followRecords();
    void rebuild();
    QWidget *buildBody(const Project &project);
    QWidget *buildContent(const Project &project, const QList<ProjectActionItem> &records);
    QList<QWidget *> topBarControls(const Project &project, bool fromNotifications);
    bool fromNotifications() const;
    void runExport(RegisterExportRequest request);
    RecordRowCommands rowCommands(const Project &project);
    QWidget *snagOverview(const Project &project, const QList<ProjectActionItem> &all,
                          const QList<ProjectActionItem> &snags, RecordRowCommands commands);
    DesktopSnagOverview::Inputs snagOverviewInputs(const Project &project, const QList<ProjectActionItem> &all,
                                                   const QList<ProjectActionItem> &snags, RecordRowCommands commands);
    // What the frame around the Snag List section shows besides the records.
    QString snagShellKey(const Project &project) const;
    // Hands a refresh's records to the snag overview on screen; false when the page must be redrawn.
    bool refreshSnagOverview();
    ActionRegister::Inputs registerInputs(const Project &project, const QList<ProjectActionItem> &all,
                                          const QList<ProjectActionItem> &filtered);
    PhotoEvidenceGallery::Inputs galleryInputs(const QList<ProjectActionItem> &all,
                                               const QList<ProjectActionItem> &filtered, RecordDayExport exportDay);
    // What the frame around a register section shows besides the records.
    QString registerKey(const Project &project) const;
    // Lays a refresh's records over the register on screen (its days, rows, counts and tabs); false
    // when the page must be redrawn.
    bool refreshRegister();
    void deleteSnagList(const Project &project, const records::DesktopSnagListGroup &group);
    QWidget *drawingPanel(const Project &project, records::DrawingShelf shelf, const QList<ProjectActionItem> &all);
    QWidget *siteSurveyOverview(const Project &project, const QList<ProjectActionItem> &all,
                                const QList<ProjectActionItem> &surveys, RecordRowCommands commands);
    void deleteSurveyReport(const Project &project, const records::SiteSurveyReportGroup &group);
    // Asks before deleting a group of the project's records ("list", "report"); after a delete the
    // page runs `afterDelete` and redraws.
    void deleteRecordGroup(const QString &projectId, const QList<ProjectActionItem> &records, const QString &title,
                           const QString &kind, std::function<void(ProjectActionsPage *)> afterDelete);

    Options m_options;
    Services m_services;
    std::unique_ptr<RecordCommands> m_commands;
    std::unique_ptr<DrawingCommands> m_drawings;
    QPointer<state::ProviderContainer> m_container;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    state::Subscription m_projectSubscription;
    state::Subscription m_recordsSubscription;
    QString m_sectionLabel = QStringLiteral("All");
    QString m_workflowFilter = QStringLiteral("All");
    int m_photoPageSize = 200;
    bool m_busy = false;
    QSet<QDate> m_expandedDays;                    // of the section shown
    std::optional<QString> m_selectedSnagList;     // the snag list open in the Snag List section
    std::optional<QString> m_selectedSurveyReport; // the report open in the Site Survey section
    QPointer<QWidget> m_checklist;                 // the checklist control, kept across redraws
    QPointer<DesktopSnagOverview> m_snagOverview;  // the Snag List section on screen, kept across refreshes
    QString m_snagShell;                           // snagShellKey of the frame it sits in
    QPointer<ActionRegister> m_register;           // the register section on screen, kept across refreshes
    QPointer<PhotoEvidenceGallery> m_gallery;      // the photo log on screen, kept across refreshes
    QPointer<QWidget> m_commandBar;                // the title bar above it, with the metrics
    QPointer<RecordSectionTabs> m_tabs;            // the section tabs above it, with their counts
    QString m_registerShell;                       // registerKey of the frame it sits in
    QString m_checklistKey;
    QVBoxLayout *m_host = nullptr;
    DesktopPortalShell *m_shell = nullptr;
};

} // namespace pellorin::project_records
