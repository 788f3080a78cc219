#pragma once

#include "core/ports/port.h"
#include "model/records/data/design_register_pdf_service.h"
#include "model/records/domain/design_record.h"
#include "features/design/domain/design_workspace_rules.h"
#include "model/projects/domain/project.h"
#include "model/report_log/data/report_export_log.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
class PellorinSpinner;
} // namespace pellorin

namespace pellorin::design {

class DesignRegisterDetails;
class DesignRegisterModel;
class DesignRegisterTable;

// How a caller opens the design workspace: the project, and whether it comes for a tender's planning
// project, from the Project Action Log, or for a known tender.
struct DesignWorkspaceOpening {
    QString projectId;
    bool tenderPlanning = false;
    bool fromActionLog = false;
    std::optional<QString> tenderId;
};

// What the page reaches outside itself; each left empty uses the app's own.
struct DesignWorkspaceServices {
    // Opens an evidence link in the browser; answers whether it opened.
    std::function<bool(const QUrl &)> openEvidence;
    // Loads the workspace's title-block defaults for the PDF.
    std::function<QCoro::Task<ProgrammeTitleDefaults>(QWidget *)> titleDefaults;
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults, Project, QList<DesignRecord>,
                                          DesignRegisterPdfOptions)>
        buildPdf;
    // Enters an issued PDF in the report export log.
    std::function<QCoro::Task<>(PdfReportExport)> recordExport;
    // Asks for a date (initial, first, last) in the rows and the editor.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)> pickDate;
    // The clock that decides what is overdue.
    std::function<QDateTime()> now;
};

// The company checklist templates control belongs to another feature; the composition root hands the
// page a way to make it (workspace, sheet key, apply action) and to give it the register's entries
// again.
struct DesignTemplateControlPort {
    std::function<QWidget *(QString workspaceId, QString sheetKey,
                            std::function<QCoro::Task<>(QList<QJsonObject>)> apply)>
        create;
    std::function<void(QWidget *, QList<QJsonObject>)> setEntries;
};
inline const Port<DesignTemplateControlPort> designTemplateControlPort =
    declarePort<DesignTemplateControlPort>("designTemplateControlPort");

// The design management register of one project: records grouped by RIBA stage with filters and
// search, the issued-information view, the PDF export, the revision history, and (while the register
// is editable) adding, editing, deleting and seeding records. The register is a table over a keyed
// model (DesignRegisterTable): a refresh lays the new list over the rows shown, so rows that did not
// change stay as they are (with the current cell, an open editor and unsaved edits), and a changed
// record reaches its row in place. Edits made in the table are saved as they are committed; while one
// is unsaved (or typed into an open editor) refreshes and closing are held back. The details of a
// record show under the table for the current row once asked for.
class DesignWorkspacePage : public QWidget {
    Q_OBJECT

public:
    explicit DesignWorkspacePage(DesignWorkspaceOpening opening, DesignWorkspaceServices services = {},
                                 QWidget *parent = nullptr);
    ~DesignWorkspacePage() override;

    const DesignWorkspaceOpening &opening() const { return m_opening; }
    bool teamRegister() const { return !m_opening.fromActionLog; }
    bool designEnabled() const;
    bool editable() const;
    // The rows on screen, in order.
    const QList<DesignRecord> &visibleRecords() const { return m_visible; }
    DesignRegisterModel *registerModel() const { return m_model; }
    DesignRegisterTable *registerTable() const { return m_table; }
    // The details under the table (shown for the current record once asked for).
    DesignRegisterDetails *details() const { return m_details; }
    // Whether anything typed is not saved yet: a pending edit, a save running, or an open editor.
    bool hasUnsavedWork() const;
    DesignRegisterView view() const { return m_view; }
    // The tender whose workflow step the header shows, once known.
    std::optional<QString> tenderId() const;

    void setSearchText(const QString &text);
    void setIssuedView(bool on);

