#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::labour {

// The working weekdays of every week a project's programme spans, by its working calendar: the
// weeks of the operational labour plan and their default working days.
class LabourProgrammeCalendar {
public:
    // Never fails: no text, text that is not a programme, or tasks without readable dates give
    // the empty calendar.
    static LabourProgrammeCalendar fromStateJson(const std::optional<QString> &stateJson);

    std::optional<QDate> start() const { return m_start; }
    std::optional<QDate> end() const { return m_end; }
    bool hasProgramme() const { return m_start && m_end && !m_workingDaysByWeek.isEmpty(); }
    // Mondays, ascending.
    QList<QDate> weeks() const { return m_workingDaysByWeek.keys(); }
    // Weekday numbers (1 Monday .. 7 Sunday), ascending; empty for a week the programme does not work.
    QList<int> workingDaysForWeek(const QDate &date) const;

private:
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QMap<QDate, QList<int>> m_workingDaysByWeek;
};

} // namespace pellorin::labour
