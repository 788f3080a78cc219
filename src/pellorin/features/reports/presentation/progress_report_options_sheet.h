#pragma once

#include "model/report_log/data/report_export_log.h"
#include "features/reports/domain/progress_report_content.h"
#include "features/reports/domain/progress_report_pack.h"
#include "shared/kit/dialog_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::reports {

// Where the progress report sheet builds, saves, keeps its draft and logs; ofContainer gives the
// app's, tests put fakes in.
struct ProgressReportSheetServices {
    // Builds the PDF and shows it in the review page; answers the bytes.
    std::function<QCoro::Task<QByteArray>(ProgressReportPack)> previewPdf;
    std::function<QCoro::Task<QByteArray>(ProgressReportPack)> buildPdf;
    // Offers the bytes for saving; answers whether a file was written.
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)> saveFile;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadDraft;
    std::function<QCoro::Task<>(QString projectId, QString json)> saveDraft;
    std::function<QCoro::Task<>(int actual, int planned, QString projectId, QDateTime reportedAt)> saveSnapshot;
    std::shared_ptr<ReportExportLog> log;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;
    std::function<QDateTime()> now;

    // The PDF service, save place, draft storage and export log of `container`; without one the
    // draft reads nothing and saving it fails with the no-backend message.
    static ProgressReportSheetServices ofContainer(state::ProviderContainer *container);
};

// Prepares and issues a project's progress report: the period, texts and contents, with the
// panels of what the report will state, restored from and saved to the project's draft. A preview
// or a download saves the choices; closing saves nothing.
class ProgressReportOptionsSheetDialog : public DialogFrame {
    Q_OBJECT

public:
    static constexpr double heightShare = 0.94;
    static constexpr double leastHeightShare = 0.6;
    static constexpr double mostHeightShare = 0.98;

    ProgressReportOptionsSheetDialog(QWidget *parent, ProgressReportInputs inputs,
                                     std::optional<QDate> initialReportEndDate,
                                     ProgressReportSheetServices services = {});

    ProgressReportChoices choices() const;
    const ProgressReportPack &pack() const { return m_pack; }
    std::optional<QDate> lastReportEndDate() const { return m_lastReportEndDate; }
    bool isBusy() const { return m_busy; }
    bool referenceEdited() const { return m_referenceEdited; }
    // How many embedded photos the sheet has read from their base64 (each once per sheet).
    int decodedPhotos() const { return m_photos->reads(); }

    // Applies the saved draft, then the revision suggestion; both only while the sheet is open.
    QCoro::Task<> loadSavedDraft();
    QCoro::Task<> loadSuggestedRevision();
    // Opens the date picker for the start ("From") or the end ("To").
    QCoro::Task<> pickDate(bool from);
    void toggle(const QString &chip);
    void refreshDraft();
    QCoro::Task<> preview();
    QCoro::Task<> download();

    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *issueStatusField() const { return m_revision; }
    QLineEdit *preparedByField() const { return m_preparedBy; }
    QLineEdit *clientField() const { return m_client; }
    QPlainTextEdit *healthSafetyField() const { return m_healthSafety; }
    QLineEdit *visitDatesField() const { return m_visitDates; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QPlainTextEdit *summaryField() const { return m_summary; }
    PellorinButton *fromButton() const { return m_from; }
    PellorinButton *toButton() const { return m_to; }
    PellorinButton *chip(const QString &label) const;
    PellorinButton *refreshDraftButton() const { return m_refreshDraft; }
    PellorinButton *previewButton() const { return m_preview; }
    PellorinButton *downloadButton() const { return m_download; }

private:
    ProgressReportPack packWith(const QString &summary) const;
    QString draftSummary() const;
    QString defaultHealthSafety() const;
    void setReferenceForDate(const QDate &end);
    // The period moved: visit dates and summary follow, a default health and safety text too.
    void periodChanged(const QString &rememberedHealthSafety);
    // Builds the pack again and shows it in the panels, dates and chips.
    void redraw();
    void setBusy(bool busy);
    QCoro::Task<> issue(bool preview);

    ProgressReportInputs m_inputs;
    // Read once for the sheet: every chip or period change builds the pack again from `m_inputs`.
    std::unique_ptr<ProgressReportPhotoMemo> m_photos = std::make_unique<ProgressReportPhotoMemo>();
    std::optional<QDate> m_initialReportEndDate;
    ProgressReportSheetServices m_services;
    ProgressReportChoices m_flags; // the period and the eleven flags; the texts live in the fields
    ProgressReportPack m_pack;
    std::optional<QDate> m_lastReportEndDate;
    bool m_busy = false;
    bool m_referenceEdited = false;
    bool m_settingReference = false;

    QVBoxLayout *m_panels = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_context = nullptr;
    QWidget *m_weatherNote = nullptr;
    QVBoxLayout *m_weatherSlot = nullptr;
    QVBoxLayout *m_riskSlot = nullptr;
    QWidget *m_risks = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_revision = nullptr;
    QLineEdit *m_preparedBy = nullptr;
    QLineEdit *m_client = nullptr;
    QPlainTextEdit *m_healthSafety = nullptr;
    QLineEdit *m_visitDates = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPlainTextEdit *m_summary = nullptr;
    PellorinButton *m_from = nullptr;
    PellorinButton *m_to = nullptr;
    QList<QPair<QString, PellorinButton *>> m_chips;
    PellorinButton *m_refreshDraft = nullptr;
    PellorinButton *m_preview = nullptr;
    PellorinButton *m_download = nullptr;
};

// Opens the sheet over `context` as a modal panel and completes when it closes. The services are
// `context`'s container's unless given.
QCoro::Task<> showProgressReportOptionsSheet(QWidget *context, ProgressReportInputs inputs,
                                             std::optional<QDate> initialReportEndDate,
                                             std::optional<ProgressReportSheetServices> services = {});

} // namespace pellorin::reports
