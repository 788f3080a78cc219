#pragma once

#include "features/site/presentation/site_notes_screens.h"
#include "model/records/domain/site_diary.h"
#include "shared/kit/date_range_picker.h"

#include <QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// What the diary and survey screens reach outside themselves besides the
// records port: the photo picker, the date pickers, the record PDFs and the
// save limit. Each is the app's unless a test puts another in (the record PDFs
// left empty are those of the screen's container, siteRecordPdfBuildersPort).
// Every member answers the task of a plain coroutine.
struct SiteCaptureServices {
    std::function<QCoro::Task<QStringList>(QWidget *context, bool allowMultiple)> pickPhotos;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;
    std::function<QCoro::Task<std::optional<DateRange>>(
        QWidget *context, QDate first, QDate last, std::optional<DateRange> initial, DateRangePickerOptions options)>
        pickRange;
    // The mark-up sheet: the marked-up picture, none when closed without saving.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString image, QString title)> markUp;
    std::function<QCoro::Task<std::optional<QPointF>>(QWidget *context, ProjectActionItem drawing,
                                                      std::optional<QPointF> location)>
        markLocation;
    // Adds site survey drawings picked by the user; the stored drawings.
    std::function<QCoro::Task<QList<ProjectActionItem>>(QWidget *context, std::shared_ptr<SiteNotesPort> port,
                                                        Project project, QList<ProjectActionItem> records)>
        addDrawings;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> entries, Project project, QString title)> diaryPdf;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project project,
                                          QList<ProjectActionItem> items, QString title)>
        surveyPdf;
    std::chrono::milliseconds saveLimit = std::chrono::seconds(30);
};
SiteCaptureServices completedCaptureServices(SiteCaptureServices services);

// The diary entry editor: the report's date, the ten prompts under their
// section headings, the photo evidence, "Delete Diary Report" for an existing
// entry and "Save Diary Report". It closes itself (finished()) after a save or
// deletion.
class MobileDailyDiaryEditorSheet : public QWidget {
    Q_OBJECT

public:
    MobileDailyDiaryEditorSheet(SiteCaptureServices services, std::shared_ptr<SiteNotesPort> port, Project project,
                                QList<ProjectActionItem> records, site::MobileDailyDiaryReportPreset preset,
                                std::optional<ProjectActionItem> existing, QWidget *parent = nullptr);
    TextField *answerField(const QString &key) const;
    const QStringList &photos() const { return m_photos; }
    bool saving() const { return m_saving; }
    QPushButton *deleteButton() const { return m_delete; }
    PellorinButton *saveButton() const { return m_save; }
    QWidget *footer() const { return m_footer; }

    QCoro::Task<> save();
    QCoro::Task<> deleteEntry();
    QCoro::Task<> pickPhotos();

Q_SIGNALS:
    void finished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showPhotos();

    SiteCaptureServices m_services;
    std::shared_ptr<SiteNotesPort> m_port;
    Project m_project;
    QList<ProjectActionItem> m_records;
    site::MobileDailyDiaryReportPreset m_preset;
    std::optional<ProjectActionItem> m_existing;
    QList<QPair<QString, TextField *>> m_answers;
    QStringList m_photos;
    bool m_saving = false;
    QWidget *m_photoHolder;
    QWidget *m_footer;
    QPushButton *m_delete = nullptr;
    PellorinButton *m_save;
};

// Opens the editor over `context`; when it closes, however it closed, the
// project's records are read again.
QCoro::Task<> showMobileDailyDiaryEditor(QWidget *context, SiteCaptureServices services,
                                         std::shared_ptr<SiteNotesPort> port, Project project,
                                         QList<ProjectActionItem> records, site::MobileDailyDiaryReportPreset preset,
                                         std::optional<ProjectActionItem> existing = std::nullopt);

// "New Daily Site Diary": the day the diary relates to (today at first);
// "Continue" answers the preset "Daily Site Diary" of that day, "Cancel" none.
QCoro::Task<std::optional<site::MobileDailyDiaryReportPreset>>
showMobileDailyDiaryStartSheet(QWidget *context, SiteCaptureServices services);

// "Site Diary": the project's diary reports newest first, or one report's
// answers; starts a day's report, edits its first entry and prints one report
// or a range of days.
class MobileDailyDiaryScreen : public SiteRecordsScreen {
    Q_OBJECT

public:
    MobileDailyDiaryScreen(SiteScreenContext context, SiteCaptureServices services = {},
                           std::shared_ptr<SiteNotesPort> port = nullptr, QWidget *parent = nullptr);
    QList<site::CaptureReportGroup> reports() const;
    std::optional<site::CaptureReportGroup> selectedReport() const;
    std::optional<QString> selectedKey() const { return m_selected; }
    void select(std::optional<QString> key);

    QCoro::Task<> addReport();
    QCoro::Task<> editSelected();
    // The PDF action: the selected report, else the range print.
    QCoro::Task<> print();
    QCoro::Task<> printRange();
    QCoro::Task<> printReport(QList<ProjectActionItem> entries, QString title);

protected:
    QWidget *buildContent(const QList<ProjectActionItem> &records) override;

private:
    QWidget *buildList(const QList<site::CaptureReportGroup> &reports);
    QWidget *buildReport(const site::CaptureReportGroup &report);

    SiteCaptureServices m_services;
    std::optional<QString> m_selected;
};

namespace daily_diary {
// Asks before deleting one capture record: the title, the text, "Cancel" and
// "Delete". True on "Delete". The dialog is named `objectName`.
QCoro::Task<bool> confirmCaptureDelete(QWidget *context, QString title, QString text, QString objectName);
// The text of a failure: an AppError's message, a time-out's message, or what()
// of anything else.
QString captureErrorText(const std::exception &error);
} // namespace daily_diary

// Puts the diary screen on the site app's screen registry.
void registerSiteDiaryScreen();

} // namespace pellorin::site
