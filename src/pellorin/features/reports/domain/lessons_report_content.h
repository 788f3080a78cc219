#pragma once

#include "core/theme/status_tones.h"
#include "features/reports/domain/lessons_analysis.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {
struct Project;
} // namespace pellorin

namespace pellorin::reports {

// The close-out review's printed values, worked out before any layout so that every text and
// fallback can be checked without reading a PDF back.
namespace lessons_report_content {

// Typographic quotes, dashes, the ellipsis and the no-break space in their plain forms.
QString safe(const QString &text);
QString money(double pounds);                     // "GBP 1,234.50", "-GBP 1,234.50"
QString signedMoney(double pounds);               // "GBP 0.00", "+GBP 250.00", "-GBP 1,000.00"
QString quantity(double value);                   // "12", "12.5"
QString days(const std::optional<double> &value); // "Not measured", "1 day", "4 days"
QString dayCount(int count);
QString photoCount(int count);
QString signedPercent(int value); // "+5%", "0%", "-12%"
QString signedPoints(int value);  // "+3 pts"
// The parts with text, trimmed, joined with " - "; "-" when none has text.
QString joinParts(const QStringList &parts);
QString date(const QDate &date); // "05 Jun 2026"
QString dateOrDash(const std::optional<QDate> &date);

} // namespace lessons_report_content

struct LessonsTile {
    QString label;
    QString value;
    StatusTone tone = StatusTone::Neutral;
};

struct LessonsField {
    QString label;
    QString value;
};

// A table as printed: column titles with their width shares, and the cells of each row.
struct LessonsTable {
    QStringList headers;
    QList<qreal> shares;
    QList<QStringList> rows;
};

struct LessonsReportContent {
    QString projectName;   // made safe
    QString siteAddress;   // made safe; empty when none
    QString jobClientLine; // "Job J-1 - Client: Acme"; empty when neither has text
    QString reportDate;
    QList<LessonsTile> glance;            // "Performance at a glance", twelve tiles
    QList<LessonsField> closeOutPosition; // ten fields
    QString delayNote;                    // trimmed, unchanged; empty: no note panel
    QList<LessonsField> commercial;       // empty without a financial position
    std::optional<LessonsTable> labour;   // with its TOTAL row
    QStringList findings;                 // made safe
    std::optional<LessonsTable> programme;
    std::optional<LessonsTable> variations;
    std::optional<LessonsTable> rfis;
    std::optional<LessonsTable> actions;
    std::optional<LessonsTable> snags;
    QStringList themeChips; // "Client: 3"
    std::optional<LessonsTable> delays;
    std::optional<LessonsTable> progressUpdates;
    std::optional<LessonsTable> siteVisits;
    QList<LessonsField> coverage; // eight counts

    // `kept` holds only the project's own items (LessonsLearnedInputs::keptFor).
    static LessonsReportContent of(const Project &project, const LessonsLearnedInputs &kept,
                                   const LessonsAnalysis &analysis);
};

} // namespace pellorin::reports