    // The page's actions; each shows its own failure message.
    void refresh();
    QCoro::Task<> exportView();
    QCoro::Task<> showHistory();
    QCoro::Task<> addRecord();
    QCoro::Task<> edit(std::optional<DesignRecord> record, DesignRecordKind kind);
    QCoro::Task<> deleteRecord(QString recordId);
    QCoro::Task<> changeStatus(QString recordId, DesignRecordStatus status);
    QCoro::Task<bool> saveUpdate(QString recordId, QString text);
    QCoro::Task<bool> saveInlineFields(QString recordId, QJsonObject changes);
    // Saves the record's pending edits with its current update (again while edits keep coming).
    QCoro::Task<> saveRow(QString recordId);
    // The register's choices for a record: the status menu, the RIBA stage menu, the due date picker.
    void openStatusMenu(const QString &recordId);
    void openStageMenu(const QString &recordId);
    QCoro::Task<> pickDueDate(QString recordId);
    QCoro::Task<> chooseStatus(QString recordId, DesignRecordStatus status);
    // Shows the details of the record under the table, or hides them when they are shown.
    void toggleDetails(const QString &recordId);
    QCoro::Task<> setDesignStage();
    QCoro::Task<> addSuggestedChecklist();
    // The company template's apply: builds every chosen entry first, then adds those not present.
    QCoro::Task<> applyCompanyTemplate(QList<QJsonObject> entries);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Closing the page saves what is typed into an open editor.
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void follow();
    void followIssued();
    void rebuild();
    void rebuildRows();
    void relayout();
    // The page scrolls to keep the keyboard's cell in view; the details follow the current record.
    void keepCurrentInView();
    void showDetailsOfCurrent();
    void actOn(const QString &recordId, const QString &action);
    std::optional<Project> project() const;
    const state::AsyncValue<QList<DesignRecord>> &shownList() const;
    QWidget *evidenceControl(const QString &evidence);
    QDateTime now() const;
    std::optional<DesignRecord> currentRecord(const QString &recordId) const;
    void invalidateRegister();
    void invalidateIssued();
    QCoro::Task<> openEvidence(QUrl url);

    DesignWorkspaceOpening m_opening;
    DesignWorkspaceServices m_services;
    DesignRegisterView m_view;
    QList<DesignRecord> m_visible;

    state::AsyncValue<Project> m_project;
    state::AsyncValue<QList<DesignRecord>> m_records;
    state::AsyncValue<QList<DesignRecord>> m_issued;
    bool m_followingIssued = false;
    bool m_canEdit = false;
    bool m_canApprove = false;
    bool m_logAccess = false;
    std::optional<QString> m_projectTender;
    bool m_modelReady = false;
    DesignRegisterModel *m_model = nullptr;
    DesignRegisterTable *m_table = nullptr;
    DesignRegisterDetails *m_details = nullptr;

    QLabel *m_title = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_stateArea = nullptr;
    PellorinSpinner *m_spinner = nullptr;
    QLabel *m_stateText = nullptr;
    PellorinButton *m_retry = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_projectName = nullptr;
    QLabel *m_routeTag = nullptr;
    QLabel *m_statusTag = nullptr;
    QLabel *m_countTag = nullptr;
    QBoxLayout *m_workflowSlot = nullptr;
    QWidget *m_workflowButton = nullptr;
    QString m_workflowTender;
    QLabel *m_stageLine = nullptr;
    PellorinButton *m_stageButton = nullptr;
    QLabel *m_notEnabled = nullptr;
    PellorinButton *m_portfolio = nullptr;
    PellorinButton *m_projectActions = nullptr;
    PellorinButton *m_programme = nullptr;
    PellorinButton *m_export = nullptr;
    PellorinButton *m_history = nullptr;
    PellorinButton *m_healthCheck = nullptr;
    QBoxLayout *m_tenderCardSlot = nullptr;
    QWidget *m_tenderCard = nullptr;
    QString m_tenderCardTender;
    QLabel *m_kindCaption = nullptr;
    QComboBox *m_kindFilter = nullptr;
    QComboBox *m_stageFilter = nullptr;
    QList<PellorinButton *> m_chips;
    QBoxLayout *m_searchRow = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_issuedSwitch = nullptr;
    PellorinButton *m_add = nullptr;
    PellorinButton *m_checklist = nullptr;
    QLabel *m_readOnly = nullptr;
    QVBoxLayout *m_templateSlot = nullptr;
    QWidget *m_templateControl = nullptr;
    QLabel *m_empty = nullptr;
};

// Opens the design workspace over the window of `context`, the whole window, until it is closed.
QCoro::Task<> pushDesignWorkspacePage(QWidget *context, DesignWorkspaceOpening opening);

// Registers the page by name ("DesignWorkspacePage"; arguments "id", "tenderPlanning",
// "fromActionLog", "tenderId") for the screens that open it.
void registerDesignPages();

} // namespace pellorin::design
