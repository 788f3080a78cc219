#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "features/cvr/presentation/cvr_page/cvr_panel_rules.h"

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::cvr {

// A box of the risks panel's totals bar, painted: a small bold label over the value, which stays on
// one line and is elided when too long.
class CvrTotalBoxView : public QWidget {
    Q_OBJECT

public:
    CvrTotalBoxView(CvrTotalBox box, QWidget *parent = nullptr);
    const CvrTotalBox &box() const { return m_box; }
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CvrTotalBox m_box;
};

// A cost figure tile, painted on a wash of its accent.
class CvrCostTileView : public QWidget {
    Q_OBJECT

public:
    CvrCostTileView(CvrCostTile tile, QWidget *parent = nullptr);
    const CvrCostTile &tile() const { return m_tile; }
    QColor accent() const;
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CvrCostTile m_tile;
};

// What the risks and opportunities panel calls; each is optional.
struct CvrRiskPanelActions {
    std::function<void()> toggle;
    std::function<void()> addRisk;
    std::function<void()> addOpportunity;
    std::function<void(const QString &entryId)> edit;
    std::function<void(const QString &entryId)> remove;
};

// The live period's risks and opportunities: collapsed, a summary line; expanded, the entries in
// the record's order and the totals bar showing how they would move the forecast profit and margin.
// It changes nothing itself. The body is remade only when what it shows has changed.
class CvrRiskOpportunityPanel : public QWidget {
    Q_OBJECT

public:
    explicit CvrRiskOpportunityPanel(CvrRiskPanelActions actions, QWidget *parent = nullptr);
    void refresh(const CvrRecord &record, double forecastProfit, double currentAgreedValue, bool expanded);
    QString summaryText() const;
    QList<CvrTotalBoxView *> totalBoxes() const;

private:
    void rebuildBody(const CvrRecord &record, const CvrRiskTotals &totals);

    CvrRiskPanelActions m_actions;
    QLabel *m_caption = nullptr;
    PellorinButton *m_addRisk = nullptr;
    PellorinButton *m_addOpportunity = nullptr;
    PellorinButton *m_toggle = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QString m_signature;
};

// What the cost reconciliation panel calls; the three postings are given only when the record has
// at least two lines.
struct CvrCostSummaryActions {
    std::function<void()> toggle;
    std::function<void()> budgetTransfer;
    std::function<void()> incomeTransfer;
    std::function<void()> contraCharge;
    std::function<void(const QString &chargeId)> agreeContraCharge;
};

// The live period's cost reconciliation: collapsed, a summary line; expanded, the transfers menu,
// the six cost tiles (six, four, three or one to a row by width) and the newest postings.
class CvrCostSummary : public QWidget {
    Q_OBJECT

public:
    explicit CvrCostSummary(QWidget *parent = nullptr);
    // `actions` are replaced on every refresh, since the postings come and go with the lines.
    void refresh(const CvrRecord &record, bool expanded, CvrCostSummaryActions actions);
    QString summaryText() const;
    QMenu *transfersMenu() const { return m_menu; }
    QToolButton *transfersButton() const { return m_transfers; }
    int tilesPerRow() const;
    QList<CvrCostTileView *> tiles() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildBody(const CvrRecord &record);
    void placeTiles();

    CvrCostSummaryActions m_actions;
    QLabel *m_caption = nullptr;
    QToolButton *m_transfers = nullptr;
    QMenu *m_menu = nullptr;
    PellorinButton *m_toggle = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_tileGrid = nullptr;
    QList<CvrCostTileView *> m_tiles;
    QString m_signature;
};

} // namespace pellorin::cvr
