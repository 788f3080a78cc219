#pragma once

#include "features/labour/domain/labour_programme_calendar.h"
#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::labour {

class LabourMetric;
class LabourScheduleGrid;
class LabourTableHeading;

// The operations view's body over the page's working copy: the introduction, five figures, the
// "Weekly labour schedule" heading with "Add labour type", and the schedule grid. It keeps no state
// of its own: `model` answers the working model (null while there is none), and refresh() redraws
// the body from it after an edit.
class LabourOperationsBody : public QWidget {
    Q_OBJECT

public:
    LabourOperationsBody(std::function<const ProjectLabourModel *()> model, LabourProgrammeCalendar calendar,
                         QList<QDate> weeks, QWidget *parent = nullptr);

    // The week list may have changed with the edit; the page rebuilds the body when it became empty.
    void refresh(QList<QDate> weeks);

    LabourScheduleGrid *grid() const { return m_grid; }
    PellorinButton *addButton() const { return m_add; }
    const QList<LabourMetric *> &metrics() const { return m_metrics; }

    // "d MMM yyyy to d MMM yyyy": the first Monday to the last week's Sunday.
    static QString periodText(const QList<QDate> &weeks);

Q_SIGNALS:
    void addRequested();
    void weekTapped(const QString &roleId, const QDate &week);
    void editRequested(const QString &roleId);
    void deleteRequested(const QString &roleId);

private:
    void updateFigures();

    std::function<const ProjectLabourModel *()> m_model;
    LabourProgrammeCalendar m_calendar;
    QList<QDate> m_weeks;
    QList<LabourMetric *> m_metrics;
    LabourTableHeading *m_heading = nullptr;
    LabourScheduleGrid *m_grid = nullptr;
    PellorinButton *m_add = nullptr;
};

// The panel shown in place of the body when no week is known.
QWidget *labourNoWeeksPanel();

} // namespace pellorin::labour
