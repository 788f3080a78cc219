#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

// Replaces the app's location (the router's go), when the app has navigation.
void dashboardGo(const QString &location);

// Lays its cards out in a grid whose column count follows the width it is given; in the widest
// arrangement each card may take its own share of the row. Cards keep their state when they move.
class DashboardCardGrid : public QWidget {
    Q_OBJECT

public:
    using Columns = std::function<int(int width)>;
    DashboardCardGrid(Columns columnsFor, int spacing, QWidget *parent = nullptr);
    // `shares` (one per card) weigh the columns when every card stands in one row.
    void setCards(const QList<QWidget *> &cards, const QList<int> &shares = {});
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    Columns m_columnsFor;
    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    QList<int> m_shares;
    int m_columns = 0;
};

// A grey placeholder panel of a fixed height: two bars and, when taller than 100, a block below.
class DashboardSkeletonPanel : public QWidget {
    Q_OBJECT

public:
    explicit DashboardSkeletonPanel(int height, QWidget *parent = nullptr);
    int panelHeight() const { return m_height; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_height;
};

// The placeholders shown while the dashboard loads: panels of 84 and 260, then two of 210 side by
// side, or two of 180 one above the other below 760 pixels.
class DashboardLoadingState : public QWidget {
    Q_OBJECT

public:
    static constexpr int sideBySideWidth = 760;
    explicit DashboardLoadingState(QWidget *parent = nullptr);
    bool sideBySide() const;
    QList<DashboardSkeletonPanel *> pairPanels() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    QBoxLayout *m_pair;
    DashboardSkeletonPanel *m_left;
    DashboardSkeletonPanel *m_right;
};

// "The dashboard could not be loaded" with its "Try again" button.
class DashboardError : public QWidget {
    Q_OBJECT

public:
    explicit DashboardError(std::function<void()> retry, QWidget *parent = nullptr);
    PellorinButton *retryButton() const { return m_retry; }

private:
    PellorinButton *m_retry;
};

// Names the supplementary figures that failed and offers "Retry data", beside the text or below it
// under 620 pixels.
class DashboardSupplementaryDataBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int besideWidth = 620;
    DashboardSupplementaryDataBanner(bool commercialFailed, bool featureFailed, std::function<void()> retry,
                                     QWidget *parent = nullptr);
    void setFailures(bool commercialFailed, bool featureFailed);
    QString text() const;
    PellorinButton *retryButton() const { return m_retry; }
    bool buttonBeside() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_row;
    QLabel *m_text;
    PellorinButton *m_retry;
};

// The notice shown while a platform administrator views a customer company.
class SupportViewBanner : public QWidget {
    Q_OBJECT

public:
    SupportViewBanner(const QString &companyName, std::function<void()> exit, QWidget *parent = nullptr);
    void setCompanyName(const QString &name);
    QString companyName() const;
    PellorinButton *exitButton() const { return m_exit; }

private:
    QLabel *m_company;
    PellorinButton *m_exit;
};

} // namespace pellorin::dashboard
