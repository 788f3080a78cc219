#pragma once

#include "core/values/instant.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/domain/register_exports.h"
#include "model/records/domain/snag_meta.h"
#include "model/report_log/data/report_export_log.h"
#include "pdfkit/page_format.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin::project_records {

struct RegisterExportRequest;

// The record documents the register's PDFs are made of (the app's record PDF builders unless a test
// gives its own). A document left empty refuses with a message, which the export shows.
struct RecordDocumentPort {
    // An action register, snag list or site survey report, laid out by the records' kind; A4 landscape.
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults defaults, QList<ProjectActionItem> drawings,
                                          QList<ProjectActionItem> records, Project project, QString title)>
        actionRegister;
    // Needs resolved photos.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> contextRecords, ProgrammeTitleDefaults defaults,
                                          Project project, QList<ProjectActionItem> photoRecords)>
        photoLog;
    // Built around the latest site report among the context records; needs resolved photos.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> contextRecords, ProgrammeTitleDefaults defaults,
                                          Project project, QList<ProjectActionItem> reportRecords)>
        progressMeeting;
    // One dated diary record per entry.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> entries, Project project, QString title,
                                          ProgrammeTitleDefaults defaults, bool includePhotos)>
        dailyDiary;
};

// The page's busy flag: a PDF export or a client link runs while it is set, and none starts while
// another runs.
struct RegisterBusyFlag {
    std::function<bool()> isSet;
    std::function<void(bool)> set;
};

// What the register's exports and review links reach outside themselves; standard() gives the app's,
// tests put fakes in.
struct RegisterExportServices {
    RecordDocumentPort documents;
    // The workspace's PDF title-block defaults (the built-in ones when none are stored).
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> pdfDefaults;
    // Loads the stored photos of the records; fails while some are still loading.
    std::function<QCoro::Task<QList<ProjectActionItem>>(QList<ProjectActionItem>)> resolveMedia;
    // Shows or prints the finished document; completes when the user is done with it.
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName, pdfkit::PageFormat format)> outputPdf;
    std::function<QCoro::Task<>(PdfReportExport)> logExport;
    std::function<QCoro::Task<>(QString text, QString fileName)> saveText;
    // The date picker: (context, initial, first, last, help text) -> the date, none when cancelled.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate, QString)> pickDate;
    // The review token of the project for one scope: (project id, review type, snag list key).
    std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)> reviewToken;
    // Shares a review link message; answers whether it reached the clipboard.
    std::function<QCoro::Task<bool>(QWidget *, QString subject, QString text)> shareLink;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> update;
    std::function<void(QWidget *, QString)> showMessage;
    // Lets the frame that started a client link finish before it goes on.
    std::function<QCoro::Task<>()> nextFrame;
    std::function<Instant()> now;
    std::function<QDate()> today;
    QUrl webAppAddress;

    // The app's, for the register page `context`.
    static RegisterExportServices standard(QWidget *context);
};

// The register's exports (CSV, section and day PDFs, collated diary and photo log ranges) and its
// client and trade review links. Messages go to the context widget while it is shown; nothing is
// shown or changed on it once it is gone.
class RegisterExports {
public:
    RegisterExports(QWidget *context, RegisterExportServices services, RegisterBusyFlag busy = {});

    // Runs what the page asked for.
    QCoro::Task<> run(RegisterExportRequest request);

    QCoro::Task<> exportCsv(Project project, QList<ProjectActionItem> records, QString sectionLabel);
    QCoro::Task<> exportPdf(Project project, QList<ProjectActionItem> reportRecords, QString sectionLabel,
                            QList<ProjectActionItem> contextRecords, registerexport::PdfExportOptions options = {});
    // The collated diary of a chosen range of days; with its photos, loaded from storage first, when
    // `withPhotos` (the Daily Site Diary section's own), else without them.
    QCoro::Task<> exportDailyDiaryDateRange(Project project, QList<ProjectActionItem> allRecords,
                                            bool withPhotos = false);
    QCoro::Task<> exportPhotoLogDateRange(Project project, QList<ProjectActionItem> allRecords);
    QCoro::Task<std::optional<registerexport::DayRange>> pickInclusiveRecordDateRange(QDate firstDate, QDate lastDate,
                                                                                      QString label);

    QCoro::Task<> copyClientReviewLink(Project project, QList<ProjectActionItem> records, QString sectionLabel,
                                       std::optional<QString> snagListKey = std::nullopt,
                                       std::optional<QString> snagListTitle = std::nullopt);
    QCoro::Task<> copyTradeSnagLink(Project project, QList<ProjectActionItem> records,
                                    records::DesktopSnagListGroup group);

    // Each snag with its plan snapshot embedded where one can be made; a changed snag is saved first
    // (the stored copy is returned in its place).
    QCoro::Task<QList<ProjectActionItem>> embedSnagPlanSnapshotsForClientLink(QList<ProjectActionItem> allRecords,
                                                                              QList<ProjectActionItem> snags);

private:
    QCoro::Task<> recordClientReviewLinkIssued(QList<ProjectActionItem> records,
                                               registerexport::ClientReviewScope scope, Project project,
                                               QString sectionLabel);
    QCoro::Task<> collatedExport(Project project, QList<ProjectActionItem> allRecords, QList<ProjectActionItem> records,
                                 std::function<QDate(const ProjectActionItem &)> dayOf, QString sectionLabel,
                                 QString label, QString emptyMessage, bool diary, bool withPhotos);
    void show(const QString &text) const;
    bool shown() const;

    QPointer<QWidget> m_context;
    RegisterExportServices m_services;
    RegisterBusyFlag m_busy;
};

} // namespace pellorin::project_records
