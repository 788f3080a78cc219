#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/project.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/data/weather_report_pdf_service.h"
#include "features/reports/domain/project_weather_day.h"
#include "core/theme/status_tones.h"
#include "features/reports/domain/weather_sheet_rules.h"
#include "shared/kit/date_range_picker.h"
#include "shared/kit/dialog_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QTableView;

namespace pellorin {
class PellorinButton;
class PellorinSpinner;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::reports {

class WeatherDayTableModel;

// Where the weather sheet reads, refreshes, builds, logs and opens; ofContainer gives the app's,
// tests put fakes in.
struct WeatherReportSheetServices {
    std::function<QCoro::Task<QList<ProjectWeatherDay>>(QString projectId)> listDays;
    // The store tells the screens showing the project's days after an import.
    std::function<QCoro::Task<WeatherImportResult>(QDate from, QDate to, QString projectId)> importDays;
    std::function<QCoro::Task<QByteArray>(WeatherReportRequest, ProgrammeTitleDefaults, Project)> buildPdf;
    std::shared_ptr<ReportExportLog> log;
    // Shows the issued PDF (the app's review page).
    std::function<QCoro::Task<>(QByteArray bytes)> openPdf;
    std::function<QCoro::Task<std::optional<DateRange>>(
        QWidget *context, QDate first, QDate last, std::optional<DateRange> initial, DateRangePickerOptions options)>
        pickRange;
    std::function<QDate()> today;
    std::chrono::milliseconds logLimit{30000};

    // The weather repository, export log and PDF review of `container`; none of a container leaves
    // the reads and refreshes failing with the no-backend message and the log this computer's.
    static WeatherReportSheetServices ofContainer(state::ProviderContainer *container);
};

// What the sheet is opened with; fixed while it is open.
struct WeatherSheetSubject {
    ProgrammeTitleDefaults titleDefaults;
    Project project;
    ProgrammeWorkingCalendar calendar;
    WeatherThresholds thresholds;
};

// Reviews a project's recorded weather over a period against its rainfall, wind and cold
// thresholds, refreshes the records from the site address and issues the branded report, which is
// entered in the export log. Everything it shows is worked out from the loaded days and the period
// whenever either changes.
class WeatherReportSheetDialog : public DialogFrame {
    Q_OBJECT

public:
    static constexpr double openingHeightShare = 0.92;
    static constexpr double leastHeightShare = 0.62;
    static constexpr double mostHeightShare = 0.98;

    WeatherReportSheetDialog(QWidget *parent, WeatherSheetSubject subject, WeatherReportSheetServices services = {});

    weather_sheet_rules::Period period() const { return m_period; }
    void setPeriod(weather_sheet_rules::Period period);
    // The loaded days within the period, one per date, earliest first.
    QList<ProjectWeatherDay> selectedDays() const;
    const WeatherReportFigures &figures() const { return m_figures; }
    bool isLoading() const { return m_loading; }
    bool isImporting() const { return m_importing; }
    bool isCreating() const { return m_creating; }
    std::optional<QString> errorMessage() const { return m_error; }
    // What the sheet shows where the days go: "loading", "table" or "empty".
    QString shownBody() const;
    bool coverageComplete() const;
    // The tone a card is marked in: the coverage card complete (success) or not (warning), the
    // red-days card red (danger) above 0, else success; none for a card without a marking.
    std::optional<StatusTone> cardMarking(const QString &label) const;

    QCoro::Task<> load();
    QCoro::Task<> changeDates();
    QCoro::Task<> refreshWeather();
    // Builds, logs and opens the report, then closes the sheet as accepted.
    QCoro::Task<> issuePdf();

    QLabel *cardValue(const QString &label) const;
    QLabel *errorBox() const { return m_errorBox; }
    QLabel *summaryLabel() const { return m_summary; }
    QTableView *table() const { return m_table; }
    WeatherDayTableModel *tableModel() const { return m_model; }
    PellorinButton *changeDatesButton() const { return m_changeDates; }
    PellorinButton *selectDatesButton() const { return m_selectDates; }
    PellorinButton *refreshButton() const { return m_refresh; }
    PellorinButton *emptyRefreshButton() const { return m_emptyRefresh; }
    PellorinButton *issueButton() const { return m_issue; }

private:
    QWidget *summaryCard(const QString &label, QWidget *extra = nullptr);
    void markCard(const QString &label, StatusTone tone);
    void setError(std::optional<QString> message);
    void setLoading(bool loading);
    void setImporting(bool importing);
    void setCreating(bool creating);
    // Works out the selection and figures again and shows them.
    void recompute();

    WeatherSheetSubject m_subject;
    WeatherReportSheetServices m_services;
    weather_sheet_rules::Period m_period;
    QList<ProjectWeatherDay> m_days;
    WeatherReportFigures m_figures;
    bool m_loading = true;
    bool m_importing = false;
    bool m_creating = false;
    std::optional<QString> m_error;

    QList<QPair<QString, QLabel *>> m_cardValues;
    QList<QPair<QString, QPair<QLabel *, StatusTone>>> m_cardMarks; // the dot of a marked card
    QLabel *m_errorBox = nullptr;
    QStackedWidget *m_body = nullptr;
    QTableView *m_table = nullptr;
    WeatherDayTableModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    PellorinButton *m_changeDates = nullptr;
    PellorinButton *m_selectDates = nullptr;
    PellorinButton *m_refresh = nullptr;
    PellorinSpinner *m_refreshSpinner = nullptr;
    PellorinButton *m_emptyRefresh = nullptr;
    PellorinButton *m_issue = nullptr;
    PellorinSpinner *m_issueSpinner = nullptr;
};

// Opens the sheet over `context` as a modal panel: true once a report was issued, logged and opened;
// none when the user closed it. The services are `context`'s container's unless given.
QCoro::Task<std::optional<bool>> showWeatherReportSheet(QWidget *context, ProgrammeTitleDefaults titleDefaults,
                                                        Project project, ProgrammeWorkingCalendar calendar,
                                                        double coldC, double rainfallMm, double windMph,
                                                        std::optional<WeatherReportSheetServices> services = {});

} // namespace pellorin::reports
