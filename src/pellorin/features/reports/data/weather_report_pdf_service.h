#pragma once

#include "model/programme/domain/programme_working_calendar.h"
#include "features/reports/domain/weather_report_rows.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>

#include <optional>

namespace pellorin {
struct ProgrammeTitleDefaults;
struct Project;
} // namespace pellorin

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::reports {

// The inputs of one "Weather and Rainfall Report", as the weather report sheet gathers them.
struct WeatherReportRequest {
    QDateTime from;
    QDateTime to;
    QList<ProjectWeatherDay> days; // any order, any projects
    WeatherThresholds thresholds;
    ProgrammeWorkingCalendar calendar;
};

// A project's recorded weather over a period against its thresholds, on A4 portrait: summary tiles,
// the day table (threshold days red, programme non-working days grey) and a closing note. Returns
// the bytes and keeps nothing.
class WeatherReportPdfService {
public:
    // Loads the app's PDF fonts and builds on a worker thread; issued today when not given.
    static QCoro::Task<QByteArray> build(WeatherReportRequest request, ProgrammeTitleDefaults defaults, Project project,
                                         std::optional<QDate> issued = std::nullopt);

    // The document (the fonts must be loaded).
    static pdfkit::Document document(const WeatherReportRequest &request, const ProgrammeTitleDefaults &defaults,
                                     const Project &project, const QDate &issued);
};

} // namespace pellorin::reports
