#pragma once

#include <QString>

#include <optional>

namespace pellorin::cvr {

// The text of a line row's money cell. What the user typed stays as typed (also after the focus has
// left) until the value is changed from elsewhere while the cell is not focused.
class CvrMoneyCellState {
public:
    explicit CvrMoneyCellState(double value);

    const QString &text() const { return m_text; }
    // An edit: keeps the text and answers the amount to hand on, in pounds.
    double edit(const QString &text);
    // A rebuild with `value`: the new text when it replaces the shown one, else none (leave it).
    std::optional<QString> refresh(double value, bool focused);

private:
    QString m_text;
    double m_value = 0;
};

// The text of the automatic accrual cell: an automatic value shows its size (the view puts "−£ "
// before a negative one); a manual override being typed is left alone while focused.
class CvrAutomatedAccrualCellState {
public:
    CvrAutomatedAccrualCellState(double value, bool automatic);

    static QString displayValue(double value, bool automatic);
    const QString &text() const { return m_text; }
    double edit(const QString &text);
    // The new text (the cursor goes after it) when it replaces the shown one, else none.
    std::optional<QString> refresh(double value, bool automatic, bool focused);

private:
    QString m_text;
};

} // namespace pellorin::cvr
