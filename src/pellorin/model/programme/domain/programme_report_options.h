#pragma once

#include "model/programme/domain/programme_working_calendar.h"
#include "pdfkit/page_format.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The sheet a programme is printed on.
enum class ProgrammePageSize { a4, a3, a1 };
enum class ProgrammePageOrientation { portrait, landscape };

// The portrait format of a size: A4 and A3 with 2 cm margins, A1 without margins.
pdfkit::PageFormat programmePageFormat(ProgrammePageSize size);
// The format turned so that its long side runs as the orientation asks; unchanged when it already
// does.
pdfkit::PageFormat applyOrientation(ProgrammePageOrientation orientation, const pdfkit::PageFormat &format);

// Stored report settings name sizes "A4", "A3", "A1" and orientations "Portrait", "Landscape";
// unrecognised text reads as A3 and landscape.
ProgrammePageSize programmePageSizeFromText(const QString &text);
ProgrammePageOrientation programmePageOrientationFromText(const QString &text);
QString programmePageSizeText(ProgrammePageSize size);
QString programmePageOrientationText(ProgrammePageOrientation orientation);

// Everything a programme print needs besides the project and its tasks. The defaults are what a
// caller that offers no print options passes, apart from the project's own values.
struct ProgrammeReportOptions {
    QString projectName;                   // blank: the project's name
    std::optional<QString> projectAddress; // none: the project's site address
    std::optional<QString> subtitle;       // blank: "Programme of Works"
    std::optional<QString> revision;
    std::optional<QString> weekNumber;
    QString projectManagerTitle; // blank: "Project Manager"
    std::optional<QString> projectManagerName;
    std::optional<QString> projectManagerPhone;
    std::optional<QString> projectManagerEmail;
    QString siteManagerTitle; // blank: "Site Manager"
    std::optional<QString> siteManagerName;
    std::optional<QString> siteManagerPhone;
    std::optional<QString> siteManagerEmail;
    std::optional<QByteArray> companyLogoBytes;
    std::optional<QByteArray> clientLogoBytes;
    std::optional<QDate> printStartDate;
    std::optional<QDate> printEndDate;
    std::optional<QDate> startOnSiteDate; // none: inferred from the printed tasks
    // The calendar as the chart shades it; the periods are also drawn over the chart and listed in
    // the first page's trade key.
    int workingWeekDays = 5;
    bool workBankHolidays = false;
    QList<QDate> extraWorkingDates;
    QList<ProgrammeNonWorkingPeriod> nonWorkingPeriods;
    bool showProgressPanel = true;
    bool showProgrammeFocus = true;
    bool showTradeKey = true;
    bool hideCompletedTasks = false;
    bool showStartColumn = true;
    bool showDurationColumn = true;
    bool showFinishColumn = true;
    bool showPlannedColumn = true;
    bool showActualColumn = true;

    // A copy carrying the calendar's four values.
    ProgrammeReportOptions withCalendar(const ProgrammeWorkingCalendar &calendar) const;

    // Dates as "yyyy-MM-dd", logos in Base64. Reading is tolerant: missing or unreadable values give
    // the defaults.
    QJsonObject toJson() const;
    static ProgrammeReportOptions fromJson(const QJsonObject &json);

    bool operator==(const ProgrammeReportOptions &) const = default;
};

} // namespace pellorin
