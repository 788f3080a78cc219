#pragma once

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace pellorin::site::report_list {

// A capture screen's page: the scrolling content in the page frame (at most 820
// wide) and the bottom button pinned under it.
QWidget *capturePage(QWidget *content, QWidget *bottom);

// A column to lay a capture page's content in, its items `spacing` apart.
QWidget *captureColumn(QVBoxLayout **layout, int spacing);

// What one of the site's report lists (the diary, the survey, the photo log)
// shows. The screens share one shape, built by reportListScreen: the top bar,
// the project's name, what the screen shows above its reports, the count line,
// the reports (or, with none, the empty state), what follows them, and the add
// action pinned under the scrolling page. A screen fills in only what is its
// own; the list takes ownership of every widget given.
struct ReportList {
    QWidget *topBar = nullptr;
    QString projectName;
    QList<QWidget *> above;        // between the project's name and the count line
    QWidget *countLine = nullptr;  // the section heading that counts the reports
    QList<QWidget *> reports;      // the report cards (or one widget that lists them)
    QWidget *emptyState = nullptr; // shown when there are no reports
    QList<QWidget *> below;        // after the reports
    QWidget *addButton = nullptr;  // the primary action, pinned at the foot
};
QWidget *reportListScreen(const ReportList &list);

// The empty state of a report list: a panel named `objectName` with one bold
// line.
QWidget *noReportsPanel(const QString &objectName, const QString &message);

} // namespace pellorin::site::report_list
