#pragma once

#include "features/reports/domain/portfolio_figures.h"

#include <QList>
#include <QWidget>

namespace pellorin::reports {

namespace portfolio_review_pieces {
class SectionCard;
}

// The portfolio review once its data has loaded: ten numbered sections, one under the other, drawn
// from one set of figures. It holds no state and has no controls; the page builds it again whenever
// the figures change.
class PortfolioReviewView : public QWidget {
    Q_OBJECT

public:
    explicit PortfolioReviewView(const PortfolioFigures &figures, QWidget *parent = nullptr);

    QList<portfolio_review_pieces::SectionCard *> sections() const { return m_sections; }

private:
    QList<portfolio_review_pieces::SectionCard *> m_sections;
};

} // namespace pellorin::reports
