#pragma once

#include "features/preconstruction/presentation/lead_dialogs.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::preconstruction {

// The date and time inputs every tender dialog of the pipeline shares. Each reports a change through
// its owner's callback and shows what the owner gives it back; none keeps a value of its own beyond
// what it shows.

// A 24-hour return time typed as "HH:mm". Every edit that reads as a time reports the value's day at
// that time (seconds zero); anything else reports nothing, so the last valid time stands while the
// text keeps what was typed. A value given whose hour or minute changed rewrites the text.
class TenderReturnTimeField : public QWidget {
    Q_OBJECT

public:
    TenderReturnTimeField(QDateTime value, std::function<void(QDateTime)> onChanged,
                          QString timeLabel = QStringLiteral("Tender return time *"), QWidget *parent = nullptr);
    void setValue(const QDateTime &value);
    QDateTime value() const { return m_value; }
    QLineEdit *editor() const { return m_edit; }

private:
    void updateTime(const QString &text);

    QDateTime m_value;
    std::function<void(QDateTime)> m_onChanged;
    QLineEdit *m_edit;
};

// An anticipated date that may be left unrecorded: the button reads the label and the date, or
// " · not recorded"; with a date a small clear button follows ("Clear " + the label). Its picker runs
// from 1 January 2020 to 1 January of this year plus ten, opening on the date (today without one).
class OptionalTenderDateButton : public QWidget {
    Q_OBJECT

public:
    OptionalTenderDateButton(QString label, std::optional<QDate> value, QString symbol,
                             std::function<void(std::optional<QDate>)> onChanged, LeadDatePicker picker,
                             QWidget *parent = nullptr);
    void setValue(const std::optional<QDate> &value);
    std::optional<QDate> value() const { return m_value; }
    PellorinButton *button() const { return m_button; }
    QToolButton *clearButton() const { return m_clear; }
    QCoro::Task<> choose();
    // At least the width that shows the whole text, so that its row puts it on a line of its own
    // rather than cut it.
    QSize minimumSizeHint() const override;

private:
    void showValue();

    QString m_label;
    std::optional<QDate> m_value;
    std::function<void(std::optional<QDate>)> m_onChanged;
    LeadDatePicker m_picker;
    PellorinButton *m_button;
    QToolButton *m_clear;
};

// The return date and time row: a date button (dateLabel · "d MMM yyyy") whose picker runs from
// `firstDate` to `lastDate` and keeps the hour and minute, beside a return time field that keeps
// the date. The row holds the value and passes every change to `onChanged`.
class TenderReturnDateTimeFields : public QWidget {
    Q_OBJECT

public:
    struct Range {
        QDate first;
        QDate last;
    };
    TenderReturnDateTimeFields(QDateTime value, Range range, std::function<void(QDateTime)> onChanged,
                               LeadDatePicker picker, QString dateLabel = QStringLiteral("Return date"),
                               QString timeLabel = QStringLiteral("Tender return time *"), QWidget *parent = nullptr);
    QDateTime value() const { return m_value; }
    Range range() const { return m_range; }
    PellorinButton *dateButton() const { return m_dateButton; }
    TenderReturnTimeField *timeField() const { return m_time; }
    QCoro::Task<> chooseDate();

private:
    void change(const QDateTime &value);

    QDateTime m_value;
    Range m_range;
    std::function<void(QDateTime)> m_onChanged;
    LeadDatePicker m_picker;
    QString m_dateLabel;
    PellorinButton *m_dateButton;
    TenderReturnTimeField *m_time;
};

} // namespace pellorin::preconstruction
