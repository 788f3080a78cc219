/*
 * Presents the commercial labour plan as a table with the role in column 0 and one week in each
 * column after it. setPlan stores the weeks and hands the rows on; the header and the cells then
 * find their week at column - 1 in that stored list. A row is either the baseline totals or a
 * role, and `cell` answers for the totals first. Text of several lines is joined by line breaks,
 * with sizes, weights and colours given as parallel lists, one item a line.
 */
#include "features/labour/presentation/commercial_labour_plan_model.h"

#include "core/theme/labour_palette.h"
#include "core/values/en_gb_format.h"
#include "model/labour/domain/project_labour_model.h"
#include "shared/register/register_roles.h"

#include <QVariantMap>

namespace pellorin::labour {

namespace lp = labourpalette;

namespace plan_model {
namespace {

QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

QVariantList colours(std::initializer_list<QColor> colours) {
    QVariantList list;
    for (const QColor &colour : colours) {
        list.append(colour);
    }
    return list;
}

} // namespace
} // namespace plan_model

QString CommercialLabourPlanModel::totalsKey() { return QStringLiteral("\u0001baseline-totals"); }

void CommercialLabourPlanModel::setPlan(QList<QDate> weeks, const QList<CommercialLabourPlanRow> &rows) {
    // Other weeks mean other columns, so the model is reset; with the same weeks only the records
    // are handed on. The weeks go in before the rows because the cells read their week from
    // m_weeks.
    if (weeks != m_weeks) {
        beginResetModel();
        m_weeks = std::move(weeks);
        endResetModel();
    }
    setRecords(rows);
}

QVariant CommercialLabourPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns()) {
        return {};
    }
    if (section == 0) {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("IN-HOUSE LABOUR");
        case registerrole::lineSizes: return QVariantList{12};
        case registerrole::lineWeights: return QVariantList{800};
        default: return {};
        }
    }
    // Section 1 is the first week, so section 3 reads m_weeks.at(2).
    const QDate &week = m_weeks.at(section - 1);
    switch (role) {
    case Qt::DisplayRole:
        // Two lines, such as "W/C 6 May" above the year, matched by the two sizes and two weights
        // below.
        return QStringLiteral("W/C ") + formatDatePattern(week, u"d MMM") + u'\n' + QString::number(week.year());
    case Qt::AccessibleTextRole: return QStringLiteral("Week commencing ") + formatDatePattern(week, u"d MMM yyyy");
    case registerrole::lineSizes: return QVariantList{13, 12};
    case registerrole::lineWeights: return QVariantList{700, 500};
    default: return {};
    }
}

Qt::ItemFlags CommercialLabourPlanModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QList<int> CommercialLabourPlanModel::comparedRoles() const {
    // Sizes and weights are left out because they depend only on the column and the kind of row.
    // The accessible text is built from the same data as the display text.
    return {Qt::DisplayRole, registerrole::lineColours, Qt::BackgroundRole};
}

QVariant CommercialLabourPlanModel::cell(const CommercialLabourPlanRow &row, int column, int role) const {
    const QColor ink = plan_model::colour(lp::roleInk);
    if (row.totals) {
        switch (role) {
        // value() gives an empty text for a week that has no total, where at() would read past the
        // end.
        case Qt::DisplayRole: return column == 0 ? QStringLiteral("BASELINE TOTAL") : row.weekTotals.value(column - 1);
        case Qt::AccessibleTextRole:
            return column == 0 ? QStringLiteral("Baseline total")
                               : QStringLiteral("Baseline total ") + row.weekTotals.value(column - 1);
        case Qt::BackgroundRole: return plan_model::colour(lp::totalsBand);
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case registerrole::lineColours: return plan_model::colours({ink});
        case registerrole::lineSizes: return QVariantList{column == 0 ? 12 : 13};
        case registerrole::lineWeights: return QVariantList{column == 0 ? 800 : 700};
        default: return {};
        }
    }
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole: return row.lines.join(u'\n');
        case Qt::AccessibleTextRole: return row.lines.join(QStringLiteral(", "));
        case Qt::BackgroundRole: return plan_model::colour(lp::roleCell);
        // One colour for each of the role's three lines, the last one muted.
        case registerrole::lineColours: return plan_model::colours({ink, ink, plan_model::colour(lp::roleMutedInk)});
        case registerrole::lineSizes: return QVariantList{15, 12, 12};
        case registerrole::lineWeights: return QVariantList{700, 600, 500};
        case registerrole::actions:
            return QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Edit budget rates")},
                                            {QStringLiteral("text"), QStringLiteral("Edit budget rates")}}};
        default: return {};
        }
    }
    // A role with fewer cells than there are weeks shows blanks in the remaining columns.
    if (column - 1 >= row.cells.size()) {
        return {};
    }
    const CommercialLabourPlanCell &week = row.cells.at(column - 1);
    switch (role) {
    case Qt::DisplayRole: return week.lines.join(u'\n');
    case Qt::AccessibleTextRole: return week.lines.join(QStringLiteral(", "));
    case Qt::BackgroundRole: return plan_model::colour(lp::roleCell);
    case registerrole::lineColours:
        // By position: the fourth line takes the booked colour and the sixth the status colour.
        // Adding or moving a line in the cell means changing this list and the two below with it.
        return plan_model::colours({ink, ink, ink, week.bookedColour, ink, week.statusColour});
    case registerrole::lineSizes: return QVariantList{13, 12, 12, 12, 12, 12};
    case registerrole::lineWeights: return QVariantList{700, 500, 500, 500, 500, 700};
    // Set for the week cells of a role only; the role column and the totals row do not answer it.
    case registerrole::opens: return true;
    // Built from the role row and the week, not the column number, so the id stays the same when
    // the week moves to another column. The cells must therefore be in the order of m_weeks.
    case cellIdRole: return QStringLiteral("commercial-week-") + row.id + u'-' + labourWeekKey(m_weeks.at(column - 1));
    default: return {};
    }
}

} // namespace pellorin::labour
