#pragma once

#include "shared/register/keyed_table_model.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>

namespace pellorin::labour {

// One week of a labour type in the commercial weekly plan: its six lines, top to bottom, and the
// colours of the booked line and of the status.
struct CommercialLabourPlanCell {
    QStringList lines;
    QColor bookedColour;
    QColor statusColour;
    bool operator==(const CommercialLabourPlanCell &) const = default;
};

// One row of the plan: a labour type (its id; its name, total budget and rates; a cell per week)
// or the baseline totals under them (no id; "BASELINE TOTAL"; the total under each week).
struct CommercialLabourPlanRow {
    QString id;
    bool totals = false;
    QStringList lines;
    QList<CommercialLabourPlanCell> cells;
    QStringList weekTotals;
    bool operator==(const CommercialLabourPlanRow &) const = default;
};

// The commercial weekly plan's rows, keyed by labour type id (the totals row by an id no labour
// type has): column 0 the labour type (name, "Total budget …", its rates, and the "Edit budget
// rates" button) or "BASELINE TOTAL", then one column per week, each cell a week the register opens
// (the week dialog), the totals row's cells the week's baseline budget. The header reads
// "IN-HOUSE LABOUR" and "W/C 6 Jan" over the year. New weeks lay the columns out afresh; a new plan
// over the same weeks signals only the rows and weeks that changed.
class CommercialLabourPlanModel : public KeyedTableModel<CommercialLabourPlanRow, QString> {
public:
    static constexpr int cellIdRole = Qt::UserRole + 1;

    using KeyedTableModel::KeyedTableModel;

    void setPlan(QList<QDate> weeks, const QList<CommercialLabourPlanRow> &rows);
    const QList<QDate> &weeks() const { return m_weeks; }
    // The row key of the totals.
    static QString totalsKey();

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QString keyOf(const CommercialLabourPlanRow &row) const override { return row.totals ? totalsKey() : row.id; }
    int columns() const override { return 1 + int(m_weeks.size()); }
    QVariant cell(const CommercialLabourPlanRow &row, int column, int role) const override;
    QList<int> comparedRoles() const override;

private:
    QList<QDate> m_weeks;
};

} // namespace pellorin::labour
