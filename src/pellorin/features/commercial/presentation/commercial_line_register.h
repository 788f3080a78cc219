#pragma once

#include "features/commercial/presentation/commercial_register_model.h"
#include "features/commercial/presentation/commercial_valuation_schedule.h"
#include "model/projects/domain/variations.h"
#include "shared/register/register_view.h"

#include <QCoroTask>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>

#include <functional>

namespace pellorin {
class RegisterCardsDelegate;
} // namespace pellorin

namespace pellorin::commercial {

// What a register's rows hand back to the page, each with the row's section and line id.
struct CommercialRowCallbacks {
    std::function<void(CommercialSection, qint64, std::function<void(CommercialLine &)>)> updateLine;
    std::function<void(CommercialSection, qint64, QString)> submitContractorReply;
    std::function<void(CommercialSection, qint64)> deleteLine;
    // The line dialogs: its cost breakdown, a variation's evidence and CVR allocations, and the review
    // of a variation's internal site estimate.
    std::function<void(CommercialSection, qint64)> openBreakdown;
    std::function<void(CommercialSection, qint64)> openEvidence;
    std::function<void(qint64)> openCvrAllocations;
    std::function<void(CommercialSection, qint64)> reviewEstimate;
};

// Asks who requested a variation, starting from `current`: the text as typed, or none when cancelled.
using CommercialTextPrompt = std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString)>;

// A register's lines as a grid (CommercialRegisterModel): the twelve columns share the register's
// width by their units (narrower than 990, it scrolls sideways), every row as high as its tallest
// cell needs (at least 96; the description's buttons and the journal's cards make a row taller; a
// row's cards are worked out when it first comes into view or changes, until then it holds the
// height such a row usually takes),
// under the dark header 46 high. It is as high as its rows, so the page scrolls it up and down, and
// the page follows the keyboard's cell.
//
// Typing edits a cell as it goes (each keystroke reaches the page); Enter or F2 edits the current
// field, Enter or Space presses the current cell's button (the description's, the value's copy menu,
// the comments' "Add reply", the row's actions; Left and Right step between them). The buttons ask
// the page through `callbacks`; who asked is asked by `askRequestedBy`, the date by `pickDate`.
class CommercialLineRegister : public RegisterView {
    Q_OBJECT

public:
    CommercialLineRegister(CommercialSection section, CommercialRowCallbacks callbacks, QWidget *parent = nullptr);

    CommercialRegisterModel *lines() const { return m_lines; }
    // Shows `lines`, each with its internal site estimate found in `estimates` by its source record.
    void setLines(const QList<CommercialLine> &lines, const QMap<QString, VariationResourceEstimate> &estimates);
    void setDatePicker(CommercialDatePicker pickDate) { m_pickDate = std::move(pickDate); }
    void setTextPrompt(CommercialTextPrompt prompt) { m_askRequestedBy = std::move(prompt); }

    // The index of a line's cell, invalid for a line not shown.
    QModelIndex cellOf(qint64 lineId, int column) const { return m_lines->indexOf(lineId, column); }
    // The value's copy menu while it is open.
    QMenu *copyMenu() const { return m_copyMenu; }
    // Presses the button of a line's cell as a click does; false when the cell has no such button.
    bool press(qint64 lineId, CommercialRegisterModel::Button button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void onPressed(const QModelIndex &index, int action);
    void placeColumns();
    // Gives rows their heights: exactly (the journal's cards worked out), or for a row with a journal
    // not yet shown, the height such a row usually takes until it comes into view.
    void fitRows(int first, int last, bool exactly);
    void fitHeight();
    int rowHeightFor(int row, bool exactly) const;
    QCoro::Task<> pickRequestedDate(qint64 lineId);
    QCoro::Task<> askRequestedBy(qint64 lineId);
    void changeLine(qint64 lineId, std::function<void(CommercialLine &)> change);

    CommercialSection m_section;
    CommercialRowCallbacks m_callbacks;
    CommercialRegisterModel *m_lines = nullptr;
    RegisterCardsDelegate *m_described = nullptr; // the description's and the comments' cells
    CommercialDatePicker m_pickDate;
    CommercialTextPrompt m_askRequestedBy;
    QPointer<QMenu> m_copyMenu;
    QSet<qint64> m_fitted; // lines whose rows have their exact heights
    bool m_fitQueued = false;
};

} // namespace pellorin::commercial
