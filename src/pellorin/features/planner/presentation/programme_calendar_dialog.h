#pragma once

#include "model/programme/domain/planner_item.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

#include <optional>

class QVBoxLayout;

namespace pellorin::planner {

// The light dialog of the working calendar: logo, title and an accent line over the content.
class ProgrammeCalendarDialog : public DialogFrame {
    Q_OBJECT

public:
    ProgrammeCalendarDialog(QWidget *parent, const QString &title, int width);
};

// "No working days": shutdown periods with their reasons, edited on a copy.
class NonWorkingDaysDialog : public ProgrammeCalendarDialog {
    Q_OBJECT

public:
    NonWorkingDaysDialog(QList<NonWorkingPeriod> periods, QDate startOnSite, QWidget *parent = nullptr);
    QList<NonWorkingPeriod> periods() const { return m_periods; }
    // Adds a period and keeps the list in start order (equal starts keep their order).
    void addPeriod(const NonWorkingPeriod &period);
    void removePeriod(int index);
    // The three steps of "Add no-working period": first day, final day, reason.
    QCoro::Task<> askForPeriod();

private:
    void rebuild();

    QList<NonWorkingPeriod> m_periods;
    QDate m_startOnSite;
    QVBoxLayout *m_list;
};
QCoro::Task<std::optional<QList<NonWorkingPeriod>>>
showNonWorkingDaysDialog(QWidget *parent, QList<NonWorkingPeriod> periods, QDate startOnSite);

// "Individual working dates": weekend or holiday dates that are worked, edited on a copy.
class ExtraWorkingDatesDialog : public ProgrammeCalendarDialog {
    Q_OBJECT

public:
    ExtraWorkingDatesDialog(QList<QDate> dates, QDate startOnSite, QWidget *parent = nullptr);
    QList<QDate> dates() const { return m_dates; }
    void addDate(const QDate &date);
    void removeDate(const QDate &date);
    QCoro::Task<> askForDate();

private:
    void rebuild();

    QList<QDate> m_dates;
    QDate m_startOnSite;
    QWidget *m_chips;
};
QCoro::Task<std::optional<QList<QDate>>> showExtraWorkingDatesDialog(QWidget *parent, QList<QDate> dates,
                                                                     QDate startOnSite);

// The reason a shutdown is closed: trimmed, never blank.
QCoro::Task<std::optional<QString>> showNonWorkingReasonDialog(QWidget *parent);

} // namespace pellorin::planner
