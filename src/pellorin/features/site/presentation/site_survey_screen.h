#pragma once

#include "features/site/presentation/site_daily_diary.h"
#include "model/records/domain/site_survey.h"

#include <QCoroTask>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QToolButton;

namespace pellorin {
class Dropdown;
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// A picture of a survey card or attachment tile, decoded on a worker at
// `decodeSize` through the bounded thumbnail cache (cropped to cover, or whole
// when `whole`); a placeholder until then and when it does not decode.
class SurveyImageTile : public QWidget {
    Q_OBJECT

public:
    SurveyImageTile(QString source, QSize decodeSize, bool whole, QString placeholderSymbol, QWidget *parent = nullptr);
    bool decoded() const { return !m_image.isNull(); }
    bool settled() const { return m_settled; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> decode();

    QString m_source;
    QSize m_decodeSize;
    bool m_whole;
    QString m_placeholder;
    QImage m_image;
    bool m_settled = false;
};

// The survey item editor: report panel, item details, plan location, photo and
// sketch, and the save (and delete for an existing item). It closes itself
// (finished()) after a save or deletion; `closingMessage()` is what the screen
// should say once it has closed.
class MobileSiteSurveyEditorSheet : public QWidget {
    Q_OBJECT

public:
    MobileSiteSurveyEditorSheet(SiteCaptureServices services, std::shared_ptr<SiteNotesPort> port, Project project,
                                QList<ProjectActionItem> records, site::MobileSiteSurveyReportPreset preset,
                                std::optional<ProjectActionItem> existing, QWidget *parent = nullptr);

    TextField *titleField() const { return m_title; }
    TextField *areaField() const { return m_area; }
    TextField *dimensionsField() const { return m_dimensions; }
    TextField *notesField() const { return m_notes; }
    const QList<site::MobileSnagDrawing> &drawings() const { return m_drawings; }
    std::optional<QString> chosenDrawingId() const { return m_drawingId; }
    std::optional<QPointF> location() const { return m_location; }
    std::optional<QString> photo() const { return m_photo; }
    std::optional<QString> sketch() const { return m_sketch; }
    QString reportTitle() const { return m_reportTitle; }
    QDate reportDate() const { return m_reportDate; }
    QString planText() const;
    QString inlineMessage() const { return m_message; }
    bool busy() const { return m_busy; }
    QString closingMessage() const { return m_closingMessage; }
    QWidget *footer() const { return m_footer; }
    PellorinButton *saveButton() const { return m_save; }
    QToolButton *deleteButton() const { return m_delete; }

    // Choosing a plan (none for "No plan selected"); another one clears the
    // location.
    void choosePlan(std::optional<QString> drawingId);
    void setPhoto(std::optional<QString> photo);
    void setSketch(std::optional<QString> sketch);

    QCoro::Task<> pickPhoto();
    QCoro::Task<> markUpPhoto();
    QCoro::Task<> createSketch();
    QCoro::Task<> markUpSketch();
    QCoro::Task<> markLocation();
    QCoro::Task<> uploadDrawing();
    QCoro::Task<> save();
    QCoro::Task<> deleteItem();

Q_SIGNALS:
    void finished();

private:
    void refreshPlan();
    void refreshAttachments();
    void refreshFooter();
    std::optional<site::MobileSnagDrawing> chosenDrawing() const;

    SiteCaptureServices m_services;
    std::shared_ptr<SiteNotesPort> m_port;
    Project m_project;
    QList<ProjectActionItem> m_records;
    std::optional<ProjectActionItem> m_existing;
    QString m_reportTitle;
    QDate m_reportDate;
    QList<site::MobileSnagDrawing> m_drawings;
    std::optional<QString> m_photo;
    std::optional<QString> m_sketch;
    std::optional<QString> m_drawingId;
    std::optional<QPointF> m_location;
    bool m_busy = false;
    QString m_message;
    QString m_closingMessage;
    TextField *m_title;
    TextField *m_area;
    TextField *m_dimensions;
    TextField *m_notes;
    QWidget *m_planHolder;
    QWidget *m_attachmentHolder;
    QWidget *m_messageHolder;
    QWidget *m_footer;
    QToolButton *m_delete = nullptr;
    PellorinButton *m_save;
};

QCoro::Task<> showMobileSiteSurveyEditor(QWidget *context, SiteCaptureServices services,
                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                         QList<ProjectActionItem> records, site::MobileSiteSurveyReportPreset preset,
                                         std::optional<ProjectActionItem> existingItem = std::nullopt);

// "Add survey report": a name ("Site Survey" at first; blank gives "Site
// Survey") and a date (today at first); "Continue" answers the preset, closing
// otherwise none.
QCoro::Task<std::optional<site::MobileSiteSurveyReportPreset>> showMobileSiteSurveyReportStartSheet(QWidget *context);

// "Site Survey": the project's survey reports, or one report's items by
// location plan; starts reports, adds and edits items, prints and deletes a
// report.
class MobileSiteSurveyScreen : public SiteRecordsScreen {
    Q_OBJECT

public:
    MobileSiteSurveyScreen(SiteScreenContext context, SiteCaptureServices services = {},
                           std::shared_ptr<SiteNotesPort> port = nullptr, QWidget *parent = nullptr);
    QList<site::CaptureReportGroup> reports() const;
    std::optional<site::CaptureReportGroup> openReport() const;
    std::optional<QString> openKey() const { return m_open; }
    void open(std::optional<QString> key);

    QCoro::Task<> addReport();
    QCoro::Task<> addItem();
    QCoro::Task<> editItem(ProjectActionItem item);
    QCoro::Task<> printOpenReport();
    QCoro::Task<> deleteOpenReport();

protected:
    QWidget *buildContent(const QList<ProjectActionItem> &records) override;

private:
    QWidget *buildList(const QList<site::CaptureReportGroup> &reports);
    QWidget *buildReport(const site::CaptureReportGroup &report);

    SiteCaptureServices m_services;
    std::optional<QString> m_open;
};

void registerSiteSurveyScreen();

} // namespace pellorin::site
