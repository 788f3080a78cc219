#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pellorin {

class TeamSheetController;

// "Operatives to place", under the board: per available person, the week's days still to place,
// their training and their leave, with the button that books training and their weekly notes. A row
// stays one widget across rebuilds (keyed by person), so a note being typed keeps its text.
class TeamSheetToPlacePanel : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetToPlacePanel(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();
    // A listed person's row, by member id.
    QWidget *entry(const QString &memberId) const { return m_rows.value(memberId); }
    QLabel *allPlacedMessage() const { return m_allPlaced; }
    QWidget *table() const { return m_tableScroll; }

private:
    QWidget *makeRow(const QString &memberId, const QString &name);

    QPointer<TeamSheetController> m_sheet;
    QLabel *m_allPlaced;
    QWidget *m_tableScroll;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, QWidget *> m_rows;
};

} // namespace pellorin
