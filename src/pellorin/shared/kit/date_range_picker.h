#pragma once

#include <QCalendarWidget>
#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin {

// A span of calendar days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};

struct DateRangePickerOptions {
    std::optional<QString> helpText;    // default "Select range"
    std::optional<QString> cancelText;  // default "Cancel"
    std::optional<QString> confirmText; // default "Save"
};

// The calendar of the range picker: a first tap starts a range on that day, the next one ends it
// (the earlier day always becomes the start), a third starts again. The days of the range are
// highlighted.
class DateRangeCalendar : public QCalendarWidget {
    Q_OBJECT

public:
    explicit DateRangeCalendar(std::optional<DateRange> initial, QWidget *parent = nullptr);
    std::optional<DateRange> range() const { return m_range; }
    void pick(QDate day);

Q_SIGNALS:
    void rangeChanged();

private:
    void highlight(const std::optional<DateRange> &range, bool on);

    std::optional<DateRange> m_range;
    bool m_ending = false;
};

// The app's date range picker in the light theme, within [firstDate, lastDate], opening on the
// initial range: the range chosen, or none when the user cancels or closes it. The dialog is named
// "pellorinDateRangePicker".
QCoro::Task<std::optional<DateRange>> showPellorinDateRangePicker(QWidget *context, QDate firstDate, QDate lastDate,
                                                                  std::optional<DateRange> initialRange,
                                                                  DateRangePickerOptions options = {});

} // namespace pellorin
