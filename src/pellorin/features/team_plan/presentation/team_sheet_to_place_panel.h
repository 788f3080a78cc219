#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pellorin::team_plan {

class TeamSheetController;

class TeamSheetToPlaceRow;

// "Operatives to place", under the board: per available person, the week's days still to place,
// their training and their leave, with the button that books training and their weekly notes. A row
// stays one widget across rebuilds (keyed by person), so a note being typed keeps its text. Under a
// busy board most rows are out of view: a row makes its cells and fields as it comes near the view
// (or when it is asked for), and until then is an empty line of a built row's height.
class TeamSheetToPlacePanel : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetToPlacePanel(TeamSheetController *sheet, QWidget *parent = nullptr);
    ~TeamSheetToPlacePanel() override;
    void refresh();
    // A listed person's row, by member id, built.
    QWidget *entry(const QString &memberId) const;
    // Whether the person's row has made its parts yet; false when not listed.
    bool entryBuilt(const QString &memberId) const;
    QLabel *allPlacedMessage() const { return m_allPlaced; }
    QWidget *table() const { return m_tableScroll; }
    // Builds the rows in view, or within a view's height above or below it.
    void buildRowsInView();
    // The same once the event loop is idle (and the layouts now pending have run).
    void buildRowsInViewSoon();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<TeamSheetController> m_sheet;
    QLabel *m_allPlaced;
    QWidget *m_tableScroll;
    QWidget *m_rowsHolder;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, TeamSheetToPlaceRow *> m_rows;
    int m_rowHeight = 0;
    bool m_buildQueued = false;
};

} // namespace pellorin::team_plan
