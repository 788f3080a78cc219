#pragma once

#include "core/session/access_records.h"
#include "features/labour/data/labour_model_session.h"
#include "features/labour/domain/labour_commercial_plan.h"
#include "model/labour/domain/labour_forecast.h"
#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
class PellorinButton;
} // namespace pellorin

namespace pellorin::labour {

class LabourCommercialBody;
class LabourOperationsBody;

// Whether a member may open the commercial view: an active member who is a company administrator
// or holds the commercial permission.
bool labourCommercialAccess(const std::optional<WorkspaceMember> &member);

// One project's labour model, in its operations view ("/projects/:id/labour-model") or its
// commercial view ("/projects/:id/labour-model/commercial"). The working copy, its load and its
// saves live in a session that outlives the page for the last save.
class ProjectLabourModelPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        bool commercial = false;
        std::optional<QString> backLabel;
        std::optional<QString> returnPath;
        // Set when the opener wants the back control to close the page.
        std::function<void()> onBack;
        // Opens the budget rates of a labour type in a statement before an extension week of a type
        // without rates is edited; none: the page's own budget rates dialog.
        std::function<QCoro::Task<>(QWidget *parent, QString roleId, QString statementId)> openRates;
    };

    explicit ProjectLabourModelPage(Options options, QWidget *parent = nullptr);
    ~ProjectLabourModelPage() override;

    LabourModelSession *session() const { return m_session.get(); }
    PellorinButton *saveButton() const;
    // The texts of the state shown in place of the body, empty with the body shown.
    QString stateText() const { return m_stateText; }
    QWidget *body() const { return m_body; }
    // The operations view's body; null in the commercial view, without weeks and before a model.
    LabourOperationsBody *operationsBody() const;
    // The commercial view's body; null in the operations view, without weeks and before a model.
    LabourCommercialBody *commercialView() const;
    PellorinButton *pdfButton() const;
    // The weeks either view shows, from the working model, the calendar and the project's dates.
    QList<QDate> projectWeeks() const;

    // The operations of the body, as its controls run them.
    void addRole();
    void editRole(const QString &roleId);
    void deleteRole(const QString &roleId);
    void editWeek(const QString &roleId, const QDate &week,
                  std::optional<LabourExtensionProposal> proposal = std::nullopt);
    void downloadOperationsPdf();
    // The commercial view's operations.
    void selectStatement(const QString &statementId);
    void declineProposal(const LabourExtensionProposal &proposal);
    void editCommercialRates(const QString &roleId, const QString &statementId);
    // `entryId` empty: a new entry starting on `initialWeek` (invalid: the current week).
    void editActualEntry(const QString &entryId, const QDate &initialWeek = {});
    void deleteActualEntry(const QString &entryId);
    // None: an extra forecast.
    void editForecastOverride(std::optional<LabourForecastLine> line);
    void deleteForecastOverride(const LabourForecastLine &line);
    // The actual labour log's selected week; none: all weeks.
    std::optional<QString> actualWeek() const { return m_actualWeek; }

private:
    void attach(state::ProviderContainer &container);
    void startSession(state::ProviderContainer &container);
    void rebuild();
    QString layoutSignature() const;
    void refreshSaveButton();
    QWidget *shell(QWidget *body, const std::optional<Project> &project);
    QWidget *statePanel(const QString &text, const QString &objectName);
    QWidget *modelView();
    QWidget *operationsView();
    QWidget *commercialBody();
    // After every edit of the working model: saves after the pause and redraws the body.
    void modelChanged();
    void refreshPdfButton();
    static QCoro::Task<> runAddRole(QPointer<ProjectLabourModelPage> page);
    static QCoro::Task<> runEditRole(QPointer<ProjectLabourModelPage> page, QString roleId);
    static QCoro::Task<> runDeleteRole(QPointer<ProjectLabourModelPage> page, QString roleId);
    static QCoro::Task<> runEditWeek(QPointer<ProjectLabourModelPage> page, QString roleId, QDate week,
                                     std::optional<LabourExtensionProposal> proposal);
    static QCoro::Task<> runEditRates(QPointer<ProjectLabourModelPage> page, QString roleId, QString statementId);
    static QCoro::Task<> runEditActual(QPointer<ProjectLabourModelPage> page, QString entryId, QDate initialWeek);
    static QCoro::Task<> runDeleteActual(QPointer<ProjectLabourModelPage> page, QString entryId);
    static QCoro::Task<> runEditForecast(QPointer<ProjectLabourModelPage> page, std::optional<LabourForecastLine> line);
    static QCoro::Task<> runDeleteForecast(QPointer<ProjectLabourModelPage> page, LabourForecastLine line);
    static QCoro::Task<> runDownloadPdf(QPointer<ProjectLabourModelPage> page, Project project);

    Options m_options;
    std::shared_ptr<LabourModelSession> m_session;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_body;
    QPointer<PellorinButton> m_save;
    QPointer<PellorinButton> m_pdf;
    QPointer<LabourOperationsBody> m_operations;
    QPointer<LabourCommercialBody> m_commercial;
    std::optional<QString> m_actualWeek;
    bool m_pdfBusy = false;
    QString m_stateText;
    QString m_signature;
};

} // namespace pellorin::labour
