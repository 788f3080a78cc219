#pragma once

#include "features/reports/domain/weather_sheet_rules.h"

#include <QAbstractTableModel>
#include <QList>

namespace pellorin::reports {

// The weather sheet's table of selected days, drawn as the report prints it: white rows, programme
// non-working days grey, days that reached a threshold red with the reaching figures in red.
// Columns "Date", "Conditions" (with the condition's symbol), "Rainfall", "Temperature",
// "Wind / peak gust" and "Source".
class WeatherDayTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { date, conditions, rainfall, temperature, wind, source, columnCount_ };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<weather_sheet_rules::TableRow> rows);
    const QList<weather_sheet_rules::TableRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<weather_sheet_rules::TableRow> m_rows;
};

} // namespace pellorin::reports
