#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace pellorin::site {

// A report of the site app's capture screens: the records that share one report key (a diary day,
// a survey report). Reports are not stored; they are worked out from the records on every refresh.
struct CaptureReportGroup {
    QString key;
    QString title;
    QDate date;
    QList<ProjectActionItem> records;
};

// The records gathered by the report each belongs to (`placeOf` gives its key, title and date):
// reports in the order their keys were first met, each titled and dated as its last record in the
// given order, its records in the given order.
QList<CaptureReportGroup>
groupCaptureRecords(const QList<ProjectActionItem> &records,
                    const std::function<CaptureReportGroup(const ProjectActionItem &)> &placeOf);

// The report's title, " - " and its date as "dd.MM.yy": "Daily Site Diary - 31.01.25".
QString captureReportTitle(const QString &title, const QDate &date);

// The number and the word, with `plural` added unless the number is 1: "1 record", "2 sketches".
QString countedWord(qsizetype count, const QString &word, const QString &plural = QStringLiteral("s"));

// The date in en-GB words: "dddd d MMMM yyyy" gives "Friday 31 January 2025".
QString englishDate(const QDate &date, const QString &format);

// A capture report's PDF file name: the slugs of the project's name and of the title, joined by
// "-", and ".pdf": "oak-court-daily-site-diary-31-01-25.pdf".
QString capturePdfFileName(const QString &projectName, const QString &title);

} // namespace pellorin::site
