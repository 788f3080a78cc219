#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace pellorin::planner {

class ProgrammePlannerPage;

// The ribbon above the chart: mode switch, add buttons, filters, columns, chart toggles, undo, sort,
// the trade key, and the programme settings groups (start on site, working calendar, reset). It keeps
// no state: every value comes from the page and every control calls the page.
class PlannerToolbar : public QWidget {
    Q_OBJECT

public:
    // Hover help opens after the pointer has rested this long on a control, and stays this long.
    static constexpr int hoverHelpDelayMs = 900;
    static constexpr int hoverHelpShownMs = 5000;
    // Narrower than this the ribbon is compact: one flow, secondary controls by their symbols.
    static constexpr int compactWidth = 1000;

    explicit PlannerToolbar(ProgrammePlannerPage *page, QWidget *parent = nullptr);
    // Builds the controls again from the page's state.
    void refresh();

    QComboBox *tradeFilter() const { return m_tradeFilter; }
    QComboBox *sectionFilter() const { return m_sectionFilter; }
    QComboBox *weekLength() const { return m_weekLength; }
    QPushButton *button(const QString &label) const;
    bool isTopLineWrapped() const { return m_topWrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ProgrammePlannerPage *m_page;
    QWidget *m_content = nullptr;
    QComboBox *m_tradeFilter = nullptr;
    QComboBox *m_sectionFilter = nullptr;
    QComboBox *m_weekLength = nullptr;
    bool m_topWrapped = false;
};

} // namespace pellorin::planner
