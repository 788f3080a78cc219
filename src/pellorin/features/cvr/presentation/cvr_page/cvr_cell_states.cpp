/*
 * Decides when a rebuilt value may replace the text in a money cell. The money cell compares
 * amounts between rebuilds, while the automatic accrual cell compares the formatted text.
 */
#include "features/cvr/presentation/cvr_page/cvr_cell_states.h"

#include "core/values/en_gb_format.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include <cmath>

namespace pellorin::cvr {

CvrMoneyCellState::CvrMoneyCellState(double value) : m_text(formatDecimal(value, 2)), m_value(value) { }

double CvrMoneyCellState::edit(const QString &text) {
    m_text = text;
    return cvrParse(text);
}

std::optional<QString> CvrMoneyCellState::refresh(double value, bool focused) {
    const double previous = m_value;
    // Recorded even while focused, so the rebuild caused by the user's own typing is not later
    // taken for an outside change. edit leaves m_value alone for the same reason.
    m_value = value;
    if (value == previous || focused) {
        return std::nullopt;
    }
    m_text = formatDecimal(value, 2);
    return m_text;
}

CvrAutomatedAccrualCellState::CvrAutomatedAccrualCellState(double value, bool automatic)
    : m_text(displayValue(value, automatic)) { }

QString CvrAutomatedAccrualCellState::displayValue(double value, bool automatic) {
    return formatDecimal(automatic ? std::abs(value) : value, 2, false);
}

double CvrAutomatedAccrualCellState::edit(const QString &text) {
    m_text = text;
    return cvrParse(text);
}

std::optional<QString> CvrAutomatedAccrualCellState::refresh(double value, bool automatic, bool focused) {
    // Focus protects only a manual value; an automatic one replaces the text even in a focused
    // cell.
    if (focused && !automatic) {
        return std::nullopt;
    }
    const QString shown = displayValue(value, automatic);
    if (shown == m_text) {
        return std::nullopt;
    }
    m_text = shown;
    return m_text;
}

} // namespace pellorin::cvr
