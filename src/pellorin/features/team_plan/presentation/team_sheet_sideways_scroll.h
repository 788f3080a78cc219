#pragma once

#include <QScrollArea>

namespace pellorin::team_plan {

// A table of fixed columns that keeps its full width: narrower than `minimumContentWidth` it scrolls
// sideways inside its place, and it is always exactly as high as its content (and the scrollbar when
// one shows), so it never scrolls up and down within the pane that holds it.
class TeamSheetSidewaysScroll : public QScrollArea {
    Q_OBJECT

public:
    TeamSheetSidewaysScroll(QWidget *content, int minimumContentWidth, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};

} // namespace pellorin::team_plan
