#pragma once

#include <QDate>

#include <iterator>

namespace pellorin {

// Calendar-day arithmetic on date-only values, on which every programme date calculation rests.
// Days are counted between civil dates, so clock changes never add or lose a day.

// Whole days from `b` to `a`: positive when `a` is the later date.
inline qint64 programmeCalendarDayDifference(const QDate &a, const QDate &b) { return b.daysTo(a); }

// Calendar days from `start` to `end`, both included: 1 for one day, 0 when `end` is the day before.
inline qint64 programmeCalendarDaySpan(const QDate &start, const QDate &end) {
    return programmeCalendarDayDifference(end, start) + 1;
}

// The day overflows into the following or preceding months as the civil calendar counts.
inline QDate addProgrammeCalendarDays(const QDate &date, qint64 days) { return date.addDays(days); }

// Every date from `start` to `end`, both included, produced as it is walked; empty when `end` is
// before `start`.
class ProgrammeCalendarDates {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QDate;
        using difference_type = qint64;
        using pointer = const QDate *;
        using reference = const QDate &;

        iterator() = default;
        explicit iterator(QDate current) : m_current(current) { }
        const QDate &operator*() const { return m_current; }
        iterator &operator++() {
            m_current = addProgrammeCalendarDays(m_current, 1);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator &a, const iterator &b) { return a.m_current == b.m_current; }

    private:
        QDate m_current;
    };

    ProgrammeCalendarDates(const QDate &start, const QDate &end)
        : m_start(start), m_end(start.isValid() && end.isValid() && end >= start ? end : QDate()) { }
    iterator begin() const { return m_end.isValid() ? iterator(m_start) : iterator(); }
    iterator end() const { return m_end.isValid() ? iterator(addProgrammeCalendarDays(m_end, 1)) : iterator(); }

private:
    QDate m_start;
    QDate m_end;
};

inline ProgrammeCalendarDates programmeCalendarDates(const QDate &start, const QDate &end) {
    return ProgrammeCalendarDates(start, end);
}

} // namespace pellorin
