#include "features/reports/presentation/weather_day_table.h"

#include "core/theme/document_palette.h"
#include "shared/kit/material_symbols.h"

#include <QColor>
#include <QIcon>

#include <array>

namespace pellorin {

namespace {

const std::array<const char *, WeatherDayTableModel::columnCount_> weatherColumnTitles{
    "Date", "Conditions", "Rainfall", "Temperature", "Wind / peak gust", "Source"};

QRgb weatherSheetRowFill(weathersheet::RowShade shade) {
    switch (shade) {
    case weathersheet::RowShade::nonWorking: return docpalette::weather::nonWorkingRow;
    case weathersheet::RowShade::reached: return docpalette::weather::reachedRow;
    case weathersheet::RowShade::plain: break;
    }
    return docpalette::paper;
}

bool weatherCellRed(const weathersheet::TableRow &row, int column) {
    switch (column) {
    case WeatherDayTableModel::rainfall: return row.rainfallRed;
    case WeatherDayTableModel::temperature: return row.temperatureRed;
    case WeatherDayTableModel::wind: return row.windRed;
    default: return false;
    }
}

} // namespace

void WeatherDayTableModel::setRows(QList<weathersheet::TableRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int WeatherDayTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WeatherDayTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant WeatherDayTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const weathersheet::TableRow &row = m_rows.at(index.row());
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
    case Qt::BackgroundRole: return QColor::fromRgba(weatherSheetRowFill(row.shade));
    case Qt::ForegroundRole:
        return QColor::fromRgba(weatherCellRed(row, index.column()) ? docpalette::weather::reachedInk
                                                                    : docpalette::weather::ink);
    default: return {};
    }
}

QVariant WeatherDayTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_) {
        return {};
    }
    return QString::fromUtf8(weatherColumnTitles[std::size_t(section)]);
}

} // namespace pellorin
