#pragma once

#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QPointer>
#include <QRgb>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace pellorin {
class PellorinButton;
class PellorinSpinner;
} // namespace pellorin

namespace pellorin::team_plan {

class TeamSheetController;

// "06 Jan – 12 Jan 2025": the Monday, then the Sunday with its year.
QString teamSheetWeekRangeText(const QDate &monday);
// "3 projects · 12 operatives · 9 allocated"; the words stay plural whatever the counts.
QString teamSheetWeekCountsText(int projects, int operatives, int allocated);

// A code of the labour sheet key: its text and its swatch.
struct TeamSheetKeyChip {
    QString text;
    QRgb swatch = 0;
    bool split = false; // the swatch carries the split mark
    bool operator==(const TeamSheetKeyChip &) const = default;
};
// The seven codes, the day and night chips ending in the standard hours.
QList<TeamSheetKeyChip> teamSheetKeyChips(const TeamSheetHoursSettings &hours);

// The week bar at the top of the team sheet: the week's controls, its counts, a saving indicator and
// the button that shows or hides the labour key. Under 620 wide the key button takes a line of its own.
class TeamSheetWeekHeader : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetWeekHeader(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();

    QPushButton *weekButton() const;
    QPushButton *labourKeyButton() const { return m_keyButton; }
    QLabel *countsLabel() const { return m_counts; }
    QWidget *savingIndicator() const { return m_saving; }
    // The key button stands on a line of its own.
    bool keyOnItsOwnLine() const { return m_keyOnOwnLine; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeKeyButton();

    QPointer<TeamSheetController> m_sheet;
    PellorinButton *m_week;
    QLabel *m_counts;
    QWidget *m_saving;
    QPushButton *m_keyButton;
    QLabel *m_keyChevron;
    QHBoxLayout *m_topLine;
    QHBoxLayout *m_keyLine;
    bool m_keyOnOwnLine = false;
};

// The labour sheet key: what the board's codes and colours mean, with the standard hours.
class TeamSheetLabourKey : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetLabourKey(QWidget *parent = nullptr);
    void setHours(const TeamSheetHoursSettings &hours);
    QStringList chipTexts() const;

private:
    QWidget *m_chips;
    TeamSheetHoursSettings m_hours;
    bool m_built = false;
};

} // namespace pellorin::team_plan
