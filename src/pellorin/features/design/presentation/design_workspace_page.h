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

class DesignRegisterRow;
class DesignRegisterRowsModel;
class ModelWidgetsColumn;
class PellorinButton;
class PellorinSpinner;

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
// is editable) adding, editing, deleting and seeding records. The rows follow a keyed row model: a
// refresh lays the new list over the rows shown, so rows and headings that did not change stay as
// they are (with their scroll position, focus and unsaved edits), and a changed record is given to
// its row in place.
class DesignWorkspacePage : public QWidget {
    Q_OBJECT

public:
    // Past this many visible records, rows are built a batch at a time as they scroll into view.
    static constexpr qsizetype lazyRowThreshold = 300;
    static constexpr qsizetype lazyRowBatch = 200;

    explicit DesignWorkspacePage(DesignWorkspaceOpening opening, DesignWorkspaceServices services = {},
                                 QWidget *parent = nullptr);
    ~DesignWorkspacePage() override;

    const DesignWorkspaceOpening &opening() const { return m_opening; }
    bool teamRegister() const { return !m_opening.fromActionLog; }
    bool designEnabled() const;
    bool editable() const;
    // The rows on screen, in order.
    const QList<DesignRecord> &visibleRecords() const { return m_visible; }
    DesignRegisterRow *row(const QString &recordId) const { return m_rows.value(recordId); }
    // How many rows have been built (a long register builds them as they scroll into view).
    qsizetype builtRows() const { return m_rows.size(); }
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
    QCoro::Task<> setDesignStage();
    QCoro::Task<> addSuggestedChecklist();
    // The company template's apply: builds every chosen entry first, then adds those not present.
    QCoro::Task<> applyCompanyTemplate(QList<QJsonObject> entries);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void follow();
    void followIssued();
    void rebuild();
    void rebuildRows(const std::optional<Project> &project);
    void relayout();
    // The kept row of the record, given the record, or a new one kept from now on.
    DesignRegisterRow *rowFor(const DesignRecord &record);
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
    std::optional<bool> m_rowsEditable; // what the rows on screen were built for
    bool m_rowsApprove = false;
    qsizetype m_rowBudget = lazyRowBatch;

    // Every row built, by record id: those of listed records that a filter hides keep their edits.
    QHash<QString, DesignRegisterRow *> m_rows;
    DesignRegisterRowsModel *m_rowModel = nullptr;
    ModelWidgetsColumn *m_rowView = nullptr;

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

} // namespace pellorin
