/*
 * Flattens a project's labour types into table rows and answers the register's questions about
 * them, cell by cell. setSchedule() builds LabourScheduleRow values and hands them to the keyed
 * base class; cell() and headerData() then answer from those rows and m_weeks, without going back
 * to the project model. Column 0 belongs to the labour type, so both methods find week i of the
 * list in column i + 1. The week list has to be in place before the rows are set, because
 * columns() and cell() take their shape from it.
 */
#include "features/labour/presentation/labour_schedule_model.h"

#include "core/theme/labour_palette.h"
#include "features/labour/domain/labour_operations_plan.h"
#include "shared/register/register_roles.h"

#include <QColor>
#include <QFont>
#include <QVariantMap>

namespace pellorin::labour {

namespace schedule_model {
namespace {

QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

const QVariantList &roleActions() {
    // The same two buttons on every row; made once, as a paint asks for them per row.
    static const QVariantList actions{QVariantMap{{QStringLiteral("name"), QStringLiteral("Edit labour type")},
                                                  {QStringLiteral("symbol"), QStringLiteral("edit")}},
                                      QVariantMap{{QStringLiteral("name"), QStringLiteral("Delete labour type")},
                                                  {QStringLiteral("symbol"), QStringLiteral("delete")},
                                                  {QStringLiteral("tone"), QStringLiteral("danger")}}};
    return actions;
}

} // namespace
} // namespace schedule_model

// A null model leaves `rows` empty: the week columns stay and the labour types go. The reset is
// kept for a different week list, so a plain model change leaves the register's columns as they
// are.
void LabourScheduleModel::setSchedule(const ProjectLabourModel *model, const QList<QDate> &weeks) {
    if (weeks != m_weeks) {
        // Other columns: laid out afresh, and the rows read into them below.
        beginResetModel();
        m_weeks = weeks;
        endResetModel();
    }
    QList<LabourScheduleRow> rows;
    if (model) {
        rows.reserve(model->roles.size());
        for (const LabourRolePlan &role : model->roles) {
            rows.append({role.id, role.name, role.totalOperativeDays(), role.weeks});
        }
    }
    setRecords(rows);
}

// The range check keeps m_weeks.at() valid as well: with three weeks columns() is 4, and section
// 3, the last one accepted, reads week 2.
QVariant LabourScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns()) {
        return {};
    }
    if (section == 0) {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("LABOUR TYPE");
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case registerrole::lineWeights: return QVariantList{int(QFont::Bold)};
        default: return {};
        }
    }
    const QDate &week = m_weeks.at(section - 1);
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("W/C ") + week.toString(QStringLiteral("d MMM")) + u'\n' +
               week.toString(QStringLiteral("yyyy"));
    case Qt::AccessibleTextRole:
        return QStringLiteral("Week commencing ") + week.toString(QStringLiteral("d MMM yyyy"));
    case Qt::TextAlignmentRole: return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default: return {};
    }
}

Qt::ItemFlags LabourScheduleModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// These are the roles in cell() whose answers depend on the row's data; the colours, fonts,
// alignment and buttons are the same for every row. A new role that varies with the data belongs
// in this list too.
QList<int> LabourScheduleModel::comparedRoles() const {
    return {Qt::DisplayRole, Qt::AccessibleTextRole, quantityRole, daysRole};
}

QVariant LabourScheduleModel::cell(const LabourScheduleRow &row, int column, int role) const {
    if (column == 0) {
        const QString days = QString::number(row.operativeDays) + QStringLiteral(" operative days");
        switch (role) {
        case Qt::DisplayRole: return row.name + u'\n' + days;
        case Qt::AccessibleTextRole: return row.name + QStringLiteral(", ") + days;
        case Qt::BackgroundRole: return schedule_model::colour(labourpalette::roleCell);
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case registerrole::lineColours:
            return QVariantList{schedule_model::colour(labourpalette::roleInk),
                                schedule_model::colour(labourpalette::roleMutedInk)};
        case registerrole::lineWeights: return QVariantList{int(QFont::Bold), int(QFont::Normal)};
        case registerrole::lineSizes: return QVariantList{14, 12};
        case registerrole::actions: return schedule_model::roleActions();
        default: return {};
        }
    }
    const QDate &week = m_weeks.at(column - 1);
    const LabourWeekPlan *plan = row.weeks.find(week);
    // A week the type has no plan for counts as 0 operatives. The branches below read `plan` only
    // where quantity is at least 1, which can't be so with a null plan.
    const int quantity = plan ? plan->quantity : 0;
    switch (role) {
    case Qt::DisplayRole:
        return quantity >= 1 ? QString::number(quantity) + u'\n' + labourDaysText(plan->workingDays)
                             : QStringLiteral("+");
    // Spoken in full, with the singular for one. A plan without working days drops the comma as
    // well, so 3 operatives read "3 operatives" and nothing more.
    case Qt::AccessibleTextRole:
        return quantity >= 1
                   ? QString::number(quantity) +
                         (quantity == 1 ? QStringLiteral(" operative") : QStringLiteral(" operatives")) +
                         (plan->workingDays.isEmpty() ? QString()
                                                      : QStringLiteral(", ") + labourDaysText(plan->workingDays))
                   : QStringLiteral("No operatives");
    case quantityRole: return quantity;
    case daysRole: return quantity >= 1 ? labourDaysText(plan->workingDays) : QString();
    case registerrole::opens: return true;
    default: return {};
    }
}

} // namespace pellorin::labour
