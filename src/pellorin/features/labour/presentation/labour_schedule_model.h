#pragma once

#include "model/labour/domain/project_labour_model.h"
#include "shared/register/keyed_table_model.h"

#include <QDate>
#include <QList>

namespace pellorin::labour {

// One labour type of the weekly schedule as the register shows it: its name, its total operative
// days and its operational weeks.
struct LabourScheduleRow {
    QString id;
    QString name;
    int operativeDays = 0;
    LabourWeekMap weeks;
    bool operator==(const LabourScheduleRow &) const = default;
};

// The weekly labour schedule's rows, keyed by labour type id: column 0 the labour type (its name
// over its operative days, with its edit and delete buttons), then one column per week of the list
// holding the type's plan for that week (`quantityRole`; a cell the register opens: the week
// dialog). A cell with operatives reads "3" over its days ("MON–FRI"), an empty one "+"; both read
// out in full ("3 operatives, MON–FRI", "No operatives"). The header reads "LABOUR TYPE" and
// "W/C 6 Jan" over the year. A new week list lays the columns out afresh; a new model signals only
// the labour types and weeks it changed.
class LabourScheduleModel : public KeyedTableModel<LabourScheduleRow, QString> {
public:
    static constexpr int quantityRole = Qt::UserRole + 1;
    static constexpr int daysRole = Qt::UserRole + 2;

    using KeyedTableModel::KeyedTableModel;

    void setSchedule(const ProjectLabourModel *model, const QList<QDate> &weeks);
    const QList<QDate> &weeks() const { return m_weeks; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QString keyOf(const LabourScheduleRow &row) const override { return row.id; }
    int columns() const override { return 1 + int(m_weeks.size()); }
    QVariant cell(const LabourScheduleRow &row, int column, int role) const override;
    QList<int> comparedRoles() const override;

private:
    QList<QDate> m_weeks;
};

} // namespace pellorin::labour
