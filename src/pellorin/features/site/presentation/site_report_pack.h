#pragma once

#include "features/site/data/report_pack_service.h"
#include "features/site/presentation/site_status_views.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

// One choice of the report pack: a checkbox row with its title and subtitle,
// highlighted while ticked, greyed out when the option cannot be chosen.
class MobileReportPackCheckbox : public PanelFrame {
    Q_OBJECT

public:
    MobileReportPackCheckbox(QString title, QString subtitle, bool checked, bool enabled,
                             std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    QCheckBox *box() const { return m_box; }

private:
    QCheckBox *m_box;
};

// The report pack sheet of one visit: the choices, the progress report preview,
// and the two ways to hand the selection to the client. A created client link
// closes the sheet (linkCreated); a ZIP keeps it open so the same selection can
// be shared again.
class MobileReportPackSheet : public QWidget {
    Q_OBJECT

public:
    MobileReportPackSheet(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                          QList<ReportPackOption> options, QStringList selection, bool linksAvailable,
                          std::shared_ptr<std::optional<reports::ProgressReportPack>> previewed,
                          QWidget *parent = nullptr);

    const QStringList &selection() const { return m_selection; }
    bool busy() const { return m_busy; }
    bool previewed() const { return m_previewed->has_value(); }
    // The report last previewed for the current selection, none before a preview.
    const std::optional<reports::ProgressReportPack> &previewedPack() const { return *m_previewed; }
    QString errorText() const { return m_error; }
    QCheckBox *optionBox(const QString &key) const;
    PellorinButton *zipButton() const { return m_zip; }
    PellorinButton *linkButton() const { return m_link; }
    PellorinButton *previewButton() const { return m_preview; }

    QCoro::Task<> previewProgressReport();
    QCoro::Task<> shareZip();
    QCoro::Task<> createLink();

protected:
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // The public link, and the failure of a step after the pack was created
    // (empty when none).
    void linkCreated(QString link, QString laterFailure);

private:
    void setSelected(const QString &key, bool selected);
    void setBusy(bool busy);
    void refresh();

    std::shared_ptr<ReportPackServices> m_services;
    ReportPackSubject m_subject;
    QList<ReportPackOption> m_options;
    QStringList m_selection;
    bool m_busy = false;
    std::shared_ptr<std::optional<reports::ProgressReportPack>> m_previewed;
    QString m_error;
    QList<MobileReportPackCheckbox *> m_rows;
    PellorinButton *m_preview = nullptr;
    QLabel *m_previewNote = nullptr;
    PellorinButton *m_zip = nullptr;
    QLabel *m_errorLabel = nullptr;
    PellorinButton *m_link = nullptr;
};

// Opens the report pack builder of the visit: works out the options and whether
// client links are available, calls `onReady` just before the sheet opens, and
// after a created link copies it and shows the link dialog. Completes when the
// sheet and the dialog are closed; a failure to work out the options reaches
// the caller.
QCoro::Task<> showMobileClientReportPackBuilder(QWidget *context, std::shared_ptr<ReportPackServices> services,
                                                ReportPackSubject subject, std::function<void()> onReady = {});

// "Client report link ready": the link to copy again or share; neither action
// closes it.
QCoro::Task<> showClientReportLinkDialog(QWidget *context, std::shared_ptr<ReportPackServices> services,
                                         ReportPackSubject subject, QString link, bool copied);

// The visit's card on the Reports screen: title, date, client, author, note and
// photo counts, and the button that opens the builder through `open`.
class MobileVisitReportPackCard : public PanelFrame {
    Q_OBJECT

public:
    using OpenPack = std::function<QCoro::Task<>(QList<site::PhotoLogEntry> photos, std::function<void()> ready)>;
    MobileVisitReportPackCard(const ProjectActionItem &visit, const QList<ProjectActionItem> &records,
                              const QList<ProjectActionItem> &reports, OpenPack open, QWidget *parent = nullptr);
};

// The app's opener of the report pack builder (siteReportPackOpenerPort): the
// report pack services of the provider container above `context`.
QCoro::Task<> openSiteReportPack(QWidget *context, QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos,
                                 Project project, ProjectActionItem visit, std::function<void()> onReady);

// The live RFI link through the services of the provider container above
// `context` (siteRfiLinkSharerPort).
QCoro::Task<> shareRfiLinkOfContainer(QWidget *context, QList<ProjectActionItem> records, Project project);

} // namespace pellorin::site
