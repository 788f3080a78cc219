#pragma once

#include "features/reports/domain/portfolio_figures.h"

#include <QList>
#include <QWidget>

namespace pellorin {

namespace portfolioreview {
class SectionCard;
}

// The portfolio review once its data has loaded: ten numbered sections, one under the other, drawn
// from one set of figures. It holds no state and has no controls; the page builds it again whenever
// the figures change.
class PortfolioReviewView : public QWidget {
    Q_OBJECT

public:
    explicit PortfolioReviewView(const PortfolioFigures &figures, QWidget *parent = nullptr);

    QList<portfolioreview::SectionCard *> sections() const { return m_sections; }

private:
    QList<portfolioreview::SectionCard *> m_sections;
};

} // namespace pellorin
