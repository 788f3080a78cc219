#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "shared/register/keyed_table_model.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::commercial {

// The status list of a line.
inline const QStringList kCommercialStatuses{QStringLiteral("Pending"),  QStringLiteral("Client review"),
                                             QStringLiteral("Approved"), QStringLiteral("Disputed"),
                                             QStringLiteral("Rejected"), QStringLiteral("Withdrawn")};

// What a line's journal shows under its comment: the summary's cards, newest first, each its
// heading and further lines, and whether the client answered since the contractor's latest entry.
struct CommercialJournalCards {
    QList<QStringList> cards;
    QString summary;
    bool clientUpdate = false;
};

// One line of a register as its grid shows it: the line, the item count of its internal site
// estimate (a variation's, when it has one that is not empty), and what is worked out from them:
// the calculated value once when the row is made, the journal's cards the first time they are asked
// for (journal() of the model; copies of a row share them). Two rows with the same line and estimate
// show the same cells.
struct CommercialRegisterRow {
    CommercialLine line;
    std::optional<qsizetype> estimateItems;
    double value = 0;
    std::shared_ptr<std::optional<CommercialJournalCards>> journal;
    bool operator==(const CommercialRegisterRow &other) const {
        return line == other.line && estimateItems == other.estimateItems;
    }
};
// The row's journal cards, worked out now if they were not yet.
const CommercialJournalCards &commercialJournalCards(const CommercialRegisterRow &row);
// Whether the line's journal shows nothing, known without working the cards out.
bool commercialJournalIsEmpty(const CommercialLine &line);
CommercialRegisterRow commercialRegisterRow(const CommercialLine &line, std::optional<qsizetype> estimateItems);

// The lines of one register (allowances or change control), keyed by line id, in the twelve columns
// of the statement's grid. Item, description, B/Q ref, QTY, unit, rate, omit, add and comments are
// edited in the cell, each change sent through `update` with the field's whole text; the status is
// chosen from the status list. An empty field reads as its hint, drawn as entered text is. The
// description carries its buttons under it: who asked (variations), the date picker and the CVR
// allocation (variations); the value its copy menu; the comments the "Add reply" button and the
// journal's cards; the actions column the breakdown, the internal estimate (a variation with one),
// the evidence (variations) and delete. Which button a press means is told by `buttonAt`.
class CommercialRegisterModel : public KeyedTableModel<CommercialRegisterRow> {
public:
    enum Column {
        item,
        description,
        bqRef,
        quantity,
        unit,
        rate,
        value,
        omit,
        add,
        comments,
        status,
        actions,
        columnCount
    };
    enum class Button {
        none,
        requestedBy,
        requestedDate,
        allocate,
        copyValue,
        reply,
        breakdown,
        estimate,
        evidence,
        remove,
    };
    // The share of the grid's width each column takes, in units of 110.
    static constexpr int units[columnCount] = {5, 22, 7, 6, 6, 8, 10, 8, 8, 17, 9, 4};

    CommercialRegisterModel(CommercialSection section,
                            std::function<void(qint64, std::function<void(CommercialLine &)>)> update,
                            QObject *parent = nullptr);

    CommercialSection section() const { return m_section; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // What the `action`-th button of the cell at `index` is.
    Button buttonAt(const QModelIndex &index, int action) const;
    // The buttons of a cell, in the order they are drawn.
    QList<Button> buttons(const CommercialRegisterRow &row, int column) const;

protected:
    qint64 keyOf(const CommercialRegisterRow &row) const override { return row.line.id; }
    int columns() const override { return columnCount; }
    QVariant cell(const CommercialRegisterRow &row, int column, int role) const override;
    QList<int> comparedRoles() const override;

private:
    QVariant actionsOf(const CommercialRegisterRow &row, int column) const;

    CommercialSection m_section;
    std::function<void(qint64, std::function<void(CommercialLine &)>)> m_update;
};

} // namespace pellorin::commercial
