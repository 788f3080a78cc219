/*
 * Lets the user mark a span of days on a month calendar inside a DialogFrame and answers it
 * through a coroutine. The calendar owns the range and announces each change. The dialog holds no
 * copy: it reads the range back for the summary line and the confirm button, and once more after
 * an accepted close. Its widgets may be read only while the dialog lives, since they are its
 * children.
 */
#include "shared/kit/date_range_picker.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>

#include <algorithm>

namespace pellorin {

DateRangeCalendar::DateRangeCalendar(std::optional<DateRange> initial, QWidget *parent)
    : QCalendarWidget(parent), m_range(initial) {
    setObjectName(QStringLiteral("dateRangeCalendar"));
    setGridVisible(false);
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (m_range) {
        setSelectedDate(m_range->start);
    }
    // m_ending is still false here, so the first tap replaces an initial range instead of
    // extending it.
    highlight(m_range, true);
    connect(this, &QCalendarWidget::clicked, this, &DateRangeCalendar::pick);
}

// m_ending tells whether the next tap closes the range. Tapping 12 March gives 12 to 12 and sets
// it; tapping 5 March then gives 5 to 12 and clears it; 20 March starts over with 20 to 20. A day
// outside the calendar's limits changes nothing and emits nothing.
void DateRangeCalendar::pick(QDate day) {
    if (!day.isValid() || day < minimumDate() || day > maximumDate()) {
        return;
    }
    // Must run before m_range changes, as the old days are known only from it; otherwise they
    // would stay coloured.
    highlight(m_range, false);
    if (m_ending && m_range) {
        m_range = DateRange{std::min(m_range->start, day), std::max(m_range->start, day)};
        m_ending = false;
    } else {
        m_range = DateRange{day, day};
        m_ending = true;
    }
    highlight(m_range, true);
    Q_EMIT rangeChanged();
}

void DateRangeCalendar::highlight(const std::optional<DateRange> &range, bool on) {
    if (!range) {
        return;
    }
    // An empty format takes a day back to its plain look, so "off" needs no record of earlier
    // formats.
    QTextCharFormat format;
    if (on) {
        format.setBackground(palette().color(QPalette::Highlight).lighter(160));
    }
    for (QDate day = range->start; day.isValid() && day <= range->end; day = day.addDays(1)) {
        setDateTextFormat(day, format);
    }
}

QCoro::Task<std::optional<DateRange>> showPellorinDateRangePicker(QWidget *context, QDate firstDate, QDate lastDate,
                                                                  std::optional<DateRange> initialRange,
                                                                  DateRangePickerOptions options) {
    QPointer<QWidget> guard(context);
    const QString help = options.helpText.value_or(QStringLiteral("Select range"));
    QPointer<DialogFrame> dialog = new DialogFrame(context, help, 380);
    dialog->setObjectName(QStringLiteral("pellorinDateRangePicker"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light()); // like every date picker
    auto *helpLabel = roleLabel(help, QStringLiteral("caption"));
    helpLabel->setObjectName(QStringLiteral("dateRangePickerHelp"));
    dialog->content()->addWidget(helpLabel);
    auto *summary = roleLabel(QString(), QStringLiteral("title"));
    summary->setObjectName(QStringLiteral("dateRangePickerSummary"));
    dialog->content()->addWidget(summary);
    auto *calendar = new DateRangeCalendar(initialRange);
    calendar->setDateRange(firstDate, lastDate);
    dialog->content()->addWidget(calendar);

    dialog->addRejectButton(options.cancelText.value_or(QStringLiteral("Cancel")));
    QPushButton *confirm =
        dialog->addAcceptButton(PellorinButton::Kind::primary, options.confirmText.value_or(QStringLiteral("Save")));
    const auto showRange = [calendar, summary, confirm] {
        const std::optional<DateRange> range = calendar->range();
        const QString format = QStringLiteral("d MMM yyyy");
        summary->setText(range
                             ? range->start.toString(format) + QStringLiteral(" \u2013 ") + range->end.toString(format)
                             : QStringLiteral("Start date \u2013 End date"));
        // One tap already makes a one-day range, so it can be confirmed without a second tap.
        confirm->setEnabled(range.has_value());
    };
    // The initial range emits no rangeChanged(), so the first text and button state are set by
    // hand.
    showRange();
    QObject::connect(calendar, &DateRangeCalendar::rangeChanged, dialog, showRange);

    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog.data());
    const int result = co_await finished;
    std::optional<DateRange> chosen;
    if (result == QDialog::Accepted && dialog) {
        chosen = calendar->range();
    }
    if (dialog) {
        dialog->deleteLater();
    }
    // A context that was null or has been destroyed meanwhile yields none, even after an accepted
    // close.
    if (!guard) {
        co_return std::nullopt;
    }
    co_return chosen;
}

} // namespace pellorin
