#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_totals.h"
#include "features/commercial/presentation/commercial_view_parts.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pellorin::commercial {

class CommercialValuationSchedule;

// The four headline figures of the shown statement: four to a row when wider than 1180, else two.
class CommercialMetricsGrid : public CommercialResponsiveGrid {
    Q_OBJECT

public:
    explicit CommercialMetricsGrid(QWidget *parent = nullptr);
    void setFigures(const CommercialTotals &totals, const std::optional<ProjectFinancialStatement> &shown);
    // "label|value|caption" of each card, in order.
    QStringList shownFigures() const;

private:
    struct Card {
        QLabel *label;
        QLabel *value;
        QLabel *caption;
    };
    QList<Card> m_cards;
};

// The VAT rate field: every change sends the whole text; a new rate is taken only when it differs.
class CommercialVatRateField : public QLineEdit {
    Q_OBJECT

public:
    explicit CommercialVatRateField(std::function<void(QString)> onChange, QWidget *parent = nullptr);
    void setRate(const QString &rate);

private:
    std::function<void(QString)> m_onChange;
};

// The grand totals: the valuation schedule, then the account reconciliation in three groups, side
// by side from 1100 wide, one under another below.
class CommercialGrandTotalsPanel : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(QString)> changeVatRate;
        std::function<void()> addEntry; // none in the combined view
        std::function<void(qint64, std::function<void(CommercialValuationEntry &)>)> updateEntry;
        std::function<void(qint64)> removeEntry;
    };
    explicit CommercialGrandTotalsPanel(Callbacks callbacks, QWidget *parent = nullptr);
    void setFigures(const CommercialTotals &totals, const QString &vatRate,
                    const QList<CommercialValuationEntry> &entries, bool canAddEntry);

    // The value shown beside a reconciliation label.
    QString figure(const QString &label) const;
    bool groupsSideBySide() const;
    // Lays the reconciliation groups out for the panel's `width` (done on every resize).
    void placeFor(int width);
    CommercialVatRateField *vatField() const { return m_vat; }
    CommercialValuationSchedule *schedule() const { return m_schedule; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *group(const QString &heading, const QStringList &labels, const QString &totalLabel, QWidget *extra);
    void setFigure(const QString &label, const QString &value);

    Callbacks m_callbacks;
    QHash<QString, QLabel *> m_values;
    CommercialResponsiveGrid *m_groups = nullptr;
    CommercialVatRateField *m_vat = nullptr;
    CommercialValuationSchedule *m_schedule = nullptr;
};

} // namespace pellorin::commercial
