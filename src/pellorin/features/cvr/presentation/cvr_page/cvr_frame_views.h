#pragma once

#include "model/commercial/domain/financial_statements.h"
#include "model/commercial/domain/cvr_record.h"
#include "features/cvr/presentation/cvr_page/cvr_derived_figures.h"
#include "model/projects/domain/project.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QToolButton;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::cvr {

// What the hero calls: each receives the chosen value; the last two are absent for a closed record.
struct CvrHeroActions {
    std::function<void(const QString &statementId)> selectStatement;
    std::function<void(const QString &periodKey)> selectPeriod;
    std::function<void()> pickPeriod;
    std::function<void()> closePeriod;
};

// The head of the loaded CVR: the project, live or closed, and the scope and period selectors with
// the live period's actions. The selectors' items are replaced only when the chosen statement, the
// chosen period or the number of periods changes. Below 1250 wide the title stands above the
// controls; from 1250 they sit side by side.
class CvrHero : public QWidget {
    Q_OBJECT

public:
    explicit CvrHero(CvrHeroActions actions, QWidget *parent = nullptr);
    void refresh(const Project &project, const QList<ProjectFinancialStatement> &statements, const QString &statementId,
                 const CvrRecord &record, const QList<CvrRecord> &periods);
    bool isSideBySide() const { return m_sideBySide; }
    QComboBox *scopeSelector() const { return m_scope; }
    QComboBox *periodSelector() const { return m_period; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CvrHeroActions m_actions;
    QBoxLayout *m_layout = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_periodCaption = nullptr;
    QComboBox *m_scope = nullptr;
    QComboBox *m_period = nullptr;
    QToolButton *m_pick = nullptr;
    PellorinButton *m_close = nullptr;
    QString m_scopeSignature;
    QString m_periodSignature;
    bool m_sideBySide = false;
};

// One headline figure: label, value (shrunk to fit its width, never wrapped), detail on hover.
class CvrMetricTile : public QWidget {
    Q_OBJECT

public:
    explicit CvrMetricTile(QWidget *parent = nullptr);
    void setMetric(const CvrMetric &metric, const QColor &accent, double textScale);
    QString valueText() const;
    // The value's font size after fitting (tests).
    int valuePixelSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitValue();
    QWidget *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_value = nullptr;
    QWidget *m_top = nullptr;
};

// The eight tiles, left to right and wrapping, 12 apart: 8, 4, 2 or 1 to a row by width.
class CvrMetricGrid : public QWidget {
    Q_OBJECT

public:
    explicit CvrMetricGrid(QWidget *parent = nullptr);
    // `textScale` is the user's text scale before clamping.
    void setMetrics(const QList<CvrMetric> &metrics, double textScale);
    int columns() const;
    int tileHeight() const;
    QList<CvrMetricTile *> tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QList<CvrMetricTile *> m_tiles;
    double m_textScale = 1;
};

// The band over a closed period: its ending, and when it was closed.
class CvrClosedBanner : public QWidget {
    Q_OBJECT

public:
    explicit CvrClosedBanner(QWidget *parent = nullptr);
    void refresh(const CvrRecord &record);
    QString periodText() const;
    QString closedText() const;

private:
    QLabel *m_period = nullptr;
    QLabel *m_closed = nullptr;
};

// A closed period's lines by summary, as they stood when it closed.
class CvrClosedReview : public QWidget {
    Q_OBJECT

public:
    explicit CvrClosedReview(QWidget *parent = nullptr);
    void refresh(const CvrRecord &record);

private:
    QWidget *m_body = nullptr;
};

// One row of the closed review, as texts: description then the seven amounts.
QStringList cvrClosedReviewRow(const CvrCostLine &line, double approvedAtClose);
inline const QStringList cvrClosedReviewHeaders{
    QStringLiteral("Description"),    QStringLiteral("Current client value"),
    QStringLiteral("Revised budget"), QStringLiteral("Cost to date"),
    QStringLiteral("Accrual"),        QStringLiteral("Forecast final cost"),
    QStringLiteral("Variance"),       QStringLiteral("Forecast profit")};

} // namespace pellorin::cvr
