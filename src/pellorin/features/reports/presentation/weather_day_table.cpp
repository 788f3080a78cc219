/*
 * Feeds the weather sheet's days to a Qt table view, one TableRow per row. setRows replaces the
 * whole list, and data answers from that list by role: text and colour flags come ready in the
 * row, and the helpers above the model only map them to palette colours.
 */
#include "features/reports/presentation/weather_day_table.h"

#include "core/theme/document_palette.h"
#include "shared/kit/material_symbols.h"

#include <QColor>
#include <QIcon>

#include <array>

namespace pellorin::reports {

namespace weather_day_table {
namespace {

// Indexed by the Column enum, so the titles must keep its order; a new column needs an entry in
// both.
const std::array<const char *, WeatherDayTableModel::columnCount_> columnTitles{
    "Date", "Conditions", "Rainfall", "Temperature", "Wind / peak gust", "Source"};

QRgb sheetRowFill(weather_sheet_rules::RowShade shade) {
    switch (shade) {
    case weather_sheet_rules::RowShade::nonWorking: return docpalette::weather::nonWorkingRow;
    case weather_sheet_rules::RowShade::reached: return docpalette::weather::reachedRow;
    case weather_sheet_rules::RowShade::plain: break;
    }
    return docpalette::paper;
}

// Only the three measured columns carry a flag, so the other cells keep the normal ink even in a
// row shaded as reached.
bool cellRed(const weather_sheet_rules::TableRow &row, int column) {
    switch (column) {
    case WeatherDayTableModel::rainfall: return row.rainfallRed;
    case WeatherDayTableModel::temperature: return row.temperatureRed;
    case WeatherDayTableModel::wind: return row.windRed;
    default: return false;
    }
}

} // namespace
} // namespace weather_day_table

void WeatherDayTableModel::setRows(QList<weather_sheet_rules::TableRow> rows) {
    // The swap has to sit between these two calls so that views drop their old indexes before the
    // row count changes.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int WeatherDayTableModel::rowCount(const QModelIndex &parent) const {
    // A valid parent means a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WeatherDayTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant WeatherDayTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const weather_sheet_rules::TableRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case date: return row.date;
        case conditions: return row.conditions;
        case rainfall: return row.rainfall;
        case temperature: return row.temperature;
        case wind: return row.wind;
        case source: return row.source;
        default: return {};
        }
    case Qt::DecorationRole:
        if (index.column() == conditions) {
            return materialIcon(row.icon, QColor::fromRgba(docpalette::weather::ink), 18);
        }
        return {};
    // The fill depends on the row and the ink on the cell: a day with only rainfallRed set has one
    // red figure, in the rainfall column.
    case Qt::BackgroundRole: return QColor::fromRgba(weather_day_table::sheetRowFill(row.shade));
    case Qt::ForegroundRole:
        return QColor::fromRgba(weather_day_table::cellRed(row, index.column()) ? docpalette::weather::reachedInk
                                                                                : docpalette::weather::ink);
    default: return {};
    }
}

QVariant WeatherDayTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections 0 to 5 have titles; the bounds test keeps 6 and above, and negatives, out of the
    // array.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_) {
        return {};
    }
    return QString::fromUtf8(weather_day_table::columnTitles[std::size_t(section)]);
}

} // namespace pellorin::reports
