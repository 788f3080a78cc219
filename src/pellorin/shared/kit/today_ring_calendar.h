#pragma once

class QDialog;
class QWidget;

namespace pellorin {

// A styling a date picker may hand to the shared picker (`DatePickerOptions::builder`), as the
// portfolio's pickers and those of the dialogs it opens do: the calendar's header dark with white
// text, days black (white when selected, faded when out of range), the selected day filled with
// the accent, today ringed in it, and the two buttons extra bold. Keeps the dialog.
QDialog *pellorinCalendarBuilder(QWidget *context, QDialog *dialog);

} // namespace pellorin
