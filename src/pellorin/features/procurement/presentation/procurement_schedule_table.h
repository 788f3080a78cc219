#pragma once

#include "model/commercial/domain/procurement_schedule.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace pellorin::procurement {

// The work list of the procurement schedule: a fixed trade column beside a band of editable cells
// that scrolls sideways, header and rows together. Every cell writes straight into its row (found by
// id, as the list on the page may be replaced after a save) and reports the change.
class ProcurementScheduleTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int frozenWidth = 168;
    static constexpr int headerHeight = 44;
    static constexpr int rowHeight = 80;

    struct Options {
        QList<ProcurementScheduleRow> visible; // in display order
        QList<ProcurementScheduleRow> all;     // the whole schedule, for the rows' flags
        QSet<QString> programmeTradeKeys;
        bool tender = false;
        QDate today;
        std::function<ProcurementScheduleRow *(const QString &rowId)> rowById;
        std::function<void()> changed;
        std::function<void(const QString &rowId, ProcurementQuoteStatus status)> statusChosen;
        std::function<void(const QString &trade)> addSupplier;
        std::function<void(const QString &rowId)> deleteRow;
    };

    explicit ProcurementScheduleTable(Options options, QWidget *parent = nullptr);

    // The header labels of a project schedule or a tender's.
    static QStringList columnLabels(bool tender);
    QScrollArea *band() const { return m_band; }

private:
    Options m_options;
    QScrollArea *m_band = nullptr;
};

} // namespace pellorin::procurement
