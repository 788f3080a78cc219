#pragma once

#include "features/commercial/presentation/commercial_line_register.h"
#include "model/commercial/domain/commercial_totals.h"

#include <QHash>
#include <QMap>
#include <QWidget>

#include <functional>

class QLabel;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::commercial {

class CommercialRegisterTotalsRow;

// A register of the statement: its header (the accent bar, the title and caption, the "Omit", "Add"
// and "Net" pills and the add button), the lines' grid (CommercialLineRegister) and the totals row
// under it, whose figures stand under the grid's columns.
class CommercialSectionPanel : public QWidget {
    Q_OBJECT

public:
    CommercialSectionPanel(CommercialSection section, CommercialRowCallbacks callbacks, std::function<void()> add,
                           QWidget *parent = nullptr);

    // `totals` are the shown lines' omit and add, as SectionTotals::from(lines) gives them.
    void setLines(const QString &caption, const QList<CommercialLine> &lines, const commercial::SectionTotals &totals,
                  bool canAdd);
    // The site team's estimates by source record.
    void setEstimates(const QMap<QString, VariationResourceEstimate> &estimates);
    void setDatePicker(CommercialDatePicker pickDate) { m_grid->setDatePicker(std::move(pickDate)); }
    void setTextPrompt(CommercialTextPrompt prompt) { m_grid->setTextPrompt(std::move(prompt)); }

    CommercialLineRegister *grid() const { return m_grid; }
    QStringList rowKeys() const; // "<section>-<line id>", in shown order
    PellorinButton *addButton() const { return m_add; }
    // "Omit", "Add" or "Net" pill, and the totals row's texts.
    QString pill(const QString &label) const;
    QStringList totalsRow() const;

private:
    void showLines();

    CommercialSection m_section;
    QLabel *m_caption = nullptr;
    QHash<QString, QLabel *> m_pills;
    PellorinButton *m_add = nullptr;
    CommercialLineRegister *m_grid = nullptr;
    CommercialRegisterTotalsRow *m_totals = nullptr;
    QList<CommercialLine> m_shown;
    QMap<QString, VariationResourceEstimate> m_estimates;
};

} // namespace pellorin::commercial
