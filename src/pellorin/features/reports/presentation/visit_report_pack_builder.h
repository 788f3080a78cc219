#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/data/site_visit_pack_files.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

// The client report pack store, as a visit pack reaches it: whether it takes packs, and a new pack's
// share token for the files (project, visit, pack title, week label, workspace). Bound in the
// composition root to the app's client report pack store.
struct VisitReportPackStore {
    std::function<QCoro::Task<bool>()> isAvailable;
    std::function<QCoro::Task<QString>(QList<site_visit_pack_files::VisitPackFile> files, QString projectId,
                                       QString siteReportId, QString title, QString weekLabel, QString workspaceId)>
        createPack;
};
inline const Port<VisitReportPackStore> visitReportPackStorePort =
    declarePort<VisitReportPackStore>("visitReportPackStorePort");

// What the pack builder reaches outside itself; the reports page fills it from its sources.
struct VisitPackServices {
    site_visit_pack_files::VisitPackBuilders builders;
    VisitReportPackStore store;
    std::function<QCoro::Task<>(PdfReportExport)> record;
    // Offers the ZIP for saving; answers whether it was written.
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)> saveZip;
    std::function<QCoro::Task<>(QWidget *context, QString subject, QString text)> shareLink;
    std::function<void()> refreshLog;
    QUrl backendAddress;
};

inline constexpr auto visitZipFailedMessage = "The report pack could not be prepared or shared. Please try again.";
inline constexpr auto visitLinkFailedPrefix = "The client link could not be created: ";
inline constexpr auto visitLinkLogFailedPrefix = "The client link is ready, but the report log could not be updated: ";
inline constexpr auto visitNoWorkspaceMessage = "This project is not linked to a workspace.";

// The pack's link: the backend address, "/functions/v1/client-report-pack" and the token.
QString visitPackLink(const QUrl &backendAddress, const QString &token);

// The visit report pack dialog: a row per PDF of the visit, then a ZIP saved through the save panel
// or a client link. Modal; a click outside it does nothing; while a pack is made every control is
// disabled.
class VisitReportPackBuilder : public DialogFrame {
    Q_OBJECT
public:
    VisitReportPackBuilder(QWidget *parent, VisitPackServices services, Project project, ProjectActionItem visit,
                           QList<ProjectActionItem> records, bool linkAvailable);

    QList<site_visit_exports::VisitReportType> available() const { return m_available; }
    QList<site_visit_exports::VisitReportType> selected() const { return m_selected; }
    void setSelected(site_visit_exports::VisitReportType type, bool on);
    bool busy() const { return m_busy; }
    // The link the dialog closed with; none otherwise.
    const std::optional<QString> &link() const { return m_link; }

    // The two paths; each returns when it has ended.
    QCoro::Task<> makeZip();
    QCoro::Task<> makeLink();

protected:
    void reject() override;

private:
    void setBusy(bool busy);
    void applyState();

    VisitPackServices m_services;
    Project m_project;
    ProjectActionItem m_visit;
    QList<ProjectActionItem> m_records;
    bool m_linkAvailable = false;
    bool m_busy = false;
    QList<site_visit_exports::VisitReportType> m_available;
    QList<site_visit_exports::VisitReportType> m_selected;
    std::optional<QString> m_link;
    QList<std::pair<site_visit_exports::VisitReportType, QPointer<QCheckBox>>> m_rows;
    QPointer<PellorinButton> m_cancel;
    QPointer<PellorinButton> m_zip;
    QPointer<PellorinButton> m_linkButton;
};

// Opens the builder for one visit once the store has said (within 3 s) whether it takes packs, and
// when it closes with a link shares it. Returns when all that is done.
QCoro::Task<> showDesktopVisitReportPackBuilder(QWidget *context, VisitPackServices services, Project project,
                                                ProjectActionItem visit, QList<ProjectActionItem> records);

} // namespace pellorin::reports
