#pragma once

#include "features/site/data/site_notes_port.h"
#include "features/site/presentation/site_screens.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/page_format.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin {
class DateSelect;
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// A site screen of one project's records: it follows the project's records (and
// the signed-in user, whose change starts a fresh retained list) and builds its
// content from them. The port is the app's unless one is given.
class SiteRecordsScreen : public QWidget {
    Q_OBJECT

public:
    SiteRecordsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port, QWidget *parent = nullptr);
    // The records as the provider last answered (tests set it directly).
    void setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &state);
    const QList<ProjectActionItem> &records() const { return m_records; }
    std::shared_ptr<SiteNotesPort> port() const { return m_port; }
    const SiteScreenContext &context() const { return m_context; }

protected:
    virtual QWidget *buildContent(const QList<ProjectActionItem> &records) = 0;
    // Builds the content again from the records last shown.
    void rebuildContent();

    SiteScreenContext m_context;

private:
    void resetRetained();
    void retry();

    std::shared_ptr<SiteNotesPort> m_port;
    QList<ProjectActionItem> m_records;
    state::AsyncValue<QList<ProjectActionItem>> m_state;
    QVBoxLayout *m_column;
    QWidget *m_retained = nullptr;
    std::optional<QString> m_userId;
};

// "Site Meeting Notes": the project's meetings and visits, or the opened
// meeting's detail.
class MobileSiteItemsScreen : public SiteRecordsScreen {
    Q_OBJECT

public:
    explicit MobileSiteItemsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port = nullptr,
                                   QWidget *parent = nullptr);

protected:
    QWidget *buildContent(const QList<ProjectActionItem> &records) override;
};

// The meeting detail: summary, metrics, carried-forward panel and the meeting's
// notes.
class MobileSiteReportDetailScreen : public QWidget {
    Q_OBJECT

public:
    MobileSiteReportDetailScreen(Project project, ProjectActionItem report, QList<ProjectActionItem> records,
                                 std::shared_ptr<SiteNotesPort> port, std::function<void()> onBack,
                                 QWidget *parent = nullptr);
    // The PDF action: builds, previews and logs the meeting records report; a
    // failure is said here.
    QCoro::Task<> printRecordsReport();
    static constexpr auto pdfFailedPrefix = "The meeting PDF could not be created: ";

private:
    Project m_project;
    ProjectActionItem m_report;
    QList<ProjectActionItem> m_records;
    std::shared_ptr<SiteNotesPort> m_port;
};

// The meeting list: the overview and one card per report in report order.
class MobileSiteReportsList : public QWidget {
    Q_OBJECT

public:
    MobileSiteReportsList(QList<ProjectActionItem> reports, QList<ProjectActionItem> records,
                          std::shared_ptr<SiteNotesPort> port, std::function<void(QString)> onOpen,
                          QWidget *parent = nullptr);
    // Asks, then deletes the report row alone; a failure is said for 4 s.
    QCoro::Task<> deleteMeeting(ProjectActionItem report);
    static constexpr auto deleteFailedMessage = "Could not delete the meeting. Please try again.";

private:
    std::shared_ptr<SiteNotesPort> m_port;
};

// "Reports": the progress report button and one card per meeting.
class MobileReportsScreen : public SiteRecordsScreen {
    Q_OBJECT

public:
    explicit MobileReportsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port = nullptr,
                                 QWidget *parent = nullptr);

protected:
    QWidget *buildContent(const QList<ProjectActionItem> &records) override;
};

// "New meeting report": week, date, client, author and summary; no field is
// required.
class MobileSiteReportSetupSheet : public QWidget {
    Q_OBJECT

public:
    MobileSiteReportSetupSheet(std::shared_ptr<SiteNotesPort> port, Project project, QList<ProjectActionItem> records,
                               QWidget *parent = nullptr);
    TextField *weekField() const { return m_week; }
    TextField *clientField() const { return m_client; }
    TextField *authorField() const { return m_author; }
    TextField *notesField() const { return m_notes; }
    void setReportDate(const QDate &date) { m_reportDate = date; }
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }
    QCoro::Task<> save();
    static constexpr auto createFailedMessage =
        "The meeting report could not be created. Check your connection and try "
        "again.";

Q_SIGNALS:
    void saved(pellorin::ProjectActionItem report);

private:
    void refresh();

    std::shared_ptr<SiteNotesPort> m_port;
    Project m_project;
    QList<ProjectActionItem> m_records;
    QDate m_reportDate;
    bool m_saving = false;
    QString m_message;
    TextField *m_week;
    TextField *m_client;
    TextField *m_author;
    TextField *m_notes;
    QWidget *m_messageHolder;
    PellorinButton *m_button;
};

// "New Site Visit" of the photo log: a name and a date; the stored visit comes
// back through saved().
class MobileQuickSiteVisitSheet : public QWidget {
    Q_OBJECT

public:
    MobileQuickSiteVisitSheet(std::shared_ptr<SiteNotesPort> port, Project project, QList<ProjectActionItem> records,
                              QString suggestedName, QWidget *parent = nullptr);
    TextField *nameField() const { return m_name; }
    void setVisitDate(const QDate &date) { m_visitDate = date; }
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }
    PellorinButton *button() const { return m_button; }
    QCoro::Task<> save();
    static constexpr auto createFailedMessage = "The site visit could not be created. Check your connection and try "
                                                "again.";

Q_SIGNALS:
    void saved(pellorin::ProjectActionItem visit);

private:
    void refresh();

    std::shared_ptr<SiteNotesPort> m_port;
    Project m_project;
    QList<ProjectActionItem> m_records;
    QDate m_visitDate;
    bool m_saving = false;
    QString m_message;
    TextField *m_name;
    QWidget *m_messageHolder;
    PellorinButton *m_button;
};

QCoro::Task<> showSiteReportSetupSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                       QList<ProjectActionItem> records);
// The stored visit, or none when the sheet closed without saving. The name
// starts as the one given, else as site::suggestedVisitName of the records.
QCoro::Task<std::optional<ProjectActionItem>> showQuickSiteVisitSheet(QWidget *context,
                                                                      std::shared_ptr<SiteNotesPort> port,
                                                                      Project project, QList<ProjectActionItem> records,
                                                                      std::optional<QString> suggestedName = {});

// Previews a finished site PDF (A4 portrait, 2 cm margins unless another format
// is given) and, after the preview, logs it in the project's report export log
// under the reference (today as dd/MM/yyyy when blank). Failures reach the
// caller.
QCoro::Task<> previewSitePdf(std::shared_ptr<SiteNotesPort> port, QByteArray bytes, QString name, Project project,
                             QString kind, std::optional<QString> reference = std::nullopt,
                             pdfkit::PageFormat format = pdfkit::PageFormat::a4());

// Puts the site notes and reports screens on the site app's screen registry.
void registerSiteNotesScreens();

} // namespace pellorin::site
