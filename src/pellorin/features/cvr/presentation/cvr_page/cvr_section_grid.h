#pragma once

#include "features/cvr/presentation/cvr_page/cvr_grid_model.h"
#include "shared/register/register_view.h"

#include <functional>

namespace pellorin::cvr {

// The dialogs and removal a CVR grid's cells ask for, by line id; one not given does nothing.
struct CvrSectionGridRequests {
    std::function<void(const QString &lineId)> costHistory;
    std::function<void(const QString &lineId)> budgetAdjustments;
    std::function<void(const QString &lineId)> clientVariations;
    std::function<void(const QString &lineId)> removeLine;
};

// A CVR summary's lines as a register: the description and its remove button keep their place
// (312 together) while the thirteen figures (each `columnWidth` wide) and the notes (200) scroll
// sideways; one row `rowHeight` high per line, under a header 104 high. Every figure is a tile
// coloured by what it is; the edited cells are edited in place and commit through `edits`, the
// opening totals (a click, Enter or F2) and the remove and accrual restore buttons (a click, Space or
// Enter) go to `requests`. It never scrolls up and down itself: it is as high as its rows.
class CvrSectionGrid : public RegisterView {
    Q_OBJECT

public:
    CvrSectionGrid(CvrGridEdits edits, CvrSectionGridRequests requests, int rowHeight, QWidget *parent = nullptr);

    CvrGridModel *lines() const { return m_lines; }
    // The figure columns' width; the view's height follows the rows.
    void setFigureColumnWidth(int width);
    int figureColumnWidth() const { return m_figureWidth; }
    // After the rows changed: the height that shows them all.
    void fitHeight();

private:
    CvrGridModel *m_lines;
    CvrSectionGridRequests m_requests;
    int m_figureWidth = 0;
};

} // namespace pellorin::cvr
